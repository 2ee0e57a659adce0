// How an imported record finds the local row that stands for it (the
// cross-base identity, codes, bar codes, key fields), the importer's caches
// and name lists, the flags a file sets, and the SQL and script blocks.

#include "exchange/ImportTextUnit.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "exchange/ImportRecord.h"
#include "exchange/ImportSettings.h"
#include "goods/ShopLabel.h"
#include "platform/db/SqlText.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace {

bool idBegins(std::string_view S, std::string_view P) { return S.substr(0, P.size()) == P; }

int64_t wholeNumber(std::string_view S) {
    const std::string t = Trim(S);
    int64_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() ? v : 0;
}

std::vector<std::string> splitAt(const std::string& S, char C) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(S);
    while (std::getline(in, part, C)) out.push_back(part);
    if (!S.empty() && S.back() == C) out.emplace_back();
    return out;
}

TSelectedRows select(const std::string& Sql, const TSqlParamValues& Params = {}) {
    return SelectRows(MainConnectionName, Sql, Params);
}

} // namespace

// "COL = value AND COL2 = 'text'" on the columns of Table: the condition as
// bound SQL, or false when it is anything else.
bool ImportBoundCondition(const std::string& Table, const std::string& Condition, std::string& Sql, TSqlParamValues& Params) {
    std::vector<TCatalogueField> fields;
    try {
        fields = CatalogueFields(ConnectionByName(MainConnectionName), Table);
    } catch (const std::exception&) {
        return false;
    }
    std::string rest = Trim(Condition);
    int n = 0;
    while (!rest.empty()) {
        const size_t eq = rest.find('=');
        if (eq == std::string::npos) return false;
        const std::string column = UpperCaseRus(Trim(rest.substr(0, eq)));
        if (std::none_of(fields.begin(), fields.end(), [&](const TCatalogueField& f) { return f.Name == column; }))
            return false;
        std::string value = Trim(rest.substr(eq + 1));
        std::string text;
        size_t used = 0;
        if (!value.empty() && value[0] == '\'') {
            size_t i = 1;
            for (;; ++i) {
                if (i >= value.size()) return false;
                if (value[i] == '\'') {
                    if (i + 1 < value.size() && value[i + 1] == '\'') {
                        text += '\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                text += value[i];
            }
            used = i + 1;
        } else {
            while (used < value.size() && value[used] != ' ') ++used;
            text = value.substr(0, used);
            double d = 0;
            if (!ParseExchangeNumber(text, d)) return false;
        }
        std::string after = Trim(value.substr(used));
        const std::string param = "C" + std::to_string(n++);
        Sql += (Sql.empty() ? "" : " AND ") + qx::db::sqlIdentifier(column) + " = :" + param;
        Params.push_back({param, qx::db::Value(text)});
        if (after.empty()) break;
        if (!idBegins(UpperCaseRus(after), "AND ")) return false;
        rest = Trim(after.substr(4));
        if (rest.empty()) return false;
    }
    return !Sql.empty();
}

namespace {

// Refused statements of an SQL block: what changes the database's shape.
bool isDdl(const std::string& Upper) {
    for (const char* w : {"CREATE", "ALTER", "DROP", "RECREATE", "GRANT", "REVOKE", "SET GENERATOR", "SET ",
                          "EXECUTE BLOCK", "COMMENT", "DECLARE"})
        if (idBegins(Upper, w)) return true;
    return false;
}

} // namespace

bool TcsImportFromTextFile::ReadCrossBaseKey(std::string_view Key, int64_t& Owner, int64_t& InOwner) {
    Owner = InOwner = 0;
    const size_t under = Key.find('_');
    if (under == std::string_view::npos || under == 0) return false;
    const int64_t owner = wholeNumber(Key.substr(0, under));
    const int64_t id = wholeNumber(Key.substr(under + 1, 20));
    if (owner <= 0 || id <= 0) return false;
    Owner = owner;
    InOwner = id;
    return true;
}

int TcsImportFromTextFile::FindMainDoc(int64_t IdOwnerDoc, int64_t IdInOwner) {
    MainDoc = {};
    if (IdOwnerDoc <= 0 || IdInOwner <= 0) return 0;
    const TSelectedRows r =
        IdOwnerDoc == shop_.IdOwnerBase
            ? select("select Id,DateDoc,Summa,Status from Main where Id = :IdInOwner", {{"IdInOwner", IdInOwner}})
            : select("select Id,DateDoc,Summa,Status from Main where IdOwnerDoc = :IdOwnerDoc and IdInOwner = :IdInOwner",
                     {{"IdOwnerDoc", IdOwnerDoc}, {"IdInOwner", IdInOwner}});
    if (r.Empty()) return 0;
    const auto& row = r.Rows[0];
    if (!row[1].isNull()) MainDoc.DateDoc = row[1].asDateTime();
    MainDoc.Summa = row[2].isNull() ? 0 : row[2].asDouble();
    MainDoc.Status = row[3].isNull() ? 0 : int(row[3].asInt64());
    return int(row[0].asInt64());
}

int TcsImportFromTextFile::FindChangeCenaDoc(int64_t IdOwnerDoc, int64_t IdInOwner) {
    if (IdOwnerDoc <= 0 || IdInOwner <= 0) return 0;
    const TSelectedRows r =
        IdOwnerDoc == shop_.IdOwnerBase
            ? select("select Id from ChangeCena_H where Id = :IdInOwner", {{"IdInOwner", IdInOwner}})
            : select("select Id from ChangeCena_H where IdOwnerDoc = :IdOwnerDoc and IdInOwner = :IdInOwner",
                     {{"IdOwnerDoc", IdOwnerDoc}, {"IdInOwner", IdInOwner}});
    return r.Empty() ? 0 : int(r.Rows[0][0].asInt64());
}

int TcsImportFromTextFile::FindMainDocByKey(const std::string& Key) {
    const size_t under = Key.find('_');
    if (under == std::string::npos || under == 0) return 0;
    return FindMainDoc(wholeNumber(Key.substr(0, under)), wholeNumber(Key.substr(under + 1)));
}

int TcsImportFromTextFile::FindRestaurantAccount(int64_t IdOwner, int64_t IdInOwner) {
    const TSelectedRows r = select("SELECT Id FROM Restaurant_Accounts WHERE IdOwner = :IdOwner and IdInOwner = :IdInOwner",
                                   {{"IdOwner", IdOwner}, {"IdInOwner", IdInOwner}});
    return r.Empty() ? 0 : int(r.Rows[0][0].asInt64());
}

bool TcsImportFromTextFile::CanRewriteLocal(int64_t IdOwner) {
    if (shop_.Service<TImportSettings>().ImportLetRewriteLocal || IdOwner == 0 || IdOwner != shop_.IdOwnerBase)
        return true;
    Protocol.push_back("***** Не разрешено переписывать документы, справочники текущего филиала.");
    Protocol.push_back(StatementPlace() + LineUpper);
    ++HandledCount;
    CountRefused();
    return false;
}

bool TcsImportFromTextFile::RefuseTakenOrigin(const std::exception& Error, const std::string& Index,
                                              const std::string& Table, const std::string& OwnerColumn,
                                              const std::string& What, bool Feminine, int64_t Owner, int64_t InOwner,
                                              const std::string& AlsoColumn, int64_t AlsoValue) {
    if (!OriginKeyTaken(Error, Index)) return false;
    const std::string key = std::to_string(Owner) + "_" + std::to_string(InOwner);
    TSqlParamValues params = {{"O", Owner}, {"I", InOwner}};
    std::string where = qx::db::sqlIdentifier(OwnerColumn) + " = :O AND IdInOwner = :I";
    if (!AlsoColumn.empty()) {
        where += " AND " + qx::db::sqlIdentifier(AlsoColumn) + " = :A";
        params.push_back({"A", AlsoValue});
    }
    const bool there =
        !SelectRows(MainConnectionName, "SELECT Id FROM " + qx::db::sqlIdentifier(Table) + " WHERE " + where, params)
             .Empty();
    const std::string ending = Feminine ? "а" : "";
    RefuseStatement("***** " + What + " " + key +
                    (there ? " импортирован" + ending + " другим рабочим местом во время этого импорта"
                           : " в это время импортируется другим рабочим местом") +
                    ": здесь пропущен" + ending + ", файл нужно импортировать повторно");
    return true;
}

int TcsImportFromTextFile::FindLabelId(const std::string& KeyValue) {
    if (IsEmptyStr(KeyValue)) return 0;
    const std::string key = UpperCaseRus(TrimRight(KeyValue));
    const std::string kind = UpperCaseRus(Trim(LabelUniqueKey));
    const TImportSettings& s = shop_.Service<TImportSettings>();
    int64_t id = 0;
    if (kind == "ID") {
        int64_t owner = 0, inOwner = 0;
        if (!ReadCrossBaseKey(key, owner, inOwner)) return 0;
        // A reference finds a local item by its own key, cached or not; the
        // writers that would overwrite it ask CanRewriteLocal themselves.
        if (const auto it = LabelCache.find(key); it != LabelCache.end()) return int(it->second);
        const TSelectedRows r = owner == shop_.IdOwnerBase
                                    ? select("SELECT Id FROM Label WHERE Id = :Id", {{"Id", inOwner}})
                                    : select("SELECT Id FROM Label WHERE IdOwner = :IdOwner AND IdInOwner = :IdInOwner",
                                             {{"IdOwner", owner}, {"IdInOwner", inOwner}});
        id = r.Empty() ? 0 : r.Rows[0][0].asInt64();
    } else {
        if (const auto it = LabelCache.find(key); it != LabelCache.end()) return int(it->second);
        const bool several = shop_.ShopLabel && shop_.ShopLabel->IsSomeBarCodeOnLabel;
        if (kind == "CODE") {
            // Codes are kept as written; the look-up ignores case on both sides.
            const TSelectedRows r = select("SELECT Id FROM Label WHERE UPPER(Code) = :Code", {{"Code", key}});
            id = r.Empty() ? 0 : r.Rows[0][0].asInt64();
        } else if (kind == "BARCODE" && several) {
            TSelectedRows r = select("SELECT Label.Id FROM LabelBarCode LEFT OUTER JOIN Label ON Label.Id=LabelBarCode.IdLabel "
                                     "WHERE LabelBarCode.BarCode= :BarCode and Label.Id + 0 > 0",
                                     {{"BarCode", key}});
            id = r.Empty() ? 0 : r.Rows[0][0].asInt64();
            if (id <= 0) {
                r = select("SELECT Id FROM Label WHERE BarCode = :BarCode", {{"BarCode", key}});
                id = r.Empty() ? 0 : r.Rows[0][0].asInt64();
            }
        } else if (!kind.empty()) {
            const std::vector<std::string> values = splitAt(key, ',');
            std::vector<std::string> names;
            for (const std::string& n : splitAt(kind, ','))
                if (!Trim(n).empty()) names.push_back(Trim(n));
            std::vector<TCatalogueField> fields;
            try {
                fields = CatalogueFields(shop_.Connection(), "LABEL");
            } catch (const std::exception&) {
            }
            const bool known = std::all_of(names.begin(), names.end(), [&](const std::string& n) {
                return n == "BARCODE" || std::any_of(fields.begin(), fields.end(),
                                                     [&](const TCatalogueField& f) { return f.Name == n; });
            });
            if (names.empty() || names.size() != values.size() || !known) {
                Protocol.push_back("***** Ошибка при идентификации ID номенклатурного справочника. Уникальный ключ: " +
                                   LabelUniqueKey + ". Значение: " + key);
                Protocol.push_back("      строка: " + key);
                return 0;
            }
            TSqlParamValues params;
            for (size_t i = 0; i < names.size(); ++i) params.push_back({"P" + std::to_string(i), qx::db::Value(values[i])});
            const bool byBarCode =
                several && std::find(names.begin(), names.end(), std::string("BARCODE")) != names.end();
            if (byBarCode) {
                std::string where;
                for (size_t i = 0; i < names.size(); ++i)
                    where += (i ? " AND " : "") +
                             (names[i] == "BARCODE" ? std::string("LabelBarCode.BarCode")
                                                    : "Label." + qx::db::sqlIdentifier(names[i])) +
                             "= :P" + std::to_string(i);
                const TSelectedRows r = select(
                    "SELECT Label.Id FROM LabelBarCode LEFT OUTER JOIN Label ON Label.Id=LabelBarCode.IdLabel WHERE " + where,
                    params);
                id = r.Empty() ? 0 : r.Rows[0][0].asInt64();
            }
            if (id <= 0) {
                std::string where;
                for (size_t i = 0; i < names.size(); ++i)
                    where += (i ? " AND " : "") + ("Label." + qx::db::sqlIdentifier(names[i])) + "= :P" + std::to_string(i);
                const TSelectedRows r = select("SELECT Label.Id FROM Label WHERE " + where, params);
                id = r.Empty() ? 0 : r.Rows[0][0].asInt64();
            }
        }
    }
    if (id > 0 && s.DoCacheOfLabel) LabelCache[key] = id;
    return int(id);
}

void TcsImportFromTextFile::CacheLabelCategory(int IdCategory) {
    if (LabelCategoryCache.count(IdCategory)) return;
    const TSelectedRows r = select("SELECT Id, Name FROM LabelCategory WHERE Id = :Id AND (Status >= 0 OR Status IS NULL)",
                                   {{"Id", IdCategory}});
    if (!r.Empty() && r.Rows[0][0].asInt64() > 0) LabelCategoryCache[IdCategory] = Trim(r.Rows[0][1].asString());
}

const std::vector<TcsImportFromTextFile::TSprField>* TcsImportFromTextFile::GetSprFields(const std::string& TableName,
                                                                                         int IdTypeSpr) {
    if (TableName.empty() || IdTypeSpr == 0) return nullptr;
    auto& cache = sprFields_;
    const std::string key = TableName + "_" + std::to_string(IdTypeSpr);
    if (const auto it = cache.find(key); it != cache.end()) return &it->second;
    std::vector<TSprField>& list = cache[key];
    const TSelectedRows r = select("SELECT FieldName,FieldType,ParentFieldSpr,AdditionTableName,FieldSpr FROM DefineSprFields "
                                   "WHERE Status >= 0 AND TableName = :TableName AND IdTypeSpr = :IdTypeSpr",
                                   {{"TableName", qx::db::Value(TableName)}, {"IdTypeSpr", IdTypeSpr}});
    for (const auto& row : r.Rows)
        list.push_back({UpperCaseRus(Trim(row[0].asString())), row[1].isNull() ? 0 : int(row[1].asInt64()),
                        Trim(row[2].asString()), Trim(row[3].asString()), Trim(row[4].asString())});
    return &list;
}

void TcsImportFromTextFile::LoadSprNames() {
    for (const auto& row : select("SELECT Id, Name FROM DefineSpr WHERE (Status >= 0 OR Status IS NULL)").Rows)
        if (row[0].asInt64() > 0) SprNames[int(row[0].asInt64())] = Trim(row[1].asString());
}

void TcsImportFromTextFile::LoadSprAttrNames() {
    for (const auto& row : select("SELECT Id, Name FROM DefineSprAttr WHERE  (Status >= 0 OR Status IS NULL)").Rows)
        SprAttrNames[int(row[0].asInt64())] = Trim(row[1].asString());
}

void TcsImportFromTextFile::ReadSettings() {
    const TImportSettings& s = shop_.Service<TImportSettings>();
    LabelUniqueKey = s.ImportLabelByKey == 0 ? "ID" : s.ImportLabelByKey == 1 ? "CODE" : "";
    LabelByBatchUniqueKey = s.ImportLabelByBatchByKey == 0 ? "ID" : "";
}

void TcsImportFromTextFile::LoadAnyTables() {
    AnyTables.clear();
    SystemTables.clear();
    auto digit = [](const qx::db::Value& V) { return V.isNull() ? std::string("0") : std::to_string(V.asInt64()); };
    try {
        for (const auto& row : select("SELECT id,AliasName,TableName,ImportDoInsertRecord,ImportDoUpdateRecord FROM "
                                      "DefineSprInAnyTable WHERE (Status >= 0 OR Status IS NULL) AND (IsSystem = 0 OR "
                                      "IsSystem IS NULL) AND (importdoinsertrecord = 1 OR importdoupdaterecord = 1)")
                                   .Rows) {
            const std::string table = UpperCaseRus(Trim(row[2].asString())), alias = Trim(row[1].asString());
            const std::string value = digit(row[3]) + digit(row[4]) + "_" + std::to_string(row[0].asInt64());
            if (!alias.empty() && alias != Trim(row[2].asString())) AnyTables[UpperCaseRus(alias)] = value + "," + table;
            AnyTables[table] = value;
        }
        for (const auto& row : select("SELECT Id,TableName,ImportDoInsertRecord,ImportDoUpdateRecord FROM "
                                      "DefineSprInAnyTable WHERE (Status >= 0 OR Status IS NULL) AND (IsSystem = 1)")
                                   .Rows)
            SystemTables[UpperCaseRus(Trim(row[1].asString()))] =
                digit(row[2]) + digit(row[3]) + "_" + std::to_string(row[0].asInt64());
    } catch (const std::exception& e) {
        Protocol.push_back("Возникла ошибка: " + std::string(e.what()));
    }
}

// ---------------------------------------------------------------------------
// Caches

void TcsImportFromTextFile::CreateCacheOf() {
    const std::string statement = LineUpper;
    std::string where, table;
    const size_t at = statement.find(" WHERE ");
    const std::string body = statement.substr(17, statement.size() - 18);  // between "<CREATE CACHE OF " and ">"
    if (at != std::string::npos) {
        where = Trim(statement.substr(at + 7, statement.size() - at - 8));
        if (where.empty()) {
            Protocol.push_back("*****  CREATE CACHE OF: не указано условие WHERE");
            Protocol.push_back("Строка: " + statement);
            return;
        }
        table = Trim(statement.substr(17, at - 17));
    } else {
        table = Trim(body);
    }
    if (table == "SPRATTR") CacheSprAttr(where);
    else if (table == "LABEL") CacheLabel(where);
    else if (table == "LABELCENA") CacheLabelCena(where);
    else if (table == "LABELBYBATCH") CacheLabelByBatch(where);
}

namespace {

// The window of one cache's filling, over the run's own: its maximum the
// rows read, one step a row.
class CacheProgress {
public:
    CacheProgress(const TcsImportFromTextFile& I, bool Attributes) {
        if (!I.Progress) return;
        form_ = std::make_unique<TProgressForm>();
        form_->Caption = I.Progress->Caption;
        form_->Msg = " ";
        form_->ShowTime = true;
        form_->StepTimeRefresh = 3;
        form_->SetStepPositionRefresh(Attributes ? 500 : 100);
        form_->SetLines({Attributes ? std::string("Кэширование справочников атрибутов") : I.LineUpper});
        form_->Show();
    }
    ~CacheProgress() {
        if (form_) form_->Close();
    }
    CacheProgress(const CacheProgress&) = delete;
    CacheProgress& operator=(const CacheProgress&) = delete;
    void Rows(size_t Count) {
        if (form_) form_->SetMaxValue(int(Count));
    }
    void Step() {
        if (form_) form_->SetPosition(form_->Position() + 1);
    }

private:
    std::unique_ptr<TProgressForm> form_;
};

// Reads the rows of a cache: the base query, a condition the file gave
// (column = value terms only, bound), or the error lines.
bool cacheRows(TcsImportFromTextFile& I, const std::string& Name, const std::string& Table, const std::string& Sql,
               const std::string& Where, TSelectedRows& Rows) {
    std::string condition;
    TSqlParamValues params;
    if (!Where.empty() && !ImportBoundCondition(Table, Where, condition, params)) {
        I.Protocol.push_back("*****  CREATE CACHE OF " + Name + ". Ошибка: недопустимое условие");
        I.Protocol.push_back("Строка: " + I.LineUpper);
        return false;
    }
    try {
        Rows = select(Sql + (condition.empty() ? std::string() : " WHERE " + condition), params);
        return true;
    } catch (const std::exception& e) {
        I.Protocol.push_back("*****  CREATE CACHE OF " + Name + ". Ошибка: " + e.what());
        I.Protocol.push_back("Строка: " + I.LineUpper);
        return false;
    }
}

} // namespace

bool TcsImportFromTextFile::CacheSprAttr(const std::string& Where) {
    CacheProgress progress(*this, true);
    TSelectedRows rows;
    if (!cacheRows(*this, "SPRATTR", "SPRATTR", "SELECT Id, Name, IdParent, IdTypeSpr FROM SprAttr", Where, rows))
        return false;
    progress.Rows(rows.Rows.size());
    for (const auto& row : rows.Rows) {
        progress.Step();
        SprAttrCache[std::to_string(row[3].isNull() ? 0 : row[3].asInt64()) + "_" +
                     std::to_string(row[2].isNull() ? 0 : row[2].asInt64()) + "_" + UpperCaseRus(Trim(row[1].asString()))] =
            row[0].asInt64();
    }
    return true;
}

bool TcsImportFromTextFile::CacheLabel(const std::string& Where) {
    const int kind = shop_.Service<TImportSettings>().ImportLabelByKey;
    if (kind == 2 && Trim(LabelUniqueKey).empty()) return false;
    CacheProgress progress(*this, false);
    std::vector<std::string> names;
    std::string sql = "SELECT Id, Code";
    if (kind == 0) sql += ", IdOwner, IdInOwner";
    if (kind == 2) {
        std::vector<TCatalogueField> fields = CatalogueFields(shop_.Connection(), "LABEL");
        for (const std::string& n : splitAt(UpperCaseRus(LabelUniqueKey), ',')) {
            const std::string name = Trim(n);
            if (name.empty()) continue;
            if (std::none_of(fields.begin(), fields.end(), [&](const TCatalogueField& f) { return f.Name == name; })) {
                Protocol.push_back("*****  CREATE CACHE OF LABEL. Ошибка: нет поля " + name);
                Protocol.push_back("Строка: " + LineUpper);
                return false;
            }
            names.push_back(name);
            sql += ", " + qx::db::sqlIdentifier(name);
        }
    }
    TSelectedRows rows;
    if (!cacheRows(*this, "LABEL", "LABEL", sql + " FROM Label", Where, rows)) return false;
    progress.Rows(rows.Rows.size());
    for (const auto& row : rows.Rows) {
        progress.Step();
        std::string key;
        if (kind == 1) key = UpperCaseRus(Trim(row[1].asString()));
        else if (kind == 0) {
            const int64_t owner = row[2].isNull() ? 0 : row[2].asInt64();
            key = owner >= 1 ? std::to_string(owner) + "_" + std::to_string(row[3].isNull() ? 0 : row[3].asInt64())
                             : std::to_string(shop_.IdOwnerBase) + "_" + std::to_string(row[0].asInt64());
        } else {
            for (size_t i = 0; i < names.size(); ++i)
                key += (i ? "," : "") + UpperCaseRus(ReplaceAllText(Trim(row[2 + i].asString()), ",", ""));
        }
        if (!key.empty()) LabelCache[key] = row[0].asInt64();
    }
    return true;
}

bool TcsImportFromTextFile::CacheLabelCena(const std::string& Where) {
    CacheProgress progress(*this, false);
    TSelectedRows rows;
    if (!cacheRows(*this, "LABELCENA", "LABELCENA", "SELECT * FROM LabelCena", Where, rows)) return false;
    const auto col = [&](const std::string& Name) -> int {
        for (size_t i = 0; i < rows.Columns.size(); ++i)
            if (UpperCaseRus(rows.Columns[i]) == Name) return int(i);
        return -1;
    };
    const int shop = col("IDSHOP"), label = col("IDLABEL"), r = col("CENA_R");
    std::vector<std::pair<int, std::string>> prices;
    for (int n = 1; col("CENAPRICE" + std::to_string(n)) >= 0; ++n)
        prices.push_back({col("CENAPRICE" + std::to_string(n)), "CENAPRICE" + std::to_string(n)});
    if (shop < 0 || label < 0) return false;
    progress.Rows(rows.Rows.size());
    for (const auto& row : rows.Rows) {
        progress.Step();
        std::vector<std::string>& list = LabelCenaCache[std::to_string(row[size_t(shop)].asInt64()) + "_" +
                                                        std::to_string(row[size_t(label)].asInt64())];
        list.clear();
        auto add = [&](int Column, const std::string& Name) {
            if (Column < 0 || row[size_t(Column)].isNull() || row[size_t(Column)].asDouble() == 0) return;
            list.push_back(Name + "=" + FormatFloatTwoToSix(row[size_t(Column)].asDouble()));
        };
        add(r, "CENA_R");
        for (const auto& [c, name] : prices) add(c, name);
    }
    return true;
}

bool TcsImportFromTextFile::CacheLabelByBatch(const std::string& Where) {
    const int kind = shop_.Service<TImportSettings>().ImportLabelByBatchByKey;
    if (kind == 1 && Trim(LabelByBatchUniqueKey).empty()) return false;
    CacheProgress progress(*this, false);
    std::vector<std::string> names;
    std::string sql = "SELECT Id";
    if (kind == 0) sql += ", IdOwner, IdInOwner";
    else {
        std::vector<TCatalogueField> fields = CatalogueFields(shop_.Connection(), "LABELBYBATCH");
        for (const std::string& n : splitAt(UpperCaseRus(LabelByBatchUniqueKey), ',')) {
            const std::string name = Trim(n);
            if (name.empty()) continue;
            if (std::none_of(fields.begin(), fields.end(), [&](const TCatalogueField& f) { return f.Name == name; }))
                return false;
            names.push_back(name);
            sql += ", " + qx::db::sqlIdentifier(name);
        }
    }
    TSelectedRows rows;
    if (!cacheRows(*this, "LABELBYBATCH", "LABELBYBATCH", sql + " FROM LabelByBatch", Where, rows)) return false;
    progress.Rows(rows.Rows.size());
    for (const auto& row : rows.Rows) {
        progress.Step();
        std::string key;
        if (kind == 0) {
            const int64_t owner = row[1].isNull() ? 0 : row[1].asInt64();
            key = owner >= 1 ? std::to_string(owner) + "_" + std::to_string(row[2].isNull() ? 0 : row[2].asInt64())
                             : std::to_string(shop_.IdOwnerBase) + "_" + std::to_string(row[0].asInt64());
        } else {
            for (size_t i = 0; i < names.size(); ++i)
                key += (i ? "," : "") + UpperCaseRus(ReplaceAllText(Trim(row[1 + i].asString()), ",", ""));
        }
        if (!key.empty()) LabelByBatchCache[key] = row[0].asInt64();
    }
    return true;
}

int TcsImportFromTextFile::FindOrAddSprAttr(int IdTypeSpr, const std::string& Name, int IdParent) {
    if (IdTypeSpr < 1 || !SprAttrNames.count(IdTypeSpr)) {
        Protocol.push_back("***** Импорт справочника атрибутов. Не удается найти указанный справочник атрибутов "
                           "(IdTypeSpr=" +
                           std::to_string(IdTypeSpr) + ")");
        return -1;
    }
    if (IsEmptyStr(Name)) return 0;
    const std::string upper = UpperCaseRus(Trim(Name));
    const std::string key = std::to_string(IdTypeSpr) + "_" + std::to_string(IdParent) + "_" + upper;
    if (const auto it = SprAttrCache.find(key); it != SprAttrCache.end() && it->second > 0) return int(it->second);
    TSqlParamValues params = {{"IdTypeSpr", IdTypeSpr}, {"Name", qx::db::Value(upper)}};
    if (IdParent > 0) params.push_back({"IdParent", IdParent});
    const TSelectedRows found =
        select(std::string("SELECT Id, IdParent FROM SprAttr WHERE IdTypeSpr = :IdTypeSpr AND ") +
                   (IdParent > 0 ? "IdParent = :IdParent AND " : "") + "UPPER(Name) = :Name",
               params);
    int64_t id = found.Empty() ? 0 : found.Rows[0][0].asInt64();
    int64_t parent = found.Empty() ? IdParent : (found.Rows[0][1].isNull() ? 0 : found.Rows[0][1].asInt64());
    if (id <= 0 &&
        CheckConditions("SPRATTR", nullptr,
                        {"SPRATTR.IDTYPESPR=" + std::to_string(IdTypeSpr), "SPRATTR.NAME=" + Name,
                         "SPRATTR.IDPARENT=" + std::to_string(IdParent)})) {
        try {
            const int64_t newId = shop_.GenId->NextId("SprAttr");
            TcsViewQuery q;
            q.SetSQLConnection(&shop_.Connection());
            q.SetSQL("INSERT INTO SprAttr (Id, IdTypeSpr, Name, IdParent) VALUES (:Id, :IdTypeSpr, :Name, :IdParent)");
            q.ParamByName("Id") = qx::db::Value(newId);
            q.ParamByName("IdTypeSpr") = qx::db::Value(IdTypeSpr);
            q.ParamByName("Name") = qx::db::Value(Trim(Name));
            q.ParamByName("IdParent") = qx::db::Value(IdParent);
            q.ExecSQL();
            id = newId;
            parent = IdParent;
            AddCounter("INSERT_SPRATTR");
            WriteAction(0, int(id), 0, "Импорт из TXT файла " + FileName, "SprAttr", 2);
        } catch (const std::exception& e) {
            // Nothing that refers to a row that was not saved.
            Protocol.push_back("***** Ошибка при добавлении записи в SprAttr): " + std::string(e.what()));
            Protocol.push_back("IdTypeSpr=" + std::to_string(IdTypeSpr) + ", Name=" + Name);
            return 0;
        }
    }
    if (id > 0) {
        AddReceiptLine("SprAttr", std::to_string(id),
                       "SprAttr.IdTypeSpr=" + std::to_string(IdTypeSpr) + ";SprAttr.Name=" + Name);
        if (shop_.Service<TImportSettings>().DoCacheOfSprAttr)
            SprAttrCache[std::to_string(IdTypeSpr) + "_" + std::to_string(parent) + "_" + upper] = id;
    }
    return int(id);
}

// ---------------------------------------------------------------------------
// Flags

void TcsImportFromTextFile::ReadImportFlags(const std::string& Statement) {
    TImportSettings& s = shop_.Service<TImportSettings>();
    struct Flag {
        const char* Name;
        bool TImportSettings::*Member;
        // A flag of a permission may only take it away.
        bool Narrows;
    };
    static const Flag flags[] = {
        {"DOINSERTLABEL", &TImportSettings::DoInsertLabel, true},
        {"DOUPDATELABEL", &TImportSettings::DoUpdateLabel, true},
        {"INSERTCOMMONSPR", &TImportSettings::DoInsertCommonSpr, true},
        {"UPDATECOMMONSPR", &TImportSettings::DoUpdateCommonSpr, true},
        {"DOUPDATELABELBYBATCH", &TImportSettings::DoUpdateLabelByBatch, true},
        {"DOINSERTLABELBYBATCH", &TImportSettings::DoInsertLabelByBatch, true},
        {"IMPORTLETREWRITELOCAL", &TImportSettings::ImportLetRewriteLocal, true},
        {"IMPORTPRICEWITHRECALC", &TImportSettings::ImportPriceWithRecalc, false},
        {"DOCACHEOFANYTABLE", &TImportSettings::DoCacheOfAnyTable, false},
        {"DOCACHEOFLABEL", &TImportSettings::DoCacheOfLabel, false},
        {"DOCACHEOFLABELBYBATCH", &TImportSettings::DoCacheOfLabelByBatch, false},
        {"DOCACHEOFSPRATTR", &TImportSettings::DoCacheOfSprAttr, false},
        {"DOCPRICEREWRITE", nullptr, true},
    };
    const std::string end = "</IMPORT_FLAGS>";
    for (const Flag& f : flags) {
        const std::string name = f.Name;
        // The name as a whole item (DOINSERTLABEL is not found in
        // DOINSERTLABELBYBATCH), blanks allowed before its "=".
        size_t at = std::string::npos, from = 0;
        for (size_t p = Statement.find(name); p != std::string::npos; p = Statement.find(name, p + 1)) {
            const char before = p == 0 ? ';' : Statement[p - 1];
            size_t eq = p + name.size();
            while (eq < Statement.size() && Statement[eq] == ' ') ++eq;
            if ((before == ';' || before == '>' || before == ' ') && eq < Statement.size() && Statement[eq] == '=') {
                at = p;
                from = eq + 1;
                break;
            }
        }
        if (at == std::string::npos) continue;
        ++HandledCount;
        size_t to = Statement.find(';', from);
        if (to == std::string::npos) to = Statement.find(end, from);
        const std::string value = Trim(Statement.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (value != "TRUE" && value != "FALSE") {
            Protocol.push_back("***** Ошибка при чтении строки параметров импорта. Параметр <" + name + ">. " +
                               "Недопустимое значение " + value + ". (Разрешены FALSE, TRUE)");
            Protocol.push_back("      строка: " + Statement);
            continue;
        }
        const bool on = value == "TRUE";
        const bool allowedNow = f.Member ? s.*f.Member : s.DocPriceReWrite >= 1;
        if (f.Narrows && on && !allowedNow) {
            Protocol.push_back("***** Предупреждение: параметр импорта " + name +
                               " не может разрешить то, что запрещено настройками");
            continue;
        }
        if (f.Member) s.*f.Member = on;
        else if (!on) s.DocPriceReWrite = 0;
        else if (s.DocPriceReWrite < 1) s.DocPriceReWrite = 1;
    }
}

// ---------------------------------------------------------------------------
// SQL and script blocks

void TcsImportFromTextFile::ExecSQLLine() {
    const std::string upper = Trim(LineUpper);
    std::string sql = Line;
    if (isDdl(upper)) {
        Protocol.push_back("***** SQL-оператор файла не выполнен: изменение структуры базы данных из файла запрещено");
        Protocol.push_back(StatementPlace() + Line);
        CountRefused();
        return;
    }
    if (idBegins(upper, "UPDATE ") || idBegins(upper, "DELETE ")) {
        if (upper.find("WHERE") == std::string::npos) {
            Protocol.push_back("Недопустимо выполнение SQL запросов UPDATE, DELETE без условия WHERE");
            CountRefused();
            return;
        }
        if (upper.find(" WHERE") == std::string::npos) sql = ReplaceSubStr("WHERE", sql, " WHERE");
    }
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(sql);
        q.ExecSQL();
    } catch (const std::exception& e) {
        Protocol.push_back("Ошибка при выполнении SQL запроса " + std::string(e.what()));
        Protocol.push_back("Строка :" + LineUpper);
        CountRefused();
    }
}

void TcsImportFromTextFile::RunFileScript(const std::vector<std::string>& Lines) {
    std::string text;
    for (const std::string& l : Lines) text += (text.empty() ? "" : "\n") + l;
    TcsScript script;
    script.Name = "_";
    script.Text = Trim(text);
    script.LangName = "PascalScript";
    std::string error;
    try {
        TcsScripter& scripter = shop_.Scripter ? *shop_.Scripter : shop_.scripter();
        if (scripter.ExecuteScript(script, "_", false, error)) return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    Protocol.push_back("***** Ошибка при выполнении скрипта  " + error);
    CountRefused();
}
