#include "engine/LayerHalftoneImage.h"

#include "CoreG/RoundRectPath.h"
#include "CoreGraphics/CGStroke.h"
#include "QClasses/QPixMap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

using CoreGeometry::color_4D;
using CoreGeometry::rect_2D;

namespace {

// One bilinear sample of the picture as fractions of 255, with its luma and darkness. The luma
// weights each channel by 0.333, so white has luma 0.999 and a dark of 0.001, never 0.
struct Sample {
    float red, green, blue, alpha, lum, dark;
};

Sample FromPacked(std::uint32_t packed)
{
    const float k = 0.003921569f;
    Sample s;
    s.red = static_cast<float>(packed & 0xFFu) * k;
    s.green = static_cast<float>((packed >> 8) & 0xFFu) * k;
    s.blue = static_cast<float>((packed >> 16) & 0xFFu) * k;
    s.alpha = static_cast<float>(packed >> 24) * k;
    s.lum = static_cast<float>((s.red + s.green + s.blue) * 0.333);
    s.dark = 1.0f - s.lum;
    return s;
}

Sample SampleAt(PixMapHandle hPixMap, double x, double y)
{
    return FromPacked(QPixMap_SafeGetPixel_BilinearInterpolatedSample32(hPixMap, x, y));
}

void SetFill(CGContextRef context, const color_4D& colour, float alpha)
{
    CGContextSetRGBFillColor(context, colour.red, colour.green, colour.blue, alpha);
}

void SetStroke(CGContextRef context, const color_4D& colour, float alpha)
{
    CGContextSetRGBStrokeColor(context, colour.red, colour.green, colour.blue, alpha);
}

color_4D ColourOf(const Sample& s)
{
    return color_4D(s.red, s.green, s.blue, s.alpha);
}

bool IsUsableRect(const rect_2D& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height) && r.size.width > 0 && r.size.height > 0;
}

// The corners of a hexagon of side s whose first corner is at (x, y), flat side down.
void HexagonCorners(float x, float y, float s, CGPoint corners[6])
{
    static const double cos30 = std::cos(3.14159265358979323846 / 6.0);
    const auto h = static_cast<float>(s * cos30);
    corners[0] = CGPointMake(x, y);
    corners[1] = CGPointMake(x + s, y);
    corners[2] = CGPointMake(x + 1.5f * s, y + h);
    corners[3] = CGPointMake(x + s, y + 2 * h);
    corners[4] = CGPointMake(x, y + 2 * h);
    corners[5] = CGPointMake(x - 0.5f * s, y + h);
}

// The hexagon filled, then stroked at `width` when that is above 0. Painted from its corners
// where the context can (the bytes of the path), else through the path, which fills and strokes
// as one path draws what filling a path and stroking a second, identical one drew.
template <class Paint>
void FillStrokeHexagon(CGContextRef context, Paint& paint, float x, float y, float s, float width)
{
    CGPoint corners[6];
    HexagonCorners(x, y, s, corners);
    if (width > 0)
        paint.LineWidth(width);
    const CGPathDrawingMode mode = width > 0 ? kCGPathFillStroke : kCGPathFill;
    if (CGContextPaintPolygonDirect(context, corners, 6, mode))
        return;
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, corners[0].x, corners[0].y);
    for (int i = 1; i < 6; ++i)
        CGContextAddLineToPoint(context, corners[i].x, corners[i].y);
    CGContextClosePath(context);
    CGContextDrawPath(context, mode);
}

// The colours and the line width the screen last set on the context, so that a mark sets only
// what differs from the mark before. Every value is set once before the first mark; nothing else
// changes them while the screen draws.
class MarkPaint {
public:
    MarkPaint(CGContextRef context, const color_4D& fill, const color_4D& stroke, float lineWidth)
        : mContext(context), mFill(fill), mStroke(stroke), mLineWidth(lineWidth)
    {
        SetFill(context, fill, fill.alpha);
        SetStroke(context, stroke, stroke.alpha);
        CGContextSetLineWidth(context, lineWidth);
    }

    void Fill(const color_4D& colour, float alpha)
    {
        if (Change(mFill, colour, alpha))
            SetFill(mContext, mFill, mFill.alpha);
    }
    void Stroke(const color_4D& colour, float alpha)
    {
        if (Change(mStroke, colour, alpha))
            SetStroke(mContext, mStroke, mStroke.alpha);
    }
    void LineWidth(float width)
    {
        if (width != mLineWidth) {
            mLineWidth = width;
            CGContextSetLineWidth(mContext, width);
        }
    }

private:
    // Compares the bits of the values as they were set (not as the context clamps them), so a
    // value is skipped only when the call would repeat the one before exactly.
    // Value by value, from the registers they are in (a compare of the bytes of the four would
    // first store them, and its wide loads then wait on the narrow stores).
    static bool Change(color_4D& kept, const color_4D& colour, float alpha)
    {
        const auto same = [](float a, float b) {
            return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
        };
        if (same(kept.red, colour.red) && same(kept.green, colour.green) &&
            same(kept.blue, colour.blue) && same(kept.alpha, alpha))
            return false;
        kept = color_4D(colour.red, colour.green, colour.blue, alpha);
        return true;
    }

    CGContextRef mContext;
    color_4D mFill;
    color_4D mStroke;
    float mLineWidth;
};

} // namespace

LayerHalftoneImage::~LayerHalftoneImage() = default;

bool LayerHalftoneImage::DrawWithExtentsSelf(CGContextRef in_context, const rect_2D& surfaceRect)
{
    SetFill(in_context, mFillColor, mFillColor.alpha);
    SetStroke(in_context, mStrokeColor, mStrokeColor.alpha);
    CGContextSetLineWidth(in_context, mStrokeSize);
    CGContextSetLineCap(in_context, kCGLineCapRound);
    // A count of 0 would give infinite cells and a negative one cells that walk away from the
    // edge they must reach: neither screen has any mark to draw.
    if (mObjectCount <= 0 || !std::isfinite(mObjectSize) || !IsUsableRect(surfaceRect))
        return true;
    if (mObjectType > 20)
        return DrawWithExtentsRadial(in_context, surfaceRect);
    return DrawWithExtentsRectangular(in_context, surfaceRect);
}

bool LayerHalftoneImage::DrawWithExtentsRectangular(CGContextRef ctx, const rect_2D& R)
{
    if (mObjectCount <= 0 || !std::isfinite(mObjectSize) || !IsUsableRect(R))
        return true;
    const int kind = mObjectType;
    const float W = QPixMap_Width(mhPixMap);
    const float H = QPixMap_Height(mhPixMap);
    const float cellW = R.size.width / static_cast<float>(mObjectCount);
    const float cellH = R.size.height / static_cast<float>(mObjectCount);
    const auto dotW = static_cast<float>(cellW * mObjectSize * 0.01);
    const auto dotH = static_cast<float>(cellH * mObjectSize * 0.01 * (4.0 / 3.0));
    const float right = R.origin.x + R.size.width;
    const float top = R.origin.y + R.size.height;

    std::unique_ptr<CoreGraphics::RoundRectPath> roundRect;
    if (kind >= 7 && kind <= 10)
        roundRect = std::make_unique<CoreGraphics::RoundRectPath>(CGRectMake(0, 0, dotW, dotH),
                                                                  dotW / 4, dotH / 4);
    const bool haveRoundRect = roundRect != nullptr && roundRect->GetPath() != nullptr;

    // A box of (dotW x f, dotH x f) centred in the dot box at (x, y).
    auto centred = [&](float x, float y, float f) {
        return CGRectMake(x + dotW * (1 - f) * 0.5f, y + dotH * (1 - f) * 0.5f, dotW * f, dotH * f);
    };

    // The layer's colours and line width as locals: the drawing calls could otherwise change
    // them for all the compiler knows, and each mark would read them again.
    const color_4D fillColour = mFillColor, strokeColour = mStrokeColor;
    const float strokeSize = mStrokeSize;
    MarkPaint paint(ctx, fillColour, strokeColour, strokeSize);
    // The picture is checked once, and each row of marks samples along one line of it.
    const QPixMapBilinearSampler32 sampler(mhPixMap);
    // A row's marks are drawn in runs: the run's cells are walked and sampled first, then drawn.
    // The samples do not depend on one another, so they overlap, where a sample taken between
    // two marks' drawing was waited on from its position to its darkness.
    constexpr int kRun = 64;
    float runX[kRun];
    std::uint32_t runSample[kRun];
    bool oddRow = false;
    for (float y = R.origin.y;;) {
        float walk = R.origin.x;
        if (oddRow && kind != 12)
            walk += cellW / 2;
        const float cy = y + dotH / 2;
        const QPixMapBilinearSampler32::RowPair pictureRows =
            sampler.RowsAt(H * (cy - R.origin.y) / R.size.height);
        for (bool rowDone = false; !rowDone;) {
            int run = 0;
            while (run < kRun) {
                runX[run] = walk;
                const float cx = walk + dotW / 2;
                runSample[run++] =
                    sampler.SampleAt(pictureRows, W * (cx - R.origin.x) / R.size.width);
                const float next = walk + cellW;
                // The second test ends a row whose cells are too small to move x at all.
                if (dotW + next > right || next == walk) {
                    rowDone = true;
                    break;
                }
                walk = next;
            }
            for (int i = 0; i < run; ++i) {
                const float x = runX[i];
                const float cx = x + dotW / 2;
                const Sample s = FromPacked(runSample[i]);
                const float fillAlpha = std::min(fillColour.alpha, s.alpha);
                const float strokeAlpha = std::min(strokeColour.alpha, s.alpha);
                const CGRect box = CGRectMake(x, y, dotW, dotH);
                // Each kind sets the colours it draws with; the paint skips what is already set.
                switch (kind) {
                case 1:
                    paint.Fill(fillColour, fillAlpha);
                    CGContextFillEllipseInRect(ctx, centred(x, y, s.dark));
                    break;
                case 2:
                    paint.Fill(fillColour, fillAlpha);
                    CGContextFillEllipseInRect(ctx, centred(x, y, s.lum));
                    break;
                case 3:
                    if (fillColour.alpha > 0) {
                        paint.Fill(fillColour, std::min(fillAlpha, s.lum));
                        CGContextFillEllipseInRect(ctx, box);
                    }
                    break;
                case 4:
                    paint.Fill(ColourOf(s), fillAlpha);
                    CGContextFillEllipseInRect(ctx, box);
                    break;
                case 6:
                    if (strokeColour.alpha > 0) {
                        paint.Stroke(strokeColour, std::min(strokeAlpha, s.lum));
                        CGContextStrokeEllipseInRect(ctx, box);
                    }
                    break;
                case 7:
                    paint.Stroke(strokeColour, strokeAlpha);
                    if (haveRoundRect)
                        roundRect->Stroke(ctx, s.dark * dotH * 0.66f, CGPointMake(cx, cy));
                    break;
                case 8:
                    paint.Stroke(strokeColour, strokeAlpha);
                    if (haveRoundRect)
                        roundRect->Stroke(ctx, s.lum * dotH * 0.66f, CGPointMake(cx, cy));
                    break;
                case 9:
                    paint.Fill(fillColour, std::min(fillAlpha, s.lum));
                    paint.Stroke(strokeColour, std::min(strokeAlpha, s.lum));
                    if (haveRoundRect && fillColour.alpha > 0)
                        roundRect->Draw(ctx, CGPointMake(x, y), strokeSize);
                    break;
                case 10:
                    paint.Fill(ColourOf(s), fillAlpha);
                    if (haveRoundRect)
                        roundRect->Draw(ctx, CGPointMake(x, y), 0);
                    break;
                case 11:
                    paint.Fill(fillColour, fillAlpha);
                    CGContextFillRect(ctx, centred(x, y, s.dark));
                    break;
                case 12:
                    if (fillColour.alpha > 0) {
                        paint.Fill(fillColour, std::min(fillAlpha, s.lum));
                        CGContextFillRect(ctx, box);
                    }
                    break;
                case 13:
                    paint.Fill(ColourOf(s), fillAlpha);
                    CGContextFillRect(ctx, box);
                    break;
                case 14:
                    paint.Stroke(strokeColour, strokeAlpha);
                    CGContextStrokeRect(ctx, centred(x, y, s.dark));
                    break;
                case 15:
                    if (strokeColour.alpha > 0) {
                        paint.Stroke(strokeColour, std::min(strokeAlpha, s.lum));
                        CGContextStrokeRect(ctx, box);
                    }
                    break;
                case 16:
                    paint.Fill(fillColour, fillAlpha);
                    paint.Stroke(strokeColour, strokeAlpha);
                    FillStrokeHexagon(ctx, paint, cx, cy, dotW / 2, s.dark * strokeSize);
                    break;
                case 17:
                    if (fillColour.alpha > 0) {
                        paint.Fill(fillColour, std::min(fillAlpha, s.lum));
                        paint.Stroke(strokeColour, std::min(strokeAlpha, s.lum));
                        FillStrokeHexagon(ctx, paint, x, y, dotW / 2, strokeSize);
                    }
                    break;
                case 18:
                    paint.Fill(ColourOf(s), fillAlpha);
                    paint.Stroke(ColourOf(s), fillAlpha);
                    FillStrokeHexagon(ctx, paint, x, y, dotW / 2, strokeSize);
                    break;
                case 19:
                case 20: {
                    if (kind == 19) {
                        paint.Stroke(strokeColour, strokeAlpha);
                        paint.LineWidth(s.dark * dotH);
                    } else {
                        paint.LineWidth(dotH / 2);
                        paint.Stroke(strokeColour, std::min(strokeAlpha, s.dark));
                    }
                    const CGPoint line[2] = {CGPointMake(x, y + dotH / 2),
                                             CGPointMake(x + dotW, y + dotH / 2)};
                    CGContextStrokeLineSegments(ctx, line, 2);
                    break;
                }
                default: // 5, 0 and negative kinds
                    paint.Stroke(strokeColour, strokeAlpha);
                    CGContextStrokeEllipseInRect(ctx, centred(x, y, s.dark));
                    break;
                }
            }
        }
        const float next = y + cellH;
        if (dotH + next > top || next == y)
            break;
        y = next;
        oddRow = !oddRow;
    }
    return true;
}

bool LayerHalftoneImage::DrawWithExtentsRadial(CGContextRef ctx, const rect_2D& R)
{
    if (mObjectCount <= 0 || !std::isfinite(mObjectSize) || !IsUsableRect(R))
        return true;
    const int kind = mObjectType;
    const float W = QPixMap_Width(mhPixMap);
    const float H = QPixMap_Height(mhPixMap);
    const float size = std::max(mObjectSize, 30.0f);
    const auto sf = static_cast<float>(size * 0.01);
    const int n = std::min(mObjectCount, 90);
    const float half = std::max(R.size.width, R.size.height) / 2;
    const float step = std::max(sf * (2.0f / static_cast<float>(n)) * half, 0.5f);
    const int rings = static_cast<int>(half / step);

    if (kind == 21)
        CGContextSetLineCap(ctx, kCGLineCapRound);
    else if (kind == 22 || kind == 23)
        CGContextSetLineCap(ctx, kCGLineCapButt);
    float lineWidth = kind == 21 ? step * 0.66f : mStrokeSize;
    MarkPaint paint(ctx, mFillColor, mStrokeColor, lineWidth);
    const double degrees = 3.14159265358979323846 / 180.0;

    for (int k = 0; k < rings; ++k) {
        const float r = static_cast<float>(k) * step;
        if (r > half)
            break;
        const int segments = 6 * k + 1;
        const float arc = 360.0f / static_cast<float>(segments);
        for (int j = 0; j < segments; ++j) {
            const float a0 = static_cast<float>(j) * arc;
            const float a1 =
                j == segments - 1 ? 360.0f : std::min(static_cast<float>(j + 1) * arc, 360.0f);
            const float m = std::clamp((a0 + a1) / 2, 0.0f, 360.0f);
            const double theta = (m - 180.0f) * degrees;
            // One unit off the arc's midpoint in y, as the screen has always sampled.
            const Sample s =
                SampleAt(mhPixMap, W * (r * std::sin(theta) - R.origin.x) / R.size.width,
                         H * (1 - r * std::cos(theta) - R.origin.y) / R.size.height);
            if (kind == 21) {
                lineWidth = s.dark * step * 1.33f;
                paint.Stroke(mStrokeColor, std::min(mStrokeColor.alpha, s.alpha));
            } else if (kind == 22) {
                paint.Stroke(mStrokeColor, std::min({mStrokeColor.alpha, s.dark, s.alpha}));
            } else {
                paint.Stroke(ColourOf(s), std::min(s.alpha, mStrokeColor.alpha));
            }
            paint.LineWidth(lineWidth);
            CGContextBeginPath(ctx);
            CGContextAddArc(ctx, 0, 0, r, static_cast<CGFloat>((a1 + 90) * degrees),
                            static_cast<CGFloat>((a0 + 90) * degrees), 1);
            if (lineWidth > 0)
                CGContextStrokePath(ctx);
        }
    }
    return true;
}
