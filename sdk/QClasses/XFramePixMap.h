// Frame buffers bound to QuickDraw PixMaps and to allocated memory, and the PixMap wrappers
// over the frame operations.
#pragma once

#include "QClasses/QImageDescription.h"
#include "QClasses/QRect.h"
#include "QClasses/XFrameBuffer.h"
#include "QuickTime/QuickDraw.h"

// A frame describing a PixMap's pixels. The handle is borrowed and locked while it is held;
// Destruct (or the destructor) gives it back the lock state it had. Every pixel type is taken as 4
// bytes a pixel.
class MacPixMapFrameBuffer : public XFrameBuffer {
public:
    MacPixMapFrameBuffer() = default;
    explicit MacPixMapFrameBuffer(PixMapHandle hPixMap);
    MacPixMapFrameBuffer(const MacPixMapFrameBuffer&) = delete;
    MacPixMapFrameBuffer& operator=(const MacPixMapFrameBuffer&) = delete;
    ~MacPixMapFrameBuffer() override;

    // 'RYUV' for an 'r408' PixMap, 'VYUV' for 'v408', '8RGB' for any other. True when the
    // PixMap has pixels; false (logged) for a null handle, no pixels, or a PixMap narrower
    // in row bytes than 4 bytes a pixel.
    bool Construct(PixMapHandle hPixMap);
    bool GetPixMapBounds(QClasses::QRect& bounds) const;
    // The requested gamma: 2.2 for the video types, 1.8 otherwise.
    double SetRequestedGammaLevel();
    void Empty();
    void Destruct();
    // The field structure from the description's 'fiel' extension.
    void SetFramePropertiesWithImageDescription(const QImageDescription& description);
    // This PixMap's pixels into `other`'s: height × row bytes of `other`. False (logged) when
    // either has no PixMap or the two differ in size or row bytes.
    bool CopyFrameBufferMemory(const MacPixMapFrameBuffer& other) const;

    PixMapHandle mPixMap = nullptr;
    double mRequestedGamma = 0.0;

private:
    SInt8 mSavedState = 0;
};

// Allocated pixel memory: width × 4 bytes a row, freed by Destruct or the destructor.
class XFrameBufferMemory {
public:
    XFrameBufferMemory() = default;
    XFrameBufferMemory(const XFrameBufferMemory&) = delete;
    XFrameBufferMemory& operator=(const XFrameBufferMemory&) = delete;
    ~XFrameBufferMemory() { Destruct(); }

    // Frees earlier memory, then allocates width × 4 × height zeroed bytes. False (logged) for
    // a size of no bytes or one that cannot be allocated.
    bool SetFrameDimensions(int width, int height);
    // `size` bytes; the frame starts `startOffset` bytes in, rows `stride` apart.
    bool Construct(std::size_t size, std::size_t startOffset, int stride);
    void Empty() { Destruct(); }
    void Destruct();

    unsigned char* m_base_malloc = nullptr;
    unsigned char* m_frame = nullptr;
    std::size_t m_size = 0;
    int m_stride = 0;
};

// Bilinear resample of 32-bit `source` into `dest`; false (logged) for a missing PixMap.
bool QPixMap_Copy32Bilinear(PixMapHandle hDest, PixMapHandle hPixMap);
bool QPixMap_ResizeHorizontal32(PixMapHandle hDest, PixMapHandle hPixMap);
// Nearest-pixel resample.
bool QPixMap_Copy32NearestPixel(PixMapHandle hDest, PixMapHandle hPixMap);
