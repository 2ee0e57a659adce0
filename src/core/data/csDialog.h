#pragma once

// Message boxes, questions and the general dialog.
//
// Every box and question of the program goes through the routines below.
// They describe the box (kind, caption, text, buttons, which button is the
// default and which one Esc presses) and hand it to the message handler,
// which returns the result of the pressed button. The base forms library
// installs a handler that shows the program's own box windows on screen and
// lets the form model's responder answer them headless. Without it (the data
// layer's own tests, tools) the default handler writes the text to the run's
// protocol (standard error) and answers as the box's default button would.
// Texts use "\r" for a line break inside a box.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class MessageKind { Info, Error, Warning, Question, Dialog };

// The window that shows a box.
enum class MessageBoxForm {
    Info,                   // information, error or warning with one "Ok" button
    Quest,                  // "Ok" / "Отмена"
    QuestOneAllCancel,      // "Один" / "Все" / "Отмена"
    AnyDialog,              // the question window with buttons from a button text
    AnyDialog2,             // a plain window with buttons from a button text
    AnyDialogMemo,          // the memo window with buttons from a button text
    QuestMemo,              // the memo window, "Ok" / "Отмена"
    QuestOneAllCancelMemo,  // the memo window, "Один" / "Все" / "Отмена"
};

// The font of a box's text when the caller chooses one (ShowWarningFont).
struct DialogFont {
    std::string name;
    int size = 0;  // points
    bool bold = false, italic = false, underline = false, strikeOut = false;
};

struct DialogButton {
    std::string caption;
    // The kind named in the button text ("BKOK"), upper-cased; empty when none.
    // It only chooses the glyph.
    std::string kind;
    // The shared bitmap drawn on the button ("CSBBOK"); empty when none.
    std::string glyph;
    // What the routine returns when this button is pressed.
    int result = 0;
};

// Everything a handler needs to show one box.
struct MessageRequest {
    MessageKind kind = MessageKind::Info;
    std::string text;
    std::string caption = "Внимание!";
    MessageBoxForm form = MessageBoxForm::Info;
    // Icon of an information box: 0 information, 1 error, 2 warning; -1 none
    // (the plain message).
    int icon = 0;
    // The lines of a memo box (text holds them joined with "\r").
    std::vector<std::string> lines;
    std::vector<DialogButton> buttons;
    // Index into buttons of the focused button, which Enter presses and an
    // unattended run takes; -1 when the box has no buttons.
    int defaultButton = 0;
    // Index into buttons of the button Esc presses; -1 when none.
    int cancelButton = -1;
    // The result when the window is closed by its close box.
    int closedResult = 2;
    bool stayOnTop = false;
    std::optional<DialogFont> font;
};

// Shows one box and returns its result (the pressed button's result, or
// closedResult when the window was closed without a button).
using MessageHandler = std::function<int(const MessageRequest&)>;

// Installs a handler (an empty one restores the default); returns the previous.
MessageHandler SetMessageHandler(MessageHandler handler);

// The answer the default handler gives: the default button's result,
// closedResult for a box without buttons, 1 for a request without buttons
// at all (a box described by kind and text only).
int DefaultAnswer(const MessageRequest& request);

// Chosen default answer of AskQuestion: "Да" when on, "Нет" when off.
extern bool YesByDefault;
// Font size of the box windows (the size less one is used); 0 keeps the
// windows' own font. Set to 14 on workstations with a small monitor.
extern int MessageFontSize;

// A box's text with the line breaks of the boxes (CR, and CR LF) as LF: how
// a terminal or a label shows it, so that no line is overwritten by the next.
std::string BoxTextWithLineFeeds(std::string_view Text);

// The application's title, the caption of the plain message box.
extern std::string ApplicationTitle;

// ------------------------------------------------------------ information

// The plain message of the class library: the application's title as the
// caption, the text and "OK", no picture (icon -1). Result as ShowInfo.
int ShowMessage(std::string_view Text);

// Result: 1 OK, 2 when closed by the window's close box.
int ShowInfo(std::string_view Text);
int ShowError(std::string_view Text);
int ShowWarning(std::string_view Text);
int ShowWarningFont(std::string_view Text, const DialogFont& Font);
// Icon: 0 information, 1 error, 2 warning.
int ShowMessageIcon(std::string_view Text, int Icon);
int ShowMessageIconFont(std::string_view Text, int Icon, const DialogFont& Font);
// An information box with its own title (a system message box of its kind).
int ShowMessageCaption(std::string_view Text, std::string_view Caption, int Icon);

// --------------------------------------------------------------- questions

// "Ok" (1) / "Отмена" (2); callers test for 1.
int ShowQuest(std::string_view Text);
// "Один" (1) / "Все" (8) / "Отмена" (2).
int ShowQuestOneAllCancel(std::string_view Text);
// "Да" / "Нет" with YesByDefault choosing the default; true only for "Да".
bool AskQuestion(std::string_view Caption, std::string_view Note);

// The memo forms of the questions: the text in a scrollable memo.
int ShowQuestMemo(const std::vector<std::string>& Lines);
int ShowQuestOneAllCancelMemo(const std::vector<std::string>& Lines);

// ---------------------------------------------------------- general dialog

// The buttons of a general dialog parsed from its button text.
struct DialogButtons {
    std::vector<DialogButton> buttons;  // result of button i is i + 1
    int defaultButton = -1;             // index; the first button when no item has "!"
    int cancelButton = -1;              // index of the first item with "?"; -1 when none
};

// Parses a button text such as "!Да(bkOk),Нет(bkClose),?Отмена(bkCancel)":
// items separated by "," or ";" (blanks around the whole text ignored, blanks
// inside an item kept), "!" at the start of an item makes it the default,
// "?" at the start of its caption makes it the button Esc presses, "(kind)"
// chooses the glyph for the given window. Empty items are skipped and do not
// count: the buttons are numbered 1, 2, 3 ... in the order they appear.
DialogButtons ParseDialogButtons(std::string_view Buttons, MessageBoxForm Form = MessageBoxForm::AnyDialog);

// The glyph a button kind ("BKOK", case ignored) gets on the given window.
std::string DialogButtonGlyph(std::string_view Kind, MessageBoxForm Form);

// Returns the number of the pressed button, from 1; -1 when the dialog was
// closed without a button. Picture is accepted and has no effect.
int AnyDialog(std::string_view Caption, std::string_view Note, std::string_view Buttons, std::string_view Picture = {});
int AnyDialog2(std::string_view Caption, std::string_view Note, std::string_view Buttons, std::string_view Picture = {});
int AnyDialogMemo(std::string_view Caption, const std::vector<std::string>& Note, std::string_view Buttons,
                  std::string_view Picture = {});
