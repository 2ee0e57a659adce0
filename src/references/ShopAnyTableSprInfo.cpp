#include "references/ShopAnyTableSprInfo.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "platform/db/Firebird.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/os/NameValue.h"
#include "platform/os/TextCase.h"
#include "platform/db/FieldReaders.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace {

// A name of the form [A-Z][A-Z0-9_]*.
bool isPlainUpperName(std::string_view Name) {
    if (Name.empty() || Name[0] < 'A' || Name[0] > 'Z') return false;
    return std::all_of(Name.begin(), Name.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool hasTable(TqxSqlConnection& Conn, const std::string& Table) {
    const std::vector<std::string> tables = CatalogueTableNames(Conn, true);
    return std::find(tables.begin(), tables.end(), Table) != tables.end();
}

bool hasColumn(TqxSqlConnection& Conn, const std::string& Table, const std::string& Column) {
    for (const TCatalogueField& f : CatalogueFields(Conn, Table))
        if (UpperCaseRus(f.Name) == Column) return true;
    return false;
}

// A name of a definition: plain, or one the catalogue has (a table, or a
// column of Table when one is given). Empty names pass.
void checkName(TqxSqlConnection& Conn, const std::string& Name, const char* What, const std::string& Table = {}) {
    if (Name.empty() || isPlainUpperName(Name)) return;
    if (Table.empty() ? hasTable(Conn, Name) : hasColumn(Conn, Table, Name)) return;
    throw std::invalid_argument(std::string("Недопустимое имя ") + What + " <" + Name + ">");
}

bool hasLineBreak(const std::string& Line) {
    return Line.find('\n') != std::string::npos || Line.find('\r') != std::string::npos;
}

bool isBlank(unsigned char C) { return C <= ' '; }

// The lines as TextToLines(TrimRight(LinesToText(Lines))) gives them (none
// when nothing is left): in place while no line holds a line break of its
// own, which the round trip would split at.
void trimRightLines(std::vector<std::string>& Lines) {
    if (std::any_of(Lines.begin(), Lines.end(), hasLineBreak)) {
        const std::string t = TrimRight(LinesToText(Lines));
        Lines = t.empty() ? std::vector<std::string>{} : TextToLines(t);
        return;
    }
    while (!Lines.empty() && std::all_of(Lines.back().begin(), Lines.back().end(), isBlank)) Lines.pop_back();
    if (Lines.empty()) return;
    std::string& last = Lines.back();
    while (isBlank(static_cast<unsigned char>(last.back()))) last.pop_back();
}

// The lines of Trim(LinesToText(Lines)), the same way.
std::vector<std::string> trimmedLines(const std::vector<std::string>& Lines) {
    if (std::any_of(Lines.begin(), Lines.end(), hasLineBreak)) {
        const std::string t = Trim(LinesToText(Lines));
        if (t.empty()) return {};
        return TextToLines(t);
    }
    auto first = std::find_if(Lines.begin(), Lines.end(),
                              [](const std::string& l) { return !std::all_of(l.begin(), l.end(), isBlank); });
    if (first == Lines.end()) return {};
    std::vector<std::string> out(first, Lines.end());
    std::string& head = out.front();
    head.erase(0, size_t(std::find_if(head.begin(), head.end(), [](char c) { return !isBlank(static_cast<unsigned char>(c)); }) -
                         head.begin()));
    trimRightLines(out);
    return out;
}

bool isMarker(const std::string& Line, std::string_view Word) {
    // Most lines are script lines: a marker has its braces and its word
    // whatever the spaces and letter case, and the spaces taken out below
    // never join letters.
    if (Line.find('{') == std::string::npos || Line.find('}') == std::string::npos) return false;
    // The marker lines as the writer stores them, the ones nearly every script has.
    if (Line == kSystemScriptBegin) return Word == "BEGIN";
    if (Line == kSystemScriptEnd) return Word == "END";
    std::string n = UpperCaseRus(Line);
    if (n.find("SYSTEM") == std::string::npos) return false;
    std::replace(n.begin(), n.end(), '\t', ' ');
    for (const auto& [from, to] : {std::pair{"  ", " "}, {"- ", "-"}, {"{ ", "{"}, {" -", "-"}, {" }", "}"}})
        n = ReplaceAllText(n, from, to);
    n = Trim(n);
    return n.size() >= 4 && n.starts_with("{-") && n.ends_with("-}") &&
           n.find("-SYSTEM " + std::string(Word) + "-", 1) != std::string::npos;
}

void unwrap(std::vector<std::string>& Lines) {
    if (Lines.size() < 2) return;
    const std::string last = UpperCaseRus(Lines.back());
    if (UpperCaseRus(Lines.front()) != "BEGIN" || (last != "END" && last != "END;")) return;
    Lines.erase(Lines.begin());
    Lines.pop_back();
    trimRightLines(Lines);
}

void wrap(std::vector<std::string>& Lines) {
    if (Lines.empty()) return;
    Lines.insert(Lines.begin(), "begin");
    Lines.push_back("end");
}

// The value of a key of name=value lines ("" when absent).
std::string lineValue(const std::vector<std::string>& Lines, std::string_view Key) {
    return qx::os::valueOfName(Lines, Key, {.trimName = true});
}

void setLineValue(std::vector<std::string>& Lines, std::string_view Key, const std::string& Value) {
    if (const int i = qx::os::indexOfName(Lines, Key, {.trimName = true}); i >= 0)
        qx::os::setValueOfLine(Lines[size_t(i)], Value);
    else
        Lines.push_back(std::string(Key) + "=" + Value);
}


} // namespace

std::vector<std::string> TextToLines(std::string_view Text) {
    std::vector<std::string> lines = SplitText(Text, '\n');
    for (std::string& l : lines)
        if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string LinesToText(const std::vector<std::string>& Lines) {
    std::string t;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (i) t += "\r\n";
        t += Lines[i];
    }
    return t;
}

TShopAnyTableSprInfo::TShopAnyTableSprInfo(std::string DataBaseName, TGenId* GenId)
    : dataBaseName_(std::move(DataBaseName)), genId_(GenId) {}


TGenId& TShopAnyTableSprInfo::generator() {
    if (genId_) return *genId_;
    if (!ownGenId_) {
        ownGenId_ = std::make_unique<TGenId>();
        ownGenId_->DataBaseName = dataBaseName_;
    }
    return *ownGenId_;
}

void TShopAnyTableSprInfo::SetTableName(std::string_view Name) { tableName_ = UpperCaseRus(Trim(Name)); }
void TShopAnyTableSprInfo::SetAliasName(std::string_view Name) { aliasName_ = UpperCaseRus(Trim(Name)); }
void TShopAnyTableSprInfo::SetFieldName(std::string_view Name) { fieldName_ = UpperCaseRus(Trim(Name)); }
void TShopAnyTableSprInfo::SetFieldCode(std::string_view Name) { fieldCode_ = UpperCaseRus(Trim(Name)); }

void TShopAnyTableSprInfo::Clear() {
    AllowInsert = AllowUpdate = true;
    tableName_.clear();
    aliasName_.clear();
    fieldName_.clear();
    fieldCode_.clear();
    Name.clear();
    FilterText.clear();
    IdSettingGroup = IsSystem = HideInMenu = IsVirtual = 0;
    IsRestrictAdd = IsRestrictEdit = IsRestrictDelete = false;
    UsePacketInput = PIUseSpace = PIUseSecondSpace = 0;
    PIFieldName.clear();
    ImportDoInsertRecord = ImportDoUpdateRecord = true;
    PageCount = 0;
    for (auto* l : {&OnActivateScript, &OnChangeFocusScript, &OnCheckErrorScript, &OnWriteDataScript, &OnDeleteScript,
                    &OnShowReestrScript, &OnChangeScript})
        l->clear();
    FieldType = FieldKind = 0;
    FieldLength.clear();
    FieldNote.clear();
    FieldHint.clear();
    FieldSpr.clear();
    ListValues.clear();
    Nomer = 0;
    PageNumber = 1;
    ParentFieldSpr.clear();
    RelationFieldForParent.clear();
    DefaultValue.clear();
    AdditionTableName.clear();
    ShowInReestr = WidthInReestr = Is_Always = IsFormula = IsUnique = ShowInPI = TypeLetter = 0;
    IsVisible = 1;
    SetIdTypeSpr(0);
}

void TShopAnyTableSprInfo::SetIdTypeSpr(int Id) {
    if (Id == idTypeSpr_) return;
    aliasName_.clear();
    if (Id != 0) {
        TReadQuery q;
        q.SetSQLConnection(&ConnectionByName(dataBaseName_));
        q.SetSQL("SELECT Id,AliasName,TableName FROM DefineSprInAnyTable WHERE Id = :IdTypeSpr");
        q.ParamByName("IdTypeSpr") = qx::db::Value(Id);
        const TSelectedRows r = q.OpenRows();
        if (!r.Empty()) {
            const qx::db::Value& alias = r.Field(0, "AliasName");
            const std::string a = alias.isNull() ? std::string() : Trim(alias.asString());
            const qx::db::Value& table = r.Field(0, "TableName");
            aliasName_ = UpperCaseRus(!a.empty() ? a : table.isNull() ? std::string() : Trim(table.asString()));
        }
    }
    idTypeSpr_ = Id;
}

void TShopAnyTableSprInfo::SetIdTypeSpr(int Id, std::string_view Alias) {
    idTypeSpr_ = Id;
    aliasName_ = UpperCaseRus(Trim(Alias));
}

void TShopAnyTableSprInfo::MergeSystemScript(std::vector<std::string>& Stored, std::vector<std::string>& Generated) {
    unwrap(Generated);
    unwrap(Stored);
    std::vector<std::string> result;
    bool inside = false;
    bool placed = false;
    for (size_t i = 0; i < Stored.size(); ++i) {
        const std::string& line = Stored[i];
        if (!inside && !placed && isMarker(line, "BEGIN")) {
            result.push_back(kSystemScriptBegin);
            result.insert(result.end(), Generated.begin(), Generated.end());
            placed = true;
            const bool closed = std::any_of(Stored.begin() + static_cast<long>(i) + 1, Stored.end(),
                                            [](const std::string& l) { return isMarker(l, "END"); });
            if (closed) {
                inside = true;
            } else {
                // No end marker: what follows is the administrator's, not an old generated part.
                result.push_back(kSystemScriptEnd);
            }
        } else if (inside && isMarker(line, "END")) {
            result.push_back(kSystemScriptEnd);
            inside = false;
        } else if (!inside) {
            result.push_back(line);
        }
    }
    if (!placed && !Generated.empty()) {
        std::vector<std::string> head{kSystemScriptBegin};
        head.insert(head.end(), Generated.begin(), Generated.end());
        head.push_back(kSystemScriptEnd);
        result.insert(result.begin(), head.begin(), head.end());
    }
    trimRightLines(result);
    wrap(result);
    wrap(Stored);
    Generated = std::move(result);
}

namespace {

// Runs Work in the connection's global transaction while one is open, else
// in a short one of its own.
template <class F>
void inTransaction(TqxSqlConnection& Conn, F&& Work) {
    if (Conn.IsGlobalTransaction) {
        Work(Conn.Transaction(Conn.GlobalTransDesc.TransactionID));
        return;
    }
    OwnTransaction tx(Conn);
    Work(tx.tx());
    tx.commit();
}

std::string valueText(const qx::db::Value& V) { return V.isNull() ? std::string() : V.asString(); }

// A name as the server compares it: trailing blanks do not count.
std::string_view withoutTrailingBlanks(std::string_view S) {
    while (!S.empty() && S.back() == ' ') S.remove_suffix(1);
    return S;
}

bool isIntegerColumn(qx::db::ColumnType T) {
    return T == qx::db::ColumnType::SmallInt || T == qx::db::ColumnType::Integer || T == qx::db::ColumnType::BigInt;
}

// Whether a stored value is the one a write would store (text as it stands, whole numbers by their value).
bool sameValue(const qx::db::Value& Stored, const qx::db::Value& Written, qx::db::ColumnType Type) {
    if (Stored.isNull() || Written.isNull()) return Stored.isNull() && Written.isNull();
    if (isIntegerColumn(Type)) return qx::db::intOf(Stored) == qx::db::intOf(Written);
    if (const std::string *s = Stored.asText(), *w = Written.asText(); s && w) return *s == *w;
    return Stored.asString() == Written.asString();
}

// Whether a stored value reads as Text (none reads as an empty text).
bool sameText(const qx::db::Value& Stored, std::string_view Text) {
    if (Stored.isNull()) return Text.empty();
    if (const std::string* s = Stored.asText()) return *s == Text;
    return Stored.asString() == Text;
}

// A value that is a text with nothing in it.
bool isEmptyText(const qx::db::Value& V) {
    if (V.isNull()) return false;
    if (const std::string* s = V.asText()) return s->empty();
    return V.asString().empty();
}

bool isNumberColumn(qx::db::ColumnType T) {
    using C = qx::db::ColumnType;
    return T == C::SmallInt || T == C::Integer || T == C::BigInt || T == C::Float || T == C::Double || T == C::Numeric;
}

} // namespace

namespace {

// What a definition row holds of the columns a table write compares, read
// either by the writer's prepared statement or by the dataset that writes.
// None when the table has no such column.
using TColumnValue = std::function<const qx::db::Value*(std::string_view Column)>;

std::string columnText(const TColumnValue& Get, std::string_view Column) {
    const qx::db::Value* v = Get(Column);
    return !v || v->isNull() ? std::string() : v->asString();
}
// Whether the column reads as Text (as columnText gives it).
bool columnIs(const TColumnValue& Get, std::string_view Column, std::string_view Text) {
    const qx::db::Value* v = Get(Column);
    return !v ? Text.empty() : sameText(*v, Text);
}
int columnInt(const TColumnValue& Get, std::string_view Column) {
    const qx::db::Value* v = Get(Column);
    return !v || v->isNull() ? 0 : static_cast<int>(v->asInt64());
}

} // namespace

struct TShopAnyTableSprInfo::TableState {
    bool Found = false;
    int Id = 0;
    bool Differs = false;
    struct Script {
        const char* Column;
        const char* Upper;  // the column as the statements name it
        std::vector<std::string> Generated;
        std::vector<std::string> Stored;
    };
    std::vector<Script> Scripts;
    bool HasInterface = false;
    std::vector<std::string> InterfaceValues;
};

TShopAnyTableSprInfo::TableState TShopAnyTableSprInfo::compareTable(bool Found, const std::function<const qx::db::Value*(std::string_view)>& Get) {
    TableState st;
    st.Found = Found;
    struct Column {
        const char* Name;
        const char* Upper;
        std::vector<std::string>* Lines;
    };
    for (const auto& [column, upper, lines] :
         {Column{"OnActivateScript", "ONACTIVATESCRIPT", &OnActivateScript},
          Column{"OnChangeFocusScript", "ONCHANGEFOCUSSCRIPT", &OnChangeFocusScript},
          Column{"OnCheckErrorScript", "ONCHECKERRORSCRIPT", &OnCheckErrorScript},
          Column{"OnDeleteScript", "ONDELETESCRIPT", &OnDeleteScript},
          Column{"OnWriteDataScript", "ONWRITEDATASCRIPT", &OnWriteDataScript},
          Column{"OnShowReestrScript", "ONSHOWREESTRSCRIPT", &OnShowReestrScript}}) {
        const qx::db::Value* v = Get(column);
        // A database without the column keeps working without its script.
        if (!v) continue;
        std::vector<std::string> stored;
        if (Found && !v->isNull()) {
            const std::string* text = v->asText();
            const std::string other = text ? std::string() : v->asString();
            if (const std::string_view t = TrimmedView(text ? *text : other); !t.empty()) stored = TextToLines(t);
        }
        TableState::Script sc{column, upper, trimmedLines(*lines), std::move(stored)};
        MergeSystemScript(sc.Stored, sc.Generated);
        st.Scripts.push_back(std::move(sc));
    }
    const qx::db::Value* iv = Get("InterfaceValues");
    st.HasInterface = iv != nullptr;
    if (Found && iv && !iv->isNull()) st.InterfaceValues = TextToLines(iv->asString());
    if (!Found) return st;
    st.Id = columnInt(Get, "Id");
    const int group = IdSettingGroup == 0 ? columnInt(Get, "IdSettingGroup") : IdSettingGroup;
    st.Differs = !columnIs(Get, "TableName", tableName_) || Trim(columnText(Get, "AliasName")) != aliasName_ ||
                 !columnIs(Get, "FilterText", TrimmedView(FilterText)) || !columnIs(Get, "Name", Name) ||
                 !columnIs(Get, "FieldName", fieldName_) || !columnIs(Get, "FieldCode", fieldCode_) ||
                 columnInt(Get, "IdSettingGroup") != group || columnInt(Get, "IsSystem") != IsSystem ||
                 columnInt(Get, "HideInMenu") != HideInMenu || columnInt(Get, "IsVirtual") != IsVirtual ||
                 columnInt(Get, "IsRestrictAdd") != (IsRestrictAdd ? 1 : 0) ||
                 columnInt(Get, "IsRestrictDelete") != (IsRestrictDelete ? 1 : 0) ||
                 columnInt(Get, "IsRestrictEdit") != (IsRestrictEdit ? 1 : 0) ||
                 columnInt(Get, "UsePacketInput") != UsePacketInput || !columnIs(Get, "PIFieldName", PIFieldName) ||
                 columnInt(Get, "PIUseSpace") != PIUseSpace || columnInt(Get, "PIUseSecondSpace") != PIUseSecondSpace;
    // A page count of 0 says nothing about the layout: the stored one stands.
    if (PageCount > 0 && lineValue(st.InterfaceValues, "PAGECOUNT") != std::to_string(PageCount)) st.Differs = true;
    for (const TableState::Script& sc : st.Scripts)
        if (sc.Stored != sc.Generated) st.Differs = true;
    return st;
}

// The select list of the columns a write compares. A text blob read as a
// blob comes through the engine's filter that converts it to the
// connection's character set, some 50 microseconds a blob, many times the
// fetch of its row; cast to a text in its own character set, it is
// converted as any text of a row is. So a blob comes as a text of the row
// while it is short, and as the blob itself, in a column after the others,
// only when it is longer.
struct TAnyTableComparedSelect {
    std::string List;
    std::vector<std::string> Names;                 // upper-cased, in order
    std::vector<qx::db::ColumnType> Types;          // as the table has them
    std::vector<std::pair<size_t, size_t>> Longer;  // a blob's column, and where its longer text comes

    // The row as the table holds it: the longer texts in their columns.
    std::vector<qx::db::Value> Row(const std::vector<qx::db::Value>& Fetched) const {
        std::vector<qx::db::Value> row(Fetched.begin(), Fetched.begin() + long(Names.size()));
        for (const auto& [at, longer] : Longer)
            if (row[at].isNull()) row[at] = Fetched[longer];
        return row;
    }
};

namespace {


// Characters a blob's text may have to come in the row (a few kilobytes
// with the others, well within a row's limit).
constexpr int kInlineText = 1000;

// The select list of the columns of Table that Wanted takes, in the table's order.
template <class F>
TAnyTableComparedSelect makeSelectOf(TShopAnyTableStatements& Statements, TqxSqlConnection& Conn,
                                     const std::string& Table, F&& Wanted) {
    TAnyTableComparedSelect s;
    std::string longer;
    const std::map<std::string, std::string>& charsets = Statements.TextCharsets(Conn, Table);
    for (const auto& [name, type] : Statements.Columns(Conn, Table)) {
        if (!Wanted(name)) continue;
        const auto t = qx::db::ColumnType(type);
        if (!s.List.empty()) s.List += ", ";
        const auto charset = charsets.find(name);
        if (t == qx::db::ColumnType::TextBlob && charset != charsets.end() && isPlainUpperName(charset->second)) {
            // Bytes bound the characters of every character set.
            const std::string n = std::to_string(kInlineText);
            s.List += "CASE WHEN OCTET_LENGTH(" + name + ") <= " + n + " THEN CAST(" + name + " AS VARCHAR(" + n +
                      ") CHARACTER SET " + charset->second + ") END AS " + name;
            longer += ", CASE WHEN OCTET_LENGTH(" + name + ") > " + n + " THEN " + name + " END";
            s.Longer.emplace_back(s.Names.size(), 0);
        } else {
            s.List += name;
        }
        s.Names.push_back(name);
        s.Types.push_back(t);
    }
    for (size_t i = 0; i < s.Longer.size(); ++i) s.Longer[i].second = s.Names.size() + i;
    s.List += longer;
    return s;
}

template <size_t N>
TAnyTableComparedSelect makeComparedSelect(TShopAnyTableStatements& Statements, TqxSqlConnection& Conn,
                                           const std::string& Table, const char* const (&Compared)[N]) {
    return makeSelectOf(Statements, Conn, Table, [&](const std::string& Name) {
        return std::find(std::begin(Compared), std::end(Compared), Name) != std::end(Compared);
    });
}

template <size_t N>
const TAnyTableComparedSelect& comparedSelect(TShopAnyTableStatements& Statements, TqxSqlConnection& Conn,
                                              const std::string& Table, const char* const (&Compared)[N]) {
    return Statements.Compared(Conn, Table, [&] { return makeComparedSelect(Statements, Conn, Table, Compared); });
}

// The comparison's columns of a table write (every text blob read costs).
const char* const kTableCompared[] = {
    "ID", "TABLENAME", "ALIASNAME", "FILTERTEXT", "NAME", "FIELDNAME", "FIELDCODE", "IDSETTINGGROUP", "ISSYSTEM",
    "HIDEINMENU", "ISVIRTUAL", "ISRESTRICTADD", "ISRESTRICTDELETE", "ISRESTRICTEDIT", "USEPACKETINPUT",
    "PIFIELDNAME", "PIUSESPACE", "PIUSESECONDSPACE", "INTERFACEVALUES", "ONACTIVATESCRIPT", "ONCHANGEFOCUSSCRIPT",
    "ONCHECKERRORSCRIPT", "ONDELETESCRIPT", "ONWRITEDATASCRIPT", "ONSHOWREESTRSCRIPT"};

const TAnyTableComparedSelect& tableSelect(TShopAnyTableStatements& Statements, TqxSqlConnection& Conn) {
    return comparedSelect(Statements, Conn, "DEFINESPRINANYTABLE", kTableCompared);
}

} // namespace

struct TShopAnyTableStatements::Kept {
    // The field table's count of changes when the kept rows were last read or written.
    uint64_t FieldsAt = 0;
    std::map<std::pair<int, std::string>, std::shared_ptr<TShopAnyTableSprInfo::FieldCache>> Fields;
    // The same of the definitions' table, and the first id of each table
    // name, each alias (upper-cased by the server), and each pair of them.
    uint64_t DefinitionsAt = 0;
    bool Definitions = false;
    // Read once a definition was looked for in vain (a run that adds
    // definitions), or after some look-ups by name; a run that finds every
    // one and looks few up reads them one by one.
    bool WantDefinitions = false;
    int LookUps = 0;
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view S) const { return std::hash<std::string_view>{}(S); }
    };
    using Names = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
    // ByBoth by bothKey(table, alias).
    Names ByTable, ByAlias, ByBoth;
    static std::string bothKey(std::string_view Table, std::string_view Alias) {
        std::string k;
        k.reserve(Table.size() + Alias.size() + 1);
        return k.append(Table).append(1, '\0').append(Alias);
    }
    // The compared rows of definitions (by Id) as a writer read or wrote
    // them, and the table's count of rewrites they are in step with: rows
    // others add leave them as they are.
    std::map<int, std::vector<qx::db::Value>> Rows;
    uint64_t RowsAt = 0;

    void dropDefinitions() {
        Definitions = false;
        Rows.clear();
        ByTable.clear();
        ByAlias.clear();
        ByBoth.clear();
    }
    // A definition of a table and alias as stored (compared as the server
    // compares them: trailing spaces do not count; a null matches nothing).
    void addDefinition(int Id, const qx::db::Value& Table, const qx::db::Value& Alias) {
        // A text is read where it stands; another value by its text.
        std::string ownTable, ownAlias;
        auto text = [](const qx::db::Value& V, std::string& Own) -> std::string_view {
            if (const std::string* s = V.asText()) return withoutTrailingBlanks(*s);
            Own = V.asString();
            return withoutTrailingBlanks(Own);
        };
        auto first = [Id](int& At) {
            if (At == 0 || Id < At) At = Id;
        };
        auto firstOf = [&](Names& M, std::string_view Key) {
            const auto it = M.find(Key);
            if (it == M.end()) M.emplace(std::string(Key), Id);
            else first(it->second);
        };
        const std::string_view table = Table.isNull() ? std::string_view() : text(Table, ownTable);
        const std::string_view alias = Alias.isNull() ? std::string_view() : text(Alias, ownAlias);
        if (!Table.isNull()) firstOf(ByTable, table);
        if (!Alias.isNull()) firstOf(ByAlias, alias);
        if (!Table.isNull() && !Alias.isNull()) firstOf(ByBoth, bothKey(table, alias));
    }
    static int idOf(const Names& M, std::string_view Key) {
        const auto it = M.find(Key);
        return it == M.end() ? 0 : it->second;
    }
};

namespace {

constexpr const char* kFieldTable = "DEFINESPRFIELDS";
constexpr const char* kDefinitionTable = "DEFINESPRINANYTABLE";

// The two tables' counts of row changes, asked at every write.
const qx::db::RowsCount& definitionRows() {
    static const qx::db::RowsCount count(kDefinitionTable);
    return count;
}
uint64_t definitionRowsAt() { return qx::db::Attachment::rowsGeneration(definitionRows()); }
uint64_t definitionRewritesAt() { return qx::db::Attachment::rewritesGeneration(definitionRows()); }
uint64_t fieldRowsAt() {
    static const qx::db::RowsCount count(kFieldTable);
    return qx::db::Attachment::rowsGeneration(count);
}

constexpr int kLookUpsBeforeNames = 16;

// Only what a field write compares: every text blob read costs.
constexpr const char* kFieldCompared[] = {"ID", "FIELDNAME", "FIELDTYPE", "FIELDLENGTH", "LISTVALUES", "FIELDSPR",
                                      "SHOWINREESTR", "IS_ALWAYS", "FIELDKIND", "PARENTFIELDSPR", "TYPELETTER",
                                      "ISFORMULA", "DEFAULTVALUE", "ADDITIONTABLENAME", "FIELDNOTE", "FIELDHINT",
                                      "ISUNIQUE", "SHOWINPI", "ISVISIBLE", "RELATIONFIELDFORPARENT", "PAGENUMBER",
                                      "ISVIRTUAL", "WIDTHINREESTR", "NOMER", "ONCHANGESCRIPT"};

// A statement's text upper-cased, each run of white space one blank and
// none in front, so that its clauses can be found by their words; only its
// first Limit characters of that where they are enough.
std::string collapsedUpper(const std::string& Sql, size_t Limit = std::string::npos) {
    std::string u;
    for (const char c : Sql) {
        if (u.size() >= Limit) break;
        const auto b = static_cast<unsigned char>(c);
        const char t = std::isspace(b) ? ' ' : static_cast<char>(std::toupper(b));
        if (t == ' ' && (u.empty() || u.back() == ' ')) continue;
        u += t;
    }
    return u;
}

// The Id an UPDATE's WHERE names as its only condition ("WHERE Id = :Id"), by its parameter.
std::optional<int64_t> rowById(const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    std::string u = collapsedUpper(Sql);
    while (!u.empty() && u.back() == ' ') u.pop_back();
    const size_t at = u.rfind(" WHERE ID = :");
    if (at == std::string::npos || u.find(" WHERE ") != at) return std::nullopt;
    const std::string name = u.substr(at + 13);
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        }))
        return std::nullopt;
    for (const auto& [n, v] : Params)
        if (UpperCaseAnsi(n) == name && !v.isNull()) {
            try {
                return v.asInt64();
            } catch (...) {
                return std::nullopt;
            }
        }
    return std::nullopt;
}

// Whether Sql is an UPDATE of Table (upper-cased) whose SET list names none
// of Columns: it leaves those columns of every row, and which rows there
// are, as they were. A SET list with anything but plain assignments (a
// subquery) is taken to name every column.
template <class Names>
bool updateLeaves(const std::string& Sql, std::string_view Table, const Names& Columns) {
    const std::string head = "UPDATE " + std::string(Table) + " SET ";
    // Most statements are no such update: told by their first words.
    if (!collapsedUpper(Sql, head.size()).starts_with(head)) return false;
    const std::string u = collapsedUpper(Sql);
    const size_t where = u.find(" WHERE ", head.size());
    const std::string set = u.substr(head.size(), where == std::string::npos ? std::string::npos : where - head.size());
    if (set.find('(') != std::string::npos || set.find("SELECT") != std::string::npos) return false;
    for (const auto& c : Columns)
        if (set.find(c) != std::string::npos) return false;
    return true;
}

} // namespace

int TShopAnyTableSprInfo::WriteTable() {
    TqxSqlConnection& conn = ConnectionByName(dataBaseName_);
    TShopAnyTableStatements& writers = TShopAnyTableStatements::For(conn);
    if (tableName_.empty()) throw std::invalid_argument("Не задано имя таблицы справочника");
    checkName(conn, tableName_, "таблицы");
    if (!aliasName_.empty() && !isPlainUpperName(aliasName_))
        throw std::invalid_argument("Недопустимое краткое название таблицы <" + aliasName_ + ">");
    checkName(conn, fieldName_, "поля", tableName_);
    checkName(conn, fieldCode_, "поля", tableName_);
    checkName(conn, UpperCaseRus(Trim(PIFieldName)), "поля", tableName_);
    const std::string where = " FROM DefineSprInAnyTable WHERE TableName = :TableName " +
                              std::string(aliasName_.empty() ? "" : "\tAND Upper(AliasName) = :AliasName ");

    // The definition as stored, read by a prepared statement; only what
    // differs is written, by prepared statements too.
    const TAnyTableComparedSelect& select = tableSelect(writers, conn);
    const std::vector<std::string>& columns = select.Names;
    // The stored row: the kept one, or the one read now.
    std::vector<qx::db::Value> readRow;
    const std::vector<qx::db::Value>* row = &readRow;
    bool found = false;
    // A definition the kept names do not have is not looked for, and one
    // whose row is kept is not read.
    TShopAnyTableStatements::Kept* known = writers.keptDefinitions(conn);
    int knownId = 0;
    if (known && aliasName_.empty()) knownId = TShopAnyTableStatements::Kept::idOf(known->ByTable, tableName_);
    else if (known)
        knownId = TShopAnyTableStatements::Kept::idOf(known->ByBoth, TShopAnyTableStatements::Kept::bothKey(tableName_, aliasName_));
    if (knownId > 0)
        if (const auto it = known->Rows.find(knownId); it != known->Rows.end()) {
            row = &it->second;
            found = true;
        }
    if ((!known || knownId > 0) && !found) inTransaction(conn, [&](qx::db::Transaction& tx) {
        qx::db::Statement& st = writers.Get(conn, "SELECT " + select.List + where);
        st.set("TableName", qx::db::Value(tableName_));
        if (!aliasName_.empty()) st.set("AliasName", qx::db::Value(aliasName_));
        qx::db::Cursor c = st.open(tx);
        // The first definition by Id, picked here: ordered by the server, the
        // plan would walk the whole table along its key.
        const int idAt = [&] {
            for (size_t i = 0; i < columns.size(); ++i)
                if (columns[i] == std::string_view("ID")) return int(i);
            return -1;
        }();
        while (c.next())
            if (!found || (idAt >= 0 && qx::db::intOf(c.row()[size_t(idAt)]) < qx::db::intOf(readRow[size_t(idAt)]))) {
                found = true;
                readRow = select.Row(c.row());
            }
    });
    if (!found && !known)
        if (TShopAnyTableStatements::Kept* k = writers.kept()) k->WantDefinitions = true;
    const int idColumn = [&] {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i] == std::string_view("ID")) return int(i);
        return -1;
    }();
    // A row read now is kept (one found kept is there already).
    if (found && row == &readRow && known && idColumn >= 0 && known == writers.kept() && known->Definitions)
        known->Rows[qx::db::intOf(readRow[size_t(idColumn)])] = readRow;
    static const qx::db::Value none;
    auto stored = [&](std::string_view Column) -> const qx::db::Value* {
        for (size_t i = 0; i < columns.size(); ++i)
            if (qx::os::sameTextRus(columns[i], Column)) return found ? &(*row)[i] : &none;
        return nullptr;
    };
    const TableState state = compareTable(found, stored);
    if (!found && !AllowInsert) return 0;
    if (found && !AllowUpdate) return state.Id;
    if (found && IdSettingGroup == 0) IdSettingGroup = columnInt(stored, "IdSettingGroup");
    if (found && !state.Differs) return state.Id;

    std::vector<std::pair<std::string, qx::db::Value>> values = {
        {"TABLENAME", qx::db::Value(tableName_)},
        {"ALIASNAME", qx::db::Value(aliasName_)},
        {"FIELDNAME", qx::db::Value(fieldName_)},
        {"FIELDCODE", qx::db::Value(fieldCode_)},
        {"FILTERTEXT", qx::db::Value(Trim(FilterText))},
        {"NAME", qx::db::Value(Name)},
        {"IDSETTINGGROUP", qx::db::Value(IdSettingGroup)},
        {"ISSYSTEM", qx::db::Value(IsSystem)},
        {"ISVIRTUAL", qx::db::Value(IsVirtual)},
        {"HIDEINMENU", qx::db::Value(HideInMenu)},
        {"USEPACKETINPUT", qx::db::Value(UsePacketInput)},
        {"PIUSESPACE", qx::db::Value(PIUseSpace)},
        {"PIUSESECONDSPACE", qx::db::Value(PIUseSecondSpace)},
        {"PIFIELDNAME", qx::db::Value(PIFieldName)},
        {"ISRESTRICTADD", qx::db::Value(IsRestrictAdd ? 1 : 0)},
        {"ISRESTRICTDELETE", qx::db::Value(IsRestrictDelete ? 1 : 0)},
        {"ISRESTRICTEDIT", qx::db::Value(IsRestrictEdit ? 1 : 0)},
    };
    if (!found) {
        values.emplace_back("IMPORTDOINSERTRECORD", qx::db::Value(ImportDoInsertRecord ? 1 : 0));
        values.emplace_back("IMPORTDOUPDATERECORD", qx::db::Value(ImportDoUpdateRecord ? 1 : 0));
    }
    if (PageCount > 0 && state.HasInterface) {
        std::vector<std::string> interfaceValues = state.InterfaceValues;
        setLineValue(interfaceValues, "PAGECOUNT", std::to_string(PageCount));
        values.emplace_back("INTERFACEVALUES", qx::db::Value(LinesToText(interfaceValues)));
    }
    // An empty script is stored as none: reading an empty text blob costs as
    // much as reading a full one, and every card reads its definition.
    for (const TableState::Script& sc : state.Scripts) {
        const std::string t = LinesToText(sc.Generated);
        values.emplace_back(sc.Upper, t.empty() ? qx::db::Value::null() : qx::db::Value(t));
    }
    // The other number columns hold 0, not NULL. (The names written are
    // looked up by hash: the table has some fifty columns.)
    std::vector<std::string> zeroed;
    {
        std::unordered_set<std::string_view> written{"ID"};
        for (const auto& v : values) written.insert(v.first);
        for (const auto& [name, type] : writers.Columns(conn, kDefinitionTable)) {
            const auto t = qx::db::ColumnType(type);
            using C = qx::db::ColumnType;
            if ((t == C::SmallInt || t == C::Integer || t == C::Float || t == C::Double || t == C::Numeric) &&
                !written.count(name))
                zeroed.push_back(name);
        }
    }
    std::string sql;
    int id = 0;
    if (!found) {
        ++InsertedTables;
        id = writers.NextId(conn, generator(), "DefineSprInAnyTable", 8);
        // What is none is left to the column, as a new row leaves it.
        std::erase_if(values, [](const auto& v) { return v.second.isNull(); });
        std::string names = "ID", params = ":ID";
        for (const auto& [c, v] : values) {
            names.append(", ").append(c);
            params.append(", :").append(c);
        }
        for (const std::string& c : zeroed) {
            names.append(", ").append(c);
            params += ", 0";
        }
        sql = "INSERT INTO DefineSprInAnyTable (" + names + ") VALUES (" + params + ")";
    } else {
        ++UpdatedTables;
        id = state.Id;
        std::string set;
        for (const auto& [c, v] : values) set.append(set.empty() ? "" : ", ").append(c).append(" = :").append(c);
        for (const std::string& c : zeroed) set.append(", ").append(c).append(" = COALESCE(").append(c).append(", 0)");
        sql = "UPDATE DefineSprInAnyTable SET " + set + " WHERE ID = :ID";
    }
    inTransaction(conn, [&](qx::db::Transaction& tx) {
        qx::db::Statement& s = writers.Get(conn, sql);
        s.set("ID", qx::db::Value(id));
        for (const auto& [c, v] : values) s.set(c, v);
        // The kept names hold after this write when they held before it.
        TShopAnyTableStatements::Kept* kept = writers.keptDefinitions(conn);
        s.execute(tx);
        if (kept) {
            kept->DefinitionsAt = definitionRowsAt();
            kept->RowsAt = definitionRewritesAt();
            // A rewrite may change the alias: the names are read again.
            if (found) kept->dropDefinitions();
            else kept->addDefinition(id, qx::db::Value(tableName_), qx::db::Value(aliasName_));
        }
        // The new row as the table holds it, for the next write of it; not
        // kept when a column left out of the insert takes a default.
        if (kept && !found) {
            const std::set<std::string>& defaulted = writers.defaulted(conn, kDefinitionTable);
            std::unordered_map<std::string_view, const qx::db::Value*> byName;
            for (const auto& [c, v] : values) byName.emplace(c, &v);
            const std::unordered_set<std::string_view> zero(zeroed.begin(), zeroed.end());
            std::vector<qx::db::Value> written(columns.size());
            bool whole = true;
            for (size_t i = 0; i < columns.size() && whole; ++i) {
                const std::string& c = columns[i];
                if (c == std::string_view("ID")) written[i] = qx::db::Value(id);
                else if (const auto v = byName.find(c); v != byName.end()) written[i] = *v->second;
                else if (zero.count(c)) written[i] = qx::db::Value(0);
                else whole = defaulted.count(c) == 0;
            }
            if (whole) kept->Rows[id] = std::move(written);
        }
    });
    TShopAnyTableStatements::WroteDefinition(tableName_, aliasName_);
    if (!found) writers.Inserted(id);
    return id;
}

TShopAnyTableStatements::TShopAnyTableStatements() = default;
TShopAnyTableStatements::~TShopAnyTableStatements() = default;

void TShopAnyTableStatements::Clear() {
    kept_.reset();
    recent_ = {};
    statements_.clear();
    ids_.clear();
    tableRows_.clear();
    columns_.clear();
    defaulted_.clear();
    charsets_.clear();
    compared_.clear();
    fieldLayout_.reset();
}

void TShopAnyTableStatements::Abandon() {
    for (auto& [sql, s] : statements_) (void)s.release();
    Clear();
}

namespace {

// The writers' statements of one connection, which closes them with itself.
class ConnectionStatements final : public TConnectionDataSet {
public:
    explicit ConnectionStatements(TqxSqlConnection& Conn) : conn_(&Conn) { Conn.RegisterDataSet(this); }
    ~ConnectionStatements() override {
        if (conn_) conn_->UnregisterDataSet(this);
    }
    std::string ClassName() const override { return "TShopAnyTableStatements"; }
    bool IsActive() const override { return true; }
    void CloseDataSet() override { statements.Clear(); }
    // Bound to no transaction: they outlive every one of them.
    uint32_t BoundTransactionLevel() const override { return 0; }
    void ConnectionDestroyed() override;

    TShopAnyTableStatements statements;

private:
    TqxSqlConnection* conn_;
};

std::map<TqxSqlConnection*, std::unique_ptr<ConnectionStatements>>& connectionStatements() {
    static std::map<TqxSqlConnection*, std::unique_ptr<ConnectionStatements>> all;
    return all;
}

void ConnectionStatements::ConnectionDestroyed() {
    statements.Abandon();
    TqxSqlConnection* c = conn_;
    conn_ = nullptr;
    connectionStatements().erase(c);  // destroys this
}

} // namespace

TShopAnyTableStatements& TShopAnyTableStatements::For(TqxSqlConnection& Conn) {
    auto& slot = connectionStatements()[&Conn];
    if (!slot) slot = std::make_unique<ConnectionStatements>(Conn);
    return slot->statements;
}

void TShopAnyTableStatements::current(TqxSqlConnection& Conn) {
    // A connection opened again has a new attachment: what was prepared on the old one is gone.
    if (db_ != Conn.Name() || generation_ != Conn.ConnectGeneration()) {
        kept_.reset();
        recent_ = {};
        statements_.clear();
        ids_.clear();
        tableRows_.clear();
        selectedSchema_.clear();
        columns_.clear();
        defaulted_.clear();
        charsets_.clear();
        compared_.clear();
        fieldLayout_.reset();
        db_ = Conn.Name();
        generation_ = Conn.ConnectGeneration();
    }
}

qx::db::Statement& TShopAnyTableStatements::Get(TqxSqlConnection& Conn, const std::string& Sql) {
    current(Conn);
    for (const Recent& r : recent_)
        if (r.Sql && *r.Sql == Sql) return *r.Statement;
    const auto it = statements_.try_emplace(Sql).first;
    if (!it->second) it->second = std::make_unique<qx::db::Statement>(Conn.Attachment(), Sql);
    recent_[recentNext_++ % recent_.size()] = {&it->first, it->second.get()};
    return *it->second;
}


namespace {

// The columns a field write sets, in the order WriteField gives their values
// (the script last, where the table has it).
constexpr const char* kFieldWritten[] = {
    "IDTYPESPR", "TABLENAME", "FIELDNAME", "FIELDTYPE", "FIELDLENGTH", "LISTVALUES", "FIELDSPR",
    "SHOWINREESTR", "IS_ALWAYS", "FIELDKIND", "PARENTFIELDSPR", "TYPELETTER", "ISFORMULA", "DEFAULTVALUE",
    "ADDITIONTABLENAME", "FIELDNOTE", "FIELDHINT", "ISUNIQUE", "SHOWINPI", "ISVISIBLE", "RELATIONFIELDFORPARENT",
    "PAGENUMBER", "ISVIRTUAL", "WIDTHINREESTR", "NOMER", "ONCHANGESCRIPT"};

} // namespace

// Where the compared columns of a field write sit in kFieldCompared.
consteval size_t fieldColumn(std::string_view Name) {
    for (size_t i = 0; i < std::size(kFieldCompared); ++i)
        if (Name == kFieldCompared[i]) return i;
    throw "not a compared column";
}

// How the field writes of a connection read and write the field table: the
// columns they compare, the read of a definition's rows, and the statements
// and where their values go in a kept row. Made once for every definition
// the connection's writers write, as the columns it comes from are read
// once.
struct TAnyTableFieldLayout {
    TAnyTableComparedSelect Read;
    std::vector<std::string> Columns;  // upper-cased
    std::vector<qx::db::ColumnType> Types;
    // Each column of kFieldCompared in a row (-1: the table has none).
    std::array<int, std::size(kFieldCompared)> ComparedAt{};
    bool HasScript = false;
    std::string Select;  // a definition's field rows
    std::vector<std::string> Names;
    std::vector<int> At;     // each value's column in the cached row (-1: not read)
    std::vector<bool> Blob;  // the column is a blob
    std::vector<bool> Key;   // the row's keys, set by every rewrite
    std::vector<std::string> Set;  // each column's assignment in an update
    std::vector<int> ZeroedAt;
    int IdAt = -1;
    std::string Insert;
    // The update's part that keeps the other number columns at 0.
    std::string ZeroedSet;

    int index(std::string_view Column) const {
        for (size_t i = 0; i < Columns.size(); ++i)
            if (Columns[i] == Column) return int(i);
        return -1;
    }

    TAnyTableFieldLayout(const TAnyTableComparedSelect& Select_, const std::vector<std::pair<std::string, int>>& TableColumns)
        : Read(Select_), Columns(Select_.Names), Types(Select_.Types) {
        for (size_t k = 0; k < std::size(kFieldCompared); ++k) ComparedAt[k] = index(kFieldCompared[k]);
        HasScript = index("ONCHANGESCRIPT") >= 0;
        Select = "SELECT " + Select_.List + " FROM DefineSprFields WHERE IdTypeSpr = :IdTypeSpr AND TableName = :TableName";
        for (const char* c : kFieldWritten)
            if (HasScript || std::string_view(c) != "ONCHANGESCRIPT") Names.emplace_back(c);
        for (const std::string& c : Names) {
            const int i = index(c);
            At.push_back(i);
            Blob.push_back(i >= 0 && (Types[size_t(i)] == qx::db::ColumnType::TextBlob ||
                                      Types[size_t(i)] == qx::db::ColumnType::Blob));
            Key.push_back(c == "IDTYPESPR" || c == "TABLENAME");
            Set.push_back(c + " = :" + c);
        }
        IdAt = index("ID");
        // The other number columns (the status among them) hold 0, not NULL.
        std::vector<std::string> zeroed;
        for (const auto& [c, type] : TableColumns)
            if (isNumberColumn(qx::db::ColumnType(type)) && c != "ID" &&
                std::find(Names.begin(), Names.end(), c) == Names.end()) {
                zeroed.push_back(c);
                if (const int i = index(c); i >= 0) ZeroedAt.push_back(i);
            }
        std::string columns = "ID", params = ":ID";
        for (const std::string& c : Names) {
            columns += ", " + c;
            params += ", :" + c;
        }
        for (const std::string& c : zeroed) {
            columns += ", " + c;
            params += ", 0";
            ZeroedSet += ", " + c + " = COALESCE(" + c + ", 0)";
        }
        Insert = "INSERT INTO DefineSprFields (" + columns + ") VALUES (" + params + ")";
    }
};

struct TShopAnyTableSprInfo::FieldCache {
    int Id = 0;
    std::string Table;
    std::shared_ptr<const TAnyTableFieldLayout> Layout;
    std::map<std::string, std::vector<qx::db::Value>> Rows;  // by field name, the first by Id
};

const std::shared_ptr<const TAnyTableFieldLayout>& TShopAnyTableStatements::fieldLayout(TqxSqlConnection& Conn) {
    current(Conn);
    if (!fieldLayout_) {
        const std::vector<std::pair<std::string, int>>& columns = Columns(Conn, kFieldTable);
        const TAnyTableComparedSelect& select = comparedSelect(*this, Conn, kFieldTable, kFieldCompared);
        fieldLayout_ = std::make_shared<const TAnyTableFieldLayout>(select, columns);
    }
    return fieldLayout_;
}

TShopAnyTableStatements::Kept* TShopAnyTableStatements::keptDefinitions(TqxSqlConnection& Conn) {
    Kept* k = kept();
    if (!k) return nullptr;
    const uint64_t at = definitionRowsAt(), rewritten = definitionRewritesAt();
    if (k->Definitions && k->DefinitionsAt == at) return k;
    if (!k->WantDefinitions) return nullptr;
    const std::vector<std::vector<qx::db::Value>> rows =
        Rows(Conn, "SELECT Id, TableName, Upper(AliasName) FROM DefineSprInAnyTable");
    // The read may have found the connection opened again, and dropped what was kept.
    k = kept();
    if (!k) return nullptr;
    // Definitions others only added leave the kept rows as they were.
    std::map<int, std::vector<qx::db::Value>> held;
    if (k->RowsAt == rewritten) held = std::move(k->Rows);
    k->dropDefinitions();
    k->Rows = std::move(held);
    k->RowsAt = rewritten;
    for (const auto& row : rows)
        if (!row[0].isNull())
            k->addDefinition(int(row[0].asInt64()), row[1], row[2]);
    k->Definitions = true;
    k->DefinitionsAt = at;
    return k;
}

std::optional<int> TShopAnyTableStatements::KeptDefinition(TqxSqlConnection& Conn, const std::string& Name) {
    // Reading the names costs some sixty look-ups by name.
    if (Kept* w = kept(); w && ++w->LookUps > kLookUpsBeforeNames) w->WantDefinitions = true;
    const Kept* k = keptDefinitions(Conn);
    if (!k) return std::nullopt;
    const int byTable = Kept::idOf(k->ByTable, Name), byAlias = Kept::idOf(k->ByAlias, Name);
    return byTable == 0 ? byAlias : byAlias == 0 ? byTable : std::min(byTable, byAlias);
}

void TShopAnyTableStatements::WantDefinitions() {
    if (Kept* k = kept()) k->WantDefinitions = true;
}

std::optional<bool> TShopAnyTableStatements::KeptDefinitionOf(const std::string& Table, const std::string& Alias) {
    const Kept* k = kept();
    // Only names read already: a look-up alone is not worth reading them.
    if (!k || !k->Definitions || k->DefinitionsAt != definitionRowsAt())
        return std::nullopt;
    return k->ByBoth.count(Kept::bothKey(Table, Alias)) > 0;
}

std::optional<bool> TShopAnyTableStatements::KeptField(int IdTypeSpr, const std::string& Kind, const std::string& Field) {
    const Kept* k = kept();
    if (!k) return std::nullopt;
    const auto it = k->Fields.find({IdTypeSpr, Kind});
    if (it == k->Fields.end()) return std::nullopt;
    for (const auto& [name, row] : it->second->Rows)
        if (withoutTrailingBlanks(name) == withoutTrailingBlanks(Field)) return true;
    return false;
}

const std::set<std::string>& TShopAnyTableStatements::defaulted(TqxSqlConnection& Conn, const std::string& Table) {
    const auto it = defaulted_.find(Table);
    if (it != defaulted_.end()) return it->second;
    std::set<std::string> names;
    for (const auto& row : Rows(Conn,
                                "SELECT TRIM(rf.rdb$field_name) FROM rdb$relation_fields rf JOIN rdb$fields f ON "
                                "f.rdb$field_name = rf.rdb$field_source WHERE rf.rdb$relation_name = :T AND "
                                "(rf.rdb$default_source IS NOT NULL OR f.rdb$default_source IS NOT NULL)",
                                {{"T", qx::db::Value(Table)}}))
        if (!row[0].isNull()) names.insert(UpperCaseRus(row[0].asString()));
    return defaulted_[Table] = std::move(names);
}

TShopAnyTableStatements::KeepRows::KeepRows(TShopAnyTableStatements& Statements) : statements_(Statements) {
    ++statements_.keepers_;
}

TShopAnyTableStatements::KeepRows::~KeepRows() {
    if (--statements_.keepers_ == 0) {
        statements_.kept_.reset();
        statements_.tableRows_.clear();
    }
}

TShopAnyTableStatements::Kept* TShopAnyTableStatements::kept() {
    if (keepers_ <= 0) return nullptr;
    const uint64_t at = fieldRowsAt();
    if (!kept_) kept_ = std::make_unique<Kept>();
    if (kept_->FieldsAt != at) {
        kept_->Fields.clear();
        kept_->FieldsAt = at;
    }
    return kept_.get();
}

TShopAnyTableSprInfo::~TShopAnyTableSprInfo() = default;

const std::vector<std::pair<std::string, int>>& TShopAnyTableStatements::Columns(TqxSqlConnection& Conn,
                                                                                 const std::string& Table) {
    current(Conn);
    auto& cols = columns_[Table];
    if (cols.empty())
        inTransaction(Conn, [&](qx::db::Transaction& tx) {
            qx::db::Statement s(Conn.Attachment(), "SELECT * FROM " + Table + " WHERE 1 = 0");
            for (const qx::db::ColumnInfo& c : s.columns(tx)) cols.emplace_back(UpperCaseRus(c.name), int(c.type));
        });
    return cols;
}

const std::map<std::string, std::string>& TShopAnyTableStatements::TextCharsets(TqxSqlConnection& Conn,
                                                                                const std::string& Table) {
    current(Conn);
    const auto known = charsets_.find(Table);
    if (known != charsets_.end()) return known->second;
    auto& sets = charsets_[Table];
    inTransaction(Conn, [&](qx::db::Transaction& tx) {
        qx::db::Statement s(Conn.Attachment(),
                            "SELECT r.rdb$field_name, c.rdb$character_set_name FROM rdb$relation_fields r "
                            "JOIN rdb$fields f ON f.rdb$field_name = r.rdb$field_source "
                            "JOIN rdb$character_sets c ON c.rdb$character_set_id = f.rdb$character_set_id "
                            "WHERE r.rdb$relation_name = :T AND f.rdb$field_type = 261 AND f.rdb$field_sub_type = 1");
        s.set("T", qx::db::Value(Table));
        qx::db::Cursor c = s.open(tx);
        while (c.next()) sets.emplace(UpperCaseRus(Trim(valueText(c.row()[0]))), Trim(valueText(c.row()[1])));
    });
    return sets;
}

const TAnyTableComparedSelect& TShopAnyTableStatements::Compared(TqxSqlConnection& Conn, const std::string& Table,
                                                                 const std::function<TAnyTableComparedSelect()>& Make) {
    current(Conn);
    auto& slot = compared_[Table];
    if (!slot) slot = std::make_unique<TAnyTableComparedSelect>(Make());
    return *slot;
}

qx::db::Value TShopAnyTableStatements::Select(TqxSqlConnection& Conn, const std::string& Sql,
                                              const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    qx::db::Value v;
    inTransaction(Conn, [&](qx::db::Transaction& tx) {
        qx::db::Statement& s = Get(Conn, Sql);
        for (const auto& [name, value] : Params) s.set(name, value);
        qx::db::Cursor c = s.open(tx);
        if (c.next() && !c.row().empty()) v = c.row()[0];
    });
    return v;
}

std::vector<std::vector<qx::db::Value>> TShopAnyTableStatements::Rows(
    TqxSqlConnection& Conn, const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    std::vector<std::vector<qx::db::Value>> rows;
    inTransaction(Conn, [&](qx::db::Transaction& tx) {
        qx::db::Statement& s = Get(Conn, Sql);
        for (const auto& [name, value] : Params) s.set(name, value);
        qx::db::Cursor c = s.open(tx);
        while (c.next()) rows.push_back(c.row());
    });
    return rows;
}

std::vector<std::vector<qx::db::Value>> TShopAnyTableStatements::WholeRows(
    TqxSqlConnection& Conn, const std::string& Table, const std::string& Where,
    const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    const TAnyTableComparedSelect& select = Compared(Conn, "*" + Table, [&] {
        return makeSelectOf(*this, Conn, Table, [](const std::string&) { return true; });
    });
    std::vector<std::vector<qx::db::Value>> rows = Rows(Conn, "SELECT " + select.List + " FROM " + Table + " " + Where, Params);
    if (!select.Longer.empty())
        for (auto& row : rows) row = select.Row(row);
    return rows;
}

std::vector<std::vector<qx::db::Value>> TShopAnyTableStatements::RowsOfTable(TqxSqlConnection& Conn,
                                                                            const std::string& Table,
                                                                            const std::string& Sql) {
    current(Conn);
    if (!kept()) return Rows(Conn, Sql);
    const uint64_t at = qx::db::Attachment::rowsGeneration(Table);
    auto [it, added] = tableRows_.try_emplace(Sql);
    if (added || it->second.first != at) {
        it->second.second = Rows(Conn, Sql);
        it->second.first = at;
    }
    return it->second.second;
}

TSelectedRows TShopAnyTableStatements::Selected(TqxSqlConnection& Conn, const std::string& Sql,
                                               const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    TSelectedRows out;
    inTransaction(Conn, [&](qx::db::Transaction& tx) {
        const uint64_t schema = qx::db::Attachment::schemaGeneration();
        qx::db::Statement* s = &Get(Conn, Sql);
        auto& madeAt = selectedSchema_[Sql];
        if (madeAt != schema) {
            recent_ = {};
            statements_.erase(Sql);
            s = &Get(Conn, Sql);
            madeAt = schema;
        }
        for (const auto& [name, value] : Params) s->set(name, value);
        qx::db::Cursor c = s->open(tx);
        std::vector<qx::db::FieldType> types;
        // Two columns of one name: the second gets a suffix, as in a data set.
        std::set<std::string> taken;
        for (const qx::db::ColumnInfo& col : c.columns()) {
            std::string name = col.name, folded = UpperCaseAnsi(name);
            for (int n = 1; taken.count(folded) > 0; ++n) {
                name = col.name + "_" + std::to_string(n);
                folded = UpperCaseAnsi(name);
            }
            taken.insert(folded);
            out.Columns.push_back(name);
            types.push_back(FieldTypeOfColumn(col));
        }
        while (c.next()) {
            std::vector<qx::db::Value> row;
            row.reserve(types.size());
            for (size_t k = 0; k < types.size(); ++k) row.push_back(qx::db::convertValue(c.row()[k], types[k], out.Columns[k]));
            out.Rows.push_back(std::move(row));
        }
    });
    return out;
}

int64_t TShopAnyTableStatements::Execute(TqxSqlConnection& Conn, const std::string& Sql,
                                         const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    int64_t n = 0;
    inTransaction(Conn, [&](qx::db::Transaction& tx) {
        qx::db::Statement& s = Get(Conn, Sql);
        for (const auto& [name, value] : Params) s.set(name, value);
        statementAt_ = ++writes_;
        const uint64_t definitionsAt = definitionRowsAt(), rewritesAt = definitionRewritesAt();
        const uint64_t fieldsAt = fieldRowsAt();
        n = s.execute(tx);
        // A flag or a layout set on definitions or fields leaves what is kept of them as it was.
        if (keepers_ > 0 && kept_) {
            if (kept_->Definitions && kept_->DefinitionsAt == definitionsAt && kept_->RowsAt == rewritesAt &&
                updateLeaves(Sql, kDefinitionTable, std::array<std::string_view, 2>{"TABLENAME", "ALIASNAME"})) {
                kept_->DefinitionsAt = definitionRowsAt();
                kept_->RowsAt = definitionRewritesAt();
                if (!updateLeaves(Sql, kDefinitionTable, kTableCompared)) {
                    // A row set by its Id is the only one it changes.
                    if (const std::optional<int64_t> id = rowById(Sql, Params)) kept_->Rows.erase(int(*id));
                    else kept_->Rows.clear();
                }
            }
            static const std::vector<std::string_view> fieldKey = [] {
                std::vector<std::string_view> v{"IDTYPESPR", "TABLENAME"};
                v.insert(v.end(), std::begin(kFieldCompared), std::end(kFieldCompared));
                return v;
            }();
            if (kept_->FieldsAt == fieldsAt && updateLeaves(Sql, kFieldTable, fieldKey))
                kept_->FieldsAt = fieldRowsAt();
        }
    });
    return n;
}

int64_t TShopAnyTableStatements::ExecuteOnFields(TqxSqlConnection& Conn, int IdTypeSpr, const std::string& Sql,
                                                 const std::vector<std::pair<std::string, qx::db::Value>>& Params) {
    const uint64_t fieldsAt = fieldRowsAt();
    const int64_t n = Execute(Conn, Sql, Params);
    if (keepers_ > 0 && kept_ && kept_->FieldsAt == fieldsAt) {
        std::erase_if(kept_->Fields, [&](const auto& e) { return e.first.first == IdTypeSpr; });
        kept_->FieldsAt = fieldRowsAt();
    }
    return n;
}

TShopAnyTableStatements& TShopAnyTableSprInfo::statements() {
    return TShopAnyTableStatements::For(ConnectionByName(dataBaseName_));
}

// The definition's field rows, read once for the fields written after it.
TShopAnyTableSprInfo::FieldCache& TShopAnyTableSprInfo::fields() {
    if (fields_ && fields_->Id == idTypeSpr_ && fields_->Table == tableName_) return *fields_;
    TShopAnyTableStatements::Kept* kept = statements().kept();
    const std::pair<int, std::string> key{idTypeSpr_, tableName_};
    if (kept)
        if (const auto it = kept->Fields.find(key); it != kept->Fields.end()) {
            fields_ = it->second;
            return *fields_;
        }
    auto cache = std::make_shared<FieldCache>();
    cache->Id = idTypeSpr_;
    cache->Table = tableName_;
    TqxSqlConnection& conn = ConnectionByName(dataBaseName_);
    cache->Layout = statements().fieldLayout(conn);
    const TAnyTableFieldLayout& layout = *cache->Layout;
    // A definition inserted a moment ago, a new id from its generator, has no rows to read.
    if (statements().TakeInserted(idTypeSpr_)) {
        if (kept) kept->Fields[key] = cache;
        fields_ = std::move(cache);
        return *fields_;
    }
    inTransaction(conn, [&](qx::db::Transaction& tx) {
        qx::db::Statement& s = statements().Get(conn, layout.Select);
        s.set("IdTypeSpr", qx::db::Value(idTypeSpr_));
        s.set("TableName", qx::db::Value(tableName_));
        qx::db::Cursor c = s.open(tx);
        const int name = layout.ComparedAt[fieldColumn("FIELDNAME")];
        const int id = layout.ComparedAt[fieldColumn("ID")];
        // The first row by Id of each field, picked here (see the table's read).
        while (c.next()) {
            std::vector<qx::db::Value> row = layout.Read.Row(c.row());
            auto [it, added] = cache->Rows.try_emplace(valueText(row[size_t(name)]), std::move(row));
            if (!added && qx::db::intOf(row[size_t(id)]) < qx::db::intOf(it->second[size_t(id)])) it->second = std::move(row);
        }
    });
    if (kept) kept->Fields[key] = cache;
    fields_ = std::move(cache);
    return *fields_;
}

int TShopAnyTableStatements::NextId(TqxSqlConnection& Conn, TGenId& Gen, const std::string& Table, int Block) {
    current(Conn);
    IdBlock& b = ids_[Table];
    if (b.Left <= 0) {
        const int size = b.Size <= 0 ? Block : std::min(b.Size * 2, Block * 8);
        b.Next = Gen.GetNextId(Table, size);
        if (b.Next <= 0) {
            b = {};
            throw std::runtime_error("Не получен код для записи в " + Table);
        }
        b.Left = b.Size = size;
    }
    --b.Left;
    return b.Next++;
}

bool TShopAnyTableSprInfo::WriteField() {
    bool ok = true;
    try {
        if (FieldType == 12) IsVirtual = 1;
        if (aliasName_.size() + fieldName_.size() > 30)
            ShowWarning("Общая длина названия таблицы и названия поля <" + aliasName_ + "_" + fieldName_ +
                        "> должна быть не более 31 символа. " +
                        "Измените название таблицы или укажите краткое название (алиас) таблицы");
        std::vector<std::string> generated = trimmedLines(OnChangeScript);
        const std::string addition = UpperCaseRus(Trim(AdditionTableName));
        TqxSqlConnection& conn = ConnectionByName(dataBaseName_);
        TShopAnyTableStatements& writers = TShopAnyTableStatements::For(conn);
        if (fieldName_.empty()) throw std::invalid_argument("Не задано имя поля");
        // A field name that is no plain identifier must be a column of its table.
        if (!isPlainUpperName(fieldName_)) {
            std::string valueTable = addition;
            if (valueTable.empty() && tableName_ == "ANYTABLE" && idTypeSpr_ > 0) {
                const qx::db::Value t = SelectOneValue(dataBaseName_, "SELECT TableName FROM DefineSprInAnyTable WHERE Id = :Id",
                                                       {{"Id", qx::db::Value(idTypeSpr_)}});
                valueTable = t.isNull() ? std::string() : UpperCaseRus(Trim(t.asString()));
            }
            if (valueTable.empty() || !hasColumn(conn, valueTable, fieldName_))
                throw std::invalid_argument("Недопустимое имя поля <" + fieldName_ + ">");
        }
        checkName(conn, addition, "таблицы");

        FieldCache& cache = fields();
        const TAnyTableFieldLayout& layout = *cache.Layout;
        const auto found = cache.Rows.find(fieldName_);
        static const qx::db::Value none;
        auto stored = [&](size_t Compared) -> const qx::db::Value& {
            const int i = layout.ComparedAt[Compared];
            return found == cache.Rows.end() || i < 0 ? none : found->second[size_t(i)];
        };
        const bool hasScript = layout.HasScript;
        std::vector<std::string> storedScript;
        bool insert = false, update = false;
        if (found == cache.Rows.end()) {
            if (AllowInsert) {
                MergeSystemScript(storedScript, generated);
                insert = true;
            }
        } else if (AllowUpdate) {
            const qx::db::Value& script = stored(fieldColumn("ONCHANGESCRIPT"));
            if (!script.isNull() && !Trim(script.asString()).empty()) storedScript = TextToLines(Trim(script.asString()));
            MergeSystemScript(storedScript, generated);
            update = qx::db::intOf(stored(fieldColumn("FIELDTYPE"))) != FieldType ||
                     Trim(valueText(stored(fieldColumn("FIELDLENGTH")))) != Trim(FieldLength) ||
                     Trim(valueText(stored(fieldColumn("LISTVALUES")))) != Trim(ListValues) ||
                     !sameText(stored(fieldColumn("FIELDSPR")), FieldSpr) ||
                     qx::db::intOf(stored(fieldColumn("SHOWINREESTR"))) != ShowInReestr ||
                     qx::db::intOf(stored(fieldColumn("IS_ALWAYS"))) != Is_Always ||
                     qx::db::intOf(stored(fieldColumn("FIELDKIND"))) != FieldKind ||
                     !sameText(stored(fieldColumn("PARENTFIELDSPR")), ParentFieldSpr) ||
                     qx::db::intOf(stored(fieldColumn("TYPELETTER"))) != TypeLetter ||
                     qx::db::intOf(stored(fieldColumn("ISFORMULA"))) != IsFormula ||
                     !sameText(stored(fieldColumn("DEFAULTVALUE")), DefaultValue) ||
                     !sameText(stored(fieldColumn("ADDITIONTABLENAME")), addition) ||
                     !sameText(stored(fieldColumn("FIELDNOTE")), FieldNote) || !sameText(stored(fieldColumn("FIELDHINT")), FieldHint) ||
                     qx::db::intOf(stored(fieldColumn("ISUNIQUE"))) != IsUnique || qx::db::intOf(stored(fieldColumn("SHOWINPI"))) != ShowInPI ||
                     qx::db::intOf(stored(fieldColumn("ISVISIBLE"))) != IsVisible ||
                     !sameText(stored(fieldColumn("RELATIONFIELDFORPARENT")), RelationFieldForParent) ||
                     qx::db::intOf(stored(fieldColumn("PAGENUMBER"))) != PageNumber ||
                     qx::db::intOf(stored(fieldColumn("ISVIRTUAL"))) != IsVirtual ||
                     qx::db::intOf(stored(fieldColumn("WIDTHINREESTR"))) != WidthInReestr ||
                     qx::db::intOf(stored(fieldColumn("NOMER"))) != Nomer || storedScript != generated;
        }
        if (insert || update) {
            // In the order of kFieldWritten.
            std::vector<qx::db::Value> values;
            values.reserve(std::size(kFieldWritten));
            values.emplace_back(idTypeSpr_);
            values.emplace_back(tableName_);
            values.emplace_back(fieldName_);
            values.emplace_back(FieldType);
            values.emplace_back(FieldLength);
            values.emplace_back(ListValues);
            values.emplace_back(FieldSpr);
            values.emplace_back(ShowInReestr);
            values.emplace_back(Is_Always);
            values.emplace_back(FieldKind);
            values.emplace_back(ParentFieldSpr);
            values.emplace_back(TypeLetter);
            values.emplace_back(IsFormula);
            values.emplace_back(DefaultValue);
            values.emplace_back(addition);
            values.emplace_back(FieldNote);
            values.emplace_back(FieldHint);
            values.emplace_back(IsUnique);
            values.emplace_back(ShowInPI);
            values.emplace_back(IsVisible);
            values.emplace_back(RelationFieldForParent);
            values.emplace_back(PageNumber);
            values.emplace_back(IsVirtual);
            values.emplace_back(WidthInReestr);
            values.emplace_back(Nomer);
            if (hasScript) values.emplace_back(LinesToText(generated));
            const TAnyTableFieldLayout& plan = layout;
            int id = 0;
            if (insert) {
                // Ids are taken a few at a time for the fields of many definitions.
                id = writers.NextId(conn, generator(), "DefineSprFields", 32);
            } else {
                id = qx::db::intOf(stored(fieldColumn("ID")));
            }
            // Empty texts of blob columns are stored as none (see the table's write).
            for (size_t i = 0; i < values.size(); ++i)
                if (plan.Blob[i] && isEmptyText(values[i])) values[i] = qx::db::Value::null();
            // A rewrite sets the columns whose stored value differs (and the
            // row's keys and zeroed numbers, as the whole update does): a text
            // blob set costs a blob of its own.
            std::vector<size_t> changed;
            std::string rewrite;
            if (!insert) {
                rewrite = "UPDATE DefineSprFields SET ";
                for (size_t i = 0; i < values.size(); ++i) {
                    const int at = plan.At[i];
                    if (!plan.Key[i] && at >= 0 && sameValue(found->second[size_t(at)], values[i], layout.Types[size_t(at)]))
                        continue;
                    if (!changed.empty()) rewrite += ", ";
                    changed.push_back(i);
                    rewrite += plan.Set[i];
                }
                rewrite += plan.ZeroedSet;
                rewrite += " WHERE ID = :ID";
            }
            const std::string& sql = insert ? plan.Insert : rewrite;
            inTransaction(conn, [&](qx::db::Transaction& tx) {
                qx::db::Statement& s = writers.Get(conn, sql);
                // The insert names the id first, then each other value once, in order.
                const size_t n = values.size();
                if (!insert) {
                    s.set("ID", qx::db::Value(id));
                    for (const size_t i : changed) s.set(plan.Names[i], values[i]);
                } else if (s.paramCount() == n + 1) {
                    s.setAt(0, qx::db::Value(id));
                    for (size_t i = 0; i < n; ++i) s.setAt(i + 1, values[i]);
                } else {
                    s.set("ID", qx::db::Value(id));
                    for (size_t i = 0; i < n; ++i) s.set(plan.Names[i], values[i]);
                }
                // The kept rows hold after this write when they held before it: the
                // row it writes is put into them below.
                TShopAnyTableStatements::Kept* kept = writers.kept();
                s.execute(tx);
                if (kept) kept->FieldsAt = fieldRowsAt();
            });
            if (insert) ++InsertedFields;
            else ++UpdatedFields;
            // What the next write of this writer compares with: the stored
            // row brought up to date in place, or the new one.
            std::vector<qx::db::Value>& row = insert ? cache.Rows[fieldName_] : found->second;
            if (insert) row.assign(layout.Columns.size(), qx::db::Value());
            for (size_t i = 0; i < values.size(); ++i)
                if (plan.At[i] >= 0) row[size_t(plan.At[i])] = std::move(values[i]);
            if (plan.IdAt >= 0) row[size_t(plan.IdAt)] = qx::db::Value(id);
            for (const int at : plan.ZeroedAt)
                if (row[size_t(at)].isNull()) row[size_t(at)] = qx::db::Value(0);
        }
    } catch (...) {
        ok = false;
        const std::string error = GetErrorText();
        int width = 0;
        if (UpperCaseRus(error).find("OR STRING TRUNCATION") != std::string::npos) {
            try {
                for (const TCatalogueField& f : CatalogueFields(ConnectionByName(dataBaseName_), "DEFINESPRFIELDS"))
                    if (UpperCaseRus(f.Name) == "FIELDNAME") width = f.CharLength;
            } catch (...) {
                LogSwallowedError("the width of DefineSprFields.FieldName (the default is kept)");
            }
        }
        const int length = Utf8Length(fieldName_);
        if (RaiseErrors) {
            OnChangeScript.clear();
            IsVirtual = 0;
            if (width > 0 && length > width)
                throw std::runtime_error("В таблице \"DefineSprFields\" слишком короткое поле \"FieldName\": " +
                                         std::to_string(width) + " требуется: " + std::to_string(length) +
                                         " для: " + fieldName_);
            throw std::runtime_error("Поле <" + fieldName_ + ">: " + error);
        }
        if (width > 0 && length > width)
            ShowError("В таблице \"DefineSprFields\" слишком короткое поле \"FieldName\": " + std::to_string(width) +
                      " требуется: " + std::to_string(length) + " для: " + fieldName_);
        else
            ReportError("TShopAnyTableSprInfo", "InsertFieldInfo",
                        width > 0 ? "\rВ таблице definesprfields слишком короткое поле для хранения строки." : "",
                        true);
    }
    OnChangeScript.clear();
    IsVirtual = 0;
    return ok;
}

int TShopAnyTableSprInfo::FindIdTypeSpr(std::string_view Name) {
    const std::string n = UpperCaseRus(Trim(Name));
    const qx::db::Value v =
        SelectOneValue(dataBaseName_,
                       "SELECT MIN(Id) FROM DefineSprInAnyTable WHERE TableName = :N OR Upper(AliasName) = :N",
                       {{"N", qx::db::Value(n)}});
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

int TShopAnyTableSprInfo::GetSettingGroupId(std::string_view Name) {
    // Compared here, not by the server's Upper, so that Cyrillic names match
    // whatever the column's collation.
    const std::string wanted = UpperCaseRus(Trim(Name));
    for (const auto& row :
         statements().RowsOfTable(ConnectionByName(dataBaseName_), "SETTINGGROUP", "SELECT Id, Name FROM SettingGroup ORDER BY Id"))
        if (!row[1].isNull() && UpperCaseRus(Trim(row[1].asString())) == wanted) return static_cast<int>(row[0].asInt64());
    if (!AllowInsert) return 0;
    const int id = generator().NextId("SettingGroup");
    // By the writers' statement kept for the connection (an installer adds
    // several groups); no definition or field row changes by it.
    TqxSqlConnection& conn = ConnectionByName(dataBaseName_);
    try {
        inTransaction(conn, [&](qx::db::Transaction& tx) {
            qx::db::Statement& s = statements().Get(conn, "INSERT INTO SettingGroup (Id, Name) VALUES (:Id, :Name)");
            s.set("Id", qx::db::Value(id));
            s.set("Name", qx::db::Value(std::string(Name)));
            s.execute(tx);
        });
    } catch (const std::exception&) {
        throw std::runtime_error("Не удалось добавить раздел настроек <" + std::string(Name) + ">");
    }
    return id;
}
