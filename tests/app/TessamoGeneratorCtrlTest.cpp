// The inspector's generator box and its panels as the builders make them: the pop-up of panels,
// the repetition and modulation panels, the split between the modulator list and the mask list
// (limits by real drags of the divider), the mask holders sized from their placeholder, and
// grabs of both panels.
#include "app/TSMaskViewHolder.h"
#include "app/TSModulatorSplitPanel.h"
#include "app/TessamoGeneratorCtrl.h"
#include "app/TessamoGeneratorModulator.h"

#include "../sdk/CocoaX/ControlTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using ControlTest::DragTo;
using ControlTest::GrabAndSave;
using ControlTest::LogWatch;
using ControlTest::Recorder;

namespace {

// A target that hears what the inspector hears.
class InspectorStandIn : public QObject {
    Q_OBJECT
public:
    QList<QPointer<QObject>> changes;
    QList<QPointer<QObject>> resets;
    Q_INVOKABLE void generatorControlsChanged(QObject* sender) { changes.append(sender); }
    Q_INVOKABLE void resetBoxControls(QObject* sender) { resets.append(sender); }
};

// The pixel row (Qt, top down) of a distance from the split view's top edge.
int RowOf(const NSSplitView& split, double fromTop)
{
    return int(fromTop * split.height() / split.bounds().size.height);
}

} // namespace

TEST(TessamoGeneratorCtrlTest, BuilderMakesBothPanelsInThePopUpAndShowsRepetitionFirst)
{
    InspectorStandIn inspector;
    std::unique_ptr<TessamoGeneratorCtrl> box(
        TessamoGeneratorCtrl_Build(NSMakeRect(0, 0, 260, 640), &inspector));
    ASSERT_NE(box->repetitionPanel(), nullptr);
    ASSERT_NE(box->modulationPanel(), nullptr);
    ASSERT_NE(box->shapeRepeatsBox(), nullptr);
    ASSERT_NE(box->modulator(), nullptr);
    EXPECT_EQ(box->shapeRepeatsBox()->superview(), box->repetitionPanel());
    EXPECT_EQ(box->popupButton()->itemTitles(), QStringList({"Modulation", "Repetition"}));
    EXPECT_EQ(box->selectedView(), box->repetitionPanel());
    EXPECT_EQ(box->popupButton()->titleOfSelectedItem(), "Repetition");
    EXPECT_FALSE(box->repetitionPanel()->isHidden());
    EXPECT_TRUE(box->modulationPanel()->isHidden());
    EXPECT_TRUE(inspector.changes.isEmpty()) << "building reports nothing";

    // Both panels report to the inspector.
    box->shapeRepeatsBox()->shapeRepeatCountChanged(nullptr);
    box->modulator()->sizeXModulator()->maskSourceChanged(nullptr);
    ASSERT_EQ(inspector.changes.size(), 2);
    EXPECT_EQ(inspector.changes[0], box->shapeRepeatsBox());
    EXPECT_EQ(inspector.changes[1], box->modulator()->sizeXModulator());

    // The pop-up's item selects its panel.
    NSMenuItem* item = box->popupButton()->itemWithTitle("Modulation");
    ASSERT_NE(item, nullptr);
    box->selectedViewByMenuItem(item);
    EXPECT_EQ(box->selectedView(), box->modulationPanel());
    EXPECT_TRUE(box->repetitionPanel()->isHidden());

    // The box's own reset does nothing; its reset button goes to the inspector with the box.
    box->resetAllControls(nullptr);
    box->buttonResetBoxControls(box->resetButton());
    ControlTest::RunEventPass();
    ASSERT_EQ(inspector.resets.size(), 1);
    EXPECT_EQ(inspector.resets[0], box.get());
}

TEST(TessamoGeneratorCtrlTest, SplitLimitsFollowTheModulatorListHeight)
{
    Recorder recorder;
    std::unique_ptr<TSModulatorSplitPanel> panel(TSModulatorSplitPanel_Build(
        NSMakeRect(0, 0, 260, 1400), &recorder, SEL("sliderChanged:"), nullptr));
    const double upper = panel->upperHeight();
    EXPECT_DOUBLE_EQ(upper, panel->_modScrollingView->frame().size.height + 2);
    EXPECT_DOUBLE_EQ(panel->lowerHeight(), panel->_maskScrollingView->frame().size.height + 2);
    const struct {
        double proposed;
        double minimum;
        double maximum;
    } cases[] = {{0, upper * 0.25, 0},
                 {upper * 0.5, upper * 0.5, upper * 0.5},
                 {upper + 50, upper + 50, upper}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(
            panel->splitView_constrainMinCoordinate_ofSubviewAt(nullptr, c.proposed, 0), c.minimum);
        EXPECT_DOUBLE_EQ(
            panel->splitView_constrainMaxCoordinate_ofSubviewAt(nullptr, c.proposed, 0), c.maximum);
    }

    // Real drags of the divider stop at each limit.
    panel->resize(260, 1400);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    NSSplitView* split = panel->_splitView;
    ASSERT_NE(split, nullptr);
    for (const double wanted : {upper + 200, 40.0, upper * 0.6}) {
        SCOPED_TRACE(wanted);
        const double from = split->positionOfDividerAtIndex(0);
        const int x = split->width() / 2;
        QTest::mousePress(split, Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, RowOf(*split, from + 4)));
        DragTo(split, QPoint(x, RowOf(*split, wanted + 4)));
        QTest::mouseRelease(split, Qt::LeftButton, Qt::NoModifier,
                            QPoint(x, RowOf(*split, wanted + 4)));
        const double expected = std::clamp(wanted, upper * 0.25, upper);
        EXPECT_NEAR(split->positionOfDividerAtIndex(0), expected, 1.0);
        // The upper scroll view ends at the divider.
        EXPECT_NEAR(panel->_upperScrollView->frame().size.height, expected, 1.0);
    }
    // Both scrollers are graphite.
    EXPECT_EQ(panel->_upperScrollView->verticalScroller()->controlTint(), NSGraphiteControlTint);
    EXPECT_EQ(panel->_lowerScrollView->verticalScroller()->controlTint(), NSGraphiteControlTint);
}

TEST(TessamoGeneratorCtrlTest, MaskHolderKeepsItsSubviewsUntilAwakeThenTakesThePlaceholderSize)
{
    LogWatch log;
    TSMaskViewHolder holder(NSMakeRect(10, 20, 100, 100));
    EXPECT_FALSE(holder.autoResizes());
    EXPECT_FALSE(holder.autoresizesSubviews());
    auto* inside = new NSView(NSMakeRect(0, 0, 100, 100), &holder);
    inside->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    holder.setFrameSize(NSMakeSize(150, 120));
    EXPECT_DOUBLE_EQ(inside->frame().size.width, 100) << "laid out before awakening";

    NSView placeholder(NSMakeRect(0, 0, 232, 206));
    holder.setPlaceHolderViewForSize(&placeholder);
    holder.awakeFromNib();
    EXPECT_TRUE(holder.autoResizes());
    EXPECT_DOUBLE_EQ(holder.frame().origin.x, 10);
    EXPECT_DOUBLE_EQ(holder.frame().origin.y, 20);
    EXPECT_DOUBLE_EQ(holder.frame().size.width, 232);
    EXPECT_DOUBLE_EQ(holder.frame().size.height, 206);
    // Taking the placeholder's size still belongs to the layout; from then on subviews follow.
    EXPECT_DOUBLE_EQ(inside->frame().size.width, 100);
    holder.setFrameSize(NSMakeSize(242, 206));
    EXPECT_DOUBLE_EQ(inside->frame().size.width, 110);

    TSMaskViewHolder orphan;
    orphan.awakeFromNib();
    EXPECT_TRUE(log.contains("_placeHolderViewForSize"));
    EXPECT_TRUE(orphan.autoResizes());
}

TEST(TessamoGeneratorCtrlTest, PanelsDrawTheirControls)
{
    InspectorStandIn inspector;
    std::unique_ptr<TessamoGeneratorCtrl> box(
        TessamoGeneratorCtrl_Build(NSMakeRect(0, 0, 260, 640), &inspector));
    box->resize(260, 640);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    box->modulator()->sizeXYModulator()->setStringParamValue(QStringLiteral("SOA(1,3,0.8)"));
    NSUIMaskInstance* maskA = box->modulator()->maskControllerA();
    maskA->_MaskScreenTypeSlider->setIntValue(3);
    maskA->maskScreenChanged(maskA->_MaskScreenTypeSlider);

    const QImage repetition = GrabAndSave(*box, "TessamoGeneratorCtrl_Repetition");
    box->selectView(box->modulationPanel());
    const QImage modulation = GrabAndSave(*box, "TessamoGeneratorCtrl_Modulation");
    EXPECT_EQ(repetition.size(), QSize(260, 640));
    EXPECT_NE(repetition, modulation);
    // The modulation panel shows the top of the modulator list: the first box in the list is
    // visible and lies inside the upper scroll view.
    auto* panel = static_cast<TSModulatorSplitPanel*>(box->modulationPanel());
    NSUIModControl* first = box->modulator()->stencilDrawModulator();
    const QPoint topLeft = first->mapTo(box.get(), QPoint(0, 0));
    const QPoint scrollTop = panel->_upperScrollView->mapTo(box.get(), QPoint(0, 0));
    EXPECT_EQ(topLeft.y(), scrollTop.y() + 2);
}

#include "TessamoGeneratorCtrlTest.moc"
