/*
 * Checks the time base and its arithmetic with a clock that moves only when a test moves it, so
 * expected times are exact. The fixture connects a new time base to a FakeClock; tests set a rate
 * or value, advance the clock and read the time in a chosen scale. The remaining tests cover the
 * null time base and the conversion, division and rounding functions, mainly at negative values,
 * zero divisors and overflow.
 */
#include "QuickTime/TimeBase.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct FakeClock {
    // Starts at one second and not at 0, so a time base that took the clock's reading for its own
    // time would be noticed.
    UInt64 microseconds = 1000000;
    static UInt64 Read(void* refcon) { return static_cast<FakeClock*>(refcon)->microseconds; }
};

class TimeBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mBase = NewTimeBase();
        // The time base calls back with the address of mClock, so the clock has to live until
        // TearDown disposes of the base.
        SetTimeBaseMasterClockProc(mBase, &FakeClock::Read, &mClock);
    }
    void TearDown() override { DisposeTimeBase(mBase); }

    FakeClock mClock;
    TimeBase mBase = nullptr;
};

TEST_F(TimeBaseTest, TimeAdvancesAtTheRateFromWhereItWasSet)
{
    EXPECT_EQ(GetTimeBaseTime(mBase, 2997, nullptr), 0);
    mClock.microseconds += 5000000; // stopped: no progress
    EXPECT_EQ(GetTimeBaseTime(mBase, 2997, nullptr), 0);

    // Rates are 16.16 fixed point: 0x10000 is normal speed, 0x20000 double and 0 stopped.
    SetTimeBaseRate(mBase, 0x10000);
    mClock.microseconds += 1000000;
    TimeRecord record{};
    EXPECT_EQ(GetTimeBaseTime(mBase, 2997, &record), 2997);
    EXPECT_EQ(WideToSInt64(record.value), 2997);
    EXPECT_EQ(record.scale, 2997);
    EXPECT_EQ(record.base, mBase);

    // Doubling the rate keeps the time reached and doubles the speed from then on.
    SetTimeBaseRate(mBase, 0x20000);
    mClock.microseconds += 500000;
    // One second at rate 1 and half a second at rate 2 make 2 seconds, which is 1200 at 600 units
    // a second.
    EXPECT_EQ(GetTimeBaseTime(mBase, 600, nullptr), 1200);

    SetTimeBaseValue(mBase, 100, 2997);
    EXPECT_EQ(GetTimeBaseTime(mBase, 2997, nullptr), 100);
    SetTimeBaseRate(mBase, 0);
    mClock.microseconds += 1000000;
    EXPECT_EQ(GetTimeBaseTime(mBase, 2997, nullptr), 100);
}

TEST_F(TimeBaseTest, PartialUnitsRoundDownAlsoBeforeZero)
{
    SetTimeBaseRate(mBase, 0x10000);
    mClock.microseconds += 333; // just short of one unit of 2997 per second (333.67 us)
    EXPECT_EQ(GetTimeBaseTime(mBase, 2997, nullptr), 0);
    // The change of rate must keep the 333 us already run and not the 0 they read as: without them
    // the result would be -1000 us, or -2.997 units, read as -3.
    SetTimeBaseRate(mBase, -0x10000);
    mClock.microseconds += 1000;
    // 0.333 ms forward then 1 ms back: -1.999 units, which reads as -2, not -1.
    EXPECT_EQ(GetTimeBaseTime(mBase, 2997, nullptr), -2);
}

TEST(TimeBaseNull, ANullTimeBaseIsStoppedAtZero)
{
    // Filled with other values first, so a call that left the record untouched would fail.
    TimeRecord record{SInt64ToWide(77), 5, reinterpret_cast<TimeBase>(1)};
    EXPECT_EQ(GetTimeBaseTime(nullptr, 2997, &record), 0);
    EXPECT_EQ(WideToSInt64(record.value), 0);
    EXPECT_EQ(record.base, nullptr);
    EXPECT_EQ(GetTimeBaseRate(nullptr), 0);
}

TEST(TimeArithmetic, ConvertTimeScaleRoundsDownAndKeepsSixtyFourBits)
{
    struct Case {
        SInt64 value;
        TimeScale from, to;
        SInt64 expected;
    };
    // One unit of 2997 is 0.2 units of 600, which rounds down to 0, and -1 gives -0.2, which
    // rounds down to -1. The large case needs a result wider than 32 bits.
    const Case cases[] = {
        {2997, 2997, 600, 600}, {1, 2997, 600, 0},
        {-1, 2997, 600, -1},    {SInt64{1} << 40, 1, 2997, (SInt64{1} << 40) * 2997},
        {500, 0, 600, 0}, // no scale: nothing to convert
    };
    for (const Case& c : cases) {
        TimeRecord record{SInt64ToWide(c.value), c.from, nullptr};
        ConvertTimeScale(&record, c.to);
        EXPECT_EQ(WideToSInt64(record.value), c.expected) << c.value << " from " << c.from;
        EXPECT_EQ(record.scale, c.to);
    }
}

TEST(TimeArithmetic, CompDivAndWideAdd)
{
    const wide n = SInt64ToWide(SInt64{1800} * 100 + 99);
    SInt32 remainder = -1;
    EXPECT_EQ(CompDiv(&n, 100, &remainder), 1800);
    EXPECT_EQ(remainder, 99);
    const wide negative = SInt64ToWide(-250);
    // Division here cuts towards zero, unlike ConvertTimeScale: -250 is -2 * 100 - 50, so the
    // remainder takes the sign of the dividend.
    EXPECT_EQ(CompDiv(&negative, 100, &remainder), -2);
    EXPECT_EQ(remainder, -50);
    EXPECT_EQ(CompDiv(&n, 0, &remainder), std::numeric_limits<SInt32>::max());
    const wide huge = SInt64ToWide(SInt64{1} << 40);
    // A quotient too big for 32 bits stops at the maximum, as does division by zero above. The
    // remainder pointer may be null.
    EXPECT_EQ(CompDiv(&huge, 1, nullptr), std::numeric_limits<SInt32>::max());

    // The carry crosses from the low half into the high half.
    wide sum = SInt64ToWide(0xFFFFFFFFLL);
    const wide one = SInt64ToWide(1);
    WideAdd(&sum, &one);
    EXPECT_EQ(sum.hi, 1);
    EXPECT_EQ(sum.lo, 0u);
}

TEST(TimeArithmetic, FixedDivisionRoundsToNearestAndSaturates)
{
    struct Case {
        Fixed a, b, expected;
    };
    // A plain integer over a Fixed gives a plain integer: 2997 / 30.0 is 99.9, so 100. Two thirds
    // is 43690.67 in 1/65536 units, so 0xAAAB.
    const Case cases[] = {
        {2997, 0x1E0000, 100}, // 99.9 time units per frame at 30 fps
        {2997, 0x1DF854, 100}, // 29.97 fps
        {2997, 0xF0000, 200},  // 15 fps
        {0x10000, 0x30000, 0x5555},
        {0x20000, 0x30000, 0xAAAB},
        {-0x20000, 0x30000, -0xAAAB},
        {1, 0, std::numeric_limits<Fixed>::max()},
        {-1, 0, std::numeric_limits<Fixed>::min()},
        {0x7FFF0000, 0x8000, std::numeric_limits<Fixed>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
    EXPECT_EQ(FixRound(0x1E0000), 30);
    EXPECT_EQ(FixRound(0x1DF854), 30);
    EXPECT_EQ(FixRound(0x8000), 1);
    // Halves round away from zero, so 0.5 gives 1 and -0.5 gives -1; 0x7FFF is just below a half
    // and gives 0.
    EXPECT_EQ(FixRound(-0x8000), -1);
    EXPECT_EQ(FixRound(0x7FFF), 0);
    EXPECT_EQ(Long2Fix(30), 0x1E0000);
}

} // namespace
