#pragma once

// The commands of the document register: the document's own, document
// versions, warehouse orders, orders and payments.
//
// The commands live here, apart from the window, so that they can be
// driven without a screen; TfrmReestr owns one controller, which puts its
// menu items and bar buttons into the window and shows or hides them as
// the current row changes.
//
//   TReestrCommands& c = *reestr.Commands;
//   c.itemStatusClick();
//
// Modules add commands of their own through their descriptors
// (qx::modules::ReestrCommand): entries and budgeting, claims and the
// expedition, batches, scanner counting, alcohol, production, the revision
// by compartment, payments, prices, text import. The controller puts each at
// the place its order number names among its own (in the popup's submenu a
// command names) and asks their visibility on every move. Services the
// register's own commands need from modules above the documents come
// through ReestrLinks(), which those modules fill when the program starts.
// A link left empty answers that its module is not
// connected, and the command does nothing else.

#include "core/data/Module.h"
#include "platform/value/DateTime.h"
#include "platform/value/Currency.h"
#include "trade/core/Moves.h"
#include "trade/core/Opers.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TfrmReestr;
struct TSelectedRows;
namespace qx::ui {
class MenuItem;
class Button;
class Panel;
class PopupMenu;
class Control;
} // namespace qx::ui

// ---------------------------------------------------------------------------
// Links to other modules

struct TReestrLinks {
    // ---- bookkeeping ----
    // Closing documents books their entries when the enterprise says so:
    // generates the entries of the documents; Done receives the ids of the
    // documents done, failures go into the protocol file. False: the run
    // failed (the protocol is worth reading).
    std::function<bool(const std::vector<int>& IdDocs, const std::string& ProtocolFile, const std::string& Title,
                       std::vector<int>& Done)>
        GenOper;
    // ---- the document form ----
    // Opens the form for the register's current header in a mode (see
    // TReestrCommands::OpenDoc); installed where the document form is built.
    std::function<bool(TfrmReestr& Reestr, int Mode)> OpenDoc;
    // ---- user fields ----
    // The form of the document's additional information (the register of
    // user fields IdReestrFields); true when it was confirmed.
    std::function<bool(int IdDoc, int IdReestrFields)> EditDocFields;
    // ---- fiscal register ----
    // Chooses the payment kinds of a receipt among the kind's list ("1,3");
    // false when nothing was chosen. Empty: the kind's list as it stands.
    std::function<bool(const Moves& Move, std::string& PayList)> SelectPayList;
};

TReestrLinks& ReestrLinks();

// The answer of a module that is not connected: "Модуль <Name> в системе
// не подключен" in an information box.
void ShowModuleNotConnected(const std::string& Name);

// ---------------------------------------------------------------------------
// Rules the commands follow (plain functions, tested on their own)

// Why the header of a document in a status may not be edited; empty when
// it may (status 2 needs right 27, status 3 never).
std::string HeaderEditRefusal(int Status, bool Right27);

// The right that removes another workstation's lock on a document (the
// section of rights administration).
inline constexpr int kUnlockOthersSection = 379;

// A name for a protocol file made only of letters, digits, "_", "-" and ".".
std::string CleanFileName(const std::string& Name);

// The whole header row of a document on the main connection (no row when
// there is no such document); its columns read with TSelectedRows::First.
TSelectedRows ReadDocHeaderRow(int IdDoc);

// ---------------------------------------------------------------------------
// The controller

// Splits one outgoing document (or transfer) over batches again: a draft
// by Split; a posted one, when MayChangeStatus allows, un-posted, split and
// posted again in one transaction under its lock, so that a failure leaves it
// posted as it was. Documents the batches do not concern are left alone
// (true). False with the reason in Error.
bool ReformDocOutByBatch(int IdDoc, Moves& Move, int IdReestr, const std::function<bool()>& MayChangeStatus,
                         const std::function<bool(int IdDoc, std::string& Error)>& Split, const std::string& Note,
                         std::string& Error);

class TReestrCommands {
public:
    explicit TReestrCommands(TfrmReestr& Reestr);
    ~TReestrCommands();
    TfrmReestr& R;

    // The services the commands call. They start as the program's (the
    // links above); tests put recording fakes in their place.
    TReestrLinks Links;

    // Shows a protocol file under a caption (the text window of the program).
    std::function<void(const std::string& FileName, const std::string& Caption)> ShowProtocolFile;
    // The register's report preview for a list of report ids ("5,7");
    // empty while the register has none, and its item is hidden.
    std::function<void(const std::string& ReportIds)> PreviewReports;
    // The folder of protocol files; the error folder unless set.
    std::string ProtocolFolder;

    // ---- menu items and bar buttons
    std::map<std::string, qx::ui::MenuItem*> Items;
    std::map<std::string, qx::ui::Button*> Buttons;
    qx::ui::Panel* pnlBar = nullptr;
    qx::ui::PopupMenu* popCorrCF = nullptr;
    // Puts the items and buttons into the window.
    void BuildMenu();
    // Once per opening: the items that depend on the user's sections.
    void ReadMenuItemVisible();
    // On every move of the current row.
    void ReadMenuItemVisibleEveryScroll();
    // Shows or hides an item or a button by name.
    void SetVisible(const std::string& Name, bool Visible);
    // The popup menu opens: the items that follow the current row and the marks.
    void SprPopupPopup();
    bool IsVisible(const std::string& Name) const;

    // ---- document versions
    void btnCorrectCFClick();
    void miCorrSFShowClick() { btnCorrectCFClick(); }
    void miSaveVersionClick();
    void miPrintCorrSFClick();

    // ---- warehouse orders
    void miMakeStorehouseOrdersClick();
    void btnMakeStoreHouseInClick();
    void miMakeStorehouseInClick() { btnMakeStoreHouseInClick(); }
    void miMakeDocOutByInClick();

    // The ids of the marked documents, else the current one, as "12,15";
    // built from integers only.
    std::string DocumentList() const;
    // The type of picking (Storehouse_Ordertypes, or through
    // Storehouse_Ordertypemoves) or receiving orders of the register's
    // object and kind; 0 when none.
    int PickingType() const;
    int ReceivingType() const;
    // Runs a statement that makes documents in the database in a
    // transaction of its own and reports the result.
    void ExecMakeDocsSQL(const std::string& Sql, const std::vector<std::pair<std::string, int>>& IntParams,
                         const std::string& ListIdDoc, bool CountResult);
    // Runs a stored script by id; false with the errors in Errors.
    std::function<bool(int IdScript, std::string& Errors)> RunScript;

    // ---- document commands
    // Opens the document form for the register's current header in a mode
    // (0 view, 1 new, 2 edit, 3 copy, 4 header); true when it was
    // confirmed. The documents module installs it; empty while there is no
    // document form, and the commands that need it say so.
    std::function<bool(int Mode)> OpenDoc;
    void OnBtnEditClick();
    void itemEditHeaderClick();
    void itemCopyDocClick();
    void itemUnLockClick();
    void itemStatusClick();
    void ButtonDeleteDocClick();
    void itemPacketDelDocClick();
    // The summary of a packet deletion: its first line, then the errors.
    static std::vector<std::string> PacketDeleteSummary(int Processed, int Deleted,
                                                        const std::vector<std::string>& Errors);
    // Lines of the last status change: one per document that failed.
    std::vector<std::string> StatusErrors;

    // Viewing and entering.
    void itemEnterClick();
    void GridDblClick() { itemEnterClick(); }
    void OnBtnInsertClick();
    // The additional information of the current document.
    void itemEditAnyFieldsClick();
    // Closing a posted document and reopening a closed one.
    void itemCloseDocClick();
    std::vector<std::string> CloseErrors;
    // The print forms of the current document and the grid as a report.
    // False when the register has no print forms for it (nothing shown).
    bool ButtonPreviewDocClick();
    // The print forms the register's preview and print buttons show: its
    // own, else the document kind's for the register (else its forms of the
    // open document), else the object's.
    std::string RegisterPrintForms() const;
    // The print forms of the current row: the register's own when only
    // those count, else its kind's (the row's kind in a register of an
    // object), else the object's.
    std::string CurrentPrintForms() const;
    // The submenu "Дополнительно" with the hot keys of those print forms;
    // built again only when the forms change.
    void AddReportItems();
    void OnPreviewReportClick(const std::string& PrintForms);
    void navBtnPrint();
    // The report variables of the current document (also under "IdReest").
    std::map<std::string, std::string> DocReportVariables() const;
    // Previews one report of the list with the variables; the program's
    // report preview unless set.
    std::function<bool(int ReportId, const std::map<std::string, std::string>& Variables)> PreviewListReport;
    // Taxes of drafts recalculated.
    void itemRecalcNalogClick();
    std::vector<std::string> RecalcErrors;
    // The receipt of a posted document on the fiscal register.
    void itemPrintCheckByKKM();
    void itemPrintChekClick() { itemPrintCheckByKKM(); }
    // The check of the current document.
    void itemCheckKoltekClick();
    // The documents a batch command works on (asked when some are marked):
    // with WithOrder the marked ones come in the order the grid shows them.
    std::vector<std::string> MakeS_InsertDocsCopy(const std::string& Caption, bool WithOrder);

    // The protocol file of the entries of the last closing.
    std::string GenOperProtocolFile;

    // ---- orders and shipment
    void itemMakeOutInvoiceClick();
    // The kinds into which the current order may be shipped: OnChoose is
    // called with the kind's id at once when there is one, after the
    // popup's choice when there are more.
    void SelectIdMovesInvoiceOut(std::function<void(int IdMoves)> OnChoose);
    // The kinds offered (id, name) for the current order.
    std::vector<std::pair<int, std::string>> InvoiceOutKinds();
    qx::ui::PopupMenu* popInvoiceOut = nullptr;
    void itemMakeOutInvoicePopupClick(int IdMoves);
    void itemMakeOutInvoicePopupClick2(int IdMoves);
    void itemCloseInvoiceClick();
    void itemOpenInvoiceClick();
    void itemAutoCloseInvoiceClick();
    // The document form for the new document made from one order (modal);
    // true on OK. Empty: the form is not connected and the document is
    // kept as a draft.
    std::function<bool(int IdDoc, const Moves& Kind)> OpenNewDocForm;
    // The order ids of the last several-orders run and its error lines.
    std::vector<std::string> InvoiceErrors;

    void BuildOrderMenu();
    void ReadOrderVisibility();
    // The register's preview of print forms, unless one is set.
    void InstallPrintFormPreview();
    qx::ui::PopupMenu* popPrintForms = nullptr;

private:
    // What a module's command sees of the register (MainShop set).
    qx::modules::ReestrCommandContext moduleCommandContext() const;
    // The modules' commands put into the window.
    std::vector<const qx::modules::ReestrCommand*> moduleCommands_;
    bool warehouseHook(bool Picking, int Type, const std::string& List);
    std::optional<bool> canOpenInvoices_;
    std::optional<std::string> reportItemsFor_;
    void makeOrders(bool Picking);
    qx::ui::MenuItem* addItem(const std::string& Name, const std::string& Caption, std::function<void()> Handler);
    qx::ui::Button* addButton(const std::string& Name, const std::string& Caption, std::function<void()> Handler);
    // A hidden submenu of the popup and a hidden item of a submenu, each
    // named and kept among the items.
    qx::ui::MenuItem* submenu(const std::string& Name, const std::string& Caption);
    qx::ui::MenuItem* submenuItem(qx::ui::MenuItem* Parent, const std::string& Name, const std::string& Caption,
                                  std::function<void()> Handler);
    // An item of a modules' submenu, the submenu made with its first item.
    qx::ui::MenuItem* addSubmenuItem(const std::string& Submenu, const std::string& SubmenuCaption,
                                     const std::string& Name, const std::string& Caption, std::function<void()> Handler);
    std::map<std::string, qx::ui::MenuItem*> moduleSubmenus_;
    void showVersions(bool Save);
    // Puts one module's command into the window.
    void addModuleCommand(const qx::modules::ReestrCommand& Command);
};
