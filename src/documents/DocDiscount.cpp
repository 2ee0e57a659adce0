// Discounts in document rows (TShopDoc::CalcDiscountInRows) and the choice
// of a discount from the discount list (TShopDoc::SelectDiscount). Prices
// are exact money, rounded by the kind's first-price scheme.

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/csTable.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/DocRowCalc.h"
#include "documents/DocRowModel.h"
#include "documents/ReestrNavigator.h"
#include "documents/ShopDoc.h"
#include "documents/SprEditWindow.h"
#include "goods/ShopLabel.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/qxDbGrid.h"

#include <memory>

namespace {

// The first price rounded as the kind rounds it: by its scheme, then to
// its decimals.
Currency roundCena1(TShop& Shop, const Moves& Move, Currency Value) {
    double v = Value.toDouble();
    if (Move.Cena1RoundScheme >= 1) {
        std::string error;
        Shop.RoundByScheme(v, Move.Cena1RoundScheme, error);
    }
    return Currency::fromDouble(RoundToDigits(Move.CenaRound, v));
}

Currency discountMoney(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? Currency::fromRaw(f->asCurrency()) : Currency();
}

double discountFloat(const qx::db::DataSet& d, const char* name) {
    const qx::db::Field* f = d.findField(name);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

void setMoney(qx::db::DataSet& d, const char* name, Currency v) {
    if (qx::db::Field* f = d.findField(name)) f->setAsCurrency(v.raw());
}

} // namespace

void TShopDoc::CalcDiscountInRows(qx::db::DataSet& Rows, const Moves& DocMove, TDateTime DateDoc, bool IsNP,
                                  int PriceColumn, double Percent, int IdModelCalc, TModelCalc* ModelCalc,
                                  int /*IdCurrency*/, double /*CursV*/, bool UseNDS, const std::string& NoDiscountField) {
    if (!((PriceColumn >= 1 && PriceColumn <= shop_.NPrice) || DocMove.TypeCena1 == 0)) return;
    const std::string priceField =
        DocMove.TypeCena1 == 0 && PriceColumn == 0 ? std::string("Cena_R") : "CenaPrice" + std::to_string(PriceColumn);
    Shops group;
    shop_.ReadShops(DocMove.IdShop, group);
    std::unique_ptr<TShopLabel> ownGoods;
    TShopLabel* goods = shop_.ShopLabel;
    if (!goods) {
        ownGoods = std::make_unique<TShopLabel>(shop_.DatabaseName());
        ownGoods->Shop = &shop_;
        ownGoods->Init();
        goods = ownGoods.get();
    }
    auto excluded = [&](const qx::db::DataSet& r) {
        if (NoDiscountField.empty()) return false;
        const qx::db::Field* f = r.findField(NoDiscountField);
        return f && !f->isNull() && f->asInteger() == 1;
    };
    struct Price {
        Currency p, b;
    };
    auto priceOf = [&](const qx::db::DataSet& r) {
        Currency p = goods->GetPrice(DocMove.IdShop, int(discountFloat(r, "IdLabel")), priceField);
        if (p == Currency() && DocMove.IsGetCenaForZeroCenaPrice) p = discountMoney(r, "Cena");
        const Currency bonus = discountMoney(r, "CenaForBonus");
        return Price{p, bonus > Currency() ? bonus : p};
    };

    Rows.disableControls();
    try {
        const Currency S = DocMove.DiscountBaseSum;
        const bool bySum = S > Currency();
        if (bySum) {
            Currency total;
            for (Rows.first(); !Rows.eof(); Rows.next())
                if (!excluded(Rows))
                    total += Currency::fromDouble(RoundToDigits(
                        2, discountFloat(Rows, "Kol") * roundCena1(shop_, DocMove, priceOf(Rows).b).toDouble()));
            if (total > Currency()) Percent = 100.0 * S.toDouble() / total.toDouble();
        }
        Currency given;
        for (Rows.first(); !Rows.eof(); Rows.next()) {
            // Rows shipped from an order keep the order's prices.
            if (discountFloat(Rows, "KolInvoiceOut") >= 1) continue;
            const Price price = priceOf(Rows);
            const bool off = excluded(Rows);
            const double kol = discountFloat(Rows, "Kol");
            Currency q = off ? roundCena1(shop_, DocMove, price.b)
                             : roundCena1(shop_, DocMove,
                                          Currency::fromDouble(price.b.toDouble() -
                                                               price.b.toDouble() * Percent / 100.0));
            if (bySum && !off) {
                given += Currency::fromDouble(RoundToDigits(2, kol * (price.b - q).toDouble()));
                if (given > S && kol != 0) {
                    // The sum is used up: the excess goes back into this row.
                    q += roundCena1(shop_, DocMove, Currency::fromDouble((given - S).toDouble() / kol));
                    given = S;
                }
            }
            Rows.edit();
            if (qx::db::Field* f = Rows.findField("IsEdit"); f && (f->isNull() || f->asInteger() == 0))
                f->setAsInteger(1);
            if (group.KindCena != 0 || DocMove.TypeMove != "-") {
                setMoney(Rows, "Cena", q);
                if (DocMove.UseCena2 && DocMove.ApplyDiscountAllCena) setMoney(Rows, "Cena_R", q);
                setMoney(Rows, "CenaPrice",
                         price.p > Currency() || !DocMove.IsGetCenaForZeroCenaPrice ? price.p : q);
            } else {
                setMoney(Rows, "Cena", price.p);
                setMoney(Rows, "CenaPrice", price.p);
                setMoney(Rows, "Cena_R", q);
            }
            if (qx::db::Field* f = Rows.findField("Skidka")) f->setAsFloat(off ? 0.0 : Percent);
            if (qx::db::Field* f = Rows.findField("NPrice")) f->setAsInteger(PriceColumn);
            setMoney(Rows, "Nakidka", Currency());
            bool changed = false;
            TDocRowCalc extra;
            if (IdModelCalc > 0 && ModelCalc) extra.Model = ModelCalcRowHook(*ModelCalc, Rows, "IdRow");
            CalcRow(Rows, nullptr, DateDoc, DocMove, IsNP, extra, true, UseNDS, changed);
            Rows.post();
        }
    } catch (...) {
        if (Rows.state() == qx::db::DataSetState::Edit) Rows.cancel();
        Rows.enableControls();
        throw;
    }
    if (Rows.state() == qx::db::DataSetState::Edit) Rows.cancel();
    Rows.enableControls();
}

bool TShopDoc::SelectDiscount(int& IdDiscount, int& NPrice, double& Percent, std::string_view IdList) {
    TfrmSprEditForm w;
    w.created();
    w.TableName = "DiscountList";
    std::string sql = "select * from DiscountList\nwhere Status >= 0";
    const TSqlCondition ids = SQLWhereFromCommaString(Trim(std::string(IdList)), "Id");
    if (!ids.Empty()) sql += "\nand " + ids.Text;
    w.qSpr.SetSqlText(sql);
    ids.ApplyTo(w.qSpr.params());
    w.qSpr.open();
    w.GenerateId = false;
    w.ChooseMode = true;
    w.dbNavigator11->SetVisibleButtons(w.dbNavigator11->VisibleButtons() & ~(NavBit(nbInsert1) | NavBit(nbCopy1) |
                                                                          NavBit(nbDelete1) | NavBit(nbEdit1)));
    w.setCaption("Справочник скидок");
    w.grd->ClearColumns();
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    for (Col c : {Col{"ID", "Код", 70}, Col{"Name", "Наименование", 200}, Col{"nPrice", "Колонка прайса", 70},
                  Col{"PercentSkid", "% скидки", 70}}) {
        TcsColumn* col = w.grd->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
        if (std::string(c.field) == "PercentSkid") col->setTitleAlignment(qx::ui::Alignment::Center);
    }
    w.setClientSize(500, w.height());
    // A small monitor's larger message font goes for the choice too.
    if (MessageFontSize > 0) {
        qx::ui::Font f = w.font();
        f.size = MessageFontSize;
        w.setFont(f);
        f = w.grd->font();
        f.size = MessageFontSize;
        w.grd->setFont(f);
    }
    if (w.showModal() != qx::ui::mr::Ok || w.CurrentId() <= 0) return false;
    IdDiscount = w.CurrentId();
    NPrice = int(discountFloat(w.qSpr, "nPrice"));
    Percent = discountFloat(w.qSpr, "PercentSkid");
    return true;
}
