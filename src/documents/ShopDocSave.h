#pragma once

// Saving a goods document: the rows of the local rows table go to Doc, the
// rows that were removed go away, the records that depend on the rows
// (batches, cells, costs, prices, the revaluation act) are kept in step, and
// the totals are written into the header, all in one transaction: the
// transaction the caller opened for the header when there is one, else one
// of its own. After the commit come what must not happen for a save that
// is rolled back: the lines of the exchange text file, the messages, the
// calculation model and the receipt of a cash document.
//
//   TDocSaveArgs a;
//   a.Header = &header; a.T_DocLocal = &rows; a.DocMove = move; a.has_row1 = true;
//   TTotalSum totals;
//   std::string error;
//   if (!ShopDocOf(shop).WriteDocRow(a, totals, error)) ShowError("Ошибка при записи строк документа");

#include "core/data/Currency.h"
#include "trade/core/Moves.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TModelCalc;
class TShop;
class TcsCash;
class TcsDisplay;
namespace qx::db {
class DataSet;
}

// The totals of one save; the document form reads them after the call.
struct TTotalSum {
    Currency SummaBackByDoc;
    Currency Summa0, Summa10, Summa18, Summa20;
    Currency SummaNDS10, SummaNDS18, SummaNDS20;
    Currency SummaNP;
    Currency SummaNDS;
    Currency SummaNDS_Z;
    Currency SumZ;
    Currency Summa;
    Currency SummaV;
    Currency Summa2;
    int CountRow = 0;
    double Kol = 0, InputKol = 0, InputKolLarge = 0;
    double KolInvoice = 0, KolInvoiceOut = 0, KolNoActual = 0;
    Currency SummaInvoiceToOpl;
    int ZeroPriceRows = 0;
};

// What a save is given. The datasets belong to the caller.
struct TDocSaveArgs {
    // The header row of Main (already written by the caller); reopened at
    // the end when it is a query.
    qx::db::DataSet* Header = nullptr;
    // The rows being edited (the local rows table of the document form).
    qx::db::DataSet* T_DocLocal = nullptr;
    // The costs of the document (idRow, id, summa, NDS, SummaNDS,
    // MakeLabelSeb), or none.
    qx::db::DataSet* T_Zatrat = nullptr;
    // The debit side keeps stock; the credit side's record keeps stock.
    bool has_row1 = false;
    bool has_row2 = false;
    Moves DocMove;
    // Price kind of the debit side's group; 0 keeps stock at accounting
    // prices.
    int KindCena = 1;
    // 1 new, 2 edit, 3 copy, 4 header only.
    uint8_t DocState = 1;
    // Doc.Id of the rows the user removed.
    std::vector<std::string> S_DeleteRow;
    // The stored rows of the document that T_DocLocal no longer has go as
    // well, however they left it (after those of S_DeleteRow).
    bool DeleteRowsNotInLocal = false;
    // The local table of the rows' places in storage cells (in TShop::TempDir).
    std::string CellTableName;
    // "IDROWDOC_<id>=key=value;..." batch choices of the rows and the values
    // of new batch cards.
    std::vector<std::string> BatchRows;
    std::vector<std::string> BatchValues;
    TModelCalc* ModelCalc = nullptr;
    // The exchange text file the rows are appended to; empty for none.
    std::string TextFileName;
    // Lines that go into the text file before the rows' (the document's
    // header), written after the commit like them.
    std::vector<std::string> TextHeaderLines;
    // The payment kinds chosen in the payment dialog ("1,3"), which may name
    // the owner of a receipt split by goods owner.
    std::string PayList;
    // Runs last inside the save's transaction, before its commit (values
    // the caller keeps beside the document); false with the reason, or an
    // exception, takes the whole save back.
    std::function<bool(std::string& Error)> BeforeCommit;
};

// The fiscal register of the workstation as a save and the after-save
// processing drive it; the equipment installs it. Without one no register
// is in use.
class TDocCashRegister {
public:
    virtual ~TDocCashRegister() = default;
    // The workstation prints receipts on a fiscal register.
    virtual bool InUse() = 0;
    // The register answers.
    virtual bool Connected() = 0;
    // The text of the register's last failure.
    virtual std::string LastError() = 0;
    // A positive amount is a discount on the open receipt, a negative one a
    // surcharge of its magnitude.
    virtual bool RegisterSumDiscount(Currency Amount) = 0;
    virtual bool PrintReceiptText(const std::string& Text) = 0;
    virtual bool PrintBarCode(const std::string& Code) = 0;
    // Closes the open receipt of the document with its payments.
    virtual bool CloseCheckByDoc(int IdDoc, const Moves& DocMove) = 0;
    // Prints the whole receipt of a saved document; AskChange shows the
    // payment dialog first.
    virtual bool PrintCheckByDoc(int IdSection, int IdDoc, int KindChek, const Moves& DocMove, bool AskChange,
                                 int IdSubject) = 0;
    virtual bool PrintReturnCheckByDoc(int IdSection, int IdDoc, const Moves& DocMove) = 0;
    // Whether the register serves several logical devices.
    virtual bool SeveralDevices() { return false; }
    // The print-queue switch of the workstation's equipment.
    virtual bool UsePrintQueue() { return false; }
    // The register's line operations and the customer display, through which
    // rows are registered while they are entered; none: not in use.
    virtual TcsCash* Cash() { return nullptr; }
    virtual TcsDisplay* Display() { return nullptr; }
};
// Installs the register of the workstation (none: nullptr); gives the
// previous one back.
std::shared_ptr<TDocCashRegister> SetDocCashRegister(std::shared_ptr<TDocCashRegister> Register);
std::shared_ptr<TDocCashRegister> DocCashRegister();
// Installs the register of the business object: MainShop's TShop_KKM with
// its driver, while receipts are printed on this workstation (UseKKM).
void InstallShopKKMRegister();

// What a save leaves for the steps after it, per business object.
struct TDocSaveState {
    // The documents whose receipt the last save printed (or that it split
    // into), see TShopDoc::WriteDocRow.
    std::string PrintedDocs;
    // The rows registered on the open receipt while the user entered them:
    // "<IdRow>=<quantity>,<amount>" lines.
    std::vector<std::string> RegisteredCashRows;
};
TDocSaveState& DocSaveState(TShop& Shop);

struct Opers;

// Status changes and deletion as the after-save processing asks for them:
// posting (ToStatus 1) or un-posting (0) of a document, and deleting a
// draft, through the document service (the status changes under the
// header's lock only from the expected old status, with the stock effects
// and the modules' steps, in one transaction). The action log names the
// register IdReestr and carries Note. Each returns false with the refusal in
// Text.
bool ChangeSavedDocStatus(TShop& Shop, int IdDoc, int ToStatus, const Moves& DocMove, int IdReestr,
                          const std::string& Note, std::string& Text);
bool DeleteSavedDoc(TShop& Shop, int IdDoc, int IdReestr, const std::string& Note, std::string& Text);

// The payments of documents that the after-save processing uses (the
// payments install them); without them no payment is formed.
struct TDocPaymentHooks {
    // Payments of the order the document was made from go over to it
    // (Direction 1 incoming, 2 outgoing).
    std::function<void(TShop& Shop, int IdDoc, int Direction)> MovePlatFromInvoice;
    // Removes the document's payment links; false with the reason.
    std::function<bool(TShop& Shop, int IdDoc, std::string& Error)> DeleteByDoc;
    // Writes the payment document of a saved document through the payment
    // card, in the caller's transaction; false with the reason.
    std::function<bool(TShop& Shop, int IdDoc, const Moves& DocMove, const Opers& Oper, std::string& Error)>
        MakePlatByDoc;
};
void SetDocPaymentHooks(TDocPaymentHooks Hooks);
const TDocPaymentHooks& DocPaymentHooks();
