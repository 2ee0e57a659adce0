#pragma once

// TShopDoc: the document service of the business object (TShop::ShopDoc).
// It keeps the queries through which other services read one document (its
// header, a row of Main, and its rows, table Doc), reads the document
// settings, answers whether a document of a date may still be changed
// (dates of actuality), and keeps the header sums in step with the rows.
// The trade core reaches it through TShopDocService; InstallDocumentService
// lets TShop::Documents() make one, and ShopDocOf gives it back typed.
//
//   TShopDoc& doc = ShopDocOf(shop);
//   TcsViewQuery& h = doc.OpenHeader(IdDoc);
//   if (!doc.CheckDateActual(IdType1, IdSpr1, date, true)) return;
//
// Operations that can refuse return false and give their reason in an
// error-text parameter; they show no box themselves unless told to.

#include "core/data/Currency.h"
#include "core/data/DateTime.h"
#include "core/data/CommonSql.h"
#include "core/data/Variant.h"
#include "trade/core/TradeCoreHooks.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TShop;
class TShopWait;
class TcsViewQuery;
struct Moves;
class TModelCalc;
struct TDocRowCalc;
class TDocTotals;
struct TTotalSum;
struct TDocSaveArgs;
struct TCashRowChange;
struct Opers;
struct THeldRow;
class TcsCommonSetting;
namespace qx::db {
class DataSet;
}

// The regrading settings (section ПЕРЕСОРТИЦА) that the regrading windows
// of the goods read. The three price-field names are kept upper-cased.
class TShopResort {
public:
    std::string FIELD_CENAIN;
    std::string REMEMBER_CENAIN;
    std::string FIELD_CENAOUT;
    // Comma lists of kinds of movement.
    std::string IDMOVESIN;
    std::string IDMOVESOUT;
    int IDOPERIN = 0;
    int IDOPEROUT = 0;
    std::string ReestrName;

    void ReadSettings(TcsCommonSetting& Settings);
};

// What the filter card and the document list of SelectDocIdList are asked
// and answer.
struct TSelectDocIdRequest {
    std::string FilterText;
    bool ShowRedKolControl = false;
    bool ShowRecalcPrices = false;
    // Whether red stock is allowed globally (the card then has no say).
    bool RedKolAllowedGlobally = true;
    // The answers: the red-stock check box (shown and checked: red stock is
    // not allowed), "Пересчет цен", and the marked ids, one per line.
    bool RedKolControlChecked = false;
    bool RecalcPricesChecked = false;
    std::string MarkedIds;
};
// The windows of the choice of documents (the filter card and the list
// window): false when either was cancelled. Installed by the register's
// windows; without them no document can be chosen.
using SelectDocIdWindows = std::function<bool(TSelectDocIdRequest& Request)>;
SelectDocIdWindows SetSelectDocIdWindows(SelectDocIdWindows Runner);

// The payments' checks of a posted document (installed by the payments):
// each compares a paid or to-pay sum of the header with the one computed
// from the allocated payments and, after asking, corrects it.
using DocumentPaymentChecks = std::function<void(TShop& Shop, int IdDoc)>;
DocumentPaymentChecks SetDocumentPaymentChecks(DocumentPaymentChecks Checks);

class TShopDoc : public TShopDocService {
public:
    explicit TShopDoc(TShop& Shop);
    ~TShopDoc() override;
    TShopDoc(const TShopDoc&) = delete;
    TShopDoc& operator=(const TShopDoc&) = delete;

    // Prepares the queries on the business object's connection and reads
    // the settings (a missing setting is created with its default).
    void Init();
    void ReadSettings();

    // Reopen the header row of the document, and its rows in Id order; the
    // query stays open for the caller. A header returned earlier is the
    // same query, so it is invalid after the next call.
    TcsViewQuery& OpenHeader(int IdDoc) override;
    TcsViewQuery& OpenRows(int IdDoc) override;
    // One row of Doc.
    TcsViewQuery& RowById(int IdRow);

    // ---- dates of actuality --------------------------------------------------
    // The enterprise-wide date of actuality (Setting.DateActual, never
    // before MinDate), read at every call.
    TDateTime GetGlobalDateActual();
    // Whether a document of the kind IsInvoice (0 a document of movement,
    // 1 an order) dated Date may be changed under the enterprise-wide date.
    // CheckGlobalDateActual warns when not; IsGlobalDateActual is silent.
    bool CheckGlobalDateActual(int IsInvoice, TDateTime Date);
    bool IsGlobalDateActual(int IsInvoice, TDateTime Date);
    // The date of actuality of an object of accounting and of an analytic
    // record: an override (DateActualOverrides) first, then the row's
    // DateActual, read at every call so that a date set on another
    // workstation holds at once; the enterprise-wide date when the table
    // has no such column.
    TDateTime GetTypeOperDateActual(int IdType);
    TDateTime GetCommonSprDateActual(int IdSpr);
    // False when Date is before the date of actuality of the object of
    // accounting or of the analytic record (ids of 0 or less are not
    // examined); with ShowMessage the reason is shown.
    bool CheckDateActual(int IdType, int IdSpr, TDateTime Date, bool ShowMessage);
    // The date of actuality a change of a document of kind IsInvoice dated
    // Date, of those sides, is refused by, as the dates stand now: the
    // enterprise-wide one first, then the debit side's and the credit
    // side's (not for an order while CheckInvoicePrivateDateActual is off).
    // A change checks before its transaction and again in it, once it holds
    // a slot of the closing's gate, which the window of the enterprise's
    // dates, the cards of kinds and analytic records and the closing of a
    // revision hold whole while they move a date.
    enum class DateRefusal { None, Global, Debit, Credit };
    DateRefusal DateActualRefusal(int IsInvoice, TDateTime Date, int IdType1, int IdSpr1, int IdType2, int IdSpr2);
    // What a change says for a refusal (Global: without the dates).
    static std::string DateActualRefusalText(DateRefusal Refusal);
    // The dates are not kept between calls; kept for the editors of objects
    // of accounting and analytic records, which call it after a change.
    void ClearDateActualCache() {}
    // Dates that scripts set for the run ("TYPE_OPER_" + id or "COMMONSPR_" +
    // id, the date as text), consulted before the rows: the business
    // object's list.
    std::map<std::string, std::string>& DateActualOverrides;

    // ---- header ------------------------------------------------------------------
    // Sets Summa, Summa2, SummaV and CountRow of the header from its rows;
    // a header without a kind of movement (IdMoves 0 or less) is left as it
    // is. False with the database's message on failure.
    bool UpdateHeaderSums(int IdDoc, std::string& ErrorText);
    // "Док-т № 12 от 01.02.2024 на сумму 10.00\r(...)" of the current row of
    // a header dataset.
    static void GetDocCaption(const qx::db::DataSet& Header, std::string& Text);
    // The same caption of a header's values (a header not yet written).
    struct TDocCaptionParts {
        std::string NDoc;
        std::optional<TDateTime> DateDoc;
        Currency Summa;
        std::string NameType1, NameSpr1, NameType2, NameSpr2;
        int Id = 0;
    };
    static std::string DocCaption(const TDocCaptionParts& Parts);
    // Whether the user may delete documents of a register of one of the two
    // objects of accounting.
    bool HasDeleteRight(int IdType1, int IdType2);
    // Lets the user choose documents through the filter card and the list
    // window; IdList gets the marked ids joined by ",". False when cancelled
    // (or when no windows are installed).
    bool SelectDocIdList(std::string_view FilterText, bool ShowRedKolControl, bool& RedKolAllowed,
                         bool ShowRecalcPrices, bool& RecalcPrices, std::string& IdList);

    // ---- stock effects of a posted document --------------------------------------
    // Posting applies them with the factor +1, un-posting with -1; +1 then -1
    // leaves every table as it was. Each runs in the connection's global
    // transaction when one is open and stops at the first statement that
    // fails (false, the reason in LastError), so that the caller rolls the
    // whole change back. The stock-keeping objects are those with
    // Type_oper.Has_row = 1; the server forms (stored procedures) are used
    // when UseSTPForUpdateKart is on.
    //
    // Stock of the two sides: side 1 receives (+Koef), side 2 gives (-Koef).
    bool PostStock(const qx::db::DataSet& Header);
    bool UnpostStock(const qx::db::DataSet& Header);
    // Koef times the rows' quantities to the section's stock (Kart); a
    // closed goods item is opened again.
    bool UpdateKolTekInKart(int IdDoc, int IdSection, int Koef);
    // The document's cell rows (DocByCell) to the cell stock of both
    // stock-keeping sides.
    bool UpdateKolTekInKartByCell(int IdDoc, int Koef);
    // A document made on the basis of others: Koef times its rows'
    // quantities and sums to the linked rows (Kol<S>) and headers
    // (Summa<S>), and with batch returns to DocByBatch.KolBack. The suffix
    // is the kind's DOFIELDNAMESUFFIKS when DOUSE is on (else "Back"); one
    // that is no valid name is refused.
    bool UpdateBackKol(int IdDoc, int Koef, const Moves& Move);
    bool PostBackKol(int IdDoc, const Moves& Move) { return UpdateBackKol(IdDoc, 1, Move); }
    bool UnpostBackKol(int IdDoc, const Moves& Move) { return UpdateBackKol(IdDoc, -1, Move); }
    // Pairs every goods item of the document with the credit side's record
    // (the supplier) once.
    bool UpdateLabelIn(int IdDoc);
    // Moves Label.DateSeb of the document's goods back to its date.
    bool MarkLabelDateSeb(int IdDoc);
    // Batch accounting with returns by batch (scheme 1) is on.
    bool UseBatchBackKol = false;
    std::string LastError;

    // ---- the local rows table of a document being edited ---------------------------
    // Creates the local table (a file of the local tables in TShop::TempDir)
    // that holds the rows of a document while it is edited; TableName gets
    // its name (Prefix + the time stamp + "_" + the user's id). KeyColumn
    // "IdRow" puts IdRow first, anything else IdLabel. ExtraColumns are
    // "name=type" lines of further columns. Never raises: a cause (no
    // folder, an old file that cannot go, a failed statement) is told and
    // the result is false.
    bool CreateLocalRowsTable(std::string_view Prefix, std::string& TableName, std::string_view KeyColumn,
                              const std::vector<std::string>* ExtraColumns, const Moves& DocMove);
    // The statement CreateLocalRowsTable runs (for the table name given).
    std::string LocalRowsTableSql(std::string_view TableName, std::string_view KeyColumn,
                                  const std::vector<std::string>* ExtraColumns, const Moves& DocMove);
    // False, the dataset staying on the offending row, when a row breaks the
    // kind's zero-price restrictions (Summa 0 with the first price, Cena_R 0
    // with the second).
    bool CheckZeroPrices(qx::db::DataSet& Rows, const Moves& DocMove);
    // Whether the goods item may stand in row IdRow of the local rows table:
    // always when the kind allows an item more than once.
    bool IsLabelUniqueInDoc(const Moves& DocMove, std::string_view RowsTable, int IdLabel, int IdRow);
    // The text of a template with "[FIELD]" placeholders filled from the
    // current record (texts as they are, numbers "0.#####", dates
    // "yyyymmdd"), then [DATE], [TIME], [IDUSER], [IDOWNERBASE] and
    // [COMPUTERNAME]. The template comes out upper-cased. The filled-in
    // values are made safe for a file name: path separators, ".." and
    // characters a file name may not hold become "_".
    void MakeTextByTemplate(const qx::db::DataSet& DataSet, std::string_view Template, std::string& Text);
    // The header's values as variables of a calculation model (none: nothing).
    void SetModelCalcHeaderValues(TModelCalc* ModelCalc, const Moves& DocMove, const qx::db::DataSet& Header);
    // Adds to Quantities and Sums (keyed by the goods id as text) what the
    // stock-keeping objects (of the records of ListIdSpr, or all) held of the
    // goods of the documents ListIdDoc before Date: receipts on side 1 minus
    // issues on side 2 of posted documents, orders left out; a movement
    // between two counted sides changes nothing.
    void GetDocLabelsRest(std::string_view ListIdDoc, std::string_view ListIdSpr, TDateTime Date,
                          std::map<std::string, double>& Quantities, std::map<std::string, double>& Sums);
    // One user-action entry for a saved document (DocState 1 new, 2 edited,
    // 3 copied, 4 header edited).
    bool LogDocSave(int IdDoc, int DocState, int IdReestr, int RowCountBefore, double KolBefore,
                    Currency SummaBefore, std::string_view Note);
    // Copies goods attributes into the goods columns of the row being edited
    // (in edit or insert state): from Label (a Label record, or none) the
    // "Label_<name>" columns of the plain names of Fields, the "_N" text
    // columns of Lookups ("name=spec") and the fixed goods columns; then for
    // each goods table of Tables (keyed by the goods id) the columns
    // "<table>_<field>" of the "<table>.<field>" names of Fields. A failure
    // of one entry is passed over; a table the database lacks raises.
    void FillRowLabelFields(qx::db::DataSet& Row, const qx::db::DataSet* Label, const std::vector<std::string>& Fields,
                            const std::vector<std::string>& Tables, const std::vector<std::string>* Lookups);
    // The department number of a row by a formula over "MAIN." (the header),
    // "DOC." (the row) and "LABEL." (the row's goods item) values; an empty
    // formula is 1. A formula that gives no number above 0 is told and
    // gives 1.
    int CalcDepartmentNumber(std::string_view Formula, const qx::db::DataSet* Header, const qx::db::DataSet* Row);
    // The value of a document formula as text ("MAIN." values only with a
    // header, "DOC." and "LABEL." only with a row); empty for an empty
    // formula or one that cannot be calculated.
    void EvalDocFormula(std::string_view Formula, const qx::db::DataSet* Header, std::string& Result,
                        const qx::db::DataSet* Row);
    // Rewrites Doc.NOtdel of the stored rows of a document by the formula,
    // in one transaction (the caller's when one is open); false with the
    // reason in LastError.
    bool RecalcDepartmentNumbers(int IdDoc, std::string_view Formula) override;

    // ---- row calculation ----------------------------------------------------------
    // Computes the row the dataset stands on (CalcDocRow) for the kind of
    // movement and the document. Without Params the computed values that
    // differ are written to the row's fields (the row in edit state); with
    // Params they go to the parameters instead. One routine does both, so
    // both give the same values. Changed: a computed value differs.
    void CalcRow(qx::db::DataSet& Row, TSqlParamValues* Params, TDateTime Date, const Moves& DocMove, bool IsNP,
                 const TDocRowCalc& Extra, bool RecalcRates, bool UseNDS, bool& Changed);
    // The currency part of the row: for a currency other than the base one
    // and a rate above 0 and not 1, CenaV is the price in the currency and
    // SummaV the quantity times it (plus the sales tax in the currency when
    // it is not in the price), rounded for the currency; otherwise both stay.
    // With Params only the parameter SummaV is given (0 without a currency).
    void CalcRowSums(qx::db::DataSet& Row, TSqlParamValues* Params, const Moves& DocMove, int IdCurrency, double Rate,
                     bool& Changed);

    // Recalculates the taxes of a draft: every row (CalcRow with the rates of
    // its goods item), the VAT of the cost rows, the header's VAT by rate
    // and, with RecalcHeader, its totals. Only drafts: a posted document
    // keeps the sums its saldo, payments and entries were made from. One
    // transaction (the caller's when one is open) with the header locked;
    // a failure leaves rows and header as they were. The header is written
    // only when a total differs. False with the reason in ErrorText; without
    // RecalcHeader a header sum that differs from the rows is reported in
    // ErrorText and the result stays true.
    bool RecalcNalog(int IdDoc, bool RecalcHeader, std::string& ErrorText, bool CheckDates, bool WriteLog);

    // The header totals of a new draft whose rows the caller has just
    // written and summed through TDocTotals as it wrote them (so each row
    // is stored as RecalcNalog would leave it): the header gets what
    // RecalcNalog(IdDoc, true, ...) would write, without the rows read
    // back. Only for a draft with a kind of movement, no calculation model
    // and no cost rows; anything else is refused (false, ErrorText).
    bool WriteRowTotals(int IdDoc, const TDocTotals& Totals, std::string& ErrorText);

    // Consignment prices, first in, first out within one warehouse section:
    // Prices holds "IdLabel=quantity" lines; each value becomes the price of
    // that quantity ("0.00" format) over the opening stock (at the opening
    // price LabelCena.Cena_P0 of the group IdShop) and the receipts into the
    // section up to Date, after what the section issued.
    void RecalcConsignPrices(std::vector<std::string>& Prices, int IdShop, int IdTypeSection, int IdSection,
                             TDateTime Date);

    // Checks a saved document and offers fixes: the header's sum and row
    // count against its rows (told when ShowSumMismatch), the running saldo
    // of both analytic records, and for a posted document its payments (the
    // payments' checks, when installed). Each question comes before its fix
    // and each fix runs in its own short transaction, so no question waits
    // while rows are held.
    void CheckDocument(int IdDoc, bool ShowSumMismatch);

    // ---- status changes and deletion (ShopDocPost.cpp, ShopDocClose.cpp) -------------------
    // Posts a draft (0 to 1) or un-posts a posted document (1 to 0) after the
    // refusals (kind of register, dates, status script, accounting prices);
    // the outcome is ErrorText, empty on success. Move is the register's kind
    // (Id 0 for a register of no kind). The change is one transaction: the
    // caller's when one is open, else its own (OwnTransaction asks for that).
    void ChangeStatus(int IdDoc, int IdReestr, Moves& Move, const std::string& Note, std::string& ErrorText,
                      bool OwnTransaction);
    // The steps of posting and of un-posting without the refusals; each is
    // one transaction too, and starts by moving the status so that two
    // workstations never post one draft twice.
    void MakeStatusClean(int IdDoc, int IdReestr, Moves& Move, const std::string& Note, std::string& ErrorText);
    void MakeStatusDraft(int IdDoc, int IdReestr, Moves& Move, const std::string& Note, std::string& ErrorText);
    // The server form of the row work of posting (ChangeStatusInDoc).
    bool ExecChangeStatusInDoc(int IdDoc, int ToStatus, std::string& ErrorText);
    // Whether every row's accounting price equals the group's list price
    // (told when not).
    bool CheckAccountPrice(int IdDoc);
    // Closes a posted document (1 to 2) and reopens a closed one (2 to 1).
    void CloseDoc(int IdDoc, int IdReestr, bool Lock, const std::string& Note, std::string& ErrorText);
    void ReopenDoc(int IdDoc, int IdReestr, bool Lock, const std::string& Note, std::string& ErrorText);
    // Deletes a draft with everything that hangs on it, after its refusals.
    bool CheckCanDelete(int IdDoc, std::string& ErrorText);
    bool DeleteDoc(int IdDoc, int IdReestr, const std::string& Note, std::string& ErrorText, bool ShowProgress);
    void CopyHeaderToDelMain(int IdDoc);
    bool DeleteDocRows(int IdDoc);

    // ---- saving a document (ShopDocSave.h) ---------------------------------------------
    // Writes the rows of a saved document, their dependent records and the
    // header's totals in one transaction; false with the reason in
    // ErrorText, nothing of the save kept.
    bool WriteDocRow(const TDocSaveArgs& Args, TTotalSum& TotalSum, std::string& ErrorText);
    static void ClearTotalSum(TTotalSum& TotalSum);
    // What follows a save when the form closes with OK: cells and batches of
    // a draft, the receipt printed on saving, posting on saving, payments of
    // the order and the payment of a paid-at-once document. Mode: 1 new,
    // 2 edit, 3 copy, 4 header only. Problems are told and the rest goes on.
    void AfterSave(qx::db::DataSet& Header, int Mode, const Moves& DocMove, const Opers& Oper);
    // Writes the payment document of the saved document; false when none
    // was written (told).
    bool MakePlatByDoc(qx::db::DataSet& Header, const Moves& DocMove, const Opers& Oper);

    // ---- cash rows (DocCashRows.h) and the split by goods owner ------------------------
    // Registers one change of a row of a cash document: the copy of a
    // removed row, the cash log, the customer display and the fiscal
    // register. False when the register refused a line or no longer answers
    // (the register's text in LastCashError()).
    bool RegisterRowChange(const Moves& DocMove, const TCashRowChange& Change);
    void WriteCashAction(int IdRowDoc, int IdDoc, int IdLabel, int IdMoves, int IdSection, double Kol, Currency Summa,
                         int IdAction);
    void WriteDeletedRowCopy(int IdDoc, int IdRow, int IdLabel, int IdMoves, double Kol, Currency Cena,
                             Currency CenaPrice);
    void DeleteDeletedRowCopies(int IdDoc);
    void WriteCashCancellation(bool Flag, const Moves& DocMove, int IdSection, int IdDoc, qx::db::DataSet* Rows);
    // Cancels the open receipt of a document the user abandoned.
    void CancelCurrentCheck(const Moves& DocMove, int IdSection, int IdDoc, qx::db::DataSet* tblDocLocal);
    std::string LastCashError() const override;
    // A row of a saved document's receipt, registered as RegisterRowChange
    // does (not an interactive change).
    bool RegisterReceiptRow(const Moves& DocMove, const ReceiptRow& Row) override;
    void ResetReceiptRows() override;
    std::string CalcRatesText(const std::string& Formula, int IdDoc) override;
    // Splits a saved draft into one document per owner of its goods
    // (Label.IdOwner; goods without one stay in it), or assigns it to the
    // subject of the payment kinds PayList ("1,3") at this workstation.
    // Pairs gets "IdDoc=IdSubject" per document, ";" between, the split
    // one first. One transaction: on failure nothing of it stays, Pairs is
    // the document alone and the result false with the reason.
    bool SplitDocBySubject(int IdDoc, std::string& Pairs, const std::string& PayList, std::string& ErrorText);

    // ---- settings --------------------------------------------------------------------
    bool IsFindReturnDocById = false;
    // CENA or CENAOUTNDS.
    std::string FieldCenaIn = "CENA";
    int RoundCenaSeb = 2;
    std::string SecondFieldInOrderBy;
    bool IsFilterBySubject = false;
    bool IsFilterByTypeOper = false;
    std::string DocLocalIndexList;
    bool CalcFIFOCENAWONAC = false;
    bool isShowMessageForZeroprice = true;
    bool IsCheckValueOnlyinSave = false;
    bool IsSaveDocHeaderForNewDoc = true;
    bool CheckDateActualBeforeEdit = true;
    std::string PRETENSION_MakeDoc = "PRETENSION_MakeDoc";
    // ЗАКАЗ: whether orders obey the enterprise-wide date and the dates of
    // their objects and records.
    bool CheckInvoiceGlobalDateActual = true;
    bool CheckInvoicePrivateDateActual = true;

    // ---- discounts in rows (DocDiscount.cpp) ---------------------------------------------
    // Rewrites the prices of the rows of the local rows table by a discount
    // of Percent off price column PriceColumn (0: the first price), or, when
    // the kind's discount sum is set, by that sum spread over the rows (the
    // rounding excess taken back at the row where it passes the sum). A row
    // whose NoDiscountField is 1 keeps its price; rows shipped from an
    // order keep theirs. Each row is computed again.
    void CalcDiscountInRows(qx::db::DataSet& Rows, const Moves& DocMove, TDateTime DateDoc, bool IsNP,
                            int PriceColumn, double Percent, int IdModelCalc, TModelCalc* ModelCalc, int IdCurrency,
                            double CursV, bool UseNDS, const std::string& NoDiscountField);
    // Lets the user choose a discount of the discount list (only the ids of
    // IdList when it names any); false when none was chosen.
    bool SelectDiscount(int& IdDiscount, int& NPrice, double& Percent, std::string_view IdList);

    TShop& Shop() const { return shop_; }
    TShopResort& Resort() { return resort_; }

private:
    // The header's VAT by rate and (RecalcHeader) its totals from Totals,
    // written only when one differs from the header H read.
    void writeTaxTotals(const qx::db::DataSet& H, int IdDoc, const TDocTotals& Totals, bool RecalcHeader);
    TDateTime rowDateActual(TcsViewQuery& Row, const std::string& OverrideName);
    bool isStockKeeping(int IdType);
    // Runs a statement (bound parameters) in the global transaction when one
    // is open; false with the message in LastError. Given the rows it
    // changes, it is run again for a while when another workstation holds
    // them, waiting for them once (StatementRetry.h).
    bool exec(const std::string& Sql, const std::vector<std::pair<std::string, Variant>>& Params,
              int64_t* RowsAffected = nullptr, const THeldRow* HeldRows = nullptr);

    bool statusSteps(int IdDoc, int IdReestr, Moves& Move, const std::string& Note, std::string& ErrorText, bool Post);
    bool deleteSteps(int IdDoc, int IdReestr, const std::string& Note, std::string& Caption);
    // Why the dates of actuality refuse the deletion of the document of
    // header H (Main's columns), as they stand now; empty when they let it.
    std::string deleteDateRefusal(const qx::db::DataSet& H);
    // The wait window of the deletion under way, when it shows its steps.
    TShopWait* deleteWait_ = nullptr;

    TShop& shop_;
    TShopResort resort_;
    std::unique_ptr<TcsViewQuery> header_, rows_, rowById_;
};

// The document service of the business object, typed.
TShopDoc& ShopDocOf(TShop& Shop);

// Installs the document service into the trade core's hooks.
void InstallDocumentService();

class TcsCurrency;
// The currencies the documents of the business object convert with: the
// program's currency service, else one the business object keeps.
TcsCurrency& DocCurrencies(TShop& Shop);
