// The control: a view with a target, an action, an enabled flag and a value, which it keeps in
// its cell. Its frame is a view's (y-up, in its superview's bounds) and it draws in drawRect:.
// Subclasses host a native Qt child where one exists (a slider's QSlider, a text field's QLineEdit)
// and keep their value in their cell, so the native face only shows it.
//
// Controls take no keyboard focus: the window's own keys work wherever the user clicked.
// Main thread only.
#pragma once

#include "AppKit/NSCell.h"
#include "AppKit/NSView.h"

class NSControl : public NSView {
    Q_OBJECT
public:
    explicit NSControl(QWidget* parent = nullptr);
    // initWithFrame:
    explicit NSControl(NSRect frame, QWidget* parent = nullptr);
    ~NSControl() override;

    // The cell (owned by the control). Every control has one.
    NSCell* cell() const { return mCell; }

    // Target and action are the cell's.
    Q_INVOKABLE QObject* target() const { return mCell->target(); }
    Q_INVOKABLE void setTarget(QObject* target) { mCell->setTarget(target); }
    Q_INVOKABLE SEL action() const { return mCell->action(); }
    Q_INVOKABLE void setAction(const SEL& action) { mCell->setAction(action); }

    // sendAction:to: sends `action` to `target` with the control as the sender; NO when nothing
    // was sent (nil target, null action, a target that does not answer).
    bool sendAction(const SEL& action, QObject* target);
    // performClick: as if clicked: the control's click behaviour, then its action.
    Q_INVOKABLE virtual void performClick(QObject* sender);

    Q_INVOKABLE bool isContinuous() const { return mCell->isContinuous(); }
    Q_INVOKABLE void setContinuous(bool continuous) { mCell->setContinuous(continuous); }
    // Enabled is both the widget's and the cell's.
    Q_INVOKABLE void setEnabled(bool enabled);
    Q_INVOKABLE bool isEnabled() const { return QWidget::isEnabled(); }
    Q_INVOKABLE int tag() const { return mCell->tag(); }
    Q_INVOKABLE void setTag(int tag) { mCell->setTag(tag); }

    // Values (the cell's). Setting one repaints the control.
    Q_INVOKABLE virtual QVariant objectValue() const { return mCell->objectValue(); }
    Q_INVOKABLE virtual int intValue() const { return mCell->intValue(); }
    Q_INVOKABLE virtual float floatValue() const { return mCell->floatValue(); }
    Q_INVOKABLE virtual double doubleValue() const { return mCell->doubleValue(); }
    Q_INVOKABLE virtual QString stringValue() const { return mCell->stringValue(); }
    Q_INVOKABLE virtual void setObjectValue(const QVariant& value);
    Q_INVOKABLE virtual void setIntValue(int value);
    Q_INVOKABLE virtual void setFloatValue(float value);
    Q_INVOKABLE virtual void setDoubleValue(double value);
    Q_INVOKABLE virtual void setStringValue(const QString& value);

    // The take...ValueFrom: family: asks the sender for its value by name (intValue,
    // floatValue...) and sets it. A sender that does not answer changes nothing.
    Q_INVOKABLE virtual void takeIntValueFrom(QObject* sender);
    Q_INVOKABLE virtual void takeFloatValueFrom(QObject* sender);
    Q_INVOKABLE virtual void takeDoubleValueFrom(QObject* sender);
    Q_INVOKABLE virtual void takeStringValueFrom(QObject* sender);
    Q_INVOKABLE virtual void takeObjectValueFrom(QObject* sender);

protected:
    // For subclasses that make their own kind of cell: the control takes ownership.
    NSControl(NSCell* cell, QWidget* parent, NSRect frame = NSRect{{0, 0}, {0, 0}});
    // Called after each value change: the face is brought up to date. The base repaints.
    virtual void valueChanged();

private:
    NSCell* mCell;
};
