/*
 * Builds a log-file name from the given format and the main bundle's identifier and leaves it in
 * the static sPathName.
 */
#include "CoreX/CoreDebugBundleLogFileName.h"

#include "CoreFoundation/CFBundle.h"
#include "CoreX/CoreMachDebug.h"

#include <string>

char CoreDebugBundleLogFileName::sPathName[1024];

CoreDebugBundleLogFileName::CoreDebugBundleLogFileName(const char* format)
{
    // Runs ahead of the null test, so a null format still selects this output.
    CoreMachDebugLogSetUseLogger(kCoreLogOutput_ASL);
    if (format == nullptr)
        return;
    CFStringRef identifier = CFBundleGetIdentifier(CFBundleGetMainBundle());
    char representation[1024];
    if (identifier == nullptr ||
        !CFStringGetFileSystemRepresentation(identifier, representation, sizeof(representation)))
        return;
    // The format is filled by hand: the identifier comes from the host and may hold '%', and
    // only one "%s" is expected.
    std::string name;
    bool filled = false;
    for (const char* p = format; *p != '\0'; ++p) {
        // Tested before "%s", so that "%%s" gives a literal "%s".
        if (p[0] == '%' && p[1] == '%') {
            name.push_back('%');
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !filled) {
            name += representation;
            filled = true;
            ++p;
        } else {
            name.push_back(*p);
        }
    }
    // One byte is kept back because std::string::copy writes no NUL.
    const std::size_t n = name.size() < sizeof(sPathName) - 1 ? name.size() : sizeof(sPathName) - 1;
    name.copy(sPathName, n);
    sPathName[n] = '\0';
}
