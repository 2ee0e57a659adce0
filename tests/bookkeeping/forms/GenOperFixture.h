/*
 * Drives the entry generation dialog against a small seeded database. Reference rows go in once
 * per suite, while each test starts with emptied sales and entries, five fresh sales and rewritten
 * settings. A test registers its answers through expectDialog, then opens the dialog by the menu
 * route, because the callbacks run only when the forms appear. What they capture stays in the
 * fixture's fields, and withEntries reads the outcome from the database.
 */
#pragma once

// Two subjects of business with their objects of accounting, a chart, a
// book and sales of July and August for the entry generation dialog, shared
// by its tests with and without a screen.

#include "bookkeeping/forms/GenOper.h"

#include "bookkeeping/csShopGenOper.h"
#include "core/data/Module.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "documents/DocumentsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/StdControls.h"
#include "platform/value/Keys.h"
#include "shell/SectionDispatcher.h"
#include "support/TempDir.h"
#include "trade/core/Shop.h"
#include "ui/base/InfoMemo.h"
#include "ui/grids/csPanelFewCode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qx::ui;

// A chart with 41 and 90, a book, two subjects of business (owners) with
// their objects of accounting, sales of July and the typical operation of
// the warehouse's sales.
class GenOperFixture : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // Objects 1001 and 1002 belong to subject 9301, 1005 with status -1 to 9302, and 1006 to
        // 9303. Codop 1071 pairs the codes of 1001 and 1002 (41 and 62) throughout 2024, and its
        // Codopa row is tied to it by IdParent.
        db->exec({
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO DefineSpr (Id, Name) VALUES (9300, 'Субъекты')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9301, 9300, 'S1', 'Первый', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9302, 9300, 'S2', 'Второй', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, IdSpr, Status) "
            "VALUES (1001, '41', 'Склад', 1, 1, 9301, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, IdSpr, Status) "
            "VALUES (1002, '62', 'Покупатели', 0, 1, 9301, 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, IdSpr, Status) "
            "VALUES (1005, '41', 'Склад закрытый', 1, 1, 9302, -1)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (9303, 9300, 'S3', 'Третий', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, IdBuhBook, IdSpr, Status) "
            "VALUES (1006, '62', 'Покупатели третьего', 0, 1, 9303, 0)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (1021, 'Реализация', '-', 0)",
            "INSERT INTO BuhPlan (Id, Name) VALUES (1, 'Основной')",
            "INSERT INTO BuhBooks (Id, Name, IdBuhPlan, Status) VALUES (1, 'Книга 1', 1, 0)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (1061, 1, '41', 'Товары', 1, 1)",
            "INSERT INTO BuhPlanSchet (Id, IdBuhPlan, Schet, Name, IsOpen, IsBalans) VALUES (1063, 1, '90', 'Продажи', 1, 1)",
            "INSERT INTO Codop (Id, Dt_Schet, Kt_Schet, DateBegin, DateEnd) VALUES (1071, '41', '62', '01.01.2024', "
            "'31.12.2024')",
            "INSERT INTO Codopa (Id, IdParent, NameOper, Dt_Schet, Kt_Schet, Formula, NRound) "
            "VALUES (1, 1071, 'Списание [MAIN.NDOC]', '90', '41', 'MAIN.SUMMA', 2)",
        });
    }
    void SetUp() override {
        qx::modules::InstallModuleWindowHooks(true);
        DocumentsFixture::SetUp();
        app().reset();
        // A borrowed pointer to the shop the base fixture holds, so it can be set only after the
        // base SetUp; TearDown clears it before the base cleans up.
        MainShop = shop.get();
        shop->IdTypeSprOfOwners = 9300;
        // Joining an empty name leaves a separator at the end of the path.
        shop->LogDir = (dir.path() / "").string();
        user.Rights.SetText("82=,322,\r\n");
        RegisterModuleSectionOpeners();
        // The sales reuse fixed ids, so rows left by the previous test must go first.
        for (const char* t : {"BuhOper", "Main"}) exec(std::string("DELETE FROM ") + t);
        // 1081 and 1082 are July sales within subject 9301; 1083 differs only by falling on 1
        // August. 1084 goes from an object of 9302 to one of 9301, and 1085 has neither side in
        // 9301.
        addSale(1081, "01.07.2024", 1001, 1002);
        addSale(1082, "02.07.2024", 1001, 1002);
        addSale(1083, "01.08.2024", 1001, 1002);
        addSale(1084, "03.07.2024", 1005, 1002);
        addSale(1085, "04.07.2024", 1005, 1006);
        ASSERT_TRUE(gen().ReadSettings(settings));
        // The first element spells out std::pair so that the list's type can be deduced; the rest
        // follow it.
        for (const auto& [key, value] : {std::pair{"UseBuhState", "Да"}, {"LookIdentityOper", "Нет"},
                                          {"MinStatusForGenOper", "1"}, {"SUM_DOC_ROW", "SUMMA"},
                                          {"SUM_DOC_OPL_DOC", "SUMMA"}})
            set(key, value);
    }
    void TearDown() override {
        app().reset();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    TcsShopGenOper& gen() { return shop->Service<TcsShopGenOper>(); }
    // Rereads after each write, so the service gets the changed value. A failed assertion leaves
    // only this helper, not the calling test.
    void set(const char* Key, const char* Value) {
        ASSERT_TRUE(settings.WriteValue("ГЕНЕРАЦИЯ_ПРОВОДОК", Key, Value, ""));
        ASSERT_TRUE(gen().ReadSettings(settings));
    }
    // Date is pasted into the SQL as a literal, so it must be plain dd.mm.yyyy text; the other
    // arguments are bound. Status 1 equals the MinStatusForGenOper value written in SetUp.
    static void addSale(int Id, const char* Date, int Type1, int Type2) {
        exec(std::string("INSERT INTO Main (Id, NDoc, DateDoc, IdType1, IdType2, Status, Summa, IsInvoice, BuhState, "
                         "IdMoves) VALUES (:Id, :N, '") +
                 Date + "', :T1, :T2, 1, 1000, 0, 0, 1021)",
             {{"Id", Id}, {"N", "R" + std::to_string(Id)}, {"T1", Type1}, {"T2", Type2}});
    }
    // Gives each sale once, however many entries it has, in ascending id order, so a test can
    // compare with a literal list. Manual entries don't count; with no others the list is empty.
    static std::vector<int> withEntries() {
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT DISTINCT IdMain FROM BuhOper WHERE IsManual = 0 ORDER BY IdMain");
        std::vector<int> out;
        for (const auto& row : r.Rows) out.push_back(int(row[0].asInt64()));
        return out;
    }
    // A date field retyped as a person does: everything selected, the date typed.
    static void typeDate(Form& F, DateTimeEdit* E, const std::string& Text) {
        // Typing is sent to the form, not the field, so the field must be active first.
        F.setActiveControl(E);
        E->setText("");
        F.typeText(Text);
    }
    // The dialog as it shows, then the protocol window's lines.
    void expectDialog(std::function<void(TfrmGenOper&)> Fill, bool Runs = true) {
        app().responder().whenShown("frmGenOper").action([this, Fill](Form& f) {
            auto& d = dynamic_cast<TfrmGenOper&>(f);
            shown = &d;
            Fill(d);
            // Copied after Fill, so it reflects whatever Fill did to the dialog.
            ProtocolFile = d.ProtocolFileName;
        });
        if (!Runs) return;
        app().responder()
            .whenShown("TfrmInfoMemo")
            .action([this](Form& f) {
                auto& m = dynamic_cast<TfrmInfoMemo&>(f);
                memoCaption = m.caption();
                // Keeps only the latest window's text; lines A and B become "A\nB\n".
                memo.clear();
                for (const std::string& l : m.Memo->lines()) memo += l + "\n";
            })
            .result(mr::Ok);
    }
    // Relies on the openers registered in SetUp; 322 is also the number in the user's rights
    // there.
    static void openFromMenu() {
        const TSectionTarget t =
            ResolveSection(322, "Генерация проводок", "itemGenOper", TSectionModules{}, TSectionLookups{});
        EXPECT_EQ(t.Opener, "itemGenOperClick");
        EXPECT_TRUE(RunSectionOpener(t.Request));
    }

    qx::test::TempDir dir;
    // Not owned; usable only while the dialog exists.
    TfrmGenOper* shown = nullptr;
    std::string ProtocolFile, memo, memoCaption;
};
