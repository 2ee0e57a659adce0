/*
 * Checks the string tree end to end: node records and their release, keys, focus, cell editing,
 * sorting, header dragging, painting and the vertical bar. The TreeTest fixture builds a shown,
 * focused tree with a 200-pixel and a 100-pixel column, and its text handler reads each cell from
 * the Row stored in the node. Tests add rows through add(), act through the form as a user would,
 * and read back the visible names, the focused cell or what the handlers have collected. Handlers
 * that may refuse an action do so through a bool reference.
 */
#include "platform/ui/VirtualTrees.h"

#include "platform/ui/RecordingCanvas.h"
#include "UiTestSupport.h"

#include <memory>
#include <string>
#include <vector>

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace vst_test {

struct Row {
    std::string name;
    int amount = 0;
    std::shared_ptr<int> freed;  // counts the records freed with their nodes
    // Reports to the shared counter only if the record holds one, so a copy passes away uncounted.
    ~Row() {
        if (freed) ++*freed;
    }
    Row(std::string n, int a, std::shared_ptr<int> f) : name(std::move(n)), amount(a), freed(std::move(f)) {}
    // A copy leaves the counter behind; otherwise a copied record would be counted twice and the
    // totals would exceed the number of nodes.
    Row(const Row& o) : name(o.name), amount(o.amount), freed(nullptr) {}
};

// A tree of two columns ("Наименование", "Сумма") over groups of rows, on a shown form.
struct TreeTest : UiTest {
    Form* form = nullptr;
    TVirtualStringTree* tree = nullptr;
    std::shared_ptr<int> freed = std::make_shared<int>(0);

    void SetUp() override {
        // The base call resets the application, so it has to come before the form is created.
        UiTest::SetUp();
        form = app().createForm<Form>("frmTree");
        form->setClientSize(400, 300);
        tree = form->add<TVirtualStringTree>("vst");
        tree->setBounds(0, 0, 400, 300);
        auto& h = tree->Header();
        h.SetOptions(h.Options() | vt::hoVisible);
        h.AddColumn()->SetText("Наименование");
        h.Column(0).SetWidth(200);
        h.AddColumn()->SetText("Сумма");
        h.Column(1).SetWidth(100);
        h.SetMainColumn(0);
        auto& o = tree->TreeOptions();
        o.SetSelectionOptions(o.SelectionOptions() | vt::toExtendedFocus);
        // The record is used without a null check, so each node whose text may be asked for needs
        // a Row. That is why the tests add nodes through add().
        tree->OnGetText = [](Component*, TVirtualNode* n, int column, TVSTTextType, std::string& text) {
            const Row* r = n->GetData<Row>();
            text = column == 0 ? r->name : std::to_string(r->amount);
        };
        form->show();
        tree->setFocus();
    }
    TVirtualNode* add(TVirtualNode* parent, std::string name, int amount) {
        TVirtualNode* n = tree->AddChild(parent);
        // Builds the record in place with the fixture's counter, so that the end of this very
        // record is counted.
        n->Data.emplace<Row>(std::move(name), amount, freed);
        return n;
    }
    // Lists the rows in display order; children of closed groups are left out.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (TVirtualNode* n : tree->VisibleRows()) out.push_back(n->GetData<Row>()->name);
        return out;
    }
};

} // namespace vst_test

using vst_test::Row;
using vst_test::TreeTest;

TEST_F(TreeTest, NodesKeepTheirRecordsUntilTheyGoAndShowOnlyUnderExpandedParents) {
    TVirtualNode* milk = add(nullptr, "Молочные", 0);
    add(milk, "Кефир", 45);
    add(milk, "Сыр", 300);
    TVirtualNode* bread = add(nullptr, "Хлеб", 30);
    EXPECT_EQ(tree->TotalCount(), 4);
    EXPECT_EQ(names(), (std::vector<std::string>{"Молочные", "Хлеб"}));
    tree->SetExpanded(milk, true);
    EXPECT_EQ(names(), (std::vector<std::string>{"Молочные", "Кефир", "Сыр", "Хлеб"}));
    EXPECT_EQ(milk->FirstChild()->NextSibling()->GetData<Row>()->name, "Сыр");
    EXPECT_EQ(milk->LastChild()->Level(), 1);
    EXPECT_EQ(tree->GetText(milk->LastChild(), 1), "300");

    std::vector<std::string> freedNames;
    // The handler reads the record, so it has to run while the node's data is still alive.
    tree->OnFreeNode = [&](Component*, TVirtualNode* n) { freedNames.push_back(n->GetData<Row>()->name); };
    tree->DeleteNode(milk);
    // Children are freed before their parent, in their own order, and the three records go with
    // them.
    EXPECT_EQ(freedNames, (std::vector<std::string>{"Кефир", "Сыр", "Молочные"}));
    EXPECT_EQ(*freed, 3);
    // "Хлеб" moves up from index 1 once the group before it is gone.
    EXPECT_EQ(bread->Index(), 0);
    tree->Clear();
    EXPECT_EQ(*freed, 4);
    EXPECT_EQ(tree->RootNodeCount(), 0);
}

TEST_F(TreeTest, KeysMoveTheFocusedCellAndOpenAndCloseGroupsInTheTreeColumn) {
    TVirtualNode* milk = add(nullptr, "Молочные", 0);
    TVirtualNode* kefir = add(milk, "Кефир", 45);
    TVirtualNode* bread = add(nullptr, "Хлеб", 30);
    // Column 0 is the main column, where Left and Right work on groups before they change the
    // column.
    tree->ChangeFocus(milk, 0);
    form->pressKey(vk::Right);  // a closed group opens
    EXPECT_TRUE(milk->Expanded());
    form->pressKey(vk::Down);
    EXPECT_EQ(tree->FocusedNode(), kefir);
    form->pressKey(vk::Left);  // a row goes to its group
    EXPECT_EQ(tree->FocusedNode(), milk);
    form->pressKey(vk::Left);  // the open group closes
    EXPECT_FALSE(milk->Expanded());
    form->pressKey(vk::Add, shift::None, U'+');
    EXPECT_TRUE(milk->Expanded());
    form->pressKey(vk::Subtract, shift::None, U'-');
    EXPECT_FALSE(milk->Expanded());
    form->pressKey(vk::End);
    EXPECT_EQ(tree->FocusedNode(), bread);
    form->pressKey(vk::Right);  // not a group: the next column
    EXPECT_EQ(tree->FocusedColumn(), 1);
    form->pressKey(vk::Home);
    EXPECT_EQ(tree->FocusedNode(), milk);
    // The selection follows the focus moved by the keys.
    EXPECT_TRUE(tree->Selected(milk));
    EXPECT_EQ(tree->GetFirstSelected(), milk);
}

TEST_F(TreeTest, AFocusChangeTheOwnerRefusesKeepsTheOldCellAndAnAllowedOneIsReported) {
    TVirtualNode* a = add(nullptr, "А", 1);
    TVirtualNode* b = add(nullptr, "Б", 2);
    tree->ChangeFocus(a, 1);
    std::vector<std::string> seen;
    // Set after the first ChangeFocus, which would otherwise be missing its target state: from
    // here on a move into column 0 is refused, whichever row it is in.
    tree->OnFocusChanging = [&](Component*, TVirtualNode*, TVirtualNode*, int, int newColumn, bool& allowed) {
        allowed = newColumn != 0;
    };
    tree->OnFocusChanged = [&](Component*, TVirtualNode* n, int column) {
        seen.push_back(n->GetData<Row>()->name + ":" + std::to_string(column));
    };
    form->pressKey(vk::Left);
    EXPECT_EQ(tree->FocusedNode(), a);
    EXPECT_EQ(tree->FocusedColumn(), 1);
    form->pressKey(vk::Down);
    EXPECT_EQ(tree->FocusedNode(), b);
    // The refused Left leaves no entry. Down keeps column 1, so it is allowed and reported once.
    EXPECT_EQ(seen, (std::vector<std::string>{"Б:1"}));
}

TEST_F(TreeTest, F2EditsTheFocusedCellAndAPostedFirstKeystrokeReachesTheEditor) {
    TVirtualNode* a = add(nullptr, "Кефир", 5);
    std::vector<std::string> stored;
    tree->OnNewText = [&](Component*, TVirtualNode* n, int column, std::string text) {
        stored.push_back(text);
        // Only the amount is stored back; OnEditing below lets no other column be edited, so
        // std::stoi gets amounts only.
        if (column == 1) n->GetData<Row>()->amount = std::stoi(text);
    };
    tree->OnEditing = [&](Component*, TVirtualNode*, int column, bool& allowed) { allowed = column == 1; };
    tree->ChangeFocus(a, 0);
    form->pressKey(vk::F2);
    EXPECT_FALSE(tree->IsEditing());  // the owner refuses the name
    tree->ChangeFocus(a, 1);
    form->pressKey(vk::F2);
    ASSERT_TRUE(tree->IsEditing());
    TVTEdit* editor = tree->Editor();
    // The editor is a child of the tree itself, which lets the form treat it as its active
    // control.
    ASSERT_EQ(tree->children().front(), editor);
    EXPECT_EQ(editor->className(), "TVTEdit");
    EXPECT_EQ(editor->text(), "5");
    EXPECT_EQ(form->activeControl(), editor);
    // The first key comes as a posted message, as a typed key does.
    app().postMessage(editor, TVTEdit::KeyDownMessage, '7');
    app().processMessages();
    // The posted key replaces the old "5"; the "2" typed next is added to it, giving "72".
    EXPECT_EQ(editor->text(), "7");
    form->typeText("2");
    form->pressKey(vk::Return);
    EXPECT_FALSE(tree->IsEditing());
    // The editor is read after the edit has ended: it is hidden at that point, not destroyed.
    EXPECT_FALSE(editor->visible());
    EXPECT_EQ(form->activeControl(), tree);
    EXPECT_EQ(stored, (std::vector<std::string>{"72"}));
    EXPECT_EQ(a->GetData<Row>()->amount, 72);

    form->pressKey(vk::Return);  // Enter edits too
    ASSERT_TRUE(tree->IsEditing());
    form->typeText("9");
    form->pressKey(vk::Escape);
    EXPECT_FALSE(tree->IsEditing());
    // Escape drops the typed "9" without calling OnNewText, so "72" remains the only stored text.
    EXPECT_EQ(stored.size(), 1u);
}

TEST_F(TreeTest, ClickingATitleTwiceSortsOneWayThenTheOther) {
    add(nullptr, "Б", 2);
    add(nullptr, "В", 3);
    add(nullptr, "А", 1);
    tree->OnCompareNodes = [](Component*, TVirtualNode* x, TVirtualNode* y, int, int& result) {
        int a = x->GetData<Row>()->amount, b = y->GetData<Row>()->amount;
        // Comparing gives just the sign and, unlike a subtraction, cannot overflow.
        result = a < b ? -1 : a > b ? 1 : 0;
    };
    tree->OnHeaderClick = [&](Component*, const TVTHeaderHitInfo& hit) {
        auto& h = tree->Header();
        // This test must come before SetSortColumn, or the first click would already look like a
        // repeated one and turn the order round. The first click therefore sorts in the header's
        // initial direction, ascending.
        if (h.SortColumn() == hit.Column)
            h.SetSortDirection(h.SortDirection() == TSortDirection::sdAscending ? TSortDirection::sdDescending
                                                                                : TSortDirection::sdAscending);
        h.SetSortColumn(hit.Column);
        tree->SortTree(hit.Column, h.SortDirection());
    };
    int y = tree->HeaderHeight() / 2;
    // The x of 250 lies in the second title, which spans 200 to 300, so the rows sort by amount.
    form->clickAt(250, y);
    EXPECT_EQ(names(), (std::vector<std::string>{"А", "Б", "В"}));
    form->clickAt(250, y);
    EXPECT_EQ(names(), (std::vector<std::string>{"В", "Б", "А"}));
}

TEST_F(TreeTest, TitlesResizeByTheirEdgeFitByADoubleClickAndMoveByDragging) {
    add(nullptr, "Очень длинное наименование товара", 1);
    std::vector<int> resized;
    std::vector<std::string> ups;
    tree->OnColumnResize = [&](Component*, int column) { resized.push_back(column); };
    tree->OnHeaderMouseUp = [&](Component*, MouseButton, ShiftState shift, int, int) {
        ups.push_back((shift & shift::Ctrl) ? "ctrl" : "plain");
    };
    auto& h = tree->Header();
    h.SetOptions(h.Options() | vt::hoDblClickResize | vt::hoDrag);
    int y = tree->HeaderHeight() / 2;
    form->dragMouse({200, y}, {240, y});  // the right edge of the first title
    EXPECT_EQ(tree->Header().Column(0).Width(), 240);
    EXPECT_FALSE(resized.empty());
    EXPECT_EQ(resized.back(), 0);
    // After the first drag the second title spans 240 to 340, so its right edge has moved to 340.
    form->dblClickAt(340, y);  // the right edge of the second: fits "1" and its title
    EXPECT_LT(tree->Header().Column(1).Width(), 100);
    // The text "1" is narrower than the title, so the title sets the lower limit of the fitted
    // width.
    EXPECT_GE(tree->Header().Column(1).Width(), measureText(Font(), "Сумма").width);

    std::vector<std::pair<int, int>> dragged;
    tree->OnHeaderDragged = [&](Component*, int column, int old) { dragged.push_back({column, old}); };
    // Asked from the tree because the resizing above has changed where the columns lie.
    int second = tree->ColumnLeft(1) + 10;
    form->mouseDownAt(second, y);
    form->mouseMoveTo(second - 20, y);
    form->mouseMoveTo(20, y, shift::Ctrl);
    form->mouseUpAt(20, y, MouseButton::Left, shift::Ctrl);  // the left half of the first title
    EXPECT_EQ(h.PositionOrder(), (std::vector<int>{1, 0}));
    // Each pair holds the column and the position it had before: column 1 came from position 1.
    EXPECT_EQ(dragged, (std::vector<std::pair<int, int>>{{1, 1}}));
    // Ending a drag still raises the header's mouse-up event, with the Ctrl state passed on.
    EXPECT_EQ(ups.back(), "ctrl");
}

TEST_F(TreeTest, PaintingShowsTitlesTextsGridLinesAndTheOwnersColours) {
    TVirtualNode* milk = add(nullptr, "Молочные", 0);
    add(milk, "Кефир", 45);
    tree->SetExpanded(milk, true);
    auto& o = tree->TreeOptions();
    o.SetPaintOptions(o.PaintOptions() | vt::toShowHorzGridLines | vt::toShowVertGridLines);
    tree->OnBeforeCellPaint = [](Component*, Canvas& c, TVirtualNode* n, int column, const Rect& r) {
        // Limits the colour to the amount cells of child rows, so the group row stays unfilled.
        if (column == 1 && n->Level() == 1) {
            c.brushColor = 0xEDEDED;
            c.fillRect(r);
        }
    };
    RecordingCanvas canvas({400, 300});
    tree->paint(canvas);
    std::vector<std::string> texts = canvas.texts();
    // Titles are drawn first, then the cells row by row from left to right.
    EXPECT_EQ(texts, (std::vector<std::string>{"Наименование", "Сумма", "Молочные", "0", "Кефир", "45"}));
    // "Кефир" is the second row, one row height below the header.
    int rowTop = tree->HeaderHeight() + tree->DefaultNodeHeight();
    const auto* fill = canvas.fillAt(250, rowTop + 5);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->color, 0xEDEDEDu);
    // The row's text starts right of its indent.
    const auto* kefir = canvas.textAt(2 * tree->Indent() + 5, rowTop + 5);
    ASSERT_NE(kefir, nullptr);
    EXPECT_EQ(kefir->text, "Кефир");
    bool gridLine = false;
    // Looks for a horizontal line on the last pixel row of "Молочные", just above rowTop.
    for (const auto& i : canvas.items())
        if (i.op == RecordingCanvas::Op::Line && i.rect.top == rowTop - 1 && i.rect.height == 0) gridLine = true;
    EXPECT_TRUE(gridLine);
}

TEST_F(TreeTest, TheVerticalBarFollowsTheRowsAndTheWheel) {
    tree->BeginUpdate();
    for (int i = 0; i < 100; ++i) add(nullptr, "Строка " + std::to_string(i), i);
    tree->EndUpdate();
    const ScrollBarInfo& bar = tree->scrollBar(ScrollBarKind::Vertical);
    EXPECT_TRUE(bar.visible);
    // The bar counts rows, not pixels: 100 rows give 0 to 99, and a page is the number of whole
    // rows that fit.
    EXPECT_EQ(bar.max, 99);
    int page = tree->TreeClientHeight() / tree->DefaultNodeHeight();
    EXPECT_EQ(bar.page, page);
    form->wheelAt(100, 100, -120);
    // One wheel notch of -120 moves three rows down.
    EXPECT_EQ(tree->TopIndex(), 3);
    tree->scroll(ScrollBarKind::Vertical, ScrollCode::Bottom, 0);
    // At the bottom the last page is full, so the top row is 100 less the page.
    EXPECT_EQ(tree->TopIndex(), 100 - page);
    tree->ChangeFocus(tree->GetFirst(), 0);
    EXPECT_EQ(tree->TopIndex(), 0);  // the focused row scrolls into view
    // A press on the bar belongs to the bar: no row takes the focus.
    form->clickAt(400 - 5, 150);
    EXPECT_EQ(tree->FocusedNode(), tree->GetFirst());
}
