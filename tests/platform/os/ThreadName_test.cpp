// The name of a thread as the system's task list shows it.

#include "platform/os/ThreadName.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

TEST(ThreadName, ALongNameIsCutToWhatTheSystemKeeps) {
    struct Case {
        const char* given;
        const char* kept;
    } cases[] = {
        {"Принтеры", "Принтер"},  // never half a letter: 15 bytes end inside "ы"
        {"Сервер печати", "Сервер п"},
        {"QuaxelPrintThread", "QuaxelPrintThre"},
        {"short", "short"},
    };
    for (const Case& c : cases) {
        std::string seen;
        std::thread([&] {
            qx::os::NameCurrentThread(c.given);
            seen = qx::os::CurrentThreadName();
        }).join();
        EXPECT_EQ(seen, c.kept) << c.given;
    }
}

} // namespace
