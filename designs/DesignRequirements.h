// Which feed designs this application cannot show, from the "requires.*" keys a design carries.
#pragma once

#include "designs/NSUIDesignCodes.h"

namespace DesignRequirements {

// The application's version as the requirement test compares it.
inline constexpr const char* kApplicationVersionText = "1.601";

// True when the design must be hidden from the design menus: its "requires.version" compares
// greater than the application's version text, it asks for video ("requires.feature.video"), a
// PowerPC processor ("requires.cpu.powerpc") or the action camera ("requires.feature.actioncam"),
// or its "requires.cpu.cores" compares greater than `processorCount` written as "%lf". A missing
// key never hides a design. Both comparisons are of text, not of numbers ("16" is less than
// "8.000000"): published designs were written against that rule. `processorCount` is the
// machine's available-CPU count.
bool ShouldFilterDesign(const NSUIDesignCodes& design, double processorCount);
// The same on this machine's available-CPU count.
bool ShouldFilterDesign(const NSUIDesignCodes& design);

} // namespace DesignRequirements
