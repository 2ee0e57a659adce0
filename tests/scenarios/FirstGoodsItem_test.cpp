// A new enterprise set up to its first goods item, as a person does it at
// the program's windows: from an empty home the program starts, the
// administrator gives himself his first password, makes a second user,
// a group of objects of accounting, an object of accounting of kind goods,
// the kinds of movement, a counterpart, a goods group and a goods item with
// its unit, bar code and sales price, and opens the card index of the object.
// The first working day follows: a receipt entered and posted from its
// register, its print form (the program's goods invoice, added in the
// print-form set-up and bound to the kind) previewed and saved as PDF, a
// second print form whose dialog asks a date and a number filled key by key
// and its preview saved as PDF, a
// shipment refused above the stock and one posted within it, a reserving
// order, the export of a register's list, un-posting and deleting.
// At the end the second user logs in with her own password.
//
// Every step goes through the windows the main menu opens: keys typed into
// the focused control and clicks on buttons and menu items. The database is
// read only to check what the windows wrote.

#include "scenarios/ScenarioSteps.h"
#include "analysis/Workbook.h"
#include "analysis/csExcel.h"
#include "documents/DocumentSettings.h"
#include "reports/objects/frBDEDataset.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "equipment/csCash.h"
#include "equipment/csPlatTerminal.h"
#include "equipment/csScaner.h"
#include "equipment/frmEquipment.h"
#include "documents/DocHeaderWrite.h"
#include "documents/Reestr.h"
#include "documents/ShopDocPost.h"
#include "core/data/csDBQuery.h"
#include "core/data/CommonSql.h"
#include "documents/csDocument.h"
#include "platform/db/LocalTable.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/DocRowKart.h"
#include "documents/forms/FrmDoc.h"
#include "reports/forms/ReportKartMoves.h"
#include "reports/forms/ReportLabel.h"
#include "reports/SelReport.h"
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/frmCube.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "payments/PlatByDocForm.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"
#include "goods/GoodsInfoMoves.h"
#include "goods/Kart.h"
#include "platform/devices/AutomationDriver.h"
#include "platform/devices/FiscalDriverSimulators.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeView.h"
#include "prices/Cennics.h"
#include "prices/FrmPrice.h"
#include "references/AnyTableList.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/InfoMemo.h"
#include "platform/value/FieldText.h"
#include "references/CommonSprListForm.h"
#include "references/DesignerWindow.h"
#include "shell/EditUser.h"
#include "shell/EnterpriseDatabase.h"
#include "shell/EnterpriseSetup.h"
#include "shell/MachineSettings.h"
#include "platform/os/IniFile.h"
#include "support/BuildPaths.h"
#include "support/FakeClock.h"
#include "support/FirebirdServer.h"
#include "shell/MainForm.h"
#include "shell/MakeUser.h"
#include "shell/PageMenu.h"
#include "shell/ProgramStart.h"
#include "shell/RightsWindows.h"
#include "support/PopupClick.h"
#include "support/QtTestEnvironment.h"
#include "support/TempDir.h"
#include "shell/qt/TextFitWalk.h"
#include "trade/forms/ModelCalcPanelSetting.h"
#include "trade/forms/MovesSet.h"
#include "core/report/Preview.h"
#include "core/data/ReportVariables.h"
#include "core/report/Report.h"
#include "platform/ui/qt/QtFileDialog.h"
#include "reports/PrintFormSetting.h"
#include "script/editor/uFrmDebugger.h"
#include "script/host/ScriptSetting.h"
#include "script/host/csTreeDbPanel.h"
#include "ui/grids/BDBGrid.h"
#include "support/ReportPages.h"
#include "trade/core/Shop.h"
#include "trade/forms/TypeOperKart.h"
#include "ui/base/csDbTreeView.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csListIdGrid.h"
#include "goods/ShopLabelPanelCode.h"
#include "goods/ShopSprPanelCode.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SettingsEditor.h"
#include "ui/grids/qxDbGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <set>
#include <tuple>
#include <string>
#include <vector>
#include <chrono>
#include <thread>


namespace fs = std::filesystem;
using namespace qx::ui;

namespace {

using namespace qx::test::scenario;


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

// The card index's record of the goods item of that name.
bool toGoodsRow(qx::db::DataSet& cards, const std::string& name) {
    for (cards.first(); !cards.eof(); cards.next())
        if (Trim(cards.fieldByName("LABEL_FULLNAME").asString()) == name) return true;
    return false;
}

// Once the save dialog is up: its file name typed key by key, then Enter.
void typeIntoFileDialog(const std::string& name) {
    QTimer::singleShot(0, [name] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
        if (!dialog) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!edit) {
            ADD_FAILURE() << "no file name in the dialog";
            QMetaObject::invokeMethod(dialog, "reject");
            return;
        }
        edit->setFocus();
        edit->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &erase);
        for (const QChar c : QString::fromStdString(name)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
        // The first Enter may only close the list of names the dialog
        // offers while typing, as it does on screen; on a busy machine the
        // dialog's folder is still being read and the list comes late: Enter
        // again, a moment apart, for a few seconds at most.
        for (int i = 0; i < 30 && dialog->isVisible(); ++i) {
            QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : edit;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QApplication::processEvents();
            if (!dialog->isVisible()) break;
            QEventLoop pause;
            QTimer::singleShot(100, &pause, &QEventLoop::quit);
            pause.exec();
        }
        // A dialog that did not take Enter is left with the name in it.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open with " << edit->text().toStdString();
            QMetaObject::invokeMethod(dialog, "reject");
        }
    });
}

TreeNode* findNode(TreeView& tree, const std::string& caption) {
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


// The second workstation: this test program started again as another
// process, whose only test (SecondWorkstationProcess) attaches to the same
// database. The two hand over by files in a shared folder: the second
// writes "draft-read" once it holds the draft, the first writes "posted".
SelfTestProcess secondWorkstation(const fs::path& folder, int idDoc) {
    const qx::db::ConnectParams& p = ConnectionByName(MainConnectionName).Params;
    return SelfTestProcess(folder, "SecondWorkstationProcess.*",
                           {"QX_SECOND_WORKSTATION_DIR=" + folder.string(), "QX_SECOND_WORKSTATION_DB=" + p.database,
                            "QX_SECOND_WORKSTATION_USER=" + p.user, "QX_SECOND_WORKSTATION_PASSWORD=" + p.password,
                            "QX_SECOND_WORKSTATION_DOC=" + std::to_string(idDoc)},
                           false);
}

// Where the enterprise's database lies: the file of this computer that the
// first start makes, or a database on a Firebird server (the test's own)
// that the administrator made there before the first start, as a shop with
// several workstations has it.
enum class DatabasePlace { File, Server };
void PrintTo(DatabasePlace Place, std::ostream* Out) { *Out << (Place == DatabasePlace::File ? "file" : "server"); }

class FirstGoodsItem : public ::testing::TestWithParam<DatabasePlace> {
protected:
    // The home of the first start: empty, or holding only the enterprise on
    // the server, opened at the start without asking.
    void prepareHome(const fs::path& home) {
        if (GetParam() != DatabasePlace::Server) return;
        server = std::make_unique<qx::test::FirebirdServer>();
        qx::db::ConnectParams params = server->owner(server->database("demo.fdb"));
        createEnterpriseDatabase(params, qx::test::enterpriseDatabaseFile());
        AddEnterprise(home.string(), "Demo", {params.database, params.user, params.password});
        qx::os::IniFile setting(MachineSettingsPath(home.string()));
        setting.WriteString("LAST_BASE", "NAME", "Demo");
        setting.WriteBool("LAST_BASE", "ASK_ALWAYS", false);
    }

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

    qx::test::TempDir dir{"quaxel-first-goods"};
    // The fiscal register's clock once it is set up (step 13).
    qx::test::FakeClock deviceClock;
    std::unique_ptr<qx::test::FirebirdServer> server;
    std::unique_ptr<CheckingPresenter> presenter;
    std::unique_ptr<qx::test::fits::FitChecker> checker;
    Boxes boxes;
    Watch<TfrmMain> main;
};

TEST_P(FirstGoodsItem, ANewEnterpriseIsSetUpToItsFirstGoodsItemThroughItsWindows) {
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
    prepareHome(HomeDir);
    main = app().createForm<TfrmMain>("frmMain");
    main->RunMode = TRunMode::Desktop;
    app().setMainForm(main.get());
    main->show();
    ASSERT_EQ(main->StartResult, TStartResult::Started) << main->FailureText << "\n" << text(boxes.take());
    ASSERT_TRUE(main->User.IsLogged) << text(boxes.take());
    EXPECT_EQ(main->User.UserCode, "ADMIN");
    EXPECT_EQ(text(boxes.take()), text({"Пароль учетной записи еще не задан. Введите новый пароль и повторите его в поле «Подтверждение»."}));
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Setting WHERE DateActual IS NOT NULL").asInt64(), 1);

    // 2. A second user, the cashier Maria, with her password and the right
    // to the card index.
    openSection(*main, "Сеанс", "Настройка прав доступа");
    auto* users = openForm<TfrmMakeUser>();
    ASSERT_TRUE(users);
    responder()
        .whenShown("TfrmEditUser")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmEditUser&>(f).edtName); })
        .type("Мария Кассир")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmEditUser&>(f).edtCode); })
        .type("MARIA")
        .action([](Form& f) { clickShown(static_cast<TfrmEditUser&>(f).BitBtn1); })
        .type("касса-2")
        .key(vk::Tab)
        .type("касса-2")
        .key(vk::Tab)
        .action([](Form& f) { clickShown(static_cast<TfrmEditUser&>(f).BtnOk1); });
    users->setActiveControl(users->grdUsers);
    users->pressKey(vk::Insert);
    ASSERT_EQ(users->qUsers.fieldByName("USERCODE").value().asString(), "MARIA") << text(boxes.take());
    responder().whenShown("TfrmSetUser").action([](Form& f) {
        auto& rights = static_cast<TfrmSetUser&>(f);
        TreeNode* node = findNode(*rights.csDbTreeView1, "Картотека");
        ASSERT_TRUE(node);
        rights.csDbTreeView1->setSelected(node);
        f.setActiveControl(rights.csDbTreeView1);
        f.pressKey(vk::Space, shift::None, U' ');
        clickShown(rights.BtnOk1);
    });
    clickShown(users->AUserRights);
    EXPECT_NE(SelectOneValue(MainConnectionName, "SELECT UserRight FROM Users WHERE UserCode = 'MARIA'").asString().find(",301,"),
              std::string::npos);
    EXPECT_EQ(text(boxes.take()), "");
    users->close();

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
    // The register opens from the page menu without a restart.
    openSection(*main, "Документы", "Магазин");
    EXPECT_EQ(text(boxes.take()), "");
    closeRegisterWindows();
    // Closed, the window opens again from its item.
    openSection(*main, "Настройка", "Объекты учета");
    ASSERT_EQ(openForm<TfrmTypeOperKart>(), objects);
    EXPECT_EQ(objects->qType_Oper.recordCount(), 2);
    objects->close();

    // 6. The kinds of movement "Приход товара" and "Отгрузка" of the object.
    openSection(*main, "Настройка", "Виды движения");
    auto* moves = openForm<TfrmMovesSet>();
    ASSERT_TRUE(moves) << text(boxes.take());
    for (const auto& [name, sign, invoice] :
         {std::tuple<std::string, std::string, std::string>{"Приход товара", "+", "Накладная"}, {"Отгрузка", "-", "Накладная"},
          {"Заказ покупателя", "-", "Заказ"}}) {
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
        // A receipt remembers its price as the goods' last purchase price.
        if (sign == "+")
            pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbRememberLastCena_P")),
                 "Запоминать цену последнего прихода в рублях");
        // The group keeps its goods at the sales price: the documents carry it
        // as their second price.
        moves->pgc->setActivePage(moves->Page("Цена розничная"));
        tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkUseCena2")));
        // Kopecks of the sales price are kept.
        pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbCenaRound2")), "До сотых");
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
        // A receipt and a shipment are paid: their rights groups then have
        // the payments' right.
        if (invoice == "Накладная") {
            moves->pgc->setActivePage(moves->Page("Платежи"));
            tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkUsePlat")));
        }
        // An order holds its goods back once it is posted.
        if (invoice == "Заказ") {
            moves->pgc->setActivePage(moves->Page("Количество"));
            tick(*moves, dynamic_cast<CheckBox&>(*findControl(*moves, "chkDoReserveInInvoice")));
        }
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
    openSection(*main, "Товары", "Приход товара");
    EXPECT_EQ(text(boxes.take()), "");
    closeRegisterWindows();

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

    // 7a. Price tags before any main group is set: the tags of the goods
    // catalogue ask for the group of objects in its list (arrow keys and
    // Enter), and the tag window opens on it.
    // The window opens on the object of its card index; Up goes to the
    // choice of the mode and Up again picks the goods catalogue; Ctrl+Enter
    // is its OK.
    // Closed and opened again, the window works as the first time.
    for (int opening = 1; opening <= 2; ++opening) {
        responder()
            .whenShown("frmCennicKart")
            .key(vk::Up)
            .key(vk::Up)
            .action([](Form& f) { EXPECT_EQ(static_cast<TfrmCennicKart&>(f).rgMode->itemIndex(), 0); })
            .key(vk::Return, shift::Ctrl);
        responder()
            .whenShown("TcsFormSpr")
            .action([](Form& f) {
                EXPECT_EQ(f.caption(), "Выберите группу объектов учета ТМЦ");
                auto* grid = dynamic_cast<DataGrid*>(findControl(f, "grid"));
                ASSERT_TRUE(grid) << dumpForm(f);
                downTo(f, *grid, "NAME", "Магазин на Садовой");
            })
            .key(vk::Return);
        // The tag card keeps its choices in the Setting.ini of the program's home,
        // which is the enterprise's when the program is started on it. (Only
        // here: the second workstation started later has a home of its own.)
        setenv("QUAXEL_HOME", HomeDir.c_str(), 1);
        openSection(*main, "Картотека", "Печать ценников  прайс-листов");
        unsetenv("QUAXEL_HOME");
        EXPECT_EQ(responder().pendingScripts(), 0u) << "opening " << opening;
        EXPECT_EQ(text(boxes.take()), "") << "opening " << opening;
        auto* tags = openForm<TfrmCennics>();
        ASSERT_TRUE(tags) << "opening " << opening;
        EXPECT_TRUE(tags->visible());
        EXPECT_EQ(tags->IdShop, idShop);
        EXPECT_FALSE(tags->IsKart);
        tags->close();
    }

    // 8-10. The group made the main one, the category "Продукты" and the
    // first goods item in the open price list.
    TFirstGoodsItem first;
    addFirstGoodsItem(*main, boxes, idShop, first);
    ASSERT_FALSE(HasFatalFailure());
    const int idLabel = first.IdLabel;
    TfrmPrice* prices = first.Prices;
    // Two more goods items of the group, their unit chosen from the list (F2,
    // Enter on "шт"). The kefir's bar code is typed with a wrong check digit
    // first: leaving the field says which digit it ends with and which it
    // needs; back in the field, Backspace and Ctrl+4 write the right one.
    std::string barCodeRefused;
    for (const std::string name : {"Кефир 1 л", "Хлеб белый"}) {
        responder()
            .whenShown("frmLabelKart")
            .action([](Form& f) { EXPECT_EQ(f.caption(), "Добавление. Карточка ТМЦ"); })
            .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cmbLabelCategory")), "Продукты"); })
            .action(clickInto("E_FULLNAME"))
            .type(name)
            .action([this, &barCodeRefused, name](Form& f) {
                if (name != "Кефир 1 л") return;
                clickInto("edtBarCode")(f);
                f.typeText("4601234567908");
                f.setActiveControl(findControl(f, "CodeEdit"));
                barCodeRefused = text(boxes.take());
                clickInto("edtBarCode")(f);
                f.pressKey(vk::End);
                f.pressKey(vk::Back);
                f.pressKey('4', shift::Ctrl);
            })
            .action(clickInto("CodeEdit"))
            .key(vk::F2)
            .action(clickOn("BtnOk"));
        responder()
            .whenShown("TcsFormSpr")
            .action([](Form& f) { f.setActiveControl(findControl(f, "grid")); })
            .key(vk::Return);
        clickShown(prices->nbInsert);
        EXPECT_EQ(text(boxes.take()), "") << name;
    }
    EXPECT_EQ(barCodeRefused,
              text({"Проверьте Штрих код: неверная контрольная цифра - код 4601234567908 кончается на 8, а должен "
                    "кончаться на 9 (Ctrl+4 в поле дописывает контрольную цифру к коду без нее)"}));
    EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT BarCode FROM Label WHERE FullName = 'Кефир 1 л'").asString()),
              "4601234567909");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Label WHERE Ed = 'шт'").asInt64(), 3);
    const auto codeOf = [](const std::string& name) {
        return Trim(SelectOneValue(MainConnectionName, "SELECT Code FROM Label WHERE FullName = :N", {{"N", name}}).asString());
    };
    const std::string kefir = codeOf("Кефир 1 л"), bread = codeOf("Хлеб белый");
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

    // Space in the goods-selection card writes out one of the item: ticked
    // in the common settings ("ДОКУМЕНТ", its card opened with F4).
    tickCommonSetting(*main, "ДОКУМЕНТ", "MakeKolOnSpace");
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(MainShop);
    EXPECT_TRUE(MainShop->Service<TDocumentSettings>().MakeKolOnSpace);

    // 11a. The first receipt: "Товары" -> "Приход товара", "Новый" on the
    // register's navigator; the warehouse typed by its code, one row of the
    // goods item scanned in the goods-selection card (the quantity and the
    // price typed in the row card), OK; then "Изменить статус" posts it.
    openSection(*main, "Товары", "Приход товара");
    auto* receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts) << text(boxes.take());
    // The goods-selection card ("Пакетный ввод" of the rows menu): Space on
    // the kefir writes out one; Enter on the bread opens the row card, where
    // its quantity and price are typed; the milk's bar code is scanned, and
    // the row card opens on it as well; Esc closes the card.
    responder()
        .whenShown("frmDocLargeKart")
        .action([&kefir](Form& f) {
            auto& card = static_cast<TfrmDocLargeKart&>(f);
            ASSERT_EQ(card.activeControl(), card.grdLAbel);
            ASSERT_TRUE(card.tblDoc);
            EXPECT_EQ(card.tblDoc->recordCount(), 0);
            downTo(f, *card.grdLAbel, "LABEL_CODE", kefir);
        })
        .key(vk::Space)
        .action([&bread](Form& f) {
            auto& card = static_cast<TfrmDocLargeKart&>(f);
            ASSERT_EQ(card.tblDoc->recordCount(), 1);
            card.tblDoc->first();
            EXPECT_DOUBLE_EQ((*card.tblDoc)["kol"].asFloat(), 1);
            downTo(f, *card.grdLAbel, "LABEL_CODE", bread);
        })
        .key(vk::Return)
        .action([](Form& f) {
            auto& card = static_cast<TfrmDocLargeKart&>(f);
            EXPECT_EQ(card.tblDoc->recordCount(), 2);
            std::string scanned = "4601234567893";
            ASSERT_TRUE(MainShop);
            MainShop->DoScanerBarCode(scanned);
            EXPECT_EQ(card.tblDoc->recordCount(), 3);
        })
        .key(vk::Escape);
    responder()
        .whenShown("frmDocRowKart")
        .action([&bread](Form& f) { EXPECT_EQ(static_cast<TfrmDocRowKart&>(f).pnlLabel->CodeText(), bread); })
        .action(clickInto("edtKol"))
        .action(retype)
        .type("3")
        .action(clickInto("edtCena"))
        .action(retype)
        .type("40")
        .action(clickOn("BtnOk1"));
    responder()
        .whenShown("frmDocRowKart")
        .action([](Form& f) { EXPECT_EQ(static_cast<TfrmDocRowKart&>(f).pnlLabel->CodeText(), "1") << dumpForm(f); })
        .action(clickInto("edtKol"))
        .action(retype)
        .type("8")
        .action(clickInto("edtCena"))
        .action(retype)
        .type("50")
        .action(clickOn("BtnOk1"));
    // The row is edited in the row card: 10 received after all.
    responder()
        .whenShown("frmDocRowKart")
        .action(clickInto("edtKol"))
        .action(retype)
        .type("10")
        .action(clickOn("BtnOk1"));
    responder()
        .whenShown("frmDoc")
        .action([](Form& f) {
            auto& d = static_cast<TfrmDoc&>(f);
            ASSERT_TRUE(d.pnlAnalit->CodeEdit()->visible() && d.pnlAnalit->CodeEdit()->enabled()) << dumpForm(f);
            f.setActiveControl(d.pnlAnalit->CodeEdit());
        })
        .type("1")
        .key(vk::Tab)
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
        .type("П001")
        .key(vk::Tab)
        // The kind numbers nothing by itself: the supplier's invoice number.
        .action([](Form& f) {
            auto& d = static_cast<TfrmDoc&>(f);
            ASSERT_TRUE(d.edNDoc->visible() && d.edNDoc->enabled()) << dumpForm(f);
            f.setActiveControl(d.edNDoc);
        })
        .type("ПН-17")
        .key(vk::Tab)
        .action([](Form& f) { popupAndClick(*static_cast<TfrmDoc&>(f).pmRows, "Пакетный ввод"); })
        .action([&idLabel](Form& f) {
            // A click on the milk's row.
            ASSERT_TRUE(static_cast<TfrmDoc&>(f).Document->LocalTable()->locate("IdLabel", qx::db::Value(idLabel)));
        })
        .action([](Form& f) { popupAndClick(*static_cast<TfrmDoc&>(f).pmRows, "Редактирование"); })
        .action([this](Form& f) {
            auto& d = static_cast<TfrmDoc&>(f);
            EXPECT_EQ(d.Document->LocalTable()->recordCount(), 3) << text(boxes.take());
            clickOn("BtnOk1")(f);
            EXPECT_EQ(f.modalResult(), mr::Ok) << text(boxes.take());
            if (f.modalResult() != mr::Ok) f.setModalResult(mr::Cancel);
        });
    ASSERT_TRUE(receipts->nav->Buttons(nbInsert1)->visible());
    // "Новый" is open to the administrator, whose rights the new kind gave.
    ASSERT_TRUE(receipts->nav->Buttons(nbInsert1)->enabled());
    clickShown(receipts->nav->Buttons(nbInsert1));
    // The kefir written out with Space has no price yet: the save warns.
    EXPECT_EQ(text(boxes.take()), text({"В документе 1 строк с нулевой ценой. Проверьте документ !!!"}));
    EXPECT_EQ(responder().pendingScripts(), 0u);
    const TSelectedRows receipt =
        SelectRows(MainConnectionName, "SELECT Id, Status, CountRow, Summa, IdSpr1, IdSpr2 FROM Main");
    ASSERT_EQ(receipt.Rows.size(), 1u);
    const int idReceipt = int(receipt.Rows[0][0].asInt64());
    EXPECT_EQ(receipt.Rows[0][1].asInt64(), 0);
    EXPECT_EQ(receipt.Rows[0][2].asInt64(), 3);
    EXPECT_DOUBLE_EQ(receipt.Rows[0][3].asNumber(), 620);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id AND IdLabel = :L AND Kol = 10",
                             {{"Id", idReceipt}, {"L", idLabel}})
                  .asInt64(),
              1);
    // A second workstation, another process on the same database, opens
    // the draft before it is posted here.
    SelfTestProcess second = secondWorkstation(dir / "second", idReceipt);
    ASSERT_TRUE(second.waitForFile("draft-read")) << second.output();
    receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt));
    popupAndClick(*receipts->SprPopup, "Изменение статуса документа на <Чистовик>");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idReceipt}}).asInt64(),
              1);
    // Its own post of the same draft is refused there; it sees the receipt
    // posted and the stock received once.
    EXPECT_EQ(second.signalAndWait("posted", 1200), 0) << second.output();
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idReceipt}}).asInt64(),
              1);
    receipts->close();

    // 11a*. The movement of the milk's card: "Формирование отчетов" >
    // "Движение товара по карточке"; the goods item chosen from its list
    // (F2, Enter on the milk), the warehouse typed by its code, the period
    // typed, OK: the preview holds the receipt's line and the closing
    // quantity. Esc closes the preview, Cancel the dialog.
    {
        openSection(*main, "Формирование отчетов", "Движение товара по карточке");
        auto* book = openForm<TfrmReportKartMoves>();
        ASSERT_TRUE(book) << text(boxes.take());
        EXPECT_FALSE(book->isModal());
        std::function<DataGrid*(Control&)> gridOf = [&gridOf](Control& c) -> DataGrid* {
            if (auto* g = dynamic_cast<DataGrid*>(&c)) return g;
            for (Control* child : c.children())
                if (DataGrid* g = gridOf(*child)) return g;
            return nullptr;
        };
        responder()
            .whenShown("TcsFormSpr")
            .action([&gridOf](Form& f) {
                DataGrid* grid = gridOf(f);
                ASSERT_TRUE(grid) << dumpForm(f);
                downTo(f, *grid, "CODE", "1");
            })
            .key(vk::Return);
        book->setActiveControl(book->pnlLabel->CodeEdit());
        book->pressKey(vk::F2);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(book->pnlLabel->IdValue(), idLabel);
        book->setActiveControl(book->pnlSection->CodeEdit());
        retype(*book);
        book->typeText("1");
        book->pressKey(vk::Tab);
        const std::string day = FormatDateTime("dd.mm.yyyy", TDateTime::today());
        clickInto("dtp1")(*book);
        retype(*book);
        book->typeText(day);
        clickInto("dtp2")(*book);
        retype(*book);
        book->typeText(day);
        clickOn("BtnOk1")(*book);
        EXPECT_EQ(text(boxes.take()), "");
        auto* preview = openForm<qx::report::TfrPreviewForm>();
        ASSERT_TRUE(preview);
        std::string shown;
        {
            std::istringstream page(preview->Prepared().PageText(0));
            for (std::string line; std::getline(page, line);)
                if (!line.empty()) shown += line + "|";
        }
        EXPECT_NE(shown.find("Товар: Молоко 1 л|"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Остаток на начало|0|"), std::string::npos) << shown;
        EXPECT_NE(shown.find("|" + day + "|Приход товара № ПН-17|10|500.00|"), std::string::npos) << shown;
        EXPECT_NE(shown.find("|Остаток на конец|10|"), std::string::npos) << shown;
        preview->pressKey(vk::Escape);
        EXPECT_FALSE(openForm<qx::report::TfrPreviewForm>());
        // The dialog stays open for another run until Cancel.
        ASSERT_EQ(openForm<TfrmReportKartMoves>(), book);
        clickOn("BtnCancel1")(*book);
        app().processMessages();
        EXPECT_FALSE(openForm<TfrmReportKartMoves>());
    }

    // 11a'. The receipt's print form. The program's goods invoice is in the
    // new enterprise's report folder; the administrator adds it to the print
    // forms ("Печатные формы", "Добавить отчеты из каталога", the file picked
    // in the picker) and binds it to the receipt's kind of movement.
    openSection(*main, "Настройка", "Печатные формы");
    auto* printForms = openForm<TfrmPrintFormSetting>();
    ASSERT_TRUE(printForms) << text(boxes.take());
    responder()
        .whenShown("frmReportsSelect")
        .action([](Form& f) {
            auto& picker = static_cast<TfrmReportsSelect&>(f);
            ASSERT_EQ(f.activeControl(), picker.lstFiles);
            const auto& files = picker.lstFiles->items();
            ASSERT_NE(std::find(files.begin(), files.end(), "Накладная.frf"), files.end()) << picker.Folder();
            for (int i = 0; i < int(files.size()) && files[size_t(picker.lstFiles->itemIndex())] != "Накладная.frf"; ++i)
                f.pressKey(vk::Down);
        })
        .key(vk::Space)
        .key(vk::Return);
    printForms->setActiveControl(printForms->grdReports);
    popupAndClick(*printForms->pmGrid, "Добавить отчеты из каталога");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows invoiceForm =
        SelectRows(MainConnectionName, "SELECT Id, FileName FROM ListReports WHERE Name = 'Накладная'");
    ASSERT_EQ(invoiceForm.Rows.size(), 1u);
    const int idInvoiceForm = int(invoiceForm.Rows[0][0].asInt64());
    EXPECT_EQ(Trim(invoiceForm.Rows[0][1].asString()), "Накладная.frf");
    EXPECT_EQ(printForms->CurrentId(), idInvoiceForm);
    // The form just added is the administrator's: "Дизайнер" opens it at once
    // and Ctrl+S saves it.
    bool designed = false;
    responder().whenShown("frmReportDesigner").action([&designed](Form& f) {
        designed = true;
        EXPECT_NE(f.caption().find("Накладная"), std::string::npos) << f.caption();
        f.pressKey('S', shift::Ctrl);
        f.setModalResult(mr::Cancel);
    });
    clickShown(printForms->btnDesigner);
    EXPECT_TRUE(designed);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    printForms->close();
    // The price tags after designing: the window opens, marks and previews
    // as before.
    responder().whenShown("frmCennicKart").key(vk::Return, shift::Ctrl);
    setenv("QUAXEL_HOME", HomeDir.c_str(), 1);
    openSection(*main, "Картотека", "Печать ценников  прайс-листов");
    unsetenv("QUAXEL_HOME");
    {
        auto* tags = openForm<TfrmCennics>();
        ASSERT_TRUE(tags) << text(boxes.take());
        tags->setActiveControl(tags->grdLabel);
        tags->pressKey(vk::Space);
        // The milk too: its tag shows the price its card was given.
        downTo(*tags, *tags->grdLabel, "LABEL_FULLNAME", "Молоко 1 л");
        tags->pressKey(vk::Space);
        clickShown(tags->nbPreview);
        EXPECT_EQ(text(boxes.take()), "");
        auto* preview = openForm<qx::report::TfrPreviewForm>();
        ASSERT_TRUE(preview);
        std::string tagsText;
        for (int page = 0; page < preview->PageCount(); ++page) tagsText += preview->Prepared().PageText(page) + "\n";
        EXPECT_NE(tagsText.find("Кефир 1 л"), std::string::npos) << tagsText;
        EXPECT_NE(tagsText.find("Молоко 1 л"), std::string::npos) << tagsText;
        EXPECT_NE(tagsText.find("89.90"), std::string::npos) << tagsText;
        preview->close();
        tags->close();
    }
    // The kind of movement's page "Печатные формы": Enter on the list of the
    // open document's forms opens the set-up window for marking; Space marks
    // the invoice, Enter takes it.
    openSection(*main, "Настройка", "Виды движения");
    moves = openForm<TfrmMovesSet>();
    ASSERT_TRUE(moves) << text(boxes.take());
    downTo(*moves, *moves->grdMoves, "NAME", "Приход товара");
    clickPopup(*moves->PopupMenu, "Изменить");
    moves->pgc->setActivePage(moves->Page("Печатные формы"));
    responder()
        .whenShown("frmPrintFormSetting")
        .action([](Form& f) {
            auto& chooser = static_cast<TfrmPrintFormSetting&>(f);
            ASSERT_TRUE(chooser.BtnOk1->visible());
            downTo(f, *chooser.grdReports, "NAME", "Накладная");
        })
        .key(vk::Space)
        .action([](Form& f) { EXPECT_EQ(static_cast<TfrmPrintFormSetting&>(f).lblMarked->caption(), "Отмечено: 1"); })
        .key(vk::Return);
    moves->setActiveControl(findControl(*moves, "grdPrintFormsInDoc"));
    moves->pressKey(vk::Return);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    clickOn("btnOk")(*moves);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT PrintFormsInDoc FROM Moves WHERE Name = 'Приход товара'").asString(),
              "," + std::to_string(idInvoiceForm) + ",");
    moves->close();
    // The posted receipt viewed from its register; "Печать" of its navigator
    // previews the invoice, which is saved as PDF: the name typed key by key
    // into the save dialog.
    const fs::path invoicePdf = dir / "Накладная.pdf", invoiceFrp = dir / "готовые" / "Накладная.frp";
    fs::create_directories(invoiceFrp.parent_path());
    openSection(*main, "Товары", "Приход товара");
    receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts) << text(boxes.take());
    receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt));
    responder().whenShown("frmDoc").action([&invoicePdf, &invoiceFrp, this](Form& f) {
        auto& d = static_cast<TfrmDoc&>(f);
        ASSERT_TRUE(d.DBNavigator11->Buttons(nbPreview1)->visible()) << dumpForm(f);
        clickShown(d.DBNavigator11->Buttons(nbPreview1));
        auto* preview = openForm<qx::report::TfrPreviewForm>();
        ASSERT_TRUE(preview) << text(boxes.take());
        EXPECT_EQ(preview->PageCount(), 1);
        const FileDialogRunner saved = setFileDialogRunner([&invoicePdf](FileDialogRequest& r) {
            typeIntoFileDialog(invoicePdf.string());
            return qx::ui::qt::showQtFileDialog(r);
        });
        clickShown(preview->btnSave);
        // And as a prepared report, to be looked at again later.
        setFileDialogRunner([&invoiceFrp](FileDialogRequest& r) {
            r.fileName = invoiceFrp.string();
            return true;
        });
        clickShown(preview->btnSave);
        setFileDialogRunner(saved);
        preview->close();
        f.setModalResult(mr::Cancel);
    });
    popupAndClick(*receipts->SprPopup, "Просмотр документа");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(fs::exists(invoicePdf)) << invoicePdf;
    {
        const std::string pdfText = qx::report::test::PdfPageText(invoicePdf.string(), 1);
        const std::string number =
            Trim(SelectOneValue(MainConnectionName, "SELECT NDoc FROM Main WHERE Id = :Id", {{"Id", idReceipt}}).asString());
        EXPECT_EQ(number, "ПН-17");
        EXPECT_NE(pdfText.find("Накладная № ПН-17"), std::string::npos) << pdfText;
        const std::string supplier = Trim(
            SelectOneValue(MainConnectionName, "SELECT Name FROM CommonSpr WHERE Id = (SELECT IdSpr2 FROM Main WHERE Id = :Id)",
                           {{"Id", idReceipt}})
                .asString());
        ASSERT_FALSE(supplier.empty());
        EXPECT_NE(pdfText.find(supplier), std::string::npos) << pdfText;
        for (const char* goods : {"Молоко 1 л", "Кефир 1 л", "Хлеб белый"}) EXPECT_NE(pdfText.find(goods), std::string::npos) << goods << "\n" << pdfText;
    }
    receipts->close();
    // The saved invoice opens again from "Формирование отчетов" > "Просмотр
    // готовых отчетов": the file chosen in the open dialog.
    ASSERT_TRUE(fs::exists(invoiceFrp)) << invoiceFrp;
    {
        const FileDialogRunner saved = setFileDialogRunner([&invoiceFrp](FileDialogRequest& r) {
            EXPECT_TRUE(r.multiSelect);
            r.fileNames = {invoiceFrp.string()};
            r.fileName = invoiceFrp.string();
            return true;
        });
        openSection(*main, "Формирование отчетов", "Просмотр готовых отчетов");
        setFileDialogRunner(saved);
        auto* again = openForm<qx::report::TfrPreviewForm>();
        ASSERT_TRUE(again) << text(boxes.take());
        EXPECT_EQ(again->Title(), "Накладная.frp");
        EXPECT_EQ(again->PageCount(), 1);
        EXPECT_NE(again->Prepared().PageText(0).find("Накладная № ПН-17"), std::string::npos);
        again->close();
    }
    // 11a''. A second print form of the receipt: a template of the report
    // folder whose dialog page asks the date of the proxy (a date-time
    // control), the number of packages (a number edit) and the counterpart
    // it is made out to (a lookup combo over a query object of the
    // template that lists the counterparts). It is added in
    // "Печатные формы" and bound to the kind as the invoice was; printed
    // from the posted receipt, its dialog is filled key by key and its
    // preview saved as PDF.
    {
        const fs::path folder = ReportVariables().Get("ReportPath").asString();
        qx::report::TfrReport proxy;
        qx::report::TfrPage& ask = proxy.AddPage();
        ask.Type = qx::report::PageType::Dialog;
        ask.Caption = "Доверенность";
        ask.Width = 300;
        ask.Height = 140;
        auto place = [&ask](const char* className, const char* name, double x, double y) {
            std::unique_ptr<qx::report::TfrView> made = qx::report::ObjectRegistry::Instance().Create(className);
            EXPECT_TRUE(made) << className;
            qx::report::TfrView* v = ask.Add(std::move(made));
            v->Name = name;
            v->x = x;
            v->y = y;
            return v;
        };
        // In the page's order, which is the tab order.
        place("TfrDateTimeControl", "dtProxy", 150, 10);
        place("TfrEditNumber", "edPlaces", 150, 40);
        qx::report::TfrView* partner = place("TfrDBLookupControl", "cbPartner", 150, 70);
        place("TfrLabelControl", "lblProxy", 10, 12)->SetProperty("Caption", ::Variant(std::string("Дата доверенности")));
        place("TfrLabelControl", "lblPlaces", 10, 42)->SetProperty("Caption", ::Variant(std::string("Мест")));
        place("TfrLabelControl", "lblPartner", 10, 72)->SetProperty("Caption", ::Variant(std::string("Получатель")));
        place("TfrButtonControl", "btnOk", 120, 105)->SetProperty("ModalResult", ::Variant(std::int64_t{1}));
        place("TfrButtonControl", "btnCancel", 205, 105)->SetProperty("ModalResult", ::Variant(std::int64_t{2}));
        // The counterparts the combo lists, open as the template is read;
        // the chosen one's name is read by a second query bound to the
        // combo's key while the report is built.
        qx::report::TfrView* partners = place("TfrBDEQuery", "qPartners", 260, 10);
        partners->SetProperty(
            "SQL", ::Variant("select Id, Name from CommonSpr where Id_Type = " +
                             std::to_string(reference["Контрагенты"]) + " order by Name"));
        partners->SetProperty("Active", ::Variant(true));
        partner->SetProperty("ListSource", ::Variant(std::string("qPartners")));
        partner->SetProperty("KeyField", ::Variant(std::string("ID")));
        partner->SetProperty("ListField", ::Variant(std::string("NAME")));
        auto* chosen = static_cast<qx::reports::TfrBDEQuery*>(place("TfrBDEQuery", "qChosen", 260, 40));
        chosen->SetSqlText("select Name from CommonSpr where Id = :Id");
        chosen->SetParamType(0, qx::reports::ParamType::Integer);
        chosen->SetParamBound(0, true);
        chosen->SetParamExpr(0, "[cbPartner.Text]");
        qx::report::TfrPage& sheet = proxy.AddPage();
        auto* title = sheet.Add<qx::report::TfrBandView>("Title");
        title->Type = qx::report::BandType::ReportTitle;
        title->SetBounds(0, 20, 700, 60);
        sheet.Add<qx::report::TfrMemoView>("mDate")->SetBounds(20, 20, 600, 20);
        sheet.FindObject("mDate")->SetMemoText("Дата доверенности: [dtProxy.Text]");
        sheet.Add<qx::report::TfrMemoView>("mPlaces")->SetBounds(20, 45, 600, 20);
        sheet.FindObject("mPlaces")->SetMemoText("Мест: [edPlaces.Value]");
        auto* partnerBand = sheet.Add<qx::report::TfrBandView>("PartnerBand");
        partnerBand->Type = qx::report::BandType::MasterData;
        partnerBand->DataSetName = "qChosen";
        partnerBand->SetBounds(0, 90, 700, 20);
        sheet.Add<qx::report::TfrMemoView>("mPartner")->SetBounds(20, 90, 600, 20);
        sheet.FindObject("mPartner")->SetMemoText("Получатель: [qChosen.NAME]");
        proxy.SaveToFile((folder / "Доверенность.frf").string());
    }
    openSection(*main, "Настройка", "Печатные формы");
    printForms = openForm<TfrmPrintFormSetting>();
    ASSERT_TRUE(printForms) << text(boxes.take());
    responder()
        .whenShown("frmReportsSelect")
        .action([](Form& f) {
            auto& picker = static_cast<TfrmReportsSelect&>(f);
            const auto& files = picker.lstFiles->items();
            ASSERT_NE(std::find(files.begin(), files.end(), "Доверенность.frf"), files.end()) << picker.Folder();
            for (int i = 0; i < int(files.size()) && files[size_t(picker.lstFiles->itemIndex())] != "Доверенность.frf"; ++i)
                f.pressKey(vk::Down);
        })
        .key(vk::Space)
        .key(vk::Return);
    printForms->setActiveControl(printForms->grdReports);
    popupAndClick(*printForms->pmGrid, "Добавить отчеты из каталога");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows proxyForm = SelectRows(MainConnectionName, "SELECT Id FROM ListReports WHERE Name = 'Доверенность'");
    ASSERT_EQ(proxyForm.Rows.size(), 1u);
    const int idProxyForm = int(proxyForm.Rows[0][0].asInt64());
    printForms->close();
    openSection(*main, "Настройка", "Виды движения");
    moves = openForm<TfrmMovesSet>();
    ASSERT_TRUE(moves) << text(boxes.take());
    downTo(*moves, *moves->grdMoves, "NAME", "Приход товара");
    clickPopup(*moves->PopupMenu, "Изменить");
    moves->pgc->setActivePage(moves->Page("Печатные формы"));
    responder()
        .whenShown("frmPrintFormSetting")
        .action([](Form& f) { downTo(f, *static_cast<TfrmPrintFormSetting&>(f).grdReports, "NAME", "Доверенность"); })
        .key(vk::Space)
        .key(vk::Return);
    moves->setActiveControl(findControl(*moves, "grdPrintFormsInDoc"));
    moves->pressKey(vk::Return);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    clickOn("btnOk")(*moves);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT PrintFormsInDoc FROM Moves WHERE Name = 'Приход товара'").asString(),
              "," + std::to_string(idInvoiceForm) + "," + std::to_string(idProxyForm) + ",");
    moves->close();
    // "Печать" previews both forms: the invoice, then the proxy after its dialog.
    const fs::path proxyPdf = dir / "Приход с доверенностью.pdf";
    openSection(*main, "Товары", "Приход товара");
    receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts) << text(boxes.take());
    receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt));
    responder()
        .whenShown("frDialogForm")
        .action([](Form& f) {
            EXPECT_EQ(f.caption(), "Доверенность");
            ASSERT_TRUE(f.activeControl()) << dumpForm(f);
            // The whole date is selected: typing replaces it.
            if (auto* e = dynamic_cast<Edit*>(f.activeControl())) e->selectAll();
        })
        .type("05.01.2027")
        .key(vk::Tab)
        .type("12")
        .key(vk::Tab)
        // The counterpart by the first letter of its name.
        .type("О")
        .key(vk::Return, shift::Ctrl);
    responder().whenShown("frmDoc").action([&proxyPdf, this](Form& f) {
        auto& d = static_cast<TfrmDoc&>(f);
        clickShown(d.DBNavigator11->Buttons(nbPreview1));
        std::vector<qx::report::TfrPreviewForm*> previews;
        for (Form* open : app().openForms())
            if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(open)) previews.push_back(p);
        ASSERT_EQ(previews.size(), 2u) << text(boxes.take());
        // The invoice's preview is closed; the proxy's is saved.
        previews.front()->close();
        qx::report::TfrPreviewForm* preview = previews.back();
        EXPECT_EQ(preview->PageCount(), 1);
        // The save dialog's typing was shown with the invoice: here the name is given.
        const FileDialogRunner saved = setFileDialogRunner([&proxyPdf](FileDialogRequest& r) {
            EXPECT_EQ(r.title, "Сохранить отчет");
            r.fileName = proxyPdf.string();
            return true;
        });
        clickShown(preview->btnSave);
        setFileDialogRunner(saved);
        preview->close();
        f.setModalResult(mr::Cancel);
    });
    popupAndClick(*receipts->SprPopup, "Просмотр документа");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(fs::exists(proxyPdf)) << proxyPdf;
    {
        const std::string pdfText = qx::report::test::PdfPageText(proxyPdf.string(), 1);
        EXPECT_NE(pdfText.find("Дата доверенности: 05.01.2027"), std::string::npos) << pdfText;
        EXPECT_NE(pdfText.find("Мест: 12"), std::string::npos) << pdfText;
        EXPECT_NE(pdfText.find("Получатель: ООО Поставщик"), std::string::npos) << pdfText;
    }
    receipts->close();

    // 11a'' '. The receipt is paid in part from the cash desk: "Касса" added
    // in "Объекты учета" with a register of its own, made the receipt kind's
    // payment object in "Виды движения" (page "Платежи"); on the posted
    // receipt "Платежи" > "Внести оплату по документу", half of the proposed
    // rest typed, OK.
    openSection(*main, "Настройка", "Объекты учета");
    objects = openForm<TfrmTypeOperKart>();
    ASSERT_TRUE(objects) << text(boxes.take());
    clickPopup(*objects->PopupMenu, "Добавить");
    clickInto("edtCode")(*objects);
    objects->typeText("50");
    clickInto("edtName")(*objects);
    objects->typeText("Касса");
    pick(*objects, *objects->cmbHasRow, "Суммовой учет");
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "");
    downTo(*objects, *objects->grdTypeOper, "NAME", "Касса");
    clickPopup(*objects->PopupMenu, "Изменить");
    objects->pgc->setActivePage(objects->pgInterface);
    tick(*objects, *objects->chkShowInReestr);
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "Создать группу прав для объекта учета <Касса> ?\n");
    objects->pgc->setActivePage(objects->pgCommon);
    objects->close();
    const int idCash =
        int(SelectOneValue(MainConnectionName, "SELECT Id FROM Type_oper WHERE Name = 'Касса'").asInt64());
    ASSERT_GT(idCash, 0);
    openSection(*main, "Настройка", "Виды движения");
    moves = openForm<TfrmMovesSet>();
    ASSERT_TRUE(moves) << text(boxes.take());
    downTo(*moves, *moves->grdMoves, "NAME", "Приход товара");
    clickPopup(*moves->PopupMenu, "Изменить");
    moves->pgc->setActivePage(moves->Page("Платежи"));
    EXPECT_TRUE(dynamic_cast<CheckBox&>(*findControl(*moves, "chkUsePlat")).checked());
    // The list of the payment objects: the objects' list opens, Enter on
    // the cash desk takes it.
    responder()
        .whenShown("TcsFormSpr")
        .action([](Form& f) {
            auto* grid = dynamic_cast<DataGrid*>(findControl(f, "grid"));
            ASSERT_TRUE(grid) << dumpForm(f);
            downTo(f, *grid, "NAME", "Касса");
        })
        .key(vk::Return);
    auto* platOpers = dynamic_cast<TcsListIdGrid*>(findControl(*moves, "grdPlatOper"));
    ASSERT_TRUE(platOpers);
    moves->setActiveControl(platOpers);
    platOpers->dblClick();
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(platOpers->GetListId(), "," + std::to_string(idCash) + ",");
    pick(*moves, dynamic_cast<ComboBox&>(*findControl(*moves, "cmbPlatOperByDefault")), "Касса");
    moves->pgc->setActivePage(moves->Page("Общие"));
    clickOn("btnOk")(*moves);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT PlatOperByDefault FROM Moves WHERE Name = 'Приход товара'")
                  .asInt64(),
              idCash);
    moves->close();
    openSection(*main, "Товары", "Приход товара");
    receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts) << text(boxes.take());
    ASSERT_TRUE(receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt)));
    const double receiptSum =
        SelectOneValue(MainConnectionName, "SELECT Summa FROM Main WHERE Id = :Id", {{"Id", idReceipt}}).asDouble();
    ASSERT_GT(receiptSum, 0);
    const double half = std::round(receiptSum / 2 * 100) / 100;
    const std::string halfText = qx::db::formatNumber("0.00", half);
    double proposed = -1;
    responder().whenShown("frmPlatByDocKart").action([&](Form& f) {
        auto* type = dynamic_cast<ComboBox*>(findControl(f, "cmbType"));
        auto* sum = dynamic_cast<TEditNumber*>(findControl(f, "edtSumma"));
        ASSERT_TRUE(type && sum) << dumpForm(f);
        EXPECT_EQ(type->text(), "Касса");
        proposed = sum->GetValue();
        ASSERT_TRUE(f.setActiveControl(sum));
        sum->selectAll();
        f.typeText(halfText);
        f.pressKey(vk::Return);
        f.pressKey(vk::Return, shift::Ctrl);
    });
    EXPECT_TRUE(qx::ui::test::clickPopupSubItem(*receipts->SprPopup, "Платежи", "Внести оплату по документу"));
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_DOUBLE_EQ(proposed, receiptSum);
    // The register's row shows the sum paid.
    ASSERT_TRUE(receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt)));
    EXPECT_DOUBLE_EQ(receipts->QueryReestr.fieldByName("SUMMAOPL").asFloat(), half);
    receipts->close();
    // The payment stands posted in the cash desk's register.
    openSection(*main, "Документы", "Касса");
    auto* cashDesk = openForm<TfrmReestr>();
    ASSERT_TRUE(cashDesk) << text(boxes.take());
    const TSelectedRows payment = SelectRows(MainConnectionName,
        "SELECT p.IdPlat, m.Status, m.Summa FROM PlatByDoc p JOIN Main m ON m.Id = p.IdPlat WHERE p.IdDoc = :Id",
        {{"Id", idReceipt}});
    ASSERT_EQ(payment.Rows.size(), 1u);
    const int idPayment = int(payment.Rows[0][0].asInt64());
    EXPECT_EQ(payment.Rows[0][1].asInt64(), 1);
    EXPECT_DOUBLE_EQ(payment.Rows[0][2].asDouble(), half);
    ASSERT_TRUE(cashDesk->QueryReestr.locate("Id", qx::db::Value(idPayment)));
    EXPECT_EQ(cashDesk->QueryReestr.fieldByName("STATUS").asInteger(), 1);
    cashDesk->close();

    // 11a''''. "Платежи" > "Платежи по документу" on the receipt lists the
    // payment with its number, date and sum; the popup's "Отвязать" and "Да"
    // take it off the receipt: the list is empty and the register's row
    // shows nothing paid, also when the register is opened again.
    openSection(*main, "Товары", "Приход товара");
    receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts) << text(boxes.take());
    ASSERT_TRUE(receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt)));
    size_t listed = 0, left = 99;
    std::string listedNDoc, listedDate;
    double listedSum = 0;
    responder().whenShown("frmPlatByDoc").action([&](Form& f) {
        auto& list = dynamic_cast<TfrmPlatByDoc&>(f);
        qx::db::DataSet& rows = list.queryPlatByDoc;
        listed = size_t(rows.recordCount());
        rows.first();
        listedNDoc = Trim(rows.fieldByName("NDOC").asString());
        listedDate = FormatDateTime("dd.mm.yyyy", rows.fieldByName("DATEDOC").asDateTime());
        listedSum = rows.fieldByName("SUMMA").asFloat();
        ASSERT_TRUE(f.setActiveControl(list.grd));
        boxes.press("Удалить текущую запись ?", "Да");
        clickPopup(*list.ppp, "\"Отвязать\" платежный документ");
        left = size_t(rows.recordCount());
        f.pressKey(vk::Escape);
    }).result(mr::Cancel);
    EXPECT_TRUE(qx::ui::test::clickPopupSubItem(*receipts->SprPopup, "Платежи", "Платежи по документу"));
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "Удалить текущую запись ?\n");
    EXPECT_EQ(listed, 1u);
    EXPECT_EQ(listedNDoc, Trim(SelectOneValue(MainConnectionName, "SELECT NDoc FROM Main WHERE Id = :Id",
                                              {{"Id", idPayment}}).asString()));
    EXPECT_EQ(listedDate, FormatDateTime("dd.mm.yyyy", SelectOneValue(MainConnectionName,
                                         "SELECT DateDoc FROM Main WHERE Id = :Id", {{"Id", idPayment}}).asDateTime()));
    EXPECT_DOUBLE_EQ(listedSum, half);
    EXPECT_EQ(left, 0u);
    ASSERT_TRUE(receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt)));
    EXPECT_DOUBLE_EQ(receipts->QueryReestr.fieldByName("SUMMAOPL").asFloat(), 0);
    receipts->close();
    openSection(*main, "Товары", "Приход товара");
    receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts) << text(boxes.take());
    ASSERT_TRUE(receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt)));
    EXPECT_DOUBLE_EQ(receipts->QueryReestr.fieldByName("SUMMAOPL").asFloat(), 0);
    receipts->close();

    // 11a'''. The administrator's first stored script: "Настройка скриптов",
    // a folder and a script in it added in the tree, the script's card typed
    // (its name, a section in the rights tree, a text that builds a
    // workbook, saves it and shows it on a form, then a box) and saved. Once
    // the rights tree is rebuilt ("Восстановить дерево прав") the script's
    // section in the page menu runs it.
    openSection(*main, "Настройка", "Настройка скриптов");
    auto* scripts = openForm<TfrmScriptSetting>();
    ASSERT_TRUE(scripts) << text(boxes.take());
    EXPECT_EQ(scripts->caption(), "Настройка скриптов");
    responder().whenShown("TfrmcsTreeDbNode").type("Мои скрипты").key(vk::Return, shift::Ctrl);
    clickShown(scripts->TreePanel->btnAdd);
    ASSERT_TRUE(scripts->TreePanel->tv->selected());
    EXPECT_EQ(scripts->TreePanel->tv->selected()->text(), "Мои скрипты");
    responder().whenShown("TfrmcsTreeDbNode").type("Приветствие").key(vk::Return, shift::Ctrl);
    clickShown(scripts->TreePanel->btnAdd);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    ASSERT_TRUE(scripts->TreePanel->tv->selected());
    ASSERT_EQ(scripts->TreePanel->tv->selected()->text(), "Приветствие");
    ASSERT_TRUE(scripts->TreePanel->tv->selected()->parent());
    EXPECT_EQ(scripts->edtDescription->text(), "Приветствие");
    scripts->pressKey(vk::F4);
    ASSERT_TRUE(scripts->EditMode);
    clickInto("edtName")(*scripts);
    scripts->typeText("Hello");
    clickInto("chbMenu")(*scripts);
    scripts->pressKey(vk::Space, shift::None, U' ');
    EXPECT_TRUE(scripts->edtIdTreeTask->visible());
    scripts->pgMain->setActivePage(scripts->tsText);
    clickInto("memoText")(*scripts);
    // It builds a formatted workbook, saves it as .xls and .xlsx, shows
    // the .xlsx on a form of its own, then greets.
    const fs::path bookXls = dir / "Итоги.xls", bookXlsx = dir / "Итоги.xlsx";
    const std::string helloText =
        "var W: TXLSFile; B: TXLSWorkbook; S: TXLSSheet; F: TcsForm; Ex: TcsExcel;"
        " begin"
        "  W := TXLSFile.Create; B := W.Workbook; S := B.Sheets[0];"
        "  S.Name := 'Итоги';"
        "  S.Cells[0,0].Value := 'Товар'; S.Cells[0,0].FontBold := True; S.Cells[0,1].Value := 'Остаток';"
        "  S.Cells[1,0].Value := 'Молоко 1 л'; S.Cells[1,1].Value := 10;"
        "  S.Columns[0].Width := 24;"
        "  W.SaveAs('" + bookXls.string() + "'); W.SaveAs('" + bookXlsx.string() + "');"
        "  F := TcsForm.Create(nil); F.Name := 'frmBook'; F.Caption := 'Итоги';"
        "  Ex := TcsExcel.Create(F); Ex.Parent := F; Ex.RunTimeAlign := alClient;"
        "  Ex.OpenFile('" + bookXlsx.string() + "'); Ex.GetWorkSheetByName('Итоги'); Ex.Activate;"
        "  F.ShowModal; F.Free;"
        "  ShowMessage('Привет из скрипта');"
        " end.";
    scripts->typeText(helloText);
    clickOn("BtnOk")(*scripts);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_FALSE(scripts->EditMode);
    const TSelectedRows hello =
        SelectRows(MainConnectionName, "SELECT Id, IdParent, IsMenu, Script FROM ListScripts WHERE Name = 'Hello'");
    ASSERT_EQ(hello.Rows.size(), 1u);
    const int idHello = int(hello.Rows[0][0].asInt64());
    EXPECT_GT(hello.Rows[0][1].asInt64(), 0);
    EXPECT_EQ(hello.Rows[0][2].asInt64(), 1);
    EXPECT_EQ(hello.Rows[0][3].asString(), helloText);
    // F9 on the card opens the script in the debugger, where it compiles;
    // closing its only page closes the debugger.
    scripts->pressKey(vk::F9);
    {
        auto* debugger = openForm<TfrmDebugger>();
        ASSERT_TRUE(debugger) << text(boxes.take());
        EXPECT_EQ(debugger->PageCaptions(), std::vector<std::string>{"HELLO"});
        debugger->pressKey(vk::F9, shift::Ctrl);
        EXPECT_EQ(debugger->Statusbar->panels()[6].text, "Компиляция завершена.");
        debugger->pressKey(vk::F4, shift::Ctrl);
        EXPECT_FALSE(debugger->visible());
        EXPECT_EQ(text(boxes.take()), "");
    }
    scripts->pressKey(vk::Escape);
    EXPECT_FALSE(scripts->visible());
    openSection(*main, "Сеанс", "Настройка прав доступа");
    {
        auto* users = openForm<TfrmMakeUser>();
        ASSERT_TRUE(users) << text(boxes.take());
        clickShown(users->AReTreeTasks);
        boxes.take();
        users->close();
    }
    EXPECT_GT(SelectOneValue(MainConnectionName, "SELECT IdTreeTask FROM ListScripts WHERE Id = :Id", {{"Id", idHello}})
                  .asInt64(),
              0);
    {
        SectionItem item;
        for (TabSheet* p : main->menuPages->pages())
            if (!item.item) item = findSectionItem(*main, p->caption(), std::nullopt, "Приветствие", true);
        ASSERT_TRUE(item.item) << pageMenuText(*main);
        std::string shownCell;
        responder().whenShown("frmBook").action([&shownCell](Form& f) {
            for (Control* c : f.children())
                if (auto* ex = dynamic_cast<TcsExcel*>(c); ex && ex->Grid() && ex->Grid()->visible())
                    shownCell = ex->Grid()->cellText(1, 0);
            f.setModalResult(mr::Cancel);
        });
        clickSectionItem(item);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "Привет из скрипта\n");
        EXPECT_EQ(shownCell, "Молоко 1 л");
        // Both files are workbooks: the .xls read back has the sheet's cells.
        ASSERT_TRUE(fs::exists(bookXlsx));
        auto book = qx::analysis::ReadWorkbook(bookXls);
        ASSERT_TRUE(book);
        EXPECT_EQ(book->sheet(0).name(), "Итоги");
        EXPECT_EQ(book->sheet(0).cell(2, 1).asString(), "Молоко 1 л");
    }
    // The card index of the warehouse lists the item with its stock.
    responder()
        .whenShown("frmAskSection")
        .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cbObjects")), "Магазин"); })
        .action(clickInto("CodeEdit"))
        .type("1")
        .key(vk::Tab)
        .action(clickOn("btnOk"));
    openSection(*main, "Картотека", "Картотека");
    kart = openForm<TfrmKart>();
    ASSERT_TRUE(kart) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_EQ(kart->Kart.Query().recordCount(), 3);
    ASSERT_TRUE(toGoodsRow(kart->Kart.Query(), "Молоко 1 л"));
    EXPECT_EQ(Trim(kart->Kart.Query().fieldByName("LABEL_FULLNAME").asString()), "Молоко 1 л");
    EXPECT_DOUBLE_EQ(kart->Kart.Query().fieldByName("KART_KOLTEK").asFloat(), 10);
    EXPECT_DOUBLE_EQ(kart->Kart.Query().fieldByName("LABELCENA_LASTCENA_P").asFloat(), 50);
    // The goods movement beside the list names the receipt.
    ASSERT_TRUE(kart->btnMoves->visible());
    clickShown(kart->btnMoves);
    ASSERT_TRUE(kart->frmMovesKart);
    {
        qx::db::DataSet& moves = kart->frmMovesKart->qMoves;
        ASSERT_EQ(moves.recordCount(), 1);
        moves.first();
        EXPECT_EQ(moves.fieldByName("IDDOC").asInteger(), idReceipt);
        EXPECT_DOUBLE_EQ(moves.fieldByName("KOLIN").asFloat(), 10);
    }
    kart->close();

    // 11b. Negative stock is forbidden ("Красные остатки": "Запрет" in the
    // common settings); a shipment of more than the stock is refused, one
    // within it posts. The shipments' register opened before the setting is
    // saved stays open and makes the shipments under the new setting.
    openSection(*main, "Товары", "Отгрузка");
    auto* shipments = openForm<TfrmReestr>();
    ASSERT_TRUE(shipments) << text(boxes.take());
    const Watch<Form> openShipments(shipments);
    responder()
        .whenShown("TfrmModifySettingKart")
        .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "ValueEditor")), "Запрет"); })
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", "ОСНОВНАЯ_НАСТРОЙКА");
        downTo(f, *editor.grdSetting, "VARNAME", "RedKol");
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    openSection(*main, "Настройка", "Общие параметры системы");
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(MainShop);
    EXPECT_FALSE(MainShop->RedKolAllowed);
    ASSERT_TRUE(openShipments.get());
    EXPECT_TRUE(shipments->visible());
    std::vector<std::string> refused;
    for (const char* kol : {"15", "4"}) {
        responder()
            .whenShown("frmDocRowKart")
            .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).pnlLabel->CodeEdit()); })
            .type("1")
            .key(vk::Return)
            .action(clickInto("edtKol"))
            .action(retype)
            .type(kol)
            .action([this, &refused](Form& f) {
                clickOn("BtnOk1")(f);
                const std::vector<std::string> told = boxes.take();
                refused.insert(refused.end(), told.begin(), told.end());
                if (f.modalResult() != mr::Ok) f.setModalResult(mr::Cancel);
            });
        // The buyer is chosen from the counterparts' list (F2, Enter on it).
        responder().whenShown("TcsFormSpr").key(vk::Return);
        responder()
            .whenShown("frmDoc")
            .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlAnalit->CodeEdit()); })
            .type("1")
            .key(vk::Tab)
            .action([](Form& f) { f.setActiveControl(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeEdit()); })
            .key(vk::F2)
            .action([](Form& f) { EXPECT_EQ(static_cast<TfrmDoc&>(f).pnlKontrAgent->CodeText(), "П001"); })
            .action([](Form& f) { popupAndClick(*static_cast<TfrmDoc&>(f).pmRows, "Новая строка"); })
            .action([](Form& f) {
                auto& d = static_cast<TfrmDoc&>(f);
                if (d.Document->LocalTable()->recordCount() == 0) {
                    f.setModalResult(mr::Cancel);
                    return;
                }
                clickOn("BtnOk1")(f);
            });
        clickShown(shipments->nav->Buttons(nbInsert1));
    }
    EXPECT_EQ(responder().pendingScripts(), 0u);
    // The row card refused the first quantity and the empty document was
    // left; the second was saved.
    EXPECT_EQ(text(refused), text({"Количество (15 шт) не может быть больше свободного для выписки количества (10 шт) "}));
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows shipment = SelectRows(
        MainConnectionName, "SELECT Main.Id FROM Main JOIN Moves ON Moves.Id = Main.IdMoves WHERE Moves.Name = 'Отгрузка'");
    ASSERT_EQ(shipment.Rows.size(), 1u);
    const int idShipment = int(shipment.Rows[0][0].asInt64());
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT CAST(SUM(Kol) AS INTEGER) FROM Doc WHERE IdDoc = :Id",
                             {{"Id", idShipment}})
                  .asInt64(),
              4);
    shipments->QueryReestr.locate("Id", qx::db::Value(idShipment));
    popupAndClick(*shipments->SprPopup, "Изменение статуса документа на <Чистовик>");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idShipment}}).asInt64(),
              1);
    // The kind's retail price follows the accounting price: the rows carry
    // the milk's 89.90 as their second price, and the document no markup.
    {
        const TSelectedRows sums = SelectRows(
            MainConnectionName,
            "SELECT m.Summa, m.Summa2, MIN(d.Cena_R), MAX(d.Cena_R) FROM Main m JOIN Doc d ON d.IdDoc = m.Id "
            "WHERE m.Id = :Id GROUP BY m.Summa, m.Summa2",
            {{"Id", idShipment}});
        ASSERT_EQ(sums.Rows.size(), 1u);
        EXPECT_DOUBLE_EQ(sums.Rows[0][0].asNumber(), 359.6);
        EXPECT_DOUBLE_EQ(sums.Rows[0][1].asNumber(), 0.0);
        EXPECT_DOUBLE_EQ(sums.Rows[0][2].asNumber(), 89.9);
        EXPECT_DOUBLE_EQ(sums.Rows[0][3].asNumber(), 89.9);
    }
    // Nothing is paid of it yet: "Платежи" > "Внести оплату по документу"
    // proposes its whole sum, 4 at 89.90 (Esc leaves the card), once the
    // kind names the objects it is paid into; until then the card says
    // where they are named.
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        if (listed) {
            openSection(*main, "Настройка", "Виды движения");
            moves = openForm<TfrmMovesSet>();
            ASSERT_TRUE(moves) << text(boxes.take());
            downTo(*moves, *moves->grdMoves, "NAME", "Отгрузка");
            clickPopup(*moves->PopupMenu, "Изменить");
            moves->pgc->setActivePage(moves->Page("Платежи"));
            responder()
                .whenShown("TcsFormSpr")
                .action([](Form& f) { downTo(f, dynamic_cast<DataGrid&>(*findControl(f, "grid")), "NAME", "Касса"); })
                .key(vk::Return);
            auto* platOpers = dynamic_cast<TcsListIdGrid*>(findControl(*moves, "grdPlatOper"));
            ASSERT_TRUE(platOpers);
            moves->setActiveControl(platOpers);
            platOpers->dblClick();
            EXPECT_EQ(responder().pendingScripts(), 0u);
            moves->pgc->setActivePage(moves->Page("Общие"));
            clickOn("btnOk")(*moves);
            EXPECT_EQ(text(boxes.take()), "");
            moves->close();
        }
        double proposed = -1;
        responder().whenShown("frmPlatByDocKart").action([&proposed](Form& f) {
            auto* sum = dynamic_cast<TEditNumber*>(findControl(f, "edtSumma"));
            ASSERT_TRUE(sum) << dumpForm(f);
            proposed = sum->GetValue();
        }).result(mr::Cancel);
        ASSERT_TRUE(shipments->QueryReestr.locate("Id", qx::db::Value(idShipment)));
        EXPECT_TRUE(qx::ui::test::clickPopupSubItem(*shipments->SprPopup, "Платежи", "Внести оплату по документу"));
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), listed ? "" : text({"Настройте список объектов учета платежей\r(\"Настройка\" > "
                                                          "\"Виды движения\" > \"Отгрузка\" > страница \"Платежи\" > "
                                                          "\"Типы платежей по документу\")"}));
        EXPECT_DOUBLE_EQ(proposed, 359.6);
    }
    // The register's list exported with the navigator's Excel button; the
    // file is named in the save dialog.
    {
        const fs::path book = dir / "Отгрузка.xlsx";
        FileDialogRunner saved = setFileDialogRunner([&book](FileDialogRequest& r) {
            r.fileName = book.string();
            return true;
        });
        shipments->setActiveControl(shipments->grd);
        clickShown(shipments->nav->Buttons(nbExcel1));
        setFileDialogRunner(saved);
        EXPECT_EQ(text(boxes.take()), text({"Cоздан файл: \"" + book.string() + "\""}));
        std::ifstream in(book, std::ios::binary);
        char magic[2] = {};
        in.read(magic, 2);
        EXPECT_EQ(std::string(magic, 2), "PK") << book;
    }
    // The same list as an Excel 97-2003 workbook, the box "Открыть файл
    // после сохранения" left unticked: the program says where the file is,
    // and the sheet holds the shipment's number and sum.
    {
        const fs::path book = dir / "Отгрузка.xls";
        FileDialogRunner saved = setFileDialogRunner([&book](FileDialogRequest& r) {
            EXPECT_EQ(r.checkBoxCaption, "Открыть файл после сохранения");
            r.fileName = book.string();
            r.checked = false;
            return true;
        });
        // The shipment was entered without a number: its row is known by its
        // date and sum.
        const std::string number = Trim(shipments->QueryReestr["NDoc"].asString());
        const std::string date = FormatDateTime("dd.mm.yyyy", shipments->QueryReestr["DateDoc"].asDateTime());
        const double sum = shipments->QueryReestr["Summa"].asFloat();
        shipments->setActiveControl(shipments->grd);
        clickShown(shipments->nav->Buttons(nbExcel1));
        setFileDialogRunner(saved);
        EXPECT_EQ(text(boxes.take()), text({"Cоздан файл: \"" + book.string() + "\""}));
        auto sheet = qx::analysis::ReadWorkbook(book);
        std::vector<std::string> row;
        for (const auto& [at, value] : sheet->sheet(0).cells())
            if ((value.asFloat() && *value.asFloat() == sum) || (value.asInt() && double(*value.asInt()) == sum))
                for (const auto& [other, v] : sheet->sheet(0).cells())
                    if (other.first == at.first) row.push_back(Trim(v.asString()));
        ASSERT_FALSE(row.empty()) << sum;
        EXPECT_NE(std::find(row.begin(), row.end(), date), row.end()) << text(row);
        if (!number.empty()) {
            EXPECT_NE(std::find(row.begin(), row.end(), number), row.end()) << text(row);
        }
    }
    shipments->close();
    // 11b'''. The sales of the day as a cube: "Формирование отчетов" >
    // "Прочие отчеты", the shop's warehouse, the day, OK. Besides the stock
    // list, "Анализ продаж (куб)" shows "Просмотр куба": the milk's goods
    // group with the shipment's sum; Enter on that cell lists the
    // shipment's row in "Записи ячейки"; Esc closes both.
    {
        openSection(*main, "Формирование отчетов", "Прочие отчеты");
        auto* others = openForm<TfrmReportLabel>();
        ASSERT_TRUE(others) << text(boxes.take());
        others->setActiveControl(others->pcTypeSection->CodeEdit());
        retype(*others);
        others->typeText("01");
        others->pressKey(vk::Tab);
        others->setActiveControl(others->pnlSection->CodeEdit());
        retype(*others);
        others->typeText("1");
        others->pressKey(vk::Tab);
        const std::string day = FormatDateTime("dd.mm.yyyy", TDateTime::today());
        clickInto("dtp1")(*others);
        retype(*others);
        others->typeText(day);
        clickInto("dtp2")(*others);
        retype(*others);
        others->typeText(day);
        // The section holds two reports: the list asks which one.
        responder()
            .whenShown("frmSelReport")
            .action([](Form& f) {
                downTo(f, *static_cast<TfrmSelReport&>(f).grdReports, "NAME", "Анализ продаж (куб)");
            })
            .key(vk::Return);
        clickOn("BtnOk1")(*others);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
        auto* viewer = openForm<TfrmCube>();
        ASSERT_TRUE(viewer) << "no cube viewer";
        EXPECT_TRUE(viewer->visible());
        THierCubeGrid* grid = viewer->Grid;
        ASSERT_TRUE(grid);
        viewer->setActiveControl(grid);
        const qx::olap::CubeLayout& layout = grid->Layout();
        const Currency shipped = SelectOneValue(MainConnectionName, "SELECT SUM(Summa) FROM Doc WHERE IdDoc = :Id",
                                             {{"Id", idShipment}})
                                  .toMoney();
        ASSERT_GE(layout.DataRowCount(), 1);
        // The first line is the milk's group, its first cell the day's sum.
        std::string cells;
        for (int r = 0; r < grid->RowCount(); ++r) {
            for (int c = 0; c < grid->ColCount(); ++c) cells += grid->CellText(r, c) + "|";
            cells += "\n";
        }
        ASSERT_FALSE(layout.AggregateValue(0, 0).isNull()) << cells;
        EXPECT_EQ(layout.AggregateValue(0, 0).toMoney(), shipped) << cells;
        EXPECT_NE(grid->CellText(grid->FixedRows(), 0), "");
        std::vector<int64_t> listed;
        std::string caption;
        responder().whenShown("frmCubeCellRecords").action([&](Form& f) {
            caption = f.caption();
            auto* records = f.find<DataGrid>("dbgRecords");
            ASSERT_TRUE(records);
            qx::db::DataSet* ds = records->dataSource()->dataSet();
            for (ds->first(); !ds->eof(); ds->next()) listed.push_back((*ds)["ID"].asLargeInt());
        }).key(vk::Escape);
        viewer->pressKey(vk::Return);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(caption, "Записи ячейки");
        const int64_t shipmentRow =
            SelectOneValue(MainConnectionName, "SELECT MIN(Id) FROM Doc WHERE IdDoc = :Id", {{"Id", idShipment}}).asInt64();
        EXPECT_EQ(listed, std::vector<int64_t>{shipmentRow});
        viewer->pressKey(vk::Escape);
        app().processMessages();
        EXPECT_FALSE(openForm<TfrmCube>() && openForm<TfrmCube>()->visible());
        for (auto* preview = openForm<qx::report::TfrPreviewForm>(); preview;
             preview = openForm<qx::report::TfrPreviewForm>()) {
            preview->pressKey(vk::Escape);
            app().processMessages();
        }
        clickOn("BtnCancel1")(*others);
        app().processMessages();
        EXPECT_FALSE(openForm<TfrmReportLabel>());
        EXPECT_EQ(text(boxes.take()), "");
    }

    // 11b''. The cost price of the day: the period typed into the dialog of
    // "Расчет себестоимости", OK; the protocol is shown.
    {
        const std::string day = FormatDateTime("dd.mm.yyyy", TDateTime::today());
        responder()
            .whenShown("frmCalcSum0Kart")
            .action(clickInto("edtDate1"))
            .action(retype)
            .type(day)
            .action(clickInto("edtDate2"))
            .action(retype)
            .type(day)
            .action(clickOn("BtnOk1"));
        std::vector<std::string> protocol;
        responder().whenShown("TfrmInfoMemo").action([&protocol](Form& f) {
            protocol = static_cast<TfrmInfoMemo&>(f).Memo->lines();
            f.setModalResult(mr::Ok);
        });
        openSection(*main, "Картотека", "Расчет себестоимости");
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(text(boxes.take()), "");
        ASSERT_FALSE(protocol.empty());
        EXPECT_EQ(protocol.back().rfind("  ************  Завершена программа расчета себестоимости:  ", 0), 0u)
            << text(protocol);
    }
    responder()
        .whenShown("frmAskSection")
        .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cbObjects")), "Магазин"); })
        .action(clickInto("CodeEdit"))
        .type("1")
        .key(vk::Tab)
        .action(clickOn("btnOk"));
    openSection(*main, "Картотека", "Картотека");
    kart = openForm<TfrmKart>();
    ASSERT_TRUE(kart) << text(boxes.take());
    ASSERT_EQ(kart->Kart.Query().recordCount(), 3);
    ASSERT_TRUE(toGoodsRow(kart->Kart.Query(), "Молоко 1 л"));
    EXPECT_DOUBLE_EQ(kart->Kart.Query().fieldByName("KART_KOLTEK").asFloat(), 6);
    // The goods movement has the shipment's row at the receipt's price: its
    // panel, open since it was last shown, is closed and opened again on the
    // item's row.
    if (kart->btnMoves->down()) clickShown(kart->btnMoves);
    clickShown(kart->btnMoves);
    ASSERT_TRUE(kart->frmMovesKart);
    {
        qx::db::DataSet& moves = kart->frmMovesKart->qMoves;
        bool found = false;
        for (moves.first(); !moves.eof(); moves.next())
            if (moves.fieldByName("IDDOC").asInteger() == idShipment) {
                found = true;
                EXPECT_DOUBLE_EQ(moves.fieldByName("CENASEB").asFloat(), 50);
            }
        EXPECT_TRUE(found) << moves.recordCount();
        const qx::ui::GridColumn* cost = kart->frmMovesKart->grdMoves->columnByField("CENASEB");
        ASSERT_TRUE(cost);
        EXPECT_EQ(cost->title(), "Себест.");
    }
    kart->close();

    // 11b'. An order of 2 for the buyer, posted: its goods are held back and
    // the free quantity drops.
    openSection(*main, "Товары", "Заказ покупателя");
    auto* orders = openForm<TfrmReestr>();
    ASSERT_TRUE(orders) << text(boxes.take());
    responder()
        .whenShown("frmDocRowKart")
        .action([](Form& f) { f.setActiveControl(static_cast<TfrmDocRowKart&>(f).pnlLabel->CodeEdit()); })
        .type("1")
        .key(vk::Return)
        .action(clickInto("edtKol"))
        .action(retype)
        .type("2")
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
    clickShown(orders->nav->Buttons(nbInsert1));
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    const TSelectedRows order = SelectRows(
        MainConnectionName, "SELECT Main.Id FROM Main JOIN Moves ON Moves.Id = Main.IdMoves WHERE Moves.Name = 'Заказ покупателя'");
    ASSERT_EQ(order.Rows.size(), 1u);
    const int idOrder = int(order.Rows[0][0].asInt64());
    orders->QueryReestr.locate("Id", qx::db::Value(idOrder));
    popupAndClick(*orders->SprPopup, "Изменение статуса документа на <Чистовик>");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idOrder}}).asInt64(), 1);
    orders->close();
    responder()
        .whenShown("frmAskSection")
        .action([](Form& f) { pick(f, dynamic_cast<ComboBox&>(*findControl(f, "cbObjects")), "Магазин"); })
        .action(clickInto("CodeEdit"))
        .type("1")
        .key(vk::Tab)
        .action(clickOn("btnOk"));
    openSection(*main, "Картотека", "Картотека");
    kart = openForm<TfrmKart>();
    ASSERT_TRUE(kart) << text(boxes.take());
    ASSERT_EQ(kart->Kart.Query().recordCount(), 3);
    ASSERT_TRUE(toGoodsRow(kart->Kart.Query(), "Молоко 1 л"));
    EXPECT_DOUBLE_EQ(kart->Kart.Query().fieldByName("KART_KOLTEK").asFloat(), 6);
    EXPECT_DOUBLE_EQ(kart->Kart.Query().fieldByName("KART_KOLFREE").asFloat(), 4);
    kart->close();

    // 11c. The shipment and the receipt are un-posted, the receipt deleted:
    // the stock is back where it was.
    openSection(*main, "Товары", "Отгрузка");
    shipments = openForm<TfrmReestr>();
    ASSERT_TRUE(shipments);
    shipments->QueryReestr.locate("Id", qx::db::Value(idShipment));
    popupAndClick(*shipments->SprPopup, "Изменение статуса документа на <Черновик>");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idShipment}}).asInt64(),
              0);
    shipments->close();
    // The cash desk's payment (unlinked above) first goes back to a draft.
    openSection(*main, "Документы", "Касса");
    cashDesk = openForm<TfrmReestr>();
    ASSERT_TRUE(cashDesk);
    ASSERT_TRUE(cashDesk->QueryReestr.locate("Id", qx::db::Value(idPayment)));
    popupAndClick(*cashDesk->SprPopup, "Изменение статуса документа на <Черновик>");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idPayment}}).asInt64(),
              0);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT SummaOpl FROM Main WHERE Id = :Id", {{"Id", idReceipt}})
                  .asDouble(),
              0);
    cashDesk->close();
    openSection(*main, "Товары", "Приход товара");
    receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts);
    receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt));
    popupAndClick(*receipts->SprPopup, "Изменение статуса документа на <Черновик>");
    receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt));
    boxes.press("Удалить документ?", "Да");
    clickShown(receipts->nav->Buttons(nbDelete1));
    EXPECT_EQ(text(boxes.take()), "Удалить документ?\n");
    receipts->close();
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Main WHERE Id = :Id", {{"Id", idReceipt}}).asInt64(),
              0);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COALESCE(SUM(KolTek), 0) FROM Kart WHERE IdLabel = :L",
                             {{"L", idLabel}})
                  .asDouble(),
              0);

    // 12. The workstation's fiscal register (an ATOL register; the program
    // runs with the device simulators switched on): ticked on the register's
    // page of the equipment settings, its model chosen, its cashier password
    // typed, saved with Ok and the window closed, which sets the devices up
    // again.
    qx::devices::DriverRegistry::instance().setSimulatorsAllowed(true);
    responder()
        .whenShown("frmEquipment")
        .action([](Form& f) {
            auto& eq = static_cast<TfrmEquipment&>(f);
            eq.bBtnEdit();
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
    EXPECT_EQ(MainShop->Devices->BankTerminal->Model, 1);

    // 13. The register's reports window ("Кассовый аппарат"): the X report,
    // then the Z report with the register's password, after which the
    // register's clock is set. The register's pause between the two (eight
    // seconds of the device's clock) passes on a clock of the test's own.
    MainShop->Devices->Cash->Clock = &deviceClock;
    responder().whenShown("frmFelixControl").action(clickOn("btnXReport")).result(mr::Cancel);
    responder().whenShown("frmCashPass").type("30").key(vk::Return);
    openSection(*main, "Настройка", "Кассовый аппарат");
    EXPECT_EQ(text(boxes.take()), "X отчет напечатан\n");
    EXPECT_EQ(atol.count("Report"), 1);
    responder().whenShown("frmFelixControl").action(clickOn("btnZReport")).result(mr::Cancel);
    responder().whenShown("frmCashPass").type("30").key(vk::Return);
    openSection(*main, "Настройка", "Кассовый аппарат");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(atol.count("Report"), 2);
    // The clock is read (and set when it differs) after the Z report.
    const std::vector<std::string> calls = atol.Calls();
    const auto z = std::find(calls.rbegin(), calls.rend(), "Report");
    EXPECT_NE(std::find(calls.rbegin(), z, "GetStatus"), z) << text(calls);

    // A card payment given back: the amount typed, the confirmation, the
    // terminal's receipt printed on the register.
    const int printed = atol.count("BeginDocument");
    responder().whenShown("frmFelixControl").action(clickOn("btnTerminalRefund")).result(mr::Cancel);
    responder().whenShown("frmCashSumm").type("100").key(vk::Return, shift::Ctrl);
    boxes.press("Вернуть на карту покупателя 100.00?", "Да");
    openSection(*main, "Настройка", "Кассовый аппарат");
    EXPECT_EQ(text(boxes.take()), "Вернуть на карту покупателя 100.00?\n");
    EXPECT_GT(atol.count("BeginDocument"), printed) << text(atol.Calls());
    const TSelectedRows refund = SelectRows(MainConnectionName, "SELECT Prim, TableName FROM DocAction WHERE IdAction = 370");
    ASSERT_EQ(refund.Rows.size(), 1u);
    EXPECT_EQ(refund.Rows[0][0].asString(), "Возврат денег. Сумма: 100.00");
    EXPECT_EQ(refund.Rows[0][1].asString(), "PLATTERMINAL");

    // 14. The cashier logs in ("Регистрация") with the password she was
    // given; her menu has the card index she may open.
    responder()
        .whenShown("TUserPasswordDlg")
        .type("MARIA")
        .key(vk::Return)
        .type("касса-2")
        .key(vk::Return);
    openSection(*main, "Сеанс", "Регистрация");
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(main->User.IsLogged);
    EXPECT_EQ(main->User.UserCode, "MARIA");
    EXPECT_EQ(main->caption(), "Demo. Пользователь: Мария Кассир");
    EXPECT_TRUE(main->User.HasRight(3, 301));
    EXPECT_FALSE(main->User.HasRight(3, 379));

    // Each window on the way showed its texts whole.
    EXPECT_GE(checker->windows(), 20);
    qx::test::fits::expectEveryWindowPassed(*checker);
}

INSTANTIATE_TEST_SUITE_P(, FirstGoodsItem, ::testing::Values(DatabasePlace::File, DatabasePlace::Server),
                         [](const ::testing::TestParamInfo<DatabasePlace>& p) {
                             return p.param == DatabasePlace::File ? "OnAFile" : "OnAServer";
                         });

// The second workstation's side (see secondWorkstation): skipped unless
// the scenario started this program as its second process.
TEST(SecondWorkstationProcess, CannotPostTheDraftTheFirstPosted) {
    const char* folderText = std::getenv("QX_SECOND_WORKSTATION_DIR");
    if (!folderText) GTEST_SKIP() << "the first working day's scenario runs it as its second workstation";
    const fs::path folder = folderText;
    const int idDoc = std::atoi(std::getenv("QX_SECOND_WORKSTATION_DOC"));
    TqxSqlConnection conn{MainConnectionName};
    conn.Params.database = std::getenv("QX_SECOND_WORKSTATION_DB");
    conn.Params.user = std::getenv("QX_SECOND_WORKSTATION_USER");
    conn.Params.password = std::getenv("QX_SECOND_WORKSTATION_PASSWORD");
    conn.IsROSupported = true;
    conn.IsCustomSupported = true;
    conn.Open();
    MainConnection = &conn;
    struct Detach {
        ~Detach() { MainConnection = nullptr; }
    } detach;
    // The draft's header as the document form holds it.
    TcsQuery header;
    header.SetDatabaseName(MainConnectionName);
    header.SetSqlText("SELECT * FROM Main WHERE Id = :IdDocument");
    header.MainTableName = "Main";
    header.ParamByName("IdDocument")->set(idDoc);
    header.open();
    ASSERT_FALSE(header.isEmpty());
    ASSERT_EQ(header.fieldByName("Status").value().asInt64(), 0);
    std::ofstream(folder / "draft-read") << "1";
    bool posted = false;
    for (int i = 0; i < 1200 && !(posted = fs::exists(folder / "posted")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(posted);
    // Posting its copy of the draft writes nothing.
    header.edit();
    header.fieldByName("Status").setValue(qx::db::Value(1));
    std::string error;
    EXPECT_FALSE(WriteDocHeader(header, error));
    EXPECT_EQ(error, kDocStatusChangedElsewhere);
    // Read again, the receipt is posted, with its three rows.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idDoc}}).asInt64(), 1);
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Doc WHERE IdDoc = :Id", {{"Id", idDoc}}).asInt64(), 3);
    // Its goods are in stock once: the stock of the three items is what the
    // receipt brought (10 + 3 + 1).
    EXPECT_DOUBLE_EQ(SelectOneValue(MainConnectionName,
                                    "SELECT COALESCE(SUM(KolTek), 0) FROM Kart WHERE IdLabel IN "
                                    "(SELECT IdLabel FROM Doc WHERE IdDoc = :Id)",
                                    {{"Id", idDoc}})
                         .asDouble(),
                     14);
    header.close();
}

// The scenarios' windows on a person's display of 1280 by 800 pixels.
const auto* const gQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("scenario_tests", 1280, 800));

} // namespace
