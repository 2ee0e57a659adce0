/*
 * Turns each box or question into a MessageRequest, passes it through show() to the installed
 * handler and returns the number the handler answers with. Small builders fill in the parts that
 * boxes of one sort share, and the public routines then adjust text, title or font. General
 * dialogs get their buttons from a parsed text, which also fixes the numbers callers compare
 * against. The installed handler is shared by the whole process and guarded by a mutex; while none
 * is installed, the box goes to standard error and its default button answers.
 */
#include "core/data/csDialog.h"

#include "core/data/StrProc.h"

#include <cstdio>
#include <mutex>

bool YesByDefault = false;
int MessageFontSize = 0;
std::string ApplicationTitle = "Кваксел";

namespace {

std::mutex handlerMutex;
// Empty means that protocolHandler answers.
MessageHandler currentHandler;

const char* kindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Error: return "ERROR";
    case MessageKind::Warning: return "WARNING";
    case MessageKind::Question: return "QUESTION";
    case MessageKind::Dialog: return "DIALOG";
    case MessageKind::Info: break;
    }
    return "INFO";
}

// Writes one box as one protocol entry and answers without waiting. A question with the text
// "Delete?" and the buttons Ok and Отмена becomes "[QUESTION] Внимание!: Delete? [Ok]", the last
// part being the answer taken. A box with a single button leaves that part out, since there was
// nothing to choose.
int protocolHandler(const MessageRequest& r) {
    const int answer = DefaultAnswer(r);
    const std::string text = BoxTextWithLineFeeds(r.text);
    std::string line = std::string("[") + kindName(r.kind) + "] ";
    if (r.kind == MessageKind::Question || r.kind == MessageKind::Dialog) line += r.caption + ": ";
    line += text;
    if (r.buttons.size() > 1 && r.defaultButton >= 0 && r.defaultButton < int(r.buttons.size()))
        line += " [" + r.buttons[r.defaultButton].caption + "]";
    std::fprintf(stderr, "%s\n", line.c_str());
    // Flushed at once, so the entry is out even if the program ends abruptly afterwards.
    std::fflush(stderr);
    return answer;
}

// The handler is copied under the lock and called after the lock is released. A handler may
// therefore show another box or install a different handler without a deadlock, and the copy stays
// alive if another thread replaces the handler meanwhile.
int show(const MessageRequest& r) {
    MessageHandler h;
    {
        std::lock_guard lock(handlerMutex);
        h = currentHandler;
    }
    return h ? h(r) : protocolHandler(r);
}

// Cuts blanks and control characters from both ends. The bytes are compared as unsigned, because
// the bytes of Cyrillic letters in UTF-8 could be negative as plain char and would then be cut off
// as blanks.
std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// The break stands between lines only: no lines give an empty text, and one line gets no trailing
// "\r".
std::string joinLinesCr(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\r';
        text += lines[i];
    }
    return text;
}

DialogButton button(std::string caption, int result, std::string glyph = {}) {
    DialogButton b;
    b.caption = std::move(caption);
    b.glyph = std::move(glyph);
    b.result = result;
    return b;
}

// The caption a button gets when its item names only a kind ("(bkOk)").
std::string kindCaption(std::string_view kind) {
    static const struct {
        const char* kind;
        const char* caption;
    } captions[] = {{"BKOK", "Ok"},          {"BKYES", "Да"},         {"BKNO", "Нет"},
                    {"BKCANCEL", "Отмена"},  {"BKALL", "Все"},        {"BKCLOSE", "Закрыть"},
                    {"BKABORT", "Прервать"}, {"BKRETRY", "Повторить"}, {"BKIGNORE", "Пропустить"},
                    {"BKHELP", "Справка"}};
    // The comparison is exact, so the kind must arrive in upper case, as ParseDialogButtons stores
    // it. An unknown kind gives an empty caption, which the parser then replaces with a numbered
    // one.
    for (const auto& c : captions)
        if (kind == c.kind) return c.caption;
    return {};
}

MessageRequest informationBox(std::string_view text, int icon) {
    MessageRequest r;
    // Icons other than 1 and 2, including -1, count as information.
    r.kind = icon == 1 ? MessageKind::Error : icon == 2 ? MessageKind::Warning : MessageKind::Info;
    r.text = std::string(text);
    r.form = MessageBoxForm::Info;
    r.icon = icon;
    r.buttons = {button("Ok", 1, "CSBBOK")};
    r.defaultButton = 0;
    // Differs from the 1 of "Ok", so a caller can tell a closed window from a pressed button.
    r.closedResult = 2;
    r.stayOnTop = true;
    return r;
}

MessageRequest questionBox(MessageBoxForm form, bool oneAll) {
    MessageRequest r;
    r.kind = MessageKind::Question;
    r.form = form;
    if (oneAll)
        r.buttons = {button("Один", 1, "CSBBOK"), button("Все", 8, "CSBBALL"), button("Отмена", 2, "CSBBCANCEL")};
    else
        r.buttons = {button("Ok", 1, "CSBBOK"), button("Отмена", 2, "CSBBCANCEL")};
    r.defaultButton = 0;
    // "Отмена" is the last button in both sets, so its index is 1 or 2. Esc and the close box thus
    // both give 2.
    r.cancelButton = int(r.buttons.size()) - 1;
    r.closedResult = 2;
    return r;
}

MessageRequest generalDialog(MessageBoxForm form, std::string_view caption, std::string text,
                             std::string_view buttons) {
    MessageRequest r;
    r.kind = MessageKind::Dialog;
    r.form = form;
    r.caption = std::string(caption);
    r.text = std::move(text);
    DialogButtons parsed = ParseDialogButtons(buttons, form);
    r.buttons = std::move(parsed.buttons);
    r.defaultButton = parsed.defaultButton;
    r.cancelButton = parsed.cancelButton;
    // Parsed buttons are numbered from 1, so -1 cannot be mistaken for one of them.
    r.closedResult = -1;
    return r;
}

} // namespace

// Makes one line feed of each CR or CR LF and leaves a lone LF as it is: "a\r\nb\rc" becomes three
// lines with no empty one between them.
std::string BoxTextWithLineFeeds(std::string_view Text) {
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '\r') {
            out += '\n';
            if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
        } else {
            out += Text[i];
        }
    }
    return out;
}

// Returns the replaced handler so that a caller can put it back afterwards.
MessageHandler SetMessageHandler(MessageHandler handler) {
    std::lock_guard lock(handlerMutex);
    MessageHandler previous = std::move(currentHandler);
    currentHandler = std::move(handler);
    return previous;
}

int DefaultAnswer(const MessageRequest& r) {
    // A request filled by hand keeps defaultButton at 0 and gets 1. One whose button text held no
    // items has -1 there and gets closedResult, which is -1 for general dialogs.
    if (r.buttons.empty()) return r.defaultButton < 0 ? r.closedResult : 1;
    if (r.defaultButton >= 0 && r.defaultButton < int(r.buttons.size())) return r.buttons[r.defaultButton].result;
    return r.closedResult;
}

// ------------------------------------------------------------ information

int ShowMessageIcon(std::string_view Text, int Icon) { return show(informationBox(Text, Icon)); }

int ShowMessageCaption(std::string_view Text, std::string_view Caption, int Icon) {
    MessageRequest r = informationBox(Text, Icon);
    r.caption = std::string(Caption);
    return show(r);
}

int ShowMessageIconFont(std::string_view Text, int Icon, const DialogFont& Font) {
    MessageRequest r = informationBox(Text, Icon);
    r.font = Font;
    return show(r);
}

int ShowMessage(std::string_view Text) {
    // Starts from the information box for its closed result of 2, then replaces what differs:
    // title, button without a picture, and no staying on top.
    MessageRequest r = informationBox(Text, -1);
    r.kind = MessageKind::Info;
    r.caption = ApplicationTitle;
    r.buttons = {button("OK", 1)};
    r.stayOnTop = false;
    return show(r);
}

int ShowInfo(std::string_view Text) { return ShowMessageIcon(Text, 0); }
int ShowError(std::string_view Text) { return ShowMessageIcon(Text, 1); }
int ShowWarning(std::string_view Text) { return ShowMessageIcon(Text, 2); }
int ShowWarningFont(std::string_view Text, const DialogFont& Font) { return ShowMessageIconFont(Text, 2, Font); }

// --------------------------------------------------------------- questions

int ShowQuest(std::string_view Text) {
    MessageRequest r = questionBox(MessageBoxForm::Quest, false);
    r.text = std::string(Text);
    return show(r);
}

int ShowQuestOneAllCancel(std::string_view Text) {
    MessageRequest r = questionBox(MessageBoxForm::QuestOneAllCancel, true);
    r.text = std::string(Text);
    r.stayOnTop = true;
    return show(r);
}

bool AskQuestion(std::string_view Caption, std::string_view Note) {
    // The "!" only moves the default between the two buttons. "Да" is number 1 either way, while
    // "Нет" gives 2 and closing the window -1, so both count as no.
    return AnyDialog(Caption, Note, YesByDefault ? "!Да(bkOk),Нет(bkNo)" : "Да(bkOk),!Нет(bkNo)") == 1;
}

int ShowQuestMemo(const std::vector<std::string>& Lines) {
    MessageRequest r = questionBox(MessageBoxForm::QuestMemo, false);
    r.lines = Lines;
    // The text is filled as well as the lines because a handler may read only the text, as
    // protocolHandler does.
    r.text = joinLinesCr(Lines);
    return show(r);
}

int ShowQuestOneAllCancelMemo(const std::vector<std::string>& Lines) {
    MessageRequest r = questionBox(MessageBoxForm::QuestOneAllCancelMemo, true);
    r.lines = Lines;
    r.text = joinLinesCr(Lines);
    return show(r);
}

// ---------------------------------------------------------- general dialog

std::string DialogButtonGlyph(std::string_view Kind, MessageBoxForm Form) {
    if (Form == MessageBoxForm::AnyDialogMemo) return {};
    const std::string kind = UpperCaseRus(trimmed(Kind));
    // The plain window gets no picture for "BKNO" and "BKABORT"; the other kinds look the same on
    // both windows.
    const bool full = Form != MessageBoxForm::AnyDialog2;
    if (kind == "BKOK" || kind == "BKYES") return "CSBBOK";
    if (kind == "BKCANCEL") return "CSBBCANCEL";
    if (kind == "BKNO") return full ? "CSBBCANCEL" : "";
    if (kind == "BKALL") return "CSBBALL";
    if (kind == "BKCLOSE") return "CSBBCLOSE";
    if (kind == "BKABORT") return full ? "CSBBCLOSE" : "";
    return {};
}

// Takes the items one by one and strips their marks in a fixed order: "!", then "(kind)", then
// "?". For "Да(bkOk),!Нет(bkNo)" the buttons get the results 1 and 2, and defaultButton is 1, the
// index of "Нет".
DialogButtons ParseDialogButtons(std::string_view Buttons, MessageBoxForm Form) {
    DialogButtons out;
    const std::string list = trimmed(Buttons);
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find_first_of(",;", pos);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(pos, end - pos);
        // Moved on before the empty item is skipped, or the loop would never leave it. After the
        // last item pos is size + 1, which ends the loop.
        pos = end + 1;
        if (item.empty()) continue;

        // Counted from the buttons kept so far, so "A,,B" gives the numbers 1 and 2.
        const int number = int(out.buttons.size()) + 1;
        DialogButton b;
        b.result = number;
        if (item[0] == '!') {
            // The last "!" wins when several items carry one, unlike "?", where the first wins.
            out.defaultButton = number - 1;
            item.erase(0, 1);
        }
        const size_t open = item.find('(');
        const size_t close = item.find(')');
        std::string caption = item;
        // Without a closing bracket after the opening one, the whole item stays the caption and
        // the button has no kind.
        if (open != std::string::npos && close != std::string::npos && close > open) {
            b.kind = UpperCaseRus(item.substr(open + 1, close - open - 1));
            caption = item.substr(0, open);
        }
        // Tested after "!" is gone, so "!?Отмена(bkCancel)" is both the default and the Esc
        // button.
        if (!caption.empty() && caption[0] == '?') {
            caption.erase(0, 1);
            if (out.cancelButton < 0) out.cancelButton = number - 1;
        }
        // An item that names only a kind shows the kind's usual caption.
        if (caption.empty()) caption = kindCaption(b.kind);
        // A button never stays blank: a third item with neither a caption nor a known kind shows
        // "B_3".
        if (caption.empty()) caption = "B_" + std::to_string(number);
        b.caption = std::move(caption);
        b.glyph = DialogButtonGlyph(b.kind, Form);
        out.buttons.push_back(std::move(b));
    }
    // Without any buttons the index stays -1, which DefaultAnswer relies on.
    if (out.defaultButton < 0 && !out.buttons.empty()) out.defaultButton = 0;
    return out;
}

int AnyDialog(std::string_view Caption, std::string_view Note, std::string_view Buttons, std::string_view) {
    return show(generalDialog(MessageBoxForm::AnyDialog, Caption, std::string(Note), Buttons));
}

int AnyDialog2(std::string_view Caption, std::string_view Note, std::string_view Buttons, std::string_view) {
    return show(generalDialog(MessageBoxForm::AnyDialog2, Caption, std::string(Note), Buttons));
}

int AnyDialogMemo(std::string_view Caption, const std::vector<std::string>& Note, std::string_view Buttons,
                  std::string_view) {
    MessageRequest r = generalDialog(MessageBoxForm::AnyDialogMemo, Caption, joinLinesCr(Note), Buttons);
    // The memo window gets the separate lines too, while the joined text serves handlers that
    // print it.
    r.lines = Note;
    return show(r);
}
