// The built Tessamo320 module loaded as the application loads it: the four functions of the
// contract are its only exports, and it answers them without needing a device while other
// programs are refused (so that the test never writes to a real device of this machine).
#include "Tessamo320/Tessamo320.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

#ifndef TESSAMO320_MODULE_PATH
#error "TESSAMO320_MODULE_PATH names the built module"
#endif

namespace {

TEST(Tessamo320Module, ExportsTheContractAndAnswersIt)
{
    void* module = ::dlopen(TESSAMO320_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    auto* getBuffer =
        reinterpret_cast<Tessamo320GetBufferFunction*>(::dlsym(module, kTessamo320GetBufferName));
    auto* publish =
        reinterpret_cast<Tessamo320PublishFunction*>(::dlsym(module, kTessamo320PublishName));
    auto* connections = reinterpret_cast<Tessamo320ConnectionsFunction*>(
        ::dlsym(module, kTessamo320ConnectionsName));
    auto* state = reinterpret_cast<Tessamo320StateFunction*>(::dlsym(module, kTessamo320StateName));
    ASSERT_NE(getBuffer, nullptr);
    ASSERT_NE(publish, nullptr);
    ASSERT_NE(connections, nullptr);
    ASSERT_NE(state, nullptr);
    // Nothing else leaves the module: not its log identity, not the parts it is built from.
    EXPECT_EQ(::dlsym(module, "g_CoreMachDebug_LogPrefix"), nullptr);
    EXPECT_EQ(::dlsym(module, "CoreMachDebugLog"), nullptr);

    const Tessamo320ConnectionRecord refuse{sizeof(Tessamo320ConnectionRecord), 0, 0};
    EXPECT_EQ(connections(&refuse), 1);
    Tessamo320BufferRecord record{};
    record.size = sizeof record;
    ASSERT_EQ(getBuffer(0, &record), 1);
    ASSERT_NE(record.baseAddress, nullptr);
    EXPECT_GE(record.rowBytes, 2560u);
    std::memset(record.baseAddress, 0x80, record.rowBytes * 480);
    EXPECT_EQ(publish(record.baseAddress), 0) << "refused: the frame is dropped";

    Tessamo320StateRecord s{};
    s.size = sizeof s;
    ASSERT_EQ(state(&s), 1);
    EXPECT_EQ(s.allowed, 0u);
    EXPECT_EQ(s.framesWritten, 0u);
    EXPECT_STREQ(s.device, "");
    EXPECT_EQ(::dlclose(module), 0);
}

} // namespace
