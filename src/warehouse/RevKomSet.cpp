#include "warehouse/RevKomSet.h"

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "trade/core/Shop.h"
#include "ui/base/WindowHelpers.h"
#include "ui/grids/qxDbGrid.h"

#include <algorithm>

using namespace qx::ui;
namespace db = qx::db;

TfrmRevKomSet::TfrmRevKomSet(Component* owner) : TfrmSprEditForm(owner) {
    setName("frmRevKomSet");
    setCaption("Настройка ревизионных комиссий");
    designCaption_ = caption();
    setHelpContext(*this, 353);
    setClientSize(400, 400);
    TableName = "RevKomissionSprList";
    GenerateId = true;
    IdRights = 353;
    qSpr.AutoApplyUpdatesOnPost = true;
    qSpr.AutoCommitUpdatesOnPost = true;
    edtSearch = add<Edit>("edtSearch");
    edtSearch->setAlign(Align::Top);
    edtSearch->setHint("Поиск по наименованию");
    edtSearch->OnChange = [this](Component*) { SearchChange(); };
    grd->ClearColumns();
    TcsColumn* name = grd->CreateColumn();
    name->SetFieldName("NAME");
    name->setTitle("Наименование");
    name->setWidth(350);
    OnAfterInsert = [this] {
        if (db::Field* f = qSpr.findField("IDSECTION")) f->setAsInteger(IdSection);
    };
    OnDelete = [this] { DeleteCommission(); };
    OnShow = [this](Component*) { RevKomFormShow(); };
    // Enter on a name typed in place saves it.
    grd->OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && Shift == shift::None && qSpr.editing()) {
            Key = 0;
            qSpr.post();
            return;
        }
        grdKeyDown(Key, Shift);
    };
}

void TfrmRevKomSet::RevKomFormShow() {
    const db::Value name = SelectOneValue(qSpr.DatabaseName(), "select Name from commonspr where id = :Id",
                                          {{"Id", db::Value(IdSection)}});
    setCaption(designCaption_ + ". " + (name.isNull() ? std::string() : Trim(name.asString())));
    // The title names the place: the window widens to show it whole.
    const int need = TitleBarWidth(*this, caption());
    if (width() < need) setWidth(std::min(need, app().screen().width));
    IdRights = 353;
    Refresh();
    FormShow();
}

void TfrmRevKomSet::Refresh() {
    const int current = CurrentId();
    qSpr.close();
    qSpr.SetSqlText("SELECT *  FROM RevKomissionSprList WHERE IdSection = :IdSection\norder by name");
    qSpr.ParamByName("IdSection")->set(IdSection);
    qSpr.open();
    if (current > 0) qSpr.locate("ID", db::Value(current));
}

void TfrmRevKomSet::DeleteCommission() {
    const int id = CurrentId();
    if (id <= 0 || !MainShop) return;
    std::string reason;
    if (!MainShop->Relation().CanDelete("REVKOMISSIONSPRLIST", id, reason, 0)) {
        ShowWarning("Нельзя удалять запись: " + reason);
        return;
    }
    if (!AskQuestion(caption(), "Удалить комиссию из справочника? ")) return;
    try {
        // The commission and its old category settings go together.
        TqxSqlConnection& conn = ConnectionByName(qSpr.DatabaseName());
        OwnGlobalTransaction tx(conn);
        for (const char* sql :
             {"DELETE FROM RevKomSet WHERE IdRevKom = :Id", "DELETE FROM RevKomissionSprList WHERE Id = :Id"}) {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL(sql);
            q.ParamByName("Id") = id;
            q.ExecSQL();
        }
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    const int position = qSpr.recNo();
    Refresh();
    if (!qSpr.isEmpty()) qSpr.setRecNo(std::min(position, qSpr.recordCount()));
}

void TfrmRevKomSet::SearchChange() {
    const std::string text = UpperCaseRus(edtSearch->text());
    if (text.empty() || !qSpr.active()) return;
    const db::Bookmark mark = qSpr.bookmark();
    for (qSpr.first(); !qSpr.eof(); qSpr.next())
        if (UpperCaseRus(qSpr.fieldByName("NAME").asString()).rfind(text, 0) == 0) return;
    qSpr.gotoBookmark(mark);
}

void ShowRevKomSet(TShop& Shop, int IdSection) {
    auto* w = app().createForm<TfrmRevKomSet>("frmRevKomSet");
    w->qSpr.SetDatabaseName(Shop.DatabaseName());
    w->IdSection = IdSection;
    w->showModal();
    w->setName("");
    w->release();
}
