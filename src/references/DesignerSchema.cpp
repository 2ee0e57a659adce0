/*
 * Describes, as data, the tables that hold the reference designer's definitions and returns them
 * as one schema unit. Each table starts from the same shared block of columns, and the columns of
 * its own are appended to it, so a column added to the shared block reaches every table listed
 * here. The unit also names the tables that get a generator. Nothing here runs SQL or keeps state.
 */
#include "references/DesignerSchema.h"

namespace schema {

namespace {

// Id has to stay in this block, because definitions() names it as the key of each table it builds.
// The list is built anew on each call, so the caller may append to its copy. INTERFACEVALUES holds
// the layout as text lines, among them the PAGECOUNT key that the designer window reads and
// writes.
std::vector<Column> common() {
    return {{"Id", "INTEGER NOT NULL"},
            {"Name", "VARCHAR(100)"},
            {"Status", "INTEGER DEFAULT 0"},
            {"IdSettingGroup", "INTEGER DEFAULT 0"},
            {"INTERFACEVALUES", "BLOB SUB_TYPE 1"},
            {"OnActivateScript", "BLOB SUB_TYPE 1"},
            {"OnCheckErrorScript", "BLOB SUB_TYPE 1"},
            {"OnWriteDataScript", "BLOB SUB_TYPE 1"},
            {"OnChangeFocusScript", "BLOB SUB_TYPE 1"},
            {"OnDeleteScript", "BLOB SUB_TYPE 1"}};
}

// Own columns go after the shared ones: DefineSpr gets the ten columns from Id to OnDeleteScript,
// then its seven from AutoCodeLength on. Names are not compared, so a column of common() must not
// be repeated in Own, or the table would list it twice.
Table definitions(const char* Name, std::vector<Column> Own) {
    std::vector<Column> columns = common();
    columns.insert(columns.end(), Own.begin(), Own.end());
    return {Name, std::move(columns), "Id"};
}

} // namespace

Unit designerSchema() {
    Unit u;
    u.name = "references (designer)";
    u.tables.push_back(definitions("DefineSpr", {{"AutoCodeLength", "INTEGER DEFAULT 0"},
                                                 {"NStartSearch", "INTEGER DEFAULT 0"},
                                                 {"NLocalSearch", "INTEGER DEFAULT 0"},
                                                 {"WriteToFileWhenEdit", "INTEGER DEFAULT 0"},
                                                 // Print forms for every record, for the chosen one, in the list.
                                                 {"AnalitReportForms", "VARCHAR(250)"},
                                                 {"AnalitReportForms1", "VARCHAR(250)"},
                                                 {"ReporListInSpr", "VARCHAR(250)"}}));
    // IdTreeTask has no default, so a new row can hold null there; the window's fieldInt() reads
    // such a null as 0, which it treats as a report without a branch.
    u.tables.push_back(definitions("UserReportList", {{"IdTreeTask", "INTEGER"}, {"TypeReport", "INTEGER DEFAULT 0"}}));
    u.tables.push_back(definitions("ReestrListFields", {{"TypeDoc", "INTEGER DEFAULT 0"}}));
    u.tables.push_back(definitions("LabelCategory", {{"IdBatchList", "INTEGER DEFAULT 0"},
                                                     {"NStartSearch", "INTEGER DEFAULT 0"},
                                                     {"NLocalSearch", "INTEGER DEFAULT 0"},
                                                     {"FullNameFormula", "VARCHAR(2000)"},
                                                     {"IsService", "INTEGER DEFAULT 0"},
                                                     {"KindCategory", "INTEGER DEFAULT 0"},
                                                     {"TypeCenaSeb", "INTEGER DEFAULT 0"},
                                                     // Defaults of new goods of the category.
                                                     {"DefaultNDS", "NUMERIC(15,4) DEFAULT 0"},
                                                     {"DefaultNP", "NUMERIC(15,4) DEFAULT 0"},
                                                     {"DefaultEd", "VARCHAR(5)"},
                                                     {"DefaultEdLarge", "VARCHAR(5)"},
                                                     {"DefaultNacenka", "NUMERIC(15,4) DEFAULT 0"},
                                                     {"DefaultNacenka1", "NUMERIC(15,4) DEFAULT 0"},
                                                     {"DefaultNacenka2", "NUMERIC(15,4) DEFAULT 0"},
                                                     {"AutoDiapazonNacenka", "NUMERIC(15,4) DEFAULT 0"},
                                                     {"LookNacenka", "INTEGER DEFAULT 0"},
                                                     {"UseEdLarge", "INTEGER DEFAULT 0"},
                                                     {"UseEdNetto", "INTEGER DEFAULT 0"},
                                                     // Decimals of quantities in documents (0 whole numbers).
                                                     {"KolRound", "INTEGER DEFAULT 0"},
                                                     {"IsEdOne", "INTEGER DEFAULT 0"},
                                                     {"WriteToFileWhenEdit", "INTEGER DEFAULT 0"}}));
    u.tables.push_back(definitions("BatchList", {{"FieldName", "VARCHAR(31)"},
                                                 {"WriteToFileWhenEdit", "INTEGER DEFAULT 0"}}));
    // The empty braces are an empty list of own columns, so this entry consists of the shared
    // block alone.
    u.tables.push_back(definitions("DefineSprInAnyTable", {}));
    // Three of the six tables get a generator entry, and each entry repeats the table's name in
    // both of its members.
    for (const char* t : {"UserReportList", "LabelCategory", "BatchList"}) u.generators.push_back({t, t});
    return u;
}

} // namespace schema
