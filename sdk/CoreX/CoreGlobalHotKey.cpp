/*
 * Registers one key chord with Carbon and turns its presses into virtual calls. Construct installs
 * a handler with `this` as its user data and then registers the chord. A press travels through
 * sKeyEventHandler to OnEventHandler, which compares signatures and calls OnHotKey. Since the
 * event target holds the raw object pointer, the handler has to be removed before the object goes
 * away; the destructor does this through Destruct.
 */
#include "CoreX/CoreGlobalHotKey.h"

#include "CoreX/CoreMachDebug.h"

EventHandlerUPP CoreGlobalHotKey::sHotKeyFunction = NewEventHandlerUPP(sKeyEventHandler);

CoreGlobalHotKey::CoreGlobalHotKey() = default;

CoreGlobalHotKey::CoreGlobalHotKey(UInt32 inHotKeySignature, UInt32 inHotKeyCode,
                                   Modifier inHotKeyModifiers)
{
    CoreVerify(Construct(inHotKeySignature, inHotKeyCode, inHotKeyModifiers));
}

CoreGlobalHotKey::~CoreGlobalHotKey()
{
    Destruct();
    Empty();
}

bool CoreGlobalHotKey::Construct(UInt32 signature, UInt32 keyCode, Modifier modifiers)
{
    // A second registration would leave the first one's presses arriving with no way to
    // remove it.
    Destruct();
    CoreVerify(sHotKeyFunction);

    const EventTypeSpec eventType{kEventClassKeyboard, kEventHotKeyPressed};
    if (CoreVerifyOSErr(InstallEventHandler(GetApplicationEventTarget(), sHotKeyFunction, 1,
                                            &eventType, this, &mEventHandlerRef)) != noErr)
        return false;
    mHotKeyID = EventHotKeyID{signature, 1};
    // The handler is already in place here, so a press cannot arrive without a receiver. If
    // registering fails, the handler remains on its own, and Destruct therefore tests the two
    // references separately.
    return CoreVerifyOSErr(RegisterEventHotKey(keyCode, modifiers, mHotKeyID,
                                               GetApplicationEventTarget(), 0, &mHotKeyRef)) ==
           noErr;
}

void CoreGlobalHotKey::Destruct()
{
    if (mHotKeyRef != nullptr) {
        CoreVerifyOSErr(UnregisterEventHotKey(mHotKeyRef));
        mHotKeyRef = nullptr;
    }
    if (mEventHandlerRef != nullptr) {
        CoreVerifyOSErr(RemoveEventHandler(mEventHandlerRef));
        mEventHandlerRef = nullptr;
    }
}

void CoreGlobalHotKey::Empty()
{
    mHotKeyRef = nullptr;
    mHotKeyID = EventHotKeyID{0, 0};
}

OSStatus CoreGlobalHotKey::OnHotKey(EventRef)
{
    return eventNotHandledErr;
}

OSStatus CoreGlobalHotKey::OnEventHandler(EventHandlerCallRef nextHandler, EventRef event)
{
    EventHotKeyID hotKeyID{0, 0};
    const OSStatus read = GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID,
                                            nullptr, sizeof(hotKeyID), nullptr, &hotKeyID);
    // Read before OnHotKey, which may destroy this object.
    const bool passAlways = mfAlwaysPassEventToNextHandler;
    OSStatus result = eventNotHandledErr;
    // Only the signature is compared, because Construct gives every object the id 1. Two objects
    // with the same signature would each answer the other's presses.
    if (read == noErr && hotKeyID.signature == mHotKeyID.signature)
        result = OnHotKey(event);
    if (!CoreVerify(nextHandler))
        return result;
    // For an unhandled press the next handler's answer becomes the result. For a handled one with
    // the flag set, the next handler still runs but its answer is dropped.
    if (result == eventNotHandledErr)
        return CallNextEventHandler(nextHandler, event);
    if (passAlways)
        CallNextEventHandler(nextHandler, event);
    return result;
}

OSStatus CoreGlobalHotKey::sKeyEventHandler(EventHandlerCallRef nextHandler, EventRef event,
                                            void* userData)
{
    if (userData != nullptr)
        return static_cast<CoreGlobalHotKey*>(userData)->OnEventHandler(nextHandler, event);
    if (nextHandler != nullptr)
        return CallNextEventHandler(nextHandler, event);
    return eventNotHandledErr;
}
