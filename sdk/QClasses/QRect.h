// QuickDraw geometry values: rectangles, points and sizes of 16-bit values.
#pragma once

#include "QuickTime/QuickDraw.h"

// The design's names are kept, inside a namespace of their own: Qt declares global classes
// QRect, QPoint and QSize, and the toolkit and the application include both.
namespace QClasses {

struct QSize {
    SInt16 width = 0;
    SInt16 height = 0;

    QSize() = default;
    QSize(SInt16 w, SInt16 h) : width(w), height(h) {}
};

// A QuickDraw Point: vertical first. A size travels as (height, width).
struct QPoint : Point {
    QPoint() : Point{0, 0} {}
    QPoint(SInt16 v, SInt16 h) : Point{v, h} {}
    QPoint(const Point& p) : Point(p) {}
    explicit QPoint(const QSize& size) : Point{size.height, size.width} {}
};

// A QuickDraw Rect in QuickDraw order: top, left, bottom, right.
struct QRect : Rect {
    // Placement codes of GetRelativeRectWithin. Codes 0 to 3 measure from this rectangle's own
    // edges; 4 to 7 (and any other value) measure edge offsets from (0, 0), so they agree with
    // 0 to 3 only for a rectangle whose top-left is (0, 0).
    enum RelativePosition : int {
        kTopLeft = 0,
        kTopRight = 1,
        kBottomLeft = 2,
        kBottomRight = 3,
        kTopCenter = 4,
        kLeftCenter = 5,
        kRightCenter = 6,
        kBottomCenter = 7,
    };

    QRect() : Rect{0, 0, 0, 0} {}
    QRect(SInt16 t, SInt16 l, SInt16 b, SInt16 r) : Rect{t, l, b, r} {}
    QRect(const Rect& r) : Rect(r) {}

    SInt16 Width() const { return static_cast<SInt16>(right - left); }
    SInt16 Height() const { return static_cast<SInt16>(bottom - top); }

    // (bottom - top, right - left).
    Point Dimensions() const { return Point{Height(), Width()}; }
    bool IsSameSize(const QRect& other) const
    {
        return Width() == other.Width() && Height() == other.Height();
    }

    // Becomes `outer` inset by half the difference to width × height on each side (halves
    // truncated toward zero: an odd difference leaves the result one larger than asked).
    void CenterIn(const QRect& outer, SInt16 width, SInt16 height);
    // A rectangle of r's size centred in this one (halves truncated toward zero).
    QRect GetCenteredRectWithin(const QRect& r) const;
    // A rectangle of (scale × height, scale × width), each truncated, centred in this one.
    QRect GetCenteredRectScaled(const float& scale) const;
    // A rectangle of the given size placed by `position` with `inset` from the edges.
    QRect GetRelativeRectWithin(const QSize& size, RelativePosition position, SInt16 inset) const;
    QRect GetRelativeRectWithin(const QRect& size, RelativePosition position, SInt16 inset) const;
};

} // namespace QClasses
