#pragma once

// `TfrmBuhOperSearch` "Поиск по заданным параметрам": one key of an entry
// on each of six pages (the entry's document number, the document's
// number, the name, the sum and the two dates). The register sorts by the
// page's column and finds the value there.

#include "platform/db/Value.h"
#include "ui/base/FormKart.h"

#include <string>

class TEditNumber;
namespace qx::ui {
class Button;
class DateTimeEdit;
class Edit;
class PageControl;
class TabSheet;
}  // namespace qx::ui

// What is looked for: the column, the value (null when the field was left
// empty) and how texts match.
struct TBuhOperSearch {
    std::string Field;
    qx::db::Value Value = qx::db::Value::null();
    bool IgnoreCase = false;
    bool Prefix = false;
};

class TfrmBuhOperSearch : public TFormKart {
public:
    explicit TfrmBuhOperSearch(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmBuhOperSearch"; }

    qx::ui::PageControl* pcSearch = nullptr;
    qx::ui::TabSheet *tsDateOper = nullptr, *tsDateDoc = nullptr, *tsIdMain = nullptr, *tsNDoc = nullptr,
                     *tsName = nullptr, *tsSumma = nullptr;
    qx::ui::DateTimeEdit *edtDateOper = nullptr, *edtDateDoc = nullptr;
    qx::ui::Edit *edtIdMain = nullptr, *edtNDoc = nullptr, *edtName = nullptr;
    TEditNumber* edtSumma = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;

    // The page of the register's sort column first ("Дата док-та" for any
    // other column).
    void ShowPageOf(const std::string& SortField);
    TBuhOperSearch Value() const;
};
