// The microsecond clock, counted from an arbitrary fixed start (CLOCK_MONOTONIC).
#pragma once

#include "CoreFoundation/MacTypes.h"

void Microseconds(UnsignedWide* microTickCount);
