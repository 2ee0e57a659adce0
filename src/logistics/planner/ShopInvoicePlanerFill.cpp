// The planner's working table: its columns, its making and its filling for
// shipment planning.

#include "logistics/planner/ShopInvoicePlaner.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/IdList.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/Firebird.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/SqlText.h"
#include "logistics/planner/PlannerCatalogue.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace {

using qx::db::Value;

// Builds and fills a local working table that sets a section's stock beside goods cards, prices,
// customer orders and customer stock, one row per goods item. The two fills, for shipment and for
// supplier orders, follow the same path: name the table, create it, read the main database in one
// read-only snapshot, merge the sorted results by item id, insert the rows in one local
// transaction, then add the indexes. Creating the table also loads the user-defined goods fields
// and the assortment, so it has to come before the stock query and the merge. The column layout is
// not stored but worked out anew from the planner's fields whenever it is needed, so customers,
// modes and field lists must stay the same between creating, filling and updating a table.
constexpr const char* kClassName = "TShopInvoicePlaner";

// The columns of the working table in their order, with the places the
// filling writes to.
struct TableLayout {
    // The order here is the order of CREATE TABLE, of the INSERT parameters and of the row vector,
    // so an index from add() serves all three.
    std::vector<std::pair<std::string, std::string>> columns;  // name, type
    // Runs parallel to columns: widths[i] belongs to columns[i].
    std::vector<int> widths;                                   // characters of a Char column, else 0
    // -1 marks a column this plan does not have, which the fills test for idRow. The members
    // customers, dbf, prices and userFields hold the start of a block of columns. When a block is
    // empty, its start is simply the index of whatever comes next, so nothing may be written
    // through it without first counting the block's entries.
    int idLabel = -1, id = -1, idRow = -1, code = -1, barCode = -1, fullName = -1, fullNameInd = -1, ed = -1,
        largeKoef = -1, idCategory = -1, kolTek2 = -1, kolHandAll = -1, kolHandAll2 = -1, customers = -1, dbf = -1,
        prices = -1, lastCena = -1, recordFont = -1, recordColor = -1, dbfCena = -1, userFields = -1, koltek = -1;

    // Appends a column and answers its index. The width is read from the type text: "Char(15)"
    // leaves "15)" after the fifth character, which std::stoi reads as 15. A type that does not
    // start with exactly "Char(" gets 0 and is never cut.
    int add(std::string Name, std::string Type) {
        int width = 0;
        if (Type.rfind("Char(", 0) == 0) width = std::stoi(Type.substr(5));
        columns.emplace_back(std::move(Name), std::move(Type));
        widths.push_back(width);
        return static_cast<int>(columns.size()) - 1;
    }
};

// The distance from one customer's columns to the next. It must equal the number of add() calls
// per customer in layoutOf, whose offsets are 0 Kol_, 1 KolHand_, 2 KolTek_, 3 RecordFont_ and 4
// RecordColor_.
constexpr int kCustomerColumns = 5;

// Turns a field type code into a column type. Codes without a case of their own become text of 200
// characters, so an unexpected code still gives a column that can hold the value as text. The Char
// widths written here also become the cutting widths, through TableLayout::add.
std::string userFieldType(int FieldType) {
    switch (FieldType) {
    case 2: return "Integer";
    case 3: return "Numeric(19, 5)";
    case 4: return "Date";
    case 5: return "Char(80)";
    default: return "Char(200)";
    }
}

// Depends on AssortmentMode, PlanningMode, Customers, DbfFieldsToShow, LabelUserFields and NPrice.
// The callers compute it separately and rely on getting the same indexes, so LabelUserFields has
// to be loaded before the first call. It throws on a catalogue field that cannot name a column;
// CreateLocalTable catches that and answers false.
TableLayout layoutOf(const TShopInvoicePlaner& P, int NPrice) {
    TableLayout t;
    t.idLabel = t.add("IdLabel", "Integer");
    t.id = t.add("Id", "Integer");
    // Mode 1 takes its goods from document lines, and only there does an assortment row carry a
    // line id to keep.
    if (P.AssortmentMode == 1) t.idRow = t.add("IdRow", "Integer");
    t.code = t.add("Code", "Char(15)");
    t.barCode = t.add("BarCode", "Char(20)");
    t.fullName = t.add("FullName", "Char(200)");
    // Holds a capitalised name and leads the ByName index, so it decides the order of the rows in
    // the window.
    t.fullNameInd = t.add("FullName_IND", "Char(200)");
    t.ed = t.add("Ed", "Char(5)");
    t.largeKoef = t.add("LargeKoef", "Numeric (10, 1)");
    t.idCategory = t.add("IdCategory", "Integer");
    t.kolTek2 = t.add("KolTek2", "Numeric (10, 3)");
    t.kolHandAll = t.add("KolHandAll", "Numeric (10, 3)");
    t.kolHandAll2 = t.add("KolHandAll2", "Numeric (10, 3)");
    // Without IdRow twelve columns come before this point, so the first customer starts at 12, the
    // second at 17 and the third at 22.
    t.customers = static_cast<int>(t.columns.size());
    for (const TPlannerCustomer& c : P.Customers) {
        // Built from the two ids alone, so nothing typed reaches the names.
        const std::string suffix = TShopInvoicePlaner::CustomerColumns(c);
        t.add("Kol_" + suffix, "Numeric (10, 3)");
        t.add("KolHand_" + suffix, "Numeric (10, 3)");
        t.add("KolTek_" + suffix, "Numeric (10, 3)");
        t.add("RecordFont_" + suffix, "Char(20)");
        t.add("RecordColor_" + suffix, "Char(20)");
    }
    // Taken before the mode is tested, so the index is set even when no DBF_ columns follow.
    t.dbf = static_cast<int>(t.columns.size());
    if (P.PlanningMode == 2)
        for (const std::string& f : P.DbfFieldsToShow) {
            // A catalogue field that is no plain name cannot make a column.
            if (!qx::db::isPlainIdentifier("DBF_" + f)) throw std::invalid_argument("Поле '" + f + "' недопустимо");
            t.add("DBF_" + f, "Char(80)");
        }
    t.prices = static_cast<int>(t.columns.size());
    // Column names count from 1 and offsets from 0: with NPrice = 3, CenaPrice1 is at prices and
    // CenaPrice3 at prices + 2.
    for (int i = 1; i <= NPrice; ++i) t.add("CenaPrice" + std::to_string(i), "Numeric (10, 3)");
    t.lastCena = t.add("LastCena_P", "Numeric (10, 3)");
    t.recordFont = t.add("RecordFont", "Char(20)");
    t.recordColor = t.add("RecordColor", "Char(20)");
    t.dbfCena = t.add("DBFCena_", "Numeric (10, 2)");
    t.userFields = static_cast<int>(t.columns.size());
    // A field gets its column even if the goods table turns out not to have it. The position
    // userFields + i therefore always matches LabelUserFields[i], and a missing field just stays
    // null.
    for (const TPlannerUserField& f : P.LabelUserFields) t.add(f.Name, userFieldType(f.FieldType));
    t.koltek = t.add("Koltek", "Numeric (10, 3)");
    return t;
}

// A text cut to the width of its Char column; other values as they are.
Value fitted(const Value& V, int Width) {
    // An empty value is stored as null whatever the column's type.
    if (V.isEmpty()) return Value::null();
    if (Width <= 0) return V;
    // Reached only for Char columns, so a number or a date bound for one becomes text here.
    std::string text = V.isText() ? *V.asText() : V.asString();
    // The byte count is a cheap first test, since a UTF-8 text never has more characters than
    // bytes. Twelve Cyrillic letters take 24 bytes and pass the first test for Char(20), but
    // Utf8Length finds 12 characters and the text stays whole.
    if (static_cast<int>(text.size()) > Width && Utf8Length(text) > Width) text = SubStr(text, 1, Width);
    return Value(std::move(text));
}

// {4, 7, 9} gives "4,7,9" and an empty list gives an empty text. This is the form
// SQLWhereFromCommaString takes its ids in.
std::string joinedIds(const std::vector<int>& Ids) {
    std::string s;
    for (int id : Ids) s += (s.empty() ? "" : ",") + std::to_string(id);
    return s;
}

// For the smaller reads outside the snapshot. The large reads of a fill go through fetchAll, which
// works in the caller's transaction.
TSelectedRows readRows(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.OpenRows();
}

using Rows = std::vector<std::vector<Value>>;

// Every row of a large read, straight from the cursor.
Rows fetchAll(qx::db::Attachment& Att, qx::db::Transaction& Tx, const std::string& Sql, const TSqlParamValues& Params) {
    qx::db::Statement st(Att, Sql);
    // Parameters are bound by name, so their order in the list does not matter, but each name must
    // occur in the SQL text.
    for (const auto& [name, value] : Params) st.set(name, value);
    qx::db::Cursor c = st.open(Tx);
    Rows rows;
    while (c.next()) rows.push_back(c.row());
    // The cursor ends here while the caller's transaction goes on, so that the next read can use
    // the same snapshot.
    c.close();
    return rows;
}

void appendParams(TSqlParamValues& To, const TSqlParamValues& From) { To.insert(To.end(), From.begin(), From.end()); }

// Replaces this workstation's list of analysed goods in InsertDoc.
void writeInsertDoc(TShop& Shop, const std::vector<int>& Ids) {
    TqxSqlConnection& conn = Shop.Connection();
    // The delete and the inserts stand before one commit, so the new list takes the old one's
    // place in a single step.
    OwnGlobalTransaction unit(conn);
    TcsExecSQLQuery clear;
    clear.SetSQLConnection(&conn);
    // Limited to this computer's name, which leaves the lists of other workstations alone. With an
    // empty Ids the old list is still deleted and nothing replaces it.
    clear.SetSQL("DELETE FROM InsertDoc WHERE TableName = 'LABEL' AND ComputerName = :ComputerName");
    clear.ParamByName("ComputerName") = Value(Shop.ComputerName);
    clear.ExecSQL();
    TcsExecSQLQuery add;
    add.SetSQLConnection(&conn);
    add.SetSQL("INSERT INTO InsertDoc (TableName, ComputerName, IdDoc) VALUES ('LABEL', :ComputerName, :IdDoc)");
    // Bound once before the loop; between the inserts only IdDoc changes.
    add.ParamByName("ComputerName") = Value(Shop.ComputerName);
    for (int id : Ids) {
        // The column is called IdDoc, but under TableName 'LABEL' it holds a goods id.
        add.ParamByName("IdDoc") = Value(id);
        add.ExecSQL();
    }
    unit.commit();
}

bool readInsertDocFlag(TShop& Shop) {
    // Without a settings object the list is written, the same outcome as the true handed to
    // ReadBool.
    return !Shop.csCommonSetting ||
           Shop.csCommonSetting->ReadBool("ЗАКАЗ", "INSERTDOCININVOICEPLANER", true,
                                          "Добавлять записи по анализируемым ТМЦ в таблицy InsertDoc");
}

// The INSERT of one row of the working table, its values :V0.. in the
// columns' order.
std::string insertSql(const std::string& Table, const TableLayout& T) {
    // For the columns IdLabel, Id and Code this gives "INSERT INTO T (IdLabel, Id, Code) VALUES
    // (:V0, :V1, :V2)". The names go in unquoted, which is why readLabelUserFields and layoutOf
    // let through only plain identifiers from outside.
    std::string insert = "INSERT INTO " + Table + " (", values;
    for (size_t i = 0; i < T.columns.size(); ++i) {
        insert += (i ? ", " : "") + T.columns[i].first;
        values += (i ? ", :V" : ":V") + std::to_string(i);
    }
    return insert + ") VALUES (" + values + ")";
}

void addTableIndexes(qx::db::LocalDatabase& Local, const std::string& Table) {
    // The fills call this after their commit, so the inserts do not have to keep four indexes up
    // to date row by row.
    for (const char* index : {"FullName", "Code", "Koltek"})
        Local.execSql(std::string("CREATE INDEX ") + index + " ON " + Table + " (" + index + ")");
    // The window's order (by name, then by item): its first screen is read
    // along the index instead of after sorting every row.
    Local.execSql("CREATE INDEX ByName ON " + Table + " (FullName_IND, IdLabel)");
}

// Each customer's ordered quantity of the goods item into its first two
// columns (customers without an order keep theirs); answers the total.
template <class Put, class Orders, class Match>
double putCustomerOrders(const Put& put, int CustomersAt, size_t CustomerCount, const Orders& orders, const Match& m) {
    // The item's orders are the half-open range OrderFirst to OrderLast in the sorted order list.
    // An item without orders has an empty range, writes nothing and answers 0.
    double total = 0;
    std::vector<double> planned(CustomerCount, 0.0);
    // Kept apart from the sums so that "no order" can be told from a sum of 0: the columns of a
    // customer without an order stay null.
    std::vector<bool> has(CustomerCount, false);
    for (size_t o = m.OrderFirst; o < m.OrderLast; ++o) {
        planned[static_cast<size_t>(orders[o].Customer)] += orders[o].Kol;
        has[static_cast<size_t>(orders[o].Customer)] = true;
        total += orders[o].Kol;
    }
    for (size_t c = 0; c < CustomerCount; ++c)
        if (has[c]) {
            // With CustomersAt = 12 the customer at index 2 starts at 12 + 2 * 5 = 22, so Kol_
            // goes to 22 and KolHand_ to 23. Both begin with the same ordered quantity.
            const int at = CustomersAt + static_cast<int>(c) * kCustomerColumns;
            put(at, Value(planned[c]));
            put(at + 1, Value(planned[c]));
        }
    return total;
}

} // namespace

qx::db::LocalDatabase& TShopInvoicePlaner::LocalDatabase() {
    // Resolved on first use and remembered. While local_ is set, a later change of the temporary
    // folder has no effect here.
    if (!local_) local_ = &LocalDatabaseOfFolder(shop_.TempDir, ownLocal_);
    return *local_;
}

// ------------------------------------------------------------ goods restriction

void TShopInvoicePlaner::readLabelUserFields() {
    // Emptied first, because the method runs for each new table and would otherwise add the same
    // fields again.
    LabelUserFields.clear();
    // Virtual fields are left out, as are type codes from 7 up. The GROUP BY folds repeated
    // definitions with the same name and type into one.
    const TSelectedRows rows =
        readRows(shop_.Connection(),
                 "SELECT FieldName, FieldType FROM DefineSprFields "
                 "\tWHERE TableName = 'LABEL' AND FieldType < :FieldType and (IsVirtual=0 or IsVirtual is null)"
                 "\tGROUP BY FieldName, FieldType",
                 {{"FieldType", Value(7)}});
    for (const auto& r : rows.Rows) {
        // Brought to capitals because it is compared with the capital names below and later looked
        // up among the goods table's column names.
        const std::string name = UpperCaseRus(Trim(r[0].asString()));
        // A field the table has a column of its own for (the name, the pack
        // ratio) comes once, from the goods card; a name that is no plain
        // name cannot be a column of the table.
        static const std::set<std::string> own = {"IDLABEL", "ID", "IDROW", "CODE", "BARCODE", "FULLNAME",
                                                  "FULLNAME_IND", "ED", "LARGEKOEF", "IDCATEGORY", "KOLTEK2",
                                                  "KOLHANDALL", "KOLHANDALL2", "LASTCENA_P", "RECORDFONT",
                                                  "RECORDCOLOR", "DBFCENA_", "KOLTEK"};
        // A prefix counts as well as a full name, since customer, price and catalogue columns are
        // numbered or suffixed. CENAPRICE1 is taken by its prefix, while KOLICHESTVO is kept
        // because "KOL_" needs the underscore.
        bool taken = own.count(name) > 0;
        for (const char* prefix : {"KOL_", "KOLHAND_", "KOLTEK_", "RECORDFONT_", "RECORDCOLOR_", "CENAPRICE", "DBF_"})
            taken = taken || name.rfind(prefix, 0) == 0;
        if (taken || !qx::db::isPlainIdentifier(name)) continue;
        LabelUserFields.push_back({name, static_cast<int>(r[1].asInt64())});
    }
}

void TShopInvoicePlaner::OpenAssortmentQuery() {
    // Three states matter to the merge: unset means the assortment sets no limit and is passed as
    // a null pointer, an empty list means that no goods are chosen, and a filled list names the
    // goods.
    Assortment.reset();
    if (AssortmentMode != 1 && AssortmentMode != 2) return;
    if (PlanningMode == 2) announce("Открытие запроса: Заказы");
    announce("Открытие запроса: Ассортимент товаров");
    std::vector<TPlannerAssortmentRow> rows;
    std::string sql;
    TSqlParamValues params;
    if (AssortmentMode == 1) {
        const TSqlCondition docs = SQLWhereFromCommaString(joinedIds(IdDocString), "Doc.IdDoc", "IdDoc");
        if (docs.Empty()) {
            // No documents: no goods.
            Assortment = std::move(rows);
            return;
        }
        // Grouping by the line id as well keeps every document line of an item, so the same item
        // can come several times with different IdRow values. The sort by item is what the merge
        // walks along.
        sql = "SELECT Doc.IdLabel,Doc.Id as IdRow FROM Doc WHERE " + docs.Text +
              " GROUP BY Doc.IdLabel,Doc.Id ORDER BY IdLabel";
        params = docs.Params;
    } else {
        sql = "SELECT L.Id AS IdLabel ";
        // A filter that names LabelIn columns can only run if that table is in the query, so it
        // then becomes the leading table. Several LabelIn rows of one item are folded by the GROUP
        // BY below.
        if (UpperCaseRus(FiltrLabel.Text).find("LABELIN.") != std::string::npos)
            sql += "\t FROM LabelIn\tLEFT OUTER JOIN Label L ON L.Id = LabelIn.IdLabel";
        else
            sql += "\t FROM Label L";
        if (!FiltrLabel.Empty()) sql += " WHERE " + FiltrLabel.Text;
        sql += " GROUP BY L.Id ORDER BY L.Id";
        params = FiltrLabel.Params;
    }
    const TSelectedRows result = readRows(shop_.Connection(), sql, params);
    rows.reserve(result.Rows.size());
    for (const auto& r : result.Rows) {
        // The outer join from LabelIn can yield a row without a goods card, whose id is null.
        if (r[0].isEmpty()) continue;
        // Mode 2 selects a single column, so its rows carry 0 as the line id.
        rows.push_back({static_cast<int>(r[0].asInt64()), r.size() > 1 ? static_cast<int>(r[1].asInt64()) : 0});
    }
    Assortment = std::move(rows);
}

// ----------------------------------------------------------------- the table

bool TShopInvoicePlaner::CreateLocalTable(const std::string& Name) {
    // Used for the messages below, not to open anything.
    const std::string file = (std::filesystem::path(shop_.TempDir) / (Name + ".db")).string();
    qx::db::LocalDatabase* local = nullptr;
    try {
        // A failure to open the local database is not reported here. The pointer stays null, and
        // the throw further down sends it through the same logging and the same false as a failed
        // CREATE TABLE.
        if (!shop_.TempDir.empty()) local = &LocalDatabase();
    } catch (const std::exception&) {
        local = nullptr;
    }
    // A leftover table of the same name has to go first, or CREATE TABLE would meet it.
    if (local && !ClearLocalTableFile(*local, Name)) {
        ShowInfo("Ошибка при удалении файла '" + file + "'");
        return false;
    }
    announce("Чтение списка полей номенклатурного справочника");
    // Must come before layoutOf, because these fields become columns. The fills also rely on this
    // call, and on the assortment query after it, when they build the stock query and merge.
    readLabelUserFields();
    OpenAssortmentQuery();
    announce("Создание временной таблицы для хранения рассчитанных данных");
    try {
        if (!local) throw std::runtime_error("Не задан каталог временных файлов");
        // Inside the try block because it throws on an unusable catalogue field name.
        const TableLayout t = layoutOf(*this, shop_.NPrice);
        std::string sql = "CREATE TABLE " + Name + " (";
        for (const auto& [column, type] : t.columns) sql += column + " " + type + ", ";
        // One row per goods item: a second row with the same IdLabel makes the insert fail and
        // rolls the whole fill back.
        sql += "PRIMARY KEY (IdLabel))";
        local->execSql(sql);
    } catch (const std::exception&) {
        LogErrorToFile(kClassName, "CreateLocalTable", "Ошибка при создании файла '" + file + "'", true);
        return false;
    }
    return true;
}

bool TShopInvoicePlaner::FillShipmentTable() {
    // The time stamp gives each plan a table of its own. The name is set before the table exists
    // and remains set if creating it fails.
    TableName = "Invoice_" + NowFileStamp();
    InsertDocFlag = readInsertDocFlag(shop_);
    announce("Открытие запроса: Заказы");
    TqxSqlConnection& conn = shop_.Connection();

    // The customers' open quantities per goods item, one line per customer.
    std::string ordersSql =
        "SELECT Doc.IdLabel, Main.IdType1 AS IdType, \tMain.IdSpr1 AS IdSpr, "
        "Sum(Doc.Kol - Doc.KolInvoiceOut - Doc.KolNoActual) AS K "
        "FROM Main \tleft outer join Doc on Main.Id = Doc.IdDoc "
        "WHERE Main.IsInvoice = 1 AND \tMain.IdSpr2 = :IdSection AND "
        " Main.Status+0 > 0 AND Doc.Kol > Doc.KolNoactual + Doc.KolInvoiceOut ";
    // The query above counts what is still open: Kol 10 with 4 invoiced and 1 no longer actual
    // gives 5, while 10 with 9 and 1 drops out because 10 > 10 is false. Writing Status+0 keeps
    // Firebird from choosing an index on Status for that condition.
    TSqlParamValues ordersParams{{"IdSection", Value(IdSection)}};
    // Orders chosen by hand take the place of the period and the customer list. With neither
    // orders nor customers the query has no further limit, but its lines are all passed over
    // later, because no customer columns exist to take them.
    if (!InvoiceList.empty()) {
        const TSqlCondition orders = SQLWhereFromCommaString(joinedIds(InvoiceList), "Main.Id", "IdOrder");
        ordersSql += " AND " + orders.Text;
        appendParams(ordersParams, orders.Params);
    } else if (!Customers.empty()) {
        ordersSql += " and Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2  AND (";
        ordersParams.emplace_back("Dat1", Value(Dat1));
        ordersParams.emplace_back("Dat2", Value(Dat2));
        for (size_t i = 0; i < Customers.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            // Type and id are tested together, as an id alone may belong to customers of different
            // types. Two customers give the parameters CustType1, CustSpr1, CustType2 and
            // CustSpr2.
            ordersSql += std::string(i ? " OR " : "") + " (Main.IdType1 = :CustType" + n + " AND Main.IdSpr1 = :CustSpr" +
                         n + ") ";
            ordersParams.emplace_back("CustType" + n, Value(Customers[i].IdType));
            ordersParams.emplace_back("CustSpr" + n, Value(Customers[i].IdSpr));
        }
        ordersSql += ")";
    }
    // The merge needs the orders sorted by goods item; orders keeps this sequence.
    ordersSql += " GROUP BY Doc.IdLabel, Main.IdType1, Main.IdSpr1 ORDER BY Doc.IdLabel";

    // The section's stock with the goods cards and the group's prices. Goods
    // fields and price columns the database does not have stay empty.
    if (!CreateLocalTable(TableName)) return false;
    std::set<std::string> labelColumns, cenaColumns;
    for (const TCatalogueField& f : CatalogueFields(conn, "LABEL")) labelColumns.insert(f.Name);
    for (const TCatalogueField& f : CatalogueFields(conn, "LABELCENA")) cenaColumns.insert(f.Name);
    const int dialect = conn.Attachment().dialect();
    std::string stockSql =
        "SELECT Kart.IdLabel, Kart.Koltek, Label.IdCategory, Label.Code, Label.BarCode, Label.FullName, "
        "Label.FullName_IND, Label.Ed, Label.LargeKoef, Label.RecordFont, Label.RecordColor";
    // The SELECT above has eleven fixed columns, at positions 0 to 10. Adding or moving one means
    // changing this number and the s[...] positions in the row loop.
    int nextColumn = 11;
    std::vector<int> userAt, priceAt;
    for (const TPlannerUserField& f : LabelUserFields) {
        const bool present = labelColumns.count(f.Name) > 0;
        // The counter moves only when a column really joins the SELECT. With two user fields of
        // which the database has just the second, userAt becomes {-1, 11}.
        userAt.push_back(present ? nextColumn++ : -1);
        if (present) stockSql += ", Label." + qx::db::sqlIdentifier(f.Name, dialect);
    }
    const int nPrice = shop_.NPrice;
    for (int i = 1; i <= nPrice; ++i) {
        const std::string name = "CENAPRICE" + std::to_string(i);
        const bool present = cenaColumns.count(name) > 0;
        // With no user fields and only the first and third of three prices present, priceAt
        // becomes {11, -1, 12} and LastCena_P follows at 13.
        priceAt.push_back(present ? nextColumn++ : -1);
        if (present) stockSql += ", LabelCena." + name;
    }
    const int lastCenaAt = nextColumn++;
    // The small threshold leaves out items without stock, including remainders of rounding. Prices
    // come from the group IdShopCena, and the outer joins keep a stock row that has no card or no
    // price. The sort is needed by the merge and by the walk over customer stock.
    stockSql += ", LabelCena.LastCena_P"
                "\tFROM Kart"
                "\t\tLEFT OUTER JOIN Label ON Label.Id = Kart.IdLabel"
                "\t\tLEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = Kart.IdLabel AND LabelCena.IdShop = :IdShopCena "
                "\tWHERE Kart.IdSection = :IdSection AND Kart.KolTek > 0.000001"
                "\tORDER BY Kart.IdLabel";

    // The orders, the stock and the customers' own stock are read in one
    // snapshot, so that a document posted meanwhile is in all or in none.
    std::map<int, std::vector<int>> customersOfSection;
    // Customers of different types can share one id, and then the stock of that section belongs to
    // all of them; hence a list per section.
    for (size_t i = 0; i < Customers.size(); ++i) customersOfSection[Customers[i].IdSpr].push_back(static_cast<int>(i));
    Rows orderRows, stockRows, ownRows;
    {
        qx::db::Attachment& att = conn.Attachment();
        qx::db::TransactionOptions options;
        options.readOnly = true;
        // All reads in this block see the database as it was at one moment, however long the
        // larger ones take.
        options.isolation = qx::db::TransactionOptions::Isolation::Snapshot;
        qx::db::Transaction tx(att, options);
        orderRows = fetchAll(att, tx, ordersSql, ordersParams);
        announce("Заполнение локальной таблицы рассчитанными данными");
        stockRows = fetchAll(att, tx, stockSql, {{"IdShopCena", Value(IdShopCena)}, {"IdSection", Value(IdSection)}});
        // Each customer's own stock: the section whose id is the customer's.
        if (!Customers.empty()) {
            std::vector<int> sections;
            // The map's keys name each section once, even when several customers share it.
            for (const auto& [section, who] : customersOfSection) sections.push_back(section);
            const TSqlCondition own = SQLWhereFromCommaString(joinedIds(sections), "Kart.IdSection", "Customer");
            ownRows = fetchAll(att, tx,
                               "SELECT Kart.IdLabel, Kart.IdSection, Kart.KolTek FROM Kart WHERE " + own.Text +
                                   " ORDER BY Kart.IdLabel",
                               own.Params);
        }
        // Everything is in memory by now, so the snapshot is not held open while the local table
        // is written.
        tx.commit();
    }
    TProgressForm& progress = Progress();
    progress.SetMaxValue(static_cast<int>(stockRows.size()));
    // Keeps the order of the query, by goods item, which the forward walk in the row loop depends
    // on. A null stock counts as 0.
    std::vector<std::pair<int, std::pair<int, double>>> customerStock;  // item, (section, stock)
    customerStock.reserve(ownRows.size());
    for (const auto& r : ownRows)
        if (!r[0].isEmpty())
            customerStock.push_back({static_cast<int>(r[0].asInt64()),
                                     {static_cast<int>(r[1].asInt64()), r[2].isEmpty() ? 0.0 : r[2].asNumber()}});

    // The walk over the three sorted cursors.
    std::map<std::pair<int, int>, int> customerIndex;
    // emplace keeps the first entry, so if a customer were listed twice, the orders would go to
    // the first one's columns.
    for (size_t i = 0; i < Customers.size(); ++i)
        customerIndex.emplace(std::make_pair(Customers[i].IdType, Customers[i].IdSpr), static_cast<int>(i));
    std::vector<TPlannerOrderLine> orders;
    orders.reserve(orderRows.size());
    for (const auto& r : orderRows) {
        if (r[0].isEmpty()) continue;
        // A chosen order of a customer the list does not hold has no columns
        // to go to.
        const auto c = customerIndex.find({static_cast<int>(r[1].asInt64()), static_cast<int>(r[2].asInt64())});
        if (c == customerIndex.end()) continue;
        orders.push_back({static_cast<int>(r[0].asInt64()), c->second, r[3].isEmpty() ? 0.0 : r[3].asNumber()});
    }
    std::vector<int> stockIds;
    stockIds.reserve(stockRows.size());
    // No row is skipped here, unlike with the orders: stockIds[i] must stay the id of
    // stockRows[i], because a merged row names both by the one index m.Stock.
    for (const auto& r : stockRows) stockIds.push_back(static_cast<int>(r[0].asInt64()));
    // The assortment goes in as a null pointer when there is no limit, which differs from an empty
    // list. The last argument tells the merge whether orders were chosen by hand.
    const std::vector<TPlannerMergedRow> merged =
        MergePlannerCursors(stockIds, orders, Assortment ? &*Assortment : nullptr, !InvoiceList.empty());

    // The rows, written through one statement in one local transaction.
    const TableLayout t = layoutOf(*this, nPrice);
    const std::string insert = insertSql(TableName, t);
    qx::db::LocalDatabase& local = LocalDatabase();
    std::vector<int> insertDoc;
    {
        // Declared inside this block, so that the statement is gone before the indexes are created
        // on its table.
        std::unique_ptr<qx::db::LocalDatabase::Repeated> statement = local.prepareRepeated(insert);
        local.startTransaction({TableName});
        try {
            std::vector<Value> row(t.columns.size());
            // Moves only forward over customerStock, which works because the merged rows come in
            // ascending item order.
            size_t own = 0;
            for (const TPlannerMergedRow& m : merged) {
                const std::vector<Value>& s = stockRows[m.Stock];
                progress.SetPosition(static_cast<int>(m.Stock) + 1);
                // The row vector is reused. Without this reset an item would inherit values it
                // does not set itself, such as the ordered quantities of the item before it.
                std::fill(row.begin(), row.end(), Value::null());
                const int idLabel = stockIds[m.Stock];
                // Every write to the row goes through here, so texts are cut to their column's
                // width and empty values become null.
                auto put = [&](int At, const Value& V) { row[static_cast<size_t>(At)] = fitted(V, t.widths[static_cast<size_t>(At)]); };
                put(t.idLabel, Value(idLabel));
                put(t.id, Value(idLabel));
                if (t.idRow >= 0) put(t.idRow, Value(m.IdRow));
                put(t.idCategory, s[2]);
                put(t.code, s[3]);
                put(t.barCode, s[4]);
                put(t.fullName, s[5]);
                // An ordered item takes the card's search name, an unordered
                // one its name, both in capitals.
                put(t.fullNameInd, Value(UpperCaseRus(m.Ordered() ? s[6].asString() : s[5].asString())));
                put(t.ed, s[7]);
                put(t.largeKoef, s[8]);
                put(t.recordFont, s[9]);
                put(t.recordColor, s[10]);
                put(t.koltek, s[1]);
                put(t.lastCena, s[static_cast<size_t>(lastCenaAt)]);
                for (int i = 0; i < nPrice; ++i)
                    if (priceAt[static_cast<size_t>(i)] >= 0) put(t.prices + i, s[static_cast<size_t>(priceAt[static_cast<size_t>(i)])]);
                for (size_t i = 0; i < LabelUserFields.size(); ++i)
                    if (userAt[i] >= 0) put(t.userFields + static_cast<int>(i), s[static_cast<size_t>(userAt[i])]);
                // Stock starts at 0 rather than null, so a customer with no stock row shows 0,
                // whereas the two order columns stay null. Font and colour start as the card's
                // own.
                for (size_t c = 0; c < Customers.size(); ++c) {
                    const int at = t.customers + static_cast<int>(c) * kCustomerColumns;
                    put(at + 2, Value(0.0));
                    put(at + 3, s[9]);
                    put(at + 4, s[10]);
                }
                while (own < customerStock.size() && customerStock[own].first < idLabel) ++own;
                // With stock rows for items 3, 5, 5 and 8, item 5 moves own to index 1 and k reads
                // indexes 1 and 2. As own stays at the item's first row, a further merged row of
                // the same item would find them again.
                for (size_t k = own; k < customerStock.size() && customerStock[k].first == idLabel; ++k)
                    for (int c : customersOfSection[customerStock[k].second.first])
                        put(t.customers + c * kCustomerColumns + 2, Value(customerStock[k].second.second));
                // After the stock, into columns the stock does not touch; the sum over all
                // customers goes to KolHandAll, 0 if nothing is ordered.
                const double total = putCustomerOrders(put, t.customers, Customers.size(), orders, m);
                put(t.kolHandAll, Value(total));
                statement->run(row);
                // Only ordered items enter the InsertDoc list, though unordered ones may have a
                // row in the table.
                if (m.Ordered()) insertDoc.push_back(idLabel);
            }
            local.commit();
        } catch (...) {
            // Takes back the rows but not the table, which stays behind empty. The exception goes
            // on to the caller, so this failure is not reported as false, and neither the indexes
            // nor the InsertDoc list are written.
            local.rollback();
            throw;
        }
    }
    // The merge may leave out stock rows, so the loop can end short of the maximum.
    progress.SetPosition(static_cast<int>(stockRows.size()));
    addTableIndexes(local, TableName);

    // This workstation's list of the analysed goods, for reports.
    if (InsertDocFlag) writeInsertDoc(shop_, insertDoc);
    return true;
}

// --------------------------------------------------- supplier-order planning

namespace {

// A goods value as the catalogue compares it: dates as "dd.mm.yyyy", empty
// for none.
std::string goodsText(const Value& V) {
    // An empty value compares as an empty text, so null and "" count as the same.
    if (V.isEmpty()) return {};
    // A fixed pattern, so the text does not depend on the workstation's date settings.
    if (const TDateTime* d = V.asDate()) return FormatDateTime("dd.mm.yyyy", *d);
    return V.asString();
}

} // namespace

bool TShopInvoicePlaner::FillSupplyTable() {
    TableName = "Invoice_" + NowFileStamp();
    InsertDocFlag = readInsertDocFlag(shop_);
    // Changes gathered by an earlier fill must not be offered together with the new ones.
    CatalogueChanges.clear();
    TqxSqlConnection& conn = shop_.Connection();

    // The supplier's catalogue: read whole before anything is made, its
    // lists checked against its header and the goods' columns again.
    std::unique_ptr<TPlannerCatalogue> catalogue;
    const std::set<std::string> labelColumns = LabelColumns(shop_);
    if (Catalogue.Use) {
        try {
            catalogue = std::make_unique<TPlannerCatalogue>(Catalogue);
            const std::string bad =
                CheckCatalogueSettings(Catalogue, catalogue->Table(), labelColumns, CatalogueUpdateTargets(shop_));
            // An empty text means the settings passed. Throwing brings a bad setting to the same
            // handler as a catalogue that cannot be read: the message is shown and no table has
            // been made yet.
            if (!bad.empty()) throw std::runtime_error(bad);
        } catch (const std::exception& e) {
            ShowError(e.what());
            return false;
        }
    }
    announce("Открытие запроса: Заказы");

    // The customers' open quantities per goods item, one line per customer.
    std::string ordersSql =
        "SELECT Label.Id AS IdLabel, Main.IdSpr1 AS IdSpr, \tMain.IdType1 AS IdType, "
        "Sum(Doc.Kol - Doc.KolInvoiceOut - Doc.KolNoActual) AS K "
        "FROM Main \t\tLEFT OUTER JOIN Doc ON Main.Id = Doc.IdDoc \t\tLEFT OUTER JOIN Label ON Doc.IdLabel = Label.Id "
        "WHERE Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND Main.IsInvoice = 1 AND \tMain.IdSpr2 = :IdSection AND "
        " Main.Status+0 > 0 AND Doc.Kol > Doc.KolNoactual + Doc.KolInvoiceOut ";
    // The period always applies here, and a hand-made choice of orders is not consulted. The query
    // selects IdSpr before IdType, the reverse of the shipment query, which matters where its rows
    // are read.
    TSqlParamValues ordersParams{{"Dat1", Value(Dat1)}, {"Dat2", Value(Dat2)}, {"IdSection", Value(IdSection)}};
    // Without customers the query covers the whole section, but its lines are dropped later for
    // want of customer columns, so the items count as unordered.
    if (!Customers.empty()) {
        ordersSql += " AND (";
        for (size_t i = 0; i < Customers.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            ordersSql += std::string(i ? " OR " : "") + " (Main.IdType1 = :CustType" + n + " AND Main.IdSpr1 = :CustSpr" +
                         n + ") ";
            ordersParams.emplace_back("CustType" + n, Value(Customers[i].IdType));
            ordersParams.emplace_back("CustSpr" + n, Value(Customers[i].IdSpr));
        }
        ordersSql += ")";
    }
    ordersSql += " GROUP BY Label.Id, Main.IdType1, Main.IdSpr1 ORDER BY Label.Id, Main.IdType1, Main.IdSpr1";

    // Returning here leaves the main database untouched. On success LabelUserFields and Assortment
    // are loaded, and the code below uses both.
    if (!CreateLocalTable(TableName)) return false;

    // Every card-index row of the section, also without stock, with the
    // goods card and the prices of the row's own group. The goods columns
    // the catalogue's lines compare and update come along.
    std::set<std::string> cenaColumns;
    for (const TCatalogueField& f : CatalogueFields(conn, "LABELCENA")) cenaColumns.insert(f.Name);
    const int dialect = conn.Attachment().dialect();
    std::string stockSql =
        "SELECT Kart.IdLabel, Kart.Koltek, Label.IdCategory, Label.Code, Label.BarCode, Label.FullName, "
        "Label.FullName_IND, Label.Ed, Label.LargeKoef";
    // Maps a goods column's capital name to its position in a stock row. It lets the catalogue ask
    // for goods values by name and keeps a column from being selected twice.
    std::map<std::string, int> goodsAt = {{"IDCATEGORY", 2}, {"CODE", 3},      {"BARCODE", 4}, {"FULLNAME", 5},
                                          {"FULLNAME_IND", 6}, {"ED", 7}, {"LARGEKOEF", 8}};
    // Nine fixed columns, at positions 0 to 8. Unlike the shipment query this one does not read
    // the card's font and colour, so those columns stay null.
    int nextColumn = 9;
    std::vector<int> userAt;
    for (const TPlannerUserField& f : LabelUserFields) {
        const bool present = labelColumns.count(f.Name) > 0;
        // A column already in the map is not selected again; the field then shares its position.
        // The counter and the SELECT text must always advance together.
        if (present && !goodsAt.count(f.Name)) {
            goodsAt[f.Name] = nextColumn++;
            stockSql += ", Label." + qx::db::sqlIdentifier(f.Name, dialect);
        }
        userAt.push_back(present ? goodsAt[f.Name] : -1);
    }
    if (catalogue)
        for (const auto* list : {&Catalogue.Compare, &Catalogue.Update})
            for (const std::string& line : CatalogueLines(*list)) {
                // Passed over are lines that name no goods column, columns already selected and
                // columns the goods table does not have. If a user field sits at 9 and an update
                // line names it too, both read position 9.
                const std::string goods = SplitCatalogueLine(line).Goods;
                if (goods.empty() || goodsAt.count(goods) || !labelColumns.count(goods)) continue;
                goodsAt[goods] = nextColumn++;
                stockSql += ", Label." + qx::db::sqlIdentifier(goods, dialect);
            }
    const int nPrice = shop_.NPrice;
    std::vector<int> priceAt;
    for (int i = 1; i <= nPrice; ++i) {
        const std::string name = "CENAPRICE" + std::to_string(i);
        const bool present = cenaColumns.count(name) > 0;
        priceAt.push_back(present ? nextColumn++ : -1);
        if (present) stockSql += ", LabelCena." + name;
    }
    const int lastCenaAt = nextColumn++;
    // Items without stock are wanted here, so there is no condition on KolTek.
    stockSql += ", LabelCena.LastCena_P"
                "\tFROM Kart "
                "\tLEFT OUTER JOIN Label ON Label.Id = Kart.IdLabel"
                "\tLEFT OUTER JOIN LabelCena ON LabelCena.IdLabel = Kart.IdLabel AND LabelCena.IdShop = Kart.IdShop "
                "\tWHERE Kart.IdSection = :IdSection"
                "\tORDER BY Kart.IdLabel";

    // One snapshot for the orders, the stock, the stock of the chosen
    // sections and the customers' own stock.
    std::map<int, std::vector<int>> customersOfSection;
    // As in the shipment fill, customers of different types with one id share that section's
    // stock.
    for (size_t i = 0; i < Customers.size(); ++i) customersOfSection[Customers[i].IdSpr].push_back(static_cast<int>(i));
    Rows orderRows, stockRows, ownRows, sectionRows;
    {
        qx::db::Attachment& att = conn.Attachment();
        qx::db::TransactionOptions options;
        options.readOnly = true;
        options.isolation = qx::db::TransactionOptions::Isolation::Snapshot;
        qx::db::Transaction tx(att, options);
        orderRows = fetchAll(att, tx, ordersSql, ordersParams);
        announce("Заполнение локальной таблицы рассчитанными данными");
        stockRows = fetchAll(att, tx, stockSql, {{"IdSection", Value(IdSection)}});
        // Summed over the chosen sections, one line per item. No sort is needed, as the result
        // goes into a map.
        if (!KolTek2Sections.empty()) {
            const TSqlCondition chosen = SQLWhereFromCommaString(joinedIds(KolTek2Sections), "Kart.IdSection", "Sect");
            sectionRows = fetchAll(att, tx,
                                   "SELECT Kart.IdLabel, Sum(Kart.KolTek) AS K FROM Kart WHERE " + chosen.Text +
                                       " GROUP BY Kart.IdLabel",
                                   chosen.Params);
        }
        if (!Customers.empty()) {
            std::vector<int> sections;
            for (const auto& [section, who] : customersOfSection) sections.push_back(section);
            const TSqlCondition own = SQLWhereFromCommaString(joinedIds(sections), "Kart.IdSection", "Customer");
            ownRows = fetchAll(att, tx,
                               "SELECT Kart.IdLabel, Kart.IdSection, Kart.KolTek FROM Kart WHERE " + own.Text +
                                   " ORDER BY Kart.IdLabel",
                               own.Params);
        }
        tx.commit();
    }
    TProgressForm& progress = Progress();
    progress.SetMaxValue(static_cast<int>(stockRows.size()));
    std::map<int, double> sectionStock;
    for (const auto& r : sectionRows)
        if (!r[0].isEmpty()) sectionStock[static_cast<int>(r[0].asInt64())] = r[1].isEmpty() ? 0.0 : r[1].asNumber();
    // Looked up by item instead of walked in step, so this fill does not depend on the order of
    // these rows.
    std::map<int, std::vector<std::pair<int, double>>> customerStock;  // item -> (section, stock)
    for (const auto& r : ownRows)
        if (!r[0].isEmpty())
            customerStock[static_cast<int>(r[0].asInt64())].push_back(
                {static_cast<int>(r[1].asInt64()), r[2].isEmpty() ? 0.0 : r[2].asNumber()});

    std::map<std::pair<int, int>, int> customerIndex;
    for (size_t i = 0; i < Customers.size(); ++i)
        customerIndex.emplace(std::make_pair(Customers[i].IdType, Customers[i].IdSpr), static_cast<int>(i));
    std::vector<TPlannerOrderLine> orders;
    orders.reserve(orderRows.size());
    for (const auto& r : orderRows) {
        if (r[0].isEmpty()) continue;
        // Column 2 is the type and column 1 the id; the key is (type, id), as in customerIndex.
        const auto c = customerIndex.find({static_cast<int>(r[2].asInt64()), static_cast<int>(r[1].asInt64())});
        if (c == customerIndex.end()) continue;
        orders.push_back({static_cast<int>(r[0].asInt64()), c->second, r[3].isEmpty() ? 0.0 : r[3].asNumber()});
    }
    std::vector<int> stockIds;
    stockIds.reserve(stockRows.size());
    // Must stay in step with stockRows, since m.Stock indexes both.
    for (const auto& r : stockRows) stockIds.push_back(static_cast<int>(r[0].asInt64()));
    // Every item of the section gets a row, ordered or not.
    const std::vector<TPlannerMergedRow> merged =
        MergePlannerCursors(stockIds, orders, Assortment ? &*Assortment : nullptr, false);

    const TableLayout t = layoutOf(*this, nPrice);
    // An empty name means no price is taken from the catalogue, and DBFCena_ stays null.
    const std::string priceField = UpperCaseRus(Trim(Catalogue.PriceField));
    qx::db::LocalDatabase& local = LocalDatabase();
    std::vector<int> insertDoc;
    {
        std::unique_ptr<qx::db::LocalDatabase::Repeated> statement = local.prepareRepeated(insertSql(TableName, t));
        local.startTransaction({TableName});
        try {
            std::vector<Value> row(t.columns.size());
            for (const TPlannerMergedRow& m : merged) {
                const std::vector<Value>& s = stockRows[m.Stock];
                progress.SetPosition(static_cast<int>(m.Stock) + 1);
                const int idLabel = stockIds[m.Stock];
                // Gives the current item's value of a goods column as text. A column that was not
                // selected gives an empty text instead of an error.
                const auto goods = [&](const std::string& Column) {
                    const auto at = goodsAt.find(Column);
                    return at == goodsAt.end() ? std::string() : goodsText(s[static_cast<size_t>(at->second)]);
                };
                // With the catalogue only the goods found in it are planned.
                int record = -1;
                // Without a catalogue record stays -1 and is never used, as its later uses stand
                // under the same test.
                if (catalogue) {
                    record = catalogue->Find(goods, goods("BARCODE"));
                    // Leaves before anything is written: an item not in the catalogue gets no row,
                    // its orders are not counted and it does not enter the InsertDoc list.
                    if (record < 0) continue;
                    // The differences are only collected during the fill. Changing the goods cards
                    // is left to ApplyCatalogueChanges.
                    for (TCatalogueChange& c : catalogue->Changes(record, idLabel, goods))
                        CatalogueChanges.push_back(std::move(c));
                }
                // Also clears what an earlier item left in the reused vector.
                std::fill(row.begin(), row.end(), Value::null());
                auto put = [&](int At, const Value& V) { row[static_cast<size_t>(At)] = fitted(V, t.widths[static_cast<size_t>(At)]); };
                put(t.idLabel, Value(idLabel));
                put(t.id, Value(idLabel));
                if (t.idRow >= 0) put(t.idRow, Value(m.IdRow));
                put(t.idCategory, s[2]);
                put(t.code, s[3]);
                put(t.barCode, s[4]);
                put(t.fullName, s[5]);
                put(t.fullNameInd, Value(UpperCaseRus(m.Ordered() ? s[6].asString() : s[5].asString())));
                put(t.ed, s[7]);
                put(t.largeKoef, s[8]);
                put(t.koltek, s[1]);
                put(t.lastCena, s[static_cast<size_t>(lastCenaAt)]);
                for (int i = 0; i < nPrice; ++i)
                    if (priceAt[static_cast<size_t>(i)] >= 0) put(t.prices + i, s[static_cast<size_t>(priceAt[static_cast<size_t>(i)])]);
                for (size_t i = 0; i < LabelUserFields.size(); ++i)
                    if (userAt[i] >= 0) put(t.userFields + static_cast<int>(i), s[static_cast<size_t>(userAt[i])]);
                // Null when no sections were chosen, 0 when they were chosen but do not hold the
                // item.
                if (!KolTek2Sections.empty()) {
                    const auto k = sectionStock.find(idLabel);
                    put(t.kolTek2, Value(k == sectionStock.end() ? 0.0 : k->second));
                }
                for (size_t c = 0; c < Customers.size(); ++c) put(t.customers + static_cast<int>(c) * kCustomerColumns + 2, Value(0.0));
                // Overwrites the zeros just set, for customers whose section has a stock row of
                // the item.
                if (const auto own = customerStock.find(idLabel); own != customerStock.end())
                    for (const auto& [section, kol] : own->second)
                        for (int c : customersOfSection[section]) put(t.customers + c * kCustomerColumns + 2, Value(kol));
                if (catalogue) {
                    // Column dbf + i belongs to DbfFieldsToShow[i], in the order layoutOf added
                    // them. The text is stored in capitals and cut to 80 characters.
                    for (size_t i = 0; i < DbfFieldsToShow.size(); ++i)
                        put(t.dbf + static_cast<int>(i), Value(UpperCaseRus(catalogue->Value(record, DbfFieldsToShow[i]))));
                    if (!priceField.empty()) put(t.dbfCena, Value(StrToMoney(catalogue->Value(record, priceField))));
                }
                // m also covers items without orders; for them both totals below become 0.
                const double total = putCustomerOrders(put, t.customers, Customers.size(), orders, m);
                // What is ordered from the supplier starts at what the
                // customers ordered.
                put(t.kolHandAll, Value(total));
                put(t.kolHandAll2, Value(total));
                statement->run(row);
                if (m.Ordered()) insertDoc.push_back(idLabel);
            }
            local.commit();
        } catch (...) {
            // As in the shipment fill, the empty table remains and the exception reaches the
            // caller.
            local.rollback();
            throw;
        }
    }
    // Items missing from the catalogue leave their rows uncounted at the end, so the bar is set to
    // full here.
    progress.SetPosition(static_cast<int>(stockRows.size()));
    addTableIndexes(local, TableName);
    if (InsertDocFlag) writeInsertDoc(shop_, insertDoc);
    return true;
}

bool TShopInvoicePlaner::ApplyCatalogueChanges(const std::vector<TCatalogueChange>& Changes, std::string& Error) {
    // The leading :: selects the free function; without it the name would mean this method. The
    // main database is changed first, and if that fails the working table is left as it was, with
    // Error handed to that function for the reason.
    if (!::ApplyCatalogueChanges(shop_, Changes, Error)) return false;
    // The plan shows the goods as they are now.
    if (TableName.empty() || !std::filesystem::exists(TableFile())) return true;
    // Must describe the table as it was created, so the planner's lists may not have changed since
    // the fill.
    const TableLayout t = layoutOf(*this, shop_.NPrice);
    qx::db::LocalDatabase& local = LocalDatabase();
    for (const TCatalogueChange& c : Changes) {
        // Holds no entry for a field the plan does not show, one for an ordinary field and two for
        // the goods name.
        std::vector<std::pair<int, Value>> sets;
        // Layout names are in mixed case and are compared in capitals, so "Code" matches a change
        // to CODE. An emptied field is stored as null, as in the fills.
        for (size_t i = 0; i < t.columns.size(); ++i)
            if (UpperCaseRus(t.columns[i].first) == c.Field)
                sets.push_back({static_cast<int>(i), fitted(c.New.empty() ? Value::null() : Value(c.New), t.widths[i])});
        // The capitalised name has to follow the name, or the row would keep its old place in the
        // window's order.
        if (c.Field == "FULLNAME")
            sets.push_back({t.fullNameInd, fitted(Value(UpperCaseRus(c.New)), t.widths[static_cast<size_t>(t.fullNameInd)])});
        // The column name comes from the layout and the values go in as parameters. An item
        // without a row in the plan matches nothing, and the update has no effect.
        for (const auto& [at, value] : sets) {
            qx::db::Params p;
            p.set("V", value);
            p.set("IdLabel", Value(c.IdLabel));
            local.execSql("UPDATE " + TableName + " SET " + t.columns[static_cast<size_t>(at)].first +
                              " = :V WHERE IdLabel = :IdLabel",
                          p);
        }
    }
    return true;
}
