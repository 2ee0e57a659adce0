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
#include "platform/db/DataSource.h"
#include "trade/core/Moves.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>
#include <vector>

class TEditNumber;
class TModelCalc;
class TfrmDoc;
class TShopLabel;
class TShopLabelPanelCode;
class TShopSprPrimPanelCode;
namespace qx::ui {
class Button;
class Control;
class Label;
class Panel;
} // namespace qx::ui

class TfrmDocRowKart : public TFormKart {
public:
    explicit TfrmDocRowKart(qx::ui::Component* owner = nullptr);
    ~TfrmDocRowKart() override;
    std::string className() const override { return "TfrmDocRowKart"; }

    // The rows table, standing on the row being changed.
    qx::db::DataSource datLocalDoc;
    // Quantity decimals (3 unless the opener says otherwise).
    int KolDecimals = 3;

    // ---- the document of the row (set by the opener) ------------------------------------
    Moves DocMove;
    int IdSection = 0;
    TDateTime DateDoc;
    // The document's rate (0 or less: no currency) and currency.
    double CursDoc = 0;
    int IdCurrencyDoc = 0;
    // The document's price field ("CENA_R", "LASTCENA_P", "CENAPRICE<n>").
    std::string FieldCenaInDoc;
    // The price column of the chosen counterparty (0: none).
    int KontrNPrice = 0;
    // The document has sales tax; prices and sums may be seen.
    bool IsNP = false;
    bool ShowSumma = true;
    // A copied row keeps its first price when another item is chosen.
    bool IsRowCopy = false;
    bool FromLargeKart = false;
    double ContractCena = 0, Price1FieldValue = 0, Price2FieldValue = 0;
    // The document's id (0: not yet written), the ids of rows deleted since
    // it was opened (the card adds a row it deletes), the returnable rest of
    // the row (0: no limit), whether rows may be lowered or deleted.
    int IdDoc = 0;
    // The local table of the rows (for the one-item-per-document check).
    std::string RowsTableName;
    std::vector<int>* DeletedRowIds = nullptr;
    double MaxReturnKol = 0;
    bool CanDeleteRow = true;
    // The document's calculation model (none: the button is hidden).
    TModelCalc* ModelCalc = nullptr;
    // The goods service; the program's (MainShop) when not set.
    TShopLabel* Goods = nullptr;

    // Takes the context above from the document form that opens the card.
    void TakeDocument(TfrmDoc& Form);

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

    // Shows the row: goods item, quantity, remark; the remark panel only
    // with UseDocRowPrim.
    void FormShow();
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
    TEditNumber* edtCena = nullptr;
    TEditNumber* edtSumma = nullptr;
    qx::ui::Panel* pnlCurrencyCena = nullptr;
    qx::ui::Label* lblCurrencyCena = nullptr;
    TEditNumber* edtCurrencyCena = nullptr;
    TEditNumber* edtCurrencySum = nullptr;
    qx::ui::Panel* pnlNP = nullptr;
    TEditNumber* edtNP = nullptr;
    TEditNumber* edtSummaNP = nullptr;
    TEditNumber* edtSummaWithNP = nullptr;
    qx::ui::Panel* pnlCena_R = nullptr;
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
    // The custom calculation ran at this show's activation.
    bool customCalcRun_ = false;
    // The goods service of this show when neither the opener nor the
    // program gives one.
    std::unique_ptr<TShopLabel> ownGoods_;
};

// The program's one row card, made on first use and freed with the other
// kept windows.
TfrmDocRowKart& SharedDocRowKart();
