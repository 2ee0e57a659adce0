/*
 * Prepares a small set of business analysis data with known balances and drives the asset analysis
 * window over it. SetUp makes the shop global, registers the section openers, creates the analysis
 * tables if they are missing and writes the same rows before each test. A test then calls open to
 * get the window through the menu's route, calculate to fill it for a date, and values to read a
 * grid row as text. TearDown drops the forms before the shop.
 */
#pragma once

// Two sections of the business analysis, a supplier's and a cash desk's,
// with their documents of January and March 2024 for "Анализ активов",
// shared by its tests with and without a screen.

#include "bookkeeping/forms/BAAssets.h"

#include "bookkeeping/BusinessAnalysis.h"
#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "documents/DocumentsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/PropertyGrid.h"
#include "platform/value/Keys.h"
#include "references/SystemAnyTables.h"
#include "shell/SectionDispatcher.h"
#include "trade/core/Shop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace qx::ui;

// The inserted ids are fixed and are deleted before they are inserted, so a test can run after
// another one on the same database.
class BAAssetsFixture : public DocumentsFixture {
protected:
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        DocumentsFixture::SetUp();
        // Set only after the base SetUp, which has to provide the shop first.
        MainShop = shop.get();
        app().reset();
        RegisterModuleSectionOpeners();
        // The tables are created only when they are absent; the check after it stops SetUp before
        // the inserts could fail.
        if (!BusinessAnalysisTablesExist()) CreateSystemAnyTables(*shop, false);
        ASSERT_TRUE(BusinessAnalysisTablesExist());
        // The links go before the sections they point to. The two analysis tables are emptied
        // whole, the shared ones only within this fixture's ids.
        for (const char* sql :
             {"DELETE FROM BA_TYPEOPERS", "DELETE FROM BA_ENTITIES", "DELETE FROM Main WHERE Id BETWEEN 7300 AND 7399",
              "DELETE FROM Type_oper WHERE Id IN (7301, 7302)", "DELETE FROM CommonSpr WHERE Id IN (7311, 7312)"})
            exec(sql);
        exec("INSERT INTO BA_ENTITIES (Id, Name, Status) VALUES (1, 'Поставщики', 0)");
        exec("INSERT INTO BA_ENTITIES (Id, Name, Status) VALUES (2, 'Касса', 0)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (7301, '60', 'Поставщики', 0, 0)");
        exec("INSERT INTO Type_oper (Id, Code, Name, Has_row, Status) VALUES (7302, '50', 'Касса', 0, 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (7311, 0, 'П1', 'Первый', 0)");
        exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (7312, 0, 'К1', 'Главная касса', 0)");
        // Links an account type to a section: type 7301 to the suppliers, and type 7302 below to
        // the cash desk.
        exec("INSERT INTO BA_TYPEOPERS (Id, IdTypeOper, IdEntity, Status) VALUES (1, 7301, 1, 0)");
        exec("INSERT INTO BA_TYPEOPERS (Id, IdTypeOper, IdEntity, Status) VALUES (2, 7302, 2, 0)");
        // 100 owed by the supplier; 80 into the cash desk, 30 out of it;
        // a draft and an order count for nothing.
        doc(7301, "10.03.2024", 7301, 7311, 0, 0, 100, 1, 0);
        doc(7302, "01.01.2024", 7302, 7312, 0, 0, 80, 1, 0);
        // The cash desk stands on the second side here, which makes this an outflow: from this
        // date its balance is 80 - 30 = 50.
        doc(7303, "25.03.2024", 0, 0, 7302, 7312, 30, 1, 0);
        // Status 0 marks the draft, and the last argument of the next call marks the order. Each
        // is for 1000, so counting either one by mistake would show at once.
        doc(7304, "25.03.2024", 7302, 7312, 0, 0, 1000, 0, 0);
        doc(7305, "25.03.2024", 7302, 7312, 0, 0, 1000, 1, 1);
    }
    void TearDown() override {
        // The forms go first, while the shop they may use still exists.
        app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // T1 and S1 are the type and the object of the first side, T2 and S2 those of the second; 0
    // leaves a side empty. Order is stored as IsInvoice.
    static void doc(int Id, const char* Date, int T1, int S1, int T2, int S2, int Sum, int Status, int Order) {
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, Summa, Summa2, Status, IsInvoice, "
             "IdMoves, CountRow) VALUES (:Id, :D, '1', :T1, :S1, :T2, :S2, :S, 0, :St, :O, 0, 0)",
             {{"Id", Id}, {"D", qx::db::Value(StrToDateSafe(Date))}, {"T1", T1}, {"S1", S1}, {"T2", T2}, {"S2", S2},
              {"S", Sum}, {"St", Status}, {"O", Order}});
    }
    // The window as the menu item opens it.
    static TfrmBAAssets& open() {
        // Resolved from the menu's code, caption and item name with empty modules and lookups, so
        // the opener must follow from these alone.
        const TSectionTarget t = ResolveSection(8009, "Анализ активов", "itemBAAssets", TSectionModules{}, TSectionLookups{});
        EXPECT_EQ(t.Opener, "ShowAssetsAnalysis");
        EXPECT_TRUE(RunSectionOpener(t.Request));
        TfrmBAAssets* found = nullptr;
        // The opener hands back no window, so it is searched for among the application's forms; if
        // several are visible, the last one is taken.
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmBAAssets*>(f); w && w->visible()) found = w;
        // Throws because a GoogleTest ASSERT cannot be used in a function that returns a value.
        if (!found) throw std::runtime_error("the asset analysis is not open");
        return *found;
    }
    // Goes through the date box and the button, so the window's own parsing and click handler are
    // tested too.
    static void calculate(TfrmBAAssets& w, const char* Date) {
        w.edtDate->setText(Date);
        w.btnCalc->click();
    }
    // One string per editor, in the order of the row's editors.
    static std::vector<std::string> values(PropertyGridRow* Row) {
        std::vector<std::string> out;
        for (const PropertyEditor& e : Row->editors) out.push_back(e.value);
        return out;
    }
};
