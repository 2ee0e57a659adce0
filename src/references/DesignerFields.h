#pragma once

// The field list of a definition in the reference designer, without a
// screen: the order of the fields, their pages, their stored control
// positions, the statement that makes a field's physical table or column and
// the checks of the field card.

#include <optional>
#include <string>
#include <vector>

class TShop;
class TUser;

// The 25 captions of the field types, indexed by the type code.
const std::vector<std::string>& FieldTypeNames();
// The caption of a stored type ("" for none or an unknown code).
std::string FieldTypeName(const std::string& StoredType);

// Numbers the fields of a definition 1, 2, 3 ... in their present order
// (Nomer, then Id), in one transaction.
void ReNomer(TShop& Shop, const std::string& Kind, int IdTypeSpr);
// Moves a field one place up (Up) or down among the fields of its
// definition; the list is renumbered first when its numbers are not plain
// 1, 2, 3 ... False when the field is first (up) or last (down).
bool MoveField(TShop& Shop, int IdField, bool Up);
// Puts the fields on a page of the card.
void SetFieldsPage(TShop& Shop, const std::vector<int>& IdFields, int PageNumber);
// Removes the stored control positions of every field of a definition: the
// lines of the filter form ("FILTR_...") or those of the input form. A
// field's secret mark stays.
void ClearFieldPositions(TShop& Shop, const std::string& Kind, int IdTypeSpr, bool FilterForm);
// The same for one field, the positions of both forms. Raises what the
// database does.
void ClearFieldPlaces(TShop& Shop, int IdField);

// The table a field's column lives in: its addition table when it has one;
// else the user-defined table, MoveByCell for fields of cell moves (TypeDoc
// 3), Main for other document fields, or the kind itself.
std::string FieldTargetTable(const std::string& Kind, const std::string& DefinitionTableName, int TypeDoc,
                             const std::string& AdditionTableName);

// What the "SQL - запрос" command prepares for a field.
struct TFieldDdl {
    std::string Info;       // said instead of a statement, or before it
    std::string Statement;  // empty: nothing to run
};
TFieldDdl BuildFieldDdl(TShop& Shop, const std::string& Kind, int IdTypeSpr, int IdField);

// Runs a statement of the SQL window: only for a user with the right to
// administer rights, and always written to the action log with the user and
// the workstation. False with the reason when refused or failed.
bool RunDesignerSql(TShop& Shop, const std::string& Statement, std::string& Error);

// What the field card checks before it writes a field.
struct TFieldCheck {
    std::string Kind;            // host kind
    std::string DefinitionTable; // definitions table of the host
    std::string ValueTable;      // the table that holds the host's values
    std::string NamePrefix;      // alias or table name of a user-defined table, else the kind
    bool IsAnyTable = false;
    bool IsReportParameters = false;
    int IdTypeSpr = 0;
    int IdField = 0;
    std::string FieldName;
    int FieldType = 0;
    bool ShowInReestr = false;
    std::string AdditionTableName;
    int PageNumber = 0;          // 0: none chosen
    int PageCount = 0;
};
struct TFieldCheckError {
    std::string Message;
    std::string Control;         // the control that gets the focus
    bool OfferNewPage = false;
};
std::optional<TFieldCheckError> CheckFieldDefinition(TShop& Shop, const TFieldCheck& Field);
