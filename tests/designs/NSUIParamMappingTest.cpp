/*
 * Checks how design values travel between text and controls, in three layers: parsing and printing
 * of numbers and colours, the getter and setter forms that move one value in or out of a control,
 * and the parameter table that saves or applies a whole dictionary through those forms. Many tests
 * switch to a decimal-comma locale first, because design text must read the same there. Rejected
 * input is observed through the log file, by comparing its content before and after an action. The
 * table rows hold raw pointers, so controls have to outlive any mapping call that reaches them.
 * The QObject classes defined here depend on the moc include at the end.
 */
#include "designs/NSUIParamMapping.h"

#include "AppKit/NSColorWell.h"
#include "AppKit/NSImageView.h"
#include "AppKit/NSSlider.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "designs/NSUIDesignCodes.h"
#include "designs/ParamValueText.h"

#include "DecimalCommaLocale.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Reads the whole log from disk on each call. XDG_STATE_HOME must be set before this runs, because
// a std::string cannot be built from the null that getenv returns for an unset variable.
std::string LogText()
{
    return TessamoTest::ReadFile(std::string(std::getenv("XDG_STATE_HOME")) + "/Tessamo.log");
}

// What was logged while `action` ran.
template <typename Action>
std::string LoggedBy(Action action)
{
    // The size before the action serves as an offset into the later text, which works as long as
    // the log is appended to. If it did not grow, the result is an empty string, so "nothing
    // logged" can be tested with empty().
    const size_t start = LogText().size();
    action();
    const std::string all = LogText();
    return all.size() > start ? all.substr(start) : std::string();
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// The caller owns the slider, while table rows keep just the raw pointer from get(). The starting
// value is not set here, so tests that care about it set their own.
std::unique_ptr<NSSlider> MakeSlider(double low, double high)
{
    auto slider = std::make_unique<NSSlider>();
    slider->setMinValue(low);
    slider->setMaxValue(high);
    return slider;
}

// A control of the application's own kind: it answers its own getter and setter, and writes each
// value it is given into a shared journal (so the order of a whole apply can be checked).
class JournalControl : public QObject {
    Q_OBJECT
public:
    // The journal is borrowed, not owned, and may be shared by several controls. It has to be
    // declared before them so that it outlives them.
    JournalControl(const char* name, QStringList* journal) : mName(name), mJournal(journal) {}
    Q_INVOKABLE QVariant journalValue() const { return mValue; }
    Q_INVOKABLE void setJournalValue(const QVariant& value)
    {
        mValue = value;
        // Adds the name on each call, even if the value is unchanged, so the journal shows
        // repeated writes as well as their order.
        mJournal->append(mName);
    }

private:
    QString mName;
    QStringList* mJournal;
    QVariant mValue;
};

// Stands in for the colorizer: answers colorScheme and setColorScheme: over 0..296.
class SchemeHolder : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE int colorScheme() const { return mScheme; }
    // Bounds whatever integer arrives: 2147483647 is stored as 296 and a negative scheme as 0.
    Q_INVOKABLE void setColorScheme(int scheme) { mScheme = std::clamp(scheme, 0, 296); }

private:
    int mScheme = 0;
};

// Holds the colour lock for one block and releases it on any exit, including an early return from
// a failed ASSERT. The destructor sets the lock to false instead of restoring an earlier state, so
// scopes must not be nested: the inner one would unlock the outer.
class ColorLockScope {
public:
    ColorLockScope() { NSColorWell_setColorParamsLocked(true); }
    ~ColorLockScope() { NSColorWell_setColorParamsLocked(false); }
};

// ---- Numbers in text ----

TEST(ParamValueText, WholeTextNumbersAreReadTheSameUnderADecimalCommaLocale)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        std::optional<double> expected; // nullopt: not a number
    };
    // Overflow and underflow still count as numbers, giving infinity and 0, while text with
    // anything left over after the number is refused whole. "0,5" has to fail even though the
    // active locale would accept the comma, and "0x10" fails although strtod would read it as 16.
    const Case cases[] = {
        {"0.5", 0.5},          {" 12 ", 12.0},
        {"+3", 3.0},           {"-2.5e1", -25.0},
        {"1e999", inf},        {"-1e999", -inf},
        {"1e-999", 0.0},       {"inf", inf},
        {"0,5", std::nullopt}, {"12abc", std::nullopt},
        {"", std::nullopt},    {"  ", std::nullopt},
        {"abc", std::nullopt}, {"0x10", std::nullopt},
        {"--1", std::nullopt}, {"+-1", std::nullopt},
        {"1 2", std::nullopt},
    };
    TessamoTest::DecimalCommaLocale comma;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParamValueText::NumberFromText(c.text), c.expected);
        EXPECT_EQ(ParamValueText::NumberFromValue(QString::fromUtf8(c.text)), c.expected);
    }
    // NaN differs from itself, so it cannot sit in the table above, where EXPECT_EQ would fail.
    // The fallback of 0 makes a missing result fail the check as well.
    EXPECT_TRUE(std::isnan(ParamValueText::NumberFromText("nan").value_or(0)));
    EXPECT_EQ(ParamValueText::NumberFromValue(QVariant(true)), 1.0);
    EXPECT_EQ(ParamValueText::NumberFromValue(QVariant(7)), 7.0);
    // An invalid variant and a list give no number at all, unlike the bool and int above, which
    // convert directly without going through text.
    EXPECT_EQ(ParamValueText::NumberFromValue(QVariant()), std::nullopt);
    EXPECT_EQ(ParamValueText::NumberFromValue(QVariant(QVariantList{1})), std::nullopt);
}

// Converting a double outside the target's range is undefined behaviour in C++, so these helpers
// have to settle the result first. 3e9 lies above 2147483647 and ends there, NaN becomes 0, and
// fractions are cut towards zero, so -2.7 gives -2 and not -3.
TEST(ParamValueText, SaturatingHelpersNeverOverflow)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(ParamValueText::SaturatingInt(nan), 0);
    EXPECT_EQ(ParamValueText::SaturatingInt(inf), max);
    EXPECT_EQ(ParamValueText::SaturatingInt(-inf), min);
    EXPECT_EQ(ParamValueText::SaturatingInt(3e9), max);
    EXPECT_EQ(ParamValueText::SaturatingInt(-3e9), min);
    EXPECT_EQ(ParamValueText::SaturatingInt(-2.7), -2);
    EXPECT_EQ(ParamValueText::SaturatingFloat(nan), 0.0f);
    EXPECT_EQ(ParamValueText::SaturatingFloat(1e300), std::numeric_limits<float>::max());
    EXPECT_EQ(ParamValueText::SaturatingFloat(-inf), std::numeric_limits<float>::lowest());
    EXPECT_EQ(ParamValueText::SaturatingClamp(nan, 0, 1), 0.0);
    EXPECT_EQ(ParamValueText::SaturatingClamp(inf, 0, 1), 1.0);
}

// printf's "%1.1f" in the C locale is the reference for the fixed form; the decimal-comma locale
// must not leak into it.
TEST(ParamValueText, FixedFormMatchesPrintfInTheCLocale)
{
    // Several values sit at or near a rounding tie. 0.25 is exact in binary and rounds to the even
    // digit, "0.2"; 0.35 is stored slightly low and gives "0.3"; 0.05 is stored slightly high and
    // gives "0.1". -0.04 keeps its sign as "-0.0".
    const double values[] = {0, 1, 0.5, 0.25, 0.35, 0.05, 0.95, 0.999, 1.0 / 3, -0.04, 123.45};
    std::vector<std::string> reference;
    for (const double v : values) {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), "%1.1f", v);
        reference.emplace_back(buffer);
    }
    // The switch comes after the reference loop because snprintf follows the current locale. Made
    // earlier, the reference itself would contain commas.
    TessamoTest::DecimalCommaLocale comma;
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(ParamValueText::FixedText(values[i], 1), reference[i]) << values[i];
    // 0.1f is really about 0.10000000149, so the text expected here is the shortest one that still
    // reads back as the same float, not the digits of the widened double.
    EXPECT_EQ(ParamValueText::ShortestText(0.1f), "0.1");
}

// sscanf with "rgb(%f,%f,%f" in the C locale is the reference for the colour scan (hexadecimal
// numbers aside, which design codes never carry); out-of-range numbers are then saturated.
TEST(ParamValueText, ColourScanStopsWhereSscanfStops)
{
    // The format decides where a scan ends. "%f" skips blanks before a number but the literal
    // comma does not, so "rgb(1 ,2,3)" yields one number and "rgb( 1, 2 ,3)" two.
    // "rgb(0,5,0,5,0,5)" yields 0, 5 and 0. No closing bracket is in the format, so extra or
    // absent text after the third number does not matter.
    const char* texts[] = {
        "rgb(1.0,0.5,0.25)", "rgb(1.0,0.5)",   "rgb( 1, 2 ,3)",
        "rgb(1,,3)",         "rgb(1;2;3)",     "rgb(1e999,-1e999,1e-999)",
        "hsl(1,1,1)",        "rgb(",           "",
        "rgb(.5,-.5,5.)",    "rgb(+1,-2,3e1)", "rgb(0,5,0,5,0,5)",
        "RGB(1,1,1)",        "rgb(1 ,2,3)",    "rgb(1,2,3,4,5)",
    };
    struct Scanned {
        int count;
        float c[3];
    };
    std::vector<Scanned> reference;
    for (const char* text : texts) {
        // -7 marks a component the scan did not reach. Both sides start from it, so the comparison
        // also shows that ScanComponents leaves unread components untouched.
        Scanned s{0, {-7, -7, -7}};
        const int n = std::sscanf(text, "rgb(%f,%f,%f", &s.c[0], &s.c[1], &s.c[2]);
        // sscanf returns EOF, a negative value, when the text ends before the first conversion, as
        // with "rgb(". The scanner reports that as 0 components, so the reference is brought to
        // the same count.
        s.count = n < 0 ? 0 : n;
        // sscanf turns 1e999 into infinity where the scanner is expected to give the largest
        // float. The -7 marks pass through unchanged.
        for (float& c : s.c)
            c = ParamValueText::SaturatingFloat(c);
        reference.push_back(s);
    }
    // Has to follow the sscanf loop, since sscanf also takes its decimal point from the locale.
    TessamoTest::DecimalCommaLocale comma;
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i]);
        float c[3] = {-7, -7, -7};
        EXPECT_EQ(ParamValueText::ScanComponents(texts[i], "rgb(", c, 3), reference[i].count);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(c[k], reference[i].c[k]) << k;
    }
}

// ---- Value forms of the controls ----

TEST(ParamValueForms, IntAndFloatFormsReadAndWriteThroughTheSlider)
{
    TessamoTest::DecimalCommaLocale comma;
    auto slider = MakeSlider(-10, 100);
    NSControl_setIntParam(slider.get(), QString("42"));
    EXPECT_EQ(NSControl_intParam(slider.get()), QVariant(42));
    EXPECT_EQ(slider->doubleValue(), 42.0);
    // 0.25 is exact in binary, so the value can be compared for equality after its trip through
    // float and double.
    NSControl_setFloatParam(slider.get(), QString("0.25"));
    EXPECT_EQ(NSControl_floatParam(slider.get()).toFloat(), 0.25f);
    // Checks the stored type as well as the value: a double would compare equal after toFloat()
    // but would print with the digits of a double.
    EXPECT_EQ(NSControl_floatParam(slider.get()).typeId(), QMetaType::Float);
    NSControl_setIntParam(slider.get(), QVariant(7.9));
    EXPECT_EQ(slider->intValue(), 7);

    // Out-of-range design values end at the slider's range, NaN at 0 (inside it).
    struct Case {
        QVariant value;
        double expected;
    };
    // Two limits act in turn: the form first brings the number into its own type, then the slider
    // cuts it to -10..100. "3000000000" becomes 2147483647 in the integer form and then 100. An
    // invalid variant writes 0, unlike text that is not a number, which leaves the control alone.
    const Case cases[] = {
        {QString("1e300"), 100}, {QString("-1e300"), -10}, {QString("1e999"), 100},
        {QString("-inf"), -10},  {QString("nan"), 0},      {QString("3000000000"), 100},
        {QVariant(1e308), 100},  {QVariant(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // 50 is none of the expected results, so a setter that did nothing would be noticed. It is
        // restored before the second form so that the first form's result cannot pass for the
        // second's.
        slider->setDoubleValue(50);
        NSControl_setIntParam(slider.get(), c.value);
        EXPECT_EQ(slider->doubleValue(), c.expected);
        slider->setDoubleValue(50);
        NSControl_setFloatParam(slider.get(), c.value);
        EXPECT_EQ(slider->doubleValue(), c.expected);
    }
}

// The slider's range is far wider than 32 bits here, so the limit that shows is the integer form's
// own and not the slider's: -9999999999 fits in the range but arrives as -2147483648.
TEST(ParamValueForms, AnIntegerFormSaturatesAtThirtyTwoBits)
{
    auto slider = MakeSlider(-1e12, 1e12);
    NSControl_setIntParam(slider.get(), QString("1e300"));
    EXPECT_EQ(slider->doubleValue(), 2147483647.0);
    NSControl_setIntParam(slider.get(), QString("-9999999999"));
    EXPECT_EQ(slider->doubleValue(), -2147483648.0);
}

// Each of the two setters must log its own refusal, hence two occurrences per text, and the slider
// must keep its 33. "0,5" matters most here: a locale-aware parser would accept it as one half.
TEST(ParamValueForms, TextThatIsNotANumberIsLoggedAndChangesNothing)
{
    TessamoTest::DecimalCommaLocale comma;
    auto slider = MakeSlider(0, 100);
    for (const char* text : {"abc", "0,5", "12abc", "", "0x10"}) {
        SCOPED_TRACE(text);
        slider->setDoubleValue(33);
        const std::string log = LoggedBy([&] {
            NSControl_setIntParam(slider.get(), QString::fromUtf8(text));
            NSControl_setFloatParam(slider.get(), QString::fromUtf8(text));
        });
        EXPECT_EQ(slider->doubleValue(), 33.0);
        EXPECT_EQ(Occurrences(log, "is not a number"), 2u) << log;
    }
}

TEST(ParamValueForms, BoolFormComparesWithTrueIgnoringCase)
{
    auto slider = MakeSlider(0, 1000);
    struct Case {
        QVariant value;
        int expected;
    };
    // The match is on the word, not on a numeric meaning: the text "1" writes 0, while a boolean
    // true writes 1. An invalid variant counts as false and is still written.
    const Case cases[] = {
        {QString("TRUE"), 1}, {QString("true"), 1},  {QString("True"), 1}, {QString("1"), 0},
        {QString("yes"), 0},  {QString("false"), 0}, {QVariant(), 0},      {QVariant(true), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        // Starting from 5 shows that both outcomes are real writes, since neither 0 nor 1 can be
        // left over from before.
        slider->setIntValue(5);
        NSControl_setBoolParam(slider.get(), c.value);
        EXPECT_EQ(slider->intValue(), c.expected);
    }
    slider->setIntValue(1);
    EXPECT_EQ(NSControl_boolParam(slider.get()), QVariant(QString("true")));
    slider->setIntValue(0);
    EXPECT_EQ(NSControl_boolParam(slider.get()), QVariant(QString("false")));
    // Only the low byte counts.
    slider->setIntValue(256);
    // 256 is 0x100, whose low byte is 0, so this nonzero value reads as false.
    EXPECT_EQ(NSControl_boolParam(slider.get()), QVariant(QString("false")));

    // The getter of a write-only parameter answers with a string variant rather than an invalid
    // one, and the setter of a read-only parameter below accepts a value and drops it.
    EXPECT_EQ(NSControl_writeOnlyParam(slider.get()), QVariant(QString("")));
    slider->setIntValue(9);
    NSControl_setReadOnlyParam(slider.get(), QString("3"));
    EXPECT_EQ(slider->intValue(), 9);
}

TEST(ParamValueForms, ColourFormsWriteOneDigitAndReadWhatTheyCan)
{
    TessamoTest::DecimalCommaLocale comma;
    NSColorWell well;
    setColor4D(&well, CoreGeometry::color_4D(1, 0.5f, 0, 0.25f));
    EXPECT_EQ(NSColorWell_color3DParam(&well), QVariant(QString("rgb(1.0,0.5,0.0)")));
    // Alpha 0.25 comes out as 0.2 because the tie rounds to the even digit. Writing a colour is
    // therefore lossy, and only colours that already have one decimal come back exactly.
    EXPECT_EQ(NSColorWell_color4DParam(&well), QVariant(QString("rgba(1.0,0.5,0.0,0.2)")));

    struct Case {
        const char* text;
        float red, green, blue;
    };
    // Components the scan does not reach become 0, so "rgb(1.0,0.5)" has no blue and a foreign
    // prefix gives black. Those that are read are limited to 0..1, with NaN as 0: "rgb(2,-1,nan)"
    // ends as 1, 0, 0.
    const Case cases3[] = {
        {"rgb(1.0,0.5)", 1, 0.5f, 0},     {"hsl(1,1,1)", 0, 0, 0},
        {"rgb(2,-1,nan)", 1, 0, 0},       {"rgb(0.2,0.4,0.6)", 0.2f, 0.4f, 0.6f},
        {"rgb(1e999,0.5,1)", 1, 0.5f, 1},
    };
    for (const Case& c : cases3) {
        SCOPED_TRACE(c.text);
        // The grey start with alpha 0.3 would show through if a component were kept. The
        // three-component form is expected to replace all of them and to set alpha to 1.
        setColor4D(&well, CoreGeometry::color_4D(0.3f, 0.3f, 0.3f, 0.3f));
        NSColorWell_setColor3DParam(&well, QString::fromUtf8(c.text));
        const CoreGeometry::color_4D got = getColor4D(&well);
        EXPECT_FLOAT_EQ(got.red, c.red);
        EXPECT_FLOAT_EQ(got.green, c.green);
        EXPECT_FLOAT_EQ(got.blue, c.blue);
        EXPECT_FLOAT_EQ(got.alpha, 1);
    }
    // A nil value is black; so is a number, which has no "rgb(" form.
    NSColorWell_setColor3DParam(&well, QVariant());
    EXPECT_EQ(NSColorWell_color3DParam(&well), QVariant(QString("rgb(0.0,0.0,0.0)")));

    // Text with no fourth number must end up opaque; a component filled with 0, as happens for
    // colours, would make the well transparent.
    NSColorWell_setColor4DParam(&well, QString("rgba(1,0,0)"));
    const CoreGeometry::color_4D red = getColor4D(&well);
    EXPECT_EQ(red.red, 1);
    EXPECT_EQ(red.alpha, 1);
    NSColorWell_setColor4DParam(&well, QString("rgba(0.2,0.4,0.6,0.8)"));
    EXPECT_EQ(NSColorWell_color4DParam(&well), QVariant(QString("rgba(0.2,0.4,0.6,0.8)")));
}

// While the lock is held, the four-component form may change alpha alone, and the three-component
// form and the colour scheme must change nothing. The three-component call comes second on
// purpose: it normally sets alpha to 1, so the 0.5 that remains proves it was stopped.
TEST(ParamValueForms, TheColourLockKeepsColoursButNotAlpha)
{
    NSColorWell well;
    SchemeHolder colorizer;
    colorizer.setColorScheme(12);
    setColor4D(&well, CoreGeometry::color_4D(0.2f, 0.4f, 0.6f, 1));
    {
        ColorLockScope lock;
        EXPECT_TRUE(NSColorWell_colorParamsLocked());
        NSColorWell_setColor4DParam(&well, QString("rgba(1,1,1,0.5)"));
        NSColorWell_setColor3DParam(&well, QString("rgb(1,1,1)"));
        NSUIColorizer_setColorSchemeParam(&colorizer, QString("40"));
    }
    const CoreGeometry::color_4D got = getColor4D(&well);
    EXPECT_FLOAT_EQ(got.red, 0.2f);
    EXPECT_FLOAT_EQ(got.green, 0.4f);
    EXPECT_FLOAT_EQ(got.blue, 0.6f);
    EXPECT_FLOAT_EQ(got.alpha, 0.5f);
    EXPECT_EQ(colorizer.colorScheme(), 12);
    EXPECT_FALSE(NSColorWell_colorParamsLocked());

    // Repeats the call that had no effect under the lock. That it works now shows the lock, not
    // the value 40, kept the scheme at 12.
    NSUIColorizer_setColorSchemeParam(&colorizer, QString("40"));
    EXPECT_EQ(NSUIColorizer_colorSchemeParam(&colorizer), QVariant(40));
    // The form saturates 1e300 to an integer and the holder then limits it to 296. The text after
    // it is not a number, so the scheme stays where this left it.
    NSUIColorizer_setColorSchemeParam(&colorizer, QString("1e300"));
    EXPECT_EQ(colorizer.colorScheme(), 296);
    NSUIColorizer_setColorSchemeParam(&colorizer, QString("not a scheme"));
    EXPECT_EQ(colorizer.colorScheme(), 296);
}

TEST(ParamValueForms, AnImageViewTakesBundlePicturesByName)
{
    NSImageView view;
    // A view without a picture gives an invalid variant.
    EXPECT_FALSE(NSImageView_stringParamValue(&view).isValid());
    NSImageView_setStringParamValue(&view, QString("LockButton"));
    // An ASSERT, because the checks below rely on this picture being in place: a failed lookup
    // must keep the previous one.
    ASSERT_NE(view.image(), nullptr);
    EXPECT_EQ(NSImageView_stringParamValue(&view), QVariant(QString("LockButton")));
    const std::string log =
        LoggedBy([&] { NSImageView_setStringParamValue(&view, QString("NoSuchPictureAnywhere")); });
    // An unknown name is logged and leaves the view as it was; it does not clear the picture.
    EXPECT_NE(log.find("imageNamed"), std::string::npos);
    EXPECT_EQ(NSImageView_stringParamValue(&view), QVariant(QString("LockButton")));
    // Reached through the mapping's sends as well.
    EXPECT_EQ(ParamMapping_GetValue(&view, SEL("stringParamValue")),
              QVariant(QString("LockButton")));
}

// ---- The table ----

class ParamTable : public ::testing::Test {
protected:
    // The first number says how a row is used: 3 for saved and applied, 1 for saved only, 2 for
    // applied only. The second picks the pass in which it is applied. The row with a null name
    // ends the table, so these eight entries count as seven. The last named row differs from the
    // first just in case, which makes it unreachable by a name lookup.
    tagParamMapItem mItems[8] = {
        {3, 2, "camera.image.gamma", nullptr, SEL("floatParam"), SEL("setFloatParam:"), nullptr},
        {3, 2, "divider.layer.visible", nullptr, SEL("boolParam"), SEL("setBoolParam:"), nullptr},
        {3, 2, "divider.layer.visibleArea", nullptr, SEL("intParam"), SEL("setIntParam:"), nullptr},
        {3, 2, "divider.layer.scale", nullptr, SEL("intParam"), SEL("setIntParam:"), nullptr},
        {1, 2, "saved.only", nullptr, SEL("intParam"), SEL("setIntParam:"), nullptr},
        {2, 2, "applied.only", nullptr, SEL("intParam"), SEL("setIntParam:"), nullptr},
        {3, 2, "CAMERA.image.gamma", nullptr, SEL("intParam"), SEL("setIntParam:"), nullptr},
        {3, 2, nullptr, nullptr, SEL(), SEL(), nullptr},
    };
    // Must stay below mItems, since members are initialised in declaration order. The mapping
    // works on this array itself, not on a copy: tests compare row addresses and bind controls by
    // writing to mItems after construction.
    ParamMapping mMapping{mItems};
};

TEST_F(ParamTable, LookupsFindTheFirstRowIgnoringCase)
{
    EXPECT_EQ(mMapping.ItemCount(), 7);
    EXPECT_EQ(&mMapping.ParamFromName("Camera.Image.Gamma"), &mItems[0]);
    // A failed lookup returns the shared bad row, not null, so callers recognise it by its
    // address. A null name gives the same row and also logs.
    EXPECT_EQ(&mMapping.ConstParamFromName("no.such.name"), &ParamMapping::sBadParamItem);
    EXPECT_NE(LoggedBy([&] {
                  EXPECT_EQ(&mMapping.ConstParamFromName(QString()), &ParamMapping::sBadParamItem);
              }).find(" code : inParamName"),
              std::string::npos);
    // Indexes are limited to the table instead of refused: -3 gives the first row, and 12 or 99
    // gives the end row with its null name. Without a table there is no row to fall back on, so
    // the bad row is returned.
    EXPECT_EQ(&mMapping.ParamFromIndex(-3), &mItems[0]);
    EXPECT_EQ(&mMapping.ParamFromIndex(3), &mItems[3]);
    EXPECT_EQ(&mMapping.ParamFromIndex(7 + 5), &mItems[7]);
    EXPECT_EQ(mMapping.ParamFromIndex(99).paramName, nullptr);

    ParamMapping none(nullptr);
    EXPECT_EQ(none.ItemCount(), 0);
    EXPECT_EQ(&none.ParamFromIndex(0), &ParamMapping::sBadParamItem);

    auto a = MakeSlider(0, 1);
    auto b = MakeSlider(0, 1);
    mMapping.SetParamControl("camera.image.gamma", a.get());
    mMapping.SetParamControl("CAMERA.image.gamma", b.get()); // binds the first row again
    EXPECT_EQ(mMapping.FindParamControl("camera.image.gamma"), b.get());
    EXPECT_EQ(mMapping.FindParamName(b.get()), QString("camera.image.gamma"));
    // Binding b replaced a in the row, so a is no longer found through the table.
    EXPECT_EQ(&mMapping.ConstParamFromControl(a.get()), &ParamMapping::sBadParamItem);
    // Three different refusals: an unknown name, a null control and a control that no row holds.
    // Each logs the text of the condition that failed, which the checks below look for.
    const std::string log = LoggedBy([&] {
        mMapping.SetParamControl("no.such.name", a.get());
        mMapping.SetParamControl("applied.only", nullptr);
        EXPECT_EQ(mMapping.FindParamName(a.get()), QString());
    });
    EXPECT_NE(log.find("&item != &sBadParamItem"), std::string::npos);
    EXPECT_NE(log.find("inParamControl"), std::string::npos);
    EXPECT_NE(log.find("ConstParamFromControl(inControl).paramName"), std::string::npos);
}

TEST_F(ParamTable, SavingSkipsAppliedOnlyRowsAndALaterSameNameWins)
{
    std::vector<std::unique_ptr<NSSlider>> sliders;
    for (int i = 0; i < 7; ++i) {
        sliders.push_back(MakeSlider(0, 100));
        // Row i holds 10 + i, so a saved number tells which row it came from: 14 is row 4,
        // "saved.only".
        sliders.back()->setIntValue(10 + i);
        mItems[i].paramControl = sliders.back().get();
    }
    QVariantMap all;
    mMapping.AddParamsToDictionary(&all);
    EXPECT_FALSE(all.contains("applied.only"));
    EXPECT_EQ(all.value("saved.only"), QVariant(14));
    // Row 6 ("CAMERA.image.gamma") is a different key in the dictionary, which is case-sensitive.
    EXPECT_EQ(all.value("CAMERA.image.gamma"), QVariant(16));
    // Seven named rows less the applied-only one.
    EXPECT_EQ(all.size(), 6);

    QVariantMap visible;
    mMapping.AddParamsWithPrefixToDictionary(&visible, "DIVIDER.layer.visible");
    // The prefix is compared without regard to case, yet the keys keep the table's spelling. It is
    // a plain text prefix, not a path component, so "visibleArea" matches too.
    EXPECT_EQ(visible.keys(), (QStringList{"divider.layer.visible", "divider.layer.visibleArea"}));
    QVariantMap everything;
    mMapping.AddParamsWithPrefixToDictionary(&everything, "");
    EXPECT_EQ(everything, all);
    QVariantMap nothing;
    // A null prefix and a null dictionary are both accepted and add nothing.
    mMapping.AddParamsWithPrefixToDictionary(&nothing, QString());
    mMapping.AddParamsWithPrefixToDictionary(nullptr, "camera");
    EXPECT_TRUE(nothing.isEmpty());

    // Two rows with the same name: the later row's value stays.
    tagParamMapItem twins[3] = {
        {3, 2, "twin", sliders[0].get(), SEL("intParam"), SEL("setIntParam:"), nullptr},
        {3, 2, "twin", sliders[1].get(), SEL("intParam"), SEL("setIntParam:"), nullptr},
        {3, 2, nullptr, nullptr, SEL(), SEL(), nullptr},
    };
    QVariantMap twin;
    ParamMapping(twins).AddParamsToDictionary(&twin);
    // 11 is the value of the second twin's slider: rows are saved in table order and the later one
    // overwrites.
    EXPECT_EQ(twin.value("twin"), QVariant(11));
}

TEST(ParamTableApply, PassesRunInOrderAndRowsThatAreNotAppliedAreSkipped)
{
    QStringList journal;
    JournalControl early("early", &journal), late("late", &journal), user("user", &journal),
        saved("saved", &journal), never("never", &journal);
    const SEL get("journalValue"), set("setJournalValue:");
    // Passes run by rising number, here 0, 2, then 4, and 7 is not run. The table order and the
    // sorted dictionary keys both put "a.user" first and "z.early" last, so the reverse order in
    // the journal can come from the pass numbers alone.
    tagParamMapItem items[] = {
        {3, 4, "a.user", &user, get, set, nullptr},
        {3, 2, "b.late", &late, get, set, nullptr},
        {1, 2, "c.saved", &saved, get, set, nullptr},
        {3, 7, "d.never", &never, get, set, nullptr},
        {3, 0, "z.early", &early, get, set, nullptr},
        {3, 2, nullptr, nullptr, SEL(), SEL(), nullptr},
    };
    ParamMapping mapping(items);
    QVariantMap dictionary{{"a.user", 1},  {"b.late", 2},  {"c.saved", 3},
                           {"d.never", 4}, {"z.early", 5}, {"unknown.key", 6}};
    const std::string log = LoggedBy([&] { mapping.SetControlValuesFromDictionary(dictionary); });
    EXPECT_EQ(journal, (QStringList{"early", "late", "user"}));
    EXPECT_EQ(early.journalValue(), QVariant(5));
    // Skipped rows and a key that no row has are normal and must stay silent.
    EXPECT_TRUE(log.empty()) << log;

    journal.clear();
    const std::string empty = LoggedBy([&] { mapping.SetControlValuesFromDictionary({}); });
    EXPECT_TRUE(journal.isEmpty());
    // An empty dictionary is reported once for the whole call, not once per row.
    EXPECT_EQ(Occurrences(empty, "[dictionary count]>0"), 1u) << empty;

    const std::string nil = LoggedBy([&] {
        mapping.SetControlValuesFromDictionary({{"b.late", QVariant()}});
    });
    EXPECT_TRUE(journal.isEmpty());
    // A key that is present with an invalid value is logged and not sent, so the control keeps
    // what it had.
    EXPECT_NE(nil.find(" code : paramValue"), std::string::npos);
}

// A window of controls written as a design code, read back as texts and applied to a second
// window gives the same dictionary, under a decimal-comma locale.
TEST(ParamTableApply, ADesignCodeAppliedToControlsReadsBackUnchanged)
{
    TessamoTest::DecimalCommaLocale comma;
    struct Window {
        // Member order matters: items takes the addresses of the controls above it and mapping
        // takes items, so each must be declared after what it points to. For the same reason a
        // Window must not be copied or moved.
        std::unique_ptr<NSSlider> count = MakeSlider(0, 64);
        std::unique_ptr<NSSlider> gamma = MakeSlider(0, 4);
        std::unique_ptr<NSSlider> visible = MakeSlider(0, 1);
        NSColorWell paper;
        NSColorWell ink;
        SchemeHolder colorizer;
        tagParamMapItem items[7] = {
            {3, 2, "halftone.cells", count.get(), SEL("intParam"), SEL("setIntParam:"), nullptr},
            {3, 2, "camera.image.gamma", gamma.get(), SEL("floatParam"), SEL("setFloatParam:"),
             nullptr},
            {3, 2, "divider.layer.visible", visible.get(), SEL("boolParam"), SEL("setBoolParam:"),
             nullptr},
            {3, 2, "background.color", &paper, SEL("color3DParam"), SEL("setColor3DParam:"),
             nullptr},
            {3, 2, "halftone.color", &ink, SEL("color4DParam"), SEL("setColor4DParam:"), nullptr},
            {3, 0, "bookmark.colorscheme", &colorizer, SEL("colorSchemeParam"),
             SEL("setColorSchemeParam:"), nullptr},
            {3, 2, nullptr, nullptr, SEL(), SEL(), nullptr},
        };
        ParamMapping mapping{items};
    };
    Window first;
    // The values are chosen to survive the trip: colours have one decimal, 1.75 is exact in
    // binary, and the numbers lie inside their control's range.
    const QVariantMap design{
        {"halftone.cells", "12"},
        {"camera.image.gamma", "1.75"},
        {"divider.layer.visible", "true"},
        {"background.color", "rgb(0.2,0.4,0.6)"},
        {"halftone.color", "rgba(1.0,0.5,0.0,0.5)"},
        {"bookmark.colorscheme", "33"},
    };
    first.mapping.SetControlValuesFromDictionary(design);
    QVariantMap read;
    first.mapping.AddParamsToDictionary(&read);
    // Texts come back as texts, numbers as numbers that print as the design's texts.
    const NSUIDesignCodes code = NSUIDesignCodes::codesWithCodeDictionary(read);
    // Saving gave typed values, such as the integer 12 and the float 1.75. The design code turns
    // them back into texts, so this compares text with text.
    EXPECT_EQ(code.codeDictionary(), design);

    Window second;
    second.mapping.SetControlValuesFromDictionary(code.codeDictionary());
    QVariantMap again;
    second.mapping.AddParamsToDictionary(&again);
    // Compares the typed values of both windows. The two checks after it read the controls
    // directly, so a getter and setter that were wrong in matching ways would still be caught.
    EXPECT_EQ(again, read);
    EXPECT_EQ(second.count->intValue(), 12);
    EXPECT_EQ(second.colorizer.colorScheme(), 33);

    // Hostile values end inside each control's range.
    second.mapping.SetControlValuesFromDictionary({{"halftone.cells", "1e300"},
                                                   {"camera.image.gamma", "-nan"},
                                                   {"bookmark.colorscheme", "-99999999999"}});
    EXPECT_EQ(second.count->intValue(), 64);
    // Gamma was 1.75 before, so 0 shows that "-nan" was taken as a number and written as 0, not
    // refused as text. The cell count is cut to the slider's 64 and the scheme to the holder's 0.
    EXPECT_EQ(second.gamma->doubleValue(), 0.0);
    EXPECT_EQ(second.colorizer.colorScheme(), 0);
}

// Both selectors name existing forms, but neither one fits this plain QObject. The mapping has to
// check before sending: a row it cannot read adds no key, a row it cannot write is passed over,
// and each case is logged.
TEST(ParamTableApply, ASelectorNoFormAnswersIsLogged)
{
    QStringList journal;
    JournalControl control("c", &journal);
    tagParamMapItem items[] = {
        {3, 2, "a", &control, SEL("intParam"), SEL("setColor3DParam:"), nullptr},
        {3, 2, nullptr, nullptr, SEL(), SEL(), nullptr},
    };
    ParamMapping mapping(items);
    const std::string log = LoggedBy([&] {
        QVariantMap read;
        mapping.AddParamsToDictionary(&read);
        EXPECT_TRUE(read.isEmpty());
        mapping.SetControlValuesFromDictionary({{"a", "rgb(1,1,1)"}});
    });
    EXPECT_NE(log.find("respondsToSelector(selGetValue)"), std::string::npos);
    EXPECT_NE(log.find("respondsToSelector(selSetValue)"), std::string::npos);
    // Compares just whether the two lookups agree on finding the class, so the check holds whether
    // or not NSSlider is registered under that name.
    EXPECT_EQ(Cocoa_class_from_name("NSSlider") == nullptr,
              NSClassFromString("NSSlider") == nullptr);
    EXPECT_NE(LoggedBy([] {
                  EXPECT_EQ(Cocoa_class_from_name("NoSuchClassAnywhere"), nullptr);
              }).find("objc_getClass(className)"),
              std::string::npos);
    EXPECT_TRUE(import_NSUIParamMapping());
}

} // namespace

#include "NSUIParamMappingTest.moc"
