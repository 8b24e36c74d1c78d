// The box: a view that groups others under a title. Its drawing is one hook, drawRect:, called
// from the paint event with a CoreGraphics context on the widget (bottom-up user space) and the
// dirty rectangle in bottom-up coordinates; subclasses may draw everything themselves.
//
// Main thread only.
#pragma once

#include "AppKit/NSGeometry.h"
#include "CoreGraphics/CGContext.h"

#include <QWidget>

class QPainter;

class NSBox : public QWidget {
    Q_OBJECT
public:
    explicit NSBox(QWidget* parent = nullptr);
    ~NSBox() override;

    Q_INVOKABLE QString title() const { return mTitle; }
    Q_INVOKABLE void setTitle(const QString& title);

    // The box's bounds in its own bottom-up coordinates: (0, 0, width, height).
    NSRect bounds() const;
    // setNeedsDisplay:YES.
    void setNeedsDisplay() { update(); }

    // Draws the box: the base strokes a grey frame and writes the title at the top left.
    virtual void drawRect(const NSRect& dirtyRect);

    // The context and the painter of the drawing in progress (only inside drawRect:); nil
    // outside. Text is drawn through the painter, which is unflipped (top-down).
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
