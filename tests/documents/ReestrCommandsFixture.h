/*
 * Builds the two test bases that register command tests derive from: each prepares database rows,
 * opens a TfrmReestr whose rights the test chooses, and frees the forms afterwards.
 * ReestrCommandsFixture seeds its reference rows once per suite and empties documents and edit
 * locks before each test, while StockIncomingReestrFixture also rebuilds its object types each
 * time. Both point the shared MainShop at the fixture's shop in SetUp and reset it in TearDown.
 * Documents are added first; open then fills in the form's fields and finishes with ReestrInit.
 */
#pragma once

// A register over a database where documents can be posted: two objects
// of accounting (a section and the suppliers), one goods item with stock,
// an outgoing and an incoming kind of movement and the types of warehouse
// orders. And a register of the incoming documents of a stock (its
// accounting book 3) from a supplier (no book), for the commands on the
// documents themselves.

#include "documents/DocVersions.h"
#include "documents/Reestr.h"
#include "documents/ReestrCommands.h"
#include "documents/ReestrFiltr.h"

#include "DocumentsFixture.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "platform/ui/Application.h"
#include "support/FirebirdDatabase.h"
#include "support/TempDir.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/qxInsertRecord.h"

#include <algorithm>
#include <string>
#include <vector>

namespace reestr_commands_test {

using namespace qx::ui;

// Rows seeded in SetUpTestSuite last for the whole suite. Of these, SetUp restores only the stock
// of Kart 1000, so a test that alters another one has to put it back itself.
class ReestrCommandsFixture : public DocumentsFixture {
protected:
    static void SetUpTestSuite() {
        DocumentsFixture::SetUpTestSuite();
        // The statements run in list order, so an object type precedes its CommonSpr entry and
        // item 100 precedes its stock row 1000. Order type 7 is tied to kind 2 through
        // STOREHOUSE_ORDERTYPEMOVES; its own IdMoves, 99, matches no kind seeded here.
        const char* setup[] = {
            "UPDATE Setting SET DateActual = NULL, MinDate = NULL",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (1, 'SKL1', 'Склад 1', 1, 0, 1)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row, Status, Type_Spr) VALUES (3, 'POST', 'Поставщики', 0, 0, 3)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (30, 3, '30', 'Поставщик')",
            "INSERT INTO Label (Id, Code, FullName, Status) VALUES (100, '1', 'Мыло', 0)",
            "INSERT INTO Kart (Id, IdLabel, IdSection, Kol0, KolTek) VALUES (1000, 100, 10, 0, 50)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status, IdTypeSection) VALUES (1, 'Расход', '-', 0, 1)",
            "INSERT INTO Moves (Id, Name, TypeMove, Status) VALUES (2, 'Приход', '+', 0)",
            "INSERT INTO STOREHOUSE_ORDERTYPES (Id, Name, IdTypeOper, IdMoves) VALUES (7, 'Сборка', 1, 99)",
            "INSERT INTO STOREHOUSE_ORDERTYPEMOVES (Id, IdOrderType, IdMove) VALUES (1, 7, 2)",
            "INSERT INTO STOREHOUSE_INCOMINGTYPES (Id, Name, IdTypeOper, IdMoves) VALUES (8, 'Приемка', 1, 2)",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        exec("DELETE FROM EditedRecord");
        // Posting a document through addDoc may move this stock, so each test starts again from
        // 50.
        exec("UPDATE Kart SET KolTek = 50 WHERE Id = 1000");
        exec("UPDATE CommonSetting SET VarValue = '0' WHERE UPPER(VarName) = 'REMEMBERFILTRONREESTR'");
    }
    void TearDown() override {
        // The loop runs over a copy of the form list, so freeing a form cannot disturb the
        // iteration.
        for (Form* f : std::vector<Form*>(app().forms()))
            if (dynamic_cast<TfrmReestr*>(f) || dynamic_cast<TfrmReestrFiltr*>(f)) f->free();
        app().responder().clear();
        // MainShop is a raw pointer to the object that shop holds; it is cleared before the base
        // class tears its part down.
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // A document of kind Kind: outgoing ones give from section 10 to the
    // supplier, incoming ones receive into it.
    void addDoc(int Id, int Kind, int Status = 0) {
        // Side 1 receives and side 2 gives: kind 2 puts section 10 on side 1 and supplier 30 on
        // side 2, any other kind the reverse.
        const bool in = Kind == 2;
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdSpr1, IdType2, IdSpr2, IdMoves, TypeMove, Status, "
             "Summa, CountRow) VALUES (:Id, '05.03.2024', :N, :T1, :S1, :T2, :S2, :K, :TM, 0, 20, 1)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"T1", in ? 1 : 3}, {"S1", in ? 10 : 30}, {"T2", in ? 3 : 1},
              {"S2", in ? 30 : 10}, {"K", Kind}, {"TM", in ? "+" : "-"}});
        exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Summa) VALUES (:Id, :IdDoc, 100, 2, 20)",
             {{"Id", Id * 10}, {"IdDoc", Id}});
        // The header is inserted as a draft (Status 0) and posted by ChangeStatus, so posting runs
        // the program's own code instead of just writing a 1. A failed ASSERT here leaves only
        // this helper; the calling test goes on.
        if (Status == 1) {
            Moves move;
            shop->ReadMoves(Kind, move);
            std::string error;
            ShopDocOf(*shop).ChangeStatus(Id, 0, move, "", error, true);
            ASSERT_EQ(error, "");
        }
    }
    TfrmReestr* open(int Kind, std::vector<int> rights = {1, 2, 3, 4, 13, 14, 25, 29}) {
        auto* w = app().createForm<TfrmReestr>("FORM_REESTR_SKL_" + std::to_string(Kind));
        // The rights are captured by value because the form calls this check after open has
        // returned. The first argument is ignored, so a code is granted or refused alike for
        // whatever it names.
        w->HasRight = [rights](int, int code) { return std::find(rights.begin(), rights.end(), code) != rights.end(); };
        w->IdMoves = Kind;
        shop->ReadMoves(Kind, w->Move);
        w->Oper.Id = 1;
        w->ReestrInit();
        return w;
    }
    static double stock() { return value("SELECT KolTek FROM Kart WHERE Id = 1000").asDouble(); }
    static int status(int Id) { return static_cast<int>(value("SELECT Status FROM Main WHERE Id = :Id", {{"Id", Id}}).asInt64()); }
};

// The register of incoming documents: no document, no version of one and no
// edited record at the start of each test; the register's filter is not
// remembered. Rows: the document's rows, of quantity 1, 2, ... at price 2.
class StockIncomingReestrFixture : public DocumentsFixture {
protected:
    void SetUp() override {
        DocumentsFixture::SetUp();
        MainShop = shop.get();
        // Profile files go to a temporary directory owned by the fixture object, so it still
        // exists while TearDown runs.
        user.ProfilePath = dir.path().string() + "/";
        for (const char* t : {"DOC_VERS", "MAIN_VERS", "Doc", "Main", "EditedRecord"}) exec(std::string("DELETE FROM ") + t);
        // Types 3 and 4 are inserted before every test, so the previous test's rows must go first
        // or their ids would be there twice.
        exec("DELETE FROM Type_oper WHERE Id IN (3, 4)");
        exec("INSERT INTO Type_oper (Id, Code, Name, IdBuhBook) VALUES (3, '41', 'Склад', 3)");
        exec("INSERT INTO Type_oper (Id, Code, Name, IdBuhBook) VALUES (4, '60', 'Поставщик', 0)");
        exec("UPDATE CommonSetting SET VarValue = '0' WHERE UPPER(VarName) = 'REMEMBERFILTRONREESTR'");
    }
    void TearDown() override {
        for (Form* f : std::vector<Form*>(app().forms()))
            if (dynamic_cast<TfrmReestr*>(f) || dynamic_cast<TfrmReestrFiltr*>(f) ||
                dynamic_cast<TfrmReestrCorrCF*>(f))
                f->free();
        app().responder().clear();
        MainShop = nullptr;
        DocumentsFixture::TearDown();
    }
    // Status is written straight into Main, without posting. The header sum stays 10 whatever the
    // rows add up to: Rows = 3 gives sums 2, 4 and 6. Row ids are Id * 100 + r, so beyond 100 rows
    // they would run into those of document Id + 1.
    static void addDoc(int Id, int Status = 1, int Rows = 0) {
        exec("INSERT INTO Main (Id, DateDoc, NDoc, IdType1, IdType2, Summa, Status, IdMoves, CountRow) "
             "VALUES (:Id, '10.03.2024', :N, 3, 4, 10, :S, 0, :C)",
             {{"Id", Id}, {"N", std::to_string(Id)}, {"S", Status}, {"C", Rows}});
        for (int r = 1; r <= Rows; ++r)
            exec("INSERT INTO Doc (Id, IdDoc, IdLabel, Kol, Cena, Summa) VALUES (:Id, :IdDoc, 0, :K, 2, :S)",
                 {{"Id", Id * 100 + r}, {"IdDoc", Id}, {"K", r}, {"S", 2 * r}});
    }
    // This register is chosen by sign "+" and object type 3, with no kind of movement set, unlike
    // open in the fixture above.
    TfrmReestr* open(std::vector<int> rights = {1, 2, 3, 13, 14}) {
        TReestrSetup s;
        s.Name = "FORM_REESTR_SKL_1";
        s.Sign = "+";
        s.Oper.Id = 3;
        s.Oper.Name = "Склад";
        s.Oper.NameReestr1 = "Приход на склад";
        s.Oper.IdRights1 = 901;
        auto* w = app().createForm<TfrmReestr>(s.Name);
        w->HasRight = [rights](int, int code) { return std::find(rights.begin(), rights.end(), code) != rights.end(); };
        w->Sign = s.Sign;
        w->Oper = s.Oper;
        w->ReestrInit();
        return w;
    }
    qx::test::TempDir dir;
};

} // namespace reestr_commands_test
