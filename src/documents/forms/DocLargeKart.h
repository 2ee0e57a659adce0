#pragma once

// TfrmDocLargeKart: the goods-selection card. A large, maximised window over
// the goods catalogue in which many rows of a document are picked at once. It
// works on the local rows table of the document that opened it and never
// writes the document itself: the opener hands it the kind of movement, the
// section, the rows table and the running totals (TLargeKartOpening), shows
// it modally and takes the totals back.
//
//   TLargeKartOpening o;
//   o.Opener = TLargeKartOpener::Document;
//   o.DocMove = move; o.IdSection = 10; o.DocTable = document.LocalTable();
//   o.Totals = ...;                       // the document's running totals
//   TfrmDocLargeKart* card = SharedLargeKart(o.IdSection);
//   card->ShowLargeKart(o);               // o.Totals, o.IdLabelToLocate back
//
// The logic of the card's set-up (price kinds offered, column names per mode,
// layout names, the close decision, the caption) is in plain functions here,
// so that it is tested without the window.

#include "core/data/Currency.h"
#include "core/data/csDBQuery.h"
#include "documents/forms/DocLargeKartCash.h"
#include "documents/forms/DocLargeKartQuery.h"
#include "goods/GoodsUserFieldLists.h"
#include "platform/db/DataSource.h"
#include "platform/value/DateTime.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "ui/base/IBarCodeEvent.h"
#include "platform/ui/Form.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class TShop;
class TFormLayout;
class TqxIncrementalSearch;
class TOpenDocForm;
class TOpenDocFormScope;
class TfrmMovesKart;
class TfrmImage;
class TShopLabelPanelCode;
class TqxContextSearch;
class TDBNavigator1;
class TqxDBGrid;
class TqxInsertRecord;
class TcsListButtons;
namespace qx::db {
class DataSet;
class LocalTable;
}
namespace qx::ui {
class Button;
class DockPanel;
class DockSite;
class FloatDockSite;
class CheckBox;
class NumberEdit;
class RadioGroup;
class ComboBox;
class MenuItem;
class PopupMenu;
class Label;
class Panel;
class Splitter;
class Timer;
class ToolBar;
class ToolButton;
class Edit;
class Button;
} // namespace qx::ui

// ---- rules of the card's set-up ------------------------------------------------------------

// One kind of price the card offers: its caption and its code ("LASTCENA_P",
// "CENA_R", "CENAPRICE<n>").
struct TLargeKartPriceKind {
    std::string Caption;
    std::string Code;
    bool operator==(const TLargeKartPriceKind&) const = default;
};

// The kinds offered by the price-kind combo. ListOption is the kind's
// LISTTYPECENAFORSELECT: each code is looked for framed by commas, so a list
// must be framed itself; empty offers the last purchase price and then every
// price-list column when the group has price kinds (KindCena non-zero), else
// the accounting price. PriceColumnNames are the group's price-list columns,
// column 1 first.
std::vector<TLargeKartPriceKind> LargeKartPriceKinds(const std::string& ListOption, int KindCena,
                                                     const std::vector<std::string>& PriceColumnNames);
// The index of Code among Kinds (case ignored), -1 when it is not offered.
int LargeKartPriceKindIndex(const std::vector<TLargeKartPriceKind>& Kinds, const std::string& Code);

// The column names of the goods query by mode.
struct TLargeKartFields {
    std::string FieldPrefix, LabelPrefix, BatchPrefix;
    std::string FieldId, FieldIdLabel, FieldCode, FieldName, FieldKolTek, FieldStatus;
    // The key column of the rows table that matches FieldId, and the index
    // of the rows table.
    std::string FieldIdInDoc, DocIndex;
    bool operator==(const TLargeKartFields&) const = default;
};
// Cell mode with an outgoing kind takes the goods of the cells; otherwise
// TypeKart decides: 0 goods, 1 stock cards, 2 stock by batch, 3 batches.
TLargeKartFields LargeKartFieldNames(bool IsByCell, const std::string& TypeMove, int TypeKart);

// The name under which the goods grid's layout is kept per user.
std::string LargeKartLayoutName(bool IsByCell, const Moves& Move, bool GoodsAndPricesFromContract);

// What closing the card does before the answer of the user.
struct TLargeKartCloseCase {
    // The close comes from the window (not a direct call of the close).
    bool FromWindow = true;
    bool UseQuickInterface = false;
    int TotalCountRow = 0;
    bool DocFormVisible = false;
    // No cash register, or a connected one.
    bool CashReady = true;
};
// True when the card asks "Сохранить изменения в документе ?" first.
bool LargeKartAsksOnClose(const TLargeKartCloseCase& Case);

// The answers of that question (AnyDialog's button order).
enum class TLargeKartCloseAnswer { Yes, No, Cancel };
struct TLargeKartCloseAfter {
    bool Close = false;
    // The warning shown when the card stays open, empty when none.
    std::string Warning;
};
// "Да" completes (Complete answers whether no rows remain after it); "Нет"
// closes unless the cash restriction forbids leaving a document that has
// rows; "Отмена" keeps the card open.
TLargeKartCloseAfter LargeKartCloseAfterAnswer(TLargeKartCloseAnswer Answer, const std::function<bool()>& Complete,
                                               bool RestrictNotEmptyExit, bool DocHasRows);

// The card's caption from the opener's one and the search and filter state.
struct TLargeKartCaptionState {
    std::string BaseCaption;
    int AnalogLabelId = 0;
    bool SearchActive = false;
    std::string SearchString;
    // The search field and the caption of its column ("" when none found).
    std::string SearchField, SearchColumnCaption;
    bool FilterActive = false;
    std::string FilterCaption;
};
std::string LargeKartCaption(const TLargeKartCaptionState& State);

// ---- opening -------------------------------------------------------------------------------

enum class TLargeKartOpener { Document, CellMovement, ProductionRecipe };

// The running totals of a document that travel into the card and back.
struct TLargeKartTotals {
    Currency TotalSumma, TotalSummaV, TotalSummaNDS, TotalSummaNac;
    int TotalCountRow = 0;
    double TotalKol = 0, TotalInputKolLarge = 0, TotalInputKol = 0, TotalWeight = 0, TotalVolume = 0;
    int LastNRow = 0;
    // Each row's quantity times its list price, rounded as a receipt sum.
    Currency TotalSummaPrice;
    bool operator==(const TLargeKartTotals&) const = default;
};

// The next new document a quick-input entry moves the card to.
struct TLargeKartNextDoc {
    qx::db::LocalTable* Table = nullptr;
    int IdDoc = 0;
    TDateTime DateDoc;
    // The discount the next document starts with (kinds whose discount
    // comes from the counterparty's reference: its default counterparty's).
    double PercentDiscount = 0;
};

// What an opener hands the card and what it takes back.
struct TLargeKartOpening {
    TLargeKartOpener Opener = TLargeKartOpener::Document;
    Moves DocMove;
    Opers DocOpers;
    Shops DocShop;
    int IdSection = 0;
    int GoodsRightsId = 0;
    // The bar code's expression in the goods query ("L.BARCODE" when empty).
    std::string BarCodeFieldName;
    int IdSectionIn = 0;
    std::string SectionInName;
    std::string CategoryWhere, CategoryList;
    bool IsBack = false;
    bool IsCalcMode = false;
    bool IsByCell = false;
    int IdPartSectionFilter = 0, IdStellageFilter = 0, IdCellFilter = 0;
    // The local rows table the card works on (the opener's).
    qx::db::LocalTable* DocTable = nullptr;
    TDateTime DateDoc;
    TLargeKartTotals Totals;
    // The document's price kind and price-list column.
    std::string CenaFieldName, PriceListField;
    // Goods and prices both come from a contract.
    bool GoodsAndPricesFromContract = false;
    bool ShowSumma = true;
    std::function<bool()> LetDocChange;
    bool KolEditedByRow = true, SummaEditedByRow = true;
    int IdDoc = 0;
    bool IsNP = false;
    // The kind's goods filter as evaluated by the opener (its variables
    // bound); none: the kind's filter text as it stands.
    std::optional<TSqlCondition> GoodsFilter;
    std::function<bool()> CanDeleteRow;
    std::vector<int>* DeletedRowIds = nullptr;
    // Goods-group buttons (name=id) and the chosen group.
    std::vector<std::string> GroupButtons1, GroupButtons2;
    // The opener's form is visible (the quick interface hides it).
    bool DocFormVisible = true;
    std::string Caption;
    // "Да" of the closing question: completes the document as F10 does;
    // true when no rows remain. None: the document stays.
    std::function<bool()> CompleteDocument;
    // Another price kind chosen in the card (its position in the list): the
    // document follows it and gives back its price field and running
    // totals; false when it did not change.
    std::function<bool(int Index, std::string& CenaFieldName, TLargeKartTotals& Totals)> PriceKindChanged;

    // The document's currency and rate (0: the base currency), the
    // counterparty's price column (0: none), the rows' weight and volume
    // fields ("Label_..."; empty: not counted) and the header the department
    // number of a receipt row is computed from.
    int IdCurrencyDoc = 0;
    double CursDoc = 0;
    int KontrNPrice = 0;
    std::string WeightField, VolumeField;
    const qx::db::DataSet* DocHeader = nullptr;
    // After a completion: the next new document of the entry, none when the
    // entry ends with the completed one (the card then closes).
    std::function<std::optional<TLargeKartNextDoc>()> NextDocument;
    // The row card over the current row of Rows (in edit or insert state);
    // true on OK, Totals then the document's.
    std::function<bool(qx::db::LocalTable& Rows, TLargeKartTotals& Totals)> EditRow;
    // "Смена пользователя": the opener's temporary user logged in or out;
    // the name of the user whose rights are added now ("" for none).
    std::function<std::string()> TempUser;
    // "ККМ. Открытие денежного ящика": none when the workstation's register
    // and the user's right do not allow it (the item is then hidden).
    std::function<bool()> OpenDrawer;
    // The document's discount: the note shown instead of it, the form's VAT
    // flag, the counterparty's name (empty: none chosen), the choice of a
    // client discount through the form's counterparty (UseSkidka 3; false
    // when none was chosen) and the discount chosen in the card handed to
    // the form.
    std::string DiscountNote;
    bool CalcNDS = false;
    std::function<std::string()> CounterpartName;
    std::function<bool(int& NPrice, double& Percent)> ChooseClientDiscount;
    std::function<void(int NPrice, double Percent)> DiscountChosen;
    // The form's "Установить скидку по отмеченным" (its discount dialog) over
    // the rows the card shows; none: the card does not offer it.
    std::function<bool()> HandDiscount;

    // ---- taken back -------------------------------------------------------------------
    int IdLabelToLocate = 0;
    bool IsRowsChanged = false;
};

// The document form's hand-over: the caption of the card.
std::string LargeKartDocCaption(const std::string& DocCaption, const std::string& SectionName,
                                const std::string& UserName);
// The bar code's expression for a kind: "L." + BARCODEFIELDNAMEFORSEARCH
// when set (kept when it already begins "L."), else "L.BARCODE".
std::string LargeKartBarCodeField(const Moves& Move);

// ---- the card -------------------------------------------------------------------------------

class TfrmDocLargeKart : public qx::ui::Form, public IBarCodeEvent {
public:
    explicit TfrmDocLargeKart(qx::ui::Component* owner = nullptr);
    ~TfrmDocLargeKart() override;
    std::string className() const override { return "TfrmDocLargeKart"; }

    // Takes the opener's state, shows the card modally and hands back the
    // totals, IdLabelToLocate and IsRowsChanged. The modal result.
    int ShowLargeKart(TLargeKartOpening& Opening);

    // ---- state ---------------------------------------------------------------------------
    TShop* Shop = nullptr;
    Moves DocMove;
    Opers DocOpers;
    Shops DocShop;
    int IdSection = 0;
    int IdSectionIn = 0;
    std::string SectionInName;
    TDateTime DateDoc;
    std::string CategoryList, CategoryWhere;
    int GoodsRightsId = 0;
    std::string CenaFieldName, PriceListField;
    bool IsBack = false, IsByCell = false, IsCalcMode = false;
    int IdPartSectionFilter = 0, IdStellageFilter = 0, IdCellFilter = 0;
    bool IsRowsChanged = false;
    int IdLabelToLocate = 0;
    TLargeKartTotals Totals;
    std::string BaseCaption;
    int MoveSign = -1;
    TLargeKartFields Fields;
    std::string BackFieldSuffix;
    std::string PayListOfMove;
    std::string BarCodeFieldName = "L.BARCODE";
    std::vector<std::string> PriceKindCodes;
    std::string Price1FieldName;
    std::string SearchString;
    bool SearchActive = false;
    std::string FilterText, FilterCaption;
    bool FilterActive = false;
    TSqlCondition Filter;
    int IdGroup = -1;
    // The price column of LabelCena shown and whether it is shown.
    std::string PriceColumn;
    bool ShowPriceColumn = false;
    int AnalogLabelId = 0;
    bool ShowKolTekScladIn = false;
    bool GoodsAndPricesFromContract = false;
    bool DocFormVisible = true;
    std::function<bool()> CompleteDocument;
    // The layout loaded into the goods grid and its user (0: none yet).
    std::string LayoutName;
    int IdUserLabelGrid = 0;
    // How often the goods query was opened (the retry counts twice).
    int LabelQueryOpens = 0;

    // ---- controls ------------------------------------------------------------------------
    qx::ui::ToolBar* dxBar = nullptr;
    qx::ui::ToolButton* btnSearchInFiltr = nullptr;
    qx::ui::ToolButton* btnShowOnlyOstatki = nullptr;
    qx::ui::ComboBox* cmbTypeCena = nullptr;
    qx::ui::ToolButton* btnAnalog = nullptr;
    qx::ui::ToolButton* btnShowGroup = nullptr;
    qx::ui::ToolButton* btnDEFICIENCY = nullptr;
    qx::ui::ToolButton* btnMoves = nullptr;
    qx::ui::ToolButton* btnImage = nullptr;
    qx::ui::Label* lblSkidkaSpr = nullptr;
    qx::ui::ToolButton* btnRunScript = nullptr;
    qx::ui::ToolButton* btnRunScript2 = nullptr;
    qx::ui::ToolButton* btnAssist = nullptr;
    qx::ui::Label* btnTime = nullptr;
    qx::ui::Panel* pnlGridLabel = nullptr;
    TqxDBGrid* grdLAbel = nullptr;
    qx::ui::Splitter* Splitter1 = nullptr;
    qx::ui::Panel* pnlLabel = nullptr;
    qx::ui::Panel* pnlBottom = nullptr;
    qx::ui::Edit* edtIncrementalSearch = nullptr;
    qx::ui::Label* lblSumma = nullptr;
    qx::ui::Label* lblSumma_nac = nullptr;
    qx::ui::Label* lblSummaV = nullptr;
    qx::ui::Label* lblSumma_All = nullptr;
    qx::ui::Label* lblRow = nullptr;
    qx::ui::Panel* pnlBottom2 = nullptr;
    qx::ui::Panel* pnlKoltekScladIn = nullptr;
    qx::ui::Label* lblScladIn = nullptr;
    qx::ui::Panel* pnlItog = nullptr;
    qx::ui::Timer* TimerShowInfo = nullptr;
    qx::ui::Timer* TimerShowTime = nullptr;

    // The goods list and the document's rows.
    TcsQuery qLabel;
    qx::db::DataSource datLabel;
    qx::db::LocalTable* tblDoc = nullptr;
    qx::db::DataSource datDoc;

    // ---- operations -----------------------------------------------------------------------
    // The columns of the goods grid for the mode and the settings.
    void MakeGridColumns();
    // Text handlers of the goods query's placeholder columns.
    void LabelAfterOpen();
    // The document's quantity and price per goods key (FieldIdInDoc), read
    // from the rows table after every change of it, so that painting a
    // screen of goods looks nothing up.
    struct TDocRowValue {
        double Kol = 0;
        double Cena = 0;
    };
    std::map<int64_t, TDocRowValue> DocRowMap;
    void RebuildDocRowMap();
    // The rows grid under the goods (kinds with SHOWDOCROWINDOCLARGEKART).
    void ShowDocRowGrid();
    void ClearGridDocRow();
    bool GridDocRowKeyDown(qx::ui::KeyCode Key, qx::ui::ShiftState Shift);
    TqxDBGrid* GridDocRow = nullptr;
    std::string DocRowLayoutName;
    int IdUserDocRowGrid = 0;
    // The totals bar.
    void DrawItogPanel();
    void RefreshItogPanel();
    bool IsItogPanelDrawn = false;
    // The register's most receipt lines (0: no limit); the fiscal register's
    // by default.
    std::function<int()> MaxCheckRows;
    bool ShowSumma = true;
    bool ShowOnlyMainColumns = false;
    double DiscountPercent = 0;
    std::string PriceFormat = "0.00";
    int PriceDigits = 2;
    // The goods statement of the card's state; true when the statement or
    // its values changed (the query is then closed, and opened again with
    // Reopen).
    bool InitQuery(bool Reopen);
    TLargeKartQueryState QueryState() const;
    // The columns left out of the sort menu and the sort replacements.
    void SetSortFields();
    void qLabelBeforeOpen();
    // F1/F2/F3 and the sort menu: the goods sorted by a column (nothing is
    // read again when that sort is already in place).
    void SortBy(const std::string& Field);
    // The navigator's refresh: read again, the same goods item kept.
    void RefreshLabels();
    // How often the statement's text was replaced.
    int StatementChanges = 0;
    // Opens the goods query; a failing first open is retried once after a
    // connection check and a reset of the user's layout of the grid.
    void OpenLabelQuery();
    void RefreshFormCaption();
    void RefreshSumma();
    // The current goods row's goods id, 0 when none.
    int CurrentIdLabel() const;
    // A scanned code: logged (a discount card's masked and otherwise
    // ignored), its goods item found (a weight code by its item part) and,
    // with USEAUTOSELECTBYBARCODE, added: the weight of a weight code, else
    // the kind's default quantity or 1. Several goods of one code in cash
    // mode with KPM_StopInSomeLabel add nothing (LastScanStopped).
    void BarCodeEvent(std::string& BarCode) override;
    bool LastScanStopped = false;

    // ---- adding quantities ----------------------------------------------------------------
    // Adds Kol of the goods item under the cursor to the document's rows
    // (merged into its row or a new row); false, with at most one warning,
    // when refused. Refresh redraws the totals.
    bool Plus_1(bool Refresh, double Kol);
    // Space: 1 of the item, then the next goods row.
    void itemAutoKolSpaceClick();
    void grdLabelDblClick();
    // Opened by a move between storage places: Enter, Space or a double
    // click make the goods row a move row (an outgoing input takes the
    // place and its whole stock as the source) and hand it to the move's
    // row card; a row the card does not confirm is taken out again.
    bool CellMoveInput = false;
    bool CellMoveRow();
    // The item under the cursor may be added by Space or double click.
    bool AddsDirectly();
    bool RedStockForbidden() const;
    double FreeKolOf(int IdLabel, double& KolTek) const;
    // The undo log: "IdRow,IdLabel,IdLabelByBatch,added,Summa" per addition.
    std::vector<std::string> KolUndoList;
    int IdLastLabel = -1;
    // What the opener's form allows.
    std::function<bool()> LetDocChange;
    bool KolEditedByRow = true, SummaEditedByRow = true;
    int IdDoc = 0;
    bool IsNP = false;
    std::optional<TSqlCondition> GoodsFilter;
    std::vector<std::string> GroupButtons1, GroupButtons2;

    // "Авто-списание количества": the listed goods get their amounts in one
    // operation; false when refused, cancelled or taken back after a failure.
    bool itemKolAllClick();
    qx::ui::MenuItem* itemKolAll = nullptr;

    // ---- cash desk -------------------------------------------------------------------------
    // The payment hot keys of the kind (under "ККМ. Печать чека по видам
    // оплаты"); "Завершить документ" shows when there are none.
    void ChangeIdMoves();
    // A payment hot key: the document is completed with its payment kinds.
    bool PayHotKeyPressed(const std::string& HotKey);
    std::vector<TLargeKartPayHotKey> PayHotKeys;
    int IdMovesPayHotKeys = 0;
    qx::ui::PopupMenu* ppp = nullptr;
    qx::ui::MenuItem* itemKKM_PrintChekByPay = nullptr;
    qx::ui::MenuItem* itemSaveDoc = nullptr;
    // The goods list's navigator by the user's rights (and the bar shown
    // by them).
    void CheckUserRights();
    TLargeKartNavigator Navigator;
    // The rows grid has the focus (set by its enter and exit, before the
    // rights are looked at again).
    bool RowsGridActive = false;
    // The marks of the goods list (Space, Ctrl+A, Ctrl+D while Space does
    // not add a unit).
    TqxInsertRecord* csInsertRecord1 = nullptr;
    // "Удаление отмеченных записей" (Ctrl+Del): the marked goods items
    // deleted under the goods rights, the list read again.
    bool itemPacketDelClick();
    qx::ui::MenuItem* itemPacketDel = nullptr;
    qx::ui::MenuItem* itemUndo = nullptr;

    // ---- quantity through the row card ------------------------------------------------------
    // "Кол-во": on the rows grid the current row, else the goods item's row
    // (appended when it has none or its category always adds) changed in
    // the opener's row card; a cancelled card leaves no half-made row.
    // LastRow: the last row of the document, only when it is the current
    // goods item's ("Ввод количества на последнюю введенную строку").
    bool itemKolClick(bool LastRow = false);
    bool itemKolForKKmClick();
    // The quantity a scanned weight code proposes for a new row (0: none).
    double KolDefault = 0;
    // A scanned code of no goods item: the red signal, the cash desk's beep
    // and "Товар не найден !!!" (ДОКУМЕНТ/ShowMessageInBadSearch).
    void ShowBarCodeNotFound();
    // The quantity of a return: a sale of the goods item chosen in the list
    // of sales, the row linked to that sale row (found again, or appended
    // with the sale's prices and, under batch accounting, its batch), the
    // returnable rest the most the row card takes when the kind limits it.
    bool itemKolBackClick();
    // What the row card may take back at most (0: no limit) while it is open.
    double RowKartMaxReturnKol = 0;
    // The copy of the current document row in the row card (a new row of
    // the same goods item and price, quantity 0); true when it was made.
    bool CopyDocRow();
    // The row card is working on a copied row.
    bool RowKartIsRowCopy = false;
    // The navigator's commands: on the rows grid (shown and active) delete
    // and copy act on the document row; otherwise on the goods list by
    // stock mode: goods items (TypeKart 0, edit also 1) or batch cards
    // (edit 2 and 3, new, copy and delete 3), under the navigator's rights.
    bool DBNavigator11BtnDelete();
    bool DBNavigator11BtnEdit();
    bool DBNavigator11BtnInsert();
    bool DBNavigator11BtnCopy();
    // Any navigator command drops a pending bar-code search text.
    void DBNavigator11Click();
    // The navigator bar over the goods list (its goods commands shown and
    // locked as Navigator says).
    void ShowNavigator();
    std::function<bool(qx::db::LocalTable& Rows, TLargeKartTotals& Totals)> EditRow;
    qx::ui::MenuItem* itemKol = nullptr;
    qx::ui::MenuItem* itemKolForKKm = nullptr;

    // ---- the working place ----------------------------------------------------------------
    // "Смена пользователя" (Ctrl+X), shown when the opener offers it; the
    // panel "Дополнительные права: <name>" while a temporary user is in.
    bool itemTempUserClick();
    std::function<std::string()> TempUser;
    qx::ui::MenuItem* itemTempUser = nullptr;
    qx::ui::Label* lblTempUser = nullptr;
    // "ККМ. Открытие денежного ящика" (Ctrl+O).
    bool itemOpenBoxClick();
    std::function<bool()> OpenDrawer;
    qx::ui::MenuItem* itemOpenBox = nullptr;
    // "Сохранить" of the "Дефицит" panel: the goods asked for but missing
    // written to LabelDeficiency (a goods item of the catalogue or a free
    // name, quantity, unit).
    bool btnSaveClick();
    // Makes the items and panels above on first show and shows them as the
    // opener allows.
    void ShowDeskItems();

    // ---- goods-group buttons ----------------------------------------------------------------
    // One column (kind's DOCLARGEKARTGROUPPANEL 1) or two (2 and 3) of
    // buttons "name=id" that restrict the goods to one group.
    TcsListButtons* lbGroups = nullptr;
    TcsListButtons* lbGroups2 = nullptr;
    // Fills and shows the columns from GroupButtons1/2; no group pressed.
    void ShowGroupButtons();
    // A group button: the other column released, IdGroup the button's
    // group while it is down (else -1), the search line emptied, the goods
    // read again.
    void GroupButtonClick(qx::ui::Component* Sender);

    // ---- taking back -----------------------------------------------------------------------
    // Ctrl+Backspace: the last addition taken back (the row made smaller,
    // or deleted when it was all of it).
    bool KolUndo();
    // The delete button on the rows grid, and Ctrl+Delete there (rows
    // shipped against or returned stay; stops at the first refusal).
    bool itemDelDocRowClick();
    bool DeleteAllDocRows();
    // Whether the document form lets rows be made smaller or deleted.
    std::function<bool()> CanDeleteRow;
    // The document form's list of deleted rows.
    std::vector<int>* DeletedRowIds = nullptr;

    // The handlers, also called by tests.
    void FormShow();
    void FormClose(bool FromWindow, qx::ui::CloseAction& Action);
    void FormActivate();
    void FormDeactivate();
    bool FormKeyDown(qx::ui::KeyCode Key, qx::ui::ShiftState Shift);
    // The goods grid's keys: Space adds a unit (MakeKolOnSpace), Tab closes
    // the card or moves to the rows grid, F10 (not Alt+F10) completes.
    bool grdLabelKeyDown(qx::ui::KeyCode Key, qx::ui::ShiftState Shift);
    bool dialogKey(qx::ui::KeyCode Key, qx::ui::ShiftState Shift) override;
    // F10 of a quick-input document: refused when empty ("В документе
    // отсутствует товар"), else the completion of the opener; the kind's pay
    // list comes back on every path.
    bool CompleteQuickDocument();
    // After a completed document: the card moves to the next new document
    // of the entry (empty totals, its rows table, no undo, no discount), or
    // closes when there is none or the kind leaves after each document
    // (AUTOEXITINQUICKINPUT).
    std::function<std::optional<TLargeKartNextDoc>()> NextDocument;
    void StartNextDocument();

    // ---- user fields, cells, focus and the totals bar's places ------------------------------
    // The goods and batch user fields of the document's categories: read
    // again only when the categories changed since the last read.
    void LookLabelFields();
    TGoodsUserFieldLists UserFields;
    bool UserFieldsRead = false;
    std::string UserFieldsCategories;
    // Batch fields show in the stock-by-batch and batch-catalogue modes.
    bool BatchFieldsShown() const;
    // The search edit's start length and local length of the first category.
    int NStartSearch = 0, NLocalSearch = 0;
    // Cell mode: the document's quantity per goods item and cell (goods,
    // part of section, rack, cell), rebuilt with DocRowMap.
    std::map<std::tuple<int64_t, int64_t, int64_t, int64_t>, double> DocCellKolMap;
    // Only the focused grid follows its data: the rows grid gets the focus
    // and the goods list stands still, and the other way round.
    void GridDocRowOnEnter();
    void GridDocRowOnExit();
    // After a change of the rows: ordered by IdRow, drawn once, then still
    // again unless the rows grid has the focus.
    void RefreshGridDocRow();
    bool DocRowsStill() const { return docRowsStill_; }
    bool GoodsStill() const { return goodsStill_; }
    // The totals bar's edits where the user put them, kept in the user's
    // form layout under the card's name; a double click on the bar puts them
    // back at their default places.
    void LoadItogPanelLayout();
    void SaveItogPanelLayout();
    void pnlItogDblClick();
    TFormLayout* FormLayout = nullptr;
    // What the rows' prices, totals and department numbers depend on (from
    // the opening).
    int IdCurrencyDoc = 0;
    double CursDoc = 0;
    int KontrNPrice = 0;
    std::string WeightField, VolumeField;
    const qx::db::DataSet* DocHeader = nullptr;
    // ---- the document's discount -------------------------------------------------------------
    // "Выбрать скидку по документу" (Ctrl+S): a discount of the discount list
    // (UseSkidka 2) or the client's (UseSkidka 3) given to every row in one
    // run; the note in the toolbar ("% скидки: ...", or DiscountNote).
    void MakeDiscountCommands();
    void DiscountShow();
    void DiscountClose();
    bool itemSelectDiscountClick();
    void RefreshSkidkaNote();
    // The running totals read again from the rows.
    void RecountTotals();
    // A discount given to the card's own rows (a card without a document
    // form under it): Percent off the kind's discount column, or Summa
    // spread over the rows; every row or none. False with Error.
    bool ApplyDocumentDiscount(double Percent, Currency Summa, std::string& Error);
    // The rows, totals, sums and the discount note shown again after the
    // rows changed under the card.
    void ShowRowsAgain();
    qx::ui::MenuItem* itemSelectDiscount = nullptr;
    // The form's discount dialog over the card's rows (UseSkidka 1).
    bool itemSkidkaClick();
    qx::ui::MenuItem* itemSkidka = nullptr;
    std::function<bool()> HandDiscount;
    std::string DiscountNote;
    int DiscountId = 0;
    bool CalcNDS = false;
    std::function<std::string()> CounterpartName;
    std::function<bool(int& NPrice, double& Percent)> ChooseClientDiscount;
    std::function<void(int NPrice, double Percent)> DiscountChosen;
    // The texts of the rows' quantities, prices and sums while the card
    // shows the rows; taken off again at closing (those the card set).
    void tblDocAfterOpen();
    void RestoreDocFieldTexts();
    // ---- sort commands ----------------------------------------------------------------------
    // "Сортировка" (F3): the grid's sort menu; the quick sort keys F1, F2, F3
    // (by code, bar code, name) of a cash desk whose document form is hidden.
    // A sort chosen in the grid (header, menu) rebuilds the statement.
    void MakeSortCommands();
    void SetQuickOrderKeys();
    void itemOrderClick(const std::string& Field);
    qx::ui::MenuItem* itemF3_Label = nullptr;
    qx::ui::MenuItem* itemQuickOrder = nullptr;
    qx::ui::MenuItem *itemOrderF1 = nullptr, *itemOrderF2 = nullptr, *itemOrderF3 = nullptr;
    bool QuickOrderKeys = false;

    // ---- search, filter and goods views ----------------------------------------------------
    // The search line (typing from the goods grid goes into it), the
    // fragment search (F7), the goods filter dialog and the filter-off
    // button, "Искать в отфильтр.", only-in-stock, the analogue and the
    // same-group views.
    void MakeSearchCommands();
    void edtIncrementalSearchAfterChange(qx::ui::Component* Sender);
    void edtContextSearchAfterChange();
    void itemSearchClick();
    void SetFilterActive(bool Value);
    // The goods filter dialog's answer (Request as the dialog left it).
    void FilterChosen(const TSqlCondition& Condition, const std::string& Caption);
    void DBNavigator11BtnFilter();
    void DBNavigator11BtnFilterOff();
    // Rebuilds and opens the goods; a statement the filter breaks is shown
    // in "Ошибка выполнения запроса" and the goods come without the filter.
    void ReopenLabelQuery();
    void btnShowOnlyOstatkiClick();
    void btnAnalogClick();
    void btnShowGroupClick();
    void pppPopup();
    TqxIncrementalSearch* searchEdit() const;
    TqxContextSearch* edtContextSearch = nullptr;
    TDBNavigator1* DBNavigator11 = nullptr;
    qx::ui::MenuItem* itemSearch = nullptr;
    qx::ui::MenuItem* itemShowOnlyOstatki = nullptr;
    // The selection the analogue or same-group view replaced: a filter, or
    // the last search.
    TSqlCondition SavedFilter;
    std::string SavedFilterCaption, SavedSearch;
    bool SavedWasSearch = false;
    // The goods field that groups goods for the same-group view (checked
    // against the catalogue; empty: no view).
    std::string GroupField;
    // A scanned code kept when the popup opens (for quantity entry).
    std::string BarCodeSearchString, BarCodeScanned;
    bool BarCodeNotFound = false;

    // ---- information panels, timers and commands beside the goods ------------------------
    // The 300 ms refresh: the last purchase price with its markup and the
    // receiving section's stock of the item under the cursor, each read only
    // when the row changed; an error turns only that refresh off, with one
    // warning. The clock "dd.mm.yy hh:nn" every 6 s.
    void MakeInfoCommands();
    void InfoPanelsShow();
    // The lower part: with the rows grid the splitter lets it be resized
    // (at least 200 high); without it the empty lower panel and the splitter
    // go, the totals labels and bars keep their own heights.
    void ArrangeBottomPanels();
    void TimerShowInfoTimer();
    void TimerShowTimeTimer();
    void RefreshKolTekScladIn();
    void TimerLastCena_PTimer();
    void itemLastCena_PClick();
    // "Выполнить" and "Cкрипт 2": the kind's scripts.
    void RunKindScript(int IdScript);
    // "Помощь": the remote-help program of the setting, confirmed first.
    void btnAssistClick();
    // Ctrl+K: the stock of the current item checked again in the section.
    void itemCheckKartClick();
    // Ctrl+F5: a batch card of the current goods item.
    void itemPartiaLabelClick();
    // "Копирование с ценами прайса": the current item copied with its prices.
    void itemCopyWithPriceClick();
    // Reports of group 27 (and the navigator's preview) with the item's and
    // the marks' variables; the goods grid printed under the caption.
    void PreviewLabelReport(int ReportId);
    void PrintGoodsGrid();
    // The time the clock shows (the system's by default).
    std::function<TDateTime()> Clock;
    // The stock of an item in a section (the stock service by default).
    std::function<double(int IdLabel, int IdSection)> KolTekOf;
    bool ShowLastCenaP = false;
    int IdLabelScladIn = 0, IdLabelLastCena = 0;
    qx::ui::Label* lblKoltekScladIn = nullptr;
    qx::ui::Panel* pnlLastCena_P = nullptr;
    qx::ui::Label* lblLastCena_P = nullptr;
    qx::ui::Label* lblNac = nullptr;
    qx::ui::MenuItem* itemLastCena_P = nullptr;
    qx::ui::MenuItem* itemCheckKart = nullptr;
    qx::ui::MenuItem* itemPartiaLabel = nullptr;
    qx::ui::MenuItem* itemCopyWithPrice = nullptr;
    // The side panels: "Движение" (the item's movements), "Изображение" (its
    // picture) and "Дефицит" (a goods item asked for but missing), each
    // shown while its button is down and following the current row.
    void MakeDockPanels();
    void ShowDockPanels();
    void SaveDockPanels();
    void RefreshDockPanels();
    void btnMovesClick();
    void btnImageClick();
    void btnDEFICIENCYClick();
    qx::ui::DockSite* DockSiteRight = nullptr;
    qx::ui::DockPanel *pnlMoves = nullptr, *pnlImage = nullptr, *DockPanelDef = nullptr;
    qx::ui::FloatDockSite *pnlMovesFloat = nullptr, *pnlImageFloat = nullptr, *DockPanelDefFloat = nullptr;
    TfrmMovesKart* frmMovesKart = nullptr;
    TfrmImage* frmImage = nullptr;
    TShopLabelPanelCode* pcDefLabel = nullptr;
    qx::ui::NumberEdit* edtDefKol = nullptr;
    qx::ui::ComboBox* cmbDefEd = nullptr;
    qx::ui::Button* btnSave = nullptr;
    int IdLabelDefPanel = 0, IdLabelInfoPanels = 0;
    // The remote-help program (absolute path; empty: no "Помощь").
    std::string RemoteHelpProgram;

private:
    std::vector<std::string> docTextsSet_;
    // Report functions reach the card while it shows.
    std::unique_ptr<TOpenDocForm> openForm_;
    std::unique_ptr<TOpenDocFormScope> openFormScope_;
    void setDocRowsStill(bool Still);
    void setGoodsStill(bool Still);
    bool docRowsStill_ = false, goodsStill_ = false;
    void fillPriceKinds();
    // The card's price kind changed: the document re-prices, the card's
    // price column and format follow and its goods are read again.
    void cmbTypeCenaPropertiesEditValueChanged();
    std::function<bool(int Index, std::string& CenaFieldName, TLargeKartTotals& Totals)> PriceKindChanged;
    void loadGridLayout();
    void saveGridLayout();
    void kpmLog(const std::string& Text) const;
    void NotOnStock();
    void AddRowShare(int Sign);
    bool DeleteCurrentDocRow();
    std::vector<qx::ui::MenuItem*> payItems_;
    // Plus_1 inside the automatic filling: failures go to the filling.
    bool bulk_ = false;
    void SetRowPrices(int IdLabel);
    void FillRowGoodsFields(int IdLabel);
    bool closingFromWindow_ = true;
    std::string statement_;
    TSqlParamValues params_;
    std::set<std::string> shownWarnings_;
    // The catalogue read since the card opened.
    mutable TGoodsCatalogueCache catalogue_;
    std::function<void(qx::db::DataSet&)> openerAfterPost_, openerAfterDelete_;
};

// "Автоформирование строк документа": all of the stock (or the negative
// stock brought to zero for incoming kinds), or a fixed quantity of each.
class TfrmAutoMakeDoc : public qx::ui::Form {
public:
    explicit TfrmAutoMakeDoc(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmAutoMakeDoc"; }
    void rdbAllKolClick();
    qx::ui::RadioGroup* rdgKind = nullptr;
    qx::ui::NumberEdit* edtKol = nullptr;
    qx::ui::CheckBox* chbInvoice = nullptr;
};

// The program-wide card of the document forms and the production
// recipes: made on first use and kept, made anew when the section of
// the document differs from the one it was made for. A card freed elsewhere
// (the program's close) is never touched again.
TfrmDocLargeKart* SharedLargeKart(int IdSection);
void FreeSharedLargeKart();
// The program-wide card while it is on screen, else null (never makes one).
TfrmDocLargeKart* ShownSharedLargeKart();
