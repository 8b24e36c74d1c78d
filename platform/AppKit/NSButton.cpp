/*
 * Connects a view to its button cell. The setters here store the value in the cell and then ask
 * for a repaint, since the cell holds the look and the view does the redrawing. A press starts
 * tracking in the cell; drags and the release reach the cell only while it is tracking and
 * otherwise go to NSControl. The release is where a click changes the state and sends the action.
 */
#include "AppKit/NSButton.h"

NSButton::NSButton(QWidget* parent) : NSButton(new NSButtonCell, parent) {}

NSButton::NSButton(NSButtonCell* cell, QWidget* parent) : NSControl(cell, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

NSButton::~NSButton() = default;

void NSButton::setTitle(const QString& title)
{
    buttonCell()->setTitle(title);
    setNeedsDisplay(true);
}

void NSButton::setAttributedTitle(const QString& title)
{
    buttonCell()->setAttributedTitle(title);
    setNeedsDisplay(true);
}

void NSButton::setImage(std::shared_ptr<NSImage> image)
{
    buttonCell()->setImage(std::move(image));
    setNeedsDisplay(true);
}

void NSButton::setAlternateImage(std::shared_ptr<NSImage> image)
{
    buttonCell()->setAlternateImage(std::move(image));
    setNeedsDisplay(true);
}

void NSButton::setState(int state)
{
    buttonCell()->setState(state);
    setNeedsDisplay(true);
}

void NSButton::setBezelStyle(int style)
{
    buttonCell()->setBezelStyle(style);
    setNeedsDisplay(true);
}

void NSButton::setImagePosition(int position)
{
    buttonCell()->setImagePosition(position);
    setNeedsDisplay(true);
}

void NSButton::setBordered(bool bordered)
{
    buttonCell()->setBordered(bordered);
    setNeedsDisplay(true);
}

// The action names this button as its sender, whatever object asked for the click.
void NSButton::performClick(QObject* sender)
{
    if (!isEnabled())
        return;
    Q_UNUSED(sender);
    buttonCell()->performClick(this);
    setNeedsDisplay(true);
}

void NSButton::drawRect(NSRect)
{
    buttonCell()->drawWithFrame(bounds(), this);
}

void NSButton::mouseDown(NSEvent* event)
{
    // The enabled test comes first, so a disabled button never starts tracking.
    if (!isEnabled() || !buttonCell()->trackMouseDown(event, bounds(), this)) {
        NSControl::mouseDown(event);
        return;
    }
    setNeedsDisplay(true);
}

void NSButton::mouseDragged(NSEvent* event)
{
    if (!buttonCell()->isTracking()) {
        NSControl::mouseDragged(event);
        return;
    }
    buttonCell()->trackMouseDragged(event);
    setNeedsDisplay(true);
}

void NSButton::mouseUp(NSEvent* event)
{
    if (!buttonCell()->isTracking()) {
        NSControl::mouseUp(event);
        return;
    }
    // For a release inside, the action runs within this call, before the repaint is requested.
    buttonCell()->trackMouseUp(event);
    setNeedsDisplay(true);
}
