#include "stock/ShopKartByBatch.h"

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "platform/db/FieldReaders.h"

#include <stdexcept>
#include <vector>

namespace {

} // namespace

std::string TShopKartByBatch::GetBatchListFieldName(int IdBatchList) const {
    TcsQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSqlText("SELECT FieldName FROM BatchList WHERE Id = :Id");
    q.ParamByName("Id")->set(IdBatchList);
    q.open();
    return q.isEmpty() ? std::string() : Trim(q.fieldByName("FieldName").asString());
}

void TShopKartByBatch::ReadSettings(TcsCommonSetting& Settings) {
    UseKartByBatch =
        Settings.ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "Использовать параллельную картотеку");
    OutOrderListFields.clear();
    if (UseKartByBatch)
        Settings.ReadString("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "OutOrderListFields", OutOrderListFields, "",
                            "Перечень полей для сортировки при авто-подборе партий");
}

TqxSqlConnection& TShopKartByBatch::connection() const { return ConnectionByName(DatabaseName); }

bool TShopKartByBatch::AddKolTek(int IdShop, int IdSection, int IdLabel, int IdLabelByBatch, double Delta) {
    LastError.clear();
    try {
        // One statement adds to the card or makes it; the unique key of the
        // pair keeps two workstations from making two cards.
        TcsViewQuery q;
        q.SetSQLConnection(&connection());
        q.SetSQL("MERGE INTO KartByBatch k\n"
                 "USING (SELECT CAST(:IdLabelByBatch AS INTEGER) AS IdLabelByBatch, CAST(:IdSection AS INTEGER) AS "
                 "IdSection,\n"
                 "  CAST(:IdShop AS INTEGER) AS IdShop, CAST(:IdLabel AS INTEGER) AS IdLabel,\n"
                 "  CAST(:Kol AS DOUBLE PRECISION) AS Kol FROM rdb$database) s\n"
                 "ON k.IdLabelByBatch = s.IdLabelByBatch AND k.IdSection = s.IdSection\n"
                 "WHEN MATCHED THEN UPDATE SET KolTek = COALESCE(k.KolTek, 0) + s.Kol\n"
                 "WHEN NOT MATCHED THEN INSERT (Id, IdLabelByBatch, IdSection, IdShop, IdLabel, KolTek, KolInvoice)\n"
                 "  VALUES (GEN_ID(KartByBatch, 1), s.IdLabelByBatch, s.IdSection, s.IdShop, s.IdLabel, s.Kol, 0)");
        q.ParamByName("IdLabelByBatch") = IdLabelByBatch;
        q.ParamByName("IdSection") = IdSection;
        q.ParamByName("IdShop") = IdShop;
        q.ParamByName("IdLabel") = IdLabel;
        q.ParamByName("Kol") = Delta;
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TShopKartByBatch::PostDoc(const qx::db::DataSet& Header, int Koef) {
    LastError.clear();
    const int idDoc = qx::db::intOf(Header, "Id");
    const int idShop = qx::db::intOf(Header, "IdShop");
    const int side[2][2] = {{qx::db::intOf(Header, "IdType1"), qx::db::intOf(Header, "IdSpr1")},
                            {qx::db::intOf(Header, "IdType2"), qx::db::intOf(Header, "IdSpr2")}};
    struct Row {
        int idLabel, idLabelByBatch;
        double kol;
    };
    std::vector<Row> rows;
    bool keeps[2] = {false, false};
    try {
        TcsViewQuery t;
        t.SetSQLConnection(&connection());
        t.SetSQL("SELECT Has_row FROM Type_oper WHERE Id = :Id");
        for (int i = 0; i < 2; ++i) {
            if (side[i][0] <= 0) continue;
            OpenByParam(&t, "Id", Variant(side[i][0]));
            keeps[i] = !t.isEmpty() && qx::db::intOf(t, "Has_row") == 1;
            t.close();
        }
        TcsViewQuery q;
        q.SetSQLConnection(&connection());
        q.SetSQL("SELECT IdLabel, IdLabelByBatch, Kol FROM DocByBatch WHERE IdDoc = :IdDoc AND IdLabelByBatch > 0 "
                 "ORDER BY Id");
        OpenByParam(&q, "IdDoc", Variant(idDoc));
        for (; !q.eof(); q.next())
            rows.push_back({qx::db::intOf(q, "IdLabel"), qx::db::intOf(q, "IdLabelByBatch"), q["Kol"].asFloat()});
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (!keeps[i]) continue;
        const int sign = i == 0 ? 1 : -1;
        for (const Row& r : rows)
            if (!AddKolTek(idShop, side[i][1], r.idLabel, r.idLabelByBatch, r.kol * sign * Koef)) return false;
    }
    return true;
}

void TShopKartByBatch::InsertDocByBatch(TqxSqlConnection& Connection, int Id, const TDocByBatchRow& Row) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdRow, IdLabelByBatch, IdLabel, Kol, IsDocIn, IdShop, "
             "IdSection, IdDocBack, IdRowBack) VALUES (:Id, :IdDoc, :IdRowDoc, :IdRowDoc, :IdLabelByBatch, :IdLabel, "
             ":Kol, :IsDocIn, :IdShop, :IdSection, :IdDocBack, :IdRowBack)");
    q.ParamByName("Id") = qx::db::Value(Id);
    q.ParamByName("IdDoc") = qx::db::Value(Row.IdDoc);
    q.ParamByName("IdRowDoc") = qx::db::Value(Row.IdRowDoc);
    q.ParamByName("IdLabelByBatch") = qx::db::Value(Row.IdLabelByBatch);
    q.ParamByName("IdLabel") = qx::db::Value(Row.IdLabel);
    q.ParamByName("Kol") = qx::db::Value(Row.Kol);
    q.ParamByName("IsDocIn") = qx::db::Value(Row.IsDocIn);
    q.ParamByName("IdShop") = qx::db::Value(Row.IdShop);
    q.ParamByName("IdSection") = qx::db::Value(Row.IdSection);
    q.ParamByName("IdDocBack") = qx::db::Value(Row.IdDocBack);
    q.ParamByName("IdRowBack") = qx::db::Value(Row.IdRowBack);
    q.ExecSQL();
}
