// Checks and devices of the document form: red stock, the cash drawer and a
// substitute user.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "core/data/ModifySettingU.h"
#include "documents/DocRedKolCheck.h"
#include "documents/DocTerminalRows.h"
#include "documents/ShopDoc.h"
#include "goods/LabelPriceGroups.h"
#include "platform/db/LocalDatabase.h"
#include "core/data/IdList.h"
#include "core/data/SelectRows.h"
#include "core/data/CommonSql.h"
#include "documents/csDocument.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "users/User.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"

#include <memory>
#include <string>

namespace {

// The highest row number of the document's rows, after rows were appended
// by a service: the next rows typed or chosen are numbered after it.
int docChecksLastNRow(TcsDocument& Document) {
    // Without a local table, or before it has a name, there is nothing to query, so the counter
    // the document already holds is returned unchanged.
    qx::db::LocalTable* t = Document.LocalTable();
    if (!t || Document.LocalTableName.empty()) return Document.LastNRow;
    // The query reads the stored rows, not the form's cursor, so a filter on the grid or the
    // current position has no effect. MAX over no rows is null, which becomes 0.
    const qx::db::Value v = t->database().selectValue("SELECT MAX(NRow) FROM \"" + Document.LocalTableName + "\"");
    return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

} // namespace

// Returns the number of rows found red. 0 also stands for a check that could not start or that
// failed, so a caller cannot read it as proof that the stock is sufficient.
int TfrmDoc::itemCheckRedKolClick() {
    // The pause lifts the fragment filter for the whole method, so rows hidden by it are checked
    // too. Its destructor puts the filter back on every return path, which is why the object must
    // stay a named local.
    const RowsFilterPause allRows = pauseRowsFilter();
    if (!Document || !canEditRows() || Move.Id <= 0) return 0;
    TShop& shop = Document->Shop();
    int idSection = 0;
    // The section comes from the header field of one side: IdSpr1 when VidDocIndex is 0, IdSpr2
    // otherwise. A closed or absent header leaves it 0.
    if (qx::db::DataSet* h = datMain.dataSet(); h && h->active())
        idSection = qx::db::intOf(*h, State.VidDocIndex == 0 ? "IdSpr1" : "IdSpr2");
    const std::string symbol = shop.SymbolInGrid ? shop.SymbolInGrid->GetInsSymbol() : TSymbolInGrid().GetInsSymbol();
    int red = 0;
    {
        // The inner block limits the life of the wait message: it is gone before the rows are
        // refreshed and the result is shown.
        std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Проверка документа");
        try {
            red = CheckRedKolRows(shop, *Document->LocalTable(), Move, Document->IdDocument, idSection, symbol,
                                  [&](int n) {
                                      if (wait) wait->ShowMessage("Проверка документа: " + std::to_string(n));
                                  });
        } catch (const std::exception& e) {
            // The wait message is closed first so that it does not stay up beside the error
            // report.
            wait.reset();
            ReportError(className(), "CheckRedkolInDoc", std::string("Проверка документа на отрицательные остатки. ") + e.what(),
                        true);
            // The grid is refreshed after a failure as well, so it shows the local table as the
            // interrupted check left it.
            RefreshRows(true);
            return 0;
        }
    }
    RefreshRows(true);
    if (red > 0)
        ShowInfo("Внимание!!! Найдено " + std::to_string(red) + " позиций с отрицательным количеством. \rПроверьте документ");
    return red;
}

namespace {

// One rule serves both the menu item and its click, so the two cannot disagree. The tests run left
// to right: Shop.User is checked before it is used, and the register is asked only when the
// document kind and the user's right already allow the drawer.
bool docFormDrawerAllowed(const TShop& Shop, const Moves& Move, const TDocFormDevices& Devices) {
    return Move.IsKKM >= 1 && Shop.User && Shop.User->HasRight(345, 346) && Devices.RegisterConnected();
}

} // namespace

void TfrmDoc::showOpenBoxItem() {
    const bool on = Document && docFormDrawerAllowed(Document->Shop(), Move, Devices());
    itemOpenBox->setVisible(on);
    itemOpenBox->setEnabled(on);
}

bool TfrmDoc::itemOpenBoxClick() {
    if (!Document) return false;
    TDocFormDevices devices = Devices();
    // The rule is tested again at the click, because the user's rights or the register may have
    // changed since the item was last shown.
    if (!docFormDrawerAllowed(Document->Shop(), Move, devices)) return false;
    return devices.OpenDrawer();
}

// Works as a toggle on IsTimeUser: a running substitute is logged out, otherwise a login is tried.
// The flag is set only after the login succeeded.
void TfrmDoc::itemTempUserClick() {
    if (!Document || !Document->Shop().User) return;
    TUser& user = *Document->Shop().User;
    if (IsTimeUser) {
        user.LogoutTempUser();
        SetIsTimeUser(false);
    } else if (user.LoginTempUser()) {
        SetIsTimeUser(true);
    } else {
        // A refused login leaves no substitute behind.
        user.LogoutTempUser();
    }
}

void TfrmDoc::SetIsTimeUser(bool Value) {
    IsTimeUser = Value;
    // The label depends on the substitute really being there, not on Value alone. With Value true
    // and TempUser() null the flag is set, yet the caption is empty and the label hidden.
    const TUser* temp = Value && Document && Document->Shop().User ? Document->Shop().User->TempUser() : nullptr;
    lblTempUser->setCaption(temp ? "Дополнительные права: " + temp->UserName : std::string());
    lblTempUser->setVisible(temp != nullptr);
}

void TfrmDoc::showLinkToTerminalItem() {
    bool show = canEditRows();
    // Document is used only after canEditRows() said yes, so that test has to come first. Without
    // a settings object the item follows the edit right alone; the default passed for the setting
    // is true.
    if (show && Document->Shop().csCommonSetting)
        show = Document->Shop().csCommonSetting->ReadBool("ДОКУМЕНТ", "ShowLinkToTerminalMenu", true,
                                                          "Показывать пункт меню связи с терминалом сбора данных");
    itemLinkToTerminal->setEnabled(canEditRows());
    itemLinkToTerminal->setVisible(show);
}

int TfrmDoc::itemLinkToTerminalClick() {
    if (!Document || !canEditRows()) return 0;
    // The load needs both permissions, quantity and sum by row. Each is refused with its own
    // warning before any row is touched.
    if (!State.IsKolEditedByRow) {
        ShowWarning("Запрещено менять количество по строкам в документе");
        return 0;
    }
    if (!State.IsSummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return 0;
    }
    int idSection = 0;
    if (qx::db::DataSet* h = datMain.dataSet(); h && h->active())
        idSection = qx::db::intOf(*h, State.VidDocIndex == 0 ? "IdSpr1" : "IdSpr2");
    int taken = 0;
    try {
        // If a later step in this block throws, taken keeps its count, so the caller still learns
        // that rows were loaded.
        taken = FillLabelFromTerminalData(ShopDocOf(Document->Shop()), *Document->LocalTable(), Move, idSection,
                                          FieldCenaInDoc());
        if (taken > 0) Document->RecalcNalogByRowInLocal();
        // Both counters are set together from the table. If the highest NRow is 8 after the load,
        // the document and the form's totals both continue from 8.
        Document->LastNRow = State.Totals.LastNRow = docChecksLastNRow(*Document);
    } catch (const std::exception& e) {
        ReportError(className(), "itemLinkToTerminalClick", e.what(), true);
    }
    RefreshRows(true);
    return taken;
}

void TfrmDoc::scannerAcceptAfter(const std::vector<std::pair<int, double>>& Added) {
    if (!Document || !Document->LocalTable()) return;
    try {
        if (!Added.empty()) {
            // The scanned pairs are put into an in-memory dataset with the two fields IdLabel and
            // Kol, the form in which FillLabelFromDataSet takes them. Pairs are not merged here:
            // the same item scanned twice gives two records.
            qx::db::ClientDataSet scanned;
            scanned.addFieldDef("IdLabel", qx::db::FieldType::Integer);
            scanned.addFieldDef("Kol", qx::db::FieldType::Float);
            scanned.createDataSet();
            for (const auto& [idLabel, kol] : Added) {
                scanned.append();
                scanned["IdLabel"].setAsInteger(idLabel);
                scanned["Kol"].setAsFloat(kol);
                scanned.post();
            }
            FillLabelFromDataSet(ShopDocOf(Document->Shop()), *Document->LocalTable(), scanned, Move, FieldCenaInDoc());
            Document->LastNRow = State.Totals.LastNRow = docChecksLastNRow(*Document);
        }
        // This runs for an empty list too, so accepting the scanner without new pairs still
        // recalculates the rows.
        Document->RecalcNalogByRowInLocal();
    } catch (const std::exception& e) {
        ReportError(className(), "itemScannerAcceptClick", e.what(), true);
    }
    RefreshRows(true);
}

void TfrmDoc::showPriceGroupItems() {
    // A read-only view works on the server's rows of the document.
    const TShop* shop = Document ? &Document->Shop() : MainShop;
    const bool on = shop && shop->UsePriceGroups && shop->User && shop->User->HasRight(304, 1);
    // The visibility of miPriceGroups doubles as the permission: both click handlers below refuse
    // to run while it is hidden.
    for (qx::ui::MenuItem* i : {miPriceGroups, miUnionInPriceGroups, miUnUnionInPriceGroups}) i->setVisible(on);
}

std::string TfrmDoc::GetMarkedLabelIds() {
    const RowsFilterPause allRows = pauseRowsFilter();
    if (viewMarking()) {
        // The marked rows are Doc rows of the saved document.
        IdList ids;
        std::string marked;
        for (const std::string& m : ViewMarks->Marks()) marked += m + ",";
        const TSqlCondition where = SQLWhereFromCommaString(marked, "Doc.Id");
        // With no marks there is no condition to put after WHERE, so the method returns an empty
        // list instead of building the query.
        if (where.Empty()) return {};
        for (const auto& r : SelectRows(MainShop->DatabaseName(), "SELECT IdLabel FROM Doc WHERE " + where.Text +
                                                                       " ORDER BY IdLabel",
                                        where.Params)
                                 .Rows)
            ids.Add(qx::db::intOf(r[0]));
        return ids.Joined();
    }
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    if (!t || !t->active() || Document->LocalTableName.empty()) return {};
    // A row still being edited may hold a mark that is not stored yet. Posting it lets the second
    // table object below read that mark.
    if (t->state() == qx::db::DataSetState::Edit || t->state() == qx::db::DataSetState::Insert) t->post();
    IdList ids;
    // A separate table object walks the rows, so the form's cursor does not move and its filter
    // does not hide marks.
    qx::db::LocalTable rows(t->database(), Document->LocalTableName);
    rows.open();
    for (rows.first(); !rows.eof(); rows.next())
        if (!rows["Ins"].asString().empty()) ids.Add(qx::db::intOf(rows, "IdLabel"));
    return ids.Joined();
}

void TfrmDoc::SetPriceGroupInRows(int IdPriceGroup) {
    const RowsFilterPause allRows = pauseRowsFilter();
    if (viewMarking()) {
        // The read-only rows are read again where they were.
        RefreshRows(true);
        return;
    }
    qx::db::LocalTable* t = Document ? Document->LocalTable() : nullptr;
    // A local table without the IdPriceGroup column has nothing to update, and the rows stay as
    // they are.
    if (!t || !t->active() || !t->findField("IdPriceGroup")) return;
    qx::db::Params p;
    p.set("G", qx::db::Value(IdPriceGroup));
    p.set("Ins", qx::db::Value(std::string()));
    t->database().execute("UPDATE \"" + Document->LocalTableName + "\" SET IdPriceGroup = :G WHERE Ins <> :Ins", p);
    // The UPDATE went to the database past the open dataset, so the rows must be read again to
    // show the new group.
    RefreshRows(true);
}

namespace {

std::vector<int> docFormPriceGroupIds(const std::string& Joined) {
    std::vector<int> ids;
    for (int64_t id : IdList::Parse(Joined)) ids.push_back(int(id));
    return ids;
}

} // namespace

bool TfrmDoc::miUnionInPriceGroupsClick() {
    if ((!Document && !viewMarking()) || !miPriceGroups->visible()) return false;
    const std::vector<int> ids = docFormPriceGroupIds(GetMarkedLabelIds());
    if (ids.empty()) return false;
    // Without a Document the guard above has let only the marking view through, and that view
    // works with MainShop.
    TLabelPriceGroups groups(Document ? Document->Shop() : *MainShop);
    const int group = groups.Join(ids);
    if (group <= 0) {
        if (!groups.LastError.empty()) ShowError(groups.LastError);
        return false;
    }
    // The rows get the group only after Join returned a positive id, so a failed union leaves them
    // unchanged.
    SetPriceGroupInRows(group);
    return true;
}

bool TfrmDoc::miUnUnionInPriceGroupsClick() {
    if ((!Document && !viewMarking()) || !miPriceGroups->visible()) return false;
    const std::vector<int> ids = docFormPriceGroupIds(GetMarkedLabelIds());
    if (ids.empty()) return false;
    // The question comes after the check for marked rows, so the user is not asked about an empty
    // choice.
    if (ShowQuest("Удалить информацию о принадлежности к ценовой группе в отмеченных записях?") != qx::ui::mr::Ok)
        return false;
    TLabelPriceGroups groups(Document ? Document->Shop() : *MainShop);
    if (!groups.Clear(ids)) {
        if (!groups.LastError.empty()) ShowError(groups.LastError);
        return false;
    }
    // Group 0 in the rows means no group; it is written only after Clear succeeded.
    SetPriceGroupInRows(0);
    return true;
}
