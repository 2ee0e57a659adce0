#pragma once

// A dialog control that lets the user of a report dialog pick one row of a
// data object of the report by its shown text (ListField) while the report
// works with the row's key (KeyField): Text is the key of the chosen row.
//
//   auto* c = page.Add<qx::reports::TfrDBLookupControl>("cbPartner");
//   c->SetProperty("ListSource", Variant("qPartners"));
//   c->SetProperty("KeyField", Variant("ID"));
//   c->SetProperty("ListField", Variant("NAME"));
//   // "[cbPartner.Text]" is the chosen row's ID

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reports/objects/StdControl.h"

class TcsLookupCombobox;

namespace qx::db {
class DataSet;
}

namespace qx::reports {

class TfrDBLookupControl : public TfrStdControl {
public:
    TfrDBLookupControl();
    ~TfrDBLookupControl() override;
    std::string ClassName() const override { return "TfrDBLookupControl"; }
    std::string NameBase() const override { return "DBLookupComboBox"; }
    std::unique_ptr<qx::report::TfrView> Clone() const override { return CloneAs<TfrDBLookupControl>(); }
    TcsLookupCombobox& combo() const;

    // The dataset of the list source, or nullptr.
    qx::db::DataSet* ListDataSet() const;
    // "" when there is none.
    std::string ListSource() const;
    // A name that finds no data object of the report leaves no list source.
    void SetListSource(std::string_view name);
    // The field names of the list source's dataset, in field order.
    std::vector<std::string> ListFieldNames() const;

    bool GetProperty(std::string_view name, Variant& value) const override;
    bool SetProperty(std::string_view name, const Variant& value) override;
    void Save(pugi::xml_node& node) const override;
    void Load(const pugi::xml_node& node) override;
    void AfterLoad() override;
    void DesignProperties(std::vector<qx::report::TfrPropertyInfo>& list) const override;

private:
    // The name last given, applied again once every object exists.
    std::string listSourceName_;
};

} // namespace qx::reports
