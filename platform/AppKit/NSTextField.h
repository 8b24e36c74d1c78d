// The text field: a label or an editable line over a QLineEdit. Its string value is the line's
// text; finishing an edit (Return, or leaving the field) sends the action.
//
// Main thread only.
#pragma once

#include "AppKit/NSControl.h"

class QLineEdit;

class NSTextField : public NSControl {
    Q_OBJECT
public:
    explicit NSTextField(QWidget* parent = nullptr);
    ~NSTextField() override;

    QLineEdit* lineEdit() const { return mLine; }

    QVariant objectValue() const override;
    int intValue() const override;
    float floatValue() const override;
    double doubleValue() const override;
    QString stringValue() const override;
    void setObjectValue(const QVariant& value) override;
    void setStringValue(const QString& value) override;

    // An editable field takes focus and edits; a label does neither and draws no frame.
    Q_INVOKABLE bool isEditable() const;
    Q_INVOKABLE void setEditable(bool editable);
    Q_INVOKABLE void setBordered(bool bordered);

protected:
    void valueChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* mLine;
};
