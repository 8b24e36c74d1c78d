/*
 * Keeps a QSlider and a slider cell in step. The cell holds the real value as a double; updateFace
 * turns it into an integer face position, and faceMoved turns a face position back into a cell
 * value, with mUpdatingFace keeping the first from setting off the second. A left press on the
 * face is caught by eventFilter and handed to mouseDown, and it reaches the face only if mouseDown
 * sets mPassPressToFace. mTracking then marks the drag until the release, which sends the final
 * action.
 */
#include "AppKit/NSSlider.h"

#include "AppKit/NSEvent.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {

// A click on the groove jumps the knob to the mouse, as the platform's sliders do, and then
// drags it; Qt's own default is a page step.
class JumpToClickStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* SharedJumpStyle()
{
    // One proxy is shared by the sliders. QWidget::setStyle does not take ownership, so the style
    // is parented to the application, which must exist before the first slider is made.
    static QStyle* style = [] {
        auto* proxy = new JumpToClickStyle;
        proxy->setParent(qApp);
        return proxy;
    }();
    return style;
}

} // namespace

NSSlider::NSSlider(QWidget* parent) : NSControl(new NSSliderCell, parent), mFace(new QSlider(this))
{
    mFace->setStyle(SharedJumpStyle());
    mFace->setFocusPolicy(Qt::NoFocus);
    // With tracking on, valueChanged comes during the drag and not just at its end, which a
    // continuous slider needs.
    mFace->setTracking(true);
    mFace->installEventFilter(this);
    connect(mFace, &QSlider::valueChanged, this, &NSSlider::faceMoved);
    updateFace();
}

NSSlider::~NSSlider() = default;

void NSSlider::setMinValue(double value)
{
    sliderCell()->setMinValue(value);
    updateFace();
}

void NSSlider::setMaxValue(double value)
{
    sliderCell()->setMaxValue(value);
    updateFace();
}

void NSSlider::setNumberOfTickMarks(int count)
{
    sliderCell()->setNumberOfTickMarks(count);
    updateFace();
}

bool NSSlider::allowsTickMarkValuesOnly() const
{
    return sliderCell()->allowsTickMarkValuesOnly();
}

void NSSlider::setAllowsTickMarkValuesOnly(bool only)
{
    sliderCell()->setAllowsTickMarkValuesOnly(only);
    updateFace();
}

void NSSlider::setTickMarkPosition(int position)
{
    sliderCell()->setTickMarkPosition(position);
    updateFace();
}

void NSSlider::setControlTint(int tint)
{
    sliderCell()->setControlTint(tint);
    mFace->setPalette(NSPaletteForControlTint(mFace->palette(), tint));
}

bool NSSlider::acceptsFirstMouse(NSEvent*)
{
    return true;
}

bool NSSlider::acceptsFirstMouse(QObject*) const
{
    return true;
}

void NSSlider::mouseDown(NSEvent*)
{
    mPassPressToFace = true;
}

void NSSlider::valueChanged()
{
    updateFace();
}

void NSSlider::resizeEvent(QResizeEvent* event)
{
    NSControl::resizeEvent(event);
    mFace->setGeometry(rect());
    // A square slider is horizontal. The cell must have its direction before updateFace copies it
    // to the face.
    sliderCell()->setVertical(height() > width());
    updateFace();
}

bool NSSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mFace && (event->type() == QEvent::MouseButtonPress ||
                             event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !isEnabled())
            return false;
        mPassPressToFace = false;
        const auto made = NSEvent::fromQMouseEvent(
            NSLeftMouseDown, mouse, mFace, event->type() == QEvent::MouseButtonDblClick ? 2 : 1);
        NSEventDispatchScope scope(made.get());
        mouseDown(made.get());
        // An override that leaves the flag clear also leaves mTracking false, so a swallowed press
        // sends no action on its release.
        mTracking = mPassPressToFace;
        return !mPassPressToFace;
    }
    if (watched == mFace && event->type() == QEvent::MouseButtonRelease && mTracking &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The face ends its drag first (its last move), then the release reports once.
        mFace->removeEventFilter(this);
        // With the filter off, the resent release goes to the face without coming back here.
        // mTracking is still true, so a last move of a non-continuous slider stays silent until
        // the action below.
        QCoreApplication::sendEvent(mFace, event);
        mFace->installEventFilter(this);
        mTracking = false;
        sendAction(action(), target());
        return true;
    }
    return NSControl::eventFilter(watched, event);
}

void NSSlider::updateFace()
{
    const NSSliderCell* c = sliderCell();
    // setRange and setValue can emit valueChanged. Without this flag faceMoved would write the
    // rounded position back, turning 0.33333 in a range of 0 to 1 into 0.3333, and could send an
    // action.
    mUpdatingFace = true;
    const bool ticksOnly = c->allowsTickMarkValuesOnly() && c->numberOfTickMarks() > 0;
    // Five ticks make 4 steps, so position 3 is the fourth tick. A single tick makes 0 steps, and
    // the face cannot move.
    const int steps = ticksOnly ? std::max(c->numberOfTickMarks() - 1, 0) : kFaceSteps;
    mFace->setOrientation(c->isVertical() ? Qt::Vertical : Qt::Horizontal);
    mFace->setRange(0, steps);
    mFace->setPageStep(ticksOnly ? 1 : kFaceSteps / 10);
    mFace->setSingleStep(1);
    if (c->numberOfTickMarks() > 1) {
        mFace->setTickInterval(std::max(steps / (c->numberOfTickMarks() - 1), 1));
        const bool above = c->tickMarkPosition() == NSTickMarkAbove;
        mFace->setTickPosition(above ? QSlider::TicksAbove : QSlider::TicksBelow);
    } else {
        mFace->setTickPosition(QSlider::NoTicks);
    }
    const double range = c->maxValue() - c->minValue();
    const double fraction = range > 0 ? (c->doubleValue() - c->minValue()) / range : 0.0;
    // A value of 2.5 in a range of 0 to 10 is a fraction of 0.25, which is position 2500 of 10000.
    mFace->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * steps)));
    mUpdatingFace = false;
}

void NSSlider::faceMoved(int position)
{
    if (mUpdatingFace)
        return;
    NSSliderCell* c = sliderCell();
    const int steps = mFace->maximum();
    const double fraction = steps > 0 ? static_cast<double>(position) / steps : 0.0;
    c->setDoubleValue(c->minValue() + fraction * (c->maxValue() - c->minValue()));
    update();
    // While dragging only a continuous slider reports; a move without the knob held (the wheel)
    // is a whole change and reports at once.
    if (!mTracking || c->isContinuous())
        sendAction(action(), target());
}
