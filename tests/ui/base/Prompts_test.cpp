/*
 * Checks the small input dialogs, the OK/Cancel panel and the check box bound to a dataset, the
 * price kind combo boxes and the paged button list. Dialogs are modal, so an answer is queued on
 * the responder first and the call that opens the dialog then runs it. DataFixture adds an
 * in-memory dataset with one record, so that controls can be seen to follow its edit state.
 * CenaListTest replaces the global source of price names and must restore it.
 */
#include "ui/base/Prompts.h"

#include "ui/base/ComboBoxCenaList.h"
#include "ui/base/PanelOkCancel.h"
#include "ui/base/csDBCheckBox.h"
#include "ui/base/uListButtons.h"

#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

using namespace qx::ui;
namespace db = qx::db;

namespace {

class PromptsTest : public ::testing::Test {
protected:
    void SetUp() override { app().reset(); }
    void TearDown() override { app().reset(); }
    Responder& responder() { return app().responder(); }
};

TEST_F(PromptsTest, ThePeriodComesBackWithoutItsTime) {
    TDateTime from = TDateTime::fromDateTime(2026, 3, 1, 14, 30, 0);
    // The 23:59:59 is lost too: the end comes back as the start of 31 March, so a caller comparing
    // times has to cover that last day itself.
    TDateTime to = TDateTime::fromDateTime(2026, 3, 31, 23, 59, 59);
    responder().whenShown("frmGetPeriod").result(mr::Ok);
    ASSERT_TRUE(GetPeriodDialog("Период отчета", from, to));
    EXPECT_EQ(from, TDateTime::fromDate(2026, 3, 1));
    EXPECT_EQ(to, TDateTime::fromDate(2026, 3, 31));

    // Cancel leaves the caller's dates alone.
    TDateTime kept = TDateTime::fromDateTime(2026, 4, 2, 10, 0, 0);
    TDateTime kept2 = kept;
    responder().whenShown("frmGetPeriod").result(mr::Cancel);
    EXPECT_FALSE(GetPeriodDialog("Период отчета", kept, kept2));
    EXPECT_EQ(kept, TDateTime::fromDateTime(2026, 4, 2, 10, 0, 0));
}

TEST_F(PromptsTest, EnterMovesThroughThePeriodAndOkTakesTheTypedDates) {
    TDateTime from = TDateTime::fromDate(2026, 1, 1), to = from;
    // Three Enters: from DateFrom to DateTo, from DateTo to BtnOk, and the third presses BtnOk.
    // Text is read as day.month.year, so 05.02.2026 is 5 February.
    responder()
        .whenShown("frmGetPeriod")
        .action([](Form& f) {
            auto* edit = dynamic_cast<Edit*>(f.activeControl());
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->name(), "DateFrom");
            edit->setText("05.02.2026");
        })
        .key(vk::Return)
        .action([](Form& f) {
            EXPECT_EQ(f.activeControl()->name(), "DateTo");
            dynamic_cast<Edit*>(f.activeControl())->setText("09.02.2026");
        })
        .key(vk::Return)
        .action([](Form& f) { EXPECT_EQ(f.activeControl()->name(), "BtnOk"); })
        .key(vk::Return);
    ASSERT_TRUE(GetPeriodDialog("Период", from, to));
    EXPECT_EQ(from, TDateTime::fromDate(2026, 2, 5));
    EXPECT_EQ(to, TDateTime::fromDate(2026, 2, 9));
}

TEST_F(PromptsTest, TheNumberAndDatePromptsAnswerTheirValues) {
    double value = 2.345;
    std::string shown;
    responder().whenShown("frmGetNumber").action([&](Form& f) {
        auto* edit = dynamic_cast<TEditNumber*>(f.findControl("EditNumber"));
        shown = edit->text();
        EXPECT_EQ(f.findControl("Label1")->caption(), "Количество");
        edit->SetValue(7.5);
    }).result(mr::Ok);
    // The last argument is the number of decimals: with 1, the value 2.345 is shown as 2.3.
    ASSERT_TRUE(GetNumberDialog("Ввод", "Количество", 8, value, 1));
    EXPECT_EQ(shown, "2.3");
    EXPECT_DOUBLE_EQ(value, 7.5);

    TDateTime date = TDateTime::fromDate(2026, 5, 6);
    responder().whenShown("frmGetDate").action([](Form& f) {
        auto* edit = dynamic_cast<TcsDateTimeEdit*>(f.findControl("DateEdit"));
        EXPECT_EQ(edit->text(), "06.05.2026");
        edit->SetTextDate(::Variant(TDateTime::fromDate(2026, 6, 7)));
    }).result(mr::Ok);
    ASSERT_TRUE(GetDateDialog("Дата", "На дату", date));
    EXPECT_EQ(date, TDateTime::fromDate(2026, 6, 7));
}

TEST_F(PromptsTest, EnterInTheWholeNumberConfirmsWhenTheFocusReachesOk) {
    responder().whenShown("frmMsgInputInteger").action([](Form& f) {
        EXPECT_EQ(f.caption(), "Этикетки");
        EXPECT_EQ(f.findControl("lblmsg")->caption(), "Сколько?");
        EXPECT_EQ(f.activeControl()->name(), "edtQuantity");
    }).type("12").key(vk::Return);
    EXPECT_EQ(InputIntegerDialog("Этикетки", "Сколько?", 3), 12);

    responder().whenShown("frmMsgInputInteger").key(vk::Escape).result(mr::Cancel);
    // Cancel gives 0 rather than the 3 passed in.
    EXPECT_EQ(InputIntegerDialog("Этикетки", "Сколько?", 3), 0);
}

TEST_F(PromptsTest, TheNumberPopupTakesEnterAsOkAndEscAsCancel) {
    TNumberForm pop;
    pop.Value = 4;
    responder().whenShown("PopupForm").action([&](Form& f) {
        EXPECT_EQ(f.activeControl(), pop.Edit);
        EXPECT_EQ(f.width(), pop.Edit->width() + 8);
        pop.Edit->SetValue(17);
    }).key(vk::Return);
    EXPECT_EQ(pop.Execute(), mr::Ok);
    EXPECT_DOUBLE_EQ(pop.Value, 17);

    responder().whenShown("PopupForm").key(vk::Escape);
    // The same object runs a second time and keeps the 17 of the first run when cancelled.
    EXPECT_EQ(pop.Execute(), mr::Cancel);
    EXPECT_DOUBLE_EQ(pop.Value, 17);
}

// src points at ds, so ds is declared first and destroyed after it. TearDown resets the app, which
// made the form, while both still exist.
struct DataFixture : PromptsTest {
    db::ClientDataSet ds;
    db::DataSource src{&ds};
    Form* form = nullptr;
    void SetUp() override {
        // The base SetUp resets the app, so it must come before createForm.
        PromptsTest::SetUp();
        ds.addFieldDef("ID", db::FieldType::Integer);
        ds.addFieldDef("FLAG", db::FieldType::String, 1);
        ds.addFieldDef("IFLAG", db::FieldType::SmallInt);
        ds.addFieldDef("BFLAG", db::FieldType::Boolean);
        ds.createDataSet();
        ds.appendRecord({1, "0", 0, false});
        ds.first();
        form = app().createForm<Form>("frmCard");
    }
};

TEST_F(DataFixture, TheOkCancelPanelShowsOnlyWhileTheDatasetEdits) {
    auto* panel = form->add<TPanelOkCancel>("pnlOkCancel");
    panel->SetDataSource(&src);
    EXPECT_EQ(panel->width(), 40);
    EXPECT_FALSE(panel->BtnOk->visible());
    EXPECT_FALSE(panel->BtnCancel->visible());
    ds.edit();
    EXPECT_TRUE(panel->BtnOk->visible());
    EXPECT_TRUE(panel->BtnCancel->visible());
    ds["FLAG"].setAsString("1");
    panel->BtnOk->click();
    // OK posts: the dataset is back in Browse and the new value stays.
    EXPECT_EQ(ds.state(), db::DataSetState::Browse);
    EXPECT_EQ(ds["FLAG"].asString(), "1");
    EXPECT_FALSE(panel->BtnOk->visible());

    ds.edit();
    ds["FLAG"].setAsString("0");
    panel->BtnCancel->click();
    // Cancel drops the 0 just written and returns to the posted 1.
    EXPECT_EQ(ds["FLAG"].asString(), "1");
    EXPECT_FALSE(panel->BtnCancel->visible());
}

TEST_F(DataFixture, TheDataCheckBoxStoresOneAndZeroInTextAndIntegerFields) {
    struct Case {
        const char* field;
        const char* checked;
        const char* unchecked;
    };
    // The stored pair follows the field type: text and small integer fields take 1 and 0, a
    // Boolean field True and False.
    for (Case c : {Case{"FLAG", "1", "0"}, Case{"IFLAG", "1", "0"}, Case{"BFLAG", "True", "False"}}) {
        SCOPED_TRACE(c.field);
        auto* box = form->add<TcsDBCheckBox>();
        box->SetcsDataSource(&src);
        box->SetcsDataField(c.field);
        EXPECT_EQ(box->valueChecked, c.checked);
        EXPECT_EQ(box->valueUnchecked, c.unchecked);
        EXPECT_FALSE(box->checked());
        // There is no ds.edit() before this: toggling puts the dataset into edit mode and writes
        // the field itself.
        box->toggle();
        EXPECT_EQ(ds[c.field].asString(), c.checked);
        box->toggle();
        EXPECT_EQ(ds[c.field].asString(), c.unchecked);
        // Drops the edit so that the next field's box starts on an unchanged record.
        ds.cancel();
        box->free();
    }
    // The values follow the field also when the source comes after the field.
    auto* box = form->add<TcsDBCheckBox>();
    box->SetDataField("FLAG");
    ds.edit();
    ds["FLAG"].setAsString("1");
    ds.post();
    box->SetDataSource(&src);
    EXPECT_TRUE(box->checked());
}

// --- price kinds --------------------------------------------------------------------------

class CenaListTest : public PromptsTest {
protected:
    void SetUp() override {
        PromptsTest::SetUp();
        // The names stand for CENAPRICE1 to CENAPRICE3 in this order. The lambda captures the
        // fixture, so TearDown must take it out before the fixture is destroyed.
        previous = SetPriceColumnNamesSource([this](int IdShop) {
            askedShop = IdShop;
            return std::vector<std::string>{"Розница", "Опт", "VIP"};
        });
        form = app().createForm<Form>("frmDoc");
        cb = form->add<TcsComboBoxCenaList>("cbCena");
    }
    void TearDown() override {
        SetPriceColumnNamesSource(previous);
        PromptsTest::TearDown();
    }
    PriceColumnNamesSource previous;
    // Starts at -1 so that a request for shop 0 can be told from no request at all.
    int askedShop = -1;
    Form* form = nullptr;
    TcsComboBoxCenaList* cb = nullptr;
};

TEST_F(CenaListTest, FillItemsListsTheKindsInTheirOwnOrder) {
    struct Case {
        const char* allowed;
        int showPrices;
        bool lastCena;
        std::vector<std::string> codes;
    };
    // A non-empty AllowedKinds decides which prices may appear: it is matched without regard to
    // case, its order is ignored, and CENAPRICE7 falls out because the source names three columns.
    // LASTCENA_P also needs ShowLastCena, so the third case stays empty even with ShowPrices at 1.
    // With AllowedKinds empty, ShowPrices 1 lists the three named columns without CENA_R, and
    // ShowPrices 0 leaves CENA_R alone.
    const Case cases[] = {
        {",cenaprice2,CENA_R,", 0, false, {"CENA_R", "CENAPRICE2"}},
        {",LASTCENA_P,CENAPRICE3,CENAPRICE7,", 0, true, {"LASTCENA_P", "CENAPRICE3"}},
        {",LASTCENA_P,", 1, false, {}},
        {"", 1, true, {"LASTCENA_P", "CENAPRICE1", "CENAPRICE2", "CENAPRICE3"}},
        {"", 0, false, {"CENA_R"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.allowed);
        // Codes runs parallel to the combo's items, so the two are cleared together.
        cb->clearItems();
        cb->Codes.clear();
        cb->AllowedKinds = c.allowed;
        cb->ShowPrices = c.showPrices;
        cb->ShowLastCena = c.lastCena;
        cb->FillItems();
        EXPECT_EQ(cb->Codes, c.codes);
        EXPECT_EQ(cb->items().size(), c.codes.size());
    }
    cb->clearItems();
    cb->Codes.clear();
    cb->AllowedKinds = ",CENAPRICE2,CENA_R,";
    cb->FillItems();
    EXPECT_EQ(cb->items(), (std::vector<std::string>{"Учетная цена", "Опт"}));
    EXPECT_EQ(askedShop, 0);
    cb->IdShop = 5;
    cb->FillItems();
    EXPECT_EQ(askedShop, 5);
}

TEST_F(CenaListTest, KindNumbersAndCodesTranslateBothWays) {
    struct Case {
        const char* code;
        int kind;
    };
    // A numbered column maps to its number plus 2, so CENAPRICE1 is 3 and CENAPRICE12 is 14. An
    // empty code, CENA_P or a suffix that is no number gives 2, and 2 in turn has no code of its
    // own.
    for (Case c : {Case{"CENA_R", 0}, Case{"LASTCENA_P", 1}, Case{"", 2}, Case{"CENA_P", 2}, Case{"CENAPRICE1", 3},
                   Case{"CENAPRICE12", 14}, Case{"CENAPRICEX", 2}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CenaKindOfCode(c.code), c.kind);
    }
    EXPECT_EQ(CodeOfCenaKind(4), "CENAPRICE2");
    EXPECT_EQ(CodeOfCenaKind(2), "");
    EXPECT_EQ(CodeOfCenaKind(-1), "");

    // Lists LASTCENA_P and the three columns; CENA_R is left out, which is why kind 0 finds
    // nothing below.
    cb->ShowPrices = 1;
    cb->ShowLastCena = true;
    cb->FillItems();
    cb->SetCenaKind(4);
    EXPECT_EQ(cb->text(), "Опт");
    EXPECT_EQ(cb->GetCenaKind(), 4);
    cb->SetCenaKind(1);
    EXPECT_EQ(cb->GetCenaKind(), 1);
    cb->SetCenaKind(0);  // not in the list: no selection
    EXPECT_EQ(cb->itemIndex(), -1);
    // Kind 9 would be CENAPRICE7, and just three columns are listed.
    cb->SetCenaKind(9);
    EXPECT_EQ(cb->itemIndex(), -1);
    EXPECT_EQ(cb->GetItemCode(99), "");
}

TEST_F(PromptsTest, TheBarComboBrowsesWithTheArrowsAndTakesTheItemOnEnter) {
    auto* form = app().createForm<Form>("frmBar");
    auto* bar = form->add<TdxBarComboCenaList>("cbBar");
    bar->setItems({"Учетная цена", "Розница", "Опт"});
    bar->Codes = {"CENA_R", "CENAPRICE1", "CENAPRICE2"};
    bar->setItemIndex(0);
    int changes = 0;
    bar->OnChange = [&](Component*) { ++changes; };
    KeyCode k = vk::Down;
    bar->keyDown(k, shift::None);
    k = vk::Down;
    bar->keyDown(k, shift::None);
    k = vk::Down;
    bar->keyDown(k, shift::None);
    // Browsing changes the text alone; the index stays at 0 until Enter takes the item.
    EXPECT_EQ(bar->text(), "Опт");
    EXPECT_EQ(bar->itemIndex(), 0);
    bar->WheelMessage(+120);
    EXPECT_EQ(bar->text(), "Розница");
    // The key is delivered before showing() is asked, so Enter takes the item either way; the
    // check fails just when the key is reported as handled with the list still open.
    EXPECT_FALSE(bar->KeyMessage(vk::Return, shift::None) && bar->showing());
    EXPECT_EQ(bar->itemIndex(), 1);
    EXPECT_EQ(changes, 1);
    bar->setReadOnly(true);
    EXPECT_FALSE(bar->KeyMessage(vk::Down, shift::None));
}

// --- button list -------------------------------------------------------------------------------

std::vector<std::string> lines(int n) {
    std::vector<std::string> out;
    // Gives "Стол 1=1" and so on: the caption before the equals sign, the tag after it.
    for (int i = 1; i <= n; ++i) out.push_back("Стол " + std::to_string(i) + "=" + std::to_string(i));
    return out;
}

std::vector<int> shownTags(const TcsListButtons& f) {
    std::vector<int> tags;
    for (auto* b : f.Buttons())
        if (b->visible()) tags.push_back(int(b->tag()));
    return tags;
}

TEST_F(PromptsTest, TheButtonListPagesWhenTheButtonsDoNotFit) {
    auto* form = app().createForm<Form>("frmTouch");
    auto* list = form->add<TcsListButtons>("lbTables");
    list->setBounds(0, 0, 200, 500);
    list->SetListButtons(lines(12));
    // Nine places fit. Twelve buttons do not, so two places go to the arrows and seven buttons
    // make a page: 1 to 7, then the remaining 8 to 12.
    EXPECT_EQ(list->Capacity(), 9);
    EXPECT_EQ(shownTags(*list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(list->btnUp->visible());
    EXPECT_FALSE(list->btnUp->enabled());
    EXPECT_TRUE(list->btnDown->enabled());
    EXPECT_EQ(list->btnDown->top(), 500 - 52 - 1);
    list->btnDown->click();
    EXPECT_EQ(shownTags(*list), (std::vector<int>{8, 9, 10, 11, 12}));
    EXPECT_TRUE(list->btnUp->enabled());
    EXPECT_FALSE(list->btnDown->enabled());
    list->btnUp->click();
    EXPECT_EQ(shownTags(*list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

    // Exactly as many as fit: the arrows take two places.
    list->SetListButtons(lines(9));
    EXPECT_TRUE(list->btnDown->visible());
    EXPECT_EQ(shownTags(*list), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // Fewer: no arrows, every button.
    list->SetListButtons(lines(8));
    EXPECT_FALSE(list->btnUp->visible());
    EXPECT_FALSE(list->btnDown->visible());
    EXPECT_EQ(shownTags(*list).size(), 8u);
}

TEST_F(PromptsTest, ButtonListTagsAndThePressedButton) {
    auto* form = app().createForm<Form>("frmTouch");
    auto* list = form->add<TcsListButtons>("lbTables");
    list->setBounds(0, 0, 200, 500);
    list->SetListButtons({"Бар", "Зал=x", "Терраса=7"});
    ASSERT_EQ(list->Buttons().size(), 3u);
    // A line without an equals sign, or with a tag that is no number, gets tag 0, so two buttons
    // may share a tag.
    EXPECT_EQ(list->Buttons()[0]->tag(), 0);
    EXPECT_EQ(list->Buttons()[1]->tag(), 0);
    EXPECT_EQ(list->Buttons()[2]->tag(), 7);
    EXPECT_EQ(list->Buttons()[2]->caption(), "Терраса");
    std::vector<int64_t> clicked;
    list->OnButtonClick = [&](Component* s) { clicked.push_back(s->tag()); };
    list->Buttons()[2]->click();
    list->Buttons()[1]->click();
    EXPECT_EQ(clicked, (std::vector<int64_t>{7, 0}));
    // The buttons act as one group: pressing the second one released the third.
    EXPECT_FALSE(list->Buttons()[2]->Down());
    EXPECT_TRUE(list->Buttons()[1]->Down());
    list->ReleaseAll();
    EXPECT_FALSE(list->Buttons()[1]->Down());
}

} // namespace
