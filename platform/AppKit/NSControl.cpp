/*
 * Forwards a control's value, enabled state and action to the cell it owns. The setters write to
 * the cell and then call valueChanged, the hook through which subclasses refresh their face;
 * setting a value sends no action. The take-value methods query another object by selector name
 * and feed the answer to those same setters.
 */
#include "AppKit/NSControl.h"

NSControl::NSControl(QWidget* parent) : NSControl(new NSCell, parent) {}

NSControl::NSControl(NSRect frame, QWidget* parent) : NSControl(new NSCell, parent, frame) {}

NSControl::NSControl(NSCell* cell, QWidget* parent, NSRect frame)
    : NSView(frame, parent), mCell(cell)
{
    // Qt parenting is what gives the control ownership, so the destructor has nothing to delete.
    // The cell must not be null, as it is used unchecked here and throughout.
    mCell->setParent(this);
    mCell->setControlView(this);
    setFocusPolicy(Qt::NoFocus);
}

NSControl::~NSControl() = default;

bool NSControl::sendAction(const SEL& action, QObject* target)
{
    return NSSendActionToTarget(action, target, this);
}

// The argument is ignored: the target receives this control as the sender.
void NSControl::performClick(QObject*)
{
    if (!isEnabled())
        return;
    sendAction(action(), target());
}

// The two flags can differ: under a disabled parent widget, enabling sets the cell's flag, but
// isEnabled still answers false.
void NSControl::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    mCell->setEnabled(enabled);
    setNeedsDisplay(true);
}

void NSControl::setObjectValue(const QVariant& value)
{
    mCell->setObjectValue(value);
    valueChanged();
}

void NSControl::setIntValue(int value)
{
    mCell->setIntValue(value);
    valueChanged();
}

void NSControl::setFloatValue(float value)
{
    mCell->setFloatValue(value);
    valueChanged();
}

void NSControl::setDoubleValue(double value)
{
    mCell->setDoubleValue(value);
    valueChanged();
}

void NSControl::setStringValue(const QString& value)
{
    mCell->setStringValue(value);
    valueChanged();
}

void NSControl::valueChanged()
{
    setNeedsDisplay(true);
}

namespace {

// The sender's answer to a value message, or an invalid value when it has none.
QVariant AskValue(QObject* sender, const char* selector)
{
    const SEL message(selector);
    // Checked first so that an unanswered selector is never performed.
    if (!respondsToSelector(sender, message))
        return QVariant();
    return performSelector(sender, message);
}

} // namespace

void NSControl::takeIntValueFrom(QObject* sender)
{
    const QVariant value = AskValue(sender, "intValue");
    if (value.isValid())
        setIntValue(value.toInt());
}

void NSControl::takeFloatValueFrom(QObject* sender)
{
    const QVariant value = AskValue(sender, "floatValue");
    if (value.isValid())
        setFloatValue(value.toFloat());
}

void NSControl::takeDoubleValueFrom(QObject* sender)
{
    const QVariant value = AskValue(sender, "doubleValue");
    if (value.isValid())
        setDoubleValue(value.toDouble());
}

void NSControl::takeStringValueFrom(QObject* sender)
{
    const QVariant value = AskValue(sender, "stringValue");
    if (value.isValid())
        setStringValue(value.toString());
}

void NSControl::takeObjectValueFrom(QObject* sender)
{
    const QVariant value = AskValue(sender, "objectValue");
    if (value.isValid())
        setObjectValue(value);
}
