/*
 * Writes a parsed catalogue into the database: definitions, their fields, settings, pick lists,
 * scripts and schema objects. WriteCatalogueKey runs the contents of one key in a fixed order, and
 * WriteCatalogueTable joins the definition pass and the field pass, which may also be called
 * apart. TReferenceSetWork carries what a run shares: the current key, the marks, bound values,
 * remembered ids and links left unresolved. Hooks are called through it, by Expand, Holds and
 * Script, just before their results are needed. Rows and objects are looked up before they are
 * created, so a repeated run finds what an earlier one made.
 */
#include "references/ReferenceCatalogueWriter.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "platform/os/NameValue.h"
#include "references/ShopAnyTableSprInfo.h"
#include "references/SystemAnyTables.h"
#include "trade/core/Shop.h"

#include <algorithm>
#include <stdexcept>

namespace {

// "yes" and a plain width such as "120" mean listed; empty, "no" and "no:40" do not. listWidth
// reads the same column for the width, so the two have to agree on its forms.
bool shownInList(const std::string& List) { return !List.empty() && List != "no" && !List.starts_with("no:"); }

int catalogueNumber(const std::string& S) {
    // Most numbers are a few digits and nothing else.
    if (!S.empty() && S.size() <= 9 && std::all_of(S.begin(), S.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Nine digits give at most 999999999, which fits an int, so this loop cannot overflow;
        // longer texts, signs and spaces take the path below.
        int n = 0;
        for (const char c : S) n = n * 10 + (c - '0');
        return n;
    }
    const std::string t = Trim(S);
    if (t.empty()) return 0;
    // A text that is no number and a value beyond the range of int both end as the same error,
    // which quotes the cell.
    try {
        return std::stoi(t);
    } catch (...) {
        throw std::logic_error("Каталог справочников: не число <" + S + ">");
    }
}

int listWidth(const std::string& List) {
    // "no:40" gives 40 though the field is not listed, "yes" and "no" give 0, "120" gives 120, and
    // an empty text gives 0 through catalogueNumber.
    if (List.starts_with("no:")) return catalogueNumber(List.substr(3));
    return List == "no" || List == "yes" ? 0 : catalogueNumber(List);
}

std::string text(const qx::db::Value& V) { return V.isNull() ? std::string() : V.asString(); }

// The live rows of a table with an Id and a Name, compared here so that
// Cyrillic names match whatever the column's collation.
int idByName(TReferenceSetWork& W, const std::string& Table, const std::string& Sql, const std::string& Name, bool Prefix) {
    // The second selected column is the one compared, whatever its name: for script folders it is
    // Description. The callers order their rows by Id, so the lowest matching Id wins, and 0 means
    // that none matched.
    const std::string wanted = UpperCaseRus(Trim(Name));
    for (const auto& row : W.Statements().RowsOfTable(ConnectionByName(W.Db()), Table, Sql)) {
        const std::string n = UpperCaseRus(Trim(text(row[1])));
        if (Prefix ? n.starts_with(wanted) : n == wanted) return row[0].isNull() ? 0 : int(row[0].asInt64());
    }
    return 0;
}

// An id found before, or found now (and kept while it is found).
template <class F>
int remembered(TReferenceSetWork& W, const std::string& Key, F&& Find) {
    // Only positive results are kept, so a miss is looked up again and a row created in the
    // meantime is found. The prefix of Key separates the kinds of lookup that share the one map.
    if (const auto it = W.Found.find(Key); it != W.Found.end()) return it->second;
    const int id = Find();
    if (id > 0) W.Found.emplace(Key, id);
    return id;
}

int pickListByName(TReferenceSetWork& W, const std::string& Name) {
    return remembered(W, "picklist:" + UpperCaseRus(Trim(Name)), [&] {
        return idByName(W, "DEFINEANYSPR", "SELECT Id, Name FROM DefineAnySpr WHERE COALESCE(Status, 0) >= 0 ORDER BY Id", Name,
                        true);
    });
}

int attributeByName(TReferenceSetWork& W, const std::string& Name) {
    return remembered(W, "attribute:" + UpperCaseRus(Trim(Name)),
                      [&] { return idByName(W, "DEFINESPRATTR", "SELECT Id, Name FROM DefineSprAttr ORDER BY Id", Name, false); });
}

int pickListOfTable(TReferenceSetWork& W, const std::string& Table, bool NoFilter) {
    // The search with a filter allowed and the one without can give different ids for one table,
    // hence the two prefixes. Count hands back the selected value itself, here an Id, or 0 when it
    // is null.
    return remembered(W, std::string(NoFilter ? "view0:" : "view:") + UpperCaseRus(Trim(Table)), [&] {
        return static_cast<int>(W.Count(std::string("SELECT Id FROM DefineAnySpr WHERE Upper(TableName) = :T AND "
                                                    "COALESCE(Status, 0) >= 0") +
                                            (NoFilter ? " AND COALESCE(FilterText, '') = ''" : "") + " ORDER BY Id",
                                        {{"T", qx::db::Value(UpperCaseRus(Trim(Table)))}}));
    });
}

// The stored link of a field; false when the field is left out (its
// optional target is missing).
bool reference(TReferenceSetWork& W, const std::string& Ref, std::string& Spr) {
    // For "3,GOODS" with a definition of id 15, Spr becomes "3,15". When there is none, "3,GOODS?"
    // returns false, while "3,GOODS" returns true with "3,0" and is noted in UnresolvedRefs. An
    // empty Ref is a field without a link, which is still written.
    Spr.clear();
    if (Ref.empty()) return true;
    const std::string kind = Ref.substr(0, 2);
    std::string target = W.Expand(Ref.substr(2));
    const bool optional = !target.empty() && target.back() == '?';
    if (optional) target.pop_back();
    // A value that this database does not have: the kind alone.
    if (target.empty()) {
        Spr = kind;
        return true;
    }
    // Digits are taken as an id that needs no lookup: "2,25" is stored as "2,25" whether or not
    // such a row exists.
    if (std::all_of(target.begin(), target.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        Spr = kind + target;
        return true;
    }
    int id = 0;
    if (target.starts_with("@")) {
        // The braces are added so that Expand calls the hook; an empty answer counts as 0.
        id = catalogueNumber(W.Expand("{" + target + "}"));
        // An id of one database is never guessed: without one the link stays empty.
        if (id <= 0) return !optional;
    } else if (target.starts_with("~")) {
        id = kind[0] == '0' ? attributeByName(W, target.substr(1)) : pickListByName(W, target.substr(1));
    } else if (kind[0] == '3') {
        // The target may be a table name or an alias, and the answer comes from the definitions,
        // not from the pick lists used below.
        id = W.FindIdTypeSpr(target);
    } else {
        id = pickListOfTable(W, target, false);
    }
    // The order of these tests matters: an optional field is dropped first, then
    // EmptyUnresolvedLinks leaves Spr empty without noting the link, and only what remains is
    // recorded for later.
    if (id <= 0 && optional) return false;
    if (id <= 0 && W.EmptyUnresolvedLinks) return true;
    // Kept as expanded now: the values a step binds are gone by the second pass.
    if (id <= 0) W.UnresolvedRefs.push_back(kind + target);
    Spr = kind + std::to_string(id < 0 ? 0 : id);
    return true;
}

// A secret field (a cashier's register password): the card types it behind
// asterisks and stores it enciphered.
void markSecret(TReferenceSetWork& W, int IdTypeSpr, const std::string& Field, const std::string& TypedLength) {
    // The field row has to be there already, so this is called after WriteField has succeeded; a
    // missing row is an error.
    const std::vector<std::vector<qx::db::Value>> row = W.Statements().Rows(
        ConnectionByName(W.Db()),
        "SELECT Id, InterfaceValues FROM DefineSprFields WHERE IdTypeSpr = :I AND TableName = 'ANYTABLE' AND FieldName = :F",
        {{"I", qx::db::Value(IdTypeSpr)}, {"F", qx::db::Value(UpperCaseRus(Field))}});
    if (row.empty()) throw std::runtime_error("Поле <" + Field + "> не записано");
    const std::string stored = text(row[0][1]);
    std::vector<std::string> lines = stored.empty() ? std::vector<std::string>{} : qx::os::splitLines(stored);
    // Only the SECRET entry is replaced or added, so other settings kept in the same column
    // survive.
    qx::os::setNameValue(lines, "SECRET", TypedLength);
    const std::string wanted = qx::os::joinLines(lines);
    // Comparing the whole text first keeps a repeated run from writing an unchanged row.
    if (wanted == stored) return;
    W.Exec("UPDATE DefineSprFields SET InterfaceValues = :V WHERE Id = :Id", {{"V", qx::db::Value(wanted)}, {"Id", row[0][0]}});
}

// Hands out a pointer into Info, valid as long as that object. The names are those the parser
// accepts for X lines, except FilterText, which the caller must treat apart because it is a text
// and not a list.
std::vector<std::string>* scriptList(TShopAnyTableSprInfo& Info, const std::string& Column) {
    if (Column == "OnActivateScript") return &Info.OnActivateScript;
    if (Column == "OnChangeFocusScript") return &Info.OnChangeFocusScript;
    if (Column == "OnCheckErrorScript") return &Info.OnCheckErrorScript;
    if (Column == "OnWriteDataScript") return &Info.OnWriteDataScript;
    if (Column == "OnDeleteScript") return &Info.OnDeleteScript;
    if (Column == "OnShowReestrScript") return &Info.OnShowReestrScript;
    throw std::logic_error("Каталог справочников: нет скрипта " + Column);
}

// Sets both marks even when it returns false, which means that the table's condition does not
// hold. The flags are read from the options as written, so "both" and "if=" have to stand there
// literally and cannot come out of a value hook.
bool tableMarks(TReferenceSetWork& W, const TRefSetTable& T, bool& Insert, bool& Update) {
    const bool both = CatalogueHasFlag(T.Options, "both");
    Insert = both || W.CanInsert;
    Update = both || W.CanUpdate;
    const std::string c = CatalogueFlagValue(T.Options, "if");
    return c.empty() || W.Holds(c);
}

// Empty means the group of the run, "#12" the group with id 12 as it stands, and other text a
// group looked up by name.
int sectionOf(TReferenceSetWork& W, const std::string& Section) {
    if (Section.empty()) return W.IdSettingGroup;
    if (Section[0] == '#') return catalogueNumber(Section.substr(1));
    return W.SettingGroupId(Section);
}

// The definition's older alias becomes its alias, so that it is updated in place.
void moveAlias(TReferenceSetWork& W, const TRefSetTable& T, const std::string& Old) {
    // The alias is expanded because it may hold a placeholder, and it must come out the same as
    // the one WriteCatalogueTablePart sets afterwards.
    const std::string table = UpperCaseRus(Trim(T.Table));
    const std::string alias = UpperCaseRus(Trim(W.Expand(T.Alias)));
    const TSqlParamValues p{{"T", qx::db::Value(table)}, {"Old", qx::db::Value(UpperCaseRus(Old))}, {"New", qx::db::Value(alias)}};
    // The names this run keeps answer as the counts would.
    auto has = [&](const std::string& Sql, const TSqlParamValues& Params, const std::string& Alias) {
        // An empty optional means that the kept names cannot answer, and only then is the database
        // asked.
        if (const std::optional<bool> kept = W.Statements().KeptDefinitionOf(table, Alias))
            return *kept;
        return W.Count(Sql, Params) > 0;
    };
    // Nothing happens when the new alias is already taken, which would give two definitions one
    // alias, or when the old one is not there. A second run therefore stops at the first test.
    if (has("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = :T AND Upper(AliasName) = :New", {p[0], p[2]}, alias) ||
        !has("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE TableName = :T AND Upper(AliasName) = :Old", {p[0], p[1]},
             UpperCaseRus(Old)))
        return;
    W.Exec("UPDATE DefineSprInAnyTable SET AliasName = :New WHERE TableName = :T AND Upper(AliasName) = :Old", p);
    ++TShopAnyTableSprInfo::UpdatedTables;
}

void statement(TReferenceSetWork& W, const TRefSetStatement& S, int IdTypeSpr) {
    using K = TRefSetStatement::Kind;
    switch (S.What) {
    // Already done by WriteCatalogueTablePart, since the move has to come before the definition is
    // written.
    case K::Alias: return;
    case K::Obsolete: {
        const TSqlParamValues p{{"I", qx::db::Value(IdTypeSpr)}, {"F", qx::db::Value(UpperCaseRus(S.A))}};
        const char* where = " FROM DefineSprFields WHERE IdTypeSpr = :I AND TableName = 'ANYTABLE' AND FieldName = :F";
        // The field rows the writer keeps of the definition answer as the count would.
        const std::optional<bool> kept = W.Statements().KeptField(IdTypeSpr, "ANYTABLE", UpperCaseRus(S.A));
        // With no such row there is nothing to delete, and UpdatedFields counts only real
        // deletions.
        if (kept ? !*kept : W.Count(std::string("SELECT COUNT(*)") + where, p) == 0) return;
        W.Exec(std::string("DELETE") + where, p);
        ++TShopAnyTableSprInfo::UpdatedFields;
        return;
    }
    case K::Flag: {
        const std::string column = UpperCaseRus(S.A);
        // The column comes from the catalogue; it must be one the table has.
        if (!W.DefinitionColumn(column)) throw std::runtime_error("В таблице DefineSprInAnyTable нет поля " + column);
        const TSqlParamValues id{{"Id", qx::db::Value(IdTypeSpr)}};
        // Read first: a run that changes nothing writes nothing.
        if (W.Count("SELECT COUNT(*) FROM DefineSprInAnyTable WHERE Id = :Id AND COALESCE(" + column + ", 0) <> 1", id) > 0)
            W.Exec("UPDATE DefineSprInAnyTable SET " + column + " = 1 WHERE Id = :Id", id);
        return;
    }
    case K::Setting:
        // IdTypeSpr is not used here, which is why WriteCatalogueKey can pass 0 for the statements
        // of a key.
        W.Exec("DELETE FROM CommonSetting WHERE Upper(Section) = :S AND Upper(VarName) = :N",
               {{"S", qx::db::Value(UpperCaseRus(S.A))}, {"N", qx::db::Value(UpperCaseRus(S.B))}});
        return;
    }
}

// Case and outer spaces are ignored; whatever is not one of these four words, an empty text
// included, means false.
bool truthy(const std::string& S) {
    const std::string t = UpperCaseRus(Trim(S));
    return t == "1" || t == "TRUE" || t == "ДА" || t == "YES";
}

} // namespace

TReferenceSetWork::TReferenceSetWork(TShop& Shop_, const TReferenceCatalogue& Catalogue_)
    : Shop(Shop_), Catalogue(Catalogue_), db_(Shop_.DatabaseName()) {}

TReferenceSetWork::~TReferenceSetWork() = default;

TShopAnyTableStatements& TReferenceSetWork::Statements() { return TShopAnyTableStatements::For(ConnectionByName(db_)); }

bool TReferenceSetWork::DefinitionColumn(std::string_view Column) {
    // The writers' columns of the table, read once per connection.
    TqxSqlConnection& conn = ConnectionByName(db_);
    // Only Column is upper-cased, so the match relies on the column list giving its names in upper
    // case.
    const std::string c = UpperCaseRus(Column);
    for (const auto& [name, type] : Statements().Columns(conn, "DEFINESPRINANYTABLE"))
        if (name == c) return true;
    return false;
}

TGenId& TReferenceSetWork::Gen() {
    // The shop's generator is preferred; otherwise one is made on first use and kept, so later
    // calls share it.
    if (Shop.GenId) return *Shop.GenId;
    if (!ownGen_) {
        ownGen_ = std::make_unique<TGenId>();
        ownGen_->DataBaseName = db_;
    }
    return *ownGen_;
}

// A name that was never bound and one bound to an empty text look the same to the caller.
std::string TReferenceSetWork::Binding(std::string_view Name) const {
    const auto it = Bindings.find(Name);
    return it == Bindings.end() ? std::string() : it->second;
}

std::string TReferenceSetWork::Expand(std::string_view Text) {
    std::string out(Text);
    for (size_t at = out.find("{@"); at != std::string::npos; at = out.find("{@", at)) {
        const size_t end = out.find('}', at);
        if (end == std::string::npos) break;
        const std::string name = out.substr(at + 2, end - at - 2);
        std::string value;
        if (name == "TITLE") {
            // The title may hold placeholders of its own, so it is expanded first; outside a key
            // the title is empty.
            value = Key ? Expand(Key->Title) : std::string();
        } else {
            const auto hook = Catalogue.Hooks().Values.find(name);
            // The parser refuses unknown names in catalogue texts, so this is reached mainly by
            // texts put together in code, such as the filter option's "{@NAME}".
            if (hook == Catalogue.Hooks().Values.end()) throw std::logic_error("Каталог справочников: нет значения " + name);
            value = hook->second(*this);
        }
        out.replace(at, end - at + 1, value);
        // Continues behind the inserted value, so a "{@" inside what a hook returned is stored as
        // text and not expanded again.
        at += value.size();
    }
    return out;
}

bool TReferenceSetWork::Holds(std::string_view Condition) {
    // "!exists:GOODS" is split into the negation and "exists:GOODS"; the answer is reversed at the
    // end, so hooks never see the mark.
    const bool negated = Condition.starts_with("!");
    const std::string_view c = negated ? Condition.substr(1) : Condition;
    bool holds = false;
    if (c.starts_with("exists:")) {
        holds = TableExists(c.substr(7));
    } else {
        const auto hook = Catalogue.Hooks().Conditions.find(c);
        if (hook == Catalogue.Hooks().Conditions.end())
            throw std::logic_error("Каталог справочников: нет условия " + std::string(c));
        holds = hook->second(*this);
    }
    return negated ? !holds : holds;
}

std::vector<std::string> TReferenceSetWork::Script(const std::vector<std::string>& Lines) {
    std::vector<std::string> out;
    for (const std::string& l : Lines) {
        const std::string_view t = TrimmedView(l);
        if (t.starts_with("{@@") && t.ends_with("}")) {
            // The 4 characters taken off are "{@@" and "}", which leaves the bare hook name.
            const auto hook = Catalogue.Hooks().Lines.find(t.substr(3, t.size() - 4));
            if (hook == Catalogue.Hooks().Lines.end())
                throw std::logic_error("Каталог справочников: нет строк " + std::string(t));
            // Lines from a hook are taken as they are: placeholders in them are not expanded, and
            // empty ones are kept.
            for (std::string& g : hook->second(*this)) out.push_back(std::move(g));
            continue;
        }
        if (l.find("{@") == std::string::npos) {
            out.push_back(l);
            continue;
        }
        // A line whose value this database does not have is left out.
        bool empty = false;
        std::string expanded = l;
        // Placeholders are expanded one at a time, because the emptiness of a single value could
        // not be seen in the finished line. One empty value drops the whole line, whatever the
        // others give.
        for (size_t at = expanded.find("{@"); at != std::string::npos; at = expanded.find("{@", at)) {
            const size_t end = expanded.find('}', at);
            if (end == std::string::npos) break;
            const std::string value = Expand(expanded.substr(at, end - at + 1));
            if (value.empty()) empty = true;
            expanded.replace(at, end - at + 1, value);
            at += value.size();
        }
        if (!empty) out.push_back(expanded);
    }
    return out;
}

// Serves for any query with a single whole number, ids included; null becomes 0, so "none" and
// zero read alike.
int64_t TReferenceSetWork::Count(const std::string& Sql, const TSqlParamValues& Params) {
    const qx::db::Value v = Statements().Select(ConnectionByName(db_), Sql, Params);
    return v.isNull() ? 0 : v.asInt64();
}

TSelectedRows TReferenceSetWork::Select(const std::string& Sql, const TSqlParamValues& Params) {
    return Statements().Selected(ConnectionByName(db_), Sql, Params);
}

void TReferenceSetWork::Exec(const std::string& Sql, const TSqlParamValues& Params) {
    Statements().Execute(ConnectionByName(db_), Sql, Params);
}

bool TReferenceSetWork::TableExists(std::string_view Table) {
    const std::string t = UpperCaseRus(Trim(Table));
    // The count is remembered as if it were an id, so only an existing table is kept; a table
    // missing now is asked for again and is seen once it has been created.
    return remembered(*this, "table:" + t, [&] {
               return int(Count("SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = :T", {{"T", qx::db::Value(t)}}));
           }) > 0;
}

int TReferenceSetWork::FindIdTypeSpr(std::string_view Name) {
    const std::string n = UpperCaseRus(Trim(Name));
    // The links of many keys name a definition this database does not have:
    // asked again only once a statement or a definition of that name was written.
    const uint64_t writes = TShopAnyTableStatements::Writes();
    // A remembered miss holds only while no write could have added the name; otherwise the search
    // runs again.
    if (const auto it = Missing.find(n); it != Missing.end() && !TShopAnyTableStatements::MayHaveWritten(n, it->second))
        return 0;
    const int id = remembered(*this, "definition:" + n, [&] {
        if (const std::optional<int> kept = Statements().KeptDefinition(ConnectionByName(db_), n)) return *kept;
        // MIN gives null when nothing matches, which becomes 0, and the lowest Id when several
        // definitions share the name.
        return int(Count("SELECT MIN(Id) FROM DefineSprInAnyTable WHERE TableName = :N OR Upper(AliasName) = :N",
                         {{"N", qx::db::Value(n)}}));
    });
    if (id <= 0) Missing[n] = writes;
    return id;
}

void TReferenceSetWork::Forget() {
    // The marks of Once live in Found too, so work done once may run again after this.
    Found.clear();
    Missing.clear();
}

void TReferenceSetWork::Once(std::string_view Name, const std::function<void()>& Work) {
    const std::string key = "once:" + std::string(Name);
    if (Found.count(key)) return;
    // The mark is set only after Work returns, so work that throws is tried again on the next
    // call.
    Work();
    Found.emplace(key, 1);
}

int TReferenceSetWork::SettingGroupId(std::string_view Name) {
    // Remembered by upper-cased name, so tables naming the same group ask GetSettingGroupId only
    // until it gives a positive id.
    return remembered(*this, "group:" + UpperCaseRus(Trim(Name)), [&] {
        TShopAnyTableSprInfo info(db_, &Gen());
        return info.GetSettingGroupId(Name);
    });
}

std::string CatalogueItemsText(TReferenceSetWork& Work, const std::string& Items) {
    if (Items.starts_with("@")) {
        const auto hook = Work.Catalogue.Hooks().Lines.find(Items.substr(1));
        if (hook == Work.Catalogue.Hooks().Lines.end()) throw std::logic_error("Каталог справочников: нет строк " + Items);
        return LinesToText(hook->second(Work));
    }
    // "a;b;c" ends up as three lines. The parser has already turned escapes into real line breaks,
    // so a text written with them is caught by the test for breaks and its semicolons stay.
    const std::string items = Work.Expand(Items);
    // A text with its own line breaks is stored as it stands.
    if (items.find_first_of("\r\n") != std::string::npos) return items;
    // One item is the text itself.
    if (items.find(';') == std::string::npos) return items;
    return LinesToText(SplitText(items, ';'));
}

int WriteCatalogueTablePart(TReferenceSetWork& Work, const TRefSetTable& T) {
    bool insert = true, update = true;
    // 0 tells the callers that no definition was written, so fields and finishing statements are
    // left out too.
    if (!tableMarks(Work, T, insert, update)) return 0;
    const int section = sectionOf(Work, T.Section);
    if (!T.Builder)
        return InsertTableInfo(Work.Shop, Work.Expand(T.Caption), T.Table, T.CodeField, T.NameField, T.Pages, section);
    // The move changes an existing row, so it needs the permission to update, and it precedes
    // WriteTable so that the definition is found under its new alias.
    if (update)
        for (const TRefSetStatement& s : T.Statements)
            if (s.What == TRefSetStatement::Kind::Alias) moveAlias(Work, T, s.A);
    TShopAnyTableSprInfo info(Work.Db(), &Work.Gen());
    info.Clear();
    info.AllowInsert = insert;
    info.AllowUpdate = update;
    info.Name = Work.Expand(T.Caption);
    info.SetTableName(T.Table);
    info.SetAliasName(Work.Expand(T.Alias));
    info.SetFieldName(T.NameField);
    info.SetFieldCode(T.CodeField);
    info.PageCount = T.Pages;
    info.IdSettingGroup = section;
    // A flag may come from a hook ("{@NAME}" giving "readonly" or nothing).
    const std::string o = Work.Expand(T.Options);
    info.IsSystem = CatalogueHasFlag(o, "system") ? 1 : 0;
    info.HideInMenu = CatalogueHasFlag(o, "hide") ? 1 : 0;
    info.IsVirtual = CatalogueHasFlag(o, "virtual") ? 1 : 0;
    // Short for the three restrictions below, which can also be given singly.
    const bool readonly = CatalogueHasFlag(o, "readonly");
    info.IsRestrictAdd = readonly || CatalogueHasFlag(o, "noadd");
    info.IsRestrictEdit = readonly || CatalogueHasFlag(o, "noedit");
    info.IsRestrictDelete = readonly || CatalogueHasFlag(o, "nodelete");
    // "pi=CODE:10" sets the field CODE with the first space flag on and the second off; "pi=CODE"
    // has no colon and takes "11", both on. A missing second character counts as off.
    if (const std::string pi = CatalogueFlagValue(o, "pi"); !pi.empty()) {
        const size_t colon = pi.find(':');
        const std::string spaces = colon == std::string::npos ? std::string("11") : pi.substr(colon + 1);
        info.UsePacketInput = 1;
        info.PIUseSpace = !spaces.empty() && spaces[0] == '1' ? 1 : 0;
        info.PIUseSecondSpace = spaces.size() > 1 && spaces[1] == '1' ? 1 : 0;
        info.PIFieldName = pi.substr(0, colon);
    }
    // A view of a table shared with other definitions: its filter is the text a value hook gives.
    if (const std::string f = CatalogueFlagValue(T.Options, "filter"); !f.empty()) info.SetFilterText(Work.Expand("{@" + f + "}"));
    for (const auto& [column, lines] : T.Scripts) {
        // The definition's own filter of its records, its lines joined by spaces.
        if (column == "FilterText") {
            // Lines with an empty value are already gone when they are joined, so no double spaces
            // arise from them. This replaces a filter set from the options above.
            std::string filter;
            for (const std::string& l : Work.Script(lines)) filter += (filter.empty() ? "" : " ") + l;
            info.SetFilterText(filter);
        } else {
            *scriptList(info, column) = Work.Script(lines);
        }
    }
    return info.WriteTable();
}

bool WriteCatalogueFields(TReferenceSetWork& Work, const TRefSetTable& T, int IdTypeSpr) {
    // No field row is ever stored under a definition that was not written.
    if (IdTypeSpr <= 0) return true;
    bool insert = true, update = true;
    // A table whose condition does not hold has nothing to write, which counts as success and not
    // as a failure.
    if (!tableMarks(Work, T, insert, update)) return true;
    // A definition that takes the marks may keep its fields up to date whatever they are.
    if (CatalogueHasFlag(T.Options, "bothfields")) insert = update = true;
    bool ok = true;
    TShopAnyTableSprInfo info(Work.Db(), &Work.Gen());
    info.Clear();
    info.RaiseErrors = Work.RaiseFieldErrors;
    // Field rows are stored under this table name; markSecret and the deletion of obsolete fields
    // look for it as 'ANYTABLE'.
    info.SetTableName("AnyTable");
    // The alias the length warning names, as the definition was just written.
    const std::string alias = Trim(Work.Expand(T.Alias));
    info.SetIdTypeSpr(IdTypeSpr, alias.empty() ? T.Table : alias);
    for (const TRefSetField& f : T.Fields) {
        if (const std::string c = CatalogueFlagValue(f.Flags, "if"); !c.empty() && !Work.Holds(c)) continue;
        std::string spr;
        // False means an optional link without its target: the field is left out for now and ok
        // stays true, so a later run can add it.
        if (!reference(Work, f.Ref, spr)) continue;
        // A registered field is added once and left to the administrator afterwards.
        info.AllowInsert = insert;
        // For a field read from an F line this is false whatever the marks say.
        info.AllowUpdate = f.Builder && update;
        const std::string& fl = f.Flags;
        // The same info object serves every field, so each property has to be assigned on each
        // turn; one set only under a condition would carry over from the field before.
        info.Nomer = f.Nomer;
        info.SetFieldName(f.Name);
        info.FieldType = catalogueNumber(f.Type);
        info.FieldLength = Work.Expand(f.Length);
        info.FieldNote = Work.Expand(f.Caption);
        // Three cases in order: "-" gives no hint, an empty hint of a registered field repeats the
        // caption, and the rest is expanded, which leaves an empty hint of a B field empty.
        info.FieldHint = f.Hint == "-" ? std::string() : f.Hint.empty() && !f.Builder ? info.FieldNote : Work.Expand(f.Hint);
        info.FieldSpr = spr;
        info.ListValues = CatalogueItemsText(Work, f.Items);
        info.ShowInReestr = shownInList(f.List) ? 1 : 0;
        info.WidthInReestr = listWidth(f.List);
        info.Is_Always = CatalogueHasFlag(fl, "req") ? 1 : 0;
        // Flags match as whole words, so "uniq2" does not count as "uniq"; when both are given,
        // the stronger 2 wins.
        info.IsUnique = CatalogueHasFlag(fl, "uniq2") ? 2 : CatalogueHasFlag(fl, "uniq") ? 1 : 0;
        info.IsVisible = CatalogueHasFlag(fl, "hidden") ? 0 : 1;
        info.TypeLetter = CatalogueHasFlag(fl, "upper") ? 1 : CatalogueHasFlag(fl, "low") ? 2 : CatalogueHasFlag(fl, "pretty") ? 3 : 0;
        info.IsFormula = CatalogueHasFlag(fl, "subst") ? 1 : CatalogueHasFlag(fl, "formula") ? 2 : 0;
        const std::string page = CatalogueFlagValue(fl, "page");
        // Without a page flag a B field goes to page 1 and an F field gets 0.
        info.PageNumber = page.empty() ? (f.Builder ? 1 : 0) : catalogueNumber(page);
        info.DefaultValue = Work.Expand(f.Default);
        info.ParentFieldSpr = f.Parent;
        info.RelationFieldForParent = f.Link;
        info.FieldKind = catalogueNumber(CatalogueFlagValue(fl, "kind"));
        info.ShowInPI = CatalogueHasFlag(fl, "pi") ? 1 : 0;
        info.AdditionTableName = CatalogueFlagValue(fl, "add");
        info.IsVirtual = CatalogueHasFlag(fl, "virtual") ? 1 : 0;
        info.OnChangeScript = Work.Script(f.Script);
        if (!info.WriteField()) {
            // One failed field does not stop the rest; the caller learns of it only through the
            // result.
            ok = false;
            continue;
        }
        if (const std::string secret = CatalogueFlagValue(fl, "secret"); !secret.empty())
            markSecret(Work, IdTypeSpr, f.Name, secret);
    }
    // Run after the field loop, even when a field failed, so obsolete rows are deleted once the
    // loop has written the new ones.
    for (const TRefSetStatement& s : T.Statements) statement(Work, s, IdTypeSpr);
    if (CatalogueHasFlag(T.Options, "statusdoc"))
        statement(Work, {TRefSetStatement::Kind::Flag, "IsStatusAsDocument", ""}, IdTypeSpr);
    return ok;
}

int WriteCatalogueTable(TReferenceSetWork& Work, const TRefSetTable& Table) {
    const int id = WriteCatalogueTablePart(Work, Table);
    // A field failure becomes an exception only with RaiseFieldErrors; otherwise the id is
    // returned as if all had been written.
    if (id > 0 && !WriteCatalogueFields(Work, Table, id) && Work.RaiseFieldErrors)
        throw std::runtime_error("Справочник <" + Table.Caption + ">: поля не записаны");
    return id;
}

void EnsureCatalogueRow(TReferenceSetWork& Work, const TRefSetRow& Row) {
    std::vector<std::string> c;
    // Every column is expanded up front, so names used for lookup and values used for insertion
    // are the same text.
    for (const std::string& col : Row.Columns) c.push_back(Work.Expand(col));
    switch (Row.What) {
    case TRefSetRow::Kind::Setting: {
        TcsCommonSetting* s = Work.Shop.csCommonSetting;
        if (!s) throw std::runtime_error("Настройки недоступны: <" + c[1] + "/" + c[2] + "> не создана");
        const std::string &kind = c[0], &section = c[1], &key = c[2], &def = c[3], &caption = c[4], &extra = c[5];
        // Receives what the reads below return and is then dropped: the reads are made for their
        // effect of creating the setting.
        std::string value;
        if (kind == "bool") s->ReadBool(section, key, truthy(def), caption);
        else if (kind == "string") s->ReadString(section, key, value, def, caption);
        else if (kind == "integer") s->ReadInteger(section, key, catalogueNumber(def), caption);
        else if (kind == "date") s->ReadDate(section, key, StrToDateSafe(def), caption);
        else if (kind == "choice") s->ReadChoice(section, key, extra, catalogueNumber(def), caption);
        else if (kind == "table") s->ReadTableValue(section, key, extra, catalogueNumber(def), caption);
        else s->ReadTableSet(section, key, value, extra, def, caption);
        return;
    }
    case TRefSetRow::Kind::PickList: {
        const std::string& match = c[0];
        // Matching by name uses the row's own name as a prefix, so a live list with a longer name
        // also counts and prevents an insert.
        const int found = match == "name" ? pickListByName(Work, c[1]) : pickListOfTable(Work, c[2], match == "tablenofilter");
        if (found > 0) return;
        // Status 0 makes the new list live, so the lookups above find it from now on.
        Work.Exec("INSERT INTO DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, FieldCode1, CodeLength, "
                  "DefaultOrder, IsQuery, FilterText, Status) VALUES (:Id, :Name, :T, :FI, :FN, :FC, '', :CL, :O, :Q, :F, 0)",
                  {{"Id", qx::db::Value(Work.Gen().NextId("DefineAnySpr"))},
                   {"Name", qx::db::Value(c[1])},
                   {"T", qx::db::Value(c[2])},
                   {"FI", qx::db::Value(c[3])},
                   {"FN", qx::db::Value(c[4])},
                   {"FC", qx::db::Value(c[5])},
                   {"CL", qx::db::Value(catalogueNumber(c[6]))},
                   {"O", qx::db::Value(c[7])},
                   {"Q", qx::db::Value(catalogueNumber(c[8]))},
                   {"F", qx::db::Value(c[9])}});
        return;
    }
    case TRefSetRow::Kind::Attribute:
        if (attributeByName(Work, c[0]) > 0) return;
        Work.Exec("INSERT INTO DefineSprAttr (Id, Name) VALUES (:Id, :Name)",
                  {{"Id", qx::db::Value(Work.Gen().NextId("DefineSprAttr"))}, {"Name", qx::db::Value(c[0])}});
        return;
    case TRefSetRow::Kind::Script: {
        const std::string &folder = c[0], &name = c[1], &description = c[2];
        // A script of that name is left alone, so changes made to it by users survive later runs.
        if (Work.Count("SELECT COUNT(*) FROM ListScripts WHERE Upper(Name) = :N", {{"N", qx::db::Value(UpperCaseRus(name))}}) > 0)
            return;
        int parent = 0;
        // "12" is used directly as the parent's id; any other text is the description of a folder,
        // and an empty one leaves the parent at 0.
        if (!folder.empty() && std::all_of(folder.begin(), folder.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            parent = catalogueNumber(folder);
        } else if (!folder.empty()) {
            parent = idByName(Work, "LISTSCRIPTS", "SELECT Id, Description FROM ListScripts WHERE COALESCE(Name, '') = '' ORDER BY Id",
                              folder, false);
            if (parent <= 0) {
                // The id is drawn first because the script inserted below needs it as its parent.
                parent = Work.Gen().NextId("ListScripts");
                Work.Exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Lang, IsMenu) VALUES (:Id, 0, '', :D, 0, 0)",
                          {{"Id", qx::db::Value(parent)}, {"D", qx::db::Value(folder)}});
            }
        }
        Work.Exec("INSERT INTO ListScripts (Id, IdParent, Name, Description, Script, Lang, IsMenu) VALUES (:Id, :P, :N, "
                  ":D, :S, 0, 0)",
                  {{"Id", qx::db::Value(Work.Gen().NextId("ListScripts"))},
                   {"P", qx::db::Value(parent)},
                   {"N", qx::db::Value(name)},
                   {"D", qx::db::Value(description)},
                   {"S", qx::db::Value(LinesToText(Work.Script(Row.Lines)))}});
        return;
    }
    }
}

// Returns a pointer into Key.Tables, valid while that list is unchanged. The name may be the
// table's or its alias, compared with the alias as written, placeholders unexpanded.
const TRefSetTable* CatalogueTemplate(const TRefSetKey& Key, std::string_view Name) {
    const std::string n = UpperCaseRus(Trim(Name));
    for (const TRefSetTable& t : Key.Tables)
        if (CatalogueHasFlag(t.Options, "template") && (UpperCaseRus(t.Table) == n || UpperCaseRus(t.Alias) == n)) return &t;
    return nullptr;
}

void RunCatalogueStep(TReferenceSetWork& Work, const std::string& Step) {
    // Steps named on P lines were checked by the parser; a name passed in from code meets its
    // check here.
    const auto hook = Work.Catalogue.Hooks().Steps.find(Step);
    if (hook == Work.Catalogue.Hooks().Steps.end()) throw std::logic_error("Каталог справочников: нет шага " + Step);
    hook->second(Work);
}

void WriteCatalogueKey(TReferenceSetWork& Work, const TRefSetKey& Key) {
    // Gives "{@TITLE}" its meaning for everything below. The pointer stays set after the return,
    // so the key has to outlive its use through Work.
    Work.Key = &Key;
    for (const std::string& s : Key.StepsBefore) RunCatalogueStep(Work, s);
    // Rows come before the tables, so a pick list or attribute made here can already be found by
    // the field links.
    for (const TRefSetRow& r : Key.Rows) EnsureCatalogueRow(Work, r);
    // Templates are left to a step of the key, which finds them through CatalogueTemplate and
    // binds their values.
    for (const TRefSetTable& t : Key.Tables)
        if (!CatalogueHasFlag(t.Options, "template")) WriteCatalogueTable(Work, t);
    for (const TRefSetStatement& s : Key.Statements) statement(Work, s, 0);
    for (const std::string& s : Key.StepsAfter) RunCatalogueStep(Work, s);
}

bool CatalogueLinkFound(TReferenceSetWork& Work, const std::string& Ref) {
    // Resolving a link notes a failure in UnresolvedRefs, so a longer list afterwards means not
    // found. Empty and optional links note nothing and count as found.
    const size_t before = Work.UnresolvedRefs.size();
    std::string spr;
    reference(Work, Ref, spr);
    const bool found = Work.UnresolvedRefs.size() == before;
    // Takes the probe's own entry off again, so asking leaves the list of the run as it was.
    Work.UnresolvedRefs.resize(before);
    return found;
}

bool EnsureCatalogueObject(TReferenceSetWork& Work, const TRefSetObject& O, std::string& Error) {
    using K = TRefSetObject::Kind;
    // The system tables keep unquoted names in upper case, which is how the parser stores O.Name;
    // an object built in code has to follow that.
    const TSqlParamValues name{{"N", qx::db::Value(O.Name)}};
    std::string sql;
    switch (O.What) {
    case K::Generator:
        if (Work.Count("SELECT COUNT(*) FROM rdb$generators WHERE rdb$generator_name = :N", name) > 0) return true;
        sql = "CREATE GENERATOR " + O.Name;
        break;
    case K::Index:
        if (Work.Count("SELECT COUNT(*) FROM rdb$indices WHERE rdb$index_name = :N", name) > 0) return true;
        // Names cannot be bound as parameters in such a statement, so they are joined in; the
        // parser has limited them to letters, digits and underscores.
        sql = "CREATE INDEX " + O.Name + " ON " + O.Table + " (" + O.Columns + ")";
        break;
    case K::Exception:
        if (Work.Count("SELECT COUNT(*) FROM rdb$exceptions WHERE rdb$exception_name = :N", name) > 0) return true;
        // An apostrophe would end the literal, so it is doubled: "it's" is written as 'it''s'.
        sql = "CREATE EXCEPTION " + O.Name + " '" + ReplaceAllText(O.Text, "'", "''") + "'";
        break;
    }
    // Reached only when the object is missing. A failure comes back as false with its text in
    // Error, for the caller to report.
    return Work.Shop.ExecSQLWithError(sql, Error);
}
