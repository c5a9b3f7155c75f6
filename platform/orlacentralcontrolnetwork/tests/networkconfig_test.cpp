/*
 * Tests the static NetworkConfig accessors for the listen and broadcast addresses. One test checks
 * the defaults and setter round trips. Another has writer and reader threads race so that every
 * value read is one that was written whole.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orlacentralcontrolnetwork/networkconfig.h"

namespace {

using orla::centralcontrolnetwork::NetworkConfig;

class NetworkConfigTest : public ::testing::Test {
protected:
    // The addresses are process-wide statics, so each test puts back the defaults the first test
    // expects.
    void TearDown() override {
        NetworkConfig::setListenAddress("127.0.0.1");
        NetworkConfig::setBroadcastAddress("");
    }
};

TEST_F(NetworkConfigTest, DefaultsAndSettersRoundTrip) {
    EXPECT_EQ(NetworkConfig::listenAddress(), "127.0.0.1");
    EXPECT_EQ(NetworkConfig::broadcastAddress(), "");
    NetworkConfig::setListenAddress("127.0.0.2");
    NetworkConfig::setBroadcastAddress("127.255.255.255");
    EXPECT_EQ(NetworkConfig::listenAddress(), "127.0.0.2");
    EXPECT_EQ(NetworkConfig::broadcastAddress(), "127.255.255.255");
}

// Readers never see a torn value while writers change it.
TEST_F(NetworkConfigTest, ConcurrentAccessSeesWholeValues) {
    const std::string values[] = {"127.0.0.1", "127.0.0.123"};
    std::vector<std::thread> threads;
    // Each pass adds one writer and one reader, which makes four threads. Writer t shifts its
    // index by t, so the two writers store opposite values at each step.
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                NetworkConfig::setListenAddress(values[(i + t) % 2]);
                NetworkConfig::setBroadcastAddress(values[(i + t + 1) % 2]);
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const auto listen = NetworkConfig::listenAddress();
                const auto broadcast = NetworkConfig::broadcastAddress();
                EXPECT_TRUE(listen == values[0] || listen == values[1]) << listen;
                // Broadcast may still hold its empty default if a reader runs before any writer.
                EXPECT_TRUE(broadcast.empty() || broadcast == values[0] || broadcast == values[1])
                    << broadcast;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

}  // namespace
