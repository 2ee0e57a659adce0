#include "bookkeeping/BookkeepingSchema.h"

namespace schema {

namespace {

// The columns every user-defined table carries besides its own; the books
// and the charts are edited in the lists of user-defined tables.
void addUserTableColumns(std::vector<Column>& Columns) {
    Columns.push_back({"IdOwner", "INTEGER"});
    Columns.push_back({"IdInOwner", "INTEGER"});
    Columns.push_back({"RecordColor", "VARCHAR(20)"});
    Columns.push_back({"RecordFont", "VARCHAR(20)"});
}

} // namespace

Unit bookkeepingSchema() {
    Unit u;
    u.name = "bookkeeping";

    // Charts of accounts; a chart with Status below 0 is closed.
    Table plan{"BuhPlan", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(50)"}, {"Status", "INTEGER DEFAULT 0"}}, "Id"};
    addUserTableColumns(plan.columns);
    u.tables.push_back(std::move(plan));
    u.generators.push_back({"BUHPLAN", "BuhPlan"});

    // The accounts of the charts. An account whose code is a proper prefix
    // of another's is its ancestor. Codes are not unique by index: stored
    // charts may repeat a code.
    u.tables.push_back({"BuhPlanSchet",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdBuhPlan", "INTEGER"},
                         {"Schet", "VARCHAR(20)"},
                         {"Name", "VARCHAR(250)"},
                         {"SchetType", "INTEGER DEFAULT 0"},
                         {"IsOpen", "INTEGER DEFAULT 0"},
                         {"IsBalans", "INTEGER DEFAULT 0"},
                         {"SaldoType", "INTEGER DEFAULT 0"},
                         {"IsAnalitic", "INTEGER DEFAULT 0"},
                         {"Analitic", "INTEGER DEFAULT 0"},
                         {"Description", "BLOB SUB_TYPE 1"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"BUHPLANSCHET", "BuhPlanSchet"});
    u.indexes.push_back({"BuhPlanSchet_PlanSchet", "BuhPlanSchet", "IdBuhPlan, Schet", false});

    // Books of entries, typed as the list of user-defined tables makes them:
    // a database whose book table that list made keeps it and its rows, and
    // gets only the columns it lacks. DateActual closes the book's entries
    // dated earlier; IdTreeTask is the slot of the book's node in the rights
    // tree.
    Table books{"BuhBooks",
                {{"Id", "INTEGER NOT NULL"},
                 {"Name", "VARCHAR(100)"},
                 {"Status", "INTEGER DEFAULT 0"},
                 {"IdTreeTask", "INTEGER"},
                 {"IdBuhPlan", "N_INTEGER"},
                 {"DateBegin", "DATE"},
                 {"DateActual", "DATE"},
                 {"AskFiltr", "N_INTEGER"},
                 {"Description", "BLOB"}},
                "Id"};
    addUserTableColumns(books.columns);
    u.tables.push_back(std::move(books));
    u.generators.push_back({"BUHBOOKS", "BuhBooks"});

    // Headers of typical operations: the pair of objects of accounting
    // (their codes) and the days the operation holds on, both included.
    u.tables.push_back({"Codop",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"LetManualOperByDoc", "INTEGER DEFAULT 0"},
                         {"Dt_Schet", "VARCHAR(10)"},
                         {"Kt_Schet", "VARCHAR(10)"},
                         {"DateBegin", "DATE"},
                         {"DateEnd", "DATE"},
                         {"Condition", "BLOB SUB_TYPE 1"},
                         {"UseBuhOperBuffer", "INTEGER DEFAULT 0"},
                         {"LetInvoice", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"CODOP", "Codop"});

    // The entries a typical operation writes, one row each; a formula twin
    // counts only while its plain field is empty.
    u.tables.push_back({"Codopa",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdParent", "INTEGER"},
                         {"NameOper", "VARCHAR(250)"},
                         {"NameOperF", "BLOB SUB_TYPE 1"},
                         {"Dt_Schet", "VARCHAR(20)"},
                         {"Dt_SchetF", "BLOB SUB_TYPE 1"},
                         {"Dt_Code", "VARCHAR(20)"},
                         {"Dt_CodeF", "BLOB SUB_TYPE 1"},
                         {"Kt_Schet", "VARCHAR(20)"},
                         {"Kt_SchetF", "BLOB SUB_TYPE 1"},
                         {"Kt_Code", "VARCHAR(20)"},
                         {"Kt_CodeF", "BLOB SUB_TYPE 1"},
                         {"Formula", "BLOB SUB_TYPE 1"},
                         {"NRound", "INTEGER DEFAULT 2"},
                         {"IdBuhBooks", "INTEGER DEFAULT 0"},
                         {"IdBookFormula", "BLOB SUB_TYPE 1"},
                         {"IsCommonScript", "INTEGER DEFAULT 0"},
                         {"CommonScript", "BLOB SUB_TYPE 1"}},
                        "Id"});
    u.generators.push_back({"CODOPA", "Codopa"});
    u.indexes.push_back({"Codopa_IdParent", "Codopa", "IdParent", false});
    return u;
}

} // namespace schema

namespace schema {

namespace {

// The columns an entry and its archived copy share.
std::vector<Column> entryColumns() {
    return {{"IdMain", "INTEGER"},
            {"IdBook", "INTEGER"},
            {"DateDoc", "DATE"},
            {"DateOper", "DATE"},
            {"NDoc", "VARCHAR(20)"},
            {"DtSchet", "INTEGER"},
            {"DtAnalitic", "INTEGER"},
            {"KtSchet", "INTEGER"},
            {"KtAnalitic", "INTEGER"},
            {"Summa", "NMONEY"},
            {"SummaV", "NMONEY"},
            {"CursV", "NMONEY"},
            {"IdValuta", "INTEGER"},
            {"Name", "VARCHAR(250)"},
            {"Description", "BLOB SUB_TYPE 1"}};
}

} // namespace

Unit bookkeepingEntriesSchema() {
    Unit u;
    u.name = "bookkeeping";

    // Accounting entries; IdMain is the document an entry was made from,
    // IsManual 1 an entry written by hand.
    Table entries{"BuhOper", {{"Id", "INTEGER NOT NULL"}}, "Id"};
    for (Column& c : entryColumns()) entries.columns.push_back(std::move(c));
    entries.columns.push_back({"IsManual", "INTEGER DEFAULT 0"});
    u.tables.push_back(std::move(entries));
    // The entry generator steps this generator inside its statements, so it
    // is there from the start; the buffer takes its ids from it too, so that
    // a buffer row and an entry never share one.
    u.generators.push_back({"BUHOPER", "BuhOper"});
    u.indexes.push_back({"BuhOper_IdMain", "BuhOper", "IdMain", false});
    u.indexes.push_back({"BuhOper_BookDate", "BuhOper", "IdBook, DateOper", false});
    u.indexes.push_back({"BuhOper_DtSchet", "BuhOper", "DtSchet", false});
    u.indexes.push_back({"BuhOper_KtSchet", "BuhOper", "KtSchet", false});

    // Entries of closed periods; IdBeforeArc is the entry's id before, 0 for
    // the correction rows of the closing.
    Table archive{"Arc_BuhOper", {{"Id", "INTEGER NOT NULL"}, {"IdBeforeArc", "INTEGER"}}, "Id"};
    for (Column& c : entryColumns()) archive.columns.push_back(std::move(c));
    u.tables.push_back(std::move(archive));
    u.generators.push_back({"ARC_BUHOPER", "Arc_BuhOper"});

    // Entries prepared for a document before they are written.
    u.tables.push_back({"BuhOperBuffer",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdMain", "INTEGER"},
                         {"NDoc", "VARCHAR(20)"},
                         {"DateOper", "DATE"},
                         {"DateDoc", "DATE"},
                         {"DtSchet", "INTEGER"},
                         {"DtAnalitic", "INTEGER"},
                         {"KtSchet", "INTEGER"},
                         {"KtAnalitic", "INTEGER"},
                         {"Name", "VARCHAR(250)"},
                         {"Summa", "NMONEY"},
                         {"IdBook", "INTEGER"},
                         {"IsManual", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.indexes.push_back({"BuhOperBuffer_IdMain", "BuhOperBuffer", "IdMain", false});

    // Dates of actuality by account: the entries of a book on the account
    // dated earlier are closed, besides the book's own date.
    u.tables.push_back({"BuhActualBySchet",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdBook", "INTEGER"},
                         {"IdSchet", "INTEGER"},
                         {"DateActual", "DATE"}},
                        "Id"});
    u.generators.push_back({"BUHACTUALBYSCHET", "BuhActualBySchet"});
    u.indexes.push_back({"BuhActualBySchet_BookSchet", "BuhActualBySchet", "IdBook, IdSchet", false});
    return u;
}

} // namespace schema
