// The button cell: a painter of titled, image and bezel buttons, and the state machine of a
// click (which image shows while pressed, how the state changes on release).
//
// Main thread only.
#pragma once

#include "AppKit/NSCell.h"
#include "AppKit/NSImage.h"

#include <memory>

enum NSButtonType : int {
    NSMomentaryLightButton = 0,
    NSPushOnPushOffButton = 1,
    NSToggleButton = 2,
    NSSwitchButton = 3,
    NSRadioButton = 4,
    NSMomentaryChangeButton = 5,
    NSOnOffButton = 6,
    NSMomentaryPushInButton = 7,
};

enum NSBezelStyle : int {
    NSRoundedBezelStyle = 1,
    NSRegularSquareBezelStyle = 2,
    NSShadowlessSquareBezelStyle = 6,
};

enum NSCellImagePosition : int {
    NSNoImage = 0,
    NSImageOnly = 1,
    NSImageLeft = 2,
    NSImageRight = 3,
    NSImageBelow = 4,
    NSImageAbove = 5,
    NSImageOverlaps = 6,
};

// Masks of highlightsBy and showsStateBy.
enum : int {
    NSNoCellMask = 0,
    NSContentsCellMask = 1,
    NSPushInCellMask = 2,
    NSChangeGrayCellMask = 4,
    NSChangeBackgroundCellMask = 8,
};

// Cell attributes of setCellAttribute:to:.
enum NSCellAttribute : int {
    NSCellDisabled = 0,
    NSCellState = 1,
    NSPushInCell = 2,
    NSCellEditable = 3,
    NSChangeGrayCell = 4,
    NSCellHighlighted = 5,
    NSCellLightsByContents = 6,
    NSCellLightsByGray = 7,
    NSChangeBackgroundCell = 8,
    NSCellLightsByBackground = 9,
    NSCellIsBordered = 10,
    NSCellHasOverlappingImage = 11,
    NSCellHasImageHorizontal = 12,
    NSCellHasImageOnLeftOrBottom = 13,
    NSCellChangesContents = 14,
    NSCellIsInsetButton = 15,
    NSCellAllowsMixedState = 16,
};

class NSButtonCell : public NSCell {
    Q_OBJECT
public:
    explicit NSButtonCell(QObject* parent = nullptr);

    // Sets the type's highlight and state display (and whether the click changes the state).
    Q_INVOKABLE void setButtonType(int type);
    int buttonType() const { return mButtonType; }

    Q_INVOKABLE QString title() const { return mTitle; }
    Q_INVOKABLE void setTitle(const QString& title) { mTitle = title; }
    // The title with its text attributes; the stand-in keeps the text and a font.
    QString attributedTitle() const { return mTitle; }
    void setAttributedTitle(const QString& title) { mTitle = title; }

    // The images (retained; nil clears). A named image (NSImage::imageNamed) keeps its name.
    const std::shared_ptr<NSImage>& image() const { return mImage; }
    void setImage(std::shared_ptr<NSImage> image) { mImage = std::move(image); }
    const std::shared_ptr<NSImage>& alternateImage() const { return mAlternateImage; }
    void setAlternateImage(std::shared_ptr<NSImage> image) { mAlternateImage = std::move(image); }

    int bezelStyle() const { return mBezelStyle; }
    void setBezelStyle(int style) { mBezelStyle = style; }
    int imagePosition() const { return mImagePosition; }
    void setImagePosition(int position) { mImagePosition = position; }
    bool isBezeled() const { return mBezeled; }
    void setBezeled(bool bezeled) { mBezeled = bezeled; }
    bool isBordered() const { return mBordered; }
    void setBordered(bool bordered) { mBordered = bordered; }
    int highlightsBy() const { return mHighlightsBy; }
    void setHighlightsBy(int mask) { mHighlightsBy = mask; }
    int showsStateBy() const { return mShowsStateBy; }
    void setShowsStateBy(int mask) { mShowsStateBy = mask; }

    // The attributes that map onto the highlight and state masks (lights-by-contents, -gray,
    // -background, changes-contents, push-in, change-gray, change-background) and mixed state;
    // others read 0 and are ignored.
    int cellAttribute(int attribute) const;
    void setCellAttribute(int attribute, int value);

    // Image-only cells measure their image; titled cells their text plus a margin.
    NSSize cellSize() const override;

    // The picture shown now: the alternate image while highlighted by contents, or while on
    // when the state shows by contents; else the image.
    const std::shared_ptr<NSImage>& displayedImage() const;

    // The state after a click: a cell that shows its state flips it (through mixed when
    // allowed); one that shows none (momentary types) keeps it.
    int nextState() const;
    // A click: the next state, then the action with `sender`.
    void performClick(QObject* sender);

    // A release inside is a click (performClick with the control as sender).
    void stopTracking(NSPoint point, NSRect frame, bool inside) override;

    // The bezel or border, the displayed image (through the current context, at half opacity
    // when disabled), the shading of a lit or on cell, then the title.
    void drawWithFrame(NSRect cellFrame, NSView* controlView) const override;

private:
    QString mTitle;
    std::shared_ptr<NSImage> mImage;
    std::shared_ptr<NSImage> mAlternateImage;
    int mButtonType = NSMomentaryPushInButton;
    int mBezelStyle = NSRoundedBezelStyle;
    int mImagePosition = NSNoImage;
    int mHighlightsBy = NSPushInCellMask | NSChangeGrayCellMask;
    int mShowsStateBy = NSNoCellMask;
    bool mBezeled = true;
    bool mBordered = true;
};
