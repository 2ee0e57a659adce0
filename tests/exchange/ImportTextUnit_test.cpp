#include "exchange/ImportTextUnit.h"

#include "core/data/csViewQuery.h"
#include "exchange/ImportSettings.h"
#include "script/library/csFunctions.h"
#include "platform/db/DataSet.h"
#include "platform/os/CodePage.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialog.h"
#include "trade/TradeCoreInstalled.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/ProgressFormU.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using I = TcsImportFromTextFile;

namespace {

// A row of the dispatch that lives as long as the test.
struct TestRow {
    std::string name;
    explicit TestRow(I::DispatchRow Row) : name(Row.Name) { I::RegisterDispatchRow(std::move(Row)); }
    ~TestRow() { I::RemoveDispatchRow(name); }
};

class ImportTextUnitTest : public TradeCoreFixture {
protected:
    fs::path folder;
    void SetUp() override {
        TradeCoreFixture::SetUp();
        folder = fs::temp_directory_path() / ("quaxel_import_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        shop->TempDir = folder.string() + "/";
        exec("DELETE FROM CommonSpr WHERE Id_Type = 903");
    }
    void TearDown() override {
        qx::ui::setFileDialogRunner(nullptr);
        std::error_code ec;
        fs::remove_all(folder, ec);
        TradeCoreFixture::TearDown();
    }
    fs::path write(const std::string& Name, const std::string& Utf8) {
        const fs::path p = folder / Name;
        std::ofstream(p, std::ios::binary) << qx::os::utf8ToCp1251(Utf8);
        return p;
    }
    static int64_t spr(const std::string& Where = "") {
        return value("SELECT COUNT(*) FROM CommonSpr WHERE Id_Type = 903" + Where).asInt64();
    }
    void setting(const std::string& Name, const std::string& Value) {
        std::string stored;
        settings.ReadString("ИМПОРТ", Name, stored, "", "");
        settings.WriteValue("ИМПОРТ", Name, Value, "");
    }
};

// A test importer of "TESTSPR.ID=n;TESTSPR.NAME=x;" lines: one CommonSpr row
// of kind 903 each, in the file's transaction; a database refusal refuses
// the statement, "TESTSPR.THROW" escapes.
I::DispatchRow testSprRow() {
    return {.Name = "test TESTSPR",
            .Step = I::DispatchStep::Step5,
            .Slot = I::SlotTableName + 1,
            .Test = [](const I& M) { return M.LineUpper.rfind("TESTSPR.", 0) == 0; },
            .Run =
                [](I& M) {
                    ++M.HandledCount;
                    std::string id, name;
                    std::vector<std::string> values;
                    for (const auto& [k, v] : SplitExchangeItems(M.Line)) {
                        if (k == "TESTSPR.THROW") throw std::runtime_error("сбой импортера");
                        if (k == "TESTSPR.ID") id = v;
                        if (k == "TESTSPR.NAME") name = v;
                        values.push_back(k + "=" + v);
                    }
                    if (!M.CheckConditions("TESTSPR", nullptr, values)) return;
                    try {
                        TcsViewQuery q;
                        q.SetSQLConnection(&M.Shop().Connection());
                        q.SetSQL("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (:Id, 903, :Code, :Name, 0)");
                        q.ParamByName("Id") = qx::db::Value(std::stoll(id));
                        q.ParamByName("Code") = qx::db::Value(id);
                        q.ParamByName("Name") = qx::db::Value(name);
                        q.ExecSQL();
                        M.AddCounter("INSERT_COMMONSPR");
                        M.MarkGenerator("CommonSpr", std::stoll(id));
                        M.AddReceiptLine("CommonSpr", id, "TESTSPR.ID=" + id);
                    } catch (const std::exception& e) {
                        M.RefuseStatement("***** Ошибка при записи TESTSPR: " + std::string(e.what()));
                    }
                }};
}

TEST_F(ImportTextUnitTest, StatementsAreReadInTheirCodePageWithoutCommentsAndMarkers) {
    TcsImportFromTextFile import(*shop);
    const std::vector<std::string> dos =
        import.ReadStatements("866\r\n" + qx::os::utf8ToCp866("  LABEL.NAME=Мыло; ") + "\r\nrem пропуск\r\n");
    EXPECT_EQ(dos, (std::vector<std::string>{"", "LABEL.NAME=Мыло;", ""}));
    const std::vector<std::string> win =
        import.ReadStatements(qx::os::utf8ToCp1251("PRIMTOBLOB=Обмен с филиалом\nЦена;\n"));
    EXPECT_EQ(win, (std::vector<std::string>{"", "Цена;"}));
    EXPECT_EQ(import.ProtocolCaption, "Обмен с филиалом");
}

TEST_F(ImportTextUnitTest, AStatementNoImporterTakesIsListedInTheProtocolFile) {
    const fs::path file = write("a.txt", "<TRANSACTION>\r\nНЕЧТО.ПОЛЕ=1;\r\n</TRANSACTION>\r\n");
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(file.string(), false);
    ASSERT_EQ(import.Protocol.size(), 1u);
    EXPECT_EQ(import.Protocol[0], "***** Предупреждение: \"Строка не обрабатывалась\": НЕЧТО.ПОЛЕ=1;");
    EXPECT_FALSE(import.FullyImported());
    ASSERT_FALSE(import.ProtocolFile.empty());
    std::ifstream in(import.ProtocolFile, std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(qx::os::cp1251ToUtf8(first), "Импорт из TXT файла: " + file.string() + ". \r");
}

TEST_F(ImportTextUnitTest, TwoImportsAtOnceEachKeepTheirOwnProtocolFile) {
    const fs::path file = write("b.txt", "<TRANSACTION>\r\nНЕЧТО.ПОЛЕ=1;\r\n</TRANSACTION>\r\n");
    std::vector<std::string> protocols;
    for (int run = 0; run < 3; ++run) {
        TcsImportFromTextFile import(*shop);
        import.ImportFiles(file.string(), false);
        ASSERT_FALSE(import.ProtocolFile.empty());
        protocols.push_back(import.ProtocolFile);
    }
    EXPECT_NE(protocols[0], protocols[1]);
    EXPECT_NE(protocols[1], protocols[2]);
    EXPECT_NE(protocols[0], protocols[2]);
    for (const std::string& p : protocols) EXPECT_TRUE(fs::exists(p)) << p;
}

TEST_F(ImportTextUnitTest, AMissingFileIsReported) {
    TcsImportFromTextFile import(*shop);
    import.ImportFiles((folder / "missing.txt").string(), true);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Файл <" + (folder / "missing.txt").string() + "> не найден");
    EXPECT_TRUE(import.ProtocolFile.empty());
}

TEST_F(ImportTextUnitTest, AShownRunCountsItsStatementsAndShowsItsProtocolUnderItsTitle) {
    // What the progress window says while each statement is taken.
    std::vector<std::string> progress;
    TestRow probe({.Name = "test progress probe",
                   .Step = I::DispatchStep::Step5,
                   .Slot = I::SlotTableName + 1,
                   .Test = [](const I& M) { return M.LineUpper.rfind("PROBE.", 0) == 0; },
                   .Run =
                       [&progress](I& M) {
                           ++M.HandledCount;
                           ASSERT_TRUE(M.Progress);
                           ASSERT_TRUE(M.Progress->Window());
                           progress.push_back(M.Progress->Caption + " | " + M.Progress->Lines()[0] + " | " +
                                              TProgressForm::FormatMessage(M.Progress->Msg, M.Progress->Position(),
                                                                           M.Progress->MaxValue()));
                       }});
    const struct {
        std::string text;
        std::vector<std::string> progress;
        std::vector<std::string> shownAfterTitle;
    } cases[] = {
        {"PROBE.A=1;\r\nPROBE.A=2;\r\nНЕЧТО.ПОЛЕ=1;\r\n",
         {"| Обработка файла | Обработка файла. 1 из 3", "| Обработка файла | Обработка файла. 2 из 3"},
         {"***** Предупреждение: \"Строка не обрабатывалась\": НЕЧТО.ПОЛЕ=1;"}},
        // Nothing but comments: nothing is written and the window still says the file was read.
        {"REM только комментарий\r\n\r\n", {}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        progress.clear();
        const fs::path file = write("shown.txt", k.text);
        std::string caption;
        std::vector<std::string> shown;
        qx::ui::app().responder().whenShown("TfrmInfoMemo").action([&](qx::ui::Form& f) {
            caption = f.caption();
            shown = static_cast<TfrmInfoMemo&>(f).Memo->lines();
            f.setModalResult(qx::ui::mr::Ok);
        });
        TcsImportFromTextFile import(*shop);
        import.ImportFiles(file.string(), true);
        EXPECT_EQ(qx::ui::app().responder().pendingScripts(), 0u);
        const std::string title = "Импорт из TXT файла: " + file.string() + ". ";
        std::vector<std::string> expected;
        for (const std::string& p : k.progress) expected.push_back("Импорт документов из файла " + file.string() + " " + p);
        EXPECT_EQ(progress, expected);
        EXPECT_EQ(caption, title);
        std::vector<std::string> lines{title};
        lines.insert(lines.end(), k.shownAfterTitle.begin(), k.shownAfterTitle.end());
        EXPECT_EQ(shown, lines);
        EXPECT_EQ(spr(), 0);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        // The window is gone once the run ends.
        for (qx::ui::Form* f : qx::ui::app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
    }
}

TEST_F(ImportTextUnitTest, TheDispatchRunsItsStepsInOrder) {
    std::vector<std::string> seen;
    auto row = [&seen](std::string Name, I::DispatchStep S, int Slot, std::string Prefix, bool Consumes) {
        return I::DispatchRow{.Name = "test " + Name,
                              .Step = S,
                              .Slot = Slot,
                              .Test = [Prefix](const I& M) { return M.LineUpper.find(Prefix) != std::string::npos; },
                              .Run = [&seen, Name, Consumes](I& M) {
                                  seen.push_back(Name + " " + std::to_string(M.LineNo));
                                  ++M.HandledCount;
                                  if (Consumes) M.Consume();
                              }};
    };
    TestRow label(row("label", I::DispatchStep::Step3, I::SlotLabel, "LABEL.", false));
    TestRow price(row("price", I::DispatchStep::Step3, I::SlotLabelCena, "LABELCENA.", false));
    TestRow table(row("table", I::DispatchStep::Step5, I::SlotTableName - 1, "<TABLENAME=", true));
    TestRow header(row("header", I::DispatchStep::Step4, I::SlotMain + 1, ";MAIN.", false));
    TestRow rows(row("rows", I::DispatchStep::Step4, I::SlotDoc + 1, "DOC.", false));
    const fs::path file = write("d.txt",
                                "DOC.KOL=1;\n"                                   // 1: before any header: dropped
                                "<TABLENAME=LABEL;UNIQUEKEY=ID>;LABEL.ID=5;\n"    // 2: both importers
                                "LABELCENA.CENA=1;LABEL.ID=5;\n"                  // 3
                                "MAIN.ID=1;MAIN.STATUS=0;\n"                      // 4
                                "ЧТО-ТО;\n"                                       // 5: nobody
                                "MAIN.ENDDOC\n");                                 // 6
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(file.string(), false);
    EXPECT_EQ(seen, (std::vector<std::string>{"label 2", "table 2", "label 3", "price 3", "header 4"}));
    // The header importer refuses a header without its objects of accounting.
    EXPECT_EQ(import.Protocol,
              (std::vector<std::string>{"***** Не определен объекты учета по дебету и кредиту.",
                                        "      строка 4: MAIN.ID=1;MAIN.STATUS=0;",
                                        "***** Предупреждение: \"Строка не обрабатывалась\": ЧТО-ТО;"}));
    EXPECT_EQ(import.StatementCount, 6);
    EXPECT_EQ(import.RefusedCount, 2);
}

TEST_F(ImportTextUnitTest, ARefusedStatementLeavesNothingAndTheOthersStay) {
    TestRow importer(testSprRow());
    exec("CREATE EXCEPTION QX_TEST_REFUSED 'строка 3 не принимается'");
    exec("CREATE TRIGGER QX_TEST_SPR FOR CommonSpr BEFORE INSERT AS BEGIN IF (NEW.Id_Type = 903 AND "
         "NEW.Name = 'C') THEN EXCEPTION QX_TEST_REFUSED; END");
    const fs::path file = write("s.txt",
                                "<SEND DATEIMPORT FILENAME=ack.txt;HEADER=Квитанция;TRANSPORT=none>\n"
                                "TESTSPR.ID=9001;TESTSPR.NAME=A;\nTESTSPR.ID=9002;TESTSPR.NAME=B;\n"
                                "TESTSPR.ID=9003;TESTSPR.NAME=C;\nTESTSPR.ID=9004;TESTSPR.NAME=D;\n"
                                "TESTSPR.ID=9005;TESTSPR.NAME=E;\n</SEND DATEIMPORT>\n");
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(file.string(), false);
    exec("DROP TRIGGER QX_TEST_SPR");
    exec("DROP EXCEPTION QX_TEST_REFUSED");
    EXPECT_EQ(spr(), 4);
    EXPECT_EQ(spr(" AND Name = 'C'"), 0);
    ASSERT_GE(import.Protocol.size(), 2u);
    EXPECT_EQ(import.Protocol[0].rfind("***** Ошибка при записи TESTSPR: ", 0), 0u);
    EXPECT_EQ(import.Protocol[1], "      строка 4: TESTSPR.ID=9003;TESTSPR.NAME=C;");
    EXPECT_NE(std::find(import.Protocol.begin(), import.Protocol.end(),
                        "Добавлено записей в аналитический справочник: 4"),
              import.Protocol.end());
    EXPECT_FALSE(import.Failed);
    EXPECT_FALSE(import.FullyImported());
    // The receipt acknowledges the four rows, written in the receipt folder
    // and not sent: no transport program is set.
    std::ifstream in(folder / "ack.txt", std::ios::binary);
    std::string receipt((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    receipt = qx::os::cp1251ToUtf8(receipt);
    EXPECT_EQ(receipt.rfind("REM КВИТАНЦИЯ\r\nTESTSPR.ID=9001;CommonSpr.DateImport=", 0), 0u);
    EXPECT_EQ(std::count(receipt.begin(), receipt.end(), '\n'), 5);
    EXPECT_NE(std::find_if(import.Protocol.begin(), import.Protocol.end(),
                           [](const std::string& l) { return l.find("записана и не отправлена") != std::string::npos; }),
              import.Protocol.end());
}

TEST_F(ImportTextUnitTest, AnEscapingErrorOrCancelTakesTheWholeFileBack) {
    TestRow importer(testSprRow());
    std::string text;
    for (int i = 1; i <= 100; ++i)
        text += i == 50 ? "TESTSPR.THROW=1;\n" : "TESTSPR.ID=" + std::to_string(9100 + i) + ";TESTSPR.NAME=N;\n";
    const fs::path file = write("e.txt", text);
    const int generator = gen.CurrentId("CommonSpr");
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(file.string(), false);
    EXPECT_EQ(spr(), 0);
    EXPECT_TRUE(import.Failed);
    EXPECT_EQ(gen.CurrentId("CommonSpr"), generator);
    ASSERT_GE(import.Protocol.size(), 2u);
    EXPECT_EQ(import.Protocol[0], "Ошибка при импорте файла <" + file.string() + ">. Текст ошибки: сбой импортера");
    EXPECT_EQ(import.Protocol[1], "Файл не импортирован, его изменения отменены");

    int polled = 0;
    TcsImportFromTextFile cancelled(*shop);
    cancelled.Cancelled = [&polled] { return ++polled > 30; };
    cancelled.ImportFiles(write("c.txt", "TESTSPR.ID=9201;TESTSPR.NAME=A;\n" + text.substr(text.find('\n') + 1)).string(),
                          false);
    EXPECT_TRUE(cancelled.Failed);
    EXPECT_EQ(spr(), 0);
}

TEST_F(ImportTextUnitTest, ImportedIdsRaiseTheirGeneratorAfterTheCommit) {
    TestRow importer(testSprRow());
    const int before = gen.CurrentId("CommonSpr");
    const fs::path file = write("g.txt", "TESTSPR.ID=" + std::to_string(before + 500) + ";TESTSPR.NAME=A;\n");
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(file.string(), false);
    EXPECT_TRUE(import.FullyImported());
    EXPECT_EQ(gen.CurrentId("CommonSpr"), before + 500);
}

TEST_F(ImportTextUnitTest, ConditionsHoldOnlyForTheirTable) {
    TcsImportFromTextFile import(*shop);
    std::string table;
    struct Case {
        std::string condition;
        bool registered;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"TESTSPR.NEW.NAME = 'B'", true, ""},
        {"LABEL.NEW.CENA > LABELCENA.NEW.CENA", false,
         "Ошибка при вычислении условия [LABEL.NEW.CENA > LABELCENA.NEW.CENA]. Не удается однозначно определить "
         "название таблицы, к которой относится условие"},
        {"1 = 1", false,
         "Ошибка при вычислении условия [1 = 1]. Не удается определить название таблицы, к которой относится условие"},
        {"BEGIN RESULT := 1; END", false,
         "Ошибка при вычислении условия [BEGIN RESULT := 1; END]. Условие может быть только выражением"},
        {"IMPORTDOCFROMTXT('X') = 1 AND LABEL.NEW.A = 1", false,
         "Ошибка при вычислении условия [IMPORTDOCFROMTXT('X') = 1 AND LABEL.NEW.A = 1]. Условие может быть только "
         "выражением"},
        {"LABEL.NEW.A = 1>", false,
         "Ошибка при вычислении условия [LABEL.NEW.A = 1>]. Условие не должно заканчиваться на символ \">\""},
    };
    for (const Case& c : cases) {
        import.Protocol.clear();
        EXPECT_EQ(import.RegisterCondition(c.condition, table), c.registered) << c.condition;
        EXPECT_EQ(import.Protocol.empty() ? std::string() : import.Protocol[0], c.message);
    }
    ASSERT_TRUE(import.RegisterCondition("TESTSPR.NEW.ID * 2", table));
    ASSERT_TRUE(import.RegisterCondition("TESTSPR.OLD.NAME = 'A'", table));
    import.Protocol.clear();
    import.ActiveConditions = {"TESTSPR.NEW.ID * 2"};
    EXPECT_FALSE(import.CheckConditions("testspr", nullptr, {}));
    ASSERT_EQ(import.Protocol.size(), 1u);
    EXPECT_EQ(import.Protocol[0].rfind("Ошибка при вычислении условия [TESTSPR.NEW.ID * 2]. Не удается вычислить "
                                       "параметр TESTSPR.NEW.ID. В передаваемой строке не найден параметр.",
                                       0),
              0u);
    import.Protocol.clear();
    // The number 1 holds; 2 does not, and says nothing.
    EXPECT_TRUE(import.CheckConditions("TESTSPR", nullptr, {"TESTSPR.ID=0.5"}));
    EXPECT_FALSE(import.CheckConditions("TESTSPR", nullptr, {"TESTSPR.ID=1"}));
    EXPECT_TRUE(import.Protocol.empty());
    import.ActiveConditions = {"TESTSPR.OLD.NAME = 'A'"};
    EXPECT_FALSE(import.CheckConditions("TESTSPR", nullptr, {"TESTSPR.NAME=A"}));
    EXPECT_EQ(import.Protocol, std::vector<std::string>{"Ошибка при вычислении условия [TESTSPR.OLD.NAME = 'A']. Не "
                                                        "удается вычислить параметр TESTSPR.OLD.NAME для таблицы "
                                                        "TESTSPR"});
    import.Protocol.clear();
    // Another table's records are not held by it.
    EXPECT_TRUE(import.CheckConditions("LABEL", nullptr, {}));
}

TEST_F(ImportTextUnitTest, AConditionBlockWritesOnlyTheRecordsItHolds) {
    TestRow importer(testSprRow());
    const fs::path file = write("if.txt",
                                "<IF>TESTSPR.NEW.NAME = 'B'\nTESTSPR.ID=9301;TESTSPR.NAME=A;\n"
                                "TESTSPR.ID=9302;TESTSPR.NAME=B;\n</IF>\nTESTSPR.ID=9303;TESTSPR.NAME=C;\n"
                                "<IF>LABEL.NEW.A > LABELCENA.NEW.B\n</IF>\n");
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(file.string(), false);
    // The second condition fails the check: nothing of the file is applied.
    EXPECT_TRUE(import.Failed);
    EXPECT_EQ(spr(), 0);
    ASSERT_GE(import.Protocol.size(), 2u);
    EXPECT_EQ(import.Protocol.back(), "*****  Найдены ошибки в структуре операторов файла - файл обрабатываться не будет");

    const fs::path good = write("if2.txt", "<IF>TESTSPR.NEW.NAME = 'B'\nTESTSPR.ID=9301;TESTSPR.NAME=A;\n"
                                           "TESTSPR.ID=9302;TESTSPR.NAME=B;\n</IF>\nTESTSPR.ID=9303;TESTSPR.NAME=C;\n");
    TcsImportFromTextFile again(*shop);
    again.ImportFiles(good.string(), false);
    EXPECT_EQ(spr(), 2);
    EXPECT_EQ(spr(" AND Name = 'A'"), 0);
}

TEST_F(ImportTextUnitTest, ImportValuesAreTakenFromTheList) {
    TestRow importer(testSprRow());
    const fs::path file = write("v.txt", "TESTSPR.ID=9401;TESTSPR.NAME=IMPORTVALUES[name];\n"
                                         "TESTSPR.ID=9402;TESTSPR.NAME=IMPORTVALUES[other];\n");
    TcsImportFromTextFile import(*shop);
    ImportValues().Set("NAME", Variant("из скрипта"));
    import.Cancelled = [] {
        // Set after the importer cleared the list at the start of the file.
        if (!ImportValues().Exists("NAME")) ImportValues().Set("NAME", Variant("из скрипта"));
        return false;
    };
    import.ImportFiles(file.string(), false);
    EXPECT_EQ(spr(" AND Name = 'из скрипта'"), 1);
    EXPECT_EQ(spr(" AND Name = 'IMPORTVALUES[other]'"), 1);
    EXPECT_EQ(import.Protocol[0], "***** В массиве ImportValues не найдено значение для OTHER");
}

TEST_F(ImportTextUnitTest, SqlAndScriptBlocksRunOnlyThroughEveryGate) {
    std::vector<std::string> ran;
    auto previous = I::SetSqlBlockRunner([&ran](I&, const std::string& S) { ran.push_back(S); });
    struct Case {
        bool allowed;
        std::string rights;
        std::string trusted;
        std::string from;
        std::string why;  // empty: it runs
    };
    const std::vector<Case> cases = {
        {false, "393=,61,", "7", "7", "запрещено настройкой ИМПОРТ/ImportAllowSQL"},
        {true, "393=,62,", "7", "7", "нет права на операцию \"SQL-блоки\" раздела 393"},
        {true, "393=,61,", "", "7", "не входит в доверенные филиалы"},
        {true, "393=,61,", "5,7", "", "не входит в доверенные филиалы"},
        {true, "393=,61,", "5,7", "7", ""},
    };
    for (const Case& c : cases) {
        setting("ImportAllowSQL", c.allowed ? "1" : "0");
        setting("ImportTrustedBases", c.trusted);
        user.Rights.SetText("3=,393,\r\n" + c.rights + "\r\n");
        ran.clear();
        const fs::path file = write("q.txt", (c.from.empty() ? "" : "<FROM IDOWNERBASE=" + c.from + ">\n") +
                                                 "<SQL>\nUPDATE X SET A = 1 WHERE B = 2\n</SQL>\n");
        TcsImportFromTextFile import(*shop);
        import.ImportFiles(file.string(), false);
        SCOPED_TRACE(c.why);
        if (c.why.empty()) {
            EXPECT_EQ(ran, std::vector<std::string>{"UPDATE X SET A = 1 WHERE B = 2"});
            EXPECT_EQ(import.Protocol[0], "Выполнен SQL-оператор файла (      строка 3: )");
        } else {
            EXPECT_TRUE(ran.empty());
            ASSERT_FALSE(import.Protocol.empty());
            EXPECT_EQ(import.Protocol[0].rfind("***** SQL-оператор файла не выполнен: ", 0), 0u);
            EXPECT_NE(import.Protocol[0].find(c.why), std::string::npos) << import.Protocol[0];
        }
    }
    // A report's or a script's import never opens a gate.
    ran.clear();
    TcsImportFromTextFile fromReport(*shop);
    fromReport.GatesClosed = true;
    fromReport.ImportFiles(write("r.txt", "<FROM IDOWNERBASE=7>\n<SQL>\nUPDATE X SET A = 1 WHERE B = 2\n</SQL>\n").string(),
                           false);
    EXPECT_TRUE(ran.empty());
    I::SetSqlBlockRunner(previous);
    setting("ImportAllowSQL", "0");
    setting("ImportTrustedBases", "");
}

TEST_F(ImportTextUnitTest, AReceiptGoesOnlyThroughTheTransportProgramOfTheSettings) {
    TestRow importer(testSprRow());
    const fs::path program = folder / "send.sh", log = folder / "sent.log";
    {
        std::ofstream s(program);
        s << "#!/bin/sh\necho \"$@\" >> " << log.string() << "\n";
    }
    fs::permissions(program, fs::perms::owner_all);
    setting("ImportTransportProgram", program.string());
    user.Rights.SetText("3=,393,\r\n393=,63,\r\n");
    auto block = [](int Id) {
        return ";HEADER=H>\nTESTSPR.ID=" + std::to_string(Id) + ";TESTSPR.NAME=A;\n</SEND DATEIMPORT>\n";
    };
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(write("t.txt", "<SEND DATEIMPORT FILENAME=one.txt;TRANSPORT=" + program.string() +
                                          " one %SENDFILENAME" + block(9501) + "<SEND DATEIMPORT FILENAME=two.txt;"
                                          "TRANSPORT=/bin/echo two" + block(9502))
                           .string(),
                       false);
    exec("DELETE FROM CommonSpr WHERE Id_Type = 903");
    // The program runs on its own: its line is there once it ends with a
    // line feed (the file shows up before its line is written).
    const auto sentLine = [&log] {
        std::ifstream in(log);
        const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all.empty() || all.back() != '\n' ? std::string() : all.substr(0, all.find('\n'));
    };
    std::string sent;
    for (int i = 0; i < 200 && (sent = sentLine()).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(sent, "one " + (folder / "one.txt").string());
    EXPECT_TRUE(fs::exists(folder / "two.txt"));
    EXPECT_NE(std::find_if(import.Protocol.begin(), import.Protocol.end(),
                           [](const std::string& l) {
                               return l.find("two.txt> записана и не отправлена: файл называет программу отправки "
                                             "/bin/echo") != std::string::npos;
                           }),
              import.Protocol.end());
    setting("ImportTransportProgram", "");
}

TEST_F(ImportTextUnitTest, ASilentRunPutsItsBoxesIntoTheProtocol) {
    setting("ImportUseDocStatus2", "1");
    setting("ImportWithDocStatus2", "0");
    TcsImportFromTextFile import(*shop);
    import.ImportFiles(write("b.txt", "REM пусто\n").string(), false);
    setting("ImportUseDocStatus2", "0");
    EXPECT_TRUE(boxes.empty());
    ASSERT_FALSE(import.Protocol.empty());
    EXPECT_NE(import.Protocol[0].find("противоречат друг другу"), std::string::npos);
}

} // namespace
