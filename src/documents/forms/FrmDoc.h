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
#include <vector>
#include <memory>
#include <string>

class TShop;
class TModelCalc;
struct TDocRowKartOpening;
class TqxInsertRecord;
class TDBNavigator1;
class TfrmDocSkidka;
class TfrmReestr;
class TcsDocument;
class TcsViewQuery;
class TcsPanelCode;
class TShopCommonSprPanelCode;
class TShopNumDoc;
namespace qx::db {
class DataSet;
}
namespace qx::ui {
class Button;
class ComboBox;
class Edit;
class DataGrid;
class DBCheckBox;
class DBEdit;
class DBDateTimeEdit;
class Label;
class MenuItem;
class Panel;
class PopupMenu;
class ScrollBox;
} // namespace qx::ui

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
    // The grid's marks (a viewed document's rows are marked only here).
    TqxInsertRecord* csInsertRecord1 = nullptr;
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
    // Shows all rows again (before a save and on closing).
    void resetRowsFilter();
    // The cells' colours (shipped, order fully shipped, price at or below
    // the cost price under ДОКУМЕНТ/DoсControlOnSeb).
    void makeRowColours();
    bool ControlOnSeb = false;
    qx::ui::Label* lblPost = nullptr;
    qx::ui::Label* lblLastCena_P = nullptr;
    qx::ui::MenuItem* itemInsertRow = nullptr;
    // The rows' navigator (insert, copy, edit, delete, refresh).
    TDBNavigator1* DBNavigator11 = nullptr;
    qx::ui::MenuItem* itemCopyRow = nullptr;
    qx::ui::MenuItem* itemIns = nullptr;
    qx::ui::MenuItem* itemSelectAll = nullptr;
    qx::ui::MenuItem* itemDeselectAll = nullptr;
    qx::ui::MenuItem* itemDeleteAllRow = nullptr;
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
    // The kind's rounding of the document sum (KINROUNDSUMMADOC), given as a
    // discount sum before the save.
    void RoundDocSumOnSave();

    // ---- packet (quick) entry --------------------------------------------------------------
    // New documents of the prepared kind one after another: each OK saves
    // the one shown and PrepareNextDoc puts the next new header into
    // datMain; the entry ends when the user cancels (or PrepareNextDoc
    // gives false). ReturnEntry is the entry of returns.
    void itemPacketVvodClick(bool ReturnEntry);
    std::function<bool()> PrepareNextDoc;
    bool QuickEntry = false;
    // Documents the last packet entry saved.
    int PacketSavedCount = 0;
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
    // The form's show for kinds with BEGINNEWDOCFROMPI: packet input at once
    // on a new document (errors are logged, never shown).
    void BeginNewDocFRomPI();
    qx::ui::MenuItem* itemLargeKart = nullptr;
    qx::ui::MenuItem* itemLargeKartBack = nullptr;

    // ---- controls ------------------------------------------------------------------------
    qx::ui::Panel* pnlHeader = nullptr;
    qx::ui::ComboBox* cmbVid_doc = nullptr;
    qx::ui::DBEdit* edNDoc = nullptr;
    qx::ui::DBDateTimeEdit* edDateDoc = nullptr;
    qx::ui::Label* lblType1 = nullptr;
    qx::ui::Label* lblType2 = nullptr;
    qx::ui::Label* lblSumma = nullptr;
    qx::ui::DBEdit* edPrim = nullptr;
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
    // "Налог с продаж": the header's IsNP, shown for kinds that use it.
    qx::ui::DBCheckBox* chbIsNP = nullptr;
    // The box is shown and ticked: rows are priced with the sales tax.
    bool SalesTaxOn() const;

    // The saved rows of the document (the grid shows them unless a working
    // copy's rows are edited).
    TcsViewQuery* RowsQuery() const { return rows_.get(); }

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

    // ---- rows of other documents --------------------------------------------------------------
    // "Загрузить список из документа": the rows of the stored document
    // IdSource come into the rows (merged, blocked goods left out, cut to
    // the free stock as the settings and the kind say); what could not be
    // taken whole is listed in "Ошибки при загрузке строк накладной" after
    // the rows are in. False when nothing could be read (nothing changed).
    bool ReadFromDoc(int IdSource);

    // ---- totals ----------------------------------------------------------------------------
    // Shows the totals: the status line under the rows (lblRow) and the
    // currency sum (lblSummaV).
    void RefreshSumma();
    // Recounts the totals from the local rows in IdRow order and numbers
    // the rows 1, 2, 3 ... (nRow); the rows of a viewed document are read
    // again and not recounted. KeepPosition: the current row stays.
    void RefreshRows(bool KeepPosition);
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
    // The place of an incoming row (part, rack, cell) in the dialog "Места
    // хранения"; the marked rows (else the given one) take it in the local
    // cell table. False when cancelled or there is no cell table.
    bool CellIn(int IdRow, int IdLabel);
    // "Места хранения для строк расходного документа": CellOut for the
    // current row.
    void itemKartByCellOutClick();
    qx::ui::MenuItem* itemKartByCellOut = nullptr;

private:
    void showHeaderTexts();
    void showPlugInItems();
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
    // The mark component follows the rows shown (IdRow of the working copy,
    // Id of a viewed document's rows).
    void syncMarks();
    // The rows navigator's insert, copy, edit and delete locked as the
    // layout says (and whenever the rows may not change).
    void lockRowNavigator(bool RowsMayChange);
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

    std::unique_ptr<TcsViewQuery> rows_;
    qx::db::DataSource rowsSource_;
    // What report functions reach while the form shows.
    class OpenForm : public TOpenDocForm {
    public:
        explicit OpenForm(TfrmDoc& Form) : f(Form) {}
        bool SetOption(const std::string& Name, const std::string& Value, std::string& Error) override;
        void SetDiscountNote(const std::string& Note) override { f.DiscountNote = Note; }
        void RecalcTaxes() override;
        void UnionRows() override { f.UnionRows(); }
        void RefreshRows() override;

    private:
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
