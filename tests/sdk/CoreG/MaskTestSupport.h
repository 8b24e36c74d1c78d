// Helpers of the mask tests: reading mask bytes and the debug log.
#pragma once

#include "CoreG/MaskContext.h"
#include "CoreX/CoreMachDebug.h"

#include "TestSupport.h"

#include <cstdint>
#include <string>

namespace MaskTest {

inline std::uint8_t ByteAt(const CoreGraphics::MaskContext& mask, int x, int y)
{
    return mask.MaskBytes().Row(y)[x];
}

// True when every byte of the mask satisfies `predicate(x, y, byte)`.
template <typename Predicate>
bool EveryByte(const CoreGraphics::MaskContext& mask, Predicate predicate)
{
    const auto plane = mask.MaskBytes();
    for (int y = 0; y < plane.height; ++y) {
        for (int x = 0; x < plane.width; ++x) {
            if (!predicate(x, y, plane.Row(y)[x]))
                return false;
        }
    }
    return true;
}

inline bool AllBytes(const CoreGraphics::MaskContext& mask, int value)
{
    return EveryByte(mask, [value](int, int, std::uint8_t b) { return b == value; });
}

// The debug-log text written while it lives.
class LogText {
public:
    LogText()
    {
        CoreMachDebugLogSetUseLogger(kCoreLogOutput_File);
        CoreMachDebugLogClassInitialize();
        mPath = CoreMachDebugLogFilePath();
        mStart = TessamoTest::ReadFile(mPath).size();
    }
    std::string Text() const { return TessamoTest::ReadFile(mPath).substr(mStart); }
    bool Contains(const std::string& part) const { return Text().find(part) != std::string::npos; }
    bool Empty() const { return Text().empty(); }

private:
    std::string mPath;
    std::size_t mStart = 0;
};

} // namespace MaskTest
