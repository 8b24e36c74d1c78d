// A global hot key that performs a target-action: a press queues the action to the target on
// the main thread, behind the key event, with the sender as its argument.
//
// Inert until it is both registered (Construct) and enabled (SetEnableAction(true) or
// SetTargetActionSender). Target and sender are not owned: a destroyed one reads as nil.
// Main thread only.
#pragma once

#include "AppKit/NSObjCRuntime.h"
#include "CoreX/CoreGlobalHotKey.h"

#include <QPointer>

class NSUIGlobalHotKey : public CoreGlobalHotKey {
public:
    // Not registered; no target, action or sender; the action disabled.
    NSUIGlobalHotKey();
    ~NSUIGlobalHotKey() override;

    // A nil target is logged (" code : mTarget = inTarget") and stored all the same.
    void SetTarget(QObject* inTarget);
    // A null selector is logged (" code : mAction = inAction") and stored all the same.
    void SetAction(const SEL& inAction);
    void SetSender(QObject* inSender) { mSender = inSender; }
    void SetEnableAction(bool enable) { mActionEnabled = enable; }
    bool IsActionEnabled() const { return mActionEnabled; }
    // All three, with the checks above, and enables the action.
    void SetTargetActionSender(QObject* inTarget, const SEL& inAction, QObject* inSender);

    // When enabled: the action queued to the target with the sender; a nil target logs
    // " code : mTarget", a null action " code : mAction". Always noErr.
    OSStatus OnHotKey(EventRef event) override;

private:
    bool mActionEnabled = false;
    QPointer<QObject> mTarget;
    SEL mAction;
    QPointer<QObject> mSender;
};

bool import_NSUIGlobalHotKey();
