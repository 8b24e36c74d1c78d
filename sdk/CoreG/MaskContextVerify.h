// Verify reports of the mask sources, named as their own source rather than the file path.
#pragma once

#include "CoreX/CoreMachDebug.h"

#define MaskVerify(condition)                                                                      \
    ::CoreX::Detail::VerifyCheck(static_cast<bool>(condition), __func__,                           \
                                 "namespace_CoreGraphics_MaskContext", __LINE__,                   \
                                 " code : " #condition)

#define CompositeVerify(condition)                                                                 \
    ::CoreX::Detail::VerifyCheck(static_cast<bool>(condition), __func__,                           \
                                 "namespace_CoreGraphics_CompositeMask", __LINE__,                 \
                                 " code : " #condition)
