// The document form's "Восстановить с диска": rows of a working copy that was
// never saved come back from the user's local rows file.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csDialog.h"
#include "documents/csDocument.h"
#include "documents/forms/DocRepairLocal.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/WaitMessage.h"
#include "users/User.h"

#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;

bool TfrmDoc::itemReadDocFromDiskClick() {
    if (!Document || !canEditRows()) return false;
    if (!State.IsKolEditedByRow) {
        ShowWarning("Запрещено менять количество по строкам в документе");
        return false;
    }
    if (!State.IsSummaEditedByRow) {
        ShowWarning("Запрещено менять cумму по строкам в документе");
        return false;
    }
    TShop& shop = Document->Shop();
    const int idUser = shop.User ? shop.User->UserId : 0;
    std::string table;
    bool withCells = false;
    {
        TfrmDocRepairLocal dialog(shop, idUser, Document->LocalTableName);
        dialog.created();
        if (dialog.showModal() != mr::Ok) return false;
        table = dialog.ChosenTable();
        withCells = dialog.WithCells();
    }
    if (table.empty()) return false;
    if (shop.User)
        shop.User->WriteDocAction(0, Document->IdDocument, 0, "MAIN",
                                  "Восстановление накладной с локального диска <" + table + ">", 0);
    TcsDocument::TRowsFrom options;
    options.RedAllowed = shop.RedKolAllowed;
    options.UseDocPrice = shop.UseDocPrice;
    options.Reserve = Move.WriteToTempKart && DocState != dsHeader && !IsViewOnly();
    if (qx::db::DataSet* h = datMain.dataSet(); h && h->active())
        options.IdSection = qx::db::intOf(*h, State.VidDocIndex == 0 ? "IdSpr1" : "IdSpr2");
    // The kinds that refuse goods blocked by a price-change order: the list
    // the trade core's price settings hold, as the row card reads it.
    options.MovesForLock = shop.MovesForLock;
    // Each restored row is posted through the rows table, so a cash-desk kind
    // registers it on the fiscal register like a typed row (rowBeforePost); a
    // line the register refuses is not restored and comes back in Errors.
    TcsDocument::TRestoreResult result;
    {
        std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Загрузка накладной");
        try {
            result = Document->RestoreLocalRows(table, options, withCells, [&](int n) {
                if (wait) wait->ShowMessage("Загрузка накладной: " + std::to_string(n));
            });
        } catch (const std::exception& e) {
            // A file another program holds is refused at once; the user hears why.
            ReportError(className(), "itemReadDocFromDiskClick", e.what(), false);
            result.Errors.push_back(std::string("Файл не прочитан: ") + e.what());
        }
    }
    if (result.CellsMissing) ShowError("Невозможно загрузить информацию о местах хранения");
    State.Totals.LastNRow = Document->LastNRow;
    RefreshRows(true);
    if (!result.Errors.empty()) ShowInfoMemoLines(result.Errors, "Ошибки при загрузке строк накладной");
    return result.Restored > 0;
}
