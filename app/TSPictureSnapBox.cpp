/*
 * Runs the box in which the picture source is chosen and the still and the grabbed picture are
 * shown side by side. The selected segment is itself the stored source: the getter and the setter
 * work on the control and keep no copy. A change of segment comes to this box, which passes it on
 * to its target, while the still well and the Grab button send to the target directly.
 */
#include "app/TSPictureSnapBox.h"

#include "app/LayerCtrlBoxLayout.h"
#include "app/TSBackgroundLayerCtrl.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSUINfoGraffik.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>

TSPictureSnapBox::TSPictureSnapBox(QWidget* parent) : NSUITargetActionView(parent) {}

void TSPictureSnapBox::awakeFromNib()
{
    (void)import_NSUINfoGraffik();
    if (CocoaXVerifyText(mImageSourceType, " code : mImageSourceType"))
        mImageSourceType->setControlTint(NSGraphiteControlTint);
    const SEL allows("setAllowsCutCopyPaste:");
    for (NSImageView* well : {mImageStillInputView.data(), mImageGrabView.data()}) {
        if (well == nullptr)
            continue;
        // The method is called by name, so the well is asked first; one that lacks it is logged
        // and left as it is.
        if (CocoaXVerifyText(respondsToSelector(well, allows),
                             " code : [well respondsToSelector:@selector(setAllowsCutCopyPaste:)]"))
            NSInvokeSelector(well, allows, {QVariant(true)});
    }
}

int TSPictureSnapBox::pictureSource() const
{
    // Without the control the answer is 0, the same as for Picture, so the result alone does not
    // show the failure.
    if (!CocoaXVerifyText(mImageSourceType, " code : mImageSourceType"))
        return 0;
    // AppKit's segmented control gives -1 when nothing is selected; the clamp turns that into 0.
    return std::clamp(mImageSourceType->selectedSegment(), 0, kMaxPictureSource);
}

int TSPictureSnapBox::setPictureSource(int source)
{
    // Read before the change, so a caller can put the old source back later. With Live (2)
    // selected, setPictureSource(-3) selects 0 and returns 2.
    const int before = pictureSource();
    if (mImageSourceType)
        mImageSourceType->setSelectedSegment(std::clamp(source, 0, kMaxPictureSource));
    return before;
}

void TSPictureSnapBox::setRecentImage(std::shared_ptr<NSImage> image)
{
    if (CocoaXVerifyText(mImageGrabView, " code : mImageGrabView"))
        mImageGrabView->setImage(std::move(image));
}

void TSPictureSnapBox::pictureSourceChanged(QObject* sender)
{
    // Passes on the control that was used, so the target's action gets that as its argument and
    // not this box.
    NSUITargetActionView::performTargetActionWithObject(NSObjectToVariant(sender));
}

NS_REGISTER_CLASS(TSPictureSnapBox);

TSPictureSnapBox* TSPictureSnapBox_Build(QObject* target, QWidget* parent)
{
    auto* box = new TSPictureSnapBox(parent);
    LayerCtrlBoxLayout layout(box, LayerCtrlBoxLayout::kBoxWidth, LayerCtrlBoxLayout::kMargin);

    auto* source = new NSSegmentedControl(box);
    // The segment's index is the source number that pictureSource() returns, so reordering the
    // labels changes what the numbers mean to callers.
    source->setSegmentCount(3);
    source->setLabel_forSegment(QStringLiteral("Picture"), 0);
    source->setLabel_forSegment(QStringLiteral("Pause"), 1);
    source->setLabel_forSegment(QStringLiteral("Live"), 2);
    source->setSelectedSegment(2);
    source->setTarget(box);
    source->setAction(SEL("pictureSourceChanged:"));
    box->mImageSourceType = source;
    layout.cells({source}, 22);

    // Each well lies on its underwear, a backdrop a little larger than the well.
    constexpr double kWellWidth = 112;
    constexpr double kWellHeight = 84;
    // What remains between the margins after two backdrops of 116 each; if 240 were free there,
    // the gap would be 8.
    const double gap =
        LayerCtrlBoxLayout::kBoxWidth - 2 * LayerCtrlBoxLayout::kMargin - 2 * (kWellWidth + 4);
    // Each backdrop is made before its well, because later siblings are stacked on top and the
    // backdrop would otherwise cover the picture.
    box->mImageStillInputViewUnderwear = new NSView(NSRect{{0, 0}, {0, 0}}, box);
    // A picture dropped on the still well becomes the still picture.
    box->mImageStillInputView = new NSImageView(box);
    box->mImageStillInputView->setEditable(true);
    box->mImageStillInputView->setTarget(target);
    box->mImageStillInputView->setAction(SEL("videoStillImageChanged:"));
    box->mImageStillInputView->setImage(
        NSImage::imageNamed(TSBackgroundLayerCtrl::kPlaceholderImageName));
    box->mImageGrabViewUnderwear = new NSView(NSRect{{0, 0}, {0, 0}}, box);
    box->mImageGrabView = new NSImageView(box);
    layout.block(box->mImageStillInputViewUnderwear, 0, kWellWidth + 4, kWellHeight + 4);
    // An offset of 2 centres the 112 wide well on its 116 wide backdrop. The right well's
    // kWellWidth + 6 + gap is its backdrop's start plus the same 2.
    layout.block(box->mImageStillInputView, 2, kWellWidth, kWellHeight);
    layout.block(box->mImageGrabViewUnderwear, kWellWidth + 4 + gap, kWellWidth + 4,
                 kWellHeight + 4);
    layout.block(box->mImageGrabView, kWellWidth + 6 + gap, kWellWidth, kWellHeight);
    layout.endBlocks();

    auto* grab = new NSButton(box);
    grab->setTitle(QStringLiteral("Grab"));
    grab->setTarget(target);
    grab->setAction(SEL("cameraGrabToRecentImageWell:"));
    box->mImageGrabButton = grab;
    // Uses the right backdrop's start and width, so the button lines up under the grabbed picture.
    layout.block(grab, kWellWidth + 4 + gap, kWellWidth + 4, 20);
    layout.endBlocks();
    layout.finish();

    box->setTarget(target);
    box->setAction(SEL("videoSourceChanged:"));
    box->awakeFromNib();
    return box;
}
