#include "AppKit/NSCell.h"

#include "AppKit/NSUserDefaults.h"

#include <QLocale>

NSControlTint NSCurrentControlTint()
{
    const int tint = NSUserDefaults::standardUserDefaults()->integerForKey(
        QStringLiteral("AppleAquaColorVariant"));
    if (tint == NSGraphiteControlTint || tint == NSBlueControlTint || tint == NSClearControlTint)
        return static_cast<NSControlTint>(tint);
    return NSBlueControlTint;
}

QColor NSColorForControlTint(int tint)
{
    switch (tint) {
    case NSBlueControlTint:
        return QColor::fromRgbF(0.22f, 0.46f, 0.84f, 1.0f);
    case NSGraphiteControlTint:
        return QColor::fromRgbF(0.50f, 0.54f, 0.59f, 1.0f);
    case NSClearControlTint:
        return QColor::fromRgbF(0.85f, 0.85f, 0.85f, 0.3f);
    default:
        return NSColorForControlTint(NSCurrentControlTint());
    }
}

bool NSSendActionToTarget(const SEL& action, QObject* target, QObject* sender)
{
    if (target == nullptr || action.isNull() || !respondsToSelector(target, action))
        return false;
    return NSInvokeSelector(target, action, {NSArg(sender)});
}

NSCell::NSCell(QObject* parent) : QObject(parent) {}

NSCell::~NSCell() = default;

void NSCell::setState(int state)
{
    if (state == NSMixedState && !mAllowsMixedState)
        state = NSOnState;
    else if (state != NSMixedState && state != NSOffState)
        state = NSOnState;
    mState = state;
}

int NSCell::intValue() const
{
    return static_cast<int>(doubleValue());
}

float NSCell::floatValue() const
{
    return static_cast<float>(doubleValue());
}

double NSCell::doubleValue() const
{
    bool ok = false;
    const QVariant value = objectValue();
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}

QString NSCell::stringValue() const
{
    const QVariant value = objectValue();
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

void NSCell::setIntValue(int value)
{
    setObjectValue(value);
}

void NSCell::setFloatValue(float value)
{
    setObjectValue(static_cast<double>(value));
}

void NSCell::setDoubleValue(double value)
{
    setObjectValue(value);
}

void NSCell::setStringValue(const QString& value)
{
    setObjectValue(value);
}

void NSCell::drawWithFrame(const QRectF&, QPainter&, QWidget*) const {}

void NSCell::startTracking(const QPointF& point, const QRectF& frame)
{
    mHighlighted = frame.contains(point);
}

void NSCell::continueTracking(const QPointF& point, const QRectF& frame)
{
    mHighlighted = frame.contains(point);
}

void NSCell::stopTracking(const QPointF&, const QRectF&, bool inside)
{
    mHighlighted = false;
    if (inside)
        sendAction(mControlView ? static_cast<QObject*>(mControlView.data()) : this);
}

bool NSCell::sendAction(QObject* sender)
{
    return NSSendActionToTarget(mAction, mTarget.data(), sender);
}
