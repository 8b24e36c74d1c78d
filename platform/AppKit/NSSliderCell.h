// The slider cell: a slider's settings and its value, a double kept inside its range (the
// integer face of a slider view only shows it), drawn with the style's slider and tracked by its
// host view.
//
// Main thread only.
#pragma once

#include "AppKit/NSCell.h"

enum NSTickMarkPosition : int {
    NSTickMarkBelow = 0,
    NSTickMarkAbove = 1,
    NSTickMarkLeft = NSTickMarkAbove,
    NSTickMarkRight = NSTickMarkBelow,
};

class NSSliderCell : public NSCell {
    Q_OBJECT
public:
    explicit NSSliderCell(QObject* parent = nullptr);

    // The range. Setting a bound keeps the value inside the new range.
    Q_INVOKABLE double minValue() const { return mMinValue; }
    Q_INVOKABLE void setMinValue(double value);
    Q_INVOKABLE double maxValue() const { return mMaxValue; }
    Q_INVOKABLE void setMaxValue(double value);

    // The value: clamped to the range (an inverted range clamps to the minimum), snapped to the
    // closest tick when only tick values are allowed; NaN gives the minimum.
    double doubleValue() const override { return mValue; }
    void setDoubleValue(double value) override;
    QVariant objectValue() const override { return mValue; }
    void setObjectValue(const QVariant& value) override;
    int intValue() const override;
    float floatValue() const override { return static_cast<float>(mValue); }
    QString stringValue() const override;
    void setIntValue(int value) override { setDoubleValue(value); }
    void setFloatValue(float value) override { setDoubleValue(value); }
    void setStringValue(const QString& value) override;

    Q_INVOKABLE int numberOfTickMarks() const { return mTickMarks; }
    // A negative count is 0. The value snaps again when only tick values are allowed.
    Q_INVOKABLE void setNumberOfTickMarks(int count);
    Q_INVOKABLE bool allowsTickMarkValuesOnly() const { return mTickValuesOnly; }
    Q_INVOKABLE void setAllowsTickMarkValuesOnly(bool only);
    Q_INVOKABLE int tickMarkPosition() const { return mTickPosition; }
    Q_INVOKABLE void setTickMarkPosition(int position) { mTickPosition = position; }
    // The value of tick `index` (minimum for a single tick); the closest tick's value to a value
    // (the value itself without ticks).
    double tickMarkValueAtIndex(int index) const;
    double closestTickMarkValueToValue(double value) const;

    // Vertical when its frame is taller than wide (set by the host).
    bool isVertical() const { return mVertical; }
    void setVertical(bool vertical) { mVertical = vertical; }

    // A mini cell is 12 high, a small 15, a regular 21; 40 wide.
    NSSize cellSize() const override;

    // The value at a point of the frame (both y up, in the view's bounds): the knob's centre
    // travels across the frame less half a knob at each end, left to right, or bottom to top
    // when vertical.
    double valueForPoint(NSPoint point, NSRect frame) const;

    // Tracking moves the value to the mouse; a continuous cell sends its action on each move,
    // every cell once more on the release.
    void startTracking(NSPoint point, NSRect frame) override;
    void continueTracking(NSPoint point, NSRect frame) override;
    void stopTracking(NSPoint point, NSRect frame, bool inside) override;

protected:
    void paintWithFrame(const QRectF& frame, QPainter& painter, QWidget* view) const override;

private:
    double clampedValue(double value) const;

    double mMinValue = 0;
    double mMaxValue = 1;
    double mValue = 0;
    int mTickMarks = 0;
    int mTickPosition = NSTickMarkBelow;
    bool mTickValuesOnly = false;
    bool mVertical = false;
};
