// The picture source box: which picture the camera view works on (0 still picture, 1 paused
// camera, 2 live camera; 3 and 4 are the view's own), the still-picture well and the
// grabbed-picture well with the button that grabs into it. A change of source performs the
// box's own action on its target with the segmented control as the sender.
//
// Main thread only.
#pragma once

#include "app/TessamoCamViewOutlets.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSImageView.h"
#include "AppKit/NSSegmentedControl.h"
#include "CocoaX/NSUITargetActionView.h"

#include <QPointer>

class TSPictureSnapBox : public NSUITargetActionView, public TSPictureSnapBoxOutlet {
    Q_OBJECT
public:
    static constexpr int kMaxPictureSource = 4;

    explicit TSPictureSnapBox(QWidget* parent = nullptr);

    // ---- Outlets ----
    QPointer<NSSegmentedControl> mImageSourceType;
    QPointer<NSImageView> mImageStillInputView;
    QPointer<NSView> mImageStillInputViewUnderwear;
    QPointer<NSImageView> mImageGrabView;
    QPointer<NSView> mImageGrabViewUnderwear;
    QPointer<NSButton> mImageGrabButton;

    // Checks the segmented control and gives it the graphite tint; lets both wells cut, copy and
    // paste where they can (logged where they cannot).
    Q_INVOKABLE void awakeFromNib();

    // The selected segment clamped to 0..4; no selection is 0. Without the control, logged, 0.
    int pictureSource() const override;
    // Selects the segment of `source` (clamped to 0..4); answers the source selected before.
    int setPictureSource(int source) override;
    // The grabbed-picture well shows the image.
    void setRecentImage(std::shared_ptr<NSImage> image) override;
    NSImageView* stillInputView() const override { return mImageStillInputView.data(); }

    // The segmented control's action: the box's action to its target with the sender.
    Q_INVOKABLE void pictureSourceChanged(QObject* sender);
};

// Builds the box with its controls laid out (the box sizes itself; place it with
// setFrameOrigin): the source control reports to `target` with videoSourceChanged:, the grab
// button sends it cameraGrabToRecentImageWell: and a picture dropped on the still well
// videoStillImageChanged:; then awakeFromNib. The still well starts with the placeholder picture.
TSPictureSnapBox* TSPictureSnapBox_Build(QObject* target, QWidget* parent = nullptr);
