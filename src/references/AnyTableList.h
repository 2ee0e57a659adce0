#pragma once

// `TfrmAnyTableSprList`: the one list window of every user-defined ("any")
// table. One row of DefineSprInAnyTable and the field definitions of that
// row configure it at run time: its grid columns, its query, the user's
// rights on the table's task, a saved filter, the search and the switch that
// hides closed records.
//
// The logic that needs no screen (the definition, the query, the rights,
// the caption, the saved filter) is TAnyTableListModel; the window wires it
// to its grid, tool bar and menus.

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "platform/ui/Form.h"
#include "references/AnyTableFilter.h"
#include "userfields/UserFieldsInfo.h"
#include "userfields/csControlsFromBase.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TSectionRequest;
class TShop;
class TcsStatusBar;
class TqxDBGrid;
class TqxInsertRecord;
class TToolButtonsPopup;
class TfrmAnyTableSprList;

namespace qx::ui {
class Control;
class DockPanel;
class DockSite;
class Edit;
class Label;
class Memo;
class MenuItem;
class PopupMenu;
class Timer;
class ToolBar;
class ToolButton;
} // namespace qx::ui

// A definition row of a user-defined table as its list reads it.
struct TAnyTableDefinition {
    int Id = 0;
    std::string Name;
    std::string TableName;
    std::string AliasName;      // trimmed; the table name when empty
    std::string FromTableName;  // the table read (MF_CALCULATIONFACT for the alias MF_CFACT)
    std::string FieldPrefix;    // AliasName + "_"
    std::string NameField;
    std::string CodeField;
    std::string FilterText;
    std::string ReportForms;
    // Run when the list opens; may change the list's own and the opener's condition.
    std::string OnShowReestrScript;
    int IdTreeTask = 0;
    int IdAfterSaveScript = 0;
    bool AskFilterOnOpen = false;
    bool StatusAsDocument = false;
    bool RestrictAdd = false;
    bool RestrictEdit = false;
    bool RestrictDelete = false;
    bool HideClosed = false;
    int NStartSearch = 0;
};

// Reads the definition row; false when there is none. Names that cannot
// stand in a statement (table, alias, name field) raise std::invalid_argument.
bool ReadAnyTableDefinition(int IdTypeSpr, TAnyTableDefinition& Definition);
// The id of the definition of a table name (case ignored); 0 when none.
int AnyTableIdByName(std::string_view TableName);

// The list without its window.
class TAnyTableListModel {
public:
    explicit TAnyTableListModel(TShop& Shop) : Shop(Shop) {}

    TShop& Shop;

    // Opener fields.
    int IdTypeSpr = 0;
    int TaskId = 0;
    std::string SystemFilterText;
    std::string CaptionOverride;
    // The list's own handling of record status off: no status column or
    // icons, no "Показать закрытые", no "Скрывать закрытые записи", no
    // status commands of its own.
    bool HideStatus = false;
    // The records are documents (0 "Черновик", 1 "Чистовик", 2 closed),
    // whatever the definition says.
    bool DocumentMode = false;
    // NAME=value lines the card scripts of this list see as constants while
    // a card opened from the list is on screen.
    std::vector<std::string> Params;

    // Result.
    bool Ready = false;

    TAnyTableDefinition Def;
    // What the table has of the columns every user-defined table gets
    // (older tables may lack them).
    bool HasStatusColumn = true;
    bool HasColorColumns = true;
    std::string FirstFilterText;
    std::string BaseCaption;
    // The field lists of the definition.
    TUserFieldStrings UserFieldList, AdditionTables, ReferenceFields, ParentLookupFields, NumberFormats, YesNoFields,
        ListIndexFields, ListIndexTexts;
    std::vector<TUserFieldDefinition> Fields;

    // Search and filter.
    std::string SearchText;  // what the user typed
    bool SearchActive = false;
    std::string SearchField;  // the column searched, set by BuildQuery
    TAnyTableFilter Filter;
    bool ShowClosed = false;
    // The grid's sort: raw field list (empty: the name field).
    std::string SortFields;

    // Reads the definition and the field lists and restores the saved
    // filter; Ready false (with the error box "Справочник не найден в
    // списке") when the definition is missing.
    bool InitList(const std::string& ProfileDir);
    // The rights-tree task of the table: the opener's, else IDTreeTask + 36500.
    int RightsTask() const { return TaskId > 0 ? TaskId : Def.IdTreeTask + 36500; }
    // The user's right n on the table's task (task 380 holds 1 to 4).
    bool HasRight(int N) const;
    bool CanEdit() const { return !Def.RestrictEdit && HasRight(1); }
    bool CanInsert() const { return !Def.RestrictAdd && HasRight(2); }
    bool CanDelete() const { return !Def.RestrictDelete && HasRight(3); }
    bool CanChangeStatus() const;
    bool HasClosedSwitch() const { return !HideStatus && !Def.StatusAsDocument && HasStatusColumn; }

    // The list query with its parameters.
    TSqlCondition BuildQuery();
    // The caption: base, " Фильтр: " + description, or the search.
    std::string Caption(std::string_view SearchColumnCaption) const;

    // A filter from the filter card; an empty one switches the filter off.
    void ApplyFilter(const TAnyTableFilterValues& Values);
    void FilterOff();
    // Starting a search drops the filter card's filter.
    void SetSearch(std::string_view Text);
    // Writes (or removes) the saved filter; a search is never saved.
    void SaveFilter(const std::string& ProfileDir) const;
    // A scanned or typed code: a long code is searched like typed text, a
    // short positive number filters by Id (on RESTAURANT_CARDS every code
    // filters by the card's data); the code is a bound parameter. False
    // when the code is ignored.
    bool BarCodeFilter(std::string_view Code, bool& AsSearch);

private:
    std::string searchColumn() const;
    void runOpeningScript();
};

// The operation rights that enable a command a module adds to a list: on
// Task (0: the list's rights task), one of AnyOf and every one of AllOf.
// Nothing named: always enabled.
struct TAnyTableRights {
    int Task = 0;
    std::vector<int> AnyOf = {};
    std::vector<int> AllOf = {};
    bool Granted(const TAnyTableListModel& Model) const;
};

// A command a module adds to one list window.
struct TAnyTableListCommand {
    std::string Name = {};      // the popup item's component name; empty: none
    std::string Caption = {};   // "-": a separator (nothing else of the entry counts)
    std::string ShortCut = {};  // "Ctrl+I"; empty: none
    // The index among the popup's items where it is inserted, the commands
    // in their order; below 0 or past the end: last.
    int Position = -1;
    // The caption of a submenu of the popup the command goes into: the
    // first command naming it makes the submenu at its Position; in the
    // submenu the commands follow in their order.
    std::string Submenu = {};
    // Also a button of the tool bar, with this hint.
    bool BarButton = false;
    std::string Hint = {};
    TAnyTableRights Rights = {};
    // Runs on the window: its CurrentId, ChooseWorkList, the marks of
    // InsertRecord (Marks, GetMarkedList, UnmarkRecord, UnmarkAll) and
    // navBtnRefresh, which keeps the current row.
    std::function<void(TfrmAnyTableSprList& List)> Run = {};
};

// What an opener gives one list window before InitList: the window's own
// commands stay unless replaced here. Another window of the same table
// has nothing of it.
struct TAnyTableListExtension {
    std::vector<TAnyTableListCommand> Commands;
    // In place of the list's own insert, edit and delete (its buttons, which
    // keep the list's rights) and of its status item "Изменить статус"
    // (then shown also with the status handling off, enabled by StatusRights).
    std::function<void(TfrmAnyTableSprList& List)> Insert, Edit, Delete, Status;
    TAnyTableRights StatusRights;
    // The caption of "Просмотр записи"; empty keeps it.
    std::string ViewCaption;
};

// The filter card of a user-defined table: shows the table's card in
// filter mode and gives the values set on it; false when cancelled. The
// program's card is used unless a test or a module puts another in.
using TAnyTableFilterDialog = std::function<bool(const std::vector<TUserFieldDefinition>& Fields, int IdTypeSpr,
                                                 const std::string& TableName, TAnyTableFilterValues& Values)>;
void SetAnyTableFilterDialog(TAnyTableFilterDialog Dialog);

// Asks for a filter on the records of a table and builds its condition and
// description; true when the user confirmed (Filter is replaced only then).
bool SetAnyTableFilter(TAnyTableFilter& Filter, std::string_view Prefix, std::string_view TableName, int IdTypeSpr);

// A bar-code scanner that types like a keyboard: a digit starts a capture;
// every character that follows the previous one within 20 ms is collected,
// and Enter ends the capture as complete. A longer pause ends it as
// incomplete. A complete capture of more than one character (Enter counted)
// is a scanned code (without its carriage returns); anything else was typed
// by a person, and its keys go on as typed.
class TScanKeyCapture {
public:
    struct Result {
        enum Kind { None, Held, Scan, Release } kind = None;
        // Scan: the code; Release: the keys held back.
        std::string text;
        // Release: whether the key that ended it starts a new capture.
        bool keyHeld = false;
    };
    // A typed character (Enter is '\r') at TimeMs.
    Result Key(char32_t Ch, double TimeMs);
    // Time passes without keys.
    Result Tick(double TimeMs);
    bool Reading() const { return reading_; }

private:
    Result finish(bool Complete);
    bool reading_ = false;
    double last_ = 0;
    std::u32string text_;
};

class TfrmAnyTableSprList : public qx::ui::Form {
public:
    explicit TfrmAnyTableSprList(qx::ui::Component* owner = nullptr);
    ~TfrmAnyTableSprList() override;
    std::string className() const override { return "TfrmAnyTableSprList"; }

    TAnyTableListModel Model;
    TcsQuery qSpr;
    qx::db::DataSource datSpr;
    TqxDBGrid* grd = nullptr;
    qx::ui::ToolBar* tbMain = nullptr;
    qx::ui::Edit* edtIncrSearch = nullptr;
    qx::ui::Edit* edtContextSearch = nullptr;
    // How many letters the search still wants before it starts.
    qx::ui::Label* lblSearchHint = nullptr;
    qx::ui::ToolButton *btnFilter = nullptr, *btnFilterOff = nullptr, *btnRefresh = nullptr, *btnShowClosed = nullptr;
    qx::ui::ToolButton *btnInsert = nullptr, *btnCopy = nullptr, *btnEdit = nullptr, *btnDelete = nullptr;
    TToolButtonsPopup* ppp = nullptr;
    qx::ui::MenuItem* itemHideStatus = nullptr;
    // The key hints of the popup's visible items.
    TcsStatusBar* StatusBar = nullptr;

    // Set by the opener before InitList; InitList raises std::logic_error
    // when a command's short cut is one the list uses itself.
    TAnyTableListExtension Extension;
    // The popup items and bar buttons of the extension's commands, in its order.
    std::vector<qx::ui::MenuItem*> CommandItems;
    std::vector<qx::ui::ToolButton*> CommandButtons;

    bool Ready() const { return Model.Ready; }
    bool Modified = false;
    // The report preview of the report hot keys (the commands of the list put theirs in).
    std::function<void(const std::string& ReportId)> OnPreviewReport;

    // Prepares the window for the opener fields of Model; tests Ready afterwards.
    void InitList();
    void InitQuery();
    void MakeColumns();
    void ApplySearch();
    void RefreshFormCaption();
    void navBtnFilter();
    void navBtnFilterOff();
    void navBtnRefresh();
    void btnShowClosedClick();
    // The id of the current record (0 when none).
    int CurrentId() const;

    // Commands on records.
    bool PickMode = false;
    int ChosenId = 0;
    qx::ui::MenuItem *itemEnter = nullptr, *itemStatus = nullptr, *itemCloseDoc = nullptr, *itemUnlockRecord = nullptr;
    // The marked records (Space, Ctrl+A, Ctrl+D on the grid) of the batch commands.
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::MenuItem* itemPacketDelDoc = nullptr;
    qx::ui::ToolButton *btnPrint = nullptr, *btnPreview = nullptr;
    // The list's own record commands; its buttons and items run the
    // extension's replacements instead where there are any.
    void navBtnInsert();
    void navBtnCopy();
    void navBtnEdit();
    void navBtnDelete();
    void itemEnterClick();
    // Enter in the column of a blob field that keeps a report output (a
    // saved or printed report, or a field MemoFieldsType names) shows that
    // output; false for every other column.
    bool ShowStoredOutputOfColumn(int Id);
    void grdDblClick();
    void itemStatusClick();
    void itemCloseDocClick();
    void itemUnlockRecordClick();
    void BarCodeEvent(std::string_view Code);
    // Keys of a keyboard scanner with their times: true when the key was
    // taken (held back or part of a code).
    bool ScanKey(char32_t Ch, double TimeMs);
    void ScanTick(double TimeMs);
    // "Поиск по Id" / "Поиск по Id документа": the number asked goes to BarCodeEvent.
    void SearchByIdClick();
    qx::ui::ToolButton* btnSearchById = nullptr;
    qx::ui::MenuItem* itemSearchById = nullptr;
    qx::ui::Panel* pnlSearch_ = nullptr;  // the search row, with the side commands
    // A memo field has no column: a read-only memo below the grid shows its
    // text of the current row; by the field's name in the query.
    std::vector<std::pair<std::string, qx::ui::Memo*>> MemoFields;
    void ShowMemoFields();
    // After each move: the Edit and Delete buttons follow a document's
    // status (posted: neither) and a delivery's state, the memos the row,
    // packet deletion the marks.
    void qSprAfterScroll();
    // The workstation's scanner serves the list while it is active.
    void activate() override;
    void deactivate() override;
    // The current record, or the marked ones when the user asks for them
    // ("Текущий" / "Отмеченные" / "Отмена"); empty when cancelled.
    std::vector<int> ChooseWorkList(const std::string& Caption);
    void itemPacketDelDocClick();
    void navBtnPrint();
    // Previews one of the reports of the list (ReportList "12,15,"), or the
    // report 42 of user-defined tables when the list is empty.
    void OnPreviewReportClick(const std::string& ReportList);

    // Around every card opened from the list: the opener's parameters become
    // script constants and the scanner goes back to the workstation while the
    // card is up; afterwards both are undone.
    void BeforeEdit();
    void AfterEdit();

    // "Сервисы" (the restaurant price list only): a docked panel with the
    // services of the current row, kept up to date by a 300 ms timer.
    qx::ui::ToolButton* btnShowServices = nullptr;
    qx::ui::DockSite* DockSiteRight = nullptr;
    qx::ui::DockPanel* pnlServices = nullptr;
    qx::ui::Control* frmServicesKart = nullptr;
    qx::ui::Timer* TimerShowInfo = nullptr;
    int LastInfoId = 0;
    void btnShowServicesClick();
    void TimerShowInfoTimer();

    // "Гостевой счет" ("Предварительный счет" on the pre-account payments):
    // the restaurant's account tables open, read-only, the account of the row.
    qx::ui::ToolButton* btnRstAccount = nullptr;
    void btnRstAccountClick();

    // "Подробно": shown for a table with a detail window (AnyTableRoutes.h).
    qx::ui::ToolButton* btnDetailinfo = nullptr;
    void btnDetailinfoClick();

private:
    void applyExtension();
    void runCommand(size_t Index);
    void runStatus();
    // The refusal of a module's disabled command asked by its key.
    bool refusedShortCut(qx::ui::KeyCode Key, qx::ui::ShiftState Shift);
    bool statusReplaced_ = false;
    void bindScanner();
    void releaseScanner();
    void replayKeys(const std::string& Keys);
    TScanKeyCapture scan_;
    qx::ui::Timer* tmrScan_ = nullptr;
    void requery();
    void openQuery();
    std::string profileDir() const;
    bool settingSearch_ = false;
};

// The services panel of the restaurant price list shows a frame of the goods
// module, which installs these at start-up; without them the list has no
// "Сервисы" button.
struct TAnyTableServicesHooks {
    // Makes the frame inside the panel.
    std::function<qx::ui::Control*(qx::ui::DockPanel& Panel)> CreateFrame;
    // Shows the services of a price row in the frame.
    std::function<void(qx::ui::Control& Frame, int IdRecord)> ShowForRecord;
};
TAnyTableServicesHooks& AnyTableServicesHooks();

// The list window the dispatcher or the record services opened last.
inline TfrmAnyTableSprList* AnyTableSprListWindow = nullptr;

// A new list window of a definition under a rights task (0: the table's
// own), not yet prepared: an opener sets the opener fields of Model and
// Extension, then calls InitList, tests Ready and shows it.
TfrmAnyTableSprList* NewAnyTableSprList(int IdTypeSpr, int TaskId = 0);

// Opens the list of a table (by its definition id, or by name when Id is 0)
// modeless; null when the definition is missing or the opening filter was
// cancelled. TaskId 0: the table's own task.
TfrmAnyTableSprList* ShowAnyTableSprList(int IdTypeSpr, std::string_view TableName = {}, int TaskId = 0);

// The section opener of the codes 36501 to 36899 (and of callers that name
// the table in the request).
void OpenAnyTableSprListSection(const TSectionRequest& Request);
