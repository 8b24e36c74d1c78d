// An owned or borrowed image-description handle, its fields and its extensions.
//
// Extension values of 32 bits are stored big-endian. Extensions are addressed by type and a
// 1-based index. Failed expectations are reported through the verify log; nothing throws.
#pragma once

#include "QuickTime/ImageCompression.h"

class QImageDescription {
public:
    QImageDescription() = default;
    // Borrowed: the handle is not disposed by this object.
    explicit QImageDescription(ImageDescriptionHandle h);
    explicit QImageDescription(OSType effectType);
    explicit QImageDescription(PixMapHandle hPixMap);
    QImageDescription(const QImageDescription& other);
    QImageDescription& operator=(const QImageDescription& other);
    ~QImageDescription();

    bool Construct(ImageDescriptionHandle hImageDescription, bool ownDispose);
    bool Construct(OSType effectType);
    // A description of the PixMap's pixels that carries 'rowb' with its row bytes.
    bool Construct(PixMapHandle hPixMap);
    // Owns a copy of the handle.
    bool ConstructCopy(ImageDescriptionHandle hImageDescription);
    void DisposeIF();
    void Destruct() { DisposeIF(); }

    bool IsConstructed() const { return mHandle != nullptr; }
    ImageDescriptionHandle GetImageDescriptionHandle() const { return mHandle; }
    bool IsOwned() const { return mfOwnDispose; }

    SInt16 Width() const;
    SInt16 Height() const;
    Point Dimensions() const; // (height, width)
    bool GetBounds(Rect& out) const;
    OSType GetPixelFormat() const; // cType
    SInt32 DataSize() const;
    SInt16 BitDepth() const;
    bool SetWidthHeight(Point size);
    bool SetWidthHeight(SInt16 width, SInt16 height);

    [[nodiscard]] OSErr AddImageDescriptionExtension(Handle extension, SInt32 idType);
    [[nodiscard]] OSErr AddImageDescriptionExtension(const void* data, UInt32 size, SInt32 idType);
    [[nodiscard]] OSErr AddImageDescriptionExtension_S32(const SInt32& value, SInt32 idType);
    [[nodiscard]] OSErr AddImageDescriptionExtension_U32(const UInt32& value, SInt32 idType);
    // Adds 'rowb' unless GetExtension_rowb already gives a value; true when 'rowb' is there.
    bool AddExtension_rowb(SInt32 rowBytes);

    // A new handle the caller disposes; codecExtensionNotFoundErr (not reported) when missing.
    [[nodiscard]] OSErr GetImageDescriptionExtension(Handle& out, SInt32 idType,
                                                     SInt32 index) const;
    // Copies the extension into `out` only when its size is exactly `size`; `out` is zeroed first.
    [[nodiscard]] OSErr GetImageDescriptionExtension(void* out, UInt32 size, SInt32 idType,
                                                     SInt32 index) const;
    [[nodiscard]] OSErr GetImageDescriptionExtension_S32(SInt32& out, SInt32 idType,
                                                         SInt32 index) const;
    [[nodiscard]] OSErr GetImageDescriptionExtension_U32(UInt32& out, SInt32 idType,
                                                         SInt32 index) const;

    // The stored 'rowb', else CalculateExtension_rowb.
    bool GetExtension_rowb(SInt32& rowBytes, SInt32 index = 1) const;
    // Packed 4:2:2 types only: dataSize / height, or 2 × width when dataSize is 0. False for other
    // types and for a height of 0 or less.
    bool CalculateExtension_rowb(SInt32& rowBytes) const;
    bool GetExtension_gama(SInt32& gamma, SInt32 index = 1) const;
    bool GetExtension(FieldInfoImageDescriptionExtension2& out, SInt32 index = 1) const;
    bool GetExtension(CleanApertureImageDescriptionExtension& out, SInt32 index = 1) const;
    bool GetExtension(PixelAspectRatioImageDescriptionExtension& out, SInt32 index = 1) const;
    bool GetExtension(NCLCColorInfoImageDescriptionExtension& out, SInt32 index = 1) const;
    bool GetExtension_cspc(UInt32& colorSpace, SInt32 index = 1) const;

    // Walk the extension types: true while a further type exists.
    bool GetFirstExtensionType(SInt32& idType) const;
    bool GetNextExtensionType(SInt32& idType) const;

    // Writes the description to the debug log; verbose > 0 adds every field.
    void CoreDebugPrint(const char* title, int verbose) const;

private:
    ImageDescriptionHandle mHandle = nullptr;
    bool mfOwnDispose = false;
};
