#pragma once

// `TfrmReestr`: the document register window. It lists the headers of table
// Main of one register: an object of accounting (all its documents, the
// incoming or the outgoing ones), a kind of movement, or an additional
// register. The query is built from parts (ReestrQuery.h); the rules that
// shape the window (rights, the keyboard scanner, what the menu shows) are
// plain functions below, the form wires them to its controls.
//
//   TfrmReestr* w = MakeReestrWindow(setup);   // nullptr: the opening filter was cancelled
//   w->show();

#include "core/data/csDBQuery.h"
#include "documents/ReestrNavigator.h"
#include "documents/ReestrQuery.h"
#include "documents/FrmReestrSearch.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Components.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "trade/core/ReestrSetup.h"
#include "ui/base/FormKart.h"
#include "ui/base/IBarCodeEvent.h"
#include "ui/base/KeyboardWedge.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TqxDBGrid;
class TqxInsertRecord;
class TEditDate;
class TFormLayout;
class TfrmReestrFiltr;
class TReestrCommands;

// ---------------------------------------------------------------------------
// Rights

struct TReestrRights {
    bool Edit = false, Insert = false, Delete = false, Status = false, CloseDoc = false;
    bool Pay = false, PayAllocate = false, RecalcPrice1 = false, RecalcPrice2 = false;
    bool ShowClosed = false, ShowSums = false, InsSumma = false, PrintChek = false, Print = true;
    bool Budget = false, InputAlcohol = false;
};

struct TReestrRightsInput {
    std::function<bool(int Code)> HasRight;
    bool RestrictChangeDoc = false;
    bool IsKind = false;
    bool KindUseCena = false;      // the kind's UseCena1 or UseCena2
    bool UseRightsOnPrint = false; // ИНТЕРФЕЙС/UseRightsOnPrint
    bool IsUseBudget = false;      // БЮДЖЕТИРОВАНИЕ/ISUSEBUDGET
};

TReestrRights ReestrCheckUserRights(const TReestrRightsInput& In);

// ---------------------------------------------------------------------------
// What the menu shows for the current row's kind of movement

struct TReestrScrollInput {
    int Kind = 0;                  // the current kind of movement's id
    bool IsInvoice = false;
    std::string TypeMove;
    int IsKKM = 0;
    std::function<bool(int Code)> HasRight;  // rights of the kind's rights id
    bool HasAutoCloseRight = false;          // right 318 on the object's tree entry + 31800
    bool UseStoreHouse = false, CashConnected = false;
};

// Item name = visible (and enabled).
std::map<std::string, bool> ReestrScrollVisibility(const TReestrScrollInput& In);

// Whether a register sorted first by this grid field opens on its last
// record (a list by date: "DATEDOC" or "MAIN.DATEDOC", either direction)
// rather than its first.
bool OpensAtLastRecord(std::string_view FirstSortField);

// ---------------------------------------------------------------------------
// What the popup menu changes each time it opens

struct TReestrPopupInput {
    bool HasRow = false;      // the list has a current document
    int Status = 0;           // its status
    int Marked = 0;           // documents marked in the list
    bool StatusRight = false; // the status item is offered by the rights
    bool DeleteRight = false; // right 3, not locked by the register
    bool OrderItems = false;  // the order items are offered (the kind is an order)
    bool CanOpenInvoices = false;
    double KolInvoice = 0, KolNoActual = 0, KolInvoiceOut = 0; // the current order's quantities
};

struct TMenuItemLook {
    bool Visible = false;
    bool Enabled = false;
    std::string Caption; // empty: the item keeps its caption
    bool operator==(const TMenuItemLook&) const = default;
};

// Item name = how it looks while the popup is open.
std::map<std::string, TMenuItemLook> ReestrPopupItems(const TReestrPopupInput& In);

// The keyboard scanner of the register is TKeyboardWedge (ui/base) with its
// default rules.

// ---------------------------------------------------------------------------
// The window

class TfrmReestr : public TFormKart, public IBarCodeEvent {
public:
    explicit TfrmReestr(qx::ui::Component* owner = nullptr);
    ~TfrmReestr() override;
    std::string className() const override { return "TfrmReestr"; }

    // ---- parameters set by the opener
    int IdMoves = 0;
    std::string Sign;
    Opers Oper;
    Moves Move;
    Shops Shop;
    bool AskFilterOnOpen = false;
    bool RestrictChangeDoc = false;
    std::string SystemFilter;
    std::string DefaultValues;
    std::string OwnPrintForms;
    bool OnlyOwnPrintForms = false;
    std::string LayoutKey;

    // ---- state
    int IdReestr = 0;
    Moves CurrentMove;
    TReestrBaseInput BaseInput;
    TSqlCondition BaseWhere;
    TReestrFilter Filter;
    TReestrFilter SavedFilter;
    bool FilterBySelected = false;
    std::string CaptionBase;
    TReestrRights Rights;
    bool ShowClosed = false, ShowSums = false, ShowMoveName = false, ShowCounterpart = false, ShowMarkup = false;
    bool Opened = false, Initialized = false, Ready = true, ScriptRan = false;
    int IdReestrFields = 0;
    // Registers of a kind: the rights code of the goods register of the
    // object's group, handed to the document form.
    int GoodsRightsId = 0;
    std::vector<std::string> ExtraColumns, ExtensionTables, UserFieldLookups, UserFieldLinks, DisplayFormats,
        CheckBoxFields, ListIndexFields, ListIndexTexts;
    std::vector<TReestrChainColumn> ChainColumns;
    std::map<int, std::vector<std::string>> ChainStates;
    std::vector<std::pair<std::string, std::string>> SumFieldCaptions;
    TReestrQuery LastQuery;
    std::optional<TDateTime> Dat1;
    std::string FilterFileName, FilterParamFileName;

    // ---- sums of marked documents
    Currency MarkedSumma, MarkedSummaAll;
    double MarkedSummaV = 0;
    std::map<int, std::tuple<Currency, Currency, double>> MarkedById;
    std::vector<std::pair<std::string, double>> SumFields;
    std::map<std::string, double> MarkedFieldValues;

    // The answer of "Поиск по Id документа" (a scanned or typed id);
    // nullopt on Cancel.
    std::function<std::optional<std::string>()> AskDocumentId;

    // Rights on the register (the logged-in user's unless set).
    std::function<bool(int Key, int Code)> HasRight;

    TcsQuery QueryReestr;
    qx::db::DataSource datReestr;
    TqxDBGrid* grd = nullptr;
    TShopNavigator* nav = nullptr;
    TqxInsertRecord* Marks = nullptr;
    qx::ui::PopupMenu* SprPopup = nullptr;
    qx::ui::Panel *pnlBottom = nullptr, *pnlMarks = nullptr;
    qx::ui::Label *lblInsCount = nullptr, *lblInsSumma = nullptr, *lblInsSummaV = nullptr, *lblSumFields = nullptr;
    qx::ui::Edit* edtContextSearch = nullptr;
    // The panels of the current document under the grid: sums of a kind of
    // movement (costs, VAT, sales tax, returns), the reserve of an order and
    // the note.
    qx::ui::Panel *Panel3 = nullptr, *pnlSumZ = nullptr, *pnlNDS = nullptr, *pnlNP = nullptr, *pnlBack = nullptr,
                  *pnlDateInvoice = nullptr, *pnlSummaInvoice = nullptr, *pnlPrim = nullptr;
    qx::ui::Label *lblSumZ = nullptr, *lblNDS2 = nullptr, *lblNP = nullptr, *lblSummaBack = nullptr,
                  *lblDateInvoice = nullptr, *lblSummaInvoice = nullptr, *lblPrim = nullptr;
    // The user whose grid layout is loaded (0: none).
    int LayoutUserId = 0;
    qx::ui::MenuItem *itemSearchMenu = nullptr, *itemSum = nullptr, *itemOrder = nullptr, *itemSearch = nullptr,
                     *itemContextSearch = nullptr, *itemSearchId = nullptr, *itemFilter = nullptr,
                     *itemFilterOff = nullptr, *itemFilterBySelected = nullptr;
    qx::ui::Watch<TfrmReestrFiltr> FilterForm;
    // The filter bar ("Панель фильтра") over the grid: its button
    // "Автофильтр" applies the bar's values while it is down.
    qx::ui::Panel* barAutoFilter = nullptr;
    qx::ui::ToolButton *btnAutoFilter = nullptr, *btnFilterBySelected = nullptr;
    // Asks for a document's id or bar code, as the menu's search by id does.
    qx::ui::ToolButton* SpeedButton1 = nullptr;
    qx::ui::Edit* beNDoc = nullptr;
    TEditDate *beDate1 = nullptr, *beDate2 = nullptr;
    qx::ui::ComboBox *beSubject = nullptr, *beManager = nullptr, *beStatus = nullptr;
    qx::ui::Label *lblSubject = nullptr, *lblManager = nullptr;
    // The ids behind the entries of the subject and manager lists (0 for
    // the empty first entry).
    std::vector<int> SubjectIds, ManagerIds;
    qx::ui::PopupMenu* popFilter = nullptr;
    qx::ui::MenuItem* miAtoFilter = nullptr;
    // The window's stored place and control values (the filter bar's
    // visibility), per user; null without a logged-in user.
    TFormLayout* FormLayout1 = nullptr;
    // The commands that hand documents to other modules, with their menu
    // items and bar buttons.
    std::unique_ptr<TReestrCommands> Commands;

    // Builds and opens the register; Opened tells whether to show it.
    void ReestrInit();
    // The popup menu opens: the items that follow the current row and the marks.
    void SprPopupPopup();
    void CheckUserRights();
    void SetIdReestr(int Id);
    // The show script of the register's additional information; it may
    // set the register's own condition and the additional condition.
    void RunShowReestrScript();
    void InitQuery(bool ReadFilter);
    void OpenQuery();
    void MakeColumns();
    void QueryReestrAfterOpen();
    void QueryReestrAfterScroll();
    void UpdateCurrentRecord(int IdDoc, bool WithTables, bool WithUserFields);
    void navBtnRefresh();
    // Grid mode (rows fetched as the grid scrolls) or every row loaded.
    void navBtnGridMode();
    // The chain's making (or deleting) for the marked documents, or the current one.
    void runChain(int IdChain, bool Delete);
    // A scanned or typed document id: only that document is listed.
    void BarCodeEvent(const std::string& Text);
    // The workstation's scanner reaches the register while it is the active
    // window.
    void BarCodeEvent(std::string& BarCode) override { BarCodeEvent(std::as_const(BarCode)); }
    // Keys of a keyboard scanner with their times.
    bool WedgeKeyUp(char32_t Ch, double TimeMs);
    void WedgeTick(double TimeMs);

    // Filters.
    bool FilterReestr();
    void ButtonFilterClick();
    void ButtonFilterOffClick();
    void SetFilterBySelected(bool Value);
    std::string GetRussianFilterText() const;
    void SetCaptionByFilter();
    void WriteFiltrToFile();
    void ReadFiltrFromFile();
    // The filter bar: its values become the filter while its button is
    // down; up, the filter goes.
    void beButtonClick();
    void miAtoFilterClick();
    void ShowFilterBar(bool Visible);

    // Search, sorting and sums.
    // The search dialog, then the move to the document it names.
    void itemSearchClick();
    // Sorts the list as the step says and moves to its document; false
    // (warned, the position kept) when none matches.
    bool RunSearch(const TReestrSearchStep& Step);
    void itemSearchIdClick();
    void itemContextSearchClick();
    void ContextSearch(const std::string& Fragment);
    void itemSumClick();
    void AddSumFields(const std::string& Text);
    void RefreshInsertPanel();

    // The user fields a filter may name: "TABLE.FIELD" or "FIELD", upper case.
    std::vector<std::string> AllowedUserFields() const;
    // The user-field sets of the register's documents: the kind's, or the
    // object's of the register's side (both sides without one).
    std::vector<int> UserFieldSets() const;
    // The current row's id, 0 when none.
    int CurrentId() const;

private:
    void afterInsert(int Id);
    void beforeUnInsert(int Id);
    void bindDisplayHandlers();
    void loadUserColumns();
    void readChains();
    void buildFilterBar();
    void buildInfoPanels();
    // The shown info panels side by side and the note under them.
    void arrangeInfoPanels();
    void FormResize();
    // The grid layout of the logged-in user under the register's rights id.
    void loadGridLayout();
    void saveGridLayout();
    void rereadUserFieldTexts();
    void fillFilterBarLists();
    // The subject and manager lists only when the query has their columns;
    // they are read then, once per opening.
    void showFilterBarLookups();
    bool barListsRead_ = false;
    bool closeQuery() override;
    void replayKeys(const std::string& Keys);
    TKeyboardWedge wedge_;
    qx::ui::Timer* wedgeTimer_ = nullptr;
    char32_t heldKey_ = 0;
    bool scrollHooked_ = false;
};

// Builds a register window from the opener's set-up and opens it; nullptr
// (the form freed) when the opening filter was cancelled.
TfrmReestr* MakeReestrWindow(const TReestrSetup& Setup);
// The factory of the main window's openers: the window built and shown.
bool OpenReestrWindow(const TReestrSetup& Setup);
