// Checks of the document form over its rows: red stock.

#include "documents/forms/FrmDoc.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "documents/DocRedKolCheck.h"
#include "documents/csDocument.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "trade/core/Shop.h"
#include "ui/base/WaitMessage.h"
#include "ui/base/qxInsertRecord.h"

#include <memory>
#include <string>

int TfrmDoc::itemCheckRedKolClick() {
    if (!Document || !canEditRows() || Move.Id <= 0) return 0;
    TShop& shop = Document->Shop();
    int idSection = 0;
    if (qx::db::DataSet* h = datMain.dataSet(); h && h->active())
        idSection = qx::db::intOf(*h, State.VidDocIndex == 0 ? "IdSpr1" : "IdSpr2");
    const std::string symbol = shop.SymbolInGrid ? shop.SymbolInGrid->GetInsSymbol() : TSymbolInGrid().GetInsSymbol();
    int red = 0;
    {
        std::unique_ptr<TWaitMessage> wait = ShowWaitMessage("Проверка документа");
        try {
            red = CheckRedKolRows(shop, *Document->LocalTable(), Move, Document->IdDocument, idSection, symbol,
                                  [&](int n) {
                                      if (wait) wait->ShowMessage("Проверка документа: " + std::to_string(n));
                                  });
        } catch (const std::exception& e) {
            wait.reset();
            ReportError(className(), "CheckRedkolInDoc", std::string("Проверка документа на отрицательные остатки. ") + e.what(),
                        true);
            RefreshRows(true);
            return 0;
        }
    }
    RefreshRows(true);
    if (red > 0)
        ShowInfo("Внимание!!! Найдено " + std::to_string(red) + " позиций с отрицательным количеством. \rПроверьте документ");
    return red;
}
