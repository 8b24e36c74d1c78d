// Helpers of the application's widget tests: the recorder of the reports the boxes send (to the
// camera view or any other target), and small colour comparisons.
#pragma once

#include "../sdk/CocoaX/ControlTestSupport.h"

#include "AppKit/NSObjCRuntime.h"
#include "CoreG/CoreGeometry.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>

#include <gtest/gtest.h>

namespace LayerBoxTest {

// The one recorder of the application's widget tests: it answers the boxes' and sliders'
// reports (ControlTest::Recorder) and also the camera view's change notifications, keeping
// (selector, sender) for each.
class ViewRecorder : public ControlTest::Recorder {
    Q_OBJECT
public:
    Q_INVOKABLE void generatorLayerChanged(QObject* o) { note("generatorLayerChanged:", o); }
    Q_INVOKABLE void halftoneLayerChanged(QObject* o) { note("halftoneLayerChanged:", o); }
    Q_INVOKABLE void halftoneCameraLayerChanged(QObject* o)
    {
        note("halftoneCameraLayerChanged:", o);
    }
    Q_INVOKABLE void dividerLayerChanged(QObject* o) { note("dividerLayerChanged:", o); }
    Q_INVOKABLE void backgroundLayerChanged(QObject* o) { note("backgroundLayerChanged:", o); }
    Q_INVOKABLE void videoSourceChanged(QObject* o) { note("videoSourceChanged:", o); }
    Q_INVOKABLE void videoStillImageChanged(QObject* o) { note("videoStillImageChanged:", o); }
    Q_INVOKABLE void cameraGrabToRecentImageWell(QObject* o)
    {
        note("cameraGrabToRecentImageWell:", o);
    }

private:
    void note(const char* selector, QObject* object)
    {
        calls.append(Call{QString::fromLatin1(selector), object, NSObjectToVariant(object)});
        if (onCall)
            onCall(object);
    }
};

inline ::testing::AssertionResult ColorNear(const CoreGeometry::color_4D& actual,
                                            const CoreGeometry::color_4D& expected,
                                            float tolerance = 1e-4f)
{
    const float a[] = {actual.red, actual.green, actual.blue, actual.alpha};
    const float e[] = {expected.red, expected.green, expected.blue, expected.alpha};
    for (int i = 0; i < 4; ++i)
        if (!(std::abs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "colour (" << actual.red << ", " << actual.green << ", " << actual.blue
                   << ", " << actual.alpha << ") expected (" << expected.red << ", "
                   << expected.green << ", " << expected.blue << ", " << expected.alpha << ")";
    return ::testing::AssertionSuccess();
}

// Lets a slider take values outside the range its builder gave it (the clamps under test are
// the box's, not the slider's).
template <class Slider>
void Widen(Slider* slider, double lo, double hi)
{
    slider->setAllowsTickMarkValuesOnly(false);
    slider->setMinValue(lo);
    slider->setMaxValue(hi);
}

// Drops `data` on the widget as the desktop does: an enter, then the drop. Answers whether the
// drop was taken.
inline bool DropOn(QWidget& widget, QMimeData& data)
{
    const QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&widget, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&widget, &drop);
    return drop.isAccepted();
}

} // namespace LayerBoxTest
