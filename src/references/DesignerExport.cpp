/*
 * Turns a definition and its field rows into lines of INSERT statements, and reads such lines back
 * into the database. On the way out, tables of column specs fix the order and the written form of
 * the cells, and the text is then saved as a file. On the way in, a small parser makes a Statement
 * of each non-blank line, and the rows are written in a single transaction. A map from exported to
 * local ids links the two halves of an import, so a definition's line has to come before the lines
 * of its fields.
 */
#include "references/DesignerExport.h"

#include "core/data/CommonSql.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/FileReplace.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/CodePage.h"
#include "references/DesignerDefinitions.h"
#include "trade/core/Shop.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

// ---- writing -------------------------------------------------------------------------------

// A text as an SQL literal on one line: quotes doubled, line breaks written
// as ASCII_CHAR so that the statement stays on its line.
std::string literal(const qx::db::Value& V) {
    // NULL stays NULL, so that a definition comes back as it went.
    if (V.isNull()) return "NULL";
    // A quote is doubled, so the text it's becomes 'it''s', which is the form stringPart() undoes
    // on import.
    const std::string text = V.asString();
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') out += "''";
        else if (c == '\r' || c == '\n') out += "' || ASCII_CHAR(" + std::to_string(int(c)) + ") || '";
        else out += c;
    }
    // For a, CR, LF, b the text is now 'a' || ASCII_CHAR(13) || '' || ASCII_CHAR(10) || 'b'. The
    // loop below cuts the empty part out and leaves 'a' || ASCII_CHAR(13) || ASCII_CHAR(10) ||
    // 'b'.
    out += "'";
    // Line ends next to each other need no empty text between them.
    for (size_t at; (at = out.find(" || '' || ")) != std::string::npos;) out.erase(at + 1, 6);
    // A text that begins or ends with a line break has an empty literal at that side. A lone LF is
    // '' || ASCII_CHAR(10) || '' before these two steps and ASCII_CHAR(10) after them, which is
    // why the parser also accepts a value starting with ASCII_CHAR.
    if (out.starts_with("'' || ")) out.erase(0, 6);
    if (out.ends_with(" || ''")) out.erase(out.size() - 6);
    return out;
}

// NULL is written as 0 here, unlike in a text column, where it stays NULL.
std::string integer(const qx::db::Value& V) { return std::to_string(V.isNull() ? 0 : V.asInt64()); }

// "0.###": at most three decimals, no trailing zeros, "." as the separator.
std::string amount(const qx::db::Value& V) {
    char buf[64];
    // The fixed three decimals guarantee a point in the text, so the stripping of zeros below
    // stops there at the latest: 100 gives "100.000", then "100.", and never "1".
    std::snprintf(buf, sizeof buf, "%.3f", V.isNull() ? 0.0 : V.asNumber());
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // 18.5 arrives here as "18.5" and stays; 10 arrives as "10." and loses its point.
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0001 is rounded to "-0.000" and would otherwise be written as
    // "-0".
    if (s == "-0") s = "0";
    return s;
}

struct ColumnSpec {
    const char* Column;
    char Form;  // 'I' integer, 'T' text, 'A' amount, '0' the constant 0
};

// Head already names the columns in its SQL text, so Columns must list the same ones in the same
// order. The two are matched by position alone, and a change to one needs the same change to the
// other.
struct DefinitionSpec {
    const char* Kind;
    const char* Head;
    std::vector<ColumnSpec> Columns;
};

// A kind that has no entry here gets no definition line: ExportDefinitionLines then returns its
// field lines alone and does not check that the definition exists.
const std::vector<DefinitionSpec>& definitionSpecs() {
    static const std::vector<DefinitionSpec> specs = {
        {"COMMONSPR",
         "INSERT INTO DefineSpr (Id, Name, AnalitReportForms, AnalitReportForms1, AutoCodeLength, Status)  VALUES (",
         {{"Id", 'I'}, {"Name", 'T'}, {"AnalitReportForms", 'T'}, {"AnalitReportForms1", 'T'}, {"AutoCodeLength", 'I'},
          {"Status", '0'}}},
        {"USERREPORT", "INSERT INTO UserReportList (Id, Name, TypeReport, IdTreeTask, Status)  VALUES (",
         {{"Id", 'I'}, {"Name", 'T'}, {"TypeReport", 'I'}, {"IdTreeTask", 'I'}, {"Status", '0'}}},
        {"MAIN", "INSERT INTO ReestrListFields (Id, Name, Status)  VALUES (", {{"Id", 'I'}, {"Name", 'T'}, {"Status", '0'}}},
        {"ANYTABLE",
         "INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldCode, FieldName, ReportForms, Status)  VALUES (",
         {{"Id", 'I'}, {"Name", 'T'}, {"TableName", 'T'}, {"FieldCode", 'T'}, {"FieldName", 'T'}, {"ReportForms", 'T'},
          {"Status", '0'}}},
        {"LABEL",
         "INSERT INTO LABELCATEGORY (ID,NAME,DEFAULTNDS,DEFAULTNP,DEFAULTED,DEFAULTEDLARGE,DEFAULTNACENKA,"
         "DEFAULTNACENKA1,DEFAULTNACENKA2,LOOKNACENKA,USEEDLARGE,USEEDNETTO,AUTODIAPAZONNACENKA,KOLROUND,"
         "FULLNAMEFORMULA,ISSERVICE,TYPECENASEB,IDBATCHLIST, STATUS) VALUES (",
         {{"Id", 'I'}, {"Name", 'T'}, {"DefaultNDS", 'A'}, {"DefaultNP", 'A'}, {"DefaultEd", 'T'},
          {"DefaultEdLarge", 'T'}, {"DefaultNacenka", 'A'}, {"DefaultNacenka1", 'A'}, {"DefaultNacenka2", 'A'},
          {"LookNacenka", 'I'}, {"UseEdLarge", 'I'}, {"UseEdNetto", 'I'}, {"AutoDiapazonNacenka", 'A'},
          {"KolRound", 'I'}, {"FullNameFormula", 'T'}, {"IsService", 'I'}, {"TypeCenaSeb", 'I'}, {"IdBatchList", 'I'},
          {"Status", '0'}}},
    };
    return specs;
}

// The Id is part of the head as a generator call, so this text names 18 columns while
// fieldColumns() supplies the 17 that follow. On import the call is recognised but not run.
const char* const kFieldHead =
    "INSERT INTO DEFINESPRFIELDS (ID, TABLENAME,IDTYPESPR,FIELDNAME,FIELDTYPE,FIELDLENGTH,FIELDNOTE,FIELDSPR,"
    "SHOWINREESTR,IS_ALWAYS,NOMER,FIELDKIND,PARENTFIELDSPR,TYPELETTER,ISFORMULA,DEFAULTVALUE,WIDTHINREESTR,STATUS) "
    "VALUES (GEN_ID(DefineSprFields, 1), ";

// Columns that are not listed, such as ListValues or OnChangeScript, do not travel with the
// export. Status is written as the constant 0, so a closed field exported on request arrives with
// Status 0.
const std::vector<ColumnSpec>& fieldColumns() {
    static const std::vector<ColumnSpec> columns = {
        {"TableName", 'T'}, {"IdTypeSpr", 'I'},    {"FieldName", 'T'},      {"FieldType", 'I'}, {"FieldLength", 'T'},
        {"FieldNote", 'T'}, {"FieldSpr", 'T'},     {"ShowInReestr", 'I'},   {"Is_Always", 'I'}, {"Nomer", 'I'},
        {"FieldKind", 'I'}, {"ParentFieldSpr", 'T'}, {"TypeLetter", 'I'},   {"IsFormula", 'I'}, {"DefaultValue", 'T'},
        {"WidthInReestr", 'I'}, {"Status", '0'},
    };
    return columns;
}

// Builds the inside of the VALUES brackets for one row, in the order of Columns. The caller adds
// the head and the closing bracket.
std::string values(const TSelectedRows& Rows, size_t Row, const std::vector<ColumnSpec>& Columns) {
    std::string out;
    for (size_t i = 0; i < Columns.size(); ++i) {
        const ColumnSpec& c = Columns[i];
        const int at = Rows.IndexOf(c.Column);
        // A column the table does not have is treated as NULL, so it comes out as 0 for an integer
        // or amount and as NULL for a text, and the number of values still fits the head.
        const qx::db::Value v = at < 0 ? qx::db::Value::null() : Rows.Rows[Row][size_t(at)];
        if (i) out += ", ";
        switch (c.Form) {
        case 'I': out += integer(v); break;
        case 'T': out += literal(v); break;
        case 'A': out += amount(v); break;
        default: out += "0"; break;
        }
    }
    return out;
}

// ---- reading -------------------------------------------------------------------------------

struct Statement {
    bool Insert = true;
    std::string Table;                              // upper case
    // Column names are in upper case, as word() returns them. A column named twice is kept twice
    // here; for an INSERT the pairs later go into a map, where the last value wins.
    std::vector<std::pair<std::string, std::optional<qx::db::Value>>> Values;  // nullopt: GEN_ID of the fields
    int WhereId = 0;                                // of an UPDATE
};

// Reads one statement from left to right, with p_ as the position of the next character. A breach
// of the grammar throws, and ImportDefinitionLines turns the exception into the message for that
// line. The text is held as a view, so the string behind it must live as long as the parser.
class Parser {
public:
    explicit Parser(std::string_view Text) : s_(Text) {}

    Statement parse() {
        Statement st;
        const std::string first = word();
        if (first == "INSERT") {
            expectWord("INTO");
            st.Table = ident();
            expect('(');
            std::vector<std::string> columns;
            do columns.push_back(ident());
            while (accept(','));
            expect(')');
            expectWord("VALUES");
            expect('(');
            std::vector<std::optional<qx::db::Value>> vals;
            do vals.push_back(value());
            while (accept(','));
            expect(')');
            // The counts are compared before the pairing below, which indexes vals by the position
            // of the column.
            if (columns.size() != vals.size()) fail("число полей и значений не совпадает");
            for (size_t i = 0; i < columns.size(); ++i) st.Values.emplace_back(columns[i], vals[i]);
        } else if (first == "UPDATE") {
            st.Insert = false;
            st.Table = ident();
            expectWord("SET");
            do {
                const std::string column = ident();
                expect('=');
                std::optional<qx::db::Value> v = value();
                // The generator form yields no value. An INSERT may leave the column out then, but
                // an UPDATE needs something to set.
                if (!v) fail("недопустимое значение");
                st.Values.emplace_back(column, v);
            } while (accept(','));
            expectWord("WHERE");
            // Together with the single literal read below, this limits an UPDATE to one row named
            // by its id; there is no form for a wider condition.
            if (ident() != "ID") fail("условие допускается только по Id");
            expect('=');
            std::optional<qx::db::Value> id = value();
            if (!id || id->isNull()) fail("недопустимое условие");
            st.WhereId = int(id->asInt64());
        } else {
            fail("допускаются только INSERT и UPDATE");
        }
        // The closing semicolon is optional, since accept() moves on only when it finds the
        // character.
        accept(';');
        skip();
        // Anything left over refuses the line, so a second statement after the semicolon is not
        // silently dropped.
        if (p_ != s_.size()) fail("лишний текст после оператора");
        return st;
    }

private:
    // Marked noreturn because value() ends with a call to it instead of a return.
    [[noreturn]] void fail(const std::string& Why) { throw std::invalid_argument(Why); }
    void skip() {
        while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
    }
    bool accept(char C) {
        skip();
        if (p_ < s_.size() && s_[p_] == C) {
            ++p_;
            return true;
        }
        return false;
    }
    void expect(char C) {
        if (!accept(C)) fail(std::string("ожидается '") + C + "'");
    }
    // Returns an upper-case word, or an empty string when the next character cannot be part of
    // one. It does not fail itself; the callers compare the result or reject it.
    std::string word() {
        skip();
        size_t b = p_;
        while (p_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p_])) || s_[p_] == '_' || s_[p_] == '$'))
            ++p_;
        std::string w(s_.substr(b, p_ - b));
        for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
        return w;
    }
    // The first character must be a letter, so a number or a quoted identifier is refused as a
    // name.
    std::string ident() {
        const std::string w = word();
        if (w.empty() || !std::isalpha(static_cast<unsigned char>(w[0]))) fail("ожидается имя");
        return w;
    }
    void expectWord(const char* W) {
        if (word() != W) fail(std::string("ожидается ") + W);
    }
    // Reads one operand of a || chain: a quoted text or an ASCII_CHAR call. The caller handles the
    // || between operands.
    std::string stringPart() {
        skip();
        if (p_ < s_.size() && s_[p_] == '\'') {
            ++p_;
            std::string out;
            while (true) {
                if (p_ >= s_.size()) fail("незакрытая строка");
                if (s_[p_] == '\'') {
                    // Two quotes in a row stand for one quote in the text; a single one ends it.
                    // So 'it''s' is read as it's.
                    if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
                        out += '\'';
                        p_ += 2;
                        continue;
                    }
                    ++p_;
                    return out;
                }
                out += s_[p_++];
            }
        }
        if (word() != "ASCII_CHAR") fail("недопустимое значение");
        expect('(');
        const std::optional<qx::db::Value> code = number();
        expect(')');
        const int64_t c = code ? code->asInt64() : -1;
        // Tab, LF and CR are accepted. The export itself writes just codes 10 and 13; a missing or
        // different code refuses the line.
        if (c != 9 && c != 10 && c != 13) fail("недопустимый символ");
        return std::string(1, char(c));
    }
    // Returns an integer for "12" and a double for "12.50". A second point ends the number, so in
    // "1.2.3" the rest ".3" is left for the caller, which finds no comma or bracket there and
    // fails.
    std::optional<qx::db::Value> number() {
        skip();
        size_t b = p_;
        if (p_ < s_.size() && (s_[p_] == '-' || s_[p_] == '+')) ++p_;
        bool digits = false, dot = false;
        while (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || (s_[p_] == '.' && !dot))) {
            if (s_[p_] == '.') dot = true;
            else digits = true;
            ++p_;
        }
        // A lone sign or point has no digit and is refused here, before the conversion.
        if (!digits) fail("недопустимое значение");
        const std::string text(s_.substr(b, p_ - b));
        if (dot) return qx::db::Value(std::stod(text));
        return qx::db::Value(int64_t(std::stoll(text)));
    }
    // A literal: a number, NULL, a text (parts joined by ||), or the field
    // id generator of the export's own form.
    std::optional<qx::db::Value> value() {
        skip();
        if (p_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p_])) || s_[p_] == '-' || s_[p_] == '+'))
            return number();
        if (p_ < s_.size() && s_[p_] == '\'') {
            std::string text = stringPart();
            while (true) {
                skip();
                // p_ can be at the end of the text but never beyond it; there the comparison sees
                // an empty piece, finds no match and ends the loop.
                if (s_.compare(p_, 2, "||") != 0) break;
                p_ += 2;
                text += stringPart();
            }
            return qx::db::Value(text);
        }
        const size_t b = p_;
        const std::string w = word();
        if (w == "NULL") return qx::db::Value::null();
        if (w == "GEN_ID") {
            expect('(');
            if (ident() != "DEFINESPRFIELDS") fail("недопустимый генератор");
            expect(',');
            // The step is read and dropped. The import takes new ids from Shop.GenId, and the
            // empty result tells it that the file gave no id.
            number();
            expect(')');
            return std::nullopt;
        }
        if (w == "ASCII_CHAR") {
            // word() has already consumed the name, so the position goes back for stringPart() to
            // read the whole call.
            p_ = b;
            std::string text = stringPart();
            while (true) {
                skip();
                if (s_.compare(p_, 2, "||") != 0) break;
                p_ += 2;
                text += stringPart();
            }
            return qx::db::Value(text);
        }
        fail("недопустимое значение");
    }

    std::string_view s_;
    size_t p_ = 0;
};

// The definition tables an import may write, and their kinds.
const char* kindOfTable(const std::string& Table) {
    // The keys are in upper case, like the parsed table names. Apart from FIELDS, a kind listed
    // here must be known to FindDesignerKind, because the import dereferences that result without
    // a test.
    static const std::map<std::string, const char*> tables = {
        {"DEFINESPR", "COMMONSPR"},           {"USERREPORTLIST", "USERREPORT"},
        {"REESTRLISTFIELDS", "MAIN"},         {"LABELCATEGORY", "LABEL"},
        {"BATCHLIST", "LABELBYBATCH"},        {"DEFINESPRINANYTABLE", "ANYTABLE"},
        {"DEFINESPRFIELDS", "FIELDS"},
    };
    auto it = tables.find(Table);
    return it == tables.end() ? nullptr : it->second;
}

// Commits nothing: the transaction belongs to ImportDefinitionLines. The returned count serves the
// UPDATE branch, which expects exactly one row.
int64_t importExec(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TcsExecSQLQuery q;
    q.SetDatabaseName(Conn.Name());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

// Column must be given in upper case. Null means that the column is absent or was given as the
// generator form; otherwise the pointer refers into St and is good as long as St is unchanged.
const qx::db::Value* find(const Statement& St, const char* Column) {
    for (const auto& [c, v] : St.Values)
        if (c == Column && v) return &*v;
    return nullptr;
}

// An absent column, a NULL and an empty text all read as an empty string.
std::string textOf(const qx::db::Value* V) { return V && !V->isNull() ? V->asString() : std::string(); }

} // namespace

std::vector<std::string> ExportDefinitionLines(TShop& Shop, const std::string& Kind, int Id, bool WithClosedFields) {
    const std::string kind = UpperCaseRus(Kind);
    const TDesignerKind* k = FindDesignerKind(kind);
    if (!k) throw std::invalid_argument("Справочник <" + kind + "> не определен");
    const std::string db = Shop.Connection().Name();
    std::vector<std::string> lines{""};
    for (const DefinitionSpec& spec : definitionSpecs()) {
        if (kind != spec.Kind) continue;
        const TSelectedRows row =
            SelectRows(db, std::string("SELECT * FROM ") + k->Table + " WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
        if (row.Empty()) throw std::runtime_error("Справочник не найден");
        lines.push_back(spec.Head + values(row, 0, spec.Columns) + ");");
    }
    // A negative Status marks a closed field, and NULL counts as open. Ordering by Id after Nomer
    // keeps the lines in a fixed order when two fields share a number.
    const TSelectedRows fields = SelectRows(
        db,
        std::string("SELECT * FROM DefineSprFields WHERE TableName = :Kind AND IdTypeSpr = :Id") +
            (WithClosedFields ? "" : " AND ((Status >= 0) OR (Status IS NULL))") + " ORDER BY Nomer, Id",
        {{"Kind", qx::db::Value(kind)}, {"Id", qx::db::Value(Id)}});
    for (size_t r = 0; r < fields.Rows.size(); ++r) lines.push_back(kFieldHead + values(fields, r, fieldColumns()) + ");");
    return lines;
}

// An unknown kind or a missing definition throws through to the caller. A failure to write the
// file is caught instead: it is logged, shown, and reported as false.
bool ExportDefinition(TShop& Shop, const std::string& Kind, int Id, bool WithClosedFields,
                      const std::string& FileName) {
    const std::vector<std::string> lines = ExportDefinitionLines(Shop, Kind, Id, WithClosedFields);
    std::string text;
    for (const std::string& l : lines) text += qx::os::utf8ToCp1251(l) + "\r\n";
    // Written beside the old file and put in its place only when whole.
    try {
        qx::os::replaceFile(FileName, text);
    } catch (const std::exception& e) {
        WriteErrorLog(e.what());
        ShowInfo("Ошибка при создании файла '" + FileName + "'");
        return false;
    }
    ShowInfo("Файла '" + FileName + "' сформирован");
    return true;
}

// Works in two passes, first reading and checking, then writing in file order. An INSERT may end
// as an update of a row that is already there, as an insert under the exported id, or as an insert
// under a new id. Failures come back in Error, except for a missing id generator, which throws.
TDefinitionImport ImportDefinitionLines(TShop& Shop, const std::vector<std::string>& Lines) {
    TDefinitionImport result;
    // The whole file is read before anything is written: one bad line refuses all of it.
    std::vector<std::pair<size_t, Statement>> statements;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const std::string line = Trim(Lines[i]);
        if (line.empty()) continue;
        try {
            Statement st = Parser(line).parse();
            if (!kindOfTable(st.Table)) throw std::invalid_argument("таблица " + st.Table + " не является таблицей настроек справочников");
            // The returned name is not needed in this pass; the second pass puts it into the SQL.
            for (const auto& [column, v] : st.Values)
                CheckedFieldName(Shop.Connection(), st.Table, column);
            // The generator form is allowed for field rows alone, as their ids are assigned anew.
            // A definition must state its values, because its exported id is what the field lines
            // refer to.
            if (st.Table != "DEFINESPRFIELDS")
                for (const auto& [column, v] : st.Values)
                    if (!v) throw std::invalid_argument("недопустимое значение");
            statements.emplace_back(i + 1, std::move(st));
        } catch (const std::exception& e) {
            result.Error = "Строка " + std::to_string(i + 1) + ": " + e.what();
            return result;
        }
    }
    // Tested after the reading pass, so a malformed file is reported as such even without a
    // generator.
    if (!Shop.GenId) throw std::logic_error("ImportDefinitionLines: no id generator");
    TqxSqlConnection& conn = Shop.Connection();
    const std::string db = conn.Name();
    // Exported definition id -> the id it has here, per kind.
    std::map<std::pair<std::string, int>, int> ids;
    // Declared outside the try so that the handler can name the failing statement. It is still 0
    // if the transaction cannot be opened.
    size_t lineNo = 0;
    try {
        OwnGlobalTransaction tx(conn);
        for (auto& [no, st] : statements) {
            lineNo = no;
            const std::string kind = kindOfTable(st.Table);
            if (!st.Insert) {
                int id = st.WhereId;
                // If this file's definition 12 was stored as 40, an UPDATE with WHERE Id = 12 has
                // to change row 40. Field ids are not in the map and are used as written.
                if (kind != "FIELDS")
                    if (auto it = ids.find({kind, id}); it != ids.end()) id = it->second;
                std::string sets;
                TSqlParamValues params{{"Id", qx::db::Value(id)}};
                int n = 0;
                for (const auto& [column, v] : st.Values) {
                    if (column == "ID") throw std::invalid_argument("Id не изменяется");
                    // Values are bound under the generated names P1, P2 and so on, which cannot
                    // clash with the Id parameter of the condition.
                    const std::string p = "P" + std::to_string(++n);
                    sets += (sets.empty() ? "" : ", ") + CheckedFieldName(conn, st.Table, column) + " = :" + p;
                    params.emplace_back(p, *v);
                }
                // An id that matches no row stops the import, and with it the statements already
                // run in this transaction.
                if (importExec(conn, "UPDATE " + st.Table + " SET " + sets + " WHERE Id = :Id", params) != 1)
                    throw std::invalid_argument("запись " + std::to_string(id) + " не найдена");
                ++result.Statements;
                continue;
            }
            std::map<std::string, qx::db::Value> row;
            // Columns given by the generator drop out here, so an exported field row has no ID
            // entry yet.
            for (const auto& [column, v] : st.Values)
                if (v) row[column] = *v;
            int id = 0;
            if (kind == "FIELDS") {
                const std::string host = UpperCaseRus(Trim(textOf(find(st, "TABLENAME"))));
                int idTypeSpr = int(row.count("IDTYPESPR") ? row["IDTYPESPR"].asInt64() : 0);
                // The map is asked first, because an exported id may by chance belong to another
                // definition here. When this file did not bring the definition, the id is taken as
                // a local one and looked up in the table of its kind.
                if (auto it = ids.find({host, idTypeSpr}); it != ids.end()) idTypeSpr = it->second;
                else if (const TDesignerKind* k = FindDesignerKind(host))
                    if (SelectRows(db, std::string("SELECT Id FROM ") + k->Table + " WHERE Id = :Id",
                                   {{"Id", qx::db::Value(idTypeSpr)}})
                            .Empty())
                        throw std::invalid_argument("справочник " + std::to_string(idTypeSpr) + " не найден");
                // The local host and id replace the file's values, so both the update and the
                // insert below attach the field to the right definition.
                row["TABLENAME"] = qx::db::Value(host);
                row["IDTYPESPR"] = qx::db::Value(idTypeSpr);
                const std::string field = UpperCaseRus(Trim(textOf(find(st, "FIELDNAME"))));
                // A field is recognised by host, definition and name without regard to case. An id
                // given in the file plays no part.
                const TSelectedRows existing =
                    SelectRows(db,
                               "SELECT Id FROM DefineSprFields WHERE TableName = :Kind AND IdTypeSpr = :IdTypeSpr AND "
                               "Upper(FieldName) = :FieldName",
                               {{"Kind", qx::db::Value(host)},
                                {"IdTypeSpr", qx::db::Value(idTypeSpr)},
                                {"FieldName", qx::db::Value(field)}});
                if (!existing.Empty()) {
                    // A field the definition has already takes the file's values; its other columns stay.
                    id = int(existing.Rows[0][0].asInt64());
                    std::string sets;
                    TSqlParamValues params{{"Id", qx::db::Value(id)}};
                    int n = 0;
                    for (const auto& [column, v] : row) {
                        if (column == "ID") continue;
                        const std::string p = "P" + std::to_string(++n);
                        sets += (sets.empty() ? "" : ", ") + CheckedFieldName(conn, st.Table, column) + " = :" + p;
                        params.emplace_back(p, v);
                    }
                    // The list cannot be empty here: TABLENAME and IDTYPESPR were put into the row
                    // above.
                    importExec(conn, "UPDATE DefineSprFields SET " + sets + " WHERE Id = :Id", params);
                    ++result.Statements;
                    continue;
                }
                id = Shop.GenId->NextId("DefineSprFields");
            } else {
                const TDesignerKind& k = *FindDesignerKind(kind);
                const int exported = int(row.count("ID") ? row["ID"].asInt64() : 0);
                std::optional<int> match;
                if (kind == "ANYTABLE") {
                    // A user-defined table is the same one when its table name (or alias) is.
                    const std::string table = UpperCaseRus(Trim(textOf(find(st, "TABLENAME"))));
                    const std::string alias = UpperCaseRus(Trim(textOf(find(st, "ALIASNAME"))));
                    // An empty alias matches nothing, so tables without an alias are not taken for
                    // one another. If several rows fit, the first one returned is used.
                    const TSelectedRows same = SelectRows(
                        db,
                        "SELECT Id FROM DefineSprInAnyTable WHERE Upper(TableName) = :Table OR "
                        "(Upper(AliasName) = :Alias AND :Alias <> '')",
                        {{"Table", qx::db::Value(table)}, {"Alias", qx::db::Value(alias)}});
                    if (!same.Empty()) match = int(same.Rows[0][0].asInt64());
                }
                if (!match && exported > 0) {
                    // Three outcomes: the id is free and is kept; it belongs to a row of the same
                    // name, which is then updated; or it belongs to a row of another name, and id
                    // stays 0 to ask for a new one. A user-defined table with a taken id always
                    // falls into the last case, as its own match was tried above.
                    const TSelectedRows byId = SelectRows(db, std::string("SELECT Id, Name FROM ") + k.Table + " WHERE Id = :Id",
                                                          {{"Id", qx::db::Value(exported)}});
                    if (!byId.Empty() && kind != "ANYTABLE" &&
                        Trim(byId.Field(0, "NAME").isNull() ? "" : byId.Field(0, "NAME").asString()) ==
                            Trim(textOf(find(st, "NAME"))))
                        match = exported;
                    else if (byId.Empty())
                        id = exported;
                }
                if (match) {
                    id = *match;
                    // The row is written anew below with the file's values; its other columns stay.
                    std::string sets;
                    TSqlParamValues params{{"Id", qx::db::Value(id)}};
                    int n = 0;
                    for (const auto& [column, v] : row) {
                        // Status is left out, so updating a matched definition does not reopen a
                        // closed one. The field branch above does write it.
                        if (column == "ID" || column == "STATUS") continue;
                        const std::string p = "P" + std::to_string(++n);
                        sets += (sets.empty() ? "" : ", ") + CheckedFieldName(conn, st.Table, column) + " = :" + p;
                        params.emplace_back(p, v);
                    }
                    // A line that gives no column beyond Id and Status leaves nothing to set, and
                    // an UPDATE without a SET list would not be valid SQL.
                    if (!sets.empty())
                        importExec(conn, "UPDATE " + st.Table + " SET " + sets + " WHERE Id = :Id", params);
                    // Recorded even when the id did not change, so that the field lines find their
                    // definition in the map without a query.
                    ids[{kind, exported}] = id;
                    result.Definitions.push_back(id);
                    ++result.Statements;
                    continue;
                }
                // Zero means that there was neither a match nor a usable exported id.
                if (id == 0) id = Shop.GenId->NextId(k.Table);
                ids[{kind, exported}] = id;
                result.Definitions.push_back(id);
            }
            // Replaces the id from the file, or adds the entry that is missing after a generator
            // call.
            row["ID"] = qx::db::Value(id);
            std::string columns, marks;
            TSqlParamValues params;
            int n = 0;
            // Names and parameter marks grow in the same loop, which keeps the two lists in step.
            for (const auto& [column, v] : row) {
                const std::string p = "P" + std::to_string(++n);
                columns += (columns.empty() ? "" : ", ") + CheckedFieldName(conn, st.Table, column);
                marks += (marks.empty() ? ":" : ", :") + p;
                params.emplace_back(p, v);
            }
            importExec(conn, "INSERT INTO " + st.Table + " (" + columns + ") VALUES (" + marks + ")", params);
            ++result.Statements;
        }
        tx.commit();
    } catch (const std::exception& e) {
        // The count and the ids gathered so far describe rows that were not committed, so they are
        // cleared before the error is set.
        result = {};
        result.Error = "Строка " + std::to_string(lineNo) + ": " + e.what();
        return result;
    }
    result.Ok = true;
    return result;
}

TDefinitionImport ImportDefinition(TShop& Shop, const std::string& FileName) {
    // Opened in binary mode, so the line ends arrive as stored; the loop below removes a CR itself
    // and thus reads files with either kind of line end.
    std::ifstream in(FileName, std::ios::binary);
    if (!in) {
        TDefinitionImport r;
        r.Error = "Файл '" + FileName + "' не найден";
        return r;
    }
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The code page has one byte per character, so splitting at LF before the conversion
        // cannot cut a character in two.
        lines.push_back(qx::os::cp1251ToUtf8(line));
    }
    return ImportDefinitionLines(Shop, lines);
}
