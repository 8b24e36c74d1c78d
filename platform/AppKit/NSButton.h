// The button: an NSControl drawn by its NSButtonCell (titles, images, bezels). A click
// highlights the cell while the mouse is down inside; a release inside moves the state on (for
// on/off types) and sends the action.
//
// Takes no keyboard focus. Main thread only.
#pragma once

#include "AppKit/NSButtonCell.h"
#include "AppKit/NSControl.h"

class NSButton : public NSControl {
    Q_OBJECT
public:
    explicit NSButton(QWidget* parent = nullptr);
    ~NSButton() override;

    NSButtonCell* buttonCell() const { return static_cast<NSButtonCell*>(cell()); }

    Q_INVOKABLE virtual QString title() const { return buttonCell()->title(); }
    Q_INVOKABLE virtual void setTitle(const QString& title);
    QString attributedTitle() const { return buttonCell()->attributedTitle(); }
    void setAttributedTitle(const QString& title);
    const std::shared_ptr<NSImage>& image() const { return buttonCell()->image(); }
    virtual void setImage(std::shared_ptr<NSImage> image);
    const std::shared_ptr<NSImage>& alternateImage() const
    {
        return buttonCell()->alternateImage();
    }
    void setAlternateImage(std::shared_ptr<NSImage> image);
    Q_INVOKABLE void setButtonType(int type) { buttonCell()->setButtonType(type); }
    Q_INVOKABLE int state() const { return buttonCell()->state(); }
    Q_INVOKABLE void setState(int state);
    Q_INVOKABLE void setBezelStyle(int style);
    Q_INVOKABLE void setImagePosition(int position);
    Q_INVOKABLE void setBordered(bool bordered);
    Q_INVOKABLE bool isBordered() const { return buttonCell()->isBordered(); }
    Q_INVOKABLE void setAllowsMixedState(bool allows) { buttonCell()->setAllowsMixedState(allows); }
    // A button's value is its state.
    int intValue() const override { return state(); }

    void performClick(QObject* sender) override;

    // The focus ring the button draws: none (1) for every toolkit button.
    Q_INVOKABLE virtual int focusRingType() const { return 1; }

    // drawRect: draws the cell over the whole bounds through the current context; subclasses
    // may draw before or after it.
    void drawRect(NSRect dirtyRect) override;

    // A click: the cell tracks the mouse over the bounds from mouseDown: to mouseUp:. A
    // disabled button passes the press up the responder chain.
    void mouseDown(NSEvent* event) override;
    void mouseDragged(NSEvent* event) override;
    void mouseUp(NSEvent* event) override;

protected:
    NSButton(NSButtonCell* cell, QWidget* parent);
};
