// Helpers of the control tests: a recorder of target-actions, a watcher of the debug log, and
// a grab of a widget saved for people to look at.
#pragma once

#include "AppKit/NSObjCRuntime.h"
#include "CoreX/CoreMachDebug.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace ControlTest {

// Records every action it hears, with the sender and the value it carried.
class Recorder : public QObject {
    Q_OBJECT
public:
    struct Call {
        QString selector;
        QPointer<QObject> sender;
        QVariant value;
    };
    QList<Call> calls;
    // Run inside each call (for tests that look at the sender's state at that moment).
    std::function<void(QObject*)> onCall;

    Q_INVOKABLE void takeValue(const QVariant& value) { record("takeValue:", value); }
    Q_INVOKABLE void sliderChanged(QObject* sender) { record("sliderChanged:", sender); }
    Q_INVOKABLE void buttonClicked(QObject* sender) { record("buttonClicked:", sender); }
    Q_INVOKABLE void resetBoxControls(QObject* sender) { record("resetBoxControls:", sender); }
    Q_INVOKABLE void changedBoxControls(QObject* sender) { record("changedBoxControls:", sender); }

    int count(const QString& selector) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.selector == selector ? 1 : 0;
        return n;
    }

private:
    void record(const char* selector, const QVariant& value)
    {
        QObject* sender = NSVariantToObject(value);
        calls.append(Call{QString::fromLatin1(selector), sender, value});
        if (onCall)
            onCall(sender);
    }
    void record(const char* selector, QObject* sender)
    {
        calls.append(Call{QString::fromLatin1(selector), sender, NSObjectToVariant(sender)});
        if (onCall)
            onCall(sender);
    }
};

// Watches the debug log from the moment it is made; the Logs folder is created for it.
class LogWatch {
public:
    LogWatch()
    {
        const char* state = std::getenv("XDG_STATE_HOME");
        std::filesystem::create_directories(state);
        CoreMachDebugLogResetForTesting();
        CoreMachDebugLogClassInitialize();
        mPath = CoreMachDebugLogFilePath();
        std::error_code error;
        mStart = std::filesystem::exists(mPath) ? std::filesystem::file_size(mPath, error) : 0;
    }
    // What was logged since.
    std::string text() const
    {
        std::ifstream in(mPath);
        std::stringstream all;
        all << in.rdbuf();
        const std::string whole = all.str();
        return whole.size() > mStart ? whole.substr(mStart) : std::string();
    }
    bool contains(const std::string& needle) const
    {
        return text().find(needle) != std::string::npos;
    }

private:
    std::string mPath;
    std::uintmax_t mStart = 0;
};

// Runs the queued sends (one event pass, and the deferred deletes).
inline void RunEventPass()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Grabs the widget and saves it under the test's temporary folder as `name`.png; returns the
// picture (ARGB32).
inline QImage GrabAndSave(QWidget& widget, const char* name)
{
    const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    static const std::string folder = TessamoTest::MakeTempFolder("grabs");
    const std::string path = folder + "/" + name + ".png";
    picture.save(QString::fromStdString(path));
    if (const char* keep = std::getenv("TESSAMO_KEEP_GRABS"))
        picture.save(QString::fromUtf8(keep) + "/" + name + ".png");
    return picture;
}

// A mouse move with the left button held, as Qt delivers during a drag (to the widget that
// took the press).
inline void DragTo(QWidget* widget, QPoint pos)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Channel distance of two colours (largest of the four).
inline int ColorDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace ControlTest
