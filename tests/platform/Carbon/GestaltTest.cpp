/*
 * Checks which selectors Gestalt answers and that its version can be changed for tests.
 */
#include "Carbon/Gestalt.h"

#include <gtest/gtest.h>

namespace {

TEST(Gestalt, AnswersTheSystemVersionOnly)
{
    SInt32 response = -1;
    EXPECT_EQ(Gestalt(gestaltSystemVersion, &response), noErr);
    EXPECT_EQ(response, kGestaltStandInSystemVersion);
    EXPECT_GE(response, 0x1050) << "systems older than 10.5 are refused by the component";

    // The 77 must survive, as a refused selector may not touch the caller's response.
    response = 77;
    EXPECT_EQ(Gestalt(FOUR_CHAR_CODE("cpuf"), &response), gestaltUndefSelectorErr);
    EXPECT_EQ(response, 77);
    EXPECT_EQ(Gestalt(gestaltSystemVersion, nullptr), paramErr);
}

TEST(Gestalt, TestsCanChangeTheVersion)
{
    GestaltSetSystemVersion(0x1049);
    SInt32 response = 0;
    EXPECT_EQ(Gestalt(gestaltSystemVersion, &response), noErr);
    EXPECT_EQ(response, 0x1049);
    // The version outlives this test, so it is put back for others in the process.
    GestaltSetSystemVersion(kGestaltStandInSystemVersion);
    EXPECT_EQ(Gestalt(gestaltSystemVersion, &response), noErr);
    EXPECT_EQ(response, kGestaltStandInSystemVersion);
}

} // namespace
