// The colorizer: one slider over 297 colour schemes (dominant, secondary and highlight colours)
// that recolours the whole rendering, three wells showing the chosen scheme, and a link button
// with which the secondary and highlight colours follow the dominant well.
//
// The scheme table: schemes 0..8 are black, white and grey; scheme 9 + k (k = 0..287) takes major
// colour k / 24 of twelve, saturation group (k mod 24) / 8 of three and arrangement k mod 8 of
// eight. Every change (slider, buttons, strip, the dominant well with the link on) ends in one
// synchronous takeColorSchemeFrom: to the receiver, which then reads dominantColor,
// secondaryColor and highlightColor.
//
// NSUIColorizerSliderUnderwear is the view behind the scheme slider: it paints every scheme as a
// band, scheme 0 at the bottom, so the slider reads as a colour strip, and turns clicks and drags
// on the strip into slider positions.
//
// Objects come from interface builders: outlets are set, then awakeFromNib. Main thread only.
#pragma once

#include "AppKit/NSButton.h"
#include "AppKit/NSColor.h"
#include "AppKit/NSSlider.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "CocoaX/NSUIRetroBox.h"
#include "CocoaX/NSView_ModalMouse.h"
#include "CoreG/BitmapContext.h"

#include <QPointer>

// Red, green and blue, each kept in 0..1 by clamp (NaN becomes 0).
struct scheme_rgb_t {
    float red = 0;
    float green = 0;
    float blue = 0;

    void clamp();
    // The colour's red, green and blue, clamped; a nil colour is logged (" code : inColor") and
    // leaves the value as it was.
    scheme_rgb_t& operator=(const NSColor& color);
};

struct scheme_color_t {
    scheme_rgb_t dominant;
    scheme_rgb_t secondary;
    scheme_rgb_t highlight;

    void SetDominantSecondaryHighlight(const scheme_rgb_t& d, const scheme_rgb_t& s,
                                       const scheme_rgb_t& h);
    // All nine components v, clamped.
    void SetUniform(float v);
    // secondary = dominant x 0.33, highlight = dominant x 0.66, each clamped.
    void ApplyDominantToSecondaryHighlight();
};

class NSUIColorizer : public NSUIResetLockBox {
    Q_OBJECT
public:
    explicit NSUIColorizer(QWidget* parent = nullptr);

    // 297.
    static int countMaximumColorSchemes();
    // Fills `scheme` with scheme i (i is clamped into the table's parts); YES. A null scheme is
    // logged and NO.
    static bool getColorSchemeByIntegerIndex(int i, scheme_color_t* scheme);

    // The lock box's wake-up; logs missing outlets; sets the slider's range; shows scheme 0 and
    // sends takeColorSchemeFrom: to the receiver (a missing receiver is logged).
    void awakeFromNib() override;

    // One tick mark per scheme, range 0..296.
    Q_INVOKABLE void setColorSchemeSliderRange();
    // Shows scheme i in the wells (without moving the slider or notifying).
    Q_INVOKABLE void setColorSchemeByIntegerIndex(int i);
    void setSchemeColor(const scheme_color_t* scheme);
    // The wells take the three colours with alpha 1, 1 and 0.5.
    void setSchemeColorDominant_withSecondary_withHighlight(const scheme_rgb_t& dominant,
                                                            const scheme_rgb_t& secondary,
                                                            const scheme_rgb_t& highlight);

    // The slider's integer value (0 without a slider, logged).
    Q_INVOKABLE int schemeIndex() const;
    Q_INVOKABLE int colorScheme() const;
    // Clamps i to 0..the slider's maximum, shows that scheme, moves the slider there when it is
    // elsewhere, and notifies the receiver (colorSchemeChanged:).
    Q_INVOKABLE void setSchemeIndex_withSender(int i, QObject* sender);
    // Sets the slider to i, then setSchemeIndex:withSender:.
    Q_INVOKABLE void setColorScheme_withSender(int i, QObject* sender);
    // The same with the colorizer as sender.
    Q_INVOKABLE void setColorScheme(int i);
    // Scheme 0.
    Q_INVOKABLE void resetColorSchemeControls(QObject* sender);

    // Next goes one scheme down and previous one up; the skip buttons move by 8.
    Q_INVOKABLE void schemeNextButton(QObject* sender);
    Q_INVOKABLE void schemePrevButton(QObject* sender);
    Q_INVOKABLE void schemeNextSkipButton(QObject* sender);
    Q_INVOKABLE void schemePrevSkipButton(QObject* sender);
    Q_INVOKABLE void schemeSliderChanged(QObject* slider);

    // takeColorSchemeFrom: with the colorizer to the receiver, at once.
    Q_INVOKABLE void colorSchemeChanged(QObject* sender);
    Q_INVOKABLE void dominantColorWellChanged(QObject* sender);
    Q_INVOKABLE void colorWellLinkChanged(QObject* sender);
    // Only while the link button is on: the scheme made from the dominant well is shown and the
    // receiver notified.
    Q_INVOKABLE void updateSecondaryHighlightFromDominantWell(QObject* sender);
    // dominant = the dominant well's colour; secondary and highlight from it.
    void getColorSchemeFromDominantWell(scheme_color_t* scheme) const;

    // The wells' colours in calibrated RGB; nil (logged) without the well.
    NSColor dominantColor() const;
    NSColor secondaryColor() const;
    NSColor highlightColor() const;

    Q_INVOKABLE void applicationDidFinishLaunching(QObject*) {}
    Q_INVOKABLE void imageWellChanged(QObject*) {}
    Q_INVOKABLE double schemeSharpnessNormalized() const { return 1.0; }

    // Outlets (not retained).
    NSSlider* colorSchemeSlider() const { return mColorSchemeSlider.data(); }
    void setColorSchemeSlider(NSSlider* slider) { mColorSchemeSlider = slider; }
    NSColorWell* dominantColorWell() const { return mDominantColorWell.data(); }
    void setDominantColorWell(NSColorWell* well) { mDominantColorWell = well; }
    NSColorWell* secondaryColorWell() const { return mSecondaryColorWell.data(); }
    void setSecondaryColorWell(NSColorWell* well) { mSecondaryColorWell = well; }
    NSColorWell* highlightColorWell() const { return mHighlightColorWell.data(); }
    void setHighlightColorWell(NSColorWell* well) { mHighlightColorWell = well; }
    NSButton* colorWellLinkButton() const { return mColorWellLinkButton.data(); }
    void setColorWellLinkButton(NSButton* button) { mColorWellLinkButton = button; }
    QObject* takesColorScheme() const { return mTakesColorScheme.data(); }
    void setTakesColorScheme(QObject* receiver) { mTakesColorScheme = receiver; }

private:
    NSColor wellColor(const NSColorWell* well, const char* expression) const;

    QPointer<NSSlider> mColorSchemeSlider;
    QPointer<NSColorWell> mDominantColorWell;
    QPointer<NSButton> mColorWellLinkButton;
    QPointer<NSColorWell> mSecondaryColorWell;
    QPointer<NSColorWell> mHighlightColorWell;
    QPointer<QObject> mTakesColorScheme;
};

class NSUIColorizerSliderUnderwear : public NSView, public NSView_ModalMouse {
    Q_OBJECT
public:
    // initWithFrame: builds the strip for the frame.
    explicit NSUIColorizerSliderUnderwear(NSRect frame = NSRect{{0, 0}, {0, 0}},
                                          QWidget* parent = nullptr);
    ~NSUIColorizerSliderUnderwear() override;

    NSSlider* colorSchemeSlider() const { return mColorSchemeSlider.data(); }
    void setColorSchemeSlider(NSSlider* slider) { mColorSchemeSlider = slider; }
    // The painted strip (for tests).
    const CoreGraphics::BitmapContext& stripBitmap() const { return mContext; }

    // Builds the strip bitmap at the rect's size and paints it; a failure is logged.
    void constructFrameRect(NSRect rect);
    void reconstructForFrame(NSRect rect);
    void resizeWithOldSuperviewSize(NSSize oldSize) override;
    // Black, then one band per scheme of height rect height / 297, scheme 0 at the bottom: the
    // left 0.666 of the width the dominant colour, the rest the secondary colour.
    static void drawEntireObject_withContext(NSRect rect, CGContextRef context);
    void drawRect(NSRect dirtyRect) override;
    bool acceptsFirstMouse(NSEvent*) override { return true; }

    void mouseDown(NSEvent* event) override;
    void modalMouseBegin(NSViewModalMouse* m) override;
    void modalMouseMove(NSViewModalMouse* m) override;
    void modalMouseUp(NSViewModalMouse* m) override;
    void modalMouseEnd(NSViewModalMouse* m) override;

    // normal = (y - bounds y) / bounds height, then synchronizeSliderFromNormal:.
    void synchronizeSliderFromPoint(NSPoint point);
    // For 0 <= n <= 1: the slider's normal value, then a click on it (its action runs). Other
    // values (NaN too) are logged and ignored.
    void synchronizeSliderFromNormal(double n);
    Q_INVOKABLE void resetBoxControls(QObject* sender);

private:
    QPointer<NSSlider> mColorSchemeSlider;
    CoreGraphics::BitmapContext mContext;
};

bool import_NSUIColorizer();
