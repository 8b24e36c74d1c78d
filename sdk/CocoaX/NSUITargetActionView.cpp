/*
 * Sends a view's action to its target. Both the free functions and the class's two methods end in
 * targetActionWithObject_waitUntilDone, which reads target and action by selector, so a view of
 * another class can use it too. Performing and queueing differ only in the wait flag passed on.
 */
#include "CocoaX/NSUITargetActionView.h"

#include "CocoaX/CocoaXVerify.h"

void targetActionWithObject_waitUntilDone(QObject* view, const NSArg& object, bool wait)
{
    // Tested first so that a view without target-action support passes silently, while one that
    // has it but left it unset reaches the logged checks.
    if (!respondsToSelector(view, SEL("action")) || !respondsToSelector(view, SEL("target")))
        return;
    QObject* target = NSVariantToObject(performSelector(view, SEL("target")));
    const SEL action = performSelector(view, SEL("action")).value<SEL>();
    if (!CocoaXVerifyText(target != nullptr, "[self target]"))
        return;
    if (!CocoaXVerifyText(!action.isNull(), " code : [self action]"))
        return;
    performSelectorOnMainThread(target, action, object, wait);
}

void performTargetActionWithObject(QObject* view, const NSArg& object)
{
    targetActionWithObject_waitUntilDone(view, object, true);
}

void queueTargetActionWithObject(QObject* view, const NSArg& object)
{
    targetActionWithObject_waitUntilDone(view, object, false);
}

NSUITargetActionView::NSUITargetActionView(QWidget* parent) : NSControl(parent) {}

NSUITargetActionView::~NSUITargetActionView() = default;

// The leading :: is needed because this member hides the free function of the same name.
void NSUITargetActionView::performTargetActionWithObject(const QVariant& object)
{
    ::performTargetActionWithObject(this, object);
}

void NSUITargetActionView::queueTargetActionWithObject(const QVariant& object)
{
    ::queueTargetActionWithObject(this, object);
}

NS_REGISTER_CLASS(NSUITargetActionView);

bool import_category_NSUIControlTarget()
{
    return true;
}

bool import_NSUITargetActionView()
{
    return import_category_NSUIControlTarget();
}
