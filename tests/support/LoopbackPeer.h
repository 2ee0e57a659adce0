#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx::test {

// A device on the network for the tests: listens on 127.0.0.1 (a port the
// system picks), takes one connection and runs a script of steps on it,
// recording every byte it reads. With no steps it accepts and stays silent.
class LoopbackPeer {
public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }
    LoopbackPeer& expect(std::string bytes);
    LoopbackPeer& answer(std::string bytes);
    LoopbackPeer& closeConnection();
    void start();
    bool finish(int timeoutMs = 10000);
    std::string received() const;

    // A port of this machine nobody listens on.
    static int unusedPort();

private:
    struct Step {
        enum Kind { Expect, Answer, Close } kind;
        std::string bytes;
    };
    void run();

    int listener_ = -1;
    int port_ = 0;
    std::vector<Step> steps_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    bool failed_ = false;
    mutable std::mutex lock_;
    std::string received_;
};

} // namespace qx::test
