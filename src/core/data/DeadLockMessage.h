#pragma once

// Waiting out a lock conflict. When the server reports that another
// workstation holds a record, the operation is not failed at once: the
// "Конфликт блокировки" window shows up and the operation is tried again
// every DeadLockRetryInterval milliseconds (or when "Повторить" is pressed)
// until it succeeds, the attempts run out or the user presses "Отмена".
//
// The window here is the model of the window: its texts, counters and
// buttons. What shows it and how time passes is the wait host's: the screen
// version pumps window messages, the headless default sleeps, and tests drive
// a clock of their own.

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

// Pause between retries, in milliseconds; 0 until the settings are read.
extern int DeadLockRetryInterval;
// Most executions of one statement, the first included.
extern int DeadLockRetryCount;
// Set when the window is cancelled or closed; cleared when it is shown.
// Like the window and the wait host it is the thread's own: a background
// worker that waits out a lock conflict on its own connection does so
// without a window, apart from the user interface.
extern thread_local bool DeadLockStopWaiting;

class TfrmDeadLockMessage {
public:
    TfrmDeadLockMessage();

    const std::string Caption = "Конфликт блокировки";
    // "Запрошенная запись заблокирована. Через 3 секунд повторная попытка",
    // with the interval taken when the window is created.
    std::string MessageText;
    std::string AttemptText;
    int SecondsCounter = 0;
    bool Visible = false;
    bool SecondsTimerEnabled = false;
    const std::string RetryCaption = "Повторить";
    const std::string CancelCaption = "Отмена";

    // The retry of the operation that waits now; "Повторить" runs it.
    std::function<void()> RetryHandler;

    void Show();
    void Close();
    // The one-second timer.
    void SecondsTimerTick();
    void RetryClick();
    void CancelClick();
    // "N попытка (из M)".
    void SetAttempt(int Attempt);

    static std::string AttemptCaption(int Attempt);
};

// The one window (of the thread), created on first need and kept.
TfrmDeadLockMessage& DeadLockWindow();

// What shows the window and lets time pass while an operation waits.
class TDeadLockWaitHost {
public:
    virtual ~TDeadLockWaitHost() = default;
    virtual std::chrono::steady_clock::time_point Now();
    // Lets up to Period pass, processing window messages meanwhile (a button
    // of the window may be pressed then).
    virtual void ProcessMessages(std::chrono::milliseconds Period);
    // Whether someone can press the window's buttons. Without a person and
    // without a retry interval the wait retries once a second, as if the
    // default button "Повторить" were pressed.
    virtual bool Interactive() const { return false; }
    virtual void WindowShown(TfrmDeadLockMessage& Window) { (void)Window; }
    virtual void WindowClosed(TfrmDeadLockMessage& Window) { (void)Window; }
};

TDeadLockWaitHost& DeadLockWaitHost();
// Installs a host for the calling thread (nullptr restores the headless
// default); returns the previous one.
TDeadLockWaitHost* SetDeadLockWaitHost(TDeadLockWaitHost* Host);

// Whether a server message tells of a lock conflict: it contains "DEADLOCK"
// or "LOCK CONFLICT" (case ignored).
bool IsLockConflict(std::string_view Message);
bool IsLockConflict(const std::exception& E);

// One wait of one operation in the window. The operation has run once and
// met a lock conflict; Attempt runs it again and returns normally on
// success; a lock conflict thrown by Attempt keeps the wait going, any other
// error ends it.
class TDeadLockWait {
public:
    // A statement's wait: DeadLockRetryInterval apart, at most
    // DeadLockRetryCount executions in all.
    explicit TDeadLockWait(std::function<void()> Attempt);
    // The wait of a query's post, apply or local statement: Interval apart
    // (a value of 0 or less: only when "Повторить" is pressed, or once a
    // second without a person), with no limit on the attempts.
    TDeadLockWait(std::function<void()> Attempt, int IntervalMs);

    // Waits; returns true when a retry succeeded. False when the attempts
    // ran out or the user cancelled: the caller raises its first lock
    // conflict then. An error other than a lock conflict in a retry is
    // raised from here after the window is closed.
    bool Run();

    // The retry handler (the retry timer's and "Повторить"'s).
    void RetryTimer();

    int Attempts() const { return attempts_; }

private:
    std::function<void()> attempt_;
    bool statement_ = true;  // the statement's interval and attempt limit apply
    int intervalMs_ = 0;
    int attempts_ = 1;
    bool done_ = false;
    std::exception_ptr error_;
};

// Reads the two settings through the settings store's integer reader
// (section, name, default, caption): the interval in seconds and the count.
using SettingIntegerReader =
    std::function<int(std::string_view section, std::string_view name, int defaultValue, std::string_view caption)>;
void ReadDeadLockSettings(const SettingIntegerReader& ReadInteger);
