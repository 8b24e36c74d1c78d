/*
 * Looks up a main bundle resource through CoreFoundation and returns its path as a QString,
 * releasing the CoreFoundation objects it made.
 */
#include "AppKit/NSBundleResource.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreFoundation/CFString.h"

QString NSBundleResourcePath(const QString& name, const char* type)
{
    const QByteArray utf8 = name.toUtf8();
    CFStringRef cfName =
        CFStringCreateWithCString(nullptr, utf8.constData(), kCFStringEncodingUTF8);
    CFStringRef cfType = CFStringCreateWithCString(nullptr, type, kCFStringEncodingUTF8);
    // A string that could not be made skips the lookup, leaving url null and the path empty.
    CFURLRef url = cfName != nullptr && cfType != nullptr
                       ? CFBundleCopyResourceURL(CFBundleGetMainBundle(), cfName, cfType, nullptr)
                       : nullptr;
    const QString path =
        url != nullptr ? QString::fromStdString(CFStandIn::URLPath(url)) : QString();
    // CFRelease must not be given null.
    if (url != nullptr)
        CFRelease(url);
    if (cfType != nullptr)
        CFRelease(cfType);
    if (cfName != nullptr)
        CFRelease(cfName);
    return path;
}
