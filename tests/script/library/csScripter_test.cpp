// The administrator's stored scripts run by id and by name on a real
// database: the text from the row or from the workstation's file, the
// reasons of a refusal, and a script kept in memory read only once.

#include "script/library/csScripter.h"
#include "core/data/MainConnectionName.h"

#include "core/data/CommonSql.h"
#include "core/data/ScriptTimeLimits.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/Script.h"
#include "script/library/ScriptSchema.h"
#include "support/FirebirdDatabase.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class StoredScripts : public ::testing::Test {
protected:
    void SetUp() override {
        schema::ensureSchema(db.attachment(), {schema::coreDataSchema(), schema::scriptSchema()});
        conn.Params = db.params();
        conn.Open();
        previous = MainConnection;
        MainConnection = &conn;
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        scripter.DatabaseName = MainConnectionName;
    }
    void TearDown() override {
        SetMessageHandler(previousHandler);
        MainConnection = previous;
    }
    void store(int Id, const std::string& Name, const std::string& Text, const std::string& FileName = {},
               const std::string& Options = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script, FileName, Options) VALUES "
                                "(:Id, :Name, 0, :Text, :FileName, :Options) MATCHING (Id)",
                                {{"Id", qx::db::Value(Id)},
                                 {"Name", qx::db::Value(Name)},
                                 {"Text", qx::db::Value(Text)},
                                 {"FileName", qx::db::Value(FileName)},
                                 {"Options", qx::db::Value(Options)}}));
    }
    static std::string result(int Value) {
        return "var Result: Integer; begin Result := " + std::to_string(Value) + "; end.";
    }
    int resultOf(const std::string& Name) const { return scripter.Engine(Name)->variable("Result").toInt(); }

    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};
    TqxSqlConnection* previous = nullptr;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
    TcsScripter scripter;
};

TEST_F(StoredScripts, RunByIdOrByNameFromTheRowOrTheWorkstationsFile) {
    const std::string file = (db.folder() / "сценарий.pas").string();
    std::ofstream(file) << result(7);
    store(1, "Double", result(42));
    store(2, "FromFile", "", "  " + file + " ");
    EXPECT_TRUE(scripter.RunScriptById(1));
    EXPECT_EQ(resultOf("DOUBLE"), 42);
    EXPECT_TRUE(scripter.RunScriptById(2));
    EXPECT_EQ(resultOf("FROMFILE"), 7);

    TcsScripter other;
    other.DatabaseName = MainConnectionName;
    EXPECT_TRUE(other.RunScriptByName("double", true));
    EXPECT_EQ(other.Engine("DOUBLE")->variable("Result").toInt(), 42);
}

TEST_F(StoredScripts, WhatCannotRunSaysWhy) {
    store(3, "Lost", "", "/nonexistent/lost.pas");
    store(4, "Stepped", result(1), "", "DEBUGMODE=TRUE\nSTOREINMEMORY=FALSE\nEXTENDEDCHARSET=FALSE");
    store(5, "Broken", "begin Result := ; end.");
    const struct {
        int id;
        std::string error;
    } cases[] = {
        {9, "Нет описания скрипта с Id = 9"},
        {3, "Файл \"/nonexistent/lost.pas не найден."},
        {4, "отладчик в этой версии программы не подключен"},
        {5, ""},
    };
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_FALSE(scripter.RunScriptById(c.id)) << c.id;
        EXPECT_NE(scripter.ErrorMessage.find(c.error), std::string::npos) << c.id << ": " << scripter.ErrorMessage;
        EXPECT_FALSE(scripter.ErrorMessage.empty()) << c.id;
        EXPECT_FALSE(boxes.empty()) << c.id;
    }
    EXPECT_FALSE(scripter.RunScriptByName("NoSuch", false));
    EXPECT_EQ(scripter.ErrorMessage, "Ошибка загрузки текста скрипта");
}

TEST_F(StoredScripts, AScriptKeptInMemoryIsReadOnce) {
    store(6, "Kept", result(1), "", "STOREINMEMORY=TRUE");
    store(7, "Fresh", result(1), "", "STOREINMEMORY=FALSE");
    EXPECT_TRUE(scripter.RunScriptById(6));
    EXPECT_TRUE(scripter.RunScriptById(7));
    store(6, "Kept", result(2), "", "STOREINMEMORY=TRUE");
    store(7, "Fresh", result(2), "", "STOREINMEMORY=FALSE");
    EXPECT_TRUE(scripter.RunScriptById(6));
    EXPECT_TRUE(scripter.RunScriptById(7));
    EXPECT_EQ(resultOf("KEPT"), 1);
    EXPECT_EQ(resultOf("FRESH"), 2);
}

// A stored script that never ends is stopped at the limit of the setting and
// says so, instead of freezing the window that waits on it.
TEST_F(StoredScripts, AScriptThatNeverEndsStopsAtTheTimeLimit) {
    SetScriptTimeLimit(ScriptHostKind::Stored, 1);
    store(8, "Forever", "begin while true do begin end; end.");
    EXPECT_FALSE(scripter.RunScriptById(8));
    SetScriptTimeLimit(ScriptHostKind::Stored, 3600);
    EXPECT_EQ(scripter.ErrorMessage,
              "Скрипт остановлен: он работал дольше 1 с, предельного времени настройки "
              "ОСНОВНАЯ_НАСТРОЙКА/ScriptTimeLimit");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Скрипт FOREVER: " + scripter.ErrorMessage);
}

// A function of a stored script is called by the script's bound name with
// its parameters, without its main block; an error raised inside it is
// shown and reported as for any run.
TEST_F(StoredScripts, AFunctionOfAStoredScriptIsCalledByName) {
    store(9, "Функции",
          "function Twice(A: Integer; S: String): String; begin Result := S + IntToStr(A * 2); end;\n"
          "function Fails(A: Integer): Integer; begin RaiseException('нет цены'); Result := A; end;\n"
          "begin RaiseException('main block'); end.");
    bool ok = false;
    const Variant twice = scripter.CallScriptFunction("функции", "Twice", {Variant(21), Variant("№")}, &ok);
    EXPECT_TRUE(ok) << scripter.ErrorMessage;
    EXPECT_EQ(twice.asString(), "№42");
    EXPECT_TRUE(boxes.empty());

    const Variant failed = scripter.CallScriptFunction("Функции", "Fails", {Variant(1)}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_NE(scripter.ErrorMessage.find("нет цены"), std::string::npos) << scripter.ErrorMessage;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("нет цены"), std::string::npos);

    scripter.CallScriptFunction("Функции", "Missing", {}, &ok);
    EXPECT_FALSE(ok);
    scripter.CallScriptFunction("NoSuchScript", "Twice", {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(scripter.ErrorMessage, "Ошибка загрузки текста скрипта");
}

} // namespace
