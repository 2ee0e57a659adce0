#pragma once

// The settings editor: `TfrmModifySetting`, the sections of the settings
// table beside the settings of the current section, and
// `TfrmModifySettingKart`, the card of one setting with an editor chosen by
// the setting's kind. The card fills the row of the list's query; the list
// saves it through the store (row and change log in one transaction) and
// reads the section again.
//
//   InstallSettingsEditor();                    // once, at start-up
//   csCommonSetting->EditSection("", 0, "");   // all sections without a group
//   if (csCommonSetting->Changed) ...

#include "core/data/ModifySettingU.h"
#include "core/data/csDBQuery.h"
#include "platform/ui/Containers.h"
#include "platform/ui/StdControls.h"
#include "ui/base/FormKart.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/qxDbGrid.h"

#include <memory>
#include <string>

class TStatusBarForGrid;

class TfrmModifySettingKart : public TFormKart {
public:
    explicit TfrmModifySettingKart(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmModifySettingKart"; }

    // The store the card reads passwords and the formula hook from.
    TcsCommonSetting* Store = nullptr;
    // The list's settings query (its current row is the card's).
    qx::db::DataSource datCommonSetting;
    qx::ui::Panel* pnlFields = nullptr;
    TcsDbCombobox* cmbSection = nullptr;
    TcsDbEdit* edtVarName = nullptr;
    TqxCombobox* cmbVarType = nullptr;
    TcsDbEdit* edtVarNote = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::Control* ValueEditor() const { return editor_.get(); }

    void FormShow();
    // Builds the editor of the chosen kind unless the present one is of its class.
    void cmbVarTypeExit();
    // The editor's value into the row (VarValue, VarText, VarInfo, VarType, IdSettingGroup).
    void BtnOk1Click();
    // The row's value into the editor.
    void LoadEditor();

private:
    qx::db::DataSet* row() const { return datCommonSetting.dataSet(); }
    std::string fieldText(const char* Name) const;
    void setField(const char* Name, const std::string& Value);
    qx::ui::Watch<qx::ui::Control> editor_;
    int editorKind_ = -1;
};

class TfrmModifySetting : public qx::ui::Form {
public:
    TfrmModifySetting(qx::ui::Component* owner, TcsCommonSetting& Store);
    ~TfrmModifySetting() override;
    std::string className() const override { return "TfrmModifySetting"; }

    TcsCommonSetting& Store;
    std::string FilterText;
    int IdSettingGroup = 0;

    TDBNavigator1* DBNavigator11 = nullptr;
    TqxDBGrid* grdSection = nullptr;
    TqxDBGrid* grdSetting = nullptr;
    TStatusBarForGrid* StatusBarForGrid1 = nullptr;
    TSprPopup* SprPopup1 = nullptr;
    qx::ui::MenuItem* itemSectionDelete = nullptr;
    TcsQuery qType, qPar;
    qx::db::DataSource datType, datPar;
    // The open card (one at a time).
    TfrmModifySettingKart* Kart() const { return kart_.get(); }

    // Binds both queries and opens them (Section: one section or all).
    void OpenQueries(const std::string& Section);
    void FormShow();
    void qTypeAfterScroll();
    void BDBGrid1Enter();
    void grdSetting1Enter();
    void DBNavigator11BtnEdit();
    void DBNavigator11BtnInsert();
    void DBNavigator11BtnDelete();
    void DBNavigator11BtnRefresh();
    void itemSectionDeleteClick();

private:
    // Runs the card on the current (or a new) row and saves it through the store.
    void runKart(bool Insert);
    std::string currentSection() const;
    qx::ui::Watch<TfrmModifySettingKart> kart_;
};

// Installs the editor behind TcsCommonSetting::EditSection.
void InstallSettingsEditor();
