// The register of entries "Проводки" opened from its menu item and used
// key by key: its statement, the autofilter and its file, the condition
// and search dialogs, a document's entries, the marked sum and the books.

#include "bookkeeping/forms/FrmBuhOper.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/forms/BuhOperFilter.h"
#include "bookkeeping/forms/BuhOperSearch.h"
#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "documents/DocumentsFixture.h"
#include "documents/ReestrNavigator.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace qx::ui;

namespace {

std::string lineOf(const std::string& Sql, const std::string& Start) {
    for (size_t at = 0; at < Sql.size();) {
        const size_t end = Sql.find('\n', at);
        const std::string line = Sql.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.rfind(Start, 0) == 0) return line;
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return {};
}

TEST(BuhOperReestrSql, OrdersByTheColumnsOfTheStatementAndAlwaysHoldsTheBook) {
    const struct {
        std::vector<std::string> sort;
        const char* condition;
        const char* where;
        const char* order;
    } cases[] = {
        {{}, "b.IdBook =:IdBook ", "WHERE B.IDBOOK =:IDBOOK ", "ORDER BY B.DATEOPER"},
        {{"DtSchetCode", "Summa"}, "", "WHERE B.IDBOOK = :IDBOOK", "ORDER BY D.SCHET,B.SUMMA"},
        {{"", "KTTYPEANALITIC"}, "BuhOper.IdMain = :IdMain", "WHERE B.IDMAIN = :IDMAIN AND B.IDBOOK = :IDBOOK",
         "ORDER BY K.ANALITIC"},
        {{"BuhOper.NDoc"}, "BuhOper.IdMain = :IdMain and BuhOper.IdBook = :IdBook",
         "WHERE B.IDMAIN = :IDMAIN AND B.IDBOOK = :IDBOOK", "ORDER BY B.NDOC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        const std::string sql = BuhOperReestrSql(c.sort, c.condition);
        EXPECT_EQ(lineOf(sql, "SELECT "), "SELECT B.*, ");
        EXPECT_EQ(lineOf(sql, "FROM "), "FROM BuhOper B");
        EXPECT_EQ(lineOf(sql, "WHERE "), c.where);
        EXPECT_EQ(lineOf(sql, "ORDER BY "), c.order);
    }
}

TEST(BuhOperFilterCondition, TypedValuesAreBoundAndSumBoundsTakeTheirKopecks) {
    const TDateTime day = TDateTime::fromDate(2024, 3, 10);
    auto with = [](const std::function<void(TBuhOperFilterValues&)>& fill) {
        TBuhOperFilterValues v;
        fill(v);
        return v;
    };
    const struct {
        const char* name;
        TBuhOperFilterValues values;
        const char* text;
        TSqlParamValues params;
    } cases[] = {
        {"nothing", {}, "b.IdBook =:IdBook", {}},
        {"only the document's last day", with([&](auto& v) { v.DateDoc2 = day; }), "b.IdBook =:IdBook and B.DateDoc <= :DateDoc2",
         {{"DateDoc2", qx::db::Value(day)}}},
        {"both entry dates", with([&](auto& v) { v.DateOper1 = v.DateOper2 = day; }),
         "b.IdBook =:IdBook and B.DateOper >=:DateOper1 and B.DateOper <=:DateOper2",
         {{"DateOper1", qx::db::Value(day)}, {"DateOper2", qx::db::Value(day)}}},
        {"sums", with([](auto& v) { v.Summa1 = Currency(100); v.Summa2 = Currency(200); }),
         "b.IdBook =:IdBook and B.Summa > :Summa1 and B.Summa < :Summa2",
         {{"Summa1", qx::db::Value(*Currency::parse("99.99"))}, {"Summa2", qx::db::Value(*Currency::parse("200.01"))}}},
        {"a document number and accounts", with([](auto& v) { v.NDoc = "a_1*"; v.IdMain = 7; v.DtSchet = ",3,4,"; }),
         "b.IdBook =:IdBook and Upper(B.NDoc) like :NDocPattern escape '\\' and B.IdMain = :NOper and "
         "(BuhOper.DtSchet = :DtSchet1 OR BuhOper.DtSchet = :DtSchet2)",
         {{"NDocPattern", qx::db::Value(std::string("%A\\_1%%"))}, {"NOper", qx::db::Value(7)},
          {"DtSchet1", qx::db::Value(3)}, {"DtSchet2", qx::db::Value(4)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSqlCondition got = BuhOperFilterCondition(c.values, "%");
        EXPECT_EQ(got.Text, c.text);
        EXPECT_EQ(got.Params, c.params);
    }
}

// One chart, two books; the first book has four entries: three of today
// (two made from document 70, one by hand) and one of last year.
class FrmBuhOperTest : public DocumentsFixture {
protected:
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        app().reset();
        user.ProfilePath = profile.path().string();
        user.Rights.SetText("82=,320,\r\n320=,1,2,3,24,\r\n");
        RegisterModuleSectionOpeners();
        for (const char* sql : {"DELETE FROM BuhOper", "DELETE FROM BuhBooks", "DELETE FROM BuhPlanSchet",
                                "DELETE FROM BuhPlan", "DELETE FROM Main WHERE Id = 70"})
            exec(sql);
        exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)");
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
             "IsAnalitic, Analitic, Status) VALUES (41, 1, '41', 'Товары', 0, 1, 1, 0, 0, 0, 0)");
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
             "IsAnalitic, Analitic, Status) VALUES (60, 1, '60', 'Поставщики', 2, 1, 1, 0, 0, 0, 0)");
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
             "IsAnalitic, Analitic, Status) VALUES (50, 1, '50', 'Касса', 0, 1, 1, 0, 0, 0, 0)");
        for (int id : {1, 2})
            exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, AskFiltr, Status) VALUES "
                 "(:Id, :N, 1, '01.01.2020', '01.01.2020', 0, 0)",
                 {{"Id", id}, {"N", std::string(id == 1 ? "Основная книга" : "Вторая книга")}});
        exec("INSERT INTO Main (Id, DateDoc, NDoc, Status) VALUES (70, :D, 'П-7', 1)", {{"D", today()}});
        entry(1, 1, 70, today(), 41, 60, "Приход товара", "100.50");
        entry(2, 1, 70, today(), 41, 60, "Наценка 50% 'розница'", "20");
        entry(3, 1, 0, today(), 50, 41, "Наценка 50% розница", "-7.25");
        entry(4, 1, 0, TDateTime::fromDate(today().year() - 1, 1, 10), 50, 60, "Старая", "3");
        entry(5, 2, 0, today(), 50, 60, "Во второй книге", "9");
    }
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    static TDateTime today() { return TDateTime::today(); }
    static void entry(int id, int book, int main, TDateTime date, int dt, int kt, const char* name, const char* sum) {
        exec("INSERT INTO BuhOper (Id, IdBook, IdMain, NDoc, DateOper, DateDoc, DtSchet, DtAnalitic, KtSchet, "
             "KtAnalitic, Name, Summa, IsManual) VALUES (:Id, :B, :M, :ND, :D, :D, :Dt, 0, :Kt, 0, :N, :S, :Man)",
             {{"Id", id}, {"B", book}, {"M", main}, {"ND", std::string(main > 0 ? "П-7" : "")}, {"D", date},
              {"Dt", dt}, {"Kt", kt}, {"N", std::string(name)}, {"S", *Currency::parse(sum)},
              {"Man", main > 0 ? 0 : 1}});
    }
    static TfrmBuhOper& openFromMenu() {
        const TSectionTarget t = ResolveSection(320, "Книга проводок", "itemBuhBook", TSectionModules{}, TSectionLookups{});
        EXPECT_EQ(t.Opener, "itemBuhBookClick");
        EXPECT_TRUE(RunSectionOpener(t.Request));
        TfrmBuhOper* found = nullptr;
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmBuhOper*>(f); w && w->visible()) found = w;
        if (!found) throw std::runtime_error("the register is not open");
        return *found;
    }
    static std::vector<int> ids(TfrmBuhOper& w) {
        std::vector<int> out;
        if (!w.qBuhOper.active()) return out;
        const qx::db::Bookmark mark = w.qBuhOper.bookmark();
        for (w.qBuhOper.first(); !w.qBuhOper.eof(); w.qBuhOper.next())
            out.push_back(int(w.qBuhOper.fieldByName("ID").asInteger()));
        w.qBuhOper.gotoBookmark(mark);
        std::sort(out.begin(), out.end());
        return out;
    }
    static void toRow(TfrmBuhOper& w, int id) {
        w.setActiveControl(w.grd);
        ASSERT_TRUE(w.qBuhOper.locate("ID", qx::db::Value(id))) << id;
    }
    qx::test::TempDir profile;
};

TEST_F(FrmBuhOperTest, TheAutofilterNarrowsToThePeriodAndTheNextWindowStartsWithIt) {
    TfrmBuhOper& w = openFromMenu();
    EXPECT_EQ(w.caption(), "Проводки");
    EXPECT_EQ(w.IdBook, 1);
    EXPECT_TRUE(w.cbBooks->visible());
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(boxes.empty()) << boxes.back();

    // Ctrl+F: this month's entries only.
    w.setActiveControl(w.grd);
    w.pressKey(KeyCode('F'), shift::Ctrl);
    EXPECT_TRUE(w.AutoFilter());
    EXPECT_EQ(w.caption(), "Проводки (автофильтр)");
    EXPECT_TRUE(w.itemAutoFilter->checked());
    EXPECT_TRUE(w.btnAutoFilter->down());
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2, 3}));
    // An account typed into the bar narrows it further.
    w.setActiveControl(w.pcSchet->CodeEdit());
    w.typeText("50");
    w.setActiveControl(w.grd);
    EXPECT_EQ(w.pcSchet->IdValue(), 50);
    EXPECT_EQ(ids(w), (std::vector<int>{3}));
    // An empty period date changes nothing.
    w.edtDateBegin->setText("");
    w.setActiveControl(w.edtDateBegin);
    w.setActiveControl(w.grd);
    EXPECT_EQ(ids(w), (std::vector<int>{3}));
    w.edtDateBegin->setText(FormatDateTime("dd.mm.yyyy", TDateTime::fromDate(today().year() - 1, 1, 1)));
    w.setActiveControl(w.edtDateBegin);
    w.setActiveControl(w.grd);
    EXPECT_EQ(ids(w), (std::vector<int>{3, 4}));

    // Closed: the file keeps the period and the account, no SQL.
    const std::string file = w.FilterFileName();
    EXPECT_EQ(std::filesystem::path(file).filename().string(), "FiltrParam_frmBuhOper_320.tmp");
    w.close();
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "DATEBEGIN=" + FormatDateTime("dd.mm.yyyy", TDateTime::fromDate(today().year() - 1, 1, 1)) +
                        "\r\nDATEEND=" + FormatDateTime("dd.mm.yyyy", today()) + "\r\nSCHET=50\r\n");

    // The next window starts in the autofilter with them.
    TfrmBuhOper& again = openFromMenu();
    EXPECT_TRUE(again.AutoFilter());
    EXPECT_EQ(again.caption(), "Проводки (автофильтр)");
    EXPECT_EQ(again.pcSchet->IdValue(), 50);
    EXPECT_EQ(ids(again), (std::vector<int>{3, 4}));
    // Ctrl+F again: the whole book.
    again.setActiveControl(again.grd);
    again.pressKey(KeyCode('F'), shift::Ctrl);
    EXPECT_FALSE(again.AutoFilter());
    EXPECT_EQ(again.caption(), "Проводки");
    EXPECT_EQ(ids(again), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(FrmBuhOperTest, TheConditionDialogFindsATypedNameExactlyAndFilterOffGoesBack) {
    TfrmBuhOper& w = openFromMenu();
    auto filter = [&](const std::function<void(TfrmBuhOperFilter&)>& fill, bool ok) {
        app().responder().whenShown("frmBuhOperFilter").action([fill](Form& f) {
            auto& d = dynamic_cast<TfrmBuhOperFilter&>(f);
            EXPECT_EQ(d.activeControl(), d.edtDateOper1);
            fill(d);
        }).result(ok ? mr::Ok : mr::Cancel);
        w.dbNavigator->Buttons(nbFilter1)->click();
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
    };
    // A quote and a percent sign are the text's own.
    filter([](TfrmBuhOperFilter& d) {
        d.setActiveControl(d.edtName);
        d.typeText("50% 'роз");
    }, true);
    EXPECT_EQ(w.caption(), "Проводки (установлен фильтр)");
    EXPECT_TRUE(w.dbNavigator->Buttons(nbFilterOff1)->enabled());
    EXPECT_EQ(ids(w), (std::vector<int>{2}));
    // The dialog keeps its values; the sum bounds take whole kopecks in.
    filter([](TfrmBuhOperFilter& d) {
        EXPECT_EQ(d.edtName->text(), "50% 'роз");
        d.edtName->setText("");
        d.edtSumma1->SetValue(20);
        d.edtSumma2->SetValue(100.5);
    }, true);
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2}));
    // Cancel changes nothing.
    filter([](TfrmBuhOperFilter& d) { d.edtSumma2->SetValue(1); }, false);
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2}));
    w.dbNavigator->Buttons(nbFilterOff1)->click();
    EXPECT_EQ(w.caption(), "Проводки");
    EXPECT_FALSE(w.dbNavigator->Buttons(nbFilterOff1)->enabled());
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(FrmBuhOperTest, ShiftDShowsTheDocumentsEntriesAndBackAndMarksAreSummed) {
    TfrmBuhOper& w = openFromMenu();
    // An entry made by hand has no document.
    toRow(w, 3);
    w.pressKey(KeyCode('D'), shift::Shift);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Данный режим предназначен для фильтрации проводок, сформированных по документам");
    boxes.clear();

    toRow(w, 2);
    w.pressKey(KeyCode('D'), shift::Shift);
    EXPECT_EQ(w.caption(), "Проводки по документу № П-7 от " + FormatDateTime("dd.mm.yyyy", today()));
    EXPECT_TRUE(w.itemByDoc->checked());
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2}));
    EXPECT_EQ(w.qBuhOper.fieldByName("ID").asInteger(), 2);
    w.setActiveControl(w.grd);
    w.pressKey(KeyCode('D'), shift::Shift);
    EXPECT_EQ(w.caption(), "Проводки");
    EXPECT_FALSE(w.itemByDoc->checked());
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2, 3, 4}));

    // Space marks: the sum of the marked entries shows under the list.
    for (int id : {1, 2, 3}) {
        toRow(w, id);
        w.pressKey(vk::Space, shift::None, U' ');
    }
    EXPECT_EQ(w.InsertRecord->GetMarkedCount(), 3);
    EXPECT_EQ(w.MarkedSum(), *Currency::parse("113.25"));
    EXPECT_TRUE(w.lblSumma->visible());
    EXPECT_EQ(w.lblSummaValue->caption(), FormatMoneyOrEmpty(*Currency::parse("113.25")));
    // Unmarked, an entry's sum goes; with no marks the sum is gone.
    toRow(w, 2);
    w.pressKey(vk::Space, shift::None, U' ');
    EXPECT_EQ(w.MarkedSum(), *Currency::parse("93.25"));
    w.setActiveControl(w.grd);
    w.pressKey(KeyCode('D'), shift::Ctrl);
    EXPECT_EQ(w.InsertRecord->GetMarkedCount(), 0);
    EXPECT_EQ(w.MarkedSum(), Currency());
    EXPECT_FALSE(w.lblSumma->visible());
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(FrmBuhOperTest, F7FindsAnEntryByTheChosenKeyAndASecondBookShowsItsOwn) {
    TfrmBuhOper& w = openFromMenu();
    auto search = [&](const std::function<void(TfrmBuhOperSearch&)>& fill) {
        app().responder().whenShown("frmBuhOperSearch").action([fill](Form& f) {
            fill(dynamic_cast<TfrmBuhOperSearch&>(f));
        }).result(mr::Ok);
        w.setActiveControl(w.grd);
        w.pressKey(vk::F7);
        EXPECT_EQ(app().responder().pendingScripts(), 0u);
    };
    search([](TfrmBuhOperSearch& d) {
        // No column chosen to sort by: the document's date comes first.
        EXPECT_EQ(d.pcSearch->activePage(), d.tsDateDoc);
        d.pcSearch->setActivePage(d.tsName);
        d.setActiveControl(d.edtName);
        d.typeText("наценка 50% р");
    });
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    EXPECT_EQ(w.qBuhOper.fieldByName("ID").asInteger(), 3);
    EXPECT_EQ(w.grd->SortFieldList, std::vector<std::string>{"NAME"});
    search([](TfrmBuhOperSearch& d) {
        EXPECT_EQ(d.pcSearch->activePage(), d.tsName);
        d.pcSearch->setActivePage(d.tsSumma);
        d.edtSumma->SetValue(3);
    });
    EXPECT_EQ(w.qBuhOper.fieldByName("ID").asInteger(), 4);
    search([](TfrmBuhOperSearch& d) {
        d.pcSearch->setActivePage(d.tsNDoc);
        d.setActiveControl(d.edtNDoc);
        d.typeText("нет такого");
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Проводка не найдена");
    boxes.clear();

    // The second book in the picker: its own entries.
    ASSERT_TRUE(w.cbBooks->enabled());
    w.setActiveControl(w.cbBooks);
    w.cbBooks->selectByUser(w.cbBooks->indexOf("Вторая книга"));
    EXPECT_EQ(w.IdBook, 2);
    EXPECT_EQ(ids(w), (std::vector<int>{5}));
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(FrmBuhOperTest, TheDocumentRegisterShowsOnlyThatDocumentsEntriesWithoutTheFilterBar) {
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    entries.IdBook = 1;
    entries.CodeReestr = 320;
    ASSERT_TRUE(entries.ShowReestrByDoc(70));
    TfrmBuhOper* w = nullptr;
    for (Form* f : app().forms())
        if (auto* r = dynamic_cast<TfrmBuhOper*>(f); r && r->visible()) w = r;
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->pnlFilter->visible());
    EXPECT_FALSE(w->dbNavigator->Buttons(nbFilter1)->visible());
    EXPECT_FALSE(w->itemAutoFilter->enabled());
    EXPECT_EQ(w->caption(), "Проводки по документу № П-7 от " + FormatDateTime("dd.mm.yyyy", today()));
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2}));
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(FrmBuhOperTest, ABookThatAsksForAFilterOpensOnlyWhenTheConditionIsGiven) {
    exec("UPDATE BuhBooks SET AskFiltr = 1 WHERE Id = 2");
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    entries.IdBook = 2;
    entries.CodeReestr = 32002;
    auto open = [&] {
        for (Form* f : app().forms())
            if (auto* r = dynamic_cast<TfrmBuhOper*>(f); r && r->visible()) return r;
        return static_cast<TfrmBuhOper*>(nullptr);
    };
    app().responder().whenShown("frmBuhOperFilter").result(mr::Cancel);
    EXPECT_FALSE(entries.ShowReestr());
    EXPECT_EQ(open(), nullptr);
    app().responder().whenShown("frmBuhOperFilter").action([](Form& f) {
        auto& d = dynamic_cast<TfrmBuhOperFilter&>(f);
        d.setActiveControl(d.edtName);
        d.typeText("во второй");
    }).result(mr::Ok);
    ASSERT_TRUE(entries.ShowReestr());
    TfrmBuhOper* w = open();
    ASSERT_TRUE(w);
    // The book the task names, its picker shown but fixed.
    EXPECT_EQ(w->IdBook, 2);
    EXPECT_FALSE(w->cbBooks->enabled());
    EXPECT_EQ(w->caption(), "Проводки (установлен фильтр)");
    EXPECT_EQ(ids(*w), (std::vector<int>{5}));
    EXPECT_TRUE(std::filesystem::path(w->FilterFileName()).filename() == "FiltrParam_frmBuhOper_32002.tmp");
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

}  // namespace
