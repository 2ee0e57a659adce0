// A working day of the warehouse, as a person sets it up at the program's
// windows from an empty home: the enterprise made to its first goods item
// and its kind of customer orders, the warehouse logistics switched on in
// the common settings, its references made in the reference designer, a
// kind of picking orders added in its list; a customer order is posted and
// its register makes the picking order, which the list of the kind's orders
// then shows; a second order's picking order takes its quantity from the
// workstation's bar code scanner.
//
// Every step goes through the windows the main menu opens: keys typed into
// the focused control and clicks on buttons and menu items. The database is
// read only to check what the windows wrote.

#include "scenarios/ScenarioSteps.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/Reestr.h"
#include "documents/forms/DocRowKart.h"
#include "documents/forms/FrmDoc.h"
#include "equipment/csScaner.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "equipment/frmEquipment.h"
#include "platform/devices/AutomationDriver.h"
#include "prices/FrmPrice.h"
#include "references/AnyTableList.h"
#include "references/CommonSprListForm.h"
#include "references/DesignerWindow.h"
#include "logistics/planner/ShopInvoicePlanerForm.h"
#include "logistics/planner/ShopInvoicePlanerSelectCustomer.h"
#include "logistics/planner/ShopInvoicePlanerSet.h"
#include "logistics/storehouse/StoreHouseOrder.h"
#include "platform/db/FieldReaders.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/qxDbGrid.h"
#include "shell/MainForm.h"
#include "shell/ProgramStart.h"
#include "support/PopupClick.h"
#include "support/PtyPeer.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "trade/forms/ModelCalcPanelSetting.h"
#include "trade/forms/MovesSet.h"
#include "trade/forms/TypeOperKart.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SettingsEditor.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace qx::ui;

namespace {

namespace warehouse_day {

using namespace qx::test::scenario;

// The first grid the window shows, down to the row with the value.
void downToRow(Form& f, const std::string& field, const std::string& value) {
    std::function<DataGrid*(Control&)> firstGrid = [&firstGrid](Control& c) -> DataGrid* {
        if (auto* g = dynamic_cast<DataGrid*>(&c); g && g->visible()) return g;
        for (Control* child : c.children())
            if (DataGrid* g = firstGrid(*child)) return g;
        return nullptr;
    };
    DataGrid* grid = firstGrid(f);
    ASSERT_TRUE(grid) << dumpForm(f);
    downTo(f, *grid, field, value);
}

// F2 on the code field of a reference's panel of the card, and Enter on the
// row of the list it opens.
std::function<void(Form&)> chooseIn(std::string panel, std::string field, std::string value) {
    return [panel, field, value](Form& f) {
        responder().whenShown("*").action([field, value](Form& l) { downToRow(l, field, value); }).key(vk::Return);
        auto* code = dynamic_cast<TcsPanelCode*>(findControl(f, panel));
        ASSERT_TRUE(code) << panel << "\n" << dumpForm(f);
        f.setActiveControl(code->CodeEdit());
        f.pressKey(vk::F2);
        EXPECT_EQ(responder().pendingScripts(), 0u) << panel;
    };
}

// The popup menu opened (as by the right mouse button) and its item of that
// caption clicked.
void popupAndClick(PopupMenu& menu, const std::string& caption) {
    const bool clicked =
        qx::ui::test::clickPopupItem(menu, [&](const MenuItem& item) { return item.caption() == caption; });
    std::string items;
    for (MenuItem* item : menu.items().items())
        items += " <" + item->caption() + (item->visible() ? "" : " hidden") + (item->enabled() ? "" : " disabled") + ">";
    EXPECT_TRUE(clicked) << "no popup item " << caption << ":" << items;
}

class WarehouseDay : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<CheckingPresenter>();
        checker = std::make_unique<qx::test::fits::FitChecker>(*presenter);
        presenter->checker = checker.get();
        app().setMode(InteractionMode::Scripted);
        qx::modules::InstallModuleWindowHooks(true);
        InstallAppExceptionHandler();
        // After the windows, whose own handler shows the program's box windows.
        boxes.install();
    }
    void TearDown() override {
        if (TfrmMain* f = main.get()) {
            f->close();
            if ((f = main.get())) f->free();
        }
        app().reset();
        presenter->checker = nullptr;
        presenter.reset();
        SetErrorLogNames("", "");
        SetErrorLogWriter({});
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("QUAXEL_HOME");
        qx::devices::DriverRegistry::instance().setSimulatorsAllowed(false);
    }

    qx::test::TempDir dir{"quaxel-warehouse-day"};
    std::unique_ptr<CheckingPresenter> presenter;
    std::unique_ptr<qx::test::fits::FitChecker> checker;
    Boxes boxes;
    // The bar code scanner's serial line.
    qx::test::PtyPeer scanner;
    Watch<TfrmMain> main;
};

TEST_F(WarehouseDay, AnOrderPostedBecomesAPickingOrderListedUnderItsKind) {
    // 1. The first start makes the enterprise; the administrator's account
    // has no password yet: he types one twice.
    responder()
        .whenShown("TUserPasswordDlg")
        .type("ADMIN")
        .key(vk::Return)
        .type("первый-1")
        .key(vk::Return)
        .type("первый-1")
        .key(vk::Return);
    // A new database has no date of actuality yet: the proposed dates are
    // taken with Enter.
    responder().whenShown("frmSetDateActual").key(vk::Return);
    HomeDir = (dir / "дом").string();
    main = app().createForm<TfrmMain>("frmMain");
    main->RunMode = TRunMode::Desktop;
    app().setMainForm(main.get());
    main->show();
    ASSERT_EQ(main->StartResult, TStartResult::Started) << main->FailureText << "\n" << text(boxes.take());
    ASSERT_TRUE(main->User.IsLogged) << text(boxes.take());
    EXPECT_EQ(main->User.UserCode, "ADMIN");
    EXPECT_EQ(text(boxes.take()), text({"Пароль учетной записи еще не задан. Введите новый пароль и повторите его в поле «Подтверждение»."}));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Setting WHERE DateActual IS NOT NULL").asInt64(), 1);

    // 3. A group of objects of accounting: the shop.
    openSection(*main, "Справочники", "Группы объектов материального учета");
    auto* groups = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(groups) << text(boxes.take());
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_NAME"))
        .type("Магазин на Садовой")
        .action(clickInto("E_FIELDCENA"))
        .type("CENA_R")
        .action(clickOn("BtnOk1"));
    ASSERT_TRUE(groups->btnInsert->enabled());
    clickShown(groups->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    const int idShop = int(SelectOneValue(MainConnectionName, "SELECT Id FROM Shops WHERE Name = 'Магазин на Садовой'").asInt64());
    ASSERT_GT(idShop, 0);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT FieldCena FROM Shops WHERE Id = :Id", {{"Id", idShop}}).asString(),
              "CENA_R");
    groups->close();
    // Another list of the same kind opens from its item as well.

    // 4. Two analytic references: the warehouses, the analytic of the
    // object of accounting, and the counterparts. Each gets its fields: the
    // code, ten letters, and the name, whose length is left to the program.
    openSection(*main, "Настройка", "Аналитические справочники");
    auto* references = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(references) << text(boxes.take());
    std::map<std::string, int> reference;
    for (const std::string name : {"Склады", "Контрагенты"}) {
        SCOPED_TRACE(name);
        clickPopup(*references->SprPopup1, "Добавить");
        clickInto("edtName")(*references);
        references->typeText(name);
        clickOn("BtnOk1")(*references);
        EXPECT_EQ(text(boxes.take()), "");
        reference[name] = int(
            SelectOneValue(MainConnectionName, "SELECT Id FROM DefineSpr WHERE Name = :N", {{"N", name}}).asInt64());
        ASSERT_GT(reference[name], 0);
        downTo(*references, *references->grdSpr, "NAME", name);
        addCodeAndNameFields(*references->FieldsPopup);
        EXPECT_EQ(text(boxes.take()), "");
        EXPECT_EQ(SelectOneValue(MainConnectionName,
                                 "SELECT COUNT(*) FROM DefineSprFields WHERE IdTypeSpr = :Id AND TableName = 'COMMONSPR' "
                                 "AND FieldName IN ('CODE', 'NAME')",
                                 {{"Id", reference[name]}})
                      .asInt64(),
                  2);
    }
    references->close();

    // 5. The object of accounting "Магазин" of kind goods, in that group,
    // with an analytic reference.
    openSection(*main, "Настройка", "Объекты учета");
    auto* objects = openForm<TfrmTypeOperKart>();
    ASSERT_TRUE(objects) << text(boxes.take());
    clickPopup(*objects->PopupMenu, "Добавить");
    clickInto("edtCode")(*objects);
    objects->typeText("01");
    clickInto("edtName")(*objects);
    objects->typeText("Магазин");
    pick(*objects, *objects->cmbHasRow, "Учет ТМЦ");
    ASSERT_TRUE(objects->cmbShop->visible());
    pick(*objects, *objects->cmbShop, "Магазин на Садовой");
    tick(*objects, *objects->chkAnalit);
    pick(*objects, *objects->cmbTypeSpr, "Склады");
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows object = SelectRows(MainConnectionName,
        "SELECT Id, Has_row, IdShop, Type_spr FROM Type_oper WHERE Name = 'Магазин'");
    ASSERT_EQ(object.Rows.size(), 1u);
    const int idObject = int(object.Rows[0][0].asInt64());
    EXPECT_EQ(object.Rows[0][1].asInt64(), 1);
    EXPECT_EQ(object.Rows[0][2].asInt64(), idShop);
    EXPECT_EQ(object.Rows[0][3].asInt64(), reference["Склады"]);
    // The suppliers: an object of accounting kept in money, whose analytic is
    // the counterparts' reference.
    clickPopup(*objects->PopupMenu, "Добавить");
    clickInto("edtCode")(*objects);
    objects->typeText("02");
    clickInto("edtName")(*objects);
    objects->typeText("Поставщики");
    pick(*objects, *objects->cmbHasRow, "Суммовой учет");
    tick(*objects, *objects->chkAnalit);
    pick(*objects, *objects->cmbTypeSpr, "Контрагенты");
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "");
    const int idSuppliers =
        int(SelectOneValue(MainConnectionName, "SELECT Id FROM Type_oper WHERE Name = 'Поставщики'").asInt64());
    ASSERT_GT(idSuppliers, 0);
    downTo(*objects, *objects->grdTypeOper, "NAME", "Магазин");
    // Its register in the menu: the "Интерфейс" page, whose texts fit too,
    // and the rights group the card offers.
    clickPopup(*objects->PopupMenu, "Изменить");
    objects->pgc->setActivePage(objects->pgInterface);
    checker->check(*objects);
    tick(*objects, *objects->chkShowInReestr);
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "Создать группу прав для объекта учета <Магазин> ?\n");
    objects->pgc->setActivePage(objects->pgCommon);
    objects->close();

    // 6. The kind of movement "Заказ покупателя" of the object.
    openSection(*main, "Настройка", "Виды движения");
    auto* moves = openForm<TfrmMovesSet>();
    ASSERT_TRUE(moves) << text(boxes.take());
    for (const auto& [name, sign, invoice] :
         {std::tuple<std::string, std::string, std::string>{"Заказ покупателя", "-", "Заказ"},
          {"Приход", "+", "Накладная"},
          {"Отгрузка", "-", "Накладная"}}) {
        SCOPED_TRACE(name);
        clickPopup(*moves->PopupMenu, "Добавить");
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbTypeMove")), sign);
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbIsInvoice")), invoice);
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbIdTypeSection")), "Магазин");
        clickInto("edtName")(*moves);
        moves->typeText(name);
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbIdShop")), "Магазин на Садовой");
        // Its documents carry prices, and the suppliers are the other side.
        moves->pgc->setActivePage(moves->Page("Цены"));
        tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkUseCena1")));
        // The group keeps its goods at the sales price: the documents carry it
        // as their second price.
        moves->pgc->setActivePage(moves->Page("Цена розничная"));
        tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkUseCena2")));
        // Kopecks of the sales price are kept.
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbCenaRound2")), "До сотых");
        // Shipments may be made from the customers' orders.
        if (name == "Отгрузка") {
            moves->pgc->setActivePage(moves->Page("Количество"));
            tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkLetInvoiceOut")));
        }
        moves->pgc->setActivePage(moves->Page("Допустимые корреспонденции"));
        // The list of the objects opens; Enter on the suppliers takes them.
        responder()
            .whenShown("TcsFormSpr")
            .action([](Form& f) {
                auto* grid = dynamic_cast<DataGrid*>(findControl(f, "grid"));
                ASSERT_TRUE(grid) << dumpForm(f);
                downTo(f, *grid, "NAME", "Поставщики");
            })
            .key(vk::Return);
        // A double click on the list of corresponding objects opens the choice.
        moves->setActiveControl(moves->ModelCalcPanel->CorrOperGrid);
        moves->ModelCalcPanel->CorrOperGrid->dblClick();
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(moves->ModelCalcPanel->CorrOperGrid->GetListId(), "," + std::to_string(idSuppliers) + ",");
        moves->pgc->setActivePage(moves->Page("Общие"));
        clickOn("btnOk")(*moves);
        // (The first kind of movement also offers the price list's columns.)
        const std::vector<std::string> asked = boxes.take();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], "Создать группу прав для вида движения <" + name + "> ?");
        const TSelectedRows kind = SelectRows(MainConnectionName,
            "SELECT TypeMove, IdTypeSection, IsInvoice, IdRights FROM Moves WHERE Name = :N", {{"N", name}});
        ASSERT_EQ(kind.Rows.size(), 1u);
        EXPECT_EQ(Trim(kind.Rows[0][0].asString()), sign);
        EXPECT_EQ(kind.Rows[0][1].asInt64(), idObject);
        EXPECT_EQ(kind.Rows[0][2].asInt64(), invoice == "Заказ" ? 1 : 0);
        EXPECT_GT(kind.Rows[0][3].asInt64(), 0);
        EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT CorrOper FROM Moves WHERE Name = :N", {{"N", name}}).asString(),
                  "," + std::to_string(idSuppliers) + ",");
        // The administrator may use the new kind's register at once.
        const int rights = int(kind.Rows[0][3].asInt64());
        EXPECT_TRUE(main->User.HasRight(1, rights)) << rights << "\n" << main->User.Rights.Text();
    }
    moves->close();

    // 7. The main warehouse and the supplier, each in its reference.
    openSection(*main, "Справочники", "Аналитические справочники");
    auto* analytic = openForm<TfrmCommonSprList>();
    ASSERT_TRUE(analytic) << text(boxes.take());
    for (const auto& [kind, code, name] : {std::tuple<std::string, std::string, std::string>{"Склады", "1", "Основной склад"},
                                          {"Контрагенты", "П001", "ООО Поставщик"}}) {
        SCOPED_TRACE(name);
        downTo(*analytic, *analytic->grdKinds, "NAME", kind);
        responder()
            .whenShown("TfrmSprKart")
            .action([](Form& f) {
                // The name, whose length nobody gave, still gets room to show it.
                Control* edit = findControl(f, "E_NAME");
                ASSERT_TRUE(edit) << dumpForm(f);
                EXPECT_GE(edit->width(), 200);
            })
            .action(clickInto("E_CODE"))
            .type(code)
            .action(clickInto("E_NAME"))
            .type(name)
            .action(clickOn("BtnOk1"));
        // Its buttons show once the list of its records is clicked into.
        ASSERT_TRUE(analytic->setActiveControl(analytic->grd));
        clickShown(analytic->btnInsert);
        EXPECT_EQ(text(boxes.take()), "");
        const TSelectedRows record =
            SelectRows(MainConnectionName, "SELECT Code FROM CommonSpr WHERE Id_Type = :T AND Name = :N",
                       {{"T", reference[kind]}, {"N", name}});
        ASSERT_EQ(record.Rows.size(), 1u);
        EXPECT_EQ(Trim(record.Rows[0][0].asString()), code);
    }
    analytic->close();

    // 8-10. The group made the main one, the category "Продукты" and the
    // first goods item in the open price list.
    TFirstGoodsItem first;
    addFirstGoodsItem(*main, boxes, idShop, first);
    ASSERT_FALSE(HasFatalFailure());
    const int idLabel = first.IdLabel;
    TfrmPrice* prices = first.Prices;
    // Two more goods items of the group, their unit chosen from the list (F2,
    prices->close();

    // 11. The warehouse logistics switched on: "ЛОГИСТИКА" in the common
    // settings, its card opened with F4 and ticked.
    tickCommonSetting(*main, "ЛОГИСТИКА", "UseStoreHouse");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    ASSERT_TRUE(MainShop);
    ASSERT_TRUE(MainShop->UseStoreHouse);

    // 12. Its references made from the reference designer.
    openSection(*main, "Настройка", "Настройка дополнительных справочников");
    auto* designer = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(designer) << text(boxes.take());
    clickPopup(*designer->SprPopup1, "Формирование записей по справочникам (Складская логистика)");
    designer->close();
    // The set makes the lists its fields pick from that a new home lacks (the
    // users, the suppliers) and rebuilds the rights tree: the kinds' list is
    // on the page of the references.
    EXPECT_EQ(text(boxes.take()), "");

    // 13. A kind of picking orders for the customer orders of the shop, in
    // its list.
    openSection(*main, "Справочники", "Распоряжения на сборку. Виды документов");
    auto* kinds = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(kinds) << text(boxes.take()) << pageMenuText(*main);
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_NAME"))
        .type("Сборка заказов")
        .action(chooseIn("P_IDTYPEOPER", "NAME", "Магазин"))
        .action(chooseIn("P_IDMOVES", "NAME", "Заказ покупателя"))
        // Its orders' shipping documents are made as "Отгрузка".
        .action(chooseIn("P_IDMOVESOUT", "NAME", "Отгрузка"))
        .action([](Form& f) {
            auto* c = dynamic_cast<ComboBox*>(findControl(f, "B_IDMAKETYPE"));
            ASSERT_TRUE(c) << dumpForm(f);
            pick(f, *c, "По заказу. По каждом заказу свое распоряжение");
        })
        .action([this](Form& f) {
            clickOn("BtnOk1")(f);
            if (f.modalResult() != mr::Ok) {
                ADD_FAILURE() << text(boxes.take()) << dumpForm(f);
                f.setModalResult(mr::Cancel);
            }
        });
    // The kind written, the rights tree is made again: its section is new,
    // and the administrator may open it.
    clickShown(kinds->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    kinds->close();
    const TSelectedRows pickingKind = SelectRows(MainConnectionName,
        "SELECT t.Id, t.IdTypeOper, TRIM(m.Name) FROM StoreHouse_OrderTypes t JOIN Moves m ON m.Id = t.IdMoves "
        "WHERE t.Name = 'Сборка заказов'");
    ASSERT_EQ(pickingKind.Rows.size(), 1u);
    EXPECT_EQ(pickingKind.Rows[0][1].asInt64(), idObject);
    EXPECT_EQ(pickingKind.Rows[0][2].asString(), "Заказ покупателя");

    // 14. Five items received into the warehouse, and a customer order of
    // 2, each written and posted from its register.
    auto retype = [](Form& f) {
        f.pressKey(vk::End);
        for (int i = 0; i < 10; ++i) f.pressKey(vk::Back);
    };
    auto enterDocument = [&](TfrmReestr& reestr, const std::string& kol) {
        responder()
            .whenShown("frmDocRowKart")
            .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).pnlLabel->CodeEdit()); })
            .type("1")
            .key(vk::Return)
            .action(clickInto("edtKol"))
            .action(retype)
            .type(kol)
            .action(clickOn("BtnOk1"));
        responder().whenShown("TcsFormSpr").key(vk::Return);
        responder()
            .whenShown("frmDoc")
            .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlAnalit->CodeEdit()); })
            .type("1")
            .key(vk::Tab)
            .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
            .key(vk::F2)
            .action([](Form& f) { popupAndClick(*static_cast<TfrmDoc&>(f).pmRows, "Новая строка"); })
            .action(clickOn("BtnOk1"));
        clickShown(reestr.nav->Buttons(nbInsert1));
    };
    openSection(*main, "Товары", "Приход");
    auto* receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts) << text(boxes.take());
    enterDocument(*receipts, "5");
    EXPECT_EQ(text(boxes.take()), "В документе 1 строк с нулевой ценой. Проверьте документ !!!\n");
    const int idReceipt = int(SelectOneValue(MainConnectionName,
        "SELECT Main.Id FROM Main JOIN Moves ON Moves.Id = Main.IdMoves WHERE Moves.Name = 'Приход'").asInt64());
    ASSERT_GT(idReceipt, 0);
    receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt));
    popupAndClick(*receipts->SprPopup, "Изменение статуса документа на <Чистовик>");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idReceipt}}).asInt64(), 1);
    receipts->close();
    openSection(*main, "Товары", "Заказ покупателя");
    auto* orders = openForm<TfrmReestr>();
    ASSERT_TRUE(orders) << text(boxes.take());
    enterDocument(*orders, "2");
    // The goods item has no price yet: the order is written and the
    // operator is warned.
    EXPECT_EQ(text(boxes.take()), "В документе 1 строк с нулевой ценой. Проверьте документ !!!\n");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    const TSelectedRows order = SelectRows(MainConnectionName,
        "SELECT Main.Id, TRIM(Main.NDoc) FROM Main JOIN Moves ON Moves.Id = Main.IdMoves WHERE Moves.Name = 'Заказ покупателя'");
    ASSERT_EQ(order.Rows.size(), 1u);
    const int idOrder = int(order.Rows[0][0].asInt64());
    orders->QueryReestr.locate("Id", qx::db::Value(idOrder));
    popupAndClick(*orders->SprPopup, "Изменение статуса документа на <Чистовик>");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idOrder}}).asInt64(), 1);

    // 15. The register makes the picking order of the order.
    orders->QueryReestr.locate("Id", qx::db::Value(idOrder));
    popupAndClick(*orders->SprPopup, "Сформировать распоряжения на сборку");
    EXPECT_EQ(text(boxes.take()), "Cформировано документов: 1\n");
    orders->close();
    const TSelectedRows picking = SelectRows(MainConnectionName,
        "SELECT o.Id, o.Status, r.IdLabel, r.Quantity FROM StoreHouse_Orders o JOIN StoreHouse_OrderRows r ON r.IdOrder = o.Id "
        "WHERE r.IdDocInvoice = :Id", {{"Id", idOrder}});
    ASSERT_EQ(picking.Rows.size(), 1u);
    EXPECT_EQ(picking.Rows[0][1].asInt64(), 0);
    EXPECT_EQ(picking.Rows[0][2].asInt64(), idLabel);
    EXPECT_DOUBLE_EQ(picking.Rows[0][3].asDouble(), 2);

    // 16. The kind's section lists it.
    openSection(*main, "Складская логистика", "Распоряжения на сборку товара. Сборка заказов");
    auto* list = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(list) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    std::vector<int> listed;
    for (list->qSpr.first(); !list->qSpr.eof(); list->qSpr.next()) listed.push_back(list->CurrentId());
    EXPECT_EQ(listed, std::vector<int>{int(picking.Rows[0][0].asInt64())});
    list->close();

    // 17. The stock shared out over the orders: the planner's section from
    // the menu, the warehouse and the customer chosen in its dialog, 2 typed
    // into the customer's cell and the documents made.
    responder()
        .whenShown("frmShopInvoicePlanerSelectCustomer")
        .action([](Form& f) {
            auto& c = static_cast<TfrmShopInvoicePlanerSelectCustomer&>(f);
            downTo(f, *c.grdTypeKontragents, "NAME", "Поставщики");
            downTo(f, *c.grdSpr, "NAME", "ООО Поставщик");
        })
        .key(vk::Space)
        .action(clickOn("BtnOk1"));
    responder()
        .whenShown("frmShopInvoicePlanerSet")
        .action([](Form& f) {
            auto& d = static_cast<TfrmShopInvoicePlanerSet&>(f);
            pick(f, *d.AskSectionPanel1->cbObjects, "Магазин");
            f.setActiveControl(d.AskSectionPanel1->SectionPanel->CodeEdit());
        })
        .type("1")
        .key(vk::Tab)
        .action([](Form& f) {
            auto& d = static_cast<TfrmShopInvoicePlanerSet&>(f);
            EXPECT_EQ(d.AskSectionPanel1->NameSection(), "Основной склад");
            EXPECT_EQ(d.cmbMoves->text(), "Отгрузка");
        })
        .action(clickOn("btnKontragents"))
        .action([](Form& f) {
            EXPECT_EQ(static_cast<TfrmShopInvoicePlanerSet&>(f).memoKontragents->text(), "ООО Поставщик, ");
        })
        .action(clickOn("BtnOk1"))
        .action([](Form& f) { EXPECT_EQ(f.modalResult(), mr::Ok) << dumpForm(f); });
    std::string planned;
    responder()
        .whenShown("frmShopInvoicePlanerForm")
        .action([&](Form& f) {
            auto& w = static_cast<TfrmShopInvoicePlanerForm&>(f);
            ASSERT_TRUE(w.CurrentQuery().locate("IdLabel", qx::db::Value(idLabel))) << dumpForm(f);
            for (int i = 0; i < w.grdLabel->columnCount(); ++i)
                if (w.grdLabel->column(i)->fieldName().rfind("KolHand_", 0) == 0) w.grdLabel->setFocusedColumn(i);
            f.setActiveControl(w.grdLabel);
        })
        .key(vk::Return)
        .action([&](Form& f) {
            auto& w = static_cast<TfrmShopInvoicePlanerForm&>(f);
            planned = w.grdLabel->FocusedColumn() ? w.grdLabel->FocusedColumn()->fieldName() : "";
        })
        .action(clickOn("BtnOk1"))
        .action([](Form& f) { f.close(); });
    responder().whenShown("PopupForm").action([](Form& f) {
        f.pressKey(vk::End);
        for (int i = 0; i < 10; ++i) f.pressKey(vk::Back);
    }).type("2").key(vk::Return);
    openSection(*main, "Картотека", "Распределение ТМЦ по заказам");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_FALSE(planned.empty());
    // The shipment register shows the draft, its row bound to the order's.
    openSection(*main, "Товары", "Отгрузка");
    auto* shipments = openForm<TfrmReestr>();
    ASSERT_TRUE(shipments) << text(boxes.take());
    std::vector<int> drafts;
    for (shipments->QueryReestr.first(); !shipments->QueryReestr.eof(); shipments->QueryReestr.next())
        drafts.push_back(int(shipments->QueryReestr.fieldByName("ID").asInteger()));
    ASSERT_EQ(drafts.size(), 1u);
    shipments->close();
    const TSelectedRows shipped = SelectRows(MainConnectionName,
        "SELECT m.Status, d.Kol, d.IdDocInvoice, d.IdRowInvoice, o.Id FROM Main m JOIN Doc d ON d.IdDoc = m.Id "
        "JOIN Doc o ON o.IdDoc = :Order WHERE m.Id = :Id", {{"Id", drafts[0]}, {"Order", idOrder}});
    ASSERT_EQ(shipped.Rows.size(), 1u);
    EXPECT_EQ(shipped.Rows[0][0].asInt64(), 0);
    EXPECT_DOUBLE_EQ(shipped.Rows[0][1].asDouble(), 2);
    EXPECT_EQ(shipped.Rows[0][2].asInt64(), idOrder);
    EXPECT_EQ(shipped.Rows[0][3].asInt64(), shipped.Rows[0][4].asInt64());

    // 18. The kind's shipping documents are made as "Отгрузка".
    EXPECT_EQ(SelectOneValue(MainConnectionName,
                             "SELECT TRIM(m.Name) FROM StoreHouse_OrderTypes t JOIN Moves m ON m.Id = t.IdMovesOut "
                             "WHERE t.Name = 'Сборка заказов'")
                  .asString(),
              "Отгрузка");

    // 19. The picking order opened from its list ("Просмотр документа");
    // "Редактировать",
    // the picked 2 typed on the goods tab, OK.
    const int idPicking = int(picking.Rows[0][0].asInt64());
    auto openOrder = [&] {
        openSection(*main, "Складская логистика", "Распоряжения на сборку товара. Сборка заказов");
        auto* orderList = openForm<TfrmAnyTableSprList>();
        ASSERT_TRUE(orderList) << text(boxes.take());
        orderList->setActiveControl(orderList->grd);
        popupAndClick(*orderList->ppp, "Просмотр документа");
        EXPECT_EQ(responder().pendingScripts(), 0u) << text(boxes.take());
        orderList->close();
    };
    auto factColumn = [](TqxDBGrid& grid) {
        for (int i = 0; i < grid.columnCount(); ++i)
            if (grid.column(i)->fieldName() == "QUANTITYFACT") grid.setFocusedColumn(i);
    };
    responder()
        .whenShown("TfrmStoreHouseOrder")
        .action([&](Form& f) {
            auto& w = static_cast<TfrmStoreHouseOrder&>(f);
            EXPECT_EQ(w.IdOrder, idPicking);
            EXPECT_EQ(w.Mode, smView);
        })
        .action(clickOn("btnEditOrder"))
        .action([&](Form& f) {
            auto& w = static_cast<TfrmStoreHouseOrder&>(f);
            ASSERT_EQ(w.Mode, smEdit) << text(boxes.take());
            w.pc->setActivePage(w.tsLabels);
            factColumn(*w.tvLabels);
            f.setActiveControl(w.tvLabels);
        })
        .type("2")
        .key(vk::Return)
        .action(clickOn("BtnOk"));
    openOrder();
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_DOUBLE_EQ(SelectOneValue(MainConnectionName, "SELECT QuantityFact FROM StoreHouse_OrderRows WHERE IdOrder = :Id",
                                    {{"Id", idPicking}})
                         .asDouble(),
                     2);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM EditedRecord").asInt64(), 0);

    // 20. Opened again it shows the 2; "Сформировать документы" makes the
    // draft shipment, which "Документы" lists.
    int listedDocuments = -1;
    responder()
        .whenShown("TfrmStoreHouseOrder")
        .action([&](Form& f) {
            auto& w = static_cast<TfrmStoreHouseOrder&>(f);
            w.pc->setActivePage(w.tsLabels);
            ASSERT_EQ(w.qOrderRows.recordCount(), 1);
            EXPECT_DOUBLE_EQ(qx::db::floatOf(w.qOrderRows, "QUANTITYFACT"), 2);
        })
        .action(clickOn("btnMakeDoc"))
        .action([&](Form& f) {
            auto& w = static_cast<TfrmStoreHouseOrder&>(f);
            w.pc->setActivePage(w.tsDocs);
            listedDocuments = w.qDocs.recordCount();
        })
        .action(clickOn("BtnCancel"));
    boxes.press("Сформировать документы?", "Да");
    openOrder();
    EXPECT_EQ(text(boxes.take()), "Сформировать документы?\nCформировано документов: 1\n");
    EXPECT_EQ(listedDocuments, 1);
    const int idMade = int(SelectOneValue(MainConnectionName,
                                          "SELECT d.IdDoc FROM StoreHouse_OrderRows r JOIN Doc d ON d.Id = r.IdChildRow "
                                          "WHERE r.IdOrder = :Id",
                                          {{"Id", idPicking}})
                               .asInt64());
    ASSERT_GT(idMade, 0);
    openSection(*main, "Товары", "Отгрузка");
    auto* shipmentsAgain = openForm<TfrmReestr>();
    ASSERT_TRUE(shipmentsAgain) << text(boxes.take());
    EXPECT_TRUE(shipmentsAgain->QueryReestr.locate("ID", qx::db::Value(idMade)));
    EXPECT_EQ(shipmentsAgain->QueryReestr.fieldByName("STATUS").asInteger(), 0);
    shipmentsAgain->close();

    // 21. The workstation's bar code scanner on its third serial port, set
    // up in the equipment settings. A second customer order makes a second
    // picking order; in it, on the goods tab, "Подтверждение количества
    // сканером" and "Автоввод количества" are switched on and the goods'
    // bar code is scanned twice: "Факт. кол." is 2, saved by OK.
    setenv("QUAXEL_HOME", (dir / "дом").c_str(), 1);
    std::ofstream(dir / "дом" / "Setting.ini", std::ios::app) << "\n[SERIAL_PORTS]\nCOM3=" << scanner.device() << "\n";
    responder()
        .whenShown("frmEquipment")
        .action([](Form& f) {
            auto& eq = static_cast<TfrmEquipment&>(f);
            eq.bBtnEdit();
            eq.pcEquipment->setActivePage(dynamic_cast<TabSheet*>(eq.pnlScaner->parent()));
            tick(f, *eq.cbScaner);
            pick(f, *eq.plScaner.Port, "COM3");
            clickShown(eq.BtnOk1);
        })
        .result(mr::Cancel);
    openSection(*main, "Настройка", "Настройка параметров внешнего оборудования");
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(MainShop->Devices && MainShop->Devices->Scaner && MainShop->Devices->Scaner->GetConnected())
        << text(boxes.take());
    openSection(*main, "Товары", "Заказ покупателя");
    auto* secondOrders = openForm<TfrmReestr>();
    ASSERT_TRUE(secondOrders) << text(boxes.take());
    enterDocument(*secondOrders, "2");
    boxes.take();
    const int idSecondOrder = int(SelectOneValue(MainConnectionName,
        "SELECT MAX(Main.Id) FROM Main JOIN Moves ON Moves.Id = Main.IdMoves WHERE Moves.Name = 'Заказ покупателя'").asInt64());
    ASSERT_NE(idSecondOrder, idOrder);
    secondOrders->QueryReestr.locate("Id", qx::db::Value(idSecondOrder));
    popupAndClick(*secondOrders->SprPopup, "Изменение статуса документа на <Чистовик>");
    secondOrders->QueryReestr.locate("Id", qx::db::Value(idSecondOrder));
    popupAndClick(*secondOrders->SprPopup, "Сформировать распоряжения на сборку");
    EXPECT_EQ(text(boxes.take()), "Cформировано документов: 1\n");
    secondOrders->close();
    const int idSecondPicking = int(SelectOneValue(MainConnectionName,
        "SELECT MAX(IdOrder) FROM StoreHouse_OrderRows WHERE IdDocInvoice = :Id", {{"Id", idSecondOrder}}).asInt64());
    ASSERT_GT(idSecondPicking, idPicking);
    double scanned = -1;
    responder()
        .whenShown("TfrmStoreHouseOrder")
        .action(clickOn("btnEditOrder"))
        .action([&](Form& f) {
            auto& w = static_cast<TfrmStoreHouseOrder&>(f);
            ASSERT_EQ(w.IdOrder, idSecondPicking);
            ASSERT_EQ(w.Mode, smEdit) << text(boxes.take());
            w.pc->setActivePage(w.tsLabels);
            f.setActiveControl(w.tvLabels);
        })
        .action([&](Form& f) {
            auto& w = static_cast<TfrmStoreHouseOrder&>(f);
            ASSERT_TRUE(w.btnCheckQuantity->enabled());
            clickShown(w.btnCheckQuantity);
            ASSERT_TRUE(w.btnAutoInput->enabled());
            if (!w.btnAutoInput->down()) clickShown(w.btnAutoInput);
            scanner.answer("4601234567893\r").pause(150).answer("4601234567893\r").start();
            EXPECT_TRUE(scanner.finish());
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (std::chrono::steady_clock::now() < until &&
                   qx::db::floatOf(w.qOrderRows, "QUANTITYFACT") < 2) {
                app().processMessages();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            scanned = qx::db::floatOf(w.qOrderRows, "QUANTITYFACT");
        })
        .action(clickOn("BtnOk"));
    openSection(*main, "Складская логистика", "Распоряжения на сборку товара. Сборка заказов");
    auto* pickingList = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(pickingList) << text(boxes.take());
    ASSERT_TRUE(pickingList->qSpr.locate("ID", qx::db::Value(idSecondPicking)));
    pickingList->setActiveControl(pickingList->grd);
    popupAndClick(*pickingList->ppp, "Просмотр документа");
    EXPECT_EQ(responder().pendingScripts(), 0u) << text(boxes.take());
    pickingList->close();
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_DOUBLE_EQ(scanned, 2);
    EXPECT_DOUBLE_EQ(SelectOneValue(MainConnectionName, "SELECT QuantityFact FROM StoreHouse_OrderRows WHERE IdOrder = :Id",
                                    {{"Id", idSecondPicking}})
                         .asDouble(),
                     2);

    // Each window on the way showed its texts whole.
    EXPECT_TRUE(checker->misfits().empty()) << qx::test::fits::joined(checker->misfits());
    EXPECT_TRUE(checker->unreadable().empty()) << qx::test::fits::joined(checker->unreadable());
}

} // namespace warehouse_day
} // namespace
