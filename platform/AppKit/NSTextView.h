// The text view: a plain-text editor over a QPlainTextEdit, filling the view's frame. Its string
// is the whole text.
//
// Main thread only.
#pragma once

#include "AppKit/NSView.h"

class QPlainTextEdit;

class NSTextView : public NSView {
    Q_OBJECT
public:
    explicit NSTextView(QWidget* parent = nullptr);
    // initWithFrame:
    explicit NSTextView(NSRect frame, QWidget* parent = nullptr);
    ~NSTextView() override;

    QPlainTextEdit* editor() const { return mEditor; }

    // The whole text.
    Q_INVOKABLE QString string() const;
    // Replaces the whole text.
    Q_INVOKABLE void setString(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPlainTextEdit* mEditor;
};
