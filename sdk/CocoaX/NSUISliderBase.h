// Sliders that report once on mouse-down, before the normal tracking, and their tinted kinds;
// the forwarders that take a value from another control and pass their action on.
//
// Every slider here answers the normal-value messages by name (normalValue, setNormalValue:,
// takeNormalValueFrom:, inverseNormalValue, setInverseNormalValue:, normalParam,
// setNormalParam:, radialSliderOffsetDegrees).
//
// Main thread only.
#pragma once

#include "AppKit/NSSlider.h"
#include "AppKit/NSTextField.h"

class NSUISliderBase : public NSSlider {
    Q_OBJECT
public:
    explicit NSUISliderBase(QWidget* parent = nullptr);
    ~NSUISliderBase() override;

    // The mouse-down report: the action to the target, waiting, with the slider as the object
    // (the listener hears of the click before anything moves); a missing target or action logs
    // "[self target]" or " code : [self action]" instead. Then the normal tracking.
    void mouseDown(NSEvent* event) override;

    Q_INVOKABLE double normalValue();
    Q_INVOKABLE void setNormalValue(double value);
    Q_INVOKABLE void takeNormalValueFrom(QObject* sender);
    Q_INVOKABLE double inverseNormalValue();
    Q_INVOKABLE void setInverseNormalValue(double value);
    Q_INVOKABLE QVariant normalParam();
    Q_INVOKABLE void setNormalParam(const QVariant& object);
    Q_INVOKABLE virtual double radialSliderOffsetDegrees();
};

// Tint 1.
class NSUIBlueSlider : public NSUISliderBase {
    Q_OBJECT
public:
    explicit NSUIBlueSlider(QWidget* parent = nullptr);
};

// Tint 6.
class NSUIGraphiteSlider : public NSUISliderBase {
    Q_OBJECT
public:
    explicit NSUIGraphiteSlider(QWidget* parent = nullptr);
};

// Tint 7.
class NSUIClearSlider : public NSUISliderBase {
    Q_OBJECT
public:
    explicit NSUIClearSlider(QWidget* parent = nullptr);
};

// Takes a value as a slider does, then sends its own action to its own target with the control
// the value came from as the sender.
class NSUISliderForwarder : public NSUIGraphiteSlider {
    Q_OBJECT
public:
    explicit NSUISliderForwarder(QWidget* parent = nullptr);

    void takeDoubleValueFrom(QObject* sender) override;
    void takeFloatValueFrom(QObject* sender) override;
    void takeIntValueFrom(QObject* sender) override;
    void takeStringValueFrom(QObject* sender) override;
    void takeObjectValueFrom(QObject* sender) override;
    Q_INVOKABLE void forwardActionEventFrom(QObject* sender);
};

// The same for a text field.
class NSUITextFieldForwarder : public NSTextField {
    Q_OBJECT
public:
    explicit NSUITextFieldForwarder(QWidget* parent = nullptr);

    void takeDoubleValueFrom(QObject* sender) override;
    void takeFloatValueFrom(QObject* sender) override;
    void takeIntValueFrom(QObject* sender) override;
    void takeStringValueFrom(QObject* sender) override;
    void takeObjectValueFrom(QObject* sender) override;
    Q_INVOKABLE void forwardActionEventFrom(QObject* sender);
};

bool import_NSUISliderBase();
bool import_NSUISliderForwarder();
bool import_NSUITextFieldForwarder();
