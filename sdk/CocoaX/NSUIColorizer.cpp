/*
 * Turns a scheme index into three colours (dominant, secondary, highlight) and shows them in
 * colour wells. In NSUIColorizer the slider holds the index and the wells hold the colours; a
 * change of index is clamped, written to the wells and the slider, and then announced to the
 * target through takeColorSchemeFrom:. With the link button on, the dominant well can drive the
 * other two wells instead, and the slider stays put. NSUIColorizerSliderUnderwear paints the
 * schemes as bands into a bitmap and turns mouse positions on them into slider values and clicks.
 */
#include "CocoaX/NSUIColorizer.h"

#include "AppKit/NSGraphicsContext.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSControl_NormalValue.h"
#include "CoreGraphics/CGContext.h"
#include "CoreX/CoreMachDebug.h"
#include "QuickTime/SaturatingCast.h"

#include <algorithm>
#include <cmath>

NS_REGISTER_CLASS(NSUIColorizer);
NS_REGISTER_CLASS(NSUIColorizerSliderUnderwear);

namespace {

// Equals 9 black and white schemes plus 12 major colours times 24. The slider's range and the
// strip's bands are built on it, so it must change together with the tables.
constexpr int kSchemeCount = 297;
constexpr int kBlackWhiteSchemeCount = 9;
// Three saturation groups of eight arrangements each.
constexpr int kSchemesPerMajor = 24;
constexpr int kSchemesPerSaturation = 8;

constexpr float constGrey = 0.5f;
constexpr float constBlack = 0.1f;
constexpr float constWhite = 0.9f;
// Factors on all three channels of a major colour, one for each group.
constexpr float sSaturationGroup[3] = {0.33f, 0.66f, 0.99f};
constexpr float kSecondaryFactor = 0.33f;
constexpr float kHighlightFactor = 0.66f;
// The share of the strip's width painted with the dominant colours.
constexpr double kDominantWidth = 0.666;

constexpr scheme_rgb_t sColorMajor[12] = {
    {1, 0, 0}, {1, 0.5f, 0}, {0, 1, 0}, {0, 1, 0.5f}, {0, 0, 1}, {0.5f, 0, 1},
    {1, 1, 0}, {1, 1, 0.5f}, {0, 1, 1}, {0.5f, 1, 1}, {1, 0, 1}, {1, 0.5f, 1},
};

// Dominant, secondary and highlight, each an equal red, green and blue.
constexpr float sBlackWhiteSchemes[kBlackWhiteSchemeCount][3] = {
    {0, 0.1f, 0.5f}, {0.5f, 0.1f, 0.5f}, {1, 0.1f, 0.5f}, {1, 0, 0.5f}, {0.5f, 0, 0.5f},
    {0, 0, 0.5f},    {0.5f, 0.5f, 0.5f}, {0, 1, 0.5f},    {0, 0.1f, 1},
};

float Clamp01(float v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0; // NaN fails both tests and becomes 0
}

scheme_rgb_t Grey(float v)
{
    return scheme_rgb_t{v, v, v};
}

// Clamping the result keeps the channels within 0..1 whatever the factor.
scheme_rgb_t Scaled(const scheme_rgb_t& c, float factor)
{
    scheme_rgb_t s{c.red * factor, c.green * factor, c.blue * factor};
    s.clamp();
    return s;
}

NSColor WellColor(const scheme_rgb_t& c, float alpha)
{
    return NSColor::colorWithCalibratedRed(c.red, c.green, c.blue, alpha);
}

} // namespace

// ---- Scheme values ----

void scheme_rgb_t::clamp()
{
    red = Clamp01(red);
    green = Clamp01(green);
    blue = Clamp01(blue);
}

scheme_rgb_t& scheme_rgb_t::operator=(const NSColor& color)
{
    // A nil colour leaves the old value in place, so callers need to have set one beforehand.
    if (!CocoaXVerifyText(!color.isNil(), " code : inColor"))
        return *this;
    red = static_cast<float>(color.redComponent());
    green = static_cast<float>(color.greenComponent());
    blue = static_cast<float>(color.blueComponent());
    clamp();
    return *this;
}

void scheme_color_t::SetDominantSecondaryHighlight(const scheme_rgb_t& d, const scheme_rgb_t& s,
                                                   const scheme_rgb_t& h)
{
    dominant = d;
    secondary = s;
    highlight = h;
}

void scheme_color_t::SetUniform(float v)
{
    const float c = Clamp01(v);
    dominant = secondary = highlight = Grey(c);
}

void scheme_color_t::ApplyDominantToSecondaryHighlight()
{
    // Both are taken from the dominant colour, not one from the other: a channel of 0.5 gives
    // 0.165 and 0.33.
    secondary = Scaled(dominant, kSecondaryFactor);
    highlight = Scaled(dominant, kHighlightFactor);
}

// ---- NSUIColorizer ----

NSUIColorizer::NSUIColorizer(QWidget* parent) : NSUIResetLockBox(parent) {}

int NSUIColorizer::countMaximumColorSchemes()
{
    return kSchemeCount;
}

bool NSUIColorizer::getColorSchemeByIntegerIndex(int i, scheme_color_t* scheme)
{
    if (!CocoaXVerifyText(scheme != nullptr, " code : inSchemeColor"))
        return false;
    // The first nine indexes come straight from the table; the rest are worked out from their
    // position after it.
    if (i >= 0 && i < kBlackWhiteSchemeCount) {
        const float* row = sBlackWhiteSchemes[i];
        scheme->SetDominantSecondaryHighlight(Grey(row[0]), Grey(row[1]), Grey(row[2]));
        return true;
    }
    // Each part is clamped on its own, so indexes past either end still name a scheme; the
    // arithmetic is 64-bit so that no index overflows.
    const long long k = static_cast<long long>(i) - kBlackWhiteSchemeCount;
    // Index 100 gives k 91: major 91 / 24 = 3, remainder 19, group 19 / 8 = 2, arrangement 3.
    // Division truncates toward zero and the remainder keeps the sign of k, so a negative index
    // ends with zeros throughout and gives the scheme of index 9. Index 297 has its major held at
    // 11 and repeats index 273.
    const int major = static_cast<int>(std::clamp<long long>(k / kSchemesPerMajor, 0, 11));
    const int r = static_cast<int>(k % kSchemesPerMajor);
    const int group = std::clamp(r / kSchemesPerSaturation, 0, 2);
    const int arrangement = std::clamp(r % kSchemesPerSaturation, 0, 7);
    // For index 100, major 3 (0, 1, 0.5) times 0.99 gives a = (0, 0.99, 0.495), and b is 0.66 of
    // that. Arrangement 3 then uses b as dominant, with black and white beside it.
    const scheme_rgb_t a = Scaled(sColorMajor[major], sSaturationGroup[group]);
    const scheme_rgb_t b = Scaled(a, kHighlightFactor);
    const scheme_rgb_t grey = Grey(constGrey), black = Grey(constBlack), white = Grey(constWhite);
    switch (arrangement) {
    case 0:
        scheme->SetDominantSecondaryHighlight(a, b, white);
        break;
    case 1:
        scheme->SetDominantSecondaryHighlight(a, b, grey);
        break;
    case 2:
        scheme->SetDominantSecondaryHighlight(a, b, black);
        break;
    case 3:
        scheme->SetDominantSecondaryHighlight(b, black, white);
        break;
    case 4:
        scheme->SetDominantSecondaryHighlight(a, white, black);
        break;
    case 5:
        scheme->SetDominantSecondaryHighlight(grey, a, black);
        break;
    case 6:
        scheme->SetDominantSecondaryHighlight(black, b, white);
        break;
    default:
        // Arrangement 7, the last the clamp lets through.
        scheme->SetDominantSecondaryHighlight(white, a, black);
        break;
    }
    return true;
}

void NSUIColorizer::awakeFromNib()
{
    CoreVerify(import_NSUIResetLockBox());
    NSUIResetLockBox::awakeFromNib();
    // The results of these checks are not used: a missing outlet does not end the set-up, and the
    // methods below test the outlets they need again.
    CocoaXVerifyText(mColorWellLinkButton, " code : mColorWellLinkButton");
    CocoaXVerifyText(mDominantColorWell, " code : mDominantColorWell");
    CocoaXVerifyText(mSecondaryColorWell, " code : mSecondaryColorWell");
    CocoaXVerifyText(mHighlightColorWell, " code : mHighlightColorWell");
    CocoaXVerifyText(mColorSchemeSlider, " code : mColorSchemeSlider");
    setColorSchemeSliderRange();
    // Fills the wells only. The target is told separately below, once the wells hold colours it
    // can read back.
    setColorSchemeByIntegerIndex(0);
    if (CocoaXVerifyText(mTakesColorScheme, " code : mTakesColorScheme"))
        performSelector(mTakesColorScheme.data(), SEL("takeColorSchemeFrom:"), this);
}

void NSUIColorizer::setColorSchemeSliderRange()
{
    if (!CocoaXVerifyText(mColorSchemeSlider, " code : mColorSchemeSlider"))
        return;
    // With 297 marks over 0..296 the marks lie one unit apart, so each stands for one whole index.
    mColorSchemeSlider->setNumberOfTickMarks(kSchemeCount);
    mColorSchemeSlider->setMinValue(0);
    mColorSchemeSlider->setMaxValue(kSchemeCount - 1);
}

void NSUIColorizer::setColorSchemeByIntegerIndex(int i)
{
    scheme_color_t scheme;
    // Any integer index yields a scheme, so the check can fail only on a null pointer, which is
    // not passed here. Neither the slider nor the target is touched.
    if (CocoaXVerifyText(getColorSchemeByIntegerIndex(i, &scheme),
                         " code : [NSUIColorizer getColorSchemeByIntegerIndex:i schemeColor:&c]"))
        setSchemeColor(&scheme);
}

void NSUIColorizer::setSchemeColor(const scheme_color_t* scheme)
{
    if (!CocoaXVerifyText(scheme != nullptr, " code : inSchemeColor"))
        return;
    setSchemeColorDominant_withSecondary_withHighlight(scheme->dominant, scheme->secondary,
                                                       scheme->highlight);
}

void NSUIColorizer::setSchemeColorDominant_withSecondary_withHighlight(
    const scheme_rgb_t& dominant, const scheme_rgb_t& secondary, const scheme_rgb_t& highlight)
{
    // Each well is optional and set on its own. The highlight goes in at half opacity, the other
    // two opaque.
    if (mDominantColorWell)
        mDominantColorWell->setColor(WellColor(dominant, 1));
    if (mSecondaryColorWell)
        mSecondaryColorWell->setColor(WellColor(secondary, 1));
    if (mHighlightColorWell)
        mHighlightColorWell->setColor(WellColor(highlight, 0.5f));
}

int NSUIColorizer::schemeIndex() const
{
    if (!CocoaXVerifyText(mColorSchemeSlider, " code : mColorSchemeSlider"))
        return 0;
    // The slider is the only store of the index. Without one the index reads as 0, and the step
    // buttons count from there.
    return mColorSchemeSlider->intValue();
}

int NSUIColorizer::colorScheme() const
{
    return schemeIndex();
}

void NSUIColorizer::setSchemeIndex_withSender(int i, QObject* sender)
{
    // The upper limit follows the slider's own maximum but stays within the scheme table; without
    // a slider it is 296.
    const int last = mColorSchemeSlider ? SaturatingCastClamped<int>(mColorSchemeSlider->maxValue(),
                                                                     0, kSchemeCount - 1)
                                        : kSchemeCount - 1;
    const int index = std::clamp(i, 0, last);
    setColorSchemeByIntegerIndex(index);
    // The slider is written only when it does not already show the index, as it does when the
    // change came from the slider itself.
    if (mColorSchemeSlider && mColorSchemeSlider->intValue() != index)
        mColorSchemeSlider->setIntValue(index);
    // Comes last, so that the target finds the new colours in the wells. It runs even when the
    // index has not changed.
    colorSchemeChanged(sender);
}

void NSUIColorizer::setColorScheme_withSender(int i, QObject* sender)
{
    if (mColorSchemeSlider)
        mColorSchemeSlider->setIntValue(i);
    // The slider was given the raw value; this call clamps it, corrects the slider if it reads
    // differently, and updates the wells and target.
    setSchemeIndex_withSender(i, sender);
}

void NSUIColorizer::setColorScheme(int i)
{
    setColorScheme_withSender(i, this);
}

void NSUIColorizer::resetColorSchemeControls(QObject*)
{
    setColorScheme(0);
}

// The indexes stay far from the int limits: the present index is always 0..296.
void NSUIColorizer::schemeNextButton(QObject* sender)
{
    // One index down, from 5 to 4. At 0 the -1 is clamped back to 0, and the target is told all
    // the same.
    setColorScheme_withSender(colorScheme() - 1, sender);
}

void NSUIColorizer::schemePrevButton(QObject* sender)
{
    // One index up, held at the last index by the clamp.
    setColorScheme_withSender(colorScheme() + 1, sender);
}

void NSUIColorizer::schemeNextSkipButton(QObject* sender)
{
    // Eight indexes are one saturation group, so past the black and white schemes the arrangement
    // is kept: 100 goes to 92, the same major colour and arrangement in the group below. From 5
    // the result is clamped to 0.
    setColorScheme_withSender(colorScheme() - kSchemesPerSaturation, sender);
}

void NSUIColorizer::schemePrevSkipButton(QObject* sender)
{
    // The same step upward: 292 would become 300 and is clamped to 296.
    setColorScheme_withSender(colorScheme() + kSchemesPerSaturation, sender);
}

void NSUIColorizer::schemeSliderChanged(QObject* slider)
{
    auto* control = qobject_cast<NSControl*>(slider);
    if (!CocoaXVerifyText(control != nullptr, " code : slider"))
        return;
    // The index is read from the sending control, which need not be the slider outlet; that slider
    // is brought into line if it differs.
    setSchemeIndex_withSender(control->intValue(), slider);
}

void NSUIColorizer::colorSchemeChanged(QObject*)
{
    if (mTakesColorScheme)
        performSelector(mTakesColorScheme.data(), SEL("takeColorSchemeFrom:"), this);
}

void NSUIColorizer::dominantColorWellChanged(QObject* sender)
{
    updateSecondaryHighlightFromDominantWell(sender);
}

void NSUIColorizer::colorWellLinkChanged(QObject* sender)
{
    if (!CocoaXVerifyText(mColorWellLinkButton, " code : mColorWellLinkButton"))
        return;
    // Switching the link off leaves the three wells as they are.
    if (mColorWellLinkButton->state() != NSOffState)
        updateSecondaryHighlightFromDominantWell(sender);
}

void NSUIColorizer::updateSecondaryHighlightFromDominantWell(QObject* sender)
{
    // With the link off or its button missing, nothing is recomputed and the target is not told.
    if (!mColorWellLinkButton || mColorWellLinkButton->state() == NSOffState)
        return;
    scheme_color_t scheme;
    // A nil colour from the dominant well would leave the scheme's dominant colour untouched, so
    // it starts as black, and the derived colours are then black too.
    scheme.SetUniform(0);
    getColorSchemeFromDominantWell(&scheme);
    // Also writes the dominant colour back, clamped and at full opacity. The slider is not moved,
    // so the index still names the scheme chosen last and may no longer match the wells.
    setSchemeColor(&scheme);
    colorSchemeChanged(sender);
}

void NSUIColorizer::getColorSchemeFromDominantWell(scheme_color_t* scheme) const
{
    if (!CocoaXVerifyText(scheme != nullptr, " code : inSchemeColor"))
        return;
    scheme->dominant = dominantColor();
    scheme->ApplyDominantToSecondaryHighlight();
}

// The expression is the text handed to the check, so that each caller names its own outlet.
NSColor NSUIColorizer::wellColor(const NSColorWell* well, const char* expression) const
{
    if (!CocoaXVerifyText(well != nullptr, expression))
        return NSColor();
    return well->color();
}

NSColor NSUIColorizer::dominantColor() const
{
    return wellColor(mDominantColorWell.data(), " code : mDominantColorWell");
}

NSColor NSUIColorizer::secondaryColor() const
{
    return wellColor(mSecondaryColorWell.data(), " code : mSecondaryColorWell");
}

NSColor NSUIColorizer::highlightColor() const
{
    return wellColor(mHighlightColorWell.data(), " code : mHighlightColorWell");
}

// ---- NSUIColorizerSliderUnderwear ----

NSUIColorizerSliderUnderwear::NSUIColorizerSliderUnderwear(NSRect frame, QWidget* parent)
    : NSView(frame, parent)
{
    constructFrameRect(frame);
}

NSUIColorizerSliderUnderwear::~NSUIColorizerSliderUnderwear()
{
    mContext.Destruct();
}

void NSUIColorizerSliderUnderwear::constructFrameRect(NSRect rect)
{
    // Rounded up so that a partial pixel is still covered: 20.5 by 297 gives a bitmap of 21 by
    // 297. The limit of 16384 a side bounds the memory asked for.
    const std::uint32_t width =
        SaturatingCastClamped<std::uint32_t>(std::ceil(rect.size.width), 0u, 1u << 14);
    const std::uint32_t height =
        SaturatingCastClamped<std::uint32_t>(std::ceil(rect.size.height), 0u, 1u << 14);
    if (!CocoaXVerifyText(
            mContext.Construct(width, height, CoreGraphics::BitmapType_Device_ARGB),
            " code : mContext.Construct(rect.size, CoreBitmapContext::BitmapType_Device_ARGB)"))
        return;
    // The strip is painted at (0, 0), in the bitmap's own coordinates, wherever the view lies in
    // its superview.
    drawEntireObject_withContext(NSMakeRect(0, 0, width, height), mContext.GetCGContext());
}

void NSUIColorizerSliderUnderwear::reconstructForFrame(NSRect rect)
{
    // The old bitmap has the old size and must go before a new one is constructed in the same
    // member.
    mContext.Destruct();
    constructFrameRect(rect);
}

void NSUIColorizerSliderUnderwear::resizeWithOldSuperviewSize(NSSize oldSize)
{
    // The base class goes first, because it may change the frame that is read next.
    NSView::resizeWithOldSuperviewSize(oldSize);
    reconstructForFrame(frame());
}

void NSUIColorizerSliderUnderwear::drawEntireObject_withContext(NSRect rect, CGContextRef context)
{
    if (context == nullptr)
        return;
    // A black ground under the bands, whose edges need not fall on whole pixels: at a height of
    // 200 a band is about 0.67 high.
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
    CGContextFillRect(context, rect);
    const CGFloat dominantWidth = static_cast<CGFloat>(rect.size.width * kDominantWidth);
    const CGFloat bandHeight = rect.size.height / kSchemeCount;
    for (int i = 0; i < kSchemeCount; ++i) {
        scheme_color_t scheme;
        NSUIColorizer::getColorSchemeByIntegerIndex(i, &scheme);
        // Index 0 lies at the origin and higher indexes follow with growing y, the direction
        // synchronizeSliderFromPoint measures in. In a strip 100 wide the dominant colour takes
        // 66.6 and the secondary the rest; the highlight is not shown.
        const CGFloat y = rect.origin.y + bandHeight * i;
        const scheme_rgb_t& d = scheme.dominant;
        CGContextSetRGBFillColor(context, d.red, d.green, d.blue, 1);
        CGContextFillRect(context, CGRectMake(rect.origin.x, y, dominantWidth, bandHeight));
        const scheme_rgb_t& s = scheme.secondary;
        CGContextSetRGBFillColor(context, s.red, s.green, s.blue, 1);
        CGContextFillRect(context, CGRectMake(rect.origin.x + dominantWidth, y,
                                              rect.size.width - dominantWidth, bandHeight));
    }
}

void NSUIColorizerSliderUnderwear::drawRect(NSRect)
{
    const NSRect b = bounds();
    // Rebuilds the bitmap when it is absent or no longer fits the bounds, so a size change that
    // did not pass through resizeWithOldSuperviewSize is caught here.
    if (!mContext.IsConstructed() ||
        mContext.Width() != static_cast<std::uint32_t>(std::ceil(b.size.width)) ||
        mContext.Height() != static_cast<std::uint32_t>(std::ceil(b.size.height)))
        reconstructForFrame(frame());
    CGContextRef context = NSCurrentCGContext();
    // Tested again because the rebuild may have failed; then nothing is drawn.
    if (context == nullptr || !mContext.IsConstructed())
        return;
    CGContextSaveGState(context);
    mContext.Draw(context, b);
    CGContextRestoreGState(context);
}

void NSUIColorizerSliderUnderwear::mouseDown(NSEvent* event)
{
    // Lives on the stack, so nothing may keep the pointer after mouseDown_withEvent returns.
    NSViewModalMouse m;
    mouseDown_withEvent(&m, event);
}

void NSUIColorizerSliderUnderwear::modalMouseBegin(NSViewModalMouse* m)
{
    // All four mouse hooks do the same, so the slider follows the pointer from press to release.
    synchronizeSliderFromPoint(m->current);
}

void NSUIColorizerSliderUnderwear::modalMouseMove(NSViewModalMouse* m)
{
    synchronizeSliderFromPoint(m->current);
}

void NSUIColorizerSliderUnderwear::modalMouseUp(NSViewModalMouse* m)
{
    synchronizeSliderFromPoint(m->current);
}

void NSUIColorizerSliderUnderwear::modalMouseEnd(NSViewModalMouse* m)
{
    synchronizeSliderFromPoint(m->current);
}

void NSUIColorizerSliderUnderwear::synchronizeSliderFromPoint(NSPoint point)
{
    if (!CocoaXVerifyText(mColorSchemeSlider, " code : mColorSchemeSlider"))
        return;
    const NSRect b = bounds();
    // The height of the point as a share of the bounds: y 50 in a strip 200 high from 0 gives
    // 0.25. Points outside give a value below 0 or above 1.
    synchronizeSliderFromNormal((point.y - b.origin.y) / b.size.height);
}

void NSUIColorizerSliderUnderwear::synchronizeSliderFromNormal(double n)
{
    // Values out of range are refused, not clamped, so dragging past an end leaves the slider at
    // its last value. The NaN or infinity from a strip of no height fails here too.
    if (!CocoaXVerifyText(n >= 0.0 && n <= 1.0, " code : sliderNormal>=0.0 && sliderNormal<=1.0"))
        return;
    if (!CocoaXVerifyText(mColorSchemeSlider, " code : mColorSchemeSlider"))
        return;
    NSSlider_SetNormalValue(mColorSchemeSlider.data(), n);
    // Setting a value in code does not send a control's action; the simulated click does, and so
    // the slider's target learns of the change.
    mColorSchemeSlider->performClick(this);
}

void NSUIColorizerSliderUnderwear::resetBoxControls(QObject*)
{
    // Goes the same way as a mouse press at the origin end, so the slider's action is sent as
    // well.
    synchronizeSliderFromNormal(0);
}

bool import_NSUIColorizer()
{
    return import_NSUIResetBox();
}
