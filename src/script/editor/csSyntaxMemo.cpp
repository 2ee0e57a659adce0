#include "script/editor/csSyntaxMemo.h"

#include "core/data/csDialog.h"
#include "script/editor/csFR_Replace.h"
#include "script/editor/csFR_Srch.h"

using namespace qx::ui;

TcsSyntaxMemo::TcsSyntaxMemo(Component* owner) : TSyntaxMemo(owner) { SetSyntaxType(stPascal); }

TcsSyntaxMemo::~TcsSyntaxMemo() = default;

bool TcsSyntaxMemo::ExecuteSearchDialog(bool Replace, TSearchRequest& Request) {
    TfrmSearchText* dlg = nullptr;
    if (Replace) {
        if (!replace_) replace_ = makeForm<TfrmReplaceText>(nullptr);
        dlg = replace_.get();
    } else {
        if (!search_) search_ = makeForm<TfrmSearchText>(nullptr);
        dlg = search_.get();
    }
    dlg->SetSearchText(Request.Find);
    dlg->setModalResult(mr::None);
    if (dlg->showModal() != mr::Ok) return false;
    if (Replace) replace_->Collect(Request);
    else dlg->Collect(Request);
    return true;
}

int TcsSyntaxMemo::AskReplace() { return ShowQuestOneAllCancel("Заменить"); }

void ResetSyntaxMemo(TfrSyntaxMemo& Memo) {
    Memo.UpdateSyntax();
    Memo.SetCaretPos(1, 1);
    Memo.ClearSelection();
}
