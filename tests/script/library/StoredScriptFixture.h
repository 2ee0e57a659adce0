#pragma once

// A suite on a copy of the program's own enterprise database whose tests
// store scripts in ListScripts and run them through the script runner, as
// the program does, reading the script's variable r afterwards.

#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "script/library/csFunctions.h"
#include "script/library/csScripter.h"
#include "trade/core/TradeCoreFixture.h"

#include <gtest/gtest.h>

#include <string>

class StoredScriptFixture : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        FunctionsHost().MainDatabaseName = [] { return std::string(MainConnectionName); };
        RegisterFunctionLibrary();
        qx::script::resetGlobalUnit();
        qx::script::globalUnit();
        qx::ui::app().reset();
        scripter.DatabaseName = MainConnectionName;
        exec("DELETE FROM ListScripts");
    }
    void TearDown() override {
        qx::ui::app().reset();
        FunctionsHost() = {};
        qx::script::resetGlobalUnit();
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // Stores the script under a new id and runs it; its variable r. A failed
    // run leaves the runner's text in `error`.
    Variant run(const std::string& text) {
        ++lastId;
        const std::string name = "SCRIPT" + std::to_string(lastId);
        exec("INSERT INTO ListScripts (Id, Name, Lang, Script) VALUES (:Id, :Name, 0, :Text)",
             {{"Id", qx::db::Value(lastId)}, {"Name", qx::db::Value(name)}, {"Text", qx::db::Value(text)}});
        error.clear();
        if (!scripter.RunScriptByIdEx(lastId, false, error)) return Variant();
        return scripter.Engine(name)->variable("r");
    }
    // The variable r as text; the run must succeed.
    std::string text(const std::string& script) {
        Variant v = run(script);
        EXPECT_TRUE(error.empty()) << error;
        return v.toString();
    }

    TcsScripter scripter;
    std::string error;
    int lastId = 0;
};
