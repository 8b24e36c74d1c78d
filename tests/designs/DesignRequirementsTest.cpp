#include "designs/DesignRequirements.h"

#include "CoreX/CoreMachineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* code;
    double processors;
    bool hidden;
};

TEST(DesignRequirements, HiddenByTheRequirementTable)
{
    const std::vector<Case> cases = {
        {"", 2, false},
        {"title=no requirements;", 2, false},
        // The version is compared with "1.601": as a number when it is one, else as text.
        {"requires.version=1.601;", 2, false},
        {"requires.version=1.6;", 2, false},
        {"requires.version=1.600;", 2, false},
        {"requires.version=1.7;", 2, true},
        {"requires.version=1.61;", 2, true},
        {"requires.version=2;", 2, true},
        {"requires.version=10.0;", 2, true},
        {"requires.version=1.601b;", 2, true},
        {"requires.version=1.10;", 2, false},
        {"requires.version= 1.7 ;", 2, true},
        // The core count is compared as a number with the count written "%lf": a design that
        // needs 16 or 10 cores is hidden on 2 or 8, even though "16" sorts before "8.000000"
        // as text.
        {"requires.cpu.cores=2;", 2, false},
        {"requires.cpu.cores=1;", 2, false},
        {"requires.cpu.cores=4;", 2, true},
        {"requires.cpu.cores=16;", 2, true},
        {"requires.cpu.cores=10;", 2, true},
        {"requires.cpu.cores=16;", 8, true},
        {"requires.cpu.cores=16;", 16, false},
        {"requires.cpu.cores=10;", 16, false},
        {"requires.cpu.cores=8;", 16, false},
        {"requires.cpu.cores=2.000000;", 2, false},
        {"requires.cpu.cores=2.0000001;", 2, true},
        {"requires.cpu.cores=1e1;", 8, true},
        // What is not a number is compared as text ("many" sorts after "2.000000").
        {"requires.cpu.cores=many;", 2, true},
        {"requires.cpu.cores=;", 2, false},
        {"requires.cpu.cores=nan;", 2, true},
        // Flags: hidden when the value's integer reading is not 0.
        {"requires.feature.video=0;", 2, false},
        {"requires.feature.video=1;", 2, true},
        {"requires.feature.video=2;", 2, true},
        {"requires.feature.video=yes;", 2, false},
        {"requires.feature.video=-1;", 2, true},
        {"requires.cpu.powerpc=0;", 2, false},
        {"requires.cpu.powerpc=1;", 2, true},
        {"requires.feature.actioncam=0;", 2, false},
        {"requires.feature.actioncam=1;", 2, true},
        // Keys are matched exactly.
        {"Requires.Feature.Video=1;", 2, false},
        // Any one failing test hides the design.
        {"requires.version=1.0;requires.cpu.cores=1;requires.cpu.powerpc=1;", 2, true},
        {"requires.version=1.0;requires.cpu.cores=1;requires.cpu.powerpc=0;", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " on " + std::to_string(c.processors));
        const NSUIDesignCodes design = NSUIDesignCodes::codesWithCodeString(c.code);
        EXPECT_EQ(DesignRequirements::ShouldFilterDesign(design, c.processors), c.hidden);
    }
}

TEST(DesignRequirements, TestsWorkOnNumbersPutInTheDictionary)
{
    NSUIDesignCodes design;
    design.codeDictionary().insert("requires.feature.video", 0);
    design.codeDictionary().insert("requires.cpu.cores", 4.0);
    EXPECT_FALSE(DesignRequirements::ShouldFilterDesign(design, 4));
    EXPECT_TRUE(DesignRequirements::ShouldFilterDesign(design, 2));

    EXPECT_TRUE(design.hasBooleanValue("requires.feature.video", false));
    EXPECT_FALSE(design.hasBooleanValue("requires.feature.video", true));
    EXPECT_FALSE(design.hasBooleanValue("missing", false));
    EXPECT_FALSE(design.isVersionRequiredAndNotMet("missing", ""));
}

TEST(DesignRequirements, MachineCountIsTheAvailableCpuCount)
{
    const int cpus = CoreMachine_GetCpuPhysicalCoreCount();
    ASSERT_GE(cpus, 1);
    const std::string enough = "requires.cpu.cores=" + std::to_string(cpus) + ";";
    EXPECT_FALSE(DesignRequirements::ShouldFilterDesign(
        NSUIDesignCodes::codesWithCodeString(QString::fromStdString(enough))));
    EXPECT_TRUE(DesignRequirements::ShouldFilterDesign(
        NSUIDesignCodes::codesWithCodeString("requires.cpu.cores=9999;")));
}

} // namespace
