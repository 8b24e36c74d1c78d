// An image holder with look-ups of the application bundle's resources.
#pragma once

#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"
#include "CoreGraphics/CGImage.h"

namespace CoreGraphics {

class ImageData {
public:
    ImageData() = default;
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;
    ~ImageData() { CGImageRelease(mImage); }

    // The main bundle's resource `name`.`extension` (caller releases); a missing resource is
    // reported and gives null.
    static CFURLRef ResourceURL(CFStringRef name, CFStringRef extension);
    // The same with a UTF-8 name.
    static CFURLRef ResourceURL(const char* name, CFStringRef extension);

    // Loading images is not offered: both report and answer false.
    bool OpenURL(CFURLRef url);
    bool OpenResource(const char* name, CFStringRef extension);

    CGImageRef GetCGImage() const { return mImage; }

private:
    CGImageRef mImage = nullptr;
};

} // namespace CoreGraphics
