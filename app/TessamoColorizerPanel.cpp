/*
 * Builds the floating colour-scheme panel in code and gives it its starting state. The builder
 * makes the box and its controls, hands them to the box's outlets, and ties box, panel and scheme
 * receiver together before waking the box and then the panel. The slider, the buttons and the
 * dominant well send their actions to the box, not to the panel. The panel reaches the wells only
 * through its guarded pointer to the box, so a reset without a box does nothing but log.
 */
#include "app/TessamoColorizerPanel.h"

#include "app/TessamoCamView.h"
#include "app/TessamoUnderwear.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUILozengeView.h"
#include "CocoaX/NSWindow_delegatedKeyDown.h"

NS_REGISTER_CLASS(TessamoColorizerPanel);

TessamoColorizerPanel::TessamoColorizerPanel(NSRect contentRect)
    : NSAlphaPanelWithShadow(contentRect)
{
}

TessamoColorizerPanel::~TessamoColorizerPanel() = default;

void TessamoColorizerPanel::awakeFromNib()
{
    CocoaXVerifyText(import_NSUIColorizer(), " code : import_NSUIColorizer()");
    CocoaXVerifyText(import_NSUILozengeView(), " code : import_NSUILozengeView()");
    setLevel(CGWindowLevelForKey(kCGFloatingWindowLevelKey));
    if (CoreVerifyNil(mColorizerBox)) {
        // The last component is alpha. At 0 neither the white border nor the black fill shows, so
        // the backing stays visible behind the controls.
        mColorizerBox->setBoxBorderColor(CoreGeometry::color_4D{1, 1, 1, 0});
        mColorizerBox->setBoxFillColor(CoreGeometry::color_4D{0, 0, 0, 0});
    }
    resetBoxControls(this);
}

NSUIColorizer* TessamoColorizerPanel::colorizer() const
{
    // The check only logs. A nil box is still returned, so callers must test the result as
    // resetBoxControls does.
    CoreVerifyNil(mColorizerBox);
    return mColorizerBox.data();
}

void TessamoColorizerPanel::resetBoxControls(QObject*)
{
    NSUIColorizer* box = colorizer();
    if (box == nullptr)
        return;
    setColor4D(box->dominantColorWell(), CoreGeometry::color_4D{0, 0, 0, 1});
    setColor4D(box->highlightColorWell(), CoreGeometry::color_4D{0.5f, 0.5f, 0.5f, 0.5f});
    setColor4D(box->secondaryColorWell(), CoreGeometry::color_4D{1, 1, 1, 0.8f});
    if (NSButton* link = box->colorWellLinkButton())
        link->setState(1);
}

void TessamoColorizerPanel::resetAllControls(QObject* sender)
{
    resetBoxControls(sender);
}

void TessamoColorizerPanel::keyDown(NSEvent* event)
{
    (void)delegatedKeyDown(this, event);
}

TessamoColorizerPanel* TessamoColorizerPanel_Build(QObject* schemeReceiver)
{
    constexpr double kWidth = 260;
    constexpr double kHeight = 170;
    auto* panel = new TessamoColorizerPanel(NSMakeRect(0, 0, kWidth, kHeight));
    panel->setContentView(TessamoUnderwear_Build(NSMakeRect(0, 0, kWidth, kHeight)));

    auto* box = new NSUIColorizer();
    box->setFrame(NSMakeRect(4, 4, kWidth - 8, kHeight - 8));
    box->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    box->setTitle(QStringLiteral("Colour scheme"));
    panel->contentView()->addSubview(box);

    // The scheme strip, the slider beside it.
    auto* strip = new NSUIColorizerSliderUnderwear(NSMakeRect(10, 10, 24, 130), box);
    auto* slider = new NSSlider(box);
    slider->setFrame(NSMakeRect(38, 10, 22, 130));
    slider->setContinuous(true);
    slider->setTarget(box);
    slider->setAction(SEL("schemeSliderChanged:"));
    strip->setColorSchemeSlider(slider);

    // Buttons are 34 wide and start 38 apart, which leaves gaps of 4: the first spans 72 to 106
    // and the next starts at 110.
    const struct {
        const char* title;
        const char* action;
        double x;
    } steps[] = {{"\u00ab", "schemePrevSkipButton:", 72},
                 {"\u2039", "schemePrevButton:", 110},
                 {"\u203a", "schemeNextButton:", 148},
                 {"\u00bb", "schemeNextSkipButton:", 186}};
    for (const auto& step : steps) {
        auto* button = new NSButton(box);
        button->setTitle(QString::fromUtf8(step.title));
        button->setFrame(NSMakeRect(step.x, 10, 34, 24));
        button->setTarget(box);
        // The selector is made from a string, so the compiler does not catch a name that the box
        // lacks.
        button->setAction(SEL(step.action));
    }

    auto* dominant = new NSColorWellWithAlpha(box);
    dominant->setFrame(NSMakeRect(72, 84, 56, 40));
    dominant->setTarget(box);
    dominant->setAction(SEL("dominantColorWellChanged:"));
    auto* secondary = new NSColorWellWithAlpha(box);
    secondary->setFrame(NSMakeRect(134, 84, 46, 40));
    auto* highlight = new NSColorWellWithAlpha(box);
    highlight->setFrame(NSMakeRect(186, 84, 46, 40));
    auto* link = new NSButton(box);
    link->setButtonType(NSPushOnPushOffButton);
    link->setTitle(QStringLiteral("Link colours"));
    // Starts at 72 and ends at 232, in line with the outer edges of the row of three wells above.
    link->setFrame(NSMakeRect(72, 48, 160, 26));
    link->setTarget(box);
    link->setAction(SEL("colorWellLinkChanged:"));

    box->setColorSchemeSlider(slider);
    box->setDominantColorWell(dominant);
    box->setSecondaryColorWell(secondary);
    box->setHighlightColorWell(highlight);
    box->setColorWellLinkButton(link);
    box->setTakesColorScheme(schemeReceiver);
    box->setTarget(panel);
    panel->mColorizerBox = box;
    // The cast gives null for a null receiver or one of another class; such a receiver is still
    // told of scheme changes through the box.
    if (auto* view = qobject_cast<TessamoCamView*>(schemeReceiver))
        view->mColorizer = box;

    // The outlets and mColorizerBox must be set by now: the panel's awakeFromNib resets the wells
    // and the link through them.
    box->awakeFromNib();
    panel->awakeFromNib();
    return panel;
}

bool import_TessamoColorizerPanel()
{
    // The result is constant. What a caller gains is a reference to this object file, which makes
    // the linker take it from a static library.
    return true;
}
