// The source formatter: re-indentation by block structure, two blanks a
// level, comments and strings as written, idempotence, texts it refuses; and
// "Форматировать текст" of an editor's tool bar through it.

#include "script/editor/qxPascalParser.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "script/editor/csSyntaxMemo.h"
#include "trade/core/Shop.h"
#include "ui/base/SourceFormatter.h"
#include "ui/base/csEditToolBar.h"

#include <gtest/gtest.h>

namespace {

// The five blanks before "r := r + k" check that old indentation is dropped and not added to.
const char* const kNestedSource =
    "var i, r: Integer;\n"
    "procedure Add(x: Integer);\n"
    "var k: Integer;\n"
    "begin\n"
    "k := x;\n"
    "     r := r + k;\n"
    "end;\n"
    "begin\n"
    "r := 0;\n"
    "for i := 1 to 3 do\n"
    "begin\n"
    "if i > 1 then\n"
    "Add(i)\n"
    "else\n"
    "begin\n"
    "while r < 0 do\n"
    "r := r + 1;\n"
    "end;\n"
    "end;\n"
    "end.";

// The nested blocks case as it should come out.
const char* const kNestedFormatted =
    "var i, r: Integer;\n"
    "procedure Add(x: Integer);\n"
    "var k: Integer;\n"
    "begin\n"
    "  k := x;\n"
    "  r := r + k;\n"
    "end;\n"
    "begin\n"
    "  r := 0;\n"
    "  for i := 1 to 3 do\n"
    "  begin\n"
    "    if i > 1 then\n"
    "      Add(i)\n"
    "    else\n"
    "    begin\n"
    "      while r < 0 do\n"
    "        r := r + 1;\n"
    "    end;\n"
    "  end;\n"
    "end.";

// In the expected texts a line's indentation is two blanks for each open level. In the second case
// "b := 'y'" under the label "2:" stands at 8: begin, try, case and the label each add two. "1: b
// := 'x'" stays on its label's line and so stands at 6.
TEST(SourceFormatter, ReindentsByBlockStructure) {
    struct Case {
        const char* name;
        std::string source;
        std::string formatted;
    } cases[] = {
        {"nested blocks", kNestedSource, kNestedFormatted},
        {"sections, try, case, repeat",
         "const\nN = 3;\nvar\na: Integer;\nb: String;\nbegin\ntry\ncase a of\n1: b := 'x';\n2:\nb := 'y';\nelse\nb := '';\nend;\n"
         "repeat\na := a + 1;\nuntil a > N;\nexcept\non E: Exception do\nb := E.Message;\nend;\nend.",
         "const\n  N = 3;\nvar\n  a: Integer;\n  b: String;\nbegin\n  try\n    case a of\n      1: b := 'x';\n      2:\n        b := 'y';\n"
         "    else\n      b := '';\n    end;\n    repeat\n      a := a + 1;\n    until a > N;\n  except\n    on E: Exception do\n"
         "      b := E.Message;\n  end;\nend."},
        {"continued statements and parameter lists",
         "begin\nShowMessage('a' +\n'b');\nx := 1 +\n2;\nif a and\nb then\nc;\nend.",
         "begin\n  ShowMessage('a' +\n    'b');\n  x := 1 +\n    2;\n  if a and\n    b then\n    c;\nend."},
        {"else if chains stay flat",
         "begin\nif a then\nx := 1\nelse if b then\nx := 2\nelse\nx := 3;\ny := 0;\nend.",
         "begin\n  if a then\n    x := 1\n  else if b then\n    x := 2\n  else\n    x := 3;\n  y := 0;\nend."},
        {"comments and strings are kept as written",
         "begin\n   // a  comment   with  blanks\n{ block\n      comment   kept\n   as is }\nx := 'begin   end';   \n"
         "(* end *) y := \"{ not a comment }\";\t\nend.",
         "begin\n  // a  comment   with  blanks\n  { block\n      comment   kept\n   as is }\n  x := 'begin   end';\n"
         "  (* end *) y := \"{ not a comment }\";\nend."},
        {"blank lines and trailing blanks", "begin  \n\n   \nx;\t\nend.\n", "begin\n\n\n  x;\nend.\n"},
        {"carriage returns are kept", "begin\r\nx;\r\nend.", "begin\r\n  x;\r\nend."},
        {"an extra end closes nothing", "end;\nx;\nbegin\ny;", "end;\nx;\nbegin\n  y;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first result is compared with the expected text and then formatted again. A
        // formatter that built on the blanks already present would shift the text further on the
        // second pass.
        const std::string once = FormatPascalSource(c.source);
        EXPECT_EQ(once, c.formatted);
        EXPECT_EQ(FormatPascalSource(once), once) << "formatting again changes nothing";
    }
}

TEST(SourceFormatter, ATextTheLexerCannotReadComesBackUnchanged) {
    struct Case {
        const char* source;
        const char* message;
    } cases[] = {
        {"begin\n  x := 1;\n{ never closed\nend.", "Текст не отформатирован: строка 3"},
        {"begin\n(* open\n", "Текст не отформатирован: строка 2"},
        {"begin\nx := 'open;\nend.", "Текст не отформатирован: строка 2"},
    };
    for (const Case& c : cases) {
        TQXPascalParser p;
        p.SourceText = c.source;
        try {
            p.FormatSource();
            // Reached when no exception came. ADD_FAILURE records the failure and lets the
            // remaining cases run.
            ADD_FAILURE() << "formatted " << c.source;
        } catch (const TFormatSourceError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // Even after the exception the result holds the source, so a caller that takes
        // FormattedText does not lose the text.
        EXPECT_EQ(p.FormattedText, c.source);
    }
}

// "Форматировать текст" of the formula editors' tool bar (Ctrl+D in its
// memo) with the formatter installed, as the script editor module does.
class FormatCommand : public ::testing::Test {
protected:
    void SetUp() override {
        qx::ui::app().reset();
        // Returns the formatter installed before, which TearDown gives back, and leaves none, so
        // the one used by these tests comes from InstallEditorFormatter.
        previous = SetSourceFormatter({});
        InstallEditorFormatter();
        // Records the text of a message box and answers it with its default, so no test waits for
        // a person.
        previousHandler = SetMessageHandler([this](const MessageRequest& r) {
            boxes.push_back(r.text);
            return DefaultAnswer(r);
        });
        form = qx::ui::app().createForm<qx::ui::Form>("frmFormula");
        bar = form->add<TcsEditToolBar>("tbEdit");
        memo = form->add<TcsSyntaxMemo>("mmText");
        bar->Memo = memo;
        memo->setPopupMenu(bar->Menu);
        form->show();
        // The tests press Ctrl+D on the form, with the memo as the focused control.
        memo->setFocus();
    }
    void TearDown() override {
        // The form goes first, while the formatter and the message handler are still in place. The
        // handler captures this fixture, so it has to be replaced before the fixture is destroyed.
        qx::ui::app().reset();
        SetMessageHandler(previousHandler);
        SetSourceFormatter(previous);
    }
    SourceFormatter previous;
    MessageHandler previousHandler;
    // Texts of the boxes in the order shown; empty means that the command had nothing to report.
    std::vector<std::string> boxes;
    qx::ui::Form* form = nullptr;
    TcsEditToolBar* bar = nullptr;
    TcsSyntaxMemo* memo = nullptr;
};

TEST_F(FormatCommand, CtrlDFormatsTheMemo) {
    EXPECT_TRUE(bar->btnFormatter->visible());
    EXPECT_TRUE(bar->miFormat->visible());
    memo->setText("begin\nx := 1;\nend.");
    form->pressKey('D', qx::ui::shift::Ctrl);
    EXPECT_EQ(memo->text(), "begin\n  x := 1;\nend.");
    EXPECT_TRUE(boxes.empty());
    // The button runs on text that Ctrl+D has already formatted, so the same text must come out.
    bar->btnFormatter->click();
    EXPECT_EQ(memo->text(), "begin\n  x := 1;\nend.");
}

TEST_F(FormatCommand, AnUnreadableTextStaysAndTheLineIsNamed) {
    memo->setText("begin\n{ open\nend.");
    form->pressKey('D', qx::ui::shift::Ctrl);
    EXPECT_EQ(memo->text(), "begin\n{ open\nend.");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Текст не отформатирован: строка 2"}));
}

// The text is one that formatting would change, with two blanks before "x;", so an unchanged memo
// shows that the command did nothing.
TEST_F(FormatCommand, AReadOnlyMemoIsNotFormatted) {
    memo->setText("begin\nx;\nend.");
    bar->SetReadOnly(true);
    memo->setReadOnly(true);
    form->pressKey('D', qx::ui::shift::Ctrl);
    EXPECT_EQ(memo->text(), "begin\nx;\nend.");
}

// In the program the command formats through the business object's one
// formatter.
TEST_F(FormatCommand, TheProgramFormatsThroughTheBusinessObjectsFormatter) {
    TShop shop;
    MainShop = &shop;
    memo->setText("begin\nx;\nend.");
    form->pressKey('D', qx::ui::shift::Ctrl);
    EXPECT_EQ(memo->text(), "begin\n  x;\nend.");
    // Stops the test on null, since the lines below read through this pointer.
    ASSERT_NE(shop.PascalParser, nullptr);
    EXPECT_EQ(&ShopPascalParser(), shop.PascalParser) << "one formatter";
    // The parser keeps its last source and result. Finding the memo's old and new text there shows
    // that the command went through this object and not through another parser.
    EXPECT_EQ(shop.PascalParser->SourceText, "begin\nx;\nend.");
    EXPECT_EQ(shop.PascalParser->FormattedText, "begin\n  x;\nend.");
    // MainShop points to a local object, so it is cleared before the shop goes out of scope.
    MainShop = nullptr;
}

// A plain test without the fixture, because FormatCommand installs the formatter whose absence is
// checked here. The tool bar is destroyed before the previous formatter is put back.
TEST(SourceFormatterHook, WithoutTheScriptEditorTheCommandIsHidden) {
    qx::ui::app().reset();
    SourceFormatter previous = SetSourceFormatter({});
    auto* form = qx::ui::app().createForm<qx::ui::Form>("frmFormula");
    auto* bar = form->add<TcsEditToolBar>("tbEdit");
    EXPECT_FALSE(bar->btnFormatter->visible());
    EXPECT_FALSE(bar->miFormat->visible());
    qx::ui::app().reset();
    SetSourceFormatter(previous);
}

} // namespace
