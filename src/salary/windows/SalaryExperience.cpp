/*
 * Shows the work periods of one person for a chosen kind of experience, adds up their length and
 * writes each change at once. ShowExperience sets the person and the rights section before the
 * form appears; FormShow then loads the kinds, and InitQuery opens the periods. InitQuery reopens
 * the rows only when its remembered text or kind differs, so code that changes rows clears
 * openText_ first. Each reopening runs CalculateExperience, which passes the rows to
 * CountExperience and keeps the texts the grid draws. Values are entered in a separate card that
 * exchanges them with this window through script constants of MainShop.
 */
#include "salary/windows/SalaryExperience.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/FieldText.h"
#include "references/AnyTableList.h"
#include "references/AnyTableRecords.h"
#include "reports/objects/TAddFunctionLibrary.h"
#include "trade/core/Shop.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"

#include <cstdlib>
#include <sstream>

using namespace qx::ui;

namespace {

// A date of the salary tables counts only after 01.01.1901.
const TDateTime kNoDateBound = TDateTime::fromDate(1901, 1, 1);

// For 3, 4 and 12 this gives "3 г. 4 мес. 12 дн."; the caller has already carried months over into
// years.
std::string lengthText(int Years, int Months, int Days) {
    return std::to_string(Years) + " г. " + std::to_string(Months) + " мес. " + std::to_string(Days) + " дн.";
}

// Days, months and years from Begin to End, the end day not counted.
void dateDiff(TDateTime Begin, TDateTime End, int& Days, int& Months, int& Years) {
    // The difference arrives as text, days first: "12;4;3" means 12 days, 4 months and 3 years. A
    // part that is missing reads as 0.
    std::istringstream in(TAddFunctionLibrary::DateDifference(Begin, End));
    std::string d, m, y;
    std::getline(in, d, ';');
    std::getline(in, m, ';');
    std::getline(in, y, ';');
    Days = std::atoi(d.c_str());
    Months = std::atoi(m.c_str());
    Years = std::atoi(y.c_str());
}

// A missing field and a null value both give the empty date. The time of day is cut off, so
// periods are compared by whole days.
TDateTime dateOf(const qx::db::Field* F) {
    return F && !F->isNull() ? F->asDateTime().datePart() : TDateTime();
}

// A date the input form handed back: none for an empty text, "00.00.0000"
// or the empty date.
TDateTime constDate(const Variant& V) {
    const std::string text = Trim(V.isEmpty() ? std::string() : V.asString());
    if (text.empty() || text == "00.00.0000") return TDateTime();
    // Text that cannot be read as a date counts as no date, the same as an empty one.
    const std::optional<TDateTime> d = qx::db::parseDateTime(text);
    return d && !d->isEmptyDate() ? d->datePart() : TDateTime();
}

// The bound itself is left out: 01.01.1901 gives an empty text, 02.01.1901 is written out.
std::string constDateText(TDateTime D) { return D.Value > kNoDateBound.Value ? FormatDateTime("dd.mm.yyyy", D) : ""; }

int constInt(const Variant& V) {
    if (V.isEmpty()) return 0;
    // A constant may hold text that does not convert to a number. The fallback then takes it only
    // if it consists of digits and minus signs, so "abc" ends as 0 and not as an exception.
    try {
        return int(V.asNumber());
    } catch (...) {
        const std::string t = Trim(V.asString());
        return t.find_first_not_of("0123456789-") == std::string::npos && !t.empty() ? std::atoi(t.c_str()) : 0;
    }
}

// The empty date is written to the table as null, which dateOf turns back into an empty date on
// reading.
qx::db::Value dateValue(TDateTime D) {
    return D.Value > 0 ? qx::db::Value(D) : qx::db::Value();
}

} // namespace

std::string TExperienceTotal::Text() const { return "Стаж: " + lengthText(Years, Months, Days); }

// Each period is taken by itself, so days that two periods share count in both. Today is passed in
// and not read here, which makes the result depend on the arguments alone.
TExperienceTotal CountExperience(const std::vector<TExperiencePeriod>& Periods, TDateTime CountDate, TDateTime Today) {
    TExperienceTotal t;
    const TDateTime b = kNoDateBound;
    for (const TExperiencePeriod& p : Periods) {
        // A period without a begin date adds nothing, not even the months entered in its
        // Experience.
        if (p.DateBegin.Value <= b.Value) continue;
        TDateTime end = p.DateEnd;
        // An open period runs to the count date, or to today when there is no count date either;
        // the order of these two lines gives the count date precedence.
        if (end.Value < b.Value) end = CountDate;
        if (end.Value < b.Value) end = Today;
        // Nothing after the count date counts: a period ending 31.12.2020 is cut to 01.06.2015
        // when that is the count date.
        if (CountDate.Value > b.Value && CountDate.Value < end.Value) end = CountDate;
        // Catches periods that begin after the count date, which the line above has just given an
        // end before their beginning. A period that begins and ends on the same day passes.
        if (p.DateBegin.Value > end.Value) continue;
        int d = 0, m = 0, y = 0;
        dateDiff(p.DateBegin, end, d, m, y);
        // Experience is a number of months on top of the dates: a period of 10 months with 5
        // entered counts as 15.
        m += p.Experience;
        t.Days += d;
        t.Months += m;
        t.Years += y;
        // A period of no length gets no entry in Texts, and the grid then draws an empty cell for
        // it.
        if (d > 0 || m > 0 || y > 0) {
            // Changes just the local m, after the totals were added, so the years are not counted
            // twice. With 2 years and 14 months m becomes 38, shown as 3 years and 2 months.
            m += 12 * y;
            t.Texts[p.Id] = lengthText(m / 12, m % 12, d);
        }
    }
    // Days left over from the periods are carried at 30 to the month: 75 days become 2 months and
    // 15 days. This has to come before the months are turned into years.
    if (t.Days >= 30) {
        t.Months += t.Days / 30;
        t.Days %= 30;
    }
    // Years are folded into months and split again: 1 year and 25 months make 37 months, that is 3
    // years and 1 month.
    t.Months += 12 * t.Years;
    t.Years = t.Months / 12;
    t.Months %= 12;
    return t;
}

// Builds the controls and their handlers but reads no data, since IdEmployee is assigned after
// construction; loading waits for FormShow.
TfrmExperienceByEmployee::TfrmExperienceByEmployee(Component* owner) : Form(owner) {
    setCaption("Ввод стажа");
    setPosition(FormPosition::ScreenCenter);
    setClientSize(640, 420);
    qExperience.SetDatabaseName(MainConnectionName);
    datExperience.setDataSet(&qExperience);

    auto* top = add<Panel>("pnlTop");
    top->setAlign(Align::Top);
    top->setBounds(0, 0, 640, 60);
    top->setCaption("");
    auto* kindLabel = top->add<Label>("lblKind");
    kindLabel->setCaption("Вид стажа");
    kindLabel->setBounds(8, 8, 80, 16);
    cmbExperienceList = top->add<ComboBox>("cmbExperienceList");
    cmbExperienceList->setStyle(ComboBox::Style::DropDownList);
    cmbExperienceList->setBounds(90, 4, 220, 22);
    // Change and exit both lead to InitQuery. When the kind is the same as before, the second call
    // leaves the open rows alone.
    cmbExperienceList->OnChange = [this](Component*) { InitQuery(); };
    cmbExperienceList->OnExit = [this](Component*) { InitQuery(); };
    auto* dateLabel = top->add<Label>("lblEdit1");
    dateLabel->setCaption("Стаж считать на дату");
    dateLabel->setBounds(330, 8, 140, 16);
    Edit1 = top->add<TcsDateTimeEdit>("Edit1");
    // An empty date is a valid input: open periods are then counted up to today.
    Edit1->SetAllowNullValue(true);
    Edit1->SetTextDate(Variant());
    Edit1->setBounds(475, 4, 100, 22);
    // The rows do not depend on this date, so a recount is enough and the query stays open.
    Edit1->OnExit = [this](Component*) { CalculateExperience(); };
    lblExperience = top->add<Label>("lblExperience");
    lblExperience->setBounds(8, 36, 400, 16);
    lblExperience->setCaption("");

    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1) | NavBit(nbRefresh1) |
                           NavBit(nbPrint1) | NavBit(nbExit1));
    nav->SetDataSource(&datExperience);
    // Every change goes through the input form and is written at once.
    nav->DontLookCanModify = true;
    // navBtnDelete asks its own question, so the navigator's would be a second one.
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](Component*) { navBtnInsert(); };
    nav->OnBtnEdit = [this](Component*) { navBtnEdit(); };
    nav->OnBtnDelete = [this](Component*) { navBtnDelete(); };
    nav->OnBtnRefresh = [this](Component*) {
        // Without this InitQuery would find the same text and kind and keep the old rows.
        openText_.clear();
        InitQuery();
    };
    nav->OnBtnPrint = [this](Component*) { navBtnPrint(); };
    nav->OnBtnExit = [this](Component*) { close(); };

    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setBounds(0, 380, 640, 40);
    buttons->setCaption("");
    auto* ok = buttons->add<Button>("BtnOk");
    ok->setCaption("Ok");
    ok->setBounds(440, 8, 90, 25);
    ok->OnClick = [this](Component*) { close(); };
    auto* cancel = buttons->add<Button>("BtnCancel1");
    cancel->setCaption("Отмена");
    cancel->setBounds(540, 8, 90, 25);
    cancel->setCancel(true);
    // Does the same as Ok: changes are already in the database, so there is nothing left to take
    // back.
    cancel->OnClick = [this](Component*) { close(); };

    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->setDataSource(&datExperience);
    grd->setReadOnly(true);
    grd->addColumn("DATEBEGIN", "Период с ...", 80);
    grd->addColumn("DATEEND", " ... период по ", 80);
    grd->addColumn("EXPERIENCE", "Стаж", 80);
    // The query delivers just a blank for SEXP; the text comes from the handler that InitQuery
    // sets on the field. EXPERIENCE beside it shows the months as stored.
    grd->addColumn("SEXP", "Стаж", 100);
    grd->addColumn("ORGNAME", "Организация", 120);
    grd->addColumn("POST_NAME", "Должность", 120);
    grd->SetOnDblClick([this](Component*) { navBtnEdit(); });

    for (int i = 0; i < grd->columnCount(); ++i) grd->column(i)->setTitleAlignment(Alignment::Center);
    // The post's column sorts by the post's name.
    grd->SetSortFieldReplaces({"POST_NAME=sl_PostList.Name"});

    // The navigator's commands with their keys, listed on the hot-key bar.
    ppp = make<TSprPopup>("ppp");
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->SourcePopupMenu = ppp;

    OnShow = [this](Component*) { FormShow(); };
    // The form frees itself on closing, which is why ShowExperience does not delete it.
    OnClose = [](Component*, CloseAction& action) { action = CloseAction::Free; };
}

// Takes the query away from the data source first, so that the grid and the navigator no longer
// look at it while the form is being taken apart.
TfrmExperienceByEmployee::~TfrmExperienceByEmployee() { datExperience.setDataSet(nullptr); }

void TfrmExperienceByEmployee::FormShow() {
    // kinds_ and names are filled side by side: the position in the combo box is the index into
    // kinds_, and CurrentKind relies on it. Sorting or filtering one of them alone would assign
    // periods to the wrong kind.
    kinds_.clear();
    std::vector<std::string> names;
    const TSelectedRows rows =
        SelectRows(MainConnectionName, "select Id, Name from sl_ExperienceList where status >= 0 order by Name");
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        kinds_.push_back(qx::db::intOf(rows.Field(i, "Id")));
        names.push_back(Trim(rows.Field(i, "Name").isNull() ? std::string() : rows.Field(i, "Name").asString()));
    }
    cmbExperienceList->setItems(names);
    if (!names.empty()) cmbExperienceList->setItemIndex(0);
    // Called directly, so loading does not depend on whether setting the index from code fires
    // OnChange. With no kinds the query is opened for kind 0.
    InitQuery();
    setActiveControl(grd);
    ppp->CheckItems();
    StatusBar->ShowShortcuts();
}

int TfrmExperienceByEmployee::CurrentKind() const {
    const int i = cmbExperienceList->itemIndex();
    // The index is -1 when nothing is selected, so both ends of the range are tested before the
    // vector is read.
    return i >= 0 && size_t(i) < kinds_.size() ? kinds_[size_t(i)] : 0;
}

// Reads the row the query stands on. Edit and delete take 0 as "nothing to do", while
// CalculateExperience calls it row by row during its walk.
int TfrmExperienceByEmployee::CurrentId() const {
    if (!qExperience.active() || qExperience.isEmpty()) return 0;
    qx::db::Field* f = qExperience.findField("ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

void TfrmExperienceByEmployee::InitQuery() {
    const std::string text =
        "select sl_EmployeeExperience.*, sl_PostList.Name as Post_Name, ' ' as sExp\n"
        "from sl_EmployeeExperience left outer join sl_PostList on sl_PostList.Id = sl_EmployeeExperience.IdPost\n"
        "where sl_EmployeeExperience.IdEmployee = :IdEmployee and sl_EmployeeExperience.IdExperience = :IdExperience\n"
        "order by sl_EmployeeExperience.DateBegin";
    const int kind = CurrentKind();
    // The text is the same on each call, so in practice the kind decides, or an openText_ that was
    // cleared to force a reload.
    if (!(qExperience.active() && openText_ == text && openKind_ == kind)) {
        if (qExperience.active()) qExperience.close();
        qExperience.SetSqlText(text);
        qExperience.params().set("IdEmployee", qx::db::Value(IdEmployee));
        qExperience.params().set("IdExperience", qx::db::Value(kind));
        qExperience.open();
        openText_ = text;
        openKind_ = kind;
        if (qx::db::Field* f = qExperience.findField("SEXP"))
            f->setOnGetText([this](const qx::db::Field& F, bool) {
                // The row drawn, not the current one.
                const qx::db::Field* id = F.dataSet().findField("ID");
                // Texts are found by the record's Id and not by its position, so sorting the grid
                // does not mix them up. A row without an entry stays empty.
                const auto found = ExperienceTexts.find(id && !id->isNull() ? int(id->asInteger()) : 0);
                return found == ExperienceTexts.end() ? std::string() : found->second;
            });
        // Has to follow the opening, because the texts of the previous kind are still in
        // ExperienceTexts until it runs.
        CalculateExperience();
    }
    // Runs even when the rows were kept. The caption set here also heads the input card, the
    // delete question and the printout.
    const std::string fio = Trim(SelectOneValue(MainConnectionName, "select FIO from sl_EmployeeList where Id = :Id",
                                                {{"Id", qx::db::Value(IdEmployee)}})
                                     .asString());
    setCaption(fio + " . Ввод стажа");
}

void TfrmExperienceByEmployee::CalculateExperience() {
    if (!qExperience.active()) return;
    std::vector<TExperiencePeriod> periods;
    // The walk moves the current record of the query the grid shows, so the grid is disabled until
    // the query is back on its first row.
    grd->setEnabled(false);
    qExperience.first();
    while (!qExperience.eof()) {
        TExperiencePeriod p;
        p.Id = CurrentId();
        p.DateBegin = dateOf(qExperience.findField("DATEBEGIN"));
        p.DateEnd = dateOf(qExperience.findField("DATEEND"));
        const qx::db::Field* e = qExperience.findField("EXPERIENCE");
        p.Experience = e && !e->isNull() ? int(e->asInteger()) : 0;
        periods.push_back(p);
        qExperience.next();
    }
    const Variant count = Edit1->TextDate();
    const TDateTime countDate = count.isEmpty() ? TDateTime() : count.asDateTime().datePart();
    const TExperienceTotal total = CountExperience(periods, countDate, TDateTime::today());
    // Replaced as a whole, so that texts of deleted rows or of another kind do not linger.
    ExperienceTexts = total.Texts;
    lblExperience->setCaption(total.Text());
    // The current row is lost by the walk; code that wants to stay on a record has to locate it
    // again after InitQuery.
    qExperience.first();
    grd->setEnabled(true);
}

// The arguments go in as starting values and come back changed only on true; on false they are
// untouched, so the callers can simply return.
bool TfrmExperienceByEmployee::InputValue(TDateTime& DateBegin, TDateTime& DateEnd, int& Experience, int& IdPost,
                                          std::string& OrgName) {
    if (!MainShop) return false;
    // The definition is looked up once and kept in formId_; a lookup that failed is tried again at
    // the next input.
    if (formId_ <= 0) formId_ = AnyTableIdByName("SL_VEMPLOYEEEXPERIENCE");
    if (formId_ <= 0) {
        ShowWarning("Не найдено определение формы <sl_VEmployeeExperience>");
        return false;
    }
    TShop& shop = *MainShop;
    const Variant count = Edit1->TextDate();
    // The constants are the card's input, so they have to be set before it opens.
    shop.SetConst("Form.Caption", Variant(caption()));
    shop.SetConst("DateBegin", Variant(constDateText(DateBegin)));
    shop.SetConst("DateEnd", Variant(constDateText(DateEnd)));
    shop.SetConst("DateEnd2", Variant(count.isEmpty() ? std::string() : constDateText(count.asDateTime())));
    shop.SetConst("Experience", Variant(Experience));
    shop.SetConst("OrgName", Variant(OrgName));
    shop.SetConst("IdPost", Variant(IdPost));
    // Reset before each input: a 1 left from an earlier one would make a cancelled card look
    // saved.
    shop.SetConst("IsSaved", Variant(0));
    TAnyTableCaller caller;
    caller.TaskId = RightsTask;
    // The record id is 0, as the card edits no row of the experience table; the callers write the
    // row themselves from the constants read back below.
    EditAnyTableRecordFor(caller, "SL_VEMPLOYEEEXPERIENCE", formId_, 0, 0);
    // Anything but 1, a missing or unreadable value included, is taken as a cancel.
    if (constInt(shop.GetConst("IsSaved")) != 1) return false;
    DateBegin = constDate(shop.GetConst("DateBegin"));
    DateEnd = constDate(shop.GetConst("DateEnd"));
    Experience = constInt(shop.GetConst("Experience"));
    IdPost = constInt(shop.GetConst("IdPost"));
    const Variant org = shop.GetConst("OrgName");
    OrgName = org.isEmpty() ? std::string() : Trim(org.asString());
    return true;
}

void TfrmExperienceByEmployee::navBtnInsert() {
    TDateTime begin, end;
    int experience = 0, post = 0;
    std::string org;
    if (!InputValue(begin, end, experience, post, org) || !MainShop || !MainShop->GenId) return;
    // The number is drawn after the input was confirmed, so a cancelled card uses none. It is kept
    // for finding the new row again below.
    const int id = MainShop->GenId->NextId("SL_EMPLOYEEEXPERIENCE");
    // Each change is written at once, in a transaction of its own.
    ExecStatement(MainConnectionName,
                  "insert into sl_EmployeeExperience (Id, IdEmployee, IdExperience, DateBegin, DateEnd, Experience, "
                  "IdPost, OrgName) values (:Id, :IdEmployee, :IdExperience, :DateBegin, :DateEnd, :Experience, "
                  ":IdPost, :OrgName)",
                  {{"Id", qx::db::Value(id)},
                   {"IdEmployee", qx::db::Value(IdEmployee)},
                   {"IdExperience", qx::db::Value(CurrentKind())},
                   {"DateBegin", dateValue(begin)},
                   {"DateEnd", dateValue(end)},
                   {"Experience", qx::db::Value(experience)},
                   {"IdPost", qx::db::Value(post)},
                   {"OrgName", qx::db::Value(org)}});
    // The text and kind have not changed, so without clearing openText_ the new row would not
    // appear.
    openText_.clear();
    InitQuery();
    // The recount has left the query on its first row; this brings the user to the record just
    // added.
    qExperience.locate("ID", qx::db::Value(id));
}

void TfrmExperienceByEmployee::navBtnEdit() {
    const int id = CurrentId();
    if (id <= 0 || !MainShop) return;
    // Checked before the card opens, so a user without the right does not fill it in for nothing.
    if (!HasAnyTableRight(*MainShop, RightsTask, 1)) {
        ShowInfo("Уточните свои права у администратора");
        return;
    }
    // The row's values are copied before the card opens and the update goes by the saved id, so it
    // does not matter where the query stands afterwards.
    TDateTime begin = dateOf(qExperience.findField("DATEBEGIN")), end = dateOf(qExperience.findField("DATEEND"));
    int experience = qx::db::intOf(qExperience.fieldByName("EXPERIENCE").value());
    int post = qx::db::intOf(qExperience.fieldByName("IDPOST").value());
    const qx::db::Field* o = qExperience.findField("ORGNAME");
    std::string org = o && !o->isNull() ? Trim(o->asString()) : std::string();
    if (!InputValue(begin, end, experience, post, org)) return;
    ExecStatement(MainConnectionName,
                  "update sl_EmployeeExperience set DateBegin = :DateBegin, DateEnd = :DateEnd, Experience = "
                  ":Experience, IdPost = :IdPost, OrgName = :OrgName where Id = :Id",
                  {{"DateBegin", dateValue(begin)},
                   {"DateEnd", dateValue(end)},
                   {"Experience", qx::db::Value(experience)},
                   {"IdPost", qx::db::Value(post)},
                   {"OrgName", qx::db::Value(org)},
                   {"Id", qx::db::Value(id)}});
    openText_.clear();
    InitQuery();
    qExperience.locate("ID", qx::db::Value(id));
}

void TfrmExperienceByEmployee::navBtnDelete() {
    const int id = CurrentId();
    // The id is taken before the question, so the deletion hits the record that was current when
    // the command was given.
    if (id <= 0 || !AskQuestion(caption(), "Удалить текущую запись?")) return;
    ExecStatement(MainConnectionName, "delete from sl_EmployeeExperience where Id = :Id", {{"Id", qx::db::Value(id)}});
    openText_.clear();
    InitQuery();
}

void TfrmExperienceByEmployee::navBtnPrint() { qx::report::PrintGrid(*grd, caption()); }

// Both members must be set before showModal: showing the form runs FormShow, and its query already
// needs IdEmployee. The form must not be used after that call, as closing it frees it.
void ShowExperience(int IdEmployee, int RightsTask) {
    if (IdEmployee <= 0) return;
    auto* form = app().createForm<TfrmExperienceByEmployee>("frmExperienceByEmployee");
    form->IdEmployee = IdEmployee;
    form->RightsTask = RightsTask;
    form->showModal();
}
