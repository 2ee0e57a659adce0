#pragma once

// TfrmScriptExport: the stored scripts with tri-state check boxes, for an
// export into a file ("Выгрузка скриптов") or, over the rows of a file, for
// an import ("Загрузка скриптов"). A ticked row counts, and so does a folder
// with some of its rows ticked, so an export carries the folders the
// import rebuilds the places from.
//
//   TfrmScriptExport w;  w.DatabaseName = MainConnectionName;
//   w.showModal();                     // the file is written by "Экспорт"
//
//   w.ImportRows = ReadScriptPacket(file);
//   if (w.showModal() == mr::Ok) ImportScripts(db, *w.ImportRows, w.CheckedIds(), error);

#include "script/host/ScriptStore.h"

#include "platform/ui/ButtonControls.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TreeView.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class TfrmScriptExport : public qx::ui::Form {
public:
    explicit TfrmScriptExport(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmScriptExport"; }

    // The connection of ListScripts.
    std::string DatabaseName;
    // Empty for an export; the rows of the file for an import.
    std::optional<std::vector<ScriptPacketRow>> ImportRows;
    // The export's file.
    std::string FileName;

    qx::ui::Label* lblScripts = nullptr;
    qx::ui::TreeView* tree = nullptr;
    qx::ui::RadioGroup* rgFormat = nullptr;
    qx::ui::Button* Button1 = nullptr;
    qx::ui::Label* lblFileName = nullptr;
    qx::ui::Button* BtnOk = nullptr;
    qx::ui::Button* BtnCancel = nullptr;

    // Fills the tree from the rows of the file or of the table.
    void LoadScriptList();
    // The ids of the ticked rows and of the folders with some ticked, in
    // the order the rows were placed.
    std::vector<int> GetCheckedList() const;
    std::set<int> CheckedIds() const;
    // "Экспорт" / "Импорт".
    void BtnOkClick();
    // "Имя файла": the save dialog.
    void Button1Click();

private:
    void checked(qx::ui::TreeNode* Node);
    std::vector<std::pair<int, qx::ui::TreeNode*>> placed_;
    bool checking_ = false;
};
