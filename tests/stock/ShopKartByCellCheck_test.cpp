/*
 * Checks that the stock kept on cell cards can be recounted from posted documents and moves, and
 * that the repair of a wrong card writes the recounted figure. The suite setup inserts documents
 * that stay for the whole suite, while the cards are put back before every test, because the tests
 * correct them. The first two tests call TShopKartByCell directly, the second through a step probe
 * that tries to break in from another connection. The last goes through the card index's check of
 * listed goods, which carries on to the cells and batches, and follows it by the texts of the wait
 * window and the questions asked.
 */
#include "stock/ShopKartByCell.h"
#include "support/CommittedElsewhere.h"

#include "stock/ShopKartByBatch.h"
#include "trade/core/ShopKart.h"
#include "trade/core/ShopScreen.h"
#include "trade/TradeCoreInstalled.h"

#include <algorithm>
#include <filesystem>

namespace {

// Keeps every text the wait windows show, in order.
class WaitTextsScreen : public TShopScreen {
public:
    explicit WaitTextsScreen(std::vector<std::string>& Shown) : shown_(Shown) {}
    // Every wait window is a new object, but they all append to the one vector, so texts of
    // successive windows end up in a single sequence.
    std::unique_ptr<TShopWait> Wait() override { return std::make_unique<Recording>(shown_); }

private:
    struct Recording : TShopWait {
        explicit Recording(std::vector<std::string>& Shown) : shown(Shown) {}
        void ShowMessage(std::string_view Text) override { shown.emplace_back(Text); }
        // A reference to the test's own vector: the vector must outlive this screen and any window
        // made by it.
        std::vector<std::string>& shown;
    };
    std::vector<std::string>& shown_;
};

// Section 10 of a store; goods item 100; a place (part 1, rack 1, cell 1)
// whose opening quantity is 1, and a second place (cell 2) of 2.
class CellCheckTest : public TradeCoreFixture {
protected:
    static void SetUpTestSuite() {
        TradeCoreFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdShop, Type_spr) VALUES (1, 'S1', 'Склад', 1, 1, 41)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 41, '10', 'Склад А')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1, 100, 10, 0, 0)",
            // 1 posted, 2 a draft, 3 a posted order; moves 4 posted and 5 not.
            "INSERT INTO Main (Id, DateDoc, Status, IsInvoice) VALUES (1, '05.03.2024', 1, 0)",
            "INSERT INTO Main (Id, DateDoc, Status, IsInvoice) VALUES (2, '05.03.2024', 0, 0)",
            "INSERT INTO Main (Id, DateDoc, Status, IsInvoice) VALUES (3, '05.03.2024', 1, 1)",
            "INSERT INTO MoveByCell (Id, DateDoc, Status) VALUES (4, '05.03.2024', 1)",
            "INSERT INTO MoveByCell (Id, DateDoc, Status) VALUES (5, '05.03.2024', 0)",
            "INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdLabel, IdPartSection, IdStellage, IdCell, Kol) "
            "VALUES (1, 1, 10, '+', 100, 1, 1, 1, 5)",
            "INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdLabel, IdPartSection, IdStellage, IdCell, Kol) "
            "VALUES (2, 2, 10, '+', 100, 1, 1, 1, 7)",
            "INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdLabel, IdPartSection, IdStellage, IdCell, Kol) "
            "VALUES (3, 3, 10, '+', 100, 1, 1, 1, 11)",
            "INSERT INTO DocByCell (Id, IdDocMove, IdSection, TypeMove, IdLabel, IdPartSection, IdStellage, IdCell, Kol) "
            "VALUES (4, 4, 10, '-', 100, 1, 1, 1, 2)",
            "INSERT INTO DocByCell (Id, IdDocMove, IdSection, TypeMove, IdLabel, IdPartSection, IdStellage, IdCell, Kol) "
            "VALUES (5, 5, 10, '-', 100, 1, 1, 1, 3)",
        };
        // A failed statement ends the setup at once and prints its SQL, since the later rows build
        // on the earlier ones.
        for (const char* sql : setup) ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    // KolTek starts at 0 on both cards, which is wrong on purpose: the documents give 4 for cell 1
    // and 2 for cell 2.
    void SetUp() override {
        TradeCoreFixture::SetUp();
        exec("DELETE FROM KartByCell");
        exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
             "VALUES (1, 10, 100, 1, 1, 1, 1, 0)");
        exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
             "VALUES (2, 10, 100, 1, 1, 2, 2, 0)");
    }
    // Reads the stored quantity straight from the table, so a test sees what was written and not
    // what the checking object reports.
    static double kolTek(int Id) {
        return value("SELECT KolTek FROM KartByCell WHERE Id = :Id", {{"Id", qx::db::Value(Id)}}).asNumber();
    }
};

// Posted documents and moves count; drafts and orders do not. The check of
// the cards stops at the first that differs; with Fix it corrects all.
TEST_F(CellCheckTest, CardsAgainstDocumentsAndMoves) {
    TShopKartByCell cells(*conn);
    // Opening 1, plus 5 from posted document 1, minus 2 from posted move 4, makes 4. Counting the
    // draft would add 7, the order 11, and the unposted move would take off 3.
    EXPECT_DOUBLE_EQ(cells.GetKolTekByDocs(10, 100, 1, 1, 1), 4);
    // Cell 2 has no movements, so its opening quantity of 2 is the answer. Cell 9 has no card at
    // all and gives 0, not an error.
    EXPECT_DOUBLE_EQ(cells.GetKolTekByDocs(10, 100, 1, 1, 2), 2);
    EXPECT_DOUBLE_EQ(cells.GetKolTekByDocs(10, 100, 1, 1, 9), 0);
    double byDocs = 0;
    // Without Fix a difference returns false but still hands back the counted quantity in byDocs.
    EXPECT_FALSE(cells.CheckCard(10, 100, 1, 1, 1, byDocs, false));
    EXPECT_DOUBLE_EQ(byDocs, 4);
    // The check without Fix leaves the card at 0; the run with Fix returns true because the cards
    // agree once it is done.
    EXPECT_FALSE(cells.CheckCards(10, 100, false));
    EXPECT_DOUBLE_EQ(kolTek(1), 0);
    EXPECT_TRUE(cells.CheckCards(10, 100, true));
    EXPECT_DOUBLE_EQ(kolTek(1), 4);
    EXPECT_DOUBLE_EQ(kolTek(2), 2);
    // A further check without Fix proves that the correction reached the stored cards.
    EXPECT_TRUE(cells.CheckCards(10, 100, false));
}

// The repair of a cell card reads the card and its documents while it
// holds the card, as a posting holds it: a receipt into the cell posted on
// another workstation meanwhile is refused there, not counted twice here.
TEST_F(CellCheckTest, ARepairHoldsTheCellCardWhileItCounts) {
    TShopKartByCell cells(*conn);
    int tries = 0, refused = 0;
    cells.StepProbe = [&](std::string_view Step) {
        // The order of the two conditions matters: tries is raised only at the step "card held",
        // and the competing receipt is attempted only the first time.
        if (Step != "card held" || tries++ > 0) return;
        // The receipt adds 3 both to the documents and to the card. Were it let in during the
        // repair, the count could end at 7 or the 3 could be added on top of a figure that already
        // has it.
        if (!qx::test::CommittedElsewhere(
                db->attachment(),
                {"INSERT INTO Main (Id, DateDoc, Status, IsInvoice) VALUES (6, '06.03.2024', 1, 0)",
                 "INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdLabel, IdPartSection, IdStellage, IdCell, Kol) "
                 "VALUES (6, 6, 10, '+', 100, 1, 1, 1, 3)",
                 "UPDATE KartByCell SET KolTek = KolTek + 3 WHERE Id = 1"}))
            ++refused;
    };
    double byDocs = 0;
    EXPECT_TRUE(cells.CheckCard(10, 100, 1, 1, 1, byDocs, true));
    // One try shows that the probe really fired; without this the test could pass with no
    // competing receipt at all.
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(refused, 1);
    // The card has to match a fresh count as well as the plain figure 4, so a receipt that slipped
    // in on one side only would show up.
    EXPECT_DOUBLE_EQ(kolTek(1), cells.GetKolTekByDocs(10, 100, 1, 1, 1));
    EXPECT_DOUBLE_EQ(kolTek(1), 4);
}

// The card index's check of listed goods goes on to the cells and the
// batches of the goods and reports a difference of each.
TEST_F(CellCheckTest, TheCardIndexCheckReportsACellAndABatchDifference) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quaxel_cell_check";
    std::filesystem::create_directories(dir);
    shop->LogDir = dir.string() + "/";
    // Cells and batches are each switched on here, as the test expects the check to go through
    // both stages after the card index.
    shop->UseKartByCell = true;
    TShopKartByBatch& batches = shop->Service<TShopKartByBatch>();
    batches.UseKartByBatch = true;
    batches.KartByBatchScheme = 1;
    exec("DELETE FROM KartByBatch");
    // The batch card claims 3 with an opening quantity of 0 and no batch documents behind it, so
    // the right figure is 0.
    exec("INSERT INTO KartByBatch (Id, IdLabelByBatch, IdSection, IdShop, IdLabel, Kol0, KolTek) "
         "VALUES (1, 500, 10, 1, 100, 0, 3)");
    // Answer 2 declines the correction, so the first run only reports. The boxes are emptied to
    // count just the questions of that run.
    answer = 2;
    boxes.clear();
    // Starts at -1 so that the expected 1 must come from the check itself.
    int errors = -1;
    std::vector<std::string> waited;
    std::unique_ptr<TShopScreen> previous = SetShopScreen(std::make_unique<WaitTextsScreen>(waited));
    shop->Service<TShopKart>().CheckKolTekByList({"100"}, 0, 10, errors);
    EXPECT_EQ(errors, 1);
    // The wait window follows the stages: the card index, the cells, the batches.
    const std::vector<std::string> steps = {"Проверка данных",
                                            "Подготовка запросов",
                                            "Обработка картотеки",
                                            "Открытие запроса: Остатки на начало периода",
                                            "Открытие запроса: Приход за период",
                                            "Открытие запроса: Расход за период",
                                            "Обработка картотеки: 1 записей",
                                            "Проверка текущего количества по ячейкам",
                                            "Обработка картотеки стеллажей: 0 записей",
                                            "Проверка текущего количества параллельной картотеки",
                                            "Обработка параллельной картотеки : 0 записей"};
    auto at = waited.begin();
    for (const std::string& step : steps) {
        // The search goes on from the last match, so the steps must come in this order, though
        // other texts may stand between them. Texts are compared whole: the step with "1 записей"
        // does not match the shorter one before it.
        at = std::find(at, waited.end(), step);
        ASSERT_NE(at, waited.end()) << step << " in " << ::testing::PrintToString(waited);
    }
    auto asked = [&](const std::string& Text) { return std::count(boxes.begin(), boxes.end(), Text); };
    // Asked twice, once for the cells and once for the batches. Both cell cards are wrong at this
    // point, yet the question speaks of 1 error.
    EXPECT_EQ(asked("Найдено 1 ошибок. Исправлять ?"), 2) << ::testing::PrintToString(boxes);
    // Answered yes, both are corrected.
    answer = 1;
    // Emptied so that the correction texts looked for below can only come from the second run.
    waited.clear();
    shop->Service<TShopKart>().CheckKolTekByList({"100"}, 0, 10, errors);
    // The recording screen is taken out while the vector it writes to still exists; the last check
    // then runs on the earlier screen.
    SetShopScreen(std::move(previous));
    EXPECT_NE(std::find(waited.begin(), waited.end(), "Исправление ошибок по ячейкам"), waited.end());
    EXPECT_NE(std::find(waited.begin(), waited.end(), "Исправление ошибок в параллельной картотеке"), waited.end());
    EXPECT_DOUBLE_EQ(kolTek(1), 4);
    EXPECT_DOUBLE_EQ(value("SELECT KolTek FROM KartByBatch WHERE Id = 1").asNumber(), 0);
    // A third run finds 0 errors, so the second one stored its corrections and left no new
    // difference.
    shop->Service<TShopKart>().CheckKolTekByList({"100"}, 0, 10, errors);
    EXPECT_EQ(errors, 0);
    // The shop's cell switch and log folder are put back before the folder is deleted, so the shop
    // no longer names a folder that is gone.
    shop->UseKartByCell = false;
    shop->LogDir.clear();
    std::filesystem::remove_all(dir);
}

} // namespace
