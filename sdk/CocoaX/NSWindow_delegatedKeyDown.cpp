/*
 * Offers a key press to the window's delegate and passes it to NSResponder when the delegate does
 * not take it.
 */
#include "CocoaX/NSWindow_delegatedKeyDown.h"

#include "CocoaX/CocoaXVerify.h"

namespace {

// The window property that marks a window whose delegate has been reported.
constexpr const char* kReportedProperty = "NSWindow_delegatedKeyDownReported";

} // namespace

bool delegatedKeyDown(NSWindow* window, NSEvent* event)
{
    if (window == nullptr)
        return false;
    static const SEL kDelegatedKeyDown("delegatedKeyDown:");
    QObject* delegateObject = window->delegate();
    if (respondsToSelector(delegateObject, kDelegatedKeyDown)) {
        QVariant handled;
        // A failed call and an answer of false end alike: the key goes on to the responder chain,
        // with no report.
        if (NSInvokeSelector(delegateObject, kDelegatedKeyDown, {event}, &handled) &&
            handled.toBool())
            return true;
    } else if (!window->property(kReportedProperty).toBool()) {
        window->setProperty(kReportedProperty, true);
        CocoaXVerifyText(
            false, " code : [delegateObject respondsToSelector:@selector(delegatedKeyDown:)]");
    }
    // The qualified call skips virtual dispatch; otherwise a window's keyDown: override that calls
    // this function would be entered again without end.
    window->NSResponder::keyDown(event);
    return false;
}

bool import_NSWindow_delegatedKeyDown()
{
    return true;
}
