/*
 * Holds the calculation of a dish or product in two in-memory sets, dsCalc for its ingredients and
 * dsCalcDetail for what the composite ingredients consist of, and works out weights, prices, costs
 * and margins from them. LoadCalc reads the header first, because the rows need its date and
 * portion size, and then LoadRows fills both sets, calling expand for each composite ingredient.
 * Costs run one way: price and gross quantity give SEBEST, the portion size Q turns it into
 * SEBESTDISH, and setTotals adds that up and refreshes the margin. Edits through EditWeight,
 * SetProcess and TakeBackPacketRow change one row and leave the totals alone, so CalcTotals has to
 * follow them. The table and column names come from CalcTablesOfKind, which lets the same
 * statements serve both kinds of calculation.
 */
#include "costing/RestaurantCalcModel.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "platform/value/NumberText.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

using qx::db::DataSet;
using qx::db::DataSetState;
using qx::db::FieldType;
using qx::db::Value;

namespace {

constexpr const char* kSettingsSection = "КАЛЬКУЛЯЦИИ";
// The colour of a composite ingredient's row.
constexpr const char* kCompositeColor = "16509053";

using qx::db::floatOf;
using qx::db::intOf;
void calcSet(DataSet& D, std::string_view Name, Value V) { D.fieldByName(Name).setValue(V); }

// An empty value counts as 0, so null weights, prices and counts can go straight into the
// arithmetic.
double calcNumber(const Value& V) { return V.isEmpty() ? 0.0 : V.asDouble(); }

// Two decimals by the program's rounding.
double round2(double X) { return RoundToDigits(2, X); }

// The cost of the gross quantity at the price of a kg/l or of a piece.
double plainCost(double Price, double Brutto, int IsWeight) {
    // Weight and volume rows carry the gross quantity in g or ml but the price per kg or l, hence
    // the 1000: 120 g at 250 per kg cost 250 / 1000 * 120 = 30. Three pieces at 12.5 cost 37.5.
    return IsWeight != 0 ? round2(Price / 1000 * Brutto) : round2(Brutto * Price);
}

// The price of a kg/l or of a piece that makes the gross quantity cost S.
double priceOfCost(double S, double Brutto, int IsWeight) {
    // The reverse of plainCost: a cost of 30 for 120 g gives 30 * 1000 / 120 = 250 per kg. Without
    // a gross quantity there is nothing to divide by and the price is 0. The result is left
    // unrounded, so that multiplying it back does not drift from the cost.
    if (Brutto <= 0) return 0;
    return IsWeight != 0 ? S * 1000 / Brutto : S / Brutto;
}

// The unit of a goods item: 1 and the like for weight and volume units, 0
// for pieces (also for a unit EdList does not know).
constexpr const char* kIsWeightOfLabel =
    "(SELECT FIRST 1 e.IsWeight FROM EdList e WHERE UPPER(e.Name) = UPPER(l.Ed)) AS IsWeight";

std::string textOfDate(TDateTime Date) { return FormatDateTime("dd.mm.yyyy", Date); }

} // namespace

// Kind 0 means the RESTAURANT_ tables, and any other number means the MF_ tables. The fields are
// filled by position, so the order must match the struct. The last one is the column that holds
// the gross quantity, Koef in one table and Weight in the other, which LoadRows reads under the
// common name Brutto.
TCalcTables CalcTablesOfKind(int Kind) {
    if (Kind == 0) return {"RESTAURANT_CALCS", "RESTAURANT_CALCITEMS", "IdCalc", "IdLabel", "Koef"};
    return {"MF_CALCULATION", "MF_LABELCALCULATION", "IdCalculation", "IdLabelProduct", "Weight"};
}

std::string CalculationName(const std::string& ItemName, TDateTime DateBegin) {
    return Trim(ItemName) + " c " + FormatDateTime("dd.mm.yyyy", DateBegin);
}

// Copies a calculation with its rows under new ids and returns the new header id. It throws if the
// header does not exist or an id cannot be obtained. The caller may pass its own id generator;
// otherwise a local one on the main connection is used.
int CopyRestaurantCalc(int Id, bool IsProduct, TGenId* Gen) {
    const TCalcTables t = CalcTablesOfKind(IsProduct ? 1 : 0);
    TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
    const int dialect = conn.Attachment().dialect();
    // The columns the catalogue gives the table, but the ones the copy sets.
    auto columns = [&](const char* Table, std::vector<std::string> Own) {
        // Every name is put in with a leading comma, so the list can follow the ID column directly
        // and an empty list still makes a valid statement. The same string goes into both the
        // INSERT and the SELECT part, which keeps the columns paired. Names are compared in upper
        // case, so the entries of Own must be given in upper case too.
        std::string list;
        for (const TCatalogueField& f : CatalogueFields(conn, Table)) {
            const std::string name = UpperCaseRus(Trim(f.Name));
            if (std::find(Own.begin(), Own.end(), name) != Own.end() || !qx::db::isPlainIdentifier(name)) continue;
            list += ", " + qx::db::sqlIdentifier(name, dialect);
        }
        return list;
    };
    // Returns the result of ExecSQL, which the header insert below compares with 1 to learn
    // whether a row was copied.
    auto execute = [](const std::string& Sql, std::initializer_list<std::pair<const char*, Value>> Params) {
        TcsExecSQLQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL(Sql);
        for (const auto& [name, value] : Params) q.ParamByName(name) = value;
        return q.ExecSQL();
    };
    TGenId own;
    own.DataBaseName = MainConnectionName;
    TGenId& gen = Gen ? *Gen : own;
    auto nextId = [&](const char* Table) {
        const int id = gen.NextId(Table);
        // An id of 0 or less is treated as a failure. Throwing here leaves the function before the
        // commit, so the copy is not completed with a bad key.
        if (id <= 0) throw std::runtime_error(std::string("Не удалось получить код записи ") + Table);
        return id;
    };
    // The source row ids are collected before anything is inserted, and in ascending order, so the
    // copies ask for their new ids in the sequence of the originals.
    const TSelectedRows rows =
        SelectRows(MainConnectionName,
                   std::string("SELECT Id FROM ") + t.Items + " WHERE " + t.ItemsHeaderId + " = :Id ORDER BY Id",
                   {{"Id", Value(Id)}});
    // The header and its rows share one transaction: the commit is reached only when every insert
    // has gone through.
    OwnGlobalTransaction tx(conn);
    const int newId = nextId(t.Header);
    const std::string header = columns(t.Header, {"ID"});
    // INSERT from SELECT does not fail when the source id is absent, it just inserts nothing. The
    // count is therefore the test for a missing calculation.
    if (execute(std::string("INSERT INTO ") + t.Header + " (ID" + header + ") SELECT :NewId" + header + " FROM " +
                    t.Header + " WHERE Id = :Id",
                {{"NewId", Value(newId)}, {"Id", Value(Id)}}) != 1)
        throw std::runtime_error("Калькуляция не найдена (Id=" + std::to_string(Id) + ")");
    // The link to the header is left out together with ID, because the copy supplies both. Taken
    // from the source, it would name the column twice in the insert.
    const std::string items = columns(t.Items, {"ID", UpperCaseRus(t.ItemsHeaderId)});
    // Rows are copied one at a time because each needs an id of its own from the generator.
    for (size_t i = 0; i < rows.Rows.size(); ++i)
        execute(std::string("INSERT INTO ") + t.Items + " (ID, " + t.ItemsHeaderId + items + ") SELECT :NewRowId, :NewId" +
                    items + " FROM " + t.Items + " WHERE Id = :RowId",
                {{"NewRowId", Value(nextId(t.Items))}, {"NewId", Value(newId)}, {"RowId", rows.Field(i, "ID")}});
    tx.commit();
    return newId;
}

// Any kind other than 0 is stored as 1, in line with CalcTablesOfKind. ExpansionDate starts as
// today without the time and is the date for which expand asks for compositions; prices go by
// DateBegin instead.
TRestaurantCalcModel::TRestaurantCalcModel(int Kind, int IdShop)
    : ExpansionDate(TDateTime::now().datePart()), kind_(Kind == 0 ? 0 : 1), idShop_(IdShop) {
    // Both names are needed for a price procedure to be used. If either is blank, Prices falls
    // back to the last price in LabelCena.
    if (csCommonSetting) {
        csCommonSetting->ReadString(kSettingsSection, "MFCALCPRICEPROCEDURE", priceProcedure_, "",
                                    "Имя процедуры для расчета цены в калькуляциях");
        csCommonSetting->ReadString(kSettingsSection, "MFCALCPRICEFIELDNAME", priceField_, "",
                                    "Имя поля у процедуры для расчета цены в калькуляциях");
    }
    createSets();
}

// Defines the columns of both sets and creates them empty. The constructor calls it so that
// loading can rely on the sets being there.
void TRestaurantCalcModel::createSets() {
    auto floats = [](DataSet& D, std::initializer_list<const char*> Names) {
        for (const char* n : Names) D.addFieldDef(n, FieldType::Float);
    };
    auto ints = [](DataSet& D, std::initializer_list<const char*> Names) {
        for (const char* n : Names) D.addFieldDef(n, FieldType::Integer);
    };
    DataSet& c = dsCalc;
    c.setName("dsCalc");
    ints(c, {"ID", "ERRORCODE", "ITEMNO", "IDLABEL"});
    c.addFieldDef("FULLNAME", FieldType::String, 200);
    c.addFieldDef("ED", FieldType::String, 10);
    ints(c, {"ISWEIGHT"});
    floats(c, {"NETTO", "CLEARWEIGHT", "BRUTTO", "PERCENTLOSSES", "PERCENTCOOKING", "PRICE", "SEBEST", "SEBESTDISH"});
    ints(c, {"IDPROCESS"});
    c.addFieldDef("PRIM", FieldType::String, 100);
    c.addFieldDef("WEIGHTNETTOSTR", FieldType::String, 10);
    ints(c, {"ISNOTMANUFACT", "ISHASCALC"});
    c.addFieldDef("RECORDCOLOR", FieldType::String, 20);
    c.addFieldDef("RECORDFONT", FieldType::String, 20);
    ints(c, {"ISEDIT"});
    // LoadRows builds the names of these columns by adding OLD to the plain name. A field added to
    // its list needs a matching OLD column here, and the same holds for the detail set and expand.
    floats(c, {"NETTOOLD", "PERCENTLOSSESOLD", "CLEARWEIGHTOLD", "PERCENTCOOKINGOLD"});
    c.addFieldDef("WEIGHTNETTOSTROLD", FieldType::String, 10);
    ints(c, {"IDPROCESSOLD"});
    c.addFieldDef("PRIMOLD", FieldType::String, 100);
    floats(c, {"BRUTTOOLD", "PRICEOLD", "SEBESTOLD", "SEBESTDISHOLD"});
    for (const char* ix : {"Id", "ItemNo", "Fullname", "Ed", "Netto", "Brutto", "Sebest"})
        c.indexDefs().push_back({ix, UpperCaseRus(ix)});

    DataSet& d = dsCalcDetail;
    d.setName("dsCalcDetail");
    ints(d, {"ID", "ITEMNO", "IDPARENT", "IDLABEL"});
    d.addFieldDef("FULLNAME", FieldType::String, 200);
    d.addFieldDef("ED", FieldType::String, 10);
    ints(d, {"ISWEIGHT"});
    floats(d, {"NETTO", "BRUTTO", "PRICE", "SEBEST", "SEBESTDISH", "CLEARWEIGHT", "PERCENTLOSSES", "PERCENTCOOKING"});
    ints(d, {"ISNOTMANUFACT"});
    floats(d, {"NETTOOLD", "BRUTTOOLD", "PRICEOLD", "SEBESTOLD", "SEBESTDISHOLD", "CLEARWEIGHTOLD", "PERCENTLOSSESOLD",
               "PERCENTCOOKINGOLD"});
    ints(d, {"ISNOTMANUFACTOLD", "ISEDIT"});
    d.addFieldDef("RECORDCOLOR", FieldType::String, 20);
    d.addFieldDef("RECORDFONT", FieldType::String, 20);
    ints(d, {"ISHASCALC", "IDPROCESS"});
    d.addFieldDef("PRIM", FieldType::String, 100);
    d.addFieldDef("WEIGHTNETTOSTR", FieldType::String, 10);
    for (const char* ix : {"ItemNo", "Fullname", "Ed", "Brutto", "Sebest"})
        d.indexDefs().push_back({ix, UpperCaseRus(ix)});
    // The parent has to be the leading key: expand sets a range on a single value, which selects
    // all rows of one composite ingredient.
    d.indexDefs().push_back({"IdParent", "IDPARENT;ID"});

    // No change log is kept; the earlier values a row can be compared with are those in its OLD
    // columns.
    for (qx::db::ClientDataSet* s : {&dsCalc, &dsCalcDetail}) {
        s->setLogChanges(false);
        s->createDataSet();
    }
    // This index must stay the current one, since the range in expand is laid over it.
    dsCalcDetail.setIndexName("IdParent");
    // A row changed after loading is one to save: every post of a row that
    // was put into edit unchanged marks it.
    dsCalc.beforePost = [](DataSet& D) {
        // Only rows in the Edit state are marked, so rows appended while loading keep ISEDIT = 0
        // and an appended packet row keeps the value it brought. CalcTotals also puts rows into
        // edit, so it marks them as well. A value other than 0 is not overwritten.
        if (D.state() == DataSetState::Edit && intOf(D, "ISEDIT") == 0) calcSet(D, "ISEDIT", Value(1));
    };
}

// Gives the join and the price expression that the ingredient queries splice in. Both rely on the
// goods table having the alias l, and the callers supply IdShop and DateCalc for either source.
// The choice is made at the first call and kept for the life of the object, so the warning appears
// at most once.
const TRestaurantCalcModel::PriceSource& TRestaurantCalcModel::Prices() {
    if (pricesChecked_) return prices_;
    // The flag and the default source are set before the catalogue is queried. If that query
    // throws, later calls go on with the last price from LabelCena and do not look again.
    pricesChecked_ = true;
    prices_ = {"LEFT OUTER JOIN LabelCena lc ON lc.IdLabel = l.Id AND lc.IdShop = :IdShop", "lc.LastCena_P", false};
    const std::string procedure = UpperCaseRus(Trim(priceProcedure_));
    const std::string field = UpperCaseRus(Trim(priceField_));
    if (procedure.empty() || field.empty()) return prices_;
    // The names come from the settings: they enter the statements only as a
    // selectable procedure of four inputs and one of its output columns that
    // the catalogue has.
    bool sound = false;
    // The form of the names is checked first, because they end up in the statement's text; the
    // catalogue lookup itself takes them as parameters.
    if (qx::db::isPlainIdentifier(procedure) && qx::db::isPlainIdentifier(field)) {
        const TSelectedRows r = SelectRows(
            MainConnectionName,
            "SELECT p.RDB$PROCEDURE_TYPE AS KIND, "
            "(SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS a WHERE a.RDB$PROCEDURE_NAME = p.RDB$PROCEDURE_NAME "
            "AND a.RDB$PARAMETER_TYPE = 0) AS INPUTS, "
            "(SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS a WHERE a.RDB$PROCEDURE_NAME = p.RDB$PROCEDURE_NAME "
            "AND a.RDB$PARAMETER_TYPE = 1 AND TRIM(a.RDB$PARAMETER_NAME) = :Field) AS OUTPUTS "
            "FROM RDB$PROCEDURES p WHERE TRIM(p.RDB$PROCEDURE_NAME) = :Name AND p.RDB$PACKAGE_NAME IS NULL",
            {{"Name", Value(procedure)}, {"Field", Value(field)}});
        // Type 1 in the Firebird catalogue is a selectable procedure, which is what a join needs.
        // The four inputs are the ones passed below: goods item, category, date and shop. Only the
        // number of inputs is compared, not their types or order.
        sound = !r.Empty() && calcNumber(r.First("KIND")) == 1 && calcNumber(r.First("INPUTS")) == 4 &&
                calcNumber(r.First("OUTPUTS")) == 1;
    }
    if (!sound) {
        ShowWarning("Процедура расчета цены в калькуляциях <" + Trim(priceProcedure_) + "> с полем <" +
                    Trim(priceField_) +
                    "> не найдена в базе данных.\rЦены ингредиентов берутся из цены последнего прихода.");
        return prices_;
    }
    const int dialect = ConnectionByName(MainConnectionName).Attachment().dialect();
    // The outer join on 1=1 keeps an ingredient for which the procedure returns no row; COALESCE
    // in the queries then makes its price 0. The alias lc is the same as in the default source.
    prices_ = {"LEFT OUTER JOIN " + qx::db::sqlIdentifier(procedure, dialect) +
                   "(l.Id, l.IdCategory, :DateCalc, :IdShop) lc ON 1=1",
               "lc." + qx::db::sqlIdentifier(field, dialect), true};
    return prices_;
}

// Returns whether the header was found. The rows are loaded in either case, so for an unknown id
// the model ends up with the new IdCalc and cleared header values, not with those of the previous
// calculation.
bool TRestaurantCalcModel::LoadCalc(int Id) {
    const TCalcTables t = CalcTablesOfKind(kind_);
    IdCalc = Id;
    const TSelectedRows h =
        SelectRows(MainConnectionName, std::string("SELECT * FROM ") + t.Header + " WHERE Id = :Id", {{"Id", Value(Id)}});
    // Everything taken from the header is reset first, since the branches below fill only part of
    // it: OutCome outside dish mode, Q and MenuPrice in dish mode.
    IdItem = 0;
    DateBegin = TDateTime();
    OutCome = 0;
    Q = Currency();
    MenuPrice = Currency();
    if (!h.Empty()) {
        IdItem = static_cast<int>(calcNumber(h.First(DishMode() ? "IDPRICE" : "IDLABEL")));
        if (const Value& d = h.First("DATEBEGIN"); !d.isEmpty()) DateBegin = d.asDateTime().datePart();
        if (!DishMode()) OutCome = calcNumber(h.First("OUTCOME"));
        // Must come before LoadRows, because dishCost reads Q for each row. The margin it sets
        // still rests on the previous cost, and setTotals at the end of loading replaces it.
        if (DishMode()) SetMenuItem(IdItem);
    }
    LoadRows();
    return !h.Empty();
}

// Takes the portion size and the price from the menu item; outside dish mode it does nothing. Rows
// already loaded keep the SEBESTDISH made with the former Q until dishCost runs on them again.
void TRestaurantCalcModel::SetMenuItem(int IdPrice) {
    if (!DishMode()) return;
    const TSelectedRows r = SelectRows(MainConnectionName, "SELECT Price, DefaultQuantity FROM RESTAURANT_PRICE WHERE Id = :Id",
                                       {{"Id", Value(IdPrice)}});
    Q = Currency::fromDouble(calcNumber(r.First("DEFAULTQUANTITY")));
    SetMenuPrice(Currency::fromDouble(calcNumber(r.First("PRICE"))));
}

// Rebuilds both sets from the database for IdCalc, so edits held only in memory are dropped.
// Prices come from the current price source, not from the calculation's own table.
void TRestaurantCalcModel::LoadRows() {
    dsCalc.emptyDataSet();
    dsCalcDetail.emptyDataSet();
    const TCalcTables t = CalcTablesOfKind(kind_);
    const PriceSource& p = Prices();
    // The plain join to Label leaves out rows whose goods item no longer exists. IsHasCalc counts
    // the item's own calculations, and one or more makes the ingredient composite.
    const TSelectedRows rows = SelectRows(
        MainConnectionName,
        std::string("SELECT ") + kIsWeightOfLabel + ", c.Id, l.Id AS IdLabel, l.FullName, l.FullName_Ind, l.Ed, COALESCE(" +
            p.Price + ", 0) AS Price, c.Netto, c." + t.ItemsBrutto +
            " AS Brutto, c.PercentLosses, c.ClearWeight, c.PercentCooking, c.IdProcess, c.Prim, c.WeightNettoStr, "
            "c.IsNotManufact, (SELECT COUNT(*) FROM MF_CALCULATION m WHERE m.IdLabel = l.Id) AS IsHasCalc\nFROM " +
            t.Items + " c JOIN Label l ON l.Id = c." + t.ItemsIdLabel + "\n" + p.Join + "\nWHERE c." + t.ItemsHeaderId +
            " = :IdCalc\nORDER BY l.FullName_Ind",
        {{"IdCalc", Value(IdCalc)}, {"IdShop", Value(idShop_)}, {"DateCalc", Value(textOfDate(DateBegin))}});
    // ITEMNO is numbered afresh from 1 in the order of the names; it is not read from the table.
    int itemNo = 0;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        auto v = [&](std::string_view Name) -> const Value& { return rows.Field(i, Name); };
        const int idLabel = static_cast<int>(calcNumber(v("IDLABEL")));
        const std::string name = v("FULLNAME").isEmpty() ? std::string() : Trim(v("FULLNAME").asString());
        const int isWeight = static_cast<int>(calcNumber(v("ISWEIGHT")));
        const double brutto = calcNumber(v("BRUTTO"));
        const bool composite = calcNumber(v("ISHASCALC")) >= 1;
        Currency s;
        bool failed = false;
        if (composite) {
            try {
                // When expand throws, s stays 0, and the row then takes its own price further
                // down.
                s = expand(idLabel, brutto, isWeight);
            } catch (const std::exception& e) {
                // The expansion is refused (calculations that contain each
                // other): the row is costed as a plain one and loading goes on.
                failed = true;
                ShowError("Ошибка в калькуляции - циклическая ссылка: \r\r" + name + "\r" + "\r" + e.what());
            }
        }
        dsCalc.append();
        calcSet(dsCalc, "ID", v("ID"));
        calcSet(dsCalc, "ITEMNO", Value(++itemNo));
        calcSet(dsCalc, "IDLABEL", Value(idLabel));
        calcSet(dsCalc, "FULLNAME", Value(name));
        calcSet(dsCalc, "ISWEIGHT", Value(isWeight));
        calcSet(dsCalc, "ED", v("ED"));
        // Each value is stored twice, so that the row can later be compared with what was loaded.
        for (const char* f : {"NETTO", "BRUTTO", "CLEARWEIGHT", "PERCENTLOSSES", "PERCENTCOOKING", "IDPROCESS", "PRIM",
                              "WEIGHTNETTOSTR"}) {
            calcSet(dsCalc, f, v(f));
            calcSet(dsCalc, std::string(f) + "OLD", v(f));
        }
        calcSet(dsCalc, "ISNOTMANUFACT", v("ISNOTMANUFACT"));
        calcSet(dsCalc, "ISEDIT", Value(0));
        if (composite) {
            calcSet(dsCalc, "RECORDCOLOR", Value(kCompositeColor));
            calcSet(dsCalc, "ISHASCALC", Value(1));
            // 1 marks a composite ingredient whose expansion was refused, -1 one that was
            // expanded. Plain rows keep the field empty.
            calcSet(dsCalc, "ERRORCODE", Value(failed ? 1 : -1));
        }
        // A composition with a cost sets the row's cost, and the price is derived from it: 30 for
        // 120 g shows as 250 per kg. Plain rows, refused expansions and compositions that cost
        // nothing use the goods item's own price.
        if (s > Currency()) {
            calcSet(dsCalc, "PRICE", Value(priceOfCost(s.toDouble(), brutto, isWeight)));
            calcSet(dsCalc, "SEBEST", Value(round2(s.toDouble())));
        } else {
            rowCost(dsCalc, calcNumber(v("PRICE")), brutto, isWeight);
        }
        dishCost(dsCalc);
        // Set after the branch above, so that the OLD price and cost hold what was worked out for
        // the row, whichever way it was priced.
        calcSet(dsCalc, "PRICEOLD", Value(floatOf(dsCalc, "PRICE")));
        calcSet(dsCalc, "SEBESTOLD", Value(floatOf(dsCalc, "SEBEST")));
        dsCalc.post();
    }
    dsCalc.first();
    dsCalcDetail.first();
    setTotals();
}

// Fetches the composition of the given gross quantity, replaces the item's rows in dsCalcDetail
// and returns the sum of their costs. The procedure takes weight items in kg or l, so 250 g is
// passed as 0.25; Koef then scales the returned quantities by the unit, with 1 where none is
// given. The query runs before the old rows are deleted, so if it throws, the earlier composition
// stays in place.
Currency TRestaurantCalcModel::expand(int IdLabel, double Brutto, int IsWeight) {
    const PriceSource& p = Prices();
    const TSelectedRows rows = SelectRows(
        MainConnectionName,
        std::string("SELECT p.IdLabelProduct AS IdLabel, l.FullName, l.Ed, ") + kIsWeightOfLabel +
            ", p.KolProduct * COALESCE(k.Koef, 1) AS Brutto, p.KolProductNetto * COALESCE(k.Koef, 1) AS Netto, "
            "p.KolProductClear * COALESCE(k.Koef, 1) AS ClearWeight, COALESCE(" +
            p.Price +
            ", 0) AS Price, p.IsNotManufact\n"
            "FROM MF_GET_PRODUCT_FOR_LABEL(:IdLabel, :DateDoc, :Kol, 1) p\n"
            "JOIN Label l ON l.Id = p.IdLabelProduct\n"
            "LEFT OUTER JOIN RESTAURANT_GETKOEFFORCALC(UPPER(l.Ed)) k ON 1=1\n" +
            p.Join,
        {{"IdLabel", Value(IdLabel)},
         {"DateDoc", Value::date(ExpansionDate, DatePart::Date)},
         {"Kol", Value(IsWeight == 1 ? Brutto / 1000 : Brutto)},
         {"IdShop", Value(idShop_)},
         {"DateCalc", Value(textOfDate(DateBegin))}});
    // An ingredient met twice keeps one composition.
    dsCalcDetail.setRange({Value(IdLabel)}, {Value(IdLabel)});
    while (!dsCalcDetail.isEmpty()) dsCalcDetail.deleteRecord();
    // The range has to be lifted before the new rows are added, or the set would go on showing a
    // single parent and locate would miss the others.
    dsCalcDetail.cancelRange();
    // The parent's cost is that of its gross quantity: the composition's own
    // costs, before any portion scaling (that is applied to the parent once).
    Currency s;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        auto v = [&](std::string_view Field) -> const Value& { return rows.Field(i, Field); };
        const int isWeight = static_cast<int>(calcNumber(v("ISWEIGHT")));
        const double brutto = calcNumber(v("BRUTTO"));
        const double clear = calcNumber(v("CLEARWEIGHT"));
        const double netto = calcNumber(v("NETTO"));
        dsCalcDetail.append();
        // A running number within the composition, not a database key. It is unique only together
        // with IDPARENT.
        calcSet(dsCalcDetail, "ID", Value(static_cast<int>(i) + 1));
        calcSet(dsCalcDetail, "ITEMNO", Value(static_cast<int>(i) + 1));
        calcSet(dsCalcDetail, "IDPARENT", Value(IdLabel));
        calcSet(dsCalcDetail, "IDLABEL", v("IDLABEL"));
        calcSet(dsCalcDetail, "FULLNAME", Value(v("FULLNAME").isEmpty() ? std::string() : Trim(v("FULLNAME").asString())));
        calcSet(dsCalcDetail, "ED", v("ED"));
        calcSet(dsCalcDetail, "ISWEIGHT", Value(isWeight));
        calcSet(dsCalcDetail, "ISEDIT", Value(0));
        for (const char* f : {"NETTO", "BRUTTO", "PRICE", "CLEARWEIGHT", "ISNOTMANUFACT"}) {
            calcSet(dsCalcDetail, f, v(f));
            calcSet(dsCalcDetail, std::string(f) + "OLD", v(f));
        }
        // Only weights come from the procedure, so the percents are derived from them: gross 200
        // and clear 150 give 100 - 150 * 100 / 200 = 25 % losses. With almost no weight to divide
        // by, the percent stays empty.
        if (brutto > 0.001) {
            calcSet(dsCalcDetail, "PERCENTLOSSES", Value(100 - clear * 100 / brutto));
            calcSet(dsCalcDetail, "PERCENTLOSSESOLD", dsCalcDetail["PERCENTLOSSES"].value());
        }
        // The cooking loss relates to the clear weight, not to the gross: clear 150 and net 120
        // give 20 %.
        if (clear > 0.001) {
            calcSet(dsCalcDetail, "PERCENTCOOKING", Value(100 - netto * 100 / clear));
            calcSet(dsCalcDetail, "PERCENTCOOKINGOLD", dsCalcDetail["PERCENTCOOKING"].value());
        }
        rowCost(dsCalcDetail, calcNumber(v("PRICE")), brutto, isWeight);
        dishCost(dsCalcDetail);
        calcSet(dsCalcDetail, "SEBESTOLD", Value(floatOf(dsCalcDetail, "SEBEST")));
        dsCalcDetail.post();
        // The rounded costs are added up, so the parent's cost equals the sum of the rows shown
        // under it.
        s += Currency::fromDouble(floatOf(dsCalcDetail, "SEBEST"));
    }
    return s;
}

// Writes the price and the cost made from it but does not post, so the row must already be in edit
// or insert.
void TRestaurantCalcModel::rowCost(DataSet& Row, double Price, double Brutto, int IsWeight) {
    calcSet(Row, "PRICE", Value(Price));
    calcSet(Row, "SEBEST", Value(plainCost(Price, Brutto, IsWeight)));
}

// The cost per dish: a calculation entered for 1000 g/ml of a dish served in
// portions of Q g/ml costs the portion's share.
void TRestaurantCalcModel::dishCost(DataSet& Row) {
    const double sebest = floatOf(Row, "SEBEST");
    // With Q = 250 a cost of 80 per 1000 g becomes 80 / 1000 * 250 = 20. A Q of 1 or less means no
    // scaling, and the cost per dish is then SEBEST itself. The OLD column is written along with
    // it, so it follows the latest calculation.
    const double dish = Q > Currency(1) ? sebest / 1000 * Q.toDouble() : sebest;
    calcSet(Row, "SEBESTDISH", Value(dish));
    calcSet(Row, "SEBESTDISHOLD", Value(dish));
}

// Adds up the stored records by number, which leaves the current row of dsCalc where it is. It
// relies on SEBESTDISH being up to date.
void TRestaurantCalcModel::setTotals() {
    Currency cost;
    double netto = 0;
    const int sebestDish = dsCalc.fieldIndex("SEBESTDISH");
    const int nettoField = dsCalc.fieldIndex("NETTO");
    for (int i = 0; i < dsCalc.storedRecordCount(); ++i) {
        cost += Currency::fromDouble(calcNumber(dsCalc.storedValue(i, sebestDish)));
        netto += calcNumber(dsCalc.storedValue(i, nettoField));
    }
    // With a portion size the output is that size; otherwise it is the sum of the net weights, so
    // rows of 120 and 80 give 200.
    Output = Q > Currency(1) ? Q.toDouble() : netto;
    SetEstimatedCost(cost);
}

// Setting the same menu price again is what recomputes the margin against the new cost.
void TRestaurantCalcModel::SetEstimatedCost(Currency Cost) {
    EstimatedCost = Cost;
    SetMenuPrice(MenuPrice);
}

// The margin percent is related to the cost, not to the price: a price of 150 at a cost of 60
// gives a margin of 90, or 150 %. A cost that rounds to 0.00 gives NoMarginPercent, as there is
// nothing to divide by.
void TRestaurantCalcModel::SetMenuPrice(Currency Price) {
    MenuPrice = Price;
    MarginSum = MenuPrice - EstimatedCost;
    MarginPercent = round2(EstimatedCost.toDouble()) > 0
                        ? (MenuPrice - EstimatedCost).toDouble() / EstimatedCost.toDouble() * 100
                        : NoMarginPercent;
}

// Brings prices, costs and totals in line after edits, using only what is in the two sets; neither
// compositions nor prices are queried again. Details are matched to a row by goods item.
void TRestaurantCalcModel::CalcTotals() {
    // Completes an edit still pending on the current row, so that the loop works with its new
    // values.
    dsCalc.checkBrowseMode();
    const int parent = dsCalcDetail.fieldIndex("IDPARENT");
    const int sebest = dsCalcDetail.fieldIndex("SEBEST");
    const qx::db::Bookmark at = dsCalc.bookmark();
    for (dsCalc.first(); !dsCalc.eof(); dsCalc.next()) {
        Currency s;
        if (intOf(dsCalc, "ISHASCALC") > 0) {
            const int idLabel = intOf(dsCalc, "IDLABEL");
            for (int i = 0; i < dsCalcDetail.storedRecordCount(); ++i)
                if (calcNumber(dsCalcDetail.storedValue(i, parent)) == idLabel)
                    s += Currency::fromDouble(calcNumber(dsCalcDetail.storedValue(i, sebest)));
        }
        dsCalc.edit();
        const double brutto = floatOf(dsCalc, "BRUTTO");
        const int isWeight = intOf(dsCalc, "ISWEIGHT");
        if (s > Currency())
            calcSet(dsCalc, "PRICE", Value(priceOfCost(s.toDouble(), brutto, isWeight)));
        else
            calcSet(dsCalc, "SEBEST", Value(plainCost(floatOf(dsCalc, "PRICE"), brutto, isWeight)));
        dishCost(dsCalc);
        dsCalc.post();
    }
    // The loop leaves the set at its end. The user's row is made current again if it can still be
    // found.
    if (!at.empty() && dsCalc.bookmarkValid(at)) dsCalc.gotoBookmark(at);
    setTotals();
}

// Works on the current row and keeps the chain of weights consistent: gross less losses gives
// clear weight, and that less cooking gives net. Returns false and changes nothing when there are
// no rows, the text is not a number or the column is not one of the five. Costs are not
// recalculated here.
bool TRestaurantCalcModel::EditWeight(std::string_view Column, std::string_view Text) {
    if (dsCalc.isEmpty()) return false;
    std::string text(TrimmedValueText(Text));
    // Lets a decimal comma through, so 12,5 is read as 12.5.
    std::replace(text.begin(), text.end(), ',', '.');
    const std::optional<double> value = TextToFloat(text);
    if (!value) return false;
    const std::string column = UpperCaseRus(std::string(Column));
    const double v = *value;
    const double b = floatOf(dsCalc, "BRUTTO"), l = floatOf(dsCalc, "PERCENTLOSSES"), w = floatOf(dsCalc, "CLEARWEIGHT"),
                 c = floatOf(dsCalc, "PERCENTCOOKING");
    // The edited value and what follows from it; a percent that cannot be
    // derived (no weight to relate it to) stays as it is.
    std::vector<std::pair<const char*, double>> values;
    if (column == "BRUTTO") {
        // Both percents are kept and the weights follow: gross 200 with losses of 25 and cooking
        // of 20 gives clear 150 and net 120.
        const double nw = (100 - l) * v / 100;
        values = {{"BRUTTO", v}, {"CLEARWEIGHT", nw}, {"NETTO", nw * (100 - c) / 100}};
    } else if (column == "PERCENTLOSSES") {
        const double nw = (100 - v) * b / 100;
        values = {{"PERCENTLOSSES", v}, {"CLEARWEIGHT", nw}, {"NETTO", nw * (100 - c) / 100}};
    } else if (column == "CLEARWEIGHT") {
        // An edit in the middle of the chain works both ways: net follows from the cooking
        // percent, while losses are worked back from the unchanged gross. Clear 160 of gross 200
        // with cooking of 20 gives net 128 and losses of 20.
        values = {{"CLEARWEIGHT", v}, {"NETTO", v * (100 - c) / 100}};
        if (b > 0.001) values.push_back({"PERCENTLOSSES", 100 - v * 100 / b});
    } else if (column == "PERCENTCOOKING") {
        values = {{"PERCENTCOOKING", v}, {"NETTO", (100 - v) * w / 100}};
    } else if (column == "NETTO") {
        // Net is the end of the chain, so only the cooking percent changes: net 90 of clear 150
        // means 40 %.
        values = {{"NETTO", v}};
        if (w > 0.001) values.push_back({"PERCENTCOOKING", 100 - v * 100 / w});
    } else {
        return false;
    }
    dsCalc.edit();
    for (const auto& [field, x] : values) calcSet(dsCalc, field, Value(x));
    dsCalc.post();
    return true;
}

// Sets the processing of the current row and fills in its usual losses. An id of 0 or less clears
// the processing and leaves percents and weights as they are.
void TRestaurantCalcModel::SetProcess(int IdProcess) {
    if (dsCalc.isEmpty()) return;
    dsCalc.edit();
    calcSet(dsCalc, "IDPROCESS", IdProcess > 0 ? Value(IdProcess) : Value::null());
    if (IdProcess > 0) {
        // A loss given for the ingredient itself comes before the one for
        // every goods item.
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT * FROM MF_PROCESSINGLOSS WHERE IdProcess = :IdProcess AND "
                                           "((IdLabel = 0) OR (IdLabel = :IdLabel)) ORDER BY IdLabel DESC, Id",
                                           {{"IdProcess", Value(IdProcess)}, {"IdLabel", Value(intOf(dsCalc, "IDLABEL"))}});
        if (!r.Empty()) {
            const double losses = calcNumber(r.First("PERCENTLOSSES"));
            const double cooking = calcNumber(r.First("PERCENTCOOKING"));
            const double b = floatOf(dsCalc, "BRUTTO");
            double l = floatOf(dsCalc, "PERCENTLOSSES"), c = floatOf(dsCalc, "PERCENTCOOKING"), w = floatOf(dsCalc, "CLEARWEIGHT");
            // Only a loss that is still 0 is filled in; a percent already entered is kept. A table
            // value that rounds to 0.000 counts as none.
            if (l == 0 && RoundToDigits(3, losses) != RoundToDigits(3, l)) {
                l = losses;
                w = (100 - l) * b / 100;
                calcSet(dsCalc, "PERCENTLOSSES", Value(l));
                calcSet(dsCalc, "CLEARWEIGHT", Value(w));
                calcSet(dsCalc, "NETTO", Value(w * (100 - c) / 100));
            }
            // Comes after the losses because it needs the clear weight they produce. With gross
            // 200, losses of 15 and cooking of 30, w is first 170 and the net weight then 119.
            if (c == 0 && RoundToDigits(3, cooking) != RoundToDigits(3, c)) {
                c = cooking;
                calcSet(dsCalc, "PERCENTCOOKING", Value(c));
                calcSet(dsCalc, "NETTO", Value((100 - c) * w / 100));
            }
        }
    }
    dsCalc.post();
}

// Puts a packet row into dsCalc, updating the row with the same ID or adding a new one, and leaves
// it as the current row. Returns false only when the ingredient would make the calculation contain
// itself. The totals are not refreshed here.
bool TRestaurantCalcModel::TakeBackPacketRow(const PacketRow& R) {
    const PriceSource& p = Prices();
    const TSelectedRows item = SelectRows(
        MainConnectionName,
        std::string("SELECT ") + kIsWeightOfLabel + ", l.Ed, l.FullName, COALESCE(" + p.Price +
            ", 0) AS Price FROM Label l\n" + p.Join + "\nWHERE l.Id = :IdLabel",
        {{"IdLabel", Value(R.IdLabel)}, {"IdShop", Value(idShop_)}, {"DateCalc", Value(textOfDate(DateBegin))}});
    // A list without the name column: the goods item's own name.
    const std::string name = Trim(R.Name).empty() ? (item.First("FULLNAME").isEmpty() ? std::string()
                                                                                        : Trim(item.First("FULLNAME").asString()))
                                                  : Trim(R.Name);
    // Checked before dsCalc is touched, so a refused ingredient leaves the set as it was.
    if (CheckCycle(R.IdLabel) >= 1) {
        ShowError("Нельзя добавить в калькуляцию из за циклической ссылки:\r\r" + name);
        return false;
    }
    dsCalc.checkBrowseMode();
    bool exists = false;
    const int idField = dsCalc.fieldIndex("ID");
    for (int i = 0; i < dsCalc.storedRecordCount() && !exists; ++i)
        exists = calcNumber(dsCalc.storedValue(i, idField)) == R.Id;
    if (exists && dsCalc.locate("ID", Value(R.Id))) {
        dsCalc.edit();
    } else {
        exists = false;
        // After the last number: rows removed before leave gaps, and a count
        // would give a number that a row still carries.
        const int itemNo = dsCalc.fieldIndex("ITEMNO");
        int last = 0;
        for (int i = 0; i < dsCalc.storedRecordCount(); ++i)
            last = std::max(last, static_cast<int>(calcNumber(dsCalc.storedValue(i, itemNo))));
        dsCalc.append();
        calcSet(dsCalc, "ITEMNO", Value(last + 1));
    }
    // Has to be determined before IDLABEL is overwritten below. It decides whether the name and
    // the price are taken anew or kept.
    const bool newItem = !exists || intOf(dsCalc, "IDLABEL") != R.IdLabel;
    calcSet(dsCalc, "ID", Value(R.Id));
    calcSet(dsCalc, "ISEDIT", Value(R.IsEdit));
    if (newItem) calcSet(dsCalc, "FULLNAME", Value(name));
    calcSet(dsCalc, "IDLABEL", Value(R.IdLabel));
    calcSet(dsCalc, "ISNOTMANUFACT", R.IsNotManufact);
    calcSet(dsCalc, "BRUTTO", R.Brutto);
    calcSet(dsCalc, "NETTO", R.Netto);
    calcSet(dsCalc, "CLEARWEIGHT", R.ClearWeight);
    calcSet(dsCalc, "PERCENTCOOKING", R.PercentCooking);
    calcSet(dsCalc, "PERCENTLOSSES", R.PercentLosses);
    calcSet(dsCalc, "IDPROCESS", R.IdProcess);
    calcSet(dsCalc, "WEIGHTNETTOSTR", R.WeightNettoStr);
    calcSet(dsCalc, "PRIM", R.Prim);
    const int isWeight = static_cast<int>(calcNumber(item.First("ISWEIGHT")));
    calcSet(dsCalc, "ED", item.First("ED"));
    calcSet(dsCalc, "ISWEIGHT", Value(isWeight));
    const double brutto = calcNumber(R.Brutto);
    Currency s;
    bool failed = false;
    try {
        // Called for plain goods items too: the rows it leaves in dsCalcDetail show whether the
        // ingredient is composite. It changes only the detail set, so the row being edited here is
        // not disturbed.
        s = expand(R.IdLabel, brutto, isWeight);
    } catch (const std::exception& e) {
        failed = true;
        ShowError("Ошибка в калькуляции - циклическая ссылка: \r\r" + name + "\r" + "\r" + e.what());
    }
    // The marks follow what the ingredient is now: a plain goods item that
    // took the place of a composite one loses them.
    const bool composite = failed || dsCalcDetail.locate("IDPARENT", Value(R.IdLabel));
    calcSet(dsCalc, "RECORDCOLOR", composite ? Value(kCompositeColor) : Value::null());
    calcSet(dsCalc, "ISHASCALC", composite ? Value(1) : Value::null());
    calcSet(dsCalc, "ERRORCODE", failed ? Value(1) : composite ? Value(-1) : Value::null());
    if (s > Currency()) {
        calcSet(dsCalc, "PRICE", Value(priceOfCost(s.toDouble(), brutto, isWeight)));
        calcSet(dsCalc, "SEBEST", Value(round2(s.toDouble())));
        calcSet(dsCalc, "PRICEOLD", Value(floatOf(dsCalc, "PRICE")));
    } else {
        // A price typed on a row whose ingredient stayed is kept.
        const double price = newItem ? calcNumber(item.First("PRICE")) : floatOf(dsCalc, "PRICE");
        rowCost(dsCalc, price, brutto, isWeight);
        if (newItem) calcSet(dsCalc, "PRICEOLD", Value(price));
    }
    // The cost is settled in both branches by now, so the OLD value matches the row as it was
    // taken back.
    calcSet(dsCalc, "SEBESTOLD", Value(floatOf(dsCalc, "SEBEST")));
    dishCost(dsCalc);
    dsCalc.post();
    return true;
}

// Asks the database whether the ingredient's composition leads back to the item being calculated;
// TakeBackPacketRow refuses from 1 upwards. In dish mode IdItem is a menu item's id, not a goods
// item's, so -1 is passed instead. An empty answer counts as 0, no cycle.
int TRestaurantCalcModel::CheckCycle(int IdLabel) {
    const Value v = SelectOneValue(MainConnectionName,
                                   "SELECT ErrorCode FROM MF_CHECKCALCULATION(:IdLabel1, :IdLabel2, :DateCalc)",
                                   {{"IdLabel1", Value(IdLabel)},
                                    {"IdLabel2", Value(DishMode() ? -1 : IdItem)},
                                    {"DateCalc", Value::date(DateBegin, DatePart::Date)}});
    return static_cast<int>(calcNumber(v));
}

// Sums the nutrients over the rows in the database, not over dsCalc, so changes not yet written
// there do not count. Each gross quantity is divided by OutCome: 500 with an OutCome of 10 is
// passed as 50.
void TRestaurantCalcModel::CalcNutrients() {
    // Guards the division in the query. The member itself is changed, so OutCome remains 1
    // afterwards.
    if (OutCome == 0) OutCome = 1;
    const TCalcTables t = CalcTablesOfKind(kind_);
    std::string sums;
    for (const char* n : NutrientNames)
        sums += std::string(sums.empty() ? "" : ", ") + "COALESCE(SUM(COALESCE(n." + n + ", 0)), 0) AS " + n;
    // The sums have no GROUP BY, so one row comes back even for a calculation without ingredients,
    // with zeros through COALESCE. The outer join lets ingredients without nutrient data count as
    // 0.
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT " + sums + "\nFROM " + t.Items + " c LEFT OUTER JOIN MF_GET_CONSIST_FOR_LABEL(c." +
                                           t.ItemsIdLabel + ", c.IdProcess, c." + t.ItemsBrutto +
                                           " / :D) n ON 1=1\nWHERE c." + t.ItemsHeaderId + " = :IdCalc",
                                       {{"D", Value(OutCome)}, {"IdCalc", Value(IdCalc)}});
    for (size_t i = 0; i < NutrientNames.size(); ++i) Nutrients[i] = calcNumber(r.First(NutrientNames[i]));
}
