// The box: a view that groups others under a title. Its drawing is drawRect:, called from the
// paint event with the current graphics context over the view (bounds coordinates, y up) and
// the dirty rectangle in bounds coordinates; subclasses may draw everything themselves.
//
// Main thread only.
#pragma once

#include "AppKit/NSGeometry.h"
#include "AppKit/NSView.h"
#include "CoreGraphics/CGContext.h"

class QPainter;

class NSBox : public NSView {
    Q_OBJECT
public:
    explicit NSBox(QWidget* parent = nullptr);
    // initWithFrame:
    explicit NSBox(NSRect frame, QWidget* parent = nullptr);
    ~NSBox() override;

    Q_INVOKABLE QString title() const { return mTitle; }
    Q_INVOKABLE void setTitle(const QString& title);

    // setNeedsDisplay:YES.
    using NSView::setNeedsDisplay;
    void setNeedsDisplay() { NSView::setNeedsDisplay(true); }

    // Draws the box: the base strokes a grey frame and writes the title at the top left.
    void drawRect(NSRect dirtyRect) override;

    // The context and the painter of the drawing in progress (only inside drawRect:); nil
    // outside. The context is the current one. Text is drawn through the painter, which is
    // unflipped (top-down widget pixels) once its transform is reset.
    CGContextRef currentContext() const { return mContext; }
    QPainter* currentPainter() const { return mPainter; }

    // Flips a bottom-up rectangle of the bounds into the widget's top-down coordinates, and a
    // widget point back.
    QRectF flippedRect(const NSRect& rect) const;
    NSPoint pointFromWidget(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mTitle;
    CGContextRef mContext = nullptr;
    QPainter* mPainter = nullptr;
};
