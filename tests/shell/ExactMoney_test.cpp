// Money keeps every digit on its way through the program: a document's sum
// read from the database into a query, shown by a grid (cell and footer),
// taken by a script into a number edit and back into the query, and written
// to the database again.

#include "core/data/MainConnectionName.h"
#include "core/data/CommonSql.h"
#include "core/data/Currency.h"
#include "core/data/csDBQuery.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Firebird.h"
#include "core/script/Ops.h"
#include "core/script/HostObjects.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/StdControls.h"
#include "support/EnterpriseDatabaseFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace qx::ui;
namespace db = qx::db;

namespace {

class ExactMoneyTest : public EnterpriseDatabaseFixture {
protected:
    void SetUp() override {
        app().reset();
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Main"));
    }
    void TearDown() override { app().reset(); }

    // Writes the sums as documents 1, 2, ... through an editable query.
    void store(const std::vector<std::string>& sums) {
        TcsQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSqlText("select Id, Summa from Main");
        q.open();
        int id = 0;
        for (const std::string& s : sums) {
            q.append();
            q["Id"].setAsInteger(++id);
            q["Summa"].setAsString(s);
            q.post();
        }
        q.ApplyUpdates();
    }
    // Shows the dataset's two sums in a grid, then lets a script take the
    // first one through a number edit into the second record.
    static void passThroughGridAndScript(db::DataSet& q, const std::string& first, const std::string& total) {
        db::DataSource src(&q);
        auto* form = app().createForm<Form>("frmMoney");
        auto* grid = form->add<DataGrid>("grdMoney");
        grid->setDataSource(&src);
        auto* edit = form->add<NumberEdit>("edtMoney");
        edit->setDecimalPlaces(4);

        const int col = grid->column(1)->index();
        grid->column(1)->setFooterKind(FooterKind::Sum);
        EXPECT_EQ(grid->cellText(0, col), first);
        EXPECT_EQ(db::valueText(grid->cellValue(0, col)), first);
        EXPECT_EQ(db::valueText(grid->footerValue(col)), total);

        qx::script::Script s;
        s.addObject("Q", qx::script::dataSetRef(&q));
        s.addObject("Edit1", qx::script::componentRef(edit));
        s.setText("var V, W: Variant;\n"
                  "begin\n"
                  "  Q.First;\n"
                  "  V := Q.FieldByName('Summa').Value;\n"
                  "  Edit1.Value := V;\n"
                  "  W := Edit1.Value;\n"
                  "  Q.Next;\n"
                  "  Q.Edit;\n"
                  "  Q.FieldByName('Summa').Value := W;\n"
                  "  Q.Post;\n"
                  "end.");
        ASSERT_TRUE(s.compile()) << s.errorMessage() << " " << s.errorPos();
        s.execute();
        EXPECT_EQ(qx::script::toText(s.variable("V")), first);
        EXPECT_EQ(qx::script::toText(s.variable("W")), first);
        EXPECT_EQ(edit->valueScaled4(), Currency::parse(first)->raw());
        EXPECT_EQ(grid->cellText(1, col), first);
        EXPECT_EQ(db::valueText(grid->footerValue(col)), (Currency::parse(first).value() * 2).toString());
        app().reset();
    }
    static std::string storedSum(int id) {
        db::Attachment att = db->attachAnother();
        db::Transaction tx(att);
        return db::valueText(db::selectValue(att, tx, "select Summa from Main where Id = :Id", {{"Id", id}}));
    }
};

// The text a money column shows for an exact four-decimal amount: no
// exponent, trailing zeros dropped.
struct MoneyCase {
    std::string first, second, total;
};

// The enterprise database keeps NUMERIC(15,4) in a double (SQL dialect 1), so
// a stored amount has at most 15 significant digits; every one of them comes
// back.
const MoneyCase kMoneyCases[] = {
    {"12345678901.2345", "0.0001", "12345678901.2346"},
    {"-99999999999.9999", "99999999999.9998", "-0.0001"},
    {"0.1", "0.2", "0.3"},
};

TEST_F(ExactMoneyTest, MoneyKeepsEveryDigitFromTheColumnThroughGridAndScriptBackToTheColumn) {
    for (const MoneyCase& c : kMoneyCases) {
        SCOPED_TRACE(c.first);
        ASSERT_TRUE(CommonQuery(MainConnectionName, "DELETE FROM Main"));
        store({c.first, c.second});
        TcsQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSqlText("select Id, Summa from Main order by Id");
        q.open();
        passThroughGridAndScript(q, c.first, c.total);
        q.ApplyUpdates();
        EXPECT_EQ(storedSum(1), c.first);
        EXPECT_EQ(storedSum(2), c.first);
    }
}

// Beyond what the column keeps, amounts up to the money range's eighteen
// digits stay exact in every layer above the database.
TEST_F(ExactMoneyTest, EighteenDigitMoneyKeepsEveryDigitThroughGridAndScript) {
    db::ClientDataSet q;
    q.addFieldDef("Id", db::FieldType::Integer);
    q.addFieldDef("Summa", db::FieldType::Currency);
    q.createDataSet();
    for (const char* s : {"12345678901234.5678", "0.0001"}) {
        q.append();
        q["Id"].setAsInteger(q.recordCount() + 1);
        q["Summa"].setAsString(s);
        q.post();
    }
    passThroughGridAndScript(q, "12345678901234.5678", "12345678901234.5679");
    q.first();
    q.next();
    EXPECT_EQ(q["Summa"].asCurrency(), 123456789012345678);
}

} // namespace
