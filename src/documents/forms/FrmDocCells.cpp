// Storage places and batch values of the rows of the document form: places
// typed for incoming rows or given by the cells holding most of the goods,
// and the batch card values of a row kept for the save.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/csDocument.h"
#include "goods/ShopSprPanelCode.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/db/Params.h"
#include "platform/value/FieldText.h"
#include "platform/os/NameValue.h"
#include "platform/ui/Menus.h"
#include "stock/KartByCellForm.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/grids/csPanelCode.h"

#include <memory>

using namespace qx::ui;

namespace {

qx::db::Params cellsParams(std::initializer_list<std::pair<const char*, qx::db::Value>> Values) {
    qx::db::Params p;
    for (const auto& [name, value] : Values) p.set(name, value);
    return p;
}

// The rows to work on: the marked ones, else none.
std::vector<std::tuple<int, int, double>> cellsMarkedRows(qx::db::LocalTable& T) {
    std::vector<std::tuple<int, int, double>> rows;
    if (!T.findField("Ins")) return rows;
    auto cursor = T.database().openCursor("SELECT IdRow, IdLabel, kol FROM \"" + T.tableName() +
                                              "\" WHERE Ins <> '' ORDER BY IdRow",
                                          {});
    std::vector<qx::db::Value> r;
    while (cursor->fetch(r))
        rows.emplace_back(r[0].isNull() ? 0 : int(r[0].asInt64()), r[1].isNull() ? 0 : int(r[1].asInt64()),
                          r[2].isNull() ? 0.0 : r[2].asNumber());
    return rows;
}

// One place of a row, its older places gone.
void cellsPlaceRow(qx::db::LocalDatabase& Local, const std::string& Cells, int IdRow, int IdLabel, double Kol, int Part,
                   int Stellage, int Cell) {
    const std::string table = "\"" + Cells + "\"";
    Local.execSql("DELETE FROM " + table + " WHERE IdRowDoc = :IdRowDoc", cellsParams({{"IdRowDoc", qx::db::Value(IdRow)}}));
    const qx::db::Value last = Local.selectValue("SELECT MAX(Id) FROM " + table);
    const int id = (last.isNull() ? 0 : int(last.asInt64())) + 1;
    Local.execSql("INSERT INTO " + table +
                      " (Id, IdRowDoc, IdLabel, TypeMove, IdPartSection, IdStellage, IdCell, Kol) VALUES "
                      "(:Id, :IdRowDoc, :IdLabel, :TypeMove, :IdPartSection, :IdStellage, :IdCell, :Kol)",
                  cellsParams({{"Id", qx::db::Value(id)},
                               {"IdRowDoc", qx::db::Value(IdRow)},
                               {"IdLabel", qx::db::Value(IdLabel)},
                               {"TypeMove", qx::db::Value(std::string("+"))},
                               {"IdPartSection", qx::db::Value(Part)},
                               {"IdStellage", qx::db::Value(Stellage)},
                               {"IdCell", qx::db::Value(Cell)},
                               {"Kol", qx::db::Value(Kol)}}));
}

} // namespace

void TfrmDoc::makeCellItems() {
    itemKartByCellIn = pmRows->add("Места хранения для строк приходного документа", 0,
                                   [this](Component*) { itemKartByCellInClick(); });
    itemKartByCellIn->setName("itemKartByCellIn");
    itemKartByCellIn->setVisible(false);
    itemKartByCellAuto =
        pmRows->add("Авто распределние по местам хранения ", 0, [this](Component*) { AutoCellIn(); });
    itemKartByCellAuto->setName("itemKartByCellAuto");
    itemKartByCellAuto->setVisible(false);
    itemKartByBatch =
        pmRows->add("Редактирование параллельной картотеки", 0, [this](Component*) { itemKartByBatchClick(); });
    itemKartByBatch->setName("itemKartByBatch");
    itemKartByBatch->setVisible(false);
}

void TfrmDoc::showCellItems() {
    TShop* shop = Document ? &Document->Shop() : MainShop;
    const bool rowsMode = DocState >= dsNew && DocState <= dsCopy && canEditRows();
    const bool plus = Move.TypeMove == "+";
    const bool byCell = shop && shop->UseKartByCell && Move.Id > 0 && Document && !Document->CellTableName.empty();
    // An internal transfer (the other side keeps goods rows) places both ways.
    Opers corr;
    if (byCell && !plus && shop && corrOperType() > 0) shop->ReadOpers(corrOperType(), corr);
    const bool in = byCell && !IsViewOnly() && Move.AutoDocByCell && rowsMode && (plus || corr.Has_row == 1);
    itemKartByCellIn->setVisible(in);
    itemKartByCellIn->setEnabled(in);
    itemKartByCellAuto->setVisible(byCell && !Move.IsInvoice);
    itemKartByCellAuto->setEnabled(byCell && !Move.IsInvoice && rowsMode && plus);
    bool batches = false;
    if (shop) {
        TShopKartByBatch& b = shop->ShopKartByBatch ? *shop->ShopKartByBatch : shop->Service<TShopKartByBatch>();
        batches = b.UseKartByBatch;
    }
    const bool batch = rowsMode && batches && !Move.IsInvoice && plus;
    itemKartByBatch->setVisible(batch);
    itemKartByBatch->setEnabled(batch);
}

bool TfrmDoc::itemKartByCellInClick() {
    if (!canEditRows() || !Document || Document->CellTableName.empty()) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (!t.active() || t.isEmpty()) return false;
    if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.post();
    const int idLabel = qx::db::intOf(t, "IdLabel");
    if (idLabel < 1) return false;
    return CellIn(qx::db::intOf(t, "IdRow"), idLabel);
}

bool TfrmDoc::CellIn(int IdRow, int IdLabel) {
    if (!Document || !Document->LocalTable() || Document->CellTableName.empty()) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    qx::db::LocalDatabase& local = t.database();
    const std::string& cells = Document->CellTableName;
    auto dialog = std::make_unique<TfrmKartByCellDocIn>();
    {
        auto c = local.openCursor("SELECT IdPartSection, IdStellage, IdCell FROM \"" + cells + "\" WHERE IdRowDoc = :IdRowDoc",
                                  cellsParams({{"IdRowDoc", qx::db::Value(IdRow)}}));
        std::vector<qx::db::Value> r;
        if (c->fetch(r))
            dialog->SetPlace(r[0].isNull() ? 0 : int(r[0].asInt64()), r[1].isNull() ? 0 : int(r[1].asInt64()),
                             r[2].isNull() ? 0 : int(r[2].asInt64()));
        else
            dialog->SetPlace(0, 0, 0);
    }
    if (dialog->showModal() != mr::Ok) return false;
    const int part = dialog->PartSection(), stellage = dialog->Stellage(), cell = dialog->Cell();
    dialog.reset();
    std::vector<std::tuple<int, int, double>> rows = cellsMarkedRows(t);
    if (rows.empty()) {
        const int keep = qx::db::intOf(t, "IdRow");
        double kol = 0;
        if (t.locate("IdRow", qx::db::Value(IdRow))) {
            const qx::db::Field* f = t.findField("kol");
            kol = f && !f->isNull() ? f->asFloat() : 0;
        }
        t.locate("IdRow", qx::db::Value(keep));
        rows.emplace_back(IdRow, IdLabel, kol);
    }
    ShowWait("Запись введенных значений");
    local.startTransaction({cells});
    try {
        for (const auto& [idRow, idLabel, kol] : rows) cellsPlaceRow(local, cells, idRow, idLabel, kol, part, stellage, cell);
        local.commit();
    } catch (const std::exception& e) {
        local.rollback();
        HideWait();
        ShowError(std::string("Запись введенных значений: ") + e.what());
        return false;
    }
    HideWait();
    return true;
}

bool TfrmDoc::AutoCellIn() {
    if (!canEditRows() || !Document || Document->CellTableName.empty()) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (!t.active() || t.isEmpty() || qx::db::intOf(t, "IdLabel") < 1) return false;
    if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.post();
    const std::vector<std::tuple<int, int, double>> rows = cellsMarkedRows(t);
    if (rows.empty()) {
        ShowInfo("Не найдено отмеченных записей");
        return false;
    }
    const int section = pnlAnalit ? pnlAnalit->IdValue() : 0;
    qx::db::LocalDatabase& local = t.database();
    const std::string& cells = Document->CellTableName;
    int placed = 0, visited = 0;
    ShowWait("Обработка строк документа");
    local.startTransaction({cells, t.tableName()});
    try {
        for (const auto& [idRow, idLabel, kol] : rows) {
            ShowWait("Обработка строк документа: " + std::to_string(++visited));
            // The cell holding most of the goods item in the section.
            const TSelectedRows best = SelectRows(MainConnectionName,
                                                  "SELECT FIRST 1 IdPartSection, IdStellage, IdCell FROM KartByCell "
                                                  "WHERE IdLabel = :IdLabel AND IdSection = :IdSection ORDER BY KolTek DESC",
                                                  {{"IdLabel", qx::db::Value(idLabel)}, {"IdSection", qx::db::Value(section)}});
            if (best.Empty()) continue;
            auto num = [&](const char* F) { return best.Field(0, F).isNull() ? 0 : int(best.Field(0, F).asInt64()); };
            cellsPlaceRow(local, cells, idRow, idLabel, kol, num("IDPARTSECTION"), num("IDSTELLAGE"), num("IDCELL"));
            local.execSql("UPDATE \"" + t.tableName() + "\" SET Ins = '' WHERE IdRow = :IdRow",
                          cellsParams({{"IdRow", qx::db::Value(idRow)}}));
            ++placed;
        }
        local.commit();
    } catch (const std::exception& e) {
        local.rollback();
        // The rows stay as they were; the failure goes to the log.
        LogSwallowedError(std::string("TfrmDoc.AutoCellIn: ") + e.what());
        placed = 0;
    }
    t.disableControls();
    t.refresh();
    t.first();
    t.enableControls();
    HideWait();
    return placed > 0;
}

bool TfrmDoc::itemKartByBatchClick() {
    if (!canEditRows()) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (!t.active() || t.isEmpty()) return false;
    const int idLabel = qx::db::intOf(t, "IdLabel");
    const int idRow = qx::db::intOf(t, "IdRow");
    if (idLabel < 1) return false;
    const TSelectedRows category = SelectRows(MainConnectionName,
                                              "SELECT c.IdBatchList, c.Name FROM Label l JOIN LabelCategory c ON c.Id = l.IdCategory "
                                              "WHERE l.Id = :Id",
                                              {{"Id", qx::db::Value(idLabel)}});
    const qx::db::Value& list = category.First("IdBatchList");
    const int idBatchList = list.isNull() ? 0 : int(list.asInt64());
    if (idBatchList <= 0) {
        const qx::db::Value& categoryName = category.First("Name");
        const std::string name = categoryName.isNull() ? std::string() : Trim(categoryName.asString());
        ShowInfo("Не настроен тип картотеки (\"Настройка\" > \"Категории ТМЦ\" > " +
                 (name.empty() ? std::string() : "\"" + name + "\" > ") + "\"Вид параллельной картотеки\")");
        return false;
    }
    const std::string name = "IDROWDOC_" + std::to_string(idRow);
    auto entry = std::find_if(DocBatchLines.begin(), DocBatchLines.end(),
                              [&](const std::string& l) { return UpperCaseRus(qx::os::splitNameValue(l).name) == name; });
    std::string text;
    int batchCard = 0;
    if (entry != DocBatchLines.end()) {
        text = *entry;
        for (const std::string& item : SplitText(*entry, ';')) {
            const qx::os::NameValue nv = qx::os::splitNameValue(item);
            if (UpperCaseRus(Trim(nv.name)) == "IDLABELBYBATCH") batchCard = StrToIntSafe(Trim(std::string(nv.value)));
        }
    }
    TRecordStrings headerLines;
    FillValuesForKartByBatch(headerLines);
    std::vector<std::string> header, rowValues;
    for (const TRecordStrings::Line& l : headerLines.Lines()) header.push_back(l.Text);
    for (int i = 0; i < t.fieldCount(); ++i) {
        const qx::db::Field& f = t.field(i);
        rowValues.push_back(UpperCaseRus(f.name()) + "=" + (f.isNull() ? std::string() : f.asString()));
    }
    TShop& shop = Document->Shop();
    TShopKartByBatch& batches = shop.ShopKartByBatch ? *shop.ShopKartByBatch : shop.Service<TShopKartByBatch>();
    std::string out;
    batches.EditBatchValues(idBatchList, text, out, rowValues, header);
    if (out.rfind("IDROWDOC_", 0) != 0) {
        std::string prefix = name + "=;";
        if (batchCard > 0) prefix += "IDLABELBYBATCH=" + std::to_string(batchCard) + ";";
        prefix += "IDLABEL=" + std::to_string(idLabel) + ";IDBATCHLIST=" + std::to_string(idBatchList) + ";";
        out = prefix + out;
    }
    if (entry != DocBatchLines.end()) *entry = out;
    else DocBatchLines.push_back(out);
    return true;
}
