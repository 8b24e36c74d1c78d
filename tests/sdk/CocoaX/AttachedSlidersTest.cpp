// Attached sliders, the fine slider and the big linear slider panel: the fine slider's gross and
// fine arithmetic, attach and detach with restore, write-back with the slider's own action, the
// re-entry guard (also across a detach inside the action), stepped sliders, OK and Cancel.
#include "CocoaX/NSUIAttachedSlider.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"
#include "CocoaX/NSUIFineSlider.h"
#include "CocoaX/NSUISliderBase.h"
#include "ControlTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ControlTest::GrabAndSave;
using ControlTest::LogWatch;
using ControlTest::Recorder;

namespace {

// Clicks a horizontal slider's face where `fraction` of its groove lies.
void ClickSliderAt(NSSlider* slider, double fraction)
{
    // The press and release go to the Qt slider inside the NSSlider, so the value changes and the
    // action fires along the same path as a user's click.
    QSlider* face = slider->face();
    QStyleOptionSlider option;
    // initFrom fills in only general widget state such as the rectangle, palette and direction, so
    // the orientation and range that the style may use to place the groove are set by hand.
    option.initFrom(face);
    option.orientation = Qt::Horizontal;
    option.minimum = face->minimum();
    option.maximum = face->maximum();
    const QRect groove =
        face->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, face);
    // This is a place on the groove, not an exact value. Tests on smooth sliders allow a
    // tolerance, while a slider held to its tick marks can be compared exactly.
    const QPointF point(groove.left() + fraction * groove.width(), face->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still held after the event, so the press carries the left button
        // and the release carries none.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, point, face->mapToGlobal(point), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        // sendEvent delivers before it returns and leaves ownership of the event here, so a stack
        // event is enough and callers can read the recorded calls straight after the click.
        QApplication::sendEvent(face, &event);
    }
}

void ClickCentre(QWidget* widget)
{
    const QPointF point(widget->width() / 2.0, widget->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// A setting's slider somewhere in a box, with a target that records the value it hears.
struct Setting {
    NSUISliderBase slider;
    Recorder target;
    std::vector<double> heard;

    Setting(double minValue, double maxValue, double value, const char* tip = "")
    {
        // The range is set before the value, so the value is given while its own range is in
        // force. The target and action come last, so nothing done here can be recorded as a call.
        slider.setFrameSize(NSMakeSize(160, 21));
        slider.setMinValue(minValue);
        slider.setMaxValue(maxValue);
        slider.setDoubleValue(value);
        slider.setToolTip(QString::fromUtf8(tip));
        slider.setTarget(&target);
        slider.setAction(SEL("sliderChanged:"));
        // The callback holds this object's address, so a Setting must stay where it was built. It
        // reads the value from the sender while the action runs, so heard keeps what the target
        // would have seen at that moment. The sender must be an NSSlider, since the cast result is
        // used unchecked.
        target.onCall = [this](QObject* sender) {
            heard.push_back(qobject_cast<NSSlider*>(sender)->doubleValue());
        };
    }
};

// The inline control: a controlling slider and two captions, loaded.
struct Inline {
    // Declared first because members are built in order: the control and captions take the box as
    // parent, and the controlling slider takes the control. The pointers are not deleted here, as
    // Qt parents delete their children.
    NSView box{NSMakeRect(0, 0, 400, 80)};
    NSUIAttachedSlider* control = new NSUIAttachedSlider(&box);
    NSSlider* controlling = new NSSlider(control);
    NSTextField* help = new NSTextField(&box);
    NSTextField* value = new NSTextField(&box);

    Inline()
    {
        control->setFrame(NSMakeRect(0, 30, 300, 24));
        controlling->setFrame(NSMakeRect(0, 0, 300, 24));
        controlling->setContinuous(true);
        // A click on the controlling slider ends in controllingSliderChanged on the control. Tests
        // that need an exact value set it on the slider and call that method themselves.
        controlling->setTarget(control);
        controlling->setAction(SEL("controllingSliderChanged:"));
        // The outlets are joined by hand and must be in place before awakeFromNib, which puts the
        // control in its detached state: hidden, with the controlling slider disabled.
        control->_controllingSlider = controlling;
        control->_sliderHelpCaption = help;
        control->_sliderValueCaption = value;
        control->awakeFromNib();
        box.show();
    }
};

// The shared panel with a subclass that notes its attach hook.
class NotingPanel : public NSUIBigLinearSliderPanel {
public:
    // Holds one entry for each call of the hook, in order. A detach is noted too, as a null
    // pointer.
    std::vector<NSSlider*> attached;
    void onSliderAttachComplete(NSSlider* slider) override { attached.push_back(slider); }
};

// The panel built here is the one sharedPanel() returns and the static attachSlider works on. The
// caller must keep the pointer for as long as it uses the panel; when it goes, there is no shared
// panel again, which the stepped-slider test relies on at its start.
std::unique_ptr<NotingPanel> MakePanel()
{
    auto panel = std::make_unique<NotingPanel>();
    NSUIBigLinearSliderPanel_BuildContent(panel.get());
    // Anything the hook noted during the build is dropped, so tests can compare the list with
    // exactly their own attachments.
    panel->attached.clear();
    return panel;
}

} // namespace

TEST(FineSlider, GrossAndFineSlidersMakeOneValue)
{
    std::unique_ptr<NSUIFineSlider> fine(NSUIFineSlider_Build(NSMakeRect(0, 0, 300, 48)));
    // Loaded: range 0..1, both centred, disabled.
    EXPECT_DOUBLE_EQ(fine->minValue(), 0);
    EXPECT_DOUBLE_EQ(fine->maxValue(), 1);
    EXPECT_DOUBLE_EQ(fine->_Gross->doubleValue(), 0.5);
    EXPECT_DOUBLE_EQ(fine->_Fine->doubleValue(), 0.5);
    EXPECT_FALSE(fine->isEnabled());
    EXPECT_FALSE(fine->_Gross->isEnabled());

    // The expected values follow min + (gross + (fine - 0.5) * 0.005) * (max - min), held to the
    // range. For the first row 0.25 + 0.5 * 0.005 is 0.2525, which gives 25.25 on 0..100. With
    // both sliders at 1 the sum is 1.0025 and is cut back to 100.
    const struct {
        const char* label;
        double minValue, maxValue, gross, fineValue;
        double want;
    } reads[] = {
        {"quarter and a fine push", 0, 100, 0.25, 1.0, 25.25},
        {"clamped at the top", 0, 100, 1.0, 1.0, 100},
        {"clamped at the bottom", 0, 100, 0.0, 0.0, 0},
        {"fine pull", 0, 100, 0.5, 0.0, 49.75},
        {"offset range", -50, 50, 0.75, 0.5, 25},
        {"empty range", 5, 5, 0.8, 1.0, 5},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.label);
        fine->setMinValue(c.minValue);
        fine->setMaxValue(c.maxValue);
        fine->_Gross->setDoubleValue(c.gross);
        fine->_Fine->setDoubleValue(c.fineValue);
        EXPECT_NEAR(fine->doubleValue(), c.want, 1e-5);
    }

    // A write puts the value's fraction of the range into the gross slider: 0 on -50..50 gives
    // 0.5. Values outside are held to the nearer end. An empty range has no fraction to compute,
    // so gross goes to 0 and the value reads as the single limit, 5.
    const struct {
        const char* label;
        double minValue, maxValue, set;
        double wantGross, wantValue;
    } writes[] = {
        {"inside", 0, 100, 30, 0.3, 30},  {"above", 0, 100, 150, 1.0, 100},
        {"below", 0, 100, -20, 0.0, 0},   {"offset range", -50, 50, 0, 0.5, 0},
        {"empty range", 5, 5, 7, 0.0, 5},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.label);
        fine->setMinValue(c.minValue);
        fine->setMaxValue(c.maxValue);
        // Moved off centre first, as otherwise the recentring check would pass without any
        // recentring. Left at 0.9 it would add 0.4 * 0.005 of the range, or 0.2 on 0..100, far
        // beyond the tolerance below.
        fine->_Fine->setDoubleValue(0.9);
        fine->setDoubleValue(c.set);
        EXPECT_DOUBLE_EQ(fine->_Fine->doubleValue(), 0.5) << "the fine slider is recentred";
        EXPECT_NEAR(fine->_Gross->doubleValue(), c.wantGross, 1e-6);
        EXPECT_NEAR(fine->doubleValue(), c.wantValue, 1e-4);
    }

    // The normal value is the value's fraction of the control's range, both ways.
    fine->setMinValue(0);
    fine->setMaxValue(100);
    fine->setNormalValue(0.3);
    EXPECT_NEAR(fine->doubleValue(), 30, 1e-4);
    EXPECT_NEAR(fine->normalValue(), 0.3, 1e-6);
    // A fraction above 1 is held to the top of the range, so it reads back as 1 and not 1.7.
    fine->setNormalValue(1.7);
    EXPECT_NEAR(fine->normalValue(), 1.0, 1e-6);
    fine->setMinValue(5);
    fine->setMaxValue(5);
    EXPECT_EQ(fine->normalValue(), 0) << "an empty range has no fraction";
}

TEST(FineSlider, InnerMovesReportTheControlAndTheGrossRecentresTheFineFirst)
{
    std::unique_ptr<NSUIFineSlider> fine(NSUIFineSlider_Build(NSMakeRect(0, 0, 300, 48)));
    fine->show();
    fine->setMinValue(0);
    // With both sliders centred the value starts at 100. A full push of the fine slider adds
    // 0.0025 * 200 = 0.5, hence the upper limit of 100.5 below.
    fine->setMaxValue(200);
    // The control is built disabled, and a disabled Qt widget does not act on mouse clicks, so it
    // must be enabled before the first one.
    fine->setEnabled(true);
    EXPECT_TRUE(fine->_Fine->isEnabled());
    Recorder target;
    fine->setTarget(&target);
    fine->setAction(SEL("sliderChanged:"));
    std::vector<double> fineAtReport;
    std::vector<double> valueAtReport;
    // Both values are taken during the report. Reading them after the click would not show whether
    // the fine slider was recentred before or after the target was told.
    target.onCall = [&](QObject*) {
        fineAtReport.push_back(fine->_Fine->doubleValue());
        valueAtReport.push_back(fine->doubleValue());
    };

    ClickSliderAt(fine->_Fine, 0.9);
    ASSERT_FALSE(target.calls.empty());
    EXPECT_EQ(target.calls.back().sender, fine.get()) << "the control reports itself";
    EXPECT_GT(fineAtReport.back(), 0.7);
    const double pushed = valueAtReport.back();
    EXPECT_GT(pushed, 100.0);
    EXPECT_LE(pushed, 100.5) << "the fine slider moves a quarter percent at most";

    target.calls.clear();
    fineAtReport.clear();
    ClickSliderAt(fine->_Gross, 0.25);
    ASSERT_FALSE(target.calls.empty());
    // The first click left the fine slider above 0.7, so a report sent before the recentring would
    // show here. One click may report more than once, and each report must already see the centre.
    for (double f : fineAtReport)
        EXPECT_DOUBLE_EQ(f, 0.5);
    EXPECT_NEAR(valueAtReport.back(), 50, 5);
}

TEST(AttachedSlider, AttachCopiesTheSliderAndWritesEveryMoveBack)
{
    Inline ui;
    EXPECT_TRUE(ui.control->isHidden()) << "loaded detached";
    EXPECT_FALSE(ui.controlling->isEnabled());

    Setting stepped(0, 10, 4, "Dots per row");
    // Eleven marks over 0..10 make steps of 1, so a click near 0.7 of the groove settles on
    // exactly 7 and can be compared without a tolerance.
    stepped.slider.setNumberOfTickMarks(11);
    stepped.slider.setAllowsTickMarkValuesOnly(true);
    stepped.slider.setTickMarkPosition(NSTickMarkAbove);
    ui.control->attachSlider(&stepped.slider);
    EXPECT_TRUE(ui.control->isAttachedSlider(&stepped.slider));
    EXPECT_FALSE(ui.control->isHidden());
    EXPECT_TRUE(ui.controlling->isEnabled());
    EXPECT_EQ(ui.controlling->numberOfTickMarks(), 11);
    EXPECT_TRUE(ui.controlling->allowsTickMarkValuesOnly());
    EXPECT_EQ(ui.controlling->tickMarkPosition(), NSTickMarkAbove);
    EXPECT_DOUBLE_EQ(ui.controlling->maxValue(), 10);
    EXPECT_DOUBLE_EQ(ui.controlling->doubleValue(), 4);
    EXPECT_EQ(ui.help->stringValue(), "Dots per row");
    EXPECT_EQ(ui.controlling->toolTip(), "Dots per row");
    EXPECT_DOUBLE_EQ(ui.value->doubleValue(), 4);
    EXPECT_TRUE(stepped.heard.empty()) << "attaching performs nothing";

    ClickSliderAt(ui.controlling, 0.7);
    ASSERT_FALSE(stepped.heard.empty());
    EXPECT_DOUBLE_EQ(stepped.slider.doubleValue(), 7);
    EXPECT_DOUBLE_EQ(stepped.heard.back(), 7);
    // The user moved the controlling slider, but the target must see its own slider as the sender,
    // just as if that one had been moved directly.
    EXPECT_EQ(stepped.target.calls.back().sender, &stepped.slider);
    EXPECT_DOUBLE_EQ(ui.value->doubleValue(), 7);

    // The same slider again: only the shown value is refreshed.
    stepped.slider.setDoubleValue(2);
    const size_t before = stepped.heard.size();
    // Attaching the same slider again does not restart the attachment: the initial value stays 4,
    // so a later restore would still go back to 4 and not to the 2 set meanwhile.
    ui.control->setAttachedSlider(&stepped.slider);
    EXPECT_DOUBLE_EQ(ui.controlling->doubleValue(), 2);
    EXPECT_DOUBLE_EQ(ui.control->attachedSliderInitialValue(), 4);
    EXPECT_EQ(stepped.heard.size(), before);

    // Another slider: the first keeps its present value.
    Setting smooth(-1, 1, 0.5);
    ui.control->attachSlider(&smooth.slider);
    EXPECT_DOUBLE_EQ(stepped.slider.doubleValue(), 2);
    EXPECT_EQ(stepped.heard.size(), before);
    // The tick settings are copied even when they are off; otherwise the steps of the previous
    // slider would stay on the controlling one.
    EXPECT_EQ(ui.controlling->numberOfTickMarks(), 0);
    EXPECT_FALSE(ui.controlling->allowsTickMarkValuesOnly());
    EXPECT_DOUBLE_EQ(ui.controlling->minValue(), -1);

    // Detach with restore: the first value comes back and the slider's target hears it.
    ClickSliderAt(ui.controlling, 0.1);
    // Shows that the click really moved the value, since otherwise the restore below would have
    // nothing to undo.
    EXPECT_NE(smooth.slider.doubleValue(), 0.5);
    smooth.heard.clear();
    EXPECT_EQ(ui.control->detachFromSlider(true), &smooth.slider);
    EXPECT_DOUBLE_EQ(smooth.slider.doubleValue(), 0.5);
    EXPECT_EQ(smooth.heard, std::vector<double>{0.5});
    EXPECT_TRUE(ui.control->isHidden());
    EXPECT_FALSE(ui.control->hasAttachedSlider());
    EXPECT_EQ(ui.help->stringValue(), "");

    // Not a slider: ignored. Nil: detached.
    ui.control->attachSlider(&smooth.slider);
    QObject other;
    ui.control->attachSlider(&other);
    EXPECT_TRUE(ui.control->isAttachedSlider(&smooth.slider));
    ui.control->attachSlider(nullptr);
    EXPECT_FALSE(ui.control->hasAttachedSlider());
    EXPECT_EQ(ui.control->detachFromSlider(false), nullptr);
}

TEST(AttachedSlider, ReentryIsRefusedAndADetachInsideTheActionLeavesLaterWritesWorking)
{
    Inline ui;
    Setting setting(0, 100, 10);
    ui.control->attachSlider(&setting.slider);

    // The slider's action moves the controlling slider again: the inner write-back is refused.
    int inner = 0;
    setting.target.onCall = [&](QObject* sender) {
        setting.heard.push_back(qobject_cast<NSSlider*>(sender)->doubleValue());
        // Only the first call re-enters, so a broken guard would show up as a wrong value instead
        // of endless recursion.
        if (inner++ == 0) {
            ui.controlling->setDoubleValue(90);
            ui.control->controllingSliderChanged(ui.controlling);
        }
    };
    {
        LogWatch log;
        ui.controlling->setDoubleValue(40);
        ui.control->controllingSliderChanged(ui.controlling);
        EXPECT_TRUE(log.contains(" code : _recursiveDepth==0"));
    }
    // Had the inner call been let through, 90 would have been heard as well and would be the
    // slider's final value.
    EXPECT_EQ(setting.heard, std::vector<double>{40});
    EXPECT_DOUBLE_EQ(setting.slider.doubleValue(), 40);

    // The slider's action detaches the control; attached again, write-back goes on working.
    setting.heard.clear();
    setting.target.onCall = [&](QObject* sender) {
        setting.heard.push_back(qobject_cast<NSSlider*>(sender)->doubleValue());
        // The detach happens while the outer write-back is still running. The depth count must
        // come back to zero all the same, or the write of 60 after the next attachment would be
        // refused as re-entry.
        ui.control->detachFromSlider(false);
    };
    ui.controlling->setDoubleValue(55);
    ui.control->controllingSliderChanged(ui.controlling);
    EXPECT_FALSE(ui.control->hasAttachedSlider());
    setting.target.onCall = [&](QObject* sender) {
        setting.heard.push_back(qobject_cast<NSSlider*>(sender)->doubleValue());
    };
    ui.control->attachSlider(&setting.slider);
    ui.controlling->setDoubleValue(60);
    ui.control->controllingSliderChanged(ui.controlling);
    EXPECT_EQ(setting.heard, (std::vector<double>{55, 60}));

    // The same with the panel, whose inner call returns without a log.
    std::unique_ptr<NotingPanel> panel = MakePanel();
    Setting other(0, 1, 0.2);
    NSUIBigLinearSliderPanel::attachSlider(&other.slider);
    int calls = 0;
    other.target.onCall = [&](QObject*) {
        ++calls;
        // The inner call must change nothing: the value stays 0.3 and the action runs once. The
        // detach then tests that the panel's guard is released too, which the second counted call
        // confirms.
        panel->setAttachedDoubleValue_withPerformAction(0.9, true);
        panel->detachFromSlider(false);
    };
    LogWatch log;
    panel->setAttachedDoubleValue_withPerformAction(0.3, true);
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(other.slider.doubleValue(), 0.3);
    EXPECT_FALSE(log.contains("_recursiveDepth"));
    other.target.onCall = [&](QObject*) { ++calls; };
    NSUIBigLinearSliderPanel::attachSlider(&other.slider);
    panel->setAttachedDoubleValue_withPerformAction(0.6, true);
    EXPECT_EQ(calls, 2);
}

TEST(AttachedSlider, MissingTargetOrActionIsLoggedAndTheValueStillWritten)
{
    Inline ui;
    NSUISliderBase loose;
    loose.setFrameSize(NSMakeSize(160, 21));
    ui.control->attachSlider(&loose);
    LogWatch log;
    ui.controlling->setDoubleValue(0.8);
    ui.control->controllingSliderChanged(ui.controlling);
    // The write does not depend on there being anyone to tell: the value arrives first-hand even
    // though both the target and the action are reported as missing.
    EXPECT_DOUBLE_EQ(loose.doubleValue(), 0.8);
    EXPECT_TRUE(log.contains("[_attachedSlider target]"));
    EXPECT_TRUE(log.contains(" code : [_attachedSlider action]"));

    // A slider destroyed while attached reads as detached.
    {
        // Goes out of scope while still attached, so the control must notice the destruction and
        // not keep a pointer to a dead slider.
        NSUISliderBase brief;
        ui.control->attachSlider(&brief);
    }
    EXPECT_FALSE(ui.control->hasAttachedSlider());
    ui.control->controllingSliderChanged(ui.controlling);
}

TEST(BigLinearSliderPanel, OkKeepsAndCancelRestoresAndPerformsOnceMore)
{
    std::unique_ptr<NotingPanel> panel = MakePanel();
    ASSERT_EQ(NSUIBigLinearSliderPanel::sharedPanel(), panel.get());
    EXPECT_EQ(panel->level(), CGWindowLevelForKey(kCGFloatingWindowLevelKey));
    NSUIFineSlider* big = panel->_sliderUI;
    EXPECT_FALSE(panel->_buttonOK->isEnabled()) << "loaded detached";
    EXPECT_FALSE(big->isEnabled());

    Setting setting(0, 10, 4, "Line width");
    // The result is false although the attachment is made, as the next line shows. It is not a
    // sign of success; ask isAttachedSlider or hasAttachedSlider instead.
    EXPECT_FALSE(NSUIBigLinearSliderPanel::attachSlider(&setting.slider));
    EXPECT_TRUE(panel->isAttachedSlider(&setting.slider));
    EXPECT_EQ(panel->attached, std::vector<NSSlider*>{&setting.slider});
    EXPECT_DOUBLE_EQ(big->minValue(), 0);
    EXPECT_DOUBLE_EQ(big->maxValue(), 10);
    EXPECT_NEAR(big->doubleValue(), 4, 1e-5);
    EXPECT_TRUE(big->isEnabled());
    EXPECT_TRUE(panel->_buttonCancel->isEnabled());
    EXPECT_EQ(panel->_sliderHelpCaption->stringValue(), "Line width");
    // The panel has to be on screen here, so that the later check that Cancel hides it means
    // something.
    panel->orderFront(nullptr);
    GrabAndSave(*panel, "big-linear-slider-panel");

    // The click passes through the fine slider's own report to the panel, which writes the value
    // to the attached slider and performs that slider's action. On 0..10 a fraction of 0.8 lands
    // near 8.
    ClickSliderAt(big->_Gross, 0.8);
    ASSERT_FALSE(setting.heard.empty());
    EXPECT_NEAR(setting.slider.doubleValue(), 8, 0.5);
    EXPECT_DOUBLE_EQ(setting.heard.back(), setting.slider.doubleValue());
    EXPECT_NEAR(panel->_sliderValueCaption->doubleValue(), setting.slider.doubleValue(), 1e-5);

    setting.heard.clear();
    ClickCentre(panel->_buttonCancel);
    EXPECT_DOUBLE_EQ(setting.slider.doubleValue(), 4);
    EXPECT_EQ(setting.heard, std::vector<double>{4}) << "Cancel performs once more";
    EXPECT_FALSE(panel->hasAttachedSlider());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(big->isEnabled());
    EXPECT_EQ(panel->_sliderHelpCaption->stringValue(), "");
    EXPECT_EQ(panel->attached.back(), nullptr);

    // OK keeps the new value and performs nothing further.
    NSUIBigLinearSliderPanel::attachSlider(&setting.slider);
    ClickSliderAt(big->_Gross, 0.3);
    // Where the click lands depends on the style, so the value reached is kept and OK is checked
    // against it exactly.
    const double moved = setting.slider.doubleValue();
    EXPECT_NEAR(moved, 3, 0.5);
    setting.heard.clear();
    panel->buttonOK(panel->_buttonOK);
    EXPECT_DOUBLE_EQ(setting.slider.doubleValue(), moved);
    EXPECT_TRUE(setting.heard.empty());
    EXPECT_FALSE(panel->hasAttachedSlider());

    // A new attachment lets the previous slider keep its value.
    Setting first(0, 1, 0.1);
    Setting second(0, 1, 0.9);
    NSUIBigLinearSliderPanel::attachSlider(&first.slider);
    panel->_sliderUI->setDoubleValue(0.6);
    // Setting the fine slider's value from code does not report a move, so the panel's handler is
    // called directly. That is the one call the first slider hears; attaching the second adds
    // none.
    panel->fineSliderChanged(panel->_sliderUI);
    NSUIBigLinearSliderPanel::attachSlider(&second.slider);
    EXPECT_NEAR(first.slider.doubleValue(), 0.6, 1e-5);
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_NEAR(panel->_sliderUI->doubleValue(), 0.9, 1e-5);
}

TEST(BigLinearSliderPanel, SteppedSlidersAreRefusedByThePanelAndTakenInline)
{
    Setting stepped(0, 4, 2);
    stepped.slider.setNumberOfTickMarks(5);
    stepped.slider.setAllowsTickMarkValuesOnly(true);
    // Has the same range and value as the stepped slider, so only the tick settings can explain
    // why one is refused and the other accepted.
    Setting smooth(0, 4, 2);

    // Before a panel exists nothing is attached and nothing fails.
    EXPECT_EQ(NSUIBigLinearSliderPanel::sharedPanel(), nullptr);
    EXPECT_FALSE(NSUIBigLinearSliderPanel::attachSlider(&smooth.slider));

    std::unique_ptr<NotingPanel> panel = MakePanel();
    EXPECT_FALSE(NSUIBigLinearSliderPanel::canAttachToSlider(&stepped.slider));
    EXPECT_FALSE(NSUIBigLinearSliderPanel::canAttachToSlider(nullptr));
    EXPECT_TRUE(NSUIBigLinearSliderPanel::canAttachToSlider(&smooth.slider));
    NSUIBigLinearSliderPanel::attachSlider(&stepped.slider);
    EXPECT_FALSE(panel->hasAttachedSlider());
    // A refused slider does not reach the attach hook either, so a subclass is not told of an
    // attachment that did not happen.
    EXPECT_TRUE(panel->attached.empty());
    QObject notASlider;
    NSUIBigLinearSliderPanel::attachSlider(&notASlider);
    EXPECT_FALSE(panel->hasAttachedSlider());

    Inline ui;
    ui.control->attachSlider(&stepped.slider);
    EXPECT_TRUE(ui.control->isAttachedSlider(&stepped.slider));
    EXPECT_EQ(ui.controlling->numberOfTickMarks(), 5);
}
