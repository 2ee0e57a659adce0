#include "salary/accounts/timesheet/WorkTimeNormWindows.h"

#include "core/data/LocalWorkTables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/LocalDatabase.h"
#include "platform/value/FieldText.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "salary/accounts/SalaryAccountsScreen.h"
#include "salary/accounts/SalaryValues.h"
#include "salary/accounts/SalaryWorkTimeSheet.h"
#include "salary/payroll/ShopSalary.h"
#include "trade/core/Shop.h"
#include "ui/base/FormLayout.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "users/User.h"

#include <chrono>
#include <cstdlib>
#include <set>

using namespace qx::ui;
using namespace salary;
namespace db = qx::db;

namespace {

std::string col(int IdWTNorm, const char* Part) { return "S_" + std::to_string(IdWTNorm) + Part; }

Currency moneyField(const db::DataSet& D, const std::string& Name) {
    const db::Field* f = D.findField(Name);
    return !f || f->isNull() ? Currency() : Currency::fromRaw(f->value().asScaled4());
}

std::string textField(const db::DataSet& D, const std::string& Name) {
    const db::Field* f = D.findField(Name);
    return !f || f->isNull() ? std::string() : Trim(f->asString());
}

int dayId(TDateTime D) { return D.year() * 10000 + D.month() * 100 + D.day(); }

std::string weekdayName(TDateTime D) { return RusLongDayNames[std::chrono::weekday(D.datePart().days()).c_encoding()]; }

TSalaryWorkTimeSheet* sheetService() {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    return salary ? salary->Service<TSalaryWorkTimeSheet>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
}

int definitionId(const char* TableName) {
    const db::Value v = SelectOneValue(MainConnectionName, std::string("select Id from DefineSprInAnyTable where "
                                                                       "TableName='") +
                                                               TableName + "'");
    return v.isEmpty() ? 0 : intOf(v);
}

db::Params params(std::initializer_list<std::pair<const char*, db::Value>> Values) {
    db::Params p;
    for (const auto& [name, value] : Values) p.set(name, value);
    return p;
}

Currency constMoney(const char* Name) { return Currency::fromDouble(MainShop->GetConst(Name).asDouble()); }

} // namespace

// ---------------------------------------------------------------------------
// The common part

CellStyle TWTNormGrid::cellStyle(int row, int col) const {
    CellStyle s = TBDBGrid::cellStyle(row, col);
    if (!MarkOffDays || (s.selected && focused() && col == focusedColumn())) return s;
    GridColumn* c = column(col);
    if (!c || c->fieldName().rfind("S_", 0) != 0) return s;
    const std::string text = Trim(cellText(row, col));
    if (text == kWTNormDayOff || text == kWTNormHoliday) s.background = Color(0x0000FF);
    return s;
}

TfrmWTNormBase::TfrmWTNormBase(Component* owner) : TFormKart(owner) {
    setPosition(FormPosition::ScreenCenter);
    setClientSize(760, 520);
    dsSheet.setDataSet(&SheetQuery);
    InputForm = [](const std::string& TableName, int Id) { SalaryAccountsScreen().ShowInputForm(TableName, Id); };

    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) | NavBit(nbDelete1) |
                           NavBit(nbPrint1) | NavBit(nbExit1));
    nav->SetDataSource(&dsSheet);
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnExit = [this](Component*) { BtnCancel1->click(); };
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    buttons->setCaption("");
    pnlInsert = buttons->add<Panel>("pnlInsert");
    pnlInsert->setBounds(8, 8, 190, 26);
    pnlInsert->setCaption("");
    BtnOk1 = buttons->add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(560, 8, 90, 26);
    BtnOk1->setModalResult(mr::None);
    BtnOk1->OnClick = [this](Component*) {
        if (IsReadOnly || !WriteData()) return;
        saved_ = true;
        close();
    };
    BtnCancel1 = buttons->add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(660, 8, 90, 26);
    BtnCancel1->setModalResult(mr::None);
    BtnCancel1->OnClick = [this](Component*) { close(); };
    OkButton = BtnOk1;
    StatusBarForGrid1 = add<TcsStatusBar>("StatusBarForGrid1");
    StatusBarForGrid1->setAlign(Align::Bottom);
    ppp = make<TSprPopup>("ppp");
    ppp->SetDBNavigator(nav);
    StatusBarForGrid1->SourcePopupMenu = ppp;
    grd = add<TWTNormGrid>("grd");
    grd->setAlign(Align::Client);
    grd->setReadOnly(true);
    grd->setPopupMenu(ppp);
    grd->setDataSource(&dsSheet);
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) { grdKeyDown(Key, Shift); };
    grd->OnColumnEnter = [this](Component*) { AfterMove(); };
    grd->OnGetIconIndex = [this](Component*, GridColumn& Column, int& Index) {
        if (Column.fieldName() == "MARK") Index = csInsertRecord->GetMarkIconIndex(grd->PaintingRow());
    };
    csInsertRecord = make<TqxInsertRecord>("csInsertRecord");
    csInsertRecord->Grid = grd;
    csInsertRecord->SetFieldId("ID");
    csInsertRecord->InsertPanel = pnlInsert;
    SheetQuery.afterScroll = [this](db::DataSet&) { AfterMove(); };
    // The window's place is kept for the logged-in user.
    if (FormLayoutDefaultUser) {
        FormLayout = make<TFormLayout>("FormLayout");
        FormLayout->User = FormLayoutDefaultUser;
    }

    // Closing without OK asks whether to save; "Отмена" keeps the window.
    OnCloseQuery = [this](Component*, bool& CanClose) {
        if (saved_ || IsReadOnly || !local_) return;
        const int answer = AnyDialog("Сохранение документа", "Сохранить изменения в графике рабочего времени ?",
                                     "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)");
        if (answer == 1)
            CanClose = WriteData();
        else if (answer != 2)
            CanClose = false;
    };
    OnClose = [this](Component*, CloseAction& Action) {
        if (FormLayout) FormLayout->SaveLayout();
        SheetQuery.close();
        if (local_ && !LocalTableName.empty() && local_->tableExists(LocalTableName)) local_->dropTable(LocalTableName);
        Action = CloseAction::Free;
    };
}

TfrmWTNormBase::~TfrmWTNormBase() = default;

void TfrmWTNormBase::BuildPopup() {
    itemEnter_ = ppp->add("Ввод данных графика", textToShortCut("Enter"), [this](Component*) { itemEnterClick(); });
    itemEnter_->setName("itemEnter");
    itemPacketInput_ = ppp->add("Пакетный ввод данных графиков", textToShortCut("Shift+Enter"),
                                [this](Component*) { itemPacketInputClick(); });
    itemPacketInput_->setName("itemPacketInput");
}

bool TfrmWTNormBase::CreateLocalTable(const std::string& Prefix, const std::string& Columns) {
    local_ = FindLocalDatabase("DBTEMP");
    if (!local_) {
        ShowError("Нет рабочей папки локальных таблиц");
        return false;
    }
    LocalTableName = NewLocalWorkTableName(*local_, Prefix, MainShop && MainShop->User ? MainShop->User->UserId : 0);
    local_->execSql("create table " + Table() + " (" + Columns + "PRIMARY KEY (Id))");
    SheetQuery.SetDatabase(local_);
    return true;
}

void TfrmWTNormBase::ReopenSheet(int KeepId) {
    SheetQuery.close();
    SheetQuery.open();
    if (KeepId != 0) SheetQuery.locate("ID", db::Value(KeepId));
}

int TfrmWTNormBase::CurrentId() const {
    const db::Field* f = SheetQuery.active() && !SheetQuery.isEmpty() ? SheetQuery.findField("ID") : nullptr;
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

int TfrmWTNormBase::SelectedSchedule() const {
    GridColumn* c = grd->selectedColumn();
    if (!c || c->fieldName().rfind("S_", 0) != 0) return -1;
    const int id = std::atoi(c->fieldName().c_str() + 2);
    for (size_t i = 0; i < schedules_.size(); ++i)
        if (schedules_[i].Id == id) return int(i);
    return -1;
}

std::vector<int> TfrmWTNormBase::MarkedIds() const {
    std::vector<int> out;
    for (const std::string& m : csInsertRecord->Marks())
        if (const int id = std::atoi(m.c_str()); id > 0) out.push_back(id);
    if (out.empty()) ShowInfo("Не найдено отмеченных записей");
    return out;
}

void TfrmWTNormBase::grdKeyDown(KeyCode& Key, ShiftState Shift) {
    const ShiftState keys = shift::keys(Shift);
    if (!IsReadOnly) {
        if (Key == vk::Return && keys == shift::None) {
            Key = 0;
            itemEnterClick();
        } else if (Key == vk::Return && keys == shift::Shift) {
            Key = 0;
            itemPacketInputClick();
        } else if (Key == vk::Delete && keys == shift::Ctrl) {
            Key = 0;
            itemDeleteByRowClick();
        } else if (Key == vk::Delete && keys == shift::Shift) {
            Key = 0;
            itemDeleteByColumnClick();
        }
    }
    if (Key != 0) csInsertRecord->GridKeyDown(Key, Shift);
}

void TfrmWTNormBase::FinishShow() {
    if (IsReadOnly) {
        for (MenuItem* i : ppp->items().items())
            if (i->caption() != "-" && i->name() != "N3") {
                i->setVisible(false);
                i->setEnabled(false);
            }
        nav->Buttons(int(nbDelete1))->SetLocked(true);
        BtnOk1->setVisible(false);
        BtnOk1->setEnabled(false);
    }
    ppp->CheckItems();
    StatusBarForGrid1->ShowShortcuts();
    SheetQuery.first();
    setActiveControl(grd);
    AfterMove();
}

void TfrmWTNormBase::ClearConsts(const std::vector<const char*>& Names) {
    if (!MainShop) return;
    for (const char* n : Names) MainShop->ClearConst(n);
}

void TfrmWTNormBase::OpenInput(const std::string& TableName, int Id) {
    MainShop->SetConst("IsSaved", Variant(0));
    InputForm(TableName, Id);
}

void TfrmWTNormBase::itemDeleteByRowClick() {
    const int id = CurrentId();
    if (id <= 0 || IsReadOnly) return;
    if (!AskQuestion(caption(), RowClearQuestion())) return;
    for (size_t s = 0; s < schedules_.size(); ++s) ClearCell(id, s);
    ReopenSheet(id);
}

void TfrmWTNormBase::itemDeleteByColumnClick() {
    const int s = SelectedSchedule();
    if (s < 0 || IsReadOnly) return;
    const std::vector<int> marked = MarkedIds();
    if (marked.empty()) return;
    if (!AskQuestion(caption(), "Удалить данные из графика <" + schedules_[size_t(s)].Name + ">?\n" +
                                    "Внимание! Данные будут удалены по отмеченным записям."))
        return;
    const int keep = CurrentId();
    local_->startTransaction();
    for (const int id : marked) ClearCell(id, size_t(s));
    local_->commit();
    ReopenSheet(keep);
}

void TfrmWTNormBase::InsertSheetRow(const std::vector<std::pair<std::string, db::Value>>& Values) {
    std::string names, values;
    db::Params p;
    for (const auto& [name, value] : Values) {
        names += (names.empty() ? "" : ", ") + name;
        values += (values.empty() ? ":" : ", :") + name;
        p.set(name, value);
    }
    local_->execSql("insert into " + Table() + " (" + names + ") values (" + values + ")", p);
}

void TfrmWTNormBase::OpenSheet(const char* ShownPart, int Width, const std::string& OrderBy) {
    for (const TWTNormSchedule& s : schedules_)
        grd->addColumn(col(s.Id, ShownPart), s.Name, Width)->setTitleAlignment(Alignment::Center);
    SheetQuery.SetSqlText("select t.*, '' as Mark from " + Table() + " t order by " + OrderBy);
    SheetQuery.open();
    grd->setFixedColumnCount(3);
    FinishShow();
}

void TfrmWTNormBase::ForEachSheetRow(const std::function<void()>& Row) {
    const int keep = CurrentId();
    for (SheetQuery.first(); !SheetQuery.eof(); SheetQuery.next()) Row();
    if (keep) SheetQuery.locate("ID", db::Value(keep));
}

bool TfrmWTNormBase::WriteWith(const std::function<void(const TWTNormStage&, const TWTNormStep&)>& Save) {
    if (IsReadOnly || !local_ || !MainShop) return false;
    try {
        const std::unique_ptr<TSalaryProgress> progress = SalaryScreen().StartProgress(caption());
        Save(
            [&progress](const std::string& Stage) {
                if (progress) progress->Line(Stage);
            },
            [&progress](int Done, int Total) {
                if (progress) progress->Step(Done, Total, "%D из %D");
            });
        return true;
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
}

// ---------------------------------------------------------------------------
// By days

TfrmWTNormContentsByDay::TfrmWTNormContentsByDay(Component* owner) : TfrmWTNormBase(owner) {
    setCaption("Ввод данных графика по дням");
    if (FormLayout) FormLayout->SetLayoutName("frmWTNormContentsByDay");
    grd->MarkOffDays = true;
    auto* info = add<Panel>("pnlInfo");
    info->setAlign(Align::Bottom);
    info->setHeight(30);
    info->setCaption("");
    const auto box = [info](const char* Name, int Left, int Width) {
        auto* e = info->add<Edit>(Name);
        e->setBounds(Left, 4, Width, 22);
        e->setReadOnly(true);
        e->setVisible(false);
        return e;
    };
    Edit1 = box("Edit1", 8, 150);
    Edit1->setText("Из них ночных часов");
    Edit2 = box("Edit2", 160, 60);
    Edit4 = box("Edit4", 230, 230);
    Edit4->setText("Из них праздничных/выходных часов");
    Edit3 = box("Edit3", 462, 60);
    BuildPopup();
    itemDeleteByRow_ =
        ppp->add("Очистить данные по дню", textToShortCut("Ctrl+Del"), [this](Component*) { itemDeleteByRowClick(); });
    itemDeleteByRow_->setName("itemDeleteByRow");
    itemDeleteByColumn_ = ppp->add("Очистить данные по графику", textToShortCut("Shift+Del"),
                                   [this](Component*) { itemDeleteByColumnClick(); });
    itemDeleteByColumn_->setName("itemDeleteByColumn");
    N4 = ppp->add("Сформировать выходные дни (сб,вс)", 0, [this](Component*) { N4Click(); });
    N4->setName("N4");
    item1 = ppp->add("Отметить будние дни как рабочие", 0, [this](Component*) { item1Click(); });
    item1->setName("item1");
    N2 = ppp->add("Отметить рабочие дни по сетке", 0, [this](Component*) { N2Click(); });
    N2->setName("N2");
    ppp->add("-")->setName("N1");
    ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); })->setName("N3");
    OnShow = [this](Component*) { FormShow(); };
    // The months are free again once the window closes.
    OnClose = [this, close = OnClose](Component* Sender, CloseAction& Action) {
        if (MainShop)
            for (const std::string& l : locks_) MainShop->UnLockDoc(l, 0);
        locks_.clear();
        close(Sender, Action);
    };
}

TfrmWTNormContentsByDay::~TfrmWTNormContentsByDay() {
    if (MainShop)
        for (const std::string& l : locks_) MainShop->UnLockDoc(l, 0);
}

void TfrmWTNormContentsByDay::lockMonths() {
    if (IsReadOnly || !MainShop) return;
    for (TDateTime m = TDateTime::fromDate(DateBegin.year(), DateBegin.month(), 1); m <= DateEnd;
         m = m.month() == 12 ? TDateTime::fromDate(m.year() + 1, 1, 1)
                             : TDateTime::fromDate(m.year(), m.month() + 1, 1)) {
        const std::string name = "WTNORMBYDAY_" + std::to_string(m.year() * 100 + m.month());
        if (!MainShop->LockDoc(name, 0, true, 0)) {
            // Another window has one of the months: this one only shows.
            for (const std::string& l : locks_) MainShop->UnLockDoc(l, 0);
            locks_.clear();
            IsReadOnly = true;
            return;
        }
        locks_.push_back(name);
    }
}

void TfrmWTNormContentsByDay::FormShow() {
    if (TSalaryWorkTimeSheet* sheet = sheetService()) {
        IsOffWorkByWTNorm = sheet->IsOffWorkByWTNorm;
        IsNightHours = sheet->IsNightHours;
    }
    lockMonths();
    OffWorkInputId = definitionId("OFFWORKINPUT");
    OffWorkInput2Id = 0;
    TWTNormByDays data;
    data.DateBegin = DateBegin;
    data.DateEnd = DateEnd;
    data.IsOffWorkByWTNorm = IsOffWorkByWTNorm;
    ReadWTNormByDays(*MainShop, data);
    schedules_ = data.Schedules;
    std::string columns = "Id Integer, Dat Date, CWeek Char(15), ";
    for (const TWTNormSchedule& s : schedules_)
        for (const char* part :
             {"Hour Numeric(19,4), ", "Night Numeric(19,4), ", "OutWork Numeric(19,4), ", "Code Char(5), "})
            columns += "S_" + std::to_string(s.Id) + part;
    if (!CreateLocalTable("slwtnd_", columns)) return;
    local_->startTransaction();
    for (const TWTNormDay& d : data.Days) {
        std::vector<std::pair<std::string, db::Value>> row{
            {"Id", db::Value(dayId(d.Dat))}, {"Dat", db::Value(d.Dat)}, {"CWeek", db::Value(weekdayName(d.Dat))}};
        for (size_t s = 0; s < schedules_.size(); ++s) {
            const TWTNormDayCell& c = d.Cells[s];
            const int id = schedules_[s].Id;
            row.insert(row.end(), {{col(id, "Hour"), db::Value(c.Hour)},
                                   {col(id, "Night"), db::Value(c.Night)},
                                   {col(id, "OutWork"), db::Value(c.OutWork)},
                                   {col(id, "Code"), db::Value(c.Code)}});
        }
        InsertSheetRow(row);
    }
    local_->commit();
    grd->clearColumns();
    grd->addColumn("MARK", " ", 10)->setTitleAlignment(Alignment::Center);
    grd->addColumn("DAT", "Дата", 80)->setTitleAlignment(Alignment::Center);
    grd->addColumn("CWEEK", "День недели", 100)->setTitleAlignment(Alignment::Center);
    OpenSheet("CODE", 70, "Dat");
}

TWTNormDayCell TfrmWTNormContentsByDay::cell(size_t Schedule) const {
    const int id = schedules_[Schedule].Id;
    TWTNormDayCell c;
    c.Code = textField(SheetQuery, col(id, "CODE"));
    c.Hour = moneyField(SheetQuery, col(id, "HOUR"));
    c.Night = moneyField(SheetQuery, col(id, "NIGHT"));
    c.OutWork = moneyField(SheetQuery, col(id, "OUTWORK"));
    return c;
}

bool TfrmWTNormContentsByDay::setCell(int Id, size_t Schedule, const TWTNormDayCell& Cell, bool Alone) {
    if (WTNormTextChars(Cell.Code) > kWTNormCellChars) {
        ShowInfo("Значение " + Cell.Code + " не помещается в ячейку графика");
        return false;
    }
    std::vector<std::pair<size_t, TWTNormDayCell>> cells{{Schedule, Cell}};
    if (!Alone && !IsOffWorkByWTNorm) {
        const int kind = Cell.Kind();
        for (size_t s = 0; s < schedules_.size(); ++s) {
            if (s == Schedule) continue;
            const bool marked = cell(s).Kind() != 0;
            if (kind != 0)
                cells.push_back({s, Cell});
            else if (marked)
                cells.push_back({s, TWTNormDayCell{}});
        }
    }
    std::string set;
    db::Params p = params({{"Id", db::Value(Id)}});
    for (auto& [s, c] : cells) {
        // A mark has no hours.
        TWTNormDayCell v = c;
        if (v.Kind() != 0) v.Hour = v.Night = v.OutWork = Currency();
        const int id = schedules_[s].Id;
        for (const auto& [part, value] : {std::pair<const char*, db::Value>{"Hour", db::Value(v.Hour)},
                                          {"Night", db::Value(v.Night)},
                                          {"OutWork", db::Value(v.OutWork)},
                                          {"Code", db::Value(v.Code)}}) {
            set += (set.empty() ? "" : ", ") + col(id, part) + " = :" + col(id, part);
            p.set(col(id, part), value);
        }
    }
    local_->execSql("update " + Table() + " set " + set + " where Id = :Id", p);
    return true;
}

// "OFFWORKINPUT" over one cell's values under the caption given; the cell
// it gave (nothing when not saved). Its constants are cleared whatever the
// answer.
std::optional<TWTNormDayCell> TfrmWTNormContentsByDay::askOffWorkInput(const TWTNormDayCell& Cell,
                                                                        const std::string& Caption) {
    struct Clear {
        TfrmWTNormContentsByDay* w;
        ~Clear() {
            w->ClearConsts({"Form.Caption", "TypeOff", "nHour", "NHourNight", "NHourOutWork", "IsSaved"});
            w->grdColEnter();
        }
    } clear{this};
    MainShop->SetConst("Form.Caption", Variant(Caption));
    MainShop->SetConst("TypeOff", Variant(Cell.Kind()));
    MainShop->SetConst("TypeOff.Visible", Variant(true));
    MainShop->SetConst("nHour", Variant((Cell.Kind() == 0 ? WTNormTextHours(Cell.Code) : Currency()).toDouble()));
    MainShop->SetConst("NHourNight", Variant(Cell.Night.toDouble()));
    MainShop->SetConst("NHourOutWork", Variant(Cell.OutWork.toDouble()));
    OpenInput("OFFWORKINPUT", OffWorkInputId);
    if (MainShop->GetConst("IsSaved").asIntOr() != 1) return std::nullopt;
    const int kind = int(MainShop->GetConst("TypeOff").asIntOr());
    return kind == 1 || kind == 2 ? WTNormMarkCell(kind)
                                  : WTNormHoursCell(constMoney("nHour"), constMoney("NHourNight"),
                                                    constMoney("NHourOutWork"));
}

void TfrmWTNormContentsByDay::itemEnterClick() {
    const int s = SelectedSchedule();
    const int id = CurrentId();
    if (s < 0 || id <= 0 || IsReadOnly) return;
    const TDateTime dat = SheetQuery.fieldByName("DAT").asDateTime();
    const std::optional<TWTNormDayCell> v =
        askOffWorkInput(cell(size_t(s)), FormatDateTime("dd.mm.yyyy", dat) + " График " + schedules_[size_t(s)].Name);
    if (v && setCell(id, size_t(s), *v, false)) ReopenSheet(id);
}

void TfrmWTNormContentsByDay::itemPacketInputClick() {
    const int s = SelectedSchedule();
    if (s < 0 || IsReadOnly) return;
    const std::vector<int> marked = MarkedIds();
    if (marked.empty()) return;
    const std::optional<TWTNormDayCell> v =
        askOffWorkInput(cell(size_t(s)), "Пакетный ввод данных графика " + schedules_[size_t(s)].Name);
    if (!v) return;
    const int keep = CurrentId();
    local_->startTransaction();
    for (const int id : marked)
        if (!setCell(id, size_t(s), *v, true)) break;
    local_->commit();
    ReopenSheet(keep);
}

void TfrmWTNormContentsByDay::navBtnDelete() {
    const int s = SelectedSchedule();
    const int id = CurrentId();
    if (s < 0 || id <= 0 || IsReadOnly) return;
    if (!AskQuestion(caption(), "Удалить данные из графика?")) return;
    // With the days off common to all, the marks of the day go with it.
    if (!IsOffWorkByWTNorm)
        for (size_t o = 0; o < schedules_.size(); ++o)
            if (o != size_t(s) && cell(o).Kind() != 0) setCell(id, o, TWTNormDayCell{}, true);
    setCell(id, size_t(s), TWTNormDayCell{}, true);
    ReopenSheet(id);
    grdColEnter();
}

void TfrmWTNormContentsByDay::ClearCell(int Id, size_t Schedule) { setCell(Id, Schedule, TWTNormDayCell{}, true); }

std::string TfrmWTNormContentsByDay::RowClearQuestion() const { return "Удалить данные по текущей строке?"; }

void TfrmWTNormContentsByDay::N4Click() {
    const int s = SelectedSchedule();
    if (s < 0 || IsReadOnly) return;
    local_->startTransaction();
    for (SheetQuery.first(); !SheetQuery.eof(); SheetQuery.next()) {
        const unsigned wd =
            std::chrono::weekday(SheetQuery.fieldByName("DAT").asDateTime().datePart().days()).c_encoding();
        if (wd == 0 || wd == 6) setCell(CurrentId(), size_t(s), WTNormMarkCell(1), true);
    }
    local_->commit();
    ReopenSheet(0);
    SheetQuery.first();
}

void TfrmWTNormContentsByDay::item1Click() {
    const int s = SelectedSchedule();
    if (s < 0 || IsReadOnly) return;
    const int keep = CurrentId();
    const TWTNormDayCell work = WTNormHoursCell(schedules_[size_t(s)].NHour);
    local_->startTransaction();
    for (SheetQuery.first(); !SheetQuery.eof(); SheetQuery.next())
        if (cell(size_t(s)).Code.empty() && !setCell(CurrentId(), size_t(s), work, true)) break;
    local_->commit();
    ReopenSheet(keep);
}

void TfrmWTNormContentsByDay::N2Click() {
    const int s = SelectedSchedule();
    if (s < 0 || IsReadOnly) return;
    if (OffWorkInput2Id == 0) OffWorkInput2Id = definitionId("OFFWORKINPUT2");
    const std::vector<const char*> names = {"Form.Caption", "NHour",    "NHourNight", "NHourOutWork", "NDay1",
                                            "NDay2",        "IsNotOff", "DateBegin",  "IsSaved"};
    struct Clear {
        TfrmWTNormContentsByDay* w;
        std::vector<const char*> n;
        ~Clear() {
            w->ClearConsts(n);
            w->grdColEnter();
        }
    } clear{this, names};
    const TWTNormSchedule& schedule = schedules_[size_t(s)];
    MainShop->SetConst("Form.Caption", Variant("Данные графика " + schedule.Name + " (по сетке)"));
    MainShop->SetConst("NHour", Variant(schedule.NHour.toDouble()));
    MainShop->SetConst("NHourNight", Variant(0.0));
    MainShop->SetConst("NHourOutWork", Variant(0.0));
    MainShop->SetConst("NDay1", Variant(0));
    MainShop->SetConst("NDay2", Variant(0));
    MainShop->SetConst("IsNotOff", Variant(false));
    MainShop->SetConst("DateBegin", Variant(DateBegin));
    OpenInput("OFFWORKINPUT2", OffWorkInput2Id);
    if (MainShop->GetConst("IsSaved").asIntOr() != 1) return;
    const Variant start = MainShop->GetConst("DateBegin");
    std::optional<TDateTime> date = start.isEmpty() ? std::nullopt : ParseDateTime(start.toString());
    if (!date) return;
    std::vector<TDateTime> dates;
    std::vector<std::string> codes;
    std::vector<int> ids;
    for (SheetQuery.first(); !SheetQuery.eof(); SheetQuery.next()) {
        dates.push_back(SheetQuery.fieldByName("DAT").asDateTime().datePart());
        codes.push_back(cell(size_t(s)).Code);
        ids.push_back(CurrentId());
    }
    const std::vector<size_t> rows =
        WTNormPatternDays(dates, codes, *date, int(MainShop->GetConst("NDay1").asIntOr()),
                          int(MainShop->GetConst("NDay2").asIntOr()), MainShop->GetConst("IsNotOff").asBoolOr());
    TWTNormDayCell work = WTNormHoursCell(constMoney("NHour"), constMoney("NHourNight"), constMoney("NHourOutWork"));
    work.Code = db::formatScaled4("0.####", constMoney("NHour").raw());
    local_->startTransaction();
    for (const size_t r : rows)
        if (!setCell(ids[r], size_t(s), work, true)) break;
    local_->commit();
    ReopenSheet(rows.empty() ? 0 : ids[rows.front()]);
}

void TfrmWTNormContentsByDay::grdKeyDown(KeyCode& Key, ShiftState Shift) {
    const int s = SelectedSchedule();
    // D, G and H by their keys: В, П and Р on a Russian layout.
    if (!IsReadOnly && s >= 0 && shift::keys(Shift) == shift::None &&
        (Key == 'D' || Key == 'G' || Key == 'H' || Key == '8')) {
        const int id = CurrentId();
        const TWTNormDayCell v = Key == 'D'   ? WTNormMarkCell(1)
                                 : Key == 'G' ? WTNormMarkCell(2)
                                              : WTNormHoursCell(schedules_[size_t(s)].NHour);
        TWTNormDayCell put = v;
        if (put.Code.empty()) put.Code = "0";
        Key = 0;
        if (id > 0 && setCell(id, size_t(s), put, false)) {
            ReopenSheet(id);
            if (!SheetQuery.eof()) SheetQuery.next();
        }
        return;
    }
    TfrmWTNormBase::grdKeyDown(Key, Shift);
}

void TfrmWTNormContentsByDay::grdColEnter() {
    const int s = SelectedSchedule();
    bool show = IsNightHours && s >= 0 && CurrentId() > 0;
    TWTNormDayCell c;
    if (show) {
        c = cell(size_t(s));
        show = c.Kind() == 0;
    }
    for (Edit* e : {Edit1, Edit2, Edit3, Edit4}) e->setVisible(show);
    if (!show) return;
    Edit2->setText(c.Night.isZero() ? std::string("нет") : WTNormNumberText(c.Night));
    Edit3->setText(c.OutWork.isZero() ? std::string("нет") : WTNormNumberText(c.OutWork));
}

TWTNormByDays TfrmWTNormContentsByDay::Data() {
    TWTNormByDays d;
    d.DateBegin = DateBegin;
    d.DateEnd = DateEnd;
    d.IsOffWorkByWTNorm = IsOffWorkByWTNorm;
    d.Schedules = schedules_;
    ForEachSheetRow([&] {
        TWTNormDay day{SheetQuery.fieldByName("DAT").asDateTime().datePart(), {}};
        for (size_t s = 0; s < schedules_.size(); ++s) day.Cells.push_back(cell(s));
        d.Days.push_back(std::move(day));
    });
    return d;
}

bool TfrmWTNormContentsByDay::WriteData() {
    return WriteWith([this](const TWTNormStage& Stage, const TWTNormStep& Step) {
        SaveWTNormByDays(*MainShop, Data(), Stage, Step);
    });
}

// ---------------------------------------------------------------------------
// By periods

TfrmWTNormContents::TfrmWTNormContents(Component* owner) : TfrmWTNormBase(owner) {
    setCaption("Ввод данных графика");
    if (FormLayout) FormLayout->SetLayoutName("frmWTNormContents");
    BuildPopup();
    itemDeleteByRow_ = ppp->add("Очистить данные по периоду", textToShortCut("Ctrl+Del"),
                                [this](Component*) { itemDeleteByRowClick(); });
    itemDeleteByRow_->setName("itemDeleteByRow");
    itemDeleteByColumn_ = ppp->add("Очистить данные по графику", textToShortCut("Shift+Del"),
                                   [this](Component*) { itemDeleteByColumnClick(); });
    itemDeleteByColumn_->setName("itemDeleteByColumn");
    ppp->add("-")->setName("N1");
    ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); })->setName("N3");
    OnShow = [this](Component*) { FormShow(); };
}

TfrmWTNormContents::~TfrmWTNormContents() = default;

void TfrmWTNormContents::FormShow() {
    PocketWTNormId = definitionId("POCKETWTNORM");
    TWTNormContents data;
    for (const std::string& part : SplitText(IdSeasonList, ','))
        if (const int id = std::atoi(Trim(part).c_str()); id > 0) data.IdSeasonList.push_back(id);
    ReadWTNormContents(*MainShop, data);
    schedules_ = data.Schedules;
    std::string columns = "Id Integer, IdSeason Integer, Name Char(80), DateBegin Date, DateEnd Date, ";
    for (const TWTNormSchedule& s : schedules_)
        for (const char* part : {"Hour Numeric(19,4), ", "Day Numeric(19,4), ", "Name Char(20), "})
            columns += "S_" + std::to_string(s.Id) + part;
    if (!CreateLocalTable("slwtnp_", columns)) return;
    local_->startTransaction();
    for (const TWTNormPeriod& p : data.Periods) {
        std::vector<std::pair<std::string, db::Value>> row{{"Id", db::Value(p.IdSeason)},
                                                           {"IdSeason", db::Value(p.IdSeason)},
                                                           {"Name", db::Value(p.Name)},
                                                           {"DateBegin", dateValue(p.DateBegin)},
                                                           {"DateEnd", dateValue(p.DateEnd)}};
        for (size_t s = 0; s < schedules_.size(); ++s) {
            const TWTNormTotal& t = p.Cells[s];
            const bool empty = t.Days.isZero() && t.Hours.isZero();
            const int id = schedules_[s].Id;
            row.insert(row.end(), {{col(id, "Hour"), db::Value(t.Hours)},
                                   {col(id, "Day"), db::Value(t.Days)},
                                   {col(id, "Name"), empty ? db::Value::null() : db::Value(WTNormTotalText(t))}});
        }
        InsertSheetRow(row);
    }
    local_->commit();
    grd->clearColumns();
    grd->addColumn("MARK", " ", 16)->setTitleAlignment(Alignment::Center);
    grd->addColumn("NAME", "Наименование", 250)->setTitleAlignment(Alignment::Center);
    OpenSheet("NAME", 100, "DateEnd");
}

TWTNormTotal TfrmWTNormContents::total(size_t Schedule) const {
    const int id = schedules_[Schedule].Id;
    return {moneyField(SheetQuery, col(id, "DAY")), moneyField(SheetQuery, col(id, "HOUR"))};
}

void TfrmWTNormContents::setTotal(int Id, size_t Schedule, const TWTNormTotal& Total) {
    const int id = schedules_[Schedule].Id;
    const bool empty = Total.Days.isZero() && Total.Hours.isZero();
    local_->execSql("update " + Table() + " set " + col(id, "HOUR") + " = :H, " + col(id, "DAY") + " = :D, " +
                        col(id, "NAME") + " = :N where Id = :Id",
                    params({{"H", db::Value(Total.Hours)},
                            {"D", db::Value(Total.Days)},
                            {"N", empty ? db::Value::null() : db::Value(WTNormTotalText(Total))},
                            {"Id", db::Value(Id)}}));
}

// "POCKETWTNORM" over one cell's totals; the totals it gave (nothing when
// not saved). Its constants are cleared whatever the answer.
std::optional<TWTNormTotal> TfrmWTNormContents::askTotalInput(const TWTNormTotal& Total) {
    struct Clear {
        TfrmWTNormContents* w;
        ~Clear() { w->ClearConsts({"qDays", "qHours", "IsSaved"}); }
    } clear{this};
    MainShop->SetConst("qDays", Variant(Total.Days.toDouble()));
    MainShop->SetConst("qHours", Variant(Total.Hours.toDouble()));
    OpenInput("POCKETWTNORM", PocketWTNormId);
    if (MainShop->GetConst("IsSaved").asIntOr() != 1) return std::nullopt;
    return TWTNormTotal{constMoney("qDays"), constMoney("qHours")};
}

void TfrmWTNormContents::itemEnterClick() {
    const int s = SelectedSchedule();
    const int id = CurrentId();
    if (s < 0 || id <= 0 || IsReadOnly) return;
    const std::optional<TWTNormTotal> v = askTotalInput(total(size_t(s)));
    if (!v) return;
    setTotal(id, size_t(s), *v);
    ReopenSheet(id);
}

void TfrmWTNormContents::itemPacketInputClick() {
    const int s = SelectedSchedule();
    if (s < 0 || IsReadOnly) return;
    const std::vector<int> marked = MarkedIds();
    if (marked.empty()) return;
    const std::optional<TWTNormTotal> v = askTotalInput(total(size_t(s)));
    if (!v) return;
    const int keep = CurrentId();
    local_->startTransaction();
    for (const int id : marked) setTotal(id, size_t(s), *v);
    local_->commit();
    ReopenSheet(keep);
}

void TfrmWTNormContents::navBtnDelete() {
    const int s = SelectedSchedule();
    const int id = CurrentId();
    if (s < 0 || id <= 0 || IsReadOnly) return;
    const TWTNormTotal t = total(size_t(s));
    if (t.Days.isZero() && t.Hours.isZero()) return;
    if (!AskQuestion(caption(), "Удалить данные из графика?")) return;
    setTotal(id, size_t(s), {});
    ReopenSheet(id);
}

void TfrmWTNormContents::ClearCell(int Id, size_t Schedule) { setTotal(Id, Schedule, {}); }

std::string TfrmWTNormContents::RowClearQuestion() const { return "Удалить данные из табеля по текущей строке?"; }

TWTNormContents TfrmWTNormContents::Data() {
    TWTNormContents d;
    d.Schedules = schedules_;
    ForEachSheetRow([&] {
        TWTNormPeriod p;
        p.IdSeason = CurrentId();
        for (size_t s = 0; s < schedules_.size(); ++s) p.Cells.push_back(total(s));
        d.Periods.push_back(std::move(p));
    });
    return d;
}

bool TfrmWTNormContents::WriteData() {
    return WriteWith(
        [this](const TWTNormStage& Stage, const TWTNormStep&) { SaveWTNormContents(*MainShop, Data(), Stage); });
}

// ---------------------------------------------------------------------------
// The screen

namespace {

// The accounts' screen with the schedule windows; everything else goes to
// the screen it was put over.
class WTNormScreen : public TSalaryAccountsScreenOver {
public:
    using TSalaryAccountsScreenOver::TSalaryAccountsScreenOver;

    bool Has(TSalaryAccountsWindow W) const override {
        return W == TSalaryAccountsWindow::WTNormContents || W == TSalaryAccountsWindow::WTNormContentsByDay ||
               inner_->Has(W);
    }
    void ShowWTNormContents(const std::string& IdSeasonList) override {
        auto* w = app().createForm<TfrmWTNormContents>("");
        w->IdSeasonList = IdSeasonList;
        w->show();
    }
    void ShowWTNormContentsByDay(TDateTime DateBegin, TDateTime DateEnd) override {
        auto* w = app().createForm<TfrmWTNormContentsByDay>("");
        w->DateBegin = DateBegin;
        w->DateEnd = DateEnd;
        w->show();
    }
};

} // namespace

void InstallWTNormWindows() { OverSalaryAccountsScreen<WTNormScreen>(); }
