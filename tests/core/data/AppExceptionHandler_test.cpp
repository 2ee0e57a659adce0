/*
 * Checks how an exception turns into translated text, log lines and message boxes. The text tests
 * throw and catch first, because GetErrorText takes no argument and works from the exception being
 * handled. The ErrorLogs tests aim the logs at a temp folder, collect the boxes instead of showing
 * them, cause an error and compare the results. Log names, message handler and driver probe are
 * shared by the whole process, so a test's changes must be undone before the next one runs.
 */
#include "core/data/AppExceptionHandler.h"

#include "core/data/AppHooks.h"
#include "core/data/csDialog.h"
#include "platform/db/DbError.h"
#include "platform/os/IniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// A file that can't be opened gives an empty list, so the size checks also catch a log that was
// not written.
Lines readLines(const fs::path& p) {
    Lines out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Throws a copy with its own static type, so a DbError is still a DbError, codes included, when
// GetErrorText looks at it.
template <class E>
std::string errorTextOf(const E& e) {
    try {
        throw e;
    } catch (...) {
        return GetErrorText();
    }
}

// Preferred to the template for a std::string. A string literal would pick the template instead
// and be thrown as a char pointer.
std::string errorTextOf(const std::string& message) { return errorTextOf(std::runtime_error(message)); }

// Logs in a temp folder and the boxes collected, for one test.
class ErrorLogs : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir / "Errors");
        // The lambda holds this, so it must be taken out before the fixture dies. The call returns
        // the replaced handler, which TearDown puts back.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r);
            return 1;
        });
    }
    void TearDown() override {
        SetMessageHandler(previous);
        SetErrorLogNames("", "");
        SetErrorLogWriter({});
        SetBuiltInDriverProbe({});
    }
    fs::path programLog() const { return dir / "Err.Prt"; }
    // Fits tests that pass the Errors folder and the name SHOP1 to InitErrorLogs; another name
    // gives another file.
    fs::path workstationLog() const { return dir / "Errors" / "Err_SHOP1.prt"; }

    qx::test::TempDir dir;
    std::vector<MessageRequest> boxes;
    MessageHandler previous;
};

TEST(GetErrorText, TranslatesTheCommonMessages) {
    struct Case {
        std::string message;
        std::string expected;
    };
    // Known fragments are swapped in place and the result stands in angle brackets, as does a
    // message with no translation. Messages replaced whole carry no brackets. In the first row two
    // fragments change, the constraint phrase and "on table", while the quoted names stay.
    const Case cases[] = {
        {"violation of PRIMARY or UNIQUE KEY constraint \"PK_GOODS\" on table \"GOODS\"",
         "<Нарушение условия уникальности. \"PK_GOODS\" в таблице \"GOODS\">"},
        {"Key violation.", "<Нарушение условия уникальности.>"},
        {"attempt to store duplicate value (visible to active transactions) in unique index \"IX\"",
         "<Попытка сохранить дублирующее значение (видимое в активной транзакции) в уникальном индексе \"IX\">"},
        {"Invalid input value.  Use escape key to abandon changes",
         "<Неправильно введенное значение (не соответствует маске ввода). Нажмите Esc чтобы отменить изменения>"},
        // The presence test is exact; the replacement then ignores case.
        {"no ON TABLE here", "<no ON TABLE here>"},
        {"on table A, ON TABLE B", "<в таблице A, в таблице B>"},
        {"Unable to complete network request to host \"srv\".\nFailed to establish a connection.",
         "Потеряна связь с сервером БД "},
        {"internal gds software consistency check (decompression overran buffer (179))",
         "Обнаружено повреждение базы данных. Вызовите специалиста.\rТекст ошибки: \r"
         "<internal gds software consistency check (decompression overran buffer (179))>"},
        {"", ""},
        // The common engine messages of connecting and locking, replaced whole.
        {"Database already opened with engine instance, incompatible with current",
         "База данных уже открыта другой программой или другим экземпляром программы."},
        {"no permission for read-write access to database /srv/shop.fdb", "Нет прав на запись в файл базы данных."},
        {"I/O error during \"open\" operation for file \"/srv/shop.fdb\"\n-Error while trying to open file\n"
         "-Permission denied",
         "Нет прав на доступ к файлу базы данных."},
        {"Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
         "Неверное имя пользователя или пароль для подключения к базе данных."},
        {"file /srv/a.txt is not a valid database", "Файл не является базой данных или повреждён."},
        {"lock conflict on no wait transaction\n-deadlock", "Запись изменяется другим пользователем (конфликт блокировок)."},
        // A permission the engine refuses on a table is not about the file.
        {"no permission for SELECT access to TABLE GOODS", "<no permission for SELECT access to TABLE GOODS>"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorTextOf(c.message), c.expected) << c.message;
}

TEST(GetErrorText, IsEmptyOutsideAHandler) { EXPECT_EQ(GetErrorText(), ""); }

TEST(GetErrorText, LostConnectionIsToldByEngineCode) {
    // The words "connection shutdown" are not the network phrase of the table above; the code in
    // the list marks the loss.
    qx::db::DbError lost("connection shutdown", {335544856});
    EXPECT_EQ(errorTextOf(lost), "Потеряна связь с сервером БД ");
}

TEST(TranslateDbError, ProcedureExceptionIsCutOnlyOnBuiltInDriver) {
    const std::string message = "<exception 1\nE_NO_GOODS\nNo goods left\nAt procedure 'SALE'>";
    EXPECT_EQ(TranslateDbError(message), message);
    SetBuiltInDriverProbe([] { return true; });
    // Of the lines "<exception 1", "E_NO_GOODS", "No goods left" and "At procedure 'SALE'>" the
    // third is kept and put in upper case.
    EXPECT_EQ(TranslateDbError(message), "NO GOODS LEFT");
    // A run of breaks counts as one, so "text>" is again the third line. No line follows it, hence
    // the bracket stays.
    EXPECT_EQ(TranslateDbError("<exception\r\r\rE\rtext>"), "TEXT>");
    // With no further lines there is nothing to cut, yet the upper case is still applied.
    EXPECT_EQ(TranslateDbError("<exception 1>"), "<EXCEPTION 1>");
    EXPECT_EQ(TranslateDbError("<other error>"), "<other error>");
    // The probe is global and no fixture clears it for this test. A lost connection is recognised
    // without it.
    SetBuiltInDriverProbe({});
    EXPECT_EQ(TranslateDbError("GENERAL SQL ERROR. connection lost to database"), "Потеряна связь с сервером БД ");
}

// A catch that goes on without the failed work logs what it swallowed, and
// shows nothing.
TEST_F(ErrorLogs, ASwallowedErrorIsLoggedWithItsPlace) {
    InitErrorLogs(dir.path().string(), (dir / "Errors").string(), "SHOP1");
    try {
        throw std::runtime_error("conversion error from string \"x\"");
    } catch (...) {
        LogSwallowedError("the setting NPrice keeps its default");
    }
    for (const auto& log : {programLog(), workstationLog()}) {
        const Lines lines = readLines(log);
        ASSERT_EQ(lines.size(), 1u) << log;
        EXPECT_EQ(lines[0].substr(0, 18), std::string(18, '*'));
        // The message follows the place right after the colon, raw, without the angle brackets
        // GetErrorText would add.
        EXPECT_NE(lines[0].find(" the setting NPrice keeps its default: conversion error from string \"x\""),
                  std::string::npos)
            << lines[0];
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ErrorLogs, ReportErrorWritesTheBlockToBothLogs) {
    InitErrorLogs(dir.path().string(), (dir / "Errors").string(), "SHOP1");
    try {
        throw std::runtime_error("violation of PRIMARY or UNIQUE KEY constraint \"PK\" on table \"DOC\"");
    } catch (...) {
        // The last argument asks for a box; with false, as in the next test, the log is written
        // and no box appears.
        ReportError("TFormDoc", "Save", "saving", true);
    }
    for (const auto& log : {programLog(), workstationLog()}) {
        Lines lines = readLines(log);
        ASSERT_EQ(lines.size(), 5u) << log;
        EXPECT_EQ(lines[0].substr(0, 18), std::string(18, '*'));
        // A digit comes right after the eighteen asterisks. The cast is needed because isdigit is
        // undefined for a negative char.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(lines[0][18])));
        EXPECT_EQ(lines[1], "");
        EXPECT_EQ(lines[2], "TFormDoc");
        EXPECT_EQ(lines[3], "\tSave : saving");
        EXPECT_EQ(lines[4], "\t<Нарушение условия уникальности. \"PK\" в таблице \"DOC\">");
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageKind::Error);
    const std::string& box = boxes[0].text;
    // rfind with position 0 can match at the start alone, so this is a starts-with check. Lines in
    // a box are parted by \r.
    EXPECT_EQ(box.rfind("Ошибка !!!\rClassName = TFormDoc\rMethodName = Save\rsaving\r", 0), 0u) << box;
    EXPECT_NE(box.find(" Сообщение об ошибке: \r<Нарушение условия уникальности."), std::string::npos);
}

TEST_F(ErrorLogs, TranslatedEngineMessageKeepsItsOwnWordsInTheLog) {
    InitErrorLogs(dir.path().string(), "", "SHOP1");
    try {
        throw std::runtime_error("Database already opened with engine instance, incompatible with current");
    } catch (...) {
        ReportError("TcsSelectBase", "ConnectDbx", "connecting", false);
    }
    Lines lines = readLines(programLog());
    // A message replaced whole would lose the engine's words, so they follow as a sixth line. The
    // fragment translation in the test above stays at five.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], "\tБаза данных уже открыта другой программой или другим экземпляром программы.");
    EXPECT_EQ(lines[5], "\tDatabase already opened with engine instance, incompatible with current");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ErrorLogs, WithoutErrorFolderOnlyProgramLogGrows) {
    InitErrorLogs(dir.path().string(), "", "shop1");
    EXPECT_EQ(WorkstationErrorLogName(), "");
    // Called outside a catch, so the error message is empty; the block still has its five lines.
    ReportError("TcsQuery", "Open", "x", true);
    EXPECT_EQ(readLines(programLog()).size(), 5u);
    EXPECT_TRUE(fs::is_empty(dir / "Errors"));
    // For TcsQuery the box holds the translated message alone (none here).
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "");
}

TEST_F(ErrorLogs, WorkstationNameInLogNameIsMadeSafe) {
    InitErrorLogs(dir.path().string(), (dir / "Errors").string(), "../x/КАССА");
    // Each replaced character becomes one underscore: "../x/" gives "___x_" and the five Cyrillic
    // letters give five more.
    EXPECT_EQ(WorkstationErrorLogName(), (dir / "Errors" / "Err____x______.prt").string());
    // WriteErrorLog of the data layer now reaches both logs.
    WriteErrorLog("line");
    EXPECT_EQ(readLines(dir / "Errors" / "Err____x______.prt"), (Lines{"line"}));
    EXPECT_EQ(readLines(programLog()), (Lines{"line"}));
}

TEST_F(ErrorLogs, ErrorFolderComesFromSettings) {
    qx::os::IniFile ini(dir / "Setting.ini");
    const std::string home = dir.path().string() + "/";
    EXPECT_EQ(ErrorFolderFromSettings(ini, home), home + "Errors/");
    ini.WriteString("COMMON", "ERRORS", "/var/log/shop");
    EXPECT_EQ(ErrorFolderFromSettings(ini, home), "/var/log/shop/");
    // PROTOKOLS/ERROR_DIR wins over COMMON/ERRORS, which is still set here. Blanks are trimmed and
    // a closing slash is added.
    ini.WriteString("PROTOKOLS", "ERROR_DIR", " /srv/errors ");
    EXPECT_EQ(ErrorFolderFromSettings(ini, home), "/srv/errors/");
    ini.WriteString("PROTOKOLS", "ERROR_DIR", "");
    ini.WriteString("COMMON", "ERRORS", "");
    // Keys that exist but are empty give an empty folder, while absent keys give Errors under
    // home. InitErrorLogs takes an empty folder as no workstation log.
    EXPECT_EQ(ErrorFolderFromSettings(ini, home), "");
}

TEST_F(ErrorLogs, UncaughtErrorIsLoggedAndShown) {
    InitErrorLogs(dir.path().string(), (dir / "Errors").string(), "SHOP1");
    AppExceptionHandler("TfrmMain", std::make_exception_ptr(std::runtime_error("Key violation.")));
    Lines lines = readLines(workstationLog());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2], "TfrmMain");
    // The method name is empty, so nothing stands between the tab and " : ". The translated
    // message also serves as the text and is logged twice.
    EXPECT_EQ(lines[3], "\t : <Нарушение условия уникальности.>");
    EXPECT_EQ(lines[4], "\t<Нарушение условия уникальности.>");
    ASSERT_EQ(boxes.size(), 1u);
    // The text equals the translated message, so it is not repeated.
    EXPECT_EQ(boxes[0].text.find("MethodName"), std::string::npos);
    EXPECT_EQ(boxes[0].text.rfind("Ошибка !!!\rClassName = TfrmMain\r", 0), 0u);
    EXPECT_EQ(boxes[0].text.find("<Нарушение условия уникальности.>\r"), std::string::npos);
}

TEST_F(ErrorLogs, OwnErrorIsShownAndNotLogged) {
    InitErrorLogs(dir.path().string(), (dir / "Errors").string(), "SHOP1");
    AppExceptionHandler("TfrmMain", std::make_exception_ptr(EQxBsError("Карта заблокирована")));
    // For EQxBsError the log is not even created, and the box holds the bare message without class
    // or method.
    EXPECT_FALSE(fs::exists(programLog()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes[0].text, "Карта заблокирована");
}

TEST_F(ErrorLogs, LogErrorToFileWritesRawMessageWorkstationLogFirst) {
    InitErrorLogs(dir.path().string(), (dir / "Errors").string(), "SHOP1");
    try {
        throw std::runtime_error("on table X");
    } catch (...) {
        LogErrorToFile("TcsPanelCode", "Locate", "code 12", true);
    }
    for (const auto& log : {programLog(), workstationLog()}) {
        Lines lines = readLines(log);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], "TcsPanelCode");
        EXPECT_EQ(lines[2], "\tLocate : code 12");
        EXPECT_EQ(lines[3].substr(0, 2), "\t\t");
        // 12 is the length of ": on table X". The phrase stays English because this log takes the
        // message untranslated.
        EXPECT_EQ(lines[3].substr(lines[3].size() - 12), ": on table X");
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, MessageKind::Info);
    EXPECT_NE(boxes[0].text.find("code 12\r"), std::string::npos);
}

TEST_F(ErrorLogs, ImportErrorsGoToTheImportListWithoutBox) {
    InitErrorLogs(dir.path().string(), "", "SHOP1");
    Lines importErrors;
    // The global points at a local vector, so it has to be nulled before that vector goes out of
    // scope.
    ImportErrorList = &importErrors;
    ImportExceptionHandler("TImport", std::make_exception_ptr(std::runtime_error("bad line")));
    ImportErrorList = nullptr;
    EXPECT_EQ(importErrors, (Lines{"Возникла ошибка: <bad line>"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(readLines(programLog()).size(), 5u);
}

}  // namespace
