#include "stock/ShopTempKart.h"

#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/Shop.h"

#include <stdexcept>
#include <string_view>

bool TShopTempKart::run(const std::string& Sql, int IdDoc, int IdSection, int DocIsOpen) {
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(Sql);
        if (Sql.find(":IdDoc") != std::string::npos) q.ParamByName("IdDoc") = IdDoc;
        if (Sql.find(":IdSection") != std::string::npos) q.ParamByName("IdSection") = IdSection;
        if (Sql.find(":DocIsOpen") != std::string::npos) q.ParamByName("DocIsOpen") = DocIsOpen;
        if (Sql.find(":IdMachine") != std::string::npos) q.ParamByName("IdMachine") = shop_.ComputerName;
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TShopTempKart::DeleteByDoc(int IdDoc, int DocIsOpen) {
    LastError.clear();
    std::string where;
    if (IdDoc == 0)
        where = "WHERE COALESCE(IdDoc, 0) = 0 AND IdMachine = :IdMachine";
    else if (DocIsOpen < 0)
        // The rows of the document and those its rows reserve as an order.
        where = "WHERE IdDoc = :IdDoc";
    else
        where = "WHERE IdDoc = :IdDoc AND COALESCE(DocIsOpen, 0) = :DocIsOpen";
    if (!run("DELETE FROM TempKart " + where + (IdDoc != 0 && DocIsOpen < 0 ? " OR IdDocInvoice = :IdDoc" : ""),
             IdDoc, 0, DocIsOpen))
        return false;
    return run("DELETE FROM TempKartByBatch " + where, IdDoc, 0, DocIsOpen);
}

bool TShopTempKart::RebuildForDoc(int IdDoc, int IdSection, int DocIsOpen, bool ByBatch, bool IsInvoice,
                                  bool /*WithOrderRows*/) {
    LastError.clear();
    if (!run("DELETE FROM TempKart WHERE IdDoc = :IdDoc", IdDoc, 0, 0)) return false;
    if (!run("DELETE FROM TempKartByBatch WHERE IdDoc = :IdDoc", IdDoc, 0, 0)) return false;
    const std::string kol = IsInvoice ? "d.Kol - COALESCE(d.KolInvoiceOut, 0) - COALESCE(d.KolNoActual, 0)" : "d.Kol";
    if (!run("INSERT INTO TempKart (Id, IdRow, IdRowInvoice, IdLabel, IdSection, Kol, IdDoc, IdMachine, DocIsOpen, "
             "IdDocInvoice)\n"
             "SELECT GEN_ID(TempKart, 1), d.Id, COALESCE(d.IdRowInvoice, 0), d.IdLabel, :IdSection, " +
                 kol + ", d.IdDoc, :IdMachine, :DocIsOpen, COALESCE(d.IdDocInvoice, 0)\n"
                       "FROM Doc d WHERE d.IdDoc = :IdDoc AND " +
                 kol + " > 0",
             IdDoc, IdSection, DocIsOpen))
        return false;
    if (!ByBatch) return true;
    const std::string batchKol =
        IsInvoice ? "b.Kol - COALESCE(b.KolInvoiceOut, 0) - COALESCE(b.KolNoActual, 0)" : "b.Kol";
    return run("INSERT INTO TempKartByBatch (Id, IdMachine, IdDoc, IdRow, IdSection, IdLabel, IdLabelByBatch, Kol, "
               "DocIsOpen)\n"
               "SELECT GEN_ID(TempKartByBatch, 1), :IdMachine, b.IdDoc, COALESCE(b.IdRowDoc, b.IdRow), :IdSection, "
               "b.IdLabel, b.IdLabelByBatch, " +
                   batchKol + ", :DocIsOpen\nFROM DocByBatch b WHERE b.IdDoc = :IdDoc AND b.IdLabelByBatch > 0 AND " +
                   batchKol + " > 0",
               IdDoc, IdSection, DocIsOpen);
}

bool TShopTempKart::InsertRow(int IdDoc, int IdSection, int IdLabel, int IdRow, int IdLabelByBatch, double Kol,
                              int DocIsOpen, int IdDocInvoice, int IdRowInvoice) {
    LastError.clear();
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("INSERT INTO TempKart (Id, IdRow, IdRowInvoice, IdLabel, IdSection, Kol, IdDoc, IdMachine, DocIsOpen, "
                 "IdDocInvoice)\n"
                 "VALUES (GEN_ID(TempKart, 1), :IdRow, :IdRowInvoice, :IdLabel, :IdSection, :Kol, :IdDoc, :IdMachine, "
                 ":DocIsOpen, :IdDocInvoice)");
        q.ParamByName("IdRow") = IdRow;
        q.ParamByName("IdRowInvoice") = IdRowInvoice;
        q.ParamByName("IdLabel") = IdLabel;
        q.ParamByName("IdSection") = IdSection;
        q.ParamByName("Kol") = Kol;
        q.ParamByName("IdDoc") = IdDoc;
        q.ParamByName("IdMachine") = shop_.ComputerName;
        q.ParamByName("DocIsOpen") = DocIsOpen;
        q.ParamByName("IdDocInvoice") = IdDocInvoice;
        q.ExecSQL();
        if (IdLabelByBatch <= 0) return true;
        TcsViewQuery b;
        b.SetSQLConnection(&shop_.Connection());
        b.SetSQL("INSERT INTO TempKartByBatch (Id, IdMachine, IdDoc, IdRow, IdSection, IdLabel, IdLabelByBatch, Kol, "
                 "DocIsOpen)\n"
                 "VALUES (GEN_ID(TempKartByBatch, 1), :IdMachine, :IdDoc, :IdRow, :IdSection, :IdLabel, "
                 ":IdLabelByBatch, :Kol, :DocIsOpen)");
        b.ParamByName("IdMachine") = shop_.ComputerName;
        b.ParamByName("IdDoc") = IdDoc;
        b.ParamByName("IdRow") = IdRow;
        b.ParamByName("IdSection") = IdSection;
        b.ParamByName("IdLabel") = IdLabel;
        b.ParamByName("IdLabelByBatch") = IdLabelByBatch;
        b.ParamByName("Kol") = Kol;
        b.ParamByName("DocIsOpen") = DocIsOpen;
        b.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

void CheckReservedOnStart(TShop& Shop) {
    struct Table {
        const char* name;
        const char* note;
        const char* deleteCondition;
    };
    const Table tables[] = {
        {"TempKart", "Найден незавершенный вводимый документ. Восстановить зарезервированное количество ? ",
         "(SELECT Count(*) FROM main WHERE Main.Id = TempKart.IdDoc AND Main.Status + 0 = 0) = 0"},
        {"TempKartByBatch",
         "Найден незавершенный вводимый документ. Восстановить зарезервированное количество параллельной картотеки ? ",
         "(SELECT Count(*) FROM main WHERE Main.Id = TempKartByBatch.IdDoc AND Main.Status = 0) = 0"},
    };
    const bool byBatch = Shop.Service<TShopKartByBatch>().UseKartByBatch;
    for (const Table& t : tables) {
        if (std::string_view(t.name) == "TempKartByBatch" && !byBatch) continue;
        const std::string table = t.name;
        const TSelectedRows left = SelectRows(Shop.DatabaseName(),
                                              "SELECT FIRST 1 Id FROM " + table + " WHERE IdMachine = :IdMachine AND " +
                                                  "(SELECT Count(*) FROM main WHERE Main.Id = " + table +
                                                  ".IdDoc AND Main.Status + 0 = 0) = 0",
                                              {{"IdMachine", qx::db::Value(Shop.ComputerName)}});
        if (left.Empty()) continue;
        if (AnyDialog("Проверка зарезервированного количества", t.note, "!Да(bkOk),Нет(bkCancel)") != 1) continue;
        try {
            TcsViewQuery q;
            q.SetSQLConnection(&Shop.Connection());
            q.SetSQL("DELETE FROM " + table + " WHERE IdMachine = :IdMachine AND " + t.deleteCondition);
            q.ParamByName("IdMachine") = Shop.ComputerName;
            q.ExecSQL();
        } catch (const std::exception& e) {
            ShowError(std::string("Произошла ошибка при выполнении запроса: ") + e.what());
        }
    }
}
