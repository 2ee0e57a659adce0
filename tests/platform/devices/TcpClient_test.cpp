/*
 * Runs the TCP client against a real loopback socket and checks what a caller sees in each
 * outcome. A scripted peer either answers, stays silent or closes, and one test has no listener at
 * all. Failures arrive as DeviceError with a Russian message, while a close by the peer arrives as
 * an empty string. The peer has to be started before the client connects to its port.
 */
#include "platform/devices/TcpClient.h"

#include <gtest/gtest.h>

#include "support/FakeClock.h"
#include "support/LoopbackPeer.h"

using qx::devices::DeviceError;
using qx::devices::TcpClient;
using qx::test::LoopbackPeer;

namespace {

TEST(TcpClient, TalksToAPeerThatAnswers) {
    LoopbackPeer peer;
    peer.expect("\x10\x04\x01").answer("\x16");
    peer.start();
    TcpClient client;
    client.connect("127.0.0.1", peer.port(), 2000);
    client.writeAll("\x10\x04\x01", 2000);
    EXPECT_EQ(client.read(16, 2000), "\x16");
    EXPECT_TRUE(peer.finish());
}

TEST(TcpClient, APortNobodyListensOnFailsFast) {
    TcpClient client;
    // The connect limit of 30000 ms lies far above the 5 s checked below, so a client that sat out
    // its timeout would fail here.
    const auto started = std::chrono::steady_clock::now();
    try {
        client.connect("127.0.0.1", LoopbackPeer::unusedPort(), 30000);
        FAIL() << "connected";
    } catch (const DeviceError& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Нет связи с 127.0.0.1:")) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(client.connected());
}

TEST(TcpClient, ASilentPeerGivesTheReadTimeout) {
    LoopbackPeer peer;  // accepts and says nothing
    peer.start();
    qx::test::FakeClock clock;
    TcpClient client(clock);
    client.connect("127.0.0.1", peer.port(), 2000);
    try {
        client.read(16, 3000);
        FAIL() << "read something";
    } catch (const DeviceError& e) {
        EXPECT_EQ(std::string(e.what()), "Устройство 127.0.0.1:" + std::to_string(peer.port()) + " не ответило");
    }
    // Connecting adds no fake time, so the clock shows just the 3000 ms read limit.
    EXPECT_EQ(clock.nowMs(), 3000);
}

TEST(TcpClient, APeerThatClosesGivesAnEmptyRead) {
    LoopbackPeer peer;
    peer.answer("ok").closeConnection();
    peer.start();
    TcpClient client;
    client.connect("localhost", peer.port(), 2000);
    std::string all;
    // TCP may deliver "ok" as one chunk or as "o" and "k", hence the joining.
    for (std::string chunk = client.read(16, 2000); !chunk.empty(); chunk = client.read(16, 2000)) all += chunk;
    EXPECT_EQ(all, "ok");
}

} // namespace
