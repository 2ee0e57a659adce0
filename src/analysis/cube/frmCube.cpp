/*
 * Builds the cube viewer window, with a pivot grid on one page and a chart on the other, and turns
 * its menu into commands on the cube. The cube arrives through SetCube as a raw pointer, so menu
 * commands that use it test it for null, and those that save, export or print also need it active.
 * Loading a grid file brings in the cube's data first and the grid's state after it, then has the
 * grid lay itself out again. Hiding the window hands a held cube to the message loop for release.
 * A second, modal form lists the records behind one cell and owns them until it closes.
 */
#include "analysis/cube/frmCube.h"

#include "analysis/cube/CubeChartPage.h"
#include "analysis/cube/CubeExports.h"
#include "analysis/olap/CubeFile.h"
#include "analysis/cube/CubeViewerTools.h"
#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/csCube.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Application.h"
#include "ui/base/csFileDialog.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csPageControl.h"
#include "ui/grids/qxDbGrid.h"
#include "core/data/csDialog.h"
#include "platform/os/Desktop.h"
#include "platform/os/FileReplace.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/Printing.h"

#include <fstream>
#include <sstream>

namespace ui = qx::ui;

TfrmCube::TfrmCube(ui::Component* owner) : Form(owner) {
    setName("frmCube");
    setCaption("Просмотр куба");
    setBounds(0, 0, 760, 520);
    setPosition(ui::FormPosition::ScreenCenter);
    StatusBar1 = add<ui::StatusBar>("StatusBar1");
    PageControl1 = add<TcsPageControl>("PageControl1");
    PageControl1->setAlign(ui::Align::Client);
    TabSheet1 = PageControl1->addPage("TabSheet1", "Таблица");
    TabSheet2 = PageControl1->addPage("TabSheet2", "Диаграмма");
    Grid = TabSheet1->add<THierCubeGrid>("Grid");
    Grid->setAlign(ui::Align::Client);
    Grid->ReadOnly = true;
    Grid->OnShowCellRecords = [this](THierCubeGrid&, int row, int col) { ShowCellRecords(row, col); };
    SaveDialog = make<TcsSaveDialog>("SaveDialog");
    LoadDialog = make<TcsOpenDialog>("LoadDialog");
    // The page object gets the whole window, so it is made after the page control, both sheets and
    // the grid exist. The OnChange handler set next uses it without a null check, which is why it
    // must come first.
    chartPage_ = std::make_unique<TCubeChartPage>(*this);
    PageControl1->OnChange = [this](ui::Component*) { chartPage_->PageChange(); };
    PageControl1->setActivePageIndex(0);
    setActiveControl(Grid);
    // Esc leaves the viewer, as it leaves the cell's records.
    setKeyPreview(true);
    OnKeyDown = [this](ui::Component*, ui::KeyCode& key, ui::ShiftState shift) {
        if (key != ui::vk::Escape || shift != ui::shift::None) return;
        key = 0;
        // A modal window ends its loop with Cancel; a modeless one goes through close(), where
        // doClose turns a freeing close into a hide.
        if (isModal())
            setModalResult(ui::mr::Cancel);
        else
            close();
    };

    // The grid's own look and behaviour in the viewer.
    Grid->OnDrawCell = [this](THierCubeGrid&, THierCubeGrid::DrawCellArgs& cell) { CubeGridDrawCell(cell, showCount_); };
    // The grid passes member indexes of one dimension; the order is decided by their captions
    // together with the field name, not by the members' SourceOrder.
    Grid->OnCompareDimensionMembers = [](const qx::olap::CubeDimension& dim, int a, int b) {
        return CompareCubeMembers(dim.Def.FieldName, dim.Members[static_cast<size_t>(a)].Caption,
                                  dim.Members[static_cast<size_t>(b)].Caption);
    };
    // Only the numbers 9 and 10 are answered here; for any other number the grid gets a
    // default-constructed calculator.
    Grid->OnGetSubFunctionCalculator = [](int k) -> qx::olap::SubFunctionCalculator {
        if (k == 9) return CalcPercentOfPrevColumn;
        if (k == 10) return CalcPercentOfPrevRow;
        return {};
    };
    Grid->OnInternalGridMouseMove = [this](THierCubeGrid&, ui::ShiftState, int x, int y) { GridMouseMove(x, y); };

    MainMenu = make<ui::MainMenu>("dxBarManager1Bar1");
    setMenu(MainMenu);
    // Wraps a command without arguments into the handler a menu item expects, dropping the sender.
    // The command is moved into the handler, so it lives as long as the handler does.
    auto run = [this](std::function<void()> f) { return [f = std::move(f)](ui::Component*) { f(); }; };
    ui::MenuItem* cubeMenu = MainMenu->add("Работа с Кубом");
    Fetchfromdatabase1 = cubeMenu->add("Загрузка из базы данных", 0, run([this] { Fetchfromdatabase1Click(); }));
    SaveCubedatatofile1 = cubeMenu->add("Сохранение Куба в файле", 0, run([this] { SaveCubedatatofile1Click(); }));
    LoadCubedatafromfile1 = cubeMenu->add("Загрузка Куба из файла", 0, run([this] { LoadCubedatafromfile1Click(); }));
    // Closing only deactivates the cube. The pointer stays set, so the fetch and load commands can
    // still fill the same cube.
    Closecube1 = cubeMenu->add("Закрыть куб", 0, run([this] {
                                  if (cube_) cube_->SetActive(false);
                              }));
    cubeMenu->addSeparator();
    N1 = cubeMenu->add("Настройка схемы куба", 0, run([this] {
                           if (cube_) cube_->EditDimensionsMap();
                       }));
    ui::MenuItem* tableMenu = MainMenu->add("Работа с Таблицей");
    SaveGriddatatofile1 = tableMenu->add("Сохранение данных Таблицы в файле", 0, run([this] { SaveGriddatatofile1Click(); }));
    LoadGriddatafromfile1 = tableMenu->add("Загрузка данных Таблицы из файла", 0, run([this] { LoadGriddatafromfile1Click(); }));
    Savegridstatetofile1 = tableMenu->add("Сохранение состояния Таблицы ", 0, run([this] { Savegridstatetofile1Click(); }));
    Loadgridstatefromfile1 = tableMenu->add("Загрузка состояния Таблицы", 0, run([this] { Loadgridstatefromfile1Click(); }));
    ui::MenuItem* info = MainMenu->add("Информация");
    N7 = info->add("Расшифровка", 0, run([] { ShowCubeGridHelper(); }));
    N8 = info->add("Входные данные", 0, run([this] {
                       if (cube_) ShowCubeInputData(*cube_);
                   }));
    Settings1 = MainMenu->add("Внешний вид", 0, run([this] { EditCubeVisualSettings(*Grid); }));
    ui::MenuItem* more = MainMenu->add("Дополнительно");
    miShowCount = more->add("Отображать количество элементов", 0, run([this] { SetShowCount(!showCount_); }));
    // The item must not flip its own check mark: SetShowCount sets it from showCount_, so mark and
    // flag agree also when the flag is changed by other code.
    miShowCount->setAutoCheck(false);
    miExport = MainMenu->add("Экспорт");
    ui::MenuItem* excel = miExport->add("MS Excel");
    excel->add("Прямая запись в файл", 0, run([this] { ExportTo(static_cast<int>(CubeExportKind::Xls)); }));
    excel->add("Используя OLE", 0, run([this] { ExportTo(static_cast<int>(CubeExportKind::Xlsx)); }));
    ui::MenuItem* html = miExport->add("HTML");
    html->add("Постой HTML отчет", 0, run([this] { ExportTo(static_cast<int>(CubeExportKind::SimpleHtml)); }));
    html->add("Расширенный HTML отчет", 0, run([this] { ExportTo(static_cast<int>(CubeExportKind::AdvancedHtml)); }));
    ui::MenuItem* xml = miExport->add("XML");
    xml->add("XML для MS Office", 0, run([this] { ExportTo(static_cast<int>(CubeExportKind::XmlSpreadsheet)); }));
    xml->add("XML для Analysis", 0, run([this] { ExportTo(static_cast<int>(CubeExportKind::XmlAnalysis)); }));
    miExport->add("RTF", 0, run([this] { ExportTo(static_cast<int>(CubeExportKind::Rtf)); }));
    miExport->add("Векторный рисунок (SVG)", 0, run([this] { ExportTo(static_cast<int>(CubeExportKind::Svg)); }));
    miExport->add("Прямая печать", 0, run([this] { Directprint1Click(); }));
    // The cube viewer alone offers no commands of the database and the schema.
    if (CubeViewerOnly())
        for (ui::MenuItem* item : {Fetchfromdatabase1, SaveCubedatatofile1, N1}) item->setVisible(false);
}

// Defined here because chartPage_ is a unique_ptr to a class the header only declares; its
// deletion needs the complete type.
TfrmCube::~TfrmCube() = default;

// Takes no ownership; KeepAlive is the way to make the window hold the cube. The grid gets the
// same pointer, so window and grid must be switched together through this method.
void TfrmCube::SetCube(TcsCube* Cube) {
    cube_ = Cube;
    Grid->SetCube(Cube);
}

// The cell drawing handler reads showCount_ on each call, so the flag is set before the grid is
// told to lay itself out again.
void TfrmCube::SetShowCount(bool On) {
    showCount_ = On;
    if (miShowCount) miShowCount->setChecked(On);
    Grid->LayoutChanged();
}

namespace {

// Sets the name pattern, extension and filter anew before each use, since the commands share one
// save and one load dialog. "cub" selects the filter for cubes with data; any other extension gets
// the one for saved states.
void cubeDialog(TcsOpenDialog& d, const char* ext) {
    d.FileName = std::string("*.") + ext;
    d.DefaultExt = ext;
    d.Filter = std::string(ext) == "cub" ? "Сохраненные Кубы с данными|*.cub" : "Состояния куба|*.cst";
}

// A grid file with its data: the cube file and the grid's state after it.
constexpr char kGridDataMagic[8] = {'Q', 'X', 'C', 'G', 'R', 'I', 'D', '1'};

// Reads the file in binary mode, so that no byte is translated and the lengths inside a grid file
// stay right. Throws when the file can't be opened.
std::string readWhole(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw std::runtime_error("Не удалось открыть файл " + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

void TfrmCube::Fetchfromdatabase1Click() {
    if (!cube_) return;
    // The last source is attached again only if the cube has neither a data set nor a saved one; a
    // source already in place is left as it is.
    if (!cube_->DataSet() && !cube_->SavedDataSet && cube_->LastSource()) cube_->SetDataSet(cube_->LastSource());
    cube_->LoadCubeFromDatabase();
    chartPage_->ResetChartOptions();
}

void TfrmCube::SaveCubedatatofile1Click() {
    if (!cube_ || !cube_->Active()) return;
    cubeDialog(*SaveDialog, "cub");
    if (!SaveDialog->Execute()) return;
    cube_->SaveToFile(SaveDialog->FileName, cube_->CubeDescription);
}

void TfrmCube::LoadCubedatafromfile1Click() {
    if (!cube_) return;
    cubeDialog(*LoadDialog, "cub");
    if (!LoadDialog->Execute()) return;
    // The cube is closed only after a file was chosen, so a cancelled dialog leaves the open cube
    // as it was.
    cube_->SetActive(false);
    cube_->CubeDescription = cube_->LoadFromFile(LoadDialog->FileName);
}

// Writes the magic, then two parts, the cube and the grid's state, each preceded by its length in
// 8 bytes. The extension is the same as for a plain cube file; only the magic tells the two apart
// when loading.
void TfrmCube::SaveGriddatatofile1Click() {
    if (!cube_ || !cube_->Active()) return;
    cubeDialog(*SaveDialog, "cub");
    if (!SaveDialog->Execute()) return;
    const std::string cubeBytes = cube_->SaveToBytes(cube_->CubeDescription);
    const std::string state = Grid->Layout().SaveState();
    std::string out(kGridDataMagic, sizeof kGridDataMagic);
    auto put = [&](const std::string& part) {
        uint64_t n = part.size();
        // The lowest byte goes first, whatever the machine's byte order: a part of 300 bytes gets
        // the length bytes 2C 01 followed by six zeros.
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
        out += part;
    };
    put(cubeBytes);
    put(state);
    // The file is touched only when both parts are complete in memory, so an exception while
    // saving the cube or the state leaves an existing file alone.
    qx::os::replaceFile(SaveDialog->FileName, out);
}

// Accepts both kinds of cube file. One with the magic gives data and grid state; one without it is
// handed over whole as cube data, and the grid's state is not loaded.
void TfrmCube::LoadGriddatafromfile1Click() {
    if (!cube_) return;
    cubeDialog(*LoadDialog, "cub");
    if (!LoadDialog->Execute()) return;
    const std::string bytes = readWhole(LoadDialog->FileName);
    size_t at = sizeof kGridDataMagic;
    auto take = [&]() -> std::string {
        if (at + 8 > bytes.size()) throw qx::olap::CubeError(qx::olap::kCubeFileFormatError);
        uint64_t n = 0;
        // The cast to unsigned char matters: a byte of 0x80 or more could otherwise be negative,
        // and its sign bits would spill over the higher bytes of the length.
        for (int i = 0; i < 8; ++i) n |= uint64_t(static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)])) << (8 * i);
        at += 8;
        // Compared with the bytes that remain rather than as at + n, which could wrap round for a
        // huge stored length. The check above guarantees that at is not past the end, so the
        // subtraction can't wrap either.
        if (n > bytes.size() - at) throw qx::olap::CubeError(qx::olap::kCubeFileFormatError);
        std::string part = bytes.substr(at, static_cast<size_t>(n));
        at += static_cast<size_t>(n);
        return part;
    };
    // A file shorter than the magic simply compares as different and takes the plain path.
    if (bytes.compare(0, sizeof kGridDataMagic, std::string(kGridDataMagic, sizeof kGridDataMagic)) != 0) {
        // A plain cube file holds the data without a state.
        cube_->CubeDescription = cube_->LoadFromBytes(bytes);
        return;
    }
    // Both parts are cut out before the cube is touched, so a file that ends too early throws
    // while the current data is still in place.
    const std::string cubeBytes = take();
    const std::string state = take();
    cube_->CubeDescription = cube_->LoadFromBytes(cubeBytes);
    Grid->Layout().LoadState(state);
    Grid->LayoutChanged();
}

void TfrmCube::Savegridstatetofile1Click() {
    if (!cube_ || !cube_->Active()) return;
    cubeDialog(*SaveDialog, "cst");
    if (!SaveDialog->Execute()) return;
    qx::os::replaceFile(SaveDialog->FileName, Grid->Layout().SaveState());
}

void TfrmCube::Loadgridstatefromfile1Click() {
    cubeDialog(*LoadDialog, "cst");
    if (!LoadDialog->Execute()) return;
    Grid->Layout().LoadState(readWhole(LoadDialog->FileName));
    Grid->LayoutChanged();
}

// Fills the helper window with the breakdown of the cell under the mouse. It runs on each mouse
// move, so it leaves early when the helper isn't shown or the cube isn't active.
void TfrmCube::GridMouseMove(int X, int Y) {
    TfmGridHelper* helper = CubeGridHelper();
    if (!helper || !helper->visible() || !cube_ || !cube_->Active()) return;
    int row, col;
    if (!Grid->CellAt(X, Y, row, col)) return;
    // Converts both numbers in place, from grid cells to data cells. Note the order: column first
    // here, row first in CellAt and CubeBreakdownLines. A negative result means there is no data
    // cell under the mouse.
    Grid->RawToDataCoord(col, row);
    if (row < 0 || col < 0) return;
    SetBreakdownLines(*helper->Memo, CubeBreakdownLines(*Grid, row, col));
}

// Asks for a file name, writes the grid in the chosen format, then opens the file or only reports
// its name. For example, RTF with the box cleared ends in the message, while SVG with the box
// cleared is still opened.
void TfrmCube::ExportTo(int KindNumber) {
    if (!cube_ || !cube_->Active()) return;
    const auto kind = static_cast<CubeExportKind>(KindNumber);
    struct Texts {
        const char* caption;
        const char* filter;
    };
    // These texts serve both HTML kinds, which have no case of their own and fall to the default.
    Texts t{"Экспорт таблицы в HTML", "HTML файлы|*.htm*"};
    switch (kind) {
    case CubeExportKind::Xls:
        t = {"Экспорт таблицы в Excel", "Книга MS Excel (*.xls)|*.xls"};
        break;
    case CubeExportKind::Xlsx:
        t = {"Экспорт таблицы в Excel", "Книга MS Excel (*.xlsx)|*.xlsx"};
        break;
    case CubeExportKind::XmlSpreadsheet:
    case CubeExportKind::XmlAnalysis:
        t = {"Экспорт таблицы в XML", "XML файлы|*.xml"};
        break;
    case CubeExportKind::Rtf:
        t = {"Экспорт таблицы в RTF", "RTF файлы|*.rtf"};
        break;
    case CubeExportKind::Svg:
        t = {"Экспорт таблицы в векторный рисунок", "Векторные рисунки (SVG)|*.svg"};
        break;
    default:
        break;
    }
    bool open = true;
    const std::string name = SelectCubeExportFile(t.caption, t.filter, open);
    if (name.empty()) return;
    WriteCubeExport(*Grid, kind, name);
    // The advanced report and the picture are always shown; the others as the box says.
    const bool show = kind == CubeExportKind::AdvancedHtml || kind == CubeExportKind::Svg || open;
    if (!show) {
        ShowMessage("Создан файл: \"" + name + "\"");
        return;
    }
    ui::app().setScreenCursor(ui::cursor::AppStart);
    std::string error;
    qx::os::openWithDesktop(name, error);
    ui::app().setScreenCursor(ui::cursor::Default);
}

// Prints the table as text: the grid is copied into a print table, one line for each row, and
// titled with the window's caption.
void TfrmCube::Directprint1Click() {
    if (!cube_ || !cube_->Active()) return;
    const CubeGridTable t = CubeGridTableOf(*Grid);
    ui::GridExportTable table;
    // The columns are derived from the first row alone, so an empty table gets none. With
    // FixedCols of 2 the first two columns are 140 wide and left-aligned, the rest 100 wide and
    // right-aligned.
    if (!t.Rows.empty())
        for (size_t c = 0; c < t.Rows[0].size(); ++c)
            table.columns.push_back({"", "", c < static_cast<size_t>(t.FixedCols) ? 140 : 100,
                                     c < static_cast<size_t>(t.FixedCols) ? ui::Alignment::Left : ui::Alignment::Right});
    for (const auto& row : t.Rows) {
        ui::GridExportTable::Line line;
        for (const auto& cell : row) {
            line.texts.push_back(cell.Text);
            // Values run parallel to the texts, one for each cell; the cells have only text to
            // offer, so their values are null.
            line.values.push_back(qx::db::Value::null());
        }
        table.lines.push_back(std::move(line));
    }
    const std::string title = caption();
    // A false result ends the command without the closing message.
    if (!ui::printDocument(title, [&](ui::PrintJob& job) { ui::printGridTable(job, table, title, Grid->font()); })) return;
    ShowMessage("Печать завершена!");
}

void TfrmCube::KeepAlive(std::shared_ptr<TcsCube> Cube) { keepAlive_ = std::move(Cube); }

// The base decides first, then a decision to free the window becomes a hide, because the cube
// keeps the window and shows it again. Other decisions pass unchanged.
void TfrmCube::doClose(ui::CloseAction& action) {
    Form::doClose(action);
    if (action == ui::CloseAction::Free) action = ui::CloseAction::Hide;
}

// Moving keepAlive_ out leaves it empty, so hiding the window again without a new KeepAlive posts
// nothing.
void TfrmCube::doHide() {
    Form::doHide();
    if (!keepAlive_) return;
    // The last holder may be this window: letting go now would free the
    // window under its own handler, so it lets go from the message loop.
    auto held = std::make_shared<std::shared_ptr<TcsCube>>(std::move(keepAlive_));
    // Copies of the posted function share the one inner holder, so the cube is let go at the
    // moment reset() runs and not when the last copy of the function dies.
    ui::app().post([held] { held->reset(); });
}

void TfrmCube::ShowCellRecords(int DataRow, int DataCol) {
    ShowCubeCellRecords(Grid->BuildCellDataset(DataRow, DataCol), cube_);
}

namespace {

// The modal list of one cell's records. Bind has to be called before it is shown, as the
// constructor leaves grid and navigator without data.
class TfrmCellRecords : public ui::Form {
public:
    explicit TfrmCellRecords(ui::Component* owner) : Form(owner) {
        setName("frmCubeCellRecords");
        setCaption("Записи ячейки");
        setBounds(0, 0, 640, 400);
        setPosition(ui::FormPosition::ScreenCenter);
        setKeyPreview(true);
        Navigator = add<TDBNavigator1>("DBNavigator1");
        Navigator->setAlign(ui::Align::Top);
        Grid = add<TqxDBGrid>("dbgRecords");
        Grid->setAlign(ui::Align::Client);
        Grid->SetReadOnly(true);
        OnKeyDown = [this](ui::Component*, ui::KeyCode& key, ui::ShiftState) {
            if (key == ui::vk::Escape) {
                setModalResult(ui::mr::Cancel);
                key = 0;
            }
        };
    }
    // Takes over the records and connects them. The field labels are set before the grid is
    // attached, and the widths are measured after it, since the titles and the visible columns
    // have to be there by then.
    void Bind(std::unique_ptr<qx::db::ClientDataSet> records, const TcsCube* cube) {
        Records = std::move(records);
        Records->setReadOnly(true);
        // The columns are titled as the cube's map names its fields, each
        // wide enough for its title.
        if (cube)
            for (int i = 0; i < Records->fieldCount(); ++i)
                Records->field(i).setDisplayLabel(cube->FieldCaption(Records->field(i).name()));
        Source.setDataSet(Records.get());
        Grid->setDataSource(&Source);
        Navigator->SetDataSource(&Source);
        for (ui::GridColumn* c : Grid->visibleColumns())
            c->setWidth(std::max(c->width(), ui::measureGridTextWidth(c->titleFont(), c->title()) + 12));
        setActiveControl(Grid);
    }
    // Members die before the base class, and Records before Source because it is declared later.
    // Everything is therefore disconnected first, so that neither the controls nor the source
    // points at something already destroyed.
    ~TfrmCellRecords() override {
        Grid->setDataSource(nullptr);
        Navigator->SetDataSource(nullptr);
        Source.setDataSet(nullptr);
    }

    TDBNavigator1* Navigator = nullptr;
    TqxDBGrid* Grid = nullptr;
    qx::db::DataSource Source;
    std::unique_ptr<qx::db::ClientDataSet> Records;
};

} // namespace

// Returns only after the window is closed; the form is then freed, and the records go with it.
void ShowCubeCellRecords(std::unique_ptr<qx::db::ClientDataSet> Records, const TcsCube* Cube) {
    std::unique_ptr<TfrmCellRecords, ui::FreeForm> form(new TfrmCellRecords(nullptr));
    form->created();
    form->Bind(std::move(Records), Cube);
    form->showModal();
}
