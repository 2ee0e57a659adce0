/*
 * Keeps grid layouts in two Firebird tables, reached through the program's main connection. Each
 * read or write gets the connection, binds the same three-part key by parameter name and runs in
 * its own transaction. Storing a layout row tries an UPDATE first and inserts only when no row was
 * touched, while column rows are replaced as a set. The conversion of fonts to and from text at
 * the end needs no database.
 */
#include "ui/grids/GridSettingStore.h"

#include "core/data/qxSqlConnection.h"
#include "core/data/StrProc.h"
#include "platform/db/Firebird.h"

#include <stdexcept>

namespace db = qx::db;

namespace {

// Opens the connection on first need, so callers need not check its state. Without a connection
// object it throws, and a failure of Open also passes to the caller.
TqxSqlConnection& mainConnection() {
    if (!MainConnection) throw std::runtime_error("Нет соединения с базой данных");
    if (!MainConnection->Connected()) MainConnection->Open();
    return *MainConnection;
}

// The SQL of each statement passed here must contain all three parameters under these names. The
// form and grid names are bound as they come, with no change of case, so the caller has to supply
// them in upper case.
void bindKey(db::Statement& st, const TGridSettingKey& k) {
    st.set("IdUser", k.IdUser);
    st.set("FormName", k.FormName);
    st.set("GridName", k.GridName);
}

// Reads a text column and a blob alike, taking a blob's bytes unchanged. Null becomes an empty
// string, so afterwards the two cannot be told apart.
std::string text(const db::Value& v) {
    if (v.isNull()) return {};
    if (v.is<db::Blob>()) return v.get<db::Blob>().bytes;
    return v.asString();
}

// Runs a unit of writes in a transaction of its own; rolled back unless it ends.
template <class F>
void inShortTransaction(F&& work) {
    // The work prepares its statements on att and must execute them all on tx; an exception leaves
    // before the commit below.
    db::Attachment& att = mainConnection().Attachment();
    db::Transaction tx(att);
    work(att, tx);
    tx.commit();
}

} // namespace

std::optional<TGridSettingRow> ReadGridSetting(const TGridSettingKey& Key) {
    db::Attachment& att = mainConnection().Attachment();
    db::Transaction tx(att, {.readOnly = true});
    db::Statement st(att, "SELECT SETTINGS, GridFont, SortFieldName, SearchFieldName, nFixedColumn "
                          "FROM UsersGridSetting WHERE IdUser = :IdUser AND FormName = :FormName "
                          "AND GridName = :GridName");
    bindKey(st, Key);
    db::Cursor c = st.open(tx);
    // No row gives nullopt, which differs from a row whose document is null: that one comes back
    // with Settings empty.
    if (!c.next()) return std::nullopt;
    TGridSettingRow r;
    // The numbers follow the order of the SELECT list, so a column added there in the middle
    // shifts those after it.
    r.Settings = text(c[0]);
    r.GridFont = text(c[1]);
    r.SortFieldName = text(c[2]);
    r.SearchFieldName = text(c[3]);
    r.nFixedColumn = c[4].isNull() ? 0 : int(c[4].asInt64());
    return r;
}

std::vector<TGridColumnSettingRow> ReadGridColumnSettings(const TGridSettingKey& Key) {
    db::Attachment& att = mainConnection().Attachment();
    db::Transaction tx(att, {.readOnly = true});
    db::Statement st(att, "Select ColumnFieldName,ColumnIndex,ColumnWidth from UsersGridColumnSetting "
                          "where IdUser = :IdUser and FormName = :FormName and GridName = :GridName "
                          "order by ColumnIndex");
    bindKey(st, Key);
    std::vector<TGridColumnSettingRow> rows;
    db::Cursor c = st.open(tx);
    // A null index or width is read as 0.
    while (c.next())
        rows.push_back({text(c[0]), c[1].isNull() ? 0 : int(c[1].asInt64()), c[2].isNull() ? 0 : int(c[2].asInt64())});
    return rows;
}

namespace {

// The older values of a row: font, sort, search field, frozen columns.
void bindValues(db::Statement& st, const TGridSettingRow& Row) {
    st.set("GridFont", Row.GridFont);
    st.set("SortFieldName", Row.SortFieldName);
    st.set("SearchFieldName", Row.SearchFieldName);
    st.set("nFixedColumn", Row.nFixedColumn);
}

// The document is a separate argument, and Row.Settings is not looked at: one caller passes a
// blob, the other null.
void insertRow(db::Attachment& att, db::Transaction& tx, const TGridSettingKey& Key, const TGridSettingRow& Row,
               const db::Value& Settings) {
    db::Statement ins(att, "Insert Into UsersGridSetting (IdUser,FormName,GridName,GridFont, SortFieldName,"
                           "SearchFieldName, nFixedColumn, SETTINGS) Values (:IdUser,:FormName,:GridName,"
                           ":GridFont,:SortFieldName,:SearchFieldName,:nFixedColumn,:SETTINGS)");
    bindKey(ins, Key);
    bindValues(ins, Row);
    ins.set("SETTINGS", Settings);
    ins.execute(tx);
}

} // namespace

// An existing row has only its document changed; the values in NewRow count only when a row must
// be inserted.
void WriteGridSettingDocument(const TGridSettingKey& Key, const std::string& Settings, const TGridSettingRow& NewRow) {
    inShortTransaction([&](db::Attachment& att, db::Transaction& tx) {
        db::Statement up(att, "UPDATE UsersGridSetting Set SETTINGS = :SETTINGS WHERE IdUser = :IdUser "
                              "AND FormName = :FormName AND GridName = :GridName");
        bindKey(up, Key);
        up.set("SETTINGS", db::Blob{Settings});
        // execute returns the number of rows touched, and 0 means the key has no row yet. The
        // insert runs in the same transaction as the update.
        if (up.execute(tx) == 0) insertRow(att, tx, Key, NewRow, db::Blob{Settings});
    });
}

// The counterpart of WriteGridSettingDocument: the document of an existing row stays as it is, and
// a new row starts with a null one.
void WriteGridSettingValues(const TGridSettingKey& Key, const TGridSettingRow& Values) {
    inShortTransaction([&](db::Attachment& att, db::Transaction& tx) {
        db::Statement up(att, "UPDATE UsersGridSetting Set GridFont = :GridFont, SortFieldName = :SortFieldName, "
                              "SearchFieldName = :SearchFieldName, nFixedColumn = :nFixedColumn "
                              "WHERE IdUser = :IdUser AND FormName = :FormName AND GridName = :GridName");
        bindKey(up, Key);
        bindValues(up, Values);
        if (up.execute(tx) == 0) insertRow(att, tx, Key, Values, db::Value::null());
    });
}

// The delete and the inserts share one transaction, so a failure halfway leaves the earlier rows
// in place. An empty Rows simply removes them all.
void WriteGridColumnSettings(const TGridSettingKey& Key, const std::vector<TGridColumnSettingRow>& Rows) {
    inShortTransaction([&](db::Attachment& att, db::Transaction& tx) {
        db::Statement del(att, "Delete From UsersGridColumnSetting where IdUser = :IdUser and "
                               "FormName = :FormName and GridName = :GridName");
        bindKey(del, Key);
        del.execute(tx);
        db::Statement ins(att, "Insert into UsersGridColumnSetting (IdUser,FormName,GridName,ColumnFieldName,"
                               "ColumnIndex,ColumnWidth) Values (:IdUser,:FormName,:GridName,:ColumnFieldName,"
                               ":ColumnIndex,:ColumnWidth)");
        // One prepared statement serves all rows; every parameter is bound again before each
        // execute.
        for (const TGridColumnSettingRow& r : Rows) {
            bindKey(ins, Key);
            ins.set("ColumnFieldName", r.ColumnFieldName);
            ins.set("ColumnIndex", r.ColumnIndex);
            ins.set("ColumnWidth", r.ColumnWidth);
            ins.execute(tx);
        }
    });
}

void ClearGridSetting(const TGridSettingKey& Key, bool ClearDocument) {
    inShortTransaction([&](db::Attachment& att, db::Transaction& tx) {
        // The optional piece brings its own comma, so the SET list is well formed either way. The
        // two fields get a single blank, not null, so a reader has to treat a blank name as no
        // field. A key without a row is left without one.
        db::Statement up(att, std::string("UPDATE UsersGridSetting Set ") + (ClearDocument ? "Settings = null, " : "") +
                                  "SortFieldName = ' ', SearchFieldName = ' ' WHERE IdUser = :IdUser "
                                  "AND FormName = :FormName AND GridName = :GridName");
        bindKey(up, Key);
        up.execute(tx);
    });
}

// A bold, underlined font Sans of size 10 gives "Sans;10;B;U;". The semicolon after the size is
// needed even without styles, because TextToFont looks for each mark with a semicolon on both
// sides.
std::string FontToText(const qx::ui::Font& F) {
    std::string s = F.name + ";" + std::to_string(F.size) + ";";
    if (F.bold) s += "B;";
    if (F.italic) s += "I;";
    if (F.underline) s += "U;";
    if (F.strikeOut) s += "S;";
    return s;
}

// Blank text gives the default font. The parts are set in order, so text without a semicolon sets
// the name only.
qx::ui::Font TextToFont(const std::string& Text, bool KeepCase) {
    qx::ui::Font f;
    std::string t = KeepCase ? Text : UpperCaseRus(Text);
    if (IsEmptyStr(t)) return f;
    try {
        size_t a = t.find(';');
        f.name = t.substr(0, a);
        if (a == std::string::npos) return f;
        size_t b = t.find(';', a + 1);
        // In "Sans;10;B;" the semicolons stand at 4 and 7, so two characters, "10", are read. If
        // they are not a number stoi throws, and the name stays set while size and styles keep
        // their defaults.
        f.size = std::stoi(t.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
        // The marks are sought in an upper-cased copy, so "b;" counts as bold even when KeepCase
        // preserves the name.
        std::string u = UpperCaseRus(t);
        f.bold = u.find(";B;") != std::string::npos;
        f.italic = u.find(";I;") != std::string::npos;
        f.strikeOut = u.find(";S;") != std::string::npos;
        f.underline = u.find(";U;") != std::string::npos;
    } catch (...) {
        // the font stays as far as it was read
    }
    return f;
}

