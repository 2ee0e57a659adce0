/*
 * Shows the names of several chosen records in a read-only edit and keeps their ids as text. Each
 * change of the ids goes through SetIdList, which looks every id up again, rebuilds the text and
 * fires AfterUserSetCode. A choice runs from ChooseDialog to runChoice, which opens a lazily
 * created list window over the panel's own query or the host's table, marks the current ids and
 * hands the accepted marks to SetIdList. InitQuery builds the list statement from order, search
 * and filter, and is called again on each sort, search and opening. The rest offers the same
 * marking over fixed texts and a check tree for parent-linked tables.
 */
#include "ui/grids/csPanelFewCode.h"
#include "core/data/IdList.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csTable.h"
#include "platform/db/ClientDataSet.h"
#include "ui/base/csPanelFewCodeFromList.h"
#include "platform/ui/Application.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csDbTreeView.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"
#include "ui/grids/csPanelCode.h"

#include <algorithm>
#include <charconv>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The ids above 0 of a list (the panel keeps no "none" or "all" mark).
std::vector<int> idsOf(const std::string& list) {
    std::vector<int> out;
    IdList ids = IdList::Parse(list);
    // An entry of 0 or below is dropped here: "5,-1,7" gives 5 and 7.
    for (int64_t id : ids.KeepPositive()) out.push_back(int(id));
    return out;
}

} // namespace

TcsPanelFewCode::TcsPanelFewCode(Component* owner) : TcsCustomPanel(owner) {
    setBounds(left(), top(), 200, 23);
    setBevelOuter(Bevel::None);
    setCaption(" ");
    // The global switch is copied once, so changing it later does not reach panels that already
    // exist.
    DoUpperSearch = GlobalUpperSearch;
    edit_ = add<ButtonEdit>("Edit");
    edit_->setReadOnly(true);
    edit_->setText("");
    edit_->setButtons({EditButton{"", "CS_PANELCODECLEAR", -1, "Очистить поле ввода"}});
    // The handlers call virtual methods, so a descendant's ClearValue or ChooseDialog runs from
    // the same buttons.
    edit_->OnButtonClick = [this](Component*, int) { ClearValue(); };
    edit_->OnKeyDown = [this](Component*, KeyCode& k, ShiftState sh) { EditKeyDown(k, sh); };
    button_ = add<Button>("ChooseButton");
    button_->setCaption("");
    button_->setGlyph("CS_PANELFEWCODE");
    button_->OnClick = [this](Component*) { ChooseDialog(); };
    OnResize = [this](Component*) { Layout(); };
    Layout();
}

TcsPanelFewCode::~TcsPanelFewCode() {
    // The resize handler goes first, so that no Layout runs on children being freed. The list
    // window goes before the members do: list_ is declared ahead of listQuery_, so by itself it
    // would be destroyed after the query it displays.
    OnResize = nullptr;
    list_.reset();
    freeComponents();
}

void TcsPanelFewCode::Layout() {
    // Layout is public and does nothing until both children exist.
    if (!edit_ || !button_) return;
    const int bw = ScaleToScreen(22);
    edit_->setHint(hint());
    // At width 200 and an unscaled button of 22, the edit gets 177 and the button starts at 177.
    // The lower bound of 0 keeps a very narrow panel from giving a negative width.
    edit_->setBounds(0, 0, std::max(0, width() - bw - 1), height());
    button_->setBounds(std::max(0, width() - bw - 1), 0, bw, height());
}

void TcsPanelFewCode::SetFocus() {
    if (edit_->enabled() && edit_->canFocus()) {
        edit_->setFocus();
        edit_->setHint(hint());
    }
}

// ------------------------------------------------------------------ properties

void TcsPanelFewCode::SetEnabled(bool Value) {
    if (Value == enabled_) return;
    enabled_ = Value;
    edit_->setButtonEnabled(0, Value);
    button_->setEnabled(Value);
    edit_->setEnabled(Value);
}

// Unlike SetEnabled, this touches only the two buttons and leaves the enabled state of the edit
// itself alone.
void TcsPanelFewCode::SetReadOnly(bool Value) {
    if (Value == readOnly_) return;
    readOnly_ = Value;
    edit_->setButtonEnabled(0, !Value);
    button_->setEnabled(!Value);
}

void TcsPanelFewCode::SetFieldId(const std::string& Value) { fieldId_ = UpperCaseRus(Value); }

void TcsPanelFewCode::SetFilterText(const std::string& Value) {
    if (Value == filterText_) return;
    filterText_ = Value;
    // The kept ids are looked up again under the new filter. Those it excludes are dropped for
    // good: widening the filter later does not bring them back. While InSetup is set the ids stay
    // as they are and AfterUserSetCode does not fire.
    if (!InSetup) SetIdList(idList_);
}

// ------------------------------------------------------------------ the ids

std::string TcsPanelFewCode::GetIdList() { return idList_; }

std::vector<int> TcsPanelFewCode::Ids() const { return idsOf(idList_); }

// Answers whether the record exists and puts its name into Name, which stays untouched when the
// dataset has no such name field. With csTable the search is a locate, so it moves the cursor of
// the host's table.
bool TcsPanelFewCode::findRecord(int Id, std::string& Name) {
    if (TypeDataset == csTable) {
        if (!table_) return false;
        if (!table_->active()) PrepareDataSet();
        if (!table_->locate(GetFieldId(), db::Value(Id))) return false;
        if (db::Field* f = table_->findField(fieldName_)) Name = f->asString();
        return true;
    }
    TqxSqlConnection& conn = ConnectionByName(DatabaseName);
    std::string sql = "SELECT * FROM " + CheckedTableName(conn, TableName) + " WHERE " +
                      CheckedFieldName(conn, TableName, GetFieldId()) + " = :Id";
    // The parentheses keep a filter containing OR from loosening the id condition.
    if (!Trim(filterText_).empty()) sql += " and (" + filterText_ + ")";
    if (!recordQuery_) recordQuery_ = std::make_unique<TcsQuery>();
    // The statement is replaced only when its text or database changed, so the lookups of a whole
    // id list share one query and differ only in the bound Id.
    if (recordQuery_->SqlText() != sql || recordQuery_->DatabaseName() != DatabaseName) {
        recordQuery_->close();
        recordQuery_->SetDatabaseName(DatabaseName);
        recordQuery_->SetSqlText(sql);
    }
    // An open query would go on holding the row of the previous id, so it is closed before the new
    // value is bound.
    recordQuery_->close();
    recordQuery_->ParamByName("Id")->set(Id);
    recordQuery_->open();
    if (recordQuery_->isEmpty()) return false;
    if (db::Field* f = recordQuery_->findField(fieldName_)) Name = f->asString();
    return true;
}

// Rebuilds the id text and the shown names from scratch. With "5,7,9" where 7 is not found, the
// result is ",5,9," and two names. AfterUserSetCode fires at the end in every case, also for an
// empty list or after a logged error.
void TcsPanelFewCode::SetIdList(const std::string& ListIn) {
    // SetFilterText passes idList_ itself, which is cleared below. Without the copy the list would
    // be empty before it is read.
    const std::string List = ListIn;  // may be the id text itself
    setHint(Caption() + "  F2 - вызов справочника");
    edit_->setHint(hint());
    idList_.clear();
    edit_->setText("");
    std::string display;
    IdList found;
    try {
        for (int id : idsOf(List)) {
            std::string name;
            if (!findRecord(id, name)) continue;
            // A record with an empty name is still kept among the ids; it just adds nothing to the
            // text.
            if (!name.empty()) display += name + ", ";
            found.Add(id);
        }
    } catch (const std::exception& e) {
        // After an error the ids found so far are kept, and the failing one and those after it are
        // lost.
        LogErrorToFile(className(), "SetIdList", e.what(), false);
    }
    idList_ = found.Edged();
    if (recordQuery_) recordQuery_->close();
    // Each name was added with a trailing ", ", so the last two bytes are cut.
    if (display.size() >= 2) display.resize(display.size() - 2);
    edit_->setText(display);
    Layout();
    if (AfterUserSetCode) AfterUserSetCode(this);
}

void TcsPanelFewCode::ClearValue() {
    SetFocus();
    SetIdList("");
}

// ------------------------------------------------------------------ keys

void TcsPanelFewCode::EditKeyDown(KeyCode& Key, ShiftState Shift) {
    const ShiftState m = shift::keys(Shift);
    if (Key == vk::F2 && m == shift::None) {
        ChooseDialog();
        Key = 0;
    } else if ((Key == vk::Delete || Key == vk::Back) && m == shift::None) {
        // The length is counted in characters, to compare with the selection: "Хлеб" is 4
        // characters but 8 bytes. Only a fully selected, non-empty text is cleared, since a part
        // of the joined names cannot be matched to an id.
        const int length = Utf8Length(edit_->text());
        if (length > 0 && edit_->selStart() == 0 && edit_->selLength() == length) {
            SetIdList("");
            Key = 0;
        }
    } else if (Key == 'Q' && m == (shift::Ctrl | shift::Shift)) {
        std::vector<std::string> lines = DiagnosticLines();
        ShowInfoMemoLines(lines, name());
        Key = 0;
    }
}

std::vector<std::string> TcsPanelFewCode::DiagnosticLines() const {
    const std::string sep = "\t" + std::string(43, '*') + "\t";
    std::vector<std::string> lines{sep,
                                   "ListId= " + idList_,
                                   sep,
                                   "FieldId= " + UpperCaseRus(GetFieldId()),
                                   "FieldCode= " + UpperCaseRus(fieldCode_),
                                   "FieldName= " + UpperCaseRus(fieldName_),
                                   "FilterText= " + UpperCaseRus(filterText_)};
    // The query exists only after InitQuery has run once, so a panel whose list was never opened
    // shows no statement.
    if (listQuery_) {
        lines.push_back(sep);
        lines.push_back("\tQUERY");
        for (const std::string& l : SplitText(listQuery_->SqlText(), '\n')) lines.push_back(l);
    }
    return lines;
}

// ------------------------------------------------------------------ the list statement

std::string TcsPanelFewCode::currentOrder() const {
    // The order lives in the grid, so without a list window there is none. The grid's single sort
    // field is asked first, then SortFieldNameFew.
    if (list_) {
        std::string s = list_->Grid->GetSortFieldName();
        if (s.empty()) s = list_->Grid->SortFieldNameFew();
        if (!s.empty()) return s;
    }
    return std::string();
}

// Builds the list statement without opening it. The order is the first non-blank of the argument,
// the grid's current order, DefaultOrder and the name field. An error is logged and not passed on,
// so callers must expect listQuery_ to be null or to hold the earlier statement.
void TcsPanelFewCode::InitQuery(const std::string& OrderField, const std::string& SearchText) {
    try {
        TqxSqlConnection& conn = ConnectionByName(DatabaseName);
        const std::string table = CheckedTableName(conn, TableName);
        std::string order = OrderField;
        if (Trim(order).empty()) order = currentOrder();
        if (Trim(order).empty()) order = DefaultOrder;
        if (Trim(order).empty()) order = fieldName_;
        // Every name of the order is checked against the catalogue.
        std::string checkedOrder;
        for (const std::string& part : SplitText(order, ',')) {
            std::string f = Trim(part);
            std::string dir;
            // The part is split at its first blank: "Name desc" gives the field Name and the
            // direction DESC. Any other trailing words, such as "nulls last", are dropped, so only
            // checked names and these two words reach ORDER BY.
            if (size_t blank = f.find(' '); blank != std::string::npos) {
                dir = UpperCaseRus(Trim(f.substr(blank)));
                f = f.substr(0, blank);
                if (dir != "ASC" && dir != "DESC") dir.clear();
            }
            if (f.empty()) continue;
            if (!checkedOrder.empty()) checkedOrder += ",";
            checkedOrder += CheckedFieldName(conn, TableName, f) + (dir.empty() ? "" : " " + dir);
        }

        std::string search = UpperCaseRus(SearchText);
        // The symbol is added only when the text does not already end with it, so the typed text
        // matches as a beginning.
        if (!search.empty() && !(search.size() >= GlobalLikeSymbol.size() && search.compare(search.size() - GlobalLikeSymbol.size(), GlobalLikeSymbol.size(), GlobalLikeSymbol) == 0)) search += GlobalLikeSymbol;
        std::string cond = filterText_;
        // A non-empty pattern means that the statement has a SearchText parameter. It is cleared
        // first because the binding below relies on that.
        searchPattern_.clear();
        if (!search.empty()) {
            // The search goes to the first field of the order, without its direction: with "Code
            // desc,Name" it looks in CODE. Sorting by another column therefore also changes what
            // is searched.
            std::string field = UpperCaseRus(Trim(SplitText(order, ',').front()));
            if (size_t blank = field.find(' '); blank != std::string::npos) field = field.substr(0, blank);
            // A search in a field that is not text searches the name instead.
            bool text = false;
            for (const TCatalogueField& c : CatalogueFields(conn, TableName))
                if (c.Name == field) text = c.CharLength > 0;
            if (!text) field = UpperCaseRus(fieldName_);
            field = CheckedFieldName(conn, TableName, field);
            if (!Trim(cond).empty()) cond += " AND ";
            cond += DoUpperSearch ? " Upper(" + field + ") LIKE CAST(:SearchText AS VARCHAR(250))"
                                  : field + " LIKE CAST(:SearchText AS VARCHAR(250))";
            searchPattern_ = ReplaceSubStr("*", search, GlobalLikeSymbol);
        }
        // className is virtual, so this applies to a descendant of that name. Its records with a
        // negative or null STATUS are left out unless the global switch shows them.
        if (className() == "TShopSprAttrPanelFewCode" && !ShowClosedAttrRecords) {
            if (!Trim(cond).empty()) cond += " AND ";
            cond += " (STATUS >=0) ";
        }
        std::string sql = "SELECT * FROM " + table;
        if (!Trim(cond).empty()) sql += "\nWHERE " + cond;
        if (!checkedOrder.empty()) sql += "\nORDER BY " + checkedOrder;
        if (!listQuery_) listQuery_ = std::make_unique<TcsQuery>();
        // An unchanged statement leaves an open query open. Typing one more letter changes only
        // the bound value and not the text, so a caller that needs the new rows must close and
        // open the query itself.
        if (listQuery_->DatabaseName() != DatabaseName || listQuery_->SqlText() != sql) {
            listQuery_->close();
            listQuery_->SetSqlText(sql);
            listQuery_->SetDatabaseName(DatabaseName);
        }
        if (!searchPattern_.empty()) listQuery_->ParamByName("SearchText")->set(searchPattern_);
        // The text is kept as typed, without the added symbol, for later sorts and the next
        // opening.
        searchText_ = SearchText;
    } catch (const std::exception& e) {
        LogErrorToFile(className(), "InitQuery", e.what(), false);
    }
}

// ------------------------------------------------------------------ choosing

void TcsPanelFewCode::PrepareDataSet() {
    if (TypeDataset != csTable || !table_) return;
    // An index the host has already chosen is left alone.
    if (table_->indexFieldNames().empty()) table_->setIndexFieldNames(!DefaultOrder.empty() ? DefaultOrder : fieldName_);
    if (UpperCaseRus(filterText_) != UpperCaseRus(table_->filter())) {
        // Filtering is switched off while the text is replaced and on again only for a non-empty
        // filter.
        table_->setFiltered(false);
        table_->setFilter(filterText_);
    }
    table_->setFiltered(!filterText_.empty());
    if (!table_->active()) table_->open();
}

void TcsPanelFewCode::ChooseDialog() {
    try {
        runChoice();
    } catch (const std::exception& e) {
        LogErrorToFile(className(), "ChooseDialog", e.what(), false);
    }
    // Fires after a cancelled or failed choice too. An accepted one has already fired it once from
    // SetIdList, so handlers must bear being called twice.
    if (AfterUserSetCode) AfterUserSetCode(this);
    if (TypeDataset == csTable && table_) {
        try {
            // The host's table is left ordered by the code field, whatever order the list used. A
            // failure here is logged and does not disturb the finished choice.
            table_->setIndexFieldNames(fieldCode_);
        } catch (...) {
            LogSwallowedError("the index of a code panel's table");
        }
    }
}

void TcsPanelFewCode::runChoice() {
    SetFocus();
    // The window is created once and reused, so OnListCreated fires a single time, while
    // everything below is set again at each opening.
    if (!list_) {
        list_ = std::make_unique<TFormSprList>(nullptr);
        list_->Form->setCaption(hint());
        list_->Grid->SetFieldIns(GetFieldIns());
        list_->Grid->SetFieldId(GetFieldId());
        if (OnListCreated) OnListCreated(list_.get());
    }
    TFormSprList& list = *list_;
    if (BeforeButtonClick) BeforeButtonClick(this);
    list.Grid->OnSort = [this](db::Field* Field, const std::string&, std::string& ParseSQL, bool& AllowSort) {
        if (TypeDataset != csQuery || !Field) return;
        // A sort rebuilds the statement with the clicked field first and keeps the last search.
        // The grid receives the new text through ParseSQL.
        InitQuery(Field->name(), searchText_);
        ParseSQL = listQuery_ ? listQuery_->SqlText() : ParseSQL;
        AllowSort = true;
    };
    list.SetNameField(fieldName_);
    PrepareDataSet();

    db::DataSet* ds = nullptr;
    if (TypeDataset == csTable) {
        if (!table_) return;
        ds = table_;
    } else {
        InitQuery("", searchText_);
        // InitQuery logs its errors instead of throwing, so a missing query is the sign that
        // nothing can be listed.
        if (!listQuery_) return;
        ds = listQuery_.get();
        list.Search->AfterChange = [this, &list](Component*) {
            const std::string text = list.Search->text();
            InitQuery("", text);
            list.Navigator->Buttons(nbFilterOff1)->setVisible(!text.empty());
            // The statement is often the same after a keystroke, and only closing and opening
            // makes the new pattern take effect.
            listQuery_->close();
            listQuery_->open();
        };
    }
    list.SetDataSet(ds);
    // Each opening lists the table as it is now: records added since the
    // last opening (in another window) are there without a refresh.
    if (TypeDataset != csTable && ds->active()) ds->close();
    if (!ds->active()) ds->open();
    list.SetCodeField(fieldCode_);
    if (list.ContextSearch) list.ContextSearch->FieldName = fieldName_;
    list.TableName = TableName;

    TDBNavigator1* nav = list.Navigator;
    // All three buttons are hidden first, because the window is reused and CanBeEdited may have
    // changed since the last opening.
    for (int b : {nbInsert1, nbDelete1, nbEdit1}) nav->Buttons(b)->setVisible(false);
    if (CanBeEdited) {
        nav->Buttons(nbDelete1)->setVisible(CanDelete);
        nav->Buttons(nbEdit1)->setVisible(CanEdit);
        nav->Buttons(nbInsert1)->setVisible(CanInsert);
        nav->OnBtnDelete = [this](Component* s) {
            if (OnListDelete) OnListDelete(s);
        };
    }

    TcsInsBDBGrid& grid = *list.Grid;
    if (BuildColumns) {
        // The columns are rebuilt at each opening, so any that should outlast it need BuildColumns
        // off.
        grid.ClearColumns();
        TcsColumn* mark = grid.CreateColumn();
        mark->SetFieldName(GetFieldIns());
        mark->setTitle(" ");
        mark->setWidth(16);
        mark->SetReadonly(true);
        mark->setVisible(false);
        // No code column is made when there is no code field or when it is the name field, which
        // would show the same values twice.
        if (!fieldCode_.empty() && UpperCaseRus(fieldCode_) != UpperCaseRus(fieldName_)) {
            TcsColumn* code = grid.CreateColumn();
            code->SetFieldName(fieldCode_);
            code->setTitle("Код");
            code->setTitleAlignment(Alignment::Center);
        }
        TcsColumn* name = grid.CreateColumn();
        name->SetFieldName(fieldName_);
        name->setTitle("Наименование");
        name->setTitleAlignment(Alignment::Center);
        name->setWidth(180);
    }
    grid.SetFieldIns(GetFieldIns());
    grid.SetFieldId(GetFieldId());
    grid.InitMarking();
    TqxInsertRecord& marks = *grid.InsertRecord();
    // The marks of an earlier choice, even a cancelled one, are still in the reused grid. They are
    // removed before the panel's current ids are marked.
    marks.UnmarkAll();
    for (int id : Ids()) marks.DoMarkRecord(id);
    marks.RefreshInsertPanel();

    // The handler stays on the dataset, so reopening it for a search reports to AfterDataSetOpen
    // as well.
    ds->afterOpen = [this](db::DataSet& d) {
        if (AfterDataSetOpen) AfterDataSetOpen(&d);
    };
    AfterListSetup();
    if (TypeDataset == csQuery) {
        // AfterListSetup may have changed the filter or the order. InitQuery closes the query only
        // when the statement became different, and just then it has to be opened again.
        InitQuery("", searchText_);
        if (!listQuery_->active()) listQuery_->open();
    }
    list.Form->setCaption(hint());
    // Steps one row on and back, ending on the row it started from. On the last row next reaches
    // the end, and last returns to that row.
    if (!ds->eof()) {
        ds->next();
        if (ds->eof()) ds->last();
        else ds->prior();
    }
    if (AfterDataSetOpen) AfterDataSetOpen(ds);
    // The grid outlives one choice, so the name is looked for first and not added again at each
    // opening.
    if (std::find(grid.NoSortFields.begin(), grid.NoSortFields.end(), "INS") == grid.NoSortFields.end())
        grid.NoSortFields.push_back("INS");

    // Anything but OK leaves the ids and the shown names unchanged.
    if (list.Execute() != mr::Ok) return;
    // OK without marks takes the current row, so unmarking everything does not clear the choice;
    // that is ClearValue's work. Only an empty list gives an empty result here.
    if (marks.GetMarkedCount() == 0 && ds->active() && !ds->isEmpty())
        if (db::Field* f = ds->findField(GetFieldId()); f && !f->isNull()) marks.DoMarkRecord(int(f->asInteger()));
    IdList chosen;
    for (const std::string& id : marks.Marks()) chosen.Add(IdList::Parse(id));
    // The marks pass through SetIdList like any other list, so each is looked up again under the
    // filter.
    SetIdList(chosen.Joined());
}

// ------------------------------------------------------------------ the choice from fixed texts

bool ChooseFromTextList(const std::string& Caption, const std::vector<std::string>& Items, std::vector<int>& Selected) {
    db::ClientDataSet rows;
    rows.addFieldDef("ID", db::FieldType::Integer);
    rows.addFieldDef("NAME", db::FieldType::String, 250);
    rows.createDataSet();
    // The row id is the position counted from 1, so marks translate directly into item numbers.
    for (size_t i = 0; i < Items.size(); ++i) {
        rows.append();
        rows["ID"].setAsInteger(int(i + 1));
        rows["NAME"].setAsString(Items[i]);
        rows.post();
    }
    rows.first();
    TFormSprList list(nullptr);
    list.Form->setCaption(Caption);
    list.SetNameField("NAME");
    list.SetCodeField("ID");
    list.SetCodeWidth(40);
    list.SetDataSet(&rows);
    TcsInsBDBGrid& grid = *list.Grid;
    grid.SetFieldIns("ID");
    grid.SetFieldId("ID");
    grid.InitMarking();
    TqxInsertRecord& marks = *grid.InsertRecord();
    // Numbers outside the list are ignored: with three items, a Selected of 2 and 5 marks only 2.
    for (int n : Selected)
        if (n > 0 && n <= int(Items.size())) marks.DoMarkRecord(n);
    const bool ok = list.Execute() == mr::Ok;
    if (ok) {
        if (marks.GetMarkedCount() == 0 && !rows.isEmpty()) marks.DoMarkRecord(int(rows["ID"].asInteger()));
        // Selected is replaced only after OK; a cancelled choice leaves the caller's numbers as
        // they were.
        Selected.clear();
        for (const std::string& id : marks.Marks())
            for (int n : idsOf(id)) Selected.push_back(n);
        // Marks need not come in list order, so the numbers are sorted.
        std::sort(Selected.begin(), Selected.end());
    }
    // The window lets go of the local rows before both are destroyed.
    list.SetDataSet(nullptr);
    return ok;
}

void InstallFewCodeListChooser() { SetFewCodeListChooser(ChooseFromTextList); }

// ------------------------------------------------------------------ the check-tree choice

TfrmCheckedList::TfrmCheckedList(Component* owner) : TFormKart(owner) {
    setName("frmCheckedList");
    setBounds(0, 0, 400, 500);
    setPosition(FormPosition::ScreenCenter);
    auto* bottom = add<Panel>("pnlBottom");
    bottom->setBounds(0, 440, 400, 40);
    bottom->setAlign(Align::Bottom);
    bottom->setCaption("");
    BtnOk1 = bottom->add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(200, 6, 90, 27);
    BtnCancel1 = bottom->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(300, 6, 90, 27);
    // Tells the base form which button is its OK button.
    OkButton = BtnOk1;
    StatusBar1 = add<StatusBar>("StatusBar1");
    StatusBar1->setAlign(Align::Bottom);
    DbCheckTree = add<TcsDbTreeView>("DbCheckTree");
    // The tree fills what the bottom-aligned button panel and status bar leave free.
    DbCheckTree->setAlign(Align::Client);
    DbCheckTree->ChecksDisabled = false;
}

bool ShowCheckedListWindow(const CheckedIdsRequest& Request, std::string& Result) {
    TWaitMessage wait;
    wait.ShowMessage("Загрузка списка");
    // The form is owned here and freed on every way out, including an exception while loading.
    std::unique_ptr<TfrmCheckedList> form(app().createForm<TfrmCheckedList>());
    form->setCaption(Request.Caption);
    TcsDbTreeView& tree = *form->DbCheckTree;
    tree.DataBaseName = Request.DatabaseName;
    tree.TableName = Request.TableName;
    tree.FieldId = Request.IdField;
    tree.FieldName = Request.NameField;
    tree.FieldParent = Request.ParentField;
    tree.FieldTypeOper.clear();
    tree.FieldFilter = Request.Filter;
    // Loading comes after all the table, field and filter settings, since they describe what is to
    // be read.
    tree.LoadAndCheckIds(Request.CheckedIds);
    form->setActiveControl(&tree);
    // The wait message has to be gone before the modal window takes over.
    wait.HideMessage();
    if (form->showModal() != mr::Ok) return false;
    // Parsing and joining brings the ticked ids to the plain form without outer commas, such as
    // "5,7", unlike the edged text the panel keeps.
    Result = IdList::Parse(tree.GetCheckedIds()).Joined();
    return true;
}
