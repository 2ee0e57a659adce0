// Reads the line settings through termios2, whose header cannot stand
// beside <termios.h>: nothing here includes that.
#include "support/PtyPeer.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "support/FakeClock.h"

namespace qx::test {

PtyPeer::PtyPeer(FakeClock* clock) : clock_(clock) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pseudo-terminal name");
    device_ = name;
    // The peer holds the device side open itself: on Linux a master whose device side has no open
    // descriptor left reads EIO, so the code under test can close and reopen the device without
    // ending the line.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw from the start, so that nothing the peer sends is echoed or changed
    // before the code under test sets the line.
    termios2 t{};
    ::ioctl(slave_, TCGETS2, &t);
    // Clearing these flags switches off echo, line buffering and newline translation; c_cflag is
    // left as read, so speed and frame stay at their defaults.
    t.c_iflag = 0;
    t.c_oflag = 0;
    t.c_lflag = 0;
    ::ioctl(slave_, TCSETS2, &t);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPeer::~PtyPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

PtyPeer& PtyPeer::expect(std::string bytes) {
    steps_.push_back({Step::Expect, std::move(bytes)});
    return *this;
}
PtyPeer& PtyPeer::answer(std::string bytes) {
    steps_.push_back({Step::Answer, std::move(bytes)});
    return *this;
}
PtyPeer& PtyPeer::pause(int64_t ms) {
    steps_.push_back({Step::Pause, {}, ms});
    return *this;
}
PtyPeer& PtyPeer::flood(size_t count) {
    steps_.push_back({Step::Flood, {}, static_cast<int64_t>(count)});
    return *this;
}

// May be called again to run only the steps added since the last start: after three steps and a
// start, two more steps and a start run indices 3 and 4. The earlier run is joined first, so two
// threads never share the master or consumed_. The thread gets its own copy of the steps, so
// queuing more while it runs does not disturb it.
void PtyPeer::start() {
    if (thread_.joinable()) thread_.join();
    done_ = false;
    std::vector<Step> steps(steps_.begin() + static_cast<std::ptrdiff_t>(started_), steps_.end());
    started_ = steps_.size();
    if (clock_) clock_->beginActing();
    thread_ = std::thread([this, steps = std::move(steps)]() mutable { run(std::move(steps)); });
}

bool PtyPeer::finish(int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::lock_guard guard(lock_);
    return done_ && failure_.empty();
}

std::string PtyPeer::failure() const {
    std::lock_guard guard(lock_);
    return failure_;
}

std::string PtyPeer::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

// Searches all received bytes behind from, not just the latest read, so an OK that arrives as O
// and then K is still found. On a match from moves past it, and bytes beyond it stay for the next
// expectation. The 20 seconds are real time, also with a fake clock.
bool PtyPeer::readUntil(const std::string& wanted, size_t& from) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        {
            std::lock_guard guard(lock_);
            const size_t at = received_.find(wanted, from);
            if (at != std::string::npos) {
                from = at + wanted.size();
                return true;
            }
        }
        if (stop_ || std::chrono::steady_clock::now() > until) return false;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buffer[4096];
        const ssize_t r = ::read(master_, buffer, sizeof buffer);
        if (r > 0) {
            std::lock_guard guard(lock_);
            received_.append(buffer, static_cast<size_t>(r));
        }
    }
}

// The master does not block and may take only part of the bytes: if a write takes 4 of 10, done is
// 4 and the next write starts at the fifth byte.
void PtyPeer::writeAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size() && !stop_) {
        const ssize_t w = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            // The terminal's buffer is full until the other side reads; waiting at most 20 ms
            // keeps stop_ noticed.
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 20);
        }
    }
}

void PtyPeer::run(std::vector<Step> steps) {
    for (const Step& step : steps) {
        if (stop_) break;
        switch (step.kind) {
        case Step::Expect: {
            if (!readUntil(step.bytes, consumed_)) {
                std::lock_guard guard(lock_);
                failure_ = "expected bytes did not come: " + step.bytes;
                // This leaves only the switch; the check of failure_ behind it ends the script.
                // The guard is released with this block, so that check can take the mutex again.
                break;
            }
            break;
        }
        case Step::Answer: writeAll(step.bytes); break;
        case Step::Pause:
            if (clock_) clock_->sleepUntil(clock_->nowMs() + step.amount);
            else std::this_thread::sleep_for(std::chrono::milliseconds(step.amount));
            break;
        case Step::Flood: {
            std::string bytes(static_cast<size_t>(step.amount), '\0');
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = floodByte(i);
            writeAll(bytes);
            break;
        }
        }
        std::lock_guard guard(lock_);
        if (!failure_.empty()) break;
    }
    if (clock_) clock_->idle();
    done_ = true;
}

// On Linux this request on the master returns the settings of the device side, so it shows what
// the code under test has set.
PtyPeer::Line PtyPeer::line() const {
    termios2 t{};
    ::ioctl(master_, TCGETS2, &t);
    return decode(t.c_cflag, t.c_ospeed);
}

// The data size is a field of several bits and CS5 is zero, so it is masked and compared instead
// of tested as a flag. For example, CS7 with PARENB and PARODD gives 7 data bits, parity and odd.
// The odd and stick flags are reported even when parity is off.
PtyPeer::Line PtyPeer::decode(unsigned cflag, unsigned speed) {
    Line l;
    l.speed = speed;
    const unsigned size = cflag & CSIZE;
    l.dataBits = size == CS5 ? 5 : size == CS6 ? 6 : size == CS7 ? 7 : 8;
    l.parity = cflag & PARENB;
    l.odd = cflag & PARODD;
    l.stick = cflag & CMSPAR;
    l.twoStopBits = cflag & CSTOPB;
    l.rtsCts = cflag & CRTSCTS;
    return l;
}

} // namespace qx::test
