/*
 * Keeps rights as text lines in a vector and changes a right by finding its line by name and
 * rewriting that line whole. The functions outside the class build on this: task rights get their
 * kind lines completed, a group's lists are joined to gathered ones, and field rights go from
 * query rows to a flat list of checkable items and back to lines. Lists grow by plain appending,
 * so a list must already start and end with a comma for its codes to be found. FieldRightsFromTree
 * sees only the items, so a right without an item is not in its result.
 */
#include "users/Rights.h"
#include "platform/os/NameValue.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"

#include <algorithm>
#include <cctype>

void TRights::SetText(std::string_view Text) {
    lines_.clear();
    std::string line;
    for (char c : Text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) lines_.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is emptied before the next line
            // is gathered.
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines_.push_back(std::move(line));
}

std::string TRights::Text() const {
    std::string text;
    for (const std::string& l : lines_) text += l + "\r\n";
    return text;
}

// An index outside the list, -1 included, throws std::out_of_range, so a result of IndexOfName has
// to be tested first.
std::string TRights::NameAt(int Index) const {
    return qx::os::nameOf(lines_.at(Index));
}

std::string TRights::ValueAt(int Index) const {
    return qx::os::valueOf(lines_.at(Index));
}

// The names of rights lines are ids and keys the program writes itself;
// they are compared as they stand.
int TRights::IndexOfName(std::string_view Name) const {
    return qx::os::indexOfName(lines_, Name, {.caseSensitive = true});
}

// A missing line and a line with an empty value both give an empty string; IndexOfName tells them
// apart.
std::string TRights::Value(std::string_view Name) const {
    const int i = IndexOfName(Name);
    return i < 0 ? std::string() : ValueAt(i);
}

void TRights::SetValue(std::string_view Name, std::string_view Value) {
    const std::string line = std::string(Name) + "=" + std::string(Value);
    const int i = IndexOfName(Name);
    if (i < 0)
        lines_.push_back(line);
    else
        lines_[i] = line;
}

// The order is by characters, not by number: "10=" comes before "1=", because '0' sorts before
// '='.
void TRights::Sort() { std::sort(lines_.begin(), lines_.end()); }

// The enclosing commas keep code 1 from matching inside ",14,2,".
bool CodeInCommaText(std::string_view Text, std::string_view Code) {
    return Text.find("," + std::string(Code) + ",") != std::string_view::npos;
}

void NormalizeRights(TRights& Rights) {
    // Lines added during the pass are visited as well.
    for (int i = 0; i < Rights.Count(); ++i) {
        const std::string name = Rights.NameAt(i);
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        const int code = StrToIntSafe(name);
        // Kind lines themselves and tasks with an empty list add nothing.
        if (code <= 3 || Rights.Lines()[i] == name + "=,") continue;
        std::string kind(1, name[0]);
        if (kind[0] > '3') kind = "3";
        const int k = Rights.IndexOfName(kind);
        if (k < 0) {
            Rights.Add(kind + "=," + name + ",");
            continue;
        }
        // With "1=,101," present, the line "12=,5," enters its value ",5,", and the kind line
        // becomes "1=,101,,5,,". A second pass finds ",,5,," there and adds nothing.
        const std::string entry = code >= 100 ? name : Rights.ValueAt(i);
        const std::string value = Rights.ValueAt(k);
        if (!CodeInCommaText(value, entry)) Rights.SetValue(kind, value + entry + ",");
    }
}

// Gathered ",1,2," and group ",2,3," give ",1,2,,2,3,"; repeated codes stay, since only equal
// values are skipped.
void MergeGroupRights(TRights& Gathered, const TRights& Group) {
    for (int i = 0; i < Group.Count(); ++i) {
        const std::string name = Group.NameAt(i);
        const std::string value = Group.ValueAt(i);
        const int g = Gathered.IndexOfName(name);
        if (g < 0)
            Gathered.SetValue(name, value);
        else if (Gathered.ValueAt(g) != value)
            Gathered.SetValue(name, Gathered.ValueAt(g) + value);
    }
}

// ---------------------------------------------------------------------------

const std::vector<TFieldRightsKind>& FieldRightsKinds() {
    static const std::vector<TFieldRightsKind> kinds = {
        {"COMMONSPR", "Аналитические справочники", " c.name as c_name,f.*",
         " from definesprfields f left outer join definespr c on (c.id = f.idtypespr)",
         " where f.TableName = 'COMMONSPR'", " order by c.Name,f.nomer"},
        {"MAIN", "Дополнительная информация в документах", " d.name as d_name,f.*",
         " from definesprfields f left outer join reestrlistfields d on (d.id = f.idtypespr)",
         " where f.TableName = 'MAIN'", " order by d.Name,f.nomer"},
        {"USERREPORT", "Диалоговые формы отчетов", " r.name as r_name,f.*",
         " from definesprfields f left outer join userreportlist r on (r.id = f.idtypespr)",
         " where f.TableName = 'USERREPORT'", " order by r.Name,f.nomer"},
        {"ANYTABLE", "Произвольные справочники", " a.name as a_name,f.*",
         " from definesprfields f left outer join definesprinanytable a on (a.id = f.idtypespr)",
         " where f.TableName = 'ANYTABLE'", " order by a.Name,f.nomer"},
        {"LABEL", "Категории ТМЦ и услуг", " l.name as l_name,f.*",
         " from definesprfields f left outer join LabelCategory  l on (l.id = f.idtypespr)",
         " where f.TableName = 'LABEL'", " order by l.Name,f.nomer"},
        {"LABELBYBATCH", "Карточки партионного учета", " b.name as b_name,f.*",
         " from definesprfields f left outer join batchlist b on (b.id = f.idtypespr)",
         " where f.TableName = 'LABELBYBATCH'", " order by b.Name,f.nomer"},
    };
    return kinds;
}

// Each piece brings its own leading space, and the fixed start ends in a comma so that NamePiece
// continues the select list.
std::string FieldRightsQueryText(const TFieldRightsKind& Kind) {
    return std::string("select f.tablename,f.id,f.idtypespr,") + Kind.NamePiece + Kind.JoinPiece +
           Kind.ConditionPiece + Kind.OrderPiece;
}

void AppendFieldRightsItems(std::vector<TFieldRightsItem>& Items, const TRights& FieldRights,
                            const TFieldRightsKind& Kind, const std::vector<TFieldRightsRow>& Rows) {
    static const std::pair<const char*, const char*> kActions[] = {
        {"14", "Просмотр"}, {"2", "Добавление"}, {"1", "Изменение"}};
    for (const TFieldRightsRow& r : Rows) {
        const std::string group = std::string(Kind.Key) + "_" + std::to_string(r.IdTypeSpr);
        // The whole list is searched, so a group's rows need not be adjacent; its caption comes
        // from the first one.
        const bool known = std::any_of(Items.begin(), Items.end(), [&](const TFieldRightsItem& i) { return i.Key == group; });
        if (!known) Items.push_back({group, Kind.Key, r.GroupName, false});
        const std::string field = std::to_string(r.FieldId);
        Items.push_back({field, group, r.FieldNote, false});
        const std::string granted = FieldRights.Value(field);
        // Action keys repeat under every field, so only the parent key tells which field a tick
        // belongs to. The line "57=,14,2," ticks 14 and 2 under field 57 and leaves 1 clear.
        for (const auto& [key, caption] : kActions)
            Items.push_back({key, field, caption, FieldRights.IndexOfName(field) >= 0 && CodeInCommaText(granted, key)});
    }
}

TRights FieldRightsFromTree(const std::vector<TFieldRightsItem>& Items) {
    TRights rights;
    for (const TFieldRightsItem& i : Items) {
        // Action items hang under a field item, whose key is the field's id.
        const bool action = (i.Key == "14" || i.Key == "2" || i.Key == "1") && !i.ParentKey.empty() &&
                            std::all_of(i.ParentKey.begin(), i.ParentKey.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        // A field whose id is 14 is not taken for an action, because its parent is a group key
        // such as "MAIN_12", which is not all digits. A field without ticked actions gets no line.
        if (!i.Checked || !action || i.ParentKey == "0") continue;
        const int line = rights.IndexOfName(i.ParentKey);
        if (line < 0)
            rights.Add(i.ParentKey + "=," + i.Key + ",");
        else
            rights.SetValue(i.ParentKey, rights.ValueAt(line) + i.Key + ",");
    }
    rights.Sort();
    return rights;
}
