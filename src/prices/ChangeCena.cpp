/*
 * Lists the price revaluation acts of one group and lets the user filter, view, add, edit, post,
 * take back, delete and print them. OpenChangeCena creates the window, and Open must run before it
 * is shown, because it sets the group and the rights key that the queries and buttons depend on.
 * Handlers take the act under the cursor from CurrentId and CurrentStatus, and those that change
 * acts finish in RefreshList, which runs the query again and returns to the same act. The filter
 * dialog only exchanges TChangeCenaFilter values with the window; RefreshList turns them into an
 * SQL condition.
 */
#include "prices/ChangeCena.h"
#include "documents/ReestrSettings.h"
#include "prices/ChangeCenaR.h"
#include "core/data/GenId.h"
#include "core/data/LockedState.h"
#include "core/data/qxSqlConnection.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/db/FieldReaders.h"
#include "core/report/Preview.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopChangeCena.h"
#include "ui/grids/GridPrintHook.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "ui/base/DateEditDays.h"

#include <chrono>
#include <filesystem>

using namespace qx::ui;

namespace {

// Both the load in Open and the save in OnClose build the filter's file name from this path, so
// they meet at the same file. Without a shop or a user it is empty.
std::string changeCenaProfile() {
    return MainShop && MainShop->User ? MainShop->User->ProfilePath : std::string();
}

} // namespace

TfrmChangeCenaFiltr::TfrmChangeCenaFiltr(Component* owner) : TFormKart(owner) {
    setName("frmChangeCenaFiltr");
    setCaption("Установка фильтра");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(440, 200);
    auto label = [this](const char* caption, int top) {
        auto* l = add<Label>("");
        l->setCaption(caption);
        l->setBounds(10, top + 3, 140, 18);
        return l;
    };
    label("Дата документа", 10);
    edtDate1 = add<DateTimeEdit>("edtDate1");
    edtDate1->setBounds(150, 10, 110, 22);
    edtDate2 = add<DateTimeEdit>("edtDate2");
    edtDate2->setBounds(270, 10, 110, 22);
    label("Статус документов", 40);
    cmbStatus = add<ComboBox>("cmbStatus");
    cmbStatus->setStyle(ComboBox::Style::DropDownList);
    // The order carries meaning: positions 0 and 1 equal the stored status values, and the blank
    // third item stands for any status. Prepare and Values both rely on it.
    cmbStatus->setItems({"Черновик", "Закрыт", ""});
    cmbStatus->setBounds(150, 40, 150, 22);
    label("Примечание", 70);
    edtPrim = add<Edit>("edtPrim");
    edtPrim->setHint("Примечание (можно использовать символ %)");
    edtPrim->setBounds(150, 70, 270, 22);
    lblObjects = label("Объекты учета ТМЦ", 100);
    pcObjects = add<TcsPanelFewCode>("pcObjects");
    pcObjects->TableName = "Type_oper";
    pcObjects->SetFieldCode("Code");
    pcObjects->SetFieldName("Name");
    pcObjects->DefaultOrder = "Code";
    pcObjects->setBounds(150, 100, 270, 22);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(220, 160, 95, 28);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(325, 160, 95, 28);
    OkButton = BtnOk1;
}

// Call this before Prepare, which looks at the visibility set here to decide whether the object
// panel receives ids. Hiding the panel also empties it, so no earlier choice stays behind.
void TfrmChangeCenaFiltr::SetGroup(int IdShop, bool ByObjects) {
    // The group id is a number of our own, never typed text.
    pcObjects->SetFilterText("has_row = 1 and Status >= 0 and IdShop = " + std::to_string(IdShop));
    lblObjects->setVisible(ByObjects);
    pcObjects->setVisible(ByObjects);
    if (!ByObjects) pcObjects->SetIdList("");
}

void TfrmChangeCenaFiltr::Prepare(const TChangeCenaFilter& F) {
    SetDayOfEdit(edtDate1, F.DateDoc1);
    SetDayOfEdit(edtDate2, F.DateDoc2);
    // A filter with Status -1 selects index 2, the blank item; Values turns index 2, or no
    // selection at all, back into -1.
    cmbStatus->setItemIndex(F.Status == 0 || F.Status == 1 ? F.Status : 2);
    edtPrim->setText(F.Prim);
    std::string ids;
    // The comma is put in only once something precedes it, so sections 3 and 7 become "3,7" and an
    // empty list stays an empty string.
    for (int id : F.Sections) ids += (ids.empty() ? "" : ",") + std::to_string(id);
    pcObjects->SetIdList(pcObjects->visible() ? ids : std::string());
}

// The reverse of Prepare. With the object panel hidden, Sections keeps its default, so a group
// without accounting objects is not filtered by them.
TChangeCenaFilter TfrmChangeCenaFiltr::Values() const {
    TChangeCenaFilter f;
    f.DateDoc1 = DayOfEdit(edtDate1);
    f.DateDoc2 = DayOfEdit(edtDate2);
    const int s = cmbStatus->itemIndex();
    f.Status = s == 0 || s == 1 ? s : -1;
    f.Prim = Trim(edtPrim->text());
    if (pcObjects->visible()) f.Sections = pcObjects->Ids();
    return f;
}

TfrmChangeCena::TfrmChangeCena(Component* owner) : Form(owner) {
    setName("frmChangeCena");
    setCaption("Переоценка");
    setBounds(0, 0, 900, 560);
    setHelpContext(*this, 302);
    qActs.SetDatabaseName(MainConnectionName);
    dsActs.setDataSet(&qActs);
    tbNavigator = add<ToolBar>("TDBNavigator1");
    tbNavigator->setAlign(Align::Top);
    tbNavigator->setShowCaptions(true);
    auto button = [this](const char* name, const char* caption, std::function<void()> fn) {
        ToolButton* b = tbNavigator->addButton(name, caption);
        // The handler holds its own copy of fn, since the parameter is gone by the time the button
        // is clicked.
        b->OnClick = [fn](Component*) { fn(); };
        return b;
    };
    nbFilter = button("nbFilter1", "Фильтр", [this] { FilterClick(); });
    nbFilterOff = button("nbFilterOff1", "Снять фильтр", [this] { FilterOffClick(); });
    nbInsert = button("nbInsert1", "Добавить", [this] { InsertClick(); });
    nbEdit = button("nbEdit1", "Изменить", [this] { EditClick(); });
    nbDelete = button("nbDelete1", "Удалить", [this] { DeleteClick(); });
    nbPrint = button("nbPrint1", "Печать", [this] {
        if (nbPrint->enabled() && GridPrintHooks().Print) GridPrintHooks().Print(*grdActs, caption());
    });
    nbPreview = button("nbPreview1", "Просмотр", [this] { PreviewReport(2); });
    nbRefresh = button("nbRefresh1", "Обновить", [this] { RefreshList(); });
    nbExit = button("nbExit1", "Выход", [this] { close(); });
    grdActs = add<TqxDBGrid>("grdActs");
    grdActs->setAlign(Align::Client);
    grdActs->SetReadOnly(true);
    grdActs->FieldIDName = "ID";
    grdActs->setDataSource(&dsActs);
    grdActs->OnDblClick = [this](Component*) { ViewClick(); };
    lblPrim = add<Label>("lblPrim");
    lblPrim->setAlign(Align::Bottom);
    lblPrim->setHeight(20);
    // Keeps the remark of the act under the cursor in the label below the grid. A closed or empty
    // list and a null remark all clear it, so the text of a previous act does not linger.
    qActs.afterScroll = [this](qx::db::DataSet&) {
        const qx::db::Field* f = qActs.active() && !qActs.isEmpty() ? qActs.findField("PRIM") : nullptr;
        lblPrim->setCaption(f && !f->isNull() ? f->asString() : std::string());
    };
    // Works on the row being drawn, not on the cursor's row: dataRow maps the grid row to a data
    // row. A negative row or an unknown field leaves the text as the grid made it.
    grdActs->OnGetCellText = [this](const GridColumn& c, int row, std::string& text) {
        const std::string& f = c.fieldName();
        const int d = grdActs->dataRow(row), fi = qActs.fieldIndex(f);
        if (d < 0 || fi < 0) return;
        const qx::db::Value v = qActs.displayValue(d, fi);
        // Only drafts are named; other statuses show blank. A null status reads as 0 and therefore
        // shows as a draft too.
        if (f == "STATUS") text = v.asIntOr(0) == 0 ? "Черновик" : "";
        else if (f.rfind("SUMMA_", 0) == 0) text = v.isEmpty() || v.asDouble() == 0 ? "" : Currency::fromDouble(v.asDouble()).toFixed(2);
    };
    ppp = make<PopupMenu>("ppp");
    itemStatus = ppp->add("Изменить статус", textToShortCut("Ctrl+Enter"), [this](Component*) { StatusClick(); });
    itemStatus->setName("itemStatus");
    itemView = ppp->add("Просмотр документа", textToShortCut("Enter"), [this](Component*) { ViewClick(); });
    itemView->setName("itemView");
    grdActs->setPopupMenu(ppp);
    OnClose = [this](Component*, CloseAction& Action) {
        // The user's layout of the list when the program keeps layouts; a
        // layout that cannot be stored never keeps the window open.
        try {
            grdActs->SaveLayoutOfUser();
        } catch (const std::exception& e) {
            LogSwallowedError("the save of the revaluation register's layout: " + std::string(e.what()));
        }
        // The filter values are kept for the group's next opening.
        if (MainShop && MainShop->Service<TReestrSettings>().RememberFiltrOnReestr) {
            const std::string file = ChangeCenaFilterFile(changeCenaProfile(), IdShop);
            std::error_code ec;
            // The old file goes first, so closing with the filter off leaves nothing to load and
            // the next Open falls back to its default. With ec the removal does not throw, hence
            // the check below for a file that is still there; in that case the new values are not
            // written.
            std::filesystem::remove(file, ec);
            if (std::filesystem::exists(file)) ShowInfo("Ошибка при удалении файла '" + file + "'");
            else if (FilterOn) SaveChangeCenaFilter(file, Filter);
        }
        Action = CloseAction::Free;
    };
}

// Without a shop or a signed-in user every right counts as missing.
bool TfrmChangeCena::has(int Right) const {
    return MainShop && MainShop->User && MainShop->User->HasRight(RightsKey, Right);
}

// Gives 0 when there is no current row; callers treat that as nothing selected.
int TfrmChangeCena::CurrentId() const {
    return qActs.active() && !qActs.isEmpty() ? qx::db::intOf(qActs, "ID") : 0;
}

// Gives -1 for no row, because 0 means draft and would let an empty list pass the draft checks.
int TfrmChangeCena::CurrentStatus() const {
    return qActs.active() && !qActs.isEmpty() ? qx::db::intOf(qActs, "STATUS") : -1;
}

// The order matters here: the group is read first because kindCena_ decides on the object column,
// the rights key is set before has() is asked, and the filter is ready before the first
// RefreshList.
void TfrmChangeCena::Open(int Group, int Rights) {
    IdShop = Group;
    RightsKey = Rights;
    if (MainShop) {
        Shops g;
        MainShop->ReadShops(IdShop, g);
        groupName_ = g.Name;
        kindCena_ = g.KindCena;
    }
    nbDelete->setEnabled(has(3));
    nbInsert->setEnabled(has(2));
    nbEdit->setEnabled(has(1));
    nbDelete->setVisible(true);
    // Print and export need right 24 only where the enterprise asks so.
    const bool printAllowed = !(MainShop && MainShop->UseRightsOnPrint) || has(24);
    // The enabled state doubles as the permission: the print handler and PreviewReport test it
    // again, which also holds the report hot keys to it.
    nbPrint->setEnabled(printAllowed);
    nbPreview->setEnabled(printAllowed);
    grdActs->clearColumns();
    for (auto [field, title, width] : std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"DATEDOC", "Дата", 70},
             {"NDOC", "№ док-та", 70},
             {"COUNTROW", "Строк", 70},
             {"SUMMA_WAS", "Сумма было", 70},
             {"SUMMA_NOW", "Сумма стало", 70},
             {"SUMMA_NACENKA", "Наценка", 70},
             {"SUMMA_UCENKA", "Уценка", 70},
             {"STATUS", "Статус", 70},
             {"PRIM", "Примечание", 170}})
        grdActs->addColumn(field, title, width);
    // The same condition shows the object panel in the filter dialog, so the column and the filter
    // appear together.
    if (kindCena_ > 0) grdActs->addColumn("TYPE_OPER_NAME", "Объект учета ТМЦ", 150);
    // Comes after the last addColumn, so the user's layout meets the complete set of columns, the
    // optional one included.
    grdActs->LoadLayoutOfUser();
    // The starting filter: the remembered values, else documents from the
    // enterprise's filter date.
    Filter = TChangeCenaFilter();
    FilterOn = MainShop && MainShop->Service<TReestrSettings>().RememberFiltrOnReestr &&
               LoadChangeCenaFilter(ChangeCenaFilterFile(changeCenaProfile(), IdShop), Filter);
    if (!FilterOn) {
        Filter.DateDoc1 = MainShop ? MainShop->DateFiltrDoc.datePart() : TDateTime();
        FilterOn = true;
    }
    RefreshList();
    // The list is sorted by date and then Id, so the window opens on the latest act.
    qActs.last();
    if (MainShop) {
        TReportHotKeyHost host;
        // Hot keys pass the report id as text; text that does not start with a number becomes 0.
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
        host.DataSet = &qActs;
        AddReportHotKeys(*MainShop, ppp, "", 2, false, host);
    }
}

// The report gets the current act and group as variables and the open list as its data. With an
// empty list IdDoc is 0.
void TfrmChangeCena::PreviewReport(int IdReport) {
    if (!nbPreview->enabled()) return;
    const std::map<std::string, std::string> vars = {{"IdDoc", std::to_string(CurrentId())},
                                                     {"IdShop", std::to_string(IdShop)}};
    if (qx::report::ListReportPreview()) qx::report::ListReportPreview()(IdReport, vars, &qActs);
    else ShowInfo("Отчеты в этой версии программы не подключены");
}

void TfrmChangeCena::RefreshList() {
    // Has to be read before the query is closed, since CurrentId gives 0 for an inactive one.
    const int id = CurrentId();
    const TSqlCondition c = FilterOn ? ChangeCenaFilterCondition(Filter, MainShop ? MainShop->LikeSymbol : "%")
                                     : TSqlCondition{};
    if (qActs.active()) qActs.close();
    // The outer join keeps acts that have no accounting object. The group and the filter's values
    // are bound as parameters after the text is set, and Id in the sort gives acts of the same day
    // a fixed order.
    qActs.SetSqlText("SELECT ChangeCena_H.*, Type_oper.Name AS Type_Oper_name\nFROM ChangeCena_H\n"
                     "\t\tLEFT OUTER JOIN Type_oper ON ChangeCena_H.IdTypeSection = Type_oper.Id\n"
                     "WHERE ChangeCena_H.IdShop = :IdShop" +
                     (c.Empty() ? std::string() : " AND " + c.Text) + "\nORDER BY ChangeCena_H.DateDoc, ChangeCena_H.Id");
    qActs.params().set("IdShop", qx::db::Value(IdShop));
    c.ApplyTo(qActs.params());
    qActs.open();
    // If the act was deleted or no longer fits the filter, nothing is found and the cursor stays
    // where opening the query left it.
    if (id > 0) qActs.locate("ID", qx::db::Value(id));
    // A filter whose values are all blank gives an empty condition and counts as none, so there is
    // nothing to switch off.
    nbFilterOff->setEnabled(FilterOn && !c.Empty());
    setCaptionByFilter();
}

void TfrmChangeCena::setCaptionByFilter() {
    std::string c = "Переоценка. Группа объектов учета ТМЦ: <" + groupName_ + ">.";
    const std::string f = FilterOn ? ChangeCenaFilterCaption(Filter) : std::string();
    if (!f.empty()) c += " Установлен фильтр: " + f;
    setCaption(c);
}

// Toggles the act: a draft is posted, any other status is taken back to draft. The rights 4, 17
// and 18 are weighed against the current status before anything is changed.
void TfrmChangeCena::StatusClick() {
    const int id = CurrentId(), status = CurrentStatus();
    if (id <= 0 || !MainShop || !MainShop->ShopChangeCena) return;
    if (!ChangeCenaStatusAllowed(status, has(4), has(17), has(18))) {
        ShowInfo("Уточните свои права у администратора");
        return;
    }
    TShopChangeCena& acts = *MainShop->ShopChangeCena;
    std::string error;
    bool done = false;
    if (status == 0) {
        // The check applies only to groups with kindCena_ 0. When it refuses, the act stays a
        // draft and the list is not queried again.
        if (kindCena_ == 0 && !acts.CheckBeforeFinal(id)) return;
        done = acts.SetStatusFinal(id, error);
    } else {
        done = acts.SetStatusDraft(id, error);
        // After a successful return to draft, KeptPrices names the items whose prices were left
        // alone; items 5 and 8 are shown as "5, 8".
        if (done && !acts.KeptPrices.empty()) {
            std::string items;
            for (int item : acts.KeptPrices) items += (items.empty() ? "" : ", ") + std::to_string(item);
            ShowInfo("Цены товаров, измененные после акта, оставлены (Id): " + items);
        }
    }
    if (!done) ShowError("Ошибка при изменении статуса документа: " + error);
    // Runs after a failure as well, so the list shows the status now in the database.
    RefreshList();
}

// The tests on the list's row only spare the user a needless question; the status that decides is
// the one read again under the lock inside the transaction.
void TfrmChangeCena::DeleteClick() {
    const int id = CurrentId();
    if (id <= 0 || !nbDelete->enabled() || !MainShop || !MainShop->ShopChangeCena) return;
    if (CurrentStatus() != 0) {
        ShowWarning("Удалять можно только документ со статусом <Черновик>");
        return;
    }
    if (!AskQuestion("Переоценка", "Удалить документ переоценки?")) return;
    try {
        // Rows, log and header together, from a draft only: the list's
        // status may be older than a posting on another workstation, whose
        // rows are what taking it back restores the old prices from.
        TqxSqlConnection& conn = MainShop->Connection();
        OwnGlobalTransaction unit(conn);
        const TSelectedRows h = RequireLockedState(
            conn, {.Table = "ChangeCena_H",
                   .KeyColumn = "Id",
                   .Key = qx::db::Value(id),
                   .Columns = "NDoc, DateDoc, Prim, Status",
                   .Allows = [](const TSelectedRows& R) { return !R.Empty() && R.First("STATUS").asIntOr(0) == 0; },
                   .Refusal = "Удалять можно только документ со статусом <Черновик>",
                   .Busy = {}});
        // The rows go first and the header last. The log entry between them takes the number, date
        // and remark from h, which was read before anything was deleted.
        MainShop->ShopChangeCena->DeleteRows(id);
        if (MainShop->User && !h.Empty())
            MainShop->User->WriteDocAction(
                302, id, 3, "CHANGECENA_H",
                "Акт переоценки " + (h.Field(0, "NDOC").isEmpty() ? std::string() : h.Field(0, "NDOC").asString()) + " от " +
                    FormatDateTime("dd.mm.yyyy", h.Field(0, "DATEDOC").isEmpty() ? TDateTime() : h.Field(0, "DATEDOC").asDateTime()) +
                    " (" + (h.Field(0, "PRIM").isEmpty() ? std::string() : h.Field(0, "PRIM").asString()) + ")",
                0);
        ExecStatement(MainConnectionName, "DELETE FROM ChangeCena_H WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
        // Reached only when every step succeeded; an exception on the way skips it and shows its
        // message instead.
        unit.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    RefreshList();
}

namespace {

// Mode is 0 to view, 1 for a new act and 2 to edit. The fields must be set before showModal, and
// the form is freed on return.
bool showAct(int IdAct, int IdShop, int Mode) {
    auto f = makeForm<TfrmChangeCena_R>(nullptr);
    f->IdAct = IdAct;
    f->IdShop = IdShop;
    f->Mode = Mode;
    return f->showModal() == mr::Ok;
}

} // namespace

// New acts need revaluation switched on in the system's settings and a group with kindCena_ 0;
// otherwise a warning explains the refusal.
void TfrmChangeCena::InsertClick() {
    if (!MainShop || !nbInsert->enabled()) return;
    if (!MainShop->UseRevaluation) {
        ShowWarning("В Общих параметрах системы отключена возможность работать с переоценками (раздел \"ПЕРЕОЦЕНКА\", "
                    "Параметр \"Использовать переоценки (учетные цены)\")");
        return;
    }
    if (kindCena_ != 0) {
        ShowWarning("Для ГОМУ " + groupName_ + " ведется учет без переоценок! ");
        return;
    }
    // The Id is taken before the dialog opens, so the new act can be found in the list afterwards.
    // If the dialog stored nothing, locate finds no row.
    const int id = MainShop->idGenerator().NextId("ChangeCena_H");
    showAct(id, IdShop, 1);
    RefreshList();
    qActs.locate("ID", qx::db::Value(id));
}

void TfrmChangeCena::EditClick() {
    const int id = CurrentId();
    if (id <= 0 || !nbEdit->enabled()) return;
    if (CurrentStatus() != 0) {
        ShowInfo("Редактировать можно только документы в статусе <Черновик>");
        return;
    }
    showAct(id, IdShop, 2);
    // The list is queried again whatever the dialog's result was.
    RefreshList();
}

// Needs no right and accepts any status, so posted acts can be opened too; mode 0 changes nothing
// in the list, hence no refresh.
void TfrmChangeCena::ViewClick() {
    const int id = CurrentId();
    if (id > 0) showAct(id, IdShop, 0);
}

void TfrmChangeCena::FilterClick() {
    auto d = makeForm<TfrmChangeCenaFiltr>(nullptr);
    // SetGroup precedes Prepare because Prepare depends on the panel's visibility. Cancelling
    // leaves both the filter and the list as they were.
    d->SetGroup(IdShop, kindCena_ > 0);
    d->Prepare(Filter);
    if (d->showModal() != mr::Ok) return;
    Filter = d->Values();
    FilterOn = true;
    RefreshList();
}

void TfrmChangeCena::FilterOffClick() {
    // Clearing the values as well as the flag makes the dialog open blank next time.
    Filter = TChangeCenaFilter();
    FilterOn = false;
    RefreshList();
}

// A group of 0 or less means the user is asked to choose one; declining opens nothing.
void OpenChangeCena(int IdShop, int RightsKey) {
    TShop* shop = MainShop;
    if (!shop) return;
    if (IdShop <= 0) {
        if (!shop->SelectShop()) return;
        IdShop = shop->CurrentIdShop;
    }
    for (Form* f : app().forms())
        if (auto* w = dynamic_cast<TfrmChangeCena*>(f); w && w->visible()) w->close();
    auto* w = app().createForm<TfrmChangeCena>("frmChangeCena");
    w->Open(IdShop, RightsKey);
    w->show();
}
