#pragma once

// `TfrmRevisionLabel`, the counting sheet of one revision and commission:
// the list of goods made from the card index, quantities typed in the grid
// or through the row card, rows deleted or cleared, the commission changed.
// Every row write first makes sure, under a lock of the revision, that it
// is still a draft; a revision closed meanwhile turns the sheet view-only.
//
//   OpenRevisionSheet(register, false);   // the register's current revision

#include "core/data/CommonSql.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/value/DateTime.h"
#include "ui/base/IBarCodeEvent.h"
#include "ui/base/KeyboardWedge.h"
#include "userfields/UserFieldsInfo.h"

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <string>

class TShop;
class TShopRevision;
class TqxDBGrid;
class TqxContextSearch;
class TShopNavigator;
class TSprPopup;
class TcsStatusBar;
class TfrmRevision;
class TfrmRevisionLabelKart;
class TfrmMovesKart;
class TFormLayout;
class TqxSqlConnection;
namespace qx::ui {
class DockPanel;
class DockSite;
class FloatDockSite;
class Edit;
class Timer;
class ToolBar;
class ToolButton;
} // namespace qx::ui

inline constexpr const char* kRevisionClosedElsewhere = "Ревизия закрыта на другой рабочей станции";

// Locks the revision row as a draft inside the caller's transaction; false
// when it is no draft (any more).
bool LockRevisionDraft(TqxSqlConnection& Connection, int IdRev);
// Posts a revision's header row, its change applied as it posts, in one
// transaction with the revision held as a draft: one that another
// workstation closed since the row was read keeps what it was closed with
// (its documents were made from it), and the row's change is given up
// (false, kRevisionClosedElsewhere shown). A new revision is posted as it is.
bool PostRevisionHeader(TqxSqlConnection& Connection, qx::db::DataSet& Row, bool IsNew);

// What a typed quantity makes of the row: the counted total, the pieces
// and the packs.
struct TRevisionTypedKol {
    double KolReal = 0;
    double InputKol = 0;
    double InputKolLarge = 0;
};
TRevisionTypedKol RevisionKolRealTyped(double K, bool LargeUnits, double LargeKoef);
TRevisionTypedKol RevisionPacksTyped(double P, double InputKol, bool LargeUnits, double LargeKoef);
TRevisionTypedKol RevisionPiecesTyped(double Q, double InputKolLarge, bool LargeUnits, double LargeKoef);

// The list of goods to count, made by one statement: all rows or none.
struct TRevisionListRequest {
    int IdRev = 0;
    int IdRevKom = 0;
    int IdSection = 0;
    int IdShop = 0;
    std::string PriceField;
    TDateTime DateDoc;
    bool Recipe = false;
    bool LargeUnits = false;
    // The goods categories the list is limited to (",1,5,"); empty: all.
    std::string Categories;
    TSqlCondition Filter;
    bool OnlyNotZero = true;
    bool RedLabel = true;
    bool AutoWriteKoltek = true;
};
// The rows added; raises on failure and on a revision that is no draft.
int MakeRevisionList(TShop& Shop, const TRevisionListRequest& Request);
// Deletes the rows of the revision (of the commission when above 0); false
// when the revision is no draft.
bool ClearRevisionRows(TShop& Shop, int IdRev, int IdRevKom);

// One line of a counted-goods text file: "CODELABEL=...;KOL=...;CENA=...
// [;IDREVKOM=...]", keys in any case, "; " taken as ";". Nothing for a
// blank line; an error text for a line that cannot be imported (no code,
// no CENA, a quantity that is no number above 0).
struct TRevisionImportLine {
    std::string Code;
    double Kol = 0;
    double Cena = 0;
    int IdRevKom = 0;
    std::string Error;
    bool Blank = false;
    // The line as it was read ("; " taken as ";", trimmed).
    std::string Line;
};
TRevisionImportLine ParseRevisionImportLine(const std::string& Line);

// The keyboard-scanner rules of the sheet: keys within 50 ms of each other
// are one reading, and only a reading that ends in Enter is a code.
inline constexpr TKeyboardWedge::Rules kRevisionWedgeRules{.GapMs = 50, .EndMs = 50, .ScanNeedsEnter = true};

// The column a search runs on for the grid's sort field: the goods
// columns by their table column (name, code, bar code), a text column of
// the rows as it is; "L.FULLNAME_IND" when the sort gives none. Upper when
// the column is not one of the three upper-case ones.
struct TRevisionSearchField {
    std::string Field;
    bool Upper = false;
};
TRevisionSearchField RevisionSearchField(const std::string& SortField,
                                         const std::function<bool(const std::string& Column)>& IsRowTextColumn);
// What the caption says of the search: by the name, or by the column bound
// to the field (ColumnCaption gives a grid column's caption, empty when no
// column is bound to the field).
std::string RevisionSearchCaption(const std::string& Field, const std::string& SortField,
                                  const std::function<std::string(const std::string& FieldName)>& ColumnCaption);

class TfrmRevisionLabel : public qx::ui::Form, public IBarCodeEvent {
public:
    explicit TfrmRevisionLabel(qx::ui::Component* owner = nullptr);
    ~TfrmRevisionLabel() override;
    std::string className() const override { return "TfrmRevisionLabel"; }

    // Given by the register before showing.
    TShop* Shop = nullptr;
    TShopRevision* Service = nullptr;
    int IdRevision = 0;
    int IdRevKom = 0;
    TDateTime DateDoc;
    int IdSection = 0;
    int IdTypeOper = 0;
    std::string NameSection;
    std::string NumberText;
    std::string KomText;
    std::string Groups;
    bool Partial = false;
    bool ByCell = false;
    std::string PriceField;
    int IdShop = 0;
    int MoneyDecimals = 2;
    bool ViewOnly = false;

    TcsQuery qRevision_R;
    qx::db::DataSource dsRevision_R;
    TShopNavigator* nav = nullptr;
    TqxDBGrid* grd = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::Edit* edtSearch = nullptr;
    // F7: a fragment anywhere in the name, searched through the search edit.
    TqxContextSearch* ContextSearch1 = nullptr;
    qx::ui::MenuItem *itemKol = nullptr, *itemMakeList = nullptr, *itemClear = nullptr, *itemChangeKom = nullptr;
    TfrmRevisionLabelKart* Kart = nullptr;
    bool CellEditMode = false;
    bool WeightMode = false;
    bool RecipeMode = false;
    bool LargeUnits = false;
    bool NettoUnits = false;
    std::string BaseCaption;

    void FormShow();
    void MakeColumns();
    void InitQuery();
    void QueryOpen();
    void SetCellEditMode(bool On);
    void SetViewOnly(bool On);
    void btnMakeListClick();
    void itemKolClick();
    void DBNavigator11BtnInsert();
    void DeleteRow();
    void itemClearClick();
    void itemChangeKomClick();
    // The navigator's refresh: the rows read again when the connection answers.
    void RefreshClick();
    // The id of the goods item's calculation valid on the revision date; 0
    // when it has none, -1 when it cannot be read.
    int GetCalculationId(int IdLabel);
    // Writes the pending changes of the rows under the draft lock; false
    // (changes dropped, the sheet view-only) when the revision was closed.
    bool ApplyRows();

    // ---- search, filter, sort, reports -------------------------------------------
    std::string SortField;
    TSqlCondition Filter;
    std::string FilterText;
    qx::ui::MenuItem *itemSort = nullptr, *itemEditLabel = nullptr;
    void SetSortField(const std::string& Field);
    void FilterClick();
    void FilterOffClick();
    void RefreshFormCaption();
    void PreviewReport(int ReportId);
    void itemEditLabelClick();
    // The search column of the current sort.
    TRevisionSearchField SearchField() const;

    // ---- goods user fields and the statement --------------------------------------
    // The section's goods categories ("1,5") with UseCategoryBySection.
    std::string SectionCategories;
    TUserFieldStrings UserFieldList, DependentFields, NumberFormats, YesNoFields, ListFields, ListValues, RefLinks,
        AdditionTables;
    // Upper-case display column -> the statement's column the sort and the
    // search go through.
    std::map<std::string, std::string> SortReplaces;
    // The rows come from the bar-code table: a search by bar code while
    // goods have several bar codes.
    bool BarCodeTable = false;
    // Reloads the user fields of goods for the section's categories and the
    // sort replacements.
    void LookLabelFields();
    // The user fields shown as columns: display field, caption, width, check box.
    struct TUserColumn {
        std::string Field, Caption;
        int Width = 0;
        bool Check = false;
    };
    std::vector<TUserColumn> UserColumns() const;

    // ---- counting without typing (bar codes, text file, terminal) ------------
    qx::ui::ToolBar* barScan = nullptr;
    // "Сформировать список" on the bar (the menu command clicks it).
    qx::ui::ToolButton* btnMakeList = nullptr;
    qx::ui::ToolButton* btnAddByBarCode = nullptr;
    qx::ui::ToolButton* btnAuto = nullptr;
    qx::ui::ToolButton* btnNotSearch = nullptr;
    qx::ui::MenuItem *itemTextImport = nullptr, *itemLinkToTerminal = nullptr;
    qx::ui::Timer* tmrScanner = nullptr;
    TKeyboardWedge Wedge{kRevisionWedgeRules};
    bool UseKbScanner = true;
    // The goods item the last scan found (a new row card takes it).
    int LastFoundLabel = 0;
    // The code the rows are searched by (empty: none).
    std::string ScanCode;
    // A scanned code: counts, adds or searches by the toggles.
    void BarCodeEvent(std::string& BarCode) override;
    // The scanner serves the sheet while it is the active window.
    void activate() override;
    void deactivate() override;
    void AddByBarcode(const std::string& Code, bool Auto, double Quantity);
    void Plus_1(int IdLabel, const std::string& Code, double Quantity);
    // A key of the keyboard scanner at TimeMs; true when it was held back.
    bool WedgeKey(char32_t Ch, double TimeMs);
    void WedgeTick(double TimeMs);
    void itemTextImportClick();
    // Imports the lines of a file; the rows added, errors into Errors.
    int ImportTextFile(const std::string& FileName, std::vector<std::string>& Errors);
    void itemLinkToTerminalClick();
    // Whether quantities may be entered (not view-only, not in-place).
    bool EntryAllowed() const;
    // The error list of an import or a terminal reading (a box list by default).
    std::function<void(const std::vector<std::string>& Lines, const std::string& Caption)> ShowErrors;
    // The file dialog of the exchange importer (replaceable by tests).
    std::function<std::string()> AskFileName;

    // ---- panels ----------------------------------------------------------------
    // "Движение": the movements of the current goods item in a docked panel,
    // allowed by the shop's setting or the user's right.
    qx::ui::ToolButton* btnMoves = nullptr;
    qx::ui::DockSite* DockSiteRight = nullptr;
    qx::ui::DockPanel* pnlMoves = nullptr;
    qx::ui::FloatDockSite* pnlMovesFloat = nullptr;
    TfrmMovesKart* frmMovesKart = nullptr;
    qx::ui::Timer* tmrMoves = nullptr;
    TFormLayout* FormLayout = nullptr;
    bool MayShowMoves = false;
    // The goods item the panel shows (0: none yet).
    int LastMovesLabel = 0;
    void btnMovesClick();
    // Follows the current row (the 300 ms timer).
    void MovesTimer();
    // The navigator's group-box item: the grid's group box on or off.
    void ToggleGroupBox();
    // The search edit entered or left: the status bar's search hint or the
    // menu's keys.
    void SearchEntered();
    void GridEntered();
    // "Отключить поиск ": the search edit away (no scanner keys collected),
    // or back unless the quantities are typed in the grid.
    void SetSearchDisabled(bool Off);

private:
    void makePanels();
    void restorePanels();
    void savePanels();
    bool panelsRestored_ = false;
    void setCaptionText();
    // The goods items of a code (bound), in code order.
    std::vector<int> labelsOfCode(const std::string& Code);
    // Writes one row change under the draft lock; false when refused.
    bool writeUnderLock(const std::function<void(TqxSqlConnection&)>& Work);
    void replayKeys(const std::string& Keys);
    void fillRowFromCard(bool IsNew);
    // The counts of a changed row (pieces, packs, netto, total) as the
    // window read them before the change and as the change left them. A
    // scan or an import on another workstation adds to a row's counts
    // meanwhile: the save keeps what they added and adds the typed change
    // (typed less read) to it, so neither count is lost.
    struct TChangedCounts {
        std::array<double, 4> Read{}, Typed{};
        bool HasTyped = false;
    };
    std::map<int, TChangedCounts> changedCounts_;
    void noteReadCounts();
    void noteTypedCounts();
    // Under the revision's lock, before the change log is applied: what
    // other workstations added to the counts the window changed, by row.
    std::map<int, std::array<double, 4>> countsAddedElsewhere(TqxSqlConnection& Conn);
    void typedKol(const char* Field);
    bool typing_ = false;
    // The row card appends the row it made.
    bool cardInsert_ = false;
    // The context search ended by Enter.
    bool contextEnter_ = false;
    // A row card opened by a scan takes the item the scan found.
    bool fromScan_ = false;
};

// The open counting sheet of a revision; null when none is open.
TfrmRevisionLabel* RevisionSheetOf(int IdRev);

// Opens (or brings forward) the sheet of the register's current revision.
TfrmRevisionLabel* OpenRevisionSheet(TfrmRevision& Register, bool ReadOnly);
