#pragma once

// `TFrmImpMsWord`: the report designer's tool "Импорт из Word Таблиц " that
// turns a table of a Word document (.docx) into memos on the page being
// designed, one memo "Tbl<table>_<row>_<column>" per cell with the cell's
// text, font, frame lines, alignment, text direction and highlight, placed
// and sized as the cells are, optionally on a new band of a chosen kind.
// The window also offers the designer's new-report and new-page commands
// and takes the page size and margins of the table's section ("Get Page
// Setup"). One import is one undo step; pressing "Import" again while an
// import runs stops it after the current cell, keeping the cells done.
//
//   RegisterWordTableImportTool();   // the designer's tools menu offers it

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Form.h"
#include "reports/WordTables.h"

namespace qx::report {
class TfrDesigner;
enum class BandType;
} // namespace qx::report
namespace qx::ui {
class Button;
class Label;
class Panel;
class SpinEdit;
class StatusBar;
class ToolBar;
class ToolButton;
} // namespace qx::ui

// Designer units (the report's pixels) of a length in twips, rounded.
double WordLengthToDesign(double twips);

// What an import run is told and asked as it goes.
struct WordImportRun {
    // Asked before each cell: false stops the import there.
    std::function<bool()> KeepGoing;
    // After each cell: the memo's name and the cell's text.
    std::function<void(const std::string& name, const std::string& text)> CellDone;
};

// Places the table (numbered `number` in its document) on the designer's
// current page as one change of the designer: a band of `band`'s kind
// first when one is given. Returns the number of memos made.
int ImportWordTable(qx::report::TfrDesigner& designer, const WordTable& table, int number,
                    std::optional<qx::report::BandType> band, const WordImportRun& run = {});

// Gives the designer's current page the size, orientation and margins of a
// table's section (one change of the designer).
void ApplyWordPageSetup(qx::report::TfrDesigner& designer, const WordPageSetup& page);

class TFrmImpMsWord : public qx::ui::Form {
public:
    TFrmImpMsWord(qx::ui::Component* owner, qx::report::TfrDesigner& designer);
    ~TFrmImpMsWord() override;
    std::string className() const override { return "TFrmImpMsWord"; }
    QX_ANCESTRY(TFrmImpMsWord, qx::ui::Form)

    // The tool's routine: the window, modally, freed afterwards.
    static void Execute(qx::report::TfrDesigner& designer);

    // Reads a document (asked for when empty); false when it was refused
    // or could not be read (the reason was shown), the document open
    // before stays.
    bool OpenDocument(std::string fileName = {});
    bool ChooseBand();
    void NewReport();
    void NewPage();
    void GetPageSetup();
    // "Import" pressed: starts an import, or, while one runs, stops it.
    void ImportClicked();

    bool closeQuery() override;

    const std::vector<WordTable>& Tables() const { return tables_; }
    bool Importing() const { return importing_; }

    qx::ui::Button* btnOpen = nullptr;
    qx::ui::Label* lblFile = nullptr;
    qx::ui::Panel* pnlTable = nullptr;
    qx::ui::Label* lblTable = nullptr;
    qx::ui::SpinEdit* edTable = nullptr;
    qx::ui::ToolBar* tbCommands = nullptr;
    qx::ui::ToolButton *btnSelectBand = nullptr, *btnNewReport = nullptr, *btnNewPage = nullptr,
                       *btnImport = nullptr, *btnPageSetup = nullptr;
    qx::ui::StatusBar* sbStatus = nullptr;

private:
    void enableCommands();

    qx::report::TfrDesigner& designer_;
    std::vector<WordTable> tables_;
    std::optional<qx::report::BandType> band_;
    bool importing_ = false;
};

// Offers the tool in the report designer's tools menu.
void RegisterWordTableImportTool();
