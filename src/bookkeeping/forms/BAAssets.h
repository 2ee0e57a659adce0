#pragma once

// "Анализ активов" (`TfrmBAAssets`): the debit and credit balances of the
// business-analysis sections at a date, one column per section, and their
// total; "Подробнее...." opens a section's detail tab (`TfrmPivots`): its
// balance by object of accounting and analytic record, and the balance at
// the ends of the last twelve weeks and months.
//
//   ShowAssetsAnalysis(*MainShop);   // the window, not modally

#include "core/data/Currency.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/value/DateTime.h"

#include <string>
#include <vector>

class TShop;
namespace qx::ui {
class Button;
class DataGrid;
class DateTimeEdit;
class Edit;
class PropertyGrid;
class PropertyGridRow;
}  // namespace qx::ui

// The detail of one section. The three pages are grouped grids with the
// balance summed in their footers.
class TfrmPivots : public qx::ui::Panel {
public:
    explicit TfrmPivots(qx::ui::Component* owner = nullptr);
    ~TfrmPivots() override;
    std::string className() const override { return "TfrmPivots"; }

    // Set by the host before OpenData.
    int IdEntity = 0;
    TDateTime Dat;
    int DepthLevel = 12;

    // Binds the parameters of the three queries and opens "Аналитика"; the
    // weekly and monthly pages open the first time they are shown.
    void OpenData();

    TcsQuery qAnalit, qWeeks, qMonths;
    qx::db::DataSource dsAnalit, dsWeeks, dsMonths;
    qx::ui::PageControl* pgc = nullptr;
    qx::ui::TabSheet* pgAnalit = nullptr;
    qx::ui::TabSheet* pgWeeks = nullptr;
    qx::ui::TabSheet* pgMonths = nullptr;
    qx::ui::DataGrid* grdAnalit = nullptr;
    qx::ui::DataGrid* grdWeeks = nullptr;
    qx::ui::DataGrid* grdMonths = nullptr;

private:
    void pageShown();
};

class TfrmBAAssets : public qx::ui::Form {
public:
    explicit TfrmBAAssets(qx::ui::Component* owner = nullptr);
    ~TfrmBAAssets() override;
    std::string className() const override { return "TfrmBAAssets"; }

    // "Рассчитать": the sections at the chosen date and their total.
    void Calculate();
    // "Подробнее....": the detail tab of the section in that column (from
    // 0), made once and brought to front.
    void ShowDetail(int Column);
    Currency Total() const { return total_; }
    // The sections shown, in column order.
    const std::vector<int>& EntityIds() const { return ids_; }

    TcsQuery qEntities;
    qx::ui::DateTimeEdit* edtDate = nullptr;
    qx::ui::Button* btnCalc = nullptr;
    qx::ui::Edit* edtTotal = nullptr;
    // The sections as columns: rows "Наименование", "Дт", "Кт", "Сальдо"
    // and the button row "Подробнее....".
    qx::ui::PropertyGrid* grdEntities = nullptr;
    qx::ui::PropertyGridRow* rowName = nullptr;
    qx::ui::PropertyGridRow* rowDt = nullptr;
    qx::ui::PropertyGridRow* rowKt = nullptr;
    qx::ui::PropertyGridRow* rowSaldo = nullptr;
    qx::ui::PropertyGridRow* rowDetail = nullptr;
    // The tabbed group of the detail frames.
    qx::ui::PageControl* pgcDetail = nullptr;

private:
    std::vector<int> ids_;
    std::vector<std::string> names_;
    Currency total_;
};

// Opens the window; the procedures are made when missing. False, with
// "Справочники бизнес-аналитики не сформированы", without the tables.
bool ShowAssetsAnalysis(TShop& Shop);

// Installs the window as the bookkeeping's asset analysis.
void InstallAssetsAnalysis();
