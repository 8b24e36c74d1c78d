// Shared helpers of the test programs.
#pragma once

#include <string>

namespace TessamoTest {

// The temporary folder made for this test program; HOME and the XDG folders live inside it.
const std::string& TempRoot();

// A new empty folder inside TempRoot(), unique per call.
std::string MakeTempFolder(const std::string& stem);

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// The repository's top folder (for test fixtures under resources/).
std::string SourceDir();

namespace Detail {
// For the test mains: makes the temporary HOME and XDG folders and sets the environment.
void PrepareEnvironment();
// Runs every test, then removes the temporary folder (kept when TESSAMO_KEEP_TEMP is set).
int RunAllTestsAndClean();
} // namespace Detail

} // namespace TessamoTest
