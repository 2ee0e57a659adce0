// The diagnostics steps outside the window: EXECUTETEST runs a step by its
// exact name with the command's options, a step run by name stores its
// protocol file in the action log, and the rights tree's rebuild keeps its
// group codes clear of the sections' and fails whole when a node cannot be
// written.

#include "trade/core/DataDiagnostics.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/Module.h"
#include "shell/CommandLine.h"
#include "trade/core/ShopKart.h"
#include "trade/core/ShopRightsTree.h"
#include "trade/core/ShopScreen.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace {

using Lines = std::vector<std::string>;

class DataDiagnosticsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        MainShop = shop.get();
        shop->LogDir = dir.path().string() + "/";
        user.Rights.SetText("3=,377,\r\n");
    }
    void TearDown() override {
        for (const std::string& name : replaced) UnregisterDiagnosticStep(name);
        for (TDiagnosticStep& s : saved) RegisterDiagnosticStep(std::move(s));
        MainShop = nullptr;
        user.Rights.SetText("");
        shop->DoWriteTextProtokolToBase = false;
        TradeCoreFixture::TearDown();
    }
    // Puts a step that records its options in place of the named one.
    void recording(const std::string& Name) {
        if (const TDiagnosticStep* s = FindDiagnosticStep(Name)) saved.push_back(*s);
        replaced.push_back(Name);
        RegisterDiagnosticStep({.Name = Name, .Run = [this, Name](TShop&, const TDiagnosticOptions& o, TDiagnosticProtocol&) {
                                    std::string line = Name + " " + (o.AutoCorrect ? "1" : "0") +
                                                       (o.Exclusive ? "1" : "0") + (o.Unattended ? "1" : "0");
                                    if (!o.DateFrom.isEmptyDate())
                                        line += " " + FormatDateTime("dd.mm.yyyy", o.DateFrom) + "-" +
                                                FormatDateTime("dd.mm.yyyy", o.DateTo);
                                    ran.push_back(line);
                                    return true;
                                }});
    }
    // Takes the named step out, as in a program that does not link it.
    void unlinked(const std::string& Name) {
        if (const TDiagnosticStep* s = FindDiagnosticStep(Name)) saved.push_back(*s);
        replaced.push_back(Name);
        UnregisterDiagnosticStep(Name);
    }
    static bool contains(const Lines& lines, const std::string& text) {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    qx::test::TempDir dir;
    std::vector<TDiagnosticStep> saved;
    Lines replaced, ran;
};

// EXECUTETEST runs the step named exactly, unattended and correcting; a name
// in another case prints the help and runs nothing; the dates after the
// name are the step's period.
TEST_F(DataDiagnosticsTest, ExecuteTestRunsAStepByItsExactName) {
    recording("TEMPKART");
    recording("SUMMAOPLBYDOC");
    unlinked("BACKDOC");
    const struct {
        Lines words;
        bool ok;
        std::string ran, said;
    } cases[] = {
        {{"EXECUTETEST", "TEMPKART"}, true, "TEMPKART 101", ""},
        {{"EXECUTETEST", "TEMPKART", "/exclusive"}, true, "TEMPKART 111", ""},
        {{"EXECUTETEST", "tempkart"}, false, "", "EXECUTETEST -  Запуск режимов диагностики данных"},
        {{"EXECUTETEST", "SUMMAOPLBYDOC", "01.01.2002", "31.03.2002"}, true, "SUMMAOPLBYDOC 101 01.01.2002-31.03.2002",
         ""},
        {{"EXECUTETEST", "BACKDOC"}, false, "", "режим диагностики в этой версии программы не подключен"},
    };
    for (const auto& c : cases) {
        ran.clear();
        Lines protocol;
        EXPECT_EQ(ExecuteFromCommandLine(c.words, protocol, user), c.ok) << c.words[1];
        EXPECT_EQ(ran, c.ran.empty() ? Lines{} : Lines{c.ran}) << c.words[1];
        if (!c.said.empty()) {
            EXPECT_TRUE(contains(protocol, c.said)) << c.words[1];
        }
    }
}

// The trade core's steps are registered with their boxes; a step run by
// name stores the protocol file it wrote in the action log under its box's
// caption.
TEST_F(DataDiagnosticsTest, AStepRunByNameStoresItsProtocolInTheActionLog) {
    for (const char* name : {"KARTKOLTEK", "SALDOSPR", "SPRCONSTRAINTS", "GENERATORS", "CHECKFIELDSSETTING", "TREETASK"})
        ASSERT_NE(FindDiagnosticStep(name), nullptr) << name;
    EXPECT_EQ(FindDiagnosticStep("GENERATORS")->SecondBox, "chbReGeneratorsReCrease");
    EXPECT_EQ(FindDiagnosticStep("CHECKFIELDSSETTING")->SecondBox, "chbChekFieldsAutoCorrect");
    EXPECT_EQ(FindDiagnosticStepByBox("CHBRETREETASK")->Name, "TREETASK");

    shop->DoWriteTextProtokolToBase = true;
    exec("DELETE FROM BaseAction");
    TDiagnosticProtocol protocol;
    ASSERT_TRUE(RunDiagnosticStep(*shop, "SALDOSPR", {.AutoCorrect = true, .Unattended = true}, protocol));
    ASSERT_FALSE(protocol.File.empty());
    EXPECT_TRUE(std::filesystem::exists(protocol.File));
    EXPECT_EQ(value("SELECT COUNT(*) FROM BaseAction WHERE IdAction = 377 AND Prim = "
                    "'Проверка текущего сальдо аналитических справочников'")
                  .asInt64(),
              1);
    TDiagnosticProtocol none;
    EXPECT_FALSE(RunDiagnosticStep(*shop, "NOSUCH", {}, none));
}

// What the progress windows of a check showed: per window its caption,
// message and repaint step, its maximum and last position, and each line
// it was given, in the order they first appeared.
class ProgressRecordingScreen : public TShopScreen {
public:
    struct Shown {
        std::string Caption, Msg;
        double Step = 0;
        int Max = 0, Position = 0;
        Lines Texts{};
    };
    explicit ProgressRecordingScreen(std::vector<Shown>& Windows) : windows_(Windows) {}
    std::unique_ptr<TShopProgress> Progress(const TShopProgressSetup& Setup) override {
        windows_.push_back({Setup.Caption, Setup.Msg, Setup.StepPositionRefresh});
        return std::make_unique<Recording>(windows_, windows_.size() - 1);
    }

private:
    struct Recording : TShopProgress {
        Recording(std::vector<Shown>& W, size_t At) : w(W), at(At) {}
        void SetPosition(int V) override {
            TShopProgress::SetPosition(V);
            w[at].Position = V;
        }
        void SetMaxValue(int V) override {
            TShopProgress::SetMaxValue(V);
            w[at].Max = V;
        }
        void SetLines(const std::vector<std::string>& L) override {
            for (const std::string& line : L)
                if (!line.empty() && std::find(w[at].Texts.begin(), w[at].Texts.end(), line) == w[at].Texts.end())
                    w[at].Texts.push_back(line);
        }
        std::vector<Shown>& w;
        size_t at;
    };
    std::vector<Shown>& windows_;
};

// EXECUTETEST KARTKOLTEK checks the card index under a progress window that
// counts every goods item of every section up to its maximum, names each
// section's steps, and repairs under a window of its own.
TEST_F(DataDiagnosticsTest, TheCardIndexCheckAdvancesItsProgressOverEverySectionAndItem) {
    for (const char* t : {"Doc", "Main", "Kart", "Label", "LabelCategory", "Type_oper", "CommonSpr", "BaseAction"})
        exec(std::string("DELETE FROM ") + t);
    for (const char* sql : {
             "INSERT INTO Type_oper (Id, Name, Has_Row, IdShop, Status, Type_Spr) VALUES (20, 'Склады', 1, 3, 0, 200)",
             "INSERT INTO CommonSpr (Id, Id_Type, Name, Status) VALUES (201, 200, 'Основной', 0)",
             "INSERT INTO CommonSpr (Id, Id_Type, Name, Status) VALUES (202, 200, 'Второй', 0)",
             "INSERT INTO Label (Id, Code, FullName) VALUES (1, '100', 'Молоко')",
             "INSERT INTO Label (Id, Code, FullName) VALUES (2, '200', 'Сыр')",
             "INSERT INTO Label (Id, Code, FullName) VALUES (3, '300', 'Хлеб')",
             "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 1, 201, 4, 9)",
         })
        exec(sql);
    shop->Service<TShopKart>();
    std::vector<ProgressRecordingScreen::Shown> windows;
    std::unique_ptr<TShopScreen> previous = SetShopScreen(std::make_unique<ProgressRecordingScreen>(windows));
    Lines protocol;
    const bool ok = ExecuteFromCommandLine({"EXECUTETEST", "KARTKOLTEK"}, protocol, user);
    SetShopScreen(std::move(previous));
    std::string said;
    for (const std::string& l : protocol) said += l + "\n";
    ASSERT_TRUE(ok) << said;
    EXPECT_EQ(value("SELECT KolTek FROM Kart WHERE IdLabel = 1 AND IdSection = 201").asDouble(), 4);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].Caption, "Проверка текущих остатков в картотеке");
    EXPECT_EQ(windows[0].Msg, "Обработано %D из %D ");
    EXPECT_EQ(windows[0].Step, 1000);
    EXPECT_EQ(windows[0].Max, 6);
    EXPECT_EQ(windows[0].Position, 6);
    EXPECT_EQ(windows[0].Texts,
              (Lines{"Подготовка запросов", "Обработка картотеки", "Открытие запроса: Приход на склад Основной",
                     "Открытие запроса: Расход со склада Основной", "Открытие запроса: Картотека Основной",
                     "Проверка текущих остатков: Основной", "Открытие запроса: Приход на склад Второй",
                     "Открытие запроса: Расход со склада Второй", "Открытие запроса: Картотека Второй"}));
    EXPECT_EQ(windows[1].Step, 50);
    EXPECT_EQ(windows[1].Max, 1);
    EXPECT_EQ(windows[1].Position, 1);
    EXPECT_EQ(windows[1].Texts, Lines{"Исправление ошибок"});
}

class RightsTreeGroupsTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        for (const char* t : {"TreeTask", "Type_oper", "Moves", "ProcessesList"}) exec(std::string("DELETE FROM ") + t);
        shop->UseRightsOnPrint = false;
        MainShop = shop.get();
    }
    void TearDown() override {
        MainShop = nullptr;
        TradeCoreFixture::TearDown();
    }
    // A warehouse kind (an object of accounting without stock rows) and a
    // kind of movement of it.
    static void kind(int Id, int IdRights) {
        exec("INSERT INTO Type_oper (Id, Name, Has_Row, Status) VALUES (:Id, :Name, 0, 0)",
             {{"Id", qx::db::Value(Id)}, {"Name", qx::db::Value("Склад " + std::to_string(Id))}});
        exec("INSERT INTO Moves (Id, Name, Status, IdTypeSection, IdRights) VALUES (:Id, :Name, 0, :Id, :R)",
             {{"Id", qx::db::Value(Id)},
              {"Name", qx::db::Value("Движение " + std::to_string(Id))},
              {"R", qx::db::Value(IdRights)}});
    }
    static std::string tree() {
        const TSelectedRows r = SelectRows(MainConnectionName, "SELECT COUNT(*), SUM(Id), SUM(Parent), SUM(TypeOper), "
                                                               "SUM(CHAR_LENGTH(Name)) FROM TreeTask");
        std::string out;
        for (const auto& v : r.Rows[0]) out += (v.isNull() ? std::string("-") : std::to_string(v.asInt64())) + "/";
        return out;
    }
};

// Sixty warehouse kinds: every group is written, none takes a code of a
// section, and every section keeps its place.
TEST_F(RightsTreeGroupsTest, ManyWarehouseKindsTakeNoSectionsCode) {
    for (int i = 1; i <= 60; ++i) kind(7000 + i, 0);
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    std::set<int> sections;
    for (const qx::modules::RightsNode& n : qx::modules::ModuleRightsNodes()) sections.insert(n.Code);
    const TSelectedRows groups =
        SelectRows(MainConnectionName, "SELECT Id FROM TreeTask WHERE Parent = 1 AND Name STARTING WITH 'Склад '");
    ASSERT_EQ(groups.Rows.size(), 60u);
    for (const auto& row : groups.Rows) EXPECT_EQ(sections.count(int(row[0].asInt64())), 0u) << row[0].asInt64();
    const auto on = qx::modules::HoldingConditions(*shop);
    for (const qx::modules::RightsNode& n : qx::modules::ModuleRightsNodes()) {
        if (!n.Condition.empty() && !on.count(n.Condition)) continue;
        EXPECT_EQ(value("SELECT Parent FROM TreeTask WHERE Id = :Id AND Id <> 999", {{"Id", qx::db::Value(n.Code)}})
                      .asInt64(),
                  n.Parent)
            << n.Code;
    }
    // Where nothing collides the codes stay as they were: the first group
    // takes 31.
    if (!sections.count(31)) {
        EXPECT_EQ(value("SELECT Name FROM TreeTask WHERE Id = 31").asString(), "Склад 7001");
    }
}

// A node that cannot be written (two kinds of movement given one code)
// fails the rebuild naming it, and the old tree stays whole.
TEST_F(RightsTreeGroupsTest, ANodeThatCannotBeWrittenLeavesTheOldTree) {
    kind(7001, 150);
    ASSERT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    const std::string before = tree();
    ASSERT_FALSE(before.empty());
    kind(7002, 150);
    boxes.clear();
    EXPECT_FALSE(ReTreeTask(*shop));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("150"), std::string::npos) << boxes.back();
    EXPECT_EQ(tree(), before);
    // The guard is released: the next rebuild runs once the codes differ.
    exec("UPDATE Moves SET IdRights = 151 WHERE Id = 7002");
    boxes.clear();
    EXPECT_TRUE(ReTreeTask(*shop)) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(value("SELECT COUNT(*) FROM TreeTask WHERE Id IN (150, 151)").asInt64(), 2);
}

} // namespace
