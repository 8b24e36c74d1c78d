// The progress indicator: a determinate bar over a QProgressBar. The value is a double kept in
// minValue..maxValue (0..100 by default); the bar shows it in thousandths of the range. The
// control tint is kept for whoever asks (the bar draws in the style's colours).
//
// Main thread only.
#pragma once

#include "AppKit/NSView.h"

class QProgressBar;

class NSProgressIndicator : public NSView {
    Q_OBJECT
public:
    explicit NSProgressIndicator(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    ~NSProgressIndicator() override;

    QProgressBar* progressBar() const { return mBar; }

    Q_INVOKABLE double doubleValue() const { return mValue; }
    // Clamped to the range; NaN gives the minimum.
    Q_INVOKABLE void setDoubleValue(double value);
    Q_INVOKABLE double minValue() const { return mMinValue; }
    Q_INVOKABLE double maxValue() const { return mMaxValue; }
    Q_INVOKABLE void setMinValue(double value);
    Q_INVOKABLE void setMaxValue(double value);
    Q_INVOKABLE int controlTint() const { return mControlTint; }
    Q_INVOKABLE void setControlTint(int tint) { mControlTint = tint; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showValue();

    QProgressBar* mBar;
    double mValue = 0;
    double mMinValue = 0;
    double mMaxValue = 100;
    int mControlTint = 0;
};
