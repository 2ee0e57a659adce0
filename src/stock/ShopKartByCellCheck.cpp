// The storage-cell cards against the documents' place rows.

#include "stock/ShopKartByCell.h"

#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/FieldReaders.h"

#include <stdexcept>

namespace {

// The query object lives only for this call and the rows are returned by value, so CheckCards can
// walk its list while CheckCard runs further statements on the same connection.
TSelectedRows cellCheckRows(TqxSqlConnection& Conn, const std::string& Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetSQLConnection(&Conn);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.OpenRows();
}

} // namespace

double TShopKartByCell::GetKolTekByDocs(int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell) {
    TSqlParamValues p{{"IdSection", qx::db::Value(IdSection)},
                      {"IdLabel", qx::db::Value(IdLabel)},
                      {"IdPartSection", qx::db::Value(IdPartSection)},
                      {"IdStellage", qx::db::Value(IdStellage)},
                      {"IdCell", qx::db::Value(IdCell)}};
    // Kol0 is the opening quantity that the document rows are added to. A place without a card, or
    // with a null Kol0, starts from 0 and its document rows still count.
    const TSelectedRows card = cellCheckRows(conn_,
                                             "SELECT Kol0 FROM KartByCell WHERE IdSection = :IdSection AND IdLabel = :IdLabel "
                                             "AND IdPartSection = :IdPartSection AND IdStellage = :IdStellage AND IdCell = :IdCell",
                                             p);
    double kol = card.Empty() || card.Field(0, "Kol0").isNull() ? 0.0 : card.Field(0, "Kol0").asNumber();
    // A place row counts when its document is posted (and no order) or its
    // move is posted.
    for (const char* typeMove : {"+", "-"}) {
        // Each pass extends its own copy of the parameters; appending to p would carry the "+"
        // value into the "-" pass.
        TSqlParamValues q = p;
        q.emplace_back("TypeMove", qx::db::Value(std::string(typeMove)));
        // The IsInvoice test belongs to the join, not to WHERE: an order's row stays in the set
        // with a null Main.Status, so it can count only through a posted move.
        const TSelectedRows sum = cellCheckRows(
            conn_,
            "SELECT SUM(DocByCell.kol) AS k \n"
            "FROM (DocByCell \n"
            "  LEFT OUTER JOIN Main ON DocByCell.IdDoc = Main.Id AND Main.IsInvoice+0 = 0)\n"
            "\tLEFT OUTER JOIN MoveByCell ON DocByCell.IdDocMove = MoveByCell.Id \n"
            "WHERE DocByCell.IDLabel = :IdLabel AND DocByCell.IdSection = :IdSection AND DocByCell.TypeMove = :TypeMove AND\n"
            "  DocByCell.IdPartSection = :IdPartSection AND DocByCell.IdStellage = :IdStellage AND \n"
            "  DocByCell.IdCell = :IdCell AND (Main.Status+0 > 0 OR MoveByCell.Status > 0)",
            q);
        // SUM over no rows gives one row holding null, so the null test is what turns a place
        // without movements into 0.
        const double k = sum.Empty() || sum.Field(0, "k").isNull() ? 0.0 : sum.Field(0, "k").asNumber();
        // With an opening quantity of 10, "+" rows of 5 and "-" rows of 3, kol goes 10, 15, 12.
        kol += typeMove[0] == '+' ? k : -k;
    }
    return kol;
}

bool TShopKartByCell::CheckCard(int IdSection, int IdLabel, int IdPartSection, int IdStellage, int IdCell,
                                double& KolByDocs, bool Fix) {
    if (!Fix) {
        const double current = GetKolTek(IdSection, IdLabel, IdPartSection, IdStellage, IdCell);
        KolByDocs = GetKolTekByDocs(IdSection, IdLabel, IdPartSection, IdStellage, IdCell);
        return current == KolByDocs;
    }
    // The card is held before the card and its documents are read, as a
    // posting holds it: read apart, a posting committed between the two
    // reads would be added to the card a second time or taken off it.
    OwnGlobalTransaction tx(conn_);
    // Adding 0 keeps the quantity but writes the row, which holds it until the transaction ends; a
    // missing card is made with 0 so that there is a row to hold. Throwing on failure skips the
    // commit below.
    if (!AddKolTek(IdSection, IdLabel, IdPartSection, IdStellage, IdCell, 0)) throw std::runtime_error(LastError);
    if (StepProbe) StepProbe("card held");
    const double current = GetKolTek(IdSection, IdLabel, IdPartSection, IdStellage, IdCell);
    KolByDocs = GetKolTekByDocs(IdSection, IdLabel, IdPartSection, IdStellage, IdCell);
    // The correction is a difference, not a new value: a card at 7 with documents at 12 gets +5,
    // and one at 12 with documents at 7 gets -5.
    if (!AddKolTek(IdSection, IdLabel, IdPartSection, IdStellage, IdCell, KolByDocs - current))
        throw std::runtime_error(LastError);
    tx.commit();
    return true;
}

bool TShopKartByCell::CheckCards(int IdSection, int IdLabel, bool Fix) {
    const TSelectedRows cards = cellCheckRows(conn_, "SELECT * FROM KartByCell WHERE IdLabel = :IdLabel AND IdSection = :IdSection",
                                              {{"IdLabel", qx::db::Value(IdLabel)}, {"IdSection", qx::db::Value(IdSection)}});
    for (size_t i = 0; i < cards.Rows.size(); ++i) {
        double byDocs = 0;
        // With Fix, CheckCard returns true or throws, so the loop stops early only on an
        // exception.
        if (!CheckCard(IdSection, IdLabel, qx::db::intOf(cards.Field(i, "IdPartSection")),
                       qx::db::intOf(cards.Field(i, "IdStellage")), qx::db::intOf(cards.Field(i, "IdCell")), byDocs, Fix))
            return false;
    }
    return true;
}
