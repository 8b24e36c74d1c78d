// The slider: an NSControl whose cell keeps the value as a double inside its range, with a
// QSlider as its face. The face is integer; when only tick values are allowed its steps are the
// ticks, otherwise it has kFaceSteps steps over the range. A click on the face jumps the knob to
// the mouse and tracks the drag with Qt's own tracking; the action goes out on every move when
// the slider is continuous and once more on the release.
//
// Vertical when the slider is taller than wide. Takes no keyboard focus. Main thread only.
#pragma once

#include "AppKit/NSControl.h"
#include "AppKit/NSSliderCell.h"

class QSlider;

class NSSlider : public NSControl {
    Q_OBJECT
public:
    static constexpr int kFaceSteps = 10000;

    explicit NSSlider(QWidget* parent = nullptr);
    ~NSSlider() override;

    NSSliderCell* sliderCell() const { return static_cast<NSSliderCell*>(cell()); }
    // The native face (for tests and painting).
    QSlider* face() const { return mFace; }

    Q_INVOKABLE double minValue() const { return sliderCell()->minValue(); }
    Q_INVOKABLE void setMinValue(double value);
    Q_INVOKABLE double maxValue() const { return sliderCell()->maxValue(); }
    Q_INVOKABLE void setMaxValue(double value);
    Q_INVOKABLE int numberOfTickMarks() const { return sliderCell()->numberOfTickMarks(); }
    Q_INVOKABLE void setNumberOfTickMarks(int count);
    Q_INVOKABLE bool allowsTickMarkValuesOnly() const;
    Q_INVOKABLE void setAllowsTickMarkValuesOnly(bool only);
    Q_INVOKABLE int tickMarkPosition() const { return sliderCell()->tickMarkPosition(); }
    Q_INVOKABLE void setTickMarkPosition(int position);
    Q_INVOKABLE bool isVertical() const { return height() > width(); }
    // The tint (NSControlTint) colours the face's filled groove.
    Q_INVOKABLE void setControlTint(int tint);
    Q_INVOKABLE int controlTint() const { return sliderCell()->controlTint(); }
    Q_INVOKABLE void setControlSize(int size) { sliderCell()->setControlSize(size); }
    Q_INVOKABLE int controlSize() const { return sliderCell()->controlSize(); }

    // YES: a click in an inactive window moves the slider at once.
    bool acceptsFirstMouse(NSEvent* event) override;
    Q_INVOKABLE virtual bool acceptsFirstMouse(QObject* event) const;

    // mouseDown: called on the press, before any tracking (the press reaches the face first;
    // the slider hands it here as an NSEvent). The base starts the face's tracking; an override
    // that does not call it swallows the click.
    void mouseDown(NSEvent* event) override;

protected:
    void valueChanged() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFace();
    void faceMoved(int position);

    QSlider* mFace;
    bool mUpdatingFace = false;
    bool mPassPressToFace = false;
    bool mTracking = false; // a click on the face is being tracked
};
