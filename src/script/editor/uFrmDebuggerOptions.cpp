#include "script/editor/uFrmDebuggerOptions.h"

#include "core/data/StrProc.h"
#include "platform/ui/Application.h"

#include <algorithm>

using namespace qx::ui;

TDebuggerEditorOptions EditorOptionsOf(const TfrSyntaxMemo& Editor) {
    TDebuggerEditorOptions o;
    const Font f = Editor.displayFont();
    o.FontName = f.name;
    o.FontSize = f.size > 0 ? f.size : 10;
    o.ShowGutter = Editor.ShowGutter();
    o.BracketMatching = Editor.BracketMatching();
    o.CompletionAfterDot = Editor.CompletionAfterDot();
    return o;
}

void ApplyEditorOptions(TfrSyntaxMemo& Editor, const TDebuggerEditorOptions& Options) {
    Font f = Editor.font();
    if (!Options.FontName.empty()) f.name = Options.FontName;
    f.size = std::clamp(Options.FontSize, 6, 48);
    Editor.setFont(f);
    Editor.SetShowGutter(Options.ShowGutter);
    Editor.SetBracketMatching(Options.BracketMatching);
    Editor.SetCompletionAfterDot(Options.CompletionAfterDot);
}

TfrmDebuggerOptions::TfrmDebuggerOptions(Component* owner) : TFormKart(owner) {
    setName("frmDebuggerOptions");
    setCaption("Параметры редактора");
    setBounds(0, 0, 340, 210);
    lblFont = add<Label>("lblFont");
    lblFont->setCaption("Шрифт:");
    lblFont->setBounds(8, 12, 80, 16);
    edtFont = add<Edit>("edtFont");
    edtFont->setBounds(96, 8, 232, 21);
    lblSize = add<Label>("lblSize");
    lblSize->setCaption("Размер:");
    lblSize->setBounds(8, 40, 80, 16);
    edtSize = add<Edit>("edtSize");
    edtSize->setBounds(96, 36, 60, 21);
    chbGutter = add<CheckBox>("chbGutter");
    chbGutter->setCaption("Показывать поле слева");
    chbGutter->setBounds(8, 68, 300, 17);
    chbBrackets = add<CheckBox>("chbBrackets");
    chbBrackets->setCaption("Выделять парные скобки");
    chbBrackets->setBounds(8, 92, 300, 17);
    chbDot = add<CheckBox>("chbDot");
    chbDot->setCaption("Автодополнение после точки");
    chbDot->setBounds(8, 116, 300, 17);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(152, 168, 84, 30);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(244, 168, 84, 30);
}

void TfrmDebuggerOptions::doShow() {
    BtnOk1->setModalResult(mr::Ok);
    OkButton = BtnOk1;
    TFormKart::doShow();
    setActiveControl(edtFont);
}

void TfrmDebuggerOptions::Load(const TDebuggerEditorOptions& Options) {
    edtFont->setText(Options.FontName);
    edtSize->setText(std::to_string(Options.FontSize));
    chbGutter->setChecked(Options.ShowGutter);
    chbBrackets->setChecked(Options.BracketMatching);
    chbDot->setChecked(Options.CompletionAfterDot);
}

void TfrmDebuggerOptions::Collect(TDebuggerEditorOptions& Options) const {
    Options.FontName = Trim(edtFont->text());
    int size = 0;
    for (char c : Trim(edtSize->text())) {
        if (c < '0' || c > '9') {
            size = 0;
            break;
        }
        size = std::min(size * 10 + (c - '0'), 999);
    }
    if (size > 0) Options.FontSize = size;
    Options.ShowGutter = chbGutter->checked();
    Options.BracketMatching = chbBrackets->checked();
    Options.CompletionAfterDot = chbDot->checked();
}

bool ExecuteDebuggerEditorOptions(TDebuggerEditorOptions& Options) {
    FormPtr<TfrmDebuggerOptions> dlg = makeForm<TfrmDebuggerOptions>(nullptr);
    dlg->Load(Options);
    if (dlg->showModal() != mr::Ok) return false;
    dlg->Collect(Options);
    return true;
}
