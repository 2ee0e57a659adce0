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

    // Forms the write-off documents of a document; false with the reason
    // in ErrorText.
    bool MakeFactoryDoc(int IdDoc);
    std::string ErrorText;

    std::unique_ptr<TcsQuery> CompositionQuery;

private:
    TShop& shop();
    TShop* shop_ = nullptr;
};

// The production bill of materials of a goods item, as the production module
// offers it to the goods windows: its window (unset while the module is not
// part of the program) and the categories that are products (comma list;
// empty: any).
struct TProductionSpecification {
    std::function<void(int IdLabel)> Show;
    std::string ProductCategories;
};
TProductionSpecification& ProductionSpecification();
