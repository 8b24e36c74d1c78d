/*
 * Assembles the main window: a camera view with an optional bar above it, a progress meter along
 * the bottom and a controls overlay on top. The build function creates the meter and overlay,
 * stores them in the window's outlets and then runs the awake pass, which places the overlay over
 * the video frame view and hides its content. Later resizes bring the overlay back in line, while
 * key presses and the copy command are handed on.
 */
#include "app/TessamoWindow.h"

#include "app/TessamoCamView.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUIColorContentView.h"
#include "CocoaX/NSUIOpacityGridView.h"
#include "CocoaX/NSWindow_delegatedKeyDown.h"

NS_REGISTER_CLASS(TessamoWindow);

TessamoWindow::TessamoWindow(NSRect contentRect)
    : NSUIVideoFramePanel(contentRect,
                          NSTitledWindowMask | NSClosableWindowMask | NSMiniaturizableWindowMask,
                          NSBackingStoreBuffered, false)
{
    setTitle(QStringLiteral("Tessamo"));
}

TessamoWindow::~TessamoWindow() = default;

void TessamoWindow::awakeFromNib()
{
    CocoaXVerifyText(import_NSUIVideoFrameWindow(), " code : import_NSUIVideoFrameWindow()");
    CocoaXVerifyText(import_NSUIColorContentView(), " code : import_NSUIColorContentView()");
    CocoaXVerifyText(import_NSUIOpacityGridView(), " code : import_NSUIOpacityGridView()");
    NSUIVideoFramePanel::awakeFromNib();
    setLevel(CGWindowLevelForKey(kCGNormalWindowLevelKey));
    if (CoreVerifyNil(mUIOverlayWindow)) {
        // The overlay's view lies over the camera view (a child widget moves with the window).
        mUIOverlayWindow->placeOverView(videoFrameView());
        mUIOverlayWindow->smoothShowWindow(this);
        mUIOverlayWindow->hideOverlayView(this);
    }
    if (CoreVerifyNil(mProgressMeter))
        mProgressMeter->setControlTint(NSBlueControlTint);
}

NSView* TessamoWindow::cameraView() const
{
    NSView* view = videoFrameView();
    CocoaXVerifyText(qobject_cast<TessamoCamView*>(view) != nullptr, "videoFrameView");
    return view;
}

void TessamoWindow::keyDown(NSEvent* event)
{
    (void)delegatedKeyDown(this, event);
}

void TessamoWindow::copy(QObject* sender)
{
    NSView* view = cameraView();
    // The view is asked by selector name first, so Copy does nothing on a camera view that lacks
    // the method.
    if (respondsToSelector(view, SEL("copyDesignToClipboard:")))
        NSInvokeSelector(view, SEL("copyDesignToClipboard:"), {sender});
}

void TessamoWindow::showProgressMeter(double percent)
{
    if (!CoreVerifyNil(mProgressMeter))
        return;
    mProgressMeter->setDoubleValue(percent);
    mProgressMeter->setHidden(false);
}

void TessamoWindow::hideProgressMeter()
{
    if (!CoreVerifyNil(mProgressMeter))
        return;
    // Hiding comes before the reset so that the bar isn't seen jumping back to zero.
    mProgressMeter->setHidden(true);
    mProgressMeter->setDoubleValue(0);
}

bool TessamoWindow::resizeWindowForVideoFrameSize(NSSize size)
{
    const bool resized = NSUIVideoFramePanel::resizeWindowForVideoFrameSize(size);
    // Done after the base class has resized the window, so the overlay follows the new geometry,
    // and done even when the result is false.
    if (mUIOverlayWindow != nullptr)
        mUIOverlayWindow->syncUnderlayWindowSizePosition(this);
    return resized;
}

TessamoWindow* TessamoWindow_Build(NSView* cameraView, NSView* topBar)
{
    const NSSize size = cameraView != nullptr ? cameraView->frame().size : NSMakeSize(640, 480);
    const CGFloat barHeight = topBar != nullptr ? topBar->frame().size.height : 0;
    // Without a camera view the size is 640 by 480; a bar 30 high then gives 640 by 510, with the
    // bar's lower edge at 480.
    auto* window = new TessamoWindow(NSRect{{0, 0}, {size.width, size.height + barHeight}});
    NSView* content = window->contentView();
    if (topBar != nullptr) {
        content->addSubview(topBar);
        topBar->setFrame(NSRect{{0, size.height}, {size.width, barHeight}});
        topBar->setAutoresizingMask(NSViewWidthSizable | NSViewMinYMargin);
    }
    if (cameraView != nullptr) {
        content->addSubview(cameraView);
        cameraView->setFrame(NSRect{{0, 0}, size});
        cameraView->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    }
    // At a width of 640 the meter is 624 wide, leaving 8 on each side.
    auto* meter = new NSProgressIndicator(NSMakeRect(8, 6, size.width - 16, 8), content);
    meter->setAutoresizingMask(NSViewWidthSizable | NSViewMaxYMargin);
    meter->setHidden(true);

    window->mUIOverlayWindow = TessamoCamOverlay_Build(NSRect{{0, 0}, size}, window);
    window->mProgressMeter = meter;
    window->setVideoFrameView(cameraView);
    if (auto* view = qobject_cast<TessamoCamView*>(cameraView)) {
        view->mAppWindow = window;
        view->mBigControlsView = window->mUIOverlayWindow->bigControlsView();
    }
    // Has to come last, because it uses the overlay, meter and video frame view assigned above.
    window->awakeFromNib();
    return window;
}

bool import_TessamoWindow()
{
    return true;
}
