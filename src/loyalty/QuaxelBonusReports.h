#pragma once

// TfrmQuaxelBonusReports "Бонусная система QuaxelBonus. Отчеты": the card
// movements of a period, of all cards or of one, fetched from the bonus
// server as an in-memory table (ReportData) and handed to a report template
// under the name frDBDataSet for preview or design. The data can be saved
// to a file and loaded back, so a template can be designed without a server.

#include "core/data/DateTime.h"
#include "platform/db/ClientDataSet.h"
#include "ui/base/FormKart.h"

#include <memory>
#include <string>

namespace qx::ui {
class Edit;
class Label;
class Panel;
} // namespace qx::ui
class TQxBsClient;
class TcsQuaxelBonus;

// The first day of the month before the month of the date.
TDateTime FirstDayOfPrevMonth(TDateTime Date);
// The name a dialog chose with the extension ".xls" unless it has it already
// (any case); empty when cancelled.
std::string XlsFileName(const std::string& Chosen);
// The save dialog of the window: the title, ".xls"; empty when cancelled.
std::string AskXlsFileName(const std::string& Title, const std::string& Folder = {}, const std::string& Filter = {});

class TfrmQuaxelBonusReports : public TFormKart {
public:
    explicit TfrmQuaxelBonusReports(TcsQuaxelBonus& Bonus, qx::ui::Component* owner = nullptr);
    // As the application makes its forms: the owner first.
    TfrmQuaxelBonusReports(qx::ui::Component* owner, TcsQuaxelBonus& Bonus) : TfrmQuaxelBonusReports(Bonus, owner) {}
    ~TfrmQuaxelBonusReports() override;
    std::string className() const override { return "TfrmQuaxelBonusReports"; }

    qx::db::ClientDataSet ReportData;
    int LastCardId = -1;

    // 1 all operations, 2 OLAP, 4 by card, 8 by card (print).
    void SetReportButtons(int Kinds);
    int GetCardId();
    // The period sent: the first date to the day after the second.
    TDateTime PeriodBegin() const;
    TDateTime PeriodEnd() const;
    void btnReportClick(bool Olap);
    void btnReportByCardClick(bool Print);
    void RunReport(int Id);
    void btnSaveDataSetClick();
    void btnLoadDataSetClick();
    bool DesignerDown() const { return designer_; }
    void ToggleDesigner() { designer_ = !designer_; }

    qx::ui::Edit* edtDat1 = nullptr;
    qx::ui::Edit* edtDat2 = nullptr;
    qx::ui::Edit* edtCardCode = nullptr;
    qx::ui::Edit* edtCardBarCode = nullptr;
    qx::ui::Label* lblMessage = nullptr;
    qx::ui::Button* btnReport = nullptr;
    qx::ui::Button* btnReportOlap = nullptr;
    qx::ui::Button* btnReportByCard = nullptr;
    qx::ui::Button* btnReportByCardPrint = nullptr;
    qx::ui::Panel* pnlDesign = nullptr;
    qx::ui::Button* btnSaveDataSet = nullptr;
    qx::ui::Button* btnLoadDataSet = nullptr;
    qx::ui::Button* btnDesigner = nullptr;

private:
    void loadReportData(const std::string& Bytes);
    void updateSaveButton();
    TcsQuaxelBonus& bonus_;
    std::unique_ptr<TQxBsClient> movesInfo_;
    std::unique_ptr<TQxBsClient> movesByCard_;
    bool designer_ = false;
};

// Sections 95 and 319: the window of the kinds the user may run.
void ShowBonusReportsSection();
