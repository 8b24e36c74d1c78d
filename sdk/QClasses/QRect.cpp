/*
 * Places rectangles inside or against another one, working in int and narrowing to 16 bits only
 * when the result is stored. The scaled and the edge-anchored placements both rely on
 * GetCenteredRectWithin for their centring.
 */
#include "QClasses/QRect.h"

#include "QuickTime/SaturatingCast.h"

namespace {

// Keeps the low 16 bits, so a coordinate out of range wraps instead of being limited: 40000
// becomes -25536.
SInt16 S16(int v)
{
    return static_cast<SInt16>(v);
}

} // namespace

namespace QClasses {

void QRect::CenterIn(const QRect& outer, SInt16 width, SInt16 height)
{
    // Both edges move by the same half: 50 in an outer width of 101 gives dx 25, so the edges are
    // 25 and 76. A size larger than `outer` gives a negative half and overhangs it.
    const int dx = (outer.Width() - width) / 2;
    const int dy = (outer.Height() - height) / 2;
    top = S16(outer.top + dy);
    left = S16(outer.left + dx);
    bottom = S16(outer.bottom - dy);
    right = S16(outer.right - dx);
}

QRect QRect::GetCenteredRectWithin(const QRect& r) const
{
    const int t = top + (Height() - r.Height()) / 2;
    const int l = left + (Width() - r.Width()) / 2;
    // The far edges come from the near ones plus r's size, so the size stays exact even for odd
    // differences: 50 in 101 spans 25 to 75.
    return QRect(S16(t), S16(l), S16(t + r.Height()), S16(l + r.Width()));
}

QRect QRect::GetCenteredRectScaled(const float& scale) const
{
    const SInt16 h = SaturatingCast<SInt16>(scale * static_cast<float>(Height()));
    const SInt16 w = SaturatingCast<SInt16>(scale * static_cast<float>(Width()));
    return GetCenteredRectWithin(QRect(0, 0, h, w));
}

QRect QRect::GetRelativeRectWithin(const QSize& size, RelativePosition position, SInt16 inset) const
{
    const int w = size.width, h = size.height, n = inset;
    const QRect centred = GetCenteredRectWithin(QRect(0, 0, size.height, size.width));
    int t = n, l = n;
    switch (position) {
    case kTopLeft:
        t = top + n;
        l = left + n;
        break;
    case kTopRight:
        t = top + n;
        l = right - n - w;
        break;
    case kBottomLeft:
        t = bottom - n - h;
        l = left + n;
        break;
    case kBottomRight:
        t = bottom - n - h;
        l = right - n - w;
        break;
    case kTopCenter:
        t = n;
        l = centred.left;
        break;
    case kLeftCenter:
        t = centred.top;
        l = n;
        break;
    case kRightCenter:
        t = centred.top;
        // With left 100, right 300, width 50 and inset 10 this gives 140, while kTopRight gives
        // 240.
        l = Width() - n - w;
        break;
    case kBottomCenter:
        t = Height() - n - h;
        l = centred.left;
        break;
    default:
        break;
    }
    return QRect(S16(t), S16(l), S16(t + h), S16(l + w));
}

QRect QRect::GetRelativeRectWithin(const QRect& size, RelativePosition position, SInt16 inset) const
{
    return GetRelativeRectWithin(QSize(size.Width(), size.Height()), position, inset);
}

} // namespace QClasses
