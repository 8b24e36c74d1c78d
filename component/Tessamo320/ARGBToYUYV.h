// The conversion of the picture the application draws (native 32-bit words 0xAARRGGBB) into the
// packed 4:2:2 byte order Y0, U, Y1, V that loopback cameras carry, in BT.601 video range
// (luma 16..235, chroma 16..240), as cameras deliver it.
//
// The colour channels are used as they stand: premultiplied pixels are the picture composed over
// black, which is what a camera shows where the picture is transparent.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Tessamo320 {

// One row: `width` pixels from `argb` into 2 x width (rounded up to even) bytes at `yuyv`. Each
// pair of pixels shares the chroma of their average; an odd last pixel pairs with itself.
void ConvertRowARGBToYUYV(const std::uint8_t* argb, std::uint8_t* yuyv, int width);

// `height` rows with explicit strides.
void ConvertARGBToYUYV(const std::uint8_t* argb, std::size_t argbRowBytes, std::uint8_t* yuyv,
                       std::size_t yuyvRowBytes, int width, int height);

} // namespace Tessamo320
