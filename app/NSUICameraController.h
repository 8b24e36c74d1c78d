// The camera picture's tone controls: gamma, brightness, contrast, black and white level,
// invert and equalise. The camera view hands them to the pixel processor; it reads the black
// and white levels as 1 - value. A missing control is logged and answers its default.
//
// Main thread only.
#pragma once

#include "app/NSUILayerCtrlBase.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSSlider.h"

#include <QPointer>

class NSUICameraController : public NSUILayerCtrlBase {
    Q_OBJECT
public:
    explicit NSUICameraController(QWidget* parent = nullptr);

    // ---- Outlets ----
    QPointer<NSSlider> mVideoGammaSlider;
    QPointer<NSSlider> mVideoBrightnessSlider;
    QPointer<NSSlider> mVideoContrastSlider;
    QPointer<NSSlider> mVideoBlackLevelSlider;
    QPointer<NSSlider> mVideoWhiteLevelSlider;
    QPointer<NSButton> mVideoInvertButton;
    QPointer<NSButton> mVideoEqualizeButton;

    // Checks the gamma, brightness and contrast sliders and the invert button.
    void awakeFromNib() override;

    // The sliders' values as they stand.
    Q_INVOKABLE float imageGamma() const;
    Q_INVOKABLE float imageBrightness() const;
    Q_INVOKABLE float imageContrast() const;
    Q_INVOKABLE float imageBlackLevelNormal() const;
    Q_INVOKABLE float imageWhiteLevelNormal() const;
    Q_INVOKABLE bool imageInvertPixels() const;
    Q_INVOKABLE bool imageEqualize() const;

    // Gamma, brightness and contrast 1, black level 0.5, white level 0, equalise and invert off.
    void setDefaultLayerValues() override;

protected:
    // The tone controls by outlet name; null for other names.
    QObject* lumaControl(const char* outletName) const;
};
