// Objects, classes and selectors: sends by name, absent methods, argument conversion, queued
// and cross-thread sends, classes by name.
#include "AppKit/NSObjCRuntime.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Records what it is sent.
class Recorder : public QObject {
    Q_OBJECT
public:
    QStringList calls;
    QObject* lastSender = nullptr;
    float lastFloat = 0;
    QVariant lastValue;
    std::atomic<bool> ranOnMainThread{false};

    Q_INVOKABLE void resetBoxControls(QObject* sender)
    {
        calls << "resetBoxControls:";
        lastSender = sender;
        ranOnMainThread = QThread::currentThread() == qApp->thread();
    }
    Q_INVOKABLE void menuFrameSize480x360(QObject* sender)
    {
        calls << "menuFrameSize480x360:";
        lastSender = sender;
    }
    Q_INVOKABLE void setGreyColor_withOpacity(float grey, float opacity)
    {
        calls << QString("setGreyColor:withOpacity: %1 %2").arg(grey).arg(opacity);
        lastFloat = opacity;
    }
    Q_INVOKABLE double normalValue() const { return 0.25; }
    // Answers whatever value was last taken (nil at first), as an id getter does.
    Q_INVOKABLE QVariant lastTakenValue() const { return lastValue; }
    Q_INVOKABLE QObject* target() const { return const_cast<Recorder*>(this); }
    Q_INVOKABLE void takeValue(const QVariant& value)
    {
        calls << "takeValue:";
        lastValue = value;
    }
    Q_INVOKABLE void takeRecorder(Recorder* recorder)
    {
        calls << "takeRecorder:";
        lastSender = recorder;
    }
    Q_INVOKABLE void deferred() { calls << "deferred"; }

    void notInvokable(QObject*) { calls << "notInvokable:"; }
};

class SubRecorder : public Recorder {
    Q_OBJECT
public:
    Q_INVOKABLE void onlyInSub() { calls << "onlyInSub"; }
};

} // namespace

NS_REGISTER_CLASS(Recorder);
NS_REGISTER_CLASS(SubRecorder);

TEST(NSObjCRuntime, SelectorsKeepTheirSpellingAndNameTheirMethod)
{
    const struct {
        const char* selector;
        const char* method;
        int arguments;
    } cases[] = {
        {"resetBoxControls:", "resetBoxControls", 1},
        {"menuFrameSize480x360:", "menuFrameSize480x360", 1},
        {"mouseDown:withEvent:", "mouseDown_withEvent", 2},
        {"normalValue", "normalValue", 0},
        {"drawRect_roundRect:withCorner:", "drawRect_roundRect_withCorner", 2},
    };
    for (const auto& c : cases) {
        const SEL selector(c.selector);
        EXPECT_EQ(selector.name(), QByteArray(c.selector));
        EXPECT_EQ(selector.methodName(), QByteArray(c.method)) << c.selector;
        EXPECT_EQ(selector.argumentCount(), c.arguments) << c.selector;
        EXPECT_EQ(NSStringFromSelector(selector), QString(c.selector));
        EXPECT_EQ(NSSelectorFromString(QString(c.selector)), selector);
    }
    EXPECT_TRUE(SEL().isNull());
    EXPECT_TRUE(SEL("").isNull());
    EXPECT_FALSE(SEL("a:") == SEL("a"));
    // A selector travels in a QVariant unchanged.
    EXPECT_EQ(QVariant::fromValue(SEL("copy:")).value<SEL>(), SEL("copy:"));
}

TEST(NSObjCRuntime, RespondsOnlyToInvokableMethodsWithTheRightArgumentCount)
{
    Recorder recorder;
    SubRecorder sub;
    EXPECT_TRUE(respondsToSelector(&recorder, SEL("resetBoxControls:")));
    EXPECT_TRUE(respondsToSelector(&recorder, SEL("setGreyColor:withOpacity:")));
    EXPECT_TRUE(respondsToSelector(&recorder, SEL("normalValue")));
    EXPECT_FALSE(respondsToSelector(&recorder, SEL("resetBoxControls"))); // no argument
    EXPECT_FALSE(respondsToSelector(&recorder, SEL("normalValue:")));     // one too many
    EXPECT_FALSE(respondsToSelector(&recorder, SEL("notInvokable:")));    // plain C++
    EXPECT_FALSE(respondsToSelector(&recorder, SEL("onlyInSub")));
    EXPECT_TRUE(respondsToSelector(&sub, SEL("onlyInSub")));
    EXPECT_TRUE(respondsToSelector(&sub, SEL("resetBoxControls:"))); // inherited
    EXPECT_FALSE(respondsToSelector(nullptr, SEL("resetBoxControls:")));
    EXPECT_FALSE(respondsToSelector(&recorder, SEL()));
    EXPECT_TRUE(instancesRespondToSelector(NSClassOf<SubRecorder>(), SEL("onlyInSub")));
    EXPECT_FALSE(instancesRespondToSelector(NSClassOf<Recorder>(), SEL("onlyInSub")));
    EXPECT_FALSE(instancesRespondToSelector(nullptr, SEL("onlyInSub")));
}

TEST(NSObjCRuntime, PerformsByNameWithConvertedArgumentsAndReturnValues)
{
    Recorder recorder;
    Recorder sender;
    // The text that user defaults keep is enough to run the action.
    const SEL stored = NSSelectorFromString("menuFrameSize480x360:");
    performSelector(&recorder, stored, &sender);
    ASSERT_EQ(recorder.calls, QStringList{"menuFrameSize480x360:"});
    EXPECT_EQ(recorder.lastSender, &sender);

    // Numbers convert to the parameter types; missing arguments are nil (0).
    performSelector(&recorder, SEL("setGreyColor:withOpacity:"), QVariant(0.75), QVariant(1));
    EXPECT_EQ(recorder.calls.last(), "setGreyColor:withOpacity: 0.75 1");
    performSelector(&recorder, SEL("setGreyColor:withOpacity:"), QVariant(0.5));
    EXPECT_EQ(recorder.lastFloat, 0.0f);

    // Return values: numbers as they are, objects as object variants.
    EXPECT_DOUBLE_EQ(performSelector(&recorder, SEL("normalValue")).toDouble(), 0.25);
    EXPECT_EQ(NSVariantToObject(performSelector(&recorder, SEL("target"))), &recorder);
    // A method answering any value answers it unwrapped, and nil as nil.
    EXPECT_FALSE(performSelector(&recorder, SEL("lastTakenValue")).isValid());
    recorder.lastValue = QString("SOA(1,2,0.5)");
    EXPECT_EQ(performSelector(&recorder, SEL("lastTakenValue")).toString(), "SOA(1,2,0.5)");
    recorder.lastValue = QVariant();

    // A QVariant parameter takes the argument as it is, objects included.
    performSelector(&recorder, SEL("takeValue:"), QVariant(QString("Bookmarks")));
    EXPECT_EQ(recorder.lastValue.toString(), "Bookmarks");
    performSelector(&recorder, SEL("takeValue:"), &sender);
    EXPECT_EQ(NSVariantToObject(recorder.lastValue), &sender);

    // Extra arguments are dropped, as an action without a sender parameter expects.
    performSelector(&recorder, SEL("deferred"), &sender);
    EXPECT_EQ(recorder.calls.last(), "deferred");
}

TEST(NSObjCRuntime, AbsentMethodsAndMisfitArgumentsSendNothing)
{
    Recorder recorder;
    QObject plain;
    QVariant result = QVariant(7);
    EXPECT_FALSE(NSInvokeSelector(&recorder, SEL("noSuchAction:"), {&plain}, &result));
    EXPECT_FALSE(result.isValid());
    EXPECT_FALSE(NSInvokeSelector(nullptr, SEL("resetBoxControls:"), {&plain}));
    // An object of the wrong class for the parameter, and a number where an object is wanted.
    EXPECT_FALSE(NSInvokeSelector(&recorder, SEL("takeRecorder:"), {&plain}));
    EXPECT_FALSE(NSInvokeSelector(&recorder, SEL("resetBoxControls:"), {QVariant(3)}));
    // Text that is not a number does not become 0.
    EXPECT_FALSE(NSInvokeSelector(&recorder, SEL("setGreyColor:withOpacity:"),
                                  {QVariant(QString("grey")), QVariant(1)}));
    EXPECT_TRUE(recorder.calls.isEmpty());
    // nil passes for an object, and a subclass for its base.
    SubRecorder sub;
    EXPECT_TRUE(NSInvokeSelector(&recorder, SEL("takeRecorder:"), {&sub}));
    EXPECT_TRUE(NSInvokeSelector(&recorder, SEL("resetBoxControls:"), {nullptr}));
    EXPECT_EQ(recorder.lastSender, nullptr);
    EXPECT_EQ(performSelector(nullptr, SEL("normalValue")), QVariant());
}

TEST(NSObjCRuntime, WaitingSendOnTheMainThreadRunsBeforeReturning)
{
    Recorder recorder;
    performSelectorOnMainThread(&recorder, SEL("resetBoxControls:"), &recorder, true);
    EXPECT_EQ(recorder.calls, QStringList{"resetBoxControls:"});
}

TEST(NSObjCRuntime, QueuedSendRunsOnlyAfterAnEventPassInOrder)
{
    Recorder recorder;
    performSelectorOnMainThread(&recorder, SEL("resetBoxControls:"), &recorder, false);
    performSelectorOnMainThread(&recorder, SEL("deferred"), nullptr, false);
    EXPECT_TRUE(recorder.calls.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.calls, (QStringList{"resetBoxControls:", "deferred"}));
    EXPECT_EQ(recorder.lastSender, &recorder);
}

TEST(NSObjCRuntime, QueuedSendToADeletedReceiverIsDropped)
{
    auto* recorder = new Recorder;
    QPointer<Recorder> alive(recorder);
    performSelectorOnMainThread(recorder, SEL("resetBoxControls:"), nullptr, false);
    delete recorder;
    QCoreApplication::processEvents(); // nothing may touch the deleted receiver (ASan watches)
    EXPECT_TRUE(alive.isNull());

    // The argument dying first is fine too: it arrives as nil.
    Recorder keeper;
    auto* sender = new Recorder;
    performSelectorOnMainThread(&keeper, SEL("takeValue:"), sender, false);
    delete sender;
    QCoreApplication::processEvents();
    ASSERT_EQ(keeper.calls, QStringList{"takeValue:"});
}

TEST(NSObjCRuntime, WaitingSendFromAWorkerRunsOnTheMainThreadWhileTheWorkerBlocks)
{
    Recorder recorder;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        performSelectorOnMainThread(&recorder, SEL("resetBoxControls:"), nullptr, true);
        returned = true;
    });
    // The worker cannot finish before the main thread runs the call.
    for (int i = 0; i < 2000 && !returned; ++i) {
        QCoreApplication::processEvents();
        if (!returned)
            QThread::msleep(1);
    }
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(recorder.calls, QStringList{"resetBoxControls:"});
    EXPECT_TRUE(recorder.ranOnMainThread);
}

TEST(NSObjCRuntime, ClassesByNameAndKind)
{
    EXPECT_EQ(NSClassFromString("Recorder"), NSClassOf<Recorder>());
    EXPECT_EQ(NSClassFromString("SubRecorder"), NSClassOf<SubRecorder>());
    EXPECT_EQ(NSClassFromString("NoSuchView"), nullptr);
    EXPECT_EQ(NSStringFromClass(NSClassOf<SubRecorder>()), "SubRecorder");
    EXPECT_EQ(NSStringFromClass(nullptr), "");
    // Linking a module twice registers nothing new.
    EXPECT_TRUE(NSRegisterClass(NSClassOf<SubRecorder>()));
    EXPECT_FALSE(NSRegisterClass(nullptr));

    SubRecorder sub;
    Recorder base;
    EXPECT_TRUE(isKindOfClass(&sub, NSClassOf<Recorder>()));
    EXPECT_TRUE(isKindOfClass(&sub, NSClassOf<QObject>()));
    EXPECT_FALSE(isKindOfClass(&base, NSClassOf<SubRecorder>()));
    EXPECT_FALSE(isKindOfClass(nullptr, NSClassOf<Recorder>()));
    EXPECT_FALSE(isKindOfClass(&sub, nullptr));
    EXPECT_TRUE(isMemberOfClass(&sub, NSClassOf<SubRecorder>()));
    EXPECT_FALSE(isMemberOfClass(&sub, NSClassOf<Recorder>()));
    EXPECT_EQ(NSObjectClass(&sub), NSClassOf<SubRecorder>());
}

#include "NSObjCRuntimeTest.moc"
