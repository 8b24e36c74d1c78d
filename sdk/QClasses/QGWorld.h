// The offscreen pixel world: an owned QuickDraw graphics world, or an alias over pixel memory that
// somebody else owns (an alias never frees its pixels). Also the scoped port switch TQDrawInto.
//
// Every Construct… first disposes the world held. Failures are reported through the verify log
// and leave the world empty; the throwing constructors and accessors are named below.
#pragma once

#include "QClasses/QRect.h"
#include "QuickTime/ImageCompression.h"

class QImageDescription;

// Foreign pixel memory from which worlds are made.
struct tagQGWorldData {
    OSType pixelFormat = 0;
    SInt16 width = 0;
    SInt16 height = 0;
    UInt32 rowBytes = 0;
    void* baseAddr = nullptr;
};

class QGWorld {
public:
    QGWorld() = default;
    // These throw CoreException "Nil exception pointer" when the world cannot be made.
    QGWorld(Point size, OSType pixelFormat);
    // A blank owned world of the other's size and format (the pixels are not copied).
    QGWorld(const QGWorld& other);
    QGWorld(char* baseAddr, ImageDescriptionHandle hImageDescription);
    QGWorld& operator=(const QGWorld&) = delete;
    ~QGWorld();

    // Owned world of (0, 0, size.v, size.h), pixels locked.
    bool Construct(Point size, OSType pixelFormat);
    bool Construct(QClasses::QSize size, OSType pixelFormat);
    // Owned world of the other's size and format; throws "Nil exception pointer" when the other is
    // empty.
    bool Construct(const QGWorld& other);

    // Aliases: worlds over memory owned elsewhere, which must outlive them.
    bool ConstructAlias(char* inBaseAddr, SInt32 inRowBytes, Point size, OSType pixelFormat);
    bool ConstructAlias(const tagQGWorldData& data);
    bool ConstructAlias(PixMapHandle hPixMap);
    bool ConstructAlias(const QGWorld& inAliasThisWorld);
    // Alias over `area` of another world; the area must lie inside its bounds.
    bool ConstructAliasOverRect(const QGWorld& inAliasThisWorld, const QClasses::QRect& area);
    // Row bytes from the description's 'rowb'; size and format from the description (borrowed).
    bool ConstructAlias(char* inBaseAddr, ImageDescriptionHandle hImageDescription);

    void Destruct() { DisposeIF(); }
    void DisposeIF();

    bool IsConstructed() const { return mGWorld != nullptr; }
    GWorldPtr GetGWorldPtr() const { return mGWorld; }
    PixMapHandle GetPixMapHandle() const;

    // Throw CoreException "Nil exception pointer" when empty.
    QClasses::QRect Bounds() const;
    Point Dimensions() const; // (height, width)
    QClasses::QSize SizePixels() const;

    OSType GetPixelFormat() const;
    bool IsSizePixelFormat(const QClasses::QRect& rect, OSType pixelFormat) const;

    bool FillTransparentBlack();
    bool FillOpaqueBlack();

    bool GetImageDescription(QImageDescription& outDescription, bool addRowBytes = false) const;
    bool GetDataDescription(QImageDescription& outDescription, unsigned char*& base,
                            SInt32& size) const;

private:
    GWorldPtr mGWorld = nullptr;
};

// Makes a world the current port (with no device) for its scope and restores the previous port
// and device at the end. Scopes nest.
template <typename World>
class TQDrawInto {
public:
    explicit TQDrawInto(const World& world)
    {
        GetGWorld(&mSavedPort, &mSavedDevice);
        SetGWorld(world.GetGWorldPtr(), nullptr);
    }
    ~TQDrawInto() { SetGWorld(mSavedPort, mSavedDevice); }
    TQDrawInto(const TQDrawInto&) = delete;
    TQDrawInto& operator=(const TQDrawInto&) = delete;

private:
    CGrafPtr mSavedPort = nullptr;
    GDHandle mSavedDevice = nullptr;
};
