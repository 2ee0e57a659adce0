#pragma once

// TShopInvoicePlaner: the invoice planner. It shares the stock of one
// supplying warehouse section out over the open orders of several customers
// (mode 1, shipment planning) or plans what to order from a supplier
// (mode 2). One run of one mode: the setup dialog gives the settings, the
// planner fills a working table on the workstation (one row per goods item,
// a group of columns per customer), the planner window edits it in place and
// builds the documents from it.
//
//   TShopInvoicePlaner planer(*MainShop);
//   planer.RunShipmentPlanning();       // dialog, fill, window
//
// The setup dialogs and the window are reached through InvoicePlanerHooks(),
// which the planner's forms fill; without a dialog a run does nothing.
//
// The working table is a local table "Invoice_<ddmmyyyy_hhnnss>" (the file
// Invoice_<stamp>.db) in the business object's temporary folder, left there
// when the run ends. Its columns, in this order: IdLabel, Id, IdRow (goods
// restricted by documents only), Code, BarCode, FullName, FullName_IND, Ed,
// LargeKoef, IdCategory, KolTek2, KolHandAll, KolHandAll2, per customer
// Kol_<c>, KolHand_<c>, KolTek_<c>, RecordFont_<c>, RecordColor_<c> (<c> the
// customer's object of accounting, "_", the customer's id), in mode 2 the
// DBF_<field> columns, CenaPrice1..n, LastCena_P, RecordFont, RecordColor,
// DBFCena_, the goods' user fields, Koltek.

#include "core/data/CommonSql.h"
#include "core/data/DateTime.h"
#include "logistics/planner/PlannerCatalogue.h"
#include "logistics/planner/PlannerMerge.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TShop;
class TProgressForm;
namespace qx::db {
class LocalDatabase;
}

// A customer: an analytic record acting as the counterparty of orders, and
// its object of accounting.
struct TPlannerCustomer {
    int IdSpr = 0;
    int IdType = 0;
};

// What a setup dialog hands the planner.
struct TPlannerSettings {
    // 1 shipment planning, 2 supplier-order planning.
    int Mode = 1;
    // The supplying warehouse section and the group of objects of accounting
    // chosen with it.
    int IdSection = 0;
    int IdShop = 0;
    std::vector<TPlannerCustomer> Customers;
    // The period of orders analysed.
    TDateTime Dat1;
    TDateTime Dat2;
    // Mode 1 with "Выбирать заказы": the orders chosen.
    bool ChooseOrders = false;
    std::vector<int> OrderIds;
    // 0 "Весь ассортимент товаров", 1 "Ассортимент из накладной" (the goods
    // of AssortmentDocIds), 2 "По фильтру" (the goods filter's condition
    // over Label L, with its bound values).
    int AssortmentMode = 0;
    std::vector<int> AssortmentDocIds;
    TSqlCondition GoodsFilter;
    // The kind of movement of the documents to make (mode 1 the shipment
    // kind, mode 2 the supplier-order kind).
    int IdMoves = 0;
    // 0 "Черновик", 1 "Чистовик".
    int DocStatus = 0;
    TDateTime DateDoc;
    std::string Prim;
    // Mode 2: the supplier and its object of accounting.
    int IdSupplierTypeOper = 0;
    int IdSupplier = 0;
    // Mode 2: the kind of the customer orders made for what the plan gives
    // a customer above its order ("Заказы от покупателей"; 0: none).
    int IdMovesOut = 0;
    // Mode 2: the catalogue fields shown as DBF_ columns (while that list is
    // shown) and the sections whose stock adds up to KolTek2.
    std::vector<std::string> DbfFieldsToShow;
    std::vector<int> KolTek2Sections;
    // Mode 2: the supplier's catalogue the goods are held against.
    TPlannerCatalogueSettings Catalogue;
};

// What the planner window is opened with.
struct TPlannerWindowRequest {
    int Mode = 1;
    bool EditGoodsCards = false;
    // The window reserves the planned quantities while it is open, under
    // the provisional document id IdDocTemp.
    bool Reserve = false;
    int IdDocTemp = 0;
};

class TShopInvoicePlaner;

// What one press of "Сформировать документы" made: the new documents in
// the order they were made, and one line per refusal ("Док-т № 12 от
// 01.03.2024 : reason").
struct TPlannerDocuments {
    std::vector<int> Ids;
    std::vector<std::string> Errors;
};

// Filled by the planner's forms. A dialog answers true for OK, having
// filled the settings; the window is shown modally and returns when closed.
struct TInvoicePlanerHooks {
    std::function<bool(TShopInvoicePlaner&, TPlannerSettings&)> ShipmentSetup;
    std::function<bool(TShopInvoicePlaner&, TPlannerSettings&)> SupplySetup;
    std::function<void(TShopInvoicePlaner&, const TPlannerWindowRequest&)> Window;
    // Shows the goods changes found in the catalogue (CatalogueChanges) and
    // applies them when the user asks.
    std::function<void(TShopInvoicePlaner&)> CatalogueChanges;
};
TInvoicePlanerHooks& InvoicePlanerHooks();

// A goods user field of the working table.
struct TPlannerUserField {
    std::string Name;  // upper case
    int FieldType = 0;
};

class TShopInvoicePlaner {
public:
    explicit TShopInvoicePlaner(TShop& Shop);
    ~TShopInvoicePlaner();
    TShopInvoicePlaner(const TShopInvoicePlaner&) = delete;
    TShopInvoicePlaner& operator=(const TShopInvoicePlaner&) = delete;

    TShop& Shop() const { return shop_; }

    // ---- runs ----------------------------------------------------------------------
    // Dialog, filling under the progress window, the window. False when the
    // dialog was cancelled (or there is none) or nothing could be filled.
    bool RunShipmentPlanning();
    bool RunSupplyPlanning();

    // ---- steps -----------------------------------------------------------------------
    // Takes what a dialog chose (as the run does after OK).
    void TakeSettings(const TPlannerSettings& Settings);
    // The report variables of the run: IdMainSection, IdTypeSection, IdShop,
    // IdSupplier, IdSupplierTypeOper (0 both in mode 1) and ListIdCustomer
    // (",12,15,").
    void SetReportVariables();
    // The supplying section; a new one brings its name and the group whose
    // prices the working table shows.
    void SetIdSection(int Value);
    // Reads the goods restriction of the assortment mode (none in mode 0).
    void OpenAssortmentQuery();
    // Makes the working table anew: false (told to the user) when the old
    // file cannot be deleted or the table cannot be created.
    bool CreateLocalTable(const std::string& Name);
    // Fills the working table of shipment planning; false when it could not
    // be made.
    bool FillShipmentTable();
    // Fills the working table of supplier-order planning: every card-index
    // row of the section (also without stock; prices of the row's own
    // group), KolTek2 over the chosen sections, with the catalogue only the
    // goods found in it, its fields shown and its price. The goods fields
    // that differ from the catalogue are left in CatalogueChanges; nothing
    // of the goods changes here. False (told) when the catalogue cannot be
    // read or its lists do not fit it, or the table could not be made.
    bool FillSupplyTable();
    // "Применить" of the catalogue's changes: writes them into the goods
    // cards (see ApplyCatalogueChanges) and into the working table's rows.
    bool ApplyCatalogueChanges(const std::vector<TCatalogueChange>& Changes, std::string& Error);

    // The working table's columns of a customer: "Kol_" + CustomerColumns(c).
    static std::string CustomerColumns(const TPlannerCustomer& Customer);
    // Path of the working table's file.
    std::string TableFile() const;

    // ---- documents (ShopInvoicePlanerDocs.cpp) -----------------------------------------
    // "Сформировать документы": builds the documents of the planning mode
    // from the working table as it stands. A plan that made documents once
    // asks before it makes a second set. A failure is told and nothing of
    // the run is kept; the refusals of recalculation and posting are listed
    // at the end. True when documents were made.
    bool MakeDocuments();
    // Mode 1: one outgoing draft of the kind IdMoves per customer that
    // receives anything, its rows bound to the customer's open order rows
    // (oldest order first), the rest unbound; posted when DocStatus is 1.
    // Raises, with nothing written, when the documents cannot be written.
    TPlannerDocuments MakeShipmentDocuments();
    // Mode 2: one supplier order of the kind IdMoves for the planned totals
    // (none when nothing is planned) and, with IdMovesOut, one customer order
    // per customer for what is planned above its order.
    TPlannerDocuments MakeSupplierOrders();

    // ---- state (read by the window and the document builders) ---------------------------
    // The ids of the documents whose goods make up the assortment, and the
    // goods filter (assortment modes 1 and 2).
    std::vector<int> IdDocString;
    TSqlCondition FiltrLabel;
    // The working table ("Invoice_" + stamp; its file adds ".db").
    std::string TableName;
    int IdTypeSection = 0;
    int IdSection = 0;
    int IdShop = 0;
    int IdTypeKontragent = 0;
    // The orders chosen in mode 1 ("Выбирать заказы"); empty otherwise.
    std::vector<int> InvoiceList;
    std::string SectionName;
    int IdShopCena = 0;
    int IdSupplierTypeOper = 0;
    int IdSupplier = 0;
    int IdMovesOut = 0;
    std::vector<TPlannerCustomer> Customers;
    std::vector<TPlannerUserField> LabelUserFields;
    // 0 "Черновик", 1 "Чистовик".
    int DocStatus = 0;
    TDateTime DateDoc;
    std::string Prim;
    int AssortmentMode = 0;
    int IdMoves = 0;
    int PlanningMode = 1;
    bool InsertDocFlag = true;
    TDateTime Dat1;
    TDateTime Dat2;
    // Mode 2's dialog choices that shape the table.
    std::vector<std::string> DbfFieldsToShow;
    std::vector<int> KolTek2Sections;
    TPlannerCatalogueSettings Catalogue;
    // The goods changes the last filling found in the catalogue.
    std::vector<TCatalogueChange> CatalogueChanges;
    // Documents were made from this plan (a second press asks first).
    bool DocumentsMade = false;
    // The goods restriction while filling (none in assortment mode 0).
    std::optional<std::vector<TPlannerAssortmentRow>> Assortment;

    TProgressForm& Progress();
    // The local database of the business object's temporary folder.
    qx::db::LocalDatabase& LocalDatabase();

private:
    void announce(const std::string& Text);
    void readLabelUserFields();
    void showWindow(int Mode, bool EditGoodsCards);

    TShop& shop_;
    std::unique_ptr<TProgressForm> progress_;
    std::unique_ptr<qx::db::LocalDatabase> ownLocal_;
    qx::db::LocalDatabase* local_ = nullptr;
};
