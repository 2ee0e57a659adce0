#include "prices/csDocPrice.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/AppExceptionHandler.h"
#include "platform/db/FieldReaders.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "goods/GoodsHooks.h"
#include "goods/ShopLabel.h"
#include "script/library/csScripter.h"
#include "ui/base/ProgressFormU.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kBlockSql = "Update label set Status = :Status where id= :IdLabel and Status = :StatusOld";

qx::db::Value intValue(int V) { return qx::db::Value(V); }

// The number n of "CENAPRICE" + n (1..99); 0 for any other name.
int priceColumnNumber(const std::string& Field) {
    if (Field.rfind("CENAPRICE", 0) != 0 || Field.size() < 10 || Field.size() > 11) return 0;
    for (size_t i = 9; i < Field.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(Field[i]))) return 0;
    return std::stoi(Field.substr(9));
}

std::string priceColumn(int N) { return "CENAPRICE" + std::to_string(N); }
std::string oldPriceColumn(int N) { return "OLDCENAPRICE" + std::to_string(N); }

Currency moneyOf(const qx::db::Value& V) {
    if (V.isEmpty()) return Currency();
    return Currency::fromRaw(V.asScaled4());
}

Currency roundedTo(int Digits, Currency V) { return Currency::fromDouble(RoundToDigits(Digits, V.toDouble())); }

// A statement on the connection, inside its global transaction when one is
// open; the rows it changed.
int64_t execSql(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.ExecSQL();
}

// The prepared statements of one applying, one per distinct text.
class StatementCache {
public:
    explicit StatementCache(TqxSqlConnection& Conn) : conn_(Conn) {}
    int64_t exec(const std::string& Sql, const TSqlParamValues& Params) {
        auto& q = queries_[Sql];
        if (!q) {
            q = std::make_unique<TcsExecSQLQuery>();
            q->SetSQLConnection(&conn_);
            q->SetSQL(Sql);
            q->Prepare();
        }
        q->SetParams(Params);
        return q->ExecSQL();
    }

private:
    TqxSqlConnection& conn_;
    std::map<std::string, std::unique_ptr<TcsExecSQLQuery>> queries_;
};

// Restores a flag when the scope ends.
class FlagRestore {
public:
    FlagRestore(bool& Flag, bool Value) : flag_(Flag), old_(Flag) { Flag = Value; }
    ~FlagRestore() { flag_ = old_; }
    FlagRestore(const FlagRestore&) = delete;
    FlagRestore& operator=(const FlagRestore&) = delete;

private:
    bool& flag_;
    bool old_;
};

std::string commaWrapped(const std::string& List) {
    std::string out;
    for (int id : TcsDocPrice::ShopIdsOfList(List)) out += (out.empty() ? "," : "") + std::to_string(id) + ",";
    return out;
}

} // namespace

TDocPriceWindows& DocPriceWindows() {
    static TDocPriceWindows windows;
    return windows;
}

TcsDocPrice::TcsDocPrice(TShop& Shop) : shop_(Shop) {
    int length = 0;
    hasArtikul_ = shop_.GetFieldLength("LABEL", "ARTIKUL", length) && length > 0;
    Clear();
}

TcsDocPrice::~TcsDocPrice() = default;

void TcsDocPrice::ReadSettings(TcsCommonSetting& S) {
    const std::string sec = "ПРАЙС";
    DefaultDocPriceByUsers = S.ReadBool(sec, "DefaultDocPriceByUsers", false,
                                        "Создавать индивидуальные (по пользователям) текущие распоряжения");
    IsAlwaysWriteCena = S.ReadBool(sec, "IsAlwaysWriteCena", false,
                                   "Всегда добавлять цену в распоряжение (не проверять на изменение)");
    KindAutoLock = S.ReadChoice(sec, "KindAutoLock", "Да;Нет", 1, "Блокировать товары только при повышении цены");
    std::string shops;
    S.ReadTableSet(sec, "ShopsForDocPrice", shops, "TableName=Shops;FieldId=Id;FieldName=Name", "",
                   "Группы объектов материального учета для распоряжений на изменениие цены");
    ShopsForDocPrice = commaWrapped(shops);
    IsAutoNdoc = S.ReadBool(sec, "IsAutoNdoc", true, "Автоматическое формирование номера распоряжения");
    const std::string scripts = "TableName=LISTSCRIPTS;FieldId=Id;FieldName=Name;OrderBy=NAME;FILTERTEXT=NAME <> ''";
    BeforeApplyScript = S.ReadTableValue(sec, "BEFOREAPPLYSCRIPT", scripts, 0,
                                         "Скрипт, выполняемый перед проведением распоряжения");
    AfterApplyScript = S.ReadTableValue(sec, "AFTERAPPLYSCRIPT", scripts, 0,
                                        "Скрипт, выполняемый после проведениея распоряжения");
    if (IsAutoNdoc) {
        S.ReadString(sec, "NDocGeneratorFormula", NDocGeneratorFormula, "'DOCPRICE_NDOC'",
                     "Формула генератора для номера распоряжения");
        S.ReadString(sec, "NDocFormula", NDocFormula, "PADL(Str(NDoc),6,'0')", "Формула номера распоряжения");
    }
    VidDocByDefault = S.ReadBool(sec, "VidDocByDefault", true, "Создавать Текущее распоряжение по умолчанию");
    WarningIfDateEq = S.ReadBool(sec, "WarningIfDateEq", false,
                                 "Выдавать предупреждение, если дата ввода равна дате распоряжения");
}

bool TcsDocPrice::WorksByPriceDocuments(int IdShop) const {
    return ShopsForDocPrice.find("," + std::to_string(IdShop) + ",") != std::string::npos;
}

std::vector<int> TcsDocPrice::ShopIdsOfList(std::string_view ListIdShops) {
    std::vector<int> ids;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) {
            try {
                const int id = std::stoi(word);
                if (std::to_string(id) == word) ids.push_back(id);
            } catch (const std::exception&) {
                LogSwallowedError("a group id of a price-change document that is no number is left out");
            }
        }
        word.clear();
    };
    for (char c : ListIdShops) {
        if (c == ',') flush();
        else if (c != ' ' && c != '\t') word += c;
    }
    flush();
    return ids;
}

std::string TcsDocPrice::FormatPrice(Currency Value) {
    std::string text = Value.toFixed(4);
    while (text.size() > 1 && text.back() == '0' && text[text.size() - 3] != '.') text.pop_back();
    return text;
}

std::string TcsDocPrice::CenaPriceGetText(const qx::db::Value& NewPrice, const qx::db::Value& OldPrice) {
    if (NewPrice.isEmpty()) return {};
    return FormatPrice(moneyOf(NewPrice)) + " (" + FormatPrice(moneyOf(OldPrice)) + ")";
}

std::string TcsDocPrice::RowsSql() const {
    return std::string("Select d.* , l.Status,l.id as IdLabel, l.code,l.barcode,l.fullname,l.largekoef,l.ed") +
           (hasArtikul_ ? ", l.Artikul" : "") +
           "\tfrom DocPriceRow d left outer join Label l on (L.id=D.IdLabel) "
           " where d.IdDocPrice = :IdDoc";
}

// ---------------------------------------------------------------- columns

int TcsDocPrice::groupPriceColumns(int IdShop) {
    const int n = shop_.PriceSetting(IdShop > 0 ? IdShop : shop_.CodeShop).NPrice;
    return std::clamp(n, 0, 99);
}

void TcsDocPrice::ensureRowColumns(int Count) {
    TqxSqlConnection& conn = shop_.Connection();
    std::vector<std::string> present;
    for (const TCatalogueField& f : CatalogueFields(conn, "DOCPRICEROW")) present.push_back(f.Name);
    bool added = false;
    // The names are made of digits only; a column another workstation added
    // meanwhile is as good.
    for (int n = 1; n <= Count; ++n)
        for (const std::string& column : {priceColumn(n), oldPriceColumn(n)}) {
            if (std::find(present.begin(), present.end(), column) != present.end()) continue;
            std::string error;
            if (!CommonQueryErr(conn.Name(), "ALTER TABLE DocPriceRow ADD " + column + " NMONEY", error)) {
                bool there = false;
                for (const TCatalogueField& f : CatalogueFields(conn, "DOCPRICEROW")) there |= f.Name == column;
                if (!there) throw std::runtime_error(error);
            }
            added = true;
        }
    if (added) shop_.ClearFieldLengthCache("DOCPRICEROW");
}

// ---------------------------------------------------------- current document

int TcsDocPrice::FindCurrentDoc(int IdShop) {
    std::string sql =
        "Select Id,ListIdShops,isLockGoods from DocPrice where VidDoc=0 and Status=0 and ListIdShops like :ListIdShops";
    TSqlParamValues params = {{"ListIdShops", qx::db::Value("%," + std::to_string(IdShop) + ",%")}};
    if (DefaultDocPriceByUsers) {
        sql += " and IdUser = :IdUser";
        params.push_back({"IdUser", intValue(shop_.User ? shop_.User->UserId : 0)});
    }
    const TSelectedRows rows = SelectRows(shop_.DatabaseName(), sql, params);
    if (rows.Rows.size() >= 2) {
        ShowInfo("Обнаружена ошибка, одновременно открыто несколько текущих распоряжений");
        return -1;
    }
    if (rows.Empty()) return -1;
    CurrentListIdShops = rows.Field(0, "LISTIDSHOPS").asString();
    CurrentLockGoods = qx::db::intOf(rows.Field(0, "ISLOCKGOODS")) == 1;
    return qx::db::intOf(rows.Field(0, "ID"));
}

void TcsDocPrice::AskCreateCurrentDoc(int IdShop) {
    const std::string name =
        SelectOneValue(shop_.DatabaseName(), "select Name from Shops where Id = :Id", {{"Id", intValue(IdShop)}})
            .asString();
    if (AnyDialog2("Ошибка при изменении цены", "Нет текущего распоряжения для прайса <" + name + ">",
                   "!Создать(bkYes);?Отмена(bkCancel)") == 1)
        AddDoc(IdShop);
}

bool TcsDocPrice::AddPriceChange(int IdShop, int IdLabel, const std::string& Remark, TDateTime /*Date*/,
                                 Currency NewPrice, const std::string& FieldName) {
    const std::string field = UpperCaseRus(Trim(FieldName));
    // Only the group's own price-list columns make the statements' names.
    const int column = priceColumnNumber(field);
    if (column < 1 || column > groupPriceColumns(IdShop)) return false;

    if (idDoc_ > 0 && LoadedIdDoc == idDoc_ && Header.Status == 0) {
        CurrentIdDoc = idDoc_;
        CurrentListIdShops = Header.ListIdShops;
        CurrentLockGoods = Header.IsLockGoods;
    } else {
        CurrentIdDoc = FindCurrentDoc(IdShop);
    }
    if (CurrentIdDoc < 0) {
        AskCreateCurrentDoc(IdShop);
        CurrentIdDoc = FindCurrentDoc(IdShop);
    }
    // No document takes the change ("Отмена" or still none): nothing is stored.
    if (CurrentIdDoc < 0) return false;

    const int columns = groupPriceColumns(IdShop);
    ensureRowColumns(columns);
    const int digits = shop_.PriceSetting(IdShop).GetPriceColumnRound(column);
    TqxSqlConnection& conn = shop_.Connection();

    OwnGlobalTransaction unit(conn);
    // The order takes the change only while it is still the draft it was
    // found as: approved or applied on another workstation since, a change
    // written into it would never be applied.
    try {
        RequireLockedState(conn, {.Table = "DocPrice",
                                  .KeyColumn = "Id",
                                  .Key = intValue(CurrentIdDoc),
                                  .Columns = "Status",
                                  .Allows =
                                      [](const TSelectedRows& R) {
                                          return !R.Empty() && qx::db::intOf(R.First("Status")) == 0;
                                      },
                                  .Refusal = "Текущее распоряжение уже утверждено на другом рабочем месте: цена не изменена",
                                  .Busy = "Текущее распоряжение изменяется на другом рабочем месте: цена не изменена"});
    } catch (const TStateRefused& e) {
        ShowError(e.what());
        return false;
    }
    const TSelectedRows stored = SelectRows(conn.Name(), "SELECT * FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                            {{"IdLabel", intValue(IdLabel)}, {"IdShop", intValue(IdShop)}});
    auto storedPrice = [&](int n) {
        if (stored.Empty() || stored.IndexOf(priceColumn(n)) < 0) return Currency();
        return moneyOf(stored.Field(0, priceColumn(n)));
    };
    const Currency oldPrice = roundedTo(digits, storedPrice(column));
    const Currency newPrice = roundedTo(digits, NewPrice);

    if (CurrentLockGoods && ((KindAutoLock == 0 && oldPrice < newPrice) || (KindAutoLock == 1 && oldPrice != newPrice))) {
        if (!blockItem(IdLabel, true)) ShowWarning("Ошибка при попытке блокировки товара");
    }

    const std::string update = "UPDATE DocPriceRow SET " + field + " = :Cena ,OLD" + field +
                               " = :OldCena, Prim = :Prim WHERE IdLabel = :IdLabel AND IdDocPrice = :IdDocPrice";
    const TSqlParamValues params = {{"Cena", qx::db::Value(newPrice)},
                                    {"OldCena", qx::db::Value(oldPrice)},
                                    {"Prim", qx::db::Value(EncodeUtf8(DecodeUtf8(Remark).substr(0, 100)))},
                                    {"IdLabel", intValue(IdLabel)},
                                    {"IdDocPrice", intValue(CurrentIdDoc)}};
    if (execSql(conn, update, params) == 0) {
        // The first change of the item: its row carries every column's stored
        // price as new and old, then this column gets its change.
        std::string names = "Id,IdDocPrice, IdLabel", values = ":Id,:IdDocPrice,:IdLabel";
        TSqlParamValues insert = {{"Id", intValue(shop_.GenId->NextId("DOCPRICEROW"))},
                                  {"IdDocPrice", intValue(CurrentIdDoc)},
                                  {"IdLabel", intValue(IdLabel)}};
        for (int n = 1; n <= columns; ++n) {
            names += "," + priceColumn(n) + "," + oldPriceColumn(n);
            values += ",:CenaPrice" + std::to_string(n) + ",:OldCenaPrice" + std::to_string(n);
            insert.push_back({"CenaPrice" + std::to_string(n), qx::db::Value(storedPrice(n))});
            insert.push_back({"OldCenaPrice" + std::to_string(n), qx::db::Value(storedPrice(n))});
        }
        execSql(conn, "INSERT INTO DocPriceRow (" + names + ") Values (" + values + ")", insert);
        if (execSql(conn, update, params) == 0) return false;
    }
    // The log entry follows the stored row, in its transaction.
    if ((oldPrice != newPrice || IsAlwaysWriteCena) && shop_.User)
        shop_.User->WriteDocAction(315, IdLabel, 0, "DOCPRICEROW",
                                   "Цена " + field + ". Было: " + FormatPrice(oldPrice) + ". Стало: " + FormatPrice(newPrice),
                                   0);
    unit.commit();
    return true;
}

void TcsDocPrice::GetPendingPrices(int IdShop, int IdLabel, std::vector<std::string>& List) {
    List.clear();
    if (CurrentIdDoc <= 0 || CurrentListIdShops.find("," + std::to_string(IdShop) + ",") == std::string::npos)
        CurrentIdDoc = FindCurrentDoc(IdShop);
    if (CurrentIdDoc <= 0) return;
    const TSelectedRows row = SelectRows(shop_.DatabaseName(),
                                         "Select * from DocPriceRow where IdLabel=:IdLabel and IdDocPrice = :IdDocPrice",
                                         {{"IdLabel", intValue(IdLabel)}, {"IdDocPrice", intValue(CurrentIdDoc)}});
    if (row.Empty()) return;
    for (int n = 1; n <= 99; ++n) {
        if (row.IndexOf(priceColumn(n)) < 0) break;
        List.push_back(priceColumn(n) + "=" + FormatPrice(moneyOf(row.Field(0, priceColumn(n)))));
    }
}

// ------------------------------------------------------------ loaded document

bool TcsDocPrice::Clear() {
    Header = TcsDocPriceHeader();
    const TDateTime today = TDateTime::today();
    Header.DateDoc = Header.DateApply = Header.DateFactApply = today;
    Header.TimeFactApply = TDateTime(TDateTime::now().timePart());
    Header.IdUser = shop_.User ? shop_.User->UserId : 0;
    return true;
}

void TcsDocPrice::readHeaderRow(int Id) {
    const TSelectedRows rows =
        SelectRows(shop_.DatabaseName(), "Select * from DocPrice where Id = :IdDoc", {{"IdDoc", intValue(Id)}});
    if (rows.Rows.size() != 1) return;
    auto v = [&](const char* name) { return rows.Field(0, name); };
    auto date = [&](const char* name) { return v(name).isEmpty() ? TDateTime() : v(name).asDateTime(); };
    Header.DateDoc = date("DATEDOC").datePart();
    Header.VidDoc = qx::db::intOf(v("VIDDOC"));
    Header.NDoc = v("NDOC").asString();
    Header.Status = qx::db::intOf(v("STATUS"));
    Header.ListIdShops = v("LISTIDSHOPS").asString();
    Header.DateApply = date("DATEAPPLY").datePart();
    Header.HasTimeApply = !v("TIMEAPPLY").isEmpty();
    Header.TimeApply = TDateTime(date("TIMEAPPLY").timePart());
    Header.DateFactApply = date("DATEFACTAPPLY").datePart();
    Header.TimeFactApply = TDateTime(date("TIMEFACTAPPLY").timePart());
    Header.IsAutoLockGoods = qx::db::intOf(v("ISAUTOLOCKGOODS")) == 1;
    Header.IsLockGoods = qx::db::intOf(v("ISLOCKGOODS")) == 1;
    Header.Prim = v("PRIM").asString();
    if (rows.IndexOf("IDUSER") >= 0 && !v("IDUSER").isEmpty()) Header.IdUser = qx::db::intOf(v("IDUSER"));
}

void TcsDocPrice::LoadDoc(int Id) {
    if (Id <= 0 || Id == LoadedIdDoc) return;
    Clear();
    LoadedIdDoc = Id;
    readHeaderRow(Id);
}

bool TcsDocPrice::NewDoc() {
    Clear();
    LoadedIdDoc = -1;
    LoadDoc(shop_.GenId->NextId("DOCPRICE"));
    Header.VidDoc = VidDocByDefault ? 0 : 1;
    return true;
}

std::string TcsDocPrice::CheckHeader() {
    const std::vector<int> groups = ShopIdsOfList(Header.ListIdShops);
    if (groups.empty()) return "Укажите пречень прайс-листов для которых создается распоряжение";
    if (Header.VidDoc == 0 && Header.Status == 0)
        for (int group : groups) {
            const int current = FindCurrentDoc(group);
            if (current > 0 && current != LoadedIdDoc) return "Для выбранного прайса уже есть распоряжение";
        }
    return {};
}

bool TcsDocPrice::SaveHeader() {
    try {
        TSqlParamValues p = {{"Id", intValue(LoadedIdDoc)},
                             {"NDoc", qx::db::Value(Header.NDoc)},
                             {"DateDoc", qx::db::Value::date(Header.DateDoc.datePart(), DatePart::Date)},
                             {"DateApply", qx::db::Value::date(Header.DateApply.datePart(), DatePart::Date)},
                             {"TimeApply", Header.HasTimeApply
                                               ? qx::db::Value::date(TDateTime(Header.TimeApply.timePart()),
                                                                     DatePart::DateTime)
                                               : qx::db::Value::null()},
                             {"VidDoc", intValue(Header.VidDoc)},
                             {"Status", intValue(Header.Status)},
                             {"ListIdShops", qx::db::Value(Header.ListIdShops)},
                             {"Prim", qx::db::Value(Header.Prim)},
                             {"IsAutoLockGoods", intValue(Header.IsAutoLockGoods ? 1 : 0)},
                             {"IsLockGoods", intValue(Header.IsLockGoods ? 1 : 0)}};
        std::string names = "Id, NDoc, DateDoc, DateApply, TimeApply, VidDoc, Status, ListIdShops, Prim, "
                            "IsAutoLockGoods, IsLockGoods";
        std::string values = ":Id, :NDoc, :DateDoc, :DateApply, :TimeApply, :VidDoc, :Status, :ListIdShops, :Prim, "
                             ":IsAutoLockGoods, :IsLockGoods";
        if (DefaultDocPriceByUsers) {
            names += ", IdUser";
            values += ", :IdUser";
            p.push_back({"IdUser", intValue(Header.IdUser)});
        }
        TqxSqlConnection& conn = shop_.Connection();
        OwnGlobalTransaction unit(conn);
        const bool wasLocking =
            qx::db::intOf(SelectOneValue(conn.Name(), "SELECT IsLockGoods FROM DocPrice WHERE Id = :Id",
                                         {{"Id", intValue(LoadedIdDoc)}})) == 1;
        execSql(conn, "UPDATE OR INSERT INTO DocPrice (" + names + ") VALUES (" + values + ") MATCHING (Id)", p);
        // Blocking switched on or off follows the header in its transaction.
        std::vector<int> goods;
        if (Header.IsLockGoods && !wasLocking) {
            const TSelectedRows rows = SelectRows(conn.Name(), "SELECT IdLabel FROM DocPriceRow WHERE IdDocPrice = :IdDoc",
                                                  {{"IdDoc", intValue(LoadedIdDoc)}});
            for (size_t i = 0; i < rows.Rows.size(); ++i) goods.push_back(qx::db::intOf(rows.Field(i, "IDLABEL")));
        } else if (!Header.IsLockGoods && wasLocking) {
            goods = goodsToRelease();
        }
        for (int idLabel : goods)
            execSql(conn, kBlockSql,
                    {{"Status", intValue(Header.IsLockGoods ? -10 : 0)},
                     {"IdLabel", intValue(idLabel)},
                     {"StatusOld", intValue(Header.IsLockGoods ? 0 : -10)}});
        unit.commit();
    } catch (const std::exception& e) {
        LastError = e.what();
        ShowError("Возникла ошибка при сохранении заголовка документа, id =" + std::to_string(LoadedIdDoc) +
                  ". Текст ошибки: " + e.what());
        return false;
    }
    if (Header.VidDoc == 0 && Header.Status == 0) {
        CurrentIdDoc = LoadedIdDoc;
        CurrentListIdShops = Header.ListIdShops;
        CurrentLockGoods = Header.IsLockGoods;
    }
    return true;
}

bool TcsDocPrice::DeleteRow(int IdRow) {
    TqxSqlConnection& conn = shop_.Connection();
    try {
        OwnGlobalTransaction unit(conn);
        const TSelectedRows row = SelectRows(conn.Name(), "SELECT IdLabel, IdDocPrice FROM DocPriceRow WHERE Id = :Id",
                                             {{"Id", intValue(IdRow)}});
        if (row.Empty()) return false;
        const int idLabel = qx::db::intOf(row.Field(0, "IDLABEL"));
        const int idDoc = qx::db::intOf(row.Field(0, "IDDOCPRICE"));
        execSql(conn, "DELETE FROM DocPriceRow WHERE Id = :Id", {{"Id", intValue(IdRow)}});
        // The item is free again unless another blocking document holds it.
        execSql(conn,
                "UPDATE Label SET Status = 0 WHERE Id = :IdLabel AND Status = -10 AND NOT EXISTS (SELECT 1 FROM "
                "DocPriceRow r JOIN DocPrice d ON d.Id = r.IdDocPrice WHERE r.IdLabel = :IdLabel2 AND "
                "r.IdDocPrice <> :IdDoc AND d.IsLockGoods = 1)",
                {{"IdLabel", intValue(idLabel)}, {"IdLabel2", intValue(idLabel)}, {"IdDoc", intValue(idDoc)}});
        unit.commit();
    } catch (const std::exception& e) {
        LastError = e.what();
        ShowError(LastError);
        return false;
    }
    return true;
}

bool TcsDocPrice::setStatus(int From, int To, const std::string& Prim) {
    if (idDoc_ > 0 && idDoc_ != LoadedIdDoc) LoadDoc(idDoc_);
    const int id = idDoc_ > 0 ? idDoc_ : LoadedIdDoc;
    TqxSqlConnection& conn = shop_.Connection();
    try {
        OwnGlobalTransaction unit(conn);
        if (execSql(conn, "UPDATE DocPrice SET Status = :Status WHERE Id = :Id AND Status = :Old",
                    {{"Status", intValue(To)}, {"Id", intValue(id)}, {"Old", intValue(From)}}) == 0) {
            LastError = "Статус документа изменен с другой рабочей станции";
            return false;
        }
        if (shop_.User) shop_.User->WriteDocAction(43, id, 4, "DOCPRICE", Prim, 0);
        unit.commit();
    } catch (const std::exception& e) {
        LastError = e.what();
        ShowError(LastError);
        return false;
    }
    if (id == LoadedIdDoc) Header.Status = To;
    if (To == 1 && CurrentIdDoc == id) CurrentIdDoc = -1;
    refreshReestr();
    return true;
}

bool TcsDocPrice::SetStatusApproved() {
    const bool ok = setStatus(0, 1, "Изменен статус документа на \"Утвержден\"");
    if (ok) idDoc_ = -1;
    return ok;
}

bool TcsDocPrice::SetStatusDraft() { return setStatus(1, 0, "Изменен статус документа на \"Черновик\""); }

// ----------------------------------------------------------------- blocking

bool TcsDocPrice::blockItem(int IdLabel, bool Block) {
    LastError.clear();
    try {
        execSql(shop_.Connection(), kBlockSql,
                {{"Status", intValue(Block ? -10 : 0)}, {"IdLabel", intValue(IdLabel)}, {"StatusOld", intValue(Block ? 0 : -10)}});
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TcsDocPrice::LockGoods() {
    const TSelectedRows rows = SelectRows(shop_.DatabaseName(), "SELECT IdLabel FROM DocPriceRow WHERE IdDocPrice = :IdDoc",
                                          {{"IdDoc", intValue(LoadedIdDoc)}});
    TProgressForm progress;
    progress.SetMaxValue(int(rows.Rows.size()));
    progress.SetLines({"Блокировка товаров"});
    progress.Show();
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        progress.SetPosition(int(i) + 1);
        if (!blockItem(qx::db::intOf(rows.Field(i, "IDLABEL")), true)) ShowInfo("Ошибка при попытке блокировки товара");
    }
    return true;
}

std::vector<int> TcsDocPrice::goodsToRelease() {
    const TSelectedRows rows = SelectRows(shop_.DatabaseName(),
                                          "Select Dr.IdLabel\n"
                                          "from DocPriceRow Dr\n"
                                          "left outer join Label l on l.id = Dr.idlabel\n"
                                          "where Dr.iddocprice = :iddocprice and l.status + 0 = -10\n"
                                          "and not exists (select * from DocPriceRow DrA\n"
                                          "left outer join DocPrice dp on Dp.ID = DrA.iddocprice\n"
                                          "where DrA.idlabel = Dr.IdLabel and DrA.iddocprice <> :IdDocPrice and "
                                          "Dp.islockgoods = 1)",
                                          {{"iddocprice", intValue(LoadedIdDoc)}, {"IdDocPrice", intValue(LoadedIdDoc)}});
    std::vector<int> ids;
    for (size_t i = 0; i < rows.Rows.size(); ++i) ids.push_back(qx::db::intOf(rows.Field(i, "IDLABEL")));
    return ids;
}

bool TcsDocPrice::UnlockGoods() {
    bool ok = true;
    const std::vector<int> goods = goodsToRelease();
    TProgressForm progress;
    progress.SetMaxValue(int(goods.size()));
    progress.Msg = "%d из %d";
    progress.SetStepPositionRefresh(10);
    progress.SetLines({"Отмена блокировки товаров"});
    progress.Show();
    for (int id : goods) {
        progress.SetPosition(progress.Position() + 1);
        if (!blockItem(id, false)) {
            ShowInfo("Ошибка при попытке снять блокировку товара");
            ok = false;
        }
    }
    return ok;
}

bool TcsDocPrice::LockGoodsItem(int IdLabel) { return blockItem(IdLabel, true); }
bool TcsDocPrice::UnlockGoodsItem(int IdLabel) { return blockItem(IdLabel, false); }

// ------------------------------------------------------------------ windows

void TcsDocPrice::AddDoc(int IdShop) {
    // Making a document is an insert of the register, also when the price
    // list asks for it.
    if (shop_.User && !shop_.User->HasRight(315, 2)) {
        ShowInfo("У Вас нет прав на создание распоряжения на изменение цен");
        return;
    }
    if (!DocPriceWindows().AddDoc) {
        ShowInfo("Форма распоряжения на изменение цен в этой версии программы не подключена");
        return;
    }
    NewDoc();
    const int id = LoadedIdDoc;
    if (!shop_.LockDoc("DOCPRICE", id, true, 0)) return;
    int group = 0;
    if (IdShop > 0) {
        Header.ListIdShops = "," + std::to_string(IdShop) + ",";
        group = ReestrShopId = IdShop;
    } else if (ReestrShopId > 0) {
        Header.ListIdShops = "," + std::to_string(ReestrShopId) + ",";
        group = ReestrShopId;
    } else if (const std::vector<int> ids = ShopIdsOfList(ShopsForDocPrice); ids.size() == 1) {
        Header.ListIdShops = ShopsForDocPrice;
        group = ids.front();
    }
    try {
        DocPriceWindows().AddDoc(*this, group);
    } catch (...) {
        shop_.UnLockDoc("DOCPRICE", id);
        throw;
    }
    shop_.UnLockDoc("DOCPRICE", id);
}

void TcsDocPrice::EditDoc() {
    if (idDoc_ > 0 && idDoc_ != LoadedIdDoc) LoadDoc(idDoc_);
    if (Header.Status > 0) {
        ShowInfo("Редактировать можно только документ со статусом \"Черновик\"");
        shop_.UnLockDoc("DOCPRICE", idDoc_);
        return;
    }
    if (!DocPriceWindows().ShowDoc) {
        ShowInfo("Форма распоряжения на изменение цен в этой версии программы не подключена");
        return;
    }
    DocPriceWindows().ShowDoc(*this, true, ReestrShopId);
}

void TcsDocPrice::ViewDoc() {
    if (idDoc_ > 0 && idDoc_ != LoadedIdDoc) LoadDoc(idDoc_);
    if (!DocPriceWindows().ShowDoc) {
        ShowInfo("Форма распоряжения на изменение цен в этой версии программы не подключена");
        return;
    }
    DocPriceWindows().ShowDoc(*this, false, ReestrShopId);
}

void TcsDocPrice::ShowReestr(int IdShop) {
    ReestrShopId = IdShop;
    shop_.ReadPriceSetting(IdShop > 0 ? IdShop : shop_.CodeShop);
    if (!DocPriceWindows().ShowReestr) {
        ShowInfo("Реестр распоряжений на изменение цен в этой версии программы не подключен");
        return;
    }
    DocPriceWindows().ShowReestr(*this, IdShop);
}

void TcsDocPrice::refreshReestr() {
    if (DocPriceWindows().RefreshReestr) DocPriceWindows().RefreshReestr(*this);
}

// ----------------------------------------------------------------- applying

bool TcsDocPrice::runApplyScript(int IdScript, bool Before) {
    shop_.SetConst("IdDoc", Variant(idDoc_));
    ReportVariables().Set("IDDOC", Variant(idDoc_));
    shop_.SetConst("ErrorMessage", Variant(std::string()));
    if (Before) shop_.SetConst("StopApplyDocPrice", Variant(false));
    TcsScripter& scripter = shop_.scripter();
    std::string error;
    std::string why;
    if (!scripter.RunScriptByIdEx(IdScript, false, why)) {
        error = ScriptFailureText(why);
        ShowError(error);
    }
    if (!Before) return true;
    if (!shop_.GetConst("StopApplyDocPrice").asBoolOr(false)) return true;
    const std::string message = shop_.GetConst("ErrorMessage").asString();
    ShowError(!message.empty() ? message : error);
    return false;
}

void TcsDocPrice::applyRows(const std::vector<int>& Shops, TProgressForm& Progress) {
    TqxSqlConnection& conn = shop_.Connection();
    const TSelectedRows rows = SelectRows(conn.Name(), "SELECT * FROM DocPriceRow WHERE IdDocPrice = :IdDoc ORDER BY Id",
                                          {{"IdDoc", intValue(LoadedIdDoc)}});
    Progress.SetMaxValue(int(rows.Rows.size()));
    Progress.Msg = "%D позиций из %D ";
    Progress.SetStepPositionRefresh(10);
    Progress.StepTimeRefresh = 3;
    Progress.ShowTime = true;
    Progress.SetLines({"Обновление цен прайса"});
    Progress.Show();
    const std::string remark =
        "Распоряжение № " + Header.NDoc + " от " + FormatDateTime("dd.mm.yyyy", Header.DateDoc);
    std::map<int, int> columnsOf;
    for (int shop : Shops) {
        int n = groupPriceColumns(shop);
        while (n > 0 && (rows.IndexOf(priceColumn(n)) < 0 || rows.IndexOf(oldPriceColumn(n)) < 0)) --n;
        columnsOf[shop] = n;
    }
    StatementCache statements(conn);
    TShopLabel* goods = shop_.ShopLabel;
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        Progress.SetPosition(int(r) + 1);
        const int idLabel = qx::db::intOf(rows.Field(r, "IDLABEL"));
        for (int shop : Shops) {
            const int columns = columnsOf[shop];
            // Only the columns the document changes are written, so a price
            // set later by hand in another column stays.
            std::string set;
            TSqlParamValues params = {{"IdLabel", intValue(idLabel)}, {"IdShop", intValue(shop)}};
            std::vector<int> changed;
            for (int n = 1; n <= columns; ++n) {
                const Currency now = moneyOf(rows.Field(r, priceColumn(n)));
                const Currency was = moneyOf(rows.Field(r, oldPriceColumn(n)));
                params.push_back({"CenaPrice" + std::to_string(n), qx::db::Value(now)});
                if (now == was || rows.Field(r, priceColumn(n)).isEmpty()) continue;
                changed.push_back(n);
                set += std::string(set.empty() ? "" : ", ") + priceColumn(n) + " = :CenaPrice" + std::to_string(n);
            }
            if (changed.empty()) continue;
            TSqlParamValues updateParams = {params[0], params[1]};
            for (int n : changed) updateParams.push_back(params[static_cast<size_t>(n + 1)]);
            if (statements.exec("UPDATE LabelCena SET " + set + " WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                updateParams) == 0) {
                std::string names = "IdShop,IdLabel", values = ":IdShop,:IdLabel";
                for (int n = 1; n <= columns; ++n) {
                    names += "," + priceColumn(n);
                    values += ",:CenaPrice" + std::to_string(n);
                }
                statements.exec("INSERT INTO LabelCena (" + names + ") VALUES (" + values + ")", params);
            }
            if (goods)
                for (int n : changed)
                    goods->LogPriceChange(shop, idLabel, priceColumn(n), moneyOf(rows.Field(r, oldPriceColumn(n))),
                                          moneyOf(rows.Field(r, priceColumn(n))), remark);
        }
    }
}

bool TcsDocPrice::ApplyDoc() {
    if (idDoc_ > 0 && idDoc_ != LoadedIdDoc) LoadDoc(idDoc_);
    const int id = LoadedIdDoc;
    if (id <= 0) return false;
    if (BeforeApplyScript > 0 && !runApplyScript(BeforeApplyScript, true)) return false;

    const bool ownLock = !shop_.HoldsLock("DOCPRICE", id);
    if (ownLock && !shop_.LockDoc("DOCPRICE", id, true, 0)) return false;
    bool applied = false;
    // The rows' progress; a failure among them is told over it.
    TProgressForm progress;
    try {
        TqxSqlConnection& conn = shop_.Connection();
        OwnGlobalTransaction unit(conn);
        {
            // The document's own prices go straight into the price list.
            FlagRestore routing(shop_.UseDocPrice, false);
            applyRows(ShopIdsOfList(Header.ListIdShops), progress);
        }
        progress.Close();
        for (int idLabel : goodsToRelease())
            execSql(conn, kBlockSql, {{"Status", intValue(0)}, {"IdLabel", intValue(idLabel)}, {"StatusOld", intValue(-10)}});
        const TDateTime now = TDateTime::now();
        if (execSql(conn,
                    "UPDATE DocPrice SET Status = 2, DateFactApply = :DateFact, TimeFactApply = :TimeFact, "
                    "IsLockGoods = 0 WHERE Id = :Id AND Status = :Old",
                    {{"DateFact", qx::db::Value::date(now.datePart(), DatePart::Date)},
                     {"TimeFact", qx::db::Value::date(now, DatePart::DateTime)},
                     {"Id", intValue(id)},
                     {"Old", intValue(1)}}) == 0)
            throw std::runtime_error("Статус документа изменен с другой рабочей станции");
        if (shop_.User) shop_.User->WriteDocAction(43, id, 5, "DOCPRICE", "Распоряжение проведено", 0);
        unit.commit();
        applied = true;
        Header.Status = 2;
        Header.IsLockGoods = false;
        Header.DateFactApply = now.datePart();
        Header.TimeFactApply = TDateTime(now.timePart());
    } catch (const std::exception& e) {
        LastError = e.what();
        ShowError("Ошибка при записи изменений в прайс! " + LastError);
    }
    progress.Close();
    if (ownLock) shop_.UnLockDoc("DOCPRICE", id);
    if (applied) refreshReestr();
    if (AfterApplyScript > 0) runApplyScript(AfterApplyScript, false);
    return applied;
}

bool TcsDocPrice::ApplyAllDue() { return ApplyAllDue(TDateTime::now()); }

bool TcsDocPrice::ApplyAllDue(TDateTime Now) {
    // The moment of entry into force is the date plus the time of day (the
    // day's start without one), compared exactly.
    const TSelectedRows rows = SelectRows(shop_.DatabaseName(),
                                          "SELECT Id, DateApply, TimeApply FROM DocPrice WHERE Status = 1 AND "
                                          "DateApply < :Tomorrow ORDER BY DateApply, TimeApply, Id",
                                          {{"Tomorrow", qx::db::Value::date(Now.datePart() + 1, DatePart::Date)}});
    struct Due {
        double moment;
        int id;
    };
    std::vector<Due> due;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const qx::db::Value date = rows.Field(i, "DATEAPPLY");
        if (date.isEmpty()) continue;
        const qx::db::Value time = rows.Field(i, "TIMEAPPLY");
        const TDateTime moment =
            date.asDateTime().datePart() + (time.isEmpty() ? 0.0 : time.asDateTime().timePart());
        // Whole seconds, so a time of day read back from the database compares
        // with the clock as typed.
        if (std::llround(moment.Value * 86400.0) <= static_cast<long long>(std::floor(Now.Value * 86400.0 + 1e-3)))
            due.push_back({moment.Value, qx::db::intOf(rows.Field(i, "ID"))});
    }
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return std::llround(a.moment * 86400.0) != std::llround(b.moment * 86400.0) ? a.moment < b.moment : a.id < b.id;
    });
    bool all = true;
    for (const Due& d : due) {
        LoadedIdDoc = -1;
        LoadDoc(d.id);
        idDoc_ = d.id;
        all = ApplyDoc() && all;
    }
    idDoc_ = -1;
    return all;
}

void InstallDocPrice() {
    TGoodsHooks& h = GoodsHooks();
    h.WorksByPriceDocuments = [](TShop& Shop, int IdShop) { return Shop.Service<TcsDocPrice>().WorksByPriceDocuments(IdShop); };
    h.AddPriceChange = [](TShop& Shop, int IdShop, int IdLabel, const std::string& Remark, TDateTime Date,
                          Currency Value, const std::string& FieldName) {
        return Shop.Service<TcsDocPrice>().AddPriceChange(IdShop, IdLabel, Remark, Date, Value, FieldName);
    };
}
