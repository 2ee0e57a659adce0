/*
 * Turns the definition of one analytic reference into a SELECT, a set of grid columns and a modal
 * pick list with record commands. SetIdTypeSpr loads the user-field lists and the table of sort
 * names, BuildQuery makes the statement from them, and afterOpen formats the fields of the opened
 * query. Searching, sorting and reloading after a command go back through BuildQuery, so the
 * statement is put together in one place. AliasPrefix, FieldIns and SaldoKind have to be set
 * before SetIdTypeSpr, because the columns are built there, once per change of reference. Execute
 * works out the user's rights anew and keeps the refusals in locked_, which the commands consult
 * before they act.
 */
#include "references/CommonSprPick.h"

#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ModifySettingU.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/AppExceptionHandler.h"
#include "platform/os/NameValue.h"
#include "platform/db/SqlText.h"
#include "references/AnyTablePick.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"
#include "users/User.h"

#include <algorithm>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Whole-line comparison without regard to case; both sides are folded, so a field name may be
// spelled differently in the definition and in the grid.
bool inLines(const std::vector<std::string>& Lines, std::string_view Text) {
    const std::string u = UpperCaseRus(Text);
    return std::any_of(Lines.begin(), Lines.end(), [&](const std::string& l) { return UpperCaseRus(l) == u; });
}

// For paths that cannot go on without the main object: they get an exception instead of a null
// pointer. Code that can do without it tests MainShop itself.
TShop& theShop() {
    if (!MainShop) throw std::runtime_error("Нет главного объекта программы");
    return *MainShop;
}

// The wildcard that stands for "*" in typed text; "%" serves while there is no main object or its
// own symbol is empty.
std::string likeSymbol() {
    return MainShop && !MainShop->LikeSymbol.empty() ? MainShop->LikeSymbol : std::string("%");
}

} // namespace

// The function-local static is built on first use, so the hook can be installed from any start-up
// code without regard to initialization order. Until then it is an empty function, which callers
// have to test before calling.
TCommonSprCardHook& CommonSprCardHook() {
    static TCommonSprCardHook hook;
    return hook;
}

TShopCommonSprForm::TShopCommonSprForm(Component* owner) : TFormSprList(owner, true) {
    TableName = "CommonSpr";
    SetNameField("Name");
    SetCodeField("Code");
    Grid->ClearColumns();
    Grid->setShowGroupBox(true);
}

// listQuery_ is a member of this class and dies before the base class part that holds DataSource,
// so the link is cut first; otherwise DataSource would point to a destroyed query for a while.
TShopCommonSprForm::~TShopCommonSprForm() { DataSource.setDataSet(nullptr); }

// The order matters: the field lists first, then the sort replacements made from them, then the
// statement that reads both, and last the columns.
void TShopCommonSprForm::SetIdTypeSpr(int Id) {
    if (Id == idTypeSpr_) return;
    idTypeSpr_ = Id;
    // The form is reused for one reference after another, so nothing of the previous one's fields
    // may stay in the lists.
    for (TUserFieldStrings* l : {&SelectList, &DependentFields, &RefLinks, &NumberFormats, &YesNoFields, &ListFields,
                                 &LookupAliases, &ListValues, &SqlTypes, &AdditionTables})
        l->clear();
    LoadUserFieldsInfo(&SelectList, nullptr, &DependentFields, &NumberFormats, &YesNoFields, &ListFields, &ListValues,
                       &RefLinks, "CommonSpr", Id, {}, &SqlTypes, &AdditionTables, AliasPrefix, true, &HasYesNoFields);
    // Maps the column names the grid knows to SQL expressions. With the default prefix the keys
    // "Name" and ".Name" both give CommonSpr_Name=Spr_CommonSpr.Name, while a key of an addition
    // table such as "EXTRA.Color" gives EXTRA_Color=EXTRA.Color.
    std::vector<std::string>& replaces = Grid->SortFieldReplaces;
    replaces.clear();
    for (const std::string& e : SelectList) {
        const std::string key = qx::os::nameOf(e);
        const size_t dot = key.find('.');
        if (dot == std::string::npos || dot == 0)
            replaces.push_back(AliasPrefix + (dot == 0 ? key.substr(1) : key) + "=Spr_CommonSpr." +
                               (dot == 0 ? key.substr(1) : key));
        else
            replaces.push_back(ReplaceSubStr(".", key, "_") + "=" + key);
    }
    // Id and Status are in every statement under these fixed aliases, so they can be sorted by
    // even when no user field names them.
    replaces.push_back("CommonSpr_Id=Spr_CommonSpr.Id");
    replaces.push_back("CommonSpr_Status=Spr_CommonSpr.Status");
    // The default sort and search run over the name (and the code) of the
    // record even when no user field shows them.
    if (NameValue(replaces, AliasPrefix + "Name").empty()) replaces.push_back(AliasPrefix + "Name=Spr_CommonSpr.Name");
    if (NameValue(replaces, AliasPrefix + "Code").empty()) replaces.push_back(AliasPrefix + "Code=Spr_CommonSpr.Code");
    BuildLookupSortReplaces(RefLinks, LookupAliases, "SPR_COMMONSPR", &DependentFields, "", replaces);
    BuildQuery();
    // Set before MakeColumns, which loads the user's stored layout for the grid.
    Grid->GridOwnerName = "ComSprForm_ID_TYPE_" + std::to_string(Id);
    MakeColumns();
}

// Builds the text and the parameters from the current search, sort and filters and hands them to
// PreparePickQuery; the callers that need rows call openQuery afterwards.
void TShopCommonSprForm::BuildQuery() {
    // The statement names the table Spr_CommonSpr, but field lengths are looked up under the real
    // table name. SetIdTypeSpr empties LookupAliases, so the pair is put in at each build.
    SetNameValue(LookupAliases, "SPR_COMMONSPR", "COMMONSPR");
    const std::string like = likeSymbol();
    // Folded as the column is, so that lower-case typing finds its records.
    SearchText = UpperCaseRus(ReplaceSubStr("*", Search->text(), like));
    // Makes the search a prefix search: with "%" as the symbol, "iva" becomes "IVA%", and "iva*"
    // also gives "IVA%" because a symbol already at the end is not doubled.
    if (!SearchText.empty() && (SearchText.size() < like.size() ||
                                SearchText.substr(SearchText.size() - like.size()) != like))
        SearchText += like;

    // The opener's order wins over the grid's own sort, and the name is the last resort, so ORDER
    // BY always has something to sort by.
    std::string sort = UserDefaultOrder;
    if (Trim(sort).empty()) sort = Grid->SortFieldNameFew();
    if (Trim(sort).empty()) sort = AliasPrefix + "Name";

    // The search column: the first string column of the grid's sort.
    Grid->SearchFieldName.clear();
    Search->LikeFieldName.clear();
    std::string searchColumn;
    for (const std::string& raw : Grid->SortFieldList) {
        std::string field = Trim(raw);
        if (field.empty()) continue;
        // A descending sort column carries " DESC", which is not part of the field name:
        // "CommonSpr_Name DESC" is looked up as "CommonSpr_Name". The size test keeps a bare
        // suffix from becoming an empty name.
        if (const std::string u = UpperCaseRus(field); u.size() > 5 && u.substr(u.size() - 5) == " DESC")
            field = Trim(field.substr(0, field.size() - 5));
        Search->LikeFieldName = UpperCaseRus(field);
        // Traced for CommonSpr_Name: it expands to Spr_CommonSpr.Name, the part before the dot
        // becomes SPR_COMMONSPR, the alias list turns that into COMMONSPR, and the length of its
        // Name field is asked for. A column whose length is not found is passed over and the next
        // sort column is tried.
        const std::string expanded = Trim(ExpandPickSort(*Grid, field));
        const size_t dot = expanded.find('.');
        int length = 0;
        if (dot != std::string::npos && dot >= 1) {
            std::string table = UpperCaseRus(expanded.substr(0, dot));
            if (const std::string aliased = NameValue(LookupAliases, table); !aliased.empty()) table = aliased;
            if (theShop().GetFieldLength(table, expanded.substr(dot + 1), length)) searchColumn = UpperCaseRus(field);
        } else if (theShop().GetFieldLengthByName(field, length)) {
            searchColumn = UpperCaseRus(field);
        }
        if (!searchColumn.empty()) break;
    }
    if (searchColumn.empty()) searchColumn = "Spr_CommonSpr.Name";
    if (!searchColumn.empty()) {
        // The search goes into the WHERE clause, where an alias of the select list is not
        // generally usable, so the alias is replaced by its column expression. A name without a
        // replacement, such as the fallback above, stays as it is.
        if (const std::string r = NameValue(Grid->SortFieldReplaces, searchColumn); !r.empty()) searchColumn = r;
        Grid->SearchFieldName = searchColumn;
    }

    // The lookup columns and the joins further down are made from the same sort text; with
    // different texts the statement could select from a table it does not join.
    const std::string sortText = ExpandPickSort(*Grid, Grid->SortFieldNameFew());
    // The id is selected twice: as Id, by which the list is positioned and rows are deleted, and
    // as CommonSpr_Id, which copying and editing read through AliasPrefix.
    std::vector<std::string> lines = {
        "SELECT Spr_CommonSpr.Id, Spr_CommonSpr.Code, Spr_CommonSpr.Name, Spr_CommonSpr.Id AS CommonSpr_Id, ",
        "\tSpr_CommonSpr.Id_Type AS CommonSpr_Id_Type, Spr_CommonSpr.Status AS CommonSpr_Status, ",
        "\tSpr_CommonSpr.CurrentSaldo AS CommonSpr_CurrentSaldo, Spr_CommonSpr.CurrentSaldoV AS CommonSpr_CurrentSaldoV, ",
        "\tSpr_CommonSpr.RecordColor, Spr_CommonSpr.RecordFont ",
    };
    std::vector<std::string> plain, tables;
    for (std::string& l : PickSelectLines(SelectList, "Spr_CommonSpr", "CommonSpr_", plain, tables))
        lines.push_back(std::move(l));
    if (std::string s = MakeUserFieldsSelect(RefLinks, "SPR_COMMONSPR", sortText, "", &DependentFields); !s.empty())
        lines.push_back(s);
    lines.push_back("FROM CommonSpr Spr_CommonSpr");
    // An outer join, because a record without a row in an addition table still has to be listed.
    // Table names cannot be bound as parameters, so each goes through PickIdentifier before it
    // enters the text.
    for (const std::string& t : AdditionTables) {
        const std::string x = PickIdentifier(t, "таблица", false);
        lines.push_back("\tLEFT OUTER JOIN " + x + " ON " + x + ".Id = Spr_CommonSpr.Id");
    }
    if (std::string j = MakeUserFieldsJoins(RefLinks, "SPR_COMMONSPR", sortText, &DependentFields); !j.empty())
        lines.push_back(j);
    TSqlParamValues params = {{"IdTypeSpr", idTypeSpr_}};
    lines.push_back("WHERE Spr_CommonSpr.Id_Type= :IdTypeSpr");
    // Closed records are those with a negative Status.
    if (!ShowClosedRecord) lines.push_back(" AND Spr_CommonSpr.Status >= 0");
    if (!SearchText.empty() && !Grid->SearchFieldName.empty()) {
        // SearchText only decides whether there is a condition; the pattern itself is made from
        // the text in the box. Both the column and the text are upper-cased, which makes the match
        // independent of case.
        const TSqlCondition c =
            GetSearchString("Upper(" + Grid->SearchFieldName + ")", UpperCaseRus(Search->text()));
        lines.push_back(" AND " + c.Text);
        params.insert(params.end(), c.Params.begin(), c.Params.end());
    }
    // The parentheses keep an OR inside the opener's text from lifting the conditions before it:
    // "A = 1 OR B = 2" still applies only to records of this reference.
    if (!Trim(addFilterText_).empty()) lines.push_back(" AND (" + addFilterText_ + ")");
    lines.push_back("ORDER BY " + ExpandPickSort(*Grid, sort));

    std::string text;
    for (const std::string& l : lines) text += l + "\n";

    // The callback captures this, which holds because the form owns the query and so outlives it.
    PreparePickQuery(listQuery_, DataSource, text, params, theShop().DatabaseName(), [this] { afterOpen(); });
}

// Display formats belong to the fields of an open query, so they are applied after opening and not
// in MakeColumns. Fields the statement does not return are passed over.
void TShopCommonSprForm::afterOpen() {
    if (!listQuery_ || !listQuery_->active() || !MainShop) return;
    if (db::Field* f = listQuery_->findField(AliasPrefix + "CurrentSaldoV"))
        MainShop->SetGetText(*f, &TShop::SummaGetText);
    if (db::Field* f = listQuery_->findField(AliasPrefix + "CurrentSaldo")) MainShop->SetGetText(*f, &TShop::MoneyGetText);
    ApplyUserFieldDisplay(*listQuery_, NumberFormats, ListFields, ListValues);
    // The names come from the field definitions; the type of the field actually returned is
    // checked as well, so that a time format is put on date types only.
    for (const std::string& name : timeColumns_)
        if (db::Field* f = listQuery_->findField(name); f && db::isDateType(f->type())) f->setDisplayFormat("hh:nn:ss");
}

// The starting value -1 of columnsBuiltFor_ differs from kind 0, so a first call builds columns in
// either case. Errors are reported here and not passed on, so the list can still be shown with the
// columns made so far.
void TShopCommonSprForm::MakeColumns() {
    if (idTypeSpr_ == columnsBuiltFor_) return;
    try {
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT * FROM DefineSpr WHERE Id = :Id", {{"Id", idTypeSpr_}});
        if (!r.Empty()) {
            Form->setCaption(Trim(r.Field(0, "Name").asString()));
            // The row is read with SELECT *, so a setting may be missing as a column or be null;
            // both count as 0.
            auto intOf = [&](const char* name) {
                return r.IndexOf(name) < 0 || r.Field(0, name).isNull() ? 0 : int(r.Field(0, name).asInt64());
            };
            Search->SetLikeStartLength(intOf("NSTARTSEARCH"));
            Search->SetLikeMinLength(intOf("NLOCALSEARCH"));
        }
        Grid->ClearColumns();
        timeColumns_.clear();
        // Date-and-time fields share the stored type and keep their date.
        const std::set<std::string> timeFields = TimeOfDayUserFields("COMMONSPR", idTypeSpr_);
        // The marking column is made before the others, with a blank caption, and Execute then
        // names the same field to the grid.
        if (!FieldIns.empty()) {
            TcsColumn* c = Grid->CreateColumn();
            c->SetFieldName(FieldIns);
            c->setWidth(15);
            c->setTitle(" ");
        }
        for (const std::string& e : SelectList) {
            const std::string key = qx::os::nameOf(e), value = qx::os::valueOf(e);
            const size_t dot = key.find('.');
            std::string field;
            // The column has to carry the alias the statement gives the field. A reference link
            // keeps its key, a field of CommonSpr gets the prefix, and "EXTRA.Color" becomes
            // "EXTRA_Color", the same forms as in the sort replacements.
            if (!NameValue(RefLinks, key).empty()) field = key;
            else if (dot == std::string::npos || dot == 0) field = AliasPrefix + (dot == 0 ? key.substr(1) : key);
            else field = ReplaceSubStr(".", key, "_");
            TcsColumn* c = Grid->CreateColumn();
            c->SetFieldName(field);
            c->setTitle(PickColumnCaption(value));
            c->setTitleAlignment(Alignment::Center);
            if (const int w = PickColumnWidth(value); w > 0) c->setWidth(w);
            if (HasYesNoFields && inLines(YesNoFields, field)) {
                c->SetIsCheckBox(true);
                // A yes/no field is finished as a check box; the picture and time-of-day steps
                // below are not for it.
                continue;
            }
            if (UpperCaseRus(field).find("WASPRINTED") != std::string::npos) c->SetImageComboBox(8);
            // A time field shows the time of day only.
            for (const std::string& t : SqlTypes)
                if (timeFields.count(UpperCaseRus(key)) && UpperCaseRus(qx::os::nameOf(t)) == UpperCaseRus("COMMONSPR." + key) &&
                    UpperCaseRus(Trim(qx::os::valueOf(t))) == "TIMESTAMP")
                    timeColumns_.insert(UpperCaseRus(field));
        }
        // The list holds two lines per dependent field: one under its name and one under the name
        // with a dot added, whose value gives the caption and width. The dotted lines are read
        // through their partners and make no column of their own.
        for (const std::string& e : DependentFields) {
            const std::string name = qx::os::nameOf(e);
            if (name.empty() || name.back() == '.') continue;
            const std::string value = NameValue(DependentFields, name + ".");
            TcsColumn* c = Grid->CreateColumn();
            c->SetFieldName(name);
            c->setTitle(PickColumnCaption(value));
            c->setTitleAlignment(Alignment::Center);
            if (const int w = PickColumnWidth(value); w > 0) c->setWidth(w);
        }
        columnsBuiltFor_ = idTypeSpr_;
        if (SaldoKind > 0) {
            TcsColumn* c = Grid->CreateColumn();
            c->SetFieldName(AliasPrefix + (SaldoKind == 2 ? "CurrentSaldoV" : "CurrentSaldo"));
            c->setTitleAlignment(Alignment::Center);
            c->setTitle("Сальдо");
        }
        // Loaded after the last column is created, so that a stored layout finds all of them. The
        // sort list is emptied next, so the list starts in the opener's order or a default one and
        // not in a sort left on the grid.
        if (MainShop && MainShop->User) Grid->LoadUserSetting(MainShop->User->UserId);
        Grid->SortFieldList.clear();
        if (!Trim(UserDefaultOrder).empty()) Grid->SetSortFieldNameFew(UserDefaultOrder);
        else if (Grid->ColumnByField("Name")) Grid->SetSortFieldName("Name");
        else if (Grid->ColumnCount() > 1 && !Grid->Columns(1)->fieldName().empty())
            Grid->SetSortFieldName(Grid->Columns(1)->fieldName());
    } catch (const std::exception& e) {
        ReportError(className(), "MakeColumns", e.what(), true);
    }
}

// Does nothing while the query is open, so a caller that wants fresh rows has to close it first.
void TShopCommonSprForm::openQuery() {
    if (listQuery_ && !listQuery_->active()) listQuery_->open();
}

// Gives 0 for a closed or empty list, an unknown field and a null value alike; the commands take 0
// as "no current record".
int TShopCommonSprForm::currentInt(std::string_view Field) const {
    db::DataSet* ds = DataSource.dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return 0;
    db::Field* f = ds->findField(Field);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

bool TShopCommonSprForm::Locked(int Button) const {
    return std::find(locked_.begin(), locked_.end(), Button) != locked_.end();
}

bool TShopCommonSprForm::refused(int Button) const {
    if (!Locked(Button)) return false;
    ShowWarning("Уточните свои права у администратора");
    return true;
}

// Prepares the query, the events, the buttons and the starting search, then runs the base class's
// modal list and saves the grid layout whichever way it was closed.
qx::ui::ModalResult TShopCommonSprForm::Execute() {
    Grid->SetRuntimePropEditor(true);
    if (!FieldIns.empty()) Grid->SetFieldIns(FieldIns);
    // Built once before the data source is attached, since listQuery_ is empty until a first build
    // has prepared it.
    BuildQuery();
    SetDataSet(listQuery_.get());
    Search->AfterChange = [this](Component* s) { SearchChanged(s); };
    ContextSearch->AfterChange = [this](Component*) { ContextChanged(); };
    // A new sort can change the search column and the lookup joins, not only ORDER BY, so the
    // whole statement is rebuilt and its text handed back to the grid.
    Grid->OnSort = [this](db::Field*, const std::string&, std::string& newSql, bool&) {
        BuildQuery();
        if (listQuery_) newSql = listQuery_->SqlText();
    };

    TDBNavigator1* nav = Navigator;
    const bool card = bool(CommonSprCardHook());
    for (TNavigateBtn1 b : {nbInsert1, nbCopy1, nbEdit1}) nav->Buttons(b)->setVisible(card);
    nav->Buttons(nbDelete1)->setVisible(true);
    nav->Buttons(nbFilterOff1)->setVisible(true);
    nav->Buttons(nbPrint1)->setVisible(bool(PickListReportHooks().PrintGrid));
    nav->Buttons(nbPreview1)->setVisible(bool(OnPreview));
    TShop& shop = theShop();
    const int code = shop.GetIdTreeTaskForSpr(idTypeSpr_);
    TUser* user = shop.User;
    // Without a user no right is granted, so inserting, copying, editing and deleting are locked.
    // Printing is locked only when the common setting asks for print rights.
    auto has = [&](int n) { return user && user->HasRight(code, n); };
    const bool printRights = shop.csCommonSetting && shop.csCommonSetting->ReadBool("ИНТЕРФЕЙС", "UseRightsOnPrint", false,
                                                                                   "Использовать права на печать в списках");
    locked_.clear();
    if (printRights && !has(24)) locked_.push_back(nbPrint1);
    // Copying makes a new record and shares the right to insert; the comma keeps both locks under
    // the one condition.
    if (!has(2)) locked_.push_back(nbInsert1), locked_.push_back(nbCopy1);
    if (!has(1)) locked_.push_back(nbEdit1);
    if (!has(3)) locked_.push_back(nbDelete1);
    nav->OnBtnPreview = OnPreview;
    nav->OnBtnPrint = [this](Component*) { PrintClick(); };
    nav->OnBtnCopy = [this](Component*) { CopyClick(); };
    nav->OnBtnEdit = [this](Component*) { EditClick(); };
    nav->OnBtnInsert = [this](Component*) { InsertClick(); };
    nav->OnBtnDelete = [this](Component*) { DeleteClick(); };

    // The list opens near the record the opener already has: its value in the search column, cut
    // at the first space, becomes the search text. Spr_CommonSpr.Name is read as "Name", and "Long
    // steel pipe" searches for "Long". With the automatic filter switched off the box is emptied
    // instead.
    if (CurrentRecord) {
        std::string column = Grid->SearchFieldName;
        if (Trim(column).empty()) {
            column = "Name";
            Grid->SearchFieldName = column;
        }
        if (const size_t dot = column.find('.'); dot != std::string::npos) column = column.substr(dot + 1);
        std::string text;
        if (db::Field* f = CurrentRecord->findField(column)) text = f->asString();
        if (const size_t sp = text.find(' '); sp != std::string::npos && sp >= 1) text = text.substr(0, sp);
        const bool autoFilter =
            !shop.csCommonSetting ||
            shop.csCommonSetting->ReadBool("АНАЛИТИЧЕСКИЕ_СПРАВОЧНИКИ", "AutoFiltrAnalit", true,
                                           "Автоматическая фильтрация справочников при вызове по F2");
        Search->setText(autoFilter ? text : std::string());
        Search->EndSearch();
    }
    // The search text may have changed since the first build.
    BuildQuery();
    // Each opening lists the records as they are now, also those added in
    // another window since the list was last open.
    if (listQuery_ && listQuery_->active()) listQuery_->close();
    openQuery();
    if (CurrentRecord && listQuery_) {
        try {
            db::Field* f = CurrentRecord->findField("Id");
            const int id = f && !f->isNull() ? int(f->asInteger()) : 0;
            // The record may be outside the list, for example closed or filtered away; the first
            // row is then made current.
            if (id > 0 && !listQuery_->locate("Id", db::Value(id))) listQuery_->first();
        } catch (...) {
            // The current record is gone: the list stays where the reopen put it.
        }
    }
    const ModalResult r = TFormSprList::Execute();
    if (shop.User) Grid->SaveUserSetting(shop.User->UserId, shop.User->GetUserProfileId(shop.User->UserId));
    return r;
}

// Tries to narrow the list through the search box's own filter first and queries the database only
// when that is not possible.
void TShopCommonSprForm::SearchChanged(Component* Sender) {
    Search->ShowHint("");
    // Done for text typed into the search box itself. A context search comes with another sender,
    // and the leading symbol it put into the box has to stay.
    if (Sender == Search) Search->StripFragmentSymbols();
    if (!Search->CancelLikeFilter()) return;
    const std::string box = UpperCaseRus(Search->text());
    // SearchText is the pattern of the last query with its closing symbol. After "IVA%" the text
    // "IVAN" is as long and may be filtered locally, while "IV" is shorter, can match records
    // never fetched, and needs a new query. Lengths are counted in characters, because a Cyrillic
    // letter takes two bytes.
    if (!SearchText.empty() && DecodeUtf8(SearchText).size() <= DecodeUtf8(box).size() && Search->ApplyLikeFilter())
        return;
    db::DataSet* ds = DataSource.dataSet();
    // The same data set is enabled again on the normal and on the exception path; otherwise the
    // grid would stay frozen after a failed query.
    if (ds) ds->disableControls();
    try {
        BuildQuery();
        openQuery();
    } catch (...) {
        if (ds) ds->enableControls();
        throw;
    }
    if (ds) ds->enableControls();
}

// A search anywhere in the text: "pipe" goes to the search box as "%pipe", and the build adds the
// closing symbol, which gives "%PIPE%".
void TShopCommonSprForm::ContextChanged() {
    db::DataSet* ds = DataSource.dataSet();
    if (ds) ds->disableControls();
    try {
        const std::string like = likeSymbol();
        std::string context = ContextSearch->text();
        Search->setText(like + context);
        if (context.rfind(like, 0) != 0) ContextSearch->setText(like + context);
        SearchChanged(ContextSearch);
    } catch (...) {
        if (ds) ds->enableControls();
        throw;
    }
    if (ds) ds->enableControls();
    try {
        Grid->setFocus();
    } catch (...) {
        // A grid that cannot take the focus (not shown yet) leaves it where it is.
    }
}

// Reloads the list and goes to the record, or to the first row when the record is not in it. With
// Id 0 the list is reloaded but not positioned.
void TShopCommonSprForm::refreshAt(int Id) {
    if (!listQuery_) return;
    listQuery_->close();
    BuildQuery();
    openQuery();
    if (Id > 0 && !listQuery_->locate("Id", db::Value(Id))) listQuery_->first();
}

void TShopCommonSprForm::PrintClick() {
    if (refused(nbPrint1)) return;
    if (PickListReportHooks().PrintGrid) PickListReportHooks().PrintGrid(*Grid, Form->caption());
}

void TShopCommonSprForm::InsertClick() {
    if (refused(nbInsert1) || idTypeSpr_ <= 0 || !CommonSprCardHook()) return;
    // The hook gives 0 for a cancelled card, so the list is reloaded in that case too.
    refreshAt(CommonSprCardHook()(idTypeSpr_, 0, 0));
}

void TShopCommonSprForm::CopyClick() {
    // The insert lock is tested for copying as well; Execute sets the two locks together.
    if (refused(nbInsert1)) return;
    const int id = currentInt(AliasPrefix + "Id");
    if (id <= 0 || !CommonSprCardHook()) return;
    refreshAt(CommonSprCardHook()(idTypeSpr_, 0, id));
}

void TShopCommonSprForm::EditClick() {
    if (refused(nbEdit1)) return;
    const int id = currentInt(AliasPrefix + "Id");
    if (id <= 0 || !CommonSprCardHook()) return;
    // Unlike inserting and copying, a cancelled edit leaves the list and its position untouched.
    if (CommonSprCardHook()(idTypeSpr_, id, 0) > 0) refreshAt(id);
}

void TShopCommonSprForm::DeleteClick() {
    if (refused(nbDelete1)) return;
    const int id = currentInt("Id");
    if (id < 1) return;
    TShop& shop = theShop();
    std::string reason;
    // Checked before the question, so the user is not asked to confirm a deletion that would be
    // refused; CanDelete supplies the reason that is shown.
    if (!shop.Relation().CanDelete("CommonSpr", id, reason, idTypeSpr_)) {
        ShowWarning("Нельзя удалять запись: " + reason);
        return;
    }
    if (!AskQuestion(Form->caption(), "Удалить текущую запись ?")) return;
    if (!shop.DeleteCommonSprRecord(id)) return;
    // Reached only after the record's deletion has succeeded; the row is taken out of the open
    // list without a reload.
    if (db::DataSet* ds = DataSource.dataSet(); ds && ds->active() && !ds->isEmpty()) ds->deleteRecord();
}
