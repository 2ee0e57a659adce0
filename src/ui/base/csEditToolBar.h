#pragma once

// The tool bar and context menu of a multi-line text editor: file,
// clipboard, insertion of variables, search, word wrap and clearing. The
// owner creates the frame, sets its Memo, gives the memo the frame's Menu as
// its context menu and may make it read-only.

#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"

#include <string>

class TcsEditToolBar : public qx::ui::Panel {
public:
    explicit TcsEditToolBar(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TcsEditToolBar"; }
    QX_ANCESTRY(TcsEditToolBar, qx::ui::Panel)

    qx::ui::ToolBar* tb = nullptr;
    qx::ui::ToolButton *btnSave = nullptr, *btnLoad = nullptr, *btnPrint = nullptr, *ToolButton1 = nullptr,
                       *btnCut = nullptr, *btnCopy = nullptr, *btnPaste = nullptr, *ToolButton3 = nullptr,
                       *btnVar = nullptr, *btnFunction = nullptr, *ToolButton4 = nullptr, *btnClear = nullptr,
                       *ToolButton5 = nullptr, *btnFind = nullptr, *btnReplace = nullptr, *btnWordWrap = nullptr,
                       *ToolButton2 = nullptr, *btnFormatter = nullptr;
    qx::ui::PopupMenu* Menu = nullptr;
    qx::ui::MenuItem *miMenu = nullptr, *miSave = nullptr, *miLoad = nullptr, *miPrint = nullptr, *miVar = nullptr,
                     *miFunction = nullptr, *miCut = nullptr, *miCopy = nullptr, *miPaste = nullptr,
                     *miFormat = nullptr, *miFind = nullptr, *miReplace = nullptr, *miFindNext = nullptr,
                     *miWordWrap = nullptr, *miClear = nullptr;

    // The edited memo; set by the owner.
    qx::ui::Watch<qx::ui::Memo> Memo;
    bool WordWrap = false;
    bool ShowScriptItems = true;
    // Print: raised with the memo as sender.
    qx::ui::NotifyEvent OnPrint;

    void SetReadOnly(bool Value);
    void btnWordWrapClick();

    // The file name a save writes: ".txt" appended unless the upper-cased
    // name holds ".TXT".
    static std::string TextFileName(const std::string& Chosen);

    void SaveClick();
    void LoadClick();
    void PrintClick();
    void VarClick();
    // "Functions": the chosen report function's syntax at the caret.
    void FunctionClick();
    void CutClick();
    void CopyClick();
    void PasteClick();
    void ClearClick();
    // Asks what to find (and to replace with) and searches from the caret;
    // "Найти далее" then searches again without asking.
    void FindClick();
    void ReplaceClick();
    void FindNextClick();
    void MenuClick();

protected:
    // What differs on the plain editor's frame.
    virtual void AfterLoad() {}
    virtual bool Search(bool Ask);
    virtual bool ReplaceText();
    virtual void ApplyWordWrap();
    // The last search, for "Найти далее".
    std::string FindText, ReplaceWith;
};
