#pragma once

// `TfrmIODocumentList` "Документы на начисления (удержания) за период
// <Name> (<Prim>)": the documents of accruals and deductions of one pay
// period (every open period for 0), of one group of kinds when given. From
// it a document is viewed, added, edited and deleted through the document
// window, closed and reopened, the accounts it has rows in calculated, and
// the register printed. A closed period is read-only (its archive read when
// archived).
//
//   auto* w = app().createForm<TfrmIODocumentList>("frmIODocumentList");
//   w->IdSeason = 12; w->IdReestr = 4502;
//   w->show();

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"

#include <string>
#include <vector>

class TqxDBGrid;
class TqxInsertRecord;
class TcsStatusBar;
class TShopNavigator;
class TSprPopup;
namespace qx::ui {
class MenuItem;
class Panel;
class ToolButton;
} // namespace qx::ui

// The statement of the register: the documents of the period (IdSeason 0:
// of every period "В работе"), of the group when above 0, of the working
// or the archive table (ArcPrefix "" or "Arc"), by period and date, or by
// the columns of the list chosen to sort it (their result names: "NDOC").
std::string IODocumentListSql(int IdSeason, int IdInOutGroup, const std::string& ArcPrefix,
                              const std::vector<std::string>& SortColumns = {});
// The ORDER BY expressions of the chosen columns, each one of the list's own
// columns by its source; empty when any of them is not one of them (the
// list keeps its default order).
std::string IODocumentListOrder(const std::vector<std::string>& SortColumns, const std::string& ArcPrefix);

class TfrmIODocumentList : public qx::ui::Form {
public:
    explicit TfrmIODocumentList(qx::ui::Component* owner = nullptr);
    ~TfrmIODocumentList() override;
    std::string className() const override { return "TfrmIODocumentList"; }

    // ---- what the opener sets before showing -------------------------------------------
    int IdSeason = 0;
    int IdInOutGroup = 0;
    // The section that opened the list: the key of the rights and the log.
    int IdReestr = 4502;

    // ---- state -------------------------------------------------------------------------
    bool IsReadOnly = false;
    std::string TablePrefix;
    TDateTime DateBegin, DateEnd;
    std::string GroupReports;

    TcsQuery qDocumentIO;
    qx::db::DataSource dsDocumentIO;
    TqxDBGrid* grd = nullptr;
    TqxInsertRecord* InsertRecord = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::Panel* pnlInsert = nullptr;
    TShopNavigator* nav = nullptr;
    // The navigator's buttons of the window's commands.
    qx::ui::ToolButton *btnInsert = nullptr, *btnDelete = nullptr, *btnEdit = nullptr, *btnRefresh = nullptr,
                       *btnPrint = nullptr, *btnPreview = nullptr, *btnExit = nullptr;
    TSprPopup* ppp = nullptr;
    qx::ui::MenuItem *itemEnter = nullptr, *itemRecalc = nullptr, *itemOpenCloseDoc = nullptr;

    void InitQuery();
    void MakeColumns();
    int CurrentId() const;

    void itemEnterClick();
    void itemRecalcClick();
    void itemOpenCloseDocClick();
    void navBtnInsert();
    void navBtnEdit();
    void navBtnDelete();
    void navBtnRefresh();
    void navBtnPreview();

private:
    bool hasRight(int N) const;
    void readSeason();
};

// Puts the window into the accounts' screen.
void ShowIODocumentListWindow(int IdSeason, int IdInOutGroup, int SectionCode);
