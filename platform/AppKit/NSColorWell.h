// The colour well and the shared colour panel.
//
// The panel is one non-modal QColorDialog for the whole process. Activating a well makes it the
// panel's well (an exclusive activation ends the previous well's), shows the well's colour in
// the panel and shows the panel; a colour picked there then goes into the active well, which
// sends its action. The panel's opacity slider is shown or hidden with setShowsAlpha:.
//
// Colours are kept as given, in calibrated RGB with float components.
// Main thread only.
#pragma once

#include "AppKit/NSControl.h"

#include <QPointer>

class QColorDialog;
class QPainter;
class NSColorWell;

// A colour in calibrated RGB, components 0..1 as given.
struct NSCalibratedRGB {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;

    QColor toQColor() const;
    static NSCalibratedRGB fromQColor(const QColor& color);
    friend bool operator==(const NSCalibratedRGB&, const NSCalibratedRGB&) = default;
};

class NSColorPanel : public QObject {
    Q_OBJECT
public:
    // The shared panel, made on first use; lives as long as the application.
    static NSColorPanel* sharedColorPanel();
    // Whether a shared panel was made yet (no panel is made by asking).
    static bool sharedColorPanelExists();

    Q_INVOKABLE bool showsAlpha() const;
    Q_INVOKABLE void setShowsAlpha(bool shows);
    NSCalibratedRGB color() const;
    void setColor(const NSCalibratedRGB& color);
    Q_INVOKABLE bool isVisible() const;
    Q_INVOKABLE void orderFront(QObject* sender);
    Q_INVOKABLE void close();

    // The well that receives the panel's colour; nil when none is active.
    NSColorWell* activeWell() const;
    // The dialog (for tests).
    QColorDialog* dialog() const { return mDialog; }

private:
    friend class NSColorWell;
    NSColorPanel();
    ~NSColorPanel() override;
    void setActiveWell(NSColorWell* well);
    void dialogColorChanged(const QColor& color);

    QColorDialog* mDialog;
    QPointer<NSColorWell> mActiveWell;
    bool mSettingColor = false;
};

class NSColorWell : public NSControl {
    Q_OBJECT
public:
    explicit NSColorWell(QWidget* parent = nullptr);
    ~NSColorWell() override;

    NSCalibratedRGB color() const { return mColor; }
    // Sets the colour and repaints; the panel follows when this well is active.
    void setColor(const NSCalibratedRGB& color);

    Q_INVOKABLE bool isActive() const;
    // Activates the well (see above); exclusive ends the previously active well's activation.
    Q_INVOKABLE virtual void activate(bool exclusive);
    Q_INVOKABLE virtual void deactivate();
    Q_INVOKABLE bool isBordered() const { return mBordered; }
    Q_INVOKABLE void setBordered(bool bordered);

    // A click activates the well.
    void performClick(QObject* sender) override;

    // Draws the well (border and colour) through the current context.
    void drawRect(NSRect dirtyRect) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class NSColorPanel;
    // Paints the well into `frame` (widget pixels, y down).
    void paintWell(QPainter& painter, QRectF frame) const;
    void takeColorFromPanel(const NSCalibratedRGB& color);

    NSCalibratedRGB mColor{0, 0, 0, 1};
    bool mBordered = true;
    bool mPressed = false;
};
