// One application-wide hot key whose presses call OnHotKey. Subclasses decide what a press does.
//
// Construct registers the chord for the application event target and installs this object's
// handler for hot-key presses there; every installed hot key sees every press, and the
// signature picks the object. Presses arrive on the main thread (Carbon/CarbonEvents.h says
// how). Not copyable: the registration and the handler belong to this object. Main thread only.
#pragma once

#include "Carbon/CarbonEvents.h"

class CoreGlobalHotKey {
public:
    // The modifier bits of Carbon/CarbonEvents.h, passed to RegisterEventHotKey unchanged.
    using Modifier = UInt32;

    // Not registered; signature and id 0.
    CoreGlobalHotKey();
    // Empty, then Construct; a failure is logged.
    CoreGlobalHotKey(UInt32 inHotKeySignature, UInt32 inHotKeyCode, Modifier inHotKeyModifiers);
    CoreGlobalHotKey(const CoreGlobalHotKey&) = delete;
    CoreGlobalHotKey& operator=(const CoreGlobalHotKey&) = delete;
    // Destruct, then Empty.
    virtual ~CoreGlobalHotKey();

    // Registers the chord `keyCode` + `modifiers` under `signature` (id 1). An object already
    // registered is unregistered first. True when registered; a failure is logged and leaves
    // the handler installed until Destruct.
    bool Construct(UInt32 signature, UInt32 keyCode, Modifier modifiers);
    // Unregisters (an error is logged) and removes the handler; harmless when not registered.
    void Destruct();
    // Clears the registration reference and the hot key ID (releases nothing).
    void Empty();
    bool IsConstructed() const { return mHotKeyRef != nullptr; }

    // When set, every press is passed on to the next handler; when clear, only the presses this
    // object does not handle.
    void SetAlwaysPassEventToNextHandler(bool pass) { mfAlwaysPassEventToNextHandler = pass; }
    bool IsAlwaysPassEventToNextHandler() const { return mfAlwaysPassEventToNextHandler; }

    const EventHotKeyID& GetHotKeyID() const { return mHotKeyID; }

    // A press of this object's hot key. The base gives eventNotHandledErr.
    virtual OSStatus OnHotKey(EventRef event);
    // A hot-key press of any registered key: OnHotKey when the signature is this object's,
    // then the next handler as the pass-through flag says.
    virtual OSStatus OnEventHandler(EventHandlerCallRef nextHandler, EventRef event);

    // The handler function: a hot-key object as user data gets OnEventHandler.
    static OSStatus sKeyEventHandler(EventHandlerCallRef nextHandler, EventRef event,
                                     void* userData);
    static EventHandlerUPP sHotKeyFunction;

private:
    EventHotKeyRef mHotKeyRef = nullptr;
    EventHotKeyID mHotKeyID{0, 0};
    bool mfAlwaysPassEventToNextHandler = false;
    EventHandlerRef mEventHandlerRef = nullptr;
};
