/*
 * Shows an enlarged control for a small slider elsewhere: a dial with angle buttons and an
 * exact-angle field, or a big linear slider. The dial is handed the small slider and deals with it
 * directly, while the linear tool mirrors range, ticks and value itself and sends each change back
 * through the small slider's action. Showing one tool hides the other. NSUIBigControlsView_Build
 * creates the controls in code and must fill the outlets before it wakes the view, which checks
 * them and becomes the shared view used by attachRadial.
 */
#include "CocoaX/NSUIBigControlsView.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSButtonValued.h"
#include "CocoaX/NSUISliderBase.h"

#include <algorithm>

namespace {

// The view that woke last. The pointer is weak, so it reads null once that view is destroyed.
QPointer<NSUIBigControlsView> sSingleton;

void ShowControl(QWidget* control, bool show)
{
    if (control != nullptr)
        control->setHidden(!show);
}

} // namespace

NSUIBigControlsView::NSUIBigControlsView(NSRect frame, QWidget* parent)
    : NSUITransparentWindowView(frame, parent)
{
}

NSUIBigControlsView::~NSUIBigControlsView() = default;

void NSUIBigControlsView::awakeFromNib()
{
    NSUITransparentWindowView::awakeFromNib();
    CocoaXVerifyText(import_NSUITextFieldForwarder(), " code : import_NSUITextFieldForwarder()");
    sSingleton = this;
    // A missing outlet is reported but does not stop the waking, so the methods below test the
    // outlets they need again.
    CocoaXVerifyText(mSliderView != nullptr, " code : mSliderView");
    CocoaXVerifyText(mExactAngleTextView != nullptr, " code : mExactAngleTextView");
    CocoaXVerifyText(mVerticalSlider != nullptr, " code : mVerticalSlider");
    CocoaXVerifyText(mHorizontalSlider != nullptr, " code : mHorizontalSlider");
    CocoaXVerifyText(mAngleButtonSet != nullptr, " code : mAngleButtonSet");
    CocoaXVerifyText(mAngleButton_90 != nullptr, " code : mAngleButton_90");
    CocoaXVerifyText(mAngleButton_45 != nullptr, " code : mAngleButton_45");
    CocoaXVerifyText(mAngleButton0 != nullptr, " code : mAngleButton0");
    CocoaXVerifyText(mAngleButton45 != nullptr, " code : mAngleButton45");
    CocoaXVerifyText(mAngleButton90 != nullptr, " code : mAngleButton90");
    CocoaXVerifyText(mAngleButton180 != nullptr, " code : mAngleButton180");
    mAttachedLinearSlider = nullptr;
    mSyncLinearSlider = nullptr;
}

NSUIBigControlsView* NSUIBigControlsView::sharedBigControlsView()
{
    CocoaXVerifyText(import_NSUISliderRotationView(), " code : import_NSUISliderRotationView()");
    CocoaXVerifyText(sSingleton != nullptr, "sSingleton");
    // Null until a view has been through awakeFromNib, so callers must test the result.
    return sSingleton.data();
}

bool NSUIBigControlsView::attachRadial(QObject* sender)
{
    // The work is done on the shared view, which need not be the object that received the message.
    // The answer is false on every path, also after an attach, so it does not tell success.
    NSUIBigControlsView* shared = sSingleton.data();
    if (shared == nullptr)
        return false;
    if (!CocoaXVerifyText(qobject_cast<NSSlider*>(sender) != nullptr, "sender"))
        return false;
    shared->ensureOverlayVisible(sender);
    shared->attachRadialSlider(sender);
    return false;
}

bool NSUIBigControlsView::acceptsFirstMouse(NSEvent*)
{
    return true;
}

QList<QWidget*> NSUIBigControlsView::radialControls() const
{
    // Outlets that are not set appear here as null entries, so code that walks the list must
    // accept null, as ShowControl does.
    return {mSliderView,   mExactAngleTextView, mAngleButtonSet, mAngleButton_90, mAngleButton_45,
            mAngleButton0, mAngleButton45,      mAngleButton90,  mAngleButton180};
}

void NSUIBigControlsView::showRadialControls(bool show)
{
    for (QWidget* control : radialControls())
        ShowControl(control, show);
}

void NSUIBigControlsView::showLinearControls(bool show)
{
    ShowControl(mVerticalSlider, show);
    ShowControl(mHorizontalSlider, show);
}

void NSUIBigControlsView::showLinearControl(QObject* bigSlider)
{
    // The null test keeps a null argument from matching an outlet that is not set; with null, both
    // sliders are hidden.
    const bool vertical = bigSlider != nullptr && bigSlider == mVerticalSlider;
    const bool horizontal = bigSlider != nullptr && bigSlider == mHorizontalSlider;
    ShowControl(mVerticalSlider, vertical);
    ShowControl(mHorizontalSlider, horizontal);
}

void NSUIBigControlsView::attachRadialSlider(QObject* sender)
{
    if (!CocoaXVerifyText(mSliderView != nullptr, " code : mSliderView"))
        return;
    // Only the linear sliders are hidden here; mAttachedLinearSlider and mSyncLinearSlider keep
    // their values.
    showLinearControls(false);
    showRadialControls(true);
    if (qobject_cast<NSSlider*>(sender) != nullptr)
        mSliderView->attachSlider(sender);
    else
        mSliderView->detachSliderControl(false);
}

void NSUIBigControlsView::detachRadialSlider(QObject*)
{
    if (!CocoaXVerifyText(mSliderView != nullptr, " code : mSliderView"))
        return;
    showRadialControls(false);
    mSliderView->detachSliderControl(false);
}

void NSUIBigControlsView::applyRadialAttach(QObject*)
{
    // Applying and cancelling differ only in this flag, which is true in cancelRadialAttach.
    // Neither hides the radial controls; detachRadialSlider does that.
    if (mSliderView != nullptr)
        mSliderView->detachSliderControl(false);
}

void NSUIBigControlsView::cancelRadialAttach(QObject*)
{
    if (mSliderView != nullptr)
        mSliderView->detachSliderControl(true);
}

void NSUIBigControlsView::onExactAngleClick(QObject*)
{
    if (!CocoaXVerifyText(mSliderView != nullptr, " code : mSliderView"))
        return;
    if (!CocoaXVerifyText(mExactAngleTextView != nullptr, " code : mExactAngleTextView"))
        return;
    // The field and the Set button both send this action, so the angle is read from the field and
    // not from the sender, which may be the button.
    mSliderView->takeFloatValueFrom(mExactAngleTextView);
}

void NSUIBigControlsView::radialSliderValueChanged(QObject*) {}

void NSUIBigControlsView::radialSliderViewChanged(QObject*) {}

void NSUIBigControlsView::attachLinearSlider(QObject* sender)
{
    if (!CocoaXVerifyText(mVerticalSlider != nullptr, " code : mVerticalSlider"))
        return;
    if (!CocoaXVerifyText(mHorizontalSlider != nullptr, " code : mHorizontalSlider"))
        return;
    // The radial tool is put away first, even when the sender turns out not to be a slider and the
    // linear tool is closed too.
    detachRadialSlider(sender);
    auto* small = qobject_cast<NSSlider*>(sender);
    if (small == nullptr) {
        detachLinearSlider();
        return;
    }
    const NSRect area = small->bounds();
    // The small slider's shape picks the big one: 20 by 100 gives the vertical slider, 100 by 20
    // the horizontal. The comparison is strict, so a square one gets the horizontal slider.
    NSSlider* big = area.size.width < area.size.height ? mVerticalSlider : mHorizontalSlider;
    attachLinearSliderControl_syncLinearSlider(small, big);
}

void NSUIBigControlsView::attachLinearSliderControl_syncLinearSlider(NSSlider* small, NSSlider* big)
{
    // A slider that is already attached skips the setup and only has its value read again, so a
    // different big slider passed with it is ignored. Null always enters this branch: it closes
    // the linear tool, is reported and returns.
    if (small == nullptr || small != mAttachedLinearSlider) {
        detachLinearSlider();
        showRadialControls(false);
        mAttachedLinearSlider = small;
        if (!CocoaXVerifyText(mAttachedLinearSlider != nullptr,
                              " code : mAttachedLinearSlider = inSlider"))
            return;
        mSyncLinearSlider = big;
        showLinearControl(big);
        if (big != nullptr) {
            big->setNumberOfTickMarks(small->numberOfTickMarks());
            big->setAllowsTickMarkValuesOnly(small->allowsTickMarkValuesOnly());
            big->setMinValue(small->minValue());
            big->setMaxValue(small->maxValue());
        }
    }
    // Runs after the range and ticks are copied, so the big slider takes the value with the small
    // slider's limits in place.
    takeLinearSliderValueFromAttached();
}

void NSUIBigControlsView::takeLinearSliderValueFromAttached()
{
    if (!CocoaXVerifyText(mAttachedLinearSlider != nullptr, " code : mAttachedLinearSlider"))
        return;
    if (!CocoaXVerifyText(mSyncLinearSlider != nullptr, " code : mSyncLinearSlider"))
        return;
    mSyncLinearSlider->setDoubleValue(mAttachedLinearSlider->doubleValue());
}

void NSUIBigControlsView::linearSliderValueChanged(QObject* sender)
{
    // Held for the change: the small slider's action may stop the mirroring.
    const QPointer<NSSlider> small = mAttachedLinearSlider;
    if (small == nullptr)
        return;
    auto* big = qobject_cast<NSSlider*>(sender);
    if (big == nullptr)
        return;
    double value = big->doubleValue();
    // A stepped setting only takes its steps: both sliders go to the tick closest to the
    // mouse, so the big slider never shows a value the setting does not have.
    if (small->allowsTickMarkValuesOnly())
        value = small->sliderCell()->closestTickMarkValueToValue(value);
    // Both sliders are set before the action is sent, so a target that reads either one finds the
    // settled value. With ticks at each whole number from 0 to 10, a drag to 3.4 leaves both at 3.
    big->setDoubleValue(value);
    small->setDoubleValue(value);
    // Sent from the small slider, so its target is called as if that slider had been moved and
    // needs no knowledge of the big one. It comes last because the action may detach or destroy
    // the small slider.
    small->sendAction(small->action(), small->target());
}

void NSUIBigControlsView::detachLinearSlider()
{
    // Only the link is dropped: the small slider keeps its present value, and its action is not
    // sent.
    mAttachedLinearSlider = nullptr;
    mSyncLinearSlider = nullptr;
    showLinearControls(false);
}

NSUIBigControlsView* NSUIBigControlsView_Build(NSRect frame, QWidget* parent)
{
    // The controls created below are children of this view, so Qt deletes them with it; the view
    // itself belongs to the parent passed in, or to the caller if that is null.
    auto* view = new NSUIBigControlsView(frame, parent);
    const double width = frame.size.width;
    const double height = frame.size.height;
    // Four flexible margins and no flexible size: these controls keep their size and move with the
    // middle of the view when it is resized.
    constexpr NSAutoresizingMaskOptions kCentred =
        NSViewMinXMargin | NSViewMaxXMargin | NSViewMinYMargin | NSViewMaxYMargin;

    // The radial tool, centred: the dial above a row of angle buttons, above the exact angle.
    const double side = std::max(120.0, std::min(width - 120, height - 130));
    auto* dial = new NSUISliderRotationView(view);
    // A 600 by 400 view gives a side of max(120, min(480, 270)) = 270 and an x of 165, so the dial
    // reaches from 110 to 380 and leaves 20 above. Below a width of 240 or a height of 250 the
    // side stays at 120.
    dial->setFrame(NSMakeRect((width - side) / 2, 110, side, side));
    dial->setAutoresizingMask(kCentred);
    dial->setTarget(view);
    dial->setAction(SEL("radialSliderValueChanged:"));
    view->mSliderView = dial;

    // Each title is paired with the outlet its button goes into, so one loop can create the
    // buttons and fill the outlets. The row runs left to right in this order.
    const struct {
        const char* title;
        QPointer<NSButton> NSUIBigControlsView::*outlet;
    } angles[] = {
        {"-90\u00b0", &NSUIBigControlsView::mAngleButton_90},
        {"-45\u00b0", &NSUIBigControlsView::mAngleButton_45},
        {"0\u00b0", &NSUIBigControlsView::mAngleButton0},
        {"45\u00b0", &NSUIBigControlsView::mAngleButton45},
        {"90\u00b0", &NSUIBigControlsView::mAngleButton90},
        {"180\u00b0", &NSUIBigControlsView::mAngleButton180},
    };
    constexpr double kButtonWidth = 52;
    constexpr double kButtonGap = 6;
    // The 6 and 5 are the number of angles and of gaps between them, and must change with the
    // table above. The row is 312 + 30 = 342 wide; in a view 600 wide it starts at 129 and each
    // button is 58 further on.
    const double rowWidth = 6 * kButtonWidth + 5 * kButtonGap;
    double x = (width - rowWidth) / 2;
    for (const auto& angle : angles) {
        // A value button: its value is the number its title starts with.
        auto* button = new NSButtonValued(view);
        button->setFrame(NSMakeRect(x, 74, kButtonWidth, 24));
        button->setAutoresizingMask(kCentred);
        button->setTitle(QString::fromUtf8(angle.title));
        // The angle buttons act on the dial itself, which takes the number from the button; this
        // view has no part in it.
        button->setTarget(dial);
        button->setAction(SEL("takeFloatValueFrom:"));
        // Woken by hand, since the button is created in code and no nib does it; title, target and
        // action are in place by then.
        button->awakeFromNib();
        view->*(angle.outlet) = button;
        x += kButtonWidth + kButtonGap;
    }

    auto* field = new NSTextField(view);
    field->setEditable(true);
    // Field and Set button are centred as a pair: the field runs from 70 left of the middle to 10
    // right of it, and the button, after a gap of 8, from 18 to 70.
    field->setFrame(NSMakeRect(width / 2 - 70, 40, 80, 24));
    field->setAutoresizingMask(kCentred);
    field->setTarget(view);
    field->setAction(SEL("onExactAngleClick:"));
    view->mExactAngleTextView = field;
    auto* set = new NSButton(view);
    set->setFrame(NSMakeRect(width / 2 + 18, 40, kButtonWidth, 24));
    set->setAutoresizingMask(kCentred);
    set->setTitle(QStringLiteral("Set"));
    set->setTarget(view);
    set->setAction(SEL("onExactAngleClick:"));
    view->mAngleButtonSet = set;

    // The linear tool: a big slider along the right edge and one along the bottom.
    auto* vertical = new NSSlider(view);
    // In a 600 by 400 view this slider starts at x 560 and runs from y 40 to 376. The horizontal
    // one ends at x 552 and y 36, so the two do not overlap in the corner.
    vertical->setFrame(NSMakeRect(width - 40, 40, 24, height - 64));
    vertical->setAutoresizingMask(NSViewMinXMargin | NSViewHeightSizable);
    auto* horizontal = new NSSlider(view);
    horizontal->setFrame(NSMakeRect(24, 12, width - 72, 24));
    horizontal->setAutoresizingMask(NSViewWidthSizable | NSViewMaxYMargin);
    for (NSSlider* big : {vertical, horizontal}) {
        // Continuous, so the action comes during the drag and the small slider follows the mouse
        // instead of changing only on release.
        big->setContinuous(true);
        big->setTarget(view);
        big->setAction(SEL("linearSliderValueChanged:"));
    }
    view->mVerticalSlider = vertical;
    view->mHorizontalSlider = horizontal;

    // Waking waits until the outlets are filled, because the view checks them as it wakes. The
    // dial goes first, so it is ready when the view becomes the shared one.
    dial->awakeFromNib();
    view->awakeFromNib();
    // The view starts with both tools hidden; attaching a slider shows the one it needs.
    view->showRadialControls(false);
    view->showLinearControls(false);
    return view;
}

NS_REGISTER_CLASS(NSUIBigControlsView);

bool import_NSUIBigControlsView()
{
    CocoaXVerifyText(import_NSUISliderRotationView(), " code : import_NSUISliderRotationView()");
    CocoaXVerifyText(import_NSUITextFieldForwarder(), " code : import_NSUITextFieldForwarder()");
    return true;
}
