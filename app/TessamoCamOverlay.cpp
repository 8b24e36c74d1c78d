/*
 * Builds the hidden dial overlay and moves its content view onto the camera view, while the
 * overlay object stays behind as the target of the OK and Cancel buttons. Those buttons are
 * children of the content view, so they travel with it. Later calls still reach the moved view
 * through contentView(), and both placing and syncing depend on that.
 */
#include "app/TessamoCamOverlay.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUISliderBase.h"

NS_REGISTER_CLASS(TessamoCamOverlay);

TessamoCamOverlay::TessamoCamOverlay(NSRect contentRect, QWidget* parent)
    : NSUITransparentWindow(contentRect, NSBorderlessWindowMask, NSBackingStoreBuffered, false,
                            parent)
{
}

TessamoCamOverlay::~TessamoCamOverlay() = default;

void TessamoCamOverlay::awakeFromNib()
{
    CocoaXVerifyText(import_NSUITransparentWindow(), " code : import_NSUITransparentWindow()");
    CocoaXVerifyText(import_NSUITextFieldForwarder(), " code : import_NSUITextFieldForwarder()");
}

NSUIBigControlsView* TessamoCamOverlay::bigControlsView() const
{
    auto* view = qobject_cast<NSUIBigControlsView*>(contentView());
    CocoaXVerifyText(view != nullptr, "mUIOverlayView");
    return view;
}

// A null `view` is logged, whereas a missing content view returns silently.
void TessamoCamOverlay::placeOverView(NSView* view)
{
    NSView* overlay = contentView();
    if (!CocoaXVerifyText(view != nullptr, "view") || overlay == nullptr)
        return;
    // Read before the move and put back at the end, so that changing the superview neither reveals
    // a hidden dial nor hides a shown one.
    const bool hidden = overlay->isHidden();
    view->addSubview(overlay);
    overlay->setFrame(view->bounds());
    overlay->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    overlay->setHidden(hidden);
}

void TessamoCamOverlay::syncUnderlayWindowSizePosition(QObject* sender)
{
    // A sender that is not a window skips only this step; the content view is still fitted to its
    // superview.
    if (auto* window = qobject_cast<NSWindow*>(sender))
        setFrame_display(window->frame(), false);
    NSView* overlay = contentView();
    if (overlay == nullptr)
        return;
    if (NSView* under = overlay->superview())
        overlay->setFrame(under->bounds());
}

// Hiding comes first and does not depend on the cast, so the overlay closes even when the content
// is not a big controls view.
void TessamoCamOverlay::buttonOK(QObject* sender)
{
    hideOverlayView(sender);
    if (NSUIBigControlsView* view = bigControlsView())
        view->applyRadialAttach(sender);
}

void TessamoCamOverlay::buttonCancel(QObject* sender)
{
    hideOverlayView(sender);
    if (NSUIBigControlsView* view = bigControlsView())
        view->cancelRadialAttach(sender);
}

TessamoCamOverlay* TessamoCamOverlay_Build(NSRect frame, QWidget* parent)
{
    auto* overlay = new TessamoCamOverlay(frame, parent);
    NSUIBigControlsView* content = NSUIBigControlsView_Build(NSRect{{0, 0}, frame.size}, overlay);
    // OK and Cancel in the top-left corner, clear of the dial and of both big sliders.
    const double top = frame.size.height - 36;
    const struct {
        const char* title;
        const char* action;
        double x;
    } buttons[] = {{"Cancel", "buttonCancel:", 16}, {"OK", "buttonOK:", 108}};
    for (const auto& entry : buttons) {
        auto* button = new NSButton(content);
        button->setTitle(QString::fromLatin1(entry.title));
        button->setFrame(NSMakeRect(entry.x, top, 84, 26));
        // The flexible right and bottom margins keep the buttons in the top-left corner when the
        // content is resized.
        button->setAutoresizingMask(NSViewMaxXMargin | NSViewMinYMargin);
        button->setTarget(overlay);
        button->setAction(SEL(entry.action));
    }
    overlay->setContentView(content);
    overlay->setOverlayView(content);
    content->setHidden(true);
    overlay->awakeFromNib();
    return overlay;
}

bool import_TessamoCamOverlay()
{
    return true;
}
