// Bitmap representations made from drawing contexts, and a drawing context over a
// representation's pixels. Main thread only.
#pragma once

#include "AppKit/NSBitmapImageRep.h"
#include "CoreG/BitmapContext.h"

#include <memory>

// Describes `self` as 32-bit alpha-first, premultiplied ARGB of the context's width, height and
// row bytes over `bitmapData`, after copying the context's pixels (row bytes x height) into it
// when it is not the context's own memory. The memory is not owned by the representation.
// Callers pass 32-bit ARGB contexts; null (reported) for a context that is not constructed or
// whose rows do not hold 32-bit pixels, and for null memory.
NSBitmapImageRep* initWithBitmapContext(NSBitmapImageRep& self,
                                        CoreGraphics::BitmapContext* context, void* bitmapData);
// The same over the context's own pixels, which the representation shares: the context must
// outlive it, and later drawing shows through.
NSBitmapImageRep* initWithBitmapContext(NSBitmapImageRep& self,
                                        CoreGraphics::BitmapContext* context);

class NSBitmapImageRepContext;

// context->Construct(self).
bool constructContext(const std::shared_ptr<NSBitmapImageRep>& self,
                      NSBitmapImageRepContext* context);

// A representation that owns a copy of a context's pixels, from the C heap, freed with it.
class NSBitmapImageRepFreeData : public NSBitmapImageRep {
public:
    ~NSBitmapImageRepFreeData() override;

    // A new representation holding a copy of the context's pixels (row bytes x height): it
    // keeps showing the picture of the moment it was made. Null, reported, when there is no
    // memory or the context cannot be described.
    static std::shared_ptr<NSBitmapImageRepFreeData>
    bitmapWithContext(CoreGraphics::BitmapContext* context);

    // The pixels never change hands: a copy is the receiver itself, and there is no mutable one.
    std::shared_ptr<NSBitmapImageRepFreeData> copyWithZone();
    std::shared_ptr<NSBitmapImageRepFreeData> mutableCopyWithZone() { return nullptr; }
};

// A bitmap context that draws straight into a representation's pixels. It holds the
// representation from Construct until Destruct. Images made of it read the representation's
// pixels and must not outlive it.
class NSBitmapImageRepContext : public CoreGraphics::BitmapContext {
public:
    NSBitmapImageRepContext() = default;
    ~NSBitmapImageRepContext() override;

    // Holds `inBitmapImageRep` (even when a later step fails) and builds the context over its
    // pixels: its size in points truncated, or its pixel size where the point size is larger;
    // its row bytes; the type from BitmapTypeFromBitmapImageRep. False, reported, for a null
    // representation, a layout without a type, or no rows.
    bool Construct(std::shared_ptr<NSBitmapImageRep> inBitmapImageRep);
    // The base's Destruct, then lets go of the representation.
    void Destruct();

    const std::shared_ptr<NSBitmapImageRep>& GetBitmapImageRep() const { return mBitmapImageRep; }

    // 8-bit grey, 32-bit ARGB (4 samples) or 32-bit XRGB (3 samples); BitmapType_None otherwise.
    static int BitmapTypeFromBitmapImageRep(const NSBitmapImageRep* inBitmapImageRep);

protected:
    // The representation's own pixels; the size is not used.
    void* CreateImageData(std::uint32_t size) override;
    // Nothing: the representation owns its pixels.
    void DeleteImageData(void* bytes) override;
    void (*OrphanedImageDataReleaser() const)(void*) override;

private:
    std::shared_ptr<NSBitmapImageRep> mBitmapImageRep;
};

// Link-in function; true.
bool import_NSBitmapImageRep_CGContext();
