// Counting an open document's rows by scanner from the document form: the
// menu item reaches the scanning form this folder installs, and what was
// counted there comes back into the form's rows.

#include "documents/DocFormFixture.h"
#include "core/data/Module.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/FrmDoc.h"
#include "documents/csDocument.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "support/TempDir.h"
#include "warehouse/ShopScannerAccept.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

class ScannerAcceptFormTest : public DocFormFixture {
protected:
    void SetUp() override {
        DocFormFixture::SetUp();
        exec("UPDATE Label SET BarCode = '4610000000019' WHERE Id = 100");
        exec("UPDATE OR INSERT INTO Label (Id, Code, FullName, Status, BarCode) VALUES (101, '2', 'Шампунь', 0, "
             "'4610000000026') MATCHING (Id)");
        installWindowHooks({"documents_forms", "warehouse"});
    }
    void TearDown() override {
        exec("UPDATE Label SET BarCode = NULL WHERE Id IN (100, 101)");
        exec("UPDATE Moves SET IdShop = NULL WHERE Id = 1");
        DocFormFixture::TearDown();
    }
};

// Three scans of the row's goods (two in the document) and two of goods the
// document lacks: the row takes 3, the other goods come as a new row of 2,
// in the order the form keeps; with adding refused the other goods stay out.
TEST_F(ScannerAcceptFormTest, ScannedCountsAndScannedGoodsReachTheFormsRows) {
    for (const bool canAdd : {true, false}) {
        SCOPED_TRACE(canAdd);
        exec("DELETE FROM Doc");
        exec("DELETE FROM Main");
        settings.ReadBool("ДОКУМЕНТ", "CANADDGOODSSCANERACCEPT", false, "добавлять позиции");
        ASSERT_TRUE(settings.WriteValue("ДОКУМЕНТ", "CANADDGOODSSCANERACCEPT", canAdd ? "Да" : "Нет",
                                        "добавлять позиции"));
        addDoc(42, 1);
        exec("UPDATE Moves SET IdShop = 3 WHERE Id = 1");
        // The program's rows take their ids from the generator, above those written here.
        exec("SET GENERATOR DOC TO 1000");
        TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
        ASSERT_NE(w, nullptr);
        w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
        std::vector<std::string> said;
        app().responder().whenShown("frmScannerAccept").action([&](Form& form) {
            auto& s = dynamic_cast<TfrmScannerAccept&>(form);
            // Goods added here are priced by the document's price group.
            EXPECT_EQ(s.IdShop, 3);
            s.btnIsAutoBarcode->setDown(true);
            app().setActiveForm(&s);
            for (const char* code : {"4610000000019", "4610000000019", "4610000000019", "4610000000026",
                                     "4610000000026"}) {
                std::string c = code;
                s.BarCodeEvent(c);
            }
            said = boxes;
            s.BtnOk1->click();
        });
        bool accepted = false;
        std::string rows;
        app().responder().whenShown("frmDoc").action([&](Form& form) {
            auto& f = dynamic_cast<TfrmDoc&>(form);
            ASSERT_TRUE(f.itemScannerAccept->visible());
            ASSERT_TRUE(f.itemScannerAccept->enabled());
            accepted = f.itemScannerAcceptClick();
            qx::db::LocalDatabase& l = f.Document->LocalTable()->database();
            std::unique_ptr<qx::db::RowCursor> c = l.openCursor(
                "SELECT IdLabel, kol FROM \"" + f.Document->LocalTableName + "\" ORDER BY nRow", qx::db::Params());
            std::vector<qx::db::Value> r;
            while (c->fetch(r))
                rows += std::to_string(r[0].asInt64()) + ":" + std::to_string(int(r[1].asNumber())) + " ";
        }).result(mr::Cancel);
        boxes.clear();
        w->Commands->OnBtnEditClick();
        EXPECT_TRUE(accepted);
        EXPECT_EQ(rows, canAdd ? "100:3 101:2 " : "100:3 ");
        if (!canAdd) {
            EXPECT_NE(std::find(said.begin(), said.end(), "Штрих-код <4610000000026> не найден"), said.end());
        }
        w->free();
    }
}

} // namespace
