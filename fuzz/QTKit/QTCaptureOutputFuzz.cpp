// Camera frames of any declared format, size and length through the decompressed-video output:
// converted or refused, never read past their end.
#include "QTKit/QTCapture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Touches one byte in every 64 of the delivered frame, so that a sample claiming more bytes than
// it has can be caught by a sanitizer.
class Reader : public QTCaptureDecompressedVideoOutputDelegate {
public:
    void captureOutputDidOutputVideoFrame(QTCaptureOutput*, CVImageBufferRef,
                                          QTSampleBuffer* sample, QTCaptureConnection*) override
    {
        const auto* bytes = static_cast<const UInt8*>(sample->bytesForAllSamples());
        for (std::size_t i = 0; i < sample->lengthForAllSamples(); i += 64)
            sum += bytes[i];
    }
    unsigned sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Six bytes describe the frame and the rest are its pixels, possibly none.
    if (size < 6)
        return 0;
    static const OSType kFormats[] = {FOUR_CHAR_CODE("2vuy"), FOUR_CHAR_CODE("yuvs"),
                                      FOUR_CHAR_CODE("jpeg"), 0};
    QTCaptureFrame frame;
    frame.pixelFormat = kFormats[data[0] % 4];
    frame.width = 1 + ((data[1] | (data[2] << 8)) % 1024);
    frame.height = 1 + ((data[3] | (data[4] << 8)) % 768);
    // Declares rows 16 bytes short of two bytes per pixel, exact, or 16 or 32 bytes longer. For
    // widths below 8 the short case wraps round to a huge size.
    frame.rowBytes = static_cast<std::size_t>(frame.width) * 2 + (data[5] % 4) * 16 - 16;
    frame.bytes = data + 6;
    // The length is the real one, whatever the declared size would need.
    frame.length = size - 6;

    // Declared before the output so that it outlives the output that points to it.
    Reader reader;
    QTCaptureDecompressedVideoOutput output;
    output.setDelegate(&reader);
    output.setPixelBufferAttributes({{kCVPixelBufferPixelFormatTypeKey, FOUR_CHAR_CODE("2vuy")},
                                     {kCVPixelBufferWidthKey, 160},
                                     {kCVPixelBufferHeightKey, 120}});
    output.OutputFrame(frame);
    return 0;
}
