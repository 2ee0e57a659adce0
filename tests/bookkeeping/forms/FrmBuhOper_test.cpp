// The register of entries "Проводки" opened from its menu item and used
// key by key: its statement, the autofilter and its file, the condition
// and search dialogs, a document's entries, the marked sum and the books;
// the entry card (Insert, Copy, Edit, OK) and the three deletions.

#include "bookkeeping/forms/FrmBuhOper.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/forms/BuhOperFilter.h"
#include "bookkeeping/forms/BuhOperSearch.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/report/Preview.h"
#include "core/report/Report.h"
#include "documents/DocumentsFixture.h"
#include "documents/Reestr.h"
#include "documents/ReestrCommands.h"
#include "documents/ReestrCommandsFixture.h"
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
#include "support/UsersGridLayouts.h"
#include "trade/core/Shop.h"
#include "goods/ShopSprPanelCode.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include "bookkeeping/forms/BuhDateActual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace qx::ui;

namespace {

// Returns the first line that begins with Start, without its line feed, or an empty string when
// there is none. rfind with position 0 compares at the line's beginning, so "FROM " in the middle
// of a line doesn't count. A last line without a line feed is still compared before the loop ends.
// Case matters.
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

// Each case gives the sort fields and a condition, with the WHERE and ORDER BY lines they must
// produce. The sort fields are names of the list's columns and come out as columns of the
// statement: DtSchetCode becomes D.SCHET, KTTYPEANALITIC becomes K.ANALITIC, and the BuhOper
// prefix becomes B. A blank name is dropped, and no names at all means the order by DATEOPER.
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
    // Starts from default values and sets what the case is about, so an unset field must add
    // neither text nor a parameter to the condition.
    auto with = [](const std::function<void(TBuhOperFilterValues&)>& fill) {
        TBuhOperFilterValues v;
        fill(v);
        return v;
    };
    // The expected text is compared to the letter, so it fixes the order of the clauses and the
    // parameter names too. For sums the comparisons are strict and the bounds move one kopeck
    // outwards: 100 to 200 becomes > 99.99 and < 200.01, which takes in 100.00 and 200.00. For the
    // number "a_1*" the text is upper-cased, the underscore is escaped to stand for itself, the
    // star becomes a percent sign, and percent signs surround it. The list ",3,4," gives two
    // accounts, its empty ends ignored.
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
    // MainShop is pointed at the fixture's shop once the base has made it, as the tests and the
    // reset below reach the entries service through it. TearDown clears the pointer before the
    // base part goes.
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        app().reset();
        // The profile is a temporary directory belonging to this fixture object, and a new object
        // is made for each test, so files left there by one test's windows are not met by the
        // next.
        user.ProfilePath = profile.path().string();
        // Each line gives a code and its list, with commas on both ends: section 320 is listed
        // under 82, then come the rights within 320. Leaving 24 out of that second list locks
        // printing, as the print test shows.
        user.Rights.SetText("82=,320,\r\n320=,1,2,3,24,\r\n");
        RegisterModuleSectionOpeners();
        // Entries go before the books and accounts they name. The generator is set to 1000 so that
        // the numbers it gives to new entries stay clear of the small ids that the tests insert by
        // hand.
        for (const char* sql : {"DELETE FROM BuhOper", "DELETE FROM BuhBooks", "DELETE FROM BuhPlanSchet",
                                "DELETE FROM BuhPlan", "DELETE FROM Main WHERE Id = 70", "DELETE FROM DocAction",
                                "DELETE FROM CommonSpr WHERE Id = 9001", "DELETE FROM DefineSpr WHERE Id = 901",
                                "DELETE FROM BuhActualBySchet", "SET GENERATOR BuhOper TO 1000"})
            exec(sql);
        MainShop->Service<TBuhOper>().DontEditOperByDoc = false;
        // In this chart an account's id equals the number in its code, 41, 50, 60 and 62, with 1
        // for "001". That is why a test can type "50" into an account field and then expect the id
        // 50.
        exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)");
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
             "IsAnalitic, Analitic, Status) VALUES (41, 1, '41', 'Товары', 0, 1, 1, 0, 0, 0, 0)");
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
             "IsAnalitic, Analitic, Status) VALUES (60, 1, '60', 'Поставщики', 2, 1, 1, 0, 0, 0, 0)");
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
             "IsAnalitic, Analitic, Status) VALUES (50, 1, '50', 'Касса', 0, 1, 1, 0, 0, 0, 0)");
        // An off-balance account, and one kept by the customers' records.
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
             "IsAnalitic, Analitic, Status) VALUES (1, 1, '001', 'Арендованные средства', 0, 1, 0, 0, 0, 0, 0)");
        // Account 62 has IsAnalitic set and Analitic 901, which is this type. The one record of
        // the type, code П1 with id 9001, is what the card's analytic picker can find for it.
        exec("INSERT INTO DefineSpr (Id, Name) VALUES (901, 'Покупатели')");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9001, 901, 'П1', 'Первый покупатель', 0)");
        exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
             "IsAnalitic, Analitic, Status) VALUES (62, 1, '62', 'Покупатели', 2, 1, 1, 0, 1, 901, 0)");
        // Both books share chart 1 and have 01.01.2020 as their date of actuality, so the entries
        // below may be changed until a test moves that date forward.
        for (int id : {1, 2})
            exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, AskFiltr, Status) VALUES "
                 "(:Id, :N, 1, '01.01.2020', '01.01.2020', 0, 0)",
                 {{"Id", id}, {"N", std::string(id == 1 ? "Основная книга" : "Вторая книга")}});
        exec("INSERT INTO Main (Id, DateDoc, NDoc, Status) VALUES (70, :D, 'П-7', 1)", {{"D", today()}});
        entry(1, 1, 70, today(), 41, 60, "Приход товара", "100.50");
        // This name and the next one differ in the quotes alone. The condition and search tests
        // use the pair to show that a quote typed by the user counts, and that leaving it out
        // finds the other entry.
        entry(2, 1, 70, today(), 41, 60, "Наценка 50% 'розница'", "20");
        entry(3, 1, 0, today(), 50, 41, "Наценка 50% розница", "-7.25");
        // A date in January of last year is outside the current month on whatever day the tests
        // run, so the autofilter's first period has an entry to leave out.
        entry(4, 1, 0, TDateTime::fromDate(today().year() - 1, 1, 10), 50, 60, "Старая", "3");
        entry(5, 2, 0, today(), 50, 60, "Во второй книге", "9");
    }
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    static TDateTime today() { return TDateTime::today(); }
    // The document id decides the rest: above zero, the entry carries the number П-7 and counts as
    // generated; with zero it has no number and is marked manual. The entry date and the document
    // date are the same, and both analytic sides are zero.
    static void entry(int id, int book, int main, TDateTime date, int dt, int kt, const char* name, const char* sum) {
        exec("INSERT INTO BuhOper (Id, IdBook, IdMain, NDoc, DateOper, DateDoc, DtSchet, DtAnalitic, KtSchet, "
             "KtAnalitic, Name, Summa, IsManual) VALUES (:Id, :B, :M, :ND, :D, :D, :Dt, 0, :Kt, 0, :N, :S, :Man)",
             {{"Id", id}, {"B", book}, {"M", main}, {"ND", std::string(main > 0 ? "П-7" : "")}, {"D", date},
              {"Dt", dt}, {"Kt", kt}, {"N", std::string(name)}, {"S", *Currency::parse(sum)},
              {"Man", main > 0 ? 0 : 1}});
    }
    // Opens the register the way the menu does, by resolving section 320 to an opener and running
    // it. Closed windows may still be in the application's list, so a visible one is looked for.
    // The method returns a reference and can't use ASSERT, so it throws when there is no window.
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
    // Reads the ids from the query behind the list, sorted, so that the order on screen doesn't
    // matter to the comparisons. The bookmark puts the current row back: without it the walk would
    // end past the last row, and checks of the current entry after a call would look at the wrong
    // place. A closed query gives an empty list.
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
    // Focus goes to the list first because the key presses that follow are sent to the active
    // control. A row that isn't there fails the test at this point, with its id in the message.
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
    // The text after << is evaluated when the check fails, which is when there is a box to show,
    // so back() isn't called on an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    // The columns stand under their bands' titles, the debit's before the credit's.
    std::vector<std::pair<std::string, std::string>> bands;
    // Collected in display order, leaving out the columns that stand under no band, so the
    // comparison covers both which band a column has and where it stands.
    for (GridColumn* c : w.grd->visibleColumns())
        if (!c->bandCaption().empty()) bands.emplace_back(c->fieldName(), c->bandCaption());
    EXPECT_EQ(bands, (std::vector<std::pair<std::string, std::string>>{
                         {"ISMANUAL", "Операция"}, {"DATEOPER", "Операция"}, {"NAME", "Операция"},
                         {"SUMMA", "Операция"}, {"DTSCHETCODE", "Дебет"}, {"DTSCHETNAME", "Дебет"},
                         {"DTCODEANALITIC", "Дебет"}, {"DTNAMEANALITIC", "Дебет"}, {"KTSCHETCODE", "Кредит"},
                         {"KTSCHETNAME", "Кредит"}, {"KTCODEANALITIC", "Кредит"}, {"KTNAMEANALITIC", "Кредит"},
                         {"DATEDOC", "Документ"}, {"NDOC", "Документ"}, {"IDMAIN", "Документ"}}));
    EXPECT_EQ(w.grd->bandTitleHeight(), w.grd->rowHeight() + 2);

    // Ctrl+F: this month's entries only.
    w.setActiveControl(w.grd);
    w.pressKey(KeyCode('F'), shift::Ctrl);
    EXPECT_TRUE(w.AutoFilter());
    EXPECT_EQ(w.caption(), "Проводки (автофильтр)");
    EXPECT_TRUE(w.itemAutoFilter->checked());
    EXPECT_TRUE(w.btnAutoFilter->down());
    // Entry 4 is last year's and drops out; the three of today lie within the current month.
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2, 3}));
    // An account typed into the bar narrows it further.
    w.setActiveControl(w.pcSchet->CodeEdit());
    // The typed account takes effect when the field is left, so the focus goes back to the list
    // before the check. Among this month's entries only 3 has account 50, on its debit side.
    w.typeText("50");
    w.setActiveControl(w.grd);
    EXPECT_EQ(w.pcSchet->IdValue(), 50);
    EXPECT_EQ(ids(w), (std::vector<int>{3}));
    // An empty period date changes nothing.
    w.edtDateBegin->setText("");
    w.setActiveControl(w.edtDateBegin);
    w.setActiveControl(w.grd);
    EXPECT_EQ(ids(w), (std::vector<int>{3}));
    // The period now begins on 1 January of last year, which takes in entry 4 of 10 January. The
    // account stays in force: 1 and 2 fall in the period too but lie on 41 and 60.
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
    // The whole file is compared, so a further line, such as SQL text or an empty value, would
    // fail here. The end of the period is still today, as the test moved its beginning alone.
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
    // The same key switches the filter off again, and with it go both the period and the account
    // restored from the file.
    again.pressKey(KeyCode('F'), shift::Ctrl);
    EXPECT_FALSE(again.AutoFilter());
    EXPECT_EQ(again.caption(), "Проводки");
    EXPECT_EQ(ids(again), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(FrmBuhOperTest, TheConditionDialogFindsATypedNameExactlyAndFilterOffGoesBack) {
    TfrmBuhOper& w = openFromMenu();
    // Runs one round of the condition dialog. The script has to be registered before the click,
    // because the dialog opens and closes within it. No pending script afterwards proves that the
    // dialog was shown; without that check a button doing nothing could pass the Cancel case.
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
        // The text is looked for inside the name, as it begins in the middle of "Наценка 50%
        // 'розница'". Entry 3 has the same words without quotes and must stay out.
        d.typeText("50% 'роз");
    }, true);
    EXPECT_EQ(w.caption(), "Проводки (установлен фильтр)");
    EXPECT_TRUE(w.dbNavigator->Buttons(nbFilterOff1)->enabled());
    EXPECT_EQ(ids(w), (std::vector<int>{2}));
    // The dialog keeps its values; the sum bounds take whole kopecks in.
    filter([](TfrmBuhOperFilter& d) {
        EXPECT_EQ(d.edtName->text(), "50% 'роз");
        // The name is cleared because the dialog combines its fields: left in, it would keep entry
        // 1 out whatever the sums say. The bounds 20 and 100.5 are exactly the sums of entries 2
        // and 1, so both are found only if the bounds themselves count.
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
    // Entry 2 belongs to document 70, so the list narrows to 1 and 2. The entry the key was
    // pressed on stays current, and the same key pressed again brings back the whole book.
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
    // 100.50 + 20 - 7.25 = 113.25: an entry with a negative sum lowers the total.
    EXPECT_EQ(w.MarkedSum(), *Currency::parse("113.25"));
    EXPECT_TRUE(w.lblSumma->visible());
    EXPECT_EQ(w.lblSummaValue->caption(), FormatMoneyOrEmpty(*Currency::parse("113.25")));
    // Their count beside it, and the mark in the row indicator of each.
    EXPECT_TRUE(w.pnlInsert->visible());
    EXPECT_EQ(w.pnlInsert->caption(), "Отмечено записей:   3   ");
    for (int id : {1, 4}) {
        toRow(w, id);
        // Image 1 stands for a mark. Entry 4 is checked along with 1 so that an indicator drawn on
        // unmarked rows would fail too.
        EXPECT_EQ(w.grd->indicatorImageIndex(w.grd->focusedRow()) == 1, id == 1) << id;
    }
    // Unmarked, an entry's sum goes; with no marks the sum is gone.
    toRow(w, 2);
    // Space on a marked row takes the mark off, and 20 leaves the sum: 113.25 - 20 = 93.25.
    w.pressKey(vk::Space, shift::None, U' ');
    EXPECT_EQ(w.MarkedSum(), *Currency::parse("93.25"));
    w.setActiveControl(w.grd);
    // Ctrl+D clears the marks, while Shift+D, used above, switches to the document's entries, so
    // the modifier matters.
    w.pressKey(KeyCode('D'), shift::Ctrl);
    EXPECT_EQ(w.InsertRecord->GetMarkedCount(), 0);
    EXPECT_EQ(w.MarkedSum(), Currency());
    EXPECT_FALSE(w.lblSumma->visible());
    EXPECT_FALSE(w.pnlInsert->visible());
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(FrmBuhOperTest, F7FindsAnEntryByTheChosenKeyAndASecondBookShowsItsOwn) {
    TfrmBuhOper& w = openFromMenu();
    // Opens the search by F7 from the list, lets the test fill the dialog and answers OK. The
    // pending count afterwards shows that the dialog did appear.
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
        // Typed in lower case, the text must still find "Наценка 50% розница". Entry 2 has a quote
        // before the "р", so the found entry has to be 3.
        d.typeText("наценка 50% р");
    });
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    EXPECT_EQ(w.qBuhOper.fieldByName("ID").asInteger(), 3);
    // A search by name also sorts the list by name, and the next dialog opens on the page of that
    // sort, which is checked just below.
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
    // Chosen as the user would choose it, so the picker's own handling runs: the window's book
    // changes and the list is read again for it.
    w.cbBooks->selectByUser(w.cbBooks->indexOf("Вторая книга"));
    EXPECT_EQ(w.IdBook, 2);
    EXPECT_EQ(ids(w), (std::vector<int>{5}));
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

TEST_F(FrmBuhOperTest, TheDocumentRegisterShowsOnlyThatDocumentsEntriesWithoutTheFilterBar) {
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    // The service takes the book and the section code from its fields, so both are set before the
    // call; the document's id alone is passed to it.
    entries.IdBook = 1;
    entries.CodeReestr = 320;
    ASSERT_TRUE(entries.ShowReestrByDoc(70));
    TfrmBuhOper* w = nullptr;
    for (Form* f : app().forms())
        if (auto* r = dynamic_cast<TfrmBuhOper*>(f); r && r->visible()) w = r;
    ASSERT_TRUE(w);
    // The window is tied to one document, so the means to widen or change the selection are gone:
    // the filter bar and the filter button are hidden, and the autofilter item is disabled.
    EXPECT_FALSE(w->pnlFilter->visible());
    EXPECT_FALSE(w->dbNavigator->Buttons(nbFilter1)->visible());
    EXPECT_FALSE(w->itemAutoFilter->enabled());
    EXPECT_EQ(w->caption(), "Проводки по документу № П-7 от " + FormatDateTime("dd.mm.yyyy", today()));
    EXPECT_EQ(ids(*w), (std::vector<int>{1, 2}));
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    // An entry typed here belongs to the document, made by hand.
    w->dbNavigator->Buttons(nbInsert1)->click();
    ASSERT_TRUE(w->Editing());
    EXPECT_EQ(w->CardRecord().IdMain, 70);
    EXPECT_EQ(w->CardRecord().IsManual, 1);
    w->btnCancel->click();
    EXPECT_FALSE(w->Editing());
}

TEST_F(FrmBuhOperTest, ABookThatAsksForAFilterOpensOnlyWhenTheConditionIsGiven) {
    exec("UPDATE BuhBooks SET AskFiltr = 1 WHERE Id = 2");
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    entries.IdBook = 2;
    entries.CodeReestr = 32002;
    // Finds the visible register, or gives null. The cast on the last return is needed because a
    // lambda without a stated return type must return the same type everywhere, and a bare nullptr
    // has another one.
    auto open = [&] {
        for (Form* f : app().forms())
            if (auto* r = dynamic_cast<TfrmBuhOper*>(f); r && r->visible()) return r;
        return static_cast<TfrmBuhOper*>(nullptr);
    };
    // Cancelling the condition must stop the opening altogether: the call returns false and no
    // window is left visible.
    app().responder().whenShown("frmBuhOperFilter").result(mr::Cancel);
    EXPECT_FALSE(entries.ShowReestr());
    EXPECT_EQ(open(), nullptr);
    app().responder().whenShown("frmBuhOperFilter").action([](Form& f) {
        auto& d = dynamic_cast<TfrmBuhOperFilter&>(f);
        d.setActiveControl(d.edtName);
        // Lower case again finds "Во второй книге". The condition given in this dialog becomes the
        // window's filter, as the caption checked below tells.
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

// A book's own section of the rights tree (32001-32099) opens that book's
// entries; its rights and its filter file are the section's.
TEST_F(FrmBuhOperTest, ABooksSectionOfTheRightsTreeOpensThatBookUnderItsOwnRights) {
    // Section 32002 has the right 24 alone, while 320 has the full list. The buttons checked below
    // are hidden only if the rights come from the book's own section and not from 320.
    user.Rights.SetText("82=,320,32002,\r\n320=,1,2,3,24,\r\n32002=,24,\r\n");
    TSectionLookups lookups;
    // Stands in for the lookup of the rights tree. For the section's code it gives a pair whose
    // first number is the book, here 2, and zeros for other codes.
    lookups.TreeTaskIds = [](int Code) { return Code == 32002 ? std::pair{2, 0} : std::pair{0, 0}; };
    const TSectionTarget t = ResolveSection(32002, "Проводки по книге: Вторая книга", "", TSectionModules{}, lookups);
    EXPECT_EQ(t.Opener, "ShowBuhOper");
    ASSERT_TRUE(RunSectionOpener(t.Request));
    TfrmBuhOper* w = nullptr;
    for (Form* f : app().forms())
        if (auto* r = dynamic_cast<TfrmBuhOper*>(f); r && r->visible()) w = r;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->IdBook, 2);
    EXPECT_EQ(w->CodeReestr, 32002);
    EXPECT_FALSE(w->cbBooks->enabled());
    EXPECT_EQ(ids(*w), (std::vector<int>{5}));
    // Only printing is allowed under this section.
    for (auto b : {nbInsert1, nbCopy1, nbEdit1, nbDelete1}) EXPECT_FALSE(w->dbNavigator->Buttons(b)->visible()) << b;
    EXPECT_FALSE(w->itemDeleteMarked->enabled());
    EXPECT_EQ(std::filesystem::path(w->FilterFileName()).filename().string(), "FiltrParam_frmBuhOper_32002.tmp");
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

// The book picker: offered from the menu only where there are two books to
// choose from; a book task whose book is gone warns and falls back to the
// first book with the choice open; no book at all is said, and the window
// still opens.
TEST_F(FrmBuhOperTest, TheBookPickerFollowsTheBooksThereAreAndSaysWhenNoneFits) {
    // The cases run in order on one database, and their deletions add up: from the second case on,
    // book 2 is gone. The third case therefore has a single book left and asks for book 7, yet the
    // picker is shown and enabled there, unlike in the second.
    const struct {
        const char* name;
        const char* sql;  // run before opening
        int section, treeBook;
        bool shown, enabled;
        int book;
        std::vector<std::string> boxes;
    } cases[] = {
        {"two books from the menu", "", 320, 0, true, true, 1, {}},
        {"one book from the menu", "DELETE FROM BuhBooks WHERE Id = 2", 320, 0, false, false, 1, {}},
        {"a task of a book that is gone", "", 32007, 7, true, true, 1,
         {"Бухгалтерская книга 7 не найдена в списке. Проверьте настройку"}},
        {"no book", "DELETE FROM BuhBooks", 320, 0, false, false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.sql) exec(c.sql);
        // The section of the case is given the same full rights as 320, so that a missing right
        // can't be what changes the picker.
        user.Rights.SetText("82=,320," + std::to_string(c.section) + ",\r\n320=,1,2,3,24,\r\n" +
                            std::to_string(c.section) + "=,1,2,3,24,\r\n");
        boxes.clear();
        TSectionLookups lookups;
        const int book = c.treeBook;
        lookups.TreeTaskIds = [book](int) { return std::pair{book, 0}; };
        const TSectionTarget t = ResolveSection(c.section, c.section == 320 ? "Книга проводок" : "Проводки по книге",
                                                c.section == 320 ? "itemBuhBook" : "", TSectionModules{}, lookups);
        ASSERT_TRUE(RunSectionOpener(t.Request));
        TfrmBuhOper* w = nullptr;
        for (Form* f : app().forms())
            if (auto* r = dynamic_cast<TfrmBuhOper*>(f); r && r->visible()) w = r;
        ASSERT_TRUE(w);
        EXPECT_EQ(w->cbBooks->visible(), c.shown);
        EXPECT_EQ(w->cbBooks->enabled(), c.enabled);
        EXPECT_EQ(w->IdBook, c.book);
        if (c.book == 0) {
            ASSERT_EQ(boxes.size(), 1u);
            // The message is compared by its beginning, since it has more text after that; the
            // other cases compare the boxes in full.
            EXPECT_EQ(boxes[0].rfind("Не настроен список бухгалтерских книг", 0), 0u) << boxes[0];
        } else {
            EXPECT_EQ(boxes, c.boxes);
        }
        w->close();
        // Lets the closing finish before the next case looks for a visible register, which must be
        // its own.
        app().processMessages();
    }
}

// The register's popup holds its commands under their keys; Enter opens
// the card page beside the list, Exit closes it first and the window
// second; entries taking money back are red, empty ones green; printing
// waits for its right where printing has rights.
TEST_F(FrmBuhOperTest, TheCommandsKeysCardPageColoursAndPrintRightAreTheRegisters) {
    entry(6, 1, 0, today(), 50, 60, "Пустая", "0");
    TfrmBuhOper& w = openFromMenu();
    const std::pair<MenuItem*, const char*> items[] = {
        {w.itemSort, "F3"}, {w.itemSearch, "F7"}, {w.itemAutoFilter, "Ctrl+F"}, {w.itemByDoc, "Shift+D"},
        {w.itemDeleteMarked, "Ctrl+Del"}, {w.itemDeleteByDoc, "Ctrl+F8"}};
    for (const auto& [item, keys] : items) {
        ASSERT_NE(item, nullptr) << keys;
        EXPECT_EQ(item->shortCut(), textToShortCut(keys)) << item->caption();
    }
    EXPECT_EQ(w.itemAutoFilter->caption(), "Автофильтр ");
    EXPECT_EQ(w.itemDeleteMarked->caption(), "Групповое удаление");

    // Entry 3 has -7.25 and must be red, entry 6 has zero and must be green. Entry 1, with 100.50,
    // shows that an ordinary sum gets neither colour.
    const struct {
        int id;
        bool red, green;
    } rows[] = {{3, true, false}, {6, false, true}, {1, false, false}};
    // Looked at from another row: the current one is drawn selected.
    std::map<int, int> rowOf;
    for (const auto& r : rows) {
        toRow(w, r.id);
        // The row numbers are noted while moving through the entries, and the colours are read
        // later by these numbers, when the focus is on entry 2, which is not among those checked.
        rowOf[r.id] = w.grd->focusedRow();
    }
    toRow(w, 2);
    const int col = w.grd->focusedColumn();
    for (const auto& r : rows) {
        const Color c = w.grd->cellStyle(rowOf[r.id], col).font.color;
        EXPECT_EQ(c == color::Red, r.red) << r.id;
        EXPECT_EQ(c == color::Green, r.green) << r.id;
    }

    toRow(w, 1);
    EXPECT_FALSE(w.pnlCard->visible());
    w.pressKey(vk::Return);
    EXPECT_TRUE(w.pnlCard->visible());
    // Watches the window without owning it. The first Exit must leave the window alive and
    // visible; after the second one it may be destroyed or hidden, and the check below accepts
    // either.
    Watch<Form> window(&w);
    w.dbNavigator->Buttons(nbExit1)->click();
    EXPECT_FALSE(w.pnlCard->visible());
    ASSERT_TRUE(window.get());
    EXPECT_TRUE(w.visible());
    w.dbNavigator->Buttons(nbFullWindow1)->click();
    EXPECT_TRUE(w.pnlCard->visible());
    w.dbNavigator->Buttons(nbFullWindow1)->click();
    EXPECT_FALSE(w.pnlCard->visible());
    EXPECT_FALSE(w.dbNavigator->Buttons(nbPrint1)->Locked());
    w.dbNavigator->Buttons(nbExit1)->click();
    app().processMessages();
    EXPECT_FALSE(window.get() && window.get()->visible());

    shop->UseRightsOnPrint = true;
    for (const bool allowed : {false, true}) {
        // The two texts differ in 24 alone. The lock is checked on a newly opened window each
        // time, after the rights are set.
        user.Rights.SetText(allowed ? "82=,320,\r\n320=,1,2,3,24,\r\n" : "82=,320,\r\n320=,1,2,3,\r\n");
        TfrmBuhOper& again = openFromMenu();
        EXPECT_EQ(again.dbNavigator->Buttons(nbPrint1)->Locked(), !allowed) << allowed;
        again.close();
        app().processMessages();
    }
    shop->UseRightsOnPrint = false;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A filter file that cannot be removed at closing is said with its name.
TEST_F(FrmBuhOperTest, AFilterFileThatCannotBeRemovedIsSaidAtClosing) {
    TfrmBuhOper& w = openFromMenu();
    const std::string file = w.FilterFileName();
    std::filesystem::remove(file);
    // A directory with something in it takes the file's place, as removing a single file can't
    // remove a directory that isn't empty. Closing the window then has to fail at the removal and
    // say so.
    std::filesystem::create_directories(std::filesystem::path(file) / "kept");
    boxes.clear();
    w.close();
    app().processMessages();
    EXPECT_EQ(boxes, std::vector<std::string>{"Ошибка при удалении файла \"" + file + "\""});
    std::filesystem::remove_all(file);
}

// The preview button shows the entries report with the book and the
// current entry's accounts, id and document as its variables.
TEST_F(FrmBuhOperTest, ThePreviewShowsTheEntriesReportOfTheCurrentEntry) {
    ReportVariables().Set("ReportPath", profile.path().string());
    {
        // Builds a small report with one text line and saves it where ReportPath points. The names
        // in brackets are filled from the report variables at preview, so the finished page shows
        // their values.
        qx::report::TfrReport t;
        qx::report::TfrPage& p = t.AddPage();
        auto* title = p.Add<qx::report::TfrBandView>("Title");
        title->Type = qx::report::BandType::ReportTitle;
        title->SetBounds(0, 0, p.Width, 20);
        auto* memo = p.Add<qx::report::TfrMemoView>("Entry");
        memo->SetBounds(40, 0, 600, 20);
        memo->SetMemoText("Книга [IdBook] проводка [IdOper] документ [IdDocOper] Дт [DtSchet] Кт [KtSchet]");
        t.SaveToFile((profile.path() / "entries.frf").string());
    }
    exec("DELETE FROM ListReports WHERE Id = 33");
    // The preview button finds its report through this row, and its FileName is the template saved
    // above. The row and the ReportPath variable are taken away at the end, as both outlast the
    // window.
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName) VALUES (33, 0, 'Проводки', 'entries.frf')");
    TfrmBuhOper& w = openFromMenu();
    toRow(w, 2);
    w.dbNavigator->Buttons(nbPreview1)->click();
    qx::report::TfrPreviewForm* shown = nullptr;
    for (Form* f : app().forms())
        if (auto* p = dynamic_cast<qx::report::TfrPreviewForm*>(f); p && p->visible()) shown = p;
    ASSERT_NE(shown, nullptr) << (boxes.empty() ? "" : boxes.front());
    // These are the values of entry 2, the row made current before the click: book 1, document 70,
    // debit 41, credit 60.
    EXPECT_NE(shown->Prepared().PageText(0).find("Книга 1 проводка 2 документ 70 Дт 41 Кт 60"), std::string::npos)
        << shown->Prepared().PageText(0);
    shown->close();
    app().processMessages();
    exec("DELETE FROM ListReports WHERE Id = 33");
    ReportVariables().Remove("ReportPath");
}

// With the users' own grid layouts on, the columns the user set come back
// with the next window.
TEST_F(FrmBuhOperTest, TheUsersColumnsComeBackWithTheNextWindow) {
    EXPECT_FALSE(TqxDBGrid::UseGridSetting());  // off until asked for
    // Switches the layouts on for as long as this object lives, so it must stay in scope until the
    // second window has been checked.
    const qx::test::UsersGridLayoutsOn on(settings);
    ASSERT_TRUE(on.Switched);
    TfrmBuhOper& w = openFromMenu();
    // A changed width and a hidden column are two separate parts of the layout, and both must come
    // back. They are kept when the window closes, so the close has to come before the second
    // opening.
    w.grd->ColumnByField("NAME")->setWidth(333);
    w.grd->ColumnByField("NDOC")->setVisible(false);
    w.close();
    TfrmBuhOper& again = openFromMenu();
    EXPECT_EQ(again.grd->ColumnByField("NAME")->width(), 333);
    EXPECT_FALSE(again.grd->ColumnByField("NDOC")->visible());
    EXPECT_EQ(again.grd->ColumnByField("KTSCHETNAME")->bandCaption(), "Кредит");
    // The list itself is read as ever (the period of its filter file).
    EXPECT_EQ(ids(again), (std::vector<int>{1, 2, 3}));
    again.close();
    EXPECT_TRUE(boxes.empty()) << boxes.back();
}

// ---- the entry card and the deletions ---------------------------------------------------

class FrmBuhOperCardTest : public FrmBuhOperTest {
protected:
    // Types a value into a field as the user does: click in, type, leave.
    static void type(TfrmBuhOper& w, Control* c, const std::string& Text) {
        // Moving the focus here also leaves the previous field, which is when that one takes its
        // value. Typing into a control that can't take the focus would go elsewhere, so this is
        // asserted.
        ASSERT_TRUE(w.setActiveControl(c));
        w.typeText(Text);
    }
    static void fill(TfrmBuhOper& w, const std::string& Dt, const std::string& Kt, const std::string& Sum) {
        type(w, w.pcDtSchet->CodeEdit(), Dt);
        type(w, w.pcKtSchet->CodeEdit(), Kt);
        type(w, w.edtSumma, Sum);
        // Leaves the sum field so that its text is taken before the caller saves. An empty account
        // string types nothing, which is how the table of save rules leaves a side blank.
        ASSERT_TRUE(w.setActiveControl(w.memName));
    }
    static int count(const std::string& Sql) { return int(value(Sql).asInt64()); }
    // The action log, sorted.
    static std::vector<std::string> actions() {
        std::vector<std::string> out;
        for (const auto& r : SelectRows(MainConnectionName,
                                        "SELECT IdReestr, TableName, IdDoc, IdAction, Prim FROM DocAction").Rows)
            out.push_back(r[0].asString() + " " + Trim(r[1].asString()) + " " + r[2].asString() + " " +
                          r[3].asString() + " " + Trim(r[4].asString()));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(FrmBuhOperCardTest, ATypedEntryIsWrittenLoggedAndShownAndAChangeToo) {
    TfrmBuhOper& w = openFromMenu();
    ASSERT_TRUE(w.dbNavigator->Buttons(nbInsert1)->visible());
    w.dbNavigator->Buttons(nbInsert1)->click();
    ASSERT_TRUE(w.Editing());
    EXPECT_EQ(w.CardMode(), TfrmBuhOper::cmAdd);
    EXPECT_EQ(w.tsOper->caption(), "Операция (Добавление)");
    EXPECT_TRUE(w.pnlCard->visible());
    EXPECT_FALSE(w.grd->enabled());
    EXPECT_EQ(w.activeControl(), w.edtDateOper);
    // The entry has its id as soon as Insert opens the card, before anything is written. It is
    // kept here to find the row, the log line and the current list entry after the save.
    const int id = w.CardRecord().Id;
    ASSERT_GT(id, 0);
    type(w, w.edtNDoc, "Р-1");
    // The customers' account asks for its record; the picker shows.
    type(w, w.pcDtSchet->CodeEdit(), "62");
    type(w, w.pcKtSchet->CodeEdit(), "50");
    EXPECT_TRUE(w.pcDtAnalitic->visible());
    EXPECT_FALSE(w.pcKtAnalitic->visible());
    // The code П1 stands for the record 9001, and that id is what the saved row must hold. The
    // credit side, account 50, keeps no analytic and is saved with 0.
    type(w, w.pcDtAnalitic->CodeEdit(), "П1");
    type(w, w.edtSumma, "250.5");
    type(w, w.memName, "Оплата");
    // A second line of the text ends up on the same line of the entry.
    w.memName->setText(w.memName->text() + "\r\nпокупателя");
    w.pcCard->setActivePage(w.tsDescription);
    type(w, w.memDescription, "по счету 7");
    w.pressKey(vk::Return, shift::Ctrl);
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(w.tsOper->caption(), "Операция (Просмотр)");
    EXPECT_TRUE(w.grd->enabled());

    // Reads the row from the database itself, not from the list, to check what was written,
    // including the fields the card fills on its own: book, document 0 and the manual mark.
    const TSelectedRows row = SelectRows(MainConnectionName,
                                         "SELECT IdBook, IdMain, IsManual, DtSchet, DtAnalitic, KtSchet, KtAnalitic, "
                                         "Summa, Name, Description, NDoc, DateOper FROM BuhOper WHERE Id = :Id",
                                         {{"Id", id}});
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(row.Field(0, "IDBOOK").asInt64(), 1);
    EXPECT_EQ(row.Field(0, "IDMAIN").asInt64(), 0);
    EXPECT_EQ(row.Field(0, "ISMANUAL").asInt64(), 1);
    EXPECT_EQ(row.Field(0, "DTSCHET").asInt64(), 62);
    EXPECT_EQ(row.Field(0, "DTANALITIC").asInt64(), 9001);
    EXPECT_EQ(row.Field(0, "KTSCHET").asInt64(), 50);
    EXPECT_EQ(row.Field(0, "KTANALITIC").asInt64(), 0);
    // The sum is read as an integer with four decimal places built in and turned back into money,
    // so no floating-point rounding takes part in the comparison.
    EXPECT_EQ(Currency::fromRaw(row.Field(0, "SUMMA").asScaled4()), *Currency::parse("250.50"));
    EXPECT_EQ(row.Field(0, "NAME").asString(), "Оплата покупателя");
    EXPECT_EQ(row.Field(0, "DESCRIPTION").asString(), "по счету 7");
    EXPECT_EQ(Trim(row.Field(0, "NDOC").asString()), "Р-1");
    EXPECT_EQ(row.Field(0, "DATEOPER").asDateTime(), today().datePart());
    // The log names register 321, although the window was opened as section 320.
    EXPECT_EQ(actions(),
              (std::vector<std::string>{"321 BUHOPER " + std::to_string(id) + " 2 Добавлена проводка в реестре"}));
    // The list shows it as the database has it, with the hand of a manual entry.
    EXPECT_EQ(w.qBuhOper.fieldByName("ID").asInteger(), id);
    const int gridRow = w.grd->focusedRow();
    EXPECT_EQ(w.grd->cellImageIndex(gridRow, 0), 6);
    EXPECT_EQ(w.grd->cellText(gridRow, 3), "250.50");
    EXPECT_EQ(Trim(w.qBuhOper.fieldByName("DTSCHETCODE").asString()), "62");
    EXPECT_EQ(Trim(w.qBuhOper.fieldByName("DTCODEANALITIC").asString()), "П1");
    // No change waits in the query: the row shown is the saved one and there is nothing left for
    // the list to write by itself.
    EXPECT_EQ(w.qBuhOper.changeCount(), 0);
    // The view shows the record of the analytic side.
    EXPECT_EQ(w.lblViewDtAnalitic->caption(), "П1 Первый покупатель");
    EXPECT_EQ(w.lblViewSumma->caption(), "250.50");

    // Edit: the sum changed, the rest kept.
    w.dbNavigator->Buttons(nbEdit1)->click();
    ASSERT_TRUE(w.Editing());
    EXPECT_EQ(w.tsOper->caption(), "Операция (Редактирование)");
    EXPECT_EQ(w.pcDtAnalitic->IdValue(), 9001);
    // One field is retyped. The analytic is checked both before and after the save, because a
    // picker that loads empty would wipe the 9001 out.
    type(w, w.edtSumma, "1500");
    w.btnOk->click();
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    EXPECT_EQ(Currency::fromRaw(value("SELECT Summa FROM BuhOper WHERE Id = :Id", {{"Id", id}}).asScaled4()),
              Currency(1500));
    EXPECT_EQ(value("SELECT DtAnalitic FROM BuhOper WHERE Id = :Id", {{"Id", id}}).asInt64(), 9001);
    EXPECT_EQ(w.grd->cellText(w.grd->focusedRow(), 3), "1 500.00");
    EXPECT_EQ(actions(), (std::vector<std::string>{
                             "321 BUHOPER " + std::to_string(id) + " 1 Отредактирована проводка в реестре",
                             "321 BUHOPER " + std::to_string(id) + " 2 Добавлена проводка в реестре"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE IdBook = 1"), 5);
}

// An entry is written with its book held, as the closing of the books holds
// it to move the book's date: while a closing runs on another workstation
// the entry is refused in words, and written once the closing is done.
TEST_F(FrmBuhOperCardTest, AnEntryWaitsForTheBooksClosingOnAnotherWorkstation) {
    TfrmBuhOper& w = openFromMenu();
    w.dbNavigator->Buttons(nbInsert1)->click();
    ASSERT_TRUE(w.Editing());
    const int id = w.CardRecord().Id;
    fill(w, "50", "41", "10");
    auto closing = std::make_unique<qx::db::Transaction>(db->attachment());
    // Setting the date to itself changes no data, but the uncommitted update holds the book's row
    // against other transactions, as a closing in progress does. The transaction must stay open
    // until the refusal has been seen.
    qx::db::Statement(db->attachment(), "UPDATE BuhBooks SET DateActual = DateActual WHERE Id = 1").execute(*closing);
    w.pressKey(vk::Return, shift::Ctrl);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Бухгалтерская книга обрабатывается на другой рабочей станции. Повторите попытку позже");
    // The refusal leaves the card open with what was typed, so the second Ctrl+Enter saves the
    // same entry under the same id without filling it in again.
    EXPECT_TRUE(w.Editing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE Id = " + std::to_string(id)), 0);
    closing->rollback();
    closing.reset();
    boxes.clear();
    w.pressKey(vk::Return, shift::Ctrl);
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE Id = " + std::to_string(id)), 1);
}

// An account's date of actuality holds the book as an entry's save does:
// while another workstation saves an entry of the book, the date waits and
// is refused, and is set once the entry is in; set twice, the account keeps
// one row of its date.
TEST_F(FrmBuhOperCardTest, AnAccountsDateWaitsForAnEntrySavedOnAnotherWorkstation) {
    // Adding 1.0 to a date moves it by one day, so the account is first given tomorrow's date and
    // later the day after.
    const TDateTime day = today() + 1.0;
    auto saving = std::make_unique<qx::db::Transaction>(db->attachment());
    qx::db::Statement(db->attachment(), "UPDATE BuhBooks SET DateActual = DateActual WHERE Id = 1").execute(*saving);
    std::string error;
    // Returns false with the reason in error and writes no row, while the other transaction holds
    // the book.
    EXPECT_FALSE(SetSchetDateActual(*shop, 1, 41, day, 320, error));
    EXPECT_EQ(error, "Бухгалтерская книга обрабатывается на другой рабочей станции. Повторите попытку позже");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhActualBySchet"), 0);
    saving->rollback();
    saving.reset();
    ASSERT_TRUE(SetSchetDateActual(*shop, 1, 41, day, 320, error)) << error;
    // The second call, for the same book and account with a later date, must change the existing
    // row, so the count stays at one.
    ASSERT_TRUE(SetSchetDateActual(*shop, 1, 41, day + 1.0, 320, error)) << error;
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhActualBySchet WHERE IdBook = 1 AND IdSchet = 41"), 1);
}

// Deleting an entry holds its book as the closing does: while another
// workstation closes the book the entry stays, and goes once it is done.
TEST_F(FrmBuhOperCardTest, AnEntryIsNotDeletedWhileItsBookClosesOnAnotherWorkstation) {
    TfrmBuhOper& w = openFromMenu();
    auto closing = std::make_unique<qx::db::Transaction>(db->attachment());
    qx::db::Statement(db->attachment(), "UPDATE BuhBooks SET DateActual = DateActual WHERE Id = 1").execute(*closing);
    toRow(w, 3);
    w.pressKey(vk::Delete);
    ASSERT_FALSE(boxes.empty());
    // Looked for inside the box, since the deletion may put its own words around the refusal.
    EXPECT_NE(boxes.back().find("Бухгалтерская книга обрабатывается на другой рабочей станции"), std::string::npos)
        << boxes.back();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE Id = 3"), 1);
    closing->rollback();
    closing.reset();
    boxes.clear();
    toRow(w, 3);
    w.pressKey(vk::Delete);
    // One box means that the question was all that was said: the answer was yes, and no error
    // followed it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Удалить проводку?");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE Id = 3"), 0);
}

TEST_F(FrmBuhOperCardTest, TheSaveRulesWarnAndSendTheUserToTheField) {
    // An account of another chart, and a closed one of the book's chart.
    exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (2, 'Другой', 0)");
    // Account 70 is in chart 2 while the book uses chart 1, and account 71 has IsOpen 0. The last
    // two cases type these codes and expect the same warning as for a code that doesn't exist.
    exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
         "IsAnalitic, Analitic, Status) VALUES (70, 2, '70', 'Оплата труда', 2, 1, 1, 0, 0, 0, 0)");
    exec("INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, SchetType, IsOpen, IsBalans, SaldoType, "
         "IsAnalitic, Analitic, Status) VALUES (71, 1, '71', 'Подотчетные лица', 2, 0, 1, 0, 0, 0, 0)");
    TfrmBuhOper& w = openFromMenu();
    // Each case types two account codes and names the warning and the field that must get the
    // focus. With both sides blank the debit is asked for first. An off-balance account may stand
    // alone, but paired with a balance one it is refused, and the focus goes to the off-balance
    // side: credit for 50 and 001, debit for 001 and 50.
    const struct {
        const char* name;
        const char* dt;
        const char* kt;
        const char* warning;  // empty: saved
        const char* focus;
    } cases[] = {
        {"balance debit without credit", "50", "", "Укажите счет по кредиту", "kt"},
        {"balance credit without debit", "", "50", "Укажите счет по дебету", "dt"},
        {"no account at all", "", "", "Укажите счет по дебету", "dt"},
        {"off-balance alone", "001", "", "", ""},
        {"balance with off-balance", "50", "001", "Балансовый счет не может коореспондировать с забалансовым", "kt"},
        {"off-balance with balance", "001", "50", "Балансовый счет не может коореспондировать с забалансовым", "dt"},
        {"debit analytic missing", "62", "50", "Укажите аналитику по дебету", "dtAnalitic"},
        {"credit analytic missing", "50", "62", "Укажите аналитику по кредиту", "ktAnalitic"},
        {"a debit code of no account", "999", "50", "Укажите счет по дебету", "dt"},
        {"a credit code of no account", "50", "999", "Укажите счет по кредиту", "kt"},
        {"a debit account of another chart", "70", "50", "Укажите счет по дебету", "dt"},
        {"a closed credit account", "50", "71", "Укажите счет по кредиту", "kt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for every case, because the one case that saves adds a row that the later
        // cases would otherwise stumble over.
        const int before = count("SELECT COUNT(*) FROM BuhOper");
        w.setActiveControl(w.grd);
        w.dbNavigator->Buttons(nbInsert1)->click();
        ASSERT_TRUE(w.Editing());
        fill(w, c.dt, c.kt, "10");
        w.btnOk->click();
        if (!*c.warning) {
            EXPECT_TRUE(boxes.empty()) << boxes.back();
            EXPECT_FALSE(w.Editing());
            EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper"), before + 1);
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes.back(), c.warning);
        boxes.clear();
        EXPECT_TRUE(w.Editing());
        const std::map<std::string, Control*> focus = {{"dt", w.pcDtSchet->CodeEdit()},
                                                       {"kt", w.pcKtSchet->CodeEdit()},
                                                       {"dtAnalitic", w.pcDtAnalitic->CodeEdit()},
                                                       {"ktAnalitic", w.pcKtAnalitic->CodeEdit()}};
        EXPECT_EQ(w.activeControl(), focus.at(c.focus));
        EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper"), before);
        // Drops the refused entry, so the next case starts with Insert from the list and not with
        // the fields of this one.
        w.btnCancel->click();
        EXPECT_FALSE(w.Editing());
    }
    // A date before the book's date of actuality names that date.
    exec("UPDATE BuhBooks SET DateActual = :D WHERE Id = 1", {{"D", today()}});
    w.dbNavigator->Buttons(nbInsert1)->click();
    type(w, w.edtDateOper, FormatDateTime("dd.mm.yyyy", today() - 1.0));
    fill(w, "50", "41", "10");
    w.btnOk->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Дата актуальности бухгалтерской книги \"" + FormatDateTime("dd.mm.yyyy", today()) +
                                "\". Нельзя менять проводки с меньшей датой");
    EXPECT_EQ(w.activeControl(), w.edtDateOper);
    EXPECT_TRUE(w.Editing());
}

TEST_F(FrmBuhOperCardTest, GeneratedEntriesAreLockedOnlyWhileTheSettingSaysSo) {
    TfrmBuhOper& w = openFromMenu();
    TBuhOper& entries = MainShop->Service<TBuhOper>();
    // The setting is a field of the shared service. It is switched here with the register already
    // open, and the window must obey it at the next Edit or Delete.
    entries.DontEditOperByDoc = true;
    toRow(w, 1);
    w.dbNavigator->Buttons(nbEdit1)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Запрещено редактировать проводки, сгенерированные по документу");
    EXPECT_FALSE(w.Editing());
    boxes.clear();
    toRow(w, 1);
    w.pressKey(vk::Delete);
    // A single box with the refusal: the question about deleting isn't asked when the entry is
    // locked.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(),
              "Ошибка при удалении проводки: Запрещено редактировать/ удалять проводоки, сгенерированные по документу");
    boxes.clear();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE Id = 1"), 1);

    entries.DontEditOperByDoc = false;
    toRow(w, 1);
    w.dbNavigator->Buttons(nbEdit1)->click();
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    EXPECT_TRUE(w.Editing());
    w.btnCancel->click();
    toRow(w, 1);
    w.pressKey(vk::Delete);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Удалить проводку?");
    boxes.clear();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE Id = 1"), 0);
    EXPECT_EQ(ids(w), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(actions(), (std::vector<std::string>{"321 BUHOPER 1 3 Удалена проводка из реестра"}));
}

TEST_F(FrmBuhOperCardTest, AnEntryOfAnAccountClosedSinceIsNotChanged) {
    const TDateTime tomorrow = today() + 1.0;
    // Entry 3 is of today and has account 41 on its credit side, so a date of actuality of
    // tomorrow for 41 makes the entry too early. The book's own date would still allow the change,
    // which leaves the account as the reason.
    exec("INSERT INTO BuhActualBySchet (Id, IdBook, IdSchet, DateActual) VALUES (1, 1, 41, :D)", {{"D", tomorrow}});
    TfrmBuhOper& w = openFromMenu();
    toRow(w, 3);
    w.dbNavigator->Buttons(nbEdit1)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Дата проводки \"" + FormatDateTime("dd.mm.yyyy", today()) +
                                "\" меньше даты актуальности счета по кредиту \"" +
                                FormatDateTime("dd.mm.yyyy", tomorrow) + "\"");
    EXPECT_FALSE(w.Editing());
}

TEST_F(FrmBuhOperCardTest, ACopyOfAGeneratedEntryIsAManualOne) {
    TfrmBuhOper& w = openFromMenu();
    // Last year's entry has its credit account closed since: the copy
    // starts at the book's date of actuality.
    exec("INSERT INTO BuhActualBySchet (Id, IdBook, IdSchet, DateActual) VALUES (1, 1, 60, :D)",
         {{"D", TDateTime::fromDate(today().year(), 1, 1)}});
    toRow(w, 4);
    w.dbNavigator->Buttons(nbCopy1)->click();
    ASSERT_TRUE(w.Editing());
    EXPECT_EQ(w.edtDateOper->text(), "01.01.2020");
    EXPECT_EQ(w.edtDateDoc->text(), "01.01.2020");
    w.btnCancel->click();
    // Takes the account's date away again so that the second copy, of today's entry 2, is tested
    // without it.
    exec("DELETE FROM BuhActualBySchet WHERE Id = 1");

    toRow(w, 2);
    w.dbNavigator->Buttons(nbCopy1)->click();
    ASSERT_TRUE(w.Editing());
    EXPECT_EQ(w.CardMode(), TfrmBuhOper::cmAdd);
    EXPECT_EQ(w.pcDtSchet->IdValue(), 41);
    EXPECT_EQ(w.pcKtSchet->IdValue(), 60);
    // The copy gets a new id at once. Entry 2 is generated from document 70, so the manual mark 1
    // and the document 0 checked below show which fields aren't carried over; the accounts, the
    // sum and the name are.
    const int id = w.CardRecord().Id;
    EXPECT_NE(id, 2);
    w.btnOk->click();
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    const TSelectedRows row = SelectRows(
        MainConnectionName, "SELECT IsManual, IdMain, DtSchet, KtSchet, Summa, Name FROM BuhOper WHERE Id = :Id", {{"Id", id}});
    ASSERT_EQ(row.Rows.size(), 1u);
    EXPECT_EQ(row.Field(0, "ISMANUAL").asInt64(), 1);
    EXPECT_EQ(row.Field(0, "IDMAIN").asInt64(), 0);
    EXPECT_EQ(row.Field(0, "DTSCHET").asInt64(), 41);
    EXPECT_EQ(row.Field(0, "KTSCHET").asInt64(), 60);
    EXPECT_EQ(Currency::fromRaw(row.Field(0, "SUMMA").asScaled4()), Currency(20));
    EXPECT_EQ(row.Field(0, "NAME").asString(), "Наценка 50% 'розница'");
    // The source is left as it was.
    EXPECT_EQ(count("SELECT IsManual FROM BuhOper WHERE Id = 2"), 0);
}

TEST_F(FrmBuhOperCardTest, ABatchDeletesTheMarkedEntriesThatMayGoAndReportsTheOthers) {
    // The book is closed before this year: the entry of last year stays.
    exec("UPDATE BuhBooks SET DateActual = :D WHERE Id = 1", {{"D", TDateTime::fromDate(today().year(), 1, 1)}});
    TfrmBuhOper& w = openFromMenu();
    for (int id : {1, 3, 4}) {
        toRow(w, id);
        w.pressKey(vk::Space, shift::None, U' ');
    }
    ASSERT_EQ(w.InsertRecord->GetMarkedCount(), 3);
    std::vector<std::string> memo;
    std::string memoCaption;
    // Replaces the window that would show the report and keeps its lines for the checks. The
    // lambda refers to locals of this test, so the previous presenter has to be put back before
    // they go, which is done right after the key press.
    const InfoMemoPresenter previous = SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string& Caption) {
        memo = Lines;
        memoCaption = Caption;
        return 0;
    });
    w.setActiveControl(w.grd);
    w.pressKey(vk::Delete, shift::Ctrl);
    SetInfoMemoPresenter(previous);
    ASSERT_EQ(boxes.size(), 1u);
    // The question counts the marked entries before it is known which may go: 100.50 - 7.25 + 3 =
    // 96.25, with the locked entry of last year included.
    EXPECT_EQ(boxes.back(), "Внимание!!! Предпринимается попытка удалить 3 проводок на сумму " +
                                FormatMoney(*Currency::parse("96.25")) + ".\rУдалять? ");
    boxes.clear();
    EXPECT_EQ(memoCaption, "Ошибки при удалении отмеченных проводок");
    ASSERT_EQ(memo.size(), 2u);
    // The first line gives the totals and the second the reason for entry 4, the one refused. That
    // entry also keeps its mark, so the marked sum is its own 3.
    EXPECT_EQ(memo[0], "Обработано: 3 Удалено: 2");
    EXPECT_EQ(memo[1].rfind("Дата проводки \"", 0), 0u) << memo[1];
    EXPECT_EQ(ids(w), (std::vector<int>{2, 4}));
    EXPECT_EQ(w.InsertRecord->GetMarkedCount(), 1);
    EXPECT_TRUE(w.InsertRecord->IsMarked(4));
    EXPECT_EQ(w.MarkedSum(), Currency(3));
    EXPECT_EQ(actions().size(), 2u);
}

// A batch with nothing marked is refused; one answered "Нет" deletes
// nothing and still reports; one of entries that may all go reports them.
TEST_F(FrmBuhOperCardTest, ABatchWithoutMarksOrRefusedDeletesNothingAndOneAllowedReportsAll) {
    TfrmBuhOper& w = openFromMenu();
    w.setActiveControl(w.grd);
    w.pressKey(vk::Delete, shift::Ctrl);
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "Режим предназначен для пакетного удаления документов. Не найдено отмеченных записей"});
    for (int id : {1, 3}) {
        toRow(w, id);
        w.pressKey(vk::Space, shift::None, U' ');
    }
    // The refusal comes first because it must keep both the entries and their marks: the second
    // round deletes the same two without marking them again. Each round gives two boxes, the
    // question and the summary.
    const struct {
        int answer;
        const char* summary;
        std::vector<int> left;
    } cases[] = {{0, "Обработано: 0 Удалено: 0", {1, 2, 3, 4}}, {1, "Обработано: 2 Удалено: 2", {2, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary);
        boxes.clear();
        answer = c.answer;
        w.setActiveControl(w.grd);
        w.pressKey(vk::Delete, shift::Ctrl);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].rfind("Внимание!!! Предпринимается попытка удалить 2 проводок", 0), 0u) << boxes[0];
        EXPECT_EQ(boxes[1], c.summary);
        EXPECT_EQ(ids(w), c.left);
    }
    EXPECT_EQ(w.InsertRecord->GetMarkedCount(), 0);
    // Puts the answer to questions back to yes, the value the other deletions count on.
    answer = 1;
}

TEST_F(FrmBuhOperCardTest, ADocumentLosesAllItsEntriesOfTheBookOrNone) {
    // A third entry of document 70, but in book 2. The deletion runs in book 1, so the question
    // must speak of two entries, and this one must still be there at the end.
    entry(6, 2, 70, today(), 50, 60, "Той же накладной во второй книге", "1");
    TfrmBuhOper& w = openFromMenu();
    std::vector<std::string> memo;
    const InfoMemoPresenter previous = SetInfoMemoPresenter([&](const std::vector<std::string>& Lines, const std::string&) {
        memo = Lines;
        return 0;
    });
    // A manual entry has no document.
    toRow(w, 3);
    w.pressKey(vk::F8, shift::Ctrl);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "Данный режим предназначен для удаления проводок, сформированных по документу");
    boxes.clear();
    // Generated entries locked: both refused, none deleted.
    MainShop->Service<TBuhOper>().DontEditOperByDoc = true;
    toRow(w, 2);
    w.pressKey(vk::F8, shift::Ctrl);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), "По данному документу найдено 2 записей. \rУдалить?");
    boxes.clear();
    // Two lines of refusals, one for each entry, and then the total. The count below is 3 because
    // the entry of the other book is included in it.
    ASSERT_EQ(memo.size(), 3u);
    EXPECT_EQ(memo[0], "Проводка # 1(ID = 1).  Запрещено редактировать/ удалять проводоки, сгенерированные по документу");
    EXPECT_EQ(memo[2], "Удалено записей:0");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE IdMain = 70"), 3);
    // Unlocked: the book's two go, the other book's stays.
    MainShop->Service<TBuhOper>().DontEditOperByDoc = false;
    toRow(w, 2);
    w.pressKey(vk::F8, shift::Ctrl);
    SetInfoMemoPresenter(previous);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.back(), "Удалено 2 записей.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM BuhOper WHERE IdMain = 70"), 1);
    EXPECT_EQ(ids(w), (std::vector<int>{3, 4}));
    // The log text names the key, which tells these deletions apart from those made one by one
    // with Delete.
    EXPECT_EQ(actions(), (std::vector<std::string>{"321 BUHOPER 1 3 Удалена проводка из реестра по кл. Ctrl+F8",
                                                   "321 BUHOPER 2 3 Удалена проводка из реестра по кл. Ctrl+F8"}));
}

TEST_F(FrmBuhOperCardTest, AnEntryTheDatabaseRefusesLeavesNoTraceAndTheCardEditing) {
    exec("CREATE EXCEPTION BuhOperRefused 'refused'");
    // The trigger makes the database refuse every insert into BuhOper. It uses the exception, so
    // the exception is created first and dropped last.
    exec("CREATE TRIGGER BuhOperRefused FOR BuhOper BEFORE INSERT AS BEGIN EXCEPTION BuhOperRefused; END");
    TfrmBuhOper& w = openFromMenu();
    w.dbNavigator->Buttons(nbInsert1)->click();
    fill(w, "50", "41", "10");
    w.btnOk->click();
    // Both are dropped before the first check, as a failed ASSERT would end the test and leave the
    // trigger to refuse the entries of later tests.
    exec("DROP TRIGGER BuhOperRefused");
    exec("DROP EXCEPTION BuhOperRefused");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().rfind("Ошибка при записи данных: <", 0), 0u) << boxes.back();
    EXPECT_TRUE(w.Editing());
    // The log must be as empty as the table: the line about an added entry may not remain when the
    // entry itself wasn't written.
    EXPECT_TRUE(actions().empty());
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2, 3, 4}));
    // Once the database takes it, the same entry is written.
    boxes.clear();
    // The card still holds the typed values, so OK alone is enough. The new id is expected last in
    // the sorted list, as the generator was set to 1000.
    w.btnOk->click();
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    EXPECT_FALSE(w.Editing());
    EXPECT_EQ(ids(w), (std::vector<int>{1, 2, 3, 4, w.CardRecord().Id}));
}

// ---- from the document register -----------------------------------------------------------

// "Проводки по документу" of a register of documents: the register of
// entries opens on the current document in the book of its objects.
class FrmBuhOperFromReestrTest : public reestr_commands_test::StockIncomingReestrFixture {
protected:
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        StockIncomingReestrFixture::SetUp();
        user.Rights.SetText("82=,320,\r\n320=,1,2,3,24,\r\n");
        for (const char* sql : {"DELETE FROM BuhOper", "DELETE FROM BuhBooks", "DELETE FROM BuhPlanSchet",
                                "DELETE FROM BuhPlan", "DELETE FROM Codopa", "DELETE FROM Codop"})
            exec(sql);
        exec("INSERT INTO BuhPlan (Id, Name, Status) VALUES (1, 'Основной', 0)");
        // Its id is 3 and it is the one book there is, so finding 3 in the opened window shows
        // that the book came from the data and not from a default of 1.
        exec("INSERT INTO BuhBooks (Id, Name, IdBuhPlan, DateBegin, DateActual, AskFiltr, Status) VALUES "
             "(3, 'Склады', 1, '01.01.2020', '01.01.2020', 0, 0)");
        exec("INSERT INTO Codop (Id, Name, Dt_Schet, Kt_Schet, DateBegin, DateEnd, LetManualOperByDoc) VALUES "
             "(7001, 'Приход', '41', '60', '01.01.2020', '31.12.2099', 1)");
        // Entries 11 and 12 belong to document 1 and 13 to document 2, so that opening on document
        // 1 has something of the same book to leave out.
        for (const auto& [id, main] : {std::pair{11, 1}, {12, 1}, {13, 2}})
            exec("INSERT INTO BuhOper (Id, IdBook, IdMain, NDoc, DateOper, DateDoc, DtSchet, DtAnalitic, KtSchet, "
                 "KtAnalitic, Name, Summa, IsManual) VALUES (:Id, 3, :M, :N, '10.03.2024', '10.03.2024', 0, 0, 0, 0, "
                 "'Приход', 10, 0)",
                 {{"Id", id}, {"M", main}, {"N", std::to_string(main)}});
    }
    void TearDown() override {
        // Goes through a copy of the list, because freeing a form changes the application's own
        // list during the walk. The registers of entries are freed before the base takes down what
        // they use.
        for (Form* f : std::vector<Form*>(app().forms()))
            if (dynamic_cast<TfrmBuhOper*>(f)) f->free();
        StockIncomingReestrFixture::TearDown();
    }
};

TEST_F(FrmBuhOperFromReestrTest, TheDocumentRegistersItemOpensTheEntriesOfTheCurrentDocument) {
    addDoc(1);
    addDoc(2);
    TfrmReestr* r = open({1, 320});
    ASSERT_NE(r, nullptr);
    TReestrCommands& c = *r->Commands;
    // Works out which menu items are shown; the visibility checked next is read from its result.
    c.ReadMenuItemVisible();
    ASSERT_TRUE(c.IsVisible("itemOperByDoc"));
    // The item acts on the current document, so the row is chosen first. Document 2 has an entry
    // as well, and a wrong row would show 13.
    ASSERT_TRUE(r->QueryReestr.locate("ID", qx::db::Value(1)));
    ASSERT_EQ(r->CurrentId(), 1);
    c.Items.at("itemOperByDoc")->click();
    EXPECT_TRUE(boxes.empty()) << boxes.back();
    TfrmBuhOper* w = nullptr;
    for (Form* f : app().forms())
        if (auto* b = dynamic_cast<TfrmBuhOper*>(f); b && b->visible()) w = b;
    ASSERT_TRUE(w);
    EXPECT_EQ(w->IdBook, 3);
    EXPECT_EQ(w->IdMain, 1);
    EXPECT_EQ(w->caption(), "Проводки по документу № 1 от 10.03.2024");
    std::vector<int> shown;
    // Walks the query directly, as this fixture doesn't derive from the one with the ids helper,
    // and sorts so that the order of the list doesn't matter.
    for (w->qBuhOper.first(); !w->qBuhOper.eof(); w->qBuhOper.next())
        shown.push_back(int(w->qBuhOper.fieldByName("ID").asInteger()));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{11, 12}));
    EXPECT_FALSE(w->pnlFilter->visible());
}

}  // namespace
