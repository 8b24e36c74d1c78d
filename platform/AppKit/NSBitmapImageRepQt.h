// Bridges between bitmap representations and Qt pictures, for code that already works in Qt
// (tests, the other stand-ins). Qt's QSize, QPoint and QRect share their names with the
// system's QuickDraw values, so this header never meets the QuickTime classes in one file.
#pragma once

#include "AppKit/NSBitmapImageRep.h"

#include <QImage>

#include <memory>

// A representation holding a copy of the picture, laid out as imageRepWithData describes.
// Null for a null picture.
std::shared_ptr<NSBitmapImageRep> NSBitmapImageRepFromQImage(const QImage& image);

// A copy of the representation's pixels as ARGB32 (premultiplied when the representation is);
// a null QImage for 16-bit samples or an empty representation.
QImage NSBitmapImageRepToQImage(const NSBitmapImageRep& rep);
