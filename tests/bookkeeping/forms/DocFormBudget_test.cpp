// The budget page of the document form: shown while budgeting is on, with
// the document's sum in its first row, written when the document is saved;
// and the register's "Ввод информации для Бюджетирования".

#include "bookkeeping/BudgetSpr.h"
#include "bookkeeping/forms/BudgetForm.h"
#include "core/data/Module.h"
#include "core/data/csBDEQuery.h"
#include "documents/DocFormFixture.h"
#include "documents/csDocument.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/PropertyGrid.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Gives both tests a budget setup with one budget (12) and one article (21), and leaves the
// ISUSEBUDGET switch to the test. A test scripts the document form before it clicks Edit, because
// the script runs while that form is shown, inside the click. What the save wrote is then read
// back from BUD_OPER.
class DocFormBudgetTest : public DocFormFixture {
protected:
    void SetUp() override {
        DocFormFixture::SetUp();
        installWindowHooks({"documents_forms", "bookkeeping_forms"});
        ASSERT_TRUE(CreateBudgetSpr(*shop).empty());
        exec("DELETE FROM BUD_OPER");
        exec("DELETE FROM BUD_BUDGET");
        exec("DELETE FROM BUD_ARTICLE");
        exec("INSERT INTO BUD_BUDGET (Id, Code, Name, MonthBud, YearBud, Status) VALUES (12, '0002', 'Апрель', 4, 2024, 1)");
        exec("INSERT INTO BUD_ARTICLE (Id, Code, Name, Status) VALUES (21, 'A1', 'Аренда', 0)");
        settings.ReadBool("БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET", false, "");
    }
    void TearDown() override {
        // The switch lives in the settings store and outlasts the form, so it is turned off here.
        // The hidden-page test relies on that, since it doesn't write the setting itself.
        settings.WriteValue("БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET", "0", "");
        DocFormFixture::TearDown();
    }
    static int64_t budgetRows() { return value("SELECT COUNT(*) FROM BUD_OPER WHERE IdMain = 42").asInt64(); }
};

TEST_F(DocFormBudgetTest, TheDocumentsBudgetRowsAreWrittenWithTheDocument) {
    settings.WriteValue("БЮДЖЕТИРОВАНИЕ", "ISUSEBUDGET", "1", "");
    addDoc(42, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    bool shown = false;
    // An ASSERT that fails in here leaves just the lambda, not the test. The shown flag, set after
    // the page and its frame are found, lets the check after the click notice a script that
    // stopped early or didn't run.
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        ASSERT_NE(f.pgBudget, nullptr);
        EXPECT_EQ(f.pgBudget->caption(), "Бюджетирование");
        ASSERT_TRUE(f.pgBudget->tabVisible());
        TqxBudgetForm* frame = nullptr;
        for (Control* c : f.pgBudget->children())
            if (auto* b = dynamic_cast<TqxBudgetForm*>(c)) frame = b;
        ASSERT_NE(frame, nullptr);
        shown = true;
        // The frame's own buttons give way to the form's.
        EXPECT_FALSE(frame->pnlButtons->visible());
        EXPECT_EQ(frame->qRows.displayRowCount(), 1);
        EXPECT_EQ(frame->rowSumma->editors[0].value, "20.00");
        // The budget row arrives filled with the seeded budget's id, while the article is still to
        // be picked by key.
        EXPECT_EQ(frame->rowBudget->editors[0].value, "12");
        f.pgc->setActivePage(f.pgBudget);
        f.setActiveControl(frame->Cards);
        frame->Cards->setFocusedRow(frame->rowArticle);
        // Right on the focused article row picks a value. With one article seeded, it has to be
        // 21, which the last check finds in the saved row.
        f.pressKey(vk::Right);
        EXPECT_TRUE(f.BtnOkClick());
    });
    w->Commands->OnBtnEditClick();
    EXPECT_TRUE(shown) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(budgetRows(), 1);
    EXPECT_EQ(value("SELECT IdArticle FROM BUD_OPER WHERE IdMain = 42").asInt64(), 21);
}

TEST_F(DocFormBudgetTest, WithoutBudgetingThePageStaysHidden) {
    addDoc(42, 1);
    TfrmReestr* w = open(1, {1, 2, 3, 4, 13, 14});
    ASSERT_NE(w, nullptr);
    w->Commands->OpenDoc = [&](int Mode) { return ReestrOpenDoc(*shop, *w, Mode); };
    bool hidden = false;
    app().responder().whenShown("frmDoc").action([&](Form& form) {
        auto& f = dynamic_cast<TfrmDoc&>(form);
        // A missing page gives false here as well, so the test passes when the page exists and its
        // tab is hidden.
        hidden = f.pgBudget && !f.pgBudget->tabVisible();
    }).result(mr::Cancel);
    w->Commands->OnBtnEditClick();
    EXPECT_TRUE(hidden);
    EXPECT_EQ(budgetRows(), 0);
}

} // namespace
