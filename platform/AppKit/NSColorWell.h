// The colour well and the shared colour panel.
//
// The panel is one non-modal QColorDialog for the whole process. Activating a well makes it the
// panel's well (an exclusive activation ends the previous well's), shows the well's colour in
// the panel and shows the panel; a colour picked there then goes into the active well, which
// sends its action. The panel's opacity slider is shown or hidden with setShowsAlpha:.
//
// A well keeps its colour as given (any colour space, even nil); the panel picks calibrated RGB
// colours. Main thread only.
#pragma once

#include "AppKit/NSColor.h"
#include "AppKit/NSControl.h"

#include <QPointer>

class QColorDialog;
class QPainter;
class NSColorWell;

class NSColorPanel : public QObject {
    Q_OBJECT
public:
    // The shared panel, made on first use; lives as long as the application.
    static NSColorPanel* sharedColorPanel();
    // Whether a shared panel was made yet (no panel is made by asking).
    static bool sharedColorPanelExists();

    Q_INVOKABLE bool showsAlpha() const;
    Q_INVOKABLE void setShowsAlpha(bool shows);
    // The colour picked now, in calibrated RGB.
    NSColor color() const;
    // Shows `color` (nil shows black) without handing it to the active well.
    void setColor(const NSColor& color);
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

    // Opaque black until set.
    NSColor color() const { return mColor; }
    // Sets the colour and repaints; the panel follows when this well is active.
    void setColor(const NSColor& color);

    Q_INVOKABLE bool isActive() const;
    // Activates the well (see above); exclusive ends the previously active well's activation.
    Q_INVOKABLE virtual void activate(bool exclusive);
    Q_INVOKABLE virtual void deactivate();
    Q_INVOKABLE bool isBordered() const { return mBordered; }
    Q_INVOKABLE void setBordered(bool bordered);

    // A click (performClick:, or a press and a release inside the well) toggles the well's
    // activation.
    void performClick(QObject* sender) override;

    // Draws the well (border and colour) through the current context.
    void drawRect(NSRect dirtyRect) override;

    // The press is held until the release; a release inside the bounds is the click. A disabled
    // well passes the press up the responder chain.
    void mouseDown(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;

private:
    friend class NSColorPanel;
    // Paints the well into `frame` (widget pixels, y down).
    void paintWell(QPainter& painter, QRectF frame) const;
    void takeColorFromPanel(const NSColor& color);

    NSColor mColor = NSColor::colorWithCalibratedRed(0, 0, 0, 1);
    bool mBordered = true;
    bool mPressed = false;
};
