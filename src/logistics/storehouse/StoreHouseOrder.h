#pragma once

// The window of one warehouse order: its header, its parts with their rows,
// the list of its goods and the documents made from it. The storekeeper
// fills in actual quantities, assigns pickers and controllers, moves rows
// between parts, prints and makes the trade documents.
//
//   ShowStoreHouseOrder(idTypeSpr, idOrder, 1, "STOREHOUSE_ORDERS");  // view
//   ShowStoreHouseIn(idTypeSpr, idIncoming, 2, "STOREHOUSE_INCOMINGS", task);  // edit, locked by the caller
//
// One window per opening, shown modally and freed when it closes. Picking
// orders (TfrmStoreHouseOrder) and receiving orders (TfrmStoreHouseIn) are
// one window over a description of their tables and captions.
//
// The rows are one dataset: the rows of the focused part on the parts tab
// and the goods list on the goods tab show it, so what is typed on either
// tab is what is saved. Saving writes parts, rows, header and the action
// log row in one transaction; a failure keeps every pending change.

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "ui/base/KeyboardWedge.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class TShop;
class TqxDBGrid;
class TDBNavigator1;
class TShopCommonSprPanelCode;
namespace qx::ui {
class Button;
class ButtonEdit;
class ComboBox;
class MenuItem;
class PopupMenu;
class Timer;
class Edit;
class Label;
class PageControl;
class TabSheet;
class ToolBar;
class ToolButton;
} // namespace qx::ui

// What differs between the picking and the receiving order.
struct TStoreHouseOrderKind {
    bool Picking = true;
    std::string Header, Parts, Rows;   // tables
    std::string Key;                   // the parts' and rows' column of the header
    std::string PartColumn;            // the rows' column of their part
    std::string Party;                 // the rows' consignee (picking) or supplier column
    std::string FirstTab, Worker, StartTime, PartyCaption;
    std::string DocsColumn4, DocsColumn6;
    std::string PrintTitle;            // followed by the order's number
    std::string CodeSetting;           // the setting naming the goods' code column
    int ReportParts = 0, ReportGoods = 0, ReportDocs = 0;
};
const TStoreHouseOrderKind& PickingOrderKind();
const TStoreHouseOrderKind& ReceivingOrderKind();

// The background of an actual quantity: light green while less than
// ordered has been taken, red when more, none when they agree.
std::optional<qx::ui::Color> FactQuantityColor(double Quantity, double Fact);
// Whether a goods row shows under the search text: its name or its code
// holds the text ("*" stands for any run of characters), case ignored; an
// empty text shows every row.
bool GoodsSearchMatches(const std::string& Name, const std::string& Code, const std::string& Text);

// One goods row as a scan fills it: planned and actual quantity.
struct TFactRow {
    double Quantity = 0;
    double Fact = 0;
};
// Adds a scanned quantity to the rows of one goods item (in their order),
// each up to its planned quantity, the surplus on the first row. Current is
// the row the cursor is on (-1: another goods item's): a scan starts there,
// a complete row passes it on to the next (back to the first after the
// last). Answers the quantity left over; with no rows nothing changes.
double AddFactToRows(std::vector<TFactRow>& Rows, int& Current, double Quantity);

// A terminal line: the code (field 1 trimmed, upper case) and the quantity
// (field 2 as a decimal with "." or ","; 1 when empty, not a number or not
// above 0). Fields are split at ";", or at "," when the line has commas and
// no semicolon.
struct TTerminalPosition {
    std::string Code;
    double Quantity = 1;
};
TTerminalPosition ParseTerminalPosition(const std::string& Line);

// The fields of a goods label of the label printer's layouts.
struct TGoodsLabel {
    std::string Party, Name, Code, Date, Price, OrderLabel, BarCode;
};
// Prints Copies labels of layout 1 (mode 1, and any other) or 2 (mode 2)
// on the workstation's label printer, connecting it when it is present and
// not connected; false when nothing was printed.
class TcsLabelPrinter;
bool PrintGoodsLabels(TcsLabelPrinter& Printer, int Mode, const TGoodsLabel& Label, int Copies);

// Window modes: view, edit, editing the part headers.
enum { smView = 0, smEdit = 2, smPartHeaders = 4 };

class TfrmStoreHouseOrder : public qx::ui::Form {
public:
    explicit TfrmStoreHouseOrder(qx::ui::Component* owner = nullptr);
    ~TfrmStoreHouseOrder() override;
    std::string className() const override { return "TfrmStoreHouseOrder"; }

    TShop* Shop = nullptr;
    int IdTypeSpr = 0;
    int IdOrder = 0;
    std::string TableName;
    std::string CaptionPrefix;
    // The rights task of the orders (right 1: edit, also the part headers).
    int TaskId = 0;
    int Mode = smView;
    bool HeaderChanged = false;
    // Taken from the settings at each opening.
    bool SupervisorInParts = false, DeltaInRows = false, MakeDocMove = false;

    TcsQuery qOrder, qOrderParts, qOrderRows, qDocs, qDocState, qWorker, qSupervisor, qUsers;
    qx::db::DataSource dsOrder, dsParts, dsRows, dsLabels, dsDocs;

    qx::ui::Edit *edtNDoc = nullptr, *edtDateDoc = nullptr, *edtTypeOper = nullptr, *edtMoves = nullptr,
                 *edtQuantityPack = nullptr, *edtPrim = nullptr;
    qx::ui::Label* lblOrderLabel = nullptr;
    TShopCommonSprPanelCode *pcManager = nullptr, *pcSupervisor = nullptr;
    qx::ui::Button *btnMakeDoc = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr, *btnEditOrder = nullptr;
    qx::ui::PageControl* pc = nullptr;
    qx::ui::TabSheet *tsParts = nullptr, *tsLabels = nullptr, *tsDocs = nullptr;
    TDBNavigator1 *navParts = nullptr, *navLabels = nullptr, *navDocs = nullptr;
    qx::ui::ToolBar* tbParts = nullptr;
    qx::ui::ToolButton* btnEditHeader = nullptr;
    TqxDBGrid *tvParts = nullptr, *tvRows = nullptr, *tvLabels = nullptr, *tvDocs = nullptr;
    qx::ui::ButtonEdit* edtLabelFilter = nullptr;
    // The goods tab's quantity commands and the label mode.
    qx::ui::ToolBar* tbLabels = nullptr;
    qx::ui::ToolButton *btnZeroFact = nullptr, *btnCheckQuantity = nullptr, *btnAutoInput = nullptr,
                       *btnLoadFromTerminal = nullptr;
    qx::ui::ComboBox* cmbPrintLabel = nullptr;
    qx::ui::PopupMenu* pmLabels = nullptr;
    qx::ui::MenuItem *itemZeroFact = nullptr, *itemCheckQuantity = nullptr, *itemAutoInput = nullptr,
                     *itemLoadFromTerminal = nullptr, *itemPrintLabels = nullptr, *itemPrintLabelsCount = nullptr;
    // Scan confirmation (off at every opening), automatic input (kept), and
    // the quantity a terminal line brings to the next code (0: none).
    bool ScanConfirm = false;
    bool AutoInput = false;
    double PendingTerminalQuantity = 0;
    // The price column of picking labels (setting PrintLabelFieldPrice).
    std::string LabelFieldPrice;

    // The kind this window is of; set before InitForm.
    void SetKind(const TStoreHouseOrderKind& Kind) { kind_ = &Kind; }
    const TStoreHouseOrderKind& Kind() const { return *kind_; }

    // Builds the queries and columns for the kind and the settings.
    void InitForm();
    // Reads the order and shows it in the mode asked (1 view, else edit).
    void LoadOrder(int OpenMode);
    void SetMode(int NewMode);
    bool IsModified() const;
    // Parts, rows, header and the action log row in one transaction; false
    // (the error shown, every change kept) when anything failed.
    bool SaveOrder();
    // Whether this window took the order's record lock (and gives it back).
    bool OwnsLock() const { return ownLock_; }
    // The number of "Кол. мест:" as the parts add up.
    int BoxCount() const;
    void RefreshOrderLabel();

    void BtnOkClick();
    void btnEditOrderClick();
    void btnMakeDocClick();
    void acEditHeaderExecute();
    void csDbNavigatorBtnInsert();
    void pcPageChange();
    void edtLabelFilterPropertiesChange();
    // Moves rows (ids) to a part; false when it is the part they are in or
    // the window is not editing.
    bool MoveRowsToPart(const std::vector<int>& RowIds, int IdPart);
    // The part a row of the parts grid belongs to (its own or its master's).
    int PartAtGridRow(int Row) const;
    // Scanning and the terminal.
    void SetScanConfirm(bool On);
    void SetAutoInput(bool On);
    void ProcessBarCode(const std::string& Code);
    // Adds a quantity to the goods item's rows; the quantity left over.
    double AddFactQuantity(int IdLabel, double Quantity);
    void ZeroFactQuantity();
    void LoadFromTerminal();
    // A key typed into the window while scan confirmation is on: true when
    // the keyboard scanner's reading took it.
    bool WedgeKey(char32_t Ch, double TimeMs);
    void WedgeTick(double TimeMs);
    // Labels: the mode chosen in the list and the printing of the current row.
    int LabelMode() const;
    void PrintLabels(int Mode, double Count);
    void PrintLabelsOfRow();
    void PrintLabelsAskCount();
    void activate() override;
    void deactivate() override;

    void PrintTab(qx::ui::TabSheet* Tab);
    void PreviewTab(qx::ui::TabSheet* Tab);
    void ExportTab(qx::ui::TabSheet* Tab);

private:
    void buildColumns();
    void openRows();
    void openDocs();
    void refilterRows();
    void showBoxCount();
    bool writeParts(TqxSqlConnection& Conn);
    bool writeRows(TqxSqlConnection& Conn);
    void takeSnapshots();
    void cancelPending();
    bool applyPartHeaders();
    bool runEditScript();
    int currentPart() const;
    void stampChecker();
    void takeScanner();
    void releaseScanner();
    void enableQuantityActions();
    double goodsRounding(int IdLabel, double Quantity);

    const TStoreHouseOrderKind* kind_ = nullptr;
    // The values of the written columns as stored, per record id.
    std::vector<std::string> partColumns_, rowColumns_;
    std::map<int, std::vector<qx::db::Value>> partsStored_, rowsStored_;
    std::string storedPrim_;
    int storedSupervisor_ = 0, storedPack_ = 0;
    int savedMode_ = smView;
    bool ownLock_ = false;
    bool closingSaved_ = false;
    bool editScriptRan_ = false;
    bool applyingHeaders_ = false;
    // The goods row before an edit, for the labels of an increase.
    int editLabel_ = 0;
    long long editFact_ = 0;
    bool editRemembered_ = false;
    TKeyboardWedge wedge_{TKeyboardWedge::Rules{.GapMs = 20, .EndMs = 20, .ScanNeedsEnter = false}};
    qx::ui::Timer* tmrWedge_ = nullptr;
};

class TfrmStoreHouseIn : public TfrmStoreHouseOrder {
public:
    explicit TfrmStoreHouseIn(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmStoreHouseIn"; }
};

// Opens the window of an order (mode 1: view; else edit, the record locked
// by the caller) modally and frees it when it closes; answers the order's
// id when it was saved with "Ok", else 0. TaskId 0: the table's own task.
int ShowStoreHouseOrder(int IdTypeSpr, int IdOrder, int OpenMode, const std::string& TableName, int TaskId = 0);
int ShowStoreHouseIn(int IdTypeSpr, int IdIncoming, int OpenMode, const std::string& TableName, int TaskId = 0);
