// Normal values: a slider's value as a fraction 0..1 of its range.
//
// Main thread only.
#pragma once

#include "AppKit/NSSlider.h"

// maxValue - minValue.
double NSSlider_GetSliderRange(const NSSlider* slider);
// (value - minValue) / range, not clamped; 0 for an empty (or inverted) range, which has no
// fraction.
double NSSlider_GetNormalValueForDoubleValue(const NSSlider* slider, double value);
// The normal value of an NSSlider's doubleValue; any other object logs a failed kind check
// ("slider") and answers 0.5.
double NSSlider_GetNormalValue(QObject* slider);
// An NSSlider: the normal value narrowed to a float and clamped to 0..1 (NaN is 0), then
// setDoubleValue: of minValue + normal * range. Any other object: a failed kind check only.
void NSSlider_SetNormalValue(QObject* slider, double normal);
// takeNormalValueFrom: the sender's normalValue if it answers it, else its doubleValue, else
// its floatValue; a sender answering none changes nothing.
void NSSlider_TakeNormalValueFrom(QObject* slider, QObject* sender);

// The NSControl category: these send normalValue and setNormalValue: to the receiver by name
// (an NSSlider that does not answer them by name is asked through the functions above).
double NSControl_normalValue(QObject* control);
void NSControl_setNormalValue(QObject* control, double value);
double NSControl_inverseNormalValue(QObject* control);
void NSControl_setInverseNormalValue(QObject* control, double value);
// An NSNumber (a float) holding normalValue.
QVariant NSControl_normalParam(QObject* control);
// setNormalValue: with the object's float value, 0 for nil.
void NSControl_setNormalParam(QObject* control, const QVariant& object);
// The default angle offset the rotary dial adds for a slider: 0.
double NSControl_radialSliderOffsetDegrees(QObject* control);

bool import_NSControl_NormalValue();
