// The document form's way into the goods-selection card: the rows popup's
// "Пакетный ввод" and "Пакетный ввод документа возврата" hand the card the
// document's rows and totals and take them back.

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "users/User.h"

#include <algorithm>

namespace {

std::string largeKartHeaderText(const qx::db::DataSet& h, std::string_view Name) {
    const qx::db::Field* f = h.findField(Name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

} // namespace

bool TfrmDoc::itemLargeKartClick(bool ReturnEntry) {
    qx::db::DataSet* h = datMain.dataSet();
    if (!canEditRows() || !h || !h->active()) return false;
    qx::db::LocalTable& rows = *Document->LocalTable();
    // The own side of the header is the document's section.
    // The section the goods come from or go to: the own side of the kind.
    const bool ownFirst = Move.TypeMove == "+";
    const int idSection = qx::db::intOf(*h, ownFirst ? "IdSpr1" : "IdSpr2");
    std::string sectionName = largeKartHeaderText(*h, ownFirst ? "NameSpr1" : "NameSpr2");
    if (sectionName.empty() && idSection > 0)
        sectionName = Trim(SelectOneValue(MainConnectionName, "SELECT Name FROM CommonSpr WHERE Id = :Id",
                                          {{"Id", qx::db::Value(idSection)}})
                               .asString());

    TLargeKartOpening o;
    o.Opener = TLargeKartOpener::Document;
    o.DocMove = Move;
    o.DocOpers = Oper;
    o.DocShop = Shop;
    o.IdSection = idSection;
    o.GoodsRightsId = GoodsRightsId;
    o.BarCodeFieldName = LargeKartBarCodeField(Move);
    if (Move.ShowKolScladIn) {
        o.IdSectionIn = State.IdSectionIn;
        o.SectionInName = State.NameSectionIn;
    }
    o.IsBack = ReturnEntry;
    o.DocTable = &rows;
    o.DateDoc = h->findField("DateDoc") ? (*h)["DateDoc"].asDateTime() : TDateTime();
    // The card keeps the document's running totals while it adds rows.
    const TDocTotals& t = State.Totals;
    o.Totals.TotalSumma = t.Summa;
    o.Totals.TotalSummaV = Currency::fromDouble(t.SummaV);
    o.Totals.TotalSummaNDS = Currency::fromDouble(t.SummaNDS);
    o.Totals.TotalSummaNac = t.SummaNac;
    o.Totals.TotalCountRow = t.CountRow;
    o.Totals.TotalKol = t.Kol;
    o.Totals.TotalInputKolLarge = t.InputKolLarge;
    o.Totals.TotalInputKol = t.InputKol;
    o.Totals.TotalWeight = t.Weight;
    o.Totals.TotalVolume = t.Volume;
    if (rows.findField("NRow")) {
        const int keep = qx::db::intOf(rows, "IdRow");
        for (rows.first(); !rows.eof(); rows.next())
            o.Totals.LastNRow = std::max(o.Totals.LastNRow, qx::db::intOf(rows, "NRow"));
        rows.locate("IdRow", qx::db::Value(keep));
    }
    o.CenaFieldName = State.FieldCenaInDoc;
    o.PriceListField = PriceListField();
    o.GoodsAndPricesFromContract = State.IsLabelFromContract && State.IsCenaFromContract;
    o.DocFormVisible = visible();
    o.ShowSumma = ShowSums;
    o.LetDocChange = [this] { return IsLetDocChange(); };
    o.KolEditedByRow = State.IsKolEditedByRow;
    o.SummaEditedByRow = State.IsSummaEditedByRow;
    o.IdDoc = Document->IdDocument;
    o.IsNP = SalesTaxOn();
    TShop& shop = Document->Shop();
    o.Caption = LargeKartDocCaption(caption(), sectionName, shop.User ? shop.User->UserName : std::string());

    TfrmDocLargeKart* card = SharedLargeKart(idSection);
    card->Shop = &shop;
    card->ShowLargeKart(o);

    TDocTotals& back = State.Totals;
    back.Summa = o.Totals.TotalSumma;
    back.SummaV = o.Totals.TotalSummaV.toDouble();
    back.SummaNDS = o.Totals.TotalSummaNDS.toDouble();
    back.SummaNac = o.Totals.TotalSummaNac;
    back.CountRow = o.Totals.TotalCountRow;
    back.Kol = o.Totals.TotalKol;
    back.InputKolLarge = o.Totals.TotalInputKolLarge;
    back.InputKol = o.Totals.TotalInputKol;
    back.Weight = o.Totals.TotalWeight;
    back.Volume = o.Totals.TotalVolume;
    if (rows.active()) {
        rows.refresh();
        if (o.IdLabelToLocate > 0) rows.locate("IdLabel", qx::db::Value(o.IdLabelToLocate));
    }
    showHeaderTexts();
    return true;
}
