#pragma once

// `TfrmRevision`, the register of revisions of one warehouse section: the
// header card, copying, deleting, the goods categories of a partial
// revision, closing and reopening, the total, packing, printing, the
// reports of list 25. The work on whole revisions is its service's
// (TShopRevision); the window decides what is allowed and asks.
//
//   OpenRevisionRegister(shop, 306, choice);   // after the section dialog

#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "trade/core/Opers.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TShop;
class TShopRevision;
class TqxDBGrid;
class TShopNavigator;
class TSprPopup;
class TcsStatusBar;
struct TAskSectionChoice;
namespace qx::ui {
class Button;
class ComboBox;
} // namespace qx::ui

// The report list entry of the register's reports.
inline constexpr int kRevisionReportFolder = 25;

// The lines that refuse closing a revision by cell whose rows hold one goods
// item twice in one place (rows whose three place ids are 0 do not count);
// empty when there is none. Database errors raise.
std::vector<std::string> RevisionDuplicatePlaces(TShop& Shop, int IdRev);

class TfrmRevision : public qx::ui::Form {
public:
    explicit TfrmRevision(qx::ui::Component* owner = nullptr);
    ~TfrmRevision() override;
    std::string className() const override { return "TfrmRevision"; }

    TShop* Shop = nullptr;
    std::unique_ptr<TShopRevision> Service;
    // The register's own rights code (306 or the menu code it came from).
    int IdRights = 306;
    int IdTypeOper = 0;
    std::string NameTypeOper;
    int IdSection = 0;
    std::string NameSection;
    int IdShopCena = 0;
    Shops PriceGroup;
    // The rights (the logged-in user's when not set): Key, Right.
    std::function<bool(int Key, int Right)> Rights;

    TcsQuery qRevision;
    qx::db::DataSource dsRevision;
    qx::ui::ComboBox* cbObjects = nullptr;
    qx::ui::ComboBox* cbSections = nullptr;
    TShopNavigator* nav = nullptr;
    TqxDBGrid* grd = nullptr;
    TSprPopup* ppp = nullptr;
    TcsStatusBar* StatusBar = nullptr;
    qx::ui::MenuItem *itemView = nullptr, *itemViewHeader = nullptr, *itemEditHeader = nullptr,
                     *itemGroups = nullptr, *itemStatus = nullptr, *itemRecalc = nullptr, *itemPack = nullptr,
                     *itemSort = nullptr, *itemImport = nullptr;
    qx::ui::Button* btnAlcohol = nullptr;
    std::vector<int> ObjectIds, SectionIds;

    // A right under 306 or under the register's code.
    bool HasRight(int Right) const;
    int CurrentId() const;
    // Sets the section (and the object of accounting) and opens its revisions.
    void SetSection(int IdTypeOper, int IdSection);
    void RefreshList();

    void navBtnInsert();
    void navBtnCopy();
    void navBtnDelete();
    void navBtnEdit();
    void itemViewClick();
    void itemViewHeaderClick();
    void itemEditHeaderClick();
    void itemGroupsClick();
    void itemStatusClick();
    void itemRecalcClick();
    void itemPackClick();
    void itemImportClick();
    void PreviewReport(int ReportId);
    // The alcohol batches of the current revision (right 30 under the code).
    void btnAlcoholClick();
    void ShowRevision(bool ReadOnly);
    // The list window of the refusals of closing (a box list by default).
    std::function<void(const std::vector<std::string>& Lines, const std::string& Caption)> ShowErrors;

private:
    // Opens the list; once more after the connection is checked.
    void openRevisions();
    void makeColumns();
    void setCommands();
    void objectsChange();
    void sectionsChange();
    bool headerCard(bool IsNew, bool ViewOnly);
    bool datesAllow(TDateTime Date);
};

// Opens (or brings forward) the register after the section dialog's choice.
TfrmRevision* OpenRevisionRegister(TShop& Shop, int IdRights, int IdTypeOperArgument, const TAskSectionChoice& Choice);
// The menu's "Ревизии" and the codes of the user's menu: the settings, the
// section dialog, the register.
void ShowRevisions(TShop& Shop, int IdTypeOper, int IdRights);
