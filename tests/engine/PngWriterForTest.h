// Writes 32-bit ARGB pixels (native words 0xAARRGGBB, premultiplied) to a PNG file. Kept apart
// from the files that include the QuickDraw headers, whose rectangle names clash with Qt's.
#pragma once

#include <cstdint>
#include <string>

bool WriteArgbPngForTest(const std::string& path, const std::uint8_t* pixels, int width, int height,
                         int rowBytes);
