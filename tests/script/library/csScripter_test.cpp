// The runner of stored scripts on a real database: where a script comes
// from and why it does not run, compiled code kept once, units of other
// stored scripts, nested runs, the silent mode's texts, saving an edited
// text, what a script leaves behind, and a change of enterprise.

#include "script/library/csScripter.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/ScriptTimeLimits.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "core/script/HostObjects.h"
#include "core/script/Script.h"
#include "platform/db/Firebird.h"
#include "platform/db/Params.h"
#include "script/library/ScriptSchema.h"
#include "script/library/csFunctions.h"
#include "support/FirebirdDatabase.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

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
        setenv("QUAXEL_HOME", db.folder().c_str(), 1);
        scripter.DatabaseName = MainConnectionName;
    }
    void TearDown() override {
        unsetenv("QUAXEL_HOME");
        ScripterWindows() = {};
        SetMessageHandler(previousHandler);
        MainConnection = previous;
    }
    void store(int Id, const std::string& Name, const std::string& Text, const std::string& FileName = {},
               const std::string& Options = {}, int Lang = 0, const std::string& BinaryCode = {}) {
        ASSERT_TRUE(CommonQuery(MainConnectionName,
                                "UPDATE OR INSERT INTO ListScripts (Id, Name, Lang, Script, FileName, Options, BinaryCode) "
                                "VALUES (:Id, :Name, :Lang, :Text, :FileName, :Options, :Code) MATCHING (Id)",
                                {{"Id", qx::db::Value(Id)},
                                 {"Name", qx::db::Value(Name)},
                                 {"Lang", qx::db::Value(Lang)},
                                 {"Text", qx::db::Value(Text)},
                                 {"FileName", qx::db::Value(FileName)},
                                 {"Options", qx::db::Value(Options)},
                                 {"Code", BinaryCode.empty() ? qx::db::Value::null() : qx::db::Value::blob(BinaryCode)}}));
    }
    std::string column(int Id, const std::string& Name) const {
        const qx::db::Value v =
            SelectOneValue(MainConnectionName, "SELECT " + Name + " FROM ListScripts WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
        if (const std::string* bytes = v.asBlob()) return *bytes;
        return v.isEmpty() ? std::string() : v.asString();
    }
    static std::string result(int Value) {
        return "var Result: Integer; begin Result := " + std::to_string(Value) + "; end.";
    }
    int resultOf(const std::string& Name) const { return scripter.Engine(Name)->variable("Result").toInt(); }
    std::string file(const std::string& Name, const std::string& Text) const {
        const std::string path = (db.folder() / Name).string();
        std::ofstream(path) << Text;
        return path;
    }

    qx::test::FirebirdDatabase db;
    TqxSqlConnection conn{MainConnectionName};
    TqxSqlConnection* previous = nullptr;
    MessageHandler previousHandler;
    std::vector<std::string> boxes;
    TcsScripter scripter;
};

TEST_F(StoredScripts, LoadsByIdByNameAndFromTheHomesFile) {
    store(1, "Double", result(42));
    store(2, "FromFile", "", "  " + file("сценарий.pas", result(7)) + " ");
    store(3, "Relative", "", "relative.pas");
    file("relative.pas", result(8));
    store(4, "LowerDebug", result(9), "", "DEBUGMODE=true\nSTOREINMEMORY=FALSE");
    EXPECT_TRUE(scripter.RunScriptById(1));
    EXPECT_EQ(resultOf("DOUBLE"), 42);
    EXPECT_TRUE(scripter.RunScriptById(2));
    EXPECT_EQ(resultOf("FROMFILE"), 7);
    EXPECT_TRUE(scripter.RunScriptById(3));
    EXPECT_EQ(resultOf("RELATIVE"), 8);
    // Only "TRUE" turns an option on.
    EXPECT_TRUE(scripter.RunScriptById(4)) << scripter.LastError;
    EXPECT_EQ(resultOf("LOWERDEBUG"), 9);
    EXPECT_FALSE(scripter.Scripts.FindByName("LowerDebug")->DebugMode);

    TcsScripter other;
    other.DatabaseName = MainConnectionName;
    EXPECT_TRUE(other.RunScriptByName("double", true));
    EXPECT_EQ(other.Engine("DOUBLE")->variable("Result").toInt(), 42);
    EXPECT_TRUE(boxes.empty());
}

// Every reason not to run reaches the person (a box) or, silently, the
// caller's text; nothing runs as something it is not.
TEST_F(StoredScripts, WhatCannotRunSaysWhy) {
    const std::string outside = (db.folder().parent_path() / "outside.pas").string();
    std::ofstream(outside) << result(1);
    const std::string shared = file("shared.pas", result(1));
    std::filesystem::permissions(shared, std::filesystem::perms::others_write, std::filesystem::perm_options::add);
    store(3, "Lost", "", "/nonexistent/lost.pas");
    store(4, "Stepped", result(1), "", "DEBUGMODE=TRUE\nSTOREINMEMORY=FALSE\nEXTENDEDCHARSET=FALSE");
    store(5, "Broken", "begin Result := ; end.");
    store(6, "Cpp", result(1), "", "", 2);
    store(7, "Seven", result(1), "", "", 7);
    store(8, "Outside", "", outside);
    store(10, "Shared", "", shared);
    const struct {
        int id;
        std::string error;
    } cases[] = {
        {9, "Нет описания скрипта с Id = 9"},
        {3, "Файл \"/nonexistent/lost.pas не найден."},
        {4, "Скрипт \"STEPPED\" помечен для отладки (DEBUGMODE=TRUE) и не выполнен: отладчик открывается только на экране"},
        {5, "Ошибка компиляции скрипта \"BROKEN\"\rСообщение:"},
        // Lang 2 compiles as C++Script, which this engine does not take.
        {6, "Ошибка компиляции скрипта \"CPP\"\rСообщение:Синтаксис C++Script не поддерживается"},
        {7, "Недопустимый язык скрипта"},
        {8, "Файл скрипта \"" + outside + "\" лежит вне домашней папки программы"},
        {10, "Файл скрипта \"" + shared + "\" отклонен: запись разрешена другим"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_FALSE(scripter.RunScriptById(c.id)) << c.id;
        EXPECT_EQ(scripter.LastError.substr(0, c.error.size()), c.error) << c.id;
        ASSERT_EQ(boxes.size(), 1u) << c.id;
        EXPECT_EQ(boxes[0].substr(0, c.error.size()), c.error) << c.id;

        boxes.clear();
        std::string text = "до";
        EXPECT_FALSE(scripter.RunScriptByIdEx(c.id, false, text)) << c.id;
        EXPECT_TRUE(boxes.empty()) << c.id;
        EXPECT_EQ(text, "до\r" + scripter.LastError) << c.id;
        EXPECT_EQ(scripter.LastError.substr(0, c.error.size()), c.error) << c.id;
    }
    std::filesystem::remove(outside);
    EXPECT_FALSE(scripter.RunScriptByName("NoSuch", false));
    EXPECT_EQ(scripter.LastError, "Ошибка загрузки текста скрипта");
}

TEST_F(StoredScripts, ASilentRunGivesTheErrorOfARaisingScriptToTheCharacter) {
    store(11, "Цены", "begin RaiseException('нет цены'); end.");
    std::string text;
    EXPECT_FALSE(scripter.RunScriptByIdEx(11, false, text));
    EXPECT_EQ(text, "\rОшибка при выполнении скрипта:\r \"ЦЕНЫ\"\rнет цены");
    EXPECT_TRUE(boxes.empty());
    // What a status change says of it; a load error gets the heading.
    EXPECT_EQ(ScriptFailureText(text), "Ошибка при выполнении скрипта:\r \"ЦЕНЫ\"\rнет цены");
    EXPECT_EQ(ScriptFailureText("\rНет описания скрипта с Id = 9"),
              "Ошибка при выполнении скрипта:\rНет описания скрипта с Id = 9");

    // Shown, the box also says where it was raised.
    EXPECT_FALSE(scripter.RunScriptById(11));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Ошибка при выполнении скрипта:\r \"ЦЕНЫ\"\rнет цены\rВ строке:1:7");
}

// A script that ends with EAbort (a dialog the person cancelled) answers
// false and shows nothing; other raised errors are shown.
TEST_F(StoredScripts, AnAbortedScriptAnswersFalseWithoutABox) {
    store(12, "Отмена", "begin raise EAbort.Create('отменено'); end.");
    EXPECT_FALSE(scripter.RunScriptByName("Отмена", true));
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_FALSE(scripter.RunScriptById(12));
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    store(13, "Ошибка", "begin raise Exception.Create('сбой'); end.");
    EXPECT_FALSE(scripter.RunScriptByName("Ошибка", true));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(StoredScripts, AScriptKeptInMemoryIsReadAndCompiledOnce) {
    store(6, "Kept", result(1), "", "STOREINMEMORY=TRUE");
    store(7, "Fresh", result(1), "", "STOREINMEMORY=FALSE");
    EXPECT_TRUE(scripter.RunScriptById(6));
    EXPECT_TRUE(scripter.RunScriptById(7));
    store(6, "Kept", result(2), "", "STOREINMEMORY=TRUE");
    store(7, "Fresh", result(2), "", "STOREINMEMORY=FALSE");
    scripter.CompileCount = scripter.RowReads = 0;
    EXPECT_TRUE(scripter.RunScriptById(6));
    EXPECT_EQ(resultOf("KEPT"), 1);
    EXPECT_EQ(scripter.CompileCount, 0);
    EXPECT_EQ(scripter.RowReads, 0);
    EXPECT_TRUE(scripter.RunScriptById(7));
    EXPECT_EQ(resultOf("FRESH"), 2);
    EXPECT_EQ(scripter.CompileCount, 1);
    EXPECT_EQ(scripter.RowReads, 1);
}

// Stored code is taken only when it was made from the row's text: code left
// over from an older text (an import, an edit by SQL) compiles anew.
TEST_F(StoredScripts, StoredCodeOfAnotherTextIsIgnored) {
    auto codeOf = [](const std::string& Text) {
        qx::script::Script s;
        s.setText(Text);
        EXPECT_TRUE(s.compile());
        std::ostringstream out;
        s.saveCompiled(out);
        return out.str();
    };
    store(12, "Matching", result(3), "", "STOREINMEMORY=TRUE", 0, codeOf(result(3)));
    store(13, "Stale", result(5), "", "STOREINMEMORY=TRUE", 0, codeOf(result(4)));
    EXPECT_TRUE(scripter.RunScriptById(12));
    EXPECT_EQ(resultOf("MATCHING"), 3);
    EXPECT_EQ(scripter.CompileCount, 0);
    EXPECT_TRUE(scripter.RunScriptById(13));
    EXPECT_EQ(resultOf("STALE"), 5);
    EXPECT_EQ(scripter.CompileCount, 1);
}

TEST_F(StoredScripts, AStoredScriptUsesAnotherAsAUnit) {
    store(14, "Библиотека", "function Twice(X: Integer): Integer; begin Result := X * 2; end;\nbegin end.");
    store(15, "Main", "uses Библиотека;\nvar Result: Integer; begin Result := Twice(21); end.");
    store(16, "Orphan", "uses Нет;\nbegin end.");
    EXPECT_TRUE(scripter.RunScriptById(15)) << scripter.LastError;
    EXPECT_EQ(resultOf("MAIN"), 42);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(scripter.RunScriptById(16));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Нет описания скрипта с Name = НЕТ");
}

// A script that runs another one keeps its interpreter; the inner run takes
// a second one, and later runs reuse the idle ones.
TEST_F(StoredScripts, ANestedRunTakesASecondInterpreterThatLaterRunsReuse) {
    qx::script::Unit& global = qx::script::globalUnit();
    int owner = 0;
    global.setOwnerMark(&owner);
    global.addFunction("function RunInner(Id: Integer): Boolean",
                       [this](const Variant&, const qx::script::ClassInfo*, const std::string&, std::vector<Variant>& a) {
                           return Variant(scripter.RunScriptById(static_cast<int>(a[0].toInt())));
                       });
    global.setOwnerMark(nullptr);
    store(17, "Outer", "var Result, Inner: Integer; begin Inner := 1; RunInner(18); Result := Inner; end.");
    store(18, "Inner", "var Result: Integer; begin Result := 5; end.");
    EXPECT_TRUE(scripter.RunScriptById(17)) << scripter.LastError;
    EXPECT_EQ(scripter.InterpreterCount(), 2u);
    EXPECT_EQ(resultOf("OUTER"), 1);
    EXPECT_EQ(resultOf("INNER"), 5);
    EXPECT_TRUE(scripter.RunScriptById(17));
    EXPECT_TRUE(scripter.RunScriptById(18));
    EXPECT_EQ(scripter.InterpreterCount(), 2u);
    global.removeByOwner(&owner);
}

// The outermost run puts back what its script left behind: the rounding
// mode, and a global transaction still open (rolled back and logged).
TEST_F(StoredScripts, WhatAScriptLeavesBehindIsPutBack) {
    std::vector<std::string> log;
    ErrorLogWriter previousLog = SetErrorLogWriter([&](const std::string& line) { log.push_back(line); });
    store(19, "Leaves", result(1));
    scripter.OnBeforeRun = [this](qx::script::Script&) {
        std::fesetround(FE_TOWARDZERO);
        conn.StartGlobalTransaction();
        ASSERT_TRUE(CommonQuery(MainConnectionName, "INSERT INTO ListScripts (Id, Name) VALUES (99, 'Половина')"));
    };
    EXPECT_TRUE(scripter.RunScriptById(19));
    scripter.OnBeforeRun = nullptr;
    SetErrorLogWriter(previousLog);
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_FALSE(conn.IsGlobalTransaction);
    EXPECT_TRUE(column(99, "Name").empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Скрипт \"LEAVES\" оставил открытой глобальную транзакцию; она откачена");

    // A caller's own transaction stays the caller's.
    conn.StartGlobalTransaction();
    EXPECT_TRUE(scripter.RunScriptById(19));
    EXPECT_TRUE(conn.IsGlobalTransaction);
    conn.RollbackGlobalTransaction();
}

TEST_F(StoredScripts, SavingATextChangesRowAndListTogether) {
    store(20, "Edited", result(1), "", "STOREINMEMORY=TRUE", 0, "old code");
    store(21, "InFile", "stale", file("infile.pas", result(2)), "", 0, "old code");
    ASSERT_TRUE(scripter.RunScriptById(20));

    scripter.StepProbe = [](std::string_view Step) {
        if (Step == "row written") throw std::runtime_error("сбой");
    };
    EXPECT_FALSE(scripter.SaveScriptText("edited", result(3)));
    scripter.StepProbe = nullptr;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Ошибка при сохранении текста скрипта\rсбой");
    EXPECT_EQ(column(20, "Script"), result(1));
    EXPECT_EQ(column(20, "BinaryCode"), "old code");
    EXPECT_EQ(scripter.Scripts.FindByName("EDITED")->Text, result(1));
    EXPECT_TRUE(scripter.RunScriptById(20));
    EXPECT_EQ(resultOf("EDITED"), 1);

    EXPECT_TRUE(scripter.SaveScriptText("edited", result(3)));
    EXPECT_EQ(column(20, "Script"), result(3));
    EXPECT_EQ(column(20, "BinaryCode"), "");
    EXPECT_TRUE(scripter.RunScriptById(20));
    EXPECT_EQ(resultOf("EDITED"), 3);

    // A script kept in a file: the file is rewritten, the row's text and code emptied.
    EXPECT_TRUE(scripter.SaveScriptText("InFile", result(4)));
    EXPECT_EQ(column(21, "Script"), "");
    EXPECT_EQ(column(21, "BinaryCode"), "");
    std::ifstream in(db.folder() / "infile.pas");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), result(4));

    // Two rows of one name: neither is written.
    store(22, "Twin", result(1));
    store(23, "TWIN", result(1));
    boxes.clear();
    EXPECT_FALSE(scripter.SaveScriptText("Twin", result(5)));
    EXPECT_EQ(column(22, "Script"), result(1));
    EXPECT_EQ(column(23, "Script"), result(1));
    ASSERT_EQ(boxes.size(), 1u);
}

// The editor's page opened with a text; another workstation saved its own
// before this one saves: the save is refused, their text stays, and a page
// opened again with their text saves (its text then renewed for the next
// save). The same for a script kept in a file.
TEST_F(StoredScripts, ATextSavedElsewhereAfterThePageOpenedIsNotWrittenOver) {
    const std::string path = file("shared.pas", result(1));
    store(40, "Shared", result(1));
    store(41, "SharedFile", "", path);
    const std::vector<std::pair<std::string, std::function<std::string()>>> scripts = {
        {"Shared", [this] { return column(40, "Script"); }},
        {"SharedFile", [path] {
             std::ifstream in(path, std::ios::binary);
             return std::string(std::istreambuf_iterator<char>(in), {});
         }}};
    for (const auto& [name, stored] : scripts) {
        SCOPED_TRACE(name);
        std::string asRead = result(1);
        // The other workstation's debugger saves between this one's opening and saving.
        if (name == "Shared") {
            qx::db::Attachment other = db.attachAnother();
            qx::db::Transaction tx(other);
            qx::db::Statement save(other, "update ListScripts set Script = :Text, BinaryCode = null where Id = 40");
            save.set("Text", result(2));
            save.execute(tx);
            tx.commit();
        } else {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << result(2);
        }
        boxes.clear();
        EXPECT_FALSE(scripter.SaveScriptText(name, result(3), 0, &asRead));
        EXPECT_EQ(boxes, std::vector<std::string>{kScriptChangedElsewhere});
        EXPECT_EQ(scripter.LastError, kScriptChangedElsewhere);
        EXPECT_EQ(stored(), result(2));
        EXPECT_EQ(asRead, result(1));

        asRead = result(2);
        EXPECT_TRUE(scripter.SaveScriptText(name, result(3), 0, &asRead));
        EXPECT_EQ(stored(), result(3));
        EXPECT_EQ(asRead, result(3));
        EXPECT_TRUE(scripter.SaveScriptText(name, result(4), 0, &asRead));
        EXPECT_EQ(stored(), result(4));
    }
}

// A renamed row is cached once, under its new name.
TEST_F(StoredScripts, AReloadUnderANewNameDropsTheOldOne) {
    store(24, "Before", result(1));
    EXPECT_TRUE(scripter.RunScriptById(24));
    store(24, "After", result(2));
    EXPECT_TRUE(scripter.RunScriptById(24));
    EXPECT_EQ(scripter.Scripts.FindByName("BEFORE"), nullptr);
    EXPECT_EQ(scripter.Scripts.FindById(24)->Name, "AFTER");
    EXPECT_EQ(resultOf("AFTER"), 2);
}

// DEBUGMODE opens the debugger only on a screen and for a user with the
// right to edit scripts; nothing runs either way.
TEST_F(StoredScripts, ADebugModeScriptOpensTheDebuggerOnlyForItsEditor) {
    store(25, "Stepped", result(1), "", "DEBUGMODE=TRUE");
    std::vector<std::string> opened;
    ScripterWindows().ShowDebugger = [](TcsScripter&) {};
    ScripterWindows().OpenScript = [&](TcsScripter&, const TcsScript& s) { opened.push_back(s.Name + "/" + s.LangName); };
    TUser user;
    TShop shop;
    shop.User = &user;
    scripter.Shop = &shop;
    std::string text;
    EXPECT_FALSE(scripter.RunScriptByIdEx(25, false, text));
    EXPECT_EQ(text, "\rСкрипт \"STEPPED\" помечен для отладки (DEBUGMODE=TRUE) и не выполнен: нет права на редактирование скриптов");
    EXPECT_TRUE(opened.empty());

    user.Rights.SetText("3=,375,\r\n");
    EXPECT_FALSE(scripter.RunScriptById(25));
    EXPECT_EQ(opened, std::vector<std::string>{"STEPPED/PascalScript"});
    EXPECT_EQ(scripter.Engine("STEPPED"), nullptr);
    EXPECT_TRUE(scripter.DesignScriptById(25));
    EXPECT_EQ(opened.size(), 2u);
    scripter.Shop = nullptr;
}

// A function of a stored script is called by the script's name with its
// parameters, without its main block.
TEST_F(StoredScripts, AFunctionOfAStoredScriptIsCalledByName) {
    store(26, "Функции",
          "function Twice(A: Integer; S: String): String; begin Result := S + IntToStr(A * 2); end;\n"
          "function Fails(A: Integer): Integer; begin RaiseException('нет цены'); Result := A; end;\n"
          "begin ShowMessage('main block'); end.");
    bool ok = false;
    const Variant twice = scripter.CallScriptFunction("функции", "Twice", {Variant(21), Variant("№")}, &ok);
    EXPECT_TRUE(ok) << scripter.LastError;
    EXPECT_EQ(twice.asString(), "№42");
    EXPECT_TRUE(boxes.empty());

    const Variant failed = scripter.CallScriptFunction("Функции", "Fails", {Variant(1)}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Ошибка при выполнении скрипта:\r \"ФУНКЦИИ\"\rнет цены");

    boxes.clear();
    const Variant missing = scripter.CallScriptFunction("NoSuchScript", "Twice", {}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(missing, Variant(false));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Нет описания скрипта с Name = NOSUCHSCRIPT", "Ошибка загрузки текста скрипта"}));
}

// A stored script that never ends is stopped at the limit of the setting and
// says so, instead of freezing the window that waits on it.
TEST_F(StoredScripts, AScriptThatNeverEndsStopsAtTheTimeLimit) {
    SetScriptTimeLimit(ScriptHostKind::Stored, 1);
    store(27, "Forever", "begin while true do begin end; end.");
    std::string text;
    EXPECT_FALSE(scripter.RunScriptByIdEx(27, false, text));
    SetScriptTimeLimit(ScriptHostKind::Stored, 3600);
    EXPECT_EQ(text, "\rОшибка при выполнении скрипта:\r \"FOREVER\"\rСкрипт остановлен: он работал дольше 1 с, "
                    "предельного времени настройки ОСНОВНАЯ_НАСТРОЙКА/ScriptTimeLimit");
}

// A query parameter's AsDateTime sends the date alone while the setting says so.
TEST_F(StoredScripts, AsDateTimeOfAParameterFollowsTheSetting) {
    RegisterFunctionLibrary();
    qx::script::resetGlobalUnit();
    store(28, "Dates", "begin P.ParamByName('D').AsDateTime := EncodeDate(2024, 1, 2) + 0.5; end.");
    qx::db::Params params;
    params.set("D", qx::db::Value::null());
    scripter.OnBeforeRun = [&](qx::script::Script& e) { e.setVariable("P", qx::script::paramsRef(&params)); };
    for (const bool asDate : {true, false}) {
        FunctionsHost().DateTimeAsDate = asDate;
        ASSERT_TRUE(scripter.RunScriptById(28)) << scripter.LastError;
        const TDateTime sent = params.find("D")->value.asDateTime();
        EXPECT_EQ(sent.datePart() == sent, asDate);
    }
    FunctionsHost().DateTimeAsDate = true;
    scripter.OnBeforeRun = nullptr;
    qx::script::resetGlobalUnit();
}

// A change of enterprise brings a new business object with a new runner and
// a new global unit: scripts see each function once and the new database's
// name; a runner made before the change still runs.
TEST_F(StoredScripts, AfterAChangeOfEnterpriseEachFunctionExistsOnce) {
    InstallShopScripter();
    RegisterFunctionLibrary();
    store(29, "Base", "var Result: String; begin Result := MainDatabaseName; end.");
    auto start = [&](const std::string& Database) {
        FunctionsHost().MainDatabaseName = [Database] { return Database; };
        qx::script::resetGlobalUnit();
        std::multiset<std::string> names;
        for (const auto& f : qx::script::globalUnit().functions()) names.insert(f->sig.upper);
        return names;
    };
    auto run = [](TShop& Shop) {
        TcsScripter& runner = Shop.scripter();
        EXPECT_TRUE(runner.RunScriptById(29)) << runner.LastError;
        return runner.Engine("BASE")->variable("Result").asString();
    };
    const auto first = start("first.fdb");
    auto shop = std::make_unique<TShop>();
    shop->SetDatabaseName(MainConnectionName);
    shop->MainDatabase = &conn;
    EXPECT_EQ(run(*shop), "first.fdb");
    shop.reset();
    const auto second = start("second.fdb");
    shop = std::make_unique<TShop>();
    shop->SetDatabaseName(MainConnectionName);
    shop->MainDatabase = &conn;
    EXPECT_EQ(run(*shop), "second.fdb");
    EXPECT_EQ(first, second);
    EXPECT_EQ(second.count("INTTOSTR"), 1u);

    EXPECT_TRUE(scripter.RunScriptById(29));
    EXPECT_EQ(start("third.fdb"), first);
    EXPECT_TRUE(scripter.RunScriptById(29));
    EXPECT_EQ(scripter.Engine("BASE")->variable("Result").asString(), "third.fdb");
    FunctionsHost().MainDatabaseName = nullptr;
    TradeCoreHooks().MakeScripter = nullptr;
    TradeCoreHooks().RunRoundScheme = nullptr;
    qx::script::resetGlobalUnit();
}

} // namespace
