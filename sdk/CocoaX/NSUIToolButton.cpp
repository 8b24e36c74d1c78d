#include "CocoaX/NSUIToolButton.h"

#include "CocoaX/CocoaXVerify.h"

#include <QPainter>

NSUIToolButton::NSUIToolButton(QWidget* parent) : NSButton(parent)
{
    initCellAttributes(buttonCell());
}

bool NSUIToolButton::setDefaultCellAttributes(NSButtonCell* buttonCell)
{
    if (!CocoaXVerifyText(buttonCell != nullptr, "buttonCell"))
        return false;
    buttonCell->setBezelStyle(NSShadowlessSquareBezelStyle);
    buttonCell->setImagePosition(NSImageOnly);
    buttonCell->setBezeled(false);
    buttonCell->setBordered(false);
    buttonCell->setTitle(QString());
    buttonCell->setHighlightsBy(NSNoCellMask);
    buttonCell->setShowsStateBy(NSNoCellMask);
    buttonCell->setCellAttribute(NSCellLightsByBackground, 0);
    buttonCell->setCellAttribute(NSCellLightsByGray, 0);
    buttonCell->setCellAttribute(NSCellLightsByContents, 0);
    return true;
}

bool NSUIToolButton::hasOnlyOneImage() const
{
    return alternateImage().isNull();
}

void NSUIToolButton::initCellAttributes(NSButtonCell* buttonCell)
{
    CocoaXVerifyText(setDefaultCellAttributes(buttonCell),
                     " code : [NSUIToolButton setDefaultCellAttributes:buttonCell]");
}

NSUIToggleButton::NSUIToggleButton(QWidget* parent) : NSUIToolButton(parent)
{
    initToggleAttributes(buttonCell());
}

void NSUIToggleButton::initToggleAttributes(NSButtonCell* buttonCell)
{
    buttonCell->setCellAttribute(NSCellLightsByContents, 1);
    buttonCell->setCellAttribute(NSCellChangesContents, 1);
}

NSUIOvalToolButton::NSUIOvalToolButton(QWidget* parent) : NSUIToolButton(parent) {}

void NSUIOvalToolButton::drawRect(const QRectF& rect, QPainter& painter)
{
    if (hasOnlyOneImage())
        drawBackground(rect, state(), painter);
    NSUIToolButton::drawRect(rect, painter);
}

void NSUIOvalToolButton::drawBackground(const QRectF& rect, int state, QPainter& painter)
{
    QColor fill = state != 0 ? NSColorForControlTint(NSCurrentControlTint())
                             : QColor::fromRgbF(0.1f, 0.1f, 0.1f);
    fill.setAlphaF(0.8f);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect);
    painter.restore();
}

NS_REGISTER_CLASS(NSUIToolButton);
NS_REGISTER_CLASS(NSUIToggleButton);
NS_REGISTER_CLASS(NSUIOvalToolButton);

bool import_NSUIToolButton()
{
    return true;
}
