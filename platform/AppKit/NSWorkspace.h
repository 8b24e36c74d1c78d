// The workspace: hands URLs to the desktop (the user's browser for web pages), through
// QDesktopServices. Main thread only.
#pragma once

#include <QUrl>

class NSWorkspace {
public:
    static NSWorkspace* sharedWorkspace();
    // YES when the desktop took the URL; an invalid URL is refused (NO) without asking it.
    bool openURL(const QUrl& url);

private:
    NSWorkspace() = default;
};
