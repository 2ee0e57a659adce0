#include "references/ReferencesSchema.h"

namespace schema {

Unit referencesSchema() {
    Unit u;
    u.name = "references";
    u.tables.push_back({"DefineSpr",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         // Runs before a record of the reference is deleted; may forbid it.
                         {"OnDeleteScript", "BLOB SUB_TYPE 1"},
                         // Above 0: new records take their code from the generator SPR_<Id>, this long.
                         {"AutoCodeLength", "INTEGER DEFAULT 0"},
                         {"WriteToFileWhenEdit", "INTEGER DEFAULT 0"},
                         {"NStartSearch", "INTEGER DEFAULT 0"},
                         {"NLocalSearch", "INTEGER DEFAULT 0"},
                         {"ReporListInSpr", "VARCHAR(250)"}},
                        "Id"});
    u.tables.push_back({"CommonSpr",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Id_Type", "INTEGER"},
                         {"Code", "VARCHAR(20)"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"Saldo0", "NUMERIC(15,4) DEFAULT 0"},
                         {"CurrentSaldo", "NUMERIC(15,4) DEFAULT 0"},
                         {"CurrentSaldoV", "NUMERIC(15,4) DEFAULT 0"},
                         {"RecordColor", "INTEGER"},
                         {"RecordFont", "INTEGER"},
                         // Stocktaking writes the day a warehouse section was last counted.
                         {"DateActual", "DATE"},
                         // The object of accounting with rows bound to the record.
                         {"IdTypeOperRow", "INTEGER"},
                         // The accounting book of a counterparty.
                         {"IdBuhBook", "INTEGER"},
                         // The price-list column a counterparty buys at (0: none).
                         {"NPrice", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.tables.push_back({"DefineSprFields",
                        {{"Id", "INTEGER NOT NULL"},
                         {"TableName", "VARCHAR(31)"},
                         {"IdTypeSpr", "INTEGER"},
                         {"FieldName", "VARCHAR(31)"},
                         {"FieldNote", "VARCHAR(100)"},
                         {"FieldLength", "VARCHAR(10)"},
                         {"Nomer", "INTEGER"},
                         {"AdditionTableName", "VARCHAR(31)"},
                         {"FieldType", "INTEGER DEFAULT 0"},
                         {"FieldSpr", "VARCHAR(40)"},
                         {"Is_Always", "INTEGER DEFAULT 0"},
                         {"IsUnique", "INTEGER DEFAULT 0"},
                         {"IsVirtual", "INTEGER DEFAULT 0"},
                         {"Status", "INTEGER DEFAULT 0"},
                         // Shown as a column of registers, and its width there.
                         {"ShowInReestr", "INTEGER DEFAULT 0"},
                         {"WidthInReestr", "INTEGER DEFAULT 0"},
                         {"FieldHint", "VARCHAR(250)"},
                         {"ListValues", "BLOB SUB_TYPE 1"},
                         {"ShowSummary", "INTEGER DEFAULT 0"},
                         {"ShowInPI", "INTEGER DEFAULT 0"},
                         {"IsVisible", "INTEGER DEFAULT 1"},
                         {"PageNumber", "INTEGER DEFAULT 0"},
                         // 1: a field the system generates (name, order and type fixed).
                         {"FieldKind", "INTEGER DEFAULT 0"},
                         {"ParentFieldSpr", "VARCHAR(31)"},
                         {"RelationFieldForParent", "VARCHAR(31)"},
                         {"TypeLetter", "INTEGER DEFAULT 0"},
                         {"IsFormula", "INTEGER DEFAULT 0"},
                         {"DefaultValue", "VARCHAR(250)"},
                         {"OnChangeScript", "BLOB SUB_TYPE 1"},
                         {"InterfaceValues", "BLOB SUB_TYPE 1"}},
                        "Id"});
    u.tables.push_back({"DefineSprInAnyTable",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"TableName", "VARCHAR(31)"},
                         {"FieldName", "VARCHAR(31)"},
                         {"FieldCode", "VARCHAR(31)"},
                         {"IsVirtual", "INTEGER DEFAULT 0"},
                         {"OnDeleteScript", "BLOB SUB_TYPE 1"},
                         // Only for composite column names (alias "_" field): unique over all definitions.
                         {"AliasName", "VARCHAR(31)"},
                         {"FilterText", "VARCHAR(1000)"},
                         {"IdSettingGroup", "INTEGER DEFAULT 0"},
                         {"IsSystem", "INTEGER DEFAULT 0"},
                         {"HideInMenu", "INTEGER DEFAULT 0"},
                         {"IsRestrictAdd", "INTEGER DEFAULT 0"},
                         {"IsRestrictEdit", "INTEGER DEFAULT 0"},
                         {"IsRestrictDelete", "INTEGER DEFAULT 0"},
                         {"UsePacketInput", "INTEGER DEFAULT 0"},
                         {"PIFieldName", "VARCHAR(31)"},
                         {"PIUseSpace", "INTEGER DEFAULT 0"},
                         {"PIUseSecondSpace", "INTEGER DEFAULT 0"},
                         {"ImportDoInsertRecord", "INTEGER DEFAULT 0"},
                         {"ImportDoUpdateRecord", "INTEGER DEFAULT 0"},
                         // Layout lines of the card (PAGECOUNT=n).
                         {"InterfaceValues", "BLOB SUB_TYPE 1"},
                         {"OnActivateScript", "BLOB SUB_TYPE 1"},
                         {"OnChangeFocusScript", "BLOB SUB_TYPE 1"},
                         {"OnCheckErrorScript", "BLOB SUB_TYPE 1"},
                         {"OnWriteDataScript", "BLOB SUB_TYPE 1"},
                         {"OnShowReestrScript", "BLOB SUB_TYPE 1"},
                         {"OnSpaceScript", "BLOB SUB_TYPE 1"},
                         {"ReportForms", "VARCHAR(250)"},
                         {"IdTreeTask", "INTEGER DEFAULT 0"},
                         {"IdAfterSaveScript", "INTEGER DEFAULT 0"},
                         {"IsHideClosed", "INTEGER DEFAULT 0"},
                         {"IsStatusAsDocument", "INTEGER DEFAULT 0"},
                         {"IsNotSeeForF4", "INTEGER DEFAULT 0"},
                         {"AskFiltrInReestr", "INTEGER DEFAULT 0"},
                         {"NStartSearch", "INTEGER DEFAULT 0"},
                         {"NLocalSearch", "INTEGER DEFAULT 0"},
                         {"WriteToFileWhenEdit", "INTEGER DEFAULT 0"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    // Pick lists over tables of the database, for reference-valued fields.
    u.tables.push_back(
        {"DefineAnySpr",
         {{"Id", "INTEGER NOT NULL"},
          {"Name", "VARCHAR(100)"},
          {"TableName", "VARCHAR(31)"},
          {"FieldId", "VARCHAR(31)"},
          {"FieldCode", "VARCHAR(31)"},
          {"FieldCode1", "VARCHAR(31)"},
          {"FieldName", "VARCHAR(31)"},
          {"CodeLength", "INTEGER DEFAULT 0"},
          {"DefaultOrder", "VARCHAR(100)"},
          {"FilterText", "VARCHAR(250)"},
          // 1: TableName is read through a query rather than as a table.
          {"IsQuery", "INTEGER DEFAULT 0"},
          {"Status", "INTEGER DEFAULT 0"}},
         "Id"});
    // Additional information to documents: its fields live in Main (TypeDoc
    // 0) or in the storage-cell movement headers.
    u.tables.push_back({"ReestrListFields",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"TypeDoc", "INTEGER DEFAULT 0"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"OnDeleteScript", "BLOB SUB_TYPE 1"}},
                        "Id"});
    // Every column that holds ids of a reference table, consulted before a
    // reference record is deleted.
    u.tables.push_back({"SprConstraints",
                        {{"TableName", "VARCHAR(31)"},
                         {"FieldName", "VARCHAR(31)"},
                         {"ParentFieldName", "VARCHAR(31)"},
                         {"ParentFieldId", "INTEGER DEFAULT 0"},
                         {"SprTableName", "VARCHAR(31)"},
                         {"SprParentFieldName", "VARCHAR(31)"},
                         {"SprParentFieldId", "INTEGER DEFAULT 0"},
                         {"RelationType", "VARCHAR(1)"},
                         {"RusFieldName", "VARCHAR(250)"},
                         {"Description", "BLOB SUB_TYPE 1"}},
                        ""});
    u.tables.push_back({"CurrencyList",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Code", "VARCHAR(10)"},
                         {"Name", "VARCHAR(100)"},
                         {"IsMainCurrency", "INTEGER DEFAULT 0"},
                         // Sum in the currency to a base sum, and back; S the sum, CURS the rate.
                         {"Formula", "VARCHAR(100)"},
                         {"FormulaV", "VARCHAR(100)"},
                         // Decimals of converted sums and of rates.
                         {"ExactSum", "INTEGER DEFAULT 2"},
                         {"ExactCurs", "INTEGER DEFAULT 2"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    // One rate per currency and day; the database fills Id of rows inserted without one.
    u.tables.push_back({"CurrencyCurs",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdCurrency", "INTEGER NOT NULL"},
                         {"DateCurs", "DATE NOT NULL"},
                         {"Curs", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"CurrencyCurs", "CurrencyCurs"});
    // Attribute dictionaries: the kinds and their entries (IdParent for a tree of entries).
    u.tables.push_back(
        {"DefineSprAttr", {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"Status", "INTEGER DEFAULT 0"}}, "Id"});
    u.tables.push_back({"SprAttr",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdTypeSpr", "INTEGER"},
                         {"IdParent", "INTEGER DEFAULT 0"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"DefineSprAttr", "DefineSprAttr"});
    u.generators.push_back({"SprAttr", "SprAttr"});
    u.indexes.push_back({"SprAttr_Type", "SprAttr", "IdTypeSpr", false});
    u.indexes.push_back({"CurrencyCurs_Day", "CurrencyCurs", "IdCurrency, DateCurs", true});
    for (const char* t :
         {"DefineSpr", "CommonSpr", "DefineSprFields", "DefineSprInAnyTable", "CurrencyList", "DefineAnySpr",
          "ReestrListFields"})
        u.generators.push_back({t, t});
    u.indexes.push_back({"CommonSpr_Type", "CommonSpr", "Id_Type", false});
    u.indexes.push_back({"SprConstraints_Spr", "SprConstraints", "SprTableName", false});
    // Every card, list and installer reads a definition's fields, and finds
    // definitions by their table.
    u.indexes.push_back({"DefineSprFields_Owner", "DefineSprFields", "IdTypeSpr, TableName", false});
    u.indexes.push_back({"DefineSprInAnyTable_Table", "DefineSprInAnyTable", "TableName", false});
    // A definition is found by its table or its alias whatever the letter
    // case (the installers' links, the designer): without it each look-up
    // reads every definition.
    u.indexes.push_back({"DefineSprInAnyTable_Alias", "DefineSprInAnyTable", "", false, false, "UPPER(AliasName)"});
    return u;
}

Unit referencesTriggers() {
    Unit u;
    u.name = "references (triggers)";
    u.objects.push_back({"trigger", "CURRENCYCURS_ID",
                         "CREATE TRIGGER CURRENCYCURS_ID FOR CurrencyCurs ACTIVE BEFORE INSERT POSITION 0 AS\n"
                         "BEGIN\n"
                         "  IF (NEW.Id IS NULL) THEN NEW.Id = GEN_ID(CurrencyCurs, 1);\n"
                         "END"});
    return u;
}

} // namespace schema
