#include "CocoaX/CocoaX_Init.h"

#include "AppKit/NSObjCRuntime.h"
#include "CocoaX/CocoaXVerify.h"
#include "CocoaX/NSBitmapImageRep_QGWorld.h"

#include <string>

bool CocoaX_Init()
{
    // The quick-save module links the bitmap bridge in; until it is part of the toolkit, the
    // bridge is linked directly.
    (void)import_NSBitmapImageRep_QGWorld();
    static const char* const kClasses[] = {
        "NSColorWellWithAlpha",  "NSColorWellWithoutAlpha",      "NSUIColorContentView",
        "NSUIWhiteOpaqueView",   "NSUIGreyOpaqueView",           "NSUITransparentView",
        "NSUIGreyRoundRectView", "NSUIGreyStrokedRoundRectView", "NSUIWhiteRoundRectView",
        "NSUITransparentWindow", "NSUITransparentWindowView",
    };
    for (const char* name : kClasses) {
        const std::string text = std::string("[") + name + " class]";
        CocoaXVerifyText(NSClassFromString(QString::fromLatin1(name)) != nullptr, text.c_str());
    }
    return true;
}
