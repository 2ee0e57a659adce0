/*
 * Drives the window that edits kinds of movement through its commands and controls, and checks the
 * outcome in the Moves table, in the window's query and in the message boxes. A value goes from a
 * control into a column of qMoves or a line of Options; btnOkClick writes both to the row, the
 * options as the SettingValues text, and coming back to the row fills the controls again. The
 * tests share the fixture's window, the answer given to questions and the list of boxes. Options
 * and columns are changed between navBtnEdit and btnOkClick or BtnCancel1Click. A test that needs
 * other surroundings when the window is made builds a second one.
 */
#include "trade/forms/MovesSet.h"

#include "trade/TradeCoreInstalled.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/SelectRows.h"
#include "platform/db/Firebird.h"
#include "platform/ui/Application.h"
#include "shell/SectionDispatcher.h"
#include "support/CommittedElsewhere.h"
#include "trade/forms/ModelCalcPanelSetting.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csListIdGrid.h"
#include "ui/grids/csPanelCode.h"
#include "ui/grids/csPanelFewCode.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DisplayControls.h"

#include <functional>
#include "ui/base/csTreeView.h"
#include "references/AnyTablePick.h"
#include "references/AnyTableRecords.h"
#include "references/SystemAnyTables.h"
#include "trade/core/TradeCoreHooks.h"
#include "support/CodeMemoInstalled.h"
#include "trade/forms/ShopFormsScreen.h"
#include "ui/grids/ReplaceNameInSetting.h"
#include "platform/ui/Menus.h"
#include "platform/ui/HelpContext.h"

using namespace qx::ui;

namespace {

// Gives a test two open kinds without documents, 1 "Приход" with the sign + and 2 "Расход" with
// the sign -, both for section type 5, and a window already reading them.
class MovesSetTest : public TradeCoreFixture {
protected:
    void SetUp() override {
        TradeCoreFixture::SetUp();
        app().reset();
        // Main holds the documents, tied to a kind by IdMoves. It is emptied so that kinds 1 and 2
        // start with a count of zero, on which deleting and changing the sign depend.
        exec("DELETE FROM Main");
        exec("DELETE FROM Moves");
        exec("DELETE FROM TreeTask WHERE Id > 100");
        exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdTypeSection, IsInvoice, Nomer) "
             "VALUES (1, 'Приход', 0, '+', 5, 0, 1)");
        exec("INSERT INTO Moves (Id, Name, Status, TypeMove, IdTypeSection, IsInvoice, Nomer) "
             "VALUES (2, 'Расход', 0, '-', 5, 0, 2)");
        // The two rows above take their ids by hand, so the generator is moved past them;
        // otherwise a new kind could be given 1 or 2 again.
        gen.SetGenerator("MOVES", 10);
        set = app().createForm<TfrmMovesSet>("frmMovesSet");
        // The window gets its shop before its controls and query are prepared. Tests that make a
        // window of their own assign the shop first too.
        set->Shop = shop.get();
        set->SetEnabledControl(false);
        set->InitQuery();
        answer = 2;  // "Нет" to the rights question unless a test says otherwise
    }
    void TearDown() override {
        app().reset();
        TradeCoreFixture::TearDown();
    }
    // NULL and 0 both come back as 0, so a test that must tell them apart has to use value()
    // itself.
    static int intValue(const std::string& sql) {
        const qx::db::Value v = value(sql);
        return v.isNull() ? 0 : int(v.asInt64());
    }
    // Makes a kind current in the window's own query. A failed ASSERT leaves this helper and not
    // the test that called it: the failure is recorded and the test goes on with whatever row is
    // current.
    void go(int id) { ASSERT_TRUE(set->qMoves.locate("Id", qx::db::Value(id))); }
    TfrmMovesSet* set = nullptr;
};

TEST_F(MovesSetTest, KindsAreListedCreatedCopiedClosedAndDeleted) {
    EXPECT_EQ(helpContext(*set), 378);
    EXPECT_EQ(set->qMoves.recordCount(), 2);
    // The new kind has its id and the sign + before anything is typed or saved. The id is above 2
    // because the generator was moved on in SetUp.
    set->navBtnInsert();
    const int id = set->CurrentId();
    EXPECT_GT(id, 2);
    EXPECT_EQ(set->qMoves["TypeMove"].asString(), "+");
    set->qMoves["Name"].setAsString("Перемещение");
    // The rights question comes up during btnOkClick, so the answer is set before it. Yes gives
    // the kind a group numbered above 100; No, used for the copy further down, leaves IdRights at
    // NULL or 0.
    answer = 1;  // "Да": a rights group for the new kind
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(value("SELECT Name FROM Moves WHERE Id = " + std::to_string(id)).asString(), "Перемещение");
    EXPECT_GT(intValue("SELECT IdRights FROM Moves WHERE Id = " + std::to_string(id)), 100);

    go(1);
    // The copy is a record of its own with a new id. Its name gets the suffix " (Копия)", and the
    // row is looked for in the table once btnOkClick has saved it.
    set->itemCopyRecordClick();
    const int copy = set->CurrentId();
    EXPECT_NE(copy, 1);
    answer = 2;
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(value("SELECT Name FROM Moves WHERE Id = " + std::to_string(copy)).asString(), "Приход (Копия)");
    EXPECT_EQ(intValue("SELECT IdRights FROM Moves WHERE Id = " + std::to_string(copy)), 0);

    go(2);
    // The command toggles: status 0 becomes -1, and a second call takes it back to 0. Both are
    // written straight to the table, with no btnOkClick between them.
    set->itemStatusClick();
    EXPECT_EQ(intValue("SELECT Status FROM Moves WHERE Id = 2"), -1);
    set->itemStatusClick();
    EXPECT_EQ(intValue("SELECT Status FROM Moves WHERE Id = 2"), 0);

    // One document is enough to hold kind 2. The answer is Yes, so the row staying in place is due
    // to the count and not to a declined question.
    exec("INSERT INTO Main (Id, IdMoves) VALUES (1, 2)");
    answer = 1;
    set->navBtnDelete();
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Moves WHERE Id = 2"), 1);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Удаление вида движения Расход\rНайдено 1 документов по этому виду движения. Удаление невозможно");
    // The copy has no documents, so the same Yes deletes it.
    go(copy);
    set->navBtnDelete();
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Moves WHERE Id = " + std::to_string(copy)), 0);
}

TEST_F(MovesSetTest, EditingAKindWithDocumentsKeepsItsSignAndObject) {
    exec("INSERT INTO Main (Id, IdMoves) VALUES (1, 1)");
    go(1);
    set->navBtnEdit();
    // The save below succeeds but does not take everything: with one document on kind 1 the new
    // sign "-" and object 6 are dropped in favour of the stored "+" and 5, while the new name is
    // kept.
    set->qMoves["TypeMove"].setAsString("-");
    set->qMoves["IdTypeSection"].setAsInteger(6);
    set->qMoves["Name"].setAsString("Приход товара");
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(value("SELECT TypeMove FROM Moves WHERE Id = 1").asString(), "+");
    EXPECT_EQ(intValue("SELECT IdTypeSection FROM Moves WHERE Id = 1"), 5);
    EXPECT_EQ(value("SELECT Name FROM Moves WHERE Id = 1").asString(), "Приход товара");
}

// Another workstation commits the kind's first document after this one
// looked for documents: while the deletion asks (the kind stays, refused
// with the check's text), and while the kind is edited (its save, counting
// in its own transaction, keeps its sign and object).
TEST_F(MovesSetTest, AFirstDocumentCommittedElsewhereAfterTheCheckKeepsTheKindAndItsKeyFields) {
    // A second attachment is needed because the document has to be committed outside the
    // connection the window works on.
    qx::db::Attachment other = db->attachAnother();
    auto firstDocument = [&](int Id, int IdMoves) {
        ASSERT_TRUE(qx::test::CommittedElsewhere(other, {"INSERT INTO Main (Id, IdMoves) VALUES (" + std::to_string(Id) +
                                                             ", " + std::to_string(IdMoves) + ")"}));
    };
    go(2);
    // Replaces the fixture's way of answering. At the deletion question it commits document 1 for
    // kind 2 and only then says Yes, so the refusal has to come from a count made after the
    // question. Other messages get the usual answer.
    SetMessageHandler([&](const MessageRequest& r) {
        boxes.push_back(r.text);
        if (r.text != "Удалять текущую запись ?") return answer;
        firstDocument(1, 2);
        return 1;
    });
    set->navBtnDelete();
    EXPECT_EQ(intValue("SELECT COUNT(*) FROM Moves WHERE Id = 2"), 1);
    ASSERT_FALSE(boxes.empty());
    // The text tells which check refused: the check before the question starts with "Удаление вида
    // движения Расход", and this one does not.
    EXPECT_EQ(boxes.back(), "Найдено 1 документов по этому виду движения. Удаление невозможно");

    go(1);
    set->navBtnEdit();
    // The kind is already being edited when its first document arrives, so a count taken at
    // navBtnEdit would still be zero.
    firstDocument(2, 1);
    set->qMoves["TypeMove"].setAsString("-");
    set->qMoves["Name"].setAsString("Приход товара");
    // Emptied so that front() below is the first message of this save and not one left by the
    // deletion.
    boxes.clear();
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(value("SELECT TypeMove FROM Moves WHERE Id = 1").asString(), "+");
    EXPECT_EQ(value("SELECT Name FROM Moves WHERE Id = 1").asString(), "Приход товара");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "Внимание !!! По текущему виду движения сформировано 1 документов. "
                             "Нельзя изменять вид движения (приход/ расход)");
}

// Each option of the pages goes from its control into SettingValues and
// comes back into the control from the stored row.
TEST_F(MovesSetTest, EveryOptionControlRoundTripsThroughTheStoredRow) {
    // The code memo the script editor module makes at start.
    const qx::test::CodeMemoInstalled codeMemo;
    // The memo hook has to exist before the window builds its pages, so the fixture's window is
    // dropped and another is made the same way. The pointer is assigned anew because the reset
    // ends the old window.
    app().reset();
    set = app().createForm<TfrmMovesSet>("frmMovesSet");
    set->Shop = shop.get();
    set->SetEnabledControl(false);
    set->InitQuery();
    user.Rights.SetValue("3", "," + std::to_string(AdministratorRightCode) + ",");
    go(1);
    auto* rates = dynamic_cast<TfrSyntaxMemo*>(set->OptionControl("KKM_RATESFORMULA"));
    ASSERT_NE(rates, nullptr);
    // The formula memo has to keep a place and width of its own on the page instead of being
    // aligned to its parent.
    EXPECT_EQ(rates->align(), Align::None);
    EXPECT_GT(rates->width(), 0);
    set->navBtnEdit();
    // Expected text by option key. It is filled while the controls are set, then compared with the
    // stored row and, after a reload, with the controls.
    std::map<std::string, std::string> written;
    // The pickers and the price list have a test of their own.
    auto picker = [](Control* c) {
        // Recognises the controls whose value comes from a dialog. The three loops below use the
        // same test, so an option skipped when writing is skipped when comparing.
        return dynamic_cast<TcsPanelCode*>(c) || dynamic_cast<TcsPanelFewCode*>(c) || dynamic_cast<Button*>(c);
    };
    for (const TMovesOption& o : MovesOptions()) {
        Control* c = set->OptionControl(o.Key);
        // An option without a control stops the test here; the later loops rely on this and use
        // the control without checking it.
        ASSERT_NE(c, nullptr) << o.Key;
        if (picker(c)) continue;
        std::string v;
        if (auto* chk = dynamic_cast<CheckBox*>(c)) {
            // Checked, or cleared for the key whose absence reads checked.
            chk->setChecked(o.Kind != TMovesOptionKind::YesNoOn);
            v = chk->checked() ? "1" : "0";
        } else if (auto* cmb = dynamic_cast<ComboBox*>(c)) {
            // The last item is chosen, and its index is the expected text: three items give index
            // 2 and "2". An option shown in a combo therefore needs at least one item.
            cmb->setItemIndex(int(o.Items.size()) - 1);
            v = std::to_string(o.Items.size() - 1);
        } else if (auto* e = dynamic_cast<Edit*>(c)) {
            using K = TMovesOptionKind;
            // The sample has to suit the kind of the option or the save would refuse it or store
            // it differently: id and token lists carry a comma at both ends, a time is written as
            // 08:30, and a field name has to be a plain name, with the prefix "L." for the bar
            // code. "PRICE" serves the keys not named here.
            v = o.Kind == K::IdList      ? ",12,7,"
                : o.Kind == K::TokenList ? ",LASTCENA_P,"
                : o.Kind == K::Count || o.Kind == K::RecordId || o.Kind == K::ScriptId ||
                        o.Kind == K::CountPositive
                    ? "12"
                : o.Kind == K::Decimal             ? "2.5"
                : o.Kind == K::Time                ? "08:30"
                : o.Kind == K::ShortCut            ? "Alt+A"
                : o.Kind == K::MultiLine           ? "a\nb"
                : o.Key == "SKIDKAFROMSPRFIELDNAME" ? "NAME"
                : o.Key == "BARCODEFIELDNAMEFORSEARCH" ? "L.BarCode"
                                                     : "PRICE";
            e->setText(v);
        }
        // A control that is none of the three classes is left as it was, and empty text is
        // expected for it.
        written[o.Key] = v;
    }
    ASSERT_TRUE(set->btnOkClick());
    // The first comparison reads the table itself, so it covers the way from the controls to the
    // row without the window's own reading.
    const TOptionLines stored(value("SELECT SettingValues FROM Moves WHERE Id = 1").asString());
    for (const TMovesOption& o : MovesOptions()) {
        if (!picker(set->OptionControl(o.Key))) {
            EXPECT_EQ(ReadMovesOption(stored, o), written[o.Key]) << o.Key;
        }
    }
    // Leaving kind 1 and coming back makes the window fill its controls from the stored row.
    // Without the two moves the last loop would compare the controls with what was just typed into
    // them.
    go(2);
    go(1);
    for (const TMovesOption& o : MovesOptions()) {
        Control* c = set->OptionControl(o.Key);
        if (picker(c)) continue;
        std::string shown;
        if (auto* chk = dynamic_cast<CheckBox*>(c)) shown = chk->checked() ? "1" : "0";
        else if (auto* cmb = dynamic_cast<ComboBox*>(c)) shown = std::to_string(cmb->itemIndex());
        else if (auto* e = dynamic_cast<Edit*>(c)) shown = e->text();
        EXPECT_EQ(shown, written[o.Key]) << o.Key;
    }
}

TEST_F(MovesSetTest, AFieldNameWithSqlIsRefusedAndTheCounterNeedsANumber) {
    user.Rights.SetValue("3", "," + std::to_string(AdministratorRightCode) + ",");
    go(1);
    set->navBtnEdit();
    // The text is not a field name, so btnOkClick returns false and names the refused value in its
    // message. The edit is still open after that and has to be cancelled before the counter is
    // tried.
    static_cast<Edit*>(set->OptionControl("PRICE1FIELDNAME"))->setText("X; drop");
    EXPECT_FALSE(set->btnOkClick());
    EXPECT_EQ(boxes.back(), "Недопустимое имя поля <X; drop>");
    set->BtnCancel1Click();
    // The refused save has written nothing: the options text of the kind is as empty as before.
    EXPECT_EQ(value("SELECT SettingValues FROM Moves WHERE Id = 1").asString(), "");

    // Takes the place of the input dialog: it gets a caption, a prompt and a default, and returns
    // the text typed. The default is the number in six digits, and "12a" has to be turned down
    // with a message.
    set->AskText = [](const std::string&, const std::string& prompt, const std::string& def) {
        EXPECT_EQ(prompt, "Введите номер документа");
        EXPECT_EQ(def, "000000");
        return std::optional<std::string>("12a");
    };
    set->itemSetNDocClick();
    // Searching backwards from position 0 can match at the start alone, so the rest of the message
    // is left open.
    EXPECT_EQ(boxes.back().rfind("Номер документа должен быть целым числом", 0), 0u);
    set->AskText = [](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>("000250");
    };
    set->itemSetNDocClick();
    // GEN_ID with a step of 0 reads the generator without moving it. The leading zeros of "000250"
    // are dropped and the counter stands at 250.
    EXPECT_EQ(intValue("SELECT GEN_ID(ndoc_Doc_1, 0) FROM RDB$DATABASE"), 250);
}

TEST_F(MovesSetTest, ColumnsOfThePagesAreWrittenFromTheirControls) {
    go(2);
    set->navBtnEdit();
    auto* typeCena = static_cast<ComboBox*>(set->ColumnControl("TypeCena1"));
    typeCena->setItemIndex(3);
    // The handler is called by hand after the index is set, as a choice made by the user would do;
    // it carries the index into the column. TypeCena1 gets 3 and, below, UseZatrat gets 2.
    typeCena->OnSelect(typeCena);
    auto* zatrat = static_cast<ComboBox*>(set->ColumnControl("UseZatrat"));
    zatrat->setItemIndex(2);
    zatrat->OnSelect(zatrat);
    // The grid takes its ids as one text with a comma at both ends, and the column stores it in
    // the same form.
    static_cast<TcsListIdGrid*>(set->ColumnControl("PrintFormsInDoc"))->SetListId(",41,");
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(intValue("SELECT TypeCena1 FROM Moves WHERE Id = 2"), 3);
    EXPECT_EQ(intValue("SELECT UseZatrat FROM Moves WHERE Id = 2"), 2);
    EXPECT_EQ(value("SELECT PrintFormsInDoc FROM Moves WHERE Id = 2").asString(), ",41,");
    // Adding or removing a page has to be matched here.
    EXPECT_EQ(MovesPages().size(), 15u);
}

TEST_F(MovesSetTest, ACaptionLongerThanItsColumnStandsOverItsControl) {
    // Searches the control tree depth first by name and gives null when the name is absent. A
    // std::function is used because the lambda calls itself through the captured variable.
    std::function<Control*(Control&, const std::string&)> find = [&find](Control& c, const std::string& name) -> Control* {
        if (c.name() == name) return &c;
        for (Control* child : c.children())
            if (Control* found = find(*child, name)) return found;
        return nullptr;
    };
    for (const TMovesColumn& col : MovesColumns()) {
        // Labels are found by name, "lbl" followed by the column. Columns that lack a label or a
        // control have nothing to compare and are passed over.
        auto* label = dynamic_cast<Label*>(find(*set, "lbl" + col.Column));
        Control* control = set->ColumnControl(col.Column);
        if (!label || !control) continue;
        SCOPED_TRACE(col.Column);
        // The caption must fit into its label, and the label must end before the control, either
        // to its left or above it. A label at 8 with a width of 100 ends at 108, so a control
        // starting at 108 still counts as beside it.
        EXPECT_LE(label->textWidth(), label->width());
        const bool beside = label->left() + label->width() <= control->left();
        const bool over = label->top() + label->height() <= control->top();
        EXPECT_TRUE(beside || over);
    }
    auto* scale = dynamic_cast<Label*>(find(*set, "lblIdScaleForAutoSkidkaByDocSum"));
    ASSERT_TRUE(scale);
    // This long caption gets a label wider than 300, which needs a place over the control.
    EXPECT_GT(scale->width(), 300);
}

// Batch cards are offered as the packet input's goods only with the
// parallel card index kept by section.
TEST_F(MovesSetTest, BatchGoodsSourcesNeedTheParallelCardIndexBySection) {
    // Takes the offered list after SetEnabledControl, which fills the combo again from the current
    // settings. The result is a copy, so a later refill does not alter it.
    auto kinds = [this] {
        set->SetEnabledControl(false);
        const auto& items = static_cast<ComboBox*>(set->ColumnControl("TypeKart"))->items();
        return std::vector<std::string>(items.begin(), items.end());
    };
    EXPECT_EQ(kinds(), (std::vector<std::string>{"Номенклатурный справочник", "Картотеку"}));
    settings.ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "Использовать параллельную картотеку");
    settings.ReadChoice("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", "IdLabel;IdLabel, IdSection;IdLabel, IdShop", 0,
                        "Схема для хранения и списания количества");
    ASSERT_TRUE(settings.WriteValue("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", "1", ""));
    // Switching batches on is not enough: scheme 0, "IdLabel", still gives two entries. Choices
    // are split by semicolons, so 1 is "IdLabel, IdSection", the scheme by section, and it brings
    // the two batch entries.
    EXPECT_EQ(kinds().size(), 2u);
    ASSERT_TRUE(settings.WriteValue("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", "1", ""));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"Номенклатурный справочник", "Картотеку", "Параллельную картотеку",
                                                 "Номенклатурный справочник по партиям"}));
    // Switched off again so that the batch entries do not stay on for the next reader of this
    // setting.
    ASSERT_TRUE(settings.WriteValue("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", "0", ""));
}

TEST_F(MovesSetTest, TheMenuItemOpensOneWindow) {
    // The fixture's window goes first, otherwise it would be counted with the one the menu item
    // opens.
    app().reset();
    MainShop = shop.get();
    RegisterModuleSectionOpeners();
    TSectionRequest r;
    r.Opener = "itemSetMovesClick";
    ASSERT_TRUE(RunSectionOpener(r));
    // The second request has to bring up the window of the first. The loop counts the forms of
    // this class and keeps the pointer for the steps after it.
    ASSERT_TRUE(RunSectionOpener(r));
    int windows = 0;
    TfrmMovesSet* open = nullptr;
    for (Form* f : app().forms())
        if (auto* m = dynamic_cast<TfrmMovesSet*>(f)) {
            ++windows;
            open = m;
        }
    EXPECT_EQ(windows, 1);
    // Closed, the window comes back on the next click.
    ASSERT_NE(open, nullptr);
    // Closing hides the window and keeps the object: the same pointer is used again after the next
    // request and must then be visible.
    open->close();
    ASSERT_TRUE(RunSectionOpener(r));
    EXPECT_TRUE(open->visible());
    // The pointer is cleared because the shop belongs to the fixture and does not outlive it.
    MainShop = nullptr;
}

TEST_F(MovesSetTest, ALookupIntoATableNotMadeYetStaysEmptyWithoutAnError) {
    // The discount scales by document sum are made by their own section on first use.
    ASSERT_TRUE(CatalogueFields(*conn, "SKIDKASCALEBYDOCLIST").empty());
    std::vector<std::string> errors;
    // The log writer is replaced just for the call being tested and put back before the checks.
    // Messages about other things are allowed; the absent table must not be mentioned.
    ErrorLogWriter previous = SetErrorLogWriter([&](const std::string& line) { errors.push_back(line); });
    set->SetEnabledControl(false);
    SetErrorLogWriter(previous);
    for (const std::string& e : errors) EXPECT_EQ(e.find("SKIDKASCALEBYDOCLIST"), std::string::npos) << e;
    auto* scale = dynamic_cast<LookupComboBox*>(set->ColumnControl("IdScaleForAutoSkidkaByDocSum"));
    ASSERT_NE(scale, nullptr);
    // With no table to read, the lookup is left with a single entry.
    EXPECT_EQ(scale->items().size(), 1u);
    auto* object = dynamic_cast<LookupComboBox*>(set->ColumnControl("IdTypeSection"));
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->hint().find("аналитика"), std::string::npos);
}



TEST_F(MovesSetTest, RulesOfThePacketInputQuantityAndReceiptPages) {
    go(2);
    set->navBtnEdit();
    // The handler looks at the state of the box, so the state is set first and OnClick is called
    // after it.
    auto click = [](Control* c, bool on) {
        auto* chk = static_cast<CheckBox*>(c);
        chk->setChecked(on);
        chk->OnClick(chk);
    };
    // A receipt of the sum only is printed after it is closed, and that box locks.
    click(set->OptionControl("KKM_PRINTONLYSUMMA"), true);
    EXPECT_TRUE(static_cast<CheckBox*>(set->OptionControl("KKM_PRINTCHECKAFTERCLOSE"))->checked());
    EXPECT_FALSE(set->OptionControl("KKM_PRINTCHECKAFTERCLOSE")->enabled());
    EXPECT_TRUE(set->Options.ReadFlag("KKM_PRINTCHECKAFTERCLOSE"));

    // Clearing "Вводить пачки" while packs are split clears the splitting.
    set->qMoves["AutoMakeLarge"].setAsInteger(1);
    click(set->OptionControl("NOUSELARGEED"), false);
    EXPECT_EQ(set->qMoves["AutoMakeLarge"].asInteger(), 0);
    EXPECT_EQ(boxes.back().rfind("Несовместимые настройки", 0), 0u);
    // The flag runs against its box: cleared, it is written as "1". The column AutoMakeLarge, set
    // to 1 before the click, is what gives way.
    EXPECT_EQ(set->Options.Read("NOUSELARGEED"), "1");

    // An empty suffix takes the usual one when the edit is left.
    auto* suffix = static_cast<Edit*>(set->OptionControl("DOFIELDNAMESUFFIKS"));
    suffix->setText("");
    // Emptying the text writes no suffix by itself; leaving the edit, run here by hand, puts
    // "DocOsn" into Options.
    suffix->OnExit(suffix);
    EXPECT_EQ(set->Options.Read("DOFIELDNAMESUFFIKS"), "DocOsn");

    auto* typeKart = static_cast<ComboBox*>(set->ColumnControl("TypeKart"));
    // Index 1 is the card index. Choosing it hides the box for closed goods and shows the one for
    // zero quantities.
    typeKart->setItemIndex(1);
    typeKart->OnSelect(typeKart);
    EXPECT_FALSE(set->ColumnControl("ShowCloseLabel")->visible());
    EXPECT_TRUE(set->OptionControl("SHOWZEROQUANTITY")->visible());

    // What the handlers put into Options and into the row has to survive the save: the flag and
    // the suffix in the options text, the goods source in its own column.
    ASSERT_TRUE(set->btnOkClick());
    const TOptionLines stored(value("SELECT SettingValues FROM Moves WHERE Id = 2").asString());
    EXPECT_TRUE(stored.ReadFlag("KKM_PRINTCHECKAFTERCLOSE"));
    EXPECT_EQ(stored.Read("DOFIELDNAMESUFFIKS"), "DocOsn");
    EXPECT_EQ(intValue("SELECT TypeKart FROM Moves WHERE Id = 2"), 1);
}



// The rows of the list a pick window shows.
qx::db::DataSet* gridRows(Control& c) {
    // Goes depth first and stops at the first grid that has a data set. A grid without one does
    // not end the search, its children are still looked at; null means the window shows no such
    // list.
    if (auto* g = dynamic_cast<DataGrid*>(&c); g && g->dataSource() && g->dataSource()->dataSet())
        return g->dataSource()->dataSet();
    for (Control* k : c.children())
        if (qx::db::DataSet* rows = gridRows(*k)) return rows;
    return nullptr;
}

// Each picker of the pages is opened as its button opens it, a record is
// chosen in its list, and the choice is written to the kind's setting.
TEST_F(MovesSetTest, ThePagesPickersWriteTheRecordChosenInTheirList) {
    // The pick lists of user-defined tables work for the program's business object.
    MainShop = shop.get();
    // Clears the pointer however the test ends. A failed ASSERT returns at once, and a plain
    // assignment at the end would then be missed.
    struct NoMainShop {
        ~NoMainShop() { MainShop = nullptr; }
    } noMainShop;
    ASSERT_TRUE(CreateSystemAnyTables(*shop, false));
    // The hook shows whether the pick lists are already installed, so they are not installed a
    // second time when an earlier test has done it.
    if (!TradeCoreHooks().MakeUserTablePanel) InstallPickLists();
    // Section type 5, the object of both kinds, is pointed at directory type 77, and the two
    // records that follow belong to that type. This is how they become the warehouses offered by
    // the pickers.
    exec("UPDATE OR INSERT INTO Type_oper (Id, Code, Name, Has_row, Type_Spr) VALUES (5, 'SKL', 'Склад', 1, 77) "
         "MATCHING (Id)");
    exec("DELETE FROM CommonSpr WHERE Id_Type = 77");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (7001, 77, 'S1', 'Главный', 0)");
    exec("INSERT INTO CommonSpr (Id, Id_Type, Code, Name, Status) VALUES (7002, 77, 'S2', 'Дальний', 0)");
    exec("DELETE FROM ListScripts WHERE Id = 12");
    exec("INSERT INTO ListScripts (Id, Name, Description) VALUES (12, 'AFTERSAVE', 'После сохранения')");
    exec("DELETE FROM RoundScheme WHERE Id = 12");
    exec("INSERT INTO RoundScheme (Id, Name) VALUES (12, 'До рубля')");
    exec("DELETE FROM LabelCategory WHERE Id = 12");
    exec("INSERT INTO LabelCategory (Id, Name, Status) VALUES (12, 'Напитки', 0)");
    exec("DELETE FROM Shops WHERE Id = 12");
    exec("INSERT INTO Shops (Id, Name) VALUES (12, 'Опт')");
    exec("DELETE FROM DiscountList WHERE Id = 12");
    exec("INSERT INTO DiscountList (Id, Name) VALUES (12, 'Пять процентов')");
    exec("DELETE FROM KKM_PAYLIST WHERE Id = 12");
    exec("INSERT INTO KKM_PAYLIST (Id, Code, Name, ShortName, KindOfPayKKM, Status) "
         "VALUES (12, 'КАРТ', 'Банковская карта', 'Карта', 1, 0)");
    exec("DELETE FROM GrupMoves WHERE Id = 3");
    exec("INSERT INTO GrupMoves (Id, Name) VALUES (3, 'Складские')");
    // A window made with the tables' definitions in place.
    set->free();
    set = app().createForm<TfrmMovesSet>("frmMovesSet2");
    set->Shop = shop.get();
    set->SetEnabledControl(false);
    set->InitQuery();
    go(1);
    set->navBtnEdit();

    // Chooses the record Id in the list the next modal window shows.
    auto choose = [&](int Id) {
        // The script is queued before the button is clicked, because the click does not return
        // until the modal window is closed. The rows are opened if need be, since locating works
        // on an open set, and the window then ends with Ok.
        app().responder().whenShown("*").action([Id](Form& f) {
            qx::db::DataSet* rows = gridRows(f);
            ASSERT_NE(rows, nullptr) << f.name();
            if (!rows->active()) rows->open();
            ASSERT_TRUE(rows->locate("Id", qx::db::Value(Id))) << f.name();
        }).result(mr::Ok);
    };
    // The last field is the text the chosen record must leave. Single pickers store the id, lists
    // store it between commas, and the default section stores the code, "S2" for record 7002.
    // SECTIONLIST comes before SECTIONCODEDEFAULT because the default is picked among the allowed
    // sections.
    const struct {
        const char* key;
        int id;
        const char* stored;
    } cases[] = {
        {"RUNSCRIPTAFTERSAVEDOC", 12, "12"},
        {"CENA1ROUNDSCHEME", 12, "12"},
        {"SECTIONLIST", 7002, ",7002,"},
        {"SECTIONCODEDEFAULT", 7002, "S2"},
        {"ALWAYSCHANGECENAFORCATEGORY", 12, ",12,"},
        {"SHOPLISTINRECALCPRICE", 12, ",12,"},
        {"DISCOUNTLIST", 12, ",12,"},
        {"KKM_PAYLIST", 12, ",12,"},
    };
    for (const auto& c : cases) {
        Control* ctl = set->OptionControl(c.key);
        choose(c.id);
        // The class of the picker decides which button opens its list; a control of neither class
        // ends the test.
        if (auto* p = dynamic_cast<TcsPanelCode*>(ctl))
            p->ListButton()->click();
        else if (auto* f = dynamic_cast<TcsPanelFewCode*>(ctl))
            f->ChooseButton()->click();
        else
            FAIL() << c.key << " is no picker";
        EXPECT_TRUE(boxes.empty()) << c.key << ": " << (boxes.empty() ? "" : boxes.back());
        // A script still waiting would mean that the click opened no window. The next line reads
        // Options, so the choice has to arrive there before any save.
        EXPECT_EQ(app().responder().pendingScripts(), 0u) << c.key;
        EXPECT_EQ(ReadMovesOption(set->Options, *FindMovesOption(c.key)), c.stored) << c.key;
    }
    // The default section is chosen among the allowed warehouses.
    auto* section = static_cast<TcsPanelCode*>(set->OptionControl("SECTIONCODEDEFAULT"));
    // The filter joins the directory type of the kind's object, 77, with the one warehouse allowed
    // by the SECTIONLIST case.
    EXPECT_EQ(section->FilterText(), "Id_Type=77 AND (Id = 7002)");
    // The group of the kind, from the user-defined table of groups.
    auto* group = dynamic_cast<TcsPanelCode*>(set->ColumnControl("Nomer"));
    ASSERT_NE(group, nullptr);
    // The group is a column and not an option, so its choice is looked for in qMoves.
    choose(3);
    group->ListButton()->click();
    EXPECT_EQ(set->qMoves["Nomer"].asInteger(), 3);

    ASSERT_TRUE(set->btnOkClick());
    const TOptionLines stored(value("SELECT SettingValues FROM Moves WHERE Id = 1").asString());
    for (const auto& c : cases) EXPECT_EQ(ReadMovesOption(stored, *FindMovesOption(c.key)), c.stored) << c.key;
    EXPECT_EQ(intValue("SELECT Nomer FROM Moves WHERE Id = 1"), 3);
    // Read back, the pickers show the names.
    go(2);
    // Returning to kind 1 fills the pickers from the stored row. They are the same objects as
    // before, so the pointers section and group can still be used.
    go(1);
    EXPECT_EQ(static_cast<TcsPanelFewCode*>(set->OptionControl("SECTIONLIST"))->Edit()->text(), "Дальний");
    EXPECT_EQ(static_cast<TcsPanelCode*>(set->OptionControl("RUNSCRIPTAFTERSAVEDOC"))->IdValue(), 12);
    EXPECT_EQ(section->CodeText(), "S2");
    EXPECT_EQ(group->IdValue(), 3);

    // Another object of accounting empties the allowed warehouses.
    set->navBtnEdit();
    auto* object = static_cast<LookupComboBox*>(set->ColumnControl("IdTypeSection"));
    // An empty key means that no object is chosen. The option line is removed, not kept with an
    // empty value, and the picker's own list is emptied with it.
    object->setKeyValue(Variant());
    object->OnSelect(object);
    EXPECT_FALSE(set->Options.Has("SECTIONLIST"));
    EXPECT_EQ(static_cast<TcsPanelFewCode*>(set->OptionControl("SECTIONLIST"))->GetIdList(), "");
    // Cancelled, so the stored row keeps its warehouses and object.
    set->BtnCancel1Click();
}

// "Перечень цен": the prices offered follow the kind's group, the stored
// tokens check their entries and the checked entries give the tokens.
TEST_F(MovesSetTest, ThePriceListOfferedForSelectionIsCheckedInAList) {
    const std::vector<std::string> columns = {"Опт", "Розница", "Интернет"};
    // With a price list of its own the kind is offered the last receipt price and the three
    // columns, so entry 3 is CENAPRICE3 and "0,1,3," gives the tokens for the last price and
    // columns 1 and 3. Without one there are two entries, LASTCENA_P at 0 and CENA_R at 1.
    const struct {
        bool own;
        const char* stored;
        const char* checked;  // entries checked when the list opens
        const char* chosen;   // entries the user leaves checked
        const char* tokens;
    } cases[] = {
        {true, "", "", "0,1,3,", "LASTCENA_P,CENAPRICE1,CENAPRICE3,"},
        {true, "cenaprice2,LASTCENA_P,", "0,2,", "2,", "CENAPRICE2,"},
        {false, "", "", "0,1,", "LASTCENA_P,CENA_R,"},
        {false, ",CENA_R,CENAPRICE1,", "1,", "", ""},
    };
    // Tokens are found whatever their case and order: "cenaprice2,LASTCENA_P," checks "0,2,". A
    // token that is not offered is passed over, as CENAPRICE1 is for a kind without a price list.
    for (const auto& c : cases) {
        const TMovesPriceChoice choice = MovesPriceChoice(c.own, columns);
        EXPECT_EQ(choice.Items.size(), c.own ? 4u : 2u);
        EXPECT_EQ(choice.Items[0], "Цена последнего прихода");
        EXPECT_EQ(MovesCheckedPrices(choice, c.stored), c.checked) << c.stored;
        EXPECT_EQ(MovesPricesOfChecked(choice, c.chosen), c.tokens) << c.chosen;
    }
    // The button: the user checks both entries of a group without a price list.
    go(1);
    set->navBtnEdit();
    std::string offered;
    // Plays the user in the dialog: it keeps the caption for the check below, checks entries 0 and
    // 1 and closes with Ok.
    app().responder().whenShown("frmCheckedRow").action([&](Form& f) {
        auto* tree = dynamic_cast<TcsTreeView*>(f.findComponent("TreeView"));
        ASSERT_NE(tree, nullptr);
        offered = f.caption();
        tree->CheckIdList("0,1,");
    }).result(mr::Ok);
    auto* button = dynamic_cast<Button*>(set->OptionControl("LISTTYPECENAFORSELECT"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(offered, "Перечень цен");
    ASSERT_TRUE(set->btnOkClick());
    EXPECT_EQ(TOptionLines(value("SELECT SettingValues FROM Moves WHERE Id = 1").asString()).Read("LISTTYPECENAFORSELECT"),
              "LASTCENA_P,CENA_R,");
    // Cancelling the dialog removes the list.
    set->navBtnEdit();
    // The list saved a moment ago is in Options when the dialog opens, so its absence afterwards
    // is the work of Cancel. The edit is then cancelled too, and the row keeps its list.
    app().responder().whenShown("frmCheckedRow").result(mr::Cancel);
    button->click();
    EXPECT_FALSE(set->Options.Has("LISTTYPECENAFORSELECT"));
    set->BtnCancel1Click();
}

// What the pages of general settings, prices, discounts, returns and taxes
// show follows the kind's values.
// The pages caption their panels above the control that opens each, on the
// page of that control; the short captions have hints that say more.
TEST_F(MovesSetTest, ThePanelsOfThePagesAreCaptioned) {
    const std::pair<const char*, const char*> panels[] = {
        {"DOCCHAINLIST", "Допустимые цепочки документов"},
        {"SECTIONLIST", "Допустимые склады"},
        {"UseCena1", "Цена 1 (Doc.Cena)"},
        {"UseCena2", "Цена 2 (Doc.Cena_R)"},
        {"NOTSHOWNAC", "Скрывать поля в форме ввода количества"},
        {"UseRecalcPrice", "Расчет цен прайса"},
        {"KKM_PAYLIST", "Виды допустимых оплат по виду движения"},
    };
    for (const auto& [key, text] : panels) {
        auto* label = dynamic_cast<Label*>(set->findComponent(std::string("lblPanel") + key));
        ASSERT_TRUE(label) << key;
        EXPECT_EQ(label->caption(), text);
        // A key can name a column or an option; the column is tried first, and a null from both
        // fails the check below.
        Control* opened = set->ColumnControl(key) ? set->ColumnControl(key) : set->OptionControl(key);
        ASSERT_TRUE(opened) << key;
        EXPECT_EQ(label->parent(), opened->parent()) << key;
        EXPECT_LT(label->top(), opened->top()) << key;
    }
    const std::pair<const char*, const char*> hints[] = {
        {"BACKCOUNTDAY", "Если -1  то возврат только в текущий день"},
        {"BARCODEFIELDNAMEFORSEARCH", "Имя поля из таблицы Label  (ИМЯПОЛЯ или L.ИМЯПОЛЯ)"},
        {"DOFIELDNAMESUFFIKS", "Суффикс названия поля данных (н-р: IdDocBack, IdRowBack, KolBack. Суффикс: BACK)"},
        {"KKM_NOTDEL", "Формула номера отдела"},
        {"USEPRINTQUEUE", "Печатать чеки через очередь печати (вызывать процедуру PRINTCHECKBYDOC)"},
        {"CorrOperDefault", "Корреспондирующий объект учета при вводе документов"},
    };
    for (const auto& [key, hint] : hints) {
        Control* c = set->OptionControl(key) ? set->OptionControl(key) : set->ColumnControl(key);
        ASSERT_TRUE(c) << key;
        EXPECT_EQ(c->hint(), hint) << key;
    }
}

// The packet input opens the batch card index only where batches are kept
// by section.
TEST_F(MovesSetTest, ThePacketInputOffersTheBatchListsWithBatchesBySection) {
    // The fixture's window was made with batches off and is checked for the short list before the
    // settings change.
    auto* kinds = static_cast<ComboBox*>(set->ColumnControl("TypeKart"));
    EXPECT_EQ(kinds->items(), (std::vector<std::string>{"Номенклатурный справочник", "Картотеку"}));
    // Values left by another test must not decide the result, so the section is emptied before its
    // settings are read and written, and again at the end.
    exec("DELETE FROM CommonSetting WHERE Section = 'ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА'");
    settings.ReadBool("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", false, "Использовать параллельную картотеку");
    settings.ReadInteger("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", 0, "Схема параллельной картотеки");
    ASSERT_TRUE(settings.WriteValue("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "UseKartByBatch", "1", "Использовать параллельную картотеку"));
    ASSERT_TRUE(settings.WriteValue("ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА", "KartByBatchScheme", "1", "Схема параллельной картотеки"));
    auto* other = app().createForm<TfrmMovesSet>("frmMovesSet2");
    other->Shop = shop.get();
    // The second window has the full list after InitQuery, without a call to SetEnabledControl.
    other->InitQuery();
    auto* batches = static_cast<ComboBox*>(other->ColumnControl("TypeKart"));
    EXPECT_EQ(batches->items(), (std::vector<std::string>{"Номенклатурный справочник", "Картотеку",
                                                          "Параллельную картотеку",
                                                          "Номенклатурный справочник по партиям"}));
    exec("DELETE FROM CommonSetting WHERE Section = 'ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА'");
}

TEST_F(MovesSetTest, ThePagesShowWhatTheKindsValuesCallFor) {
    go(1);
    set->navBtnEdit();
    // The fields go into qMoves and the options into Options; after one RefreshForm the named
    // controls must be visible or hidden as listed.
    struct Case {
        std::vector<std::pair<const char*, int>> fields;
        std::vector<std::pair<const char*, const char*>> options;
        std::vector<std::pair<const char*, bool>> visible;  // column or option key
    };
    // The cases run in turn on the same edited row, so a value that a case does not set is the one
    // left by an earlier case. The sixth, for instance, still has UseNacenka at 0 from the fifth.
    // Moving or inserting a case can change what the following ones see.
    const Case cases[] = {
        {{{"TypeCena1", 3}, {"UseCena2", 0}, {"UseCurrency", 0}},
         {},
         {{"NPriceCena1", true}, {"ISUSECURRENTCENA_R", false}, {"IdScaleForAutoSkidkaByDocSum", true},
          {"NameCena2", false}, {"CENA2ROUNDSCHEME", false}, {"NalogFromCena2", false}, {"SHOWCURRENCYSPR", false},
          {"RememberLastCena_P", true}, {"TypeCenaInSeb", true}}},
        {{{"TypeCena1", 0}, {"UseCena2", 1}, {"TypeCena2New", 3}, {"UseCurrency", 1}},
         {},
         {{"NPriceCena1", false}, {"ISUSECURRENTCENA_R", true}, {"NPriceCena2", true}, {"CENA2ROUNDSCHEME", true},
          {"NalogFromCena2", true}, {"SHOWCURRENCYSPR", true}}},
        {{{"TypeCena1", 2}}, {}, {{"NPriceCena1", false}, {"IdScaleForAutoSkidkaByDocSum", false}}},
        {{{"UseNacenka", 1}, {"LetSelectTypeCena", 0}, {"UseSkidka", 2}},
         {},
         {{"SAVECENAPRICEWUSENACENKA", true}, {"LISTTYPECENAFORSELECT", false}, {"DISCOUNTLIST", true},
          {"SKIDKAFROMSPRFIELDNAME", false}}},
        {{{"UseNacenka", 0}, {"LetSelectTypeCena", 0}, {"UseSkidka", 1}},
         {},
         {{"SAVECENAPRICEWUSENACENKA", false}, {"LISTTYPECENAFORSELECT", true}, {"DISCOUNTLIST", false}}},
        {{{"LetSelectTypeCena", 1}, {"UseSkidka", 3}},
         {},
         {{"LISTTYPECENAFORSELECT", true}, {"SKIDKAFROMSPRFIELDNAME", true}, {"DISCOUNTLIST", false}}},
        {{{"UseBack", 1}},
         {{"BACKTYPEOFSROK", "1"}},
         {{"BackOnlyByDoc", true}, {"BACKCOUNTDAY", true}, {"BACKFIELDNAME", false}}},
        {{{"UseBack", 1}}, {{"BACKTYPEOFSROK", "3"}}, {{"BACKCOUNTDAY", false}, {"BACKFIELDNAME", true}}},
        {{{"UseBack", 0}}, {}, {{"BackOnlyByDoc", false}, {"BACKTYPEOFSROK", false}, {"BACKCOUNTDAY", false}}},
        // Without the document chains' service their list is not offered.
        {{}, {}, {{"DOCCHAINLIST", false}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        for (const auto& [field, v] : c.fields) set->qMoves[field].setAsInteger(v);
        for (const auto& [key, v] : c.options) set->Options.Set(key, v);
        set->RefreshForm();
        for (const auto& [name, visible] : c.visible) {
            Control* ctl = set->ColumnControl(name) ? set->ColumnControl(name) : set->OptionControl(name);
            ASSERT_NE(ctl, nullptr) << name;
            EXPECT_EQ(ctl->visible(), visible) << "case " << i << ": " << name;
        }
    }
    // A hidden price column shows nothing, shown again it shows the stored one.
    set->qMoves["NPriceCena1"].setAsInteger(2);
    set->qMoves["TypeCena1"].setAsInteger(2);
    set->RefreshForm();
    EXPECT_EQ(static_cast<ComboBox*>(set->ColumnControl("NPriceCena1"))->itemIndex(), -1);
    set->qMoves["TypeCena1"].setAsInteger(3);
    set->RefreshForm();
    EXPECT_EQ(static_cast<ComboBox*>(set->ColumnControl("NPriceCena1"))->itemIndex(),
              static_cast<ComboBox*>(set->ColumnControl("NPriceCena1"))->items().size() >= 2 ? 1 : -1);
    // Both controls were visible for the sign "+" in the first case; the sign "-" hides them.
    set->qMoves["TypeMove"].setAsString("-");
    set->RefreshForm();
    EXPECT_FALSE(set->ColumnControl("RememberLastCena_P")->visible());
    EXPECT_FALSE(set->ColumnControl("TypeCenaInSeb")->visible());
    // The bonus system takes the choice of discount away.
    set->qMoves["UseSkidka"].setAsInteger(2);
    // The column holds 2 at this moment, yet the locked combo has to show index 0.
    set->Options.Set("USEQUAXELBONUS", "1");
    set->RefreshForm();
    EXPECT_FALSE(set->ColumnControl("UseSkidka")->enabled());
    EXPECT_EQ(static_cast<ComboBox*>(set->ColumnControl("UseSkidka"))->itemIndex(), 0);
    // The field name's caption says where the field is.
    set->qMoves["UseBack"].setAsInteger(1);
    for (const auto& [limit, text] : {std::pair{"2", "Название поля в справочнике поставщика"},
                                      std::pair{"3", "Название поля в карточке товара"}}) {
        // Limits 2 and 3 both ask for a field name, but from different places, so one label
        // changes its caption with the limit.
        set->Options.Set("BACKTYPEOFSROK", limit);
        set->RefreshForm();
        auto* label = dynamic_cast<Label*>(set->findComponent("lblBACKFIELDNAME"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->caption(), text);
        EXPECT_TRUE(label->visible());
    }
    set->Options.Set("BACKTYPEOFSROK", "0");
    set->RefreshForm();
    // Either no label at all or a hidden one is accepted here; the null check has to stand before
    // the cast.
    EXPECT_FALSE(set->findComponent("lblBACKFIELDNAME") &&
                 static_cast<Label*>(set->findComponent("lblBACKFIELDNAME"))->visible());
    // Clearing the recalculation of the price list clears its columns.
    set->qMoves["UseRecalcPrice"].setAsInteger(1);
    set->qMoves["NPriceToRecalc"].setAsInteger(2);
    set->qMoves["NPriceVToRecalc"].setAsInteger(1);
    auto* recalc = static_cast<CheckBox*>(set->ColumnControl("UseRecalcPrice"));
    // The columns hold 2 and 1 when the box is cleared. The handler, called by hand, has to set
    // both to 0.
    recalc->setChecked(false);
    recalc->OnClick(recalc);
    EXPECT_EQ(set->qMoves["NPriceToRecalc"].asInteger(), 0);
    EXPECT_EQ(set->qMoves["NPriceVToRecalc"].asInteger(), 0);
    set->BtnCancel1Click();
}

// A fresh enterprise whose cash desk was never set up: the register's
// payment kinds are not made yet.
class MovesSetNewDeskTest : public MovesSetTest {};

TEST_F(MovesSetNewDeskTest, TheMissingPaymentKindListIsMadeByItsButton) {
    MainShop = shop.get();
    struct NoMainShop {
        ~NoMainShop() { MainShop = nullptr; }
    } noMainShop;
    InstallSystemAnyTables();
    // Installing the definitions makes no table yet. This has to hold at the start, or the test
    // would not show that the button makes it.
    ASSERT_TRUE(CatalogueFields(ConnectionByName(MainConnectionName), "KKM_PAYLIST").empty());
    go(2);
    set->navBtnEdit();
    auto* allowed = dynamic_cast<TcsPanelFewCode*>(set->OptionControl("KKM_PAYLIST"));
    ASSERT_NE(allowed, nullptr);
    bool listed = false;
    // The rows are opened just to prove that the new table can be read. The window ends with
    // Cancel, so nothing is chosen.
    app().responder().whenShown("*").action([&listed](Form& f) {
        qx::db::DataSet* rows = gridRows(f);
        ASSERT_NE(rows, nullptr) << f.name();
        if (!rows->active()) rows->open();
        listed = rows->active();
    }).result(mr::Cancel);
    allowed->ChooseButton()->click();
    EXPECT_EQ(app().responder().pendingScripts(), 0u);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes.back());
    // The click alone has made the table, and it is registered as well: its type number is above
    // 0.
    EXPECT_FALSE(CatalogueFields(ConnectionByName(MainConnectionName), "KKM_PAYLIST").empty());
    EXPECT_GT(GetAnyTableIdTypeSpr("KKM_PAYLIST"), 0);
    set->BtnCancel1Click();
}


TEST_F(MovesSetTest, TheRenameItemOfTheMoreSubmenuReplacesAFragmentInTheKindsNames) {
    InstallShopFormsScreen();
    // Fills in the rename dialog when it appears. Opened from this window, it must have the kinds
    // of movement checked already and the panel of objects hidden; BtnOk1Click then runs the
    // replacement.
    app().responder().whenShown("TfrmReplaceNameInSetting").action([](Form& f) {
        auto& d = static_cast<TfrmReplaceNameInSetting&>(f);
        EXPECT_TRUE(d.chbInMoves->checked());
        EXPECT_FALSE(d.pnlTypeOper->visible());
        d.edtName1->setText("Приход");
        d.edtName2->setText("Поступление");
        d.BtnOk1Click();
    });
    MenuItem* found = nullptr;
    // The item is looked up by the captions of the submenu and of the entry, so a changed caption
    // shows up as the failed ASSERT below.
    for (MenuItem* i : set->PopupMenu->items().items())
        if (i->caption() == "Дополнительно")
            for (MenuItem* sub : i->items())
                if (sub->caption() == "Замена фрагментов наименования в настройках") found = sub;
    ASSERT_NE(found, nullptr);
    found->click();
    // "Приход" contains the fragment and is renamed in the table; "Расход" does not contain it and
    // stays.
    EXPECT_EQ(value("SELECT Name FROM Moves WHERE Id = 1").asString(), "Поступление");
    EXPECT_EQ(value("SELECT Name FROM Moves WHERE Id = 2").asString(), "Расход");
}

TEST_F(MovesSetTest, TheToolBarSearchesAndHidesClosedKinds) {
    // Walks the query from its first row and joins the names, with a comma after the last one as
    // well. Trailing blanks are cut so that padding does not matter. The walk leaves the query at
    // its end, so no row can be taken as current after it.
    auto names = [&] {
        std::string out;
        for (set->qMoves.first(); !set->qMoves.eof(); set->qMoves.next())
            out += TrimRight(set->qMoves["Name"].asString()) + ",";
        return out;
    };
    exec("UPDATE Moves SET Status = -1 WHERE Id = 1");
    set->Bar.HideClosed->click();
    EXPECT_EQ(names(), "Расход,");
    // The second click shows closed kinds again. The search below depends on it, since the kind it
    // must find, "Приход", is the closed one.
    set->Bar.HideClosed->click();
    set->Bar.Search->setText("при");
    // The search runs on a timer after typing, and the tick is called by hand instead of waiting.
    // "при" finds "Приход", so case is ignored.
    set->Bar.Search->TimerTick();
    EXPECT_EQ(names(), "Приход,");
    EXPECT_EQ(set->Bar.Filters.size(), 3u);
}

// Receipts go by the register's own printing until print forms are chosen;
// without it they are printed once the document is closed.
TEST_F(MovesSetTest, TheSystemPrintOfReceiptsGivesWayToChosenPrintForms) {
    exec("UPDATE Moves SET IsKKM = 1 WHERE Id = 1");
    // The flag was set directly in the table, so the window has to read its rows again before the
    // kind is edited.
    set->navBtnRefresh();
    go(1);
    set->navBtnEdit();
    auto* box = set->find<CheckBox>("chkSystemPrint");
    ASSERT_NE(box, nullptr);
    Control* forms = set->OptionControl("KKM_CHEKPRINTFORMS");
    ASSERT_NE(forms, nullptr);
    EXPECT_TRUE(box->checked());
    EXPECT_FALSE(forms->visible());
    // Clearing the box brings up the button for print forms and sets the option that prints after
    // closing.
    box->setChecked(false);
    EXPECT_TRUE(forms->visible());
    EXPECT_EQ(set->Options.Read("KKM_PRINTCHECKAFTERCLOSE"), "1");
    // Takes the place of the list of reports: it returns two ids and true for an accepted choice.
    // The earlier chooser is put back right after the click.
    const CheckedIdsChooser previous = SetCheckedIdsChooser([](const CheckedIdsRequest& r, std::string& result) {
        EXPECT_EQ(r.TableName, "ListReports");
        result = "41,42";
        return true;
    });
    forms->click();
    SetCheckedIdsChooser(previous);
    EXPECT_FALSE(box->checked());
    // Looks for the id inside the text, so the way the list is delimited is left open.
    EXPECT_NE(set->Options.Read("KKM_CHEKPRINTFORMS").find("41"), std::string::npos);
    // Going back to the system print empties the chosen forms and hides their button, so the two
    // ways are not set together.
    box->setChecked(true);
    EXPECT_EQ(set->Options.Read("KKM_CHEKPRINTFORMS"), "");
    EXPECT_FALSE(forms->visible());
    ASSERT_TRUE(set->btnOkClick());
}

// The navigator under the list runs the window's commands, its filter off
// clears every filter and is locked while none is set; in the grid Space
// marks, Ctrl+Enter closes the current kind and the hidden Ctrl+N sets its
// number counter.
TEST_F(MovesSetTest, TheNavigatorAndTheGridsKeysRunTheListsCommands) {
    TDBNavigator1& nav = *set->DBNavigator;
    EXPECT_TRUE(nav.Buttons(nbFilterOff1)->Locked());
    // Hiding closed kinds counts as a filter, which is enough to unlock the button. Clearing the
    // filters through the navigator also releases the tool bar button.
    set->Bar.HideClosed->click();
    EXPECT_FALSE(nav.Buttons(nbFilterOff1)->Locked());
    nav.BtnClick(nbFilterOff1);
    EXPECT_FALSE(set->Bar.HideClosed->down());
    EXPECT_TRUE(nav.Buttons(nbFilterOff1)->Locked());
    // The navigator's numbered buttons run the window's own commands: the last row is kind 2, and
    // the edit button puts the window into editing.
    nav.BtnClick(nbLast1);
    EXPECT_EQ(set->CurrentId(), 2);
    nav.BtnClick(nbEdit1);
    EXPECT_TRUE(set->Editing());
    set->BtnCancel1Click();

    // The keys below go to the control that has the focus, so the window is shown and the grid
    // focused first.
    set->show();
    set->grdMoves->setFocus();
    bool sortShown = false;
    for (const StatusPanel& p : set->StatusBar->panels()) sortShown = sortShown || p.text.find("Сортировка") != std::string::npos;
    EXPECT_TRUE(sortShown);
    set->Bar.Search->setFocus();
    // While the search edit has the focus, the status bar gives up its panels for one line with
    // the edit's hint. Focusing the grid brings the panels back.
    EXPECT_TRUE(set->StatusBar->simplePanel());
    EXPECT_EQ(set->StatusBar->simpleText(), set->Bar.Search->hint());
    set->grdMoves->setFocus();
    EXPECT_FALSE(set->StatusBar->simplePanel());
    go(1);
    // Space marks the current kind, so the row is chosen before the key is pressed.
    set->pressKey(vk::Space);
    EXPECT_TRUE(set->InsertRecord->IsMarked(1));
    go(2);
    set->pressKey(vk::Return, shift::Ctrl);
    EXPECT_EQ(intValue("SELECT Status FROM Moves WHERE Id = 2"), -1);
    std::string asked;
    // Keeps the caption of the input dialog, which must be the name of the kind whose counter is
    // set, and returns a number with leading zeros; the counter then stands at 7.
    set->AskText = [&](const std::string& caption, const std::string&, const std::string&) {
        asked = caption;
        return std::optional<std::string>("000007");
    };
    go(1);
    set->pressKey('N', shift::Ctrl);
    EXPECT_EQ(asked, "Приход");
    EXPECT_EQ(intValue("SELECT GEN_ID(ndoc_Doc_1, 0) FROM RDB$DATABASE"), 7);
    nav.BtnClick(nbExit1);
    EXPECT_FALSE(set->visible());
}

}  // namespace
