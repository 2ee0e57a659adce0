#pragma once

// The stored grid layouts of the tables UsersGridSetting (one row per user,
// form and grid) and UsersGridColumnSetting (the shown columns of an older
// layout), read and written for both data grids. Every write runs in a
// short transaction of its own on the main connection, committed at once;
// reads run in the connection's read transaction.

#include "core/data/GridProfile.h"
#include "platform/ui/Control.h"

#include <optional>
#include <string>
#include <vector>

// Whether users may change grid layouts at run time (size columns, open the
// settings window), read by both grids; the login sets it from the user's
// right.
extern bool CanChangeGrids;
// The logged-in user, whose layouts the list forms load and store; the
// main window sets it after every login.
extern int GridUserId;

struct TGridSettingKey {
    int IdUser = 0;
    std::string FormName;  // upper case
    std::string GridName;  // upper case
};

struct TGridSettingRow {
    std::string Settings;  // the SETTINGS blob as stored (empty when null)
    std::string GridFont;
    std::string SortFieldName;
    std::string SearchFieldName;
    int nFixedColumn = 0;
};

struct TGridColumnSettingRow {
    std::string ColumnFieldName;
    int ColumnIndex = 0;
    int ColumnWidth = 0;
};

// The row of the key; nullopt when there is none.
std::optional<TGridSettingRow> ReadGridSetting(const TGridSettingKey& Key);
// The column rows of the key by ColumnIndex.
std::vector<TGridColumnSettingRow> ReadGridColumnSettings(const TGridSettingKey& Key);

// Stores a layout document: SETTINGS of the row, or a new row with the
// other values when the key has none.
void WriteGridSettingDocument(const TGridSettingKey& Key, const std::string& Settings, const TGridSettingRow& NewRow);
// Stores the older values of the row (font, sort, search field, frozen
// columns), inserting it when missing.
void WriteGridSettingValues(const TGridSettingKey& Key, const TGridSettingRow& Values);
// Replaces the column rows of the key.
void WriteGridColumnSettings(const TGridSettingKey& Key, const std::vector<TGridColumnSettingRow>& Rows);
// Blanks the sort and search field of the row; with ClearDocument also its
// document.
void ClearGridSetting(const TGridSettingKey& Key, bool ClearDocument);

// A font as text: name;size; then "B;", "I;", "U;", "S;" for its styles.
// Reading upper-cases the text (the older layouts' way; the layout document
// keeps the name's case); a part that does not read leaves the font as far
// as it got.
std::string FontToText(const qx::ui::Font& F);
qx::ui::Font TextToFont(const std::string& Text, bool KeepCase = false);
inline std::string FontToString(const qx::ui::Font& F) { return FontToText(F); }
inline qx::ui::Font StringToFont(const std::string& Text) { return TextToFont(Text, true); }
