#pragma once

// `TfrmAdditionReestrDoc`, "Настройка дополнительных реестров документов":
// the list of the additional document registers (table AdditionReestrDoc)
// and the pages of the current one, edited in place like the objects of
// accounting. The work that needs no screen is in AdditionReestrSetting.h.

#include "core/data/csDBQuery.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "trade/core/AdditionReestrSetting.h"
#include "ui/base/FormKart.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TShop;
class TDBNavigator1;
class TcsStatusBar;
class TqxDBGrid;
class TcsListIdGrid;
class TqxInsertRecord;
class TModelCalcPanelSetting;

class TfrmAdditionReestrDoc : public TFormKart {
public:
    explicit TfrmAdditionReestrDoc(qx::ui::Component* owner = nullptr);
    ~TfrmAdditionReestrDoc() override;
    std::string className() const override { return "TfrmAdditionReestrDoc"; }

    TShop* Shop = nullptr;
    TcsQuery qAdditionReestrDoc;
    qx::db::DataSource dsAdditionReestrDoc;
    TOptionLines Options;

    TqxDBGrid* grd = nullptr;
    TDBNavigator1* DBNavigator = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    qx::ui::PageControl* pgc = nullptr;
    qx::ui::Button *BtnOk1 = nullptr, *BtnCancel1 = nullptr;
    qx::ui::PopupMenu* PopupMenu = nullptr;
    qx::ui::ComboBox* cmbTypeMove = nullptr;
    qx::ui::LookupComboBox *cmbTypeOper = nullptr, *cmbMoves = nullptr;
    qx::ui::DBEdit *edtName = nullptr, *edtFilterText = nullptr;
    qx::ui::DBCheckBox* chkRestrict = nullptr;
    qx::ui::DBMemo *memPrim = nullptr, *memDefaultValues = nullptr;
    TcsListIdGrid* grdPrintForms = nullptr;
    TModelCalcPanelSetting* ModelCalcPanel = nullptr;

    qx::ui::Control* OptionControl(std::string_view Key) const;
    // The picker of the batch lists: the picked ids; nothing when cancelled.
    std::function<std::optional<std::vector<int>>(const std::string& Caption, const std::string& Table,
                                                  const std::string& ParentField, const std::string& Filter)>
        PickIds;

    bool Editing() const { return editing_; }
    int CurrentId() const;
    void InitQuery();
    void navBtnRefresh();
    void navBtnInsert();
    void navBtnEdit();
    void itemCopyClick();
    bool BtnOk1Click();
    void BtnCancel1Click();
    void itemStatusClick();
    void navBtnDelete();
    void itemCreateGrupRightsClick();
    void N2Click();
    // The batch lists: Add or remove ids of a table in the option Key of the
    // marked registers.
    void ChangeList(const std::string& Caption, const std::string& Key, const std::string& Table,
                    const std::string& ParentField, const std::string& Filter, bool Add);
    void SetEnabledControl(bool Editing);
    void ShowCurrentRow();
    void RefreshForm();
    // The object of accounting, the side or the kind chosen.
    void ChoiceChanged();

private:
    struct OptionCtl {
        const TMovesOption* Option;
        qx::ui::Control* Control;
    };
    TShop& shop() const;
    void loadLookups();
    std::string controlValue(const OptionCtl& c) const;
    // The default corresponding object is one of the allowed ones.
    void fillCorrOperDefault();
    // The allowed analytic records are those of the object's reference, and
    // the default one of them.
    void filterAnalitic();
    const OptionCtl* optionCtl(std::string_view Key) const;
    void showValue(const OptionCtl& c, const std::string& Value);
    int fieldInt(std::string_view Name) const;
    std::string fieldText(std::string_view Name) const;
    std::vector<OptionCtl> options_;
    bool editing_ = false;
    bool scrolling_ = false;
    bool loading_ = false;
};

TfrmAdditionReestrDoc* OpenAdditionReestrDoc();
