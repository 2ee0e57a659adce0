/*
 * Keeps the stock cards, the rows of the table kart with one balance per goods item and section,
 * in step with the posted documents. AddKolTek changes a card by a difference and turns to
 * MakeKart when there is no card yet. GetFreeKol weighs a card against order reservations and the
 * drafts in TempKart. The two checks recount balances through checkSection, write the differences
 * to a protocol and correct them on consent or unattended. Shop and object point at each other,
 * and card reads share one cached query, so a result of OpenKart must be used before the next
 * read.
 */
#include "trade/core/ShopKart.h"
#include "trade/core/TradeCoreHooks.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/DeadLockMessage.h"
#include "core/data/FileUtils.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "platform/value/FieldText.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopScreen.h"
#include "users/User.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <map>
#include <set>

namespace {

// Returned by GetFreeKol for a service as both its stock and its free quantity, in place of a
// card's figures.
constexpr double kServiceStock = 922337203685477.0;

// The cards of the sections of a group's objects of accounting.
constexpr const char* kGroupCards = "FROM kart, commonspr, type_oper\n"
                                    "WHERE kart.IdSection = CommonSpr.Id and \n"
                                    "\t CommonSpr.Id_Type = Type_oper.type_spr AND Type_oper.IdShop = :IdShop and "
                                    "Type_oper.has_row = 1";
// Of them, those of one goods item.
constexpr const char* kOfLabel = " AND kart.IdLabel = :IdLabel";

// Balances are compared with == and != in this code, which works because both sides pass through
// this rounding first. Summed as doubles, 0.1 + 0.2 is not equal to 0.3; rounded to three digits,
// it is.
double r3(double v) { return RoundToDigits(3, v); }
double r4(double v) { return RoundToDigits(4, v); }

// SQL gives NULL for a SUM over no rows, and a left join gives NULL where nothing matched. Both
// count as zero here.
double number(const qx::db::Value& v) { return v.isNull() ? 0.0 : v.asNumber(); }

// Compares as text, so an entry has to be written the way std::to_string prints the number.
// SectionList has already removed the blanks around it.
bool inList(const std::vector<std::string>& List, int Id) {
    return std::find(List.begin(), List.end(), std::to_string(Id)) != List.end();
}

// "(F = :P0 OR F = :P1 ...)" over the ids, with their parameters.
TSqlCondition idCondition(const std::vector<std::string>& Ids, const std::string& Field, const std::string& Prefix) {
    // Ids "5", "", "5", "8" with the field Kart.IdSection and the prefix S give "(Kart.IdSection =
    // :S0 OR Kart.IdSection = :S1)" with the values 5 and 8. With no usable id the text stays
    // empty, so a caller that joins it with AND has to pass at least one id or leave the condition
    // out.
    TSqlCondition c;
    std::set<std::string> seen;
    for (const std::string& id : Ids) {
        if (id.empty() || !seen.insert(id).second) continue;
        // The number is the count of parameters so far, not the position in Ids, so skipped ids
        // leave no gaps and names do not repeat.
        const std::string p = Prefix + std::to_string(c.Params.size());
        c.Text += (c.Text.empty() ? "(" : " OR ") + Field + " = :" + p;
        c.Params.push_back({p, qx::db::Value(StrToIntSafe(id))});
    }
    if (!c.Text.empty()) c.Text += ")";
    return c;
}

// Sets up a query of its own for each call, so it can run while the cached card query of OpenKart
// is open.
TSelectedRows rows(const std::string& Db, const std::string& Sql, const TSqlParamValues& Params) {
    TReadQuery q;
    q.SetDatabaseName(Db);
    q.SetSQL(Sql);
    q.SetParams(Params);
    return q.OpenRows();
}

// A workstation name as it may stand in a file name.
std::string fileNamePart(const std::string& Name) {
    // Bytes from 0x80 up are kept so that a Cyrillic name in a multi-byte encoding stays readable;
    // other signs become an underscore. "PC 1/A" gives "PC_1_A", and an empty name gives "_". The
    // unsigned char matters: isalnum is undefined for negative values.
    std::string out;
    for (unsigned char c : Name) out += (std::isalnum(c) || c == '-' || c == '_' || c >= 0x80) ? char(c) : '_';
    return out.empty() ? std::string("_") : out;
}

} // namespace

TShopKart::TShopKart(TShop& Shop) { SetShop(Shop); }

// The shop holds a plain pointer to this object. It is cleared if it still points here; when
// another TShopKart has registered with the shop since, that one's link is left alone.
TShopKart::~TShopKart() {
    if (shop_ && shop_->ShopKart == this) shop_->ShopKart = nullptr;
}

// Links both ways: the shop finds the card object through its ShopKart pointer. Settings are read
// when the shop already has a database name and a settings object; otherwise UseOrderByCena keeps
// its present value until ReadSettings is called.
void TShopKart::SetShop(TShop& Shop) {
    shop_ = &Shop;
    Shop.ShopKart = this;
    if (!Shop.DatabaseName().empty() && Shop.csCommonSetting) ReadSettings(*Shop.csCommonSetting);
}

void TShopKart::ReadSettings(TcsCommonSetting& Settings) {
    UseOrderByCena = Settings.ReadBool("КАРТОТЕКА", "UseOrderByCena", true, "Разрешать сортировку по цене");
}

// The comma added at the end closes the last item, so no code is needed after the loop. "1, 2,,3 "
// gives "1", "2" and "3". An empty or blank text gives an empty list, which GetFreeKol takes to
// mean that no group of sections is set.
std::vector<std::string> TShopKart::SectionList(const std::string& List) {
    std::vector<std::string> out;
    std::string item;
    for (char c : List + ",") {
        if (c != ',') {
            item += c;
            continue;
        }
        item = Trim(item);
        if (!item.empty()) out.push_back(item);
        item.clear();
    }
    return out;
}

// The returned query belongs to this object and is reused. A further call, including one through
// GetKartField or GetKolTek, closes it and moves it to another card, so read the fields first and
// then close it.
TcsViewQuery& TShopKart::OpenKart(int IdLabel, int IdSection) {
    if (!kart_) {
        kart_ = std::make_unique<TcsViewQuery>();
        kart_->SetDatabaseName(shop_->DatabaseName());
        kart_->SetSQL("SELECT * FROM Kart WHERE IdLabel = :IdLabel AND IdSection = :IdSection");
    }
    // The previous result is closed before the parameters change, so the open that follows runs
    // the select for the new pair of ids.
    kart_->close();
    kart_->ParamByName("IdLabel") = qx::db::Value(IdLabel);
    kart_->ParamByName("IdSection") = qx::db::Value(IdSection);
    kart_->open();
    return *kart_;
}

// Gives 0 for a missing card, for an unknown field and for a NULL alike; a caller cannot tell
// these from a true zero.
double TShopKart::GetKartField(int IdLabel, int IdSection, const std::string& FieldName) {
    TcsViewQuery& q = OpenKart(IdLabel, IdSection);
    double v = 0;
    if (!q.isEmpty())
        if (const qx::db::Field* f = q.findField(FieldName)) v = f->isNull() ? 0 : f->asFloat();
    q.close();
    return v;
}

// The figure comes unrounded. Callers that compare it round it with r3 first.
double TShopKart::GetKolTek(int IdLabel, int IdSection) { return GetKartField(IdLabel, IdSection, "KOLTEK"); }

// Tells how much of an item a document row may still take from a section: stock less order
// reservations less drafts. The out parameters are set on each path, so the caller can show how
// the result came about. With no section lists on the move the section's own card decides; with
// lists, the group of sections and the section itself are both worked out and the tighter one
// wins.
double TShopKart::GetFreeKol(const Moves& Move, int IdLabel, int IdSection, double Kol, int IdRow, int IdRowInvoice,
                             bool WithTempKart, double& KolTek, double& KolTempKart, double& KolInvoice, int& IsService) {
    const std::string db = shop_->DatabaseName();
    const qx::db::Value service =
        SelectOneValue(db, "SELECT c.IsService FROM Label l LEFT OUTER JOIN LabelCategory c ON c.Id = l.IdCategory "
                           "WHERE l.Id = :IdLabel",
                       {{"IdLabel", qx::db::Value(IdLabel)}});
    // An item without a category, or with a NULL flag, counts as ordinary goods.
    IsService = !service.isNull() && service.asInt64() == 1 ? 1 : 0;
    double result = 0;
    if (IsService) {
        // Services are never short.
        KolTek = result = kServiceStock;
        KolTempKart = KolInvoice = 0;
    } else {
        // The order row the document row ships against: its reservation R,
        // the quantity still to ship (Remain) and the part D of the order's
        // reserve that this row takes up, the open order quantity clamped to
        // [0, Remain].
        double R = 0, S = 0, Remain = 0, D = 0;
        int orderSection = 0;
        if (IdRowInvoice > 0) {
            const TSqlParamValues row = {{"IdRow", qx::db::Value(IdRowInvoice)}};
            R = number(SelectOneValue(db, "select Kol from TempKart where IdRow = :IdRow", row));
            // S is what draft rows already ship against the same order row, while R above is the
            // draft entry of the order row itself.
            S = number(SelectOneValue(db, "select Sum(kol) from TempKart where IdRowInvoice = :IdRow", row));
            Remain = number(SelectOneValue(db,
                                           "select d.Kol - d.KolNoActual - d.KolInvoiceOut from Doc d "
                                           "where d.Id = :IdRow",
                                           row));
            // When the order's kind of movement does not reserve stock, the query finds nothing
            // and open is 0. D is then 0 too, as there is no reserve to take up.
            const double open = number(SelectOneValue(
                db,
                "select d.Kol - d.KolNoActual from Doc d left outer join main m on m.id = d.iddoc "
                "left outer join moves mv on mv.id = m.idmoves where d.Id = :IdRow and mv.DoReserveInInvoice = 1 ",
                row));
            // An order row of 10 with 4 already shipped has open = 10 and Remain = 6, so D is 6.
            // The inner max keeps the upper bound from falling below the lower one when more was
            // shipped than ordered; std::clamp requires that.
            D = std::clamp(open, 0.0, std::max(Remain, 0.0));
            orderSection = static_cast<int>(number(SelectOneValue(
                db, "select Main.IdSpr2 from Doc left outer join Main on Main.Id = Doc.IdDoc where Doc.Id = :IdRow",
                row)));
        }
        const std::vector<std::string> stockList = SectionList(Move.SectionListForLimitKoltek);
        const std::vector<std::string> draftList = SectionList(Move.SectionListForLimitTempKart);
        const std::vector<std::string> orderList = SectionList(Move.SectionListForLimitInvoice);
        // With all three lists empty, the one card of this section is enough.
        if (stockList.empty() && draftList.empty() && orderList.empty()) {
            TcsViewQuery& k = OpenKart(IdLabel, IdSection);
            KolTek = k.isEmpty() ? 0 : r3(k.fieldByName("KOLTEK").asFloat());
            KolInvoice = k.isEmpty() ? 0 : r3(k.fieldByName("KOLINVOICE").asFloat());
            k.close();
            // R moves from the draft side to the order side, and D is taken out because this row
            // uses that part of the reserve itself. With card figures 100 in stock and 30 on
            // order, drafts of 12, R = 2, S = 3 and D = 6, the order side is 30 + 2 - 6 = 26 and
            // the drafts are 12 - 2 - 3 = 7, which leaves 67 free when the move writes no drafts.
            if (IdRowInvoice > 0) KolInvoice = KolInvoice + R - D;
            if (WithTempKart) {
                TSqlParamValues p = {{"IdSection", qx::db::Value(IdSection)}, {"IdLabel", qx::db::Value(IdLabel)}};
                std::string sql = "select Sum(Kol) from TempKart where IdSection = :IdSection and IdLabel = :IdLabel";
                if (IdRowInvoice > 0) {
                    sql += " and IdRow <> :IdRow";
                    p.push_back({"IdRow", qx::db::Value(IdRow)});
                }
                KolTempKart = number(SelectOneValue(db, sql, p));
                if (IdRowInvoice > 0) KolTempKart = KolTempKart - R - S;
                if (Move.WriteToTempKart) KolTempKart -= Kol;
                // A negative draft total would raise the free quantity above stock less orders, so
                // it counts as zero.
                if (KolTempKart < 0) KolTempKart = 0;
                result = KolTek - KolInvoice - KolTempKart;
            } else {
                KolTempKart = 0;
                result = KolTek - KolInvoice;
            }
        } else {
            // One query fetches the cards for the stock list, the order list and the section
            // itself. Adding the section also means the condition has at least one id and is not
            // empty. idCondition drops the repeats, so a section in both lists is read once.
            std::vector<std::string> cardSections = stockList;
            cardSections.insert(cardSections.end(), orderList.begin(), orderList.end());
            cardSections.push_back(std::to_string(IdSection));
            const TSqlCondition c = idCondition(cardSections, "Kart.IdSection", "S");
            TSqlParamValues p = c.Params;
            p.push_back({"IdLabel", qx::db::Value(IdLabel)});
            const TSelectedRows card =
                rows(db, "select IdSection, Koltek, KolInvoice from Kart where IdLabel = :IdLabel and " + c.Text, p);
            // The names ending in All collect the group's figures, those ending in Here the
            // section's own. An empty list stands for the section alone, so each group total still
            // has a meaning when only one of the lists is filled.
            double stockAll = 0, stockHere = 0, orderAll = 0, orderHere = 0;
            for (size_t i = 0; i < card.Rows.size(); ++i) {
                const int section = static_cast<int>(card.Field(i, "IDSECTION").asInt64());
                const double tek = r3(number(card.Field(i, "KOLTEK"))), inv = r3(number(card.Field(i, "KOLINVOICE")));
                if (inList(stockList, section) || (stockList.empty() && section == IdSection)) stockAll += tek;
                if (section == IdSection) stockHere += tek, orderHere += inv;
                if (inList(orderList, section) || (orderList.empty() && section == IdSection)) orderAll += inv;
            }
            if (IdRowInvoice > 0) {
                if (orderSection == IdSection) orderHere -= D;
                if (inList(orderList, orderSection)) orderAll -= D;
            }
            // Taking off D can push a total below zero. Left negative, it would add to the free
            // quantity in the subtraction further down.
            orderAll = std::max(orderAll, 0.0);
            orderHere = std::max(orderHere, 0.0);
            double draftAll = 0, draftHere = 0;
            if (WithTempKart) {
                std::vector<std::string> draftSections = draftList;
                draftSections.push_back(std::to_string(IdSection));
                const TSqlCondition dc = idCondition(draftSections, "TempKart.IdSection", "S");
                TSqlParamValues dp = dc.Params;
                dp.push_back({"IdLabel", qx::db::Value(IdLabel)});
                // The row being checked is kept out of the drafts by its id, so its own draft does
                // not count against it.
                dp.push_back({"IdRow", qx::db::Value(IdRow)});
                const TSelectedRows drafts = rows(
                    db, "select IdSection, Kol from TempKart where IdLabel = :IdLabel and " + dc.Text + " and IdRow <> :IdRow", dp);
                for (size_t i = 0; i < drafts.Rows.size(); ++i) {
                    const int section = static_cast<int>(drafts.Field(i, "IDSECTION").asInt64());
                    const double kol = r3(number(drafts.Field(i, "KOL")));
                    if (inList(draftList, section) || (draftList.empty() && section == IdSection)) draftAll += kol;
                    if (section == IdSection) draftHere += kol;
                }
                if (IdRowInvoice > 0) {
                    if (inList(draftList, IdSection)) draftAll -= R + S;
                    draftHere -= R + S;
                }
            }
            // The group as a whole and the section itself must both be able to give the goods.
            // With 5 here, 10 in a second stock section and 12 on order elsewhere in the group,
            // the group leaves 15 - 12 = 3 and the section 5, so the result is 3.
            result = std::min(stockAll - orderAll - draftAll, stockHere - orderHere - draftHere);
            KolTek = stockHere;
            KolInvoice = std::max(orderAll, orderHere);
            KolTempKart = WithTempKart ? std::max(draftAll, draftHere) : 0;
            // Stock of the other sections covers the orders first, so that the figures shown add
            // up with the section's own stock. In the case above, 12 on order less the 10 held
            // elsewhere leaves 2, and 5 - 2 gives the same 3.
            KolInvoice -= stockAll - stockHere;
            // Stock of the other sections that is left after covering the orders goes on to cover
            // the drafts. With 4 on order instead of 12 the order figure is 4 - 10 = -6; it
            // becomes 0, and the 6 come off the drafts, which stop at zero.
            if (KolInvoice < 0) {
                KolTempKart += KolInvoice;
                KolInvoice = 0;
            }
            if (KolTempKart < 0) KolTempKart = 0;
        }
    }
    // Rounded at the end, after all sums and comparisons, so that the result and its parts carry
    // the same number of digits.
    result = r4(result);
    KolTek = r4(KolTek);
    KolTempKart = r4(KolTempKart);
    KolInvoice = r4(KolInvoice);
    return result;
}

// Sums the item's cards over the sections whose type belongs to the group and has has_row = 1. No
// matching card gives 0.
double TShopKart::GetKolTekByShop(int IdLabel, int IdShop) {
    return number(SelectOneValue(shop_->DatabaseName(), std::string("SELECT SUM(Kart.koltek) ") + kGroupCards + kOfLabel,
                                 {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(IdShop)}}));
}

// The opening quantity means something only while the shop works with UseKol0InKart. With the
// switch off, or with an id that is not positive, 0 is returned without a query.
double TShopKart::GetKol0ByShop(int IdLabel, int IdShop) {
    if (!shop_->UseKol0InKart || IdLabel <= 0 || IdShop <= 0) return 0;
    return r3(number(SelectOneValue(shop_->DatabaseName(), std::string("SELECT SUM(Kart.kol0) as K ") + kGroupCards + kOfLabel,
                                    {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(IdShop)}})));
}

// Gives the figures of GetKol0ByShop for all goods in one query instead of one query per item.
// Items whose sum rounds to zero are not in the map, so a missing key has to be read as 0.
std::unordered_map<int, double> TShopKart::GetKol0ByShopOfEveryLabel(int IdShop) {
    std::unordered_map<int, double> kol;
    if (!shop_->UseKol0InKart || IdShop <= 0) return kol;
    const TSelectedRows r = rows(shop_->DatabaseName(),
                                 std::string("SELECT Kart.IdLabel, SUM(Kart.kol0) as K ") + kGroupCards +
                                     " AND Kart.IdLabel > 0\nGROUP BY Kart.IdLabel",
                                 {{"IdShop", qx::db::Value(IdShop)}});
    // The values are taken by position: 0 is IdLabel and 1 is the sum, so the order of columns in
    // the select above must stay.
    for (const auto& row : r.Rows)
        if (const double k = r3(number(row.at(1))); k != 0) kol[static_cast<int>(row.at(0).asInt64())] = k;
    return kol;
}

// Recounts a balance from its sources: the opening quantity plus rows of documents that name the
// section on side 1, less rows that name it on side 2. Opening 10, incoming 5 and outgoing 3 give
// 12. Documents count when their Status is above zero and they are not orders; a NULL in either
// column fails its condition and leaves the document out.
double TShopKart::GetKolTekFromDocs(int IdLabel, int IdSection) {
    double kol = r3(GetKartField(IdLabel, IdSection, "KOL0"));
    const int type = shop_->GetTypeOperBySpr(IdSection);
    const TSelectedRows r = rows(shop_->DatabaseName(),
                                 "SELECT Main.Id, Main.IdSpr1, Main.IdSpr2, Main.IdType1, Main.IdType2, Doc.kol \n"
                                 "\t FROM Doc LEFT OUTER JOIN Main ON Doc.IdDoc = Main.Id\n"
                                 "  WHERE Doc.IdLabel = :IdLabel AND \n"
                                 "   (Main.IdSpr1 = :IdSection OR Main.IdSpr2 = :IdSection) AND Main.Status+0 > 0\n"
                                 "   AND Main.IsInvoice+0 = 0",
                                 {{"IdLabel", qx::db::Value(IdLabel)}, {"IdSection", qx::db::Value(IdSection)}});
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const double k = r3(number(r.Field(i, "KOL")));
        // The query picks documents by the section id alone, so the type is compared here; the
        // same number under another type does not count. The two tests are independent: a document
        // with the section on both sides adds and subtracts the same quantity and leaves the
        // balance unchanged.
        if (r.Field(i, "IDSPR1").asInt64() == IdSection && r.Field(i, "IDTYPE1").asInt64() == type) kol += k;
        if (r.Field(i, "IDSPR2").asInt64() == IdSection && r.Field(i, "IDTYPE2").asInt64() == type) kol -= k;
    }
    return kol;
}

// The same recount as GetKolTekFromDocs, limited to documents dated up to and including DateDoc,
// whose time of day is cut off. The type of the section comes from the caller and is already part
// of the query.
double TShopKart::GetKolTekOnDate(int IdLabel, int IdSection, int IdTypeSection, TDateTime DateDoc) {
    double kol = r3(GetKartField(IdLabel, IdSection, "KOL0"));
    const TSelectedRows r = rows(
        shop_->DatabaseName(),
        "SELECT Main.IdSpr1, Main.IdSpr2, Main.IdType1, Main.IdType2, Doc.kol \nFROM Doc, Main\n"
        "  WHERE Doc.IdLabel = :IdLabel AND (IdDoc = Main.Id) AND \n"
        "    ((Main.IdSpr1 = :IdSection AND Main.IdType1 = :IdTypeSection) OR \n"
        "     (Main.IdSpr2 = :IdSection AND Main.IdType2 = :IdTypeSection)) AND \n"
        "    Main.datedoc <= :DateDoc AND Main.Status+0 > 0 AND Main.IsInvoice+0 = 0",
        {{"IdLabel", qx::db::Value(IdLabel)},
         {"IdSection", qx::db::Value(IdSection)},
         {"IdTypeSection", qx::db::Value(IdTypeSection)},
         {"DateDoc", qx::db::Value(DateDoc.datePart())}});
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const double k = r3(number(r.Field(i, "KOL")));
        // The query accepts a match on either side, so the side still has to be tested here to
        // find the sign.
        if (r.Field(i, "IDSPR1").asInt64() == IdSection && r.Field(i, "IDTYPE1").asInt64() == IdTypeSection) kol += k;
        if (r.Field(i, "IDSPR2").asInt64() == IdSection && r.Field(i, "IDTYPE2").asInt64() == IdTypeSection) kol -= k;
    }
    return kol;
}

// The database adds the difference to the value it holds at that moment. Reading the balance,
// adding and writing it back would lose a posting made in between. The result is the number of
// rows changed; 0 tells the callers that the card does not exist yet.
int64_t TShopKart::addToKart(int IdSection, int IdLabel, double Delta) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&shop_->Connection());
    q.SetSQL("UPDATE kart SET koltek = koltek + :koltek\nWHERE IdLabel = :IdLabel AND idSection = :IdSection");
    q.SetParams({{"koltek", qx::db::Value(Delta)},
                 {"IdLabel", qx::db::Value(IdLabel)},
                 {"IdSection", qx::db::Value(IdSection)}});
    return q.ExecSQL();
}

// Corrects one card from a fresh count and does not use the figures of an earlier check, which may
// be out of date by now. A failure is written to the error log and returned as false, so a caller
// working through a list can go on with the next card.
bool TShopKart::repairKolTek(int IdSection, int IdLabel) {
    // Held first, as a posting holds it: counted before, a posting committed
    // on another workstation between the count and the read of the card
    // would be taken off the card again.
    try {
        OwnGlobalTransaction tx(shop_->Connection());
        // Adding zero leaves the balance as it is, but the update holds the row against other
        // writers until the transaction ends. It has to come before the two reads below.
        addToKart(IdSection, IdLabel, 0);
        if (StepProbe) StepProbe("card held");
        const double calculated = r3(GetKolTekFromDocs(IdLabel, IdSection));
        const double current = r3(GetKolTek(IdLabel, IdSection));
        // The difference is written, not the new balance: calculated 12 against current 9 adds 3.
        // When the two agree nothing is written and the transaction is simply committed.
        if (calculated != current && !AddKolTek(IdSection, IdLabel, calculated - current)) return false;
        tx.commit();
        return true;
    } catch (const std::exception& e) {
        shop_->WriteErrorLog(std::string("repairKolTek: ") + e.what());
        return false;
    }
}

// Tries the update first, since it also tells whether the card exists, and makes the card when no
// row was touched. An error of the update is logged and gives false, whereas an exception from
// MakeKart passes on to the caller.
bool TShopKart::AddKolTek(int IdSection, int IdLabel, double Delta) {
    int64_t touched = 0;
    try {
        touched = addToKart(IdSection, IdLabel, Delta);
    } catch (const std::exception& e) {
        shop_->WriteErrorLog(std::string("AddKolTek: ") + e.what());
        return false;
    }
    if (touched != 0) return true;
    return MakeKart(IdSection, IdLabel, Delta);
}

// Creates the card with KolTek as its first balance and copies the item's code, name, unit and
// category into it. Each return is true, also when no card was needed; a failed insert leaves by
// an exception. Callers therefore cannot take true as proof that the card exists.
bool TShopKart::MakeKart(int IdSection, int IdLabel, double KolTek) {
    const std::string db = shop_->DatabaseName();
    TqxSqlConnection& conn = shop_->Connection();
    const TSelectedRows label = rows(db,
                                     "SELECT l.Code, l.FullName, l.Ed, l.LargeKoef, l.BarCode, l.IdCategory, c.IsService "
                                     "FROM Label l LEFT OUTER JOIN LabelCategory c ON c.Id = l.IdCategory WHERE l.Id = :Id",
                                     {{"Id", qx::db::Value(IdLabel)}});
    // An unknown item is reported and then counts as dealt with, so the caller's work is not
    // stopped by it.
    if (label.Empty()) {
        LogAndShowInfo("Позиция не найдена в номенклатурном справочнике");
        return true;
    }
    // Services have no cards. The NULL test keeps an item without a category on the ordinary path.
    if (label.Field(0, "ISSERVICE").asInt64() == 1 && !label.Field(0, "ISSERVICE").isNull()) return true;
    const int idShop = static_cast<int>(number(SelectOneValue(
        db, "SELECT t.IdShop FROM Commonspr c \nleft outer join Type_oper t on t.Has_row = 1 AND t.Type_spr = c.Id_Type\nwhere c.id = :Id",
        {{"Id", qx::db::Value(IdSection)}})));
    // A warning and no more: the card is still inserted, with the group id as it was found.
    if (idShop <= 0) {
        const TSelectedRows section = rows(db, "SELECT Name FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(IdSection)}});
        ShowInfo("Внимание! Необходимо определить IdShop для секции <" +
                 (section.Empty() ? std::string() : section.Field(0, "NAME").asString()) + ">");
    }
    // The unique key of (IdLabel, IdSection) keeps one row when another
    // workstation makes the row at the same time: its insert wins, ours
    // fails on the key (or on its lock while it is not committed), and the
    // quantity is added to its row once it is there.
    const TSqlParamValues row = {{"IdSection", qx::db::Value(IdSection)},
                                 {"IdLabel", qx::db::Value(IdLabel)},
                                 {"KolTek", qx::db::Value(KolTek)},
                                 {"IdShop", qx::db::Value(idShop)},
                                 {"Code", label.Field(0, "CODE")},
                                 {"FullName", label.Field(0, "FULLNAME")},
                                 {"Name_IND", label.Field(0, "FULLNAME").isNull()
                                                  ? qx::db::Value::null()
                                                  : qx::db::Value(UpperCaseRus(label.Field(0, "FULLNAME").asString()))},
                                 {"Ed", label.Field(0, "ED")},
                                 {"LargeKoef", label.Field(0, "LARGEKOEF")},
                                 {"BarCode", label.Field(0, "BARCODE")},
                                 {"IdCategory", label.Field(0, "IDCATEGORY")}};
    // Twice the configured number of retries and never fewer than two attempts: a setting of 0
    // gives 2, a setting of 3 gives 6.
    const int attempts = std::max(DeadLockRetryCount, 1) * 2;
    for (int attempt = 0;; ++attempt) {
        try {
            TcsExecSQLQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("INSERT INTO kart (Id, IdSection, IdLabel, Kol0, Koltek, KolInvoice, IdShop, CodeLabel, NameLabel, "
                     "NameLabel_IND, Ed, LargeKoef, BarCode, IdCategory)\nVALUES (GEN_ID(KART, 1), :IdSection, :IdLabel, 0, "
                     ":KolTek, 0, :IdShop, :Code, :FullName, :Name_IND, :Ed, :LargeKoef, :BarCode, :IdCategory)");
            q.SetParams(row);
            q.ExecSQL();
            return true;
        } catch (const std::exception& e) {
            std::string text = e.what();
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
            // A competing insert is recognised by words in the error text, which was put in lower
            // case for that purpose. Another error, or the last attempt used up, is thrown on
            // unchanged.
            const bool taken = text.find("unique") != std::string::npos || text.find("lock conflict") != std::string::npos ||
                               text.find("deadlock") != std::string::npos;
            if (!taken || attempt + 1 >= attempts) throw;
        }
        // The other workstation's card is there, so the quantity is added to it. Zero rows mean
        // that its insert is not visible yet or was taken back; after a pause the loop tries its
        // own insert again.
        if (addToKart(IdSection, IdLabel, KolTek) != 0) return true;
        // The pause is at least 20 ms, so a small or zero setting does not turn the loop into a
        // busy wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(DeadLockRetryInterval, 20)));
    }
}

// An unknown section finds no row and gives false, the same as a section whose type has Has_Row
// other than 1.
bool TShopKart::sectionKeepsRows(int IdSection) {
    return number(SelectOneValue(shop_->DatabaseName(),
                                 "select t.Id from Commonspr c, Type_oper t where c.Id = :Id and t.Type_spr = c.Id_Type "
                                 "and t.Has_Row = 1",
                                 {{"Id", qx::db::Value(IdSection)}})) > 0;
}

// A positive id stands for that section alone and is not tested here; the two checks call
// sectionKeepsRows beforehand. Zero or a negative id means all sections that keep rows, in the
// order of their ids.
std::vector<int> TShopKart::sections(int IdSection) {
    std::vector<int> out;
    if (IdSection >= 1) return {IdSection};
    const TSelectedRows r = rows(shop_->DatabaseName(),
                                 "SELECT CommonSpr.Id FROM Type_oper, CommonSpr \n"
                                 "WHERE Type_oper.Has_Row = 1 AND Type_oper.Type_spr = CommonSpr.Id_Type\n"
                                 "ORDER BY CommonSpr.Id ",
                                 {});
    for (size_t i = 0; i < r.Rows.size(); ++i) out.push_back(static_cast<int>(r.Field(i, "ID").asInt64()));
    return out;
}

// The name joins the log folder, the workstation and a time stamp, so protocols of several
// workstations in one folder can be told apart. The signed-on user's computer name goes before the
// shop's own.
std::string TShopKart::protocolFileName() const {
    const std::string computer = shop_->User ? shop_->User->GetComputerName() : shop_->ComputerName;
    return UnusedFileName(shop_->LogDir + fileNamePart(computer) + NowFileStamp() + ".prt");
}

// Compares the cards of one section with the documents and appends the differences to Errors; it
// changes no card. Empty Goods means all goods. The sums are fetched grouped by item, one query
// per direction, and joined in memory, which spares a query per item. The list check passes Say
// for its messages, the whole check passes Progress, and the order of the queries depends on which
// it is. Returns the number of goods walked, services included.
int TShopKart::checkSection(int IdSection, const std::vector<int>& Goods, int CodeWidth, std::vector<Error>& Errors,
                             const std::function<void(const std::string&)>& Say, TShopProgress* Progress) {
    auto say = [&](const std::string& Text) {
        if (Say) Say(Text);
    };
    // The whole check names the section on the progress window's lines.
    std::vector<std::string> lines(4);
    std::string sectionName;
    if (Progress) {
        TcsViewQuery& spr = shop_->GetCommonSpr(IdSection);
        if (!spr.isEmpty()) sectionName = spr.fieldByName("NAME").asString();
    }
    auto line = [&](size_t At, const std::string& Text) {
        if (!Progress) return;
        // The first line of a section clears all four, so that the texts of the previous section
        // do not stay below it.
        if (At == 0) lines.assign(4, std::string());
        lines[At] = Text;
        Progress->SetLines(lines);
        Progress->UpdateText();
    };
    const std::string db = shop_->DatabaseName();
    const int type = shop_->GetTypeOperBySpr(IdSection);
    std::vector<std::string> ids;
    for (int id : Goods) ids.push_back(std::to_string(id));
    // The same ids make three conditions on different columns. Each goes into its own query, so
    // the repeated parameter names G0, G1 and so on do not meet. With no ids the texts are empty,
    // and the queries leave the condition out.
    const TSqlCondition goodsCond = idCondition(ids, "Label.Id", "G");
    const TSqlCondition kartCond = idCondition(ids, "Kart.IdLabel", "G");
    const TSqlCondition docCond = idCondition(ids, "Doc.IdLabel", "G");
    TSqlParamValues p = goodsCond.Params;
    const TSelectedRows goods = rows(db,
                                     "SELECT Label.Id, Label.Code, LabelCategory.IsService \n"
                                     "FROM Label LEFT OUTER JOIN LabelCategory ON LabelCategory.Id = Label.IdCategory\n" +
                                         (Goods.empty() ? std::string() : "WHERE " + goodsCond.Text + "\n") +
                                         "ORDER BY Label.Id",
                                     p);
    TSqlParamValues sp = kartCond.Params;
    sp.push_back({"IdSection", qx::db::Value(IdSection)});
    auto openCard = [&] {
        return rows(db,
                    "SELECT Kart.IdLabel, Kart.Kol0, Kart.KolTek FROM Kart\nWHERE Kart.IdSection = :IdSection" +
                        (Goods.empty() ? std::string() : " and " + kartCond.Text),
                    sp);
    };
    // The list check opens the card rows first, the whole check last.
    TSelectedRows card;
    if (!Progress) {
        say("Открытие запроса: Остатки на начало периода");
        card = openCard();
    }
    TSqlParamValues dp = docCond.Params;
    dp.push_back({"IdSection", qx::db::Value(IdSection)});
    dp.push_back({"IdTypeSection", qx::db::Value(type)});
    // The side is pasted into the column names IdSpr and IdType, which cannot be parameters. It is
    // "1" for incoming and "2" for outgoing, both literals in this method.
    auto sums = [&](const char* side) {
        const std::string s = side;
        return rows(db,
                    "SELECT Doc.IdLabel, SUM(Doc.Kol) AS K FROM Doc\n\tLEFT OUTER JOIN Main ON Doc.IdDoc = Main.Id\nWHERE " +
                        (Goods.empty() ? std::string() : docCond.Text + " and ") + "Main.IdSpr" + s +
                        " = :IdSection AND Main.IdType" + s +
                        " + 0 = :IdTypeSection AND Main.Status+0 > 0 AND \n\tMain.IsInvoice+0 = 0 \nGROUP BY Doc.IdLabel",
                    dp);
    };
    say("Открытие запроса: Приход за период");
    line(0, "Открытие запроса: Приход на склад " + sectionName);
    const TSelectedRows in = sums("1");
    say("Открытие запроса: Расход за период");
    line(1, "Открытие запроса: Расход со склада " + sectionName);
    const TSelectedRows out = sums("2");
    if (Progress) {
        line(2, "Открытие запроса: Картотека " + sectionName);
        card = openCard();
    }
    // With no card and no movement each item would compare 0 with 0, so the walk is skipped. The
    // bar still moves on by the full number of goods, because its maximum counts them for each
    // section.
    if (Progress && card.Rows.empty() && in.Rows.empty() && out.Rows.empty()) {
        Progress->SetPosition(Progress->Position() + static_cast<int>(goods.Rows.size()));
        return static_cast<int>(goods.Rows.size());
    }
    line(3, "Проверка текущих остатков: " + sectionName);
    // Per item, the opening quantity comes first in the pair and the current balance second.
    std::map<int64_t, std::pair<double, double>> kart;
    for (size_t i = 0; i < card.Rows.size(); ++i)
        kart[card.Field(i, "IDLABEL").asInt64()] = {number(card.Field(i, "KOL0")), number(card.Field(i, "KOLTEK"))};
    std::map<int64_t, double> incoming, outgoing;
    for (size_t i = 0; i < in.Rows.size(); ++i) incoming[in.Field(i, "IDLABEL").asInt64()] = number(in.Field(i, "K"));
    for (size_t i = 0; i < out.Rows.size(); ++i) outgoing[out.Field(i, "IDLABEL").asInt64()] = number(out.Field(i, "K"));
    for (size_t i = 0; i < goods.Rows.size(); ++i) {
        say("Обработка картотеки: " + std::to_string(i + 1) + " записей");
        if (Progress) Progress->SetPosition(Progress->Position() + 1);
        // A service has no balance to compare, but the bar has already moved for it, so the count
        // still ends at the maximum.
        if (goods.Field(i, "ISSERVICE").asInt64() == 1 && !goods.Field(i, "ISSERVICE").isNull()) continue;
        const int64_t id = goods.Field(i, "ID").asInt64();
        double kol0 = 0, current = 0;
        // An item without a card counts as 0 and 0. If documents moved it, it is reported, and the
        // repair then creates the card through AddKolTek.
        if (auto k = kart.find(id); k != kart.end()) kol0 = k->second.first, current = k->second.second;
        // Indexing a map with an unknown id gives 0, which is right for an item without movement
        // in that direction. Opening 10, incoming 5 and outgoing 3 give 12; a card showing 9 is
        // reported with both figures.
        const double calculated = r3(kol0 + incoming[id] - outgoing[id]);
        current = r3(current);
        if (calculated == current) continue;
        Error e;
        e.IdLabel = static_cast<int>(id);
        e.IdSection = IdSection;
        e.Calculated = calculated;
        e.Current = current;
        e.Line = PadLeftStr(goods.Field(i, "CODE").asString(), CodeWidth, " ") + " " +
                 PadRightStr(std::to_string(IdSection), 20, " ") + " " +
                 PadLeftStr(qx::db::formatNumber("0.###", current), 12, " ") +
                 PadLeftStr(qx::db::formatNumber("0.###", calculated), 12, " ");
        Errors.push_back(e);
    }
    return static_cast<int>(goods.Rows.size());
}

// Checks chosen goods in one section, or in all of them when IdSection is not positive, and offers
// to repair what it finds. ErrorCount is zeroed first, so the early returns leave 0. Entries that
// are not positive numbers are dropped without a message.
void TShopKart::CheckKolTekByList(const std::vector<std::string>& Goods, int IdDoc, int IdSection, int& ErrorCount) {
    ErrorCount = 0;
    std::vector<int> ids;
    for (const std::string& g : Goods) {
        const int id = StrToIntSafe(Trim(g));
        if (id > 0) ids.push_back(id);
    }
    if (ids.empty()) return;
    // The limit counts the entries given, unusable ones included. Each usable id adds a term and a
    // parameter to the queries of checkSection.
    if (Goods.size() > 1500) {
        ShowInfo("Режим не может обработать больше чем 1500 записей");
        return;
    }
    if (IdSection > 0 && !sectionKeepsRows(IdSection)) {
        ShowInfo("По секции запрещено проверять текущие остатки");
        return;
    }
    // The name is made once, so the error list and the stock stages below write to the same file.
    const std::string protocol = protocolFileName();
    std::unique_ptr<TShopWait> wait = ShopScreen().Wait();
    auto say = [&](const std::string& Text) { wait->ShowMessage(Text); };
    say("Проверка данных");
    std::vector<Error> errors;
    const std::vector<int> checked = sections(IdSection);
    say("Подготовка запросов");
    say("Обработка картотеки");
    for (int section : checked) checkSection(section, ids, 13, errors, say);
    // A second look with the one-item queries drops what changed meanwhile.
    say("Дополнительная проверка");
    int looked = 0;
    // Walks from the end, so erasing an entry does not shift those still to be looked at.
    for (size_t i = errors.size(); i-- > 0;) {
        say("Дополнительная проверка: " + std::to_string(++looked));
        const double calculated = r3(GetKolTekFromDocs(errors[i].IdLabel, errors[i].IdSection));
        const double current = r3(GetKolTek(errors[i].IdLabel, errors[i].IdSection));
        if (calculated == current) errors.erase(errors.begin() + static_cast<std::ptrdiff_t>(i));
    }
    ErrorCount = static_cast<int>(errors.size());
    if (!errors.empty()) {
        std::vector<std::string> lines = {"Найдены ошибки: ", PadCenterStr("Код ТМЦ   ", 13, " ") + " " +
                                                                PadCenterStr("Склад/ секция", 20, " ") + " " +
                                                                PadCenterStr("Остаток", 12, " ") + " " +
                                                                PadCenterStr("Рассчитано", 12, " ")};
        for (const Error& e : errors) lines.push_back(e.Line);
        AppendBlockToLog(protocol, lines);
        // The wait message is taken down before the question is asked; the next say brings it
        // back.
        wait->HideMessage();
        if (AnyDialog("Проверка текущих остатков", "Найдено " + std::to_string(ErrorCount) + " ошибок. Исправлять ?",
                      "!Да(bkOk),Нет(bkClose)") == 1) {
            say("Исправление ошибок");
            size_t left = errors.size();
            for (const Error& e : errors) {
                say("Исправление ошибок: " + std::to_string(left--));
                // A card that cannot be repaired is reported, and the loop goes on. repairKolTek
                // counts afresh, so the figures kept in the error entry serve the protocol and not
                // the correction.
                if (!repairKolTek(e.IdSection, e.IdLabel)) ShowInfo("Ошибка при попытке обновить текущее количество");
            }
        }
    }
    // The storage cells and batches of the goods (or of the document's
    // rows), when the stock subsystem is there; they say their own steps.
    wait.reset();
    // The hook is optional and runs whether or not the cards had errors and whatever the answer to
    // the question was. It gets the same goods, sections and protocol as the check above.
    if (TradeCoreHooks().CheckStockStages)
        TradeCoreHooks().CheckStockStages(*shop_, ids, IdDoc, checked, protocol, ErrorCount);
}

// Checks all goods of one section or of all sections. Interactive asks before repairing; otherwise
// the repair goes ahead unasked. IsExclusive leaves out the second look and the recount, so it
// must be passed only when nobody else is posting. A section that keeps no rows ends the method
// before ProtocolFile is set.
void TShopKart::CheckKolTek(bool Interactive, int IdSection, std::string& ProtocolFile, bool IsExclusive) {
    if (IdSection > 0 && !sectionKeepsRows(IdSection)) {
        if (Interactive) ShowInfo("По секции запрещено проверять текущие остатки");
        return;
    }
    const TDateTime start = TDateTime::now();
    ProtocolFile = protocolFileName();
    const std::string stars(73, '*');
    AppendBlockToLog(ProtocolFile, {stars, "Проверка текущих остатков в картотеке",
                                    " ----------- Начало работы программы - " + NowToStr()});
    auto progressOf = [](double Step) {
        return ShopScreen().Progress({.Caption = "Проверка текущих остатков в картотеке",
                                      .Msg = "Обработано %D из %D ",
                                      .ShowTime = true,
                                      .StepTimeRefresh = 3,
                                      .StepPositionRefresh = Step,
                                      .Lines = {"", "", "", ""}});
    };
    auto say = [](TShopProgress& Progress, const std::string& Line) {
        Progress.SetLines({Line, "", "", ""});
        Progress.UpdateText();
    };
    std::vector<Error> errors;
    int walked = 0;
    {
        std::unique_ptr<TShopProgress> progress = progressOf(1000);
        say(*progress, "Подготовка запросов");
        const std::vector<int> checked = sections(IdSection);
        const int goods = static_cast<int>(number(SelectOneValue(shop_->DatabaseName(), "SELECT COUNT(*) FROM Label", {})));
        say(*progress, "Обработка картотеки");
        // checkSection moves the bar once per item in each section, so 3 sections and 2000 goods
        // make 6000 steps.
        progress->SetMaxValue(static_cast<int>(checked.size()) * goods);
        for (int section : checked) walked += checkSection(section, {}, 15, errors, {}, progress.get());
        // The second look spares the user findings that came from postings during the walk. In an
        // unattended run it is left out; such findings stay in the protocol, but repairKolTek
        // counts again before it changes a card.
        if (!errors.empty() && Interactive && !IsExclusive) {
            // A second look with the one-item queries drops what changed
            // while the section was walked.
            progress->Close();
            progress = progressOf(10);
            say(*progress, "Дополнительная проверка");
            progress->SetMaxValue(static_cast<int>(errors.size()));
            for (size_t i = errors.size(); i-- > 0;) {
                progress->SetPosition(progress->Position() + 1);
                const double calculated = r3(GetKolTekFromDocs(errors[i].IdLabel, errors[i].IdSection));
                const double current = r3(GetKolTek(errors[i].IdLabel, errors[i].IdSection));
                if (calculated == current) errors.erase(errors.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        progress->Close();
    }
    if (!errors.empty()) {
        std::vector<std::string> lines = {"Найдены ошибки: ", PadCenterStr("Код ТМЦ", 13, " ") + " " +
                                                                PadCenterStr("Склад/ секция", 20, " ") + " " +
                                                                PadCenterStr("Остаток", 12, " ") + " " +
                                                                PadCenterStr("Рассчитано", 12, " ")};
        for (const Error& e : errors) lines.push_back(e.Line);
        AppendBlockToLog(ProtocolFile, lines);
        // The order of the test matters: an unattended run decides before the dialog is reached
        // and cannot be left waiting for an answer.
        const bool repair = !Interactive || AnyDialog("Проверка текущих остатков",
                                                      "Найдено " + std::to_string(errors.size()) + " ошибок. Исправлять ?",
                                                      "!Да(bkOk),Нет(bkClose)") == 1;
        if (repair) {
            std::unique_ptr<TShopProgress> progress = progressOf(50);
            say(*progress, "Исправление ошибок");
            progress->SetMaxValue(static_cast<int>(errors.size()));
            for (const Error& e : errors) {
                progress->SetPosition(progress->Position() + 1);
                // Without exclusive use the card is held and counted again. With it, the figures
                // of the walk still hold, and their difference is added directly: calculated 12
                // against 9 adds 3.
                if (!IsExclusive) repairKolTek(e.IdSection, e.IdLabel);
                else if (e.Calculated != e.Current) AddKolTek(e.IdSection, e.IdLabel, e.Calculated - e.Current);
            }
            progress->Close();
        }
    }
    // The number of errors is what remained after the second look, and it includes the cards
    // repaired since.
    AppendBlockToLog(ProtocolFile, {"Закончена проверка текущих остатков в картотеке. ",
                                    " ------------------- Окончание работы программы - " + NowToStr(),
                                    "Обработано позиций: " + std::to_string(walked) +
                                        ". Обнаружено ошибок: " + std::to_string(errors.size()),
                                    stars});
    // Comes last, so that the file already holds its closing lines when it is handed over.
    shop_->WriteProtocolFileToBase(377, "Проверка текущих остатков в картотеке", start, TDateTime::now(), ProtocolFile,
                                   0);
}

// Maps a kind's rights id to the id of its quick-input node: 150 gives 2000150 and 10001 gives
// 2010001. An id outside the three ranges gives 0, which callers have to treat as having no such
// node.
int QuickInputRightsId(int IdRights) {
    // The kinds' own rights ids stay below 20000; the quick-input nodes
    // take the same number in a range of their own.
    constexpr int kQuickInputBase = 2000000;
    // The ranges leave out the round numbers at their edges: 100, 200, 1000, 2000, 10000 and 20000
    // all give 0.
    if ((IdRights >= 101 && IdRights <= 199) || (IdRights >= 1001 && IdRights <= 1999) ||
        (IdRights >= 10001 && IdRights <= 19999))
        return kQuickInputBase + IdRights;
    return 0;
}
