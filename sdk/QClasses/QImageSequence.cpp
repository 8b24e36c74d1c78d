/*
 * Decodes frames through an Image Compression Manager sequence whose ID is kept in mSeqID, where 0
 * means that none is open. A begin call opens the sequence, frame calls draw through it, and
 * CDSequenceEnd or the destructor closes it. Toolbox errors are both reported and returned.
 */
#include "QClasses/QImageSequence.h"

#include "QClasses/QGWorld.h"
#include "QClasses/QImageDescription.h"
#include "CoreX/CoreMachDebug.h"

QImageSequence::~QImageSequence()
{
    DisposeIF();
}

void QImageSequence::DisposeIF()
{
    // The unqualified name is the member, which also resets mSeqID. Its error is reported there
    // and dropped here.
    if (mSeqID != 0)
        CDSequenceEnd();
}

OSErr QImageSequence::DecompressSequenceBegin(ImageDescriptionHandle desc, CGrafPtr port,
                                              GDHandle device, const Rect* srcRect,
                                              MatrixRecordPtr matrix, SInt16 mode, RgnHandle mask,
                                              CodecFlags flags, CodecQ accuracy,
                                              DecompressorComponent codec)
{
    // The begin call writes the new ID over mSeqID, so an open sequence has to end first or its ID
    // would be lost.
    DisposeIF();
    return CoreVerifyOSErr(::DecompressSequenceBegin(&mSeqID, desc, port, device, srcRect, matrix,
                                                     mode, mask, flags, accuracy, codec));
}

OSErr QImageSequence::DecompressSequenceBeginS(const QGWorld& sourceWorld, const QGWorld& destWorld,
                                               CodecQ accuracy, DecompressorComponent codec)
{
    QImageDescription sourceImageDesc;
    if (!CoreVerify(sourceWorld.GetImageDescription(sourceImageDesc)) ||
        !CoreVerify(destWorld.IsConstructed()))
        return paramErr;
    const Rect sourceBounds = sourceWorld.Bounds();
    const Rect destBounds = destWorld.Bounds();
    MatrixRecord matrix;
    // Maps the source rectangle onto the destination one: 320 × 240 into 640 × 480 scales by 2
    // both ways.
    RectMatrix(&matrix, &sourceBounds, &destBounds);
    return DecompressSequenceBegin(sourceImageDesc.GetImageDescriptionHandle(),
                                   destWorld.GetGWorldPtr(), nullptr, nullptr, &matrix, srcCopy,
                                   nullptr, 0, accuracy, codec);
}

OSErr QImageSequence::DecompressSequenceFrameS(char* data, SInt32 size, CodecFlags flags,
                                               CodecFlags* outFlags,
                                               ICMCompletionProcRecordPtr completion)
{
    if (!CoreVerify(mSeqID))
        return paramErr;
    return CoreVerifyOSErr(
        ::DecompressSequenceFrameS(mSeqID, data, size, flags, outFlags, completion));
}

OSErr QImageSequence::DecompressSequenceFrameS(PixMapHandle source)
{
    if (!CoreVerify(source))
        return paramErr;
    const PixMap& pm = **source;
    // Row bytes count any padding too: 480 rows of 2560 bytes give 1228800.
    const SInt32 size = GetPixRowBytes(source) * (pm.bounds.bottom - pm.bounds.top);
    return DecompressSequenceFrameS(GetPixBaseAddr(source), size);
}

OSErr QImageSequence::CDSequenceEnd()
{
    if (mSeqID == 0)
        return noErr;
    const OSErr err = CoreVerifyOSErr(::CDSequenceEnd(mSeqID));
    // Cleared even when ending failed, so that the destructor does not end the same ID again.
    mSeqID = 0;
    return err;
}
