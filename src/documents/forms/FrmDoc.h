#pragma once

// TfrmDoc: the goods document form. Its opener (a register, a script
// document object, a chained document) puts the header of the document into
// a dataset of its own, hands it to the form through datMain together with
// the kind of movement, the object of accounting, the group and the rights,
// calls InitData and shows the form modally. The form shows the header and
// the rows of the document (read only); OK writes the header and closes with
// the modal result OK, SavedIdDoc then holds the id of the saved document.
//
//   TfrmDoc* f = SharedDocForm();
//   f->IdMoves = move.Id; f->Move = move; f->Oper = oper; f->Shop = group;
//   f->IdReestr = move.IdRights; f->DocState = dsNew;
//   f->datMain.setDataSet(&header);            // Main row in edit state
//   f->InitData();
//   if (f->ShowDoc() == qx::ui::mr::Ok) ... f->SavedIdDoc ...
//   FreeSharedDocForm();
//
// A saved document is opened by id with OpenDoc (view, or edit of a draft
// under its record lock). An opener that lets the user change the rows
// hands over the document's working copy (Document): the grid then shows
// and edits its local rows, the row commands (quantity, deletion, discount)
// work on them, and OK saves header and rows in one transaction.

#include "core/data/Currency.h"
#include "documents/DocFormLinks.h"
#include "documents/forms/DocFormDevices.h"
#include "documents/forms/DocFormState.h"
#include "core/data/CommonUtilDataSet.h"
#include "documents/forms/DocFormView.h"
#include "documents/forms/DocLargeKartQuery.h"
#include "documents/forms/DocRowCommands.h"
#include "userfields/csControlsFromBase.h"
#include "platform/db/DataSource.h"
#include "platform/value/DateTime.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>
#include <memory>
#include <string>

class TShop;
class TModelCalc;
struct TDocRowKartOpening;
class TDBNavigator1;
class TfrmDocSkidka;
class TfrmReestr;
class TcsDocument;
class TcsViewQuery;
class TqxQuery;
class TcsPanelCode;
class TShopCommonSprPanelCode;
class TShopNumDoc;
class TqxInsertRecord;
class TShopSprPrimPanelCode;
class TCurrencyPanel;
class TcsCurrency;
class TcsComboBoxCenaList;
class TShopLabel;
struct TDocRowCalc;
class TEditNumber;
class TWaitMessage;
class TDBNavigator1;
class TqxDBGrid;
class TcsStatusBar;
class TFormLayout;
class TfrmMovesKart;
class TfrmImage;
class TfrmIncludes;
class TfrmDocLargeKart;
namespace qx::db {
class DataSet;
class LocalTable;
}
namespace qx::ui {
class Button;
class ComboBox;
class Edit;
class DataGrid;
class DockPanel;
class DockSite;
class FloatDockSite;
class PageControl;
class TabSheet;
class ToolBar;
class ToolButton;
class DBCheckBox;
class DBEdit;
class DBDateTimeEdit;
class DateTimeEdit;
class Label;
class MaskEdit;
class MenuItem;
class Panel;
class PopupMenu;
class ScrollBox;
} // namespace qx::ui

class TDocBudgetFrame;

class TfrmDoc : public TFormKart {
public:
    explicit TfrmDoc(qx::ui::Component* owner = nullptr);
    ~TfrmDoc() override;
    std::string className() const override { return "TfrmDoc"; }

    // ---- what the opener hands over -------------------------------------------------
    // Called after a successful save with the mode (1 new, 2 edit, 3 copy,
    // 4 header only) and whether the save came from the quick interface.
    // Empty: the form runs the after-save processing of the document
    // service itself.
    std::function<void(int Mode, bool FromQuickSave)> AfterSave;
    bool IsCashMode = false;
    // Prices and sums are shown.
    bool ShowSums = true;
    // Printing, preview and Excel of the rows and costs navigators stay
    // locked, whatever the rights (a document shown to a script's user).
    bool PrintLocked = false;
    // The object of accounting of the register, its group, the kind of
    // movement (id and record).
    Opers Oper;
    Shops Shop;
    int IdMoves = 0;
    Moves Move;
    // The rights id of the register and of the goods.
    int IdReestr = 0;
    int GoodsRightsId = 0;
    // The goods categories the document allows, each followed by ","
    // (empty: all), and the condition on "Label.IdCategory" for them, as
    // InitSQLWhereLabelCategories last built them.
    std::string CategoryList;
    std::string CategoryWhere;
    // Rebuilds both from the section's, the counterparty's and the shop
    // group's goods categories (НОМЕНКЛАТУРНЫЙ_СПРАВОЧНИК/UseCategoryBySection).
    void InitSQLWhereLabelCategories();
    bool ShowBudget = false;
    // The mode: 0 view, 1 new, 2 edit, 3 copy, 4 header only (TDocFormMode).
    int DocState = 0;
    // The copied document for mode 3, else -1.
    int IdDocSource = -1;
    // Nothing can be changed (mode 0).
    bool IsViewOnly() const { return DocState == dsView; }
    // The state of the open document (taken from the inputs by InitData).
    TDocFormState State;
    // The header: a row of Main in the opener's dataset (in edit or insert
    // state for a document to be written).
    qx::db::DataSource datMain;

    // The working copy of the document with its local rows; none: the form
    // shows the saved rows and writes only the header.
    TcsDocument* Document = nullptr;

    // ---- what the form reports --------------------------------------------------------
    // The id of the document the last OK saved (0: none).
    int SavedIdDoc = 0;
    // The rights id the form was last prepared for (an opener that finds it
    // prepared for another register makes a new form).
    int PreparedIdReestr = -1;

    // ---- operations ---------------------------------------------------------------------
    // Prepares the form for the document of datMain: captions, the header
    // fields, the read-only rows, what the modes allow.
    void InitData();
    // Shows the form modally and gives the modal result.
    int ShowDoc();
    // False only when the kind prints receipts (IsKKM 2, KindChekKKM 1 or
    // 2) on this workstation's register and the register is not connected:
    // rows are then not changed.
    bool IsLetDocChange();
    // False in the kind's restricted cash-desk mode (USERESTRICTKPM) with
    // РЕЖИМ_ОГРАНИЧЕНИЯ_КПМ/RestrictDelKol on for a user without right 22 of
    // the register: rows may then not be lowered or deleted.
    bool GetCanDeleteRow() const;
    // Closes the form without saving (its close handler when not shown).
    void EmptyDoc();
    // The sum of the rows whose FieldName is 1 (Summa, plus Summa_Nac for a
    // kind with the second price); 0 when the rows are no local table or
    // have no such field.
    Currency SummaByFlagField(const std::string& FieldName);
    // The allowed corresponding objects of the kind (or the own object) put
    // into the chooser: a code panel when the own object lists them by
    // code, else the drop-down list. "Определите справочник допустимых
    // корреспонденций" when none is left.
    void PrepareData(int IdType);
    qx::ui::ComboBox* cmbCorrOper = nullptr;
    TcsPanelCode* pnlCorrOper = nullptr;
    // The drop-down list's query (kept while its text is the same).
    std::unique_ptr<TcsViewQuery> queryTypeOper;
    // The ids of the drop-down list's rows, in its order.
    std::vector<int> CorrOperIds;
    // How often the drop-down list was read (it is read again only when
    // what it asks for changed).
    int CorrOperListReads = 0;
    // Writes the header of datMain (a draft only: the update holds only
    // while the row is still a draft) and closes with OK; false, told and
    // the form left open, when the header cannot be written.
    bool BtnOkClick();
    // The form's close handler: leaves the header's edit and frees the rows.
    void FormClose();
    // A cash-desk kind starts its receipt when the form is prepared: the
    // register reports a lost link here, is enabled, opens a receipt of the
    // kind's type (unless receipts are printed after closing) and takes the
    // closing type.
    void StartCashDesk();
    // The register lost its link or the operator gave up at its prompt.
    void OnCashConnectionError();

    // ---- row commands (with a working copy) ------------------------------------------------
    // Every change of a row goes through the rows' post and delete: the row
    // is computed again and, for a cash-desk kind, registered on the fiscal
    // register first; a line the register refuses leaves the row as it was.
    // Sets the quantity of the current row; false (told) when refused.
    bool ChangeRowKol(double Kol);
    // "Редактирование": the current row (with a goods item) changed in the
    // row card, its goods item kept: quantity and remark; false when the
    // card was cancelled or the row refused.
    bool itemEditKolClick();
    qx::ui::MenuItem* itemEditKol = nullptr;
    // Deletes the current row after asking; false when it stays.
    bool itemDelRowClick();
    // "Восстановить с диска": the rows of an unsaved working copy of this
    // user, from the temporary folder, appended to the rows.
    bool itemReadDocFromDiskClick();
    // "Проверка документа на "Красные остатки"": marks the rows whose goods
    // go below zero with the open documents' reservations; the rows marked.
    int itemCheckRedKolClick();
    // "Открытие денежного ящика": for a cash kind with a register present and
    // the right (345, 346); false when nothing was opened.
    bool itemOpenBoxClick();
    // "Смена пользователя": logs a substitute user in (his rights add to the
    // user's) or, while one is logged in, out.
    void itemTempUserClick();
    // "Связь с терминалом для сбора данных": the terminal's lines become rows
    // (added to rows of the same goods), taxes recounted; the lines taken.
    int itemLinkToTerminalClick();
    // "Ценовые группы": the goods of the marked rows joined into one price
    // group (the highest they have, else a new one) or taken out of theirs
    // (after the question), through the goods catalogue's service; the
    // rows follow. False when nothing was written.
    bool miUnionInPriceGroupsClick();
    bool miUnUnionInPriceGroupsClick();
    // Goods ids of the marked rows, joined by ",".
    std::string GetMarkedLabelIds();
    void SetPriceGroupInRows(int IdPriceGroup);
    // A substitute user is logged in from this form ("Дополнительные права: "
    // and his name show at the bottom).
    bool IsTimeUser = false;
    void SetIsTimeUser(bool Value);
    void showOpenBoxItem();
    void showLinkToTerminalItem();
    void showPriceGroupItems();
    // After an accepted scanning: the goods scanned beyond the rows appended,
    // taxes recounted, rows re-read.
    void scannerAcceptAfter(const std::vector<std::pair<int, double>>& Added);
    qx::ui::Label* lblTempUser = nullptr;
    // ---- row commands (FrmDocRows.cpp) ----------------------------------------------------
    // A new row through the row card (IsEdit 2, a new IdRow); false when
    // refused or cancelled.
    bool InsertRowClick();
    // A new row with the goods item, code and prices of the current row,
    // through the row card, which keeps the first price.
    bool CopyRowClick();
    // The navigator's edit (also Enter or a double click on a row): the row
    // card, where another goods item may be chosen unless the goods come
    // from the contract.
    bool EditRowClick();
    // "Сортировка": the menu of the rows' columns; the picked one sorts the
    // rows. itemCodeClick sorts them by the goods code.
    void itemOrderClick();
    void itemCodeClick();
    // Sorts the rows by a column's field; false when no column shows it.
    bool SortRowsBy(const std::string& FieldName);
    qx::ui::MenuItem* itemOrder = nullptr;
    // The places of the current row, shown while storage cells are used.
    qx::ui::Label* lblCell = nullptr;
    // "Редактирование карточки товара": the goods card of the current row
    // (rights code 304, the document's categories); the row then takes the
    // goods columns as the card left them and is computed again.
    bool itemLabelEditClick();
    qx::ui::MenuItem* itemLabelEdit = nullptr;
    // The rows are entered: the current row's panels, and the kind's
    // automatic packet input (ISAUTOPACKETVVOD) on a new document with a
    // section and no rows yet; its failures are only logged.
    void pgRowEnter();
    // "Отметить строку": toggles the current row's mark (its Ins field).
    void itemInsClick();
    // "Отметить все строки" / "Снять отметку со всех строх": one statement
    // on the local table.
    void itemSelectAllClick();
    void itemDeselectAllClick();
    // "Удалить отмеченные строки в документе": after the question, every
    // marked row not shipped against nor returned goes (the cash devices are
    // told first; a refusal stops there, rows deleted before stay deleted
    // and listed); the number deleted.
    int itemDeleteAllRowClick();
    // Folds rows of one goods item with the same batch card and prices (no
    // links, nothing shipped or returned) into the first (UnionRowGroups):
    // its quantity grows, its reservation follows, the others go to
    // DeletedRowIds. The money of the document stays; the number of rows
    // folded.
    int UnionRows();
    // "Показать цену последнего прихода": shows or hides the panel with the
    // current row's suppliers and its last purchase price (with the percent
    // of the row's price over it, red below it), kept up while the rows
    // scroll.
    void itemShowLastCena_PClick();
    // Fills the panel for the current row.
    void ShowLastPurchase();
    qx::ui::MenuItem* itemShowLastCena_P = nullptr;
    qx::ui::Panel* pnlLastCena_P = nullptr;
    // "Фильтр по фрагменту" over the rows (name, code, ARTIKUL, SUPPLIERCODE,
    // INSIDECODE where the rows have them).
    qx::ui::Panel* pnlFilter = nullptr;
    qx::ui::Label* lblFilter = nullptr;
    qx::ui::Edit* edtFilter = nullptr;
    void makeRowsFilter();
    void edtFilterChange();
    // The navigator's filter toggle: down shows the fragment edit and puts
    // the caret in it, up empties and hides it, so every row shows again.
    void DBNavigator11BtnFilter();
    // Raises the toggle and shows all rows again (before a save, a print,
    // an import and on closing).
    void ResetFilterButton();
    // Empties the edit without its change event and drops the filter.
    void resetFilterOnly();
    // The cells' colours (shipped, order fully shipped, price at or below
    // the cost price under ДОКУМЕНТ/DoсControlOnSeb).
    void makeRowColours();
    bool ControlOnSeb = false;
    qx::ui::Label* lblPost = nullptr;
    qx::ui::Label* lblLastCena_P = nullptr;
    qx::ui::MenuItem* itemInsertRow = nullptr;
    qx::ui::MenuItem* itemCopyRow = nullptr;
    qx::ui::MenuItem* itemIns = nullptr;
    qx::ui::MenuItem* itemSelectAll = nullptr;
    qx::ui::MenuItem* itemDeselectAll = nullptr;
    qx::ui::MenuItem* itemDeleteAllRow = nullptr;
    // The marked rows of a saved document shown read-only (their Doc ids):
    // the mark commands work on them while no working copy is open.
    TqxInsertRecord* ViewMarks = nullptr;
    bool viewMarking() const;
    // A discount chosen from the discount list applied to the rows (the
    // kind's discount settings take the chosen column and percent); false
    // when none was chosen.
    bool itemDiscountClick();
    // The same, by its other name.
    bool CalcDiscountFromSpr() { return itemDiscountClick(); }
    // "Установить скидку по отмеченным": a discount of the discount list
    // for kinds that give those, else a percent off a price-list column
    // typed in the discount dialog. False when nothing changed.
    bool itemSkidkaClick();
    // Shows the discount dialog (caption "Расчет цен: Скидка от цены
    // прайса"); on Ok the marked rows, or the current row when none is
    // marked, are priced from the chosen column less the typed percent.
    bool CalcDiscountHand();
    // Applies the dialog's choices (taken at its Ok) to the rows.
    void CalcSkidka(const TfrmDocSkidka& Dialog);
    // A discount of a sum of money for the whole document (raises when the
    // kind gives no price column): the rows are priced from the discount column with the percent the sum makes
    // of their total, and what per-row rounding leaves over is put into one
    // row so that the document comes to its list total less the sum.
    void CalcDiscountBySumma(Currency Summa);
    // A discount percent for the whole document (the rows keep their
    // prices when the kind says the percent does not recalculate rows).
    void CalcDiscountByPercent(double Percent);
    // Asks for the sum of a document discount and applies it; false when
    // cancelled or refused.
    bool itemDiscountSumClick();
    // The total of the rows as they stand now.
    Currency RowsTotal() const;
    // The automatic discount of a kind with a scale of discounts by
    // document sum: the step with the largest threshold below the
    // document's sum at its price-list prices gives the percent and the
    // column for every row (no step: 0 % at the last column).
    void MakeAutoSkidka();
    // "Установить наценку по отмеченным": the marked rows, or the current
    // one, priced at the last purchase price plus the percent typed in the
    // discount dialog's markup mode. False when cancelled or refused.
    bool itemNakidkaClick();
    // "Восстановление цены консигнации": the header written first, then the
    // chosen rows (marked, else the current one; rows shipped against an
    // order stay) priced first in, first out from the receipts of the own
    // section, all of them in one run; the marks stay.
    bool itemKonsignCenaClick();
    // The document's price-list column ("CenaPrice" + a number, or empty):
    // the kind's column, or for the counterparty's own price list the
    // counterparty's column (else the own analytic record's).
    std::string PriceListField() const;
    // The price field of new rows ("CENA_R", "CENAPRICE2" ...).
    std::string FieldCenaInDoc() const;
    // The discounts a save gives: the automatic one of a scale, or the
    // discount command when the kind asks for it at every save. An error is
    // told and the save goes on.
    void DiscountsOnSave();
    // The bonus card of a kind that uses the bonus server, before the save:
    // the card dialog and its discount (a sale) or the return dialog (a
    // return); false keeps the document unsaved.
    bool bonusOnSave();
    // The kind's rounding of the document sum (KINROUNDSUMMADOC), given as a
    // discount sum before the save.
    void RoundDocSumOnSave();

    // ---- packet (quick) entry --------------------------------------------------------------
    // Set by an entry of documents one after another (a menu section of a
    // kind): after a completed document it finishes that one (lock, after-
    // save processing) and puts the next new document into the form; false
    // when there is none. Empty: a completed document ends the entry.
    std::function<bool()> PrepareNextDoc;
    // Documents completed from the goods-selection card since the entry began.
    int PacketSavedCount = 0;
    // The card's completion of a quick-input document: rows united when the
    // kind asks, the script before payment (KKMAskChange_IsError 1 stops),
    // the card's totals and kind taken over, today's date under
    // DateDocQuickInterface, the save, and the next new document when the
    // entry prepares one. True when the document was saved; a refusal keeps
    // the rows and the card as they were.
    bool CompleteFromLargeKart(TfrmDocLargeKart& Card);
    // The next document the completion prepared (none: the entry ends).
    bool NextDocPrepared = false;
    // The rows popup's "Пакетный ввод" (and "... документа возврата"): the
    // goods-selection card over the document's rows; false when the rows
    // cannot be changed.
    // Automatic starts (a new document of a kind that starts packet input
    // itself) skip the refusals of the plain variant.
    bool itemLargeKartClick(bool ReturnEntry, bool Automatic = false);
    // The kind's goods filter formula with the header's values bound, and
    // the goods groups of the allowed categories under that filter.
    TLargeKartGoodsFilter PacketInputGoodsFilter();
    std::vector<std::string> PacketInputGroups(const std::string& CategoryList, const TSqlCondition& GoodsFilter);
    // The goods categories the document allows (catalogues kept by section
    // category only): the section's, narrowed to the counterparty's, else
    // the shop group's.
    std::string PacketInputCategoryList();
    // The form's show for kinds with BEGINNEWDOCFROMPI: packet input at once
    // on a new document (errors are logged, never shown).
    void BeginNewDocFRomPI();
    qx::ui::MenuItem* itemPacketVvod = nullptr;
    qx::ui::MenuItem* itemPacketVvodBack = nullptr;

    // ---- controls ------------------------------------------------------------------------
    qx::ui::Panel* pnlHeader = nullptr;
    // The header's note, at its right: shown and written only by the card's
    // scripts (FORM.PNLDOCNOTE), its text in lblDocNote; every opening
    // empties and hides it.
    qx::ui::Panel* pnlDocNote = nullptr;
    qx::ui::Label* lblDocNote = nullptr;
    // The buttons keep to the right edge and the note fills the header; on
    // every resize and at the end of an opening.
    void FormResize();
    void placeDocNote();
    qx::ui::ComboBox* cmbVid_doc = nullptr;
    qx::ui::DBEdit* edNDoc = nullptr;
    qx::ui::DBDateTimeEdit* edDateDoc = nullptr;
    qx::ui::Label* lblType1 = nullptr;
    qx::ui::Label* lblType2 = nullptr;
    qx::ui::Label* lblSumma = nullptr;
    qx::ui::DataGrid* grdRows = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    qx::ui::PopupMenu* pmRows = nullptr;
    qx::ui::MenuItem* itemDelRow = nullptr;
    qx::ui::MenuItem* itemReadDocFromDisk = nullptr;
    qx::ui::MenuItem* itemCheckRedKol = nullptr;
    qx::ui::MenuItem* itemOpenBox = nullptr;
    qx::ui::MenuItem* itemTempUser = nullptr;
    qx::ui::MenuItem* itemLinkToTerminal = nullptr;
    qx::ui::MenuItem *miPriceGroups = nullptr, *miUnionInPriceGroups = nullptr, *miUnUnionInPriceGroups = nullptr;
    qx::ui::MenuItem* itemDiscount = nullptr;
    // ---- the header -----------------------------------------------------------------------
    // Loads the header row into the controls: the direction (VidDocIndex),
    // the corresponding object (a new document's default), the counterparty
    // panel of that object with the user's default code, the invoice
    // number, the calculation model of the object.
    void ReadHeader();
    // The corresponding object chosen (the chooser's click or exit): the
    // counterparty panel follows it, the header takes it once loaded, the
    // model of the object is applied.
    void OnCorrOperChosen();
    // The counterparty chosen: payment term (until one is typed), the
    // header's counterparty side once loaded.
    void pnlKontrAgentAfterUserSetCode();
    // A number into the number edit by the kind's (or the own object's)
    // formulas; OnlyWithFormula: nothing without a generator formula.
    void CalcNumDoc(bool OnlyWithFormula);
    // Ctrl+N in the invoice-number edit.
    void CalcNumSF();
    // Entering an empty number proposes one where the kind or object says.
    void edtNumDocEnter();
    // Whether the rows get VAT: the kind's CalcNDS, with GETNDSFROMCORRANALIT
    // also the counterparty's tax terms at the document date; a document
    // without a kind keeps its flag.
    void UpdateCalcNdsFlag();
    // The price field of new rows, also the report variable
    // "FieldCenaInDoc" (upper-cased).
    void SetFieldCenaInDoc(const std::string& FieldName);
    // The counter and the value the last number took (-1: none), kept for
    // the close.
    std::string NumberCounter;
    int NumberValue = -1;
    // Closing without a save gives the counter's value back under
    // ДОКУМЕНТ/BACK_NUM_BY_ESCAPE.
    void giveBackNumber();
    // The corresponding object record and the counterparty's panel.
    Opers CorrOpers;
    qx::ui::Label* lblKontrAgent = nullptr;
    TShopCommonSprPanelCode* pnlKontrAgent = nullptr;
    // The own analytic (a warehouse's section) and the code of the last
    // document saved with a kind.
    qx::ui::Label* lblAnalit = nullptr;
    TShopCommonSprPanelCode* pnlAnalit = nullptr;
    void pnlAnalitAfterUserSetCode();
    std::string LastAnalitCode;
    // ---- header edits: note, payment term, reserve, sums, currency ------------------------
    // The note picker (standard notes of kind 11; any text may be typed):
    // its text is the header's Prim.
    TShopSprPrimPanelCode* pnlPrim = nullptr;
    // The payment term (shown by the kind's, without a kind the own
    // object's, UseSrokOpl), the reserve date and hour of an order.
    qx::ui::Label* lblSrokOpl = nullptr;
    qx::ui::DateTimeEdit* edtSrokOpl = nullptr;
    qx::ui::Label* L_DateInvoice = nullptr;
    qx::ui::DateTimeEdit* edtDateInvoice = nullptr;
    qx::ui::MaskEdit* edtReservAtHour = nullptr;
    // The header sums: editable only for documents without goods rows.
    qx::ui::Panel* pnlSumma = nullptr;
    TEditNumber* edtSumma = nullptr;
    TEditNumber* edtSumma_nac = nullptr;
    qx::ui::Label* lblSumma_nac = nullptr;
    // The currency of the document, its rate and its sum in that currency.
    qx::ui::Panel* pnlCurrency = nullptr;
    TCurrencyPanel* pnlSelectCurrency = nullptr;
    qx::ui::Label* lblCurs = nullptr;
    TEditNumber* edtCurs = nullptr;
    qx::ui::Label* lblCurrencySum = nullptr;
    TEditNumber* edtCurrencySum = nullptr;
    // The document's currency (0: none or the base one), its code, the
    // decimals of its sums and the rate stored for it.
    int IdCurrency = 0;
    std::string CurrencyCode;
    int CurrencyExactSum = 2;
    Currency StoredRate;
    // The sum and the currency sum on entering their edits.
    Currency SummaOnEnter, CurrencySumOnEnter;
    // Shows the currency panel for kinds and objects that use currencies
    // and loads it from the header.
    void ShowCurrencyPanel();
    // A currency chosen: the rate and currency-sum edits follow; the base
    // currency (or none) zeroes the rows' currency prices and sums.
    void pnlSelectCurrencyAfterUserSetCode();
    // Leaving the currency picker without a rate fetches the day's rate
    // (through the rate card with right 358 and the kind's SHOWCURRENCYSPR).
    void pnlSelectCurrencyExit();
    // Leaving the rate edit with another rate: the rows are recounted from
    // their currency prices ("Рублевые") or their base prices ("Валютные")
    // after the question; the currency sum follows.
    void edtCursExit();
    // The sum and the currency sum keep in step through the rate.
    void edtSummaExit();
    void edtCurrencySumExit();
    // The change-focus script of the additional fields for a header control
    // (once the form is loaded).
    void RunHeaderFocusScript(const std::string& ControlName);
    // Leaving the chooser: the invoice-number edit, the model, VAT, a new
    // document's currency from the chosen object, the focus script.
    void corrOperExit();
    // Under the quick interface the chooser's list closed: the focus moves
    // on to the counterparty (its list opened when none is chosen), else the
    // sum, else the currency, else the note. The control focused (null:
    // none could take it).
    qx::ui::Control* QuickInputFocusMove();
    // The kind "+"/"-" of a document without a kind of movement: the
    // direction and the analytic panels' captions follow it.
    void cmbVid_docChange();
    // Entering the additional-fields box: the header is written without
    // checks, the document's report variables follow and the fields'
    // activate script runs.
    void boxReestrFieldsOnEnter();
    // The report variables of the header: IdDoc, the sides' ids, codes and
    // names, "datedoc", "FieldCenaInDoc".
    void SetHeaderReportVariables();
    // The end of an opening: the report variables of the header, the fields'
    // activate script of a viewed document (ДОКУМЕНТ/RunAScriptInView) and
    // the change-focus script once for every header control.
    void runOpeningScripts(TShop* Shop);
    // The header values a batch card receives ("NAME=value" lines): the
    // document, its date, payment term, number, rate, currency, invoice
    // number, corresponding object, counterparty and the additional fields.
    void FillValuesForKartByBatch(TRecordStrings& List);
    // Filled by every header write for the row writer.
    TRecordStrings KartByBatchValues;
    // The header's controls under their standard names (FillControlList)
    // for the additional fields' scripts: "N" editable, "R" read-only.
    void FillHostControls();
    qx::ui::Control* HeaderControlOf(const std::string& Name) const;

    // ---- price type, sales tax, tax recalculation ------------------------------------------
    // "Тип цены в документе" (kinds with LetSelectTypeCena): the price that
    // fills the rows; choosing another re-prices every row from it.
    TcsComboBoxCenaList* cmbTypeCena = nullptr;
    qx::ui::Label* lblTypeCena = nullptr;
    void FillTypeCena();
    // The list's change (Sender the list itself re-prices the rows: the
    // price of the chosen field, in the base currency, without the sales
    // tax where the kind takes it out, discounts and markups cleared).
    void cmbTypeCenaChange(qx::ui::Component* Sender);
    // "Налог с продаж" ticked or cleared: every row takes IsNP and the
    // goods' NP (or 0) and is computed again.
    void chbIsNPClick();
    // "Пересчитать налоги": every row takes its goods' rates on the document
    // date (VAT only when the document counts VAT) and is computed again;
    // the current row stays current. False when refused or failed.
    bool itemReCalcNalogClick();
    qx::ui::MenuItem* itemReCalcNalog = nullptr;
    // What a row's computation gets besides the kind: the model, the
    // currency and rate, its goods' tax rates on the document date.
    TDocRowCalc rowCalcExtra(qx::db::DataSet& Rows);
    // The discount of the discount list the rows were given (0: none).
    int DocDiscountId = 0;

private:
    void makeHeaderEdits();
    void readHeaderEdits(bool Inserting);
    void drawHeaderEdits();
    // Inside WriteHeader: the note and the dates (every mode), the sums and
    // the currency (not in header-only editing).
    void copyHeaderDates(qx::db::DataSet& h);
    void copyHeaderSumsAndCurrency(qx::db::DataSet& h);
    // The model's values taken from the header.
    void refreshModelCommonValues();
    // Every local row recounted with the stored rate; all or none.
    bool recountRowsByRate(bool FromCurrencyPrices);
    TcsCurrency& currencies();
    std::shared_ptr<TcsCurrency> ownCurrencies_;
    std::string srokOplOnEnter_;
    bool focusInReestrFields_ = false;
    // Every local row changed by Change and computed again, in one local
    // transaction: all rows or none (told with ErrorText).
    bool repriceRows(const std::string& WaitText, const std::function<void(qx::db::LocalTable&)>& Change,
                     const std::string& ErrorText, int WaitStep = 0);
    TShopLabel& docGoods();
    std::shared_ptr<TShopLabel> ownGoods_;
    // Set while the rows take their rates again.
    bool recalcRates_ = false;
    TDateTime dateOnEnter_;

public:
    // Checks the header controls (DoChecks) and copies them into the header
    // row without posting it; nothing is written to the database. Mode 4
    // keeps the stored sides, sums, status and currency. False when a check
    // refused (told, the control at fault focused) or in view mode.
    bool WriteHeader(bool WriteAdditions, bool DoChecks, bool CheckReestrFields);
    // Set by WriteHeader: the debit side keeps goods rows.
    bool IsDebitWithRows = false;
    qx::ui::Label* lblSF = nullptr;
    qx::ui::Edit* edtSF = nullptr;
    // How often a calculation model was loaded for the document.
    int ModelCalcLoads = 0;
    qx::ui::MenuItem* itemSkidka = nullptr;
    qx::ui::MenuItem* itemDiscountSum = nullptr;
    qx::ui::MenuItem* itemNakidka = nullptr;
    qx::ui::MenuItem* itemKonsignCena = nullptr;
    // "Налог с продаж": the header's IsNP, shown for kinds that use it.
    qx::ui::DBCheckBox* chbIsNP = nullptr;
    // The box is shown and ticked: rows are priced with the sales tax.
    bool SalesTaxOn() const;

    // The saved rows of the document (the grid shows them unless a working
    // copy's rows are edited).
    TqxQuery* RowsQuery() const { return rows_.get(); }

    // ---- layout, pages, keys ---------------------------------------------------------------
    // Copies DocFormView's view for the mode, kind, rights and settings onto
    // the controls (the last step of the opening).
    void DrawForm();
    TDocFormViewState View;
    // The page shown (TDocFormPage) and whether the costs page may be
    // entered.
    int ActivePage = dpHeader;
    bool CostsPageEnabled = false;
    // Leaving the header page: allowed in modes 0 and 4 and while loading;
    // else refused by the actuality date, then a missing counterparty;
    // towards OK the header is written with its checks.
    bool LeaveHeaderPage(bool TowardsOk);
    // Entering the header page: with negative stock forbidden (RedKol 2) an
    // outgoing document with rows keeps its section unless
    // ДОКУМЕНТ/LetEditSectionInFullDoc.
    void HeaderPageEnter();
    // The standard control names the user-field builder addresses, "N" for
    // an editable control and "R" otherwise (controls this form does not
    // have yet are "R"; the labels always "N").
    std::vector<std::pair<std::string, std::string>> FillControlList() const;
    // Resizing keeps Cancel 20 pixels from the right edge and OK 5 pixels
    // left of it.
    void resized() override;
    // Enter on OK (no shift keys) leaves the header towards the rows and
    // focuses the rows grid.
    void BtnOkKeyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift);
    // Under ДОКУМЕНТ/UseQuickInterface Enter on the corresponding-object
    // chooser opens its list and marks it opened for the quick input.
    bool OpenChooserByEnter();
    bool ChooserTakesEnter();
    bool QuickChooserOpened = false;
    // Ctrl+F3 cycles the pages (with rows).
    void keyDown(qx::ui::KeyCode& Key, qx::ui::ShiftState Shift) override;
    // Key releases reach a memo page of the user fields.
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

    // ---- the pages, the key-hint bar and the side panels (DocFormPages.cpp) ----------------
    // The header, rows and costs pages: the header controls, the rows with
    // their filter, toolbar and dock sites, the costs.
    qx::ui::PageControl* pgc = nullptr;
    qx::ui::TabSheet* pgHeader = nullptr;
    qx::ui::TabSheet* pgRow = nullptr;
    qx::ui::TabSheet* pgZatrat = nullptr;
    // The budget rows of the document (БЮДЖЕТИРОВАНИЕ/ISUSEBUDGET), when the
    // bookkeeping gives its frame; shown by DrawForm, written after a save.
    qx::ui::TabSheet* pgBudget = nullptr;
    std::unique_ptr<TDocBudgetFrame> BudgetFrame;
    void ShowBudgetPage();
    // Shows the page (TDocFormPage); leaving the header runs its refusals
    // (false: the page stays). Entering the header runs HeaderPageEnter.
    bool ShowPage(int Page);
    // The page control's page as a TDocFormPage.
    int ShownPage() const;
    // The control shows when the form shows (its page is the active one).
    bool ShownOnForm(const qx::ui::Control* c) const;
    // Focuses a control, showing its page first (a check that refuses
    // focuses the control at fault wherever the person is); false when it
    // cannot take the focus.
    bool FocusControl(qx::ui::Control* c);
    // The key hints: the rows popup's short cuts while the rows grid has
    // the focus, the costs popup's while the costs grid has it, else the
    // focused control's hint in one panel (an inner edit: its parent's).
    TcsStatusBar* csStatusBar1 = nullptr;
    void RefreshForm();
    // The costs page's grid and popup (none until the costs page is built).
    qx::ui::Control* grdZatrat = nullptr;
    qx::ui::PopupMenu* pppZatrat = nullptr;
    // The rows page's toolbar with the side-panel switches.
    qx::ui::ToolBar* dxBar = nullptr;
    qx::ui::ToolButton* btnMoves = nullptr;
    qx::ui::ToolButton* btnImage = nullptr;
    qx::ui::ToolButton* btnIncludes = nullptr;
    qx::ui::DockSite* DocSiteLeft = nullptr;
    qx::ui::DockSite* DocSiteRight = nullptr;
    qx::ui::DockPanel* pnlMoves = nullptr;
    qx::ui::DockPanel* pnlImage = nullptr;
    qx::ui::DockPanel* pnlIncludes = nullptr;
    qx::ui::FloatDockSite* pnlMovesFloat = nullptr;
    qx::ui::FloatDockSite* pnlImageFloat = nullptr;
    qx::ui::FloatDockSite* pnlIncludesFloat = nullptr;
    TfrmMovesKart* frmMovesKart = nullptr;
    TfrmImage* frmImage = nullptr;
    TfrmIncludes* frmIncludesKart = nullptr;
    // Kept per user: the switches' down state and the panels' places.
    TFormLayout* FormLayout = nullptr;
    // A switch shows or hides its panel and fills it for the current row.
    void btnMovesClick();
    void btnImageClick();
    void btnIncludesClick();
    // The shown panels follow the current row.
    void RefreshSidePanels();
    // The goods id of the current row (0: none).
    int CurrentRowIdLabel() const;

    // ---- the costs page (DocFormCosts.cpp) --------------------------------------------------
    // The document's costs while it is open (kinds with UseZatrat above 0):
    // the working copy read with the rows (CostsTable: Id the cost type,
    // IdRow, Code, Name, Summa, SummaNDS, NDS, MakeLabelSeb), written back
    // to Doc_Z by the document's save.
    qx::db::LocalTable* tblZatrat = nullptr;
    qx::db::DataSource datZatrat;
    TDBNavigator1* navZatrat = nullptr;
    qx::ui::MenuItem* itemZatratInsert = nullptr;
    qx::ui::MenuItem* itemZatratEdit = nullptr;
    qx::ui::MenuItem* itemZatratDelete = nullptr;
    // Makes the costs table for the document being opened.
    void PrepareCosts();
    void DropCosts();
    // After a navigator button: a cost just inserted or put into edit is
    // edited in "Ввод затрат по документу"; OK writes it (the total follows
    // under UseZatrat 1), cancel drops the pending change.
    void navZatratClick();
    // Deletes the current cost after asking (a cost without a type goes
    // without a question).
    void navZatratBtnDelete();

    // ---- the rows grid's columns and layout (DocFormColumns.cpp) -----------------------------
    // The rows grid as the program's list grid (columns, footers, the
    // per-user layout, sorting of a viewed document).
    TqxDBGrid* grdDocRow = nullptr;
    // The rows navigator: insert, copy, delete and edit through the row
    // commands, print and Excel by the user's print right.
    TDBNavigator1* DBNavigator11 = nullptr;
    // Creates the columns for the document (kind, sums right, settings).
    void MakeColumns();
    // The columns and, under ИНТЕРФЕЙС/UseGridSetting, the user's layout
    // kept under "DOC_" + the register's code ("_Q" while viewing); the
    // layout held for another user or key is stored first.
    void LoadGridSetting();
    // The code of the register the document came from (empty: the kind's id).
    std::string ReestrCode;
    // The user and key of the layout the grid holds.
    int GridUserId = 0;
    // The navigator's buttons locked as the mode, the kind and the rights say.
    void LockRowsNavigator();

    // ---- rows of other documents --------------------------------------------------------------
    // "Загрузить список из документа": the rows of the stored document
    // IdSource come into the rows (merged, blocked goods left out, cut to
    // the free stock as the settings and the kind say); what could not be
    // taken whole is listed in "Ошибки при загрузке строк накладной" after
    // the rows are in. False when nothing could be read (nothing changed).
    bool ReadFromDoc(int IdSource);
    // The same for one of several chosen documents: RedAllowed lets
    // negative stock arise for this load; the last one recounts the taxes.
    // RecalcPrice: the rows read take their price afresh from the goods
    // catalogue's price column of the document.
    bool ReadDocRow(int IdSource, bool RedAllowed, bool Last, bool RecalcPrice);
    // "Загрузить список из документа": the rows of the documents chosen in
    // the document filter card and list, in the list's order; refused (told)
    // where the kind or the form forbids changing rows; the documents read.
    int itemReadFromDocClick();
    qx::ui::MenuItem* itemReadFromDoc = nullptr;
    // "Загрузка накладной из текстового файла": the lines of an invoice file
    // become rows (FileName empty: the person chooses it), the rows take the
    // header's sales-tax flag and the taxes are recounted; false when nothing
    // was read.
    bool itemTextImportClick(std::string FileName = {});
    qx::ui::MenuItem* itemTextImport = nullptr;
    // "Возврат по документу" (BasedOn false) and "Документ на основании ..."
    // (true): the header written with its checks, the refusals of rows
    // changed elsewhere, then the returns form over this document; the rows
    // and totals are read again afterwards, also after a failure. False when
    // refused or without the returns form.
    bool RunReturnsForm(bool BasedOn);
    qx::ui::MenuItem* itemDO = nullptr;
    bool itemDOClick();

    // How often the taxes of all rows were recounted by these commands.
    int TaxRecounts = 0;

    // ---- report variables and printing (DocFormReports.cpp) ----------------------------------
    // Puts the open document's values into the shared report variables
    // (dates, mode, number, sides, the current row, the local tables).
    void SetfrVariableValue();
    // Previews the print forms of ReportList (ids) over the rows: the header
    // is written first while it can be edited (a refusal prints nothing), the
    // marked rows go into InsertRecordList; a blank list warns "Не настроен
    // список печатных форм". False when nothing was previewed.
    bool OnPreviewReportClick(const std::string& ReportList);
    // The rows navigator's (and the costs navigator's) preview: the filter
    // off, then the kind's print forms.
    bool DBNavigator11BtnPreview();
    // The print forms of the kind of movement in the report designer, the
    // document's rows bound as when they print.
    bool HideDevelopButton1Click();
    // The reference reports of the own analytic (1) and of the counterparty
    // (2): Dat1 the start date of accounting, Dat2 today.
    void OnPreviewReportClick1(const std::string& ReportList);
    void OnPreviewReportClick2(const std::string& ReportList);
    // How many print forms were handed to the preview.
    int PreviewsRun = 0;
    // "Выход без сохранения документа" of the rows and costs popups.
    qx::ui::MenuItem* N1 = nullptr;
    qx::ui::MenuItem* MenuItem2 = nullptr;

    // ---- totals ----------------------------------------------------------------------------
    // Shows the totals: the status line under the rows (lblRow) and the
    // currency sum (lblSummaV).
    void RefreshSumma();
    // Recounts the totals from the local rows in IdRow order and numbers
    // the rows 1, 2, 3 ... (nRow); the rows of a viewed document are read
    // again and not recounted. KeepPosition: the current row stays.
    void RefreshRows(bool KeepPosition);
    // Set while a recount must not show its wait window ("Обновление данных:
    // <n>" every 100 rows), as when a named value applies a percent discount.
    bool IsQuietRefresh = false;
    // The form's wait window (made on first use): the recount, the storage
    // cells of marked rows.
    TWaitMessage& Wait();
    // Shows the text on it; hiding gives the keys back to the window that
    // had them.
    void ShowWait(const std::string& Text);
    void HideWait();
    qx::ui::Label* lblRow = nullptr;
    qx::ui::Label* lblSummaV = nullptr;

    // ---- devices and the windows above the form -------------------------------------------
    // The form's one way to the workstation's devices.
    TDocFormDevices Devices() const;
    // "Возврат по документу": the returns form over this document (shown
    // for kinds with returns while the returns form is part of the program).
    qx::ui::MenuItem* itemBack = nullptr;
    bool itemBackClick();
    // "Подтверждение количества в накладной": the scanner acceptance of the
    // rows (shown while it is part of the program).
    qx::ui::MenuItem* itemScannerAccept = nullptr;
    bool itemScannerAcceptClick();
    // The rows the form deleted since the document was opened.
    std::vector<int> DeletedRowIds;

    // ---- additional register fields ----------------------------------------------------------
    // The kind's (without a kind the own object's) additional fields drawn on
    // the header page: a box made again only for another set of fields, the
    // values read from the header, read-only in view mode.
    void DrawReestrFields();
    qx::ui::ScrollBox* boxReestrFields = nullptr;
    TcsControlsFromBase* ControlsFromBase = nullptr;
    std::vector<TUserFieldDefinition> ReestrFieldDefs;
    // How often a box was drawn.
    int ReestrFieldsDraws = 0;
    // The field values the header write staged for the save's addition
    // tables.
    TRecordStrings PendingReestrFieldValues;

    // ---- options by name -----------------------------------------------------------------
    // What the additional fields' scripts read by name ("MAIN." + a header
    // column, a side's object or analytic field, or a form option; the page
    // focus names); false when the name means nothing here (Value untouched).
    bool GetAnyFieldInterprValue(const std::string& Name, Variant& Value);
    // Sets a form option by name (upper-cased); a value out of its range
    // warns and keeps the old one (false); unknown names are ignored.
    bool boxReestrFieldsOnSetValue(const std::string& Name, const std::string& Value);
    // The receiving section of the goods-selection card, its name read.
    void SetIdSectionIn(int Id);

    // ---- what report functions and scripts reach while the form shows ---------------------
    // Form options set by name (upper-cased name = value).
    std::map<std::string, std::string> FormOptions;
    std::string DiscountNote;

    // ---- storage places of the rows --------------------------------------------------------
    // With storage cells in use (and a kind that makes no orders) the
    // working copy keeps its rows' places in a local table
    // (Document->CellTableName), filled from the saved document's places.
    void PrepareCellTable();
    void DropCellTable();
    // The places a row's goods are taken from, edited in the distribution
    // window of the row.
    void CellOut(int IdRow, int IdLabel, double Kol);
    // "Места хранения для строк расходного документа": CellOut for the
    // current row.
    void itemKartByCellOutClick();
    qx::ui::MenuItem* itemKartByCellOut = nullptr;

    // ---- orders ---------------------------------------------------------------------------
    // "Отрузка по заказу": an open order of the same two sides is chosen and
    // its rows still to ship become rows of this document (see ShipOrder).
    bool itemOutByInvoiceClick();
    // The rows of order IdOrder: per order row the rest (ordered less
    // shipped, non-actual, taken in this run for the same goods item and
    // reserved by open documents), limited by the free stock where red stock
    // is forbidden; each new row linked to its order row and reserved. All
    // rows and reservations or none; false when nothing was added.
    bool ShipOrder(int IdOrder);
    // "Снятие актуальности заказа" for the current order row (right 23 of
    // the register): in editing the row and its reservation change; in
    // viewing a saved order the header, the row, the stock reserve and the
    // reservations change at once under the document's lock.
    bool itemInvoiceNoActualClick();
    // "К отгрузке": the rows that still have something to ship only.
    void btnShowKolForShipClick();
    qx::ui::MenuItem* itemOutByInvoice = nullptr;
    qx::ui::MenuItem* itemInvoiceNoActual = nullptr;
    qx::ui::ToolButton* btnShowKolForShip = nullptr;

    // ---- storage places and batch values of rows ------------------------------------------
    // "Места хранения для строк приходного документа": the place typed in
    // the places dialog (part, rack, cell; whole numbers) for the marked
    // rows, or the current one; their older places go. One local transaction.
    bool itemKartByCellInClick();
    bool CellIn(int IdRow, int IdLabel);
    // "Авто распределние по местам хранения ": each marked row into the cell
    // of the section holding most of its goods item; its mark cleared only
    // when placed. Without marked rows: "Не найдено отмеченных записей".
    bool AutoCellIn();
    // "Редактирование параллельной картотеки": the batch values of the
    // current row edited in the batch values window, kept in DocBatchLines
    // as "IDROWDOC_<IdRow>=;...;IDLABEL=..;IDBATCHLIST=..;".
    bool itemKartByBatchClick();
    std::vector<std::string> DocBatchLines;
    qx::ui::MenuItem* itemKartByCellIn = nullptr;
    qx::ui::MenuItem* itemKartByCellAuto = nullptr;
    qx::ui::MenuItem* itemKartByBatch = nullptr;

private:
    void makeOrderItems();
    void showOrderItems();
    void makeCellItems();
    void showCellItems();
    // "Места хранения для строк расходного документа" offered (and shown)
    // where storage cells are used, the form is not view-only, the kind
    // builds cell documents by itself and the rows go out (an incoming kind:
    // when the other side keeps goods rows); refreshed with the key hints.
    void showCellOutItem();
    void showHeaderTexts();
    void showPlugInItems();
    // Puts the header, rows and costs on their pages (the constructor's last step).
    void makePages();
    void restoreSidePanels();
    void saveSidePanels();
    // The panels of the switches that are down shown for the current row.
    void applySidePanels();
    void makeCostsPage();
    void makeRowsNavigator();
    void makeImportItems();
    void repriceRowsRead(const std::set<int>& Before);
    // The currency a price-list column ("CenaPrice" + n) is kept in; 0 for
    // the base currency or a field that is no such column.
    int priceColumnCurrency(const std::string& Field);
    void makeReportItems();
    // The kind's print forms with hot keys on the rows and costs popups.
    void addPrintFormItems();
    // The refusals shared by the commands that bring rows from elsewhere.
    bool rowsFromElsewhereRefused(bool ListCommand);
    void saveGridSetting();
    // The rows' display: money and quantity formats, prices with the kind's
    // decimals, the total of both sums.
    void attachRowTexts();
    // The goods user fields shown as row columns: their number formats, the
    // fixed-list fields and their entries' texts ("field_index=text").
    void lookLabelFields();
    // The goods' own user fields for the viewed rows' statement (", L.F AS
    // Label_F" each).
    std::string viewLabelFieldsSelect();
    // The goods' own fields of the shown categories that are plain columns of
    // Label, with the local column type that holds their values.
    std::vector<std::pair<std::string, std::string>> plainLabelFieldColumns();
    // The edited rows get the goods' own fields as "Label_" + field columns
    // (added to the local rows table once) filled from the goods.
    void addLabelFieldColumns(qx::db::LocalTable& Rows);
    void fillLabelFieldColumns(qx::db::LocalTable& Rows);
    std::vector<std::string> editLabelColumns_;
    // The values of those fields of each goods item read so far (a goods
    // item whose fields are all empty is not asked for again).
    std::map<int, std::vector<qx::db::Value>> editLabelValues_;
    std::vector<std::string> labelFields_, labelLookupFields_, labelCheckBoxFields_, labelFieldFormats_,
        labelListFields_, labelListTexts_;
    // The batch cards' own fields, read once per form: columns, number
    // formats and the texts of their list entries.
    bool batchFieldsLoaded_ = false;
    std::vector<std::string> batchFields_, batchFieldFormats_, batchCheckBoxFields_, batchListFields_, batchListTexts_;
    void lookBatchFields();
    std::unique_ptr<TWaitMessage> wait_;
    qx::ui::Form* waitOver_ = nullptr;
    bool sidePanelsRestored_ = false;
    // The person used a switch or a close box since the form was made.
    bool sidePanelsTouched_ = false;
    bool headerLeaveChecked_ = false;
    // The automatic start of packet input on a new document (errors logged
    // under Where).
    // True when packet input was started.
    bool autoPacketInput(const char* Where);
    // The corresponding object of the header (the side that is not the own
    // object's).
    int corrOperType() const;
    void addLargeDocIndexes();
    void loadRows(int IdDoc);
    void readTotals(qx::db::DataSet& Rows);
    int reestrFieldsId() const;
    int drawnReestrFieldsId_ = 0;
    // Checks and copies the fields into the header row; stages the values.
    bool writeReestrFields(bool WriteAdditions, bool CheckReestrFields);
    // Inside the save: the addition tables of the staged values.
    bool storeReestrFields(std::string& Error);
    TDocFormViewInput viewInput();
    std::string corrOperQueryKey_;
    bool canEditRows() const;
    // The row commands' menu items (FrmDocRows.cpp).
    void addRowCommandItems();
    // The state the row commands' refusals look at.
    TDocRowCommandState rowCommandState();
    // Opens the row card on the row just appended (insert or copy).
    bool newRowInCard(bool Copy);
    // What the row card is opened with from this form.
    TDocRowKartOpening rowCardOpening();
    // The navigator's refresh: the rows read again from the working copy.
    void refreshRows();
    // The current row in the row card; GoodsEnabled: another goods item may
    // be chosen there.
    bool editRowInCard(bool GoodsEnabled);
    bool rowsPageEntering_ = false;
    // A local row is about to go (after the cash devices agreed): its part
    // of the totals (unless the row card, which keeps them itself, deletes
    // it) and its places in the local storage-cell table.
    void rowLeaving(qx::db::DataSet& Rows);
    // How the rows' quantities, prices and sums are shown; the working
    // copy's scrolling follows rowsAfterScroll.
    void rowsAfterOpen(qx::db::DataSet& Rows);
    // The current row changed: its place (lblCell) and its last purchase
    // price when that panel is shown.
    void rowsAfterScroll();
    const qx::db::DataSet* scrollHookedRows_ = nullptr;
    // The row card is open on this form's rows.
    bool rowCardOpen_ = false;
    qx::ui::PopupMenu* sortMenu_ = nullptr;
    // The document for which the kind's automatic packet input was started.
    const TcsDocument* autoPacketInputDoc_ = nullptr;
    // The delete command after its refusals and question (FrmDocRows.cpp).
    bool deleteCurrentRow();
    void rowBeforePost(qx::db::DataSet& Rows);
    void rowBeforeDelete(qx::db::DataSet& Rows);
    void registerCashRow(qx::db::DataSet& Rows, double Kol, bool Deleting);
    void releaseRows();
    void makeCounterpartPanel();
    // The document discount from the chosen counterparty (kinds with
    // UseSkidka above 1).
    void discountFromCounterparty(int IdCounterparty);
    int corrOperChosen() const;
    void applyCorrOperModel(int IdCorrOper);
    void numberIds(TShopNumDoc& Num) const;
    int modelCorrOper_ = -1;
    // CalcDiscountInRows over the local rows with the kind's discount
    // column and the percent given.
    // False when the kind gives no price column to start from.
    bool applyDocumentDiscount(double Percent);
    TDateTime docDate() const;
    // Hands Handle the marked rows (skipping those shipped against an
    // order, which keep their marks), or the current row alone when none is
    // marked; the cursor ends on the first row, or back on the current one.
    // While it runs a wait window shows WaitText, with the count of the
    // rows visited every WaitStep rows.
    void walkChosenRows(const std::function<void(qx::db::DataSet&)>& Handle, const std::string& WaitText = {},
                        int WaitStep = 50);
    // The goods field that marks a fixed price (КВАКСЕЛ_БОНУС/
    // FixedPriceFieldName), empty when none; a row whose goods item has 1
    // in it is a fixed-price row.
    std::string FixedPriceField() const;
    static bool IsFixedPriceRow(const qx::db::DataSet& Row, const qx::db::DataSet& Label, const std::string& Field);
    // The value of a header field of the counterparty's (Own: the own
    // side's) analytic record, 0 when it has none.
    int sideRecordInt(bool Own, const std::string& Field) const;

    std::unique_ptr<TqxQuery> rows_;
    qx::db::DataSource rowsSource_;
    // Work over the whole document (totals, numbering, checks, prices)
    // sees every row whatever the fragment filter shows; the filter comes
    // back afterwards, on the same row while that row still shows.
    class RowsFilterPause {
    public:
        explicit RowsFilterPause(qx::db::DataSet* Rows);
        ~RowsFilterPause();
        RowsFilterPause(const RowsFilterPause&) = delete;
        RowsFilterPause& operator=(const RowsFilterPause&) = delete;

    private:
        qx::db::DataSet* rows_ = nullptr;
        int idRow_ = 0;
    };
    RowsFilterPause pauseRowsFilter() { return RowsFilterPause(rowsSource_.dataSet()); }
    // What report functions reach while the form shows.
    class OpenForm : public TOpenDocForm {
    public:
        explicit OpenForm(TfrmDoc& Form) : f(Form) {}
        bool SetOption(const std::string& Name, const std::string& Value, std::string& Error) override;
        void SetDiscountNote(const std::string& Note) override { f.DiscountNote = Note; }
        void RecalcTaxes() override;
        void UnionRows() override { f.UnionRows(); }
        void RefreshRows() override;
        bool CalcDiscount(double Percent, std::string& Error) override;
        bool CalcDiscountBySumma(Currency Summa, std::string& Error) override;

    private:
        // Runs a discount on the rows; the row being edited is given up
        // when the run fails.
        bool discount(const std::function<void()>& Run, std::string& Error);
        TfrmDoc& f;
    };
    OpenForm openForm_{*this};

public:
    // The document's calculation model (none without one), its id, and the
    // mode of its button "&Калькуляция параметров" (0 hidden; 1 shown, no
    // tab stop; 2 and 3 a tab stop, 3 focused at show).
    std::unique_ptr<TModelCalc> ModelCalc;
    int IdModelCalc = 0;
    int ModelCalcMode = 0;
    qx::ui::Button* btnModelCalc = nullptr;
    // The parameter dialog of the current row (or of the header without
    // rows); the row takes the model's DOC.KOL and DOC.CENA.
    bool btnModelCalcClick();

private:
    void loadModelCalc();
    // The model's values and statements, inside the document's save.
    bool storeModelCalc(std::string& Error);
    // Inside the save: the saved date reaches the document's payment links.
    bool updatePaymentDates(std::string& Error);

    // ---- the save around the row writer and the close (DocFormSave.cpp) --------------------
public:
    // F10 under ДОКУМЕНТ/UseQuickInterface: the document is saved as by OK
    // (packet entry then starts the next new one); false when not saved.
    bool WriteDocQuickInterface();
    // The close of an edited document that is not being saved asks
    // "Сохранить изменения в документе ?": "Да" saves (a refused save keeps
    // the form open), "Нет" leaves it unsaved, "Отмена" keeps it open.
    void FormCloseQuery(bool& CanClose);
    // Asks also where no person sits at the screen (a test that answers).
    bool AskSaveOnClose = false;
    // The goods-selection card completes the document (no money-input
    // script then: the card ran its own).
    bool SavingFromCard = false;
    // The last F10 saved a new document and the register enters the next
    // one (unless the kind has AUTOEXITINQUICKINPUT).
    bool QuickNextDocument = false;

private:
    TShop* saveShop() const;
    // A step of the save or the close into the trace file ErrorDocrow.prt
    // of the log folder, while the file is there.
    void trace(const std::string& Step) const;
    // The kind's script before the money input (quick input of a receipt);
    // false when it set KKMAskChange_IsError to 1.
    bool saveRunMoneyScript();
    // A receipt's payment: the pay list, the customer display, the drawer
    // and the payment dialog; false when cancelled.
    bool saveTakePayment();
    // Zero prices forbidden by the kind and found: told, false.
    bool saveZeroPricesAllowed();
    // A document of a numbered kind still without a number gets one, or the
    // save stops with "Не удалось получить номер документа".
    bool saveEnsureNumber();
    // What the row writer gets from the form: sides with rows, the group's
    // price kind, removed rows, the text copy's file and header line.
    void savePrepareRowWriter();
    // After the commit: the stored sum against the form's, the warnings.
    void saveCheckStored();
    // Rows changed, removed or added.
    bool saveHasChanges();
    // At closing: files beside the rows table go, the table itself stays
    // for restoring while ДОКУМЕНТ/SaveDocLocal is on.
    void closeLocalFiles();
    // At closing an editing form: a saved draft of a kind that keeps
    // reservations rebuilds them from its rows; the open ones go (under the
    // wait window).
    void closeReservations();
    void closeReservationsOf(TShop& Trade);
    // ---- beside the rows of the working copy (DocFormRead.cpp) -----------------------------
public:
    // (DocBatchLines, above, is read at the opening and handed to the save.)
    // A viewed document's rows: "<Doc.Id>=<row number>" each.
    std::vector<std::string> ViewRowNumbers;
    // The local table of the document's costs (none unless the kind keeps
    // costs) and its name.
    std::string CostsTableName;
    qx::db::LocalTable* CostsTable() const { return costs_.get(); }

private:
    std::unique_ptr<qx::db::LocalTable> costs_;
    // After the rows were read into the working copy: the own rows'
    // reservations (open again, or rebuilt), the costs, the batch lines.
    void readOwnRowsExtras();
    // Own stored rows take their batch card (and its fields) when a batch
    // line of the document still matches the row.
    void matchOwnRowBatches();
    // The batch cards' own fields as columns of the rows table.
    void addBatchFieldColumns(qx::db::LocalTable& Rows);
    // Rows with a batch card take its own fields into those columns.
    void fillBatchCardFields(qx::db::LocalTable& Rows);
    // The stored costs of document Source into the costs table (their own
    // ids for the open document, new ones for a copy); UseZatrat 1 adds
    // them to the document's sum.
    void readCosts(int Source, bool Own);
    void addCostsToTotals();
    void dropCosts();
    void readViewRowNumbers(qx::db::DataSet& Rows);
    // At closing: the unfinished receipt of an unsaved receipt document is
    // cancelled on the register; the scanner's port is opened again where
    // the settings close it.
    void closeReceiptAndScanner();
};

// Why packet input is refused (empty: it is not): the rows-edit flags, the
// cash register of a receipt kind, the plain variant of a kind that takes
// returns or documents-on-documents only by document, a missing section.
enum class TPacketInputVariant { Plain, Return, Automatic };
struct TPacketInputCase {
    TPacketInputVariant Variant = TPacketInputVariant::Plain;
    bool KolEditedByRow = true, SummaEditedByRow = true;
    int IsKKM = 0;
    bool CashPresent = false, CashConnected = false;
    bool UseBack = false, BackOnlyByDoc = false, DoUse = false, DoOnly = false;
    std::string DoName;
    bool SectionMissing = false;
    std::string SectionCodeDefault;
};
std::string PacketInputRefusal(const TPacketInputCase& Case);

// The return packet input of the rows popup for a kind of movement: offered
// with returns or documents on the basis of others unless the kind restricts
// the goods of a return, and usable only without batch or cell cards.
struct TPacketInputBackItem {
    bool Visible = false, Enabled = false;
};
TPacketInputBackItem PacketInputBackItem(const Moves& Kind, bool RowsMode);

// What one order row gives a shipment: its rest (Kol - KolInvoiceOut -
// KolNoActual) less what this run took for the same goods item and what
// open documents reserve against it, at most the free stock when that
// limits (FreeKol below 0: no limit); 0 when not above 0.0001.
struct TOrderShipCase {
    double Kol = 0, KolInvoiceOut = 0, KolNoActual = 0, Taken = 0, Reserved = 0;
    double FreeKol = -1;
};
double OrderShipKol(const TOrderShipCase& Case);

// The second price of a shipped row when the order row has none, by the
// kind's TypeCena2New: 1 the last purchase price, 3 the kind's price column,
// 4 the counterparty's price column (none without one), 5 the accounting
// price held inside the goods item's markup corridor (Nacenka1..Nacenka2,
// else Nacenka), anything else the accounting price; Round is the kind's
// second-price rounding.
struct TOrderSecondPriceCase {
    int TypeCena2 = 0;
    double Cena = 0, LastCenaP = 0, CenaPriceKind = 0, CenaPriceKontr = 0, CenaR = 0;
    bool KontrHasPrice = false;
    double Nacenka = 0, Nacenka1 = 0, Nacenka2 = 0;
};
std::optional<double> OrderShipSecondPrice(const TOrderSecondPriceCase& Case, const std::function<double(double)>& Round);

// The actuality dialog's check: the reserve left (ordered - shipped -
// non-actual) must not be negative.
bool InvoiceNoActualAccepted(double Ordered, double Shipped, double NoActual);

// The document's goods categories as a comma list, each id followed by ",":
// the section's ids (";" counts as ",") that the counterparty's list also
// holds when it has one; none: the shop group's list as it stands. The
// goods-selection card's condition on them (integers only), "" for none.
std::string DocGoodsCategoryList(const std::string& SectionCategories, const std::string& CounterpartCategories,
                                 const std::string& GroupCategories);
std::string DocGoodsCategoryWhere(const std::string& CategoryList);

// Whether a new document starts packet input by itself when its form shows
// (kinds with BEGINNEWDOCFROMPI): the return variant for a kind that takes
// returns only by document while the document is empty, else the plain one
// while it has no rows; none without a section or when the items are off.
struct TPacketInputAutoCase {
    bool OkEnabled = true, PlainEnabled = true, ReturnEnabled = false;
    bool NewDocument = true, RowsOpen = true, HasRows = false, SectionChosen = true;
    bool BackOnlyByDoc = false;
};
enum class TPacketInputAutoStart { None, Plain, Return };
TPacketInputAutoStart PacketInputAutoStart(const TPacketInputAutoCase& Case);

// The counterparty's side of a document of the kind (2 for "+", else 1)
// and the object of accounting to pick it from: the header's, else the
// kind's default counterparty object, else the first of its list.
int DocCounterpartSide(const Moves& Move);

// The shared document form of the program: created on first use, owned by
// the application; FreeSharedDocForm frees it (the next user makes a new one).
TfrmDoc* SharedDocForm();
void FreeSharedDocForm();
// The shared form when one is made, else none.
TfrmDoc* SharedDocFormIfMade();

// Tells why a working copy of a document could not be made; without its
// own reason it is the local table: "Ошибка при создании временных файлов".
void ShowDocumentNotOpened(const TcsDocument& Work);

// Opens a saved document in the document form: ReadOnly views it, else a
// draft is edited under its record lock with the register's edit right.
// Refusals are shown; true when the user saved it with OK.
bool OpenDoc(TShop& Shop, int IdDoc, bool ReadOnly);

// Enters new documents of the kind IdMoves one after another in the packet
// entry of the document form, without a register (a menu section of the
// kind). Each new document is locked while it is entered; every lock is
// released when the entry ends, however it ends.
void NewDocByPacketInput(TShop& Shop, int IdMoves);

// The register's opening of a document in the document form, by mode: 0
// view, 1 new of the register's kind, 2 edit of the current draft (the
// register holds its lock), 3 copy of the current document, 4 the header
// only. After a confirmed form the after-save processing runs (modes 1 to
// 3) and the register's row is read again (a new document: the list).
// True when the form was confirmed.
bool ReestrOpenDoc(TShop& Shop, TfrmReestr& Reestr, int Mode);

// The script document object's Interactive* methods: shows the document's
// header (prepared and locked by the object) in the form; the id of the
// saved document, 0 when cancelled.
int ShowScriptDocument(TcsDocument& Document, const TScriptDocForm& Request);
