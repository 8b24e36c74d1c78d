#include "CoreX/CoreDebugBundleLogFileName.h"
#include "CoreX/CoreMachDebug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// This test program plays a host whose main bundle has an identifier.
const char* g_CFBundleMainIdentifier = "com.corvane.Tessamo.test";

namespace {

TEST(CoreDebugBundleLogFileNameTest, NamesTheLogAfterTheHostAndSelectsTheSystemLog)
{
    std::strcpy(CoreDebugBundleLogFileName::sPathName, "Default.log");
    const struct Case {
        const char* format;
        std::string expected;
    } cases[] = {
        {"Pellow5-%s.log", "Pellow5-com.corvane.Tessamo.test.log"},
        {"%s %s 100%%", "com.corvane.Tessamo.test %s 100%"},
        {"%d-%s", "%d-com.corvane.Tessamo.test"},
        {"plain.log", "plain.log"},
    };
    for (const auto& c : cases) {
        CoreDebugBundleLogFileName name(c.format);
        EXPECT_EQ(CoreDebugBundleLogFileName::sPathName, c.expected) << c.format;
        EXPECT_EQ(CoreMachDebugLogGetUseLogger(), kCoreLogOutput_ASL);
    }
    // A name longer than the buffer is cut, never written past it.
    const std::string longFormat = std::string(2000, 'x') + "%s";
    CoreDebugBundleLogFileName cut(longFormat.c_str());
    EXPECT_EQ(std::strlen(CoreDebugBundleLogFileName::sPathName), 1023u);
    CoreMachDebugLogSetUseLogger(kCoreLogOutput_File);
}

} // namespace
