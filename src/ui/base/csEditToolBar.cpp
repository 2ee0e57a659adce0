/*
 * Builds an editor's tool bar and popup menu and carries out their commands on the attached memo.
 * A button runs its method through OnClick; a menu item either clicks that button or calls the
 * method itself. Dialogs collect search texts, file names and insertions, and the memo is tested
 * again after them because it is held through a Watch. FindText and ReplaceWith carry the last
 * search from one command to the next, while the source formatter is shared by all bars and has to
 * be set before a bar is built for its command to show.
 */
#include "ui/base/csEditToolBar.h"

#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/SyntaxMemo.h"
#include "ui/base/FormKart.h"
#include "ui/base/MsgEditFormula.h"
#include "ui/base/SourceFormatter.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/csFileDialog.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace ui = qx::ui;

namespace {

// Asks the text to find and, for a replacement, what to put in its place.
class TfrmMemoFind : public TFormKart {
public:
    // One form serves both searches. edtReplace is created in either case, so callers can rely on
    // the pointer, and is only hidden for a plain find. The buttons then move up from 68 to 40 and
    // the height drops from 130 to 100 to close the gap.
    TfrmMemoFind(ui::Component* owner, bool withReplace) : TFormKart(owner) {
        setCaption(withReplace ? "Заменить" : "Найти");
        setBounds(0, 0, 360, withReplace ? 130 : 100);
        setPosition(ui::FormPosition::ScreenCenter);
        edtFind = add<ui::Edit>("edtFind");
        edtFind->setBounds(8, 8, 340, 21);
        edtReplace = add<ui::Edit>("edtReplace");
        edtReplace->setBounds(8, 36, 340, 21);
        edtReplace->setVisible(withReplace);
        auto* ok = add<TBtnOk>("BtnOk1");
        ok->setBounds(176, withReplace ? 68 : 40, 85, 25);
        auto* cancel = add<TBtnCancel>("BtnCancel1");
        cancel->setBounds(266, withReplace ? 68 : 40, 85, 25);
        OkButton = ok;
        setActiveControl(edtFind);
    }
    std::string className() const override { return "TfrmMemoFind"; }
    ui::Edit* edtFind = nullptr;
    ui::Edit* edtReplace = nullptr;
};

// A null with asks for a find, otherwise for a replacement. Both strings prefill the form and are
// overwritten only on OK, so a cancel keeps the previous search. OK with an empty search text
// stores the empty text and returns false; an empty replacement is accepted and deletes the
// matches.
bool askSearch(std::string& what, std::string* with) {
    ui::Watch<TfrmMemoFind> f(ui::app().createForm<TfrmMemoFind>("frmMemoFind", with != nullptr));
    f->edtFind->setText(what);
    if (with) f->edtReplace->setText(*with);
    // The form is tested after showModal, since it may have been destroyed while it was open; ok
    // then stays false and the fields are not read.
    bool ok = f->showModal() == ui::mr::Ok && f;
    if (ok) {
        what = f->edtFind->text();
        if (with) *with = f->edtReplace->text();
    }
    if (TfrmMemoFind* x = f.get()) x->free();
    return ok && !what.empty();
}

// The function-local static is created on first use, so a formatter can be set from another file's
// start-up code without depending on initialisation order.
SourceFormatter& sourceFormatter() {
    static SourceFormatter formatter;
    return formatter;
}

} // namespace

// Returns the formatter it replaces, so a caller can put it back later. An empty one switches
// formatting off.
SourceFormatter SetSourceFormatter(SourceFormatter Formatter) {
    return std::exchange(sourceFormatter(), std::move(Formatter));
}

bool HasSourceFormatter() { return static_cast<bool>(sourceFormatter()); }

// Without a formatter the text comes back unchanged. Exceptions of the formatter pass through to
// the caller; formatMemo turns them into a message.
std::string FormatWithSourceFormatter(const std::string& Text) {
    return sourceFormatter() ? sourceFormatter()(Text) : Text;
}

namespace {

// Formats the memo's text; a text the formatter cannot read stays and the
// reason is shown.
void formatMemo(TcsEditToolBar& Bar) {
    ui::Memo* memo = Bar.Memo.get();
    if (!memo || memo->readOnly() || !Bar.btnFormatter->enabled() || !HasSourceFormatter()) return;
    std::string formatted;
    try {
        formatted = FormatWithSourceFormatter(memo->text());
    } catch (const std::exception& e) {
        ShowError(e.what());
        return;
    }
    // Unchanged text is not written back, which leaves the caret and the memo's state untouched.
    if (formatted == memo->text()) return;
    // The caret stays on its line: only the indentation of lines changes.
    const int line = memo->caretY();
    memo->setText(formatted);
    if (auto* code = dynamic_cast<ui::TfrSyntaxMemo*>(memo)) code->UpdateSyntax();
    SetCodeMemoCaret(*memo, line + 1, 1);
}

} // namespace

TcsEditToolBar::TcsEditToolBar(ui::Component* owner) : ui::Panel(owner) {
    setBevelOuter(ui::Bevel::None);
    setBevelInner(ui::Bevel::None);
    setHeight(26);
    // Has to precede the uses of CommonImages and CommonImageIndex below.
    LoadCommonBitmaps();
    tb = add<ui::ToolBar>("tb");
    tb->setAlign(ui::Align::Client);
    tb->setImages(CommonImages);
    tb->setHotImages(CommonImagesHot);
    tb->setDisabledImages(CommonImagesDisabled);
    auto button = [&](const char* name, const char* image, const char* hint, const char* caption) {
        ui::ToolButton* b = tb->addButton(name, caption, CommonImageIndex::ByName(image));
        b->setHint(hint);
        b->setShowHint(true);
        return b;
    };
    btnSave = button("btnSave", "DBT_SAVE", "Сохранить в файле", "Сохранить в файле");
    btnLoad = button("btnLoad", "DBT_OPEN", "Открыть файл", "Открыть файл");
    btnPrint = button("btnPrint", "DBT_PRINT", "Печать ", "Печать ");
    ToolButton1 = tb->addSeparator("ToolButton1");
    btnCut = button("btnCut", "DBT_CUT", "Вырезать", "Вырезать");
    btnCopy = button("btnCopy", "DBT_COPY", "Копировать", "Копировать");
    btnPaste = button("btnPaste", "DBT_PASTE", "Вставить", "Вставить");
    ToolButton3 = tb->addSeparator("ToolButton3");
    btnVar = button("btnVar", "DBT_VARIABLES", "Вставить переменную", "Вставить переменную");
    btnFunction = button("btnFunction", "DBT_FUNCTION", "Вставить функцию", "Вставить функцию");
    ToolButton4 = tb->addSeparator("ToolButton4");
    btnClear = button("btnClear", "DBT_CLEAR", "Очистить", "Очистить");
    ToolButton5 = tb->addSeparator("ToolButton5");
    btnFind = button("btnFind", "DBT_FIND", "Найти", "Найти");
    btnReplace = button("btnReplace", "DBT_REPLACE", "Заменить", "Заменить");
    btnWordWrap = button("btnWordWrap", "DBT_WORDWRAP", "Перенос по словам", "Перенос словам");
    ToolButton2 = tb->addSeparator("ToolButton2");
    btnFormatter = button("btnFormatter", "PP_FORMATTER", "Форматировать текст", "Форматировать текст");
    // The source formatter comes with the script editor; until then its
    // command is not offered.
    btnFormatter->setVisible(HasSourceFormatter());
    ToolButton2->setVisible(HasSourceFormatter());
    btnFormatter->OnClick = [this](ui::Component*) { formatMemo(*this); };

    btnSave->OnClick = [this](ui::Component*) { SaveClick(); };
    btnLoad->OnClick = [this](ui::Component*) { LoadClick(); };
    btnPrint->OnClick = [this](ui::Component*) { PrintClick(); };
    btnCut->OnClick = [this](ui::Component*) { CutClick(); };
    btnCopy->OnClick = [this](ui::Component*) { CopyClick(); };
    btnPaste->OnClick = [this](ui::Component*) { PasteClick(); };
    btnVar->OnClick = [this](ui::Component*) { VarClick(); };
    btnFunction->OnClick = [this](ui::Component*) { FunctionClick(); };
    btnClear->OnClick = [this](ui::Component*) { ClearClick(); };
    btnFind->OnClick = [this](ui::Component*) { FindClick(); };
    btnReplace->OnClick = [this](ui::Component*) { ReplaceClick(); };
    btnWordWrap->OnClick = [this](ui::Component*) { btnWordWrapClick(); };

    Menu = make<ui::PopupMenu>("Menu");
    Menu->setImages(CommonImages);
    // With a button given, the item clicks it, so a changed OnClick of the button applies to the
    // menu too; fn is used only when clicks is null. The handler captures both by value because it
    // runs after the constructor's locals are gone.
    auto item = [&](const char* caption, ui::ShortCut sc, const char* image, ui::ToolButton* clicks,
                    std::function<void()> fn = {}) {
        ui::MenuItem* i = Menu->add(caption, sc, [clicks, fn](ui::Component*) {
            if (clicks) clicks->click();
            else if (fn) fn();
        });
        if (image) i->setImageIndex(CommonImageIndex::ByName(image));
        return i;
    };
    using ui::makeShortCut;
    namespace vk = ui::vk;
    const ui::ShiftState ctrl = ui::shift::Ctrl;
    miMenu = item("Меню", makeShortCut(vk::F12, 0), nullptr, nullptr, [this] { MenuClick(); });
    miMenu->setDefault(true);
    Menu->items().addSeparator();
    miSave = item("Сохранить", makeShortCut('S', ctrl), "DBT_SAVE", btnSave);
    miLoad = item("Открыть файл", makeShortCut('L', ctrl), "DBT_OPEN", btnLoad);
    miLoad->setVisible(false);
    miPrint = item("Печать", makeShortCut(vk::F9, 0), "DBT_PRINT", btnPrint);
    Menu->items().addSeparator();
    miVar = item("Вставить переменную", makeShortCut(vk::Insert, ctrl), "DBT_VARIABLES", btnVar);
    miFunction = item("Вставить функцию", makeShortCut(vk::Insert, ui::shift::Shift), "DBT_FUNCTION", btnFunction);
    Menu->items().addSeparator();
    miCut = item("Вырезать", makeShortCut('X', ctrl), "DBT_CUT", btnCut);
    miCopy = item("Копировать", makeShortCut('C', ctrl), "DBT_COPY", btnCopy);
    miPaste = item("Вставить", makeShortCut('V', ctrl), "DBT_PASTE", btnPaste);
    miFormat = item("Форматировать текст", makeShortCut('D', ctrl), "PP_FORMATTER", btnFormatter);
    miFormat->setVisible(HasSourceFormatter());
    Menu->items().addSeparator();
    miFind = item("Найти", makeShortCut('F', ctrl), "DBT_FIND", nullptr, [this] { FindClick(); });
    miReplace = item("Заменить", makeShortCut('R', ctrl), "DBT_REPLACE", nullptr, [this] { ReplaceClick(); });
    miFindNext = item("Найти далее", makeShortCut(vk::F3, 0), nullptr, nullptr, [this] { FindNextClick(); });
    // Stays disabled until a find or replacement succeeds, as there is nothing to repeat before
    // that.
    miFindNext->setEnabled(false);
    miWordWrap = item("Перенос по словам", makeShortCut('W', ctrl), "DBT_WORDWRAP", nullptr, [this] { btnWordWrapClick(); });
    Menu->items().addSeparator();
    miClear = item("Очистить", makeShortCut(vk::Delete, ctrl), "DBT_CLEAR", nullptr, [this] { ClearClick(); });
    miClear->setEnabled(false);
}

// "notes" gives "notes.txt" and "a.doc" gives "a.doc.txt", while "Notes.Txt" is kept as typed.
std::string TcsEditToolBar::TextFileName(const std::string& Chosen) {
    return UpperCaseRus(Chosen).find(".TXT") == std::string::npos ? Chosen + ".txt" : Chosen;
}

// Switches the commands that change the text; saving, printing, copying and finding stay
// available. The memo's own read-only state is not set here, so the owner has to set it as well.
// Passing false also enables miClear, which the constructor leaves disabled.
void TcsEditToolBar::SetReadOnly(bool Value) {
    for (ui::ToolButton* b : {btnLoad, btnFormatter, btnClear, btnFunction, btnVar, btnCut, btnPaste, btnReplace})
        b->setEnabled(!Value);
    for (ui::MenuItem* i : {miClear, miLoad, miCut, miPaste, miFormat, miVar, miFunction, miReplace})
        i->setEnabled(!Value);
}

void TcsEditToolBar::SaveClick() {
    TcsSaveDialog dlg;
    dlg.Filter = "Текстовый файл (*.TXT)|*.TXT";
    dlg.FilterIndex = 1;
    if (!dlg.Execute() || !Memo) return;
    // The extension is added before the existence test, so the overwrite question concerns the
    // file that is really written.
    const std::string name = TextFileName(dlg.FileName);
    std::error_code ec;
    if (std::filesystem::exists(name, ec) && ShowQuest("Перезаписать " + name) != 1) return;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    // Binary mode keeps these line ends exactly as written. The last line gets one too, so three
    // lines give three CR LF pairs.
    for (const std::string& line : Memo->lines()) out << line << "\r\n";
    if (!out) ShowError("Не удалось записать файл " + name);
}

void TcsEditToolBar::LoadClick() {
    TcsOpenDialog dlg;
    dlg.Filter = "RTF файл (*.RTF)|*.RTF|Текстовый файл (*.TXT)|*.TXT";
    dlg.FilterIndex = 2;
    if (!dlg.Execute() || !Memo) return;
    std::error_code ec;
    if (!std::filesystem::exists(dlg.FileName, ec)) return;
    std::ifstream in(dlg.FileName, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::vector<std::string> lines;
    for (std::string& l : SplitText(text, '\n')) {
        // The file is read in binary, so a CR may be left before each LF: "a\r\nb" becomes "a" and
        // "b". Files with bare LF load the same way.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(std::move(l));
    }
    Memo->setLines(lines);
    // The hook runs when the memo already holds the new lines.
    AfterLoad();
}

void TcsEditToolBar::PrintClick() {
    if (OnPrint && Memo) OnPrint(Memo.get());
}

void TcsEditToolBar::VarClick() {
    if (!Memo) return;
    ui::Watch<TfrmVarForm> f(ui::app().createForm<TfrmVarForm>("frmVarForm"));
    bool ok = f->showModal() == ui::mr::Ok && f;
    // The caption is copied before the form is freed, because the label goes with it.
    std::string text = ok ? f->FuncLabel->caption() : std::string();
    if (TfrmVarForm* x = f.get()) x->free();
    if (ok && Memo) Memo->insertText(text);
}

void TcsEditToolBar::FunctionClick() {
    if (!Memo) return;
    ui::Watch<TfrFuncForm> f(ui::app().createForm<TfrFuncForm>("frFuncForm"));
    bool ok = f->showModal() == ui::mr::Ok && f;
    std::string text = ok ? f->FuncLabel->caption() : std::string();
    if (TfrFuncForm* x = f.get()) x->free();
    // Unlike VarClick, an empty choice is not inserted, so a selection in the memo is not touched
    // by it.
    if (ok && Memo && !text.empty()) Memo->insertText(text);
}

void TcsEditToolBar::CutClick() {
    // The cast gives null both for a plain memo and for no memo, hence the second test. Copy and
    // paste choose the same way.
    if (auto* code = dynamic_cast<ui::TfrSyntaxMemo*>(Memo.get())) code->CutToClipboard();
    else if (Memo) Memo->cutToClipboard();
}

void TcsEditToolBar::CopyClick() {
    if (auto* code = dynamic_cast<ui::TfrSyntaxMemo*>(Memo.get())) code->CopyToClipboard();
    else if (Memo) Memo->copyToClipboard();
}

void TcsEditToolBar::PasteClick() {
    if (auto* code = dynamic_cast<ui::TfrSyntaxMemo*>(Memo.get())) code->PasteFromClipboard();
    else if (Memo) Memo->pasteFromClipboard();
}

void TcsEditToolBar::ClearClick() {
    if (!Memo || Memo->readOnly()) return;
    Memo->setCaret(0, 0);
    Memo->setLines({});
}

// With Ask false the stored FindText is searched again. The result tells whether "Найти далее"
// stays enabled: a repeat that finds nothing disables it until another find or replacement
// succeeds.
bool TcsEditToolBar::Search(bool Ask) {
    if (!Memo) return false;
    if (Ask && !askSearch(FindText, nullptr)) return false;
    if (FindText.empty()) return false;
    // A code memo keeps its own caret and selection: it searches itself.
    if (auto* code = dynamic_cast<ui::TfrSyntaxMemo*>(Memo.get())) {
        code->SetLastSearch({FindText, ReplaceWith, {}});
        return code->FindText(false);
    }
    return Memo->find(FindText);
}

bool TcsEditToolBar::ReplaceText() {
    if (!Memo || !askSearch(FindText, &ReplaceWith)) return false;
    if (auto* code = dynamic_cast<ui::TfrSyntaxMemo*>(Memo.get())) {
        ui::TSearchRequest all{FindText, ReplaceWith, {}};
        // Makes the code memo start at the beginning of the text instead of the caret, in line
        // with replaceAll on a plain memo.
        all.Options.FromBegin = true;
        code->SetLastSearch(all);
        return code->ReplaceText(false);
    }
    // The number of replacements becomes the result, so zero matches disable "Найти далее".
    return Memo->replaceAll(FindText, ReplaceWith) > 0;
}

void TcsEditToolBar::FindClick() {
    if (!Memo) return;
    miFindNext->setEnabled(Search(true));
}

void TcsEditToolBar::ReplaceClick() {
    if (!Memo) return;
    miFindNext->setEnabled(ReplaceText());
}

void TcsEditToolBar::FindNextClick() {
    if (!Memo) return;
    miFindNext->setEnabled(Search(false));
}

void TcsEditToolBar::ApplyWordWrap() {
    if (Memo) Memo->setWordWrap(WordWrap);
}

// The flag flips even without a memo; ApplyWordWrap then does nothing and the setting waits for
// the next call.
void TcsEditToolBar::btnWordWrapClick() {
    WordWrap = !WordWrap;
    ApplyWordWrap();
}

void TcsEditToolBar::MenuClick() {
    ui::Form* f = ui::app().activeForm();
    if (!f) return;
    // Half the active form's size, rounded: 801 by 600 gives 401 and 300.
    Menu->popup(int(std::lround(f->width() / 2.0)), int(std::lround(f->height() / 2.0)));
}
