// Key presses offered to a window's delegate before the window handles them.
//
// A window class calls delegatedKeyDown from its keyDown: override. The delegate, when it
// answers "delegatedKeyDown:" (taking the NSEvent, returning a bool), is asked first; YES from
// it ends the handling. Otherwise the key goes on along the responder chain (NSResponder's own
// keyDown:) and the answer is NO.
//
// A window whose delegate cannot be asked (none, or one that does not answer) reports that
// once, at its first such key, not on every key. Main thread only.
#pragma once

#include "AppKit/NSEvent.h"
#include "AppKit/NSWindow.h"

bool delegatedKeyDown(NSWindow* window, NSEvent* event);

// Link-in function; true.
bool import_NSWindow_delegatedKeyDown();
