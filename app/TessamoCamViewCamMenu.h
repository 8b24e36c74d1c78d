// The camera menu controller as the camera view's camera-menu outlet: the view hands its grabber
// over when the camera changed (the menu is rebuilt from it) and when the user picked an entry
// (the controller applies its kept pick). The controller is held weakly: once it is destroyed
// the view's requests do nothing and answer NO. Main thread only.
#pragma once

#include "app/TessamoCamViewOutlets.h"

#include "CocoaX/NSUICamMenuController.h"
#include "engine/QNSViewForCamera.h"

#include <QPointer>

class TessamoCamViewCamMenu final : public TSCamMenuControllerOutlet {
public:
    explicit TessamoCamViewCamMenu(NSUICamMenuController* controller = nullptr)
        : mController(controller)
    {
    }

    NSUICamMenuController* controller() const { return mController.data(); }
    void setController(NSUICamMenuController* controller) { mController = controller; }

    void updateForCameraGrabber(QNSViewForCamera& grabber) override
    {
        if (mController != nullptr)
            mController->updateForCameraGrabber(&grabber);
    }

    // `item` is what the controller's action carried (the controller itself); the pick the
    // controller keeps is the one applied, so the item adds nothing.
    bool changeCameraGrabberDevice(QNSViewForCamera& grabber, const QVariant& item) override
    {
        (void)item;
        return mController != nullptr && mController->changeCameraGrabberDevice(&grabber);
    }

private:
    QPointer<NSUICamMenuController> mController;
};
