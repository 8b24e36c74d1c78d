/*
 * Holds a picture as an ordered list of representations, loads it from data, files or named
 * resources, and draws the first one into the current graphics context. The drawing methods all
 * end in Draw, which cuts the source to the image, turns the representation into a QImage and
 * paints it with a transform for the chosen placement. Locking focus opens a bitmap context over a
 * private canvas that starts with the present picture; unlocking replaces the representations with
 * that canvas. The size in points is kept apart from pixel counts, so a finer bitmap covers the
 * same area.
 */
#include "AppKit/NSImage.h"

#include "AppKit/NSBundleResource.h"
#include "AppKit/NSBitmapImageRepQt.h"
#include "AppKit/NSGraphicsContext.h"
#include "AppKit/NSPDFImageRep.h"
#include "CoreFoundation/PlatformLog.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CoreGraphicsQt.h"
#include "QuickTime/SaturatingCast.h"

#include <QFile>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

// What a locked focus owns. The context draws straight into the canvas's pixels and the scope
// borrows `graphics`, so the member order matters: destruction runs from the scope back to the
// canvas. The plain `context` reference is not released by that and has to be released by hand.
struct NSImage::Focus {
    QImage canvas;
    CGContextRef context = nullptr;
    std::shared_ptr<NSGraphicsContext> graphics;
    // Makes the image's context current; its end puts the previous one back.
    std::unique_ptr<NSGraphicsContextScope> scope;
};

NSImage::NSImage() = default;

NSImage::NSImage(NSSize size)
{
    setSize(size);
}

NSImage::NSImage(CGImageRef image)
{
    auto rep = std::make_shared<NSBitmapImageRep>();
    // When the image cannot be taken over, no representation is added and the size stays (0, 0).
    if (rep->initWithCGImage(image))
        addRepresentation(std::move(rep));
}

NSImage::~NSImage()
{
    // An image destroyed while focused loses the drawing. The previous context is put back first,
    // because the scope has made this image's context current.
    if (mFocus != nullptr) {
        mFocus->scope.reset();
        CGContextRelease(mFocus->context);
    }
}

NSImageRep* NSImage::bestRepresentationForDevice(const void*) const
{
    // The order of adding decides what is drawn. The image keeps ownership, so the pointer lasts
    // as long as the representation is held.
    return mReps.empty() ? nullptr : mReps.front().get();
}

bool NSImage::drawRepresentation(NSImageRep* representation, NSRect rect,
                                 CGContextRef context) const
{
    return representation != nullptr && representation->drawInRect(context, rect);
}

std::shared_ptr<NSImage> NSImage::imageWithData(const NSData& data)
{
    std::shared_ptr<NSImageRep> rep;
    // The length is tested first so that the comparison stays inside short data. PDF is known by
    // its first five bytes; anything else goes to the bitmap decoder.
    if (data.length() >= 5 && std::memcmp(data.bytes(), "%PDF-", 5) == 0)
        rep = NSPDFImageRep::imageRepWithData(data);
    else
        rep = NSBitmapImageRep::imageRepWithData(data);
    if (rep == nullptr)
        return nullptr;
    auto image = std::make_shared<NSImage>();
    image->addRepresentation(std::move(rep));
    return image;
}

std::shared_ptr<NSImage> NSImage::imageWithContentsOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    return imageWithData(NSData(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

namespace {

constexpr const char* kPictureTypes[] = {"png", "jpg", "jpeg", "tiff", "tif", "gif", "pdf"};

} // namespace

std::shared_ptr<NSImage> NSImage::imageNamed(const QString& name)
{
    // Keeps a reference to each image found, so they live as long as the program. The key is the
    // name as passed: "a" and "a.png" become two images even when both come from one file.
    // Failures are not stored, so a missing name is looked up again at the next call.
    static std::unordered_map<QString, std::shared_ptr<NSImage>> sNamed;
    if (name.isEmpty())
        return nullptr;
    if (const auto found = sNamed.find(name); found != sNamed.end())
        return found->second;

    QString base = name;
    QString path;
    for (const char* type : kPictureTypes) {
        const QString suffix = QLatin1Char('.') + QLatin1String(type);
        // The ending is matched in any case, but the lookup uses the table's spelling: "Icon.PNG"
        // gives base "Icon" and type "png".
        if (name.endsWith(suffix, Qt::CaseInsensitive)) {
            base = name.left(name.size() - suffix.size());
            path = NSBundleResourcePath(base, type);
            break;
        }
    }
    // Reached with no path for two reasons, told apart by `base`: a name with a known ending that
    // was not found is not tried with other types, while a name such as "icon.v2", whose ending is
    // not in the table, is tried with each.
    if (path.isEmpty() && base == name) {
        for (const char* type : kPictureTypes) {
            path = NSBundleResourcePath(name, type);
            if (!path.isEmpty())
                break;
        }
    }
    if (path.isEmpty())
        return nullptr;
    std::shared_ptr<NSImage> image = imageWithContentsOfFile(path);
    if (image == nullptr) {
        PlatformLog("imageNamed: %s is not a picture\n", path.toUtf8().constData());
        return nullptr;
    }
    // A double-resolution twin is a finer representation of the same picture.
    const QString twin = NSBundleResourcePath(base + QStringLiteral("@2x"), "png");
    if (!twin.isEmpty()) {
        if (auto fine = imageWithContentsOfFile(twin); fine != nullptr) {
            // An image that loaded holds one representation, so front() is valid here.
            std::shared_ptr<NSImageRep> rep = fine->representations().front();
            // Gives the finer pixels the same size in points: a 64 pixel twin of a 32 point image
            // becomes 32 points wide. Being added second, it leaves size() and the drawing with
            // the first one.
            rep->setSize(image->size());
            image->addRepresentation(std::move(rep));
        }
    }
    image->mName = name;
    sNamed.emplace(name, image);
    return image;
}

NSSize NSImage::size() const
{
    if (mSizeSet)
        return mSize;
    return mReps.empty() ? NSSize{0, 0} : mReps.front()->size();
}

void NSImage::setSize(NSSize size)
{
    // From here on the size no longer follows the first representation, even when representations
    // are added or removed.
    mSize = size;
    mSizeSet = true;
}

void NSImage::addRepresentation(std::shared_ptr<NSImageRep> rep)
{
    // Compares pointers, so two representations with equal pixels both stay.
    if (rep == nullptr || std::find(mReps.begin(), mReps.end(), rep) != mReps.end())
        return;
    mReps.push_back(std::move(rep));
}

void NSImage::removeRepresentation(const NSImageRep* rep)
{
    std::erase_if(mReps,
                  [rep](const std::shared_ptr<NSImageRep>& held) { return held.get() == rep; });
}

NSData NSImage::TIFFRepresentation() const
{
    if (mReps.empty())
        return NSData();
    const NSImageRep& rep = *mReps.front();
    if (const auto* bitmap = dynamic_cast<const NSBitmapImageRep*>(&rep))
        return bitmap->TIFFRepresentation();

    int width = rep.pixelsWide();
    int height = rep.pixelsHigh();
    // A drawn kind may have no pixel size of its own; its size in points then serves at one pixel
    // per point.
    if (width <= 0 || height <= 0) {
        width = SaturatingCast<int>(rep.size().width);
        height = SaturatingCast<int>(rep.size().height);
    }
    if (width <= 0 || height <= 0)
        return NSData();
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return NSData();
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is read for encoding.
        QPainter painter(&canvas);
        CGContextRef context = CGContextCreateWithQPainter(&painter, height);
        const bool drawn = rep.drawInRect(
            context, NSMakeRect(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)));
        CGContextRelease(context);
        if (!drawn)
            return NSData();
    }
    auto bitmap = NSBitmapImageRepFromQImage(canvas);
    return bitmap != nullptr ? bitmap->TIFFRepresentation() : NSData();
}

// ---- Focus ----

void NSImage::lockFocus()
{
    // Refusals are counted so that nested pairs still match. Lock, lock, unlock, unlock: the
    // second lock is refused, the first unlock uses up that refusal, and the second one finishes
    // the real focus.
    if (mFocus != nullptr) {
        PlatformLog("lockFocus: the image is already focused\n");
        ++mRefusedLocks;
        return;
    }
    const NSSize points = size();
    const double width = std::ceil(static_cast<double>(points.width));
    const double height = std::ceil(static_cast<double>(points.height));
    // Written as a negated test so that a NaN size is refused too. Sizes are rounded up before it:
    // 10.2 points need 11 pixels.
    if (!(width >= 1 && height >= 1 && width <= 32767 && height <= 32767)) {
        PlatformLog("lockFocus: an image of %g x %g points cannot be drawn into\n",
                    static_cast<double>(points.width), static_cast<double>(points.height));
        ++mRefusedLocks;
        return;
    }
    auto focus = std::make_unique<Focus>();
    focus->canvas = QImage(static_cast<int>(width), static_cast<int>(height),
                           QImage::Format_ARGB32_Premultiplied);
    if (focus->canvas.isNull()) {
        PlatformLog("lockFocus: no memory for %g x %g pixels\n", width, height);
        ++mRefusedLocks;
        return;
    }
    focus->canvas.fill(Qt::transparent);
    // The present picture goes in through a painter of its own, which ends with this block before
    // the bitmap context opens over the same pixels. It is drawn at the exact size in points, not
    // the rounded canvas size.
    if (NSImageRep* rep = bestRepresentationForDevice(nullptr)) {
        QPainter painter(&focus->canvas);
        CGContextRef context = CGContextCreateWithQPainter(&painter, focus->canvas.height());
        rep->drawInRect(context, NSMakeRect(0, 0, points.width, points.height));
        CGContextRelease(context);
    }
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    // Works directly on the canvas's memory with the canvas's own row length, so the canvas must
    // not be replaced or resized until the context is done.
    focus->context =
        CGBitmapContextCreate(focus->canvas.bits(), static_cast<std::size_t>(focus->canvas.width()),
                              static_cast<std::size_t>(focus->canvas.height()), 8,
                              static_cast<std::size_t>(focus->canvas.bytesPerLine()), rgb,
                              kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(rgb);
    if (focus->context == nullptr) {
        PlatformLog("lockFocus: no bitmap context\n");
        ++mRefusedLocks;
        return;
    }
    focus->graphics = NSGraphicsContext::graphicsContextWithGraphicsPort(focus->context, false);
    // Passes a plain pointer, so the context is borrowed; `graphics` in the same Focus keeps it
    // alive until the scope has ended.
    focus->scope = std::make_unique<NSGraphicsContextScope>(focus->graphics.get());
    // Set last, so that each failure above leaves the image unfocused.
    mFocus = std::move(focus);
}

void NSImage::unlockFocus()
{
    if (mRefusedLocks > 0) {
        --mRefusedLocks;
        return;
    }
    if (mFocus == nullptr)
        return;
    // Taken out of the member first, so the image counts as unfocused on each way out below.
    std::unique_ptr<Focus> focus = std::move(mFocus);
    // Puts the previous context back before this one's port is given up.
    focus->scope.reset();
    CGContextRelease(focus->context);
    focus->context = nullptr;
    auto rep = NSBitmapImageRepFromQImage(focus->canvas);
    // On failure the earlier representations stay, and the new drawing is lost.
    if (rep == nullptr) {
        PlatformLog("unlockFocus: the drawing could not be kept\n");
        return;
    }
    // Read before the list is cleared, since an image without a set size takes it from its first
    // representation. Setting it again below keeps a 10.2 point image at 10.2 points although its
    // canvas is 11 pixels wide.
    const NSSize points = size();
    rep->setSize(points);
    mReps.clear();
    mReps.push_back(std::move(rep));
    setSize(points);
}

// ---- Drawing ----

namespace {

QPainter::CompositionMode ModeFor(NSCompositingOperation operation)
{
    switch (operation) {
    case NSCompositeClear:
        return QPainter::CompositionMode_Clear;
    case NSCompositeCopy:
        return QPainter::CompositionMode_Source;
    case NSCompositeSourceIn:
        return QPainter::CompositionMode_SourceIn;
    case NSCompositeSourceOut:
        return QPainter::CompositionMode_SourceOut;
    case NSCompositeSourceAtop:
        return QPainter::CompositionMode_SourceAtop;
    case NSCompositeDestinationOver:
        return QPainter::CompositionMode_DestinationOver;
    case NSCompositeDestinationIn:
        return QPainter::CompositionMode_DestinationIn;
    case NSCompositeDestinationOut:
        return QPainter::CompositionMode_DestinationOut;
    case NSCompositeDestinationAtop:
        return QPainter::CompositionMode_DestinationAtop;
    case NSCompositeXOR:
        return QPainter::CompositionMode_Xor;
    case NSCompositePlusDarker:
        return QPainter::CompositionMode_Darken;
    case NSCompositePlusLighter:
        return QPainter::CompositionMode_Plus;
    // Takes in source-over itself, highlight and numbers outside the list.
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

// The representation as a picture: a bitmap's own pixels, a drawn kind drawn at `scale` pixels
// per point.
QImage PictureOf(const NSImageRep& rep, NSSize points, double scale)
{
    // A bitmap ignores `points` and `scale`; the caller works out its pixels per point from the
    // result.
    if (const auto* bitmap = dynamic_cast<const NSBitmapImageRep*>(&rep))
        return NSBitmapImageRepToQImage(*bitmap);
    const int width = SaturatingCast<int>(std::ceil(points.width * scale));
    const int height = SaturatingCast<int>(std::ceil(points.height * scale));
    // A null picture makes Draw stop without painting. The size is rounded up: 100.3 points at
    // scale 2 become 201 pixels.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return QImage();
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return picture;
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    CGContextRef context = CGContextCreateWithQPainter(&painter, height);
    rep.drawInRect(context,
                   NSMakeRect(0, 0, static_cast<CGFloat>(width), static_cast<CGFloat>(height)));
    CGContextRelease(context);
    return picture;
}

} // namespace

void NSImage::Draw(NSRect rect, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction,
                   Placement placement) const
{
    // Works in three spaces: the image's points (y upward), the picture's pixels (first row at the
    // top) and the context's user space. The source is cut in the first, converted to the second
    // and placed in the third, or in device space when unscaled.
    CGContextRef context = NSCurrentCGContext();
    NSImageRep* rep = bestRepresentationForDevice(nullptr);
    const NSSize points = size();
    if (context == nullptr || rep == nullptr || !(points.width > 0) || !(points.height > 0))
        return;
    // The source, cut to the image.
    NSRect source = fromRect;
    if (!(source.size.width > 0) || !(source.size.height > 0))
        source = NSMakeRect(0, 0, points.width, points.height);
    // A source reaching past the image is cut rather than refused; one wholly outside leaves right
    // <= left or top <= bottom and draws nothing.
    const double left = std::max(0.0, static_cast<double>(source.origin.x));
    const double bottom = std::max(0.0, static_cast<double>(source.origin.y));
    const double right = std::min(static_cast<double>(points.width),
                                  static_cast<double>(source.origin.x + source.size.width));
    const double top = std::min(static_cast<double>(points.height),
                                static_cast<double>(source.origin.y + source.size.height));
    if (!(right > left) || !(top > bottom) || !(rect.size.width > 0) || !(rect.size.height > 0))
        return;
    // Where the source's edges were cut, the destination is cut in proportion.
    const double kx = rect.size.width / static_cast<double>(source.size.width);
    const double ky = rect.size.height / static_cast<double>(source.size.height);
    const QRectF destination(rect.origin.x + (left - source.origin.x) * kx,
                             rect.origin.y + (bottom - source.origin.y) * ky, (right - left) * kx,
                             (top - bottom) * ky);

    // Drawn kinds are pictured as finely as the destination needs.
    const CGAffineTransform ctm = CGContextGetCTM(context);
    // The lengths of the transformed unit axes, so a turn alone does not change the scale; the
    // larger axis wins.
    const double ctmScale =
        std::max(std::hypot(static_cast<double>(ctm.a), static_cast<double>(ctm.b)),
                 std::hypot(static_cast<double>(ctm.c), static_cast<double>(ctm.d)));
    // At least one pixel per point, and at most 8 to limit the picture's size. Drawn three times
    // as large under a transform of 2 gives 6; five times as large would give 10 and is held at 8.
    const double scale =
        placement == Placement::Unscaled ? 1.0 : std::clamp(std::max(kx, ky) * ctmScale, 1.0, 8.0);
    const QImage picture = PictureOf(*rep, points, scale);
    if (picture.isNull())
        return;
    // Pixels per point: 2 for a 64 pixel bitmap shown as 32 points. A source from y = 0 to 8 then
    // starts at pixel row (32 - 8) * 2 = 48 and is 16 rows high, because rows count from the top.
    const double px = picture.width() / static_cast<double>(points.width);
    const double py = picture.height() / static_cast<double>(points.height);
    // The source in the picture's pixels (row 0 at the top).
    const QRectF pixels(left * px, (static_cast<double>(points.height) - top) * py,
                        (right - left) * px, (top - bottom) * py);

    CGRect userBounds = CGRectMake(
        static_cast<CGFloat>(destination.x()), static_cast<CGFloat>(destination.y()),
        static_cast<CGFloat>(destination.width()), static_cast<CGFloat>(destination.height()));
    QPointF deviceOrigin;
    if (placement == Placement::Unscaled) {
        // Unscaled and upright in device space from the point's place there.
        const CGPoint at = CGPointApplyAffineTransform(rect.origin, ctm);
        deviceOrigin = QPointF(at.x, at.y);
        const CGRect device = CGRectMake(at.x, at.y, static_cast<CGFloat>(right - left),
                                         static_cast<CGFloat>(top - bottom));
        // The paint call takes its area in user space, so the device rectangle is brought back.
        // Under a turned transform the result is the upright box around it.
        userBounds = CGRectApplyAffineTransform(device, CGAffineTransformInvert(ctm));
    }
    const qreal opacity = std::clamp(static_cast<double>(fraction), 0.0, 1.0);
    const QPainter::CompositionMode mode = ModeFor(operation);
    CGContextPaintWithQPainter(
        context, userBounds, [&](QPainter& painter, const QTransform& toPixels) {
            QTransform placed;
            if (placement == Placement::UserSpace) {
                // Picture pixels -> user space (first row at the top) -> the painter's pixels.
                placed = QTransform(destination.width() / pixels.width(), 0, 0,
                                    -destination.height() / pixels.height(), destination.left(),
                                    destination.bottom()) *
                         toPixels;
                // In a QTransform product the left factor acts first: the source's corner moves to
                // the origin before it is scaled and placed.
                placed = QTransform::fromTranslate(-pixels.left(), -pixels.top()) * placed;
            } else {
                // Device space (bottom-up) -> the painter's pixels, without the CTM's scale or
                // turn.
                const QTransform userToDevice(ctm.a, ctm.b, ctm.c, ctm.d, ctm.tx, ctm.ty);
                const QTransform deviceToPixels = userToDevice.inverted() * toPixels;
                const QPointF at = deviceToPixels.map(deviceOrigin);
                // Dividing by px and py gives one painter pixel per point, so a 64 pixel bitmap of
                // 32 points covers 32. The painter's y runs downward, so the first row goes the
                // source's height above the point.
                placed = QTransform::fromTranslate(-pixels.left(), -pixels.top()) *
                         QTransform(1 / px, 0, 0, 1 / py, at.x(), at.y() - (top - bottom));
            }
            painter.setTransform(placed);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // Multiplied, not replaced, so an opacity already on the painter still counts: 0.5
            // with a fraction of 0.5 gives 0.25.
            painter.setOpacity(painter.opacity() * opacity);
            painter.setCompositionMode(mode);
            // Target and source are the same rectangle because the transform does all the placing
            // and scaling.
            painter.drawImage(pixels, picture, pixels);
        });
}

void NSImage::drawInRect(NSRect rect, NSRect fromRect, NSCompositingOperation operation,
                         CGFloat fraction) const
{
    Draw(rect, fromRect, operation, fraction, Placement::UserSpace);
}

void NSImage::drawAtPoint(NSPoint point, NSRect fromRect, NSCompositingOperation operation,
                          CGFloat fraction) const
{
    // A rect of the source's own size makes both scales 1 in Draw. A 15 point source on a 10 point
    // image still draws 10 points, because the destination is cut along with it.
    NSSize extent = fromRect.size;
    if (!(extent.width > 0) || !(extent.height > 0))
        extent = size();
    Draw(NSMakeRect(point.x, point.y, extent.width, extent.height), fromRect, operation, fraction,
         Placement::UserSpace);
}

void NSImage::compositeToPoint(NSPoint point, NSCompositingOperation operation,
                               CGFloat fraction) const
{
    // The empty rectangle stands for the whole image.
    compositeToPoint(point, NSRect{}, operation, fraction);
}

void NSImage::compositeToPoint(NSPoint point, NSRect fromRect, NSCompositingOperation operation,
                               CGFloat fraction) const
{
    // For this placement Draw needs the extent just to be non-empty; the size drawn comes from the
    // source after it is cut to the image.
    NSSize extent = fromRect.size;
    if (!(extent.width > 0) || !(extent.height > 0))
        extent = size();
    Draw(NSMakeRect(point.x, point.y, extent.width, extent.height), fromRect, operation, fraction,
         Placement::Unscaled);
}
