/*
 * Shows one record of a table as a code box, a name box and a button that opens a list window, and
 * keeps the record's Id in idValue_. A typed code goes through the code query to an Id; a row
 * picked in the list gives its Id directly. Both end in SetIdValue, which opens the record query,
 * and ShowRecord, which fills the boxes. The list query is separate: InitQuery rebuilds its
 * statement for each sort, search or filter. Statements are built before parameters are set and
 * queries opened. Most event paths log their errors instead of raising them.
 */
#include "ui/grids/csPanelCode.h"
#include "platform/os/TextCase.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/StrProc.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/WindowHelpers.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

using namespace qx::ui;

// When true, InitQuery wraps the searched field in Upper(). The search text is put in upper case
// either way, so with false the comparison is left to the field's own case rules.
bool GlobalUpperSearch = false;
// When false, InitQuery adds STATUS >=0 to the list, but only for a panel whose className() is
// TShopSprAttrPanelCode. The code and Id lookups do not look at it.
bool ShowClosedAttrRecords = true;

namespace {

} // namespace

TcsPanelCode::TcsPanelCode(Component* owner) : TcsCustomPanel(owner) {
    // Setting a size can call resized() before the three parts exist, which is why resized() and
    // layoutParts() test the pointers first.
    setHeight(24);
    setBevelOuter(Bevel::None);
    codeEdit_ = add<TcsTextEdit>("CodeEdit");
    codeEdit_->setBounds(0, 1, 80, 22);
    codeEdit_->setMaxLength(10);
    codeEdit_->OnExit = [this](Component*) { codeExit(); };
    codeEdit_->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) { codeKeyDown(key, shift); };
    nameEdit_ = add<TcsButtonEdit>("NameEdit");
    nameEdit_->setBounds(80, 1, std::max(0, width() - 80 - 23), 22);
    // The name is only shown here: it changes through the record found, never by typing. It is
    // also kept out of the tab order, so the code box is the edit the user tabs to.
    nameEdit_->setReadOnly(true);
    nameEdit_->setTabStop(false);
    nameEdit_->setButtons({EditButton{"", "CS_PANELCODECLEAR", -1, "Очистить поле ввода"}});
    nameEdit_->OnButtonClick = [this](Component*, int) { ClearClick(); };
    listButton_ = add<Button>("ListButton");
    listButton_->setBounds(std::max(0, width() - 23), 1, 22, 22);
    listButton_->setCaption("");
    // The pictures are loaded once for the whole program; a panel may come first.
    LoadCommonBitmaps();
    listButton_->setGlyph("CS_PANELCODE");
    listButton_->OnClick = [this](Component*) { OnButtonClick(); };
    // Takes the global's value at construction; InitQuery reads GlobalUpperSearch itself, so a
    // later change of the global reaches the list statement but not this member.
    DoUpperSearch = GlobalUpperSearch;
    nameEdit_->setText(NoValue);
}

// Any of the three queries may not have been created yet, since they are made on first use, so
// each is tested for null before it is closed.
TcsPanelCode::~TcsPanelCode() {
    for (auto* q : {listQuery_.get(), codeQuery_.get(), recordQuery_.get()})
        if (q && q->active()) q->csClose();
}

// ------------------------------------------------------------------ properties

void TcsPanelCode::SetCodeLength(int Value) {
    // A zero or negative length is ignored, so the box keeps its former limit and width.
    if (Value == codeLength_ || Value <= 0) return;
    codeLength_ = Value;
    const int w = TextWidthOfChars(codeEdit_->displayFont(), Value);
    if (w != codeEdit_->width()) codeEdit_->setWidth(w);
    // The name takes what the code leaves up to the list button.
    layoutParts();
    std::string t = codeEdit_->text();
    // The text is cut in characters, not bytes, so a Cyrillic code is not split inside a letter.
    // With a length of 3, "12345" becomes "123". No lookup runs here; the shortened code is looked
    // up when the box is left, if it differs from lastCode_.
    if (Utf8Length(t) > Value) codeEdit_->setText(SubStr(t, 1, Value));
    codeEdit_->setMaxLength(Value);
}

std::string TcsPanelCode::CodeText() const { return codeEdit_->text(); }

// Acts as if the user had typed the code: the value is cut to the code length, and a changed text
// runs the lookup. The cut comes before the comparison, so an overlong value whose kept part is
// already shown does nothing.
void TcsPanelCode::SetCodeText(std::string Value) {
    if (codeLength_ > 0 && Utf8Length(Value) > codeLength_) Value = SubStr(Value, 1, codeLength_);
    if (Value == codeEdit_->text()) return;
    codeEdit_->setText(Value);
    UserSetCode();
}

std::string TcsPanelCode::EditCodeText() const { return codeEdit_->text(); }
// Changes the box alone, with no lookup and no change of idValue_ or lastCode_. Use SetCodeText
// when the record must follow.
void TcsPanelCode::SetEditCodeText(const std::string& Value) {
    if (codeEdit_->text() != Value) codeEdit_->setText(Value);
}
std::string TcsPanelCode::EditNameText() const { return nameEdit_->text(); }
void TcsPanelCode::SetEditNameText(const std::string& Value) {
    if (nameEdit_->text() != Value) nameEdit_->setText(Value);
}

// Kept in upper case because OnButtonClick compares it directly with "ID" and with the upper-cased
// sort field.
void TcsPanelCode::SetFieldCode(std::string_view Value) { fieldCode_ = UpperCaseRus(Value); }
void TcsPanelCode::SetFieldName(std::string_view Value) { fieldName_ = qx::os::upperLatin(Value); }

void TcsPanelCode::SetFilterText(const std::string& Value) {
    // During setup the filter is only stored, as the table and field names may not be set yet; no
    // statement is built from it at this point.
    if (InSetup) {
        filterText_ = Value;
        return;
    }
    if (Value == filterText_) return;
    filterText_ = Value;
    // The list statement is rebuilt without search text. The shown record is then read again under
    // the new filter, and if it no longer passes, ShowRecord resets the panel to Id 0.
    if (TypeDataset == csQuery) InitQuery(listSortField(), "");
    if (recordQuery_ && recordQuery_->active()) RefreshRecord();
}

// This filter narrows the code and Id lookups only; InitQuery does not add it, so the list may
// show records that a typed code will not find.
void TcsPanelCode::SetFilterTextOneRecord(const std::string& Value) {
    if (Value == filterTextOneRecord_) return;
    filterTextOneRecord_ = Value;
    if (recordQuery_ && recordQuery_->active()) {
        // Closed first so that setLookupSql does not reopen the query by itself when the statement
        // changes; it is opened once below, with the current Id.
        recordQuery_->close();
        InitLookupQueries(false);
        recordQuery_->ParamByName("Id")->set(idValue_);
        recordQuery_->open();
        InitLookupQueries(true);
    }
}

// ------------------------------------------------------------------ statements

void TcsPanelCode::InitQuery(const std::string& SortField, const std::string& SearchText) {
    // Without a database, table or name field there is nothing to build, and listQuery_ may stay
    // null; OnButtonClick checks for that afterwards.
    if (DatabaseName.empty() || TableName.empty() || fieldName_.empty()) return;
    try {
        TqxSqlConnection& conn = ConnectionByName(DatabaseName);
        const std::string table = CheckedTableName(conn, TableName);
        std::string sort = SortField;
        if (TFormSprList* list = listForm_.get()) {
            // Once the list window exists, UserDefaultOrder beats even the field passed in. After
            // it come the passed field, the grid's sort field, the first entry of SortFieldList,
            // DefaultOrder and at last the name field.
            if (!UserDefaultOrder.empty()) sort = UserDefaultOrder;
            if (sort.empty()) sort = list->Grid->GetSortFieldName();
            if (sort.empty() && !list->Grid->SortFieldList.empty()) sort = list->Grid->SortFieldList.front();
            list->Form->setCaption(Caption());
        }
        if (sort.empty()) sort = DefaultOrder;
        std::string search = UpperCaseRus(SearchText);
        std::string f = UpperCaseRus(!sort.empty() ? sort : !DefaultOrder.empty() ? DefaultOrder : fieldName_);
        // The catalogue says whether the order field is text and how long it is.
        const std::vector<TCatalogueField> fields = CatalogueFields(conn, TableName);
        auto fieldOf = [&](const std::string& name) -> const TCatalogueField* {
            for (const TCatalogueField& c : fields)
                if (UpperCaseRus(c.Name) == UpperCaseRus(name)) return &c;
            return nullptr;
        };
        const TCatalogueField* of = fieldOf(f);
        if (!of) throw std::invalid_argument("no field " + f + " in " + TableName);
        // The order field is also the one searched with LIKE, so it has to be text. A field with
        // no character length, such as a number, gives way to the name field for both sorting and
        // searching.
        if (of->CharLength == 0) {
            f = UpperCaseRus(fieldName_);
            of = fieldOf(f);
            if (!of) throw std::invalid_argument("no field " + f + " in " + TableName);
        }
        const int n = of->CharLength;
        // Keeps the pattern within the field's length while still ending in the wildcard. For a
        // field of 5 characters, "ABCDEF" plus the symbol is cut to "ABCD" plus the symbol.
        if (n > 0 && Utf8Length(search) >= n) search = SubStr(search, 1, n - 1) + GlobalLikeSymbol;
        f = CheckedFieldName(conn, TableName, f);

        std::string cond;
        // The brackets hold the filter together: an OR inside it would otherwise combine wrongly
        // with the conditions joined by AND below.
        if (!Trim(filterText_).empty()) cond = "(" + filterText_ + ")";
        const bool searching = !search.empty() && !f.empty();
        if (searching) {
            if (!cond.empty()) cond += " AND ";
            cond += GlobalUpperSearch ? " Upper(" + f + ") LIKE CAST(:SearchText AS VARCHAR(250))"
                                      : f + " LIKE CAST(:SearchText AS VARCHAR(250))";
        }
        if (!ShowClosedAttrRecords && className() == "TShopSprAttrPanelCode") {
            if (!cond.empty()) cond += " AND ";
            cond += " (STATUS >=0) ";
        }
        std::string sql = "SELECT * FROM " + table;
        if (!cond.empty()) sql += "\nWHERE (" + cond + ")";
        if (!f.empty()) sql += "\nORDER BY " + f;
        TSqlParamValues params;
        // The search text travels as a parameter, so quotes in it do not disturb the statement. An
        // asterisk in it is replaced by GlobalLikeSymbol.
        if (searching) params.push_back({"SearchText", qx::db::Value(ReplaceSubStr("*", search, GlobalLikeSymbol))});
        SetListStatement(sql, params);
    } catch (const std::exception& e) {
        // A failure is logged and not passed on. If it came before SetListStatement, the list
        // query still holds its previous statement.
        LogErrorToFile(className(), "InitQuery", e.what(), false);
    }
}

// Gives the list query its statement and values without opening it. An unchanged statement with
// unchanged values leaves an open query open; in the other cases the query ends up closed and the
// caller has to open it.
void TcsPanelCode::SetListStatement(const std::string& Sql, const TSqlParamValues& Params) {
    auto setParams = [&] {
        for (const auto& [name, value] : Params)
            if (qx::db::Param* p = listQuery_->ParamByName(name)) p->set(value);
    };
    if (listQuery_ && listQuery_->DatabaseName() == DatabaseName && listQuery_->SqlText() == Sql &&
        !listQuery_->emptied()) {
        // The same statement with other values reads again.
        bool same = true;
        for (const auto& [name, value] : Params) {
            qx::db::Param* p = listQuery_->ParamByName(name);
            // A value counts as the same only if both are null or both are not, and their texts
            // match. The null test is needed because a null and an empty string can read as the
            // same text.
            same = same && p && p->value.isNull() == value.isNull() && p->value.asString() == value.asString();
        }
        if (!same) {
            listQuery_->close();
            setParams();
        }
        return;
    }
    if (!listQuery_) {
        listQuery_ = std::make_unique<TcsQuery>();
        // The handler looks up OnListAfterOpen at each opening, so a host may set or replace it
        // after the query was made.
        listQuery_->afterOpen = [this](qx::db::DataSet& ds) {
            if (OnListAfterOpen) OnListAfterOpen(ds);
        };
    }
    listQuery_->close();
    listQuery_->SetSqlText(Sql);
    listQuery_->SetDatabaseName(DatabaseName);
    setParams();
}

// Changes a lookup statement while keeping its parameter value and its open state. The value has
// to be saved before the text is replaced, since the new text brings its own parameters. The same
// text returns at once and leaves the query untouched.
void TcsPanelCode::setLookupSql(std::unique_ptr<TcsQuery>& q, const std::string& sql, bool forCode) {
    if (!q) {
        q = std::make_unique<TcsQuery>();
        q->SetDatabaseName(DatabaseName);
    }
    if (q->SqlText() == sql) return;
    qx::db::Value saved = qx::db::Value::null();
    const char* param = forCode ? "Code" : "Id";
    if (qx::db::Param* p = q->ParamByName(param)) saved = p->value;
    else if (!forCode) saved = -1;
    const bool wasOpen = q->active();
    q->close();
    q->SetSqlText(sql);
    if (qx::db::Param* p = q->ParamByName(param)) p->set(saved);
    if (wasOpen) q->open();
}

// Builds the lookup by code or by Id. A ready statement in codeSql_ or idSql_ replaces the
// generated one, but the filters are still appended as " AND (...)", so it must end inside a WHERE
// condition and contain :Code or :Id. Errors go to the caller.
void TcsPanelCode::InitLookupQueries(bool ForCode) {
    TqxSqlConnection& conn = ConnectionByName(DatabaseName);
    std::string sql;
    if (ForCode) {
        sql = !codeSql_.empty() ? codeSql_
                                : "SELECT * FROM " + CheckedTableName(conn, TableName) + " WHERE " +
                                      CheckedFieldName(conn, TableName, fieldCode_) + " = :Code";
        if (!filterText_.empty()) sql += " AND (" + filterText_ + ")";
    } else {
        sql = !idSql_.empty() ? idSql_
                              : "SELECT * FROM " + CheckedTableName(conn, TableName) + " WHERE " +
                                    CheckedFieldName(conn, TableName, FieldId()) + " = :Id";
        if (!Trim(filterText_).empty()) sql += " AND (" + filterText_ + ")";
    }
    if (!filterTextOneRecord_.empty()) sql += " AND (" + filterTextOneRecord_ + ")";
    setLookupSql(ForCode ? codeQuery_ : recordQuery_, sql, ForCode);
}

// ------------------------------------------------------------------ typed code and positioning

void TcsPanelCode::UserSetCode() {
    if (BeforeUserSetCode) BeforeUserSetCode(this);
    AfterSetCodeQuery();
}

// Turns the typed code into a record. Code "A5" is looked up in the code query; if the first row
// found has Id 7, SetIdValue(7) opens that record and ShowRecord fills the boxes. An empty or
// unknown code leads to SetIdValue(0).
void TcsPanelCode::AfterSetCodeQuery() {
    try {
        if (!recordQuery_) InitLookupQueries(false);
        // A copy is needed because SetIdValue can empty the code box, while the blank test below
        // still has to see what was typed.
        const std::string code = codeEdit_->text();
        bool same = false;
        // When the open record already has this code, both the lookup and the change event are
        // skipped.
        if (recordQuery_->active() && !recordQuery_->isEmpty()) {
            if (qx::db::Field* f = recordQuery_->findField(fieldCode_)) same = f->asString() == code;
        }
        if (!same) {
            InitLookupQueries(true);
            if (!code.empty()) {
                codeQuery_->close();
                codeQuery_->ParamByName("Code")->set(code);
                codeQuery_->open();
                if (codeQuery_->isEmpty()) {
                    SetIdValue(0);
                    nameEdit_->setText(NoValue);
                } else {
                    SetIdValue(int(codeQuery_->fieldByName(FieldId()).asInteger()));
                    nameEdit_->setEnabled(true);
                }
            } else {
                SetIdValue(0);
                nameEdit_->setText(NoValue);
            }
        }
        bool blank = true;
        // Characters below 33 are spaces and control characters, so a code made only of them
        // counts as blank, as does an empty one.
        for (unsigned char c : code) blank = blank && c < 33;
        if (blank) nameEdit_->setText(NoValue);
    } catch (const std::exception& e) {
        nameEdit_->setText(NoValue);
        LogErrorToFile(className(), "AfterSetCodeQuery", e.what(), false);
    }
}

// Moves the panel to a record by Id and raises AfterUserSetCode if the Id differs from the one
// held. For an Id that is not found, ShowRecord sets idValue_ to 0, yet the event still comes:
// going from 7 to a missing 15 ends at 0 with the event raised.
void TcsPanelCode::SetIdValue(int Id) {
    try {
        // The record shown is shown again only while its query is open: a
        // panel kept across a reconnection holds a closed one and reads it anew.
        if (Id == idValue_ && recordQuery_ && recordQuery_->active()) {
            ShowRecord();
            return;
        }
        bool onIt = false;
        if (recordQuery_ && recordQuery_->active() && !recordQuery_->isEmpty())
            onIt = recordQuery_->fieldByName(FieldId()).asInteger() == Id;
        if (!onIt) {
            InitLookupQueries(false);
            recordQuery_->close();
            recordQuery_->ParamByName("Id")->set(Id);
            recordQuery_->open();
        }
        // Must be worked out before ShowRecord, which overwrites idValue_.
        const bool changed = Id != idValue_;
        ShowRecord();
        if (changed && AfterUserSetCode) AfterUserSetCode(this);
    } catch (const std::exception& e) {
        LogErrorToFile(className(), "SetIdValue", e.what(), false);
    }
}

void TcsPanelCode::ShowRecord() {
    if (!recordQuery_ || !recordQuery_->active() || recordQuery_->isEmpty()) {
        idValue_ = 0;
        // With isSimpleCode the code is allowed to match no record: the typed texts stay and
        // become the last known ones, so codeExit does not look the same code up again. Otherwise
        // both boxes are reset.
        if (isSimpleCode) {
            lastCode_ = codeEdit_->text();
            lastName_ = nameEdit_->text();
            nameEdit_->setEnabled(true);
        } else {
            codeEdit_->setText("");
            lastCode_.clear();
            lastName_.clear();
            nameEdit_->setText(NoValue);
        }
        return;
    }
    nameEdit_->setEnabled(true);
    idValue_ = int(recordQuery_->fieldByName(FieldId()).asInteger());
    // lastCode_ is what codeExit compares with, so it is set together with the box; leaving the
    // box unchanged then starts no lookup.
    lastCode_ = recordQuery_->fieldByName(fieldCode_).asString();
    codeEdit_->setText(lastCode_);
    lastName_ = fieldName_.empty() ? std::string() : recordQuery_->fieldByName(fieldName_).asString();
    nameEdit_->setText(lastName_);
}

void TcsPanelCode::RefreshRecord() {
    if (!recordQuery_ || !recordQuery_->active()) return;
    // Closing first lets InitLookupQueries change the statement without reopening it. If the
    // filters now exclude the record, ShowRecord sets the Id to 0. AfterUserSetCode is not raised
    // here.
    recordQuery_->close();
    InitLookupQueries(false);
    recordQuery_->ParamByName("Id")->set(idValue_);
    recordQuery_->open();
    InitLookupQueries(true);
    ShowRecord();
}

// Returns the record query standing on idValue_, reopening it if it is closed, empty or on another
// record. The panel keeps ownership, and the result can be empty when no record has that Id.
// Errors reach the caller.
TcsQuery* TcsPanelCode::GetSelectedRecord() {
    if (!recordQuery_) InitLookupQueries(false);
    if (recordQuery_->active() && !recordQuery_->isEmpty() &&
        recordQuery_->fieldByName(FieldId()).asInteger() == idValue_)
        return recordQuery_.get();
    recordQuery_->close();
    recordQuery_->ParamByName("Id")->set(idValue_);
    recordQuery_->open();
    return recordQuery_.get();
}

void TcsPanelCode::ClearClick() {
    // In this mode ShowRecord keeps whatever the boxes hold, so they have to be emptied before
    // SetIdValue(0).
    if (isSimpleCode) {
        codeEdit_->setText("");
        nameEdit_->setText("");
        lastCode_.clear();
        lastName_.clear();
    }
    SetIdValue(0);
}

void TcsPanelCode::codeExit() {
    if (codeEdit_->text() != lastCode_) UserSetCode();
}

void TcsPanelCode::codeKeyDown(KeyCode& key, ShiftState shift) {
    const ShiftState m = shift::keys(shift);
    if (key == vk::F2 && m == shift::None) {
        listButton_->click();
        key = 0;
    } else if (key == vk::Return && m == shift::None) {
        // Enter only raises the two events, with the code box as sender instead of the panel, and
        // leaves the key unconsumed. The lookup itself runs from codeExit when the focus leaves
        // the box.
        if (BeforeUserSetCode) BeforeUserSetCode(codeEdit_);
        if (AfterUserSetCode) AfterUserSetCode(codeEdit_);
    } else if (key == 'Q' && m == (shift::Ctrl | shift::Shift)) {
        // The statements behind the panel are for support staff only.
        if (CanShowGridDataInfo) {
            std::vector<std::string> lines = DiagnosticLines();
            ShowInfoMemoLines(lines, name());
        }
        key = 0;
    }
}

std::vector<std::string> TcsPanelCode::DiagnosticLines() const {
    const std::string sep = "\t" + std::string(43, '*') + "\t";
    std::vector<std::string> lines{sep,
                                   "Id= " + std::to_string(idValue_),
                                   "Code= " + codeEdit_->text(),
                                   sep,
                                   "TableName= " + UpperCaseRus(TableName),
                                   "FieldId= " + UpperCaseRus(FieldId()),
                                   "FieldCode= " + UpperCaseRus(fieldCode_),
                                   "FieldName= " + UpperCaseRus(fieldName_),
                                   "FilterText= " + UpperCaseRus(filterText_)};
    // Queries not created yet are left out, so a panel that has looked nothing up lists only its
    // settings.
    for (const TcsQuery* q : {recordQuery_.get(), codeQuery_.get()}) {
        if (!q) continue;
        lines.push_back(sep);
        for (const std::string& l : SplitText(q->SqlText(), '\n')) lines.push_back(l);
    }
    if (listQuery_) {
        lines.push_back(sep);
        lines.push_back("\tQUERY");
        for (const std::string& l : SplitText(listQuery_->SqlText(), '\n')) lines.push_back(l);
    }
    return lines;
}

// ------------------------------------------------------------------ enabling, layout, hint

void TcsPanelCode::SetEnabled(bool Value) {
    if (Value == enabled_) return;
    enabled_ = Value;
    for (Control* c : std::initializer_list<Control*>{codeEdit_, nameEdit_, listButton_}) c->setEnabled(Value);
}

void TcsPanelCode::UpdateHint() {
    const std::string h = Caption() + "  F2 - вызов справочника";
    setHint(h);
    codeEdit_->setHint(h);
}

void TcsPanelCode::resized() {
    TcsCustomPanel::resized();
    if (!codeEdit_ || !nameEdit_ || !listButton_) return;  // still being built
    UpdateHint();
    layoutParts();
}

// Shares the width between code, name and button. At width 200 with a code of 80 and a button of
// 22, the name gets 200-80-22-1 = 97 and the button stands at 177. At width 120 only 17 would
// remain, below the minimum of 20, so the name is hidden and the code widens to 97.
void TcsPanelCode::layoutParts() {
    if (!codeEdit_ || !nameEdit_ || !listButton_) return;  // still being built
    const int button = listButton_->width();
    if (codeEdit_->width() > width() - button - 1) codeEdit_->setWidth(std::max(0, width() - button - 1));
    const int room = width() - codeEdit_->width() - button - 1;
    // The name is also hidden when it is the same field as the code or has no field. Without a
    // code field it is shown whatever the room.
    const bool showName = (room >= 20 && fieldCode_ != fieldName_ && !fieldName_.empty()) || fieldCode_.empty();
    if (showName) {
        nameEdit_->setVisible(true);
        nameEdit_->setBounds(codeEdit_->width(), nameEdit_->top(), std::max(0, room), nameEdit_->height());
    } else {
        nameEdit_->setVisible(false);
        codeEdit_->setWidth(std::max(0, width() - button - 1));
    }
    listButton_->setLeft(std::max(0, width() - button - 1));
}

// ------------------------------------------------------------------ the list window

TFormSprList* TcsPanelCode::CreateListForm() {
    auto* list = new TFormSprList(this);
    std::string name = this->name() + "_FORM";
    // The owner's name goes in front, so panels of the same name on different forms get different
    // window names: "Orders" and "pnlStore" give "Orders_pnlStore_FORM".
    if (Component* o = owner(); o && !o->name().empty()) name = o->name() + "_" + name;
    list->setName(name);
    list->Form->setCaption(Caption());
    list->Search->AfterChange = [this](Component* sender) { SearchTextChanged(sender); };
    // Stored before the event, so a host handler that calls back into the panel already finds the
    // window.
    listForm_ = list;
    if (OnListFormCreated) OnListFormCreated(list);
    return list;
}

std::string TcsPanelCode::listSortField() const {
    if (TFormSprList* list = listForm_.get()) {
        std::string f = list->Grid->GetSortFieldName();
        if (!f.empty()) return f;
    }
    return DefaultOrder;
}

// Gives the search as "begins with": the text followed by GlobalLikeSymbol. An empty box returns
// an empty string without the symbol, so InitQuery adds no search condition.
std::string TcsPanelCode::listSearchText() const {
    TFormSprList* list = listForm_.get();
    if (!list || list->Search->text().empty()) return {};
    return list->Search->text() + GlobalLikeSymbol;
}

void TcsPanelCode::PrepareQueries() {
    if (!listQuery_) InitQuery(DefaultOrder, "");
    InitLookupQueries(true);
}

void TcsPanelCode::OnButtonClick() {
    try {
        if (canFocus()) setFocus();
        if (OpenPickList) {
            if (BeforeButtonClick) BeforeButtonClick(this);
            // A true result means the hook has dealt with the click, and the panel's own list
            // window is not used.
            if (OpenPickList(*this)) return;
        }
        TFormSprList* list = listForm_ ? listForm_.get() : CreateListForm();
        list->Form->setCaption(Caption());
        InitQuery("", "");
        if (!listQuery_ || TableName.empty() || fieldName_.empty())
            throw std::runtime_error("the panel names no table or name field");
        if (BeforeButtonClick) BeforeButtonClick(this);
        TcsInsBDBGrid* grid = list->Grid;
        grid->OnSort = [this](qx::db::Field* f, const std::string& oldSql, std::string& newSql, bool& allow) {
            ListSort(f, oldSql, newSql, allow);
        };
        if (UpperCaseRus(fieldCode_) == UpperCaseRus(fieldName_) && grid->ColumnCount() > 1) grid->Columns(1)->free();
        list->TableName = TableName;
        list->SetNameField(fieldName_);
        if (list->Search->text().empty() && !list->PendingSearchText.empty()) {
            list->Search->setText(list->PendingSearchText);
            list->PendingSearchText.clear();
        }
        // Built again because BeforeButtonClick may have changed the filter or order, and the
        // pending search text has only now reached the box.
        InitQuery(listSortField(), listSearchText());
        list->SetDataSet(listQuery_.get());
        list->Search->Query = listQuery_.get();
        if (!listQuery_->active()) listQuery_->open();
        list->Search->AfterChange = [this](Component* sender) { SearchTextChanged(sender); };
        list->ContextSearch->AfterChange = [this](Component* sender) { ContextSearchChanged(sender); };
        list->SetCodeField(fieldCode_);
        list->SetCodeWidth(codeEdit_->width());
        list->ContextSearch->FieldName = fieldName_;
        ButtonClick();
        qx::db::DataSet* ds = list->DataSource.dataSet();
        if (ds && !ds->active()) ds->open();
        if (ds && OnListAfterOpen) OnListAfterOpen(*ds);

        // Opened on a chosen record: the list starts filtered by the first
        // word of what identifies the record, standing on it.
        const std::string code = codeEdit_->text();
        qx::db::Field* listCode = ds ? ds->findField(fieldCode_) : nullptr;
        const std::string shownName = nameEdit_->text();
        // Runs only if the list does not already stand on the chosen code. A shown name that is
        // empty or starts with "(" skips it too.
        if (TypeDataset == csQuery && ds && listCode && listCode->asString() != code && !shownName.empty() &&
            shownName[0] != '(') {
            std::string start;
            TcsQuery* rec = GetSelectedRecord();
            if (!grid->SearchFieldName.empty() && rec->findField(grid->SearchFieldName))
                start = rec->fieldByName(grid->SearchFieldName).asString();
            else if (UpperCaseRus(grid->GetSortFieldName()) == fieldCode_)
                start = code;
            else if (!DefaultOrder.empty() && rec->findField(DefaultOrder))
                start = rec->fieldByName(DefaultOrder).asString();
            else
                start = shownName;
            // The search for a space starts at the second character, so a leading space does not
            // produce an empty filter. "Main store" gives "Main".
            if (size_t sp = start.find(' ', 1); sp != std::string::npos) start = start.substr(0, sp);
            list->Search->setText(start);
            list->Search->EndSearch();
            InitQuery(listSortField(), listSearchText());
            ds = list->DataSource.dataSet();
            if (!ds->active()) ds->open();
            // When the code field is the ID itself, a blank code is looked for as 0. If the row is
            // not found, the list stands on its first record.
            const std::string key = fieldCode_ == "ID" && Trim(code).empty() ? "0" : code;
            if (!ds->locate(fieldCode_, qx::db::Value(key))) ds->first();
            list->Navigator->Buttons(nbFilterOff1)->setVisible(!list->Search->text().empty());
        }
        if (code.empty() && ds) ds->first();

        if (list->Execute() == mr::Ok) {
            ds = list->DataSource.dataSet();
            if (!ds || ds->isEmpty()) return;
            const int id = int(ds->fieldByName(FieldId()).asInteger());
            // Choosing the same record again would make SetIdValue just show the data already
            // read, so the query is refreshed first to pick up edits made meanwhile.
            if (id == idValue_ && recordQuery_ && recordQuery_->active()) RefreshDataSet(*recordQuery_);
            SetIdValue(id);
        }
    } catch (const std::exception& e) {
        LogErrorToFile(className(), "OnButtonClick", e.what(), false);
    }
}

// Serves both search boxes, so the text is taken from the sender and not from list->Search. A
// changed search leaves the list query closed; it is reopened here only while the window is
// visible.
void TcsPanelCode::SearchTextChanged(Component* Sender) {
    TFormSprList* list = listForm_.get();
    auto* edit = dynamic_cast<Control*>(Sender);
    const std::string text = edit ? edit->text() : std::string();
    InitQuery(listSortField(), text.empty() ? std::string() : text + GlobalLikeSymbol);
    if (!list) return;
    list->Navigator->Buttons(nbFilterOff1)->setVisible(!text.empty());
    if (list->Form->visible() && listQuery_ && !listQuery_->active()) listQuery_->open();
}

void TcsPanelCode::ContextSearchChanged(Component* Sender) {
    TFormSprList* list = listForm_.get();
    auto* edit = dynamic_cast<Control*>(Sender);
    if (!list || !edit) return;
    const std::string text = edit->text();
    if (!text.empty()) {
        // A symbol in front, with the one SearchTextChanged adds behind, turns the search into
        // "contains". The test on the next line stops the context box from gaining another leading
        // symbol at each call.
        list->Search->setText(GlobalLikeSymbol + text);
        if (text.rfind(GlobalLikeSymbol, 0) != 0) edit->setText(GlobalLikeSymbol + text);
    } else {
        list->Search->setText("");
    }
    SearchTextChanged(edit);
    try {
        if (list->Grid->canFocus()) list->Grid->setFocus();
    } catch (...) {
        // A grid that cannot take the focus (not shown yet) leaves it where it is.
    }
}

// Lets the grid sort through the panel's own statement, so filter and search are kept. The first
// field of SortFieldList is preferred, and NewSQL receives the text that InitQuery has put into
// the list query.
void TcsPanelCode::ListSort(qx::db::Field*, const std::string&, std::string& NewSQL, bool&) {
    TFormSprList* list = listForm_.get();
    std::string sort = list && !list->Grid->SortFieldList.empty() ? list->Grid->SortFieldList.front()
                                                                  : listSortField();
    InitQuery(sort, listSearchText());
    if (listQuery_) NewSQL = listQuery_->SqlText();
}
