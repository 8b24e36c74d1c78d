// The camera menu: the part of the Camera menu after a separator item, rebuilt from the camera
// grabber. It reads: the separator, "No Camera", a separator, then one entry per usable camera
// input in device order, with one check mark: on the camera in use, or on "No Camera" while the
// video channel is closed. A pick is reported through the controller's target and action (the
// camera view), which answers by asking the controller to apply it to its grabber.
//
// Entry titles are "<device>: <input>" in UTF-8, the encoding of the grabber's names; a title
// that would repeat gets " #2", " #3"... so that every entry names one camera. A pick is applied
// by the entry's position in the device list (device name and input number), never by its
// input name, so two cameras whose inputs share a name are told apart. Inputs whose name holds
// one of NSUICamMenuController_CamExcluded (the application's own broadcast camera) get no entry.
//
// Main thread only.
#pragma once

#include "AppKit/NSMenu.h"
#include "CocoaX/NSUITargetActionView.h"
#include "QClasses/QCameraGrabber.h"

#include <QPointer>
#include <QString>

#include <vector>

// Patterns (plain, case-sensitive substrings of an input's name), ended by null.
extern const char* const NSUICamMenuController_CamExcluded[];

class NSUICamMenuController : public NSUITargetActionView {
    Q_OBJECT
public:
    explicit NSUICamMenuController(QWidget* parent = nullptr);
    ~NSUICamMenuController() override;

    static QString noCameraTitle() { return QStringLiteral("No Camera"); }

    // The separator after which the entries live (outlet; not owned).
    NSMenuItem* cameraMenuSeparator() const { return mCameraMenuSeparator.data(); }
    void setCameraMenuSeparator(NSMenuItem* separator) { mCameraMenuSeparator = separator; }
    // Logs " code : mCameraMenuSeparator" when the outlet is not set.
    Q_INVOKABLE void awakeFromNib();

    // The title of the entry picked or found current; null (logged "_cameraDeviceInputName")
    // when there is none.
    Q_INVOKABLE QString cameraDeviceInputName() const;
    Q_INVOKABLE void setCameraDeviceInputName(const QString& title);

    // The action of every entry: keeps the entry's title, then sends the controller's action to
    // its target with the controller, waiting.
    Q_INVOKABLE void cameraSelectionChanged(QObject* sender);

    // Rebuilds the entries from the grabber. Without a separator item (or when it is not a
    // separator) nothing happens; without its menu, " code : cameraMenu" is logged.
    void updateForCameraGrabber(QCameraGrabberBase* cameraGrabber);
    // Applies the kept title: "No Camera" turns auto-open off and closes the camera; another
    // entry opens the default camera when none is open, then switches to the entry's camera
    // unless it is the current one. YES when the camera changed or was opened; the menu is
    // then rebuilt.
    bool changeCameraGrabberDevice(QCameraGrabberBase* cameraGrabber);
    // The grabber's next or previous camera; YES (and the menu rebuilt) when it moved.
    bool useNextCameraGrabberDevice(QCameraGrabberBase* cameraGrabber);
    bool usePrevCameraGrabberDevice(QCameraGrabberBase* cameraGrabber);

private:
    struct Entry {
        QString title;
        QSGDeviceList::InputIterator camera;
    };
    // The camera of the entry titled `title`, located again in the grabber's list of the
    // moment by device name and input number. False when no entry has that title or its camera
    // is gone.
    bool cameraOfEntry(QCameraGrabberBase* cameraGrabber, const QString& title,
                       QSGDeviceList::InputIterator& camera) const;

    QPointer<NSMenuItem> mCameraMenuSeparator;
    QString _cameraDeviceInputName;
    std::vector<Entry> mEntries;
};

bool import_NSUICamMenuController();
