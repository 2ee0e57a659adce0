/*
 * Turns rows of DefineSprFields into string lists and then turns two of those lists into SQL text.
 * LoadUserFieldsInfo goes over the rows twice: first for ordinary fields and references, then for
 * dependent fields, which rest on the references found before. Its RefLinks and DependentFields
 * are the input of MakeUserFieldsSelect and MakeUserFieldsJoins. Both resolve them through
 * resolveLinks, which derives table aliases from list positions, so the two must get the same
 * lists in the same order. Names from definitions are tested as identifiers before they are put
 * into SQL, because they cannot be passed as parameters.
 */
#include "userfields/UserFieldsInfo.h"

#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csControlsFromBase.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/SqlText.h"
#include "platform/os/NameValue.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace {

using qx::os::NameMatch;

std::string textOf(const qx::db::Value& v) { return v.isNull() ? std::string() : v.asString(); }
using qx::db::intOf;

// A whole integer, or nothing.
std::optional<int> integerOf(std::string_view Text) {
    // from_chars skips no blanks, so the text is trimmed first; a leading minus is read, a leading
    // plus is not.
    const std::string t = Trim(Text);
    int v = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The pointer test refuses a number with a tail: "12a" parses as 12 but stops before the "a".
    // A number too large for int comes back through ec.
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

bool hasName(const TUserFieldStrings& List, std::string_view Name) {
    return qx::os::indexOfName(List, Name) >= 0;
}
// The first entry of a name wins, and a null list is ignored, so callers need not test whether a
// list was wanted.
void addNameValue(TUserFieldStrings* List, std::string_view Name, std::string_view Value) {
    if (List && !hasName(*List, Name)) List->push_back(std::string(Name) + "=" + std::string(Value));
}
void addLine(TUserFieldStrings* List, std::string_view Line) {
    if (!List) return;
    for (const std::string& l : *List)
        if (l == Line) return;
    List->push_back(std::string(Line));
}

// Empty parts are kept, since resolveLinks reads the parts by position: "T,Id,Name,,City" gives
// five parts, the fourth of them empty. Empty text gives one empty part.
std::vector<std::string> splitAt(std::string_view Text, char Separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t p = Text.find(Separator, start);
        parts.emplace_back(Text.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
        if (p == std::string_view::npos) return parts;
        start = p + 1;
    }
}

// One definition row, as the routines read it.
struct FieldRow {
    int Id = 0;
    int IdTypeSpr = 0;
    int ShowInReestr = 0;
    int IsVirtual = 0;
    std::string FieldName;
    std::string TableName;
    // Says what a reference (type 2) points to; ParseFieldSprRef splits it into a kind and an id,
    // and parentKindTable looks at its first character.
    std::string FieldSpr;
    std::string FieldNote;
    int WidthInReestr = 0;
    int FieldType = 0;
    // Kept as text, because a number field's length can carry decimals, as in "15.2".
    std::string FieldLength;
    std::string ListValues;
    std::string AdditionTableName;
    int ShowInPI = 0;
    // For a dependent field (type 18): the reference field of the same host it rests on.
    // RelationFieldForParent is then the field of the referenced table that it shows.
    std::string ParentFieldSpr;
    std::string RelationFieldForParent;
};

// Columns are found by name and a missing one reads as empty text or 0, so the same reader serves
// both the fixed column list and the "select *" of the parent definitions. Names are trimmed
// because they are compared and put into SQL; notes and list values stay as stored.
std::vector<FieldRow> readRows(const TSelectedRows& Rows) {
    std::vector<FieldRow> result;
    auto text = [&](size_t i, const char* name) {
        const int c = Rows.IndexOf(name);
        return c < 0 ? std::string() : textOf(Rows.Rows[i][c]);
    };
    auto number = [&](size_t i, const char* name) {
        const int c = Rows.IndexOf(name);
        return c < 0 ? 0 : intOf(Rows.Rows[i][c]);
    };
    for (size_t i = 0; i < Rows.Rows.size(); ++i) {
        FieldRow r;
        r.Id = number(i, "Id");
        r.IdTypeSpr = number(i, "IdTypeSpr");
        r.ShowInReestr = number(i, "ShowInReestr");
        r.IsVirtual = number(i, "IsVirtual");
        r.FieldName = Trim(text(i, "FieldName"));
        r.TableName = Trim(text(i, "TableName"));
        r.FieldSpr = Trim(text(i, "FieldSpr"));
        r.FieldNote = text(i, "FieldNote");
        r.WidthInReestr = number(i, "WidthInReestr");
        r.FieldType = number(i, "FieldType");
        r.FieldLength = Trim(text(i, "FieldLength"));
        r.ListValues = text(i, "ListValues");
        r.AdditionTableName = Trim(text(i, "AdditionTableName"));
        r.ShowInPI = number(i, "ShowInPI");
        r.ParentFieldSpr = Trim(text(i, "ParentFieldSpr"));
        r.RelationFieldForParent = Trim(text(i, "RelationFieldForParent"));
        result.push_back(std::move(r));
    }
    return result;
}

// Whether the user may see the field: always, unless rights on fields are
// switched on.
bool fieldVisible(int FieldId) {
    if (!MainShop || !MainShop->UseRightsOnFields) return true;
    // With rights switched on and no user set, every field is hidden.
    return MainShop->User && MainShop->User->HasFieldRight(FieldId, 14);
}

// Table, id column and name column of a reference kind; nothing when the
// definition it names is missing or names what cannot stand in SQL.
struct RefTarget {
    std::string Table, IdColumn, NameColumn;
};

// Analytics, goods and the default attribute dictionary have fixed tables; the other two kinds
// read theirs from a definition row. On an empty result the callers report the setting and add no
// link.
std::optional<RefTarget> resolveReference(const std::string& FieldSpr, const std::string& FieldName, int IdTypeSpr) {
    int kind = 0, id = 0;
    ParseFieldSprRef(FieldSpr, FieldName, kind, id, IdTypeSpr);
    RefTarget t;
    switch (kind) {
    case fskAnalytic: t = {"CommonSpr", "Id", "Name"}; break;
    case fskPickList: {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT FieldId,TableName,FieldName FROM DefineAnySpr WHERE Id = :Id",
                                           {{"Id", id}});
        if (r.Empty()) return std::nullopt;
        // The query selects FieldId first, so the table name is in column 1 and the id column in
        // column 0.
        t = {Trim(textOf(r.Rows[0][1])), Trim(textOf(r.Rows[0][0])), Trim(textOf(r.Rows[0][2]))};
        break;
    }
    case fskAnyTable: {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT TableName,FieldName FROM DefineSprInAnyTable WHERE Id = :Id",
                                           {{"Id", id}});
        if (r.Empty()) return std::nullopt;
        t = {Trim(textOf(r.Rows[0][0])), "Id", Trim(textOf(r.Rows[0][1]))};
        break;
    }
    case fskGoods: t = {"Label", "Id", "FullName"}; break;
    default: t = {"SprAttr", "Id", "Name"}; break;
    }
    // The names of kinds 2 and 3 come from definitions: they must name what
    // the database has before they go into a list query.
    try {
        TqxSqlConnection& conn = ConnectionByName(MainConnectionName);
        // Called only for the exception; the results are not used. Any exception other than
        // invalid_argument passes on to the caller.
        CheckedFieldName(conn, t.Table, t.IdColumn);
        CheckedFieldName(conn, t.Table, t.NameColumn);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    return t;
}

void showSettingError(const std::string& Key, std::string_view TableName, int IdTypeSpr) {
    ShowError("Проверьте настройку для поля " + Key + " (TableName=" + std::string(TableName) +
              ", IdTypeSpr=" + std::to_string(IdTypeSpr) + ")");
}

bool isNumberType(int t) { return t == 3; }
bool inTypes(int t, std::initializer_list<int> types) {
    for (int x : types)
        if (x == t) return true;
    return false;
}

// The table kind a parent reference's own definitions are stored under.
std::string parentKindTable(std::string_view FieldSpr) {
    if (FieldSpr.empty()) return {};
    switch (FieldSpr[0]) {
    case '0': return "SPRATTR";
    case '1': return "COMMONSPR";
    case '3': return "ANYTABLE";
    case '4': return "LABEL";
    default: return {};
    }
}

void requireIdentifier(std::string_view Name) {
    if (!qx::db::isPlainIdentifier(Name))
        throw std::invalid_argument("Имя " + std::string(Name) + " не может стоять в запросе");
}

// One reference link of the list, with its alias and holder alias resolved.
struct Link {
    std::string Name, Table, IdColumn, NameColumn, Holder, Dependent;
    // Alias is this link's own table in the query, HolderAlias the table that stores the reference
    // value, and Column the result name.
    std::string Alias, HolderAlias, Column;
    bool Joined = false;
};

// Works in two passes: the first parses and checks every line, the second sets aliases. A link may
// depend on another one anywhere in the list, so all of them must be parsed before any holder is
// looked up.
std::vector<Link> resolveLinks(const TUserFieldStrings& RefLinks, std::string_view HostAlias,
                               std::string_view SortText, std::string_view Suffix,
                               const TUserFieldStrings* DependentFields) {
    requireIdentifier(HostAlias);
    std::vector<Link> links;
    for (const std::string& line : RefLinks) {
        const qx::os::NameValue nv = qx::os::splitNameValue(line);
        const std::vector<std::string> parts = splitAt(nv.value, ',');
        Link l;
        l.Name = Trim(nv.name);
        auto part = [&](size_t i) { return i < parts.size() ? Trim(parts[i]) : std::string(); };
        l.Table = part(0);
        l.IdColumn = part(1);
        l.NameColumn = part(2);
        l.Holder = part(3);
        l.Dependent = part(4);
        for (const std::string* n : {&l.Name, &l.Table, &l.IdColumn, &l.NameColumn}) requireIdentifier(*n);
        if (!l.Holder.empty()) requireIdentifier(l.Holder);
        if (!l.Dependent.empty()) requireIdentifier(l.Dependent);
        // Name and suffix together become a column name, so the joined text is tested as well as
        // the name alone.
        if (!Suffix.empty()) requireIdentifier(l.Name + std::string(Suffix));
        links.push_back(std::move(l));
    }
    const std::string sort = UpperCaseRus(SortText);
    for (size_t i = 0; i < links.size(); ++i) {
        Link& l = links[i];
        // The position keeps two references to one table apart: links 1 and 2 to SprAttr become
        // SprAttr_1 and SprAttr_2. The count covers all links, joined or not, and sort texts refer
        // to these aliases, so reordering the list changes their meaning.
        l.Alias = l.Table + "_" + std::to_string(i + 1);
        // A holder is used directly as an alias, so the caller's query must have the addition
        // table under its own name.
        l.HolderAlias = l.Holder.empty() ? std::string(HostAlias) : l.Holder;
        // With "City=Region.TownId" in DependentFields, a link whose dependent is City takes
        // "Region" as its parent. If Region is link 2 on SprAttr, the holder becomes SprAttr_2.
        // Without a matching parent the holder set above stays.
        if (!l.Dependent.empty() && DependentFields) {
            const std::string value = qx::os::valueOfName(*DependentFields, l.Dependent);
            const std::string parent = value.substr(0, value.find('.'));
            for (size_t j = 0; j < links.size(); ++j)
                if (UpperCaseRus(links[j].Name) == UpperCaseRus(parent)) {
                    // Built from the position rather than read from links[j].Alias, which is still
                    // empty when the parent stands later in the list.
                    l.HolderAlias = links[j].Table + "_" + std::to_string(j + 1);
                    break;
                }
        }
        l.Column = l.Dependent.empty() ? l.Name + std::string(Suffix) : l.Dependent;
        // A sort text such as "SprAttr_1.Name DESC" makes link 1 a join. So does the "NAME." mark
        // that LoadUserFieldsInfo leaves for a parent reference: columns and links resting on the
        // parent read through its alias, which a sub-select would not make visible to them.
        l.Joined = sort.find(UpperCaseRus(l.Alias + "." + l.NameColumn)) != std::string::npos ||
                   (DependentFields && !qx::os::valueOfName(*DependentFields, l.Name + ".").empty());
    }
    return links;
}

// The cast matters for letters outside ASCII: as negative chars they would compare below the blank
// and be cut off.
std::string trimEnd(std::string Text) {
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ') Text.pop_back();
    return Text;
}

} // namespace

std::string NumberFormatFromLength(std::string_view FieldLength) {
    int decimals = 0;
    const size_t dot = FieldLength.find('.');
    // Text after the point that is no number counts as no decimals, so "15.x" gives "#" just as
    // "15" does.
    if (dot != std::string_view::npos) decimals = integerOf(FieldLength.substr(dot + 1)).value_or(0);
    if (decimals <= 0) return "#";
    return "0." + std::string(static_cast<size_t>(decimals), '0');
}

std::string UserFieldSqlType(int FieldType, std::string_view FieldLength, std::string_view FieldName,
                             bool Dependent) {
    auto invalid = [&]() {
        return std::invalid_argument("Неверная длина поля " + std::string(FieldName) + ": " +
                                     std::string(FieldLength));
    };
    switch (FieldType) {
    case 0: case 14: {
        const std::string l = Trim(FieldLength);
        if (l.empty()) return "Char(80)";
        const std::optional<int> n = integerOf(l);
        // Only a missing length falls back to 80; "0", "12a" or a length above 32765 is refused.
        if (!n || *n <= 0 || *n > 32765) throw invalid();
        return "Char(" + std::to_string(*n) + ")";
    }
    case 1: return "Char(80)";
    case 2: case 9: case 10: case 23: return "Integer";
    case 3: {
        const std::string l = Trim(StripSubStr(FieldLength, "-"));
        const size_t dot = l.find_first_of(".,");
        // Without a separator dot is npos and substr takes the whole text, so "15" reads as 15
        // digits.
        const std::optional<int> digits = integerOf(l.substr(0, dot));
        const std::optional<int> decimals =
            dot == std::string::npos ? std::optional<int>(0) : integerOf(l.substr(dot + 1));
        // A length that is no number, or zero, makes a whole number.
        if (!digits || !decimals || (*digits == 0 && *decimals == 0)) return "Integer";
        // "15.2" gives Numeric(15,2) and "15" gives Numeric(15). "19" has too many digits and
        // "2.3" more decimals than digits. "0.2" passes the zero test above, because its decimals
        // are not zero, and is refused here.
        if (*digits < 1 || *digits > 18 || *decimals < 0 || *decimals > *digits) throw invalid();
        return "Numeric(" + std::to_string(*digits) +
               (dot == std::string::npos ? std::string() : "," + std::to_string(*decimals)) + ")";
    }
    case 4: return "Date";
    case 5: return "Char(40)";
    case 6: case 11: case 15: return "VarChar(200)";
    case 7: return "Blob";
    case 8: case 21: return "Blob(10,5)";
    case 19: return Dependent ? "Date" : "TimeStamp";
    case 24: return Dependent ? "" : "TimeStamp";
    // Dependent fields themselves (type 18) end here. They get their type in the second pass of
    // LoadUserFieldsInfo, from the field they show.
    default: return "";
    }
}

void LoadUserFieldsInfo(TUserFieldStrings* SelectList, TUserFieldStrings* PIList, TUserFieldStrings* DependentFields,
                        TUserFieldStrings* NumberFormats, TUserFieldStrings* YesNoFields,
                        TUserFieldStrings* ListFields, TUserFieldStrings* ListValues, TUserFieldStrings* RefLinks,
                        std::string_view TableName, int IdTypeSpr, const TSqlCondition& ExtraCondition,
                        TUserFieldStrings* SqlTypes, TUserFieldStrings* AdditionTables, std::string_view Prefix,
                        bool PrefixNames, bool* HasYesNo) {
    // HasYesNo is left untouched on this way out, so the caller should set it beforehand.
    if (!SelectList) return;
    const std::string host = UpperCaseRus(TableName);
    std::string sql =
        "SELECT Id, IdTypeSpr, ShowInReestr, IsVirtual, FieldName, TableName, FieldSpr, FieldNote, WidthInReestr, \n"
        "    Nomer, FieldType, FieldLength, ListValues, AdditionTableName, ShowInPI, ParentFieldSpr, "
        "RelationFieldForParent\n"
        "FROM DefineSprFields \n"
        "WHERE TableName = :TableName";
    // Goods fields that were closed stay listed: old goods still carry them.
    if (host != "LABEL") sql += " AND Status >= 0";
    TSqlParamValues params = {{"TableName", host}};
    // A negative kind is treated like 0 and puts no limit on the query.
    if (IdTypeSpr > 0) {
        sql += " AND IdTypeSpr= :IdTypeSpr";
        params.push_back({"IdTypeSpr", IdTypeSpr});
    }
    if (!ExtraCondition.Empty()) {
        sql += " AND " + ExtraCondition.Text;
        // The condition's parameters join the function's own, where the names TableName and
        // IdTypeSpr are already in use.
        params.insert(params.end(), ExtraCondition.Params.begin(), ExtraCondition.Params.end());
    }
    // Fields of one number keep the order they were made in.
    sql += "\nORDER BY Nomer, Id";
    const std::vector<FieldRow> rows = readRows(SelectRows(MainConnectionName, sql, params));

    const std::string prefix(Prefix);
    // With PrefixNames and the prefix "L_", CODE becomes L_CODE, while a key of an addition table,
    // ADDT.CODE, becomes ADDT_CODE without the prefix. Without PrefixNames the key stays as it is.
    auto resultName = [&](const std::string& Key) {
        if (!PrefixNames) return Key;
        if (Key.find('.', 1) != std::string::npos) return ReplaceSubStr(".", Key, "_");
        return prefix + Key;
    };
    // A prefix ending in "_" is read as a table alias: "L_" and CODE give L.CODE. Any other prefix
    // is put in front unchanged, and an addition table takes precedence over both.
    auto typeKey = [&](const FieldRow& r, const std::string& Name) {
        if (!r.AdditionTableName.empty()) return r.AdditionTableName + "." + Name;
        if (!prefix.empty() && prefix.back() == '_') return prefix.substr(0, prefix.size() - 1) + "." + Name;
        return prefix + Name;
    };
    auto addSqlType = [&](const std::string& Key, const std::string& Type) {
        if (!Type.empty()) addNameValue(SqlTypes, Key, Type);
    };

    std::map<std::string, std::string> referenceFields;  // upper FieldName -> FieldSpr, of listed references
    // The pointers stay valid because rows is const and lives until the function ends.
    std::vector<const FieldRow*> listed;                  // rows that passed the virtual and rights tests
    for (const FieldRow& r : rows) {
        if (r.IsVirtual != 0) continue;
        if (!fieldVisible(r.Id)) continue;
        const std::string name = UpperCaseRus(r.FieldName);
        // Fields kept in an addition table carry its name in their key, so equal field names in
        // two tables do not collide.
        const bool apart = !r.AdditionTableName.empty() && r.AdditionTableName != TableName;
        const std::string key = apart ? r.AdditionTableName + "." + name : name;
        // Names from definitions go into list queries: a name that cannot
        // stand there leaves the field out, with a word to the administrator.
        if (!qx::db::isPlainIdentifier(r.FieldName) ||
            (!r.AdditionTableName.empty() && !qx::db::isPlainIdentifier(r.AdditionTableName))) {
            showSettingError(key, TableName, IdTypeSpr);
            continue;
        }
        // Noted before the tests on display and type, because type 18 is in none of the type sets
        // below and is handled only in the second pass.
        listed.push_back(&r);
        if (apart) addLine(AdditionTables, r.AdditionTableName);
        const std::string widthValue = r.FieldNote + ";" + std::to_string(r.WidthInReestr);
        if (r.ShowInPI == 1 && inTypes(r.FieldType, {0, 1, 2, 3, 4, 5, 7, 9, 10, 19, 23, 24}))
            addNameValue(PIList, key, widthValue);

        // Packet input fields enter SelectList even when the register does not show them, since
        // their values must be in the query too.
        if ((r.ShowInReestr == 1 || r.ShowInPI == 1) &&
            inTypes(r.FieldType, {0, 1, 2, 3, 4, 5, 7, 9, 10, 14, 19, 23, 24})) {
            addNameValue(SelectList, key, r.FieldType == 7 ? r.FieldNote + ";-999" : widthValue);
            const std::string result = resultName(key);
            if (isNumberType(r.FieldType)) addNameValue(NumberFormats, result, NumberFormatFromLength(r.FieldLength));
            if (r.FieldType == 9) addLine(YesNoFields, result);
            // A reference is noted as a possible parent only when RefLinks is given and lacks its
            // name. Without RefLinks, or with a list left filled from an earlier call, the second
            // pass finds no parent and adds no dependent fields.
            if (r.FieldType == 2 && RefLinks && !hasName(*RefLinks, r.FieldName)) {
                referenceFields[name] = r.FieldSpr;
                // The line always ends with the holder part: "SprAttr,Id,Name," has an empty one,
                // which resolveLinks reads as the host table.
                if (std::optional<RefTarget> t = resolveReference(r.FieldSpr, key, IdTypeSpr))
                    addNameValue(RefLinks, r.FieldName,
                                 t->Table + "," + t->IdColumn + "," + t->NameColumn + "," +
                                     (apart ? r.AdditionTableName : std::string()));
                else
                    showSettingError(key, TableName, IdTypeSpr);
            }
            if (r.FieldType == 10 && ListFields && ListValues) {
                addLine(ListFields, result);
                const std::vector<std::string> lines = qx::os::splitLines(r.ListValues);
                // Positions count from 0: the lines "New" and "Done" of field STATE give
                // STATE_0=New and STATE_1=Done.
                for (size_t i = 0; i < lines.size(); ++i)
                    addNameValue(ListValues, result + "_" + std::to_string(i), lines[i]);
            }
        }

        // The test is on the row's own kind, not on the IdTypeSpr asked for, which may be 0.
        if (SqlTypes && r.IdTypeSpr > 0 && (r.ShowInReestr == 1 || UpperCaseRus(r.TableName) == "ANYTABLE")) {
            try {
                addSqlType(typeKey(r, name), UserFieldSqlType(r.FieldType, r.FieldLength, key));
            } catch (const std::invalid_argument& e) {
                // A wrong length costs the field only its type entry; it stays in the lists filled
                // above.
                ShowError(e.what());
            }
            // A reference shown in the register gets a second, text entry beside its Integer one:
            // REGION and REGION_N.
            if (r.FieldType == 2 && r.ShowInReestr == 1) addSqlType(typeKey(r, name + "_N"), "Char(80)");
        }
    }

    // Runs after the whole first pass because a dependent field may come before its parent in the
    // order of Nomer.
    if (DependentFields) {
        // The definitions of a parent reference's own table, read once per kind.
        std::map<std::string, std::vector<FieldRow>> parentDefinitions;
        for (const FieldRow* d : listed) {
            const FieldRow& r = *d;
            if (r.ShowInReestr != 1 || r.FieldType != 18 || r.ParentFieldSpr.empty() ||
                r.RelationFieldForParent.empty())
                continue;
            auto parent = referenceFields.find(UpperCaseRus(r.ParentFieldSpr));
            // A parent that is hidden by rights, not shown or not a reference leaves the dependent
            // field out without a message.
            if (parent == referenceFields.end()) continue;
            if (!qx::db::isPlainIdentifier(r.ParentFieldSpr) || !qx::db::isPlainIdentifier(r.RelationFieldForParent)) {
                showSettingError(r.FieldName, TableName, IdTypeSpr);
                continue;
            }
            // For City showing TownId through Region, the three entries are "City=Region.TownId",
            // "REGION.=1", which makes resolveLinks join the parent, and "City." with note and
            // width. The closing point lets MakeUserFieldsSelect tell marks from fields.
            addNameValue(DependentFields, r.FieldName, r.ParentFieldSpr + "." + r.RelationFieldForParent);
            addNameValue(DependentFields, UpperCaseRus(r.ParentFieldSpr) + ".", "1");
            addNameValue(DependentFields, r.FieldName + ".", r.FieldNote + ";" + std::to_string(r.WidthInReestr));

            const std::string kindTable = parentKindTable(parent->second);
            int kind = 0, id = 0;
            ParseFieldSprRef(parent->second, r.ParentFieldSpr, kind, id, IdTypeSpr);
            // Dependent fields whose parents lead to the same table kind and id share one query.
            // An empty result is kept as well, so it is not asked for again.
            const std::string cacheKey = kindTable + ";" + std::to_string(id);
            auto cached = parentDefinitions.find(cacheKey);
            if (cached == parentDefinitions.end()) {
                std::vector<FieldRow> defs;
                if (!kindTable.empty())
                    defs = readRows(SelectRows(MainConnectionName,
                                               "select * from DefineSprFields  where IdTypeSpr= :IdTypeSpr and "
                                               "TableName = :TableName",
                                               {{"IdTypeSpr", id}, {"TableName", kindTable}}));
                cached = parentDefinitions.emplace(cacheKey, std::move(defs)).first;
            }
            const FieldRow* related = nullptr;
            // There is no break, so the last of several definitions with the same name counts.
            for (const FieldRow& p : cached->second)
                if (UpperCaseRus(p.FieldName) == UpperCaseRus(r.RelationFieldForParent)) related = &p;
            if (related) {
                if (isNumberType(related->FieldType))
                    addNameValue(NumberFormats, r.FieldName, NumberFormatFromLength(related->FieldLength));
                if (related->FieldType == 9) addLine(YesNoFields, r.FieldName);
                if (related->FieldType == 10 && ListFields && ListValues) {
                    addLine(ListFields, r.FieldName);
                    const std::vector<std::string> lines = qx::os::splitLines(related->ListValues);
                    for (size_t i = 0; i < lines.size(); ++i)
                        addNameValue(ListValues, r.FieldName + "_" + std::to_string(i), lines[i]);
                }
                // The field shown is itself a reference, so its name must come through a further
                // link, for example "TownId=SprAttr,Id,Name,,City". The FROMSPR_ mark keeps
                // MakeUserFieldsSelect from also adding the raw id as City. It is set before the
                // target is resolved, so a failed target gives no column at all.
                if (related->FieldType == 2) {
                    addNameValue(DependentFields, "FROMSPR_" + r.FieldName + ".", "1");
                    if (!qx::db::isPlainIdentifier(related->FieldName)) {
                        showSettingError(related->FieldName, TableName, IdTypeSpr);
                    } else if (std::optional<RefTarget> t =
                                   resolveReference(related->FieldSpr, related->FieldName, IdTypeSpr)) {
                        const bool apart = !related->AdditionTableName.empty() &&
                                           UpperCaseRus(related->AdditionTableName) != UpperCaseRus(related->TableName);
                        if (RefLinks)
                            addNameValue(RefLinks, related->FieldName,
                                         t->Table + "," + t->IdColumn + "," + t->NameColumn + "," +
                                             (apart ? related->AdditionTableName : std::string()) + "," +
                                             r.FieldName);
                    } else {
                        showSettingError(related->FieldName, TableName, IdTypeSpr);
                    }
                }
            }
            if (SqlTypes && r.IdTypeSpr > 0) {
                // Used when the parent's definitions do not contain the related field.
                std::string type = "VarChar(80)";
                if (related) {
                    try {
                        type = UserFieldSqlType(related->FieldType, related->FieldLength, r.FieldName, true);
                    } catch (const std::invalid_argument& e) {
                        ShowError(e.what());
                        // An empty type makes addSqlType skip the entry, so the default above is
                        // not used for a field whose length is wrong.
                        type.clear();
                    }
                }
                addSqlType(UpperCaseRus(r.FieldName), type);
            }
        }
    }
    if (HasYesNo) *HasYesNo = YesNoFields && !YesNoFields->empty();
}

std::string MakeUserFieldsSelect(const TUserFieldStrings& RefLinks, std::string_view HostAlias,
                                 std::string_view SortText, std::string_view Suffix,
                                 const TUserFieldStrings* DependentFields) {
    // resolveLinks throws on a bad name before any text is built.
    const std::vector<Link> links = resolveLinks(RefLinks, HostAlias, SortText, Suffix, DependentFields);
    std::string result;
    for (const Link& l : links) {
        // Each piece starts with a comma, so the result goes right behind a column of the
        // caller's. Without a join, Region on host M becomes ", (SELECT FIRST 1 SprAttr_1.Name
        // FROM SprAttr SprAttr_1 WHERE SprAttr_1.Id= M.Region) AS Region". FIRST 1 holds the
        // sub-select to the single row that a column value may have.
        if (l.Joined)
            result += ", " + l.Alias + "." + l.NameColumn + " AS " + l.Column + "\r";
        else
            result += ", (SELECT FIRST 1 " + l.Alias + "." + l.NameColumn + " FROM " + l.Table + " " + l.Alias +
                      " WHERE " + l.Alias + "." + l.IdColumn + "= " + l.HolderAlias + "." + l.Name + ") AS " +
                      l.Column + "\r";
    }
    if (DependentFields) {
        for (const std::string& line : *DependentFields) {
            const qx::os::NameValue nv = qx::os::splitNameValue(line);
            // Passes over the marks, whose names end in a point, and lines without a value.
            if (!nv.hasEquals || nv.name.empty() || nv.name.back() == '.') continue;
            const std::string name(nv.name);
            // A link with this dependent name supplies the column in the loop above; adding it
            // here would give the name twice.
            if (!qx::os::valueOfName(*DependentFields, "FROMSPR_" + name + ".").empty()) continue;
            const std::string value(nv.value);
            const size_t dot = value.find('.');
            if (dot == std::string::npos) continue;
            const std::string parent = value.substr(0, dot), related = value.substr(dot + 1);
            // The column is read from the parent's alias, which exists only if the caller also
            // adds the text of MakeUserFieldsJoins. A dependent field whose parent has no link is
            // left out.
            for (size_t j = 0; j < links.size(); ++j)
                if (UpperCaseRus(links[j].Name) == UpperCaseRus(parent)) {
                    // resolveLinks has checked only the links, so names taken from DependentFields
                    // are tested here.
                    requireIdentifier(related);
                    requireIdentifier(name + std::string(Suffix));
                    result += ", " + links[j].Alias + "." + related + " AS " + name + std::string(Suffix) + "\r";
                    break;
                }
        }
    }
    return trimEnd(std::move(result));
}

std::string MakeUserFieldsJoins(const TUserFieldStrings& RefLinks, std::string_view HostAlias,
                                std::string_view SortText, const TUserFieldStrings* DependentFields) {
    // The suffix affects column names alone, so joins do without it.
    const std::vector<Link> links = resolveLinks(RefLinks, HostAlias, SortText, "", DependentFields);
    std::string result;
    // Joins keep the list order, and a link held by another must come after it. LoadUserFieldsInfo
    // sees to that by adding links of dependent fields in its second pass. The outer join keeps
    // host rows whose reference is empty.
    for (const Link& l : links)
        if (l.Joined)
            result += "  LEFT OUTER JOIN " + l.Table + " " + l.Alias + " ON " + l.Alias + "." + l.IdColumn + "= " +
                      l.HolderAlias + "." + l.Name + "\r";
    return trimEnd(std::move(result));
}

// Unlike in LoadUserFieldsInfo, kind 0 is matched literally here, and neither status nor user
// rights are tested, so closed fields are included.
std::set<std::string> TimeOfDayUserFields(std::string_view TableName, int IdTypeSpr) {
    std::set<std::string> out;
    const TSelectedRows r = SelectRows(MainConnectionName,
                                       "SELECT FieldName FROM DefineSprFields WHERE Upper(TableName) = :T AND "
                                       "IdTypeSpr = :Id AND FieldType = 24",
                                       {{"T", UpperCaseRus(std::string(TableName))}, {"Id", IdTypeSpr}});
    for (size_t i = 0; i < r.Rows.size(); ++i) out.insert(UpperCaseRus(Trim(r.Field(i, "FIELDNAME").asString())));
    return out;
}
