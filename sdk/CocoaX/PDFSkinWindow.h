// Windows skinned with a picture: a borderless, transparent window whose content view draws a
// PDF (or any named picture) of the bundle, so the window's shape is the picture's. The window
// is moved by dragging anywhere in it and resized from its bottom-right 32 x 32 corner.
//
// The about box is such a window that closes on a click that does not move it.
//
// The skin's picture is named by the window's title: a title ending in ".pdf" (any case) names
// the resource. Main thread only.
#pragma once

#include "AppKit/NSImage.h"
#include "AppKit/NSView.h"
#include "CocoaX/NSUIAlphaWindow.h"

#include <memory>

class PDFSkinWindow : public NSAlphaWindowWithShadow, public category_NSWindow_MouseMoveSize {
    Q_OBJECT
public:
    explicit PDFSkinWindow(NSRect contentRect = NSRect{{0, 0}, {0, 0}},
                           NSWindowStyleMask styleMask = NSBorderlessWindowMask,
                           NSBackingStoreType backing = NSBackingStoreBuffered, bool defer = false,
                           QWidget* parent = nullptr);
    ~PDFSkinWindow() override;

    bool canBecomeKeyWindow() const override { return true; }
    // Moves or resizes the window (windowMouseMoveSize_StandardBehaviour).
    void mouseDown(NSEvent* event) override;
};

class PDFSkinAboutBox : public PDFSkinWindow {
    Q_OBJECT
public:
    using PDFSkinWindow::PDFSkinWindow;
    ~PDFSkinAboutBox() override;

    // A click that does not move the box closes it.
    void windowMouseMoveSize_SingleClick() override;
};

class PDFSkinView : public NSView {
    Q_OBJECT
public:
    // No picture until one is set.
    explicit PDFSkinView(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    ~PDFSkinView() override;

    // Takes the picture named by the window's title; marks the view for display when there is one.
    Q_INVOKABLE virtual void awakeFromNib();
    // setResourceImage: with the title when it ends in ".pdf"; NO otherwise.
    Q_INVOKABLE bool setResourceImageFromWindowTitle();
    // Drops the old picture and holds the bundle picture `name`; YES when there is one.
    Q_INVOKABLE bool setResourceImage(const QString& name);
    const std::shared_ptr<NSImage>& skinImage() const { return mPDFSkinImage; }

    // Clears the view, draws the picture at the origin and has the window redo its shadow.
    void drawRect(NSRect dirtyRect) override;

protected:
    void initView();

private:
    std::shared_ptr<NSImage> mPDFSkinImage;
};

class PDFSkinAboutBoxView : public PDFSkinView {
    Q_OBJECT
public:
    using PDFSkinView::PDFSkinView;
    ~PDFSkinAboutBoxView() override;

    // YES: the click that closes an inactive about box is not spent on activating it.
    bool acceptsFirstMouse(NSEvent* event) override;
};

// Link-in functions: true; import_PDFSkinWindow answers import_PDFSkinView (reported when false).
bool import_PDFSkinView();
bool import_PDFSkinWindow();
