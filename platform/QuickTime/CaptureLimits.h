// Limits shared by every capture path (the Sequence Grabber's cameras, the capture session and
// the grabbers above them).
#pragma once

// The largest frame side, in pixels, any camera here is asked for or taken from. A frame size
// request beyond it is refused with an error before anything is allocated for it.
constexpr int kCaptureMaxFrameSide = 8192;
