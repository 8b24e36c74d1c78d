// One modulator of the shape generator: which mask (A, B or C) varies one property of the
// generated shapes, how the mask merges (the operator) and by how much (the amount).
//
// State: mask source 0..2 (A, B, C), operator -2..11, amount nominally 0..1. Operators 0..11 are
// the mask merge operators; a negative operator lets the mask merge by its own operator when it
// is sampled. -2 is the reset value and means "not set": such a modulator writes nothing into a
// design, while -1 is written.
//
// Text form (designs): "SOA(<mask source>,<operator>,<amount>)", for example
// "SOA(1,4,0.750000)". It is read without regard to locale; numbers beyond their range saturate
// and then clamp (operator -2..11, mask source 0..2, the amount to its slider's range).
//
// The box reports changes with the reset box's change notification (to its target, the
// modulation view, waiting). Main thread only.
#pragma once

#include "AppKit/NSSlider.h"
#include "AppKit/NSSliderCell.h"
#include "CocoaX/NSUIRetroBox.h"
#include "CocoaX/NSUISliderBase.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

// Operator positions: the integer position is the operator + 2, so positions 0..13 are the
// operators -2..11.
class NSUIModOperatorSlider : public NSUIGraphiteSlider {
    Q_OBJECT
public:
    static constexpr int kPositionOffset = 2;
    static constexpr int kOperatorFirst = -2;
    static constexpr int kOperatorLast = 11;

    explicit NSUIModOperatorSlider(QWidget* parent = nullptr);

    Q_INVOKABLE int operatorType() const { return intValue() - kPositionOffset; }
    Q_INVOKABLE void setOperatorType(int type) { setIntValue(type + kPositionOffset); }
    // 14 tick marks and a maximum of 13 (the minimum stays 0).
    Q_INVOKABLE void awakeFromNib();
};

class NSUIModControl : public NSUIResetBox {
    Q_OBJECT
public:
    // Positions of the mask source cell (values 0..2).
    static constexpr int kMaskSliderIntRange = 3;
    static constexpr float kResetAmount = 0.5f;

    explicit NSUIModControl(QWidget* parent = nullptr);
    ~NSUIModControl() override;

    // The parsed text form: mask source, operator and amount, starting from 0, 0 and 0.5 (what
    // the text does not reach keeps its start value). Source and operator come clamped; the
    // amount is saturated to a finite float.
    struct TextForm {
        int maskSource = 0;
        int operatorType = 0;
        float amount = kResetAmount;
    };
    static TextForm parseStringParamValue(const QString& text);

    Q_INVOKABLE int operatorType() const;
    Q_INVOKABLE void setOperatorType(int type);
    Q_INVOKABLE float modulationAmount() const;
    Q_INVOKABLE void setModulationAmount(float amount);
    // The mask cell's value; 0 without the cell.
    Q_INVOKABLE int maskSource() const;
    // Sets the cell and redraws; without the cell it logs and does nothing.
    Q_INVOKABLE void setMaskSource(int source);
    Q_INVOKABLE NSUIModOperatorSlider* operatorSlider() const { return _OperatorSlider.data(); }
    Q_INVOKABLE NSSlider* amountSlider() const { return _AmountSlider.data(); }
    NSSliderCell* maskSelectSlider() const { return _MaskSelectSlider.data(); }

    // The text form; nil (an invalid value) while the operator is below -1.
    Q_INVOKABLE QVariant stringParamValue() const;
    // Reads the text form (see above) and sets operator, amount and mask source in that order.
    // Nil changes nothing; a text without the "SOA(" head sets 0, 0 and 0.5.
    Q_INVOKABLE void setStringParamValue(const QVariant& value);

    // The amount slider's action: attaches it to the big linear slider panel, then announces.
    Q_INVOKABLE void modulationChanged(QObject* sender);
    // The mask cell's and the operator slider's action: announces.
    Q_INVOKABLE void maskSourceChanged(QObject* sender);
    // Operator -2, amount 0.5, mask A; then announces.
    Q_INVOKABLE void resetBoxControls(QObject* sender);
    Q_INVOKABLE void resetAllControls(QObject* sender);

    // The box's attributes with the text in grey 0.3.
    const NSUIRetroBoxTitleAttributes& titleTextAttributes() const override;

    // The reset button, checks of the sliders, then the mask source cell.
    void awakeFromNib() override;

    // Outlets (not retained).
    QPointer<NSUIModOperatorSlider> _OperatorSlider;
    QPointer<NSSlider> _AmountSlider;

private:
    QPointer<NSSliderCell> _MaskSelectSlider;
};

// The modulator box with its title: the operator slider above the amount slider, both reporting
// to the box, the box reporting to `target` (the modulation view: changedBoxControls:). Sized
// NSUIModControl_Size, at the origin of `parent` (a view, when given). awakeFromNib has run for
// the sliders and the box.
inline constexpr NSSize NSUIModControl_Size{232, 58};
NSUIModControl* NSUIModControl_Build(const QString& title, QObject* target,
                                     QWidget* parent = nullptr);

bool import_NSUIModControl();
