/*
 * Paints one shared image stretched over the control's bounds and, while editable, swaps it for
 * one dragged in. The enter event only looks at the formats on offer; the drop tests the state
 * again, reads the picture, and only then stores it, repaints and sends the action. Setting the
 * image from code repaints without an action.
 */
#include "AppKit/NSImageView.h"

#include "AppKit/NSBitmapImageRepQt.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

NSImageView::NSImageView(QWidget* parent) : NSControl(parent) {}

NSImageView::~NSImageView() = default;

void NSImageView::setImage(std::shared_ptr<NSImage> image)
{
    mImage = std::move(image);
    setNeedsDisplay(true);
}

void NSImageView::drawRect(NSRect)
{
    if (!mImage)
        return;
    const NSSize size = mImage->size();
    mImage->drawInRect(bounds(), NSMakeRect(0, 0, size.width, size.height), NSCompositeSourceOver,
                       1);
}

void NSImageView::setEditable(bool editable)
{
    mEditable = editable;
    setAcceptDrops(editable);
}

void NSImageView::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Any URL passes here, even one that is no local picture, so an accepted drag can still be
    // ignored at the drop.
    if (mEditable && isEnabled() && data != nullptr && (data->hasUrls() || data->hasImage()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void NSImageView::dropEvent(QDropEvent* event)
{
    if (!mEditable || !isEnabled()) {
        event->ignore();
        return;
    }
    std::shared_ptr<NSImage> dropped = imageFromDrop(event->mimeData());
    if (dropped == nullptr) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The image is in place before the action goes out, so a target that reads image() gets the
    // dropped one.
    setImage(std::move(dropped));
    (void)sendAction(action(), target());
}

std::shared_ptr<NSImage> NSImageView::imageFromDrop(const QMimeData* data)
{
    if (data == nullptr)
        return nullptr;
    // Files go through the picture reader, which refuses pictures too large to decode.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            if (auto image = NSImage::imageWithContentsOfFile(url.toLocalFile()))
                return image;
    // Reached only when no local file gave an image.
    if (data->hasImage()) {
        const QImage pixels = qvariant_cast<QImage>(data->imageData());
        if (auto rep = NSBitmapImageRepFromQImage(pixels)) {
            auto image = std::make_shared<NSImage>();
            image->addRepresentation(std::move(rep));
            return image;
        }
    }
    return nullptr;
}
