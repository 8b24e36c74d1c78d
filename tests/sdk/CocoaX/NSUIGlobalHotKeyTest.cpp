// The hot key's press: queued to the target behind the key event, with the sender, only when
// enabled; missing receivers are reported. Presses are simulated by calling OnHotKey, as the
// event handler does (registering a real chord is the hot-key test's, under Xvfb).
#include "CocoaX/NSUIGlobalHotKey.h"
#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using ControlTest::LogWatch;
using ControlTest::Recorder;
using ControlTest::RunEventPass;

TEST(GlobalHotKey, PressQueuesTheActionOnlyWhenEnabled)
{
    NSUIGlobalHotKey key;
    EXPECT_FALSE(key.IsActionEnabled());
    Recorder target;
    QObject sender;
    key.SetTarget(&target);
    key.SetAction(SEL("buttonClicked:"));
    key.SetSender(&sender);
    EXPECT_EQ(key.OnHotKey(nullptr), noErr);
    RunEventPass();
    EXPECT_TRUE(target.calls.isEmpty()) << "disabled after construction";

    key.SetEnableAction(true);
    EXPECT_EQ(key.OnHotKey(nullptr), noErr);
    EXPECT_TRUE(target.calls.isEmpty()) << "queued behind the key event";
    RunEventPass();
    ASSERT_EQ(target.calls.size(), 1);
    EXPECT_EQ(target.calls[0].sender, &sender);
}

TEST(GlobalHotKey, MissingReceiversAreReportedAndADeadTargetIsNeverCalled)
{
    NSUIGlobalHotKey key;
    {
        LogWatch log;
        key.SetTargetActionSender(nullptr, SEL(), nullptr);
        EXPECT_TRUE(log.contains(" code : mTarget = inTarget"));
        EXPECT_TRUE(log.contains(" code : mAction = inAction"));
        EXPECT_TRUE(key.IsActionEnabled());
        EXPECT_EQ(key.OnHotKey(nullptr), noErr);
        EXPECT_TRUE(log.contains("VERIFY FAILED:  code : mTarget in"));
    }
    auto target = std::make_unique<Recorder>();
    key.SetTargetActionSender(target.get(), SEL("buttonClicked:"), nullptr);
    key.OnHotKey(nullptr);
    target.reset();
    RunEventPass(); // the queued send is dropped with its receiver
    LogWatch log;
    key.OnHotKey(nullptr);
    EXPECT_TRUE(log.contains(" code : mTarget"));
}
