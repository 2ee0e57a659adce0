#pragma once

// What the settings windows of objects of accounting and kinds of movement do
// alike on their own table's rows.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TShop;
class TFormKart;
class TcsQuery;
class TqxDBGrid;
class TqxInsertRecord;
namespace qx::db {
class DataSource;
}
namespace qx::ui {
class Button;
}

// The list half both windows build alike: Query over Table (its rows written
// back on post), a bottom panel with "Ok" and "Отмена" at the right of a
// window Width x Height, and the list grid (GridName) at the left with the
// record inserter. OnScroll runs when the current row changes.
struct TSettingsListFrame {
    qx::ui::Button* Ok = nullptr;
    qx::ui::Button* Cancel = nullptr;
    TqxDBGrid* Grid = nullptr;
    TqxInsertRecord* Insert = nullptr;
};
TSettingsListFrame BuildSettingsListFrame(TFormKart& Form, TcsQuery& Query, qx::db::DataSource& Source,
                                          const char* Table, const char* GridName, int Width, int Height,
                                          std::function<void()> OnScroll, std::function<void()> OnOk,
                                          std::function<void()> OnCancel);

// Puts the rows Ids (ids above 0) of Table into the section of settings
// IdSettingGroup; false when none is given or the statement fails.
bool SetSettingGroupOfRows(TShop& Shop, std::string_view Table, const std::vector<int>& Ids,
                           std::optional<int> IdSettingGroup);
// Whether a list fits its column of Table; otherwise the warning says why the
// list is not stored. A column of unknown length takes any list.
bool ListFitsColumn(TShop& Shop, std::string_view Table, const std::string& Column, const std::string& Text,
                    std::string& Warning);
