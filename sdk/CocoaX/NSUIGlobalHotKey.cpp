/*
 * Turns a key press into a queued target-action message. The setters store the target, action and
 * sender, and OnHotKey checks the enabled flag, the target and the action at each press before it
 * queues anything.
 */
#include "CocoaX/NSUIGlobalHotKey.h"

#include "CocoaX/CocoaXVerify.h"

NSUIGlobalHotKey::NSUIGlobalHotKey() = default;

NSUIGlobalHotKey::~NSUIGlobalHotKey() = default;

void NSUIGlobalHotKey::SetTarget(QObject* inTarget)
{
    mTarget = inTarget;
    CocoaXVerifyText(inTarget != nullptr, " code : mTarget = inTarget");
}

void NSUIGlobalHotKey::SetAction(const SEL& inAction)
{
    mAction = inAction;
    CocoaXVerifyText(!inAction.isNull(), " code : mAction = inAction");
}

void NSUIGlobalHotKey::SetTargetActionSender(QObject* inTarget, const SEL& inAction,
                                             QObject* inSender)
{
    SetTarget(inTarget);
    SetAction(inAction);
    SetSender(inSender);
    // Enabling does not depend on the checks above; a nil target or action is caught again at each
    // press.
    SetEnableAction(true);
}

OSStatus NSUIGlobalHotKey::OnHotKey(EventRef)
{
    if (!mActionEnabled)
        return noErr;
    if (!CocoaXVerifyText(!mTarget.isNull(), " code : mTarget"))
        return noErr;
    if (!CocoaXVerifyText(!mAction.isNull(), " code : mAction"))
        return noErr;
    performSelectorOnMainThread(mTarget.data(), mAction, NSArg(mSender.data()), false);
    return noErr;
}

bool import_NSUIGlobalHotKey()
{
    return true;
}
