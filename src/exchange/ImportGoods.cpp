// Goods items with their bar codes, batch cards, goods prices and tax
// periods from exchange files.

#include "exchange/ImportTextUnit.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "exchange/ImportSettings.h"
#include "goods/ShopLabel.h"
#include "platform/db/SqlText.h"
#include "platform/value/Currency.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Cuts a statement at semicolons into trimmed NAME=value pieces and drops the empty ones, so
// "A=1;;B=2;" gives two pieces. The loop also runs for the text after the last semicolon, so a
// closing one is not needed. An empty line gives an empty list. A value cannot contain a
// semicolon, because it would end the pair.
std::vector<std::string> goodsPairs(const std::string& Line) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= Line.size()) {
        size_t end = Line.find(';', at);
        if (end == std::string::npos) end = Line.size();
        const std::string p = Trim(Line.substr(at, end - at));
        if (!p.empty()) out.push_back(p);
        at = end + 1;
    }
    return out;
}

// A piece without '=' counts as a name as a whole, since substr then takes all of it.
std::string goodsName(const std::string& Pair) { return UpperCaseRus(Trim(Pair.substr(0, Pair.find('=')))); }

// Name has to be given in upper case, because it is compared with the result of goodsName. The
// first pair of that name wins. The value is everything after the first '=', untrimmed, so "A=b=c"
// gives "b=c". Found tells a missing pair from one with an empty value, as both return an empty
// string.
std::string goodsValue(const std::vector<std::string>& Pairs, const std::string& Name, bool* Found = nullptr) {
    for (const std::string& p : Pairs)
        if (goodsName(p) == Name) {
            if (Found) *Found = true;
            const size_t eq = p.find('=');
            return eq == std::string::npos ? std::string() : p.substr(eq + 1);
        }
    if (Found) *Found = false;
    return {};
}

// Empty parts are kept and nothing is trimmed: "a,,b" gives three parts and an empty string gives
// one empty part. Callers that split a list of key columns therefore skip the blanks themselves,
// while a list of key values keeps its positions.
std::vector<std::string> splitComma(const std::string& S) {
    std::vector<std::string> out;
    size_t at = 0;
    while (true) {
        const size_t c = S.find(',', at);
        out.push_back(S.substr(at, c == std::string::npos ? std::string::npos : c - at));
        if (c == std::string::npos) break;
        at = c + 1;
    }
    return out;
}

// Upper-cases the values along with the names. Keys and lookups are read from this copy; the item
// and batch imports keep the pairs as written beside it, because those are what goes into the
// card.
std::vector<std::string> upperAll(const std::vector<std::string>& Pairs) {
    std::vector<std::string> out;
    for (const std::string& p : Pairs) out.push_back(UpperCaseRus(p));
    return out;
}

} // namespace

// Returns the item's id, 0 when the statement is refused or skipped, or -1 when it lacks a key
// column or a new item has no known category. The cache key follows ImportLabelByKey: 1 takes the
// code, 0 the id, and otherwise the columns of LabelUniqueKey are joined. ImportLabelRecord runs
// only when the cache has no answer, and an exception ends here as a refusal.
int TcsImportFromTextFile::ImportLabel(const std::string& Given) {
    const TImportSettings& s = shop_.Service<TImportSettings>();
    const std::vector<std::string> upper = upperAll(goodsPairs(Given));
    try {
        const int kind = s.ImportLabelByKey;
        // The key columns are taken from the statement only when LABEL.UNIQUEKEY is its first
        // pair. They stay in LabelUniqueKey for the statements that follow.
        if (kind == 2 && !upper.empty() && goodsName(upper[0]) == "LABEL.UNIQUEKEY") {
            const std::string key = Trim(goodsValue(upper, "LABEL.UNIQUEKEY"));
            // Cached ids were filed under values of the old key columns, so the same text could
            // mean another item under the new ones.
            if (key != LabelUniqueKey) LabelCache.clear();
            LabelUniqueKey = key;
            ++HandledCount;
        }
        std::string cacheKey;
        if (kind == 1) cacheKey = Trim(goodsValue(upper, "LABEL.CODE"));
        else if (kind == 0) cacheKey = Trim(goodsValue(upper, "LABEL.ID"));
        else if (!Trim(LabelUniqueKey).empty() && UpperCaseRus(Trim(LabelUniqueKey)) != "BARCODE") {
            // Values are joined in the order of the key columns, with commas inside a value
            // removed because the comma separates the parts: values "12" and "A,B" give "12,AB".
            // When BARCODE is the whole key this branch is not entered, the cache key stays empty
            // and the item is looked up in the database.
            for (const std::string& k : splitComma(UpperCaseRus(LabelUniqueKey))) {
                if (Trim(k).empty()) continue;
                bool found = false;
                const std::string v = goodsValue(upper, "LABEL." + Trim(k), &found);
                // A key column missing from the statement ends the import of this item before any
                // record is opened. A column that is present but empty is accepted.
                if (!found) return -1;
                cacheKey += (cacheKey.empty() ? "" : ",") + ReplaceAllText(Trim(v), ",", "");
            }
        } else if (Trim(LabelUniqueKey).empty()) {
            RefuseStatement(
                "***** Ошибка обработке записи номенклатурного справочника: Не задан уникальный ключ справочника (Label.UniqueKey) ");
            return 0;
        }
        // The same item named again in the file is not written again.
        if (!cacheKey.empty())
            if (const auto it = LabelCache.find(cacheKey); it != LabelCache.end() && it->second > 0) return int(it->second);
        const int id = ImportLabelRecord(Given);
        // Only successful ids are remembered, so an item that was refused or not found is tried
        // again the next time it is named.
        if (id > 0 && s.DoCacheOfLabel && !cacheKey.empty()) LabelCache[cacheKey] = id;
        return id;
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении записи номенклатурного справочника. " + std::string(e.what()));
        return 0;
    }
}

// Finds the card by the key kind in force, adds or updates it, and then brings its bar codes into
// line. Settings may forbid adding or updating; a forbidden update still returns the id of the
// existing card, so the item can be referred to. The result follows the same convention as in
// ImportLabel.
int TcsImportFromTextFile::ImportLabelRecord(const std::string& Given) {
    // An item that comes inside a document line does not switch the progress display to the item
    // table.
    if (LineUpper.find(";DOC.") == std::string::npos) ShowProgressTable("Номенклатурный справочник (LABEL)");
    const TImportSettings& s = shop_.Service<TImportSettings>();
    std::vector<std::string> pairs = goodsPairs(Given);
    const std::vector<std::string> upper = upperAll(pairs);
    const std::string line = Trim(Given);
    const bool several = shop_.ShopLabel && shop_.ShopLabel->SeveralBarCodes();
    try {
        const int category = StrToIntSafe(goodsValue(upper, "LABEL.IDCATEGORY"));
        // Has to come before the check of LabelCategoryCache below, which refuses a new item whose
        // category is not there.
        if (category > 0) CacheLabelCategory(category);
        const int kind = s.ImportLabelByKey;
        TImportRecord record;
        std::string receipt, keyValue;
        int64_t owner = 0, inOwner = 0;
        bool opened = false, found = false;
        // Each branch sets found, opened and the receipt text. opened stays false when the
        // statement gives no usable key, and the import then stops before anything is written.
        if (kind == 1) {
            // The value comes from the upper-cased pairs, so the SQL has to upper-case the column
            // only.
            keyValue = Trim(goodsValue(upper, "LABEL.CODE"));
            if (!keyValue.empty()) {
                // Codes are kept as written and matched without regard to case.
                found = record.Open(shop_, "Label", "UPPER(Code) = :Code", {{"Code", qx::db::Value(keyValue)}});
                opened = true;
            }
            receipt = "Label.Code=" + keyValue + ";";
        } else if (kind == 0) {
            keyValue = Trim(goodsValue(upper, "LABEL.ID"));
            ReadCrossBaseKey(keyValue, owner, inOwner);
            if (owner > 0 && inOwner > 0) {
                // The right to overwrite is checked before the card is opened; a refusal here
                // returns 0.
                if (!CanRewriteLocal(owner)) return 0;
                // An item whose owner is this base is found by its own Id. An item of another base
                // has a different Id here, so it is found by the pair IdOwner and IdInOwner.
                found = owner == shop_.IdOwnerBase
                            ? record.Open(shop_, "Label", "Id = :IdInOwner", {{"IdInOwner", inOwner}})
                            : record.Open(shop_, "Label", "IdOwner = :IdOwner AND IdInOwner = :IdInOwner",
                                          {{"IdOwner", owner}, {"IdInOwner", inOwner}});
                opened = true;
            }
            receipt = "Label.Id=" + std::to_string(owner) + "_" + std::to_string(inOwner) + ";";
        } else {
            std::vector<std::string> keys;
            for (const std::string& k : splitComma(UpperCaseRus(LabelUniqueKey)))
                if (!Trim(k).empty()) keys.push_back(Trim(k));
            // The condition 1 = 0 returns no rows but still gives the table's columns. They are
            // used to check the key names from the file before those names are put into SQL.
            TImportRecord probe;
            probe.Open(shop_, "Label", "1 = 0", {});
            TSqlParamValues params;
            std::string where;
            bool all = !keys.empty();
            for (size_t i = 0; i < keys.size() && all; ++i) {
                bool present = false;
                const std::string v = Trim(goodsValue(upper, "LABEL." + keys[i], &present));
                // BARCODE is let through without the column check because it may be looked up in
                // LabelBarCode instead of Label. One missing or unknown column clears all, and no
                // search is made with part of a key.
                if (!present || (keys[i] != "BARCODE" && !probe.HasColumn(keys[i]))) all = false;
                params.push_back({"K" + std::to_string(i), qx::db::Value(v)});
                receipt += "Label." + keys[i] + "=" + v + ";";
            }
            if (all) {
                // With several bar codes per item, a bar code in the key is first searched in
                // LabelBarCode, together with the other key columns taken from Label. When nothing
                // is found there, the search below goes on in Label itself.
                const bool byBarCode =
                    several && std::find(keys.begin(), keys.end(), std::string("BARCODE")) != keys.end();
                if (byBarCode) {
                    std::string join;
                    for (size_t i = 0; i < keys.size(); ++i)
                        join += (i ? " AND " : "") +
                                (keys[i] == "BARCODE" ? std::string("LabelBarCode.BarCode")
                                                      : "Label." + qx::db::sqlIdentifier(keys[i])) +
                                " = :K" + std::to_string(i);
                    // The outer join can yield bar code rows that have no item; the condition on
                    // Label.Id drops them. If more than one item fits, the first row returned is
                    // used.
                    const TSelectedRows r = SelectRows(MainConnectionName,
                                                       "SELECT Label.Id FROM LabelBarCode LEFT OUTER JOIN Label ON "
                                                       "Label.Id=LabelBarCode.IdLabel WHERE " + join + " and Label.Id + 0 > 0",
                                                       params);
                    if (!r.Empty()) {
                        found = record.Open(shop_, "Label", "Id = :Id", {{"Id", r.Rows[0][0]}});
                        opened = true;
                    }
                }
                if (!found) {
                    for (size_t i = 0; i < keys.size(); ++i)
                        where += (i ? " AND " : "") + qx::db::sqlIdentifier(keys[i]) + " = :K" + std::to_string(i);
                    found = record.Open(shop_, "Label", where, params);
                    opened = true;
                }
            }
        }
        // The conditions are checked for found and new items alike, before the settings on adding
        // and updating are looked at.
        if (!opened || !CheckConditions("LABEL", record.Query(), upper)) return 0;
        if (!found) {
            if (!s.DoInsertLabel) {
                RefuseStatement("***** В номенклатурном справочнике не найден код: '" + keyValue +
                                "' (Добавление записей при импорте запрещено в настройках)");
                return 0;
            }
            // A new card cannot be made without a known category, so the result is -1 here, unlike
            // the 0 given when adding is forbidden.
            if (category <= 0 || !LabelCategoryCache.count(category)) {
                RefuseStatement("***** Ошибка при добавлении записи в номенклатурный справочник. Не определен ID категории ТМЦ");
                return -1;
            }
            record.Append();
            // The id is assigned before the row is posted, because record.Id() is read below and
            // the additions, bar codes, log and receipt are all tied to it.
            record.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("Label"))));
            // An item from another base keeps its origin, so it is found again.
            if (kind == 0 && owner > 0 && owner != shop_.IdOwnerBase) {
                record.Set("IDOWNER", qx::db::Value(owner));
                record.Set("IDINOWNER", qx::db::Value(inOwner));
            }
        } else if (!s.DoUpdateLabel) {
            return int(record.Id());
        }
        // Kept from before the Post, because the log entry, the counter and the handling of a
        // failed write still need to know whether the card was new. A new card counts as changed
        // from the start; an existing one is posted only if something below marks it.
        const bool isNew = record.IsNew();
        bool changed = isNew;
        // These pairs are not plain columns to copy. The id was used to find the card, the unique
        // key describes the file, and the bar code list is handled by SyncLabelBarCodes at the
        // end.
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [](const std::string& p) {
                                       const std::string n = goodsName(p);
                                       return n == "LABEL.ID" || n == "LABEL.UNIQUEKEY" || n == "LABEL.BARCODES";
                                   }),
                    pairs.end());
        // A code is generated only if the statement has no LABEL.CODE pair and the card has no
        // code yet. An empty "LABEL.CODE=" counts as given, so nothing is generated for it.
        bool hasCode = false;
        const std::string code = Trim(goodsValue(pairs, "LABEL.CODE", &hasCode));
        if (!hasCode) {
            if (Trim(record.Get("CODE").toString()).empty())
                record.Set("CODE", qx::db::Value(std::to_string(shop_.GenId->NextId("LabelCode"))));
            changed = true;
        }
        bool error = false;
        std::string written;
        // The category of the statement goes first; if it names none, the one stored in the card
        // is used. The pairs passed here are those as written, so names and other texts keep their
        // letter case.
        WriteRecordFields(record, "Label", category > 0 ? category : StrToIntSafe(record.Get("IDCATEGORY").toString()),
                          pairs, true, changed, error, written);
        ApplyBlobFields(record, Given, "Label", changed);
        const int64_t id = record.Id();
        const std::string barCode = Trim(goodsValue(upper, "LABEL.BARCODE"));
        try {
            if (changed) {
                // The name as it stands after the fields were written. It is compared further down
                // with the name built by MakeFullName, to avoid a needless second update.
                const std::string full = Trim(record.Get("FULLNAME").toString());
                // FULLNAME_IND holds the full name in upper case and has to follow each change of
                // FULLNAME. The update of a built name below writes both columns for the same
                // reason.
                if (UpperCaseRus(full) != Trim(record.Get("FULLNAME_IND").toString()))
                    record.Set("FULLNAME_IND", qx::db::Value(UpperCaseRus(full)));
                record.Post();
                // What was remembered for this item dates from before the write, so its entry is
                // dropped and document totals are no longer taken as exact.
                labelRates_.erase(int(id));
                docTotalsExact_ = false;
                PostAdditions(id);
                bool hasFullName = false;
                // A full name given in the file is left alone. Without one, the name is built from
                // the card, and that has to wait for the Post because the row is read again from
                // the database with its new fields.
                goodsValue(upper, "LABEL.FULLNAME", &hasFullName);
                if (!hasFullName && shop_.ShopLabel) {
                    TcsViewQuery row;
                    row.SetSQLConnection(&shop_.Connection());
                    row.SetSQL("SELECT * FROM Label WHERE Id = :Id");
                    row.ParamByName("Id") = qx::db::Value(id);
                    row.open();
                    std::string name;
                    shop_.ShopLabel->MakeFullName(row, name);
                    if (!Trim(name).empty() && Trim(name) != full)
                        ExecStatement(MainConnectionName, "UPDATE Label SET FullName = :N, FullName_IND = :I WHERE Id = :Id",
                                      {{"N", qx::db::Value(Trim(name))}, {"I", qx::db::Value(UpperCaseRus(Trim(name)))},
                                       {"Id", id}});
                }
                // The main bar code is one of the item's bar codes; an empty one is none.
                if (several && !barCode.empty()) {
                    // Counted first so that importing the same item again does not add a second
                    // row with the same bar code.
                    const TSelectedRows n = SelectRows(MainConnectionName,
                                                       "select count(*) as cnt from LabelBarCode where IdLabel=:IdLabel "
                                                       "and BarCode= :BarCode",
                                                       {{"IdLabel", id}, {"BarCode", qx::db::Value(barCode)}});
                    if (n.Rows[0][0].asInt64() == 0)
                        ExecStatement(MainConnectionName, "insert into LabelBarCode (Id, IdLabel, BarCode) values (:Id, :IdLabel, :BarCode)",
                                      {{"Id", int64_t(shop_.GenId->NextId("LabelBarCode"))}, {"IdLabel", id},
                                       {"BarCode", qx::db::Value(barCode)}});
                }
                if (!isNew && shop_.ShopLabel) shop_.ShopLabel->UpdateKartLabelInfo(int(id));
                // The last argument tells the kind of action: 2 for an added card, 1 for a changed
                // one. The other imports here use the same two values.
                WriteAction(0, int(id), 0, "Импорт из TXT файла: " + FileName, "Label", isNew ? 2 : 1);
                AddCounter(isNew ? "INSERT_LABEL" : "UPDATE_LABEL");
            }
            // The receipt is given even when nothing had to be written, since the card then
            // already matches the file. It is held back when error is set, although the card
            // itself may have been posted.
            if (!error) AddReceiptLine("Label", std::to_string(id), receipt);
        } catch (const std::exception& e) {
            // An item of another base written by another workstation since
            // it was looked up here.
            if (!(isNew && owner > 0 &&
                  RefuseTakenOrigin(e, "LABEL_ORIGIN_KEY", "Label", "IdOwner", "Карточка ТМЦ", true, owner, inOwner)))
                RefuseStatement("***** Ошибка при добавлении/ обновлении записи в номенклатурный справочник. " +
                                std::string(e.what()));
            return 0;
        }
        // Done whether or not the card changed, because the list may differ while all other fields
        // are the same. It needs the id, so it comes after the card is written. Without
        // LABEL.BARCODES, or with an empty one, the stored codes are left as they are.
        const std::string codes = Trim(goodsValue(upper, "LABEL.BARCODES"));
        if (several && !codes.empty() && id > 0) SyncLabelBarCodes(codes, int(id));
        return int(id);
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка чтении записи номенклатурного справочника. " + std::string(e.what()));
        return 0;
    }
}

// Makes the stored bar codes of an item match a comma-separated list. Stored codes that are in the
// list are struck off it, and what remains is inserted. For example, with 1, 2 and 9 stored and 1,
// 2, 3 given, 3 is added, and 9 is deleted only if DeleteBarcodes is set.
void TcsImportFromTextFile::SyncLabelBarCodes(const std::string& BarCodes, int IdLabel) {
    std::vector<std::string> wanted;
    for (const std::string& e : splitComma(BarCodes))
        if (!IsEmptyStr(e) && std::find(wanted.begin(), wanted.end(), e) == wanted.end()) wanted.push_back(e);
    // Both lists are sorted so that a plain comparison ignores their order. Equal lists end the
    // work without any write, which is the usual case when a file is imported again.
    std::sort(wanted.begin(), wanted.end());
    const TSelectedRows stored =
        SelectRows(MainConnectionName, "select Id, BarCode from LabelBarCode where IdLabel = :IdLabel", {{"IdLabel", IdLabel}});
    std::vector<std::string> have;
    for (const auto& row : stored.Rows)
        if (!IsEmptyStr(row[1].asString())) have.push_back(Trim(row[1].asString()));
    std::sort(have.begin(), have.end());
    if (have == wanted) return;
    const bool remove = shop_.Service<TImportSettings>().DeleteBarcodes;
    for (const auto& row : stored.Rows) {
        const std::string code = UpperCaseRus(Trim(row[1].asString()));
        // Compared without regard to letter case. A match is removed from wanted, so a second
        // stored row with the same code finds no partner and is treated as surplus.
        const auto it = std::find_if(wanted.begin(), wanted.end(), [&](const std::string& w) { return UpperCaseRus(w) == code; });
        if (it != wanted.end()) wanted.erase(it);
        else if (remove) {
            ExecStatement(MainConnectionName, "DELETE FROM LabelBarCode WHERE Id = :Id", {{"Id", row[0]}});
            AddCounter("DELETE_LABELBARCODE");
        }
    }
    for (const std::string& code : wanted) {
        ExecStatement(MainConnectionName, "INSERT INTO LabelBarCode (Id, IdLabel, BarCode) VALUES (:Id, :IdLabel, :BarCode)",
                      {{"Id", int64_t(shop_.GenId->NextId("LabelBarCode"))}, {"IdLabel", IdLabel},
                       {"BarCode", qx::db::Value(code)}});
        AddCounter("INSERT_LABELBARCODE");
    }
}

// ---------------------------------------------------------------------------
// Batch cards

int TcsImportFromTextFile::FindLabelByBatchId(const std::string& KeyValue) {
    // The id of a batch card for a key value from the file, read according to
    // LabelByBatchUniqueKey. Callers should test for a result above zero: a card not found gives
    // -1 under the ID key and 0 under a key of columns, and a bad key or an exception also gives
    // 0.
    const TImportSettings& s = shop_.Service<TImportSettings>();
    if (const auto it = LabelByBatchCache.find(UpperCaseRus(KeyValue)); it != LabelByBatchCache.end() && it->second > 0)
        return int(it->second);
    int result = 0;
    try {
        const std::string key = UpperCaseRus(Trim(LabelByBatchUniqueKey));
        if (key == "ID") {
            int64_t owner = 0, inOwner = 0;
            if (!ReadCrossBaseKey(KeyValue, owner, inOwner)) return 0;
            TImportRecord r;
            const bool found = owner == shop_.IdOwnerBase
                                   ? r.Open(shop_, "LabelByBatch", "Id = :IdInOwner", {{"IdInOwner", inOwner}})
                                   : r.Open(shop_, "LabelByBatch", "IdInOwner = :IdInOwner AND IdOwner = :IdOwner",
                                            {{"IdInOwner", inOwner}, {"IdOwner", owner}});
            result = found ? int(r.Id()) : -1;
        } else if (!key.empty()) {
            // Values are matched to key columns by position, so for a key of two columns "5,7"
            // looks for 5 in the first and 7 in the second. The numbers of parts must agree and
            // the table must have each column; otherwise the protocol gets a message and the
            // result is 0.
            const std::vector<std::string> values = splitComma(KeyValue);
            std::vector<std::string> names;
            for (const std::string& n : splitComma(key))
                if (!Trim(n).empty()) names.push_back(Trim(n));
            TImportRecord probe;
            probe.Open(shop_, "LabelByBatch", "1 = 0", {});
            const bool known = std::all_of(names.begin(), names.end(), [&](const std::string& n) { return probe.HasColumn(n); });
            if (names.empty() || names.size() != values.size() || !known) {
                Protocol.push_back("***** Ошибка при идентификации ID справочника партий. Уникальный ключ: " +
                                   LabelByBatchUniqueKey + ". Значение: " + KeyValue);
                Protocol.push_back("      строка: " + KeyValue);
                return 0;
            }
            std::string where;
            TSqlParamValues params;
            for (size_t i = 0; i < names.size(); ++i) {
                where += (i ? " AND " : "") + qx::db::sqlIdentifier(names[i]) + " = :K" + std::to_string(i);
                params.push_back({"K" + std::to_string(i), qx::db::Value(values[i])});
            }
            TImportRecord r;
            result = r.Open(shop_, "LabelByBatch", where, params) ? int(r.Id()) : 0;
        }
        // Misses are not stored, so a batch that is imported later in the file can still be found.
        // ImportLabelByBatch fills the same cache with keys of the same form, also in upper case.
        if (result > 0 && s.DoCacheOfLabelByBatch) LabelByBatchCache[UpperCaseRus(KeyValue)] = result;
    } catch (const std::exception& e) {
        Protocol.push_back("***** Ошибка при получении ID справочника партий: " + std::string(e.what()));
        Protocol.push_back("      строка: " + KeyValue);
    }
    return result;
}

// Adds or updates one batch card and returns its id, 0 when it is refused or skipped, or -1 when a
// key column is missing or the item has no batch list. The item is resolved first, because its
// category decides which batch list the card belongs to.
int TcsImportFromTextFile::ImportLabelByBatch(const std::string& Given) {
    ShowProgressTable("Справочник партий (LABELBYBATCH)");
    const TImportSettings& s = shop_.Service<TImportSettings>();
    std::vector<std::string> pairs = goodsPairs(Given);
    const std::vector<std::string> upper = upperAll(pairs);
    try {
        bool hasKey = false;
        const std::string given = Trim(goodsValue(upper, "LABELBYBATCH.UNIQUEKEY", &hasKey));
        // Unlike LABEL.UNIQUEKEY, this pair may stand anywhere in the statement. A different key
        // empties the cache, whose entries were filed under the old columns.
        if (hasKey) {
            if (given != LabelByBatchUniqueKey) LabelByBatchCache.clear();
            LabelByBatchUniqueKey = given;
            ++HandledCount;
        }
        int64_t owner = 0, inOwner = 0;
        // The origin may come as one joined key or, when that cannot be read, as the two separate
        // pairs IDOWNER and IDINOWNER.
        if (!ReadCrossBaseKey(Trim(goodsValue(upper, "LABELBYBATCH.ID")), owner, inOwner)) {
            owner = StrToIntSafe(goodsValue(upper, "LABELBYBATCH.IDOWNER"));
            inOwner = StrToIntSafe(goodsValue(upper, "LABELBYBATCH.IDINOWNER"));
        }
        // LABELBYBATCH.CODELABEL goes before LABELBYBATCH.IDLABEL; the second is read only if the
        // first is blank.
        std::string itemKey = TrimRight(goodsValue(upper, "LABELBYBATCH.CODELABEL"));
        if (Trim(itemKey).empty()) itemKey = TrimRight(goodsValue(upper, "LABELBYBATCH.IDLABEL"));
        const int item = Trim(itemKey).empty() ? 0 : FindLabelId(itemKey);
        int batchList = 0;
        if (item > 0) {
            // The batch list belongs to the item's category. No item, no category or an empty
            // column all give 0, which is refused further down before anything is written.
            const TSelectedRows r = SelectRows(MainConnectionName,
                                               "SELECT LabelCategory.IdBatchList FROM Label LEFT OUTER JOIN LabelCategory "
                                               "ON Label.IdCategory = LabelCategory.Id WHERE Label.Id = :IdLabel",
                                               {{"IdLabel", item}});
            batchList = r.Empty() || r.Rows[0][0].isNull() ? 0 : int(r.Rows[0][0].asInt64());
        }
        const std::string key = UpperCaseRus(Trim(LabelByBatchUniqueKey));
        TImportRecord record;
        std::string receipt, cacheKey, where;
        TSqlParamValues params;
        if (key != "ID") {
            receipt = "LabelByBatch.UniqueKey=" + key + ";";
            // Opened without rows so that HasColumn can check the key names before they become
            // part of the SQL. The same record is opened again below with the real condition.
            record.Open(shop_, "LabelByBatch", "1 = 0", {});
            std::vector<std::string> names;
            for (const std::string& n : splitComma(key))
                if (!Trim(n).empty()) names.push_back(Trim(n));
            if (names.empty()) throw std::runtime_error("не задан уникальный ключ справочника партий");
            for (size_t i = 0; i < names.size(); ++i) {
                bool present = false;
                const std::string v = Trim(goodsValue(upper, "LABELBYBATCH." + names[i], &present));
                // A key column missing from the statement returns -1 without a message, while a
                // column the table does not have is thrown and reported as a refused statement.
                if (!present) return -1;
                if (!record.HasColumn(names[i])) throw std::runtime_error("в справочнике партий нет поля " + names[i]);
                where += (i ? " AND " : "") + qx::db::sqlIdentifier(names[i]) + " = :K" + std::to_string(i);
                params.push_back({"K" + std::to_string(i), qx::db::Value(v)});
                receipt += "LabelByBatch." + names[i] + "=" + v + ";";
                cacheKey += (i ? "," : "") + v;
            }
        } else {
            cacheKey = std::to_string(owner) + "_" + std::to_string(inOwner);
            receipt = "LabelByBatch.Id=" + cacheKey;
            where = "IdInOwner = :IdInOwner AND IdOwner = :IdOwner AND IdLabel = :IdLabel";
            // The item is part of the search, so a card of the same origin that belongs to another
            // item is not taken for this one. If the database then rejects the new card because
            // its origin is taken, the catch below passes the item to RefuseTakenOrigin.
            params = {{"IdInOwner", inOwner}, {"IdOwner", owner}, {"IdLabel", item}};
        }
        const bool found = record.Open(shop_, "LabelByBatch", where, params);
        if (!CheckConditions("LabelByBatch", record.Query(), upper)) return 0;
        if (!found) {
            if (!s.DoInsertLabelByBatch) {
                Protocol.push_back("***** В справочнике партий не найдена запись. Строка: " + Trim(Given) +
                                   " (Добавление записей запрещено в настройках)");
                CountRefused();
                return 0;
            }
            record.Append();
            record.Set("ID", qx::db::Value(int64_t(shop_.GenId->NextId("LabelByBatch"))));
        } else if (!s.DoUpdateLabelByBatch) {
            // Even with updating forbidden the found card is remembered, so later lines that name
            // this batch need no query.
            if (s.DoCacheOfLabelByBatch && !cacheKey.empty()) LabelByBatchCache[cacheKey] = record.Id();
            return int(record.Id());
        }
        // Checked only after the ways out above, so an existing card is still returned when
        // updating is off and its batch list is unknown.
        if (batchList < 1) {
            RefuseStatement(
                "***** Ошибка при обновлении/ добавлении записи в справочник партий. Не определен вид параллельной картотеки");
            return -1;
        }
        // These pairs name the key, the item and the origin. The item and origin columns are set
        // below from the resolved numbers, not copied from the text of the file.
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [](const std::string& p) {
                                       const std::string n = goodsName(p);
                                       return n == "LABELBYBATCH.ID" || n == "LABELBYBATCH.IDLABEL" ||
                                              n == "LABELBYBATCH.IDOWNER" || n == "LABELBYBATCH.IDINOWNER" ||
                                              n == "LABELBYBATCH.UNIQUEKEY" || n == "LABELBYBATCH.CODELABEL";
                                   }),
                    pairs.end());
        const bool isNew = record.IsNew();
        bool changed = isNew;
        // Writes a column only if it is empty or holds another number, so that a card with nothing
        // new keeps changed false and is not posted. An empty column counts as different even from
        // 0.
        auto setIf = [&](const char* Column, int64_t V) {
            if (record.Get(Column).isEmpty() || record.Get(Column).asInt64() != V) {
                record.Set(Column, qx::db::Value(V));
                changed = true;
            }
        };
        setIf("IDLABEL", item);
        // The origin is stored only when cards are identified by it. Under a key of columns, the
        // owner numbers in the statement are not written.
        if (key == "ID") {
            setIf("IDOWNER", owner);
            setIf("IDINOWNER", inOwner);
        }
        bool error = false;
        std::string written;
        WriteRecordFields(record, "LabelByBatch", batchList, pairs, true, changed, error, written);
        const int64_t id = record.Id();
        try {
            if (changed) {
                record.Post();
                PostAdditions(id);
                WriteAction(0, int(id), 0, "Импорт из TXT файла: " + FileName, "LabelByBatch", isNew ? 2 : 1);
                AddCounter(isNew ? "INSERT_LABELBYBATCH" : "UPDATE_LABELBYBATCH");
            }
            if (!error) AddReceiptLine("LabelByBatch", std::to_string(id), receipt);
        } catch (const std::exception& e) {
            // A card of another base written by another workstation since it
            // was looked up here.
            if (!(isNew && key == "ID" &&
                  RefuseTakenOrigin(e, "LABELBYBATCH_ORIGIN_KEY", "LabelByBatch", "IdOwner", "Партия", true, owner,
                                    inOwner, "IdLabel", item)))
                RefuseStatement("***** Ошибка при добавлении/ обновлении записи в справочник партий: " + std::string(e.what()));
            return 0;
        }
        // Reached after a successful write and also when nothing had changed. A failed Post
        // returns earlier, so its id does not get into the cache.
        if (s.DoCacheOfLabelByBatch && !cacheKey.empty() && id > 0) LabelByBatchCache[cacheKey] = id;
        return int(id);
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении записи справочника партий: " + std::string(e.what()));
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Prices and taxes

void TcsImportFromTextFile::ImportLabelCena(const std::string& Given) {
    // Writes the prices of one item in one shop, leaving out those that already match. Prices
    // remembered in LabelCenaCache are compared first, and the database row is read only if they
    // do not confirm the statement.
    if (LineUpper.find(";DOC.") == std::string::npos) ShowProgressTable("Цены в прайсе (LABELCENA)");
    const TImportSettings& s = shop_.Service<TImportSettings>();
    const std::vector<std::string> upper = upperAll(goodsPairs(Given));
    // Prices imported past the price-change orders, for this statement only.
    const bool docPrice = shop_.UseDocPrice;
    // Restores UseDocPrice on every way out, including the early returns and exceptions. Its value
    // is taken before the flag is cleared; without this, one price line would change how the shop
    // treats prices for the rest of the run.
    struct PutBack {
        TShop& shop;
        bool value;
        ~PutBack() { shop.UseDocPrice = value; }
    } putBack{shop_, docPrice};
    if (docPrice && s.UseDocPriceByImport) shop_.UseDocPrice = false;
    try {
        bool byId = false;
        // The item is looked for in LABELCENA.IDLABEL, then LABEL.CODE, then DOC.IDLABEL. The next
        // source is used only if the pair is missing, not if it is empty. byId is needed again for
        // the receipt, which names the item only when it came from the first.
        std::string key = goodsValue(upper, "LABELCENA.IDLABEL", &byId);
        if (!byId) {
            bool present = false;
            key = goodsValue(upper, "LABEL.CODE", &present);
            if (!present) key = goodsValue(upper, "DOC.IDLABEL");
        }
        const int item = FindLabelId(key);
        const int shopId = StrToIntSafe(goodsValue(upper, "LABELCENA.IDSHOP"));
        // Without an item and a shop the line is skipped silently: no receipt, no message and no
        // step of HandledCount.
        if (item < 1 || shopId < 1) return;
        std::vector<std::pair<std::string, double>> prices;
        // The prefix "LABELCENA." has 10 characters, so substr(10) leaves the column name:
        // LABELCENA.CENA_R becomes CENA_R.
        for (const std::string& p : upper) {
            const std::string n = goodsName(p);
            if (n.rfind("LABELCENA.CENAPRICE", 0) == 0 || n == "LABELCENA.CENA_R" || n == "LABELCENA.CENA_P0")
                prices.push_back({n.substr(10), StrToFloatSafe(goodsValue(upper, n))});
        }
        const std::string cacheKey = std::to_string(shopId) + "_" + std::to_string(item);
        bool confirmed = false;
        if (const auto it = LabelCenaCache.find(cacheKey); it != LabelCenaCache.end()) {
            // Each price in the statement must equal the remembered one after formatting. A column
            // that is not remembered counts as 0, so it matches a price of 0 but no other. The '='
            // in the searched prefix keeps a column from matching a longer name that begins the
            // same way.
            confirmed = std::all_of(prices.begin(), prices.end(), [&](const auto& P) {
                double cached = 0;
                for (const std::string& c : it->second)
                    if (c.rfind(P.first + "=", 0) == 0) cached = StrToFloatSafe(c.substr(P.first.size() + 1));
                return FormatFloatTwoToSix(cached) == FormatFloatTwoToSix(P.second);
            });
        }
        if (!confirmed) {
            TImportRecord row;
            row.Open(shop_, "LabelCena", "IdLabel = :IdLabel AND IdShop = :IdShop", {{"IdLabel", item}, {"IdShop", shopId}});
            if (!CheckConditions("LabelCena", row.Query(), upper)) return;
            // Set before the writes: prices that are already equal or are passed over also count
            // as confirmed. If a write throws, control goes to the catch and the receipt is not
            // given.
            confirmed = true;
            // The row just read holds the stored prices until a price is
            // written (a price and the columns recalculated from it).
            bool asRead = true;
            for (const auto& [column, value] : prices) {
                // Zero and negative prices never overwrite a stored one, and columns that the
                // table does not have are passed over without a message.
                if (value <= 0 || !row.HasColumn(column)) continue;
                const qx::db::Value stored = row.Stored(column);
                // Formatted texts are compared rather than the doubles, so a difference too small
                // to show does not cause a write. An empty stored price is not taken as 0 and
                // always leads to a write attempt.
                if (!stored.isEmpty() && FormatFloatTwoToSix(stored.asDouble()) == FormatFloatTwoToSix(value)) continue;
                if (!shop_.ShopLabel) throw std::runtime_error("нет объекта номенклатуры");
                const Currency price = Currency::fromDouble(value);
                // A price the writer leaves as it is (equal when rounded) is no failure.
                const std::string remark = "Импорт из TXT файла " + FileName;
                // Only price-list columns are recalculated from; any other
                // price is written over the stored one as it was read.
                const bool recalc = s.ImportPriceWithRecalc && column.rfind("CENAPRICE", 0) == 0;
                const bool written =
                    recalc ? shop_.ShopLabel->SetPriceAndRecalc(shopId, item, column, price, TDateTime::today(), remark)
                    : asRead
                        ? shop_.ShopLabel->SetPriceKnown(shopId, item, column, stored.isEmpty() ? Currency() : stored.toMoney(),
                                                         price, TDateTime::today(), remark)
                        : shop_.ShopLabel->SetPrice(shopId, item, column, price, TDateTime::today(), remark, true);
                // From here on the price read earlier may be out of date. With CENA_R and CENA_P0
                // both to be written, the first goes through SetPriceKnown with the price from the
                // row, and the second through SetPrice.
                asRead = false;
                if (written) AddCounter("LABELCENA");
            }
        }
        if (confirmed)
            AddReceiptLine("LabelCena", "0", "LabelCena.IdLabel=" + (byId ? Trim(key) : std::string()) +
                                                 ";LabelCena.IdShop=" + std::to_string(shopId));
        ++HandledCount;
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении строки LABELCENA:  " + std::string(e.what()));
    }
}

// Stores a tax rate of an item for a period. The same period gets its rate updated, a period that
// partly overlaps a stored one is refused, and any other is added. Item, tax, both dates and rate
// are all required, and each has its own message when missing.
void TcsImportFromTextFile::ImportLabelTaxs(const std::string& Given) {
    if (LineUpper.find(";DOC.") == std::string::npos) ShowProgressTable("Ставки налогов номенклатуры (LABELTAXS)");
    const std::vector<std::string> upper = upperAll(goodsPairs(Given));
    try {
        const int item = FindLabelId(goodsValue(upper, "LABELTAXS.IDLABEL"));
        if (item <= 0) return RefuseStatement("***** Невозможно определить ID ТМЦ (LABELTAXS.IDLABEL)");
        const std::string code = Trim(goodsValue(upper, "LABELTAXS.CODETAX"));
        if (code.empty()) return RefuseStatement("***** Невозможно определить вид налога (LABELTAXS.CODETAX)");
        const std::string begin = Trim(goodsValue(upper, "LABELTAXS.DATEBEGIN"));
        if (begin.empty()) return RefuseStatement("***** Невозможно определить дату начала действия налога (LABELTAXS.DATEBEGIN)");
        const std::string end = Trim(goodsValue(upper, "LABELTAXS.DATEEND"));
        if (end.empty()) return RefuseStatement("***** Невозможно определить дату окончания действия налога (LABELTAXS.DATEEND)");
        const std::string rate = Trim(goodsValue(upper, "LABELTAXS.TAXVALUE"));
        if (rate.empty()) return RefuseStatement("***** Невозможно определить ставку налога (LABELTAXS.TAXVALUE)");
        const TDateTime from = StrToDateSafe(begin), to = StrToDateSafe(end);
        // A text that is not a date gives an empty date and is reported here together with the
        // other end of the period.
        if (from.isEmptyDate() || to.isEmptyDate()) throw std::runtime_error("'" + begin + "' - '" + end + "' не является периодом");
        // Rounded to 4 digits before the comparison below, so that further digits in the file do
        // not cause an update at each import.
        const double value = RoundToDigits(4, StrToFloatSafe(rate));
        const TSelectedRows rows = SelectRows(MainConnectionName,
                                              "SELECT Id, DateBegin, DateEnd, TaxValue FROM LabelTaxs WHERE IdLabel = :IdLabel "
                                              "AND CodeTax = :CodeTax",
                                              {{"IdLabel", item}, {"CodeTax", qx::db::Value(code)}});
        for (const auto& row : rows.Rows) {
            // The time of day is cut off, so periods are compared by whole days.
            const TDateTime b = row[1].asDateTime().datePart(), e = row[2].asDateTime().datePart();
            if (b == from && e == to) {
                ++HandledCount;
                // The rates are doubles, so they are compared with a small tolerance. An equal
                // rate counts as handled, but writes nothing and leaves no log entry.
                if (std::fabs(row[3].asDouble() - value) > 1e-9) {
                    ExecStatement(MainConnectionName, "UPDATE LabelTaxs SET TaxValue = :V WHERE Id = :Id",
                                  {{"V", value}, {"Id", row[0]}});
                    AddCounter("UPDATE_LABELTAXS");
                    WriteAction(0, int(row[0].asInt64()), 0, "TXT-импорт из файла '" + FileName + "' ", "LabelTaxs", 1);
                }
                return;
            }
            // Both end dates belong to the period. With 1 to 31 January stored, a period starting
            // on 31 January overlaps and is refused, while one starting on 1 February does not.
            // The equal period was dealt with above, so it does not end up here as an overlap with
            // itself.
            if (!(b > to) && !(e < from)) return RefuseStatement("***** Импорт ставок налогов: пересечение периодов");
        }
        // Reached only if no stored period of this item and tax equals or overlaps the new one.
        // The id is taken beforehand because the log entry needs it as well as the insert.
        const int64_t id = shop_.GenId->NextId("LabelTaxs");
        ExecStatement(MainConnectionName,
                      "INSERT INTO LabelTaxs (Id, IdLabel, CodeTax, TaxValue, DateBegin, DateEnd) VALUES (:Id, :IdLabel, "
                      ":CodeTax, :V, :B, :E)",
                      {{"Id", id}, {"IdLabel", item}, {"CodeTax", qx::db::Value(code)}, {"V", value}, {"B", qx::db::Value(from)},
                       {"E", qx::db::Value(to)}});
        AddCounter("INSERT_LABELTAXS");
        WriteAction(0, int(id), 0, "TXT-импорт из файла '" + FileName + "' ", "LabelTaxs", 2);
        ++HandledCount;
    } catch (const std::exception& e) {
        RefuseStatement("***** Ошибка при чтении строки LABELTAXS:  " + std::string(e.what()));
    }
}
