/*
 * Sends messages by name on top of Qt's meta-object tables. A selector is turned into a method
 * name and a parameter count, ForEachCandidate finds the methods that fit, and Invoke converts the
 * arguments and makes the call through QMetaObject::metacall. NSInvokeSelector joins these steps
 * and logs failures, and the perform functions are built on it. Separately, a mutex-guarded table
 * maps class names to their QMetaObjects.
 */
#include "AppKit/NSObjCRuntime.h"

#include "CoreFoundation/PlatformLog.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QPointer>
#include <QThread>

#include <array>
#include <mutex>

int SEL::argumentCount() const
{
    return static_cast<int>(mName.count(':'));
}

QByteArray SEL::methodName() const
{
    QByteArray name = mName;
    // The last ':' has to go before the replacement; in the other order "resetBoxControls:" would
    // give "resetBoxControls_", which names a different method.
    if (name.endsWith(':'))
        name.chop(1);
    name.replace(':', '_');
    return name;
}

SEL NSSelectorFromString(const QString& name)
{
    return SEL(name.toUtf8());
}

QString NSStringFromSelector(const SEL& selector)
{
    return QString::fromUtf8(selector.name());
}

NSArg::NSArg(QObject* object) : mValue(NSObjectToVariant(object)) {}

QVariant NSObjectToVariant(QObject* object)
{
    // Nil becomes an invalid QVariant rather than one holding a null pointer, since
    // PrepareArgument recognises nil by isValid().
    return object != nullptr ? QVariant::fromValue(object) : QVariant();
}

QObject* NSVariantToObject(const QVariant& value)
{
    // The flag proves that the stored value is a pointer to some QObject subclass, so its bytes
    // can be read as a QObject* below. This relies on QObject being the first base.
    if (!value.isValid() || !(value.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return *static_cast<QObject* const*>(value.constData());
}

// ---- Classes ----

namespace {

struct ClassRegistry {
    std::mutex mutex;
    QHash<QString, Class> byName;
};

ClassRegistry& Registry()
{
    // Built on first use because NS_REGISTER_CLASS calls in during static initialisation, whose
    // order across source files is not fixed. A namespace-scope table might not be constructed
    // yet.
    static ClassRegistry registry;
    return registry;
}

} // namespace

QString NSStringFromClass(Class cls)
{
    return cls != nullptr ? QString::fromUtf8(cls->className()) : QString();
}

Class NSClassFromString(const QString& name)
{
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.byName.value(name, nullptr);
}

bool NSRegisterClass(Class cls)
{
    if (cls == nullptr)
        return false;
    const QString name = QString::fromUtf8(cls->className());
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const Class present = registry.byName.value(name, nullptr);
    // Registering the same class again is accepted and changes nothing; only a different class
    // under the same name is refused.
    if (present != nullptr && present != cls) {
        PlatformLog("NSRegisterClass: a second class is named %s; the first is kept\n",
                    cls->className());
        return false;
    }
    registry.byName.insert(name, cls);
    return true;
}

bool isKindOfClass(const QObject* object, Class cls)
{
    return object != nullptr && cls != nullptr && object->metaObject()->inherits(cls);
}

bool isMemberOfClass(const QObject* object, Class cls)
{
    return object != nullptr && cls != nullptr && object->metaObject() == cls;
}

// ---- Selectors ----

namespace {

constexpr int kMaxArguments = 10; // Qt's own limit for invokable methods

bool IsCallable(const QMetaMethod& method)
{
    // Leaves out signals and constructors, which the meta-object system also describes.
    return method.methodType() == QMetaMethod::Method || method.methodType() == QMetaMethod::Slot;
}

// Walks the methods that answer `selector`, most derived class first, until `visit` says stop.
template <class Visit>
void ForEachCandidate(Class cls, const SEL& selector, Visit&& visit)
{
    if (cls == nullptr || selector.isNull())
        return;
    const QByteArray name = selector.methodName();
    const int count = selector.argumentCount();
    // Keeps the fixed arrays of PreparedCall within bounds, because candidates have exactly this
    // many parameters.
    if (count > kMaxArguments)
        return;
    // Qt numbers inherited methods first, so counting down from the top reaches a subclass's
    // version before the one it redeclares.
    for (int i = cls->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = cls->method(i);
        if (IsCallable(method) && method.parameterCount() == count && method.name() == name) {
            if (visit(method))
                return;
        }
    }
}

// The arguments of one call, converted to the method's parameter types.
struct PreparedCall {
    // Owns the converted values for the length of the call. The entries of argv point into these
    // arrays, so the struct must stay where it is between PrepareArgument and the metacall.
    // argv[0] is the slot for the return value, and argument i sits at argv[i + 1].
    std::array<QVariant, kMaxArguments> values;
    std::array<QObject*, kMaxArguments> objects{};
    std::array<void*, kMaxArguments + 1> argv{};
};

bool PrepareArgument(const QMetaType& type, const QVariant& value, int index, PreparedCall& call)
{
    void*& slot = call.argv[static_cast<std::size_t>(index) + 1];
    const auto i = static_cast<std::size_t>(index);
    // Must come before the general case: the slot has to point at the QVariant itself, not at the
    // data inside it.
    if (type == QMetaType::fromType<QVariant>()) {
        call.values[i] = value;
        slot = &call.values[i];
        return true;
    }
    if (type.flags() & QMetaType::PointerToQObject) {
        QObject* object = NSVariantToObject(value);
        // A value that is present but holds no object, such as a number, does not fit an object
        // parameter. Nil is invalid, so it passes and leaves a null pointer in the slot.
        if (value.isValid() && object == nullptr)
            return false;
        // The class test is skipped when the parameter type carries no meta-object to compare
        // with.
        if (object != nullptr && type.metaObject() != nullptr &&
            !object->metaObject()->inherits(type.metaObject()))
            return false;
        call.objects[i] = object;
        slot = &call.objects[i];
        return true;
    }
    if (!value.isValid()) {
        // Nil becomes the type's default value, so a float parameter receives 0.
        call.values[i] = QVariant(type);
    } else if (value.metaType() == type) {
        call.values[i] = value;
    } else {
        QVariant converted = value;
        // An object is never converted to a plain value. Otherwise Qt's conversion decides: the
        // string "0.5" fits a float parameter as 0.5, while "abc" makes the call fail.
        if (NSVariantToObject(value) != nullptr || !converted.convert(type))
            return false;
        call.values[i] = std::move(converted);
    }
    slot = call.values[i].data();
    return true;
}

// Prepares every argument before anything runs, so a false return means that the method was not
// called and another candidate may still be tried.
bool Invoke(QObject* receiver, const QMetaMethod& method, std::initializer_list<NSArg> args,
            QVariant* result)
{
    PreparedCall call;
    const int count = method.parameterCount();
    auto arg = args.begin();
    for (int i = 0; i < count; ++i) {
        const QVariant nil;
        const QVariant& value = arg != args.end() ? arg->variant() : nil;
        if (arg != args.end())
            ++arg;
        if (!PrepareArgument(method.parameterMetaType(i), value, i, call))
            return false;
    }
    QVariant returned;
    const QMetaType returnType = method.returnMetaType();
    if (returnType.isValid() && returnType.id() != QMetaType::Void) {
        // The method writes its result into existing storage, so a value of the return type is
        // created first. For a void method argv[0] stays null.
        returned = QVariant(returnType);
        call.argv[0] = returned.data();
    }
    // Runs the method directly on the calling thread, with no event queue in between. The index is
    // the absolute one, counted from the root of the class hierarchy.
    QMetaObject::metacall(receiver, QMetaObject::InvokeMetaMethod, method.methodIndex(),
                          call.argv.data());
    if (result != nullptr) {
        // Rewraps the pointer so that every object comes back as a plain QObject*, and a null one
        // as an invalid QVariant. For a QVariant return type, `returned` holds a QVariant inside a
        // QVariant, and the next branch unwraps it.
        if (returnType.flags() & QMetaType::PointerToQObject)
            *result = NSObjectToVariant(*static_cast<QObject**>(returned.data()));
        else if (returnType.id() == QMetaType::QVariant)
            // A method that answers any value (an id) answers it as it is, nil included.
            *result = *static_cast<const QVariant*>(returned.constData());
        else
            *result = std::move(returned);
    }
    return true;
}

bool IsMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace

bool respondsToSelector(const QObject* object, const SEL& selector)
{
    return object != nullptr && instancesRespondToSelector(object->metaObject(), selector);
}

bool instancesRespondToSelector(Class cls, const SEL& selector)
{
    bool found = false;
    // The assignment also yields true, which stops the walk at the first match.
    ForEachCandidate(cls, selector, [&found](const QMetaMethod&) { return found = true; });
    return found;
}

bool NSInvokeSelector(QObject* receiver, const SEL& selector, std::initializer_list<NSArg> args,
                      QVariant* result)
{
    // Cleared before the first return, so a failed send does not leave the caller's old value in
    // place.
    if (result != nullptr)
        *result = QVariant();
    if (receiver == nullptr)
        return false;
    bool answered = false;
    bool invoked = false;
    // Overloads with the same name and count are tried until one accepts the arguments. With one
    // version taking a QObject* and one a float, the number 3 fails the first and runs the second.
    // The walk stops after a successful call, so at most one method runs.
    ForEachCandidate(receiver->metaObject(), selector, [&](const QMetaMethod& method) {
        answered = true;
        invoked = Invoke(receiver, method, args, result);
        return invoked;
    });
    // Separates the two failures: no method has this name and count, or some do but none took the
    // arguments.
    if (!answered) {
        PlatformLog("-[%s %s]: unrecognized selector sent to instance %p\n",
                    receiver->metaObject()->className(), selector.name().constData(),
                    static_cast<void*>(receiver));
    } else if (!invoked) {
        PlatformLog("-[%s %s]: an argument does not fit the method's parameters\n",
                    receiver->metaObject()->className(), selector.name().constData());
    }
    return invoked;
}

QVariant performSelector(QObject* receiver, const SEL& selector)
{
    QVariant result;
    NSInvokeSelector(receiver, selector, {}, &result);
    return result;
}

QVariant performSelector(QObject* receiver, const SEL& selector, const NSArg& object)
{
    QVariant result;
    NSInvokeSelector(receiver, selector, {object}, &result);
    return result;
}

QVariant performSelector(QObject* receiver, const SEL& selector, const NSArg& object1,
                         const NSArg& object2)
{
    QVariant result;
    NSInvokeSelector(receiver, selector, {object1, object2}, &result);
    return result;
}

void performSelectorOnMainThread(QObject* receiver, const SEL& selector, const NSArg& object,
                                 bool waitUntilDone)
{
    if (receiver == nullptr)
        return;
    const bool onMain = IsMainThread();
    // Called directly because a blocking queued call to the caller's own thread would deadlock:
    // the thread would be waiting for an event that only it can process.
    if (waitUntilDone && onMain) {
        NSInvokeSelector(receiver, selector, {object});
        return;
    }
    // The call is posted to the main thread's queue. Posting to the receiver itself (when it lives
    // there) lets Qt discard the call with the receiver; the guard covers receivers elsewhere.
    QObject* app = QCoreApplication::instance();
    QObject* context = (app == nullptr || receiver->thread() == app->thread()) ? receiver : app;
    QPointer<QObject> guard(receiver);
    // Captures by value because a queued call runs after this function has returned, when its
    // reference parameters may no longer exist.
    auto call = [guard, selector, object]() {
        if (QObject* alive = guard.data())
            NSInvokeSelector(alive, selector, {object});
    };
    // The context object decides the thread on which the call runs. The blocking form is used only
    // when the caller is off the main thread.
    QMetaObject::invokeMethod(context, std::move(call),
                              (waitUntilDone && !onMain) ? Qt::BlockingQueuedConnection
                                                         : Qt::QueuedConnection);
}

bool NSThread::isMainThread()
{
    return IsMainThread();
}
