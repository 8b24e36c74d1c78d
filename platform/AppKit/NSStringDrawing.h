// Drawing and measuring plain strings with an attribute dictionary (AppKit/NSAttributedString.h
// describes the attributes, defaults and orientation). Drawing goes to the current graphics
// context and does nothing without one. Main thread only.
#pragma once

#include "AppKit/NSAttributedString.h"

// The size of the string on one line per paragraph, in points.
NSSize sizeWithAttributes(const QString& string, const NSAttributeDictionary& attributes);
// The string unwrapped with the bottom-left of its box at `point`.
void drawAtPoint(const QString& string, NSPoint point, const NSAttributeDictionary& attributes);
// The string inside `rect`, wrapped or truncated by its paragraph style.
void drawInRect(const QString& string, NSRect rect, const NSAttributeDictionary& attributes);
