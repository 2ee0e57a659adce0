#pragma once

// One long text or picture field of a record on a card, in one of three
// shapes chosen before CreateControls: a memo with its tool bar (save, load,
// print, word wrap, font), the picture viewer, or a note (a button with the
// field's caption and the text beside it, edited in a window of its own).
// The panel reads the field; the host writes back what Values (or the
// viewer's picture) holds.
//
//   auto* notes = page->add<TcsPanelEditMemo>("pnlPrim");
//   notes->DataSet = &goods; notes->FieldPrim = "Prim";
//   notes->CreateControls();
//   notes->LoadData();
//   ... goods["Prim"].setAsString(JoinLines(notes->Values));

#include "platform/db/DataSet.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"
#include "ui/base/UnitFrameViewer.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The name a memo is saved under: ".txt" appended unless ".TXT" occurs in it
// anywhere (case ignored).
std::string MemoTextFileName(std::string_view Name);

class TcsPanelEditMemo : public qx::ui::Panel {
public:
    explicit TcsPanelEditMemo(qx::ui::Component* owner = nullptr);
    ~TcsPanelEditMemo() override;
    std::string className() const override { return "TcsPanelEditMemo"; }

    qx::db::DataSet* DataSet = nullptr;
    std::string FieldPrim;
    bool IsPicture = false;
    bool NoteMode = false;
    bool LinkedFile = false;
    bool IsVirtual = false;
    std::vector<std::string> Values;

    qx::ui::NotifyEvent OnPrint;
    std::function<void(TcsFrameImageViewer* Viewer, int Number)> OnRunScript;

    // The inner controls of the chosen shape (null for the others).
    qx::ui::Button* NoteButton = nullptr;
    qx::ui::Label* NoteLabel = nullptr;
    qx::ui::Memo* Memo = nullptr;
    TcsFrameImageViewer* Viewer = nullptr;
    qx::ui::ToolBar* BarDock = nullptr;
    qx::ui::ToolButton *btnSave = nullptr, *btnLoad = nullptr, *btnPrint = nullptr, *btnWordWrap = nullptr;
    qx::ui::ComboBox* cbFontName = nullptr;
    qx::ui::SpinEdit* seFontSize = nullptr;

    void CreateControls();
    virtual void LoadData();
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    bool WordWrap() const { return wordWrap_; }
    void SetFocus();

    // The memo's lines into a file (the name made by MemoTextFileName); an
    // existing file is overwritten only after the question is answered OK.
    // False when nothing was written.
    bool SaveToFile(const std::string& Name);
    // The memo's lines from a file when it exists.
    bool LoadFromFile(const std::string& Name);
    void SaveClick(qx::ui::Component* Sender);
    void LoadClick(qx::ui::Component* Sender);
    void WordWrapClick(qx::ui::Component* Sender);
    void SetMemoFont(const std::string& Name, int Size);
    void NoteButtonClick(qx::ui::Component* Sender);

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    void keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;

protected:
    // The inner controls belong to the panel, so that two panels can stand on one form.
    qx::ui::Component* ownerForChildren() override { return this; }

private:
    void layoutNote();
    bool statementIsSelect() const;
    bool readOnly_ = false;
    bool wordWrap_ = false;
};
