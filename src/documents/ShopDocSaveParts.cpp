// The records that depend on the rows of a saved document: batches, cells,
// prices, the revaluation act and the exchange text lines.

#include "documents/ShopDocSaveParts.h"
#include "documents/ShopDoc.h"

#include "core/data/CommonUtil.h"
#include "core/data/FileUtils.h"
#include "core/data/GenId.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/db/FieldReaders.h"
#include "goods/ShopLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "references/csCurrency.h"
#include "stock/ShopKartByBatch.h"
#include "trade/core/ShopChangeCena.h"
#include "trade/core/ShopKart.h"
#include "trade/core/Shop.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace docsave {

namespace {

TShopKartByBatch* batches(TSaveContext& c) {
    return c.shop.ShopKartByBatch && c.shop.ShopKartByBatch->UseKartByBatch ? c.shop.ShopKartByBatch : nullptr;
}

// A side of the document for its batch rows: whether its object of
// accounting keeps stock, its section and that object's group.
TBatchDocSide batchSide(TSaveContext& c, const char* TypeField, const char* SprField) {
    const int idType = c.headerInt(TypeField);
    if (idType <= 0) return {};
    TcsViewQuery& q = c.shop.GetTypeOper(idType);
    if (q.isEmpty()) return {};
    return {qx::db::intOf(q, "Has_row") == 1, c.headerInt(SprField), qx::db::intOf(q, "IdShop")};
}

TShopChangeCena& acts(TSaveContext& c) {
    if (c.shop.ShopChangeCena) return *c.shop.ShopChangeCena;
    return c.shop.Service<TShopChangeCena>();
}

std::string fmt(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string priceNote(TSaveContext& c) {
    return "Сохранение приходного документа " + c.headerText("NDoc") + " от " +
           FormatDateTime("dd.mm.yyyy", c.headerDate());
}

bool inCommaList(const std::string& List, int Id) {
    size_t start = 0;
    while (start <= List.size()) {
        size_t end = List.find(',', start);
        if (end == std::string::npos) end = List.size();
        if (Trim(List.substr(start, end - start)) == std::to_string(Id)) return true;
        start = end + 1;
    }
    return false;
}

// The old rows of the document go before the new ones are written; rows
// that cannot be deleted (a lock held elsewhere) fail the save with the
// reason, so that old and new rows never stand side by side.
void deleteOrRefuse(TSaveContext& c, const char* Sql, const char* Refusal) {
    try {
        c.exec(Sql, {{"IdDoc", qx::db::Value(c.idDoc)}});
    } catch (const std::exception&) {
        throw std::runtime_error(Refusal);
    }
}

} // namespace

void beforeRows(TSaveContext& c) {
    // A document keeps only the act of its last save; in the save's
    // transaction, so that a failed save keeps the act it had.
    if (c.kindCena == 0) acts(c).DeleteDraftActsByDoc(c.idDoc);
    if (batches(c))
        deleteOrRefuse(c, "DELETE FROM DocByBatch WHERE IdDoc = :IdDoc",
                       "Не удается удалить старые строки в документе параллельной картотеки. \rВозможно ошибка "
                       "блокировки\rПовторите попытку через 10 секунд");
}

void afterRowWritten(TSaveContext& c, const TLocalRow& r, int) {
    const Moves& m = c.args->DocMove;
    if (m.RememberLastCena_P != 1 && m.RememberLastCena_P != 2) return;
    Currency price = r.money("cena");
    int currency = 0;
    const int idCurrency = c.headerInt("IdCurrency");
    const int baseCurrency = c.shop.csCurrency ? c.shop.csCurrency->IdMainCurrency : 0;
    if (m.RememberLastCena_P == 2 && idCurrency > 0 && idCurrency != baseCurrency) {
        price = r.money("cenaV");
        currency = idCurrency;
    }
    c.setLastPurchasePrice(m.IdShop, r.integer("IdLabel"), price, currency, c.headerDate(), priceNote(c));
}

void rowChecked(TSaveContext& c, const TLocalRow& r, int) {
    const Moves& m = c.args->DocMove;
    if (!c.args->has_row1 || !c.shop.UseRevaluation) return;
    if (!(c.kindCena == 0 || (m.UseCena2 && m.TypeCena2 == 0))) return;
    c.step("if Has_row1 and (KindCena = kcCena_R) then begin");
    const int priceShop = c.kindCena == 0 ? c.idShop : m.IdShop;
    const int idLabel = r.integer("IdLabel");
    const Currency listPrice = c.goods().GetPrice(priceShop, idLabel, "Cena_R");
    const Currency cenaR = r.money("cena_r");
    if (RoundMoney(cenaR) == RoundMoney(listPrice) || cenaR <= Currency()) return;
    double stock = 0;
    if (c.shop.ShopKart) stock = c.shop.ShopKart->GetKolTekByShop(idLabel, priceShop);
    else stock = c.shop.Service<TShopKart>().GetKolTekByShop(idLabel, priceShop);
    if (stock != 0 && listPrice > Currency()) {
        // Goods in stock change their price through an act, which revalues
        // the stock when it is closed.
        c.actRows.push_back({idLabel, priceShop, cenaR, listPrice,
                             inCommaList(acts(c).ListMovesForZeroQuantity, m.Id)});
        return;
    }
    c.setPriceAndRecalc(priceShop, idLabel, "CENA_R", cenaR, c.headerDate(), priceNote(c));
}

void rowKept(TSaveContext& c, const TLocalRow& r, int IdRow) {
    const TDocSaveArgs& a = *c.args;
    const Moves& m = a.DocMove;
    if (TShopKartByBatch* b = batches(c); b && (m.TypeKart == 2 || m.TypeKart == 3)) {
        c.step("if TShop(Owner).ShopKartByBatch.UseKartByBatch and (DocMove.TypeKart in [2, 3]) ");
        TShopKartByBatch::TDocByBatchRow row;
        row.IdDoc = c.idDoc;
        row.IdRowDoc = IdRow;
        row.IdLabelByBatch = r.integer("IdLabelByBatch");
        row.IdLabel = r.integer("IdLabel");
        row.Kol = r.num("Kol");
        row.IdDocBack = r.integer("IdDocBack");
        row.IdRowBack = r.integer("IdRowBackBatch");
        // One set of rows per storage key of the stock-keeping sides, so
        // that posting moves a transfer's quantity once.
        for (const TBatchKey& key : b->RowKeys(batchSide(c, "IdType1", "IdSpr1"), batchSide(c, "IdType2", "IdSpr2"),
                                               m.TypeMove == "-")) {
            row.IdShop = key.IdShop;
            row.IdSection = key.IdSection;
            b->InsertDocByBatch(c.conn, c.shop.idGenerator().NextId("DocByBatch"), row);
        }
    }
    if (a.TextFileName.empty()) return;
    std::string line = "Label.UniqueKey=Code;Label.Code=" + Trim(r.text("Code")) + ";";
    auto add = [&](const char* key, const std::string& value) { line += std::string(key) + value + ";"; };
    add("Label.IdCategory=", std::to_string(r.integer("IdCategory")));
    add("Label.LargeKoef=", fmt(r.num("KoefLarge"), 3));
    add("Label.FullName=", Trim(r.text("Name")));
    add("Label.Ed=", Trim(r.text("Ed")));
    add("Label.BarCode=", Trim(r.text("BarCode")));
    add("Label.NP=", fmt(r.num("NP"), 3));
    add("Label.NDS=", fmt(r.num("NDS"), 3));
    add("Doc.Kol=", fmt(r.num("Kol"), 3));
    add("Doc.InputKol=", fmt(r.num("InputKol"), 3));
    add("Doc.InputKolLarge=", fmt(r.num("InputKolLarge"), 3));
    add("Doc.Cena=", fmt(r.num("Cena"), 7));
    add("Doc.CenaV=", fmt(r.num("CenaV"), 7));
    add("Doc.SummaV=", fmt(r.num("SummaV"), 5));
    add("Doc.CenaPrice=", fmt(r.num("CenaPrice"), 5));
    add("Doc.NPrice=", fmt(r.num("NPrice"), 0));
    add("Doc.Skidka=", fmt(r.num("Skidka"), 5));
    add("Doc.Nakidka=", fmt(r.num("Nakidka"), 5));
    add("Doc.CenaP=", fmt(r.num("CenaP"), 5));
    add("Doc.NDS=", fmt(r.num("NDS"), 5));
    add("Doc.IsNP=", std::to_string(c.headerInt("IsNP")));
    add("Doc.NP=", fmt(r.num("NP"), 2));
    add("Doc.NDS=", fmt(r.num("NDS"), 2));
    add("Doc.SummaNDS=", fmt(r.num("SummaNDS"), 2));
    add("Doc.SummaNP=", fmt(r.num("SummaNP"), 2));
    if (m.UseCena2 || c.shop.HasShopsKindCena0) {
        add("Doc.Proc_Nac=", fmt(r.num("Proc_nac"), 5));
        add("Doc.Cena_Nac=", fmt(r.num("Cena_nac"), 5));
        add("Doc.Summa_Nac=", fmt(r.num("Summa_nac"), 5));
        add("Doc.Cena_R=", fmt(r.num("Cena_R"), 5));
    }
    c.exchangeLines.push_back(std::move(line));
}

namespace {

void writeCells(TSaveContext& c, const std::vector<TLocalRow>& Rows) {
    const TDocSaveArgs& a = *c.args;
    const Moves& m = a.DocMove;
    // A failed delete fails the save: new cell rows beside the old ones
    // would double the distribution.
    c.show("Удаление старых строк по местам хранения");
    deleteOrRefuse(c, "DELETE FROM DocByCell WHERE IdDoc = :IdDoc",
                   "Не удается удалить старые строки по местам хранения. \rВозможно ошибка блокировки\rПовторите "
                   "попытку через 10 секунд");
    deleteOrRefuse(c, "DELETE FROM TempKartByCell WHERE IdDoc = :IdDoc",
                   "Не удается удалить резерв по местам хранения. \rВозможно ошибка блокировки\rПовторите попытку "
                   "через 10 секунд");
    if (a.CellTableName.empty() || c.shop.TempDir.empty()) return;
    qx::db::LocalDatabase local(c.shop.TempDir);
    if (!local.tableExists(a.CellTableName)) return;
    c.show("Запись распределения по местам хранения");
    const int docSection = m.TypeMove == "+" ? c.headerInt("IdSpr1") : c.headerInt("IdSpr2");
    std::map<int, double> kolByRow;
    for (const TLocalRow& r : Rows)
        if (r.num("kol") > 0) kolByRow[r.integer("IdRow")] = r.num("Kol");
    std::vector<TLocalRow> cellRows;
    {
        qx::db::LocalTable t(local, a.CellTableName);
        cellRows = readRows(t);
    }
    for (const TLocalRow& cell : cellRows) {
        auto it = kolByRow.find(cell.integer("IdRowDoc"));
        if (it == kolByRow.end()) continue;
        const double kol = it->second >= cell.num("Kol") ? cell.num("Kol") : it->second;
        const std::string typeMove = Trim(cell.text("TypeMove"));
        c.exec("INSERT INTO DocByCell (Id, IdDoc, IdSection, TypeMove, IdRowDoc, IdLabel, IdPartSection, IdStellage, "
               "IdCell, Kol) VALUES (:Id, :IdDoc, :IdSection, :TypeMove, :IdRowDoc, :IdLabel, :IdPartSection, "
               ":IdStellage, :IdCell, :Kol)",
               {{"Id", qx::db::Value(c.shop.idGenerator().NextId("DocByCell"))},
                {"IdDoc", qx::db::Value(c.idDoc)},
                {"IdSection", qx::db::Value(typeMove == "+" ? c.headerInt("IdSpr1") : c.headerInt("IdSpr2"))},
                {"TypeMove", qx::db::Value(typeMove)},
                {"IdRowDoc", qx::db::Value(cell.integer("IdRowDoc"))},
                {"IdLabel", qx::db::Value(cell.integer("IdLabel"))},
                {"IdPartSection", qx::db::Value(cell.integer("IdPartSection"))},
                {"IdStellage", qx::db::Value(cell.integer("IdStellage"))},
                {"IdCell", qx::db::Value(cell.integer("IdCell"))},
                {"Kol", qx::db::Value(kol)}});
        if (m.WriteToTempKart && typeMove == "-")
            c.exec("INSERT INTO TempKartByCell (IdSection, IdDoc, IdLabel, IdRowDoc, IdPartSection, IdStellage, IdCell, "
                   "Kol) VALUES (:IdSection, :IdDoc, :IdLabel, :IdRowDoc, :IdPartSection, :IdStellage, :IdCell, :Kol)",
                   {{"IdSection", qx::db::Value(docSection)},
                    {"IdDoc", qx::db::Value(c.idDoc)},
                    {"IdLabel", qx::db::Value(cell.integer("IdLabel"))},
                    {"IdRowDoc", qx::db::Value(cell.integer("IdRowDoc"))},
                    {"IdPartSection", qx::db::Value(cell.integer("IdPartSection"))},
                    {"IdStellage", qx::db::Value(cell.integer("IdStellage"))},
                    {"IdCell", qx::db::Value(cell.integer("IdCell"))},
                    {"Kol", qx::db::Value(kol)}});
    }
}

void writeAct(TSaveContext& c) {
    c.show("Запись протокола переоценки");
    TShopChangeCena& a = acts(c);
    const std::vector<TShopChangeCena::TActLine> lines = a.ActLines(c.actRows);
    const TShopChangeCena::TActSums sums = TShopChangeCena::SumLines(lines);
    const int priceShop = c.kindCena == 0 ? c.idShop : c.args->DocMove.IdShop;
    std::string prim = "Переоценка по док-ту № " + c.headerText("NDoc") + ", ";
    prim += (!c.headerText("NameSpr1").empty() ? c.headerText("NameSpr1") : c.headerText("NameType1")) + "  ";
    prim += !c.headerText("NameSpr2").empty() ? c.headerText("NameSpr2") + "  " : c.headerText("NameType2");
    int length = 0;
    if (c.shop.GetFieldLength("CHANGECENA_H", "Prim", length) && length > 0 && Utf8Length(prim) > length) {
        // Cut at a character, not inside one.
        size_t bytes = 0;
        for (int n = 0; n < length && bytes < prim.size(); ++n) {
            ++bytes;
            while (bytes < prim.size() && (static_cast<unsigned char>(prim[bytes]) & 0xC0) == 0x80) ++bytes;
        }
        prim.resize(bytes);
    }
    const int idAct = c.shop.idGenerator().NextId("CHANGECENA_H");
    const qx::db::Value date = c.header.value("DateDoc");
    c.exec("insert into CHANGECENA_H (Id,NDoc,Status,IDTYPESECTION,NPRICE,IDOWNERDOC,IDINOWNER,DateDoc,Summa_Was,"
           "Summa_now,Summa_nacenka,Summa_ucenka,CountRow,IdShop,IdParentDoc,Prim) values "
           "(:Id,:NDoc,0,:IDTYPESECTION,0,0,0,:DateDoc,:Summa_Was,:Summa_now,:Summa_nacenka,:Summa_ucenka,:CountRow,"
           ":IdShop,:IdParentDoc,:Prim)",
           {{"Id", qx::db::Value(idAct)},
            {"NDoc", qx::db::Value(c.headerText("NDoc"))},
            {"IDTYPESECTION", qx::db::Value(c.headerInt("IdType1"))},
            {"DateDoc", date},
            {"Summa_Was", moneyValue(sums.Summa_Was)},
            {"Summa_now", moneyValue(sums.Summa_now)},
            {"Summa_nacenka", moneyValue(sums.Summa_nacenka)},
            {"Summa_ucenka", moneyValue(sums.Summa_ucenka)},
            {"CountRow", qx::db::Value(sums.CountRow)},
            {"IdShop", qx::db::Value(priceShop)},
            {"IdParentDoc", qx::db::Value(c.idDoc)},
            {"Prim", qx::db::Value(prim)}});
    a.WriteRows(idAct, lines);
    // The boxes wait for the commit: no question holds the rows. An act
    // closed at once that refuses stays a draft (its own work is undone to
    // its savepoint) and the save goes on.
    if (a.AutoCloseDoc) {
        std::string error;
        if (!a.SetStatusFinal(idAct, error))
            c.messages.emplace_back(1, "Ошибка при изменении статуса выставленного акта переоценки: " + error);
    } else {
        c.messages.emplace_back(0, "Не забудьте закрыть акт переоценки");
    }
}

} // namespace

void afterRows(TSaveContext& c, const std::vector<TLocalRow>& Rows) {
    const Moves& m = c.args->DocMove;
    if (c.shop.UseKartByCell && !m.IsInvoice) {
        c.step("if TShop(Owner).UseKartByCell  and not DocMove.IsInvoice then begin");
        writeCells(c, Rows);
    }
    // Rows that carry no hand-picked batch card get the cards their batch
    // attributes describe; a refusal is told after the commit and does not
    // stop the save.
    if (TShopKartByBatch* b = batches(c); b && !m.IsInvoice && m.TypeKart != 2 && m.TypeKart != 3) {
        c.show("Запись параллельной картотеки");
        const bool incoming = m.TypeMove == "+";
        const int section = c.headerInt(incoming ? "IdSpr1" : "IdSpr2");
        const int idShop = c.typeOperShop(c.headerInt(incoming ? "IdType1" : "IdType2"));
        std::string error;
        if (!b->AssignBatchesForDocIn(c.idDoc, c.args->BatchValues, c.args->BatchRows, idShop, section, error))
            c.messages.emplace_back(0, error);
    }
    if (!c.actRows.empty()) {
        writeAct(c);
        c.step("Протокол переоценки был выставлен");
    }
}

void afterCommit(TSaveContext& c) {
    std::vector<std::string> lines;
    if (!c.args->TextFileName.empty()) lines = c.args->TextHeaderLines;
    lines.insert(lines.end(), c.exchangeLines.begin(), c.exchangeLines.end());
    // The document goes to its text copy as one block under the file's lock:
    // an import that reads the file meanwhile gets all of it or none.
    if (!lines.empty() && !AppendBlockToLog(c.args->TextFileName, lines))
        c.messages.emplace_back(2, "Ошибка записи в файл <" + c.args->TextFileName + ">");
    for (const auto& [kind, text] : c.messages) {
        if (kind == 2) ShowError(text);
        else if (kind == 1) ShowWarning(text);
        else ShowInfo(text);
    }
}

} // namespace docsave
