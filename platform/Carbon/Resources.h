// Resource Manager stand-in. Files on this platform have no resource forks, so there is never
// a current resource file: lookups find nothing and changes fail, with the platform's codes in
// ResError.
#pragma once

#include "CoreFoundation/MacTypes.h"

enum : OSErr {
    resNotFound = -192,
    resFNotFound = -193,
};

// Null; ResError then gives resNotFound.
Handle Get1Resource(ResType type, SInt16 id);
// Each fails: ResError gives resFNotFound.
void AddResource(Handle data, ResType type, SInt16 id, ConstStringPtr name);
void SetResInfo(Handle resource, SInt16 id, ConstStringPtr name);
void RemoveResource(Handle resource);
void DetachResource(Handle resource);
// The result of the last Resource Manager call on this thread.
OSErr ResError();
