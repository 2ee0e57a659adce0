// The check of counted prices against accounting prices before closing.

#include "warehouse/ShopRevision.h"

#include "core/data/CommonUtil.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "trade/core/Shop.h"
#include "ui/base/WaitMessage.h"
#include "warehouse/RevisionLabel.h"
#include "warehouse/RevisionWrongCena.h"

#include <stdexcept>

namespace db = qx::db;

// Builds the list of revision rows whose counted price differs from the accounting price in force
// on the revision date. CheckWrongPrices shows that list to the user and hands it to
// CorrectWrongPrices, which writes the accounting prices back under the draft lock. This step only
// reads and takes no lock, so rows can change before the correction runs. An absent header gives
// an empty list, which the check treats as nothing wrong.
std::vector<TWrongCena> TShopRevision::FindWrongPrices(int IdRev) {
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    std::vector<TWrongCena> wrong;
    // Section, its object and price group are the checked revision's own.
    TcsViewQuery& header = OpenHeader(IdRev);
    if (header.eof()) return wrong;
    const int idSection = db::intOf(header["IDSECTION"]);
    // The section and date are taken out of the header before it is closed, because the date is
    // bound again for each row below.
    const db::Value date = header["DATEDOC"].value();
    header.close();
    const int idType = shop_.GetTypeOperBySpr(idSection);
    TcsViewQuery& type = shop_.GetTypeOper(idType);
    // Without an operation type, 0 is bound as IdShop in both price queries.
    const int idShop = type.isEmpty() ? 0 : db::intOf(type["IDSHOPCENA"]);
    auto prepared = [&conn](TcsViewQuery& q, const char* Sql) {
        q.SetSQLConnection(&conn);
        q.SetSQL(Sql);
        q.Prepare();
    };
    TcsViewQuery later, label, rows;
    // Finds price changes dated strictly after the revision, the earliest first. The conditions on
    // H in WHERE also drop change rows that the outer join left without a header.
    prepared(later, "SELECT R.Kol_tek, R.Kol_real, R.cena_was, R.cena_now, H.datedoc\n"
                    "  FROM ChangeCena_R R\n"
                    "  left outer join ChangeCena_H H on H.Id = R.IdDoc  AND H.datedoc > :DateDoc\n"
                    "  WHERE R.IdLabel = :IdLabel AND H.datedoc > :DateDoc and H.IdShop = :IdShop\n"
                    "  ORDER BY datedoc");
    prepared(label, "SELECT L.Code, L.FullName, C.Cena_R FROM Label L "
                    "LEFT OUTER JOIN LabelCena C ON C.IdLabel = L.Id AND C.IdShop = :IdShop WHERE L.Id = :IdLabel");
    rows.SetSQLConnection(&conn);
    rows.SetSQL("SELECT Id, IdLabel, CenaReal, KolReal FROM Revision_R WHERE IdRev = :IdDoc ORDER BY Id");
    rows.ParamByName("IdDoc") = IdRev;
    const auto wait = ShowWaitMessage("Проверка цен");
    int count = 0;
    for (rows.open(); !rows.eof(); rows.next()) {
        // The message is refreshed on every 20th row only: at 20, 40, 60 and so on.
        if (++count % 20 == 0) wait->ShowMessage("Проверка цен. Обработано " + std::to_string(count) + " записей");
        const int idLabel = db::intOf(rows["IDLABEL"]);
        label.close();
        label.ParamByName("IdShop") = idShop;
        label.ParamByName("IdLabel") = idLabel;
        label.open();
        if (label.eof()) {
            ShowInfo("Серьезная ошибка. Одна из позиций ревизионной ведомости (ID = " + std::to_string(idLabel) +
                     ") не найдена в справочнике ");
            // A row whose goods card is missing is reported here but never joins the list, so by
            // itself it does not make the check fail.
            continue;
        }
        const double counted = RoundToDigits(2, rows["CENAREAL"].isNull() ? 0.0 : rows["CENAREAL"].asFloat());
        later.close();
        later.ParamByName("DateDoc") = date;
        later.ParamByName("IdLabel") = idLabel;
        later.ParamByName("IdShop") = idShop;
        later.open();
        // The old price of the first later change is the price that held on the revision date;
        // with no later change the current price still applies. If the price went from 100 to 120
        // after the revision, 100 is used although the card now shows 120.
        const db::Field& source = later.eof() ? label["CENA_R"] : later["CENA_WAS"];
        const double uchet = RoundToDigits(2, source.isNull() ? 0.0 : source.asFloat());
        // Both sides are rounded to 2 digits, so the exact comparison ignores smaller differences.
        // A null or zero accounting price means there is nothing to compare with, while a null
        // counted price is taken as 0 and is reported against any positive one.
        if (uchet > 0 && uchet != counted)
            wrong.push_back({idLabel, db::intOf(rows["ID"]), Trim(label["CODE"].asString()),
                             Trim(label["FULLNAME"].asString()), uchet, counted,
                             rows["KOLREAL"].isNull() ? 0.0 : rows["KOLREAL"].asFloat()});
    }
    rows.close();
    return wrong;
}

void TShopRevision::CorrectWrongPrices(int IdRev, const std::vector<TWrongCena>& Rows) {
    TqxSqlConnection& conn = ConnectionByName(shop_.DatabaseName());
    OwnGlobalTransaction tx(conn);
    // The lock comes before any row is read or written; a revision that cannot be locked as a
    // draft ends the correction with an exception and no changes.
    if (!LockRevisionDraft(conn, IdRev)) throw std::runtime_error(kRevisionClosedElsewhere);
    TcsViewQuery kol;
    kol.SetSQLConnection(&conn);
    // The quantity is read again here since the list does not carry a fresh one. The IdRev
    // condition also ties the row to this revision, which the update, filtering by Id alone, does
    // not do.
    kol.SetSQL("SELECT KolReal FROM Revision_R WHERE Id = :Id AND IdRev = :IdRev");
    kol.Prepare();
    TcsViewQuery update;
    update.SetSQLConnection(&conn);
    update.SetSQL("UPDATE revision_R SET CenaReal = :CenaReal, SummaReal = :SummaReal, CenaTek = :CenaTek "
                  "WHERE Id = :Id");
    update.Prepare();
    for (const TWrongCena& r : Rows) {
        kol.close();
        kol.ParamByName("Id") = r.IdRow;
        kol.ParamByName("IdRev") = IdRev;
        kol.open();
        // A row deleted meanwhile has nothing to correct.
        if (kol.eof()) continue;
        const double counted = kol["KOLREAL"].isNull() ? 0.0 : kol["KOLREAL"].asFloat();
        update.ParamByName("CenaReal") = RoundMoney(r.CenaUchet);
        update.ParamByName("SummaReal") = RoundMoney(counted * r.CenaUchet);
        // The replaced price is kept in CenaTek. With quantity 3, accounting price 100 and counted
        // price 120, the row gets CenaReal 100, SummaReal 300 and CenaTek 120.
        update.ParamByName("CenaTek") = RoundMoney(r.CenaRev);
        update.ParamByName("Id") = r.IdRow;
        update.ExecSQL();
    }
    kol.close();
    tx.commit();
}

// True comes back only when the check is switched off or no differing price was found. A failed
// search is shown to the user and counts as not passed.
bool TShopRevision::CheckWrongPrices(int IdRev) {
    if (DontLookCenaRev) return true;
    std::vector<TWrongCena> wrong;
    try {
        wrong = FindWrongPrices(IdRev);
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    if (wrong.empty()) return true;
    // A ShowWrongPrices handler, when set, replaces the standard dialog; either one decides by its
    // result whether the prices get corrected.
    const bool ok = ShowWrongPrices ? ShowWrongPrices(wrong) : ShowRevisionWrongCena(shop_, wrong, IdRev);
    if (ok) {
        try {
            CorrectWrongPrices(IdRev, wrong);
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
    }
    // Even a successful correction returns false, so the caller has to run the check again to get
    // a pass.
    return false;
}
