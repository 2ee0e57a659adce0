#pragma once

// The storage-cell windows of a goods item: the cells holding it in a
// section (TfrmKartByCell, "Распределение товара на стеллажах"), the card of
// one cell (TfrmKartByCellKart) and the dialog that asks one place
// (TfrmKartByCellDocIn, "Места хранения").
//
//   TfrmKartByCell w;
//   w.Setup(IdSection, IdLabel, KolTek);
//   w.showModal();

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/value/DateTime.h"
#include "ui/base/FormKart.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TEditNumber;
class TqxDBGrid;
namespace qx::db {
class LocalDatabase;
class LocalTable;
} // namespace qx::db
namespace qx::ui {
class Button;
class ComboBox;
class Label;
class Panel;
class PopupMenu;
} // namespace qx::ui

// A cell card whose opening or current quantity is not 0 stays; the
// warning that says so, or nullopt when it may go.
std::optional<std::string> KartByCellDeleteRefusal(double Kol0, double KolTek);

// Opening quantities of cells are not changed once the enterprise works
// past its start: with a date of actuality later than the program start
// date the warning that refuses the edit, else nullopt.
std::optional<std::string> KartByCellEditRefusal(TDateTime MinDate, TDateTime DateActual);

// Writes a cell card: a new one (Id 0) with KolTek = Kol0, or an existing
// one whose place changes and whose KolTek moves by the change of the
// stored Kol0 in the same statement. The card's id.
int SaveKartByCellCard(int Id, int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell,
                       double Kol0);

// ---- the places of a document's rows -----------------------------------------------------------
// While a document is edited, the storage places of its rows live in a
// local working table (Id, IdRowDoc, TypeMove, IdLabel, IdPartSection,
// IdStellage, IdCell, Kol): "+" where goods are put, "-" where they are
// taken from. It becomes DocByCell (and the reservations of TempKartByCell)
// when the document is saved.

// Creates an empty table in Local and gives its name.
std::string CreateDocCellTable(qx::db::LocalDatabase& Local);
// The same with the name given (a table of that name is replaced).
void CreateDocCellTable(qx::db::LocalDatabase& Local, const std::string& Name);
// Copies the saved places of document IdDoc into the table (new local ids).
void LoadDocCellTable(qx::db::LocalDatabase& Local, const std::string& Table, int IdDoc);
// Writes the places of the saved document IdDoc from the table on the main
// connection (inside the caller's transaction): the old places go, each
// place of a row that is still in the document (KolByRow: row id ->
// quantity) is written, at most the row's quantity; "+" places belong to
// SectionIn, "-" places to SectionOut. With WriteToTempKart the outgoing
// places are also reserved in DocSection.
void WriteDocCellTable(qx::db::LocalDatabase& Local, const std::string& Table, int IdDoc, int SectionIn,
                       int SectionOut, int DocSection, const std::map<int, double>& KolByRow, bool WriteToTempKart);
// Closing the places of a row: the warning when they hold more than the
// row (beyond 0.0001), else nullopt; a row of no quantity is not checked.
std::optional<std::string> DocCellsCloseRefusal(double SumByCells, double RowKol);
// Taking more from a place than its card holds: the warning (the place is
// kept all the same), else nullopt.
std::optional<std::string> DocCellOverCardWarning(double Kol, double CardKolTek);

// The place dialog: part, rack and cell as whole numbers.
class TfrmKartByCellDocIn : public TFormKart {
public:
    explicit TfrmKartByCellDocIn(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmKartByCellDocIn"; }

    TEditNumber* edtPartSection = nullptr;
    TEditNumber* edtStellage = nullptr;
    TEditNumber* edtCell = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

    int PartSection() const;
    int Stellage() const;
    int Cell() const;
    void SetPlace(int Part, int Stellage, int Cell);

    // Places described by the cell reference (SprCells): part and rack are
    // not asked, the cell is one of the open cells of the section or of
    // every section (with AnySection: any open cell), and OK wants one.
    void UseCellReference(int IdSection, bool AnySection = false);
    bool CellReference() const { return cellReference_; }
    qx::ui::ComboBox* cmbCell = nullptr;
    // The ids of cmbCell's lines.
    std::vector<int> CellIds;

private:
    bool cellReference_ = false;
};

// The card of one cell: the place and the opening quantity.
class TfrmKartByCellKart : public TfrmKartByCellDocIn {
public:
    explicit TfrmKartByCellKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmKartByCellKart"; }

    qx::ui::Label* lblKol = nullptr;
    TEditNumber* edtKol0 = nullptr;
};

// The place and quantity of one outgoing place of a document row.
class TfrmKartByCellDocOutKart : public TfrmKartByCellDocIn {
public:
    explicit TfrmKartByCellDocOutKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmKartByCellDocOutKart"; }

    qx::ui::Label* lblKol = nullptr;
    TEditNumber* edtKol = nullptr;
    // An edited place keeps its part, rack and cell; only the quantity
    // changes.
    void SetPlaceEnabled(bool Enabled);
};

// The cell cards of a goods item in a section to choose one from.
class TfrmKartByCellInsertFromKart : public qx::ui::Form {
public:
    explicit TfrmKartByCellInsertFromKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmKartByCellInsertFromKart"; }

    void Setup(int IdSection, int IdLabel);
    TcsQuery qKartByCell;
    qx::db::DataSource dsKartByCell;
    TqxDBGrid* grdKartByCell = nullptr;
    qx::ui::Button *btnSelect = nullptr, *btnRefresh = nullptr, *btnPrint = nullptr, *btnExit = nullptr;
    // The list's popup: the buttons' commands.
    qx::ui::PopupMenu* ppList = nullptr;
    // "Выбор ячейки": the card under the cursor is taken and the list closes.
    void BtnSelectClick();

    // What the last choice took.
    bool Chosen = false;
    int PartSection = 0, Stellage = 0, Cell = 0;
    double KolTek = 0;

private:
    int idSection_ = 0, idLabel_ = 0;
};

class TfrmKartByCell : public qx::ui::Form {
public:
    explicit TfrmKartByCell(qx::ui::Component* owner = nullptr);
    ~TfrmKartByCell() override;
    std::string className() const override { return "TfrmKartByCell"; }

    // The section, the goods item and its stock in the card index; opens
    // the list.
    void Setup(int IdSection, int IdLabel, double KolTek);
    // Opening cell stock may be changed (the card index's right 1).
    bool MayEdit = true;
    // Before Setup: the places are cells of the reference (SprCells); the
    // list shows their code and name and the card asks one of them.
    void UseCellReference();
    // The outgoing places of one document row, kept in the document's local
    // place table Table of Local ("LOCALDOC" mode); RowKol is the row's
    // quantity.
    void SetupLocalDoc(qx::db::LocalDatabase& Local, const std::string& Table, int IdSection, int IdLabel,
                       int IdRowDoc, double RowKol);
    bool LocalDoc() const { return localRows_ != nullptr; }
    // The list shown: the cell cards, or the row's places.
    qx::db::DataSet& List();
    // Closing in "LOCALDOC" mode checks the places against the row first;
    // true when the window may close.
    bool CanClose();

    TcsQuery qKartByCell;
    qx::db::DataSource dsKartByCell;
    TqxDBGrid* grdKartByCell = nullptr;
    qx::ui::Panel* pnlButtons = nullptr;
    qx::ui::Button *btnInsert = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnRefresh = nullptr,
                   *btnPrint = nullptr, *btnExit = nullptr;
    // The list's popup: the buttons' commands with their keys.
    qx::ui::PopupMenu* ppList = nullptr;

    void BtnInsertClick();
    void BtnEditClick();
    void BtnDeleteClick();
    void BtnRefreshClick();
    // The list printed with the window's caption as its title.
    void BtnPrintClick();

    int IdSection() const { return idSection_; }
    int IdLabel() const { return idLabel_; }

private:
    // Shows the card for a new card (Id 0) or the current one.
    void editCard(bool New);
    void insertLocal();
    void editLocal();
    std::unique_ptr<qx::db::LocalTable> localRows_;
    int idRowDoc_ = 0;
    double rowKol_ = 0;
    bool cellReference_ = false;
    int idSection_ = 0;
    int idLabel_ = 0;
    double kolTek_ = 0;
    // The item had no cell card when the list was opened: the first new
    // card starts with its card-index stock.
    bool firstCard_ = false;
};
