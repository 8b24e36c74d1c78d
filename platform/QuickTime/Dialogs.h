// The Dialog Manager names that modal-dialog filters are written against. Linux has no Dialog
// Manager: nothing here makes a dialog or a window, and BeginUpdate and EndUpdate, which bracket
// the redrawing of a window's invalid area, have no area to validate and do nothing.
#pragma once

#include "QuickTime/QuickDraw.h"

#include <cstdint>

struct OpaqueDialogPtr;
struct OpaqueWindowPtr;
using DialogRef = OpaqueDialogPtr*;
using WindowRef = OpaqueWindowPtr*;

enum : UInt16 {
    nullEvent = 0,
    updateEvt = 6,
};

// One event. `message` is the window of an update event (a pointer travels as a pointer).
struct EventRecord {
    UInt16 what = nullEvent;
    std::uintptr_t message = 0;
    UInt32 when = 0;
    Point where{};
    UInt16 modifiers = 0;
};

// A filter sees every event of a modal dialog first; true means it handled the event.
using ModalFilterYDProcPtr = Boolean (*)(DialogRef dialog, EventRecord* event, SInt16* itemHit,
                                         void* yourDataPtr);

void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);
