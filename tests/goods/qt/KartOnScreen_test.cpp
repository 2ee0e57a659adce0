// The card index on screen through the Qt presenter (offscreen platform):
// a search typed key by key (also under a goods category's longer start), a
// scanned code, the "Остатки" button, the movements panel made at its first
// showing, and a picture of the window.

#include "goods/GoodsFixture.h"
#include "goods/GoodsInfoMoves.h"
#include "goods/Kart.h"
#include "equipment/csScaner.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/qt/QtPresenter.h"
#include "support/KeyStrokes.h"
#include "support/TempDir.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QtTest/QTest>

#include <filesystem>
#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

class KartOnScreen : public GoodsFixture {
protected:
    static void SetUpTestSuite() {
        GoodsFixture::SetUpTestSuite();
        for (const char* sql : {
                 "INSERT INTO Type_oper (Id, Name, Has_Row, IdShop, IdShopCena, Status, Type_Spr) "
                 "VALUES (20, 'Склады', 1, 3, 3, 0, 200)",
                 "INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (201, 200, '01', 'Основной', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed, Status) "
                 "VALUES (1, '100', 'Молоко', 'МОЛОКО', '4600001', 'л', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed, Status) "
                 "VALUES (2, '200', 'Масло', 'МАСЛО', '4600002', 'кг', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed, Status) "
                 "VALUES (3, '300', 'Кефир', 'КЕФИР', '4600003', 'л', 0)",
                 "INSERT INTO Label (Id, Code, FullName, FullName_IND, BarCode, Ed, Status) "
                 "VALUES (4, '400', 'Кекс', 'КЕКС', '4600004', 'шт', 0)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (1, 1, 201, 12)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (2, 2, 201, 0)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (3, 3, 201, 4)",
                 "INSERT INTO Kart (Id, IdLabel, IdSection, KolTek) VALUES (4, 4, 201, 0)",
             })
            EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    }
    void SetUp() override {
        GoodsFixture::SetUp();
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        user.Rights.SetText("3=,30101,\r\n304=,1,\r\n30101=,3,24,");
        equipment.Scaner->SetPresent(true);
        shop->Devices = &equipment;
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
        shop->Devices = nullptr;
        GoodsFixture::TearDown();
    }
    std::vector<int> rows() {
        std::vector<int> out;
        TcsQuery& q = kart->Kart.Query();
        auto bm = q.bookmark();
        for (q.first(); !q.eof(); q.next()) out.push_back(q.fieldByName("KART_IDLABEL").asInteger());
        if (!bm.empty()) q.gotoBookmark(bm);
        return out;
    }
    void open() {
        kart = ShowKartFormForSection(*shop, 20, 30101, 201);
        ASSERT_NE(kart, nullptr);
        kart->FormLayout->ProfilePath = dir.path().string();
        kart->setWindowState(WindowState::Normal);
        kart->setBounds(0, 0, 1000, 600);
        QApplication::processEvents();
        presenter->widgetOf(*kart)->activateWindow();
        kart->activate();
        QApplication::processEvents();
    }

    qx::test::TempDir dir;
    TcsEquipment equipment;
    std::unique_ptr<qt::QtPresenter> presenter;
    TfrmKart* kart = nullptr;
};

TEST_F(KartOnScreen, TypingKeyByKeyMovesToTheItem) {
    open();
    ASSERT_EQ(rows(), (std::vector<int>{4, 3, 2, 1}));
    // The keys go to the grid, which hands them to the search edit.
    kart->grdKart->setFocus();
    QApplication::processEvents();
    qx::ui::test::strokeOnScreen(*presenter, *kart, qx::ui::test::typed(QStringLiteral("кеф")));
    EXPECT_EQ(kart->edtIncrementalSearch->text(), "КЕФ");
    // The search runs a moment after the last key.
    QTest::qWait(500);
    QApplication::processEvents();
    EXPECT_EQ(rows(), (std::vector<int>{3}));
    EXPECT_EQ(kart->CurrentIdLabel(), 3);
    EXPECT_NE(kart->caption().find("Контекстный фильтр по Наименованию"), std::string::npos) << kart->caption();
}

TEST_F(KartOnScreen, ASectionsGoodsCategoryFilterStartsAtItsOwnLength) {
    for (const char* sql : {"INSERT INTO LabelCategory (Id, Name, Status, NStartSearch, NLocalSearch) "
                            "VALUES (7, 'Молочные', 0, 4, 1)",
                            "UPDATE CommonSpr SET LabelCategories = '7' WHERE Id = 201",
                            "UPDATE Label SET IdCategory = 7 WHERE Id BETWEEN 1 AND 4"})
        ASSERT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
    open();
    kart->grdKart->setFocus();
    QApplication::processEvents();
    // Three letters are short of the category's start: the list waits for one more.
    qx::ui::test::strokeOnScreen(*presenter, *kart, qx::ui::test::typed(QStringLiteral("кеф")));
    QTest::qWait(500);
    QApplication::processEvents();
    EXPECT_EQ(kart->edtIncrementalSearch->text(), "КЕФ");
    EXPECT_EQ(rows(), std::vector<int>{});
    EXPECT_EQ(kart->edtIncrementalSearch->HintText(), "Введите еще 1 символ");
    // The fourth narrows it.
    qx::ui::test::strokeOnScreen(*presenter, *kart, qx::ui::test::typed(QStringLiteral("и")));
    QTest::qWait(500);
    QApplication::processEvents();
    EXPECT_EQ(kart->edtIncrementalSearch->text(), "КЕФИ");
    EXPECT_EQ(rows(), (std::vector<int>{3}));
    kart->close();
    for (const char* sql : {"UPDATE CommonSpr SET LabelCategories = NULL WHERE Id = 201",
                            "UPDATE Label SET IdCategory = NULL WHERE Id BETWEEN 1 AND 4",
                            "DELETE FROM LabelCategory WHERE Id = 7"})
        EXPECT_TRUE(CommonQuery(MainConnectionName, sql)) << sql;
}

TEST_F(KartOnScreen, AScannedCodeSelectsItsItemAndOnlyStockNarrowsTheList) {
    open();
    equipment.Scaner->DeliverBarCode("4600002");
    QApplication::processEvents();
    EXPECT_EQ(rows(), (std::vector<int>{2}));
    EXPECT_EQ(kart->CurrentIdLabel(), 2);
    kart->edtIncrementalSearch->setText("");
    kart->edtIncrementalSearchAfterChange(kart->edtIncrementalSearch);
    auto* button = qobject_cast<QAbstractButton*>(presenter->widgetOf(*kart->btnShowOnlyOstatki));
    ASSERT_NE(button, nullptr);
    button->click();
    QApplication::processEvents();
    EXPECT_TRUE(kart->btnShowOnlyOstatki->down());
    EXPECT_EQ(rows(), (std::vector<int>{1, 3}));

    // The movements panel docks beside the list, its frame made as it first shows.
    EXPECT_EQ(kart->frmMovesKart, nullptr);
    auto* moves = qobject_cast<QAbstractButton*>(presenter->widgetOf(*kart->btnMoves));
    ASSERT_NE(moves, nullptr);
    moves->click();
    QApplication::processEvents();
    EXPECT_TRUE(kart->pnlMoves->visible());
    ASSERT_NE(kart->frmMovesKart, nullptr);
    ASSERT_NE(presenter->widgetOf(*kart->frmMovesKart), nullptr);
    EXPECT_TRUE(presenter->widgetOf(*kart->frmMovesKart)->isVisible());
    EXPECT_TRUE(kart->DockSiteRight->visible());
    QPixmap shot = presenter->grab(*kart);
    ASSERT_FALSE(shot.isNull());
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "goods_kart_screenshot.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
}

} // namespace
