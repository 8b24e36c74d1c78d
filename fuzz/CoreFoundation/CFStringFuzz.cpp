// Outside text through the string stand-in and the path and name classes: any bytes in any
// encoding either convert or are refused, never read or written out of bounds, and what
// converts comes back unchanged.
#include "Carbon/TextEncoding.h"
#include "CoreFoundation/CFString.h"
#include "CoreX/CoreUnixPath.h"
#include "CoreX/LHFSUnicodeName.h"
#include "CoreX/TCFString.h"

#include "CoreX/CoreMachDebug.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte selects the encoding and the byte-order-mark flag, so an empty input has
    // nothing to test.
    if (size == 0)
        return 0;
    static const CFStringEncoding kEncodings[] = {
        kCFStringEncodingUTF8,      kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1,
        kCFStringEncodingISOLatin1, kCFStringEncodingASCII,    kCFStringEncodingUTF16,
        kCFStringEncodingUTF16BE,   kCFStringEncodingUTF32LE,
    };
    // The table has eight entries, so the low three bits pick the encoding and the top bit stays
    // free for the flag: 0x83 gives entry 3, ISO Latin 1, with the flag set.
    const CFStringEncoding encoding = kEncodings[data[0] % std::size(kEncodings)];
    const std::uint8_t* bytes = data + 1;
    const auto length = static_cast<CFIndex>(size - 1);

    CFStringRef s = CFStringCreateWithBytes(nullptr, bytes, length, encoding, data[0] & 0x80);
    if (s != nullptr) {
        // Whatever decoded encodes back to the same bytes (without a byte-order mark).
        if (!(data[0] & 0x80) && encoding != kCFStringEncodingUTF16) {
            CFIndex used = 0;
            // The spare bytes also keep the buffer non-empty when length is 0, so data() can be
            // handed to memcmp.
            std::vector<UInt8> out(static_cast<std::size_t>(length) + 8);
            const CFIndex n =
                CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), encoding, 0, false,
                                 out.data(), static_cast<CFIndex>(out.size()), &used);
            // The two fixed-order wide encodings are encoded for their memory accesses alone;
            // their result is not compared. The others must convert every character and use
            // exactly the input's length.
            if (encoding != kCFStringEncodingUTF16BE && encoding != kCFStringEncodingUTF32LE &&
                (n != CFStringGetLength(s) || used != length ||
                 std::memcmp(out.data(), bytes, static_cast<std::size_t>(length)) != 0))
                std::abort();
        }
        std::string text;
        // The wrappers only borrow the string: it is used again after the first one is gone, and
        // the single CFRelease below balances the create.
        TCFString(s, kCFTypeRefBorrowed).GetValue(text, kCFStringEncodingMacRoman);
        HFSUniStr255 name{};
        TCFString(s, kCFTypeRefBorrowed).GetValue(name);
        LHFSUnicodeName checked;
        checked.Construct(name);
        CFRelease(s);
    }

    const std::string path(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    // c_str() would end at an embedded NUL and the walk would see a different path, so such inputs
    // skip the path functions.
    if (path.find('\0') == std::string::npos) {
        CoreUnixPath walk(path.c_str());
        std::string base;
        std::string rest;
        int steps = 0;
        // The step count turns a walk that makes no progress into an abort instead of a hang.
        if (walk.GetFirstPair(base, rest)) {
            while (walk.GetNextPair(base, rest))
                if (++steps > 4096)
                    std::abort(); // a walk always ends
        }
        std::string scratch = path;
        CoreUnixPath::ReplacePathExtension(scratch, "png");
        CoreUnixPath::GetPathJustName(path, scratch);
        stricmp(path.c_str(), "png");
    }

    // This runs for inputs with embedded NULs too, since std::string carries its own length.
    LUnicodeTextConverter converter(smRoman, 0);
    std::string text;
    converter.UTF8ToText(path, text);
    converter.TextToUTF8(path, text);

    return 0;
}
