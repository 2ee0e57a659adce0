/*
 * Gives the report's cached query object its editing side: rows are added and posted in the
 * underlying client dataset, and the collected changes are sent on with update statements held as
 * text. Scripts reach this through CallMethod and the property methods, the designer through the
 * editors at the end. Much of the work depends on which class Query() returns: TcsBDEQuery takes
 * the statements themselves, while TcsQuery takes a table and key fields read out of them. A
 * script therefore sets or generates the statements first, then edits and posts rows, then calls
 * ApplyUpdates and CommitUpdates.
 */
#include "reports/objects/frBDEQueryCache.h"
#include "reports/objects/ReportObjectArgs.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

#include "core/data/CommonUtilDataSet.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDBQuery.h"
#include "core/data/csDialog.h"
#include "core/report/Report.h"
#include "core/report/ReportDesign.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Params.h"
#include "platform/db/SqlText.h"
#include "platform/os/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "script/editor/csSyntaxMemo.h"

using namespace qx::report;

namespace qx::reports {

namespace {

std::string qcUpper(std::string_view s) { return qx::os::upperLatin(s); }


// An argument given as an expression text, evaluated in the report; once
// one fails, it and those after it are taken as written.
std::string qcEvaluated(TfrReport* report, const Variant& arg, bool& failed) {
    // Once a caller's flag is set, no further argument reaches Calc, so one flag has to be passed
    // through a whole argument list, in order. Non-text values and objects without a report also
    // come back as plain text, and that does not count as a failure.
    if (failed || !report || !arg.isText()) return arg.toString();
    try {
        return report->Calc(arg.toString()).toString();
    } catch (...) {
        failed = true;
        return arg.toString();
    }
}

// Table and field names are pasted into SQL text and cannot be passed as parameters, so anything
// but a plain identifier is refused by an exception. Blanks around the name are trimmed before the
// test.
std::string qcPlain(std::string_view name, const char* what) {
    const std::string n = TrimBlanks(name);
    if (!qx::db::isPlainIdentifier(n))
        throw std::invalid_argument(std::string(what) + " '" + n + "' не является простым именем");
    return n;
}

// The open query's field names upper-cased; with the message when closed.
bool qcFields(const qx::db::DataSet& data, std::vector<std::string>& fields) {
    // Cleared first, so a closed dataset leaves the list empty and not with old names.
    fields.clear();
    if (!data.active()) {
        ShowInfo("Набор данных должен быть открыт (Active := True)");
        return false;
    }
    for (const std::string& n : data.fieldNames()) fields.push_back(qcPlain(UpperCaseRus(n), "Поле"));
    // An open dataset without fields also gives false, but with no message; callers may use
    // fields[0] after true.
    return !fields.empty();
}

// The word after `keyword` ("UPDATE", "INTO", "FROM") in a statement, or "".
std::string qcWordAfter(const std::string& sql, const std::string& keyword) {
    // Words are split at white space only, so the name has to stand apart from what follows it.
    // "update Orders SET" with the keyword "UPDATE" gives "Orders": the keyword is matched in any
    // case, the name returned as written. The keyword argument itself must be in upper case.
    std::istringstream in(sql);
    std::string word, previous;
    while (in >> word) {
        if (qcUpper(previous) == keyword) return word;
        previous = word;
    }
    return {};
}

// The key fields of "WHERE A= :Old_A AND B= :Old_B", as "A;B".
std::string qcKeysOf(const std::string& sql) {
    // Positions found in the upper-cased copy are used to cut the original text, so qcUpper has to
    // keep the length in bytes.
    const std::string upper = qcUpper(sql);
    const size_t where = upper.find("WHERE");
    if (where == std::string::npos) return {};
    std::string keys;
    size_t at = where + 5;
    while (at < sql.size()) {
        // Each turn takes the text between the last position and the next '=' as a field name,
        // then jumps past the following " AND ". For "WHERE A= :Old_A AND B= :Old_B" the first
        // turn cuts "A", the second "B". A left side that is not a plain identifier is passed over
        // and the search goes on.
        const size_t eq = sql.find('=', at);
        if (eq == std::string::npos) break;
        const std::string name = TrimBlanks(sql.substr(at, eq - at));
        if (qx::db::isPlainIdentifier(name)) keys += (keys.empty() ? "" : ";") + name;
        const size_t next = upper.find(" AND ", eq);
        if (next == std::string::npos) break;
        at = next + 5;
    }
    return keys;
}

} // namespace

TfrBDEQueryCache::TfrBDEQueryCache() { markFailedExpression_ = false; }

TfrBDEQueryCache::~TfrBDEQueryCache() = default;

std::unique_ptr<TfrView> TfrBDEQueryCache::Clone() const {
    auto copy = std::make_unique<TfrBDEQueryCache>();
    CopyCacheSettings(*copy);
    return copy;
}

void TfrBDEQueryCache::CopyCacheSettings(TfrBDEQueryCache& target) const { CopySettings(target); }

void TfrBDEQueryCache::AppendRow() {
    qx::db::ClientDataSet& q = Query();
    // The row has to be added before the zeroing, which would otherwise work on the row that was
    // current until then. InsertRow keeps the same order.
    q.append();
    NullNumericFieldsToZero(q);
}

void TfrBDEQueryCache::InsertRow() {
    qx::db::ClientDataSet& q = Query();
    q.insert();
    NullNumericFieldsToZero(q);
}

void TfrBDEQueryCache::PostRow() {
    qx::db::ClientDataSet& q = Query();
    // Both query classes have a Post of their own, which has to be called through the concrete
    // type. For any other dataset, posting outside an edit does nothing.
    if (auto* local = dynamic_cast<TcsBDEQuery*>(&q)) local->Post();
    else if (auto* server = dynamic_cast<TcsQuery*>(&q)) server->Post();
    else if (q.editing()) q.post();
}

void TfrBDEQueryCache::ApplyUpdates() {
    qx::db::ClientDataSet& q = Query();
    if (!q.active()) return;
    // Settles a row still being edited before the changes are sent.
    q.checkBrowseMode();
    if (auto* local = dynamic_cast<TcsBDEQuery*>(&q)) {
        TUpdateSQL& update = local->EnsureUpdateObject();
        // The three texts are copied over at every call, so the ones held here replace whatever
        // the update object had, including statements set since the last call.
        update.ModifySQL = SplitTextLines(modifySql_);
        update.InsertSQL = SplitTextLines(insertSql_);
        update.DeleteSQL = SplitTextLines(deleteSql_);
        local->ApplyUpdates();
    } else if (auto* server = dynamic_cast<TcsQuery*>(&q)) {
        // The enterprise database takes the changes by key into the table
        // the statements name; the provider checks it against the catalogue.
        std::string table = qcWordAfter(modifySql_, "UPDATE");
        // The first statement that names a table decides it, in the order modify, insert, delete.
        // Keys come from the modify or the delete statement, as an insert has no WHERE. "UPDATE T
        // SET NAME= :NAME WHERE ID= :Old_ID" gives the table T and the key ID. If no statement
        // yields them, empty strings are passed on.
        if (table.empty()) table = qcWordAfter(insertSql_, "INTO");
        if (table.empty()) table = qcWordAfter(deleteSql_, "FROM");
        std::string keys = qcKeysOf(modifySql_);
        if (keys.empty()) keys = qcKeysOf(deleteSql_);
        server->MainTableName = table;
        server->KeyFields = keys;
        server->ApplyUpdates();
    } else {
        q.applyUpdates();
    }
}

void TfrBDEQueryCache::CommitUpdates() {
    // A dataset of neither class has no commit step here, and the call does nothing.
    if (auto* local = dynamic_cast<TcsBDEQuery*>(&Query())) local->CommitUpdates();
    else if (auto* server = dynamic_cast<TcsQuery*>(&Query())) server->CommitUpdates();
}

void TfrBDEQueryCache::CancelUpdates() {
    qx::db::ClientDataSet& q = Query();
    if (!q.active()) return;
    // The open edit is dropped first, then the changes already posted to the cache.
    if (q.editing()) q.cancel();
    q.cancelUpdates();
}

int TfrBDEQueryCache::PendingChanges() const { return Query().active() ? Query().changeCount() : 0; }

void TfrBDEQueryCache::InitModifySql(const std::string& table, const std::string& keyField) {
    qx::db::ClientDataSet& q = Query();
    if (auto* local = dynamic_cast<TcsBDEQuery*>(&q)) {
        TUpdateSQL& update = local->EnsureUpdateObject();
        // An empty result after the call means that no statement was made. The old lines are kept
        // aside for that case and put back, and modifySql_ changes only when there is a new
        // statement.
        const std::vector<std::string> before = update.ModifySQL;
        update.ModifySQL.clear();
        local->InitModifySQLQuery(TrimBlanks(table), TrimBlanks(keyField));
        if (update.ModifySQL.empty()) update.ModifySQL = before;
        else modifySql_ = JoinTextLines(update.ModifySQL);
        return;
    }
    // The same statement over the fields of the enterprise query.
    std::vector<std::string> fields;
    // Tested here as well as in qcFields so that a closed query is reported before a missing key
    // field.
    if (!q.active()) {
        ShowInfo("Набор данных должен быть открыт (Active := True)");
        return;
    }
    if (TrimBlanks(keyField).empty()) {
        ShowInfo("Определите FieldId");
        return;
    }
    if (!qcFields(q, fields)) return;
    // Both names are checked before any text is built; if one is refused, the exception leaves
    // modifySql_ as it was.
    const std::string t = qcPlain(table, "Таблица");
    const std::string id = qcPlain(UpperCaseRus(TrimBlanks(keyField)), "Поле");
    std::vector<std::string> lines{"UPDATE " + t + " SET "};
    // For the table T, the key ID and the fields ID and NAME the lines are "UPDATE T SET ", "ID=
    // :ID", ",", "NAME= :NAME" and "WHERE ID= :Old_ID". The key is set like the other fields, so
    // the row has to be found by its value before the edit, which the Old_ parameter carries.
    // ApplyUpdates later reads the table and the key back from this text, so its form must stay
    // readable to qcWordAfter and qcKeysOf.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) lines.push_back(",");
        lines.push_back(fields[i] + "= :" + fields[i]);
    }
    lines.push_back("WHERE " + id + "= :Old_" + id);
    modifySql_ = JoinTextLines(lines);
}

void TfrBDEQueryCache::InitInsertSql(const std::string& table) {
    qx::db::ClientDataSet& q = Query();
    if (auto* local = dynamic_cast<TcsBDEQuery*>(&q)) {
        TUpdateSQL& update = local->EnsureUpdateObject();
        // Kept and restored as in InitModifySql when no statement comes back.
        const std::vector<std::string> before = update.InsertSQL;
        update.InsertSQL.clear();
        local->InitInsertSQLQuery(TrimBlanks(table));
        if (update.InsertSQL.empty()) update.InsertSQL = before;
        else insertSql_ = JoinTextLines(update.InsertSQL);
        return;
    }
    std::vector<std::string> fields;
    if (!qcFields(q, fields)) return;
    const std::string t = qcPlain(table, "Таблица");
    // For the table T with the fields ID and NAME this gives "INSERT INTO T", "(ID", ",NAME", ")
    // VALUES ", "(:ID", ",:NAME", ") ". The bracket starts a new line, which keeps it off the
    // table name when qcWordAfter looks for the word after INTO.
    std::vector<std::string> lines{"INSERT INTO " + t, "(" + fields[0]};
    for (size_t i = 1; i < fields.size(); ++i) lines.push_back("," + fields[i]);
    lines.push_back(") VALUES ");
    lines.push_back("(:" + fields[0]);
    for (size_t i = 1; i < fields.size(); ++i) lines.push_back(",:" + fields[i]);
    lines.push_back(") ");
    insertSql_ = JoinTextLines(lines);
}

void TfrBDEQueryCache::ExecSqlAsIs() {
    qx::db::ClientDataSet& q = Query();
    if (auto* local = dynamic_cast<TcsBDEQuery*>(&q)) local->csExecSQL();
    else if (auto* server = dynamic_cast<TcsQuery*>(&q)) server->csExecSQL();
    else q.execSql();
}

bool TfrBDEQueryCache::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = qcUpper(name);
    // The cached query has no one-way reading.
    if (n == "UNIDIRECTIONAL") return TfrBDEDataset::GetProperty(name, value);
    // The base is asked first, so a name it knows wins over the three statements; SetProperty asks
    // in the opposite order.
    if (TfrBDEQuery::GetProperty(name, value)) return true;
    if (n == "SQLMODIFY") value = Variant(modifySql_);
    else if (n == "SQLINSERT") value = Variant(insertSql_);
    else if (n == "SQLDELETE") value = Variant(deleteSql_);
    else return false;
    return true;
}

bool TfrBDEQueryCache::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qcUpper(name);
    // Goes past TfrBDEQuery straight to the dataset class, as in GetProperty, so that reading and
    // writing treat the name alike.
    if (n == "UNIDIRECTIONAL") return TfrBDEDataset::SetProperty(name, value);
    if (n == "SQLMODIFY") modifySql_ = value.toString();
    else if (n == "SQLINSERT") insertSql_ = value.toString();
    else if (n == "SQLDELETE") deleteSql_ = value.toString();
    else return TfrBDEQuery::SetProperty(name, value);
    return true;
}

bool TfrBDEQueryCache::CallMethod(std::string_view name, std::vector<Variant>& args, Variant& result) {
    // Names are matched in any case. The methods handled here leave result untouched; a name not
    // listed goes to TfrBDEQuery, whose answer is returned.
    const std::string n = qcUpper(name);
    if (n == "APPEND") AppendRow();
    else if (n == "INSERT") InsertRow();
    else if (n == "EDIT") Query().edit();
    else if (n == "POST") PostRow();
    else if (n == "APPLYUPDATES") ApplyUpdates();
    else if (n == "COMMITUPDATES") CommitUpdates();
    else if (n == "CANCELUPDATES") CancelUpdates();
    else if (n == "DISABLECONTROLS") Query().disableControls();
    else if (n == "ENABLECONTROLS") Query().enableControls();
    else if (n == "EXECSQL") ExecSqlAsIs();
    else if (n == "INITMODIFYSQL") {
        // A bare key name "id" (any case) is taken literally with the table
        // as written; any other key (a quoted 'Id' too) is an expression.
        std::string table = ObjectArg(args, 0).toString(), key = ObjectArg(args, 1).toString();
        if (qcUpper(TrimBlanks(key)) != "ID") {
            bool failed = false;
            // The table goes first and shares its flag with the key: if the table cannot be
            // evaluated, the key is taken as written too. If only the key fails, the table keeps
            // its evaluated value.
            table = qcEvaluated(Report(), ObjectArg(args, 0), failed);
            key = qcEvaluated(Report(), ObjectArg(args, 1), failed);
        }
        InitModifySql(table, key);
    } else if (n == "INITINSERTSQL") {
        bool failed = false;
        InitInsertSql(qcEvaluated(Report(), ObjectArg(args, 0), failed));
    } else {
        return TfrBDEQuery::CallMethod(name, args, result);
    }
    return true;
}

void TfrBDEQueryCache::Save(pugi::xml_node& node) const {
    TfrBDEQuery::Save(node);
    // Empty statements are left out of the file; Load reads a missing node as an empty string, so
    // they come back the same.
    if (!insertSql_.empty()) node.append_child("SQLInsert").text().set(insertSql_.c_str());
    if (!modifySql_.empty()) node.append_child("SQLModify").text().set(modifySql_.c_str());
    if (!deleteSql_.empty()) node.append_child("SQLDelete").text().set(deleteSql_.c_str());
}

void TfrBDEQueryCache::Load(const pugi::xml_node& node) {
    TfrBDEQuery::Load(node);
    // Has to follow the base's Load, so that a one-way setting read there does not stay on: rows
    // of a cached query are edited and revisited.
    SetUniDirectional(false);
    insertSql_ = node.child("SQLInsert").text().get();
    modifySql_ = node.child("SQLModify").text().get();
    deleteSql_ = node.child("SQLDelete").text().get();
}

void TfrBDEQueryCache::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    // Starts from the dataset's list, not from TfrBDEQuery's, and adds the query entries itself,
    // so that Params opens the cache's own dialog. An entry added to TfrBDEQuery's list does not
    // show up here by itself.
    TfrBDEDataset::DesignProperties(list);
    TfrPropertyInfo source{"DataSource", frdtEnum, {}, {}};
    const std::vector<std::string> names = DatasetNames(Report(), this);
    // The value of a choice is its position in the list of names.
    for (size_t i = 0; i < names.size(); ++i) source.Choices.emplace_back(names[i], static_cast<int>(i));
    list.push_back(std::move(source));
    list.push_back({"Params", frdtHasEditor, {}, EditCacheParams});
    list.push_back({"SQL", frdtHasEditor, {}, EditQuerySql});
    list.push_back({"SQL.Count", frdtNone, {}, {}});
    list.push_back({"SQLModify", frdtHasEditor, {}, EditCacheModifySql});
    list.push_back({"SQLDelete", frdtHasEditor, {}, EditCacheDeleteSql});
    list.push_back({"SQLInsert", frdtHasEditor, {}, EditCacheInsertSql});
}

// ---- the designer's editors

namespace {

// Shows a form made for one task and frees it; the result of its modal run.
template <class F, class Prepare, class After>
void qcRunEditor(const char* name, Prepare&& prepare, After&& after) {
    auto* form = qx::ui::app().createForm<F>(name);
    // The form may be destroyed while it runs modally, so it is touched afterwards only if the
    // watch still holds it. On an exception it is released before the exception goes on.
    qx::ui::Watch<qx::ui::Form> self(form);
    qx::ui::ModalResult result = qx::ui::mr::Cancel;
    try {
        prepare(*form);
        result = form->showModal();
        // Called for every modal result, Cancel included; the callback has to test the result
        // itself.
        if (self) after(*form, result);
    } catch (...) {
        if (self) form->release();
        throw;
    }
    if (self) form->release();
}

// The SQL editor on one update statement; OK replaces it unless the object
// may not be modified.
void qcEditStatement(TfrDesigner& designer, TfrView& object, const std::string& which) {
    auto* query = dynamic_cast<TfrBDEQueryCache*>(&object);
    if (!query) return;
    qcRunEditor<TfrDBSQLEditorForm>(
        "frDBSQLEditorForm",
        [&](TfrDBSQLEditorForm& f) {
            // Show comes first because it ties the form to the query; the caption and the text set
            // after it are the ones the dialog opens with.
            f.Show(*query);
            Variant text;
            query->GetProperty(which, text);
            f.setCaption(query->Name + " - " + which);
            f.memSql->setText(text.toString());
            ResetSyntaxMemo(*f.memSql);
        },
        [&](TfrDBSQLEditorForm& f, qx::ui::ModalResult r) {
            // Tested before BeforeChange, so a cancelled dialog or a protected object does not
            // reach the designer as a change.
            if (r != qx::ui::mr::Ok || (object.Restrictions & frrfDontModify)) return;
            designer.BeforeChange();
            query->SetProperty(which, Variant(f.Sql()));
            designer.AfterChange();
        });
}

} // namespace

void EditCacheModifySql(TfrDesigner& designer, TfrView& object) { qcEditStatement(designer, object, "SQLModify"); }
void EditCacheInsertSql(TfrDesigner& designer, TfrView& object) { qcEditStatement(designer, object, "SQLInsert"); }
void EditCacheDeleteSql(TfrDesigner& designer, TfrView& object) { qcEditStatement(designer, object, "SQLDelete"); }

void EditCacheParams(TfrDesigner& designer, TfrView& object) {
    auto* query = dynamic_cast<TfrBDEQueryCache*>(&object);
    // With no parameters there is nothing to choose from, and the dialog does not open.
    if (!query || query->ParamCount() == 0) return;
    // Types, bindings and expressions as they were, for Cancel.
    const std::vector<TfrBDEQuery::Param> saved = query->Params();
    qcRunEditor<TfrBDEParamsCacheForm>(
        "frBDEParamsCacheForm", [&](TfrBDEParamsCacheForm& f) { f.Show(*query); },
        [&](TfrBDEParamsCacheForm&, qx::ui::ModalResult r) {
            // The dialog works on the query itself, so OK has no values to copy and only reports
            // the change to the designer. Any other result puts the saved parameters back.
            if (r == qx::ui::mr::Ok) {
                designer.BeforeChange();
                designer.AfterChange();
            } else {
                query->SetParams(saved);
            }
        });
}

// ---- the parameter dialog

TfrBDEParamsCacheForm::TfrBDEParamsCacheForm(qx::ui::Component* owner) : TfrBDEParamsForm(owner) {
    // The names of the list under a label of their own, whose key goes to the list.
    lblName = add<qx::ui::Label>("lblName");
    lblName->setCaption(frLoadStr(56112));
    // The label takes the list's old top edge, so it has to be placed before the list moves. The
    // list then goes down by 18 and loses 18 in height, which keeps its bottom edge: top 10 and
    // height 100 become 28 and 82, ending at 110 both times.
    lblName->setBounds(lstParams->left(), lstParams->top(), lstParams->width(), 13);
    lblName->setFocusControl(lstParams);
    lstParams->setBounds(lstParams->left(), lstParams->top() + 18, lstParams->width(), lstParams->height() - 18);
    // Makes room for the button: a gap of 2 and a width of 22. An edit 200 wide shrinks to 176,
    // the button starts at 178 and ends at 200, the old right edge. The button's bounds are
    // computed from the new width, so this line has to come first.
    edtValue->setWidth(edtValue->width() - 24);
    btnExpression = add<qx::ui::Button>("btnExpression");
    btnExpression->setCaption("...");
    btnExpression->setHint(frLoadStr(53575));
    btnExpression->setBounds(edtValue->left() + edtValue->width() + 2, edtValue->top(), 22, edtValue->height());
    btnExpression->OnClick = [this](qx::ui::Component*) { ChooseExpression(); };
    btnOk->setCaption(frLoadStr(55000));
    btnCancel->setCaption(frLoadStr(55001));
}

void TfrBDEParamsCacheForm::Show(TfrBDEQuery& query) {
    // The base form's pointer to the query is private, so a second one is kept for
    // ChooseExpression. It does not own the query, which has to outlive the dialog.
    cacheQuery_ = &query;
    TfrBDEParamsForm::Show(query);
}

void TfrBDEParamsCacheForm::ChooseExpression() {
    // The button does nothing before Show, while the value field is disabled, for a query outside
    // a report, or when no expression editor is installed.
    if (!cacheQuery_ || !edtValue->enabled() || !cacheQuery_->Report() || !ExpressionEditor()) return;
    std::string text = edtValue->text();
    // The editor changes the local copy of the text; when it returns false, neither the field nor
    // the parameter is touched.
    if (!ExpressionEditor()(*cacheQuery_->Report(), text, false, frLoadStr(53575))) return;
    edtValue->setText(text);
    // Called directly, so that storing the expression does not depend on setText raising a change
    // event.
    StoreValue();
}

} // namespace qx::reports
