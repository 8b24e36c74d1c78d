// The notification centre: synchronous delivery by name and object, and observers that die or
// leave while a notification is being posted.
#include "AppKit/NSNotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Observer : public QObject {
    Q_OBJECT
public:
    QStringList heard;
    NSNotificationCenter* center = nullptr;
    std::unique_ptr<QObject> victim; // destroyed by the first notification heard, when set
    QObject* leaver = nullptr;       // removed from the centre by the first notification heard

    Q_INVOKABLE void windowDidResize(NSNotification* note)
    {
        heard << note->name() +
                     (note->object() != nullptr ? "+" + note->object()->objectName() : QString());
        if (victim != nullptr)
            victim.reset();
        if (leaver != nullptr)
            center->removeObserver(leaver);
    }
    Q_INVOKABLE void applicationWillTerminate() { heard << "terminate"; }
};

const NSNotificationName kResize = "NSWindowDidResizeNotification";
const NSNotificationName kMove = "NSWindowDidMoveNotification";

} // namespace

TEST(NSNotificationCenter, DeliversByNameAndObjectInOrderBeforeReturning)
{
    NSNotificationCenter center;
    QObject underlay;
    underlay.setObjectName("underlay");
    QObject other;
    other.setObjectName("other");
    Observer byObject, byName, everything;
    center.addObserver(&byObject, SEL("windowDidResize:"), kResize, &underlay);
    center.addObserver(&byName, SEL("windowDidResize:"), kResize, nullptr);
    center.addObserver(&everything, SEL("windowDidResize:"), NSNotificationName(), nullptr);
    center.postNotificationName(kResize, &underlay);
    center.postNotificationName(kResize, &other);
    center.postNotificationName(kMove, &underlay, {{"detail", 1}});
    EXPECT_EQ(byObject.heard, QStringList{"NSWindowDidResizeNotification+underlay"});
    EXPECT_EQ(byName.heard, (QStringList{"NSWindowDidResizeNotification+underlay",
                                         "NSWindowDidResizeNotification+other"}));
    EXPECT_EQ(everything.heard.size(), 3);

    // A selector without an argument is called without the notification.
    center.addObserver(&byName, SEL("applicationWillTerminate"), "NSApplicationWillTerminate",
                       nullptr);
    center.postNotificationName("NSApplicationWillTerminate", nullptr);
    EXPECT_EQ(byName.heard.last(), "terminate");

    // Removal by name keeps the other registrations.
    center.removeObserver(&byName, kResize, nullptr);
    center.postNotificationName(kResize, &underlay);
    center.postNotificationName("NSApplicationWillTerminate", nullptr);
    EXPECT_EQ(byName.heard.size(), 4);
    EXPECT_EQ(byName.heard.last(), "terminate");
}

TEST(NSNotificationCenter, ADestroyedObserverIsDroppedNeverCalled)
{
    NSNotificationCenter center;
    auto gone = std::make_unique<Observer>();
    Observer stays;
    center.addObserver(gone.get(), SEL("windowDidResize:"), kResize, nullptr);
    center.addObserver(&stays, SEL("windowDidResize:"), kResize, nullptr);
    gone.reset();                                  // never removed from the centre
    center.postNotificationName(kResize, nullptr); // ASan would catch a call into it
    EXPECT_EQ(stays.heard.size(), 1);

    // An observer destroyed by an earlier observer of the same post is not called either.
    Observer killer;
    NSNotificationCenter second;
    killer.victim = std::make_unique<Observer>();
    second.addObserver(&killer, SEL("windowDidResize:"), kMove, nullptr);
    second.addObserver(killer.victim.get(), SEL("windowDidResize:"), kMove, nullptr);
    second.postNotificationName(kMove, nullptr);
    EXPECT_EQ(killer.heard.size(), 1);
    EXPECT_EQ(killer.victim, nullptr);

    // A filter object that dies matches nothing any more.
    auto window = std::make_unique<QObject>();
    Observer watcher;
    second.addObserver(&watcher, SEL("windowDidResize:"), kResize, window.get());
    window.reset();
    second.postNotificationName(kResize, nullptr);
    EXPECT_TRUE(watcher.heard.isEmpty());
}

TEST(NSNotificationCenter, AnObserverRemovedDuringAPostIsNotCalled)
{
    NSNotificationCenter center;
    Observer first, second;
    first.center = &center;
    first.leaver = &second;
    center.addObserver(&first, SEL("windowDidResize:"), kResize, nullptr);
    center.addObserver(&second, SEL("windowDidResize:"), kResize, nullptr);
    center.postNotificationName(kResize, nullptr);
    EXPECT_EQ(first.heard.size(), 1);
    EXPECT_TRUE(second.heard.isEmpty());
}

TEST(NSNotificationCenter, RefusesObserversWithoutObjectOrSelector)
{
    NSNotificationCenter center;
    Observer observer;
    center.addObserver(nullptr, SEL("windowDidResize:"), kResize, nullptr);
    center.addObserver(&observer, SEL(), kResize, nullptr);
    center.postNotificationName(kResize, nullptr);
    EXPECT_TRUE(observer.heard.isEmpty());
    EXPECT_NE(NSNotificationCenter::defaultCenter(), nullptr);
    EXPECT_EQ(NSNotificationCenter::defaultCenter(), NSNotificationCenter::defaultCenter());
}

#include "NSNotificationCenterTest.moc"
