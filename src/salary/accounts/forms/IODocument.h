#pragma once

// `TfrmIODocument` "Документ на начисление/удержание": one document of
// accruals or deductions of a pay period, viewed, edited or made new: its
// header (number, date, kind, the accrual or deduction, note) and its rows,
// one per employee card of the period, kept in a local table of the
// workstation until "Ok" writes the header and the differences back in one
// transaction, marking every account a changed row belongs to as not
// calculated.
//
//   auto* w = app().createForm<TfrmIODocument>("frmIODocument");
//   w->Mode = TIODocumentMode::New; w->IdSeason = 12; w->IdReestr = 4502;
//   if (w->showModal() == mr::Ok) newId = w->IdDoc;

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "salary/accounts/SalaryAccountsScreen.h"

#include <map>
#include <string>

class TqxDBGrid;
class TqxInsertRecord;
class TqxCombobox;
class TcsPanelCode;
class TcsPanelFewCode;
class TEditDate;
class TfrmPersonalAccountKart;
class TfrmIODocumentPacketInput;
class TShopNavigator;
class TSprPopup;
namespace qx::db {
class LocalDatabase;
}
namespace qx::ui {
class Button;
class Edit;
class Label;
class MenuItem;
class Panel;
class ToolButton;
} // namespace qx::ui

// What a save writes of the header.
struct TIODocumentHeader {
    int IdDoc = 0;
    int IdSeason = 0;
    bool IsNew = false;
    std::string NDoc, Prim, DivisionList;
    TDateTime DateDoc;
    int IdInOut = 0;
};

// A row of the document as a save compares it: what the window writes of
// it, as the window read it from the server or as it holds it now.
struct TIODocumentRow {
    int IdInOut = 0, IdSheetColumn = 0, IdEmpKartBySeason = 0, SheetTypeTime = 0;
    Currency Summa, Percent, Percent1, EndSum, SheetTime;
    // The empty date for none.
    TDateTime DateCalc;
    bool operator==(const TIODocumentRow&) const = default;
};
// The stored rows the window read, by id.
using TIODocumentRowsRead = std::map<int, TIODocumentRow>;

// Writes the header and the rows of the local table against the header
// (HeaderRead: its stored fields) and the rows (Read) the window read: a
// read row the window dropped is deleted, one it changed rewritten, a new
// one inserted, the accounts of all of them marked not calculated; a read row the window left as it was is not written, so
// that what another workstation wrote to it since stands, and a row that
// came meanwhile stays. A row the window changed or dropped, and a stored
// document's header, must still be stored as read ("Документ изменен на
// другой рабочей станции"); a stored document must still be there and
// open, its header locked for the save.
// The action logged (2 new, 1 changed). One transaction: false with Error
// and nothing written.
bool SaveIODocument(const TIODocumentHeader& Header, const TIODocumentHeader& HeaderRead,
                    const TIODocumentRowsRead& Read, qx::db::LocalDatabase& Local, const std::string& LocalTable,
                    int IdReestr, std::string& Error);

class TfrmIODocument : public qx::ui::Form {
public:
    explicit TfrmIODocument(qx::ui::Component* owner = nullptr);
    ~TfrmIODocument() override;
    std::string className() const override { return "TfrmIODocument"; }

    // ---- what the opener sets ----------------------------------------------------------
    TIODocumentMode Mode = TIODocumentMode::View;
    int IdDoc = 0;
    int IdSeason = 0;
    int IdInOutGroup = 0;
    int IdReestr = 4502;
    bool IsReadOnly = false;
    std::string TablePrefix;

    // ---- state -------------------------------------------------------------------------
    std::string LocalTableName;
    // The stored header and rows as the window read them.
    TIODocumentHeader HeaderRead;
    TIODocumentRowsRead RowsRead;
    std::string DivisionList;
    TDateTime DateBeginSeason, DateEndSeason;

    TcsBDEQuery qDocumentIO;
    qx::db::DataSource dsDocumentIO;
    qx::ui::Edit *edtNDoc = nullptr, *edtPrim = nullptr;
    TEditDate* dtpDateDoc = nullptr;
    TqxCombobox* cmbType_IO = nullptr;
    qx::ui::Label *lblType_IO = nullptr, *lblIO = nullptr;
    TcsPanelCode* pnlIO = nullptr;
    TcsPanelFewCode* pnlDivision = nullptr;
    TqxDBGrid* grd = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    TShopNavigator* nav = nullptr;
    // The navigator's buttons of the window's commands.
    qx::ui::ToolButton *btnInsert = nullptr, *btnDelete = nullptr, *btnEdit = nullptr, *btnRefresh = nullptr,
                       *btnPrint = nullptr, *btnPreview = nullptr, *btnExit = nullptr;
    qx::ui::Button *BtnOk = nullptr, *BtnCancel = nullptr;
    qx::ui::Edit *edtDivisionName = nullptr, *edtPostName = nullptr, *edtRate = nullptr, *edtTariff = nullptr;
    TfrmPersonalAccountKart* RowCard = nullptr;
    TSprPopup* ppp = nullptr;
    qx::ui::MenuItem *itemPacketInsert = nullptr, *itemPacketInput = nullptr, *itemPacketDelete = nullptr;
    // The packet input window, made on first use.
    TfrmIODocumentPacketInput* PacketInput = nullptr;

    void FormShow();
    void LoadDocument();
    void MakeColumns();
    void TitleColumns();
    // The bottom boxes from the current row.
    void ShowRowCard();
    void cmbType_IOChange();
    void RefreshForm();
    // One row through the entry card (Insert: a new one).
    void EditRow(bool Insert);
    void navBtnDelete();
    // The marked rows: one sum, percents, time and date for all of them
    // through the entry card (Shift+Enter), or deleted (Ctrl+Del).
    void itemPacketInputClick();
    // The period's employees in the packet input window: rows of the
    // document's kind added, removed or edited in the local table.
    void itemPacketInsertClick();
    void itemPacketDeleteClick();
    bool CheckHeader();
    bool SaveDocument();
    void BtnOkClick();
    void navBtnPreview();

private:
    qx::db::LocalDatabase* local_ = nullptr;
    bool saved_ = false;
    void reopenRows(int Id);
    void prepareCard(bool Employee);
};

// Puts the window into the accounts' screen (modal); true on OK.
bool ShowIODocumentWindow(TIODocumentMode Mode, int IdSeason, int IdDocument, int IdInOutGroup, int SectionCode,
                          bool ReadOnly, const std::string& ArcPrefix, int& NewId);
