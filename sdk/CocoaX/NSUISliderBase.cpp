/*
 * Adds an early mouse-down report to the slider, fixed tints in its subclasses, and forwarding to
 * a slider and a text field. The normal-value methods keep no state here; each hands the control
 * to a free function. The forwarders chain controls: a take call lets the base class take the
 * sender's value, then sends the forwarder's own action to its own target with the original sender
 * as the object. That order matters, because a target that looks at the forwarder during the
 * action should find the value already taken.
 */
#include "CocoaX/NSUISliderBase.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSControl_NormalValue.h"

NSUISliderBase::NSUISliderBase(QWidget* parent) : NSSlider(parent) {}

NSUISliderBase::~NSUISliderBase() = default;

void NSUISliderBase::mouseDown(NSEvent* event)
{
    QObject* listener = target();
    const SEL message = action();
    // The && stops at the first failed check, so a slider with neither target nor action logs only
    // the missing target.
    if (CocoaXVerifyText(listener != nullptr, "[self target]") &&
        CocoaXVerifyText(!message.isNull(), " code : [self action]"))
        performSelectorOnMainThread(listener, message, NSArg(this), true);
    // Runs whatever the checks gave, so a slider without a listener still gets the inherited
    // tracking.
    NSSlider::mouseDown(event);
}

double NSUISliderBase::normalValue()
{
    return NSSlider_GetNormalValue(this);
}

void NSUISliderBase::setNormalValue(double value)
{
    NSSlider_SetNormalValue(this, value);
}

void NSUISliderBase::takeNormalValueFrom(QObject* sender)
{
    NSSlider_TakeNormalValueFrom(this, sender);
}

double NSUISliderBase::inverseNormalValue()
{
    return NSControl_inverseNormalValue(this);
}

void NSUISliderBase::setInverseNormalValue(double value)
{
    NSControl_setInverseNormalValue(this, value);
}

QVariant NSUISliderBase::normalParam()
{
    return NSControl_normalParam(this);
}

void NSUISliderBase::setNormalParam(const QVariant& object)
{
    NSControl_setNormalParam(this, object);
}

// The rotation dial looks this up by name and adds the degrees to 360 times the normal value, so
// an override shifts where the dial's pointer stands for a given value.
double NSUISliderBase::radialSliderOffsetDegrees()
{
    return NSControl_radialSliderOffsetDegrees(this);
}

NSUIBlueSlider::NSUIBlueSlider(QWidget* parent) : NSUISliderBase(parent)
{
    setControlTint(NSBlueControlTint);
}

NSUIGraphiteSlider::NSUIGraphiteSlider(QWidget* parent) : NSUISliderBase(parent)
{
    setControlTint(NSGraphiteControlTint);
}

NSUIClearSlider::NSUIClearSlider(QWidget* parent) : NSUISliderBase(parent)
{
    setControlTint(NSClearControlTint);
}

NSUISliderForwarder::NSUISliderForwarder(QWidget* parent) : NSUIGraphiteSlider(parent) {}

void NSUISliderForwarder::forwardActionEventFrom(QObject* sender)
{
    // A receiver that reads its sender reads the control the value came from, not this slider.
    NSSendActionToTarget(action(), target(), sender);
}

void NSUISliderForwarder::takeDoubleValueFrom(QObject* sender)
{
    NSUIGraphiteSlider::takeDoubleValueFrom(sender);
    // Sent on each take, with no test of whether the value changed.
    forwardActionEventFrom(sender);
}

void NSUISliderForwarder::takeFloatValueFrom(QObject* sender)
{
    NSUIGraphiteSlider::takeFloatValueFrom(sender);
    forwardActionEventFrom(sender);
}

void NSUISliderForwarder::takeIntValueFrom(QObject* sender)
{
    NSUIGraphiteSlider::takeIntValueFrom(sender);
    forwardActionEventFrom(sender);
}

void NSUISliderForwarder::takeStringValueFrom(QObject* sender)
{
    NSUIGraphiteSlider::takeStringValueFrom(sender);
    forwardActionEventFrom(sender);
}

void NSUISliderForwarder::takeObjectValueFrom(QObject* sender)
{
    NSUIGraphiteSlider::takeObjectValueFrom(sender);
    forwardActionEventFrom(sender);
}

NSUITextFieldForwarder::NSUITextFieldForwarder(QWidget* parent) : NSTextField(parent) {}

void NSUITextFieldForwarder::forwardActionEventFrom(QObject* sender)
{
    NSSendActionToTarget(action(), target(), sender);
}

void NSUITextFieldForwarder::takeDoubleValueFrom(QObject* sender)
{
    // Same order as in the slider forwarder: take first, then send.
    NSTextField::takeDoubleValueFrom(sender);
    forwardActionEventFrom(sender);
}

void NSUITextFieldForwarder::takeFloatValueFrom(QObject* sender)
{
    NSTextField::takeFloatValueFrom(sender);
    forwardActionEventFrom(sender);
}

void NSUITextFieldForwarder::takeIntValueFrom(QObject* sender)
{
    NSTextField::takeIntValueFrom(sender);
    forwardActionEventFrom(sender);
}

void NSUITextFieldForwarder::takeStringValueFrom(QObject* sender)
{
    NSTextField::takeStringValueFrom(sender);
    forwardActionEventFrom(sender);
}

void NSUITextFieldForwarder::takeObjectValueFrom(QObject* sender)
{
    NSTextField::takeObjectValueFrom(sender);
    forwardActionEventFrom(sender);
}

NS_REGISTER_CLASS(NSUISliderBase);
NS_REGISTER_CLASS(NSUIBlueSlider);
NS_REGISTER_CLASS(NSUIGraphiteSlider);
NS_REGISTER_CLASS(NSUIClearSlider);
NS_REGISTER_CLASS(NSUISliderForwarder);
NS_REGISTER_CLASS(NSUITextFieldForwarder);

bool import_NSUISliderBase()
{
    return true;
}

bool import_NSUISliderForwarder()
{
    return import_NSUISliderBase();
}

bool import_NSUITextFieldForwarder()
{
    return true;
}
