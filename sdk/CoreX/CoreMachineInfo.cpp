/*
 * Collects processor, memory and system-version facts and answers questions from the stored copy.
 * CoreReadHostBasicInfo builds the record from sysconf and the compile-time architecture, Fill
 * stores it with the derived thread count, and the C functions read sSingleton after calling Init.
 * CoreSystem keeps the Gestalt version in a static instance of its own, which IsAtLeast compares.
 */
#include "CoreX/CoreMachineInfo.h"

#include "Carbon/Gestalt.h"
#include "CoreX/CoreMachDebug.h"

#include <algorithm>
#include <cstdint>
#include <unistd.h>

namespace {

SInt32 ProcessorCount(int name)
{
    // sysconf gives -1 when it has no answer; that becomes 1, and a count too large for SInt32 is
    // capped instead of wrapping.
    const long count = ::sysconf(name);
    return count > 0 ? static_cast<SInt32>(std::min<long>(count, INT32_MAX)) : 1;
}

constexpr SInt32 kBuiltCpuType =
#if defined(__x86_64__)
    kCoreCpuTypeX86_64;
#elif defined(__i386__)
    kCoreCpuTypeX86;
#elif defined(__aarch64__)
    kCoreCpuTypeARM64;
#elif defined(__arm__)
    kCoreCpuTypeARM;
#elif defined(__powerpc64__)
    kCoreCpuTypePowerPC64;
#elif defined(__powerpc__)
    kCoreCpuTypePowerPC;
#else
    0;
#endif

// Masking off the 64-bit flag lets both x86 kinds match: 0x01000007 becomes 7 and gets subtype 3.
// The other kinds get 0.
constexpr SInt32 kBuiltCpuSubtype = (kBuiltCpuType & ~kCoreCpuArch64) == kCoreCpuTypeX86
                                        ? kCoreCpuSubtypeX86All
                                        : kCoreCpuSubtypeAll;

} // namespace

CoreHostBasicInfo CoreReadHostBasicInfo()
{
    CoreHostBasicInfo info{};
    info.max_cpus = ProcessorCount(_SC_NPROCESSORS_CONF);
    info.avail_cpus = ProcessorCount(_SC_NPROCESSORS_ONLN);
    info.cpu_type = kBuiltCpuType;
    info.cpu_subtype = kBuiltCpuSubtype;
    info.cpu_threadtype = 0;
    info.physical_cpu = info.avail_cpus;
    info.physical_cpu_max = info.max_cpus;
    info.logical_cpu = info.avail_cpus;
    info.logical_cpu_max = info.max_cpus;

    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // If either query fails, max_mem keeps its initial 0 and memory_size becomes 0 too. Both
    // factors are widened first so that the product is computed in 64 bits.
    if (pages > 0 && pageSize > 0)
        info.max_mem = static_cast<UInt64>(pages) * static_cast<UInt64>(pageSize);
    // The 32-bit field saturates at 2 GB; max_mem has the whole amount.
    info.memory_size = static_cast<UInt32>(std::min<UInt64>(info.max_mem, 0x80000000u));
    return info;
}

CoreMachineInfo CoreMachineInfo::sSingleton;

CoreMachineInfo::CoreMachineInfo()
{
    Init();
}

bool CoreMachineInfo::Init()
{
    // Fill sets this flag, so facts supplied through it survive later Init calls, including those
    // made by the C functions.
    if (!mfFilled)
        Fill(CoreReadHostBasicInfo());
    return true;
}

void CoreMachineInfo::Fill(const CoreHostBasicInfo& info)
{
    mHostBasicInfo = info;
    mCpuForThreadingCount = ThreadingCountFor(info.avail_cpus);
    mfFilled = true;
}

SInt32 CoreMachineInfo::ThreadingCountFor(SInt32 availableCpus)
{
    // The product is 64-bit because three times a large SInt32 would overflow. 4 processors give
    // 12, 8 give 24 cut to 15, and a negative count gives 0.
    const std::int64_t count = std::int64_t{3} * availableCpus;
    return static_cast<SInt32>(std::clamp<std::int64_t>(count, 0, 15));
}

bool CoreMachineInfo::IsIntel() const
{
    return mHostBasicInfo.cpu_type == kCoreCpuTypeX86 ||
           mHostBasicInfo.cpu_type == kCoreCpuTypeX86_64;
}

bool CoreMachineInfo::Is64Bit() const
{
    return mHostBasicInfo.cpu_type == kCoreCpuTypeX86_64;
}

bool CoreMachineInfo::IsPowerPC() const
{
    return mHostBasicInfo.cpu_type == kCoreCpuTypePowerPC;
}

bool CoreMachineInfo::IsG5ClassMachine() const
{
    return mHostBasicInfo.cpu_type == kCoreCpuTypePowerPC &&
           mHostBasicInfo.cpu_subtype == kCoreCpuSubtypePowerPC970;
}

int CoreMachine_GetCpuPhysicalCoreCount(void)
{
    CoreMachineInfo::sSingleton.Init();
    return CoreMachineInfo::sSingleton.GetCpuPhysicalCoreCount();
}

int CoreMachine_GetCpuForThreadingCount(void)
{
    CoreMachineInfo::sSingleton.Init();
    return CoreMachineInfo::sSingleton.GetCpuForThreadingCount();
}

bool CoreMachine_IsPowerPC_CPU(void)
{
    CoreMachineInfo::sSingleton.Init();
    return CoreMachineInfo::sSingleton.IsPowerPC();
}

bool CoreMachine_IsIntel_CPU(void)
{
    CoreMachineInfo::sSingleton.Init();
    return CoreMachineInfo::sSingleton.IsIntel();
}

CoreSystem CoreSystem::sSingleton;

CoreSystem::CoreSystem()
{
    SInt32 version = 0;
    const OSErr error = Gestalt(gestaltSystemVersion, &version);
    // VerifyCheck is called directly so that the reported text has no spaces around `==`;
    // CoreVerify would report the expression as spelled in the source.
    if (CoreX::Detail::VerifyCheck(error == noErr, __func__, __FILE__, __LINE__,
                                   " code : error==noErr"))
        mSystemVersion = version;
}

bool CoreSystem::IsAtLeast(const CoreSystemName& name)
{
    // Clearing the low four bits turns 0x1058 into 0x1050, which satisfies a request for 0x1050.
    // The requested version is not masked, so it should end in 0. After a Gestalt failure the left
    // side is 0.
    return (sSingleton.mSystemVersion & 0xFFF0) >= name.mVersion;
}
