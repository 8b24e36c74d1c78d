// File Manager Unicode names with overrun guards, and text-encoding conversion for them.
#pragma once

#include "Carbon/Files.h"
#include "Carbon/TextEncoding.h"

#include <string>

// An HFSUniStr255 followed by two guard units (0xBAAD, 0xDEAD) and kept NUL-terminated, so
// that overruns are noticed and the units can be read as a terminated string. A name holds at
// most 253 units and a 0 unit; 254 units are accepted with warnings (the terminator is then the
// array's last unit).
class LHFSUnicodeName : public HFSUniStr255 {
public:
    static constexpr short kMaxLength = 254;
    enum kSpecialName : int {
        kSpecialNameNone = 0,
        kSpecialNameDataFork = 256,
        kSpecialNameResourceFork = 257,
    };

    LHFSUnicodeName();
    explicit LHFSUnicodeName(kSpecialName name);
    explicit LHFSUnicodeName(const HFSUniStr255& copyOf);
    explicit LHFSUnicodeName(const char* utf8);
    explicit LHFSUnicodeName(const std::string& utf8);
    explicit LHFSUnicodeName(const unsigned short* utf16);
    explicit LHFSUnicodeName(const wchar_t* wide);
    LHFSUnicodeName(const LHFSUnicodeName& copyOf);
    LHFSUnicodeName& operator=(const LHFSUnicodeName& copyOf);
    LHFSUnicodeName& operator=(const HFSUniStr255& copyOf);
    // Reports an overwritten guard unit.
    ~LHFSUnicodeName();

    // Each Construct empties the name first; false (logged) when the source is refused.
    bool Construct(kSpecialName name);
    // A name longer than 254 units is refused: the name stays empty and false is given.
    bool Construct(const HFSUniStr255& copyOf);
    // Text longer than 254 units is refused rather than cut.
    bool Construct(const char* utf8);
    bool Construct(const std::string& utf8);
    // A Pascal string read as Mac Roman.
    bool Construct(const unsigned char* pascal);
    // A Pascal string in the encoding of `script`; only Roman converts.
    bool Construct(const unsigned char* pascal, ScriptCode script);
    bool Construct(const unsigned short* utf16);
    // Characters beyond U+FFFF become surrogate pairs (two units each).
    bool Construct(const wchar_t* wide);

    void Empty();
    void set_length(short length);
    bool NullTerminateIt();
    bool ConstructPostfix();
    void MarkOverflow();
    bool IsMarked() const;
    bool IsNullTerminated() const;
    bool IsValid() const;

    // Equal lengths and units, byte for byte (no case folding, no normalisation).
    bool operator==(const HFSUniStr255& other) const;
    static bool Identical(const HFSUniStr255* a, const HFSUniStr255* b);

    bool GetUnixPath(std::string& utf8) const;
    bool GetUnixPath(std::wstring& wide) const;

    static bool ConvertFileName(const std::string& utf8, HFSUniStr255& out);
    static bool ConvertFileName(const unsigned char* pascal, ScriptCode script, HFSUniStr255& out);

    static const LHFSUnicodeName& sDataFork();
    static const LHFSUnicodeName& sResourceFork();

    UInt16 mGuard[2];

private:
    bool ConstructUnits(const unsigned short* units, std::size_t count);
};

// Converts between text in a script's encoding, UTF-8 and UTF-16, with the File Manager's
// decomposed Unicode form.
class LUnicodeTextConverter {
public:
    LUnicodeTextConverter(ScriptCode script, RegionCode region);
    explicit LUnicodeTextConverter(TextEncoding hint);
    LUnicodeTextConverter(const LUnicodeTextConverter&) = delete;
    LUnicodeTextConverter& operator=(const LUnicodeTextConverter&) = delete;
    ~LUnicodeTextConverter();

    void InitEmpty();
    void InitUnicodeTextConverter(ScriptCode script, RegionCode region);
    void InitUnicodeTextConverter(TextEncoding hint);
    void DeleteCurrentConverters();

    // Each gives the converter's status (noErr on success); a converter whose encoding is not
    // supported gives the status its set-up failed with.
    OSStatus TextToUnicode(const std::string& text, HFSUniStr255& out);
    OSStatus TextToUnicode(const unsigned char* pascal, HFSUniStr255& out);
    OSStatus UTF8ToUnicode(const std::string& utf8, HFSUniStr255& out);
    OSStatus UnicodeToUTF8(const HFSUniStr255& name, std::string& utf8);
    OSStatus UTF8ToText(const std::string& utf8, std::string& text);
    OSStatus UnicodeToText(const HFSUniStr255& name, std::string& text);
    OSStatus TextToUTF8(const std::string& text, std::string& utf8);

    UnicodeToTextInfo mUTF8ToTextInfo;
    UnicodeToTextInfo mUnicodeToTextInfo;
    TextToUnicodeInfo mTextToUTF8Info;
    TextToUnicodeInfo mTextToUnicodeInfo;
    TECObjectRef mUTF8ToUnicode;
    TECObjectRef mUnicodeToUTF8;

private:
    OSStatus TextToUnicodeBytes(const void* bytes, ByteCount length, HFSUniStr255& out);

    OSStatus mInitStatus = noErr;
};
