// The first accounting day of a new enterprise, as its bookkeeper does it at
// the program's windows: from an empty home the chart of accounts is named
// in its reference list, a book of entries is opened on it, the accounts
// are typed into the chart, the typical operations of the first objects of
// accounting are set up, and the book's register of entries is opened,
// narrowed to a period and opened again; the first entry is typed into it
// by hand and then corrected, and the cash the enterprise starts with is
// entered as an opening balance. A receipt from the supplier is entered and
// posted in its register, the period's entries are generated from
// Бухгалтерия > "Генерация проводок", and the book of entries shows the
// receipt's entry.
//
// Every step goes through the windows the main menu opens: keys typed into
// the focused control and clicks on buttons and menu items. The database is
// read only to check what the windows wrote.

#include "scenarios/ScenarioSteps.h"
#include "bookkeeping/forms/BuhCloseOperKart.h"
#include "bookkeeping/forms/FrmBuhOper.h"
#include "bookkeeping/forms/GenOper.h"
#include "bookkeeping/forms/PlanSetting.h"
#include "bookkeeping/forms/PlanShetSaldo.h"
#include "bookkeeping/forms/SetOper.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/MsgEditFormula.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/Reestr.h"
#include "documents/ReestrNavigator.h"
#include "documents/forms/FrmDoc.h"
#include "references/CommonSprListForm.h"
#include "goods/ShopSprPanelCode.h"
#include "payments/BankPPKart.h"
#include "payments/BankPPReestr.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/base/InfoMemo.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableList.h"
#include "references/DesignerWindow.h"
#include "shell/MainForm.h"
#include "shell/ProgramStart.h"
#include "support/PopupClick.h"
#include "support/TempDir.h"
#include "shell/qt/TextFitWalk.h"
#include "trade/forms/TypeOperKart.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/SettingsEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace qx::ui;

namespace {
// Its own names: the scenarios share one program and its unity batches.
namespace first_books {

using namespace qx::test::scenario;

class FirstBooks : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<CheckingPresenter>();
        presenter->picturePrefix = "books_";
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
        unsetenv("XDG_CONFIG_HOME");
    }

    qx::test::TempDir dir{"quaxel-first-books"};
    std::unique_ptr<CheckingPresenter> presenter;
    std::unique_ptr<qx::test::fits::FitChecker> checker;
    Boxes boxes;
    Watch<TfrmMain> main;
};

TEST_F(FirstBooks, TheChartAndTheBookAreSetUpAndTheRegisterOfEntriesOpens) {
    // 1. The first start makes the enterprise; the administrator types his
    // new password twice and takes the proposed dates of actuality.
    responder()
        .whenShown("TUserPasswordDlg")
        .type("ADMIN")
        .key(vk::Return)
        .type("первый-1")
        .key(vk::Return)
        .type("первый-1")
        .key(vk::Return);
    responder().whenShown("frmSetDateActual").key(vk::Return);
    HomeDir = (dir.path() / "дом").string();
    main = app().createForm<TfrmMain>("frmMain");
    main->RunMode = TRunMode::Desktop;
    app().setMainForm(main.get());
    main->show();
    ASSERT_EQ(main->StartResult, TStartResult::Started) << main->FailureText << "\n" << text(boxes.take());
    boxes.take();

    // 2. The built-in references of the program, the charts of accounts and
    // the books among them, are written from the designer of additional
    // references; the references page offers them then.
    openSection(*main, "Настройка", "Настройка дополнительных справочников");
    auto* designer = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(designer) << text(boxes.take());
    clickPopup(*designer->SprPopup1, "Формирование записей по системным справочникам");
    boxes.take();
    designer->close();

    // 3. The suppliers' analytic reference, which account 60 is kept by.
    openSection(*main, "Настройка", "Аналитические справочники");
    auto* references = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(references) << text(boxes.take());
    clickPopup(*references->SprPopup1, "Добавить");
    clickInto("edtName")(*references);
    references->typeText("Поставщики");
    clickOn("BtnOk1")(*references);
    EXPECT_EQ(text(boxes.take()), "");
    references->close();

    // 4. The chart "Основной" in its reference list.
    openSection(*main, "Справочники", "Справочник. Планы бухгалтерских счетов");
    auto* charts = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(charts) << text(boxes.take());
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_NAME"))
        .type("Основной")
        .action(clickOn("BtnOk1"));
    ASSERT_TRUE(charts->btnInsert->enabled());
    clickShown(charts->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    const int idPlan = int(SelectOneValue(MainConnectionName, "SELECT Id FROM BuhPlan WHERE Name = 'Основной'").asInt64());
    ASSERT_GT(idPlan, 0);
    charts->close();

    // 5. The book "Основная книга" on it, with the day it starts.
    openSection(*main, "Справочники", "Справочник. Книги бухгалтерских проводок");
    auto* books = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(books) << text(boxes.take());
    const TDateTime today = TDateTime::today();
    // The chart is named in the plan's field; changes are allowed from the
    // first day of the year of the day before the book starts, where the
    // opening balances are dated (on 1 January: the year before).
    const TDateTime dayBefore = today - 1.0;
    const std::string yearStart = FormatDateTime("dd.mm.yyyy", TDateTime::fromDate(dayBefore.year(), 1, 1));
    // The chart is picked from its list: F2 on the field's code, Enter on
    // the chart. The field and its pick button stand within the card.
    responder().whenShown("TcsFormSpr").action([](Form& f) {
        auto* grid = dynamic_cast<DataGrid*>(findControl(f, "grid"));
        ASSERT_TRUE(grid) << dumpForm(f);
        downTo(f, *grid, "NAME", "Основной");
    }).key(vk::Return);
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action([](Form& f) {
            Control* plan = findControl(f, "P_IDBUHPLAN");
            ASSERT_TRUE(plan) << dumpForm(f);
            Control* button = findControl(*plan, "ListButton");
            ASSERT_TRUE(button);
            EXPECT_LE(plan->left() + plan->width(), plan->parent()->width()) << dumpForm(f);
            EXPECT_TRUE(button->visible());
        })
        .action(clickInto("E_NAME"))
        .type("Основная книга")
        .action(clickInto("CodeEdit"))
        .key(vk::F2)
        .action([](Form& f) {
            EXPECT_EQ(responder().pendingScripts(), 0u) << "F2 opened no list";
            EXPECT_EQ(Trim(dynamic_cast<Edit&>(*findControl(f, "CodeEdit")).text()), "Основной");
        })
        .action(clickInto("D_DATEACTUAL"))
        .action([&](Form& f) { dynamic_cast<Edit&>(*findControl(f, "D_DATEACTUAL")).setText(""); })
        .type(yearStart)
        .action(clickOn("BtnOk1"));
    clickShown(books->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    const TSelectedRows book =
        SelectRows(MainConnectionName, "SELECT Id, IdBuhPlan, DateBegin, DateActual FROM BuhBooks WHERE Name = 'Основная книга'");
    ASSERT_EQ(book.Rows.size(), 1u);
    EXPECT_EQ(book.Rows[0][1].asInt64(), idPlan);
    EXPECT_EQ(book.Rows[0][2].asDateTime(), today.datePart());
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", book.Rows[0][3].asDateTime()), yearStart);
    books->close();

    // 6. The accounts of the chart, typed into "Настройка плана счетов":
    // Insert, the code, the name, OK. The suppliers' account keeps its
    // analytic records in the suppliers' reference.
    openSection(*main, "Бухгалтерия", "Настройка плана счетов");
    auto* plan = openForm<TfrmPlanSetting>();
    ASSERT_TRUE(plan) << text(boxes.take());
    EXPECT_EQ(plan->IdBuhPlan(), idPlan);
    for (const auto& [code, name, analitic] :
         {std::tuple<std::string, std::string, std::string>{"41", "Товары", ""},
          {"60", "Расчеты с поставщиками", "Поставщики"},
          {"50", "Касса", ""},
          {"80", "Уставный капитал", ""}}) {
        SCOPED_TRACE(code);
        plan->setActiveControl(plan->grd);
        plan->pressKey(vk::Insert);
        ASSERT_EQ(plan->activeControl(), plan->edtSchet);
        plan->typeText(code);
        plan->setActiveControl(plan->edtName);
        plan->typeText(name);
        if (!analitic.empty()) {
            ASSERT_TRUE(plan->chkIsAnalitic->checked());
            plan->setActiveControl(plan->pcAnalitic->CodeEdit());
            plan->typeText(analitic);
            plan->setActiveControl(plan->edtName);
        } else {
            tick(*plan, *plan->chkIsAnalitic);
        }
        clickOn("btnOk")(*plan);
        EXPECT_EQ(text(boxes.take()), "");
    }
    const TSelectedRows suppliers = SelectRows(
        MainConnectionName,
        "SELECT s.IsAnalitic, d.Name FROM BuhPlanSchet s LEFT JOIN DefineSpr d ON d.Id = s.Analitic WHERE s.Schet = '60'");
    ASSERT_EQ(suppliers.Rows.size(), 1u);
    EXPECT_EQ(suppliers.Rows[0][0].asInt64(), 1);
    EXPECT_EQ(Trim(suppliers.Rows[0][1].asString()), "Поставщики");
    plan->close();
    // Closed and opened again, the list shows the four accounts in order.
    openSection(*main, "Бухгалтерия", "Настройка плана счетов");
    plan = openForm<TfrmPlanSetting>();
    ASSERT_TRUE(plan);
    std::vector<std::string> codes;
    for (plan->qSpr.first(); !plan->qSpr.eof(); plan->qSpr.next())
        codes.push_back(Trim(plan->qSpr.fieldByName("SCHET").asString()));
    EXPECT_EQ(codes, (std::vector<std::string>{"41", "50", "60", "80"}));
    plan->close();

    // 6a. The objects of accounting the documents are kept by: the
    // warehouse, the suppliers and the cash desk, kept in money.
    openSection(*main, "Настройка", "Объекты учета");
    auto* objects = openForm<TfrmTypeOperKart>();
    ASSERT_TRUE(objects) << text(boxes.take());
    for (const auto& [code, name] : {std::pair<std::string, std::string>{"SKL", "Склад"},
                                     {"POST", "Поставщики"},
                                     {"KASSA", "Касса"}}) {
        SCOPED_TRACE(code);
        clickPopup(*objects->PopupMenu, "Добавить");
        clickInto("edtCode")(*objects);
        objects->typeText(code);
        clickInto("edtName")(*objects);
        objects->typeText(name);
        pick(*objects, *objects->cmbHasRow, "Суммовой учет");
        clickOn("btnOk")(*objects);
        EXPECT_EQ(text(boxes.take()), "");
    }
    objects->close();

    // 6b. The typical operations the entries of those objects' documents
    // are made by, typed into "Настройка типовых операций": Insert on the
    // list, the name, the objects picked from their list with F2, OK; then
    // Insert on the rows, the accounts, the analytic formula and the sum,
    // OK.
    openSection(*main, "Бухгалтерия", "Настройка типовых операций");
    auto* opers = openForm<TfrmSetOper>();
    ASSERT_TRUE(opers) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    // The list of objects opens on F2; the object is found by its code and
    // taken with Enter.
    auto pickObject = [&](TcsPanelCode* panel, const std::string& code) {
        responder().whenShown("TcsFormSpr").action([code](Form& f) {
            DataGrid* grid = nullptr;
            std::function<void(Control&)> find = [&](Control& c) {
                if (!grid) grid = dynamic_cast<DataGrid*>(&c);
                for (Control* child : c.children()) find(*child);
            };
            find(f);
            ASSERT_TRUE(grid) << dumpForm(f);
            downTo(f, *grid, "CODE", code);
            f.pressKey(vk::Return);
        });
        ASSERT_TRUE(opers->setActiveControl(panel->CodeEdit()));
        opers->pressKey(vk::F2);
        EXPECT_EQ(responder().pendingScripts(), 0u);
        EXPECT_EQ(Trim(panel->EditCodeText()), code);
    };
    struct OperRow {
        std::string dt, dtCodeF, kt, ktCodeF, formula;
    };
    for (const auto& [name, dt, kt, row] :
         {std::tuple<std::string, std::string, std::string, OperRow>{
              "Поступление товаров", "SKL", "POST", {"41", "", "60", "KT_CODE", "MAIN.SUMMA"}},
          {"Оплата поставщику", "POST", "KASSA", {"60", "DT_CODE", "50", "", "MAIN.SUMMA"}}}) {
        SCOPED_TRACE(name);
        opers->setActiveControl(opers->grdHeaderOper);
        opers->pressKey(vk::Insert);
        ASSERT_EQ(opers->activeControl(), opers->edtNameHeader);
        opers->typeText(name);
        pickObject(opers->pnlDtHeader, dt);
        pickObject(opers->pnlKtHeader, kt);
        clickOn("BtnOk2")(*opers);
        EXPECT_EQ(text(boxes.take()), "");
        ASSERT_EQ(opers->EditMode(), TfrmSetOper::Mode::Browse);
        opers->setActiveControl(opers->grdRows);
        opers->pressKey(vk::Insert);
        ASSERT_EQ(opers->activeControl(), opers->edtName);
        for (const auto& [field, typed] : {std::pair<Control*, std::string>{opers->pnlDtSchet->CodeEdit(), row.dt},
                                           {opers->edtDtCodeFormula->Edit, row.dtCodeF},
                                           {opers->pnlKtSchet->CodeEdit(), row.kt},
                                           {opers->edtKtCodeFormula->Edit, row.ktCodeF},
                                           {opers->edtFormula->Edit, row.formula}}) {
            if (typed.empty()) continue;
            ASSERT_TRUE(opers->setActiveControl(field)) << typed;
            opers->typeText(typed);
        }
        // The entries of the row go into the one book.
        pick(*opers, *opers->cmbBuhBooks, "Основная книга");
        clickOn("BtnOk1")(*opers);
        EXPECT_EQ(text(boxes.take()), "");
        ASSERT_EQ(opers->EditMode(), TfrmSetOper::Mode::Browse);
    }
    opers->close();
    // Opened again, both show with their rows.
    openSection(*main, "Бухгалтерия", "Настройка типовых операций");
    opers = openForm<TfrmSetOper>();
    ASSERT_TRUE(opers);
    std::vector<std::string> shown;
    for (opers->qHeader.first(); !opers->qHeader.eof(); opers->qHeader.next()) {
        std::string line = Trim(opers->qHeader.fieldByName("NAME").asString()) + ": " +
                           Trim(opers->qHeader.fieldByName("DT_SCHET").asString()) + "/" +
                           Trim(opers->qHeader.fieldByName("KT_SCHET").asString());
        for (opers->qRows.first(); !opers->qRows.eof(); opers->qRows.next())
            line += " " + Trim(opers->qRows.fieldByName("DT_SCHET").asString()) + "-" +
                    Trim(opers->qRows.fieldByName("KT_SCHET").asString()) + " " +
                    opers->qRows.fieldByName("DT_CODEF").asString() + opers->qRows.fieldByName("KT_CODEF").asString() +
                    " " + opers->qRows.fieldByName("FORMULA").asString();
        shown.push_back(line);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Поступление товаров: SKL/POST 41-60 KT_CODE MAIN.SUMMA",
                                               "Оплата поставщику: POST/KASSA 60-50 DT_CODE MAIN.SUMMA"}));
    opers->close();
    EXPECT_EQ(text(boxes.take()), "");

    // 7. The book's entries: "Книга проводок" opens the register of the
    // one book, empty yet.
    openSection(*main, "Бухгалтерия", "Книга проводок");
    auto* entries = openForm<TfrmBuhOper>();
    ASSERT_TRUE(entries) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(entries->caption(), "Проводки");
    EXPECT_EQ(entries->IdBook, book.Rows[0][0].asInt64());
    EXPECT_TRUE(entries->qBuhOper.active());
    EXPECT_TRUE(entries->qBuhOper.isEmpty());
    // Ctrl+F with the period typed: the entries of this year.
    entries->setActiveControl(entries->edtDateBegin);
    entries->edtDateBegin->setText("");
    entries->typeText(yearStart);
    entries->setActiveControl(entries->grd);
    entries->pressKey(KeyCode('F'), shift::Ctrl);
    EXPECT_EQ(entries->caption(), "Проводки (автофильтр)");
    entries->close();
    // Opened again, the register starts with that period.
    openSection(*main, "Бухгалтерия", "Книга проводок");
    entries = openForm<TfrmBuhOper>();
    ASSERT_TRUE(entries) << text(boxes.take());
    EXPECT_EQ(entries->caption(), "Проводки (автофильтр)");
    EXPECT_EQ(entries->edtDateBegin->text(), yearStart);

    // 8. The founders' contribution in cash, typed by hand: Insert, the
    // date, debit 50, credit 80, the sum and the text, OK.
    ASSERT_TRUE(entries->dbNavigator->Buttons(nbInsert1)->visible());
    clickShown(entries->dbNavigator->Buttons(nbInsert1));
    ASSERT_TRUE(entries->Editing());
    ASSERT_EQ(entries->activeControl(), entries->edtDateOper);
    entries->typeText(FormatDateTime("dd.mm.yyyy", today));
    for (const auto& [field, typed] : {std::pair<Control*, std::string>{entries->pcDtSchet->CodeEdit(), "50"},
                                       {entries->pcKtSchet->CodeEdit(), "80"},
                                       {entries->edtSumma, "1000.00"},
                                       {entries->memName, "Взнос в уставный капитал"}}) {
        ASSERT_TRUE(entries->setActiveControl(field)) << typed;
        entries->typeText(typed);
    }
    EXPECT_EQ(entries->pcKtSchet->EditNameText(), "Уставный капитал");
    clickOn("btnOk")(*entries);
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_FALSE(entries->Editing());
    // The row shows with the hand of an entry made by hand.
    const int row = entries->grd->focusedRow();
    EXPECT_EQ(entries->grd->cellImageIndex(row, 0), 6);
    EXPECT_EQ(entries->grd->cellText(row, 2), "Взнос в уставный капитал");
    EXPECT_EQ(entries->grd->cellText(row, 3), "1 000.00");
    const TSelectedRows entry = SelectRows(
        MainConnectionName,
        "SELECT o.IsManual, d.Schet, k.Schet, o.Summa, o.DateOper FROM BuhOper o JOIN BuhPlanSchet d ON d.Id = o.DtSchet "
        "JOIN BuhPlanSchet k ON k.Id = o.KtSchet");
    ASSERT_EQ(entry.Rows.size(), 1u);
    EXPECT_EQ(entry.Rows[0][0].asInt64(), 1);
    EXPECT_EQ(Trim(entry.Rows[0][1].asString()), "50");
    EXPECT_EQ(Trim(entry.Rows[0][2].asString()), "80");
    EXPECT_EQ(Currency::fromRaw(entry.Rows[0][3].asScaled4()), Currency(1000));
    EXPECT_EQ(entry.Rows[0][4].asDateTime(), today.datePart());
    // Corrected: Edit, the sum, OK.
    clickShown(entries->dbNavigator->Buttons(nbEdit1));
    ASSERT_TRUE(entries->Editing());
    ASSERT_TRUE(entries->setActiveControl(entries->edtSumma));
    entries->typeText("1500.00");
    clickOn("btnOk")(*entries);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(entries->grd->cellText(entries->grd->focusedRow(), 3), "1 500.00");
    EXPECT_EQ(Currency::fromRaw(SelectOneValue(MainConnectionName, "SELECT Summa FROM BuhOper").asScaled4()),
              Currency(1500));
    entries->close();
    EXPECT_EQ(text(boxes.take()), "");

    // 9. The cash the enterprise starts with: "Вступительный баланс", the
    // account found by its code, Edit, the debit typed, Post. Opened again,
    // the window shows it; it is kept as an entry dated the day before the
    // book starts.
    openSection(*main, "Бухгалтерия", "Вступительный баланс");
    auto* saldo = openForm<TfrmPlanShetSaldo>();
    ASSERT_TRUE(saldo) << text(boxes.take());
    EXPECT_EQ(saldo->caption(), "Вступительный баланс");
    ASSERT_TRUE(saldo->setActiveControl(saldo->edtSearch));
    saldo->typeText("50");
    ASSERT_EQ(Trim(saldo->current().fieldByName("NAME").asString()), "Касса");
    saldo->setActiveControl(saldo->grd);
    clickShown(saldo->dbNavigator->Buttons(nbEdit1));
    ASSERT_TRUE(saldo->Editing());
    saldo->typeText("5000.00");
    clickShown(saldo->dbNavigator->Buttons(nbPost1));
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_FALSE(saldo->Editing());
    saldo->close();
    openSection(*main, "Бухгалтерия", "Вступительный баланс");
    saldo = openForm<TfrmPlanShetSaldo>();
    ASSERT_TRUE(saldo) << text(boxes.take());
    ASSERT_TRUE(saldo->setActiveControl(saldo->edtSearch));
    saldo->typeText("50");
    EXPECT_EQ(saldo->grd->cellText(saldo->grd->focusedRow(), 3), "5 000.00");
    const TSelectedRows opening = SelectRows(
        MainConnectionName, "SELECT o.DateOper, o.Summa FROM BuhOper o JOIN BuhPlanSchet s ON s.Id = o.DtSchet "
                            "WHERE s.Schet = '50' AND o.KtSchet = 0");
    ASSERT_EQ(opening.Rows.size(), 1u);
    EXPECT_EQ(opening.Rows[0][0].asDateTime(), today.datePart() - 1);
    EXPECT_EQ(Currency::fromRaw(opening.Rows[0][1].asScaled4()), Currency(5000));
    saldo->close();
    EXPECT_EQ(text(boxes.take()), "");

    // 10. The suppliers' reference gets its code and name, and the first
    // supplier is typed into it.
    openSection(*main, "Настройка", "Аналитические справочники");
    references = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(references) << text(boxes.take());
    downTo(*references, *references->grdSpr, "NAME", "Поставщики");
    addCodeAndNameFields(*references->FieldsPopup);
    EXPECT_EQ(text(boxes.take()), "");
    references->close();
    openSection(*main, "Справочники", "Аналитические справочники");
    auto* analytic = openForm<TfrmCommonSprList>();
    ASSERT_TRUE(analytic) << text(boxes.take());
    downTo(*analytic, *analytic->grdKinds, "NAME", "Поставщики");
    responder()
        .whenShown("TfrmSprKart")
        .action(clickInto("E_CODE"))
        .type("П001")
        .action(clickInto("E_NAME"))
        .type("ООО Поставщик")
        .action(clickOn("BtnOk1"));
    // Its buttons show once the list of its records is clicked into.
    ASSERT_TRUE(analytic->setActiveControl(analytic->grd));
    clickShown(analytic->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    const int idSupplier =
        int(SelectOneValue(MainConnectionName, "SELECT Id FROM CommonSpr WHERE Name = 'ООО Поставщик'").asInt64());
    ASSERT_GT(idSupplier, 0);
    analytic->close();

    // 11. The suppliers' object keeps its documents by supplier.
    openSection(*main, "Настройка", "Объекты учета");
    objects = openForm<TfrmTypeOperKart>();
    ASSERT_TRUE(objects) << text(boxes.take());
    downTo(*objects, *objects->grdTypeOper, "CODE", "POST");
    clickPopup(*objects->PopupMenu, "Изменить");
    tick(*objects, *objects->chkAnalit);
    pick(*objects, *objects->cmbTypeSpr, "Поставщики");
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "");
    objects->close();

    // 12. The warehouse's documents get a register of their own, in which
    // they come from the suppliers.
    openSection(*main, "Настройка", "Объекты учета");
    objects = openForm<TfrmTypeOperKart>();
    ASSERT_TRUE(objects) << text(boxes.take());
    downTo(*objects, *objects->grdTypeOper, "CODE", "SKL");
    clickPopup(*objects->PopupMenu, "Изменить");
    objects->pgc->setActivePage(objects->pgInterface);
    tick(*objects, *objects->chkShowInReestr);
    objects->pgc->setActivePage(objects->pgCorrOper);
    responder().whenShown("TcsFormSpr").action([](Form& f) {
        downTo(f, dynamic_cast<DataGrid&>(*findControl(f, "grid")), "NAME", "Поставщики");
    }).key(vk::Return);
    clickInto("CorrOperGrid")(*objects);
    objects->pressKey(vk::Insert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    // Its documents are paid from the cash desk.
    objects->pgc->setActivePage(objects->pgPlat);
    tick(*objects, *objects->chkUsePlat);
    responder().whenShown("TcsFormSpr").action([](Form& f) {
        downTo(f, dynamic_cast<DataGrid&>(*findControl(f, "grid")), "NAME", "Касса");
    }).key(vk::Return);
    ASSERT_TRUE(objects->setActiveControl(objects->grdPlatOper));
    objects->pressKey(vk::Insert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "Создать группу прав для объекта учета <Склад> ?\n");
    objects->pgc->setActivePage(objects->pgCommon);
    objects->close();

    // 13. The receipt: Insert in the warehouse's register, the supplier's
    // code, the sum, OK; then posted from the register.
    openSection(*main, "Документы", "Склад");
    auto* receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts) << text(boxes.take());
    responder()
        .whenShown("frmDoc")
        .action([](Form& f) {
            auto& d = static_cast<TfrmDoc&>(f);
            if (d.cmbCorrOper->visible() && d.cmbCorrOper->indexOf("Поставщики") >= 0)
                pick(f, *d.cmbCorrOper, "Поставщики");
            f.setActiveControl(d.pnlKontrAgent->CodeEdit());
        })
        .type("П001")
        .key(vk::Tab)
        .action([](Form& f) {
            auto& d = static_cast<TfrmDoc&>(f);
            ASSERT_TRUE(d.edtSumma->visible()) << dumpForm(f);
            f.setActiveControl(d.edtSumma);
        })
        .type("200.00")
        .key(vk::Tab)
        .action(clickOn("BtnOk1"))
        .action([](Form& f) {
            if (f.modalResult() != mr::Ok) {
                ADD_FAILURE() << dumpForm(f);
                f.setModalResult(mr::Cancel);
            }
        });
    clickShown(receipts->nav->Buttons(nbInsert1));
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    const TSelectedRows receipt = SelectRows(
        MainConnectionName, "SELECT m.Id, TRIM(m.NDoc), m.DateDoc, m.Summa, m.IdSpr2, t1.Code, t2.Code FROM Main m "
                            "JOIN Type_oper t1 ON t1.Id = m.IdType1 JOIN Type_oper t2 ON t2.Id = m.IdType2");
    ASSERT_EQ(receipt.Rows.size(), 1u);
    const int idReceipt = int(receipt.Rows[0][0].asInt64());
    const std::string receiptNumber = receipt.Rows[0][1].asString();
    const TDateTime receiptDate = receipt.Rows[0][2].asDateTime();
    EXPECT_EQ(Currency::fromRaw(receipt.Rows[0][3].asScaled4()), Currency(200));
    EXPECT_EQ(receipt.Rows[0][4].asInt64(), idSupplier);
    EXPECT_EQ(Trim(receipt.Rows[0][5].asString()) + "/" + Trim(receipt.Rows[0][6].asString()), "SKL/POST");
    receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt));
    receipts->setActiveControl(receipts->grd);
    EXPECT_TRUE(qx::ui::test::clickPopupItem(*receipts->SprPopup, [](const MenuItem& item) {
        return item.caption() == "Изменение статуса документа на <Чистовик>";
    }));
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Status FROM Main WHERE Id = :Id", {{"Id", idReceipt}}).asInt64(),
              1);
    receipts->close();

    // 14. Бухгалтерия > "Генерация проводок": the period typed, OK; the
    // protocol of the run shows.
    std::string protocol;
    responder().whenShown("frmGenOper").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmGenOper&>(f);
        for (DateTimeEdit* e : {d.dtpDate1, d.dtpDate2}) {
            f.setActiveControl(e);
            e->setText("");
            f.typeText(FormatDateTime("dd.mm.yyyy", receiptDate));
        }
        clickOn("BtnOk1")(f);
    });
    responder()
        .whenShown("TfrmInfoMemo")
        .action([&](Form& f) {
            EXPECT_EQ(f.caption(), "Генерация проводок");
            for (const std::string& l : dynamic_cast<TfrmInfoMemo&>(f).Memo->lines()) protocol += l + "\n";
        })
        .result(mr::Ok);
    openSection(*main, "Бухгалтерия", "Генерация проводок");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_NE(protocol.find("Обработано документов: 1\n"), std::string::npos) << protocol;
    // In words: the period asked and the entries made.
    const std::string day = FormatDateTime("dd.mm.yyyy", receiptDate);
    EXPECT_NE(protocol.find("Генерация проводок за период: " + day + " - " + day + "\n"), std::string::npos) << protocol;
    EXPECT_NE(protocol.find("Сформировано проводок: 1\n"), std::string::npos) << protocol;

    // 15. "Книга проводок" lists the receipt's entry: debit 41, credit 60
    // on the supplier, 200.00, the receipt's number and date.
    openSection(*main, "Бухгалтерия", "Книга проводок");
    entries = openForm<TfrmBuhOper>();
    ASSERT_TRUE(entries) << text(boxes.take());
    ASSERT_TRUE(entries->qBuhOper.locate("IdMain", qx::db::Value(idReceipt))) << text(boxes.take());
    EXPECT_EQ(Trim(entries->qBuhOper.fieldByName("DTSCHETCODE").asString()), "41");
    EXPECT_EQ(Trim(entries->qBuhOper.fieldByName("KTSCHETCODE").asString()), "60");
    EXPECT_EQ(Trim(entries->qBuhOper.fieldByName("KTCODEANALITIC").asString()), "П001");
    EXPECT_EQ(Currency::fromRaw(entries->qBuhOper.fieldByName("SUMMA").value().asScaled4()), Currency(200));
    EXPECT_EQ(Trim(entries->qBuhOper.fieldByName("NDOC").asString()), receiptNumber);
    EXPECT_EQ(entries->qBuhOper.fieldByName("DATEDOC").value().asDateTime(), receiptDate.datePart());
    entries->close();
    EXPECT_EQ(text(boxes.take()), "");

    // 15a. The enterprise books its documents as they change ("Авто -
    // генерация проводок" ticked in the common settings); 150 of the
    // receipt is paid from the cash desk: "Платежи" > "Внести оплату по
    // документу" in the warehouse's register, the sum typed, OK. The book
    // gains the payment's entry: debit 60, credit 50, 150.00.
    tickCommonSetting(*main, "ГЕНЕРАЦИЯ_ПРОВОДОК", "AutoGenOperByDoc");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    openSection(*main, "Документы", "Склад");
    receipts = openForm<TfrmReestr>();
    ASSERT_TRUE(receipts) << text(boxes.take());
    ASSERT_TRUE(receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt)));
    responder().whenShown("frmPlatByDocKart").action([](Form& f) {
        auto* type = dynamic_cast<ComboBox*>(findControl(f, "cmbType"));
        auto* sum = dynamic_cast<TEditNumber*>(findControl(f, "edtSumma"));
        ASSERT_TRUE(type && sum) << dumpForm(f);
        EXPECT_EQ(type->text(), "Касса");
        EXPECT_EQ(sum->GetValue(), 200);
        ASSERT_TRUE(f.setActiveControl(sum));
        sum->selectAll();
        f.typeText("150");
        f.pressKey(vk::Return);
        f.pressKey(vk::Return, shift::Ctrl);
    });
    EXPECT_TRUE(qx::ui::test::clickPopupSubItem(*receipts->SprPopup, "Платежи", "Внести оплату по документу"));
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(receipts->QueryReestr.locate("Id", qx::db::Value(idReceipt)));
    EXPECT_EQ(receipts->QueryReestr.fieldByName("SUMMAOPL").asFloat(), 150);
    receipts->close();
    const int idPayment = int(SelectOneValue(MainConnectionName, "SELECT IdPlat FROM PlatByDoc WHERE IdDoc = :Id",
                                             {{"Id", idReceipt}})
                                  .asInt64());
    ASSERT_GT(idPayment, 0);
    openSection(*main, "Бухгалтерия", "Книга проводок");
    entries = openForm<TfrmBuhOper>();
    ASSERT_TRUE(entries) << text(boxes.take());
    ASSERT_TRUE(entries->qBuhOper.locate("IdMain", qx::db::Value(idPayment))) << text(boxes.take());
    EXPECT_EQ(Trim(entries->qBuhOper.fieldByName("DTSCHETCODE").asString()), "60");
    EXPECT_EQ(Trim(entries->qBuhOper.fieldByName("KTSCHETCODE").asString()), "50");
    EXPECT_EQ(Trim(entries->qBuhOper.fieldByName("DTCODEANALITIC").asString()), "П001");
    EXPECT_EQ(Currency::fromRaw(entries->qBuhOper.fieldByName("SUMMA").value().asScaled4()), Currency(150));
    entries->close();
    EXPECT_EQ(text(boxes.take()), "");

    // 15b. The bank account pays the supplier by a payment order: the
    // object "Расчетный счет" is added and named the bank object of the
    // payment orders in the common settings; Документы > "Платежные
    // поручения", Insert; the supplier picked from its list with F2, 150.00 typed, "НДС
    // 18%" on the first purpose line, OK. The register shows the draft;
    // "Изменить статус" makes it paid and its payment document is posted
    // on the bank object.
    openSection(*main, "Настройка", "Объекты учета");
    objects = openForm<TfrmTypeOperKart>();
    ASSERT_TRUE(objects) << text(boxes.take());
    clickPopup(*objects->PopupMenu, "Добавить");
    clickInto("edtCode")(*objects);
    objects->typeText("BANK");
    clickInto("edtName")(*objects);
    objects->typeText("Расчетный счет");
    pick(*objects, *objects->cmbHasRow, "Суммовой учет");
    clickOn("btnOk")(*objects);
    EXPECT_EQ(text(boxes.take()), "");
    objects->close();
    responder()
        .whenShown("TfrmModifySettingKart")
        .action([](Form& f) {
            auto* panel = dynamic_cast<TcsPanelFewCode*>(findControl(f, "ValueEditor"));
            ASSERT_TRUE(panel) << dumpForm(f);
            responder().whenShown("TcsFormSpr").action([](Form& list) {
                DataGrid* grid = nullptr;
                std::function<void(Control&)> find = [&](Control& c) {
                    if (!grid) grid = dynamic_cast<DataGrid*>(&c);
                    for (Control* child : c.children()) find(*child);
                };
                find(list);
                ASSERT_TRUE(grid) << dumpForm(list);
                downTo(list, *grid, "CODE", "BANK");
                list.pressKey(vk::Space);
                list.pressKey(vk::Return);
            });
            ASSERT_TRUE(f.setActiveControl(panel->Edit()));
            f.pressKey(vk::F2);
        })
        .action(clickOn("BtnOk1"));
    responder().whenShown("TfrmModifySetting").action([](Form& f) {
        auto& editor = static_cast<TfrmModifySetting&>(f);
        downTo(f, *editor.grdSection, "SECTION", "ПЛАТЕЖНОЕ_ПОРУЧЕНИЕ");
        downTo(f, *editor.grdSetting, "VARNAME", "IDOPERS");
        f.pressKey(vk::F4);
        f.pressKey(vk::Escape);
    });
    openSection(*main, "Настройка", "Общие параметры системы");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    openSection(*main, "Документы", "Платежные поручения");
    auto* orders = openForm<TfrmBankPPReestr>();
    ASSERT_TRUE(orders) << text(boxes.take());
    EXPECT_EQ(text(boxes.take()), "");
    responder()
        .whenShown("frmBankPP")
        .action([](Form& f) {
            auto& k = static_cast<TfrmBankPP&>(f);
            EXPECT_EQ(k.cmbBanks->text(), "Расчетный счет");
            f.typeText("000001");
            pick(f, *k.cmbKontragent, "Поставщики");
            responder().whenShown("TcsFormSpr").action([](Form& list) {
                DataGrid* grid = nullptr;
                std::function<void(Control&)> find = [&](Control& c) {
                    if (!grid) grid = dynamic_cast<DataGrid*>(&c);
                    for (Control* child : c.children()) find(*child);
                };
                find(list);
                ASSERT_TRUE(grid) << dumpForm(list);
                downTo(list, *grid, "CODE", "П001");
                list.pressKey(vk::Return);
            });
            ASSERT_TRUE(f.setActiveControl(k.pnlKontragent->CodeEdit()));
            f.pressKey(vk::F2);
            EXPECT_EQ(k.pnlKontragent->CodeText(), "П001");
            ASSERT_TRUE(f.setActiveControl(k.edtSumma));
            f.typeText("150.00");
            ASSERT_TRUE(f.setActiveControl(k.pnlPrim[0]->CodeEdit()));
        })
        .action(clickOn("btnNds18"))
        .action(clickOn("BtnOk1"))
        .action([](Form& f) {
            if (f.modalResult() != mr::Ok) {
                ADD_FAILURE() << dumpForm(f);
                f.setModalResult(mr::Cancel);
            }
        });
    clickShown(orders->nav->Buttons(nbInsert1));
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(orders->qPlatBank.locate("NUMDOC", qx::db::Value("000001")));
    EXPECT_EQ(orders->qPlatBank.fieldByName("STATUS").displayText(), "Черновик");
    EXPECT_EQ(Trim(orders->qPlatBank.fieldByName("PRIM1").asString()), "В т.ч. НДС 18% 22.88");
    EXPECT_EQ(orders->qPlatBank.fieldByName("NAMEPOL").asString(), "ООО Поставщик");
    orders->setActiveControl(orders->grd);
    EXPECT_TRUE(qx::ui::test::clickPopupItem(*orders->ppp, [](const MenuItem& item) {
        return item.caption() == "Изменить статус";
    }));
    EXPECT_EQ(text(boxes.take()), "");
    ASSERT_TRUE(orders->qPlatBank.locate("NUMDOC", qx::db::Value("000001")));
    EXPECT_EQ(orders->qPlatBank.fieldByName("STATUS").displayText(), "Оплачен");
    const int idOrderDoc = orders->qPlatBank.fieldByName("IDMAIN").asInteger();
    orders->close();
    const TSelectedRows orderDoc = SelectRows(
        MainConnectionName, "SELECT m.Status, m.Summa, t2.Code FROM Main m JOIN Type_oper t2 ON t2.Id = m.IdType2 "
                            "WHERE m.Id = :Id",
        {{"Id", idOrderDoc}});
    ASSERT_EQ(orderDoc.Rows.size(), 1u);
    EXPECT_EQ(orderDoc.Rows[0][0].asInt64(), 1);
    EXPECT_EQ(Currency::fromRaw(orderDoc.Rows[0][1].asScaled4()), Currency(150));
    EXPECT_EQ(Trim(orderDoc.Rows[0][2].asString()), "BANK");

    // 16. The first period is closed: "Закрытие периода бухгалтерии", the
    // one book (no list to tick), the new period starting tomorrow, the
    // entries kept in the archive, OK; the protocol is read and closed.
    // The opening balance then holds what the entries came to.
    const std::string tomorrow = FormatDateTime("dd.mm.yyyy", today + 1.0);
    responder()
        .whenShown("frmBuhCloseOperKart")
        .action([](Form& f) {
            auto& w = static_cast<TfrmBuhCloseOperKart&>(f);
            EXPECT_EQ(w.caption(), "Закрытие периода бухгалтерии");
            EXPECT_EQ(w.tvBooks, nullptr);
            EXPECT_TRUE(w.chbWriteToArc->checked());
            ASSERT_EQ(w.activeControl(), w.dtpNewDate);
            w.dtpNewDate->setText("");
        })
        .type(tomorrow)
        .action(clickOn("BtnOk"));
    std::vector<std::string> closingProtocol;
    responder().whenShown("TfrmInfoMemo").action([&closingProtocol](Form& f) {
        EXPECT_EQ(f.caption(), "Закрытие периода в бухгалтерии");
        closingProtocol = static_cast<TfrmInfoMemo&>(f).Memo->lines();
    }).result(mr::Ok);
    openSection(*main, "Бухгалтерия", "Закрытие периода бухгалтерии");
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(closingProtocol, (std::vector<std::string>{"Книга <Основная книга>: период закрыт, начало нового периода " +
                                                  tomorrow}));
    openSection(*main, "Бухгалтерия", "Вступительный баланс");
    saldo = openForm<TfrmPlanShetSaldo>();
    ASSERT_TRUE(saldo) << text(boxes.take());
    for (const auto& [schet, column, sum] :
         {std::tuple{"41", 3, "200.00"}, {"50", 3, "6 350.00"}, {"60", 4, "50.00"}, {"80", 4, "1 500.00"}}) {
        ASSERT_TRUE(saldo->setActiveControl(saldo->edtSearch));
        saldo->edtSearch->setText("");
        saldo->typeText(schet);
        EXPECT_EQ(saldo->grd->cellText(saldo->grd->focusedRow(), column), sum) << schet;
    }
    saldo->close();
    EXPECT_EQ(text(boxes.take()), "");
    // The archive keeps the entries the period had: the capital's, the
    // receipt's and its payment's.
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM Arc_BuhOper WHERE IdBeforeArc > 0").asInt64(), 3);
}

}  // namespace first_books
}  // namespace
