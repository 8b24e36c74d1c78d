/*
 * Keeps one shared object, built on first use, that forwards valid URLs to Qt.
 */
#include "AppKit/NSWorkspace.h"

#include <QDesktopServices>

NSWorkspace* NSWorkspace::sharedWorkspace()
{
    static NSWorkspace shared;
    return &shared;
}

bool NSWorkspace::openURL(const QUrl& url)
{
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}
