// The text view that answers string values, the plain/attributed value transformer found by
// name, and the toolkit's start-up check.
#include "AppKit/NSSlider.h"
#include "CocoaX/CocoaX_Init.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "CocoaX/NSUITransparentWindow.h"
#include "CocoaX/NSUITextViewTakesStringValue.h"
#include "ControlTestSupport.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

using ControlTest::LogWatch;

namespace {

// Answers neither string nor stringValue.
class Opaque : public QObject {
    Q_OBJECT
};

// Reads the font at the first character only, so the whole-length check has to be made separately.
// Text that carries no font attribute gives a nil font.
NSFont FontOf(const NSAttributedString& text)
{
    return text.attributeAtIndex(NSFontAttributeName, 0, nullptr).value<NSFont>();
}

} // namespace

TEST(TextViewTakesStringValue, StringValueInAndOut)
{
    NSUITextViewTakesStringValue view;
    view.setStringValue("begin\nkey=value;\nend");
    EXPECT_EQ(view.editor()->toPlainText(), "begin\nkey=value;\nend");
    // The same value is read through the selector name, so the method has to be reachable by
    // dynamic lookup as well as by a direct call.
    EXPECT_EQ(performSelector(&view, SEL("stringValue")).toString(), "begin\nkey=value;\nend");
    NSSlider slider;
    // The maximum is raised before the value is set, so that 2.5 lies within the slider's range.
    slider.setMaxValue(10);
    slider.setDoubleValue(2.5);
    view.takeStringValueFrom(&slider);
    EXPECT_EQ(view.stringValue(), "2.5");
    Opaque opaque;
    // The view still holds 2.5 from the slider here, so an unchanged value shows that this sender
    // neither replaced nor cleared it.
    view.takeStringValueFrom(&opaque);
    EXPECT_EQ(view.stringValue(), "2.5") << "a sender without a string value changes nothing";
}

TEST(ValueTransformer, ForwardGivesFixedPitchAttributedText)
{
    auto* transformer = NSValueTransformer::valueTransformerForName(
        "NSAttributedString_NSCFString_ValueTransformer");
    ASSERT_NE(transformer, nullptr) << "found by its class name";
    // A second lookup must give the same pointer: the name stands for one shared instance, not a
    // new object for each call.
    EXPECT_EQ(transformer, NSValueTransformer::valueTransformerForName(
                               "NSAttributedString_NSCFString_ValueTransformer"));
    EXPECT_TRUE(transformer->allowsReverseTransformation());
    const NSFont fixed = NSFont::userFixedPitchFontOfSize(NSFont::smallSystemFontSize());

    NSSlider slider;
    slider.setMaxValue(10);
    slider.setDoubleValue(4);
    Opaque opaque;
    // Made without attributes, so any font seen in the result was added by the transformer. The
    // last check of this test reads this object again.
    const NSAttributedString given("given", {});
    const struct {
        const char* label;
        QVariant value;
        QString text; // empty: starts with the marker
    } cases[] = {
        {"string", QVariant(QStringLiteral("abc")), "abc"},
        {"attributed", QVariant::fromValue(given), "given"},
        {"number 3", QVariant(3), "3"},
        {"object with stringValue", NSObjectToVariant(&slider), "4"},
        {"other object", NSObjectToVariant(&opaque), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QVariant shown = transformer->transformedValue(c.value);
        ASSERT_EQ(shown.typeId(), qMetaTypeId<NSAttributedString>());
        const NSAttributedString text = shown.value<NSAttributedString>();
        // The marker holds an object address that differs from run to run, so its fixed start and
        // end are compared instead of the whole text.
        if (c.text.isEmpty()) {
            EXPECT_TRUE(text.string().startsWith("!!!<Opaque: 0x")) << text.string().toStdString();
            EXPECT_TRUE(text.string().endsWith("(Opaque)!!!"));
        } else {
            EXPECT_EQ(text.string(), c.text);
        }
        EXPECT_EQ(FontOf(text), fixed);
        // The run receives the range around index 0 that shares the same attributes. For "abc" it
        // must be 3 long; a shorter run would mean that the font stops part-way.
        NSRange run{};
        text.attributesAtIndex(0, &run);
        EXPECT_EQ(run.length, text.length()) << "over the whole length";
    }
    // An invalid value stays invalid instead of turning into an empty attributed string or a
    // marker.
    EXPECT_FALSE(transformer->transformedValue(QVariant()).isValid());
    EXPECT_TRUE(FontOf(given).isNil()) << "the caller's attributed string is not changed";
}

TEST(ValueTransformer, ReverseGivesPlainText)
{
    NSAttributedString_NSCFString_ValueTransformer transformer;
    Opaque opaque;
    NSSlider slider;
    slider.setMaxValue(1);
    slider.setDoubleValue(0.5);
    const struct {
        const char* label;
        QVariant value;
        QString want;
    } cases[] = {
        {"attributed", QVariant::fromValue(NSAttributedString("a=b;", {})), "a=b;"},
        {"string", QVariant(QStringLiteral("same")), "same"},
        {"stringValue", NSObjectToVariant(&slider), "0.5"},
        {"number", QVariant(2.5), "2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QVariant model = transformer.reverseTransformedValue(c.value);
        // The type is checked apart from the text because a QVariant holding the double 2.5 would
        // also convert to "2.5" in toString().
        EXPECT_EQ(model.typeId(), QMetaType::QString);
        EXPECT_EQ(model.toString(), c.want);
    }
    // An object without text is marked with ### in this direction and with !!! in the forward one,
    // so the marker tells which way the value was going.
    const QString other =
        transformer.reverseTransformedValue(NSObjectToVariant(&opaque)).toString();
    EXPECT_TRUE(other.startsWith("###<Opaque: ")) << other.toStdString();
    EXPECT_TRUE(other.endsWith("(Opaque)###"));
    EXPECT_FALSE(transformer.reverseTransformedValue(QVariant()).isValid());
    // There and back.
    EXPECT_EQ(
        transformer.reverseTransformedValue(transformer.transformedValue("x = 1;")).toString(),
        "x = 1;");
}

TEST(CocoaXInit, AnswersTrueAndLogsEachMissingClass)
{
    import_NSColorWellWithAlpha();
    import_NSUITransparentWindow();
    // The watch starts before the check runs, so that it sees what the check logs.
    LogWatch log;
    EXPECT_TRUE(CocoaX_Init());
    // Every class of a module linked in is found.
    for (const char* name : {"[NSColorWellWithAlpha class]", "[NSColorWellWithoutAlpha class]",
                             "[NSUITransparentWindow class]", "[NSUITransparentWindowView class]"})
        EXPECT_FALSE(log.contains(name)) << name;
}

#include "NSUITextValuesTest.moc"
