/*
 * Exercises the lock-conflict window, the recognition of a conflict and the reading of the retry
 * settings, calling the window's handlers directly instead of waiting for a timer. The interval,
 * the retry count and the stop flag are globals shared by the window and the tests, so the window
 * tests put back the setting they change.
 */
#include "core/data/DeadLockMessage.h"

#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(DeadLockMessage, WindowTellsTheIntervalTakenWhenItIsCreated) {
    const int saved = DeadLockRetryInterval;
    struct Case {
        int ms;
        const char* text;
    } cases[] = {{3000, "3"}, {1500, "1.5"}, {250, "0.25"}, {0, "0"}};
    for (const auto& c : cases) {
        // Must be set before the window is constructed, because the text is fixed at creation.
        // Milliseconds are shown as seconds without trailing zeros: 1500 gives "1.5".
        DeadLockRetryInterval = c.ms;
        TfrmDeadLockMessage w;
        EXPECT_EQ(w.MessageText,
                  std::string("Запрошенная запись заблокирована. Через ") + c.text + " секунд повторная попытка");
        EXPECT_EQ(w.Caption, "Конфликт блокировки");
    }
    DeadLockRetryInterval = saved;
}

TEST(DeadLockMessage, ShowResetsTheWaitAndCancelStopsIt) {
    const int saved = DeadLockRetryCount;
    DeadLockRetryCount = 7;
    TfrmDeadLockMessage w;
    // Starts as if an earlier wait had been cancelled, so the check after Show proves that the
    // flag is cleared and not merely false by default.
    DeadLockStopWaiting = true;
    w.Show();
    EXPECT_FALSE(DeadLockStopWaiting);
    EXPECT_EQ(w.AttemptText, "1 попытка (из 7)");
    w.SecondsTimerTick();
    w.SecondsTimerTick();
    EXPECT_EQ(w.SecondsCounter, 2);
    int retries = 0;
    w.RetryHandler = [&] { ++retries; };
    w.RetryClick();
    EXPECT_EQ(retries, 1);
    w.CancelClick();
    EXPECT_TRUE(DeadLockStopWaiting);
    EXPECT_FALSE(w.Visible);
    // A tick that arrives after Cancel must not count, so the counter stays at 2.
    w.SecondsTimerTick();
    EXPECT_EQ(w.SecondsCounter, 2);
    DeadLockRetryCount = saved;
}

TEST(DeadLockMessage, LockConflictIsToldByTheMessageOrTheEngineCode) {
    EXPECT_TRUE(IsLockConflict("deadlock\n-update conflicts with concurrent update"));
    EXPECT_TRUE(IsLockConflict("Lock conflict on no wait transaction"));
    EXPECT_FALSE(IsLockConflict("violation of PRIMARY or UNIQUE KEY constraint"));
    EXPECT_TRUE(IsLockConflict(qx::db::DbError("record is locked", {335544345})));
    EXPECT_FALSE(IsLockConflict(qx::db::DbError("connection shutdown", {335544856})));
}

TEST(DeadLockMessage, SettingsAreReadWithTheirDefaultsAndCaptions) {
    std::map<std::string, std::string> captions;
    ReadDeadLockSettings([&](std::string_view section, std::string_view name, int def, std::string_view caption) {
        EXPECT_EQ(section, "ОСНОВНАЯ_НАСТРОЙКА");
        captions[std::string(name)] = caption;
        // Handing back the default acts as a configuration with no stored value. The interval must
        // come out as 3000, held in milliseconds although its caption speaks of seconds.
        return def;
    });
    EXPECT_EQ(DeadLockRetryInterval, 3000);
    EXPECT_EQ(DeadLockRetryCount, 10);
    EXPECT_EQ(captions["IntervalRepeatInDeadLock"],
              "Время ожидания перед повтором SQL запроса при ошибке блокировки записи (в секундах)");
    EXPECT_EQ(captions["CountRepeatInDeadLock"], "Количество повторов SQL запросов при ошибке блокировки записи");
    DeadLockRetryInterval = 0;
}

} // namespace
