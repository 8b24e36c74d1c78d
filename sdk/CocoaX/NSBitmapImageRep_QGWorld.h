// A pixel world that aliases a bitmap representation's pixels, holding the representation for
// as long as the alias exists. The alias never owns the pixels. Main thread only.
#pragma once

#include "AppKit/NSBitmapImageRep.h"
#include "QClasses/QGWorld.h"

#include <memory>

class NSBitmapImageRepGWorld : public QGWorld {
public:
    // No world and no representation.
    NSBitmapImageRepGWorld() = default;
    ~NSBitmapImageRepGWorld();

    // Holds `rep` (even when a later step fails) and becomes an alias over its pixels with its
    // row bytes, at its size in points truncated, or at its pixel size where the point size is
    // larger (the alias never reaches past the pixels). Layouts: 8-bit grey as format 40, 24-bit
    // RGB as 24, 32-bit with 4 samples as 32 (reported unless the format is exactly
    // NSAlphaFirstBitmapFormat). False, reported, for a null representation, no pixels, any other
    // layout or a size the world cannot take.
    bool Construct(std::shared_ptr<NSBitmapImageRep> rep);
    // Disposes the alias, then lets go of the representation.
    void Destruct();

    const std::shared_ptr<NSBitmapImageRep>& GetBitmapImageRep() const { return mBitmapImageRep; }

    // The pixel-world format for a representation's layout, 0 when it has none.
    static OSType PixelFormatFromBitmapImageRep(const NSBitmapImageRep* inBitmapImageRep);

private:
    std::shared_ptr<NSBitmapImageRep> mBitmapImageRep;
};

// Link-in function; answers import_NSImage_CocoaX().
bool import_NSBitmapImageRep_QGWorld();
