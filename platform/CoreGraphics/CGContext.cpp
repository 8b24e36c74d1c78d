// Graphics state, current path and path painting of the drawing contexts.
#include "CoreGraphics/CGInternal.h"
#include "CoreGraphics/CGPathElements.h"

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
// differs from the last one painted (marks of one colour follow one another).
const CGContext::PaintColour& PaintColourOf(CGContext& context, const CGFloat (&rgba)[4])
{
    CGContext::PaintColour& memo = context.paintColour;
    if (!std::equal(std::begin(rgba), std::end(rgba), std::begin(memo.rgba))) {
        std::copy(std::begin(rgba), std::end(rgba), std::begin(memo.rgba));
        const QRgb bytes = ColourBytes(rgba);
        memo.premultiplied = qPremultiply(bytes);
        memo.grey = GreyLevel(qRed(bytes), qGreen(bytes), qBlue(bytes));
    }
    return memo;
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

// The path's building steps, which also note when the path stops being empty.
void PathMoveTo(CGContext& context, const QPointF& p)
{
    context.path.moveTo(p);
    context.pathStarted = context.pathStarted || Kept(p);
}

void PathLineTo(CGContext& context, const QPointF& p)
{
    context.path.lineTo(p);
    context.pathStarted = context.pathStarted || Kept(p);
}

void PathCubicTo(CGContext& context, const QPointF& c1, const QPointF& c2, const QPointF& p)
{
    context.path.cubicTo(c1, c2, p);
    context.pathStarted = context.pathStarted || (Kept(c1) && Kept(c2) && Kept(p));
}

void PathQuadTo(CGContext& context, const QPointF& c, const QPointF& p)
{
    context.path.quadTo(c, p);
    context.pathStarted = context.pathStarted || (Kept(c) && Kept(p));
}

int PathElements(const CGContext& context)
{
    return context.pathStarted ? int(context.path.elementCount()) : 0;
}

// Empties the current path, keeping its storage.
void ResetPath(CGContext& context)
{
    if (context.pathStarted) {
        context.path.clear();
        context.path.setFillRule(Qt::OddEvenFill);
        context.pathStarted = false;
    }
    context.hasCurrentPoint = false;
}

// Makes room in the current path for `more` elements. The room grows at least twofold, so that
// a path built from many small ones is not moved once per addition; a path that already has the
// room (as the kept storage mostly has) is left as it is.
void ReservePath(CGContext& context, std::size_t more)
{
    QPainterPath& path = context.path;
    const int needed = path.elementCount() + int(more);
    if (path.capacity() < needed)
        path.reserve(std::max(needed, 2 * path.capacity()));
}

// Appends `path`, mapped from user space to Qt pixel space, to the current path; without its
// first move when `skipFirstMove` (the caller's current point already starts it).
void AppendPath(CGContext& context, CGPathRef path, bool skipFirstMove)
{
    const PathStorage storage = StorageOf(path);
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
    const GState& state = context.state;
    const CGPoint* p = storage.points;
    auto at = [&](int i) { return MapToPixels(state, p[i].x, p[i].y); };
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
            context.path.closeSubpath();
            break;
        }
    }
    if (PathElements(context) > 0) {
        context.hasCurrentPoint = true;
        context.currentPoint = context.path.currentPosition();
    }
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

QPointF ToPixels(const CGContext& context, CGFloat x, CGFloat y)
{
    return MapToPixels(context.state, x, y);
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

void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise)
{
    if (!context)
        return;
    // The same points as a path built in user space from the current point would give (see
    // AppendArc), mapped to pixels as they are made.
    CGContext& c = *context;
    const QTransform* toUser = PixelsToUser(c);
    if (!toUser)
        return;
    struct PixelSink final : ArcSink {
        CGContext& context;
        explicit PixelSink(CGContext& c) : context(c) {}
        QPointF At(CGPoint p) const { return MapToPixels(context.state, p.x, p.y); }
        void Move(CGPoint p) override { PathMoveTo(context, At(p)); }
        void Line(CGPoint p) override { PathLineTo(context, At(p)); }
        void Curve(CGPoint c1, CGPoint c2, CGPoint p) override
        {
            PathCubicTo(context, At(c1), At(c2), At(p));
        }
    } sink(c);
    CGPoint current{};
    if (c.hasCurrentPoint) {
        const QPointF p = toUser->map(c.currentPoint);
        current = CGPointMake(CGFloat(p.x()), CGFloat(p.y()));
    }
    ArcElements(sink, nullptr, x, y, radius, startAngle, endAngle, clockwise != 0,
                c.hasCurrentPoint ? &current : nullptr, true);
    if (PathElements(c) > 0) {
        c.hasCurrentPoint = true;
        c.currentPoint = c.path.currentPosition();
    }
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
    context->path.closeSubpath();
    context->hasCurrentPoint = true;
    context->currentPoint = context->path.currentPosition();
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
    context->path.closeSubpath();
    context->hasCurrentPoint = true;
    context->currentPoint = context->path.currentPosition();
}

void CGContextAddPath(CGContextRef context, CGPathRef path)
{
    if (!context || !path)
        return;
    AppendPath(*context, path, false);
}

void CGContextClosePath(CGContextRef context)
{
    if (!context || !context->hasCurrentPoint)
        return;
    context->path.closeSubpath();
    context->currentPoint = context->path.currentPosition();
}

bool CGContextIsPathEmpty(CGContextRef context)
{
    return !context || PathElements(*context) == 0;
}

CGRect CGContextGetPathBoundingBox(CGContextRef context)
{
    if (CGContextIsPathEmpty(context))
        return CGRectMake(0, 0, 0, 0);
    bool invertible = false;
    const QTransform toUser = UserToPixels(*context).inverted(&invertible);
    if (!invertible)
        return CGRectMake(0, 0, 0, 0);
    const QRectF b = toUser.map(context->path).boundingRect();
    return CGRectMake(CGFloat(b.x()), CGFloat(b.y()), CGFloat(b.width()), CGFloat(b.height()));
}

// ---- Painting ----

namespace {

// The current path, handed over whole; the context's path is left empty.
QPainterPath TakePath(CGContext& context)
{
    QPainterPath path;
    if (context.pathStarted) {
        path = std::move(context.path);
        context.path = QPainterPath();
        context.pathStarted = false;
    }
    context.hasCurrentPoint = false;
    return path;
}

// Qt's rounded x × a / 255 on each byte of a premultiplied pixel.
inline std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xFF00FFu) * a;
    t = (t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8;
    t &= 0xFF00FFu;
    x = ((x >> 8) & 0xFF00FFu) * a;
    x = x + ((x >> 8) & 0xFF00FFu) + 0x800080u;
    x &= 0xFF00FF00u;
    return x | t;
}

#if defined(__SSE2__)
// ByteMul on eight 16-bit lanes (two pixels' bytes widened) by eight factors: the same rounded
// x × a / 255, lane by lane, as ByteMul works it out two bytes at a time, so both give the same
// bytes (x × a + its high byte + 128 stays below 65,536).
inline __m128i ByteMulLanes(__m128i x, __m128i a)
{
    __m128i t = _mm_mullo_epi16(x, a);
    t = _mm_add_epi16(t, _mm_srli_epi16(t, 8));
    t = _mm_add_epi16(t, _mm_set1_epi16(0x80));
    return _mm_srli_epi16(t, 8);
}

// Blends `source` (premultiplied) by `coverage` over four pixels at `out`, exactly as the
// per-pixel loops in BlendCoverage do: s = ByteMul(source, c), then, with a soft mask,
// s = ByteMul(s, m); out = s + ByteMul(out, 255 − sα). No byte of the sum passes 255 (sα bounds
// every byte of s, and ByteMul(d, 255 − sα) is at most 255 − sα), so adding the packed bytes is
// adding the pixels.
template <bool Masked>
inline void BlendFourPixels(std::uint32_t* out, __m128i sourceLanes, const std::uint8_t* coverage,
                            const std::uint8_t* mask)
{
    const __m128i zero = _mm_setzero_si128();
    // Four bytes as the factors of two pixels' lanes each: b0 ×4, b1 ×4 and b2 ×4, b3 ×4.
    auto factors = [&](const std::uint8_t* bytes, __m128i& low, __m128i& high) {
        std::int32_t four;
        std::memcpy(&four, bytes, 4);
        __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero); // b0 b1 b2 b3
        b = _mm_unpacklo_epi16(b, b);                                 // b0 b0 b1 b1 ...
        low = _mm_unpacklo_epi32(b, b);
        high = _mm_unpackhi_epi32(b, b);
    };
    __m128i cLow, cHigh;
    factors(coverage, cLow, cHigh);
    __m128i sLow = ByteMulLanes(sourceLanes, cLow);
    __m128i sHigh = ByteMulLanes(sourceLanes, cHigh);
    if constexpr (Masked) {
        __m128i mLow, mHigh;
        factors(mask, mLow, mHigh);
        sLow = ByteMulLanes(sLow, mLow);
        sHigh = ByteMulLanes(sHigh, mHigh);
    }
    const __m128i full = _mm_set1_epi16(255);
    auto inverseAlpha = [&](__m128i s) {
        s = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_sub_epi16(full, _mm_shufflehi_epi16(s, _MM_SHUFFLE(3, 3, 3, 3)));
    };
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    const __m128i dLow = ByteMulLanes(_mm_unpacklo_epi8(d, zero), inverseAlpha(sLow));
    const __m128i dHigh = ByteMulLanes(_mm_unpackhi_epi8(d, zero), inverseAlpha(sHigh));
    const __m128i sum = _mm_add_epi32(_mm_packus_epi16(sLow, sHigh), _mm_packus_epi16(dLow, dHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), sum);
}
#endif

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

// The pixels a direct fill or stroke within `bounds` (Qt pixel space) may touch: the device cut
// to a pixel-aligned clip rect and the bounds. False when the QPainter road must take it: clip
// paths, aliased drawing, other pixel layouts, contexts over a caller's painter, bounds out of
// range. An empty `clip` means nothing can show.
bool DirectClip(CGContext& context, const QRectF& bounds, QRect& clip)
{
    const GState& state = context.state;
    if (!context.directTarget || context.throughQPainter || !state.antialias ||
        state.clipKind == ClipKind::Path ||
        (!state.softMask.isNull() &&
         (state.softMask.format() != QImage::Format_Alpha8 ||
          state.softMask.size() != QSize(context.width, context.height))))
        return false;
    const qreal limit = 1 << 20;
    if (!(bounds.left() > -limit && bounds.right() < limit && bounds.top() > -limit &&
          bounds.bottom() < limit))
        return false;
    if (context.directClipId != state.clipId) {
        // Worked out once per clip: clip ids are never reused for another clip.
        context.directClipId = state.clipId;
        context.directClipBase = QRect(0, 0, context.width, context.height);
        context.directClipAligned = true;
        if (state.clipKind == ClipKind::Rect) {
            const QRect aligned = state.clipRect.toAlignedRect();
            context.directClipAligned = QRectF(aligned) == state.clipRect;
            context.directClipBase &= aligned;
        }
    }
    if (!context.directClipAligned)
        return false;
    // The base cut to the whole pixels the bounds touch, grown by one for anti-aliasing (the
    // bounds are within ±2^20, so their floors and ceilings are exact ints).
    const QRect& base = context.directClipBase;
    const int left = std::max(base.left(), int(std::floor(bounds.left())) - 1);
    const int top = std::max(base.top(), int(std::floor(bounds.top())) - 1);
    const int right = std::min(base.right(), int(std::ceil(bounds.right())));
    const int bottom = std::min(base.bottom(), int(std::ceil(bounds.bottom())));
    clip = base.isEmpty() || left > right || top > bottom
               ? QRect()
               : QRect(QPoint(left, top), QPoint(right, bottom));
    return true;
}

// Blends `colour` by the coverage rows that `sweep(row)` hands out into a grey or premultiplied
// ARGB bitmap, under the state's alpha and soft mask.
template <class Sweep>
void BlendCoverage(CGContext& context, const CGContext::PaintColour& colour, Sweep&& sweep)
{
    const GState& state = context.state;
    const int opacity = int(std::lround(state.alpha * 255));
    uchar* bits = context.target.bits();
    const qsizetype rowBytes = context.target.bytesPerLine();
    // The soft mask scales each pixel's coverage, as its destination-in pass over the offscreen
    // picture would.
    const QImage& softMask = state.softMask;
    const bool masked = !softMask.isNull();
    auto maskRow = [&](int y, int x) { return softMask.constScanLine(y) + x; };
    if (context.grey) {
        // As the coverage picture and its blend would give: a = colour alpha × opacity ×
        // coverage, then d' = (d (255 − a) + g a) / 255 rounded.
        const int grey = colour.grey;
        const int alpha = (int(colour.premultiplied >> 24) * opacity + 127) / 255;
        // Written without branches on coverage: a = 0 leaves d as it is, exactly.
        sweep([&](int y, int x, int count, const std::uint8_t* coverage) {
            std::uint8_t* out = bits + y * rowBytes + x;
            if (masked) {
                const std::uint8_t* mask = maskRow(y, x);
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
    std::uint32_t source = colour.premultiplied;
    if (opacity < 255)
        source = ByteMul(source, std::uint32_t(opacity));
#if defined(__SSE2__)
    const __m128i sourceLanes =
        _mm_unpacklo_epi8(_mm_set1_epi32(std::int32_t(source)), _mm_setzero_si128());
#endif
    // Without branches on coverage either: a byte times 255 and a byte times 0 come out of
    // ByteMul exactly as the byte and 0, so no coverage leaves the pixel as it is and full
    // coverage of an opaque colour replaces it.
    sweep([&](int y, int x, int count, const std::uint8_t* coverage) {
        auto* out = reinterpret_cast<std::uint32_t*>(bits + y * rowBytes) + x;
        if (masked) {
            const std::uint8_t* mask = maskRow(y, x);
            int i = 0;
#if defined(__SSE2__)
            for (; i + 4 <= count; i += 4)
                BlendFourPixels<true>(out + i, sourceLanes, coverage + i, mask + i);
#endif
            for (; i < count; ++i) {
                const std::uint32_t s = ByteMul(ByteMul(source, coverage[i]), mask[i]);
                out[i] = s + ByteMul(out[i], 255 - (s >> 24));
            }
            return;
        }
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4)
            BlendFourPixels<false>(out + i, sourceLanes, coverage + i, nullptr);
#endif
        for (; i < count; ++i) {
            const std::uint32_t s = ByteMul(source, coverage[i]);
            out[i] = s + ByteMul(out[i], 255 - (s >> 24));
        }
    });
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
    CoverageRaster& raster = context.raster;
    raster.Begin(clip);
    QRectF rect;
    const bool isRect = AxisAlignedRect(path, rect);
    // `bounds` holds every control point of the path.
    if (!isRect && raster.Inside(bounds))
        raster.AddPathInside(path);
    else if (!isRect)
        raster.AddPath(path);
    const bool evenOdd = rule == Qt::OddEvenFill;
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
    if (PathElements(context) == 0)
        return;
    QPainterPath& path = context.path;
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
    StrokeOutliner& outliner = context.outliner;
    if (!outliner.Prepare(path, toUser, toPixels, state.lineWidth))
        return false;
    StrokeStyle style;
    style.width = state.lineWidth;
    style.cap = state.cap == kCGLineCapRound ? 1 : state.cap == kCGLineCapSquare ? 2 : 0;
    style.join = state.join == kCGLineJoinRound ? 1 : state.join == kCGLineJoinBevel ? 2 : 0;
    style.miterLimit = std::max<qreal>(state.miterLimit, 1.0);
    CoverageRaster& raster = context.raster;
    raster.Begin(clip);
    outliner.Emit(raster, style);
    BlendCoverage(context, PaintColourOf(context, state.stroke),
                  [&](auto&& row) { raster.Sweep(false, row); });
    return true;
}

// Strokes the current path (left as it is).
void StrokePixels(CGContext& context)
{
    if (PathElements(context) == 0)
        return;
    const QPainterPath& path = context.path;
    const QTransform& toPixels = UserToPixels(context);
    // The scale (for the bounds) and the inverse (to stroke in user space) come together.
    const QTransform* toUser = PixelsToUser(context);
    const GState& state = context.state;
    const qreal reach =
        state.lineWidth * state.lengthScale *
            std::max<qreal>(state.join == kCGLineJoinMiter ? state.miterLimit : 1, 1.5) +
        2;
    const QRectF bounds = path.controlPointRect().adjusted(-reach, -reach, reach, reach);
    Record(context, "stroke", bounds, path.elementCount());
    // A width of 0 would make Qt draw a one-pixel cosmetic line; the platform draws nothing
    // visible for it here.
    if (!(state.lineWidth > 0) || state.stroke[3] <= 0)
        return;
    if (!toUser)
        return;
    if (StrokeSegmentDirect(context, path, toPixels, bounds) ||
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
    std::swap(context.path, context.sparePath);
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
    if (!context)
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

// Fills an ellipse as CGContextFillEllipseInRect's path would be filled directly, without
// building the path: the same outline, the same coverage. False when the context needs the
// path (recording, or the QPainter road).
bool FillEllipseDirect(CGContext& context, CGRect rect)
{
    if (context.recording || context.throughQPainter)
        return false;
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
    CoverageRaster& raster = context.raster;
    raster.Begin(clip);
    if (raster.Inside(bounds)) {
        raster.AddCubicsInside(points, 4);
    } else {
        for (int i = 0; i < 12; i += 3)
            raster.AddCubic(points[i], points[i + 1], points[i + 2], points[i + 3]);
    }
    BlendCoverage(context, PaintColourOf(context, context.state.fill),
                  [&](auto&& row) { raster.Sweep(false, row); });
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
    if (!context)
        return;
    CGContextBeginPath(context);
    CGContextAddEllipseInRect(context, rect);
    CGContextStrokePath(context);
}

void CGContextStrokeLineSegments(CGContextRef context, const CGPoint* points, std::size_t count)
{
    if (!context || !points)
        return;
    CGContextBeginPath(context);
    for (std::size_t i = 0; i + 1 < count; i += 2) {
        CGContextMoveToPoint(context, points[i].x, points[i].y);
        CGContextAddLineToPoint(context, points[i + 1].x, points[i + 1].y);
    }
    CGContextStrokePath(context);
}

void CGContextClearRect(CGContextRef context, CGRect rect)
{
    if (!context)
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
