#include "platform/ui/qt/QtPresenter.h"

#include "platform/ui/qt/QtGrid.h"

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

#include <filesystem>
#include <gtest/gtest.h>

#include "support/QtTestEnvironment.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("platform_ui_qt_tests"));

// A small goods card: an edit, a combo box, a grid over a dataset, OK and Cancel.
struct Screen : ::testing::Test {
    std::unique_ptr<qt::QtPresenter> presenter;
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    Edit* name = nullptr;
    ComboBox* kind = nullptr;
    DataGrid* grid = nullptr;
    Button *ok = nullptr, *cancel = nullptr;

    void SetUp() override {
        app().reset();
        presenter = std::make_unique<qt::QtPresenter>();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("NAME", db::FieldType::String, 40);
        ds.addFieldDef("KOL", db::FieldType::Float);
        ds.addFieldDef("SUMMA", db::FieldType::Currency);
        ds.createDataSet();
        ds.appendRecord({1, "Молоко «Весёлый молочник» 3,2%", 2.0, db::Decimal::fromScaled4(1820000)});
        ds.appendRecord({2, "Хлеб ржаной", 1.0, db::Decimal::fromScaled4(305000)});
        ds.appendRecord({3, "Масло сливочное", 3.0, db::Decimal::fromScaled4(3603700)});
        ds["SUMMA"].setDisplayFormat("0.00");
        ds.first();

        form = app().createForm<Form>("frmGoods");
        form->setCaption("Карточка товара");
        form->setClientSize(520, 330);
        form->setKeyPreview(true);
        auto* lblName = form->add<Label>("lblName");
        lblName->setCaption("Наименование:");
        lblName->setBounds(12, 16, 110, 20);
        name = form->add<Edit>("edName");
        name->setBounds(130, 12, 370, 24);
        name->setText("Сметана 20%");
        auto* lblKind = form->add<Label>("lblKind");
        lblKind->setCaption("Вид:");
        lblKind->setBounds(12, 50, 110, 20);
        kind = form->add<ComboBox>("cbKind");
        kind->setStyle(ComboBox::Style::DropDownList);
        kind->setItems({"Товар", "Услуга", "Тара"});
        kind->setItemIndex(0);
        kind->setBounds(130, 46, 200, 24);
        grid = form->add<DataGrid>("grdRows");
        grid->setBounds(12, 84, 496, 170);
        grid->setDataSource(&src);
        grid->addColumn("NAME", "Наименование", 250);
        grid->addColumn("KOL", "Кол-во", 80);
        grid->addColumn("SUMMA", "Сумма", 110)->setFooterKind(FooterKind::Sum);
        grid->column(0)->setFooterKind(FooterKind::Count);
        grid->column(0)->setFooterFormat("Записей: ");
        grid->setShowFooter(true);
        ok = form->add<Button>("BtnOk1");
        ok->setCaption("Ok");
        ok->setModalResult(mr::Ok);
        ok->setBounds(300, 270, 96, 32);
        cancel = form->add<Button>("BtnCancel1");
        cancel->setCaption("Отмена");
        cancel->setModalResult(mr::Cancel);
        cancel->setBounds(408, 270, 96, 32);
    }
    void TearDown() override {
        app().reset();
        presenter.reset();
    }
};

} // namespace

TEST_F(Screen, ShowsTheFormWithItsControlsAndSavesAScreenshot) {
    form->show();
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*name));
    auto* cb = qobject_cast<QComboBox*>(presenter->widgetOf(*kind));
    QTableView* tv = qt::gridBandView(presenter->widgetOf(*grid), 1);
    ASSERT_TRUE(le && cb && tv);
    EXPECT_EQ(le->text(), QString("Сметана 20%"));
    EXPECT_EQ(cb->currentText(), QString("Товар"));
    EXPECT_EQ(tv->model()->rowCount(), 3);
    EXPECT_EQ(tv->model()->data(tv->model()->index(2, 0)).toString(), QString("Масло сливочное"));
    EXPECT_EQ(tv->model()->headerData(0, Qt::Horizontal).toString(), QString("Наименование"));

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "ui_form_screenshot.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
}

TEST_F(Screen, ModelChangesReachTheWidgetsAndTypingReachesTheModel) {
    form->show();
    auto* le = qobject_cast<QLineEdit*>(presenter->widgetOf(*name));
    name->setText("Кефир");
    EXPECT_EQ(le->text(), QString("Кефир"));
    name->setFocus();  // selects the text, in the widget too: typing replaces it
    EXPECT_EQ(le->selectedText(), QString("Кефир"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
    QCoreApplication::sendEvent(le, &press);
    QKeyEvent press2(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
    QCoreApplication::sendEvent(le, &press2);
    EXPECT_EQ(name->text(), "12");
    // Tab is the model's: the focus moves in the tab order.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(le, &tab);
    EXPECT_EQ(form->activeControl(), kind);
    // Disabling in the model disables the widget.
    ok->setEnabled(false);
    EXPECT_FALSE(presenter->widgetOf(*ok)->isEnabled());
}

TEST_F(Screen, TheGridFollowsTheDatasetCursor) {
    form->show();
    QTableView* tv = qt::gridBandView(presenter->widgetOf(*grid), 1);
    QTableView* indicator = qt::gridBandView(presenter->widgetOf(*grid), 0);
    ds.next();
    EXPECT_EQ(indicator->model()->headerData(1, Qt::Vertical).toString(), QString("▶"));
    ds.appendRecord({4, "Соль", 1.0, db::Decimal::fromScaled4(150000)});
    EXPECT_EQ(tv->model()->rowCount(), 4);
    EXPECT_EQ(indicator->model()->headerData(3, Qt::Vertical).toString(), QString("▶"));
    QPoint at = tv->visualRect(tv->model()->index(0, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, tv->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tv->viewport(), &press);
    EXPECT_EQ(ds["ID"].asInteger(), 1);
}

TEST_F(Screen, AModalFormRunsANestedLoopUntilAButtonGivesItsResult) {
    app().post([this] { qobject_cast<QPushButton*>(presenter->widgetOf(*ok))->click(); });
    EXPECT_EQ(form->showModal(), mr::Ok);
    EXPECT_FALSE(presenter->widgetOf(*form)->isVisible());
}

TEST_F(Screen, AMessageBoxOnScreenReturnsThePressedButton) {
    MessageBoxRequest r;
    r.caption = "Внимание!";
    r.text = "Сохранить изменения?";
    r.buttons = {{"Да", 1, false}, {"Нет", 2, false}, {"Отмена", 3, true}};
    app().post([this] {
        for (Form* f : app().openForms())
            if (f->name() == "MessageBox")
                if (auto* b = f->find<Button>("B_2")) b->click();
    });
    EXPECT_EQ(app().messageBox(r), 2);
}

TEST_F(Screen, TheMainMenuIsAMenuBarOverTheControls) {
    auto* mm = form->make<MainMenu>("mmMain");
    int refreshed = 0;
    mm->add("Файл")->add("Обновить", textToShortCut("F11"), [&](Component*) { ++refreshed; });
    form->setMenu(mm);
    form->show();
    QWidget* w = presenter->widgetOf(*form);
    auto* bar = w->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), QString("Файл"));
    bar->actions()[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(refreshed, 1);
    // The controls keep their places below the bar.
    EXPECT_EQ(presenter->widgetOf(*name)->geometry().top(), 12);
}

TEST_F(Screen, OpeningTheListOnScreenIsSeenByTheModel) {
    form->show();
    auto* cb = qobject_cast<QComboBox*>(presenter->widgetOf(*kind));
    cb->showPopup();
    EXPECT_TRUE(kind->droppedDown());
    cb->hidePopup();
    EXPECT_FALSE(kind->droppedDown());
}
