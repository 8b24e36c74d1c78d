#include "AppKit/NSWindow.h"

#include "AppKit/NSEvent.h"
#include "AppKit/NSView.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include <cmath>

namespace {

int Round(double value)
{
    return int(std::lround(value));
}

void SetMouseTracking(QWidget* widget, bool flag)
{
    widget->setMouseTracking(flag);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setMouseTracking(flag);
}

} // namespace

NSWindow::NSWindow(NSRect contentRect, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setContentView(new NSView(NSRect{{0, 0}, contentRect.size}));
    setFrame_display(contentRect, false);
}

NSWindow::~NSWindow() = default;

void NSWindow::setContentView(NSView* view)
{
    if (view == nullptr || view == mContentView)
        return;
    delete mContentView.data();
    mContentView = view;
    view->setParent(this);
    view->setFrame(NSRect{{0, 0}, {CGFloat(width()), CGFloat(height())}});
    view->show();
    if (mAcceptsMouseMoved)
        SetMouseTracking(view, true);
}

NSRect NSWindow::frame() const
{
    const QRect g = geometry();
    return NSRect{{CGFloat(g.x()), NSPrimaryScreenHeight() - CGFloat(g.y() + g.height())},
                  {CGFloat(g.width()), CGFloat(g.height())}};
}

void NSWindow::setFrame_display(NSRect frame, bool display)
{
    const int w = std::max(0, Round(frame.size.width));
    const int h = std::max(0, Round(frame.size.height));
    const int x = Round(frame.origin.x);
    const int y = Round(NSPrimaryScreenHeight() - frame.origin.y) - h;
    setGeometry(x, y, w, h);
    // The content view follows at once, not only when Qt delivers the resize event (which
    // waits until a hidden window is shown).
    if (mContentView != nullptr)
        mContentView->setFrame(NSRect{{0, 0}, {CGFloat(w), CGFloat(h)}});
    if (display)
        update();
}

void NSWindow::setFrameOrigin(NSPoint origin)
{
    NSRect f = frame();
    f.origin = origin;
    setFrame_display(f, false);
}

void NSWindow::setContentSize(NSSize size)
{
    // The top edge stays where it is, as on the platform.
    NSRect f = frame();
    f.origin.y += f.size.height - size.height;
    f.size = size;
    setFrame_display(f, true);
}

NSPoint NSWindow::convertBaseToScreen(NSPoint point) const
{
    const NSRect f = frame();
    return NSPoint{point.x + f.origin.x, point.y + f.origin.y};
}

NSPoint NSWindow::convertScreenToBase(NSPoint point) const
{
    const NSRect f = frame();
    return NSPoint{point.x - f.origin.x, point.y - f.origin.y};
}

void NSWindow::makeKeyAndOrderFront(QObject*)
{
    show();
    raise();
    activateWindow();
}

void NSWindow::orderFront(QObject*)
{
    show();
    raise();
}

void NSWindow::orderOut(QObject*)
{
    hide();
}

NSResponder* NSWindow::firstResponder()
{
    for (QWidget* w = focusWidget(); w != nullptr && w != this; w = w->parentWidget()) {
        if (NSResponder* responder = NSResponderOf(w))
            return responder;
    }
    return this;
}

bool NSWindow::makeFirstResponder(NSResponder* responder)
{
    NSResponder* current = firstResponder();
    if (responder == current)
        return true;
    auto* widget =
        responder != nullptr ? qobject_cast<QWidget*>(responder->responderObject()) : nullptr;
    if (widget != nullptr && widget != this && widget->window() != this)
        return false;
    if (current != nullptr && current != this && !current->resignFirstResponder())
        return false;
    if (widget == nullptr || widget == this) {
        if (QWidget* focus = focusWidget())
            focus->clearFocus();
        return true;
    }
    if (!responder->acceptsFirstResponder() || !responder->becomeFirstResponder())
        return false;
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

void NSWindow::setAcceptsMouseMovedEvents(bool flag)
{
    mAcceptsMouseMoved = flag;
    SetMouseTracking(this, flag);
}

void NSWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (mContentView != nullptr)
        mContentView->setFrameSize(
            NSSize{CGFloat(event->size().width()), CGFloat(event->size().height())});
}

void NSWindow::keyPressEvent(QKeyEvent* event)
{
    deliverKeyEvent(event, this);
}

void NSWindow::keyReleaseEvent(QKeyEvent* event)
{
    deliverKeyEvent(event, this);
}
