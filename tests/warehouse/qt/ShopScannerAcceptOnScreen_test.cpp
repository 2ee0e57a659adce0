// The scanning form on screen through the Qt presenter (offscreen
// platform): a bar code typed key by key into the search box shows its row,
// and leaving the box with auto-input counts it.

#include "warehouse/ShopScannerAccept.h"

#include "platform/ui/Application.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "ui/grids/qxDbGrid.h"
#include "warehouse/WarehouseFixture.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace qx::ui;

namespace {

class ScannerAcceptOnScreen : public WarehouseFixture {
protected:
    void SetUp() override {
        WarehouseFixture::SetUp();
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        WarehouseFixture::TearDown();
    }
    static TScanRow onScreenRow(int Id, const char* Code, double ByDoc) {
        TScanRow r;
        r.Id = r.IdLabel = Id;
        r.Code = Code;
        r.BarCode = std::string("46") + Code;
        r.Name = Code;
        r.KolByDoc = ByDoc;
        return r;
    }
    std::unique_ptr<qt::QtPresenter> presenter;
};

TEST_F(ScannerAcceptOnScreen, ACodeTypedIntoTheSearchBoxIsCountedWhenTheBoxIsLeft) {
    auto* s = app().createForm<TfrmScannerAccept>("frmScannerAccept");
    s->Shop = shop.get();
    s->Table.Rows = {onScreenRow(1, "A1", 2), onScreenRow(2, "B2", 1)};
    s->SetStartSearchField();
    s->ShowAll();
    s->btnIsAutoBarcode->setDown(true);
    std::string typed;
    size_t shown = 0;
    bool onScreen = false;
    app().post([&] {
        onScreen = presenter->widgetOf(*s) != nullptr;
        s->edSearch->setFocus();
        test::strokeOnScreen(*presenter, *s, test::typed(QString::fromUtf8("46b2")));
        typed = s->edSearch->text();
        shown = s->Shown.size();
        // Leaving the box for the grid counts the row found.
        s->grd->setFocus();
        QTest::qWait(50);
        s->setModalResult(mr::Cancel);
    });
    s->showModal();
    EXPECT_TRUE(onScreen);
    EXPECT_EQ(typed, "46B2");
    EXPECT_EQ(shown, 1u);
    EXPECT_DOUBLE_EQ(s->Table.Rows[1].Kol, 1);
    EXPECT_DOUBLE_EQ(s->Table.Rows[0].Kol, 0);
    EXPECT_EQ(s->edSearch->text(), "");
    s->setName("");
    s->release();
}

} // namespace
