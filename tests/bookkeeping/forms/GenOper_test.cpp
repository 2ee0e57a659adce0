// The period dialog "Формирование проводок" opened from Бухгалтерия >
// "Генерация проводок" and from a subject's task of the rights tree: the
// period typed, OK, the entries written and the protocol shown; what it
// offers with one subject of business or several, with UseBuhState on or
// off, and what it says while the sum fields are not set.

#include "bookkeeping/forms/GenOperFixture.h"
#include "support/RepaintRecorder.h"
#include "ui/base/ProgressFormU.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

using GenOperDialogTest = GenOperFixture;

std::string joined(const std::vector<std::string>& Lines) {
    std::string s;
    for (const std::string& l : Lines) s += l + " | ";
    return s;
}

TEST_F(GenOperDialogTest, TheMenuItemRunsThePeriodTypedAndShowsTheProtocol) {
    bool firmsShown = false, onlyChangedShown = false;
    CheckState transaction = CheckState::Checked;
    expectDialog([&](TfrmGenOper& d) {
        EXPECT_EQ(d.caption(), "Формирование проводок");
        EXPECT_EQ(helpContext(d), 322);
        EXPECT_EQ(d.activeControl(), d.dtpDate1);
        EXPECT_EQ(d.dtpDate1->text(), FormatDateTime("dd.mm.yyyy", TDateTime::today()));
        firmsShown = d.pnlFirms->visible() && d.Label3->visible();
        onlyChangedShown = d.chbOnlyChanged->visible();
        transaction = d.chbInTransaction->state();
        typeDate(d, d.dtpDate1, "01.07.2024");
        typeDate(d, d.dtpDate2, "31.07.2024");
        d.BtnOk1->click();
    });
    openFromMenu();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_TRUE(firmsShown);
    EXPECT_TRUE(onlyChangedShown);
    EXPECT_EQ(transaction, CheckState::Grayed);
    EXPECT_EQ(withEntries(), (std::vector<int>{1081, 1082, 1084, 1085}));
    EXPECT_EQ(memoCaption, "Генерация проводок");
    EXPECT_EQ(memo.rfind(std::string(80, '*') + "\nНачата обработка документов - ", 0), 0u) << memo;
    EXPECT_NE(memo.find("Обработано документов: 4\n"), std::string::npos) << memo;
    EXPECT_NE(memo.find("Закончена обработка документов - "), std::string::npos) << memo;
    // What was asked, in the window's words: no statement.
    EXPECT_NE(memo.find("Генерация проводок за период: 01.07.2024 - 31.07.2024\n"), std::string::npos) << memo;
    EXPECT_EQ(memo.find("по условию"), std::string::npos) << memo;
    EXPECT_NE(memo.find("Сформировано проводок: 4\n"), std::string::npos) << memo;
    EXPECT_EQ(ProtocolFile.rfind((dir.path() / "GO_").string(), 0), 0u) << ProtocolFile;
    EXPECT_FALSE(gen().CommitAtEnd);
    EXPECT_FALSE(conn->IsGlobalTransaction);
    EXPECT_EQ(gen().ProtocolCaption, "Генерация проводок за период");
}

// A period whose documents no typical operation covers: the protocol says
// that no entry was made, for which objects of accounting, and where the
// typical operations are set.
TEST_F(GenOperDialogTest, APeriodWithoutTypicalOperationsSaysWhyNoEntryWasMade) {
    addSale(1091, "03.02.2025", 1001, 1002);
    addSale(1092, "04.02.2025", 1001, 1006);
    expectDialog([&](TfrmGenOper& d) {
        typeDate(d, d.dtpDate1, "01.02.2025");
        typeDate(d, d.dtpDate2, "28.02.2025");
        d.BtnOk1->click();
    });
    openFromMenu();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(withEntries(), std::vector<int>{});
    EXPECT_NE(memo.find("Обработано документов: 2\nПроводки не сформированы.\nНет типовой операции для объектов учета "
                        "документа (документов: 2): дебет <41>, кредит <62>. Типовые операции задаются по кодам "
                        "объектов учета в \"Бухгалтерия\" > \"Настройка типовых операций\".\n"),
              std::string::npos)
        << memo;
}

TEST_F(GenOperDialogTest, SubjectsObjectsAndOnlyChangedNarrowTheRun) {
    const struct {
        const char* what;
        std::string firms, objects;
        bool onlyChanged;
        std::vector<int> done;
    } cases[] = {
        // 1084 goes to a customer of the first subject.
        {"the first subject's objects", "9301", "", false, {1081, 1082, 1084}},
        {"a subject whose objects are all closed", "9302", "", false, {}},
        {"an object", "", "1006", false, {1085}},
        {"only changed documents", "", "", true, {1081, 1084, 1085}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM BuhOper");
        exec("UPDATE Main SET BuhState = CASE WHEN Id = 1082 THEN 1 ELSE 0 END");
        expectDialog([&](TfrmGenOper& d) {
            typeDate(d, d.dtpDate1, "01.07.2024");
            typeDate(d, d.dtpDate2, "31.07.2024");
            d.pnlFirms->SetIdList(c.firms);
            d.pnlFirmsAfterUserSetCode();
            d.pnlTypeOper->SetIdList(c.objects);
            if (c.onlyChanged) d.chbOnlyChanged->setChecked(true);
            d.BtnOk1->click();
        });
        openFromMenu();
        EXPECT_EQ(withEntries(), c.done) << memo;
    }
    // Choosing the second subject drops the objects it does not have.
    expectDialog([&](TfrmGenOper& d) {
        d.pnlTypeOper->SetIdList("1001,1002");
        d.pnlFirms->SetIdList("9302");
        d.pnlFirmsAfterUserSetCode();
        EXPECT_EQ(d.pnlTypeOper->GetIdList(), "");
        EXPECT_EQ(d.pnlTypeOper->FilterText(), "Status >= 0 and IdSpr IN (9302)");
        d.BtnCancel1->click();
    }, false);
    openFromMenu();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
}

TEST_F(GenOperDialogTest, ASubjectsTaskFixesItsSubject) {
    expectDialog([&](TfrmGenOper& d) {
        EXPECT_FALSE(d.pnlFirms->visible());
        EXPECT_FALSE(d.Label3->visible());
        EXPECT_EQ(d.pnlFirms->GetIdList(), ",9301,");
        typeDate(d, d.dtpDate1, "01.07.2024");
        typeDate(d, d.dtpDate2, "31.07.2024");
        d.BtnOk1->click();
    });
    TSectionRequest r;
    r.Code = 32201;
    r.Id1 = 9301;
    r.Opener = "ShowGenOperForm";
    EXPECT_TRUE(RunSectionOpener(r));
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_EQ(withEntries(), (std::vector<int>{1081, 1082, 1084}));
}

TEST_F(GenOperDialogTest, OneSubjectAndNoBuhStateHideTheirChoices) {
    exec("UPDATE CommonSpr SET Id_Type = 9399 WHERE Id IN (9302, 9303)");
    set("UseBuhState", "Нет");
    expectDialog([&](TfrmGenOper& d) {
        EXPECT_FALSE(d.pnlFirms->visible());
        EXPECT_FALSE(d.Label3->visible());
        EXPECT_FALSE(d.chbOnlyChanged->visible());
        EXPECT_FALSE(d.chbOnlyChanged->checked());
        d.BtnCancel1->click();
    }, false);
    openFromMenu();
    exec("UPDATE CommonSpr SET Id_Type = 9300 WHERE Id IN (9302, 9303)");
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_TRUE(withEntries().empty());
}

// A typical operation over the goods rows: while their grouped query opens
// the wait window says so, then the run's own line comes back.
TEST_F(GenOperDialogTest, TheProgressWindowCountsTheDocumentsAndSaysWhichRowSourceOpens) {
    exec("UPDATE Codopa SET Formula = 'DOC.SUMMA' WHERE Id = 1");
    expectDialog([&](TfrmGenOper& d) {
        typeDate(d, d.dtpDate1, "01.07.2024");
        typeDate(d, d.dtpDate2, "31.07.2024");
        d.BtnOk1->click();
    });
    std::vector<std::string> seen;
    {
        qx::test::RepaintRecorder screen;
        openFromMenu();
        for (const std::string& t : screen.Texts)
            if (seen.empty() || seen.back() != t) seen.push_back(t);
    }
    exec("UPDATE Codopa SET Formula = 'MAIN.SUMMA' WHERE Id = 1");
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    auto saw = [&](const std::string& Text) {
        return std::any_of(seen.begin(), seen.end(), [&](const std::string& t) { return t.rfind(Text, 0) == 0; });
    };
    EXPECT_TRUE(saw("Генерация проводок")) << joined(seen);
    // The period, then the date of the document at hand.
    EXPECT_TRUE(saw("Генерация проводок за период: 01.07.2024 - 31.07.2024")) << joined(seen);
    EXPECT_TRUE(saw("Генерация проводок за период: 01.07.2024 - 31.07.2024. (04.07.2024)")) << joined(seen);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const std::string& t) {
        return t.rfind("Обработано ", 0) == 0 && t.find(" документов из 4 ") != std::string::npos;
    })) << joined(seen);
    // The source is opened once for the run.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "Открытие запроса: DOC."), 1) << joined(seen);
    for (Form* f : app().forms()) EXPECT_EQ(dynamic_cast<TfrmProgress*>(f), nullptr);
}

TEST_F(GenOperDialogTest, WithoutTheSumFieldsNothingRuns) {
    set("SUM_DOC_ROW", " ");
    expectDialog([&](TfrmGenOper& d) {
        typeDate(d, d.dtpDate1, "01.07.2024");
        d.BtnOk1->click();
    }, false);
    openFromMenu();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Настройте параметры подсистемы \r(Раздел 'ГЕНЕРАЦИЯ_ПРОВОДОК')"}));
    EXPECT_TRUE(withEntries().empty());
    // No protocol window was shown.
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    set("SUM_DOC_ROW", "SUMMA");
}

}  // namespace
