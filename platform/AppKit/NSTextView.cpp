/*
 * Lays a QPlainTextEdit over the view and passes the text straight through to it; the constructor
 * sizes the editor once and each resize event fits it again.
 */
#include "AppKit/NSTextView.h"

#include <QPlainTextEdit>

NSTextView::NSTextView(QWidget* parent) : NSTextView(NSRect{{0, 0}, {0, 0}}, parent) {}

NSTextView::NSTextView(NSRect frame, QWidget* parent)
    : NSView(frame, parent), mEditor(new QPlainTextEdit(this))
{
    mEditor->setGeometry(rect());
}

NSTextView::~NSTextView() = default;

QString NSTextView::string() const
{
    return mEditor->toPlainText();
}

void NSTextView::setString(const QString& text)
{
    mEditor->setPlainText(text);
}

void NSTextView::resizeEvent(QResizeEvent* event)
{
    NSView::resizeEvent(event);
    mEditor->setGeometry(rect());
}
