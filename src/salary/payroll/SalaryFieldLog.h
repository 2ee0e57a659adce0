#pragma once

// The change log of the fields an order copies into the records it changes
// (the cards of the card index, the staff units): each changed value adds
// "caption=new (old), " to the note of the record's action-log row.
//
//   TSalaryFieldCaptions captions(database, "sl_StaffList");
//   std::string log;
//   SalaryAssignLogged(row["SUMMARATE"], unit["SUMMARATE"], log, captions);
//   user.WriteDocAction(..., SalaryLogNote(info + ". ", log), 0);

#include "core/data/StrProc.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qx::db {
class Field;
}

// The captions of the fields of a user-defined table (its definition's
// FieldNote), each read once; a field without a definition has none.
class TSalaryFieldCaptions {
public:
    TSalaryFieldCaptions(std::string Database, std::string Table);
    const std::string& Of(const std::string& Field);

private:
    std::string database_, table_;
    std::map<std::string, std::string> cache_;
};

// Copies Source into Dest (Dest editing) by the source's kind: integers,
// other numbers (shown "0.00#####"), dates ("dd.mm.yyyy") and texts are
// compared and a changed one logged; any other kind is copied unlogged.
void SalaryAssignLogged(const qx::db::Field& Source, qx::db::Field& Dest, std::string& Log,
                        TSalaryFieldCaptions& Captions);
// Info followed by the log trimmed and without its last ",".
std::string SalaryLogNote(const std::string& Info, std::string Log);

// The names of a comma list of fields, trimmed, the empty ones dropped.
inline std::vector<std::string> SalaryFieldNames(std::string_view List) {
    std::vector<std::string> out;
    for (const std::string& item : SplitText(List, ','))
        if (const std::string name = Trim(item); !name.empty()) out.push_back(name);
    return out;
}
