#pragma once

// A memo whose characters carry fonts and whose paragraphs carry alignment,
// bullets and indents. Typing, deleting, the clipboard and searching work as
// in a memo (one text, one caret); the formatting follows the text through
// every change. Formatting commands act on the selection, or without one on
// what is typed next at the caret.

#include "platform/ui/RichText.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {

class RichEdit : public Memo {
public:
    explicit RichEdit(Component* owner = nullptr);
    std::string className() const override { return "TRichEdit"; }
    QX_ANCESTRY(RichEdit, Memo)

    // The text with its formatting.
    RichDocument document() const;
    // Replaces text and formatting; the caret goes to the start.
    void setDocument(const RichDocument& doc);
    // Loads RTF, or plain text when the data is not RTF.
    void loadFrom(std::string_view data);
    // RTF, or the bare text when PlainText is set.
    std::string saveTo() const;
    bool plainText() const { return plainText_; }
    void setPlainText(bool v) { plainText_ = v; }
    // Files: RTF or text by their content; saving follows PlainText.
    void loadFromFile(const std::string& path);
    void saveToFile(const std::string& path) const;

    // The font at the selection's start (what is typed next without one).
    Font selAttributes() const;
    // Changes the font of the selection, or of what is typed next at the caret.
    void changeSelAttributes(const std::function<void(Font&)>& change);
    // The paragraph of the caret, and a change to every paragraph the selection touches.
    ParaFormat paragraph() const;
    void changeParagraph(const std::function<void(ParaFormat&)>& change);

    bool canUndo() const;
    void undo();

    // Counts every change of text or formatting, for a screen that mirrors it.
    int revision() const;

    bool editsWithKey(KeyCode key, ShiftState shift) const override;
    // Raised when the selection or the formatting at the caret may have changed.
    NotifyEvent OnSelectionChange;

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void change() override;

private:
    struct State {
        std::string text;
        std::vector<Font> fonts;        // one per character; '\n' holds the paragraph mark's
        std::vector<ParaFormat> paras;  // one per paragraph
    };
    // Brings the formatting in line with the text after any change of it:
    // what was removed goes, what was inserted takes the font at its place.
    void follow() const;
    Font fontAt(int pos) const;
    void pushUndo(State s) const;
    void formatChanged();

    mutable State state_;
    mutable std::vector<State> undo_;
    mutable int revision_ = 0;
    mutable std::optional<Font> typing_;
    int typingAt_ = -1;
    bool plainText_ = false;
    bool restoring_ = false;
};

} // namespace qx::ui
