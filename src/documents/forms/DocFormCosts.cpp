// The costs page of the document form: the document's costs in a local
// table, edited one by one in the cost card and written with the save.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/csDocument.h"
#include "documents/forms/DocCosts.h"
#include "documents/forms/DocZatratKart.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"

#include <set>

using namespace qx::ui;

namespace {

Currency costMoney(const qx::db::DataSet& d, std::string_view Name) {
    const qx::db::Field* f = d.findField(Name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

bool costEditing(const qx::db::DataSet& d) {
    return d.state() == qx::db::DataSetState::Edit || d.state() == qx::db::DataSetState::Insert;
}

std::string quotedCostsTable(const std::string& Name) { return "\"" + Name + "\""; }

} // namespace

void TfrmDoc::makeCostsPage() {
    pppZatrat = make<PopupMenu>("pppZatrat");
    navZatrat = pgZatrat->add<TDBNavigator1>("navZatrat");
    navZatrat->setAlign(Align::Top);
    navZatrat->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                                 NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbEdit1));
    navZatrat->SetDataSource(&datZatrat);
    auto* grid = pgZatrat->add<DataGrid>("grdZatrat");
    grid->setAlign(Align::Client);
    grid->setReadOnly(true);
    grid->setDataSource(&datZatrat);
    grid->addColumn("NAME", "Наименование", 300);
    grid->addColumn("SUMMA", "Сумма", 100);
    grid->setPopupMenu(pppZatrat);
    grdZatrat = grid;
    navZatrat->OnClick = [this](Component*, TNavigateBtn1) { navZatratClick(); };
    navZatrat->OnBtnDelete = [this](Component*) { navZatratBtnDelete(); };
    itemZatratInsert = pppZatrat->add("Добавить", vk::Insert, [this](Component*) { navZatrat->BtnClick(nbInsert1); });
    itemZatratInsert->setName("itemZatratInsert");
    itemZatratEdit = pppZatrat->add("Редактировать", vk::F4, [this](Component*) { navZatrat->BtnClick(nbEdit1); });
    itemZatratEdit->setName("itemZatratEdit");
    itemZatratDelete = pppZatrat->add("Удалить", vk::Delete, [this](Component*) { navZatrat->BtnClick(nbDelete1); });
    itemZatratDelete->setName("itemZatratDelete");
    // Entering the page puts the focus into its grid.
    pgZatrat->OnEnter = [this](Component*) {
        if (pgZatrat->enabled() && ShownOnForm(grdZatrat)) setActiveControl(grdZatrat);
    };
}

void TfrmDoc::DropCosts() {
    datZatrat.setDataSet(nullptr);
    CostsSumma = Currency();
    if (!tblZatrat) return;
    const std::string name = tblZatrat->tableName();
    qx::db::LocalDatabase& local = tblZatrat->database();
    tblZatrat.reset();
    try {
        if (local.tableExists(name)) local.dropTable(name);
    } catch (const std::exception&) {
        // A working table left behind is removed with the user's temporary files.
        LogSwallowedError("TfrmDoc: dropping the local costs table");
    }
}

void TfrmDoc::PrepareCosts() {
    DropCosts();
    const bool costs = State.HasRows && IdMoves > 0 && Move.UseZatrat > 0;
    const bool editable = canEditRows();
    for (MenuItem* m : {itemZatratInsert, itemZatratEdit, itemZatratDelete}) m->setEnabled(editable);
    // Row changes are locked on both navigators where the mode locks them.
    for (TNavigateBtn1 b : {nbInsert1, nbEdit1, nbDelete1}) navZatrat->Buttons(b)->SetLocked(!editable || View.RowsLocked);
    navZatrat->setEnabled(costs);
    if (!costs || !Document || !Document->LocalTable()) return;
    qx::db::LocalDatabase& local = Document->LocalTable()->database();
    const std::string& rows = Document->LocalTableName;
    std::string name = rows.rfind("d_", 0) == 0 ? "dz_" + rows.substr(2) : "dz_" + rows;
    try {
        if (local.tableExists(name)) local.dropTable(name);
        local.execSql("CREATE TABLE " + quotedCostsTable(name) +
                      " (Id Integer, IdRow Integer PRIMARY KEY, Code Char(20), Name Char(100), Summa Numeric(19,2), "
                      "SummaNDS Numeric(19,2), NDS Numeric(7,2), MakeLabelSeb Integer)");
        // The costs the document has (a copy takes its source's under new ids).
        const int source = DocState == dsCopy ? IdDocSource : DocState == dsNew ? 0 : State.IdDoc;
        if (source > 0) {
            TSelectedRows stored;
            try {
                stored = SelectRows(MainConnectionName,
                                    "SELECT z.Id, z.IdZatrat, z.Summa, z.NDS, z.SummaNDS, t.Code, t.Name, t.MakeLabelSeb "
                                    "FROM Doc_Z z LEFT OUTER JOIN Zatrat t ON t.Id = z.IdZatrat WHERE z.IdDoc = :IdDoc "
                                    "ORDER BY z.Id",
                                    {{"IdDoc", qx::db::Value(source)}});
            } catch (const std::exception&) {
                // Costs without a cost types' table have no names.
                LogSwallowedError("TfrmDoc.PrepareCosts: the cost types");
                stored = SelectRows(MainConnectionName,
                                    "SELECT Id, IdZatrat, Summa, NDS, SummaNDS FROM Doc_Z WHERE IdDoc = :IdDoc ORDER BY Id",
                                    {{"IdDoc", qx::db::Value(source)}});
            }
            TGenId ids;
            ids.DataBaseName = MainConnectionName;
            for (size_t i = 0; i < stored.Rows.size(); ++i) {
                auto field = [&](const char* f) {
                    return stored.IndexOf(f) >= 0 ? stored.Field(i, f) : qx::db::Value();
                };
                qx::db::Params p;
                p.set("Id", field("IdZatrat"));
                p.set("IdRow", DocState == dsCopy ? qx::db::Value(ids.NextId("Doc_Z")) : field("Id"));
                p.set("Code", field("Code"));
                p.set("Name", field("Name"));
                p.set("Summa", field("Summa"));
                p.set("SummaNDS", field("SummaNDS"));
                p.set("NDS", field("NDS"));
                p.set("MakeLabelSeb", field("MakeLabelSeb"));
                local.execSql("INSERT INTO " + quotedCostsTable(name) +
                                  " (Id, IdRow, Code, Name, Summa, SummaNDS, NDS, MakeLabelSeb) VALUES "
                                  "(:Id, :IdRow, :Code, :Name, :Summa, :SummaNDS, :NDS, :MakeLabelSeb)",
                              p);
            }
        }
        tblZatrat = std::make_unique<qx::db::LocalTable>(local, name);
        tblZatrat->open();
    } catch (const std::exception& e) {
        tblZatrat.reset();
        ShowError("Ошибка при создании временных файлов\r" + std::string(e.what()));
        return;
    }
    if (Move.UseZatrat == 1)
        for (tblZatrat->first(); !tblZatrat->eof(); tblZatrat->next()) CostsSumma += costMoney(*tblZatrat, "Summa");
    tblZatrat->first();
    datZatrat.setDataSet(tblZatrat.get());
    RefreshSumma();
}

void TfrmDoc::navZatratClick() {
    if (!tblZatrat || !costEditing(*tblZatrat)) return;
    qx::db::LocalTable& t = *tblZatrat;
    TShop* shop = Document ? &Document->Shop() : MainShop;
    try {
        if (!shop) throw std::runtime_error("Нет объекта учета");
        TfrmDocZatratKart card;
        card.Setup(*shop, State.CalcNDS);
        const Currency before = costMoney(t, "Summa");
        card.Fill(t.findField("Code") && !t["Code"].isNull() ? Trim(t["Code"].asString()) : std::string(), before,
                  costMoney(t, "SummaNDS"));
        if (card.showModal() == mr::Ok) {
            const Currency summa = RoundMoney(card.Summa());
            CostsSumma += CostTotalCorrection(Move.UseZatrat, before, summa);
            t["Id"].setAsInteger(card.Type.Id);
            if (t["IdRow"].isNull() || t["IdRow"].asInteger() == 0) {
                TGenId ids;
                ids.DataBaseName = MainConnectionName;
                t["IdRow"].setAsInteger(ids.NextId("Doc_Z"));
            }
            t["Name"].setAsString(card.Type.Name);
            t["Code"].setAsString(card.Type.Code);
            t["NDS"].setAsFloat(State.CalcNDS ? card.Type.NDS : 0.0);
            t["Summa"].setAsCurrency(summa.raw());
            t["SummaNDS"].setAsCurrency(RoundMoney(card.SummaNDS()).raw());
            t["MakeLabelSeb"].setAsInteger(card.Type.MakeLabelSeb);
            t.post();
        }
    } catch (const std::exception& e) {
        ReportError("TfrmDoc", "navZatratClick", std::string("Ввод затрат по документу: ") + e.what(), true);
    }
    RefreshSumma();
    if (costEditing(t)) t.cancel();
}

void TfrmDoc::navZatratBtnDelete() {
    if (!tblZatrat || !tblZatrat->active() || tblZatrat->isEmpty()) return;
    qx::db::LocalTable& t = *tblZatrat;
    if (qx::db::intOf(t, "Id") <= 0) return;
    if (!AskQuestion(caption(), "Удалить текущую запись ?")) return;
    CostsSumma += CostTotalCorrection(Move.UseZatrat, costMoney(t, "Summa"), Currency());
    t.deleteRecord();
    RefreshSumma();
}

bool TfrmDoc::storeCosts(std::string& Error) {
    if (!tblZatrat || !Document) return true;
    qx::db::LocalTable& t = *tblZatrat;
    if (costEditing(t)) t.cancel();
    const int idDoc = Document->IdDocument;
    try {
        std::set<int> stored;
        const TSelectedRows s =
            SelectRows(MainConnectionName, "SELECT Id FROM Doc_Z WHERE IdDoc = :IdDoc", {{"IdDoc", qx::db::Value(idDoc)}});
        for (size_t i = 0; i < s.Rows.size(); ++i) stored.insert(int(s.Field(i, "Id").asInt64()));
        std::set<int> local;
        for (t.first(); !t.eof(); t.next()) {
            const int idRow = qx::db::intOf(t, "IdRow");
            if (idRow <= 0 || qx::db::intOf(t, "Id") <= 0) continue;
            local.insert(idRow);
            const TSqlParamValues p{{"Id", qx::db::Value(idRow)},
                                    {"IdDoc", qx::db::Value(idDoc)},
                                    {"IdZatrat", qx::db::Value(qx::db::intOf(t, "Id"))},
                                    {"Summa", qx::db::Value(costMoney(t, "Summa"))},
                                    {"NDS", qx::db::Value(t["NDS"].isNull() ? 0.0 : t["NDS"].asFloat())},
                                    {"SummaNDS", qx::db::Value(costMoney(t, "SummaNDS"))}};
            if (stored.count(idRow))
                ExecStatement(MainConnectionName,
                              "UPDATE Doc_Z SET IdZatrat = :IdZatrat, Summa = :Summa, NDS = :NDS, SummaNDS = :SummaNDS "
                              "WHERE Id = :Id AND IdDoc = :IdDoc",
                              p);
            else
                ExecStatement(MainConnectionName,
                              "INSERT INTO Doc_Z (Id, IdDoc, IdZatrat, Summa, NDS, SummaNDS) "
                              "VALUES (:Id, :IdDoc, :IdZatrat, :Summa, :NDS, :SummaNDS)",
                              p);
        }
        for (const int id : stored)
            if (!local.count(id))
                ExecStatement(MainConnectionName, "DELETE FROM Doc_Z WHERE Id = :Id AND IdDoc = :IdDoc",
                              {{"Id", qx::db::Value(id)}, {"IdDoc", qx::db::Value(idDoc)}});
        // Costs that raise the document's sum raise the saved sum too (the
        // header was written with the rows' sum).
        if (Move.UseZatrat == 1) {
            Currency costs;
            for (t.first(); !t.eof(); t.next())
                if (qx::db::intOf(t, "Id") > 0) costs += costMoney(t, "Summa");
            if (costs != Currency())
                ExecStatement(MainConnectionName, "UPDATE Main SET Summa = COALESCE(Summa, 0) + :Z WHERE Id = :IdDoc",
                              {{"Z", qx::db::Value(costs)}, {"IdDoc", qx::db::Value(idDoc)}});
        }
        t.first();
    } catch (const std::exception& e) {
        Error = std::string("Ошибка при записи затрат по документу: ") + e.what();
        return false;
    }
    return true;
}
