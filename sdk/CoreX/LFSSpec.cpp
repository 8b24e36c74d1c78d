/*
 * Names a file or folder by volume number, ID of the containing folder and a name of at most 63
 * bytes, and turns that triple into paths, catalog facts, FSRefs, aliases and streams. The
 * constructors and Construct fill the three fields, and later questions read the catalog again
 * instead of keeping answers. Paths come from WalkPath, which climbs the folder IDs, so the item
 * itself may be missing while its folders must exist. Catalog questions go through
 * GetCatInfoNoName, where an empty name means the folder parID itself. The stream functions open
 * by unix path first and set type and creator afterwards.
 */
#include "CoreX/LFSSpec.h"

#include "Carbon/Folders.h"
#include "Carbon/Resources.h"
#include "CoreX/CoreException.h"
#include "CoreX/CoreMachDebug.h"
#include "CoreX/CoreUnixPath.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 63 bytes is what the name field can hold after its length byte. The shorter limit of 31 is
// applied only by AddExtension, so a name stored directly may be longer than one built with an
// extension.
constexpr std::size_t kMaxSpecName = 63;
constexpr std::size_t kMaxHFSName = 31;
// A folder chain deeper than this is taken as a loop in the catalog.
constexpr int kMaxDepth = 4096;

// The length byte decides where the name ends, so the field needs no terminating zero.
std::string SpecName(const FSSpec& spec)
{
    return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
}

// Text beyond 63 bytes is cut silently. Bytes after the new length keep their old content, so the
// name must be read by its length byte and not compared as a whole field.
void StoreName(FSSpec& spec, const char* text, std::size_t length)
{
    length = std::min(length, kMaxSpecName);
    spec.name[0] = static_cast<unsigned char>(length);
    if (length != 0)
        std::memcpy(spec.name + 1, text, length);
}

// `out` needs room for maxLength + 1 bytes, because the length byte comes on top. The extra bound
// of 255 keeps the length within one byte; a maxLength of 0 gives an empty string.
void StorePascal(unsigned char* out, unsigned int maxLength, const std::string& text)
{
    const std::size_t length = std::min<std::size_t>({text.size(), maxLength, 255});
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text.data(), length);
}

// The FSSpec of the item at `path`, which may be missing as long as its folder exists.
OSErr SpecFromPath(const std::string& path, FSSpec& spec)
{
    FSRef ref{};
    // An existing item gives its FSSpec directly. The rest of the function handles the case where
    // the path cannot be resolved, by resolving its folder instead.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
        return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return paramErr;
    // "/a/b.txt" splits into "/a" and "b.txt". For "/b.txt" the slash is at 0 and the part before
    // it would be empty, so the root folder is named explicitly.
    const std::string folderPath = slash == 0 ? std::string("/") : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    FSRef folder{};
    if (const OSErr err = static_cast<OSErr>(
            FSPathMakeRef(reinterpret_cast<const UInt8*>(folderPath.c_str()), &folder, nullptr));
        err != noErr)
        return err;
    FSSpec folderSpec{};
    if (const OSErr err =
            FSGetCatalogInfo(&folder, kFSCatInfoNone, nullptr, nullptr, &folderSpec, nullptr);
        err != noErr)
        return err;
    // folderSpec holds the ID of the folder's parent, not of the folder itself. This lookup by
    // parent and name yields the folder's own ID in ioDrDirID, which FSMakeFSSpec needs to place
    // the item inside it.
    CInfoPBRec pb{};
    pb.ioNamePtr = folderSpec.name;
    pb.ioVRefNum = folderSpec.vRefNum;
    pb.ioDirID = folderSpec.parID;
    if (const OSErr err = PBGetCatInfoSync(&pb); err != noErr)
        return err;
    // Checked before the conversion, since StorePascal would shorten the name and the FSSpec would
    // then name a different item.
    if (name.size() > 255)
        return errFSNameTooLong;
    Str255 pascal;
    StorePascal(pascal, 255, name);
    const OSErr err = FSMakeFSSpec(folderSpec.vRefNum, pb.ioDrDirID, pascal, &spec);
    // fnfErr means that the folder is there but the item is not. FSMakeFSSpec has filled the
    // FSSpec in that case, so it counts as success.
    return err == fnfErr ? static_cast<OSErr>(noErr) : err;
}

} // namespace

// Compares from the most to the least significant part, so a later part matters only when the
// earlier ones are equal. Equal times give false, which makes this a strict order fit for sorting.
bool LUTCDateTime::IsEarlierThan(const LUTCDateTime& other) const
{
    const UTCDateTime& a = mDate;
    const UTCDateTime& b = other.mDate;
    if (a.highSeconds != b.highSeconds)
        return a.highSeconds < b.highSeconds;
    if (a.lowSeconds != b.lowSeconds)
        return a.lowSeconds < b.lowSeconds;
    return a.fraction < b.fraction;
}

// Clears the whole name field, not just its length byte, and leaves the state that IsEmpty
// recognizes.
void LFSSpec::Zero()
{
    vRefNum = 0;
    parID = 0;
    std::memset(name, 0, sizeof name);
}

LFSSpec::LFSSpec()
{
    Zero();
}

// A null `spec` leaves the fields as EmptySpec made them.
LFSSpec::LFSSpec(const FSSpec* spec)
{
    (void)EmptySpec();
    if (spec != nullptr)
        static_cast<FSSpec&>(*this) = *spec;
}

// Only the name is replaced here; volume and folder ID stay as EmptySpec set them.
LFSSpec::LFSSpec(const unsigned char* pascalName)
{
    (void)EmptySpec();
    Set_name(pascalName);
}

LFSSpec::LFSSpec(const char* name)
{
    (void)EmptySpec();
    Set_name(name);
}

LFSSpec::LFSSpec(const LFSRef& ref)
{
    Zero();
    (void)Construct(ref);
}

// Despite the name, the result need not satisfy IsEmpty: volume 0 and folder 0 ask the File
// Manager for the default folder, and its answer goes into the fields. Zero is the call that gives
// a truly empty FSSpec.
OSErr LFSSpec::EmptySpec()
{
    Zero();
    return FSMakeFSSpec(0, 0, nullptr, this);
}

bool LFSSpec::IsEmpty() const
{
    return vRefNum == 0 && parID == 0 && name[0] == 0;
}

// Null is taken as an empty name, which makes the catalog lookups describe the folder parID.
void LFSSpec::Set_name(const unsigned char* pascalName)
{
    if (pascalName == nullptr)
        StoreName(*this, "", 0);
    else
        StoreName(*this, reinterpret_cast<const char*>(pascalName + 1), pascalName[0]);
}

void LFSSpec::Set_name(const char* text)
{
    StoreName(*this, text != nullptr ? text : "", text != nullptr ? std::strlen(text) : 0);
}

// Goes through the path and not an FSRef, because the reference may name an item that does not
// exist yet. SpecFromPath accepts such an item as long as its folder exists.
bool LFSSpec::Construct(const LFSRef& ref)
{
    Zero();
    std::string path;
    if (!CoreVerify(ref.GetUnixPath(path)))
        return false;
    return CoreVerifyOSErr(SpecFromPath(path, *this)) == noErr;
}

// Works only for an existing item, since an FSRef cannot name a missing one. Failure is returned
// without a report, so callers that want one wrap the call in CoreVerify.
bool LFSSpec::Construct(const FSRef& ref)
{
    Zero();
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, this, nullptr) == noErr;
}

LFSSpec& LFSSpec::operator=(const FSRef& ref)
{
    const FSRef copyOf = ref;
    CoreVerify(Construct(copyOf));
    return *this;
}

LFSSpec& LFSSpec::operator=(const FSSpec& other)
{
    static_cast<FSSpec&>(*this) = other;
    return *this;
}

void LFSSpec::ReplaceJustName(const unsigned char* pascalName)
{
    Set_name(pascalName);
}

void LFSSpec::ReplaceJustName(const char* text)
{
    Set_name(text);
}

bool LFSSpec::GetJustName(CoreCString& out) const
{
    out = SpecName(*this).c_str();
    return true;
}

// Reads the full Unicode name from the catalog, so the item must exist, unlike in the form above,
// which only copies the stored name. The length is zeroed first so that a missing item leaves an
// empty name.
bool LFSSpec::GetJustName(HFSUniStr255& out) const
{
    out.length = 0;
    FSRef ref{};
    if (!GetFileRef(ref))
        return false;
    return CoreVerifyOSErr(
               FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &out, nullptr, nullptr)) == noErr;
}

bool LFSSpec::HasExtension(const char* ext) const
{
    if (ext == nullptr)
        return false;
    const std::string text = SpecName(*this);
    const std::size_t length = std::strlen(ext);
    // A name that consists of nothing but the extension does not count: ".txt" has no extension
    // ".txt". For "a.TXT" and ".txt", 4 is less than 5, and the tail from offset 1 matches
    // regardless of case.
    if (length >= text.size())
        return false;
    return stricmp(text.c_str() + text.size() - length, ext) == 0;
}

// Appends the text as given, without adding a dot, and shortens the name rather than the
// extension. With a name of 30 bytes and ".html", 35 exceeds 31, so 26 bytes of the name are kept
// and the result has 31.
void LFSSpec::AddExtension(const char* ext)
{
    if (ext == nullptr)
        return;
    std::string text = SpecName(*this);
    const std::size_t extLength = std::strlen(ext);
    // A leading partial path (up to the last colon) does not count towards the limit.
    const std::size_t colon = text.rfind(':');
    // For "dir:file" the colon is at 3, so the name starts at 4 and "dir:" survives the shortening
    // below.
    const std::size_t nameStart = colon == std::string::npos ? 0 : colon + 1;
    const std::size_t nameLength = text.size() - nameStart;
    if (nameLength + extLength > kMaxHFSName) {
        // An extension of 31 characters or more leaves no room for the name at all.
        const std::size_t keep = extLength >= kMaxHFSName ? 0 : kMaxHFSName - extLength;
        text.resize(nameStart + std::min(keep, nameLength));
    }
    text += ext;
    StoreName(*this, text.data(), text.size());
}

// Cuts at the last dot, so "a.b.c" with ".d" becomes "a.b.d"; a name without a dot just gains the
// extension.
void LFSSpec::ReplaceExtension(const char* ext)
{
    std::string text = SpecName(*this);
    const std::size_t dot = text.rfind('.');
    if (dot != std::string::npos) {
        text.resize(dot);
        // Stored before AddExtension runs, because that method reads the name field again. It also
        // means that a null `ext` removes the old extension and adds nothing.
        StoreName(*this, text.data(), text.size());
    }
    AddExtension(ext);
}

// Renames the item on disk only. This object is const and keeps the old name, so a caller that
// goes on using it must set the new name itself.
bool LFSSpec::FileRename(const char* newName) const
{
    if (!CoreVerifyNil(newName))
        return false;
    Str255 pascal;
    StorePascal(pascal, 255, newName);
    return CoreVerifyOSErr(FSpRename(this, pascal)) == noErr;
}

// Climbs from parID to the volume's root folder, collecting names, and then joins them outermost
// first with a separator after each. Folder C in B on volume Disk gives "Disk:B:C:". The item's
// own name is left to the callers.
bool LFSSpec::WalkPath(std::string& out, bool unix) const
{
    out.clear();
    std::vector<std::string> folders; // innermost first
    try {
        // fsRtParID is the parent ID of a volume's root folder, so the item is the volume itself.
        // It has no folders above it and the result is an empty path.
        if (parID != fsRtParID) {
            SInt32 folderID = parID;
            for (int depth = 0;; ++depth) {
                if (depth > kMaxDepth)
                    throw CoreException("OSErr: %d", static_cast<int>(dirNFErr));
                Str63 folderName{};
                CInfoPBRec pb{};
                pb.ioNamePtr = folderName;
                pb.ioVRefNum = vRefNum;
                // Index -1 asks for the folder whose ID is in ioDirID and ignores the name as
                // input; folderName only receives the folder's name.
                pb.ioFDirIndex = -1;
                pb.ioDirID = folderID;
                if (const OSErr err = PBGetCatInfoSync(&pb); err != noErr)
                    throw CoreException("OSErr: %d", static_cast<int>(err));
                folders.emplace_back(reinterpret_cast<const char*>(folderName + 1), folderName[0]);
                // Tested after the name has been stored, so that the root folder's name, which is
                // the volume name, is part of the path.
                if (folderID == fsRtDirID)
                    break;
                folderID = pb.ioDrParID;
            }
        }
    } catch (const CoreException&) {
        // What was walked so far stays the result, as the unix form promises.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            out += *it + (unix ? "/" : ":");
        return false;
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        out += *it;
        // The volume is mounted at "/": a name that is already a slash takes none after it.
        if (!unix)
            out += ':';
        else if (it->empty() || it->front() != '/')
            out += '/';
    }
    return true;
}

// On failure the partial path from WalkPath is dropped by passing a maximum of 0, so the caller
// gets an empty string. A path longer than maxLength is cut and still returns true.
bool LFSSpec::GetJustPath(unsigned char* out, unsigned int maxLength) const
{
    if (out == nullptr)
        return false;
    std::string path;
    const bool ok = WalkPath(path, false);
    StorePascal(out, ok ? maxLength : 0, path);
    return ok;
}

bool LFSSpec::GetFullPath(unsigned char* out, unsigned int maxLength) const
{
    if (out == nullptr)
        return false;
    std::string path;
    const bool ok = WalkPath(path, false);
    if (ok)
        path += SpecName(*this);
    StorePascal(out, ok ? maxLength : 0, path);
    return ok;
}

// Goes through a Pascal string, so the colon path is limited to 255 bytes. The unix forms below
// have no such limit.
bool LFSSpec::GetJustPath(CoreCString& out) const
{
    Str255 path;
    const bool ok = GetJustPath(path, 255);
    out = path;
    return ok;
}

bool LFSSpec::GetFullPath(CoreCString& out) const
{
    Str255 path;
    const bool ok = GetFullPath(path, 255);
    out = path;
    return ok;
}

bool LFSSpec::GetJustPath_unix(CoreCString& out) const
{
    std::string path;
    const bool ok = WalkPath(path, true);
    out = path.c_str();
    return ok;
}

// Unlike the colon form, a failed walk still hands back the folders found so far, so the text must
// not be used as a full path unless the result is true.
bool LFSSpec::GetFullPath_unix(CoreCString& out) const
{
    std::string path;
    if (!WalkPath(path, true)) {
        out = path.c_str();
        return false;
    }
    // The volume's root folder is "/" itself; appending its name, as for other items, would give a
    // wrong path.
    if (parID == fsRtParID) {
        out = "/";
        return true;
    }
    if (path.empty() || path.back() != '/')
        path += '/';
    path += SpecName(*this);
    out = path.c_str();
    return true;
}

// Adds a verify report on failure to what GetFullPath_unix does. The null check is needed because
// a std::string cannot be built from a null pointer.
bool LFSSpec::GetUnixPath(std::string& path) const
{
    CoreCString text;
    const bool ok = CoreVerify(GetFullPath_unix(text));
    path = text.c_str() != nullptr ? text.c_str() : "";
    return ok;
}

// The argument is a Pascal string holding a full colon path, not just a name. The comparison is
// byte for byte, so case matters.
bool LFSSpec::operator==(const unsigned char* colonPath) const
{
    if (colonPath == nullptr)
        return false;
    Str255 path;
    if (!GetFullPath(path, 255))
        return false;
    return path[0] == colonPath[0] && std::memcmp(path + 1, colonPath + 1, path[0]) == 0;
}

bool LFSSpec::operator==(const char* colonPath) const
{
    CoreCString path;
    if (colonPath == nullptr || !GetFullPath(path))
        return false;
    return std::strcmp(path.c_str() != nullptr ? path.c_str() : "", colonPath) == 0;
}

// Compares full unix paths and not the three fields. The items themselves may be missing, but if
// the folders of either one cannot be walked the result is false, even for identical fields.
bool LFSSpec::operator==(const FSSpec& other) const
{
    std::string mine, theirs;
    const LFSSpec otherSpec(&other);
    return GetUnixPath(mine) && otherSpec.GetUnixPath(theirs) && mine == theirs;
}

void LFSSpec::printf(const char* label) const
{
    CoreCString path;
    (void)GetFullPath(path);
    CoreMachDebugLog("LFSSpec::Trace (%s) vRefNum:%d parID:%ld name:'%s'\nPATH:'%s'\n",
                     label != nullptr ? label : "", vRefNum, static_cast<long>(parID),
                     SpecName(*this).c_str(), path.c_str() != nullptr ? path.c_str() : "");
}

// Looks up an item by name, or the folder dirID itself when the name is null or empty. The caller
// gets a fully reset `pb`, so it need not prepare one.
OSErr LFSSpec::GetCatInfoNoName(short volume, long dirID, ConstStr255Param itemName, CInfoPBRec& pb)
{
    Str255 nameCopy{};
    pb = CInfoPBRec{};
    if (itemName != nullptr && itemName[0] != 0) {
        // The File Manager may write to the name buffer, so it works on a copy and the caller's
        // name stays unchanged. The copy covers the length byte plus the text, at most 256 bytes,
        // which fits a Str255.
        std::memcpy(nameCopy, itemName, itemName[0] + 1u);
        pb.ioFDirIndex = 0;
    } else {
        pb.ioFDirIndex = -1;
    }
    pb.ioNamePtr = nameCopy;
    pb.ioVRefNum = volume;
    pb.ioDirID = static_cast<SInt32>(dirID);
    const OSErr err = PBGetCatInfoSync(&pb);
    // The buffer is local to this function, so the pointer must not leave it. A caller that passes
    // `pb` on to another call has to supply its own name buffer, as SetFileType does.
    pb.ioNamePtr = nullptr;
    return err;
}

// True for folders as well as files. With an empty name this tests the folder parID.
bool LFSSpec::FileExists() const
{
    CInfoPBRec pb;
    return GetCatInfoNoName(vRefNum, parID, name, pb) == noErr;
}

bool LFSSpec::IsFolder() const
{
    CInfoPBRec pb;
    return GetCatInfoNoName(vRefNum, parID, name, pb) == noErr &&
           (pb.ioFlAttrib & kioFlAttribDirMask) != 0;
}

// Gives the folder's own ID, whereas parID is the ID of the folder that contains it. A file is
// reported as an error, and dirID stays 0 on failure.
bool LFSSpec::GetFolderID(long& dirID) const
{
    dirID = 0;
    CInfoPBRec pb;
    if (CoreVerifyOSErr(GetCatInfoNoName(vRefNum, parID, name, pb)) != noErr)
        return false;
    if (!CoreVerify(pb.ioFlAttrib & kioFlAttribDirMask))
        return false;
    dirID = pb.ioDrDirID;
    return true;
}

// `seconds` is written only on success, so a caller's earlier value survives a failed lookup.
bool LFSSpec::GetCreationDateTime(unsigned long& seconds) const
{
    CInfoPBRec pb;
    if (GetCatInfoNoName(vRefNum, parID, name, pb) != noErr)
        return false;
    seconds = pb.ioFlCrDat;
    return true;
}

bool LFSSpec::GetModificationDateTime(unsigned long& seconds) const
{
    CInfoPBRec pb;
    if (GetCatInfoNoName(vRefNum, parID, name, pb) != noErr)
        return false;
    seconds = pb.ioFlMdDat;
    return true;
}

bool LFSSpec::GetFileTypeCreator(OSType& type, OSType& creator) const
{
    type = 0;
    creator = 0;
    FInfo info{};
    if (CoreVerifyOSErr(FSpGetFInfo(this, &info)) != noErr)
        return false;
    type = info.fdType;
    creator = info.fdCreator;
    return true;
}

// 0 stands for a failed lookup as well as for a file whose type is 0; use GetFileTypeCreator to
// tell them apart.
OSType LFSSpec::GetFileType() const
{
    OSType type = 0, creator = 0;
    (void)GetFileTypeCreator(type, creator);
    return type;
}

OSType LFSSpec::GetCreator() const
{
    OSType type = 0, creator = 0;
    (void)GetFileTypeCreator(type, creator);
    return creator;
}

bool LFSSpec::IsFileTypeCreator(OSType type, OSType creator) const
{
    OSType fileType = 0, fileCreator = 0;
    return GetFileTypeCreator(fileType, fileCreator) && fileType == type && fileCreator == creator;
}

bool LFSSpec::SetFileTypeCreator(OSType type, OSType creator) const
{
    // The existing record is read first because FSpSetFInfo writes it whole; starting from zeros
    // would wipe the Finder flags and icon position.
    FInfo info{};
    if (CoreVerifyOSErr(FSpGetFInfo(this, &info)) != noErr)
        return false;
    info.fdType = type;
    info.fdCreator = creator;
    return CoreVerifyOSErr(FSpSetFInfo(this, &info)) == noErr;
}

// Changes the type alone: the record just read is written back with one field altered, so creator
// and dates keep their values.
bool LFSSpec::SetFileType(OSType type) const
{
    CInfoPBRec pb;
    if (CoreVerifyOSErr(GetCatInfoNoName(vRefNum, parID, name, pb)) != noErr)
        return false;
    Str63 nameCopy;
    std::memcpy(nameCopy, name, sizeof nameCopy);
    // Both fields must be set again before writing: GetCatInfoNoName cleared the name pointer, and
    // the lookup replaces ioDirID with the ID of the item found.
    pb.ioNamePtr = nameCopy;
    pb.ioDirID = parID;
    pb.ioFlFndrInfo.fdType = type;
    return CoreVerifyOSErr(PBSetCatInfoSync(&pb)) == noErr;
}

bool LFSSpec::SetCreator(OSType creator) const
{
    CInfoPBRec pb;
    if (CoreVerifyOSErr(GetCatInfoNoName(vRefNum, parID, name, pb)) != noErr)
        return false;
    Str63 nameCopy;
    std::memcpy(nameCopy, name, sizeof nameCopy);
    pb.ioNamePtr = nameCopy;
    pb.ioDirID = parID;
    pb.ioFlFndrInfo.fdCreator = creator;
    return CoreVerifyOSErr(PBSetCatInfoSync(&pb)) == noErr;
}

bool LFSSpec::CreateFile(OSType type, OSType creator) const
{
    return CoreVerifyOSErr(FSpCreate(this, creator, type, -1)) == noErr;
}

// Creates the file by its Unicode name, then makes this object name the new file. Going through
// the FSRef lets the File Manager supply the short name that fits the FSSpec. The type is set last
// because it needs both the file and the filled fields.
bool LFSSpec::CreateFile(const LHFSUnicodeName& fileName, const FSSpec& folder, OSType type,
                         OSType creator)
{
    const LFSSpec folderSpec(&folder);
    if (!CoreVerify(folderSpec.IsFolder()))
        return false;
    FSRef folderRef{}, fileRef{};
    if (!folderSpec.GetFileRef(folderRef))
        return false;
    if (CoreVerifyOSErr(FSCreateFileUnicode(&folderRef, fileName.length, fileName.unicode,
                                            kFSCatInfoNone, nullptr, &fileRef, nullptr)) != noErr)
        return false;
    if (!CoreVerify(Construct(fileRef)))
        return false;
    return SetFileTypeCreator(type, creator);
}

// Succeeds at once when the resource fork can already be opened. Otherwise it creates the file if
// needed, then the fork, and opens and closes it once to prove that it is usable.
bool LFSSpec::CreateFileWithResFork(OSType type, OSType creator) const
{
    const SInt16 refNum = FSpOpenResFile(this, fsRdWrPerm);
    if (refNum != -1) {
        CloseResFile(refNum);
        return true;
    }
    // Remembered before anything is created, since it decides whether the cleanup at the end may
    // delete the file.
    const bool existed = FileExists();
    if (!existed && CoreVerifyOSErr(FSpCreate(this, creator, type, -1)) != noErr)
        return false;
    FSpCreateResFile(this, creator, type, -1);
    // FSpCreateResFile returns nothing, so its outcome has to be fetched from ResError before
    // another Resource Manager call replaces it.
    OSErr err = CoreVerifyOSErr(ResError());
    if (err == noErr) {
        const SInt16 opened = FSpOpenResFile(this, fsRdWrPerm);
        err = CoreVerifyOSErr(ResError());
        if (opened != -1)
            CloseResFile(opened);
        // A failed open without an error code would otherwise count as success.
        if (opened == -1 && err == noErr)
            err = resFNotFound;
    }
    // A file made only to carry the fork is not left behind when the fork cannot be made.
    if (err != noErr && !existed)
        (void)FSpDelete(this);
    return err == noErr;
}

bool LFSSpec::FileDelete() const
{
    return CoreVerifyOSErr(FSpDelete(this)) == noErr;
}

bool LFSSpec::FlushVolume() const
{
    return CoreVerifyOSErr(FlushVol(nullptr, vRefNum)) == noErr;
}

bool LFSSpec::GetFileRef(FSRef& ref) const
{
    return CoreVerifyOSErr(FSpMakeFSRef(this, &ref)) == noErr;
}

bool LFSSpec::GetTextEncoding(TextEncoding& encoding) const
{
    // Names are made with the encoding hint 0 (Mac Roman), the only hint the catalog keeps.
    encoding = kTextEncodingMacRoman;
    // The FSRef itself is not used; making it only checks that the item exists, so the result is
    // false for a missing one. The encoding is set in either case.
    FSRef ref{};
    return GetFileRef(ref);
}

bool LFSSpec::GetScriptCode(ScriptCode& script) const
{
    script = smRoman;
    TextEncoding encoding = 0;
    return GetTextEncoding(encoding);
}

// `parent` becomes an FSSpec of the containing folder: its name, plus the ID of the folder one
// level further up. A volume, or an item directly in its root folder, gives false without a report
// and leaves `parent` zeroed.
bool LFSSpec::GetParentFolder(LFSSpec& parent) const
{
    parent.Zero();
    if (parID == fsRtDirID || parID == fsRtParID)
        return false;
    Str63 folderName{};
    CInfoPBRec pb{};
    pb.ioNamePtr = folderName;
    pb.ioVRefNum = vRefNum;
    pb.ioFDirIndex = -1;
    pb.ioDirID = parID;
    if (CoreVerifyOSErr(PBGetCatInfoSync(&pb)) != noErr)
        return false;
    parent.vRefNum = vRefNum;
    parent.parID = pb.ioDrParID;
    parent.Set_name(folderName);
    return true;
}

bool LFSSpec::GetParentFolderRef(FSRef& ref) const
{
    LFSSpec parent;
    return GetParentFolder(parent) && parent.GetFileRef(ref);
}

// Moves only this description, not the file on disk, and keeps the name. If `folder` names a file,
// the folder containing that file is used. Fields change only after the lookup succeeded.
bool LFSSpec::ReplaceFolder(const FSSpec& folder)
{
    CInfoPBRec pb;
    if (CoreVerifyOSErr(GetCatInfoNoName(folder.vRefNum, folder.parID, folder.name, pb)) != noErr)
        return false;
    vRefNum = folder.vRefNum;
    parID = (pb.ioFlAttrib & kioFlAttribDirMask) != 0 ? pb.ioDrDirID : folder.parID;
    return true;
}

bool LFSSpec::FindExistingFolder(OSType folderType, short domain)
{
    FSRef ref{};
    if (FSFindFolder(domain, folderType, kDontCreateFolder, &ref) != noErr)
        return false;
    *this = ref;
    // The assignment returns no status, but it zeroes the fields before filling them, so an empty
    // result shows that the conversion failed.
    return !IsEmpty();
}

bool LFSSpec::ResolveAlias(AliasHandle alias, Boolean* wasChanged, const LFSSpec* fromFile)
{
    // A local flag lets callers pass null for wasChanged. It is copied out even when resolving
    // fails.
    Boolean changed = false;
    const OSErr err = CoreVerifyOSErr(::ResolveAlias(fromFile, alias, this, &changed));
    if (wasChanged != nullptr)
        *wasChanged = changed;
    return err == noErr;
}

AliasHandle LFSSpec::AsNewAliasHandle(const FSSpec* fromFile) const
{
    if (!CoreVerify(!IsEmpty() && Exists()))
        return nullptr;
    AliasHandle alias = nullptr;
    if (CoreVerifyOSErr(NewAlias(fromFile, this, &alias)) != noErr)
        return nullptr;
    return alias;
}

// Type and creator are set after the open because a mode such as "w" may only then create the
// file. They are set for whatever mode was given, reading included.
std::FILE* FSp_fopen_TypeCreator(const FSSpec* spec, const char* mode, OSType type, OSType creator)
{
    if (!CoreVerifyNil(spec) || !CoreVerifyNil(mode))
        return nullptr;
    std::string path;
    if (!LFSSpec(spec).GetUnixPath(path))
        return nullptr;
    std::FILE* stream = std::fopen(path.c_str(), mode);
    if (stream != nullptr) {
        FInfo info{};
        // Type and creator are best effort: a stream that opened is the result either way.
        if (FSpGetFInfo(spec, &info) == noErr) {
            info.fdType = type;
            info.fdCreator = creator;
            (void)FSpSetFInfo(spec, &info);
        }
    }
    return stream;
}

// Takes creator before type, the reverse of FSp_fopen_TypeCreator. Both are OSType, so the
// compiler does not notice swapped arguments.
std::FILE* fopen(const FSSpec* spec, const char* mode, OSType creator, OSType type)
{
    return FSp_fopen_TypeCreator(spec, mode, type, creator);
}

// A failure to set type and creator is only reported; the open stream is returned all the same.
std::FILE* fopen(const LFSRef& ref, const char* mode, OSType creator, OSType type)
{
    std::FILE* stream = ref.fopen(mode);
    if (stream != nullptr)
        CoreVerify(ref.SetFileTypeCreator(type, creator));
    return stream;
}

// With resFile given, the resource file is opened before the data stream and stays open on
// success, so the caller must close both. With null only the data stream is opened. On failure
// *resFile is -1.
std::FILE* MAC_fopen(const FSSpec* spec, const char* mode, OSType creator, OSType type,
                     short* resFile)
{
    if (!CoreVerifyNil(spec) || !CoreVerifyNil(mode))
        return nullptr;
    bool madeFile = false;
    if (resFile != nullptr) {
        *resFile = -1;
        SInt8 permission = 0;
        // The permission follows the letters of the mode: "wb" asks for fsWrPerm and "rb" for
        // fsRdPerm.
        if (std::strchr(mode, 'a') != nullptr || std::strchr(mode, 'w') != nullptr)
            permission |= fsWrPerm;
        if (std::strchr(mode, 'r') != nullptr)
            permission |= fsRdPerm;
        SInt16 refNum = FSpOpenResFile(spec, permission);
        if (refNum == -1) {
            CoreVerifyOSErr(ResError());
            // A mode with "r" expects an existing file, so a missing resource file ends the call
            // and nothing is created.
            if ((permission & fsRdPerm) != 0)
                return nullptr;
            if (CoreVerifyOSErr(FSpCreate(spec, creator, type, -1)) != noErr)
                return nullptr;
            // Marks the file as made by this call; the cleanup after a failed stream open deletes
            // it only then, so an earlier file is kept.
            madeFile = true;
            FSpCreateResFile(spec, creator, type, -1);
            if (CoreVerifyOSErr(ResError()) == noErr)
                refNum = FSpOpenResFile(spec, permission);
            if (refNum == -1) {
                // Nothing is left behind for a stream the caller never gets.
                (void)FSpDelete(spec);
                return nullptr;
            }
        }
        *resFile = refNum;
    }
    std::FILE* stream = fopen(spec, mode, creator, type);
    if (stream == nullptr && resFile != nullptr && *resFile != -1) {
        // Closed before the possible delete, because an open file cannot be deleted by the File
        // Manager.
        CloseResFile(*resFile);
        *resFile = -1;
        if (madeFile)
            (void)FSpDelete(spec);
    }
    return stream;
}

std::FILE* MAC_fopen(const LFSRef& ref, const char* mode, OSType creator, OSType type,
                     short* resFile)
{
    if (resFile != nullptr) {
        *resFile = -1;
        short* outResFile = resFile;
        CoreVerify(*outResFile != -1);
    }
    return fopen(ref, mode, creator, type);
}
