// The image view: a control that shows one image scaled to fill its bounds. It holds the image
// (shared, as images are), draws nothing without one, and takes no keyboard focus. An editable
// view is a picture well: a picture file or picture data dropped on it becomes its image and
// sends its action; a drop that holds no readable picture changes nothing.
//
// Main thread only.
#pragma once

#include "AppKit/NSControl.h"
#include "AppKit/NSImage.h"

#include <memory>

class QDragEnterEvent;
class QDropEvent;
class QMimeData;

class NSImageView : public NSControl {
    Q_OBJECT
public:
    explicit NSImageView(QWidget* parent = nullptr);
    ~NSImageView() override;

    std::shared_ptr<NSImage> image() const { return mImage; }
    // Null clears the view. Repaints.
    void setImage(std::shared_ptr<NSImage> image);

    void drawRect(NSRect dirtyRect) override;

    Q_INVOKABLE bool isEditable() const { return mEditable; }
    Q_INVOKABLE void setEditable(bool editable);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The picture a drop carries: the first local file that is a picture, else image data.
    static std::shared_ptr<NSImage> imageFromDrop(const QMimeData* data);

    bool mEditable = false;
    std::shared_ptr<NSImage> mImage;
};
