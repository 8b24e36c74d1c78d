// Gestalt stand-in: facts about the system, asked by selector.
//
// Only the system version ('sysv') is answered. Linux has no such version, so the stand-in
// reports a fixed one, kGestaltStandInSystemVersion; tests may set another with
// GestaltSetSystemVersion. All calls may come from any thread.
#pragma once

#include "CoreFoundation/MacTypes.h"

enum : OSErr { gestaltUndefSelectorErr = -5551 };

// The system version: one hexadecimal digit per part (0x1058 is 10.5.8).
constexpr OSType gestaltSystemVersion = FOUR_CHAR_CODE("sysv");

constexpr SInt32 kGestaltStandInSystemVersion = 0x1058;

// Writes the answer for `selector` into `response`. An unknown selector gives
// gestaltUndefSelectorErr and a null `response` paramErr; `response` is then left alone.
[[nodiscard]] OSErr Gestalt(OSType selector, SInt32* response);

// Changes the version that 'sysv' answers from now on (kGestaltStandInSystemVersion restores it).
void GestaltSetSystemVersion(SInt32 version);
