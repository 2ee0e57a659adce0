/*
 * Drives the numeric, date, precision and lookup editors on a form and compares the text they
 * show, the values they return and the events they fire. The fixture resets the application and
 * makes a new form before a test, so the raw editor pointers that add() returns are good until the
 * reset in TearDown. Larger sets of inputs sit in tables, and a loop streams the failing row into
 * the message. The number format and precision caption checks call plain functions and need no
 * form, while the closing ancestry test makes and resets its own.
 */
#include "ui/base/EditCtrl.h"

#include "core/data/CommonUtil.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

namespace ui = qx::ui;
namespace db = qx::db;
using ui::app;

namespace {

struct EditCtrlTest : ::testing::Test {
    void SetUp() override {
        app().reset();
        form = app().createForm<ui::Form>("frmCard");
    }
    void TearDown() override { app().reset(); }
    ui::Form* form = nullptr;
};

// --- TEditNumber -------------------------------------------------------------------

struct FormatCase {
    int decimals;
    bool letMinus;
    const char* format;
};

// Each row gets a new editor, so no row inherits decimals or the minus setting from the one
// before. Allowing minus adds a second section after the semicolon: one decimal with minus gives
// ",0.0;-,0.0", without it only the first half would stand.
TEST_F(EditCtrlTest, DisplayFormatFollowsDecimalsAndMinus) {
    const FormatCase cases[] = {
        {2, true, ",0.00;-,0.00"}, {2, false, ",0.00"}, {3, false, ",0.000"}, {1, true, ",0.0;-,0.0"},
    };
    for (const auto& c : cases) {
        auto* e = form->add<TEditNumber>();
        e->SetDecimalCount(c.decimals);
        e->SetLetMinus(c.letMinus);
        EXPECT_EQ(e->DisplayFormat(), c.format) << c.decimals << " " << c.letMinus;
    }
    // A new editor shows "0" until its decimals or minus change.
    auto* e = form->add<TEditNumber>();
    EXPECT_EQ(e->DisplayFormat(), "0");
    // Going to two decimals and back does not restore the initial "0". The format is built anew on
    // a change, so zero decimals now give ",0" with the thousands separator.
    e->SetDecimalCount(2);
    e->SetDecimalCount(0);
    EXPECT_EQ(e->DisplayFormat(), ",0");
}

struct ShownCase {
    const char* format;
    double value;
    const char* text;
};

// The leading comma in a format asks for grouping, which appears as a space: 1234567 under ",0"
// becomes "1 234 567", while "0" leaves 1234 ungrouped.
TEST(FormatNumberByFormat, ShowsValuesInTheDisplayFormats) {
    // The edge rows matter most: 0.005 at two decimals rounds up to "0.01", -0.0001 at three
    // decimals rounds to zero and loses its minus, "0.##" drops the unused second decimal, and a
    // format without a negative section still shows the sign, as in "-12.25".
    const ShownCase cases[] = {
        {"0", 1234.4, "1234"},           {",0", 1234567, "1 234 567"},     {",0.00", 1234.5, "1 234.50"},
        {",0.00;-,0.00", -1234.5, "-1 234.50"}, {",0.00", 0.005, "0.01"}, {",0.000", -0.0001, "0.000"},
        {"0.##", 2.5, "2.5"},            {",0.00", -12.25, "-12.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumberByFormat(c.format, c.value), c.text) << c.format;
}

TEST_F(EditCtrlTest, SetValueRoundsToTheDecimalsAndEmptyReadsZero) {
    auto* e = form->add<TEditNumber>();
    e->SetDecimalCount(2);
    e->SetValue(1.005);
    // 1.005 has no exact binary form, so the expected value comes from the shared rounding
    // function instead of a literal that might fall on the other side of the half.
    EXPECT_DOUBLE_EQ(e->GetValue(), RoundToDigits(2, 1.005));
    e->SetValue(1234.5);
    EXPECT_EQ(e->text(), "1 234.50");
    EXPECT_DOUBLE_EQ(e->GetValue(), 1234.5);
    // The raw currency value counts ten-thousandths: 1234.5 * 10000 = 12345000.
    EXPECT_EQ(e->GetCurrencyValue(), Currency::fromRaw(12345000));
    e->setText("");
    EXPECT_EQ(e->GetValue(), 0.0);
}

// Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, and -2.5 gives -2. Values off
// the half go to the nearest integer, as -2.6 to -3.
TEST_F(EditCtrlTest, IntValueRoundsHalvesToEven) {
    auto* e = form->add<TEditNumber>();
    // One decimal is needed for the halves to survive SetValue, which rounds to the editor's
    // decimals; with none, GetIntValue would get a number that is already whole.
    e->SetDecimalCount(1);
    e->SetLetMinus(true);
    const std::pair<double, int64_t> cases[] = {{2.5, 2}, {3.5, 4}, {2.4, 2}, {-2.5, -2}, {-2.6, -3}};
    for (auto [v, expected] : cases) {
        e->SetValue(v);
        EXPECT_EQ(e->GetIntValue(), expected) << v;
    }
}

TEST_F(EditCtrlTest, MinusAndPlusKeysDependOnLetMinus) {
    auto* e = form->add<TEditNumber>();
    form->show();
    e->setFocus();
    EXPECT_EQ(e->minValue(), std::optional<double>(0.0));
    // With minus not allowed the "-" is dropped and the digit kept, so the typed "-5" reads 5 and
    // not an error or zero.
    form->typeText("-5");
    EXPECT_EQ(e->GetValue(), 5.0);
    e->SetLetMinus(true);
    EXPECT_FALSE(e->minValue());
    e->setText("");
    char32_t plus = '+';
    // keyPress takes the character by reference and sets it to 0 when it swallows the key. The
    // plus is swallowed even now that a minus is allowed.
    e->keyPress(plus);
    EXPECT_EQ(plus, 0u);
    form->typeText("-7");
    EXPECT_EQ(e->GetValue(), -7.0);
}

TEST_F(EditCtrlTest, MoreDecimalsWidenTheEditorByOneDigit) {
    auto* e = form->add<TEditNumber>();
    int w0 = e->width();
    e->SetDecimalCount(3);
    // MaxLength 10 digits, then one more for the decimal point.
    ui::Label ten, eleven;
    ten.setCaption(std::string(10, '5'));
    eleven.setCaption(std::string(11, '5'));
    // Comparing two differences cancels the editor's borders and avoids a fixed pixel count, so
    // the check holds for whatever font is in use.
    EXPECT_EQ(e->width() - w0, eleven.textWidth() - ten.textWidth());
    // The mask has one "#" for each decimal, so three decimals give "0.###" and zero decimals drop
    // the point as well.
    EXPECT_EQ(e->GetMask(), "0.###");
    e->SetDecimalCount(0);
    EXPECT_EQ(e->GetMask(), "0");
}

TEST_F(EditCtrlTest, EnterAndEscFireTheirEvents) {
    auto* e = form->add<TEditNumber>();
    form->show();
    e->setFocus();
    int enters = 0, escapes = 0;
    e->OnEnterKey = [&](ui::Component*, ui::ShiftState) { ++enters; };
    e->OnEscapeKey = [&](ui::Component*, ui::ShiftState) { ++escapes; };
    form->pressKey(ui::vk::Return);
    form->pressKey(ui::vk::Escape);
    // Enter with Shift must not count, which is why enters stays at 1 after two presses of Return.
    form->pressKey(ui::vk::Return, ui::shift::Shift);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(escapes, 1);
}

// --- TEditDate ---------------------------------------------------------------------

struct DateCase {
    const char* text;
    int year, month, day;  // 0: Null
};

// The year column also selects the check: 0 expects Null, and 1 marks the half-typed row, whose
// real expected date is 1 January 2024. Blanks may be underscores or spaces. An impossible date
// such as 31.02.2020 gives Null and does not roll over into March.
TEST_F(EditCtrlTest, DateEditReadsItsMaskText) {
    int thisYear = TDateTime::today().year();
    const DateCase cases[] = {
        {"15.03.2024", 2024, 3, 15}, {"__.__.____", 0, 0, 0},      {"  .  .    ", 0, 0, 0},
        {"", 0, 0, 0},               {"31.02.2020", 0, 0, 0},      {"01.12.____", thisYear, 12, 1},
        {"01.12.    ", thisYear, 12, 1}, {"0:00:00", 0, 0, 0},     {"1_.1_.2024", 1, 1, 1},
    };
    auto* e = form->add<TEditDate>();
    for (const auto& c : cases) {
        e->setText(c.text);
        Variant v = e->GetDate();
        if (c.year == 0) {
            EXPECT_TRUE(v.isNull()) << c.text;
        } else if (c.year == 1) {
            // Half-typed day and month: read as they stand.
            EXPECT_EQ(v, Variant(TDateTime::fromDate(2024, 1, 1))) << c.text;
        } else {
            EXPECT_EQ(v, Variant(TDateTime::fromDate(c.year, c.month, c.day))) << c.text;
        }
    }
    // Day and month alone complete the field with this year.
    e->setText("01.12.____");
    // Called for its side effect: reading the date writes the missing year back into the field, so
    // the result is not used.
    e->GetDate();
    EXPECT_EQ(e->text(), "01.12." + std::to_string(thisYear));
}

TEST_F(EditCtrlTest, DateEditShowsValuesAndTheEmptyMask) {
    auto* e = form->add<TEditDate>();
    e->SetDate(Variant(TDateTime::fromDate(2024, 3, 5)));
    EXPECT_EQ(e->text(), "05.03.2024");
    // A default TDateTime counts as no date and shows the empty mask, the same as Null does.
    e->SetDate(Variant(TDateTime()));
    EXPECT_EQ(e->text(), "__.__.____");
    e->SetDate(Variant::null());
    EXPECT_EQ(e->text(), "__.__.____");
    EXPECT_TRUE(e->LastValue().isNull());
}

TEST_F(EditCtrlTest, DateTimeCompanionsReadAndWriteDateAndTime) {
    auto* e = form->add<TEditDate>();
    // The mask has to hold the time part before the companions are used, since the text they write
    // fills date and time places together.
    e->setEditMask("##.##.#### ##:##:##");
    EditDateSetDateTime(*e, Variant(TDateTime::fromDateTime(2024, 3, 5, 14, 30, 15)));
    EXPECT_EQ(e->text(), "05.03.2024 14:30:15");
    EXPECT_EQ(EditDateGetDateTime(*e), Variant(TDateTime::fromDateTime(2024, 3, 5, 14, 30, 15)));
    e->setText("05.03.2024 __:__:__");
    // An untouched time part reads as midnight, so the result equals the plain date.
    EXPECT_EQ(EditDateGetDateTime(*e), Variant(TDateTime::fromDate(2024, 3, 5)));
    e->setText("05.03.____ 10:00:00");
    EXPECT_EQ(EditDateGetDateTime(*e),
              Variant(TDateTime::fromDateTime(TDateTime::today().year(), 3, 5, 10, 0, 0)));
    EXPECT_EQ(e->text(), "05.03.____ 10:00:00");  // the field is left as typed
    EditDateSetDateTime(*e, Variant::null());
    EXPECT_EQ(e->text(), "__.__.____ __:__:__");
    EXPECT_TRUE(EditDateGetDateTime(*e).isNull());
}

// --- TComboExact -------------------------------------------------------------------

TEST(ComboExactCaptions, FollowThePrecisionTable) {
    // The precision counts decimal places, and negative numbers count places left of the point: -3
    // is thousands, 2 is hundredths. Each row is checked in both directions, so a caption must
    // lead back to its own number.
    const std::pair<int, const char*> table[] = {
        {-3, "До тысяч"},   {-2, "До сотен"},  {-1, "До десяти"},   {0, "До целых"},    {1, "До десятых"},
        {2, "До сотых"},    {3, "До тысячных"}, {4, "До 0.0001"},   {5, "До 0.00001"},  {6, "До 0.000001"},
    };
    for (auto [p, caption] : table) {
        EXPECT_EQ(ExactCaption(p), caption);
        EXPECT_EQ(ExactFromCaption(caption), p);
    }
    EXPECT_EQ(ExactCaption(7), "");
    // An unknown caption gives 0, the same as the caption for whole numbers, so a caller cannot
    // tell the two apart by the result.
    EXPECT_EQ(ExactFromCaption("До миллионов"), 0);
}

TEST_F(EditCtrlTest, ComboExactListsItsRangeAndFollowsItsField) {
    auto* c = form->make<TComboExact>("cbExact");
    EXPECT_EQ(c->parent(), form);
    c->SetMinExact(0);
    c->SetMaxExact(6);
    // Both ends are included: 0 to 6 makes seven entries. The limits asked for next lie outside
    // the table and are cut to it, 9 to 6 and -5 to -3.
    EXPECT_EQ(c->items().size(), 7u);
    c->SetMaxExact(9);
    EXPECT_EQ(c->items().size(), 7u);
    c->SetMinExact(-5);
    EXPECT_EQ(c->MinExact(), -3);
    EXPECT_EQ(c->items().front(), "До тысяч");

    db::ClientDataSet ds;
    ds.addFieldDef("EXACT", db::FieldType::Integer);
    ds.createDataSet();
    ds.append();
    ds.fieldByName("EXACT").setAsInteger(2);
    ds.post();
    db::DataSource src(&ds);
    c->SetDataSource(&src);
    // The field was defined as "EXACT", so the lookup by name ignores case. Once source and field
    // are both set, the combo takes over the current record's 2.
    c->SetDataField("Exact");
    EXPECT_EQ(c->Exact(), 2);
    EXPECT_EQ(c->text(), "До сотых");

    // Setting the precision writes through to the bound field; the test does not put the data set
    // into edit mode itself.
    c->SetExact(4);
    EXPECT_EQ(ds.fieldByName("EXACT").asInteger(), 4);
    EXPECT_EQ(c->text(), "До 0.0001");
}

// --- lookup combos -----------------------------------------------------------------

TEST_F(EditCtrlTest, DeleteClearsALookupOnlyWhenItMay) {
    auto* lc = form->add<TcsLookupCombobox>("lcGroup");
    lc->setList({"Первая", "Вторая"}, {ui::Variant(int64_t(1)), ui::Variant(int64_t(2))});
    lc->SetKeyValue(ui::Variant(int64_t(2)));
    form->show();
    lc->setFocus();
    // The flag is looked at when the key arrives, so it can be switched while the control has the
    // focus.
    lc->isCanClear = false;
    form->pressKey(ui::vk::Delete);
    EXPECT_EQ(lc->KeyValue().asIntOr(), 2);
    lc->isCanClear = true;
    form->pressKey(ui::vk::Delete);
    EXPECT_TRUE(lc->KeyValue().isEmpty());
}

TEST_F(EditCtrlTest, EscClosesAnOpenLookupListWithoutChoosing) {
    auto* lc = form->add<TcsDBLookupCombobox>("lcGroup");
    lc->setList({"Первая", "Вторая"}, {ui::Variant(int64_t(1)), ui::Variant(int64_t(2))});
    lc->SetKeyValue(ui::Variant(int64_t(1)));
    form->show();
    lc->setFocus();
    lc->dropDown();
    // Moves the highlight to the second entry; without this the key would be 1 anyway and the last
    // check would prove nothing about Esc.
    form->pressKey(ui::vk::Down);
    form->pressKey(ui::vk::Escape);
    EXPECT_FALSE(lc->droppedDown());
    EXPECT_EQ(lc->KeyValue().asIntOr(), 1);
}

} // namespace

// Works without the fixture, hence the resets at both ends. The ancestry runs from the root class
// down to the editor itself, and the order is part of the comparison.
TEST(EditCtrlClasses, ScriptsSeeTheAncestryOfTheProgramsEditors) {
    qx::ui::app().reset();
    auto* f = qx::ui::app().createForm<qx::ui::Form>("frm");
    EXPECT_EQ(f->add<TEditNumber>()->classAncestry(),
              (std::vector<std::string>{"TComponent", "TControl", "TEdit", "TNumberEdit", "TEditNumber"}));
    EXPECT_TRUE(f->add<TEditDate>()->inheritsFrom("TMaskEdit"));
    EXPECT_TRUE(f->add<TcsDateTimeEdit>()->inheritsFrom("TDateTimeEdit"));
    qx::ui::app().reset();
}
