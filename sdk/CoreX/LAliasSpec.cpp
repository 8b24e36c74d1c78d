/*
 * Keeps an alias record with its target as a file specification. GetFileSpec resolves when mSpec
 * is empty or its item is gone, and GetFileRef builds on GetFileSpec, the reverse of LAliasRef.
 * Handle ownership is left to LAliasBase.
 */
#include "CoreX/LAliasSpec.h"

#include "CoreX/CoreMachDebug.h"

LAliasSpec::LAliasSpec() = default;

LAliasSpec::LAliasSpec(AliasHandle alias)
{
    (void)Construct(alias);
}

LAliasSpec::LAliasSpec(const LAliasBase& shared)
{
    (void)Construct(shared.Handle());
}

LAliasSpec::LAliasSpec(short resID)
{
    (void)Construct(resID);
}

LAliasSpec::LAliasSpec(const FSSpec* target)
{
    (void)Construct(target, nullptr);
}

void LAliasSpec::EmptySpec()
{
    SetHandle(nullptr, false);
    // Drops the old target, so a new alias cannot answer with it.
    mSpec = LFSSpec();
}

bool LAliasSpec::Construct(AliasHandle alias)
{
    EmptySpec();
    SetHandle(alias, false);
    return alias != nullptr;
}

bool LAliasSpec::Construct(short resID)
{
    EmptySpec();
    return LAliasBase::Construct(resID);
}

bool LAliasSpec::Construct(const FSSpec* target, const FSSpec* fromFile)
{
    EmptySpec();
    if (!CoreVerifyNil(target))
        return false;
    // Set before the alias is made, so the target stays in mSpec even when NewAlias fails and no
    // handle is held.
    mSpec = *target;
    AliasHandle alias = nullptr;
    if (CoreVerifyOSErr(NewAlias(fromFile, &mSpec, &alias)) != noErr)
        return false;
    SetHandle(alias, true);
    return true;
}

bool LAliasSpec::IsResolved() const
{
    // Asks about the item on each call, so a target deleted later leads to a new resolve.
    return !mSpec.IsEmpty() && mSpec.Exists();
}

OSErr LAliasSpec::ResolveWasChanged(Boolean& wasChanged)
{
    // Gives callers a defined value even on the paramErr path.
    wasChanged = false;
    if (mhAlias == nullptr)
        return paramErr;
    return CoreVerifyOSErr(::ResolveAlias(nullptr, mhAlias, &mSpec, &wasChanged));
}

bool LAliasSpec::GetFileSpec(FSSpec& out)
{
    if (!IsResolved()) {
        Boolean wasChanged = false;
        (void)ResolveWasChanged(wasChanged);
    }
    if (!CoreVerify(IsResolved()))
        return false;
    out = mSpec;
    return true;
}

bool LAliasSpec::GetFileRef(FSRef& out)
{
    FSSpec spec{};
    if (!GetFileSpec(spec))
        return false;
    return CoreVerifyOSErr(FSpMakeFSRef(&spec, &out)) == noErr;
}
