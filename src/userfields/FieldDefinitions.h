#pragma once

// Upkeep of user-field definitions and values from outside the cards: the
// installers of standard references add their fields once, and the services
// that delete records take the records' user-field values with them.

#include <string>
#include <string_view>

class TqxSqlConnection;

// One definition row of DefineSprFields as an installer delivers it.
struct TFieldInfo {
    int PageNumber = 0;
    std::string TableName;
    int IdTypeSpr = 0;
    std::string FieldName;
    int Nomer = 0;
    int FieldType = 0;
    std::string FieldLength;
    std::string ListValues;
    std::string FieldSpr;
    int ShowInReestr = 0;
    int Is_Always = 0;
    int FieldKind = 0;
    std::string ParentFieldSpr;
    int TypeLetter = 0;
    int IsFormula = 0;
    std::string DefaultValue;
    int WidthInReestr = 0;
    std::string FieldNote;
    std::string FieldHint;
    int IsUnique = 0;
    int IsVisible = 0;
    std::string RelationFieldForParent;
};

// Adds the definition when the kind (TableName, IdTypeSpr) has no field of
// that name yet (names compared in upper case); an existing definition keeps
// what the administrator made of it. TableName and FieldName are stored upper
// cased; a virtual field type (12) is marked virtual. True when the
// definition exists afterwards; an error is logged and shown, and gives false.
bool InsertFieldInfo(const TFieldInfo& Info);

// Deletes the values of record Id from the addition tables of the fields of
// kind (TableName, IdTypeSpr). The deletes belong to the deletion of the
// record itself: they run in the global transaction of the connection the
// record is deleted on (a second workstation has its own), which the caller
// has open and commits together with the record's delete (without one,
// std::logic_error, and nothing is deleted). Database errors propagate.
// True when it ran to the end.
bool DeleteUserFieldValues(TqxSqlConnection& Connection, std::string_view TableName, int IdTypeSpr, int Id);
