#pragma once

// What the lists of period cards share (the personal accounts of a period,
// the packet input into a document): the card index's user fields as
// columns, the search typed under the grid or into it, the filter of the
// card table and the caption that names them. The window owns the grid, its
// query and the buttons; the search keeps the state and reads the list again
// through InitQuery.
//
//   Search.AddSearchBar(*this, btnSearchInFilter, [this](bool Reopen) { InitQuery(Reopen); });
//   grd = AddListGrid(*this, dsPersonalAccount);
//   Search.AttachGrid(*grd, qPersonalAccount);
//   grd->OnKeyPress = [this](Component*, char32_t& Ch) { TypeIntoSearch(*Search.edtIncrSearch, Ch); };

#include "core/data/CommonSql.h"
#include "references/AnyTableFilter.h"
#include "userfields/UserFieldsInfo.h"

#include <functional>
#include <string>
#include <vector>

class TcsQuery;
class TqxDBGrid;
struct TPersonalAccountListQuery;
namespace qx::ui {
class Edit;
class Form;
class Panel;
class ToolButton;
} // namespace qx::ui

// The result column of a card field: "EmpKart_" and a plain name, the
// qualified name with "." as "_".
std::string EmployeeKartUserColumn(const std::string& Name);

// A letter typed in a grid goes to the end of the search; a blank before any
// letter is left to the grid (it marks, or takes a row in).
void TypeIntoSearch(qx::ui::Edit& Search, char32_t& Ch);

struct TEmployeeKartListSearch {
    // ---- the window's parts ---------------------------------------------------------
    qx::ui::Form* Window = nullptr;
    TqxDBGrid* Grid = nullptr;
    // Checked: a search keeps the filter.
    qx::ui::ToolButton* SearchInFilter = nullptr;
    // Builds the statement; the list is read again when it changed (and
    // always with Reopen).
    std::function<void(bool Reopen)> InitQuery;

    // ---- state -------------------------------------------------------------------------
    std::string BaseCaption;
    TAnyTableFilter Filter;
    bool SearchOn = false;
    int IdTypeSpr = 0;
    TUserFieldStrings SelectFields, RefLinks, NumberFormats, YesNoFields, ListFields, ListValues, AdditionTables,
        AliasTables;
    qx::ui::Edit *edtIncrSearch = nullptr, *edtContextSearch = nullptr;

    // The card index's id of reference; its absence is said.
    void FindCardIndex();
    // The bar under the grid with the search and the fragment search (hidden).
    qx::ui::Panel* AddSearchBar(qx::ui::Form& Owner, qx::ui::ToolButton* InFilter,
                                std::function<void(bool Reopen)> Build);
    // The grid of the list: a sort of its columns builds the statement again.
    void AttachGrid(TqxDBGrid& ListGrid, TcsQuery& Query);
    // The search emptied without reading the list.
    void ClearSearchText();
    // The card index's user fields, the employee's own field left out: the
    // window shows him by its own columns.
    void LoadUserFields();
    // A column per user field, after the window's own.
    void AddUserColumns();
    // The sort of a user field's column is the sort of its source.
    void AddUserSortReplaces(std::vector<std::string>& Replaces);
    // Number fields in their formats, list fields by their texts.
    void FormatUserFields(TcsQuery& Query);
    // The sort fields of the grid as the statement orders by.
    std::string SortFields() const;
    // The first sort field the search can go by (a text field), else the name.
    std::string SearchField() const;
    // The user fields, the order, the filter and the search into the statement.
    void FillQuery(TPersonalAccountListQuery& Query) const;
    // The statement into the query, read again when it changed or with Reopen.
    void Prepare(TcsQuery& Query, const TSqlCondition& Sql, bool Reopen);
    // The base caption with the filter and the search, the searched column by its title.
    void RefreshCaption();

    // Typing keeps the filter only where the user asked to search in it.
    void ApplySearch(const std::string& Text);
    // The filter card of the card table; the list read again under it.
    void FilterOn();
    // Search and filter off.
    void FilterOff();

    // On while the program itself changes the search text: no search then.
    bool SettingSearch = false;
};
