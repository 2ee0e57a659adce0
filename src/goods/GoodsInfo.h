#pragma once

// The goods information frames that list windows dock beside their list:
// the picture of the current item (TfrmImage), where it is included
// (TfrmIncludes), the services of a price row of a restaurant (TfrmServices),
// and the routines that show dock panels and keep their places in the
// window's layout. The host passes the current id; a frame does nothing when
// the id did not change.
//
//   auto* image = panel->add<TfrmImage>("frmImage");
//   image->SetImageDir(goods.ImageFilePath);
//   image->SetFileSuffix(goods.ImageFileExt);
//   image->ShowImage("100");            // <folder>/100.jpg

#include "core/data/MainConnectionName.h"
#include "core/data/csDBQuery.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/Docking.h"
#include "platform/ui/Menus.h"

#include <optional>
#include <string>

class TFormLayout;
class TqxDBGrid;
class TUser;

// ---- dock panels and their places ------------------------------------------------------------

// Shows or hides a panel; a shown panel's dock site is shown too.
void ShowInfoDockPanel(qx::ui::DockPanel& Panel, bool Show);
// The panel's parent and bounds under its name (".Parent", ".ParentClassName",
// ".Top", ".Left", ".Height", ".Width").
void SaveDockPanelLayout(TFormLayout& Layout, qx::ui::DockPanel& Panel);
// Puts the panel back into the host's child of the stored parent name with
// the stored bounds; nothing without a stored parent.
void RestoreDockPanelLayout(qx::ui::Form& Host, TFormLayout& Layout, qx::ui::DockPanel& Panel);
void SaveFloatDockSiteLayout(TFormLayout& Layout, qx::ui::FloatDockSite& Site);
void RestoreFloatDockSiteLayout(TFormLayout& Layout, qx::ui::FloatDockSite& Site);

struct TFloatPlace {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool operator==(const TFloatPlace&) const = default;
};
// A stored floating place brought onto a screen of ScreenWidth by
// ScreenHeight: a left beyond the screen puts the site against the right
// edge, a top beyond it at the top, a negative one at 0. Nothing when the
// stored width or height is 0.
std::optional<TFloatPlace> FloatPlaceOnScreen(const TFloatPlace& Stored, int ScreenWidth, int ScreenHeight);

// ---- the picture ------------------------------------------------------------------------------

class TfrmImage : public qx::ui::Panel {
public:
    explicit TfrmImage(qx::ui::Component* owner = nullptr);
    std::string className() const override { return "TfrmImage"; }

    qx::ui::Image* img = nullptr;
    qx::ui::StatusBar* dxStatusBar1 = nullptr;

    void SetImageDir(const std::string& Folder);
    void SetFileSuffix(const std::string& Suffix) { FileSuffix = Suffix; }
    // The picture of a name: <folder>/<name><suffix>. A name that would lead
    // out of the folder (".." or a separator) shows no picture and opens
    // nothing.
    void ShowImage(const std::string& Name);

    std::string ImageDir;
    std::string FileSuffix = ".jpg";
    const std::string& CurrentName() const { return currentName_; }
    const std::string& FullPath() const { return fullPath_; }
    // How many times a picture was looked for (the same name twice looks once).
    int Loads() const { return loads_; }

private:
    std::string currentName_, fullPath_;
    bool shown_ = false;
    int loads_ = 0;
};

// ---- where an item is included ----------------------------------------------------------------

// The name of an inclusion row as the tree shows it: set in four blanks
// per level below the first.
std::string IncludesTreeText(const std::string& Name, int Level);

class TfrmIncludes : public qx::ui::Panel {
public:
    explicit TfrmIncludes(qx::ui::Component* owner = nullptr, std::string DatabaseName = MainConnectionName);
    std::string className() const override { return "TfrmIncludes"; }

    TUser* User = nullptr;
    // The group whose prices the calculations show.
    int IdShop = 1;
    TcsQuery q;
    qx::db::DataSource ds{&q};
    TqxDBGrid* dbTree = nullptr;
    qx::ui::PopupMenu* popIncludes = nullptr;
    qx::ui::MenuItem *miLabelKart = nullptr, *miLabelCalc = nullptr, *miPriceKart = nullptr, *miPriceCalc = nullptr,
                     *miLabelKartEdit = nullptr, *miLabelCalcEdit = nullptr, *miPriceKartEdit = nullptr,
                     *miPriceCalcEdit = nullptr;

    void ShowIncludes(int IdLabel);
    // The popup's items for the focused row.
    void PopupIncludesPopup();
    void Refresh();
    int ShownLabel() const { return idLabel_; }
    int Queries() const { return queries_; }

    bool RightLabelKart = false, RightMFCalc = false, RightPriceKart = false, RightRstCalc = false;
    int IdDefinePrice = 0;

private:
    void firstUse();
    int rowValue(const char* Field) const;
    std::string databaseName_;
    bool initialised_ = false;
    int idLabel_ = -1;
    int queries_ = 0;
};

// ---- the services of a restaurant price row ---------------------------------------------------

class TfrmServices : public qx::ui::Panel {
public:
    explicit TfrmServices(qx::ui::Component* owner = nullptr, std::string DatabaseName = MainConnectionName);
    std::string className() const override { return "TfrmServices"; }

    TcsQuery q;
    qx::db::DataSource ds{&q};
    TqxDBGrid* tvServices = nullptr;

    void ShowServices(int IdRecord);
    int Queries() const { return queries_; }

private:
    std::string databaseName_;
    bool initialised_ = false;
    int idRecord_ = -1;
    int queries_ = 0;
};

// The restaurant price list of user-defined tables shows this frame in its
// "Сервисы" panel: installed by the goods module at start-up.
void InstallAnyTableServicesPanel();
