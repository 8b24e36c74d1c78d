/*
 * Turns a POSIX path, FSSpec, FSRef or LFSRef into one checked file name, then forwards queries
 * and edits to the LFSRef in m_filename. The Construct overloads for those sources drop the old
 * name, fill in the new one and finish in IsConstructed, which tries both conversions. Copying
 * another XFileName skips that check. The constructors and assignments discard the result, so a
 * caller who needs to know whether they worked must ask IsConstructed afterwards.
 */
#include "CoreX/XFileName.h"

#include "CoreX/CoreMachDebug.h"

#include <string>

namespace {

constexpr OSType kBinaryType = FOUR_CHAR_CODE("BINA");

} // namespace

LFSSpec::LFSSpec(const XFileName& fileName)
{
    // The fields get defined values first, because a failed Construct is ignored here and may
    // leave them as they are. A zero length byte makes name an empty Pascal string.
    vRefNum = 0;
    parID = 0;
    name[0] = 0;
    (void)Construct(fileName);
}

bool LFSSpec::Construct(const XFileName& fileName)
{
    return Construct(fileName.m_filename);
}

XFileName::XFileName(const XFileName& copyOf) : m_filename(copyOf.m_filename) {}

XFileName::XFileName(const XFileName* copyOf)
{
    // A null pointer is reported and leaves m_filename as its default constructor made it.
    if (CoreVerifyNil(copyOf))
        m_filename = copyOf->m_filename;
}

XFileName::XFileName(const char* unixPath)
{
    (void)Construct(unixPath);
}

XFileName::XFileName(const FSSpec* spec, const char* name)
{
    (void)Construct(spec, name);
}

XFileName::XFileName(const FSRef* ref)
{
    (void)Construct(ref);
}

XFileName::XFileName(const LFSRef& ref)
{
    (void)Construct(ref);
}

bool XFileName::Construct(const XFileName& copyOf)
{
    m_filename = copyOf.m_filename;
    return true;
}

bool XFileName::Construct(const char* unixPath)
{
    m_filename.Empty();
    if (!CoreVerifyNil(unixPath))
        return false;
    // The outcome of this call is only reported. The return value comes from IsConstructed, so a
    // path that parses but has no FSSpec form still gives false.
    CoreVerify(m_filename.Construct(unixPath));
    return CoreVerify(IsConstructed());
}

bool XFileName::Construct(const FSSpec* spec)
{
    return Construct(spec, nullptr);
}

bool XFileName::Construct(const FSSpec* spec, const char* name)
{
    m_filename.Empty();
    if (!CoreVerifyNil(spec))
        return false;
    std::string path;
    if (CoreVerifyOSErr(FSSpecMakePath(spec, path)) != noErr)
        return false;
    if (name != nullptr) {
        // The root already ends in a slash. "/" with "Users" gives "/Users" and "/tmp" with "a"
        // gives "/tmp/a"; without the test the first would become "//Users".
        if (path != "/")
            path += '/';
        path += name;
    }
    CoreVerify(m_filename.Construct(path.c_str()));
    return CoreVerify(IsConstructed());
}

bool XFileName::Construct(const FSRef* ref)
{
    m_filename.Empty();
    if (!CoreVerifyNil(ref))
        return false;
    CoreVerify(m_filename.Construct(ref));
    return CoreVerify(IsConstructed());
}

bool XFileName::Construct(const LFSRef& ref)
{
    m_filename.Empty();
    if (!CoreVerify(ref.IsValid()))
        return false;
    m_filename = ref;
    return CoreVerify(IsConstructed());
}

bool XFileName::Construct(const FSRef* parent, const char* relativeName)
{
    m_filename.Empty();
    if (!CoreVerifyNil(parent))
        return false;
    FSRef item{};
    if (FSRef_ConstructFromParentAndRelativeName(item, *parent, relativeName) != noErr)
        return false;
    // The found item goes through the FSRef overload, so it gets the same final check as every
    // other source. If the lookup above fails, the name stays empty.
    return Construct(&item);
}

XFileName& XFileName::operator=(const XFileName& copyOf)
{
    if (this != &copyOf)
        m_filename = copyOf.m_filename;
    return *this;
}

XFileName& XFileName::operator=(const XFileName* copyOf)
{
    // Null is a legal way to clear the name here and is not reported, unlike in the constructor
    // that takes a pointer.
    if (copyOf == nullptr)
        m_filename.Empty();
    else
        *this = *copyOf;
    return *this;
}

XFileName& XFileName::operator=(const FSSpec* spec)
{
    (void)Construct(spec);
    return *this;
}

XFileName& XFileName::operator=(const FSRef* ref)
{
    (void)Construct(ref);
    return *this;
}

XFileName& XFileName::operator=(const LFSRef& ref)
{
    (void)Construct(ref);
    return *this;
}

bool XFileName::IsConstructed() const
{
    // Asks m_filename directly instead of using this class's getters, which would wrap each
    // failure in CoreVerify. The path and the spec are built only to see whether the conversions
    // succeed, then dropped.
    if (!m_filename.IsValid())
        return false;
    std::string path;
    if (!m_filename.GetUnixPath(path))
        return false;
    LFSSpec spec;
    return spec.Construct(m_filename);
}

bool XFileName::GetSystemRepresentation(LFSSpec& spec) const
{
    return CoreVerify(spec.Construct(m_filename));
}

bool XFileName::GetSystemRepresentation(LUnixPath& path) const
{
    return GetUnixPath(path);
}

bool XFileName::GetSystemRepresentation(LFSRef& ref) const
{
    // The caller's ref is overwritten even when the result is false.
    ref = LFSRef(m_filename, true);
    return ref.IsValid();
}

bool XFileName::GetUnixPath(LUnixPath& path) const
{
    return CoreVerify(m_filename.GetUnixPath(path));
}

bool XFileName::GetUnixPath(std::string& path) const
{
    return CoreVerify(m_filename.GetUnixPath(path));
}

bool XFileName::FileExists() const
{
    return m_filename.FileExists();
}

bool XFileName::GetFileTypeCreator(OSType& type, OSType& creator) const
{
    return CoreVerify(m_filename.GetFileTypeCreator(type, creator));
}

bool XFileName::SetFileTypeCreator(OSType type, OSType creator) const
{
    return CoreVerify(m_filename.SetFileTypeCreator(type, creator));
}

bool XFileName::GetDateTimeCreated(LUTCDateTime& date) const
{
    return CoreVerify(m_filename.GetDateTimeCreated(date.Date()));
}

bool XFileName::GetDateTimeModified(LUTCDateTime& date) const
{
    return CoreVerify(m_filename.GetDateTimeModified(date.Date()));
}

// This and the three edits below change m_filename in place and do not run IsConstructed again.
bool XFileName::ReplaceFolder(const LFSRef& folder)
{
    return CoreVerify(m_filename.ReplaceFolder(folder));
}

bool XFileName::ReplaceJustName(const char* name)
{
    return CoreVerify(m_filename.ReplaceJustName(name));
}

bool XFileName::ReplaceExtension(const char* ext)
{
    return CoreVerify(m_filename.ReplaceExtension(ext));
}

bool XFileName::AddExtension(const char* ext)
{
    return CoreVerify(m_filename.AddExtension(ext));
}

bool XFileName::GetParentFolder(LFSRef& folder) const
{
    return CoreVerify(m_filename.GetParentFolder(folder));
}

bool XFileName::GetJustName(std::string& name) const
{
    return CoreVerify(m_filename.GetJustName(name));
}

bool XFileName::RenameFile(const char* newName) const
{
    // The copy takes whatever the rename does to an LFSRef, which lets this method be const.
    LFSRef copy(m_filename);
    return CoreVerify(copy.RenameFile(newName));
}

bool XFileName::DeleteFile() const
{
    LFSRef copy(m_filename);
    return CoreVerify(copy.FileDelete());
}

const char* XFileName::NameOf() const
{
    // Static storage keeps the returned pointer usable after the call. A failed conversion gives
    // an empty string, never null, so the result can go straight into a log format.
    static std::string sName;
    if (!m_filename.GetUnixPath(sName))
        sName.clear();
    return sName.c_str();
}

std::FILE* XFileName::fopen(const char* mode) const
{
    LFSSpec spec;
    if (!CoreVerify(GetSystemRepresentation(spec)))
        return nullptr;
    std::FILE* stream = MAC_fopen(&spec, mode, kBinaryType, kBinaryType, nullptr);
    CoreVerifyNil(stream);
    return stream;
}

bool XFileName::IsOlderThan(const XFileName& other) const
{
    LUTCDateTime mine, theirs;
    // Equal dates give false here and in IsNewerThan too, so a false result does not mean that
    // this file is newer.
    if (!GetDateTimeModified(mine) || !other.GetDateTimeModified(theirs))
        return false;
    return mine.IsEarlierThan(theirs);
}

bool XFileName::IsNewerThan(const XFileName& other) const
{
    LUTCDateTime mine, theirs;
    if (!GetDateTimeModified(mine) || !other.GetDateTimeModified(theirs))
        return false;
    return mine.IsLaterThan(theirs);
}

OSErr XFileName::FSRef_ConstructFromParentAndRelativeName(FSRef& out, const FSRef& parent,
                                                          const char* utf8Name)
{
    LHFSUnicodeName name;
    // The null test must come first, as it keeps a null pointer from reaching name.Construct.
    if (!CoreVerify(utf8Name != nullptr && name.Construct(utf8Name)))
        return -1;
    return CoreVerifyOSErr(FSMakeFSRefUnicode(&parent, name.length, name.unicode, 0, &out));
}

// Creator comes before type here, the reverse of GetFileTypeCreator and SetFileTypeCreator. Both
// parameters are OSType, so the compiler accepts them swapped.
std::FILE* fopen(const XFileName& name, const char* mode, OSType creator, OSType type)
{
    if (!CoreVerify(name.m_filename.IsValid()))
        return nullptr;
    // Passing the LFSRef picks the overload for that type. The call cannot come back here, because
    // the XFileName constructor from an LFSRef is explicit.
    return fopen(name.m_filename, mode, creator, type);
}

std::FILE* MAC_fopen(const XFileName& name, const char* mode, OSType creator, OSType type,
                     short* resFile)
{
    return MAC_fopen(name.m_filename, mode, creator, type, resFile);
}
