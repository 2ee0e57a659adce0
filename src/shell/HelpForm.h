#pragma once

// The help window: the four pages of a topic, each a read-only formatted
// view, a tool bar and popups with the page commands, and the topic tree
// (hidden until asked for) where topics are chosen, renamed and moved by
// dragging.

#include "platform/ui/Containers.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/TreeView.h"
#include "ui/base/FormKart.h"

#include <string>
#include <string_view>

class TcsHelp;
class TcsDbTreeView;
class TfrmRichEdit;

class TfrmHelp : public TFormKart {
public:
    explicit TfrmHelp(qx::ui::Component* owner = nullptr);
    ~TfrmHelp() override;
    std::string className() const override { return "TfrmHelp"; }
    QX_ANCESTRY(TfrmHelp, TFormKart)

    // The store the window shows; set by the store that makes it.
    TcsHelp* Help = nullptr;

    qx::ui::ToolBar* ToolBar1 = nullptr;
    qx::ui::ToolButton *btnOpen = nullptr, *btnSave = nullptr, *btnEdit = nullptr, *btnPrint = nullptr,
                       *btnTree = nullptr, *btnExit = nullptr;
    qx::ui::PageControl* pcHelp = nullptr;
    qx::ui::TabSheet *tsSystem = nullptr, *tsKey = nullptr, *tsDirective = nullptr, *tsUser = nullptr;
    qx::ui::RichEdit *redtSystem = nullptr, *redtKey = nullptr, *redtDirective = nullptr, *redtUser = nullptr;
    TcsDbTreeView* csDbTreeHelp = nullptr;
    qx::ui::Splitter* Splitter1 = nullptr;
    qx::ui::PopupMenu* pmPage = nullptr;
    qx::ui::PopupMenu* pmTree = nullptr;

    // The editor of a page, made on the first edit and freed with the window.
    qx::ui::Watch<TfrmRichEdit> TextEditor;
    bool TreeLoaded = false;
    int DraggedTopicId = 0;

    // The view of a page (0 "Описание" .. 3 "Заметки") and the page shown.
    qx::ui::RichEdit* PageView(int Page) const;
    int ActivePage() const;
    // The topic of a tree node and the node of a topic (null when not loaded).
    int TopicOf(const qx::ui::TreeNode* Node) const;
    qx::ui::TreeNode* NodeOf(int Id) const;
    bool SaveEnabled() const;
    void SetSaveEnabled(bool Value);

    // The commands of the tool bar and the page popup.
    void OpenFile();
    void SaveAll();
    void EditPage();
    void PrintPage();
    void ShowTree(bool Show);
    // Reads the topic tree anew; a failure goes to the error log and is shown.
    void RefreshTree();

    // Renames and moves a topic through the store.
    bool EditTopic(std::string_view Name, int Id, int Parent);
    // The tree's rename: asks the new name of the selected topic.
    void RenameTopic();
    // A topic chosen in the tree is shown.
    void TopicChosen(int Id);
    // A dragged topic dropped onto another: onto its text it becomes its
    // last child, onto its indent its sibling before it. Refused into its
    // own subtree.
    bool DropTopic(int TargetId, bool OntoIndent);

    void keyDown(qx::ui::KeyCode& key, qx::ui::ShiftState shift) override;
    bool closeQuery() override;
    void activate() override;

private:
    // Offers to save a changed page before the page is left; False keeps it.
    void OfferSave(int Page);
    int shownPage_ = 0;
};
