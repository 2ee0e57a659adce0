#pragma once

// The work of the reference designer that needs no screen: the kinds of
// definitions it edits, the query of the definitions list, closing and
// reopening, copying and deleting a definition with its fields, the rights
// node and free branch of a user report, and the event scripts of a
// definition (wrapping, emptiness, syntax check).
//
// The definitions table of a kind comes from the table of kinds, never from
// outside; every value (ids, search text, section) reaches SQL as a bound
// parameter.

#include "core/data/CommonSql.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TShop;

// One kind of definition the designer edits.
struct TDesignerKind {
    const char* Kind;          // "COMMONSPR", "USERREPORT", "MAIN", "LABEL", "LABELBYBATCH", "ANYTABLE"
    const char* Table;         // its definitions table
    const char* CardPage;      // name of the card page
    const char* CardCaption;   // caption of the card page
    int HelpContext;
    const char* WindowName;    // the window of the kind, found again by the menu
    const char* ExtraColumn;   // extra column of the definitions list ("" none)
    const char* ExtraCaption;
    int ExtraWidth;
};

const std::vector<TDesignerKind>& DesignerKinds();
// The kind (case ignored); nullptr for an unknown one.
const TDesignerKind* FindDesignerKind(std::string_view Kind);

// What the definitions list is filtered by.
struct TDesignerFilter {
    int IdSettingGroup = 0;     // above 0: only the definitions of that section
    std::string SearchText;     // typed search over the name (and the table name)
    bool HideClosed = false;    // "Скрывать закрытые записи"
    std::string LikeSymbol = "%";
    // The table has a TableName column that the search covers as well.
    bool SearchTableName = false;
    std::string SortField;      // a column of the table; "Name" when empty
    bool Active() const { return IdSettingGroup > 0 || !SearchText.empty() || HideClosed; }
};

// The definitions query of a kind; raises std::invalid_argument for an
// unknown kind or a sort column the table lacks.
TSqlCondition BuildDesignerQuery(const TDesignerKind& Kind, const TDesignerFilter& Filter);
// The caption of the window with the notes of the filter.
std::string DesignerCaption(const std::string& SavedCaption, const TDesignerFilter& Filter,
                            const std::string& SectionName);

// The free branch of the rights tree for a user report: the least id above
// both 500 and LowerBound, not above 950, that neither a report nor a user
// report's IdTreeTask uses (0 when every one is taken).
int GetFreeIdTreeTaskForReport(TShop& Shop, int LowerBound);

// Closes an open definition (Status 0 becomes -1) or reopens a closed one;
// the old status is checked in the same statement. False (with the message
// shown) when it failed.
bool ToggleDefinitionStatus(TShop& Shop, const TDesignerKind& Kind, int Id);

// Copies a definition with every field row of it (closed fields stay
// closed) in one transaction: the new definition's id.
int CopyDefinition(TShop& Shop, const TDesignerKind& Kind, int Id);

// Why a definition may not be deleted ("" when it may): references to it
// and, for document fields, additional registers that name it in their
// options IDREESTRFIELDS or IDREESTRFIELDSINDOC.
std::string DefinitionDeleteRefusal(TShop& Shop, const TDesignerKind& Kind, int Id);
// Deletes the definition and its field rows in one transaction; false (with
// the message shown) when it failed, and then nothing is deleted.
bool DeleteDefinition(TShop& Shop, const TDesignerKind& Kind, int Id, const std::string& Name);

// Moves the section of the definitions Ids.
void SetDefinitionSettingGroup(TShop& Shop, const TDesignerKind& Kind, const std::vector<int>& Ids,
                               int IdSettingGroup);

// The rights-tree node of a user report: the row under parent 84 with Id
// and TypeOper IdTreeTask, named after the report (made when missing).
void WriteUserReportTreeNode(TShop& Shop, int IdTreeTask, const std::string& Name);

// ---- event scripts -------------------------------------------------------------------------

// The script columns of a definition in the order they are saved and checked.
struct TDefinitionScript {
    const char* Column;
    const char* Page;
    const char* Caption;
};
const std::vector<TDefinitionScript>& DefinitionScripts();

// The text as it is stored: trimmed and wrapped into "begin" ... "end"
// unless it is a block already; nothing when it is blank or an empty block.
std::optional<std::string> NormalizeDefinitionScript(std::string_view Text);

// One script that does not compile.
struct TScriptCheckError {
    size_t Index = 0;      // into the scripts given
    std::string Message;
    int Line = 1;
    int Column = 1;
};

// Normalises every text in place (empty ones become "") and compiles them in
// order; the first one that fails, nothing when all pass. Known: the plain
// names of the card's vocabulary.
std::optional<TScriptCheckError> CheckDefinitionScripts(std::vector<std::string>& Texts,
                                                        const std::vector<std::string>& Known);
