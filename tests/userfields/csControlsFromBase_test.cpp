/*
 * Checks how a card is built from field definitions: which controls appear, where they stand, on
 * which page, and which warnings are raised. The fixture cases fill definitions with field(), pass
 * them to draw(), which builds them into a new scroll box, and look the controls up by a prefix
 * plus the field name, such as E_A or L_A. Messages shown meanwhile collect in boxes, which comes
 * from the base fixture and is cleared before a later build whose messages are counted. The cases
 * marked TEST call plain functions for layout order, number lengths and scripts and need no form.
 */
#include "userfields/csControlsFromBase.h"

#include "UserFieldsFixture.h"
#include "core/data/CommonUtil.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"

#include "userfields/GoodsPickerHook.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// A user-defined table kind (its DefineSprInAnyTable row) for the cards.
constexpr int kKind = 40;
// Its row is stored with PAGECOUNT=2, so a field on page 2 is within the card, while the same
// field under kKind draws a warning.
constexpr int kTwoPageKind = 41;

// Builds a visible field of kKind. The note is "Поле " plus the name, and that text comes back in
// page warnings and in check box captions, so changing it breaks those expectations. Length is
// text because number fields write sign, digits and decimals in it.
TUserFieldDefinition field(const std::string& Name, int Type, int Page = 1, const std::string& Length = "10") {
    TUserFieldDefinition d;
    d.TableName = "ANYTABLE";
    d.IdTypeSpr = kKind;
    d.FieldName = Name;
    d.FieldNote = "Поле " + Name;
    d.FieldType = Type;
    d.FieldLength = Length;
    d.IsVisible = 1;
    d.PageNumber = Page;
    return d;
}

// Holds one form with one card builder per test; the pointers are plain and the fixture deletes
// nothing itself. container, height and first describe the latest draw().
class ControlsFromBaseTest : public UserFieldsFixture {
protected:
    // This static hides the one of the base class, and the test framework calls just the most
    // derived one, so the base version must be called by hand, before the inserts that need its
    // connection.
    static void SetUpTestSuite() {
        UserFieldsFixture::SetUpTestSuite();
        ExecStatement(MainConnectionName,
                      "INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldName) VALUES (40, 'Склады', "
                      "'AnyStores', 'Name')");
        ExecStatement(MainConnectionName,
                      "INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldName, INTERFACEVALUES) VALUES (41, "
                      "'Два листа', 'AnyTwo', 'Name', 'PAGECOUNT=2')");
    }
    void SetUp() override {
        UserFieldsFixture::SetUp();
        app().reset();
        form = app().createForm<Form>("frmAnyTableSprKart");
        card = form->make<TcsControlsFromBase>("ControlsFromBase");
        card->HostForm = form;
    }
    void TearDown() override {
        // Undoes the set-up in reverse: the application is reset first, then the base fixture is
        // torn down.
        app().reset();
        UserFieldsFixture::TearDown();
    }
    // Each build goes into a new container, as the host makes one per build.
    void draw(const std::vector<TUserFieldDefinition>& defs) {
        // The counter gives names sbFields1, sbFields2 and so on, so two builds on one form do not
        // share a container name.
        container = form->add<ScrollBox>("sbFields" + std::to_string(++builds));
        container->setBounds(0, 0, 600, 400);
        // height and first are results: the build writes the height it needs and the first field
        // control into them.
        card->DrawForm(defs, container, height, first);
    }
    // Looks in the latest container, so controls of an earlier draw() are not found. The result is
    // null both for an unknown name and for a component that is not a control.
    Control* byName(const std::string& name) { return dynamic_cast<Control*>(container->findComponent(name)); }
    std::vector<std::string> captions() {
        // Captions come in page order with their padding blanks, which the expectations spell out.
        std::vector<std::string> c;
        for (TabSheet* p : card->PageControl->pages()) c.push_back(p->caption());
        return c;
    }

    Form* form = nullptr;
    ScrollBox* container = nullptr;
    TcsControlsFromBase* card = nullptr;
    int height = 0, builds = 0;
    Control* first = nullptr;
};

struct GeometryCase {
    const char* Name;
    int LabelTop, ControlTop;
};

TEST_F(ControlsFromBaseTest, FieldsAreLaidOutRowByRowAt96Dpi) {
    draw({field("A", 0), field("B", 0), field("C", 0)});
    // Rows are 25 apart, starting at 12 for labels and 10 for controls: B is at 12 + 25 = 37 and
    // 10 + 25 = 35, C at 62 and 60.
    const GeometryCase cases[] = {{"A", 12, 10}, {"B", 37, 35}, {"C", 62, 60}};
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(byName(std::string("L_") + c.Name), nullptr);
        EXPECT_EQ(byName(std::string("L_") + c.Name)->top(), c.LabelTop);
        EXPECT_EQ(byName(std::string("L_") + c.Name)->left(), 10);
        EXPECT_EQ(byName(std::string("E_") + c.Name)->top(), c.ControlTop);
        EXPECT_EQ(byName(std::string("E_") + c.Name)->left(), 210);
    }
    // The page's field panel: 3 rows give 83, then the largest top 62 + 20.
    EXPECT_EQ(card->PageRows.ControlOf("1")->height(), 82);
    // The height follows the row count, 58 + 3 * 25 = 133.
    EXPECT_EQ(height, 133);
    EXPECT_EQ(first, byName("E_A"));
    // A single page shows no tabs; the three-page card further down does.
    EXPECT_FALSE(card->PageControl->tabsVisible());
    EXPECT_EQ(card->FieldPages.Value("B"), "1");

    // A stored TOP moves the control and grows the panel.
    TUserFieldDefinition stored = field("B", 0);
    // Stored layout values are NAME=value lines separated by CR LF. Here they replace the computed
    // row position 35 and the usual left of 210.
    stored.InterfaceValues = "TOP=300\r\nLEFT=250";
    draw({field("A", 0), stored, field("C", 0)});
    EXPECT_EQ(byName("E_B")->top(), 300);
    EXPECT_EQ(byName("E_B")->left(), 250);
    // The largest top is now 300, and 300 + 20 gives 320, where the three plain rows gave 82.
    EXPECT_EQ(card->PageRows.ControlOf("1")->height(), 320);
}

TEST_F(ControlsFromBaseTest, RowsSkipClosedRepeatedAndHiddenFields) {
    // The lower-case "a" repeats A, since field names are compared without regard to case.
    TUserFieldDefinition closed = field("X", 0), hidden = field("H", 0), again = field("a", 0);
    closed.Status = -1;
    hidden.IsVisible = 0;
    draw({closed, field("A", 0), again, hidden, field("B", 0)});
    EXPECT_EQ(byName("E_X"), nullptr);
    // The closed field before A takes no row, so A still starts at the first label position, 12.
    EXPECT_EQ(byName("L_A")->top(), 12);
    EXPECT_EQ(byName("L_H"), nullptr);
    // A hidden field does get its control, invisible and without a label, so code that looks it up
    // by name still finds it.
    ASSERT_NE(byName("E_H"), nullptr);
    EXPECT_FALSE(byName("E_H")->visible());
    // B is on the second row: neither the repeated field nor the hidden one used up a row.
    EXPECT_EQ(byName("L_B")->top(), 37);
    // The repeated row leaves the field's page entry without its control.
    EXPECT_EQ(card->FieldPages.ControlOf("A"), nullptr);
    // The two maps differ here: the control map keeps the control built for the first A.
    EXPECT_EQ(card->FieldControls.ControlOf("A"), byName("E_A"));
}

TEST_F(ControlsFromBaseTest, PageNumbersBeyondTheCardAddPagesAfterAWarning) {
    // Page 3 on a one-page card adds pages 2 and 3, yet the warning is raised once, for the field
    // and not for each page added.
    draw({field("A", 0), field("C", 0, 3)});
    ASSERT_EQ(boxes.size(), 1u) << boxes.back();
    EXPECT_EQ(boxes[0], "Для компонента <Поле C (C) > некорректно указан номер страницы");
    EXPECT_EQ(captions(), (std::vector<std::string>{"", "  2  ", "  3  "}));
    EXPECT_TRUE(card->PageControl->tabsVisible());
    EXPECT_EQ(card->FieldPages.Value("C"), "3");

    // A memo shares its page with a text field: the same warning, both built.
    boxes.clear();
    // Type 7 is the memo; its control is looked up with the prefix P_, not E_.
    TUserFieldDefinition memo = field("M", 7);
    memo.FieldNote = "Описание";
    draw({field("A", 0), memo});
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(byName("E_A"), nullptr);
    EXPECT_NE(byName("P_M"), nullptr);
}

TEST_F(ControlsFromBaseTest, AKindOfTwoPagesCaptionsItsTabs) {
    TUserFieldDefinition a = field("A", 0), b = field("B", 0, 2);
    // The page count is read from the kind's row, so both fields must name the two-page kind. The
    // first page is then captioned "Свойства" where a one-page kind leaves it blank.
    a.IdTypeSpr = b.IdTypeSpr = kTwoPageKind;
    draw({a, b});
    EXPECT_EQ(captions(), (std::vector<std::string>{"Свойства", "  2  "}));
    EXPECT_TRUE(boxes.empty());
    // The only field of a page gets the whole page.
    EXPECT_EQ(card->PageRows.ControlOf("2")->align(), Align::Client);
}

TEST_F(ControlsFromBaseTest, EachTypeGetsItsControl) {
    // One field per control type, all in one build, so that the absence of any warning covers them
    // together.
    TUserFieldDefinition required = field("REQ", 4), list = field("LST", 10), yes = field("YES", 9),
                         number = field("NUM", 3, 1, "-10.2"), pick = field("SUP", 2), button = field("BTN", 13);
    required.Is_Always = 1;
    list.ListValues = "Первый\r\nВторой";
    // A reference field needs FieldSpr to point at an existing reference; the next test shows what
    // an unknown one does.
    pick.FieldSpr = "1;3";
    button.InterfaceValues = "WIDTH=77";
    draw({field("TXT", 0, 1, "5"), number, field("DAT", 4), required, field("DTM", 19), field("TIM", 24), list, yes,
          field("URL", 14), field("CLR", 23), button, pick});
    EXPECT_TRUE(boxes.empty());
    // The name prefix depends on the kind of control: E_ for text, N_ for numbers, D_ for dates
    // and times, B_ for lists and colours, CHB_ for check boxes, btn_ for buttons and P_ for the
    // picker panel.
    const std::pair<const char*, const char*> kinds[] = {
        {"E_TXT", "TcsMaskEdit"},  {"N_NUM", "TEditNumber"},       {"D_DAT", "TcsDateTimeEdit"},
        {"D_REQ", "TcsDateTimeEdit"}, {"D_DTM", "TcsDateTimeEdit"}, {"D_TIM", "TcsDateTimeEdit"},
        {"B_LST", "TqxCombobox"},  {"CHB_YES", "TcsCheckBox"},     {"E_URL", "TcsURLEditor"},
        {"B_CLR", "TColorComboBox"}, {"btn_BTN", "TButton"},
        // The analytic picker of the goods module where it is installed.
        {"P_SUP", UserFieldGoodsHooks().CreateAnalytic ? "TShopCommonSprPanelCode" : "TcsPanelCode"},
    };
    for (const auto& [name, cls] : kinds) {
        SCOPED_TRACE(name);
        ASSERT_NE(byName(name), nullptr);
        EXPECT_EQ(byName(name)->className(), cls);
    }
    auto* edit = dynamic_cast<TEditNumber*>(byName("N_NUM"));
    // The length "-10.2" is taken apart here: the minus permits negative input, 10 is the maximum
    // length and 2 the number of decimals.
    EXPECT_TRUE(edit->LetMinus());
    EXPECT_EQ(edit->MaxLength(), 10);
    EXPECT_EQ(edit->DecimalCount(), 2);
    // A required date may not be null, and so its calendar below has no Clear button.
    EXPECT_FALSE(dynamic_cast<TcsDateTimeEdit*>(byName("D_REQ"))->AllowNullValue());
    EXPECT_TRUE(dynamic_cast<TcsDateTimeEdit*>(byName("D_DAT"))->AllowNullValue());
    using CB = DateTimeEdit::CalendarButton;
    EXPECT_EQ(dynamic_cast<DateTimeEdit*>(byName("D_REQ"))->calendarButtons(), (std::vector<CB>{CB::Today}));
    EXPECT_EQ(dynamic_cast<DateTimeEdit*>(byName("D_DAT"))->calendarButtons(), (std::vector<CB>{CB::Clear, CB::Today}));
    EXPECT_EQ(dynamic_cast<DateTimeEdit*>(byName("D_DTM"))->calendarButtons(),
              (std::vector<CB>{CB::Clear, CB::Now, CB::Today}));
    // The required date is also wider than the optional one, 160 against 90, though both are type
    // 4.
    EXPECT_EQ(byName("D_REQ")->width(), 160);
    EXPECT_EQ(byName("D_DAT")->width(), 90);
    EXPECT_EQ(dynamic_cast<ComboBox*>(byName("B_LST"))->items(), (std::vector<std::string>{"Первый", "Второй"}));
    EXPECT_EQ(byName("CHB_YES")->caption(), "Поле YES");
    // The check box carries the field note as its own caption, so the separate label exists but
    // stays hidden.
    EXPECT_FALSE(byName("L_YES")->visible());
    EXPECT_FALSE(dynamic_cast<ColorComboBox*>(byName("B_CLR"))->showNames());
    EXPECT_EQ(byName("btn_BTN")->width(), 77);
    EXPECT_EQ(byName("E_URL")->width(), 400);
}

TEST_F(ControlsFromBaseTest, AMissingReferenceStopsTheBuildAfterTheFieldsBeforeIt) {
    TUserFieldDefinition pick = field("TBL", 1);
    // No reference with the number 999 is set up here, so the picker cannot be built.
    pick.FieldSpr = "3;999";
    draw({field("A", 0), pick, field("B", 0)});
    EXPECT_EQ(boxes, (std::vector<std::string>{"Определите справочник для поля 'TBL'"}));
    EXPECT_NE(byName("E_A"), nullptr);
    EXPECT_EQ(byName("E_B"), nullptr);
    // Two rows are counted, 58 + 2 * 25 = 108: the field that failed had already taken its row, B
    // had not.
    EXPECT_EQ(height, 58 + 2 * 25);
}

TEST_F(ControlsFromBaseTest, ARequiredDateAndTimeOffersNowAndKeepsItsTime) {
    TUserFieldDefinition moment = field("DTM", 19);
    moment.Is_Always = 1;
    draw({moment});
    auto* edit = dynamic_cast<TcsDateTimeEdit*>(byName("D_DTM"));
    ASSERT_NE(edit, nullptr);
    using CB = DateTimeEdit::CalendarButton;
    // Being required removes Clear, and Today is not offered either, unlike the required plain
    // date, which gets Today alone.
    EXPECT_EQ(edit->calendarButtons(), (std::vector<CB>{CB::Now}));
    // The calendar is opened before one of its buttons is pressed, as a user would do.
    edit->openCalendar();
    edit->pressCalendarButton(CB::Now);
    const Variant now = edit->TextDate();
    ASSERT_FALSE(now.isNull());
    ASSERT_NE(now.asDate(), nullptr);
    // Date values count days, so 5.0 / 86400 is five seconds, enough for the time between the
    // press and this check.
    EXPECT_LT(std::abs(now.asDate()->Value - TDateTime::now().Value), 5.0 / 86400);
    edit->SetTextDate(Variant(TDateTime::fromDateTime(2024, 3, 5, 14, 30, 15)));
    EXPECT_EQ(edit->text(), "05.03.2024 14:30:15");
    ASSERT_NE(edit->TextDate().asDate(), nullptr);
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn:ss", *edit->TextDate().asDate()), "05.03.2024 14:30:15");
}

TEST_F(ControlsFromBaseTest, ADetailPanelOverAnythingButAUserTableIsRefused) {
    TUserFieldDefinition a = field("A", 0), rows = field("ROWS", 12, 2), b = field("B", 0);
    // With the two-page kind, page 2 raises no page warning, and the one message expected below is
    // the refusal itself.
    for (TUserFieldDefinition* d : {&a, &rows, &b}) d->IdTypeSpr = kTwoPageKind;
    rows.FieldSpr = "1;3";
    draw({a, rows, b});
    EXPECT_EQ(boxes, (std::vector<std::string>{"Тип <Перечисление> работает только с Дополнительными справочниками"}));
    EXPECT_EQ(byName("P_ROWS"), nullptr);
    // Unlike a missing reference, a refused detail panel is skipped and the build goes on to B.
    EXPECT_NE(byName("E_B"), nullptr);
}

TEST_F(ControlsFromBaseTest, CtrlF3WrapsAndEnterOnOkOpensTheNextPage) {
    draw({field("A", 0), field("B", 0, 2), field("C", 0, 3)});
    // Enter turns the page while the OK button is the active control, hence a real TBtnOk made
    // active before the first key.
    auto* ok = form->add<TBtnOk>("btnOk");
    ASSERT_EQ(card->PageControl->activePageIndex(), 0);
    KeyCode key = vk::Return;
    form->setActiveControl(ok);
    card->HandleFormKeyDown(key, shift::None);
    EXPECT_EQ(card->PageControl->activePageIndex(), 1);
    card->HandleFormKeyDown(key, shift::None);
    EXPECT_EQ(card->PageControl->activePageIndex(), 2);
    card->HandleFormKeyDown(key, shift::None);  // the last page: the host may close
    EXPECT_EQ(card->PageControl->activePageIndex(), 2);
    // From the last page, index 2, Ctrl+F3 goes round to index 0, whereas Enter stayed where it
    // was.
    key = vk::F3;
    card->HandleFormKeyDown(key, shift::Ctrl);
    EXPECT_EQ(card->PageControl->activePageIndex(), 0);
}

// In design mode a control is dragged only on its own field panel and is
// dropped wholly inside it.
TEST_F(ControlsFromBaseTest, DesignModeDragsControlsWithinTheirPanel) {
    // Set before draw(), because the drag modes and handlers checked below are in place as soon as
    // the build returns.
    card->DesignMode = true;
    // Cleared first, so the later check proves that the build or the drag-over set it, before any
    // drop took place.
    card->LayoutChanged = false;
    draw({field("A", 0), field("B", 0)});
    Control* edit = byName("E_A");
    Control* label = byName("L_A");
    auto* panel = dynamic_cast<Control*>(card->PageRows.ControlOf("1"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(edit->parent(), panel);
    EXPECT_EQ(edit->dragMode(), DragMode::Automatic);
    EXPECT_EQ(label->dragMode(), DragMode::Automatic);
    ASSERT_TRUE(panel->OnDragOver);
    struct Case {
        Control* source;
        int x, y;
        bool accept;
    };
    // One accepted point inside the panel, then one past the right edge, one above the top, and a
    // source that does not belong to the panel.
    for (const Case& c : {Case{edit, 20, 20, true}, Case{edit, panel->width() + 5, 20, false},
                          Case{edit, 20, -1, false}, Case{form, 20, 20, false}}) {
        DragObject drag(c.source);
        // Starts as true, so a refusal must be written by the handler.
        bool accept = true;
        panel->OnDragOver(panel, drag, c.x, c.y, DragState::Move, accept);
        EXPECT_EQ(accept, c.accept) << c.x << "," << c.y;
    }
    EXPECT_TRUE(card->LayoutChanged);
    ASSERT_TRUE(edit->OnEndDrag);
    edit->OnEndDrag(edit, panel, panel->width() + 100, -20);
    // The drop point is pulled back inside: the right edge ends one pixel short of the panel's
    // width, and the top of -20 becomes 0.
    EXPECT_EQ(edit->left(), panel->width() - edit->width() - 1);
    EXPECT_EQ(edit->top(), 0);
    // Dropped nowhere it stays.
    edit->OnEndDrag(edit, nullptr, 5, 5);
    EXPECT_EQ(edit->top(), 0);

    // A container the designer cannot work in is named in a warning.
    boxes.clear();
    auto* group = form->add<GroupBox>("gbFields");
    card->DrawForm({field("A", 0)}, group, height, first);
    EXPECT_EQ(boxes, std::vector<std::string>{"TGroupBox (gbFields) не обрабатывается в режиме конструктора"});
}

// A and C store a filter number, B does not and fits in by its Nomer. In filter order C has 1, B 2
// and A 3, giving CBA; without the flag Nomer alone gives ABC.
TEST(FilterLayoutOrder, FollowsTheFilterTabOrderWhereStored) {
    TUserFieldDefinition a = field("A", 0), b = field("B", 0), c = field("C", 0);
    a.Nomer = 1;
    a.InterfaceValues = "FILTR_NOMER=3\r\nTOP=10";
    b.Nomer = 2;
    c.Nomer = 3;
    c.InterfaceValues = "FILTR_NOMER=1";
    auto names = [](const std::vector<TUserFieldDefinition>& defs) {
        std::string out;
        for (const TUserFieldDefinition& d : defs) out += d.FieldName;
        return out;
    };
    EXPECT_EQ(names(FilterLayoutOrder({a, b, c}, false)), "ABC");
    EXPECT_EQ(names(FilterLayoutOrder({a, b, c}, true)), "CBA");
}

TEST(ParseNumberFieldLength, ReadsSignDigitsAndDecimals) {
    struct Case {
        const char* Length;
        bool Negative;
        int Digits, Decimals;
    };
    // Point and comma both separate the decimals. Just two decimal digits are read, so "12.345"
    // gives 34, and text that is not a number gives zeros instead of an error.
    const Case cases[] = {{"-10.2", true, 10, 2}, {"10,3", false, 10, 3}, {"8", false, 8, 0},
                          {"12.345", false, 12, 34}, {"", false, 0, 0}, {"x.y", false, 0, 0}};
    for (const Case& c : cases) {
        const TNumberFieldLength l = ParseNumberFieldLength(c.Length);
        EXPECT_EQ(l.Negative, c.Negative) << c.Length;
        EXPECT_EQ(l.Digits, c.Digits) << c.Length;
        EXPECT_EQ(l.Decimals, c.Decimals) << c.Length;
    }
}

TEST(StripEmptyScript, DropsBlankLinesAndAnEmptyBlock) {
    using Lines = std::vector<std::string>;
    // Blank lines go first, so "begin", "", "end" becomes an empty block and vanishes. The
    // upper-case pair stays, since this comparison minds case.
    const std::pair<Lines, Lines> cases[] = {
        {{"", "  ", "\t"}, {}},
        {{"begin", "", "end", " "}, {}},
        {{"BEGIN", "END"}, {"BEGIN", "END"}},
        {{"begin", " x := 1;", "", "end"}, {"begin", " x := 1;", "end"}},
    };
    for (const auto& [in, out] : cases) {
        // Works on a copy because the lines are changed in place.
        Lines l = in;
        StripEmptyScript(l);
        EXPECT_EQ(l, out);
    }
    EXPECT_EQ(PrepareChangeScript("begin\r\nend\r\n"), Lines{});
    // A script without its own block is wrapped in begin and end.
    EXPECT_EQ(PrepareChangeScript("x := 1;\r\n\r\ny := 2;"), (Lines{"begin", "x := 1;", "y := 2;", "end"}));
    // Here an existing block is recognised despite case and surrounding blanks; it is kept as
    // written and not wrapped a second time.
    EXPECT_EQ(PrepareChangeScript(" Begin\r\nx := 1;\r\n END "), (Lines{" Begin", "x := 1;", " END "}));
}

TEST_F(ControlsFromBaseTest, SetArrayChangesItemsOfACombo) {
    TUserFieldDefinition list = field("CMB", 5);
    list.ListValues = "a\r\nb\r\nc";
    draw({list});
    auto* combo = dynamic_cast<TqxCombobox*>(byName("B_CMB"));
    struct Case {
        const char* Name;
        int Index;
        const char* Value;
        bool Handled;
    };
    // The name is field, dot, property, in any case, with an index from 0. A missing property, an
    // unsupported one or an unknown field returns false.
    const Case cases[] = {{"CMB.ITEMS", 1, "x", true}, {"cmb.items", 2, "y", true}, {"CMB", 1, "z", false},
                          {"CMB.TEXT", 1, "z", false}, {"NONE.ITEMS", 0, "z", false},
                          {"CMB.ITEMSDISABLED", 0, "true", true}};
    for (const Case& c : cases) EXPECT_EQ(card->SetArrayProperty(c.Name, c.Index, c.Value), c.Handled) << c.Name;
    // The refused calls with "z" left the list alone: item 1 is still "x".
    EXPECT_EQ(combo->items(), (std::vector<std::string>{"a", "x", "y"}));
    EXPECT_TRUE(combo->IsItemDisabled(0));
}

} // namespace
