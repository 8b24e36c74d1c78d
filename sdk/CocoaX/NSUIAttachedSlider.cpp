/*
 * Lets one visible slider stand in for another slider chosen at run time. Attaching copies the
 * properties and value to the controlling slider and remembers the starting value; a move then
 * travels back through controllingSliderChanged and the write-back to the attached slider and its
 * action. Detaching can first send the starting value along the same path. A depth counter, shared
 * by the write-back and the refresh, keeps the attached slider's action from starting a second
 * write or refresh inside the first.
 */
#include "CocoaX/NSUIAttachedSlider.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUIRecursionGuard.h"

namespace {

// Copies one slider property when the attached slider answers it and the controlling slider
// takes it.
void CopyProperty(NSSlider* from, QObject* to, const char* getter, const char* setter)
{
    // Both ends are asked first, because the controlling slider may be any NSControl; a property
    // that either side lacks is left as it was.
    if (!respondsToSelector(from, SEL(getter)) || !respondsToSelector(to, SEL(setter)))
        return;
    NSInvokeSelector(to, SEL(setter), {performSelector(from, SEL(getter))});
}

void Send(QObject* receiver, const char* selector, const QVariant& value)
{
    if (respondsToSelector(receiver, SEL(selector)))
        NSInvokeSelector(receiver, SEL(selector), {value});
}

} // namespace

NSUIAttachedSlider::NSUIAttachedSlider(QWidget* parent) : NSUITargetActionView(parent) {}

NSUIAttachedSlider::~NSUIAttachedSlider() = default;

void NSUIAttachedSlider::awakeFromNib()
{
    detachFromSlider(false);
}

void NSUIAttachedSlider::attachSlider(QObject* sender)
{
    if (sender == nullptr) {
        detachFromSlider(false);
        return;
    }
    if (auto* slider = qobject_cast<NSSlider*>(sender))
        setAttachedSlider(slider);
}

void NSUIAttachedSlider::setAttachedSlider(NSSlider* slider)
{
    // Attaching the same slider again must not pass through the detach, which would forget the
    // starting value. A slider attached at 10, moved to 30 and attached again still goes back to
    // 10 on a detach with restore.
    if (slider != nullptr && slider == _attachedSlider) {
        reflectAttachedSliderValueToControllingSlider();
        return;
    }
    if (_attachedSlider != nullptr)
        detachFromSlider(false);
    _attachedSlider = slider;
    if (slider != nullptr)
        completeAttachToSlider();
}

NSSlider* NSUIAttachedSlider::detachFromSlider(bool restore)
{
    // The local weak pointer outlives the clearing of the member, so the slider can still be
    // returned, and it reads null if the action performed by the restore destroys the slider.
    const QPointer<NSSlider> slider = _attachedSlider;
    if (slider != nullptr) {
        // The restore comes first for two reasons: the write goes to _attachedSlider, which is
        // cleared next, and setEnabledNotHidden(false) below sets the starting value to 0.
        if (restore)
            setAttachedDoubleValue_withPerformAction(_attachedSliderInitialValue, true);
        _attachedSlider = nullptr;
    }
    _recursiveDepth = 0;
    setEnabledNotHidden(false);
    return slider.data();
}

bool NSUIAttachedSlider::isAttachedSlider(QObject* slider) const
{
    return slider != nullptr && slider == _attachedSlider;
}

void NSUIAttachedSlider::completeAttachToSlider()
{
    NSSlider* slider = _attachedSlider;
    if (slider == nullptr)
        return;
    const QString tip = slider->toolTip();
    if (_sliderHelpCaption != nullptr)
        _sliderHelpCaption->setStringValue(tip);
    if (_controllingSlider != nullptr)
        _controllingSlider->setToolTip(tip);
    // Range and ticks go over before the value, so the controlling slider already has the right
    // limits when the value arrives. A value of 270 from a 0 to 360 slider would not fit a range
    // of 0 to 100 left by the previous one.
    cloneSliderProperties(slider);
    _attachedSliderInitialValue = slider->doubleValue();
    reflectAttachedSliderValueToControllingSlider();
    setEnabledNotHidden(true);
}

void NSUIAttachedSlider::cloneSliderProperties(NSSlider* slider)
{
    QObject* controlling = _controllingSlider;
    if (slider == nullptr || controlling == nullptr)
        return;
    CopyProperty(slider, controlling, "minValue", "setMinValue:");
    CopyProperty(slider, controlling, "maxValue", "setMaxValue:");
    CopyProperty(slider, controlling, "tickMarkPosition", "setTickMarkPosition:");
    CopyProperty(slider, controlling, "numberOfTickMarks", "setNumberOfTickMarks:");
    CopyProperty(slider, controlling, "allowsTickMarkValuesOnly", "setAllowsTickMarkValuesOnly:");
    _controllingSlider->setNeedsDisplay(true);
}

void NSUIAttachedSlider::reflectAttachedSliderValueToControllingSlider()
{
    // A depth other than 0 means a write-back is under way, so the value now comes from the
    // controlling slider and must not be copied back onto it.
    if (_controllingSlider == nullptr || _recursiveDepth != 0)
        return;
    if (_attachedSlider != nullptr)
        _controllingSlider->setDoubleValue(_attachedSlider->doubleValue());
    reflectAttachedSliderValueToCaption();
}

void NSUIAttachedSlider::reflectAttachedSliderValueToCaption()
{
    // The caption reads the controlling slider, not the attached one, so its number agrees with
    // the slider the user sees.
    if (_sliderValueCaption != nullptr && _controllingSlider != nullptr)
        _sliderValueCaption->takeDoubleValueFrom(_controllingSlider);
}

void NSUIAttachedSlider::controllingSliderChanged(QObject*)
{
    if (_controllingSlider == nullptr)
        return;
    setAttachedDoubleValue_withPerformAction(_controllingSlider->doubleValue(), true);
    reflectAttachedSliderValueToCaption();
}

void NSUIAttachedSlider::setAttachedDoubleValue_withPerformAction(double value, bool perform)
{
    // Held for the whole write-back: the slider's action may detach it.
    const QPointer<NSSlider> slider = _attachedSlider;
    if (slider == nullptr)
        return;
    if (!CocoaXVerifyText(_recursiveDepth == 0, " code : _recursiveDepth==0"))
        return;
    NSUIAttachedSlider_WriteBack(*slider, _recursiveDepth, value, perform, true);
}

void NSUIAttachedSlider_WriteBack(NSSlider& slider, int& depth, double value, bool perform,
                                  bool logMissingAction)
{
    // The guard lives to the end of the function, so it covers the action below as well as the
    // value change.
    const NSUIRecursionGuard guard(depth);
    slider.setDoubleValue(value);
    if (!perform)
        return;
    QObject* target = slider.target();
    const SEL action = slider.action();
    // Target and action are each checked before either result is used, so a slider that lacks both
    // can have both reported.
    const bool hasTarget = CocoaXVerifyText(target != nullptr, "[_attachedSlider target]");
    const bool hasAction =
        logMissingAction ? CocoaXVerifyText(!action.isNull(), " code : [_attachedSlider action]")
                         : !action.isNull();
    // The final true makes the call wait. Without it the action could run after the guard had
    // gone, when nested writes are no longer refused.
    if (hasTarget && hasAction)
        performSelectorOnMainThread(target, action, NSArg(&slider), true);
}

void NSUIAttachedSlider::setEnabled(bool enabled)
{
    QObject* controlling = _controllingSlider;
    Send(controlling, "setEnabled:", enabled);
    // Enabling stops here, so the captions and the starting value that completeAttachToSlider has
    // just set survive its call to setEnabledNotHidden(true).
    if (enabled)
        return;
    if (_sliderHelpCaption != nullptr)
        _sliderHelpCaption->setStringValue(QString());
    if (_sliderValueCaption != nullptr)
        _sliderValueCaption->setStringValue(QString());
    _attachedSliderInitialValue = 0;
    // Sent by name because _controllingSlider is held as a plain NSControl; a control that does
    // not answer this message keeps its range.
    if (respondsToSelector(controlling, SEL("resetRangeValue")))
        performSelector(controlling, SEL("resetRangeValue"));
}

void NSUIAttachedSlider::setEnabledNotHidden(bool on)
{
    setEnabled(on);
    Send(_controllingSlider, "setEnabled:", on);
    setHidden(!on);
    if (_controllingSlider != nullptr) {
        _controllingSlider->setHidden(!on);
        if (on)
            _controllingSlider->setNeedsDisplay(true);
    }
}

void NSUIAttachedSlider::dumpSliderContents_sliderName(QObject*, const QString&) {}

NS_REGISTER_CLASS(NSUIAttachedSlider);

bool import_NSUIAttachedSlider()
{
    return true;
}
