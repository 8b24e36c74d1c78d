// The verify report with a message written out in full, for checks whose report names the
// call as the toolkit spells it rather than as the C++ expression reads.
#pragma once

#include "CoreX/CoreMachDebug.h"

#define CocoaXVerifyText(condition, text)                                                          \
    ::CoreX::Detail::VerifyCheck(static_cast<bool>(condition), __func__, __FILE__, __LINE__, text)
