// The application's delegate: hands the launch and quit notices to the panels and the
// controller, answers open-file requests from the controller's decode, and turns Return, keypad
// Enter and Space in the camera window into snapshots.
//
// Launch: the presets panel, then the browse panel, then the controller. Quit: the controller,
// the presets panel (which saves bookmarks and cached designs), then the controller again, so
// the groups saved last are those the presets panel's quit left. Panels and the controller are
// told by name; one that is missing or does not answer is skipped. Main thread only.
#pragma once

#include "AppKit/NSEvent.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class AppController;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The class's one-time set-up (+initialize): links in the graph-paper view, the
    // attributed-string value transformer and the delegated-key-down window category (a false
    // result is logged), then registers the transformer under
    // "attributedStringFromCoreFoundationString". Runs once however often it is called.
    static void initialize();

    QPointer<AppController> appController;

    Q_INVOKABLE void awakeFromNib() {}
    Q_INVOKABLE void applicationDidFinishLaunching(QObject* notification);
    Q_INVOKABLE bool applicationShouldTerminate(QObject*) { return true; }
    Q_INVOKABLE void applicationWillTerminate(QObject* notification);
    // The controller's openFile; replies success or failure to the application.
    Q_INVOKABLE bool application_openFile(QObject* application, const QString& path);
    Q_INVOKABLE void application_openFiles(QObject* application, const QStringList& paths);
    // Keypad Enter (3), Return (13) or Space (32) as the first character takes a snapshot and
    // answers YES; any other key answers NO and goes on to the window.
    Q_INVOKABLE bool delegatedKeyDown(NSEvent* event);
    Q_INVOKABLE void copy(QObject*) {}
    Q_INVOKABLE bool isPDFOutputVersion13Compatible() const { return false; }

private:
    void reply(QObject* application, bool opened);
};
