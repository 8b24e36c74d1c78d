// Objects, classes and selectors of the toolkit stand-in, on Qt's meta-object system.
//
// - An object (`id`) is a QObject*; every view is also a QWidget. Toolkit classes derive from
//   QObject (or QWidget) as their FIRST base, so that a QObject* and a pointer to the class hold
//   the same address (sends by name rely on it).
// - A class (`Class`) is its QMetaObject. `NSClassOf<T>()` is [T class], `NSObjectClass(o)` is
//   [o class]. Classes are found by name only once registered with NS_REGISTER_CLASS (below).
// - A selector (`SEL`) keeps the design's spelling ("resetBoxControls:", "mouseDown:withEvent:"):
//   that text is what user defaults store and what presets are run by. It names the Q_INVOKABLE
//   (or slot) whose name is the selector with every ':' but the last turned into '_' and the last
//   dropped, and whose parameter count is the number of ':'. So "resetBoxControls:" is
//       Q_INVOKABLE void resetBoxControls(QObject* sender);
//   "setGreyColor:withOpacity:" is setGreyColor_withOpacity(float, float), "normalValue" is
//   normalValue(). A method that is not Q_INVOKABLE (or a slot) does not answer its selector.
// - Foundation values are QVariant (NSNumber: a number; NSString: QString; NSDictionary:
//   QVariantMap; NSArray: QVariantList; NSData: QByteArray). An object passed where a value is
//   expected travels as a QVariant holding the QObject* (NSObjectToVariant).
// - A message to nil does nothing and answers nil, NO or 0, as on the platform: every function
//   here accepts a null receiver.
//
// Threads: the lookups may run on any thread; the performs run where each says.
#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <initializer_list>

using id = QObject*;
using Class = const QMetaObject*;
using BOOL = bool;
inline constexpr BOOL YES = true;
inline constexpr BOOL NO = false;

// A selector: a message name, compared by its text. The default selector is null (no action).
class SEL {
public:
    SEL() = default;
    // Null or "" gives the null selector.
    explicit SEL(const char* name) : mName(name) {}
    explicit SEL(const QByteArray& name) : mName(name) {}

    const QByteArray& name() const { return mName; }
    bool isNull() const { return mName.isEmpty(); }
    explicit operator bool() const { return !mName.isEmpty(); }

    // The number of arguments: the number of ':' in the name.
    int argumentCount() const;
    // The name of the method that answers the selector ("mouseDown:withEvent:" gives
    // "mouseDown_withEvent").
    QByteArray methodName() const;

    friend bool operator==(const SEL& a, const SEL& b) { return a.mName == b.mName; }

private:
    QByteArray mName;
};
Q_DECLARE_METATYPE(SEL)

inline std::size_t qHash(const SEL& selector, std::size_t seed = 0)
{
    return qHash(selector.name(), seed);
}

template <>
struct std::hash<SEL> {
    std::size_t operator()(const SEL& selector) const { return qHash(selector.name()); }
};

SEL NSSelectorFromString(const QString& name);
QString NSStringFromSelector(const SEL& selector);
// The selector of that name (registration is implicit: any text is a selector).
inline SEL sel_registerName(const char* name)
{
    return SEL(name);
}

// One argument of a message sent by name: nil, an object, or a Foundation value. Made implicitly
// from a QObject* (any toolkit object pointer), a QVariant or nullptr.
class NSArg {
public:
    NSArg() = default;
    NSArg(std::nullptr_t) {}
    NSArg(QObject* object);
    NSArg(const QVariant& value) : mValue(value) {}

    // The argument as a QVariant: invalid for nil, a QObject* for an object.
    const QVariant& variant() const { return mValue; }

private:
    QVariant mValue;
};

// An object as a Foundation value: a QVariant holding the QObject* (an invalid QVariant for nil).
QVariant NSObjectToVariant(QObject* object);
// The object a QVariant holds (a QObject* or a pointer to any QObject subclass); null for
// anything else.
QObject* NSVariantToObject(const QVariant& value);

// ---- Classes ----

template <class T>
Class NSClassOf()
{
    return &T::staticMetaObject;
}

// [object class]; nil for nil.
inline Class NSObjectClass(const QObject* object)
{
    return object != nullptr ? object->metaObject() : nullptr;
}

// The class's name as its C++ class spells it; "" for nil.
QString NSStringFromClass(Class cls);
// The class registered under `name`; nil when none is.
Class NSClassFromString(const QString& name);
// Registers a class under its name. True; a second class under a name already taken is refused
// (logged) and false. Use NS_REGISTER_CLASS rather than calling it.
bool NSRegisterClass(Class cls);

// Registers ClassName so that NSClassFromString finds it. Put it in the class's .cpp at namespace
// scope; the class is registered when its module is linked in and the program starts (which is
// what the design's link-in functions make sure of).
#define NS_REGISTER_CLASS(ClassName) NS_REGISTER_CLASS_AT(ClassName, __LINE__)
#define NS_REGISTER_CLASS_AT(ClassName, line) NS_REGISTER_CLASS_JOIN(ClassName, line)
#define NS_REGISTER_CLASS_JOIN(ClassName, line)                                                    \
    [[maybe_unused]] static const bool sNSClassRegistered_##line =                                 \
        NSRegisterClass(&ClassName::staticMetaObject)

// isKindOfClass: the object is of the class or a subclass. NO for nil or a nil class.
bool isKindOfClass(const QObject* object, Class cls);
// isMemberOfClass: exactly of the class.
bool isMemberOfClass(const QObject* object, Class cls);

// ---- Selectors ----

// respondsToSelector: the object's class has a method answering the selector. NO for nil or a
// null selector.
bool respondsToSelector(const QObject* object, const SEL& selector);
// instancesRespondToSelector: the same asked of a class.
bool instancesRespondToSelector(Class cls, const SEL& selector);

// Sends the message now, on the calling thread, with the arguments (missing ones are nil, extra
// ones are dropped). An argument is converted to the method's parameter type: an object must be
// of the parameter's class (nil passes), a value converts as QVariant converts it (nil gives 0);
// a QVariant parameter takes the argument as it is. True when the method ran; `result`, when
// given, receives its return value (an object returned as NSObjectToVariant does; invalid for
// void). False, and logged, when the receiver does not answer the selector or an argument does
// not fit; false without a log for a nil receiver.
bool NSInvokeSelector(QObject* receiver, const SEL& selector, std::initializer_list<NSArg> args,
                      QVariant* result = nullptr);

// performSelector:, performSelector:withObject:, performSelector:withObject:withObject:. The
// return value, or an invalid QVariant (void methods, nil receivers, failed sends).
QVariant performSelector(QObject* receiver, const SEL& selector);
QVariant performSelector(QObject* receiver, const SEL& selector, const NSArg& object);
QVariant performSelector(QObject* receiver, const SEL& selector, const NSArg& object1,
                         const NSArg& object2);

// performSelectorOnMainThread:withObject:waitUntilDone:
// - waiting, from the main thread: a direct call, done when this returns;
// - waiting, from another thread: run on the main thread while the caller blocks;
// - not waiting: queued behind the events already posted to the main thread and run from its
//   event loop after the caller has returned; dropped if the receiver has been destroyed by then.
// The main thread is the QCoreApplication's; without one, the calling thread counts as main.
void performSelectorOnMainThread(QObject* receiver, const SEL& selector, const NSArg& object,
                                 bool waitUntilDone);

// ---- Threads ----

class NSThread {
public:
    // True on the main thread (see performSelectorOnMainThread).
    static bool isMainThread();
};
