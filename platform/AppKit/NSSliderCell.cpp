/*
 * Holds a slider's value and settings, draws them, and follows the mouse. The setters that can
 * affect the value pass it through clampedValue, so it stays inside the range and, when asked, on
 * a tick. Tracking turns a point into a value with valueForPoint, stores it through setDoubleValue
 * and then sends the action. Painting goes the other way, from the value to a whole-number
 * position that the style can draw.
 */
#include "AppKit/NSSliderCell.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPaintSteps = 10000;

} // namespace

NSSliderCell::NSSliderCell(QObject* parent) : NSCell(parent)
{
    mContinuous = true;
}

double NSSliderCell::clampedValue(double value) const
{
    // NaN compares false with everything, so the min and max below would let it through.
    if (std::isnan(value))
        return mMinValue;
    // The upper bound is never taken below the minimum: with a minimum of 5 and a maximum of 2,
    // every value becomes 5.
    value = std::min(std::max(value, mMinValue), std::max(mMaxValue, mMinValue));
    if (mTickValuesOnly && mTickMarks > 0)
        value = closestTickMarkValueToValue(value);
    return value;
}

void NSSliderCell::setMinValue(double value)
{
    mMinValue = value;
    // A value moved by a new bound is not restored later. With 0.5 in a range of 0 to 1, a minimum
    // of 10 makes it 10, and a maximum of 20 then leaves it at 10. Set the range before the value.
    mValue = clampedValue(mValue);
}

void NSSliderCell::setMaxValue(double value)
{
    mMaxValue = value;
    mValue = clampedValue(mValue);
}

void NSSliderCell::setDoubleValue(double value)
{
    mValue = clampedValue(value);
}

void NSSliderCell::setObjectValue(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    setDoubleValue(ok ? number : 0.0);
}

int NSSliderCell::intValue() const
{
    // Saturating, as the value may be any double of the range.
    if (mValue >= 2147483647.0)
        return 2147483647;
    // Casting a double outside int's range is undefined, hence the two limits. The lowest int is
    // written as a difference because 2147483648 does not fit an int.
    if (mValue <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(mValue);
}

QString NSSliderCell::stringValue() const
{
    // The shortest form that reads back as the same double, with a point as the decimal sign
    // whatever the user's locale, so setStringValue can parse it.
    return QLocale::c().toString(mValue, 'g', QLocale::FloatingPointShortest);
}

void NSSliderCell::setStringValue(const QString& value)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(value.trimmed(), &ok);
    setDoubleValue(ok ? number : 0.0);
}

void NSSliderCell::setNumberOfTickMarks(int count)
{
    mTickMarks = std::max(count, 0);
    mValue = clampedValue(mValue);
}

void NSSliderCell::setAllowsTickMarkValuesOnly(bool only)
{
    mTickValuesOnly = only;
    mValue = clampedValue(mValue);
}

double NSSliderCell::tickMarkValueAtIndex(int index) const
{
    // Returning here avoids a division by zero for one tick and an upper clamp bound of -1 for
    // none.
    if (mTickMarks <= 1)
        return mMinValue;
    index = std::clamp(index, 0, mTickMarks - 1);
    return mMinValue + (mMaxValue - mMinValue) * index / (mTickMarks - 1);
}

double NSSliderCell::closestTickMarkValueToValue(double value) const
{
    if (mTickMarks <= 0)
        return value;
    if (mTickMarks == 1 || mMaxValue <= mMinValue)
        return mMinValue;
    const double step = (mMaxValue - mMinValue) / (mTickMarks - 1);
    // With 5 ticks over 0 to 10 the step is 2.5, so 6 gives 2.4, index 2 and the value 5. The
    // index is clamped while still a double, so a far-off value cannot overflow the cast.
    const double index = std::round((value - mMinValue) / step);
    return tickMarkValueAtIndex(static_cast<int>(std::clamp(index, 0.0, mTickMarks - 1.0)));
}

NSSize NSSliderCell::cellSize() const
{
    switch (mControlSize) {
    case NSMiniControlSize:
        return NSMakeSize(40, 12);
    case NSSmallControlSize:
        return NSMakeSize(40, 15);
    default:
        return NSMakeSize(40, 21);
    }
}

double NSSliderCell::valueForPoint(NSPoint point, NSRect frame) const
{
    const double knob =
        std::min(mVertical ? frame.size.width : frame.size.height, static_cast<CGFloat>(12));
    double fraction;
    if (mVertical) {
        const double travel = std::max(frame.size.height - knob, 1.0);
        fraction = (point.y - frame.origin.y - knob / 2) / travel;
    } else {
        // In a frame 112 wide and 20 high the knob is 12 and the travel 100, so a point 56 from
        // the left gives (56 - 6) / 100 = 0.5. The floor of 1 avoids dividing by zero in a narrow
        // frame.
        const double travel = std::max(frame.size.width - knob, 1.0);
        fraction = (point.x - frame.origin.x - knob / 2) / travel;
    }
    fraction = std::clamp(fraction, 0.0, 1.0);
    return clampedValue(mMinValue + fraction * (mMaxValue - mMinValue));
}

void NSSliderCell::paintWithFrame(const QRectF& frame, QPainter& painter, QWidget* view) const
{
    // The style is handed a rect at the origin and the painter moved to the frame: Qt's styles
    // place the tick marks from the rect's size alone, so a frame away from (0,0) would leave
    // them at the left of the view while the groove and knob sit in the frame.
    const QRect aligned = frame.toAlignedRect();
    QStyleOptionSlider option;
    option.rect = QRect(QPoint(0, 0), aligned.size());
    option.orientation = mVertical ? Qt::Vertical : Qt::Horizontal;
    option.state = QStyle::State_None;
    if (mEnabled)
        option.state |= QStyle::State_Enabled;
    if (!mVertical)
        option.state |= QStyle::State_Horizontal;
    option.minimum = 0;
    option.maximum = kPaintSteps;
    const double range = mMaxValue - mMinValue;
    const double fraction = range > 0 ? (mValue - mMinValue) / range : 0.0;
    option.sliderPosition =
        static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kPaintSteps));
    option.sliderValue = option.sliderPosition;
    // Puts the minimum at the bottom of a vertical slider, matching valueForPoint.
    option.upsideDown = mVertical;
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    if (mTickMarks > 1) {
        option.subControls |= QStyle::SC_SliderTickmarks;
        option.tickPosition =
            mTickPosition == NSTickMarkAbove ? QSlider::TicksAbove : QSlider::TicksBelow;
        option.tickInterval = kPaintSteps / (mTickMarks - 1);
    }
    if (mHighlighted)
        option.activeSubControls = QStyle::SC_SliderHandle;
    if (mControlTint != NSDefaultControlTint)
        option.palette.setColor(QPalette::Highlight, NSColorForControlTint(mControlTint));
    QStyle* style = view != nullptr ? view->style() : QApplication::style();
    painter.save();
    painter.translate(aligned.topLeft());
    style->drawComplexControl(QStyle::CC_Slider, &option, &painter, view);
    painter.restore();
}

void NSSliderCell::startTracking(NSPoint point, NSRect frame)
{
    mHighlighted = true;
    setDoubleValue(valueForPoint(point, frame));
    if (mContinuous)
        sendAction(actionSender());
}

void NSSliderCell::continueTracking(NSPoint point, NSRect frame)
{
    // Compared after clamping and snapping, so moves that stay on one tick or beyond an end send
    // nothing.
    const double before = mValue;
    setDoubleValue(valueForPoint(point, frame));
    if (mContinuous && mValue != before)
        sendAction(actionSender());
}

void NSSliderCell::stopTracking(NSPoint, NSRect, bool)
{
    // The value stays where the last tracking call left it; the release point is not used.
    mHighlighted = false;
    sendAction(actionSender());
}
