// Posting and reverting of repricing acts with their revaluation documents
// and sales reports.

#include "trade/core/ChangeCenaAct.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/value/FieldText.h"
#include "core/data/FileUtils.h"
#include "core/data/csBDEQuery.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "trade/core/ShopKart.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopChangeCena.h"
#include "trade/core/ShopScreen.h"
#include "trade/core/ShopSql.h"
#include "users/User.h"
#include "platform/db/FieldReaders.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

// One set of document callbacks serves the whole program. It is a function-local static, so it
// exists from its first use whatever the order of start-up, and it holds no callbacks until
// SetChangeCenaDocWork() puts them in.
TChangeCenaDocWork& docWorkSlot() {
    static TChangeCenaDocWork work;
    return work;
}

} // namespace

// Replaces the whole set: a callback missing from Work is missing afterwards, even if it was there
// before.
void SetChangeCenaDocWork(TChangeCenaDocWork Work) { docWorkSlot() = std::move(Work); }
const TChangeCenaDocWork& ChangeCenaDocWork() { return docWorkSlot(); }

namespace changecena {

using TActParams = std::vector<std::pair<std::string, qx::db::Value>>;

// A refusal that ends the operation with its text.
struct ActRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A short name bound to the function itself, not a wrapper, so calls go straight to OpenShopQuery.
constexpr auto& actOpen = OpenShopQuery;

// An absent field and a null one both give the default date, so a caller that must tell them apart
// has to look at the field itself.
TDateTime actDate(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? f->asDateTime() : TDateTime();
}
constexpr auto& actExec = ExecShopSql;

// A currency field is taken by its raw value, which avoids a trip through floating point. Other
// types, such as the result of a SUM over products may have, go through a double, and callers
// round them with RoundMoney() where cents matter.
Currency actMoney(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    if (!f || f->isNull()) return Currency();
    return f->type() == qx::db::FieldType::Currency ? Currency::fromRaw(f->asCurrency()) : Currency::fromDouble(f->asFloat());
}

std::string actText(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// Cuts by characters, not bytes. Cyrillic letters take two bytes in UTF-8, so cutting the bytes
// could split a letter and leave invalid text.
std::string firstChars(const std::string& Text, size_t Chars) {
    std::u32string t = DecodeUtf8(Text);
    if (t.size() > Chars) t.resize(Chars);
    return EncodeUtf8(t);
}

// Drops the time of day, so comparisons with a bound date work on whole days.
qx::db::Value dateValue(TDateTime D) { return qx::db::Value::date(D.datePart(), DatePart::Date); }

qx::db::Value moneyValue(Currency C) { return C; }

// The act's header: what posting and reverting need of it.
struct TActHeader {
    // Status is the value as read and does not follow later updates. Posting and reverting rely on
    // the count of changed rows in ChangeCena_H instead.
    int Id = 0, IdShop = 0, IdTypeSection = 0, NPrice = 0, Status = 0;
    std::string NDoc, Prim;
    TDateTime DateDoc;
    Shops Group;
    std::string PriceField;
};

// Refuses by exception, so a header that is returned has an existing act and a known group of
// shops behind it. For the price column: with a blank FieldCena, NPrice 3 gives "CenaPrice3" and
// NPrice 0 gives "CENA_R"; a filled FieldCena wins over both.
TActHeader readHeader(TShop& Shop, int IdDoc) {
    auto h = actOpen(Shop, "SELECT * FROM ChangeCena_H WHERE Id = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
    if (IdDoc < 1 || h->isEmpty()) throw ActRefused("Акт переоценки (ID=" + std::to_string(IdDoc) + ") не найден");
    TActHeader a;
    a.Id = IdDoc;
    a.IdShop = qx::db::intOf(*h, "IdShop");
    a.IdTypeSection = qx::db::intOf(*h, "IdTypeSection");
    a.NPrice = qx::db::intOf(*h, "NPrice");
    a.Status = qx::db::intOf(*h, "Status");
    a.NDoc = actText(*h, "NDoc");
    a.Prim = actText(*h, "Prim");
    if (const qx::db::Field* f = h->findField("DateDoc"); f && !f->isNull()) a.DateDoc = f->asDateTime();
    if (!Shop.ReadShops(a.IdShop, a.Group))
        throw ActRefused("Не найдено определение для IdShop = " + std::to_string(a.IdShop));
    // The group's own price column, else the act's price-list column, else
    // the accounting price.
    a.PriceField = !Trim(a.Group.FieldCena).empty() ? Trim(a.Group.FieldCena)
                   : a.NPrice >= 1                  ? "CenaPrice" + std::to_string(a.NPrice)
                                                    : std::string("CENA_R");
    return a;
}

// This text goes with each price change as its note, so the price history names the act and the
// direction it was moved in.
std::string remark(const TActHeader& A, bool Posted) {
    return std::string(Posted ? "Изменение статуса на Чистовик. Акт переоценки " : "Изменение статуса на Черновик. Акт переоценки ") +
           A.NDoc + " от " + DateToStrOrEmpty(A.DateDoc) + " (" + A.Prim + ")";
}

// Checks the four callbacks that posting can't do without. GetPrice is not among them: without it
// writePrices() puts the old prices back without comparing, and groupPrice() answers an empty
// amount.
const TChangeCenaDocWork& work() {
    const TChangeCenaDocWork& w = ChangeCenaDocWork();
    if (!w.ChangeStatus || !w.DeleteDoc || !w.RecalcNalog || !w.SetPrice)
        throw ActRefused("Проведение актов переоценки недоступно: документы не подключены");
    return w;
}

// One price per goods item, in the order of the items. Going back, a price
// changed since the act (by a later act or by hand) stays and the item is
// listed in Kept.
void writePrices(TShop& Shop, const TActHeader& A, bool New, std::vector<int>* Kept = nullptr) {
    // An item can stand in the act once per section. Grouping leaves one row for it, and MIN picks
    // the lower price should its rows differ, so the outcome does not depend on the order of the
    // rows.
    auto rows = actOpen(Shop,
                        "SELECT IdLabel, MIN(Cena_Was) AS Cena_Was, MIN(Cena_Now) AS Cena_Now FROM ChangeCena_R "
                        "WHERE IdDoc = :IdDoc GROUP BY IdLabel ORDER BY IdLabel",
                        {{"IdDoc", qx::db::Value(A.Id)}});
    const std::string note = remark(A, New);
    for (; !rows->eof(); rows->next()) {
        std::string error;
        const Currency price = actMoney(*rows, New ? "Cena_Now" : "Cena_Was");
        if (!New && work().GetPrice) {
            const int idLabel = qx::db::intOf(*rows, "IdLabel");
            const Currency current = work().GetPrice(Shop, A.IdShop, idLabel, A.PriceField);
            // Half a cent is the limit for calling two prices equal. For an act from 100 to 120, a
            // current price of 120 goes back to 100; a current price of 125 is 5 away from 120, so
            // it stays and the item is put in Kept.
            if (std::abs((current - actMoney(*rows, "Cena_Now")).toDouble()) >= 0.005) {
                if (Kept) Kept->push_back(idLabel);
                continue;
            }
        }
        // A refusal counts only when it comes with a text. False with an empty error is passed
        // over and the next item follows.
        if (!work().SetPrice(Shop, A.IdShop, qx::db::intOf(*rows, "IdLabel"), A.PriceField, price, A.DateDoc, note, error) &&
            !error.empty())
            throw ActRefused(error);
    }
}

void logAction(TShop& Shop, int IdReestr, int IdDoc, const char* Table, const char* Text, int Action) {
    // Without a user nothing is logged, and the operation itself goes on.
    if (Shop.User) Shop.User->WriteDocAction(IdReestr, IdDoc, Action, Table, Text, 0);
}

// Un-posts (when posted) and deletes a document the act made.
void dropDocument(TShop& Shop, int IdDoc, const std::string& Note) {
    auto d = actOpen(Shop, "SELECT Status, Type1 FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
    // A document that is already gone is no error, so the caller's loop carries on.
    if (d->isEmpty()) return;
    std::string error;
    if (qx::db::intOf(*d, "Type1") == 1) {
        // A sales report was posted and then marked closed by the system.
        actExec(Shop, "UPDATE Main SET Status = 1 WHERE Id = :Id AND Status = 3", {{"Id", qx::db::Value(IdDoc)}});
        // Status here is the value read before the update above, so a closed report (3) and a
        // posted one (1) both go through ChangeStatus back to 0. A draft skips that and is deleted
        // directly.
        if (qx::db::intOf(*d, "Status") >= 1 && !work().ChangeStatus(Shop, IdDoc, 0, Note, error)) throw ActRefused(error);
    } else {
        // A revaluation document has no rows and no stock effect.
        actExec(Shop, "UPDATE Main SET Status = 0 WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
    }
    // Deletion has to succeed: unlike a failed price change, a failure without a text is refused
    // too, under a general message.
    if (!work().DeleteDoc(Shop, IdDoc, Note, error)) throw ActRefused(error.empty() ? "Ошибка удаления документа" : error);
}

} // namespace changecena

using namespace changecena;

// Posts an act in one global transaction: claim the act, write a revaluation document per section,
// make the sales reports, note the former price dates, then set the new prices. A refusal at a
// step leaves before the commit and reaches the caller as false with ErrorText.
bool TShopChangeCena::SetStatusFinal(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        const TActHeader act = readHeader(shop_, IdDoc);
        // Called only for its check, so that missing callbacks refuse the act before its status is
        // touched.
        work();
        // Taken first and from a draft only: two workstations never post one
        // act twice.
        if (actExec(shop_, "UPDATE ChangeCena_H SET Status = 1 WHERE Id = :Id AND Status = 0", {{"Id", qx::db::Value(IdDoc)}}) != 1)
            throw ActRefused("Акт переоценки уже проведен");

        auto sections = actOpen(shop_,
                                "SELECT IdSection, COUNT(*) AS Cnt, SUM(Kol_Real * Cena_Was) AS Summa, "
                                "SUM(Kol_Real * Cena_Now) AS Summa2 FROM ChangeCena_R WHERE IdDoc = :IdDoc "
                                "GROUP BY IdSection ORDER BY IdSection",
                                {{"IdDoc", qx::db::Value(IdDoc)}});
        for (; !sections->eof(); sections->next()) {
            // Both totals are rounded before they are compared, so a difference that disappears in
            // rounding makes no document. Increases and decreases inside one section offset each
            // other here as well.
            const Currency was = RoundMoney(actMoney(*sections, "Summa")), now = RoundMoney(actMoney(*sections, "Summa2"));
            if (was == now) continue;
            const int section = qx::db::intOf(*sections, "IdSection");
            const int type = shop_.GetTypeOperBySpr(section);
            TcsViewQuery& t = shop_.GetTypeOper(type);
            const std::string typeName = t.isEmpty() ? std::string() : actText(t, "Name");
            auto spr = actOpen(shop_, "SELECT Name FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(section)}});
            const std::string sprName = spr->isEmpty() ? std::string() : actText(*spr, "Name");
            // The document is written closed at once (Status 3, Type1 0) with the section on both
            // sides. Summa is the old value and Summa2 the change: 3 pieces going from 10 to 12
            // give 30 and 6. IdParentDoc ties it to the act, and SetStatusDraft() finds it by that
            // and the status.
            actExec(shop_,
                    "INSERT INTO Main (Id, Status, Typs, Type1, IsInvoice, CountRow, IdParentDoc, IdShop, DateDoc, NDoc, "
                    "Prim, IdSpr1, IdSpr2, NameSpr1, NameSpr2, IdType1, IdType2, NameType1, NameType2, Summa, Summa2) "
                    "VALUES (:Id, 3, 0, 0, 0, 0, :IdParentDoc, :IdShop, :DateDoc, :NDoc, :Prim, :IdSpr, :IdSpr, "
                    ":NameSpr, :NameSpr, :IdType, :IdType, :NameType, :NameType, :Summa, :Summa2)",
                    {{"Id", qx::db::Value(shop_.idGenerator().NextId("MAIN"))},
                     {"IdParentDoc", qx::db::Value(IdDoc)},
                     {"IdShop", qx::db::Value(act.IdShop)},
                     {"DateDoc", dateValue(act.DateDoc)},
                     {"NDoc", qx::db::Value(act.NDoc)},
                     {"Prim", qx::db::Value(firstChars("Акт переоценки (" + act.Prim + ")", 100))},
                     {"IdSpr", qx::db::Value(section)},
                     {"NameSpr", qx::db::Value(sprName)},
                     {"IdType", qx::db::Value(type)},
                     {"NameType", qx::db::Value(typeName)},
                     {"Summa", moneyValue(was)},
                     {"Summa2", moneyValue(now - was)}});
        }
        // Only groups with KindCena 0 get sales reports. ErrorText is filled by the call and
        // thrown again, so it ends in the same handler as the other refusals.
        if (act.Group.KindCena == 0 && !MakeSalesReports(IdDoc, ErrorText)) throw ActRefused(ErrorText);
        // Has to run before writePrices(): it keeps the date of the latest price of each item as
        // it stood before this act sets new ones.
        actExec(shop_,
                "UPDATE ChangeCena_R SET OldDateOfCena_R = (SELECT MAX(c.DateOfCena_R) FROM LabelCena c "
                "WHERE c.IdLabel = ChangeCena_R.IdLabel AND c.IdShop = :IdShop) WHERE IdDoc = :IdDoc",
                {{"IdShop", qx::db::Value(act.IdShop)}, {"IdDoc", qx::db::Value(IdDoc)}});
        writePrices(shop_, act, true);
        logAction(shop_, 0, IdDoc, "CHANGECENA_H", "Изменение акта переоценки на <Чистовик>", 18);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Turns the quantities sold (Kol_Out) into one sales report per section, at the price before the
// act. Reports are first all written as drafts with their rows, then recalculated, posted and
// closed. It can run alone or inside a caller's transaction, and reports failure differently in
// the two cases.
bool TShopChangeCena::MakeSalesReports(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        // With automatic reports switched off, making none is a success, and the settings below
        // are not even checked.
        if (RestrictAutoOut) return true;
        // A lone comma is also an empty list of kinds of movement.
        if (Trim(IDMOVESOUT).empty() || Trim(IDMOVESOUT) == ",")
            throw ActRefused("Не указаны виды движения для Отчетов о продажах");
        if (IDOPEROUT <= 0) throw ActRefused("Не указан Объект учета для Отчетов о продажах");
        const TActHeader act = readHeader(shop_, IdDoc);
        const TChangeCenaDocWork& w = work();
        std::string movesIn;
        TActParams movesParams;
        // Builds the placeholders and their values side by side, so the names always match. "12,
        // 0, 15" gives ":M0, :M1" with 12 and 15; parts that are not positive numbers are skipped
        // and use up no name.
        for (const std::string& part : SplitText(IDMOVESOUT, ',')) {
            const int id = StrToIntSafe(Trim(part));
            if (id <= 0) continue;
            const std::string name = "M" + std::to_string(movesParams.size());
            movesIn += (movesIn.empty() ? ":" : ", :") + name;
            movesParams.emplace_back(name, qx::db::Value(id));
        }
        // The setting can hold text and still yield no id. Without this check the query would be
        // built with an empty IN list, which is not valid SQL.
        if (movesParams.empty()) throw ActRefused("Не указаны виды движения для Отчетов о продажах");
        auto typeName = [&](int Type) {
            TcsViewQuery& t = shop_.GetTypeOper(Type);
            return t.isEmpty() ? std::string() : actText(t, "Name");
        };
        // Finds which of the permitted kinds of movement belongs to an object of accounting. If
        // several match, the lowest Id wins; if none does, the whole operation is refused with the
        // object's name.
        auto kindFor = [&](int Type) {
            // Works on a copy, so the extra parameter does not pile up in the shared list from one
            // call to the next.
            TActParams p = movesParams;
            p.emplace_back("IdTypeSection", qx::db::Value(Type));
            auto m = actOpen(shop_,
                             "SELECT Id FROM Moves WHERE Status >= 0 AND Id IN (" + movesIn +
                                 ") AND IdTypeSection = :IdTypeSection ORDER BY Id",
                             p);
            if (m->isEmpty())
                throw ActRefused("Не найден вид движения для формирования Отчетов о продажах по объекту учета <" +
                                 typeName(Type) + ">");
            return qx::db::intOf(*m, "Id");
        };
        // The result is not needed. An act limited to one object of accounting is refused here
        // when the setting is missing, before a report has been started.
        if (act.IdTypeSection > 0) kindFor(act.IdTypeSection);

        // Only rows with a positive Kol_Out take part, so a section where nothing was sold gets no
        // report.
        auto sections = actOpen(shop_,
                                "SELECT IdSection, COUNT(*) AS Cnt, SUM(Kol_Out * Cena_Was) AS Summa FROM ChangeCena_R "
                                "WHERE IdDoc = :IdDoc AND Kol_Out > 0 GROUP BY IdSection ORDER BY IdSection",
                                {{"IdDoc", qx::db::Value(IdDoc)}});
        std::vector<int> reports;
        for (; !sections->eof(); sections->next()) {
            const int section = qx::db::intOf(*sections, "IdSection");
            const int type = shop_.GetTypeOperBySpr(section);
            const int idMoves = kindFor(type);
            const int idReport = shop_.idGenerator().NextId("MAIN");
            auto spr = actOpen(shop_, "SELECT Name FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(section)}});
            // The report starts as a draft (Status 0), because ChangeStatus further down is what
            // posts it. The goods go from the section on side 2 to the object for sales on side 1.
            actExec(shop_,
                    "INSERT INTO Main (Id, Status, Typs, Type1, IsInvoice, IdParentDoc, IdShop, DateDoc, NDoc, Prim, "
                    "IdType1, NameType1, IdType2, NameType2, IdSpr2, NameSpr2, IdMoves, CountRow, Summa) "
                    "VALUES (:Id, 0, 1, 1, 0, :IdParentDoc, :IdShop, :DateDoc, :NDoc, 'Отчет о продажах (Переоценка)', "
                    ":IdType1, :NameType1, :IdType2, :NameType2, :IdSpr2, :NameSpr2, :IdMoves, :CountRow, :Summa)",
                    {{"Id", qx::db::Value(idReport)},
                     {"IdParentDoc", qx::db::Value(IdDoc)},
                     {"IdShop", qx::db::Value(act.IdShop)},
                     {"DateDoc", dateValue(act.DateDoc)},
                     {"NDoc", qx::db::Value(act.NDoc)},
                     {"IdType1", qx::db::Value(IDOPEROUT)},
                     {"NameType1", qx::db::Value(typeName(IDOPEROUT))},
                     {"IdType2", qx::db::Value(type)},
                     {"NameType2", qx::db::Value(typeName(type))},
                     {"IdSpr2", qx::db::Value(section)},
                     {"NameSpr2", qx::db::Value(spr->isEmpty() ? std::string() : actText(*spr, "Name"))},
                     {"IdMoves", qx::db::Value(idMoves)},
                     {"CountRow", qx::db::Value(qx::db::intOf(*sections, "Cnt"))},
                     {"Summa", moneyValue(RoundMoney(actMoney(*sections, "Summa")))}});
            auto rows = actOpen(shop_,
                                "SELECT IdLabel, Ed, Kol_Out, Cena_Was FROM ChangeCena_R WHERE IdDoc = :IdDoc AND "
                                "IdSection = :IdSection AND Kol_Out > 0 ORDER BY IdLabel, Id",
                                {{"IdDoc", qx::db::Value(IdDoc)}, {"IdSection", qx::db::Value(section)}});
            // Uses the same condition as the section query, so the rows written agree with the
            // CountRow in the report's header.
            for (; !rows->eof(); rows->next()) {
                const double kol = rows->fieldByName("Kol_Out").asFloat();
                const Currency cena = actMoney(*rows, "Cena_Was");
                // The quantity is stored both as Kol and as InputKol, and the old price both as
                // Cena and as Cena_R. Each row's sum is rounded by itself: 0.5 of an item at 10.50
                // gives 5.25.
                actExec(shop_,
                        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Ed, Cena, Cena_R, Summa) "
                        "VALUES (:Id, :IdDoc, :IdLabel, :Kol, :Kol, :Ed, :Cena, :Cena, :Summa)",
                        {{"Id", qx::db::Value(shop_.idGenerator().NextId("DOC"))},
                         {"IdDoc", qx::db::Value(idReport)},
                         {"IdLabel", qx::db::Value(qx::db::intOf(*rows, "IdLabel"))},
                         {"Kol", qx::db::Value(kol)},
                         {"Ed", qx::db::Value(actText(*rows, "Ed"))},
                         {"Cena", moneyValue(cena)},
                         {"Summa", moneyValue(RoundMoney(Currency::fromDouble(kol) * cena))}});
            }
            reports.push_back(idReport);
        }
        // A second pass, started only when all reports and rows exist. For each report the taxes
        // are recalculated while it is still a draft, then it is posted, and last it is marked
        // closed.
        for (int id : reports) {
            logAction(shop_, 302, id, "Main", "Закрытие акта переоценки", 2);
            std::string error;
            // As with prices, a recalculation that fails without a text is let through, while a
            // failed posting on the next line always stops the work.
            if (!w.RecalcNalog(shop_, id, error) && !error.empty()) throw ActRefused(error);
            if (!w.ChangeStatus(shop_, id, 1, "Закрытие акта переоценки", error)) throw ActRefused(error);
            // Closing requires Status 1, so a report that posting left in another state is not
            // overwritten.
            actExec(shop_, "UPDATE Main SET Status = 3 WHERE Id = :Id AND Status = 1", {{"Id", qx::db::Value(id)}});
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = Trim(e.what());
        // The transaction object of this method is already destroyed here, so a flag still set
        // belongs to a caller. The error is thrown on so that the caller can't commit half the
        // work; false is returned only when the method ran on its own.
        if (shop_.Connection().IsGlobalTransaction) throw;  // the caller's transaction decides
        return false;
    }
}

// Undoes SetStatusFinal() in one transaction: the act is set back to draft, its documents are
// removed and the old prices return. The prices come last, and those changed since the act are
// left alone and listed in KeptPrices.
bool TShopChangeCena::SetStatusDraft(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        const TActHeader act = readHeader(shop_, IdDoc);
        work();
        // Mirrors the claim made in posting: just a posted act passes, and of two simultaneous
        // attempts one is refused.
        if (actExec(shop_, "UPDATE ChangeCena_H SET Status = 0 WHERE Id = :Id AND Status = 1", {{"Id", qx::db::Value(IdDoc)}}) != 1)
            throw ActRefused("Акт переоценки не проведен");
        // Sales reports are taken in any status, other documents only when closed, as the
        // revaluation documents are written.
        auto docs = actOpen(shop_, "SELECT Id FROM Main WHERE IdParentDoc = :IdDoc AND (Type1 = 1 OR Status = 3) ORDER BY Id",
                            {{"IdDoc", qx::db::Value(IdDoc)}});
        // The ids are collected first, because dropDocument() updates and deletes in the very
        // table this query reads.
        std::vector<int> ids;
        for (; !docs->eof(); docs->next()) ids.push_back(qx::db::intOf(*docs, "Id"));
        for (int id : ids) dropDocument(shop_, id, "Изменение статуса акта переоценки");
        // Cleared first, so the list speaks of this act only. Callers can read it after a
        // successful return to tell which items kept their present price.
        KeptPrices.clear();
        writePrices(shop_, act, false, &KeptPrices);
        logAction(shop_, 0, IdDoc, "CHANGECENA_H", "Изменение акта переоценки на <Черновик>", 17);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// Removes sales reports of a period, both end dates included, in one transaction: if one document
// can't be deleted, none of them is. Documents are chosen by date and Type1 alone, and the acts
// themselves keep their status and prices.
bool TShopChangeCena::DeleteSalesReports(TDateTime DateFrom, TDateTime DateTo, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
        wait->ShowMessage("Удаление сформированных отчетов о продажах");
        auto docs = actOpen(shop_,
                            "SELECT Id, DateDoc FROM Main WHERE DateDoc >= :Dat1 AND DateDoc <= :Dat2 AND Type1 = 1 "
                            "ORDER BY DateDoc, Id",
                            {{"Dat1", dateValue(DateFrom)}, {"Dat2", dateValue(DateTo)}});
        // The list is complete before the first deletion, since the loop below changes the table
        // it was read from. The date is kept as text, which is how it is shown and compared.
        std::vector<std::pair<int, std::string>> ids;
        for (; !docs->eof(); docs->next())
            ids.emplace_back(qx::db::intOf(*docs, "Id"), DateToStrOrEmpty(actDate(*docs, "DateDoc")));
        std::string day;
        for (const auto& [id, date] : ids) {
            // Sorting by date puts the documents of a day together, so the message changes once
            // per day. The assignment inside the call remembers the day just shown.
            if (date != day) wait->ShowMessage("Удаление документов за " + (day = date));
            dropDocument(shop_, id, "Удаление сформированных отчетов о продажах");
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

// ---- checks, stock at the act's moment, sales reports of a period --------------------------------------

namespace changecena {

// Without a GetPrice callback the answer is an empty amount and not a refusal, so checks built on
// it compare against zero.
Currency groupPrice(TShop& Shop, int IdShop, int IdLabel, const std::string& Field) {
    const TChangeCenaDocWork& w = ChangeCenaDocWork();
    if (!w.GetPrice) return Currency();
    return w.GetPrice(Shop, IdShop, IdLabel, Field);
}

// For an unknown item the name is empty and Code is left as the caller had it.
std::string labelName(TShop& Shop, int IdLabel, std::string* Code = nullptr) {
    auto q = actOpen(Shop, "SELECT Code, FullName FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(IdLabel)}});
    if (q->isEmpty()) return std::string();
    if (Code) *Code = actText(*q, "Code");
    return actText(*q, "FullName");
}

// An absent or null quantity counts as 0.
double actFloat(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

std::string quantityText(double Kol) { return qx::db::formatNumber("0.###", Kol); }

} // namespace changecena

// Returns the number of rows removed. An act without rows gives 0, so only -1 means failure.
int TShopChangeCena::DeleteRows(int IdDoc) {
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        const int64_t n = actExec(shop_, "DELETE FROM ChangeCena_R WHERE IdDoc = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
        tx.commit();
        return static_cast<int>(n);
    } catch (const std::exception&) {
        return -1;
    }
}

// Works out the stock an act found: the balance at the end of the day before, plus that day's
// movements still made at the old price. First it looks for the price valid before the act; if
// that is not CenaWas, the user is told and Kol gets the earlier balance alone, with false as the
// result. Kol is therefore set on both ways out.
bool TShopChangeCena::GetKolBeforeAct(int IdLabel, int IdSection, int IdTypeSection, Currency CenaWas, TDateTime DateDoc,
                                      double& Kol) {
    // The shop's own card service is used when there is one. Otherwise a temporary one is made,
    // and own keeps it alive until the method returns.
    std::unique_ptr<TShopKart> own;
    TShopKart* kart = shop_.ShopKart;
    if (!kart) {
        own = std::make_unique<TShopKart>(shop_);
        kart = own.get();
    }
    // Dates count in days, so one less is the day before. The act's own day is left out here and
    // is examined separately below.
    const double base = kart->GetKolTekOnDate(IdLabel, IdSection, IdTypeSection, TDateTime(DateDoc.datePart().Value - 1));
    const TActParams params = {{"IdLabel", qx::db::Value(IdLabel)}, {"IdSection", qx::db::Value(IdSection)},
                               {"Dat", dateValue(DateDoc)}};
    // Newest first, so the first row is the last receipt into the section before the act. Only
    // posted documents count, and invoices are left out.
    auto incoming = actOpen(shop_,
                            "SELECT Main.DateDoc, Doc.Cena_R FROM (Doc LEFT OUTER JOIN Main ON Doc.IdDoc = Main.Id) "
                            "WHERE Doc.IdLabel = :IdLabel AND Main.IdSpr1 = :IdSection AND Main.DateDoc < :Dat AND "
                            "Main.Status+0 > 0 AND Main.Type1 = 0 AND Main.IsInvoice+0 = 0 ORDER BY Main.DateDoc DESC",
                            params);
    // The last posted act with this item before the date, again newest first. The section is not
    // part of the condition.
    auto acts = actOpen(shop_,
                        "SELECT H.DateDoc, R.Cena_Now FROM ChangeCena_H H, ChangeCena_R R WHERE R.IdLabel = :IdLabel AND "
                        "R.IdDoc = H.Id AND H.DateDoc < :Dat AND H.Status+0 > 0 ORDER BY H.DateDoc DESC",
                        {{"IdLabel", qx::db::Value(IdLabel)}, {"Dat", dateValue(DateDoc)}});
    Currency price;
    if (incoming->isEmpty() && acts->isEmpty()) {
        // With neither a receipt nor an earlier act there is no history to go by, so the present
        // accounting price of the section's shop is used.
        price = groupPrice(shop_, shop_.GetIdShopBySpr(IdSection), IdLabel, "CENA_R");
    } else {
        const double docDate = incoming->isEmpty() ? 0.0 : actDate(*incoming, "DateDoc").Value;
        const double actDay = acts->isEmpty() ? 0.0 : actDate(*acts, "DateDoc").Value;
        // The later of the two events sets the price, and on the same day the act wins. A receipt
        // at 100 and an act to 120, both on the 5th, give 120; a receipt at 110 on the 6th would
        // give 110.
        price = !acts->isEmpty() && actDay >= docDate ? actMoney(*acts, "Cena_Now") : actMoney(*incoming, "Cena_R");
    }
    // Compared after rounding, so differences smaller than a cent raise no message.
    if (RoundMoney(price) != RoundMoney(CenaWas)) {
        std::string code;
        const std::string name = labelName(shop_, IdLabel, &code);
        ShowInfo("Внимание!!! По ТМЦ ID = " + std::to_string(IdLabel) + " (" + code + ") " + name + " " + " на " +
                 DateToStrOrEmpty(DateDoc) + " цена найденная " + FormatMoneyOrEmpty(price) +
                 " не соответствует цене по документу " + FormatMoneyOrEmpty(CenaWas));
        Kol = base;
        return false;
    }
    // The movements of the act's day at the old price (to a cent) belong to
    // the stock the act found.
    auto day = actOpen(shop_,
                       "SELECT Main.IdSpr1, Main.IdSpr2, Doc.Kol FROM (Doc LEFT OUTER JOIN Main ON Doc.IdDoc = Main.Id) "
                       "WHERE Doc.IdLabel = :IdLabel AND (Main.IdSpr1 = :IdSection OR Main.IdSpr2 = :IdSection) AND "
                       "Main.DateDoc = :Dat AND Doc.Cena_R > :Cena1 AND Doc.Cena_R < :Cena2 AND Main.Status+0 > 0 AND "
                       "Main.Type1 = 0 AND Main.IsInvoice+0 = 0",
                       {{"IdLabel", qx::db::Value(IdLabel)},
                        {"IdSection", qx::db::Value(IdSection)},
                        {"Dat", dateValue(DateDoc)},
                        {"Cena1", moneyValue(CenaWas - Currency::fromDouble(0.01))},
                        {"Cena2", moneyValue(CenaWas + Currency::fromDouble(0.01))}});
    // Side 1 receives and side 2 gives. With 10 at the start, 5 received and 3 given out at the
    // old price, Kol is 12. For an old price of 100 the query takes prices strictly between 99.99
    // and 100.01.
    Kol = base;
    for (; !day->eof(); day->next()) {
        if (qx::db::intOf(*day, "IdSpr1") == IdSection) Kol += actFloat(*day, "Kol");
        else if (qx::db::intOf(*day, "IdSpr2") == IdSection) Kol -= actFloat(*day, "Kol");
    }
    return true;
}

// Compares the saved rows of an act with the present state and changes nothing. It stops at the
// first row that does not fit, after telling the user; a missing act gives false without a
// message. It is a separate call: SetStatusFinal() does not make it.
bool TShopChangeCena::CheckBeforeFinal(int IdDoc) {
    int idShop = 0;
    {
        // The block ends the header query before the rows are read.
        auto h = actOpen(shop_, "SELECT IdShop FROM ChangeCena_H WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
        if (h->isEmpty()) return false;
        idShop = qx::db::intOf(*h, "IdShop");
    }
    std::unique_ptr<TShopKart> own;
    TShopKart* kart = shop_.ShopKart;
    if (!kart) {
        own = std::make_unique<TShopKart>(shop_);
        kart = own.get();
    }
    auto rows = actOpen(shop_, "SELECT * FROM ChangeCena_R WHERE IdDoc = :IdDoc ORDER BY Id", {{"IdDoc", qx::db::Value(IdDoc)}});
    for (; !rows->eof(); rows->next()) {
        const int label = qx::db::intOf(*rows, "IdLabel");
        const std::string name = labelName(shop_, label);
        // The name alone can't settle this, because labelName() gives an empty text both for a
        // missing item and for one without a name.
        auto found = actOpen(shop_, "SELECT COUNT(*) AS Cnt FROM Label WHERE Id = :Id", {{"Id", qx::db::Value(label)}});
        if (qx::db::intOf(*found, "Cnt") == 0) {
            ShowError("Серьезная ошибка !!!\rОдна из по позиций не найдена в номенклатурном справочнике\rПроверьте документ!");
            return false;
        }
        const std::string advice = "\rРекомендуется пересохранить документ перед закрытием.";
        // The act was filled in with the price of that time. If the accounting price has moved
        // since, the differences computed from Cena_Was no longer hold, so the user is advised to
        // save the act again.
        if (RoundMoney(groupPrice(shop_, idShop, label, "CENA_R")) != RoundMoney(actMoney(*rows, "Cena_Was"))) {
            ShowWarning("Найдено несоответствие <Цены до переоценки> и <Цены в прейскуранте> \rпо позиции '" + name + "'" +
                        advice);
            return false;
        }
        // Both quantities are rounded the same way, so tiny remainders of floating point
        // arithmetic don't count as a change of stock.
        if (RoundToDigits(4, kart->GetKolTek(label, qx::db::intOf(*rows, "IdSection"))) != RoundToDigits(4, actFloat(*rows, "Kol_Tek"))) {
            ShowWarning("Найдено несоответствие <Количества текущего> в документе и \r<количества в картотеке> \rпо позиции '" +
                        name + "'" + advice);
            return false;
        }
    }
    return true;
}

// Recalculates Kol_Tek and Kol_Out of the posted acts in a period and makes their sales reports
// anew. Existing reports are not removed here; DeleteSalesReports() over the same period does
// that. An act that fails is noted in ErrorText and the next one follows, so false can mean that a
// part was done.
bool TShopChangeCena::RestoreSalesReports(TDateTime DateFrom, TDateTime DateTo, std::string& ErrorText) {
    ErrorText.clear();
    auto acts = actOpen(shop_,
                        "SELECT Id, DateDoc, IdTypeSection FROM ChangeCena_H WHERE DateDoc >= :Dat1 AND DateDoc <= :Dat2 "
                        "AND Status+0 > 0 ORDER BY DateDoc, Id",
                        {{"Dat1", dateValue(DateFrom)}, {"Dat2", dateValue(DateTo)}});
    struct Act {
        int Id;
        TDateTime DateDoc;
    };
    // The acts are read in full beforehand, because each gets a transaction of its own and the
    // list has to outlast them all. Going by date and Id handles earlier acts first.
    std::vector<Act> list;
    for (; !acts->eof(); acts->next()) list.push_back({qx::db::intOf(*acts, "Id"), actDate(*acts, "DateDoc")});
    const std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    wait->ShowMessage("Расчет текущего количества");
    std::string day;
    // Stays true when the period holds no posted acts.
    bool all = true;
    for (const Act& a : list) {
        if (const std::string date = DateToStrOrEmpty(a.DateDoc); date != day)
            wait->ShowMessage("Формирование отчетов о продажах: " + (day = date));
        // Each act's quantities and reports are one transaction.
        try {
            OwnGlobalTransaction tx(shop_.Connection());
            auto rows = actOpen(shop_, "SELECT Id, IdLabel, IdSection, Kol_Real, Cena_Was FROM ChangeCena_R WHERE IdDoc = :IdDoc",
                                {{"IdDoc", qx::db::Value(a.Id)}});
            struct Row {
                int Id, IdLabel, IdSection;
                double Real;
                Currency Was;
            };
            // The rows are copied first, because the loop below updates the table the query reads.
            std::vector<Row> lines;
            for (; !rows->eof(); rows->next())
                lines.push_back({qx::db::intOf(*rows, "Id"), qx::db::intOf(*rows, "IdLabel"), qx::db::intOf(*rows, "IdSection"),
                                 actFloat(*rows, "Kol_Real"), actMoney(*rows, "Cena_Was")});
            for (const Row& r : lines) {
                double kol = 0;
                // The result is not used: when the price does not match, the user has had a
                // message and kol holds the balance of the day before, which is then taken.
                GetKolBeforeAct(r.IdLabel, r.IdSection, shop_.GetTypeOperBySpr(r.IdSection), r.Was, a.DateDoc, kol);
                // Only a notice; the row is still updated and the act goes on.
                if (r.Real > kol) {
                    std::string code;
                    const std::string name = labelName(shop_, r.IdLabel, &code);
                    ShowInfo("Внимание!!! По ТМЦ с ID = " + std::to_string(r.IdLabel) + " (" + code + ") " + name +
                             " в документе переоценки " + " от " + DateToStrOrEmpty(a.DateDoc) +
                             " количество текущеее = " + quantityText(r.Real) + " больше, чем количество рассчитанное = " +
                             quantityText(kol));
                }
                // What was found less what was counted is taken as sold: 12 found and 9 counted
                // give Kol_Out 3. With 7 found and 9 counted it is -2, and MakeSalesReports()
                // leaves such a row out.
                actExec(shop_, "UPDATE ChangeCena_R SET Kol_Tek = :Kol, Kol_Out = :Out WHERE Id = :Id",
                        {{"Kol", qx::db::Value(kol)}, {"Out", qx::db::Value(kol - r.Real)}, {"Id", qx::db::Value(r.Id)}});
            }
            std::string error;
            if (!MakeSalesReports(a.Id, error)) {
                // Texts of several acts are strung together. Leaving the turn here skips the
                // commit, so the new quantities of this act are not kept without its reports.
                ErrorText = Trim(ErrorText + " " + error);
                all = false;
                continue;
            }
            tx.commit();
        } catch (const std::exception& e) {
            ErrorText = Trim(ErrorText + " " + e.what());
            all = false;
        }
    }
    return all;
}

// ---- the act's work table ------------------------------------------------------------------------------

namespace changecena {

// Turns the name and value pairs used for the shop's queries into the parameter type of the local
// database, so both kinds of statement can be written alike.
qx::db::Params localParams(const TActParams& Values) {
    qx::db::Params p;
    for (const auto& [name, value] : Values) p.set(name, value);
    return p;
}

} // namespace changecena

// Makes the empty work table in the shop's temporary folder and hands its name back. LoadRows() or
// AddLabelRows() fill it, and WriteRows() carries it into the act. TableName is set only after the
// first two checks, so it is of use only when the result is true.
bool TShopChangeCena::CreateLocalTable(std::string& TableName) {
    if (!shop_.UseRevaluation) {
        ShowError("В общих параметрах системы необходимо включить использование переоценок\n\n\"Настройка\" > "
                  "\"Общие параметры системы\", раздел \"ПЕРЕОЦЕНКА\": <Использовать переоценки (учетные цены)>");
        return false;
    }
    const std::string dir = shop_.TempDir;
    // The error code overload reports an unreadable folder as false, where the plain one would
    // throw.
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) {
        ShowInfo("Ошибка при обращении к каталогу временных файлов");
        return false;
    }
    TableName = "chc_" + NowFileStamp();
    // Declared before the reference because it may come to own the database behind it, and so has
    // to live as long as local is used.
    std::unique_ptr<qx::db::LocalDatabase> own;
    qx::db::LocalDatabase& local = LocalDatabaseOfFolder(dir, own);
    const std::filesystem::path file = local.tableFile(TableName);
    // Guards against a table of the same name left from before, since the CREATE below needs the
    // name to be free.
    if (!ClearLocalTableFile(local, TableName)) {
        ShowInfo("Ошибка при удалении временных файлов: '" + dir + TableName + ".db'");
        return false;
    }
    // The key allows one row per item and section, and the INSERT OR REPLACE statements of
    // LoadRows() and AddLabelRows() depend on it. The text widths 80, 15, 60 and 4 are the lengths
    // those methods cut to, so a change here has to be made there as well.
    local.execSql("CREATE TABLE " + TableName +
                  " (IdLabel Integer, IdSection Integer, name Char(80), Code Char(15), NameSection Char(60), "
                  "Kol_Tek Numeric(19,3), Kol_Real Numeric(19,3), kol_out Numeric(19,3), cena_was Money, "
                  "cena_now Money, summa Money, Ed Char(4), PRIMARY KEY (IdLabel, IdSection))");
    return std::filesystem::exists(file, ec);
}

// Copies a saved act into the work table for editing and adds up its totals. SumNow and SumWas
// come from the stored sums, SumDiff from the price difference times Kol_Real. Rows already in the
// work table stay unless the act has the same item and section.
bool TShopChangeCena::LoadRows(const std::string& TableName, int IdDoc, Currency& SumDiff, Currency& SumNow,
                               Currency& SumWas) {
    SumDiff = SumNow = SumWas = Currency();
    std::unique_ptr<qx::db::LocalDatabase> own;
    qx::db::LocalDatabase& local = LocalDatabaseOfFolder(shop_.TempDir, own);
    std::unique_ptr<TShopKart> ownKart;
    TShopKart* kart = shop_.ShopKart;
    if (!kart) {
        ownKart = std::make_unique<TShopKart>(shop_);
        kart = ownKart.get();
    }
    auto rows = actOpen(shop_,
                        "SELECT R.*, L.Code AS LabelCode, L.FullName AS LabelName, S.Name AS SectionName "
                        "FROM ChangeCena_R R LEFT OUTER JOIN Label L ON L.Id = R.IdLabel "
                        "LEFT OUTER JOIN CommonSpr S ON S.Id = R.IdSection WHERE R.IdDoc = :IdDoc ORDER BY R.Id",
                        {{"IdDoc", qx::db::Value(IdDoc)}});
    for (; !rows->eof(); rows->next()) {
        const int label = qx::db::intOf(*rows, "IdLabel"), section = qx::db::intOf(*rows, "IdSection");
        TcsViewQuery& type = shop_.GetTypeOper(shop_.GetTypeOperBySpr(section));
        // The object of accounting is put in front of the section's name; trimming removes the
        // blank when either is missing.
        const std::string sectionName =
            Trim((type.isEmpty() ? std::string() : actText(type, "Name")) + " " + actText(*rows, "SectionName"));
        // Kol_Tek is the stock of this moment, not the figure saved in the act, so an act opened
        // again shows movements made since. With 12 in stock, 9 counted and prices 100 and 120,
        // kol_out is 3 and the difference 180.
        const double tek = kart->GetKolTek(label, section), real = actFloat(*rows, "Kol_Real");
        const Currency was = actMoney(*rows, "Cena_Was"), now = actMoney(*rows, "Cena_Now");
        const Currency diff = Currency::fromDouble((now - was).toDouble() * real);
        local.execSql("INSERT OR REPLACE INTO " + TableName +
                          " (IdLabel, IdSection, name, Code, NameSection, Kol_Tek, Kol_Real, kol_out, cena_was, cena_now, "
                          "summa, Ed) VALUES (:IdLabel, :IdSection, :Name, :Code, :NameSection, :Tek, :Real, :Out, :Was, "
                          ":Now, :Summa, :Ed)",
                      localParams({{"IdLabel", qx::db::Value(label)},
                       {"IdSection", qx::db::Value(section)},
                       {"Name", qx::db::Value(firstChars(actText(*rows, "LabelName"), 80))},
                       {"Code", qx::db::Value(firstChars(actText(*rows, "LabelCode"), 15))},
                       {"NameSection", qx::db::Value(firstChars(sectionName, 60))},
                       {"Tek", qx::db::Value(tek)},
                       {"Real", qx::db::Value(real)},
                       {"Out", qx::db::Value(tek - real)},
                       {"Was", moneyValue(was)},
                       {"Now", moneyValue(now)},
                       {"Summa", moneyValue(diff)},
                       {"Ed", qx::db::Value(firstChars(actText(*rows, "Ed"), 4))}}));
        SumNow += actMoney(*rows, "Summa_Now");
        SumWas += actMoney(*rows, "Summa_Was");
        SumDiff += diff;
    }
    return true;
}

// Puts one item into the work table, with a row for each section of the shop that has a card for
// it. The item's earlier rows are always replaced, so calling it again with another price is
// harmless to the other items. An unknown shop leaves the table as it was.
void TShopChangeCena::AddLabelRows(const std::string& TableName, int IdLabel, int IdShop, Currency CenaNow,
                                   const std::string& Sections, const std::string& PriceField, bool ZeroReal) {
    Shops group;
    if (!shop_.ReadShops(IdShop, group)) return;
    std::unique_ptr<qx::db::LocalDatabase> own;
    qx::db::LocalDatabase& local = LocalDatabaseOfFolder(shop_.TempDir, own);
    // Deleted first because the new set of sections may be smaller; replacing row by row would
    // leave the rest behind with the old price.
    local.execSql("DELETE FROM " + TableName + " WHERE IdLabel = :IdLabel", localParams({{"IdLabel", qx::db::Value(IdLabel)}}));
    // Without a named column the accounting price is the old price. It is read once, so all
    // sections of the item share it.
    const Currency was = groupPrice(shop_, IdShop, IdLabel, Trim(PriceField).empty() ? "Cena_R" : PriceField);
    auto cards = actOpen(shop_,
                         "SELECT Kart.IdSection, Kart.KolTek, CommonSpr.Name AS CommonSpr_Name, L.Code, L.FullName, L.Ed "
                         "FROM Kart LEFT OUTER JOIN CommonSpr ON CommonSpr.Id = Kart.IdSection "
                         "LEFT OUTER JOIN Type_oper ON Type_oper.Type_spr = CommonSpr.Id_Type "
                         "LEFT OUTER JOIN Label L ON L.Id = Kart.IdLabel "
                         "WHERE Kart.IdLabel = :IdLabel AND Type_oper.Has_Row = 1 AND Type_oper.IdShop = :IdShop",
                         {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(IdShop)}});
    // The outer commas allow a search for whole numbers: in ",5,112," the text ",12," is not
    // found, though "12" occurs in it. Sections must therefore be a comma list without blanks.
    const std::string sections = "," + Sections + ",";
    for (; !cards->eof(); cards->next()) {
        const int section = qx::db::intOf(*cards, "IdSection");
        // Groups with prices per section reprice only the sections asked.
        if (group.KindCena != 0 && sections.find("," + std::to_string(section) + ",") == std::string::npos) continue;
        // ZeroReal treats the whole stock as sold: with 8 in stock, real is 0, kol_out is 8 and
        // the revaluation sum is 0. Otherwise the count starts out equal to the stock and kol_out
        // is 0.
        const double tek = actFloat(*cards, "KolTek"), real = ZeroReal ? 0.0 : tek;
        local.execSql("INSERT OR REPLACE INTO " + TableName +
                          " (IdLabel, IdSection, name, Code, NameSection, Kol_Tek, Kol_Real, kol_out, cena_was, cena_now, "
                          "summa, Ed) VALUES (:IdLabel, :IdSection, :Name, :Code, :NameSection, :Tek, :Real, :Out, :Was, "
                          ":Now, :Summa, :Ed)",
                      localParams({{"IdLabel", qx::db::Value(IdLabel)},
                       {"IdSection", qx::db::Value(section)},
                       {"Name", qx::db::Value(firstChars(actText(*cards, "FullName"), 80))},
                       {"Code", qx::db::Value(firstChars(actText(*cards, "Code"), 15))},
                       {"NameSection", qx::db::Value(firstChars(actText(*cards, "CommonSpr_Name"), 60))},
                       {"Tek", qx::db::Value(tek)},
                       {"Real", qx::db::Value(real)},
                       {"Out", qx::db::Value(tek - real)},
                       {"Was", moneyValue(was)},
                       {"Now", moneyValue(CenaNow)},
                       {"Summa", moneyValue(Currency::fromDouble((CenaNow - was).toDouble() * real))},
                       {"Ed", qx::db::Value(firstChars(actText(*cards, "Ed"), 4))}}));
    }
}

// Replaces the saved rows of an act with those of the work table and returns their totals. Rows
// and header change in one transaction. Errors are not caught here, so unlike the posting methods
// this one reports failure to its caller by exception.
TShopChangeCena::TActSums TShopChangeCena::WriteRows(const std::string& TableName, int IdDoc, bool UpdateHeader) {
    std::unique_ptr<qx::db::LocalDatabase> own;
    qx::db::LocalDatabase& local = LocalDatabaseOfFolder(shop_.TempDir, own);
    qx::db::LocalTable rows(local, TableName);
    rows.open();
    TActSums sums;
    OwnGlobalTransaction tx(shop_.Connection());
    // All old rows go first, so rows removed in the work table disappear from the act too. The new
    // ones get fresh ids, and an Id of ChangeCena_R does not survive a save.
    actExec(shop_, "DELETE FROM ChangeCena_R WHERE IdDoc = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
    for (rows.first(); !rows.eof(); rows.next()) {
        const double real = actFloat(rows, "Kol_Real");
        const Currency was = actMoney(rows, "cena_was"), now = actMoney(rows, "cena_now");
        // Only the counted quantity is revalued; what was sold goes at the old price through the
        // sales reports.
        const Currency sumWas = Currency::fromDouble(was.toDouble() * real), sumNow = Currency::fromDouble(now.toDouble() * real);
        // One of the two is always zero. 3 pieces going from 100 to 80 are worth 300 and then 240,
        // so down is 60 and up is 0; kept apart, rises and falls do not cancel out in the totals.
        const Currency up = sumNow > sumWas ? sumNow - sumWas : Currency(), down = sumWas > sumNow ? sumWas - sumNow : Currency();
        actExec(shop_,
                "INSERT INTO ChangeCena_R (Id, IdDoc, IdSection, IdLabel, Ed, Kol_tek, kol_real, kol_out, cena_was, "
                "cena_now, summa_was, summa_now, summa_nacenka, summa_ucenka) VALUES (:Id, :IdDoc, :IdSection, :IdLabel, "
                ":Ed, :Kol_tek, :kol_real, :kol_out, :cena_was, :cena_now, :summa_was, :summa_now, :summa_nacenka, "
                ":summa_ucenka)",
                {{"Id", qx::db::Value(shop_.idGenerator().NextId("ChangeCena_R"))},
                 {"IdDoc", qx::db::Value(IdDoc)},
                 {"IdSection", qx::db::Value(qx::db::intOf(rows, "IdSection"))},
                 {"IdLabel", qx::db::Value(qx::db::intOf(rows, "IdLabel"))},
                 {"Ed", qx::db::Value(actText(rows, "Ed"))},
                 {"Kol_tek", qx::db::Value(actFloat(rows, "Kol_Tek"))},
                 {"kol_real", qx::db::Value(real)},
                 {"kol_out", qx::db::Value(actFloat(rows, "kol_out"))},
                 {"cena_was", moneyValue(was)},
                 {"cena_now", moneyValue(now)},
                 {"summa_was", moneyValue(sumWas)},
                 {"summa_now", moneyValue(sumNow)},
                 {"summa_nacenka", moneyValue(up)},
                 {"summa_ucenka", moneyValue(down)}});
        ++sums.CountRow;
        sums.Summa_Was += sumWas;
        sums.Summa_now += sumNow;
        sums.Summa_nacenka += up;
        sums.Summa_ucenka += down;
    }
    rows.close();
    // Without UpdateHeader the header keeps its earlier totals, and the caller can store the
    // returned sums itself.
    if (UpdateHeader)
        actExec(shop_,
                "UPDATE ChangeCena_H SET CountRow = :Cnt, Summa_Was = :Was, Summa_Now = :Now, Summa_Ucenka = :Down, "
                "Summa_Nacenka = :Up WHERE Id = :Id",
                {{"Cnt", qx::db::Value(sums.CountRow)},
                 {"Was", moneyValue(sums.Summa_Was)},
                 {"Now", moneyValue(sums.Summa_now)},
                 {"Down", moneyValue(sums.Summa_ucenka)},
                 {"Up", moneyValue(sums.Summa_nacenka)},
                 {"Id", qx::db::Value(IdDoc)}});
    tx.commit();
    return sums;
}
