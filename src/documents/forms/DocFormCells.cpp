// The places of the rows of a document in the storage cells of its section:
// which of the two commands is offered, and the places of incoming rows.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Menus.h"
#include "stock/KartByCellForm.h"
#include "trade/core/Shop.h"

using namespace qx::ui;

void TfrmDoc::showCellInItem() {
    if (!itemKartByCellIn) {
        itemKartByCellIn = pmRows->add("Места хранения для строк приходного документа", 0,
                                       [this](Component*) { itemKartByCellInClick(); });
        itemKartByCellIn->setName("itemKartByCellIn");
    }
    TShop* shop = Document ? &Document->Shop() : MainShop;
    const bool cells = shop && shop->UseKartByCell && Document && !Document->CellTableName.empty();
    bool offered = cells && IdMoves > 0 && !IsViewOnly() && canEditRows() && Move.AutoDocByCell;
    // Goods come in by a "+" document, or by a "-" one whose other side
    // keeps goods rows.
    if (offered && Move.TypeMove != "+") offered = Move.TypeMove == "-" && CorrOpers.Has_row == 1;
    itemKartByCellIn->setEnabled(offered);
    itemKartByCellIn->setVisible(offered);
    // Outgoing places the other way round: a "-" document, or a "+" one
    // whose other side keeps goods rows.
    bool out = cells && IdMoves > 0 && !IsViewOnly() && canEditRows() && Move.AutoDocByCell && !Move.IsInvoice;
    if (out && Move.TypeMove != "-") out = Move.TypeMove == "+" && CorrOpers.Has_row == 1;
    itemKartByCellOut->setEnabled(out);
    itemKartByCellOut->setVisible(out);
}

bool TfrmDoc::itemKartByCellInClick() {
    if (!itemKartByCellIn || !itemKartByCellIn->enabled() || !Document || !Document->LocalTable()) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (!t.active() || t.isEmpty()) return false;
    if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.post();
    const int idLabel = qx::db::intOf(t, "IdLabel");
    if (idLabel < 1) return false;
    return CellIn(qx::db::intOf(t, "IdRow"), idLabel);
}

bool TfrmDoc::CellIn(int IdRow, int IdLabel) {
    if (!Document || !Document->LocalTable() || Document->CellTableName.empty()) return false;
    qx::db::LocalTable& rows = *Document->LocalTable();
    qx::db::LocalDatabase& local = rows.database();
    const std::string cells = local.sqlIdentifier(Document->CellTableName);
    TfrmKartByCellDocIn dialog;
    // The place recorded for the row so far.
    {
        qx::db::Params p;
        p.set("IdRowDoc", qx::db::Value(IdRow));
        const qx::db::Value part = local.selectValue("SELECT IdPartSection FROM " + cells + " WHERE IdRowDoc = :IdRowDoc", p);
        const qx::db::Value rack = local.selectValue("SELECT IdStellage FROM " + cells + " WHERE IdRowDoc = :IdRowDoc", p);
        const qx::db::Value cell = local.selectValue("SELECT IdCell FROM " + cells + " WHERE IdRowDoc = :IdRowDoc", p);
        auto number = [](const qx::db::Value& v) { return v.isNull() ? 0 : int(v.asInt64()); };
        dialog.SetPlace(number(part), number(rack), number(cell));
    }
    if (dialog.showModal() != mr::Ok) return false;
    // The marked rows take the place, else the row given.
    struct Row {
        int IdRow, IdLabel;
        double Kol;
    };
    std::vector<Row> chosen;
    const int keep = qx::db::intOf(rows, "IdRow");
    for (rows.first(); !rows.eof(); rows.next()) {
        const qx::db::Field* ins = rows.findField("Ins");
        if (ins && !ins->isNull() && !Trim(ins->asString()).empty())
            chosen.push_back({qx::db::intOf(rows, "IdRow"), qx::db::intOf(rows, "IdLabel"), rows["kol"].asFloat()});
    }
    if (chosen.empty())
        for (rows.first(); !rows.eof(); rows.next())
            if (qx::db::intOf(rows, "IdRow") == IdRow && qx::db::intOf(rows, "IdLabel") == IdLabel)
                chosen.push_back({IdRow, IdLabel, rows["kol"].asFloat()});
    rows.locate("IdRow", qx::db::Value(keep));
    if (CellRowCounter == 0) {
        const qx::db::Value top = local.selectValue("SELECT MAX(Id) FROM " + cells);
        CellRowCounter = top.isNull() ? 0 : int(top.asInt64());
    }
    local.startTransaction({Document->CellTableName});
    try {
        for (const Row& r : chosen) {
            qx::db::Params del;
            del.set("IdRowDoc", qx::db::Value(r.IdRow));
            local.execSql("DELETE FROM " + cells + " WHERE IdRowDoc = :IdRowDoc", del);
            ++CellRowCounter;
            qx::db::Params p;
            p.set("Id", qx::db::Value(CellRowCounter));
            p.set("IdRowDoc", qx::db::Value(r.IdRow));
            p.set("IdLabel", qx::db::Value(r.IdLabel));
            p.set("TypeMove", qx::db::Value(std::string("+")));
            p.set("IdPartSection", qx::db::Value(dialog.PartSection()));
            p.set("IdStellage", qx::db::Value(dialog.Stellage()));
            p.set("IdCell", qx::db::Value(dialog.Cell()));
            p.set("Kol", qx::db::Value(r.Kol));
            local.execSql("INSERT INTO " + cells +
                              " (Id, IdRowDoc, IdLabel, TypeMove, IdPartSection, IdStellage, IdCell, Kol) VALUES "
                              "(:Id, :IdRowDoc, :IdLabel, :TypeMove, :IdPartSection, :IdStellage, :IdCell, :Kol)",
                          p);
        }
        local.commit();
    } catch (...) {
        local.rollback();
        throw;
    }
    return !chosen.empty();
}
