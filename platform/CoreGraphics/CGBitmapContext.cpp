// Bitmap, recording and painter contexts; drawing images and soft clips.
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CoreGraphicsQt.h"

#include <cstring>
#include <limits>

using namespace CGDetail;

namespace {

// Builds drawing contexts over pixel memory or over a caller's QPainter, and places images and
// soft masks in them. Bitmap creation checks the layout, wraps the bytes in a QImage and starts
// painting on it; a recording context is such a bitmap with a flag set, so it goes through the
// same checks. Image drawing maps the picture from its own pixels through user space to device
// pixels, records the operation, then paints through PaintOperation. Clipping to a mask paints
// nothing visible: it replaces the state's soft mask and gives the clip a new id.
CGContextRef MakeBitmapContext(void* data, std::size_t width, std::size_t height,
                               std::size_t bitsPerComponent, std::size_t bytesPerRow,
                               CGColorSpaceRef space, CGBitmapInfo bitmapInfo)
{
    if (!space || bitsPerComponent != 8 || width == 0 || height == 0 || width > 32767 ||
        height > 32767)
        return nullptr;
    // The depth follows from the colour space alone: 8 bits per pixel for monochrome, 32 for any
    // other model that FormatFor then accepts.
    const std::size_t bitsPerPixel = space->model == kCGColorSpaceModelMonochrome ? 8 : 32;
    const QImage::Format format = FormatFor(bitsPerPixel, space, bitmapInfo, nullptr);
    // FormatFor can name these formats as well, but a bitmap context does not take them as a paint
    // target, so they count as unsupported here.
    if (format == QImage::Format_Invalid || format == QImage::Format_RGBA8888 ||
        format == QImage::Format_ARGB32 || format == QImage::Format_RGBA8888_Premultiplied)
        return nullptr;
    const std::size_t minimumRow = width * (bitsPerPixel / 8);
    // Caller memory is taken as tightly packed, while the context's own rows are rounded up to
    // four bytes. A grey row 5 pixels wide is 5 bytes over caller data, but (5 + 3) & ~3 = 8 in
    // owned memory.
    if (bytesPerRow == 0)
        bytesPerRow = data ? minimumRow : (minimumRow + 3) & ~std::size_t(3);
    // Dividing the limit by the height tests the total size without a product that could overflow.
    // Once past this, bytesPerRow * height fits in an int, which the allocation below and the copy
    // in CGBitmapContextCreateImage rely on.
    if (bytesPerRow < minimumRow ||
        bytesPerRow > std::size_t(std::numeric_limits<int>::max()) / height)
        return nullptr;
    auto* context = new CGContext;
    context->width = int(width);
    context->height = int(height);
    if (!data) {
        // The trailing parentheses zero the memory, so an owned bitmap starts with all bytes 0.
        // The nothrow form turns a failed allocation into a null result instead of an exception.
        context->ownedData.reset(new (std::nothrow) std::uint8_t[bytesPerRow * height]());
        if (!context->ownedData) {
            delete context;
            return nullptr;
        }
        data = context->ownedData.get();
    }
    context->data = data;
    context->bytesPerRow = bytesPerRow;
    context->bitsPerPixel = bitsPerPixel;
    context->bitmapInfo = bitmapInfo;
    // The context holds its own reference, so a caller may release the space straight after
    // creation, as CGRecordingContextCreate does.
    context->space = CGColorSpaceRetain(space);
    // This QImage constructor wraps the bytes without copying them, so caller memory must stay
    // valid for as long as the context paints into it.
    context->target =
        QImage(static_cast<uchar*>(data), int(width), int(height), qsizetype(bytesPerRow), format);
    if (context->target.isNull()) {
        delete context;
        return nullptr;
    }
    StartPainting(*context);
    return context;
}

// Non-null data is what marks a bitmap context. Recording contexts pass too, since they are made
// with memory of their own; CGContextCreateWithQPainter sets no data.
bool IsBitmap(CGContextRef context)
{
    return context && context->data;
}

} // namespace

CGContextRef CGBitmapContextCreate(void* data, std::size_t width, std::size_t height,
                                   std::size_t bitsPerComponent, std::size_t bytesPerRow,
                                   CGColorSpaceRef space, CGBitmapInfo bitmapInfo)
{
    return MakeBitmapContext(data, width, height, bitsPerComponent, bytesPerRow, space, bitmapInfo);
}

void* CGBitmapContextGetData(CGContextRef context)
{
    return IsBitmap(context) ? context->data : nullptr;
}

std::size_t CGBitmapContextGetWidth(CGContextRef context)
{
    return IsBitmap(context) ? std::size_t(context->width) : 0;
}

std::size_t CGBitmapContextGetHeight(CGContextRef context)
{
    return IsBitmap(context) ? std::size_t(context->height) : 0;
}

std::size_t CGBitmapContextGetBytesPerRow(CGContextRef context)
{
    return IsBitmap(context) ? context->bytesPerRow : 0;
}

std::size_t CGBitmapContextGetBitsPerPixel(CGContextRef context)
{
    return IsBitmap(context) ? context->bitsPerPixel : 0;
}

std::size_t CGBitmapContextGetBitsPerComponent(CGContextRef context)
{
    return IsBitmap(context) ? 8 : 0;
}

CGBitmapInfo CGBitmapContextGetBitmapInfo(CGContextRef context)
{
    return IsBitmap(context) ? context->bitmapInfo : 0;
}

CGColorSpaceRef CGBitmapContextGetColorSpace(CGContextRef context)
{
    // The context's own reference is handed out, so a caller that keeps the space beyond the
    // context's life must retain it.
    return IsBitmap(context) ? context->space : nullptr;
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context)
{
    if (!IsBitmap(context))
        return nullptr;
    // The copy covers whole rows, padding included, which is why the image below is given the same
    // bytesPerRow. Later drawing in the context does not reach it.
    CGDataProviderRef provider =
        CGDataProviderCreateWithCopyOfData(context->data, context->bytesPerRow * context->height);
    CGImageRef image =
        CGImageCreate(std::size_t(context->width), std::size_t(context->height), 8,
                      context->bitsPerPixel, context->bytesPerRow, context->space,
                      context->bitmapInfo, provider, nullptr, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}

// ---- Recording contexts ----

CGContextRef CGRecordingContextCreate(std::size_t width, std::size_t height)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context =
        CGBitmapContextCreate(nullptr, width, height, 8, 0, space, kCGImageAlphaPremultipliedFirst);
    CGColorSpaceRelease(space);
    // Creation gives null for a zero side or one above 32767. A context that was made keeps real
    // pixels besides its list of operations.
    if (context)
        context->recording = true;
    return context;
}

const std::vector<CGRecordedOperation>* CGRecordingContextGetOperations(CGContextRef context)
{
    // The pointer leads to the context's live list, not a snapshot: clearing the operations
    // empties it for holders of the pointer, and it must not outlive the context.
    return context && context->recording ? &context->operations : nullptr;
}

void CGRecordingContextClearOperations(CGContextRef context)
{
    // Just the list is emptied; the recording flag stays as it was.
    if (context)
        context->operations.clear();
}

// ---- Contexts over a caller's painter ----

CGContextRef CGContextCreateWithQPainter(QPainter* painter, int height)
{
    // The painter must already be active, because its transform and clip are read here.
    if (!painter || !painter->isActive() || height <= 0)
        return nullptr;
    auto* context = new CGContext;
    context->kind = CGContext::Kind::Painter;
    context->painter = painter;
    context->width = painter->device() ? painter->device()->width() : 0;
    context->height = height;
    // User space has y going up, so y becomes height − y before the painter's own transform
    // applies. With height 100, the point (10, 30) goes to (10, 70) and from there through
    // worldTransform.
    context->flip = QTransform(1, 0, 0, -1, 0, height) * painter->worldTransform();
    SetCTM(*context, context->state.ctm);
    if (painter->hasClipping()) {
        // Keep the painter's own clip (a widget's exposed region) as the outermost clip.
        const QTransform toPixels = painter->worldTransform();
        // QPainter reports its clip path in logical coordinates, so it is mapped by the world
        // transform to be kept in device pixels.
        context->state.clip = toPixels.map(painter->clipPath());
        context->state.clipKind = ClipKind::Path;
        context->state.clipId = context->nextClipId++;
    }
    // The hint is set on the caller's own painter, so it also affects what the caller draws with
    // it afterwards.
    painter->setRenderHint(QPainter::Antialiasing, true);
    return context;
}

void CGContextSetFillsThroughQPainter(CGContextRef context, bool throughQPainter)
{
    if (context)
        context->throughQPainter = throughQPainter;
}

bool CGContextFillsThroughQPainter(CGContextRef context)
{
    return context && context->throughQPainter;
}

QImage CGImageToQImage(CGImageRef image)
{
    return image ? ImageView(*image, false) : QImage();
}

// ---- Images ----

namespace CGDetail {

void DrawImageInRect(CGContext& context, CGRect rect, const QImage& picture, bool isMask,
                     bool smooth, const char* kind)
{
    // A null picture would make the scales below divide by zero, and a rect without width or
    // height has no area to paint. Nothing is recorded in either case.
    if (picture.isNull() || rect.size.width == 0 || rect.size.height == 0)
        return;
    // For a 10 × 20 picture in a rect at (5, 5) sized 20 × 40, the scales are 2 and −2 and the
    // offset is (5, 45). Picture point (0, 0) lands at (5, 45), the top edge, and (0, 20) at (5,
    // 5), the bottom.
    const qreal w = picture.width(), h = picture.height();
    // The picture's first row goes to the top of the rect (upright in a y-up user space).
    const QTransform placed = QTransform(rect.size.width / w, 0, 0, -rect.size.height / h,
                                         rect.origin.x, qreal(rect.origin.y) + rect.size.height) *
                              UserToPixels(context);
    const QRectF bounds = placed.mapRect(QRectF(0, 0, w, h));
    // Recording comes before the test of the fill's alpha, so a mask drawn with a fully
    // transparent fill is still listed although it paints nothing.
    Record(context, kind, bounds, 0);
    if (isMask) {
        if (context.state.fill[3] <= 0)
            return;
        const CGFloat* f = context.state.fill;
        const QColor colour = QColor::fromRgbF(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
        // A mask is drawn as a stencil: the whole rect is filled with the colour, then
        // DestinationIn keeps of it what the picture's alpha allows. That gives the stencil only
        // where the painter starts on empty pixels, since DestinationIn cuts whatever lies under
        // the picture.
        PaintOperation(context, bounds, false, true, &colour, [&](QPainter& painter) {
            painter.setTransform(placed);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            painter.setPen(Qt::NoPen);
            painter.fillRect(QRectF(0, 0, w, h), colour);
            // The fill has already taken the painter's opacity. It is set to 1 for the cut so that
            // the picture's alpha alone decides what remains, then put back along with the normal
            // composition mode.
            const qreal opacity = painter.opacity();
            painter.setOpacity(1);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(QPointF(0, 0), picture);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(opacity);
        });
        return;
    }
    PaintOperation(context, bounds, false, false, nullptr, [&](QPainter& painter) {
        painter.setTransform(placed);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(QPointF(0, 0), picture);
    });
}

} // namespace CGDetail

namespace {

// The context's setting wins over the image's own flag; the flag counts just for
// kCGInterpolationDefault. Any level other than none gives the same smooth sampling.
bool SmoothFor(const CGContext& context, bool imageInterpolates)
{
    switch (context.state.interpolation) {
    case kCGInterpolationNone:
        return false;
    case kCGInterpolationDefault:
        return imageInterpolates;
    default:
        return true;
    }
}

} // namespace

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image)
{
    if (!context || !image)
        return;
    DrawImageInRect(*context, rect, ImageView(*image, image->mask), image->mask,
                    SmoothFor(*context, image->interpolate), "image");
}

void CGContextClipToMask(CGContextRef context, CGRect rect, CGImageRef mask)
{
    if (!context || !mask)
        return;
    // The image is viewed as coverage whether or not it was made as a mask.
    const QImage coverage = ImageView(*mask, true);
    if (coverage.isNull())
        return;
    const qreal w = coverage.width(), h = coverage.height();
    const QTransform placed = QTransform(rect.size.width / w, 0, 0, -rect.size.height / h,
                                         rect.origin.x, qreal(rect.origin.y) + rect.size.height) *
                              UserToPixels(*context);
    // The new mask covers the whole context, one byte per device pixel, so that it can be combined
    // pixel for pixel with an earlier one.
    QImage soft(context->width, context->height, QImage::Format_Alpha8);
    if (soft.isNull())
        return;
    // A new QImage holds uninitialised bytes. Zero means no coverage, so everything outside the
    // placed rect is clipped away.
    soft.fill(0);
    {
        // The inner scope ends this painter before the image it paints on is moved into the state.
        QPainter painter(&soft);
        painter.setRenderHint(QPainter::SmoothPixmapTransform,
                              SmoothFor(*context, mask->interpolate));
        painter.setTransform(placed);
        painter.drawImage(QPointF(0, 0), coverage);
        // Successive masks multiply, so the clip can only shrink: coverage 128 over an earlier 128
        // leaves about 64. The earlier mask is already in device pixels, hence the identity
        // transform.
        if (!context->state.softMask.isNull()) {
            painter.setTransform(QTransform());
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(QPointF(0, 0), context->state.softMask);
        }
    }
    context->state.softMask = std::move(soft);
    context->state.clipId = context->nextClipId++; // what was worked out for the last clip is stale
    Record(*context, "cliptomask", placed.mapRect(QRectF(0, 0, w, h)), 0);
}
