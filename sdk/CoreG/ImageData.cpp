/*
 * Finds resources in the main bundle and reports failures through CoreVerify; the UTF-8 overload
 * converts its name and calls the CFString one, while the open methods only report and return
 * false.
 */
#include "CoreG/ImageData.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreX/CoreMachDebug.h"

namespace CoreGraphics {

CFURLRef ImageData::ResourceURL(CFStringRef name, CFStringRef extension)
{
    CFURLRef resourceURL =
        CFBundleCopyResourceURL(CFBundleGetMainBundle(), name, extension, nullptr);
    CoreVerify(resourceURL);
    return resourceURL;
}

CFURLRef ImageData::ResourceURL(const char* name, CFStringRef extension)
{
    // A null name skips the conversion and is reported by the check below.
    CFStringRef utf8_filename =
        name ? CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8) : nullptr;
    if (!CoreVerify(utf8_filename))
        return nullptr;
    CFURLRef result = ResourceURL(utf8_filename, extension);
    CFRelease(utf8_filename);
    return result;
}

bool ImageData::OpenURL(CFURLRef)
{
    CoreVerify(false);
    return false;
}

bool ImageData::OpenResource(const char*, CFStringRef)
{
    CoreVerify(false);
    return false;
}

} // namespace CoreGraphics
