// Resource Manager stand-in. Files on this platform have no resource forks, so there is never
// a current resource file: lookups find nothing and changes fail, with the platform's codes in
// ResError.
#pragma once

#include "Carbon/TextEncoding.h"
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
struct FSSpec;
// No file has a resource map here: opening gives -1 with ResError eofErr for an existing file
// (fnfErr, or the FSSpec's own error, otherwise), and a resource fork cannot be made
// (errFSOperationNotSupported, or the FSSpec's error). Closing -1 or any number does nothing.
SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission);
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
void CloseResFile(SInt16 refNum);
// The result of the last Resource Manager call on this thread.
OSErr ResError();
