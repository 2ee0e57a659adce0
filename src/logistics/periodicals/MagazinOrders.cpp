#include "logistics/periodicals/MagazinOrders.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/value/FieldText.h"
#include "references/AnyTableRoutes.h"
#include "reports/csReport.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

double numberOf(const db::Field* F) { return F && !F->isNull() ? F->asFloat() : 0.0; }
int intOf(const db::Field* F) { return F && !F->isNull() ? F->asInteger() : 0; }

} // namespace

bool MagazinIssueClosed(const db::Value& DateDelivery, TDateTime Today) {
    if (DateDelivery.isNull()) return true;
    const double days = Today.Value - DateDelivery.asDateTime().Value;
    return days > 7;
}

TfrmMagazinOrders::TfrmMagazinOrders(Component* owner) : Form(owner) {
    setCaption("Заказы клиентов ");
    setPosition(FormPosition::ScreenCenter);
    setClientSize(900, 500);
    auto* bar = add<Panel>("tbMain");
    bar->setAlign(Align::Top);
    nav = bar->add<TDBNavigator1>("nav");
    nav->setAlign(Align::Left);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbRefresh1) | NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    nav->OnBtnPreview = [this](Component*) { navBtnPreview(); };
    nav->OnBtnExit = [this](Component*) { close(); };
    edtMagazineName = bar->add<Edit>("edtMagazineName");
    edtMagazineName->setReadOnly(true);
    edtMagazineName->setWidth(400);
    chbIsChecked = bar->add<CheckBox>("chbIsChecked");
    chbIsChecked->setCaption("Проверено!");
    chbIsChecked->OnClick = [this](Component*) { chbIsCheckedChange(); };
    StatusBar = add<qx::ui::StatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->addPanel("", 150);
    StatusBar->addPanel("", 150);
    grdMoves = add<TqxDBGrid>("grdMoves");
    grdMoves->setAlign(Align::Right);
    grdMoves->setWidth(400);
    grdMoves->setReadOnly(true);
    grdMoves->setDataSource(&dsMoves);
    grdMoves->addColumn("NUMBERNAME", "Номер", 120);
    grdMoves->addColumn("DATERETURN", "Дата возврата", 80);
    grdMoves->addColumn("QUANTITYOUT", "Отгружено", 60);
    grdMoves->addColumn("QUANTITYRETURN", "Возврат", 60);
    grdMoves->addColumn("QUANTITYSALE", "Продано", 60);
    add<Splitter>("Splitter1")->setAlign(Align::Right);
    grdCustomers = add<TqxDBGrid>("grdCustomers");
    grdCustomers->setAlign(Align::Client);
    grdCustomers->setDataSource(&dsCustomers);
    grdCustomers->setRestrictAppend(true);
    grdCustomers->setShowFooter(true);
    grdCustomers->setShowGroupFooters(true);
    GridColumn* group = grdCustomers->addColumn("CUSTOMERGROUPS", "Группа получателей", 150);
    group->setGroupIndex(0);
    group->setVisible(false);
    grdCustomers->addColumn("CUSTOMERNAME", "Получатель", 200)->setReadOnly(true);
    for (const auto& [field, title] : {std::pair{"QUANTITY", "Заказ"}, std::pair{"QUANTITYRESERVE", "Резерв"},
                                       std::pair{"QUANTITYNEW", "Новое количество"}}) {
        GridColumn* c = grdCustomers->addColumn(field, title, 80);
        c->setReadOnly(std::string(field) != "QUANTITYNEW");
        c->setFooterKind(FooterKind::Sum);
        c->setFooterFormat(",0;-,0;#");
    }
    grdCustomers->addColumn("ISRESTRICTCHANGE", "Запрещено изменение", 80)->setReadOnly(true);
    grdCustomers->OnEnter = [this](Component*) { EnterGrid(grdCustomers); };
    grdMoves->OnEnter = [this](Component*) { EnterGrid(grdMoves); };
    dsCustomers.setDataSet(&qCustomers);
    dsMoves.setDataSet(&qMoves);
    qCustomers.SetDatabaseName(MainConnectionName);
    qCustomers.SetSqlText(
        "SELECT \nd.name as CustomerGroups\n,c.name as CustomerName\n,M_OR.ISRESTRICTCHANGE\n, M_OR.IDSUBJECT\n"
        ", M_OR.IDCUSTOMER\n, M_OR.IDSCHEDULE\n, M_OR.QUANTITYRESERVE\n, M_OR.QUANTITY\n, M_OR.PRIORITY\n"
        ", M_OR.QUANTITY as  QUANTITYNEW\nFROM MAGAZIN_ORDERCLIENTS M_OR\n"
        "  LEFT OUTER JOIN COMMONSPR c ON C.ID= M_OR.IDCUSTOMER\n  LEFT OUTER JOIN DEFINESPR d  ON d.ID= C.ID_TYPE\n\n"
        "WHERE  M_OR.IDSCHEDULE = :IdSpr\nORDER BY d.name, c.name");
    qCustomers.KeyFields = "IDSCHEDULE; IDCUSTOMER";
    qCustomers.afterScroll = [this](db::DataSet&) { qCustomersAfterScroll(); };
    qCustomers.beforeEdit = [this](db::DataSet&) { qCustomersBeforeEdit(); };
    qCustomers.beforePost = [this](db::DataSet&) { qCustomersBeforePost(); };
    qMoves.SetDatabaseName(MainConnectionName);
    qMoves.SetSQL("select m.Idlabel, m.Fullname, m.NUMBERNAME,\nm.QuantityOut,\nm.QuantityReturn,\nm.QuantitySale,\n"
                  "s.DATERETURN\nfrom \nMAGAZIN_GETMOVESBYCUSTOMER(:idschedule,:IdCustomer) m\n"
                  "left outer join label l on l.id = m.idlabel\n"
                  "left outer join MAGAZIN_SCHEDULE s on s.id = l.IDMGN_SCHEDULE");
    qShedule.SetDatabaseName(MainConnectionName);
    qShedule.SetSQL("SELECT \ns.*\nfrom MAGAZIN_SCHEDULE s\nWHERE  s.id = :IdSpr");
    ActiveGrid = grdCustomers;
}

TfrmMagazinOrders::~TfrmMagazinOrders() = default;

void TfrmMagazinOrders::Open(int IdScheduleValue, bool CanCheck, TDateTime Today) {
    IdSchedule = IdScheduleValue;
    loading_ = true;
    struct Done {
        bool& f;
        ~Done() { f = false; }
    } done{loading_};
    qCustomers.ParamByName("IdSpr")->set(IdSchedule);
    qCustomers.open();
    for (const char* f : {"CUSTOMERGROUPS", "CUSTOMERNAME", "QUANTITY", "QUANTITYRESERVE", "ISRESTRICTCHANGE"})
        if (db::Field* field = qCustomers.findField(f)) field->setReadOnly(true);
    if (db::Field* f = qCustomers.findField("QUANTITYNEW")) f->setReadOnly(false);
    qShedule.ParamByName("IdSpr") = db::Value(IdSchedule);
    qShedule.open();
    const bool found = !qShedule.isEmpty();
    const double percent = found ? numberOf(qShedule.findField("PERCENTRETURN")) : 0.0;
    edtMagazineName->setText((found ? Trim(qShedule["FULLNAME"].asString()) : std::string()) + " Процент возврата: " +
                             db::formatNumber("0.##", percent) + "%");
    State.Checked = found && intOf(qShedule.findField("ISCHECKED")) == 1;
    chbIsChecked->setChecked(State.Checked);
    chbIsChecked->setEnabled(CanCheck);
    State.Closed = MagazinIssueClosed(found ? qShedule["DATEDELIVERY"].value() : db::Value(), Today);
    State.Toggled = false;
    qShedule.close();
    applyEditable();
    loading_ = false;
    qCustomersAfterScroll();
}

void TfrmMagazinOrders::applyEditable() {
    const bool editable = State.Editable();
    grdCustomers->setReadOnly(!editable);
    qCustomers.setReadOnly(!editable);
    if (editable)
        if (GridColumn* c = grdCustomers->columnByField("QUANTITYNEW")) grdCustomers->setFocusedColumn(c->index());
}

void TfrmMagazinOrders::EnterGrid(TqxDBGrid* Grid) {
    ActiveGrid = Grid;
    nav->SetDataSource(Grid == grdMoves ? &dsMoves : &dsCustomers);
}

void TfrmMagazinOrders::qCustomersAfterScroll() {
    if (loading_) return;
    const int customer = qCustomers.active() && !qCustomers.isEmpty() ? intOf(qCustomers.findField("IDCUSTOMER")) : 0;
    qMoves.close();
    qMoves.ParamByName("idschedule") = db::Value(IdSchedule);
    qMoves.ParamByName("IdCustomer") = db::Value(customer);
    qMoves.open();
    StatusBar->setPanelText(0, "IdSchedule=" + std::to_string(IdSchedule));
    StatusBar->setPanelText(1, "IdCustomer=" + std::to_string(customer));
}

void TfrmMagazinOrders::qCustomersBeforeEdit() { editStartQuantity_ = numberOf(qCustomers.findField("QUANTITYNEW")); }

void TfrmMagazinOrders::qCustomersBeforePost() {
    db::Field& quantityNew = qCustomers["QUANTITYNEW"];
    const double typed = numberOf(&quantityNew);
    if (typed == editStartQuantity_) return;
    if (intOf(qCustomers.findField("ISRESTRICTCHANGE")) == 1) {
        // A restricted row takes back its order without a word.
        quantityNew.setValue(qCustomers["QUANTITY"].value());
        return;
    }
    // An error reaches the user and the row keeps what was typed.
    ExecStatement(MainConnectionName, "execute procedure MAGAZIN_ChangeORDERQUANTITY(:idschedule,:idcustomer,:quantitynew)",
                  {{"idschedule", db::Value(IdSchedule)},
                   {"idcustomer", db::Value(intOf(qCustomers.findField("IDCUSTOMER")))},
                   {"quantitynew", db::Value(typed)}});
    ++QuantityChanges;
    editStartQuantity_ = typed;
    // The row shows the order as stored now.
    const db::Value stored = SelectOneValue(
        MainConnectionName, "select QUANTITY from MAGAZIN_ORDERCLIENTS where IDSCHEDULE = :S and IDCUSTOMER = :C",
        {{"S", db::Value(IdSchedule)}, {"C", db::Value(intOf(qCustomers.findField("IDCUSTOMER")))}});
    db::Field& quantity = qCustomers["QUANTITY"];
    const bool ro = quantity.readOnly();
    quantity.setReadOnly(false);
    quantity.setValue(stored);
    quantity.setReadOnly(ro);
}

void TfrmMagazinOrders::chbIsCheckedChange() {
    if (loading_) return;
    State.Checked = chbIsChecked->checked();
    State.Toggled = true;
    ExecStatement(MainConnectionName, "update magazin_schedule set isChecked = :isChecked where id = :idschedule",
                  {{"isChecked", db::Value(State.Checked ? 1 : 0)}, {"idschedule", db::Value(IdSchedule)}});
    applyEditable();
}

void TfrmMagazinOrders::navBtnPreview() {
    if (!MainShop || !MainShop->csReport) return;
    TcsReport& report = *MainShop->csReport;
    if (ActiveGrid == grdMoves) {
        ReportVariables().Set("IdLabel", ::Variant(qMoves.active() && !qMoves.isEmpty() ? intOf(qMoves.findField("IDLABEL")) : 0));
        ReportVariables().Set("IdShop", ::Variant(1));
        report.PreviewReport(7);
        return;
    }
    ReportVariables().Set("idschedule", ::Variant(IdSchedule));
    ReportVariables().Set("idCustomer",
                          ::Variant(qCustomers.active() && !qCustomers.isEmpty() ? intOf(qCustomers.findField("IDCUSTOMER")) : 0));
    ReportVariables().Set("IdLabel", ::Variant(0));
    const std::string table =
        ReportVariables().Exists("Tablename") ? Trim(ReportVariables().Get("Tablename").toString()) : std::string();
    if (!table.empty()) {
        const db::Value forms = SelectOneValue(MainConnectionName,
                                               "select REPORTFORMS from DEFINESPRINANYTABLE where tablename = :T",
                                               {{"T", db::Value(table)}});
        const std::string list = forms.isNull() ? std::string() : Trim(forms.asString());
        if (!list.empty()) {
            report.PreviewReports(list);
            return;
        }
    }
    report.PreviewReport(42);
}

void InstallMagazinOrdersWindow() {
    // One window per use, shown in front and freed when it is closed.
    SetAnyTableDetailWindow("MAGAZIN_SCHEDULE", {.Open = [](const TAnyTableDetailRequest& R) {
                                static int opened = 0;
                                auto* w = app().createForm<TfrmMagazinOrders>("frmMagazinOrders" +
                                                                              std::to_string(++opened));
                                w->OnClose = [](Component*, CloseAction& Action) { Action = CloseAction::Free; };
                                w->Open(R.IdSpr, R.CanCheck);
                                w->show();
                            }});
}
