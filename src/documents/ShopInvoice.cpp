#include "documents/ShopInvoice.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/csViewQuery.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "trade/core/Shop.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace {

using InvoiceParams = std::vector<std::pair<std::string, qx::db::Value>>;

int invoiceInt(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asInteger() : 0;
}

double invoiceFloat(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

int64_t invoiceExec(TqxSqlConnection& Conn, const std::string& Sql, const InvoiceParams& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

qx::db::Value invoiceValue(TqxSqlConnection& Conn, const std::string& Sql, const InvoiceParams& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    q.open();
    if (q.isEmpty() || q.fieldCount() == 0) return {};
    const qx::db::Field& f = q.field(0);
    if (f.isNull()) return {};
    return qx::db::Value(f.asFloat());
}

// Adds to the reserve of a goods item in a section, making its card when
// there is none (the unique key of the pair keeps it one card).
void addReserve(TqxSqlConnection& Conn, int IdLabel, int IdSection, double Kol) {
    invoiceExec(Conn,
                "MERGE INTO Kart k\n"
                "USING (SELECT CAST(:IdLabel AS INTEGER) AS IdLabel, CAST(:IdSection AS INTEGER) AS IdSection,\n"
                "  CAST(:Kol AS DOUBLE PRECISION) AS Kol FROM rdb$database) s\n"
                "ON k.IdLabel = s.IdLabel AND k.IdSection = s.IdSection\n"
                "WHEN MATCHED THEN UPDATE SET KolInvoice = COALESCE(k.KolInvoice, 0) + s.Kol\n"
                "WHEN NOT MATCHED THEN INSERT (Id, IdLabel, IdSection, Kol0, KolTek, KolInvoice)\n"
                "  VALUES (GEN_ID(KART, 1), s.IdLabel, s.IdSection, 0, 0, s.Kol)",
                {{"IdLabel", IdLabel}, {"IdSection", IdSection}, {"Kol", Kol}});
}

} // namespace

bool TShopInvoice::UpdateKartReserve(int IdDoc, int IdSection, int Koef) {
    LastError.clear();
    try {
        TqxSqlConnection& conn = shop_.Connection();
        struct Row {
            int idLabel;
            double rest;
        };
        std::vector<Row> rows;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("SELECT Doc.Id, Doc.IdLabel, Doc.IdDoc, Doc.Kol, Doc.KolInvoiceOut, Doc.KolNoActual\n"
                     "FROM Doc\nWHERE Doc.IdDoc = :Iddoc ORDER BY Doc.Id");
            OpenByParam(&q, "Iddoc", Variant(IdDoc));
            for (; !q.eof(); q.next())
                rows.push_back({invoiceInt(q, "IdLabel"), invoiceFloat(q, "Kol") - invoiceFloat(q, "KolInvoiceOut") -
                                                              invoiceFloat(q, "KolNoActual")});
        }
        for (const Row& r : rows)
            if (r.idLabel > 0) addReserve(conn, r.idLabel, IdSection, Koef * r.rest);
        if (!UseKartByBatch) return true;
        struct Batch {
            int idLabel, idLabelByBatch;
            double rest;
        };
        std::vector<Batch> batches;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("SELECT * FROM DocByBatch\nWHERE DocByBatch.IdDoc = :Iddoc AND DocByBatch.IdSection = :IdSection "
                     "ORDER BY Id");
            q.ParamByName("Iddoc") = IdDoc;
            q.ParamByName("IdSection") = IdSection;
            q.open();
            for (; !q.eof(); q.next())
                batches.push_back({invoiceInt(q, "IdLabel"), invoiceInt(q, "IdLabelByBatch"),
                                   invoiceFloat(q, "Kol") - invoiceFloat(q, "KolInvoiceOut") -
                                       invoiceFloat(q, "KolNoActual")});
        }
        const int idShop = shop_.GetIdShopBySpr(IdSection);
        for (const Batch& b : batches) {
            if (b.idLabelByBatch <= 0) continue;
            invoiceExec(conn,
                        "MERGE INTO KartByBatch k\n"
                        "USING (SELECT CAST(:IdLabelByBatch AS INTEGER) AS IdLabelByBatch, CAST(:IdSection AS "
                        "INTEGER) AS IdSection,\n"
                        "  CAST(:IdShop AS INTEGER) AS IdShop, CAST(:IdLabel AS INTEGER) AS IdLabel,\n"
                        "  CAST(:Kol AS DOUBLE PRECISION) AS Kol FROM rdb$database) s\n"
                        "ON k.IdLabelByBatch = s.IdLabelByBatch AND k.IdSection = s.IdSection\n"
                        "WHEN MATCHED THEN UPDATE SET KolInvoice = COALESCE(k.KolInvoice, 0) + s.Kol\n"
                        "WHEN NOT MATCHED THEN INSERT (Id, IdLabelByBatch, IdSection, IdShop, IdLabel, KolTek, "
                        "KolInvoice)\n"
                        "  VALUES (GEN_ID(KartByBatch, 1), s.IdLabelByBatch, s.IdSection, s.IdShop, s.IdLabel, 0, s.Kol)",
                        {{"IdLabelByBatch", b.idLabelByBatch},
                         {"IdSection", IdSection},
                         {"IdShop", idShop},
                         {"IdLabel", b.idLabel},
                         {"Kol", Koef * b.rest}});
        }
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}

bool TShopInvoice::UpdateShipped(int IdDoc, int IdInvoice, int Koef, bool UpdateReserve) {
    LastError.clear();
    // Posting an order itself counts nothing: its own reserve is
    // UpdateKartReserve's.
    if (IdDoc < 1) return true;
    try {
        TqxSqlConnection& conn = shop_.Connection();
        struct Row {
            int id, idLabel, idDocInvoice, idRowInvoice, idSpr2, hasRow, invoiceStatus, reserves, typeKart;
            double kol;
            Currency cena;
        };
        std::vector<Row> rows;
        {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL(std::string("SELECT d.Id, d.IdLabel, d.Kol, d.Cena, d.IdDocInvoice, d.IdRowInvoice, mi.IdSpr2,\n"
                                 "  Type_oper.Has_Row, mi.Status AS InvoiceStatus, Moves.DoReserveInInvoice,\n"
                                 "  Moves.IsInvoice AS KindIsInvoice, Moves.TypeKart\n"
                                 "FROM Doc d\n"
                                 "LEFT OUTER JOIN Main mi ON mi.Id = d.IdDocInvoice\n"
                                 "LEFT OUTER JOIN Type_oper ON Type_oper.Id = mi.IdType2\n"
                                 "LEFT OUTER JOIN Moves ON Moves.Id = mi.IdMoves\n"
                                 "WHERE d.IdDoc = :IdDoc AND d.IdRowInvoice >= 1") +
                     (IdInvoice > 0 ? "\n  AND d.IdDocInvoice = :IdInvoice" : "") + "\nORDER BY d.IdDocInvoice, d.Id");
            q.ParamByName("IdDoc") = IdDoc;
            if (IdInvoice > 0) q.ParamByName("IdInvoice") = IdInvoice;
            q.open();
            for (; !q.eof(); q.next()) {
                const qx::db::Field& cena = q["Cena"];
                rows.push_back({invoiceInt(q, "Id"), invoiceInt(q, "IdLabel"), invoiceInt(q, "IdDocInvoice"),
                                invoiceInt(q, "IdRowInvoice"), invoiceInt(q, "IdSpr2"), invoiceInt(q, "Has_Row"),
                                invoiceInt(q, "InvoiceStatus"),
                                invoiceInt(q, "DoReserveInInvoice") == 1 && invoiceInt(q, "KindIsInvoice") == 1,
                                invoiceInt(q, "TypeKart"), invoiceFloat(q, "Kol"),
                                cena.isNull() ? Currency() : Currency::fromRaw(cena.asCurrency())});
            }
        }
        struct Sums {
            double kol = 0;
            Currency summa;
        };
        std::map<int, Sums> headers;
        for (const Row& r : rows) {
            double q = r.kol;
            if (Koef >= 0) {
                // The order row's remainder now, so that two rows shipping the
                // same order row do not both count what is left.
                const qx::db::Value rest = invoiceValue(
                    conn,
                    "SELECT d2.Kol - COALESCE(d2.KolInvoiceOut, 0) - COALESCE(d2.KolNoActual, 0) FROM Doc d2 "
                    "WHERE d2.Id = :IdRow",
                    {{"IdRow", r.idRowInvoice}});
                const double left = rest.isNull() ? 0.0 : rest.asDouble();
                if (left < r.kol) {
                    q = left < 0 ? 0.0 : left;
                    invoiceExec(conn, "INSERT INTO DocInvoice (IdRow, IdRowInvoice, Kol) VALUES (:IdRow, :IdRowInvoice, :Kol)",
                                {{"IdRow", r.id}, {"IdRowInvoice", r.idRowInvoice}, {"Kol", q}});
                }
            } else {
                const qx::db::Value link =
                    invoiceValue(conn, "SELECT Kol FROM DocInvoice WHERE IdRow = :IdRow", {{"IdRow", r.id}});
                if (!link.isNull()) {
                    q = link.asDouble();
                    invoiceExec(conn, "DELETE FROM DocInvoice WHERE IdRow = :IdRow", {{"IdRow", r.id}});
                }
            }
            invoiceExec(conn, "UPDATE Doc SET KolInvoiceOut = COALESCE(KolInvoiceOut, 0) + :Kol WHERE Id = :IdRow",
                        {{"Kol", Koef * q}, {"IdRow", r.idRowInvoice}});
            if (UseKartByBatch && (r.typeKart == 2 || r.typeKart == 3))
                invoiceExec(conn,
                            "UPDATE DocByBatch SET KolInvoiceOut = COALESCE(KolInvoiceOut, 0) + :Kol "
                            "WHERE COALESCE(IdRowDoc, IdRow) = :IdRow",
                            {{"Kol", Koef * q}, {"IdRow", r.idRowInvoice}});
            Sums& s = headers[r.idDocInvoice];
            s.kol += Koef * q;
            s.summa += RoundMoney(Koef * r.cena.toDouble() * q);
            // A draft order holds no reserve yet.
            const int section = r.hasRow >= 1 ? r.idSpr2 : 0;
            if (UpdateReserve && r.reserves && section > 0 && r.invoiceStatus != 0 && r.idLabel > 0)
                addReserve(conn, r.idLabel, section, -Koef * q);
        }
        for (const auto& [idOrder, s] : headers)
            invoiceExec(conn,
                        "UPDATE Main SET\nKolInvoiceOut = COALESCE(KolInvoiceOut, 0) + :KolInvoiceOut,\n"
                        "SummaInvoiceOut = COALESCE(SummaInvoiceOut, 0) + :SummaInvoiceOut\nWHERE Id = :IdDoc",
                        {{"KolInvoiceOut", s.kol},
                         {"SummaInvoiceOut", qx::db::Decimal::fromScaled4(s.summa.raw())},
                         {"IdDoc", idOrder}});
        return true;
    } catch (const std::exception& e) {
        LastError = e.what();
        return false;
    }
}
