// The action sampler: tiles successive camera frames into one picture.
//
// While a geometry is set, each camera frame is decompressed straight into the next of 25 sample
// worlds at half the frame buffer's size; CompositeSamplesToFrame then draws every sample into
// its tile of the frame buffer. Sample k always shows in tile k. Geometry codes:
//   0                                   off: one sample over the whole frame
//   0x1000 | columns << 4 | rows        a grid of rows × columns tiles (1 to 25 in all)
//   any other non-zero value            25 samples, each over the whole frame
// A grid code with 0 rows or columns, or more than 25 tiles, is logged and treated as off.
// Failures are logged through the verify calls and answered as OS errors (paramErr for a missing
// sequence, world or PixMap). Main thread only.
#pragma once

#include "QClasses/QGWorld.h"
#include "QClasses/QImageDescription.h"
#include "QClasses/QImageSequence.h"
#include "QClasses/QRect.h"

using QActionCamGeometry = int;

struct QSampleBuffer {
    QImageSequence mDecomSeq;
    QGWorld mGWorld;
};

class QActionSampler {
public:
    static constexpr int kSampleBufferCount = 25;

    QActionSampler() = default;
    ~QActionSampler() { DestroyFrameSampleBuffers(); }
    QActionSampler(const QActionSampler&) = delete;
    QActionSampler& operator=(const QActionSampler&) = delete;

    // The number of samples of a code (see the table above); 1 for an invalid grid code.
    static int SamplesForGeometry(QActionCamGeometry code);
    // False, with a log line, for a grid code outside 1 to 25 tiles.
    static bool IsUsableGeometry(QActionCamGeometry code);

    // Keeps the buffers and the counter.
    void SetActionCamGeometry(QActionCamGeometry code);
    QActionCamGeometry GetActionCamGeometry() const { return mActionGeometry; }
    void SetMirrorImage(bool mirror) { mfMirrorImage = mirror; }
    bool IsFrameSetComplete() const { return mCurrentSample == 0; }
    int CurrentSample() const { return mCurrentSample; }
    QClasses::QSize SampleSize() const { return mSampleSize; }
    const QGWorld& SampleWorld(int index) const { return mSampleBuffer[index].mGWorld; }

    // Builds the sample worlds at half the composite's size and a decompression sequence for
    // each. Unchanged size and camera description: nothing happens. Same size with a new
    // description: only the sequences are rebuilt (samples and counter kept). Answers the first
    // error met; the buffers that could be built are kept.
    OSErr CreateFrameSampleBuffers(const QImageDescription& cameraImageDesc,
                                   const QClasses::QRect& cameraRect, QGWorld& compositeWorld);
    // Counter 0; every sample transparent black.
    void ClearFrameSampleBuffers();
    // Decompresses one frame into the current sample, then advances the counter (also after an
    // error), wrapping at the sample count.
    OSErr SampleNextFrameWithImageData(char* data, SInt32 size);
    // Into sample index mod the sample count; the counter stays.
    OSErr SampleFrameWithImageData(int index, char* data, SInt32 size);
    // An alias over tile `index` of the composite.
    bool CreateDestWorldForIndex(QGWorld& compositeWorld, int index, QGWorld& outDestWorld) const;
    // The tile of `index` in a composite of `size`, as CreateDestWorldForIndex uses it.
    bool GetTileRect(QClasses::QSize size, int index, QClasses::QRect& tile) const;
    OSErr CompositeSamplesToFrame(QGWorld& compositeWorld) const;
    // Ends every sequence and destroys every world; the sampler stays usable.
    void DestroyFrameSampleBuffers();

private:
    // The code in force: invalid grid codes act as 0.
    QActionCamGeometry EffectiveGeometry() const;
    OSErr SampleInto(int index, char* data, SInt32 size);
    OSErr BeginSequences(const QImageDescription& cameraImageDesc,
                         const QClasses::QRect& cameraRect);

    QActionCamGeometry mActionGeometry = 0;
    int mCurrentSample = 0;
    QClasses::QSize mSampleSize;
    bool mfMirrorImage = false;
    QSampleBuffer mSampleBuffer[kSampleBufferCount];
    QImageDescription mCameraImageDesc; // a copy of the description the sequences decode
};
