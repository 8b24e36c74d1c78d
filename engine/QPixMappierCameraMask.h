// The camera mask as the pixel processor sees it: an 8-bit plane the size of the source, origin at
// the bottom-left (destination row k reads mask row height-1-k), where a byte m limits the written
// alpha to 255 - m.
//
// The processor needs only three things of its mask: to size it to the source, to reset it to
// its defaults, and to read its bytes. This holder offers exactly those over its own bytes; the
// composite mask that the mask controllers fill offers the same three calls.
#pragma once

#include "engine/QPixMappierPass.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class QPixMappierCameraMask {
public:
    // Sizes the plane; new bytes are 0 (nothing masked). A size that does not change keeps the
    // bytes. False for a negative size.
    bool SetMaskDimensions(int32_t width, int32_t height, bool update)
    {
        (void)update;
        if (width < 0 || height < 0)
            return false;
        if (width != mWidth || height != mHeight) {
            mBytes.assign(size_t(width) * size_t(height), 0);
            mWidth = width;
            mHeight = height;
        }
        return true;
    }

    // Nothing masked.
    void SetMaskDefaults() { std::fill(mBytes.begin(), mBytes.end(), uint8_t(0)); }

    // The bytes, row 0 first in memory; empty before the first sizing.
    QPixMappierPass::MaskPlane GetMaskPlane() const
    {
        if (mBytes.empty())
            return {};
        return {mBytes.data(), mWidth, mWidth, mHeight};
    }

    // Writable bytes for whoever draws the mask: row `row` (0 first in memory), `width` bytes.
    uint8_t* MaskRow(int32_t row) { return mBytes.data() + size_t(row) * size_t(mWidth); }

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }

private:
    std::vector<uint8_t> mBytes;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};
