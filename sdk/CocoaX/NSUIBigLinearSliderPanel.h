// The big linear slider panel: one floating panel per process, built around a fine slider, that
// attaches to any smooth slider of the interface and drives it as the attached sliders do: the
// big slider takes the slider's range and value, each move is written back and the slider's own
// action runs, waiting. OK keeps the value and hides the panel; Cancel puts back the value from
// attach time, performs the slider's action once more and hides the panel. Attaching another
// slider lets the present one keep its value. A stepped slider (tick values only) is never
// attached: the fine adjustment would give it values between its steps.
//
// The attached slider is held weakly (a destroyed slider reads as detached). Showing the panel
// is the caller's business. Subclasses hear of each attach and detach in onSliderAttachComplete.
//
// Main thread only.
#pragma once

#include "AppKit/NSButton.h"
#include "AppKit/NSSlider.h"
#include "AppKit/NSTextField.h"
#include "CocoaX/NSUIAlphaWindow.h"
#include "CocoaX/NSUIFineSlider.h"

#include <QPointer>

class NSUIBigLinearSliderPanel : public NSAlphaPanelWithShadow {
    Q_OBJECT
public:
    // A borderless, transparent panel with a shadow, dragged from anywhere; becomes the shared
    // panel (NSAlphaWindow_initSubclass), with nothing attached, floating above normal windows.
    explicit NSUIBigLinearSliderPanel(NSRect contentRect = NSRect{{0, 0}, {0, 0}});
    ~NSUIBigLinearSliderPanel() override;

    // Outlets.
    QPointer<NSUIFineSlider> _sliderUI;
    QPointer<NSTextField> _sliderHelpCaption;
    QPointer<NSTextField> _sliderValueCaption;
    QPointer<NSButton> _buttonOK;
    QPointer<NSButton> _buttonCancel;

    // The shared panel, or nil before one is made (or after it is destroyed).
    static NSUIBigLinearSliderPanel* sharedPanel();
    // YES for a slider that is not limited to tick values.
    static bool canAttachToSlider(NSSlider* slider);
    // Attaches `sender` to the shared panel when it is a slider the panel can take; NO in every
    // case.
    static bool attachSlider(QObject* sender);

    Q_INVOKABLE void NSAlphaWindow_initSubclass() override;
    // Starts detached, its controls disabled.
    Q_INVOKABLE void awakeFromNib();

    Q_INVOKABLE void setAttachedSlider(NSSlider* slider);
    // With `restore`, writes back the value from attach time and performs the slider's action;
    // then lets the slider go and disables the controls. Answers the slider that was attached.
    Q_INVOKABLE NSSlider* detachFromSlider(bool restore);
    Q_INVOKABLE bool hasAttachedSlider() const { return _attachedSlider != nullptr; }
    Q_INVOKABLE NSSlider* attachedSlider() const { return _attachedSlider.data(); }
    Q_INVOKABLE bool isAttachedSlider(QObject* slider) const;
    double attachedSliderInitialValue() const { return _attachedSliderInitialValue; }

    Q_INVOKABLE void completeAttachToSlider();
    Q_INVOKABLE void reflectAttachedSliderValueToBigSlider();
    Q_INVOKABLE void reflectAttachedSliderValueToCaption();
    // The big slider's action.
    Q_INVOKABLE void fineSliderChanged(QObject* sender);
    // As the attached sliders write back, except that a call during a write-back returns
    // quietly and a missing action is not logged.
    Q_INVOKABLE void setAttachedDoubleValue_withPerformAction(double value, bool perform);
    // Enables or disables OK, Cancel and the big slider; disabling also empties the captions,
    // forgets the initial value and resets the big slider's range.
    Q_INVOKABLE void setEnabled(bool enabled);
    // The subclass hook: the slider just attached, or nil after a detach.
    virtual void onSliderAttachComplete(NSSlider* slider);
    Q_INVOKABLE void buttonOK(QObject* sender);
    Q_INVOKABLE void buttonCancel(QObject* sender);

private:
    QPointer<NSSlider> _attachedSlider;
    double _attachedSliderInitialValue = 0;
    int _recursiveDepth = 0;
};

// Builds the panel's content into `panel` (the base class or a subclass, sized 460 x 132 when
// it has no size yet): the help caption, the big slider, the value caption, Cancel and OK, with
// their targets and actions; then awakeFromNib on the big slider and the panel.
void NSUIBigLinearSliderPanel_BuildContent(NSUIBigLinearSliderPanel* panel);

bool import_NSUIBigLinearSliderPanel();
