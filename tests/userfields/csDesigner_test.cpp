// The run-time designer of a card and the stored layout.

#include "userfields/csDesigner.h"

#include "UserFieldsFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/os/NameValue.h"
#include "userfields/csControlsFromBase.h"
#include "userfields/csCardDesignForm.h"

#include "platform/db/Firebird.h"
#include "support/CommittedElsewhere.h"
#include "platform/image/Picture.h"

#include <gtest/gtest.h>

using namespace qx::ui;

namespace {

// A user-defined table kind (70) with a text, a number and a date field.
class CardDesignerTest : public UserFieldsFixture {
protected:
    // The inserts below write 70 as a literal, so both must change together.
    static constexpr int kKind = 70;
    // Stores the kind and its three fields once for the suite; the tests read them back through
    // ReadFieldDefinitions.
    static void SetUpTestSuite() {
        UserFieldsFixture::SetUpTestSuite();
        ExecStatement(MainConnectionName,
                      "INSERT INTO DefineSprInAnyTable (Id, Name, TableName, FieldName, INTERFACEVALUES) "
                      "VALUES (70, 'Договоры', 'CONTRACTS', 'NAME', 'PAGECOUNT=1\r\nWIDTH=500\r\nHEIGHT=300')");
        // Id serves as the row key and as the order number Nomer, and Name doubles as the field
        // note, so the fields start in the order TITLE, SUMMA, SIGNED.
        struct Row {
            int Id;
            const char* Name;
            int Type;
            const char* Interface;
        };
        // TITLE starts with both card values and a FILTR_ value, so a save of one layout can be
        // checked for keeping the other.
        const Row rows[] = {{71, "TITLE", 0, "FILTR_TOP=5\r\nLEFT=210\r\nTOP=10"},
                            {72, "SUMMA", 3, ""},
                            {73, "SIGNED", 4, ""}};
        for (const Row& r : rows)
            ExecStatement(MainConnectionName,
                          "INSERT INTO DefineSprFields (Id, TableName, IdTypeSpr, FieldName, FieldNote, FieldType, "
                          "FieldLength, IsVisible, ShowInReestr, PageNumber, Nomer, InterfaceValues, Status) "
                          "VALUES (:Id, 'ANYTABLE', 70, :Name, :Name, :Type, '20', 1, 1, 1, :Id, :Iv, 0)",
                          {{"Id", r.Id}, {"Name", r.Name}, {"Type", r.Type}, {"Iv", r.Interface}});
    }

    void SetUp() override {
        UserFieldsFixture::SetUp();
        // Each test starts from a reset application and builds its own form through open().
        app().reset();
    }
    void TearDown() override {
        app().reset();
        UserFieldsFixture::TearDown();
    }
    // Opens the kind's card (or its filter layout) in a design run.
    void open(bool Filter) {
        // The order matters: the designer gets its form and box, the card gets its modes and the
        // designer, then the fields are drawn, and the run begins last, when there are controls
        // for handles to stand in for.
        form = app().createForm<Form>("frmAnyTableSprKart");
        box = form->add<ScrollBox>("sbFields");
        box->setBounds(0, 0, 600, 400);
        designer = form->make<TcsDesigner>("Designer");
        designer->CardForm = form;
        designer->FieldsBox = box;
        card = form->make<TcsControlsFromBase>("ControlsFromBase");
        card->HostForm = form;
        card->DesignMode = true;
        // Filter layouts use other control names: a number or date field gets a pair such as
        // N_SUMMA_1 and N_SUMMA_2.
        card->FilterMode = Filter;
        card->Designer = designer;
        // Kept in a member because FinishDesign and SaveLayout need the same definitions later; a
        // second open() reads them afresh from the database.
        defs = ReadFieldDefinitions("ANYTABLE", kKind);
        int height = 0;
        Control* first = nullptr;
        card->DrawForm(defs, box, height, first);
        designer->BeginDesign();
    }
    // Handles are found by the name of the control they stand for, so handle() and byName() take
    // the same name but return different objects.
    TcsSprDesignControl* handle(const std::string& Control) { return designer->HandleOf(Control); }
    Control* byName(const std::string& Name) { return dynamic_cast<Control*>(box->findComponent(Name)); }
    // The column name is joined into the statement because a parameter can carry a value but not a
    // name. The row must exist; a null column is returned as an empty string.
    std::string stored(int Id, const char* Column) {
        const TSelectedRows r = SelectRows(MainConnectionName,
                                           "SELECT " + std::string(Column) + " FROM DefineSprFields WHERE Id = :Id",
                                           {{"Id", Id}});
        return r.Rows[0][0].isNull() ? std::string() : r.Rows[0][0].asString();
    }
    // Reads the layout lines of the kind itself, where page count and sizes are kept.
    std::string kindValues() {
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT INTERFACEVALUES FROM DefineSprInAnyTable WHERE Id = 70", {});
        return r.Rows[0][0].asString();
    }

    Form* form = nullptr;
    ScrollBox* box = nullptr;
    TcsDesigner* designer = nullptr;
    TcsControlsFromBase* card = nullptr;
    std::vector<TUserFieldDefinition> defs;
};

TEST_F(CardDesignerTest, HandlesStandInForTheFieldsUntilTheRunEnds) {
    open(false);
    ASSERT_EQ(designer->Handles().size(), 3u);
    TcsSprDesignControl* title = handle("E_TITLE");
    ASSERT_TRUE(title);
    // During the run the field control is hidden and its handle is shown in its place.
    EXPECT_FALSE(byName("E_TITLE")->visible());
    EXPECT_TRUE(title->visible());
    EXPECT_EQ(title->hint(), "E_TITLE");
    ASSERT_TRUE(designer->AlignWindow());
    EXPECT_EQ(designer->AlignWindow()->findComponent("ToolButton1") != nullptr, true);
    // Ten commands with their hints and a separator before the tab-order pair;
    // the window is not closed while the run is open.
    std::vector<std::string> bar;
    // Each entry is name:hint, or the bare name where there is no hint, so the separator shows up
    // as plain "ToolButton11".
    for (ToolButton* b : dynamic_cast<ToolBar*>(designer->AlignWindow()->findComponent("ToolBar1"))->buttons())
        bar.push_back(b->name() + (b->hint().empty() ? "" : ":" + b->hint()));
    EXPECT_EQ(bar.size(), 11u);
    EXPECT_EQ(bar[8], "ToolButton11");
    EXPECT_EQ(bar[9], "ToolButton9:Назначить порядок обхода элементов");
    // Starts as true, so the refusal has to come from the window's own handler.
    bool canClose = true;
    designer->AlignWindow()->OnCloseQuery(designer->AlignWindow(), canClose);
    EXPECT_FALSE(canClose);

    // Moving clamps at 0: the leftmost handle never goes below it.
    title->setLeft(1);
    handle("N_SUMMA")->setLeft(40);
    designer->Select(title);
    // The second argument adds to the selection; without it Select replaces what was selected.
    designer->Select(handle("N_SUMMA"), true);
    struct Move {
        int dx, dy, titleLeft, summaLeft;
    };
    // The second step to the left moves nothing: TITLE is already at 0, and SUMMA stays at 39 so
    // that the distance between them is kept. A step of 2 then moves both.
    for (const Move& m : {Move{-1, 0, 0, 39}, Move{-1, 0, 0, 39}, Move{2, 0, 2, 41}}) {
        designer->MoveSelection(m.dx, m.dy);
        EXPECT_EQ(title->left(), m.titleLeft);
        EXPECT_EQ(handle("N_SUMMA")->left(), m.summaLeft);
    }
    // The width changes only with one handle selected.
    const int width = byName("N_SUMMA")->width();
    // The key is reported as handled, yet with two handles selected neither it nor ResizeSelected
    // alters the width.
    EXPECT_TRUE(designer->DialogKey(vk::Right, shift::Ctrl));
    designer->ResizeSelected(5);
    EXPECT_EQ(byName("N_SUMMA")->width(), width);
    // Selecting SUMMA alone makes Shift+Right effective: one pixel, applied to the control and to
    // its handle alike.
    designer->Select(handle("N_SUMMA"));
    EXPECT_TRUE(designer->DialogKey(vk::Right, shift::Shift));
    EXPECT_EQ(byName("N_SUMMA")->width(), width + 1);
    EXPECT_EQ(handle("N_SUMMA")->width(), width + 1);

    // Cancel too puts every control where its handle is.
    title->setLeft(77);
    // The position is checked on the control, since the list of handles is empty once the run has
    // finished.
    card->FinishDesign(false, defs, box);
    EXPECT_TRUE(designer->Handles().empty());
    EXPECT_EQ(designer->AlignWindow(), nullptr);
    EXPECT_TRUE(byName("E_TITLE")->visible());
    EXPECT_EQ(byName("E_TITLE")->left(), 77);
}

// The function takes and returns encoded picture data, so the test encodes a white 20 x 14
// picture, has it marked and decodes the result.
TEST(DesignPictures, ASelectedHandleShowsSixMarks) {
    const std::string white =
        qx::image::encodePicture(qx::image::Picture::filled(20, 14, 0xFFFFFFFFu), qx::image::ImageFormat::Png);
    const qx::image::Picture marked = qx::image::decodePicture(SelectionMarkedPicture(white));
    ASSERT_EQ(marked.width, 20);
    // One colour channel is enough to tell black marks from the white ground.
    auto black = [&](int x, int y) { return marked.pixel(x, y)[0] == 0; };
    // Each mark is probed on both sides of an edge. The left corners cover x 0 to 4, the upper
    // right starts at 15, the middle marks cover 8 to 12, and the lower right starts at x 16 and y
    // 10, so (15,13) and (16,9) stay white.
    struct Point {
        int x, y;
        bool black;
    };
    // Corners 5 x 5 (the lower right 4 x 4), the middles of the upper and lower edges 5 wide.
    for (const Point& p : {Point{0, 0, true}, Point{4, 4, true}, Point{5, 0, false}, Point{0, 13, true},
                           Point{0, 8, false}, Point{19, 0, true}, Point{15, 4, true}, Point{14, 0, false},
                           Point{8, 0, true}, Point{12, 13, true}, Point{13, 13, false}, Point{16, 10, true},
                           Point{15, 13, false}, Point{16, 9, false}, Point{10, 6, false}}) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(black(p.x, p.y), p.black);
    }
    // No picture in gives no picture out, without an attempt to decode it.
    EXPECT_EQ(SelectionMarkedPicture(""), "");
    const qx::image::Picture grid = qx::image::decodePicture(DesignGridPicture());
    EXPECT_EQ(grid.width, 1600);
    EXPECT_EQ(grid.height, 1200);
    // A grid dot is black at (8,4), and its right neighbour already has the background value 192.
    EXPECT_EQ(grid.pixel(8, 4)[0], 0);
    EXPECT_EQ(grid.pixel(9, 4)[0], 192);
}

TEST_F(CardDesignerTest, AutomaticTabOrderGoesByLowerEdgeThenLeft) {
    open(false);
    // SIGNED and SUMMA end on one line, SIGNED further left; TITLE lower.
    struct Place {
        const char* control;
        int left, top;
    };
    // With a height of 21 the lower edges are 20 + 21 = 41 for SUMMA and SIGNED and 200 + 21 = 221
    // for TITLE. Left 20 against 300 decides between the first two.
    for (const Place& p : {Place{"E_TITLE", 10, 200}, Place{"N_SUMMA", 300, 20}, Place{"D_SIGNED", 20, 20}}) {
        handle(p.control)->setLeft(p.left);
        handle(p.control)->setTop(p.top);
        handle(p.control)->setHeight(21);
        // Handle and control get the same height, so the expected order does not hang on the
        // default height of each control type.
        byName(p.control)->setHeight(21);
    }
    // Pages are counted from 0 here, while the stored PageNumber of these fields is 1.
    designer->AutoTabOrder(0);
    EXPECT_EQ(designer->PageTabOrder(0), (std::vector<std::string>{"SIGNED", "SUMMA", "TITLE"}));
    // The dialog's buttons move a field up and down within the page.
    TfrmTabOrder dialog;
    dialog.ListField->setItems(designer->PageTabOrder(0));
    // TITLE starts at index 2 and needs two moves to reach the top. The third press must change
    // nothing, and the selection travels with the field.
    dialog.ListField->setItemIndex(2);
    dialog.btnUpClick();
    dialog.btnUpClick();
    dialog.btnUpClick();
    EXPECT_EQ(dialog.ListField->items(), (std::vector<std::string>{"TITLE", "SIGNED", "SUMMA"}));
    EXPECT_EQ(dialog.ListField->itemIndex(), 0);
    // The order from the dialog takes effect when it is handed back to the designer; the list
    // entry then pairs an order key with the field name.
    designer->SetPageTabOrder(0, dialog.ListField->items());
    EXPECT_EQ(designer->TabOrderList.front(), (std::pair<std::string, std::string>{"000000", "TITLE"}));
    // Ends the run before teardown; false means the layout is not to be kept.
    card->FinishDesign(false, defs, box);
}

TEST_F(CardDesignerTest, SavingTheFilterLayoutLeavesTheCardLayout) {
    // The card: TITLE moved 8 to the right keeps its other lines.
    open(false);
    // The stored LEFT is 210, so 210 + 8 gives the 218 looked for below.
    handle("E_TITLE")->setLeft(handle("E_TITLE")->left() + 8);
    // SIGNED is left out on purpose: the listed fields get Nomer 1 and 2, and the one missing from
    // the list gets 999.
    designer->SetPageTabOrder(0, {"SUMMA", "TITLE"});
    box->setWidth(620);
    // Ending the run and saving are called separately here, which avoids the question that
    // FinishDesign asks; the second half of the test goes through it.
    designer->EndDesign();
    card->SaveLayout(defs, box);
    const std::string titleCard = stored(71, "InterfaceValues");
    EXPECT_NE(titleCard.find("LEFT=218"), std::string::npos) << titleCard;
    EXPECT_NE(titleCard.find("FILTR_TOP=5"), std::string::npos) << titleCard;
    // The label's position is saved with the field as well, although the row had no such line
    // before.
    EXPECT_NE(titleCard.find("LABEL_TOP="), std::string::npos) << titleCard;
    EXPECT_EQ(stored(72, "Nomer"), "1");
    EXPECT_EQ(stored(71, "Nomer"), "2");
    EXPECT_EQ(stored(73, "Nomer"), "999");
    EXPECT_NE(kindValues().find("WIDTH=620"), std::string::npos);
    app().reset();

    // The filter layout: its own names, order and size; the card's stay.
    const std::string summaCard = stored(72, "InterfaceValues");
    // Reads the definitions again, now with the card layout just saved, and draws the filter
    // version on a new form.
    open(true);
    ASSERT_TRUE(handle("N_SUMMA_1"));
    ASSERT_TRUE(handle("N_SUMMA_2"));
    // The second control of a pair has its own stored name, so this position appears as
    // FILTR_2_LEFT.
    handle("N_SUMMA_2")->setLeft(450);
    // The list names each half of a pair, but a field has one stored number: SUMMA gets 2, the
    // place of its first half.
    designer->SetPageTabOrder(0, {"TITLE", "SUMMA_1", "SUMMA_2", "SIGNED_1", "SIGNED_2"});
    box->setHeight(333);
    card->FinishDesign(true, defs, box);  // the question is answered "Да"
    const std::string titleFilter = stored(71, "InterfaceValues");
    EXPECT_NE(titleFilter.find("LEFT=218"), std::string::npos) << titleFilter;
    EXPECT_NE(titleFilter.find("FILTR_NOMER=1"), std::string::npos) << titleFilter;
    const std::string summaFilter = stored(72, "InterfaceValues");
    EXPECT_NE(summaFilter.find("FILTR_2_LEFT=450"), std::string::npos) << summaFilter;
    EXPECT_NE(summaFilter.find("FILTR_NOMER=2"), std::string::npos) << summaFilter;
    // Each line of the card layout must still be in the row after the filter save, whatever FILTR_
    // lines were added.
    for (const std::string& line : qx::os::splitLines(summaCard))
        EXPECT_NE(summaFilter.find(line), std::string::npos) << line;
    // The filter order went to FILTR_NOMER, so Nomer still holds the card order from the first
    // save.
    EXPECT_EQ(stored(72, "Nomer"), "1");
    EXPECT_EQ(stored(71, "Nomer"), "2");
    const std::string kind = kindValues();
    EXPECT_NE(kind.find("WIDTH=620"), std::string::npos) << kind;
    // The box height of 333 was stored under FILTR_HEIGHT, and the card's own HEIGHT is untouched.
    EXPECT_NE(kind.find("HEIGHT=300"), std::string::npos) << kind;
    EXPECT_NE(kind.find("FILTR_HEIGHT=333"), std::string::npos) << kind;
}



// The definitions are read before the other workstation commits, so they lack its changes. Saving
// must therefore merge the moved values into the rows as they stand then; writing back the lines
// read at the start would drop SECRET=20.
TEST_F(CardDesignerTest, SavingALayoutKeepsWhatAnotherWorkstationWroteIntoItsRowsMeanwhile) {
    open(false);
    // While the card is in design, another workstation marks the text field
    // secret (a reference set does), moves it in the filter layout, and
    // sizes the kind's filter.
    qx::db::Attachment other = db->attachAnother();
    // This has to succeed while the run is open, so a design run may not keep these rows locked.
    ASSERT_TRUE(qx::test::CommittedElsewhere(
        other, {"UPDATE DefineSprFields SET InterfaceValues = 'FILTR_TOP=7\r\nLEFT=210\r\nSECRET=20\r\nTOP=10' WHERE Id = 71",
                "UPDATE DefineSprInAnyTable SET INTERFACEVALUES = "
                "'FILTR_HEIGHT=444\r\nHEIGHT=300\r\nPAGECOUNT=1\r\nWIDTH=500' WHERE Id = 70"}));
    handle("E_TITLE")->setLeft(handle("E_TITLE")->left() + 8);
    // The expected line is built now, because the handle is not available once EndDesign has run.
    const std::string left = "LEFT=" + std::to_string(handle("E_TITLE")->left());
    box->setWidth(640);
    designer->EndDesign();
    card->SaveLayout(defs, box);
    const std::string title = stored(71, "InterfaceValues");
    // Two of the lines come from the other workstation and the last from this run; all three must
    // be in the one row.
    for (const std::string& line : {std::string("SECRET=20"), std::string("FILTR_TOP=7"), left})
        EXPECT_NE(title.find(line), std::string::npos) << line << " in " << title;
    const std::string kind = kindValues();
    // The same merge applies to the kind's row: the other side's filter height and this card's new
    // width.
    for (const char* line : {"FILTR_HEIGHT=444", "WIDTH=640"})
        EXPECT_NE(kind.find(line), std::string::npos) << line << " in " << kind;
}

TEST_F(CardDesignerTest, TheDesignWindowOpensAKindsCardWithHandles) {
    auto* window = app().createForm<TfrmCardDesign>("frmCardDesign");
    // Does in the real window what open() assembles by hand in this fixture: reads the fields,
    // draws them and starts the run for the card layout.
    window->Open("ANYTABLE", kKind, false);
    EXPECT_TRUE(window->Designer->Designing());
    EXPECT_EQ(window->Designer->Handles().size(), 3u);
    TcsSprDesignControl* summa = window->Designer->HandleOf("N_SUMMA");
    ASSERT_TRUE(summa);
    summa->setTop(summa->top() + 4);
    // Remembered before Finish, which ends the run and with it the handles.
    const int top = summa->top();
    window->Finish(false);
    EXPECT_FALSE(window->Designer->Designing());
    EXPECT_EQ(dynamic_cast<Control*>(window->FieldsBox->findComponent("N_SUMMA"))->top(), top);
}

TEST_F(CardDesignerTest, ASecondDesignRunIsRefusedWhileOneIsOpen) {
    int opened = 0;
    // The window is shown modally, so the reaction is registered first and runs inside
    // ShowCardDesigner, while the outer designer is open.
    app().responder().whenShown("TfrmCardDesign").action([&](Form&) {
        ++opened;
        EXPECT_TRUE(CardDesignerOpen());
        // Drops earlier messages, so the single box counted below is the refusal.
        boxes.clear();
        // Asks for the filter layout of the same kind: the refusal covers any second run, not just
        // the same layout.
        ShowCardDesigner("ANYTABLE", kKind, true);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "Дизайнер уже загружен");
    }).result(mr::Cancel);
    ShowCardDesigner("ANYTABLE", kKind, false);
    // One opening proves that the refused call showed no window, as a second window would have run
    // the action again.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(CardDesignerOpen());
    // Once closed, the designer opens again.
    app().responder().whenShown("TfrmCardDesign").action([&](Form&) { ++opened; }).result(mr::Cancel);
    ShowCardDesigner("ANYTABLE", kKind, false);
    EXPECT_EQ(opened, 2);
}



TEST_F(CardDesignerTest, TheClosingQuestionIsTitledAfterTheKindLaidOut) {
    struct Case {
        const char* Kind;
        int IdTypeSpr;
        const char* Caption;
    };
    // The caption depends on the kind of table being laid out, with one row here for each wording.
    for (const Case& c : {Case{"ANYTABLE", kKind, "Настройка полей произвольных таблиц"},
                          Case{"LABEL", kCategory, "Настройка полей"},
                          Case{"COMMONSPR", 1, "Настройка полей аналитического справочника"},
                          Case{"USERREPORT", 1, "Настройка отчетов"}}) {
        std::vector<std::string> asked;
        // The handler in force is kept and put back after the window closes, because this one
        // refers to asked, which lives for one pass of the loop.
        MessageHandler outer = SetMessageHandler([&](const MessageRequest& r) {
            // The goods kind's test fields draw warnings of their own first.
            if (r.text == "Запоминать местоположение компонентов ?") asked.push_back(r.caption);
            return 2;  // "Нет": nothing is stored
        });
        // Closing with OK is what leads to the question.
        app().responder().whenShown("TfrmCardDesign").result(mr::Ok);
        ShowCardDesigner(c.Kind, c.IdTypeSpr, false);
        SetMessageHandler(outer);
        // Comparing the whole list also proves that the question came exactly once.
        EXPECT_EQ(asked, (std::vector<std::string>{c.Caption})) << c.Kind;
    }
}

}  // namespace
