#pragma once

// TfmQuaxelCards "Кваксел. Бонус. Система лояльности ": cards found on the
// bonus server by holder data (tCard), some of them gathered into a list of
// chosen cards (tData), and for the chosen cards a manual bonus or purchase
// operation (TfrmQuaxelCardsManualOper), an SMS (TfrmSendSMS) or an export.
// The manual operations and the SMS are the processes BONUSMANUALOPER and
// BONUSSMS; the window runs their work with its own progress.

#include "core/data/Currency.h"
#include "core/data/Module.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>
#include <vector>

namespace qx::ui {
class CheckBox;
class ComboBox;
class DataGrid;
class Edit;
class Label;
class Memo;
class Panel;
class ProgressBar;
class RadioGroup;
} // namespace qx::ui
class TQxBsClient;
class TfrmSendSMS;
class TcsQuaxelBonus;

class TfrmQuaxelCardsManualOper : public TFormKart {
public:
    explicit TfrmQuaxelCardsManualOper(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmQuaxelCardsManualOper"; }
    void SetKind(int Kind);
    int Kind() const { return kind_; }
    Currency Summa() const;

    qx::ui::Label* lblKindOper = nullptr;
    qx::ui::Edit* edtSumma = nullptr;
    qx::ui::Button* btnOk = nullptr;
    qx::ui::Button* btnCancel = nullptr;

private:
    int kind_ = 0;
};

class TfmQuaxelCards : public TFormKart {
public:
    explicit TfmQuaxelCards(qx::ui::Component* owner = nullptr);
    ~TfmQuaxelCards() override;
    std::string className() const override { return "TfmQuaxelCards"; }

    bool CanExport = true;
    bool CanSendSMS = true;
    bool CanSendEmail = true;
    bool CanManualOper = true;
    // The common setting ИНТЕРФЕЙС/UseRightsOnPrint as the business object read it.
    bool UseRightsOnPrint = false;

    qx::db::ClientDataSet tCard;
    qx::db::ClientDataSet tData;
    qx::db::DataSource dsCard;
    qx::db::DataSource dsData;

    // The sixteen arguments of the search, as the controls give them.
    std::vector<Variant> SearchArguments() const;
    void btnFindClick();
    void btnAddClick();
    void btnAddAllClick();
    void btnDelClick();
    void btnDelAllClick();
    void btnMakeManualOperClick();
    void btnSendSMSClick();
    void btnExportClick(bool Chosen);
    void ApplyRights();

    qx::ui::Edit* edtCardCode = nullptr;
    qx::ui::Edit* edtSurName = nullptr;
    qx::ui::Edit* edtFirstName = nullptr;
    qx::ui::Edit* edtLastName = nullptr;
    qx::ui::ComboBox* cmbSex = nullptr;
    qx::ui::Edit* day1 = nullptr;
    qx::ui::Edit* day2 = nullptr;
    qx::ui::ComboBox* cmbMonth = nullptr;
    qx::ui::ComboBox* cmbFixedPercent = nullptr;
    qx::ui::Edit* edtSumma1 = nullptr;
    qx::ui::Edit* edtSumma2 = nullptr;
    qx::ui::Edit* edtAge1 = nullptr;
    qx::ui::Edit* edtAge2 = nullptr;
    qx::ui::DataGrid* grdCards = nullptr;
    qx::ui::DataGrid* grdData = nullptr;
    qx::ui::Button* btnFind = nullptr;
    qx::ui::Button* btnAdd = nullptr;
    qx::ui::Button* btnAddAll = nullptr;
    qx::ui::Button* btnDel = nullptr;
    qx::ui::Button* btnDelAll = nullptr;
    qx::ui::Button* btnClear = nullptr;
    qx::ui::Button* btnExport = nullptr;
    qx::ui::Button* btnExportData = nullptr;
    qx::ui::Button* btnSendSMS = nullptr;
    qx::ui::Button* btnSendEMAIL = nullptr;
    qx::ui::Button* btnMakeManualOper = nullptr;

    TfrmQuaxelCardsManualOper* ManualOperDialog() const { return manual_; }
    TfrmSendSMS* SmsForm() const { return sms_; }

private:
    void copyCard(qx::db::DataSet& From);
    std::unique_ptr<TQxBsClient> filter_;
    TfrmQuaxelCardsManualOper* manual_ = nullptr;
    TfrmSendSMS* sms_ = nullptr;
};

class TfrmSendSMS : public TFormKart {
public:
    explicit TfrmSendSMS(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmSendSMS"; }

    // The chosen cards (CODE, PHONE, STATE).
    qx::db::DataSet* Cards = nullptr;
    bool Abort = false;
    void btnSendClick();
    void PrepareToShow();

    qx::ui::Memo* memSMS = nullptr;
    qx::ui::Label* lblChars = nullptr;
    qx::ui::RadioGroup* rgKind = nullptr;
    qx::ui::CheckBox* chbSendInpacket = nullptr;
    qx::ui::Button* btnSend = nullptr;
    qx::ui::Panel* layGroupProgress = nullptr;
    qx::ui::ProgressBar* ProgressBar = nullptr;
    qx::ui::Button* btnCancel = nullptr;
    qx::ui::Panel* layErrors = nullptr;
    qx::ui::Memo* memErrors = nullptr;
    qx::ui::Label* lblClientCount = nullptr;
};

// Section 8007: the list, modeless, with the rights of the user.
void ShowBonusCardList();
// The processes of the chosen cards: SMS (card ids, text) and manual
// operations (card ids, kind, sum).
qx::modules::Process BonusSmsProcess();
qx::modules::Process BonusManualOperProcess();
