/*
 * Feeds one document row at a time through the row calculation and checks the prices, sums and
 * taxes it yields. A table of cases sets up the kind, the options and the flags, and every case
 * runs twice: once writing into an edited dataset row, once filling a parameter list while the row
 * is left alone. Both runs start from equal rows and must agree on the values and on whether
 * anything changed. A last test calls the calculation on a plain row structure, where a second
 * call must find nothing to do.
 */
#include "documents/DocRowCalc.h"

#include "DocumentsFixture.h"
#include "platform/db/ClientDataSet.h"
#include "trade/core/Moves.h"

#include <map>

namespace {

using Money = std::map<std::string, double>;

// The expected map may be partial: a field left out of it is not compared with a fixed value. The
// three flags reach setup as false, and it turns on what the case needs.
struct Case {
    const char* name;
    // The row before.
    Money row;
    // The kind and the call.
    std::function<void(Moves&, TDocRowCalc&, bool& isNP, bool& useNDS, bool& recalcRates)> setup;
    // Values expected afterwards.
    Money expected;
};

// Builds a dataset holding exactly one posted row. Fields that a case does not name are never
// assigned, and a name without a field definition here cannot be used in a case.
std::unique_ptr<qx::db::ClientDataSet> makeRow(const Money& values) {
    auto d = std::make_unique<qx::db::ClientDataSet>();
    for (const char* f : {"Cena", "Cena_R", "CenaPrice", "CenaP", "Summa", "SummaNP", "SummaNDS", "SummaOutNDS",
                          "SummaOutNP", "CenaOutNDS", "Summa_Nac", "Cena_Nac", "Skidka", "Nakidka", "CenaV", "SummaV"})
        d->addFieldDef(f, qx::db::FieldType::Currency);
    for (const char* f : {"Kol", "NP", "NDS", "Proc_Nac", "Label_NP", "Label_NDS"}) d->addFieldDef(f, qx::db::FieldType::Float);
    d->addFieldDef("IsEdit", qx::db::FieldType::Integer);
    d->createDataSet();
    d->append();
    for (const auto& [name, v] : values) d->fieldByName(name).setAsFloat(v);
    // Starting from 0 lets the test tell whether the calculation marked the row as edited.
    d->fieldByName("IsEdit").setAsInteger(0);
    d->post();
    return d;
}

class DocRowCalcTest : public DocumentsFixture {};

TEST_F(DocRowCalcTest, RowsComputeTheSameWritingFieldsAndFillingParameters) {
    // The tax cases differ in where the tax sits. Inside the price it is carved out: 120 at 20
    // percent holds 120 * 20 / 120 = 20. Outside it is added: 2 * 50 = 100, plus 5 percent, gives
    // 105. With four digits 10 * 18 / 118 is kept as 1.5254 and the remainder is 8.4746.
    const Case cases[] = {
        {"VAT inside the price", {{"Kol", 1}, {"Cena", 120}, {"NDS", 20}},
         [](Moves&, TDocRowCalc&, bool&, bool& nds, bool&) { nds = true; },
         {{"Summa", 120}, {"SummaNDS", 20}, {"SummaOutNDS", 100}, {"CenaOutNDS", 100}, {"SummaOutNP", 120}}},
        {"sales tax inside the price", {{"Kol", 1}, {"Cena", 105}, {"Label_NP", 5}},
         [](Moves& m, TDocRowCalc&, bool& np, bool&, bool&) { m.UseNP = true, m.NPInCena = 1, np = true; },
         {{"Summa", 105}, {"SummaNP", 5}, {"NP", 5}, {"SummaOutNP", 100}}},
        {"sales tax outside the price", {{"Kol", 2}, {"Cena", 50}, {"Label_NP", 5}},
         [](Moves& m, TDocRowCalc&, bool& np, bool&, bool&) { m.UseNP = true, np = true; },
         {{"Summa", 105}, {"SummaNP", 5}, {"SummaOutNP", 100}}},
        {"included sales tax taken out", {{"Kol", 1}, {"Cena", 105}, {"Label_NP", 5}},
         [](Moves& m, TDocRowCalc&, bool&, bool&, bool& rates) {
             // isNP stays false here, so the 5 percent contained in 105 is removed from the price:
             // 105 / 1.05 = 100, with both the rate and the tax sum going to 0.
             m.UseNP = true, m.NPInCena = 1, m.ChangeCenaIfOutNP = true, rates = true;
         },
         {{"Summa", 100}, {"SummaNP", 0}, {"NP", 0}, {"SummaOutNP", 100}}},
        {"taxes from the second price", {{"Kol", 1}, {"Cena", 100}, {"Cena_R", 120}, {"NDS", 20}},
         [](Moves& m, TDocRowCalc&, bool&, bool& nds, bool&) { m.NalogFromCena2 = m.UseCena2 = true, nds = true; },
         {{"Summa", 100}, {"SummaNDS", 20}, {"SummaOutNDS", 100}, {"Summa_Nac", 20}, {"Proc_Nac", 20},
          {"Cena_Nac", 20}}},
        {"VAT to four digits", {{"Kol", 1}, {"Cena", 10}, {"NDS", 18}},
         [](Moves&, TDocRowCalc& c, bool&, bool& nds, bool&) { c.Vat4Digits = true, nds = true; },
         {{"SummaNDS", 1.5254}, {"SummaOutNDS", 8.4746}, {"CenaOutNDS", 8.4746}}},
        {"price 0 with a list price", {{"Kol", 1}, {"Cena", 0}, {"CenaPrice", 50}},
         [](Moves& m, TDocRowCalc&, bool&, bool&, bool&) { m.UseSkidka = 1; }, {{"Skidka", 100}, {"Summa", 0}}},
        {"list price 0", {{"Kol", 1}, {"Cena", 40}, {"CenaPrice", 0}, {"Skidka", 7}},
         [](Moves& m, TDocRowCalc&, bool&, bool&, bool&) { m.UseSkidka = 1; }, {{"Skidka", 0}, {"Summa", 40}}},
        {"a currency row", {{"Kol", 3}, {"Cena", 100}},
         [](Moves&, TDocRowCalc& c, bool&, bool&, bool&) {
             c.Foreign = true, c.Rate = 2;
             // Halving matches the rate of 2: a price of 100 becomes 50, and a sum of 300 becomes
             // 150.
             c.ToCurrency = [](Currency v) { return Currency::fromDouble(v.toDouble() / 2); };
         },
         {{"Summa", 300}, {"CenaV", 50}, {"SummaV", 150}}},
        {"a model setting DOC.CENA", {{"Kol", 2}, {"Cena", 100}, {"NDS", 20}},
         [](Moves&, TDocRowCalc& c, bool&, bool& nds, bool&) {
             nds = true;
             // The model's price must take effect before the sums are worked out: 2 * 60 = 120,
             // and the VAT inside 120 is 20.
             c.Model = [](const TDocRow&, std::map<std::string, Variant>& out) { out["DOC.CENA"] = Variant(60.0); };
         },
         {{"Cena", 60}, {"Summa", 120}, {"SummaNDS", 20}}},
    };
    for (const Case& c : cases) {
        // Fresh objects for each case keep one case's switches from leaking into the next.
        Moves m;
        TDocRowCalc extra;
        bool isNP = false, useNDS = false, rates = false;
        c.setup(m, extra, isNP, useNDS, rates);
        // Writing the fields.
        auto row = makeRow(c.row);
        // makeRow leaves its row posted, so it has to be put into edit mode before fields can be
        // written.
        row->edit();
        bool changed = false;
        doc().CalcRow(*row, nullptr, TDateTime(), m, isNP, extra, rates, useNDS, changed);
        row->post();
        // A discount alone does not count as a change.
        EXPECT_EQ(changed, std::string(c.name) != "price 0 with a list price") << c.name;
        // The mark is set in every case, including the discount case, where changed stays false.
        EXPECT_EQ(row->fieldByName("IsEdit").asInteger(), 1) << c.name;
        // Filling parameters: the row stays as it was.
        auto same = makeRow(c.row);
        TSqlParamValues params;
        bool changedToo = false;
        doc().CalcRow(*same, &params, TDateTime(), m, isNP, extra, rates, useNDS, changedToo);
        EXPECT_EQ(changedToo, changed) << c.name;
        EXPECT_EQ(same->fieldByName("IsEdit").asInteger(), 0) << c.name;
        // A parameter is compared only where the list has one of that name; the written row is
        // checked for every expected field.
        for (const auto& [name, value] : c.expected) {
            EXPECT_NEAR(row->fieldByName(name).asFloat(), value, 1e-9) << c.name << ": " << name;
            for (const auto& [p, v] : params)
                if (p == name) {
                    EXPECT_NEAR(v.asDouble(), value, 1e-9) << c.name << ": parameter " << name;
                }
        }
        // The other direction: each parameter filled, expected or not, must equal the field of the
        // same name in the written row.
        for (const auto& [p, v] : params)
            EXPECT_NEAR(v.asDouble(), row->fieldByName(p).asFloat(), 1e-9) << c.name << ": parameter " << p;
    }
}

// The first call stores its results in the row itself and reports a change. The second works out
// the same values from that row, so it must return false.
TEST_F(DocRowCalcTest, AnUnchangedRowIsNotChanged) {
    TDocRow r;
    r.Kol = 1;
    r.Cena = Currency(120);
    r.NDS = 20;
    TDocRowCalc c;
    c.UseNDS = true;
    EXPECT_TRUE(CalcDocRow(r, c));
    EXPECT_FALSE(CalcDocRow(r, c));
}

} // namespace
