// The supplier-order worksheet: it frees itself when closed (the script's
// reference then reads nil and Free does nothing), the columns a user moved
// come back in the next one he opens, and its layout items are captioned,
// hidden and shown by scripts.

#include "script/host/ScriptDialogFormFixture.h"

#include "core/data/GridProfile.h"
#include "platform/ui/Form.h"
#include "ui/grids/GridSettingStore.h"
#include "ui/grids/qxDbGrid.h"

namespace {

using namespace qx::ui;

class OrderToSupplierFormTest : public ScriptDialogFormFixture {
protected:
    void SetUp() override {
        ScriptDialogFormFixture::SetUp();
        exec("delete from UsersGridSetting");
        GridUserId = 7;
        GridProfileUserId = 0;
    }
    void TearDown() override {
        GridUserId = 0;
        ScriptDialogFormFixture::TearDown();
    }
    static std::string firstColumns(const Form& f) {
        const auto* grid = f.find<TqxDBGrid>("grid");
        std::string out;
        for (int pos = 0; pos < 3; ++pos)
            if (const GridColumn* c = grid->ColumnByPos(pos)) out += (out.empty() ? "" : ",") + c->fieldName();
        return out;
    }
};

const char* const kOpenCloseFree =
    "var F: TcsOrderToSupplierForm; r: String;\n"
    "begin F := TcsOrderToSupplierForm.Create(Application);\n"
    "  r := F.Caption + ';' + IntToStr(F.ShowModal) + ';';\n"
    "  Application.ProcessMessages;\n"
    "  if F = nil then r := r + 'nil;';\n"
    "  F.Free; r := r + 'freed'; end.";

TEST_F(OrderToSupplierFormTest, ClosedItFreesItselfAndAScriptsFreeAfterwardsDoesNothing) {
    app().responder().whenShown("*").result(mr::Ok);
    EXPECT_EQ(run(kOpenCloseFree), "Формирование заказа поставщику;1;nil;freed");
    for (Form* f : app().forms()) EXPECT_NE(f->className(), "TcsOrderToSupplierForm");
}

TEST_F(OrderToSupplierFormTest, ColumnsTheUserMovedComeBackInTheNextOneHeOpens) {
    std::string designed, reopened, otherUser;
    app().responder().whenShown("*").action([&](Form& f) {
        designed = firstColumns(f);
        // The user drags the title "Остаток" to the front.
        f.find<TqxDBGrid>("grid")->ColumnByField("koltek")->setPositionInBand(0);
    }).result(mr::Ok);
    EXPECT_EQ(run(kOpenCloseFree), "Формирование заказа поставщику;1;nil;freed");
    app().responder().whenShown("*").action([&](Form& f) { reopened = firstColumns(f); }).result(mr::Cancel);
    run(kOpenCloseFree);
    GridUserId = 8;
    app().responder().whenShown("*").action([&](Form& f) { otherUser = firstColumns(f); }).result(mr::Cancel);
    run(kOpenCloseFree);
    EXPECT_EQ(designed, "NameSupplier,labelcode,labelname");
    EXPECT_EQ(reopened, "koltek,NameSupplier,labelcode");
    EXPECT_EQ(otherUser, designed);
}

TEST_F(OrderToSupplierFormTest, ADamagedStoredLayoutOpensTheWorksheetWithItsDesignedColumns) {
    exec("insert into UsersGridSetting (IdUser, FormName, GridName, SETTINGS) values (7, 'CSORDERTOSUPPLIERFORM', 'GRID', :S)",
         {{"S", qx::db::Value::blob("<?xml version=\"1.0\"?><UserSettings><Columns><Column")}});
    std::string shown;
    app().responder().whenShown("*").action([&](Form& f) { shown = firstColumns(f); }).result(mr::Ok);
    EXPECT_EQ(run(kOpenCloseFree), "Формирование заказа поставщику;1;nil;freed");
    EXPECT_EQ(shown, "NameSupplier,labelcode,labelname");
}

TEST_F(OrderToSupplierFormTest, ScriptsCaptionHideAndShowItsLayoutItems) {
    EXPECT_EQ(run("var F: TcsOrderToSupplierForm; r: String;\n"
                  "begin F := TcsOrderToSupplierForm.Create(Application);\n"
                  "  F.layDat1.Caption := 'Анализ с:'; F.layKoef.Visible := False;\n"
                  "  r := F.layDat1.Caption + ' ' + F.layDat2.Caption + ' ' + F.edtDat1.Parent.Name;\n"
                  "  if not F.layKoef.Visible then r := r + ' hidden';\n"
                  "  F.layKoef.Visible := True; if F.layKoef.Visible then r := r + ' shown';\n"
                  "  if F.laySupplierPeriod = nil then r := r + ' noperiod';\n"
                  "  r := r + ' ' + F.btnMakedoc.Caption;\n"
                  "  F.Free; end."),
              "Анализ с: по (включ): layDat1 hidden shown noperiod Сформировать документы");
}

} // namespace
