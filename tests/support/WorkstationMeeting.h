#pragma once

// How the run of a second workstation meets the run of the first in the
// tests of what several workstations do to one database: made inside the
// first (at one of its step probes, or while its window is open), made
// before it, or stopped half-way (its change rolled back, as when its
// process dies) before the first runs.

namespace qx::test {

enum class Meeting { AtOnce, OneAfterTheOther, StoppedHalfWay };

inline constexpr Meeting kMeetings[] = {Meeting::AtOnce, Meeting::OneAfterTheOther, Meeting::StoppedHalfWay};

inline const char* meetingName(Meeting M) {
    return M == Meeting::AtOnce ? "at once" : M == Meeting::OneAfterTheOther ? "one after the other" : "stopped half-way";
}

} // namespace qx::test
