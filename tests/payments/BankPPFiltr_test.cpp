// The filter of the register of payment orders: its values, the bound
// condition and the words they make, the per-user file that keeps them, and
// the register's Filter and Filter-off buttons.

#include "documents/ReestrCommandsFixture.h"
#include "support/TempDir.h"

#include "core/data/AppExceptionHandler.h"
#include "documents/ReestrSettings.h"
#include "payments/BankPPFiltr.h"
#include "payments/BankPPReestr.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/ListControls.h"
#include "shell/SectionDispatcher.h"
#include "ui/grids/csPanelFewCode.h"
#include "ui/grids/DBToolBar.h"

#include <fstream>
#include <sstream>

using namespace qx::ui;
using namespace reestr_commands_test;

namespace {

// Follows a filter through the register of payment orders: from the dialog's values to a bound SQL
// condition and the words in the caption, then to a file in the user's profile and into the next
// register opened. Reference rows are inserted once for the suite, while each test starts from the
// same three orders and an empty profile folder. Registers are opened the way the menu does it,
// and ids() shows which orders passed the filter.
class BankPPFiltrTest : public ReestrCommandsFixture {
protected:
    static void SetUpTestSuite() {
        ReestrCommandsFixture::SetUpTestSuite();
        const char* setup[] = {
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (4, '60', 'Поставщики', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (5, '51', 'Расчетный счет', 0)",
            "INSERT INTO Type_oper (Id, Code, Name, Has_row) VALUES (6, '52', 'Валютный счет', 0)",
            "INSERT INTO CommonSpr (Id, Id_Type, Code, Name) VALUES (40, 4, '40', 'Поставщик')",
        };
        for (const char* s : setup) db->exec({s});
    }
    void SetUp() override {
        ReestrCommandsFixture::SetUp();
        // The database is shared by the suite, so orders of the previous test have to go before
        // the same ids are inserted again.
        exec("DELETE FROM PlatBank");
        user.Rights.SetText("2=,200,\r\n200=,1,2,3,4,17,18,\r\n");
        // The saved filter lives in this folder; a new one per test means that no test inherits
        // another's filter.
        user.ProfilePath = profile.path().string();
        shop->IDOPERS = "5,6";
        // Holds even without a saved filter: order 1 of 20 February stays hidden until the filter
        // is switched off.
        shop->DateFiltrDoc = TDateTime::fromDate(2024, 3, 1);
        // Lets a filter outlive its register. The setting belongs to the shop's service, so
        // TearDown switches it off again.
        shop->Service<TReestrSettings>().RememberFiltrOnReestr = true;
        // Orders of 1, 2 and 3 March .. : the first one is before the filter date.
        order(1, "2024-02-20", 5, 100, 0, 0);
        order(2, "2024-03-05", 5, 150, 1, 0);
        order(3, "2024-03-06", 6, 250, 0, 1);
    }
    void TearDown() override {
        // The register frees its filter dialog with it.
        std::vector<Form*> registers;
        // Collected first and freed afterwards, because freeing a form while walking the
        // application's list would change that list under the loop.
        for (Form* f : app().forms())
            if (dynamic_cast<TfrmBankPPReestr*>(f)) registers.push_back(f);
        for (Form* f : registers) f->free();
        shop->Service<TReestrSettings>().RememberFiltrOnReestr = false;
        ReestrCommandsFixture::TearDown();
    }
    // The payee is fixed to the supplier inserted for the suite (type 4, id 40) and the batch to
    // 1, so orders differ only in date, payer type, sum, status and state.
    static void order(int Id, const char* Date, int Payer, double Summa, int Status, int State) {
        exec("INSERT INTO PlatBank (Id, NumDoc, DateDoc, IdTypePlat, IdPlat, IdTypePol, IdPol, Summa, Status, IdState, "
             "BatchNumber) VALUES (:Id, :Id, :D, :P, 0, 4, 40, :S, :St, :Sd, 1)",
             {{"Id", Id}, {"D", std::string(Date)}, {"P", Payer}, {"S", Summa}, {"St", Status}, {"Sd", State}});
    }
    // Returns the first register among the application's forms, so an earlier one should be closed
    // before the next is opened. It gives null when none appeared, which callers must check.
    TfrmBankPPReestr* openFromMenu() {
        RegisterModuleSectionOpeners();
        const TSectionTarget t =
            ResolveSection(200, "Платежные поручения", "itemBankPlat", TSectionModules{}, TSectionLookups{});
        EXPECT_TRUE(RunSectionOpener(t.Request));
        for (Form* f : app().forms())
            if (auto* w = dynamic_cast<TfrmBankPPReestr*>(f)) return w;
        return nullptr;
    }
    // Walks the register's own query, so its cursor ends up past the last row. The ids come in the
    // register's order, each followed by a comma: "2,3,".
    static std::string ids(TfrmBankPPReestr& W) {
        std::string out;
        for (W.qPlatBank.first(); !W.qPlatBank.eof(); W.qPlatBank.next())
            out += std::to_string(W.qPlatBank.fieldByName("ID").asInteger()) + ",";
        return out;
    }
    // Passed to BankPPFilterWords to turn ids into names: 5 and 6 in Type_oper become "Расчетный
    // счет ИЛИ Валютный счет".
    static std::string names(const char* Table, const IdList& Ids) {
        return GetNameFromCommaString(Ids.Joined(), MainConnectionName, Table, "Id", "Name", " ИЛИ ");
    }
    qx::test::TempDir profile;
};

// Lists names and values together, so a value bound to the wrong parameter shows as well as a
// wrong value.
std::string paramsText(const TSqlCondition& c) {
    std::string out;
    for (const auto& [name, value] : c.Params) out += name + "=" + value.toString() + ";";
    return out;
}

// Values to the condition, its parameters and the words, and back from the
// file as the same values.
TEST_F(BankPPFiltrTest, ValuesMakeABoundConditionAndWordsAndComeBackFromTheFile) {
    struct Case {
        const char* name;
        TBankPPFilter filter;
        std::string condition, params, words;
    };
    TBankPPFilter dates;
    dates.DateDoc1 = TDateTime::fromDate(2024, 3, 1);
    dates.DateDoc2 = TDateTime::fromDate(2024, 3, 31);
    // The condition compares with > and <, so the bounds are moved by 0.01 to keep the limits
    // themselves in: 100 becomes 99.99 and 200 becomes 200.01. The words still show the sums as
    // entered.
    TBankPPFilter sums;
    sums.Summa1 = Currency::fromDouble(100);
    sums.Summa2 = Currency::fromDouble(200);
    TBankPPFilter payers;
    // Each id gets a parameter of its own, joined by OR, so the condition's text grows with the
    // list while the values stay out of it.
    payers.TypePlat = {5, 6};
    TBankPPFilter created;
    // Zero is a real state, "Создан", and has to produce a condition; it must not be taken for
    // "not set".
    created.IdState = 0;
    created.Status = 1;
    TBankPPFilter noState;
    noState.DateDoc1 = TDateTime::fromDate(2024, 3, 1);
    // The value of the empty list item: it adds neither a condition nor words, yet it has to come
    // back from the file as -1.
    noState.IdState = -1;
    // With only the first batch number given, the condition is an equality and not a range.
    noState.BatchNumber1 = 3;
    const Case cases[] = {
        {"nothing", TBankPPFilter(), "", "", ""},
        {"dates", dates, "PlatBank.DateDoc >= :Dat1 AND PlatBank.DateDoc <= :Dat2", "Dat1=01.03.2024;Dat2=31.03.2024;",
         "(Дата документа >= '01.03.2024') "},
        {"sums 100 and 200", sums, "PlatBank.Summa > :Summa1 AND PlatBank.Summa < :Summa2",
         "Summa1=99.99;Summa2=200.01;", "(Сумма >= 100.00)  И (Сумма <= 200.00) "},
        {"payers A and B", payers, "(PlatBank.IdTypePlat = :TypePlat1 OR PlatBank.IdTypePlat = :TypePlat2)",
         "TypePlat1=5;TypePlat2=6;", "(Плательщик = 'Расчетный счет ИЛИ Валютный счет' )"},
        {"state Создан", created, "PlatBank.Status = :Status AND PlatBank.IdState = :IdState", "Status=1;IdState=0;",
         " Статус \"Проведен\" И  Состояние \"Создан\""},
        {"the empty state item", noState, "PlatBank.DateDoc >= :Dat1 AND PlatBank.BatchNumber = :BatchNumber1",
         "Dat1=01.03.2024;BatchNumber1=3;", "(Дата документа >= '01.03.2024')  И (Номер пачки = 3) "},
    };
    const std::string file = BankPPFilterFile(profile.path().string());
    EXPECT_EQ(std::filesystem::path(file).filename(), "FiltrParam_frmBankPPReestr.tmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TSqlCondition cond = BankPPFilterCondition(c.filter);
        EXPECT_EQ(cond.Text, c.condition);
        EXPECT_EQ(paramsText(cond), c.params);
        EXPECT_EQ(BankPPFilterWords(c.filter, names), c.words);
        SaveBankPPFilter(file, c.filter);
        TBankPPFilter back;
        // A value that none of the cases has: loading must replace it, also when the saved filter
        // holds no status at all.
        back.Status = 7;
        ASSERT_TRUE(LoadBankPPFilter(file, back));
        EXPECT_EQ(back, c.filter);
    }
}

// The dialog applied in one register is the filter of the next one.
TEST_F(BankPPFiltrTest, TheDialogFiltersTheRegisterAndTheNextOpeningKeepsIt) {
    TfrmBankPPReestr* w = openFromMenu();
    // On failure prints the last message box, which may tell why the register did not open.
    ASSERT_NE(w, nullptr) << (boxes.empty() ? "" : boxes.back());
    EXPECT_EQ(helpContext(*w), 200);
    EXPECT_EQ(ids(*w), "2,3,");
    EXPECT_EQ(w->caption(), "Реестр платежных поручений.  Фильтр: (Дата документа >= '01.03.2024') ");
    app()
        .responder()
        .whenShown("frmBankPPFiltr")
        .action([](Form& f) {
            auto& d = dynamic_cast<TfrmBankPPFiltr&>(f);
            // The panel takes its ids with a comma on both sides of each.
            d.pnlType1->SetIdList(",5,");
            d.edtSumma1->setMoney(Currency::fromDouble(100));
            d.edtSumma2->setMoney(Currency::fromDouble(200));
            // The empty first state item: any state.
            d.cmbStateDoc->setItemIndex(0);
        })
        .result(mr::Ok);
    // Opens the dialog; the responder above fills it in and answers OK, so the filter is already
    // applied when this returns.
    w->nav->OnBtnFilter(w->nav);
    // Order 3 fails on payer 6 and on its sum of 250. Order 1 has the right payer and the sum 100,
    // but its date is before 1 March.
    EXPECT_EQ(ids(*w), "2,");
    EXPECT_EQ(w->caption(), "Реестр платежных поручений.  Фильтр: (Дата документа >= '01.03.2024')  И (Плательщик = "
                            "'Расчетный счет' ) И (Сумма >= 100.00)  И (Сумма <= 200.00) ");
    w->close();
    ASSERT_TRUE(std::filesystem::exists(BankPPFilterFile(profile.path().string())));

    TfrmBankPPReestr* next = openFromMenu();
    ASSERT_NE(next, nullptr);
    // No dialog was opened for this register, so its filter can only have come from the file.
    EXPECT_EQ(ids(*next), "2,");
    EXPECT_EQ(next->Filter.TypePlat, IdList({5}));
    EXPECT_EQ(next->Filter.Summa1, Currency::fromDouble(100));
    // Filter off: every order, whatever its date.
    next->nav->OnBtnFilterOff(next->nav);
    // Filter off drops the enterprise's date too, which brings back order 1.
    EXPECT_EQ(ids(*next), "1,2,3,");
    EXPECT_EQ(next->caption(), "Реестр платежных поручений. ");
}

// After "Снять фильтр" the dialog opens on no condition, its state and
// batch numbers as it was left.
TEST_F(BankPPFiltrTest, FilterOffLeavesTheDialogsStateAndBatchNumbersForTheNextOpening) {
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr) << (boxes.empty() ? "" : boxes.back());
    app().responder().whenShown("frmBankPPFiltr").action([](Form& f) {
        auto& d = dynamic_cast<TfrmBankPPFiltr&>(f);
        d.pnlType1->SetIdList(",5,");
        // The list begins with the empty item, so the state is the index less one: item 2 is state
        // 1, "Подписан", and item 0 is -1.
        d.cmbStateDoc->setItemIndex(2);
        d.edtBatchNo1->setValue(5);
        d.edtBatchNo2->setValue(7);
    }).result(mr::Ok);
    w->nav->Buttons(nbFilter1)->click();
    EXPECT_NE(w->caption().find("Состояние \"Подписан\""), std::string::npos) << w->caption();
    // The button has to be showing before it can be clicked as a user would.
    ASSERT_TRUE(w->nav->Buttons(nbFilterOff1)->visible());
    w->nav->Buttons(nbFilterOff1)->click();
    EXPECT_EQ(w->caption(), "Реестр платежных поручений. ");
    TBankPPFilter shown;
    app().responder().whenShown("frmBankPPFiltr").action([&](Form& f) {
        // The values are copied while the dialog is open and compared after it has closed.
        shown = dynamic_cast<TfrmBankPPFiltr&>(f).Values();
    }).result(mr::Cancel);
    w->nav->Buttons(nbFilter1)->click();
    EXPECT_EQ(shown.DateDoc1, std::nullopt);
    EXPECT_TRUE(shown.TypePlat.Empty());
    // Still the state chosen as item 2, though the register itself no longer filters by it.
    EXPECT_EQ(shown.IdState, 1);
    EXPECT_EQ(shown.BatchNumber1, 5);
    EXPECT_EQ(shown.BatchNumber2, 7);
    // Cancelled, the register stays without a condition.
    EXPECT_EQ(ids(*w), "1,2,3,");
}

TEST_F(BankPPFiltrTest, ADamagedFileOpensTheRegisterUnfilteredWithALogLine) {
    // Sends the error log to the test's folder; it has to be set before the register opens and
    // reads the damaged file.
    InitErrorLogs(profile.path().string(), (profile / "Errors").string(), "SHOP1");
    {
        // The inner block closes the stream, so the text is on disk before the register reads it.
        std::ofstream out(BankPPFilterFile(profile.path().string()));
        // The first line is sound and the second is not, which shows whether a file is taken in
        // part or refused whole.
        out << "TYPEPLAT=5\nSUMMA1=1) OR (1=1\n";
    }
    TfrmBankPPReestr* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    // Only the enterprise's filter date holds.
    EXPECT_EQ(ids(*w), "2,3,");
    // The sound first line is dropped as well. Had TYPEPLAT=5 been kept, order 3 with payer 6
    // would be missing from the rows above.
    EXPECT_TRUE(w->Filter.TypePlat.Empty());
    std::ifstream log(profile / "Err.Prt");
    std::stringstream text;
    text << log.rdbuf();
    // The log names the line's number and quotes it, so the damaged entry can be found in the
    // user's file.
    EXPECT_NE(text.str().find("line 2 \"SUMMA1=1) OR (1=1\", is damaged; the register opens unfiltered"),
              std::string::npos)
        << text.str();
}

} // namespace
