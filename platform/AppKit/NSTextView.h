// The text view: a plain-text editor over a QPlainTextEdit. Its string is the whole text.
//
// Main thread only.
#pragma once

#include <QWidget>

class QPlainTextEdit;

class NSTextView : public QWidget {
    Q_OBJECT
public:
    explicit NSTextView(QWidget* parent = nullptr);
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
