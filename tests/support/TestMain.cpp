// The main of the test programs that need no Qt application: the temporary HOME, then GoogleTest.
#include "TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TessamoTest::Detail::PrepareEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return TessamoTest::Detail::RunAllTestsAndClean();
}
