/*
 * The background picture lives in two places here: as an image in the picture well, and as pixels
 * in a world of the composition size. setBackgroundImageWithNSImage is the step that draws the
 * first into the second, and constructSize repeats it whenever the world is rebuilt. Until the
 * first constructSize there is no world, so an opened picture waits in the well and is drawn
 * later. The colour has no second copy and is read from its well on request. Dropping a picture
 * reports a change, while clearing or opening one leaves the report to the caller.
 */
#include "app/TSBackgroundLayerCtrl.h"

#include "app/LayerCtrlBoxLayout.h"

#include "AppKit/NSTextField.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSImage_ImportAspectRatio.h"
#include "CocoaX/NSImage_QGWorld.h"

// Used both to fetch the placeholder and to recognise it, so the two cannot drift apart.
// Recognition goes by name alone: any image with this name counts as no picture.
const QString TSBackgroundLayerCtrl::kPlaceholderImageName = QStringLiteral("PicImageSource");

TSBackgroundLayerCtrl::TSBackgroundLayerCtrl(QWidget* parent) : NSUILayerCtrlBase(parent)
{
    setTitle(QStringLiteral("Background"));
}

TSBackgroundLayerCtrl::~TSBackgroundLayerCtrl() = default;

void TSBackgroundLayerCtrl::awakeFromNib()
{
    NSUILayerCtrlBase::awakeFromNib();
    (void)import_NSImageImportAspectRatio();
    // Only the colour well is checked here. The picture well is tested for null where it is used,
    // so a box without one logs nothing at this point.
    CocoaXVerifyText(mBackgroundColorWell, " code : mBackgroundColorWell");
}

// Without a well this is false and the caller's colour stays as it was passed in.
bool TSBackgroundLayerCtrl::backgroundColor(CoreGeometry::color_4D& color) const
{
    return mBackgroundColorWell && ColorFromWell(mBackgroundColorWell, color);
}

// Returns the placeholder like any other picture; the test that treats it as none is in
// setBackgroundImageWithNSImage.
std::shared_ptr<NSImage> TSBackgroundLayerCtrl::backgroundImage() const
{
    return mBackgroundImageView ? mBackgroundImageView->image() : nullptr;
}

// Null before the first constructSize and after a failed one. The handle belongs to the world, so
// it must not be kept across a constructSize, which disposes of that world.
PixMapHandle TSBackgroundLayerCtrl::backgroundPixMap() const
{
    return mBackgroundImage.IsConstructed() ? mBackgroundImage.GetPixMapHandle() : nullptr;
}

void TSBackgroundLayerCtrl::constructSize(Point size)
{
    // The old world goes first, so a failed rebuild cannot leave a picture of the former size
    // behind.
    mBackgroundImage.DisposeIF();
    // The size is tested before Construct is called: 640 by 0 never reaches it, yet is logged with
    // the same text.
    if (!CocoaXVerifyText(size.h > 0 && size.v > 0 &&
                              mBackgroundImage.Construct(size, k32ARGBPixelFormat),
                          " code : mBackgroundImage.Construct(size, k32ARGBPixelFormat)"))
        return;
    // A new world holds no picture yet, so the well's is drawn again. With an empty well this just
    // clears the world.
    setBackgroundImageWithNSImage(backgroundImage());
}

void TSBackgroundLayerCtrl::setBackgroundImageWithNSImage(const std::shared_ptr<NSImage>& image)
{
    if (!CocoaXVerifyText(mBackgroundImage.IsConstructed(),
                          " code : mBackgroundImage.IsConstructed()"))
        return;
    (void)mBackgroundImage.FillTransparentBlack();
    // Tested after the clearing above, so that choosing no picture also removes the one drawn
    // before.
    if (image == nullptr || image->name() == kPlaceholderImageName)
        return;
    const QClasses::QSize pixels = mBackgroundImage.SizePixels();
    const std::shared_ptr<NSImage> fitted =
        bitmapImageWithImage(image.get(), NSMakeSize(static_cast<CGFloat>(pixels.width),
                                                     static_cast<CGFloat>(pixels.height)));
    // The world is already cleared here, so a picture that cannot be fitted leaves it transparent
    // rather than showing the previous one.
    if (!CocoaXVerifyText(fitted != nullptr, " code : fittedImage"))
        return;
    CocoaXVerifyText(copyToWorldWithAnyDimensions(fitted.get(), mBackgroundImage),
                     " code : [fittedImage copyToWorldWithAnyDimensions:mBackgroundImage]");
}

void TSBackgroundLayerCtrl::backgroundImageChanged(QObject*)
{
    // The picture is read from the well, not from the sender, and tested before the world is
    // touched.
    const std::shared_ptr<NSImage> newImage = backgroundImage();
    if (!CocoaXVerifyText(newImage != nullptr, " code : newImage"))
        return;
    setBackgroundImageWithNSImage(newImage);
    reportChange();
}

void TSBackgroundLayerCtrl::backgroundImageClear(QObject*)
{
    if (mBackgroundImageView)
        mBackgroundImageView->setImage(nullptr);
    // Clearing before the first constructSize is an ordinary case; without this test it would be
    // logged as a missing world.
    if (mBackgroundImage.IsConstructed())
        setBackgroundImageWithNSImage(nullptr);
}

void TSBackgroundLayerCtrl::backgroundOpenStillPictureURL(const QUrl& url)
{
    if (!CocoaXVerifyText(!url.isEmpty(), " code : inStillPictureFileURL"))
        return;
    // A URL that is not a local file becomes an empty path, so nothing is fetched and it ends at
    // the newImage check below.
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    const std::shared_ptr<NSImage> newImage =
        path.isEmpty() ? nullptr : NSImage::imageWithContentsOfFile(path);
    // Nothing has been changed up to here, so a failed load keeps the old picture in both the well
    // and the world.
    if (!CocoaXVerifyText(newImage != nullptr, " code : newImage"))
        return;
    if (mBackgroundImageView)
        mBackgroundImageView->setImage(newImage);
    if (mBackgroundImage.IsConstructed())
        setBackgroundImageWithNSImage(newImage);
}

// The form with a sender, for use as an action; the sender is ignored.
void TSBackgroundLayerCtrl::backgroundOpenStillPictureURL(QObject*, const QUrl& url)
{
    backgroundOpenStillPictureURL(url);
}

void TSBackgroundLayerCtrl::setDefaultLayerValues()
{
    if (mBackgroundImageView)
        mBackgroundImageView->setImage(NSImage::imageNamed(kPlaceholderImageName));
    layerControlsChanged(this);
}

QObject* TSBackgroundLayerCtrl::paramControl(const char* outletName) const
{
    // The strings are the keys callers pass, so renaming a member or adding an outlet means
    // changing this table too. It is built on each call and so sees the outlets as they are now.
    const std::pair<const char*, QObject*> outlets[] = {
        {"mBackgroundImageView", mBackgroundImageView},
        {"mBackgroundImageClear", mBackgroundImageClear},
        {"mBackgroundColorWell", mBackgroundColorWell},
    };
    return LayerCtrlOutletNamed(outlets, outletName);
}

NS_REGISTER_CLASS(TSBackgroundLayerCtrl);

TSBackgroundLayerCtrl* TSBackgroundLayerCtrl_Build(QObject* target, QWidget* parent)
{
    auto* box = new TSBackgroundLayerCtrl(parent);
    LayerCtrlBoxLayout layout(box);

    box->mBackgroundColorWell = new NSColorWellWithAlpha(box);
    setColor4D(box->mBackgroundColorWell, CoreGeometry::color_4D(0, 0, 0, 1));
    WireLayerControl(box->mBackgroundColorWell, box, SEL("layerControlsChanged:"));
    layout.labelledCells({{QStringLiteral("Colour"), box->mBackgroundColorWell.data()}}, 44);

    // The picture well (a picture dropped on it becomes the background), 4:3 like the camera
    // picture, with its clear button beside it.
    auto* well = new NSImageView(box);
    // An image view accepts dropped pictures only while it is editable.
    well->setEditable(true);
    WireLayerControl(well, box, SEL("backgroundImageChanged:"));
    well->setImage(NSImage::imageNamed(TSBackgroundLayerCtrl::kPlaceholderImageName));
    box->mBackgroundImageView = well;
    layout.block(layout.makeLabel(QStringLiteral("Picture")), 0, LayerCtrlBoxLayout::kLabelWidth,
                 LayerCtrlBoxLayout::kRowHeight);
    // 96 by 72 is 4:3. The well starts 2 past the label column and ends at 98, so the clear button
    // at 104 leaves a gap of 6.
    layout.block(well, LayerCtrlBoxLayout::kLabelWidth + 2, 96, 72);
    auto* clear = new NSButton(box);
    clear->setTitle(QStringLiteral("Clear"));
    WireLayerControl(clear, box, SEL("backgroundImageClear:"));
    box->mBackgroundImageClear = clear;
    layout.block(clear, LayerCtrlBoxLayout::kLabelWidth + 104, 56, 20);
    layout.endBlocks();
    layout.finish();

    box->setTarget(target);
    box->setAction(SEL("backgroundLayerChanged:"));
    // Comes after the outlets are filled, since awakening checks the colour well.
    box->awakeFromNib();
    return box;
}
