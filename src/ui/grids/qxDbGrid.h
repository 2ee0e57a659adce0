#pragma once

// `TqxDBGrid`: the data grid of the list windows (registers, reference
// lists, document rows, pickers). It is the banded data grid of the form
// model with what the lists need on top: a frozen band and a main band, the
// buffered grid mode (sorting by rewriting the query's outer ORDER BY) and
// the default mode (everything loaded; the grid sorts, filters and groups
// itself), a per-form restriction of both, row colouring by the service
// fields "RECORDCOLOR" and "RECORDFONT", status pictures in the row
// indicator, the settings menu in the indicator's title, floating panels,
// the per-user layout and the data-information window.
//
//   grid->InitSetting();
//   grid->ClearColumns();
//   auto* c = grid->CreateColumn(); c->SetFieldName("NAME"); c->setTitle("Название");
//   grid->SetDataSource(&source);
//   grid->LoadUserSetting(IdUser);   // before the query opens
//   ...
//   grid->SaveUserSetting(IdUser, IdUserProfile);   // when the form closes

#include "platform/db/DataSet.h"
#include "platform/ui/Components.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "ui/base/qxDropBox.h"
#include "ui/grids/csColumnDefs.h"
#include "ui/grids/GridSettingStore.h"

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

class TqxDBGrid;

enum TPossibleGridMode { pmAnyMode, pmOnlyGridMode, pmOnlyDefaultMode, pmDenyMode };


// Whether the data-information window (the statement, parameters and field
// values of a grid) may be opened: support staff only. The main window sets
// it after every login; off until then.
extern bool CanShowGridDataInfo;

// The pictures of the row indicator, icon columns and check boxes, by fixed
// index: 0 "QX_EMPTY", 1 "QX_SELECTED", 2 "QX_DISABLED", 3 "QX_TRUE",
// 4 "QX_FALSE", 5 "QX_DOCUMENT", 6 "QX_HAND", 7 "QX_LOCKED", 8 "QX_PRINTED".
qx::ui::ImageList* GridStatusImages();

// The name under which forms and scripts see a column of the grid.
class TcsColumn : public qx::ui::GridColumn {
public:
    explicit TcsColumn(qx::ui::Component* owner = nullptr) : GridColumn(owner) {}
    std::string className() const override { return "TcsColumn"; }

    // Binds the field; the grid notes the key and service columns.
    void SetFieldName(const std::string& Name);
    const std::string& GetFieldName() const { return fieldName(); }
    qx::db::Field* GetField() const { return field(); }
    void SetReadonly(bool Flag) { setReadOnly(Flag); }
    bool GetEditing() const { return !readOnly(); }
    // A box that stores 1 ticked and 0 clear, centred; null shows clear.
    void SetIsCheckBox(bool Flag);
    bool GetIsCheckBox() const { return isCheckBox(); }
    // The box drawn with picture Index of the status pictures when ticked
    // and the next one when clear (QX_TRUE, QX_FALSE for 3).
    void SetCheckBoxImageIndex(int Index);
    int CheckBoxImageIndex() const { return checkBoxImageIndex(); }
    // An icon column over the grid's status pictures (Kind: see the source).
    void SetImageComboBox(int Kind);
    bool GetIsImageComboBox() const { return isImageCombo(); }
    // Picture of the first icon item; -1 when not an icon column.
    int GetImageIndex() const;
    qx::ui::Alignment GetAlignment() const { return footerAlignment(); }
    // Kept for forms and scripts that set it: changes nothing.
    void SetAlignment(qx::ui::Alignment) {}

};

// The grid's view of its data source.
class TGridDataLink {
public:
    explicit TGridDataLink(const TqxDBGrid& Grid) : grid_(Grid) {}
    qx::db::DataSet* DataSet() const;
    bool Active() const;

private:
    const TqxDBGrid& grid_;
};

// The fields of the current sort rewritten into a statement: the outer
// ORDER BY (outside literals, comments and brackets) replaced, or added
// before a trailing ROWS, PLAN, FOR UPDATE or WITH LOCK; the rest of the
// text keeps its case. An order list that is already there followed by
// " ASC" leaves the text as it is.
std::string ReplaceOuterOrderBy(const std::string& SQLText, const std::string& OrderList);
// The text of the outer ORDER BY list of a statement; empty when none.
std::string OuterOrderByList(const std::string& SQLText);

// Fills Replaces (field name = SQL expression to order by) and AliasTables
// (alias = table) from the join lines of the user-field machinery
// (Name=Table,KeyField,DisplayField,Master[,MasterRef]) and its select lines
// (Column=JoinName.Field).
void BuildLookupSortReplaces(const std::vector<std::string>& Joins, std::vector<std::string>& AliasTables,
                             const std::string& MainAlias, const std::vector<std::string>* SelectFields,
                             const std::string& Suffix, std::vector<std::string>& Replaces);

// Name=value lines: the value of a name (ignoring case), empty when none.
std::string NameValue(const std::vector<std::string>& Lines, std::string_view Name);
void SetNameValue(std::vector<std::string>& Lines, const std::string& Name, const std::string& Value);

class TqxDBGrid : public qx::ui::DataGrid {
public:
    using TOnGetIconIndexEvent = std::function<void(qx::ui::Component* Sender, int Row, int nCol, int nRow,
                                                    const std::string& FieldName, const qx::db::Value& Value,
                                                    int& Index)>;
    using TOnSortEvent =
        std::function<void(qx::db::Field* Field, const std::string& OldSQL, std::string& ParseSQL, bool& AllowSort)>;
    using TqxOutCellPainter = std::function<void(int Row, qx::ui::GridColumn* Item, const std::string& FieldName,
                                                 const qx::db::Value& Value, qx::ui::CellStyle& AStyle, bool& Done)>;
    using TOnViewMemo = std::function<bool(qx::ui::Component* Sender, const std::string& MemoFieldName,
                                           const std::string& FileName)>;

    explicit TqxDBGrid(qx::ui::Component* owner = nullptr);
    ~TqxDBGrid() override;
    std::string className() const override { return "TqxDBGrid"; }

    // Makes the grid what the lists expect: whole-row selection, the empty
    // text, indicator, header auto-height, read-only, the service columns.
    virtual void InitSetting();

    // ---- columns ----------------------------------------------------------------------
    void ClearColumns();
    TcsColumn* CreateColumn();
    void ColumnsDone() {}
    int ColumnCount() const { return columnCount(); }
    qx::ui::GridColumn* Columns(int Index) const;
    qx::ui::GridColumn* ColumnByField(std::string_view FieldName) const;
    // The column at a visual position (band by band).
    qx::ui::GridColumn* ColumnByPos(int Pos) const;
    qx::ui::GridColumn* FocusedColumn() const { return selectedColumn(); }
    void AddServiceColumns();
    // Notes the key, insert-mark, row-colour and row-font columns again.
    void ColumnPosChanged();
    int KeyColumnIndex() const;
    // Screen X of a column's title cell: where a popup of that column goes;
    // 0 when the column is not shown or the grid has no titles.
    int ColumnScreenX(const qx::ui::GridColumn* Column) const;
    // Screen Y of the focused row's top, less 6, for a popup under the row;
    // 0 without a focused row.
    int FocusedRowScreenY() const;
    int InsColumnIndex() const;
    int ColorColumnIndex() const;
    int FontColumnIndex() const;

    void SetGridFont(const qx::ui::Font& Font);
    void SetBackgroundColor(qx::ui::Color Color);
    qx::ui::Color BackgroundColor() const { return backgroundColor_; }
    void SetOnDblClick(qx::ui::NotifyEvent Handler) { dblClickHandler_ = std::move(Handler); }
    void SetNoHeaderSort(bool Value) { NoHeaderSort = Value; }
    int FixedColumn() const { return fixedColumn_; }
    void SetFixedColumn(int N);

    // ---- data modes -------------------------------------------------------------------
    bool GridMode() const { return gridMode(); }
    void SetGridMode(bool Value);
    TPossibleGridMode PossibleGridMode() const { return possibleGridMode_; }
    void SetPossibleGridMode(TPossibleGridMode Value);
    TPossibleGridMode PossibleSearchMode = pmAnyMode;
    bool ReadOnly() const { return readOnly(); }
    void SetReadOnly(bool Value) { setReadOnly(Value); }
    bool RuntimePropEditor() const { return runtimePropEditor_; }
    void SetRuntimePropEditor(bool Value);
    void SetIncSearch(bool Value);

    // ---- sorting ----------------------------------------------------------------------
    bool SortByField(qx::db::Field* Field, bool Reopen);
    void HeaderClick(qx::ui::GridColumn* Column, bool AddToSort);
    std::string GetSortFieldName() const;
    void SetSortFieldName(const std::string& Name);
    const std::string& SortFieldNameFew() const { return sortFieldNameFew_; }
    void SetSortFieldNameFew(const std::string& Name);
    void SetSortFieldReplaces(const std::vector<std::string>& List) { SortFieldReplaces = List; }
    std::string ExpandSortFields(const std::string& Fields) const;
    void ShowSortMenu();
    qx::ui::PopupMenu* SortMenu() const { return sortMenu_; }

    // ---- settings menu, panels, data window ------------------------------------------------
    qx::ui::PopupMenu* SettingsMenu() const { return settingsMenu_; }
    // The settings menu at a screen point (the indicator's title was clicked).
    void PopupSettingsMenu(int X, int Y);
    void UserSettingsClick() { ShowSettingsDialog(); }
    void ShowSettingsDialog();
    TqxDropBox* CreateFloatPanel();
    void ShowFloatPanels();
    void HideFloatPanels();
    void FreeFloatPanels();
    std::string UniquePanelName(const std::string& Base) const;
    // The lines of the data-information window (secret fields masked).
    std::vector<std::string> DataInfoLines() const;
    std::string DataInfoCaption() const;
    void ShowDataInfo();
    // Widens each column narrower than its title (its widest word when
    // titles wrap) so that the title shows whole; wider columns stay.
    void WidenColumnsToTitles();

    // ---- per-user layout ----------------------------------------------------------------
    void LoadUserSetting(int IdUser);
    void SaveUserSetting(int IdUser, int IdUserProfile);
    bool ClearUserSetting(int IdUser, bool Ask);
    std::string BuildUserSettingXml() const;
    void ApplyUserSettingXml(const std::string& Text);
    void SnapshotColumns();
    void FixBands();
    void SaveFloatPanels(pugi::xml_node Element) const;
    void LoadFloatPanels(pugi::xml_node Element);
    // What a list form does when it shows (Load) and when it closes (Save)
    // while the common setting ИНТЕРФЕЙС/UseGridSetting is on: the run-time
    // layout editor and the logged-in user's layout. Nothing when it is off;
    // Load answers whether it was on.
    static bool UseGridSetting();
    bool LoadLayoutOfUser();
    void SaveLayoutOfUser();
    // The key of the stored layout.
    std::string SettingFormName() const;
    std::string SettingGridName() const;

    // ---- published members -------------------------------------------------------------------
    bool DetailInSQLMode = true;
    int GridModeBufferCount = 100;
    bool SmartRefresh = false;
    bool SyncMode = true;
    std::string MainFieldName;
    int MainFieldMinSize = 0;
    std::string FieldIDName = "ID";
    bool Highlight = false;
    bool HighlightAlternationRows = false;
    qx::ui::Color HighlightAlternationRowsColor = 0xF3F3F3;
    std::string SearchFieldName;
    std::vector<std::string> SortFieldReplaces;
    std::vector<std::string> NoSortFields;
    std::vector<std::string> SortFieldList;
    bool NoHeaderSort = false;
    std::string GridOwnerName;
    std::string LastSavedSettings;
    qx::ui::GridColumn* PressedColumn = nullptr;
    qx::ui::ShiftState ReleaseShift = 0;
    int SearchStartLength = 0, SearchFilterLength = 0;
    // Puts the two lengths in place when their search reads them late.
    std::function<void()> ReadSearchLengths;
    std::vector<qx::ui::Watch<TqxDropBox>> FloatPanels;

    TOnGetIconIndexEvent OnGetIconIndex;
    TOnSortEvent OnSort;
    TqxOutCellPainter OnOutCellPainter;
    TOnViewMemo OnViewMemo;

    TGridDataLink& DataLink() { return link_; }
    const TGridDataLink& DataLink() const { return link_; }

    // ---- the view's behaviour ----------------------------------------------------------------
    qx::ui::CellStyle cellStyle(int row, int col) const override;
    int indicatorImageIndex(int row) const override;
    void titleClick(int col, qx::ui::ShiftState shift) override;
    bool mouseWheel(int steps, qx::ui::ShiftState shift) override;
    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void dblClick() override;
    void indicatorTitleClick(int screenX, int screenY) override;
    // A double click on a row's indicator: forms take it as their mark-record
    // key (Space with every shift flag); the record handler is not called.
    void indicatorDblClick(int row);
    void mouseDown(qx::ui::MouseButton button, qx::ui::ShiftState shift, int x, int y) override;
    // A title let go over a floating panel of the grid becomes one of its
    // items; the column leaves the grid unless Shift or Ctrl is held.
    void titleDropped(int col, int screenX, int screenY, qx::ui::ShiftState shift) override;
    // The settings picture while the layout may be changed.
    int indicatorTitleImageIndex() const override { return runtimePropEditor_ ? 5 : -1; }

    // The style a content cell gets (the row rules); nullopt leaves the view's.
    std::optional<qx::ui::CellStyle> GetContentStyle(int Row, int Col) const;

private:
    bool ApplySortToQuery(qx::db::Field* Field, bool Reopen);
    bool ApplySortToTable(qx::db::Field* Field);
    void ApplyLegacyColumns(const std::vector<std::tuple<std::string, int, int>>& Rows);

    TGridDataLink link_;
    TPossibleGridMode possibleGridMode_ = pmAnyMode;
    bool runtimePropEditor_ = true;
    qx::ui::Color backgroundColor_ = qx::ui::color::Default;
    int fixedColumn_ = 0;
    std::string sortFieldName_, sortFieldNameFew_;
    qx::ui::NotifyEvent dblClickHandler_;
    qx::ui::PopupMenu* sortMenu_ = nullptr;
    qx::ui::PopupMenu* settingsMenu_ = nullptr;
    qx::ui::MenuItem* createPanelItem_ = nullptr;
    qx::ui::Watch<qx::ui::GridColumn> keyColumn_, insColumn_, colorColumn_, fontColumn_;
    // The layout's lists: made by the first load.
    std::unique_ptr<TqxColumnDefs> currentDefs_, storedDefs_;
    std::string currentFontText_;
    qx::ui::Point lastPress_{-1, -1};
};
