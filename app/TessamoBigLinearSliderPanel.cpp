/*
 * Assembles the enlarged slider panel and keeps its two texts readable. The build function lays
 * the toolkit's content over a backing view, replaces the plain value caption with one that
 * formats numbers, adds the name field and then runs the awake pass. After that the attach
 * callback fills in the name, while numbers given to the caption's setters go through one shared
 * formatting function.
 */
#include "app/TessamoBigLinearSliderPanel.h"

#include "app/GeneratorControlParam.h"
#include "app/TessamoUnderwear.h"

#include "CocoaX/CocoaXVerify.h"

#include <QLocale>

#include <cmath>

NS_REGISTER_CLASS(TessamoBigLinearSliderPanel);

TessamoBigLinearSliderPanel::TessamoBigLinearSliderPanel(NSRect contentRect)
    : NSUIBigLinearSliderPanel(contentRect)
{
}

TessamoBigLinearSliderPanel::~TessamoBigLinearSliderPanel() = default;

void TessamoBigLinearSliderPanel::onSliderAttachComplete(NSSlider* slider)
{
    // The field is null until the builder assigns it, and a QPointer goes back to null if the
    // field is destroyed.
    if (_parameterName == nullptr)
        return;
    _parameterName->setStringValue(slider != nullptr ? TessamoParamNameFromControl(slider)
                                                     : QString::fromLatin1(""));
}

// ---- Value caption ----

TessamoSliderValueCaption::TessamoSliderValueCaption(QWidget* parent) : NSTextField(parent)
{
    setEditable(false);
    setBordered(false);
}

QString TessamoSliderValueCaption::formattedNumber(double value)
{
    if (!std::isfinite(value))
        return QString::fromLatin1("");
    QString text = QLocale::c().toString(value, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        // The loop stops at the decimal point, so zeros of the whole part survive: 100 gives
        // "100.000", then "100.", then "100".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A value that rounds to zero from below reads as 0, not -0.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

void TessamoSliderValueCaption::setDoubleValue(double value)
{
    setStringValue(formattedNumber(value));
}

void TessamoSliderValueCaption::setFloatValue(float value)
{
    setStringValue(formattedNumber(double(value)));
}

void TessamoSliderValueCaption::setIntValue(int value)
{
    setStringValue(formattedNumber(double(value)));
}

void TessamoSliderValueCaption::setObjectValue(const QVariant& value)
{
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    // A string such as "0.500" also converts to a number; the type test keeps it as the text it
    // was given.
    if (isNumber && value.typeId() != QMetaType::QString)
        setStringValue(formattedNumber(number));
    else
        NSTextField::setObjectValue(value);
}

// ---- Builder ----

TessamoBigLinearSliderPanel* TessamoBigLinearSliderPanel_Build()
{
    constexpr double kWidth = 460;
    constexpr double kHeight = 156;
    auto* panel = new TessamoBigLinearSliderPanel(NSMakeRect(0, 0, kWidth, kHeight));
    // The backing is the content view, so every control the toolkit places lies on it.
    panel->setContentView(TessamoUnderwear_Build(NSMakeRect(0, 0, kWidth, kHeight)));
    NSUIBigLinearSliderPanel_BuildContent(panel);
    NSView* content = panel->contentView();

    // The outlet is moved to the new caption before the old one is deleted, so it does not point
    // at a dead field.
    if (NSTextField* plain = panel->_sliderValueCaption) {
        auto* caption = new TessamoSliderValueCaption(content);
        caption->setFrame(plain->frame());
        caption->setAutoresizingMask(plain->autoresizingMask());
        panel->_sliderValueCaption = caption;
        delete plain;
    }
    auto* name = new NSTextField(content);
    name->setEditable(false);
    name->setBordered(false);
    name->setFrame(NSMakeRect(16, kHeight - 54, kWidth - 32, 20));
    panel->_parameterName = name;

    panel->awakeFromNib();
    return panel;
}

bool import_TessamoBigLinearSliderPanel()
{
    // A failure here does not change the result, which comes from the fine slider alone.
    CocoaXVerifyText(import_NSUIBigLinearSliderPanel(),
                     " code : import_NSUIBigLinearSliderPanel()");
    return import_NSUIFineSlider();
}
