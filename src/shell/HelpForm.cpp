/*
 * Shows the four help pages in read-only views beside an optional tree of topics, and lets the
 * user edit, print, rename and move them. A page changes through a file or the separate editor,
 * which alters only the view and enables saving; the text reaches the database through Help. That
 * one enabled state stands for unsaved changes of the active page, so changing the page, choosing
 * a topic in the tree and closing the window first go through OfferSave. The tree is loaded when
 * it is first shown, and its nodes are matched to topics by TopicOf and NodeOf.
 */
#include "shell/HelpForm.h"
#include "ui/base/FormLayout.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Printing.h"
#include "shell/Help.h"
#include "shell/RichEditForm.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/csDbTreeView.h"
#include "ui/base/csFileDialog.h"

#include <cstdlib>
#include <tuple>
#include <utility>

namespace ui = qx::ui;

namespace {

// A short window that asks for a topic's new name.
class TfrmTopicName : public TFormKart {
public:
    explicit TfrmTopicName(ui::Component* owner = nullptr) : TFormKart(owner) {
        setCaption("Редактировать ");
        setBounds(0, 0, 360, 100);
        setPosition(ui::FormPosition::ScreenCenter);
        edtName = add<ui::Edit>("edtName");
        edtName->setBounds(8, 8, 340, 21);
        auto* ok = add<TBtnOk>("BtnOk1");
        ok->setBounds(176, 40, 85, 25);
        auto* cancel = add<TBtnCancel>("BtnCancel1");
        cancel->setBounds(266, 40, 85, 25);
        OkButton = ok;
        setActiveControl(edtName);
    }
    std::string className() const override { return "TfrmTopicName"; }
    ui::Edit* edtName = nullptr;
};

} // namespace

TfrmHelp::TfrmHelp(ui::Component* owner) : TFormKart(owner) {
    setName("frmHelp");
    setCaption("Справка");
    setBounds(0, 0, 520, 600);
    // The window must see keys before its controls do, since keyDown sends them to one of the two
    // popup menus.
    setKeyPreview(true);
    // At the right edge of the screen, out of the way of the window it explains.
    setLeft(ui::app().screen().width - width() - 2);
    setTop(2);
    LoadCommonBitmaps();

    ToolBar1 = add<ui::ToolBar>("ToolBar1");
    ToolBar1->setAlign(ui::Align::Top);
    ToolBar1->setHeight(28);
    ToolBar1->setImages(CommonImages);
    ToolBar1->setDisabledImages(CommonImagesDisabled);
    ToolBar1->setHotImages(CommonImagesHot);
    auto button = [&](const char* name, const char* hint, const char* image,
                      ui::ToolButton::Style style = ui::ToolButton::Style::Button) {
        ui::ToolButton* b = ToolBar1->addButton(name, hint, CommonImageIndex::ByName(image));
        b->setHint(hint);
        b->setShowHint(true);
        b->setStyle(style);
        return b;
    };
    btnOpen = button("btnOpen", "Открыть", "DBT_OPEN");
    btnSave = button("btnSave", "Сохранить все", "DBT_SAVE");
    btnEdit = button("btnEdit", "Редактировать", "DBT_EDIT");
    btnPrint = button("btnPrint", "Печать", "DBT_PRINT");
    btnTree = button("btnTree", "Показать разделы", "DBT_TREEEXPAND", ui::ToolButton::Style::Check);
    btnExit = button("btnExit", "Выход", "DBT_EXIT");

    csDbTreeHelp = add<TcsDbTreeView>("csDbTreeHelp");
    // Topics are chosen, not ticked: no check pictures, no check keys.
    csDbTreeHelp->setCheckBoxes(false);
    csDbTreeHelp->setImages(nullptr);
    csDbTreeHelp->ChecksDisabled = true;
    csDbTreeHelp->TableName = "HelpContent";
    csDbTreeHelp->FieldId = "Id";
    csDbTreeHelp->FieldParent = "Parent";
    csDbTreeHelp->FieldName = "TopicName";
    csDbTreeHelp->setAlign(ui::Align::Left);
    csDbTreeHelp->setWidth(200);
    // The tree starts hidden with a splitter of no width; ShowTree changes both together.
    csDbTreeHelp->setVisible(false);
    csDbTreeHelp->setDragMode(ui::DragMode::Automatic);
    Splitter1 = add<ui::Splitter>("Splitter1");
    Splitter1->setAlign(ui::Align::Left);
    Splitter1->setWidth(0);

    pcHelp = add<ui::PageControl>("pcHelp");
    pcHelp->setAlign(ui::Align::Client);
    auto page = [&](const char* name, const char* caption, const char* viewName) {
        ui::TabSheet* ts = pcHelp->addPage(name, caption);
        auto* v = ts->add<ui::RichEdit>(viewName);
        v->setAlign(ui::Align::Client);
        // Text is not typed into the views: it comes from OpenFile or EditPage, and both enable
        // saving.
        v->setReadOnly(true);
        v->setColor(ui::color::Window);
        return std::pair{ts, v};
    };
    std::tie(tsSystem, redtSystem) = page("tsSystem", "Описание", "redtSystem");
    std::tie(tsKey, redtKey) = page("tsKey", "Функциональные клавиши", "redtKey");
    std::tie(tsDirective, redtDirective) = page("tsDirective", "Служебные инструкции    ", "redtDirective");
    std::tie(tsUser, redtUser) = page("tsUser", "Заметки", "redtUser");
    pcHelp->setActivePageIndex(0);

    pmPage = make<ui::PopupMenu>("pmPage");
    pmPage->setImages(CommonImages);
    auto item = [](ui::PopupMenu* m, const char* caption, ui::ShortCut sc, std::function<void()> fn) {
        // The callback is kept by value because it runs long after the constructor has returned.
        ui::MenuItem* i = m->add(caption, sc, [fn](ui::Component*) { fn(); });
        return i;
    };
    auto popupAtCentre = [](ui::PopupMenu* m) {
        ui::Form* f = ui::app().activeForm();
        int x = f ? f->left() + f->width() / 2 : 0, y = f ? f->top() + f->height() / 2 : 0;
        m->popup(x, y);
    };
    item(pmPage, "Меню", ui::makeShortCut(ui::vk::F12, 0), [this, popupAtCentre] { popupAtCentre(pmPage); })
        ->setDefault(true);
    pmPage->items().addSeparator();
    item(pmPage, "Открыть файл", ui::makeShortCut('L', ui::shift::Ctrl), [this] { OpenFile(); });
    // SetSaveEnabled finds this item by its caption, so the two texts must stay the same.
    item(pmPage, "Сохранить", ui::makeShortCut('S', ui::shift::Ctrl), [this] { SaveAll(); });
    item(pmPage, "Редактировать ", ui::makeShortCut(ui::vk::F4, 0), [this] { EditPage(); });
    item(pmPage, "Печать", ui::makeShortCut(ui::vk::F9, 0), [this] { PrintPage(); });
    pmPage->items().addSeparator();
    item(pmPage, "Выход", ui::makeShortCut(ui::vk::Escape, 0), [this] { close(); });
    for (ui::RichEdit* v : {redtSystem, redtKey, redtDirective, redtUser}) v->setPopupMenu(pmPage);

    pmTree = make<ui::PopupMenu>("pmTree");
    item(pmTree, "Меню", ui::makeShortCut(ui::vk::F12, 0), [this, popupAtCentre] { popupAtCentre(pmTree); })
        ->setDefault(true);
    item(pmTree, "Редактировать ", ui::makeShortCut(ui::vk::F4, 0), [this] { RenameTopic(); });
    item(pmTree, "Обновить", ui::makeShortCut(ui::vk::F11, 0), [this] { RefreshTree(); });
    item(pmTree, "Выход", ui::makeShortCut(ui::vk::Escape, 0), [this] { close(); });
    csDbTreeHelp->setPopupMenu(pmTree);

    btnOpen->OnClick = [this](ui::Component*) { OpenFile(); };
    btnSave->OnClick = [this](ui::Component*) { SaveAll(); };
    btnEdit->OnClick = [this](ui::Component*) { EditPage(); };
    btnPrint->OnClick = [this](ui::Component*) { PrintPage(); };
    btnTree->OnClick = [this](ui::Component*) { ShowTree(btnTree->down()); };
    btnExit->OnClick = [this](ui::Component*) { close(); };

    // This relies on the page being left still being the active one, as its text is what gets
    // saved.
    pcHelp->OnChanging = [this](ui::Component*, bool&) { OfferSave(ActivePage()); };
    pcHelp->OnChange = [this](ui::Component*) { shownPage_ = ActivePage(); };

    csDbTreeHelp->OnClick = [this](ui::Component*) {
        if (ui::TreeNode* n = csDbTreeHelp->selected()) TopicChosen(TopicOf(n));
    };
    csDbTreeHelp->OnStartDrag = [this](ui::Component*, std::unique_ptr<ui::DragObject>&) {
        // Without a selected node this gives 0, which DropTopic refuses.
        DraggedTopicId = TopicOf(csDbTreeHelp->selected());
    };
    csDbTreeHelp->OnDragOver = [this](ui::Component*, ui::DragObject& d, int, int, ui::DragState, bool& accept) {
        // Only drags that began in this tree are taken, since DraggedTopicId is set by its own
        // OnStartDrag.
        accept = d.source() == csDbTreeHelp;
    };
    csDbTreeHelp->OnDragDrop = [this](ui::Component*, ui::DragObject&, int x, int y) {
        ui::TreeNode* target = csDbTreeHelp->nodeAt(x, y);
        ui::TreeHit hit = csDbTreeHelp->hitAt(x, y);
        if (!target) return;
        // A drop on the label or icon puts the topic under the target; one on the button or the
        // empty part of the row puts it beside the target. Drops on other parts do nothing.
        bool onItem = hit == ui::TreeHit::Label || hit == ui::TreeHit::Icon;
        bool onIndent = hit == ui::TreeHit::Nowhere || hit == ui::TreeHit::Button;
        if (!onItem && !onIndent) return;
        // Errors of a drop are not the person's concern: the tree stays as it was.
        try {
            DropTopic(TopicOf(target), onIndent);
        } catch (...) {
            LogSwallowedError("a drop in the help topics' tree");
        }
    };

    // Needs both btnSave and pmPage, so it comes after they are made.
    SetSaveEnabled(false);
    SetShowHintBar(false);
    keepPlace(*this);
}

TfrmHelp::~TfrmHelp() {
    // The editor is made through the application on first use, and it is freed together with the
    // window that uses it.
    if (TfrmRichEdit* e = TextEditor.get()) e->free();
}

ui::RichEdit* TfrmHelp::PageView(int Page) const {
    switch (Page) {
    case 0: return redtSystem;
    case 1: return redtKey;
    case 2: return redtDirective;
    case 3: return redtUser;
    default: return nullptr;
    }
}

// A node's data is an index into the tree's items, and the item's key is the topic id as text. The
// result is 0 for no node or an index out of range, and callers treat 0 as no topic or as the root
// level.
int TfrmHelp::TopicOf(const ui::TreeNode* Node) const {
    if (!Node) return 0;
    int index = int(Node->data().asIntOr());
    return index >= 0 && index < csDbTreeHelp->ItemCount() ? std::atoi(csDbTreeHelp->ItemKey(index).c_str()) : 0;
}

// The reverse of TopicOf, by a search through the loaded items. Null when the tree has not been
// loaded or has no such topic, so callers check the result.
ui::TreeNode* TfrmHelp::NodeOf(int Id) const {
    const std::string key = std::to_string(Id);
    for (int i = 0; i < csDbTreeHelp->ItemCount(); ++i)
        if (csDbTreeHelp->ItemKey(i) == key) return csDbTreeHelp->ItemNode(i);
    return nullptr;
}

// An index of -1, when no page is active, becomes 0, so that PageView always gets a page it knows.
int TfrmHelp::ActivePage() const { return std::max(0, pcHelp->activePageIndex()); }

bool TfrmHelp::SaveEnabled() const { return btnSave->enabled(); }

void TfrmHelp::SetSaveEnabled(bool Value) {
    btnSave->setEnabled(Value);
    if (ui::MenuItem* i = pmPage->items().find("Сохранить")) i->setEnabled(Value);
}

void TfrmHelp::OpenFile() {
    TcsOpenDialog dlg;
    dlg.Filter = TfrmRichEdit::FileFilter;
    dlg.FilterIndex = 1;
    if (!dlg.Execute()) return;
    // The file replaces only the text in the view; the database keeps the old page until it is
    // saved.
    PageView(ActivePage())->loadFromFile(dlg.FileName);
    SetSaveEnabled(true);
}

void TfrmHelp::SaveAll() {
    if (!Help) return;
    // Only the active page is written. On a refusal saving stays enabled and the text stays in the
    // view.
    if (!Help->SaveTopicPart(ActivePage())) {
        ShowMessage("Изменения не сохранены: нет права на правку справки или раздела нет в справке");
        return;
    }
    SetSaveEnabled(false);
}

void TfrmHelp::EditPage() {
    if (!TextEditor) TextEditor = ui::app().createForm<TfrmRichEdit>("frmRichEdit");
    ui::RichEdit* view = PageView(ActivePage());
    TextEditor->Editor->setDocument(view->document());
    TextEditor->SelectionChange();
    if (TextEditor->showModal() != ui::mr::Ok) return;
    // The editor may be gone once its modal loop has ended, so the watch is checked again before
    // its document is taken.
    if (!TextEditor) return;
    view->setDocument(TextEditor->Editor->document());
    SetSaveEnabled(true);
}

void TfrmHelp::PrintPage() { ui::printRichDocument(PageView(ActivePage())->document(), caption()); }

void TfrmHelp::ShowTree(bool Show) {
    // TreeLoaded is also cleared when Help changes its database, so the next showing loads the
    // topics anew.
    if (Show && !TreeLoaded) RefreshTree();
    btnTree->setDown(Show);
    csDbTreeHelp->setVisible(Show);
    Splitter1->setWidth(Show ? 3 : 0);
    // Selects the topic that the pages show, which may have been chosen while the tree was hidden.
    if (Show && Help)
        if (ui::TreeNode* n = NodeOf(Help->TopicId))
            csDbTreeHelp->setSelected(n);
}

void TfrmHelp::RefreshTree() {
    try {
        csDbTreeHelp->DataBaseName = Help ? Help->DataBaseName : std::string();
        csDbTreeHelp->LoadTree();
        // Reached only when the load succeeds, so after a failed first load the next ShowTree
        // tries again.
        TreeLoaded = true;
    } catch (...) {
        ReportError(className(), "btnTreeClick", "Возникла ошибка при загрузке содержания", true);
    }
}

bool TfrmHelp::EditTopic(std::string_view Name, int Id, int Parent) {
    return Help && Help->EditTopic(Name, Id, Parent);
}

void TfrmHelp::RenameTopic() {
    ui::TreeNode* n = csDbTreeHelp->selected();
    if (!n) return;
    ui::Watch<TfrmTopicName> dlg(ui::app().createForm<TfrmTopicName>("frmTopicName"));
    dlg->edtName->setText(n->text());
    bool ok = dlg->showModal() == ui::mr::Ok;
    // The name is read before the dialog is freed, and the watch covers a dialog that is already
    // gone.
    std::string name = dlg ? dlg->edtName->text() : std::string();
    if (TfrmTopicName* f = dlg.get()) f->free();
    if (!ok) return;
    // EditTopic always writes the parent, so a rename passes the present one: for a topic under
    // 100 that is 100, for a top-level topic 0.
    int parent = n->parent() ? TopicOf(n->parent()) : 0;
    // With an empty name nothing is renamed in the table, so the node keeps its text as well.
    if (EditTopic(name, TopicOf(n), parent) && !name.empty()) n->setText(name);
}

void TfrmHelp::TopicChosen(int Id) {
    // The window's help context holds the id of the topic shown, so a click on that topic does not
    // reload it.
    if (!Help || Id == ui::helpContext(*this)) return;
    // Edits of the topic being left are offered for saving first.
    OfferSave(ActivePage());
    ui::setHelpContext(*this, Id);
    // SaveTopicPart writes under the current TopicId, so the id may change only after OfferSave
    // has dealt with the old topic's text.
    Help->SetTopicId(Id);
}

bool TfrmHelp::DropTopic(int TargetId, bool OntoIndent) {
    if (!Help || DraggedTopicId == 0 || DraggedTopicId == TargetId) return false;
    ui::TreeNode* dragged = NodeOf(DraggedTopicId);
    ui::TreeNode* target = NodeOf(TargetId);
    int parent = TargetId;
    // Say that topic 10 lies under 5 and topic 7 is dropped on it. On the label, 7 gets parent 10;
    // on the indent, it gets 10's own parent, 5. Beside a top-level topic the parent is 0.
    if (OntoIndent) parent = target && target->parent() ? TopicOf(target->parent()) : 0;
    // The database is changed first, and the node moves only if that succeeded, so a refused move,
    // such as one under a descendant, leaves the tree as it was. Only the parent is stored, not
    // the place among the siblings.
    if (!Help->EditTopic("", DraggedTopicId, parent)) return false;
    if (dragged && target) dragged->moveTo(target, OntoIndent ? ui::NodeAttach::Insert : ui::NodeAttach::AddChild);
    return true;
}

void TfrmHelp::OfferSave(int Page) {
    if (!SaveEnabled()) return;
    // Page is passed in by the caller and is the page whose view holds the change.
    if (AskQuestion("Редактирование", "Информация была изменена. Сохранить?") && Help) Help->SaveTopicPart(Page);
    SetSaveEnabled(false);
    // Reads the topic again after either answer; after a "no" this is what puts the stored text
    // back in place of the edit.
    if (Help) Help->ShowTopic();
}

void TfrmHelp::keyDown(ui::KeyCode& key, ui::ShiftState shift) {
    // The popup of the tree answers in the tree, the page popup's commands
    // anywhere else in the window.
    ui::PopupMenu* menu = activeControl() == csDbTreeHelp ? pmTree : pmPage;
    if (key && menu->dispatchShortCut(ui::makeShortCut(key, shift))) {
        // A zero key marks the key as used, so that it is not handled a second time.
        key = 0;
        return;
    }
    TFormKart::keyDown(key, shift);
}

bool TfrmHelp::closeQuery() {
    // The answer decides only about the text and does not stop the closing; that is left to the
    // base class.
    OfferSave(ActivePage());
    return TFormKart::closeQuery();
}

void TfrmHelp::activate() {
    if (windowState() == ui::WindowState::Minimized) setWindowState(ui::WindowState::Normal);
    TFormKart::activate();
}
