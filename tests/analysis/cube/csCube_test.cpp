/*
 * Takes the cube object through its whole life: date parts, field names, reading a field map,
 * building from a dataset, saving, loading and viewing. A cube is given a dataset, then a map that
 * gives fields their roles, and then loads; a finished load lets go of the dataset, so a second
 * build has to set it again. What the cube tells the user is read from boxes, a list shared with
 * the fixture and cleared between steps so that a comparison covers one step.
 */
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/cube/frmCube.h"
#include "analysis/olap/CubeSchema.h"
#include "CubeWindowFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qx::olap;

// Year is the calendar year while Week is the ISO week, so the two can belong to different years.
// 31.12.2024 lies in the first week of 2025 and gives Year 2024 with Week 1; 01.01.2021 lies in
// week 53 of 2020 and gives Year 2021 with Week 53. Grouping by both therefore puts the end of
// December 2024 beside the first days of January 2024. A default TDateTime is day zero,
// 30.12.1899, and is split like an ordinary date instead of giving blanks.
TEST(CubeDateParts, OfDatesTheIsoWeekAndTheEmptyDate) {
    struct Case {
        TDateTime date;
        int year, week;
        std::string month, quarter, day, weekday;
        int dayOfMonth;
    };
    const Case cases[] = {
        {TDateTime::fromDate(2024, 12, 31), 2024, 1, "Декабрь", "IV квартал", "31.12.2024", "вторник", 31},
        {TDateTime::fromDate(2021, 1, 1), 2021, 53, "Январь", "I квартал", "01.01.2021", "пятница", 1},
        {TDateTime::fromDate(2024, 5, 15), 2024, 20, "Май", "II квартал", "15.05.2024", "среда", 15},
        {TDateTime(), 1899, 52, "Декабрь", "IV квартал", "30.12.1899", "суббота", 30},
    };
    for (const auto& c : cases) {
        // Names the failing case by its date in the output, since the same seven checks run for
        // each one.
        SCOPED_TRACE(c.day);
        const CubeDateParts p = CubeDatePartsOf(c.date);
        EXPECT_EQ(p.Year, c.year);
        EXPECT_EQ(p.Week, c.week);
        EXPECT_EQ(p.Month, c.month);
        EXPECT_EQ(p.Quarter, c.quarter);
        EXPECT_EQ(p.DayAsString, c.day);
        EXPECT_EQ(p.DayOfWeek, c.weekday);
        EXPECT_EQ(p.DayOfMonth, c.dayOfMonth);
    }
}

TEST(CubeNames, TheFunctionAndDerivedValueTablesAndFieldComponentNames) {
    // The tables are read by position, so an entry inserted before a checked index shifts the
    // texts and fails here.
    EXPECT_EQ(CubeFunctionNames[0], "Сумма");
    EXPECT_EQ(CubeFunctionNames[10], "Медиана");
    EXPECT_EQ(CubeFunctionNames[15], "Пользовательская ф-я");
    // The two spaces after the percent sign are part of the text.
    EXPECT_EQ(CubeSubFunctionNames[9], "%  от предыдущей колонки");
    EXPECT_EQ(CubeSubFunctionNames[13], "Пользовательская подфункция");
    const std::vector<std::string> taken{"qSalesDATEDOC", "qSalesDATEDOC2"};
    auto isTaken = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
    // The space is dropped, giving qSalesDATEDOC. That name and the one ending in 2 are taken, so
    // the suffix goes on to 3.
    EXPECT_EQ(MakeFieldComponentName("qSales", "DATE DOC", isTaken), "qSalesDATEDOC3");
    // Cyrillic letters leave nothing in a component name: of 1ПОЛЕ only the digit remains and
    // follows csCube, and of Поле nothing remains, so csCube stands alone. The 1 comes from the
    // field name and is no uniqueness suffix.
    EXPECT_EQ(MakeFieldComponentName("", "1ПОЛЕ", isTaken), "csCube1");
    EXPECT_EQ(MakeFieldComponentName("", "Поле", isTaken), "csCube");
}

class TcsCubeTest : public CubeWindowTest {};

TEST_F(TcsCubeTest, BuildDateFieldAddsSevenFieldsPerDateFieldOnce) {
    auto rows = query("SELECT Id, DateDoc, DateInvoice FROM Main ORDER BY Id");
    int opens = 0;
    // Counts openings, so adding the fields by closing and reopening the source would show as a
    // count above zero.
    rows->beforeOpen = [&](qx::db::DataSet&) { ++opens; };
    auto cube = TcsCube::Create();
    cube->SetDataSet(rows.get());
    cube->BuildDateField();
    EXPECT_EQ(opens, 0) << "the open source takes the fields with the rows it holds";
    EXPECT_EQ(cube->DateFieldNames, (std::vector<std::string>{"DATEDOC", "DATEINVOICE"}));
    std::vector<std::string> added;
    // The query selects three columns, so what was added starts at index 3. The order counts too:
    // seven parts of DATEDOC, then seven of DATEINVOICE.
    for (int i = 3; i < rows->fieldCount(); ++i) added.push_back(rows->field(i).name());
    EXPECT_EQ(added, (std::vector<std::string>{"Year_DATEDOC", "Quarter_DATEDOC", "Month_DATEDOC", "Week_DATEDOC",
                                               "DayOfWeek_DATEDOC", "DayofMonth_DATEDOC", "DayAsString_DATEDOC",
                                               "Year_DATEINVOICE", "Quarter_DATEINVOICE", "Month_DATEINVOICE",
                                               "Week_DATEINVOICE", "DayOfWeek_DATEINVOICE", "DayofMonth_DATEINVOICE",
                                               "DayAsString_DATEINVOICE"}));
    ASSERT_TRUE(rows->active());
    rows->first();
    EXPECT_EQ((*rows)["Week_DATEINVOICE"].asInteger(), 1);
    EXPECT_EQ((*rows)["Year_DATEINVOICE"].asInteger(), 2024);
    EXPECT_EQ((*rows)["DayOfMonth_DATEINVOICE"].asInteger(), 31) << "found under the other letter case";
    EXPECT_EQ((*rows)["Month_DATEDOC"].asString(), "Февраль");
    EXPECT_EQ((*rows)["Year_DATEDOC"].displayLabel(), "Год");
    // The second call has to recognise the fields of the first: 3 selected and 14 added stay 17,
    // where adding again would give 31.
    cube->BuildDateField();
    EXPECT_EQ(rows->fieldCount(), 17);
    EXPECT_EQ(opens, 0);

    // A closed source gets them for its next opening.
    auto closed = query("SELECT Id, DateDoc FROM Main ORDER BY Id");
    closed->close();
    cube->SetDataSet(closed.get());
    cube->BuildDateField();
    EXPECT_FALSE(closed->active());
    closed->open();
    // Two selected columns and the seven parts of the one date field.
    ASSERT_EQ(closed->fieldCount(), 9);
    EXPECT_EQ((*closed)["Month_DATEDOC"].asString(), "Февраль");
}

TEST_F(TcsCubeTest, LoadMapFromXmlAppliesColumnsRowsPagesTotalsAndKeysAndNamesMissingFields) {
    auto rows = query(kRows);
    auto cube = TcsCube::Create();
    cube->SetDataSet(rows.get());
    cube->SetMap("old");
    // Empty text answers False and leaves the old map in place, unlike text without an XML
    // declaration, which throws at the end of this test.
    EXPECT_FALSE(cube->LoadMapFromXML(""));
    EXPECT_EQ(cube->Map(), "old");
    DimensionSchema s;
    auto item = [](const char* field, const char* caption, int type) {
        DimensionSchemaItem it;
        it.FieldName = field;
        it.FieldDisplayName = caption;
        it.TypeNode = type;
        // On reading, 0 becomes taFirst and the 2 below becomes dsNameDesc, as checked on
        // GROUPNAME.
        it.TotalAppearance = 0;
        it.DefaultSorting = 2;
        return it;
    };
    s.RowItems.push_back(item("GROUPNAME", "Группа", 0));
    s.ColItems.push_back(item("CLIENT", "Клиент", 1));
    s.PageItems.push_back(item("NOSUCH", "Нет", 2));
    s.TotalItems.push_back(item("SUMMA", "Сумма", 3));
    s.KeyItems.push_back(item("ID", "Код", 4));
    const std::string text = WriteDimensionSchema(s);
    EXPECT_TRUE(cube->LoadMapFromXML(text));
    EXPECT_EQ(cube->Map(), text);
    // A field the source lacks does not fail the load: the call answers True, the other items are
    // applied, and the missing name is listed in a single warning.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Предупреждение: Поля не найдены в источнике данных: NOSUCH"}));
    const TDimSum* client = cube->DimensionMap().FindField("CLIENT");
    const TDimSum* group = cube->DimensionMap().FindField("GROUPNAME");
    EXPECT_EQ(client->DimGroup, TDimGroup::dgCol);
    EXPECT_LT(client->GroupOrder, group->GroupOrder) << "columns first";
    EXPECT_EQ(group->DisplayName, "Группа");
    EXPECT_EQ(group->SortType, TDimSortType::dsNameDesc);
    EXPECT_EQ(group->TotalAppearance, TTotalAppearance::taFirst);
    EXPECT_TRUE(cube->DimensionMap().FindField("SUMMA")->IsSummary());
    EXPECT_EQ(cube->KeyFields(), std::vector<std::string>{"ID"});
    EXPECT_THROW(cube->LoadMapFromXML("<csCubeDimentionMap/>"), CubeError) << "no declaration";
}

TEST_F(TcsCubeTest, LoadingNeedsASourceAndAskedBoxesSayWhy) {
    auto cube = TcsCube::Create();
    // Without a dataset, loading gives a warning and editing the map gives an error with the same
    // text. The save adds no box, so three calls leave two entries.
    EXPECT_FALSE(cube->LoadCubeFromDatabase());
    EXPECT_FALSE(cube->EditDimensionsMap());
    EXPECT_FALSE(cube->SaveCubeToFile("")) << "an inactive cube asks for no name";
    EXPECT_EQ(boxes, (std::vector<std::string>{"Предупреждение: Определите источник данных!",
                                               "Ошибка: Определите источник данных!"}));
    boxes.clear();
    // An empty summary is refused without a box. Text that is no schema shows one and also clears
    // SummaryMap, so the earlier value does not survive a failed load.
    EXPECT_FALSE(cube->LoadSummaryFromXML(""));
    cube->SummaryMap = "kept until it fails";
    EXPECT_FALSE(cube->LoadSummaryFromXML("not a schema"));
    EXPECT_EQ(cube->SummaryMap, "");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Ошибка: Ошибка при загрузке схемы Summary"}));
    boxes.clear();
    // A file that cannot be opened has its own message, different from that of a file that opens
    // but cannot be read through, which the next test brings about by cutting one short.
    EXPECT_FALSE(cube->LoadCubeFromFile("/no/such/file.cub"));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Ошибка: Ошибка при попытке открыть файл /no/such/file.cub"}));
}

TEST_F(TcsCubeTest, BuiltFromTheDatabaseItKeepsItsDataSavesAndLoads) {
    auto rows = query(kRows);
    auto cube = TcsCube::Create();
    cube->SetDataSet(rows.get());
    // Makes the load itself add the date parts to the source, so a map may name Month_DATEDOC
    // before the field exists, at the price of a warning when the map is read.
    cube->AddCalcFields = true;
    ASSERT_TRUE(cube->LoadMapFromXML(
        "<?xml version=\"1.0\"?><csCubeDimentionMap><ColItems><ColItem FieldName=\"Month_DATEDOC\" "
        "FieldDisplayName=\"Месяц\" DefaultSorting=\"3\" TotalAppearance=\"1\"/></ColItems><RowItems><RowItem "
        "FieldName=\"GROUPNAME\" FieldDisplayName=\"Группа\" TotalAppearance=\"1\" DefaultSorting=\"1\"/></RowItems>"
        "<TotalItems><TotalItem FieldName=\"SUMMA\" FieldDisplayName=\"Сумма\" TypeNode=\"3\"/></TotalItems>"
        "</csCubeDimentionMap>"));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Предупреждение: Поля не найдены в источнике данных: Month_DATEDOC"}))
        << "the date parts come with loading";
    boxes.clear();
    ASSERT_TRUE(cube->LoadCubeFromDatabase());
    EXPECT_TRUE(cube->Active());
    EXPECT_EQ(cube->DataSet(), nullptr) << "built, the cube lets go of its source";
    // The map was first applied when rows had no Month_DATEDOC; the load has added it since.
    // Setting the source again and reapplying the same text now finds the field, so no box appears
    // and the column axis gets its one dimension.
    cube->SetDataSet(rows.get());
    ASSERT_TRUE(cube->LoadMapFromXML(cube->Map()));
    ASSERT_TRUE(cube->LoadCubeFromDatabase());
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(cube->Grid()->Layout().Columns().size(), 1u);
    // The totals stand last on both axes, so the last data row and column meet in the grand total,
    // which must equal the sum the database computes by itself.
    auto sum = query("SELECT SUM(Summa) FROM Doc");
    const auto& l = cube->Grid()->Layout();
    EXPECT_EQ(*l.AggregateValue(l.DataRowCount() - 1, l.DataColCount() - 1).asMoney(), sum->field(0).value().toMoney());

    qx::test::TempDir dir;
    cube->CubeDescription = "Продажи";
    EXPECT_TRUE(cube->SaveCubeToFile((dir.path() / "s.cub").string()));
    auto other = TcsCube::Create();
    other->SetDataSet(rows.get());
    EXPECT_TRUE(other->LoadCubeFromFile((dir.path() / "s.cub").string()));
    EXPECT_EQ(other->CubeDescription, "Продажи");
    // Loading from a file detaches the source just as building does, but the dataset set before it
    // is remembered here. The test still owns rows.
    EXPECT_EQ(other->SavedDataSet, rows.get());
    EXPECT_EQ(other->DataSet(), nullptr);
    EXPECT_EQ(other->Grid()->Layout().DataColCount(), l.DataColCount());
    // Cut to 30 bytes, the file still opens, so the failure comes while reading it and gives the
    // load message with the path at its end.
    std::filesystem::resize_file(dir.path() / "s.cub", 30);
    EXPECT_FALSE(other->LoadCubeFromFile((dir.path() / "s.cub").string()));
    EXPECT_EQ(boxes.back(), "Ошибка: Ошибка при попытке загрузить файл " + (dir.path() / "s.cub").string());
}

TEST_F(TcsCubeTest, TheViewerClosedWhileAScriptHoldsTheCubeLeavesItAnsweringUntilTheLastHolderGoes) {
    auto rows = query(kRows);
    // Watches the cube without keeping it alive, so expired() tells when the last shared owner has
    // let go.
    std::weak_ptr<TcsCube> watched;
    {
        auto cube = TcsCube::Create();
        watched = cube;
        cube->SetDataSet(rows.get());
        cube->BuildDimensionMap();
        cube->DefineFieldAsDimension("CLIENT", TDimGroup::dgRow);
        cube->DefineFieldAsSummary("SUMMA");
        ASSERT_TRUE(cube->LoadCubeFromDatabase());
        ASSERT_TRUE(cube->ShowCube());
        TfrmCube* form = cube->CubeForm();
        EXPECT_TRUE(form->visible());
        EXPECT_EQ(form->caption(), "Режим просмотра Куба");
        // The form is still asked for its state after this, so closing may hide the window but
        // must not destroy the form while the script holds the cube.
        form->close();
        qx::ui::app().processMessages();
        EXPECT_FALSE(form->visible());
        EXPECT_TRUE(cube->Active()) << "the script's cube still answers";
        EXPECT_GT(cube->Grid()->Layout().DataRowCount(), 1);
        // Shown again, and the script lets go of it while it is open.
        ASSERT_TRUE(cube->ShowCube());
    }
    EXPECT_FALSE(watched.expired()) << "the open viewer holds its cube";
    // lock() makes a temporary owner that lives to the end of this statement, so the cube cannot
    // be destroyed in the middle of closing its own form. Its release is checked after the
    // messages are processed.
    watched.lock()->CubeForm()->close();
    qx::ui::app().processMessages();
    EXPECT_TRUE(watched.expired()) << "closed, the last holder let go";
}
