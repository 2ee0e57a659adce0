#include "logistics/planner/PlannerCatalogue.h"

#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "goods/ShopLabel.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "platform/db/SqlText.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace {

constexpr const char* kCompareList = "Список полей для сравнения с DBF файлом";
constexpr const char* kShowList = "Список полей для показа из DBF файла";
constexpr const char* kUpdateList = "Список полей для обновления из DBF файла";

// Two texts that are the same number ("1.5" and "1.50") are no change.
bool sameValue(const std::string& A, const std::string& B) {
    if (A == B) return true;
    if (A.empty() || B.empty()) return false;
    char* endA = nullptr;
    char* endB = nullptr;
    const double a = std::strtod(A.c_str(), &endA);
    const double b = std::strtod(B.c_str(), &endB);
    return *endA == '\0' && *endB == '\0' && a == b;
}

} // namespace

std::vector<std::string> CatalogueLines(const std::vector<std::string>& MemoLines) {
    std::vector<std::string> out;
    for (const std::string& line : MemoLines)
        if (std::string t = Trim(line); !t.empty()) out.push_back(UpperCaseRus(t));
    return out;
}

TCatalogueLine SplitCatalogueLine(const std::string& Line) {
    const size_t eq = Line.find('=');
    if (eq == std::string::npos) return {UpperCaseRus(Trim(Line)), ""};
    return {UpperCaseRus(Trim(Line.substr(0, eq))), UpperCaseRus(Trim(Line.substr(eq + 1)))};
}

bool IsIsbnLine(const TCatalogueLine& Line) { return Line.Dbf.find("ISBN") != std::string::npos; }

std::set<std::string> LabelColumns(TShop& Shop) {
    std::set<std::string> out;
    for (const TCatalogueField& f : CatalogueFields(Shop.Connection(), "LABEL")) out.insert(UpperCaseRus(f.Name));
    return out;
}

std::set<std::string> CatalogueUpdateTargets(TShop& Shop) {
    const std::set<std::string> columns = LabelColumns(Shop);
    std::set<std::string> out;
    for (const char* fixed : {"FULLNAME", "CODE", "BARCODE", "ED"})
        if (columns.count(fixed)) out.insert(fixed);
    const TSelectedRows fields =
        SelectRows(Shop.DatabaseName(),
                   "SELECT FieldName FROM DefineSprFields WHERE TableName = 'LABEL' AND FieldType < 7 "
                   "AND (IsVirtual = 0 OR IsVirtual IS NULL) GROUP BY FieldName");
    for (const auto& r : fields.Rows) {
        const std::string name = UpperCaseRus(Trim(r[0].asString()));
        // The key and the search copy of the name are the program's own.
        if (name == "ID" || name == "FULLNAME_IND") continue;
        if (columns.count(name)) out.insert(name);
    }
    return out;
}

std::string CheckCatalogueSettings(const TPlannerCatalogueSettings& S, const TDbfTable& Header,
                                   const std::set<std::string>& GoodsColumns,
                                   const std::set<std::string>& UpdateTargets) {
    if (!S.Use) return {};
    const auto bad = [](const char* List, size_t At, const std::string& Line, const std::string& Why) {
        return std::string(List) + ", строка " + std::to_string(At + 1) + " (" + Line + "): " + Why;
    };
    const auto inDbf = [&](const std::string& Name) { return !Name.empty() && Header.FieldIndex(Name) >= 0; };
    const std::vector<std::string> compare = CatalogueLines(S.Compare), show = CatalogueLines(S.Show),
                                   update = CatalogueLines(S.Update);
    for (size_t i = 0; i < compare.size(); ++i) {
        const TCatalogueLine l = SplitCatalogueLine(compare[i]);
        if (!inDbf(l.Dbf)) return bad(kCompareList, i, compare[i], "в DBF файле нет поля " + l.Dbf);
        if (IsIsbnLine(l)) {
            // Books are looked up by the catalogue's Isbn key.
            if (!inDbf("ISBN")) return bad(kCompareList, i, compare[i], "в DBF файле нет поля ISBN");
            continue;
        }
        if (!GoodsColumns.count(l.Goods))
            return bad(kCompareList, i, compare[i], "в справочнике ТМЦ нет поля " + l.Goods);
    }
    for (size_t i = 0; i < show.size(); ++i) {
        const TCatalogueLine l = SplitCatalogueLine(show[i]);
        if (!l.Goods.empty() || !inDbf(l.Dbf)) return bad(kShowList, i, show[i], "в DBF файле нет поля " + show[i]);
        // The field names a column of the working table.
        if (!qx::db::isPlainIdentifier("DBF_" + l.Dbf)) return bad(kShowList, i, show[i], "недопустимое имя поля");
    }
    for (size_t i = 0; i < update.size(); ++i) {
        const TCatalogueLine l = SplitCatalogueLine(update[i]);
        if (!inDbf(l.Dbf)) return bad(kUpdateList, i, update[i], "в DBF файле нет поля " + l.Dbf);
        if (!UpdateTargets.count(l.Goods))
            return bad(kUpdateList, i, update[i], "поле " + l.Goods + " карточки товара не обновляется из DBF файла");
    }
    if (const std::string price = UpperCaseRus(Trim(S.PriceField)); !price.empty() && !inDbf(price))
        return "Поле цены в DBF файле: в DBF файле нет поля " + price;
    return {};
}

// ---------------------------------------------------------------- the catalogue

TPlannerCatalogue::TPlannerCatalogue(const TPlannerCatalogueSettings& Settings)
    : settings_(Settings), table_(ReadDbfFile(Settings.File)) {
    for (const std::string& l : CatalogueLines(settings_.Compare)) compare_.push_back(SplitCatalogueLine(l));
    for (const std::string& l : CatalogueLines(settings_.Update)) update_.push_back(SplitCatalogueLine(l));
    isbn_ = table_.FieldIndex("ISBN");
    keys_.resize(table_.Fields.size());
    sorted_.assign(table_.Fields.size(), false);
}

const std::vector<TPlannerCatalogue::Key>& TPlannerCatalogue::keysOf(int Field) const {
    const size_t f = static_cast<size_t>(Field);
    if (!sorted_[f]) {
        std::vector<Key>& keys = keys_[f];
        for (size_t r = 0; r < table_.Records.size(); ++r)
            if (!table_.Records[r].Deleted) keys.push_back({table_.Records[r].Values[f], static_cast<int>(r)});
        std::sort(keys.begin(), keys.end(),
                  [](const Key& a, const Key& b) { return a.value != b.value ? a.value < b.value : a.record < b.record; });
        sorted_[f] = true;
    }
    return keys_[f];
}

int TPlannerCatalogue::Find(const std::function<std::string(const std::string&)>& GoodsValue,
                            const std::string& BarCode) const {
    const auto below = [](const Key& k, const std::string& v) { return k.value < v; };
    for (const TCatalogueLine& line : compare_) {
        const int field = table_.FieldIndex(line.Dbf);
        if (field < 0) continue;
        if (IsIsbnLine(line)) {
            // An EAN-13 of a book carries the ISBN without its prefix and check
            // digit from its fourth character on.
            if (isbn_ < 0) continue;
            const std::string key = SubStr(Trim(BarCode), 4, 9);
            if (key.empty()) continue;
            const std::vector<Key>& keys = keysOf(isbn_);
            const auto at = std::lower_bound(keys.begin(), keys.end(), key, below);
            if (at == keys.end()) continue;
            const std::string& v = table_.Records[static_cast<size_t>(at->record)].Values[static_cast<size_t>(field)];
            if (v.compare(0, key.size(), key) == 0) return at->record;
            continue;
        }
        const std::string value = Trim(GoodsValue(line.Goods));
        if (value.empty()) continue;
        const std::vector<Key>& keys = keysOf(field);
        const auto at = std::lower_bound(keys.begin(), keys.end(), value, below);
        if (at != keys.end() && at->value == value) return at->record;
    }
    return -1;
}

std::string TPlannerCatalogue::Value(int Record, const std::string& Field) const {
    const int f = table_.FieldIndex(Field);
    if (f < 0 || Record < 0 || Record >= static_cast<int>(table_.Records.size())) return {};
    const std::string& v = table_.Records[static_cast<size_t>(Record)].Values[static_cast<size_t>(f)];
    if (table_.Fields[static_cast<size_t>(f)].Type == 'D' && v.size() == 8)
        return v.substr(6, 2) + "." + v.substr(4, 2) + "." + v.substr(0, 4);
    return v;
}

std::vector<TCatalogueChange> TPlannerCatalogue::Changes(int Record, int IdLabel,
                                                         const std::function<std::string(const std::string&)>& GoodsValue) const {
    std::vector<TCatalogueChange> out;
    if (Record < 0) return out;
    for (const TCatalogueLine& line : update_) {
        const std::string now = Trim(GoodsValue(line.Goods));
        const std::string from = Trim(Value(Record, line.Dbf));
        if (sameValue(now, from)) continue;
        // A second line for the same goods field: the first one holds.
        if (std::any_of(out.begin(), out.end(), [&](const TCatalogueChange& c) { return c.Field == line.Goods; })) continue;
        out.push_back({IdLabel, Trim(GoodsValue("CODE")), Trim(GoodsValue("FULLNAME")), line.Goods, now, from});
    }
    return out;
}

// ---------------------------------------------------------------- applying

bool ApplyCatalogueChanges(TShop& Shop, const std::vector<TCatalogueChange>& Changes, std::string& Error) {
    Error.clear();
    if (!Shop.User || !Shop.User->HasRight(304, 1)) {
        Error = "Уточните свои права у администратора";
        return false;
    }
    if (Changes.empty()) return true;
    // Checked again here: the list may come from anywhere.
    const std::set<std::string> targets = CatalogueUpdateTargets(Shop);
    std::vector<int> order;
    std::map<int, std::vector<const TCatalogueChange*>> byItem;
    for (const TCatalogueChange& c : Changes) {
        if (!targets.count(c.Field)) {
            Error = "Поле " + c.Field + " карточки товара не обновляется из DBF файла";
            return false;
        }
        if (!byItem.count(c.IdLabel)) order.push_back(c.IdLabel);
        byItem[c.IdLabel].push_back(&c);
    }
    TqxSqlConnection& conn = Shop.Connection();
    const int dialect = conn.Attachment().dialect();
    try {
        OwnGlobalTransaction unit(conn);
        for (int id : order) {
            std::string sql = "UPDATE Label SET ", prim = "Изменение из каталога поставщика:";
            TSqlParamValues params;
            int n = 0;
            for (const TCatalogueChange* c : byItem[id]) {
                const std::string p = "V" + std::to_string(++n);
                sql += std::string(n > 1 ? ", " : "") + qx::db::sqlIdentifier(c->Field, dialect) + " = :" + p;
                params.emplace_back(p, c->New.empty() ? qx::db::Value::null() : qx::db::Value(c->New));
                // The search copy of the name follows the name.
                if (c->Field == "FULLNAME") {
                    sql += ", FullName_IND = :NameInd";
                    params.emplace_back("NameInd", qx::db::Value(UpperCaseRus(c->New)));
                }
                prim += " " + c->Field + " '" + c->Old + "' -> '" + c->New + "';";
            }
            sql += " WHERE Id = :Id";
            params.emplace_back("Id", qx::db::Value(id));
            ExecStatement(Shop.DatabaseName(), sql, params);
            if (Shop.ShopLabel) Shop.ShopLabel->UpdateKartLabelInfo(id);
            Shop.User->WriteDocAction(0, id, 1, "LABEL", prim, 0);
        }
        unit.commit();
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    return true;
}
