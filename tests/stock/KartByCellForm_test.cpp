/*
 * Checks the rules and windows for stock kept by rack and cell. The rule functions are called
 * directly and return a refusal or warning text, or nothing when the action may go on. The window
 * tests run real forms against a database, with message boxes answered by a handler that notes
 * their text, so no question stops a run. A dialog that a button opens is handled by a script
 * given to the application's responder, and that script has to be registered before the click.
 */
#include "stock/KartByCellForm.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/csDialog.h"
#include "core/report/ReportPrint.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Printing.h"
#include "stock/KartByCellHooks.h"
#include "stock/StellageList.h"
#include "stock/StockSchema.h"
#include "support/MainConnectionDatabase.h"
#include "support/PopupClick.h"
#include "support/TempDir.h"
#include "ui/base/EditCtrl.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class KartByCellFormTest : public ::testing::Test {
protected:
    KartByCellFormTest() : base({}, {schema::stockSchema()}) {
        // The handler captures this and writes into the fixture's members, so it may not outlive
        // the test. The destructor puts the previous one back before the members are destroyed.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
    }
    ~KartByCellFormTest() override { SetMessageHandler(previous); }
    // The ASSERT leaves only this helper: after a failed statement the test is marked failed, but
    // its remaining lines still run.
    void exec(const std::string& sql) { ASSERT_TRUE(CommonQuery(MainConnectionName, sql, {})) << sql; }
    double number(const std::string& sql) { return SelectOneValue(MainConnectionName, sql, {}).asDouble(); }

    MainConnectionDatabase base;
    MessageHandler previous;
    std::vector<std::string> boxes;
    // Returned for every message box. The delete test relies on 1 counting as consent to the
    // question.
    int answer = 1;
};

TEST(KartByCellRules, ACardWithAnyQuantityIsNotDeleted) {
    // Either quantity is enough to refuse, and a negative one counts too. value_or turns a missing
    // refusal into a text mismatch instead of reading an empty optional.
    EXPECT_EQ(KartByCellDeleteRefusal(2, 0).value_or(""), "Нельзя удалять запись с ненулевыми остатками");
    EXPECT_EQ(KartByCellDeleteRefusal(0, -1).value_or(""), "Нельзя удалять запись с ненулевыми остатками");
    EXPECT_FALSE(KartByCellDeleteRefusal(0, 0));
}

TEST(KartByCellRules, TheRackDialogAsksWhatIsMissingInOrder) {
    // A value of 0 counts as not filled in, but only for a control that is visible: the last row
    // has rack 0 and kind 0, both hidden, and nothing is asked.
    const struct {
        int part;
        bool rackVisible;
        int rack;
        bool kindVisible;
        int kind;
        const char* control;  // empty: the dialog closes
    } cases[] = {
        {0, true, 1, true, 1, "edtPartSection"},  {2, true, 0, true, 1, "edtStellage1"},
        {2, true, 3, true, 0, "cmbStellageKind"}, {2, true, 3, true, 4, ""},
        {2, false, 0, false, 0, ""},  // only the part asked
    };
    for (const auto& c : cases) {
        const auto r = StellageDialogCheck(c.part, c.rackVisible, c.rack, c.kindVisible, c.kind);
        EXPECT_EQ(r ? r->Control : std::string(), c.control) << c.part << " " << c.rack << " " << c.kind;
    }
}

TEST(KartByCellRules, OpeningQuantitiesAreRefusedOnceTheActualityDatePassesTheStart) {
    const TDateTime start = TDateTime::fromDate(2024, 1, 1);
    struct Case {
        TDateTime actual;
        bool refused;
    };
    // An unset date, the start itself and the day before it all leave editing open; only a date
    // after the start closes it.
    for (const Case& c : {Case{TDateTime(), false}, Case{start, false}, Case{start - 1, false}, Case{start + 31, true}})
        EXPECT_EQ(KartByCellEditRefusal(start, c.actual).has_value(), c.refused) << c.actual.Value;
    // Adding 31 days to 1 January gives 1 February, the second date in the text.
    EXPECT_EQ(*KartByCellEditRefusal(start, start + 31),
              "Дата началы работы с программой (01.01.2024) меньше, чем дата актуальности (01.02.2024). "
              "Редактирование остатков запрещено");
}

TEST_F(KartByCellFormTest, ChangingTheOpeningQuantityMovesTheCurrentOneBySoMuch) {
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (1, 10, 100, 1, 1, 1, 5, 6)");
    // The opening quantity goes from 5 to 8, so the current one moves by 3, from 6 to 9. The same
    // call moves the card to rack 2, cell 3, read below as 2 * 10 + 3 = 23.
    SaveKartByCellCard(1, 10, 100, 1, 2, 3, 8);
    EXPECT_DOUBLE_EQ(number("SELECT KolTek FROM KartByCell WHERE Id = 1"), 9);
    EXPECT_DOUBLE_EQ(number("SELECT IdStellage * 10 + IdCell FROM KartByCell WHERE Id = 1"), 23);
    // Two workstations' cards opened on an opening quantity of 8, saved in
    // turn with 15 and 12: the current quantity ends 12 - 8 above where it
    // was, as the opening one does.
    SaveKartByCellCard(1, 10, 100, 1, 2, 3, 15);
    // The shift is taken from the stored opening quantity, not from the 8 both windows were opened
    // with: 9 + (15 - 8) = 16, then 16 + (12 - 15) = 13. Counting from 8 both times would give 20.
    SaveKartByCellCard(1, 10, 100, 1, 2, 3, 12);
    EXPECT_DOUBLE_EQ(number("SELECT KolTek FROM KartByCell WHERE Id = 1"), 13);
    EXPECT_DOUBLE_EQ(number("SELECT Kol0 FROM KartByCell WHERE Id = 1"), 12);
    // A card of no opening quantity stored moves by the whole new one.
    exec("UPDATE KartByCell SET Kol0 = NULL, KolTek = 4 WHERE Id = 1");
    // A NULL opening quantity counts as 0, so the current one goes from 4 to 4 + 2 = 6.
    SaveKartByCellCard(1, 10, 100, 1, 2, 3, 2);
    EXPECT_DOUBLE_EQ(number("SELECT KolTek FROM KartByCell WHERE Id = 1"), 6);
}

TEST_F(KartByCellFormTest, TheFirstNewCardOfAnItemStartsWithItsCardIndexStock) {
    TfrmKartByCell w;
    w.Setup(10, 100, 7);
    std::vector<double> offered;
    app().responder().whenShown("frmKartByCellKart").action([&](Form& f) {
        auto& card = static_cast<TfrmKartByCellKart&>(f);
        offered.push_back(card.edtKol0->valueOr0());
        // The quantity has just been pushed, so the size is 1 and the first card goes to cell 1.
        // The second script uses cell 2, and the deletions below find the cards by these cell
        // numbers.
        card.SetPlace(1, 1, static_cast<int>(offered.size()));
        f.setModalResult(mr::Ok);
    });
    w.BtnInsertClick();
    app().responder().whenShown("frmKartByCellKart").action([&](Form& f) {
        auto& card = static_cast<TfrmKartByCellKart&>(f);
        offered.push_back(card.edtKol0->valueOr0());
        card.SetPlace(1, 1, 2);
        f.setModalResult(mr::Ok);
    });
    w.BtnInsertClick();
    // The 7 passed to Setup is offered only while the item has no card; offering it again would
    // count the same stock twice.
    EXPECT_EQ(offered, (std::vector<double>{7, 0}));
    EXPECT_EQ(w.qKartByCell.recordCount(), 2);
    // A card with a quantity stays; the empty one goes after the question.
    w.qKartByCell.locate("IDCELL", qx::db::Value(1));
    w.BtnDeleteClick();
    EXPECT_EQ(boxes.back(), "Нельзя удалять запись с ненулевыми остатками");
    w.qKartByCell.locate("IDCELL", qx::db::Value(2));
    // Deletion works on the current record, hence the locate before it. This card was saved with
    // quantity 0, so the question is reached and the handler's answer lets it go.
    w.BtnDeleteClick();
    EXPECT_EQ(boxes.back(), "Удалить текущую запись ?");
    EXPECT_EQ(w.qKartByCell.recordCount(), 1);
}

TEST_F(KartByCellFormTest, ThePacketOfRacksAddsTheRangeWithTheChosenKind) {
    exec("INSERT INTO StellageKind (Id, Name, CellCount) VALUES (1, 'Большой', 8)");
    exec("INSERT INTO StellageKind (Id, Name, CellCount) VALUES (2, 'Малый', 3)");
    TfrmStellageList w;
    w.Setup(10);
    app().responder().whenShown("frmStellageListPacketIns").action([](Form& f) {
        auto& d = static_cast<TfrmStellageListPacketIns&>(f);
        d.edtPartSection->setValue(1.0);
        // Both ends of the range belong to it: racks 2, 3 and 4 are added, three rows whose
        // numbers sum to 9. The sum is taken over kind 2 alone, which also proves that the chosen
        // kind was stored.
        d.edtStellage1->setValue(2.0);
        d.edtStellage2->setValue(4.0);
        d.SetIdStellageKind(2);
        d.BtnOk1Click();
    });
    w.BtnPacketClick();
    EXPECT_EQ(w.qStellage.recordCount(), 3);
    EXPECT_DOUBLE_EQ(number("SELECT SUM(IdStellage) FROM StellageList WHERE IdStellageKind = 2"), 9);
    // Without a part the dialog stays open and says what is missing.
    app().responder().whenShown("frmStellageListPacketIns").action([](Form& f) {
        static_cast<TfrmStellageListPacketIns&>(f).BtnOk1Click();
        // The refused OK leaves the dialog open, so the script has to close it itself.
        f.setModalResult(mr::Cancel);
    });
    w.BtnPacketClick();
    EXPECT_EQ(boxes.back(), "Укажите отсек");
}

// Without right 1 of the card index's rights code racks and opening cell
// stock are not changed.
TEST_F(KartByCellFormTest, WithoutTheRightRacksAndOpeningStockStayAsTheyAre) {
    EXPECT_FALSE(MayEditCellStock(301));
    TfrmStellageList w;
    w.Setup(10);
    // The flag is cleared by hand after Setup, so what is tested is that each button asks it
    // before opening a dialog: no script is registered here, and each click gives one box.
    w.MayEdit = false;
    w.BtnPacketClick();
    w.BtnInsertClick();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Нет прав", "Нет прав"}));
    TfrmKartByCell cells;
    cells.Setup(10, 100, 5);
    cells.MayEdit = false;
    cells.BtnInsertClick();
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM KartByCell"), 0);
}

// The lists' popups repeat their buttons with the keys; the cell lists
// print with the window's caption; Ctrl+Ins adds a packet of racks.
TEST_F(KartByCellFormTest, TheListsPopupsRepeatTheirButtonsAndPrintWithTheCaption) {
    auto captions = [](PopupMenu& m) {
        std::vector<std::string> out;
        for (MenuItem* i : m.items().items()) out.push_back(i->caption());
        return out;
    };
    qx::test::TempDir dir;
    // Printing goes to a temporary folder. Backend and dialog runner are both global, so the
    // earlier ones are kept and put back below; the runner also refers to the local list of
    // titles.
    auto backend = qx::report::SetPrintBackend(qx::report::MakeFolderBackend(dir.path().string(), {"Офис"}));
    std::vector<std::string> printed;
    const PrintDialogRunner outer = setPrintDialogRunner([&](PrintDialogRequest& r) {
        printed.push_back(r.title);
        return false;
    });
    auto print = [](PopupMenu& m) {
        return qx::ui::test::clickPopupItem(m, [](const MenuItem& i) { return i.caption() == "Печать"; });
    };
    exec("INSERT INTO KartByCell (Id, IdSection, IdLabel, IdPartSection, IdStellage, IdCell, Kol0, KolTek) "
         "VALUES (1, 10, 100, 1, 1, 1, 5, 6)");
    TfrmKartByCell cells;
    cells.Setup(10, 100, 7);
    EXPECT_EQ(captions(*cells.ppList),
              (std::vector<std::string>{"Добавить", "Изменить", "Удалить", "-", "Обновить", "Печать", "Выход"}));
    EXPECT_TRUE(print(*cells.ppList));
    TfrmKartByCellInsertFromKart choice;
    choice.Setup(10, 100);
    EXPECT_EQ(captions(*choice.ppList), (std::vector<std::string>{"Выбор ячейки", "Обновить", "Печать", "Выход"}));
    EXPECT_TRUE(print(*choice.ppList));
    EXPECT_EQ(printed, (std::vector<std::string>{"Распределение товара на стеллажах", "Распределение товара на стеллажах"}));
    setPrintDialogRunner(outer);
    qx::report::SetPrintBackend(backend);

    TfrmStellageList racks;
    racks.Setup(10);
    EXPECT_EQ(captions(*racks.ppList), (std::vector<std::string>{"Добавить", "Изменить", "Удалить",
                                                                 "Пакетное добавление стеллажей", "-", "Обновить",
                                                                 "Выход"}));
    int packets = 0;
    // Cancelling keeps the rack list unchanged; the script only counts how often the dialog opens.
    app().responder().whenShown("frmStellageListPacketIns").action([&](Form&) { ++packets; }).result(mr::Cancel);
    racks.setActiveControl(racks.grdStellage);
    racks.pressKey(vk::Insert, shift::Ctrl);
    EXPECT_EQ(packets, 1);
}

} // namespace

TEST(KartByCellRules, ThePlacesOfARowMayNotHoldMoreThanTheRow) {
    const struct {
        // A small excess is tolerated as rounding: 0.00005 over passes, 0.001 over is refused. A
        // row quantity of 0 sets no limit, so 3 against 0 passes.
        double sum, row;
        bool refused;
    } cases[] = {{10.00005, 10, false}, {10.001, 10, true}, {10, 10, false}, {3, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(DocCellsCloseRefusal(c.sum, c.row).has_value(), c.refused) << c.sum << " " << c.row;
    EXPECT_EQ(*DocCellsCloseRefusal(10.5, 10), "Количество по ячейкам 10.5 больше чем количество ТМЦ по строке 10");
    EXPECT_EQ(*DocCellOverCardWarning(4, 2.5), "Введенное количество 4 больше, чем текущий остаток в ячейке 2.5");
    // Taking exactly what the cell holds gives no warning.
    EXPECT_FALSE(DocCellOverCardWarning(2.5, 2.5));
}
