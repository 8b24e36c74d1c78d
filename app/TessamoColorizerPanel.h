// The colorizer panel: a floating panel holding the colour-scheme box. Its reset puts the
// three wells back to black, grey and white and turns the well link on.
//
// Keys go to the window delegate first, then along the responder chain, as in the camera
// window. Main thread only.
#pragma once

#include "CocoaX/NSUIAlphaWindow.h"
#include "CocoaX/NSUIColorizer.h"

#include <QPointer>

class TessamoColorizerPanel : public NSAlphaPanelWithShadow {
    Q_OBJECT
public:
    explicit TessamoColorizerPanel(NSRect contentRect = NSRect{{0, 0}, {0, 0}});
    ~TessamoColorizerPanel() override;

    QPointer<NSUIColorizer> mColorizerBox;

    // In order: links in the colorizer and lozenge modules (failures logged); the floating
    // level; the box drawn with neither border nor fill (a missing box logged); resetBoxControls:
    // with the panel.
    Q_INVOKABLE void awakeFromNib();

    // The box; nil with a log line.
    NSUIColorizer* colorizer() const;

    // The wells and the link button, in this order: dominant black (0, 0, 0) at alpha 1,
    // highlight grey (0.5, 0.5, 0.5) at 0.5, secondary white (1, 1, 1) at 0.8, the link on.
    Q_INVOKABLE void resetBoxControls(QObject* sender);
    Q_INVOKABLE void resetAllControls(QObject* sender);

    void keyDown(NSEvent* event) override;
};

// The panel over a grey backing, holding the colorizer box: the scheme strip and its slider,
// the previous and next buttons, the three wells and the link button. `schemeReceiver` hears
// each scheme change (takeColorSchemeFrom:); a camera view of the application also takes the box
// as its colorizer. The box's own target is the panel. The box, then
// the panel, awake. Hidden; the caller places and shows it.
TessamoColorizerPanel* TessamoColorizerPanel_Build(QObject* schemeReceiver);

bool import_TessamoColorizerPanel();
