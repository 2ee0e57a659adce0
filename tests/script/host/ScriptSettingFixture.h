#pragma once

// The stored scripts' settings window over a suite database with the
// program's schema, a runner bound to it and the boxes collected. A second
// database ("SECOND") stands for another enterprise that scripts are moved to.

#include "script/host/ScriptSetting.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/Schema.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "references/ReferencesSchema.h"
#include "script/host/csTreeDbPanel.h"
#include "script/library/ScriptSchema.h"
#include "script/library/csScripter.h"
#include "support/MainConnectionDatabase.h"
#include "trade/core/TradeCoreSchema.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class ScriptSettingFixture : public SuiteMainConnectionDatabase {
protected:
    static void SetUpTestSuite() {
        OpenSuiteDatabase({}, units());
        second = new qx::test::FirebirdDatabase("second.fdb");
        schema::ensureSchema(second->attachment(), units());
        secondConn = new TqxSqlConnection("SECOND");
        secondConn->Params = second->params();
        secondConn->Open();
    }
    static void TearDownTestSuite() {
        delete secondConn;
        secondConn = nullptr;
        delete second;
        second = nullptr;
        CloseSuiteDatabase();
    }
    static std::vector<schema::Unit> units() {
        return {schema::coreDataSchema(), schema::tradeCoreSchema(), schema::scriptSchema(), schema::referencesSchema()};
    }

    void SetUp() override {
        qx::ui::app().reset();
        qx::script::resetGlobalUnit();
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
        for (const char* base : {MainConnectionName, "SECOND"}) {
            exec("delete from ListScripts", {}, base);
            exec("set generator LISTSCRIPTS to 1000", {}, base);
        }
        runner = std::make_unique<TcsScripter>();
        runner->DatabaseName = MainConnectionName;
    }
    void TearDown() override {
        runner.reset();
        ScripterWindows() = {};
        SetMessageHandler(previous);
        qx::ui::app().reset();
        qx::script::resetGlobalUnit();
    }

    static void exec(const std::string& sql, const TSqlParamValues& params = {},
                     const std::string& base = MainConnectionName) {
        ASSERT_TRUE(CommonQuery(base, sql, params)) << sql;
    }
    // A row of ListScripts: a folder without a name.
    static void row(int Id, int Parent, const std::string& Description, const std::string& Name = {},
                    const std::string& Text = {}, const std::string& Options = {},
                    const std::string& base = MainConnectionName) {
        exec("insert into ListScripts (Id, IdParent, Description, Name, Lang, Script, Options, IsMenu) "
             "values (:Id, :Parent, :D, :Name, 0, :Text, :Options, 0)",
             {{"Id", qx::db::Value(Id)},
              {"Parent", qx::db::Value(Parent)},
              {"D", qx::db::Value(Description)},
              {"Name", Name.empty() ? qx::db::Value::null() : qx::db::Value(Name)},
              {"Text", Text.empty() ? qx::db::Value::null() : qx::db::Value(Text)},
              {"Options", Options.empty() ? qx::db::Value::null() : qx::db::Value(Options)}},
             base);
    }
    static std::string column(int Id, const std::string& Column, const std::string& base = MainConnectionName) {
        const qx::db::Value v =
            SelectOneValue(base, "select " + Column + " from ListScripts where Id = :Id", {{"Id", qx::db::Value(Id)}});
        if (v.isNull()) return "<null>";
        if (const std::string* bytes = v.asBlob()) return *bytes;
        return v.asString();
    }
    static int64_t rows(const std::string& base = MainConnectionName) {
        return SelectOneValue(base, "select count(*) from ListScripts").asInt64();
    }

    // The settings window as the menu opens it.
    TfrmScriptSetting& open() {
        window = ShowScriptSettingsWindow(*runner);
        return *window;
    }
    // The node of a row chosen in the tree, as a click on it does.
    void choose(int Id) {
        qx::ui::TreeNode* node = window->TreePanel->FindNode(Id, true);
        ASSERT_TRUE(node) << Id;
        window->TreePanel->tv->setSelected(node);
        window->TreePanel->tv->click();
    }
    std::string takeBoxes() {
        std::string out;
        for (const std::string& b : boxes) out += (out.empty() ? "" : " | ") + b;
        boxes.clear();
        return out;
    }

    static inline qx::test::FirebirdDatabase* second = nullptr;
    static inline TqxSqlConnection* secondConn = nullptr;
    std::unique_ptr<TcsScripter> runner;
    TfrmScriptSetting* window = nullptr;
    MessageHandler previous;
    std::vector<std::string> boxes;
    int answer = 1;
};
