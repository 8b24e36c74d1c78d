// Between the Carbon Event stand-in's handler chains and its hot-key backend.
#pragma once

#include "Carbon/CarbonEvents.h"

// Sends a keyboard event of `kind` carrying `hotKeyID` through the target's handlers.
OSStatus SendHotKeyEvent(EventTargetRef target, EventHotKeyID hotKeyID, UInt32 kind);
