// The filter dialog of analytic records: the record card in filter mode,
// its values turned into a bound condition that runs on CommonSpr.

#include "goods/CommonSprFilterDialog.h"

#include "GoodsFixture.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "references/SprKart.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::ui;

// Seeds one record type with three fields and three records, chosen so that name and balance each
// leave out different ones.
class CommonSprFilterDialogTest : public GoodsFixture {
protected:
    void SetUp() override {
        GoodsFixture::SetUp();
        for (const char* t : {"CommonSpr", "DefineSpr"}) exec(std::string("DELETE FROM ") + t);
        exec("DELETE FROM DefineSprFields WHERE TableName = 'COMMONSPR'");
        exec("INSERT INTO DefineSpr (Id, Name) VALUES (5, 'Контрагенты')");
        // The counter gives both the id and the field's position, so the card's fields keep the
        // order Code, Name, Saldo0.
        int n = 91000;
        for (const auto& [name, type] : {std::pair{"Code", 0}, {"Name", 0}, {"Saldo0", 3}})
            exec("INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, FieldLength, "
                 "Nomer, Status, IsVirtual, IsVisible) VALUES (:Id, 'COMMONSPR', 5, :F, :F, :T, '15.2', :Id, 0, 0, 1)",
                 {{"Id", n++}, {"F", std::string(name)}, {"T", type}});
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Saldo0) VALUES (1, 5, 'A', 'Ромашка 100%', 10)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Saldo0) VALUES (2, 5, 'B', 'Ромашка', 1)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Saldo0) VALUES (3, 5, 'C', 'Лютик', 20)");
        MainShop = shop.get();
        app().reset();
    }
    void TearDown() override {
        app().reset();
        // Cleared before the base TearDown, so the global does not outlast the shop it borrows.
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    static void set(TfrmSprKart& k, const std::string& name, const std::string& text) {
        // The assertion leaves only this helper: a missing control fails the test without a null
        // access, and the script goes on.
        auto* c = dynamic_cast<Control*>(k.sbFields->findComponent(name));
        ASSERT_NE(c, nullptr) << name;
        c->setText(text);
    }
};

TEST_F(CommonSprFilterDialogTest, WhatIsSetOnTheCardFiltersTheRecords) {
    struct Case {
        const char* name;
        const char* saldoFrom;
        std::vector<int64_t> ids;
    };
    // Lower-case text has to find the capitalised names. "ромашка 100%" fits record 1 alone;
    // "ромашка" fits 1 and 2, and the balance from 5 drops 2, which has 1; an empty name restricts
    // nothing, so 10 and 20 pass and give 1 and 3.
    for (const Case& c : {Case{"ромашка 100%", "", {1}}, Case{"ромашка", "5", {1}}, Case{"", "5", {1, 3}}}) {
        app().responder().whenShown("TfrmSprKart").action([&](Form& f) {
            auto& k = dynamic_cast<TfrmSprKart&>(f);
            EXPECT_EQ(k.caption().rfind("Установка фильтра", 0), 0u);
            set(k, "E_Name", c.name);
            set(k, "N_Saldo0_1", c.saldoFrom);
            k.BtnOkClick();
        });
        TSqlCondition cond;
        std::string description;
        // "SPR" is the alias the condition puts before its columns, so the query below has to name
        // the table the same way.
        ASSERT_TRUE(ShowCommonSprFilterDialog(cond, description, "SPR", 5));
        EXPECT_FALSE(description.empty());
        std::vector<int64_t> ids;
        // The condition's text is joined into the query, while the values travel separately in its
        // Params.
        for (const auto& row : SelectRows(MainConnectionName,
                                          "SELECT SPR.Id FROM CommonSpr SPR WHERE SPR.Id_Type = 5 AND " + cond.Text +
                                              " ORDER BY SPR.Id",
                                          cond.Params)
                                   .Rows)
            ids.push_back(row[0].asInt64());
        EXPECT_EQ(ids, c.ids) << c.name << " / " << cond.Text;
    }
    // Nothing is written in filter mode, and a cancelled dialog gives nothing.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CommonSpr").asInt64(), 3);
    app().responder().whenShown("TfrmSprKart").result(mr::Cancel);
    // Starts out filled, so that the check below proves the cancelled dialog emptied it.
    TSqlCondition cond{"x", {}};
    std::string description = "y";
    EXPECT_FALSE(ShowCommonSprFilterDialog(cond, description, "SPR", 5));
    EXPECT_TRUE(cond.Text.empty());
}

} // namespace
