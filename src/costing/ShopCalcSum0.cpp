/*
 * Calculates the cost price of goods, one group of accounting objects at a time, by FIFO layers,
 * period averages or batch averages. Run locks a group and passes it through calcGroupLocked to
 * CalcGroup, which deletes the old results, costs the goods of each method and finishes with the
 * production products met on the way. LoadLayers builds the opening and incoming layers for the
 * three methods; outgoing rows are then priced from them and written back. Named queries are
 * shared streams read forward, so they must be prepared before an item is costed, and goods must
 * be taken in ascending id order.
 */
#include "costing/ShopCalcSum0.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/IdList.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/script/Script.h"
#include "platform/db/DbError.h"
#include "platform/db/Firebird.h"
#include "platform/db/SqlText.h"
#include "platform/value/FieldText.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopKart.h"
#include "costing/ShopCalculation.h"
#include "ui/base/ProgressFormU.h"
#include "users/User.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace {

constexpr const char* kSection = "СЕБЕСТОИМОСТЬ";
constexpr const char* kScripts =
    "TableName=ListScripts;FieldId=Id;FieldName=Description;OrderBy=Name;FilterText=IdParent  >  0";

// Extra prices travel through TCalcValues as text, so this pattern sets their precision: two to
// five decimals, 1.5 becoming 1.50. Readers turn the text back into a number with StrToFloatSafe.
std::string num(double X) { return qx::db::formatNumber("0.00###", X); }

// The time of day is dropped, so that equality and range tests on document dates compare whole
// days.
qx::db::Value dateValue(TDateTime D) { return qx::db::Value::date(D, DatePart::Date); }

// A null column reads as 0. The skip loops rely on it: a row that an outer join left without an
// item counts as item 0, sorts below a real id and is passed over.
int intField(TcsViewQuery& Q, const char* Name) {
    const qx::db::Field& f = Q[Name];
    return f.isNull() ? 0 : f.asInteger();
}
// Null reads as 0.0, so an empty quantity, price or cost needs no test of its own; the callers
// treat it as nothing there.
double numField(TcsViewQuery& Q, const char* Name) {
    const qx::db::Field& f = Q[Name];
    return f.isNull() ? 0.0 : f.asFloat();
}

// Used mostly to ask whether a query text has a given parameter. It is a substring test without
// regard to case, so ":IdLabel" is also found inside ":IdLabelByBatch"; query texts that name the
// batch must therefore name the item as well, as the texts built below do.
bool textHas(const std::string& Text, const std::string& Part) {
    return UpperCaseRus(Text).find(UpperCaseRus(Part)) != std::string::npos;
}

} // namespace

// Layers are numbered from 1, so slot 0 is created here and stays unused; a count of 0 then means
// that no layer exists.
TShopCalcSum0::TShopCalcSum0(TShop* Shop) : shop_(Shop) { Layers.resize(1); }

// The order matters: the streams are destroyed before the read transaction they run in is ended.
// That transaction belongs to the streams, so its rollback does not touch the costs, which are
// written through statement() in other transactions.
TShopCalcSum0::~TShopCalcSum0() {
    if (progress_) progress_->Close();
    queries_.clear();
    if (streamsConnection_) streamsConnection_->RollbackTrans(streams_);
}

// An object given to the constructor wins over the program-wide MainShop. With neither there is no
// database to work on, so the call throws instead of returning a null reference.
TShop& TShopCalcSum0::shop() {
    TShop* s = shop_ ? shop_ : MainShop;
    if (!s) throw std::logic_error("the cost-price calculation needs the business object");
    return *s;
}

TqxSqlConnection& TShopCalcSum0::connection() { return shop().Connection(); }

// The two outlets are independent: a line goes to the log file, to the callback, to both, or
// nowhere when neither is set. ensureProtocolFile is what provides a file before an item is costed
// without either.
void TShopCalcSum0::protocol(const std::string& Line) {
    if (!ProtocolFileName.empty()) AppendToLog(ProtocolFileName, Line);
    if (Protocol) Protocol(Line);
}

// For conditions the user has to learn of. The line reaches the protocol in both modes, while an
// unattended run skips the dialog, which nobody would be there to close.
void TShopCalcSum0::message(const std::string& Text) {
    protocol(Text);
    if (!Unattended) ShowInfo(Text);
}

// The reference gives access to the stored function itself, so a caller can assign a factory that
// builds a derived calculation. Being a local static it exists from the first call on, whatever
// the order in which other units are initialised.
std::function<std::unique_ptr<TShopCalcSum0>(TShop&)>& CalcSum0Factory() {
    static std::function<std::unique_ptr<TShopCalcSum0>(TShop&)> factory;
    return factory;
}

// An empty factory means the calculation of this class; a factory that has been set decides by
// itself which object is made for the given Shop.
std::unique_ptr<TShopCalcSum0> MakeCalcSum0(TShop& Shop) {
    return CalcSum0Factory() ? CalcSum0Factory()(Shop) : std::make_unique<TShopCalcSum0>(&Shop);
}

// ------------------------------------------------------------ settings

void TShopCalcSum0::ReadSettings(TcsCommonSetting& Settings) {
    // Names are trimmed and upper-cased because later code compares them with "CENA" and looks
    // result columns up by them. A value of blanks falls back to the default, so the SQL builders
    // never get an empty column name from here.
    auto column = [&](const char* Key, const char* Default, const char* Caption) {
        std::string v;
        Settings.ReadString(kSection, Key, v, Default, Caption);
        v = UpperCaseRus(Trim(v));
        return v.empty() ? std::string(Default) : v;
    };
    FIELD_CENA_IN = column("FIELD_CENA_IN", "CENA", "Поле  в  приходных  документах  для  расчета  себестоимости");
    // The number of decimals that Step and RoundSeb work with. It shapes the written costs and
    // also the decision whether a row has changed enough to be written again.
    ROUND_CENA_SEB = Settings.ReadInteger(kSection, "ROUND_CENA_SEB", 2, "Точность  округления  себестоимости");
    UseCommandLine = Settings.ReadBool(kSection, "UseCommandLine", true, "Разрешен  вызов  из  командной  строки");
    UseCalculation =
        Settings.ReadBool(kSection, "UseCalculation", true, "Рассчитывать  себестоимость  по  продуктам  производства");
    FieldSummaSebIn = column("FieldSummaSebIn", "SUMMASEB",
                             "Поле  в  приходных  документах  для  записи  суммы  себестоимости");
    FieldSummaSebOut = column("FieldSummaSebOut", "SUMMASEB",
                              "Поле  в  расходных  документах  для  записи  суммы  себестоимости");
    UseIdRowIn0 = Settings.ReadBool(kSection, "UseIdRowIn0", false, "Использовать  IDROWIN0");
    CalcFifoBySection =
        Settings.ReadBool(kSection, "CalcFifoBySection", false, "Рассчитывать  себестоимость  ФИФО  по  секциям");
    std::vector<std::string> list;
    Settings.ReadMemo(kSection, "List_FIELDCENA", list,
                      "Дополнительный  список  цен  для  расчета  себестоимости  (ФИФО)");
    List_FIELDCENA.clear();
    // Blank lines are skipped. Each name left adds a column to the generated SELECT, INSERT and
    // UPDATE texts, and checkFields then demands it in Doc, DocByBatch and CalcSum0, and with the
    // ending _P0 in LabelCena.
    for (const std::string& line : list) {
        const std::string f = UpperCaseRus(Trim(line));
        if (!f.empty()) List_FIELDCENA.push_back(f);
    }
    IDSCRIPT1 = Settings.ReadTableValue(
        kSection, "IDSCRIPT1", kScripts, 0,
        "Скрипт,  вызываемый  перед  расчетом  себестоимости  по  каждой  группе  объектов  учета  ");
    IDSCRIPT2 = Settings.ReadTableValue(kSection, "IDSCRIPT2", kScripts, 0,
                                        "Скрипт,  вызываемый  после  расчета  себестоимости  по  каждому  товару  ");
    IDSCRIPT3 = Settings.ReadTableValue(
        kSection, "IDSCRIPT3", kScripts, 0,
        "Скрипт,  вызываемый  перед  расчетом  себестоимости  по  продуктам  производства");
    IDSCRIPT4 = Settings.ReadTableValue(
        kSection, "IDSCRIPT4", kScripts, 0,
        "Скрипт,  вызываемый  после  расчета  себестоимости  по  каждой  группе  объектов  учета  ");
    // The map is built anew on each reading, so a group deleted from Shops does not keep its old
    // date. Rows of documents dated before their group's date are left as they are by
    // UpdateInRowCost and UpdateOutRowCost.
    dateActual_.clear();
    // The settings' own database: the documents read the settings without
    // a business object.
    const TSelectedRows shops = SelectRows(Settings.DatabaseName, "SELECT Id, Name FROM Shops ORDER BY Id");
    for (size_t i = 0; i < shops.Rows.size(); ++i) {
        const int id = static_cast<int>(shops.Field(i, "ID").asIntOr(0));
        dateActual_[id] = Settings.ReadDate(kSection, "DateActual_" + std::to_string(id), TDateTime::fromDate(2000, 1, 1),
                                            "Дата  актуальности  <" + Trim(shops.Field(i, "NAME").asString()) + ">");
    }
    // Costing by sections is switched off in this object when production or batch accounting is in
    // use. CalcGroup reads the settings again for each group, so the test is repeated there;
    // BatchAccounting must have its value before the settings are read, which Run sees to.
    if (CalcFifoBySection && (UseCalculation || BatchAccounting)) {
        ShowWarning("В текущей версии запрещен расчет себестоимости по методике ФИФО в разрезе секций в случае работы с производством или партионным учетом");
        CalcFifoBySection = false;
    }
}

// The groups are calculated in the order of the returned list, which matters when goods pass from
// one group to another: the receiving group reads costs and matches that the sending group wrote.
std::string TShopCalcSum0::GetShopsOrder(TcsCommonSetting& Settings) {
    std::string order;
    Settings.ReadTableSet(kSection, "SHOPS", order, "TableName=Shops;FieldId=Id;FieldName=Name", "",
                          "Порядок  расчета  себестоимости  по  группам  объектов  учета  ТМЦ");
    order = Trim(order);
    // The text is parsed just to see whether it holds an id at all; a list such as "3,1,2" is
    // returned as it was entered, with its order kept.
    if (!IdList::Parse(order).Empty()) return order;
    // An enterprise that has not set an order yet (one group, as a new one
    // has) calculates its groups as they were made.
    const TSelectedRows shops = SelectRows(Settings.DatabaseName, "SELECT Id FROM Shops WHERE Id > 0 ORDER BY Id");
    IdList all;
    for (const auto& row : shops.Rows) all.Add(row.at(0).asIntOr(0));
    return all.Joined();
}

// The smallest difference the rounding can show: 0.01 for two decimals, 0.001 for three, and 1
// when prices are rounded to whole units.
double TShopCalcSum0::Step() const { return ROUND_CENA_SEB > 0 ? std::pow(10.0, -ROUND_CENA_SEB) : 1.0; }

// With two decimals 12.346 becomes 12.35. From six decimals on values pass through unrounded, and
// so do infinities and NaN, which have no digits to round.
double TShopCalcSum0::RoundSeb(double X) const {
    if (ROUND_CENA_SEB >= 6 || !std::isfinite(X)) return X;
    return RoundToDigits(ROUND_CENA_SEB, X);
}

// A change of a whole step is a change: the rounded values are compared
// (half a step absorbs the binary noise of the doubles).
bool TShopCalcSum0::PriceDiffers(double A, double B) const {
    // With two decimals 10.001 and 10.004 both round to 10.00 and count as equal, while 10.00 and
    // 10.01 lie 0.01 apart, more than the limit of 0.005, and count as different. Rows whose cost
    // has not changed are spared an UPDATE this way.
    return std::fabs(RoundSeb(A) - RoundSeb(B)) > Step() / 2;
}

// ------------------------------------------------------------ maps

std::string TShopCalcSum0::GetGroupObjects(int IdShop) {
    // Returns the group's objects with goods rows as a list with a closing comma, such as "3,7,".
    // A group without such objects gives an empty string, which the callers test before costing.
    // The answer, the empty one included, is kept for the life of the calculation object.
    auto it = groupObjects_.find(IdShop);
    if (it != groupObjects_.end()) return it->second;
    const TSelectedRows r = SelectRows(shop().DatabaseName(),
                                       "SELECT Id FROM Type_oper WHERE has_row = 1 AND IdShop = :IdShop ORDER BY Id",
                                       {{"IdShop", qx::db::Value(IdShop)}});
    std::string list;
    for (const auto& row : r.Rows) list += std::to_string(row.at(0).asIntOr(0)) + ",";
    return groupObjects_[IdShop] = list;
}

// Tells a movement inside a group from one that crosses its border. An object without goods rows
// is not in the map and gives 0, so it differs from the objects of a real group, while two such
// objects compare as equal. The map is read once.
int TShopCalcSum0::GroupOfObject(int IdTypeOper) {
    if (!objectGroupLoaded_) {
        const TSelectedRows r = SelectRows(shop().DatabaseName(), "SELECT Id, IdShop FROM type_oper WHERE Has_row = 1");
        for (const auto& row : r.Rows)
            objectGroup_[static_cast<int>(row.at(0).asIntOr(0))] = static_cast<int>(row.at(1).asIntOr(0));
        objectGroupLoaded_ = true;
    }
    auto it = objectGroup_.find(IdTypeOper);
    return it == objectGroup_.end() ? 0 : it->second;
}

// The first element is the group's id and the sections start at index 1, so callers loop from 1.
// The result refers to a member that the next call may overwrite; costFifoGoods therefore copies
// it.
const std::vector<int>& TShopCalcSum0::BuildSections(int IdShop) {
    if (!CalcFifoBySection) {
        // Without costing by sections one pass over the goods is enough, and section 0 stands for
        // it.
        sections_ = {IdShop, 0};
        return sections_;
    }
    // A kept list serves the same group again unless it has two elements: that could be the form
    // {group, 0} from costing without sections, which cannot be told from a group with one
    // section, so it is read again.
    if (!sections_.empty() && sections_.front() == IdShop && sections_.size() != 2) return sections_;
    sections_ = {IdShop};
    const TSelectedRows r = SelectRows(shop().DatabaseName(),
                                       "SELECT  CommonSpr.Id  "
                                       "FROM  Type_oper  LEFT  OUTER  JOIN  CommonSpr  ON  CommonSpr.Id_Type  =  "
                                       "Type_oper.Type_spr "
                                       "WHERE  Type_oper.IdShop = :IdShop  AND  Type_oper.has_row=1  AND  CommonSpr.Id  >  0 "
                                       "GROUP  BY  CommonSpr.Id",
                                       {{"IdShop", qx::db::Value(IdShop)}});
    for (const auto& row : r.Rows) sections_.push_back(static_cast<int>(row.at(0).asIntOr(0)));
    return sections_;
}

// A group without a date of its own gets the same early default that ReadSettings uses, so it
// behaves alike whether or not the settings have been read.
TDateTime TShopCalcSum0::GetDateActual(int IdShop) const {
    auto it = dateActual_.find(IdShop);
    return it == dateActual_.end() ? TDateTime::fromDate(2000, 1, 1) : it->second;
}

// The flag is tested and not the map's size, so that an empty table is not queried again for each
// item.
void TShopCalcSum0::LoadMovesKinds() {
    if (movesLoaded_) return;
    const TSelectedRows r = SelectRows(shop().DatabaseName(), "SELECT Id, TypeCenaInSeb FROM Moves ORDER BY Id");
    for (const auto& row : r.Rows)
        movesKinds_[static_cast<int>(row.at(0).asIntOr(0))] = static_cast<int>(row.at(1).asIntOr(0));
    movesLoaded_ = true;
}

// An unknown kind gives 0, which leads LoadLayers to its default branch: the cost already stored
// in the row is taken as it stands.
int TShopCalcSum0::TypeCenaInSeb(int IdMoves) {
    LoadMovesKinds();
    auto it = movesKinds_.find(IdMoves);
    return it == movesKinds_.end() ? 0 : it->second;
}

// The kinds whose receipts carry a price of their own: 1, priced from the document, and 3, priced
// by the production stage. GetBackPrice searches among these alone, so a return is not priced from
// another return.
std::string TShopCalcSum0::GetPurchaseMoves() {
    if (!purchaseLoaded_) {
        const TSelectedRows r = SelectRows(shop().DatabaseName(),
                                           "SELECT Id FROM Moves WHERE TypeCenaInSeb = 1 OR TypeCenaInSeb = 3 ORDER BY Id");
        for (const auto& row : r.Rows) purchaseMoves_ += std::to_string(row.at(0).asIntOr(0)) + ",  ";
        purchaseLoaded_ = true;
    }
    return purchaseMoves_;
}

// Keeps the last item asked for, since the steps of one item ask for it repeatedly. Id 0 is never
// answered from memory, and an item that is not found comes back with Id 0 and empty names, so the
// protocol lines still print and the next call looks again.
TCalcLabelInfo TShopCalcSum0::GetLabelInfo(int IdLabel) {
    if (label_.Id == IdLabel && IdLabel != 0) return label_;
    label_ = {};
    const TSelectedRows r =
        SelectRows(shop().DatabaseName(),
                   "SELECT ID, CODE, FULLNAME, IDDIRECTCosting, IdStandartCosting FROM Label Where ID = :ID",
                   {{"ID", qx::db::Value(IdLabel)}});
    if (r.Empty()) return label_;
    label_.Id = IdLabel;
    label_.Code = Trim(r.Field(0, "CODE").asString());
    label_.FullName = Trim(r.Field(0, "FULLNAME").asString());
    label_.IdDirectCosting = static_cast<int>(r.Field(0, "IDDIRECTCOSTING").asIntOr(0));
    label_.IdStandartCosting = static_cast<int>(r.Field(0, "IDSTANDARTCOSTING").asIntOr(0));
    return label_;
}

// extraCosts_ has three states: below 0 not asked yet, 0 no, 1 yes. Without a cost kind marked
// MakeLabelSeb, LoadLayers is spared a query of the document's extra costs for each purchase row.
bool TShopCalcSum0::HasExtraCosts() {
    if (extraCosts_ < 0)
        extraCosts_ = SelectOneValue(shop().DatabaseName(), "SELECT COUNT(*) AS Cnt FROM Zatrat WHERE MakeLabelSeb = 1")
                                  .asIntOr(0) > 0
                          ? 1
                          : 0;
    return extraCosts_ > 0;
}

// A group may take its purchase price from a column of its own; an empty one falls back to
// FIELD_CENA_IN. Run empties this memory at its start, so a column changed between two runs of the
// same object is noticed.
std::string TShopCalcSum0::PriceFieldOf(int IdShop) {
    if (const auto it = priceFields_.find(IdShop); it != priceFields_.end()) return it->second;
    const std::string own = UpperCaseRus(Trim(
        SelectOneValue(shop().DatabaseName(), "SELECT FieldCenaInForSeb FROM Shops WHERE Id = :Id",
                       {{"Id", qx::db::Value(IdShop)}})
            .asString()));
    return priceFields_[IdShop] = own.empty() ? FIELD_CENA_IN : own;
}

// The business object's card file is used when it has one; otherwise a private one is made on
// first need and kept, because building it again for each item would repeat the work.
TShopKart& TShopCalcSum0::kart() {
    if (shop().ShopKart) return *shop().ShopKart;
    if (!ownKart_) ownKart_ = std::make_unique<TShopKart>(shop());
    return *ownKart_;
}

// Loads the opening quantities of the group's cards in one go, and LoadLayers looks items up here
// instead of querying the card of each. It must be built for the group being costed: LoadLayers
// ignores it when the group differs.
TShopCalcSum0::GroupOpenings::GroupOpenings(TShopCalcSum0& Calc, int IdShop) : calc(Calc) {
    calc.cardOpenings_ = CardOpenings{IdShop, calc.kart().GetKol0ByShopOfEveryLabel(IdShop)};
}

// ------------------------------------------------------------ named queries

TcsViewQuery& TShopCalcSum0::Query(const std::string& Name) {
    // A name met for the first time gives an empty query already tied to the streams' transaction;
    // its text comes later through setText. The first call also starts that one transaction, which
    // the named queries share so that stock, receipts and sales are read alike.
    auto& q = queries_[Name];
    if (!q) {
        q = std::make_unique<TcsViewQuery>();
        q->SetSQLConnection(&connection());
        // The streams read one state of the database, in a read transaction
        // of their own that the commits of the calculation's writes leave
        // open.
        q->IsRestrictAutoTransaction = true;
        if (!streamsConnection_) {
            connection().FillTransDesc(true, streams_);
            connection().StartTrans(streams_);
            streamsConnection_ = &connection();
        }
        // Queries made while an exclusive group is running join its transaction from the start,
        // the same one joinStreams gave to the older queries.
        q->JoinTransactionLevel = static_cast<int16_t>(streamsJoin_ ? streamsJoin_ : streams_.TransactionID);
    }
    return *q;
}

// With an id the streams move into that transaction, and so read what it has written but not
// committed; with 0 they return to their own. Each query is closed first, since an open cursor
// belongs to the transaction it was opened in, and has to be opened and positioned again
// afterwards.
void TShopCalcSum0::joinStreams(uint32_t TransactionId) {
    // The streams' own transaction is started even if no query exists yet, because its id is
    // needed for the return with 0.
    if (!streamsConnection_) {
        connection().FillTransDesc(true, streams_);
        connection().StartTrans(streams_);
        streamsConnection_ = &connection();
    }
    streamsJoin_ = TransactionId;
    for (auto& [name, q] : queries_) {
        q->close();
        q->JoinTransactionLevel = static_cast<int16_t>(TransactionId ? TransactionId : streams_.TransactionID);
    }
}

// Returns true when the text is new: the query is then closed and its caller sets the values that
// stay fixed for this text, such as MinKol. An unchanged text leaves the query open at its current
// row, which is what lets one stream serve many items in turn.
bool TShopCalcSum0::setText(const std::string& Name, const std::string& Text,
                            std::vector<std::pair<std::string, qx::db::Value>> Params) {
    TcsViewQuery& q = Query(Name);
    if (UpperCaseRus(q.SQLText()) == UpperCaseRus(Text)) return false;
    q.close();
    q.SetSQL(Text);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    queryParams_[Name] = std::move(Params);
    return true;
}

// One query name carries different texts, for a group, an item or a batch, so a parameter the
// current text does not have is passed over. The query must be closed or about to be reopened for
// a new value to take effect.
void TShopCalcSum0::setParam(TcsViewQuery& Q, const std::string& Name, const qx::db::Value& V) {
    if (!textHas(Q.SQLText(), ":" + Name)) return;
    Q.ParamByName(Name) = V;
}

// An open stream is left where it stands; opening it again would send it back to its first row.
void TShopCalcSum0::openStream(TcsViewQuery& Q) {
    if (!Q.active()) Q.open();
}

// The column names come from the settings and end up in SQL texts, so they are checked against the
// catalogue first, and a name that is not a plain identifier counts as missing without a query.
// Both answers are remembered under "TABLE.COLUMN".
bool TShopCalcSum0::hasColumn(const std::string& Table, const std::string& Column) {
    const std::string key = UpperCaseRus(Table) + "." + UpperCaseRus(Column);
    auto it = columns_.find(key);
    if (it != columns_.end()) return it->second;
    bool found = false;
    if (qx::db::isPlainIdentifier(Column))
        for (const TCatalogueField& f : CatalogueFields(connection(), Table))
            if (UpperCaseRus(f.Name) == UpperCaseRus(Column)) found = true;
    return columns_[key] = found;
}

// Runs before the stream texts are built, so a column that is missing ends as a readable protocol
// line and a refusal rather than a database error in the middle of a group. It stops at the first
// one missing.
bool TShopCalcSum0::checkFields(int IdShop) {
    std::vector<std::pair<std::string, std::string>> need;  // column, table
    const std::string price = PriceFieldOf(IdShop);
    need.push_back({price, "Doc"});
    // Both tables need the two sum columns, because costs are written to Doc for ordinary rows and
    // to DocByBatch for batch rows.
    for (const char* t : {"Doc", "DocByBatch"}) {
        need.push_back({FieldSummaSebIn, t});
        need.push_back({FieldSummaSebOut, t});
    }
    for (const std::string& f : List_FIELDCENA) {
        for (const char* t : {"Doc", "DocByBatch", "CalcSum0"}) need.push_back({f, t});
        need.push_back({f + "_P0", "LabelCena"});
    }
    for (const auto& [column, table] : need)
        if (!hasColumn(table, column)) {
            protocol("Поле " + column + " не найдено в таблице " + table);
            return false;
        }
    return true;
}

// The short forms prepare FIFO without a batch. As in the long form, IdLabel 0 asks for one stream
// over the goods of the group and a positive id for the rows of that item.
void TShopCalcSum0::PrepareDocQueries(int IdShop, int IdLabel) { PrepareDocQueries(IdShop, IdLabel, Fifo, 0); }
void TShopCalcSum0::PrepareRestQueries(int IdShop, int IdLabel) { PrepareRestQueries(IdShop, IdLabel, Fifo, 0); }

namespace {

std::string noObjectsLine(int IdShop) {
    return "Ошибка при расчете себестоимости: Попытка рассчитать себестоимость по группе объектов ТМЦ, которая не привязана ни к одному из объектов учета ТМЦ (IdShop=" +
           std::to_string(IdShop) + ")";
}

} // namespace

// Builds CalcSum0_FQ_Doc, the outgoing rows in the order they are to be costed. With item 0 the
// rows of the group come sorted by item or batch, and the callers walk through them; with an item
// the text has :IdLabel and is reopened for each one. False means that a configured column is
// missing.
bool TShopCalcSum0::PrepareDocQueries(int IdShop, int IdLabel, int Method, int IdLabelByBatch) {
    const std::string objects = GetGroupObjects(IdShop);
    if (objects.empty()) protocol(noObjectsLine(IdShop));
    if (!checkFields(IdShop)) return false;
    const std::string price = PriceFieldOf(IdShop);
    const std::string out = qx::db::sqlIdentifier(FieldSummaSebOut);
    // This query is not opened as a stream: LoadLayers takes its text and runs it for each
    // purchase document. When the group's price column is not CENA, the extra costs are summed
    // less SummaNDS.
    setText("CalcSum0_FQ_Zatrat_Doc",
            std::string(price != "CENA" ? "SELECT SUM(Doc_Z.Summa - Doc_Z.SummaNDS) AS s_z\n"
                                        : "SELECT SUM(Doc_Z.Summa) AS s_z\n") +
                "FROM Doc_Z, Zatrat\n"
                "WHERE Doc_Z.IdDoc = :IdDoc AND Doc_Z.IdZatrat = Zatrat.Id AND\n"
                "  Zatrat.MakeLabelSeb = 1");
    // In batch mode quantity, cost and IdRow come from DocByBatch instead of Doc. The later UPDATE
    // must address the same table, so the ByBatch flag passed with IdRow has to agree with this
    // choice.
    const bool batch = Method == BatchAverage;
    std::string s = "SELECT main.id AS iddoc, main.datedoc, main.IdType1, main.IdType2, main.IdSpr1, main.IdSpr2,\n"
                    "  main.summa AS summaDoc, main.sumZ AS summaDocZ, doc.summa, Doc.SummaNP, Main.TypeMove,\n"
                    "  doc.IdLabel, doc.cena,\n";
    if (batch)
        s += "  DocByBatch.IdLabelByBatch, DocByBatch.kol, DocByBatch.Id AS IdRow, DocByBatch.cenaSeb, DocByBatch." +
             out + " AS summaSeb,\n";
    else
        s += "  doc.kol, doc.Id AS IdRow, doc.cenaSeb, doc." + out + " AS summaSeb,\n";
    s += "  Main.NDoc, Main.IdMoves, Doc.KolOutSeb\n";
    if (batch && IdLabelByBatch > 0)
        s += "FROM (DocByBatch left outer join Doc on DocByBatch.IdRowDoc = Doc.Id)\n"
             "left outer join main on Main.Id = Doc.iddoc\n"
             "WHERE DocByBatch.IdLabelByBatch = :IdLabelByBatch AND Doc.IdLabel = :IdLabel AND\n";
    else if (batch)
        s += "FROM (Main left outer join Doc on Doc.iddoc = Main.Id)\n"
             "left outer join DocByBatch on DocByBatch.IdRowdoc = Doc.Id\n"
             "WHERE\n";
    else if (IdLabel == 0)
        s += "FROM Main left outer join Doc on Doc.iddoc = Main.Id\n"
             "WHERE\n";
    else
        s += "FROM doc left outer join main on Main.Id = Doc.iddoc\n"
             "WHERE Doc.IdLabel = :IdLabel AND\n";
    s += "  main.datedoc >= :dat1 AND main.datedoc <= :dat2 AND\n";
    const TSqlCondition cond = SQLWhereFromCommaString(objects, "Main.IdType2", "Obj");
    if (!cond.Empty()) s += "  " + cond.Text + " AND\n";
    // With sections the stream holds the sales of one section, so positionOutStream closes it and
    // opens it again whenever the section changes.
    if (CalcFifoBySection && Method == Fifo) s += "  main.IdSpr2 = :IdSection AND\n";
    // Adding 0 to a column keeps Firebird from using an index on it, which leaves the choice to
    // the more selective conditions on item and date. The lower limit on the quantity also
    // guarantees that costItem can divide by it.
    s += "  main.status+0 > 0 AND\n"
         "  Main.IsInvoice+0 = 0 AND doc.kol > :MinKol\n";
    // The row's id last: rows of one document (one item on several rows)
    // come in one order every run, so a run repeated over the same data
    // gives every row the same cost.
    if (batch)
        s += "ORDER BY DocByBatch.IdLabelByBatch, main.datedoc, Main.NDoc, Main.Id, DocByBatch.Id";
    else if (IdLabel > 0)
        s += "ORDER BY main.datedoc, Main.NDoc, Main.Id, Doc.Id";
    else
        s += "ORDER BY Doc.IdLabel, main.datedoc, Main.NDoc, Main.Id, Doc.Id";
    if (setText("CalcSum0_FQ_Doc", s, cond.Params)) Query("CalcSum0_FQ_Doc").ParamByName("MinKol") = 0.000001;
    return true;
}

// Prepares what LoadLayers reads: the consumed part of the opening stock, the closing balances of
// earlier periods, the incoming rows and, if configured, the links of transfers to their first
// receipts. The same arguments as for PrepareDocQueries are expected, so that both streams go
// through the goods in step.
bool TShopCalcSum0::PrepareRestQueries(int IdShop, int IdLabel, int Method, int IdLabelByBatch) {
    const std::string objects = GetGroupObjects(IdShop);
    if (objects.empty()) {
        protocol(noObjectsLine(IdShop));
        return false;
    }
    if (!checkFields(IdShop)) return false;
    const bool group = IdLabel == 0;
    // Sums what kept match records have already taken from the opening stock. Such records are
    // known by an incoming date one day before the trade period, the same date cardOpening in
    // LoadLayers gives to the opening layer.
    std::string s = std::string("SELECT ") + (group ? "IdLabel, " : "") + "SUM(kol) AS Kol0 FROM CalcSum0\nWHERE" +
                    (group ? "" : " IdLabel = :IdLabel AND") + " DateDocIn = :Dat AND IdShop = :IdShop" +
                    (group ? "\nGROUP BY IdLabel\nORDER BY IdLabel" : "");
    if (setText("CalcSum0_Q_CalcSum0_ost", s))
        Query("CalcSum0_Q_CalcSum0_ost").ParamByName("Dat") = dateValue(shop().MinDate - 1);
    // The opening of an average period: the latest closing balance before
    // its start (a period that was not calculated does not lose the stock).
    setText("CalcSum0_FQ_LastCalcCenaForSeb1",
            "SELECT FIRST 1 * FROM CalcSum1\n"
            "WHERE IdLabel = :IdLabel AND COALESCE(IdLabelByBatch, 0) = 0 AND IdShop = :IdShop AND DateCalc < :DateCalc\n"
            "ORDER BY DateCalc DESC");
    // The batch form of the query above: the latest closing balance of one batch of the item
    // before the period starts.
    setText("CalcSum0_FQ_LastCalcCenaForSeb2",
            "SELECT FIRST 1 * FROM CalcSum1\n"
            "WHERE IdLabel = :IdLabel AND IdLabelByBatch = :IdLabelByBatch AND IdShop = :IdShop AND DateCalc < :DateCalc\n"
            "ORDER BY DateCalc DESC");
    const TSqlCondition type1 = SQLWhereFromCommaString(objects, "Main.IdType1", "Obj");
    // A transfer is one document row, outgoing for one group and incoming for the other. Joining
    // CalcSum0 by IdRowOut finds the receipt rows it was matched with in the sending group, and
    // c2_kol tells how much of each part has been consumed since from the received row.
    if (UseIdRowIn0) {
        s = "SELECT main.id AS iddoc, main.datedoc, main.IdType1, main.IdType2, main.IdSpr1, main.IdSpr2,\n"
            "  main.summa AS summaDoc, main.sumZ AS summaDocZ, doc.summa, Doc.KolOutSeb, Main.IdMoves, Main.NDoc,\n"
            "  doc.IdLabel, doc.kol, doc.cena, doc.Id AS IdRow, doc.cenaSeb,\n"
            "  c1.Kol as CalcSum0_Kol, c1.IdRowOut as CalcSum0_IdRowOut, c1.IdRowIn as CalcSum0_IdRowIn,\n"
            "  (select sum(c2.kol) from CalcSum0 c2 where c2.IdRowIn0 = c1.IdRowIn and c2.IdRowIn = c1.IdRowOut) as "
            "c2_kol\n";
        s += group ? "FROM Main left outer join Doc on doc.iddoc = main.id\n"
                     "  left outer join calcsum0 c1 on c1.IdRowOut = doc.id\n"
                     "WHERE\n"
                   : "FROM doc left outer join main on doc.iddoc = main.id\n"
                     "  left outer join calcsum0 c1 on c1.IdRowOut = doc.id\n"
                     "WHERE Doc.IdLabel = :IdLabel AND\n";
        s += "  main.datedoc >= :dat1 AND main.datedoc <= :dat2 AND\n  " + type1.Text +
             " AND\n"
             "  Main.IdType2 <> Main.IdType1 AND\n"
             "  main.status+0 > 0 AND Main.IsInvoice+0 = 0\n";
        s += group ? "ORDER BY Doc.IdLabel, c1.IdRowOut, Doc.Id, c1.Id"
                   : "ORDER BY Main.DateDoc, Main.NDoc, Main.Id, Doc.Id, c1.Id";
        setText("CalcSum0_FQ_InIdRowIn0", s, type1.Params);
    }
    const std::string price = PriceFieldOf(IdShop);
    const std::string in = qx::db::sqlIdentifier(FieldSummaSebIn);
    std::string extra;
    // CENA is in the column list already; another price column has to be added, since LoadLayers
    // reads the purchase price by that name.
    if (!price.empty() && price != "CENA") extra += "  , Doc." + qx::db::sqlIdentifier(price) + "\n";
    for (const std::string& f : List_FIELDCENA) extra += "  , Doc." + qx::db::sqlIdentifier(f) + "\n";
    if (Method == BatchAverage && BatchAccounting) {
        s = "SELECT main.id AS iddoc, main.datedoc, main.IdType1, main.IdType2, main.IdSpr1, main.IdSpr2,\n"
            "  main.summa AS summaDoc, main.sumZ AS summaDocZ, doc.summa, Main.IdMoves, Main.NDoc,\n"
            "  doc.IdLabel, DocByBatch.IdLabelByBatch, docByBatch.kol, DocByBatch.Id AS IdRow, doc.cena, "
            "DocByBatch.cenaSeb, DocByBatch." +
            in + " as summaSeb\n" + extra;
        s += IdLabelByBatch > 0
                 ? "FROM (DocByBatch left outer join Doc on DocByBatch.IdRowDoc = Doc.Id)\n"
                   "left outer join main on Doc.iddoc = main.id\n"
                   "WHERE DocByBatch.IdLabel = :IdLabel AND DocByBatch.IdLabelByBatch = :IdLabelByBatch AND\n"
                 : "FROM (Main left outer join Doc on doc.iddoc = main.id)\n"
                   "left outer join DocByBatch on DocByBatch.idRowdoc = Doc.id\n"
                   "WHERE\n";
        // A batch row counts as a receipt when its section is the receiving one, IdSpr1. A
        // document row can have batch rows for more than one section, and those of the other side
        // must not add stock here.
        s += "  main.datedoc >= :dat1 AND main.datedoc <= :dat2 AND DocByBatch.IdSection = Main.IdSpr1 AND\n  " +
             type1.Text +
             " AND\n"
             "  Main.IdType2 <> Main.IdType1 AND\n"
             "  main.status+0 > 0 AND Main.IsInvoice+0 = 0 AND DocByBatch.kol > :MinKol\n";
        s += IdLabelByBatch > 0 ? "ORDER BY Main.DateDoc, Main.NDoc, Main.Id, DocByBatch.Id"
                                : "ORDER BY DocByBatch.IdLabelByBatch, Main.DateDoc, Main.NDoc, Main.Id, DocByBatch.Id";
    } else {
        s = "SELECT main.id AS iddoc, main.datedoc, main.IdType1, main.IdType2, main.IdSpr1, main.IdSpr2,\n"
            "  main.summa AS summaDoc, main.sumZ AS summaDocZ, doc.summa, Doc.KolOutSeb, Main.IdMoves, Main.NDoc,\n"
            "  doc.IdLabel, doc.kol, doc.cena, doc.Id AS IdRow, doc.cenaSeb, doc." +
            in + " as summaSeb\n" + extra;
        s += group ? "FROM Main left outer join Doc on doc.iddoc = main.id\n"
                     "WHERE\n"
                   : "FROM doc left outer join main on doc.iddoc = main.id\n"
                     "WHERE Doc.IdLabel = :IdLabel AND\n";
        s += "  main.datedoc >= :dat1 AND main.datedoc <= :dat2 AND\n  " + type1.Text + " AND\n";
        // By sections a movement between two sections of one object is a receipt for the second
        // one, so the receiving section is the filter. Otherwise movements within one object are
        // left out, as they bring nothing new.
        s += CalcFifoBySection && Method == Fifo ? "  Main.IdSpr1 = :IdSection AND\n"
                                                 : "  Main.IdType2 <> Main.IdType1 AND\n";
        // Receipts that kept results have used up completely do not come at all; a partly used one
        // comes, and LoadLayers takes its remaining quantity.
        s += "  main.status+0 > 0 AND Main.IsInvoice+0 = 0 AND Doc.kol - Doc.koloutseb > :MinKol\n";
        s += group ? "ORDER BY Doc.IdLabel, Main.DateDoc, Main.NDoc, Main.Id, Doc.Id"
                   : "ORDER BY Main.DateDoc, Main.NDoc, Main.Id, Doc.Id";
    }
    setText("CalcSum0_FQ_In", s, type1.Params);
    return true;
}

// ------------------------------------------------------------ layers

TCalcLayer& TShopCalcSum0::addLayer(int& Count) {
    // The vector grows but does not shrink between items, so the slot is reset to wipe what an
    // earlier item left in it. The returned reference holds until the next call, since growing may
    // move the layers.
    ++Count;
    if (Layers.size() <= static_cast<size_t>(Count)) Layers.resize(static_cast<size_t>(Count) + 1);
    Layers[static_cast<size_t>(Count)] = TCalcLayer{};
    return Layers[static_cast<size_t>(Count)];
}

// Reads the price of the opening stock from LabelCena. The result is 0 when the item has no row
// for the group, and the extra prices are then filled with zeros, so the caller finds each
// configured name in Values. Either output pointer may be null.
double TShopCalcSum0::labelCenaP0(int IdLabel, int IdShop, TCalcValues* Values, int* IdP0) {
    const TSelectedRows r = SelectRows(shop().DatabaseName(),
                                       "SELECT * FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                       {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(IdShop)}});
    // The outputs are reset before the row is looked at, so values of an item handled earlier
    // cannot stay in them.
    if (Values) Values->clear();
    if (IdP0) *IdP0 = 0;
    if (r.Empty()) {
        if (Values)
            for (const std::string& f : List_FIELDCENA) (*Values)[f] = num(0);
        return 0;
    }
    auto number = [&](const std::string& Name) {
        const qx::db::Value& v = r.Field(0, Name);
        return v.isEmpty() ? 0.0 : v.asNumber();
    };
    if (Values)
        for (const std::string& f : List_FIELDCENA) (*Values)[f] = num(number(f + "_P0"));
    if (IdP0) *IdP0 = static_cast<int>(r.Field(0, "ID_P0").asIntOr(0));
    return number("CENA_P0");
}

// The callers write the opening bracket before the code and the text here closes it: "Товар: ("
// followed by "15) Name".
std::string TShopCalcSum0::labelAndDoc(int IdLabel, const std::string& NDoc, TDateTime DateDoc) {
    const TCalcLabelInfo info = GetLabelInfo(IdLabel);
    return info.Code + ") " + info.FullName + "\t\tДокумент: " + Trim(NDoc) + " от " +
           FormatDateTime("dd.mm.yyyy", DateDoc);
}

// Fills Layers from 1 to Count: first the opening stock, then the receipts in stream order, and
// one empty layer if there is neither. Count must be 0 on entry. It also leaves LastPrice and
// LastValues for quantities that no layer covers. False comes back for a production product met
// before the production stage; the item must then be left uncosted for now.
bool TShopCalcSum0::LoadLayers(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch, TDateTime StartDate,
                               TDateTime DateBegin, TDateTime DateEnd, const std::string& Objects, int& Count,
                               int Method) {
    LoadMovesKinds();
    // The other methods ignore batches, and a value left in this argument would switch the price
    // search and the row updates below to the batch table.
    if (Method != BatchAverage) IdLabelByBatch = 0;
    const TDateTime minDate = shop().MinDate;
    TCalcValues rowValues;
    // With the group's openings loaded, an item missing from them has an opening of 0 and needs no
    // query. Outside such a pass, as in the production stage, the card is asked for the single
    // item.
    auto cardKol0 = [&] {
        if (cardOpenings_ && cardOpenings_->IdShop == IdShop) {
            const auto it = cardOpenings_->Kol.find(IdLabel);
            return it == cardOpenings_->Kol.end() ? 0.0 : it->second;
        }
        return kart().GetKol0ByShop(IdLabel, IdShop);
    };
    // The opening layer is the card's quantity less what kept records already took: 100 on the
    // card and 30 matched leave a layer of 70. IdRowIn -1 marks it as belonging to no document
    // row, so no write-back touches Doc for it, and its date lets PrepareRestQueries find its
    // records again.
    auto cardOpening = [&](double Deduct) {
        const double kol = cardKol0() - Deduct;
        if (kol <= 0.000001) return;
        TCalcLayer& l = addLayer(Count);
        l.IdRowIn = -1;
        l.IdDocIn = -1;
        l.CenaIn = labelCenaP0(IdLabel, IdShop, nullptr, &l.IdIn);
        l.Kol = kol;
        l.DateDocIn = minDate - 1;
        if (Method == Fifo)
            for (const std::string& f : List_FIELDCENA) LastValues[f] = "0";
    };
    // Takes the last closing balance as the opening layer. Its price is the sum divided by the
    // quantity to four decimals, so 1000 over 3 pieces gives 333.3333. A missing balance is noted
    // in the protocol, and one without a positive quantity opens nothing.
    auto calcSum1Opening = [&](const std::string& Name) {
        TcsViewQuery& q = Query(Name);
        q.close();
        setParam(q, "IdLabel", qx::db::Value(IdLabel));
        setParam(q, "IdLabelByBatch", qx::db::Value(IdLabelByBatch));
        setParam(q, "IdShop", qx::db::Value(IdShop));
        setParam(q, "DateCalc", dateValue(StartDate));
        q.open();
        if (q.eof()) {
            protocol("Нет остатка на начало периода");
        } else if (numField(q, "KOL") > 0) {
            TCalcLayer& l = addLayer(Count);
            l.CenaIn = RoundToDigits(4, numField(q, "SUMMA") / numField(q, "KOL"));
            l.Kol = numField(q, "KOL");
            l.DateDocIn = StartDate - 1;
        }
        q.close();
    };
    // 1. The opening layer.
    if (Method == Average) {
        // A later period opens with the last closing balance, the first one with the card file.
        // CalcGroup moves a start equal to MinDate one day back, so the first period takes the
        // second branch.
        if (StartDate > minDate)
            calcSum1Opening("CalcSum0_FQ_LastCalcCenaForSeb1");
        else
            cardOpening(0);
    } else if (Method == BatchAverage) {
        // A batch has no opening on the card used here; its stock comes from its own closing
        // balances alone.
        calcSum1Opening("CalcSum0_FQ_LastCalcCenaForSeb2");
    } else {
        // For FIFO the card's opening is reduced by what records that were not deleted have taken
        // from it, so a run that starts in mid-period does not hand the same pieces out twice.
        double matched = 0;
        TcsViewQuery& q = Query("CalcSum0_Q_CalcSum0_ost");
        if (!q.SQLText().empty()) {
            // A text without :IdLabel is the group form: one row per item, sorted, read forward to
            // the wanted one. The item form is closed and opened again with the new id instead.
            const bool group = !textHas(q.SQLText(), ":IdLabel");
            if (!group) {
                q.close();
                setParam(q, "IdLabel", qx::db::Value(IdLabel));
            }
            setParam(q, "IdShop", qx::db::Value(IdShop));
            openStream(q);
            while (!q.eof() && group && intField(q, "IDLABEL") < IdLabel) q.next();
            // In the group stream the row has to be the item's own. An item without a consumed
            // opening has no row there; the stream then stands on a later item, where it waits for
            // that one's turn, and matched stays 0.
            if (!q.eof() && (!group || intField(q, "IDLABEL") == IdLabel)) matched = numField(q, "KOL0");
        }
        cardOpening(matched);
    }
    // Until a receipt arrives the opening price serves as the last price.
    if (Count >= 1) LastPrice = Layers[static_cast<size_t>(Count)].CenaIn;

    // 2. The incoming stream, read forward to the item (or batch).
    TcsViewQuery& in = Query("CalcSum0_FQ_In");
    // Brings a stream to the wanted parameters without losing its place: it is closed when a value
    // really changes, and opened if it is closed. For a group stream with the same period and
    // section nothing happens, and reading goes on from the previous item.
    auto position = [&](TcsViewQuery& q) {
        // Values are compared as text and a parameter that is still empty counts as different, so
        // the first call sets them all. A parameter that the text lacks is ignored, which lets the
        // group form stay open from item to item.
        auto differs = [&](const char* Name, const qx::db::Value& V) {
            if (!textHas(q.SQLText(), std::string(":") + Name)) return;
            const qx::db::Value& cur = q.ParamByName(Name);
            if (cur.isEmpty() || cur.asString() != V.asString()) {
                q.close();
                q.ParamByName(Name) = V;
            }
        };
        differs("Dat1", dateValue(StartDate));
        differs("Dat2", dateValue(DateEnd));
        if (CalcFifoBySection) differs("IdSection", qx::db::Value(IdSection));
        differs("IdLabel", qx::db::Value(IdLabel));
        if (IdLabelByBatch > 0) differs("IdLabelByBatch", qx::db::Value(IdLabelByBatch));
        if (!q.active()) {
            setParam(q, "MinKol", qx::db::Value(0.0));
            q.open();
        }
    };
    position(in);
    // Rows of batches with smaller ids are skipped. The loop works because the stream is sorted by
    // batch and the batches are requested in ascending order; a batch asked for out of turn would
    // find its rows already passed.
    if (Method == BatchAverage && IdLabelByBatch > 0)
        while (!in.eof() && intField(in, "IDLABELBYBATCH") < IdLabelByBatch) in.next();
    else
        while (!in.eof() && intField(in, "IDLABEL") < IdLabel) in.next();
    TcsViewQuery* in0 = nullptr;
    // The second stream runs beside the first, both sorted by item, so it is moved to the same
    // item here.
    if (UseIdRowIn0 && Method == Fifo) {
        in0 = &Query("CalcSum0_FQ_InIdRowIn0");
        position(*in0);
        while (!in0->eof() && intField(*in0, "IDLABEL") < IdLabel) in0->next();
    }
    const std::string price = PriceFieldOf(IdShop);

    // 3. One layer per incoming row.
    // The batch method stops at the end of the requested batch: the rows of
    // the next batches belong to the next call.
    auto mine = [&] {
        if (in.eof()) return false;
        if (Method == BatchAverage && IdLabelByBatch > 0) return intField(in, "IDLABELBYBATCH") == IdLabelByBatch;
        return intField(in, "IDLABEL") == IdLabel;
    };
    // The stream is left on the first row of the next item or batch, where the next call
    // continues.
    for (; mine(); in.next()) {
        const int type1 = intField(in, "IDTYPE1"), type2 = intField(in, "IDTYPE2");
        // The query drops movements within one object; this test also drops those between two
        // objects of the same group. If objects 3 and 7 share a group, goods sent from 3 to 7 are
        // in its layers already and must not be added again.
        if (!CalcFifoBySection && GroupOfObject(type1) == GroupOfObject(type2)) continue;
        const double kol = numField(in, "KOL");
        if (kol <= 0.000001) continue;
        const TDateTime date = in["DATEDOC"].asDateTime().datePart();
        const int idRow = intField(in, "IDROW");
        const double cenaSeb = numField(in, "CENASEB");
        const double summaSeb = numField(in, "SUMMASEB");
        const std::string nDoc = in["NDOC"].asString();
        // FIFO reads receipts from long before the period, because their rests are still in stock.
        // They become layers, but a new cost is written just to rows dated within the period.
        const bool inPeriod = date >= DateBegin && date <= DateEnd;
        // Takes the extra prices from the row itself; the branch for returns takes them from a
        // layer or an earlier receipt instead.
        auto ownValues = [&] {
            rowValues.clear();
            for (const std::string& f : List_FIELDCENA) rowValues[f] = num(numField(in, f.c_str()));
        };
        double p = 0;
        switch (TypeCenaInSeb(intField(in, "IDMOVES"))) {
        // A return has no purchase price of its own. With a layer at hand it takes the price and
        // the extra values of the last one, or, if dated before the period, the cost that an
        // earlier calculation stored in it.
        case 2: {
            if (Count >= 1) {
                p = date < DateBegin ? RoundSeb(cenaSeb) : Layers[static_cast<size_t>(Count)].CenaIn;
                rowValues = Layers[static_cast<size_t>(Count)].Values;
            } else {
                // Without a layer the price is sought step by step until one is above 0: the last
                // purchase up to the return's date, the opening price from LabelCena, the stored
                // cost for rows before the period, a purchase later in the period, and at last the
                // stored cost again, with a line in the protocol.
                p = GetBackPrice(IdLabel, IdLabelByBatch, rowValues, date, date, Objects);
                if (p == 0) {
                    p = labelCenaP0(IdLabel, IdShop, &rowValues, nullptr);
                    if (p > 0) {
                        protocol("Возврат расценен по цене начало периода (остаток на начало = 0) \tТовар: (" +
                                 labelAndDoc(IdLabel, nDoc, date));
                    } else if (date < DateBegin) {
                        p = RoundSeb(cenaSeb);
                    } else {
                        p = GetBackPrice(IdLabel, IdLabelByBatch, rowValues, DateEnd, DateEnd, Objects);
                        if (p > 0)
                            protocol("Возврат расценен по цене следующего периода\tТовар: (" +
                                     labelAndDoc(IdLabel, nDoc, date));
                    }
                    if (p == 0) {
                        p = RoundSeb(cenaSeb);
                        protocol("Возврат не расценен из-за отсутствия приходов\tТовар: (" +
                                 labelAndDoc(IdLabel, nDoc, date));
                    }
                }
            }
            // Nothing is written for a price of 0, outside the period, or when price and sum are
            // unchanged. With extra price columns the row is written in any case, as their old
            // values are not compared.
            if (p > 0 && inPeriod &&
                (PriceDiffers(p, cenaSeb) || PriceDiffers(RoundSeb(kol * p), summaSeb) || !List_FIELDCENA.empty()))
                UpdateInRowCost(idRow, rowValues, date, IdShop, IdLabelByBatch > 0, RoundSeb(kol * p), p);
            break;
        }
        // A purchase takes the group's price column, raised by its share of the document's extra
        // costs where there are such costs.
        case 1: {
            const double cena = numField(in, price.c_str());
            p = RoundSeb(cena);
            if (HasExtraCosts()) {
                const int idDoc = intField(in, "IDDOC");
                const TSelectedRows z = SelectRows(shop().DatabaseName(), Query("CalcSum0_FQ_Zatrat_Doc").SQLText(),
                                                   {{"IdDoc", qx::db::Value(idDoc)}});
                const double costs = z.Empty() || z.Rows[0][0].isEmpty() ? 0.0 : z.Rows[0][0].asNumber();
                // Extra costs that round to less than 0.01 are ignored, which saves the second
                // query for the document's total.
                if (std::fabs(RoundToDigits(2, costs)) >= 0.01) {
                    const std::string header =
                        "SELECT Main.Id, Main.SumZ, Main.Summa,\n"
                        "(select Sum(Doc.Kol*doc." +
                        qx::db::sqlIdentifier(price) +
                        ") from Doc where Doc.IdDoc = Main.Id) as S_Seb\n"
                        "FROM Main\n"
                        "WHERE Main.Id = :IdDoc";
                    const TSelectedRows h = SelectRows(shop().DatabaseName(), header, {{"IdDoc", qx::db::Value(idDoc)}});
                    const qx::db::Value sv = h.Empty() ? qx::db::Value() : h.Field(0, "S_SEB");
                    const double total = sv.isEmpty() ? 0.0 : sv.asNumber();
                    // The costs are spread in proportion to the goods' value: a price of 100 in a
                    // document with goods for 1000 and costs of 50 becomes 100 * (50 / 1000 + 1) =
                    // 105. A document whose goods add up to 0 has no base to spread over, and the
                    // price is 0.
                    p = total > 0 ? RoundSeb(cena * (costs / total + 1)) : 0;
                }
            }
            ownValues();
            if (inPeriod && (PriceDiffers(p, cenaSeb) || PriceDiffers(kol * p, summaSeb)))
                UpdateInRowCost(idRow, rowValues, date, IdShop, IdLabelByBatch >= 1, RoundSeb(kol * p), p);
            break;
        }
        // A product's cost is not known until the materials written off for it have been costed.
        // On the first pass the item is therefore noted once in ProductOrder and given up; in the
        // production stage CalcProductCost runs before the item is costed, and the stored cost is
        // taken here.
        case 3:
            if (!ProductionStage) {
                if (Products.emplace(IdLabel, "0.00").second) ProductOrder.push_back(IdLabel);
                return false;
            }
            p = cenaSeb;
            ownValues();
            break;
        // Other kinds, transfers from another group among them, keep the cost their row already
        // has, which is why the order of the groups matters.
        default:
            p = cenaSeb;
            ownValues();
            break;
        }
        // The layers made from one receipt row share its price, date and document and differ in
        // quantity and first receipt row. IdRowIn0 0 means that no such row is known.
        auto add = [&](double Kol, int IdRowIn0) {
            TCalcLayer& l = addLayer(Count);
            l.CenaIn = p;
            l.Kol = Kol;
            l.DateDocIn = date;
            l.IdRowIn = idRow;
            l.IdRowIn0 = IdRowIn0;
            l.IdDocIn = intField(in, "IDDOC");
            l.IdIn = intField(in, "IDSPR2");
            l.Values = rowValues;
        };
        // FIFO offers what earlier kept matches left: a receipt of 50 with KolOutSeb 20 gives a
        // layer of 30. The averages count the whole receipt.
        const double free = Method == Fifo ? kol - numField(in, "KOLOUTSEB") : kol;
        if (!in0) {
            add(free, 0);
        } else {
            // A transfer keeps the receipt rows it was matched against in the
            // other group, less what this group already consumed of them.
            double used = 0;
            // Links of rows with smaller ids are passed over, so both streams stand at the same
            // receipt row before its parts are read.
            while (!in0->eof() && intField(*in0, "IDLABEL") == IdLabel &&
                   intField(*in0, "CALCSUM0_IDROWOUT") < idRow)
                in0->next();
            for (; !in0->eof() && intField(*in0, "IDLABEL") == IdLabel &&
                   intField(*in0, "CALCSUM0_IDROWOUT") == idRow;
                 in0->next()) {
                // A part offers what the sending group matched less what has been consumed of it,
                // and no more than the row still has free. With 10 free, a part of 6 with 2
                // consumed gives 4, and the next part of 8 is cut to 6.
                double part = numField(*in0, "CALCSUM0_KOL") - numField(*in0, "C2_KOL");
                if (free - used - part < 0) part = free - used;
                if (part > 0) add(part, intField(*in0, "CALCSUM0_IDROWIN"));
                used += part;
            }
            // A quantity without a link still has to be in stock, so the rest forms a layer of its
            // own without a first receipt row.
            if (free - used > 0) add(free - used, 0);
        }
        // The latest receipt sets the price for quantities beyond the stock, for the extra values
        // as well as for the cost itself.
        LastPrice = Layers[static_cast<size_t>(Count)].CenaIn;
        for (const std::string& f : List_FIELDCENA) {
            auto it = rowValues.find(f);
            LastValues[f] = it == rowValues.end() ? num(0) : num(StrToFloatSafe(it->second));
        }
    }
    if (Count >= 1) return true;

    // 4. Nothing came in: one empty layer that carries the last price.
    TCalcValues p0;
    // Even an item that never came in gets a price where one can be found: the last purchase up to
    // the start of the trade period, the first priced one after it, or the opening price in
    // LabelCena.
    LastPrice = GetBackPrice(IdLabel, IdLabelByBatch, LastValues, minDate, DateEnd, Objects);
    const double cenaP0 = labelCenaP0(IdLabel, IdShop, &p0, nullptr);
    if (LastPrice == 0) LastPrice = cenaP0;
    // Only extra prices that are still 0 are taken from the opening ones, so a value found with a
    // purchase is kept.
    for (const std::string& f : List_FIELDCENA)
        if (StrToFloatSafe(LastValues[f]) == 0) LastValues[f] = p0[f];
    TCalcLayer& l = addLayer(Count);
    // The mark -2 stands for no receipt at all. sumLayers leaves such a layer out of the averages,
    // and the write-back and the removal skip it because no row has this id.
    l.IdRowIn = -2;
    l.IdDocIn = -2;
    l.CenaIn = LastPrice;
    l.DateDocIn = DateEnd;
    l.Values = rowValues.empty() ? p0 : rowValues;
    return true;
}

// Finds a price among purchases: the last one dated up to UntilDate, or, if that gives 0, the
// first with a cost after it, up to MaxDate. With purchases at 10.00 on the 1st and 12.00 on the
// 5th, the 3rd gives 10.00 and the 6th gives 12.00. The result is 0 when none is found; Values is
// filled along the way.
double TShopCalcSum0::GetBackPrice(int IdLabel, int IdLabelByBatch, TCalcValues& Values, TDateTime UntilDate,
                                   TDateTime MaxDate, const std::string& Objects) {
    if (Trim(Objects).empty()) return 0;
    const bool batch = IdLabelByBatch >= 1;
    const std::string sum = qx::db::sqlIdentifier(FieldSummaSebIn);
    std::string s = "SELECT main.id AS iddoc, main.datedoc, main.IdType1, main.IdType2, main.IdSpr1, main.IdSpr2,\n"
                    "  main.summa AS summaDoc, main.sumZ AS summaDocZ, doc.summa, Doc.KolOutSeb, Main.IdMoves, "
                    "Main.NDoc, doc.IdLabel,\n";
    const std::string table = batch ? "DocByBatch" : "doc";
    s += std::string(batch ? "  docByBatch.Id AS IdRow, DocByBatch.kol, " : "  doc.Id AS IdRow, doc.kol, ") + table +
         ".cenaSeb, " + table + "." + sum + " as SummaSeb\n";
    for (const std::string& f : List_FIELDCENA) s += "  , " + table + "." + qx::db::sqlIdentifier(f) + "\n";
    s += "  , doc.cena\n";
    s += batch ? "FROM (DocByBatch left outer join doc on DocByBatch.IdRowDoc = Doc.Id)\n"
                 "  left outer join main on Doc.IdDoc = Main.id\n"
                 "WHERE DocByBatch.IdLabelByBatch = :IdLabelByBatch AND Doc.IdLabel = :IdLabel AND "
                 "DocByBatch.IdSection = Main.IdSpr1\n"
               : "FROM (doc\n"
                 "  left outer join main on Doc.IdDoc = Main.id)\n"
                 "WHERE Doc.IdLabel = :IdLabel\n";
    // The added 0 keeps the index on IdType1 out of the plan, so the search goes by the item or
    // batch, which narrows it far more.
    const TSqlCondition objects = SQLWhereFromCommaString(Objects, "Main.IdType1+0", "Obj");
    const TSqlCondition moves = SQLWhereFromCommaString(GetPurchaseMoves(), "Main.IdMoves", "Mv");
    s += "AND main.datedoc <= :dat2 AND " + objects.Text +
         " AND\n"
         "  Main.IdType2 <> Main.IdType1 AND\n"
         "  main.status+0 > 0 AND Main.IsInvoice+0 = 0 AND " +
         table + ".kol > :MinKol\n";
    // Without kinds of purchase nothing is a receipt to take a price from.
    s += "  AND " + (moves.Empty() ? std::string("1 = 0") : moves.Text) + "\n";
    s += "ORDER BY Main.DateDoc, Main.Id, " + table + ".Id";
    std::vector<std::pair<std::string, qx::db::Value>> params = objects.Params;
    params.insert(params.end(), moves.Params.begin(), moves.Params.end());
    if (setText("CalcSum0_FQ_inForBack", s, params)) Query("CalcSum0_FQ_inForBack").ParamByName("MinKol") = 0.000001;
    TcsViewQuery& q = Query("CalcSum0_FQ_inForBack");
    // Unlike the group streams this query belongs to one item and one date limit, so it is closed
    // and opened on each call.
    q.close();
    setParam(q, "IdLabel", qx::db::Value(IdLabel));
    setParam(q, "IdLabelByBatch", qx::db::Value(IdLabelByBatch));
    setParam(q, "Dat2", dateValue(MaxDate));
    q.open();
    double result = 0;
    auto rounded = [&](const std::string& f) { return num(RoundSeb(numField(q, f.c_str()))); };
    // Each row overwrites the one before it, so the last receipt up to the date remains in the
    // result and in Values.
    for (; !q.eof() && q["DATEDOC"].asDateTime().datePart() <= UntilDate; q.next()) {
        result = RoundSeb(numField(q, "CENASEB"));
        for (const std::string& f : List_FIELDCENA) Values[f] = rounded(f);
    }
    // Reached with rows left when the first loop found no cost. It stops at the first cost other
    // than 0 and fills just those extra prices that are still 0.
    for (; result == 0 && !q.eof(); q.next()) {
        result = RoundSeb(numField(q, "CENASEB"));
        for (const std::string& f : List_FIELDCENA)
            if (StrToFloatSafe(Values[f]) == 0) Values[f] = rounded(f);
    }
    q.close();
    return result;
}

// Writes the cost into an incoming row, of Doc or of DocByBatch. A configured extra price that
// Values lacks is written as 0. The two tables have statement names of their own, so both updates
// stay prepared side by side.
void TShopCalcSum0::UpdateInRowCost(int IdRow, const TCalcValues& Values, TDateTime DateDoc, int IdShop, bool ByBatch,
                                    double SummaSeb, double CenaSeb) {
    // Rows before the group's date of actuality are closed to changes. With the date set to 1
    // March, a row of 28 February is left alone and one of 1 March is written.
    if (GetDateActual(IdShop) > DateDoc) return;
    std::string s = std::string(ByBatch ? "UPDATE DocByBatch " : "UPDATE doc ") +
                    "SET CenaSeb = :CenaSeb, " + qx::db::sqlIdentifier(FieldSummaSebIn) + "= :SummaSeb ";
    for (const std::string& f : List_FIELDCENA) s += ", " + qx::db::sqlIdentifier(f) + "= :" + f;
    s += " WHERE Id = :IdRow";
    TcsExecSQLQuery& q = statement(ByBatch ? "CalcSum0_UpdateInRowCostBatch" : "CalcSum0_UpdateInRowCost", s);
    q.ParamByName("CenaSeb") = qx::db::Value(CenaSeb);
    q.ParamByName("SummaSeb") = qx::db::Value(SummaSeb);
    q.ParamByName("IdRow") = qx::db::Value(IdRow);
    for (const std::string& f : List_FIELDCENA) {
        auto it = Values.find(f);
        q.ParamByName(f) = qx::db::Value(it == Values.end() ? 0.0 : StrToFloatSafe(it->second));
    }
    // A failed write fails the item: the cost of the receipt must not be
    // left behind silently.
    q.ExecSQL();
}

// ------------------------------------------------------------ statements

TcsExecSQLQuery& TShopCalcSum0::statement(const std::string& Name, const std::string& Text) {
    // Statements are kept by name and prepared again when the text changes, for example after a
    // change in the extra price columns. Callers get a reference to the shared object, so they set
    // its parameters anew before each run.
    auto& q = statements_[Name];
    if (!q) {
        q = std::make_unique<TcsExecSQLQuery>();
        q->SetSQLConnection(&connection());
    }
    // Kept prepared: the run executes each of them once per row.
    if (q->SQLText() != Text) {
        q->SetSQL(Text);
        q->Prepare();
    }
    return *q;
}

// Stores one match: Kol pieces of outgoing row IdRowOut came from incoming row IdRowIn at CenaIn.
// DeleteOldResults later undoes a calculation from these records, so quantity, price and row ids
// must be the ones used for the counters in Doc.
void TShopCalcSum0::InsertCalcSum0(int IdLabel, int IdDocIn, double Kol, int IdRowIn, int IdRowIn0, int IdIn,
                                   TDateTime DateDocIn, double CenaIn, int IdDocOut, int IdRowOut, TDateTime DateDocOut,
                                   double CenaOut, int IdShop, int IdSection, const TCalcValues* Values) {
    std::string columns = "INSERT INTO CalcSum0 (IdLabel, IdDocIn, IdDocOut, DateDocOut, IdShop, Kol, DateDocIn, CenaIn, "
                          "CenaOut, ";
    std::string values = "VALUES (:IdLabel, :IdDocIn, :IdDocOut, :DateDocOut, :IdShop, :Kol, :DateDocIn, :CenaIn, "
                         ":CenaOut, ";
    // The column and value lists are built in the same order, one pair at a time; a column added
    // to one of them needs its parameter at the same place in the other.
    for (const std::string& f : List_FIELDCENA) {
        columns += qx::db::sqlIdentifier(f) + ", ";
        values += ":" + f + ", ";
    }
    if (CalcFifoBySection) {
        columns += "IdSection, ";
        values += ":IdSection, ";
    }
    columns += "IdIn, IdRowIn, IdRowOut, IdRowIn0) ";
    values += ":IdIn, :IdRowIn, :IdRowOut, :IdRowIn0)";
    TcsExecSQLQuery& q = statement("Calcsum0_Insert_CalcSum0", columns + values);
    q.ParamByName("IdLabel") = qx::db::Value(IdLabel);
    q.ParamByName("IdDocIn") = qx::db::Value(IdDocIn);
    q.ParamByName("IdDocOut") = qx::db::Value(IdDocOut);
    q.ParamByName("DateDocOut") = dateValue(DateDocOut);
    q.ParamByName("IdShop") = qx::db::Value(IdShop);
    q.ParamByName("Kol") = qx::db::Value(Kol);
    q.ParamByName("DateDocIn") = dateValue(DateDocIn);
    q.ParamByName("CenaIn") = qx::db::Value(CenaIn);
    q.ParamByName("CenaOut") = qx::db::Value(CenaOut);
    for (const std::string& f : List_FIELDCENA) {
        // A null Values or a missing name writes 0, so the statement has a value for each of its
        // parameters.
        double v = 0;
        if (Values) {
            auto it = Values->find(f);
            if (it != Values->end()) v = StrToFloatSafe(it->second);
        }
        q.ParamByName(f) = qx::db::Value(v);
    }
    if (CalcFifoBySection) q.ParamByName("IdSection") = qx::db::Value(IdSection);
    q.ParamByName("IdIn") = qx::db::Value(IdIn);
    q.ParamByName("IdRowIn") = qx::db::Value(IdRowIn);
    q.ParamByName("IdRowOut") = qx::db::Value(IdRowOut);
    q.ParamByName("IdRowIn0") = qx::db::Value(IdRowIn0);
    q.ExecSQL();
}

// The counterpart of UpdateInRowCost for outgoing rows, with the same date guard and the sum in
// FieldSummaSebOut. CalcProductCost also writes produced rows through it. One statement name
// serves both tables; statement() prepares it again when ByBatch changes the text.
void TShopCalcSum0::UpdateOutRowCost(int IdRow, const TCalcValues& Values, TDateTime DateDoc, int IdShop, bool ByBatch,
                                     double SummaSeb, double CenaSeb) {
    if (GetDateActual(IdShop) > DateDoc) return;
    std::string s = std::string(ByBatch ? "UPDATE DocByBatch " : "UPDATE doc ") +
                    "SET CenaSeb = :CenaSeb, " + qx::db::sqlIdentifier(FieldSummaSebOut) + "= :SummaSeb ";
    for (const std::string& f : List_FIELDCENA) s += ", " + qx::db::sqlIdentifier(f) + "= :" + f;
    s += " WHERE Id = :IdRow";
    TcsExecSQLQuery& q = statement("Calcsum0_FQ_UpdateCenaCebOut", s);
    q.ParamByName("CenaSeb") = qx::db::Value(CenaSeb);
    q.ParamByName("SummaSeb") = qx::db::Value(SummaSeb);
    q.ParamByName("IdRow") = qx::db::Value(IdRow);
    for (const std::string& f : List_FIELDCENA) {
        auto it = Values.find(f);
        q.ParamByName(f) = qx::db::Value(it == Values.end() ? 0.0 : StrToFloatSafe(it->second));
    }
    q.ExecSQL();
}

// Runs a user's script with the group, item and period as variables. An id of 0 or less means that
// no script is set and counts as success. A script that reports failure leaves a protocol line and
// returns false; the callers here go on regardless, while an exception passes through to them.
bool TShopCalcSum0::RunCalcScript(int IdScript, int IdShop, int IdLabel, TDateTime DateBegin, TDateTime DateEnd) {
    if (IdScript <= 0) return true;
    TcsScripter& scripter = shop().scripter();
    auto previous = scripter.OnBeforeRun;
    // The new hook calls the previous one first, so variables set elsewhere remain available and
    // those of the calculation win on equal names. It refers to locals of this call and so must
    // not outlive it.
    scripter.OnBeforeRun = [&](qx::script::Script& Engine) {
        if (previous) previous(Engine);
        Engine.setVariable("IdShop", Variant(IdShop));
        Engine.setVariable("IdLabel", Variant(IdLabel));
        Engine.setVariable("DateBegin", Variant::date(DateBegin, DatePart::Date));
        Engine.setVariable("DateEnd", Variant::date(DateEnd, DatePart::Date));
    };
    std::string why;
    bool ok = false;
    try {
        ok = scripter.RunScriptByIdEx(IdScript, false, why);
    } catch (...) {
        // The old hook has to be put back on this path too; otherwise the scripter would keep one
        // that points to locals that no longer exist.
        scripter.OnBeforeRun = previous;
        throw;
    }
    scripter.OnBeforeRun = previous;
    if (!ok) {
        std::string text = ScriptFailureText(why);
        std::replace(text.begin(), text.end(), '\r', ' ');
        protocol(text);
    }
    return ok;
}

// ------------------------------------------------------------ steps

namespace {

// Quantities are kept to five decimals. Comparing and summing them rounded prevents binary noise
// from leaving a used layer with a tiny rest.
double r5(double X) { return RoundToDigits(5, X); }

// The writes of one goods item: the connection's global transaction of its
// own, or, when the caller holds one (exclusive mode), a savepoint in it, so
// that a failed item takes back its own writes and nothing else.
class ItemTransaction {
public:
    // Whether a global transaction is already running must be asked before tx_ is constructed,
    // since tx_ may start one itself. Members are initialised in the order they are declared, so
    // savepoint_ has to stay above tx_ in the class.
    explicit ItemTransaction(TqxSqlConnection& Connection)
        : conn_(Connection), savepoint_(Connection.IsGlobalTransaction), tx_(Connection) {
        if (savepoint_) run("SAVEPOINT CALCSUM0_ITEM");
    }
    // Covers the ways out on which neither commit nor rollback was called. An exception must not
    // leave a destructor, least of all while another one is under way, so a failure is only
    // logged.
    ~ItemTransaction() {
        if (done_) return;
        try {
            rollback();
        } catch (...) {
            LogSwallowedError("the rollback of a goods item's cost price");
        }
    }
    ItemTransaction(const ItemTransaction&) = delete;
    ItemTransaction& operator=(const ItemTransaction&) = delete;
    // The savepoint is released while the transaction is still active; after the commit it would
    // be gone. done_ is set once the release has worked, so a failed release still leads to a
    // rollback.
    void commit() {
        if (savepoint_) run("RELEASE SAVEPOINT CALCSUM0_ITEM");
        done_ = true;
        tx_.commit();
    }
    // done_ is set first, so a rollback that fails is not tried a second time by the destructor.
    // The savepoint is returned to only while its transaction still exists.
    void rollback() {
        done_ = true;
        if (savepoint_ && conn_.InTransaction(conn_.GlobalTransDesc.TransactionID))
            run("ROLLBACK TO SAVEPOINT CALCSUM0_ITEM");
        tx_.rollback();
    }

private:
    void run(const char* Sql) {
        conn_.Attachment().executeImmediate(conn_.Transaction(conn_.GlobalTransDesc.TransactionID), Sql);
    }
    TqxSqlConnection& conn_;
    // Tells the two modes apart: true when the caller already held a transaction, so that the item
    // lives in a savepoint inside it.
    bool savepoint_;
    OwnGlobalTransaction tx_;
    bool done_ = false;
};

} // namespace

// Moves the outgoing stream to the item. The stream is reopened for a new section or period, or
// when its text is for a single item; otherwise it reads on from the previous item. Goods must
// therefore be requested in ascending id order, or their rows lie behind the cursor.
void TShopCalcSum0::positionOutStream(int IdLabel, int IdSection, TDateTime DateBegin, TDateTime DateEnd) {
    TcsViewQuery& q = Query("CalcSum0_FQ_Doc");
    // An empty parameter never counts as the same, so a stream with a fresh text gets its values
    // here.
    auto same = [&](const char* Name, const qx::db::Value& V) {
        const qx::db::Value& cur = q.ParamByName(Name);
        return !cur.isEmpty() && cur.asString() == V.asString();
    };
    if (CalcFifoBySection && textHas(q.SQLText(), ":IdSection") && !same("IdSection", qx::db::Value(IdSection))) {
        q.close();
        q.ParamByName("IdSection") = qx::db::Value(IdSection);
    }
    if (!same("Dat1", dateValue(DateBegin)) || !same("Dat2", dateValue(DateEnd))) {
        q.close();
        q.ParamByName("MinKol") = qx::db::Value(0.000001);
        q.ParamByName("Dat1") = dateValue(DateBegin);
        q.ParamByName("Dat2") = dateValue(DateEnd);
    }
    // A text for one item is reopened each time, even for the same id, as its rows may have been
    // read to the end already.
    if (textHas(q.SQLText(), ":IdLabel")) {
        q.close();
        q.ParamByName("IdLabel") = qx::db::Value(IdLabel);
    }
    openStream(q);
    while (!q.eof() && intField(q, "IDLABEL") < IdLabel) q.next();
}

// Lets a single item be costed outside Run: without a callback and a file name the protocol would
// have nowhere to go. The file is put in the log directory, or in the current one if none is set.
void TShopCalcSum0::ensureProtocolFile() {
    if (!Protocol && ProtocolFileName.empty())
        ProtocolFileName = UnusedFileName((std::filesystem::path(shop().LogDir.empty() ? "." : shop().LogDir) /
                                           ("CS_" + NowFileStamp() + ".PRT"))
                                              .string());
}

// Costs one item by FIFO in a transaction of its own, so an error undoes this item and the next
// ones can go on. False reports such an error or a group without objects. A product put off to the
// production stage returns true. PrepareDocQueries and PrepareRestQueries must have been called
// for the group or the item.
bool TShopCalcSum0::CalcLabel(int IdLabel, int IdSection, int IdShop, TDateTime DateBegin, TDateTime DateEnd) {
    ensureProtocolFile();
    const std::string objects = GetGroupObjects(IdShop);
    if (objects.empty()) {
        protocol(noObjectsLine(IdShop));
        return false;
    }
    // Prices of the item costed before must not serve as the last price of this one.
    LastPrice = 0;
    LastValues.clear();
    ItemTransaction tx(connection());
    try {
        positionOutStream(IdLabel, IdSection, DateBegin, DateEnd);
        // False from costItem means that the item waits for the production stage; the transaction
        // is ended without keeping anything.
        if (costItem(IdLabel, IdSection, IdShop, DateBegin, DateEnd, objects))
            tx.commit();
        else
            tx.rollback();
        return true;
    } catch (const std::exception& e) {
        tx.rollback();
        const TCalcLabelInfo info = GetLabelInfo(IdLabel);
        protocol("Ошибка при расчете себестоимости товара (" + info.Code + ") " + info.FullName + ": " + e.what());
        return false;
    }
}

// The layers, the matching, the write-back and the item's script; raises on
// the first failure, whose writes the caller takes back. False, having
// written nothing, for a production product met before the production stage.
bool TShopCalcSum0::costItem(int IdLabel, int IdSection, int IdShop, TDateTime DateBegin, TDateTime DateEnd,
                             const std::string& Objects) {
    int count = 0;
    // The start in 1901 takes in the receipts of the whole database, because a layer stays usable
    // until it has been consumed, however old it is.
    if (!LoadLayers(IdShop, IdSection, IdLabel, 0, TDateTime::fromDate(1901, 1, 1), DateBegin, DateEnd, Objects, count,
                    Fifo))
        return false;
    // The last price above 0 is remembered for each item as long as the calculation object lives.
    // When a later call finds none, for another section for instance, that price is used instead
    // of 0.
    if (LastPrice > 0) {
        labelPrices_[IdLabel] = num(LastPrice);
    } else {
        auto it = labelPrices_.find(IdLabel);
        LastPrice = it == labelPrices_.end() ? 0.0 : StrToFloatSafe(it->second);
    }
    const size_t n = static_cast<size_t>(count);
    const TDateTime today = TDateTime::today();
    auto layerValue = [](const TCalcLayer& L, const std::string& Field) {
        auto it = L.Values.find(Field);
        return it == L.Values.end() ? 0.0 : StrToFloatSafe(it->second);
    };
    // The index of the layer now being consumed. It moves on over the outgoing rows and is not
    // reset between them; that, with the rows sorted by date, is what makes the matching first in,
    // first out.
    size_t k = 1;
    TcsViewQuery& out = Query("CalcSum0_FQ_Doc");
    // One turn costs one outgoing row: q counts the pieces that have a price, s their cost, extra
    // the cost sums by the additional prices. When the row is finished q has to equal kol, and the
    // shortage step below fills what is missing.
    for (; !out.eof() && intField(out, "IDLABEL") == IdLabel; out.next()) {
        std::map<std::string, double> extra;
        for (const std::string& f : List_FIELDCENA) extra[f] = 0;
        double s = 0, q = 0;
        const double kol = numField(out, "KOL");
        const int idRow = intField(out, "IDROW"), idDoc = intField(out, "IDDOC");
        const TDateTime date = out["DATEDOC"].asDateTime().datePart();
        // The sales price without sales tax: the one measure of what a
        // piece took out of a layer, here and in the removal.
        const double cenaOut = kol != 0 ? RoundSeb((numField(out, "SUMMA") - numField(out, "SUMMANP")) / kol) : 0.0;
        // Writes the match with the same cenaOut that goes into the layer's SumOut, so
        // giveBackAndDelete can compute the same sum again from the record.
        auto record = [&](const TCalcLayer& L, double Kol) {
            InsertCalcSum0(IdLabel, L.IdDocIn, Kol, L.IdRowIn, L.IdRowIn0, L.IdIn, L.DateDocIn, L.CenaIn, idDoc, idRow,
                           date, cenaOut, IdShop, IdSection, &L.Values);
        };
        if (!CalcFifoBySection &&
            GroupOfObject(intField(out, "IDTYPE1")) == GroupOfObject(intField(out, "IDTYPE2"))) {
            // A movement inside the group takes nothing from the layers.
            q = kol;
            s = q * (k <= n ? Layers[k].CenaIn : LastPrice);
        } else if (k <= n && (Layers[k].Kol - Layers[k].KolOut) - kol >= 0.00001) {
            TCalcLayer& l = Layers[k];
            l.KolOut = r5(l.KolOut + kol);
            q = r5(kol);
            s = q * l.CenaIn;
            l.SumOut += RoundSeb(q * cenaOut);
            for (const std::string& f : List_FIELDCENA) extra[f] = layerValue(l, f) * q;
            record(l, q);
            if (r5(l.Kol) <= r5(l.KolOut)) ++k;
        } else {
            // Takes pieces from layer after layer until the row is covered. With 10 at 5.00 and 20
            // at 6.00, a sale of 15 takes 10 and 5, costs 50 + 30 = 80 and gets a price of 5.33.
            // Two records are written, and the second layer keeps 15 for the next row.
            while (r5(kol - q) >= 0.000001 && k <= n) {
                TCalcLayer& l = Layers[k];
                // The smaller of the layer's rest and the row's open quantity, and not below 0, so
                // a layer already overdrawn gives nothing.
                const double take = r5(std::max(std::min(r5(l.Kol) - r5(l.KolOut), kol - q), 0.0));
                if (take > 0) {
                    q += take;
                    s += take * l.CenaIn;
                    l.KolOut = r5(l.KolOut + take);
                    l.SumOut += RoundSeb(take * cenaOut);
                    for (const std::string& f : List_FIELDCENA) extra[f] += layerValue(l, f) * take;
                    record(l, take);
                }
                if (r5(l.Kol) <= r5(l.KolOut))
                    ++k;
                else if (take <= 0)
                    break;  // a rest below the quantities' precision
            }
        }
        const double rest = r5(q) - r5(kol);
        if (!(rest > -0.000001 && rest < 0.000001)) {
            // What no layer covered is costed at the last price and recorded with row -2. If 10
            // pieces at 5.00 were in stock and 15 went out, 5 more are charged at 5.00, the row
            // costs 75, and the protocol tells the user of the shortage.
            const double d = kol - q;
            s += d * LastPrice;
            for (const std::string& f : List_FIELDCENA) {
                auto it = LastValues.find(f);
                extra[f] += d * (it == LastValues.end() ? 0.0 : StrToFloatSafe(it->second));
            }
            InsertCalcSum0(IdLabel, -2, d, -2, 0, 0, today, LastPrice, idDoc, idRow, date, cenaOut, IdShop, 0,
                           &LastValues);
            protocol("Расход превышает оприходованное количество\tТовар: (" +
                     labelAndDoc(IdLabel, out["NDOC"].asString(), date));
        }
        // The price is computed from the unrounded sum, and the sum is rounded afterwards;
        // rounding first would shift the price of small quantities. The stream delivers only
        // quantities above its limit, so kol is not 0.
        const double price = RoundSeb(s / kol);
        TCalcValues values;
        for (const std::string& f : List_FIELDCENA) values[f] = num(extra[f] / kol);
        s = RoundSeb(s);
        // Unchanged costs are not written again. With extra prices the row is written each time,
        // because the stream does not bring their old values for comparison.
        if (!List_FIELDCENA.empty() || PriceDiffers(price, numField(out, "CENASEB")) ||
            PriceDiffers(s, numField(out, "SUMMASEB")))
            UpdateOutRowCost(idRow, values, date, IdShop, false, s, price);
    }
    // What the item's rows took from the incoming rows; the opening and the
    // last-price layers belong to no row.
    TcsExecSQLQuery& back = statement("Calcsum0_FQ_UpdateKolWas",
                                      "UPDATE doc SET KolOutSeb = KolOutSeb + :KolOutSeb, SumOut = SumOut + :SumOut "
                                      "WHERE Id = :IdRow");
    // The counters are added to, not set, since a receipt may still carry the consumption of
    // earlier, kept records. Old results of the period must have been removed before, or the same
    // sales would be counted twice.
    for (size_t i = 1; i <= n; ++i) {
        const TCalcLayer& l = Layers[i];
        // The opening, shortage and empty layers have negative marks and no row in Doc to update.
        if (l.IdRowIn <= 0) continue;
        back.ParamByName("KolOutSeb") = qx::db::Value(r5(l.KolOut));
        back.ParamByName("SumOut") = qx::db::Value(RoundSeb(l.SumOut));
        back.ParamByName("IdRow") = qx::db::Value(l.IdRowIn);
        back.ExecSQL();
    }
    // Runs inside the item's transaction, so what the script changes through it is taken back
    // together with the item if an error follows.
    if (IDSCRIPT2 > 0) RunCalcScript(IDSCRIPT2, IdShop, IdLabel, DateBegin, DateEnd);
    return true;
}

// ------------------------------------------------------------ removal

void TShopCalcSum0::giveBackAndDelete(const std::string& Text,
                                      const std::vector<std::pair<std::string, qx::db::Value>>& Params, bool Counted) {
    // The query must deliver ID, KOL, IDROWIN and CENAOUT. Its records are read completely before
    // the first is deleted; their quantities and sums then go back to the receipt rows, which
    // reverses the write-back at the end of costItem.
    const TSelectedRows rows = SelectRows(shop().DatabaseName(), Text, Params);
    TProgressForm& progress = Progress();
    if (Counted) {
        progress.SetMaxValue(static_cast<int>(rows.Rows.size()));
        progress.SetPosition(0);
        progress.SetStepPositionRefresh(1000);
    }
    TcsExecSQLQuery& back = statement("Calcsum0_QD_UpdateDocForDeleteOld",
                                      "UPDATE doc SET KolOutSeb = KolOutSeb - :Kol, SumOut = SumOut - :Sum WHERE Id = :IdRow");
    // The records go by their keys, a hundred to a statement (the last key
    // fills the places a short tail leaves).
    constexpr size_t keysPerDelete = 100;
    std::string keys;
    for (size_t k = 0; k < keysPerDelete; ++k) keys += (k ? ", :Id" : ":Id") + std::to_string(k);
    // The text has a fixed number of places, so one prepared statement serves the full blocks and
    // the shorter last one.
    TcsExecSQLQuery& del = statement("Calcsum0_QD_DeleteForOldDoc", "DELETE FROM CalcSum0 WHERE Id IN (" + keys + ")");
    std::vector<qx::db::Value> pending;
    auto deletePending = [&] {
        if (pending.empty()) return;
        // With 130 records the first statement deletes 100 and the second 30; its places from the
        // 31st on repeat the last key, which changes nothing in an IN list.
        for (size_t k = 0; k < keysPerDelete; ++k)
            del.ParamByName("Id" + std::to_string(k)) = pending[std::min(k, pending.size() - 1)];
        del.ExecSQL();
        // The list is emptied after the delete has succeeded, so it starts the next block from
        // zero.
        pending.clear();
    };
    // What each receipt row gets back, summed over its records: a row that
    // many sales took from is written once.
    std::map<int, std::pair<double, double>> giveBack;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        if (Counted) progress.SetPosition(static_cast<int>(i) + 1);
        auto number = [&](const char* Name) {
            const qx::db::Value& v = rows.Field(i, Name);
            return v.isEmpty() ? 0.0 : v.asNumber();
        };
        const int idRowIn = static_cast<int>(rows.Field(i, "IDROWIN").asIntOr(0));
        // The special layers (opening, last price, shortage) belong to no row.
        if (idRowIn > 0) {
            std::pair<double, double>& b = giveBack[idRowIn];
            // Rounded in the same way as when costItem and InsertCalcSum0 wrote the match, so the
            // amount taken off equals the amount once added and the counters return to where they
            // were.
            b.first += r5(number("KOL"));
            b.second += RoundSeb(number("CENAOUT") * number("KOL"));
        }
        // By its key: a record is given back once and goes once, also when
        // several records pair the same rows.
        pending.push_back(rows.Field(i, "ID"));
        if (pending.size() == keysPerDelete) deletePending();
    }
    // Deletes the block that did not fill up; with nothing pending the call does nothing.
    deletePending();
    for (const auto& [idRow, b] : giveBack) {
        back.ParamByName("Kol") = qx::db::Value(r5(b.first));
        back.ParamByName("Sum") = qx::db::Value(RoundSeb(b.second));
        back.ParamByName("IdRow") = qx::db::Value(idRow);
        back.ExecSQL();
    }
}

// Undoes the matches of a group, or of one item if IdLabel is above 0, from DateFrom on: receipts
// from then on start again unused, and older receipts get back what the removed sales took from
// them. It must precede a new calculation of the same period, because costItem adds to the
// counters.
void TShopCalcSum0::DeleteOldResults(int IdLabel, int IdShop, TDateTime DateFrom) {
    // The opening layer's records are dated one day before the trade period, so a removal from its
    // first day on has to reach back that one day to find them.
    if (DateFrom == shop().MinDate) DateFrom = DateFrom - 1;
    const std::string objects = GetGroupObjects(IdShop);
    if (objects.empty()) {
        protocol(noObjectsLine(IdShop));
        return;
    }
    const bool item = IdLabel > 0;
    const std::string ofItem = item ? " AND IdLabel = :IdLabel" : "";
    TSqlParamValues base = {{"Dat1", dateValue(DateFrom)}};
    if (item) base.push_back({"IdLabel", qx::db::Value(IdLabel)});
    // Puts the conditions' own values behind the common ones, so each query gets the start date
    // and, for one item, its id.
    auto with = [&](const TSqlParamValues& More) {
        TSqlParamValues p = base;
        p.insert(p.end(), More.begin(), More.end());
        return p;
    };
    // The give-backs and the deletes go together: a removal that stopped
    // half-way would give the same quantities back again next time.
    OwnGlobalTransaction tx(connection());

    // Records of layers dated from DateFrom on: those receipts start again
    // unconsumed below.
    TcsExecSQLQuery& delIn = statement("Calcsum0_QD_DeleteForOldDocIn",
                                       "DELETE FROM CalcSum0 WHERE IdShop = :IdShop AND DateDocIn >= :Dat1" + ofItem);
    // No give-back is needed for these records: the receipts they point to have their counters set
    // to 0 in the next step.
    delIn.ParamByName("IdShop") = qx::db::Value(IdShop);
    delIn.ParamByName("Dat1") = dateValue(DateFrom);
    if (item) delIn.ParamByName("IdLabel") = qx::db::Value(IdLabel);
    delIn.ExecSQL();

    const TSqlCondition type1 = SQLWhereFromCommaString(objects, "Main.IdType1", "Obj");
    // Null counters are picked up as well as those other than 0. In SQL null plus a number stays
    // null, so without the reset the additions in costItem would be lost on such rows.
    const std::string receipts =
        item ? "SELECT Main.Id FROM Doc LEFT OUTER JOIN Main ON Main.Id = Doc.IdDoc "
               "WHERE Doc.IdLabel = :IdLabel AND (Doc.KoloutSeb IS NULL or Doc.KoloutSeb <> 0) "
               "AND Main.DateDoc >= :Dat1 AND " +
                   type1.Text + " GROUP BY Main.Id"
             : "SELECT Main.Id FROM Main LEFT OUTER JOIN Doc ON Main.Id = Doc.IdDoc "
               "WHERE Main.DateDoc >= :Dat1 AND " +
                   type1.Text + " AND (Doc.KoloutSeb IS NULL or Doc.KoloutSeb <> 0) GROUP BY Main.Id";
    const TSelectedRows docs = SelectRows(shop().DatabaseName(), receipts, with(type1.Params));
    TcsExecSQLQuery& reset = statement("Calcsum0_QD_UpdateDocForDeleteOldIn",
                                       "UPDATE doc SET KolOutSeb = 0, SumOut = 0 WHERE IdDoc = :IdDoc" + ofItem);
    for (const auto& row : docs.Rows) {
        // The reset goes by document, limited to the item when one is given, so the other goods of
        // the same document keep their counters.
        reset.ParamByName("IdDoc") = row.at(0);
        if (item) reset.ParamByName("IdLabel") = qx::db::Value(IdLabel);
        reset.ExecSQL();
    }

    const std::string fields = "SELECT CalcSum0.Id, CalcSum0.kol, CalcSum0.CenaIn, CalcSum0.CenaOut, "
                               "CalcSum0.IdDocOut, CalcSum0.IdDocIn, CalcSum0.IdRowIn, CalcSum0.IdRowOut, "
                               "CalcSum0.IdLabel, CalcSum0.DateDocOut ";
    // Pass 1: the records of the group's outgoing documents from DateFrom on.
    const TSqlCondition type2 = SQLWhereFromCommaString(objects, "Main.IdType2", "Obj");
    // The first pass goes by the present date of the outgoing document, the second by the date and
    // group stored in the record. If a document was moved to an earlier date after it was costed,
    // its record still has the old date and is found by the second pass.
    giveBackAndDelete(fields + (item ? "FROM CalcSum0 left outer join Main on Main.Id = CalcSum0.IdDocOut "
                                       "WHERE CalcSum0.IdLabel = :IdLabel and Main.DateDoc >= :Dat1 AND "
                                       "Main.Id = CalcSum0.IdDocOut AND "
                                     : "FROM Main left outer join CalcSum0 on Main.Id = CalcSum0.IdDocOut "
                                       "WHERE Main.DateDoc >= :Dat1 AND Main.Id = CalcSum0.IdDocOut AND ") +
                          type2.Text,
                      with(type2.Params), !item);
    // Pass 2: the group's own records by their outgoing date.
    giveBackAndDelete(fields + "FROM CalcSum0 WHERE CalcSum0.IdShop = :IdShop AND " +
                          (item ? "CalcSum0.IdLabel = :IdLabel AND " : "") + "CalcSum0.DateDocOut >= :Dat1",
                      with({{"IdShop", qx::db::Value(IdShop)}}), !item);
    tx.commit();
}

// Item 0 stands for the whole group. The end date has no effect: matches after the period rest on
// the layers being rebuilt, so the removal runs from DateFrom without an upper limit.
void TShopCalcSum0::DeleteGroupResults(int IdShop, TDateTime DateFrom, TDateTime) { DeleteOldResults(0, IdShop, DateFrom); }

// Removes the closing balances from DateFrom on, for goods and batches alike. Those dated earlier
// remain, since the latest of them opens the period about to be calculated.
void TShopCalcSum0::DeleteCalcSum1(int IdShop, TDateTime DateFrom) {
    TcsExecSQLQuery& q =
        statement("CalcSum0_Q_DeleteByShop", "DELETE FROM CalcSum1 WHERE DateCalc >= :DateCalc AND IdShop = :IdShop");
    q.ParamByName("DateCalc") = dateValue(DateFrom);
    q.ParamByName("IdShop") = qx::db::Value(IdShop);
    q.ExecSQL();
}


// ------------------------------------------------------------ average

void TShopCalcSum0::InsertCalcSum1(int IdLabel, int IdLabelByBatch, TDateTime DateCalc, double Kol, double Summa,
                                   int IdShop) {
    // Nothing left, nothing to open the next period with (also when a sum
    // remains from rounding).
    if (r5(Kol) == 0) return;
    // DateCalc is the last day of the period. The next one looks for a balance dated before its
    // own start, so a closing of 31 January opens a period that begins on 1 February.
    TcsExecSQLQuery& q = statement("CalcSum0_FQ_Insert_CalcSum1",
                                   "INSERT INTO CalcSum1 (IdLabel, IdLabelByBatch, IdShop, DateCalc, Kol, Summa)\n"
                                   "VALUES (:IdLabel, :IdLabelByBatch, :IdShop, :DateCalc, :Kol, :Summa)");
    q.ParamByName("IdLabel") = qx::db::Value(IdLabel);
    q.ParamByName("IdLabelByBatch") = qx::db::Value(IdLabelByBatch);
    q.ParamByName("IdShop") = qx::db::Value(IdShop);
    q.ParamByName("DateCalc") = dateValue(DateCalc);
    q.ParamByName("Kol") = qx::db::Value(Kol);
    q.ParamByName("Summa") = qx::db::Value(RoundSeb(Summa));
    // A closing balance that is not written opens the next period empty:
    // the item fails instead.
    q.ExecSQL();
}

namespace {

// The opening and the receipts of the layers: quantity and cost sum; the
// layer that only carries the last price counts for nothing.
void sumLayers(const TShopCalcSum0& C, int Count, double& Q, double& S) {
    // Each layer's sum is rounded before it is added, as the amounts in the documents are. Layers
    // of 10 at 5.00 and 20 at 6.50 give Q = 30 and S = 180, which makes an average of 6.00.
    Q = 0;
    S = 0;
    for (size_t i = 1; i <= static_cast<size_t>(Count); ++i) {
        const TCalcLayer& l = C.Layers[i];
        if (l.IdRowIn == -2) continue;
        Q += l.Kol;
        S += C.RoundSeb(l.Kol * l.CenaIn);
    }
}

} // namespace

// Writes price A to the outgoing rows and lowers Q and S, which come in as the stock available and
// go out as the closing balance. Without a batch it reads the stream to its end, so that stream
// must hold a single item; with one it stops at the next batch.
void TShopCalcSum0::costOutRows(TcsViewQuery& Out, double A, int IdShop, int IdLabelByBatch, double& Q, double& S) {
    const bool batch = IdLabelByBatch > 0;
    for (; !Out.eof() && (!batch || intField(Out, "IDLABELBYBATCH") == IdLabelByBatch); Out.next()) {
        const double kol = numField(Out, "KOL");
        // The deducted amount is the same rounded sum that the row gets, so documents and closing
        // balance add up; the rounding differences stay in S and pass into the next period.
        const double sum = RoundSeb(kol * A);
        UpdateOutRowCost(intField(Out, "IDROW"), {}, Out["DATEDOC"].asDateTime().datePart(), IdShop, batch, sum, A);
        // A movement between sections of one object keeps the goods.
        if (intField(Out, "IDTYPE1") != intField(Out, "IDTYPE2")) {
            Q -= kol;
            S -= sum;
        }
    }
}

// Costs one item at a single average price for the period. False reports a failed preparation or
// an error; a product left for the production stage returns true. Unlike FIFO it prepares its
// queries itself, in the form for one item, so goods may come in any order.
bool TShopCalcSum0::CalcAverage(int IdLabel, int IdShop, TDateTime DateBegin, TDateTime DateEnd) {
    ensureProtocolFile();
    if (!PrepareDocQueries(IdShop, IdLabel, Average, 0)) return false;
    const std::string objects = GetGroupObjects(IdShop);
    if (objects.empty()) {
        protocol(noObjectsLine(IdShop));
        return false;
    }
    LastPrice = 0;
    LastValues.clear();
    ItemTransaction tx(connection());
    try {
        // The stream is reopened for each item, because its text is the same for all of them and
        // setText then leaves it standing at the previous item's end.
        TcsViewQuery& out = Query("CalcSum0_FQ_Doc");
        out.close();
        out.ParamByName("MinKol") = qx::db::Value(0.000001);
        out.ParamByName("Dat1") = dateValue(DateBegin);
        out.ParamByName("Dat2") = dateValue(DateEnd);
        out.ParamByName("IdLabel") = qx::db::Value(IdLabel);
        out.open();
        if (!PrepareRestQueries(IdShop, IdLabel, Average, 0)) {
            tx.rollback();
            return false;
        }
        int count = 0;
        // The same start date serves for stock and receipts: what lies before the period is
        // contained in its opening balance and must not be read again as receipts.
        if (!LoadLayers(IdShop, 0, IdLabel, 0, DateBegin, DateBegin, DateEnd, objects, count, Average)) {
            tx.rollback();
            return true;
        }
        double q = 0, s = 0;
        sumLayers(*this, count, q, s);
        // Without stock there is nothing to average and the price is 0. With Q = 30 and S = 180 it
        // is 6.00; 12 pieces going out then take 72 and leave 18 pieces worth 108 for the closing
        // balance.
        const double a = q > 0 ? RoundSeb(s / q) : 0.0;
        costOutRows(out, a, IdShop, 0, q, s);
        // Written in the same transaction as the rows, so the closing balance and the costs it
        // results from are kept or dropped together.
        InsertCalcSum1(IdLabel, 0, DateEnd, q, s, IdShop);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        tx.rollback();
        const TCalcLabelInfo info = GetLabelInfo(IdLabel);
        protocol("Ошибка при расчете себестоимости товара (" + info.Code + ") " + info.FullName + ": " + e.what());
        return false;
    }
}

// The average method for one batch of an item, with costs written to DocByBatch. costBatches
// prepares the streams over the whole group beforehand, and successive calls must come with
// ascending batch ids, since each reads on from where the last one stopped.
bool TShopCalcSum0::CalcBatchAverage(int IdLabel, int IdLabelByBatch, int IdShop, TDateTime DateBegin,
                                     TDateTime DateEnd) {
    ensureProtocolFile();
    const std::string objects = GetGroupObjects(IdShop);
    if (objects.empty()) {
        protocol(noObjectsLine(IdShop));
        return false;
    }
    LastPrice = 0;
    LastValues.clear();
    ItemTransaction tx(connection());
    try {
        TcsViewQuery& out = Query("CalcSum0_FQ_Doc");
        // A text for a single batch is reopened with its values. The group text has no such
        // parameter, so its stream stays open and keeps its place from call to call.
        if (textHas(out.SQLText(), ":IdLabelByBatch")) {
            out.close();
            setParam(out, "IdLabel", qx::db::Value(IdLabel));
            setParam(out, "IdLabelByBatch", qx::db::Value(IdLabelByBatch));
        }
        // Sets the period when the stream is opened; for a stream that is already open the period
        // must be the one it was opened with.
        if (!out.active()) {
            setParam(out, "MinKol", qx::db::Value(0.000001));
            setParam(out, "Dat1", dateValue(DateBegin));
            setParam(out, "Dat2", dateValue(DateEnd));
            out.open();
        }
        int count = 0;
        if (!LoadLayers(IdShop, 0, IdLabel, IdLabelByBatch, DateBegin, DateBegin, DateEnd, objects, count,
                        BatchAverage)) {
            tx.rollback();
            return true;
        }
        double q = 0, s = 0;
        sumLayers(*this, count, q, s);
        // A batch keeps four decimals of its price whatever the rounding of
        // cost prices: its sums are rounded, not its price.
        const double a = q > 0 ? RoundToDigits(4, s / q) : 0.0;
        while (!out.eof() && intField(out, "IDLABELBYBATCH") < IdLabelByBatch) out.next();
        costOutRows(out, a, IdShop, IdLabelByBatch, q, s);
        // The closing balance is kept per batch and read again through the query for
        // IdLabelByBatch when the next period opens.
        InsertCalcSum1(IdLabel, IdLabelByBatch, DateEnd, q, s, IdShop);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        tx.rollback();
        const TCalcLabelInfo info = GetLabelInfo(IdLabel);
        protocol("Ошибка при расчете себестоимости товара (" + info.Code + ") " + info.FullName +
                 ", партия " + std::to_string(IdLabelByBatch) + ": " + e.what());
        return false;
    }
}

// ------------------------------------------------------------ production

TProgressForm& TShopCalcSum0::Progress() {
    // One form is made on first need and reused by the stages, each of which sets its own maximum
    // and text. The destructor closes it.
    if (!progress_) progress_ = std::make_unique<TProgressForm>();
    return *progress_;
}

// The five lists depend on each other: the costs are keyed by the products, the shares by the
// articles found with them. They are emptied together so that one group's amounts cannot enter
// another's shares.
void TShopCalcSum0::clearProductionLists() {
    Products.clear();
    ProductOrder.clear();
    ProductCosts.clear();
    StandartDirectCosts.clear();
    StandartIndirectCosts.clear();
}

namespace {

// The period's conditions of the production queries, with the costs object.
TSqlParamValues periodParams(TDateTime DateBegin, TDateTime DateEnd, int IdTypeOper) {
    // The production queries share these names, so one list serves them and withParam adds the
    // single value in which they differ.
    return {{"Dat1", dateValue(DateBegin)}, {"Dat2", dateValue(DateEnd)}, {"IdTypeOper", qx::db::Value(IdTypeOper)}};
}

// The list is taken by value, so the caller's stays unchanged and can be used for the next query.
TSqlParamValues withParam(TSqlParamValues P, const char* Name, int Value) {
    P.push_back({Name, qx::db::Value(Value)});
    return P;
}

// SUM over no rows gives null, not 0; both a null and an empty result read as 0 here.
double numberAt(const TSelectedRows& R, const char* Column) {
    if (R.Empty()) return 0;
    const qx::db::Value& v = R.Field(0, Column);
    return v.isEmpty() ? 0.0 : v.asNumber();
}

// Amounts are rounded to four decimals before they become Currency, so adding them up over many
// products gathers no binary noise.
Currency money(double X) { return Currency::fromDouble(RoundToDigits(4, X)); }

} // namespace

// Collects for each product the quantity produced and the direct costs booked to its cost item,
// and adds the latter up by article in StandartDirectCosts. It has to run after the materials of
// the group have been costed and before ReadIndirectCosts, which goes through those articles.
void TShopCalcSum0::ReadProductCosts(TDateTime DateBegin, TDateTime DateEnd) {
    const int costs = shop().Service<TShopCalculation>().IdTypeOperCosting;
    const TSqlParamValues period = periodParams(DateBegin, DateEnd, costs);
    const std::string produced = "SELECT SUM(Doc.Kol) AS K\n"
                                 "FROM Main, Doc, Moves\n"
                                 "WHERE Doc.IdLabel = :IdLabel AND Doc.IdDoc = Main.Id AND \n"
                                 "Main.IdMoves = Moves.Id AND Moves.TypeCenaInSeb = 3 AND\n"
                                 "Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND Main.Status+0 > 0 AND Doc.Kol > 0 AND\n"
                                 "Main.IsInvoice+0 = 0";
    for (const std::string& f : List_FIELDCENA)
        if (!hasColumn("Doc", f)) throw std::runtime_error("Поле " + f + " не найдено в таблице Doc");
    if (!hasColumn("Doc", FieldSummaSebIn))
        throw std::runtime_error("Поле " + FieldSummaSebIn + " не найдено в таблице Doc");
    // The columns after S are named seb1, seb2 and so on in the order of List_FIELDCENA; the loop
    // over the products reads them back by the same numbers.
    std::string writtenOff = "SELECT SUM(Doc." + qx::db::sqlIdentifier(FieldSummaSebIn) + ") AS S\n";
    for (size_t n = 0; n < List_FIELDCENA.size(); ++n)
        writtenOff += ", SUM(Doc." + qx::db::sqlIdentifier(List_FIELDCENA[n]) + " * Doc.kol) AS seb" +
                      std::to_string(n + 1) + "\n";
    writtenOff += "FROM Main left outer join Doc on main.id = doc.iddoc\n"
                  "WHERE \n"
                  "  Main.IdType1 = :IdTypeOper AND Main.IdSpr1 = :IdDirectCosting AND \n"
                  "Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND Main.Status+0 > 0 AND \n"
                  "Main.IsInvoice+0 = 0";
    // Documents with IdMoves 0 are taken at their header sum, as opposed to the first query, which
    // sums the costs of goods rows.
    const std::string otherDocs = "SELECT SUM(Main.Summa) AS S\n"
                                  "FROM Main\n"
                                  "WHERE Main.IdType1 = :IdTypeOper AND Main.IdSpr1 = :IdDirectCosting AND \n"
                                  "Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND Main.Status+0 > 0 AND \n"
                                  "Main.IsInvoice+0 = 0 AND Main.IdMoves = 0";
    ProductCosts.clear();
    StandartDirectCosts.clear();
    const std::string db = shop().DatabaseName();
    for (int product : ProductOrder) {
        const TCalcLabelInfo info = GetLabelInfo(product);
        TProductCost& cost = ProductCosts[product];
        cost.Produced = numberAt(SelectRows(db, produced, withParam(period, "IdLabel", product)), "K");
        const TSelectedRows off = SelectRows(db, writtenOff, withParam(period, "IdDirectCosting", info.IdDirectCosting));
        const double other =
            numberAt(SelectRows(db, otherDocs, withParam(period, "IdDirectCosting", info.IdDirectCosting)), "S");
        // Both sources together form the direct cost: 300 in materials and 100 from other
        // documents make 400.
        cost.Direct = money(other + numberAt(off, "S"));
        cost.Fields.clear();
        for (size_t n = 0; n < List_FIELDCENA.size(); ++n)
            cost.Fields.push_back(numberAt(off, ("SEB" + std::to_string(n + 1)).c_str()));
        // An id below 0 is treated as no article, and then the product receives no share of
        // indirect costs.
        cost.IdStandartCosting = std::max(info.IdStandartCosting, 0);
        if (cost.IdStandartCosting > 0) StandartDirectCosts[cost.IdStandartCosting] += cost.Direct;
    }
}

// Reads the indirect costs of the articles that ReadProductCosts found with the products, so the
// two must run in that order. An article without documents gets 0.
void TShopCalcSum0::ReadIndirectCosts(TDateTime DateBegin, TDateTime DateEnd) {
    const int costs = shop().Service<TShopCalculation>().IdTypeOperCosting;
    const TSqlParamValues period = periodParams(DateBegin, DateEnd, costs);
    const std::string text = "SELECT SUM(Main.Summa) AS S\n"
                             "FROM Main\n"
                             "WHERE Main.IdType1 = :IdTypeOper AND Main.IdSpr1 = :IdStandartCosting AND \n"
                             "Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND Main.Status+0 > 0 AND \n"
                             "Main.IsInvoice+0 = 0 ";
    StandartIndirectCosts.clear();
    for (const auto& [article, direct] : StandartDirectCosts) {
        if (article <= 0) continue;
        StandartIndirectCosts[article] =
            money(numberAt(SelectRows(shop().DatabaseName(), text, withParam(period, "IdStandartCosting", article)), "S"));
    }
}

// GroupOfObject is called here to load the map, not for its answer: an object that is not in it
// belongs to no group and has no date to protect, which its result of 0 would not show.
bool TShopCalcSum0::beforeDateActual(int IdTypeOper, TDateTime DateDoc) {
    GroupOfObject(IdTypeOper);
    auto it = objectGroup_.find(IdTypeOper);
    return it != objectGroup_.end() && DateDoc < GetDateActual(it->second);
}

// Unit cost = (direct + share of indirect) / produced. With 10 pieces, 400 direct, 1000 direct on
// the whole article and 500 indirect, the share is 500 * 400 / 1000 = 200 and the cost is 60.00.
// Without Write the price is returned and the database is left untouched.
double TShopCalcSum0::CalcProductCost(int IdLabel, bool Write, TDateTime DateBegin, TDateTime DateEnd) {
    TProductCost cost;
    if (auto it = ProductCosts.find(IdLabel); it != ProductCosts.end()) cost = it->second;
    // A product without collected costs starts with an empty record, so its list of extra sums is
    // brought to the length the loops below expect.
    cost.Fields.resize(List_FIELDCENA.size(), 0.0);
    const double k = cost.Produced;
    const double d = cost.Direct.toDouble();
    const int standart = cost.IdStandartCosting;
    auto amount = [&](const std::map<int, Currency>& M) {
        auto it = M.find(standart);
        return it == M.end() ? 0.0 : it->second.toDouble();
    };
    const double t = amount(StandartDirectCosts), i = amount(StandartIndirectCosts);
    double h = 0;
    std::vector<double> hn(List_FIELDCENA.size(), 0.0);
    // Without an article, or with no direct costs on it, there is no base for a share, and the
    // test also prevents a division by 0.
    if (standart > 0 && t > 0) {
        h = RoundSeb(i * d / t);
        for (size_t n = 0; n < hn.size(); ++n) hn[n] = cost.Fields[n] * i / t;
    }
    double c = 0;
    TCalcValues values;
    for (const std::string& f : List_FIELDCENA) values[f] = num(0);
    // With nothing produced in the period the cost stays 0 instead of dividing by 0.
    if (k > 0) {
        c = RoundSeb((d + h) / k);
        for (size_t n = 0; n < hn.size(); ++n) values[List_FIELDCENA[n]] = num((cost.Fields[n] + hn[n]) / k);
    }
    if (!Write) return c;
    const TSelectedRows rows =
        SelectRows(shop().DatabaseName(),
                   "SELECT Doc.IdDoc, Doc.IdLabel, Doc.Kol, Doc.CenaSeb, Doc.SummaSeb, Doc.Id AS IdRow, Main.DateDoc, "
                   "Main.IdType1, Main.IdType2, Moves.Idshop\n"
                   "FROM Main, Doc, Moves\n"
                   "WHERE Doc.IdLabel = :IdLabel AND Doc.IdDoc = Main.Id AND \n"
                   "Main.IdMoves = Moves.Id AND Moves.TypeCenaInSeb = 3 AND\n"
                   "Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND Main.Status+0 > 0 AND \n"
                   "Main.IsInvoice+0 = 0",
                   {{"IdLabel", qx::db::Value(IdLabel)}, {"Dat1", dateValue(DateBegin)}, {"Dat2", dateValue(DateEnd)}});
    // The product's rows go together: a product is never left half costed.
    OwnGlobalTransaction tx(connection());
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const TDateTime date = rows.Field(r, "DATEDOC").asDateTime().datePart();
        // A row is passed over when the group on either side of its document is closed at that
        // date, so that a closed period does not change through the other side.
        if (beforeDateActual(static_cast<int>(rows.Field(r, "IDTYPE1").asIntOr(0)), date) ||
            beforeDateActual(static_cast<int>(rows.Field(r, "IDTYPE2").asIntOr(0)), date))
            continue;
        const qx::db::Value& kv = rows.Field(r, "KOL");
        const double kol = kv.isEmpty() ? 0.0 : kv.asNumber();
        UpdateOutRowCost(static_cast<int>(rows.Field(r, "IDROW").asIntOr(0)), values, date,
                         static_cast<int>(rows.Field(r, "IDSHOP").asIntOr(0)), false, RoundSeb(kol * c), c);
    }
    tx.commit();
    return c;
}

// Costs the products the earlier methods put aside, after the other goods, because products are
// built from the costs of what was written off for them. The costs are read once for all products;
// then each one has its old matches removed, its unit cost written and its own sales costed by
// FIFO.
bool TShopCalcSum0::CalcProductionStage(int IdShop, TDateTime DateBegin, TDateTime DateEnd) {
    // The lists belong to this group: whatever happens below, the next
    // group starts without them.
    struct Lists {
        TShopCalcSum0& Owner;
        bool Stage;
        // Runs on each way out, exceptions included: a stage flag left on would let products of
        // the next group be costed from old prices.
        ~Lists() {
            Owner.ProductionStage = Stage;
            Owner.clearProductionLists();
        }
    } lists{*this, ProductionStage};
    // Nothing to do is not an error, so the group can still count as calculated.
    if (BatchAccounting || !UseCalculation || ProductOrder.empty()) return true;
    const std::vector<int> products = ProductOrder;
    TProgressForm& progress = Progress();
    progress.SetLines({"Расчет себестоимости по ТМЦ - продуктам производства ... "});
    progress.SetMaxValue(static_cast<int>(products.size()));
    if (IDSCRIPT3 > 0) RunCalcScript(IDSCRIPT3, IdShop, 0, DateBegin, DateEnd);
    ReadProductCosts(DateBegin, DateEnd);
    ReadIndirectCosts(DateBegin, DateEnd);
    // From here on LoadLayers accepts production receipts instead of putting them aside; the costs
    // they rely on have been collected above.
    ProductionStage = true;
    bool ok = true;
    for (size_t n = 0; n < products.size(); ++n) {
        const int product = products[n];
        progress.SetPosition(static_cast<int>(n));
        DeleteOldResults(product, IdShop, DateBegin);
        CalcProductCost(product, true, DateBegin, DateEnd);
        // Closing makes both streams read again after the product's cost was written. From the
        // second product on the query texts stay the same, so setText alone would leave the
        // streams open.
        Query("CalcSum0_FQ_Doc").close();
        Query("CalcSum0_FQ_In").close();
        if (!PrepareDocQueries(IdShop, product, Fifo, 0) || !PrepareRestQueries(IdShop, product, Fifo, 0)) return false;
        // An error in one product is remembered for the result, and the remaining products are
        // still costed.
        if (!CalcLabel(product, 0, IdShop, DateBegin, DateEnd)) ok = false;
    }
    return ok;
}

// ------------------------------------------------------------ repair

void TShopCalcSum0::FillEmptyRowLinks() {
    // Fills missing row ids in match records from their document and item. The links matter
    // because costItem and the removal address receipts by IdRowIn, and a record without it could
    // not give its quantity back.
    TProgressForm& progress = Progress();
    progress.SetMaxValue(0);
    progress.ShowTime = false;
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(1000);
    progress.Msg = "Обработано %D из %D ";
    progress.SetLines({"Обработка базы расчета себестоимости."});
    progress.Show();
    struct Hide {
        TProgressForm& P;
        ~Hide() { P.Close(); }
    } hide{progress};

    const std::string db = shop().DatabaseName();
    const TSelectedRows empty =
        SelectRows(db, "SELECT Id, IdLabel, IdDocIn, IdDocOut, IdRowIn, IdRowOut FROM CalcSum0 "
                       "WHERE IdRowIn = 0 OR IdRowIn IS NULL OR IdRowOut = 0 OR IdRowOut IS NULL");
    progress.SetMaxValue(static_cast<int>(empty.Rows.size()));
    // Only the links that are missing are written: a record that has its
    // link (an item with two rows in one document) keeps it.
    TcsExecSQLQuery& in = statement("CalcSum0_Q_UpdateIdRowIn",
                                    "UPDATE CalcSum0 SET IdRowIn = :IdRowIn WHERE IdDocIn = :IdDocIn AND "
                                    "IdLabel = :IdLabel AND (IdRowIn IS NULL OR IdRowIn = 0)");
    TcsExecSQLQuery& out = statement("CalcSum0_Q_UpdateIdRowOut",
                                     "UPDATE CalcSum0 SET IdRowOut = :IdRowOut WHERE IdDocOut = :IdDocOut AND "
                                     "IdLabel = :IdLabel AND (IdRowOut IS NULL OR IdRowOut = 0)");
    // Takes the first row the database returns for the document and item, or 0 when there is none;
    // the record's link then stays empty.
    auto firstRow = [&](int64_t IdDoc, int64_t IdLabel) -> int64_t {
        const TSelectedRows r = SelectRows(db, "SELECT Id FROM Doc WHERE IdDoc = :IdDoc AND IdLabel = :IdLabel",
                                           {{"IdDoc", qx::db::Value(IdDoc)}, {"IdLabel", qx::db::Value(IdLabel)}});
        return r.Empty() ? 0 : r.Rows[0][0].asIntOr(0);
    };
    // One statement fills every record of a document and item: each pair
    // is looked up once.
    std::set<std::pair<int64_t, int64_t>> doneIn, doneOut;
    // Held by a pointer so that it can be replaced: after a thousand updates the work so far is
    // committed and a new transaction begins, which keeps a long repair from growing into one huge
    // transaction.
    auto tx = std::make_unique<OwnGlobalTransaction>(connection());
    int written = 0;
    auto wrote = [&] {
        if (++written % 1000 != 0) return;
        tx->commit();
        tx = std::make_unique<OwnGlobalTransaction>(connection());
    };
    for (size_t i = 0; i < empty.Rows.size(); ++i) {
        progress.SetPosition(progress.Position() + 1);
        const int64_t label = empty.Field(i, "IDLABEL").asIntOr(0);
        // Handles one side of a record, incoming or outgoing. It stops if the link exists, if no
        // document belongs to it, or if the same pair of document and item was handled before,
        // since one update covers all records of the pair.
        auto link = [&](const char* RowColumn, const char* DocColumn, std::set<std::pair<int64_t, int64_t>>& Done,
                        TcsExecSQLQuery& Update, const char* RowParam, const char* DocParam) {
            if (empty.Field(i, RowColumn).asIntOr(0) != 0) return;
            const int64_t doc = empty.Field(i, DocColumn).asIntOr(0);
            // The opening and shortage layers belong to no document.
            if (doc <= 0 || !Done.insert({doc, label}).second) return;
            const int64_t row = firstRow(doc, label);
            if (row == 0) return;
            Update.ParamByName(RowParam) = qx::db::Value(row);
            Update.ParamByName(DocParam) = qx::db::Value(doc);
            Update.ParamByName("IdLabel") = qx::db::Value(label);
            Update.ExecSQL();
            wrote();
        };
        link("IDROWIN", "IDDOCIN", doneIn, in, "IdRowIn", "IdDocIn");
        link("IDROWOUT", "IDDOCOUT", doneOut, out, "IdRowOut", "IdDocOut");
    }
    tx->commit();
}

// ------------------------------------------------------------ run over groups

namespace {

// One run of the calculation in the program at a time: the streams and the
// layers of two runs would mix in the same rows.
bool calcSum0Running = false;

std::string shortDate(TDateTime D) { return FormatDateTime("dd.mm.yyyy", D); }

// The categories of goods of one method, as a comma list.
std::string categoriesOf(const std::string& Db, int Method) {
    // An empty list means that no category uses the method, and its stage then ends without
    // looking for goods.
    const TSelectedRows r = SelectRows(Db, "SELECT Id FROM LabelCategory WHERE LabelCategory.TypeCenaSeb = :Method",
                                       {{"Method", qx::db::Value(Method)}});
    std::string list;
    for (const auto& row : r.Rows) list += std::to_string(row.at(0).asIntOr(0)) + ",";
    return list;
}

// The conditions of a method's goods lists: the group's objects on either
// side of a document and the method's categories (none: no goods).
struct MethodGoods {
    // The three conditions go into one query, so their parameters have prefixes of their own; with
    // a common one the two object lists would collide.
    TSqlCondition from, to, cat;
    // The suffix is appended to the object columns: with "+0" their indexes stay out of the plan
    // and the date can lead the search, with an empty one they may be used.
    MethodGoods(const std::string& Db, int Method, const std::string& Objects, const std::string& Suffix)
        : from(SQLWhereFromCommaString(Objects, "Main.IdType1" + Suffix, "ObjFrom")),
          to(SQLWhereFromCommaString(Objects, "Main.IdType2" + Suffix, "ObjTo")),
          cat(SQLWhereFromCommaString(categoriesOf(Db, Method), "Label.IdCategory", "Cat")) {}
    bool Empty() const { return cat.Empty(); }
    // "(objects) AND categories".
    std::string Where() const { return "(" + from.Text + " OR " + to.Text + ") AND " + cat.Text; }
    // The caller's own parameters come first and those of the conditions are appended; the copy by
    // value leaves the caller's list as it was.
    TSqlParamValues Params(TSqlParamValues First) const {
        for (const TSqlParamValues* l : {&from.Params, &to.Params, &cat.Params}) First.insert(First.end(), l->begin(), l->end());
        return First;
    }
};

// The group's row held locked for the length of its calculation, in a
// transaction of its own: a second workstation that tries the same group
// meets the lock at once.
class GroupLock {
public:
    explicit GroupLock(qx::db::Attachment& Attachment) : tx_(Attachment) {}
    // Ending the transaction is what releases the row. The calculation writes nothing in it, so a
    // rollback loses no results.
    ~GroupLock() {
        try {
            if (tx_.isActive()) tx_.rollback();
        } catch (...) {
            LogSwallowedError("the release of a cost-price group's lock");
        }
    }
    GroupLock(const GroupLock&) = delete;
    GroupLock& operator=(const GroupLock&) = delete;
    // False when another transaction holds the group.
    bool Take(int IdShop) {
        // WITH LOCK holds the row for other transactions until this one ends. A lock conflict
        // becomes the answer false, while any other database error is passed on, as it says
        // nothing about another workstation.
        try {
            qx::db::selectValue(tx_.attachment(), tx_, "SELECT Id FROM Shops WHERE Id = :Id WITH LOCK",
                                {{"Id", qx::db::Value(IdShop)}});
            return true;
        } catch (const qx::db::DbError& e) {
            if (!e.isLockConflict()) throw;
            return false;
        }
    }

private:
    qx::db::Transaction tx_;
};

} // namespace

// Calculates from the start of trade to today in the configured order of groups. Without settings
// the list is empty, and Run then reports the missing order and returns false.
bool TShopCalcSum0::RunFull() {
    if (!shop().csCommonSetting) return Run("", false, shop().MinDate, TDateTime::today());
    return Run(GetShopsOrder(*shop().csCommonSetting), false, shop().MinDate, TDateTime::today());
}

// Goes through the groups in the given order, each under its own lock. A group locked elsewhere or
// calculated with errors makes the result false, and the others are still taken; an exception that
// leaves calcGroupLocked ends the run.
bool TShopCalcSum0::Run(const std::string& Groups, bool Fast, TDateTime DateBegin, TDateTime DateEnd) {
    IdList ids = IdList::Parse(Groups);
    // Ids of 0 and below name no group; a list with nothing else in it is treated as empty.
    ids.KeepPositive();
    if (ids.Empty()) {
        message("Не задан порядок расчета себестоимости");
        return false;
    }
    if (calcSum0Running) {
        message("Расчет себестоимости уже выполняется");
        return false;
    }
    calcSum0Running = true;
    // Resets the flag on each way out, also by an exception; otherwise no further run could start
    // until the program ends.
    struct Running {
        ~Running() { calcSum0Running = false; }
    } running;
    const std::string db = shop().DatabaseName();
    // Asked once per run from Firebird's system tables. Databases without this table skip the step
    // that moves the period start in calcGroupLocked.
    hasPeriodTable_ = SelectOneValue(db, "select count(*) as cnt from rdb$relations r where "
                                         "r.rdb$relation_name='CALCSUM0PERIOD'")
                          .asIntOr(0) > 0;
    // The object can be used for more than one run, so products, calculated goods and price
    // columns left from the last one are dropped.
    clearProductionLists();
    CalculatedGoods.clear();
    priceFields_.clear();
    // Batch accounting is switched on by the shop's setting but never off here, so a caller may
    // also ask for it on its own.
    if (shop().ShopKartByBatch) BatchAccounting = true;
    // Each run gets a file of its own, even if a name was set before.
    ProtocolFileName = UnusedFileName(
        (std::filesystem::path(shop().LogDir.empty() ? "." : shop().LogDir) / ("CS_" + NowFileStamp() + ".PRT")).string());
    const TDateTime start = TDateTime::now();
    protocol("  ************  Запуск программы расчета себестоимости:  " + NowToStr());
    protocol("  ************  Компьютер:     " + shop().ComputerName);
    protocol("  ************  Пользователь:  " + (shop().User ? shop().User->UserName : std::string()));
    protocol("  ************  Период:        " + shortDate(DateBegin) + " - " + shortDate(DateEnd));
    protocol("  ************  Группы объектов учета:  " + GetNameFromCommaString(ids.Joined(), db, "Shops", "Id", "Name", ","));
    protocol(Exclusive ? "  ************  В режиме \"Эксклюзивный расчет\""
                       : "  ************  В режиме \"Неэксклюзивный расчет\"");
    shop().WriteProtocolFileToBase(308, "Запущен расчет себестоимости", start, TDateTime::now(), ProtocolFileName, 0);

    bool ok = true;
    for (int64_t id : ids) {
        const int idShop = static_cast<int>(id);
        Shops group;
        // An id in the order without a group behind it is skipped, and the result of the run is
        // not affected.
        if (!shop().ReadShops(idShop, group)) continue;
        // Declared inside the loop, so the lock is released when the group is finished and not at
        // the end of the run.
        GroupLock lock(connection().Attachment());
        if (!lock.Take(idShop)) {
            message("Расчет себестоимости по группе " + Trim(group.Name) + " выполняется на другой рабочей станции");
            ok = false;
            continue;
        }
        if (!calcGroupLocked(idShop, Fast, DateBegin, DateEnd)) ok = false;
        protocol("  ");
        protocol("  ");
    }
    clearProductionLists();
    // Only the goods this run calculated have their cost as of its end.
    if (shop().UseDateSebInLabel && !CalculatedGoods.empty()) {
        // The date is written for the goods in one transaction, after the groups are done, and a
        // good that occurs in several groups is written once.
        OwnGlobalTransaction tx(connection());
        TcsExecSQLQuery& q = statement("CalcSum0_Q_DateSeb", "UPDATE Label SET DateSeb = :Dat WHERE Id = :Id");
        for (int id : CalculatedGoods) {
            q.ParamByName("Dat") = dateValue(DateEnd);
            q.ParamByName("Id") = qx::db::Value(id);
            q.ExecSQL();
        }
        tx.commit();
    }
    protocol("  ************  Завершена программа расчета себестоимости:  " + NowToStr());
    return ok;
}

// One group under its lock: in exclusive mode in one transaction, which
// also takes the group's period update; it is rolled back whole when the
// group was not calculated whole.
bool TShopCalcSum0::calcGroupLocked(int IdShop, bool Fast, TDateTime DateBegin, TDateTime DateEnd) {
    // Moves the recorded start of the open period to the end of this run. A start of 5 March
    // within a run from the 1st to the 31st becomes 31 March; one of 10 February stays, because
    // the days before the run were not calculated.
    auto movePeriod = [&] {
        if (!hasPeriodTable_) return;
        TcsExecSQLQuery& q =
            statement("qUPDATECALCSUM0PERIOD", "UPDATE CALCSUM0PERIOD SET LASTCHANGE = current_timestamp, idmain = 0, "
                                               "DateBegin = :DateEnd where idShop = :IdShop and DateBegin >= :DateBegin");
        q.ParamByName("DateEnd") = dateValue(DateEnd);
        q.ParamByName("IdShop") = qx::db::Value(IdShop);
        q.ParamByName("DateBegin") = dateValue(DateBegin);
        q.ExecSQL();
    };
    // In the ordinary mode the goods are committed one by one, so an interrupted group keeps what
    // was finished and other users are not held up by one long transaction.
    if (!Exclusive) {
        const bool ok = CalcGroup(IdShop, Fast, DateBegin, DateEnd);
        movePeriod();
        return ok;
    }
    OwnGlobalTransaction tx(connection());
    // The streams must join the transaction: the deletions and costs written in it are not
    // committed, and from their own transaction the streams would still read the old state.
    joinStreams(connection().GlobalTransDesc.TransactionID);
    // Declared after tx, so it is destroyed before it: the streams are closed and sent back to
    // their own transaction on each way out. An error there is logged, as a destructor must not
    // throw.
    struct Rejoin {
        TShopCalcSum0& C;
        ~Rejoin() {
            try {
                C.joinStreams(0);
            } catch (...) {
                LogSwallowedError("the return of the cost-price streams to their transaction");
            }
        }
    } rejoin{*this};
    try {
        // One failed item is enough to refuse the group: in this mode the result is either
        // complete or not there at all.
        if (!CalcGroup(IdShop, Fast, DateBegin, DateEnd)) {
            tx.rollback();
            protocol("Расчет себестоимости по группе отменен: группа объектов учета оставлена как была");
            return false;
        }
        movePeriod();
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        protocol("Ошибка при расчете себестоимости: " + std::string(e.what()));
        protocol("Расчет себестоимости по группе отменен: группа объектов учета оставлена как была");
        tx.rollback();
        // Passed on after the rollback, so the caller of Run learns the cause; the remaining
        // groups are not calculated.
        throw;
    }
}

// The steps of one group in their fixed order: first script, settings, removal of old results,
// FIFO, averages, batches, production, last script. False means that something was not costed; the
// later stages run in any case.
bool TShopCalcSum0::CalcGroup(int IdShop, bool Fast, TDateTime DateBegin, TDateTime DateEnd) {
    ensureProtocolFile();
    // Documents dated the day before the trade period opens its stock.
    if (DateBegin == shop().MinDate) DateBegin = DateBegin - 1;
    const std::string objects = GetGroupObjects(IdShop);
    // Runs before the settings are read, so it goes by the id known at that moment: that of an
    // earlier reading for the next group, and the member's starting value if nothing has been read
    // yet.
    if (IDSCRIPT1 > 0) RunCalcScript(IDSCRIPT1, IdShop, 0, DateBegin, DateEnd);
    if (objects.empty()) {
        protocol(noObjectsLine(IdShop));
        return false;
    }
    Shops group;
    shop().ReadShops(IdShop, group);
    const std::string name = Trim(group.Name);
    // The field in words too: the protocol is read by the person who ran it.
    const std::string field = PriceFieldOf(IdShop);
    const std::string words = field == "CENA"     ? " (цена строки документа прихода)"
                              : field == "CENA_R" ? " (вторая, розничная цена строки документа прихода)"
                                                  : " (поле строки документа прихода)";
    protocol("Группа объектов учета:  " + name + ". Цена из " + field + words);
    TProgressForm& progress = Progress();
    progress.Caption = "Расчет себестоимости: " + name + " с " + shortDate(DateBegin) + " по " + shortDate(DateEnd);
    progress.SetMaxValue(0);
    progress.ShowTime = false;
    progress.StepTimeRefresh = 3;
    progress.SetStepPositionRefresh(200);
    progress.Msg = "Обработано %D из %D ";
    std::vector<std::string> lines{"Расчет себестоимости. Подготовка данных"};
    progress.SetLines(lines);
    if (!Unattended) progress.Show();
    // Closes the form on each way out, an exception among them, so it does not stay on the screen
    // after the calculation.
    struct Hide {
        TProgressForm& P;
        ~Hide() { P.Close(); }
    } hide{progress};
    // Adds a line to the progress form for a new step; lastLine below rewrites the newest one
    // instead.
    auto line = [&](const std::string& Text) {
        lines.push_back(Text);
        progress.SetLines(lines);
    };
    auto lastLine = [&](const std::string& Text) {
        lines.back() = Text;
        progress.SetLines(lines);
    };
    if (shop().csCommonSetting) ReadSettings(*shop().csCommonSetting);
    // Products are collected during the FIFO and average stages, so the lists have to be empty and
    // the stage flag off before these begin.
    clearProductionLists();
    ProductionStage = false;
    lines.front() += " - Ok";
    progress.SetLines(lines);
    // In this mode the message is all that happens between the scripts: nothing is deleted, and
    // each stage below tests Fast before it starts.
    if (Fast) {
        message("В текущей версии не работает <Быстрый> расчет себестоимости");
    } else {
        protocol("\tУдаление старых данных:\t" + NowToStr());
        line("Удаление старых данных");
        progress.SetStepPositionRefresh(1000);
        // Has to come first: the matching adds to the counters of the receipts, and the averages
        // open from the latest balance still stored, which must not be one of the period being
        // calculated.
        DeleteGroupResults(IdShop, DateBegin, DateEnd);
        DeleteCalcSum1(IdShop, DateBegin);
        progress.SetStepPositionRefresh(200);
        protocol("\tРасчет себестоимости:\t" + NowToStr());
        lastLine(lines.back() + " - ОК");
    }
    bool ok = true;
    line("Расчет себестоимости по ФИФО... ");
    // The stages are not cut short by an error, so one run reports the problems of all methods in
    // the protocol.
    if (!Fast && !costFifoGoods(IdShop, objects, DateBegin, DateEnd)) ok = false;
    lastLine("Расчет себестоимости по средним ценам... ");
    if (!Fast && !costAverageGoods(IdShop, objects, DateBegin, DateEnd)) ok = false;
    if (!Fast && BatchAccounting) {
        lastLine("Расчет себестоимости по средним ценам партии... ");
        if (!costBatches(IdShop, objects, DateBegin, DateEnd)) ok = false;
    }
    // Comes last because the earlier stages both find the products and cost the materials that go
    // into them.
    if (!Fast && !CalcProductionStage(IdShop, DateBegin, DateEnd)) ok = false;
    ProductionStage = false;
    // The next group must not read on in these streams, and closing them also frees their cursors.
    Query("CalcSum0_FQ_Doc").close();
    Query("CalcSum0_FQ_In").close();
    if (IDSCRIPT4 > 0) RunCalcScript(IDSCRIPT4, IdShop, 0, DateBegin, DateEnd);
    clearProductionLists();
    return ok;
}

// Costs the goods of the FIFO categories that occur in documents of the period. They are sorted by
// id because the group streams are read forward once; another order would let CalcLabel run past
// rows it still needs.
bool TShopCalcSum0::costFifoGoods(int IdShop, const std::string& Objects, TDateTime DateBegin, TDateTime DateEnd) {
    const std::string db = shop().DatabaseName();
    const MethodGoods m(db, Fifo, Objects, "+0");
    if (m.Empty()) return true;
    const TSelectedRows goods = SelectRows(db,
                                           "SELECT DISTINCT Doc.IdLabel, Label.IdCategory "
                                           "FROM Main "
                                           "  left outer join Doc on Main.id = Doc.IdDoc "
                                           "  left outer join Label on Doc.IdLabel = Label.id "
                                           "WHERE Main.DateDoc >= :Dat1 AND Main.DateDoc <= :Dat2 AND " +
                                               m.Where() + " ORDER BY Doc.IdLabel",
                                           m.Params({{"Dat1", dateValue(DateBegin)}, {"Dat2", dateValue(DateEnd)}}));
    TProgressForm& progress = Progress();
    progress.SetMaxValue(static_cast<int>(goods.Rows.size()));
    if (goods.Rows.empty()) return true;
    // Done after the list is known to have goods, so a group without any does not fail for a
    // missing column.
    if (!PrepareDocQueries(IdShop, 0, Fifo, 0) || !PrepareRestQueries(IdShop, 0, Fifo, 0)) return false;
    // A copy, since the returned reference points to a member that may be rebuilt while the loop
    // runs.
    const std::vector<int> sections = BuildSections(IdShop);
    const GroupOpenings openings(*this, IdShop);
    bool ok = true;
    // Starts at 1 because element 0 is the group itself. Without sections there is one pass; with
    // them the goods are gone through once per section, and the changed section makes the streams
    // open again from the beginning.
    for (size_t n = 1; n < sections.size(); ++n) {
        progress.SetPosition(0);
        for (size_t i = 0; i < goods.Rows.size(); ++i) {
            const int idLabel = static_cast<int>(goods.Rows[i].at(0).asIntOr(0));
            progress.SetPosition(static_cast<int>(i) + 1);
            CalculatedGoods.insert(idLabel);
            // An item that fails is noted in the result and the loop goes on to the next.
            if (!CalcLabel(idLabel, sections[n], IdShop, DateBegin, DateEnd)) ok = false;
        }
    }
    return ok;
}

// Costs the goods of the average categories that moved at any time up to the end date, and then
// those with an opening quantity on the card. The start date is no limit here: an item that rested
// during the period still needs a closing balance at its end.
bool TShopCalcSum0::costAverageGoods(int IdShop, const std::string& Objects, TDateTime DateBegin, TDateTime DateEnd) {
    const std::string db = shop().DatabaseName();
    const MethodGoods m(db, Average, Objects, "");
    if (m.Empty()) return true;
    const TSelectedRows moved = SelectRows(db,
                                           "SELECT DISTINCT Label.Id AS IdLabel, Label.IdCategory "
                                           "FROM ((Main "
                                           "LEFT OUTER JOIN Doc ON Main.Id = Doc.IdDoc) "
                                           "LEFT OUTER JOIN Label ON Label.Id = Doc.IdLabel) "
                                           "WHERE Main.DateDoc <= :Dat2 AND Main.Id = Doc.IdDoc AND " +
                                               m.Where() + " ORDER BY 1",
                                           m.Params({{"Dat2", dateValue(DateEnd)}}));
    TSqlParamValues openingParams{{"IdShop", qx::db::Value(IdShop)}};
    openingParams.insert(openingParams.end(), m.cat.Params.begin(), m.cat.Params.end());
    const TSelectedRows opening = SelectRows(db,
                                             "SELECT DISTINCT Label.Id AS IdLabel, Label.IdCategory "
                                             "FROM (Kart LEFT OUTER JOIN Label ON Label.Id = Kart.IdLabel) "
                                             "WHERE Kart.IdShop = :IdShop AND Kart.Kol0 > 0 AND " +
                                                 m.cat.Text + " ORDER BY 1",
                                             openingParams);
    TProgressForm& progress = Progress();
    progress.SetMaxValue(static_cast<int>(moved.Rows.size() + opening.Rows.size()));
    // An item can be in both lists. Costing it twice would write its closing balance twice, so the
    // second occurrence is passed over.
    std::set<int> done;
    const GroupOpenings openings(*this, IdShop);
    bool ok = true;
    int counter = 0;
    auto cost = [&](const TSelectedRows& Goods) {
        for (const auto& row : Goods.Rows) {
            const int idLabel = static_cast<int>(row.at(0).asIntOr(0));
            // An id of 0 comes from a document without goods rows, which the outer joins deliver
            // as null.
            if (idLabel <= 0 || !done.insert(idLabel).second) continue;
            progress.SetPosition(++counter);
            CalculatedGoods.insert(idLabel);
            if (!CalcAverage(idLabel, IdShop, DateBegin, DateEnd)) ok = false;
        }
    };
    cost(moved);
    std::vector<std::string> lines = progress.Lines();
    if (!lines.empty()) lines.back() = "Расчет себестоимости по средним ценам... ТМЦ по остаткам в картотетке";
    progress.SetLines(lines);
    cost(opening);
    return ok;
}

// Costs each batch by itself, which needs the streams of the whole group prepared first. As with
// the averages, batches from before the period are included, so that those that did not move also
// carry their balance on.
bool TShopCalcSum0::costBatches(int IdShop, const std::string& Objects, TDateTime DateBegin, TDateTime DateEnd) {
    const std::string db = shop().DatabaseName();
    const MethodGoods m(db, BatchAverage, Objects, "");
    if (m.Empty()) return true;
    // Item and batch 0 ask for the group form, one pair of streams for all batches;
    // CalcBatchAverage then reads them on from call to call.
    if (!PrepareDocQueries(IdShop, 0, BatchAverage, 0) || !PrepareRestQueries(IdShop, 0, BatchAverage, 0))
        return false;
    // The batch streams are read forward: the batches in ascending order.
    const TSelectedRows batches =
        SelectRows(db,
                   "SELECT DISTINCT DocByBatch.IdLabelByBatch, Label.Id AS IdLabel, Label.IdCategory "
                   "FROM ((Main "
                   "LEFT OUTER JOIN Doc ON Main.Id = Doc.IdDoc) "
                   "LEFT OUTER JOIN Label ON Label.Id = Doc.IdLabel) "
                   "LEFT OUTER JOIN DocByBatch ON DocByBatch.IdRowDoc = Doc.Id "
                   "WHERE Main.DateDoc <= :Dat2 AND Main.Id = Doc.IdDoc AND " +
                       m.Where() + " AND DocByBatch.IdLabelByBatch > 0 ORDER BY DocByBatch.IdLabelByBatch",
                   m.Params({{"Dat2", dateValue(DateEnd)}}));
    TProgressForm& progress = Progress();
    progress.SetMaxValue(static_cast<int>(batches.Rows.size()));
    bool ok = true;
    int counter = 0;
    for (const auto& row : batches.Rows) {
        const int batch = static_cast<int>(row.at(0).asIntOr(0));
        const int idLabel = static_cast<int>(row.at(1).asIntOr(0));
        progress.SetPosition(++counter);
        // The set is keyed by item, so an item with several batches gets its cost date once at the
        // end of the run.
        CalculatedGoods.insert(idLabel);
        if (!CalcBatchAverage(idLabel, batch, IdShop, DateBegin, DateEnd)) ok = false;
    }
    return ok;
}
