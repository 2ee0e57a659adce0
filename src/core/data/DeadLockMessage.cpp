/*
 * Repeats an action that met a database lock conflict while a window shows the attempt and the
 * seconds. TDeadLockWait::Run shows the window and loops, handing idle time to the host, and
 * RetryTimer makes an attempt when the interval ends or the window's retry handler is called.
 * Closing the window sets DeadLockStopWaiting, which ends the loop. Success or an error other than
 * a lock conflict ends it too, and such an error is rethrown once the window is handed back.
 * Window, installed host and stop flag belong to the thread, while interval and count are common
 * to all threads.
 */
#include "core/data/DeadLockMessage.h"

#include "core/data/StrProc.h"
#include "platform/db/DbError.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

int DeadLockRetryInterval = 0;
int DeadLockRetryCount = 10;
thread_local bool DeadLockStopWaiting = false;

namespace {

// The interval in seconds as "0.##" formats it: 3, 1.5, 0.25.
std::string secondsText(int milliseconds) {
    // 1500 ms gives 150 hundredths: "1", then "50" cut to "5", so "1.5".
    const long hundredths = std::lround(milliseconds / 10.0);
    std::string s = std::to_string(hundredths / 100);
    const long frac = std::labs(hundredths % 100);
    if (frac != 0) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02ld", frac);
        std::string f = buf;
        if (f.back() == '0') f.pop_back();
        s += "." + f;
    }
    // The whole part of -0.25 is 0 and has lost its sign, so the minus is put back here.
    if (hundredths < 0 && hundredths / 100 == 0) s = "-" + s;
    return s;
}

thread_local TDeadLockWaitHost* installedHost = nullptr;

} // namespace

// --------------------------------------------------------------- the window

TfrmDeadLockMessage::TfrmDeadLockMessage()
    : MessageText("Запрошенная запись заблокирована. Через " + secondsText(DeadLockRetryInterval) +
                  " секунд повторная попытка") {}

std::string TfrmDeadLockMessage::AttemptCaption(int Attempt) {
    return std::to_string(Attempt) + " попытка (из " + std::to_string(DeadLockRetryCount) + ")";
}

void TfrmDeadLockMessage::Show() {
    // A wait that ended earlier leaves the flag set, and Run would stop before its first attempt.
    DeadLockStopWaiting = false;
    AttemptText = AttemptCaption(1);
    SecondsCounter = 0;
    SecondsTimerEnabled = true;
    Visible = true;
}

void TfrmDeadLockMessage::Close() {
    SecondsTimerEnabled = false;
    // Set on every close, not only on cancel, so a loop still waiting on this window ends.
    DeadLockStopWaiting = true;
    Visible = false;
}

void TfrmDeadLockMessage::SecondsTimerTick() {
    if (SecondsTimerEnabled) ++SecondsCounter;
}

void TfrmDeadLockMessage::RetryClick() {
    if (RetryHandler) RetryHandler();
}

void TfrmDeadLockMessage::CancelClick() {
    DeadLockStopWaiting = true;
    Close();
}

void TfrmDeadLockMessage::SetAttempt(int Attempt) { AttemptText = AttemptCaption(Attempt); }

TfrmDeadLockMessage& DeadLockWindow() {
    thread_local std::unique_ptr<TfrmDeadLockMessage> window;
    if (!window) window = std::make_unique<TfrmDeadLockMessage>();
    return *window;
}

// ----------------------------------------------------------------- the host

std::chrono::steady_clock::time_point TDeadLockWaitHost::Now() { return std::chrono::steady_clock::now(); }

void TDeadLockWaitHost::ProcessMessages(std::chrono::milliseconds Period) {
    if (Period.count() > 0) std::this_thread::sleep_for(Period);
}

TDeadLockWaitHost& DeadLockWaitHost() {
    thread_local TDeadLockWaitHost headless;
    // The installed host is not owned here and must outlive its use; without one the thread gets a
    // plain host that just sleeps.
    return installedHost ? *installedHost : headless;
}

// Returns the previous host so that the caller can put it back. Null brings back the plain one.
TDeadLockWaitHost* SetDeadLockWaitHost(TDeadLockWaitHost* Host) {
    TDeadLockWaitHost* previous = installedHost;
    installedHost = Host;
    return previous;
}

// ------------------------------------------------------------ lock conflict

bool IsLockConflict(std::string_view Message) {
    const std::string text = UpperCaseRus(Message);
    return text.find("DEADLOCK") != std::string::npos || text.find("LOCK CONFLICT") != std::string::npos;
}

bool IsLockConflict(const std::exception& E) {
    // The database error's own verdict comes first; the words in the message serve for exceptions
    // of other types.
    if (auto* db = dynamic_cast<const qx::db::DbError*>(&E); db && db->isLockConflict()) return true;
    return IsLockConflict(std::string_view(E.what()));
}

// ----------------------------------------------------------------- the wait

TDeadLockWait::TDeadLockWait(std::function<void()> Attempt) : attempt_(std::move(Attempt)) {}

// This form waits by its own interval and has no limit on attempts, as statement_ is false.
TDeadLockWait::TDeadLockWait(std::function<void()> Attempt, int IntervalMs)
    : attempt_(std::move(Attempt)), statement_(false), intervalMs_(IntervalMs) {}

void TDeadLockWait::RetryTimer() {
    // A retry click that comes after the outcome is known must not run the action again.
    if (done_) return;
    TfrmDeadLockMessage& window = DeadLockWindow();
    ++attempts_;
    window.SecondsCounter = 0;
    if (statement_ && attempts_ > DeadLockRetryCount) {
        window.Close();
        // Giving up leaves done_ false, so Run returns false rather than raising an error.
        return;
    }
    window.SetAttempt(attempts_);
    try {
        attempt_();
        window.SecondsCounter = 0;
        done_ = true;
    } catch (const std::exception& e) {
        // Still locked: done_ stays false and Run waits for another interval.
        if (IsLockConflict(e)) return;
        // Kept rather than thrown, because this may run inside the window's handler; Run rethrows
        // it after restoring the window.
        error_ = std::current_exception();
        done_ = true;
    } catch (...) {
        error_ = std::current_exception();
        done_ = true;
    }
}

bool TDeadLockWait::Run() {
    using namespace std::chrono;
    TfrmDeadLockMessage& window = DeadLockWindow();
    TDeadLockWaitHost& host = DeadLockWaitHost();

    // The window is shared: a wait that starts while another one waits (the
    // program stays usable meanwhile) takes it over and hands it back.
    std::function<void()> outerHandler = std::move(window.RetryHandler);
    const bool outerVisible = window.Visible;
    const std::string outerAttempt = window.AttemptText;
    const int outerSeconds = window.SecondsCounter;

    done_ = false;
    error_ = nullptr;
    window.RetryHandler = [this] { RetryTimer(); };
    window.Show();
    host.WindowShown(window);

    auto restore = [&] {
        if (window.Visible) window.Close();
        window.RetryHandler = nullptr;
        host.WindowClosed(window);
        if (outerHandler) {
            window.RetryHandler = std::move(outerHandler);
            window.AttemptText = outerAttempt;
            window.SecondsCounter = outerSeconds;
            window.Visible = outerVisible;
            window.SecondsTimerEnabled = outerVisible;
            // Closing the inner wait has set the stop flag, which the outer loop would take for a
            // cancel.
            DeadLockStopWaiting = false;
            if (outerVisible) host.WindowShown(window);
        }
    };

    milliseconds interval(std::max(statement_ ? DeadLockRetryInterval : intervalMs_, 0));
    // An interval of 0 leaves retries to the user. With no one there to click, the loop would
    // never end, so it retries every second.
    if (interval.count() == 0 && !host.Interactive()) interval = seconds(1);

    try {
        auto nextRetry = host.Now() + interval;
        auto nextSecond = host.Now() + seconds(1);
        while (!DeadLockStopWaiting && !done_) {
            const auto now = host.Now();
            if (interval.count() > 0 && now >= nextRetry) {
                RetryTimer();
                // Counted from the end of the attempt, so a slow one is still followed by a full
                // interval.
                nextRetry = host.Now() + interval;
                continue;
            }
            if (now >= nextSecond) {
                window.SecondsTimerTick();
                // Moves on by exactly one second, so late wake-ups do not add up; seconds missed
                // during an attempt are caught up one per pass.
                nextSecond += seconds(1);
                continue;
            }
            auto wake = nextSecond;
            if (interval.count() > 0) wake = std::min(wake, nextRetry);
            // Rounded up, since 0.4 ms cut to 0 would make the loop spin without sleeping.
            host.ProcessMessages(ceil<milliseconds>(wake - now));
        }
    } catch (...) {
        // An exception from the host must not leave the outer wait without its window and handler.
        restore();
        throw;
    }
    restore();
    if (error_) std::rethrow_exception(error_);
    // False means that the wait was cancelled or ran out of attempts.
    return done_;
}

// ------------------------------------------------------------------ settings

void ReadDeadLockSettings(const SettingIntegerReader& ReadInteger) {
    // The setting is in seconds and the variable in milliseconds: the default 3 becomes 3000.
    DeadLockRetryInterval =
        ReadInteger("ОСНОВНАЯ_НАСТРОЙКА", "IntervalRepeatInDeadLock", 3,
                    "Время ожидания перед повтором SQL запроса при ошибке блокировки записи (в секундах)") *
        1000;
    DeadLockRetryCount = ReadInteger("ОСНОВНАЯ_НАСТРОЙКА", "CountRepeatInDeadLock", 10,
                                     "Количество повторов SQL запросов при ошибке блокировки записи");
}
