// Machine and system information: processor counts and kinds, and the system version.
#pragma once

#include "CoreFoundation/MacTypes.h"

// The host's basic facts, in the order and widths of the Mach host record (12 words).
struct CoreHostBasicInfo {
    SInt32 max_cpus;         // processors the system was configured with
    SInt32 avail_cpus;       // processors online now (hyper-threads included)
    UInt32 memory_size;      // bytes of memory, at most 2 GB
    SInt32 cpu_type;         // kCoreCpuType...
    SInt32 cpu_subtype;      // kCoreCpuSubtype...
    SInt32 cpu_threadtype;   // 0
    SInt32 physical_cpu;     // as avail_cpus
    SInt32 physical_cpu_max; // as max_cpus
    SInt32 logical_cpu;      // as avail_cpus
    SInt32 logical_cpu_max;  // as max_cpus
    UInt64 max_mem;          // bytes of memory
};

constexpr SInt32 kCoreCpuArch64 = 0x01000000;
constexpr SInt32 kCoreCpuTypeX86 = 7;
constexpr SInt32 kCoreCpuTypeX86_64 = kCoreCpuTypeX86 | kCoreCpuArch64;
constexpr SInt32 kCoreCpuTypeARM = 12;
constexpr SInt32 kCoreCpuTypeARM64 = kCoreCpuTypeARM | kCoreCpuArch64;
constexpr SInt32 kCoreCpuTypePowerPC = 18;
constexpr SInt32 kCoreCpuTypePowerPC64 = kCoreCpuTypePowerPC | kCoreCpuArch64;
constexpr SInt32 kCoreCpuSubtypeAll = 0;
constexpr SInt32 kCoreCpuSubtypeX86All = 3;
constexpr SInt32 kCoreCpuSubtypePowerPC970 = 100;

// This machine's facts: processor counts and memory from sysconf, the processor kind from the
// architecture this program was built for.
CoreHostBasicInfo CoreReadHostBasicInfo();

// Answers questions about the processor. Every instance is filled with the host's facts when it
// is made (the threading count is 2 only before that).
class CoreMachineInfo {
public:
    // Threading count 2, then Init().
    CoreMachineInfo();

    // Reads the host's facts into this instance the first time it is called on it; later calls
    // do nothing. Always true.
    bool Init();
    // Takes the given host facts instead (marks the instance filled).
    void Fill(const CoreHostBasicInfo& info);

    // 3 threads per available processor, from 0 up to 15.
    static SInt32 ThreadingCountFor(SInt32 availableCpus);

    SInt32 GetCpuPhysicalCoreCount() const { return mHostBasicInfo.avail_cpus; }
    SInt32 GetProcessorCount() const { return mHostBasicInfo.avail_cpus; }
    SInt32 GetCpuForThreadingCount() const { return mCpuForThreadingCount; }
    const CoreHostBasicInfo& GetHostBasicInfo() const { return mHostBasicInfo; }

    bool IsIntel() const;
    bool Is64Bit() const;
    bool IsPowerPC() const;
    bool IsG5ClassMachine() const;

    // The process-wide instance, filled before main.
    static CoreMachineInfo sSingleton;

private:
    SInt32 mCpuForThreadingCount = 2;
    CoreHostBasicInfo mHostBasicInfo{};
    bool mfFilled = false;
};

// C-callable readers of the process-wide instance (each calls Init on it first).
extern "C" {
int CoreMachine_GetCpuPhysicalCoreCount(void);
int CoreMachine_GetCpuForThreadingCount(void);
bool CoreMachine_IsPowerPC_CPU(void);
bool CoreMachine_IsIntel_CPU(void);
}

// A system version asked for, in the form Gestalt gives (0x1050 for 10.5).
struct CoreSystemName {
    SInt32 mVersion;
};

// The system version from Gestalt('sysv'); a failure is logged and leaves 0.
class CoreSystem {
public:
    CoreSystem();

    SInt32 GetVersion() const { return mSystemVersion; }

    // True when the process-wide version, its last part ignored (10.5.8 counts as 10.5.0), is at
    // least the version asked for.
    static bool IsAtLeast(const CoreSystemName& name);

    // The process-wide instance, built before main.
    static CoreSystem sSingleton;

private:
    SInt32 mSystemVersion = 0;
};
