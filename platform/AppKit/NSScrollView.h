// The scroll view: a clip area that shows some of a document view, with a vertical scroller
// along its right edge.
//
// Positions are the platform's: the document view sits in the clip view's bounds (y up) and
// scrolling moves it. The top of the document shows first; scrolling down raises the document.
// A document shorter than the clip area is pinned to its top. The scroller follows the document's
// size whenever the scroll view is resized or the document is (a document resized while the
// scroll view is hidden is caught up when it shows, or by tile); the mouse wheel scrolls.
//
// The scroller is a control whose value is the scroll position 0 (top) .. 1 (bottom); its tint
// (NSControlTint) colours its knob.
//
// Main thread only.
#pragma once

#include "AppKit/NSControl.h"

#include <QPointer>

class QScrollBar;

class NSScroller : public NSControl {
    Q_OBJECT
public:
    explicit NSScroller(QWidget* parent = nullptr);
    ~NSScroller() override;

    static double scrollerWidth() { return 15; }

    Q_INVOKABLE void setControlTint(int tint);
    Q_INVOKABLE int controlTint() const { return cell()->controlTint(); }
    // How much of the document shows, 0..1 (1: everything shows, the knob fills the track).
    Q_INVOKABLE double knobProportion() const { return mKnobProportion; }
    Q_INVOKABLE void setKnobProportion(double proportion);
    QScrollBar* face() const { return mFace; }

protected:
    void valueChanged() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateFace();
    void faceMoved(int position);

    QScrollBar* mFace;
    double mKnobProportion = 1;
    bool mUpdatingFace = false;
};

class NSScrollView : public NSView {
    Q_OBJECT
public:
    explicit NSScrollView(NSRect frame = NSRect{{0, 0}, {0, 0}}, QWidget* parent = nullptr);
    ~NSScrollView() override;

    // The view that clips the document (a subview of the scroll view).
    NSView* contentView() const { return mClipView; }
    NSView* documentView() const { return mDocumentView.data(); }
    // Puts `view` in the clip view (taking it from its old superview) and shows its top.
    void setDocumentView(NSView* view);

    Q_INVOKABLE bool hasVerticalScroller() const { return mHasVerticalScroller; }
    Q_INVOKABLE void setHasVerticalScroller(bool flag);
    NSScroller* verticalScroller() const { return mVerticalScroller; }

    // The document's distance scrolled down from its top, 0..(document height - clip height).
    double scrollOffset() const { return mOffset; }
    void scrollToOffset(double offset);
    // Places the clip view, the scroller and the document again (after a size change).
    void tile();

protected:
    void resizeSubviewsWithOldSize(NSSize oldSize) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double maxOffset() const;
    void placeDocument();
    void scrollerMoved(QObject* sender);

    NSView* mClipView;
    NSScroller* mVerticalScroller;
    QPointer<NSView> mDocumentView;
    bool mHasVerticalScroller = true;
    double mOffset = 0;
    bool mTiling = false;
};
