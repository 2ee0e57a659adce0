/*
 * Binds a drop-down list on a report dialog to the dataset of another report object and exchanges
 * the key of the chosen row as the property Text. The list source is kept twice, as a live pointer
 * in the combo box and as the name last given, because a name can arrive before the object it
 * refers to exists. Load applies the name at once and AfterLoad applies it again when the page is
 * complete. The key field and the list field are held by the combo box alone.
 */
#include "reports/objects/frDBLookupControl.h"

#include <pugixml.hpp>

#include "core/report/Report.h"
#include "platform/db/DataSource.h"
#include "platform/os/TextCase.h"
#include "reports/objects/frBDEDataset.h"
#include "ui/base/EditCtrl.h"

using namespace qx::report;

namespace qx::reports {

TfrDBLookupControl::TfrDBLookupControl() {
    AttachControl(std::make_unique<TcsLookupCombobox>());
    SetBounds(0, 0, 145, 21);
}

// The combo box points at a source held by another report object, so the link is cut while the
// control still exists.
TfrDBLookupControl::~TfrDBLookupControl() {
    if (Control()) combo().setListSource(nullptr);
}

TcsLookupCombobox& TfrDBLookupControl::combo() const { return static_cast<TcsLookupCombobox&>(*Control()); }

qx::db::DataSet* TfrDBLookupControl::ListDataSet() const {
    return combo().listSource() ? combo().listSource()->dataSet() : nullptr;
}

std::string TfrDBLookupControl::ListSource() const {
    qx::db::DataSet* data = ListDataSet();
    if (!data) return {};
    // The dataset is traced back to the object that holds it, so a renamed object is reported by
    // its present name and not by the one stored at assignment. The dataset's own name is the
    // fallback when no object matches.
    if (TfrReport* report = Report())
        for (int i = 0; i < report->PageCount(); ++i)
            for (const auto& o : report->Page(i).Objects())
                if (auto* d = dynamic_cast<TfrBDEDataset*>(o.get()); d && d->Data() == data) return o->Name;
    return data->name();
}

void TfrDBLookupControl::SetListSource(std::string_view name) {
    // The name is stored even if no object answers to it, since AfterLoad retries it and Save
    // falls back on it.
    listSourceName_ = std::string(name);
    TfrBDEDataset* object = FindDataObject(Report(), name);
    combo().setListSource(object && object->Data() ? &object->Source() : nullptr);
}

std::vector<std::string> TfrDBLookupControl::ListFieldNames() const {
    qx::db::DataSet* data = ListDataSet();
    return data ? data->fieldNames() : std::vector<std::string>{};
}

bool TfrDBLookupControl::GetProperty(std::string_view name, Variant& value) const {
    const std::string n = qx::os::upperLatin(name);
    // The key of the chosen row, not the text shown (nor the object's memo).
    if (n == "TEXT") {
        value = combo().KeyValue();
        return true;
    }
    // The base class answers first for every name but Text, while SetProperty tests this control's
    // own names before it asks the base.
    if (TfrStdControl::GetProperty(name, value)) return true;
    if (n == "KEYFIELD") value = Variant(combo().keyField());
    else if (n == "LISTFIELD") value = Variant(combo().listField());
    else if (n == "LISTSOURCE") value = Variant(ListSource());
    else return false;
    return true;
}

bool TfrDBLookupControl::SetProperty(std::string_view name, const Variant& value) {
    const std::string n = qx::os::upperLatin(name);
    if (n == "KEYFIELD") {
        combo().setKeyField(value.toString());
        combo().loadList();
    } else if (n == "LISTFIELD") {
        combo().setListField(value.toString());
        combo().loadList();
    } else if (n == "LISTSOURCE") {
        SetListSource(value.toString());
    } else if (n == "TEXT") {
        combo().SetKeyValue(value);
    } else {
        return TfrStdControl::SetProperty(name, value);
    }
    return true;
}

void TfrDBLookupControl::Save(pugi::xml_node& node) const {
    TfrStdControl::Save(node);
    // A name that found no object is still written: a control given "qPartners" on a report
    // without that object saves listSource="qPartners".
    const std::string source = ListSource().empty() ? listSourceName_ : ListSource();
    if (!source.empty()) node.append_attribute("listSource") = source.c_str();
    if (!combo().keyField().empty()) node.append_attribute("keyField") = combo().keyField().c_str();
    if (!combo().listField().empty()) node.append_attribute("listField") = combo().listField().c_str();
}

void TfrDBLookupControl::Load(const pugi::xml_node& node) {
    TfrStdControl::Load(node);
    SetListSource(node.attribute("listSource").as_string());
    combo().setKeyField(node.attribute("keyField").as_string());
    combo().setListField(node.attribute("listField").as_string());
    // The list is read once, after the source and both fields are in place.
    combo().loadList();
}

void TfrDBLookupControl::AfterLoad() {
    // The list's dataset may stand after the control on the page.
    SetListSource(listSourceName_);
    combo().loadList();
    TfrStdControl::AfterLoad();
}

void TfrDBLookupControl::DesignProperties(std::vector<TfrPropertyInfo>& list) const {
    TfrStdControl::DesignProperties(list);
    auto choices = [](const char* name, const std::vector<std::string>& values) {
        // Each choice pairs a text with its position, so the fields ID and NAME become ("ID", 0)
        // and ("NAME", 1). Without a list source both field lists are empty.
        TfrPropertyInfo p{name, frdtEnum, {}, {}};
        for (size_t i = 0; i < values.size(); ++i) p.Choices.emplace_back(values[i], static_cast<int>(i));
        return p;
    };
    const std::vector<std::string> fields = ListFieldNames();
    list.push_back(choices("KeyField", fields));
    list.push_back(choices("ListField", fields));
    list.push_back(choices("ListSource", TfrBDEDataset::DatasetNames(Report(), nullptr)));
    list.push_back({"Text", frdtNone, {}, {}});
}

} // namespace qx::reports
