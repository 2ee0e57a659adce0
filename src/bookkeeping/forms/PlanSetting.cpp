/*
 * Builds and drives the window of the chart of accounts: a list of one chart's accounts on the
 * left, the current account's properties and description on the right. OpenPlan picks the chart
 * and Reopen reads its rows into qSpr; opening and scrolling lead to ShowRecord, which fills the
 * controls not bound to a field. StartEditing opens the pages for input and takes the list's menu
 * away, EndEditing does the reverse. btnOkClick posts the row, and BeforePost may refuse it with
 * PlanRefusal. While ShowRecord works, loading_ keeps the change handlers from writing to the row.
 */
#include "bookkeeping/forms/PlanSetting.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/ReportVariables.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/report/PreviewGrid.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/value/Keys.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <cstdlib>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The section asked in every HasRight call of this window; the log entry of a deletion is written
// under it too.
constexpr int kPlanRights = 321;
constexpr int kPlanReports = 38;

// A save the chart's rules refuse: said to the user, the edit stays open.
class PlanRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A missing field and a null both read as 0, so a caller cannot tell them from a stored 0. The
// const_cast serves the lookup alone; the data set is not changed.
int intOf(const db::DataSet& d, const char* name) {
    const db::Field* f = const_cast<db::DataSet&>(d).findField(name);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

std::string textOf(const db::DataSet& d, const char* name) {
    const db::Field* f = const_cast<db::DataSet&>(d).findField(name);
    return f && !f->isNull() ? f->asString() : std::string();
}

// A field the data set does not hold is passed over without an error, so the name must match a
// column of BuhPlanSchet exactly.
void setInt(db::DataSet& d, const char* name, int v) {
    if (db::Field* f = d.findField(name)) f->setAsInteger(v);
}

}  // namespace

TfrmPlanSetting::TfrmPlanSetting(Component* owner) : TfrmSprEditForm(owner) {
    setName("frmPlanSetting");
    setCaption("План счетов");
    setClientSize(760, 480);
    TableName = "BuhPlanSchet";
    GenerateId = true;
    IdRights = kPlanRights;
    // With these two set, a post goes on to the database at once. A failed write therefore comes
    // out of qSpr.post(), where btnOkClick catches it.
    qSpr.AutoApplyUpdatesOnPost = true;
    qSpr.AutoCommitUpdatesOnPost = true;

    cbPlan = add<ComboBox>("cbPlan");
    cbPlan->setAlign(Align::Top);
    cbPlan->setStyle(ComboBox::Style::DropDownList);
    cbPlan->setHint("План счетов");
    // The combo's items and planIds_ run parallel, so an index in one is valid in the other. The
    // bounds check also covers "nothing chosen", which is -1.
    cbPlan->OnSelect = [this](Component*) {
        const int i = cbPlan->itemIndex();
        if (i >= 0 && size_t(i) < planIds_.size()) OpenPlan(planIds_[size_t(i)]);
    };

    dbNavigator11->SetVisibleButtons(dbNavigator11->VisibleButtons() | NavBit(nbCopy1) | NavBit(nbPreview1));
    dbNavigator11->OnBtnInsert = [this](Component*) { btnInsertClick(); };
    dbNavigator11->OnBtnCopy = [this](Component*) { btnCopyClick(); };
    dbNavigator11->OnBtnRefresh = [this](Component*) { Reopen(); };
    dbNavigator11->OnBtnPrint = [this](Component*) { btnPrintClick(); };
    dbNavigator11->OnBtnPreview = [this](Component*) { PreviewReport(kPlanReports); };
    OnDelete = [this] { btnDeleteClick(); };
    // The menu's hot keys (Insert for the next account) follow the
    // navigator's buttons as they are now, without the menu being opened.
    OnShortCut = [this](KeyCode, ShiftState) {
        if (auto* popup = dynamic_cast<TSprPopup*>(ppp)) popup->CheckItems();
        return false;
    };
    OnAfterInsert = [this] { NewRowDefaults(); };

    grd->ClearColumns();
    for (auto [field, title, width] : {std::tuple{"SCHET", "Счет", 80}, {"NAME", "Наименование", 260}}) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
    }
    grd->setAlign(Align::Left);
    grd->setWidth(360);
    ppp->add("Сортировка", textToShortCut("F3"), [this](Component*) { grd->ShowSortMenu(); });
    if (MainShop) {
        // The reports of the chart, each with its hot key, preview as the
        // navigator's button does.
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &qSpr;
        AddReportHotKeys(*MainShop, ppp, "", kPlanReports, false, host);
    }

    edtSearch = add<Edit>("edtSearch");
    edtSearch->setAlign(Align::Bottom);
    edtSearch->setCharCase(CharCase::Upper);
    edtSearch->setHint("Поиск по счету");
    edtSearch->OnChange = [this](Component*) { SearchChange(); };
    // Clearing the text does not move the list: SearchChange returns at once on an empty text, so
    // the account found stays current.
    edtSearch->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState) {
        if (Key == vk::Up || Key == vk::Down) {
            // The arrows go back to the list.
            edtSearch->setText("");
            setActiveControl(grd);
        }
    };

    // The pages can be made narrower or wider, never closed: the
    // splitter stops at the list's least width.
    splDetail = add<Splitter>("splDetail");
    splDetail->setAlign(Align::Left);
    splDetail->setBounds(360, 0, 4, 400);
    splDetail->setMinSize(120);

    pcDetail = add<PageControl>("pcDetail");
    pcDetail->setAlign(Align::Client);
    tsParam = pcDetail->addPage("tsParam", "Параметры");
    tsDescription = pcDetail->addPage("tsDescription", "Описание");
    pnlParam = tsParam->add<Panel>("pnlParam");
    pnlParam->setAlign(Align::Client);
    int top = 8;
    // Stacks the controls with a gap of 6. The first edit stands at 8, the next at 8 + 24 + 6 =
    // 38, and after the analytic panel top is 252, which puts the OK and Cancel buttons at 260. A
    // control added in between shifts all that follow.
    auto place = [&](Control* c, int height = 24) {
        c->setBounds(8, top, 360, height);
        top += height + 6;
    };
    edtSchet = pnlParam->add<DBEdit>("edtSchet");
    edtSchet->setDataSource(&datSpr);
    edtSchet->setDataField("SCHET");
    edtSchet->setHint("Счет");
    place(edtSchet);
    edtName = pnlParam->add<DBEdit>("edtName");
    edtName->setDataSource(&datSpr);
    edtName->setDataField("NAME");
    edtName->setHint("Наименование счета");
    place(edtName);
    cbSchetType = pnlParam->add<ComboBox>("cbSchetType");
    cbSchetType->setStyle(ComboBox::Style::DropDownList);
    // The position in this list is the value stored in SCHETTYPE, 0 for the first item to 3 for
    // the last. Reordering the items would change the meaning of the rows already saved.
    cbSchetType->setItems({"Активный", "Пассивный", "Активно-Пассивный", "Результативный"});
    cbSchetType->OnSelect = [this](Component*) {
        if (!loading_ && qSpr.editing()) setInt(qSpr, "SCHETTYPE", std::max(0, cbSchetType->itemIndex()));
    };
    place(cbSchetType);
    // The tuples carry the addresses of the member pointers, so one loop both creates the boxes
    // and stores them in the form. "1" and "0" match the integers NewRowDefaults puts into the
    // same fields.
    for (auto [box, name, caption, field] :
         {std::tuple{&chkIsOpen, "chkIsOpen", "Открытый", "ISOPEN"},
          {&chkIsBalans, "chkIsBalans", "Балансовый ", "ISBALANS"},
          {&chkSaldoType, "chkSaldoType", "Сворачивать сальдо", "SALDOTYPE"}}) {
        *box = pnlParam->add<DBCheckBox>(name);
        (*box)->setCaption(caption);
        (*box)->valueChecked = "1";
        (*box)->valueUnchecked = "0";
        (*box)->setDataSource(&datSpr);
        (*box)->setDataField(field);
        place(*box, 20);
    }
    chkIsAnalitic = pnlParam->add<CheckBox>("chkIsAnalitic");
    chkIsAnalitic->setCaption("Аналитический ");
    chkIsAnalitic->OnClick = [this](Component*) { AnaliticClick(); };
    place(chkIsAnalitic, 20);
    pcAnalitic = pnlParam->add<TcsPanelCode>("pcAnalitic");
    pcAnalitic->setCaption("Аналитические справочнки");
    pcAnalitic->TableName = "DefineSpr";
    pcAnalitic->SetFieldCode("Name");
    pcAnalitic->SetFieldName("Name");
    pcAnalitic->SetFilterText("Status>=0");
    pcAnalitic->DefaultOrder = "Name";
    pcAnalitic->SetCodeLength(50);
    // Just a choice made by the user during an edit reaches the row. With the analytic box cleared
    // 0 is stored, whatever the panel still holds.
    pcAnalitic->AfterUserSetCode = [this](Component*) {
        if (!loading_ && qSpr.editing())
            setInt(qSpr, "ANALITIC", chkIsAnalitic->checked() ? std::max(0, pcAnalitic->IdValue()) : 0);
    };
    place(pcAnalitic, 44);

    memDescription = tsDescription->add<DBMemo>("memDescription");
    memDescription->setAlign(Align::Client);
    memDescription->setDataSource(&datSpr);
    memDescription->setDataField("DESCRIPTION");
    memDescription->setHint("Развернутое описание счета");

    btnOk = pnlParam->add<Button>("btnOk");
    btnOk->setCaption("OK");
    btnOk->setBounds(8, top + 8, 90, 26);
    btnOk->OnClick = [this](Component*) { btnOkClick(); };
    btnCancel = pnlParam->add<Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(106, top + 8, 90, 26);
    btnCancel->OnClick = [this](Component*) { btnCancelClick(); };

    // The status bar says what a field holds while it has the focus, and the
    // list's keys while the list has it.
    for (Control* c : std::initializer_list<Control*>{edtSchet, edtName, cbSchetType, chkIsOpen, chkIsBalans,
                                                      chkSaldoType, chkIsAnalitic, pcAnalitic, memDescription})
        c->OnEnter = [this, c](Component*) {
            StatusBar->setSimplePanel(true);
            StatusBar->setSimpleText(c->hint());
        };
    grd->OnEnter = [this](Component*) {
        StatusBar->setSimplePanel(false);
        StatusBar->ShowShortcuts();
    };

    // The checks sit on the data set and not on the OK button, so a post started from elsewhere
    // passes through them as well. An exception thrown here stops the post.
    qSpr.beforePost = [this](db::DataSet&) { BeforePost(); };
    qSpr.afterPost = [this](db::DataSet&) {
        qSprAfterPost();
        AfterPost();
    };
    qSpr.afterCancel = [this](db::DataSet&) {
        qSprAfterPost();
        EndEditing();
    };
    // The account type, the analytic box and its panel are not data-bound like the DBEdit and
    // DBCheckBox controls, so they have to be refilled by hand whenever the current row changes.
    qSpr.afterScroll = [this](db::DataSet&) { ShowRecord(); };
    qSpr.afterOpen = [this](db::DataSet&) { ShowRecord(); };

    OnShow = [this](Component*) {
        FormShow();
        // Editing happens on the pages; the list only shows and chooses.
        grd->SetReadOnly(true);
        const bool insert = !ChooseMode && HasRight(kPlanRights, 2);
        // Starts from the buttons visible now and changes single bits: copying follows the right
        // to insert, and choice mode then removes everything that alters the chart.
        TButtonSet1 shown = dbNavigator11->VisibleButtons();
        shown = insert ? (shown | NavBit(nbCopy1)) : (shown & ~NavBit(nbCopy1));
        if (ChooseMode)
            shown &= ~(NavBit(nbInsert1) | NavBit(nbCopy1) | NavBit(nbEdit1) | NavBit(nbDelete1));
        dbNavigator11->SetVisibleButtons(shown);
        // Printing and exporting ask their own right where rights on printing are in force.
        dbNavigator11->Buttons(nbPrint1)->SetLocked(MainShop && MainShop->UseRightsOnPrint &&
                                                    !HasRight(kPlanRights, 24));
        EndEditing();
        ShowRecord();
    };
    OnClose = [this](Component*, CloseAction& Action) {
        FormClose();
        // The layout keeps the rights id for the next showing.
        IdRights = kPlanRights;
        // In choice mode the action is left as it came, so the form is not freed here.
        if (!ChooseMode) Action = CloseAction::Free;
    };
    // The list of charts must be there before OpenPlan is called, since OpenPlan looks the chart
    // up in planIds_.
    FillPlans();
}

TfrmPlanSetting::~TfrmPlanSetting() {
    // These handlers reach into the window's controls, so they are detached before the members and
    // the child controls go away.
    qSpr.beforePost = qSpr.afterScroll = qSpr.afterOpen = nullptr;
}

// Both lists are filled in the same pass, which keeps them parallel; a null name still takes its
// place as an empty string. Charts with a negative Status are left out.
void TfrmPlanSetting::FillPlans() {
    planIds_.clear();
    std::vector<std::string> names;
    const TSelectedRows rows =
        SelectRows(qSpr.DatabaseName(), "select Id, Name from BuhPlan where Status >= 0 order By Name");
    for (const auto& r : rows.Rows) {
        planIds_.push_back(r[0].isNull() ? 0 : int(r[0].asInt64()));
        names.push_back(r[1].isNull() ? std::string() : r[1].asString());
    }
    cbPlan->setItems(std::move(names));
}

// For charts 3 and 7 in the list, asking for 7 selects index 1, while asking for 5 selects index 0
// and goes on with chart 3. If the list is empty, the combo shows nothing and the query runs with
// the Id as given.
void TfrmPlanSetting::OpenPlan(int Id) {
    // A chart the list does not hold (none asked, or one closed since)
    // gives way to the first of the list.
    int index = -1;
    for (size_t i = 0; i < planIds_.size(); ++i)
        if (planIds_[i] == Id) index = int(i);
    if (index < 0 && !planIds_.empty()) {
        index = 0;
        Id = planIds_[0];
    }
    cbPlan->setItemIndex(index);
    // Choosing the same chart again does not reread it. The check of active() matters on the first
    // call, when idBuhPlan_ may already equal Id although nothing has been opened.
    if (Id == idBuhPlan_ && qSpr.active()) return;
    idBuhPlan_ = Id;
    Reopen();
}

// The current Id has to be read before close(), because afterwards there is no row to take it
// from. When the chart has changed, the old account is normally not among the new rows and the
// cursor stays where open() left it. The query does not filter by Status.
void TfrmPlanSetting::Reopen() {
    const int current = CurrentId();
    qSpr.close();
    qSpr.SetSqlText("select * from BuhPlanSchet where IdBuhPlan =  :IdBuhPlan\n order by Schet ");
    qSpr.ParamByName("IdBuhPlan")->set(idBuhPlan_);
    qSpr.open();
    if (current > 0) qSpr.locate("ID", db::Value(current));
}

// Choice mode narrows the window to the list: the pages and the splitter are hidden and the list
// takes the whole client area. Mode 0 just records the mode and does not bring hidden parts back.
void TfrmPlanSetting::SetSelectMode(int Mode) {
    ChooseMode = Mode == 1;
    if (!ChooseMode) return;
    setWindowState(WindowState::Normal);
    setWidth(app().scaleByDpi(420));
    pcDetail->setVisible(false);
    splDetail->setVisible(false);
    grd->setAlign(Align::Client);
}

void TfrmPlanSetting::btnInsertClick() {
    if (ChooseMode || !HasRight(kPlanRights, 2) || !qSpr.active()) return;
    // The row is appended first, so that ShowRecord inside StartEditing shows the new row and not
    // the one that was current.
    qSpr.append();
    StartEditing();
}

// Numeric fields still null become 0, and a field that already has a value, such as a key assigned
// earlier, is kept. The new account starts as open, on balance and analytic, with ANALITIC 0; if
// no reference is picked before saving, BeforePost turns ISANALITIC back to 0.
void TfrmPlanSetting::NewRowDefaults() {
    for (int i = 0; i < qSpr.fieldCount(); ++i)
        if (db::Field& f = qSpr.field(i); f.isNull() && db::isNumericType(f.type())) f.setAsInteger(0);
    setInt(qSpr, "ISBALANS", 1);
    setInt(qSpr, "ISANALITIC", 1);
    setInt(qSpr, "ISOPEN", 1);
    setInt(qSpr, "STATUS", 0);
    setInt(qSpr, "SCHETTYPE", 0);
    setInt(qSpr, "SALDOTYPE", 0);
    setInt(qSpr, "IDBUHPLAN", idBuhPlan_);
}

// The source row is read into strings before append(), which moves to the new row. The ID line is
// left out, so the copy does not take over the key of its source. The account code is copied too,
// so saving is refused until the user changes it: BeforePost finds the source under the same code.
void TfrmPlanSetting::btnCopyClick() {
    if (ChooseMode || !HasRight(kPlanRights, 2) || CurrentId() < 1) return;
    TRecordStrings source;
    RecordToStrings(qSpr, source);
    TRecordStrings kept;
    for (const auto& line : source.Lines())
        if (UpperCaseRus(TRecordStrings::NameOf(line.Text)) != "ID") kept.Add(line.Text, line.Object);
    qSpr.append();
    StringsToRecord(qSpr, kept);
    StartEditing();
}

// The panel is enabled before the focus is set, since edtSchet lies on it, and its page is brought
// forward for the same reason. Without the popup menu the list's commands are not offered during
// the edit.
void TfrmPlanSetting::StartEditing() {
    grd->setPopupMenu(nullptr);
    StatusBar->SourcePopupMenu = nullptr;
    pnlParam->setEnabled(true);
    memDescription->setEnabled(true);
    ShowRecord();
    pcDetail->setActivePage(tsParam);
    setActiveControl(edtSchet);
}

void TfrmPlanSetting::EndEditing() {
    pnlParam->setEnabled(false);
    memDescription->setEnabled(false);
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;
    // This also runs after a cancel and during the first showing, so the focus is moved just when
    // both the window and the list are visible.
    if (visible() && grd->visible()) setActiveControl(grd);
}

// Copies the row into the unbound controls. A data set in Insert state counts as having a record,
// which matters for the first account of an empty chart. Without a record the type shows no choice
// and the analytic panel is hidden.
void TfrmPlanSetting::ShowRecord() {
    loading_ = true;
    const bool any = qSpr.active() && (!qSpr.isEmpty() || qSpr.state() == db::DataSetState::Insert);
    cbSchetType->setItemIndex(any ? intOf(qSpr, "SCHETTYPE") : -1);
    const bool analitic = any && intOf(qSpr, "ISANALITIC") == 1;
    chkIsAnalitic->setChecked(analitic);
    pcAnalitic->SetIdValue(analitic ? intOf(qSpr, "ANALITIC") : 0);
    pcAnalitic->setVisible(analitic);
    pcAnalitic->SetEnabled(analitic);
    loading_ = false;
}

// The panel follows the box even outside an edit, but the row is touched just while it is being
// edited. Clearing the box zeroes ANALITIC, and ticking it again takes back the reference the
// panel still holds.
void TfrmPlanSetting::AnaliticClick() {
    if (loading_) return;
    const bool on = chkIsAnalitic->checked();
    pcAnalitic->SetEnabled(on);
    pcAnalitic->setVisible(on);
    if (qSpr.editing()) {
        setInt(qSpr, "ISANALITIC", on ? 1 : 0);
        setInt(qSpr, "ANALITIC", on ? std::max(0, pcAnalitic->IdValue()) : 0);
    }
}

// Takes the unbound controls into the row once more and then checks the code. An analytic account
// needs a reference: a ticked box with nothing chosen gives ANALITIC 0 and so ISANALITIC 0. The
// code is trimmed before the comparison, so " 51 " is stored and checked as "51".
void TfrmPlanSetting::BeforePost() {
    const int analitic = chkIsAnalitic->checked() ? std::max(0, pcAnalitic->IdValue()) : 0;
    setInt(qSpr, "ANALITIC", analitic);
    setInt(qSpr, "ISANALITIC", analitic < 1 ? 0 : 1);
    setInt(qSpr, "SCHETTYPE", std::max(0, cbSchetType->itemIndex()));
    const std::string code = Trim(textOf(qSpr, "SCHET"));
    if (code.empty()) throw PlanRefusal("Не указан счет");
    if (db::Field* f = qSpr.findField("SCHET")) f->setAsString(code);
    // The row's own Id is excluded, otherwise saving an existing account would collide with
    // itself. The same code in another chart is allowed, and the Status of the other account plays
    // no part.
    const db::Value other = SelectOneValue(
        qSpr.DatabaseName(), "select first 1 Id from BuhPlanSchet where IdBuhPlan = :IdBuhPlan and Schet = :Schet and Id <> :Id",
        {{"IdBuhPlan", db::Value(intOf(qSpr, "IDBUHPLAN"))}, {"Schet", db::Value(code)}, {"Id", db::Value(intOf(qSpr, "ID"))}});
    if (!other.isNull()) throw PlanRefusal("Счет " + code + " уже есть в плане счетов");
}

void TfrmPlanSetting::AfterPost() {
    ShowRecord();
    EndEditing();
}

// PlanRefusal has to be caught before std::exception, its base, or a refused code would be handled
// as a failed write and the typed values lost. After a refusal the row is still in edit and the
// focus goes to the code.
void TfrmPlanSetting::btnOkClick() {
    if (!qSpr.editing()) return;
    try {
        qSpr.post();
    } catch (const PlanRefusal& e) {
        ShowWarning(e.what());
        setActiveControl(edtSchet);
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при записи данных: <") + e.what() + ">");
        // The change that did not reach the database is dropped.
        if (qSpr.editing()) qSpr.cancel();
        // The list is read again so that it shows what the database holds. EndEditing is called
        // directly because cancel(), and with it afterCancel, is skipped when the row had already
        // left the edit state.
        Reopen();
        EndEditing();
    }
}

void TfrmPlanSetting::btnCancelClick() {
    if (qSpr.editing()) qSpr.cancel();
    EndEditing();
}

void TfrmPlanSetting::btnDeleteClick() {
    const int id = CurrentId();
    if (id < 1 || !MainShop) return;
    std::string reason;
    // Relation() decides whether the account may go and supplies the reason shown; this is asked
    // before the user is troubled with the confirmation.
    if (!MainShop->Relation().CanDelete("BUHPLANSCHET", id, reason, 0)) {
        ShowWarning("Нельзя удалять запись: " + reason);
        return;
    }
    // Kept in a variable because the log line is written after the deletion, when the current row
    // is another one or none.
    const std::string schet = textOf(qSpr, "SCHET");
    if (!AskQuestion(caption(), "Удалить из плана счетов запись: \"" + schet + "\"  " + textOf(qSpr, "NAME") + "? "))
        return;
    try {
        qSpr.deleteRecord();
        // The automatic apply set in the constructor belongs to posts, so the deletion is sent to
        // the database explicitly. If that fails, Reopen brings the row back into the list.
        qSpr.ApplyUpdates();
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка при записи данных: <") + e.what() + ">");
        Reopen();
        return;
    }
    // The log says what happened: it is written once the account is gone.
    if (MainShop->User) MainShop->User->WriteDocAction(kPlanRights, id, 3, "BUHPLANSCHET", "Удален счет " + schet, 0);
}

// Gives an empty string when no chart is selected, so the heading of the printed list then has
// empty brackets.
std::string TfrmPlanSetting::PlanName() const {
    const int i = cbPlan->itemIndex();
    return i >= 0 && size_t(i) < cbPlan->items().size() ? cbPlan->items()[size_t(i)] : std::string();
}

void TfrmPlanSetting::btnPrintClick() {
    if (dbNavigator11->Buttons(nbPrint1)->Locked()) return;
    qx::report::PrintGrid(*grd, "Настройка плана счетов <" + PlanName() + ">");
}

void TfrmPlanSetting::PreviewReport(int ReportId) {
    PreviewListReport(ReportId, {{"IdBuhPlan", std::to_string(idBuhPlan_)}, {"IdSchet", std::to_string(CurrentId())}},
                      &qSpr);
}

// Searches by prefix without regard to case in the column the list is sorted by, or in SCHET when
// that column is not in the data set. Typing "51" stops at the first row beginning with 51, for
// example "51.1". Nothing is searched during an edit, because moving the cursor would leave the
// row being edited.
void TfrmPlanSetting::SearchChange() {
    const std::string text = UpperCaseRus(edtSearch->text());
    if (text.empty() || !qSpr.active() || qSpr.editing()) return;
    std::string column = grd->GetSortFieldName();
    if (column.empty() || !qSpr.findField(column)) column = "SCHET";
    const db::Bookmark mark = qSpr.bookmark();
    for (qSpr.first(); !qSpr.eof(); qSpr.next())
        if (UpperCaseRus(textOf(qSpr, column.c_str())).rfind(text, 0) == 0) return;
    // Reached when no row matched; the loop has run to the end, so the cursor is put back where
    // the search began.
    qSpr.gotoBookmark(mark);
}

TfrmPlanSetting* ShowPlanSettingWindow(int IdBuhPlan) {
    if (auto* open = dynamic_cast<TfrmPlanSetting*>(app().findForm("frmPlanSetting")); open && open->visible()) {
        open->show();
        return open;
    }
    auto* w = app().createForm<TfrmPlanSetting>("frmPlanSetting");
    // The rows are loaded before show(), so the ShowRecord call in OnShow already has an account
    // to display.
    w->OpenPlan(IdBuhPlan);
    w->SetSelectMode(0);
    w->show();
    return w;
}
