/*
 * Creates and frees QuickDraw offscreen worlds, with pixels of their own or laid over memory held
 * elsewhere, and fills or describes those pixels. The ways to build one narrow down to two routes:
 * a size and format end in QTNewGWorld, while pixmaps, other worlds, rectangles and image
 * descriptions are reduced to an address, row size, dimensions and format for QTNewGWorldFromPtr.
 * Both routes dispose the held world before making the next, so whatever is needed from the old
 * one must be read first. A null mGWorld marks the empty state.
 */
#include "QClasses/QGWorld.h"

#include "QClasses/QImageDescription.h"
#include "QClasses/QPixMap.h"
#include "CoreX/CoreException.h"
#include "CoreX/CoreMachDebug.h"

#include <cstdint>

QGWorld::QGWorld(Point size, OSType pixelFormat)
{
    // A destructor does not run after a throwing constructor; nothing is lost, because a failed
    // Construct leaves mGWorld null.
    if (!Construct(size, pixelFormat))
        throw CoreException("Nil exception pointer");
}

QGWorld::QGWorld(const QGWorld& other)
{
    if (!Construct(other))
        throw CoreException("Nil exception pointer");
}

QGWorld::QGWorld(char* baseAddr, ImageDescriptionHandle hImageDescription)
{
    if (!ConstructAlias(baseAddr, hImageDescription))
        throw CoreException("Nil exception pointer");
}

QGWorld::~QGWorld()
{
    DisposeIF();
}

void QGWorld::DisposeIF()
{
    if (mGWorld == nullptr)
        return;
    // Pairs with the LockPixels in Construct and must come before DisposeGWorld, which takes the
    // pixmap away with the world.
    UnlockPixels(GetGWorldPixMap(mGWorld));
    DisposeGWorld(mGWorld);
    mGWorld = nullptr;
}

PixMapHandle QGWorld::GetPixMapHandle() const
{
    return mGWorld != nullptr ? GetGWorldPixMap(mGWorld) : nullptr;
}

bool QGWorld::Construct(Point size, OSType pixelFormat)
{
    DisposeIF();
    // Rect is ordered top, left, bottom, right, so a Point with v 480 and h 640 gives {0, 0, 480,
    // 640}.
    const Rect bounds{0, 0, size.v, size.h};
    const OSErr err = QTNewGWorld(&mGWorld, pixelFormat, &bounds, nullptr, nullptr, 0);
    if (CoreVerifyOSErr(err) != noErr) {
        mGWorld = nullptr;
        return false;
    }
    if (!CoreVerify(mGWorld != 0))
        return false;
    // The pixels stay locked until DisposeIF, so base addresses taken from the pixmap stay put
    // while the world lives.
    LockPixels(GetGWorldPixMap(mGWorld));
    return true;
}

bool QGWorld::Construct(QClasses::QSize size, OSType pixelFormat)
{
    return Construct(QClasses::QPoint(size), pixelFormat);
}

bool QGWorld::Construct(const QGWorld& other)
{
    if (!other.IsConstructed())
        throw CoreException("Nil exception pointer");
    // Size and format are passed by value and read before the callee disposes anything, so handing
    // in this same world replaces it with a blank one of equal shape.
    return Construct(other.Dimensions(), other.GetPixelFormat());
}

bool QGWorld::ConstructAlias(char* inBaseAddr, SInt32 inRowBytes, Point size, OSType pixelFormat)
{
    // The old world goes even when the arguments are then refused, so a false return always leaves
    // this object empty.
    DisposeIF();
    if (!CoreVerify(inBaseAddr) || !CoreVerify(inRowBytes))
        return false;
    const Rect bounds{0, 0, size.v, size.h};
    const OSErr err = QTNewGWorldFromPtr(&mGWorld, pixelFormat, &bounds, nullptr, nullptr, 0,
                                         inBaseAddr, inRowBytes);
    if (CoreVerifyOSErr(err) != noErr) {
        mGWorld = nullptr;
        return false;
    }
    return true;
}

bool QGWorld::ConstructAlias(const tagQGWorldData& data)
{
    // The row size is unsigned here but signed in the call below; without this limit 0xFFFFF600
    // would turn into -2560.
    if (!CoreVerify(data.rowBytes <= static_cast<UInt32>(INT32_MAX))) {
        DisposeIF();
        return false;
    }
    return ConstructAlias(static_cast<char*>(data.baseAddr), static_cast<SInt32>(data.rowBytes),
                          Point{data.height, data.width}, data.pixelFormat);
}

bool QGWorld::ConstructAlias(PixMapHandle hPixMap)
{
    // Aliasing this world's own pixels would free them on the way.
    if (!CoreVerify(hPixMap) || !CoreVerify(hPixMap != GetPixMapHandle())) {
        DisposeIF();
        return false;
    }
    char* pixmapBaseAddr = GetPixBaseAddr(hPixMap);
    const SInt32 rowBytes = QTGetPixMapHandleRowBytes(hPixMap);
    if (!CoreVerify(pixmapBaseAddr) || !CoreVerify(rowBytes)) {
        DisposeIF();
        return false;
    }
    // Address and row size were fetched above; dimensions and format are read as arguments, before
    // the callee disposes the held world.
    return ConstructAlias(pixmapBaseAddr, rowBytes, QPixMap_Dimensions(hPixMap),
                          QPixMap_GetPixelFormat(hPixMap));
}

bool QGWorld::ConstructAlias(const QGWorld& inAliasThisWorld)
{
    if (!CoreVerify(inAliasThisWorld.IsConstructed())) {
        DisposeIF();
        return false;
    }
    PixMapHandle hPixMap = inAliasThisWorld.GetPixMapHandle();
    char* pixelData = GetPixBaseAddr(hPixMap);
    if (!CoreVerify(pixelData)) {
        DisposeIF();
        return false;
    }
    // Passing this world itself ends in the pixmap overload, whose own-pixels check refuses it and
    // empties the object.
    return ConstructAlias(hPixMap);
}

bool QGWorld::ConstructAliasOverRect(const QGWorld& inAliasThisWorld, const QClasses::QRect& area)
{
    // Self-aliasing is refused because the final ConstructAlias would free the pixels that the
    // computed address points into.
    if (!CoreVerify(inAliasThisWorld.IsConstructed()) || !CoreVerify(&inAliasThisWorld != this)) {
        DisposeIF();
        return false;
    }
    PixMapHandle hPixMap = inAliasThisWorld.GetPixMapHandle();
    const QClasses::QRect bounds = inAliasThisWorld.Bounds();
    char* pixelData = GetPixBaseAddr(hPixMap);
    const SInt16 pixelSize = QPixMap_GetPixelSize(hPixMap);
    // The area must lie inside the world, and a pixel's bytes come from its format.
    if (!CoreVerify(pixelData) || !CoreVerify(pixelSize > 0 && pixelSize % 8 == 0) ||
        !CoreVerify(area.top >= bounds.top && area.left >= bounds.left &&
                    area.bottom <= bounds.bottom && area.right <= bounds.right &&
                    area.bottom > area.top && area.right > area.left)) {
        DisposeIF();
        return false;
    }
    const SInt32 rowBytes = QTGetPixMapHandleRowBytes(hPixMap);
    char* first =
        reinterpret_cast<char*>(QPixMap_GetStartOfScanLine(hPixMap, area.top - bounds.top)) +
        static_cast<std::ptrdiff_t>(area.left - bounds.left) * (pixelSize / 8);
    // The parent's row size is kept, not the area's width in bytes, so stepping down a row still
    // lands in the same column.
    return ConstructAlias(first, rowBytes, area.Dimensions(), QPixMap_GetPixelFormat(hPixMap));
}

bool QGWorld::ConstructAlias(char* inBaseAddr, ImageDescriptionHandle hImageDescription)
{
    if (!CoreVerify(inBaseAddr) || !CoreVerify(hImageDescription)) {
        DisposeIF();
        return false;
    }
    // The wrapper does not own the handle, so its destructor leaves the caller's description
    // alone.
    const QImageDescription imageDescription(hImageDescription); // borrowed
    SInt32 useRowBytes = 0;
    if (!CoreVerify(imageDescription.GetExtension_rowb(useRowBytes))) {
        DisposeIF();
        return false;
    }
    return ConstructAlias(inBaseAddr, useRowBytes, imageDescription.Dimensions(),
                          imageDescription.GetPixelFormat());
}

QClasses::QRect QGWorld::Bounds() const
{
    if (mGWorld == nullptr)
        throw CoreException("Nil exception pointer");
    return QClasses::QRect((**GetGWorldPixMap(mGWorld)).bounds);
}

Point QGWorld::Dimensions() const
{
    return Bounds().Dimensions();
}

QClasses::QSize QGWorld::SizePixels() const
{
    const QClasses::QRect bounds = Bounds();
    return QClasses::QSize(bounds.Width(), bounds.Height());
}

OSType QGWorld::GetPixelFormat() const
{
    if (!CoreVerify(mGWorld))
        return 0;
    return QPixMap_GetPixelFormat(GetGWorldPixMap(mGWorld));
}

bool QGWorld::IsSizePixelFormat(const QClasses::QRect& rect, OSType pixelFormat) const
{
    // An empty world answers false without a log entry, unlike GetPixelFormat, so this can be
    // asked at any time.
    if (mGWorld == nullptr)
        return false;
    return Bounds().IsSameSize(rect) &&
           QPixMap_GetPixelFormat(GetGWorldPixMap(mGWorld)) == pixelFormat;
}

bool QGWorld::FillTransparentBlack()
{
    // An empty world reports format 0 and is refused here too. The fill value 0 sets alpha as well
    // as colour to zero.
    if (!CoreVerify(k32ARGBPixelFormat == GetPixelFormat()))
        return false;
    return QPixMap_FillPixelARGB32(GetPixMapHandle(), 0);
}

bool QGWorld::FillOpaqueBlack()
{
    switch (GetPixelFormat()) {
    case k32ARGBPixelFormat:
        // The top byte is alpha, so 0xFF000000 is black at full opacity.
        return QPixMap_FillPixelARGB32(GetPixMapHandle(), 0xFF000000u);
    case k24RGBPixelFormat:
        QPixMap_FillColor_RGB_24(GetPixMapHandle(), 0xFF000000u);
        return true;
    default:
        return false;
    }
}

bool QGWorld::GetImageDescription(QImageDescription& outDescription, bool addRowBytes) const
{
    PixMapHandle hPixMap = GetPixMapHandle();
    if (!CoreVerify(hPixMap))
        return false;
    if (!CoreVerify(outDescription.Construct(hPixMap)))
        return false;
    // Construct only logs a failure to attach the row size; asking again here turns a lasting
    // failure into a false return.
    if (addRowBytes) {
        bool fOk = false;
        if (!CoreVerify(fOk = outDescription.AddExtension_rowb(QPixMap_GetRowBytes(hPixMap))))
            return false;
    }
    return true;
}

bool QGWorld::GetDataDescription(QImageDescription& outDescription, unsigned char*& base,
                                 SInt32& size) const
{
    PixMapHandle hPixMap = GetPixMapHandle();
    // The address points into the live pixels, not a copy, and is good only while this world stays
    // constructed. An empty world gives null, size 0 and false.
    base = hPixMap != nullptr ? reinterpret_cast<unsigned char*>(GetPixBaseAddr(hPixMap)) : nullptr;
    size = hPixMap != nullptr ? QPixMap_PixelDataSizeBytes(hPixMap) : 0;
    return GetImageDescription(outDescription, false);
}
