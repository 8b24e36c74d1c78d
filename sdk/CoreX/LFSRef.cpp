/*
 * Names a file or folder that may not exist yet, as an FSRef plus an optional latent path below
 * it. State_Exists alone means the FSRef is the item itself; with a latent path, the FSRef is a
 * folder and the path names the item inside. Normalize turns the second form into the first once
 * the item is there, and GetLatentRef goes the other way. Queries mostly normalize a copy, name
 * edits work on the latent form without touching the disk, and the create calls need the latent
 * form and leave the normalized one.
 */
#include "CoreX/LFSRef.h"

#include "CoreX/CoreCFBundleDLL.h"
#include "CoreX/CoreMachDebug.h"
#include "CoreX/LAliasRef.h"
#include "CoreX/LFileFork.h"
#include "CoreX/TCFString.h"

#include <cstring>

namespace {

bool ValidRef(const FSRef& ref)
{
    return bool_FSRef_IsValid(ref);
}

// A latent path usable as one name inside the folder.
bool IsOneName(const std::string& name)
{
    // A slash would reach into another folder, and "." and ".." name folders that already exist.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

const char* StateName(int state)
{
    // The values are bits: 1 for an existing FSRef, 2 for a latent path, 3 for both.
    switch (state) {
    case LFSRef::State_Invalid:
        return "State_Invalid '0'";
    case LFSRef::State_Exists:
        return "State_Exists '1'";
    case LFSRef::State_HasLatentPath:
        return "State_HasLatentPath '2'";
    case LFSRef::State_ExistsWithLatentPath:
        return "State_ExistsWithLatentPath '3'";
    default:
        return "????";
    }
}

} // namespace

bool bool_FSRef_GetUnixPath(const FSRef& ref, std::string& path)
{
    char buffer[4096];
    // Cleared first, so a failure leaves an empty path rather than an old one.
    path.clear();
    if (FSRefMakePath(&ref, reinterpret_cast<UInt8*>(buffer), sizeof(buffer)) != noErr)
        return false;
    path = buffer;
    return true;
}

bool bool_FSRef_MakeLatentFromPath(const char* path, FSRef& ref, std::string& latent)
{
    if (!CoreVerifyNil(path))
        return false;
    CoreUnixPath walk(path);
    std::string base;
    std::string name;
    bool found = false;
    bool out_is_directory = false;
    if (!walk.GetFirstPair(base, name))
        return false;
    // The walk does not stop at the first base that resolves: each later hit replaces the earlier
    // one. `ref` and `latent` are set together so that they belong to the same split of the path.
    do {
        FSRef candidate{};
        Boolean isDirectory = false;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(base.c_str()), &candidate, &isDirectory) ==
            noErr) {
            ref = candidate;
            latent = name;
            out_is_directory = isDirectory != 0;
            found = true;
        }
    } while (walk.GetNextPair(base, name));
    if (!found)
        return false;
    // A base that is not a folder is reported but does not change the result.
    CoreVerify(out_is_directory);
    return true;
}

bool bool_FSRef_RenameUnicode(const FSRef& ref, const LHFSUnicodeName& name, FSRef* newRef)
{
    return CoreVerifyOSErr(FSRenameUnicode(&ref, name.length, name.unicode, kTextEncodingMacUnicode,
                                           newRef)) == noErr;
}

bool bool_FSRef_GetFinderInfo(const FSRef& ref, FInfo& info)
{
    FSCatalogInfo catalog{};
    if (CoreVerifyOSErr(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &catalog, nullptr, nullptr,
                                         nullptr)) != noErr)
        return false;
    // The catalog record holds the Finder information as plain bytes, hence the copy into the
    // struct.
    std::memcpy(&info, catalog.finderInfo, sizeof(info));
    return true;
}

bool bool_FSRef_ConstructVolumeFolderName(FSRef& ref, short volume, long folderID,
                                          ConstStr255Param name)
{
    // The parameter block takes a 32-bit folder ID, so a wider value is refused instead of being
    // cut to another folder's ID. A null `name` stands for the folder itself.
    if (folderID < INT32_MIN || folderID > INT32_MAX)
        return false;
    FSRefParam pb{};
    pb.ioNamePtr = name;
    pb.ioVRefNum = volume;
    pb.ioDirID = static_cast<SInt32>(folderID);
    pb.newRef = &ref;
    return PBMakeFSRefSync(&pb) == noErr;
}

bool bool_FSSpec_GetVolumeFolderID(const FSSpec& spec, short& volume, long& folderID,
                                   bool* isFolder)
{
    // The item by name first; when it is missing, the folder the FSSpec puts it in.
    Str63 name{};
    // A local copy, because ioNamePtr is a writable pointer and `spec` is const.
    std::memcpy(name, spec.name, sizeof(name));
    CInfoPBRec pb{};
    pb.ioNamePtr = name;
    pb.ioVRefNum = spec.vRefNum;
    pb.ioDirID = spec.parID;
    pb.ioFDirIndex = 0;
    bool namedFolder = false;
    OSErr err = PBGetCatInfoSync(&pb);
    if (err == noErr) {
        namedFolder = (pb.ioFlAttrib & kioFlAttribDirMask) != 0;
        // A folder gives its own ID, a file the ID of the folder it lies in. Either way the result
        // is a folder in which another name can be looked up.
        folderID = namedFolder ? pb.ioDrDirID : spec.parID;
    } else {
        CInfoPBRec folderPB{};
        folderPB.ioNamePtr = nullptr;
        folderPB.ioVRefNum = spec.vRefNum;
        folderPB.ioDirID = spec.parID;
        // -1 asks about the folder in ioDirID itself and ignores the name, which tests that the
        // parent exists.
        folderPB.ioFDirIndex = -1;
        err = PBGetCatInfoSync(&folderPB);
        folderID = spec.parID;
    }
    if (CoreVerifyOSErr(err) != noErr)
        return false;
    volume = spec.vRefNum;
    if (isFolder != nullptr)
        *isFolder = namedFolder;
    return true;
}

LFSRef_data_t& LFSRef_data_t::operator=(const LFSRef& ref)
{
    ref.GetData(*this);
    return *this;
}

LFSRef_data_t& LFSRef_data_t::operator=(const FSSpec& spec)
{
    // Goes through a temporary LFSRef, so a specification that cannot be used gives the data of an
    // empty reference.
    LFSRef ref(spec);
    ref.GetData(*this);
    return *this;
}

FSCatalogInfo_t::FSCatalogInfo_t() : FSCatalogInfo()
{
    std::memset(static_cast<FSCatalogInfo*>(this), 0, sizeof(FSCatalogInfo));
}

FSCatalogInfo_t::FSCatalogInfo_t(const FInfo& finderInfo) : FSCatalogInfo_t()
{
    std::memcpy(this->finderInfo, &finderInfo, sizeof(finderInfo));
}

FSCatalogInfo_t::FSCatalogInfo_t(OSType type, OSType creator) : FSCatalogInfo_t()
{
    SetTypeCreator(type, creator);
}

void FSCatalogInfo_t::SetTypeCreator(OSType type, OSType creator)
{
    FInfo info{};
    info.fdType = type;
    info.fdCreator = creator;
    // Replaces the whole Finder block, so other fields such as flags and location become zero.
    // SetFileTypeCreator is the one that keeps them.
    std::memcpy(finderInfo, &info, sizeof(info));
}

LFSRef::LFSRef() = default;

LFSRef::LFSRef(const FSRef* ref)
{
    Construct(ref);
}

LFSRef::LFSRef(const FSRef& ref)
{
    Construct(&ref);
}

LFSRef::LFSRef(const char* unixPath)
{
    Construct(unixPath);
}

LFSRef::LFSRef(const LFSRef& copyOf, bool normalize)
{
    Construct(copyOf, normalize);
}

LFSRef::LFSRef(const LFSRef_data_t& data)
{
    Construct(data);
}

LFSRef::LFSRef(const FSSpec& spec)
{
    // The cast picks the overload for Pascal strings; a bare nullptr would fit the C string one
    // equally well.
    Construct(spec, static_cast<const unsigned char*>(nullptr));
}

LFSRef::LFSRef(const FSSpec* theFileSpec)
{
    if (theFileSpec == nullptr) {
        _CoreMachDebugVerifyBody(__func__, __FILE__, __LINE__, " code : theFileSpec!=0");
        return;
    }
    Construct(*theFileSpec, static_cast<const unsigned char*>(nullptr));
}

LFSRef& LFSRef::operator=(const FSSpec& spec)
{
    Construct(spec, static_cast<const unsigned char*>(nullptr));
    return *this;
}

LFSRef& LFSRef::operator=(const LFSRef& copyOf)
{
    // Copies without normalizing, so a latent reference stays latent and assignment does not look
    // at the disk.
    if (this != &copyOf)
        Construct(copyOf, false);
    return *this;
}

LFSRef& LFSRef::operator=(const LFSRef_data_t& data)
{
    Construct(data);
    return *this;
}

void LFSRef::Empty()
{
    mState = State_Invalid;
    std::memset(&mFSRef, 0, sizeof(mFSRef));
    mLatentPath.clear();
}

bool LFSRef::HasLatentPath() const
{
    if (!HasState(State_HasLatentPath))
        return false;
    // The state alone is not enough: a latent state with no text is reported and counts as no
    // latent path.
    bool fOk = false;
    CoreVerify(fOk = (mLatentPath.length() > 0));
    return fOk;
}

bool LFSRef::Exists() const
{
    // False for a latent reference even when its item is on disk. FileExists and IsFolder
    // normalize a copy first and do find it.
    return IsState(State_Exists) && Is_FSRef_Valid();
}

bool LFSRef::Is_FSRef_Valid() const
{
    return ValidRef(mFSRef);
}

bool LFSRef::Construct(const FSRef* ref)
{
    // `ref` must not point at this object's own mFSRef, which is zeroed here before it is read;
    // callers pass a local or another object's reference.
    Empty();
    if (!CoreVerifyNil(ref) || !CoreVerify(bool_FSRef_IsValid(*ref)))
        return false;
    mFSRef = *ref;
    mState = State_Exists;
    return true;
}

bool LFSRef::Construct(const FSRef* folder, const char* name)
{
    if (!Construct(folder))
        return false;
    if (name != nullptr) {
        mLatentPath = name;
        AddState(State_HasLatentPath);
    }
    return true;
}

bool LFSRef::Construct(const FSRef* folder, const std::string& name)
{
    if (!Construct(folder))
        return false;
    // An empty name leaves a plain reference to the folder.
    if (!name.empty()) {
        mLatentPath = name;
        AddState(State_HasLatentPath);
    }
    return true;
}

bool LFSRef::Construct(const FSRef* folder, LHFSUnicodeName& name)
{
    std::string utf8;
    // The name is converted before anything is reset, so a failure here leaves the object as it
    // was.
    if (!CoreVerify(name.GetUnixPath(utf8)))
        return false;
    return Construct(folder, utf8);
}

bool LFSRef::Construct(const char* unixPath)
{
    Empty();
    std::string latent;
    FSRef ref{};
    if (!CoreVerify(bool_FSRef_MakeLatentFromPath(unixPath, ref, latent)))
        return false;
    mFSRef = ref;
    mState = State_Exists;
    // When part of the path is left over, the state goes from 1 to 3; when the walk leaves
    // nothing, the reference is the item itself.
    if (!latent.empty()) {
        mLatentPath = latent;
        AddState(State_HasLatentPath);
    }
    return true;
}

bool LFSRef::Construct(const LFSRef& copyOf, bool normalize)
{
    if (this != &copyOf) {
        mState = copyOf.mState;
        mFSRef = copyOf.mFSRef;
        mLatentPath = copyOf.mLatentPath;
    }
    if (normalize)
        Normalize();
    // Tells whether the copy is valid, not whether normalizing worked: a latent copy whose item is
    // missing stays latent and still gives true.
    return IsValid();
}

bool LFSRef::Construct(const FSSpec& spec, const unsigned char* name)
{
    Empty();
    // An FSSpec's name is a Str63: a longer length byte would read past it.
    if (!CoreVerify(spec.name[0] < sizeof(spec.name)))
        return false;
    const bool hasExtraName = name != nullptr && name[0] > 0;
    // Without an extra name an existing item is taken directly. The second call tries the raw
    // volume, folder and name when the FSSpec route fails.
    if (!hasExtraName) {
        FSRef item{};
        if (FSpMakeFSRef(&spec, &item) == noErr ||
            bool_FSRef_ConstructVolumeFolderName(item, spec.vRefNum, spec.parID, spec.name))
            return Construct(&item);
    }
    short volume = 0;
    long folderID = 0;
    FSRef folder{};
    // If `spec` names a folder, the result is that folder; if it names a file or a missing item,
    // it is the parent. An extra name thus goes inside a folder but beside a file.
    if (!CoreVerify(bool_FSSpec_GetVolumeFolderID(spec, volume, folderID, nullptr)) ||
        !CoreVerify(bool_FSRef_ConstructVolumeFolderName(folder, volume, folderID, nullptr)) ||
        !Construct(&folder))
        return false;
    // With no extra name the item itself was not found, so its own name becomes the latent path,
    // ready for CreateFile or CreateFolder.
    const unsigned char* latentName = hasExtraName ? name : spec.name;
    if (latentName[0] == 0)
        return true;
    if (!CoreVerify(AddJustName(latentName, nullptr))) {
        Empty();
        return false;
    }
    return true;
}

bool LFSRef::Construct(const FSSpec& spec, const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return Construct(spec, static_cast<const unsigned char*>(nullptr));
    const std::size_t length = std::strlen(name);
    // 255 is the most that the length byte of a Pascal string can hold.
    if (!CoreVerify(length <= 255)) {
        Empty();
        return false;
    }
    Str255 pascal{};
    pascal[0] = static_cast<unsigned char>(length);
    std::memcpy(pascal + 1, name, length);
    return Construct(spec, pascal);
}

bool LFSRef::Construct(const LFSRef_data_t& data)
{
    Empty();
    // State and FSRef are taken as stored, without a look at the disk; the return value reflects
    // just the state.
    mState = data.state;
    mFSRef = data.fsRef;
    if (data.latent_path.length > 0) {
        LHFSUnicodeName name(data.latent_path);
        CoreVerify(name.GetUnixPath(mLatentPath));
    }
    return mState != State_Invalid;
}

bool LFSRef::GetData(LFSRef_data_t& data) const
{
    // Zeroed first, so an unused latent name has length 0, which Construct reads as having none.
    std::memset(&data, 0, sizeof(data));
    data.state = static_cast<SInt16>(mState);
    data.fsRef = mFSRef;
    if (HasState(State_HasLatentPath) && !mLatentPath.empty())
        return CoreVerify(
            TCFString::ToUnicode(mLatentPath.c_str(), data.latent_path, kCFStringEncodingUTF8));
    return true;
}

bool LFSRef::AddJustName(const unsigned char* name, const unsigned char* subName)
{
    // Refuses to replace an existing latent path. The folder must already be set, since just the
    // latent bit is added here.
    if (!CoreVerify(!HasState(State_HasLatentPath)) || !CoreVerify(name != nullptr && name[0] > 0))
        return false;
    // Pascal strings carry their length in byte 0, so the text starts at 1. Names "A" and "B" give
    // "A/B".
    mLatentPath.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    if (subName != nullptr && subName[0] > 0) {
        mLatentPath += "/";
        mLatentPath.append(reinterpret_cast<const char*>(subName + 1), subName[0]);
    }
    AddState(State_HasLatentPath);
    return true;
}

bool LFSRef::Construct_cwd()
{
    char buffer[1025];
    if (!CoreVerify(SystemFramework::getcwd(buffer, sizeof(buffer)) != nullptr)) {
        Empty();
        return false;
    }
    return Construct(buffer);
}

bool LFSRef::FindExistingFolder(OSType folderType, short domain)
{
    FSRef folder{};
    // An absent folder is not created; the call fails and the object is emptied.
    if (CoreVerifyOSErr(FSFindFolder(domain, folderType, kDontCreateFolder, &folder)) != noErr) {
        Empty();
        return false;
    }
    return Construct(&folder);
}

bool LFSRef::Normalize()
{
    if (!Is_FSRef_Valid())
        return false;
    // Already the item itself, so there is nothing to look up.
    if (IsState(State_Exists))
        return true;
    if (!CoreVerify(!mLatentPath.empty()))
        return false;
    LHFSUnicodeName name;
    if (!CoreVerify(name.Construct(mLatentPath)))
        return false;
    FSRef item{};
    // A missing item is an ordinary answer here, so it is not logged, and the object keeps its
    // latent form.
    if (FSMakeFSRefUnicode(&mFSRef, name.length, name.unicode, 0, &item) != noErr)
        return false;
    return CoreVerify(Construct(&item));
}

bool LFSRef::GetNormalizedRef(FSRef& out) const
{
    if (!Is_FSRef_Valid())
        return false;
    // Works on a copy so that this object keeps its own form. `out` is written only on success.
    LFSRef theNormalizedRef(*this);
    if (!CoreVerify(theNormalizedRef.Normalize() && theNormalizedRef.IsState(State_Exists)))
        return false;
    out = theNormalizedRef.mFSRef;
    return true;
}

bool LFSRef::GetLatentRef(LFSRef& out) const
{
    // A latent path without a folder cannot be placed, so it is refused like an empty reference.
    if (IsState(State_Invalid) || IsState(State_HasLatentPath))
        return false;
    if (!CoreVerify(Is_FSRef_Valid()))
        return false;
    // Already in the wanted form; copied without normalizing.
    if (IsState(State_ExistsWithLatentPath)) {
        out.Construct(*this, false);
        return true;
    }
    FSRef parent{};
    HFSUniStr255 name{};
    if (CoreVerifyOSErr(
            FSGetCatalogInfo(&mFSRef, kFSCatInfoNone, nullptr, &name, nullptr, &parent)) != noErr)
        return false;
    std::string utf8;
    if (!CoreVerify(TCFString::FromUnicode(name, utf8, kCFStringEncodingUTF8)))
        return false;
    // Splits an existing item into parent and name: for /a/x.txt the FSRef becomes /a and the
    // latent path "x.txt".
    return out.Construct(&parent, utf8.c_str());
}

bool LFSRef::MakeRefWithLatentPath()
{
    // Built aside first, so a failure leaves this object unchanged.
    LFSRef latent;
    if (!GetLatentRef(latent))
        return false;
    *this = latent;
    return true;
}

bool LFSRef::IsFile() const
{
    FSRef ref{};
    FSCatalogInfo info{};
    LFSRef copy(*this);
    // A latent path must resolve to a real item first. A missing item is neither file nor folder,
    // so a false here does not mean a folder.
    if (!copy.Normalize() || !copy.IsState(State_Exists))
        return false;
    ref = copy.mFSRef;
    return FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
           (info.nodeFlags & kFSNodeIsDirectoryMask) == 0;
}

bool LFSRef::IsFolder() const
{
    FSCatalogInfo info{};
    LFSRef copy(*this);
    if (!copy.Normalize() || !copy.IsState(State_Exists))
        return false;
    return FSGetCatalogInfo(&copy.mFSRef, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) ==
               noErr &&
           (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
}

bool LFSRef::FileExists() const
{
    return IsFile();
}

OSErr LFSRef::GetCatalogInfo(FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info, HFSUniStr255* name,
                             FSSpec* spec, FSRef* parent) const
{
    // Asks about mFSRef as it stands; for a latent reference that is the folder, not the item in
    // it.
    return FSGetCatalogInfo(&mFSRef, whichInfo, info, name, spec, parent);
}

bool LFSRef::GetFileSpec(FSSpec& spec) const
{
    if (!Is_FSRef_Valid())
        return false;
    FSSpec own{};
    if (CoreVerifyOSErr(
            FSGetCatalogInfo(&mFSRef, kFSCatInfoNone, nullptr, nullptr, &own, nullptr)) != noErr)
        return false;
    // Without a latent path `own` is the item; with one it describes the folder, whose ID is
    // needed to place the name.
    if (!HasLatentPath()) {
        spec = own;
        return true;
    }
    // A longer name would name another item once cut to the 63 bytes an FSSpec holds.
    short volume = 0;
    long folderID = 0;
    if (!CoreVerify(mLatentPath.size() <= 63) ||
        !CoreVerify(bool_FSSpec_GetVolumeFolderID(own, volume, folderID, nullptr)) ||
        !CoreVerify(folderID >= INT32_MIN && folderID <= INT32_MAX))
        return false;
    Str63 name{};
    // The size was limited to 63 above, so it fits both the length byte and the 63 bytes after it.
    name[0] = static_cast<unsigned char>(mLatentPath.size());
    std::memcpy(name + 1, mLatentPath.data(), mLatentPath.size());
    FSSpec latent{};
    // fnfErr: the item is not made yet, and the FSSpec names it all the same.
    const OSErr err = FSMakeFSSpec(volume, static_cast<SInt32>(folderID), name, &latent);
    if (err != fnfErr && CoreVerifyOSErr(err) != noErr)
        return false;
    spec = latent;
    return true;
}

bool LFSRef::GetUnixPath(std::string& path) const
{
    path.clear();
    // Needs a resolved folder or item, but not that the latent part exists: the path of a file
    // still to be made can be asked for.
    if (!CoreVerify(HasState(State_Exists)))
        return false;
    if (!CoreVerify(bool_FSRef_GetUnixPath(mFSRef, path)))
        return false;
    if (HasState(State_HasLatentPath) && !mLatentPath.empty()) {
        // The root already ends in a slash, so "x" gives "/x" instead of "//x".
        if (path != "/")
            path += "/";
        path += mLatentPath;
    }
    return true;
}

bool LFSRef::GetUnixPath(LUnixPath& path) const
{
    std::string text;
    if (!GetUnixPath(text))
        return false;
    path = LUnixPath(text.c_str());
    return true;
}

bool LFSRef::GetLatentPath(std::string& path) const
{
    path.clear();
    if (!CoreVerify(HasLatentPath()))
        return false;
    path = mLatentPath;
    return true;
}

bool LFSRef::GetLatentPath(LHFSUnicodeName& name) const
{
    name.Empty();
    if (!CoreVerify(HasLatentPath()))
        return false;
    return name.Construct(mLatentPath);
}

bool LFSRef::GetJustName(std::string& name) const
{
    std::string path;
    // Taken from the full path, so it works for both forms.
    return GetUnixPath(path) && CoreUnixPath::GetPathJustName(path, name);
}

bool LFSRef::HasExtension(const char* extension) const
{
    std::string path;
    return GetUnixPath(path) && CoreUnixPath::HasValidFileExtension(path) &&
           CoreUnixPath::HasPathExtension(path, extension);
}

bool LFSRef::AddExtension(const char* extension)
{
    if (!CoreVerify(!IsFolder()) || !CoreVerifyNil(extension))
        return false;
    LFSRef latent;
    if (!CoreVerify(GetLatentRef(latent)))
        return false;
    // Appended as given, so the caller supplies the dot: "report" with ".txt" becomes
    // "report.txt". The file on disk is not renamed; this object simply names another item
    // afterwards.
    latent.mLatentPath += extension;
    *this = latent;
    return true;
}

bool LFSRef::ReplaceExtension(const char* extension)
{
    if (!CoreVerify(!IsFolder()) || !CoreVerifyNil(extension))
        return false;
    LFSRef latent;
    if (!CoreVerify(GetLatentRef(latent)))
        return false;
    // Edits the local latent copy, so a refused extension leaves this object alone.
    if (!LUnixPath::ReplacePathExtension(latent.mLatentPath, extension))
        return false;
    *this = latent;
    return true;
}

bool LFSRef::ReplaceJustName(const char* name)
{
    if (!CoreVerify(name != nullptr && name[0] != '\0'))
        return false;
    // An item already in latent form just gets a new name; otherwise it is first split into folder
    // and name. Nothing is renamed on disk.
    if (!HasState(State_HasLatentPath) && !CoreVerify(MakeRefWithLatentPath()))
        return false;
    mLatentPath = name;
    AddState(State_HasLatentPath);
    return true;
}

bool LFSRef::ReplaceFolder(const LFSRef& folder)
{
    FSRef folderRef{};
    // The new folder must exist, since it becomes the FSRef of the result.
    if (!CoreVerify(folder.GetNormalizedRef(folderRef)))
        return false;
    LFSRef latent;
    if (!CoreVerify(GetLatentRef(latent)))
        return false;
    // Keeps the name and swaps the folder: /a/x.txt with /b becomes /b/x.txt. No file is moved.
    return Construct(&folderRef, latent.mLatentPath);
}

bool LFSRef::GetParentFolder(LFSRef& out) const
{
    // The containing folder is the folder part of this item's latent form.
    LFSRef latent;
    if (!CoreVerify(GetLatentRef(latent)))
        return false;
    return CoreVerify(out.Construct(&latent.mFSRef));
}

bool LFSRef::RenameFile(const char* newName)
{
    // Renaming needs the real item, so a latent reference is resolved in place and stays resolved
    // even if a later check fails.
    CoreVerify(Normalize());
    if (!CoreVerify(IsState(State_Exists)) || !CoreVerifyNil(newName) ||
        !CoreVerify(IsOneName(newName)))
        return false;
    LHFSUnicodeName name;
    if (!CoreVerify(name.Construct(newName)))
        return false;
    FSRef renamed{};
    if (!bool_FSRef_RenameUnicode(mFSRef, name, &renamed))
        return false;
    // Takes over the FSRef returned by the rename, so the object follows the item to its new name.
    return Construct(&renamed);
}

bool LFSRef::CreateFolder(FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info)
{
    // Needs a folder and a single name below it; missing folders in between are not made.
    if (!CoreVerify(HasState(State_Exists)) || !CoreVerify(HasState(State_HasLatentPath)) ||
        !CoreVerify(IsOneName(mLatentPath)))
        return false;
    LHFSUnicodeName name;
    if (!CoreVerify(name.Construct(mLatentPath)))
        return false;
    FSRef created{};
    const OSErr err = FSCreateDirectoryUnicode(&mFSRef, name.length, name.unicode, whichInfo, info,
                                               &created, nullptr, nullptr);
    if (err != noErr) {
        _CoreMachDebugVerifyOSerrBody(err, __func__, __FILE__, __LINE__, " code : err");
        return false;
    }
    // On success the object changes from the latent form to a reference to the new folder, so a
    // second call would be refused.
    return Construct(&created);
}

bool LFSRef::CreateFolder()
{
    return CreateFolder(kFSCatInfoNone, nullptr);
}

bool LFSRef::CreateFile(FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info)
{
    // The same conditions as for CreateFolder: an existing folder and one name in it.
    if (!CoreVerify(HasState(State_Exists)) || !CoreVerify(HasState(State_HasLatentPath)) ||
        !CoreVerify(IsOneName(mLatentPath)))
        return false;
    LHFSUnicodeName name;
    if (!CoreVerify(name.Construct(mLatentPath)))
        return false;
    FSRef created{};
    const OSErr err =
        FSCreateFileUnicode(&mFSRef, name.length, name.unicode, whichInfo, info, &created, nullptr);
    if (err != noErr) {
        _CoreMachDebugVerifyOSerrBody(err, __func__, __FILE__, __LINE__, " code : err");
        return false;
    }
    return Construct(&created);
}

bool LFSRef::CreateFile()
{
    return CreateFile(kFSCatInfoNone, nullptr);
}

bool LFSRef::CreateFile(OSType type, OSType creator)
{
    // Tests through a normalized copy, so a file already present under the latent name is found as
    // well.
    if (!CoreVerify(!FileExists()))
        return false;
    FSCatalogInfo_t info(type, creator);
    // The codes are passed at creation and then checked through SetFileTypeCreator, which writes
    // again only if they differ. It can find the file because CreateFile has normalized this
    // object.
    return CreateFile(kFSCatInfoFinderInfo, &info) && SetFileTypeCreator(type, creator);
}

bool LFSRef::RecreateFile(OSType type, OSType creator)
{
    if (!FileExists())
        return CreateFile(type, creator);
    FSRef ref{};
    if (!GetNormalizedRef(ref))
        return false;
    // An existing file is kept and its forks are cleared, instead of the file being deleted and
    // made anew.
    LFileFork::DeleteDataFork(ref);
    LFileFork::DeleteResourceFork(ref);
    return SetFileTypeCreator(type, creator);
}

bool LFSRef::SetFileTypeCreator(OSType type, OSType creator) const
{
    FSRef ref{};
    if (!CoreVerify(FileExists()) || !GetNormalizedRef(ref))
        return false;
    FSCatalogInfo info{};
    if (CoreVerifyOSErr(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr,
                                         nullptr)) != noErr)
        return false;
    FInfo finder{};
    // Reads the present record and changes two fields in it, so the other Finder fields survive
    // the write.
    std::memcpy(&finder, info.finderInfo, sizeof(finder));
    // Nothing to change, so no write is made.
    if (finder.fdType == type && finder.fdCreator == creator)
        return true;
    finder.fdType = type;
    finder.fdCreator = creator;
    std::memcpy(info.finderInfo, &finder, sizeof(finder));
    return CoreVerifyOSErr(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info)) == noErr;
}

bool LFSRef::GetFileTypeCreator(OSType& type, OSType& creator) const
{
    // Zeroed first, so both codes are defined when the call fails.
    type = 0;
    creator = 0;
    FSRef ref{};
    FInfo finder{};
    if (!CoreVerify(FileExists()) || !GetNormalizedRef(ref) ||
        !bool_FSRef_GetFinderInfo(ref, finder))
        return false;
    type = finder.fdType;
    creator = finder.fdCreator;
    return true;
}

bool LFSRef::GetDateTimeCreated(UTCDateTime& date) const
{
    FSRef ref{};
    FSCatalogInfo info{};
    // Needs an existing item; a latent reference to a missing one fails here before the catalog is
    // asked.
    if (!GetNormalizedRef(ref) ||
        CoreVerifyOSErr(FSGetCatalogInfo(&ref, kFSCatInfoCreateDate, &info, nullptr, nullptr,
                                         nullptr)) != noErr)
        return false;
    date = info.createDate;
    return true;
}

bool LFSRef::GetDateTimeModified(UTCDateTime& date) const
{
    FSRef ref{};
    FSCatalogInfo info{};
    if (!GetNormalizedRef(ref) ||
        CoreVerifyOSErr(FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &info, nullptr, nullptr,
                                         nullptr)) != noErr)
        return false;
    date = info.contentModDate;
    return true;
}

bool LFSRef::Delete()
{
    FSRef ref{};
    // Resolves to the item itself, so that a latent reference does not delete the folder holding
    // it.
    if (!CoreVerify(GetNormalizedRef(ref)))
        return false;
    // The object is not updated and keeps the FSRef of the deleted item; FileDelete is the variant
    // that leaves it usable.
    return CoreVerifyOSErr(FSDeleteObject(&ref)) == noErr;
}

bool LFSRef::DeleteFile()
{
    return IsFile() && Delete();
}

bool LFSRef::DeleteFolder()
{
    return IsFolder() && Delete();
}

bool LFSRef::FileDelete()
{
    if (!IsFile())
        return false;
    LFSRef latent;
    LFSRef normalized(*this, true);
    // The parent and name must be read before deleting, as they come from the item's catalog
    // entry.
    if (!CoreVerify(normalized.GetLatentRef(latent)) || !Delete())
        return false;
    *this = latent;
    // Now latent in the same folder, so CreateFile can make the file again.
    return true;
}

bool LFSRef::operator==(const LFSRef& other) const
{
    // Normalized copies let a latent and a direct reference to the same existing item compare
    // equal.
    LFSRef a(*this, true);
    LFSRef b(other, true);
    // An empty reference equals nothing, not even itself. An existing and a missing item differ by
    // state before any path is built.
    if (!CoreVerify(a.IsValid()) || !CoreVerify(b.IsValid()) || a.mState != b.mState)
        return false;
    std::string pathA;
    std::string pathB;
    return a.GetUnixPath(pathA) && b.GetUnixPath(pathB) && pathA == pathB;
}

bool LFSRef::GetQuickTimeDataRef(Handle& dataRef, OSType& dataRefType) const
{
    dataRef = nullptr;
    dataRefType = 0;
    if (!Is_FSRef_Valid() || !CoreVerify(HasState(State_Exists)))
        return false;
    OSErr err = paramErr;
    if (IsState(State_Exists)) {
        // An existing item is passed by its own FSRef; a latent one below is passed as folder plus
        // file name, so the file need not exist yet.
        err = QFramework::NewDataReferenceFromFSRef(&mFSRef, 0, &dataRef, &dataRefType);
    } else {
        if (!HasLatentPath())
            return false;
        TCFString fileName(mLatentPath);
        if (!CoreVerify(fileName.IsValid()))
            return false;
        err = QFramework::NewDataReferenceFromFSRefCFString(&mFSRef, fileName, 0, &dataRef,
                                                            &dataRefType);
    }
    if (err != noErr) {
        // Cleared again, in case the failed call had written to them.
        dataRef = nullptr;
        dataRefType = 0;
        return false;
    }
    return true;
}

std::FILE* LFSRef::fopen(const char* mode) const
{
    std::string path;
    if (!GetUnixPath(path) || !CoreVerifyNil(mode))
        return nullptr;
    // Uses the path, so a latent reference can be opened too, and a mode such as "w" can create
    // the file. This object keeps its latent form then. The caller closes the file.
    std::FILE* file = std::fopen(path.c_str(), mode);
    CoreVerifyNil(file);
    return file;
}

bool LFSRef::chdir() const
{
    std::string path;
    if (!CoreVerify(IsFolder()) || !GetUnixPath(path))
        return false;
    // Changes the working directory of the whole process.
    return CoreVerify(SystemFramework::chdir(path.c_str()) == 0);
}

bool LFSRef::ResolveAlias(AliasHandle alias, Boolean* wasChanged, const LFSRef* fromRoot)
{
    FSRef from{};
    const FSRef* fromRef = nullptr;
    // A starting point that cannot be normalized is dropped, and the alias is resolved without
    // one.
    if (fromRoot != nullptr && fromRoot->GetNormalizedRef(from))
        fromRef = &from;
    FSRef target{};
    if (CoreVerifyOSErr(FSResolveAlias(fromRef, alias, &target, wasChanged)) != noErr)
        return false;
    // Reached only after a successful resolve, so a failed one leaves the previous contents in
    // place.
    return Construct(&target);
}

AliasHandle LFSRef::AsNewAliasHandle(const FSRef* fromFile) const
{
    FSRef ref{};
    if (!CoreVerify(GetNormalizedRef(ref)))
        return nullptr;
    LAliasRef alias;
    if (!alias.Construct(ref, fromFile))
        return nullptr;
    // Detaching keeps the local object's destructor from disposing the handle; the caller must
    // dispose it.
    return alias.DetachHandle();
}

void LFSRef::CoreDebugGetContents(const char* label, std::string& out, bool withHex) const
{
    std::string refPath;
    if (!bool_FSRef_GetUnixPath(mFSRef, refPath))
        refPath = "(empty)";
    std::string hex;
    if (withHex) {
        static const char* digits = "0123456789ABCDEF";
        const auto* bytes = reinterpret_cast<const unsigned char*>(&mFSRef.device);
        // Reads both fields as one stretch of bytes starting at `device`, so `inode` has to follow
        // it directly in FSRef.
        const std::size_t count = sizeof(mFSRef.device) + sizeof(mFSRef.inode);
        for (std::size_t i = 0; i < count; ++i) {
            // High half first: 0x3F gives "3F". Bytes come in memory order.
            hex.push_back(digits[bytes[i] >> 4]);
            hex.push_back(digits[bytes[i] & 15]);
        }
    }
    char buffer[4097];
    // Longer contents are cut to 4096 characters. Without `withHex` the second mFSRef entry is
    // empty.
    std::snprintf(buffer, sizeof(buffer),
                  "%s\n LFSRef contents = { mState:%s\nmLatentPath:%s\nmFSRef:%s\nmFSRef:%s \n}\n",
                  label != nullptr ? label : "", StateName(mState), mLatentPath.c_str(),
                  refPath.c_str(), hex.c_str());
    out = buffer;
}

void LFSRef::CoreDebugPrint(const char* label) const
{
    std::string contents;
    CoreDebugGetContents(label, contents, false);
    // Passed as an argument, not as the format, because a path may contain percent signs.
    CoreMachDebugLog("%s", contents.c_str());
}
