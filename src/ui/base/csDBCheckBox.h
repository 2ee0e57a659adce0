#pragma once

// A data-aware check box that stores "1" and "0" in text and integer
// fields (a Boolean field keeps the box's own True/False). The stored
// values are chosen again whenever the link becomes active or the data
// changes, so the box follows a dataset that is reopened with other fields.

#include "platform/ui/DataControls.h"

#include <string>

class TcsDBCheckBox : public qx::ui::DBCheckBox {
public:
    explicit TcsDBCheckBox(qx::ui::Component* owner = nullptr);
    ~TcsDBCheckBox() override;
    std::string className() const override { return "TcsDBCheckBox"; }

    // The field and source; the cs twins are the same values (form files set both).
    void SetDataField(std::string Name);
    void SetDataSource(qx::db::DataSource* Source);
    const std::string& csDataField() const { return dataField(); }
    void SetcsDataField(std::string Name) { SetDataField(std::move(Name)); }
    qx::db::DataSource* csDataSource() const { return dataSource(); }
    void SetcsDataSource(qx::db::DataSource* Source) { SetDataSource(Source); }

    bool Transparent = true;

    void UpdateValues();

private:
    // Runs before the box's own link, so the box shows the field with the right values.
    qx::ui::FieldDataLink valuesLink_;
};
