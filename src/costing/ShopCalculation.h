#pragma once

// TShopCalculation: production by bills of materials. It holds the production
// settings (group ПРОИЗВОДСТВО), reads and writes the bill of materials of a
// product in LabelCalculation (its components, each with the quantity per
// Label.CalcKol units of the product and the section to write it off from),
// and forms the write-off documents to production. The program keeps one
// instance in the business object's services (TShop::Service).

#include <functional>
#include <memory>
#include <string>

class TcsCommonSetting;
class TcsQuery;
class TShop;

class TShopCalculation {
public:
    // Without a business object the service works on the program's main one.
    explicit TShopCalculation(TShop* Shop = nullptr);
    explicit TShopCalculation(TShop& Shop) : TShopCalculation(&Shop) {}
    ~TShopCalculation();
    TShopCalculation(const TShopCalculation&) = delete;
    TShopCalculation& operator=(const TShopCalculation&) = delete;

    // Settings; sets of rows are ids separated by commas.
    std::string CategoriesList1;
    std::string CategoriesList2;
    bool UseCalculation = false;
    bool AutoMakeCosting = false;
    int IdTypeOperCosting = 0;
    std::string IdMovesOutFactory;
    std::string IdMovesInFactory;

    // Reads the seven settings (a missing one is created with its default
    // and caption) and publishes the costs object as the report variable
    // IdTypeOperCosting.
    void ReadSettings(TcsCommonSetting& Settings);

    // The components of a product: the cached read-write query, reopened
    // for the product. It reads in the caller's transaction when one is
    // open.
    TcsQuery& GetComposition(int IdLabel);
    // Removes the components of a product; false when the database refused
    // (the error is in the error log). Runs in the caller's transaction when
    // one is open, so a save that clears and adds again is one unit.
    bool ClearComposition(int IdLabel);
    // Adds one component; false when the database refused.
    bool AddComponent(int IdLabelParent, int IdLabel, double Kol, int IdSection);

    // Writes off the materials of a receipt from production: its product
    // rows expanded through their bills of materials into one document per
    // warehouse section and direct-costs article, recalculated and posted,
    // children of the receipt. Earlier write-offs of the receipt are taken
    // back to draft and deleted first. All of it is one transaction: a
    // refusal or a failure anywhere keeps the earlier write-offs and forms
    // nothing. Tells the user what happened; the number of documents formed.
    int MakeOutFactoryDoc(int IdDoc);
    // The last message of MakeOutFactoryDoc (empty after a clean run).
    std::string ErrorText;
    // Called at the named steps of a run ("earlier read": the write-offs to
    // take back are read, nothing written yet); for tests that put another
    // workstation's run in between.
    std::function<void(std::string_view Step)> StepProbe;

    std::unique_ptr<TcsQuery> CompositionQuery;

private:
    TShop& shop();
    TShop* shop_ = nullptr;
};

// The production bill of materials of a goods item, as the production module
// offers it to the goods windows: its window (unset while the module is not
// part of the program) and the categories that are products (comma list;
// empty: any).
// The document service's work the write-off to production does, installed
// by the production windows' module (it sits above the documents). Each runs
// in the caller's transaction and gives false with the reason in Error.
struct TProductionDocWork {
    // Posts a draft or takes a posted document back to draft, with the
    // service's refusals (status script, dates of actuality).
    std::function<bool(TShop& Shop, int IdDoc, const std::string& Note, std::string& Error)> ChangeStatus;
    // Deletes a draft with everything that hangs on it, after the
    // service's refusals (dates, returns, payments, entries, scripts).
    std::function<bool(TShop& Shop, int IdDoc, const std::string& Note, std::string& Error)> DeleteDoc;
    // Recalculates the taxes and totals of a draft.
    std::function<bool(TShop& Shop, int IdDoc, std::string& Error)> RecalcNalog;
    // A price column of a goods item in a group.
    std::function<double(TShop& Shop, int IdShop, int IdLabel, const std::string& Field)> GetPrice;
};
TProductionDocWork& ProductionDocWork();

struct TProductionSpecification {
    std::function<void(int IdLabel)> Show;
    std::string ProductCategories;
    // Whether the enterprise enters bills of materials at all (the setting
    // that allows it); the goods windows' command is disabled without.
    bool Enabled = true;
};
TProductionSpecification& ProductionSpecification();
