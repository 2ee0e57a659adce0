/*
 * Describes to the database layer the tables, generators, indexes and stored procedures that the
 * document registers rely on. One function fills a schema unit and returns it by value; nothing is
 * executed here. The two access procedures share one text template, so the rule for subjects and
 * the rule for types of operation cannot drift apart. The tables of document chains go into the
 * same unit.
 */
#include "documents/ReestrSchema.h"

namespace schema {

namespace {

// A user without a list may see everything; one with a list only what it
// holds. The user is the one the program put into the attachment's context
// at login and at a change of enterprise.
std::string allowedProcedure(const std::string& Name, const std::string& Table, const std::string& Column) {
    // The text becomes a selectable procedure: SUSPEND hands back one row with ISALLOWED 1 or 0.
    // If user 5 has rows for 10 and 12, asking for 10 gives 1 and asking for 11 gives 0; a user
    // with no rows gets 1 for both. The input parameter bears the same name as the table column,
    // so the colon before it matters: without it the column would be compared with itself and any
    // listed user would pass.
    return "CREATE PROCEDURE " + Name + " (" + Column + " INTEGER)\n"
           "RETURNS (ISALLOWED INTEGER)\n"
           "AS\n"
           "DECLARE VARIABLE U INTEGER;\n"
           "BEGIN\n"
           "  U = CAST(RDB$GET_CONTEXT('USER_SESSION', 'USER_ID') AS INTEGER);\n"
           "  IF (NOT EXISTS (SELECT 1 FROM " + Table + " WHERE IdUser = :U)) THEN ISALLOWED = 1;\n"
           "  ELSE IF (EXISTS (SELECT 1 FROM " + Table + " WHERE IdUser = :U AND " + Column + " = :" + Column +
           ")) THEN ISALLOWED = 1;\n"
           "  ELSE ISALLOWED = 0;\n"
           "  SUSPEND;\n"
           "END";
}

} // namespace

Unit reestrSchema() {
    Unit u;
    u.name = "documents";
    u.tables.push_back({"UserAllowedSubjects",
                        {{"Id", "INTEGER NOT NULL"}, {"IdUser", "INTEGER NOT NULL"}, {"IdSubject", "INTEGER NOT NULL"}},
                        "Id"});
    u.tables.push_back({"UserAllowedTypeOpers",
                        {{"Id", "INTEGER NOT NULL"}, {"IdUser", "INTEGER NOT NULL"}, {"IdTypeOper", "INTEGER NOT NULL"}},
                        "Id"});
    // A generator entry pairs the generator's name with its table.
    u.generators.push_back({"USERALLOWEDSUBJECTS", "UserAllowedSubjects"});
    u.generators.push_back({"USERALLOWEDTYPEOPERS", "UserAllowedTypeOpers"});
    // Both procedures look rows up by IdUser on each call, which is what these two indexes serve.
    u.indexes.push_back({"UserAllowedSubjects_User", "UserAllowedSubjects", "IdUser", false});
    u.indexes.push_back({"UserAllowedTypeOpers_User", "UserAllowedTypeOpers", "IdUser", false});
    // The procedure's name is given twice, as the name of the object and inside its CREATE text,
    // and the two must stay equal. The last argument serves as both the parameter and the column
    // compared.
    u.objects.push_back({"procedure", "USER_GETALLOWEDSUBJECTS",
                         allowedProcedure("USER_GETALLOWEDSUBJECTS", "UserAllowedSubjects", "IDSUBJECT")});
    u.objects.push_back({"procedure", "USER_GETALLOWEDTYPEOPERS",
                         allowedProcedure("USER_GETALLOWEDTYPEOPERS", "UserAllowedTypeOpers", "IDTYPEOPER")});
    // Document chains: the chains a kind of movement offers, and which rows
    // of a source document a chain has already made into other documents.
    u.tables.push_back({"DocChainList",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"NoteItem", "VARCHAR(100)"},
                         {"ShortCutItem", "VARCHAR(40)"},
                         {"NoteItemDel", "VARCHAR(100)"},
                         {"ShortCutItemDel", "VARCHAR(40)"},
                         {"NoteColumnState", "VARCHAR(100)"},
                         {"NoteState", "VARCHAR(200)"},
                         {"LetKolEdit", "INTEGER"},
                         {"IsKolLimited", "INTEGER"},
                         {"ShowUsedKolInSource", "INTEGER"},
                         {"MovesList", "VARCHAR(250)"},
                         {"AboutSection", "INTEGER"},
                         {"AboutCorrOper", "INTEGER"},
                         {"AboutCorrAnalit", "INTEGER"},
                         {"AboutStatus", "INTEGER"},
                         {"IdScriptBefore", "INTEGER"},
                         {"IdScriptAfter", "INTEGER"},
                         {"IdScriptMaking", "INTEGER"},
                         {"IdOwner", "INTEGER"},
                         {"IdInOwner", "INTEGER"},
                         {"RecordColor", "INTEGER"},
                         {"RecordFont", "INTEGER"}},
                        "Id"});
    // Apart from the key, the columns may be NULL. A row holds two pairs of ids, one for the
    // source document and its row and one for the document and row made from it.
    u.tables.push_back({"DocChainSource",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdChain", "INTEGER"},
                         {"IdMainSource", "INTEGER"},
                         {"IdRowSource", "INTEGER"},
                         {"IdMain", "INTEGER"},
                         {"IdRow", "INTEGER"}},
                        "Id"});
    // The show script of a register's additional information.
    u.tables.push_back({"ReestrListFields", {{"OnShowReestrScript", "BLOB SUB_TYPE 1"}}, "Id"});
    u.generators.push_back({"DOCCHAINLIST", "DocChainList"});
    u.generators.push_back({"DOCCHAINSOURCE", "DocChainSource"});
    // The index is on the source document, so finding what has been made from a given document
    // needs no full scan.
    u.indexes.push_back({"DocChainSource_Main", "DocChainSource", "IdMainSource", false});
    return u;
}

} // namespace schema
