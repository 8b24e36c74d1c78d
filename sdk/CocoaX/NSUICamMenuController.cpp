/*
 * Turns the grabber's device list into menu entries, and a picked title back into a camera. A pick
 * only stores its title and notifies the target; the grabber changes when the target then calls
 * changeCameraGrabberDevice. The title links the two halves: updateForCameraGrabber files each
 * title with its camera in mEntries, and cameraOfEntry looks it up there, so the menu must have
 * been built before a camera can be picked by title. A change of camera ends in a rebuild, which
 * also brings the kept title and the check marks up to date.
 */
#include "CocoaX/NSUICamMenuController.h"

#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSMenu_Mutex.h"
#include "CoreX/CoreMachDebug.h"

#include <cstring>
#include <set>
#include <string>

const char* const NSUICamMenuController_CamExcluded[] = {"(Tessamo)", nullptr};

namespace {

const SEL kCameraSelectionChanged("cameraSelectionChanged:");

// The grabber's names are UTF-8 bytes in Pascal strings.
std::string PascalBytes(const unsigned char* pascal)
{
    // The first byte is the length and no terminator is needed: the bytes 3, 'C', 'a', 'm' give
    // "Cam", and a length of 0 gives an empty string.
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

bool IsExcluded(const std::string& inputName)
{
    for (const char* const* pattern = NSUICamMenuController_CamExcluded; *pattern != nullptr;
         ++pattern) {
        // A match anywhere in the name is enough. An empty pattern would match every name and
        // leave the menu without cameras.
        if (inputName.find(*pattern) != std::string::npos)
            return true;
    }
    return false;
}

bool SameCamera(const QSGDeviceList::InputIterator& a, const QSGDeviceList::InputIterator& b)
{
    // The lengths are compared before the bytes, so "Cam" and "Cam 2" differ and memcmp reads only
    // the used part of each name. Whatever follows the name in the buffer is ignored, and so is
    // the input's name.
    return a.input == b.input && a.deviceName[0] == b.deviceName[0] &&
           std::memcmp(a.deviceName + 1, b.deviceName + 1, a.deviceName[0]) == 0;
}

} // namespace

NSUICamMenuController::NSUICamMenuController(QWidget* parent) : NSUITargetActionView(parent) {}

NSUICamMenuController::~NSUICamMenuController() = default;

void NSUICamMenuController::awakeFromNib()
{
    CoreVerify(mCameraMenuSeparator);
}

QString NSUICamMenuController::cameraDeviceInputName() const
{
    // Only a null title counts as missing; an empty but non-null string passes.
    CocoaXVerifyText(!_cameraDeviceInputName.isNull(), "_cameraDeviceInputName");
    return _cameraDeviceInputName;
}

void NSUICamMenuController::setCameraDeviceInputName(const QString& title)
{
    _cameraDeviceInputName = title;
}

void NSUICamMenuController::cameraSelectionChanged(QObject* sender)
{
    // A sender that is not a menu item yields an empty title, which is logged; the kept title
    // stays and the target hears nothing.
    const auto* item = qobject_cast<NSMenuItem*>(sender);
    const QString menuItemTitle = item != nullptr ? item->title() : QString();
    if (!CocoaXVerifyText(!menuItemTitle.isEmpty(), " code : menuItemTitle"))
        return;
    setCameraDeviceInputName(menuItemTitle);
    // The title is stored first because the target gets this controller and applies the title kept
    // in it. Picking the checked entry again is sent too; changeCameraGrabberDevice finds out that
    // nothing has to change.
    NSUITargetActionView::performTargetActionWithObject(NSObjectToVariant(this));
}

void NSUICamMenuController::updateForCameraGrabber(QCameraGrabberBase* cameraGrabber)
{
    NSMenuItem* separator = mCameraMenuSeparator.data();
    if (separator == nullptr || !separator->isSeparatorItem())
        return;
    NSMenu* cameraMenu = separator->menu();
    if (!CoreVerify(cameraMenu) || cameraGrabber == nullptr)
        return;
    // Deletion starts one past the separator: with the separator at index 4, items from 5 on go
    // and 0 to 4 stay. Items of other origin must therefore stand before the separator.
    NSMenu_DeleteItemsFromToEnd(cameraMenu,
                                static_cast<int>(cameraMenu->indexOfItem(separator)) + 1);
    // Emptied together with the menu items, so that a title from the old menu cannot be resolved
    // through a stale entry.
    mEntries.clear();

    const bool channelOpen = cameraGrabber->IsVideoChannelOpen();
    QSGDeviceList::InputIterator current;
    // The grabber is asked for its camera only while the channel is open. An open channel whose
    // camera cannot be read is treated like a closed one, with the mark on "No Camera".
    const bool hasCurrent = channelOpen && cameraGrabber->GetCurrentCamera(current);

    NSMenuItem* noCamera =
        cameraMenu->addItemWithTitle(noCameraTitle(), kCameraSelectionChanged, QString());
    noCamera->setTarget(this);
    noCamera->setState(hasCurrent ? NSOffState : NSOnState);
    // When there is a current camera, the title is set in the loop below, as its entry is reached.
    if (!hasCurrent)
        setCameraDeviceInputName(noCameraTitle());
    cameraMenu->addItem(NSMenuItem::separatorItem());

    QSGDeviceList deviceList;
    // On failure the menu keeps just "No Camera" and the separator, and mEntries stays empty.
    if (!CocoaXVerifyText(cameraGrabber->GetCameraInputList(deviceList),
                          " code : cameraGrabber->GetCameraInputList(deviceList)"))
        return;
    // Reserved from the start, because changeCameraGrabberDevice takes this title as the order to
    // close the camera.
    std::set<QString> titles{noCameraTitle()};
    QSGDeviceList::InputIterator it;
    for (bool more = deviceList.GetFirstInput(it); more; more = deviceList.GetNextInput(it)) {
        const std::string inputName = PascalBytes(it.inputName);
        if (IsExcluded(inputName))
            continue;
        // Webcams often call their one input alike: the device name tells them apart, and a
        // number whatever still repeats.
        const QString base = QString::fromUtf8(PascalBytes(it.deviceName)) + QStringLiteral(": ") +
                             QString::fromUtf8(inputName);
        QString title = base;
        // Three inputs that all give "Cam: Video" become "Cam: Video", "Cam: Video #2" and "Cam:
        // Video #3". Each candidate is looked up in the set, so a number already in use is passed
        // over. Numbers follow list order, so after a rebuild the same number may stand for
        // another camera.
        for (int n = 2; titles.count(title) != 0; ++n)
            title = base + QStringLiteral(" #") + QString::number(n);
        titles.insert(title);
        mEntries.push_back(Entry{title, it});

        NSMenuItem* entry = cameraMenu->addItemWithTitle(title, kCameraSelectionChanged, QString());
        entry->setTarget(this);
        const bool isCurrent = hasCurrent && SameCamera(it, current);
        entry->setState(isCurrent ? NSOnState : NSOffState);
        if (isCurrent)
            setCameraDeviceInputName(title);
    }
}

bool NSUICamMenuController::cameraOfEntry(QCameraGrabberBase* cameraGrabber, const QString& title,
                                          QSGDeviceList::InputIterator& camera) const
{
    // The grabber must not be null; changeCameraGrabberDevice has checked it. Titles in mEntries
    // are unique, so the first match settles the answer and a camera that is gone ends the search.
    for (const Entry& entry : mEntries) {
        if (entry.title != title)
            continue;
        // The list may have changed since the menu was built (a camera plugged in or out):
        // the camera is found again by its device name, which the list keeps unique, and input.
        QSGDeviceList deviceList;
        if (!cameraGrabber->GetActiveCameraDeviceList(deviceList))
            return false;
        QSGDeviceList::InputIterator it;
        for (bool more = deviceList.GetFirstInput(it); more; more = deviceList.GetNextInput(it)) {
            if (SameCamera(it, entry.camera)) {
                // The iterator from the new list is handed out, not the stored one, which came
                // from an older list. On failure `camera` is left untouched.
                camera = it;
                return true;
            }
        }
        return false;
    }
    return false;
}

bool NSUICamMenuController::changeCameraGrabberDevice(QCameraGrabberBase* cameraGrabber)
{
    const QString cameraDeviceInputName = _cameraDeviceInputName;
    if (!CocoaXVerifyText(!cameraDeviceInputName.isNull(), " code : cameraDeviceInputName") ||
        cameraGrabber == nullptr)
        return false;
    if (cameraDeviceInputName == noCameraTitle()) {
        // Auto-open is switched off before the close, so it is no longer active once the camera is
        // shut. This branch answers true even if the channel was closed already.
        cameraGrabber->SetAutoOpenCameraPluggedIn(false);
        cameraGrabber->CloseCameraInput();
        updateForCameraGrabber(cameraGrabber);
        return true;
    }

    // With the channel closed and B picked, the default camera A is opened, found to differ from
    // B, and switched. If the default is B itself there is no switch, but the opening alone makes
    // the answer true.
    bool changed = false;
    if (!cameraGrabber->IsVideoChannelOpen()) {
        // Opening counts as a change even when it fails: the menu is rebuilt to show the state.
        CoreX::Detail::VerifyOSErr(cameraGrabber->OpenCameraInput(nullptr), __func__, __FILE__,
                                   __LINE__, " code : cameraGrabber->OpenCameraInput()");
        changed = true;
    }
    // The channel's state decides here, not the result code of the opening.
    if (!CocoaXVerifyText(cameraGrabber->IsVideoChannelOpen(),
                          " code : cameraGrabber->IsVideoChannelOpen()")) {
        // Nothing opened: the menu shows the real state.
    } else {
        QSGDeviceList::InputIterator picked;
        if (CocoaXVerifyText(cameraOfEntry(cameraGrabber, cameraDeviceInputName, picked),
                             " code : [self cameraOfEntry:cameraDeviceInputName]")) {
            QSGDeviceList::InputIterator current;
            const bool hasCurrent = CocoaXVerifyText(cameraGrabber->GetCurrentCamera(current),
                                                     " code : cameraGrabber->GetCurrentCamera()");
            // A current camera that cannot be read also leads to a switch, since nothing shows
            // that the picked one is in use. A failed switch is logged and still counts as a
            // change, so that the rebuild shows what the grabber really uses.
            if (!hasCurrent || !SameCamera(current, picked)) {
                CoreVerifyOSErr(cameraGrabber->SwitchToCamera(picked));
                changed = true;
            }
        }
    }
    if (changed)
        updateForCameraGrabber(cameraGrabber);
    return changed;
}

bool NSUICamMenuController::useNextCameraGrabberDevice(QCameraGrabberBase* cameraGrabber)
{
    // The grabber picks the neighbour itself. The kept title follows through the rebuild, and the
    // controller's action is not sent.
    if (cameraGrabber == nullptr || !cameraGrabber->UseNextCamera())
        return false;
    updateForCameraGrabber(cameraGrabber);
    return true;
}

bool NSUICamMenuController::usePrevCameraGrabberDevice(QCameraGrabberBase* cameraGrabber)
{
    if (cameraGrabber == nullptr || !cameraGrabber->UsePrevCamera())
        return false;
    updateForCameraGrabber(cameraGrabber);
    return true;
}

NS_REGISTER_CLASS(NSUICamMenuController);

bool import_NSUICamMenuController()
{
    return import_NSUITargetActionView() && import_NSMenu_Mutex();
}
