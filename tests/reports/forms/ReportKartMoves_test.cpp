// "Движение товара по карточке" from its menu command: the presets, the
// variables of OK, and report 21 over the shipped template.

#include "reports/forms/ReportKartMoves.h"

#include "goods/ShopLabelPanelCode.h"
#include "platform/ui/HelpContext.h"
#include "goods/ShopSprPanelCode.h"
#include "reports/forms/ReportDialogsFixture.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"

namespace {

using namespace qx::ui;

// The section command is run twice on purpose. The second run must leave one visible form of this
// class and hand back the same pointer, so a reused dialog passes and a second instance fails.
TEST_F(ReportDialogsTest, KartMovesOpensModelessWithItsHelpAndTheSameCommandFocusesIt) {
    openSection(332);
    auto* d = dialog<TfrmReportKartMoves>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name(), "frmReportKartMoves");
    EXPECT_EQ(d->caption(), "Движение товара по карточке");
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(helpContext(*d), 332);
    openSection(332);
    int shown = 0;
    // The && binds tighter than ?:, so a form adds 1 when it is of this class and visible, and 0
    // otherwise. A hidden instance does not count.
    for (Form* f : app().forms()) shown += dynamic_cast<TfrmReportKartMoves*>(f) && f->visible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialog<TfrmReportKartMoves>(), d);
    // Cancel closes it; the next command makes a new one.
    d->BtnCancel1->click();
    // Pending messages are run before the lookup, so a form whose closing is finished through the
    // message queue is gone by the time it is searched for.
    app().processMessages();
    EXPECT_FALSE(dialog<TfrmReportKartMoves>());
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(ReportDialogsTest, KartMovesPresetsItsControlsFromTheReportVariables) {
    // The names are spelled in mixed case here (DAT1, dat2, IDSECTION) and differently in the
    // other tests (dat1, IdSection). The presets arrive only if the lookup ignores case.
    ReportVariables().Set("DAT1", Variant("01.03.2026"));
    ReportVariables().Set("dat2", Variant("15.03.2026"));
    ReportVariables().Set("IdTypeOper", Variant(10));
    // Section 102 is not the default one. Without variables the dialog starts on 101, so reading
    // 102 back shows that the variable won.
    ReportVariables().Set("IDSECTION", Variant(102));
    ReportVariables().Set("IdLabel", Variant(5));
    openSection(332);
    auto* d = dialog<TfrmReportKartMoves>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->dtp1->text(), "01.03.2026");
    EXPECT_EQ(d->dtp2->text(), "15.03.2026");
    EXPECT_EQ(d->IdTypeOper(), 10);
    EXPECT_EQ(d->pnlSection->IdValue(), 102);
    EXPECT_EQ(d->pnlLabel->IdValue(), 5);
    EXPECT_EQ(d->pnlSection->caption(), "Магазин");
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(ReportDialogsTest, KartMovesWithoutVariablesStartsOnTheFirstObjectAndItsDefaultSection) {
    openSection(332);
    auto* d = dialog<TfrmReportKartMoves>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->IdTypeOper(), 10);
    EXPECT_EQ(d->pnlSection->IdValue(), 101);
    // The object and the section have defaults but the card has none, so the focus waits in the
    // card's code field.
    EXPECT_EQ(d->activeControl(), d->pnlLabel->CodeEdit());
}

TEST_F(ReportDialogsTest, KartMovesOkWritesTheVariablesAndPreviewsTheMovementOfTheCard) {
    openSection(332);
    auto* d = dialog<TfrmReportKartMoves>();
    ASSERT_TRUE(d);
    // The code typed by the user and the record's id are different numbers: code 1 finds the card
    // whose id is 5, and the id is what lands in IdLabel below.
    d->pnlLabel->SetCodeText("1");
    d->dtp1->setText("01.03.2026");
    d->dtp2->setText("15.03.2026");
    d->BtnOk1->click();
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(variable("IdLabel"), "5");
    EXPECT_EQ(variable("IdTypeOper"), "10");
    EXPECT_EQ(variable("IdSection"), "101");
    EXPECT_EQ(variable("NameSection"), "Основной склад");
    EXPECT_EQ(variable("IdShop"), "7");
    EXPECT_EQ(variable("dat1"), "01.03.2026");
    EXPECT_EQ(variable("dat2"), "15.03.2026");
    // The dialog stays open for the next run.
    EXPECT_EQ(dialog<TfrmReportKartMoves>(), d);
    const auto shown = previews();
    // This has to be an ASSERT, because shown[0] is read next and an empty list would be indexed
    // out of range.
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = compact(shown[0]->Prepared().PageText(0));
    EXPECT_NE(text.find("Движение товара по карточке"), std::string::npos) << text;
    EXPECT_NE(text.find("Товар: Молоко 1 л"), std::string::npos) << text;
    EXPECT_NE(text.find("Секция/ склад: Основной склад"), std::string::npos) << text;
    // Opening 0, the receipt of 10 for 500.00, closing 10 (the later
    // shipment, the draft and the order are not in it).
    EXPECT_NE(text.find("Остаток на начало|0|"), std::string::npos) << text;
    EXPECT_NE(text.find("|10.03.2026|Приход товара № ПН-17|10|500.00|"), std::string::npos) << text;
    EXPECT_NE(text.find("|Остаток на конец|10|"), std::string::npos) << text;
    // The last three checks are reversed: npos is the wanted result, meaning the text is absent
    // from the page.
    EXPECT_EQ(text.find("Р-1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Черновик"), std::string::npos) << text;
    EXPECT_EQ(text.find("Заказ"), std::string::npos) << text;
}

TEST_F(ReportDialogsTest, KartMovesOverBothDocumentsGivesTheShipmentAndTheCurrentStock) {
    // The period starts the day after the receipt of 10.03, so those 10 pieces become the opening
    // stock. The shipment of 3 on 20.03 falls inside it, and the closing stock is 10 - 3 = 7.
    ReportVariables().Set("DAT1", Variant("11.03.2026"));
    ReportVariables().Set("DAT2", Variant("31.03.2026"));
    ReportVariables().Set("IDLABEL", Variant(5));
    openSection(332);
    auto* d = dialog<TfrmReportKartMoves>();
    ASSERT_TRUE(d);
    d->BtnOk1->click();
    const auto shown = previews();
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = compact(shown[0]->Prepared().PageText(0));
    EXPECT_NE(text.find("Остаток на начало|10|"), std::string::npos) << text;
    EXPECT_NE(text.find("|20.03.2026|Отгрузка № Р-1|3|180.00|"), std::string::npos) << text;
    EXPECT_NE(text.find("|Остаток на конец|7|"), std::string::npos) << text;
}

TEST_F(ReportDialogsTest, KartMovesWithoutObjectsOfGoodsSaysSo) {
    // The UPDATE has no WHERE, so no movement type is left with rows of goods. It runs before the
    // dialog opens, because the message is expected from the opening itself. The dialog still
    // appears.
    exec("UPDATE Type_oper SET Has_row = 0");
    openSection(332);
    ASSERT_TRUE(dialog<TfrmReportKartMoves>());
    EXPECT_EQ(boxes, std::vector<std::string>{"Не найден вид движения 'Товары'"});
}

TEST_F(ReportDialogsTest, AUserWithoutReport21GetsNoPreviewAndNoMessage) {
    // The rights are a list of report ids with a comma on both sides of each. 21 is left out,
    // while its neighbour 23 stays in.
    user.ReportRights.SetText(",23,501,");
    openSection(332);
    auto* d = dialog<TfrmReportKartMoves>();
    ASSERT_TRUE(d);
    d->BtnOk1->click();
    EXPECT_TRUE(previews().empty());
    EXPECT_EQ(boxes, std::vector<std::string>{});
    // No card was chosen in this test, so IdLabel reads 0.
    EXPECT_EQ(variable("IdLabel"), "0");
}

} // namespace
