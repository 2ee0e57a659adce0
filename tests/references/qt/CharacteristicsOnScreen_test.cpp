// The characteristics of a record shown through the Qt presenter on the
// offscreen platform: values typed into the vertical grid key by key, row by
// row, are the values saved.

#include "references/Characteristics.h"

#include "references/CharacteristicsFixture.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtPresenter.h"

#include <QTreeWidget>

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

#include "support/KeyStrokes.h"

using namespace qx::ui;
using namespace qx::ui::test;

namespace {

class CharacteristicsOnScreen : public CharacteristicsFixture {};

// The test follows one value along its whole way: keys reach the Qt widget, the editors of the
// grid hold them, the tree shows them, and SaveValues writes them to PROPERTYVALUES, where SQL
// reads them back.
TEST_F(CharacteristicsOnScreen, ValuesTypedIntoTheGridKeyByKeyAreSaved) {
    auto presenter = std::make_unique<qt::QtPresenter>();
    auto form = std::make_unique<Form>();
    form->setBounds(0, 0, 600, 420);
    auto* f = form->make<TfrmProperties>("P_PROPS");
    f->setParent(form.get());
    f->setAlign(Align::Client);
    f->TableName = "LABEL";
    f->BuildRows();
    f->ClearValues();
    f->SetRecordId(7);
    f->LoadValues();
    form->show();
    // Keys are meant for the control with the focus, so the grid must be the active control before
    // typing starts; otherwise the later checks would say nothing about the grid.
    f->grid->setFocus();
    ASSERT_EQ(form->activeControl(), f->grid);

    const KeyStroke down = stroke(Qt::Key_Down, vk::Down);
    const KeyStroke right = stroke(Qt::Key_Right, vk::Right);
    const KeyStroke back = stroke(Qt::Key_Backspace, vk::Back);
    // Unlike the arrows, the space carries its text as well as its key code.
    const KeyStroke space = stroke(Qt::Key_Space, vk::Space, Qt::NoModifier, " ");
    // Артикул, Длина, Вес, Код размера, Дата выпуска, Поступление, Хрупкое,
    // Описание, Цвет, Материалы, Сорт, Упаковка.
    strokeOnScreen(*presenter, *form,
                   typed("AB-12") + back + down + typed("12x") + down + typed("2,5") + down + down +
                       typed("05.03.2026") + down + down + space + down + down + right + down + right + space + down +
                       right + right + down + right + typed(QString::fromUtf8("ящик")));
    // The backspace takes the 2 off "AB-12". Below, the letter of "12x" does not get into the
    // whole number, and the comma typed in "2,5" is held as a point.
    EXPECT_EQ(f->RowOf(100)->editors[0].value, "AB-1");
    EXPECT_EQ(f->RowOf(101)->editors[0].value, "12");
    EXPECT_EQ(f->RowOf(102)->editors[0].value, "2.5");
    // This row keeps its text in the second editor, which is why a Right stroke precedes the
    // typing.
    EXPECT_EQ(f->RowOf(110)->editors[1].value, "ящик");

    // The tree on screen shows the typed values beside the captions.
    auto* tree = qobject_cast<QTreeWidget*>(presenter->widgetOf(*f->grid));
    ASSERT_TRUE(tree);
    const QList<QTreeWidgetItem*> found = tree->findItems(QString::fromUtf8("Вес"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front()->text(1), QStringLiteral("2.5"));

    f->SaveValues();
    // The text is cut from the first colon on, so only the value is compared and not what stands
    // before it.
    EXPECT_EQ(rowsOf(100, "VALUECHAR").substr(rowsOf(100, "VALUECHAR").find(':')), ":AB-1");
    EXPECT_EQ(value("SELECT ValueInt FROM PROPERTYVALUES WHERE IdProperty = 101").asInt64(), 12);
    // Scaled by four decimals, 2.5 reads as 25000.
    EXPECT_EQ(value("SELECT ValueNum FROM PROPERTYVALUES WHERE IdProperty = 102").asScaled4(), 25000);
    // Day, month and year are packed into one number, which spares a comparison of date texts: 5 *
    // 1000000 + 3 * 10000 + 2026 = 5032026.
    EXPECT_EQ(value("SELECT EXTRACT(DAY FROM ValueDate) * 1000000 + EXTRACT(MONTH FROM ValueDate) * 10000 + "
                    "EXTRACT(YEAR FROM ValueDate) FROM PROPERTYVALUES WHERE IdProperty = 103")
                  .asInt64(),
              5032026);
    EXPECT_EQ(value("SELECT ValueInt FROM PROPERTYVALUES WHERE IdProperty = 105").asInt64(), 1);
    EXPECT_EQ(value("SELECT ValueEnum FROM PROPERTYVALUES WHERE IdProperty = 107").asInt64(), 1);
    EXPECT_EQ(value("SELECT ValueEnum FROM PROPERTYVALUES WHERE IdProperty = 108").asInt64(), 4);
    EXPECT_EQ(value("SELECT ValueEnum FROM PROPERTYVALUES WHERE IdProperty = 109").asInt64(), 7);
    EXPECT_EQ(value("SELECT ValueChar FROM PROPERTYVALUES WHERE IdProperty = 110").asString(), "ящик");
    // Properties 100 to 103, 105 and 107 to 110 make nine rows; the three rows passed over with
    // Down alone add none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PROPERTYVALUES"), 9);

    QPixmap shot = presenter->grab(*form);
    ASSERT_FALSE(shot.isNull());
    const std::filesystem::path file = std::filesystem::path(QX_SCREENSHOT_DIR) / "references_characteristics.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(file.string()), "PNG"));

    // The presenter is released last, after the form that it shows.
    form->close();
    form.reset();
    app().reset();
    presenter.reset();
}

} // namespace
