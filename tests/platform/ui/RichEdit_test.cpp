#include "platform/ui/RichEdit.h"

#include "UiTestSupport.h"

using namespace qx::ui;
using qx::ui::test::UiTest;

namespace {

struct RichEditing : UiTest {
    Form* form = nullptr;
    RichEdit* edit = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        form = app().createForm<Form>("frm");
        edit = form->add<RichEdit>("re");
        form->show();
        edit->setFocus();
    }
    // The text with bold characters in brackets, paragraph by paragraph.
    std::string marked() const {
        std::string s;
        for (const RichParagraph& p : edit->document().paragraphs) {
            if (!s.empty()) s += '|';
            for (const RichRun& r : p.runs) s += r.font.bold ? "[" + r.text + "]" : r.text;
        }
        return s;
    }
};

TEST_F(RichEditing, FormattingFollowsTypingDeletingAndUndo) {
    form->typeText("ab");
    form->pressKey('B', shift::Ctrl);  // bold for what is typed next
    form->typeText("cd");
    form->pressKey('B', shift::Ctrl);
    form->typeText("e");
    EXPECT_EQ(marked(), "ab[cd]e");
    form->pressKey(vk::Left);
    form->typeText("x");  // inside the bold run: bold
    EXPECT_EQ(marked(), "ab[cdx]e");
    form->pressKey(vk::Back);
    form->pressKey(vk::Back);
    EXPECT_EQ(marked(), "ab[c]e");
    // A selection made bold, then a new paragraph keeps the paragraph's layout.
    edit->changeParagraph([](ParaFormat& p) { p.alignment = Alignment::Center; });
    edit->setSelection(0, 2);
    form->pressKey('B', shift::Ctrl);
    EXPECT_EQ(marked(), "[abc]e");
    edit->setSelection(4, 0);
    form->pressKey(vk::Return);
    form->typeText("z");
    EXPECT_EQ(marked(), "[abc]e|z");
    EXPECT_EQ(edit->document().paragraphs[1].format.alignment, Alignment::Center);
    form->pressKey('Z', shift::Ctrl);
    form->pressKey('Z', shift::Ctrl);
    EXPECT_EQ(marked(), "[abc]e");
    form->pressKey('Z', shift::Ctrl);
    EXPECT_EQ(marked(), "ab[c]e");
    // Saved and loaded back, text and runs are the same.
    std::string rtf = edit->saveTo();
    RichDocument before = edit->document();
    edit->loadFrom("просто текст");
    EXPECT_EQ(marked(), "просто текст");
    edit->loadFrom(rtf);
    EXPECT_EQ(edit->document(), before);
    edit->setReadOnly(true);
    form->pressKey('B', shift::Ctrl);
    form->typeText("q");
    EXPECT_EQ(edit->document(), before);
}

}  // namespace
