#include "reports/FrmImpMsWord.h"

#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "core/report/ReportDesignerModel.h"
#include "core/report/ReportObjects.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_set>

using namespace qx::ui;
using namespace qx::report;

namespace wordimport {

constexpr char kCaption[] = "Импорт из Word Таблиц ";

// The designer's change around an import or a page setup: one undo step,
// closed however the work ends.
class DesignerStep {
public:
    explicit DesignerStep(TfrDesigner& d) : d_(d) { d_.BeforeChange(); }
    ~DesignerStep() { d_.AfterChange(); }
    DesignerStep(const DesignerStep&) = delete;
    DesignerStep& operator=(const DesignerStep&) = delete;

private:
    TfrDesigner& d_;
};

// Word's marks of paragraph ends and of the cell's end become blanks.
std::string memoText(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\a', ' ');
    return text;
}

// The names the report's objects have (as the report finds them, case
// ignored), taken once: a table of 60,000 cells would otherwise look through
// every object placed so far for each new one.
class TakenNames {
public:
    explicit TakenNames(const TfrReport& report) {
        for (int i = 0; i < report.PageCount(); ++i)
            for (const auto& o : report.Page(i).Objects()) names_.insert(qx::os::upperLatin(o->Name));
        for (const auto& o : report.RunTimeObjects()) names_.insert(qx::os::upperLatin(o->Name));
    }
    bool has(const std::string& name) const { return names_.count(qx::os::upperLatin(name)) > 0; }
    // The name, or with "_2", "_3" ... the first one not taken; it is taken then.
    std::string take(const std::string& name) {
        std::string free = name;
        for (int n = 2; has(free); ++n) free = name + "_" + std::to_string(n);
        names_.insert(qx::os::upperLatin(free));
        return free;
    }

private:
    std::unordered_set<std::string> names_;
};

} // namespace wordimport

double WordLengthToDesign(double twips) { return std::round(twips * kPixelsPerInch / 1440.0); }

int ImportWordTable(TfrDesigner& designer, const WordTable& table, int number, std::optional<BandType> band,
                    const WordImportRun& run) {
    TfrPage* page = designer.Page;
    if (!page || page->Type == PageType::Dialog) return 0;
    wordimport::DesignerStep step(designer);
    wordimport::TakenNames taken(designer.Report);
    double top = page->MarginTop;
    TfrBandView* newBand = nullptr;
    if (band) {
        // Below the bands the page has, so that the table lies on a band of its own.
        for (const auto& o : page->Objects())
            if (dynamic_cast<const TfrBandView*>(o.get())) top = std::max(top, o->y + o->dy);
        auto b = std::make_unique<TfrBandView>();
        for (int n = 1;; ++n)
            if (std::string name = std::string(bandTypeName(*band)) + std::to_string(n); !taken.has(name)) {
                b->Name = taken.take(name);
                break;
            }
        b->Type = *band;
        b->SetBounds(page->MarginLeft, top, std::max(1.0, page->Width - page->MarginLeft - page->MarginRight), 20);
        newBand = static_cast<TfrBandView*>(page->Add(std::move(b)));
    }

    struct Placed {
        TfrMemoView* memo;
        size_t row;
        int rowSpan;
        bool autoHeight;
    };
    std::vector<Placed> placed;
    const size_t rows = table.Rows.size();
    std::vector<double> rowTop(rows, 0);
    std::vector<bool> rowImported(rows, false);
    long long laidTw = 0;
    bool stopped = false;
    for (size_t r = 0; r < rows && !stopped; ++r) {
        const WordRow& row = table.Rows[r];
        // Rows follow one another as the document lays them out; the sum
        // is rounded once so that no row drifts from the document.
        rowTop[r] = top + WordLengthToDesign(static_cast<double>(laidTw));
        laidTw += row.LaidHeightTw;
        int before = 0;
        if (!row.Cells.empty())
            for (int g = 0; g < row.Cells.front().GridColumn && g < static_cast<int>(table.GridTw.size()); ++g)
                before += table.GridTw[static_cast<size_t>(g)];
        double offset = WordLengthToDesign(before);
        for (const WordCell& c : row.Cells) {
            if (run.KeepGoing && !run.KeepGoing()) {
                stopped = true;
                break;
            }
            const double width = WordLengthToDesign(c.WidthTw);
            // The lower part of a cell merged down: the cell above covers it.
            if (c.Continued) {
                offset += width;
                continue;
            }
            auto m = std::make_unique<TfrMemoView>();
            m->Name = taken.take("Tbl" + std::to_string(number) + "_" + std::to_string(c.RowIndex) + "_" + std::to_string(c.ColumnIndex));
            m->SetMemoText(wordimport::memoText(c.Text));
            m->FontStyle.name = c.FontName;
            m->FontStyle.size = c.MixedSizes ? 8 : std::round(c.FontHalfPoints / 2.0);
            m->FontStyle.bold = c.Bold;
            m->FontStyle.italic = c.Italic;
            m->FontStyle.color = c.FontColor;
            m->FrameStyle.sides = (c.BorderTop ? FrameTop : 0u) | (c.BorderBottom ? FrameBottom : 0u) |
                                  (c.BorderLeft ? FrameLeft : 0u) | (c.BorderRight ? FrameRight : 0u);
            m->Alignment = c.Alignment;
            m->VAlignment = c.VAlignment;
            m->Vertical = c.Orientation == 2 || c.Orientation == 3;
            m->FillColor = c.Highlight ? WordIndexColor(c.Highlight) : 0xFFFFFF;
            const bool exact = row.Exact && c.RowSpan == 1;
            double height = WordLengthToDesign(exact ? row.HeightTw : row.LaidHeightTw);
            if (height <= 0) height = 20;
            m->SetBounds(page->MarginLeft + offset, rowTop[r], width, height);
            offset += width;
            const std::string name = m->Name, text = m->MemoText();
            placed.push_back({static_cast<TfrMemoView*>(page->Add(std::move(m))), r, c.RowSpan, !exact});
            rowImported[r] = true;
            if (run.CellDone) run.CellDone(name, text);
        }
    }

    // The table's bottom: the lowest cell of its last row.
    double bottom = top;
    size_t lastRow = 0;
    for (const Placed& p : placed) lastRow = std::max(lastRow, p.row);
    for (const Placed& p : placed)
        if (p.row == lastRow) bottom = std::max(bottom, p.memo->y + p.memo->dy);
    // A cell without an exact height reaches down to the next row's top
    // (past the rows it covers), in the last row to the table's bottom.
    for (const Placed& p : placed) {
        if (!p.autoHeight) continue;
        const size_t next = p.row + static_cast<size_t>(p.rowSpan);
        const double until = next < rows && rowImported[next] ? rowTop[next] : bottom;
        if (until > p.memo->y) p.memo->dy = until - p.memo->y;
    }
    if (newBand) newBand->dy = std::max(newBand->dy, bottom - top);
    return static_cast<int>(placed.size());
}

void ApplyWordPageSetup(TfrDesigner& designer, const WordPageSetup& s) {
    TfrPage* p = designer.Page;
    if (!p) return;
    wordimport::DesignerStep step(designer);
    const double w = fileMeasure(WordLengthToDesign(s.WidthTw), 1, kMaxPageSize);
    const double h = fileMeasure(WordLengthToDesign(s.HeightTw), 1, kMaxPageSize);
    p->Width = w, p->Height = h, p->Landscape = s.Landscape;
    p->MarginLeft = fileMeasure(WordLengthToDesign(s.LeftTw), 0, w / 2);
    p->MarginTop = fileMeasure(WordLengthToDesign(s.TopTw), 0, h / 2);
    p->MarginRight = fileMeasure(WordLengthToDesign(s.RightTw), 0, w / 2);
    p->MarginBottom = fileMeasure(WordLengthToDesign(s.BottomTw), 0, h / 2);
}

// ------------------------------------------------------------------ the window

TFrmImpMsWord::TFrmImpMsWord(Component* owner, TfrDesigner& designer) : Form(owner), designer_(designer) {
    setCaption("Импорт из документа Word");
    setPosition(FormPosition::ScreenCenter);
    setClientSize(520, 150);

    btnOpen = add<Button>("btnOpen");
    btnOpen->setCaption("Открыть файл Word");
    btnOpen->setBounds(8, 8, 140, 25);
    btnOpen->OnClick = [this](Component*) { OpenDocument(); };
    lblFile = add<Label>("lblFile");
    lblFile->setCaption("__");
    lblFile->setBounds(156, 13, 356, 16);

    pnlTable = add<Panel>("pnlTable");
    pnlTable->setCaption("");
    pnlTable->setBounds(0, 40, 520, 70);
    lblTable = pnlTable->add<Label>("lblTable");
    lblTable->setCaption("Таблица");
    lblTable->setBounds(8, 10, 60, 16);
    edTable = pnlTable->add<SpinEdit>("edTable");
    edTable->setBounds(72, 6, 60, 22);
    edTable->setRange(1, 1);
    edTable->setValue(1);
    tbCommands = pnlTable->add<ToolBar>("tbCommands");
    tbCommands->setBounds(0, 36, 520, 30);
    tbCommands->setShowCaptions(true);
    tbCommands->setButtonSize(100, 26);
    btnSelectBand = tbCommands->addButton("btnSelectBand", "Полоса");
    btnSelectBand->OnClick = [this](Component*) { ChooseBand(); };
    btnNewReport = tbCommands->addButton("btnNewReport", "Новый отчет");
    btnNewReport->OnClick = [this](Component*) { NewReport(); };
    btnNewPage = tbCommands->addButton("btnNewPage", "Новая страница");
    btnNewPage->OnClick = [this](Component*) { NewPage(); };
    // Stays down while an import runs; released, it stops the import.
    btnImport = tbCommands->addButton("btnImport", "Импорт");
    btnImport->setStyle(ToolButton::Style::Check);
    btnImport->OnClick = [this](Component*) { ImportClicked(); };
    btnPageSetup = tbCommands->addButton("btnPageSetup", "Поля страницы");
    btnPageSetup->OnClick = [this](Component*) { GetPageSetup(); };

    sbStatus = add<StatusBar>("sbStatus");
    sbStatus->setAlign(Align::Bottom);
    sbStatus->addPanel("", 140);
    sbStatus->addPanel("", 50);
    enableCommands();
}

TFrmImpMsWord::~TFrmImpMsWord() = default;

void TFrmImpMsWord::enableCommands() {
    const bool open = !tables_.empty();
    pnlTable->setEnabled(open);
    // Commands the designer did not hand over are not offered.
    btnSelectBand->setVisible(static_cast<bool>(designer_.ChooseBandKind));
    btnNewReport->setVisible(static_cast<bool>(designer_.NewReport));
    btnNewPage->setVisible(static_cast<bool>(designer_.NewPage));
}

bool TFrmImpMsWord::OpenDocument(std::string fileName) {
    if (fileName.empty()) {
        FileDialogRequest r;
        r.kind = FileDialogRequest::Kind::Open;
        r.filter = "*.docx|*.docx|*.*|*.*";
        r.initialDir = qx::os::programHomeFolder();
        r.mustExist = true;
        if (!runFileDialog(r) || r.fileName.empty()) return false;
        fileName = r.fileName;
    }
    // Only the zip-and-XML documents are read: the older binary format
    // needs an outside program, which is never run.
    if (qx::os::upperLatin(std::filesystem::path(fileName).extension().string()) != ".DOCX") {
        ShowError("Поддерживаются только документы .docx");
        return false;
    }
    std::vector<WordTable> tables;
    // Whatever the file makes the reader refuse (its own error, a lack of
    // memory) is said and leaves the window as it was.
    try {
        tables = ReadWordTables(fileName);
    } catch (const std::exception& e) {
        ShowError(std::string("Документ не прочитан: ") + e.what());
        return false;
    }
    tables_ = std::move(tables);
    lblFile->setCaption(std::filesystem::path(fileName).filename().string());
    edTable->setRange(1, std::max<int64_t>(1, static_cast<int64_t>(tables_.size())));
    edTable->setValue(1);
    enableCommands();
    return true;
}

bool TFrmImpMsWord::ChooseBand() {
    if (!designer_.ChooseBandKind) return false;
    BandType kind = band_.value_or(BandType::MasterData);
    if (!designer_.ChooseBandKind(kind)) return false;
    band_ = kind;
    btnSelectBand->setCaption(BandCaption(kind));
    return true;
}

void TFrmImpMsWord::NewReport() {
    if (designer_.NewReport) designer_.NewReport();
}

void TFrmImpMsWord::NewPage() {
    if (designer_.NewPage) designer_.NewPage();
}

void TFrmImpMsWord::GetPageSetup() {
    const int64_t n = edTable->value();
    if (n < 1 || n > static_cast<int64_t>(tables_.size())) return;
    ApplyWordPageSetup(designer_, tables_[static_cast<size_t>(n - 1)].Page);
}

void TFrmImpMsWord::ImportClicked() {
    // A press while an import runs only lets the button up: the run sees
    // that before its next cell.
    if (importing_) return;
    const int64_t n = edTable->value();
    if (n < 1 || n > static_cast<int64_t>(tables_.size())) {
        btnImport->setDown(false);
        return;
    }
    importing_ = true;
    btnImport->setDown(true);
    // While the cells are placed the window answers only the Import
    // button: nothing else may take the page from under the import.
    for (Control* c : std::initializer_list<Control*>{btnOpen, edTable, btnSelectBand, btnNewReport, btnNewPage, btnPageSetup})
        c->setEnabled(false);
    Watch<Form> self(this);
    auto done = [this] {
        importing_ = false;
        btnImport->setDown(false);
        for (Control* c : std::initializer_list<Control*>{btnOpen, edTable, btnSelectBand, btnNewReport, btnNewPage, btnPageSetup})
            c->setEnabled(true);
    };
    WordImportRun run;
    run.KeepGoing = [this, &self] { return self && btnImport->down(); };
    run.CellDone = [this, &self](const std::string& name, const std::string& text) {
        if (!self) return;
        sbStatus->setPanelText(0, name);
        sbStatus->setPanelText(1, text);
        app().processMessages();
    };
    try {
        ImportWordTable(designer_, tables_[static_cast<size_t>(n - 1)], static_cast<int>(n), band_, run);
    } catch (...) {
        if (self) done();
        throw;
    }
    if (!self) return;
    if (designer_.Redraw) designer_.Redraw();
    done();
    sbStatus->setPanelText(0, "Импорт завершен");
    sbStatus->setPanelText(1, "");
}

bool TFrmImpMsWord::closeQuery() {
    // An import under way is stopped with its button first.
    return !importing_ && Form::closeQuery();
}

void TFrmImpMsWord::Execute(TfrDesigner& designer) {
    auto* form = app().createForm<TFrmImpMsWord>("FrmImpMsWord", designer);
    Watch<Form> self(form);
    try {
        form->showModal();
    } catch (...) {
        if (self) form->release();
        throw;
    }
    if (self) form->release();
}

void RegisterWordTableImportTool() {
    frRegisterTool({.Caption = wordimport::kCaption, .Picture = "CSIMPORTFROMWORD", .Run = TFrmImpMsWord::Execute, .OwnSteps = true});
}
