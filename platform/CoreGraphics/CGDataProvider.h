// A data provider hands an image its bytes. A provider made over caller memory never copies
// it: images read the caller's bytes in place, so later writes show through. The release
// callback, when given, runs once when the last reference to the provider goes.
#pragma once

#include "CoreFoundation/CFURL.h"

#include <cstddef>

struct CGDataProvider;
using CGDataProviderRef = CGDataProvider*;
using CGDataProviderReleaseDataCallback = void (*)(void* info, const void* data, std::size_t size);

CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, std::size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
// A provider over a copy of `size` bytes (owned by the provider).
CGDataProviderRef CGDataProviderCreateWithCopyOfData(const void* data, std::size_t size);
// A provider over the whole content of a file; null when it cannot be read.
CGDataProviderRef CGDataProviderCreateWithFilename(const char* filename);
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

// The bytes and their count (null and 0 for a null provider). Not a platform call: the image
// and PDF code of this stand-in read providers through it.
const void* CGDataProviderGetBytePointer(CGDataProviderRef provider);
std::size_t CGDataProviderGetSize(CGDataProviderRef provider);
