/*
 * Checks how processor counts, processor kinds and the system version are derived, first from
 * made-up records and then from the machine running the tests. Made-up host records go in through
 * Fill and are read back through the getters, while constructed objects, Init and the free
 * functions must agree with what sysconf reports. The version tests rebuild the shared CoreSystem
 * record from a chosen Gestalt version and put the default back afterwards.
 */
#include "CoreX/CoreMachineInfo.h"

#include "Carbon/Gestalt.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(CoreMachineInfo, ThreadingCountIsThreePerProcessorUpToFifteen)
{
    // Three threads per processor, held at 15: 4 gives 12, 5 gives 15, and 6 would give 18 but
    // stays at 15. Zero and negative counts give 0.
    const struct {
        SInt32 cpus;
        SInt32 threads;
    } cases[] = {{-1, 0}, {0, 0}, {1, 3}, {2, 6}, {4, 12}, {5, 15}, {6, 15}, {8, 15}, {64, 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(CoreMachineInfo::ThreadingCountFor(c.cpus), c.threads) << c.cpus;
        CoreMachineInfo info;
        CoreHostBasicInfo host{};
        // With every other field zero, both the core count and the processor count must come from
        // avail_cpus. They return it unchanged, even -1, while the thread count turns -1 into 0.
        host.avail_cpus = c.cpus;
        info.Fill(host);
        EXPECT_EQ(info.GetCpuForThreadingCount(), c.threads) << c.cpus;
        EXPECT_EQ(info.GetCpuPhysicalCoreCount(), c.cpus);
        EXPECT_EQ(info.GetProcessorCount(), c.cpus);
    }
}

TEST(CoreMachineInfo, ProcessorKindComesFromTheCpuType)
{
    // The 64-bit types are the 32-bit ones plus 0x1000000: 7 becomes 0x1000007 and 18 (0x12)
    // becomes 0x1000012. Is64Bit holds for 64-bit Intel alone among these rows, and 64-bit PowerPC
    // counts as neither PowerPC nor G5 despite its subtype of 100.
    const struct {
        const char* what;
        SInt32 type;
        SInt32 subtype;
        bool intel, is64, powerPC, g5;
    } cases[] = {
        {"32-bit Intel", 7, 3, true, false, false, false},
        {"64-bit Intel", 0x1000007, 3, true, true, false, false},
        {"PowerPC G4", 18, 11, false, false, true, false},
        {"PowerPC 970", 18, 100, false, false, true, true},
        {"64-bit PowerPC", 0x1000012, 100, false, false, false, false},
        {"64-bit ARM", 0x100000C, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        CoreMachineInfo info;
        CoreHostBasicInfo host{};
        host.cpu_type = c.type;
        host.cpu_subtype = c.subtype;
        info.Fill(host);
        EXPECT_EQ(info.IsIntel(), c.intel) << c.what;
        EXPECT_EQ(info.Is64Bit(), c.is64) << c.what;
        EXPECT_EQ(info.IsPowerPC(), c.powerPC) << c.what;
        EXPECT_EQ(info.IsG5ClassMachine(), c.g5) << c.what;
    }
}

TEST(CoreMachineInfo, EveryInstanceHoldsThisMachinesFacts)
{
    const SInt32 online = static_cast<SInt32>(::sysconf(_SC_NPROCESSORS_ONLN));
    ASSERT_GT(online, 0);
    // The limit is worked out here without ThreadingCountFor, so a change to that rule fails this
    // test too.
    const SInt32 threads = online >= 5 ? 15 : 3 * online;

    const CoreMachineInfo first;
    const CoreMachineInfo second;
    const CoreMachineInfo* instances[] = {&CoreMachineInfo::sSingleton, &first, &second};
    for (const CoreMachineInfo* info : instances) {
        EXPECT_EQ(info->GetCpuPhysicalCoreCount(), online);
        EXPECT_EQ(info->GetCpuForThreadingCount(), threads);
        const CoreHostBasicInfo& host = info->GetHostBasicInfo();
        EXPECT_GE(host.max_cpus, host.avail_cpus);
        EXPECT_GT(host.max_mem, 0u);
        // memory_size stops at 0x80000000 (2 GiB) while max_mem keeps the full amount: with 8 GiB
        // installed, memory_size is still 0x80000000.
        EXPECT_EQ(host.memory_size, host.max_mem < 0x80000000u ? host.max_mem : 0x80000000u);
    }

    CoreMachineInfo refilled;
    EXPECT_TRUE(refilled.Init());
    EXPECT_EQ(refilled.GetCpuPhysicalCoreCount(), online);

    EXPECT_EQ(CoreMachine_GetCpuPhysicalCoreCount(), online);
    EXPECT_EQ(CoreMachine_GetCpuForThreadingCount(), threads);
#if defined(__x86_64__)
    EXPECT_TRUE(CoreMachine_IsIntel_CPU());
    EXPECT_TRUE(first.Is64Bit());
#elif defined(__i386__)
    EXPECT_TRUE(CoreMachine_IsIntel_CPU());
    EXPECT_FALSE(first.Is64Bit());
#else
    EXPECT_FALSE(CoreMachine_IsIntel_CPU());
#endif
    EXPECT_FALSE(CoreMachine_IsPowerPC_CPU());
}

// Rebuilds the process-wide system record from a chosen Gestalt version, and restores both.
class CoreSystemTest : public ::testing::Test {
protected:
    void UseVersion(SInt32 version)
    {
        // The version must be set first, because the new CoreSystem takes its version while being
        // constructed.
        GestaltSetSystemVersion(version);
        CoreSystem::sSingleton = CoreSystem();
    }
    void TearDown() override { UseVersion(kGestaltStandInSystemVersion); }
};

TEST_F(CoreSystemTest, IsAtLeastIgnoresTheLastVersionPart)
{
    EXPECT_EQ(CoreSystem::sSingleton.GetVersion(), kGestaltStandInSystemVersion);

    // The last hex digit is dropped before comparing: 0x1050 passes for 0x1058 since both become
    // 0x105, but 0x104F fails for 0x1050 since 0x104 is less than 0x105.
    const struct {
        SInt32 system;
        SInt32 asked;
        bool atLeast;
    } cases[] = {
        {0x1058, 0x1050, true},  {0x1058, 0x1060, false}, {0x1050, 0x1050, true},
        {0x1059, 0x1050, true},  {0x1050, 0x1058, false}, {0x1059, 0x1058, false},
        {0x104F, 0x1050, false}, {0x1068, 0x1050, true},  {0x1040, 0x1039, true},
    };
    for (const auto& c : cases) {
        UseVersion(c.system);
        EXPECT_EQ(CoreSystem::sSingleton.GetVersion(), c.system);
        EXPECT_EQ(CoreSystem::IsAtLeast(CoreSystemName{c.asked}), c.atLeast)
            << std::hex << c.system << " >= " << c.asked;
    }
}

} // namespace
