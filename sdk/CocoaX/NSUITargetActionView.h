// Target-action views and the one rule by which toolkit controls report a change.
//
// A report is a selector sent to a listener on the main thread: either waiting (a direct call,
// done when the send returns) or queued (run from a later event pass, after the caller has
// returned, and dropped when the listener has been destroyed by then). Targets are never owned:
// a destroyed target reads as nil.
//
// Main thread only.
#pragma once

#include "AppKit/NSControl.h"

// The category on any view that answers `target` and `action` (by selector):
// performTargetActionWithObject: sends the view's action to its target with `object`, waiting;
// queueTargetActionWithObject: the same, queued. A view that answers neither does nothing and
// logs nothing; a nil target logs "[self target]", a null action " code : [self action]", and
// nothing is sent.
void performTargetActionWithObject(QObject* view, const NSArg& object);
void queueTargetActionWithObject(QObject* view, const NSArg& object);
void targetActionWithObject_waitUntilDone(QObject* view, const NSArg& object, bool wait);

// A control view that keeps its own target and action (the control's, not retained). The
// design's initialiser hook is the subclass's constructor, which runs after this one.
class NSUITargetActionView : public NSControl {
    Q_OBJECT
public:
    explicit NSUITargetActionView(QWidget* parent = nullptr);
    ~NSUITargetActionView() override;

    // The category's sends, answering their selectors (the object as a Foundation value).
    Q_INVOKABLE void performTargetActionWithObject(const QVariant& object);
    Q_INVOKABLE void queueTargetActionWithObject(const QVariant& object);
};

// Link-in functions.
bool import_category_NSUIControlTarget();
bool import_NSUITargetActionView();
