/*
 * Sets up the generic reference window over the StellageKind table and shows it modally.
 * EditStellageKinds must give the window's query its database before calling SetupStellageKinds,
 * because the setup ends by opening that query. The delete handler keeps a reference to the
 * window, so it is valid only while the window lives.
 */
#include "warehouse/StellageKinds.h"

#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/SprEditWindow.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"

namespace db = qx::db;

void SetupStellageKinds(TfrmSprEditForm& w) {
    w.TableName = "StellageKind";
    w.GenerateId = true;
    w.IdRights = 361;
    w.qSpr.AutoApplyUpdatesOnPost = true;
    w.qSpr.AutoCommitUpdatesOnPost = true;
    w.setCaption("Виды стеллажей");
    w.setClientSize(400, w.height());
    w.grd->ClearColumns();
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    for (Col c : {Col{"Name", "Наименование", 200}, Col{"CellCount", "Количество полок", 70}}) {
        TcsColumn* col = w.grd->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
    }
    w.OnDelete = [&w] {
        // An id of 0 or less means there is no stored record to delete.
        const int id = w.CurrentId();
        if (id <= 0) return;
        const std::string name = Trim(w.qSpr.fieldByName("NAME").asString());
        // Racks are counted before the question is asked: with 3 racks of this kind the user sees
        // only the refusal.
        const db::Value used = SelectOneValue(w.qSpr.DatabaseName(),
                                              "SELECT COUNT(*) FROM StellageList WHERE IdStellageKind = :Id",
                                              {{"Id", db::Value(id)}});
        if (!used.isNull() && used.asInt64() > 0) {
            ShowInfo("Запись '" + name + "' задействована в картотеке стеллажей");
            return;
        }
        if (!AskQuestion(w.caption(), "Удалить запись ?")) return;
        w.qSpr.deleteRecord();
        // The automatic flags above concern posting, so the deletion is applied explicitly.
        w.qSpr.ApplyUpdates();
    };
    w.qSpr.close();
    w.qSpr.SetSqlText("select * from StellageKind");
    w.qSpr.open();
}

void EditStellageKinds(TShop& Shop) {
    auto* w = qx::ui::app().createForm<TfrmSprEditForm>("frmSprEditForm");
    w->qSpr.SetDatabaseName(Shop.DatabaseName());
    SetupStellageKinds(*w);
    w->showModal();
    w->setName("");
    w->release();
}
