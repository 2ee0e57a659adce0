/*
 * Loads the revaluation settings and turns repriced goods into the stored rows of an act. Price
 * changes come in as TActRow values; ActLines spreads each over the sections that hold stock, and
 * the resulting lines feed both SumLines for the totals and WriteRows for storage, so totals and
 * rows agree when both get the same list. DeleteDraftActsByDoc removes the drafts tied to a
 * document. The database work goes through the shop's connection, while SumLines is pure
 * arithmetic.
 */
#include "trade/core/ShopChangeCena.h"
#include "trade/core/ShopSql.h"

#include "core/data/ReadQuery.h"
#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/GenId.h"
#include "core/data/ModifySettingU.h"
#include "core/data/csViewQuery.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"
#include "trade/core/Shop.h"

#include <map>

namespace {

constexpr auto& execIn = ExecShopSql;

} // namespace

void TShopChangeCena::ReadSettings(TcsCommonSetting& Settings) {
    AutoCloseDoc = Settings.ReadBool("ПЕРЕОЦЕНКА", "AutoCloseDoc", false, "Авто-закрытие выставленных актов переоценки");
    Settings.ReadString("ПЕРЕОЦЕНКА", "ListMovesForZeroQuantity", ListMovesForZeroQuantity, "",
                        "Виды движения для формирования актов переоценки с нулевым количеством");
    Settings.ReadString("ПЕРЕОЦЕНКА", "IDMOVESOUT", IDMOVESOUT, "", "Виды движения <Отчеты о продажах>");
    IDOPEROUT = Settings.ReadInteger("ПЕРЕОЦЕНКА", "IDOPEROUT", 0, "Объект учета <Отчеты о продажах>");
    RestrictAutoOut =
        Settings.ReadBool("ПЕРЕОЦЕНКА", "RestrictAutoOut", false, "Запрет на автоформирование отчетов о продажах");
}

void TShopChangeCena::SetShop() {
    // Without a settings object the members keep their defaults, so the checks below still run and
    // treat both sales report settings as not filled in.
    if (shop_.csCommonSetting) ReadSettings(*shop_.csCommonSetting);
    // Sales reports are formed only for the groups priced by acts; without
    // their kinds of movement or object of accounting no act could be posted.
    const qx::db::Value byActs =
        SelectOneValue(shop_.DatabaseName(), "SELECT COUNT(*) AS Cnt FROM Shops WHERE KindCena = 0");
    if (byActs.isNull() || byActs.asInt64() < 1) return;
    // A value of blanks alone counts as missing. The two checks are independent: both messages can
    // appear, and neither stops the run.
    if (Trim(IDMOVESOUT).empty())
        ShowInfo("Укажите виды движения для формирования отчетов о продажах \r(Раздел <ПЕРЕОЦЕНКА>)");
    if (IDOPEROUT == 0) ShowInfo("Укажите объект учета для формирования отчетов о продажах \r(Раздел <ПЕРЕОЦЕНКА>)");
}

void TShopChangeCena::DeleteDraftActsByDoc(int IdDoc) {
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT Id FROM ChangeCena_H WHERE IdParentDoc = :IdDoc AND Status = 0");
    q.ParamByName("IdDoc") = qx::db::Value(IdDoc);
    q.open();
    // The ids are collected and the query closed first, so no cursor is open on ChangeCena_H while
    // its rows are being deleted.
    std::vector<int> acts;
    for (; !q.eof(); q.next()) acts.push_back(q.fieldByName("Id").asInteger());
    q.close();
    for (int id : acts) {
        execIn(shop_, "DELETE FROM ChangeCena_R WHERE IdDoc = :IdDoc", {{"IdDoc", qx::db::Value(id)}});
        execIn(shop_, "DELETE FROM ChangeCena_H WHERE Id = :IdDoc AND Status = 0", {{"IdDoc", qx::db::Value(id)}});
    }
}

std::vector<TShopChangeCena::TActLine> TShopChangeCena::ActLines(const std::vector<TActRow>& Rows) {
    // The later row of an item replaces the earlier one.
    std::map<std::pair<int, int>, TActRow> items;
    // The map sorts by key, so this list keeps the order in which items first appeared. Rows
    // (7,1), (3,1), (7,1) give (7,1), (3,1), with the prices and ZeroQuantity of the third row
    // used for (7,1).
    std::vector<std::pair<int, int>> order;
    for (const TActRow& r : Rows) {
        const auto key = std::make_pair(r.IdLabel, r.IdShop);
        if (!items.count(key)) order.push_back(key);
        items[key] = r;
    }
    std::vector<TActLine> lines;
    for (const auto& key : order) {
        const TActRow& r = items[key];
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        // Stock is netted per section, and a section netting to zero yields no line: cards of 3
        // and 4 give one line of 7, cards of 2 and -2 give none. A negative net is kept.
        q.SetSQL("SELECT Kart.IdSection, SUM(Kart.KolTek) AS K FROM Kart, CommonSpr, Type_oper "
                 "WHERE Kart.IdLabel = :IdLabel AND Kart.IdSection = CommonSpr.Id AND CommonSpr.Id_Type = "
                 "Type_oper.Type_spr AND Type_oper.IdShop = :IdShop AND Type_oper.Has_row = 1 "
                 "GROUP BY Kart.IdSection HAVING SUM(Kart.KolTek) <> 0 ORDER BY Kart.IdSection");
        q.ParamByName("IdLabel") = qx::db::Value(r.IdLabel);
        q.ParamByName("IdShop") = qx::db::Value(r.IdShop);
        q.open();
        bool any = false;
        for (; !q.eof(); q.next()) {
            lines.push_back({r.IdLabel, q.fieldByName("IdSection").asInteger(), r.IdShop, q.fieldByName("K").asFloat(),
                             r.OldPrice, r.NewPrice});
            any = true;
        }
        // Section 0 marks a line that belongs to no section. It adds nothing to the sums but still
        // counts in CountRow. Without the flag, an item out of stock leaves no trace in the act.
        if (!any && r.ZeroQuantity) lines.push_back({r.IdLabel, 0, r.IdShop, 0, r.OldPrice, r.NewPrice});
    }
    return lines;
}

TShopChangeCena::TActSums TShopChangeCena::SumLines(const std::vector<TActLine>& Lines) {
    TActSums s;
    for (const TActLine& l : Lines) {
        // Amounts become Currency line by line, before adding, so each total is a sum of line
        // amounts. Ten pieces going from 5.00 to 6.00 and four from 3.00 to 2.50 give 62 before,
        // 70 after, a markup of 10 and a markdown of 2.
        s.Summa_Was += Currency::fromDouble(l.Kol_Real * l.Cena_Was.toDouble());
        s.Summa_now += Currency::fromDouble(l.Kol_Real * l.Cena_Now.toDouble());
        const Currency d = Currency::fromDouble(l.Kol_Real * (l.Cena_Now - l.Cena_Was).toDouble());
        // The sign of the amount decides, not that of the price change: with negative stock a
        // price rise lands in Summa_ucenka. Both totals are kept as non-negative numbers.
        if (d > Currency()) s.Summa_nacenka += d;
        if (d < Currency()) s.Summa_ucenka -= d;
        s.CountRow += 1;
    }
    return s;
}

// Only adds rows: existing ones of the act stay, so a second call with the same lines stores them
// twice. Each row takes its own id from the shop's generator, and an empty list writes nothing.
void TShopChangeCena::WriteRows(int IdAct, const std::vector<TActLine>& Lines) {
    for (const TActLine& l : Lines)
        execIn(shop_,
               "INSERT INTO ChangeCena_R (Id, IdDoc, IdLabel, IdSection, IdShop, Kol_Real, Cena_Was, Cena_Now) "
               "VALUES (:Id, :IdDoc, :IdLabel, :IdSection, :IdShop, :Kol_Real, :Cena_Was, :Cena_Now)",
               {{"Id", qx::db::Value(shop_.idGenerator().NextId("ChangeCena_R"))},
                {"IdDoc", qx::db::Value(IdAct)},
                {"IdLabel", qx::db::Value(l.IdLabel)},
                {"IdSection", qx::db::Value(l.IdSection)},
                {"IdShop", qx::db::Value(l.IdShop)},
                {"Kol_Real", qx::db::Value(l.Kol_Real)},
                {"Cena_Was", qx::db::Value(Currency::fromRaw(l.Cena_Was.raw()))},
                {"Cena_Now", qx::db::Value(Currency::fromRaw(l.Cena_Now.raw()))}});
}
