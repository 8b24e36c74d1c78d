/*
 * Keeps one big slider and one borrowed slider in step. Attaching loads the borrowed slider's
 * range and value into the big one; a move of the big one passes through fineSliderChanged to the
 * write-back, while the reflect methods carry values the other way. OK, Cancel, a change of slider
 * and the first awakening all go through detachFromSlider, so the idle state is made in one place.
 * Both directions share _recursiveDepth: while it is not zero neither starts, so an action that
 * calls back into the panel causes no loop.
 */
#include "CocoaX/NSUIBigLinearSliderPanel.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUIAttachedSlider.h"

namespace {

// Not an owner. A panel constructed later takes the place of an earlier one that is still alive.
QPointer<NSUIBigLinearSliderPanel> sSharedPanel;

void EnableControl(NSControl* control, bool enabled)
{
    if (control != nullptr)
        control->setEnabled(enabled);
}

NSTextField* MakeCaption(NSRect frame, NSView* parent)
{
    auto* caption = new NSTextField(parent);
    caption->setEditable(false);
    caption->setBordered(false);
    caption->setFrame(frame);
    return caption;
}

} // namespace

// A virtual call made while the base is being constructed cannot reach this class, hence the
// second call below. For the same reason that call does not reach an override in a further
// subclass.
NSUIBigLinearSliderPanel::NSUIBigLinearSliderPanel(NSRect contentRect)
    : NSAlphaPanelWithShadow(contentRect)
{
    // The base's constructor reached only its own hook.
    NSAlphaWindow_initSubclass();
}

NSUIBigLinearSliderPanel::~NSUIBigLinearSliderPanel() = default;

NSUIBigLinearSliderPanel* NSUIBigLinearSliderPanel::sharedPanel()
{
    return sSharedPanel.data();
}

bool NSUIBigLinearSliderPanel::canAttachToSlider(NSSlider* slider)
{
    return slider != nullptr && !slider->allowsTickMarkValuesOnly();
}

bool NSUIBigLinearSliderPanel::attachSlider(QObject* sender)
{
    auto* slider = qobject_cast<NSSlider*>(sender);
    // The test for stepped sliders stands here and not in setAttachedSlider, so code that calls
    // setAttachedSlider directly must ask canAttachToSlider first.
    if (slider != nullptr && sSharedPanel != nullptr && canAttachToSlider(slider))
        sSharedPanel->setAttachedSlider(slider);
    return false;
}

void NSUIBigLinearSliderPanel::NSAlphaWindow_initSubclass()
{
    sSharedPanel = this;
    _attachedSlider = nullptr;
    _attachedSliderInitialValue = 0;
    _recursiveDepth = 0;
    setLevel(CGWindowLevelForKey(kCGFloatingWindowLevelKey));
}

void NSUIBigLinearSliderPanel::awakeFromNib()
{
    detachFromSlider(false);
}

void NSUIBigLinearSliderPanel::setAttachedSlider(NSSlider* slider)
{
    // Attaching the same slider again only refreshes the display and keeps the initial value.
    // Attached at 10, moved to 25 and attached again, the slider still goes back to 10 on Cancel.
    if (slider != nullptr && slider == _attachedSlider) {
        reflectAttachedSliderValueToBigSlider();
        return;
    }
    // The old slider goes before the new one is stored, because detaching clears _attachedSlider.
    // A null argument therefore just detaches.
    if (_attachedSlider != nullptr)
        detachFromSlider(false);
    _attachedSlider = slider;
    if (slider != nullptr)
        completeAttachToSlider();
}

NSSlider* NSUIBigLinearSliderPanel::detachFromSlider(bool restore)
{
    // Kept for the answer, since the member is cleared below. Being weak, it reads as null if the
    // slider's own action destroys the slider during the restore.
    const QPointer<NSSlider> slider = _attachedSlider;
    if (slider != nullptr) {
        // The restore comes first: it needs the attached slider, cleared next, and the initial
        // value, which setEnabled(false) sets to zero. During a write-back the depth is not zero
        // and the restore is skipped.
        if (restore)
            setAttachedDoubleValue_withPerformAction(_attachedSliderInitialValue, true);
        _attachedSlider = nullptr;
    }
    _recursiveDepth = 0;
    setEnabled(false);
    onSliderAttachComplete(nullptr);
    // Checked after the hook has run, so an override that attaches a slider from inside the hook
    // is logged here.
    CocoaXVerifyText(!hasAttachedSlider(), " code : [self hasAttachedSlider]==NO");
    return slider.data();
}

bool NSUIBigLinearSliderPanel::isAttachedSlider(QObject* slider) const
{
    return slider != nullptr && slider == _attachedSlider;
}

void NSUIBigLinearSliderPanel::completeAttachToSlider()
{
    NSSlider* slider = _attachedSlider;
    if (slider == nullptr)
        return;
    if (_sliderHelpCaption != nullptr)
        _sliderHelpCaption->setStringValue(slider->toolTip());
    // The limits go before the value, so that the value is set against the new range and not the
    // one left from before.
    if (_sliderUI != nullptr) {
        _sliderUI->setMinValue(slider->minValue());
        _sliderUI->setMaxValue(slider->maxValue());
    }
    _attachedSliderInitialValue = slider->doubleValue();
    // Set directly as well, because the reflection that follows does nothing while a write-back is
    // under way.
    if (_sliderUI != nullptr)
        _sliderUI->setDoubleValue(_attachedSliderInitialValue);
    reflectAttachedSliderValueToBigSlider();
    setEnabled(true);
    onSliderAttachComplete(slider);
}

void NSUIBigLinearSliderPanel::reflectAttachedSliderValueToBigSlider()
{
    // During a write-back the attached slider's action may lead here; returning leaves the big
    // slider with the value the user is dragging it to.
    if (_sliderUI == nullptr || _recursiveDepth != 0)
        return;
    if (_attachedSlider != nullptr)
        _sliderUI->setDoubleValue(_attachedSlider->doubleValue());
    reflectAttachedSliderValueToCaption();
}

void NSUIBigLinearSliderPanel::reflectAttachedSliderValueToCaption()
{
    // The number comes from the big slider, not from the attached one, so the caption agrees with
    // the control beside it.
    if (_sliderValueCaption != nullptr && _sliderUI != nullptr)
        _sliderValueCaption->takeDoubleValueFrom(_sliderUI);
}

void NSUIBigLinearSliderPanel::fineSliderChanged(QObject*)
{
    if (_sliderUI == nullptr)
        return;
    setAttachedDoubleValue_withPerformAction(_sliderUI->doubleValue(), true);
    reflectAttachedSliderValueToCaption();
}

void NSUIBigLinearSliderPanel::setAttachedDoubleValue_withPerformAction(double value, bool perform)
{
    // Held for the whole write-back: the slider's action may detach it.
    const QPointer<NSSlider> slider = _attachedSlider;
    if (slider == nullptr || _recursiveDepth != 0)
        return;
    NSUIAttachedSlider_WriteBack(*slider, _recursiveDepth, value, perform, false);
}

void NSUIBigLinearSliderPanel::setEnabled(bool enabled)
{
    EnableControl(_buttonOK, enabled);
    EnableControl(_buttonCancel, enabled);
    if (_sliderUI != nullptr)
        _sliderUI->setEnabled(enabled);
    // Enabling ends here: completeAttachToSlider has just loaded the captions, range and initial
    // value, and the clearing below would wipe them.
    if (enabled)
        return;
    if (_sliderHelpCaption != nullptr)
        _sliderHelpCaption->setStringValue(QString());
    if (_sliderValueCaption != nullptr)
        _sliderValueCaption->setStringValue(QString());
    _attachedSliderInitialValue = 0;
    if (_sliderUI != nullptr)
        _sliderUI->resetRangeValue();
}

void NSUIBigLinearSliderPanel::onSliderAttachComplete(NSSlider*) {}

void NSUIBigLinearSliderPanel::buttonOK(QObject*)
{
    // Each move has already been written to the attached slider, so keeping the value needs no
    // write here.
    detachFromSlider(false);
    orderOut(this);
}

void NSUIBigLinearSliderPanel::buttonCancel(QObject*)
{
    // For a slider attached at 0.2 and dragged to 0.8, this writes 0.2 and runs the slider's
    // action again before the panel is hidden.
    detachFromSlider(true);
    orderOut(this);
}

void NSUIBigLinearSliderPanel_BuildContent(NSUIBigLinearSliderPanel* panel)
{
    if (!CocoaXVerifyText(panel != nullptr, "panel"))
        return;
    if (panel->frame().size.width <= 0 || panel->frame().size.height <= 0)
        panel->setContentSize(NSMakeSize(460, 132));
    // Positions follow the content view's real size. At 460 by 132 the help caption sits at y 102
    // and is 428 wide, Cancel spans x 264 to 348 and OK spans 360 to 444, which leaves a margin of
    // 16.
    NSView* content = panel->contentView();
    const double width = content->frame().size.width;
    const double height = content->frame().size.height;

    panel->_sliderHelpCaption = MakeCaption(NSMakeRect(16, height - 30, width - 32, 20), content);
    NSUIFineSlider* big = NSUIFineSlider_Build(NSMakeRect(16, 50, width - 32, 48), content);
    big->setTarget(panel);
    big->setAction(SEL("fineSliderChanged:"));
    panel->_sliderUI = big;
    panel->_sliderValueCaption = MakeCaption(NSMakeRect(16, 14, 140, 22), content);

    auto* cancel = new NSButton(content);
    cancel->setTitle(QStringLiteral("Cancel"));
    cancel->setFrame(NSMakeRect(width - 196, 12, 84, 26));
    cancel->setTarget(panel);
    cancel->setAction(SEL("buttonCancel:"));
    panel->_buttonCancel = cancel;
    auto* ok = new NSButton(content);
    ok->setTitle(QStringLiteral("OK"));
    ok->setFrame(NSMakeRect(width - 100, 12, 84, 26));
    ok->setTarget(panel);
    ok->setAction(SEL("buttonOK:"));
    panel->_buttonOK = ok;

    // The big slider loaded (range reset, disabled), then the panel (detached).
    big->awakeFromNib();
    // Must follow the outlet assignments: the detach in awakeFromNib disables and empties the
    // controls through them, and skips those that are null.
    panel->awakeFromNib();
}

NS_REGISTER_CLASS(NSUIBigLinearSliderPanel);

bool import_NSUIBigLinearSliderPanel()
{
    return import_NSUIFineSlider();
}
