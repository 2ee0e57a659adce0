/*
 * Drives a TcsExcel control on a form through its workbook, its data array, its grid and its
 * activation. Reading goes from OpenFile or OpenNew to a current sheet chosen by name, and from
 * there through GetDataFromRange into DataArray, where GetValue and SetValue work; SetDataToRange
 * takes the array back to the sheet and the grid. Edits made in the grid reach the same workbook.
 * Failures mostly show as a false result with a message box, which the fixture collects in a list,
 * while bad or oversized ranges throw.
 */
#include "analysis/csExcel.h"

#include <gtest/gtest.h>

#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "analysis/XlsStreams.h"
#include "support/BoundedRun.h"
#include "support/TempDir.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Containers.h"

#include <fstream>
#include <tuple>

using namespace qx::ui;
using qx::analysis::Workbook;

namespace {

// Holds one form with one control, a temporary folder for the files and the texts of the message
// boxes raised so far. The message counts in the tests are cumulative unless the list is cleared.
class ExcelControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        app().reset();
        // Message boxes are recorded and answered with their default, so no test waits for a user.
        // The previous handler is kept for TearDown.
        previous = SetMessageHandler([this](const MessageRequest& r) {
            messages.push_back(r.text);
            return DefaultAnswer(r);
        });
        form = app().createForm<Form>("frmExcel");
        excel = form->make<TcsExcel>("csExcel1");
        excel->setParent(form);
    }
    // The handler captures this fixture, so it is taken out before the application and its forms
    // are reset.
    void TearDown() override {
        SetMessageHandler(previous);
        app().reset();
    }
    // A sheet "Данные" with A1..C5 holding row*10+column, saved as an XLSX.
    std::string sampleFile(const std::string& name = "book.xlsx") {
        // A cell's value tells its place: row 5, column 3 holds 53. The selection A1:C5 is saved
        // with the book and is what the selection test reads back. The extension of the name picks
        // the format, as with opened.xls.
        Workbook book;
        book.sheet(0).setName("Данные");
        for (int r = 1; r <= 5; ++r)
            for (int c = 1; c <= 3; ++c) book.sheet(0).setCell(r, c, Variant(std::int64_t{r * 10 + c}));
        book.sheet(0).select(*qx::analysis::ParseRange("$A$1:$C$5"));
        const std::string file = (dir / name).string();
        qx::analysis::WriteWorkbook(book, file);
        return file;
    }
    // Reads one element of a two-dimensional array, row first and then column; offset() turns the
    // pair into a flat index, and at() throws if it falls outside the items.
    Variant element(const Variant& arr, std::int64_t x, std::int64_t y) {
        const VariantArray* a = arr.asArray();
        const std::int64_t at[2] = {x, y};
        return a->items.at(static_cast<std::size_t>(a->offset(at, 2)));
    }

    qx::test::TempDir dir;
    MessageHandler previous;
    std::vector<std::string> messages;
    // The application owns the form, so both pointers are valid until its reset in TearDown.
    Form* form = nullptr;
    TcsExcel* excel = nullptr;
};

// Each number is padded with zeros on the left to four characters, and the last four are kept:
// 12345 becomes 2345, and -5 becomes 00-5 because the padding goes before the sign.
TEST(ExcelLayoutKey, PlacesAreKeptAsFourDigitsEach) {
    const std::tuple<int, int, const char*> cases[] = {
        {12, 300, "0012;0300;"}, {0, 0, "0000;0000;"}, {-5, 12, "00-5;0012;"}, {12345, 7, "2345;0007;"}};
    for (const auto& [left, top, key] : cases) EXPECT_EQ(TcsExcel::LayoutKey(left, top), key) << left << " " << top;
}

TEST_F(ExcelControlTest, ActivationPutsTheOtherControlsOnTheToolBarAndBack) {
    // The three places are chosen so that the order of the keys differs from the order in which
    // the buttons are made.
    auto* a = form->add<Button>("btnA");
    a->setBounds(300, 12, 60, 24);
    auto* b = form->add<Button>("btnB");
    b->setBounds(12, 300, 60, 24);
    auto* c = form->add<Button>("btnC");
    c->setBounds(12345, -7, 60, 24);
    excel->setBounds(5, 6, 200, 100);
    // Has to come before SetActive, since the property is refused while the control is active.
    excel->SetShowCoolBar(true);
    // StayOnTop and RunTimeAlign are stored settings; they show on the form and the control once
    // it is activated, and deactivation undoes them.
    excel->StayOnTop = true;
    excel->RunTimeAlign = Align::Client;
    ASSERT_TRUE(excel->OpenFile(sampleFile()));
    form->show();
    excel->SetActive(true);
    EXPECT_TRUE(excel->Active());
    // On the tool bar in the order of their keys: 0012;0300; before 0300;0012; before 2345;00-7;.
    const std::vector<Control*> moved = excel->ToolBar()->children();
    // Keys compare as text, left before top. Button c comes last with 2345 although its real left
    // is 12345.
    EXPECT_EQ(moved, (std::vector<Control*>{b, a, c}));
    EXPECT_EQ(excel->CoolBar()->align(), Align::Bottom);
    EXPECT_EQ(excel->align(), Align::Client);
    EXPECT_EQ(form->formStyle(), FormStyle::StayOnTop);
    EXPECT_TRUE(static_cast<bool>(form->OnShow));
    ASSERT_EQ(form->menu(), excel->FileMenu());
    std::vector<std::string> items;
    // The trailing separator belongs to the expected menu, and the order counts: the next test
    // opens a file by clicking the item at index 1.
    for (MenuItem* i : excel->FileMenu()->items().items().at(0)->items()) items.push_back(i->caption());
    EXPECT_EQ(items, (std::vector<std::string>{"Создать", "Открыть", "-", "Сохранить как...", "-", "Печать...", "-"}));
    EXPECT_TRUE(excel->Grid()->visible());

    excel->SetActive(false);
    EXPECT_FALSE(excel->Active());
    // Left comes back as 12345 although the key holds only 2345, so the places cannot be restored
    // from the keys alone.
    for (auto [control, left, top] : {std::tuple{a, 300, 12}, std::tuple{b, 12, 300}, std::tuple{c, 12345, -7}}) {
        EXPECT_EQ(control->parent(), form) << control->name();
        EXPECT_EQ(control->left(), left) << control->name();
        EXPECT_EQ(control->top(), top) << control->name();
    }
    // The control's own bounds and alignment are restored too, along with the form's style, OnShow
    // handler and menu.
    EXPECT_EQ(excel->bounds(), (Rect{5, 6, 200, 100}));
    EXPECT_EQ(excel->align(), Align::None);
    EXPECT_EQ(form->formStyle(), FormStyle::Normal);
    EXPECT_FALSE(static_cast<bool>(form->OnShow));
    EXPECT_EQ(form->menu(), nullptr);
}

TEST_F(ExcelControlTest, TheFileMenuOpensAFileIntoTheGrid) {
    excel->SetShowCoolBar(true);
    ASSERT_TRUE(excel->OpenNew());
    form->show();
    excel->SetActive(true);
    const std::string file = sampleFile("opened.xls");
    // Stands in for the file dialog: it fills in the name and returns true, as if the user had
    // accepted. It is removed right after the click because it refers to the local variable file.
    setFileDialogRunner([&](FileDialogRequest& r) {
        r.fileName = file;
        return true;
    });
    excel->FileMenu()->items().items().at(0)->items().at(1)->click();
    setFileDialogRunner({});
    EXPECT_EQ(excel->FileName(), file);
    ASSERT_TRUE(excel->GetWorkSheetByName("Данные"));
    ASSERT_TRUE(excel->GetDataFromRange("C5"));
    // C5 is a single cell, so DataArray holds the bare value, and GetValue(1, 1) returns it: 5 *
    // 10 + 3 = 53.
    EXPECT_EQ(excel->GetValue(1, 1), Variant(std::int64_t{53}));
    EXPECT_GT(excel->Grid()->rowCount(), 0);
}

TEST_F(ExcelControlTest, SetValueGrowsTheArrayAndKeepsWhatItHeld) {
    ASSERT_TRUE(excel->OpenFile(sampleFile()));
    ASSERT_TRUE(excel->GetWorkSheetByName("Данные"));
    ASSERT_TRUE(excel->GetDataFromRange("A1:B2"));
    ASSERT_EQ(excel->DataRowCount, 2);
    ASSERT_EQ(excel->DataColCount, 2);
    // Row 5, column 3 lies outside the 2 by 2 array, so both dimensions grow to 5 by 3. Old
    // elements must keep their row and column, which a plain resize of the flat items would not
    // ensure.
    EXPECT_TRUE(excel->SetValue(5, 3, Variant("v")));
    EXPECT_EQ(excel->DataRowCount, 5);
    EXPECT_EQ(excel->DataColCount, 3);
    const VariantArray* a = excel->DataArray.asArray();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->dims.size(), 2u);
    EXPECT_EQ(a->dims[0].high, 5);
    EXPECT_EQ(a->dims[1].high, 3);
    EXPECT_EQ(excel->GetValue(1, 1), Variant(std::int64_t{11}));
    EXPECT_EQ(excel->GetValue(1, 2), Variant(std::int64_t{12}));
    EXPECT_EQ(excel->GetValue(2, 1), Variant(std::int64_t{21}));
    EXPECT_EQ(excel->GetValue(2, 2), Variant(std::int64_t{22}));
    EXPECT_EQ(excel->GetValue(5, 3), Variant("v"));
    // Elements added by the growth and not written stay unassigned; they are not zero or empty
    // text.
    EXPECT_TRUE(excel->GetValue(4, 3).isUnassigned());
    // A value that is no array is taken as the whole of DataArray.
    excel->DataArray = Variant(std::int64_t{7});
    // With a bare value there is nothing to index: SetValue returns false yet replaces the whole
    // value, and GetValue then gives it back for (3, 3) just as it would for (1, 1).
    EXPECT_FALSE(excel->SetValue(1, 1, Variant("x")));
    EXPECT_EQ(excel->GetValue(3, 3), Variant("x"));
}

TEST_F(ExcelControlTest, ARangeReadsOneCellOrARectangle) {
    ASSERT_TRUE(excel->OpenFile(sampleFile()));
    // Sheet names are matched without regard to case: the file's sheet is "Данные".
    ASSERT_TRUE(excel->GetWorkSheetByName("данные"));
    ASSERT_TRUE(excel->GetDataFromRange("B2"));
    EXPECT_EQ(excel->DataArray, Variant(std::int64_t{22}));
    // A single cell gives a bare value and counts of 0, so a count of 0 does not mean that nothing
    // was read.
    EXPECT_EQ(excel->DataRowCount, 0);
    EXPECT_EQ(excel->DataColCount, 0);
    ASSERT_TRUE(excel->GetDataFromRange("A1:C5"));
    EXPECT_EQ(excel->DataRowCount, 5);
    EXPECT_EQ(excel->DataColCount, 3);
    EXPECT_EQ(element(excel->DataArray, 5, 3), Variant(std::int64_t{53}));
    EXPECT_EQ(element(excel->DataArray, 2, 1), Variant(std::int64_t{21}));
    // A malformed address throws instead of raising a message box, and the list of messages is
    // still empty at the end of the test.
    EXPECT_THROW(excel->GetDataFromRange("A1:"), std::invalid_argument);
    // The used range of a sheet.
    excel->CurrentSheet()->setCell(7, 2, Variant("низ"));
    // Row 7 lies below the five rows of the file, so the used range grows to A1:C7 and the count
    // becomes 7.
    ASSERT_TRUE(excel->GetDataFromSheet(""));
    EXPECT_EQ(excel->DataRowCount, 7);
    EXPECT_EQ(element(excel->DataArray, 7, 2), Variant("низ"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExcelControlTest, OpeningTheOpenFileAgainFailsAndKeepsTheWorkbook) {
    const std::string file = sampleFile();
    ASSERT_TRUE(excel->OpenFile(file));
    ASSERT_TRUE(excel->GetWorkSheetByName("Данные"));
    // An unsaved edit serves as a marker: it would be lost if one of the following calls loaded
    // the file again.
    excel->CurrentSheet()->setCell(1, 1, Variant("изменено"));
    // These refusals raise no message; the one counted below comes from the missing file.
    EXPECT_FALSE(excel->OpenFile(file));
    EXPECT_FALSE(excel->OpenFile(""));
    EXPECT_EQ(excel->CurrentSheet()->cell(1, 1), Variant("изменено"));
    EXPECT_EQ(excel->ListWorkBooks(), std::vector<std::string>{"book.xlsx"});
    EXPECT_EQ(excel->ListWorkSheets(), std::vector<std::string>{"Данные"});
    // A file that cannot be read says so and the workbook stays.
    EXPECT_FALSE(excel->OpenFile((dir / "нет.xlsx").string()));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("нет.xlsx"), std::string::npos);
    EXPECT_EQ(excel->Book()->name(), "book.xlsx");
    // After Close the file opens again.
    EXPECT_TRUE(excel->Close());
    EXPECT_EQ(excel->FileName(), "");
    EXPECT_TRUE(excel->OpenFile(file));
}

// An .xls whose one text of 60,000 characters is shown by 30,000 cells
// (1.8 GB of copies, more again in the grid) is refused within the workbook
// limits: the control says why and goes on with the next file.
TEST_F(ExcelControlTest, AHostileXlsIsRefusedWithinTheLimitsAndTheNextFileOpens) {
    const std::string hostile = (dir / "shared.xls").string();
    { std::ofstream(hostile, std::ios::binary) << qx::test::biff::workbookOfOneText(std::string(60000, 'x'), 30000, {0}); }
    const std::string good = sampleFile();
    // The lambda reports what happened as text, and the checks are made outside on the outcome:
    // first that the run finished within its bounds without throwing, then what it said.
    const qx::test::BoundedOutcome o = qx::test::RunBounded([&] {
        const bool opened = excel->OpenFile(hostile);
        std::string out = (opened ? "opened;" : "refused;") + (messages.empty() ? std::string() : messages.back());
        if (excel->OpenFile(good) && excel->GetWorkSheetByName("Данные")) out += ";" + excel->CurrentSheet()->cell(2, 3).asString();
        return out;
    });
    ASSERT_TRUE(o.finished && !o.threw) << o.why();
    // Three parts: the refusal, the message naming the file and the limit on cell text, and 23
    // from row 2, column 3 of the good file. 60,000 characters in 30,000 cells make 1,800,000,000,
    // well above the limit of 268,435,456 bytes.
    EXPECT_EQ(o.text, "refused;Файл " + hostile + ": тексты ячеек длиннее 268435456 байт;23");
}

TEST_F(ExcelControlTest, WithoutACurrentSheetTheReadsSayWhichSheetIsMissing) {
    ASSERT_TRUE(excel->OpenFile(sampleFile()));
    // Opening a file does not choose a current sheet, and a failed lookup by name does not either,
    // so the range calls below have nothing to work on.
    EXPECT_FALSE(excel->GetDataFromSheet("X"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Страница X не найдена");
    EXPECT_FALSE(excel->GetDataFromRange("A1"));
    EXPECT_FALSE(excel->SetDataToRange("A1"));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], "Укажите страницу с помощью функции GetWorksheetByName(SheetName : String)");
    // Reading and writing a range without a sheet give the same hint, one message for each call.
    EXPECT_EQ(messages[2], messages[1]);
    // A workbook that is not there forgets the current one.
    EXPECT_TRUE(excel->GetWorkBookByName("BOOK.xlsx"));
    EXPECT_FALSE(excel->GetWorkBookByName("другая.xlsx"));
    EXPECT_EQ(excel->CurrentWorkbook(), nullptr);
    EXPECT_FALSE(excel->GetListWorkSheets());
    EXPECT_FALSE(excel->GetWorkSheetByName("Данные"));
}

TEST_F(ExcelControlTest, TheSelectionIsAnAddressWithoutDollars) {
    EXPECT_EQ(excel->GetSelectedRange(), "");
    EXPECT_TRUE(excel->GetActiveCell().isUnassigned());
    ASSERT_TRUE(excel->OpenFile(sampleFile()));
    // The file's own selection, $A$1:$C$5, is taken over on opening; the active cell is its top
    // left corner, 11.
    EXPECT_EQ(excel->GetSelectedRange(), "A1:C5");
    EXPECT_EQ(excel->GetActiveCell(), Variant(std::int64_t{11}));
    // The grid's focus moves the active cell and the selection with it.
    form->show();
    ASSERT_TRUE(excel->Activate());
    // The grid counts from 0 and the sheet from 1: row 1, column 2 of the grid is C2, which holds
    // 23.
    excel->Grid()->setFocusedRow(1);
    excel->Grid()->setFocusedColumn(2);
    EXPECT_EQ(excel->GetSelectedRange(), "C2");
    EXPECT_EQ(excel->GetActiveCell(), Variant(std::int64_t{23}));
}

TEST_F(ExcelControlTest, CellsTypedIntoTheGridGoIntoTheWorkbook) {
    ASSERT_TRUE(excel->OpenNew());
    excel->RunTimeAlign = Align::Client;
    form->show();
    // Called directly, without SetActive: it applies RunTimeAlign and makes the grid visible.
    excel->FormShow();
    EXPECT_EQ(excel->align(), Align::Client);
    DataGrid* grid = excel->Grid();
    ASSERT_TRUE(grid->visible());
    grid->setFocus();
    form->typeText("42");
    form->pressKey(vk::Return);
    // Return stores the value and keeps the focus in the cell, so Right leads from A1 to B1.
    form->pressKey(vk::Right);
    form->typeText("18.12.2026");
    form->pressKey(vk::Return);
    // Down keeps the column, which is why the text typed next ends up in B2.
    form->pressKey(vk::Down);  // a new row
    form->typeText("Кефир");
    form->pressKey(vk::Return);
    ASSERT_TRUE(excel->GetWorkSheetByName("Лист1"));
    // A reference into the workbook, so the checks further down also see what is written later.
    const auto& sheet = *excel->CurrentSheet();
    EXPECT_EQ(sheet.cell(1, 1), Variant(std::int64_t{42}));
    // Typed text is stored by what it looks like: 42 as an integer, and 18.12.2026 as a date read
    // day first.
    ASSERT_TRUE(sheet.cell(1, 2).isDate());
    EXPECT_EQ(*sheet.cell(1, 2).asDate(), TDateTime::fromDate(2026, 12, 18));
    EXPECT_EQ(sheet.cell(2, 2), Variant("Кефир"));
    // What a script writes shows in the grid.
    excel->DataArray = Variant(true);
    ASSERT_TRUE(excel->SetDataToRange("C1"));
    // C1 is row 0, column 2 in the grid, and a true value is shown as ИСТИНА.
    EXPECT_EQ(grid->cellText(0, 2), "ИСТИНА");
    EXPECT_EQ(grid->cellText(1, 1), "Кефир");
    EXPECT_EQ(grid->cellText(0, 0), "42");
    // Beyond the rows shown the grid is made again.
    excel->DataArray = Variant("низ");
    ASSERT_TRUE(excel->SetDataToRange("A5"));
    // The grid had two rows; writing to A5 makes it five, and the values typed before are still in
    // the sheet.
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->cellText(4, 0), "низ");
    EXPECT_EQ(sheet.cell(1, 1), Variant(std::int64_t{42}));
}

TEST_F(ExcelControlTest, SavingWritesTheFormatOfTheExtensionAndShowCoolBarKeepsWhileActive) {
    EXPECT_FALSE(excel->SaveToNewFile((dir / "none.xlsx").string()));
    // Drops whatever the save without a workbook reported, so the counts below start from zero.
    messages.clear();
    EXPECT_FALSE(excel->ShowCoolBar());
    excel->SetShowCoolBar(true);
    EXPECT_TRUE(excel->ShowCoolBar());
    ASSERT_TRUE(excel->OpenFile(sampleFile()));
    form->add<Button>("btnOk")->setBounds(10, 10, 60, 24);
    form->show();
    excel->SetActive(true);
    // While the control is active the property keeps its value and a message is raised; after
    // SetActive(false) the same call works without one.
    excel->SetShowCoolBar(false);
    EXPECT_TRUE(excel->ShowCoolBar());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Свойство ShowCoolBar можно изменять только для неактивного объекта csExcel");
    excel->SetActive(false);
    excel->SetShowCoolBar(false);
    EXPECT_FALSE(excel->ShowCoolBar());
    const std::string csv = (dir / "out.csv").string();
    ASSERT_TRUE(excel->SaveToNewFile(csv));
    // A successful save makes the new path the control's file name.
    EXPECT_EQ(excel->FileName(), csv);
    auto back = qx::analysis::ReadWorkbook(csv);
    // CSV holds plain text, yet 53 is read back as an integer.
    EXPECT_EQ(back->sheet(0).cell(5, 3), Variant(std::int64_t{53}));
    // A folder that is not there: false and a box naming the file.
    EXPECT_FALSE(excel->SaveToNewFile((dir / "нет" / "out.xlsx").string()));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("out.xlsx"), std::string::npos);
}

} // namespace

namespace {

TEST_F(ExcelControlTest, ARowDeletedInTheGridEmptiesItsCellsAndLeavesTheOthers) {
    ASSERT_TRUE(excel->OpenFile(sampleFile()));
    ASSERT_TRUE(excel->GetWorkSheetByName("Данные"));
    ASSERT_TRUE(excel->Activate());
    // Grid row 1 is sheet row 2. Deleting it empties the cells 21 to 23 without moving the rows
    // below up: 31 stays in row 3.
    excel->Grid()->setFocusedRow(1);
    excel->Grid()->dataSet()->deleteRecord();
    EXPECT_TRUE(excel->CurrentSheet()->cell(2, 1).isUnassigned());
    EXPECT_TRUE(excel->CurrentSheet()->cell(2, 3).isUnassigned());
    EXPECT_EQ(excel->CurrentSheet()->cell(3, 1), Variant(std::int64_t{31}));
    EXPECT_EQ(excel->CurrentSheet()->cell(1, 3), Variant(std::int64_t{13}));
}

} // namespace


namespace {

// One far cell of a small file: the file opens, the grid and the reads cost
// the cells there are, not the area they span; a range too large for a data
// array is an error that names it.
TEST_F(ExcelControlTest, AFarCellCostsItsCellsNotTheAreaItSpans) {
    Workbook far;
    far.sheet(0).setCell(qx::analysis::kMaxSheetRows, qx::analysis::kMaxSheetCols, Variant("угол"));
    const std::string corner = (dir / "corner.xlsx").string();
    qx::analysis::WriteWorkbook(far, corner);
    // The same workbook gets a second cell in the opposite corner, so the second file's used range
    // spans the whole sheet with just two cells in it.
    far.sheet(0).setCell(1, 1, Variant("начало"));
    const std::string both = (dir / "both.xlsx").string();
    qx::analysis::WriteWorkbook(far, both);

    const qx::test::BoundedOutcome o = qx::test::RunBounded([&] {
        std::string out;
        // The used range of the first file is its one cell, so DataArray is the bare text, and the
        // grid needs 2 rows rather than 1,048,576.
        if (!excel->OpenFile(corner) || !excel->GetDataFromSheet("Лист1")) return std::string("not read");
        out += excel->DataArray.toString() + ";" + std::to_string(excel->Grid()->rowCount()) + ";";
        if (!excel->OpenFile(both) || !excel->GetWorkSheetByName("Лист1")) return std::string("not opened");
        // The error is caught inside the bounded run because its text is part of the expected
        // result, and the reads after it must still work.
        try {
            excel->GetDataFromSheet("Лист1");
            out += "read all";
        } catch (const std::invalid_argument& e) {
            out += e.what();
        }
        // One far cell can be read even though the full range is refused; what counts is the size
        // of the range, not its position.
        excel->GetDataFromRange("XFD1048576");
        out += ";" + excel->DataArray.toString() + ";" + std::to_string(excel->Grid()->rowCount()) + ";" +
               excel->Grid()->cellText(0, 0) + ";" + excel->Grid()->cellText(1, qx::analysis::kMaxSheetCols - 1);
        return out;
    });
    ASSERT_TRUE(o.finished && !o.threw) << o.why();
    // 1,048,576 rows by 16,384 columns make 17,179,869,184 elements, against a limit of
    // 10,000,000. The grid shows the two filled rows next to each other: A1 in row 0 and the far
    // corner in row 1, in the last column.
    EXPECT_EQ(o.text, "угол;2;Диапазон A1:XFD1048576 слишком велик: 17179869184 ячеек, в массив данных помещается не больше "
                      "10000000;угол;2;начало;угол");
}

} // namespace
