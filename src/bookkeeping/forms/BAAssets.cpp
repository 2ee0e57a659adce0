/*
 * Shows the balances of the sections at a date and, on request, a tab with the pivots of one of
 * them. Calculate refills ids_ and names_ together with the grid, so one index means the same
 * section in both lists and in every grid row. ShowDetail goes from a column number back to the
 * section through them and therefore does nothing until Calculate has run. Each tab holds a
 * TfrmPivots with its own three queries, which takes the section and the date before OpenData
 * binds them.
 */
#include "bookkeeping/forms/BAAssets.h"

#include "bookkeeping/BuhOper.h"
#include "bookkeeping/BusinessAnalysis.h"
#include "core/data/CommonUtil.h"
#include "core/data/MainConnectionName.h"
#include "core/data/csDialog.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/value/Keys.h"
#include "trade/core/Shop.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

constexpr const char* kWholeFormat = "#,##0";

// Called after each open of a pivot query. A field the result lacks is skipped, so one function
// serves all three.
void wholeNumbers(db::DataSet& D) {
    for (const char* name : {"DTSALDO", "KTSALDO", "SALDO"})
        if (db::Field* f = D.findField(name)) f->setDisplayFormat(kWholeFormat);
}

// A null balance counts as zero, so a section without one still gets its column and leaves the
// total unharmed.
Currency baMoney(const db::Value& v) { return v.isNull() ? Currency() : Currency::fromRaw(v.asScaled4()); }

// Whole roubles in groups of three digits ("1 234").
std::string wholeText(Currency c) {
    // Rounding comes before the cut, which takes off the separator and the two decimals. So
    // 1234.50 becomes 1235 and shows as "1 235"; cutting alone would show "1 234".
    const std::string t = FormatMoney(c.rounded(0, RoundingRule::HalfAwayFromZero));
    return t.size() > 3 ? t.substr(0, t.size() - 3) : t;
}

// A pivot page: the grouping columns in order, then the balance summed in
// the footer (no grand total where the periods are the rows).
DataGrid* pivotGrid(TabSheet* Page, db::DataSource& Source, const std::vector<std::pair<const char*, const char*>>& Rows,
                    bool GrandTotal) {
    // The grid takes its name from the page without the first two letters: "pgWeeks" gives
    // "grdWeeks". A page name shorter than two characters would make substr throw.
    auto* g = Page->add<DataGrid>(std::string("grd") + Page->name().substr(2));
    g->setAlign(Align::Client);
    g->setReadOnly(true);
    // Groups are made in the default mode, with every row loaded.
    g->setGridMode(false);
    int level = 0;
    // The order of Rows is the nesting of the groups: on the weekly page NPERIOD gets level 0,
    // TYPEOPERNAME 1 and ANALITNAME 2.
    for (const auto& [field, title] : Rows) g->addColumn(field, title, 160)->setGroupIndex(level++);
    GridColumn* saldo = g->addColumn("SALDO", "Сальдо", 110);
    saldo->setFooterKind(FooterKind::Sum);
    g->setShowGroupFooters(true);
    // Balances at the ends of several periods must not be added up: 100 standing through three
    // weeks would come out as 300.
    g->setShowFooter(GrandTotal);
    g->setDataSource(&Source);
    return g;
}

}  // namespace

TfrmPivots::TfrmPivots(Component* owner) : Panel(owner) {
    setName("frmPivots");
    // The queries differ only in the text the mode picks. All of them take the same parameters,
    // which lets OpenData bind them in one loop.
    const std::pair<TcsQuery*, int> queries[] = {{&qAnalit, 4}, {&qWeeks, 1}, {&qMonths, 2}};
    for (const auto& [q, mode] : queries) {
        q->SetDatabaseName(MainConnectionName);
        q->SetSqlText(BAAnalysisDetailsSql(mode));
        q->setReadOnly(true);
        q->afterOpen = [](db::DataSet& d) { wholeNumbers(d); };
    }
    dsAnalit.setDataSet(&qAnalit);
    dsWeeks.setDataSet(&qWeeks);
    dsMonths.setDataSet(&qMonths);
    pgc = add<PageControl>("pgcPivots");
    pgc->setAlign(Align::Client);
    pgAnalit = pgc->addPage("pgAnalit", "Аналитика");
    pgWeeks = pgc->addPage("pgWeeks", "Динамика (по неделям)");
    pgMonths = pgc->addPage("pgMonths", "Динамика (по месяцам)");
    grdAnalit = pivotGrid(pgAnalit, dsAnalit, {{"TYPEOPERNAME", "ОУ"}, {"ANALITNAME", "Наименование"}}, true);
    grdWeeks = pivotGrid(pgWeeks, dsWeeks,
                         {{"NPERIOD", "Неделя"}, {"TYPEOPERNAME", "ОУ"}, {"ANALITNAME", "Наименование"}}, false);
    grdMonths = pivotGrid(pgMonths, dsMonths,
                          {{"NPERIOD", "Месяц"}, {"TYPEOPERNAME", "ОУ"}, {"ANALITNAME", "Наименование"}}, false);
    pgc->OnChange = [this](Component*) { pageShown(); };
}

// The page control belongs to the base and outlives the queries, which are members. A page change
// during the teardown would otherwise call pageShown on queries already destroyed.
TfrmPivots::~TfrmPivots() {
    if (pgc) pgc->OnChange = nullptr;
    for (TcsQuery* q : {&qAnalit, &qWeeks, &qMonths}) q->afterOpen = nullptr;
}

// IdEntity and Dat must be set by now. All three queries are closed and bound, but only the first
// is opened; a repeated call thus makes the weekly and monthly pages read again with the new
// values.
void TfrmPivots::OpenData() {
    DepthLevel = 12;
    for (TcsQuery* q : {&qAnalit, &qWeeks, &qMonths}) {
        q->close();
        q->ParamByName("IdEntity")->set(db::Value(IdEntity));
        q->ParamByName("Dat2")->set(db::Value(Dat));
        q->ParamByName("DEPTHLEVEL")->set(db::Value(DepthLevel));
    }
    qAnalit.open();
    // After a repeated call another page could still be in front with its query closed, since
    // pageShown opens one only on a page change.
    pgc->setActivePage(pgAnalit);
}

void TfrmPivots::pageShown() {
    // The active test keeps the rows already read when the user comes back to a page.
    if (pgc->activePage() == pgWeeks && !qWeeks.active()) qWeeks.open();
    if (pgc->activePage() == pgMonths && !qMonths.active()) qMonths.open();
}

TfrmBAAssets::TfrmBAAssets(Component* owner) : Form(owner) {
    setName("frmBAAssets");
    setCaption("Анализ активов");
    setBounds(0, 0, 780, 560);
    qEntities.SetDatabaseName(MainConnectionName);
    qEntities.SetSqlText(BAAnalysisSql());
    qEntities.setReadOnly(true);

    Panel* top = add<Panel>("pnlTop");
    top->setAlign(Align::Top);
    top->setHeight(32);
    auto* lblDate = top->add<Label>("lblDate");
    lblDate->setText("Дата расчета");
    lblDate->setBounds(8, 8, 84, 16);
    edtDate = top->add<DateTimeEdit>("edtDate");
    edtDate->setHint("Дата расчета");
    edtDate->setBounds(96, 4, 110, 22);
    edtDate->setText(FormatDateTime("dd.mm.yyyy", TDateTime::today()));
    btnCalc = top->add<Button>("btnCalc");
    btnCalc->setText("Рассчитать");
    btnCalc->setBounds(214, 3, 100, 25);
    btnCalc->OnClick = [this](Component*) { Calculate(); };
    edtTotal = top->add<Edit>("edtTotal");
    edtTotal->setBounds(322, 4, 140, 22);
    edtTotal->setReadOnly(true);
    edtTotal->setHint("Итого");

    grdEntities = add<PropertyGrid>("grdEntities");
    grdEntities->setAlign(Align::Top);
    grdEntities->setHeight(120);
    grdEntities->setEditing(false);
    grdEntities->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState) {
        if (Key == vk::Return && grdEntities->focusedRow() == rowDetail) {
            ShowDetail(grdEntities->focusedEditor());
            // Key is passed by reference; zero marks Enter as used up here.
            Key = 0;
        }
    };
    grdEntities->OnDblClick = [this](Component*) {
        if (grdEntities->focusedRow() == rowDetail) ShowDetail(grdEntities->focusedEditor());
    };

    pgcDetail = add<PageControl>("pgcDetail");
    pgcDetail->setAlign(Align::Client);

    // The window frees itself on closing, so nobody may keep a pointer to it.
    OnClose = [](Component*, CloseAction& Action) { Action = CloseAction::Free; };
}

// Both handlers capture this and lead to ids_, which is gone before the grid that the base owns.
TfrmBAAssets::~TfrmBAAssets() {
    if (grdEntities) {
        grdEntities->OnKeyDown = nullptr;
        grdEntities->OnDblClick = nullptr;
    }
}

void TfrmBAAssets::Calculate() {
    qEntities.close();
    const TDateTime dat = StrToDateSafe(edtDate->text());
    qEntities.ParamByName("Dat")->set(db::Value(dat));
    qEntities.open();
    ids_.clear();
    names_.clear();
    std::vector<std::string> dt, kt, saldo;
    total_ = Currency();
    qEntities.disableControls();
    for (qEntities.first(); !qEntities.eof(); qEntities.next()) {
        ids_.push_back(db::intOf(qEntities, "IDENTITY"));
        names_.push_back(db::textOf(qEntities, "NAME"));
        const Currency d = baMoney(db::valueOf(qEntities, "DTSALDO")), k = baMoney(db::valueOf(qEntities, "KTSALDO")),
                       s = baMoney(db::valueOf(qEntities, "SALDO"));
        dt.push_back(wholeText(d));
        kt.push_back(wholeText(k));
        saldo.push_back(wholeText(s));
        // The exact balances are summed and only the result is rounded, so the total can differ
        // from the sum of the columns as shown: 1.50 and 1.50 show as 2 and 2, with a total of 3.
        total_ += s;
    }
    qEntities.first();
    qEntities.enableControls();
    edtTotal->setText(wholeText(total_));

    // The old rows go first. All five row pointers are then set anew, and the key and double-click
    // handlers compare the focused row with the new rowDetail.
    grdEntities->clearRows();
    auto row = [this](const char* Name, const char* Caption, const std::vector<std::string>& Values) {
        auto* r = grdEntities->add<PropertyGridRow>(nullptr, PropertyGridRow::Kind::MultiEditor);
        r->name = Name;
        r->caption = Caption;
        // One editor per section, in the order of ids_, which makes the editor's index the column
        // number ShowDetail expects.
        for (const std::string& v : Values) {
            PropertyEditor e;
            e.value = v;
            e.width = 120;
            r->editors.push_back(std::move(e));
        }
        return r;
    };
    rowName = row("rowName", "Наименование", names_);
    rowDt = row("rowDt", "Дт", dt);
    rowKt = row("rowKt", "Кт", kt);
    rowSaldo = row("rowSaldo", "Сальдо", saldo);
    rowDetail = row("rowDetail", "", std::vector<std::string>(ids_.size(), "Подробнее...."));
    grdEntities->setFocusedRow(rowName);
}

void TfrmBAAssets::ShowDetail(int Column) {
    // Before the first Calculate ids_ is empty and every column is refused here.
    if (Column < 0 || Column >= int(ids_.size())) return;
    const int id = ids_[size_t(Column)];
    const std::string key = std::to_string(id);
    // The tab is looked up by section id, not by column, because a new calculation may put the
    // section in another column.
    for (TabSheet* page : pgcDetail->pages())
        if (page->name() == "laydetail" + key) {
            pgcDetail->setActivePage(page);
            return;
        }
    TabSheet* page = pgcDetail->addPage("laydetail" + key, names_[size_t(Column)]);
    auto* frame = page->add<TfrmPivots>("framedetail" + key);
    frame->setAlign(Align::Client);
    frame->IdEntity = id;
    frame->Dat = StrToDateSafe(edtDate->text());
    frame->OpenData();
    pgcDetail->setActivePage(page);
}

bool ShowAssetsAnalysis(TShop&) {
    if (!BusinessAnalysisTablesExist()) {
        ShowWarning(kBATablesMissing);
        return false;
    }
    EnsureBusinessAnalysisProcedures();
    auto* w = app().createForm<TfrmBAAssets>("frmBAAssets");
    w->show();
    return true;
}

void InstallAssetsAnalysis() {
    // The result is dropped; without the tables the user still gets the warning from
    // ShowAssetsAnalysis.
    BuhOperWindows().AssetsAnalysis = [](TShop& Shop) { ShowAssetsAnalysis(Shop); };
}
