// Attached sliders: a control that drives another slider, somewhere else in the interface, at
// run time. Attaching copies the slider's range, ticks and tool tip onto the visible
// (controlling) slider; every move of the controlling slider is written straight back into the
// attached slider, whose own action then runs, waiting, as if the user had moved it. Detaching
// with restore puts back the value the slider had when it was attached, and performs its action
// once more.
//
// While a value is being written back the control refuses to write again (the slider's own
// action may move the controlling slider), and does not refresh the controlling slider from the
// attached one. The attached slider is held weakly: one that is destroyed reads as detached.
// The controlling slider is any control answering the slider messages by name (an NSSlider, an
// NSUIFineSlider).
//
// Main thread only.
#pragma once

#include "AppKit/NSSlider.h"
#include "AppKit/NSTextField.h"
#include "CocoaX/NSUITargetActionView.h"

#include <QPointer>

// The write-back shared by the attached slider and the big slider panel: `value` goes into
// `slider` with `depth` held by the re-entry guard, then, when `perform`, the slider's action runs
// on the main thread and is waited for. A missing target is always logged; a missing action only
// when `logMissingAction`. The caller holds `slider` (its action may detach it).
void NSUIAttachedSlider_WriteBack(NSSlider& slider, int& depth, double value, bool perform,
                                  bool logMissingAction);

class NSUIAttachedSlider : public NSUITargetActionView {
    Q_OBJECT
public:
    explicit NSUIAttachedSlider(QWidget* parent = nullptr);
    ~NSUIAttachedSlider() override;

    // Outlets (optional captions; the controlling slider).
    QPointer<NSTextField> _sliderHelpCaption;
    QPointer<NSTextField> _sliderValueCaption;
    QPointer<NSControl> _controllingSlider;

    // Starts detached: hidden and disabled.
    Q_INVOKABLE void awakeFromNib();
    // Nil detaches (keeping the value); an NSSlider is attached; anything else is ignored.
    Q_INVOKABLE void attachSlider(QObject* sender);
    // The same slider again only refreshes the shown value; another one first detaches the
    // present slider, which keeps its value.
    Q_INVOKABLE void setAttachedSlider(NSSlider* slider);
    // With `restore`, writes back the value from attach time and performs the slider's action;
    // then lets the slider go, hides and disables the control. Answers the slider that was
    // attached (nil if none).
    Q_INVOKABLE NSSlider* detachFromSlider(bool restore);
    Q_INVOKABLE bool hasAttachedSlider() const { return _attachedSlider != nullptr; }
    Q_INVOKABLE NSSlider* attachedSlider() const { return _attachedSlider.data(); }
    Q_INVOKABLE bool isAttachedSlider(QObject* slider) const;
    double attachedSliderInitialValue() const { return _attachedSliderInitialValue; }

    Q_INVOKABLE void completeAttachToSlider();
    // Copies range, tick position, tick count and ticks-only onto the controlling slider.
    Q_INVOKABLE void cloneSliderProperties(NSSlider* slider);
    Q_INVOKABLE void reflectAttachedSliderValueToControllingSlider();
    Q_INVOKABLE void reflectAttachedSliderValueToCaption();
    // The controlling slider's action.
    Q_INVOKABLE void controllingSliderChanged(QObject* sender);
    // Writes `value` into the attached slider and, with `perform`, sends its action to its
    // target with the slider as the object, waiting. Nothing attached: nothing. During a
    // write-back: a logged check (" code : _recursiveDepth==0") and nothing.
    Q_INVOKABLE void setAttachedDoubleValue_withPerformAction(double value, bool perform);
    // Enables or disables the controlling slider (not this control); disabling also empties
    // the captions, forgets the initial value and resets a controlling fine slider's range.
    Q_INVOKABLE void setEnabled(bool enabled);
    // setEnabled: and shows (on) or hides (off) both this control and the controlling slider.
    Q_INVOKABLE void setEnabledNotHidden(bool on);
    // A trace aid: nothing visible.
    Q_INVOKABLE void dumpSliderContents_sliderName(QObject* slider, const QString& name);

private:
    QPointer<NSSlider> _attachedSlider;
    double _attachedSliderInitialValue = 0;
    int _recursiveDepth = 0;
};

bool import_NSUIAttachedSlider();
