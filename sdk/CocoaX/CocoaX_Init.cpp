/*
 * Checks at start-up that the view and window classes can be found by name at run time, and makes
 * the linker keep the bitmap modules. A missing class is reported but does not change the result.
 */
#include "CocoaX/CocoaX_Init.h"

#include "AppKit/NSObjCRuntime.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSBitmapImageRep_QuickSaveFile.h"

#include <string>

bool CocoaX_Init()
{
    // Links the quick-save module in, and with it the bitmap bridge.
    (void)import_NSBitmapImageRep_QuickSaveFile();
    static const char* const kClasses[] = {
        "NSColorWellWithAlpha",  "NSColorWellWithoutAlpha",      "NSUIColorContentView",
        "NSUIWhiteOpaqueView",   "NSUIGreyOpaqueView",           "NSUITransparentView",
        "NSUIGreyRoundRectView", "NSUIGreyStrokedRoundRectView", "NSUIWhiteRoundRectView",
        "NSUITransparentWindow", "NSUITransparentWindowView",
    };
    for (const char* name : kClasses) {
        // The report carries the name that failed, for example "[NSUITransparentView class]".
        const std::string text = std::string("[") + name + " class]";
        CocoaXVerifyText(NSClassFromString(QString::fromLatin1(name)) != nullptr, text.c_str());
    }
    return true;
}
