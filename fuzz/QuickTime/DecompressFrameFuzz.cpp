// Camera frames and image descriptions from outside: a description whose extension atoms are the
// input, and a frame of the input's bytes, decoded into a small 32-bit world.
//   byte 0: source type, byte 1: width - 1, byte 2: height - 1, byte 3: extension bytes,
//   then the extension area, then the frame.
#include "QuickTime/ImageCompression.h"
#include "QuickTime/MacMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const CodecType types[] = {k2vuyPixelFormat,        kYUVSPixelFormat,   kJPEGCodecType,
                               kDVCameraMJPEGCodecType, k32ARGBPixelFormat, k24RGBPixelFormat};
    const CodecType type = types[data[0] % (sizeof types / sizeof types[0])];
    const auto width = static_cast<SInt16>(data[1] % 64 + 1);
    const auto height = static_cast<SInt16>(data[2] % 64 + 1);
    const std::size_t extensionBytes = std::min<std::size_t>(data[3], size - 4);
    const std::uint8_t* extensions = data + 4;
    const std::uint8_t* frame = extensions + extensionBytes;
    const std::size_t frameBytes = size - 4 - extensionBytes;

    Handle h = NewHandleClear(static_cast<Size>(sizeof(ImageDescription) + extensionBytes));
    auto desc = reinterpret_cast<ImageDescriptionHandle>(h);
    (**desc).idSize = static_cast<SInt32>(sizeof(ImageDescription) + extensionBytes);
    (**desc).cType = type;
    (**desc).width = width;
    (**desc).height = height;
    (**desc).depth = 24;
    std::memcpy(*h + sizeof(ImageDescription), extensions, extensionBytes);

    SInt32 next = 0;
    for (int i = 0; i < 64 && GetNextImageDescriptionExtensionType(desc, &next) == noErr && next;
         ++i) {
        Handle ext = nullptr;
        if (GetImageDescriptionExtension(desc, &ext, next, 1) == noErr)
            DisposeHandle(ext);
    }

    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 37, 53};
    if (QTNewGWorld(&world, k32ARGBPixelFormat, &bounds, nullptr, nullptr, 0) == noErr) {
        MatrixRecord matrix;
        const Rect source{0, 0, height, width};
        RectMatrix(&matrix, &source, &bounds);
        ImageSequence seq = 0;
        if (DecompressSequenceBegin(&seq, desc, world, nullptr, nullptr, &matrix, srcCopy, nullptr,
                                    0, codecNormalQuality, nullptr) == noErr) {
            // An exact copy, so that the sanitizer sees any read past the frame.
            std::vector<char> bytes(frame, frame + frameBytes);
            (void)DecompressSequenceFrameS(seq, bytes.data(), static_cast<SInt32>(bytes.size()), 0,
                                           nullptr, nullptr);
            (void)CDSequenceEnd(seq);
        }
        DisposeGWorld(world);
    }
    DisposeHandle(h);
    return 0;
}
