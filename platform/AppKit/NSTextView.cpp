#include "AppKit/NSTextView.h"

#include <QPlainTextEdit>

NSTextView::NSTextView(QWidget* parent) : QWidget(parent), mEditor(new QPlainTextEdit(this)) {}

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
    QWidget::resizeEvent(event);
    mEditor->setGeometry(rect());
}
