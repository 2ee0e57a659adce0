#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx::test {

class FakeClock;

// The far end of a serial line for the tests: a pseudo-terminal whose
// device the code under test opens as its port, and a peer thread on the
// other side that runs a script of steps (expect these bytes, answer those,
// pause) and records every byte it reads.
class PtyPeer {
public:
    // With a fake clock, pauses are moments of that clock; else real time.
    explicit PtyPeer(FakeClock* clock = nullptr);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    // The device file the code under test opens ("/dev/pts/N").
    const std::string& device() const { return device_; }

    // Steps, run in order by start(). A later start() (after the run
    // before it ended) runs the steps added since.
    PtyPeer& expect(std::string bytes);  // reads until these bytes have come
    PtyPeer& answer(std::string bytes);  // writes them
    PtyPeer& pause(int64_t ms);
    PtyPeer& flood(size_t count);  // writes count bytes of floodByte(i)
    static char floodByte(size_t i) { return static_cast<char>('A' + i % 23 + (i / 23) % 3); }

    void start();
    // Waits for the script's end; false when it did not end in time or an
    // expected byte did not come (see failure()).
    bool finish(int timeoutMs = 10000);
    std::string failure() const;
    // Every byte the peer has read.
    std::string received() const;

    // The line as the code under test set it, read from this side.
    struct Line {
        unsigned speed = 0;
        int dataBits = 0;
        bool parity = false, odd = false, stick = false;  // stick: mark or space
        bool twoStopBits = false;
        bool rtsCts = false;
        friend bool operator==(const Line&, const Line&) = default;
    };
    Line line() const;
    // The same read from kernel line flags.
    static Line decode(unsigned cflag, unsigned speed);

private:
    struct Step {
        enum Kind { Expect, Answer, Pause, Flood } kind;
        std::string bytes;
        int64_t amount = 0;
    };
    void run(std::vector<Step> steps);
    bool readUntil(const std::string& wanted, size_t& from);
    void writeAll(const std::string& bytes);

    FakeClock* clock_;
    int master_ = -1;
    int slave_ = -1;  // kept open, so that the line stays up between opens
    std::string device_;
    std::vector<Step> steps_;
    size_t started_ = 0;   // steps_ handed to a run so far
    size_t consumed_ = 0;  // bytes of received_ that earlier expects matched
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::string received_;
    std::string failure_;
};

} // namespace qx::test
