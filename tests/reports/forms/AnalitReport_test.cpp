// "Книга операций": the kind's reports for all records or for one record,
// the dates not before the enterprise's first accounting date, and a code
// that names no record.

#include "reports/forms/AnalitReport.h"

#include "goods/ShopSprPanelCode.h"
#include "platform/ui/HelpContext.h"
#include "reports/forms/ReportDialogsFixture.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"

namespace {

using namespace qx::ui;

// Works together with the base fixture's row for kind 200, whose AnalitReportForms names '501,'
// and AnalitReportForms1 names '502,'. The ids inserted here have to match those two lists and the
// user's ReportRights, or the dialog has nothing to run.
class AnalitReportTest : public ReportDialogsTest {
protected:
    void SetUp() override {
        ReportDialogsTest::SetUp();
        // Has to follow the base SetUp, which deletes the ListReports rows with ids from 500 up.
        exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (501, 0, 'Все поставщики', "
             "'all.frf', 0, 0)");
        exec("INSERT INTO ListReports (Id, Parent, Name, FileName, TypeReport, Status) VALUES (502, 0, 'Один поставщик', "
             "'one.frf', 0, 0)");
        // The printed line starts with the template's name and carries IdSpr and dat1_, so the
        // page text alone tells which report ran and with what parameters.
        for (const char* name : {"all", "one"})
            writeLineTemplate(std::string(name) + ".frf", std::string(name) + " [FR.IdSpr] [FR.dat1_ #Ddd.mm.yyyy]");
        // Later than the 01.03.2026 that the first test presets, so the raised start date can be
        // told from the entered one.
        shop->MinDate = TDateTime::fromDate(2026, 3, 5);
    }
    // With no preview or several, the count is returned in place of the text, so a failed
    // comparison shows how many were open.
    static std::string shownText() {
        const auto shown = previews();
        return shown.size() == 1 ? compact(shown[0]->Prepared().PageText(0)) : "previews: " + std::to_string(shown.size());
    }
};

TEST_F(AnalitReportTest, PresetsFromTheVariablesAndRunsTheKindsReportsForAllOrOneRecord) {
    ReportVariables().Set("DAT1", Variant("01.03.2026"));
    ReportVariables().Set("DAT2", Variant("abc"));
    ReportVariables().Set("IdTypeSpr", Variant(200));
    openSection(330);
    auto* d = dialog<TfrmAnalitReport>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->caption(), "Книга операций");
    EXPECT_EQ(helpContext(*d), 330);
    EXPECT_EQ(d->dtp1->text(), "01.03.2026");
    // An unreadable date presets the empty date.
    EXPECT_EQ(d->Date2(), TDateTime());
    EXPECT_EQ(d->IdTypeSpr(), 200);
    EXPECT_EQ(d->pnlSection->IdTypeSpr(), 200);
    EXPECT_EQ(d->pnlSection->caption(), "Поставщики");
    d->dtp2->setText("31.03.2026");
    // No record: the reports for all records of the kind.
    d->BtnOk1->click();
    EXPECT_EQ(boxes, std::vector<std::string>{});
    // IdSpr prints as 0 when no record is chosen, and 01.03.2026 has become MinDate, 05.03.2026.
    EXPECT_EQ(shownText(), "all 0 05.03.2026|");
    // The entered date stays in dat1, while dat1_ holds the one moved up to MinDate; 31.03.2026 is
    // past MinDate, so dat2_ keeps it.
    EXPECT_EQ(variable("dat1"), "01.03.2026");
    EXPECT_EQ(variable("dat1_"), "05.03.2026");
    EXPECT_EQ(variable("dat2_"), "31.03.2026");
    EXPECT_EQ(variable("IdTypeSpr"), "200");
    EXPECT_EQ(variable("CodeSpr"), "");
    // Clears away the first dialog and its preview, since shownText accepts exactly one.
    // ReportVariables is not cleared here, and DAT1 is not set again for the second run.
    app().reset();
    // A second run presets the record and runs the reports for one record.
    ReportVariables().Set("IDSPR", Variant(201));
    openSection(330);
    d = dialog<TfrmAnalitReport>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pnlSection->IdValue(), 201);
    d->BtnOk1->click();
    EXPECT_EQ(shownText(), "one 201 05.03.2026|");
    EXPECT_EQ(variable("CodeSpr"), "П001");
}

TEST_F(AnalitReportTest, ACodeThatNamesNoRecordIsRefused) {
    openSection(330);
    auto* d = dialog<TfrmAnalitReport>();
    ASSERT_TRUE(d);
    // Tab moves the focus off the code field before the click, so the last focus check proves that
    // the refusal brought it back.
    d->setActiveControl(d->pnlSection->CodeEdit());
    d->typeText("Х999");
    d->pressKey(vk::Tab);
    d->BtnOk1->click();
    EXPECT_EQ(boxes, std::vector<std::string>{"Контрагента нужно выбирать из справочника"});
    EXPECT_TRUE(previews().empty());
    EXPECT_EQ(d->activeControl(), d->pnlSection->CodeEdit());
    // SetUp cleared the variables, so a missing IdSpr shows that the refused run stored no record.
    EXPECT_FALSE(ReportVariables().Exists("IdSpr"));
}

TEST_F(AnalitReportTest, ReportsTheUserMayNotRunAreLeftOutWithoutAMessage) {
    // Replaces the fixture's whole list and leaves out 501, the one report offered when no record
    // is chosen.
    user.ReportRights.SetText(",502,");
    openSection(330);
    auto* d = dialog<TfrmAnalitReport>();
    ASSERT_TRUE(d);
    d->BtnOk1->click();
    EXPECT_TRUE(previews().empty());
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

} // namespace
