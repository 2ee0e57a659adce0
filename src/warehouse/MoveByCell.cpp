#include "warehouse/MoveByCell.h"

#include "ui/base/qxInsertRecord.h"

#include "core/data/ReadQuery.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/LockedState.h"
#include "core/data/ModifySettingU.h"
#include "documents/DocFields.h"
#include "documents/ReestrNavigator.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "reports/PreviewListReport.h"
#include "stock/ShopKartByCell.h"
#include "trade/forms/ReportHotKeys.h"
#include "trade/core/Shop.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "warehouse/MoveByCellForm.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace ui = qx::ui;
namespace db = qx::db;

namespace {

struct PlaceRow {
    std::string TypeMove;
    int IdRowDocMove = 0, IdLabel = 0, IdPart = 0, IdStellage = 0, IdCell = 0;
    double Kol = 0;
};

std::vector<PlaceRow> placeRows(TqxSqlConnection& Conn, const char* Table, int IdDoc) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(std::string("SELECT * FROM ") + Table + " WHERE IdDocMove = :IdDoc ORDER BY IdRowDocMove, TypeMove");
    q.ParamByName("IdDoc") = IdDoc;
    std::vector<PlaceRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.push_back({Trim(db::textOf(q, "TYPEMOVE")), db::intOf(q, "IDROWDOCMOVE"), db::intOf(q, "IDLABEL"),
                        db::intOf(q, "IDPARTSECTION"), db::intOf(q, "IDSTELLAGE"), db::intOf(q, "IDCELL"),
                        db::floatOf(q, "KOL")});
    q.close();
    return rows;
}

void exec(TqxSqlConnection& Conn, const std::string& Sql, const std::vector<std::pair<const char*, db::Value>>& P) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : P) q.ParamByName(name) = value;
    q.ExecSQL();
}

const char* const kDeletedElsewhere = "Документ был удален с другой рабочей станции";
const char* const kChangedElsewhere = "Документ изменен на другой рабочей станции";

} // namespace

void RequireMoveByCellDraft(TqxSqlConnection& Conn, int IdDoc) {
    const TSelectedRows r = RequireLockedState(Conn, {.Table = "MoveByCell", .KeyColumn = "Id", .Key = db::Value(IdDoc),
                                                      .Columns = "Status", .Allows = {}, .Refusal = kDeletedElsewhere,
                                                      .Busy = {}});
    if (db::intOf(r.Rows.at(0).at(0)) != 0) throw TStateRefused(kChangedElsewhere);
}

bool TShopMoveByCell::ChangeStatus(int IdDoc, int ShownStatus, std::string& ErrorText) {
    ErrorText.clear();
    if (ShownStatus == 2) {
        ErrorText = "Закрытые документы не обрабатываются";
        return false;
    }
    TqxSqlConnection& conn = shop_.Connection();
    try {
        OwnGlobalTransaction tx(conn);
        TcsViewQuery status;
        status.SetSQLConnection(&conn);
        status.SetSQL("UPDATE MoveByCell SET Status = :New WHERE Id = :Id AND Status = :Old");
        status.ParamByName("New") = ShownStatus == 0 ? 1 : 0;
        status.ParamByName("Id") = IdDoc;
        status.ParamByName("Old") = ShownStatus;
        if (status.ExecSQL() != 1) {
            const TSelectedRows r = SelectRows(shop_.DatabaseName(), "SELECT Status FROM MoveByCell WHERE Id = :Id",
                                               {{"Id", db::Value(IdDoc)}});
            ErrorText = r.Empty() ? kDeletedElsewhere : kChangedElsewhere;
            return false;
        }
        const int section = int(SelectRows(shop_.DatabaseName(), "SELECT IdSection FROM MoveByCell WHERE Id = :Id",
                                           {{"Id", db::Value(IdDoc)}})
                                    .Rows.at(0)
                                    .at(0)
                                    .asInt64());
        TShopKartByCell cells(conn);
        auto apply = [&](const PlaceRow& r, int Sign) {
            const double kol = (r.TypeMove == "+" ? r.Kol : -r.Kol) * Sign;
            if (!cells.AddKolTek(section, r.IdLabel, r.IdPart, r.IdStellage, r.IdCell, kol))
                throw std::runtime_error(cells.LastError);
        };
        if (ShownStatus == 0) {
            const std::vector<PlaceRow> temp = placeRows(conn, "TempKartByCell", IdDoc);
            if (temp.empty()) {
                // A requirement made by packing has its rows in DocByCell already:
                // posting applies them.
                for (const PlaceRow& r : placeRows(conn, "DocByCell", IdDoc)) apply(r, 1);
            }
            for (const PlaceRow& r : temp) {
                exec(conn,
                     "INSERT INTO DocByCell (Id, TypeMove, IdDocMove, IdRowDocMove, IdLabel, IdSection, IdPartSection, "
                     "IdStellage, IdCell, Kol) VALUES (GEN_ID(DocByCell, 1), :TypeMove, :IdDocMove, :IdRowDocMove, "
                     ":IdLabel, :IdSection, :IdPartSection, :IdStellage, :IdCell, :Kol)",
                     {{"TypeMove", db::Value(r.TypeMove)}, {"IdDocMove", db::Value(IdDoc)},
                      {"IdRowDocMove", db::Value(r.IdRowDocMove)}, {"IdLabel", db::Value(r.IdLabel)},
                      {"IdSection", db::Value(section)}, {"IdPartSection", db::Value(r.IdPart)},
                      {"IdStellage", db::Value(r.IdStellage)}, {"IdCell", db::Value(r.IdCell)},
                      {"Kol", db::Value(r.Kol)}});
                apply(r, 1);
            }
            exec(conn, "DELETE FROM TempKartByCell WHERE IdDocMove = :Id", {{"Id", db::Value(IdDoc)}});
        } else {
            for (const PlaceRow& r : placeRows(conn, "DocByCell", IdDoc)) {
                exec(conn,
                     "INSERT INTO TempKartByCell (IdMachine, TypeMove, IdDocMove, IdRowDocMove, IdLabel, IdSection, "
                     "IdPartSection, IdStellage, IdCell, Kol) VALUES (:IdMachine, :TypeMove, :IdDocMove, "
                     ":IdRowDocMove, :IdLabel, :IdSection, :IdPartSection, :IdStellage, :IdCell, :Kol)",
                     {{"IdMachine", db::Value(shop_.ComputerName)}, {"TypeMove", db::Value(r.TypeMove)},
                      {"IdDocMove", db::Value(IdDoc)}, {"IdRowDocMove", db::Value(r.IdRowDocMove)},
                      {"IdLabel", db::Value(r.IdLabel)}, {"IdSection", db::Value(section)},
                      {"IdPartSection", db::Value(r.IdPart)}, {"IdStellage", db::Value(r.IdStellage)},
                      {"IdCell", db::Value(r.IdCell)}, {"Kol", db::Value(r.Kol)}});
                apply(r, -1);
            }
            exec(conn, "DELETE FROM DocByCell WHERE IdDocMove = :Id", {{"Id", db::Value(IdDoc)}});
        }
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
    if (shop_.User) shop_.User->WriteDocAction(313, IdDoc, 4, "MOVEBYCELL", "", 0);
    return true;
}

bool TShopMoveByCell::DeleteScriptAllows(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    const TSelectedRows h = SelectRows(shop_.DatabaseName(), "SELECT IdReestrFields FROM MoveByCell WHERE Id = :Id",
                                       {{"Id", db::Value(IdDoc)}});
    const int fields = h.Empty() ? 0 : db::intOf(h.Rows[0][0]);
    if (fields <= 0) return true;
    std::string message;
    bool stop = false;
    shop_.RunOnDeleteScript(IdDoc, "Main", message, stop, fields);
    if (stop) ErrorText = message.empty() ? "Отказ от удаления записи" : message;
    return !stop;
}

bool TShopMoveByCell::Delete(int IdDoc, std::string& ErrorText, bool AskScript) {
    ErrorText.clear();
    if (AskScript && !DeleteScriptAllows(IdDoc, ErrorText)) return false;
    TqxSqlConnection& conn = shop_.Connection();
    try {
        OwnGlobalTransaction tx(conn);
        TcsViewQuery lock;
        lock.SetSQLConnection(&conn);
        lock.SetSQL("UPDATE MoveByCell SET Status = Status WHERE Id = :Id AND Status = 0");
        lock.ParamByName("Id") = IdDoc;
        if (lock.ExecSQL() != 1) {
            ErrorText = "Удалять можно только документ в статусе <Черновик>";
            return false;
        }
        for (const char* sql : {"DELETE FROM DocByCell WHERE IdDocMove = :Id", "DELETE FROM TempKartByCell WHERE "
                                                                                "IdDocMove = :Id",
                                "DELETE FROM MoveByCell WHERE Id = :Id"})
            exec(conn, sql, {{"Id", db::Value(IdDoc)}});
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = "Ошибка при удалении документа: " + std::string(e.what());
        if (shop_.User) shop_.User->WriteDocAction(313, IdDoc, 3, "MOVEBYCELL", ErrorText, 0);
        return false;
    }
    if (shop_.User) shop_.User->WriteDocAction(313, IdDoc, 3, "MOVEBYCELL", "", 0);
    return true;
}

bool TShopMoveByCell::CloseOrReopen(int IdDoc, bool MayClose, bool MayReopen, std::string& ErrorText) {
    ErrorText.clear();
    const TSelectedRows r = SelectRows(shop_.DatabaseName(), "SELECT Status FROM MoveByCell WHERE Id = :Id",
                                       {{"Id", db::Value(IdDoc)}});
    if (r.Empty()) {
        ErrorText = kDeletedElsewhere;
        return false;
    }
    const int status = int(r.Rows[0][0].asInt64());
    if (status == 0) {
        ErrorText = "Документы в статусе <Черновик> не обрабатываются";
        return false;
    }
    if ((status == 1 && !MayClose) || (status == 2 && !MayReopen)) {
        ErrorText = "Уточните свои права у администратора";
        return false;
    }
    try {
        TqxSqlConnection& conn = shop_.Connection();
        OwnGlobalTransaction tx(conn);
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL("UPDATE MoveByCell SET Status = :New WHERE Id = :Id AND Status = :Old");
        q.ParamByName("New") = status == 1 ? 2 : 1;
        q.ParamByName("Id") = IdDoc;
        q.ParamByName("Old") = status;
        if (q.ExecSQL() != 1) throw std::runtime_error(kChangedElsewhere);
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = std::string(status == 1 ? "Ошибка при закрытии документа: " : "Ошибка при открытии документа: ") +
                    e.what();
        return false;
    }
    if (shop_.User) shop_.User->WriteDocAction(313, IdDoc, status == 1 ? 5 : 6, "MOVEBYCELL", "", 0);
    return true;
}

bool TShopMoveByCell::ReduceToStock(int IdDoc, int& Read, int& Changed, std::string& ErrorText) {
    Read = Changed = 0;
    ErrorText.clear();
    TqxSqlConnection& conn = shop_.Connection();
    try {
        OwnGlobalTransaction tx(conn);
        TcsViewQuery lock;
        lock.SetSQLConnection(&conn);
        lock.SetSQL("UPDATE MoveByCell SET Status = Status WHERE Id = :Id AND Status = 0");
        lock.ParamByName("Id") = IdDoc;
        if (lock.ExecSQL() != 1) {
            ErrorText = "Данный режим предназначен для документов со статусом <Черновик> ";
            return false;
        }
        const int section = int(SelectRows(shop_.DatabaseName(), "SELECT IdSection FROM MoveByCell WHERE Id = :Id",
                                           {{"Id", db::Value(IdDoc)}})
                                    .Rows.at(0)
                                    .at(0)
                                    .asInt64());
        TShopKartByCell cells(conn);
        for (const PlaceRow& r : placeRows(conn, "DocByCell", IdDoc)) {
            if (r.TypeMove != "-") continue;
            ++Read;
            const double stock = cells.GetKolTek(section, r.IdLabel, r.IdPart, r.IdStellage, r.IdCell);
            if (std::llround(stock * 10000) == std::llround(r.Kol * 10000)) continue;
            exec(conn, "UPDATE DocByCell SET Kol = :Kol WHERE IdDocMove = :IdDoc AND IdRowDocMove = :IdRow",
                 {{"Kol", db::Value(stock)}, {"IdDoc", db::Value(IdDoc)}, {"IdRow", db::Value(r.IdRowDocMove)}});
            ++Changed;
        }
        tx.commit();
    } catch (const std::exception& e) {
        ErrorText = "Ошибка при обновлении количества по документу: " + std::string(e.what());
        return false;
    }
    return true;
}

TfrmMoveByCellReestr::TfrmMoveByCellReestr(ui::Component* owner) : Form(owner) {
    setCaption("Реестр документов перемещения между ячейками");
    setClientSize(900, 560);
    setHelpContext(*this, 313);
    dsMove.setDataSet(&qMove);
    nav = add<TShopNavigator>("nav");
    nav->setAlign(ui::Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbSeparate1) | NavBit(nbInsert1) | NavBit(nbEdit1) | NavBit(nbDelete1) |
                           NavBit(nbRefresh1) | NavBit(nbPrint1) |
                           NavBit(nbPreview1) | NavBit(nbExit1));
    nav->SetDataSource(&dsMove);
    nav->DontLookCanModify = true;
    nav->ConfirmDelete = false;
    nav->OnBtnDelete = [this](ui::Component*) { navBtnDelete(); };
    nav->OnBtnInsert = [this](ui::Component*) { navBtnInsert(); };
    nav->OnBtnEdit = [this](ui::Component*) { navBtnEdit(); };
    nav->OnBtnRefresh = [this](ui::Component*) { RefreshList(); };
    nav->OnBtnPreview = [this](ui::Component*) { PreviewReport(36); };
    nav->OnBtnExit = [this](ui::Component*) { close(); };
    StatusBar = add<TcsStatusBar>("StatusBar");
    StatusBar->setAlign(ui::Align::Bottom);
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(ui::Align::Client);
    grd->FieldIDName = "ID";
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->setDataSource(&dsMove);
    nav->Grid = grd;
    Marks = make<TqxInsertRecord>("Marks");
    Marks->SetFieldId("ID");
    Marks->Grid = grd;
    grd->OnKeyDown = [this](ui::Component*, ui::KeyCode& Key, ui::ShiftState Shift) { Marks->GridKeyDown(Key, Shift); };
    ppp = make<TSprPopup>("ppp");
    auto item = [&](const char* name, const char* caption, ui::ShortCut sc, std::function<void()> fn) {
        ui::MenuItem* m = ppp->add(caption, sc, [fn](ui::Component*) { fn(); });
        m->setName(name);
        return m;
    };
    itemStatus = item("itemStatus", "Изменить статус документа", ui::makeShortCut(ui::vk::Return, ui::shift::Ctrl),
                      [this] { itemStatusClick(); });
    itemClose = item("itemClose", "Закрыть документ", ui::makeShortCut(ui::vk::Return, ui::shift::Shift),
                     [this] { itemCloseClick(); });
    itemReduce = item("itemReduce", "Уменьшить количество до остатка", 0, [this] { itemReduceClick(); });
    itemDopInfo = item("itemDopInfo", "Редактирование дополнительной информации по документу",
                       ui::makeShortCut('4', ui::shift::Shift), [this] { itemDopInfoClick(); });
    itemDopInfo->setVisible(false);
    ppp->SetDBNavigator(nav);
    grd->setPopupMenu(ppp);
    StatusBar->SourcePopupMenu = ppp;
    auto column = [&](const char* field, const char* title, int width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(field);
        c->setTitle(title);
        c->setWidth(width);
    };
    // No caption: a blank, since an empty title shows the field name.
    column("ID", " ", 20);
    column("NAMESECTION", "Склад/ Секция", 200);
    column("DATEDOC", "Дата документа", 80);
    column("NDOC", "Номер документа", 80);
    column("PRIM", "Примечание", 250);
    column("STATUS", "Статус документа", 80);
    OnClose = [this](ui::Component*, ui::CloseAction& Action) {
        grd->SaveLayoutOfUser();
        Action = ui::CloseAction::Free;
    };
}

bool TfrmMoveByCellReestr::HasRight(int Right) const {
    if (Rights) return Rights(313, Right);
    return Shop && Shop->User && Shop->User->HasRight(313, Right);
}

int TfrmMoveByCellReestr::CurrentId() const {
    return qMove.active() && !qMove.isEmpty() ? db::intOf(qMove, "ID") : 0;
}

void TfrmMoveByCellReestr::Prepare() {
    if (!Shop) return;
    nav->Buttons(nbDelete1)->setVisible(HasRight(3));
    nav->Buttons(nbInsert1)->setVisible(HasRight(2));
    nav->Buttons(nbEdit1)->setVisible(HasRight(1));
    itemStatus->setVisible(HasRight(4));
    itemClose->setVisible(HasRight(5) || HasRight(6));
    nav->Buttons(nbPrint1)->SetLocked(Shop->UseRightsOnPrint && !HasRight(24));
    if (Shop->csCommonSetting)
        IdReestrDopInfo = Shop->csCommonSetting->ReadTableValue(
            "МЕСТА_ХРАНЕНИЯ", "IdReestrDopInfo_" + std::to_string(IdTypeOper),
            "TableName=reestrlistfields;FieldId=Id;FieldName=Name;OrderBy=Name;FilterText=Status>=0 AND TypeDoc=3", 0,
            "Реестр дополнительной информации в документе");
    itemDopInfo->setVisible(IdReestrDopInfo > 0);
    const db::Value typeSpr = SelectOneValue(Shop->DatabaseName(), "SELECT Type_spr FROM Type_oper WHERE Id = :Id",
                                             {{"Id", db::Value(IdTypeOper)}});
    qMove.close();
    qMove.SetDatabaseName(Shop->DatabaseName());
    qMove.SetSqlText("SELECT MoveByCell.*, CommonSpr.Name AS NameSection\nFROM MoveByCell LEFT OUTER JOIN CommonSpr ON "
                     "CommonSpr.Id = MoveByCell.IdSection\nWHERE CommonSpr.Id_Type = :TypeSpr\nORDER BY MoveByCell.DateDoc");
    qMove.ParamByName("TypeSpr")->set(typeSpr.isNull() ? 0 : int(typeSpr.asInt64()));
    qMove.MainTableName = "MoveByCell";
    qMove.NoUpdateFields = "NameSection";
    qMove.afterOpen = [this](db::DataSet&) {
        // The first column shows whether the document is marked.
        if (db::Field* f = qMove.findField("ID"))
            f->setOnGetText([this](const db::Field& F, bool Shown) {
                if (!Shown) return F.isNull() ? std::string() : F.asString();
                if (F.isNull() || !Marks->IsMarked(F.asInteger())) return std::string();
                static TGridSymbols defaults;
                return Shop && Shop->SymbolInGrid ? Shop->SymbolInGrid->GetInsSymbol() : defaults.GetInsSymbol();
            });
        if (db::Field* f = qMove.findField("STATUS"))
            f->setOnGetText([](const db::Field& F, bool) {
                const int s = F.isNull() ? 0 : F.asInteger();
                return std::string(s == 0 ? "Черновик" : s == 1 ? "Проведен" : "Закрыт");
            });
    };
    qMove.open();
    if (!grd->LoadLayoutOfUser()) grd->SetSortFieldName("DATEDOC");
    TReportHotKeyHost host;
    host.OnPreviewReport = [this](ui::Component*, const std::string& Id) { PreviewReport(std::atoi(Id.c_str())); };
    host.DataSet = &qMove;
    AddReportHotKeys(*Shop, ppp, "", 36, false, host);
    StatusBar->ShowShortcuts();
}

void TfrmMoveByCellReestr::RefreshList() {
    const int id = CurrentId();
    qMove.close();
    qMove.open();
    if (id > 0) qMove.locate("ID", db::Value(id));
}

void TfrmMoveByCellReestr::itemStatusClick() {
    const int id = CurrentId();
    if (id <= 0 || !HasRight(4) || !Shop) return;
    std::string error;
    if (!TShopMoveByCell(*Shop).ChangeStatus(id, db::intOf(qMove, "STATUS"), error)) ShowWarning(error);
    RefreshList();
}

void TfrmMoveByCellReestr::itemCloseClick() {
    const int id = CurrentId();
    if (id <= 0 || !Shop) return;
    std::string error;
    if (!TShopMoveByCell(*Shop).CloseOrReopen(id, HasRight(5), HasRight(6), error)) ShowWarning(error);
    RefreshList();
}

void TfrmMoveByCellReestr::itemReduceClick() {
    const int id = CurrentId();
    if (id <= 0 || !Shop) return;
    int read = 0, changed = 0;
    std::string error;
    if (!TShopMoveByCell(*Shop).ReduceToStock(id, read, changed, error)) ShowWarning(error);
    else ShowInfo("Обработано строк: " + std::to_string(read) + ". Исправлено: " + std::to_string(changed));
    RefreshList();
}

bool TfrmMoveByCellReestr::itemDopInfoClick() {
    const int id = CurrentId();
    if (id <= 0 || IdReestrDopInfo <= 0 || !Shop) return false;
    bool written = false;
    try {
        ReportVariables().Set("IdDoc", Variant(id));
        if (!DocFields) DocFields = make<TfrmDocFields>("frmDocFields");
        DocFields->Mode = 3;
        DocFields->IdDoc = id;
        DocFields->IdReestrFields = IdReestrDopInfo;
        written = DocFields->Prepare() && DocFields->showModal() == ui::mr::Ok;
    } catch (const std::exception& e) {
        ReportError(className(), "itemDopInfoClick",
                    std::string("Редактирование дополнительной информации по документу: ") + e.what(), true);
    }
    if (written) RefreshList();
    return written;
}

void TfrmMoveByCellReestr::navBtnDelete() {
    const int id = CurrentId();
    if (id <= 0 || !HasRight(3) || !Shop) return;
    if (db::intOf(qMove, "STATUS") != 0) {
        ShowWarning("Удалять можно только документ в статусе <Черновик>");
        return;
    }
    std::string error;
    if (!TShopMoveByCell(*Shop).DeleteScriptAllows(id, error)) {
        ShowWarning(error);
        return;
    }
    const std::string date = qMove["DATEDOC"].isNull() ? "" : FormatDateTime("dd.mm.yyyy", qMove["DATEDOC"].asDateTime());
    if (!AskQuestion(caption(), "Удалить документ  " + Trim(db::textOf(qMove, "NDOC")) + " от " + date + "?")) return;
    if (!TShopMoveByCell(*Shop).Delete(id, error, false)) ShowError(error);
    RefreshList();
}

void TfrmMoveByCellReestr::navBtnInsert() {
    if (!HasRight(2) || !Shop) return;
    ShowMoveByCellForm(*Shop, IdTypeOper, 0, IdReestrDopInfo);
    RefreshList();
}

void TfrmMoveByCellReestr::navBtnEdit() {
    const int id = CurrentId();
    if (id <= 0 || !HasRight(1) || !Shop) return;
    if (db::intOf(qMove, "STATUS") != 0) {
        ShowWarning("Редакттровать можно только документ со статусом <Черновик> ");
        return;
    }
    ShowMoveByCellForm(*Shop, IdTypeOper, id, IdReestrDopInfo);
    RefreshList();
}

void TfrmMoveByCellReestr::PreviewReport(int ReportId) {
    PreviewListReport(ReportId, {{"IdDoc", std::to_string(CurrentId())}}, &qMove);
}

TfrmMoveByCellReestr* OpenMoveByCellReestr(TShop& Shop, int IdTypeOper) {
    const std::string name = "frmMoveByCellReestr_" + std::to_string(IdTypeOper);
    for (ui::Form* f : ui::app().forms())
        if (auto* r = dynamic_cast<TfrmMoveByCellReestr*>(f); r && r->name() == name) {
            r->show();
            return r;
        }
    auto* r = ui::app().createForm<TfrmMoveByCellReestr>(name);
    r->Shop = &Shop;
    r->IdTypeOper = IdTypeOper;
    r->Prepare();
    r->setWindowState(ui::WindowState::Maximized);
    r->show();
    return r;
}
