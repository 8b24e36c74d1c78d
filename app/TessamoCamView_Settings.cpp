// The paint lock and the settings dictionary of the camera view.
#include "app/TessamoCamView.h"

#include "designs/NSUIDesignCodes.h"

// Locks nest by counting, so each acquire needs one release. Two acquires take the count from 0 to
// 2; the first release leaves 1 and draws nothing, the second reaches 0 and draws.
bool TessamoCamView::acquirePaintLock()
{
    return ++mPaintLockCount > 0;
}

bool TessamoCamView::releasePaintLock()
{
    if (--mPaintLockCount == 0) {
        // Done whether or not anything asked for a redraw, since requests made under the lock are
        // not remembered. displayIfNeeded then draws before this call returns.
        setNeedsDisplay(true);
        displayIfNeeded();
    }
    return mPaintLockCount > 0;
}

void TessamoCamView::setDisplayNeedsRefresh()
{
    // A request made under the paint lock is dropped, not queued; the redraw in releasePaintLock
    // stands in for it.
    if (!paintLock())
        setNeedsDisplay(true);
}

void TessamoCamView::displayNeedsRefresh(QObject*)
{
    setDisplayNeedsRefresh();
}

QVariantMap TessamoCamView::currentSettingsDictionary(bool /*includeAllParameters*/)
{
    QVariantMap settings;
    settings.insert(QStringLiteral("bookmark.refines"), QStringLiteral("defaults"));
    settings.insert(QStringLiteral("bookmark.version"), 1);
    if (actionCamGeometry() != 0) {
        settings.insert(QStringLiteral("camera.action.geometry"), actionCamGeometry());
        settings.insert(QStringLiteral("camera.action.framerate"), cameraFramesPerSec());
    }
    return settings;
}

QString TessamoCamView::currentSettingsDictionaryScript()
{
    return NSUIDesignCodes::codeStringFromDictionary(currentSettingsDictionary(false));
}

// ---- Change notifications ----

void TessamoCamView::cameraLayerChanged(QObject*)
{
    // Runs at once even under the paint lock, which holds back only the repaint.
    updateVideoImageProcessing();
    setDisplayNeedsRefresh();
}

void TessamoCamView::backgroundLayerChanged(QObject* sender)
{
    cameraLayerChanged(sender);
}

void TessamoCamView::halftoneLayerChanged(QObject*)
{
    // Only marks the layer; the flag stays set even when the refresh below is dropped.
    mHalftoneLayerDirty = true;
    setDisplayNeedsRefresh();
}

void TessamoCamView::halftoneCameraLayerChanged(QObject* sender)
{
    updateVideoImageProcessing();
    halftoneLayerChanged(sender);
}

void TessamoCamView::generatorLayerChanged(QObject*)
{
    mGeneratorLayerDirty = true;
    setDisplayNeedsRefresh();
}

void TessamoCamView::generatorMaskChanged(QObject* sender)
{
    generatorLayerChanged(sender);
}

void TessamoCamView::dividerLayerChanged(QObject*)
{
    mDividerLayerDirty = true;
    setDisplayNeedsRefresh();
}

void TessamoCamView::imageMaskChanged(QObject*)
{
    setDisplayNeedsRefresh();
}

void TessamoCamView::imageMaskControllerChanged(QObject* sender)
{
    imageMaskChanged(sender);
}

void TessamoCamView::updateVideoMask()
{
    // The generator's sample source is marked stale only when the mask reports a change, but the
    // video is processed again either way, even with no mask.
    if (mVideoMaskReference != nullptr && mVideoMaskReference->updateMaskContext())
        mGeneratorSampleSourceDirty = true;
    updateVideoImageProcessing();
    setDisplayNeedsRefresh();
}

void TessamoCamView::videoMaskChanged(QObject*)
{
    updateVideoMask();
}

void TessamoCamView::videoMaskControllerChanged(QObject*)
{
    updateVideoMask();
}

void TessamoCamView::defaultVideoControls(QObject*)
{
    if (mCameraGroupBox != nullptr)
        mCameraGroupBox->setImageTintColor(CoreGeometry::color_4D(0, 0, 0, 1));
    updateVideoImageProcessing();
    setDisplayNeedsRefresh();
}
