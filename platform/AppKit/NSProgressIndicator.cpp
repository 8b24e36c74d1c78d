/*
 * Maps a double in a settable range onto a child QProgressBar that counts whole steps. The value
 * and limit setters all go through setDoubleValue, which clamps and then calls showValue, so
 * changing a limit can move the value too.
 */
#include "AppKit/NSProgressIndicator.h"

#include <QProgressBar>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSteps = 1000;

} // namespace

NSProgressIndicator::NSProgressIndicator(NSRect frame, QWidget* parent)
    : NSView(frame, parent), mBar(new QProgressBar(this))
{
    mBar->setRange(0, kSteps);
    mBar->setTextVisible(false);
    mBar->setFocusPolicy(Qt::NoFocus);
    mBar->setGeometry(rect());
    showValue();
}

NSProgressIndicator::~NSProgressIndicator() = default;

void NSProgressIndicator::setDoubleValue(double value)
{
    if (std::isnan(value))
        value = mMinValue;
    // std::clamp needs its low bound not above its high one: with minimum 10 and maximum 5 the
    // upper bound becomes 10.
    mValue = std::clamp(value, mMinValue, std::max(mMinValue, mMaxValue));
    showValue();
}

void NSProgressIndicator::setMinValue(double value)
{
    if (std::isnan(value))
        return;
    mMinValue = value;
    setDoubleValue(mValue);
}

void NSProgressIndicator::setMaxValue(double value)
{
    if (std::isnan(value))
        return;
    mMaxValue = value;
    setDoubleValue(mValue);
}

void NSProgressIndicator::showValue()
{
    const double span = mMaxValue - mMinValue;
    // An empty or reversed range shows an empty bar; 25 in 0..100 gives 0.25, step 250.
    const double fraction = span > 0 ? (mValue - mMinValue) / span : 0;
    mBar->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * kSteps)));
}

void NSProgressIndicator::resizeEvent(QResizeEvent* event)
{
    NSView::resizeEvent(event);
    mBar->setGeometry(rect());
}
