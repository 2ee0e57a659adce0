/*
 * Runs the card index commands straight against the database and reports the outcome as a value, a
 * message box or a log line. The two deletes go the same way: read the stock through selectRows,
 * refuse when it is not zero, ask the user, then hand runDelete a statement that repeats the stock
 * test, and let deleted turn the row count into the result. Filling cells reads stock the same way
 * but writes through the AddCellCard hook, so nothing is placed until that hook is installed. No
 * state is kept here between calls.
 */
#include "goods/KartCommands.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "goods/KartHooks.h"
#include "goods/ShopLabel.h"
#include "trade/core/Shop.h"

#include <cmath>

namespace {

// Opens a fresh query for each call and hands the rows back by value, so they outlive the query.
TSelectedRows selectRows(const std::string& DatabaseName, const std::string& Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.OpenRows();
}

// Looks at the first row only, so callers test Empty() before; a null quantity counts as 0.
double number(const TSelectedRows& Rows, std::string_view Field) {
    const qx::db::Value& v = Rows.Field(0, Field);
    return v.isNull() ? 0.0 : v.asNumber();
}

// Runs a guarded delete; the rows it removed, or -1 with the error.
int64_t runDelete(const std::string& DatabaseName, const std::string& Sql, const TSqlParamValues& Params,
                  std::string& Error) {
    try {
        TcsExecSQLQuery q;
        q.SetDatabaseName(DatabaseName);
        q.SetSQL(Sql);
        for (const auto& [name, value] : Params) q.ParamByName(name) = value;
        return q.ExecSQL();
    } catch (const std::exception& e) {
        Error = e.what();
        return -1;
    }
}

// Exactly one removed row is success. With 0 rows the card was gone or its stock no longer passed
// the condition, and the plain message is shown; after -1 from runDelete the error text follows on
// a second line.
TKartDeleteResult deleted(int64_t Rows, const std::string& Error) {
    if (Rows == 1) return TKartDeleteResult::Deleted;
    ShowWarning(Error.empty() ? std::string("Ошибка при удалении записи из картотеки")
                              : "Ошибка при удалении записи из картотеки\n" + Error);
    return TKartDeleteResult::Failed;
}

} // namespace

TKartDeleteResult DeleteKartCard(TShop& Shop, int IdLabel, int IdSection, const std::string& FullName) {
    const std::string db = Shop.DatabaseName();
    const TSqlParamValues keys = {{"IdLabel", qx::db::Value(IdLabel)}, {"IdSection", qx::db::Value(IdSection)}};
    const TSelectedRows kart =
        selectRows(db, "SELECT Kol0, KolTek FROM Kart WHERE IdLabel = :IdLabel AND IdSection = :IdSection", keys);
    // A missing card reads as zero stock: the question is still asked, the DELETE then removes 0
    // rows and the result is Failed.
    const double kol0 = kart.Empty() ? 0 : number(kart, "KOL0");
    const double kolTek = kart.Empty() ? 0 : number(kart, "KOLTEK");
    // Without ShopLabel the item is treated as goods. A service is refused here for its opening
    // quantity alone; its current stock is tested by the DELETE.
    const bool service = Shop.ShopLabel && Shop.ShopLabel->IsLabelService(IdLabel);
    if (service) {
        if (kol0 != 0) {
            const TSelectedRows rows =
                selectRows(db, "SELECT c.Name FROM Label l JOIN LabelCategory c ON c.Id = l.IdCategory WHERE l.Id = :IdLabel",
                           {{"IdLabel", qx::db::Value(IdLabel)}});
            const qx::db::Value& category = rows.First("Name");
            ShowInfo("Внимание!!! Ошибка: Услуга не должна иметь начального остатка. Проверьте настройку категорий."
                     " (\"Настройка\" > \"Категории ТМЦ\" > \"" +
                     (category.isNull() ? std::string() : Trim(category.asString())) + "\" > \"Тип категории\")");
            return TKartDeleteResult::Refused;
        }
    } else if (RoundToDigits(3, kol0) != 0 || RoundToDigits(3, kolTek) != 0) {
        ShowWarning("Удалять можно только запись с нулевыми остатками");
        return TKartDeleteResult::Refused;
    }
    if (!AskQuestion("Картотека", "Удалить карточку <" + FullName + ">")) return TKartDeleteResult::Cancelled;
    std::string error;
    // One statement: the zero stock is checked where the row is removed.
    const int64_t rows = runDelete(db,
                                   "DELETE FROM Kart "
                                   "  WHERE IdLabel = :IdLabel AND IdSection = :IdSection AND "
                                   "  (-1) * Kol0 < 0.0001 and Kol0 < 0.0001 AND "
                                   "  (-1) * KolTek < 0.0001 and KolTek < 0.0001",
                                   keys, error);
    return deleted(rows, error);
}

TKartDeleteResult DeleteKartByBatchCard(const std::string& DatabaseName, int IdLabelByBatch, int IdSection) {
    const TSqlParamValues keys = {{"IdLabelByBatch", qx::db::Value(IdLabelByBatch)},
                                  {"IdSection", qx::db::Value(IdSection)}};
    const TSelectedRows card = selectRows(
        DatabaseName, "SELECT * FROM KartByBatch WHERE IdLabelByBatch = :IdLabelByBatch AND IdSection = :IdSection", keys);
    // Batch stock is compared with zero exactly, here and in the DELETE, with no rounding as for
    // goods cards: 0.00005 is enough to refuse.
    if (!card.Empty() && (number(card, "KOL0") != 0 || number(card, "KOLTEK") != 0)) {
        ShowInfo("Удалять можно только запись с нулевыми остатками");
        return TKartDeleteResult::Refused;
    }
    if (!AskQuestion("Картотека по партиям", "Удалить карточку ?")) return TKartDeleteResult::Cancelled;
    std::string error;
    const int64_t rows = runDelete(DatabaseName,
                                   "DELETE FROM KartByBatch "
                                   "  WHERE IdLabelByBatch = :IdLabelByBatch AND IdSection = :IdSection AND Kol0 = 0 "
                                   "AND KolTek = 0",
                                   keys, error);
    return deleted(rows, error);
}

std::vector<int> LabelAnalogs(const std::string& DatabaseName, int IdLabel) {
    std::vector<int> out;
    const TSelectedRows rows = selectRows(DatabaseName, "select idlabel from labelanalog where IDPARENTLABEL = :IdLabel",
                                          {{"IdLabel", qx::db::Value(IdLabel)}});
    // Rows with a null id are left out; repeated ids stay, and an item without analogs gives an
    // empty list.
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const qx::db::Value& v = rows.Field(i, "IDLABEL");
        if (!v.isNull()) out.push_back(static_cast<int>(v.asInt64()));
    }
    return out;
}

void KartByCellPacket(const std::string& DatabaseName, int IdSection, const std::vector<int>& Items, int Part,
                      int Stellage, int Cell, const std::function<void(int IdLabel)>& Unmark,
                      const std::function<void(int Position)>& Progress) {
    for (size_t i = 0; i < Items.size(); ++i) {
        // Progress comes before the checks, so the position also advances for items that are
        // skipped.
        if (Progress) Progress(static_cast<int>(i));
        const int id = Items[i];
        if (id <= 0) continue;
        const TSqlParamValues keys = {{"IdLabel", qx::db::Value(id)}, {"IdSection", qx::db::Value(IdSection)}};
        // One cell card anywhere in the section is enough to pass the item over, whatever cell was
        // asked for, and it is not unmarked.
        if (!selectRows(DatabaseName, "SELECT Id FROM KartByCell WHERE IdLabel = :IdLabel AND IdSection = :IdSection", keys)
                 .Empty())
            continue;
        const TSelectedRows kart =
            selectRows(DatabaseName, "SELECT KolTek FROM Kart WHERE IdLabel = :IdLabel AND IdSection = :IdSection", keys);
        // No stock card counts as stock 0. Zero and negative stock both take the last branch,
        // where the item is unmarked without a cell card.
        const double kol = kart.Empty() ? 0 : number(kart, "KOLTEK");
        if (kol > 0) {
            std::string error;
            const auto& add = KartHooks().AddCellCard;
            // A missing hook leaves error empty, so the item stays marked and nothing is logged. A
            // failed item does not stop the loop.
            if (add && add(IdSection, Part, Stellage, Cell, id, kol, error)) {
                if (Unmark) Unmark(id);
            } else if (!error.empty()) {
                WriteErrorLog("Места хранения: " + error);
            }
        } else if (Unmark) {
            Unmark(id);
        }
    }
}
