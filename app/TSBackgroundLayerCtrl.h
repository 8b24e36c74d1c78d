// The background box: the background colour (with alpha) and the background picture. The picture
// well shows the picture; the box keeps it drawn into a 32-bit ARGB world of the composition
// size, fitted keeping its aspect ratio, which the camera view draws. The placeholder picture
// "PicImageSource" in the well stands for no picture: the world stays transparent black.
//
// Main thread only.
#pragma once

#include "app/NSUILayerCtrlBase.h"
#include "app/TessamoCamViewOutlets.h"

#include "AppKit/NSButton.h"
#include "AppKit/NSImageView.h"
#include "CocoaX/NSColorWell_AlphaHandling.h"
#include "QClasses/QGWorld.h"

#include <QPointer>
#include <QUrl>

#include <memory>

class TSBackgroundLayerCtrl : public NSUILayerCtrlBase, public TSBackgroundLayerCtrlOutlet {
    Q_OBJECT
public:
    // The name of the placeholder picture.
    static const QString kPlaceholderImageName;

    explicit TSBackgroundLayerCtrl(QWidget* parent = nullptr);
    ~TSBackgroundLayerCtrl() override;

    // ---- Outlets ----
    QPointer<NSImageView> mBackgroundImageView;
    QPointer<NSButton> mBackgroundImageClear;
    QPointer<NSColorWellWithAlpha> mBackgroundColorWell;
    // The picture at the composition size; empty until the first constructSize.
    QGWorld mBackgroundImage;

    // Links in the picture import, then checks the colour well (logged when missing).
    void awakeFromNib() override;

    // ---- What the camera view reads ----
    bool backgroundColor(CoreGeometry::color_4D& color) const override;
    std::shared_ptr<NSImage> backgroundImage() const override;
    PixMapHandle backgroundPixMap() const override;
    // Rebuilds the world at (h = width, v = height) and draws the well's picture into it. A size
    // the world cannot take leaves no world (logged).
    void constructSize(Point size) override;

    // Clears the world to transparent black, then draws the picture into it fitted to the
    // world; nothing more for a null picture or the placeholder. Without a world, logged and
    // nothing changes.
    void setBackgroundImageWithNSImage(const std::shared_ptr<NSImage>& image);
    // The picture well's action: its picture into the world, then a change report. A well
    // without a picture is logged (" code : newImage") and nothing changes.
    Q_INVOKABLE void backgroundImageChanged(QObject* sender);
    // Empties the well and the world (transparent black). Reports nothing.
    Q_INVOKABLE void backgroundImageClear(QObject* sender);
    // The picture of the file (a local file URL) into the well and the world. Reports nothing.
    // An empty URL (" code : inStillPictureFileURL") or a file that is no readable picture
    // (" code : newImage"; pictures too large to decode are refused unread) is logged and
    // changes nothing.
    void backgroundOpenStillPictureURL(const QUrl& url) override;
    Q_INVOKABLE void backgroundOpenStillPictureURL(QObject* sender, const QUrl& url);

    // The well shows the placeholder, then a change report (the colour is kept).
    void setDefaultLayerValues() override;
    using NSUILayerCtrlBase::resetAllControls;
    void resetAllControls() override { NSUILayerCtrlBase::resetAllControls(this); }
    QObject* paramControl(const char* outletName) const override;
};

// Builds the box with its controls laid out (the box sizes itself; place it with
// setFrameOrigin), reporting to `target` with backgroundLayerChanged:, then awakeFromNib.
TSBackgroundLayerCtrl* TSBackgroundLayerCtrl_Build(QObject* target, QWidget* parent = nullptr);
