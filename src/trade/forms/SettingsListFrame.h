#pragma once

// The list half the settings windows of objects of accounting and kinds of
// movement build alike on their own table's rows.

#include <functional>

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
