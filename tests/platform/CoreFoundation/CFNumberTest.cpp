/*
 * Tests CFNumber's type sizes, conversions, descriptions and argument checks. Numbers are created
 * in one type and read back in another, and the Boolean result says whether the value survived
 * unchanged, while the output receives the nearest value even when it did not.
 */
#include "CoreFoundation/CFNumber.h"
#include "CoreFoundation/CFString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

TEST(CFNumberTest, WidthsAreFixed)
{
    // CFIndex is the one entry that follows the machine's own size. The numbers 0 and 17 are not
    // valid types and must give size zero.
    struct Case {
        CFNumberType type;
        CFIndex size;
    };
    // The `long` types are the design's 32-bit long, whatever this machine's long is.
    const Case cases[] = {
        {kCFNumberSInt8Type, 1},
        {kCFNumberSInt16Type, 2},
        {kCFNumberSInt32Type, 4},
        {kCFNumberSInt64Type, 8},
        {kCFNumberFloat32Type, 4},
        {kCFNumberFloat64Type, 8},
        {kCFNumberCharType, 1},
        {kCFNumberShortType, 2},
        {kCFNumberIntType, 4},
        {kCFNumberLongType, 4},
        {kCFNumberLongLongType, 8},
        {kCFNumberFloatType, 4},
        {kCFNumberDoubleType, 8},
        {kCFNumberCFIndexType, static_cast<CFIndex>(sizeof(CFIndex))},
        {0, 0},
        {17, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFNumberGetByteSizeOfType(c.type), c.size) << c.type;
}

TEST(CFNumberTest, ReadsWriteExactlyTheAskedWidth)
{
    // The value is 4886718345, which needs 33 bits: too wide for SInt32, but exact in a double,
    // which holds integers up to 2^53.
    const std::int64_t big = 0x123456789;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(CFNumberGetType(n), kCFNumberSInt64Type);

    // A 32-bit read of a value that does not fit saturates, says so, and writes 4 bytes only.
    unsigned char guard[8];
    // The fill pattern reveals stray writes: bytes 0 to 3 become the saturated 0x7FFFFFFF, and
    // bytes 4 to 7 must still be 0xAB.
    std::memset(guard, 0xAB, sizeof(guard));
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, guard));
    std::int32_t as32 = 0;
    std::memcpy(&as32, guard, 4);
    EXPECT_EQ(as32, std::numeric_limits<std::int32_t>::max());
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(guard[i], 0xAB);

    std::int64_t back = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberLongLongType, &back));
    EXPECT_EQ(back, big);
    double d = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberDoubleType, &d));
    EXPECT_EQ(d, 4886718345.0);
    CFRelease(n);
}

TEST(CFNumberTest, FloatToIntegerConversions)
{
    // Fractions are cut toward zero, so -2.75 gives -2 and not -3. Values out of range stop at the
    // nearest limit, and NaN becomes 0; each of these counts as inexact.
    struct Case {
        double value;
        std::int16_t expected;
        bool exact;
    };
    const Case cases[] = {
        {2.0, 2, true},
        {2.75, 2, false},
        {-2.75, -2, false},
        {1e9, 32767, false},
        {-1e9, -32768, false},
        {std::nan(""), 0, false},
        {std::numeric_limits<double>::infinity(), 32767, false},
    };
    for (const auto& c : cases) {
        CFNumberRef n = CFNumberCreate(nullptr, kCFNumberDoubleType, &c.value);
        // No case expects 99, so a read that wrote nothing would be noticed.
        std::int16_t out = 99;
        EXPECT_EQ(CFNumberGetValue(n, kCFNumberSInt16Type, &out) != 0, c.exact) << c.value;
        EXPECT_EQ(out, c.expected) << c.value;
        CFRelease(n);
    }
    const float f = 0.1f;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberFloatType, &f);
    EXPECT_TRUE(CFNumberIsFloatType(n));
    float back = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberFloat32Type, &back));
    EXPECT_EQ(back, f);
    CFRelease(n);
}

TEST(CFNumberTest, DescriptionsIgnoreTheLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string behind the returned
    // pointer.
    const std::string saved = previous != nullptr ? previous : "C";
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                       std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    const double value = 0.5;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberDoubleType, &value);
    CFStringRef text = CFCopyDescription(n);
    EXPECT_EQ(CFStandIn::StringToUTF8(text), "0.5");
    CFRelease(text);
    CFRelease(n);
    // The locale belongs to the whole process, so it is restored before the last check.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // scripts/install-deps generates de_DE.UTF-8: without it the check above proves nothing.
    EXPECT_TRUE(comma) << "no decimal-comma locale: run scripts/install-deps";
}

TEST(CFNumberTest, RefusesBadArguments)
{
    const int v = 1;
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &v), nullptr);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberIntType, nullptr), nullptr);
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberIntType, &v);
    int out = 0;
    EXPECT_FALSE(CFNumberGetValue(n, 99, &out));
    EXPECT_FALSE(CFNumberGetValue(nullptr, kCFNumberIntType, &out));
    CFNumberRef other = CFNumberCreate(nullptr, kCFNumberSInt8Type, &v);
    // Equality goes by value: the same 1 stored as int and as SInt8 compares equal.
    EXPECT_TRUE(CFEqual(n, other));
    CFRelease(other);
    CFRelease(n);
}

} // namespace
