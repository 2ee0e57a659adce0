// Price tags: the goods query of the tag window (bound ids and search), the
// tag list on its local table, the print expansion, the options dialog and
// the window reached from its menu item.

#include "prices/Cennics.h"

#include "core/data/csBDEQuery.h"
#include "core/data/SelectRows.h"
#include "goods/GoodsFixture.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/os/IniFile.h"
#include "core/report/Preview.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "reports/PreviewListReport.h"
#include "reports/csReport.h"
#include "shell/EnterpriseSetup.h"
#include "shell/SectionDispatcher.h"
#include "core/data/ReportVariables.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportPrint.h"
#include "platform/ui/Printing.h"
#include "support/ReportPages.h"
#include <filesystem>
#include "support/TempDir.h"
#include "ui/base/Prompts.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/qxDbGrid.h"

#include <functional>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

Currency tagMoney(double v) { return Currency::fromDouble(v); }

class CennicsTest : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (701, 'K1', 'Кваксел', 'КВАКСЕЛ', '4600001', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (702, 'K2', 'Ква-ксел', 'КВА-КСЕЛ', '4600002', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (703, 'P''%', 'Скидка 5% O''Нил', 'СКИДКА 5% O''НИЛ', '4600003', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Status) "
                 "VALUES (704, 'K4', 'Скидка 50 дней', 'СКИДКА 50 ДНЕЙ', '4600004', 0)",
                 "UPDATE OR INSERT INTO Shops (Id, Name, KindCena) VALUES (6, 'Розница', 1) MATCHING (Id)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (701, 6, 11)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (702, 6, 12)",
                 "INSERT INTO LabelCena (IdLabel, IdShop, Cena_R) VALUES (703, 6, 13)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (7101, 701, 71, 0, 5)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (7102, 702, 71, 0, 0)",
                 "INSERT INTO LabelIn (IdLabel, IdSpr) VALUES (701, 91)",
                 "INSERT INTO Main (Id, DateDoc, Status) VALUES (7201, '01.03.2025', 0)",
                 "INSERT INTO Main (Id, DateDoc, Status) VALUES (7202, '01.03.2025', 0)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (72011, 7201, 701, 5)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (72012, 7201, 702, 5)",
                 "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol) VALUES (72021, 7202, 701, 7)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        local = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP");
        RegisterLocalDatabase("DBTEMP", local.get());
    }
    void TearDown() override {
        for (qx::ui::Form* f : qx::ui::app().forms())
            if (f->visible()) f->close();
        qx::ui::app().reset();
        qx::report::ListReportPreview() = nullptr;
        RegisterLocalDatabase("DBTEMP", nullptr);
        local.reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    std::vector<int> ids(const TSqlCondition& q) {
        std::vector<int> out;
        const TSelectedRows rows = SelectRows(MainConnectionName, q.Text, q.Params);
        for (size_t i = 0; i < rows.Rows.size(); ++i) out.push_back(qx::db::intOf(rows.Field(i, "LABEL_ID")));
        return out;
    }
    std::string tags(TCennicList& l) {
        std::string out;
        for (const TCennicRow& r : l.Rows())
            out += std::to_string(r.Id) + "x" + std::to_string(r.Kol) + "@" + r.Price.toString() + " ";
        return out;
    }
    qx::test::TempDir dir;
    std::unique_ptr<qx::db::LocalDatabase> local;
};

TEST_F(CennicsTest, TheGoodsQueryBindsIdsAndTypedText) {
    struct Case {
        const char* name;
        bool kart;
        std::string orderBy, searchField, text;
        bool labelInFilter;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"directory by name", false, "", "L.FULLNAME_IND", "ква*ксел", false, {702, 701}},
        {"directory sorted by price (join)", false, "LabelCena.Cena_R DESC", "L.FULLNAME_IND", "ква", false, {702, 701}},
        {"directory by code", false, "", "L.CODE", "P'%", false, {703}},
        {"directory by Upper(name)", false, "", "L.FULLNAME", "скидка 5% o", false, {703}},
        {"a trailing like symbol is the prefix match", false, "", "L.FULLNAME", "скидка 5%", false, {703, 704}},
        {"directory with a supplier filter", false, "", "L.FULLNAME_IND", "", true, {701}},
        {"card index, a quote in the text", true, "", "L.FULLNAME_IND", "o'н", false, {}},
        {"card index by name", true, "L.Code", "L.FULLNAME_IND", "ква", false, {701, 702}},
        {"card index with a supplier filter", true, "LabelCena.Cena_R", "L.CODE", "K1", true, {701}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCennicQueryOptions o;
        o.IsKart = c.kart;
        o.IdShop = 6;
        o.IdSection = 71;
        o.PriceField = "CENA_R";
        o.OrderBy = c.orderBy;
        o.Search = !c.text.empty();
        o.SearchField = c.searchField;
        o.SearchText = c.text;
        if (c.labelInFilter) {
            o.FilterOn = true;
            o.Filter = {" LABELIN.IDSPR = :Spr", {{"Spr", qx::db::Value(91)}}};
        }
        const TSqlCondition q = CennicGoodsQuery(o);
        // Typed text never reaches the statement's text.
        if (!c.text.empty()) {
            EXPECT_EQ(q.Text.find(c.text), std::string::npos) << q.Text;
        }
        EXPECT_EQ(q.Text.find("LEFT OUTER JOIN LabelCena") != std::string::npos,
                  c.orderBy.find("LabelCena") != std::string::npos)
            << q.Text;
        std::vector<int> got = ids(q);
        if (c.orderBy.empty()) std::sort(got.begin(), got.end(), std::greater<int>());
        std::vector<int> expected = c.expected;
        if (c.orderBy.empty()) std::sort(expected.begin(), expected.end(), std::greater<int>());
        EXPECT_EQ(got, expected);
    }
    // Only goods in stock, and the price of the group.
    TCennicQueryOptions o;
    o.IsKart = true;
    o.IdShop = 6;
    o.IdSection = 71;
    o.OnlyOstatki = true;
    o.PriceField = "CENA_R";
    const TSelectedRows rows = SelectRows(MainConnectionName, CennicGoodsQuery(o).Text, CennicGoodsQuery(o).Params);
    ASSERT_EQ(rows.Rows.size(), 1u);
    EXPECT_EQ(rows.Field(0, "CENAPRICE").asDouble(), 11);
    EXPECT_EQ(CennicPriceField(2), "");
    EXPECT_EQ(CennicPriceField(4), "CenaPrice2");
}

TEST_F(CennicsTest, TheTagListKeepsOneRowPerItemAndExpandsForPrinting) {
    TCennicList l(*local);
    l.CreateTables();
    EXPECT_TRUE(local->tableExists("cennic") && local->tableExists("CennicPrint"));
    const TCennicGoods a{701, "K1", "Кваксел", tagMoney(11)}, b{702, "K2", "Ква-ксел", tagMoney(12)};
    l.SetKol(a, 2.9);
    EXPECT_EQ(tags(l), "701x2@11 ");
    // Space on a marked item keeps its number and takes the new price and name.
    l.Mark({701, "K1", "Кваксел новый", tagMoney(15)});
    EXPECT_EQ(tags(l), "701x2@15 ");
    EXPECT_EQ(l.Rows()[0].FullName, "Кваксел новый");
    l.SetKol(a, 0);
    EXPECT_EQ(tags(l), "");
    // Inverting twice over the same list: the first marks back with one tag
    // each; a mark outside the list goes.
    l.SetKol(a, 3);
    l.Mark({999, "X", "Вне списка", tagMoney(1)});
    l.Invert({a, b});
    EXPECT_EQ(tags(l), "702x1@12 ");
    l.Invert({a, b});
    EXPECT_EQ(tags(l), "701x1@11 ");
    // Kol 3: print rows 1, 2 and 3 of the item.
    l.SetRowKol(701, 3);
    EXPECT_EQ(l.PreparePrint(6), 3);
    EXPECT_EQ(local->selectValue("SELECT GROUP_CONCAT(id || ':' || idLabel || ':' || IdShop, ' ') FROM CennicPrint").asString(),
              "1:701:6 2:701:6 3:701:6");
    l.Clear();
    EXPECT_EQ(l.PreparePrint(6), 0);
    EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM CennicPrint").asInt64(), 0);
}

TEST_F(CennicsTest, OptionsAreKeptAndTheWindowMarksAndPrintsFromTheMenu) {
    using namespace qx::ui;
    // The home folder of this run holds Setting.ini.
    const char* home = std::getenv("QUAXEL_HOME");
    const std::string previousHome = home ? home : "";
    ::setenv("QUAXEL_HOME", dir.path().string().c_str(), 1);
    struct HomeBack {
        std::string value;
        ~HomeBack() {
            if (value.empty()) ::unsetenv("QUAXEL_HOME");
            else ::setenv("QUAXEL_HOME", value.c_str(), 1);
        }
    } homeBack{previousHome};
    const std::string ini = (dir.path() / "Setting.ini").string();
    setting("ПЕЧАТЬ_ЦЕННИКОВ", "CenaInCennicPrint", skChoice, "0");
    // A cancelled group choice leaves the options saved and no window.
    {
        auto d = makeForm<TfrmCennicKart>(nullptr);
        d->IniFileName = ini;
        d->ReadOptions();
        EXPECT_EQ(d->rgMode->itemIndex(), 1);
        EXPECT_TRUE(d->pnlShowKart->visible());
        d->rgMode->setItemIndex(0);
        d->chbOnlyOstatki->setChecked(true);
        shop->AskShop = true;
        app().responder().whenShown("*").result(mr::Cancel);
        d->BtnOk1Click();
        qx::os::IniFile stored(ini);
        EXPECT_TRUE(stored.ReadBool("CENNIC_PRINT", "SHOW_LABEL", false));
        EXPECT_TRUE(stored.ReadBool("CENNIC_PRINT", "ONLY_OSTATKI", false));
        EXPECT_FALSE(CennicsWindow().visible());
        auto again = makeForm<TfrmCennicKart>(nullptr);
        again->IniFileName = ini;
        again->ReadOptions();
        EXPECT_EQ(again->rgMode->itemIndex(), 0);
        EXPECT_TRUE(again->chbOnlyOstatki->checked());
        EXPECT_FALSE(again->pnlShowKart->visible());
    }

    // The menu item in directory mode: two goods marked, previewed.
    shop->AskShop = false;
    shop->CodeShop = 6;
    app().responder().clear();
    app().responder().whenShown("frmCennicKart").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmCennicKart&>(f);
        d.rgMode->setItemIndex(0);
        d.BtnOk1Click();
    });
    TSectionLookups look;
    const TSectionTarget t = ResolveSection(305, "Печать ценников, прайс-листов", "", TSectionModules{}, look);
    EXPECT_EQ(t.Opener, "itemCennicClick");
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(RunSectionOpener(t.Request));
    TfrmCennics& w = CennicsWindow();
    ASSERT_TRUE(w.visible());
    EXPECT_FALSE(w.IsKart);
    EXPECT_EQ(w.IdShop, 6);
    ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(701)));
    w.N2Click();
    ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(703)));
    app().responder().whenShown("PopupForm").action([](Form& f) {
        f.find<TEditNumber>("Edit")->SetValue(2);
        f.setModalResult(mr::Ok);
    });
    w.AskKol();
    // Two documents sharing an item add it once.
    w.AddDocuments({7201, 7202});
    EXPECT_EQ(tags(w.List()), "702x1@12 701x1@11 703x2@13 ");
    int previewed = 0;
    std::string shopVar;
    qx::report::ListReportPreview() = [&](int Id, const std::map<std::string, std::string>& Vars, qx::db::DataSet*) {
        previewed = Id;
        shopVar = Vars.at("IdShop");
        return true;
    };
    w.nbPreview->click();
    EXPECT_EQ(previewed, 22);
    EXPECT_EQ(shopVar, "6");
    EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM CennicPrint").asInt64(), 4);
    EXPECT_EQ(local->selectValue("SELECT SUM(Cena_R) FROM CennicPrint WHERE idLabel = 703").asDouble(), 26);

    // The search typed last comes back with the next opening when so set.
    shop->RememberLastSearchLabel = true;
    w.edtIncrementalSearch->setText("ква");
    w.close();
    w.edtIncrementalSearch->setText("");
    w.show();
    EXPECT_EQ(w.edtIncrementalSearch->text(), "ква");
    EXPECT_NE(w.caption().find("Контекстный фильтр по Наименованию"), std::string::npos) << w.caption();
    // The list keeps its tags between openings.
    EXPECT_EQ(tags(w.List()), "702x1@12 701x1@11 703x2@13 ");
    shop->RememberLastSearchLabel = false;
}

TEST_F(CennicsTest, ANewEnterprisePreviewsAndPrintsItsTagsWithTheShippedForm) {
    using namespace qx::ui;
    // The section of the tags and its form come with the database; the
    // form's file comes with the program's report folder.
    const TSelectedRows shipped = SelectRows(MainConnectionName,
                                             "SELECT Id, FileName FROM ListReports WHERE Parent = 22 AND Status >= 0");
    ASSERT_EQ(shipped.Rows.size(), 1u);
    const int tagsForm = int(shipped.Rows[0][0].asInt64());
    EXPECT_EQ(Trim(shipped.Rows[0][1].asString()), "Ценники.frf");
    EXPECT_EQ(SelectOneValue(MainConnectionName, "SELECT Name FROM ListReports WHERE Id = 22").asString(),
              "Печать ценников и прейскурантов");
    const std::string adminRights =
        SelectOneValue(MainConnectionName, "SELECT UserReportRight FROM Users WHERE UserCode = 'ADMIN'").asString();
    EXPECT_NE(adminRights.find("," + std::to_string(tagsForm) + ","), std::string::npos) << adminRights;
    ASSERT_FALSE(StandardReportsFolder().empty());

    const char* home = std::getenv("QUAXEL_HOME");
    const std::string previousHome = home ? home : "";
    ::setenv("QUAXEL_HOME", dir.path().string().c_str(), 1);
    struct HomeBack {
        std::string value;
        ~HomeBack() {
            if (value.empty()) ::unsetenv("QUAXEL_HOME");
            else ::setenv("QUAXEL_HOME", value.c_str(), 1);
        }
    } homeBack{previousHome};
    TcsReport manager;
    manager.DataBaseName = MainConnectionName;
    manager.SetSysReportPath(StandardReportsFolder());
    ReportVariables().Set("ReportPath", ::Variant(StandardReportsFolder()));
    shop->csReport = &manager;
    user.ReportRights.SetText(adminRights);
    qx::report::ListReportPreview() = PreviewListReport;
    struct Back {
        TShop& shop;
        ~Back() { shop.csReport = nullptr; }
    } back{*shop};

    shop->CodeShop = 6;
    shop->AskShop = false;
    app().responder().clear();
    app().responder().whenShown("frmCennicKart").action([&](Form& f) {
        auto& d = dynamic_cast<TfrmCennicKart&>(f);
        d.rgMode->setItemIndex(0);
        d.BtnOk1Click();
    });
    TSectionLookups look;
    RegisterModuleSectionOpeners();
    ASSERT_TRUE(RunSectionOpener(ResolveSection(305, "Печать ценников, прайс-листов", "", TSectionModules{}, look).Request));
    TfrmCennics& w = CennicsWindow();
    ASSERT_TRUE(w.visible());
    w.List().Clear();
    ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(701)));
    w.N2Click();
    ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(703)));
    app().responder().whenShown("PopupForm").action([](Form& f) {
        f.find<TEditNumber>("Edit")->SetValue(2);
        f.setModalResult(mr::Ok);
    });
    w.AskKol();

    // Просмотр: one tag per copy, with name, code and price.
    std::vector<std::string> boxes;
    const auto previousHandler = SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        return DefaultAnswer(r);
    });
    struct HandlerBack {
        decltype(SetMessageHandler(nullptr)) previous;
        ~HandlerBack() { SetMessageHandler(previous); }
    } handlerBack{previousHandler};
    w.nbPreview->click();
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    qx::report::TfrPreviewForm* preview = nullptr;
    for (Form* f : app().forms())
        if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f); p && p->visible()) preview = p;
    ASSERT_NE(preview, nullptr);
    const std::string page = preview->Prepared().PageText(0);
    auto count = [&](const std::string& part) {
        int n = 0;
        for (size_t at = page.find(part); at != std::string::npos; at = page.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Скидка 5% O'Нил"), 2) << page;
    EXPECT_EQ(count("Кваксел"), 1) << page;
    EXPECT_EQ(count("13.00 руб."), 2) << page;
    EXPECT_EQ(count("Код: K1"), 1) << page;
    preview->close();

    // Печать: the tags go to the printer through the print dialog, not the
    // list on the screen and not a preview.
    qx::test::TempDir printed;
    auto previousBackend = qx::report::SetPrintBackend(qx::report::MakeFolderBackend(printed.path().string(), {"Office"}));
    int dialogs = 0;
    auto previousRunner = qx::ui::setPrintDialogRunner([&](qx::ui::PrintDialogRequest& r) {
        ++dialogs;
        r.setup.printerName = "Office";
        return true;
    });
    w.nbPrint->click();
    qx::ui::setPrintDialogRunner(previousRunner);
    qx::report::SetPrintBackend(previousBackend);
    EXPECT_EQ(dialogs, 1);
    for (Form* f : app().forms())
        EXPECT_FALSE(dynamic_cast<qx::report::TfrPreviewForm*>(f) && f->visible()) << "a preview instead of printing";
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(printed.path())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    if (std::filesystem::exists("/usr/bin/pdftotext")) {
        const std::string text = qx::report::test::PdfPageText(files[0].string(), 1);
        EXPECT_NE(text.find("Кваксел"), std::string::npos) << text;
    }
    EXPECT_EQ(local->selectValue("SELECT COUNT(*) FROM CennicPrint").asInt64(), 3);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);

    // Closed and opened again from the menu, the window marks and previews
    // as the first time: as it was, after the workstation's local tables
    // moved to another folder (a new login's private folder, the old one
    // removed), and after its table was lost.
    auto moveLocalTables = [&] {
        auto moved = std::make_unique<qx::db::LocalDatabase>(dir.path() / "DBTEMP2");
        RegisterLocalDatabase("DBTEMP", moved.get());
        local.reset();
        std::filesystem::remove_all(dir.path() / "DBTEMP");
        local = std::move(moved);
    };
    auto loseTheTable = [&] { local->dropTable("cennic"); };
    for (const std::function<void()>& between : std::vector<std::function<void()>>{[] {}, moveLocalTables, loseTheTable}) {
        w.close();
        between();
        app().responder().whenShown("frmCennicKart").action([&](Form& f) {
            auto& d = dynamic_cast<TfrmCennicKart&>(f);
            d.rgMode->setItemIndex(0);
            d.BtnOk1Click();
        });
        ASSERT_TRUE(RunSectionOpener(ResolveSection(305, "Печать ценников, прайс-листов", "", TSectionModules{}, look).Request));
        ASSERT_EQ(&CennicsWindow(), &w);
        ASSERT_TRUE(w.visible());
        ASSERT_TRUE(w.qLabel.locate("LABEL_ID", qx::db::Value(701)));
        w.N2Click();
        w.nbPreview->click();
        EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
        bool previewed = false;
        for (Form* f : app().forms())
            if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f); p && p->visible()) {
                EXPECT_NE(p->Prepared().PageText(0).find("Кваксел"), std::string::npos) << p->Prepared().PageText(0);
                previewed = true;
                p->close();
            }
        EXPECT_TRUE(previewed);
    }
    w.close();
}

} // namespace
