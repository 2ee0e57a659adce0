/*
 * Keeps a second data link beside the check box's own one and uses it to pick the stored values
 * before the box is given the field. A new field, a new source, a change of the active state or of
 * the data runs UpdateValues, which goes by the field's type. The form properties DataField and
 * csDataField lead to the same setter.
 */
#include "ui/base/csDBCheckBox.h"

#include "platform/db/DataSet.h"
#include "core/data/AppExceptionHandler.h"

TcsDBCheckBox::TcsDBCheckBox(qx::ui::Component* owner) : DBCheckBox(owner) {
    valuesLink_.onActiveChange = [this] { UpdateValues(); };
    valuesLink_.onDataChange = [this] { UpdateValues(); };
    defineProperty("DataField", [this] { return qx::ui::Variant(dataField()); },
                   [this](const qx::ui::Variant& v) { SetDataField(v.asString()); });
    defineProperty("csDataField", [this] { return qx::ui::Variant(dataField()); },
                   [this](const qx::ui::Variant& v) { SetDataField(v.asString()); });
    defineProperty("ValueChecked", [this] { return qx::ui::Variant(valueChecked); },
                   [this](const qx::ui::Variant& v) { valueChecked = v.asString(); });
    defineProperty("ValueUnChecked", [this] { return qx::ui::Variant(valueUnchecked); },
                   [this](const qx::ui::Variant& v) { valueUnchecked = v.asString(); });
}

TcsDBCheckBox::~TcsDBCheckBox() { valuesLink_.setDataSource(nullptr); }

void TcsDBCheckBox::SetDataField(std::string Name) {
    valuesLink_.setFieldName(Name);
    UpdateValues();
    // The move has to come last, since valuesLink_ needs Name first.
    setDataField(std::move(Name));
}

void TcsDBCheckBox::SetDataSource(qx::db::DataSource* Source) {
    valuesLink_.setDataSource(Source);
    UpdateValues();
    setDataSource(Source);
}

void TcsDBCheckBox::UpdateValues() {
    try {
        qx::db::Field* f = valuesLink_.active() ? valuesLink_.field() : nullptr;
        if (!f) return;
        switch (f->type()) {
        case qx::db::FieldType::String:
        case qx::db::FieldType::SmallInt:
        case qx::db::FieldType::Integer:
            valueChecked = "1";
            valueUnchecked = "0";
            break;
        // Other types keep the values set through ValueChecked and ValueUnChecked.
        default:
            break;
        }
    } catch (...) {
        LogSwallowedError("the value of a check box");
    }
}
