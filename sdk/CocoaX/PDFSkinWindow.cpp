/*
 * Draws a window's skin from a picture and lets the mouse move, resize or dismiss the window. The
 * view looks the picture up by the window's title when it wakes from the nib, and drawRect paints
 * whatever it then holds. A press goes to the move and size category, which calls the about box's
 * click hook on release.
 */
#include "CocoaX/PDFSkinWindow.h"

#include "AppKit/NSGraphicsContext.h"
#include "CoreGraphics/CGContext.h"
#include "CoreX/CoreMachDebug.h"

NS_REGISTER_CLASS(PDFSkinWindow);
NS_REGISTER_CLASS(PDFSkinAboutBox);
NS_REGISTER_CLASS(PDFSkinView);
NS_REGISTER_CLASS(PDFSkinAboutBoxView);

PDFSkinWindow::PDFSkinWindow(NSRect contentRect, NSWindowStyleMask styleMask,
                             NSBackingStoreType backing, bool defer, QWidget* parent)
    : NSAlphaWindowWithShadow(contentRect, styleMask, backing, defer, parent)
{
    const bool imported = import_category_NSWindow_MouseMoveSize();
    CoreVerify(imported);
}

PDFSkinWindow::~PDFSkinWindow() = default;

void PDFSkinWindow::mouseDown(NSEvent* event)
{
    windowMouseMoveSize_StandardBehaviour(event);
}

PDFSkinAboutBox::~PDFSkinAboutBox() = default;

void PDFSkinAboutBox::windowMouseMoveSize_SingleClick()
{
    orderOut(this);
}

PDFSkinView::PDFSkinView(NSRect frame, QWidget* parent) : NSView(frame, parent)
{
    initView();
}

PDFSkinView::~PDFSkinView() = default;

void PDFSkinView::initView()
{
    mPDFSkinImage.reset();
}

void PDFSkinView::awakeFromNib()
{
    if (setResourceImageFromWindowTitle())
        setNeedsDisplay(true);
}

bool PDFSkinView::setResourceImageFromWindowTitle()
{
    NSWindow* w = window();
    if (w == nullptr)
        return false;
    const QString title = w->title();
    // Returning here leaves the current picture in place, whereas a lookup that fails in
    // setResourceImage leaves the view with none.
    if (!title.endsWith(QStringLiteral(".pdf")) && !title.endsWith(QStringLiteral(".PDF")))
        return false;
    return setResourceImage(title);
}

bool PDFSkinView::setResourceImage(const QString& name)
{
    mPDFSkinImage = NSImage::imageNamed(name);
    return mPDFSkinImage != nullptr;
}

void PDFSkinView::drawRect(NSRect)
{
    // Source-over drawing blends with what is already there, so the old pixels are cleared first
    // to keep the transparent parts transparent.
    if (CGContextRef port = NSCurrentCGContext())
        CGContextClearRect(port, bounds());
    if (mPDFSkinImage != nullptr)
        mPDFSkinImage->compositeToPoint(NSPoint{0, 0}, NSCompositeSourceOver, 1);
    // Comes after the drawing because the shadow follows the shape of the window's visible
    // content.
    if (NSWindow* w = window())
        w->invalidateShadow();
}

PDFSkinAboutBoxView::~PDFSkinAboutBoxView() = default;

bool PDFSkinAboutBoxView::acceptsFirstMouse(NSEvent*)
{
    return true;
}

bool import_PDFSkinView()
{
    return true;
}

bool import_PDFSkinWindow()
{
    const bool imported = import_PDFSkinView();
    CoreVerify(imported);
    return imported;
}
