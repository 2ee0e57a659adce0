// The checks of the orders as the administrator runs them from "Диагностика
// данных", page "Заказы" (and from the command line): the reserve the card
// index keeps for orders, with the further reserves and a card made where a
// reserve had none; the shipped quantities and sums of the order documents,
// counted by their link rows, and the quantities closed as not actual.

#include "documents/DocumentsFixture.h"

#include "core/data/Module.h"
#include "documents/OrderReserveCheck.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "shell/CommandLine.h"
#include "shell/SectionDispatcher.h"
#include "support/ProgressRecorder.h"
#include "support/TempDir.h"
#include "trade/core/ShopScreen.h"

#include <filesystem>
#include <fstream>

namespace ui = qx::ui;

namespace {

using Lines = std::vector<std::string>;

// The progress lines shown while a check runs.
class RecordingScreen : public TShopScreen {
public:
    explicit RecordingScreen(Lines& Shown) : shown_(Shown) {}
    std::unique_ptr<TShopProgress> Progress(const TShopProgressSetup& Setup) override {
        shown_.push_back("[" + Setup.Caption + "]");
        return std::make_unique<Recording>(shown_);
    }

private:
    struct Recording : TShopProgress {
        explicit Recording(Lines& Shown) : shown(Shown) {}
        void SetLines(const std::vector<std::string>& L) override {
            if (!L.empty() && !L[0].empty()) shown.push_back(L[0]);
        }
        Lines& shown;
    };
    Lines& shown_;
};

class OrderReserveCheckTest : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr) VALUES (10, 'SKL', 'Склады', 1, 100)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (40, 'POK', 'Покупатели', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (101, 100, '101', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (102, 100, '102', 'Склад Б')",
            "INSERT INTO LabelCategory (Id, Name, IsService) VALUES (1, 'Товары', 0)",
            "INSERT INTO LabelCategory (Id, Name, IsService) VALUES (2, 'Услуги', 1)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (100, 'A1', 'Мыло', 0, 1)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (101, 'A2', 'Щетка', 0, NULL)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (102, 'S1', 'Доставка', 0, 2)",
            "INSERT INTO Label (Id, Code, FullName, Status, IdCategory) VALUES (103, 'A3', 'Ёрш', 0, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IsInvoice, DoReserveInInvoice) "
            "VALUES (5, 'Заказ покупателя', '-', 0, 1, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, LetInvoiceOut) VALUES (6, 'Отгрузка', '-', 0, 1)",
        };
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        ui::app().reset();
        MainShop = shop.get();
        shop->LogDir = dir.path().string() + "/";
        shop->UseInvoice = true;
        user.Rights.SetText("3=,377,\r\n");
        for (const char* t : {"Doc", "Main", "DocInvoice", "Kart", "KARTRESERVES", "TempKart"})
            exec(std::string("DELETE FROM ") + t);
        previousScreen = SetShopScreen(std::make_unique<RecordingScreen>(shown));
    }
    void TearDown() override {
        SetShopScreen(std::move(previousScreen));
        MainShop = nullptr;
        user.Rights.SetText("");
        ui::app().reset();
        DocumentsFixture::TearDown();
    }

    // A posted order of kind 5 from section IdSection: one row per item.
    static void order(int Id, int IdSection, const std::vector<std::pair<int, double>>& Rows) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
             "IsInvoice, Summa) VALUES (:Id, :Id, '07.03.2024', 40, 0, 10, :S, 5, '-', 1, 1, 0)",
             {{"Id", Id}, {"S", IdSection}});
        int n = 0;
        for (auto [label, kol] : Rows)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Row, :Id, :L, :K, 10, :Sum)",
                 {{"Row", Id * 10 + ++n}, {"Id", Id}, {"L", label}, {"K", kol}, {"Sum", kol * 10}});
    }
    static void card(int IdLabel, int IdSection, double KolInvoice) {
        exec("INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek, KolInvoice) VALUES (GEN_ID(KART, 1), :L, :S, 0, "
             "0, :K)",
             {{"L", IdLabel}, {"S", IdSection}, {"K", KolInvoice}});
    }
    static double num(const std::string& Sql) {
        const qx::db::Value v = value(Sql);
        return v.isNull() ? 0.0 : v.asDouble();
    }
    static double reserve(int IdLabel, int IdSection) {
        return num("SELECT KolInvoice FROM Kart WHERE IdLabel = " + std::to_string(IdLabel) +
                   " AND IdSection = " + std::to_string(IdSection));
    }

    // Opens the window from its menu section, ticks Box, sets auto-correct
    // and presses OK; the list of the protocol tab after the run.
    Lines runWindow(const char* Box, bool AutoCorrect) {
        RegisterModuleSectionOpeners();
        const TSectionTarget t =
            ResolveSection(377, "Диагностика данных", "itemSetRevalue", TSectionModules{}, TSectionLookups{});
        Lines items;
        ui::app().responder().whenShown("frmRevalue").action([&](ui::Form& f) {
            // The page "Заказы", the box and the auto-correct ticked with Space.
            auto* page = f.find<ui::TabSheet>("pgInvoice");
            EXPECT_EQ(page->caption(), "Заказы");
            f.find<ui::PageControl>("pgc")->setActivePage(page);
            auto* box = f.find<ui::CheckBox>(Box);
            EXPECT_EQ(box->parent(), page);
            EXPECT_FALSE(f.find<ui::Control>("chbAutoCorrect")->visible());
            EXPECT_TRUE(f.setActiveControl(box));
            f.pressKey(ui::vk::Space, ui::shift::None, U' ');
            EXPECT_TRUE(box->checked());
            EXPECT_TRUE(f.find<ui::Control>("chbAutoCorrect")->visible());
            if (AutoCorrect) {
                EXPECT_TRUE(f.setActiveControl(f.find<ui::CheckBox>("chbAutoCorrect")));
                f.pressKey(ui::vk::Space, ui::shift::None, U' ');
            }
            f.find<ui::Button>("BtnOk1")->click();
            items = f.find<ui::ListBox>("lstProtokol")->items();
        }).result(ui::mr::Cancel);
        EXPECT_TRUE(RunSectionOpener(t.Request));
        return items;
    }
    bool runCommandLine(const char* Step) {
        Lines log;
        return ExecuteFromCommandLine({"EXECUTETEST", Step}, log, user);
    }
    // The protocol files' lines of one check; the files are taken away.
    Lines protocol(const std::string& Prefix) const {
        Lines out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = e.path().filename().string();
            // "ReInvoice_" is also the beginning of "ReInvoiceDoc_".
            if (name.rfind(Prefix, 0) != 0 || (Prefix == "ReInvoice_" && name.rfind("ReInvoiceDoc", 0) == 0)) continue;
            {
                std::ifstream in(e.path());
                for (std::string line; std::getline(in, line);) out.push_back(line);
            }
            std::filesystem::remove(e.path());
        }
        return out;
    }
    static bool has(const Lines& L, const std::string& Text) {
        for (const std::string& l : L)
            if (l == Text) return true;
        return false;
    }
    static bool contains(const Lines& L, const std::string& Text) {
        for (const std::string& l : L)
            if (l.find(Text) != std::string::npos) return true;
        return false;
    }
    static std::string errorLine(const std::string& Code, int IdSection, const std::string& Card, const std::string& Orders) {
        return std::string(15 - Code.size(), ' ') + Code + " " + std::to_string(IdSection) +
               std::string(12 - std::to_string(IdSection).size(), ' ') + " " + std::string(20 - Card.size(), ' ') +
               Card + " " + std::string(20 - Orders.size(), ' ') + Orders;
    }

    // Item A1: an order of 5 from section 101, the card 5 and a further
    // reserve of 2 (5 + 2 is not 5). A3: an order of 3 and no card. The
    // service S1 holds a reserve no order explains, and is not looked at.
    void reserves() {
        order(20, 101, {{100, 5}, {103, 3}, {102, 1}});
        card(100, 101, 5);
        exec("INSERT INTO KARTRESERVES (Id, IdSection, IdLabel, Quantity) VALUES (1, 101, 100, 2)");
        card(102, 101, 9);
        // Section 102 agrees: an order of 4 of A2 and its reserve.
        order(21, 102, {{101, 4}});
        card(101, 102, 4);
    }

    qx::test::TempDir dir;
    Lines shown;
    std::unique_ptr<TShopScreen> previousScreen;
};

// One question for both errors; A1 gets 7, A3 gets a card of its own with
// the reserve, and the protocol names both and the card made.
TEST_F(OrderReserveCheckTest, TheReserveTakesTheFurtherReservesAndAMissingCardIsMade) {
    reserves();
    const Lines items = runWindow("chbReInvoice", false);
    EXPECT_EQ(items, Lines{"Проверка резерва по заказам в картотеке"});
    EXPECT_EQ(boxes, Lines{"Найдено 2 ошибок. Исправлять ?"});
    EXPECT_EQ(reserve(100, 101), 7);
    EXPECT_EQ(reserve(103, 101), 3);
    EXPECT_EQ(value("SELECT CodeLabel || '|' || NameLabel || '|' || NameLabel_IND || '|' || CAST(Kol0 AS INTEGER) || "
                    "'|' || CAST(KolTek AS INTEGER) FROM Kart WHERE IdLabel = 103 AND IdSection = 101")
                  .asString(),
              "A3|Ёрш|ЁРШ|0|0");
    EXPECT_EQ(reserve(102, 101), 9);
    EXPECT_EQ(reserve(101, 102), 4);
    const Lines p = protocol("ReInvoice_");
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[0], std::string(73, '*'));
    EXPECT_EQ(p[1], "Проверка резерва в картотеке");
    EXPECT_EQ(p[2].rfind(" ----------- Начало работы программы - ", 0), 0u) << p[2];
    EXPECT_TRUE(has(p, "Найдены ошибки: "));
    EXPECT_TRUE(has(p, errorLine("A1", 101, "5", "5")));
    EXPECT_TRUE(has(p, errorLine("A3", 101, "0", "3")));
    EXPECT_FALSE(contains(p, "S1"));
    EXPECT_TRUE(has(p, "Добавлена запись картотеки: ТМЦ A3, склад/секция 101, резерв 3"));
    EXPECT_TRUE(has(p, "Обнаружено ошибок: 2"));
    EXPECT_EQ(p.back(), std::string(73, '*'));
    // The second look ran before the question.
    EXPECT_TRUE(has(shown, "Дополнительная проверка"));

    // Now everything agrees: nothing is asked.
    boxes.clear();
    runWindow("chbReInvoice", false);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(has(protocol("ReInvoice_"), "Обнаружено ошибок: 0"));
}

// "Нет" leaves the card index as it was; the protocol still lists the errors.
TEST_F(OrderReserveCheckTest, NoLeavesTheReserves) {
    reserves();
    answer = 2;
    runWindow("chbReInvoice", false);
    EXPECT_EQ(boxes, Lines{"Найдено 2 ошибок. Исправлять ?"});
    EXPECT_EQ(reserve(100, 101), 5);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Kart WHERE IdLabel = 103").asInt64(), 0);
    EXPECT_TRUE(has(protocol("ReInvoice_"), errorLine("A1", 101, "5", "5")));
}

// With auto-correct nothing is asked and there is no second look; the
// command line repairs the same way.
TEST_F(OrderReserveCheckTest, AutoCorrectAsksNothingAndSkipsTheSecondLook) {
    reserves();
    runWindow("chbReInvoice", true);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(reserve(100, 101), 7);
    EXPECT_EQ(reserve(103, 101), 3);
    EXPECT_TRUE(has(shown, "[Восстановление резерва по заказам]"));
    EXPECT_TRUE(has(shown, "Исправление ошибок"));
    EXPECT_FALSE(has(shown, "Дополнительная проверка"));
    protocol("ReInvoice_");

    exec("UPDATE Kart SET KolInvoice = 1 WHERE IdLabel = 101 AND IdSection = 102");
    EXPECT_TRUE(runCommandLine("INVOICE"));
    EXPECT_EQ(reserve(101, 102), 4);
    EXPECT_TRUE(has(protocol("ReInvoice_"), errorLine("A2", 102, "1", "4")));
}

// What the order documents keep against their shipments: a link row counts
// with its own quantity; a header sum a cent off is an error, one below
// the cent is not; no not-actual difference is "Ошибок нет " for that check.
TEST_F(OrderReserveCheckTest, ShippedQuantitiesCountTheLinkRowsAndTheHeaderSumToTheCent) {
    // Orders 30, 31, 32 of 10 pieces (sum 100); each shipped 4 by a posted
    // shipment whose row says 6 but whose link row says 4.
    for (auto [id, headerSum] : {std::pair{30, 40.0}, std::pair{31, 40.01}, std::pair{32, 40.004}}) {
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
             "IsInvoice, Summa, KolInvoiceOut, SummaInvoiceOut, KolNoActual) VALUES (:Id, :Id, '07.03.2024', 40, 0, 10, "
             "101, 5, '-', 1, 1, 100, 4, :S, 0)",
             {{"Id", id}, {"S", headerSum}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolInvoiceOut, KolNoActual) VALUES (:Row, :Id, "
             "100, 10, 10, 100, 4, 0)",
             {{"Row", id * 10 + 1}, {"Id", id}});
        exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
             "IsInvoice, Summa) VALUES (:Id, :Id, '08.03.2024', 40, 0, 10, 101, 6, '-', 1, 0, 60)",
             {{"Id", id + 100}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, IdDocInvoice, IdRowInvoice) VALUES (:Row, :Id, "
             "100, 6, 10, 60, :Order, :OrderRow)",
             {{"Row", (id + 100) * 10 + 1}, {"Id", id + 100}, {"Order", id}, {"OrderRow", id * 10 + 1}});
        exec("INSERT INTO DocInvoice (IdRow, IdRowInvoice, Kol) VALUES (:Row, :OrderRow, 4)",
             {{"Row", (id + 100) * 10 + 1}, {"OrderRow", id * 10 + 1}});
    }
    // A draft shipment counts nothing.
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, IsInvoice, "
         "Summa) VALUES (200, 200, '08.03.2024', 40, 0, 10, 101, 6, '-', 0, 0, 10)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, IdDocInvoice, IdRowInvoice) VALUES (2001, 200, 100, 1, "
         "10, 10, 30, 301)");

    const Lines items = runWindow("chbReinvoiceDoc", false);
    EXPECT_EQ(items, Lines{"Проверка документов - заказов"});
    EXPECT_EQ(boxes, Lines{"Найдено 1 документов с ошибками. Исправлять ?"});
    EXPECT_DOUBLE_EQ(num("SELECT SummaInvoiceOut FROM Main WHERE Id = 31"), 40);
    EXPECT_DOUBLE_EQ(num("SELECT SummaInvoiceOut FROM Main WHERE Id = 32"), 40.004);
    EXPECT_DOUBLE_EQ(num("SELECT KolInvoiceOut FROM Doc WHERE Id = 301"), 4);
    const Lines p = protocol("ReInvoiceDoc_");
    const Lines expected = {"Найдены ошибки: ", "Id Документа", "31",
                            "Проверка количества \"не актуально\" в заказах.", "Ошибок нет ",
                            "Закончена проверка документов заказов. "};
    ASSERT_GE(p.size(), 4u);
    EXPECT_EQ(p[1], "Проверка документов заказов");
    EXPECT_EQ(p[3], "Проверка количества отгружено по заказам");
    const auto at = std::find(p.begin(), p.end(), expected[0]);
    ASSERT_NE(at, p.end());
    EXPECT_EQ(Lines(at, at + static_cast<std::ptrdiff_t>(std::min<size_t>(expected.size(), size_t(p.end() - at)))),
              expected);
    EXPECT_EQ(p.back(), std::string(73, '*'));
}

// A not-actual total the header does not keep: the shipped check finds
// nothing, the header gets the rows' sum; unattended nothing is asked.
TEST_F(OrderReserveCheckTest, TheNotActualTotalIsWrittenIntoTheHeader) {
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, IsInvoice, "
         "Summa, KolInvoiceOut, SummaInvoiceOut, KolNoActual) VALUES (40, 40, '07.03.2024', 40, 0, 10, 101, 5, '-', 1, "
         "1, 100, 0, 0, 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolInvoiceOut, KolNoActual) VALUES (401, 40, 100, 6, "
         "10, 60, 0, 2.5)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolInvoiceOut, KolNoActual) VALUES (402, 40, 101, 4, "
         "10, 40, 0, 1)");
    answer = 2;
    runWindow("chbReinvoiceDoc", false);
    EXPECT_EQ(boxes, Lines{"Найдено 1 документов с ошибками. Исправлять ?"});
    EXPECT_DOUBLE_EQ(num("SELECT KolNoActual FROM Main WHERE Id = 40"), 0);
    Lines p = protocol("ReInvoiceDoc_");
    const auto at = std::find(p.begin(), p.end(), "Проверка количества отгружено по заказам");
    ASSERT_NE(at, p.end());
    ASSERT_LT(at + 1, p.end());
    EXPECT_EQ(*(at + 1), "Ошибок нет ");
    EXPECT_TRUE(has(p, "Найдено 1 документов с ошибками"));
    EXPECT_TRUE(has(p, "40"));

    boxes.clear();
    EXPECT_TRUE(runCommandLine("INVOICEDOC"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_DOUBLE_EQ(num("SELECT KolNoActual FROM Main WHERE Id = 40"), 3.5);
    protocol("ReInvoiceDoc_");
}

// The repaint step of each later pass: the second look every 10 positions;
// the shipped repairs every 100, the not-actual ones every 10; the walks'
// own steps as they open.
TEST_F(OrderReserveCheckTest, TheSecondLookAndTheRepairsRepaintByTheirOwnSteps) {
    reserves();
    exec("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, IsInvoice, "
         "Summa, KolInvoiceOut, SummaInvoiceOut, KolNoActual) VALUES (40, 40, '07.03.2024', 40, 0, 10, 101, 5, '-', 1, "
         "1, 100, 0, 0, 0)");
    exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa, KolInvoiceOut, KolNoActual) VALUES (401, 40, 100, 6, "
         "10, 60, 1, 2.5)");
    struct Case {
        const char* Box;
        const char* Caption;
        double Step;
        std::vector<double> Later;
    };
    for (const Case& c : {Case{"chbReInvoice", "Восстановление резерва по заказам", 1000, {10}},
                          Case{"chbReinvoiceDoc", "Проверка документов заказов", 100, {10, 100, 10}}}) {
        qx::test::ProgressRecorder seen;
        runWindow(c.Box, false);
        const qx::test::ProgressRecorder::Seen* p = seen.Find(c.Caption);
        ASSERT_NE(p, nullptr) << c.Box;
        EXPECT_EQ(p->Setup.StepPositionRefresh, c.Step) << c.Box;
        EXPECT_EQ(p->Steps, c.Later) << c.Box;
        EXPECT_TRUE(p->Closed) << c.Box;
    }
    EXPECT_DOUBLE_EQ(num("SELECT KolInvoiceOut FROM Doc WHERE Id = 401"), 0);
    EXPECT_DOUBLE_EQ(num("SELECT KolNoActual FROM Main WHERE Id = 40"), 2.5);
}

} // namespace
