// Graphics state, current path and path painting of the drawing contexts.
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CGBlendRow.h"
#include "CoreGraphics/CGEllipseCoverage.h"
#include "CoreGraphics/CGPathElements.h"
#include "CoreGraphics/CGRoundRectCoverage.h"

#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace CGDetail;

CGContext::~CGContext()
{
    scratch.painter.reset();
    coverage.painter.reset();
    ownPainter.reset();
    CGColorSpaceRelease(space);
}

namespace CGDetail {

void StartPainting(CGContext& context)
{
    context.flip = QTransform(1, 0, 0, -1, 0, context.height);
    SetCTM(context, context.state.ctm);
    context.grey = context.target.format() == QImage::Format_Grayscale8;
    context.directTarget =
        context.kind == CGContext::Kind::Bitmap &&
        (context.grey || context.target.format() == QImage::Format_ARGB32_Premultiplied);
    if (context.grey)
        return; // painted offscreen and blended (see CGContext::grey)
    context.ownPainter = std::make_unique<QPainter>(&context.target);
    context.painter = context.ownPainter.get();
    context.painter->setRenderHint(QPainter::Antialiasing, true);
}

namespace {

QColor ColourOf(const CGFloat (&rgba)[4])
{
    return QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3]));
}

// The colour that `rgba` paints in, in the bytes ColourOf would give, converted only when it
// is neither of the last two painted: marks of one colour follow one another, and screens that
// fill and stroke each mark alternate two. The one of the two used less lately makes room, so
// a colour returned stays as it is over the next call for another colour. Colours are told
// apart by their bits: equal bits convert alike (NaN too), and a zero of the other sign is only
// converted again.
const CGContext::PaintColour& PaintColourOf(CGContext& context, const CGFloat (&rgba)[4])
{
    CGContext::PaintColour* memo = context.paintColours;
    for (int i = 0; i < 2; ++i)
        if (std::memcmp(rgba, memo[i].rgba, sizeof rgba) == 0) {
            context.paintColourSpare = 1 - i;
            return memo[i];
        }
    CGContext::PaintColour& made = memo[context.paintColourSpare];
    context.paintColourSpare = 1 - context.paintColourSpare;
    std::copy(std::begin(rgba), std::end(rgba), std::begin(made.rgba));
    const QRgb bytes = ColourBytes(rgba);
    made.premultiplied = qPremultiply(bytes);
    made.grey = GreyLevel(qRed(bytes), qGreen(bytes), qBlue(bytes));
    return made;
}

void ApplyClip(QPainter& painter, const GState& state, std::uint64_t& appliedId)
{
    if (appliedId == state.clipId)
        return;
    painter.setTransform(QTransform());
    switch (state.clipKind) {
    case ClipKind::None:
        painter.setClipping(false);
        break;
    case ClipKind::Rect:
        painter.setClipRect(state.clipRect);
        break;
    case ClipKind::Path:
        painter.setClipPath(state.clip);
        break;
    }
    appliedId = state.clipId;
}

// The whole pixels that `bounds` touches, grown by one for anti-aliasing and cut to the device;
// bounds that are not finite give the whole device.
QRect PixelsWithin(const QRectF& bounds, int width, int height)
{
    const QRect device(0, 0, width, height);
    if (!std::isfinite(bounds.left()) || !std::isfinite(bounds.top()) ||
        !std::isfinite(bounds.right()) || !std::isfinite(bounds.bottom()))
        return device;
    const qreal limit = 1 << 20;
    const QRectF cut(
        QPointF(std::clamp(bounds.left(), -limit, limit), std::clamp(bounds.top(), -limit, limit)),
        QPointF(std::clamp(bounds.right(), -limit, limit),
                std::clamp(bounds.bottom(), -limit, limit)));
    return cut.toAlignedRect().adjusted(-1, -1, 1, 1) & device;
}

QRectF ToBottomUp(const CGContext& context, const QRectF& pixels)
{
    return QRectF(pixels.x(), context.height - pixels.y() - pixels.height(), pixels.width(),
                  pixels.height());
}

} // namespace

QPainter& PrepareTarget(CGContext& context)
{
    QPainter& painter = *context.painter;
    ApplyClip(painter, context.state, context.painterClipId);
    painter.setRenderHint(QPainter::Antialiasing, context.state.antialias);
    painter.setOpacity(context.state.alpha);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    return painter;
}

QRect PrepareScratch(CGContext& context, CGContext::Scratch& scratch, const QRectF& deviceBounds,
                     QImage::Format format)
{
    QRect rect = PixelsWithin(deviceBounds, context.width, context.height);
    const GState& state = context.state;
    if (state.clipKind == ClipKind::Rect)
        rect &= PixelsWithin(state.clipRect, context.width, context.height);
    else if (state.clipKind == ClipKind::Path)
        rect &= PixelsWithin(state.clip.boundingRect(), context.width, context.height);
    if (rect.isEmpty())
        return QRect();
    if (!scratch.painter) {
        scratch.image = QImage(context.width, context.height, format);
        if (scratch.image.isNull())
            return QRect();
        scratch.painter = std::make_unique<QPainter>(&scratch.image);
        scratch.clipId = ~std::uint64_t(0);
    }
    QPainter& painter = *scratch.painter;
    painter.setClipping(false);
    painter.setTransform(QTransform());
    painter.setOpacity(1);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (state.clipKind != ClipKind::None) {
        if (scratch.clipId == state.clipId)
            painter.setClipping(true);
        else
            ApplyClip(painter, state, scratch.clipId);
    }
    painter.setRenderHint(QPainter::Antialiasing, state.antialias);
    painter.setOpacity(state.alpha);
    return rect;
}

namespace {

// Blends a scratch rect into grey bytes: d' = d (1 - a) + grey level of the premultiplied
// colour, or for coverage d' = d (1 - a) + g a. Erasing leaves d (1 - a).
void BlendIntoGrey(CGContext& context, const QImage& scratch, const QRect& rect, bool erase,
                   int grey)
{
    const bool coverage = scratch.format() == QImage::Format_Alpha8;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        std::uint8_t* out = context.target.scanLine(y) + rect.left();
        if (coverage) {
            const std::uint8_t* in = scratch.constScanLine(y) + rect.left();
            for (int x = 0; x < rect.width(); ++x) {
                const int a = in[x];
                if (a == 0)
                    continue;
                out[x] = std::uint8_t((out[x] * (255 - a) + (erase ? 0 : grey * a) + 127) / 255);
            }
        } else {
            const auto* in = reinterpret_cast<const QRgb*>(scratch.constScanLine(y)) + rect.left();
            for (int x = 0; x < rect.width(); ++x) {
                const QRgb p = in[x];
                const int a = qAlpha(p);
                if (a == 0)
                    continue;
                const int level =
                    erase ? 0 : (77 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p) + 128) >> 8;
                out[x] = std::uint8_t(std::min(255, (out[x] * (255 - a) + 127) / 255 + level));
            }
        }
    }
}

} // namespace

void FinishScratch(CGContext& context, CGContext::Scratch& scratch, const QRect& rect, bool erase,
                   int grey)
{
    QPainter& painter = *scratch.painter;
    painter.setTransform(QTransform());
    painter.setOpacity(1);
    if (!context.state.softMask.isNull()) {
        painter.setClipping(false);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(rect.topLeft(), context.state.softMask, rect);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The clip is enabled again by the next PrepareScratch.
    }
    if (context.grey) {
        BlendIntoGrey(context, scratch.image, rect, erase, grey);
        return;
    }
    QPainter& target = PrepareTarget(context);
    target.setTransform(QTransform());
    target.setOpacity(1);
    target.setCompositionMode(erase ? QPainter::CompositionMode_DestinationOut
                                    : QPainter::CompositionMode_SourceOver);
    target.drawImage(rect.topLeft(), scratch.image, rect);
    target.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Record(CGContext& context, const char* kind, const QRectF& deviceBounds, int pathElements)
{
    if (!context.recording)
        return;
    const GState& s = context.state;
    CGRecordedOperation op{};
    op.kind = kind;
    const QRectF b = ToBottomUp(context, deviceBounds);
    op.deviceBounds =
        CGRectMake(CGFloat(b.x()), CGFloat(b.y()), CGFloat(b.width()), CGFloat(b.height()));
    std::copy(std::begin(s.fill), std::end(s.fill), op.fill);
    std::copy(std::begin(s.stroke), std::end(s.stroke), op.stroke);
    op.alpha = CGFloat(s.alpha);
    op.lineWidth = CGFloat(s.lineWidth);
    op.lineCap = s.cap;
    op.lineJoin = s.join;
    op.ctm = CGAffineTransformMake(CGFloat(s.ctm.m11()), CGFloat(s.ctm.m12()), CGFloat(s.ctm.m21()),
                                   CGFloat(s.ctm.m22()), CGFloat(s.ctm.dx()), CGFloat(s.ctm.dy()));
    op.stateDepth = int(context.saved.size());
    op.pathElements = pathElements;
    context.operations.push_back(op);
}

} // namespace CGDetail

// ---- Reference counting and state ----

CGContextRef CGContextRetain(CGContextRef context)
{
    return Retain(context);
}

void CGContextRelease(CGContextRef context)
{
    Release(context);
}

void CGContextSaveGState(CGContextRef context)
{
    if (!context)
        return;
    context->saved.push_back(context->state);
    Record(*context, "save", QRectF(), 0);
}

void CGContextRestoreGState(CGContextRef context)
{
    if (!context || context->saved.empty())
        return;
    context->state = std::move(context->saved.back());
    context->saved.pop_back();
    Record(*context, "restore", QRectF(), 0);
}

int CGContextGetGStateDepth(CGContextRef context)
{
    return context ? int(context->saved.size()) : 0;
}

void CGContextConcatCTM(CGContextRef context, CGAffineTransform t)
{
    if (context)
        SetCTM(*context, QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty) * context->state.ctm);
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty)
{
    if (context)
        SetCTM(*context, QTransform(1, 0, 0, 1, tx, ty) * context->state.ctm);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy)
{
    if (context)
        SetCTM(*context, QTransform(sx, 0, 0, sy, 0, 0) * context->state.ctm);
}

void CGContextRotateCTM(CGContextRef context, CGFloat angle)
{
    if (!context)
        return;
    const qreal c = std::cos(qreal(angle)), s = std::sin(qreal(angle));
    SetCTM(*context, QTransform(c, s, -s, c, 0, 0) * context->state.ctm);
}

CGAffineTransform CGContextGetCTM(CGContextRef context)
{
    if (!context)
        return CGAffineTransformMake(1, 0, 0, 1, 0, 0);
    const QTransform& m = context->state.ctm;
    return CGAffineTransformMake(CGFloat(m.m11()), CGFloat(m.m12()), CGFloat(m.m21()),
                                 CGFloat(m.m22()), CGFloat(m.dx()), CGFloat(m.dy()));
}

namespace {

void SetColour(CGFloat (&out)[4], CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    out[0] = CGFloat(Unit(r));
    out[1] = CGFloat(Unit(g));
    out[2] = CGFloat(Unit(b));
    out[3] = CGFloat(Unit(a));
}

} // namespace

void CGContextSetRGBFillColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (context)
        SetColour(context->state.fill, r, g, b, a);
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat r, CGFloat g, CGFloat b, CGFloat a)
{
    if (context)
        SetColour(context->state.stroke, r, g, b, a);
}

void CGContextSetGrayFillColor(CGContextRef context, CGFloat gray, CGFloat a)
{
    if (context)
        SetColour(context->state.fill, gray, gray, gray, a);
}

void CGContextSetGrayStrokeColor(CGContextRef context, CGFloat gray, CGFloat a)
{
    if (context)
        SetColour(context->state.stroke, gray, gray, gray, a);
}

void CGContextSetFillColorWithColor(CGContextRef context, CGColorRef color)
{
    if (context && color)
        SetColour(context->state.fill, color->rgba[0], color->rgba[1], color->rgba[2],
                  color->rgba[3]);
}

void CGContextSetStrokeColorWithColor(CGContextRef context, CGColorRef color)
{
    if (context && color)
        SetColour(context->state.stroke, color->rgba[0], color->rgba[1], color->rgba[2],
                  color->rgba[3]);
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha)
{
    if (context)
        context->state.alpha = Unit(alpha);
}

void CGContextSetLineWidth(CGContextRef context, CGFloat width)
{
    if (context)
        context->state.lineWidth = std::isfinite(width) ? qreal(width) : 0.0;
}

void CGContextSetLineCap(CGContextRef context, CGLineCap cap)
{
    if (context && cap >= kCGLineCapButt && cap <= kCGLineCapSquare)
        context->state.cap = cap;
}

void CGContextSetLineJoin(CGContextRef context, CGLineJoin join)
{
    if (context && join >= kCGLineJoinMiter && join <= kCGLineJoinBevel)
        context->state.join = join;
}

void CGContextSetMiterLimit(CGContextRef context, CGFloat limit)
{
    if (context && std::isfinite(limit))
        context->state.miterLimit = limit;
}

void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality)
{
    if (context && quality >= kCGInterpolationDefault && quality <= kCGInterpolationMedium)
        context->state.interpolation = quality;
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef context)
{
    return context ? context->state.interpolation : kCGInterpolationDefault;
}

void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias)
{
    if (context)
        context->state.antialias = shouldAntialias;
}

// ---- The current path ----

namespace {

// Whether QPainterPath keeps a point: it drops points that are not finite or lie beyond ±1e128,
// and a path given only dropped points stays empty.
bool Kept(const QPointF& p)
{
    constexpr double limit = 1e128;
    return std::abs(p.x()) < limit && std::abs(p.y()) < limit;
}

void BuildHeldArc(CGContext& context);
void LetGoHeldPath(CGContext& context);

[[gnu::noinline]] void BuildHeld(CGContext& context)
{
    if (context.heldArc.held)
        BuildHeldArc(context);
    if (context.heldPath.path)
        LetGoHeldPath(context);
}

// The current path, for every reader and builder of it: an arc or a path still held (see HeldArc,
// HeldPath) goes in first, so that no reader can tell it was held; a held path is let go, as the
// caller may change the current path.
inline QPainterPath& CurrentPath(CGContext& context)
{
    if (context.heldArc.held || context.heldPath.path) [[unlikely]]
        BuildHeld(context);
    return context.path;
}

// The path's building steps, which also note when the path stops being empty.
void PathMoveTo(CGContext& context, const QPointF& p)
{
    CurrentPath(context).moveTo(p);
    context.pathStarted = context.pathStarted || Kept(p);
}

void PathLineTo(CGContext& context, const QPointF& p)
{
    CurrentPath(context).lineTo(p);
    context.pathStarted = context.pathStarted || Kept(p);
}

void PathCubicTo(CGContext& context, const QPointF& c1, const QPointF& c2, const QPointF& p)
{
    CurrentPath(context).cubicTo(c1, c2, p);
    context.pathStarted = context.pathStarted || (Kept(c1) && Kept(c2) && Kept(p));
}

void PathQuadTo(CGContext& context, const QPointF& c, const QPointF& p)
{
    CurrentPath(context).quadTo(c, p);
    context.pathStarted = context.pathStarted || (Kept(c) && Kept(p));
}

int PathElements(CGContext& context)
{
    return context.pathStarted || context.heldArc.held || context.heldPath.path
               ? int(CurrentPath(context).elementCount())
               : 0;
}

// Whether the current path holds nothing, without building in a held arc or path (which are never
// empty).
bool PathEmpty(const CGContext& context)
{
    return !context.pathStarted && !context.heldArc.held && !context.heldPath.path;
}

// Empties the current path, keeping its storage.
void ResetPath(CGContext& context)
{
    if (context.pathStarted) {
        context.path.clear();
        context.path.setFillRule(Qt::OddEvenFill);
        context.pathStarted = false;
    }
    context.heldArc.held = false;
    context.heldPath.path.reset();
    context.heldPath.built = false;
    context.hasCurrentPoint = false;
    context.arcMark.elements = 0;
}

// Makes room in the current path for `more` elements. The room grows at least twofold, so that
// a path built from many small ones is not moved once per addition; a path that already has the
// room (as the kept storage mostly has) is left as it is.
void ReservePath(CGContext& context, std::size_t more)
{
    QPainterPath& path = CurrentPath(context);
    const int needed = path.elementCount() + int(more);
    if (path.capacity() < needed)
        path.reserve(std::max(needed, 2 * path.capacity()));
}

// Appends the elements of `storage`, mapped by `toPixels` (of type `type`) from user space to Qt
// pixel space, to the current path; without its first move when `skipFirstMove` (the caller's
// current point already starts it).
void AppendElements(CGContext& context, const PathStorage& storage, const QTransform& toPixels,
                    QTransform::TransformationType type, bool skipFirstMove)
{
    if (storage.count == 0)
        return;
    // Each point becomes one element; a close may add one more (the line back to the start).
    std::size_t points = 0;
    for (std::size_t i = 0; i < storage.count; ++i) {
        const std::uint8_t type = storage.types[i];
        points += type == kCGPathElementAddQuadCurveToPoint || type == kCGPathElementAddCurveToPoint
                      ? 3
                      : 1;
    }
    ReservePath(context, points);
    const CGPoint* p = storage.points;
    auto at = [&](int i) { return MapToPixels(toPixels, type, p[i].x, p[i].y); };
    for (std::size_t i = 0; i < storage.count; ++i) {
        switch (storage.types[i]) {
        case kCGPathElementMoveToPoint:
            if (!(i == 0 && skipFirstMove))
                PathMoveTo(context, at(0));
            p += 1;
            break;
        case kCGPathElementAddLineToPoint:
            PathLineTo(context, at(0));
            p += 1;
            break;
        case kCGPathElementAddQuadCurveToPoint:
            PathQuadTo(context, at(0), at(1));
            p += 2;
            break;
        case kCGPathElementAddCurveToPoint:
            PathCubicTo(context, at(0), at(1), at(2));
            p += 3;
            break;
        case kCGPathElementCloseSubpath:
            CurrentPath(context).closeSubpath();
            break;
        }
    }
    if (PathElements(context) > 0) {
        context.hasCurrentPoint = true;
        context.currentPoint = CurrentPath(context).currentPosition();
    }
}

// Appends `path`, mapped from user space to Qt pixel space, to the current path; without its
// first move when `skipFirstMove`.
void AppendPath(CGContext& context, CGPathRef path, bool skipFirstMove)
{
    AppendElements(context, StorageOf(path), context.state.toPixels, context.state.toPixelsType,
                   skipFirstMove);
}

// Builds the held path into the current path (which holds nothing else), keeping the hold.
void BuildHeldPath(CGContext& context)
{
    CGContext::HeldPath& held = context.heldPath;
    // Out of the hold while it is built, so that the builders it calls do not let it go.
    CGPathOwner path = std::move(held.path);
    PathStorage storage = StorageOf(path.get());
    storage.count = held.elements;
    // The current point is the hold's (the same point, mapped alike), or one a builder of the
    // path set before building it in.
    const bool hasCurrentPoint = context.hasCurrentPoint;
    const QPointF currentPoint = context.currentPoint;
    AppendElements(context, storage, held.toPixels, held.toPixelsType, false);
    context.hasCurrentPoint = hasCurrentPoint;
    context.currentPoint = currentPoint;
    held.path = std::move(path);
    held.built = true;
}

void LetGoHeldPath(CGContext& context)
{
    CGContext::HeldPath& held = context.heldPath;
    if (!held.built)
        BuildHeldPath(context);
    held.path.reset();
    held.built = false;
}

// The current path for a fill or stroke of it, built where it is held, and the hold kept: the
// key of its stamp is the held path's (see HeldPathKey).
QPainterPath& DrawnPath(CGContext& context)
{
    if (context.heldPath.path) [[unlikely]] {
        if (!context.heldPath.built)
            BuildHeldPath(context);
        return context.path;
    }
    return CurrentPath(context);
}

// The corners of the four cubic quarter arcs of an ellipse in `rect` (user space), in Qt pixel
// space: counter-clockwise in user space from the right-most point, which starts and ends it.
void EllipsePoints(const CGContext& context, CGRect rect, QPointF (&points)[13])
{
    constexpr qreal kappa = 0.5522847498307936;
    const qreal rx = rect.size.width / 2.0, ry = rect.size.height / 2.0;
    const qreal cx = rect.origin.x + rx, cy = rect.origin.y + ry;
    const qreal kx = kappa * rx, ky = kappa * ry;
    auto at = [&](qreal x, qreal y) { return MapToPixels(context.state, x, y); };
    points[0] = at(cx + rx, cy);
    points[1] = at(cx + rx, cy + ky);
    points[2] = at(cx + kx, cy + ry);
    points[3] = at(cx, cy + ry);
    points[4] = at(cx - kx, cy + ry);
    points[5] = at(cx - rx, cy + ky);
    points[6] = at(cx - rx, cy);
    points[7] = at(cx - rx, cy - ky);
    points[8] = at(cx - kx, cy - ry);
    points[9] = at(cx, cy - ry);
    points[10] = at(cx + kx, cy - ry);
    points[11] = at(cx + rx, cy - ky);
    points[12] = points[0];
}

// The values that EllipsePoints' points take, where the transform only scales and moves (a
// mapped x then depends on the user x alone, a mapped y on the user y): xs and ys as
// AxisEllipseFromAxes reads them. False for other transforms and for values that are not finite,
// which are left to the points.
[[gnu::always_inline]] inline bool EllipseAxes(const CGContext& context, CGRect rect,
                                               double (&xs)[5], double (&ys)[5])
{
    const GState& state = context.state;
    const QTransform::TransformationType type = state.toPixelsType;
    if (type > QTransform::TxScale)
        return false;
    constexpr qreal kappa = 0.5522847498307936;
    const qreal rx = rect.size.width / 2.0, ry = rect.size.height / 2.0;
    const qreal cx = rect.origin.x + rx, cy = rect.origin.y + ry;
    const qreal kx = kappa * rx, ky = kappa * ry;
    // MapToPixels' sums for these types, with its type test made once for the ten values. Each
    // value is worked out in a register of its own: this runs once per small mark, and arrays
    // filled a value at a time and read back as pairs stall on the stores.
    qreal x0 = cx + rx, x1 = cx + kx, x2 = cx, x3 = cx - kx, x4 = cx - rx;
    qreal y0 = cy + ry, y1 = cy + ky, y2 = cy, y3 = cy - ky, y4 = cy - ry;
    const QTransform& t = state.toPixels;
    if (type == QTransform::TxScale) {
        const qreal m11 = t.m11(), m22 = t.m22(), dx = t.dx(), dy = t.dy();
        x0 = m11 * x0 + dx;
        x1 = m11 * x1 + dx;
        x2 = m11 * x2 + dx;
        x3 = m11 * x3 + dx;
        x4 = m11 * x4 + dx;
        y0 = m22 * y0 + dy;
        y1 = m22 * y1 + dy;
        y2 = m22 * y2 + dy;
        y3 = m22 * y3 + dy;
        y4 = m22 * y4 + dy;
    } else if (type == QTransform::TxTranslate) {
        const qreal dx = t.dx(), dy = t.dy();
        x0 += dx;
        x1 += dx;
        x2 += dx;
        x3 += dx;
        x4 += dx;
        y0 += dy;
        y1 += dy;
        y2 += dy;
        y3 += dy;
        y4 += dy;
    }
    xs[0] = x0, xs[1] = x1, xs[2] = x2, xs[3] = x3, xs[4] = x4;
    ys[0] = y0, ys[1] = y1, ys[2] = y2, ys[3] = y3, ys[4] = y4;
    // A value times 0 is 0 when finite and NaN otherwise.
    const qreal unfinite = (x0 * 0 + x1 * 0) + (x2 * 0 + x3 * 0) + (x4 * 0 + y0 * 0) +
                           (y1 * 0 + y2 * 0) + (y3 * 0 + y4 * 0);
    return unfinite == 0;
}

// The box of the points that `xs` and `ys` give (see EllipseAxes): that of the ends of the
// axes, since the values between lie between them (kx = kappa rx lies between 0 and rx after
// rounding, and so do cx + kx and its image between those of cx and cx + rx: rounding and the
// transform's sums keep order).
QRectF EllipseAxesBounds(const double (&xs)[5], const double (&ys)[5])
{
    return QRectF(QPointF(std::min(xs[0], xs[4]), std::min(ys[0], ys[4])),
                  QPointF(std::max(xs[0], xs[4]), std::max(ys[0], ys[4])));
}

QPointF ToPixels(const CGContext& context, CGFloat x, CGFloat y)
{
    return MapToPixels(context.state, x, y);
}

// The band of an arc around `centre` of radius `r` (pixels) from `first` to `last` (pixels), of
// `sweep` in user space under `toPixels`: its ends as unit vectors from the centre.
ArcBand BandOf(const QPointF& centre, double r, const QPointF& first, const QPointF& last,
               double sweep, const QTransform& toPixels)
{
    ArcBand band;
    band.cx = centre.x();
    band.cy = centre.y();
    band.radius = r;
    const double overR = 1 / r;
    band.startX = (first.x() - centre.x()) * overR;
    band.startY = (first.y() - centre.y()) * overR;
    band.endX = (last.x() - centre.x()) * overR;
    band.endY = (last.y() - centre.y()) * overR;
    // A mirroring transform turns the sweep the other way.
    band.sweep = toPixels.m11() * toPixels.m22() < 0 ? -sweep : sweep;
    return band;
}

// Notes that the current path, empty before, now holds the arc around (x, y) of `radius` with
// `sweep` (user space) from `first` to `last` (pixels), when the transform only scales
// (uniformly) and moves: strokes of it can then take their coverage in closed form.
void KeepArcMark(CGContext& context, CGFloat x, CGFloat y, CGFloat radius, double sweep,
                 const QPointF& first, const QPointF& last)
{
    const QTransform& toPixels = UserToPixels(context);
    const qreal scale = std::abs(toPixels.m11());
    if (toPixels.type() > QTransform::TxScale || scale != std::abs(toPixels.m22()) ||
        !(radius > 0) || !(scale > 0) || PathElements(context) < 2)
        return;
    ArcMark& mark = context.arcMark;
    mark.band =
        BandOf(MapToPixels(context.state, x, y), radius * scale, first, last, sweep, toPixels);
    mark.elements = int(CurrentPath(context).elementCount());
}

// Holds `path` (see HeldPath) as the whole current path, which is empty; false, holding nothing,
// where its points do not all map to points the current path would keep (see Kept), or it is one
// arc (see KeepArcMark).
bool HoldPath(CGContext& context, CGPathRef path)
{
    const PathStorage storage = StorageOf(path);
    double x, y, radius, sweep;
    if (storage.count == 0 || LoneArcOf(path, x, y, radius, sweep))
        return false;
    CGContext::HeldPath& held = context.heldPath;
    if (held.extentId != storage.id || held.extentElements != storage.count) {
        double extent = 0;
        for (std::size_t i = 0; i < storage.pointCount; ++i) {
            const double most = std::max(std::abs(double(storage.points[i].x)),
                                         std::abs(double(storage.points[i].y)));
            // Not a number counts as past every limit.
            extent = most <= extent ? extent : std::isnan(most) ? HUGE_VAL : most;
        }
        held.extentId = storage.id;
        held.extentElements = storage.count;
        held.extent = extent;
    }
    const QTransform& t = context.state.toPixels;
    const double reach = held.extent * (std::abs(t.m11()) + std::abs(t.m12()) + std::abs(t.m21()) +
                                        std::abs(t.m22())) +
                         std::abs(t.dx()) + std::abs(t.dy());
    if (!(reach < 1e100))
        return false;
    held.path.reset(CGPathRetain(path));
    held.elements = storage.count;
    held.built = false;
    held.toPixels = t;
    held.toPixelsType = context.state.toPixelsType;
    // What the built path's last point will be: the end of the last element, or the start of a
    // closed subpath.
    const CGPoint current = CGPathGetCurrentPoint(path);
    context.hasCurrentPoint = true;
    context.currentPoint = MapToPixels(t, held.toPixelsType, current.x, current.y);
    return true;
}

// AppendPath, noting when the path, empty before, now holds one arc (see KeepArcMark), or
// holding it (see HoldPath).
void AppendPathKeepingArc(CGContext& context, CGPathRef path)
{
    const bool fresh = !context.hasCurrentPoint && PathEmpty(context);
    // Held only where a stamp may draw it: recording contexts and those whose marks are each
    // swept on their own read the built path anyway.
    if (fresh && context.directTarget && context.stampMarks && !context.recording &&
        HoldPath(context, path))
        return;
    AppendPath(context, path, false);
    double x, y, radius, sweep;
    if (fresh && LoneArcOf(path, x, y, radius, sweep) && PathElements(context) >= 2)
        KeepArcMark(context, CGFloat(x), CGFloat(y), CGFloat(radius), sweep,
                    CurrentPath(context).elementAt(0), CurrentPath(context).currentPosition());
}

// Builds an arc in user space on a scratch path that starts at the current point, so that the
// platform's rules for joining the arc to the current point apply; then appends it.
template <class AddArc>
void AppendArc(CGContext& context, bool needsCurrentPoint, AddArc&& addArc)
{
    if (needsCurrentPoint && !context.hasCurrentPoint)
        return;
    const QTransform* toUser = PixelsToUser(context);
    if (!toUser)
        return;
    CGMutablePathRef scratch = CGPathCreateMutable();
    if (!scratch)
        return;
    const bool fromCurrent = context.hasCurrentPoint;
    if (fromCurrent) {
        const QPointF p = toUser->map(context.currentPoint);
        CGPathMoveToPoint(scratch, nullptr, CGFloat(p.x()), CGFloat(p.y()));
    }
    addArc(scratch);
    AppendPath(context, scratch, fromCurrent);
    CGPathRelease(scratch);
}

} // namespace

void CGContextBeginPath(CGContextRef context)
{
    if (!context)
        return;
    ResetPath(*context);
}

void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y)
{
    if (!context)
        return;
    context->currentPoint = ToPixels(*context, x, y);
    PathMoveTo(*context, context->currentPoint);
    context->hasCurrentPoint = true;
}

void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y)
{
    if (!context || !context->hasCurrentPoint)
        return;
    context->currentPoint = ToPixels(*context, x, y);
    PathLineTo(*context, context->currentPoint);
}

void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x,
                              CGFloat cp2y, CGFloat x, CGFloat y)
{
    if (!context || !context->hasCurrentPoint)
        return;
    context->currentPoint = ToPixels(*context, x, y);
    PathCubicTo(*context, ToPixels(*context, cp1x, cp1y), ToPixels(*context, cp2x, cp2y),
                context->currentPoint);
}

void CGContextAddQuadCurveToPoint(CGContextRef context, CGFloat cpx, CGFloat cpy, CGFloat x,
                                  CGFloat y)
{
    if (!context || !context->hasCurrentPoint)
        return;
    context->currentPoint = ToPixels(*context, x, y);
    PathQuadTo(*context, ToPixels(*context, cpx, cpy), context->currentPoint);
}

namespace {

// The elements CGContextAddArc adds: the same points as a path built in user space from the
// current point would give (see AppendArc), mapped to pixels by `toPixels` as they are made.
void AddArcElements(CGContext& c, const QTransform& toPixels, QTransform::TransformationType type,
                    CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                    bool clockwise, const QTransform& toUser, QPointF& first, QPointF& last)
{
    struct PixelSink final : ArcSink {
        CGContext& context;
        const QTransform& toPixels;
        QTransform::TransformationType type;
        QPointF first, last; // the arc's start and end in pixels
        PixelSink(CGContext& c, const QTransform& t, QTransform::TransformationType k)
            : context(c), toPixels(t), type(k)
        {
        }
        QPointF At(CGPoint p) const { return MapToPixels(toPixels, type, p.x, p.y); }
        void Move(CGPoint p) override { PathMoveTo(context, first = At(p)); }
        void Line(CGPoint p) override { PathLineTo(context, first = At(p)); }
        void Curve(CGPoint c1, CGPoint c2, CGPoint p) override
        {
            PathCubicTo(context, At(c1), At(c2), last = At(p));
        }
    } sink(c, toPixels, type);
    CGPoint current{};
    if (c.hasCurrentPoint) {
        const QPointF p = toUser.map(c.currentPoint);
        current = CGPointMake(CGFloat(p.x()), CGFloat(p.y()));
    }
    ArcElements(sink, nullptr, x, y, radius, startAngle, endAngle, clockwise,
                c.hasCurrentPoint ? &current : nullptr, true);
    first = sink.first;
    last = sink.last;
}

// Builds a held arc into the (empty) path, as CGContextAddArc would have built it then.
void BuildHeldArc(CGContext& context)
{
    CGContext::HeldArc& held = context.heldArc;
    held.held = false;
    const bool hadCurrent = context.hasCurrentPoint;
    const QPointF currentPoint = context.currentPoint;
    context.hasCurrentPoint = false;
    QPointF first, last;
    AddArcElements(context, held.toPixels, held.toPixelsType, held.x, held.y, held.radius,
                   held.startAngle, held.endAngle, held.clockwise, QTransform(), first, last);
    context.hasCurrentPoint = hadCurrent;
    context.currentPoint = currentPoint;
    context.arcMark.elements = int(context.path.elementCount());
}

// Holds the arc CGContextAddArc adds to an empty path instead of building it, when a stroke of
// it can take the closed form (a transform that only scales, uniformly, and moves) and every
// point of its pieces is one the path keeps (see Kept); notes it as KeepArcMark would. False
// when it must be built now.
bool HoldArc(CGContext& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
             CGFloat endAngle, bool clockwise)
{
    const GState& state = c.state;
    const QTransform& toPixels = state.toPixels;
    const qreal scale = std::abs(toPixels.m11());
    if (state.toPixelsType > QTransform::TxScale || scale != std::abs(toPixels.m22()) ||
        !(radius > 0) || !(scale > 0) || !(radius * scale >= kMinInnerRadius))
        return false;
    CGPoint firstUser, lastUser;
    double sweep;
    if (!ArcEnds(x, y, radius, startAngle, endAngle, clockwise, firstUser, lastUser, sweep))
        return false;
    const QPointF centre = MapToPixels(state, x, y);
    const double r = radius * scale;
    // The pieces' control points lie within 1.6 radii of the centre.
    constexpr double limit = 1e100;
    if (!(std::abs(centre.x()) + 2 * r < limit && std::abs(centre.y()) + 2 * r < limit))
        return false;
    const QPointF first = MapToPixels(state, firstUser.x, firstUser.y);
    const QPointF last = MapToPixels(state, lastUser.x, lastUser.y);
    ArcMark& mark = c.arcMark;
    mark.band = BandOf(centre, r, first, last, sweep, toPixels);
    mark.elements = 0;
    CGContext::HeldArc& held = c.heldArc;
    held.held = true;
    held.x = x;
    held.y = y;
    held.radius = radius;
    held.startAngle = startAngle;
    held.endAngle = endAngle;
    held.clockwise = clockwise;
    held.toPixels = toPixels;
    held.toPixelsType = state.toPixelsType;
    c.hasCurrentPoint = true;
    c.currentPoint = last;
    return true;
}

} // namespace

void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise)
{
    if (!context)
        return;
    CGContext& c = *context;
    const QTransform* toUser = PixelsToUser(c);
    if (!toUser)
        return;
    const bool fresh = !c.hasCurrentPoint && PathEmpty(c);
    if (fresh && HoldArc(c, x, y, radius, startAngle, endAngle, clockwise != 0))
        return;
    QPointF first, last;
    AddArcElements(c, c.state.toPixels, c.state.toPixelsType, x, y, radius, startAngle, endAngle,
                   clockwise != 0, *toUser, first, last);
    if (PathElements(c) > 0) {
        c.hasCurrentPoint = true;
        c.currentPoint = CurrentPath(c).currentPosition();
    }
    if (fresh)
        KeepArcMark(c, x, y, radius, ArcSweep(startAngle, endAngle, clockwise != 0), first, last);
}

void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2,
                            CGFloat radius)
{
    if (!context)
        return;
    AppendArc(*context, true, [&](CGMutablePathRef path) {
        CGPathAddArcToPoint(path, nullptr, x1, y1, x2, y2, radius);
    });
}

void CGContextAddRect(CGContextRef context, CGRect rect)
{
    if (!context)
        return;
    const CGFloat x0 = rect.origin.x, y0 = rect.origin.y;
    const CGFloat x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    ReservePath(*context, 5);
    PathMoveTo(*context, ToPixels(*context, x0, y0));
    PathLineTo(*context, ToPixels(*context, x1, y0));
    PathLineTo(*context, ToPixels(*context, x1, y1));
    PathLineTo(*context, ToPixels(*context, x0, y1));
    QPainterPath& path = CurrentPath(*context);
    path.closeSubpath();
    context->hasCurrentPoint = true;
    context->currentPoint = path.currentPosition();
}

void CGContextAddEllipseInRect(CGContextRef context, CGRect rect)
{
    if (!context)
        return;
    QPointF p[13];
    EllipsePoints(*context, rect, p);
    PathMoveTo(*context, p[0]);
    for (int i = 1; i < 13; i += 3)
        PathCubicTo(*context, p[i], p[i + 1], p[i + 2]);
    QPainterPath& path = CurrentPath(*context);
    path.closeSubpath();
    context->hasCurrentPoint = true;
    context->currentPoint = path.currentPosition();
}

void CGContextAddPath(CGContextRef context, CGPathRef path)
{
    if (!context || !path)
        return;
    AppendPathKeepingArc(*context, path);
}

void CGContextClosePath(CGContextRef context)
{
    if (!context || !context->hasCurrentPoint)
        return;
    QPainterPath& path = CurrentPath(*context);
    path.closeSubpath();
    context->currentPoint = path.currentPosition();
}

bool CGContextIsPathEmpty(CGContextRef context)
{
    return !context || PathEmpty(*context);
}

CGRect CGContextGetPathBoundingBox(CGContextRef context)
{
    if (CGContextIsPathEmpty(context))
        return CGRectMake(0, 0, 0, 0);
    bool invertible = false;
    const QTransform toUser = UserToPixels(*context).inverted(&invertible);
    if (!invertible)
        return CGRectMake(0, 0, 0, 0);
    const QRectF b = toUser.map(CurrentPath(*context)).boundingRect();
    return CGRectMake(CGFloat(b.x()), CGFloat(b.y()), CGFloat(b.width()), CGFloat(b.height()));
}

// ---- Painting ----

namespace {

// The current path, handed over whole; the context's path is left empty.
QPainterPath TakePath(CGContext& context)
{
    QPainterPath path;
    if (!PathEmpty(context)) {
        path = std::move(CurrentPath(context));
        context.path = QPainterPath();
        context.pathStarted = false;
    }
    context.hasCurrentPoint = false;
    context.arcMark.elements = 0;
    return path;
}

// True, with its bounds, when the path is one rectangle along the pixel axes (four sides, the
// closing side optional), which fills with the same coverage whatever its winding.
bool AxisAlignedRect(const QPainterPath& path, QRectF& rect)
{
    const int n = path.elementCount();
    if (n < 4 || n > 5 || !path.elementAt(0).isMoveTo())
        return false;
    QPointF p[5];
    for (int i = 0; i < n; ++i) {
        if (i > 0 && !path.elementAt(i).isLineTo())
            return false;
        p[i] = path.elementAt(i);
    }
    if (n == 5 && p[4] != p[0])
        return false;
    const bool across = p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() &&
                        p[3].x() == p[0].x();
    const bool down = p[0].x() == p[1].x() && p[1].y() == p[2].y() && p[2].x() == p[3].x() &&
                      p[3].y() == p[0].y();
    if (!across && !down)
        return false;
    rect = QRectF(p[0], p[2]).normalized();
    return true;
}

// Works out what DirectClip keeps for the state's clip: its pixels, whether the direct road
// can take it, and the soft mask's rows.
[[gnu::noinline]] void RememberDirectClip(CGContext& context)
{
    const GState& state = context.state;
    // Worked out once per clip: clip ids are never reused for another clip, and every new soft
    // mask takes a new id.
    context.directClipId = state.clipId;
    context.directClipBase = QRect(0, 0, context.width, context.height);
    context.directClipUsable = true;
    if (state.clipKind == ClipKind::Rect) {
        const QRect aligned = state.clipRect.toAlignedRect();
        context.directClipUsable = QRectF(aligned) == state.clipRect;
        context.directClipBase &= aligned;
    }
    const QImage& mask = state.softMask;
    context.directMaskBits = nullptr;
    context.directMaskRowBytes = 0;
    if (!mask.isNull()) {
        if (mask.format() != QImage::Format_Alpha8 ||
            mask.size() != QSize(context.width, context.height)) {
            context.directClipUsable = false;
        } else {
            context.directMaskBits = mask.constBits();
            context.directMaskRowBytes = mask.bytesPerLine();
        }
    }
}

// Whether the direct road can take the state's clip: a bitmap it may write, no clip path, and
// what RememberDirectClip found (the pixels it leaves are then context.directClipBase).
inline bool DirectClipUsable(CGContext& context)
{
    const GState& state = context.state;
    if (!context.directTarget || context.throughQPainter || state.clipKind == ClipKind::Path)
        return false;
    if (context.directClipId != state.clipId)
        RememberDirectClip(context);
    return context.directClipUsable;
}

// `box` grown by as far as a stroke of the state's pen may reach past its path's points: the pen's
// width times the miter limit at miter joins and 1.5 otherwise, and two pixels more.
QRectF StrokeBounds(const GState& state, const QRectF& box)
{
    const qreal reach =
        state.lineWidth * state.lengthScale *
            std::max<qreal>(state.join == kCGLineJoinMiter ? state.miterLimit : 1, 1.5) +
        2;
    return box.adjusted(-reach, -reach, reach, reach);
}

// The pixels a direct fill or stroke within `bounds` (Qt pixel space) may touch: the device cut
// to a pixel-aligned clip rect and the bounds. False when the QPainter road must take it: clip
// paths, aliased drawing, other pixel layouts, contexts over a caller's painter, bounds out of
// range. An empty `clip` means nothing can show.
bool DirectClip(CGContext& context, const QRectF& bounds, QRect& clip)
{
    if (!context.state.antialias || !DirectClipUsable(context))
        return false;
    const qreal limit = 1 << 20;
    int floors[2], ceilings[2];
#if defined(__SSE2__)
    // Both axes at once (every mark comes through here): the tests and the whole pixels of
    // FloorInt and CeilInt, on the same doubles.
    const __m128d start = _mm_set_pd(bounds.top(), bounds.left());
    const __m128d end = _mm_add_pd(start, _mm_set_pd(bounds.height(), bounds.width()));
    const __m128d within =
        _mm_and_pd(_mm_cmpgt_pd(start, _mm_set1_pd(-limit)), _mm_cmplt_pd(end, _mm_set1_pd(limit)));
    if (_mm_movemask_pd(within) != 3)
        return false;
    const __m128i startWhole = _mm_cvttpd_epi32(start), endWhole = _mm_cvttpd_epi32(end);
    // The comparisons' all-ones lanes, as -1 in the low 32 bits of each.
    const __m128i below = _mm_castpd_si128(_mm_cmplt_pd(start, _mm_cvtepi32_pd(startWhole)));
    const __m128i above = _mm_castpd_si128(_mm_cmpgt_pd(end, _mm_cvtepi32_pd(endWhole)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(floors),
                     _mm_add_epi32(startWhole, _mm_shuffle_epi32(below, _MM_SHUFFLE(3, 3, 2, 0))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(ceilings),
                     _mm_sub_epi32(endWhole, _mm_shuffle_epi32(above, _MM_SHUFFLE(3, 3, 2, 0))));
#else
    if (!(bounds.left() > -limit && bounds.right() < limit && bounds.top() > -limit &&
          bounds.bottom() < limit))
        return false;
    floors[0] = FloorInt(bounds.left());
    floors[1] = FloorInt(bounds.top());
    ceilings[0] = CeilInt(bounds.right());
    ceilings[1] = CeilInt(bounds.bottom());
#endif
    // The base cut to the whole pixels the bounds touch (within ±2^20), grown by one for
    // anti-aliasing.
    const QRect& base = context.directClipBase;
    const int left = std::max(base.left(), floors[0] - 1);
    const int top = std::max(base.top(), floors[1] - 1);
    const int right = std::min(base.right(), ceilings[0]);
    const int bottom = std::min(base.bottom(), ceilings[1]);
    clip = base.isEmpty() || left > right || top > bottom
               ? QRect()
               : QRect(QPoint(left, top), QPoint(right, bottom));
    return true;
}

// Works out what BlendTarget keeps for the state's clip and alpha.
[[gnu::noinline]] void RememberBlendState(CGContext& context)
{
    const GState& state = context.state;
    context.blendClipId = state.clipId;
    context.blendAlpha = state.alpha;
    // state.alpha × 255 rounded half up (it is within [0, 255]; the fraction is exact).
    const qreal scaled = state.alpha * 255;
    int opacity = int(scaled);
    opacity += scaled - opacity >= 0.5;
    context.blendOpacity = opacity;
    // The soft mask scales each pixel's coverage, as its destination-in pass over the offscreen
    // picture would. Its rows as DirectClip found them for this clip, else from the QImage.
    const QImage& softMask = state.softMask;
    const bool fresh = context.directClipId == state.clipId;
    context.blendMaskBits = fresh               ? context.directMaskBits
                            : softMask.isNull() ? nullptr
                                                : softMask.constBits();
    context.blendMaskRowBytes = fresh ? context.directMaskRowBytes : softMask.bytesPerLine();
}

// What blending a mark into the context's bitmap needs, taken once per mark: the bitmap's rows,
// the state's opacity and the soft mask's rows (worked out once per clip and alpha).
struct BlendTarget {
    explicit BlendTarget(CGContext& context)
        // A bitmap context's target is a QImage over `data` that is never copied, so its bytes
        // are always there.
        : bits(static_cast<std::uint8_t*>(context.data)), rowBytes(qsizetype(context.bytesPerRow)),
          rowPixels(context.width)
    {
        const GState& state = context.state;
        if (context.blendClipId != state.clipId || context.blendAlpha != state.alpha)
            RememberBlendState(context);
        opacity = context.blendOpacity;
        maskBits = context.blendMaskBits;
        maskRowBytes = context.blendMaskRowBytes;
        masked = maskBits != nullptr;
    }

    const std::uint8_t* MaskRow(int y, int x) const { return maskBits + y * maskRowBytes + x; }

    // A premultiplied ARGB colour under the opacity.
    std::uint32_t Source(const CGContext::PaintColour& colour) const
    {
        return opacity < 255 ? ByteMul(colour.premultiplied, std::uint32_t(opacity))
                             : colour.premultiplied;
    }

    // Blends `source` (made from Source) by a coverage row into an ARGB bitmap.
    void Row(BlendRowFunction blendRow, int y, int x, int count, const std::uint8_t* coverage,
             const BlendSource& source) const
    {
        blendRow(reinterpret_cast<std::uint32_t*>(bits + y * rowBytes) + x, coverage,
                 masked ? MaskRow(y, x) : nullptr, count, rowPixels - x, source);
    }

    std::uint8_t* bits;
    qsizetype rowBytes;
    int rowPixels;
    int opacity;
    bool masked;
    const std::uint8_t* maskBits;
    qsizetype maskRowBytes;
};

// Blends `colour` by the coverage rows that `sweep(row)` hands out into a grey or premultiplied
// ARGB bitmap, under the state's alpha and soft mask.
template <class Sweep>
void BlendCoverage(CGContext& context, const CGContext::PaintColour& colour, Sweep&& sweep)
{
    const BlendTarget target(context);
    if (context.grey) {
        // As the coverage picture and its blend would give: a = colour alpha × opacity ×
        // coverage, then d' = (d (255 − a) + g a) / 255 rounded.
        const int grey = colour.grey;
        const int alpha = (int(colour.premultiplied >> 24) * target.opacity + 127) / 255;
        // Written without branches on coverage: a = 0 leaves d as it is, exactly.
        sweep([&](int y, int x, int count, const std::uint8_t* coverage) {
            std::uint8_t* out = target.bits + y * target.rowBytes + x;
            if (target.masked) {
                const std::uint8_t* mask = target.MaskRow(y, x);
                for (int i = 0; i < count; ++i) {
                    const int a = ((alpha * coverage[i] + 127) / 255 * mask[i] + 127) / 255;
                    out[i] = std::uint8_t((out[i] * (255 - a) + grey * a + 127) / 255);
                }
                return;
            }
            for (int i = 0; i < count; ++i) {
                const int a = (alpha * coverage[i] + 127) / 255;
                out[i] = std::uint8_t((out[i] * (255 - a) + grey * a + 127) / 255);
            }
        });
        return;
    }
    // The source is made ready for the rows once for the marks that share it.
    const std::uint32_t pixel = target.Source(colour);
    int kept = context.blendSources[0].pixel == pixel ? 0 : 1;
    if (context.blendSources[kept].pixel != pixel) {
        kept = context.blendSourceNext;
        context.blendSources[kept] = BlendSource(pixel);
        context.blendSourceNext = 1 - kept;
    }
    const BlendSource& source = context.blendSources[kept];
    const BlendRowFunction blendRow = ChosenBlendRow();
    sweep([&](int y, int x, int count, const std::uint8_t* coverage) {
        target.Row(blendRow, y, x, count, coverage, source);
    });
}

// Blends `figure`'s coverage (its Sweep(clip, row)) in the colour `rgba` over the pixels of
// `bounds` that the clip lets through. False, with nothing drawn, where the direct clip leaves
// the figure to QPainter.
template <class Figure>
bool BlendFigure(CGContext& context, const QRectF& bounds, Figure& figure, const CGFloat (&rgba)[4])
{
    QRect clip;
    if (!DirectClip(context, bounds, clip))
        return false;
    if (!clip.isEmpty())
        BlendCoverage(context, PaintColourOf(context, rgba),
                      [&](auto&& row) { figure.Sweep(clip, row); });
    return true;
}

// Whether `colour` blended at coverage 255 leaves exactly itself whatever the pixel held: an
// opaque colour under no soft mask and no alpha below 1.
bool ReplacesWhereWhole(CGContext& context, const CGContext::PaintColour& colour)
{
    const BlendTarget target(context);
    return !target.masked && (target.Source(colour) >> 24) == 255;
}

// Blends a prepared ellipse's coverage (CGEllipseCoverage.h) within `clip`.
void BlendEllipse(CGContext& context, const EllipseCoverage& coverage,
                  const CGContext::PaintColour& colour, const QRect& clip)
{
    if (coverage.Boxed())
        BlendCoverage(context, colour, [&](auto&& row) { coverage.SweepBox(clip, row); });
    else
        BlendCoverage(context, colour, [&](auto&& row) { coverage.Sweep(clip, row); });
}

// The context's stamps (CGMarkStamp.h), made on first use; null where every mark is drawn from
// its own sweep.
__attribute__((noinline)) MarkStamps* MakeStamps(CGContext& context)
{
    // Not value-initialised: the table's keys and stamps are read only up to their counts, and
    // zeroing all of it would cost a context more than many marks do.
    context.stamps = std::unique_ptr<MarkStamps>(new MarkStamps);
    return context.stamps.get();
}

inline MarkStamps* StampsOf(CGContext& context)
{
    if (!context.stampMarks)
        return nullptr;
    if (MarkStamps* stamps = context.stamps.get())
        return stamps;
    return MakeStamps(context);
}

// Marks are stamped up to this far across (pixels each way); larger ones would not fit a stamp.
constexpr double kMostAcrossStamped = 28;

// Blends `stamp` moved to (x, y) within `clip`.
void BlendStamp(CGContext& context, const CGContext::PaintColour& colour,
                const MarkStamps::Stamp& stamp, int x, int y, const QRect& clip)
{
    BlendCoverage(context, colour, [&](auto&& row) { stamp.Sweep(clip, x, y, row); });
}

// Fills or strokes an ellipse along the pixel axes with coverage worked out per pixel, within
// `clip` (which the caller worked out from bounds within the direct road's range); false where
// that road does not hold. A mark of the ellipse, pen and sub-pixel phase of marks before it is
// blended from their stamp. Where `under` is given, a mark swept for itself may leave out the
// pixels of that ring (an opaque stroke blended next covers them whole); `prepared`, where
// given, is the figure already prepared from this ellipse and pen.
bool EllipseDirect(CGContext& context, const AxisEllipse& ellipse, double halfWidth,
                   const CGContext::PaintColour& colour, const QRect& clip,
                   const EllipseCoverage::Ring* under = nullptr,
                   const EllipseCoverage* prepared = nullptr)
{
    MarkStamps::Found found;
    int x = 0, y = 0;
    MarkStamps* stamps = StampsOf(context);
    const MarkStamps::Road road =
        halfWidth > 0 ? MarkStamps::Road::EllipseStroke : MarkStamps::Road::EllipseFill;
    if (stamps && 2 * (std::max(ellipse.rx, ellipse.ry) + halfWidth) <= kMostAcrossStamped &&
        stamps->Worth(road)) {
        x = FloorInt(ellipse.cx);
        y = FloorInt(ellipse.cy);
        MarkStamps::Key key;
        key.road = road;
        key.Add(ellipse.cx - x);
        key.Add(ellipse.cy - y);
        key.Add(ellipse.rx);
        key.Add(ellipse.ry);
        key.Add(halfWidth);
        found = stamps->Find(key);
        // The road holds for this mark as for the one stamped, or the exact road takes it; the
        // context's shapes give the road's answer without working it out again.
        if (found.stamp &&
            EllipseCoverage::Holds(ellipse.rx, ellipse.ry, halfWidth, context.ellipseShapes)) {
            BlendStamp(context, colour, *found.stamp, x, y, clip);
            return true;
        }
    }
    EllipseCoverage own;
    if (!prepared && !own.Prepare(ellipse, halfWidth, context.ellipseShapes))
        return false;
    const EllipseCoverage& coverage = prepared ? *prepared : own;
    if (found.capture &&
        MarkStamps::Capture(*found.capture, x, y, coverage.Bounds(), [&](auto&& row) {
            const QRect box = StampBox(coverage.Bounds());
            if (coverage.Boxed())
                coverage.SweepBox(box, row);
            else
                coverage.Sweep(box, row);
        })) {
        BlendStamp(context, colour, *found.capture, x, y, clip);
        return true;
    }
    if (under && !coverage.Boxed() && coverage.WithinRing(*under))
        BlendCoverage(context, colour,
                      [&](auto&& row) { coverage.SweepInsideRing(clip, *under, row); });
    else
        BlendEllipse(context, coverage, colour, clip);
    return true;
}

// A fill of a path that is one ellipse along the pixel axes, as the ellipse's own fill takes it.
bool FillEllipseCoverage(CGContext& context, const QPainterPath& path,
                         const CGContext::PaintColour& colour, const QRect& clip)
{
    AxisEllipse ellipse;
    double rx, ry;
    return AxisEllipseRadii(path, rx, ry) && EllipseCoverage::Holds(rx, ry, 0) &&
           AxisEllipseFromPath(path, ellipse) && EllipseDirect(context, ellipse, 0, colour, clip);
}

// A stroke of a path that is one ellipse along the pixel axes, under a transform that only
// scales and moves, evenly in both directions (the pen stays round in pixels).
bool StrokeEllipseDirect(CGContext& context, const QPainterPath& path, const QTransform& toPixels,
                         const QRectF& bounds)
{
    AxisEllipse ellipse;
    double rx, ry;
    if (toPixels.type() > QTransform::TxScale ||
        std::abs(toPixels.m11()) != std::abs(toPixels.m22()) || !AxisEllipseRadii(path, rx, ry))
        return false;
    const GState& state = context.state;
    const double halfWidth = state.lineWidth * std::abs(toPixels.m11()) / 2;
    // Marks the road would refuse go on to the outliner without being read any further.
    if (!EllipseCoverage::Holds(rx, ry, halfWidth) || !AxisEllipseFromPath(path, ellipse))
        return false;
    QRect clip;
    if (!DirectClip(context, bounds, clip))
        return false;
    return clip.isEmpty() ||
           EllipseDirect(context, ellipse, halfWidth, PaintColourOf(context, state.stroke), clip);
}

// Round rects read back from paths are taken in closed form up to this size (pixels each way):
// the outline road fills the long runs of larger ones faster than their pixels' areas are worked
// out one by one.
constexpr double kMostAcrossRead = 12;

bool SmallRoundRect(const QRectF& box)
{
    return box.width() <= kMostAcrossRead && box.height() <= kMostAcrossRead;
}

// A fill of a path that is one round rect along the pixel axes (see AxisRoundRectFromPath), in
// closed form.
bool FillRoundRectCoverage(CGContext& context, const QPainterPath& path, const QRectF& bounds,
                           const CGContext::PaintColour& colour, const QRect& clip)
{
    AxisRoundRect shape;
    RoundRectCoverage coverage;
    if (!SmallRoundRect(bounds) || !AxisRoundRectFromPath(path, shape) ||
        !coverage.PrepareFill(shape))
        return false;
    BlendCoverage(context, colour, [&](auto&& row) { coverage.Sweep(clip, row); });
    return true;
}

// A stroke of a path that is one round rect along the pixel axes, under a transform that only
// scales and moves, whose corners are circles in user space, where the pen is round: the band
// between the figure grown and shrunk by half the pen, in closed form. The path comes back to its
// start, so the outline joins it there and no cap shows.
bool StrokeRoundRectDirect(CGContext& context, const QPainterPath& path, const QTransform& toPixels,
                           const QRectF& bounds)
{
    const GState& state = context.state;
    AxisRoundRect shape;
    if (toPixels.type() > QTransform::TxScale || !SmallRoundRect(path.controlPointRect()) ||
        !AxisRoundRectFromPath(path, shape))
        return false;
    const double ax = std::abs(toPixels.m11()), ay = std::abs(toPixels.m22());
    if (!(std::abs(shape.rx * ay - shape.ry * ax) <= 1e-6 * shape.rx * ay))
        return false;
    RoundRectCoverage coverage;
    if (!coverage.PrepareStroke(shape, state.lineWidth * ax / 2, state.lineWidth * ay / 2))
        return false;
    return BlendFigure(context, bounds, coverage, state.stroke);
}

// Paths are stamped up to this far across, their bounds grown by the pen's reach (pixels each
// way): past it their coverage would hardly fit a stamp.
constexpr double kMostAcrossPathStamped = 3 * kMostAcrossStamped;

// The stamp (CGMarkStamp.h) for a mark of `road` over `path` (Qt pixel space), whose bounds
// `bounds` hold every control point, and whose coverage `more` shapes besides: found, to be
// captured, or neither; (`ox`, `oy`) the whole-pixel origin the stamp lies against.
template <std::size_t N>
MarkStamps::Found FindPathStamp(CGContext& context, MarkStamps::Road road, const QPainterPath& path,
                                const QRectF& bounds, const double (&more)[N], int& ox, int& oy)
{
    MarkStamps* stamps = StampsOf(context);
    // DirectClip took the bounds to lie within ±2^20.
    if (!stamps || !(bounds.width() <= kMostAcrossPathStamped) ||
        !(bounds.height() <= kMostAcrossPathStamped))
        return {};
    MarkStamps::Held& held = stamps->held;
    if (&path == &context.path &&
        held.key.road == (road == MarkStamps::Road::PathFill ? MarkStamps::Road::HeldPathFill
                                                             : MarkStamps::Road::HeldPathStroke)) {
        // The current path is the held one, whose key StampHeldPath made: its look-up goes on
        // here, with the same values as `more`.
        if (!held.worth)
            return {};
        held.settled = true;
        ox = held.originX;
        oy = held.originY;
        return stamps->Find(held.key);
    }
    if (!stamps->Worth(road))
        return {};
    ox = FloorInt(bounds.left());
    oy = FloorInt(bounds.top());
    MarkStamps::Key key;
    key.road = road;
    if (!AddPath(key, path, ox, oy, int(N)))
        return {};
    for (const double value : more)
        key.Add(value);
    return stamps->Find(key);
}

// Forgets the held path's key of an earlier mark (see StampHeldPath): each fill and stroke of the
// current path makes its own. A key that was neither stamped nor looked up by the mark's road
// counts as a miss, so that paths another road always takes soon stop making keys.
void ForgetHeldKey(CGContext& context)
{
    if (MarkStamps* stamps = context.stamps.get()) {
        MarkStamps::Held& held = stamps->held;
        if (held.key.road != MarkStamps::Road::None && held.worth && !held.settled)
            stamps->Missed(held.key.road);
        held.key.road = MarkStamps::Road::None;
    }
}

// Draws a fill (`road` HeldPathFill) or stroke (HeldPathStroke) of the held path (see HeldPath)
// in `colour` from its stamp where one is ready, without building the path; false where the mark
// must go on to its road, which looks its key up (see FindPathStamp). Keys of fills and strokes
// of the same path, transform, and `more` (the values FindPathStamp is given) match, where the
// transform's linear terms each lie within kMatch / (4 × the path's extent) of the other's and
// the whole-pixel origin's phase within kMatch / 2: every point then lies within kMatch of the
// other's, moved by whole pixels, as for AddPath's keys. The road before the stamp took every
// mark of the key alike: it went by the path, the transform's linear terms and the pen.
template <std::size_t N>
bool StampHeldPath(CGContext& context, MarkStamps::Road road, const double (&more)[N],
                   const CGContext::PaintColour& colour)
{
    MarkStamps* stamps = StampsOf(context);
    if (!stamps)
        return false;
    MarkStamps::Held& held = stamps->held;
    MarkStamps::Key& key = held.key;
    key.road = road;
    key.count = 0;
    key.hash = 0;
    held.worth = false;
    held.settled = false;
    const CGContext::HeldPath& path = context.heldPath;
    const QTransform& t = path.toPixels;
    constexpr double limit = 1 << 20;
    if (!(std::abs(t.dx()) < limit && std::abs(t.dy()) < limit) || !stamps->Worth(road))
        return false;
    held.worth = true;
    held.originX = FloorInt(t.dx());
    held.originY = FloorInt(t.dy());
    key.Add(double(path.extentId));
    key.Add(double(path.elements));
    const double scale = 4 * path.extent;
    key.Add(t.m11() * scale);
    key.Add(t.m12() * scale);
    key.Add(t.m21() * scale);
    key.Add(t.m22() * scale);
    key.Add(2 * (t.dx() - held.originX));
    key.Add(2 * (t.dy() - held.originY));
    for (const double value : more)
        key.Add(value);
    const MarkStamps::Stamp* stamp = stamps->Ready(key);
    QRect clip;
    if (!stamp || !DirectClip(context, stamp->Bounds(held.originX, held.originY), clip))
        return false;
    held.settled = true;
    if (!clip.isEmpty())
        BlendStamp(context, colour, *stamp, held.originX, held.originY, clip);
    return true;
}

// Fills `path` (Qt pixel space) in one colour straight into a grey or premultiplied ARGB
// bitmap, where nothing but the state's alpha, a pixel-aligned clip rect and the soft mask shape
// the fill. False when the QPainter road must take it (see DirectClip).
bool FillDirect(CGContext& context, const QPainterPath& path, Qt::FillRule rule,
                const CGContext::PaintColour& colour, const QRectF& bounds)
{
    QRect clip;
    if (!DirectClip(context, bounds, clip))
        return false;
    if (clip.isEmpty())
        return true;
    if (FillEllipseCoverage(context, path, colour, clip) ||
        FillRoundRectCoverage(context, path, bounds, colour, clip))
        return true;
    CoverageRaster& raster = context.raster;
    QRectF rect;
    const bool isRect = AxisAlignedRect(path, rect);
    const bool evenOdd = rule == Qt::OddEvenFill;
    if (!isRect) {
        // A fill of the points and fill rule of fills before it, but for where it lies, comes
        // from their stamp.
        int ox = 0, oy = 0;
        MarkStamps::Found found = FindPathStamp(context, MarkStamps::Road::PathFill, path, bounds,
                                                {double(evenOdd)}, ox, oy);
        if (found.capture) {
            raster.Begin(StampBox(bounds));
            if (raster.Inside(bounds))
                raster.AddPathInside(path);
            else
                raster.AddPath(path);
            if (MarkStamps::Capture(*found.capture, ox, oy, bounds,
                                    [&](auto&& row) { raster.Sweep(evenOdd, row); }))
                found.stamp = found.capture;
        }
        if (found.stamp) {
            BlendStamp(context, colour, *found.stamp, ox, oy, clip);
            return true;
        }
    }
    raster.Begin(clip);
    // `bounds` holds every control point of the path.
    if (!isRect && raster.Inside(bounds))
        raster.AddPathInside(path);
    else if (!isRect)
        raster.AddPath(path);
    BlendCoverage(context, colour, [&](auto&& row) {
        if (isRect)
            raster.SweepRect(rect, row);
        else
            raster.Sweep(evenOdd, row);
    });
    return true;
}

// Fills the current path (left as it is, but for its fill rule).
void FillPixels(CGContext& context, Qt::FillRule rule, const char* kind)
{
    if (PathEmpty(context))
        return;
    ForgetHeldKey(context);
    if (context.heldPath.path && !context.recording && context.state.fill[3] > 0 &&
        StampHeldPath(context, MarkStamps::Road::HeldPathFill, {double(rule == Qt::OddEvenFill)},
                      PaintColourOf(context, context.state.fill)))
        return;
    QPainterPath& path = DrawnPath(context);
    path.setFillRule(rule);
    const QRectF bounds = path.controlPointRect();
    Record(context, kind, bounds, path.elementCount());
    if (context.state.fill[3] <= 0)
        return;
    const CGContext::PaintColour& paint = PaintColourOf(context, context.state.fill);
    if (FillDirect(context, path, rule, paint, bounds))
        return;
    const QColor colour = ColourOf(context.state.fill);
    PaintOperation(context, bounds, false, false, &colour, [&](QPainter& painter) {
        painter.setTransform(QTransform());
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(path);
    });
}

Qt::PenCapStyle QtCap(CGLineCap cap)
{
    switch (cap) {
    case kCGLineCapRound:
        return Qt::RoundCap;
    case kCGLineCapSquare:
        return Qt::SquareCap;
    default:
        return Qt::FlatCap;
    }
}

QPen StrokePen(const GState& state)
{
    QPen pen(ColourOf(state.stroke), state.lineWidth, Qt::SolidLine, QtCap(state.cap));
    pen.setCosmetic(false);
    switch (state.join) {
    case kCGLineJoinRound:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    case kCGLineJoinBevel:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    default:
        // Qt's SVG miter join bevels past the limit and measures the limit as the platform does
        // (miter length over line width); Qt's plain miter join would clip the miter instead.
        pen.setJoinStyle(Qt::SvgMiterJoin);
        pen.setMiterLimit(std::max<qreal>(state.miterLimit, 1.0));
        break;
    }
    return pen;
}

// A path that is one arc (see KeepArcMark) stroked with round or butt caps under a transform that
// only scales (uniformly) and moves: coverage in closed form, with no outline (CGArcCoverage.h).
// False when the stroke needs the outline road.
bool StrokeArcDirect(CGContext& context, const QTransform& toPixels)
{
    const GState& state = context.state;
    const ArcMark& mark = context.arcMark;
    const qreal scale = std::abs(toPixels.m11());
    const bool loneArc = context.heldArc.held ||
                         (mark.elements != 0 && mark.elements == context.path.elementCount());
    if (!loneArc || state.cap == kCGLineCapSquare || toPixels.type() > QTransform::TxScale ||
        scale != std::abs(toPixels.m22()))
        return false;
    ArcCoverage& arc = context.arcCoverage;
    if (!arc.Prepare(mark.band, state.lineWidth * scale / 2, state.cap == kCGLineCapRound))
        return false;
    return BlendFigure(context, arc.Bounds(), arc, state.stroke);
}

// One straight segment along a pixel axis, under a transform that only scales and moves, with
// butt or square caps: its outline is a rectangle, filled directly like any other fill. False
// when the stroke needs the general stroker.
bool StrokeSegmentDirect(CGContext& context, const QPainterPath& path, const QTransform& toPixels,
                         const QRectF& bounds)
{
    const GState& state = context.state;
    if (path.elementCount() != 2 || !path.elementAt(0).isMoveTo() ||
        !path.elementAt(1).isLineTo() || toPixels.type() > QTransform::TxScale ||
        state.cap == kCGLineCapRound || std::abs(toPixels.m11()) != std::abs(toPixels.m22()))
        return false;
    const QPointF a = path.elementAt(0), b = path.elementAt(1);
    const qreal half = state.lineWidth * std::abs(toPixels.m11()) / 2;
    const qreal cap = state.cap == kCGLineCapSquare ? half : 0;
    QRectF outline;
    if (a.x() == b.x() && a.y() != b.y())
        outline = QRectF(QPointF(a.x() - half, std::min(a.y(), b.y()) - cap),
                         QPointF(a.x() + half, std::max(a.y(), b.y()) + cap));
    else if (a.y() == b.y() && a.x() != b.x())
        outline = QRectF(QPointF(std::min(a.x(), b.x()) - cap, a.y() - half),
                         QPointF(std::max(a.x(), b.x()) + cap, a.y() + half));
    else
        return false;
    QPainterPath rect;
    rect.addRect(outline);
    return FillDirect(context, rect, Qt::WindingFill, PaintColourOf(context, state.stroke), bounds);
}

// The pen of a stroke under `toPixels`, as its stamp's key takes it: the outline is worked out in
// user space, so the transform's linear terms shape it.
struct PenKey {
    double values[8];
    PenKey(const GState& state, const StrokeStyle& style, const QTransform& toPixels)
        : values{double(state.lineWidth), toPixels.m11(),    toPixels.m12(),     toPixels.m21(),
                 toPixels.m22(),          double(style.cap), double(style.join), style.miterLimit}
    {
    }
};

StrokeStyle StyleOf(const GState& state)
{
    StrokeStyle style;
    style.width = state.lineWidth;
    style.cap = state.cap == kCGLineCapRound ? 1 : state.cap == kCGLineCapSquare ? 2 : 0;
    style.join = state.join == kCGLineJoinRound ? 1 : state.join == kCGLineJoinBevel ? 2 : 0;
    style.miterLimit = std::max<qreal>(state.miterLimit, 1.0);
    return style;
}

// Any other stroke of a bitmap context: its outline (CGStroke.h) scan-converted straight into
// the pixels. False when the QPainter road must take it (see DirectClip, and subpaths of no
// length, whose dots are left to the general stroker).
bool StrokeDirect(CGContext& context, const QPainterPath& path, const QTransform& toPixels,
                  const QTransform& toUser, const QRectF& bounds)
{
    QRect clip;
    if (!DirectClip(context, bounds, clip))
        return false;
    if (clip.isEmpty())
        return true;
    const GState& state = context.state;
    const StrokeStyle style = StyleOf(state);
    // A stroke of the points and pen of strokes before it, but for where it lies, comes from
    // their stamp. Only a path the outliner took is captured, so one found was outlined as this
    // would be.
    int ox = 0, oy = 0;
    MarkStamps::Found found = FindPathStamp(context, MarkStamps::Road::PathStroke, path, bounds,
                                            PenKey(state, style, toPixels).values, ox, oy);
    if (found.stamp) {
        BlendStamp(context, PaintColourOf(context, state.stroke), *found.stamp, ox, oy, clip);
        return true;
    }
    StrokeOutliner& outliner = context.outliner;
    if (!outliner.Prepare(path, toUser, toPixels, state.lineWidth))
        return false;
    CoverageRaster& raster = context.raster;
    if (found.capture) {
        raster.Begin(StampBox(bounds));
        outliner.Emit(raster, style, raster.Inside(bounds));
        if (MarkStamps::Capture(*found.capture, ox, oy, bounds,
                                [&](auto&& row) { raster.Sweep(false, row); })) {
            BlendStamp(context, PaintColourOf(context, state.stroke), *found.capture, ox, oy, clip);
            return true;
        }
    }
    raster.Begin(clip);
    // `bounds` holds the outline: the path's control points grown by the longest reach of any
    // of its pieces from them, and two pixels more.
    outliner.Emit(raster, style, raster.Inside(bounds));
    BlendCoverage(context, PaintColourOf(context, state.stroke),
                  [&](auto&& row) { raster.Sweep(false, row); });
    return true;
}

// Strokes the current path (left as it is).
void StrokePixels(CGContext& context)
{
    if (PathEmpty(context))
        return;
    const GState& state = context.state;
    const QTransform& toPixels = UserToPixels(context);
    // The scale (for the bounds) and the inverse (to stroke in user space) come together.
    const QTransform* toUser = PixelsToUser(context);
    // A held arc the closed form takes is drawn without ever being built; a width of 0 would make
    // Qt draw a one-pixel cosmetic line: the platform draws nothing visible for it here.
    const bool visible = state.lineWidth > 0 && state.stroke[3] > 0 && toUser;
    if (context.heldArc.held && !context.recording && visible && StrokeArcDirect(context, toPixels))
        return;
    ForgetHeldKey(context);
    if (context.heldPath.path && !context.recording && visible &&
        StampHeldPath(context, MarkStamps::Road::HeldPathStroke,
                      PenKey(state, StyleOf(state), toPixels).values,
                      PaintColourOf(context, state.stroke)))
        return;
    const QPainterPath& path = DrawnPath(context);
    const QRectF bounds = StrokeBounds(state, path.controlPointRect());
    Record(context, "stroke", bounds, path.elementCount());
    if (!visible)
        return;
    if (StrokeArcDirect(context, toPixels) ||
        StrokeEllipseDirect(context, path, toPixels, bounds) ||
        StrokeRoundRectDirect(context, path, toPixels, bounds) ||
        StrokeSegmentDirect(context, path, toPixels, bounds) ||
        StrokeDirect(context, path, toPixels, *toUser, bounds))
        return;
    const QPainterPath userPath = toUser->map(path);
    const QPen pen = StrokePen(state);
    const QColor colour = pen.color();
    PaintOperation(context, bounds, false, false, &colour, [&](QPainter& painter) {
        painter.setTransform(toPixels);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(userPath);
    });
}

} // namespace

void CGContextFillPath(CGContextRef context)
{
    if (!context)
        return;
    FillPixels(*context, Qt::WindingFill, "fill");
    ResetPath(*context);
}

void CGContextEOFillPath(CGContextRef context)
{
    if (!context)
        return;
    FillPixels(*context, Qt::OddEvenFill, "eofill");
    ResetPath(*context);
}

void CGContextStrokePath(CGContextRef context)
{
    if (!context)
        return;
    StrokePixels(*context);
    ResetPath(*context);
}

void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode)
{
    if (!context)
        return;
    switch (mode) {
    case kCGPathFill:
        FillPixels(*context, Qt::WindingFill, "fill");
        break;
    case kCGPathEOFill:
        FillPixels(*context, Qt::OddEvenFill, "eofill");
        break;
    case kCGPathStroke:
        StrokePixels(*context);
        break;
    case kCGPathFillStroke:
        FillPixels(*context, Qt::WindingFill, "fill");
        StrokePixels(*context);
        break;
    case kCGPathEOFillStroke:
        FillPixels(*context, Qt::OddEvenFill, "eofill");
        StrokePixels(*context);
        break;
    }
    ResetPath(*context);
}

namespace {

// Paints a rect through the path road while keeping the caller's current path.
template <class Paint>
void WithRectPath(CGContext& context, CGRect rect, Paint&& paint)
{
    // The rect is built in the spare path (empty, its storage kept from the last rect).
    // A held arc is built in first: the rect must not take it.
    std::swap(CurrentPath(context), context.sparePath);
    const bool keptStarted = context.pathStarted;
    const bool keptHas = context.hasCurrentPoint;
    const QPointF keptPoint = context.currentPoint;
    context.pathStarted = false;
    CGContextAddRect(&context, rect);
    paint();
    ResetPath(context);
    std::swap(context.path, context.sparePath);
    context.pathStarted = keptStarted;
    context.hasCurrentPoint = keptHas;
    context.currentPoint = keptPoint;
}

// Fills a rect as CGContextFillRect's path would be filled directly, without building the path
// (and so without touching the current one): under a transform that only scales and moves, the
// rect's corners in pixels are the same points, its bounds the same bounds and its coverage the
// same coverage. False when the path road must take it (recording, the QPainter road, turning
// transforms, and whatever DirectClip leaves to QPainter).
bool FillRectDirect(CGContext& context, CGRect rect)
{
    if (context.recording || context.throughQPainter)
        return false;
    const QTransform& toPixels = UserToPixels(context);
    if (toPixels.type() > QTransform::TxScale)
        return false;
    if (context.state.fill[3] <= 0)
        return true;
    const CGFloat x0 = rect.origin.x, y0 = rect.origin.y;
    const CGFloat x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    const QPointF first = toPixels.map(QPointF(x0, y0));
    const QPointF opposite = toPixels.map(QPointF(x1, y1));
    const QRectF bounds(
        QPointF(std::min(first.x(), opposite.x()), std::min(first.y(), opposite.y())),
        QPointF(std::max(first.x(), opposite.x()), std::max(first.y(), opposite.y())));
    QRect clip;
    if (!DirectClip(context, bounds, clip))
        return false;
    if (clip.isEmpty())
        return true;
    CoverageRaster& raster = context.raster;
    raster.Begin(clip);
    const QRectF pixels = QRectF(first, opposite).normalized();
    BlendCoverage(context, PaintColourOf(context, context.state.fill),
                  [&](auto&& row) { raster.SweepRect(pixels, row); });
    return true;
}

// Strokes a rect as CGContextStrokeRect's path would be stroked directly, without building the
// path or its outline: under a transform that only scales and moves, with mitred corners, the
// stroke is the ring between the rect grown and shrunk by half the line width (the whole grown
// rect where the pen reaches across), and each pixel's coverage is worked out from the two rects
// (see StrokeOutliner::SweepRectRing). False when the path road must take it (recording, the
// QPainter road, turning transforms, other joins, corners past the miter limit, rects of no
// area, and whatever DirectClip leaves to QPainter).
bool StrokeRectDirect(CGContext& context, CGRect rect)
{
    if (context.recording || context.throughQPainter)
        return false;
    const GState& state = context.state;
    const QTransform& toPixels = UserToPixels(context);
    if (toPixels.type() > QTransform::TxScale || state.join != kCGLineJoinMiter ||
        toPixels.m11() == 0 || toPixels.m22() == 0)
        return false;
    // A right angle's miter is √2 widths long: the outliner's test, squared.
    const double limit = std::max<double>(state.miterLimit, 1.0);
    if (!(0.5 >= (1 / limit) * (1 / limit)))
        return false;
    const double x0 = std::min(rect.origin.x, rect.origin.x + rect.size.width);
    const double x1 = std::max(rect.origin.x, rect.origin.x + rect.size.width);
    const double y0 = std::min(rect.origin.y, rect.origin.y + rect.size.height);
    const double y1 = std::max(rect.origin.y, rect.origin.y + rect.size.height);
    if (!(x0 < x1 && y0 < y1) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return false;
    if (!(state.lineWidth > 0) || state.stroke[3] <= 0)
        return true;
    const double h = state.lineWidth / 2;
    // The transform only scales and moves: each side maps on its own.
    const double sx = toPixels.m11(), sy = toPixels.m22(), dx = toPixels.dx(), dy = toPixels.dy();
    auto pixels = [&](double left, double top, double right, double bottom) {
        const double ax = sx * left + dx, bx = sx * right + dx;
        const double ay = sy * top + dy, by = sy * bottom + dy;
        return QRectF(QPointF(std::min(ax, bx), std::min(ay, by)),
                      QPointF(std::max(ax, bx), std::max(ay, by)));
    };
    const QRectF outer = pixels(x0 - h, y0 - h, x1 + h, y1 + h);
    // The pen fills a rect no wider than itself.
    const QRectF inner =
        x1 - x0 > 2 * h && y1 - y0 > 2 * h ? pixels(x0 + h, y0 + h, x1 - h, y1 - h) : QRectF();
    QRect clip;
    if (!DirectClip(context, outer, clip))
        return false;
    if (clip.isEmpty())
        return true;
    StrokeOutliner& outliner = context.outliner;
    BlendCoverage(context, PaintColourOf(context, state.stroke),
                  [&](auto&& row) { outliner.SweepRectRing(clip, outer, inner, row); });
    return true;
}

} // namespace

void CGContextFillRect(CGContextRef context, CGRect rect)
{
    if (!context || FillRectDirect(*context, rect))
        return;
    WithRectPath(*context, rect, [&] { CGContextFillPath(context); });
}

void CGContextFillRects(CGContextRef context, const CGRect* rects, std::size_t count)
{
    for (std::size_t i = 0; context && rects && i < count; ++i)
        CGContextFillRect(context, rects[i]);
}

void CGContextStrokeRect(CGContextRef context, CGRect rect)
{
    if (!context || StrokeRectDirect(*context, rect))
        return;
    WithRectPath(*context, rect, [&] { CGContextStrokePath(context); });
}

void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, CGFloat width)
{
    if (!context)
        return;
    const qreal kept = context->state.lineWidth;
    CGContextSetLineWidth(context, width);
    CGContextStrokeRect(context, rect);
    context->state.lineWidth = kept;
}

namespace {

// The ellipse's outline (EllipsePoints) scan-converted and blended within `clip`: the exact road
// of FillEllipseDirect, for ellipses that coverage per pixel does not take.
void FillEllipseOutline(CGContext& context, const QPointF (&points)[13], const QRectF& bounds,
                        const QRect& clip, const CGContext::PaintColour& colour)
{
    CoverageRaster& raster = context.raster;
    raster.Begin(clip);
    if (raster.Inside(bounds)) {
        raster.AddCubicsInside(points, 4);
    } else {
        for (int i = 0; i < 12; i += 3)
            raster.AddCubic(points[i], points[i + 1], points[i + 2], points[i + 3]);
    }
    BlendCoverage(context, colour, [&](auto&& row) { raster.Sweep(false, row); });
}

// FillEllipseDirect under a transform that does more than scale and move, or for values that are
// not finite: the ellipse and its bounds come from the points.
bool FillEllipseByPoints(CGContext& context, CGRect rect)
{
    QPointF points[13];
    EllipsePoints(context, rect, points);
    qreal left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const QRectF bounds(QPointF(left, top), QPointF(right, bottom));
    QRect clip;
    if (!DirectClip(context, bounds, clip))
        return false;
    ResetPath(context);
    if (context.state.fill[3] <= 0 || clip.isEmpty())
        return true;
    const CGContext::PaintColour& colour = PaintColourOf(context, context.state.fill);
    AxisEllipse ellipse;
    if (!AxisEllipseFromPoints(points, ellipse) ||
        !EllipseDirect(context, ellipse, 0, colour, clip))
        FillEllipseOutline(context, points, bounds, clip, colour);
    return true;
}

// Fills an ellipse as CGContextFillEllipseInRect's path would be filled directly, without
// building the path: the same outline, the same coverage. False when the context needs the
// path (recording, or the QPainter road).
bool FillEllipseDirect(CGContext& context, CGRect rect)
{
    if (context.recording || context.throughQPainter)
        return false;
    // Under a transform that only scales and moves, the ellipse and its bounds come from the
    // axes' values alone; the points are built only for the exact road. This is the road of
    // every small halftone mark, so it builds nothing else.
    double xs[5], ys[5];
    if (!EllipseAxes(context, rect, xs, ys))
        return FillEllipseByPoints(context, rect);
    const QRectF bounds = EllipseAxesBounds(xs, ys);
    QRect clip;
    if (!DirectClip(context, bounds, clip))
        return false;
    ResetPath(context);
    if (context.state.fill[3] <= 0 || clip.isEmpty())
        return true;
    AxisEllipse ellipse;
    const CGContext::PaintColour& colour = PaintColourOf(context, context.state.fill);
    if (AxisEllipseFromAxes(xs, ys, ellipse) && EllipseDirect(context, ellipse, 0, colour, clip))
        return true;
    QPointF points[13];
    EllipsePoints(context, rect, points);
    FillEllipseOutline(context, points, bounds, clip, colour);
    return true;
}

// Whether the path of the ellipse whose points take the values xs and ys (see EllipseAxes)
// drops a quarter: one whose four points compare equal (QPointF's fuzzy comparison), after which
// the path is no longer read as an ellipse.
bool EllipseDropsAQuarter(const double (&xs)[5], const double (&ys)[5])
{
    // Each quarter's points include two whose y values are equal and whose x values are xs[2]
    // and xs[1] or xs[3]: where neither of those compares equal to xs[2], no quarter is dropped,
    // which is every mark of some size, without laying out its points.
    if (!AxisQuarterMayMeet(xs))
        return false;
    // The points, as EllipsePoints lays them out.
    const QPointF points[13] = {{xs[0], ys[2]}, {xs[0], ys[1]}, {xs[1], ys[0]}, {xs[2], ys[0]},
                                {xs[3], ys[0]}, {xs[4], ys[1]}, {xs[4], ys[2]}, {xs[4], ys[3]},
                                {xs[3], ys[4]}, {xs[2], ys[4]}, {xs[1], ys[4]}, {xs[0], ys[3]},
                                {xs[0], ys[2]}};
    for (int i = 0; i < 12; i += 3)
        if (points[i] == points[i + 1] && points[i + 1] == points[i + 2] &&
            points[i + 2] == points[i + 3])
            return true;
    return false;
}

// Strokes an ellipse as CGContextStrokeEllipseInRect's path would be stroked, without building
// the path: the same bounds, checks and coverage as StrokePixels gives that path on the ellipse
// road. False when the path must be built: recording, the QPainter road, a transform or a mark
// that the ellipse road does not take, or values the path itself would treat apart (too large
// for it, or a quarter so small that the path drops it).
bool StrokeEllipseInRectDirect(CGContext& context, CGRect rect)
{
    if (context.recording || context.throughQPainter)
        return false;
    double xs[5], ys[5];
    if (!EllipseAxes(context, rect, xs, ys))
        return false;
    // The values between the ends of the axes lie between them (see EllipseAxesBounds).
    constexpr double kLargest = 1e100;
    if (!(std::max(std::abs(xs[0]), std::abs(xs[4])) < kLargest &&
          std::max(std::abs(ys[0]), std::abs(ys[4])) < kLargest))
        return false;
    if (EllipseDropsAQuarter(xs, ys))
        return false;
    const QTransform* toUser = PixelsToUser(context);
    const GState& state = context.state;
    if (!(state.lineWidth > 0) || state.stroke[3] <= 0 || !toUser) {
        ResetPath(context);
        return true;
    }
    const QTransform& toPixels = UserToPixels(context);
    if (std::abs(toPixels.m11()) != std::abs(toPixels.m22()))
        return false;
    const double halfWidth = state.lineWidth * std::abs(toPixels.m11()) / 2;
    // Marks the road would not take go to the path, as the path's stroke would find them.
    // The road is asked of the table of sizes, where the mark's preparation finds it again.
    AxisEllipse ellipse;
    if (!AxisEllipseFromAxes(xs, ys, ellipse) ||
        !EllipseCoverage::Holds(ellipse.rx, ellipse.ry, halfWidth, context.ellipseShapes))
        return false;
    const QRectF bounds = StrokeBounds(state, EllipseAxesBounds(xs, ys));
    QRect clip;
    if (!DirectClip(context, bounds, clip))
        return false;
    // The road holds (Holds), so EllipseDirect draws it.
    if (!clip.isEmpty())
        EllipseDirect(context, ellipse, halfWidth, PaintColourOf(context, state.stroke), clip);
    ResetPath(context);
    return true;
}

} // namespace

void CGContextFillEllipseInRect(CGContextRef context, CGRect rect)
{
    if (!context || FillEllipseDirect(*context, rect))
        return;
    CGContextBeginPath(context);
    CGContextAddEllipseInRect(context, rect);
    CGContextFillPath(context);
}

void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect)
{
    if (!context || StrokeEllipseInRectDirect(*context, rect))
        return;
    CGContextBeginPath(context);
    CGContextAddEllipseInRect(context, rect);
    CGContextStrokePath(context);
}

namespace {

// Whether PixelsToUser has an inverse, with the state's lengthScale (which StrokeBounds reads) as
// PixelsToUser sets it, without working the inverse out where the transform only scales and moves
// (each mark of a shape comes under a CTM of its own): QTransform inverts such a transform
// exactly where neither scale is fuzzily nought, as qFuzzyIsNull takes it.
bool InvertsToUser(CGContext& context)
{
    GState& state = context.state;
    if (state.toUserKnown || state.toPixelsType > QTransform::TxScale)
        return PixelsToUser(context) != nullptr;
    const QTransform& t = state.toPixels;
    state.lengthScale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    return state.toPixelsType < QTransform::TxScale ||
           (!qFuzzyIsNull(t.m11()) && !qFuzzyIsNull(t.m22()));
}

} // namespace

bool CGContextPaintEllipseDirect(CGContextRef context, CGRect rect, CGPathDrawingMode mode)
{
    if (!context || context->recording || context->throughQPainter ||
        (mode != kCGPathFill && mode != kCGPathStroke && mode != kCGPathFillStroke))
        return false;
    CGContext& c = *context;
    const GState& state = c.state;
    double xs[5], ys[5];
    AxisEllipse ellipse;
    if (!EllipseAxes(c, rect, xs, ys) || !AxisEllipseFromAxes(xs, ys, ellipse))
        return false;
    // The path's ends along the axes are those of the axes here, whether its control points are
    // kept as floats or as doubles; an ellipse this far above a millionth of its distance from
    // the origin keeps every quarter of either path (no quarter's points compare equal), so
    // both are read back as this ellipse.
    if (!(std::min(ellipse.rx, ellipse.ry) >=
          1e-6 * (1 + std::abs(ellipse.cx) + std::abs(ellipse.cy))) ||
        !(std::max(std::abs(ellipse.cx), std::abs(ellipse.cy)) < 1e100))
        return false;
    // Everything is checked before anything is drawn, so that a refusal leaves the bitmap as
    // it was for the path to draw.
    const bool fill = mode != kCGPathStroke && state.fill[3] > 0;
    const bool stroke =
        mode != kCGPathFill && state.lineWidth > 0 && state.stroke[3] > 0 && InvertsToUser(c);
    QRect fillClip, strokeClip;
    // The roads' answers come from the context's shapes, which the preparations below then find
    // again: a generator's thousands of marks come in a few sizes.
    if (fill && (!EllipseCoverage::Holds(ellipse.rx, ellipse.ry, 0, c.ellipseShapes) ||
                 !DirectClip(c, EllipseAxesBounds(xs, ys), fillClip)))
        return false;
    double halfWidth = 0;
    if (stroke) {
        const QTransform& toPixels = UserToPixels(c);
        if (std::abs(toPixels.m11()) != std::abs(toPixels.m22()))
            return false;
        halfWidth = state.lineWidth * std::abs(toPixels.m11()) / 2;
        const QRectF bounds = StrokeBounds(state, EllipseAxesBounds(xs, ys));
        if (!EllipseCoverage::Holds(ellipse.rx, ellipse.ry, halfWidth, c.ellipseShapes) ||
            !DirectClip(c, bounds, strokeClip))
            return false;
    }
    // An opaque stroke, under no soft mask and no alpha, leaves its colour on the pixels it
    // covers whole whatever the fill gave them (the blend of an opaque source at coverage 255 is
    // the source): the fill leaves those out, where the stroke's clip holds all of the fill's.
    EllipseCoverage strokeCoverage;
    EllipseCoverage::Ring whole;
    const bool prepared = stroke && !strokeClip.isEmpty() &&
                          strokeCoverage.Prepare(ellipse, halfWidth, c.ellipseShapes);
    const CGContext::PaintColour strokeColour = PaintColourOf(c, state.stroke);
    const bool under = fill && prepared && strokeClip.contains(fillClip) &&
                       strokeCoverage.WholeRing(whole) && ReplacesWhereWhole(c, strokeColour);
    // The roads hold (Holds), so EllipseDirect draws both.
    if (fill && !fillClip.isEmpty())
        EllipseDirect(c, ellipse, 0, PaintColourOf(c, state.fill), fillClip,
                      under ? &whole : nullptr);
    if (stroke && !strokeClip.isEmpty())
        EllipseDirect(c, ellipse, halfWidth, strokeColour, strokeClip, nullptr,
                      prepared ? &strokeCoverage : nullptr);
    ResetPath(c);
    return true;
}

namespace {

// Paints `fill`'s coverage in the state's fill colour and then `stroke`'s in its stroke colour
// in one sweep over the pixels, into a premultiplied ARGB bitmap: each pixel takes the blends
// BlendCoverage gives it, fill first, so the bytes are those of the two painted one after the
// other. False, having done nothing, for a grey target.
bool BlendFillThenStroke(CGContext& context, const RoundRectCoverage& fill,
                         const RoundRectCoverage& stroke, const QRect& clip)
{
    if (context.grey)
        return false;
    const BlendTarget target(context);
    const GState& state = context.state;
    const BlendSource under(target.Source(PaintColourOf(context, state.fill)));
    const BlendSource over(target.Source(PaintColourOf(context, state.stroke)));
    const BlendRowFunction blendRow = ChosenBlendRow();
    stroke.SweepOver(
        fill, clip,
        [&](int y, int x, int count, const std::uint8_t* below, const std::uint8_t* above) {
            target.Row(blendRow, y, x, count, below, under);
            target.Row(blendRow, y, x, count, above, over);
        });
    return true;
}

} // namespace

bool CGContextPaintRoundRectDirect(CGContextRef context, CGAffineTransform place, CGRect rect,
                                   CGFloat radius, CGPathDrawingMode mode, CGFloat lineWidth)
{
    if (!context || context->recording || context->throughQPainter ||
        (mode != kCGPathFill && mode != kCGPathStroke && mode != kCGPathFillStroke))
        return false;
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const double r = radius, half = double(lineWidth) / 2;
    if (!(r > 0) || !(w >= 2 * r) || !(h >= 2 * r) || !std::isfinite(x + y + w + h + half))
        return false;
    // The transform to pixels that concatenating `place` to the CTM gives; both only scale and
    // move, so its terms are the products of theirs.
    const GState& state = context->state;
    if (place.b != 0 || place.c != 0 || state.toPixelsType > QTransform::TxScale)
        return false;
    const QTransform& t = state.toPixels;
    const double sx = double(place.a) * t.m11(), sy = double(place.d) * t.m22();
    const double dx = double(place.tx) * t.m11() + t.dx(), dy = double(place.ty) * t.m22() + t.dy();
    const double ax = std::abs(sx), ay = std::abs(sy);
    if (!(ax > 0) || !(ay > 0) || !std::isfinite(ax + ay + dx + dy))
        return false;
    // The user rect in pixels, its corners of radius r.
    const double x0 = sx * x + dx, x1 = sx * (x + w) + dx;
    const double y0 = sy * y + dy, y1 = sy * (y + h) + dy;
    AxisRoundRect shape;
    shape.left = std::min(x0, x1);
    shape.right = std::max(x0, x1);
    shape.top = std::min(y0, y1);
    shape.bottom = std::max(y0, y1);
    shape.rx = std::min(ax * r, (shape.right - shape.left) / 2);
    shape.ry = std::min(ay * r, (shape.bottom - shape.top) / 2);
    const bool fill = mode != kCGPathStroke && state.fill[3] > 0;
    const bool stroke = mode != kCGPathFill && lineWidth > 0 && state.stroke[3] > 0;
    // The fill and the stroke of a mark like those before it, but for where it lies, come from
    // their stamps; the figures must lie well within the direct road's range for those.
    MarkStamps::Found fillFound, strokeFound;
    const int ox = FloorInt(shape.left), oy = FloorInt(shape.top);
    MarkStamps* stamps = StampsOf(*context);
    if (stamps && shape.right - shape.left + ax * lineWidth <= kMostAcrossStamped &&
        shape.bottom - shape.top + ay * lineWidth <= kMostAcrossStamped &&
        std::abs(shape.left) < (1 << 20) && std::abs(shape.top) < (1 << 20)) {
        const bool fillWorth = fill && stamps->Worth(MarkStamps::Road::RoundRectFill);
        const bool strokeWorth = stroke && stamps->Worth(MarkStamps::Road::RoundRectStroke);
        MarkStamps::Key key;
        key.road = MarkStamps::Road::RoundRectFill;
        if (fillWorth || strokeWorth)
            for (const double value : {shape.left - ox, shape.top - oy, shape.right - ox,
                                       shape.bottom - oy, shape.rx, shape.ry})
                key.Add(value);
        if (fillWorth)
            fillFound = stamps->Find(key);
        if (strokeWorth) {
            key.road = MarkStamps::Road::RoundRectStroke;
            key.Add(ax * half);
            key.Add(ay * half);
            strokeFound = stamps->Find(key);
        }
    }
    RoundRectCoverage fillCoverage, strokeCoverage;
    if (fill && !fillFound.stamp && !fillCoverage.PrepareFill(shape))
        return false;
    if (stroke && !strokeFound.stamp && !strokeCoverage.PrepareStroke(shape, ax * half, ay * half))
        return false;
    auto capture = [&](MarkStamps::Found& found, const RoundRectCoverage& coverage) {
        if (!found.capture)
            return;
        const QRect box = StampBox(coverage.Bounds());
        if (MarkStamps::Capture(*found.capture, ox, oy, coverage.Bounds(),
                                [&](auto&& row) { coverage.Sweep(box, row); }))
            found.stamp = found.capture;
    };
    capture(fillFound, fillCoverage);
    capture(strokeFound, strokeCoverage);
    const QRectF bounds =
        stroke ? (strokeFound.stamp ? strokeFound.stamp->Bounds(ox, oy) : strokeCoverage.Bounds())
               : (fillFound.stamp ? fillFound.stamp->Bounds(ox, oy) : fillCoverage.Bounds());
    QRect clip;
    if (!DirectClip(*context, bounds, clip))
        return false;
    ResetPath(*context);
    if (clip.isEmpty() || (fill && stroke && !fillFound.stamp && !strokeFound.stamp &&
                           BlendFillThenStroke(*context, fillCoverage, strokeCoverage, clip)))
        return true;
    if (fill && fillFound.stamp)
        BlendStamp(*context, PaintColourOf(*context, state.fill), *fillFound.stamp, ox, oy, clip);
    else if (fill)
        BlendCoverage(*context, PaintColourOf(*context, state.fill),
                      [&](auto&& row) { fillCoverage.Sweep(clip, row); });
    if (stroke && strokeFound.stamp)
        BlendStamp(*context, PaintColourOf(*context, state.stroke), *strokeFound.stamp, ox, oy,
                   clip);
    else if (stroke)
        BlendCoverage(*context, PaintColourOf(*context, state.stroke),
                      [&](auto&& row) { strokeCoverage.Sweep(clip, row); });
    return true;
}

namespace {

// Whether QPointF's fuzzy == may hold for a and b: it needs each coordinate's difference within
// 1e-12 of 1 or of the smaller coordinate's size, so that a difference ten times as wide tells
// the points apart without that test's branches (most sides of a polygon are seen so).
bool MaybeFuzzySame(const QPointF& a, const QPointF& b)
{
    constexpr double kApart = 1e11;
    return std::abs(b.x() - a.x()) * kApart <= std::max(1.0, std::abs(a.x())) &&
           std::abs(b.y() - a.y()) * kApart <= std::max(1.0, std::abs(a.y()));
}

} // namespace

bool CGContextPaintPolygonDirect(CGContextRef context, const CGPoint* points, int count,
                                 CGPathDrawingMode mode)
{
    if (!context || context->recording || context->throughQPainter || !points || count < 3 ||
        count > kMaxDirectPolygon ||
        (mode != kCGPathFill && mode != kCGPathStroke && mode != kCGPathFillStroke))
        return false;
    CGContext& c = *context;
    const GState& state = c.state;
    PointRoom<kMaxDirectPolygon> room;
    QPointF* const pixels = room.Data();
    bool alongAxes = true;
    // Screens draw under a scale: the points as MapToPixels maps them, its choice made once.
    if (state.toPixelsType == QTransform::TxScale) {
        const QTransform& t = state.toPixels;
        const double m11 = t.m11(), m22 = t.m22(), dx = t.dx(), dy = t.dy();
        for (int i = 0; i < count; ++i) {
            const QPointF p(m11 * points[i].x + dx, m22 * points[i].y + dy);
            if (!Kept(p))
                return false;
            room.Set(i, p.x(), p.y());
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const QPointF p = ToPixels(c, points[i].x, points[i].y);
            if (!Kept(p))
                return false;
            room.Set(i, p.x(), p.y());
        }
    }
    // The path drops a line to (nearly) where it already is and moves a (nearly) closing point
    // onto the start: such polygons are not the path's lines.
    for (int i = 0; i < count; ++i) {
        const QPointF& a = pixels[i];
        const QPointF& b = pixels[i + 1 < count ? i + 1 : 0];
        if (MaybeFuzzySame(a, b) && a == b)
            return false;
        alongAxes = alongAxes && (a.x() == b.x() || a.y() == b.y());
    }
    if (alongAxes)
        return false;
    const PointBox corners(pixels, count);
    const double left = corners.minX, right = corners.maxX, top = corners.minY,
                 bottom = corners.maxY;
    // The path's control point rect, and the bounds and clips that filling and stroking it give.
    const QRectF box(QPointF(left, top), QPointF(right, bottom));
    const bool fill = mode != kCGPathStroke && state.fill[3] > 0;
    const QTransform* toUser = PixelsToUser(c);
    const bool stroke = mode != kCGPathFill && state.lineWidth > 0 && state.stroke[3] > 0 && toUser;
    QRect fillClip, strokeClip;
    StrokeStyle style;
    style.width = state.lineWidth;
    style.cap = state.cap == kCGLineCapRound ? 1 : state.cap == kCGLineCapSquare ? 2 : 0;
    style.join = state.join == kCGLineJoinRound ? 1 : state.join == kCGLineJoinBevel ? 2 : 0;
    style.miterLimit = std::max<qreal>(state.miterLimit, 1.0);
    // The fill and the ring of a mark like those before it, but for where it lies, come from
    // their stamps.
    MarkStamps::Found fillFound, strokeFound;
    const int ox = FloorInt(left), oy = FloorInt(top);
    MarkStamps* stamps = StampsOf(c);
    if (stamps && right - left <= kMostAcrossStamped && bottom - top <= kMostAcrossStamped &&
        std::abs(left) < (1 << 20) && std::abs(top) < (1 << 20) &&
        (!stroke || state.lineWidth * state.lengthScale <= kMostAcrossStamped)) {
        const bool fillWorth = fill && stamps->Worth(MarkStamps::Road::PolygonFill);
        const bool strokeWorth = stroke && stamps->Worth(MarkStamps::Road::PolygonRing);
        MarkStamps::Key key;
        key.road = MarkStamps::Road::PolygonFill;
        for (int i = 0; i < count && (fillWorth || strokeWorth); ++i) {
            key.Add(pixels[i].x() - ox);
            key.Add(pixels[i].y() - oy);
        }
        if (fillWorth)
            fillFound = stamps->Find(key);
        if (strokeWorth) {
            // The ring is worked out in user space: the transform's linear terms shape it.
            const QTransform& t = UserToPixels(c);
            key.road = MarkStamps::Road::PolygonRing;
            for (const double value : {double(state.lineWidth), t.m11(), t.m12(), t.m21(), t.m22(),
                                       double(style.cap), double(style.join), style.miterLimit})
                key.Add(value);
            strokeFound = stamps->Find(key);
        }
    }
    // A mark of the shape and pen of the last one stroked takes that one's ring, moved.
    // Its bounds are then those of its points; others' reach as far as the widest mitre.
    bool ringAgain = false;
    double ringScale = 1;
    QRectF strokeBounds = box;
    if (stroke && strokeFound.stamp) {
        strokeBounds = strokeFound.stamp->Bounds(ox, oy);
        if (!DirectClip(c, strokeBounds, strokeClip))
            return false;
    } else if (stroke) {
        const QTransform& toPixels = UserToPixels(c);
        ringAgain =
            c.outliner.MatchesRing(pixels, count, style, toPixels, state.lineWidth, ringScale);
        if (ringAgain) {
            strokeBounds = box + c.outliner.RingReach(ringScale);
        } else {
            strokeBounds = StrokeBounds(state, box);
        }
        if (!DirectClip(c, strokeBounds, strokeClip))
            return false;
        if (!strokeClip.isEmpty()) {
            if (!ringAgain &&
                !c.outliner.PreparePolygon(pixels, count, *toUser, toPixels, state.lineWidth))
                return false;
        }
    }
    if (stroke) {
        // The stroke's bounds hold the box, so its clip is the fill's cut to the box's pixels
        // grown by one, as DirectClip cuts them (the box lies within the stroke's checked range).
        if (fill && !strokeClip.isEmpty()) {
            const int l = std::max(strokeClip.left(), FloorInt(left) - 1);
            const int t = std::max(strokeClip.top(), FloorInt(top) - 1);
            const int r = std::min(strokeClip.right(), CeilInt(right));
            const int b = std::min(strokeClip.bottom(), CeilInt(bottom));
            if (l <= r && t <= b)
                fillClip = QRect(QPoint(l, t), QPoint(r, b));
        }
    } else if (fill && !DirectClip(c, box, fillClip)) {
        return false;
    }
    ResetPath(c);
    CoverageRaster& raster = c.raster;
    // Each figure is drawn from its stamp where it has one (capturing it first where asked),
    // else swept from its outline within its clip.
    auto paint = [&](MarkStamps::Found& found, const QRectF& bounds, const QRect& clip,
                     const CGFloat(&rgba)[4], auto&& addOutline) {
        if (found.capture) {
            // A stamp is swept over the figure's whole box, then drawn as any stamp.
            raster.Begin(StampBox(bounds));
            addOutline();
            if (MarkStamps::Capture(*found.capture, ox, oy, bounds,
                                    [&](auto&& row) { raster.Sweep(false, row); }))
                found.stamp = found.capture;
        }
        if (found.stamp) {
            BlendStamp(c, PaintColourOf(c, rgba), *found.stamp, ox, oy, clip);
            return;
        }
        raster.Begin(clip);
        addOutline();
        BlendCoverage(c, PaintColourOf(c, rgba), [&](auto&& row) { raster.Sweep(false, row); });
    };
    if (fill && !fillClip.isEmpty())
        paint(fillFound, box, fillClip, state.fill,
              [&] { raster.AddPolyline(pixels, count, true, raster.Inside(box)); });
    if (stroke && !strokeClip.isEmpty())
        paint(strokeFound, strokeBounds, strokeClip, state.stroke, [&] {
            const bool inside = raster.Inside(strokeBounds);
            if (ringAgain)
                c.outliner.EmitRingAgain(raster, pixels, ringScale, inside, strokeBounds);
            else if (!c.outliner.EmitPolygonRing(raster, style, inside))
                c.outliner.Emit(raster, style, inside);
        });
    return true;
}

namespace {

// Strokes one segment that lies along a pixel row, with round caps, as the outline road would
// (the same pixels, the caps' edges within a few levels: see CGCapsuleCoverage.h), without
// building the path or its outline: under a transform that only scales and moves, evenly in both
// directions, the pen stays round in pixels and the mark is a capsule. False when the path road
// must take it (recording, the QPainter road, other caps or transforms, segments off the rows or
// of no length, and whatever DirectClip leaves to QPainter).
bool StrokeCapsuleDirect(CGContext& context, const CGPoint& a, const CGPoint& b)
{
    if (context.recording || context.throughQPainter)
        return false;
    const GState& state = context.state;
    const QTransform& toPixels = UserToPixels(context);
    if (state.cap != kCGLineCapRound || state.toPixelsType > QTransform::TxScale ||
        std::abs(toPixels.m11()) != std::abs(toPixels.m22()))
        return false;
    const QPointF from = ToPixels(context, a.x, a.y), to = ToPixels(context, b.x, b.y);
    if (from.y() != to.y())
        return false;
    // An invisible stroke draws nothing, whatever its segment.
    if (!(state.lineWidth > 0 && state.stroke[3] > 0 && PixelsToUser(context)))
        return true;
    CapsuleCoverage& capsule = context.capsuleCoverage;
    if (!capsule.Prepare(from.x(), to.x(), from.y(),
                         state.lineWidth * std::abs(toPixels.m11()) / 2))
        return false;
    return BlendFigure(context, capsule.Bounds(), capsule, state.stroke);
}

} // namespace

void CGContextStrokeLineSegments(CGContextRef context, const CGPoint* points, std::size_t count)
{
    if (!context || !points)
        return;
    CGContextBeginPath(context);
    if (count == 2 && StrokeCapsuleDirect(*context, points[0], points[1]))
        return;
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        CGContextMoveToPoint(context, points[i].x, points[i].y);
        CGContextAddLineToPoint(context, points[i + 1].x, points[i + 1].y);
    }
    CGContextStrokePath(context);
}

namespace {

// Clears a rect whose corners fall on whole pixels of a premultiplied ARGB bitmap, under no clip
// path and no soft mask, straight in the bytes: the painter's clear of it makes every pixel it
// covers 0 and leaves every other as it was, and it hands large rects to worker threads that a
// frame then waits for. False when the painter must take it.
bool ClearRectDirect(CGContext& context, CGRect rect)
{
    const GState& state = context.state;
    if (context.grey || context.recording || !state.softMask.isNull() ||
        state.toPixelsType > QTransform::TxScale || !DirectClipUsable(context))
        return false;
    // The corners as the rect's path has them.
    const CGFloat x0 = rect.origin.x, y0 = rect.origin.y;
    const CGFloat x1 = x0 + rect.size.width, y1 = y0 + rect.size.height;
    const QPointF a = ToPixels(context, x0, y0), b = ToPixels(context, x1, y1);
    const qreal limit = 1 << 20;
    for (const qreal v : {a.x(), a.y(), b.x(), b.y()})
        if (!(std::abs(v) <= limit) || std::floor(v) != v)
            return false;
    // The pixels covered, cut to the device and the pixel-aligned clip rect.
    const QRect& base = context.directClipBase;
    const int left = std::max(int(std::min(a.x(), b.x())), base.left());
    const int right = std::min(int(std::max(a.x(), b.x())), base.right() + 1);
    const int top = std::max(int(std::min(a.y(), b.y())), base.top());
    const int bottom = std::min(int(std::max(a.y(), b.y())), base.bottom() + 1);
    auto* bits = static_cast<std::uint8_t*>(context.data);
    for (int y = top; y < bottom && left < right; ++y)
        std::memset(bits + std::size_t(y) * context.bytesPerRow + std::size_t(left) * 4, 0,
                    std::size_t(right - left) * 4);
    return true;
}

} // namespace

void CGContextClearRect(CGContextRef context, CGRect rect)
{
    if (!context || ClearRectDirect(*context, rect))
        return;
    WithRectPath(*context, rect, [&] {
        const QPainterPath path = TakePath(*context);
        const QRectF bounds = path.controlPointRect();
        Record(*context, "clear", bounds, path.elementCount());
        PaintOperation(*context, bounds, true, false, nullptr, [&](QPainter& painter) {
            painter.setTransform(QTransform());
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::black);
            painter.drawPath(path);
        });
    });
}

// ---- Clipping ----

namespace {

void IntersectClip(CGContext& context, const QPainterPath& path)
{
    GState& s = context.state;
    switch (s.clipKind) {
    case ClipKind::None:
        s.clip = path;
        break;
    case ClipKind::Rect: {
        QPainterPath rect;
        rect.addRect(s.clipRect);
        s.clip = rect.intersected(path);
        break;
    }
    case ClipKind::Path:
        s.clip = s.clip.intersected(path);
        break;
    }
    s.clipKind = ClipKind::Path;
    s.clipId = context.nextClipId++;
}

void ClipWith(CGContext& context, Qt::FillRule rule)
{
    QPainterPath path = TakePath(context);
    path.setFillRule(rule);
    Record(context, "clip", path.controlPointRect(), path.elementCount());
    IntersectClip(context, path);
}

} // namespace

void CGContextClip(CGContextRef context)
{
    if (context)
        ClipWith(*context, Qt::WindingFill);
}

void CGContextEOClip(CGContextRef context)
{
    if (context)
        ClipWith(*context, Qt::OddEvenFill);
}

void CGContextClipToRect(CGContextRef context, CGRect rect)
{
    if (!context)
        return;
    const QTransform t = UserToPixels(*context);
    QRectF user(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // A rect without finite bounds clips everything away.
    if (!std::isfinite(user.x()) || !std::isfinite(user.y()) || !std::isfinite(user.width()) ||
        !std::isfinite(user.height()))
        user = QRectF();
    GState& s = context->state;
    if (t.type() <= QTransform::TxScale && s.clipKind != ClipKind::Path) {
        const QRectF pixels = t.mapRect(user.normalized());
        s.clipRect = s.clipKind == ClipKind::Rect ? s.clipRect.intersected(pixels) : pixels;
        s.clipKind = ClipKind::Rect;
        s.clipId = context->nextClipId++;
        Record(*context, "clip", pixels, 0);
        return;
    }
    QPainterPath path;
    path.addRect(user);
    IntersectClip(*context, t.map(path));
    Record(*context, "clip", t.mapRect(user), 0);
}

CGRect CGContextGetClipBoundingBox(CGContextRef context)
{
    if (!context)
        return CGRectMake(0, 0, 0, 0);
    QRectF pixels(0, 0, context->width, context->height);
    const GState& s = context->state;
    if (s.clipKind == ClipKind::Rect)
        pixels &= s.clipRect;
    else if (s.clipKind == ClipKind::Path)
        pixels &= s.clip.boundingRect();
    bool invertible = false;
    const QTransform toUser = UserToPixels(*context).inverted(&invertible);
    if (!invertible || pixels.isEmpty())
        return CGRectMake(0, 0, 0, 0);
    const QRectF b = toUser.mapRect(pixels);
    return CGRectMake(CGFloat(b.x()), CGFloat(b.y()), CGFloat(b.width()), CGFloat(b.height()));
}
