// The main of the test programs of Qt objects and widgets: the temporary HOME, a QApplication
// under the offscreen platform (unless QT_QPA_PLATFORM names another), then GoogleTest.
#include "TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TessamoTest::Detail::PrepareEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return TessamoTest::Detail::RunAllTestsAndClean();
}
