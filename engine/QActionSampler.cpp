/*
 * Spreads successive camera frames over a set of half-size sample worlds and assembles them into
 * one composite. CreateFrameSampleBuffers has to succeed before frames are decoded; each decoded
 * frame then lands in the sample chosen by the counter or by an explicit index, and
 * CompositeSamplesToFrame scales the samples into their tiles. The geometry code decides both how
 * many samples are in use and where each tile lies, and it is checked again at every use.
 */
#include "engine/QActionSampler.h"

#include "CoreX/CoreMachDebug.h"
#include "QClasses/QPixMap.h"
#include "QuickTime/MacMemory.h"

#include <cstring>

namespace {

// Lies above the two 4-bit counts: 0x1032 is a grid of 3 columns and 2 rows.
constexpr int kGridFlag = 0x1000;

int Rows(QActionCamGeometry code)
{
    return code & 0xF;
}

int Columns(QActionCamGeometry code)
{
    return (code >> 4) & 0xF;
}

bool IsGrid(QActionCamGeometry code)
{
    return (code & kGridFlag) != 0;
}

// Compares the descriptions byte for byte. If either is missing they count as different, which
// makes the caller rebuild its sequences.
bool SameDescription(const QImageDescription& a, const QImageDescription& b)
{
    if (!a.IsConstructed() || !b.IsConstructed())
        return false;
    const Handle ha = reinterpret_cast<Handle>(a.GetImageDescriptionHandle());
    const Handle hb = reinterpret_cast<Handle>(b.GetImageDescriptionHandle());
    const Size size = GetHandleSize(ha);
    // The sizes are compared first, so memcmp does not read past the shorter handle.
    return size == GetHandleSize(hb) && std::memcmp(*ha, *hb, static_cast<std::size_t>(size)) == 0;
}

} // namespace

bool QActionSampler::IsUsableGeometry(QActionCamGeometry code)
{
    if (!IsGrid(code))
        return true;
    // 0x1055 gives 25 cells and passes; 0x1056 gives 30 and 0x1005 gives 0, so both fail.
    const int cells = Rows(code) * Columns(code);
    return cells >= 1 && cells <= kSampleBufferCount;
}

int QActionSampler::SamplesForGeometry(QActionCamGeometry code)
{
    if (code == 0 || !IsUsableGeometry(code))
        return 1;
    return IsGrid(code) ? Rows(code) * Columns(code) : kSampleBufferCount;
}

QActionCamGeometry QActionSampler::EffectiveGeometry() const
{
    return IsUsableGeometry(mActionGeometry) ? mActionGeometry : 0;
}

void QActionSampler::SetActionCamGeometry(QActionCamGeometry code)
{
    // A grid without cells, or with more cells than there are samples, would divide by zero or
    // index past the buffers: it shows as off.
    if (!IsUsableGeometry(code))
        CoreMachDebugLog("QActionSampler::SetActionCamGeometry unusable grid 0x%X treated as off\n",
                         static_cast<unsigned>(code));
    // The code is stored as given, so the getter returns even an unusable one; EffectiveGeometry
    // replaces it with 0 whenever it is used.
    mActionGeometry = code;
}

OSErr QActionSampler::BeginSequences(const QImageDescription& cameraImageDesc,
                                     const QClasses::QRect& cameraRect)
{
    const QClasses::QRect sampleRect(0, 0, mSampleSize.height, mSampleSize.width);
    MatrixRecord decompressionTransformMatrix;
    // Maps the camera rect onto the sample rect, so the decoder scales each frame while
    // decompressing and no full-size copy is needed.
    RectMatrix(&decompressionTransformMatrix, &cameraRect, &sampleRect);
    OSErr first = noErr;
    for (int i = 0; i < kSampleBufferCount; ++i) {
        mSampleBuffer[i].mDecomSeq.DisposeIF();
        // A sample whose world could not be built is left without a sequence, and the others still
        // get theirs.
        if (!mSampleBuffer[i].mGWorld.IsConstructed())
            continue;
        OSErr err = noErr;
        CoreVerifyOSErr(err = mSampleBuffer[i].mDecomSeq.DecompressSequenceBegin(
                            cameraImageDesc.GetImageDescriptionHandle(),
                            mSampleBuffer[i].mGWorld.GetGWorldPtr(), nullptr, nullptr,
                            &decompressionTransformMatrix, srcCopy, nullptr, 0, codecNormalQuality,
                            bestSpeedCodec));
        // Later errors are logged, but only the first one is answered.
        if (first == noErr)
            first = err;
    }
    mCameraImageDesc.ConstructCopy(cameraImageDesc.GetImageDescriptionHandle());
    return first;
}

OSErr QActionSampler::CreateFrameSampleBuffers(const QImageDescription& cameraImageDesc,
                                               const QClasses::QRect& cameraRect,
                                               QGWorld& compositeWorld)
{
    if (!CoreVerify(compositeWorld.IsConstructed()) || !cameraImageDesc.IsConstructed())
        return paramErr;
    const QClasses::QRect bounds = compositeWorld.Bounds();
    // Halves are truncated: a 641 x 480 composite gives samples of 320 x 240.
    const QClasses::QSize size(static_cast<SInt16>(bounds.Width() / 2),
                               static_cast<SInt16>(bounds.Height() / 2));
    if (size.width == mSampleSize.width && size.height == mSampleSize.height) {
        // Same size: a camera that now sends another format needs new decoders, or every frame
        // would be decoded as the old one.
        if (SameDescription(cameraImageDesc, mCameraImageDesc))
            return noErr;
        return BeginSequences(cameraImageDesc, cameraRect);
    }
    DestroyFrameSampleBuffers();
    // Set after the destroy call, which resets the size to empty.
    mSampleSize = size;
    OSErr first = noErr;
    for (int i = 0; i < kSampleBufferCount; ++i) {
        // A failed world does not stop the loop, so the remaining samples stay usable.
        if (!CoreVerify(mSampleBuffer[i].mGWorld.Construct(
                QClasses::QPoint(QClasses::QSize(mSampleSize)), compositeWorld.GetPixelFormat())) &&
            first == noErr)
            first = paramErr;
    }
    const OSErr err = BeginSequences(cameraImageDesc, cameraRect);
    mCurrentSample = 0;
    return first != noErr ? first : err;
}

void QActionSampler::ClearFrameSampleBuffers()
{
    mCurrentSample = 0;
    for (QSampleBuffer& buffer : mSampleBuffer) {
        if (CoreVerify(buffer.mGWorld.IsConstructed()))
            buffer.mGWorld.FillTransparentBlack();
    }
}

OSErr QActionSampler::SampleInto(int index, char* in_data, SInt32 in_data_size)
{
    QSampleBuffer& sampleBuffer = mSampleBuffer[index];
    OSErr err = noErr;
    CoreVerifyOSErr(err = sampleBuffer.mDecomSeq.DecompressSequenceFrameS(in_data, in_data_size));
    return err;
}

OSErr QActionSampler::SampleNextFrameWithImageData(char* data, SInt32 size)
{
    const int n = SamplesForGeometry(EffectiveGeometry());
    // The modulo covers a counter left over from a larger geometry: at 20 with a new 2 x 2 grid,
    // the frame goes to sample 0 and the counter then returns to 0.
    const OSErr err = SampleInto(mCurrentSample % n, data, size);
    // ">=": after a switch to a smaller grid the counter may already lie past the new count.
    if (++mCurrentSample >= n)
        mCurrentSample = 0;
    return err;
}

OSErr QActionSampler::SampleFrameWithImageData(int index, char* data, SInt32 size)
{
    const int n = SamplesForGeometry(EffectiveGeometry());
    // Adding n before the second modulo brings negative indices into range: with n = 4, index -1
    // becomes 3.
    const int wrapped = ((index % n) + n) % n;
    return SampleInto(wrapped, data, size);
}

bool QActionSampler::GetTileRect(QClasses::QSize size, int index, QClasses::QRect& tile) const
{
    const QActionCamGeometry code = EffectiveGeometry();
    const int W = size.width;
    const int H = size.height;
    if (index < 0 || index >= SamplesForGeometry(code))
        return false;
    if (!IsGrid(code)) {
        tile = QClasses::QRect(0, 0, static_cast<SInt16>(H), static_cast<SInt16>(W));
        return true;
    }
    const int rows = Rows(code);
    const int columns = Columns(code);
    // Both cell sides are divided by the larger count, so a tile keeps the composite's
    // proportions. For 3 columns and 2 rows in 640 x 480, m is 3 and a cell is 213 x 160.
    const int m = rows > columns ? rows : columns;
    const int cellWidth = W / m;
    const int cellHeight = H / m;
    const int row = index / columns;
    int column = index % columns;
    if (mfMirrorImage)
        column = columns - 1 - column;
    int left = column * cellWidth;
    // The direction with fewer cells is centred. In the 3 by 2 example the two rows fill 320 of
    // 480 lines, so they start at 80, and index 4 gets top 240 and left 213 when not mirrored.
    if (columns < m)
        left += (W - columns * cellWidth) / 2;
    int top = row * cellHeight;
    if (rows < m)
        top += (H - rows * cellHeight) / 2;
    tile = QClasses::QRect(static_cast<SInt16>(top), static_cast<SInt16>(left),
                           static_cast<SInt16>(top + cellHeight),
                           static_cast<SInt16>(left + cellWidth));
    return true;
}

bool QActionSampler::CreateDestWorldForIndex(QGWorld& compositeWorld, int inSampleIndex,
                                             QGWorld& outDestWorld) const
{
    if (!compositeWorld.IsConstructed())
        return false;
    QClasses::QRect destAliasRect;
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends.
    if (!CoreVerify(static_cast<unsigned>(inSampleIndex) <
                    static_cast<unsigned>(SamplesForGeometry(EffectiveGeometry()))))
        return false;
    if (!GetTileRect(compositeWorld.SizePixels(), inSampleIndex, destAliasRect))
        return false;
    bool fOk = false;
    return CoreVerify(fOk = outDestWorld.ConstructAliasOverRect(compositeWorld, destAliasRect));
}

OSErr QActionSampler::CompositeSamplesToFrame(QGWorld& compositeWorld) const
{
    if (!CoreVerify(compositeWorld.IsConstructed()))
        return paramErr;
    const QActionCamGeometry code = EffectiveGeometry();
    if (code == 0) {
        PixMapHandle hDest = compositeWorld.GetPixMapHandle();
        PixMapHandle hSource = mSampleBuffer[0].mGWorld.GetPixMapHandle();
        if (!CoreVerifyNil(hDest) || !CoreVerifyNil(hSource))
            return paramErr;
        QPixMap_Resize_ARGB32_Bilinear(hDest, hSource);
        return noErr;
    }
    // Tiles may leave margins around a grid, and old pixels would stay visible there without this.
    compositeWorld.FillTransparentBlack();
    const int n = SamplesForGeometry(code);
    for (int i = 0; i < n; ++i) {
        QGWorld destWorld;
        // A tile without an alias is skipped, whereas a missing PixMap below ends the call with
        // the earlier tiles already drawn.
        if (!CoreVerify(CreateDestWorldForIndex(compositeWorld, i, destWorld)))
            continue;
        PixMapHandle hDest = destWorld.GetPixMapHandle();
        PixMapHandle hSource = mSampleBuffer[i % n].mGWorld.GetPixMapHandle();
        if (!CoreVerifyNil(hDest) || !CoreVerifyNil(hSource))
            return paramErr;
        QPixMap_Resize_ARGB32_Bilinear(hDest, hSource);
    }
    return noErr;
}

void QActionSampler::DestroyFrameSampleBuffers()
{
    for (QSampleBuffer& buffer : mSampleBuffer) {
        // The sequence goes first because it decodes into the world disposed next.
        buffer.mDecomSeq.DisposeIF();
        buffer.mGWorld.DisposeIF();
    }
    // An empty size no longer matches a real composite, so the next CreateFrameSampleBuffers
    // builds everything again.
    mSampleSize = QClasses::QSize();
    mCameraImageDesc.DisposeIF();
}
