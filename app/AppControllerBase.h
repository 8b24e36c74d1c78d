// The base of the application controller: the web pages of the Help menu.
//
// A page is opened in the user's browser at
//     http://<host>/redirect.php?page=<page id>&version=1.601&bundle=Tessamo
// where the host is the user default "TessamoWebSiteHost" (default kDefaultWebSiteHost, a name
// that resolves nowhere until the setting names the site). The site redirects each page id to
// its current page, so the program never needs to know them.
// Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class AppControllerBase : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kProductName = "Tessamo";
    static constexpr const char* kVersionText = "1.601";
    static constexpr const char* kWebSiteHostKey = "TessamoWebSiteHost";
    static constexpr const char* kDefaultWebSiteHost = "www.tessamo.invalid";

    explicit AppControllerBase(QObject* parent = nullptr);
    ~AppControllerBase() override;

    // The address of a page; an invalid URL when the host setting cannot make one.
    static QUrl appWebPageURL(const QString& pageID);
    // Opens the page in the user's browser; a URL that cannot be made is logged.
    Q_INVOKABLE void launchAppWebPageByID(const QString& pageID);

    Q_INVOKABLE void menuHelpApplicationHelp(QObject* sender);
    Q_INVOKABLE void menuHelpCheckForUpdates(QObject* sender);
    Q_INVOKABLE void menuHelpTechSupport(QObject* sender);
    Q_INVOKABLE void menuHelpBlog(QObject* sender);
};
