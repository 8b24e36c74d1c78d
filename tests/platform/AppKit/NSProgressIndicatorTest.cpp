// The progress indicator: its value kept in its range, and the bar showing the value's share.
#include "AppKit/NSProgressIndicator.h"

#include <QProgressBar>

#include <gtest/gtest.h>

#include <cmath>

TEST(NSProgressIndicator, TheValueStaysInTheRangeAndTheBarShowsItsShare)
{
    NSProgressIndicator meter(NSMakeRect(0, 0, 200, 10));
    EXPECT_DOUBLE_EQ(meter.minValue(), 0);
    EXPECT_DOUBLE_EQ(meter.maxValue(), 100);
    const struct {
        double set, kept;
        int bar; // thousandths
    } cases[] = {{40, 40, 400}, {-5, 0, 0}, {250, 100, 1000}, {NAN, 0, 0}, {99.95, 99.95, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        meter.setDoubleValue(c.set);
        EXPECT_DOUBLE_EQ(meter.doubleValue(), c.kept);
        EXPECT_EQ(meter.progressBar()->value(), c.bar);
    }
    // A new range keeps the value inside it.
    meter.setDoubleValue(80);
    meter.setMaxValue(50);
    EXPECT_DOUBLE_EQ(meter.doubleValue(), 50);
    meter.setMinValue(10);
    meter.setDoubleValue(30);
    EXPECT_EQ(meter.progressBar()->value(), 500);
    // The bar fills the view and takes no focus.
    EXPECT_EQ(meter.progressBar()->geometry(), meter.rect());
    EXPECT_EQ(meter.progressBar()->focusPolicy(), Qt::NoFocus);
}
