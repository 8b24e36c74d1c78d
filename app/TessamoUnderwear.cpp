/*
 * Registers the view class and builds instances whose width and height both stretch with the view
 * that holds them.
 */
#include "app/TessamoUnderwear.h"

NS_REGISTER_CLASS(TessamoUnderwear);

TessamoUnderwear::TessamoUnderwear(NSRect frame, QWidget* parent)
    : NSUIGreyOpaqueView(frame, parent)
{
}

TessamoUnderwear::~TessamoUnderwear() = default;

TessamoUnderwear* TessamoUnderwear_Build(NSRect frame, QWidget* parent)
{
    auto* view = new TessamoUnderwear(frame, parent);
    view->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    return view;
}
