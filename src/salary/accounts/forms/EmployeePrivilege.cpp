/*
 * Edits employees' privileges in a grid with a row per employee and a column per kind, and writes
 * the differences to the database. The entries themselves are text lines in PrivilegeEntries,
 * keyed by employee and kind; a cell holds just their number, so both have to be changed together.
 * Values travel to and from the input form through named constants of MainShop. A cell with
 * several entries is edited in a second window, which works on a copy and replaces the lines on
 * OK. Nothing reaches the database before WriteData, which compares the lines with the stored rows
 * and deletes, updates and inserts in one transaction.
 */
#include "salary/accounts/forms/EmployeePrivilege.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/IdList.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "references/AnyTableRecords.h"
#include "salary/accounts/forms/FreeFormName.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/BDBGrid.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <set>

using namespace qx::ui;
namespace db = qx::db;

namespace {

constexpr const char* kCaption = "Ввод льгот по сотрудникам";

// Max limits the number of pieces, and the last one takes the rest with its separators:
// "5,D1,,0,A,B" split by commas with Max 5 gives "5", "D1", "", "0" and "A,B". Empty text gives
// one empty piece.
std::vector<std::string> splitEntry(const std::string& Text, char Separator, size_t Max = std::string::npos) {
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= Text.size()) {
        const size_t at = out.size() + 1 == Max ? std::string::npos : Text.find(Separator, from);
        out.push_back(Text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

// An entry line's five fields.
struct Entry {
    // 0 marks an entry without a database row; WriteData inserts those and matches the others by
    // this id.
    int Id = 0;
    std::string DateBegin, DateEnd;
    int IdRelative = 0;
    std::string Relative;
};
// Text without an id gives 0, and of several ids the first is taken.
int toInt(const std::string& S) {
    const IdList one = IdList::Parse(S);
    return one.Empty() ? 0 : int(one.Ids().front());
}
Entry parse(const std::string& Line) {
    // The relative's name stands last and takes what is left, so a comma in it does no harm. The
    // resize fills up a short line, so that the five reads below stay in range.
    std::vector<std::string> f = splitEntry(Line, ',', 5);
    f.resize(5);
    return {toInt(f[0]), Trim(f[1]), Trim(f[2]), toInt(f[3]), f[4]};
}
// The reverse of parse: entry 12 with dates D1 and D2 and relative 7 becomes "12,D1,D2,7,Name". An
// empty date leaves nothing between its commas.
std::string line(int Id, const std::string& Begin, const std::string& End, int IdRelative, const std::string& Relative) {
    return std::to_string(Id) + "," + Begin + "," + End + "," + std::to_string(IdRelative) + "," + Relative;
}
// "dd.mm.yyyy", empty for no date (1901 and earlier count as none).
std::string dateText(const db::Value& V) {
    if (V.isNull()) return {};
    const TDateTime d = V.asDateTime();
    if (d.Value <= TDateTime::fromDate(1901, 1, 1).Value) return {};
    return FormatDateTime("dd.mm.yyyy", d);
}
// Uses the same limit as dateText, so a date that was read as none is also written as null. The
// form's "30.12.1899" falls under it too.
db::Value dateValue(const std::string& Text) {
    if (Text.empty()) return db::Value::null();
    const TDateTime d = StrToDateSafe(Text);
    if (d.Value <= TDateTime::fromDate(1901, 1, 1).Value) return db::Value::null();
    return db::Value(d);
}
// The form's dates: the empty date for none.
std::string formDate(const std::string& Text) { return Text.empty() ? std::string("30.12.1899") : Text; }
// A constant without a value reads as empty text, which callers then take as no date, 0 or not
// saved.
std::string constText(TShop& Shop, const char* Name) {
    const Variant v = Shop.GetConst(Name);
    return v.isEmpty() ? std::string() : Trim(v.asString());
}
// Turns the form's empty date back into empty text, and cuts off anything after the ten characters
// of "dd.mm.yyyy".
std::string fromFormDate(const std::string& Text) {
    return Text.empty() || dateValue(Text).isNull() ? std::string() : Text.substr(0, 10);
}

// The from-clause and the conditions the reading and the saving share.
struct Scope {
    std::string From, Where;
    TSqlParamValues Params;
};
// WriteData deletes stored rows that have no entry in memory, so it has to select by the same
// scope as ReadData. Where starts with "and" and must follow an existing condition.
Scope scope(const std::string& Divisions, const std::string& Employees) {
    Scope s;
    // With divisions the selection starts from the cards, since the division is a card's field;
    // without them it starts from the employees. Both empty means no limit by either.
    const bool byDivision = !IdList::Parse(Divisions).Empty();
    s.From = byDivision ? "from sl_EmployeeKart left outer join sl_EmployeeList on sl_EmployeeList.Id = sl_EmployeeKart.IdEmployee\n"
                        : "from sl_EmployeeList left outer join sl_EmployeeKart on sl_EmployeeKart.IdEmployee = sl_EmployeeList.Id\n";
    s.From += "left outer join sl_WorkerStatusList on sl_WorkerStatusList.Id = sl_EmployeeKart.IdWorkerStatus\n";
    // The null half keeps cards without a worker status, for which the outer join finds no row.
    s.Where = " and (sl_WorkerStatusList.IsRestrictPrivilege=0 or sl_WorkerStatusList.IsRestrictPrivilege is null)\n";
    if (byDivision) {
        const TSqlCondition c = SQLWhereFromCommaString(Divisions, "sl_EmployeeKart.IdDivision", "Division");
        s.Where += "and " + c.Text + " and sl_EmployeeKart.Status>=0\n";
        // The values are collected along with the condition's text; the statement needs both.
        s.Params.insert(s.Params.end(), c.Params.begin(), c.Params.end());
    }
    if (!IdList::Parse(Employees).Empty()) {
        const TSqlCondition c = SQLWhereFromCommaString(Employees, "sl_EmployeeList.Id", "Employee");
        s.Where += "and " + c.Text + "\n";
        s.Params.insert(s.Params.end(), c.Params.begin(), c.Params.end());
    }
    return s;
}

// Opens the input form; true when the user saved.
bool runInputForm(int FormId) {
    if (!MainShop || FormId <= 0) return false;
    // Reset before the form opens, so that a "1" left from an earlier run is not taken for a save.
    MainShop->SetConst("IsSaved", Variant(0));
    EditAnyTableRecord("POCKETPRIVILEGE", FormId, 0, 0, false);
    return constText(*MainShop, "IsSaved") == "1";
}
// Empties the constants used for the exchange, so that the next form does not start with old
// values. Callers read their results first.
void clearConstants() {
    if (!MainShop) return;
    for (const char* c : {"Form.Caption", "IdRelative.Visible", "DateBegin", "DateEnd", "IdEmployee", "IdRelative", "Count",
                          "IsSaved", "Relative_FIO"})
        MainShop->ClearConst(c);
}

} // namespace

// ---------------------------------------------------------------------------
// The grid

TfrmEmployeePrivilege::TfrmEmployeePrivilege(Component* owner) : TFormKart(owner) {
    setName(FreeFormName("frmEmployeePrivilege"));
    setCaption(kCaption);
    setClientSize(820, 520);
    setPosition(FormPosition::ScreenCenter);
    dsPrivilege.setDataSet(&qPrivilege);
    nav = add<TShopNavigator>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) | NavBit(nbSeparate1) |
                           NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbPrint1) | NavBit(nbExit1));
    nav->SetDataSource(&dsPrivilege);
    nav->DontLookCanModify = true;
    // navBtnDelete asks its own question.
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnPrint = [this](Component*) { qx::report::PrintGrid(*grd, caption()); };
    nav->OnBtnExit = [this](Component*) { BtnCancel1Click(); };
    pnlMarks = nav->add<Panel>("pnlMarks");
    pnlMarks->setBounds(520, 2, 120, 22);
    pnlMarks->setFont(Font{.bold = true, .italic = true, .color = 0x800080});
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    BtnOk1 = buttons->add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(620, 8, 90, 26);
    // The click must not close the window by itself: BtnOk1Click sets the result after a
    // successful write.
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) { BtnOk1Click(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(715, 8, 90, 26);
    BtnCancel1->setModalResult(mr::None);
    BtnCancel1->OnClick = [this](Component*) { BtnCancel1Click(); };
    OkButton = BtnOk1;
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    memo = add<Memo>("memo");
    memo->setAlign(Align::Bottom);
    memo->setHeight(48);
    memo->setReadOnly(true);
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->FieldIDName = "ID";
    grd->InitSetting();
    // Cells are changed by setCell, not by typing, because a typed number would have no entries
    // behind it.
    grd->SetReadOnly(true);
    grd->setDataSource(&dsPrivilege);
    nav->Grid = grd;
    InsertRecord = make<TqxInsertRecord>("InsertRecord");
    // ReadData puts the employee's id into ID, so the marks are employee ids, as MarkedEmployees
    // expects.
    InsertRecord->SetFieldId("ID");
    InsertRecord->Grid = grd;
    InsertRecord->InsertPanel = pnlMarks;
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) { InsertRecord->GridKeyDown(Key, Shift); };
    grd->OnGetIconIndex = [this](Component*, int Row, int nCol, int, const std::string&, const Variant&, int& Index) {
        // Column 0 is the narrow ID column with the blank title; it shows the mark.
        if (nCol == 0) Index = InsertRecord->GetMarkIconIndex(Row);
    };
    grd->OnColumnEnter = [this](Component*) { grdColEnter(); };
    // Moving to another row changes the current cell just as moving to another column does, so
    // both refresh the memo.
    qPrivilege.afterScroll = [this](db::DataSet&) { grdColEnter(); };

    ppp = make<TSprPopup>("ppp");
    auto item = [&](const char* name, const char* caption, ShortCut sc, std::function<void()> fn) {
        // fn is captured by value, as the parameter is gone by the time the item is chosen.
        MenuItem* m = ppp->add(caption, sc, [fn](Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemEnter = item("itemEnter", "Ввод данных по льготам", makeShortCut(vk::Return, shift::None), [this] { itemEnterClick(); });
    itemPacketInput = item("itemPacketInput", "Пакетный ввод данных по льготам", makeShortCut(vk::Return, shift::Shift),
                           [this] { itemPacketInputClick(); });
    itemDeleteByRow = item("itemDeleteByRow", "Очистить данные по сотруднику", makeShortCut(vk::Delete, shift::Ctrl),
                           [this] { itemDeleteByRowClick(); });
    itemDeleteByColumn = item("itemDeleteByColumn", "Очистить данные по льготе", makeShortCut(vk::Delete, shift::Shift),
                              [this] { itemDeleteByColumnClick(); });
    item("N3", "Сортировка", makeShortCut(vk::F3, shift::None), [this] { grd->ShowSortMenu(); });
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;
    OnCloseQuery = [this](Component*, bool& CanClose) {
        // Nothing is asked after a successful write or when no cell was changed. Otherwise the
        // first answer closes the window if the write succeeds, the second closes it without
        // saving, and any other keeps it open.
        if (closing_ || IsWritten || !Changed) return;
        const int answer = AnyDialog("Сохранение документа", "Сохранить изменения в списке льгот ?",
                                     "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)");
        if (answer == 1) CanClose = WriteData();
        else CanClose = answer == 2;
    };
    // The size and place the user left it in come back, per user.
    keepPlace(*this);
}

TfrmEmployeePrivilege::~TfrmEmployeePrivilege() {
    // Unhooks the grid from the source and the source from the dataset while they still exist, so
    // that none of them refers to a destroyed one.
    grd->setDataSource(nullptr);
    dsPrivilege.setDataSet(nullptr);
}

// Employee 15 and kind 3 give "15_3". WriteData splits the key at "_" to get both ids back, so the
// format is fixed by both places.
std::string TfrmEmployeePrivilege::key(int IdEmployee, const TPrivilegeKind& Kind) const {
    return std::to_string(IdEmployee) + "_" + std::to_string(Kind.Id);
}

// Needs DivisionList and EmployeeList to be set already, as the caption and the reading use them.
// Without a form id above 0, runInputForm answers as if the user had cancelled.
void TfrmEmployeePrivilege::FormShow() {
    PrivilegeFormId = GetAnyTableIdTypeSpr("POCKETPRIVILEGE");
    if (!IdList::Parse(DivisionList).Empty())
        setCaption(std::string(kCaption) + ". " +
                   GetNameFromCommaString(DivisionList, MainConnectionName, "sl_DivisionList", "Id", "Name", ","));
    // The kinds come first: ReadData makes a field and DrawColumns a column for each of them.
    CachePrivilegeColumnList();
    ReadData();
    DrawColumns();
    ppp->CheckItems();
    StatusBar->ShowShortcuts();
    setActiveControl(grd);
    grdColEnter();
}

void TfrmEmployeePrivilege::CachePrivilegeColumnList() {
    // CurrentKind and ReadData hold pointers into Kinds, so it must not be refilled while one of
    // them is in use.
    Kinds.clear();
    const TSelectedRows rows = SelectRows(MainConnectionName,
                                          "select Id, Code, Name, PrivilegeType1\nfrom sl_TaxDataList \n"
                                          "where Status >= 0 and TaxType=1 and TypeRecord1=3\norder by Code");
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const db::Value& t = rows.Field(i, "PrivilegeType1");
        // The last value is true for PrivilegeType1 2 and false for null; it decides whether the
        // relative is shown when an entry is edited.
        Kinds.push_back({int(rows.Field(i, "Id").asInt64()),
                         Trim(rows.Field(i, "Code").asString()) + " " + Trim(rows.Field(i, "Name").asString()),
                         !t.isNull() && t.asInt64() == 2});
    }
}

// Builds the dataset anew, with one integer field per kind, and fills it together with
// PrivilegeEntries. Whatever was entered but not written is lost.
void TfrmEmployeePrivilege::ReadData() {
    PrivilegeEntries.clear();
    qPrivilege.close();
    qPrivilege.fieldDefs().clear();
    qPrivilege.addFieldDef("Id", db::FieldType::Integer);
    qPrivilege.addFieldDef("IdEmployee", db::FieldType::Integer);
    qPrivilege.addFieldDef("FIO", db::FieldType::String, 80);
    // Used when there is no shop, salary object or accounts service to give the length.
    int tnum = 10;
    if (TShopSalary* s = MainShop ? ShopSalary(*MainShop) : nullptr)
        if (auto* a = s->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts)) tnum = a->TNumLength;
    qPrivilege.addFieldDef("TNum", db::FieldType::String, tnum);
    for (const TPrivilegeKind& k : Kinds) qPrivilege.addFieldDef(k.Column(), db::FieldType::Integer);
    // No change log is needed, since WriteData finds the changes from PrivilegeEntries.
    qPrivilege.setLogChanges(false);
    qPrivilege.createDataSet();

    const Scope s = scope(DivisionList, EmployeeList);
    // The status condition stands in the join, so employees without privileges still come back,
    // with a null IdPrivilege, and get a row. Min and the grouping reduce an employee's several
    // cards to one number. The order by employee is required: the loop below starts a new row
    // whenever the id changes.
    const TSelectedRows rows = SelectRows(
        MainConnectionName,
        "select sl_EmployeePrivilege.Id, sl_EmployeePrivilege.IdPrivilege, sl_EmployeePrivilege.IdRelative,\n"
        "  sl_EmployeePrivilege.DateBegin, sl_EmployeePrivilege.DateEnd, sl_EmployeeRelative.FIO as Relative_FIO,\n"
        "  sl_EmployeeKart.IdEmployee, Min(sl_EmployeeKart.TNum) as TNum, sl_EmployeeList.FIO\n" +
            s.From +
            "left outer join sl_EmployeePrivilege on sl_EmployeePrivilege.IdEmployee = sl_EmployeeList.Id and "
            "sl_EmployeePrivilege.Status >= 0\n"
            "left outer join sl_EmployeeRelative on sl_EmployeeRelative.Id = sl_EmployeePrivilege.IdRelative\n"
            "where sl_EmployeeList.Id > 0" +
            s.Where +
            "group by sl_EmployeePrivilege.Id, sl_EmployeePrivilege.IdPrivilege, sl_EmployeePrivilege.DateBegin, "
            "sl_EmployeePrivilege.DateEnd,\n"
            "  sl_EmployeeKart.IdEmployee, sl_EmployeeList.FIO, sl_EmployeePrivilege.IdRelative, sl_EmployeeRelative.FIO\n"
            "order by sl_EmployeeKart.IdEmployee",
        s.Params);
    std::map<int, const TPrivilegeKind*> kinds;
    for (const TPrivilegeKind& k : Kinds) kinds[k.Id] = &k;
    int current = 0;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const db::Value& e = rows.Field(i, "IdEmployee");
        const int employee = e.isNull() ? 0 : int(e.asInt64());
        // Without divisions the employee's id comes from an outer-joined card, so an employee
        // without a card has null here and is left out.
        if (employee <= 0) continue;
        // For employees 7, 7, 9 the first row appends 7, the second adds to it, and the third
        // posts 7 and appends 9.
        if (employee != current) {
            if (current > 0) qPrivilege.post();
            current = employee;
            qPrivilege.append();
            qPrivilege.fieldByName("Id").setAsInteger(employee);
            qPrivilege.fieldByName("IdEmployee").setAsInteger(employee);
            qPrivilege.fieldByName("FIO").setAsString(Trim(rows.Field(i, "FIO").asString()));
            qPrivilege.fieldByName("TNum").setAsString(Trim(rows.Field(i, "TNum").asString()));
        }
        const db::Value& p = rows.Field(i, "IdPrivilege");
        const int privilege = p.isNull() ? 0 : int(p.asInt64());
        const auto kind = kinds.find(privilege);
        // An entry of a kind without a column is not loaded; the employee's row stays, and
        // WriteData leaves that entry alone.
        if (privilege <= 0 || kind == kinds.end()) continue;
        db::Field& cell = qPrivilege.fieldByName(kind->second->Column());
        // A null cell means no entries: the first makes it 1, and further ones count up.
        cell.setAsInteger(cell.isNull() ? 1 : cell.asInteger() + 1);
        const db::Value& r = rows.Field(i, "IdRelative");
        // The row's Id goes into the line, so that WriteData can find the stored row again.
        PrivilegeEntries[key(employee, *kind->second)].push_back(
            line(int(rows.Field(i, "Id").asInt64()), dateText(rows.Field(i, "DateBegin")), dateText(rows.Field(i, "DateEnd")),
                 r.isNull() ? 0 : int(r.asInt64()), Trim(rows.Field(i, "Relative_FIO").asString())));
    }
    // The last employee has no successor to trigger the post. With no employee found there is
    // nothing to post.
    if (current > 0) qPrivilege.post();
    qPrivilege.first();
}

void TfrmEmployeePrivilege::DrawColumns() {
    grd->ClearColumns();
    auto column = [&](const std::string& Field, const std::string& Title, int Width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(Field);
        c->setTitle(Title);
        c->setWidth(Width);
        c->setTitleAlignment(Alignment::Center);
    };
    column("ID", " ", 16);
    column("TNUM", "Табельный номер", 70);
    column("FIO", "ФИО", 200);
    for (const TPrivilegeKind& k : Kinds) column(UpperCaseRus(k.Column()), k.Caption, 70);
    // The mark, number and name columns stay in place while the kinds scroll.
    grd->SetFixedColumn(3);
}

// Finds the kind by the focused column's field name. The result is null on the mark, number and
// name columns, and callers then do nothing.
const TPrivilegeKind* TfrmEmployeePrivilege::CurrentKind() const {
    GridColumn* c = grd->FocusedColumn();
    if (!c) return nullptr;
    for (const TPrivilegeKind& k : Kinds)
        if (UpperCaseRus(c->fieldName()) == UpperCaseRus(k.Column())) return &k;
    return nullptr;
}

// 0 stands for no current row; callers check for it before they build a key.
int TfrmEmployeePrivilege::CurrentEmployee() const {
    return qPrivilege.active() && !qPrivilege.isEmpty() ? db::intOf(qPrivilege, "IDEMPLOYEE") : 0;
}

std::vector<int> TfrmEmployeePrivilege::MarkedEmployees() const {
    std::vector<int> out;
    for (const std::string& m : InsertRecord->Marks())
        if (const int id = toInt(m); id > 0) out.push_back(id);
    return out;
}

// Changes just the number; the caller has to bring PrivilegeEntries in line. The cursor moves to
// the employee and back afterwards, and an employee who is not in the grid is skipped.
void TfrmEmployeePrivilege::setCell(int IdEmployee, const TPrivilegeKind& Kind, int Count) {
    const int here = CurrentEmployee();
    if (IdEmployee != here && !qPrivilege.locate("ID", db::Value(IdEmployee))) return;
    qPrivilege.edit();
    if (Count > 0) qPrivilege.fieldByName(Kind.Column()).setAsInteger(Count);
    else qPrivilege.fieldByName(Kind.Column()).clear();
    qPrivilege.post();
    if (IdEmployee != here && here > 0) qPrivilege.locate("ID", db::Value(here));
    Changed = true;
}

void TfrmEmployeePrivilege::grdColEnter() {
    const TPrivilegeKind* kind = CurrentKind();
    const int employee = CurrentEmployee();
    std::string text;
    if (kind && employee > 0)
        if (const auto found = PrivilegeEntries.find(key(employee, *kind)); found != PrivilegeEntries.end())
            for (const std::string& l : found->second) {
                const Entry e = parse(l);
                text += e.DateBegin + " - " + e.DateEnd + (e.Relative.empty() ? "" : " (" + e.Relative + ")") + ";\t\t";
            }
    memo->setLines({text});
}

void TfrmEmployeePrivilege::itemEnterClick() {
    const TPrivilegeKind* kind = CurrentKind();
    const int employee = CurrentEmployee();
    if (!kind || employee <= 0 || !MainShop) return;
    TShop& shop = *MainShop;
    // operator[] creates an empty list for a cell without entries; if it is still empty at the
    // end, it is erased. The reference stays valid meanwhile, as a std::map does not move its
    // elements.
    TPrivilegeEntries& entries = PrivilegeEntries[key(employee, *kind)];
    const int b = int(entries.size());
    // The input form holds one set of values, so several entries go to the list window.
    if (b > 1) {
        EditList2();
        return;
    }
    const Entry first = b > 0 ? parse(entries.front()) : Entry{};
    shop.SetConst("Form.Caption", Variant(kind->Caption));
    shop.SetConst("IdRelative.Visible", Variant(kind->ForRelative));
    shop.SetConst("DateBegin", Variant(formDate(first.DateBegin)));
    shop.SetConst("DateEnd", Variant(formDate(first.DateEnd)));
    shop.SetConst("IdEmployee", Variant(employee));
    shop.SetConst("IdRelative", Variant(first.IdRelative));
    shop.SetConst("Count", Variant(b));
    if (runInputForm(PrivilegeFormId)) {
        const std::string begin = fromFormDate(constText(shop, "DateBegin"));
        const std::string end = fromFormDate(constText(shop, "DateEnd"));
        const int relative = toInt(constText(shop, "IdRelative"));
        const std::string relativeName = constText(shop, "Relative_FIO");
        const int count = std::max(0, toInt(constText(shop, "Count")));
        for (std::string& l : entries) l = line(parse(l).Id, begin, end, relative, relativeName);
        while (int(entries.size()) < count) entries.push_back(line(0, begin, end, relative, relativeName));
        setCell(employee, *kind, int(entries.size()));
    }
    // Ends the life of the list behind entries, which must not be used below.
    if (entries.empty()) PrivilegeEntries.erase(key(employee, *kind));
    clearConstants();
    grdColEnter();
}

void TfrmEmployeePrivilege::navBtnInsert() {
    const TPrivilegeKind* kind = CurrentKind();
    const int employee = CurrentEmployee();
    if (!kind || employee <= 0) return;
    const auto found = PrivilegeEntries.find(key(employee, *kind));
    // An empty cell goes straight to the input form. With even one entry the list opens, where
    // another can be added, whereas itemEnterClick would edit that one.
    if (found == PrivilegeEntries.end() || found->second.empty()) itemEnterClick();
    else EditList2();
}

void TfrmEmployeePrivilege::itemPacketInputClick() {
    const TPrivilegeKind* kind = CurrentKind();
    if (!kind || CurrentEmployee() <= 0 || !MainShop) return;
    TShop& shop = *MainShop;
    shop.SetConst("Form.Caption", Variant(kind->Caption));
    // One set of values goes to many employees, so no relative is asked for and the entries get 0.
    shop.SetConst("IdRelative.Visible", Variant(false));
    shop.SetConst("IdRelative", Variant(0));
    shop.SetConst("IdEmployee", Variant(0));
    shop.SetConst("DateBegin", Variant(std::string("30.12.1899")));
    shop.SetConst("DateEnd", Variant(std::string("30.12.1899")));
    shop.SetConst("Count", Variant(1));
    if (runInputForm(PrivilegeFormId)) {
        const std::string begin = fromFormDate(constText(shop, "DateBegin"));
        const std::string end = fromFormDate(constText(shop, "DateEnd"));
        const int count = std::max(0, toInt(constText(shop, "Count")));
        // The values go to the marked employees; the current row is included only if it is marked.
        for (const int employee : MarkedEmployees()) {
            // The new lines replace whatever the cell held. Two stored entries and a Count of 1
            // therefore make WriteData delete two rows and insert one; a Count of 0 empties the
            // cell.
            TPrivilegeEntries lines(size_t(count), line(0, begin, end, 0, ""));
            if (lines.empty()) PrivilegeEntries.erase(key(employee, *kind));
            else PrivilegeEntries[key(employee, *kind)] = lines;
            setCell(employee, *kind, count);
        }
    }
    clearConstants();
    qPrivilege.first();
    grdColEnter();
}

void TfrmEmployeePrivilege::navBtnDelete() {
    const TPrivilegeKind* kind = CurrentKind();
    const int employee = CurrentEmployee();
    if (!kind || employee <= 0) return;
    const db::Field& cell = qPrivilege.fieldByName(kind->Column());
    // A cell without entries has nothing to delete, so no question is asked.
    if (cell.isNull() || cell.asInteger() == 0) return;
    if (!AskQuestion(caption(), "Удалить данные?")) return;
    // The stored rows go when WriteData no longer finds their entries.
    setCell(employee, *kind, 0);
    PrivilegeEntries.erase(key(employee, *kind));
    grdColEnter();
}

void TfrmEmployeePrivilege::itemDeleteByRowClick() {
    const int employee = CurrentEmployee();
    if (employee <= 0) return;
    if (!AskQuestion(caption(), "Удалить данные по льготам по текущей строке?")) return;
    // Goes through the kinds that have a column; entries of other kinds were not loaded and remain
    // stored.
    for (const TPrivilegeKind& k : Kinds) {
        setCell(employee, k, 0);
        PrivilegeEntries.erase(key(employee, k));
    }
    grdColEnter();
}

void TfrmEmployeePrivilege::itemDeleteByColumnClick() {
    const TPrivilegeKind* kind = CurrentKind();
    if (!kind) return;
    // Works on the marked rows, unlike the deletion of a single cell or row, and stops with a
    // message when there are none.
    const std::vector<int> marked = MarkedEmployees();
    if (marked.empty()) {
        ShowInfo("Не найдено отмеченных записей");
        return;
    }
    const std::string warning = "Внимание! Данные будут удалены по отмеченным записям.";
    if (!AskQuestion(caption(), "Удалить данные по льготе <" + kind->Caption + ">?\n" + warning)) return;
    for (const int employee : marked) {
        setCell(employee, *kind, 0);
        PrivilegeEntries.erase(key(employee, *kind));
    }
    qPrivilege.first();
    grdColEnter();
}

// Hands the second window a pointer to the cell's list in PrivilegeEntries. The window changes the
// list on OK, so a cancel leaves it as it was.
void TfrmEmployeePrivilege::EditList2() {
    const TPrivilegeKind* kind = CurrentKind();
    const int employee = CurrentEmployee();
    if (!kind || employee <= 0) return;
    TPrivilegeEntries& entries = PrivilegeEntries[key(employee, *kind)];
    auto* w = app().createForm<TfrmEmployeePrivilege2>();
    w->setCaption(kind->Caption);
    w->Entries = &entries;
    w->PrivilegeFormId = PrivilegeFormId;
    w->IdEmployee = employee;
    w->IsRelativeVisible = kind->ForRelative;
    if (w->showModal() == mr::Ok) {
        const db::Field& cell = qPrivilege.fieldByName(kind->Column());
        if ((cell.isNull() ? 0 : cell.asInteger()) != int64_t(entries.size())) setCell(employee, *kind, int(entries.size()));
        // Set even when the number is the same, because dates or the relative may have changed.
        Changed = true;
    }
    w->release();
    // Removes a list emptied in the window as well as one that operator[] made above.
    if (entries.empty()) PrivilegeEntries.erase(key(employee, *kind));
    grdColEnter();
}

// Returns true only after the commit. An exception on the way skips the commit, is shown and gives
// false, so that the callers keep the window open.
bool TfrmEmployeePrivilege::WriteData() {
    if (!MainShop) return false;
    TShop& shop = *MainShop;
    std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress(caption());
    auto say = [&](const char* Text) {
        if (progress) progress->Line(Text);
    };
    try {
        say("Анализ изменений");
        // "IdEmployee_IdPrivilege_Id" = the rest of the entry.
        std::map<std::string, Entry> wanted;
        // Stored entry 12 of employee 15 and kind 3 becomes "15_3_12"; two new ones become
        // "15_3_0#0" and "15_3_0#1". Without the number, new entries of one cell would overwrite
        // each other in the map.
        for (const auto& [k, lines] : PrivilegeEntries) {
            int n = 0;
            for (const std::string& l : lines) {
                const Entry e = parse(l);
                // New rows are told apart by their place.
                wanted[k + "_" + std::to_string(e.Id) + (e.Id == 0 ? "#" + std::to_string(n++) : "")] = e;
            }
        }
        std::set<int> shown;
        for (const TPrivilegeKind& k : Kinds) shown.insert(k.Id);
        // Only the rows of the employees the grid lists are the grid's to change.
        std::set<int64_t> listed;
        const int here = CurrentEmployee();
        for (qPrivilege.first(); !qPrivilege.eof(); qPrivilege.next()) listed.insert(db::intOf(qPrivilege, "IDEMPLOYEE"));
        // Walking through the rows moved the cursor; this returns it to the user's row.
        if (here > 0) qPrivilege.locate("ID", db::Value(here));
        OwnGlobalTransaction tx(shop.Connection());
        say("Запись измененных данных");
        const Scope s = scope(DivisionList, EmployeeList);
        // Distinct, because an employee with several cards would otherwise bring the same
        // privilege row several times. The condition on Id drops employees without any.
        const TSelectedRows rows = SelectRows(MainConnectionName,
                                              "select distinct sl_EmployeePrivilege.*\n" + s.From +
                                                  "left outer join sl_EmployeePrivilege on sl_EmployeePrivilege.IdEmployee = "
                                                  "sl_EmployeeList.Id and sl_EmployeePrivilege.Status >= 0\n"
                                                  "where sl_EmployeePrivilege.Id > 0" +
                                                  s.Where,
                                              s.Params);
        for (size_t i = 0; i < rows.Rows.size(); ++i) {
            const int id = int(rows.Field(i, "Id").asInt64());
            const int privilege = rows.Field(i, "IdPrivilege").isNull() ? 0 : int(rows.Field(i, "IdPrivilege").asInt64());
            // Rows of kinds the grid does not show stay as they are.
            if (!shown.count(privilege) || !listed.count(rows.Field(i, "IdEmployee").asInt64())) continue;
            const std::string name = std::to_string(rows.Field(i, "IdEmployee").asInt64()) + "_" + std::to_string(privilege) +
                                     "_" + std::to_string(id);
            const auto found = wanted.find(name);
            // A loaded row without an entry was deleted or replaced in the grid, so it is deleted
            // here too.
            if (found == wanted.end()) {
                ExecStatement(MainConnectionName, "delete from sl_EmployeePrivilege where Id = :Id", {{"Id", db::Value(id)}});
                continue;
            }
            const Entry& e = found->second;
            const db::Value& r = rows.Field(i, "IdRelative");
            const db::Value& st = rows.Field(i, "Status");
            // Unchanged rows are not written. Dates are compared as text, so null and a date that
            // counts as none are equal, and a null relative equals 0. A status other than 0 forces
            // the update, which sets it to 0.
            if (dateText(rows.Field(i, "DateBegin")) == e.DateBegin && dateText(rows.Field(i, "DateEnd")) == e.DateEnd &&
                (r.isNull() ? 0 : r.asInt64()) == e.IdRelative && !st.isNull() && st.asInt64() == 0)
                continue;
            ExecStatement(MainConnectionName,
                          "update sl_EmployeePrivilege set DateBegin = :DateBegin, DateEnd = :DateEnd, IdRelative = "
                          ":IdRelative, Status = 0 where Id = :Id",
                          {{"DateBegin", dateValue(e.DateBegin)},
                           {"DateEnd", dateValue(e.DateEnd)},
                           {"IdRelative", db::Value(e.IdRelative)},
                           {"Id", db::Value(id)}});
        }
        say("Добавление данных");
        for (const auto& [name, e] : wanted) {
            if (e.Id != 0) continue;
            // "15_3_0#1" splits into "15", "3" and "0#1"; the first two are the employee and the
            // kind.
            const std::vector<std::string> parts = splitEntry(name, '_');
            ExecStatement(MainConnectionName,
                          "insert into sl_EmployeePrivilege (Id, IdEmployee, IdPrivilege, IdRelative, DateBegin, DateEnd, "
                          "Status) values (:Id, :IdEmployee, :IdPrivilege, :IdRelative, :DateBegin, :DateEnd, 0)",
                          {{"Id", db::Value(shop.idGenerator().NextId("sl_EmployeePrivilege"))},
                           {"IdEmployee", db::Value(toInt(parts[0]))},
                           {"IdPrivilege", db::Value(toInt(parts[1]))},
                           {"IdRelative", db::Value(e.IdRelative)},
                           {"DateBegin", dateValue(e.DateBegin)},
                           {"DateEnd", dateValue(e.DateEnd)}});
        }
        tx.commit();
    } catch (const std::exception& e) {
        // The progress display is taken down before the message is shown.
        progress.reset();
        ShowError(e.what());
        return false;
    }
    // Lets OnCloseQuery close the window without a question.
    IsWritten = true;
    return true;
}

void TfrmEmployeePrivilege::BtnOk1Click() {
    // After a failed write the window stays open with its entries, and the user can try again or
    // cancel.
    if (!WriteData()) return;
    closing_ = true;
    setModalResult(mr::Ok);
}

// The question about unsaved changes is left to OnCloseQuery.
void TfrmEmployeePrivilege::BtnCancel1Click() { setModalResult(mr::Cancel); }

// ---------------------------------------------------------------------------
// One employee's rows of one kind

TfrmEmployeePrivilege2::TfrmEmployeePrivilege2(Component* owner) : TFormKart(owner) {
    // EditList2 replaces this by the caption of the kind.
    setCaption(kCaption);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(440, 320);
    dsList.setDataSet(&qList);
    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) | NavBit(nbSeparate1) |
                           NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) | NavBit(nbExit1));
    nav->SetDataSource(&dsList);
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnEdit = [this](Component*) { navBtnEdit(); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnExit = [this](Component*) { close(); };
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    BtnOk = buttons->add<TBtnOk>("BtnOk");
    BtnOk->setBounds(250, 8, 90, 26);
    // The window is to close through BtnOkClick, which first copies the rows back into Entries.
    BtnOk->setModalResult(mr::None);
    BtnOk->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(345, 8, 90, 26);
    OkButton = BtnOk;
    ppp = make<TSprPopup>("ppp");
    ppp->SetDBNavigator(nav);
    grd = add<TBDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->setPopupMenu(ppp);
    grd->setReadOnly(true);
    grd->setDataSource(&dsList);
    // Sorting is refused, so the rows keep the order in which BtnOkClick writes them back.
    grd->OnSort = [](db::Field*, const std::string&, std::string&, bool& AllowSort) { AllowSort = false; };
    // Id numbers the rows within this window, while Id2 carries the database id, 0 for a new row.
    qList.addFieldDef("Id", db::FieldType::Integer);
    qList.addFieldDef("Id2", db::FieldType::Integer);
    qList.addFieldDef("IdRelative", db::FieldType::Integer);
    qList.addFieldDef("DateBegin", db::FieldType::Date);
    qList.addFieldDef("DateEnd", db::FieldType::Date);
    qList.addFieldDef("Relative_FIO", db::FieldType::String, 48);
    qList.setLogChanges(false);
    // The reading waits for the window to be shown, so Entries and IsRelativeVisible have to be
    // set before showModal.
    OnShow = [this](Component*) { FormShow(); };
}

void TfrmEmployeePrivilege2::FormShow() {
    ReadData();
    grd->clearColumns();
    // The date columns follow the screen's pixel density.
    const int dateWidth = 80 * app().screen().pixelsPerInch / 96;
    grd->addColumn("DateBegin", "Период с ...", dateWidth)->setTitleAlignment(Alignment::Center);
    grd->addColumn("DateEnd", "Период по ...", dateWidth)->setTitleAlignment(Alignment::Center);
    if (IsRelativeVisible)
        grd->addColumn("Relative_FIO", "На кого предоставлена льгота", 150)->setTitleAlignment(Alignment::Center);
    ppp->CheckItems();
    qList.first();
    setActiveControl(grd);
}

void TfrmEmployeePrivilege2::ReadData() {
    qList.close();
    qList.createDataSet();
    RowCounter = 0;
    // Without a list the window shows no rows, and BtnOkClick writes nothing back.
    if (!Entries) return;
    for (const std::string& l : *Entries) {
        const Entry e = parse(l);
        qList.append();
        qList.fieldByName("Id").setAsInteger(++RowCounter);
        qList.fieldByName("Id2").setAsInteger(e.Id);
        qList.fieldByName("IdRelative").setAsInteger(e.IdRelative);
        // A date that counts as none leaves the field null, and the grid shows it empty.
        if (const db::Value b = dateValue(e.DateBegin); !b.isNull()) qList.fieldByName("DateBegin").setAsDateTime(b.asDateTime());
        if (const db::Value d = dateValue(e.DateEnd); !d.isNull()) qList.fieldByName("DateEnd").setAsDateTime(d.asDateTime());
        qList.fieldByName("Relative_FIO").setAsString(e.Relative);
        qList.post();
    }
}

// Edits the current row of qList through the input form. The caller has put the row into insert or
// edit mode; a save posts it and a cancel undoes it.
bool TfrmEmployeePrivilege2::EditSchet() {
    if (!MainShop) return false;
    TShop& shop = *MainShop;
    auto date = [&](const char* F) {
        const db::Field& f = qList.fieldByName(F);
        return f.isNull() ? std::string("30.12.1899") : FormatDateTime("dd.mm.yyyy", f.asDateTime());
    };
    shop.SetConst("Form.Caption", Variant(caption()));
    shop.SetConst("IdRelative.Visible", Variant(IsRelativeVisible));
    shop.SetConst("IdEmployee", Variant(IdEmployee));
    shop.SetConst("IdRelative", Variant(int(qList.fieldByName("IdRelative").asInteger())));
    shop.SetConst("DateBegin", Variant(date("DateBegin")));
    shop.SetConst("DateEnd", Variant(date("DateEnd")));
    // One row is edited here, so Count is not read back.
    shop.SetConst("Count", Variant(-1));
    const bool saved = runInputForm(PrivilegeFormId);
    if (saved) {
        for (const char* f : {"DateBegin", "DateEnd"}) {
            const db::Value v = dateValue(fromFormDate(constText(shop, f)));
            if (v.isNull()) qList.fieldByName(f).clear();
            else qList.fieldByName(f).setAsDateTime(v.asDateTime());
        }
        // When the relative is not shown, the row keeps the one it had.
        if (IsRelativeVisible) {
            qList.fieldByName("IdRelative").setAsInteger(toInt(constText(shop, "IdRelative")));
            qList.fieldByName("Relative_FIO").setAsString(constText(shop, "Relative_FIO"));
        }
        qList.post();
    } else {
        // Removes a row that navBtnInsert has just started, or restores the old values of an
        // edited one.
        qList.cancel();
    }
    clearConstants();
    return saved;
}

void TfrmEmployeePrivilege2::navBtnInsert() {
    if (qList.isEmpty()) qList.append();
    else {
        // A new row goes before the first one and so comes first in Entries too.
        qList.first();
        qList.insert();
    }
    // The counter goes up even if the row is cancelled, so a number is not used twice in one
    // showing.
    qList.fieldByName("Id").setAsInteger(++RowCounter);
    // With 0 here the entry is inserted by WriteData.
    qList.fieldByName("Id2").setAsInteger(0);
    qList.fieldByName("IdRelative").setAsInteger(0);
    EditSchet();
}

void TfrmEmployeePrivilege2::navBtnEdit() {
    if (qList.isEmpty()) return;
    qList.edit();
    EditSchet();
}

void TfrmEmployeePrivilege2::navBtnDelete() {
    if (qList.isEmpty()) return;
    // Affects this window's copy; the entry leaves the cell's list on OK.
    if (AskQuestion(caption(), "Удалить текущую запись?")) qList.deleteRecord();
}

void TfrmEmployeePrivilege2::BtnOkClick() {
    if (Entries) {
        // The list is rebuilt from the rows. Id2 goes back into the lines, so kept entries update
        // their stored rows, and deleted ones are missing from the list and get deleted in
        // WriteData.
        Entries->clear();
        qList.first();
        while (!qList.eof()) {
            auto date = [&](const char* F) {
                const db::Field& f = qList.fieldByName(F);
                return f.isNull() ? std::string() : FormatDateTime("dd.mm.yyyy", f.asDateTime());
            };
            Entries->push_back(line(int(qList.fieldByName("Id2").asInteger()), date("DateBegin"), date("DateEnd"),
                                    int(qList.fieldByName("IdRelative").asInteger()),
                                    qList.fieldByName("Relative_FIO").asString()));
            qList.next();
        }
    }
    setModalResult(mr::Ok);
}

void ShowEmployeePrivilegeGrid(std::string_view DivisionList, std::string_view EmployeeList) {
    auto* w = app().createForm<TfrmEmployeePrivilege>();
    // The lists can be set only after the window is created, so FormShow is called here and not
    // from the constructor. Empty lists mean no limit by division or employee.
    w->DivisionList = std::string(DivisionList);
    w->EmployeeList = std::string(EmployeeList);
    w->FormShow();
    w->showModal();
    w->release();
}
