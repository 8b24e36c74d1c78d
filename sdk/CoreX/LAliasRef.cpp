/*
 * Holds an alias handle together with the knowledge of who disposes it, and finds the file it
 * points to. LAliasBase does the ownership, resource and path work, and calls the virtual
 * GetFileRef for the target. LAliasRef supplies that target from mRef, which it fills when it
 * makes an alias from an FSRef or resolves one. Every change of handle except DetachHandle goes
 * through SetHandle, which disposes an owned handle being replaced.
 */
#include "CoreX/LAliasRef.h"

#include "Carbon/Resources.h"
#include "CoreX/CoreMachDebug.h"

namespace {
constexpr ResType kAliasResourceType = FOUR_CHAR_CODE("alis");
} // namespace

LAliasBase::LAliasBase(AliasHandle alias)
{
    Construct(alias);
}

LAliasBase::LAliasBase(short resID)
{
    Construct(resID);
}

LAliasBase::~LAliasBase()
{
    SetHandle(nullptr, false);
}

void LAliasBase::SetHandle(AliasHandle alias, bool owned)
{
    // Setting the handle already held does not dispose it; just the ownership flag changes.
    if (mOwnsAlias && mhAlias != nullptr && mhAlias != alias)
        FSDisposeAlias(mhAlias);
    mhAlias = alias;
    mOwnsAlias = owned && alias != nullptr;
}

AliasHandle LAliasBase::DetachHandle()
{
    AliasHandle alias = mhAlias;
    // Ownership is dropped along with the handle, so the destructor has nothing left to dispose.
    mOwnsAlias = false;
    mhAlias = nullptr;
    return alias;
}

bool LAliasBase::Construct(AliasHandle alias)
{
    SetHandle(alias, false);
    return mhAlias != nullptr;
}

bool LAliasBase::Construct(short resID)
{
    SetHandle(reinterpret_cast<AliasHandle>(Get1Resource(kAliasResourceType, resID)), false);
    // ResError reports on the latest Resource Manager call, so it must be read before another one
    // is made.
    CoreVerifyOSErr(ResError());
    return mhAlias != nullptr;
}

OSErr LAliasBase::Resolve()
{
    // For callers that do not care whether the alias record was updated.
    Boolean scratch = false;
    return ResolveWasChanged(scratch);
}

bool LAliasBase::AddResource(short resID, ConstStringPtr name)
{
    if (mhAlias == nullptr)
        return false;
    ::AddResource(reinterpret_cast<::Handle>(mhAlias), kAliasResourceType, resID, name);
    return CoreVerifyOSErr(ResError()) == noErr;
}

bool LAliasBase::SetResInfo(short resID, ConstStringPtr name)
{
    if (mhAlias == nullptr)
        return false;
    ::SetResInfo(reinterpret_cast<::Handle>(mhAlias), resID, name);
    return CoreVerifyOSErr(ResError()) == noErr;
}

bool LAliasBase::RemoveResource()
{
    if (mhAlias == nullptr)
        return false;
    ::RemoveResource(reinterpret_cast<::Handle>(mhAlias));
    return CoreVerifyOSErr(ResError()) == noErr;
}

bool LAliasBase::DetachResource()
{
    if (mhAlias == nullptr)
        return false;
    ::DetachResource(reinterpret_cast<::Handle>(mhAlias));
    return CoreVerifyOSErr(ResError()) == noErr;
}

bool LAliasBase::RemoveResource(short resID)
{
    ::Handle resource = Get1Resource(kAliasResourceType, resID);
    // A missing resource returns false without a log entry.
    if (resource == nullptr)
        return false;
    ::RemoveResource(resource);
    return CoreVerifyOSErr(ResError()) == noErr;
}

bool LAliasBase::GetUnixPath(std::string& path)
{
    path.clear();
    FSRef ref{};
    // Reaches the derived class, which may resolve the alias first; this can therefore change the
    // remembered target.
    if (!CoreVerify(GetFileRef(ref)))
        return false;
    char buffer[4096];
    if (CoreVerifyOSErr(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(buffer), sizeof(buffer))) !=
        noErr)
        return false;
    path = buffer;
    return true;
}

bool LAliasBase::GetUnixPath(TCFString& path)
{
    std::string text;
    if (!GetUnixPath(text))
        return false;
    return path.SetValue(text);
}

LAliasRef::LAliasRef(AliasHandle alias)
{
    Construct(alias);
}

LAliasRef::LAliasRef(const LAliasBase& shared)
{
    // The handle alone is shared, not the other record's target, so this object resolves for
    // itself. The other record must outlive it if it owns the handle.
    Construct(shared.Handle());
}

LAliasRef::LAliasRef(const FSRef& target)
{
    Construct(target, nullptr);
}

void LAliasRef::EmptyRef()
{
    SetHandle(nullptr, false);
    mRef = FSRef{};
}

bool LAliasRef::Construct(AliasHandle alias)
{
    // Forgets the old target too; otherwise GetFileRef would go on returning the file of the
    // previous alias.
    EmptyRef();
    return LAliasBase::Construct(alias);
}

bool LAliasRef::Construct(short resID)
{
    EmptyRef();
    return LAliasBase::Construct(resID);
}

bool LAliasRef::Construct(const FSRef& inRef, const FSRef* fromFile)
{
    EmptyRef();
    if (!CoreVerify(bool_FSRef_IsValid(inRef)))
        return false;
    AliasHandle alias = nullptr;
    const OSErr err = fromFile != nullptr ? FSNewAlias(fromFile, &inRef, &alias)
                                          : FSNewAliasMinimal(&inRef, &alias);
    if (CoreVerifyOSErr(err) != noErr)
        return false;
    SetHandle(alias, true);
    // The target is already known, so GetFileRef can answer without resolving the new alias.
    mRef = inRef;
    return true;
}

bool LAliasRef::IsResolved() const
{
    return bool_FSRef_IsValid(mRef);
}

OSErr LAliasRef::ResolveWasChanged(Boolean& wasChanged)
{
    if (mhAlias == nullptr)
        return paramErr;
    return CoreVerifyOSErr(FSResolveAlias(nullptr, mhAlias, &mRef, &wasChanged));
}

bool LAliasRef::GetFileSpec(FSSpec& out)
{
    FSRef ref{};
    if (!GetFileRef(ref))
        return false;
    return CoreVerifyOSErr(
               FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &out, nullptr)) == noErr;
}

bool LAliasRef::GetFileRef(FSRef& out)
{
    if (!IsResolved())
        Resolve();
    // The result of Resolve is not used; whether mRef is valid now decides.
    if (!CoreVerify(IsResolved()))
        return false;
    out = mRef;
    return true;
}
