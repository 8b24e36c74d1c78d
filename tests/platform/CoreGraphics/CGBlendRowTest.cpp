// The row blend's roads against the pixel-by-pixel one: identical bytes over random rows.
#include "CGTestSupport.h"

#include "CoreGraphics/CGBlendRow.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace CGDetail;

constexpr std::uint32_t kGuardWord = 0xA5C3E187u;

// Coverage or mask bytes as the figures leave them: runs of none and of full, edges between.
std::vector<std::uint8_t> Bytes(std::mt19937& random, int count)
{
    std::vector<std::uint8_t> bytes(std::size_t(count), 0);
    int run = 0, kind = 0;
    for (auto& byte : bytes) {
        if (run-- <= 0) {
            run = int(random() % 9);
            kind = int(random() % 3);
        }
        byte = kind == 0 ? 0 : kind == 1 ? 255 : std::uint8_t(random());
    }
    return bytes;
}

// A validly premultiplied colour: opaque, clear or translucent.
std::uint32_t Source(std::mt19937& random)
{
    const std::uint32_t kinds[] = {255, 0, std::uint32_t(random() % 256)};
    const std::uint32_t alpha = kinds[random() % 3];
    std::uint32_t word = alpha << 24;
    for (int shift : {16, 8, 0})
        word |= (alpha == 0 ? 0 : std::uint32_t(random() % (alpha + 1))) << shift;
    return word;
}

struct Road {
    const char* name;
    BlendRowFunction blend;
};

TEST(CGBlendRow, EveryRoadGivesThePlainBytes)
{
    // Widths 1 to 70 cover every block count and every tail of one to three pixels; the room
    // past the row is none (the tail goes pixel by pixel) or enough for the tail's block. The
    // pixels under the row are any bytes, not only valid premultiplied ones (a caller's bitmap
    // may hold anything). The pixels past the row, within its room and beyond, must keep
    // their bytes; the coverage and mask are exactly as long as the row and its room, so that
    // a read past them shows under the address sanitizer.
    std::vector<Road> roads = {{"SSE2", BlendRowSSE2}, {"chosen", ChosenBlendRow()}};
    if (HasBlendRowAVX2())
        roads.push_back({"AVX2", BlendRowAVX2});
    std::mt19937 random(20261218);
    for (int count = 1; count <= 70; ++count)
        for (int extra : {0, 1, 2, 3, 5})
            for (bool masked : {false, true})
                for (int trial = 0; trial < 12; ++trial) {
                    const int room = count + extra;
                    const std::uint32_t source = Source(random);
                    const std::vector<std::uint8_t> coverage = Bytes(random, count);
                    const std::vector<std::uint8_t> mask = Bytes(random, room);
                    std::vector<std::uint32_t> under(std::size_t(room) + 4, kGuardWord);
                    for (int i = 0; i < room; ++i)
                        under[std::size_t(i)] = std::uint32_t(random());
                    std::vector<std::uint32_t> expected = under;
                    BlendRowPlain(expected.data(), coverage.data(), masked ? mask.data() : nullptr,
                                  count, room, BlendSource(source));
                    for (std::size_t i = std::size_t(count); i < under.size(); ++i)
                        ASSERT_EQ(expected[i], under[i]) << "plain road past the row at " << i;
                    for (const Road& road : roads) {
                        SCOPED_TRACE(std::string(road.name) + ", " + std::to_string(count) +
                                     " pixels, room " + std::to_string(room) +
                                     (masked ? ", masked" : "") + ", source " +
                                     std::to_string(source));
                        std::vector<std::uint32_t> out = under;
                        road.blend(out.data(), coverage.data(), masked ? mask.data() : nullptr,
                                   count, room, BlendSource(source));
                        for (std::size_t i = 0; i < out.size(); ++i)
                            ASSERT_EQ(out[i], expected[i]) << "at " << i;
                    }
                }
}

TEST(CGBlendRow, FullAndNoCoverageGiveTheColourAndLeaveThePixel)
{
    // The blocks that skip the products: none leaves every byte, full coverage of an opaque
    // colour writes the colour, of a translucent one the colour over the scaled pixel.
    for (const Road& road : {Road{"plain", BlendRowPlain}, Road{"chosen", ChosenBlendRow()}}) {
        SCOPED_TRACE(road.name);
        std::vector<std::uint32_t> out(9, 0x80402010u);
        const std::vector<std::uint8_t> none(9, 0), full(9, 255);
        road.blend(out.data(), none.data(), nullptr, 9, 9, BlendSource(0xFF336699u));
        EXPECT_EQ(out, std::vector<std::uint32_t>(9, 0x80402010u));
        road.blend(out.data(), full.data(), nullptr, 9, 9, BlendSource(0xFF336699u));
        EXPECT_EQ(out, std::vector<std::uint32_t>(9, 0xFF336699u));
        // 0x80 over 0xFF336699 at 255 − 0x80 = 127: each byte × 127 / 255, rounded.
        road.blend(out.data(), full.data(), nullptr, 9, 9, BlendSource(0x80402000u));
        EXPECT_EQ(out, std::vector<std::uint32_t>(9, 0xFF59534Cu));
    }
}

TEST(CGBlendRow, MarksAfterClipAndMaskChangesDrawAsInAFreshContext)
{
    // A context keeps what it worked out for its clip and soft mask from one mark to the next.
    // Marks drawn by one context, with the clip rect and the picture mask changed, stacked,
    // saved and restored between them, must leave the bytes that the same marks leave when each
    // is drawn by a new context (which has worked out nothing yet) over the same pixels, with
    // the clip operations since the last restore made again; in grey and in ARGB.
    constexpr int width = 48, height = 40;
    CGImageRef masks[] = {CGTest::PatternedMask(width, height, 29),
                          CGTest::PatternedMask(width, height, 41)};
    using Operation = std::function<void(CGContextRef)>;
    const std::vector<Operation> operations = {
        [](CGContextRef) {},
        [](CGContextRef c) { CGContextClipToRect(c, CGRectMake(4, 6, 30, 25)); },
        [](CGContextRef c) { CGContextClipToRect(c, CGRectMake(10, 2, 33, 30)); },
        [&](CGContextRef c) { CGContextClipToMask(c, CGRectMake(0, 0, width, height), masks[0]); },
        [&](CGContextRef c) { CGContextClipToMask(c, CGRectMake(0, 0, width, height), masks[1]); },
        [](CGContextRef c) { CGContextClipToRect(c, CGRectMake(3.5, 2.25, 40, 30)); },
        [](CGContextRef c) { CGContextSetAlpha(c, 0.6); },
        [](CGContextRef c) { CGContextSetAlpha(c, 0.3); },
    };
    // Fills, each colour for two marks, most stroked in a colour kept for longer: the fill and
    // stroke colours alternate and come back (the context keeps the last colours it painted
    // in, and the colour it last blended).
    auto mark = [](CGContextRef c, int i) {
        const int fill = i / 2, stroke = i / 5;
        CGContextSetRGBFillColor(c, 0.1 * (fill % 10), 0.9, 0.05 * (fill % 20), fill % 3 ? 1 : 0.7);
        CGContextSetRGBStrokeColor(c, 0.8, 0.25 * (stroke % 4), 0.3, stroke % 3 ? 1 : 0.5);
        const CGRect box = CGRectMake(1.3 * (i % 30), 0.9 * (i % 37), 9.5, 7.25);
        if (i % 2)
            CGContextFillEllipseInRect(c, box);
        else
            CGContextFillRect(c, box);
        if (i % 7 != 3)
            CGContextStrokeEllipseInRect(c, box);
    };
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "ARGB");
        const std::size_t rowBytes = grey ? width : 4 * width;
        CGTest::Pixels kept(rowBytes, height, 0x40), fresh(rowBytes, height, 0x40);
        auto make = [&](CGTest::Pixels& pixels) {
            return grey ? CGTest::MakeGrey(pixels, width) : CGTest::MakeARGB(pixels, width);
        };
        CGContextRef c = make(kept);
        CGContextSaveGState(c);
        std::vector<std::size_t> since; // operations made since the last restore
        std::mt19937 random(7);
        for (int i = 0; i < 90; ++i) {
            if (random() % 3 == 0) {
                CGContextRestoreGState(c);
                CGContextSaveGState(c);
                since.clear();
            }
            const std::size_t op = random() % operations.size();
            operations[op](c);
            since.push_back(op);
            mark(c, i);
            CGContextRef once = make(fresh);
            for (std::size_t made : since)
                operations[made](once);
            mark(once, i);
            CGContextRelease(once);
            for (int y = 0; y < height; ++y)
                ASSERT_EQ(
                    std::memcmp(kept.row(std::size_t(y)), fresh.row(std::size_t(y)), rowBytes), 0)
                    << "mark " << i << ", row " << y;
        }
        CGContextRestoreGState(c);
        CGContextRelease(c);
    }
    for (CGImageRef mask : masks)
        CGImageRelease(mask);
}

} // namespace
