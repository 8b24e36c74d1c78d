// The broadcast control as the camera view's broadcast outlet: each frame the tick hands over
// goes to the control, which publishes it while it is broadcasting. The control is held weakly:
// once it is destroyed frames go nowhere. Main thread only.
#pragma once

#include "app/TessamoCamViewOutlets.h"

#include "QVDigitizer/NSUICamBroadcastControl.h"

#include <QPointer>

class TessamoCamViewBroadcast final : public TSBroadcastOutlet {
public:
    explicit TessamoCamViewBroadcast(NSUICamBroadcastControl* control = nullptr) : mControl(control)
    {
    }

    NSUICamBroadcastControl* control() const { return mControl.data(); }
    void setControl(NSUICamBroadcastControl* control) { mControl = control; }

    void broadcastFrame(CoreGraphics::BitmapContext& frame) override
    {
        if (mControl != nullptr)
            mControl->broadcastFrame(frame);
    }

private:
    QPointer<NSUICamBroadcastControl> mControl;
};
