// Private structures of the drawing stand-in, shared by its source files only.
#pragma once

#include "CoreGraphics/CGArcCoverage.h"
#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGBlendRow.h"
#include "CoreGraphics/CGCapsuleCoverage.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGColorSpace.h"
#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGDataProvider.h"
#include "CoreGraphics/CGEllipseCoverage.h"
#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGMarkStamp.h"
#include "CoreGraphics/CGRaster.h"
#include "CoreGraphics/CGRecordingContext.h"
#include "CoreGraphics/CGStroke.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CGDetail {

struct RefCounted {
    std::atomic<int> refs{1};
};

template <class T>
T* Retain(T* object)
{
    if (object)
        object->refs.fetch_add(1, std::memory_order_relaxed);
    return object;
}

template <class T>
void Release(T* object)
{
    if (object && object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete object;
}

// Clamps a colour component or alpha to 0..1; NaN becomes 0.
inline qreal Unit(CGFloat value)
{
    if (!(value > 0))
        return 0;
    return value < 1 ? qreal(value) : 1.0;
}

} // namespace CGDetail

struct CGColorSpace : CGDetail::RefCounted {
    CGColorSpaceModel model = kCGColorSpaceModelRGB;
};

struct CGColor : CGDetail::RefCounted {
    CGFloat rgba[4] = {0, 0, 0, 1};
    CGFloat components[4] = {0, 0, 0, 1}; // in the colour's own space, alpha last
    std::size_t count = 4;
    CGColorSpaceRef space = nullptr;
    ~CGColor() { CGColorSpaceRelease(space); }
};

struct CGDataProvider : CGDetail::RefCounted {
    void* info = nullptr;
    const void* data = nullptr;
    std::size_t size = 0;
    CGDataProviderReleaseDataCallback release = nullptr;
    std::vector<std::uint8_t> owned;
    ~CGDataProvider()
    {
        if (release)
            release(info, data, size);
    }
};

struct CGImage : CGDetail::RefCounted {
    std::size_t width = 0, height = 0, bitsPerComponent = 8, bitsPerPixel = 0, bytesPerRow = 0;
    std::size_t offset = 0; // first byte inside the provider (sub-images)
    CGColorSpaceRef space = nullptr;
    CGBitmapInfo bitmapInfo = 0;
    CGDataProviderRef provider = nullptr;
    bool mask = false;
    bool interpolate = true;
    QImage::Format format = QImage::Format_Invalid;
    bool forceOpaque = false; // the skipped byte must be ignored when drawing
    ~CGImage()
    {
        CGColorSpaceRelease(space);
        CGDataProviderRelease(provider);
    }
};

namespace CGDetail {

// A read-only QImage over the image's bytes (no copy); masks and grey images read as Alpha8 when
// `asCoverage`.
QImage ImageView(const CGImage& image, bool asCoverage);
// The QImage layout of a bitmap context or image; Invalid when unsupported.
QImage::Format FormatFor(std::size_t bitsPerPixel, CGColorSpaceRef space, CGBitmapInfo info,
                         bool* forceOpaque);

enum class ClipKind { None, Rect, Path };

struct GState {
    QTransform ctm; // user space -> bottom-up device space
    // ctm × the context's flip: user space -> Qt pixel space, kept whole (with its type worked
    // out once) so that every point of every mark is mapped without multiplying transforms.
    // Set through SetCTM, and again whenever the flip changes.
    QTransform toPixels;
    QTransform::TransformationType toPixelsType = QTransform::TxNone;
    // Its inverse and the largest scale it applies to a length, worked out on first use after
    // each change of the CTM (see PixelsToUser).
    QTransform toUser;
    qreal lengthScale = 1;
    bool toUserKnown = false;
    bool invertible = false;
    CGFloat fill[4] = {0, 0, 0, 1};
    CGFloat stroke[4] = {0, 0, 0, 1};
    qreal alpha = 1;
    qreal lineWidth = 1;
    qreal miterLimit = 10;
    CGLineCap cap = kCGLineCapButt;
    CGLineJoin join = kCGLineJoinMiter;
    CGInterpolationQuality interpolation = kCGInterpolationDefault;
    bool antialias = true;
    ClipKind clipKind = ClipKind::None;
    QRectF clipRect;   // Qt pixel space (y down)
    QPainterPath clip; // Qt pixel space
    QImage softMask;   // Alpha8 over the whole device, or null
    std::uint64_t clipId = 0;
};

} // namespace CGDetail

struct CGContext : CGDetail::RefCounted {
    enum class Kind { Bitmap, Painter };
    Kind kind = Kind::Bitmap;
    int width = 0, height = 0;

    // Bitmap contexts.
    void* data = nullptr;
    std::unique_ptr<std::uint8_t[]> ownedData;
    std::size_t bytesPerRow = 0, bitsPerPixel = 0;
    CGBitmapInfo bitmapInfo = 0;
    CGColorSpaceRef space = nullptr;
    QImage target; // over `data`; never copied, so that painting reaches the caller's bytes

    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> ownPainter;
    QTransform flip; // bottom-up device space -> Qt pixel space

    CGDetail::GState state;
    std::vector<CGDetail::GState> saved;
    std::uint64_t nextClipId = 1;
    std::uint64_t painterClipId = 0;

    // The current path, Qt pixel space. Read it through CurrentPath, which first builds in an
    // arc still held as `heldArc`.
    QPainterPath path;
    // False while `path` holds nothing the caller added. It may then hold the lone start
    // point that QPainterPath::clear leaves: the path is cleared rather than dropped after each
    // use, so that the next mark's path reuses its storage. Its elements are read through
    // PathElements.
    bool pathStarted = false;
    // An arc added to an empty path, kept as what it was made from until something reads the
    // path: a stroke the closed form takes (see StrokeArcDirect) never needs its pieces.
    struct HeldArc {
        bool held = false;
        CGFloat x = 0, y = 0, radius = 0, startAngle = 0, endAngle = 0;
        bool clockwise = false;
        QTransform toPixels; // the user-to-pixel transform when it was added
        QTransform::TransformationType toPixelsType = QTransform::TxNone;
    };
    HeldArc heldArc;
    // A path added whole to the empty current path (CGContextAddPath, its first `elements`
    // elements), kept with the user-to-pixel transform it was added under until something reads
    // or changes the current path: a fill or stroke whose stamp is found (CGMarkStamp.h) is drawn
    // without building it. Once `built`, `path` holds it and nothing else, for as long as the
    // hold lasts (every builder of the path lets it go). `extent` is the largest coordinate of
    // the points of path `extentId`'s first `extentElements` elements, kept for the next hold.
    struct HeldPath {
        CGPathOwner path;
        std::size_t elements = 0;
        bool built = false;
        QTransform toPixels;
        QTransform::TransformationType toPixelsType = QTransform::TxNone;
        std::uint64_t extentId = 0;
        std::size_t extentElements = 0;
        double extent = 0;
    };
    HeldPath heldPath;
    QPainterPath sparePath; // empty: where rects are built beside the current path
    bool hasCurrentPoint = false;
    QPointF currentPoint; // Qt pixel space

    // Offscreen pictures for operations that are composited in steps, made on first use: a
    // premultiplied ARGB one and an 8-bit coverage one.
    struct Scratch {
        QImage image;
        std::unique_ptr<QPainter> painter;
        std::uint64_t clipId = 0;
    };
    Scratch scratch;
    Scratch coverage;
    // Grey targets are never painted by QPainter directly: operations are rasterised offscreen
    // and blended into the grey bytes here (Qt's own grey compositing converts colour spaces
    // per span, which is both slow and not the plain grey blend wanted).
    bool grey = false;
    // Uniform fills and strokes of bitmap contexts are scan-converted straight into the pixels
    // (see CGRaster.h, CGStroke.h) where the clip and state allow; `throughQPainter` sends them
    // down the QPainter road instead, the reference the direct drawing is tested against.
    CGDetail::CoverageRaster raster;
    CGDetail::StrokeOutliner outliner;
    CGDetail::ArcCoverage arcCoverage;
    CGDetail::CapsuleCoverage capsuleCoverage; // round-capped segments along a pixel row
    CGDetail::ArcMark arcMark; // the current path as one arc, when it is (see CGArcCoverage.h)
    CGDetail::EllipseShapes ellipseShapes; // the sizes of ellipse marks drawn lately
    bool throughQPainter = false;
    // Marks identical in all but where they lie, drawn once and stamped (CGMarkStamp.h): made on
    // the first mark that could be stamped. `stampMarks` false draws every mark from its own
    // sweep, the reference the stamps are tested against.
    std::unique_ptr<CGDetail::MarkStamps> stamps;
    bool stampMarks = true;
    // A bitmap context whose pixel layout the direct road draws into (grey or premultiplied
    // ARGB); set once the target is known.
    bool directTarget = false;
    // The last two colours filled or stroked in, each converted once for all the marks that
    // share it; `paintColourSpare` is the one to make room for the next other colour.
    struct PaintColour {
        CGFloat rgba[4] = {-1, -1, -1, -1}; // what it was made from (components are never < 0)
        std::uint32_t premultiplied = 0;    // as premultiplied ARGB
        int grey = 0;                       // its grey level
    };
    PaintColour paintColours[2];
    int paintColourSpare = 0;
    // The pixels that direct drawing may reach under the clip with id `directClipId`: the device
    // cut to the pixel-aligned clip rect; `directClipUsable` is false when the clip rect is not
    // pixel-aligned or the soft mask is not an Alpha8 picture of the device's size (the
    // QPainter road then takes every mark). The soft mask's rows under that clip start at
    // `directMaskBits` (null when there is no mask), `directMaskRowBytes` apart.
    std::uint64_t directClipId = ~std::uint64_t(0);
    QRect directClipBase;
    bool directClipUsable = false;
    const std::uint8_t* directMaskBits = nullptr;
    qsizetype directMaskRowBytes = 0;
    // What blending into the bitmap takes from the state with clip id `blendClipId` and alpha
    // `blendAlpha`: the alpha as an opacity of 0 to 255, and the soft mask's rows (null without
    // a mask), `blendMaskRowBytes` apart. Worked out again when either differs.
    std::uint64_t blendClipId = ~std::uint64_t(0);
    qreal blendAlpha = -1;
    int blendOpacity = 255;
    const std::uint8_t* blendMaskBits = nullptr;
    qsizetype blendMaskRowBytes = 0;
    // The last two colours blended into an ARGB bitmap (under the opacity), made ready for the
    // row blends once for the marks that share them: two, so that marks filled and stroked in
    // two colours, one after the other, keep both. `blendSourceNext` is the one to replace.
    CGDetail::BlendSource blendSources[2];
    int blendSourceNext = 0;

    bool recording = false;
    std::vector<CGRecordedOperation> operations;

    ~CGContext();
};

namespace CGDetail {

// Sets the context up to paint into `target` with its own painter. The QImage must already
// hold the context's pixels.
void StartPainting(CGContext& context);

// Draws an image upright into `rect` (user space) of the context under its state.
void DrawImageInRect(CGContext& context, CGRect rect, const QImage& picture, bool isMask,
                     bool smooth, const char* kind);

// The context's painter with the state's clip, hints and alpha applied, in source-over mode.
QPainter& PrepareTarget(CGContext& context);
// Clears `deviceBounds` (grown to whole pixels and cut to the device and clip) in a scratch
// picture and readies its painter like PrepareTarget; the pixel rect, empty when nothing can
// show.
QRect PrepareScratch(CGContext& context, CGContext::Scratch& scratch, const QRectF& deviceBounds,
                     QImage::Format format);
// Applies the soft mask to the scratch rect and composites it onto the target (or, with
// `erase`, clears the target by its coverage). `grey` is the grey level of a uniform-colour
// operation drawn into the coverage scratch.
void FinishScratch(CGContext& context, CGContext::Scratch& scratch, const QRect& rect, bool erase,
                   int grey);

// The grey level (0..255) of an RGB colour.
inline int GreyLevel(int red, int green, int blue)
{
    return (77 * red + 150 * green + 29 * blue + 128) >> 8;
}
inline int GreyLevel(const QColor& colour)
{
    return GreyLevel(colour.red(), colour.green(), colour.blue());
}

// A colour (components and alpha 0..1) as the bytes QColor::fromRgbF gives it, without making
// the QColor: each component, as a float, rounded to 16 bits, then divided by 257 with rounding.
// The drawing road reads these bytes, the QPainter road the QColor; they must agree.
inline QRgb ColourBytesPlain(const CGFloat (&rgba)[4])
{
    auto byte = [](CGFloat value) {
        const int wide = int(float(value) * 65535.0f + 0.5f);
        return (wide + 0x80 - ((wide + 0x80) >> 8)) >> 8;
    };
    return qRgba(byte(rgba[0]), byte(rgba[1]), byte(rgba[2]), byte(rgba[3]));
}

// ColourBytesPlain on the four components at once, the same float and integer steps lane by
// lane: a screen that colours each mark from the picture converts a colour per mark.
inline QRgb ColourBytes(const CGFloat (&rgba)[4])
{
#if defined(__SSE2__)
    static_assert(sizeof(CGFloat) == sizeof(float));
    const __m128 scaled =
        _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(rgba), _mm_set1_ps(65535.0f)), _mm_set1_ps(0.5f));
    const __m128i wide = _mm_add_epi32(_mm_cvttps_epi32(scaled), _mm_set1_epi32(0x80));
    const __m128i bytes = _mm_srli_epi32(_mm_sub_epi32(wide, _mm_srli_epi32(wide, 8)), 8);
    // Red, green, blue, alpha to the word's order from its low byte: blue, green, red, alpha.
    // Every lane is within 0..255, so the packs keep it as it is.
    const __m128i ordered = _mm_shuffle_epi32(bytes, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128i words = _mm_packs_epi32(ordered, ordered);
    return QRgb(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    return ColourBytesPlain(rgba);
#endif
}

// Paints through `paint(QPainter&)` into the context, with the state's clip, alpha and soft
// mask applied. `deviceBounds` bounds what is painted, in Qt pixel space. `erase` makes the
// painted coverage clear the target instead of covering it; `isolated` paints offscreen even
// without a soft mask (for operations that composite in steps). `uniform`, when given, is the
// one colour the operation paints in.
template <class Paint>
void PaintOperation(CGContext& context, const QRectF& deviceBounds, bool erase, bool isolated,
                    const QColor* uniform, Paint&& paint)
{
    if (!context.grey && context.state.softMask.isNull() && !isolated) {
        QPainter& painter = PrepareTarget(context);
        if (erase) {
            painter.setOpacity(1);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
        }
        paint(painter);
        if (erase)
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    const bool coverageOnly = context.grey && (uniform || erase);
    CGContext::Scratch& scratch = coverageOnly ? context.coverage : context.scratch;
    const QRect rect =
        PrepareScratch(context, scratch, deviceBounds,
                       coverageOnly ? QImage::Format_Alpha8 : QImage::Format_ARGB32_Premultiplied);
    if (rect.isEmpty())
        return;
    paint(*scratch.painter);
    FinishScratch(context, scratch, rect, erase, uniform ? GreyLevel(*uniform) : 0);
}

void Record(CGContext& context, const char* kind, const QRectF& deviceBounds, int pathElements);

// A path's elements as it keeps them (element types, and their points one after another), for
// readers inside the platform layer that walk a path without a call per element. Paths only ever
// grow at their end, so `id` (never the same for two paths made in one process, though one may
// come at the address of another that is gone) and `count` tell its first `count` elements
// from those of any other path, and from the same path's when it had fewer.
struct PathStorage {
    const std::uint8_t* types = nullptr;
    std::size_t count = 0;
    const CGPoint* points = nullptr;
    std::uint64_t id = 0;
    std::size_t pointCount = 0; // the points of all `count` elements
};
PathStorage StorageOf(CGPathRef path);

// The whole transform from user space to Qt pixel space.
inline const QTransform& UserToPixels(const CGContext& context)
{
    return context.state.toPixels;
}

// Replaces the CTM, and the user-to-pixel transform made from it.
inline void SetCTM(CGContext& context, const QTransform& ctm)
{
    context.state.ctm = ctm;
    context.state.toPixels = ctm * context.flip;
    context.state.toPixelsType = context.state.toPixels.type();
    context.state.toUserKnown = false;
}

// A user-space point in Qt pixel space: the arithmetic QTransform::map does for each type of
// transform, term for term (so the points are the same to the bit), without a call per point.
inline QPointF MapToPixels(const QTransform& t, QTransform::TransformationType type, qreal x,
                           qreal y)
{
    switch (type) {
    case QTransform::TxNone:
        return QPointF(x, y);
    case QTransform::TxTranslate:
        return QPointF(x + t.dx(), y + t.dy());
    case QTransform::TxScale:
        return QPointF(t.m11() * x + t.dx(), t.m22() * y + t.dy());
    case QTransform::TxRotate:
    case QTransform::TxShear:
        return QPointF(t.m11() * x + t.m21() * y + t.dx(), t.m12() * x + t.m22() * y + t.dy());
    default:
        return t.map(QPointF(x, y));
    }
}

inline QPointF MapToPixels(const GState& state, qreal x, qreal y)
{
    return MapToPixels(state.toPixels, state.toPixelsType, x, y);
}

// The inverse of UserToPixels, null when it has none; worked out once per CTM.
inline const QTransform* PixelsToUser(CGContext& context)
{
    GState& state = context.state;
    if (!state.toUserKnown) {
        state.toUser = state.toPixels.inverted(&state.invertible);
        state.toUser.type();
        const QTransform& t = state.toPixels;
        state.lengthScale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
        state.toUserKnown = true;
    }
    return state.invertible ? &state.toUser : nullptr;
}

} // namespace CGDetail
