// The scanning of the document form's rows: the form's local rows counted
// in the scanning form and written back.

#include "warehouse/ShopScannerAccept.h"

#include "core/data/CommonUtil.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "documents/forms/DocFormPlugIns.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/Params.h"
#include "platform/os/Paths.h"
#include "platform/ui/Application.h"
#include "trade/core/Shop.h"
#include "ui/base/ProgressFormU.h"

#include <cctype>
#include <memory>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// A local table name the statements may carry: letters, digits and '_'.
bool plainName(const std::string& Name) {
    // The name is checked because a table name cannot be bound as a parameter: both functions
    // below paste it between double quotes, where a quote inside it would end the identifier
    // early.
    if (Name.empty()) return false;
    // The loop takes unsigned char because isalnum is undefined for negative values, which
    // non-ASCII bytes have where char is signed.
    for (unsigned char c : Name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

// NULL prices, factors and quantities count as 0, so the sums below can be computed without a
// check of their own.
double numberOf(const db::Value& V) { return V.isNull() ? 0 : V.asNumber(); }
std::string textOf(const db::Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }

} // namespace

// Loads the rows in nRow order, with IdRow deciding between equal numbers. A refused name leaves
// Table untouched; a database error can leave it cleared or partly filled, so its rows count only
// when the result is true.
bool ScanTableFromLocalRows(db::LocalDatabase& Local, const std::string& TableName, TScanTable& Table,
                            std::string& Error) {
    if (!plainName(TableName)) {
        Error = "Недопустимое имя таблицы строк: <" + TableName + ">";
        return false;
    }
    try {
        Table.Rows.clear();
        std::unique_ptr<db::RowCursor> c =
            Local.openCursor("SELECT IdRow, IdLabel, IdCategory, Code, name, BarCode, Ed, KoefLarge, cena, kol, "
                             "IdRowInvoice FROM \"" +
                                 TableName + "\" ORDER BY nRow, IdRow",
                             db::Params());
        std::vector<db::Value> r;
        while (c->fetch(r)) {
            TScanRow s;
            // The values are taken by position, so the column list above and these indexes must
            // change together: r[0] is IdRow and r[10] is IdRowInvoice.
            s.Id = db::intOf(r[0]);
            s.IdLabel = db::intOf(r[1]);
            s.IdCategory = db::intOf(r[2]);
            s.Code = textOf(r[3]);
            s.Name = textOf(r[4]);
            s.BarCode = textOf(r[5]);
            s.Ed = textOf(r[6]);
            s.LargeKoef = numberOf(r[7]);
            s.Cena = numberOf(r[8]);
            // The quantity of the local row becomes KolByDoc. Kol, which the write-back uses, is
            // not set here.
            s.KolByDoc = numberOf(r[9]);
            s.IdRowInvoice = db::intOf(r[10]);
            Table.Rows.push_back(s);
        }
    } catch (const std::exception& e) {
        Error = e.what();
        return false;
    }
    return true;
}

// Writes the counted quantities in one transaction, so an error on a later row also undoes the
// rows before it. Kol replaces the old quantity and is not added to it.
bool WriteScanTableToLocalRows(db::LocalDatabase& Local, const std::string& TableName, const TScanTable& Table,
                               std::vector<int>* Deleted, std::string& Error) {
    if (!plainName(TableName)) {
        Error = "Недопустимое имя таблицы строк: <" + TableName + ">";
        return false;
    }
    const std::string t = "\"" + TableName + "\"";
    std::vector<int> removed;
    try {
        Local.startTransaction();
        for (const TScanRow& r : Table.Rows) {
            db::Params key;
            key.set("IdRow", db::Value(static_cast<int64_t>(r.Id)));
            // A row with nothing counted leaves the document. Its saved Id must be read before the
            // DELETE, as it cannot be found afterwards; only an Id above 0 is reported, so a row
            // without one is just removed.
            if (r.Kol <= 0) {
                const int saved = db::intOf(Local.selectValue("SELECT Id FROM " + t + " WHERE IdRow = :IdRow", key));
                Local.execSql("DELETE FROM " + t + " WHERE IdRow = :IdRow", key);
                if (saved > 0) removed.push_back(saved);
                continue;
            }
            std::unique_ptr<db::RowCursor> c =
                Local.openCursor("SELECT cena, cena_nac, CenaV FROM " + t + " WHERE IdRow = :IdRow", key);
            std::vector<db::Value> p;
            // A counted row with no local row is passed over without an error. Goods scanned
            // beyond the document (negative Id) end here, and StartScannerAccept hands them over
            // through AddedGoods.
            if (!c->fetch(p)) continue;
            // The cursor is closed before the UPDATE, so no read of the row stays open while it is
            // changed.
            c.reset();
            db::Params set = key;
            set.set("Kol", db::Value(r.Kol));
            // p follows the SELECT: cena, cena_nac, CenaV. With Kol 2.5 and cena 10.30 the sum is
            // 25.75; a NULL price gives 0.
            set.set("Summa", db::Value(RoundToDigits(2, r.Kol * numberOf(p[0]))));
            set.set("SummaNac", db::Value(RoundToDigits(2, r.Kol * numberOf(p[1]))));
            set.set("SummaV", db::Value(RoundToDigits(2, r.Kol * numberOf(p[2]))));
            // The whole count goes to both kol and InputKol, so InputKolLarge is set to 0 to keep
            // an earlier large-unit entry from standing beside it.
            Local.execSql("UPDATE " + t +
                              " SET kol = :Kol, InputKol = :Kol, InputKolLarge = 0, summa = :Summa, "
                              "summa_nac = :SummaNac, SummaV = :SummaV WHERE IdRow = :IdRow",
                          set);
        }
        Local.commit();
    } catch (const std::exception& e) {
        // The check is needed because startTransaction itself may have thrown, leaving nothing to
        // roll back.
        if (Local.inTransaction()) Local.rollback();
        Error = e.what();
        return false;
    }
    // The ids reach the caller only after the commit, so a rolled-back write never reports rows as
    // deleted.
    if (Deleted) Deleted->insert(Deleted->end(), removed.begin(), removed.end());
    return true;
}

// The result and Accepted tell different things: a cancelled window returns true with Accepted
// false, while false means a failure already shown to the user.
bool StartScannerAccept(TShop& Shop, const TDocScannerAccept& Request, bool& Accepted) {
    Accepted = false;
    std::unique_ptr<db::LocalDatabase> own;
    // own is declared first and lives to the end of the function, since local may refer to a
    // database it holds.
    db::LocalDatabase& local = LocalDatabaseOfFolder(Shop.TempDir, own);
    auto* f = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    f->Shop = &Shop;
    f->IsFromDocument = true;
    f->IdShop = Request.IdShop;
    f->SetStartSearchField();
    f->LoadUserState();
    f->InstallReportHotKeys();
    // This value holds when the shop has no common settings; otherwise the setting read below
    // replaces it.
    f->CanMoreGoods = true;
    if (Shop.csCommonSetting) {
        f->CanAddGoods = Shop.csCommonSetting->ReadBool(
            "ДОКУМЕНТ", "CANADDGOODSSCANERACCEPT", false,
            "При проверке товара в документе сканером разрешено добавлять позиции");
        f->CanMoreGoods = Shop.csCommonSetting->ReadBool(
            "ДОКУМЕНТ", "CANMOREGOODSSCANERACCEPT", true,
            "При проверке товара в документе сканером разрешено большее количество");
    }
    if (!Request.Caption.empty()) f->setCaption(Request.Caption);
    // Each return below comes after exactly one call of drop, and f must not be used after it.
    const auto drop = [f] {
        f->setName("");
        f->release();
    };
    const std::string tableName = Trim(Request.LocalTableName);
    if (tableName.empty()) {
        drop();
        ShowInfo("Не задано наименование таблицы источника данных");
        return false;
    }
    // A name that is not plain is not looked up here; it goes on to ScanTableFromLocalRows, which
    // refuses it with its own message.
    if (plainName(tableName) && !local.tableExists(tableName)) {
        drop();
        ShowInfo("Не найден файл <" + qx::os::joinPath(Shop.TempDir, tableName) + ">");
        return false;
    }
    TProgressForm progress;
    progress.Caption = "Подтвержение накладных со сканером";
    progress.Msg = "Обработано %D позиций из %D ";
    progress.SetLines({"Чтение накладной"});
    progress.Show();
    std::string error;
    if (!ScanTableFromLocalRows(local, tableName, f->Table, error)) {
        progress.Close();
        drop();
        ShowError(error);
        return false;
    }
    progress.Close();
    f->ShowAll();
    const bool confirmed = f->showModal() == mr::Ok;
    // The table is copied because the form is released before the rows are written.
    const TScanTable table = f->Table;
    drop();
    if (!confirmed) return true;
    progress.SetMaxValue(int(table.Rows.size()));
    progress.SetLines({"Проставление заданного количества в накладную"});
    progress.Show();
    const bool written = WriteScanTableToLocalRows(local, tableName, table, Request.DeletedRowIds, error);
    progress.Close();
    if (!written) {
        ShowError(error);
        return false;
    }
    // Goods scanned that the document does not have go back to the form,
    // which appends them as new rows.
    if (Request.AddedGoods)
        for (const TScanRow& r : table.Rows)
            if (r.Id < 0 && r.IdLabel > 0 && r.Kol > 0) Request.AddedGoods->push_back({r.IdLabel, r.Kol});
    // Set only once the local rows are committed and the added goods are handed over.
    Accepted = true;
    return true;
}
