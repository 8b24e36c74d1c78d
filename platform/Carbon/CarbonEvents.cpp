/*
 * Keeps a chain of handlers on each event target and walks it for every event sent. The newest
 * handler comes first; the first one whose types match is called, and it can pass the event on
 * with CallNextEventHandler. Each walk works on its own copy of the chain and shares ownership of
 * the records, so handlers can be installed or removed while an event is being handled.
 */
#include "Carbon/CarbonEvents.h"

#include "Carbon/CarbonEventsPrivate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

// Handler chains and events. The hot-key side, over X11, is in HotKeysX11.cpp.

struct OpaqueEventTargetRef {
    // Most recently installed first.
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;
};

struct OpaqueEventHandlerRef {
    EventTargetRef target;
    EventHandlerUPP proc;
    void* userData;
    // Copied when the handler is installed, so the caller's array need not outlive the call. An
    // empty list matches no event.
    std::vector<EventTypeSpec> types;
    bool removed = false;

    bool Handles(EventRef event) const;
};

struct OpaqueEventRef {
    UInt32 eventClass;
    UInt32 eventKind;
    EventHotKeyID hotKeyID;
};

// One walk of an event along a chain: the handlers as they were when it was sent (so that a
// handler installed or removed meanwhile does not move the others), and where it stands.
struct OpaqueEventHandlerCallRef {
    std::vector<std::shared_ptr<OpaqueEventHandlerRef>> chain;
    // Index of the first handler not yet tried.
    std::size_t next;
};

bool OpaqueEventHandlerRef::Handles(EventRef event) const
{
    return !removed && std::any_of(types.begin(), types.end(), [event](const EventTypeSpec& t) {
        return t.eventClass == event->eventClass && t.eventKind == event->eventKind;
    });
}

namespace {

// The handlers installed now, so that a stale reference is refused without being read.
std::set<EventHandlerRef>& LiveHandlers()
{
    static std::set<EventHandlerRef> sLive;
    return sLive;
}

OSStatus CallFrom(OpaqueEventHandlerCallRef& call, EventRef event)
{
    while (call.next < call.chain.size()) {
        // The position advances before the call, so that CallNextEventHandler goes on behind the
        // running handler. In a chain C, B, A, next is 1 while C runs, and the event passed on
        // reaches B.
        const std::shared_ptr<OpaqueEventHandlerRef> handler = call.chain[call.next++];
        if (handler->Handles(event))
            return handler->proc(&call, event, handler->userData);
    }
    return eventNotHandledErr;
}

} // namespace

EventTargetRef GetApplicationEventTarget()
{
    static OpaqueEventTargetRef sApplicationTarget;
    return &sApplicationTarget;
}

// Nothing is allocated: the procedure pointer itself serves as the UPP.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc)
{
    return proc;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef)
{
    if (outRef != nullptr)
        *outRef = nullptr;
    // A null list is accepted only together with a count of zero.
    if (target == nullptr || handler == nullptr || (numTypes > 0 && list == nullptr))
        return paramErr;
    auto record = std::make_shared<OpaqueEventHandlerRef>();
    record->target = target;
    record->proc = handler;
    record->userData = userData;
    record->types.assign(list, list + numTypes);
    target->handlers.insert(target->handlers.begin(), record);
    LiveHandlers().insert(record.get());
    if (outRef != nullptr)
        *outRef = record.get();
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    // The pointer is looked up by value before it is read, so null or an already removed handler
    // gives paramErr without being dereferenced.
    if (LiveHandlers().erase(handler) == 0)
        return paramErr;
    auto& handlers = handler->target->handlers;
    const auto found = std::find_if(handlers.begin(), handlers.end(),
                                    [handler](const auto& held) { return held.get() == handler; });
    if (found == handlers.end())
        return paramErr;
    // A walk in progress may still hold the record; marked, it is passed over there.
    handler->removed = true;
    // This may release the last reference and free the record, so `handler` must not be used
    // afterwards, and the mark has to be set before.
    handlers.erase(found);
    return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event)
{
    if (callRef == nullptr || event == nullptr)
        return paramErr;
    // Works on a copy, so the caller's position stays put: a handler that passes the event on
    // twice starts from the same place both times.
    OpaqueEventHandlerCallRef call{callRef->chain, callRef->next};
    return CallFrom(call, event);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target)
{
    if (event == nullptr || target == nullptr)
        return paramErr;
    // Copying the chain copies shared pointers, which keeps each record alive until the walk ends.
    OpaqueEventHandlerCallRef call{target->handlers, 0};
    return CallFrom(call, event);
}

UInt32 GetEventClass(EventRef event)
{
    return event != nullptr ? event->eventClass : 0;
}

UInt32 GetEventKind(EventRef event)
{
    return event != nullptr ? event->eventKind : 0;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, UInt32 bufferSize, UInt32* outActualSize,
                           void* outData)
{
    if (event == nullptr)
        return paramErr;
    // The hot key's ID is the only parameter an event carries, available under its own type or the
    // wildcard.
    if (event->eventClass != kEventClassKeyboard || name != kEventParamDirectObject ||
        (desiredType != typeEventHotKeyID && desiredType != typeWildCard))
        return eventParameterNotFoundErr;
    if (outActualType != nullptr)
        *outActualType = typeEventHotKeyID;
    if (outActualSize != nullptr)
        *outActualSize = sizeof(EventHotKeyID);
    // A null buffer is a query for type and size, both already written. They are also set when the
    // buffer proves too small below, so the caller can learn the size needed.
    if (outData == nullptr)
        return noErr;
    if (bufferSize < sizeof(EventHotKeyID))
        return paramErr;
    std::memcpy(outData, &event->hotKeyID, sizeof(EventHotKeyID));
    return noErr;
}

// Used by the hot-key side to send a press.
OSStatus SendHotKeyEvent(EventTargetRef target, EventHotKeyID hotKeyID, UInt32 kind)
{
    // The event lives on this stack frame, so its reference is valid only until the handlers
    // return.
    OpaqueEventRef event{kEventClassKeyboard, kind, hotKeyID};
    return SendEventToEventTarget(&event, target);
}
