// The first sale at the cash desk of a new enterprise, as a cashier and
// her administrator do it at the program's windows: from an empty home the
// enterprise is set up to its goods item, a register and the bank's pin pad
// (device simulators), a cash kind of movement; then a receipt is entered,
// paid and printed on the register.
//
// Every step goes through the windows the main menu opens: keys typed into
// the focused control and clicks on buttons and menu items. The database is
// read only to check what the windows wrote.

#include "scenarios/ScenarioSteps.h"
#include "closing/ShopSeasonClosingKart.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/Reestr.h"
#include "exchange/SelectImportTextFile.h"
#include "loyalty/BonusServerPeer.h"
#include "loyalty/BonusStation.h"
#include "loyalty/QuaxelBsCardEditor.h"
#include "loyalty/frmQuaxelBonus.h"
#include "documents/csDocument.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/DocRowKart.h"
#include "documents/forms/FrmDoc.h"
#include "equipment/FrmAskChange.h"
#include "equipment/PaperEof.h"
#include "equipment/PrintQueue.h"
#include "equipment/RstKKMMenu.h"
#include "equipment/ShopKKM.h"
#include "equipment/csCash.h"
#include "equipment/csPlatTerminal.h"
#include "equipment/csScaner.h"
#include "equipment/frmEquipment.h"
#include "goods/Kart.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/devices/BankTerminalSimulators.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "trade/core/OptionLines.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"
#include "platform/os/CodePage.h"
#include "ui/base/InfoMemo.h"
#include "prices/FrmPrice.h"
#include "references/AnyTableList.h"
#include "references/CommonSprListForm.h"
#include "references/DesignerWindow.h"
#include "shell/MainForm.h"
#include "shell/PageMenu.h"
#include "shell/RightsWindows.h"
#include "shell/ProgramStart.h"
#include "support/EscPosNetPrinter.h"
#include "support/PopupClick.h"
#include "support/PtyPeer.h"
#include "support/QtTestEnvironment.h"
#include "support/TempDir.h"
#include "shell/qt/TextFitWalk.h"
#include "trade/forms/MovesSet.h"
#include "trade/core/Shop.h"
#include "trade/forms/TypeOperKart.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csDbTreeView.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SettingsEditor.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include "ui/base/InfoMemo.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

// What the cashier is told when a printed receipt's document stays a draft.
const char* const kPrintedDraft =
    "Чек напечатан, документ остался черновиком: вид движения сохраняет документы со статусом \"Черновик\" (\"Настройка\" > \"Виды движения\" > страница \"Общие\" > \"Статус документа по умолчанию\"). Проведите документ в реестре\n";
// Its own names: the scenarios share one program and its unity batches.
namespace first_sale {

using namespace qx::test::scenario;

// A right click on a grid: its popup menu opens and the item of that
// caption is clicked.
void rightClickItem(Form& f, DataGrid& grid, PopupMenu& menu, const std::string& caption) {
    f.setActiveControl(&grid);
    const bool clicked =
        qx::ui::test::clickPopupItem(menu, [&](const MenuItem& item) { return item.caption() == caption; });
    std::string shown;
    for (MenuItem* item : menu.items().items())
        if (item->visible()) shown += " <" + item->caption() + (item->enabled() ? ">" : " off>");
    EXPECT_TRUE(clicked) << "no item " << caption << " in" << shown;
}


// Down the first grid of a list window to the row of that value.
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

// The node of a tree by its caption (nullptr when there is none).
TreeNode* treeNodeOf(TreeView& tree, const std::string& caption) {
    std::vector<TreeNode*> pending;
    for (int i = 0; i < tree.rootCount(); ++i) pending.push_back(tree.root(i));
    while (!pending.empty()) {
        TreeNode* n = pending.back();
        pending.pop_back();
        if (n->text() == caption) return n;
        for (int i = 0; i < n->count(); ++i) pending.push_back(n->child(i));
    }
    return nullptr;
}

// The payment dialog's field of a kind by its caption.
TEditNumber* payField(Form& f, const std::string& shortName) {
    auto& pay = static_cast<TfrmAskChange&>(f);
    for (size_t i = 0; i < pay.Model.Kinds.size(); ++i)
        if (pay.Model.Kinds[i].ShortName == shortName) return pay.Field(i);
    ADD_FAILURE() << "no payment kind " << shortName;
    return nullptr;
}

// How many times the cut that ends a job came.
size_t saleCuts(const std::string& printed) {
    size_t n = 0;
    for (size_t at = printed.find("\x1d\x56"); at != std::string::npos; at = printed.find("\x1d\x56", at + 2)) ++n;
    return n;
}

// The captions of the shown items of a grid's popup menu, opened as the
// right mouse button opens it; nothing is clicked.
std::vector<std::string> popupItems(Form& f, DataGrid& grid, PopupMenu& menu) {
    f.setActiveControl(&grid);
    std::vector<std::string> shown;
    menu.showHook = [&shown](PopupMenu& m, int, int) {
        for (MenuItem* item : m.items().items())
            if (item->visible()) shown.push_back(item->caption());
    };
    menu.popup(10, 10);
    menu.showHook = nullptr;
    return shown;
}

// A second print server on the same database, in a process of its own
// (this test program again, running FirstSalePrintServerProcess): with a
// temporary folder of its own it holds its own machine-wide lock, as the
// program on another computer would. The two hand over by files: it writes
// "serving" once it serves, and stops when "stop" appears.
SelfTestProcess salePrintServerProcess(const fs::path& folder, const std::string& station) {
    const qx::db::ConnectParams& p = ConnectionByName(MainConnectionName).Params;
    return SelfTestProcess(folder, "FirstSalePrintServerProcess.*",
                           {"QX_SALE_PRINT_SERVER_DIR=" + folder.string(), "QX_SALE_PRINT_SERVER_DB=" + p.database,
                            "QX_SALE_PRINT_SERVER_USER=" + p.user, "QX_SALE_PRINT_SERVER_PASSWORD=" + p.password,
                            "QX_SALE_PRINT_SERVER_STATION=" + station},
                           true);
}

class FirstSale : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<CheckingPresenter>();
        presenter->picturePrefix = "sale_";
        checker = std::make_unique<qx::test::fits::FitChecker>(*presenter);
        presenter->checker = checker.get();
        app().setMode(InteractionMode::Scripted);
        qx::modules::InstallModuleWindowHooks(true);
        InstallAppExceptionHandler();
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

    // Runs the program's messages until the condition holds (a few seconds at most).
    template <class F>
    static bool waitFor(F done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            app().processMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    qx::test::TempDir dir{"quaxel-first-sale"};
    qx::test::PtyPeer scanner;
    std::unique_ptr<CheckingPresenter> presenter;
    std::unique_ptr<qx::test::fits::FitChecker> checker;
    Boxes boxes;
    Watch<TfrmMain> main;
};

TEST_F(FirstSale, AReceiptIsEnteredPaidAndPrintedOnTheRegisterThroughTheWindows) {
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
    for (const std::string item : {"Шкалы скидок на товар"}) {
        openSection(*main, "Справочники", item);
        auto* list = openForm<TfrmAnyTableSprList>();
        ASSERT_TRUE(list) << item << ": " << text(boxes.take());
        EXPECT_EQ(text(boxes.take()), "") << item;
        list->close();
    }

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
    // The counterparts: an object kept in money only, whose analytic is
    // the counterparts' reference; goods come from them and go to them.
    clickPopup(*objects->PopupMenu, "Добавить");
    clickInto("edtCode")(*objects);
    objects->typeText("02");
    clickInto("edtName")(*objects);
    objects->typeText("Контрагенты");
    pick(*objects, *objects->cmbHasRow, "Суммовой учет");
    tick(*objects, *objects->chkAnalit);
    pick(*objects, *objects->cmbTypeSpr, "Контрагенты");
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "");
    const int idCounterparts = int(SelectOneValue(MainConnectionName, "SELECT Id FROM Type_oper WHERE Name = 'Контрагенты'").asInt64());
    ASSERT_GT(idCounterparts, 0);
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
    // The register opens from the page menu without a restart.
    openSection(*main, "Документы", "Магазин");
    EXPECT_EQ(text(boxes.take()), "");
    closeRegisterWindows();
    // Closed, the window opens again from its item.
    openSection(*main, "Настройка", "Объекты учета");
    ASSERT_EQ(openForm<TfrmTypeOperKart>(), objects);
    EXPECT_EQ(objects->qType_Oper.recordCount(), 2);
    objects->close();

    // 6. The kinds of movement of the object: goods received, shipped, sold
    // at the cash desk and given back there.
    openSection(*main, "Настройка", "Виды движения");
    auto* moves = openForm<TfrmMovesSet>();
    ASSERT_TRUE(moves) << text(boxes.take());
    for (const auto& [name, sign] :
         {std::pair<std::string, std::string>{"Приход товара", "+"}, {"Отгрузка", "-"}, {"Продажа", "-"},
          {"Возврат от покупателя", "+"}}) {
        SCOPED_TRACE(name);
        const bool cash = name == "Продажа" || name == "Возврат от покупателя";
        clickPopup(*moves->PopupMenu, "Добавить");
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbTypeMove")), sign);
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbIsInvoice")), "Накладная");
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbIdTypeSection")), "Магазин");
        clickInto("edtName")(*moves);
        moves->typeText(name);
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbIdShop")), "Магазин на Садовой");
        // The prices: the goods come in at the supplier's price typed on
        // the row, beside the accounting price of the price list; they
        // are sold at the accounting price.
        moves->pgc->setActivePage(moves->Page("Цены"));
        tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkUseCena1")));
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbTypeCena1")),
             cash ? "Учетная цена" : "Не заполнять");
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbCenaRound")), "До сотых");
        if (sign == "+") {
            moves->pgc->setActivePage(moves->Page("Цена розничная"));
            tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkUseCena2")));
            pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbTypeCena2New")), "Учетная цена");
            pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbCenaRound2")), "До сотых");
        }
        if (cash) {
            // A cash kind: every document of it is a receipt printed on
            // the register, a sale or a refund receipt.
            moves->pgc->setActivePage(moves->Page("ККМ"));
            pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbIsKKM")), "Всегда печатать");
            pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbKindChekKKM")),
                 sign == "-" ? "Продажа" : "Возврат");
            // The document keeps how each receipt was paid.
            tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkKKM_WRITEPAYLISTBYDOC")));
            // A scanned code picks its goods in the goods card.
            moves->pgc->setActivePage(moves->Page("Пакетный ввод"));
            pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbUSEAUTOSELECTBYBARCODE")),
                 "Использовать автоввод по штрих-коду");
        }
        // The counterparts are the other side: Insert on the list of the
        // allowed objects chooses them.
        moves->pgc->setActivePage(moves->Page("Допустимые корреспонденции"));
        responder().whenShown("TcsFormSpr").action([](Form& f) {
            downTo(f, dynamic_cast<DataGrid&>(*findControl(f, "grid")), "NAME", "Контрагенты");
        }).key(vk::Return);
        clickInto("CorrOperGrid")(*moves);
        moves->pressKey(vk::Insert);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbCorrOperDefault")), "Контрагенты");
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
        EXPECT_EQ(kind.Rows[0][2].asInt64(), 0);
        EXPECT_GT(kind.Rows[0][3].asInt64(), 0);
        // The administrator may use the new kind's register at once.
        const int rights = int(kind.Rows[0][3].asInt64());
        EXPECT_TRUE(main->User.HasRight(1, rights)) << rights << "\n" << main->User.Rights.Text();
    }
    moves->close();
    openSection(*main, "Товары", "Приход товара");
    EXPECT_EQ(text(boxes.take()), "");
    closeRegisterWindows();

    // 7. The main warehouse and the supplier, each in its reference.
    openSection(*main, "Справочники", "Аналитические справочники");
    auto* analytic = openForm<TfrmCommonSprList>();
    ASSERT_TRUE(analytic) << text(boxes.take());
    for (const auto& [kind, code, name] : {std::tuple<std::string, std::string, std::string>{"Склады", "1", "Основной склад"},
                                          {"Контрагенты", "П001", "ООО Поставщик"},
                                          {"Контрагенты", "К001", "Розничный покупатель"}}) {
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
    // Its sales price: Enter on its row opens the price card; the group keeps
    // its goods at the accounting price.
    auto retype = [](Form& f) {
        f.pressKey(vk::End);
        for (int i = 0; i < 10; ++i) f.pressKey(vk::Back);
    };
    responder()
        .whenShown("frmPriceEdit")
        .action([](Form& f) { EXPECT_EQ(f.caption(), "Молоко 1 л"); })
        .action(clickInto("N_0"))
        .action(retype)
        .type("89.90")
        .action(clickOn("BtnOk1"));
    downTo(*prices, *prices->grdPrice, "LABEL_ID", std::to_string(idLabel));
    prices->pressKey(vk::Return);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Cena_R FROM LabelCena WHERE IdLabel = :L AND IdShop = :S",
                             {{"L", idLabel}, {"S", idShop}})
                  .asDouble(),
              89.9);
    EXPECT_NEAR(prices->qPrice.fieldByName("LABELCENA_CENA_R").asFloat(), 89.9, 1e-9);
    prices->close();

    // 11. The card index of the object: the main warehouse is chosen at the
    // start and the name typed goes to its search. The card index lists the
    // stock cards of the warehouse, which the first receipt of the item
    // makes; until then the item is found in the price list of the group.
    responder()
        .whenShown("frmAskSection")
        .action([](Form& f) {
            // Both rows of the choice show whole.
            Control* panel = findControl(f, "pnlSection");
            Control* section = findControl(f, "SectionPanel");
            ASSERT_TRUE(panel && section);
            EXPECT_LE(section->top() + section->height(), panel->height());
            EXPECT_LE(section->left() + section->width(), panel->width());
            EXPECT_LE(panel->left() + panel->width(), f.width());
            EXPECT_LE(panel->top() + panel->height(), f.height());
        })
        .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cbObjects")), "Магазин"); })
        .action(clickInto("CodeEdit"))
        .type("1")
        .key(vk::Tab)
        .action(clickOn("btnOk"));
    openSection(*main, "Картотека", "Картотека");
    auto* kart = openForm<TfrmKart>();
    ASSERT_TRUE(kart) << text(boxes.take());
    EXPECT_EQ(kart->caption(), "Картотека <Магазин>  (1) - Основной склад. ");
    kart->setActiveControl(kart->grdKart);
    kart->typeText("молоко");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(kart->edtIncrementalSearch->text(), "МОЛОКО");
    EXPECT_EQ(kart->Kart.Query().recordCount(), 0);
    kart->close();

    // 12. The workstation's fiscal register (an ATOL register; the program
    // runs with the device simulators switched on): ticked on the register's
    // page of the equipment settings, its model chosen, its cashier password
    // typed, saved with Ok and the window closed, which sets the devices up
    // again.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    // The bar code scanner hangs on the workstation's third serial port.
    setenv("QUAXEL_HOME", (dir / "дом").c_str(), 1);
    std::ofstream(dir / "дом" / "Setting.ini") << "[SERIAL_PORTS]\nCOM3=" << scanner.device() << "\n";
    responder()
        .whenShown("frmEquipment")
        .action([](Form& f) {
            auto& eq = static_cast<TfrmEquipment&>(f);
            eq.bBtnEdit();
            eq.pcEquipment->setActivePage(dynamic_cast<TabSheet*>(eq.pnlScaner->parent()));
            tick(f, *eq.cbScaner);
            pick(f, *eq.plScaner.Port, "COM3");
            eq.pcEquipment->setActivePage(eq.tsCash);
            tick(f, *eq.cbCash);
            pick(f, *eq.cmbCashModel, "Феликс,FPrint (Атол)");
            // The bank's pin pad beside it.
            eq.pcEquipment->setActivePage(eq.tsPlatTerminal);
            tick(f, *eq.cbPlatTerminal);
            pick(f, *eq.cmbPlatTerminalModel, "Сбербанк (sbrf.all + pilot.dll)");
            eq.pcEquipment->setActivePage(eq.tsCash);
            f.setActiveControl(eq.edtCasherPassword);
        })
        .type("30")
        .action([](Form& f) { clickShown(static_cast<TfrmEquipment&>(f).BtnOk1); })
        .result(mr::Cancel);
    openSection(*main, "Настройка", "Настройка параметров внешнего оборудования");
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(MainShop && MainShop->Devices && MainShop->Devices->Cash);
    ASSERT_TRUE(MainShop->Devices->Cash->DeviceUse);
    auto& atol = dynamic_cast<qx::devices::FiscalDriverSimulator&>(*MainShop->Devices->Cash->Driver);
    ASSERT_TRUE(MainShop->Devices->BankTerminal && MainShop->Devices->BankTerminal->DeviceUse);
    ASSERT_TRUE(MainShop->Devices->Scaner && MainShop->Devices->Scaner->GetConnected())
        << MainShop->Devices->Scaner->DeviceUse << " " << MainShop->Devices->Scaner->Params.Port << "\n"
        << text(boxes.take()) << SelectOneValue(MainConnectionName, "SELECT FIRST 1 IsScaner || ':' || COALESCE(ScanerParams, '') FROM Equipment").asString();
    EXPECT_EQ(MainShop->Devices->BankTerminal->Model, 1);

    // The register's own references (its payment kinds among them) are
    // made from the designer of the additional references.
    openSection(*main, "Настройка", "Настройка дополнительных справочников");
    auto* designer = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(designer) << text(boxes.take());
    clickPopup(*designer->SprPopup1, "Формирование записей по системным справочникам");
    designer->close();
    // It says what it made, then what the structure check found.
    {
        const std::string told = text(boxes.take());
        EXPECT_EQ(told.rfind("Сформированы записи системных справочников: ", 0), 0u) << told;
        EXPECT_EQ(told.find("(новых: 0"), std::string::npos) << told;
        EXPECT_NE(told.find("\rПроверка структуры справочников: ошибок не найдено.\n"), std::string::npos) << told;
    }
    EXPECT_FALSE(CatalogueFields(ConnectionByName(MainConnectionName), "KKM_PAYLIST").empty());
    // The sale kind's page "ККМ" opened first: its list of allowed payment
    // kinds offers none yet (F2 shows the empty list, Escape leaves it). The
    // window stays open while the kinds are typed.
    openSection(*main, "Настройка", "Виды движения");
    auto* saleKinds = openForm<TfrmMovesSet>();
    ASSERT_TRUE(saleKinds);
    downTo(*saleKinds, *saleKinds->grdMoves, "NAME", "Продажа");
    clickPopup(*saleKinds->PopupMenu, "Изменить");
    saleKinds->pgc->setActivePage(saleKinds->Page("ККМ"));
    auto* allowed = dynamic_cast<TcsPanelFewCode*>(saleKinds->OptionControl("KKM_PAYLIST"));
    ASSERT_TRUE(allowed);
    int listedFirst = -1;
    responder()
        .whenShown("*")
        .action([&listedFirst](Form& f) {
            ASSERT_EQ(f.className(), "TcsFormSpr") << dumpForm(f);
            auto* grid = dynamic_cast<DataGrid*>(findControl(f, "grid"));
            ASSERT_TRUE(grid && grid->dataSource() && grid->dataSource()->dataSet()) << dumpForm(f);
            listedFirst = grid->dataSource()->dataSet()->recordCount();
        })
        .key(vk::Escape);
    saleKinds->setActiveControl(allowed->Edit());
    saleKinds->pressKey(vk::F2);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(listedFirst, 0);
    EXPECT_EQ(allowed->Edit()->text(), "");
    // Its payment kinds have their own item under the references, there at
    // once (the rights tree is made again and the administrator gets it).
    openSection(*main, "Справочники", "ККМ. Виды оплат для ККМ");
    auto* payKinds = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(payKinds) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    // Cash, as the register takes it, typed in the list's card.
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_CODE"))
        .type("НАЛ")
        .action(clickInto("E_NAME"))
        .type("Наличные")
        .action(clickInto("E_SHORTNAME"))
        .type("Наличные")
        .action(clickInto("E_MENUHOTKEY"))
        .type("F5")
        .action(clickOn("BtnOk1"));
    ASSERT_TRUE(payKinds->btnInsert->enabled());
    clickShown(payKinds->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    // The bank card beside it: a payment type of its own on the register,
    // no change given from it, charged on the bank's pin pad.
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_CODE"))
        .type("ПК")
        .action(clickInto("E_NAME"))
        .type("Банковская карта")
        .action(clickInto("E_SHORTNAME"))
        .type("Карта")
        // The same hot key as the cash: one choice pays with both at once.
        .action(clickInto("E_MENUHOTKEY"))
        .type("F5")
        .action([](Form& f) {
            auto* c = dynamic_cast<ComboBox*>(findControl(f, "B_KINDOFPAYKKM"));
            ASSERT_TRUE(c) << dumpForm(f);
            pick(f, *c, "Тип оплаты 1");
        })
        .action([](Form& f) { tick(f, dynamic_cast<CheckBox&>(*findControl(f, "CHB_ISLETINPUTMONEY"))); })
        .action([](Form& f) {
            pick(f, dynamic_cast<ComboBox&>(*findControl(f, "B_ISUSEPLATTERMINAL")), "Банковский терминал");
        })
        .action(clickOn("BtnOk1"));
    clickShown(payKinds->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    payKinds->close();
    {
        const TSelectedRows pays = SelectRows(
            MainConnectionName,
            "SELECT Code, ShortName, KindOfPayKKM, IsLetInputMoney, ISUSEPLATTERMINAL FROM KKM_PAYLIST ORDER BY Code");
        std::string got;
        for (const auto& row : pays.Rows) {
            for (const auto& v : row) got += Trim(v.asString()) + "|";
            got += "\n";
        }
        EXPECT_EQ(got, "НАЛ|Наличные|0|1|0|\nПК|Карта|1|0|1|\n");
    }
    // The sale kind takes its receipts' payments from that list: F2 again
    // on the kind's list of allowed payment kinds, in the window left open,
    // lists the kinds just typed; Enter on the cash kind.
    {
        responder().whenShown("*").action([](Form& f) { downToRow(f, "NAME", "Наличные"); }).key(vk::Return);
        saleKinds->setActiveControl(allowed->Edit());
        saleKinds->pressKey(vk::F2);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(allowed->Edit()->text(), "Наличные");
        // F2 again: the card marked with Space beside the cash kind.
        responder()
            .whenShown("*")
            .action([](Form& f) { downToRow(f, "NAME", "Банковская карта"); })
            .key(vk::Space)
            .key(vk::Return);
        saleKinds->pressKey(vk::F2);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(allowed->Edit()->text(), "Наличные, Банковская карта");
        clickOn("btnOk")(*saleKinds);
        EXPECT_EQ(text(boxes.take()), "");
        saleKinds->close();
        const std::string cashId = std::to_string(
            SelectOneValue(MainConnectionName, "SELECT Id FROM KKM_PAYLIST WHERE Code = 'НАЛ'").asInt64());
        const TOptionLines kindOptions(
            SelectOneValue(MainConnectionName, "SELECT SettingValues FROM Moves WHERE Name = 'Продажа'").asString());
        const std::string cardId = std::to_string(
            SelectOneValue(MainConnectionName, "SELECT Id FROM KKM_PAYLIST WHERE Code = 'ПК'").asInt64());
        EXPECT_EQ(kindOptions.ReadIdList("KKM_PAYLIST"), "," + cashId + "," + cardId + ",");
    }

    // A number field typed over: to its end, and everything rubbed out.
    auto retypeAll = [](Form& f) {
        f.pressKey(vk::End);
        for (int i = 0; i < 12; ++i) f.pressKey(vk::Back);
    };
    // 13. The first goods come in: ten packs from the supplier.
    openSection(*main, "Товары", "Приход товара");
    EXPECT_EQ(text(boxes.take()), "");
    TfrmReestr* incoming = openForm<TfrmReestr>();
    ASSERT_TRUE(incoming);
    responder()
        .whenShown("frmDoc")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlAnalit->CodeEdit()); })
        .type("1")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
        .type("П001")
        .key(vk::Tab)
        .action([](Form& f) { clickShown(static_cast<TfrmDoc&>(f).itemLargeKart); })
        .action(clickOn("BtnOk1"));
    // The goods card: Enter on the item opens its row, where the quantity
    // is typed.
    responder()
        .whenShown("frmDocLargeKart")
        .action([](Form& f) {
            auto& card = static_cast<TfrmDocLargeKart&>(f);
            f.setActiveControl(card.grdLAbel);
            qx::db::DataSet* goods = card.grdLAbel->dataSource() ? card.grdLAbel->dataSource()->dataSet() : nullptr;
            ASSERT_TRUE(goods && goods->active() && !goods->isEmpty()) << dumpForm(f);
        })
        .key(vk::Return)
        .key(vk::Escape);
    responder()
        .whenShown("frmDocRowKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).edtKol); })
        .action(retypeAll)
        .type("10")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).edtCena); })
        .action(retypeAll)
        .type("50")
        .action(clickOn("BtnOk1"));
    clickShown(incoming->nav->Buttons(nbInsert1));
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    const TSelectedRows received = SelectRows(MainConnectionName,
        "SELECT m.Status, d.Kol, d.Cena, m.Summa, d.Cena_R FROM Main m JOIN Doc d ON d.IdDoc = m.Id JOIN Moves k ON k.Id = m.IdMoves "
        "WHERE k.Name = 'Приход товара'");
    ASSERT_EQ(received.Rows.size(), 1u);
    EXPECT_EQ(received.Rows[0][1].asDouble(), 10);
    EXPECT_EQ(received.Rows[0][2].asDouble(), 50);
    EXPECT_EQ(received.Rows[0][3].asDouble(), 500);
    EXPECT_EQ(received.Rows[0][4].asDouble(), 89.9);
    // The document is posted from its register: its status becomes
    // "Чистовик" and the goods are in stock.
    EXPECT_EQ(received.Rows[0][0].asInt64(), 0);
    EXPECT_EQ(incoming->QueryReestr.recordCount(), 1);
    rightClickItem(*incoming, *incoming->grd, *incoming->SprPopup, "Изменение статуса документа на <Чистовик>");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SUM(KolTek) FROM Kart WHERE IdLabel = :L", {{"L", idLabel}}).asDouble(), 10);
    incoming->close();

    // 14. The sale: the register of the cash kind, a new receipt.
    openSection(*main, "Товары", "Продажа");
    EXPECT_EQ(text(boxes.take()), "");
    TfrmReestr* sales = openForm<TfrmReestr>();
    ASSERT_TRUE(sales);
    ASSERT_TRUE(sales->nav->Buttons(nbInsert1)->enabled());
    const size_t receipts = atol.Calls().size();
    std::string caption;
    responder()
        .whenShown("frmDoc")
        .action([&caption](Form& f) { caption = f.caption(); })
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlAnalit->CodeEdit()); })
        .type("1")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
        .type("К001")
        .key(vk::Tab)
        .action([](Form& f) { clickShown(static_cast<TfrmDoc&>(f).itemLargeKart); })
        .action(clickOn("BtnOk1"));
    // In the goods card the cashier scans the pack: it comes into the
    // receipt; Enter on it opens its row, where she types the quantity.
    responder()
        .whenShown("frmDocLargeKart")
        .action([this](Form& f) {
            auto& card = static_cast<TfrmDocLargeKart&>(f);
            f.setActiveControl(card.grdLAbel);
            scanner.answer("4601234567893\r").start();
            EXPECT_TRUE(waitFor([&card] { return card.Totals.TotalCountRow == 1; }));
            EXPECT_DOUBLE_EQ(card.Totals.TotalSumma.toDouble(), 89.9);
        })
        .key(vk::Return)
        .key(vk::Escape);
    responder()
        .whenShown("frmDocRowKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).edtKol); })
        .action(retypeAll)
        .type("2")
        .action(clickOn("BtnOk1"));
    // The payment: 100 by card, and 100 in cash for the rest (79.80); the
    // change is 20.20.
    std::string change;
    responder()
        .whenShown("frmAskChange")
        .action([](Form& f) { f.setActiveControl(payField(f, "Карта")); })
        .action(retypeAll)
        .type("100")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(payField(f, "Наличные")); })
        .action(retypeAll)
        .type("100")
        .key(vk::Tab)
        .action([&change](Form& f) { change = static_cast<TfrmAskChange&>(f).lblChange->caption(); })
        .action(clickOn("BtnOk"));
    clickShown(sales->nav->Buttons(nbInsert1));
    // The sale kind keeps its documents as drafts (its default): the
    // cashier is told the printed sale is not posted yet, and where that is set.
    EXPECT_EQ(text(boxes.take()), kPrintedDraft);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(caption, "Продажа, Ввод нового документа");
    EXPECT_EQ(change, "20 р.20 к.");
    // The pin pad charged the card's 100 (in kopecks) once.
    {
        auto* pinPad = dynamic_cast<qx::devices::SberServerSimulator*>(MainShop->Devices->BankTerminal->SberServer.get());
        ASSERT_TRUE(pinPad);
        EXPECT_EQ(std::count(pinPad->Trace.begin(), pinPad->Trace.end(), "SParam(Amount,10000)"), 1) << text(pinPad->Trace);
    }
    const TSelectedRows sold = SelectRows(MainConnectionName,
        "SELECT m.Id, m.Status, m.IsKKM, m.DateTime_KKM, d.Kol, d.Cena, m.Summa FROM Main m JOIN Doc d ON d.IdDoc = m.Id "
        "JOIN Moves k ON k.Id = m.IdMoves WHERE k.Name = 'Продажа'");
    ASSERT_EQ(sold.Rows.size(), 1u);
    EXPECT_EQ(sold.Rows[0][2].asInt64(), 1);
    EXPECT_FALSE(sold.Rows[0][3].isNull());
    EXPECT_EQ(sold.Rows[0][4].asDouble(), 2);
    EXPECT_EQ(sold.Rows[0][5].asDouble(), 89.9);
    EXPECT_EQ(sold.Rows[0][6].asDouble(), 179.8);
    {
        const TSelectedRows charges = SelectRows(MainConnectionName,
            "SELECT KindOper, Summa, ErrorCode FROM BANKTERMINALACTION WHERE IdDoc = :IdDoc",
            {{"IdDoc", static_cast<int>(sold.Rows[0][0].asInt64())}});
        ASSERT_EQ(charges.Rows.size(), 1u);
        EXPECT_EQ(charges.Rows[0][0].asInt64(), 1);
        EXPECT_EQ(charges.Rows[0][1].asDouble(), 100);
        EXPECT_EQ(charges.Rows[0][2].asInt64(), 0);
    }
    // Its payment is written back beside the register's marks: the card at
    // its 100, the cash counted at the rest of the sum, not at the money
    // tendered.
    const TSelectedRows paid = SelectRows(MainConnectionName,
        "SELECT p.Code, l.Summa FROM Main_KkmPayList l JOIN KKM_PAYLIST p ON p.Id = l.IdPay WHERE l.IdMain = :IdMain "
        "ORDER BY p.Code",
        {{"IdMain", static_cast<int>(sold.Rows[0][0].asInt64())}});
    {
        std::string got;
        for (const auto& row : paid.Rows) got += Trim(row[0].asString()) + "=" + row[1].asString() + ";";
        EXPECT_EQ(got, "НАЛ=79.8;ПК=100;");
    }
    // The register's marks on the document: its serial number and the
    // receipt's number.
    {
        const TSelectedRows marks = SelectRows(MainConnectionName,
            "SELECT TRIM(KKM_NKkm), TRIM(KKM_Pok) FROM Main WHERE Id = :IdMain",
            {{"IdMain", static_cast<int>(sold.Rows[0][0].asInt64())}});
        EXPECT_FALSE(Trim(marks.Rows[0][0].asString()).empty());
        EXPECT_FALSE(Trim(marks.Rows[0][1].asString()).empty());
    }
    // The receipt on the register: opened, the scanned pack registered, the
    // second one when the quantity was typed; the card's 100 handed to the
    // register as a payment of its own type, the 100 tendered in cash last,
    // from which it gives the change when it closes the receipt.
    std::vector<std::string> calls = atol.Calls();
    calls.erase(calls.begin(), calls.begin() + receipts);
    const std::vector<std::string> firstReceipt = {"продажа Молоко 1 л 1*89.90 отд.1", "продажа Молоко 1 л 1*89.90 отд.1",
                                                   "закрыт чек 1 сдача 20.20"};
    EXPECT_EQ(text(atol.Tape), text(firstReceipt)) << text(atol.Trace);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "OpenCheck"), 1) << text(calls);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Registration"), 2) << text(calls);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CloseCheck"), 1) << text(calls);
    // The card's part as a payment of its own type, the cash part with the
    // money tendered; the close takes the whole 200 and gives the change.
    {
        const auto lastRow = std::find(atol.Trace.rbegin(), atol.Trace.rend(), "Registration");
        const std::vector<std::string> tail(lastRow.base(), atol.Trace.end());
        EXPECT_EQ(text(tail), text({"Summ=100", "TypeClose=1", "Payment", "Summ=100", "TypeClose=0", "Payment", "GetStatus",
                                    "Summ=200", "CloseCheck"}));
    }
    // Posted from the register, the receipt takes the goods from stock.
    rightClickItem(*sales, *sales->grd, *sales->SprPopup, "Изменение статуса документа на <Чистовик>");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SUM(KolTek) FROM Kart WHERE IdLabel = :L", {{"L", idLabel}}).asDouble(), 8);
    // 15. The register fails in the middle of the next receipt (paper out
    // at its row): the cashier is told, the document carries no mark of a
    // printed receipt and stays a draft.
    atol.scriptResults("Registration", {-3807});
    const size_t before = atol.Calls().size();
    responder()
        .whenShown("frmDoc")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlAnalit->CodeEdit()); })
        .type("1")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
        .type("К001")
        .key(vk::Tab)
        .action([](Form& f) { clickShown(static_cast<TfrmDoc&>(f).itemLargeKart); })
        .result(mr::Cancel);
    responder()
        .whenShown("frmDocLargeKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocLargeKart&>(f).grdLAbel); })
        .key(vk::Return)
        .key(vk::Escape);
    responder()
        .whenShown("frmDocRowKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).edtKol); })
        .action(retypeAll)
        .type("1")
        .action(clickOn("BtnOk1"))
        .result(mr::Cancel);
    // The register's own window: paper out; the cashier gives the receipt up.
    std::string paperText;
    responder()
        .whenShown("frmPaperEof")
        .action([&paperText](Form& f) { paperText = dynamic_cast<Label&>(*findControl(f, "Msg")).text(); })
        .action(clickOn("BtnCancel1"));
    clickShown(sales->nav->Buttons(nbInsert1));
    EXPECT_EQ(paperText, "В ККМ закончилась бумага.\r" + PaperEofHint());
    EXPECT_EQ(text(boxes.take()),
              "Запись данных в локальную таблицу завершилась с ошибкой. Текст ошибки: Ошибка ККМ: Нет бумаги\n");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    // The row was refused by the register; nothing was closed on it.
    calls = atol.Calls();
    calls.erase(calls.begin(), calls.begin() + before);
    EXPECT_EQ(text(calls), text({"GetStatus", "SetMode", "OpenCheck", "Registration"}));
    EXPECT_EQ(text(atol.Tape), text(firstReceipt));
    // The document given up is not written; the first one alone is printed.
    const TSelectedRows afterFailure = SelectRows(MainConnectionName,
        "SELECT m.Id, m.IsKKM FROM Main m JOIN Moves k ON k.Id = m.IdMoves WHERE k.Name = 'Продажа' ORDER BY m.Id");
    ASSERT_EQ(afterFailure.Rows.size(), 1u);
    EXPECT_EQ(afterFailure.Rows[0][0].asInt64(), sold.Rows[0][0].asInt64());
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SUM(KolTek) FROM Kart WHERE IdLabel = :L", {{"L", idLabel}}).asDouble(), 8);
    sales->close();

    // The kind is switched to print its receipts once the document is
    // written; the register fails at the row of such a receipt: the
    // document stays written, without a printed mark, and the cashier is
    // told.
    // A box of the sale kind's card ticked on one of its pages and saved.
    auto tickOnSaleKind = [&](const std::string& page, const std::string& box) {
        openSection(*main, "Настройка", "Виды движения");
        auto* kinds = openForm<TfrmMovesSet>();
        ASSERT_TRUE(kinds);
        downTo(*kinds, *kinds->grdMoves, "NAME", "Продажа");
        clickPopup(*kinds->PopupMenu, "Изменить");
        kinds->pgc->setActivePage(kinds->Page(page));
        tick(*kinds, dynamic_cast<CheckBox&>(*findControl(*kinds, box)));
        clickOn("btnOk")(*kinds);
        EXPECT_EQ(text(boxes.take()), "");
        kinds->close();
    };
    tickOnSaleKind("ККМ", "chkKKM_PRINTCHECKAFTERCLOSE");
    openSection(*main, "Товары", "Продажа");
    sales = openForm<TfrmReestr>();
    ASSERT_TRUE(sales);
    atol.scriptResults("Registration", {-3807});
    const size_t beforeAfterClose = atol.Calls().size();
    responder()
        .whenShown("frmDoc")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlAnalit->CodeEdit()); })
        .type("1")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
        .type("К001")
        .key(vk::Tab)
        .action([](Form& f) { clickShown(static_cast<TfrmDoc&>(f).itemLargeKart); })
        .action(clickOn("BtnOk1"));
    responder()
        .whenShown("frmDocLargeKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocLargeKart&>(f).grdLAbel); })
        .key(vk::Return)
        .key(vk::Escape);
    responder()
        .whenShown("frmDocRowKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).edtKol); })
        .action(retypeAll)
        .type("3")
        .action(clickOn("BtnOk1"));
    // Paid before the receipt is printed: 300 in cash for 269.70.
    responder()
        .whenShown("frmAskChange")
        .action([](Form& f) { f.setActiveControl(payField(f, "Наличные")); })
        .action(retypeAll)
        .type("300")
        .key(vk::Tab)
        .action([&change](Form& f) { change = static_cast<TfrmAskChange&>(f).lblChange->caption(); })
        .action(clickOn("BtnOk"));
    responder().whenShown("frmPaperEof").action(clickOn("BtnCancel1"));
    clickShown(sales->nav->Buttons(nbInsert1));
    EXPECT_EQ(text(boxes.take()), "Ошибка при выводе чека на ККМ: Нет бумаги\n");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(change, "30 р.30 к.");
    calls = atol.Calls();
    calls.erase(calls.begin(), calls.begin() + beforeAfterClose);
    // The receipt the paper stopped before is given up first; this one is
    // opened, refused at its row and given up.
    EXPECT_EQ(text(calls), text({"GetStatus", "CancelCheck", "SetMode", "OpenCheck", "Registration", "CancelCheck"}));
    const TSelectedRows unprinted = SelectRows(MainConnectionName,
        "SELECT m.Status, m.IsKKM, m.DateTime_KKM, m.Summa FROM Main m JOIN Moves k ON k.Id = m.IdMoves "
        "WHERE k.Name = 'Продажа' ORDER BY m.Id");
    ASSERT_EQ(unprinted.Rows.size(), 2u);
    EXPECT_EQ(unprinted.Rows[1][0].asInt64(), 0);
    EXPECT_NE(unprinted.Rows[1][1].asIntOr(0), 1);
    EXPECT_TRUE(unprinted.Rows[1][2].isNull());
    EXPECT_DOUBLE_EQ(unprinted.Rows[1][3].asDouble(), 269.7);
    sales->close();

    // 16. A pack is brought back: a refund receipt of one row, from the
    // register of the refunds.
    openSection(*main, "Товары", "Возврат от покупателя");
    EXPECT_EQ(text(boxes.take()), "");
    TfrmReestr* refunds = openForm<TfrmReestr>();
    ASSERT_TRUE(refunds);
    const size_t beforeRefund = atol.Calls().size();
    const size_t tapeBefore = atol.Tape.size();
    responder()
        .whenShown("frmDoc")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlAnalit->CodeEdit()); })
        .type("1")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
        .type("К001")
        .key(vk::Tab)
        .action([](Form& f) { clickShown(static_cast<TfrmDoc&>(f).itemLargeKart); })
        .action(clickOn("BtnOk1"));
    responder()
        .whenShown("frmDocLargeKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocLargeKart&>(f).grdLAbel); })
        .key(vk::Return)
        .key(vk::Escape);
    responder()
        .whenShown("frmDocRowKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).edtKol); })
        .action(retypeAll)
        .type("1")
        .action(clickOn("BtnOk1"));
    // The money goes back in cash: the payment window offers the whole sum
    // in cash and the cashier takes it.
    responder().whenShown("frmAskChange").action(clickOn("BtnOk"));
    clickShown(refunds->nav->Buttons(nbInsert1));
    EXPECT_EQ(text(boxes.take()), kPrintedDraft);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    calls = atol.Calls();
    calls.erase(calls.begin(), calls.begin() + beforeRefund);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CloseCheck"), 1) << text(calls);
    EXPECT_EQ(text(std::vector<std::string>(atol.Tape.begin() + tapeBefore, atol.Tape.end())),
              text({"возврат Молоко 1 л 1*89.90 отд.1", "закрыт чек 2"}))
        << text(atol.Trace);
    const TSelectedRows refund = SelectRows(MainConnectionName,
        "SELECT m.IsKKM, d.Kol, m.Summa FROM Main m JOIN Doc d ON d.IdDoc = m.Id JOIN Moves k ON k.Id = m.IdMoves "
        "WHERE k.Name = 'Возврат от покупателя'");
    ASSERT_EQ(refund.Rows.size(), 1u);
    EXPECT_EQ(refund.Rows[0][0].asInt64(), 1);
    EXPECT_EQ(refund.Rows[0][1].asDouble(), 1);
    EXPECT_EQ(refund.Rows[0][2].asDouble(), 89.9);
    rightClickItem(*refunds, *refunds->grd, *refunds->SprPopup, "Изменение статуса документа на <Чистовик>");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SUM(KolTek) FROM Kart WHERE IdLabel = :L", {{"L", idLabel}}).asDouble(), 9);
    refunds->close();
    (void)atol;

    // 17. The kitchen's receipt printer on the network, served by the print
    // queue of this workstation: the queue's references are made from the
    // designer, the station and its printer typed in their lists.
    // The kitchen's network receipt printer, at the printers' own port 9100
    // when nothing else holds it.
    qx::test::EscPosNetPrinter kitchen(true, true);
    ASSERT_GT(kitchen.port(), 0);
    openSection(*main, "Настройка", "Настройка дополнительных справочников");
    designer = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(designer) << text(boxes.take());
    // Its choice dialog as it proposes it; the report names the three references.
    responder().whenShown("frmShopAnyTableSprCreate").key(vk::Return, shift::Ctrl);
    std::vector<std::string> printerSets;
    responder().whenShown("TfrmInfoMemo").action([&printerSets](Form& f) {
        printerSets = static_cast<TfrmInfoMemo&>(f).Memo->lines();
    }).result(mr::Ok);
    clickPopup(*designer->SprPopup1, "Формирование справочников для чековых принтеров");
    designer->close();
    EXPECT_EQ(text(boxes.take()), "Тест закончен. Ошибок не найдено\n");
    EXPECT_NE(std::find(printerSets.begin(), printerSets.end(),
                        "Добавлен справочник: Чековые принтеры. Справочник Принтеры"),
              printerSets.end())
        << text(printerSets);
    openSection(*main, "Справочники", "Чековые принтеры. Справочник Рабочие Станции");
    auto* stations = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(stations) << text(boxes.take());
    const std::string workstation = MainShop->ComputerName;
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_NAME"))
        .type("Касса 1")
        .action(clickInto("E_COMPUTERNAME"))
        .type(workstation)
        .action(clickOn("BtnOk1"));
    clickShown(stations->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    stations->close();
    openSection(*main, "Справочники", "Чековые принтеры. Справочник Принтеры");
    auto* printers = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(printers) << text(boxes.take());
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_NAME"))
        .type("Кухня")
        .action([](Form& f) {
            auto* c = dynamic_cast<ComboBox*>(findControl(f, "B_KINDINTERFACE"));
            ASSERT_TRUE(c) << dumpForm(f);
            pick(f, *c, "Ethernet");
        })
        .action(clickInto("E_ADDRESS"))
        .type(kitchen.address())
        .action([](Form& f) {
            // The station and the model from their lists (F2, Enter on the row).
            responder().whenShown("*").action([](Form& l) { downToRow(l, "NAME", "Касса 1"); }).key(vk::Return);
            auto* station = dynamic_cast<TcsPanelCode*>(findControl(f, "P_IDSTATION"));
            ASSERT_TRUE(station) << dumpForm(f);
            f.setActiveControl(station->CodeEdit());
            f.pressKey(vk::F2);
            responder()
                .whenShown("*")
                .action([](Form& l) { downToRow(l, "NAME", "Citizen CT-S300/310"); })
                .key(vk::Return);
            auto* model = dynamic_cast<TcsPanelCode*>(findControl(f, "P_IDMODEL"));
            ASSERT_TRUE(model) << dumpForm(f);
            f.setActiveControl(model->CodeEdit());
            f.pressKey(vk::F2);
        })
        .action(clickOn("BtnOk1"));
    clickShown(printers->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    printers->close();
    {
        const TSelectedRows printer = SelectRows(MainConnectionName,
            "SELECT TRIM(p.Name), p.KindInterface, TRIM(p.Address), TRIM(s.ComputerName), p.IdModel FROM Restaurant_Printers p "
            "JOIN Restaurant_Stations s ON s.Id = p.IdStation");
        ASSERT_EQ(printer.Rows.size(), 1u);
        EXPECT_EQ(printer.Rows[0][0].asString(), "Кухня");
        EXPECT_EQ(printer.Rows[0][1].asInt64(), 1);
        EXPECT_EQ(printer.Rows[0][2].asString(), kitchen.address());
        EXPECT_EQ(printer.Rows[0][3].asString(), workstation);
        EXPECT_EQ(printer.Rows[0][4].asInt64(), 1);
    }
    // The X report of the kitchen printer's shift from the register
    // administrator: a job of text through the queue, which the print server
    // of this workstation (started with the program, serving nothing until
    // now) prints on the network printer once.
    size_t cashPrinters = 0;
    responder()
        .whenShown("frmRstKKMMenu")
        .action([&cashPrinters](Form& f) { cashPrinters = static_cast<TfrmRstKKMMenu&>(f).Printers().size(); })
        .action(clickOn("btnOpenShift"))
        .action(clickOn("btnXReport"))
        .action(clickOn("btnExit"));
    openSection(*main, "Настройка", "Администратор ККМ");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(cashPrinters, 1u);
    auto serverState = [] {
        TfrmPrintQueue* w = PrintQueueWindow();
        TRstPrintThread* t = w ? w->PrintThread() : nullptr;
        if (!t) return std::string("no print server");
        const std::vector<TRstPrinterRow> rows = t->PrinterRows();
        return std::string(t->Serving() ? "serving" : "idle") + (rows.empty() ? std::string() : ": " + rows[0].State);
    };
    EXPECT_TRUE(waitFor([&kitchen] { return saleCuts(kitchen.printed()) >= 1; })) << serverState();
    EXPECT_TRUE(waitFor([] {
        return SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Restaurant_PrintQueue WHERE DateEnd IS NULL").asInt64() == 0;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(saleCuts(kitchen.printed()), 1u) << kitchen.printed();
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Restaurant_PrintQueue").asInt64(), 1);

    // A second print server on another computer serves the same station
    // (both name it); two more reports are queued while both look at the
    // queue: each is printed once, by one of them.
    {
        SelfTestProcess other = salePrintServerProcess(dir.path() / "second-server", workstation);
        ASSERT_TRUE(other.waitForFile("serving")) << other.output();
        responder()
            .whenShown("frmRstKKMMenu")
            .action(clickOn("btnXReport"))
            .action(clickOn("btnXReport"))
            .action(clickOn("btnExit"));
        openSection(*main, "Настройка", "Администратор ККМ");
        EXPECT_EQ(text(boxes.take()), "");
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_TRUE(waitFor([] {
            return SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Restaurant_PrintQueue WHERE DateEnd IS NULL")
                       .asInt64() == 0;
        })) << serverState();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(other.signalAndWait("stop", 600), 0) << other.output();
        EXPECT_EQ(saleCuts(kitchen.printed()), 3u) << kitchen.printed();
        EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Restaurant_PrintQueue WHERE Status = 0").asInt64(), 3);
    }

    // 18. The head office sends its goods and a delivery in an exchange
    // file, as one base to another: two goods items of the category with
    // their bar codes and prices, and the supplier's delivery of them into
    // the main warehouse, posted. The file names everything by the codes and
    // names typed above, the category and the group by the ids their lists
    // show.
    std::string categoryId, groupId;
    openSection(*main, "Настройка", "Категории ТМЦ");
    {
        auto* list = openForm<TfrmDefineSpr>();
        ASSERT_TRUE(list) << text(boxes.take());
        downTo(*list, *list->grdSpr, "NAME", "Продукты");
        categoryId = shownCell(*list->grdSpr, "ID");
        list->close();
    }
    openSection(*main, "Справочники", "Группы объектов материального учета");
    {
        auto* list = openForm<TfrmAnyTableSprList>();
        ASSERT_TRUE(list) << text(boxes.take());
        downTo(*list, *list->grd, "SHOPS_NAME", "Магазин на Садовой");
        groupId = shownCell(*list->grd, "SHOPS_ID");
        list->close();
    }
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_FALSE(categoryId.empty());
    ASSERT_FALSE(groupId.empty());
    const std::string today = FormatDateTime("dd.mm.yyyy", TDateTime::today());
    const fs::path fromOffice = dir.path() / "из офиса";
    fs::create_directories(fromOffice);
    const std::vector<std::string> officeFile = {
        "866",
        "REM Выгрузка головного офиса для магазина на Садовой",
        "<FROM IDOWNERBASE=1>",
        "<SEND DATEIMPORT FILENAME=Квитанция_Садовая.txt;HEADER=Квитанция %DATE о приеме файла %FILENAME;"
        "TRANSPORT=/usr/local/bin/office-send %SENDFILENAME>",
        "LABEL.CODE=1002;LABEL.IDCATEGORY=" + categoryId +
            ";LABEL.FULLNAME=Кефир 1 л;LABEL.ED=шт;LABEL.BARCODE=4601234567800;",
        "LABELCENA.IDLABEL=1002;LABELCENA.IDSHOP=" + groupId + ";LABELCENA.CENA_R=65.50;",
        "LABEL.CODE=1003;LABEL.IDCATEGORY=" + categoryId +
            ";LABEL.FULLNAME=Сметана 20% 400 г;LABEL.ED=шт;LABEL.BARCODE=4601234567817;",
        "LABELCENA.IDLABEL=1003;LABELCENA.IDSHOP=" + groupId + ";LABELCENA.CENA_R=112.40;",
        "MAIN.ID=1_501;MAIN.DATEDOC=" + today +
            ";MAIN.NDOC=ГО-501;MAIN.CODETYPE1=01;MAIN.CODESPR1=1;MAIN.CODETYPE2=02;MAIN.CODESPR2=П001;"
            "MAIN.NAMEMOVES=Приход товара;MAIN.STATUS=1;MAIN.COUNTROW=2;MAIN.PRIM=Поставка от головного офиса;",
        "DOC.IDLABEL=1002;DOC.KOL=12;DOC.CENA=40;",
        "DOC.IDLABEL=1003;DOC.KOL=6;DOC.CENA=80;",
        "</SEND DATEIMPORT>",
    };
    {
        std::ofstream out(fromOffice / "Садовая.TXT", std::ios::binary);
        for (const std::string& line : officeFile) out << qx::os::utf8ToCp866(line) << "\r\n";
    }
    // Картотека > "Импорт из TXT файла": the chooser, whose folder tree is
    // walked to the file; Down on the file list shows the file's first lines,
    // Enter takes it. The protocol is read and closed with Esc.
    std::vector<std::string> listed, protocol;
    std::string preview, protocolCaption;
    auto chooseTheFile = [&](bool walk) {
        responder().whenShown("frmSelectImportTextFile").action([&, walk](Form& f) {
            auto& chooser = static_cast<TfrmSelectImportTextFile&>(f);
            if (walk) walkFolderTree(f, *chooser.DirectoryListBox1, fromOffice);
            EXPECT_EQ(chooser.Folder(), fromOffice.string());
            listed = chooser.FileList->items();
            f.setActiveControl(chooser.FileList);
            f.pressKey(vk::Down);
            preview = chooser.memFile->text();
            f.pressKey(vk::Return);
        });
        responder().whenShown("TfrmInfoMemo").action([&](Form& f) {
            protocolCaption = f.caption();
            protocol = linesOf(static_cast<TfrmInfoMemo&>(f).Memo->text());
            f.pressKey(vk::Escape);
        });
    };
    chooseTheFile(true);
    openSection(*main, "Картотека", "Импорт из TXT файла");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(listed, std::vector<std::string>{"Садовая.TXT"});
    {
        // The preview: the file's lines after its code page, as written.
        const std::vector<std::string> shown = linesOf(preview);
        ASSERT_GE(shown.size(), 5u) << preview;
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 5),
                  std::vector<std::string>(officeFile.begin(), officeFile.begin() + 5));
    }
    const std::string receiptFile = (fs::path(MainShop->TempDir) / "Квитанция_Садовая.txt").lexically_normal().string();
    const std::string fileName = (fromOffice / "Садовая.TXT").string();
    EXPECT_EQ(protocolCaption, "Импорт из TXT файла: " + fileName + ". ");
    auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has(protocol, "Добавлено записей в номенклатурный справочник: 2")) << text(protocol);
    EXPECT_TRUE(has(protocol, "Изменено цен в прайсе: 2")) << text(protocol);
    EXPECT_TRUE(has(protocol, "Добавлено записей в таблицу Документы (MAIN): 1")) << text(protocol);
    EXPECT_TRUE(has(protocol, "Квитанция <" + receiptFile +
                                  "> записана и не отправлена: не задана программа отправки (ИМПОРТ/ImportTransportProgram)"))
        << text(protocol);
    EXPECT_EQ(std::count_if(protocol.begin(), protocol.end(), [](const std::string& l) { return l.rfind("*****", 0) == 0; }),
              0)
        << text(protocol);
    // The acknowledgement for the office stands in the receipts folder.
    EXPECT_TRUE(fs::is_regular_file(receiptFile)) << receiptFile;
    // The price list shows both items at their prices.
    openSection(*main, "Картотека", "Прайс");
    prices = openForm<TfrmPrice>();
    ASSERT_TRUE(prices) << text(boxes.take());
    for (const auto& [name, price] :
         {std::pair<std::string, std::string>{"Кефир 1 л", "65.50"}, {"Сметана 20% 400 г", "112.40"}}) {
        SCOPED_TRACE(name);
        downTo(*prices, *prices->grdPrice, "LABEL_FULLNAME", name);
        EXPECT_EQ(shownCell(*prices->grdPrice, "LABELCENA_CENA_R"), price);
    }
    prices->close();
    // The register of incoming goods: the office's delivery, posted.
    openSection(*main, "Товары", "Приход товара");
    incoming = openForm<TfrmReestr>();
    ASSERT_TRUE(incoming) << text(boxes.take());
    EXPECT_EQ(incoming->QueryReestr.recordCount(), 2);
    downTo(*incoming, *incoming->grd, "NDOC", "ГО-501");
    // Posted, as the milk's delivery: no status in its row, and the status
    // item of its popup menu takes it back to a draft.
    EXPECT_EQ(shownCell(*incoming->grd, "STATUS"), "");
    EXPECT_TRUE(has(popupItems(*incoming, *incoming->grd, *incoming->SprPopup),
                    "Изменение статуса документа на <Черновик>"));
    EXPECT_EQ(shownCell(*incoming->grd, "PRIM"), "Поставка от головного офиса");
    incoming->close();
    // The card index: their stock in the main warehouse.
    auto openCardIndex = [&] {
        responder()
            .whenShown("frmAskSection")
            .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cbObjects")), "Магазин"); })
            .action(clickInto("CodeEdit"))
            .type("1")
            .key(vk::Tab)
            .action(clickOn("btnOk"));
        openSection(*main, "Картотека", "Картотека");
        return openForm<TfrmKart>();
    };
    kart = openCardIndex();
    ASSERT_TRUE(kart) << text(boxes.take());
    for (const auto& [name, stock] : {std::pair<std::string, std::string>{"Кефир 1 л", "12"}, {"Сметана 20% 400 г", "6"}}) {
        SCOPED_TRACE(name);
        downTo(*kart, *kart->grdKart, "LABEL_FULLNAME", name);
        EXPECT_EQ(shownCell(*kart->grdKart, "KART_KOLTEK"), stock);
    }
    kart->close();
    EXPECT_EQ(text(boxes.take()), "");
    // The same file again, from the folder the chooser remembers: nothing
    // is added, and the protocol says what it did instead.
    chooseTheFile(false);
    openSection(*main, "Картотека", "Импорт из TXT файла");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    // The goods and their prices stand as they are; the delivery is
    // written over in place, its rows given again.
    for (const std::string& line : protocol) {
        EXPECT_EQ(line.find("номенклатурн"), std::string::npos) << text(protocol);
        EXPECT_EQ(line.find("цен в прайсе"), std::string::npos) << text(protocol);
        EXPECT_EQ(line.find("Добавлено записей в таблицу Документы"), std::string::npos) << text(protocol);
        EXPECT_NE(line.rfind("*****", 0), 0u) << text(protocol);
    }
    EXPECT_TRUE(has(protocol, "Обновлено записей в таблице Документы (MAIN): 1")) << text(protocol);
    openSection(*main, "Товары", "Приход товара");
    incoming = openForm<TfrmReestr>();
    ASSERT_TRUE(incoming) << text(boxes.take());
    EXPECT_EQ(incoming->QueryReestr.recordCount(), 2);
    incoming->close();
    kart = openCardIndex();
    ASSERT_TRUE(kart) << text(boxes.take());
    EXPECT_EQ(kart->Kart.Query().recordCount(), 3);
    downTo(*kart, *kart->grdKart, "LABEL_FULLNAME", "Кефир 1 л");
    EXPECT_EQ(shownCell(*kart->grdKart, "KART_KOLTEK"), "12");
    kart->close();
    EXPECT_EQ(text(boxes.take()), "");

    // 19. The bonus programme at the cash desk. The station registers at the
    // bonus server, a server on this computer whose address is typed into
    // the window, and asks whether it answers.
    TBonusServerPeer bonusServer(false);
    std::string registered, answered;
    responder().whenShown("frmBonusStation").action([&](Form& f) {
        auto& station = static_cast<TfrmBonusStation&>(f);
        f.setActiveControl(station.cmbAddress);
        station.cmbAddress->setText("");
        f.typeText(bonusServer.address());
        EXPECT_EQ(station.cmbAddress->text(), bonusServer.address());
        clickShown(station.btnRegister);
        registered = station.lblResult->caption();
        clickShown(station.btnPing);
        answered = station.lblResult->caption();
        clickShown(station.btnClose);
    });
    openSection(*main, "Настройка", "Регистрация станции на сервере бонусов");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(registered, "Станция \"" + MainShop->ComputerName + "\" зарегистрирована на сервере");
    EXPECT_EQ(answered, "Связь есть. Сервер: Симулятор сервера бонусов, версия 1.0");
    // A customer's card: F5 in the card editor, its code, bar code and
    // holder typed, F2 saves it on the server.
    const std::string cardCode = "5001", cardBarCode = "2000000050017";
    openSection(*main, "Картотека", "Бонусные карты");
    auto* cards = openForm<TfmQuaxelBsCardEditor>();
    ASSERT_TRUE(cards) << text(boxes.take());
    EXPECT_EQ(cards->caption(), "Редактор карт Нет данных для показа");
    cards->pressKey(vk::F5);
    EXPECT_EQ(cards->caption(), "Новая карточка");
    for (const auto& [edit, typed] : {std::pair<std::string, std::string>{"edCCode", cardCode},
                                      {"edCBarCode", cardBarCode},
                                      {"edCSurName", "Соколова"},
                                      {"edCFIRSTNAME", "Елена"}}) {
        clickInto(edit)(*cards);
        cards->typeText(typed);
    }
    cards->pressKey(vk::F2);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(cards->caption(), "Редактор карт Карта №" + cardCode);
    EXPECT_EQ(cards->edCSurName->text(), "Соколова");
    EXPECT_EQ(cards->edCCARDSTATE->text(), "Активирована");
    cards->close();
    // The sale kind works with the bonus programme ("Расчет цен и скидки").
    tickOnSaleKind("Расчет цен и скидки", "chkUSEQUAXELBONUS");
    // A receipt of a pack of the office's kefir: OK asks for the card, the
    // cashier scans it, the holder and what may be spent show, F10 takes it
    // without spending; the rest is paid in cash.
    openSection(*main, "Товары", "Продажа");
    sales = openForm<TfrmReestr>();
    ASSERT_TRUE(sales) << text(boxes.take());
    const size_t tapeBeforeBonus = atol.Tape.size();
    responder()
        .whenShown("frmDoc")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlAnalit->CodeEdit()); })
        .type("1")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
        .type("К001")
        .key(vk::Tab)
        .action([](Form& f) { clickShown(static_cast<TfrmDoc&>(f).itemLargeKart); })
        .action(clickOn("BtnOk1"));
    responder()
        .whenShown("frmDocLargeKart")
        .action([](Form& f) {
            auto& card = static_cast<TfrmDocLargeKart&>(f);
            downTo(f, *card.grdLAbel, "LABEL_FULLNAME", "Кефир 1 л");
        })
        .key(vk::Return)
        .key(vk::Escape);
    responder()
        .whenShown("frmDocRowKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).edtKol); })
        .action(retypeAll)
        .type("1")
        .action(clickOn("BtnOk1"));
    std::string holder, canSpendCaption, canSpend, available;
    bool canSpendShown = false;
    responder().whenShown("frmQuaxelBonus").action([&, this](Form& f) {
        auto& d = static_cast<TfrmQuaxelBonus&>(f);
        scanner.answer(cardBarCode + "\r").start();
        // The card read, its programme's figures in.
        EXPECT_TRUE(waitFor([&d] { return !d.edtSURNAME->text().empty() && d.btnOk->enabled(); }))
            << d.lblMessage->caption();
        holder = d.edtSURNAME->text() + " " + d.edtFirstName->text();
        canSpendShown = d.lblCanPay->visible() && d.edtBonusPay->visible();
        canSpendCaption = d.lblCanPay->caption();
        canSpend = d.edtBonusPay->text();
        available = d.edtBonus->text();
        f.pressKey(vk::F10);
    });
    responder()
        .whenShown("frmAskChange")
        .action([](Form& f) { f.setActiveControl(payField(f, "Наличные")); })
        .action(retypeAll)
        .type("100")
        .key(vk::Tab)
        .action([&change](Form& f) { change = static_cast<TfrmAskChange&>(f).lblChange->caption(); })
        .action(clickOn("BtnOk"));
    clickShown(sales->nav->Buttons(nbInsert1));
    EXPECT_EQ(text(boxes.take()), kPrintedDraft);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(holder, "Соколова Елена");
    EXPECT_EQ(available, "0.00");
    EXPECT_TRUE(canSpendShown);
    EXPECT_EQ(canSpendCaption, "Можно потратить");
    EXPECT_EQ(canSpend, "0.00");
    EXPECT_EQ(change, "34 р.50 к.");
    // The receipt opens with the programme's block: 5 % of 65.50 accrued,
    // as the server registered the sale.
    EXPECT_EQ(text(std::vector<std::string>(atol.Tape.begin() + long(tapeBeforeBonus), atol.Tape.end())),
              text({"текст ********************", "текст  Бонусная программа", "текст Доступно:       0.00",
                    "текст Списано:        0.00", "текст Начислено:      3.28", "текст Остаток:        3.28",
                    "текст ********************", "продажа Кефир 1 л 1*65.50 отд.1", "закрыт чек 3"}))
        << text(atol.Trace);
    // Posted from its register, as the first sale.
    downTo(*sales, *sales->grd, "SUMMA", "65.5");
    rightClickItem(*sales, *sales->grd, *sales->SprPopup, "Изменение статуса документа на <Чистовик>");
    EXPECT_EQ(text(boxes.take()), "");
    sales->close();
    // The card found again by its code shows the bonus the sale accrued.
    openSection(*main, "Картотека", "Бонусные карты");
    cards = openForm<TfmQuaxelBsCardEditor>();
    ASSERT_TRUE(cards) << text(boxes.take());
    cards->pgFind->setActivePage(cards->tsFindByCode);
    clickInto("edFindCode")(*cards);
    cards->typeText(cardCode);
    cards->pressKey(vk::Return);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(cards->caption(), "Редактор карт Карта №" + cardCode);
    EXPECT_EQ(cards->edCSurName->text(), "Соколова");
    EXPECT_EQ(dynamic_cast<Edit&>(*findControl(*cards, "edCBonus")).text(), "3.28");
    cards->close();
    // A second pack on the same card: the bonus is spent (as much as the
    // programme lets the receipt take), and the rest accrues anew.
    openSection(*main, "Товары", "Продажа");
    sales = openForm<TfrmReestr>();
    ASSERT_TRUE(sales) << text(boxes.take());
    const size_t tapeBeforeSpend = atol.Tape.size();
    responder()
        .whenShown("frmDoc")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlAnalit->CodeEdit()); })
        .type("1")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
        .type("К001")
        .key(vk::Tab)
        .action([](Form& f) { clickShown(static_cast<TfrmDoc&>(f).itemLargeKart); })
        .action(clickOn("BtnOk1"));
    responder()
        .whenShown("frmDocLargeKart")
        .action([](Form& f) {
            auto& card = static_cast<TfrmDocLargeKart&>(f);
            downTo(f, *card.grdLAbel, "LABEL_FULLNAME", "Кефир 1 л");
        })
        .key(vk::Return)
        .key(vk::Escape);
    responder()
        .whenShown("frmDocRowKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).edtKol); })
        .action(retypeAll)
        .type("1")
        .action(clickOn("BtnOk1"));
    responder().whenShown("frmQuaxelBonus").action([&, this](Form& f) {
        auto& d = static_cast<TfrmQuaxelBonus&>(f);
        scanner.answer(cardBarCode + "\r").start();
        EXPECT_TRUE(waitFor([&d] { return !d.edtSURNAME->text().empty() && d.btnOk->enabled(); }))
            << d.lblMessage->caption();
        canSpend = d.edtBonusPay->text();
        available = d.edtBonus->text();
        f.pressKey(vk::F10);
    });
    responder()
        .whenShown("frmAskChange")
        .action([](Form& f) { f.setActiveControl(payField(f, "Наличные")); })
        .action(retypeAll)
        .type("100")
        .key(vk::Tab)
        .action([&change](Form& f) { change = static_cast<TfrmAskChange&>(f).lblChange->caption(); })
        .action(clickOn("BtnOk"));
    clickShown(sales->nav->Buttons(nbInsert1));
    EXPECT_EQ(text(boxes.take()), kPrintedDraft);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(available, "3.28");
    EXPECT_EQ(canSpend, "3.28");
    EXPECT_EQ(change, "37 р.78 к.");
    EXPECT_EQ(text(std::vector<std::string>(atol.Tape.begin() + long(tapeBeforeSpend), atol.Tape.end())),
              text({"текст ********************", "текст  Бонусная программа", "текст Доступно:       3.28",
                    "текст Списано:        3.28", "текст Начислено:      3.11", "текст Остаток:        3.11",
                    "текст ********************", "продажа Кефир 1 л 1*65.50 отд.1", "закрыт чек 4"}))
        << text(atol.Trace);
    sales->close();
    // The card's movement: the server holds both sales of the card, the
    // first accruing, the second spending and accruing; the card editor
    // shows what is left.
    {
        const int cardId = bonusServer.cardIdByCode(cardCode);
        std::vector<std::string> moves;
        for (const TBonusServerPeer::Sale& sale : bonusServer.sales())
            if (sale.CardId == cardId) moves.push_back(sale.Accrued.toFixed(2));
        EXPECT_EQ(moves, (std::vector<std::string>{"3.28", "3.11"}));
    }
    openSection(*main, "Картотека", "Бонусные карты");
    cards = openForm<TfmQuaxelBsCardEditor>();
    ASSERT_TRUE(cards) << text(boxes.take());
    cards->pgFind->setActivePage(cards->tsFindByCode);
    clickInto("edFindCode")(*cards);
    cards->typeText(cardCode);
    cards->pressKey(vk::Return);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(dynamic_cast<Edit&>(*findControl(*cards, "edCBonus")).text(), "3.11");
    cards->close();

    // 20. The trade period is closed on the day after the sale. First the
    // object of accounting of the opening balances, kept in money only, and
    // its kind of movement, which brings the shop's goods in from it.
    openSection(*main, "Настройка", "Объекты учета");
    {
        auto* rest = openForm<TfrmTypeOperKart>();
        ASSERT_TRUE(rest) << text(boxes.take());
        clickPopup(*rest->PopupMenu, "Добавить");
        clickInto("edtCode")(*rest);
        rest->typeText("03");
        clickInto("edtName")(*rest);
        rest->typeText("Остаток на начало периода");
        pick(*rest, *rest->cmbHasRow, "Суммовой учет");
        clickOn("btnOk")(*rest);
        EXPECT_EQ(text(boxes.take()), "");
        rest->close();
    }
    const std::string restName = "Остаток на начало периода";
    openSection(*main, "Настройка", "Виды движения");
    {
        auto* kinds = openForm<TfrmMovesSet>();
        ASSERT_TRUE(kinds) << text(boxes.take());
        clickPopup(*kinds->PopupMenu, "Добавить");
        pick(*kinds, dynamic_cast<ComboBox&>(*findControl(*kinds, "cmbTypeMove")), "+");
        pick(*kinds, dynamic_cast<ComboBox&>(*findControl(*kinds, "cmbIsInvoice")), "Накладная");
        pick(*kinds, dynamic_cast<ComboBox&>(*findControl(*kinds, "cmbIdTypeSection")), "Магазин");
        clickInto("edtName")(*kinds);
        kinds->typeText(restName);
        pick(*kinds, dynamic_cast<ComboBox&>(*findControl(*kinds, "cmbIdShop")), "Магазин на Садовой");
        kinds->pgc->setActivePage(kinds->Page("Допустимые корреспонденции"));
        responder().whenShown("TcsFormSpr").action([restName](Form& f) {
            downTo(f, dynamic_cast<DataGrid&>(*findControl(f, "grid")), "NAME", restName);
        }).key(vk::Return);
        clickInto("CorrOperGrid")(*kinds);
        kinds->pressKey(vk::Insert);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        pick(*kinds, dynamic_cast<ComboBox&>(*findControl(*kinds, "cmbCorrOperDefault")), restName);
        clickOn("btnOk")(*kinds);
        boxes.take();
        kinds->close();
    }
    const TSelectedRows restKind =
        SelectRows(MainConnectionName, "SELECT Id, TypeMove, IdTypeSection FROM Moves WHERE Name = :N", {{"N", restName}});
    ASSERT_EQ(restKind.Rows.size(), 1u);
    EXPECT_EQ(restKind.Rows[0][2].asInt64(), idObject);
    // What the closing must carry over: the sale's day and the stock.
    const TDateTime saleDay =
        SelectOneValue(MainConnectionName, "SELECT m.DateDoc FROM Main m JOIN Moves k ON k.Id = m.IdMoves WHERE k.Name = 'Продажа' "
                                           "AND m.Status = 1")
            .asDateTime()
            .datePart();
    const double stock = SelectOneValue(MainConnectionName, "SELECT SUM(KolTek) FROM Kart").asDouble();
    ASSERT_GT(stock, 0);
    const std::string newStart = FormatDateTime("dd.mm.yyyy", saleDay + 1.0);
    // The closing's window: the date typed on its first page; the object and
    // the kind of the balances chosen from their lists (F2, Insert) on the
    // second; the drafts the register left behind may go with the period.
    // The test run first ("Проверка возможности закрытия"), then the
    // closing itself, each from the window filled as below.
    auto fillTheClosing = [&newStart, restName](TfrmShopSeasonClosingKart& k) {
        k.setActiveControl(k.dtpNewDate);
        k.pressKey(vk::End);
        for (int i = 0; i < 12; ++i) k.pressKey(vk::Back);
        k.typeText(newStart);
        k.pressKey(vk::Tab);
        auto choose = [restName] {
            responder().whenShown("*").action([restName](Form& l) { downToRow(l, "NAME", restName); }).key(vk::Return);
        };
        k.pgMain->setActivePage(k.tsDocs);
        // (Opened a second time the window keeps what the first run took.)
        if (k.pnlIDTYPEOPERREST->IdValue() <= 0) {
            choose();
            k.setActiveControl(k.pnlIDTYPEOPERREST->CodeEdit());
            k.pressKey(vk::F2);
        }
        EXPECT_EQ(k.pnlIDTYPEOPERREST->IdValue() > 0, true) << dumpForm(k);
        k.pgMain->setActivePage(k.tsSettings);
        if (!k.chbLETSTATUS0DOCINARC->checked()) tick(k, *k.chbLETSTATUS0DOCINARC);
        if (!Trim(k.grdLISTIDMOVESREST->GetListId()).empty()) return;
        // The kinds: ticked (Space) in the tree of the list and taken with Ok.
        k.pgMain->setActivePage(k.tsDocs);
        responder().whenShown("TfrmSetUser").action([restName](Form& l) {
            auto& kinds = static_cast<TfrmSetUser&>(l);
            TreeNode* node = treeNodeOf(*kinds.csDbTreeView1, restName);
            ASSERT_TRUE(node) << dumpForm(l);
            kinds.csDbTreeView1->setSelected(node);
            l.setActiveControl(kinds.csDbTreeView1);
            l.pressKey(vk::Space, shift::None, U' ');
            clickShown(kinds.BtnOk1);
        });
        k.setActiveControl(k.grdLISTIDMOVESREST);
        k.pressKey(vk::Insert);
        k.pgMain->setActivePage(k.tsSettings);
    };
    responder().whenShown("frmShopSeasonClosingKart").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmShopSeasonClosingKart&>(f);
        fillTheClosing(k);
        clickShown(k.btnTest);
    });
    openSection(*main, "Настройка", "Закрытие периода");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()),
              text({"Обработка закончена: ошибок, мешающих закрыть период на дату " + newStart + ", нет"}));
    EXPECT_FALSE(app().terminated());
    responder().whenShown("frmShopSeasonClosingKart").action([&](Form& f) {
        auto& k = dynamic_cast<TfrmShopSeasonClosingKart&>(f);
        fillTheClosing(k);
        clickShown(k.BtnOk);
    });
    openSection(*main, "Настройка", "Закрытие периода");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), text({"Период закрыт. Новая дата начала периода: " + newStart}));
    // The program ends after a real closing.
    EXPECT_TRUE(app().terminated());
    main->close();
    if (TfrmMain* f = main.get()) f->free();
    app().reset();
    app().setMode(InteractionMode::Scripted);

    // Started again, the enterprise offered is taken with Ok and the
    // administrator logs in with his password.
    responder().whenShown("frmSelectBase").action(clickOn("BtnOk1"));
    responder().whenShown("TUserPasswordDlg").type("ADMIN").key(vk::Return).type("первый-1").key(vk::Return);
    main = app().createForm<TfrmMain>("frmMain");
    main->RunMode = TRunMode::Desktop;
    app().setMainForm(main.get());
    main->show();
    ASSERT_EQ(main->StartResult, TStartResult::Started) << main->FailureText << "\n" << text(boxes.take());
    ASSERT_TRUE(main->User.IsLogged) << text(boxes.take());
    EXPECT_EQ(responder().pendingScripts(), 0u);
    boxes.take();
    // The register of the balances' kind shows the balance document of the
    // sale's day with its row; receipt and sale are gone from theirs.
    openSection(*main, "Товары", restName);
    {
        auto* balances = openForm<TfrmReestr>();
        ASSERT_TRUE(balances) << text(boxes.take());
        ASSERT_EQ(balances->QueryReestr.recordCount(), 1) << balances->QueryReestr.SqlText();
        EXPECT_EQ(balances->QueryReestr.fieldByName("DATEDOC").asDateTime().datePart(), saleDay);
        const int idBalance = balances->QueryReestr.fieldByName("ID").asInteger();
        EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SUM(Kol) FROM Doc WHERE IdDoc = :Id", {{"Id", idBalance}})
                      .asDouble(),
                  stock);
        balances->close();
    }
    for (const std::string kind : {"Приход товара", "Продажа"}) {
        SCOPED_TRACE(kind);
        openSection(*main, "Товары", kind);
        auto* old = openForm<TfrmReestr>();
        ASSERT_TRUE(old) << text(boxes.take());
        EXPECT_EQ(old->QueryReestr.recordCount(), 0);
        old->close();
    }
    // The card index keeps the stock.
    responder()
        .whenShown("frmAskSection")
        .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cbObjects")), "Магазин"); })
        .action(clickInto("CodeEdit"))
        .type("1")
        .key(vk::Tab)
        .action(clickOn("btnOk"));
    openSection(*main, "Картотека", "Картотека");
    {
        auto* kart = openForm<TfrmKart>();
        ASSERT_TRUE(kart) << text(boxes.take());
        // The milk and the two items of the head office.
        ASSERT_EQ(kart->Kart.Query().recordCount(), 3);
        double kept = 0;
        for (kart->Kart.Query().first(); !kart->Kart.Query().eof(); kart->Kart.Query().next())
            kept += kart->Kart.Query().fieldByName("KART_KOLTEK").asFloat();
        EXPECT_EQ(kept, stock);
        kart->close();
    }
    EXPECT_EQ(text(boxes.take()), "");

    // Each window on the way showed its texts whole.
    EXPECT_TRUE(checker->misfits().empty()) << qx::test::fits::joined(checker->misfits());
    EXPECT_TRUE(checker->unreadable().empty()) << qx::test::fits::joined(checker->unreadable());
}

// The second print server of the walk above; it runs only when the walk
// starts it.
TEST(FirstSalePrintServerProcess, ServesTheStationsQueueUntilToldToStop) {
    const char* folder = std::getenv("QX_SALE_PRINT_SERVER_DIR");
    if (!folder) GTEST_SKIP() << "started by the first-sale walk only";
    const fs::path dir = folder;
    SetMessageHandler([](const MessageRequest&) { return 2; });
    qx::db::ConnectParams p;
    p.database = std::getenv("QX_SALE_PRINT_SERVER_DB");
    p.user = std::getenv("QX_SALE_PRINT_SERVER_USER");
    p.password = std::getenv("QX_SALE_PRINT_SERVER_PASSWORD");
    TPrintServerSettings settings;
    settings.CheckIntervalMs = 50;
    ASSERT_TRUE(StartPrintQueueServer(p, std::getenv("QX_SALE_PRINT_SERVER_STATION"), settings, dir.string()));
    ASSERT_TRUE(PrintQueueWindow() && PrintQueueWindow()->PrintThread() && PrintQueueWindow()->PrintThread()->Serving());
    std::ofstream(dir / "serving") << "serving";
    for (int i = 0; i < 2400 && !fs::exists(dir / "stop"); ++i) {
        app().processMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_GT(PrintQueueWindow()->PrintThread()->PassCount(), 1);
    StopPrintQueueServer();
    app().processMessages();
}

} // namespace first_sale
} // namespace
