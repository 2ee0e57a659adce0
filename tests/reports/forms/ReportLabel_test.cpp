// "Прочие отчеты": the section "Прочие" with the stock of a warehouse
// section, and a typed section code that is not the picked record's.

#include "reports/forms/ReportLabel.h"

#include "goods/ShopSprPanelCode.h"
#include "platform/ui/HelpContext.h"
#include "reports/forms/ReportDialogsFixture.h"
#include "ui/base/csMaskEdit.h"

namespace {

using namespace qx::ui;

TEST_F(ReportDialogsTest, ReportLabelPresetsTheObjectAndSectionAndPreviewsTheStockOfTheSection) {
    ReportVariables().Set("DAT2", Variant("15.03.2026"));
    // 10 is the object and 101 the section within it. The section panel looks its codes up in
    // directory 100, which is a number of its own and not the object's id.
    ReportVariables().Set("IdTypeSection", Variant(10));
    ReportVariables().Set("IdSection", Variant(101));
    openSection(333);
    auto* d = dialog<TfrmReportLabel>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->caption(), "Прочие отчеты");
    EXPECT_EQ(helpContext(*d), 333);
    EXPECT_EQ(d->pcTypeSection->IdValue(), 10);
    EXPECT_EQ(d->pnlSection->IdValue(), 101);
    EXPECT_EQ(d->pnlSection->IdTypeSpr(), 100);
    EXPECT_EQ(d->pnlSection->caption(), "Магазин");
    d->BtnOk1->click();
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(variable("IdTypeSection"), "10");
    EXPECT_EQ(variable("IdSection"), "101");
    EXPECT_EQ(variable("NameSection"), "Основной склад");
    const auto shown = previews();
    ASSERT_EQ(shown.size(), 1u);
    const std::string text = compact(shown[0]->Prepared().PageText(0));
    EXPECT_NE(text.find("Остатки ТМЦ на складе"), std::string::npos) << text;
    EXPECT_NE(text.find("Основной склад на 15.03.2026"), std::string::npos) << text;
    // The date 15.03 lies after the receipt of 10 pieces on 10.03 and before the shipment of
    // 20.03, so the stock is still 10.
    EXPECT_NE(text.find("|1|1|Молоко 1 л|шт|10|"), std::string::npos) << text;
}

TEST_F(ReportDialogsTest, AnotherObjectStartsOnItsDefaultSection) {
    openSection(333);
    auto* d = dialog<TfrmReportLabel>();
    ASSERT_TRUE(d);
    // No variables are set here, so section 101 can only come from the change of object. The hint
    // is rebuilt along with it and carries the section's caption.
    d->pcTypeSection->SetCodeText("10");
    EXPECT_EQ(d->pnlSection->IdValue(), 101);
    EXPECT_EQ(d->pnlSection->hint(), "Магазин F2 - вызов справочника");
}

TEST_F(ReportDialogsTest, ASectionCodeThatIsNotThePickedRecordsIsRefused) {
    ReportVariables().Set("IdTypeSection", Variant(10));
    ReportVariables().Set("IdSection", Variant(101));
    openSection(333);
    auto* d = dialog<TfrmReportLabel>();
    ASSERT_TRUE(d);
    // The text goes straight into the edit, past the panel's SetCodeText. The panel was preset to
    // section 101, so the code shown and the record picked no longer agree, which is the state OK
    // has to refuse.
    d->pnlSection->CodeEdit()->setText("7");
    d->BtnOk1->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Код секции необходимо выбрать из справочника"});
    EXPECT_TRUE(previews().empty());
    // NameSection is not among the presets above. Its absence shows that the refusal comes before
    // OK writes its variables.
    EXPECT_FALSE(ReportVariables().Exists("NameSection"));
}

} // namespace
