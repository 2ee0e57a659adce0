#include "core/data/ScriptTimeLimits.h"

#include <atomic>
#include <chrono>
#include <utility>

namespace {

struct Limit {
    const char* name;
    int defaultSeconds;
    const char* caption;
    std::atomic<int> seconds;
};

// Generous: a report object's script or a formula runs for moments, a
// stored script may import for a long while; a person can stop any of them.
Limit limits[] = {
    {"ReportScriptTimeLimit", 60, "Предельное время работы скрипта отчета (в секундах, 0 - без ограничения)", 60},
    {"ScriptTimeLimit", 3600, "Предельное время работы хранимого скрипта (в секундах, 0 - без ограничения)", 3600},
    {"FormulaTimeLimit", 60, "Предельное время расчета формулы (в секундах, 0 - без ограничения)", 60},
};

Limit& limitOf(ScriptHostKind Kind) { return limits[static_cast<int>(Kind)]; }

ScriptStopPoll& stopPoll() {
    static ScriptStopPoll poll;
    return poll;
}

} // namespace

std::chrono::milliseconds ScriptTimeLimit(ScriptHostKind Kind) {
    const int s = limitOf(Kind).seconds.load();
    return std::chrono::milliseconds(s > 0 ? static_cast<long long>(s) * 1000 : 0);
}

void SetScriptTimeLimit(ScriptHostKind Kind, int Seconds) { limitOf(Kind).seconds = Seconds; }

std::string ScriptStoppedMessage(ScriptHostKind Kind, bool TimedOut) {
    const Limit& l = limitOf(Kind);
    if (!TimedOut) return "Скрипт остановлен пользователем";
    return "Скрипт остановлен: он работал дольше " + std::to_string(l.seconds.load()) +
           " с, предельного времени настройки ОСНОВНАЯ_НАСТРОЙКА/" + l.name;
}

void ReadScriptTimeLimits(const SettingIntegerReader& ReadInteger) {
    for (Limit& l : limits) l.seconds = ReadInteger("ОСНОВНАЯ_НАСТРОЙКА", l.name, l.defaultSeconds, l.caption);
}

bool ScriptStopRequested() {
    // The engine asks every few thousand steps; the screen is looked at
    // only every 100 ms, so a script runs at full speed.
    using clock = std::chrono::steady_clock;
    thread_local clock::time_point next{};
    const clock::time_point now = clock::now();
    if (now < next) return false;
    next = now + std::chrono::milliseconds(100);
    const ScriptStopPoll& poll = stopPoll();
    return poll && poll();
}

ScriptStopPoll SetScriptStopPoll(ScriptStopPoll Poll) {
    std::swap(stopPoll(), Poll);
    return Poll;
}
