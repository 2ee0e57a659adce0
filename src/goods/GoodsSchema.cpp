#include "goods/GoodsSchema.h"

#include "costing/CostingSchema.h"

namespace schema {

namespace {

// The rate of a tax of an item on a date: the rate of LabelTaxs whose period
// holds the date (the latest start wins), else the item's own NDS or NP.
constexpr const char* kGetLabelTaxValue =
    "CREATE PROCEDURE GETLABELTAXVALUE (IDLABEL INTEGER, DATEDOC TIMESTAMP, CODETAX VARCHAR(10))\n"
    "RETURNS (OUT_VALUE DOUBLE PRECISION)\n"
    "AS\n"
    "BEGIN\n"
    "  OUT_VALUE = NULL;\n"
    "  SELECT FIRST 1 TaxValue FROM LabelTaxs\n"
    "   WHERE IdLabel = :IDLABEL AND Upper(CodeTax) = Upper(:CODETAX)\n"
    "     AND (DateBegin IS NULL OR DateBegin <= :DATEDOC)\n"
    "     AND (DateEnd IS NULL OR DateEnd >= :DATEDOC)\n"
    "   ORDER BY DateBegin DESC NULLS LAST\n"
    "    INTO :OUT_VALUE;\n"
    "  IF (OUT_VALUE IS NULL) THEN\n"
    "    SELECT CASE WHEN Upper(:CODETAX) = 'NP' THEN NP ELSE NDS END FROM Label WHERE Id = :IDLABEL\n"
    "      INTO :OUT_VALUE;\n"
    "  OUT_VALUE = COALESCE(OUT_VALUE, 0);\n"
    "  SUSPEND;\n"
    "END";

// The position of a text in another (0 when absent), for statements written
// against the old external function of that name.
constexpr const char* kUdfPos =
    "CREATE FUNCTION UDF_POS (NEEDLE VARCHAR(8191), HAYSTACK VARCHAR(8191))\n"
    "RETURNS INTEGER\n"
    "AS\n"
    "BEGIN\n"
    "  RETURN COALESCE(POSITION(NEEDLE IN HAYSTACK), 0);\n"
    "END";

// The merge of one goods item into another made by the server when a merge
// request is written to SPR_HISTORY (the procedure mode of merging). The
// documents, the registered references and the stock cards go to the main
// item (stock added section by section, a card made where it had none),
// the prices of the merged item go and it is closed. Tables of later
// subsystems and the registered references are reached by dynamic
// statements (the goods tables may stand without them) whose names come
// from the catalogue and whose values are parameters.
const char* kLabelUnion =
    "CREATE PROCEDURE LABEL_UNION (OLDID INTEGER, NEWID INTEGER)\n"
    "AS\n"
    "DECLARE VARIABLE TN VARCHAR(31);\n"
    "DECLARE VARIABLE FN VARCHAR(31);\n"
    "DECLARE VARIABLE SEC INTEGER;\n"
    "DECLARE VARIABLE K0 DOUBLE PRECISION;\n"
    "DECLARE VARIABLE KT DOUBLE PRECISION;\n"
    "DECLARE VARIABLE NID INTEGER;\n"
    "BEGIN\n"
    "  IF (OLDID IS NULL OR NEWID IS NULL OR OLDID < 1 OR NEWID < 1 OR OLDID = NEWID) THEN\n"
    "    EXCEPTION LABEL_UNION_ERROR;\n"
    "  IF (NOT EXISTS (SELECT 1 FROM Label WHERE Id = :NEWID)) THEN EXCEPTION LABEL_UNION_ERROR;\n"
    "  EXECUTE STATEMENT ('UPDATE DOC SET IDLABEL = ? WHERE IDLABEL = ?') (NEWID, OLDID);\n"
    "  FOR SELECT IdSection, COALESCE(Kol0, 0), COALESCE(KolTek, 0) FROM Kart WHERE IdLabel = :OLDID\n"
    "      INTO :SEC, :K0, :KT DO\n"
    "  BEGIN\n"
    "    UPDATE Kart SET Kol0 = COALESCE(Kol0, 0) + :K0, KolTek = COALESCE(KolTek, 0) + :KT\n"
    "      WHERE IdLabel = :NEWID AND IdSection = :SEC;\n"
    "    IF (ROW_COUNT = 0) THEN\n"
    "    BEGIN\n"
    "      EXECUTE STATEMENT 'SELECT GEN_ID(KART, 1) FROM RDB$DATABASE' INTO :NID;\n"
    "      INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (:NID, :NEWID, :SEC, :K0, :KT);\n"
    "    END\n"
    "  END\n"
    "  DELETE FROM Kart WHERE IdLabel = :OLDID;\n"
    "  DELETE FROM LabelCena WHERE IdLabel = :OLDID;\n"
    "  FOR EXECUTE STATEMENT\n"
    "      'SELECT DISTINCT TRIM(f.RDB$RELATION_NAME), TRIM(f.RDB$FIELD_NAME)\n"
    "      FROM SprConstraints s JOIN RDB$RELATION_FIELDS f\n"
    "        ON TRIM(f.RDB$RELATION_NAME) = UPPER(TRIM(s.TableName)) AND TRIM(f.RDB$FIELD_NAME) = UPPER(TRIM(s.FieldName))\n"
    "      WHERE UPPER(TRIM(s.SprTableName)) = ''LABEL'' AND s.RelationType = ''S''\n"
    "        AND UPPER(TRIM(s.TableName)) NOT IN (''KART'', ''LABELCENA'', ''LABEL'')'\n"
    "      INTO :TN, :FN DO\n"
    "    EXECUTE STATEMENT ('UPDATE ' || TN || ' SET ' || FN || ' = ? WHERE ' || FN || ' = ?') (NEWID, OLDID);\n"
    "  UPDATE Label SET Status = -1 WHERE Id = :OLDID;\n"
    "END";

} // namespace

Unit goodsSchema() {
    Unit u;
    u.name = "goods";
    // Regrading statements; IdTypeSection is the object of accounting of the
    // warehouse section they work in.
    u.tables.push_back({"ResortHeader",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdTypeSection", "INTEGER"},
                         {"NDoc", "VARCHAR(20)"},
                         {"DateDoc", "DATE"},
                         {"Prim", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IdSection", "INTEGER DEFAULT 0"},
                         {"IdShop", "INTEGER DEFAULT 0"},
                         {"IdDocIn", "INTEGER DEFAULT 0"},
                         {"IdDocOut", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"RESORTHEADER", "ResortHeader"});
    u.generators.push_back({"NDOC_RESORTHEADER", ""});
    // Rows pair a goods item taken in with one written off; the rows of one
    // intake with several write-offs share its Id, so Id is no key.
    u.tables.push_back({"ResortRow",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDoc", "INTEGER NOT NULL"},
                         {"IdLabelIn", "INTEGER DEFAULT 0"},
                         {"IdLabelOut", "INTEGER DEFAULT 0"},
                         {"EdIn", "VARCHAR(20)"},
                         {"EdOut", "VARCHAR(20)"},
                         {"KolIn", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolOut", "DOUBLE PRECISION DEFAULT 0"},
                         {"CenaIn", "NUMERIC(18,4) DEFAULT 0"},
                         {"CenaOut", "NUMERIC(18,4) DEFAULT 0"},
                         {"SummaIn", "NUMERIC(18,4) DEFAULT 0"},
                         {"SummaOut", "NUMERIC(18,4) DEFAULT 0"},
                         {"IdLabelByBatchIn", "INTEGER DEFAULT 0"},
                         {"IdLabelByBatchOut", "INTEGER DEFAULT 0"}},
                        ""});
    u.generators.push_back({"RESORTROW", "ResortRow"});
    u.indexes.push_back({"ResortRow_IdDoc", "ResortRow", "IdDoc", false});
    // The stock card index: a row per goods item and warehouse section with
    // its opening (Kol0) and current (KolTek) quantity, the reserve of open
    // orders, the section's group and copies of the goods card for lists.
    u.tables.push_back({"Kart",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdLabel", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"Kol0", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolTek", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolInvoice", "DOUBLE PRECISION DEFAULT 0"},
                         {"IdShop", "INTEGER"},
                         {"CodeLabel", "VARCHAR(15)"},
                         {"NameLabel", "VARCHAR(200)"},
                         {"NameLabel_IND", "VARCHAR(200)"},
                         {"Ed", "VARCHAR(10)"},
                         {"LargeKoef", "DOUBLE PRECISION DEFAULT 0"},
                         {"BarCode", "VARCHAR(30)"},
                         {"IdCategory", "INTEGER"}},
                        "Id"});
    u.indexes.push_back({"Kart_Section", "Kart", "IdSection", false});
    // One card row per item and section, also when two workstations post
    // the first stock of an item at once.
    u.indexes.push_back({"Kart_Label_Section", "Kart", "IdLabel, IdSection", true});
    u.generators.push_back({"KART", "Kart"});
    // Stock that drafts of documents hold: a row per draft row (IdRow) and
    // section, with the order row it ships against (IdRowInvoice).
    u.tables.push_back({"TempKart",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdRow", "INTEGER"},
                         {"IdRowInvoice", "INTEGER DEFAULT 0"},
                         {"IdLabel", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"TEMPKART", "TempKart"});
    u.indexes.push_back({"TempKart_Label", "TempKart", "IdLabel, IdSection", false});
    // Goods items: FullName_IND is the upper-case copy of the name that lists
    // search and sort by.
    u.tables.push_back({"Label",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Code", "VARCHAR(15)"},
                         {"FullName", "VARCHAR(200)"},
                         {"FullName_IND", "VARCHAR(200)"},
                         {"Ed", "VARCHAR(10)"},
                         {"BarCode", "VARCHAR(30)"},
                         {"IdCategory", "INTEGER"},
                         {"NDS", "DOUBLE PRECISION DEFAULT 0"},
                         {"NP", "DOUBLE PRECISION DEFAULT 0"},
                         {"LargeKoef", "DOUBLE PRECISION DEFAULT 0"},
                         {"RecordColor", "INTEGER"},
                         {"RecordFont", "VARCHAR(40)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IdParent", "INTEGER DEFAULT 0"},
                         {"EdLarge", "VARCHAR(10)"},
                         {"Nacenka", "DOUBLE PRECISION DEFAULT 0"},
                         {"Nacenka1", "DOUBLE PRECISION DEFAULT 0"},
                         {"Nacenka2", "DOUBLE PRECISION DEFAULT 0"},
                         {"IdSkidka", "INTEGER DEFAULT 0"},
                         {"PartiaKoef", "DOUBLE PRECISION DEFAULT 0"},
                         {"MaxDiscount", "DOUBLE PRECISION DEFAULT 0"},
                         {"IdPriceGroup", "INTEGER DEFAULT 0"},
                         {"DateSeb", "TIMESTAMP"},
                         {"Artikul", "VARCHAR(50)"},
                         {"IdDirectCosting", "INTEGER DEFAULT 0"},
                         {"CalcKol", "DOUBLE PRECISION DEFAULT 0"},
                         {"IdOwner", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"LABEL", "Label"});
    // Local goods codes handed out when the code is made by generator.
    u.generators.push_back({"LABELCODE", ""});
    u.indexes.push_back({"Label_Code", "Label", "Code", false});
    u.indexes.push_back({"Label_BarCode", "Label", "BarCode", false});
    u.indexes.push_back({"Label_FullName_IND", "Label", "FullName_IND", false});
    // Further bar codes of an item (when several per item are kept).
    u.tables.push_back({"LabelBarCode", {{"Id", "INTEGER NOT NULL"}, {"IdLabel", "INTEGER"}, {"BarCode", "VARCHAR(30)"}},
                        "Id"});
    u.generators.push_back({"LABELBARCODE", "LabelBarCode"});
    u.indexes.push_back({"LabelBarCode_BarCode", "LabelBarCode", "BarCode", false});
    // Goods categories: the batch field list of their items and how many
    // characters the goods search needs before it asks the server
    // (NStartSearch) and before it filters the loaded rows (NLocalSearch);
    // the formula of their items' full names and whether they are services.
    u.tables.push_back({"LabelCategory",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"IdBatchList", "INTEGER DEFAULT 0"},
                         {"NStartSearch", "INTEGER DEFAULT 0"},
                         {"NLocalSearch", "INTEGER DEFAULT 0"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"FullNameFormula", "VARCHAR(2000)"},
                         {"IsService", "INTEGER DEFAULT 0"},
                         {"TypeCenaSeb", "INTEGER DEFAULT 0"},
                         {"OnDeleteScript", "BLOB SUB_TYPE 1"}},
                        "Id"});
    u.generators.push_back({"LABELCATEGORY", "LabelCategory"});
    // Prices of an item per group of objects of accounting. The price-list
    // columns CenaPrice1.. are added as the groups' price lists ask for them.
    u.tables.push_back({"LabelCena",
                        {{"IdLabel", "INTEGER NOT NULL"},
                         {"IdShop", "INTEGER NOT NULL"},
                         {"LastCena_P", "NUMERIC(18,5) DEFAULT 0"},
                         {"IdLastCurrency", "INTEGER DEFAULT 0"},
                         {"Cena_R", "NUMERIC(15,4) DEFAULT 0"},
                         {"DateOfCena_R", "TIMESTAMP"},
                         {"Cena_P0", "NUMERIC(15,4) DEFAULT 0"},
                         {"Id_p0", "INTEGER DEFAULT 0"}},
                        "IdLabel, IdShop"});
    // The log of price changes.
    u.tables.push_back({"CenaAction",
                        {{"IdShop", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"FieldCena", "VARCHAR(31)"},
                         {"CenaOld", "DOUBLE PRECISION"},
                         {"CenaNew", "DOUBLE PRECISION"},
                         {"IdUser", "INTEGER"},
                         {"IdOwnerBase", "INTEGER DEFAULT 0"},
                         {"ComputerName", "VARCHAR(100)"},
                         {"Prim", "VARCHAR(200)"},
                         {"DateAction", "TIMESTAMP"},
                         {"TimeAction", "TIMESTAMP"}},
                        ""});
    u.indexes.push_back({"CenaAction_Label", "CenaAction", "IdLabel, IdShop", false});
    // The composition of a manufactured item: Kol of component IdLabel per
    // item IdLabelParent.
    u.tables.push_back({"LabelCalculation",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdLabelParent", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"Kol", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"LABELCALCULATION", "LabelCalculation"});
    u.indexes.push_back({"LabelCalculation_Parent", "LabelCalculation", "IdLabelParent", false});
    // Tax rates of an item by period (CodeTax "NDS" or "NP"); an open end is
    // empty.
    u.tables.push_back({"LabelTaxs",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdLabel", "INTEGER"},
                         {"CodeTax", "VARCHAR(10)"},
                         {"DateBegin", "TIMESTAMP"},
                         {"DateEnd", "TIMESTAMP"},
                         {"TaxValue", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"LABELTAXS", "LabelTaxs"});
    u.indexes.push_back({"LabelTaxs_Label", "LabelTaxs", "IdLabel", false});
    u.objects.push_back({"procedure", "GETLABELTAXVALUE", kGetLabelTaxValue});
    // Units of measure; weight units (IsWeight = 1) take fractional quantities.
    u.tables.push_back({"EdList",
                        {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(20)"}, {"IsWeight", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"EDLIST", "EdList"});
    // The suppliers (IdSpr) an item came from; goods filters refer to them.
    // Posting records each pair once.
    u.tables.push_back({"LabelIn", {{"IdLabel", "INTEGER NOT NULL"}, {"IdSpr", "INTEGER NOT NULL"}}, ""});
    u.indexes.push_back({"LabelIn_Label_Spr", "LabelIn", "IdLabel, IdSpr", true});
    // Attribute references that goods fields pick their values from.
    u.tables.push_back({"SprAttr",
                        {{"Id", "INTEGER NOT NULL"}, {"IdSpr", "INTEGER"}, {"Name", "VARCHAR(200)"}},
                        "Id"});
    u.generators.push_back({"SPRATTR", "SprAttr"});
    // What goods lists and full names read of the reference definitions: the
    // categories a section allows, the lines of a list field and the key and
    // name columns of a pick list over any table.
    u.tables.push_back({"CommonSpr", {{"LabelCategories", "VARCHAR(1000)"}}, ""});
    u.tables.push_back({"DefineSprFields", {{"ListValues", "BLOB SUB_TYPE 1"}}, ""});
    u.tables.push_back({"DefineAnySpr", {{"FieldId", "VARCHAR(31)"}, {"FieldName", "VARCHAR(31)"}}, ""});
    // Analogs of an item: IdLabel may stand in for IdParentLabel.
    u.tables.push_back({"LabelAnalog",
                        {{"Id", "INTEGER NOT NULL"}, {"IdParentLabel", "INTEGER"}, {"IdLabel", "INTEGER"}},
                        "Id"});
    u.generators.push_back({"LABELANALOG", "LabelAnalog"});
    u.indexes.push_back({"LabelAnalog_Parent", "LabelAnalog", "IdParentLabel", false});
    // The price rows of a restaurant with the comma list of their services,
    // and the services.
    u.tables.push_back({"RESTAURANT_SERVICES",
                        {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"RESTAURANT_SERVICES", "RESTAURANT_SERVICES"});
    u.tables.push_back({"RESTAURANT_PRICE", {{"Id", "INTEGER NOT NULL"}, {"SERVICES", "VARCHAR(1000)"}}, "Id"});
    u.generators.push_back({"RESTAURANT_PRICE", "RESTAURANT_PRICE"});
    u.objects.push_back({"function", "UDF_POS", kUdfPos});
    u.objects.push_back({"procedure", "MF_GET_INCLUDING_FOR_LABEL", includingForLabelProcedure("CREATE")});
    // What the goods card reads of a category: whether its items go to the
    // exchange file when edited, which panels it shows, the package rounding
    // and the defaults of a new item.
    u.tables.push_back({"LabelCategory",
                        {{"WriteToFileWhenEdit", "INTEGER DEFAULT 0"},
                         {"UseEdLarge", "INTEGER DEFAULT 0"},
                         {"LookNacenka", "INTEGER DEFAULT 0"},
                         {"KolRound", "INTEGER DEFAULT 0"},
                         {"DefaultEd", "VARCHAR(10)"},
                         {"DefaultEdLarge", "VARCHAR(10)"},
                         {"DefaultNP", "DOUBLE PRECISION DEFAULT 0"},
                         {"DefaultNds", "DOUBLE PRECISION DEFAULT 0"},
                         {"DefaultNacenka", "DOUBLE PRECISION DEFAULT 0"},
                         {"DefaultNacenka1", "DOUBLE PRECISION DEFAULT 0"},
                         {"DefaultNacenka2", "DOUBLE PRECISION DEFAULT 0"}},
                        ""});
    // Types of discount on goods and the mark each adds to the item's name.
    u.tables.push_back({"LabelSkidka",
                        {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"SymbolInName", "VARCHAR(10)"}},
                        "Id"});
    u.generators.push_back({"LABELSKIDKA", "LabelSkidka"});
    // Standard remarks of one kind (TypePrim) that remark pickers offer.
    u.tables.push_back({"SprPrim",
                        {{"Id", "INTEGER NOT NULL"}, {"TypePrim", "INTEGER DEFAULT 0"}, {"Name", "VARCHAR(250)"}},
                        "Id"});
    u.generators.push_back({"SPRPRIM", "SprPrim"});
    // The media library: picture files (MEDIAFILES), bound in order to
    // records of any table (MEDIAFILERELATIONS), every change logged
    // (action 1 changed, 2 added, 3 removed).
    auto logColumns = [](const char* key) {
        return std::vector<Column>{{"ID", "INTEGER NOT NULL"},  {key, "INTEGER"},          {"IDACTION", "INTEGER"},
                                   {"IDOWNER", "INTEGER"},      {"IDINOWNER", "INTEGER"},  {"RECORDCOLOR", "VARCHAR(20)"},
                                   {"RECORDFONT", "VARCHAR(20)"}, {"STATUS", "INTEGER"},   {"DATEACTION", "DATE"}};
    };
    u.tables.push_back({"MEDIAFILES",
                        {{"ID", "INTEGER NOT NULL"},
                         {"GUID", "VARCHAR(40)"},
                         {"NAME", "VARCHAR(200)"},
                         {"FILEURL", "VARCHAR(256)"},
                         {"FILETYPE", "INTEGER DEFAULT 0"},
                         {"DATECHANGE", "DATE"},
                         {"IDOWNER", "INTEGER"},
                         {"IDINOWNER", "INTEGER"},
                         {"RECORDCOLOR", "VARCHAR(20)"},
                         {"RECORDFONT", "VARCHAR(20)"},
                         {"STATUS", "INTEGER DEFAULT 0"},
                         {"FILEEXT", "VARCHAR(5)"},
                         {"FILENAME", "VARCHAR(200)"}},
                        "ID"});
    u.generators.push_back({"MEDIAFILES", "MEDIAFILES"});
    u.tables.push_back({"MEDIAFILERELATIONS",
                        {{"ID", "INTEGER NOT NULL"},
                         {"TABLENAME", "VARCHAR(50)"},
                         {"IDRECORD", "VARCHAR(50)"},
                         {"NORDER", "INTEGER DEFAULT 0"},
                         {"IDMEDIAFILE", "INTEGER DEFAULT 0"},
                         {"IDOWNER", "INTEGER"},
                         {"IDINOWNER", "INTEGER"},
                         {"RECORDCOLOR", "VARCHAR(20)"},
                         {"RECORDFONT", "VARCHAR(20)"},
                         {"STATUS", "INTEGER DEFAULT 0"},
                         {"DATECHANGE", "DATE"}},
                        "ID"});
    u.generators.push_back({"MEDIAFILERELATIONS", "MEDIAFILERELATIONS"});
    u.indexes.push_back({"MEDIAFILERELATIONS_IDX1", "MEDIAFILERELATIONS", "IDRECORD, TABLENAME", false});
    u.tables.push_back({"MEDIAFILELOGS", logColumns("IDMEDIAFILE"), "ID"});
    u.generators.push_back({"MEDIAFILELOGS", "MEDIAFILELOGS"});
    u.indexes.push_back({"MEDIAFILELOGS_IDX1", "MEDIAFILELOGS", "IDMEDIAFILE", false});
    u.tables.push_back({"MEDIAFILERELATIONLOGS", logColumns("IDMEDIAFILERELATION"), "ID"});
    u.generators.push_back({"MEDIAFILERELATIONLOGS", "MEDIAFILERELATIONLOGS"});
    u.indexes.push_back({"MEDIAFILERELATIONLOGS_IDX1", "MEDIAFILERELATIONLOGS", "IDMEDIAFILERELATION", false});
    // Actions of gift certificates at the cash desk.
    u.tables.push_back({"BONUSCERTACTION",
                        {{"ID", "INTEGER NOT NULL"},
                         {"IDDOC", "INTEGER"},
                         {"BARCODE", "VARCHAR(20)"},
                         {"CODE", "VARCHAR(20)"},
                         {"DATEACTION", "DATE"},
                         {"KINDOPER", "INTEGER"},
                         {"SUMMA", "NUMERIC(15,4) DEFAULT 0"},
                         {"ERRORCODE", "INTEGER"},
                         {"IDOWNER", "INTEGER"},
                         {"IDINOWNER", "INTEGER"},
                         {"RECORDCOLOR", "VARCHAR(20)"},
                         {"RECORDFONT", "VARCHAR(20)"},
                         {"STATUS", "INTEGER"},
                         {"TEXTFORPRINT", "BLOB SUB_TYPE 1"}},
                        "ID"});
    u.generators.push_back({"BONUSCERTACTION", "BONUSCERTACTION"});
    // Requests to merge reference records (goods: TABLENAME 'LABEL'); a
    // goods request is carried out by the server as it is written.
    u.tables.push_back({"SPR_HISTORY",
                        {{"ID", "INTEGER NOT NULL"},
                         {"TABLENAME", "VARCHAR(50)"},
                         {"OLDID", "INTEGER"},
                         {"OLDCODE", "VARCHAR(15)"},
                         {"OLDNAME", "VARCHAR(80)"},
                         {"NEWID", "INTEGER"},
                         {"NEWCODE", "VARCHAR(15)"},
                         {"NEWNAME", "VARCHAR(80)"},
                         {"IDUSER", "INTEGER"},
                         {"DATEACTION", "TIMESTAMP"},
                         {"COMPUTERNAME", "VARCHAR(30)"}},
                        "ID"});
    u.generators.push_back({"SPR_HISTORY", "SPR_HISTORY"});
    u.objects.push_back({"exception", "LABEL_UNION_ERROR",
                         "CREATE EXCEPTION LABEL_UNION_ERROR 'Объединение номенклатуры невозможно: "
                         "нужны два разных существующих товара'"});
    u.objects.push_back({"procedure", "LABEL_UNION", kLabelUnion});
    u.objects.push_back({"trigger", "SPR_HISTORY_LABEL_UNION",
                         "CREATE TRIGGER SPR_HISTORY_LABEL_UNION FOR SPR_HISTORY ACTIVE AFTER INSERT POSITION 0 AS\n"
                         "BEGIN\n"
                         "  IF (UPPER(NEW.TABLENAME) = 'LABEL') THEN EXECUTE PROCEDURE LABEL_UNION(NEW.OLDID, NEW.NEWID);\n"
                         "END"});
    // The netto unit of an item and how many of it make one of its own unit
    // (counted in netto units in stocktaking).
    u.tables.push_back({"Label", {{"EdNetto", "VARCHAR(10)"}, {"Netto", "DOUBLE PRECISION DEFAULT 0"}}, ""});
    // Alcohol goods, declared by batches.
    u.tables.push_back({"Label", {{"ISALCOHOL", "INTEGER DEFAULT 0"}}, ""});
    return u;
}

} // namespace schema
