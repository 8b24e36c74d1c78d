/*
 * Shows part of a tall document in a clip view and keeps a vertical scroller in step with it. The
 * scroll offset, measured down from the document's top, is the state that counts: wheel, scroller
 * and resize handling all end in placeDocument, which clamps it, moves the document and updates
 * the scroller. tile lays out the clip view and scroller first, since the offset's range depends
 * on the clip height. Both classes use a flag to tell their own updates from the user's.
 */
#include "AppKit/NSScrollView.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Scroller steps over the whole track: fine enough that a document of any height scrolls smoothly.
constexpr int kScrollerSteps = 10000;
// Points scrolled per wheel notch.
constexpr double kWheelLine = 40;

} // namespace

// ---- NSScroller ----

NSScroller::NSScroller(QWidget* parent)
    : NSControl(parent), mFace(new QScrollBar(Qt::Vertical, this))
{
    mFace->setFocusPolicy(Qt::NoFocus);
    mFace->setRange(0, kScrollerSteps);
    // Connected here, before a scroll view can connect to the same signal. Qt calls slots in
    // connection order, so the cell already holds the new value when scrollerMoved reads it.
    connect(mFace, &QScrollBar::valueChanged, this, &NSScroller::faceMoved);
    setContinuous(true);
    updateFace();
}

NSScroller::~NSScroller() = default;

void NSScroller::setControlTint(int tint)
{
    cell()->setControlTint(tint);
    mFace->setPalette(NSPaletteForControlTint(mFace->palette(), tint));
}

void NSScroller::setKnobProportion(double proportion)
{
    // NaN would pass through clamp unchanged, so it is turned into 1, the value for a document
    // that shows whole.
    mKnobProportion = std::isnan(proportion) ? 1.0 : std::clamp<double>(proportion, 0.0, 1.0);
    updateFace();
}

void NSScroller::valueChanged()
{
    NSControl::valueChanged();
    updateFace();
}

void NSScroller::resizeEvent(QResizeEvent* event)
{
    NSControl::resizeEvent(event);
    mFace->setGeometry(rect());
}

void NSScroller::updateFace()
{
    // setValue emits valueChanged; without the flag, faceMoved would take a programmed change for
    // a user's and send the action.
    mUpdatingFace = true;
    const double value = std::clamp<double>(doubleValue(), 0.0, 1.0);
    const bool scrolls = mKnobProportion < 1.0;
    mFace->setEnabled(scrolls);
    // Qt sizes the knob as page / (range + page), so the proportion p needs a page of p / (1 - p)
    // times the range. For 0.25 that is about 3333 steps, and 3333 / 13333 is 0.25 again.
    const double page = scrolls ? mKnobProportion / (1.0 - mKnobProportion) * kScrollerSteps
                                : double(kScrollerSteps);
    // The upper bound keeps a proportion just below 1 from giving a page too large for int.
    mFace->setPageStep(static_cast<int>(std::lround(std::clamp<double>(page, 1.0, 1.0e6))));
    mFace->setValue(static_cast<int>(std::lround(value * kScrollerSteps)));
    mUpdatingFace = false;
}

void NSScroller::faceMoved(int position)
{
    if (mUpdatingFace)
        return;
    cell()->setDoubleValue(double(position) / kScrollerSteps);
    sendAction(action(), target());
}

// ---- NSScrollView ----

NSScrollView::NSScrollView(NSRect frame, QWidget* parent)
    : NSView(frame, parent), mClipView(new NSView(NSRect{{0, 0}, {0, 0}}, this)),
      mVerticalScroller(new NSScroller(this))
{
    mClipView->setAutoresizesSubviews(false);
    // The scroller moves the document directly; its target and action stay free for others.
    connect(mVerticalScroller->face(), &QScrollBar::valueChanged, this,
            [this](int) { scrollerMoved(mVerticalScroller); });
    tile();
}

NSScrollView::~NSScrollView()
{
    // The weak pointer reads null if the document has already been destroyed.
    if (mDocumentView != nullptr)
        mDocumentView->removeEventFilter(this);
}

void NSScrollView::setDocumentView(NSView* view)
{
    // Setting the same view again keeps the scroll position; a different one starts at its top.
    if (mDocumentView == view)
        return;
    if (mDocumentView != nullptr) {
        mDocumentView->removeEventFilter(this);
        mDocumentView->removeFromSuperview();
    }
    mDocumentView = view;
    mOffset = 0;
    if (view != nullptr) {
        mClipView->addSubview(view);
        view->installEventFilter(this);
    }
    tile();
}

void NSScrollView::setHasVerticalScroller(bool flag)
{
    mHasVerticalScroller = flag;
    tile();
}

double NSScrollView::maxOffset() const
{
    if (mDocumentView == nullptr)
        return 0;
    // A document 1000 high in a clip 300 high can scroll 700; one that fits gives 0.
    return std::max<double>(mDocumentView->frame().size.height - mClipView->frame().size.height,
                            0.0);
}

void NSScrollView::scrollToOffset(double offset)
{
    mOffset = std::isnan(offset) ? 0.0 : std::clamp<double>(offset, 0.0, maxOffset());
    placeDocument();
}

void NSScrollView::placeDocument()
{
    // The range may have shrunk since the offset was stored, so it is clamped again before use.
    const double range = maxOffset();
    mOffset = std::clamp<double>(mOffset, 0.0, range);
    if (mDocumentView != nullptr) {
        const NSSize clip = mClipView->frame().size;
        const NSSize document = mDocumentView->frame().size;
        const bool wasTiling = mTiling;
        mTiling = true;
        // With y up, a clip of 300 and a document of 1000, offset 0 gives origin -700, which puts
        // the document's top at the clip's top; offset 700 gives origin 0 and shows the bottom. A
        // document 100 high sits at 200, pinned to the top.
        mDocumentView->setFrameOrigin(NSMakePoint(0, clip.height - document.height + mOffset));
        mTiling = wasTiling;
    }
    const double visible = mClipView->frame().size.height;
    const double whole = mDocumentView != nullptr ? mDocumentView->frame().size.height : 0;
    // Moving the scroller here must not come back as a scroll.
    const bool wasTiling = mTiling;
    // The old flag is restored rather than cleared, so that a nested call does not end an outer
    // guard early.
    mTiling = true;
    mVerticalScroller->setKnobProportion(whole > visible && whole > 0 ? visible / whole : 1.0);
    mVerticalScroller->setDoubleValue(range > 0 ? mOffset / range : 0.0);
    mTiling = wasTiling;
}

void NSScrollView::tile()
{
    const NSRect b = bounds();
    const double scroller = mHasVerticalScroller ? NSScroller::scrollerWidth() : 0;
    // Holds off eventFilter and scrollerMoved while the frames are half set. It is cleared before
    // placeDocument, which sets its own guard.
    mTiling = true;
    mClipView->setFrame(NSMakeRect(0, 0, std::max<double>(b.size.width - scroller, 0.0),
                                   std::max<double>(b.size.height, 0.0)));
    mVerticalScroller->setFrame(
        NSMakeRect(b.size.width - scroller, 0, scroller, std::max<double>(b.size.height, 0.0)));
    mVerticalScroller->setHidden(!mHasVerticalScroller);
    mTiling = false;
    placeDocument();
}

void NSScrollView::resizeSubviewsWithOldSize(NSSize)
{
    tile();
}

bool NSScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // The document changed size: keep its top in place and the scroller in step.
    if (!mTiling && watched == mDocumentView && event->type() == QEvent::Resize)
        placeDocument();
    return NSView::eventFilter(watched, event);
}

void NSScrollView::wheelEvent(QWheelEvent* event)
{
    // Qt counts 120 units to a wheel notch, so a delta of 240 lowers the offset by 80 points,
    // towards the top.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0 || maxOffset() <= 0) {
        // An ignored wheel event goes on to the parent widget, so an enclosing view can scroll
        // when this one has nothing to move.
        event->ignore();
        return;
    }
    scrollToOffset(mOffset - notches * kWheelLine);
    event->accept();
}

void NSScrollView::scrollerMoved(QObject*)
{
    if (mTiling)
        return;
    // The scroller's 0..1 value is scaled by the range: 0.5 of 700 gives an offset of 350.
    mOffset = mVerticalScroller->doubleValue() * maxOffset();
    placeDocument();
}

NS_REGISTER_CLASS(NSScroller);
NS_REGISTER_CLASS(NSScrollView);
