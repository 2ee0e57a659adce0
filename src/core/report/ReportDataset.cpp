#include "core/report/ReportDataset.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Value.h"

namespace qx::report {

void TfrDBDataSet::First() {
    if (!data_) return;
    if (!data_->active()) data_->open();
    data_->first();
}

void TfrDBDataSet::Next() {
    if (data_) data_->next();
}

void TfrDBDataSet::Prior() {
    if (data_) data_->prior();
}

bool TfrDBDataSet::Eof() const { return !data_ || !data_->active() || data_->eof() || data_->isEmpty(); }

int TfrDBDataSet::RecNo() const { return data_ && data_->active() ? data_->recNo() : 0; }

bool TfrDBDataSet::FieldValue(const std::string& field, Variant& value) const {
    if (!data_ || !data_->active()) return false;
    qx::db::Field* f = data_->findField(field);
    if (!f) return false;
    value = f->value();
    return true;
}

int TfrDBDataSet::FieldIndex(const std::string& field) const {
    return data_ && data_->active() ? data_->fieldIndex(field) : -1;
}

bool TfrDBDataSet::FieldValueAt(int index, Variant& value) const {
    if (!data_ || !data_->active() || index < 0 || index >= data_->fieldCount()) return false;
    // Read in place: a report reads each field of each row, often more than once.
    value = data_->currentValue(index);
    return true;
}

const Variant* TfrDBDataSet::FieldAt(int index) const {
    if (!data_ || !data_->active() || index < 0 || index >= data_->fieldCount()) return nullptr;
    return &data_->currentValue(index);
}

bool TfrDBDataSet::FieldTextAt(int index, std::string_view& text) const {
    if (!data_ || !data_->active() || index < 0 || index >= data_->fieldCount()) return false;
    return data_->currentText(index, text);
}

std::vector<std::string> TfrDBDataSet::FieldNames() const { return data_ ? data_->fieldNames() : std::vector<std::string>{}; }

void TfrDBDataSet::SetParams(const std::vector<std::pair<std::string, Variant>>& values) {
    auto* client = dynamic_cast<qx::db::ClientDataSet*>(data_);
    if (!client || values.empty()) return;
    for (const auto& [name, v] : values) client->params().set(name, v);
    if (client->active()) client->close();
    client->open();
}

} // namespace qx::report
