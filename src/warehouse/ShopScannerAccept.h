#pragma once

// Counting a document's goods by scanner. The document's rows become a scan
// table (document quantity, counted quantity, discrepancy) that the
// scanning form `TfrmScannerAccept` counts by scanned codes, typed
// quantities, row and whole-document confirmation, a saved file or the
// data-collection terminal. `TShopScannerAccept::Run` opens it for a
// document from the register; for a kind listed in ДОКУМЕНТ/MovesForUseDocCheck
// the form only checks ("Проверка количества ТМЦ в накладной") and writes
// nothing.

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "ui/base/FormKart.h"
#include "ui/base/IBarCodeEvent.h"
#include "platform/value/DateTime.h"

#include <functional>
#include <string>
#include <vector>

class TShop;
struct TDocScannerAccept;
namespace qx::db {
class LocalDatabase;
}
class TqxDBGrid;
class TDBNavigator1;
class TSprPopup;
class TFormLayout;
class TProgressForm;
namespace qx::ui {
class Button;
class ComboBox;
class Edit;
class ToolButton;
class ToolBar;
} // namespace qx::ui

struct TScanRow {
    int Id = 0;
    int IdLabel = 0;
    int IdCategory = 0;
    std::string Code, Ed, BarCode, Name;
    double LargeKoef = 0;
    double Cena = 0;
    double KolByDoc = 0;
    double Kol = 0;
    int IdRowInvoice = 0;
    double KolRes() const { return KolByDoc - Kol; }
};

// The scan table's rules.
class TScanTable {
public:
    std::vector<TScanRow> Rows;
    // The limit: above the document quantity only with CanMore and no
    // order-row link; the refusal text in Message.
    bool SetKol(size_t Row, double Kol, bool CanMore, std::string& Message);
    // One scan over the rows shown, in their order: each but the last up to
    // its document quantity (one counted over gives back the excess), the
    // last takes the rest; no limit.
    void Distribute(const std::vector<size_t>& Shown, double Quantity);
    void ConfirmRow(size_t Row);
    // Lines "code=0.000" of the rows shown with Kol above 0.
    std::vector<std::string> SaveLines(const std::vector<size_t>& Shown) const;
    // Sets the rows shown whose code has a value above 0 in the lines.
    void LoadLines(const std::vector<size_t>& Shown, const std::vector<std::string>& Lines);
};

// The background of a row counted short of its document quantity.
constexpr uint32_t kScanSkyBlue = 0xF0CAA6;

class TfrmScannerAccept : public TFormKart, public IBarCodeEvent {
public:
    explicit TfrmScannerAccept(qx::ui::Component* owner = nullptr);
    ~TfrmScannerAccept() override;
    std::string className() const override { return "TfrmScannerAccept"; }

    TShop* Shop = nullptr;
    TScanTable Table;
    bool CanMoreGoods = false;
    bool CanAddGoods = false;
    bool IsCheckMode = false;
    bool IsFromDocument = false;
    bool SkipNextEnter = false;
    // The price group whose first price-list column prices goods added by
    // scanning: the document's (its kind of movement's).
    int IdShop = 0;
    // The rows the grid shows (indexes into Table.Rows).
    std::vector<size_t> Shown;

    qx::db::ClientDataSet Data;
    qx::db::DataSource dsData;
    qx::ui::ToolBar* bar = nullptr;
    qx::ui::ToolButton* btnIsAutoBarcode = nullptr;
    TDBNavigator1* nav = nullptr;
    TqxDBGrid* grd = nullptr;
    TSprPopup* ppp = nullptr;
    qx::ui::MenuItem* itemConfirmCurrent = nullptr;
    qx::ui::MenuItem* itemConfirmAll = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    // The incremental search (from the start of the field) and the fragment
    // search (anywhere in it), under the grid, upper case.
    qx::ui::Edit* edSearch = nullptr;
    qx::ui::Edit* edFragment = nullptr;
    // The field searched: CODE, BARCODE or NAME.
    std::string SearchField = "NAME";
    // The column the rows are sorted by (empty: the table's order).
    std::string SortField;
    // Keeps "Автоввод сканером" per user.
    TFormLayout* FormLayout = nullptr;
    // Asks the typed quantity (the number pop-up by default).
    std::function<bool(double& Value, int Decimals)> AskQuantity;
    // Asks a file name to save or load (empty: cancelled).
    std::function<std::string(bool Save)> AskFileName;

    void SetCheckMode();
    // Shows every row (the filter off).
    void ShowAll();
    // Shows the rows whose search field starts with Text (contains it with
    // Fragment), case ignored; all rows for an empty text.
    void Search(const std::string& Text, bool Fragment);
    // Sorting by a column makes it the search field when it is CODE,
    // BARCODE or NAME (the first of a ";" list), else NAME.
    void SetSearchFieldByColumn(const std::string& Field);
    // The grid starts sorted by Code (several bar codes per item) or by
    // BarCode, and searches that column.
    void SetStartSearchField();
    // Sorts the rows by a grid column (ascending; "<field> DESC" descending)
    // and searches that column when it is one of the three.
    void SortBy(const std::string& Field);
    // The user's grid layout and "Автоввод сканером" as he left them; the
    // start sort when the layout gives none.
    void LoadUserState();
    void SaveUserState();
    // The navigator's Edit: the goods card of the current row (right
    // 304/1), the row's goods texts read again afterwards.
    void EditGoodsCard();
    // Leaving the search box: with auto-input the text is taken as a scan
    // of the current row.
    void SearchExit();
    // The reports of group 51 with a hot key on the pop-up menu.
    void InstallReportHotKeys();
    // Prints the grid under the form's caption.
    void PrintClick();
    // Previews a report of the list with the current row's IdLabel; the
    // rows shown are the report's rows.
    void PreviewReport(int ReportId);
    // Shift+F7: shows the fragment search box and focuses it.
    void FragmentSearch();
    void BarCodeEvent(std::string& BarCode) override;
    void activate() override;
    void deactivate() override;
    void TypedQuantity();
    // Decimals of a typed quantity: the goods category's KolRound, none for
    // a piece unit when it rounds at all; three without a category.
    int QuantityDecimals(size_t Row);
    // Appends goods that are not in the document under a scanned code
    // (document quantity 0, counted Quantity); false when no goods item
    // has that code.
    bool AddScannedGoods(const std::string& Code, double Quantity);
    void ConfirmCurrent();
    void ConfirmAll();
    bool SaveToFile(const std::string& FileName);
    bool LoadFromFile(const std::string& FileName);
    void LinkToTerminal();
    void OkClick();
    // The current row (index into Table.Rows), or -1.
    int CurrentRow() const;

private:
    void fill();
    void sortShown();
    std::vector<int> labelsOfCode(const std::string& Code);
};

// The two lists of kinds of movement the difference documents are made
// with: for a direction "+" the shortages go out ("-") and the surpluses
// come in ("+"), for "-" the reverse; kinds of either direction ("*") in
// both. Empty lists with Message when the setting lists no kinds.
struct TScannerAcceptKinds {
    std::vector<std::pair<int, std::string>> Short, Over;
    std::string Message;
};
TScannerAcceptKinds ScannerAcceptKinds(TShop& Shop, const std::string& MovesList, int IdTypeSection, char Sign);

// `TfrmShopScannerAcceptKart`: direction, the kinds for shortages and
// surpluses, the date of the documents.
class TfrmShopScannerAcceptKart : public TFormKart {
public:
    explicit TfrmShopScannerAcceptKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmShopScannerAcceptKart"; }

    TShop* Shop = nullptr;
    std::string MovesList;
    int IdType1 = 0, IdType2 = 0;
    TScannerAcceptKinds Kinds;
    qx::ui::ComboBox* cbDirection = nullptr;
    qx::ui::ComboBox* cbShort = nullptr;
    qx::ui::ComboBox* cbOver = nullptr;
    qx::ui::DateTimeEdit* dtpDateDoc = nullptr;
    qx::ui::Button* BtnOk1 = nullptr;
    qx::ui::Button* BtnCancel1 = nullptr;
    TDateTime Date;

    void FormShow();
    void FillLists();
    int IdMovesShort() const;
    int IdMovesOver() const;
    char Sign() const;
};

// The shortage (short rows) and surplus (over rows) documents of a counted
// document, in one transaction: headers with their sides (a return when the
// corresponding side is the source's counterparty kind), rows (packs with
// AutoMakeLarge; the returned row with UseBack), taxes, batch rows with
// batch accounting, posting when the kind's default status is 1. Any
// failure rolls all back (ErrorText). The number of documents made.
// Progress, when given, counts the scan rows and names the tax step.
int MakeScannerDifferenceDocs(TShop& Shop, int IdDoc, const TScanTable& Table, int IdMovesShort, int IdMovesOver,
                              TDateTime Date, std::string& ErrorText, TProgressForm* Progress = nullptr);

// The document form's rows (its local rows table) into the scan table:
// one scan row a local row (Id is the local IdRow), the document quantity
// the row's. False with Error when the table name is no plain name or the
// rows cannot be read.
bool ScanTableFromLocalRows(qx::db::LocalDatabase& Local, const std::string& TableName, TScanTable& Table,
                            std::string& Error);
// The counts back into the local rows, in one local transaction: each
// row's quantity (the entered quantity with it, no packs) and its sums by
// its prices; a row counted 0 is removed and its saved row id (when it has
// one) added to Deleted.
bool WriteScanTableToLocalRows(qx::db::LocalDatabase& Local, const std::string& TableName, const TScanTable& Table,
                               std::vector<int>* Deleted, std::string& Error);
// The document form's scanning: the form's rows counted in the scanning
// form (over the document quantity allowed), written back when the user
// accepts. False when it could not run.
bool StartScannerAccept(TShop& Shop, const TDocScannerAccept& Request, bool& Accepted);

class TShopScannerAccept {
public:
    explicit TShopScannerAccept(TShop& Shop) : shop_(Shop) {}
    // Counts a saved document from the register; false when nothing was
    // confirmed.
    bool Run(int IdDoc);
    // The first bar code two rows of the table share (empty: none); the
    // terminal's lines could not be told apart then.
    static std::string DuplicateBarCode(const TScanTable& Table);
    // The lines of a terminal ("bar code;quantity") into the table: the
    // goods code of the bar code (CodeOf, empty when no goods have it)
    // counts the line's quantity on every row of that code; a quantity that
    // is no number above 0 counts 1; a bar code of no goods is passed over;
    // goods the document does not have give an error line. OnLine follows
    // each line read.
    static void FillFromTerminal(TScanTable& Table, const std::vector<std::string>& Lines,
                                 const std::function<std::string(const std::string&)>& CodeOf,
                                 std::vector<std::string>& Errors, const std::function<void()>& OnLine = {});
    std::function<int(std::vector<std::string>&)> ReadTerminal;
    // The dialog and the form (replaceable by tests: the dialog's answer).
    std::function<bool(TfrmShopScannerAcceptKart&)> AskKinds;

private:
    bool run(int IdDoc);
    TShop& shop_;
};
