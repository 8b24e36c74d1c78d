// The fine slider: one control made of a gross slider, which sets a fraction of the control's
// range, and a fine slider, which moves the value by at most a quarter of a percent of the
// range either way about its centre. The control has its own value range (minValue..maxValue,
// 0..1 until its owner sets one); the inner sliders run from 0 to 1 and their raw values are
// read as fractions.
//
// Moving either inner slider reports to the control's target with the control itself as the
// object, waiting; moving the gross slider recentres the fine one first. The control answers
// the slider messages by name (minValue, setDoubleValue:, normalValue, resetRangeValue...), so
// it can stand where a slider is expected.
//
// Main thread only.
#pragma once

#include "AppKit/NSSlider.h"
#include "CocoaX/NSUITargetActionView.h"

#include <QPointer>

class NSUIFineSlider : public NSUITargetActionView {
    Q_OBJECT
public:
    explicit NSUIFineSlider(QWidget* parent = nullptr);
    ~NSUIFineSlider() override;

    // Outlets: the fine-adjust slider and the coarse slider (both 0..1).
    QPointer<NSSlider> _Fine;
    QPointer<NSSlider> _Gross;

    // Starts with range 0..1, both inner sliders at their centre, disabled.
    Q_INVOKABLE void awakeFromNib();
    Q_INVOKABLE void resetRangeValue();

    // The range. Setting a bound moves neither inner slider.
    Q_INVOKABLE double minValue() const { return _minValue; }
    Q_INVOKABLE double maxValue() const { return _maxValue; }
    Q_INVOKABLE void setMinValue(double value) { _minValue = value; }
    Q_INVOKABLE void setMaxValue(double value) { _maxValue = value; }
    Q_INVOKABLE double rangeDoubleValue() const { return _maxValue - _minValue; }
    // At most the maximum, then at least the minimum.
    Q_INVOKABLE double clampedDoubleValue(double value) const;
    // (fine - 0.5) / 200 x range.
    Q_INVOKABLE double fineDoubleValue() const;

    // gross x range + minimum + the fine offset, clamped to the range.
    double doubleValue() const override;
    // Centres the fine slider and sets the gross slider to the clamped value's fraction of the
    // range (0 for an empty range).
    void setDoubleValue(double value) override;
    float floatValue() const override { return static_cast<float>(doubleValue()); }
    void setFloatValue(float value) override { setDoubleValue(value); }
    void takeFloatValueFrom(QObject* sender) override;
    void takeDoubleValueFrom(QObject* sender) override;

    // The value as a fraction of the range (0 for an empty range), so that setNormalValue: of
    // what normalValue answers leaves the value where it was.
    Q_INVOKABLE double normalValue() const;
    // Centres the fine slider and sets the gross slider to `value` clamped to 0..1.
    Q_INVOKABLE void setNormalValue(double value);
    Q_INVOKABLE void takeNormalValueFrom(QObject* sender);

    // The control's own enabled flag, which enables or disables both inner sliders.
    Q_INVOKABLE bool isEnabled() const { return _enabled; }
    Q_INVOKABLE void setEnabled(bool enabled);

    // The inner sliders' actions.
    Q_INVOKABLE void fineSliderChanged(QObject* sender);
    Q_INVOKABLE void grossSliderChanged(QObject* sender);

private:
    double _minValue = 0;
    double _maxValue = 1;
    bool _enabled = false;
};

// Builds a fine slider of `frame`: the gross slider across the top half, the fine slider
// centred below it at half the width, both continuous over 0..1 with their actions set, then
// awakeFromNib.
NSUIFineSlider* NSUIFineSlider_Build(NSRect frame, QWidget* parent = nullptr);

bool import_NSUIFineSlider();
