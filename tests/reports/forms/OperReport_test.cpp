// "Отчет по операциям": the object's reports for the period.

#include "reports/forms/OperReport.h"

#include "platform/ui/HelpContext.h"
#include "reports/forms/ReportDialogsFixture.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"

namespace {

using namespace qx::ui;

// Report 503 reaches the dialog through the '503,' in OperReportForms of object 10, so the
// inserted id, that list and the user's ReportRights have to agree.
TEST_F(ReportDialogsTest, OperReportPresetsTheObjectAndPreviewsItsReports) {
    exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (503, 0, 'Операции', "
         "'oper.frf', 0, 0)");
    // Prints the object and the end date, the two values preset below, so that "oper 10
    // 20.03.2026|" proves both went from ReportVariables through the dialog into the report.
    writeLineTemplate("oper.frf", "oper [FR.IdTypeOper] [FR.dat2 #Ddd.mm.yyyy]");
    ReportVariables().Set("DAT2", Variant("20.03.2026"));
    ReportVariables().Set("IDTYPEOPER", Variant(10));
    openSection(331);
    auto* d = dialog<TfrmOperReport>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->caption(), "Отчет по операциям");
    EXPECT_EQ(helpContext(*d), 331);
    EXPECT_EQ(d->IdTypeOper(), 10);
    EXPECT_EQ(d->dtp2->text(), "20.03.2026");
    EXPECT_TRUE(d->ShowHintBar());
    d->BtnOk1->click();
    EXPECT_EQ(boxes, std::vector<std::string>{});
    const auto shown = previews();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(compact(shown[0]->Prepared().PageText(0)), "oper 10 20.03.2026|");
    EXPECT_EQ(variable("IdTypeOper"), "10");
}

} // namespace
