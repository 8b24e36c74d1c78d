/*
 * Records a result per thread for ResError to return; each call but ResError overwrites it, so a
 * caller must read it before making the next one.
 */
#include "Carbon/Resources.h"

#include "Carbon/FSSpec.h"

namespace {
thread_local OSErr tResError = noErr;
} // namespace

Handle Get1Resource(ResType, SInt16)
{
    tResError = resNotFound;
    return nullptr;
}

void AddResource(Handle, ResType, SInt16, ConstStringPtr)
{
    tResError = resFNotFound;
}

void SetResInfo(Handle, SInt16, ConstStringPtr)
{
    tResError = resFNotFound;
}

void RemoveResource(Handle)
{
    tResError = resFNotFound;
}

void DetachResource(Handle)
{
    tResError = resFNotFound;
}

SInt16 FSpOpenResFile(const FSSpec* spec, SInt8)
{
    FSRef ref{};
    const OSErr err = FSpMakeFSRef(spec, &ref);
    tResError = err == noErr ? static_cast<OSErr>(eofErr) : err;
    return -1;
}

void FSpCreateResFile(const FSSpec* spec, OSType, OSType, ScriptCode)
{
    // The path is built only to find errors in the spec; nothing is created from it.
    std::string path;
    const OSErr err = FSSpecMakePath(spec, path);
    tResError = err == noErr ? static_cast<OSErr>(errFSOperationNotSupported) : err;
}

void CloseResFile(SInt16)
{
    tResError = noErr;
}

OSErr ResError()
{
    return tResError;
}
