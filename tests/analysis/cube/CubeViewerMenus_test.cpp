/*
 * Drives the cube window through its menu captions and checks what comes out: files on disk,
 * message boxes, and the state of the cube and grid. The fixture builds a cube from the shared
 * Firebird rows and replaces the file dialog with a runner that logs each request and answers from
 * nextFile. A test therefore sets nextFile, clicks an entry, then looks at the directory, the
 * caught boxes or the cube. Forms shown during a click are handled by responders, which have to be
 * registered before that click.
 */
#include "analysis/Workbook.h"
#include "analysis/XlsFile.h"
#include "analysis/cube/CubeExports.h"
#include "analysis/cube/CubeViewerTools.h"
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "analysis/cube/frmCube.h"
#include "CubeWindowFixture.h"
#include "analysis/olap/HostileCubeFiles.h"
#include "support/BoundedRun.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menus.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>

using namespace qx::olap;
namespace ui = qx::ui;

class CubeViewerMenusTest : public CubeWindowTest {
protected:
    // The base SetUp goes first because it resets the application and installs the message
    // handler. The dataset is handed over before the dimension map is built, and the fields are
    // given their roles before the load. GROUPNAME runs down the rows, CLIENT across the columns,
    // and SUMMA is the value in the cells.
    void SetUp() override {
        CubeWindowTest::SetUp();
        rows = query(kRows);
        cube = TcsCube::Create();
        cube->SetDataSet(rows.get());
        cube->BuildDimensionMap();
        cube->DefineFieldAsDimension("GROUPNAME", TDimGroup::dgRow);
        cube->DefineFieldAsDimension("CLIENT", TDimGroup::dgCol);
        cube->DefineFieldAsSummary("SUMMA");
        ASSERT_TRUE(cube->LoadCubeFromDatabase());
        form = cube->CubeForm();
        // The lambda holds this, so the earlier runner has to be put back before the fixture is
        // destroyed; TearDown does so first.
        previousRunner = ui::setFileDialogRunner([this](ui::FileDialogRequest& r) {
            // A request is logged before it is answered, so a cancelled dialog still counts in
            // dialogs. Title and filter are joined with a bar, and the filter has bars of its own.
            dialogs.push_back(r.title + "|" + r.filter);
            // An empty nextFile plays the user pressing Cancel. This is the state each test begins
            // in.
            if (nextFile.empty()) return false;
            r.fileName = nextFile;
            r.checked = tick;
            return true;
        });
    }
    void TearDown() override {
        ui::setFileDialogRunner(previousRunner);
        // The cube goes while its dataset and the application are still there; form came from this
        // cube and is not used afterwards.
        cube.reset();
        CubeWindowTest::TearDown();
    }
    // Walks down one menu level per caption, starting at the root of the main menu. A caption that
    // isn't found gives null at once, so the result also serves to test that an entry exists.
    ui::MenuItem* item(const std::vector<std::string>& path) {
        ui::MenuItem* at = &form->MainMenu->items();
        for (const auto& caption : path) {
            at = at->find(caption);
            if (!at) return nullptr;
        }
        return at;
    }
    // The assertion leaves only this helper, not the test that called it, so the test goes on
    // after a missing entry with the failure recorded. The path must not be empty.
    void click(const std::vector<std::string>& path) {
        ui::MenuItem* i = item(path);
        ASSERT_NE(i, nullptr) << path.back();
        i->click();
    }
    // Reads in binary mode so that signatures and line ends arrive unchanged. A file that can't be
    // opened gives an empty string.
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Declared ahead of cube, so it is destroyed after it.
    std::unique_ptr<qx::db::ClientDataSet> rows;
    std::shared_ptr<TcsCube> cube;
    TfrmCube* form = nullptr;
    ui::FileDialogRunner previousRunner;
    std::vector<std::string> dialogs;
    std::string nextFile;
    // Copied into the dialog's check box. It stays false unless a test sets it.
    bool tick = false;
    qx::test::TempDir dir;
};

TEST_F(CubeViewerMenusTest, TheMenuBarHoldsTheCubeTableInformationAppearanceMoreAndExport) {
    std::vector<std::string> bar;
    // The first items() is the invisible root entry, the second its children, which are the
    // captions on the bar. The comparison below fixes their number and order too.
    for (ui::MenuItem* i : form->MainMenu->items().items()) bar.push_back(i->caption());
    EXPECT_EQ(bar, (std::vector<std::string>{"Работа с Кубом", "Работа с Таблицей", "Информация", "Внешний вид",
                                             "Дополнительно", "Экспорт"}));
    // The caption ends in a blank, and the paths in the other tests spell it the same way.
    EXPECT_NE(item({"Работа с Таблицей", "Сохранение состояния Таблицы "}), nullptr);
    EXPECT_NE(item({"Экспорт", "Векторный рисунок (SVG)"}), nullptr);
    EXPECT_TRUE(form->Fetchfromdatabase1->visible()) << "the test program is no cube viewer";
}

TEST_F(CubeViewerMenusTest, ExportsOfAnInactiveCubeAskNothingAndACancelWritesNothing) {
    // With the cube inactive the export has to stop before the dialog, so not even a request is
    // logged.
    cube->SetActive(false);
    click({"Экспорт", "HTML", "Постой HTML отчет"});
    EXPECT_TRUE(dialogs.empty());
    cube->SetDataSet(rows.get());
    ASSERT_TRUE(cube->LoadCubeFromDatabase());
    // nextFile is still empty here, so this dialog is asked for and then cancelled. One logged
    // request and an empty directory show both halves.
    click({"Экспорт", "RTF"});
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "Экспорт таблицы в RTF|RTF файлы|*.rtf");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(CubeViewerMenusTest, EveryExportWritesItsFormatAndTellsTheFileMade) {
    struct Case {
        std::vector<std::string> path;
        const char* file;
        const char* filterStart;
    };
    const Case cases[] = {
        {{"Экспорт", "HTML", "Постой HTML отчет"}, "s.html", "HTML файлы"},
        {{"Экспорт", "XML", "XML для MS Office"}, "o.xml", "XML файлы"},
        {{"Экспорт", "XML", "XML для Analysis"}, "a.xml", "XML файлы"},
        {{"Экспорт", "RTF"}, "r.rtf", "RTF файлы"},
        {{"Экспорт", "MS Excel", "Используя OLE"}, "b.xlsx", "Книга MS Excel"},
        {{"Экспорт", "MS Excel", "Прямая запись в файл"}, "d.xls", "Книга MS Excel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared on each pass so that the count of one below belongs to this export alone.
        boxes.clear();
        nextFile = (dir.path() / c.file).string();
        click(c.path);
        ASSERT_TRUE(std::filesystem::is_regular_file(nextFile));
        ASSERT_EQ(boxes.size(), 1u);
        // Compares the end of the entry only, because the fixture puts the box's caption in front
        // of the text.
        EXPECT_TRUE(boxes[0].ends_with(": Создан файл: \"" + nextFile + "\"")) << boxes[0] << " (the box was not ticked)";
        const std::string text = read(nextFile);
        if (std::string(c.file).ends_with(".xml")) {
            pugi::xml_document doc;
            EXPECT_TRUE(doc.load_string(text.c_str())) << "parses";
        }
        if (std::string(c.file).ends_with(".rtf")) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(text.rfind("{\\rtf", 0), 0u);
        }
        if (std::string(c.file).ends_with(".html")) {
            // One of the two goods groups the suite inserts, so the page must carry real row
            // captions.
            EXPECT_NE(text.find("Мол"), std::string::npos);
        }
        if (std::string(c.file).ends_with(".xlsx")) {
            auto book = qx::analysis::ReadWorkbook(nextFile);
            ASSERT_TRUE(book);
            EXPECT_EQ(book->sheetCount(), 1);
        }
        // A name ending in .xlsx does not pass this test, since its last four characters are
        // "xlsx" without the dot.
        if (std::string(c.file).ends_with(".xls")) {
            // An Excel 97-2003 compound file that reads back with the grid's cells.
            EXPECT_EQ(text.rfind("\xD0\xCF\x11\xE0", 0), 0u);
            auto book = qx::analysis::ReadXlsWorkbook(nextFile);
            ASSERT_TRUE(book);
            ASSERT_EQ(book->sheetCount(), 1) << "the grid's sheet alone";
            EXPECT_EQ(book->sheet(0).name(), "Cube");
            const CubeGridTable t = CubeGridTableOf(*cube->Grid());
            // numbers counts the data cells that hold a value, same those that came back as an
            // equal number.
            int numbers = 0, same = 0;
            for (size_t r = 0; r < t.Rows.size(); ++r)
                for (size_t col = 0; col < t.Rows[r].size(); ++col) {
                    const auto& cell = t.Rows[r][col];
                    // Table indexes start at 0 and sheet cells at 1, so the table's top left entry
                    // at 0, 0 is read from cell 1, 1.
                    const Variant v = book->sheet(0).cell(int(r) + 1, int(col) + 1);
                    // A value must return as a number and not as text that looks like one.
                    // Headers, and data cells without a value, are compared by their text if they
                    // have any.
                    if (cell.Kind == THierCubeGrid::CellKind::Data && !cell.Value.isEmpty()) {
                        ++numbers;
                        if (!v.isText() && !v.isEmpty() && v.toFloat() == cell.Value.asNumber()) ++same;
                    } else if (!cell.Text.empty()) {
                        EXPECT_EQ(v.toString(), cell.Text);
                    }
                }
            // Without this an export with no numbers at all would pass the next line as 0 equal to
            // 0.
            EXPECT_GT(numbers, 0);
            EXPECT_EQ(same, numbers);
        }
    }
    // The advanced report keeps its pictures in a folder of its own beside the page.
    nextFile = (dir.path() / "adv.html").string();
    std::filesystem::create_directories(dir.path());
    { std::ofstream(dir.path() / "bg.gif") << "the user's own picture"; }
    // A bg.gif already lies beside the page, with the same name as one of the report's pictures.
    // Pictures written next to the page would replace it, whereas they belong in adv_files, named
    // after adv.html.
    click({"Экспорт", "HTML", "Расширенный HTML отчет"});
    ASSERT_TRUE(std::filesystem::is_directory(dir.path() / "adv_files"));
    for (const char* p : {"bg.gif", "logo.gif", "shade.gif"}) EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "adv_files" / p)) << p;
    EXPECT_EQ(read(dir.path() / "bg.gif"), "the user's own picture");
    EXPECT_NE(read(nextFile).find("adv_files/logo.gif"), std::string::npos);
    // The vector picture parses.
    pugi::xml_document svg;
    // The drawing is made straight from the grid's table here, without the menu or a file.
    EXPECT_TRUE(svg.load_string(CubeSvg(CubeGridTableOf(*cube->Grid())).c_str()));
    EXPECT_STREQ(svg.first_child().name(), "svg");
}

// Each save is followed by a change that undoes what was saved, so the check after the load can
// succeed only through the file.
TEST_F(CubeViewerMenusTest, CubeAndStateFilesSaveAndLoadAndCloseEmptiesTheCube) {
    nextFile = (dir.path() / "c.cub").string();
    click({"Работа с Кубом", "Сохранение Куба в файле"});
    // These dialogs pass no title, so the logged entry starts with the bar.
    EXPECT_EQ(dialogs.back(), "|Сохраненные Кубы с данными|*.cub");
    ASSERT_TRUE(std::filesystem::is_regular_file(nextFile));
    click({"Работа с Кубом", "Закрыть куб"});
    EXPECT_FALSE(cube->Active());
    click({"Работа с Кубом", "Загрузка Куба из файла"});
    EXPECT_TRUE(cube->Active());
    // The state alone: the client's first member hidden comes back with the state file.
    const int client = cube->Grid()->Layout().Data()->DimensionIndex("CLIENT");
    // Hiding member 0 makes the CLIENT dimension count as filtered, which is the mark the two
    // later loads are checked by.
    cube->Grid()->Layout().SetMemberShown(client, 0, false);
    nextFile = (dir.path() / "s.cst").string();
    click({"Работа с Таблицей", "Сохранение состояния Таблицы "});
    EXPECT_EQ(dialogs.back(), "|Состояния куба|*.cst");
    // Clears the filter before loading; otherwise the check below would pass even if the state
    // file did nothing.
    cube->Grid()->Layout().ShowAllMembers(client);
    click({"Работа с Таблицей", "Загрузка состояния Таблицы"});
    EXPECT_TRUE(cube->Grid()->Layout().Filtered(client));
    // The data with its state.
    nextFile = (dir.path() / "g.cub").string();
    // The filter is in force again at this point, so the file gets the data together with a hidden
    // member.
    click({"Работа с Таблицей", "Сохранение данных Таблицы в файле"});
    click({"Работа с Кубом", "Закрыть куб"});
    click({"Работа с Таблицей", "Загрузка данных Таблицы из файла"});
    EXPECT_TRUE(cube->Active());
    // Uses the index found before the cube was closed, so CLIENT must keep its place in the
    // reloaded cube.
    EXPECT_TRUE(cube->Grid()->Layout().Filtered(client));
    // Built again from the database.
    click({"Работа с Кубом", "Загрузка из базы данных"});
    EXPECT_TRUE(cube->Active());
}

// "Загрузка Куба из файла" of a few bytes that claim gigabytes: the
// reader's error goes to the program's exception handler, within a capped
// child, and the window loads the next, good file.
TEST_F(CubeViewerMenusTest, AHostileCubeFileIsRefusedWithTheReadersMessageAndTheNextOneLoads) {
    const std::string good = (dir.path() / "good.cub").string();
    nextFile = good;
    click({"Работа с Кубом", "Сохранение Куба в файле"});
    // Row count of the good cube, to be met again after recovery. The name hides the fixture's
    // dataset within this test.
    const int rows = cube->Grid()->Layout().DataRowCount();
    for (const std::string& bytes : {cubetest::cubeClaimingFourGiB(), cubetest::cubeOfEmptyFacts(3'000'000'000u)}) {
        nextFile = (dir.path() / "bad.cub").string();
        { std::ofstream(nextFile, std::ios::binary) << bytes; }
        // The child reports back as one string: the outcome of the bad file, whether the cube is
        // active after the good one, and its row count. Checking inside the lambda would not tell
        // the parent which step went wrong.
        const qx::test::BoundedOutcome o = qx::test::RunBounded([&] {
            std::string out;
            try {
                click({"Работа с Кубом", "Загрузка Куба из файла"});
                out = "loaded";
            } catch (const CubeError& e) {
                out = e.what();
            }
            nextFile = good;
            click({"Работа с Кубом", "Загрузка Куба из файла"});
            return out + ";" + (cube->Active() ? "active" : "inactive") + ";" +
                   std::to_string(cube->Grid()->Layout().DataRowCount());
        });
        // CubeError is caught inside the lambda, so a different exception type ends up here as a
        // failure, as does a run that did not finish.
        ASSERT_TRUE(o.finished && !o.threw) << o.why();
        EXPECT_EQ(o.text, "Неверный формат файла куба;active;" + std::to_string(rows));
    }
}

TEST_F(CubeViewerMenusTest, TheBreakdownFollowsTheMouseAndInputDataShowsTheDescription) {
    click({"Информация", "Расшифровка"});
    TfmGridHelper* helper = CubeGridHelper();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->Memo->lines(), std::vector<std::string>{"Переместите курсор в область данных таблицы..."});
    EXPECT_EQ(helper->Opacity, 200);
    THierCubeGrid& g = *cube->Grid();
    ui::Rect r;
    // The last row and last column meet in the grand total, which is why both dimensions read as a
    // subtotal below.
    ASSERT_TRUE(g.CellRect(g.RowCount() - 1, g.ColCount() - 1, r));
    // Five pixels in from the corner, so the point lies inside the cell and not on its border.
    form->GridMouseMove(r.left + 5, r.top + 5);
    const auto lines = helper->Memo->lines();
    // Stops the test here if lines are missing, since the entries below are read by index.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "GROUPNAME: Подитог");
    EXPECT_EQ(lines[1], "CLIENT: Подитог");
    EXPECT_EQ(lines[3], "Итог: SUMMA");
    EXPECT_EQ(lines[4], "Функция: Сумма");
    EXPECT_EQ(lines[5], "Доп. функция: Функция");
    // A shorter list leaves no line of the longer one behind.
    SetBreakdownLines(*helper->Memo, {"a", "b"});
    EXPECT_EQ(helper->Memo->lines(), (std::vector<std::string>{"a", "b"}));
    std::string shown;
    // Registered ahead of the click because the form opens and closes during it. The memo's text
    // is copied out for checking afterwards.
    ui::app().responder().whenShown("frmCubeInputData").action([&](ui::Form& f) {
        shown = f.find<ui::Memo>("Memo")->text();
        EXPECT_EQ(f.caption(), "Информация");
    }).result(ui::mr::Ok);
    click({"Информация", "Входные данные"});
    EXPECT_EQ(shown, "Нет описания для Куба");
    helper->hide();
}

TEST_F(CubeViewerMenusTest, VisualSettingsCancelledKeepTheColourAndOkChangesTheGrid) {
    ui::Color offered = 0x123456;
    // offered carries both the colour and the answer, with 0 meaning Cancel. The colour is written
    // even then, so a panel that ignored the false result would turn to 0 and fail the check.
    auto runner = ui::setColorDialogRunner([&](ui::ColorDialogRequest& r) {
        r.color = offered;
        return offered != 0;
    });
    THierCubeGrid& g = *cube->Grid();
    const ui::Color before = g.Visual.Background;
    ui::app().responder().whenShown("SettingsFRM").action([&](ui::Form& f) {
        auto& s = static_cast<TSettingsFRM&>(f);
        offered = 0;
        s.ColorPanelClick(*s.BackgroundColorPanel);
        EXPECT_EQ(s.BackgroundColorPanel->color(), before) << "a cancelled dialog keeps the colour";
        offered = 0x123456;
        s.ColorPanelClick(*s.BackgroundColorPanel);
        s.WordWrapCB->setChecked(false);
    }).result(ui::mr::Ok);
    // The action above runs within this click: first a cancelled choice, then an accepted one,
    // then word wrap off. The grid is looked at after the form has returned Ok.
    click({"Внешний вид"});
    EXPECT_EQ(g.Visual.Background, 0x123456u);
    EXPECT_FALSE(g.Visual.WordWrap);
    // The replaced runner refers to locals of this test, so it must not outlive them.
    ui::setColorDialogRunner(runner);
}

// One click has to reach three places that could drift apart: the form's flag, the tick on the
// menu entry and the cube's own setting.
TEST_F(CubeViewerMenusTest, ShowCountTicksItsEntryAndCountsClosedGroups) {
    click({"Дополнительно", "Отображать количество элементов"});
    EXPECT_TRUE(form->ShowCount());
    EXPECT_TRUE(form->miShowCount->checked());
    EXPECT_TRUE(cube->ShowCountInLevel());
}
