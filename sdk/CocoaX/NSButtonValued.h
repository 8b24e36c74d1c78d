// Value buttons: buttons whose numeric value is an exact number or the number written in their
// title, so that a button can feed a value into a slider or dial (takeFloatValueFrom: and the
// like). Main thread only.
#pragma once

#include "AppKit/NSButton.h"
#include "CocoaX/NSUIToolButton.h"

class NSButtonValued : public NSButton {
    Q_OBJECT
public:
    explicit NSButtonValued(QWidget* parent = nullptr);

    // The title's text; without a title, a logged check (" code : title") and "0.0".
    QString stringValue() const override;
    // The exact value when set, else the number the title starts with (0 when none).
    float floatValue() const override;
    double doubleValue() const override;

    // Nil logs " code : inValue" and clears the exact value.
    void setExactValue(const QVariant& value);
    Q_INVOKABLE void setExactFloatValue(float value);
    Q_INVOKABLE void setExactDoubleValue(double value);
    QVariant exactValue() const { return mExactValue; }

    // Loading from an interface file starts without an exact value.
    Q_INVOKABLE void awakeFromNib();

private:
    QVariant mExactValue;
};

class NSButtonValuedZero : public NSButton {
    Q_OBJECT
public:
    explicit NSButtonValuedZero(QWidget* parent = nullptr);
    QString stringValue() const override { return QStringLiteral("0.0"); }
    float floatValue() const override { return 0; }
    double doubleValue() const override { return 0; }
    int intValue() const override { return 0; }
};

class NSButtonValuedOne : public NSUIToolButton {
    Q_OBJECT
public:
    explicit NSButtonValuedOne(QWidget* parent = nullptr);
    QString stringValue() const override { return QStringLiteral("1.0"); }
    float floatValue() const override { return 1; }
    double doubleValue() const override { return 1; }
    int intValue() const override { return 1; }
};

bool import_NSButtonValued();
