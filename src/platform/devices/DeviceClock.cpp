#include "platform/devices/DeviceClock.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <climits>

namespace qx::devices {

namespace {

class SystemClock final : public DeviceClock {
public:
    int64_t nowMs() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    bool waitReady(int fd, short events, int64_t ms) override {
        const int64_t deadline = ms < 0 ? 0 : nowMs() + ms;
        for (;;) {
            int wait = -1;
            if (ms >= 0) {
                const int64_t left = deadline - nowMs();
                wait = left <= 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left);
            }
            pollfd p{fd, events, 0};
            const int r = ::poll(&p, 1, wait);
            if (r > 0) return true;
            if (r == 0 && (ms < 0 || nowMs() < deadline)) continue;
            if (r == 0) return false;
            if (errno != EINTR) return true;  // the caller's read or write says what is wrong
        }
    }
};

} // namespace

DeviceClock& systemClock() {
    static SystemClock clock;
    return clock;
}

} // namespace qx::devices
