// Helpers of the layer box tests: a target that records the change reports the boxes send to
// the camera view, and small colour comparisons.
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

// Hears the view's change notifications and keeps (selector, object) for each.
class ViewRecorder : public QObject {
    Q_OBJECT
public:
    struct Call {
        QString selector;
        QPointer<QObject> object;
    };
    QList<Call> calls;

    Q_INVOKABLE void generatorLayerChanged(QObject* o) { record("generatorLayerChanged:", o); }
    Q_INVOKABLE void halftoneLayerChanged(QObject* o) { record("halftoneLayerChanged:", o); }
    Q_INVOKABLE void halftoneCameraLayerChanged(QObject* o)
    {
        record("halftoneCameraLayerChanged:", o);
    }
    Q_INVOKABLE void dividerLayerChanged(QObject* o) { record("dividerLayerChanged:", o); }
    Q_INVOKABLE void backgroundLayerChanged(QObject* o) { record("backgroundLayerChanged:", o); }
    Q_INVOKABLE void videoSourceChanged(QObject* o) { record("videoSourceChanged:", o); }
    Q_INVOKABLE void videoStillImageChanged(QObject* o) { record("videoStillImageChanged:", o); }
    Q_INVOKABLE void cameraGrabToRecentImageWell(QObject* o)
    {
        record("cameraGrabToRecentImageWell:", o);
    }

    int count(const QString& selector) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.selector == selector ? 1 : 0;
        return n;
    }

private:
    void record(const char* selector, QObject* object)
    {
        calls.append(Call{QString::fromLatin1(selector), object});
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
