// The paint lock and the settings dictionary of the camera view.
#include "app/TessamoCamView.h"

#include "designs/NSUIDesignCodes.h"

bool TessamoCamView::acquirePaintLock()
{
    return ++mPaintLockCount > 0;
}

bool TessamoCamView::releasePaintLock()
{
    if (--mPaintLockCount == 0) {
        setNeedsDisplay(true);
        displayIfNeeded();
    }
    return mPaintLockCount > 0;
}

void TessamoCamView::setDisplayNeedsRefresh()
{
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
