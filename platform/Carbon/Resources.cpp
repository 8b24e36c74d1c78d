#include "Carbon/Resources.h"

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

OSErr ResError()
{
    return tResError;
}
