// With its real channels, the service leaves no thread behind once the runtime is taken back.

#include <filesystem>

#include <gtest/gtest.h>
#include <orlacentralcontrolnetwork/networkconfig.h>

#include "doubles/manualruntime.h"
#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"

namespace orla::centralcontrol {
namespace {

std::size_t threadCount() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

TEST(ServiceThreads, UnsetVXRuntimeJoinsEveryThreadItStarted) {
    orla::centralcontrolnetwork::NetworkConfig::setListenAddress("127.0.0.1");
    testing::ManualRuntime runtime;
    const std::size_t before = threadCount();
    {
        auto proxy = std::make_shared<CentralControlProtocolProxy>();
        proxy->setVXRuntime(&runtime);
        proxy->getTernCentralControlSwitched(0);  // starts the grab thread too
        EXPECT_GT(threadCount(), before);
        proxy->unsetVXRuntime();
        EXPECT_EQ(threadCount(), before);
    }
    EXPECT_EQ(threadCount(), before);
}

}  // namespace
}  // namespace orla::centralcontrol
