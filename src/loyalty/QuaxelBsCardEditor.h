#pragma once

// TfmQuaxelBsCardEditor "Редактор карт": an operator finds loyalty cards on
// the bonus server by code or by holder, looks at a card and its holder's
// questionnaire, registers a new card, edits one and replaces it by a new
// code (TfmQuaxelBsCardChangeCode "Замена карты"). The cards found are kept
// in the in-memory table CardData; nothing is written to the enterprise
// database. Every refusal raises EQxBsError.

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::ui {
class CheckBox;
class DataGrid;
class Edit;
class GroupBox;
class Label;
class PageControl;
class Panel;
class Splitter;
class TabSheet;
} // namespace qx::ui
class TQxBsClient;
#include "ui/grids/csPanelFewCode.h"

// The questionnaire's pickers over a user-defined table, set up from its
// definition (DefineSprInAnyTable): the table, its code and name fields,
// its condition and its caption.
class TBsAnyTablePicker : public TcsPanelFewCode {
public:
    explicit TBsAnyTablePicker(qx::ui::Component* owner = nullptr) : TcsPanelFewCode(owner) {}
    std::string className() const override { return "TBsAnyTablePicker"; }
    void SetIdTypeSpr(int Id) { idTypeSpr_ = Id; }
    int IdTypeSpr() const { return idTypeSpr_; }
    // Raises when the definition is not there.
    void LoadDefinition();

private:
    int idTypeSpr_ = 0;
};

// The error text of a client object: its message, the native one in
// brackets when it differs, unique-key violations of the cards said plainly.
std::string GetBsErrorText(const TQxBsClient& Client);
std::string GetBsErrorText(std::string_view Message, std::string_view NativeMessage);
// NAME of a card: surname, first name and patronymic, trimmed, 300 characters at most.
std::string BuildFullNameText(std::string_view SurName, std::string_view FirstName, std::string_view LastName);

// A fixed list of check boxes whose state is kept as "1,3," (1-based numbers
// of the checked items, each followed by ",").
class TBsCheckList : public qx::ui::Panel {
public:
    explicit TBsCheckList(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TBsCheckList"; }
    void SetItems(const std::string& Caption, const std::vector<std::string>& Items);
    int Count() const { return static_cast<int>(boxes_.size()); }
    bool Checked(int Index) const;
    void SetChecked(int Index, bool On);
    void SetReadOnly(bool On);
    bool ReadOnly() const { return readOnly_; }

private:
    std::vector<qx::ui::CheckBox*> boxes_;
    bool readOnly_ = false;
};

std::string GetCheckListText(const TBsCheckList& List);
void SetCheckListFromText(TBsCheckList& List, std::string_view Text);

class TfmQuaxelBsCardEditor : public TFormKart {
public:
    explicit TfmQuaxelBsCardEditor(qx::ui::Component* owner = nullptr);
    ~TfmQuaxelBsCardEditor() override;
    std::string className() const override { return "TfmQuaxelBsCardEditor"; }

    bool CanCreateCard = true;
    bool CanEditCard = true;
    bool CanChangeCode = true;
    void SetFindByNameEnabled(bool On) { findByName_ = On; }

    qx::db::ClientDataSet CardData;
    qx::db::DataSource dsCardData;

    // The actions; each raises EQxBsError when it refuses.
    void actDoFindCardByCodeExecute();
    void actDoFindCardByNameExecute();
    void actNewCardExecute();
    void actEditExecute();
    void actSaveExecute();
    void actCancelExecute();
    void actChangeCodeExecute();
    // Whether each action is offered now.
    bool NewCardEnabled() const;
    bool FindByCodeEnabled() const;
    bool FindByNameEnabled() const;
    bool EditEnabled() const;
    bool SaveEnabled() const;
    bool ChangeCodeEnabled() const;
    // Which find action has F7 (the active page's).
    std::string FindShortCutOwner() const;

    int ViewMode() const { return viewMode_; }
    int PreviousViewMode() const { return previousViewMode_; }
    void SetViewMode(int Mode);
    void UpdateCaption();
    void BuildFullName();
    void RestoreFocus();
    void ReadCardFields(const TQxBsClient& Client);
    void WriteCardFields(TQxBsClient& Editor);
    // The state's name as the state combo shows it.
    static std::string CardStateName(int State);

    qx::ui::GroupBox* grpFind = nullptr;
    qx::ui::PageControl* pgFind = nullptr;
    qx::ui::TabSheet* tsFindByCode = nullptr;
    qx::ui::TabSheet* tsFindByName = nullptr;
    qx::ui::Edit* edFindCode = nullptr;
    qx::ui::Edit* edFindSurName = nullptr;
    qx::ui::Edit* edFindFirstName = nullptr;
    qx::ui::Edit* edFindLastname = nullptr;
    qx::ui::Button* btDoFindByCode = nullptr;
    qx::ui::Button* btDoFindByName = nullptr;
    qx::ui::GroupBox* grpNew = nullptr;
    qx::ui::Button* btNewCard = nullptr;
    qx::ui::Panel* paNoData = nullptr;
    qx::ui::Panel* paView = nullptr;
    qx::ui::Panel* paList = nullptr;
    qx::ui::DataGrid* grData = nullptr;
    qx::ui::Splitter* spData = nullptr;
    qx::ui::Panel* paCard = nullptr;
    qx::ui::Edit* edCCode = nullptr;
    qx::ui::Edit* edCCARDSTATE = nullptr;
    qx::ui::Edit* edCBarCode = nullptr;
    qx::ui::Panel* layCardMainCode = nullptr;
    qx::ui::Edit* edMainCCode = nullptr;
    qx::ui::Edit* edCSurName = nullptr;
    qx::ui::Edit* edCFIRSTNAME = nullptr;
    qx::ui::Edit* edCLASTNAME = nullptr;
    qx::ui::Edit* edCPHONE = nullptr;
    qx::ui::PageControl* pcCard = nullptr;
    qx::ui::TabSheet* tsClient = nullptr;
    qx::ui::TabSheet* tsAnketa = nullptr;
    qx::ui::TabSheet* tsSeminars = nullptr;
    qx::ui::Panel* layAnketa = nullptr;
    qx::ui::Panel* layAnketa2 = nullptr;
    TBsCheckList* chlbFAVORITEMESSAGES = nullptr;
    TBsCheckList* chlbFAVORITEMESTRANSPORTS = nullptr;
    TBsCheckList* chlbFAVORITESEMINARTIMES = nullptr;
    TBsAnyTablePicker* pfcFAVORITESUBJECTS = nullptr;
    TBsAnyTablePicker* pfcFAVORITESTORES = nullptr;
    qx::ui::Panel* layFAVORITESUBJECTS = nullptr;
    qx::ui::Panel* layFAVORITESTORES = nullptr;
    qx::ui::Button* btEdit = nullptr;
    qx::ui::Button* btSave = nullptr;
    qx::ui::Button* btCancel = nullptr;
    qx::ui::Button* btChangeCode = nullptr;

private:
    void DetachEvents();
    void AttachEvents();
    void ClearCardData();
    void setLocks(bool ReadOnly);
    void afterScroll();
    void modeByCount(bool Restore);
    void createFields();

    std::unique_ptr<TQxBsClient> cardInfo_;
    std::unique_ptr<TQxBsClient> cardInfoByName_;
    std::unique_ptr<TQxBsClient> cardEditor_;
    bool findByName_ = true;
    bool attached_ = false;
    int viewMode_ = 0;
    int previousViewMode_ = 0;
    std::string baseCaption_;
    std::string lastLeft_;
    // The request id of a new card whose save got no answer: sent again.
    std::string pendingInsertId_;
};

class TfmQuaxelBsCardChangeCode : public TFormKart {
public:
    explicit TfmQuaxelBsCardChangeCode(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfmQuaxelBsCardChangeCode"; }

    std::string OldCode;
    int CardId = 0;
    TQxBsClient* CardEditor = nullptr;
    void SetOldCode(const std::string& Code, int MaxLength);
    // OK: raises EQxBsError when it refuses.
    void actOkExecute();

    qx::ui::Label* lbCurrentCode = nullptr;
    qx::ui::Edit* edCode = nullptr;
    qx::ui::Button* btOk = nullptr;
    qx::ui::Button* btCancel = nullptr;
};

// Section 369: the editor, modeless, with the rights of the user.
void ShowBonusCardEditor();
