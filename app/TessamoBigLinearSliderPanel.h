// The big linear slider panel of the application: the toolkit's panel that mirrors a small
// slider at a large size, naming the setting the attached slider drives ("generator.shapetition.
// opacity") and showing its value with a number format.
//
// The layer boxes and the repetition box attach their sliders through the class message
// attachSlider: of the base. Main thread only.
#pragma once

#include "AppKit/NSTextField.h"
#include "CocoaX/NSUIBigLinearSliderPanel.h"

#include <QPointer>

class TessamoBigLinearSliderPanel : public NSUIBigLinearSliderPanel {
    Q_OBJECT
public:
    explicit TessamoBigLinearSliderPanel(NSRect contentRect = NSRect{{0, 0}, {0, 0}});
    ~TessamoBigLinearSliderPanel() override;

    // The settings name of the attached slider.
    QPointer<NSTextField> _parameterName;

    // The name field shows TessamoParamNameFromControl of the slider; "" after a detach and for
    // a slider bound to no setting.
    void onSliderAttachComplete(NSSlider* slider) override;
};

// A read-only caption that shows numbers with at most three decimals, without trailing zeros,
// locale-free ("4" for 4.000000059604645, "0.25", "-12.346"); NaN and infinities show as "".
class TessamoSliderValueCaption : public NSTextField {
    Q_OBJECT
public:
    explicit TessamoSliderValueCaption(QWidget* parent = nullptr);
    static QString formattedNumber(double value);

    void setDoubleValue(double value) override;
    void setFloatValue(float value) override;
    void setIntValue(int value) override;
    void setObjectValue(const QVariant& value) override;
};

// The panel with the toolkit's content (NSUIBigLinearSliderPanel_BuildContent) over a grey
// backing, the value caption formatted and the setting's name field below the help caption;
// then the awake pass. Hidden; the caller places it and shows it when wanted.
TessamoBigLinearSliderPanel* TessamoBigLinearSliderPanel_Build();

// Links in the base panel (logging a failure); answers the fine slider's link-in result.
bool import_TessamoBigLinearSliderPanel();
