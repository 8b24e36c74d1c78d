/*
 * Runs the debug log against a real folder and compares the files, stdout and stderr it produces
 * with exact text, then checks exception messages and the elapsed timer. The fixture points
 * XDG_STATE_HOME at a fresh folder and resets the log before each log test, because the log looks
 * for its folder once and keeps the answer. A test then picks an output mode, writes messages and
 * reads the file back through LogText. Output mode, log file name and environment are shared by
 * the whole process, so TearDown sets them again for the next test.
 */
#include "CoreX/CoreException.h"
#include "CoreX/CoreMachDebug.h"
#include "CoreFoundation/PlatformLog.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each test logs into its own Logs folder, so that files never mix between tests.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedState = std::getenv("XDG_STATE_HOME");
        mLogs = TessamoTest::MakeTempFolder("logs");
        ::setenv("XDG_STATE_HOME", mLogs.c_str(), 1);
        // The reset has to follow setenv: a folder found under the earlier value would otherwise
        // stay in use and the messages would land there.
        CoreMachDebugLogResetForTesting();
        CoreMachDebugLogSetUseLogger(kCoreLogOutput_File);
    }
    void TearDown() override
    {
        ::setenv("XDG_STATE_HOME", mSavedState.c_str(), 1);
        CoreMachDebugLogResetForTesting();
        CoreMachDebugLogSetUseLogger(kCoreLogOutput_File);
        g_CoreMachDebug_LogFileName = "Tessamo.log";
    }
    std::string LogText(const char* name = "Tessamo.log") const
    {
        return TessamoTest::ReadFile(mLogs + "/" + name);
    }
    bool LogExists(const char* name = "Tessamo.log") const
    {
        return std::filesystem::exists(mLogs + "/" + name);
    }

    std::string mSavedState;
    std::string mLogs;
};

TEST_F(DebugLogTest, MessagesAppendBackToBackWithNothingAdded)
{
    CoreMachDebugLog("first %d", 1);
    // The string form must not treat its text as a format, since %s here has no argument to match
    // it. The first message has no newline, so both end up on one line.
    CoreMachDebugLogString("second 100%s\n");
    EXPECT_EQ(LogText(), "first 1second 100%s\n");
}

TEST_F(DebugLogTest, StandInMessagesArriveThroughTheLog)
{
    PlatformLog("QTCaptureSession: %s stopped delivering frames\n", "Camera");
    EXPECT_EQ(LogText(), "QTCaptureSession: Camera stopped delivering frames\n");
}

TEST_F(DebugLogTest, VerifyReportsHaveTheExactFormat)
{
    // The text argument brings its own leading space, which is why the expected report has two
    // spaces before "code".
    _CoreMachDebugVerifyBody("main", "/src/app/main.mm", 121, " code : CocoaX_Init()");
    _CoreMachDebugVerifyOSerrBody(-43, "Open", "/src/f.cpp", 7, " code : FSOpenFork()");
    EXPECT_EQ(LogText(),
              "VERIFY FAILED:  code : CocoaX_Init() in /src/app/main.mm:121 (main)\n"
              "VERIFY_ERR FAILED: OSErr:-43  code : FSOpenFork() in /src/f.cpp:7 (Open)\n");
}

int FailingCall()
{
    return -50;
}

TEST_F(DebugLogTest, VerifyFormsYieldTheirResultAndReportOnlyFailures)
{
    const char* sender = nullptr;
    const int one = 1;
    EXPECT_TRUE(CoreVerify(one == 1));
    EXPECT_EQ(CoreVerifyOSErr(0), 0);
    // The file appears with the first message, so its absence shows that the two passing checks
    // wrote nothing.
    EXPECT_FALSE(LogExists());

    EXPECT_FALSE(CoreVerify(one == 2));
    EXPECT_FALSE(CoreVerifyNil(sender));
    EXPECT_EQ(CoreVerifyOSErr(FailingCall()), -50);
    const std::string text = LogText();
    // The searches stop at " in " because the path and line number that follow depend on the
    // build. The nil form reports the bare expression, without "code :".
    EXPECT_NE(text.find("VERIFY FAILED:  code : one == 2 in "), std::string::npos) << text;
    EXPECT_NE(text.find("VERIFY FAILED: sender in "), std::string::npos) << text;
    EXPECT_NE(text.find("VERIFY_ERR FAILED: OSErr:-50  code : FailingCall() in "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(TestBody)\n"), std::string::npos) << text;
}

TEST_F(DebugLogTest, EmptyFileNameMeansCoreConsoleLog)
{
    g_CoreMachDebug_LogFileName = "";
    CoreMachDebugLog("x\n");
    EXPECT_EQ(LogText("CoreConsole.log"), "x\n");
}

TEST_F(DebugLogTest, ConsoleModeWritesPrefixToStdoutAndTextAloneToFile)
{
    CoreMachDebugLogSetUseLogger(kCoreLogOutput_ConsoleAndFile);
    ::testing::internal::CaptureStdout();
    CoreMachDebugLog("hello\n");
    // The "Tessamo:" prefix belongs to the console copy alone; the file gets the message
    // unchanged.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Tessamo:hello\n");
    EXPECT_EQ(LogText(), "hello\n");
}

TEST_F(DebugLogTest, SystemLogModesNeverTouchTheFile)
{
    for (kCoreLogOutput mode : {kCoreLogOutput_Syslog, kCoreLogOutput_ASL}) {
        CoreMachDebugLogSetUseLogger(mode);
        ::testing::internal::CaptureStderr();
        CoreMachDebugLog("to the system log\n");
        ::testing::internal::GetCapturedStderr();
    }
    // No file mode has been used yet in this test, so one check after the loop covers both system
    // log modes.
    EXPECT_FALSE(LogExists());
    CoreMachDebugLogSetUseLogger(static_cast<kCoreLogOutput>(3)); // unknown modes act as the file
    CoreMachDebugLog("file\n");
    EXPECT_EQ(LogText(), "file\n");
}

TEST_F(DebugLogTest, OverlongMessageIsCutAtTheBuffer)
{
    const std::string longText(5000, 'a');
    CoreMachDebugLog("%s", longText.c_str());
    // 1023 characters and the terminating zero fill a 1024-byte buffer; the other 3977 characters
    // are dropped.
    EXPECT_EQ(LogText(), std::string(1023, 'a'));
}

// A fresh account has no Logs folder: the messages themselves reach stderr, nothing else is
// said, the folder is never created, and it is looked for once (a folder that appears later is
// not taken up until the log is set up again).
TEST_F(DebugLogTest, MissingLogsFolderSendsTheMessagesToStderrAndIsLookedForOnce)
{
    const std::string missing = mLogs + "/not-yet";
    ::setenv("XDG_STATE_HOME", missing.c_str(), 1);
    ::testing::internal::CaptureStderr();
    CoreMachDebugLog("first %d\n", 1);
    _CoreMachDebugVerifyBody("f", "file.cpp", 7, " code : check");
    // The folder now exists, but the first message has already looked for it and failed. "third"
    // must therefore still go to stderr, and no file may appear.
    std::filesystem::create_directories(missing);
    CoreMachDebugLog("third\n");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "first 1\nVERIFY FAILED:  code : check in file.cpp:7 (f)\nthird\n");
    EXPECT_FALSE(std::filesystem::exists(missing + "/Tessamo.log"));

    EXPECT_TRUE(CoreMachDebugLogClassInitialize()); // an explicit set-up looks again
    CoreMachDebugLog("kept\n");
    EXPECT_EQ(TessamoTest::ReadFile(missing + "/Tessamo.log"), "kept\n");
}

TEST_F(DebugLogTest, MissingLogsFolderIsNeverCreated)
{
    const std::string missing = mLogs + "/absent";
    ::setenv("XDG_STATE_HOME", missing.c_str(), 1);
    ::testing::internal::CaptureStderr();
    CoreMachDebugLog("message\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "message\n");
    EXPECT_FALSE(std::filesystem::exists(missing));
    // Without a folder the path is an empty string, not null, so callers can test its first
    // character.
    EXPECT_STREQ(CoreMachDebugLogFilePath(), "");
}

TEST_F(DebugLogTest, ConcurrentWritersNeverSplitAMessage)
{
    constexpr int kThreads = 4;
    constexpr int kMessages = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kMessages; ++i)
                CoreMachDebugLog("thread %d message %03d ........................\n", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    const std::string text = LogText();
    std::size_t lines = 0;
    std::size_t start = 0;
    // Each line is 45 characters: "thread 0 " is 9, "message " is 8, "000 " is 4 and the dots are
    // 24. One-digit thread numbers and %03d keep that width fixed, so a split or mixed message
    // shows up as a wrong length.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_EQ(end - start, 45u) << text.substr(start, end - start);
        ++lines;
    }
    // 4 threads times 200 messages gives 800 lines, so a lost message fails here even when the
    // remaining lines are whole.
    EXPECT_EQ(lines, static_cast<std::size_t>(kThreads * kMessages));
}

TEST(CoreExceptionTest, NewerExceptionOverwritesOlderTextOnTheSameThreadOnly)
{
    CoreException first("OSErr: %d", -43);
    EXPECT_STREQ(first.Message(), "OSErr: -43");
    CoreException second("Nil exception pointer");
    // The text lives in one buffer per thread, not in the object, so the older exception now reads
    // the newer one's message.
    EXPECT_STREQ(first.Message(), "Nil exception pointer");

    std::string otherThreadText;
    std::thread([&] {
        CoreException other("from the feed thread");
        // The text is copied inside the thread because the buffer belongs to that thread; join
        // then makes the copy ready to read.
        otherThreadText = other.Message();
    }).join();
    EXPECT_EQ(otherThreadText, "from the feed thread");
    EXPECT_STREQ(second.Message(), "Nil exception pointer");

    const std::string huge(4000, 'x');
    CoreException cut("%s", huge.c_str());
    // The exception buffer is larger than the log's: 2047 characters plus the terminating zero
    // make 2048 bytes.
    EXPECT_EQ(std::string(cut.Message()), std::string(2047, 'x'));
}

TEST(CoreElapsedTimeTest, StartsNearZeroAndGrows)
{
    CoreElapsedTime timer;
    EXPECT_LT(timer.ElapsedSeconds(), 0.05);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const double elapsed = timer.ElapsedSeconds();
    // The bound sits 1 ms under the 30 ms sleep to allow for rounding. The upper bound of 1.0
    // would catch a result given in milliseconds, which would be about 30.
    EXPECT_GE(elapsed, 0.029);
    EXPECT_LT(elapsed, 1.0);
    timer.Restart();
    EXPECT_LT(timer.ElapsedSeconds(), elapsed);
}

} // namespace
