/*
 * Builds the description of the tables, indexes, generators, domains and the stored procedure that
 * the trade core keeps in its Firebird database. tradeCoreSchema fills one Unit and returns it by
 * value; nothing here opens a connection or runs a statement. Each kind of object goes to its own
 * list of the Unit, so the order of the calls is kept only within a kind: in objects, for example,
 * the domains stand before the procedure. The two widest tables are joined from a hand-written
 * column list and a list of plain integer columns, which the helpers in the unnamed namespace make
 * and append.
 */
#include "trade/core/TradeCoreSchema.h"

#include <string>

namespace schema {

namespace {

// Turns each name into an INTEGER column that may be NULL and has no default: a row inserted
// without it holds NULL, not 0. A column that needs NOT NULL or DEFAULT has to be written out in
// the caller's own list.
std::vector<Column> intColumns(std::initializer_list<const char*> names) {
    std::vector<Column> cols;
    for (const char* n : names) cols.push_back({n, "INTEGER"});
    return cols;
}

// Adds at the end, so the integer columns follow the hand-written ones in the table. Names are not
// compared: one that stands in both lists would be declared twice, which CREATE TABLE rejects.
void append(std::vector<Column>& to, const std::vector<Column>& more) { to.insert(to.end(), more.begin(), more.end()); }

} // namespace

// Makes a fresh Unit on each call, so a caller may change its copy without touching another's. A
// table entry holds the name, the columns and the key column. A new table whose Id is to come from
// a generator needs a second entry in generators, either beside the table or in the shared loop
// further down.
Unit tradeCoreSchema() {
    Unit u;
    u.name = "trade core";

    // Domains that columns added at run time are declared with.
    u.objects.push_back({"domain", "N_INTEGER", "CREATE DOMAIN N_INTEGER AS INTEGER DEFAULT 0"});
    // Four decimals are kept, so 12.34567 is stored as 12.3457. The default fills a column that an
    // INSERT leaves out; an explicit NULL still goes in, as the domain has no NOT NULL. The money
    // columns of the revaluation tables below spell out the same type and default, so a change of
    // precision has to be made in both places.
    u.objects.push_back({"domain", "NMONEY", "CREATE DOMAIN NMONEY AS NUMERIC(18,4) DEFAULT 0"});
    // For 20 the loop adds the domain CHAR20 as VARCHAR(20). In spite of the name the type has
    // variable length, so stored values are not padded with blanks. A length that is not in this
    // list gets no domain here: before a column can be declared as CHAR60, 60 has to be added.
    for (int n : {1, 3, 4, 5, 6, 10, 12, 13, 15, 20, 25, 30, 40, 50, 80, 100, 200}) {
        const std::string name = "CHAR" + std::to_string(n);
        u.objects.push_back({"domain", name, "CREATE DOMAIN " + name + " AS VARCHAR(" + std::to_string(n) + ")"});
    }

    // One row per locked record; the holder keeps its row locked (see ShopLock.cpp).
    u.tables.push_back({"EditedRecord",
                        {{"TableName", "VARCHAR(31) NOT NULL"},
                         {"IdRecord", "INTEGER NOT NULL"},
                         {"IdUser", "INTEGER"},
                         {"IdMachine", "VARCHAR(100)"},
                         {"DateLock", "TIMESTAMP"},
                         {"IsStatus", "INTEGER DEFAULT 0"},
                         {"LockId", "INTEGER"}},
                        ""});
    // The last member makes the pair unique. Two workstations that insert a row for the same
    // record cannot both succeed, which is what keeps a single row there to be locked. The other
    // indexes of this unit pass false.
    u.indexes.push_back({"EditedRecord_Record", "EditedRecord", "TableName, IdRecord", true});
    u.generators.push_back({"EDITEDRECORD", ""});

    // TableName is 31 characters wide, the classic length limit of a Firebird identifier; the
    // other columns called TableName in this unit have the same width.
    u.tables.push_back({"TableDescription",
                        {{"Id", "INTEGER NOT NULL"},
                         {"TableName", "VARCHAR(31)"},
                         {"RusTableName", "VARCHAR(100)"},
                         {"Decription", "BLOB SUB_TYPE 1"}},
                        "Id"});
    // A row per whole-database procedure that one workstation at a time may
    // run; the running one keeps its row locked.
    u.tables.push_back({"ProcessesList",
                        {{"Id", "INTEGER NOT NULL"}, {"ComputerName", "VARCHAR(100)"}, {"DateBegin", "TIMESTAMP"}},
                        "Id"});
    // The action log: protocols of long operations stored in the database.
    u.tables.push_back({"BaseAction",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdAction", "INTEGER"},
                         {"IdRecord", "INTEGER"},
                         {"IdUser", "INTEGER"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"DateAction", "TIMESTAMP"},
                         {"Prim", "VARCHAR(250)"},
                         {"Protokol", "BLOB SUB_TYPE 1"},
                         {"DateBegin", "TIMESTAMP"},
                         {"DateEnd", "TIMESTAMP"},
                         {"IdOwnerBase", "INTEGER"}},
                        "Id"});
    // Firebird hands out generator values outside transaction control: two workstations never draw
    // the same number, and a protocol that is rolled back leaves a gap in the Ids. Code must not
    // take the Ids for a gapless sequence.
    u.generators.push_back({"BASEACTION", "BaseAction"});
    // The calendar of off-work days that working-day arithmetic skips
    // (TypeOff: the kind of day, above 0), with the service columns of a
    // user-defined table, whose catalogue describes it.
    u.tables.push_back({"OffWorkDays",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Dat", "DATE"},
                         {"TypeOff", "INTEGER DEFAULT 0"},
                         {"Prim", "VARCHAR(80)"},
                         {"IdOwner", "INTEGER"},
                         {"IdInOwner", "INTEGER"},
                         {"RecordColor", "VARCHAR(20)"},
                         {"RecordFont", "VARCHAR(20)"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    // Not unique, so the database accepts several rows for one date, and code that counts off-work
    // days must not count such a date twice. A row saved without TypeOff gets 0 and therefore
    // marks no day off.
    u.indexes.push_back({"OffWorkDays_Dat", "OffWorkDays", "Dat", false});
    // Key words of the data work a new version left for the next start.
    u.tables.push_back({"SpecialNotes", {{"Notes", "VARCHAR(100)"}}, ""});
    u.tables.push_back({"ImpExpSet", {{"Id", "INTEGER NOT NULL"}, {"IdOwner", "INTEGER"}}, "Id"});
    // A rounding scheme: Scheme is the body of a function of S that returns the rounded value.
    u.tables.push_back(
        {"RoundScheme", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"Scheme", "BLOB SUB_TYPE 1"}}, "Id"});
    // A shop inserted with just Id and Name gets 0 in KindCena from the default, while its other
    // columns are NULL. Code that reads the text columns has to expect NULL as well as an empty
    // string.
    u.tables.push_back({"Shops",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"FieldCena", "VARCHAR(31)"},
                         {"KindCena", "INTEGER DEFAULT 0"},
                         {"LabelCategories", "VARCHAR(250)"},
                         {"PrintForms", "VARCHAR(250)"},
                         {"FieldCenaInForSeb", "VARCHAR(31)"}},
                        "Id"});

    // Objects of accounting.
    std::vector<Column> typeOper = {{"Id", "INTEGER NOT NULL"},
                                    {"Code", "VARCHAR(10)"},
                                    {"Name", "VARCHAR(100)"},
                                    {"AnalitName", "VARCHAR(100)"},
                                    {"SettingValues", "BLOB SUB_TYPE 1"},
                                    {"CodeSprDefault", "VARCHAR(20)"},
                                    {"CorrOper", "VARCHAR(250)"},
                                    {"PrintForms", "VARCHAR(250)"},
                                    {"KontrAgentName", "VARCHAR(50)"},
                                    {"KontrAgentName1", "VARCHAR(50)"},
                                    {"KontrAgentName2", "VARCHAR(50)"},
                                    {"ModelsCalc", "VARCHAR(250)"},
                                    {"NameReestr1", "VARCHAR(100)"},
                                    {"NameReestr2", "VARCHAR(100)"},
                                    {"NDocGeneratorFormula1", "VARCHAR(250)"},
                                    {"NDocFormula1", "VARCHAR(250)"},
                                    {"NDocGeneratorFormula2", "VARCHAR(250)"},
                                    {"NDocFormula2", "VARCHAR(250)"},
                                    {"PlatOper", "VARCHAR(250)"},
                                    {"SprReportForms", "VARCHAR(250)"}};
    // A new integer setting of this table belongs in this list; text and blob columns belong in
    // the list above, where each has its own length.
    append(typeOper, intColumns({"IdSpr", "IdBuhBook", "AskDeletePlatOutDoc", "CorrOperDefault1",
                                 "CorrOperDefault2", "DefaultStatus", "IdCurrency", "IdReestrFields1",
                                 "IdReestrFieldsInDoc1", "IdReestrFields2", "IdReestrFieldsInDoc2", "IdTreeTaskKart",
                                 "IdRights", "IdRights1", "IdRights2", "IdShop", "IdShopCena", "Has_row",
                                 "Has_nacenka", "KindTypeOperList", "MakeN1", "MakeN2", "Make2Reestr", "OrderInPlat",
                                 "PlatOperByDefault", "ShowCurrentSaldoSpr", "ShowDocByPlat", "ShowInReestr",
                                 "TypeKontrAgent", "Type_Spr", "UseCurrency", "UsePlat", "UseSF", "UseSrokOpl",
                                 "Status", "Nomer"}));
    // The entry takes a copy of typeOper, so this line must come after the append: columns added
    // to the vector later would not reach the Unit.
    u.tables.push_back({"Type_oper", typeOper, "Id"});

    // Kinds of movement.
    std::vector<Column> moves = {{"Id", "INTEGER NOT NULL"},
                                 {"Name", "VARCHAR(100)"},
                                 {"SettingValues", "BLOB SUB_TYPE 1"},
                                 {"CorrOper", "VARCHAR(250)"},
                                 {"KontrAgentName1", "VARCHAR(50)"},
                                 {"KontrAgentName2", "VARCHAR(50)"},
                                 {"ModelsCalc", "VARCHAR(250)"},
                                 {"NameCena1", "VARCHAR(50)"},
                                 {"NameCena2", "VARCHAR(50)"},
                                 {"NDocGeneratorFormula", "VARCHAR(250)"},
                                 {"NDocFormula", "VARCHAR(250)"},
                                 {"PlatOper", "VARCHAR(250)"},
                                 {"PrintForms", "VARCHAR(250)"},
                                 {"PrintFormsInDoc", "VARCHAR(250)"},
                                 {"TypeMove", "VARCHAR(5)"},
                                 // The second price kind of the older versions, before TypeCena2New.
                                 {"TypeCena2", "INTEGER"}};
    // These columns are NULL until something is written to them, the flags as much as the ids. A
    // condition such as UseNP = 0 therefore misses a row in which UseNP was never set;
    // COALESCE(UseNP, 0) = 0 finds both.
    append(moves, intColumns({"Status", "AskSkidkaOnExitDoc", "AutoDocByCell", "AutoMakeLarge", "BackLimitKol",
                              "BackOnlyByDoc", "CalcNDS", "CashReal", "CenaInLargeKart", "CenaRound", "CenaRound2",
                              "CorrOperDefault", "DefaultNP", "DefaultStatus", "DefaultSrokOpl", "DoReserveInInvoice",
                              "EditCena1", "EditCena2", "IdRights", "IdReestrFields", "IdReestrFieldsInDoc",
                              "IdScaleForAutoSkidkaByDocSum", "IdShop", "IdTypeSection", "IgnoreRedKolSetting",
                              "IsInvoice", "IsIdLabelUnique", "IsKKM", "KindChekKKM", "LetCellRevision",
                              "LetInvoiceOut", "LetSelectTypeCena", "MakeLabelIn", "MakeN", "NalogFromCena2",
                              "NPInCena", "NPriceCena1", "NPriceCena2", "NPriceToRecalc", "NPriceVToRecalc",
                              "PlatOperByDefault", "RememberLastCena_P", "RememberTempKartByExit", "ShowSummaBack",
                              "ShowPlatByDoc", "ShowKolScladIn", "ShowCloseLabel", "ShowKoltek", "ShowCena",
                              "TypeCena1", "TypeCena2New", "TypeCenaInSeb", "TypeKart", "UseBack", "UseCena1",
                              "UseCena2", "UseCurrency", "UseKonsignCena", "UseNacenka", "UseNP", "UsePlat",
                              "UseRecalcPrice", "UseSF", "UseSkidka", "UseSkidkaFromCenaInDoc", "UseSrokOpl",
                              "UseTempKart", "UseZatrat", "WriteToTempKart", "Nomer"}));
    // Copied like typeOper, so the list has to be complete at this point. TypeCena2 and
    // TypeCena2New are both in it, as two separate columns: writing one leaves the other as it
    // was.
    u.tables.push_back({"Moves", moves, "Id"});

    // IdTypeOper and IdMoves are plain integers without a foreign key, so the database checks
    // neither against another table. FilterText holds at most 1000 characters, and Firebird raises
    // an error on a longer text instead of cutting it. SettingValues and DefaultValues are text
    // blobs, free of that limit.
    u.tables.push_back({"AdditionReestrDoc",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"IdRights", "INTEGER"},
                         {"SettingValues", "BLOB SUB_TYPE 1"},
                         {"IdTypeOper", "INTEGER"},
                         {"IdMoves", "INTEGER"},
                         {"TypeMove", "VARCHAR(5)"},
                         {"IsRestrictChangeDoc", "INTEGER"},
                         {"FilterText", "VARCHAR(1000)"},
                         {"DefaultValues", "BLOB SUB_TYPE 1"}},
                        "Id"});

    // Rights numbers handed out but perhaps not yet saved with their row: the
    // key makes sure two workstations never get the same number.
    u.tables.push_back({"RightsIdClaim",
                        {{"IdRights", "INTEGER NOT NULL"}, {"TableName", "VARCHAR(31)"}, {"DateClaim", "TIMESTAMP"}},
                        "IdRights"});

    // Each of these generators has the name of its table, so one string serves for both members.
    // ProcessesList and RightsIdClaim are not in the list and have no generator of their own in
    // this unit: the code that inserts a row there has to bring the key value itself.
    for (const char* t : {"TableDescription", "ImpExpSet", "RoundScheme", "Shops", "Type_oper", "Moves",
                          "AdditionReestrDoc", "OffWorkDays"})
        u.generators.push_back({t, t});

    // Revaluation acts: the header names the document that made it
    // (IdParentDoc); a row per goods item and section, with the stock and
    // the old and new accounting price.
    u.tables.push_back({"ChangeCena_H",
                        {{"Id", "INTEGER NOT NULL"},
                         {"NDoc", "VARCHAR(20)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IdTypeSection", "INTEGER"},
                         {"NPrice", "INTEGER DEFAULT 0"},
                         {"IdOwnerDoc", "INTEGER DEFAULT 0"},
                         {"IdInOwner", "INTEGER DEFAULT 0"},
                         {"DateDoc", "DATE"},
                         {"Summa_Was", "NUMERIC(18,4) DEFAULT 0"},
                         {"Summa_now", "NUMERIC(18,4) DEFAULT 0"},
                         {"Summa_nacenka", "NUMERIC(18,4) DEFAULT 0"},
                         {"Summa_ucenka", "NUMERIC(18,4) DEFAULT 0"},
                         {"CountRow", "INTEGER DEFAULT 0"},
                         {"IdShop", "INTEGER"},
                         {"IdParentDoc", "INTEGER"},
                         {"Prim", "VARCHAR(100)"}},
                        "Id"});
    // The sums and CountRow of the header are ordinary columns with default 0, and this unit has
    // no trigger that keeps them in step with the rows. Code that adds, changes or deletes rows of
    // an act has to write the header's totals too.
    u.generators.push_back({"CHANGECENA_H", "ChangeCena_H"});
    // Serves the search for the acts that a given document made. It is not unique, so one document
    // may have several acts.
    u.indexes.push_back({"ChangeCena_H_Parent", "ChangeCena_H", "IdParentDoc", false});
    // Quantities are DOUBLE PRECISION while prices and sums have four decimals, so a product is
    // rounded when it is stored: 0.333 at 1.2345 is 0.4110885 and is kept as 0.4111. A total
    // recomputed from quantity and price can differ from the sum of the stored amounts in the last
    // digits.
    u.tables.push_back({"ChangeCena_R",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"IdShop", "INTEGER"},
                         {"Kol_Real", "DOUBLE PRECISION DEFAULT 0"},
                         {"Cena_Was", "NUMERIC(18,4) DEFAULT 0"},
                         {"Cena_Now", "NUMERIC(18,4) DEFAULT 0"},
                         // The card-index quantity, what of it was sold before
                         // the repricing, and the date of the price replaced.
                         {"Kol_Tek", "DOUBLE PRECISION DEFAULT 0"},
                         {"Kol_Out", "DOUBLE PRECISION DEFAULT 0"},
                         {"Ed", "VARCHAR(10)"},
                         {"OldDateOfCena_R", "DATE"},
                         {"Summa_Was", "NUMERIC(18,4) DEFAULT 0"},
                         {"Summa_Now", "NUMERIC(18,4) DEFAULT 0"},
                         {"Summa_Nacenka", "NUMERIC(18,4) DEFAULT 0"},
                         {"Summa_Ucenka", "NUMERIC(18,4) DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"CHANGECENA_R", "ChangeCena_R"});
    // Rows are reached through the IdDoc of their header. There is no foreign key and no cascade,
    // so deleting a header leaves its rows behind unless the code deletes them as well.
    u.indexes.push_back({"ChangeCena_R_Doc", "ChangeCena_R", "IdDoc", false});
    // The user's report variables that script and report editors offer.
    u.tables.push_back({"CommonVariables",
                        {{"Id", "INTEGER NOT NULL"}, {"VarName", "VARCHAR(100)"}, {"VarNote", "VARCHAR(250)"}},
                        "Id"});
    u.generators.push_back({"CommonVariables", "CommonVariables"});
    // Whether VAT is calculated for an analytic record on a date (IDSPR) or
    // for a document (IDDOC, by its first analytic record on its date): not
    // when the record's rule in force on that date says it pays no VAT. The
    // rules and the documents are tables of later units, read by dynamic
    // statements so that the procedure stands before them.
    u.objects.push_back({"procedure", "GETDOCUSEDNDSBYCORROPER",
                         "CREATE PROCEDURE GETDOCUSEDNDSBYCORROPER (IDSPR INTEGER, IDDOC INTEGER, IDOPER INTEGER, "
                         "DATEDOC TIMESTAMP)\n"
                         "RETURNS (ISCALCNDS INTEGER)\n"
                         "AS\n"
                         "DECLARE VARIABLE NOTPAYER INTEGER;\n"
                         "BEGIN\n"
                         "  ISCALCNDS = 1;\n"
                         "  IF (COALESCE(IDDOC, 0) > 0 AND EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'MAIN')) THEN\n"
                         "    EXECUTE STATEMENT ('SELECT IdSpr1, DateDoc FROM Main WHERE Id = ?') (:IDDOC) INTO :IDSPR, :DATEDOC;\n"
                         "  IF (COALESCE(IDSPR, 0) > 0 AND EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                         "'COMMONSPR_NDSRULES')) THEN\n"
                         "  BEGIN\n"
                         "    NOTPAYER = NULL;\n"
                         "    EXECUTE STATEMENT ('SELECT FIRST 1 IsNotUseNds FROM COMMONSPR_NDSRULES WHERE IdSpr = ? AND "
                         "DateBegin <= ? ORDER BY DateBegin DESC') (:IDSPR, :DATEDOC) INTO :NOTPAYER;\n"
                         "    IF (COALESCE(NOTPAYER, 0) = 1) THEN ISCALCNDS = 0;\n"
                         "  END\n"
                         "  SUSPEND;\n"
                         "END"});
    // The procedure returns one row. With IDDOC above 0 and MAIN present, the document's own
    // record and date replace the IDSPR and DATEDOC passed in. The rule with the latest DateBegin
    // not after the date decides. Take rules from 1 January with IsNotUseNds 1 and from 1 July
    // with 0: a date in March gives 0, one in August gives 1. A date before January finds no rule,
    // NOTPAYER stays NULL, COALESCE makes it 0 and the answer is 1. The answer is also 1 while the
    // rules table does not exist.
    return u;
}

} // namespace schema
