/*
 * Keeps a list of record ids as text, shows the matching rows in a read-only grid and lets the
 * user change the list by keys, double click or a selection window. Changes made here end in
 * SetListId, which binds the query on its first call, adds columns and reads the rows again. The
 * window works on a second query that BuildListQuery keeps in step with its search text and sort
 * order; on OK its marks become the new list. The two derived grids preset the table and filter
 * and may take their window from PickListHook.
 */
#include "ui/grids/csListIdGrid.h"
#include "platform/os/TextCase.h"

#include "core/data/CommonSql.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/IdList.h"
#include "core/data/IdListField.h"
#include "core/data/ReadQuery.h"
#include "core/data/csViewQuery.h"
#include "core/data/StrProc.h"
#include "core/data/qxSqlConnection.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

using namespace qx::ui;

namespace {


// For steps whose failure must not stop the caller: an exception of whatever type is logged and
// dropped.
template <class F>
void ignoringErrors(F&& f) {
    try {
        f();
    } catch (...) {
        LogSwallowedError("a step of an id list grid");
    }
}

} // namespace

// ---- TcsListIdGrid ------------------------------------------------------------------------------

TcsListIdGrid::TcsListIdGrid(Component* owner) : TqxDBGrid(owner), query_(std::make_unique<TcsQuery>()) {
    InitSetting();
    SetReadOnly(true);
    // InitSetting turns grid mode on, so this call has to follow it.
    SetGridMode(false);
}

TcsListIdGrid::~TcsListIdGrid() {
    // The grid and the source are unbound first, because the members are destroyed before the base
    // class destructor runs and it must not find them still attached.
    setDataSource(nullptr);
    source_.setDataSet(nullptr);
    // The window's data source points at listQuery_, so the window has to go while that member
    // still exists.
    delete listWindow_.get();
}

void TcsListIdGrid::InitSetting() {
    TqxDBGrid::InitSetting();
    SetReadOnly(true);
    SetGridMode(true);
    setDataSource(&source_);
    setShowGroupBox(false);
    setShowFooter(false);
    setShowIndicator(false);
    setEditing(false);
    setRestrictAppend(true);
}

TListIdSource TcsListIdGrid::Source() const {
    // Filled by position: the order must follow TListIdSource, and two swapped names would still
    // compile.
    return {DatabaseName, TableName, FieldId, FieldCode, FieldName, FilterText, DefaultOrder};
}

std::string TcsListIdGrid::GetListId() const {
    try {
        return IdList::ParseStrict(listId_).Edged();
    } catch (const std::invalid_argument&) {
        // A damaged stored list stays as it is: the grid shows no rows and
        // writing back does not quietly drop what could not be read.
        return Trim(listId_);
    }
}

void TcsListIdGrid::SetListId(const std::string& List) {
    listId_ = List;
    // Binding waits for the first list because DatabaseName and Caption are filled in after
    // construction. Both are read here once, so a later change of either does not reach query_ or
    // the hint through this method.
    if (!bound_) {
        bound_ = true;
        query_->SetDatabaseName(DatabaseName);
        source_.setDataSet(query_.get());
        setDataSource(&source_);
        setHint(Caption + " (<Enter> или двойное клик мышкой открывает список для редактирования)");
        ClearColumns();
    }
    if (AutoColumns) {
        // The column count keeps repeated calls from adding columns again. On the first call the
        // grid has none, so code and name are added and the count is 2; on the next call both
        // fields are found, and 2 is neither 0 nor above the limit. When code and name are the
        // same field, only the name column is made.
        if (!FieldCode.empty() && !qx::os::sameTextRus(FieldCode, FieldName) &&
            (!ColumnByField(FieldCode) || ColumnCount() == 0 || ColumnCount() >= 3)) {
            TcsColumn* c = CreateColumn();
            c->SetFieldName(FieldCode);
            c->setIndex(0);
            c->setTitle("Код");
            c->setWidth(80);
            c->setTitleAlignment(Alignment::Center);
        }
        if (!FieldName.empty() && (!ColumnByField(FieldName) || ColumnCount() == 0 || ColumnCount() > 2)) {
            TcsColumn* c = CreateColumn();
            c->SetFieldName(FieldName);
            // A list its window does not title is a list of names.
            c->setTitle(Caption.find_first_not_of(' ') == std::string::npos ? "Наименование" : Caption);
            c->setWidth(350);
            c->setTitleAlignment(Alignment::Center);
        }
    }
    RefreshRows();
}

void TcsListIdGrid::RefreshRows() {
    query_->close();
    try {
        TSqlCondition q = ListIdRowsQuery(Source(), GetListId());
        query_->SetSqlText(q.Text);
        // Parameters belong to the statement, so they are filled after its text is set and before
        // it is opened.
        q.ApplyTo(query_->params());
        query_->open();
    } catch (const std::exception& e) {
        // A damaged stored list shows no rows rather than closing the window.
        WriteErrorLog(className() + " " + TableName + ": " + e.what());
        query_->close();
    }
}

bool TcsListIdGrid::WriteToField(qx::db::Field& Field) const { return WriteListIdToField(GetListId(), Field); }

// Neither this method nor SetListId raises OnChangeListId; a caller that needs the form to know
// must see to that itself.
void TcsListIdGrid::SelectAll() {
    SetListId(SelectAllListIds(Source()).Edged());
}

void TcsListIdGrid::FocusGrid() {
    ignoringErrors([&] {
        if (canFocus()) setFocus();
    });
}

void TcsListIdGrid::ChangedByUser() {
    if (OnChangeListId) OnChangeListId(this);
}

// A handled key is set to 0 and goes no further. With ListIdReadOnly set, every key goes straight
// to the inherited handler.
void TcsListIdGrid::keyDown(KeyCode& key, ShiftState shift) {
    ShiftState m = shift::keys(shift);
    if (!ListIdReadOnly) {
        if ((key == vk::Return || key == vk::Insert) && m == 0) {
            key = 0;
            ChooseList();
            FocusGrid();
            return;
        }
        if (key == vk::Delete && m == shift::Ctrl) {
            key = 0;
            SetListId("");
            FocusGrid();
            ChangedByUser();
            return;
        }
        // Removes the current row's id from the list, not the record from its table: with ids 3, 5
        // and 8 and the cursor on 5, 3 and 8 remain. Without a positive id the list is untouched,
        // but the key is still consumed. With the query closed, Delete falls through to the
        // inherited handler.
        if (key == vk::Delete && m == 0 && query_->active()) {
            key = 0;
            qx::db::Field* f = query_->findField(FieldId);
            int64_t id = f && !f->isNull() ? f->asInteger() : 0;
            if (id > 0) {
                IdList list = IdList::Parse(listId_);
                list.Remove(id);
                SetListId(list.Edged());
                ChangedByUser();
            }
            FocusGrid();
            return;
        }
    }
    TqxDBGrid::keyDown(key, shift);
}

void TcsListIdGrid::dblClick() {
    if (!ListIdReadOnly) ChooseList();
    FocusGrid();
}

void TcsListIdGrid::ChooseList() {
    if (OnBeforeChoose) OnBeforeChoose(this);
    // The first way that applies wins: the form's own handler, the print form chooser for its one
    // table, the list window, then the checked id picker. After the form's handler nothing here
    // sets the list, so it has to call SetListId itself.
    if (OnGetListReport) {
        OnGetListReport(this);
    } else if (PrintFormChooser && UpperCaseRus(Trim(TableName)) == "LISTREPORTS") {
        std::string list = GetListId();
        if (!PrintFormChooser(list)) return;
        // Malformed text from the chooser makes ParseStrict throw, which leaves the old list in
        // place and skips the change event.
        SetListId(IdList::ParseStrict(list).KeepPositive().Edged());
    } else if (UseListWindow) {
        ShowListWindow();
    } else {
        // Also filled by position, and in a different order from Source().
        CheckedIdsRequest r{GetListId(), DatabaseName, Caption, FilterText, FieldParent, FieldName, FieldId, TableName};
        std::string picked;
        if (ChooseCheckedIds(r, picked)) SetListId(IdList::ParseStrict(picked).KeepPositive().Edged());
    }
    // Reached after a cancelled window or picker too, so OnChangeListId does not prove that the
    // list differs.
    ChangedByUser();
}

TcsQuery& TcsListIdGrid::EnsureListQuery() {
    if (!listQuery_) listQuery_ = std::make_unique<TcsQuery>();
    return *listQuery_;
}

// Brings listQuery_ in line with the wanted sort and search but never opens it; callers check
// active() afterwards and open it where needed.
void TcsListIdGrid::BuildListQuery(const std::string& SortField, const std::string& SearchText) {
    std::string sort = Trim(SortField);
    if (sort.empty() && listWindow_) {
        TcsInsBDBGrid* g = listWindow_->Grid;
        sort = g->GetSortFieldName();
        // Only the first name of a comma-separated sort is taken: "NAME,CODE" gives "NAME".
        // Without a comma, find returns npos and substr keeps the whole string.
        if (sort.empty() && !g->SortFieldNameFew().empty())
            sort = g->SortFieldNameFew().substr(0, g->SortFieldNameFew().find(','));
    }
    // The leading :: is needed because this method hides the free function of the same name.
    TSqlCondition q = ::BuildListQuery(Source(), sort, SearchText);
    TcsQuery& lq = EnsureListQuery();
    // An open query with the same database and text is left alone, which avoids reading the rows
    // again for nothing.
    if (lq.DatabaseName() != DatabaseName || lq.SqlText() != q.Text || !lq.active()) {
        lq.close();
        lq.SetSqlText(q.Text);
        lq.SetDatabaseName(DatabaseName);
    }
    // A closed query takes all parameters. An open one is closed only when the search value
    // differs: going from "ab" to "abc" under unchanged SQL text closes it and applies the new
    // value. The comparison relies on SearchText being the first entry of q.Params.
    if (!lq.active()) q.ApplyTo(lq.params());
    else if (qx::db::Param* p = lq.ParamByName("SearchText"); p && !q.Params.empty() &&
                                                              !(p->value.asString() == q.Params[0].second.asString())) {
        lq.close();
        q.ApplyTo(lq.params());
    }
}

int TcsListIdGrid::GetMarkIcon(int Row) const {
    TFormSprList* w = listWindow_.get();
    return w ? w->Grid->InsertRecord()->GetMarkIconIndex(Row) : 0;
}

TFormSprList& TcsListIdGrid::EnsureListWindow() {
    // One window serves repeated choices, so the caption is set and OnCreateListWindow raised only
    // when a window is created.
    if (!listWindow_) {
        auto* w = new TFormSprList(this, true);
        listWindow_ = w;
        w->Form->setCaption(Caption);
        w->Grid->SetFieldId(FieldId);
        if (OnCreateListWindow) OnCreateListWindow(w);
    }
    return *listWindow_.get();
}

void TcsListIdGrid::BuildWindowColumns(TFormSprList& w) {
    TcsInsBDBGrid* g = w.Grid;
    // Runs for each choice on the reused window; without clearing, the columns would pile up.
    g->ClearColumns();
    TcsColumn* id = g->CreateColumn();
    id->SetFieldName(FieldId);
    id->setTitle(" ");
    id->SetReadonly(true);
    id->setVisible(false);
    id->setWidth(16);
    if (!FieldCode.empty() && !qx::os::sameTextRus(FieldCode, FieldName)) {
        TcsColumn* c = g->CreateColumn();
        c->SetFieldName(FieldCode);
        c->setTitle("Код");
        c->setWidth(50);
        c->setTitleAlignment(Alignment::Center);
    }
    TcsColumn* n = g->CreateColumn();
    n->SetFieldName(FieldName);
    n->setTitle("Наименование");
    n->setWidth(180);
    n->setTitleAlignment(Alignment::Center);
}

bool TcsListIdGrid::ChooseInWindow(TFormSprList& w) {
    TcsInsBDBGrid* g = w.Grid;
    for (int b : {nbInsert1, nbDelete1, nbEdit1}) w.Navigator->Buttons(b)->setVisible(false);
    // The field names must be in place before InitMarking, which hands the key on and installs a
    // picture handler only when the mark field is not blank.
    g->SetFieldId(FieldId);
    g->SetFieldIns(FieldId);
    g->setKeyFieldName(FieldId);
    g->InitMarking();
    // Has to follow InitMarking, which assigns the same event and would replace this handler.
    g->OnGetIconIndex = [this](Component*, int Row, int, int, const std::string&, const qx::db::Value&, int& Index) {
        Index = GetMarkIcon(Row);
    };
    TqxInsertRecord* marks = g->InsertRecord();
    // The window may still hold marks from an earlier choice, so they are dropped before the
    // current list is marked.
    marks->UnmarkAll();
    // A damaged stored list throws here, before the window is shown; the ShowListWindow methods
    // catch it and the list stays as it was.
    IdList marked = IdList::ParseStrict(GetListId());
    for (int64_t id : marked.KeepPositive()) marks->DoMarkRecord(int(id));
    marks->RefreshInsertPanel();
    if (w.Execute() != mr::Ok) return false;
    // OK without marks means the current record: with the cursor on id 12 the new list is just 12.
    // In an empty set nothing gets marked and the list becomes empty.
    if (marks->GetMarkedCount() == 0) {
        ignoringErrors([&] {
            qx::db::DataSet* ds = w.DataSource.dataSet();
            qx::db::Field* f = ds && ds->active() && !ds->isEmpty() ? ds->findField(FieldId) : nullptr;
            if (f && !f->isNull()) marks->MarkRecord(int(f->asInteger()));
        });
    }
    IdList list;
    for (const std::string& id : marks->Marks()) list.Add(IdList::Parse(id));
    SetListId(list.Edged());
    return true;
}

void TcsListIdGrid::ShowListWindow() {
    try {
        RunListWindow();
    } catch (...) {
        // The choice keeps the old list.
    }
}

void TcsListIdGrid::RunListWindow() {
    {
        FocusGrid();
        TFormSprList& w = EnsureListWindow();
        // The grid is handed the text of the rebuilt query, so its own sorting and listQuery_ use
        // the same statement.
        w.Grid->OnSort = [this](qx::db::Field*, const std::string&, std::string& ParseSql, bool&) {
            ListSortChanged();
            if (listQuery_) ParseSql = listQuery_->SqlText();
        };
        w.SetNameField(FieldName);
        PrepareListWindow();
        // Each choice reads the rows as they are now: records added since
        // the last one are offered too.
        if (listQuery_) listQuery_->close();
        // Must precede the lines that pass listQuery_ on: on the first run this call creates it.
        BuildListQuery(w.Grid->GetSortFieldName(), w.Search->text());
        w.SetDataSet(listQuery_.get());
        w.DataSource.setDataSet(listQuery_.get());
        w.SetCodeField(FieldCode);
        w.ContextSearch->FieldName = FieldName;
        w.TableName = TableName;
        BuildWindowColumns(w);
        w.Search->AfterChange = [this](Component*) { SearchChanged(); };
        w.ContextSearch->AfterChange = [this](Component*) { ContextSearchChanged(); };
        // Sort and search are read again now that the window is set up, unless SearchLocked holds
        // the query as it is.
        if (!SearchLocked) BuildListQuery(w.Grid->GetSortFieldName(), w.Search->text());
        if (!listQuery_->active()) listQuery_->open();
        ChooseInWindow(w);
    }
}

void TcsListIdGrid::SearchChanged() {
    if (SearchLocked || !listWindow_ || !listQuery_) return;
    TFormSprList& w = *listWindow_.get();
    std::string text = w.Search->text();
    // The empty sort makes BuildListQuery fall back on the grid's current sort field.
    BuildListQuery("", text);
    w.Navigator->Buttons(nbFilterOff1)->setVisible(!text.empty());
    if (!listQuery_->active()) listQuery_->open();
}

void TcsListIdGrid::ContextSearchChanged() {
    if (SearchLocked || !listWindow_) return;
    TFormSprList& w = *listWindow_.get();
    std::string fragment = w.ContextSearch->text();
    // The context search works through the main search box: "bolt" becomes "*bolt" there, and an
    // empty fragment clears it. Should setText already raise AfterChange, the explicit call below
    // finds an open query with the same value and leaves it alone.
    w.Search->setText(fragment.empty() ? std::string() : "*" + fragment);
    SearchChanged();
    ignoringErrors([&] { w.Grid->setFocus(); });
}

void TcsListIdGrid::ListSortChanged() {
    if (!listWindow_) return;
    TFormSprList& w = *listWindow_.get();
    std::string sort;
    // Joins the non-empty names in order: "NAME", "" and "CODE" give "NAME,CODE". If nothing is
    // left, BuildListQuery picks the sort itself.
    for (const std::string& f : w.Grid->SortFieldList)
        if (!f.empty()) sort += (sort.empty() ? "" : ",") + f;
    BuildListQuery(sort, w.Search->text());
}

// ---- TShopCommonSprListIdGrid -----------------------------------------------------------------

TShopCommonSprListIdGrid::TShopCommonSprListIdGrid(Component* owner) : TcsListIdGrid(owner) {
    TableName = "CommonSpr";
    FieldId = "Id";
    FieldCode = "Code";
    FieldName = "Name";
    FieldParent.clear();
    UseListWindow = true;
}

void TShopCommonSprListIdGrid::SetIdTypeSpr(int Id) {
    idTypeSpr_ = Id;
    // Built from scratch, so repeated calls do not pile up conditions. Id 7 with the extra filter
    // "Active = 1" gives "Id_Type = 7 and (Active = 1)"; the brackets keep an "or" inside the
    // extra filter from widening the type condition.
    FilterText = "Id_Type = " + std::to_string(Id);
    if (!Trim(AddFilterText).empty()) FilterText += " and (" + AddFilterText + ")";
}

void TShopCommonSprListIdGrid::ShowListWindow() {
    try {
        // Rebuilds the filter, so a change to AddFilterText since the last call takes effect.
        SetIdTypeSpr(idTypeSpr_);
        if (PickListHook) {
            FocusGrid();
            // A null result from the hook means it has no window to offer, and the grid's own is
            // used.
            if (TFormSprList* w = PickListHook(*this)) {
                ChooseInWindow(*w);
                return;
            }
        }
        RunListWindow();
    } catch (const std::exception& e) {
        LogErrorToFile(className(), "OnButtonClick", e.what(), false);
    }
}

// ---- TShopAnyTableListIdGrid ------------------------------------------------------------------

TShopAnyTableListIdGrid::TShopAnyTableListIdGrid(Component* owner) : TcsListIdGrid(owner) {
    FieldId = "Id";
    FieldParent.clear();
    UseListWindow = true;
}

// Loads the table's description and sets up the grid from it. DatabaseName must be set beforehand,
// since it selects the connection. A missing description throws before any field is changed.
void TShopAnyTableListIdGrid::SetIdTypeSpr(int Id) {
    TcsViewQuery q;
    q.SetSQLConnection(&ConnectionByName(DatabaseName));
    q.SetSQL("SELECT * FROM DefineSprInAnyTable WHERE Id = :IdTypeSpr");
    q.ParamByName("IdTypeSpr") = qx::db::Value(Id);
    const TSelectedRows r = OpenRows(q);
    if (r.Empty()) throw std::runtime_error("Нет описания таблицы " + std::to_string(Id));
    // A column that is absent or null reads as empty text, so flags become false and the script id
    // becomes 0.
    auto text = [&](const char* name) {
        return r.IndexOf(name) < 0 || r.Field(0, name).isNull() ? std::string() : Trim(r.Field(0, name).asString());
    };
    auto flag = [&](const char* name) { return text(name) == "1"; };
    IdTypeSpr = Id;
    ReportForms = text("REPORTFORMS");
    TableName = UpperCaseRus(text("TABLENAME"));
    IdAfterSaveScript = std::atoi(text("IDAFTERSAVESCRIPT").c_str());
    AliasName = UpperCaseRus(text("ALIASNAME"));
    if (AliasName.empty()) AliasName = TableName;
    FieldCode = UpperCaseRus(text("FIELDCODE"));
    FieldName = UpperCaseRus(text("FIELDNAME"));
    IsRestrictAdd = flag("ISRESTRICTADD");
    IsRestrictDelete = flag("ISRESTRICTDELETE");
    IsRestrictEdit = flag("ISRESTRICTEDIT");
    Caption = text("NAME");
    FilterText = text("FILTERTEXT");
    // The extra filter is added in brackets: "Kind = 2" and "Active = 1" give "Kind = 2 and
    // (Active = 1)", while an empty stored filter gives "(Active = 1)".
    if (!Trim(AddFilterText).empty())
        FilterText = FilterText.empty() ? "(" + AddFilterText + ")" : FilterText + " and (" + AddFilterText + ")";
    DefaultOrder = FieldName;
}

// The filter is not rebuilt here, so a changed AddFilterText counts only after the next
// SetIdTypeSpr.
void TShopAnyTableListIdGrid::ShowListWindow() {
    try {
        if (PickListHook) {
            FocusGrid();
            if (TFormSprList* w = PickListHook(*this)) {
                ChooseInWindow(*w);
                return;
            }
        }
        RunListWindow();
    } catch (const std::exception& e) {
        LogErrorToFile(className(), "OnButtonClick", e.what(), false);
    }
}
