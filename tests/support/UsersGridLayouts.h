#pragma once

// The users' own grid layouts (ИНТЕРФЕЙС/UseGridSetting) switched on for
// one test and off again when it ends, whatever the test's way out.
// Header only: the shared test library does not link the settings store.
//
//   UsersGridLayoutsOn on(settings);
//   ASSERT_TRUE(on.Switched);

#include "core/data/ModifySettingU.h"

namespace qx::test {

class UsersGridLayoutsOn {
public:
    explicit UsersGridLayoutsOn(TcsCommonSetting& Settings) : settings_(Settings) { Switched = write("Да"); }
    ~UsersGridLayoutsOn() { write("Нет"); }
    UsersGridLayoutsOn(const UsersGridLayoutsOn&) = delete;
    UsersGridLayoutsOn& operator=(const UsersGridLayoutsOn&) = delete;
    bool Switched = false;

private:
    bool write(const char* Value) {
        return settings_.WriteValue("ИНТЕРФЕЙС", "UseGridSetting", Value, "Настраивать внешний вид реестров");
    }
    TcsCommonSetting& settings_;
};

} // namespace qx::test
