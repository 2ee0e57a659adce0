#pragma once

// `TfrmResortReestr`, the register of regrading documents ("Акты на
// пересортицу", or the setting ReestrName): the list of ResortHeader with the
// sums of the generated receipt and write-off, insert, edit, view and delete
// of drafts through the document form, posting and unposting, closing and
// reopening over the marked documents. The work itself is TResortService's;
// the window decides what is enabled and hands the chosen ids over.
//
//   OpenResortReestr(shop, 0, 310, 0);   // every object of accounting, task 310

#include "core/data/csDBQuery.h"
#include "documents/ResortDoc.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TShop;
class TqxDBGrid;
class TDBNavigator1;
class TSprPopup;
class TqxInsertRecord;
class TcsStatusBar;
class TfrmResortDoc;
namespace qx::ui {
class Panel;
}

// The list statement of the register, one line each; a positive filter
// limits it to one object of accounting (a bound parameter).
std::string ResortReestrSql(int IdTypeSection);

// The folder of the report list whose reports the register previews.
inline constexpr int kResortReportFolder = 31;

class TfrmResortReestr : public qx::ui::Form {
public:
    explicit TfrmResortReestr(qx::ui::Component* owner = nullptr);
    ~TfrmResortReestr() override;
    std::string className() const override { return "TfrmResortReestr"; }

    // Set by the opener before the window is shown.
    TShop* Shop = nullptr;
    int IdTypeSection = 0;
    int IdShop = 0;
    int IdTask = 310;
    // The rights of the task (the logged-in user's when not set).
    std::function<bool(int Task, int Right)> Rights;

    TcsQuery QueryResort;
    qx::db::DataSource dsResort;
    TqxDBGrid* grd = nullptr;
    TDBNavigator1* nav = nullptr;
    TSprPopup* ppp = nullptr;
    TqxInsertRecord* csInsertRecord1 = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    TcsStatusBar* csStatusBar1 = nullptr;
    qx::ui::MenuItem *itemView = nullptr, *itemChangeStatus = nullptr, *itemStatus2 = nullptr,
                     *itemRecalcPrice = nullptr, *N1 = nullptr, *itemTextImport = nullptr;
    TfrmResortDoc* frmResortDoc = nullptr;
    // The user whose grid layout is loaded (0: none yet).
    int LayoutUserId = 0;

    // The service the commands run through (made on show).
    TResortService& Service();
    int CurrentId() const;
    bool HasRight(int Right) const;

    // Reads the rights and the list (what FormShow does).
    void Prepare();
    void RefreshList();
    void navBtnInsert();
    void navBtnEdit();
    void navBtnDelete();
    void itemViewClick();
    void itemChangeStatusClick();
    void itemStatus2Click();
    void itemRecalcPriceClick();
    void itemTextImportClick();
    // Previews a report of the register's report folder (31 from the
    // navigator) for the current and the marked documents.
    void PreviewReport(int ReportId);
    // The preview itself; the program's list-report preview unless set.
    std::function<void(int ReportId, const std::map<std::string, std::string>& Variables)> ReportPreview;

    // The ids a batch command works on: the marked ones when the user
    // chooses them, else the current one.
    std::vector<int> WorkList(const std::string& Caption);
    // Shows the collected error lines (none: nothing).
    std::function<void(const std::vector<std::string>& Lines, const std::string& Caption)> ShowErrors;

protected:
    void doShow() override;

private:
    void makeColumns();
    void loadLayout();
    void buildQuery();
    void saveLayout();
    void openDocument(bool ViewMode, bool NewDocument);
    std::unique_ptr<TResortService> service_;
};

// Opens (or brings forward) the register for one object of accounting (0:
// all) under a rights task and a group of objects of accounting.
TfrmResortReestr* OpenResortReestr(TShop& Shop, int IdTypeSection, int IdTask, int IdShop);

// The markup of the price list by a generated receipt lives with the
// prices; they install it here. Without it the item stays hidden.
using ResortPriceMarkup = std::function<void(TShop& Shop, int IdDocIn)>;
ResortPriceMarkup SetResortPriceMarkup(ResortPriceMarkup Markup);

// The import of exchange text files lives with the exchange; it installs
// it here. Without it the item answers that the module is not connected.
using ResortTextImport = std::function<void(TShop& Shop)>;
ResortTextImport SetResortTextImport(ResortTextImport Import);
