/*
 * Stores registrations as shared entries and delivers each post by walking a copy of that list,
 * sending the selector through NSInvokeSelector to the entries whose name and object match.
 * Removal only marks an entry. Prune erases marked and dead entries once no post is running, with
 * mPosting counting the posts in progress, nested ones included.
 */
#include "AppKit/NSNotificationCenter.h"

#include "CoreFoundation/PlatformLog.h"

#include <algorithm>

NSNotification::NSNotification(const NSNotificationName& name, QObject* object,
                               const QVariantMap& userInfo)
    : mName(name), mObject(object), mUserInfo(userInfo)
{
}

NSNotificationCenter* NSNotificationCenter::defaultCenter()
{
    static NSNotificationCenter center;
    return &center;
}

void NSNotificationCenter::addObserver(QObject* observer, const SEL& selector,
                                       const NSNotificationName& name, QObject* object)
{
    if (observer == nullptr || selector.isNull()) {
        PlatformLog("NSNotificationCenter: an observer needs an object and a selector\n");
        return;
    }
    auto observation = std::make_shared<Observation>();
    observation->observer = observer;
    observation->selector = selector;
    observation->name = name;
    observation->object = object;
    // Recorded now because a QPointer whose object dies reads as null, which would otherwise look
    // the same as a registration for any object.
    observation->anyObject = object == nullptr;
    mObservations.push_back(std::move(observation));
}

void NSNotificationCenter::removeObserver(QObject* observer)
{
    removeObserver(observer, NSNotificationName(), nullptr);
}

void NSNotificationCenter::removeObserver(QObject* observer, const NSNotificationName& name,
                                          QObject* object)
{
    if (observer == nullptr)
        return;
    for (const std::shared_ptr<Observation>& observation : mObservations) {
        // Marking comes before erasing because a running post shares these entries through its
        // copied list and checks the flag just before each call.
        if (observation->observer == observer && (name.isEmpty() || observation->name == name) &&
            (object == nullptr || (!observation->anyObject && observation->object == object)))
            observation->removed = true;
    }
    Prune();
}

void NSNotificationCenter::Prune()
{
    // Entries are erased only outside a post, which walks its own copy of the list.
    if (mPosting > 0)
        return;
    std::erase_if(mObservations, [](const std::shared_ptr<Observation>& observation) {
        return observation->removed || observation->observer.isNull() ||
               (!observation->anyObject && observation->object.isNull());
    });
}

void NSNotificationCenter::postNotification(NSNotification* notification)
{
    if (notification == nullptr)
        return;
    const NSNotificationName name = notification->name();
    QObject* object = notification->object();
    // Copies the pointers, not the entries: an observer may register another during its call, and
    // growing mObservations would invalidate a loop over it.
    const std::vector<std::shared_ptr<Observation>> observations = mObservations;
    ++mPosting;
    for (const std::shared_ptr<Observation>& observation : observations) {
        if (observation->removed || (!observation->name.isEmpty() && observation->name != name))
            continue;
        // The null test matters when the post has no object: a dead filter would then compare
        // equal to null and match.
        if (!observation->anyObject &&
            (observation->object.isNull() || observation->object.data() != object))
            continue;
        if (QObject* observer = observation->observer.data())
            NSInvokeSelector(observer, observation->selector, {notification});
    }
    --mPosting;
    // After a nested post mPosting is still above 0, so the erasing waits for the outermost one.
    Prune();
}

void NSNotificationCenter::postNotificationName(const NSNotificationName& name, QObject* object,
                                                const QVariantMap& userInfo)
{
    NSNotification notification(name, object, userInfo);
    postNotification(&notification);
}
