// Captures what the debug log writes during a test, in a Logs folder of its own.
#pragma once

#include "CoreX/CoreMachDebug.h"
#include "TestSupport.h"

#include <cstdlib>
#include <string>

class LogCapture {
public:
    LogCapture() : mFolder(TessamoTest::MakeTempFolder("logs"))
    {
        const char* saved = std::getenv("XDG_STATE_HOME");
        mSaved = saved != nullptr ? saved : "";
        ::setenv("XDG_STATE_HOME", mFolder.c_str(), 1);
        CoreMachDebugLogResetForTesting();
    }
    ~LogCapture()
    {
        ::setenv("XDG_STATE_HOME", mSaved.c_str(), 1);
        CoreMachDebugLogResetForTesting();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const { return TessamoTest::ReadFile(mFolder + "/Tessamo.log"); }

private:
    std::string mFolder;
    std::string mSaved;
};
