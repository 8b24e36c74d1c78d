// The debug-log text written while a LogCapture lives (the file mode's log file).
#pragma once

#include "CoreX/CoreMachDebug.h"

#include "TestSupport.h"

#include <string>

namespace TessamoTest {

class LogCapture {
public:
    LogCapture()
    {
        CoreMachDebugLogSetUseLogger(kCoreLogOutput_File);
        CoreMachDebugLogClassInitialize();
        mPath = CoreMachDebugLogFilePath();
        mStart = ReadFile(mPath).size();
    }
    std::string Text() const { return ReadFile(mPath).substr(mStart); }
    bool Contains(const std::string& part) const { return Text().find(part) != std::string::npos; }
    // Number of verify reports written so far.
    int Reports() const
    {
        const std::string text = Text();
        int count = 0;
        for (std::size_t at = text.find("VERIFY"); at != std::string::npos;
             at = text.find("VERIFY", at + 1))
            ++count;
        return count;
    }

private:
    std::string mPath;
    std::size_t mStart = 0;
};

} // namespace TessamoTest
