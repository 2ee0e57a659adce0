#pragma once

// Columns that hold comma lists of ids (",5,7,": a comma before and after
// every id): the lists of allowed correspondents and print forms on the
// settings cards. The person picks ids in the check-tree window; the picked
// ids are added to (or removed from) the list column of chosen rows.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the check-tree window is asked to show.
struct CheckedIdsRequest {
    std::string CheckedIds;    // ids marked beforehand (a comma list)
    std::string DatabaseName;  // "RADerovi"
    std::string Caption;
    std::string Filter;
    std::string ParentField;
    std::string NameField;  // "NAME"
    std::string IdField;    // "ID"
    std::string TableName;
};

// Shows the window; true with Result holding the ticked ids ("5,7", an
// IdList's joined form) when the person confirms. Installed by the window layer; without it
// (no screen) nothing is picked.
using CheckedIdsChooser = std::function<bool(const CheckedIdsRequest& Request, std::string& Result)>;
CheckedIdsChooser SetCheckedIdsChooser(CheckedIdsChooser Chooser);
// Runs the installed window; false (nothing picked) without one or when the
// person cancels.
bool ChooseCheckedIds(const CheckedIdsRequest& Request, std::string& Result);
// The same on the main connection ("RADerovi"), whatever Request names.
bool ChooseCheckedIdsMain(CheckedIdsRequest Request, std::string& Result);

// IdList: the ids of the rows of Table to change (separated by "," or line
// breaks). The person picks rows of PickTable (key "ID", name "NAME", parent
// ParentField, condition Filter); the picked ids above 0 are added to, or
// removed from, ListField of those rows on the main connection. All rows
// change in one transaction of their own (in the caller's global transaction
// while one is open); an error raises and changes nothing. Table and
// ListField must be in the database catalogue. Without an installed chooser
// the error box says so and nothing changes.
void AddIdsToListField(std::string_view IdList, std::string_view Caption, std::string_view Table,
                       std::string_view Filter, std::string_view ParentField, std::string_view PickTable,
                       std::string_view ListField);
void RemoveIdsFromListField(std::string_view IdList, std::string_view Caption, std::string_view Table,
                            std::string_view Filter, std::string_view ParentField, std::string_view PickTable,
                            std::string_view ListField);
