/*
 * Builds the redirect address for a page id and hands it to the workspace to open. The Help menu
 * actions differ only in the id they pass to launchAppWebPageByID, which gets its address from
 * appWebPageURL and opens nothing when that address is invalid. The host setting is read on each
 * call, so a changed setting takes effect at the next menu choice.
 */
#include "app/AppControllerBase.h"

#include "AppKit/NSUserDefaults.h"
#include "AppKit/NSWorkspace.h"
#include "CocoaX/CocoaXVerify.h"

#include <QUrlQuery>

AppControllerBase::AppControllerBase(QObject* parent) : QObject(parent) {}

AppControllerBase::~AppControllerBase() = default;

QUrl AppControllerBase::appWebPageURL(const QString& pageID)
{
    QString host = NSUserDefaults::standardUserDefaults()->stringForKey(kWebSiteHostKey);
    if (host.isEmpty())
        host = QString::fromLatin1(kDefaultWebSiteHost);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Strict: a host setting holding a path, a port or user information is not a host.
    url.setHost(host, QUrl::StrictMode);
    if (url.host().isEmpty() || url.host() != host.toLower())
        return QUrl();
    url.setPath(QStringLiteral("/redirect.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("page"), pageID);
    query.addQueryItem(QStringLiteral("version"), QString::fromLatin1(kVersionText));
    query.addQueryItem(QStringLiteral("bundle"), QString::fromLatin1(kProductName));
    url.setQuery(query);
    return url;
}

void AppControllerBase::launchAppWebPageByID(const QString& pageID)
{
    const QUrl url = appWebPageURL(pageID);
    if (!CocoaXVerifyText(url.isValid(), " code : urlString"))
        return;
    NSWorkspace::sharedWorkspace()->openURL(url);
}

void AppControllerBase::menuHelpApplicationHelp(QObject*)
{
    launchAppWebPageByID(QStringLiteral("help"));
}

void AppControllerBase::menuHelpCheckForUpdates(QObject*)
{
    launchAppWebPageByID(QStringLiteral("updates"));
}

void AppControllerBase::menuHelpTechSupport(QObject*)
{
    launchAppWebPageByID(QStringLiteral("support"));
}

void AppControllerBase::menuHelpBlog(QObject*)
{
    launchAppWebPageByID(QStringLiteral("blog"));
}
