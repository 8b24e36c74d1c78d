// The image view: a control that shows one image scaled to fill its bounds. It holds the image
// (shared, as images are), draws nothing without one, and takes no keyboard focus.
//
// Main thread only.
#pragma once

#include "AppKit/NSControl.h"
#include "AppKit/NSImage.h"

#include <memory>

class NSImageView : public NSControl {
    Q_OBJECT
public:
    explicit NSImageView(QWidget* parent = nullptr);
    ~NSImageView() override;

    std::shared_ptr<NSImage> image() const { return mImage; }
    // Null clears the view. Repaints.
    void setImage(std::shared_ptr<NSImage> image);

    void drawRect(NSRect dirtyRect) override;

private:
    std::shared_ptr<NSImage> mImage;
};
