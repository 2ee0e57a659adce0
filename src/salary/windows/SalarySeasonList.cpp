/*
 * Shows the list of pay periods and carries out the commands of its menu, from the time sheets and
 * accounts to opening, closing, calculating and posting a period. A command takes the current
 * record, finds its service, checks the right, and for a change of state lets the periods service
 * check the period before a dialog explains what will happen. The change itself is run as a named
 * process with text values, the same way the command line and scripts run it. The dialog and the
 * service share the operation's mode: 2 closes, 1 opens, 0 reopens a closed period, -1 clears one
 * period and -2 clears everything up to a date. Deleting a period is done here directly, in a
 * transaction, and the file also provides the period chooser and the progress window of the salary
 * module.
 */
#include "salary/windows/SalarySeasonList.h"

#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/ProcessReestrCommand.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/Menus.h"
#include "references/AnyTableList.h"
#include "references/csRelation.h"
#include "salary/payroll/SalaryCalculation.h"
#include "salary/payroll/SalaryGenOper.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csInsBDBGrid.h"
#include "users/User.h"

#include <exception>
#include <memory>

using namespace qx::ui;

namespace {

constexpr const char* kNoRights = "Уточните свои права у администратора!!!";
constexpr const char* kClosed = "Период закрыт !!!";
// The section under which this list's rights are checked; the deletion of a period is also logged
// under it.
constexpr int kSeasonList = 4203;
// clang-format off
constexpr const char* kReopenWarning = "Внимание!!! Период уже в статсе <В работе>. При повторном открытии введенные данные могут быть обнулены !!!";
// clang-format on

using qx::db::intOf;

// Null without a shop or its salary object. A non-null result therefore also guarantees both,
// which ShowSeasonList relies on further down.
TSalarySeasons* seasonsService() {
    if (!MainShop) return nullptr;
    TShopSalary* salary = ShopSalary(*MainShop);
    return salary ? SalarySeasonsOf(*salary) : nullptr;
}

// False without a shop or a user as well, so a command with a right is refused when nobody is
// logged in.
bool hasRight(int N) { return MainShop && MainShop->User && MainShop->User->HasRight(kSeasonList, N); }

// Besides the texts on the screen, this is the form in which ClearSeasonsBeforeDate hands its date
// to the process, so changing the pattern changes that value too.
std::string dayText(TDateTime Date) { return FormatDateTime("dd.mm.yyyy", Date); }

// Returns the script's description, not its name. The result is empty when no script is set (id
// 0), when the row is gone or when the description is null.
std::string scriptName(int Id) {
    if (Id <= 0 || !MainShop) return {};
    const TSelectedRows r = SelectRows(MainShop->DatabaseName(), "select Name, Description from ListScripts where Id = :Id",
                                       {{"Id", qx::db::Value(Id)}});
    return r.Rows.empty() || r.Field(0, "Description").isNull() ? std::string() : Trim(r.Field(0, "Description").asString());
}

// A period that no longer exists, or one with a null state, reads as 0.
int stateOf(int Id) {
    const qx::db::Value v = SelectOneValue(MainShop->DatabaseName(), "select SeasonState from sl_SeasonList where Id = :Id",
                                           {{"Id", qx::db::Value(Id)}});
    return v.isNull() || v.isUnassigned() ? 0 : intOf(v);
}

// Empty for a missing period or a null name, so the texts built from it stay readable.
std::string seasonName(int Id) {
    const qx::db::Value v = SelectOneValue(MainShop->DatabaseName(), "select Name from sl_SeasonList where Id = :Id",
                                           {{"Id", qx::db::Value(Id)}});
    return v.isNull() || v.isUnassigned() ? std::string() : Trim(v.asString());
}

// Whatever an item did, the list shows it afterwards, on the same record.
struct RefreshAfter {
    // Runs on each exit after its declaration, refusals included, because the state of a period
    // may have changed even when the command ended early.
    TfrmAnyTableSprList& List;
    ~RefreshAfter() { List.navBtnRefresh(); }
};

// Adapts the progress window to the interface of the salary calculations. The form is a member, so
// it appears when the object is created and goes away together with it.
class ProgressLines : public TSalaryProgress {
public:
    explicit ProgressLines(const std::string& Caption) {
        form_.Caption = Caption;
        form_.ShowTime = true;
        form_.Show();
    }
    void Line(const std::string& Text) override {
        // The form hands out its lines and takes them back as a whole, so a line is added to a
        // copy and the copy is set again.
        std::vector<std::string> lines = form_.Lines();
        lines.push_back(Text);
        form_.SetLines(lines);
        form_.UpdateText();
    }
    void Step(int Done, int Total, const std::string& Format) override {
        form_.Msg = Format;
        // The maximum is changed before the position, so that a position from a longer run is not
        // measured against the old total. An unchanged total is not set again.
        if (form_.MaxValue() != Total) form_.SetMaxValue(Total);
        form_.SetPosition(Done);
    }

private:
    TProgressForm form_;
};

void workTimeNormsClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0 || !MainShop) return;
    if (TShopSalary* salary = ShopSalary(*MainShop)) salary->ShowWTNormContents(id);
}

TSalaryTimeSheetService* timeSheetService() {
    TShopSalary* salary = MainShop ? ShopSalary(*MainShop) : nullptr;
    return salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
}

// The schedules by periods of the marked periods (of every open one when
// none is marked).
void batchWorkTimeNormsClick(TfrmAnyTableSprList& List) {
    TSalaryTimeSheetService* sheet = timeSheetService();
    if (!sheet) return;
    std::string ids;
    // Marks 4 and 7 give "4,7," with a comma after the last one too. With no marks the text stays
    // empty, which stands for every open period.
    for (const std::string& m : List.InsertRecord->Marks()) ids += m + ",";
    sheet->ShowBatchScheduleInput(ids);
}

// The documents of accruals and deductions of the list's period.
void ioDocumentsClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0 || !MainShop) return;
    TShopSalary* salary = ShopSalary(*MainShop);
    auto* accounts = salary ? salary->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
    if (accounts) accounts->ShowIODocuments(id, 0, 4502);
}

// The personal accounts of the list's period.
void personalAccountsClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0 || !MainShop) return;
    TShopSalary* salary = ShopSalary(*MainShop);
    auto* accounts = salary ? salary->Service<TSalaryAccountsService>(TSalaryServiceKind::PersonalAccounts) : nullptr;
    if (accounts) accounts->ShowPersonalAccounts(id, 0, 4503, false);
}

// The time sheet by sheet columns of the list's period: read-only when the
// period is not open or its sheet is kept by days, from the archive when the
// period is archived.
void workTimeSheetClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0 || !MainShop) return;
    TShopSalary* salary = ShopSalary(*MainShop);
    auto* sheet = salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
    if (!sheet) return;
    const TSelectedRows row = SelectRows(MainShop->DatabaseName(),
                                         "select SeasonState, IsInArchive, DateBegin from sl_SeasonList where Id = :Id",
                                         {{"Id", qx::db::Value(id)}});
    // The period may have been deleted since the list was read; then there is nothing to show.
    if (row.Empty()) return;
    const qx::db::Value& begin = row.Field(0, "DateBegin");
    // A period without a start date counts as not kept by days. The time of day is cut off, so
    // that a period starting on the very day of the change is compared by its date.
    const bool byDays = !begin.isNull() && !begin.isUnassigned() && sheet->KeptByDays(begin.asDateTime().datePart());
    // Only state 1 can be edited here, and only when the sheet is not kept by days. An open period
    // kept by days is therefore shown read-only, and its data is entered through sheetByDayClick.
    const bool readOnly = intOf(row.Field(0, "SeasonState")) != 1 || byDays;
    // The prefix "Arc" sends the sheet to the archive tables; the value 1 in IsInArchive is what
    // marks a period as moved there.
    sheet->ShowWorkTimeSheet(id, 0, readOnly, intOf(row.Field(0, "IsInArchive")) == 1 ? "Arc" : "");
}

// The time sheet by days of the list's period: read-only unless the period
// is open, from the archive tables once it was moved there; only for a
// period from the day the sheet is kept by days.
void sheetByDayClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0 || !MainShop) return;
    TShopSalary* salary = ShopSalary(*MainShop);
    auto* sheet = salary ? salary->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet) : nullptr;
    if (!sheet) return;
    const TSelectedRows r =
        SelectRows(MainShop->DatabaseName(), "select DateBegin, SeasonState, IsInArchive from sl_SeasonList where Id = :Id",
                   {{"Id", qx::db::Value(id)}});
    if (r.Empty()) return;
    // A null start date becomes a default TDateTime, which KeptByDays then judges like any other
    // date.
    const TDateTime begin = r.Field(0, "DateBegin").isNull() ? TDateTime() : r.Field(0, "DateBegin").asDateTime().datePart();
    // The message names the first day from which sheets are kept by days, so the user sees why an
    // older period has none.
    if (!sheet->KeptByDays(begin)) {
        ShowInfo("Табель в разрезе дней ведется с " + dayText(sheet->DatSaveSheetByDays));
        return;
    }
    const int state = intOf(r.Field(0, "SeasonState"));
    const std::string prefix = intOf(r.Field(0, "IsInArchive")) == 1 ? "Arc" : "";
    // The opposite of workTimeSheetClick: being kept by days is what makes this sheet available,
    // so only the state decides whether it can be edited.
    sheet->ShowWorkTimeSheetByDay(id, 0, state != ssWorking, prefix);
}

// Opens a period for work. It has its own handler because the right depends on the period's state,
// while seasonOperationClick takes one fixed right per item.
void openSeasonClick(TfrmAnyTableSprList& List) {
    TSalarySeasons* seasons = seasonsService();
    const int id = List.CurrentId();
    if (!seasons || id <= 0) return;
    RefreshAfter refresh{List};
    const int state = stateOf(id);
    // A period that was only created needs right 6, and a closed one needs right 4, the same right
    // as the reopening command.
    if ((state == ssCreated && !hasRight(6)) || (state == ssClosed && !hasRight(4))) {
        ShowWarning(kNoRights);
        return;
    }
    // Has to be set before PrepareOperation, which is given no id and works on the service's
    // current period.
    seasons->IdSeason = id;
    TSeasonRow row;
    // Checks whether the period can be opened and fills the row that the dialog shows. On a
    // refusal the service itself tells the reason, for the same mode.
    if (!seasons->PrepareOperation(1, row)) {
        seasons->ReportRefusal(1);
        return;
    }
    if (!AskSeasonOperation(*seasons, 1, row, 0)) return;
    // The same run as the command line's and the scripts'.
    const qx::modules::Process* process = qx::modules::FindProcess("SALARYSEASONOPEN");
    if (!process) return;
    qx::modules::ProcessValues values;
    values.Set("SEASON", std::to_string(id));
    std::string error;
    // The operation may already have shown why it failed. The error text is shown only when it has
    // not, so the user does not get two boxes for one failure.
    if (!qx::modules::RunProcessByHook(*process, std::move(values), *MainShop, error) && !seasons->Reported())
        ShowError(error);
}

// Runs a period process as the command line and scripts do; its outcome
// is reported by the operation itself.
void runSeasonProcess(TSalarySeasons& Seasons, const char* Name, qx::modules::ProcessValues Values) {
    // An unknown process name or a missing shop ends the call without a message.
    const qx::modules::Process* process = qx::modules::FindProcess(Name);
    if (!process || !MainShop) return;
    std::string error;
    // The values are moved into the run, so they must not be used after this line.
    if (!qx::modules::RunProcessByHook(*process, std::move(Values), *MainShop, error) && !Seasons.Reported())
        ShowError(error);
}

// Closing, reopening and clearing a period of the list: the right of the
// item, the period's checks, the dialog in its mode, then the process.
struct SeasonItem {
    // Right is the number checked under kSeasonList. Mode goes to the periods service and to the
    // dialog, and the items of the list use 2 for closing, 0 for reopening and -1 for clearing.
    int Right, Mode;
    const char* Process;
};

// The common path of closing, reopening and clearing. The steps run from cheap to final: right,
// the period's checks, the user's consent, then the process.
void seasonOperationClick(TfrmAnyTableSprList& List, const SeasonItem& Item) {
    TSalarySeasons* seasons = seasonsService();
    const int id = List.CurrentId();
    if (!seasons || id <= 0) return;
    RefreshAfter refresh{List};
    if (!hasRight(Item.Right)) {
        ShowWarning(kNoRights);
        return;
    }
    // The service works on its current period, so this comes before both the checks and the count
    // of uncalculated accounts.
    seasons->IdSeason = id;
    TSeasonRow row;
    if (!seasons->PrepareOperation(Item.Mode, row)) {
        seasons->ReportRefusal(Item.Mode);
        return;
    }
    bool archive = false;
    // Counted for closing only, since the closing note is the only one that mentions uncalculated
    // accounts.
    const int unpaid = Item.Mode == 2 ? seasons->UncalculatedCount() : 0;
    // The archive choice is written only when the user confirms. After a cancel nothing has been
    // started, and only the refresh of the list follows.
    if (!AskSeasonOperation(*seasons, Item.Mode, row, unpaid, &archive)) return;
    qx::modules::ProcessValues values;
    values.Set("SEASON", std::to_string(id));
    // The flag is sent only for closing with the box ticked. Its absence means no archive, so no
    // "0" is ever set.
    if (Item.Mode == 2 && archive) values.Set("ARCHIVE", "1");
    // The clearing keeps what the personnel orders made.
    if (Item.Mode == -1) values.Set("ONLYMANUAL", "1");
    runSeasonProcess(*seasons, Item.Process, std::move(values));
}

// Calculates the payroll of the current period and then tells the user the outcome in words, also
// when there was nobody to calculate.
void calculateClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0 || !MainShop) return;
    TShopSalary* salary = ShopSalary(*MainShop);
    TSalaryCalculation* calc = salary ? SalaryCalculationOf(*salary) : nullptr;
    if (!calc) return;
    RefreshAfter refresh{List};
    if (!hasRight(kSalaryCalcOperation)) {
        ShowWarning(kNoRights);
        return;
    }
    const qx::modules::Process* process = qx::modules::FindProcess("SALARYCALC");
    if (!process) return;
    qx::modules::ProcessValues values;
    values.Set("SEASON", std::to_string(id));
    std::string error;
    // Clears the mark left by an earlier run. Otherwise Reported() could still be true, and a new
    // error would be swallowed below.
    calc->ForgetReported();
    // The error text is shown only if the calculation has not reported the failure itself. Either
    // way the summary is skipped, because nothing was completed.
    if (!qx::modules::RunProcessByHook(*process, std::move(values), *MainShop, error)) {
        if (!calc->Reported()) ShowError(error);
        return;
    }
    // What the run did: a period without accounts has nobody to calculate,
    // and the person is told where the accounts come from.
    const qx::db::Value name =
        SelectOneValue(MainShop->DatabaseName(), "SELECT Name FROM sl_SeasonList WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
    // The number in the message is the count of the period's account rows, read after the run, not
    // a figure returned by the calculation.
    const int64_t accounts =
        SelectOneValue(MainShop->DatabaseName(), "SELECT COUNT(*) FROM sl_EmpKartBySeason WHERE IdSeason = :Id",
                       {{"Id", qx::db::Value(id)}})
            .asInt64();
    // The space belongs to the name, so that a period without a name leaves no double space in the
    // sentence.
    const std::string period = name.isNull() ? std::string() : " " + Trim(name.asString());
    if (accounts > 0)
        ShowInfo("Расчет заработной платы за период" + period + " выполнен. Рассчитано лицевых счетов: " +
                 std::to_string(accounts));
    else
        ShowInfo("В периоде" + period + " нет лицевых счетов: рассчитывать некого. Лицевые счета добавляются в "
                 "\"Лицевые счета за период\" (Ctrl+F4 в этом списке), пункт \"Добавление отсутствующих карточек "
                 "сотрудников\"; карточки сотрудников делает кадровый приказ о приеме (\"Реестр кадровых "
                 "приказов\") или их вводят в \"Картотека сотрудников\"");
}

// Null when the salary object provides no postings. The menu uses this to leave out the posting
// commands altogether.
TSalaryGenOper* genOperService() {
    if (!MainShop) return nullptr;
    TShopSalary* salary = ShopSalary(*MainShop);
    return salary ? SalaryGenOperOf(*salary) : nullptr;
}

// The postings of the list's period by the run the command line and the
// scripts have; false when they were refused or not written.
bool runGenOper(int Id, bool Closed) {
    TSalaryGenOper* gen = genOperService();
    // Checked here as well as in the click handlers, because the combined command comes straight
    // to this function.
    if (!gen || Id <= 0) return false;
    // Postings need their own right. For closed periods right 4, the one for reopening, is needed
    // in addition.
    if (!hasRight(kSalaryGenOperOperation) || (Closed && !hasRight(4))) {
        ShowWarning(kNoRights);
        return false;
    }
    const qx::modules::Process* process = qx::modules::FindProcess("SALARYGENOPER");
    if (!process) return false;
    qx::modules::ProcessValues values;
    values.Set("SEASON", std::to_string(Id));
    // Sent only for the closed variant; an ordinary run leaves the value out.
    if (Closed) values.Set("CLOSED", "1");
    std::string error;
    // Comes before the run for the same reason as in calculateClick: an old mark would hide this
    // run's error.
    gen->ForgetReported();
    const bool done = qx::modules::RunProcessByHook(*process, std::move(values), *MainShop, error);
    if (!done && !gen->Reported()) ShowError(error);
    return done;
}

void genOperClick(TfrmAnyTableSprList& List, bool Closed) {
    const int id = List.CurrentId();
    if (id <= 0) return;
    // Declared before the rights are checked in runGenOper, so the list is refreshed after a
    // refusal too.
    RefreshAfter refresh{List};
    runGenOper(id, Closed);
}

// The payroll of the period, then its postings when it was calculated.
void calculateAndGenOperClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0 || !MainShop) return;
    TShopSalary* salary = ShopSalary(*MainShop);
    TSalaryCalculation* calc = salary ? SalaryCalculationOf(*salary) : nullptr;
    // Both services have to be there before anything starts, so that the payroll is not calculated
    // when no postings could follow.
    if (!calc || !genOperService()) return;
    RefreshAfter refresh{List};
    // Both rights are checked up front for the same reason. runGenOper checks the posting right
    // once more, which does no harm.
    if (!hasRight(kSalaryCalcOperation) || !hasRight(kSalaryGenOperOperation)) {
        ShowWarning(kNoRights);
        return;
    }
    const qx::modules::Process* process = qx::modules::FindProcess("SALARYCALC");
    if (!process) return;
    qx::modules::ProcessValues values;
    values.Set("SEASON", std::to_string(id));
    std::string error;
    calc->ForgetReported();
    // A failed calculation ends the command here, so no postings are made from an unfinished
    // payroll.
    if (!qx::modules::RunProcessByHook(*process, std::move(values), *MainShop, error)) {
        if (!calc->Reported()) ShowError(error);
        return;
    }
    // Reports its own refusal or failure, and the payroll calculated above stays in either case.
    runGenOper(id, false);
}

void editSeasonClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0) return;
    // The comparison takes in any state above closed as well. The state is read from the database,
    // so a period closed at another workplace is noticed even before this list is refreshed.
    if (stateOf(id) >= ssClosed) {
        ShowWarning(kClosed);
        return;
    }
    List.navBtnEdit();
}

void deleteSeasonClick(TfrmAnyTableSprList& List) {
    const int id = List.CurrentId();
    if (id <= 0) return;
    if (stateOf(id) >= ssClosed) {
        ShowWarning(kClosed);
        return;
    }
    // The list is read again only after a real deletion. DeleteSeason shows the reason of a
    // failure itself.
    if (DeleteSeason(id)) List.navBtnRefresh();
}

} // namespace

// Creates the controls for all modes at fixed places, some of them overlapping, and hides the ones
// that belong to a single mode. Prepare has to follow before the form is shown, because only it
// knows the mode.
TfrmCloseSeasonWarning::TfrmCloseSeasonWarning(Component* owner) : TFormKart(owner) {
    setName("frmCloseSeasonWarning");
    setCaption("Закрытие периода");
    setClientSize(543, 295);
    setPosition(FormPosition::ScreenCenter);
    chbISINARCHIVE = add<CheckBox>("chbISINARCHIVE");
    chbISINARCHIVE->setCaption("Перенести данные в архивные таблицы");
    chbISINARCHIVE->setHint("Записывать данные в архив");
    chbISINARCHIVE->setBounds(12, 10, 360, 20);
    // Ticking the box changes what closing will do, so the red warning and the list of steps
    // follow it at once. The mode is tested so that this note cannot replace the one of another
    // mode.
    chbISINARCHIVE->OnClick = [this](Component*) {
        Label2->setVisible(chbISINARCHIVE->checked());
        if (Mode == 2) FillNote2();
    };
    Label2 = add<Label>("Label2");
    Label2->setCaption("Внимание!!! Закрытие периода в архив рекомендуется использовать только по прошлогодним данным !!!");
    // Works on a copy of the label's font, which takes effect only when it is set back.
    Font red = Label2->font();
    red.color = color::Red;
    red.bold = true;
    red.size = 12;
    Label2->setFont(red);
    Label2->setBounds(12, 36, 519, 60);
    Label2->setWordWrap(true);
    Label1 = add<Label>("Label1");
    Label1->setCaption("Удалить все данные до (включительно)");
    Label1->setBounds(12, 14, 230, 18);
    dtpDateEnd = add<DateTimeEdit>("dtpDateEnd");
    dtpDateEnd->setBounds(250, 10, 140, 22);
    // The note quotes the date, so it is rewritten while the date is being changed and once more
    // when the field is left.
    dtpDateEnd->OnChange = [this](Component*) { FillNote_2(); };
    dtpDateEnd->OnExit = [this](Component*) { FillNote_2(); };
    mem = add<Memo>("mem");
    mem->setReadOnly(true);
    mem->setColor(color::BtnFace);
    mem->setTabStop(false);
    mem->setBounds(8, 107, 527, 144);
    BtnOk = add<TBtnOk>("BtnOk");
    BtnOk->setBounds(343, 261, 90, 26);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(443, 261, 90, 26);
    BtnCancel1->setCancel(true);
    OkButton = BtnOk;
    SetShowHintBar(true);
    // These four controls start hidden. Prepare shows the first two for closing and the last two
    // for clearing up to a date; the other modes use only the note.
    for (Control* c : {static_cast<Control*>(Label2), static_cast<Control*>(chbISINARCHIVE),
                       static_cast<Control*>(Label1), static_cast<Control*>(dtpDateEnd)})
        c->setVisible(false);
}

// Fits the dialog to its mode. Mode and SeasonData must be set beforehand, and UnpaidCount too
// when a period is being closed, because the note is written at the end of this function.
void TfrmCloseSeasonWarning::Prepare(const TSalarySeasons& Seasons) {
    const std::string name = SeasonData.Name;
    // Both are reset because the clearing modes -1 and -2 have no scripts, and an id above 0 would
    // add a script line to a note.
    BeforeScriptId = AfterScriptId = 0;
    // The note fills the panel where nothing stands above it.
    auto fillPanel = [this] { mem->setBounds(8, 8, 527, 243); };
    switch (Mode) {
    case 2:
        chbISINARCHIVE->setVisible(true);
        // A period already marked as archived starts with the box ticked, and the red warning
        // below follows the same state.
        chbISINARCHIVE->setChecked(SeasonData.IsInArchive == 1);
        Label2->setVisible(chbISINARCHIVE->checked());
        setCaption("Закрытие периода " + name);
        BeforeScriptId = Seasons.sIdScriptBeforeClose;
        AfterScriptId = Seasons.sIdScriptAfterClose;
        break;
    case 1:
        fillPanel();
        setCaption("Открытие периода " + name);
        BeforeScriptId = Seasons.sIdScriptBeforeOpen;
        AfterScriptId = Seasons.sIdScriptAfterOpen;
        break;
    case 0:
        fillPanel();
        setCaption("Открытие закрытого периода " + name);
        BeforeScriptId = Seasons.sIdScriptBeforeOpen2;
        AfterScriptId = Seasons.sIdScriptAfterOpen2;
        break;
    case -1:
        fillPanel();
        setCaption("Очистка периода " + name);
        break;
    default: {
        Label1->setVisible(true);
        dtpDateEnd->setVisible(true);
        // The year is obtained through text and StrToIntSafe, since it is needed as a number for
        // the date below.
        const int year = StrToIntSafe(FormatDateTime("yyyy", TDateTime::now()));
        // Suggests the last day of the previous year: 1 January minus one day, so at any time in
        // 2025 the field starts with 31.12.2024.
        dtpDateEnd->setText(dayText(TDateTime::fromDate(year, 1, 1) + (-1.0)));
        setCaption("Очистка данных до указанной даты");
        break;
    }
    }
    FillSheetTimeInOpen = Seasons.FillSheetTimeInOpen;
    // The names are read before FillNote, which puts them into the list of steps. For an id of 0
    // the query is skipped and the name is empty.
    BeforeScriptName = scriptName(BeforeScriptId);
    AfterScriptName = scriptName(AfterScriptId);
    FillNote();
}

// One note per mode, with clearing up to a date as the default, matching the default branch of
// Prepare.
void TfrmCloseSeasonWarning::FillNote() {
    switch (Mode) {
    case 2: FillNote2(); break;
    case 1: FillNote1(); break;
    case 0: FillNote0(); break;
    case -1: FillNote_1(); break;
    default: FillNote_2(); break;
    }
}

void TfrmCloseSeasonWarning::FillNote2() {
    std::vector<std::string> l;
    // The warning about uncalculated accounts informs only; it does not prevent the closing.
    if (UnpaidCount > 0)
        l.push_back("Внимание !!! Имеется " + std::to_string(UnpaidCount) + " нерассчитаных лицевых счетов !!!");
    l.push_back("В процессе закрытия периода будут произведены следующие действия:");
    if (BeforeScriptId > 0) l.push_back("\t-  Выполнение скрипта <" + BeforeScriptName + ">");
    // The date shown is the day after the period's end: for a period ending 31.01 the note names
    // 01.02.
    l.push_back("\t-  Пересчет начального сальдо по всем открытым периодам с датой позднее " +
                dayText(SeasonData.DateEnd + 1.0));
    // Read from the box and not from SeasonData, because the user may have changed it since the
    // dialog opened.
    if (chbISINARCHIVE->checked())
        l.push_back("\t-  Запись данных в архив. Процесс может занять значительное время!!! ");
    if (AfterScriptId > 0) l.push_back("\t-  Выполнение скрипта <" + AfterScriptName + ">");
    mem->setLines(l);
}

void TfrmCloseSeasonWarning::FillNote1() {
    std::vector<std::string> l;
    // Opening a period that is already in work can reset data entered by hand, so this warning
    // stands above the list of steps.
    if (SeasonData.SeasonState == ssWorking)
        l.push_back(kReopenWarning);
    l.push_back("В процессе открытия периода будут произведены следующие действия:");
    if (BeforeScriptId > 0) l.push_back("\t-  Выполнение скрипта <" + BeforeScriptName + ">");
    l.push_back("\t-  Расчет сальдо на начало периода");
    l.push_back("\t-  Формирование базы постоянных начислений/удержаний из базы исполнительных листов, алиментов");
    l.push_back("\t-  Создание картотеки на открываемый периода");
    l.push_back("\t-  Формирование базы начислений/удержаний из списка постоянных начислений/удержаний");
    // The time sheet is created during opening only when the setting says so, and the step is
    // listed accordingly.
    if (FillSheetTimeInOpen) l.push_back("\t-  Создание табеля рабочего времени ");
    if (AfterScriptId > 0) l.push_back("\t-  Выполнение скрипта <" + AfterScriptName + ">");
    mem->setLines(l);
}

void TfrmCloseSeasonWarning::FillNote0() {
    std::vector<std::string> l;
    l.push_back("В процессе открытия закрытого периода будут произведены следующие действия:");
    if (BeforeScriptId > 0) l.push_back("\t-  Выполнение скрипта <" + BeforeScriptName + ">");
    l.push_back("\t-  Пересчет начального сальдо по всем открытым периодам с датой позднее " +
                dayText(SeasonData.DateEnd + 1.0));
    // Taken from the stored row, unlike in the closing note: reopening offers no choice, and
    // archived data has to come back.
    if (SeasonData.IsInArchive == 1)
        l.push_back("\t-  Восстановление данных из архива. Процесс может занять значительное время!!! ");
    if (AfterScriptId > 0) l.push_back("\t-  Выполнение скрипта <" + AfterScriptName + ">");
    mem->setLines(l);
}

// The text is fixed, since clearing one period has neither scripts nor options. The period's name
// stands in the caption.
void TfrmCloseSeasonWarning::FillNote_1() {
    mem->setLines({"Удаление всех данных по периоду. Процесс может занять значительное время!!! ",
                   "Данные будут удалены без возможности восстановления !!!"});
}

void TfrmCloseSeasonWarning::FillNote_2() {
    // The events of the date field call this function whatever the mode is. Without the test, a
    // change of the date could replace the note of another mode.
    if (Mode != -2) return;
    mem->setLines({"Удаление всех данных до " + dtpDateEnd->text() +
                       " включительно. Процесс может занять значительное время!!! ",
                   "Данные будут удалены без возможности восстановления !!!"});
}

// Shows the dialog and returns true only for OK. ToArchive and DateTo are optional results: they
// are written after a confirmation, and a cancel leaves the caller's values as they were.
bool AskSeasonOperation(TSalarySeasons& Seasons, int Mode, const TSeasonRow& Row, int UnpaidCount, bool* ToArchive,
                        TDateTime* DateTo) {
    auto* f = app().createForm<TfrmCloseSeasonWarning>("frmCloseSeasonWarning");
    // The form is freed on both returns. The results are copied out before that, while its
    // controls still exist.
    struct Free {
        TfrmCloseSeasonWarning* form;
        ~Free() { form->free(); }
    } freeAfter{f};
    // The form reads these three fields in Prepare, so they have to be assigned before that call.
    f->Mode = Mode;
    f->SeasonData = Row;
    f->UnpaidCount = UnpaidCount;
    f->Prepare(Seasons);
    // A control can take the focus only once its window is shown, so this waits for OnShow instead
    // of being done here.
    if (Mode == 2) f->OnShow = [f](Component*) { f->setActiveControl(f->BtnOk); };
    if (f->showModal() != mr::Ok) return false;
    // The box is hidden in modes other than closing, so its value means something only there;
    // seasonOperationClick looks at it for mode 2 alone.
    if (ToArchive) *ToArchive = f->chbISINARCHIVE->checked();
    if (DateTo) *DateTo = StrToDateSafe(f->dtpDateEnd->text());
    return true;
}

// Deletes a period together with its work-time norms. References are checked twice, once before
// the user is asked and once more under a lock, and false comes back for a refusal, a No and an
// error alike.
bool DeleteSeason(int IdSeason) {
    if (!MainShop || IdSeason <= 0) return false;
    TShop& shop = *MainShop;
    // Read first, because the name is needed for the messages and the log after the row itself is
    // gone.
    const std::string name = seasonName(IdSeason);
    // The norms of the period go with it.
    std::vector<std::string> skip{"SL_WTNORMCONTENTS,IDSEASON"};
    std::string error;
    // A first look without a transaction, so the user is not asked about a period that cannot be
    // deleted anyway, and no lock is held while the question stands open.
    if (!shop.Relation().CanDeleteExcept("sl_SeasonList", IdSeason, skip, error, 0)) {
        ShowError("Ошибка при удалении периода расчета " + name + "\r" + error);
        return false;
    }
    if (!AskQuestion("Удаление периода расчета", "Удалить из списка периодов запись (" + name + ") ?")) return false;
    try {
        // Covers the second check, both deletions and the log entry. The commit comes last, so an
        // early return or an exception ends the work without it.
        OwnGlobalTransaction tx(shop.Connection());
        // The period may have been opened while the question was asked: its
        // row is locked, so that no opening begins now, and what refers to
        // it is looked at again.
        RequireLockedState(shop.Connection(), SeasonStateRow(IdSeason));
        if (!shop.Relation().CanDeleteExcept("sl_SeasonList", IdSeason, skip, error, 0)) {
            ShowError("Ошибка при удалении периода расчета " + name + "\r" + error);
            return false;
        }
        const TSqlParamValues id{{"Id", qx::db::Value(IdSeason)}};
        // The norms go first, because they refer to the period's row and were left out of the
        // reference check on purpose.
        ExecStatement(shop.DatabaseName(), "delete from sl_WTNormContents where IdSeason = :Id", id);
        ExecStatement(shop.DatabaseName(), "delete from sl_SeasonList where Id = :Id", id);
        // Written in the same transaction, so the log names only deletions that were committed.
        if (shop.User) shop.User->WriteDocAction(kSeasonList, IdSeason, 3, "sl_SeasonList", name, 0);
        tx.commit();
    } catch (const std::exception& e) {
        // Takes in a failed lock as well as a failed deletion. The user sees the exception's text
        // under the period's name.
        ShowError("Ошибка при удалении периода расчета " + name + "\r" + e.what());
        return false;
    }
    return true;
}

// Builds the list window with its menu and shows it. Null means that the service or the table
// definition is absent, or that the list did not become ready.
TfrmAnyTableSprList* ShowSeasonList(int RightsCode) {
    if (!MainShop || !seasonsService()) return nullptr;
    const int definition = AnyTableIdByName("SL_SEASONLIST");
    if (definition <= 0) return nullptr;
    TfrmAnyTableSprList* list = NewAnyTableSprList(definition, RightsCode > 0 ? kSeasonList : kSeasonList);
    list->Model.HideStatus = true;
    TAnyTableListExtension& x = list->Extension;
    // A running position for the menu. Commands that depend on a service or a setting take a
    // number only when they are added, so leaving one out makes no gap.
    int at = 1;
    auto separator = [&x, &at] { x.Commands.push_back({.Caption = "-", .Position = at++}); };
    separator();
    x.Commands.push_back({.Name = "itemWTNormContents",
                          .Caption = "Графики рабочего времени",
                          .ShortCut = "Ctrl+F2",
                          .Position = at++,
                          .Run = workTimeNormsClick});
    // Offered only where the service says that it has this input; otherwise the next command moves
    // up.
    if (TSalaryTimeSheetService* sheet = timeSheetService(); sheet && sheet->HasBatchScheduleInput())
        x.Commands.push_back({.Name = "itemBatchWTNorm",
                              .Caption = "Пакетный ввод графиков рабочего времени",
                              .ShortCut = "Shift+F2",
                              .Position = at++,
                              .Run = batchWorkTimeNormsClick});
    x.Commands.push_back({.Name = "itemPersonalAccounts",
                          .Caption = "Реестр лицевых счетов",
                          .ShortCut = "Ctrl+F4",
                          .Position = at++,
                          .Run = personalAccountsClick});
    x.Commands.push_back({.Name = "itemWorkTimeSheet",
                          .Caption = "Табель рабочего времени",
                          .ShortCut = "Ctrl+F5",
                          .Position = at++,
                          .Run = workTimeSheetClick});
    // The salary object is used unchecked because seasonsService() returned non-null at the top,
    // which is possible only when that object exists.
    if (auto* sheet = ShopSalary(*MainShop)->Service<TSalaryTimeSheetService>(TSalaryServiceKind::WorkTimeSheet);
        sheet && sheet->IsSheetByDays)
        x.Commands.push_back({.Name = "itemSheetByDay",
                              .Caption = "Табель рабочего времени по дням",
                              .ShortCut = "Shift+F5",
                              .Position = at++,
                              .Run = sheetByDayClick});
    x.Commands.push_back({.Name = "itemIODocuments",
                          .Caption = "Документы на Н/У",
                          .ShortCut = "Ctrl+F7",
                          .Position = at++,
                          .Run = ioDocumentsClick});
    separator();
    // Either right shows the command, because 6 is for a new period and 4 for a closed one. Which
    // of them is needed is decided in openSeasonClick from the period's state.
    x.Commands.push_back({.Name = "itemOpenSeason",
                          .Caption = "Открыть период",
                          .ShortCut = "Ctrl+F3",
                          .Position = at++,
                          .Rights = {.Task = kSeasonList, .AnyOf = {6, 4}},
                          .Run = openSeasonClick});
    // The three values are the right 5, the mode 2 and the process to run. The right is the same
    // as in the item's Rights, so the two have to be changed together.
    x.Commands.push_back({.Name = "itemCloseSeason",
                          .Caption = "Закрыть период",
                          .ShortCut = "Ctrl+F8",
                          .Position = at++,
                          .Rights = {.Task = kSeasonList, .AnyOf = {5}},
                          .Run = [](TfrmAnyTableSprList& L) {
                              seasonOperationClick(L, {5, 2, "SALARYSEASONCLOSE"});
                          }});
    x.Commands.push_back({.Name = "itemReopenSeason",
                          .Caption = "Открыть закрытый период (восстановить)",
                          .Position = at++,
                          .Rights = {.Task = kSeasonList, .AnyOf = {4}},
                          .Run = [](TfrmAnyTableSprList& L) {
                              seasonOperationClick(L, {4, 0, "SALARYSEASONREOPEN"});
                          }});
    // Clearing uses right 3 and mode -1, for which seasonOperationClick adds the value that spares
    // what the personnel orders made.
    x.Commands.push_back({.Name = "itemClearSeason",
                          .Caption = "Очистить период",
                          .Position = at++,
                          .Rights = {.Task = kSeasonList, .AnyOf = {3}},
                          .Run = [](TfrmAnyTableSprList& L) {
                              seasonOperationClick(L, {3, -1, "SALARYSEASONCLEAR"});
                          }});
    separator();
    x.Commands.push_back({.Name = "itemCalculate",
                          .Caption = "Расчет заработной платы",
                          .ShortCut = "Ctrl+F10",
                          .Position = at++,
                          .Rights = {.Task = kSeasonList, .AnyOf = {kSalaryCalcOperation}},
                          .Run = calculateClick});
    // The postings only where the salary keeps bookkeeping accounts.
    if (TSalaryGenOper* gen = genOperService()) {
        // Shared by the two posting commands. The one for closed periods needs right 4 as well,
        // which runGenOper checks when the command is run.
        const TAnyTableRights postings{.Task = kSeasonList, .AnyOf = {kSalaryGenOperOperation}};
        x.Commands.push_back({.Name = "itemGenOper",
                              .Caption = "Генерация проводок",
                              .ShortCut = "Ctrl+G",
                              .Position = at++,
                              .Rights = postings,
                              .Run = [](TfrmAnyTableSprList& L) { genOperClick(L, false); }});
        // Postings for closed periods are offered only if the setting allows them.
        if (gen->CanGOByClosedSeason)
            x.Commands.push_back({.Name = "itemGenOperClosed",
                                  .Caption = "Генерация проводок по закрытым периодам",
                                  .Position = at++,
                                  .Rights = postings,
                                  .Run = [](TfrmAnyTableSprList& L) { genOperClick(L, true); }});
        // Asks for both rights at once, like its handler, since the command makes no sense with
        // only one half of the work allowed.
        x.Commands.push_back({.Name = "itemCalcGenOper",
                              .Caption = "Расчет ЗП+Генерация проводок",
                              .ShortCut = "Ctrl+R",
                              .Position = at++,
                              .Rights = {.Task = kSeasonList,
                                         .AllOf = {kSalaryCalcOperation, kSalaryGenOperOperation}},
                              .Run = calculateAndGenOperClick});
    }
    separator();
    x.Edit = editSeasonClick;
    x.Delete = deleteSeasonClick;
    // Comes after all commands and handlers are in place, because the list is prepared from the
    // model and the extension.
    list->InitList();
    if (!list->Ready()) {
        list->free();
        return nullptr;
    }
    // The window stays open after this function returns, and this pointer makes it known as the
    // current list. It is set only for a list that became ready, never for one that was freed
    // above.
    AnyTableSprListWindow = list;
    list->show();
    return list;
}

void ClearSeasonsBeforeDate() {
    TSalarySeasons* seasons = seasonsService();
    if (!seasons) return;
    TDateTime date;
    // An empty row is passed because no single period is concerned. The date is filled in only
    // when the user confirms, and a cancel ends here.
    if (!AskSeasonOperation(*seasons, -2, TSeasonRow{}, 0, nullptr, &date)) return;
    qx::modules::ProcessValues values;
    values.Set("DATE", dayText(date));
    runSeasonProcess(*seasons, "SALARYCLEARBEFORE", std::move(values));
}

// Lets the user pick one of the given periods and returns its id, or -1 when nothing was chosen.
int ChooseSeasonFromList(const std::vector<TSeasonChoice>& Rows) {
    // Held in memory only. It is declared before the list window, so it is destroyed after it and
    // the grid never refers to a data set that is gone.
    qx::db::ClientDataSet rows;
    rows.addFieldDef("ID", qx::db::FieldType::Integer);
    rows.addFieldDef("NAME", qx::db::FieldType::String, 250);
    rows.addFieldDef("PRIM", qx::db::FieldType::String, 250);
    rows.createDataSet();
    for (const TSeasonChoice& r : Rows) {
        rows.append();
        rows["ID"].setAsInteger(r.Id);
        rows["NAME"].setAsString(r.Name);
        rows["PRIM"].setAsString(r.Prim);
        rows.post();
    }
    // Appending leaves the cursor on the last row, so without this the list would open on the last
    // period.
    rows.first();
    TFormSprList list(nullptr);
    list.Form->setCaption("Выберите период для обработки");
    list.Form->setWidth(450);
    list.SetNameField("NAME");
    list.SetDataSet(&rows);
    // A short list needs no search. The field is hidden here, and the matching menu items are
    // found by their caption below, in upper case so that the spelling does not matter.
    if (list.Search) list.Search->setVisible(false);
    if (list.Popup)
        for (MenuItem* item : list.Popup->items().items())
            if (UpperCaseRus(item->caption()).find("ПОИСК") != std::string::npos) {
                item->setEnabled(false);
                item->setVisible(false);
            }
    TcsInsBDBGrid& grid = *list.Grid;
    // The grid may already have columns for the data set's fields, the id among them; only the
    // name and the note are to be seen.
    grid.ClearColumns();
    for (const auto& [field, title] : {std::pair{"NAME", "Период"}, std::pair{"PRIM", "Примечание"}}) {
        TcsColumn* c = grid.CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setTitleAlignment(Alignment::Center);
        c->setWidth(200);
    }
    // The data set is tested as well as the button, since OK can also be pressed in an empty list,
    // where there is no row to read.
    if (list.Execute() != mr::Ok || rows.isEmpty()) return -1;
    // The grid moves the cursor of the data set, so its current row is the chosen period.
    return int(rows["ID"].asInteger());
}

// The caller owns the result, and destroying it closes the progress window.
std::unique_ptr<TSalaryProgress> StartSalaryProgress(const std::string& Caption) {
    return std::make_unique<ProgressLines>(Caption);
}
