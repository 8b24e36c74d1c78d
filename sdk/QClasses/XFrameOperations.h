// Operations on frames described by XFrameBuffer. Each answers true on success and false, with
// nothing written, for an empty frame or frames that do not match. Source and destination may
// be the same frame (or overlap) wherever both are taken.
#pragma once

#include "QClasses/XFrameBuffer.h"

#include <cstddef>
#include <cstdint>

// Widths of the black bands of XFrame_BlackenEdges, in pixels or rows.
struct XFrameEdges {
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t right = 0;
    std::uint16_t bottom = 0;
};

// Deinterlace filter flags.
using XFrameFilters = std::uint32_t;
enum : XFrameFilters {
    kXFrameFilter_Unsupported = 0x07,
    kXFrameFilter_BlendThreeRows = 0x08, // ((previous + next) / 2 + current) / 2
    kXFrameFilter_BlendPairs = 0x10,     // each row pair becomes its average
    kXFrameFilter_KeepField0 = 0x20,
    kXFrameFilter_KeepField1 = 0x40,
};

// YUV types get the black 4-byte group FF 00 80 80 (a trailing partial group is zeroed);
// every other type zero bytes.
bool XFrame_BlackenPixelData(XFrame_Pel_Format pel, unsigned char* bytes, std::size_t length);
bool XFrame_BlackenScanLine(const XFrameBuffer& frame, int row);
bool XFrame_Blacken(const XFrameBuffer& frame);
// Rows firstRow, firstRow + 2, …
bool XFrame_BlackenField(const XFrameBuffer& frame, int firstRow);
// Black bands on the four sides (4-byte pixels) with a two-step soft border inside each band:
// the line next to a band is scaled by 1/3, the one after it by 2/3. Bands are limited to the
// frame.
bool XFrame_BlackenEdges(const XFrameBuffer& frame, const XFrameEdges& edges);

// Row by row; the frames must agree in type, width, height and row bytes.
bool XFrame_CopyBufferMemory(const XFrameBuffer& source, const XFrameBuffer& dest);

// Bilinear resample of 4-byte pixels (sample steps in single precision, results truncated).
bool XFrame_ResizeBilinear(const XFrameBuffer& source, const XFrameBuffer& dest);
// Progressive: the plain resample; otherwise each field into the matching field.
bool XFrame_ResizeBilinear(const XFrameBuffer& source, const XFrameBuffer& dest, bool progressive);
bool XFrame_ResizeBilinearWithFields(const XFrameBuffer& source, const XFrameBuffer& dest);
// Destination (i, j) copies source (i × SH / DH, j × SW / DW), clamped into the source.
bool XFrame_ResizeNearestPixel(const XFrameBuffer& source, const XFrameBuffer& dest);

// Blend (0x08 or 0x10) or keep one field (0x20 field 0, else 0x40 field 1); flags 0x07, or
// none of these, are refused. The frames must agree and have an even height.
bool XFrame_Deinterlace(const XFrameBuffer& source, const XFrameBuffer& dest,
                        XFrameFilters filters);
// Not provided: always false.
bool XFrame_DeInterlaceAdaptive(const XFrameBuffer& source, const XFrameBuffer& dest,
                                XFrameFilters filters);
bool XFrame_BlendFields(const XFrameBuffer& source, const XFrameBuffer& dest,
                        XFrameFilters filters);
// Keeps field 0 or 1 and rebuilds the other field's rows as the average of their neighbours.
// Needs at least field + 3 rows of 4-byte pixels.
bool XFrame_OneFieldOnly(const XFrameBuffer& source, const XFrameBuffer& dest, int field);
