// Rows of the document form from elsewhere: the rows of chosen documents
// and the lines of an invoice exchange file.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocFormPlugIns.h"
#include "exchange/ImportTextUnit.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <sstream>

using namespace qx::ui;

void TfrmDoc::makeImportItems() {
    itemReadFromDoc = pmRows->add("Загрузить список из документа", 0, [this](Component*) { itemReadFromDocClick(); });
    itemReadFromDoc->setName("itemReadFromDoc");
    itemTextImport = pmRows->add("Загрузка накладной из текстового файла", 0, [this](Component*) { itemTextImportClick(); });
    itemTextImport->setName("itemTextImport");
    itemDO = pmRows->add("Документ на основании ...", 0, [this](Component*) { itemDOClick(); });
    itemDO->setName("itemDO");
    itemDO->setVisible(false);
}

bool TfrmDoc::itemDOClick() {
    if (!itemDO->enabled()) return false;
    return RunReturnsForm(true);
}

bool TfrmDoc::RunReturnsForm(bool BasedOn) {
    const TDocFormPlugIns& p = DocFormPlugIns();
    if (!p.ReturnsForm || !canEditRows()) return false;
    // The returns form reads the header as the person left it.
    if (!WriteHeader(false, true, false)) return false;
    if (rowsFromElsewhereRefused(false)) return false;
    // The caption: the corresponding object and the counterparty.
    std::string object = cmbCorrOper ? cmbCorrOper->text() : Trim(CorrOpers.Name);
    if (object.empty()) object = Trim(CorrOpers.Name);
    const std::string caption = Trim(object) + " " + pnlKontrAgent->EditNameText();
    bool wrote = false;
    try {
        wrote = p.ReturnsForm(*this, caption, corrOperChosen() > 0 ? corrOperChosen() : CorrOpers.Id);
    } catch (const std::exception& e) {
        ReportError("TfrmDoc", BasedOn ? "itemDOClick" : "itemBackClick",
                    std::string(BasedOn ? "Формирование документов на основании" : "Оформление возврата по документам") +
                        ": " + e.what(),
                    true);
    }
    // Whatever happened there, the rows and totals are shown as they are.
    RefreshRows(true);
    RefreshSumma();
    showHeaderTexts();
    return wrote;
}

bool TfrmDoc::rowsFromElsewhereRefused(bool ListCommand) {
    if (!State.IsKolEditedByRow) {
        ShowWarning("Запрещено менять количество по строкам в документе");
        return true;
    }
    if (!State.IsSummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return true;
    }
    if (!ListCommand) return false;
    if (Move.UseBack && Move.BackOnlyByDoc) {
        ShowWarning("Возврат можно оформлять только по накладным (Режим оформления возврата вызывается по клавише "
                    "<Ctrl+B>, <Shift+Ins>)");
        return true;
    }
    if (Move.DoUse && Move.DoOnly) {
        ShowWarning(Trim(Move.DoName) + " можно оформлять только по накладным");
        return true;
    }
    return false;
}

int TfrmDoc::itemReadFromDocClick() {
    ResetFilterButton();
    if (!Document || !canEditRows() || rowsFromElsewhereRefused(true) || !IsLetDocChange()) return 0;
    TShop& shop = Document->Shop();
    // The red-stock box is offered only where negative stock is forbidden
    // and a load may allow it; the price box where the first price may be
    // edited.
    int redKol = 0;
    bool letRed = false;
    if (shop.csCommonSetting) {
        redKol = shop.csCommonSetting->ReadInteger("ОСНОВНАЯ_НАСТРОЙКА", "RedKol", 0, "Контроль отрицательных остатков");
        letRed = shop.csCommonSetting->ReadBool("ДОКУМЕНТ", "LetRedKolInUnionDoc", false,
                                                "Разрешить красные остатки при загрузке из документов");
    }
    const bool editCena1 = Move.EditCena1;
    bool redAllowed = shop.RedKolAllowed, recalcPrices = false;
    std::string ids;
    if (!ShopDocOf(shop).SelectDocIdList("", redKol == 2 && letRed, redAllowed, editCena1, recalcPrices, ids)) return 0;
    std::vector<std::string> list;
    std::istringstream in(ids);
    for (std::string item; std::getline(in, item, ',');) list.push_back(Trim(item));
    int read = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        char* end = nullptr;
        const long id = std::strtol(list[i].c_str(), &end, 10);
        // Entries that are no positive number are skipped; the last flag
        // still goes with the list's last entry only.
        const bool last = i + 1 == list.size();
        if (list[i].empty() || !end || *end != '\0' || id <= 0) {
            if (last && read > 0) {
                openForm_.RecalcTaxes();
                ++TaxRecounts;
                RefreshRows(true);
            }
            continue;
        }
        // A kind whose first price is not edited always takes the prices afresh.
        if (ReadDocRow(int(id), redAllowed, last, recalcPrices || !editCena1)) ++read;
    }
    if (!list.empty()) RefreshRows(true);
    return read;
}

bool TfrmDoc::itemTextImportClick(std::string FileName) {
    if (!Document || !canEditRows() || !Document->LocalTable() || rowsFromElsewhereRefused(false)) return false;
    qx::db::LocalTable& t = *Document->LocalTable();
    if (t.state() == qx::db::DataSetState::Edit || t.state() == qx::db::DataSetState::Insert) t.post();
    qx::db::LocalDatabase& local = t.database();
    TcsImportFromTextFile import(Document->Shop());
    int added = 0;
    try {
        added = import.LoadDocRows(FileName, local, Document->LocalTableName, visible());
    } catch (const std::exception& e) {
        ShowError(std::string("Загрузка накладной из текстового файла: ") + e.what());
        RefreshRows(true);
        return false;
    }
    if (FileName.empty()) return false;
    // The rows read take the header's sales-tax flag.
    try {
        qx::db::Params p;
        p.set("IsNP", qx::db::Value(int64_t(SalesTaxOn() ? 1 : 0)));
        local.execSql("UPDATE " + local.sqlIdentifier(Document->LocalTableName) + " SET IsNP = :IsNP", p);
    } catch (const std::exception&) {
        LogSwallowedError("TfrmDoc.itemTextImportClick: IsNP");
        ShowInfo("Ошибка при обновлении данных о налоге с продаж");
    }
    t.refresh();
    openForm_.RecalcTaxes();
    ++TaxRecounts;
    RefreshRows(true);
    return added > 0;
}
