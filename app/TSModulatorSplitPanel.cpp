/*
 * Builds the panel with the modulator list above the mask list, and limits how far the divider
 * between them can move. The builder puts each list into a scroll view and records both in the
 * outlets. The height methods measure the lists, and the delegate methods work out the divider's
 * limits from the upper one on each call, so the limits follow a list that changes its height. The
 * mask boxes report to the modulator view, which is built with the caller's target and action.
 */
#include "app/TSModulatorSplitPanel.h"

#include "app/TSMaskViewHolder.h"
#include "app/TessamoGeneratorModulator.h"
#include "CocoaX/CocoaXVerify.h"

#include <algorithm>

NS_REGISTER_CLASS(TSModulatorSplitPanel);

namespace {

// Each list's height counts the scroll view's border.
constexpr double kScrollBorder = 2;
// The divider never goes above a quarter of the modulator list.
constexpr double kUpperMinimumShare = 0.25;

} // namespace

double TSModulatorSplitPanel::upperHeight() const
{
    // Measures the whole list, not the part its scroll view shows: a list 398 high gives 400,
    // however small the pane is.
    return _modScrollingView != nullptr ? _modScrollingView->frame().size.height + kScrollBorder
                                        : 0.0;
}

double TSModulatorSplitPanel::lowerHeight() const
{
    return _maskScrollingView != nullptr ? _maskScrollingView->frame().size.height + kScrollBorder
                                         : 0.0;
}

double TSModulatorSplitPanel::splitView_constrainMinCoordinate_ofSubviewAt(QObject*,
                                                                           double proposed, int)
{
    // With an upper height of 400 the limit is 100: a proposed 60 becomes 100, while 150 stays.
    return std::max(proposed, upperHeight() * kUpperMinimumShare);
}

double TSModulatorSplitPanel::splitView_constrainMaxCoordinate_ofSubviewAt(QObject*,
                                                                           double proposed, int)
{
    // With an upper height of 400 a proposed 450 becomes 400, so the upper pane gets no empty room
    // below its list. Without a list the height is 0, and the divider is held at 0 or less.
    return std::min(proposed, upperHeight());
}

// The limits are computed on demand and no height is stored, so a resize leaves nothing to update
// here.
void TSModulatorSplitPanel::splitViewDidResizeSubviews(QObject*) {}

void TSModulatorSplitPanel::awakeFromNib()
{
    NSUIMultiViewHolder::awakeFromNib();
    const struct {
        NSScrollView* view;
        const char* name;
    } scrollViews[] = {{_upperScrollView.data(), " code : _upperScrollView"},
                       {_lowerScrollView.data(), " code : _lowerScrollView"}};
    for (const auto& entry : scrollViews) {
        // A missing scroll view is logged and skipped, and the other one is still tinted. The
        // vertical scroller must exist by now; the builder switches it on well before it awakes
        // the panel.
        if (CocoaXVerifyText(entry.view != nullptr, entry.name))
            entry.view->verticalScroller()->setControlTint(NSGraphiteControlTint);
    }
    if (_splitView != nullptr)
        _splitView->setNeedsDisplay(true);
}

TessamoGeneratorModulator* TSModulatorSplitPanel::modulator() const
{
    // Null when the outlet is empty or holds some other kind of view, so callers have to check the
    // result.
    return qobject_cast<TessamoGeneratorModulator*>(_modScrollingView.data());
}

// ---- Builder ----

TSModulatorSplitPanel* TSModulatorSplitPanel_Build(NSRect frame, QObject* target, const SEL& action,
                                                   NSUIMultiViewBox* box, QWidget* parent)
{
    auto* panel = new TSModulatorSplitPanel(frame, parent);
    panel->setToolTip(QStringLiteral("Modulation"));
    panel->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    const double width = frame.size.width;
    const double height = frame.size.height;

    auto* split = new NSSplitView(NSMakeRect(0, 0, width, height), panel);
    split->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    split->setDelegate(panel);
    panel->_splitView = split;

    // Made before the lower scroll view, so it comes first in the split view and forms the upper
    // pane. Both start at half the height; their real share is set at the end.
    auto* upper = new NSScrollView(NSMakeRect(0, 0, width, height / 2), split);
    upper->setHasVerticalScroller(true);
    TessamoGeneratorModulator* modulator = TessamoGeneratorModulator_Build(target, action);
    upper->setDocumentView(modulator);
    panel->_upperScrollView = upper;
    panel->_modScrollingView = modulator;

    // The mask list: A above B above C.
    auto* lower = new NSScrollView(NSMakeRect(0, 0, width, height / 2), split);
    lower->setHasVerticalScroller(true);
    constexpr double kGap = 2;
    // 3 * (206 + 2) + 2 = 626: three boxes with a gap above, between and below them.
    const double listHeight = 3 * (TSMaskViewHolder_Size.height + kGap) + kGap;
    auto* list = new NSView(NSMakeRect(0, 0, TSMaskViewHolder_Size.width, listHeight));
    const struct {
        QPointer<NSUIMaskInstance> TessamoGeneratorModulator::*outlet;
        const char* title;
        const char* action;
    } masks[] = {
        {&TessamoGeneratorModulator::_maskControllerA, "Mask A", "maskControllerAChanged:"},
        {&TessamoGeneratorModulator::_maskControllerB, "Mask B", "maskControllerBChanged:"},
        {&TessamoGeneratorModulator::_maskControllerC, "Mask C", "maskControllerCChanged:"},
    };
    // Works down from the top, as y grows upwards: the boxes of A, B and C get y = 418, 210 and 2.
    double top = listHeight - kGap;
    for (const auto& mask : masks) {
        auto* controller = new NSUIMaskInstance;
        TSMaskViewHolder* holder = TSMaskViewHolder_Build(
            controller, QString::fromLatin1(mask.title), modulator, SEL(mask.action), list);
        holder->setFrameOrigin(NSMakePoint(0, top - TSMaskViewHolder_Size.height));
        modulator->*(mask.outlet) = controller;
        top -= TSMaskViewHolder_Size.height + kGap;
    }
    lower->setDocumentView(list);
    panel->_lowerScrollView = lower;
    panel->_maskScrollingView = list;

    // The divider's start needs upperHeight(), and so the outlets filled above. In a panel 500
    // high it is 300, or 250 if the modulator list measures only 250.
    split->adjustSubviews();
    // Start with the modulators taking the larger share.
    split->setPosition_ofDividerAtIndex(std::min(height * 0.6, panel->upperHeight()), 0);

    // The modulator view awakes only after its three mask outlets are set. The box is handed over
    // before the panel awakes, because that is when the panel joins it.
    modulator->awakeFromNib();
    panel->setMultiViewBox(box);
    panel->awakeFromNib();
    return panel;
}
