#pragma once

// TfrmDocRowKart: the row card of a goods document, the modal dialog in
// which one row of the document form's working copy is changed. It shows
// the row's goods item (which stays), and takes the quantity and the row's
// remark: a standard remark of kind 12 picked from the remark list
// ("Справочник примечаний", kept in place under the dictionary rights) or
// any text typed in (the remark panel is shown with the setting
// ДОКУМЕНТ/UseDocRowPrim).
//
// The goods item may be chosen again (by code, from the list or by bar
// code): leaving the goods panel with another item fills its prices from the
// catalogue by the kind of movement's rules, its units and packs and the
// stock free for the row; every number edit recalculates the others when it
// is left (RecalcRowKart).
//
// The opener puts the current row of its rows table into edit or insert
// state, hands the table through datLocalDoc and the document's context
// (DocMove, DateDoc, the currency, the price field); OK writes the card's
// values into the row and closes with OK, the opener then posts it (its
// before-post computes the sums); anything else leaves the row to be
// cancelled.
//
//   TfrmDocRowKart& card = SharedDocRowKart();
//   rows.edit();
//   card.datLocalDoc.setDataSet(&rows);
//   if (card.showModal() == qx::ui::mr::Ok) rows.post(); else rows.cancel();

#include "core/data/DateTime.h"
#include "documents/forms/DocRowKartCalc.h"
#include "documents/forms/DocRowKartView.h"
#include "platform/db/DataSource.h"
#include "trade/core/Moves.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TEditNumber;
class TModelCalc;
class TfrmDoc;
class TShopLabel;
class TShopLabelPanelCode;
class TShopLabelByBatchPanelCode;
struct TDocTotals;
class TShopSprPrimPanelCode;
namespace qx::db {
class DataSet;
}
namespace qx::ui {
class Button;
class Control;
class Label;
class Panel;
} // namespace qx::ui

// What an opener hands the row card: the document form's navigator and
// row commands, the goods-selection card and the returns form fill the same
// struct. The running totals are the opener's own object, by reference.
struct TDocRowKartOpening {
    Moves DocMove;
    // The document's id (0: not yet written), section and date.
    int IdDoc = 0;
    int IdSection = 0;
    TDateTime DateDoc;
    // Goods categories allowed in the document (comma list; empty: all),
    // the goods registry's rights code.
    std::string CategoryList;
    int GoodsRightsId = 0;
    // Goods fields holding a reference id; batch-card fields copied into the
    // row's "LabelByBatch_" fields.
    std::vector<std::string> LookupFields, BatchFields;
    // Ids of the rows deleted since the document was opened (the card adds a
    // row it deletes); the returnable rest of the row (0: no limit).
    std::vector<int>* DeletedRowIds = nullptr;
    double MaxReturnKol = 0;
    // The document's price field ("CENA_R", "LASTCENA_P", "CENAPRICE<n>").
    std::string FieldCenaInDoc;
    // The document's rate (0 or less: no currency), currency, its code and
    // the decimals of its prices and sums.
    double CursDoc = 0;
    int IdCurrencyDoc = 0;
    std::string CurrencyCode;
    int CurrencyExactSum = 2;
    // The document has sales tax; prices and sums may be seen.
    bool IsNP = false;
    bool ShowSumma = true;
    // The document's calculation model (none: the button is hidden), its id
    // and the button's mode (0 hidden; 1 shown, no tab stop; 2 a tab stop and
    // a failed calculation keeps the card open; 3 as 2, focused at show).
    TModelCalc* ModelCalc = nullptr;
    int IdModelCalc = 0;
    int ModelCalcMode = 1;
    // The document's running totals (none: the opener recounts them).
    TDocTotals* Totals = nullptr;
    // Opened from the goods-selection card; the quantity proposed for a new
    // row (a weighed bar code); the row's batch card.
    bool FromLargeKart = false;
    double DefaultKol = 0;
    int IdLabelByBatch = 0;
    double ContractCena = 0, Price1FieldValue = 0, Price2FieldValue = 0;
    // A copied row keeps its first price when another item is chosen.
    bool IsRowCopy = false;
    // The price column of the chosen counterparty (0: none).
    int KontrNPrice = 0;
    // The local table of the rows (for the one-item-per-document check).
    std::string RowsTableName;
    // The document form's rules: rows may be lowered or deleted, quantities
    // and sums changed by row; the goods panel may be used.
    bool CanDeleteRow = true;
    bool KolEditedByRow = true;
    bool SummaEditedByRow = true;
    bool GoodsPanelEnabled = true;
    // The document form lets its document change (else OK does nothing).
    bool LetDocChange = true;
    // The rows get VAT; the goods field marking a fixed price (bonus rule).
    bool CalcNDS = false;
    std::string FixedPriceFieldName;
    // The document form's goods columns of the rows and their goods tables.
    std::vector<std::string> LabelFields, AdditionTables;
    // The document's header (the department number formula reads it).
    const qx::db::DataSet* Header = nullptr;
    // Takes a written row's goods out of their storage cells (the document
    // form's own distribution); none: nothing is done.
    std::function<void(int IdRow, int IdLabel, double Kol)> CellOut;
    // Puts an incoming row's goods into storage cells (the kinds that edit
    // places as rows are written); none: nothing is done.
    std::function<void(int IdRow, int IdLabel)> CellIn;
};

class TfrmDocRowKart : public TFormKart, public TDocRowKartOpening {
public:
    explicit TfrmDocRowKart(qx::ui::Component* owner = nullptr);
    ~TfrmDocRowKart() override;
    std::string className() const override { return "TfrmDocRowKart"; }
    // Enter without a goods item is refused before the card's own rules.
    void keyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift) override;

    // The rows table, standing on the row being changed.
    qx::db::DataSource datLocalDoc;
    // Quantity decimals when the item's category sets none.
    int KolDecimals = 3;
    // The goods service; the program's (MainShop) when not set.
    TShopLabel* Goods = nullptr;

    // Takes the context above from the document form that opens the card.
    void TakeDocument(TfrmDoc& Form);
    // Shows the card modally on the current row of Rows (in insert or edit
    // state) with what Opening says. A row left in insert or edit state is
    // cancelled afterwards, and the per-opening flags are reset. True when
    // the row was written or deleted.
    bool Open(const TDocRowKartOpening& Opening, qx::db::DataSet& Rows);

    // ---- working state -----------------------------------------------------------------
    bool IsShown = false;
    std::string CodeOnEnter;
    double LargeKoef = 0, RowKol = 0;
    double KolFree = 0, KartKolTek = 0, KolReserve = 0;
    bool TakesCatalogPrice = false;
    double ItemCenaR = 0;
    // The item's markups (corridor Nacenka1..Nacenka2).
    double ItemNacenka = 0, ItemNacenka1 = 0, ItemNacenka2 = 0;
    // The row as the card was shown.
    double OldRowKol = 0, OldRowCena = 0;
    int OldRowIdLabel = 0;
    double OldRowSumma = 0, OldRowSummaPrice = 0, OldRowSummaV = 0, OldRowSummaNac = 0, OldRowSummaNDS = 0;
    // edtKol when the show was complete.
    double KolShown = 0;
    // What OK does with storage cells after writing: 0 nothing, 1 the row
    // out of its cells, 2 the cell editor for the row.
    int CellAction = 0;
    // What the card shows for this row (decided at show, the units again
    // when another goods item is chosen).
    TRowKartView View;

    // Shows the row: the view decided by RowKartView, the row's values, the
    // goods choice and stock, a shipped row read-only with its warning.
    void FormShow();
    // Lays the controls out for a font size (the show calls it last).
    void ReSizeByFont(int Size);
    // Clears the per-opening flags and enables what the show disabled.
    void FormClose();
    // Enter without a chosen goods item is refused (and swallowed).
    void FormKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    // Reaching OK presses it when the kind says AUTOPRESSBUTTONOK.
    void BtnOk1Enter();
    // Runs WriteData and closes with OK; false, told and the card left open,
    // when a check refuses or the writing fails.
    bool BtnOk1Click();
    // Checks the row (RowKartChecks) and writes it: a quantity of 0 deletes
    // an edited row; otherwise the card's values go into the row, its
    // reservation is written and the row is posted (the document form's
    // before-post computes it and reports it to the cash devices). A post
    // that fails takes the reservation back to what it was. True also when
    // the rows table is not being edited.
    bool WriteData(bool UpdateTotals, bool& RowDeleted);
    // Adds the weight on the workstation's scale to the quantity (0, with
    // the scale's box, when there is none or it fails).
    void AddScaleWeight();

    // The goods panel was entered: remembers its code.
    void pnlLabelEnter();
    // The goods panel was left (or a code set): the goods choice.
    void pnlLabelExit();
    // Recalculates the edits after Sender was left.
    void RefreshForm(RowKartSender Sender);
    // The stock free for the row and its line.
    void CalcKolTek();
    // "&Калькуляция параметров": the model's dialog and calculation for the
    // row; its DOC.KOL and DOC.CENA go into the edits (the row itself and
    // the totals change only at OK).
    bool btnModelCalcClick();
    // "Расчет стоимости": the stored script CUSROMDOCROWKART, function
    // SHOWKART, prices the row through the constants DOCROWKOL, DOCROWCENA,
    // DOCROWCENAPRICE and DOCROWSUMMA; a result other than 1 cancels the
    // card. Its first parameter refers to the card while the call runs.
    int btnCustomCalcClick();
    // The item's category is listed for the custom calculation (and the card
    // is not opened from the goods-selection card).
    bool UsesCustomCalc() const;

    qx::ui::Panel* Panel4 = nullptr;
    qx::ui::Label* Label4 = nullptr;
    TShopLabelPanelCode* pnlLabel = nullptr;
    // With batch accounting: the row's batch card.
    TShopLabelByBatchPanelCode* pnlLabelByBatch = nullptr;
    // The input area between the goods and the buttons.
    qx::ui::Panel* Panel2 = nullptr;
    qx::ui::Label* lblKartTemp = nullptr;
    qx::ui::Label* pnlKolFree = nullptr;
    qx::ui::Panel* pnlKol = nullptr;
    qx::ui::Label* lblInputKol = nullptr;
    TEditNumber* edtKolLarge = nullptr;
    qx::ui::Label* lblEdLarge = nullptr;
    TEditNumber* edtKol = nullptr;
    qx::ui::Label* lblEd = nullptr;
    qx::ui::Label* lblKol = nullptr;
    qx::ui::Panel* pnlCena = nullptr;
    qx::ui::Label* lblCena1 = nullptr;
    TEditNumber* edtCena = nullptr;
    qx::ui::Panel* pnlSum = nullptr;
    qx::ui::Label* lblSum = nullptr;
    TEditNumber* edtSumma = nullptr;
    qx::ui::Panel* pnlCurrencyCena = nullptr;
    qx::ui::Label* lblCurrencyCena = nullptr;
    TEditNumber* edtCurrencyCena = nullptr;
    qx::ui::Panel* pnlCurrencySum = nullptr;
    qx::ui::Label* lblCurrencySum = nullptr;
    TEditNumber* edtCurrencySum = nullptr;
    qx::ui::Panel* pnlNP = nullptr;
    TEditNumber* edtNP = nullptr;
    TEditNumber* edtSummaNP = nullptr;
    TEditNumber* edtSummaWithNP = nullptr;
    qx::ui::Panel* pnlCena_R = nullptr;
    qx::ui::Label* Label7 = nullptr;
    qx::ui::Label* lblCena2 = nullptr;
    qx::ui::Label* Label8 = nullptr;
    qx::ui::Label* Label10 = nullptr;
    TEditNumber* edtNacenka = nullptr;
    TEditNumber* edtCena_all = nullptr;
    TEditNumber* edtSumma_nac = nullptr;
    TEditNumber* edtSumma_all = nullptr;
    qx::ui::Panel* pnlInputPrim = nullptr;
    qx::ui::Label* Label12 = nullptr;
    TShopSprPrimPanelCode* pnlPrim = nullptr;
    qx::ui::Panel* Panel3 = nullptr;
    qx::ui::Button* btnModelCalc = nullptr;
    qx::ui::Button* btnCustomCalc = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;

private:
    // The focus moves only while the card is on screen.
    static void focusIfCan(qx::ui::Control* C);
    TShopLabel& goods();
    TRowKartEdits edits() const;
    void setEdits(const TRowKartEdits& Values);
    TEditNumber* editOf(RowKartSender Sender) const;
    // The item's catalogue prices into the edits (a new or changed item).
    void fillCatalogPrices(int IdLabel, int IdCategory);
    void showUnits(int IdLabel, int IdCategory);
    // After writing: the model calculated for the row (false: its error
    // keeps the card open in mode 2), the row written again with what the
    // model's script gave; the storage cells by CellAction.
    bool modelStepAfterWriting(qx::db::DataSet& Row, bool& Deleted);
    void cellsAfterWriting(qx::db::DataSet& Row);
    // The price-list price, its column and discount of the written row.
    void writePriceListPrice(qx::db::DataSet& Row, int IdLabel);
    // The view's context for the row and the item now chosen.
    TRowKartViewContext viewContext(int IdLabel) const;
    TRowKartViewSettings viewSettings() const;
    // Applies the view: fonts, visibility, enabling, captions, decimals,
    // tab order; the units part alone when another item is chosen.
    void applyView();
    void applyUnitsView();
    // The custom calculation ran at this show's activation.
    bool customCalcRun_ = false;
    // The goods service of this show when neither the opener nor the
    // program gives one.
    std::unique_ptr<TShopLabel> ownGoods_;
};

// What the document form hands the row card about its document.
TDocRowKartOpening DocRowKartOpeningOf(TfrmDoc& Form);

// The program's one row card, made on first use and freed with the other
// kept windows.
TfrmDocRowKart& SharedDocRowKart();
