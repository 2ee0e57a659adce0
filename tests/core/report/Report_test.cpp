/*
 * Covers the report engine from template to prepared pages. The fixture runs templates over a real
 * database and takes its expected values from SQL, so the engine's grouping, aggregates and
 * master-detail links are compared with the server's own. The later tests do without a database
 * and look at expressions, page breaks, files, scripts, events and the object registry. The usual
 * path is to add datasets, build a page of bands and memos, call PrepareReport and then search
 * Prepared by object name. Function libraries, report variables, script classes and the time limit
 * belong to the whole program, so the tests that set them undo it.
 */
#include "core/report/Report.h"
#include "platform/image/Picture.h"
#include "core/report/ReportRender.h"
#include "core/report/ReportQueryDataSet.h"
#include "core/report/frxClass.h"
#include "core/report/ReportScriptClasses.h"
#include "core/script/Registry.h"
#include "core/script/Script.h"

#include "core/data/Schema.h"
#include "core/data/ScriptTimeLimits.h"
#include "core/data/MainConnectionName.h"
#include "core/data/csDBQuery.h"
#include "support/MainConnectionDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

using namespace qx::report;

namespace {

// The settings store of the program: 90 settings in three sections, three
// setting groups; every section and group gets 30 settings.
class ReportOverSettings : public ::testing::Test {
protected:
    // Runs once for the fixture, so its tests share the data and see what an earlier one has
    // written. Row 7, for example, gets section СКЛАД (7 mod 3 is 1), the name VAR7, the type 6
    // (49 mod 11 is 5, plus 1) and group 2. The types run from 1 to 11.
    static void SetUpTestSuite() {
        base = new MainConnectionDatabase(
            {"INSERT INTO SettingGroup (Id, Name) VALUES (1, 'Склад')",
             "INSERT INTO SettingGroup (Id, Name) VALUES (2, 'Отчеты')",
             "INSERT INTO SettingGroup (Id, Name) VALUES (3, 'Цены')",
             "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 90) DO BEGIN "
             "INSERT INTO CommonSetting (Id, Section, VarName, VarType, VarValue, IdSettingGroup) VALUES (:I, "
             "CASE MOD(:I, 3) WHEN 0 THEN 'ЦЕНЫ' WHEN 1 THEN 'СКЛАД' ELSE 'ОТЧЕТЫ' END, 'VAR' || :I, "
             "MOD(:I * 7, 11) + 1, 'Значение ' || :I, MOD(:I, 3) + 1); I = I + 1; END END"},
            {schema::coreDataSchema()});
    }
    static void TearDownTestSuite() { delete base; }
    static inline MainConnectionDatabase* base = nullptr;

    // Reads the expected values with a query of its own, so the cursor of the dataset under test
    // does not move. Values come back as text, ready to compare with printed text.
    static std::vector<std::vector<std::string>> rows(const std::string& sql) {
        TcsQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSqlText(sql);
        q.open();
        std::vector<std::vector<std::string>> out;
        for (q.first(); !q.eof(); q.next()) {
            std::vector<std::string> r;
            for (int i = 0; i < q.fieldCount(); ++i) r.push_back(q.field(i).asString());
            out.push_back(r);
        }
        return out;
    }

    // Objects of the prepared report named `name`, in page order.
    static std::vector<const PreparedObject*> named(const TfrPreparedReport& p, const std::string& name,
                                                    std::vector<int>* pages = nullptr) {
        // The pointers lead into the prepared report, so they hold only while it lives and is not
        // prepared again. The page list, if given, runs parallel to the result and counts from 0.
        std::vector<const PreparedObject*> r;
        for (int i = 0; i < p.PageCount(); ++i)
            for (const auto& o : p.Pages[i].objects)
                if (o.name == name) {
                    r.push_back(&o);
                    if (pages) pages->push_back(i);
                }
        return r;
    }

    // Stretches the band over the page's width and returns it, so that a caller can set its
    // dataset, condition or script in the same statement.
    static TfrBandView* band(TfrPage& page, const char* name, BandType type, double y, double h) {
        auto* b = page.Add<TfrBandView>(name);
        b->Type = type;
        b->SetBounds(0, y, page.Width, h);
        return b;
    }

    // The place is in page coordinates, like the band's: a memo belongs to the band it lies over,
    // and its y has to fall within that band.
    static TfrMemoView* memo(TfrPage& page, const char* name, double x, double y, double w, double h,
                             const std::string& text) {
        auto* m = page.Add<TfrMemoView>(name);
        m->SetBounds(x, y, w, h);
        m->SetMemoText(text);
        return m;
    }

    // A list of the settings with a group per section, group totals and a
    // grand total, on pages small enough for several pages.
    static void buildList(TfrReport& r) {
        TfrPage& p = r.AddPage();
        // The y values below only arrange the template. Where a band is printed is worked out from
        // the margins and from what was printed before it.
        p.Height = 400;
        p.MarginTop = 20;
        p.MarginBottom = 20;
        band(p, "PageHeader1", BandType::PageHeader, 0, 30);
        memo(p, "Caption", 20, 0, 300, 20, "Список настроек");
        // The total is known only when the last page is made, so this text cannot be complete
        // while its own page is being filled.
        memo(p, "PageNo", 400, 0, 200, 20, "Стр. [PAGE#] из [TOTALPAGES]");
        // A group ends where the value of this expression changes from one row to the next, so the
        // query has to be sorted by it.
        band(p, "GroupHeader1", BandType::GroupHeader, 40, 20)->GroupCondition = "Q.Section";
        memo(p, "GroupName", 20, 40, 300, 20, "Раздел: [Q.Section]");
        band(p, "MasterData1", BandType::MasterData, 70, 18)->DataSetName = "Q";
        memo(p, "VarName", 40, 70, 200, 18, "[Q.VarName]");
        memo(p, "VarType", 260, 70, 100, 18, "[Q.VarType]");
        band(p, "GroupFooter1", BandType::GroupFooter, 100, 20);
        // The band decides what an aggregate covers: in the group footer this is the group's sum,
        // while the same SUM in the summary takes in all rows.
        memo(p, "GroupTotal", 260, 100, 100, 20, "[SUM(Q.VarType)]");
        memo(p, "GroupCount", 380, 100, 100, 20, "[COUNT()]");
        band(p, "Summary1", BandType::ReportSummary, 130, 20);
        memo(p, "GrandTotal", 260, 130, 100, 20, "Всего: [SUM(Q.VarType) #N0.00]");
        band(p, "PageFooter1", BandType::PageFooter, 160, 20);
        memo(p, "Footer", 20, 160, 300, 20, "[Q.Section]");
    }
};

TEST_F(ReportOverSettings, GroupedListHasGroupTotalsEqualToSqlSums) {
    // The query, the dataset and the report are declared in this order because each refers to the
    // one before it; they are destroyed the other way round.
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select Id, Section, VarName, VarType from CommonSetting order by Section, Id");
    TfrDBDataSet data("Q", &q);
    TfrReport r;
    r.AddDataset(&data);
    buildList(r);
    ASSERT_TRUE(r.PrepareReport());
    const TfrPreparedReport& p = r.Prepared;

    // Totals of each group, in the query's order, equal the sums of SQL.
    const auto sums = rows("select Section, sum(VarType), count(*) from CommonSetting group by Section order by Section");
    const auto totals = named(p, "GroupTotal");
    const auto counts = named(p, "GroupCount");
    const auto names = named(p, "GroupName");
    // Stops the test on a wrong number of groups, since the loop indexes these lists by the rows
    // of the SQL result.
    ASSERT_EQ(totals.size(), sums.size());
    ASSERT_EQ(names.size(), sums.size());
    for (size_t i = 0; i < sums.size(); ++i) {
        EXPECT_EQ(names[i]->text, "Раздел: " + sums[i][0]);
        EXPECT_EQ(totals[i]->text, sums[i][1]) << sums[i][0];
        EXPECT_EQ(counts[i]->text, sums[i][2]) << sums[i][0];
    }
    const auto grand = rows("select sum(VarType) from CommonSetting");
    ASSERT_EQ(named(p, "GrandTotal").size(), 1u);
    // The sum is a whole number, so the two-place format adds .00 to what SQL returns.
    EXPECT_EQ(named(p, "GrandTotal")[0]->text, "Всего: " + grand[0][0] + ".00");

    // 90 rows of 18 pixels, 3 group headers and footers and the summary
    // (1760 pixels) on pages with 310 pixels between header and footer: 6
    // pages; each has its header with
    // its number and the total, and nothing reaches into the footer.
    EXPECT_EQ(p.PageCount(), 6);
    std::vector<int> pages;
    const auto pageNos = named(p, "PageNo", &pages);
    ASSERT_EQ(pageNos.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pageNos[i]->text, "Стр. " + std::to_string(i + 1) + " из 6");
        // The n-th page number has to stand on the n-th page, which also rules out a page with two
        // headers or none.
        EXPECT_EQ(pages[i], i);
        for (const auto& o : p.Pages[i].objects)
            if (o.name != "Footer") {
                // The page's height less the bottom margin and the page footer: nothing but the
                // footer's memo may reach below 360.
                EXPECT_LE(o.y + o.h, 400 - 20 - 20) << o.name << " on page " << i + 1;
            }
    }

    // Positions: the first row sits under the page header and the group
    // header; rows follow one another at the band's height.
    const auto varNames = named(p, "VarName");
    ASSERT_EQ(varNames.size(), 90u);
    EXPECT_FLOAT_EQ(varNames[0]->x, 40);
    // The top margin, the page header and the group header, 70 in all.
    EXPECT_FLOAT_EQ(varNames[0]->y, 20 + 30 + 20);
    EXPECT_FLOAT_EQ(varNames[1]->y, 20 + 30 + 20 + 18);
    // Firebird's form of a limited select.
    const auto first = rows("select first 2 VarName from CommonSetting order by Section, Id");
    EXPECT_EQ(varNames[0]->text, first[0][0]);
    EXPECT_EQ(varNames[1]->text, first[1][0]);

    // The page footer shows the dataset's record at the end of each page.
    EXPECT_EQ(named(p, "Footer").size(), 6u);
}

// Two levels of groups, a text field outside and a number inside: each
// inner group breaks where either value changes, the outer one only where
// the text does, and the headers show the fields of their group's first row.
TEST_F(ReportOverSettings, NestedGroupsBreakWhereTheirFieldsChange) {
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    // Sorted by both group fields, the outer one first; otherwise a value would come back later
    // and open a second group for it.
    q.SetSqlText("select Id, Section, VarName, VarType from CommonSetting order by Section, VarType, Id");
    TfrDBDataSet data("Q", &q);
    TfrReport r;
    r.AddDataset(&data);
    TfrPage& p = r.AddPage();
    // The first of the two group headers on the page is the outer level. The footers stand in the
    // opposite order, the inner one first.
    band(p, "Outer", BandType::GroupHeader, 0, 20)->GroupCondition = "Q.Section";
    memo(p, "OuterName", 0, 0, 300, 20, "[Q.Section]");
    band(p, "Inner", BandType::GroupHeader, 30, 20)->GroupCondition = "Q.VarType";
    memo(p, "InnerName", 0, 30, 300, 20, "[Q.Section] / [Q.VarType]");
    band(p, "Data", BandType::MasterData, 60, 18)->DataSetName = "Q";
    // A number format on a text field, for the last check of this test.
    memo(p, "Name", 0, 60, 300, 18, "[Q.VarName #N0.00]");
    band(p, "InnerFooter", BandType::GroupFooter, 90, 20);
    memo(p, "InnerCount", 0, 90, 100, 20, "[COUNT()]");
    band(p, "OuterFooter", BandType::GroupFooter, 120, 20);
    memo(p, "OuterTotal", 0, 120, 100, 20, "[SUM(Q.VarType)]");
    ASSERT_TRUE(r.PrepareReport());

    // The section repeats every 3 rows and the type every 11, so the 90 rows fall into 33 pairs:
    // 24 with three rows and 9 with two.
    const auto groups = rows("select Section, VarType, count(*) from CommonSetting group by Section, VarType "
                             "order by Section, VarType");
    const auto inner = named(r.Prepared, "InnerName");
    const auto counts = named(r.Prepared, "InnerCount");
    ASSERT_EQ(inner.size(), groups.size());
    ASSERT_EQ(counts.size(), groups.size());
    for (size_t i = 0; i < groups.size(); ++i) {
        // The inner header prints the outer field as well, so a header filled from the wrong row
        // would show here.
        EXPECT_EQ(inner[i]->text, groups[i][0] + " / " + groups[i][1]);
        EXPECT_EQ(counts[i]->text, groups[i][2]) << inner[i]->text;
    }
    const auto sections = rows("select Section, sum(VarType) from CommonSetting group by Section order by Section");
    const auto outer = named(r.Prepared, "OuterName");
    const auto totals = named(r.Prepared, "OuterTotal");
    ASSERT_EQ(outer.size(), sections.size());
    ASSERT_EQ(totals.size(), sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(outer[i]->text, sections[i][0]);
        // The outer sum has to run on while the inner groups inside it begin and end.
        EXPECT_EQ(totals[i]->text, sections[i][1]) << sections[i][0];
    }
    // A text shown with a number format is the text.
    const auto first = rows("select first 1 VarName from CommonSetting order by Section, VarType, Id");
    EXPECT_EQ(named(r.Prepared, "Name").at(0)->text, first[0][0]);
}

// Three columns: the rows fill the first column down to the column footer,
// then the next one from under the column header, then a new page; each
// column has its own header and footer.
TEST_F(ReportOverSettings, ColumnsFillDownThenAcross) {
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select Id, VarName from CommonSetting order by Id");
    TfrDBDataSet data("Q", &q);
    TfrReport r;
    r.AddDataset(&data);
    TfrPage& p = r.AddPage();
    p.Height = 400;
    p.MarginTop = p.MarginBottom = 20;
    // The gap is only between columns, so three columns have two gaps.
    p.Columns = 3;
    p.ColumnGap = 10;
    band(p, "PageHeader1", BandType::PageHeader, 0, 30);
    memo(p, "Caption", 20, 0, 300, 20, "Список настроек");
    band(p, "ColumnHeader1", BandType::ColumnHeader, 40, 20);
    memo(p, "ColumnCaption", 20, 40, 180, 20, "Настройка");
    band(p, "MasterData1", BandType::MasterData, 70, 18)->DataSetName = "Q";
    memo(p, "VarName", 40, 70, 180, 18, "[Q.VarName]");
    band(p, "ColumnFooter1", BandType::ColumnFooter, 100, 20);
    memo(p, "ColumnEnd", 20, 100, 180, 20, "Стр. [PAGE#]");
    ASSERT_TRUE(r.PrepareReport());

    // The distance from one column's left edge to the next, by which everything in a column is
    // moved.
    const double shift = p.ColumnWidth() + p.ColumnGap;
    // The 20 taken off are the two gaps of 10.
    EXPECT_NEAR(p.ColumnWidth(), (p.Width - p.MarginLeft - p.MarginRight - 20) / 3, 1e-9);
    // 70 to 360 (the column footer above the bottom margin): 16 rows a column.
    ASSERT_EQ(r.Prepared.PageCount(), 2);
    std::vector<int> pages;
    const auto names = named(r.Prepared, "VarName", &pages);
    ASSERT_EQ(names.size(), 90u);
    for (int i = 0; i < 90; ++i) {
        // 16 rows a column make 48 a page. Row index 70 is on the second page, the 22nd place
        // there counting from 0, so column 1, row 6, with its top at 70 + 6 * 18 = 178.
        const int onPage = i % 48, column = onPage / 16, row = onPage % 16;
        EXPECT_EQ(pages[size_t(i)], i / 48) << i;
        EXPECT_EQ(names[size_t(i)]->text, "VAR" + std::to_string(i + 1));
        EXPECT_NEAR(names[size_t(i)]->x, 40 + column * shift, 0.01) << i;
        EXPECT_NEAR(names[size_t(i)]->y, 70 + row * 18, 0.01) << i;
    }
    // The page header once a page; the column bands once a column, in their column.
    EXPECT_EQ(named(r.Prepared, "Caption").size(), 2u);
    for (const char* name : {"ColumnCaption", "ColumnEnd"}) {
        const auto bands = named(r.Prepared, name);
        // Two pages of three columns. The second page holds 42 rows, 16, 16 and 10, so its third
        // column is in use too.
        ASSERT_EQ(bands.size(), 6u) << name;
        for (size_t i = 0; i < bands.size(); ++i) {
            EXPECT_NEAR(bands[i]->x, 20 + (i % 3) * shift, 0.01) << name << i;
            // The column header stands right under the page header, at 20 + 30. The column footer
            // stands at 400 - 20 - 20 even in the last column, which is not full.
            EXPECT_NEAR(bands[i]->y, std::string(name) == "ColumnEnd" ? 360 : 50, 0.01) << name << i;
        }
    }
    // The template keeps the columns.
    TfrReport loaded;
    // Only the layout is compared, so the loaded template needs no dataset.
    loaded.LoadFromString(r.SaveToString(), "columns.frf");
    EXPECT_EQ(loaded.Page(0).Columns, 3);
    EXPECT_DOUBLE_EQ(loaded.Page(0).ColumnGap, 10);
}

TEST_F(ReportOverSettings, DetailTakesItsParamsFromTheMasterRow) {
    TcsQuery master, detail;
    master.SetDatabaseName(MainConnectionName);
    master.SetSqlText("select Id, Name from SettingGroup order by Id");
    detail.SetDatabaseName(MainConnectionName);
    detail.SetSqlText("select VarName from CommonSetting where IdSettingGroup = :IdGroup order by Id");
    // Gives the parameter a value from the start; while the report runs, the expression below
    // replaces it.
    detail.ParamByName("IdGroup")->set(0);
    TfrDBDataSet m("M", &master), d("D", &detail);
    // Evaluated for each master row, after which the detail query is read again with the new
    // value.
    d.ParamExpressions = {{"IdGroup", "M.Id"}};
    TfrReport r;
    r.AddDataset(&m);
    r.AddDataset(&d);
    TfrPage& p = r.AddPage();
    // High enough for one page: 3 groups of 20 and 90 settings of 10 take 960.
    p.Height = 5000;
    band(p, "MasterData1", BandType::MasterData, 0, 20)->DataSetName = "M";
    memo(p, "GroupName", 0, 0, 200, 20, "[M.Name]");
    band(p, "DetailData1", BandType::DetailData, 30, 10)->DataSetName = "D";
    // A detail's memo can use the fields of the master row it is printed under.
    memo(p, "Setting", 20, 30, 200, 10, "[M.Id]:[D.VarName]");
    ASSERT_TRUE(r.PrepareReport());

    // The same link written as a join; its order, by group and then by Id, is the order of
    // printing.
    const auto expected =
        rows("select g.Id, s.VarName from SettingGroup g join CommonSetting s on s.IdSettingGroup = g.Id "
             "order by g.Id, s.Id");
    const auto settings = named(r.Prepared, "Setting");
    ASSERT_EQ(settings.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(settings[i]->text, expected[i][0] + ":" + expected[i][1]);
    // A master row is printed once, however many detail rows follow it.
    EXPECT_EQ(named(r.Prepared, "GroupName").size(), 3u);
}

// Three levels (setting groups, their settings, each setting's own row
// again as a subdetail) and the detail footer's aggregates over the
// settings of each group equal to SQL's.
TEST_F(ReportOverSettings, SubdetailLevelAndDetailFooterAggregates) {
    TcsQuery master, detail, sub;
    master.SetDatabaseName(MainConnectionName);
    master.SetSqlText("select Id, Name from SettingGroup order by Id");
    detail.SetDatabaseName(MainConnectionName);
    detail.SetSqlText("select Id, VarType from CommonSetting where IdSettingGroup = :IdGroup order by Id");
    detail.ParamByName("IdGroup")->set(0);
    sub.SetDatabaseName(MainConnectionName);
    sub.SetSqlText("select VarName from CommonSetting where Id = :Id");
    sub.ParamByName("Id")->set(0);
    TfrDBDataSet m("M", &master), d("D", &detail), s("S", &sub);
    d.ParamExpressions = {{"IdGroup", "M.Id"}};
    // The third level takes its parameter from the second, so it is read again for each setting
    // and finds one row.
    s.ParamExpressions = {{"Id", "D.Id"}};
    TfrReport r;
    // The casts give the list's elements one type, which a braced list in a loop needs.
    for (TfrDataset* ds : {static_cast<TfrDataset*>(&m), static_cast<TfrDataset*>(&d), static_cast<TfrDataset*>(&s)})
        r.AddDataset(ds);
    TfrPage& p = r.AddPage();
    p.Height = 10000;
    band(p, "MasterData1", BandType::MasterData, 0, 20)->DataSetName = "M";
    memo(p, "GroupName", 0, 0, 200, 20, "[M.Name]");
    // This band holds no memo of its own and is there to run the detail rows, under which the
    // subdetail band prints.
    band(p, "DetailData1", BandType::DetailData, 30, 10)->DataSetName = "D";
    band(p, "SubdetailData1", BandType::SubdetailData, 50, 10)->DataSetName = "S";
    memo(p, "Name", 20, 50, 200, 10, "[D.Id]=[S.VarName]");
    band(p, "DetailFooter1", BandType::DetailFooter, 70, 10);
    // Stands in the footer of the detail level, so the aggregates cover the settings of one group
    // and start anew with the next master row.
    memo(p, "Totals", 20, 70, 400, 10,
         "[SUM(D.VarType)] [AVG(D.VarType) #N0.00] [MIN(D.VarType)] [MAX(D.VarType)] [COUNT()]");
    ASSERT_TRUE(r.PrepareReport());

    const auto names = rows("select Id, VarName from CommonSetting order by IdSettingGroup, Id");
    const auto printed = named(r.Prepared, "Name");
    ASSERT_EQ(printed.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(printed[i]->text, names[i][0] + "=" + names[i][1]);
    const auto expected = rows("select sum(VarType), min(VarType), max(VarType), count(*) from CommonSetting "
                               "group by IdSettingGroup order by IdSettingGroup");
    const auto totals = named(r.Prepared, "Totals");
    ASSERT_EQ(totals.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        char avg[32];
        // Works out the average from SQL's sum and count in floating point and rounds it to two
        // places, as the memo's format does.
        std::snprintf(avg, sizeof avg, "%.2f", std::stod(expected[i][0]) / std::stod(expected[i][3]));
        EXPECT_EQ(totals[i]->text, expected[i][0] + " " + avg + " " + expected[i][1] + " " + expected[i][2] + " " +
                                       expected[i][3]);
    }
}

TEST_F(ReportOverSettings, ScriptChangesAMemoPerRow) {
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select Id, VarType from CommonSetting where Id <= 20 order by Id");
    TfrDBDataSet data("Q", &q);
    TfrReport r;
    r.AddDataset(&data);
    TfrPage& p = r.AddPage();
    p.Height = 2000;
    auto* b = band(p, "MasterData1", BandType::MasterData, 0, 20);
    b->DataSetName = "Q";
    // Runs for each row before the band is printed, so the memo already has its text for that row.
    // Row 1 has type 8 and gives много; row 2 has type 4 and takes the other branch.
    b->Script = {"if Q.FieldByName('VARTYPE').AsInteger > 5 then", "  Mark.Memo := 'много'",
                 "else", "  Mark.Memo := 'мало [Q.VarType]';"};
    // Starts out empty: what is printed comes from the script. The brackets in the assigned text
    // are still evaluated, which is why the field's value appears in it.
    memo(p, "Mark", 0, 0, 200, 20, "");
    ASSERT_TRUE(r.PrepareReport());
    const auto expected = rows("select VarType from CommonSetting where Id <= 20 order by Id");
    const auto marks = named(r.Prepared, "Mark");
    ASSERT_EQ(marks.size(), 20u);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(marks[i]->text, std::stoi(expected[i][0]) > 5 ? "много" : "мало " + expected[i][0]);
}

// A band's script edits its dataset's row through the dataset's methods
// and the summary's script writes the changes to the database.
TEST_F(ReportOverSettings, ScriptEditsItsDatasetAndAppliesTheUpdates) {
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select Id, VarValue from CommonSetting where Id <= 3 order by Id");
    // Tells the query which table its changes are written to.
    q.MainTableName = "CommonSetting";
    TfrDBDataSet data("Q", &q);
    TfrReport r;
    r.AddDataset(&data);
    TfrPage& p = r.AddPage();
    p.Height = 2000;
    auto* b = band(p, "MasterData1", BandType::MasterData, 0, 20);
    b->DataSetName = "Q";
    // Edit and Post frame the change of a field. The memo is filled after the script, so it prints
    // the new value.
    b->Script = {"Q.Edit;", "Q.Fields[1].AsString := 'Проверено ' + Q.Fields[0].AsString;", "Q.Post;"};
    memo(p, "Value", 0, 0, 200, 20, "[Q.VarValue]");
    // The summary comes after the last data row, so the changes of all three rows are written in
    // one go.
    band(p, "Summary1", BandType::ReportSummary, 40, 20)->Script = {"Q.ApplyUpdates;"};
    ASSERT_TRUE(r.PrepareReport());
    const auto values = named(r.Prepared, "Value");
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[2]->text, "Проверено 3");
    // Read through a separate query, so it shows what reached the database and not the edited rows
    // in memory. The fourth row lies outside the report's query and keeps its value. The change
    // stays in the shared database for the tests that follow.
    EXPECT_EQ(rows("select list(VarValue, '|') from (select VarValue from CommonSetting where Id <= 4 order by Id)"),
              (std::vector<std::vector<std::string>>{{"Проверено 1|Проверено 2|Проверено 3|Значение 4"}}));
}

TEST_F(ReportOverSettings, SavedAndLoadedTemplatePreparesTheSameReport) {
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select Id, Section, VarName, VarType from CommonSetting order by Section, Id");
    TfrDBDataSet data("Q", &q);
    TfrReport made;
    made.AddDataset(&data);
    buildList(made);
    // Sets a font, a frame and a fill, so that the file has to carry more than default looks.
    static_cast<TfrMemoView*>(made.FindObject("Caption"))->FontStyle.bold = true;
    made.FindObject("Caption")->FrameStyle.sides = FrameAll;
    made.FindObject("GroupName")->FillColor = 0xEEEEEE;
    ASSERT_TRUE(made.PrepareReport());

    qx::test::TempDir dir;
    const std::string file = (dir / "settings.frf").string();
    made.SaveToFile(file);
    TfrReport loaded;
    // The dataset belongs to the test and not to the file, so the loaded report is given the same
    // one again.
    loaded.AddDataset(&data);
    loaded.LoadFromFile(file);
    // Comparing the saved texts catches a property that is lost in loading even if it has no
    // effect on the pages.
    EXPECT_EQ(loaded.SaveToString(), made.SaveToString());
    ASSERT_TRUE(loaded.PrepareReport());
    // The second run reads the same dataset from its first row again; without that the pages would
    // differ.
    EXPECT_TRUE(loaded.Prepared == made.Prepared);

    // The prepared report itself goes through its file unchanged, and can be
    // appended to another one several times.
    const std::string prepared = (dir / "settings.frp").string();
    made.Prepared.SaveToFile(prepared);
    TfrPreparedReport back;
    back.LoadFromFile(prepared);
    EXPECT_TRUE(back == made.Prepared);
    TfrPreparedReport twice;
    twice.Append(back, 2);
    ASSERT_EQ(twice.PageCount(), 2 * back.PageCount());
    // The page with this index is the first one of the second copy.
    EXPECT_EQ(twice.PageText(back.PageCount()), back.PageText(0));
}

TEST_F(ReportOverSettings, OutlineHoldsTheGroupsAndTheirRowsWhereTheyArePrinted) {
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText("select Id, Section, VarName, VarType from CommonSetting order by Section, Id");
    TfrDBDataSet data("Q", &q);
    TfrReport r;
    r.AddDataset(&data);
    buildList(r);
    static_cast<TfrBandView*>(r.FindObject("GroupHeader1"))->OutlineText = "[Q.Section]";
    // The outline text is a template like a memo's and is filled from the row the band is printed
    // for.
    static_cast<TfrBandView*>(r.FindObject("MasterData1"))->OutlineText = "[Q.VarName] ([Q.VarType])";
    // The outline text goes through the template file.
    TfrReport loaded;
    loaded.AddDataset(&data);
    loaded.LoadFromString(r.SaveToString());
    ASSERT_TRUE(loaded.PrepareReport());
    const TfrPreparedReport& p = loaded.Prepared;

    const auto sections = rows("select distinct Section from CommonSetting order by Section");
    const auto settings = rows("select VarName, VarType from CommonSetting order by Section, Id");
    std::vector<int> groupPages, rowPages;
    const auto groupNames = named(p, "GroupName", &groupPages);
    const auto varNames = named(p, "VarName", &rowPages);
    // 3 sections and 90 settings: the outline has an entry for each printed group header and data
    // row.
    ASSERT_EQ(p.Outline.size(), sections.size() + settings.size());
    size_t group = 0, row = 0;
    // The outline is a flat list in printing order in which the level alone tells a group from its
    // rows, so two counters follow the two kinds.
    for (const OutlineEntry& e : p.Outline) {
        if (e.level == 0) {
            ASSERT_LT(group, sections.size());
            EXPECT_EQ(e.text, sections[group][0]);
            EXPECT_EQ(e.page, groupPages[group]);
            // The memo lies at the top of its band, so its printed y is also the band's.
            EXPECT_FLOAT_EQ(e.y, groupNames[group]->y);
            ++group;
            continue;
        }
        EXPECT_EQ(e.level, 1);
        ASSERT_LT(row, settings.size());
        EXPECT_EQ(e.text, settings[row][0] + " (" + settings[row][1] + ")");
        EXPECT_EQ(e.page, rowPages[row]);
        EXPECT_FLOAT_EQ(e.y, varNames[row]->y);
        ++row;
    }
    // Each section has to have been met; with the total checked above, the number of rows follows.
    EXPECT_EQ(group, sections.size());

    // Saved and loaded with the pages; appended copies point at their own pages.
    TfrPreparedReport back;
    back.LoadFromString(p.SaveToString());
    EXPECT_TRUE(back == p);
    TfrPreparedReport twice;
    twice.Append(back, 2);
    ASSERT_EQ(twice.Outline.size(), 2 * p.Outline.size());
    // The sixth entry of the second copy. Its page is the first copy's page plus the number of
    // pages in one copy.
    const OutlineEntry& copy = twice.Outline[p.Outline.size() + 5];
    EXPECT_EQ(copy.page, p.Outline[5].page + p.PageCount());
    EXPECT_EQ(copy.text, p.Outline[5].text);
}

// A template may hold its own queries: loaded without any dataset from the
// program, it reads its data itself, master and detail with its parameter.
TEST_F(ReportOverSettings, TemplateWithItsOwnQueriesReadsItsData) {
    qx::test::TempDir dir;
    const std::string file = (dir / "groups.frf").string();
    {
        TfrReport made;
        // Passed as a unique_ptr, the dataset belongs to the report, and its SQL is saved in the
        // template. A dataset passed as a plain pointer stays the caller's.
        made.AddDataset(std::make_unique<TfrQueryDataSet>("M", "select Id, Name from SettingGroup order by Id"));
        auto* d = made.AddDataset(std::make_unique<TfrQueryDataSet>(
            "D", "select VarName from CommonSetting where IdSettingGroup = :IdGroup order by Id", MainConnectionName));
        // The link to the master row has to be in the file too, or the loaded detail would not
        // follow its group.
        d->ParamExpressions = {{"IdGroup", "M.Id"}};
        TfrPage& p = made.AddPage();
        p.Height = 5000;
        band(p, "MasterData1", BandType::MasterData, 0, 20)->DataSetName = "M";
        memo(p, "GroupName", 0, 0, 200, 20, "[M.Name]");
        band(p, "DetailData1", BandType::DetailData, 30, 10)->DataSetName = "D";
        memo(p, "Setting", 20, 30, 200, 10, "[M.Id]:[D.VarName]");
        // The block ends after this, so the report and its datasets are gone and the file is all
        // that is left to load from.
        made.SaveToFile(file);
    }
    TfrReport loaded;
    loaded.LoadFromFile(file);
    // Both come from the file, since nothing was added to this report.
    ASSERT_EQ(loaded.Datasets().size(), 2u);
    ASSERT_TRUE(loaded.PrepareReport());
    const auto expected =
        rows("select g.Id, s.VarName from SettingGroup g join CommonSetting s on s.IdSettingGroup = g.Id "
             "order by g.Id, s.Id");
    const auto settings = named(loaded.Prepared, "Setting");
    ASSERT_EQ(settings.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(settings[i]->text, expected[i][0] + ":" + expected[i][1]);

    // Saved again, the queries stay as they were; loading another template
    // drops them, and a dataset the program gives keeps its place.
    TfrReport again;
    again.LoadFromString(loaded.SaveToString());
    // Taken after a run, so this also shows that preparing the report left nothing behind in the
    // saved queries.
    EXPECT_EQ(again.SaveToString(), loaded.SaveToString());
    TfrUserDataset mine("M");
    TfrReport mixed;
    mixed.AddDataset(&mine);
    mixed.LoadFromFile(file);
    // The file holds a dataset M as well, but the name is already taken by the program's, and that
    // one stays.
    EXPECT_EQ(mixed.FindDataset("M"), &mine);
    mixed.Clear();
    // Of the two names, D came with the template and is dropped; M was given by the program and
    // remains.
    EXPECT_EQ(mixed.Datasets().size(), 1u);
}

} // namespace

// ------------------------------------------------------------------ without data

TEST(Report, MemoStretchesAcrossAPageBreak) {
    TfrReport r;
    TfrPage& p = r.AddPage();
    p.Height = 300;
    p.MarginTop = p.MarginBottom = 10;
    auto* title = p.Add<TfrBandView>("Title");
    title->Type = BandType::ReportTitle;
    title->SetBounds(0, 0, 500, 100);
    auto* b = p.Add<TfrBandView>("Body");
    b->Type = BandType::ReportSummary;
    b->SetBounds(0, 200, 500, 20);
    // Both have to stretch: the memo to take its text, the band to grow with the memo.
    b->Stretched = true;
    auto* m = p.Add<TfrMemoView>("Long");
    m->SetBounds(10, 200, 400, 20);
    m->Stretched = true;
    std::string text;
    // Short numbered lines that need no wrapping, so the line breaks in the printed text are the
    // ones set here.
    for (int i = 1; i <= 40; ++i) text += (i > 1 ? "\n" : "") + std::string("Строка ") + std::to_string(i);
    m->SetMemoText(text);
    ASSERT_TRUE(r.PrepareReport());
    ASSERT_GE(r.Prepared.PageCount(), 3);
    std::string joined;
    for (int i = 0; i < r.Prepared.PageCount(); ++i)
        for (const auto& o : r.Prepared.Pages[i].objects)
            if (o.name == "Long") {
                // A page break falls between two lines and drops the line break there, so one is
                // put back when the parts are joined.
                joined += (joined.empty() ? "" : "\n") + o.text;
                EXPECT_LE(o.y + o.h, 300 - 10 + 0.01) << "page " << i + 1;
            }
    // No line may be lost, repeated or cut in two at a page break.
    EXPECT_EQ(joined, text);
    // The part on the first page starts right under the title.
    ASSERT_FALSE(r.Prepared.Pages[0].objects.empty());
    EXPECT_EQ(r.Prepared.Pages[0].objects.back().name, "Long");
    // The top margin and the title's height. The template's own y of 200 plays no part.
    EXPECT_FLOAT_EQ(r.Prepared.Pages[0].objects.back().y, 10 + 100);
}

TEST(Report, ExpressionErrorNamesTheObjectAndTheExpression) {
    struct Case {
        const char* memo;
        const char* expression;
    };
    // One expression fails when it is evaluated, the other already when it is parsed; both have to
    // be reported in the same way.
    for (const Case& c : {Case{"Итог: [NoSuchName * 2]", "NoSuchName * 2"}, Case{"[1 +]", "1 +"}}) {
        TfrReport r;
        TfrPage& p = r.AddPage();
        auto* b = p.Add<TfrBandView>("Title");
        b->Type = BandType::ReportTitle;
        b->SetBounds(0, 0, 500, 20);
        auto* m = p.Add<TfrMemoView>("Memo7");
        m->SetBounds(0, 0, 100, 20);
        m->SetMemoText(c.memo);
        try {
            r.PrepareReport();
            // Does not end the test, so the other row is still tried.
            ADD_FAILURE() << c.memo << " prepared";
        } catch (const ReportError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Memo7"), std::string::npos) << what;
            // The expression is quoted without its brackets and without the text around it.
            EXPECT_NE(what.find(std::string("\"") + c.expression + "\""), std::string::npos) << what;
        }
    }
}

// A function that no library, handler or request knows gives Null in a
// memo, without a message; evaluated on its own it is an error.
TEST(Report, AnUnknownFunctionInAMemoIsNull) {
    TfrReport r;
    TfrPage& p = r.AddPage();
    auto* b = p.Add<TfrBandView>("Title");
    b->Type = BandType::ReportTitle;
    b->SetBounds(0, 0, 500, 20);
    auto* m = p.Add<TfrMemoView>("Memo7");
    m->SetBounds(0, 0, 300, 20);
    // The angle brackets make the missing value visible in the printed text.
    m->SetMemoText("Итог: <[NOSUCHFUNCTION(1)]>");
    ASSERT_TRUE(r.PrepareReport());
    EXPECT_NE(r.Prepared.PageText(0).find("Итог: <>"), std::string::npos) << r.Prepared.PageText(0);
    EXPECT_THROW(r.Calc("NOSUCHFUNCTION(1)"), ReportError);
}

TEST(Report, ValuesComeThroughTheLookupOrderAndFunctionChain) {
    // The names in List are what the engine may pass to DoFunction; the arguments arrive already
    // evaluated.
    struct Lib : TfrFunctionLibrary {
        Lib() { List = {"TWICE"}; }
        void DoFunction(const std::string&, std::vector<Variant>& args, Variant& value) override {
            value = Variant(args.at(0).toInt() * 2);
        }
    } lib;
    // The registry holds a pointer to this local object, so it has to be taken out before the test
    // ends.
    frRegisterFunctionLibrary(&lib);
    ReportVariables().Set("DATE1", Variant("из программы"));
    frVariables().Set("Глобальная", Variant(5));
    TfrReport r;
    r.ScriptVariables.Set("X", Variant(3));
    // A dictionary entry is a name for an expression: Y is evaluated as X + 1 and gives 4.
    r.Dictionary = {{"Y", "X + 1"}};
    // Answers for X as well, but with 100, which would show if the event were asked before the
    // script variables.
    r.OnGetValue = [](const std::string& name, Variant& v) {
        if (name == "OWNER") v = Variant("владелец");
        if (name == "X") v = Variant(100);  // script variables come first
    };
    r.OnUserFunction = [](const std::string& name, std::vector<Variant>& args, Variant& v) {
        // False means that the name is not known here, and the search goes on to the next source.
        if (name != "ADDONE") return false;
        v = Variant(args.at(0).toInt() + 1);
        return true;
    };
    EXPECT_EQ(r.Calc("X").toInt(), 3);
    EXPECT_EQ(r.Calc("Y").toInt(), 4);
    // The prefix leads to the program's report variables, where DATE1 was set without it.
    EXPECT_EQ(r.Calc("FR.DATE1").toString(), "из программы");
    EXPECT_EQ(r.Calc("OWNER").toString(), "владелец");
    // The event answers the inner call with 2, the library doubles it to 4, and the global
    // variable adds 5.
    EXPECT_EQ(r.Calc("[Глобальная] + TWICE(ADDONE(1))").toInt(), 9);
    frUnRegisterFunctionLibrary(&lib);
    frVariables().Remove("Глобальная");
    ReportVariables().Remove("DATE1");
}

TEST(Report, TemplateInAnotherFormatIsRefusedByName) {
    qx::test::TempDir dir;
    const std::string file = (dir / "old.frf").string();
    // The length is given because the text has a zero byte inside, at which a plain C string would
    // end.
    std::ofstream(file, std::ios::binary) << std::string("FRF\x02\x00\x01 binary", 14);
    TfrReport r;
    try {
        r.LoadFromFile(file);
        FAIL() << "loaded";
    } catch (const ReportError& e) {
        // The person has to learn which file could not be read, so the error names its path.
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
    TfrPreparedReport p;
    // Markup of another kind is refused as well, so being XML is not enough.
    EXPECT_THROW(p.LoadFromString("<html/>", "x.frp"), ReportError);
}

// Child bands whose chain comes back to a band it passed would print
// forever: the template is refused when it loads, naming the bands; a chain
// a script closes while the report prepares is refused there.
TEST(Report, ChildBandCyclesAreRefusedNamingTheBands) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> bands;  // name, child
        std::string cycle;
    };
    const Case cases[] = {
        {{{"A", "B"}, {"B", "A"}}, "A -> B -> A"},
        {{{"A", "B"}, {"B", "C"}, {"C", "b"}}, "B -> C -> B"},
        {{{"A", "A"}}, "A -> A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycle);
        TfrReport r;
        TfrPage& p = r.AddPage();
        for (const auto& [name, child] : c.bands) {
            auto* b = p.Add<TfrBandView>(name);
            b->Type = name == "A" ? BandType::ReportTitle : BandType::Child;
            b->ChildBand = child;
        }
        TfrReport loaded;
        try {
            // Saving accepts the ring; it is the loading that checks for it.
            loaded.LoadFromString(r.SaveToString(), "cycle.frf");
            FAIL() << "loaded";
        } catch (const ReportError& e) {
            // Compares the whole message, so the file's name and the spelling of the bands as they
            // were declared are fixed too.
            EXPECT_EQ(std::string(e.what()), "Шаблон \"cycle.frf\": дочерние полосы образуют цикл: " + c.cycle);
        }
    }
    // A chain that ends is fine, and so is a child named twice.
    TfrReport r;
    TfrPage& p = r.AddPage();
    p.Add<TfrBandView>("A")->ChildBand = "C";
    p.Add<TfrBandView>("B")->ChildBand = "C";
    // A child that does not exist ends the chain and is no error.
    p.Add<TfrBandView>("C")->ChildBand = "Nowhere";
    TfrReport loaded;
    EXPECT_NO_THROW(loaded.LoadFromString(r.SaveToString(), "chain.frf"));

    TfrReport scripted;
    TfrPage& sp = scripted.AddPage();
    auto* title = sp.Add<TfrBandView>("Title");
    title->Type = BandType::ReportTitle;
    title->ChildBand = "Note";
    auto* note = sp.Add<TfrBandView>("Note");
    note->Type = BandType::Child;
    // The template has no ring when it is loaded or built. It closes only as the note's script
    // runs, so the check at loading cannot find it.
    note->Script = {"Note.ChildBand := 'Title';"};
    try {
        scripted.PrepareReport();
        FAIL() << "prepared";
    } catch (const ReportError& e) {
        EXPECT_NE(std::string(e.what()).find("Дочерние полосы образуют цикл: Title -> Note -> Title"), std::string::npos)
            << e.what();
    }
}

// Sizes of 1e308, infinity or not-a-number in a file are kept within what
// drawing takes, in templates and in prepared reports.
TEST(Report, MeasuresFromAFileAreClampedWhenItLoads) {
    // Mixes a number that is too large, infinities of both signs further down, and not-a-number,
    // because the last of these fails every comparison and slips through a plain check against
    // limits.
    const std::string prepared =
        "<QuaxelPreparedReport version=\"1\"><Styles><Style size=\"1e308\" frameWidth=\"inf\" gap=\"nan\"/></Styles>"
        "<Page width=\"1e308\" height=\"inf\"><O k=\"memo\" s=\"0\" x=\"-1e308\" y=\"1e308\" w=\"inf\" h=\"nan\">т</O>"
        "</Page></QuaxelPreparedReport>";
    TfrPreparedReport p;
    p.LoadFromString(prepared, "huge.frp");
    ASSERT_EQ(p.PageCount(), 1);
    EXPECT_EQ(p.Pages[0].width, kMaxPageSize);
    EXPECT_EQ(p.Pages[0].height, kMaxPageSize);
    const PreparedObject& o = p.Pages[0].objects.at(0);
    EXPECT_EQ(o.x, -kMaxPosition);
    EXPECT_EQ(o.y, kMaxPosition);
    EXPECT_EQ(o.w, kMaxPosition);
    // Not-a-number has no nearest limit and becomes 0, while infinity becomes the greatest value.
    EXPECT_EQ(o.h, 0);
    EXPECT_EQ(p.Styles[0].font.size, kMaxFontSize);
    EXPECT_EQ(p.Styles[0].gap, 0);
    // Draws the page at a hundredth of its size: with the width held at its limit, the picture has
    // a width that can be allocated.
    EXPECT_EQ(RenderPageToPicture(p, 0, 0.01).width, 300);

    TfrReport t;
    t.LoadFromString("<QuaxelReport version=\"1\"><Page name=\"P\" width=\"inf\" height=\"nan\" left=\"-1e308\">"
                     "<Object class=\"TfrMemoView\" name=\"M\" x=\"1e308\" width=\"-inf\" size=\"inf\"/></Page>"
                     "</QuaxelReport>",
                     "huge.frf");
    EXPECT_EQ(t.Page(0).Width, kMaxPageSize);
    // A template page without a usable height gets 1 and not 0, so that it keeps some extent.
    EXPECT_EQ(t.Page(0).Height, 1);
    // A margin may be negative and is limited on both sides.
    EXPECT_EQ(t.Page(0).MarginLeft, -kMaxPageSize);
    EXPECT_EQ(t.FindObject("M")->x, kMaxPosition);
    EXPECT_EQ(t.FindObject("M")->dx, -kMaxPosition);
    EXPECT_EQ(static_cast<TfrMemoView*>(t.FindObject("M"))->FontStyle.size, kMaxFontSize);
}

// A report script that never ends stops at the limit of the setting, and
// the report says which object's script it was.
TEST(Report, AScriptThatNeverEndsStopsAtTheTimeLimit) {
    TfrReport r;
    TfrPage& p = r.AddPage();
    auto* title = p.Add<TfrBandView>("Title");
    title->Type = BandType::ReportTitle;
    title->Script = {"while true do begin end;"};
    // The limit is in seconds, as the message below shows, and holds for report scripts in the
    // whole program.
    SetScriptTimeLimit(ScriptHostKind::Report, 1);
    try {
        r.PrepareReport();
        // Goes on to the end of the test, unlike FAIL, so the limit is set back even when this
        // check fails.
        ADD_FAILURE() << "prepared";
    } catch (const ReportError& e) {
        // Names the object, the limit that was reached and the setting in which a person can
        // change it.
        EXPECT_EQ(std::string(e.what()), "Ошибка в скрипте объекта Title: Скрипт остановлен: он работал дольше 1 с, "
                                         "предельного времени настройки ОСНОВНАЯ_НАСТРОЙКА/ReportScriptTimeLimit");
    }
    SetScriptTimeLimit(ScriptHostKind::Report, 60);
}

TEST(Report, MemoFormatsAndHidesZeros) {
    struct Case {
        const char* memo;
        bool hideZeros;
        const char* expected;
    };
    // The letter after the # sign picks the kind of format: N for numbers, B for a pair of words
    // for true and false, D for dates. Hiding zeros blanks the value only, so the words around it
    // stay: Сумма is still printed without its 0.
    for (const Case& c : {Case{"[1234.5 #N#,##0.00]", false, "1 234.50"}, Case{"[0]", true, ""},
                          Case{"Сумма [0 #N0.00]", true, "Сумма "}, Case{"[1 = 1 #BДа;Нет]", false, "Да"},
                          Case{"[EncodeDate(2026, 3, 5) #Ddd.mm.yyyy]", false, "05.03.2026"},
                          Case{"без выражений", false, "без выражений"}}) {
        TfrReport r;
        TfrPage& p = r.AddPage();
        auto* b = p.Add<TfrBandView>("Title");
        b->Type = BandType::ReportTitle;
        b->SetBounds(0, 0, 500, 20);
        auto* m = p.Add<TfrMemoView>("M");
        m->SetBounds(0, 0, 300, 20);
        m->HideZeros = c.hideZeros;
        m->SetMemoText(c.memo);
        ASSERT_TRUE(r.PrepareReport());
        EXPECT_EQ(r.Prepared.Pages[0].objects.at(0).text, c.expected) << c.memo;
    }
}

TEST(Report, SecondLayerMeasuresInMillimetresOverTheSameCore) {
    TfrUserDataset rows("Rows");
    // Gives the dataset three rows without any data behind them.
    rows.RangeEndCount = 3;
    TfrxReport r;
    r.AddDataset(&rows);
    TfrxPage p = r.AddPage();
    p.SetPaperSize(100, 50);
    p.SetMargins(10, 10, 10, 10);
    // The second layer takes positions and sizes in millimetres, while the prepared pages are in
    // pixels.
    p.AddBand("TfrxReportTitle", "Title", 0, 10);
    p.AddMemo("Caption", 10, 0, 50, 10, "Заголовок");
    p.AddBand("TfrxMasterData", "Data", 20, 5)->DataSetName = "Rows";
    auto* line = p.AddMemo("Line", 10, 20, 50, 5, "Строка [LINE#]");
    // A tag is not printed; it is set to see whether it comes back from the file.
    line->TagStr = "SHOWREPORT 12";
    Variant left;
    ASSERT_TRUE(line->GetProperty("Left", left));
    // The value is read back in millimetres after being kept in pixels, so it is compared with a
    // tolerance.
    EXPECT_NEAR(left.toFloat(), 10, 1e-9);
    EXPECT_EQ(line->ClassName(), "TfrxMemoView");
    ASSERT_TRUE(r.PrepareReport());
    const TfrPreparedReport& prepared = r.PreparedPages();
    // The title and three rows take 25 of the 30 mm between the margins.
    ASSERT_EQ(prepared.PageCount(), 1);
    EXPECT_EQ(prepared.PageText(0), "Заголовок\nСтрока 1\nСтрока 2\nСтрока 3\n");
    // 10 mm of margin and 10 mm of title above the first row.
    EXPECT_NEAR(prepared.Pages[0].objects[1].y, mmToPixels(20), 1e-3);

    // The template keeps the second layer's classes.
    qx::test::TempDir dir;
    const std::string file = (dir / "report.fr3").string();
    r.SaveToFile(file);
    TfrxReport back;
    // The file refers to the rows by name only, so the loaded report is given the dataset again.
    back.AddDataset(&rows);
    back.LoadFromFile(file);
    ASSERT_NE(back.FindObject("Data"), nullptr);
    // The class must be the second layer's own and not that of the band it is built on.
    EXPECT_EQ(back.FindObject("Data")->ClassName(), "TfrxMasterData");
    EXPECT_EQ(back.FindObject("Line")->TagStr, "SHOWREPORT 12");
    ASSERT_TRUE(back.PrepareReport());
    EXPECT_TRUE(back.PreparedPages() == prepared);
}

TEST(Report, ScriptsBuildReportsThroughTheReportClass) {
    qx::test::TempDir dir;
    const std::string file = (dir / "title.frf").string();
    {
        TfrReport r;
        TfrPage& p = r.AddPage();
        auto* b = p.Add<TfrBandView>("Title");
        b->Type = BandType::ReportTitle;
        b->SetBounds(0, 0, 500, 20);
        auto* m = p.Add<TfrMemoView>("Caption");
        m->SetBounds(0, 0, 300, 20);
        m->SetMemoText("Было");
        r.SaveToFile(file);
    }
    // The class has to be registered before the script is compiled, since the script declares a
    // variable of it. The global unit is reset after each change of the registered classes.
    RegisterReportScriptClasses();
    qx::script::resetGlobalUnit();
    qx::script::Script s;
    s.setVariable("FileName", Variant(file));
    s.setText("var R: TfrReport;\n"
              "begin\n"
              "  R := TfrReport.Create;\n"
              "  R.LoadFromFile(FileName);\n"
              "  R.FindObject('Caption').Memo := 'Стало ' + IntToStr(2 * 3);\n"
              "  if R.PrepareReport then Text := R.PreparedPageText(0);\n"
              "  Pages := R.PreparedPageCount;\n"
              "  R.Free;\n"
              "end.");
    // Text and Pages are not declared in the script, so they are set from outside before compiling
    // and carry the results back.
    s.setVariable("Text", Variant(""));
    s.setVariable("Pages", Variant(0));
    ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
    s.execute();
    // PageText ends each object's text with a line break.
    EXPECT_EQ(s.variable("Text").toString(), "Стало 6\n");
    EXPECT_EQ(s.variable("Pages").toInt(), 1);
    qx::script::unregisterModuleClass("TfrReport");
    qx::script::resetGlobalUnit();
}

// A data band with a child band, on pages for three rows with their notes:
// the child follows its band, a band that starts a new page after itself
// leaves one row per page, a stretched band that keeps together moves whole
// to the next page instead of splitting; every printed object passes the
// events before and after it; progress is told per page unless switched off;
// a prepared report appended three times has three times the pages; each
// band passes the events at its beginning and its end once.
// A row that starts a new page after itself: one page a row, none empty
// after the last.
TEST(Report, ANewPageAfterTheLastRowLeavesNoEmptyPage) {
    TfrUserDataset rows("Rows");
    rows.RangeEndCount = 3;
    TfrReport r;
    r.AddDataset(&rows);
    TfrPage& p = r.AddPage();
    auto* row = p.Add<TfrBandView>("Row");
    row->Type = BandType::MasterData;
    row->DataSetName = "Rows";
    row->SetBounds(0, 0, 500, 40);
    // Asks for a new page after each row, the last one included.
    row->NewPageAfter = true;
    p.Add<TfrMemoView>("RowText")->SetBounds(0, 0, 200, 20);
    r.FindObject("RowText")->SetMemoText("Строка [LINE#]");
    ASSERT_TRUE(r.PrepareReport());
    // The break after the third row has nothing to put on a new page, so the page must not be
    // made: 3 and not 4.
    ASSERT_EQ(r.Prepared.PageCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(r.Prepared.PageText(i).find("Строка " + std::to_string(i + 1)), std::string::npos) << i;
}

TEST(Report, ChildBandsNewPagesKeepTogetherEventsProgressAndAppend) {
    // A row and its note take 60, so three fit on a page of 200 and the fourth opens the next,
    // ending at 60 there. The long note needs about 170 of the 140 left, so it splits and runs
    // over to a third page, or moves there whole when kept together. With a page per row it stands
    // alone on a fifth.
    struct Case {
        bool newPageAfter;
        bool keepTogether;
        int pages;
        std::vector<std::pair<int, float>> rowPlaces;  // page and top of each row
        int notePage;                                   // the page where the long note begins
    };
    const Case cases[] = {
        {false, false, 3, {{0, 0}, {0, 60}, {0, 120}, {1, 0}}, 1},
        {true, false, 5, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 4},
        {false, true, 3, {{0, 0}, {0, 60}, {0, 120}, {1, 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "newPageAfter " << c.newPageAfter << " keepTogether " << c.keepTogether);
        TfrUserDataset rows("Rows");
        rows.RangeEndCount = 4;
        TfrReport r;
        r.AddDataset(&rows);
        TfrPage& p = r.AddPage();
        p.Height = 200;
        p.MarginTop = p.MarginBottom = 0;
        auto* row = p.Add<TfrBandView>("Row");
        row->Type = BandType::MasterData;
        row->DataSetName = "Rows";
        row->SetBounds(0, 0, 500, 40);
        // The child is tied to its band by name, not by its place in the template.
        row->ChildBand = "Note";
        row->NewPageAfter = c.newPageAfter;
        p.Add<TfrMemoView>("RowText")->SetBounds(0, 0, 200, 20);
        r.FindObject("RowText")->SetMemoText("Строка [LINE#]");
        auto* note = p.Add<TfrBandView>("Note");
        note->Type = BandType::Child;
        note->SetBounds(0, 50, 500, 20);
        p.Add<TfrMemoView>("NoteText")->SetBounds(0, 50, 200, 20);
        r.FindObject("NoteText")->SetMemoText("к строке [LINE#]");
        // Ten lines of about 17 pixels: more than what is left under the fourth row.
        auto* summary = p.Add<TfrBandView>("Summary");
        summary->Type = BandType::ReportSummary;
        summary->SetBounds(0, 100, 500, 20);
        summary->Stretched = true;
        summary->KeepTogether = c.keepTogether;
        auto* longNote = p.Add<TfrMemoView>("LongNote");
        longNote->SetBounds(0, 100, 400, 20);
        longNote->Stretched = true;
        std::string text;
        for (int i = 1; i <= 10; ++i) text += (i > 1 ? "\n" : "") + std::string("Пункт ") + std::to_string(i);
        longNote->SetMemoText(text);

        int before = 0, after = 0;
        std::vector<int> progress;
        // Counted per printed object and compared only with each other, since a split memo may
        // pass them more than once.
        r.OnBeforePrint = [&before](TfrView&) { ++before; };
        r.OnAfterPrint = [&after](TfrView&) { ++after; };
        r.OnProgress = [&progress](int page) { progress.push_back(page); };
        std::map<std::string, int> begun, ended;
        r.OnBeginBand = [&begun](TfrBandView& band) { ++begun[band.Name]; };
        r.OnEndBand = [&ended](TfrBandView& band) { ++ended[band.Name]; };
        ASSERT_TRUE(r.PrepareReport());
        ASSERT_EQ(r.Prepared.PageCount(), c.pages);
        // The band that is split over two pages still counts once.
        EXPECT_EQ(begun, (std::map<std::string, int>{{"Note", 4}, {"Row", 4}, {"Summary", 1}}));
        EXPECT_EQ(ended, begun);

        std::vector<std::pair<int, float>> rowPlaces;
        int notes = 0, notePage = -1;
        for (int i = 0; i < r.Prepared.PageCount(); ++i)
            for (const auto& o : r.Prepared.Pages[i].objects) {
                if (o.name == "RowText") rowPlaces.push_back({i, o.y});
                if (o.name == "NoteText") {
                    // The child stands right under its row.
                    ASSERT_FALSE(rowPlaces.empty());
                    // Relies on objects being stored in printing order: the number of rows met so
                    // far is the number of the row this note belongs to.
                    EXPECT_EQ(o.text, "к строке " + std::to_string(rowPlaces.size()));
                    EXPECT_FLOAT_EQ(o.y, rowPlaces.back().second + 40);
                    ++notes;
                }
                // Keeps the first page only, because a split note has a part on the next page too.
                if (o.name == "LongNote" && notePage < 0) notePage = i;
            }
        EXPECT_EQ(rowPlaces, c.rowPlaces);
        EXPECT_EQ(notes, 4);
        EXPECT_EQ(notePage, c.notePage);
        EXPECT_EQ(before, after);
        EXPECT_GE(before, 4 + 4 + 1);
        // One call for each finished page, no more and no fewer.
        EXPECT_EQ(progress.size(), static_cast<size_t>(c.pages));

        // Progress switched off: nothing told, the same pages.
        const TfrPreparedReport first = r.Prepared;
        progress.clear();
        r.ShowProgress = false;
        ASSERT_TRUE(r.PrepareReport());
        EXPECT_TRUE(progress.empty());
        EXPECT_TRUE(r.Prepared == first);

        TfrPreparedReport three;
        three.Append(first, 3);
        ASSERT_EQ(three.PageCount(), 3 * c.pages);
        // The page that follows the first copy is that copy's first page again.
        EXPECT_TRUE(three.Pages[c.pages] == first.Pages[0]);
    }
}

// Objects come from the registry by class name: a class the program
// registers is kept by its templates; unknown to the registry, the template
// is refused with the file and the class named.
TEST(Report, TemplatesMakeTheProgramsOwnObjectClassesByName) {
    // ClassName is what the template stores and the registry looks up. Clone has to return this
    // type, because the inherited one would make a plain memo out of a stamp.
    struct StampView : TfrMemoView {
        std::string ClassName() const override { return "TStampView"; }
        std::unique_ptr<TfrView> Clone() const override { return std::make_unique<StampView>(*this); }
    };
    ObjectRegistry& registry = ObjectRegistry::Instance();
    EXPECT_TRUE(registry.Known("TfrMemoView"));
    registry.Register("TStampView", [] { return std::make_unique<StampView>(); });
    TfrReport r;
    TfrPage& p = r.AddPage();
    auto* b = p.Add<TfrBandView>("Title");
    b->Type = BandType::ReportTitle;
    b->SetBounds(0, 0, 500, 20);
    auto* stamp = p.Add<StampView>("Stamp");
    stamp->SetBounds(10, 0, 200, 20);
    stamp->SetMemoText("Оплачено [1 + 1]");
    // Saved while the class is registered and loaded twice, once with the class known and once
    // after it is gone.
    const std::string text = r.SaveToString();
    TfrReport loaded;
    loaded.LoadFromString(text, "stamp.frf");
    // Checks the type of the object itself, since its text would look the same in a plain memo.
    ASSERT_NE(dynamic_cast<StampView*>(loaded.FindObject("Stamp")), nullptr);
    ASSERT_TRUE(loaded.PrepareReport());
    ASSERT_EQ(loaded.Prepared.PageCount(), 1);
    EXPECT_EQ(loaded.Prepared.Pages[0].objects.at(0).text, "Оплачено 2");
    // The registry is shared by the program, so this also clears up for the tests that follow.
    registry.Unregister("TStampView");
    EXPECT_FALSE(registry.Known("TStampView"));
    try {
        TfrReport unknown;
        unknown.LoadFromString(text, "stamp.frf");
        ADD_FAILURE() << "loaded";
    } catch (const ReportError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("stamp.frf"), std::string::npos) << what;
        EXPECT_NE(what.find("TStampView"), std::string::npos) << what;
    }
}

// Each kind of object reaches the prepared page with what it shows: a line,
// an ellipse, check boxes by their value, rich text with its expressions
// filled, turned text, and a narrow memo that wraps its words into lines;
// the template saved and loaded, and the prepared report saved and loaded,
// give the same pages.
TEST(Report, EachObjectKindIsPreparedWithWhatItShows) {
    TfrReport r;
    TfrPage& p = r.AddPage();
    auto* b = p.Add<TfrBandView>("Title");
    b->Type = BandType::ReportTitle;
    b->SetBounds(0, 0, 600, 200);
    // A horizontal line has no height.
    p.Add<TfrLineView>("Rule")->SetBounds(0, 0, 500, 0);
    auto* shape = p.Add<TfrShapeView>("Oval");
    shape->Shape = ShapeKind::Ellipse;
    shape->SetBounds(0, 10, 40, 20);
    // One value is a truth value and the other a number; a box is checked when its expression is
    // not zero.
    for (const auto& [name, value] : {std::pair{"Yes", "[2 > 1]"}, std::pair{"No", "[0]"}}) {
        auto* c = p.Add<TfrCheckBoxView>(name);
        c->SetBounds(50, 10, 16, 16);
        c->SetMemoText(value);
    }
    auto* rich = p.Add<TfrRichView>("Rich");
    rich->SetBounds(80, 10, 200, 20);
    // Rich text takes expressions in brackets like a memo.
    rich->SetMemoText("Итого [2 * 2] шт.");
    auto* turned = p.Add<TfrMemoView>("Turned");
    turned->Vertical = true;
    turned->SetBounds(300, 10, 20, 100);
    turned->SetMemoText("Вверх");
    auto* wrapped = p.Add<TfrMemoView>("Wrapped");
    wrapped->Stretched = true;
    wrapped->SetBounds(350, 10, 60, 20);
    wrapped->SetMemoText("один два три четыре пять шесть");

    TfrReport loaded;
    loaded.LoadFromString(r.SaveToString(), "kinds.frf");
    ASSERT_TRUE(loaded.PrepareReport());
    ASSERT_EQ(loaded.Prepared.PageCount(), 1);
    std::map<std::string, const PreparedObject*> byName;
    // The pointers lead into the loaded report's pages, which are not prepared again in this test;
    // the later run is that of the first report.
    for (const auto& o : loaded.Prepared.Pages[0].objects) byName[o.name] = &o;
    struct Case {
        const char* name;
        PreparedKind kind;
        std::string text;
    };
    for (const Case& c : {Case{"Rule", PreparedKind::Line, ""}, Case{"Oval", PreparedKind::Shape, ""},
                          Case{"Yes", PreparedKind::CheckBox, ""}, Case{"No", PreparedKind::CheckBox, ""},
                          Case{"Rich", PreparedKind::RichText, "Итого 4 шт."},
                          Case{"Turned", PreparedKind::Memo, "Вверх"}}) {
        ASSERT_TRUE(byName.count(c.name)) << c.name;
        EXPECT_EQ(byName[c.name]->kind, c.kind) << c.name;
        // An empty text in the table means that the text is not compared.
        if (!c.text.empty()) {
            EXPECT_EQ(byName[c.name]->text, c.text) << c.name;
        }
    }
    // The prepared object keeps the kind of shape as a plain number.
    EXPECT_EQ(byName["Oval"]->subKind, static_cast<std::uint8_t>(ShapeKind::Ellipse));
    EXPECT_TRUE(byName["Yes"]->checked);
    EXPECT_FALSE(byName["No"]->checked);
    // Turning is part of the style, which objects share, and not of the object.
    EXPECT_TRUE(loaded.Prepared.StyleOf(*byName["Turned"]).vertical);
    // The narrow memo holds its words on several lines and grew to hold them.
    const PreparedObject& w = *byName["Wrapped"];
    // More than one line break, so at least three lines.
    EXPECT_GT(std::count(w.text.begin(), w.text.end(), '\n'), 1) << w.text;
    EXPECT_GT(w.h, 20);
    std::string words = w.text;
    // Wrapping puts a line break where a blank was, so turning the breaks back into blanks must
    // give the text as it was written.
    std::replace(words.begin(), words.end(), '\n', ' ');
    EXPECT_EQ(words, "один два три четыре пять шесть");

    ASSERT_TRUE(r.PrepareReport());
    EXPECT_TRUE(r.Prepared == loaded.Prepared);
    TfrPreparedReport back;
    back.LoadFromString(loaded.Prepared.SaveToString(), "kinds.frp");
    EXPECT_TRUE(back == loaded.Prepared);
}

// A page finds its objects by name, in any letter case, through an index
// that follows additions, removals and names written after the object was
// placed; of two objects added under one name the first is found.
TEST(ReportPageObjects, AreFoundByNameAlsoAfterTheyAreRenamedRemovedOrAdded) {
    using namespace qx::report;
    TfrReport r;
    TfrPage& p = r.AddPage();
    std::vector<TfrMemoView*> memos;
    // Enough objects for a search without an index to be felt.
    for (int i = 0; i < 2000; ++i) memos.push_back(p.Add<TfrMemoView>("Memo" + std::to_string(i)));
    EXPECT_EQ(p.FindObject("memo1500"), memos[1500]);
    // The name is looked for before it exists and added further down, so a miss must not be
    // remembered.
    EXPECT_EQ(p.FindObject("Memo2000"), nullptr);
    // Written straight to the field, without telling the page. The index still has to stop
    // answering to the old name and find the new one.
    memos[7]->Name = "Итог";
    EXPECT_EQ(p.FindObject("Memo7"), nullptr);
    EXPECT_EQ(p.FindObject("Итог"), memos[7]);
    p.Add<TfrMemoView>("Memo2000");
    EXPECT_NE(p.FindObject("Memo2000"), nullptr);
    // The pointer is not used again after this, since the object is gone from the page.
    p.Remove(memos[1500]);
    EXPECT_EQ(p.FindObject("Memo1500"), nullptr);
    // A second object under a name already in use; the search goes on returning the earlier one.
    p.Add<TfrMemoView>("Memo4");
    EXPECT_EQ(p.FindObject("Memo4"), memos[4]);
    // Renames once more after an addition and a removal, when the index has already been through
    // changes.
    memos[3]->Name = "Новый";
    EXPECT_EQ(p.FindObject("Новый"), memos[3]);
    // The report's own search finds the object on its page, in any letter case as well.
    EXPECT_EQ(r.FindObject("MEMO12"), memos[12]);
}
