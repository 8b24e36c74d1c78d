// One decompression sequence, ended when the object goes.
#pragma once

#include "QuickTime/ImageCompression.h"

class QGWorld;

class QImageSequence {
public:
    QImageSequence() = default;
    virtual ~QImageSequence();
    QImageSequence(const QImageSequence&) = delete;
    QImageSequence& operator=(const QImageSequence&) = delete;

    // Ends any sequence held, then begins a new one.
    [[nodiscard]] OSErr DecompressSequenceBegin(ImageDescriptionHandle desc, CGrafPtr port,
                                                GDHandle device, const Rect* srcRect,
                                                MatrixRecordPtr matrix, SInt16 mode, RgnHandle mask,
                                                CodecFlags flags, CodecQ accuracy,
                                                DecompressorComponent codec);
    // A sequence that draws the source world's pixels into the destination world, scaled to its
    // bounds. paramErr when the source gives no description.
    [[nodiscard]] OSErr DecompressSequenceBeginS(const QGWorld& sourceWorld,
                                                 const QGWorld& destWorld, CodecQ accuracy,
                                                 DecompressorComponent codec);
    // paramErr without a sequence.
    [[nodiscard]] OSErr DecompressSequenceFrameS(char* data, SInt32 size, CodecFlags flags = 0,
                                                 CodecFlags* outFlags = nullptr,
                                                 ICMCompletionProcRecordPtr completion = nullptr);
    // The PixMap's bytes: row bytes × height from its base address.
    [[nodiscard]] OSErr DecompressSequenceFrameS(PixMapHandle source);
    // Ends the sequence when there is one; noErr when there is none.
    OSErr CDSequenceEnd();
    OSErr SequenceEnd() { return CDSequenceEnd(); }
    void DisposeIF();

    ImageSequence GetSequenceID() const { return mSeqID; }

private:
    ImageSequence mSeqID = 0;
};
