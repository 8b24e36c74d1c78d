// Links between the QuickDraw and Image Compression parts of the stand-in; not for callers.
#pragma once

#include "QuickTime/QuickDraw.h"

// Called when a world goes away, so that no decompression sequence writes into it afterwards.
void ICMForgetPort(CGrafPtr port);
