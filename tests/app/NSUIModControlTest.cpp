// The modulator box: its text form read back from designs (fresh, values, negatives, short forms,
// junk, overflow, a decimal-comma locale), the operator slider's positions, the mask source cell,
// the reset and the change reports, with real clicks on the reset button and the amount slider.
#include "app/NSUIModControl.h"

#include "../sdk/CocoaX/ControlTestSupport.h"
#include "DecimalCommaLocale.h"

#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using ControlTest::GrabAndSave;
using ControlTest::LogWatch;
using ControlTest::Recorder;

namespace {

std::unique_ptr<NSUIModControl> MakeBox(Recorder& recorder)
{
    return std::unique_ptr<NSUIModControl>(NSUIModControl_Build("Size X", &recorder));
}

struct TextCase {
    const char* text;
    int maskSource;
    int operatorType;
    float amount;
};

// Start values are 0, 0 and 0.5; what the text does not reach keeps them.
const TextCase kTextCases[] = {
    {"SOA(1,4,0.750000)", 1, 4, 0.75f},
    {"SOA(1,-1,0.8)", 1, -1, 0.8f},
    {"SOA(0,-2,0.1)", 0, -2, 0.1f},
    {"SOA(2)", 2, 0, 0.5f},
    {"SOA(2,7", 2, 7, 0.5f},
    {"SOA(", 0, 0, 0.5f},
    {"SOA( 1, 3, 0.25)", 1, 3, 0.25f},
    // Anything before the head, or no head at all, leaves every start value.
    {"xSOA(1,4,0.75)", 0, 0, 0.5f},
    {" SOA(1,4,0.75)", 0, 0, 0.5f},
    {"soa(1,4,0.75)", 0, 0, 0.5f},
    {"hello", 0, 0, 0.5f},
    {"", 0, 0, 0.5f},
    // Junk stops the reading where it starts.
    {"SOA(1,4,junk)", 1, 4, 0.5f},
    {"SOA(1,junk,0.3)", 1, 0, 0.5f},
    {"SOA(1;4;0.3)", 1, 0, 0.5f},
    {"SOA(1,,0.3)", 1, 0, 0.5f},
    // Out of range: saturated, then clamped (operator -2..11, source 0..2, amount 0..1).
    {"SOA(7,12,1.5)", 2, 11, 1.0f},
    {"SOA(-5,-7,-3)", 0, -2, 0.0f},
    {"SOA(99999999999999999999,-99999999999999999999,1e99)", 2, -2, 1.0f},
    {"SOA(1e400,1e400,1e400)", 2, 11, 1.0f},
    {"SOA(-1e400,-1e400,-1e400)", 0, -2, 0.0f},
    {"SOA(nan,nan,nan)", 0, 0, 0.0f},
    {"SOA(inf,-inf,inf)", 2, -2, 1.0f},
    // A decimal comma is a separator, never a decimal point.
    {"SOA(1,4,0,75)", 1, 4, 0.0f},
};

} // namespace

TEST(NSUIModControlTest, TextFormReadsEveryCaseLikeTheTable)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.text);
        // A state that every case changes.
        box->setOperatorType(9);
        box->setModulationAmount(0.33f);
        box->setMaskSource(1);
        box->setStringParamValue(QString::fromLatin1(c.text));
        EXPECT_EQ(box->maskSource(), c.maskSource);
        EXPECT_EQ(box->operatorType(), c.operatorType);
        EXPECT_FLOAT_EQ(box->modulationAmount(), c.amount);
    }
}

TEST(NSUIModControlTest, TextFormWritesOnlyASetModulatorAndReadsItBack)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    // Fresh from the builder and after a reset: not set, so nothing is written.
    EXPECT_FALSE(box->stringParamValue().isValid());
    box->setOperatorType(3);
    box->setModulationAmount(0.25f);
    box->setMaskSource(2);
    EXPECT_EQ(box->stringParamValue().toString(), "SOA(2,3,0.250000)");
    box->resetBoxControls(nullptr);
    EXPECT_FALSE(box->stringParamValue().isValid());

    // -1 is written; -2 is not.
    box->setOperatorType(-1);
    EXPECT_EQ(box->stringParamValue().toString(), "SOA(0,-1,0.500000)");

    // Each written form reads back to the same state in a fresh box.
    for (const char* text : {"SOA(1,4,0.750000)", "SOA(2,11,1.000000)", "SOA(0,-1,0.000000)"}) {
        SCOPED_TRACE(text);
        auto other = MakeBox(recorder);
        other->setStringParamValue(QString::fromLatin1(text));
        EXPECT_EQ(other->stringParamValue().toString(), text);
    }
}

TEST(NSUIModControlTest, NilTextChangesNothingAndOtherValuesReadAsText)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    box->setStringParamValue(QString::fromLatin1("SOA(1,5,0.2)"));
    box->setStringParamValue(QVariant());
    EXPECT_EQ(box->maskSource(), 1);
    EXPECT_EQ(box->operatorType(), 5);
    EXPECT_FLOAT_EQ(box->modulationAmount(), 0.2f);
    // Through the parameter table's setter by name, as a design applies it.
    ASSERT_TRUE(NSInvokeSelector(box.get(), SEL("setStringParamValue:"),
                                 {NSArg(QVariant(QStringLiteral("SOA(2,6,0.4)")))}));
    EXPECT_EQ(box->maskSource(), 2);
    EXPECT_EQ(performSelector(box.get(), SEL("stringParamValue")).toString(), "SOA(2,6,0.400000)");
}

TEST(NSUIModControlTest, DecimalCommaLocaleChangesNeitherReadingNorWriting)
{
    TessamoTest::DecimalCommaLocale german;
    Recorder recorder;
    auto box = MakeBox(recorder);
    box->setStringParamValue(QString::fromLatin1("SOA(1,4,0.75)"));
    EXPECT_FLOAT_EQ(box->modulationAmount(), 0.75f);
    EXPECT_EQ(box->stringParamValue().toString(), "SOA(1,4,0.750000)");
    box->setStringParamValue(QString::fromLatin1("SOA(1,4,0,75)"));
    EXPECT_FLOAT_EQ(box->modulationAmount(), 0.0f);
}

TEST(NSUIModControlTest, OperatorPositionsRunFromMinusTwoToEleven)
{
    NSUIModOperatorSlider slider;
    slider.setMinValue(0);
    slider.awakeFromNib();
    EXPECT_EQ(slider.numberOfTickMarks(), 14);
    EXPECT_DOUBLE_EQ(slider.maxValue(), 13.0);
    for (int position = 0; position <= 13; ++position) {
        slider.setIntValue(position);
        EXPECT_EQ(slider.operatorType(), position - 2) << position;
    }
    slider.setOperatorType(-2);
    EXPECT_EQ(slider.intValue(), 0);
    slider.setOperatorType(11);
    EXPECT_EQ(slider.intValue(), 13);
    // Beyond either end the slider's range holds.
    slider.setOperatorType(40);
    EXPECT_EQ(slider.operatorType(), 11);
    slider.setOperatorType(-40);
    EXPECT_EQ(slider.operatorType(), -2);
}

TEST(NSUIModControlTest, MaskSourceCellIsMadeAtAwakeWithThreePositions)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    NSSliderCell* cell = box->maskSelectSlider();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->numberOfTickMarks(), 3);
    EXPECT_DOUBLE_EQ(cell->maxValue(), 2.0);
    EXPECT_EQ(cell->action(), SEL("maskSourceChanged:"));
    box->setMaskSource(2);
    EXPECT_EQ(box->maskSource(), 2);

    // Without its awakening the box has no cell: setting logs and changes nothing.
    LogWatch log;
    NSUIModControl bare;
    bare.setMaskSource(2);
    EXPECT_EQ(bare.maskSource(), 0);
    EXPECT_TRUE(log.contains("_MaskSelectSlider"));
}

TEST(NSUIModControlTest, ResetButtonAndAmountSliderAnnounceToTheTarget)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    box->resize(int(NSUIModControl_Size.width), int(NSUIModControl_Size.height));
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    box->setStringParamValue(QString::fromLatin1("SOA(2,7,0.9)"));

    // A real click on the reset button (the first cell of the top row).
    NSButtonCell* reset = box->resetButton();
    ASSERT_NE(reset, nullptr);
    const NSPoint origin = box->attachmentOrigin(reset);
    const NSSize size = reset->cellSize();
    const QPoint at(int(origin.x + size.width / 2),
                    int(box->bounds().size.height - origin.y - size.height / 2));
    QTest::mouseClick(box.get(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(box->operatorType(), -2);
    EXPECT_FLOAT_EQ(box->modulationAmount(), 0.5f);
    EXPECT_EQ(box->maskSource(), 0);
    ASSERT_EQ(recorder.count("changedBoxControls:"), 1);
    EXPECT_EQ(recorder.calls.last().sender, box.get());

    // A press on the amount slider announces before anything moves.
    recorder.calls.clear();
    NSSlider* amount = box->amountSlider();
    ASSERT_NE(amount, nullptr);
    QWidget* face = amount->face();
    const QPoint onTrack(face->width() * 3 / 4, face->height() / 2);
    QTest::mousePress(face, Qt::LeftButton, Qt::NoModifier, onTrack);
    QTest::mouseRelease(face, Qt::LeftButton, Qt::NoModifier, onTrack);
    EXPECT_GE(recorder.count("changedBoxControls:"), 1);
    EXPECT_GT(box->modulationAmount(), 0.5f);
}

TEST(NSUIModControlTest, TitleIsGreyAndTheBoxDrawsItsControls)
{
    Recorder recorder;
    auto box = MakeBox(recorder);
    const NSUIRetroBoxTitleAttributes& attributes = box->titleTextAttributes();
    EXPECT_NEAR(attributes.color.redF(), 0.3, 0.01);
    EXPECT_NEAR(attributes.color.greenF(), 0.3, 0.01);
    EXPECT_NEAR(attributes.color.alphaF(), 1.0, 0.01);
    EXPECT_EQ(attributes.font, NSUIRetroBox::titleTextAttributesOfClass().font);

    box->setStringParamValue(QString::fromLatin1("SOA(1,4,0.75)"));
    box->resize(int(NSUIModControl_Size.width), int(NSUIModControl_Size.height));
    const QImage picture = GrabAndSave(*box, "NSUIModControl");
    ASSERT_EQ(picture.width(), int(NSUIModControl_Size.width));
    // The title lands in the top right corner, in the grey of the attributes.
    const NSRect title = box->lastTitleRect();
    EXPECT_GT(title.origin.x, NSUIModControl_Size.width / 2);
    bool greyText = false;
    for (int y = 0; y < 16; ++y) {
        for (int x = int(title.origin.x); x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            greyText = greyText || (qRed(pixel) < 110 && qAlpha(pixel) > 128);
        }
    }
    EXPECT_TRUE(greyText);
}
