/*
 * Prepares the rows that warehouse tests share and gives them short calls for writing revisions
 * and opening their windows. Reference rows are inserted once for the suite, while SetUp empties
 * the working tables before each test. The tests write revisions and rows by hand, then open the
 * register or the sheet on them, and may change the same rows over a second connection.
 */
#pragma once

// The suite database with an object of accounting that keeps goods by
// section, two of its sections and a few goods items; each test starts
// without revisions, commissions or documents.

#include "core/data/csViewQuery.h"
#include "documents/DocumentsFixture.h"
#include "goods/AskSection.h"
#include "goods/GoodsFixture.h"
#include "platform/ui/Application.h"
#include "warehouse/Revision.h"
#include "warehouse/RevisionLabel.h"
#include "warehouse/ShopRevision.h"

class WarehouseFixture : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        // These rows stay for the whole suite, since SetUp does not delete them. Sections 10 and
        // 11 both carry Id_Type 1, the type openRegister asks for. A failed insert is reported
        // with its text and the loop goes on.
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_spr, Status) VALUES (1, 'SKL', 'Склад', 1, 1, 0)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (10, 1, '10', 'Склад А')",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (11, 1, '11', 'Склад Б')",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed) VALUES (1, 'A1', 'Чай', 'ЧАЙ', 'шт')",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed) VALUES (2, 'A2', 'Кофе', 'КОФЕ', 'шт')",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed) VALUES (3, 'A3', 'Сахар', 'САХАР', 'кг')",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, Ed) VALUES (4, 'A4', 'Соль', 'СОЛЬ', 'кг')",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        MainShop = shop.get();
        qx::ui::Application::instance().reset();
        // Dependent rows go before the rows they point at: Revision_R before Revision,
        // StellageList before StellageKind. Clearing DateActual keeps a date set by one test from
        // reaching the next.
        for (const char* sql : {"DELETE FROM Revision_R", "DELETE FROM Revision", "DELETE FROM RevKomissionSprList",
                                "DELETE FROM RevKomSet", "DELETE FROM Doc", "DELETE FROM Main",
                                "DELETE FROM StellageList", "DELETE FROM StellageKind", "DELETE FROM REVISION_TARES",
                                "UPDATE CommonSpr SET DateActual = NULL", "UPDATE Setting SET DateActual = NULL"})
            exec(sql);
        // The rows a test writes by hand have small ids; the program's own
        // come from the generators, above them.
        for (const char* sql : {"SET GENERATOR REVISION TO 1000", "SET GENERATOR REVISION_R TO 1000"})
            exec(sql);
    }
    // MainShop is a plain pointer to the object that shop holds, so it is nulled before the base
    // fixture takes its own state down.
    void TearDown() override {
        qx::ui::Application::instance().reset();
        MainShop = nullptr;
        GoodsFixture::TearDown();
    }
    // The number is built from the id, so revision 1 gets NDoc "R1". Ids must be unique within a
    // test and stay below the generators' 1000.
    static void revision(int id, int section, const char* date, int status, int partial = 1) {
        exec("INSERT INTO Revision (Id, IdSection, DateDoc, NDoc, Prim, Status, IsPartial) "
             "VALUES (:Id, :S, :D, :N, 'осень', :St, :P)",
             {{"Id", qx::db::Value(id)},
              {"S", qx::db::Value(section)},
              {"N", qx::db::Value("R" + std::to_string(id))},
              {"D", qx::db::Value(std::string(date))},
              {"St", qx::db::Value(status)},
              {"P", qx::db::Value(partial)}});
    }
    // The counted and the real quantity start equal and the sum is computed here: 7 at a price of
    // 10 stores 70. The label must be one of the suite's ids 1 to 4.
    static void row(int id, int rev, int label, double kol, double cena) {
        exec("INSERT INTO Revision_R (Id, IdRev, IdLabel, InputKol, KolReal, CenaReal, SummaReal) "
             "VALUES (:Id, :R, :L, :K, :K, :C, :S)",
             {{"Id", qx::db::Value(id)},
              {"R", qx::db::Value(rev)},
              {"L", qx::db::Value(label)},
              {"K", qx::db::Value(kol)},
              {"C", qx::db::Value(cena)},
              {"S", qx::db::Value(kol * cena)}});
    }
    // The register of section 10's revisions, and revision 1's counting
    // sheet opened from it.
    TfrmRevision* openRegister() {
        TAskSectionChoice c;
        c.IdTypeOper = 1;
        c.IdSection = 10;
        return OpenRevisionRegister(*shop, 306, 0, c);
    }
    TfrmRevisionLabel* openSheetOfRevision1() {
        TfrmRevision* w = openRegister();
        // The register has to stand on revision 1 before the sheet is opened from it. A null
        // result means that the register did not open or does not list the revision, so callers
        // check it.
        if (!w || !w->qRevision.locate("ID", qx::db::Value(1))) return nullptr;
        return OpenRevisionSheet(*w, false);
    }
    // Another workstation's scanner counting Kol into revision 1's row Id:
    // under the revision's lock, added to the row.
    void scanOnAnotherWorkstation(int Id, double Kol) {
        SecondWorkstation other(*conn);
        other.connection.StartGlobalTransaction();
        TcsViewQuery q;
        q.SetSQLConnection(&other.connection);
        // Status is written to itself: no value changes, but the update holds the revision's row
        // until the commit, which is what makes the count wait its turn with other writers.
        q.SetSQL("UPDATE Revision SET Status = Status WHERE Id = 1 AND Status = 0");
        q.ExecSQL();
        // The sum adds Kol to the KolReal from before the statement: with 7 in the row, a price of
        // 10 and Kol 2, the row ends with 9 and 90.
        q.SetSQL("UPDATE Revision_R SET InputKol = InputKol + :Kol, KolReal = KolReal + :Kol, "
                 "SummaReal = (KolReal + :Kol) * CenaReal WHERE Id = :Id");
        q.ParamByName("Kol") = Kol;
        q.ParamByName("Id") = Id;
        q.ExecSQL();
        other.connection.CommitGlobalTransaction();
    }
    static int64_t count(const std::string& sql, const TSqlParamValues& params = {}) {
        return value(sql, params).asInt64();
    }
};
