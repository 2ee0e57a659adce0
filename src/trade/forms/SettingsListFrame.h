#pragma once

// The list half the settings windows of objects of accounting and kinds of
// movement build alike on their own table's rows.

#include <functional>
#include <string>
#include <vector>

class TDBNavigator1;
class TFormKart;
class TcsStatusBar;
class TcsQuery;
class TqxDBGrid;
class TqxInsertRecord;
namespace qx::db {
class DataSource;
}
namespace qx::ui {
class PopupMenu;
class Button;
class LookupComboBox;
class Panel;
class ToolButton;
}
class TqxIncrementalSearch;
class TqxContextSearch;

// The list half both windows build alike: Query over Table (its rows written
// back on post), a bottom panel with "Ok" and "Отмена" at the right of a
// window Width x Height, and the list grid (GridName) at the left with the
// record inserter. OnScroll runs when the current row changes.
struct TSettingsListFrame {
    // The tool bar over the list (see AddSettingsListFilters).
    qx::ui::Panel* Bar = nullptr;
    // The panel under the list with the navigator, "Ok" and "Отмена".
    qx::ui::Panel* Bottom = nullptr;
    qx::ui::Button* Ok = nullptr;
    qx::ui::Button* Cancel = nullptr;
    TqxDBGrid* Grid = nullptr;
    TqxInsertRecord* Insert = nullptr;
};
TSettingsListFrame BuildSettingsListFrame(TFormKart& Form, TcsQuery& Query, qx::db::DataSource& Source,
                                          const char* Table, const char* GridName, int Width, int Height,
                                          std::function<void()> OnScroll, std::function<void()> OnOk,
                                          std::function<void()> OnCancel);

// The window's help context, and the user's own layout of its list grid
// (ИНТЕРФЕЙС/UseGridSetting): taken when the window is shown, kept when it
// closes.
void BindSettingsListLayout(TFormKart& Form, TqxDBGrid& Grid, int HelpContext);

// The status bar of the window: while the list grid has the focus the keys
// of its popup menu, else the hint of the focused control.
TcsStatusBar* AddSettingsListStatusBar(TFormKart& Form, TqxDBGrid& Grid, qx::ui::PopupMenu& Popup);

// A panel's filter over the ids of a comma list: "(Id = 3 OR Id = 7)",
// empty for a list without ids. Only numbers reach the text.
std::string IdListFilterText(const std::string& List);

// The mark keys of the mark component (Space, Ctrl+A, Ctrl+D, the files of
// marks) in the list grid, and the mark's icon on a marked row.
void BindSettingsListMarks(TqxDBGrid& Grid, TqxInsertRecord& Marks);

// The window's commands behind the navigator of its list; a command left
// empty has no button. The movement buttons move in the list; print prints
// the list grid with the window's caption as title and export sends it to a
// spreadsheet, as every list does.
struct TSettingsListCommands {
    std::function<void()> Insert, Copy, Delete, Edit, Refresh, FilterOff, Exit;
};
// The navigator at the left of Bottom, bound to Source.
TDBNavigator1* AddSettingsListNavigator(qx::ui::Panel& Bottom, qx::db::DataSource& Source,
                                        const TSettingsListCommands& Commands);

// A look-up filter of the tool bar: the rows of Sql (key column KeyField,
// caption NameField), an empty first item for "no filter".
struct TSettingsListFilter {
    const char* Name;
    const char* Caption;
    std::string Sql;
    const char* KeyField = "Id";
    const char* NameField = "Name";
    int Width = 150;
};
// What the tool bar holds once filled: the filter boxes in the order given,
// the toggle "Скрывать закрытые записи", the incremental search and the
// button "Принадлежность к разделу настроек".
struct TSettingsListBar {
    std::vector<qx::ui::LookupComboBox*> Filters;
    std::vector<qx::ui::Button*> Clears;
    qx::ui::ToolButton* HideClosed = nullptr;
    qx::ui::Button* SettingGroup = nullptr;
    TqxIncrementalSearch* Search = nullptr;
    // Made by AddSettingsListContextSearch.
    TqxContextSearch* ContextSearch = nullptr;
};
// Fills the frame's tool bar. Choosing in a filter box, its clear button
// ("Очистить") and the toggle run OnFilter; a search typed runs OnSearch
// with the filters cleared first, as a search looks over every row.
TSettingsListBar AddSettingsListFilters(const TSettingsListFrame& Frame, const std::vector<TSettingsListFilter>& Filters,
                                        std::function<void()> OnFilter, std::function<void()> OnSearch,
                                        std::function<void()> OnSettingGroup);
// The context search ("Поиск по фрагменту", F7 from the grid's popup, which
// must be set): the fragment typed becomes the incremental search text after
// the wildcard "*", so the rows holding it anywhere are listed, and OnSearch
// builds the list again.
TqxContextSearch* AddSettingsListContextSearch(TSettingsListBar& Bar, TqxDBGrid& Grid, std::function<void()> OnSearch);

// Fills a look-up box with the rows of Sql (key KeyField, caption
// NameField) after an empty first item for "none".
void FillSettingsLookup(qx::ui::LookupComboBox& Box, const std::string& Sql, const char* KeyField = "Id",
                        const char* NameField = "Name");
// The key chosen in a filter box, 0 when none.
int SettingsFilterKey(const qx::ui::LookupComboBox& Box);
