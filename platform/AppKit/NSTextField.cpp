/*
 * Wraps a QLineEdit and answers value requests from its text, so what the user types is seen at
 * once. Setting a string writes the cell and the line together, while valueChanged copies the
 * cell's text into the line. Setting text from code leaves the line unmodified, so finishing an
 * edit sends the action only after typing.
 */
#include "AppKit/NSTextField.h"

#include <QLineEdit>
#include <QLocale>

NSTextField::NSTextField(QWidget* parent) : NSControl(parent), mLine(new QLineEdit(this))
{
    connect(mLine, &QLineEdit::editingFinished, this, [this] {
        // Leaving an untouched field also ends editing, so the flag lets only real edits through.
        // Clearing it before sending keeps Return followed by a loss of focus from sending twice.
        if (mLine->isModified()) {
            mLine->setModified(false);
            sendAction(action(), target());
        }
    });
    setEditable(true);
}

NSTextField::~NSTextField() = default;

QVariant NSTextField::objectValue() const
{
    return mLine->text();
}

int NSTextField::intValue() const
{
    return static_cast<int>(doubleValue());
}

float NSTextField::floatValue() const
{
    return static_cast<float>(doubleValue());
}

double NSTextField::doubleValue() const
{
    bool ok = false;
    // The whole trimmed text must be a number: " 2.5 " gives 2.5, "12 kg" gives 0.
    const double value = QLocale::c().toDouble(mLine->text().trimmed(), &ok);
    return ok ? value : 0.0;
}

QString NSTextField::stringValue() const
{
    return mLine->text();
}

void NSTextField::setObjectValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        setStringValue(
            QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest));
    else
        setStringValue(value.toString());
}

void NSTextField::setStringValue(const QString& value)
{
    cell()->setStringValue(value);
    mLine->setText(value);
    mLine->setModified(false);
    // A label shows its text from the start; the line edit would scroll to its end.
    if (mLine->isReadOnly())
        mLine->setCursorPosition(0);
}

bool NSTextField::isEditable() const
{
    return !mLine->isReadOnly();
}

void NSTextField::setEditable(bool editable)
{
    mLine->setReadOnly(!editable);
    mLine->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

void NSTextField::setBordered(bool bordered)
{
    mLine->setFrame(bordered);
}

void NSTextField::valueChanged()
{
    mLine->setText(cell()->stringValue());
    if (mLine->isReadOnly())
        mLine->setCursorPosition(0);
}

void NSTextField::resizeEvent(QResizeEvent* event)
{
    NSControl::resizeEvent(event);
    mLine->setGeometry(rect());
}
