// What exists only in the loaded Tessamo320 module: its debug-log identity, the one shared
// camera, and the four exported functions of the contract in Tessamo320.h.
#include "Tessamo320/SharedCamera.h"
#include "Tessamo320/Tessamo320.h"

#include "CoreX/CoreMachDebug.h"

#include <type_traits>

namespace {

// Built on first use and destroyed when the module is unloaded, which leaves a black frame on
// the device and lets it go.
Tessamo320::SharedCamera& Camera()
{
    static Tessamo320::SharedCamera sCamera(Tessamo320::LoopbackSystem::Default());
    return sCamera;
}

// The module logs to the system log, copied to standard error, under its own name.
struct LogIdentity {
    LogIdentity() { CoreMachDebugLogSetUseLogger(kCoreLogOutput_ASL); }
} const sLogIdentity;

} // namespace

const char* g_CoreMachDebug_LogFileName = "Tessamo320.log";
const char* g_CoreMachDebug_LogPrefix = "Tessamo320";

#define TESSAMO320_EXPORT extern "C" __attribute__((visibility("default")))

TESSAMO320_EXPORT int __public_fn0(int bufferNumber, Tessamo320BufferRecord* record)
{
    return Camera().GetBuffer(bufferNumber, record);
}

TESSAMO320_EXPORT int __public_fn1(void* baseAddress)
{
    return Camera().Publish(baseAddress);
}

TESSAMO320_EXPORT int __public_fn_(const Tessamo320ConnectionRecord* record)
{
    return Camera().SetConnections(record);
}

TESSAMO320_EXPORT int __public_fn2(Tessamo320StateRecord* record)
{
    return Camera().GetState(record);
}

// The functions must match the contract's types.
static_assert(std::is_same_v<decltype(__public_fn0), Tessamo320GetBufferFunction>);
static_assert(std::is_same_v<decltype(__public_fn1), Tessamo320PublishFunction>);
static_assert(std::is_same_v<decltype(__public_fn_), Tessamo320ConnectionsFunction>);
static_assert(std::is_same_v<decltype(__public_fn2), Tessamo320StateFunction>);
