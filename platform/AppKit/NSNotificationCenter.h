// Notifications: a name, the object that posts it and a dictionary of details, delivered
// synchronously to the observers registered for them.
//
// Observers are held weakly (QPointer): an observer destroyed without removing itself is dropped
// and never called. The posting object registered as a filter is held the same way; a filter
// whose object has died matches nothing. Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <vector>

using NSNotificationName = QString;

// One notification. Observers receive it as an argument during the post only; they copy what they
// keep (name, object, userInfo), not the notification.
class NSNotification : public QObject {
    Q_OBJECT
public:
    NSNotification(const NSNotificationName& name, QObject* object, const QVariantMap& userInfo);

    Q_INVOKABLE QString name() const { return mName; }
    // The posting object; nil when there is none or it has been destroyed.
    Q_INVOKABLE QObject* object() const { return mObject.data(); }
    Q_INVOKABLE QVariantMap userInfo() const { return mUserInfo; }

private:
    NSNotificationName mName;
    QPointer<QObject> mObject;
    QVariantMap mUserInfo;
};

class NSNotificationCenter : public QObject {
    Q_OBJECT
public:
    // The process's centre, made on first use; lives until the end of the process.
    static NSNotificationCenter* defaultCenter();

    NSNotificationCenter() = default;

    // Sends `selector` (taking the NSNotification*, or nothing) to `observer` for every
    // notification named `name` (empty: every name) posted by `object` (nil: by anyone). A nil
    // observer or a null selector is refused (logged). Registering the same observer twice gets
    // two calls, as on the platform.
    void addObserver(QObject* observer, const SEL& selector, const NSNotificationName& name,
                     QObject* object);
    // Every registration of the observer.
    void removeObserver(QObject* observer);
    // The observer's registrations that match: an empty name or nil object matches any.
    void removeObserver(QObject* observer, const NSNotificationName& name, QObject* object);

    // Calls each matching observer in the order they registered, before returning. Observers
    // added during the post do not hear it; observers removed (or destroyed) during it are not
    // called.
    void postNotification(NSNotification* notification);
    void postNotificationName(const NSNotificationName& name, QObject* object,
                              const QVariantMap& userInfo = QVariantMap());

private:
    struct Observation {
        QPointer<QObject> observer;
        SEL selector;
        NSNotificationName name;
        QPointer<QObject> object;
        bool anyObject = true;
        bool removed = false;
    };
    void Prune();

    std::vector<std::shared_ptr<Observation>> mObservations;
    int mPosting = 0;
};
