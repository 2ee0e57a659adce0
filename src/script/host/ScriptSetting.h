#pragma once

// TfrmScriptSetting: "Настройка скриптов", where the administrator keeps the
// stored scripts. The tree of ListScripts on the left (its own tool bar adds,
// copies, renames, moves and deletes rows; a new row is a folder until its
// card gives it a name), the card and the highlighted text of the chosen
// row on the right. The card is edited (F4), saved, compiled into the row's
// stored code, opened in the debugger (F9); the scripts go into export
// files and come back from them. The runner makes the window once and
// shows it again.
//
//   ShowScriptSettingsWindow(MainShop->scripter());

#include "script/host/ScriptStore.h"

#include "core/script/Script.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TreeView.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>

class TcsScripter;
class TcsTreeDbPanel;

class TfrmScriptSetting : public TFormKart {
public:
    TfrmScriptSetting(qx::ui::Component* owner, TcsScripter& Runner);
    ~TfrmScriptSetting() override;
    std::string className() const override { return "TfrmScriptSetting"; }

    // The connection of ListScripts (the runner's).
    std::string DatabaseName;
    // Compiles the card's text; a uses clause reaches the runner's scripts.
    qx::script::Script Interpreter;

    TcsTreeDbPanel* TreePanel = nullptr;
    qx::ui::Splitter* Splitter1 = nullptr;
    qx::ui::ToolBar* tbMain = nullptr;
    qx::ui::ToolButton *btnShowScript = nullptr, *btnEditDescription = nullptr, *btnSave = nullptr,
                       *btnEditScript = nullptr, *btnCompile = nullptr, *btnExportClasses = nullptr,
                       *btnSaveToFile = nullptr, *btnImportFromFile = nullptr;
    qx::ui::PageControl* pgMain = nullptr;
    qx::ui::TabSheet *tsCard = nullptr, *tsText = nullptr;
    qx::ui::Panel* pnlCard = nullptr;
    qx::ui::Edit *edtId = nullptr, *edtName = nullptr, *edtDescription = nullptr, *edtIdTreeTask = nullptr,
                 *edtFileName = nullptr;
    qx::ui::Label* lblIdTreeTask = nullptr;
    qx::ui::ComboBox* cmbLang = nullptr;
    qx::ui::CheckBox *chbMenu = nullptr, *chbDebugMode = nullptr, *chbStoreInMemory = nullptr,
                     *chbExtendedCharset = nullptr;
    qx::ui::Memo* memoText = nullptr;
    qx::ui::Button *SpeedButton1 = nullptr, *SpeedButton2 = nullptr, *BtnOk = nullptr, *BtnCancel = nullptr;
    qx::ui::StatusBar* StatusBar1 = nullptr;

    bool ShowScript = false;
    bool EditMode = false;
    // The row on the card, and the row whose card is being edited.
    int CurrentId = 0;
    int EditedId = 0;
    // The row the card was filled from, for the save to compare under its
    // lock.
    ScriptCardAsRead Loaded;
    // The script's text as the card read it (the row's or its file's, the
    // line breaks as stored): the debugger's page opened from the card
    // compares its save with it.
    std::string LoadedText;

    void SetShowScript(bool Value);
    void SetEditMode(bool Value);
    // The card and the text of the node (the selected one when none given).
    void ShowScriptCard(qx::ui::TreeNode* Node);
    void ShowSelectedCard();
    // Rereads the row on the card.
    void LoadTextUnit();
    // False (with the warning shown) when another row has the name.
    bool CheckNameUnique(const std::string& Name, int Id);

    void btnShowScriptClick();
    void btnEditDescriptionClick();
    // Writes the card; false (the error shown, still editing) when it fails.
    bool BtnOkClick();
    void btnSaveClick();
    void BtnCancelClick();
    void btnCompileClick();
    void btnEditScriptClick();
    void btnExportClassesClick();
    // Export and import.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void chbMenuClick();

private:
    void placeCard();
    void forgetLoaded(int Id);
    TcsScripter& runner_;
};

// Makes the window on the runner's first call and shows it.
TfrmScriptSetting* ShowScriptSettingsWindow(TcsScripter& Runner);

// The indented XML listing of a unit's registrations: its classes with
// their members, its functions by category, constants, types and variables.
std::string UnitListingXml(const qx::script::Unit& Unit);
