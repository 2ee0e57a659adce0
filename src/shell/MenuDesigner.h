#pragma once

// The menu page designer: the administrator composes the pages of the page
// menu (pages, their menu sections with items, their picture tool bars with
// buttons) in TfrmMainMenu ("Главная форма программы"), dragging sections
// of the rights tree from TfrmTreeTask ("Список разделов") onto them. Saving
// replaces the stored pages (USERSSHEETSETTING) in one transaction, and only
// when nobody saved them since they were loaded here.

#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"
#include "shell/PageMenu.h"

#include <map>
#include <string>

class TcsPageMenu;

class TfrmMainMenu : public qx::ui::Form {
public:
    TfrmMainMenu(qx::ui::Component* owner, TcsPageMenu* PageMenu);
    std::string className() const override { return "TfrmMainMenu"; }

    TcsPageMenu* PageMenu = nullptr;
    qx::ui::PageControl* pctrl = nullptr;
    qx::ui::Edit *cmb = nullptr, *edtReestr = nullptr, *edtCaption = nullptr, *edtIndex = nullptr;
    // The hot key of the selected menu item as shortcut text ("Alt+F5").
    qx::ui::Edit* cmbHotKey = nullptr;
    qx::ui::Image* Image1 = nullptr;
    qx::ui::Button *btnLeft = nullptr, *btnUp = nullptr, *btnRight = nullptr, *btnDown = nullptr, *btnDel = nullptr,
                   *btnSave = nullptr, *btnEdit = nullptr, *btnEditEnd = nullptr, *btnUsersRights = nullptr,
                   *btnRebuildTree = nullptr, *btnCheck = nullptr, *btnCopy = nullptr, *btnReplaceStr = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;
    qx::ui::PopupMenu *popPage = nullptr, *popMainMenu = nullptr, *popToolBar = nullptr;

    int ItemCounter = 0;
    qx::ui::Watch<qx::ui::Component> SelectedElement;
    bool IsModify = false, IsModifyControl = false;
    // Code -> hot key text: the only source of hot keys when saving.
    std::map<int, std::string> HotKeyList;
    std::string HotKeyOnEnter;
    TcsCoolBar* PictureBar = nullptr;
    // Image index -> picture id.
    std::map<int, int> ImageMap;
    int DefaultImage = -1, SelectedImage = -1;
    bool Loading = false, Closing = false;
    // What the stored pages were when they were loaded here.
    std::string LoadedVersion;

    // ---- building ------------------------------------------------------------------
    TcsTabSheet* AddTabSheet(int Id = 0);
    qx::ui::ToolButton* AddMainMenu(TcsTabSheet* Page, const std::string& Caption);
    qx::ui::MenuItem* AddMenuItem(qx::ui::ToolButton* Section, const std::string& Caption, int Code);
    qx::ui::ToolBar* AddToolBar(qx::ui::Panel* CoolBar, const std::string& Caption);
    qx::ui::ToolButton* AddButton(qx::ui::ToolBar* Bar, const std::string& Caption, int Picture, int Code);
    TcsTabSheet* Page(int Index) const;
    TcsTabSheet* ActivePage() const;

    // ---- editing -------------------------------------------------------------------
    void SelectElement(qx::ui::Component* Element);
    void ApplyElement();
    void SetIsModify(bool V);
    void SetIsModifyControl(bool V);
    // The hot-key editor lost the focus with this text: True when taken.
    bool HotKeyExit(const std::string& Text);
    void MoveItemUp();
    void MoveItemDown();
    void MoveLeft();
    void MoveRight();
    void DeleteElement();
    // A task dropped from the task tree on Target.
    void DropTask(qx::ui::Component* Target, const std::string& Caption, int Code);
    void ChooseImage();
    // Renames items after their sections; deletes items of missing sections
    // when the question is answered Ok.
    void CheckNames();
    void CopyPage();
    void ReplaceStr();
    void Save();
    int PictureOfImage(int ImageIndex) const;
    // The code an element's name carries (after its first "_"), 0 when none.
    static int CodeOf(const qx::ui::Component* Element);

protected:
    void doShow() override;
    void doClose(qx::ui::CloseAction& action) override;

private:
    void showLocation(int Code);
};

class TfrmTreeTask : public qx::ui::Form {
public:
    explicit TfrmTreeTask(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmTreeTask"; }
    std::string DataBaseName;
    qx::ui::TreeView* trv = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;
    int DraggedId = 0;
    std::string DraggedText;
    // Where a dropped task goes.
    std::function<void(qx::ui::Component* Target, const std::string& Caption, int Code)> OnDropTask;
    // Closes only when the designer lets it.
    std::function<bool()> CanClose;
    void LoadTree();
};

class TqxSqlConnection;

// The stored pages as they are now (ids, order, captions and content): the
// version a designer checks before it replaces them.
std::string SheetsVersion(const std::string& DataBaseName);
// Holds the stored pages against every other saver until the connection's
// open global transaction ends: writes the pages' row of ProcessesList
// (made when missing, so that it also holds an empty table). Raises when
// another workstation holds it.
void ClaimSheets(const std::string& DataBaseName);
// The same without waiting, for the writes of a start that leave the pages
// to whoever holds them: false at once when another workstation does.
// Raises when the connection has no open global transaction.
bool TryClaimSheets(TqxSqlConnection& Conn);
// The ProcessesList row of the menu pages.
constexpr int SheetsProcessId = 391;
