// Posting and reverting of repricing acts with their revaluation documents
// and sales reports.

#include "trade/core/ChangeCenaAct.h"

#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopChangeCena.h"
#include "users/User.h"

#include <stdexcept>

namespace {

TChangeCenaDocWork& docWorkSlot() {
    static TChangeCenaDocWork work;
    return work;
}

} // namespace

void SetChangeCenaDocWork(TChangeCenaDocWork Work) { docWorkSlot() = std::move(Work); }
const TChangeCenaDocWork& ChangeCenaDocWork() { return docWorkSlot(); }

namespace changecena {

using TActParams = std::vector<std::pair<std::string, qx::db::Value>>;

// A refusal that ends the operation with its text.
struct ActRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::unique_ptr<TcsViewQuery> actOpen(TShop& Shop, const std::string& Sql, const TActParams& Params) {
    auto q = std::make_unique<TcsViewQuery>();
    q->SetSQLConnection(&Shop.Connection());
    q->SetSQL(Sql);
    for (const auto& [name, value] : Params) q->ParamByName(name) = value;
    q->open();
    return q;
}

int64_t actExec(TShop& Shop, const std::string& Sql, const TActParams& Params) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return q.ExecSQL();
}

int actInt(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? static_cast<int>(f->asInteger()) : 0;
}

Currency actMoney(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    if (!f || f->isNull()) return Currency();
    return f->type() == qx::db::FieldType::Currency ? Currency::fromRaw(f->asCurrency()) : Currency::fromDouble(f->asFloat());
}

std::string actText(const qx::db::DataSet& D, const char* Name) {
    const qx::db::Field* f = D.findField(Name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

std::string firstChars(const std::string& Text, size_t Chars) {
    std::u32string t = DecodeUtf8(Text);
    if (t.size() > Chars) t.resize(Chars);
    return EncodeUtf8(t);
}

qx::db::Value dateValue(TDateTime D) { return qx::db::Value(qx::db::Date{qx::db::DateTime::fromDouble(D.datePart().Value)}); }

qx::db::Value moneyValue(Currency C) { return qx::db::Decimal::fromScaled4(C.raw()); }

// The act's header: what posting and reverting need of it.
struct TActHeader {
    int Id = 0, IdShop = 0, IdTypeSection = 0, NPrice = 0, Status = 0;
    std::string NDoc, Prim;
    TDateTime DateDoc;
    Shops Group;
    std::string PriceField;
};

TActHeader readHeader(TShop& Shop, int IdDoc) {
    auto h = actOpen(Shop, "SELECT * FROM ChangeCena_H WHERE Id = :IdDoc", {{"IdDoc", qx::db::Value(IdDoc)}});
    if (IdDoc < 1 || h->isEmpty()) throw ActRefused("Акт переоценки (ID=" + std::to_string(IdDoc) + ") не найден");
    TActHeader a;
    a.Id = IdDoc;
    a.IdShop = actInt(*h, "IdShop");
    a.IdTypeSection = actInt(*h, "IdTypeSection");
    a.NPrice = actInt(*h, "NPrice");
    a.Status = actInt(*h, "Status");
    a.NDoc = actText(*h, "NDoc");
    a.Prim = actText(*h, "Prim");
    if (const qx::db::Field* f = h->findField("DateDoc"); f && !f->isNull()) a.DateDoc = TDateTime(f->asDateTime().toDouble());
    if (!Shop.ReadShops(a.IdShop, a.Group))
        throw ActRefused("Не найдено определение для IdShop = " + std::to_string(a.IdShop));
    // The group's own price column, else the act's price-list column, else
    // the accounting price.
    a.PriceField = !Trim(a.Group.FieldCena).empty() ? Trim(a.Group.FieldCena)
                   : a.NPrice >= 1                  ? "CenaPrice" + std::to_string(a.NPrice)
                                                    : std::string("CENA_R");
    return a;
}

std::string remark(const TActHeader& A, const char* Status) {
    return std::string("Изменение статуса на ") + Status + ". Акт переоценки " + A.NDoc + " от " +
           DateToStrOrEmpty(A.DateDoc) + " (" + A.Prim + ")";
}

const TChangeCenaDocWork& work() {
    const TChangeCenaDocWork& w = ChangeCenaDocWork();
    if (!w.ChangeStatus || !w.DeleteDoc || !w.RecalcNalog || !w.SetPrice)
        throw ActRefused("Проведение актов переоценки недоступно: документы не подключены");
    return w;
}

// One price per goods item, in the order of the items.
void writePrices(TShop& Shop, const TActHeader& A, bool New) {
    auto rows = actOpen(Shop,
                        "SELECT IdLabel, MIN(Cena_Was) AS Cena_Was, MIN(Cena_Now) AS Cena_Now FROM ChangeCena_R "
                        "WHERE IdDoc = :IdDoc GROUP BY IdLabel ORDER BY IdLabel",
                        {{"IdDoc", qx::db::Value(A.Id)}});
    const std::string note = remark(A, New ? "Чистовик" : "Черновик");
    for (; !rows->eof(); rows->next()) {
        std::string error;
        const Currency price = actMoney(*rows, New ? "Cena_Now" : "Cena_Was");
        if (!work().SetPrice(Shop, A.IdShop, actInt(*rows, "IdLabel"), A.PriceField, price, A.DateDoc, note, error) &&
            !error.empty())
            throw ActRefused(error);
    }
}

void logAction(TShop& Shop, int IdReestr, int IdDoc, const char* Table, const char* Text, int Action) {
    if (Shop.User) Shop.User->WriteDocAction(IdReestr, IdDoc, Action, Table, Text, 0);
}

// Un-posts (when posted) and deletes a document the act made.
void dropDocument(TShop& Shop, int IdDoc, const std::string& Note) {
    auto d = actOpen(Shop, "SELECT Status, Type1 FROM Main WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
    if (d->isEmpty()) return;
    std::string error;
    if (actInt(*d, "Type1") == 1) {
        // A sales report was posted and then marked closed by the system.
        actExec(Shop, "UPDATE Main SET Status = 1 WHERE Id = :Id AND Status = 3", {{"Id", qx::db::Value(IdDoc)}});
        if (actInt(*d, "Status") >= 1 && !work().ChangeStatus(Shop, IdDoc, 0, Note, error)) throw ActRefused(error);
    } else {
        // A revaluation document has no rows and no stock effect.
        actExec(Shop, "UPDATE Main SET Status = 0 WHERE Id = :Id", {{"Id", qx::db::Value(IdDoc)}});
    }
    if (!work().DeleteDoc(Shop, IdDoc, Note, error)) throw ActRefused(error.empty() ? "Ошибка удаления документа" : error);
}

} // namespace changecena

using namespace changecena;

bool TShopChangeCena::SetStatusFinal(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        const TActHeader act = readHeader(shop_, IdDoc);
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
            const Currency was = RoundMoney(actMoney(*sections, "Summa")), now = RoundMoney(actMoney(*sections, "Summa2"));
            if (was == now) continue;
            const int section = actInt(*sections, "IdSection");
            const int type = shop_.GetTypeOperBySpr(section);
            TcsViewQuery& t = shop_.GetTypeOper(type);
            const std::string typeName = t.isEmpty() ? std::string() : actText(t, "Name");
            auto spr = actOpen(shop_, "SELECT Name FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(section)}});
            const std::string sprName = spr->isEmpty() ? std::string() : actText(*spr, "Name");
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
        if (act.Group.KindCena == 0 && !MakeSalesReports(IdDoc, ErrorText)) throw ActRefused(ErrorText);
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

bool TShopChangeCena::MakeSalesReports(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        if (RestrictAutoOut) return true;
        if (Trim(IDMOVESOUT).empty() || Trim(IDMOVESOUT) == ",")
            throw ActRefused("Не указаны виды движения для Отчетов о продажах");
        if (IDOPEROUT <= 0) throw ActRefused("Не указан Объект учета для Отчетов о продажах");
        const TActHeader act = readHeader(shop_, IdDoc);
        const TChangeCenaDocWork& w = work();
        std::string movesIn;
        TActParams movesParams;
        for (const std::string& part : SplitText(IDMOVESOUT, ',')) {
            const int id = StrToIntSafe(Trim(part));
            if (id <= 0) continue;
            const std::string name = "M" + std::to_string(movesParams.size());
            movesIn += (movesIn.empty() ? ":" : ", :") + name;
            movesParams.emplace_back(name, qx::db::Value(id));
        }
        if (movesParams.empty()) throw ActRefused("Не указаны виды движения для Отчетов о продажах");
        auto typeName = [&](int Type) {
            TcsViewQuery& t = shop_.GetTypeOper(Type);
            return t.isEmpty() ? std::string() : actText(t, "Name");
        };
        auto kindFor = [&](int Type) {
            TActParams p = movesParams;
            p.emplace_back("IdTypeSection", qx::db::Value(Type));
            auto m = actOpen(shop_,
                             "SELECT Id FROM Moves WHERE Status >= 0 AND Id IN (" + movesIn +
                                 ") AND IdTypeSection = :IdTypeSection ORDER BY Id",
                             p);
            if (m->isEmpty())
                throw ActRefused("Не найден вид движения для формирования Отчетов о продажах по объекту учета <" +
                                 typeName(Type) + ">");
            return actInt(*m, "Id");
        };
        if (act.IdTypeSection > 0) kindFor(act.IdTypeSection);

        auto sections = actOpen(shop_,
                                "SELECT IdSection, COUNT(*) AS Cnt, SUM(Kol_Out * Cena_Was) AS Summa FROM ChangeCena_R "
                                "WHERE IdDoc = :IdDoc AND Kol_Out > 0 GROUP BY IdSection ORDER BY IdSection",
                                {{"IdDoc", qx::db::Value(IdDoc)}});
        std::vector<int> reports;
        for (; !sections->eof(); sections->next()) {
            const int section = actInt(*sections, "IdSection");
            const int type = shop_.GetTypeOperBySpr(section);
            const int idMoves = kindFor(type);
            const int idReport = shop_.idGenerator().NextId("MAIN");
            auto spr = actOpen(shop_, "SELECT Name FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(section)}});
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
                     {"CountRow", qx::db::Value(actInt(*sections, "Cnt"))},
                     {"Summa", moneyValue(RoundMoney(actMoney(*sections, "Summa")))}});
            auto rows = actOpen(shop_,
                                "SELECT IdLabel, Ed, Kol_Out, Cena_Was FROM ChangeCena_R WHERE IdDoc = :IdDoc AND "
                                "IdSection = :IdSection AND Kol_Out > 0 ORDER BY IdLabel, Id",
                                {{"IdDoc", qx::db::Value(IdDoc)}, {"IdSection", qx::db::Value(section)}});
            for (; !rows->eof(); rows->next()) {
                const double kol = rows->fieldByName("Kol_Out").asFloat();
                const Currency cena = actMoney(*rows, "Cena_Was");
                actExec(shop_,
                        "INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, InputKol, Ed, Cena, Cena_R, Summa) "
                        "VALUES (:Id, :IdDoc, :IdLabel, :Kol, :Kol, :Ed, :Cena, :Cena, :Summa)",
                        {{"Id", qx::db::Value(shop_.idGenerator().NextId("DOC"))},
                         {"IdDoc", qx::db::Value(idReport)},
                         {"IdLabel", qx::db::Value(actInt(*rows, "IdLabel"))},
                         {"Kol", qx::db::Value(kol)},
                         {"Ed", qx::db::Value(actText(*rows, "Ed"))},
                         {"Cena", moneyValue(cena)},
                         {"Summa", moneyValue(RoundMoney(Currency::fromDouble(kol) * cena))}});
            }
            reports.push_back(idReport);
        }
        for (int id : reports) {
            logAction(shop_, 302, id, "Main", "Закрытие акта переоценки", 2);
            std::string error;
            if (!w.RecalcNalog(shop_, id, error) && !error.empty()) throw ActRefused(error);
            if (!w.ChangeStatus(shop_, id, 1, "Закрытие акта переоценки", error)) throw ActRefused(error);
            actExec(shop_, "UPDATE Main SET Status = 3 WHERE Id = :Id AND Status = 1", {{"Id", qx::db::Value(id)}});
        }
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = Trim(e.what());
        if (shop_.Connection().IsGlobalTransaction) throw;  // the caller's transaction decides
        return false;
    }
}

bool TShopChangeCena::SetStatusDraft(int IdDoc, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        const TActHeader act = readHeader(shop_, IdDoc);
        work();
        if (actExec(shop_, "UPDATE ChangeCena_H SET Status = 0 WHERE Id = :Id AND Status = 1", {{"Id", qx::db::Value(IdDoc)}}) != 1)
            throw ActRefused("Акт переоценки не проведен");
        auto docs = actOpen(shop_, "SELECT Id FROM Main WHERE IdParentDoc = :IdDoc AND (Type1 = 1 OR Status = 3) ORDER BY Id",
                            {{"IdDoc", qx::db::Value(IdDoc)}});
        std::vector<int> ids;
        for (; !docs->eof(); docs->next()) ids.push_back(actInt(*docs, "Id"));
        for (int id : ids) dropDocument(shop_, id, "Изменение статуса акта переоценки");
        writePrices(shop_, act, false);
        logAction(shop_, 0, IdDoc, "CHANGECENA_H", "Изменение акта переоценки на <Черновик>", 17);
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}

bool TShopChangeCena::DeleteSalesReports(TDateTime DateFrom, TDateTime DateTo, std::string& ErrorText) {
    ErrorText.clear();
    try {
        OwnGlobalTransaction tx(shop_.Connection());
        auto docs = actOpen(shop_,
                            "SELECT Id FROM Main WHERE DateDoc >= :Dat1 AND DateDoc <= :Dat2 AND Type1 = 1 "
                            "ORDER BY DateDoc, Id",
                            {{"Dat1", dateValue(DateFrom)}, {"Dat2", dateValue(DateTo)}});
        std::vector<int> ids;
        for (; !docs->eof(); docs->next()) ids.push_back(actInt(*docs, "Id"));
        for (int id : ids) dropDocument(shop_, id, "Удаление сформированных отчетов о продажах");
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        ErrorText = e.what();
        return false;
    }
}
