// The reference sets of the modules, as the administrator installs them
// from an empty home at the program's windows: the salary section's
// references from the designer of additional references (its choice dialog,
// the report and the structure check), a post typed into the posts'
// reference opened from the salary section's menu, the same item again
// finding nothing to update; then the receipt printers' references from
// their item, a workstation typed into its list opened from the receipt
// printers' menu; the restaurant's item with every reference marked; a new
// price-change order's number; and a dish group moved down in the dish
// groups' own order with Ctrl+Down; a short name typed into its attribute
// reference, a price list and a dish typed into their lists, and a
// price-change order of that list with a row for the dish.
//
// Every step goes through the windows the main menu opens; the database is
// read only to check what the windows wrote.

#include "scenarios/ScenarioSteps.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/MainConnectionName.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Form.h"
#include "references/AnyTableKart.h"
#include "references/AnyTableList.h"
#include "references/DesignerWindow.h"
#include "references/ReferenceCatalogueWriter.h"
#include "references/ReferenceSetRun.h"
#include "references/ShopAnyTableSprCreate.h"
#include "shell/MainForm.h"
#include "shell/ProgramStart.h"
#include "shell/qt/TextFitWalk.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "references/AnyTableDetail.h"
#include "references/SprAttrWindow.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csPanelCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qx::ui;

namespace {
// Its own names: the scenarios share one program and its unity batches.
namespace reference_sets {

using namespace qx::test::scenario;

class ReferenceSets : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        app().reset();
        presenter = std::make_unique<CheckingPresenter>();
        presenter->picturePrefix = "sets_";
        checker = std::make_unique<qx::test::fits::FitChecker>(*presenter);
        presenter->checker = checker.get();
        app().setMode(InteractionMode::Scripted);
        qx::modules::InstallModuleWindowHooks(true);
        InstallAppExceptionHandler();
        boxes.install();
    }
    void TearDown() override {
        // Every window of the route passed the screen checks.
        qx::test::fits::expectEveryWindowPassed(*checker);
        if (TfrmMain* f = main.get()) {
            f->close();
            if ((f = main.get())) f->free();
        }
        app().reset();
        presenter->checker = nullptr;
        presenter.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    // The designer's item run with every row as the dialog proposes it: the
    // dialog's titles and the report's lines.
    void runItem(const std::string& Caption, std::vector<std::string>& Titles, std::vector<std::string>& Report,
                 bool Reported = true) {
        Titles.clear();
        Report.clear();
        responder()
            .whenShown("frmShopAnyTableSprCreate")
            .action([&Titles](Form& f) {
                for (const TReferenceSetRow& r : static_cast<TfrmShopAnyTableSprCreate&>(f).Rows()) Titles.push_back(r.Title);
            })
            .key(vk::Return, shift::Ctrl);
        if (Reported)
            responder().whenShown("TfrmInfoMemo").action([&Report](Form& f) {
                Report = static_cast<TfrmInfoMemo&>(f).Memo->lines();
            }).result(mr::Ok);
        // The designer stays open between the items, as the administrator keeps it.
        auto* designer = openForm<TfrmDefineSpr>();
        if (!designer) {
            openSection(*main, "Настройка", "Настройка дополнительных справочников");
            designer = openForm<TfrmDefineSpr>();
        }
        ASSERT_TRUE(designer) << text(boxes.take());
        clickPopup(*designer->SprPopup1, Caption);
    }
    // An item of a menu section, on whichever page holds the section; a
    // page menu written before the set was installed has its new sections
    // on the references' page.
    bool openFromSection(const std::string& Section, const std::string& Item) {
        for (TabSheet* p : main->menuPages->pages())
            if (clickSectionItem(*main, p->caption(), Section, Item, true)) return true;
        return clickSectionItem(*main, "Справочники", std::nullopt, Item, true);
    }

    qx::test::TempDir dir{"quaxel-reference-sets"};
    std::unique_ptr<CheckingPresenter> presenter;
    std::unique_ptr<qx::test::fits::FitChecker> checker;
    Boxes boxes;
    Watch<TfrmMain> main;
};

// Down the first shown grid of a pick list to the row of that value.
void downToRowOf(Form& f, const std::string& field, const std::string& value) {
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

bool holds(const std::vector<std::string>& Lines, const std::string& Line) {
    return std::find(Lines.begin(), Lines.end(), Line) != Lines.end();
}

TEST_F(ReferenceSets, TheSalaryReceiptPrinterAndRestaurantSetsInstallFromTheDesigner) {
    // 1. The first start makes the enterprise.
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

    // 2. The salary section's references: a row per reference of the set.
    std::vector<std::string> titles, report;
    runItem("Формирование записей по справочникам (Управление персоналом)", titles, report);
    EXPECT_EQ(titles.size(), ReferenceSetCatalogue(*FindReferenceSet("SALARYSPR")).Keys().size());
    EXPECT_TRUE(holds(titles, "Должности")) << text(titles);
    EXPECT_TRUE(holds(report, "Добавлен справочник: Должности")) << text(report);
    EXPECT_TRUE(holds(boxes.take(), "Тест закончен. Ошибок не найдено"));
    EXPECT_EQ(responder().pendingScripts(), 0u);

    // 3. The posts' reference from the salary section's menu: a new post
    // proposes the first code.
    std::string code;
    responder().whenShown("TfrmAnyTableSprKart").action([&code](Form& f) {
        auto& kart = dynamic_cast<TfrmAnyTableSprKart&>(f);
        auto* c = dynamic_cast<Control*>(kart.sbFields->findComponent("E_CODE"));
        auto* n = dynamic_cast<Control*>(kart.sbFields->findComponent("E_NAME"));
        ASSERT_TRUE(c && n) << dumpForm(f);
        clickInto("E_CODE")(f);
        clickInto("E_NAME")(f);
        code = c->text();
        n->setText("Бухгалтер");
        clickOn("BtnOk1")(f);
    });
    ASSERT_TRUE(openFromSection("Управление персоналом", "Справочник. Должности.")) << pageMenuText(*main);
    auto* posts = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(posts) << text(boxes.take());
    clickShown(posts->btnInsert);
    posts->close();
    EXPECT_EQ(code, "000001");
    EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT Code FROM sl_PostList WHERE Name = 'Бухгалтер'").asString()),
              "000001");
    boxes.take();

    // 4. The same item again finds nothing to update.
    runItem("Формирование записей по справочникам (Управление персоналом)", titles, report, false);
    EXPECT_TRUE(report.empty()) << text(report);
    EXPECT_TRUE(holds(boxes.take(), "Не найдено справочников для обновления"));

    // 5. The receipt printers' references from their item.
    runItem("Формирование справочников для чековых принтеров", titles, report);
    EXPECT_EQ(titles, (std::vector<std::string>{"Чековые принтеры. Справочник Очередь печати",
                                                "Чековые принтеры. Справочник Принтеры",
                                                "Чековые принтеры. Справочник Рабочие Станции"}));
    for (const std::string& t : titles) EXPECT_TRUE(holds(report, "Добавлен справочник: " + t)) << text(report);
    boxes.take();

    // 6. A workstation typed into its list, opened from the receipt printers' menu.
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_NAME"))
        .type("Касса 1")
        .action(clickInto("E_COMPUTERNAME"))
        .type("KASSA1")
        .action(clickOn("BtnOk1"));
    ASSERT_TRUE(openFromSection("Чековые принтеры", "Чековые принтеры. Справочник Рабочие Станции")) << pageMenuText(*main);
    auto* stations = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(stations) << text(boxes.take());
    clickShown(stations->btnInsert);
    stations->close();
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT ComputerName FROM Restaurant_Stations").asString()), "KASSA1");

    // 7. The restaurant's item with every row: each reference not installed
    // before is reported by its caption.
    const TReferenceCatalogue& restaurant = ReferenceSetCatalogue(*FindReferenceSet("RESTAURANTSPR"));
    runItem("Формирование записей по справочникам (Ресторан)", titles, report, restaurant.Keys().size() > 3);
    EXPECT_EQ(titles.size(), restaurant.Keys().size());
    // A title may name a module setting: the fitness set's, its default.
    TReferenceSetWork work(*MainShop, restaurant);
    for (const TRefSetKey& k : restaurant.Keys()) {
        work.Key = &k;
        const std::string title = work.Expand(k.Title);
        EXPECT_TRUE(holds(titles, title)) << title;
        if (!holds(titles, "Чековые принтеры. Справочник Принтеры") || title.starts_with("Чековые принтеры. "))
            continue;
        EXPECT_TRUE(holds(report, "Добавлен справочник: " + title)) << text(report);
    }
    for (const char* title : {"Ресторан. Распоряжения на изменение цен", "Ресторан. Цены по типам дней",
                              "Ресторан. Правила выбора типа дня", "Ресторан. Предварительные счета",
                              "Ресторан. Предварительные счета. Оплаты", "Ресторан. Протоколы работы. Предварительные счета",
                              "Ресторан. Правила обмена", "Ресторан. Внешние системы", "Фитнес. Справочники и документы"})
        EXPECT_TRUE(holds(report, std::string("Добавлен справочник: ") + title)) << text(report);
    boxes.take();
    EXPECT_EQ(responder().pendingScripts(), 0u);
    if (auto* designer = openForm<TfrmDefineSpr>()) designer->close();

    // 8. The price-change orders from the page menu: a new order's card
    // proposes the next number.
    std::string number;
    responder().whenShown("TfrmAnyTableSprKart").action([&number](Form& f) {
        auto* n = dynamic_cast<Control*>(findControl(f, "N_NDOC"));
        ASSERT_TRUE(n) << dumpForm(f);
        number = Trim(n->text());
        clickOn("BtnCancel1")(f);
    });
    ASSERT_TRUE(openFromSection("Ресторан", "Ресторан. Распоряжения на изменение цен")) << pageMenuText(*main);
    auto* orders = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(orders) << text(boxes.take());
    EXPECT_EQ(orders->Model.Def.TableName, "RESTAURANT_DOCPRICES");
    clickShown(orders->btnInsert);
    orders->close();
    EXPECT_EQ(number, "1");
    // The orders' dishes and price lists are references of sets not
    // installed here: their fields say so.
    boxes.take();
    EXPECT_EQ(responder().pendingScripts(), 0u);

    // 9. The dish groups in their own order: the hot keys of the register's
    // entries switched on in the common settings, three groups typed in,
    // the register sorted by the order's column, Ctrl+Down on the first.
    tickCommonSetting(*main, "ИНТЕРФЕЙС", "UseHotKeyOnReports");
    ASSERT_TRUE(MainShop->UseHotKeyOnReports) << text(boxes.take());
    // The settings read again: the salary section installed above lacks
    // none of them (its starter set names the main worker status).
    EXPECT_EQ(text(boxes.take()), "");
    const std::pair<const char*, const char*> groups[] = {{"Супы", "1"}, {"Салаты", "2"}, {"Десерты", "3"}};
    for (const auto& [name, place] : groups)
        responder()
            .whenShown("TfrmAnyTableSprKart")
            .action(clickInto("E_NAME"))
            .type(name)
            .action(clickInto("N_NORDER"))
            .type(place)
            .action(clickOn("BtnOk1"));
    ASSERT_TRUE(openFromSection("Ресторан", "Ресторан. Справочник Группы меню")) << pageMenuText(*main);
    auto* dishGroups = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(dishGroups) << text(boxes.take());
    for (size_t i = 0; i < std::size(groups); ++i) clickShown(dishGroups->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    const std::string prefix = dishGroups->Model.Def.FieldPrefix;
    int orderColumn = -1;
    for (int i = 0; i < dishGroups->grd->columnCount(); ++i)
        if (dishGroups->grd->column(i)->fieldName() == prefix + "NORDER") orderColumn = i;
    ASSERT_GE(orderColumn, 0);
    dishGroups->grd->titleClick(orderColumn, shift::None);
    downTo(*dishGroups, *dishGroups->grd, prefix + "NAME", "Супы");
    dishGroups->pressKey(vk::Down, shift::Ctrl);
    EXPECT_EQ(text(boxes.take()), "");
    auto names = [&] {
        std::vector<std::string> out;
        qx::db::DataSet& q = dishGroups->qSpr;
        const int at = q.recNo();
        for (q.first(); !q.eof(); q.next()) out.push_back(Trim(q.fieldByName(prefix + "NAME").asString()));
        q.setRecNo(at);
        return out;
    };
    EXPECT_EQ(Trim(dishGroups->qSpr.fieldByName(prefix + "NAME").asString()), "Супы");
    EXPECT_EQ(names(), (std::vector<std::string>{"Салаты", "Супы", "Десерты"}));
    dishGroups->close();

    // 10. A short name typed into its attribute reference (the designer's
    // "Справочники атрибутов"), a price list and a dish typed into their
    // lists, then a price-change order of that list with one row for the dish.
    openSection(*main, "Настройка", "Настройка дополнительных справочников");
    auto* designer = openForm<TfrmDefineSpr>();
    ASSERT_TRUE(designer) << text(boxes.take());
    clickShown(designer->btnSprAttr);
    auto* attributes = openForm<TfrmSprAttr>();
    ASSERT_TRUE(attributes) << text(boxes.take());
    downTo(*attributes, *attributes->grdDefinespr, "NAME", "Краткое название товара");
    // The commands on entries show once the entries have the focus.
    clickInto("grdSpr")(*attributes);
    responder().whenShown("frmSprAttrName").action(clickInto("edtName")).type("Борщ").action(clickOn("btnOk"));
    clickShown(attributes->btnInsert);
    EXPECT_EQ(responder().pendingScripts(), 0u);
    attributes->close();
    designer->close();
    EXPECT_EQ(text(boxes.take()), "");

    auto pickF2 = [](Form& f, const std::string& panel, const std::string& field, const std::string& value) {
        auto* p = dynamic_cast<TcsPanelCode*>(findControl(f, panel));
        ASSERT_TRUE(p) << panel << "\n" << dumpForm(f);
        responder().whenShown("*").action([field, value](Form& l) { downToRowOf(l, field, value); }).key(vk::Return);
        ASSERT_TRUE(f.setActiveControl(p->CodeEdit()));
        f.pressKey(vk::F2);
    };
    responder().whenShown("TfrmAnyTableSprKart").action(clickInto("E_NAME")).type("Основной").action(clickOn("BtnOk1"));
    ASSERT_TRUE(openFromSection("Ресторан", "Ресторан. Прейскуранты")) << pageMenuText(*main);
    auto* priceLists = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(priceLists) << text(boxes.take());
    clickShown(priceLists->btnInsert);
    priceLists->close();
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);

    // The dish: its name typed, the group and the short name picked from
    // their lists (F2); a modifier needs no serving place. The card opens
    // and saves without a word.
    responder()
        .whenShown("TfrmAnyTableSprKart")
        .action(clickInto("E_NAME"))
        .type("с пампушками")
        .action([&](Form& f) {
            pickF2(f, "P_IDGROUP", "NAME", "Супы");
            pickF2(f, "P_IDSHORTNAME", "NAME", "Борщ");
            auto* modifier = dynamic_cast<CheckBox*>(findControl(f, "CHB_ISMODIFICATOR"));
            ASSERT_TRUE(modifier) << dumpForm(f);
            tick(f, *modifier);
            clickOn("BtnOk1")(f);
        });
    ASSERT_TRUE(openFromSection("Ресторан", "Ресторан. Прейскурант")) << pageMenuText(*main);
    auto* dishes = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(dishes) << text(boxes.take());
    clickShown(dishes->btnInsert);
    dishes->close();
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    EXPECT_EQ(Trim(SelectOneValue(MainConnectionName, "SELECT FullName FROM Restaurant_Price").asString()), "Борщ с пампушками");

    // The order: the price list from its list (F2), on page 2 a row for the
    // dish with its new price.
    responder().whenShown("TfrmAnyTableSprKart").action([&](Form& f) {
        pickF2(f, "P_IDPRICES", "NAME", "Основной");
        auto* rows = dynamic_cast<TShopAnyTableListingPanel*>(findControl(f, "P_ROWS"));
        ASSERT_TRUE(rows) << dumpForm(f);
        responder().whenShown("TfrmAnyTableSprKart").action([&](Form& row) {
            pickF2(row, "P_IDPRICE", "FULLNAME", "Борщ с пампушками");
            ASSERT_TRUE(findControl(row, "N_PRICENEW")) << dumpForm(row);
            clickInto("N_PRICENEW")(row);
            row.typeText("150");
            clickOn("BtnOk1")(row);
        });
        clickShown(rows->Navigator->Buttons(nbInsert1));
        EXPECT_EQ(rows->LocalRowCount(), 1);
        clickOn("BtnOk1")(f);
    });
    ASSERT_TRUE(openFromSection("Ресторан", "Ресторан. Распоряжения на изменение цен")) << pageMenuText(*main);
    orders = openForm<TfrmAnyTableSprList>();
    ASSERT_TRUE(orders) << text(boxes.take());
    clickShown(orders->btnInsert);
    EXPECT_EQ(text(boxes.take()), "");
    EXPECT_EQ(responder().pendingScripts(), 0u);
    // The register lists the order with its row for the dish. Its number is
    // 2: the number proposed to the card cancelled in step 8 is not given back.
    const std::string orderPrefix = orders->Model.Def.FieldPrefix;
    EXPECT_TRUE(orders->qSpr.locate(orderPrefix + "NDOC", qx::db::Value(2))) << orderPrefix;
    orders->close();
    const TSelectedRows order = SelectRows(MainConnectionName,
        "SELECT d.NDoc, TRIM(p.Name), TRIM(m.FullName), r.PriceNew FROM Restaurant_DocPrices d "
        "JOIN Restaurant_Prices p ON p.Id = d.IdPrices JOIN Restaurant_DocPriceRows r ON r.IdDocPrice = d.Id "
        "JOIN Restaurant_Price m ON m.Id = r.IdPrice");
    ASSERT_EQ(order.Rows.size(), 1u);
    EXPECT_EQ(order.Rows[0][0].asInt64(), 2);
    EXPECT_EQ(order.Rows[0][1].asString(), "Основной");
    EXPECT_EQ(order.Rows[0][2].asString(), "Борщ с пампушками");
    EXPECT_EQ(order.Rows[0][3].toMoney(), Currency(150));
}


} // namespace reference_sets
} // namespace
