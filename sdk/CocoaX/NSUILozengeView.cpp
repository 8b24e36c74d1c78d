/*
 * Draws the lozenges and gives each class its fill. The base drawRect: paints them all from the
 * stored colour and opacity, so the subclasses differ only in what initColorContentView sets. It
 * runs once per constructor that has its own colour, the later call replacing the earlier values.
 */
#include "CocoaX/NSUILozengeView.h"

#include "AppKit/NSGraphicsContext.h"

NS_REGISTER_CLASS(NSUIBaseLozengeView);
NS_REGISTER_CLASS(NSUIGreyLozengeView);
NS_REGISTER_CLASS(NSUIDarkGreyLozengeView);
NS_REGISTER_CLASS(NSUIMedGreyLozengeView);
NS_REGISTER_CLASS(NSUIBlackLozengeView);
NS_REGISTER_CLASS(NSUIAccentLozengeView);

NSUIBaseLozengeView::NSUIBaseLozengeView(NSRect frame, QWidget* parent)
    : NSUIColorContentView(frame, parent)
{
    // During base construction a virtual call cannot reach a subclass override, so each subclass
    // with its own colour calls its version again from its own constructor.
    NSUIBaseLozengeView::initColorContentView();
}

void NSUIBaseLozengeView::initColorContentView()
{
    setGreyColor_withOpacity(0.75f, 0.8f);
}

void NSUIBaseLozengeView::drawRect(NSRect)
{
    NSUIDrawLozenge(NSCurrentCGContext(), bounds(), viewColorRGB(), alphaOpacity());
}

// Has no colour of its own and keeps the base grey.
NSUIGreyLozengeView::NSUIGreyLozengeView(NSRect frame, QWidget* parent)
    : NSUIBaseLozengeView(frame, parent)
{
}

NSUIDarkGreyLozengeView::NSUIDarkGreyLozengeView(NSRect frame, QWidget* parent)
    : NSUIBaseLozengeView(frame, parent)
{
    // Replaces the base's 0.75 grey at opacity 0.8, which the base constructor has just set.
    NSUIDarkGreyLozengeView::initColorContentView();
}

void NSUIDarkGreyLozengeView::initColorContentView()
{
    setGreyColor_withOpacity(0.25f, 0.75f);
}

NSUIMedGreyLozengeView::NSUIMedGreyLozengeView(NSRect frame, QWidget* parent)
    : NSUIBaseLozengeView(frame, parent)
{
    NSUIMedGreyLozengeView::initColorContentView();
}

void NSUIMedGreyLozengeView::initColorContentView()
{
    setGreyColor_withOpacity(0.5f, 0.75f);
}

NSUIBlackLozengeView::NSUIBlackLozengeView(NSRect frame, QWidget* parent)
    : NSUIBaseLozengeView(frame, parent)
{
    NSUIBlackLozengeView::initColorContentView();
}

void NSUIBlackLozengeView::initColorContentView()
{
    setGreyColor_withOpacity(0.05f, 0.75f);
}

NSUIAccentLozengeView::NSUIAccentLozengeView(NSRect frame, QWidget* parent)
    : NSUIBaseLozengeView(frame, parent)
{
    NSUIAccentLozengeView::initColorContentView();
}

void NSUIAccentLozengeView::initColorContentView()
{
    // Takes its colours from the inherited accent setter instead of a fixed grey.
    setAccentColors();
}

bool import_NSUILozengeView()
{
    return true;
}
