/*
 * Keeps one modulator's settings in three controls and converts them to and from a short text. The
 * operator and amount live in sliders the builder makes, the mask source in a cell that
 * awakeFromNib adds, so a mask can be set only after that call. Loading a design parses and clamps
 * the text, then writes the controls; saving reads the controls back. User actions and resets end
 * in the box's change notification, while the plain setters send none themselves.
 */
#include "app/NSUIModControl.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"
#include "designs/ParamValueText.h"

#include <algorithm>
#include <string>
#include <string_view>

NS_REGISTER_CLASS(NSUIModOperatorSlider);
NS_REGISTER_CLASS(NSUIModControl);

namespace {

constexpr std::string_view kTextHead = "SOA(";
constexpr int kMaskSourceLast = NSUIModControl::kMaskSliderIntRange - 1;

} // namespace

// ---- NSUIModOperatorSlider ----

NSUIModOperatorSlider::NSUIModOperatorSlider(QWidget* parent) : NSUIGraphiteSlider(parent) {}

// Gives the slider one tick per operator: 11 - (-2) + 1 = 14 positions, numbered 0..13, so
// operator 4 sits at position 6. The minimum is not touched here; the builder sets it to 0.
void NSUIModOperatorSlider::awakeFromNib()
{
    CocoaXVerifyText(import_NSUISliderBase(), " code : import_NSUISliderBase()");
    const int positions = kOperatorLast - kOperatorFirst + 1;
    setNumberOfTickMarks(positions);
    setMaxValue(positions - 1);
}

// ---- NSUIModControl ----

NSUIModControl::NSUIModControl(QWidget* parent) : NSUIResetBox(parent) {}

NSUIModControl::~NSUIModControl() = default;

NSUIModControl::TextForm NSUIModControl::parseStringParamValue(const QString& text)
{
    // The scan buffer starts from the struct's defaults, so a text that stops early, such as
    // "SOA(1,4", still yields the amount 0.5.
    TextForm form;
    float components[3] = {float(form.maskSource), float(form.operatorType), form.amount};
    const QByteArray utf8 = text.toUtf8();
    // The head must open the text: anything before it (even one letter) leaves the start values,
    // as does a text without it.
    ParamValueText::ScanComponents(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), kTextHead,
        components, 3);
    // Saturating comes before the clamp because converting a float beyond the int range directly
    // is undefined in C++. "SOA(7,-9,0.25)" comes out as source 2, operator -2 and amount 0.25.
    form.maskSource = std::clamp(ParamValueText::SaturatingInt(components[0]), 0, kMaskSourceLast);
    form.operatorType =
        std::clamp(ParamValueText::SaturatingInt(components[1]),
                   NSUIModOperatorSlider::kOperatorFirst, NSUIModOperatorSlider::kOperatorLast);
    // Not clamped to 0..1 here, so a caller that uses the parsed form without going through the
    // slider must allow for larger or negative amounts.
    form.amount = components[2];
    return form;
}

// Without the slider the answer is 0, which is a real operator and not the "not set" value -2, so
// stringParamValue then still gives a text.
int NSUIModControl::operatorType() const
{
    return _OperatorSlider != nullptr ? _OperatorSlider->operatorType() : 0;
}

// Makes no range check of its own: parsed text arrives clamped, other callers have to pass -2..11.
void NSUIModControl::setOperatorType(int type)
{
    if (_OperatorSlider != nullptr)
        _OperatorSlider->setOperatorType(type);
}

float NSUIModControl::modulationAmount() const
{
    return _AmountSlider != nullptr ? _AmountSlider->floatValue() : 0.0f;
}

void NSUIModControl::setModulationAmount(float amount)
{
    if (_AmountSlider != nullptr)
        _AmountSlider->setFloatValue(amount);
}

int NSUIModControl::maskSource() const
{
    return _MaskSelectSlider != nullptr ? _MaskSelectSlider->intValue() : 0;
}

void NSUIModControl::setMaskSource(int source)
{
    if (!CocoaXVerifyText(_MaskSelectSlider != nullptr, " code : _MaskSelectSlider"))
        return;
    _MaskSelectSlider->setIntValue(source);
    setNeedsDisplay(true);
}

QVariant NSUIModControl::stringParamValue() const
{
    const int type = operatorType();
    if (type < -1)
        return QVariant();
    std::string text(kTextHead);
    text += std::to_string(maskSource());
    text += ',';
    text += std::to_string(type);
    text += ',';
    text += ParamValueText::FixedText(modulationAmount(), 6);
    text += ')';
    return QString::fromStdString(text);
}

void NSUIModControl::setStringParamValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return;
    const QString text = value.toString();
    if (!CocoaXVerifyText(!text.isNull(), " code : utf8_string"))
        return;
    // A text without the head still overwrites the controls, and with operator 0 rather than the
    // reset value -2, so the modulator then counts as set. Nothing is announced from here; a
    // caller that needs the target to follow must see to that.
    const TextForm form = parseStringParamValue(text);
    setOperatorType(form.operatorType);
    setModulationAmount(form.amount);
    setMaskSource(form.maskSource);
}

void NSUIModControl::modulationChanged(QObject* sender)
{
    NSUIBigLinearSliderPanel::attachSlider(sender);
    performChangedBoxControlsNotification(sender);
}

void NSUIModControl::maskSourceChanged(QObject* sender)
{
    performChangedBoxControlsNotification(sender);
}

// The three controls are written before the single announcement, so a target that reads the box
// while handling it sees the complete reset state, in which stringParamValue answers nil.
void NSUIModControl::resetBoxControls(QObject* sender)
{
    setOperatorType(NSUIModOperatorSlider::kOperatorFirst);
    setModulationAmount(kResetAmount);
    setMaskSource(0);
    performChangedBoxControlsNotification(sender);
}

void NSUIModControl::resetAllControls(QObject* sender)
{
    resetBoxControls(sender);
}

const NSUIRetroBoxTitleAttributes& NSUIModControl::titleTextAttributes() const
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The class attributes are copied first, which keeps the grey out of the other
    // boxes' titles.
    static const NSUIRetroBoxTitleAttributes attributes = [] {
        NSUIRetroBoxTitleAttributes grey = NSUIRetroBox::titleTextAttributesOfClass();
        grey.color = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f);
        return grey;
    }();
    return attributes;
}

void NSUIModControl::awakeFromNib()
{
    NSUIResetBox::awakeFromNib();
    CocoaXVerifyText(_OperatorSlider != nullptr, " code : _OperatorSlider");
    CocoaXVerifyText(_AmountSlider != nullptr, " code : _AmountSlider");
    // Until this line has run, maskSource answers 0 and setMaskSource only logs. The range of 3
    // must match the parser's clamp, which takes its upper limit, 2, from the same constant.
    _MaskSelectSlider = addIntSliderCell(kMaskSliderIntRange, SEL("maskSourceChanged:"));
    CocoaXVerifyText(_MaskSelectSlider != nullptr, " code : _MaskSelectSlider");
}

// ---- Builder ----

NSUIModControl* NSUIModControl_Build(const QString& title, QObject* target, QWidget* parent)
{
    auto* box = new NSUIModControl(parent);
    box->setFrame(NSMakeRect(0, 0, NSUIModControl_Size.width, NSUIModControl_Size.height));
    box->setTitle(title);
    box->setTarget(target);
    box->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);

    // The top row holds the reset button and the mask cell (added at awakeFromNib) on the left
    // and the title on the right; the two sliders run below it across the box.
    constexpr double kInset = 6;
    // 232 - 2 * 6 = 220. The sliders take heights 4..20 and 22..38 of the box's 58, which leaves
    // the upper 20 for the title row.
    const double width = NSUIModControl_Size.width - 2 * kInset;
    auto* operatorSlider = new NSUIModOperatorSlider(box);
    operatorSlider->setFrame(NSMakeRect(kInset, 22, width, 16));
    operatorSlider->setAutoresizingMask(NSViewWidthSizable);
    operatorSlider->setMinValue(0);
    operatorSlider->setAllowsTickMarkValuesOnly(true);
    operatorSlider->setTickMarkPosition(NSTickMarkAbove);
    operatorSlider->setToolTip(QStringLiteral("Operator"));
    operatorSlider->setTarget(box);
    operatorSlider->setAction(SEL("maskSourceChanged:"));
    // Called by hand because the slider is created in code. It sets the maximum of 13, which has
    // to be in place before an operator is set.
    operatorSlider->awakeFromNib();
    box->_OperatorSlider = operatorSlider;

    auto* amountSlider = new NSUIBlueSlider(box);
    amountSlider->setFrame(NSMakeRect(kInset, 4, width, 16));
    amountSlider->setAutoresizingMask(NSViewWidthSizable);
    amountSlider->setMinValue(0);
    amountSlider->setMaxValue(1);
    amountSlider->setContinuous(true);
    amountSlider->setToolTip(QStringLiteral("Amount"));
    amountSlider->setTarget(box);
    amountSlider->setAction(SEL("modulationChanged:"));
    box->_AmountSlider = amountSlider;

    // Both slider outlets have to be assigned by now, since awakeFromNib logs a missing one.
    box->awakeFromNib();
    // A new modulator is not set.
    box->setOperatorType(NSUIModOperatorSlider::kOperatorFirst);
    box->setModulationAmount(NSUIModControl::kResetAmount);
    return box;
}

// Stops at the first failure: when the reset box's import answers false, the slider import is not
// called.
bool import_NSUIModControl()
{
    return import_NSUIResetBox() && import_NSUISliderBase();
}
