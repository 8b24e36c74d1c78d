/*
 * Builds and converts file names held as counted 16-bit units, and converts text between a
 * script's encoding, UTF-8 and UTF-16. The Construct overloads bring their source to 16-bit units,
 * copy them in, set the length, then mark the guard words and write a terminating zero; IsValid
 * checks those last two. Names given in a script's encoding go through a temporary
 * LUnicodeTextConverter, the other conversions through TCFString or CoreUnicode. The converter
 * creates its handles at construction and keeps the first setup error, which the script text calls
 * return when their handle is missing.
 */
#include "CoreX/LHFSUnicodeName.h"

#include "CoreX/CoreMachDebug.h"
#include "CoreX/TCFString.h"

#include <cstring>
#include <vector>

namespace {

// Known values placed in mGuard by MarkOverflow; finding anything else there later means that the
// object's memory was overwritten.
constexpr UInt16 kGuard0 = 0xBAAD;
constexpr UInt16 kGuard1 = 0xDEAD;

} // namespace

LHFSUnicodeName::LHFSUnicodeName()
{
    Empty();
}

// When Construct fails the name stays empty and the validity check is skipped, so one failure is
// not followed by a second check on the same name. The other converting constructors work alike.
LHFSUnicodeName::LHFSUnicodeName(kSpecialName name)
{
    if (!CoreVerify(Construct(name)))
        return;
    CoreVerify(IsValid());
}

LHFSUnicodeName::LHFSUnicodeName(const HFSUniStr255& copyOf)
{
    if (CoreVerify(Construct(copyOf)))
        CoreVerify(IsValid());
}

LHFSUnicodeName::LHFSUnicodeName(const char* utf8)
{
    if (CoreVerify(Construct(utf8)))
        CoreVerify(IsValid());
}

LHFSUnicodeName::LHFSUnicodeName(const std::string& utf8)
{
    if (CoreVerify(Construct(utf8)))
        CoreVerify(IsValid());
}

LHFSUnicodeName::LHFSUnicodeName(const unsigned short* utf16)
{
    if (CoreVerify(Construct(utf16)))
        CoreVerify(IsValid());
}

LHFSUnicodeName::LHFSUnicodeName(const wchar_t* wide)
{
    if (CoreVerify(Construct(wide)))
        CoreVerify(IsValid());
}

// The cast to the base type picks the HFSUniStr255 overload of Construct, which copies only the
// units in use and writes fresh guard words instead of copying them.
LHFSUnicodeName::LHFSUnicodeName(const LHFSUnicodeName& copyOf) : HFSUniStr255()
{
    if (CoreVerify(Construct(static_cast<const HFSUniStr255&>(copyOf))))
        CoreVerify(IsValid());
}

LHFSUnicodeName& LHFSUnicodeName::operator=(const LHFSUnicodeName& copyOf)
{
    if (this != &copyOf && CoreVerify(Construct(static_cast<const HFSUniStr255&>(copyOf))))
        CoreVerify(IsValid());
    return *this;
}

LHFSUnicodeName& LHFSUnicodeName::operator=(const HFSUniStr255& copyOf)
{
    if (CoreVerify(Construct(copyOf)))
        CoreVerify(IsValid());
    return *this;
}

// Last chance to notice that the guard words were overwritten during the object's life.
LHFSUnicodeName::~LHFSUnicodeName()
{
    CoreVerify(IsMarked());
}

void LHFSUnicodeName::Empty()
{
    length = 0;
    std::memset(unicode, 0, sizeof(unicode));
    MarkOverflow();
}

void LHFSUnicodeName::set_length(short in_length)
{
    CoreVerify(in_length < kMaxLength);
    length = static_cast<UInt16>(in_length);
}

// The terminator needs one free unit after the name, so a name with `length` equal to kMaxLength
// gets none and the result is false.
bool LHFSUnicodeName::NullTerminateIt()
{
    bool fOk = false;
    if (CoreVerify(fOk = (length < kMaxLength)))
        unicode[length] = 0;
    return fOk;
}

bool LHFSUnicodeName::ConstructPostfix()
{
    MarkOverflow();
    return NullTerminateIt();
}

void LHFSUnicodeName::MarkOverflow()
{
    mGuard[0] = kGuard0;
    mGuard[1] = kGuard1;
}

bool LHFSUnicodeName::IsMarked() const
{
    return mGuard[0] == kGuard0 && mGuard[1] == kGuard1;
}

bool LHFSUnicodeName::IsNullTerminated() const
{
    // The array has 255 units, indexes 0 to 254, so the length test must come first: at length 255
    // there is no unit left to look at.
    return length < 255 && unicode[length] == 0;
}

bool LHFSUnicodeName::IsValid() const
{
    return IsMarked() && IsNullTerminated();
}

bool LHFSUnicodeName::Construct(kSpecialName name)
{
    // Emptied before the lookup, so a failed lookup or an unknown value leaves a valid empty name
    // instead of the old one.
    Empty();
    HFSUniStr255 fork{};
    switch (name) {
    case kSpecialNameNone:
        return true;
    case kSpecialNameDataFork:
        if (CoreVerifyOSErr(FSGetDataForkName(&fork)) != noErr)
            return false;
        return Construct(fork);
    case kSpecialNameResourceFork:
        if (CoreVerifyOSErr(FSGetResourceForkName(&fork)) != noErr)
            return false;
        return Construct(fork);
    default:
        return false;
    }
}

bool LHFSUnicodeName::Construct(const HFSUniStr255& copyOf)
{
    // A self-copy must leave here, because Empty below would wipe the source. The assignment from
    // HFSUniStr255 relies on this, as it makes no self test of its own.
    if (&copyOf == this)
        return IsValid();
    Empty();
    if (!CoreVerify(copyOf.length <= kMaxLength))
        return false;
    std::memcpy(unicode, copyOf.unicode, copyOf.length * sizeof(UniChar));
    set_length(static_cast<short>(copyOf.length));
    ConstructPostfix();
    return true;
}

// Shared last step of the pointer overloads. They call Empty first, so the units after the copied
// ones are zero, and a refused length leaves the name empty.
bool LHFSUnicodeName::ConstructUnits(const unsigned short* units, std::size_t in_length)
{
    if (!CoreVerify(in_length <= kMaxLength))
        return false;
    std::memcpy(unicode, units, in_length * sizeof(UniChar));
    set_length(static_cast<short>(in_length));
    ConstructPostfix();
    return true;
}

bool LHFSUnicodeName::Construct(const char* utf8)
{
    Empty();
    if (!CoreVerifyNil(utf8))
        return false;
    HFSUniStr255 converted{};
    if (!CoreVerify(ConvertFileName(utf8, converted)))
        return false;
    // The converted text sits in a local, so this object is written only after the conversion has
    // succeeded.
    return ConstructUnits(converted.unicode, converted.length);
}

bool LHFSUnicodeName::Construct(const std::string& utf8)
{
    // Passing c_str means that the name ends at the first zero byte, even when the string holds
    // more after it.
    return Construct(utf8.c_str());
}

bool LHFSUnicodeName::Construct(const unsigned char* pascal)
{
    Empty();
    if (!CoreVerifyNil(pascal))
        return false;
    HFSUniStr255 converted{};
    // Without a script argument the Pascal bytes are read as MacRoman; the overload below takes
    // the script from the caller.
    if (!CoreVerify(TCFString::ToUnicode(pascal, converted, kCFStringEncodingMacRoman)))
        return false;
    return ConstructUnits(converted.unicode, converted.length);
}

bool LHFSUnicodeName::Construct(const unsigned char* pascal, ScriptCode script)
{
    Empty();
    HFSUniStr255 converted{};
    if (!CoreVerify(ConvertFileName(pascal, script, converted)))
        return false;
    return Construct(converted);
}

bool LHFSUnicodeName::Construct(const unsigned short* in_file_name)
{
    Empty();
    // `in_file_name` must not point into this object's own `unicode`, which Empty has just zeroed.
    if (!CoreVerify(in_file_name != nullptr))
        return false;
    std::size_t in_length = 0;
    // The count may go one past kMaxLength, so an overlong name is refused by ConstructUnits
    // rather than silently cut to fit.
    while (in_file_name[in_length] != 0 && in_length <= static_cast<std::size_t>(kMaxLength))
        ++in_length;
    // An empty source gives false, although the name is left validly empty.
    if (in_length == 0)
        return false;
    return ConstructUnits(in_file_name, in_length);
}

bool LHFSUnicodeName::Construct(const wchar_t* in_file_name)
{
    Empty();
    if (!CoreVerify(in_file_name != nullptr))
        return false;
    CoreUnicode::string_t<wchar_t, unsigned short> units(in_file_name);
    if (units.length() == 0)
        return false;
    // The length limit applies to the converted 16-bit units, not to the count of wide characters
    // passed in.
    return ConstructUnits(units.c_str(), units.length());
}

bool LHFSUnicodeName::operator==(const HFSUniStr255& other) const
{
    return Identical(this, &other);
}

// Compares exact units with no case folding or normalization: "é" as the single unit 00E9 differs
// from "e" followed by the combining accent 0301. Two null pointers are equal, one null is not.
bool LHFSUnicodeName::Identical(const HFSUniStr255* a, const HFSUniStr255* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    // Keeps memcmp inside the 255-unit arrays even if both lengths are damaged in the same way.
    const std::size_t n = a->length <= 255 ? a->length : 255;
    return a->length == b->length && std::memcmp(a->unicode, b->unicode, n * sizeof(UniChar)) == 0;
}

bool LHFSUnicodeName::GetUnixPath(std::string& utf8) const
{
    utf8.clear();
    if (length == 0)
        return true;
    if (!CoreVerify(IsNullTerminated()))
        return false;
    return TCFString::FromUnicode(*this, utf8, kCFStringEncodingUTF8);
}

bool LHFSUnicodeName::GetUnixPath(std::wstring& wide) const
{
    wide.clear();
    if (length == 0)
        return true;
    // The conversion below gets only a pointer and finds the end by the zero unit, so an
    // unterminated name has to be refused first.
    if (!CoreVerify(IsNullTerminated()))
        return false;
    CoreUnicode::string_t<unsigned short, wchar_t> widened(unicode);
    wide.assign(widened.c_str(), widened.length());
    return true;
}

bool LHFSUnicodeName::ConvertFileName(const std::string& utf8, HFSUniStr255& out)
{
    return TCFString::ToUnicode(utf8.c_str(), out, kCFStringEncodingUTF8);
}

bool LHFSUnicodeName::ConvertFileName(const unsigned char* pascal, ScriptCode script,
                                      HFSUniStr255& out)
{
    out.length = 0;
    // Exceptions from building or running the converter end here, so callers see a plain false.
    try {
        if (!CoreVerifyNil(pascal))
            return false;
        LUnicodeTextConverter converter(script, GetSystemRegion());
        const OSStatus status = converter.TextToUnicode(pascal, out);
        bool fOk = false;
        CoreVerify(fOk = (status == noErr));
        return fOk;
    } catch (...) {
        return false;
    }
}

// Built on the first call and kept until the program ends, so callers may hold its address, as
// LFileFork does when it opens the data fork.
const LHFSUnicodeName& LHFSUnicodeName::sDataFork()
{
    static const LHFSUnicodeName name(kSpecialNameDataFork);
    return name;
}

const LHFSUnicodeName& LHFSUnicodeName::sResourceFork()
{
    static const LHFSUnicodeName name(kSpecialNameResourceFork);
    return name;
}

LUnicodeTextConverter::LUnicodeTextConverter(ScriptCode script, RegionCode region)
{
    // The pointers must be null before the setup, which begins with DeleteCurrentConverters and
    // would otherwise dispose of whatever values they held.
    InitEmpty();
    InitUnicodeTextConverter(script, region);
}

LUnicodeTextConverter::LUnicodeTextConverter(TextEncoding hint)
{
    InitEmpty();
    InitUnicodeTextConverter(hint);
}

LUnicodeTextConverter::~LUnicodeTextConverter()
{
    // The two TEC converters are released here because DeleteCurrentConverters covers only the
    // four script text handles.
    if (mUnicodeToUTF8 != nullptr)
        TECDisposeConverter(mUnicodeToUTF8);
    if (mUTF8ToUnicode != nullptr)
        TECDisposeConverter(mUTF8ToUnicode);
    DeleteCurrentConverters();
}

void LUnicodeTextConverter::InitEmpty()
{
    mUTF8ToTextInfo = nullptr;
    mUnicodeToTextInfo = nullptr;
    mTextToUTF8Info = nullptr;
    mTextToUnicodeInfo = nullptr;
    mUTF8ToUnicode = nullptr;
    mUnicodeToUTF8 = nullptr;
}

void LUnicodeTextConverter::DeleteCurrentConverters()
{
    if (mUTF8ToTextInfo != nullptr)
        DisposeUnicodeToTextInfo(&mUTF8ToTextInfo);
    if (mUnicodeToTextInfo != nullptr)
        DisposeUnicodeToTextInfo(&mUnicodeToTextInfo);
    if (mTextToUTF8Info != nullptr)
        DisposeTextToUnicodeInfo(&mTextToUTF8Info);
    if (mTextToUnicodeInfo != nullptr)
        DisposeTextToUnicodeInfo(&mTextToUnicodeInfo);
}

void LUnicodeTextConverter::InitUnicodeTextConverter(ScriptCode script, RegionCode region)
{
    TextEncoding encoding = 0;
    OSStatus status =
        UpgradeScriptInfoToTextEncoding(script, kTextLanguageDontCare, region, nullptr, &encoding);
    // paramErr is taken as a script and region that do not go together: it is logged, then the
    // lookup is repeated with any region allowed.
    if (status == paramErr) {
        CoreVerify(status != paramErr);
        status = UpgradeScriptInfoToTextEncoding(script, kTextLanguageDontCare, kTextRegionDontCare,
                                                 nullptr, &encoding);
    }
    // A failed lookup still sets up converters, for encoding 0, so the conversion calls can work.
    if (status != noErr)
        encoding = 0;
    InitUnicodeTextConverter(encoding);
    // Put back after the call above, which resets mInitStatus and would hide the lookup error.
    if (status != noErr)
        mInitStatus = status;
}

// Creates four handles, to and from script text for both UTF-8 and 16-bit Unicode. One mapping
// record serves them all, with only its Unicode format switched halfway. The mapping uses the HFS
// Plus rules and canonical decomposition, so an accented letter such as "é" comes out as "e" plus
// a combining accent.
void LUnicodeTextConverter::InitUnicodeTextConverter(TextEncoding hint)
{
    DeleteCurrentConverters();
    mInitStatus = noErr;
    const TextEncodingBase base = GetTextEncodingBase(hint);
    UnicodeMapping mapping{};
    mapping.otherEncoding = CreateTextEncoding(base, kTextEncodingDefaultVariant, 0);
    mapping.mappingVersion = kUnicodeUseHFSPlusMapping;
    mapping.unicodeEncoding = CreateTextEncoding(
        kTextEncodingUnicodeV2_0, kUnicodeCanonicalDecompVariant, kUnicodeUTF8Format);
    OSStatus status = CreateTextToUnicodeInfo(&mapping, &mTextToUTF8Info);
    if (status == noErr)
        status = CreateUnicodeToTextInfo(&mapping, &mUTF8ToTextInfo);
    if (status == noErr) {
        mapping.unicodeEncoding = CreateTextEncoding(
            kTextEncodingUnicodeV2_0, kUnicodeCanonicalDecompVariant, kUnicode16BitFormat);
        status = CreateTextToUnicodeInfo(&mapping, &mTextToUnicodeInfo);
    }
    if (status == noErr)
        status = CreateUnicodeToTextInfo(&mapping, &mUnicodeToTextInfo);
    // The four handles are kept together or not at all: if the third fails, the first two are
    // released too. The later script text calls then find null and return this status.
    if (!CoreVerify(status == noErr)) {
        DeleteCurrentConverters();
        mInitStatus = status;
    }
    const TextEncoding utf8 = CreateTextEncoding(kTextEncodingUnicodeDefault,
                                                 kTextEncodingDefaultVariant, kUnicodeUTF8Format);
    const TextEncoding utf16 = CreateTextEncoding(kTextEncodingUnicodeDefault,
                                                  kTextEncodingDefaultVariant, kUnicode16BitFormat);
    // These converters do not depend on `hint`, so a second setup keeps the existing ones. They
    // are also created when the script text handles failed, so UTF8ToUnicode and UnicodeToUTF8 can
    // still work.
    if (mUTF8ToUnicode == nullptr)
        CoreVerifyOSErr(TECCreateConverter(&mUTF8ToUnicode, utf8, utf16));
    if (mUnicodeToUTF8 == nullptr)
        CoreVerifyOSErr(TECCreateConverter(&mUnicodeToUTF8, utf16, utf8));
}

OSStatus LUnicodeTextConverter::TextToUnicodeBytes(const void* bytes, ByteCount length,
                                                   HFSUniStr255& out)
{
    out.length = 0;
    if (mTextToUnicodeInfo == nullptr)
        return mInitStatus != noErr ? mInitStatus : OSStatus{paramErr};
    ByteCount read = 0;
    ByteCount written = 0;
    const OSStatus status = ConvertFromTextToUnicode(
        mTextToUnicodeInfo, length, bytes, kUnicodeLooseMappingsMask, 0, nullptr, nullptr, nullptr,
        sizeof(out.unicode), &read, &written, out.unicode);
    // The converter reports bytes and the name counts units: 10 bytes written give a length of 5.
    // This is set before the status is looked at, so after an error `out` can hold the part
    // already converted.
    out.length = static_cast<UInt16>(written / 2);
    CoreVerify(status == noErr);
    return status;
}

OSStatus LUnicodeTextConverter::TextToUnicode(const std::string& text, HFSUniStr255& out)
{
    return TextToUnicodeBytes(text.data(), static_cast<ByteCount>(text.size()), out);
}

OSStatus LUnicodeTextConverter::TextToUnicode(const unsigned char* pascal, HFSUniStr255& out)
{
    out.length = 0;
    if (!CoreVerifyNil(pascal))
        return paramErr;
    // A Pascal string starts with its length byte: for 3, 'a', 'b', 'c' this passes three bytes
    // starting at the 'a'.
    return TextToUnicodeBytes(pascal + 1, pascal[0], out);
}

OSStatus LUnicodeTextConverter::UTF8ToUnicode(const std::string& utf8, HFSUniStr255& out)
{
    out.length = 0;
    if (mUTF8ToUnicode == nullptr)
        return paramErr;
    ByteCount read = 0;
    ByteCount written = 0;
    const OSStatus status =
        TECConvertText(mUTF8ToUnicode, reinterpret_cast<ConstTextPtr>(utf8.data()),
                       static_cast<ByteCount>(utf8.size()), &read,
                       reinterpret_cast<TextPtr>(out.unicode), sizeof(out.unicode), &written);
    // As above, bytes become units, and a partial result stays in `out` on error.
    out.length = static_cast<UInt16>(written / 2);
    CoreVerifyOSErr(status);
    return status;
}

OSStatus LUnicodeTextConverter::UnicodeToUTF8(const HFSUniStr255& name, std::string& utf8)
{
    utf8.clear();
    if (mUnicodeToUTF8 == nullptr)
        return paramErr;
    const std::size_t units = name.length <= 255 ? name.length : 255;
    // Five bytes for each unit is more than UTF-8 needs, since one 16-bit unit takes at most
    // three. The extra byte keeps the buffer from being empty: 3 units give 16 bytes, 0 units give
    // 1.
    std::vector<UInt8> buffer(units * 5 + 1);
    ByteCount read = 0;
    ByteCount written = 0;
    const OSStatus status =
        TECConvertText(mUnicodeToUTF8, reinterpret_cast<ConstTextPtr>(name.unicode),
                       static_cast<ByteCount>(units * 2), &read, buffer.data(),
                       static_cast<ByteCount>(buffer.size()), &written);
    utf8.assign(reinterpret_cast<const char*>(buffer.data()), written);
    CoreVerifyOSErr(status);
    return status;
}

namespace {

// Converts with a growing output: starts at `initial` bytes and grows by the input's size each
// time the converter reports a full buffer.
template <class Convert>
OSStatus GrowingConvert(std::size_t initial, std::size_t growth, std::string& out, Convert convert)
{
    std::vector<UInt8> buffer(initial > 0 ? initial : 1);
    for (;;) {
        ByteCount written = 0;
        const OSStatus status =
            convert(buffer.data(), static_cast<ByteCount>(buffer.size()), &written);
        // Each retry converts the whole input again into the larger buffer, so nothing has to be
        // joined. With an input of 4 bytes and an equal start, the sizes go 4, 8, 12. Zero growth
        // must stop the loop, because the buffer would never get larger.
        if (status == kTECOutputBufferFullStatus && growth > 0) {
            buffer.resize(buffer.size() + growth);
            continue;
        }
        // Other errors also end here, and whatever was written by then is handed over with the
        // status.
        out.assign(reinterpret_cast<const char*>(buffer.data()), written);
        return status;
    }
}

} // namespace

OSStatus LUnicodeTextConverter::UTF8ToText(const std::string& utf8, std::string& text)
{
    text.clear();
    if (mUTF8ToTextInfo == nullptr)
        return mInitStatus != noErr ? mInitStatus : OSStatus{paramErr};
    // Script text is seldom longer than its UTF-8 form, so the input size is the first guess and
    // growth covers the rest.
    return GrowingConvert(
        utf8.size(), utf8.size(), text, [&](UInt8* out, ByteCount size, ByteCount* written) {
            ByteCount read = 0;
            return ConvertFromUnicodeToText(mUTF8ToTextInfo, static_cast<ByteCount>(utf8.size()),
                                            utf8.data(), kUnicodeLooseMappingsMask, 0, nullptr,
                                            nullptr, nullptr, size, &read, written, out);
        });
}

OSStatus LUnicodeTextConverter::UnicodeToText(const HFSUniStr255& name, std::string& text)
{
    text.clear();
    if (mUnicodeToTextInfo == nullptr)
        return mInitStatus != noErr ? mInitStatus : OSStatus{paramErr};
    // Limits a damaged length to the array; the converter is then given `units * 2`, as it counts
    // bytes.
    const std::size_t units = name.length <= 255 ? name.length : 255;
    return GrowingConvert(units, units, text, [&](UInt8* out, ByteCount size, ByteCount* written) {
        ByteCount read = 0;
        return ConvertFromUnicodeToText(mUnicodeToTextInfo, static_cast<ByteCount>(units * 2),
                                        name.unicode, kUnicodeLooseMappingsMask, 0, nullptr,
                                        nullptr, nullptr, size, &read, written, out);
    });
}

OSStatus LUnicodeTextConverter::TextToUTF8(const std::string& text, std::string& utf8)
{
    utf8.clear();
    if (mTextToUTF8Info == nullptr)
        return mInitStatus != noErr ? mInitStatus : OSStatus{paramErr};
    // Starts with five output bytes for each input byte, as UTF-8 with split accents can be much
    // longer than the source: 10 bytes of text start with 50 and grow by 10.
    return GrowingConvert(
        text.size() * 5, text.size(), utf8, [&](UInt8* out, ByteCount size, ByteCount* written) {
            ByteCount read = 0;
            return ConvertFromTextToUnicode(mTextToUTF8Info, static_cast<ByteCount>(text.size()),
                                            text.data(), kUnicodeLooseMappingsMask, 0, nullptr,
                                            nullptr, nullptr, size, &read, written, out);
        });
}
