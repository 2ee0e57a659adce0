/*
 * Relays dataset events to the links of the controls that show the data. Source and dataset, like
 * link and source, know each other from two sides: a pointer in one object and an entry in the
 * other's list. setDataSet() and setDataSource() therefore change both sides before they announce
 * the switch. Events enter through notify(), which a disabled source stops, and leave through
 * deliver(), first to the source's own hooks and then to its links.
 */
#include "platform/db/DataSource.h"

#include <algorithm>

namespace qx::db {

DataSource::DataSource(DataSet* dataSet) { setDataSet(dataSet); }

DataSource::~DataSource() {
    try {
        setDataSet(nullptr);
    } catch (...) {
        // A destructor cannot raise.
    }
    const std::vector<DataLink*> links = std::move(links_);
    links_.clear();
    // All back pointers are cleared before the first callback, so a link that attaches elsewhere
    // from sourceDestroyed() does not reach back into this source.
    for (DataLink* l : links) l->source_ = nullptr;
    for (DataLink* l : links) {
        try {
            l->sourceDestroyed();
        } catch (...) {
            // The source is going away: a link that cannot be told is freed with its control.
        }
    }
}

void DataSource::setDataSet(DataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) {
        auto& v = dataSet_->dataSources_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->dataSources_.push_back(this);
    notify(kLinkActive, nullptr, 0);
}

void DataSource::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    // notify() would drop this event when turning off, as enabled_ is already false here.
    deliver(kLinkActive, nullptr, 0);  // the links hear it either way
}

bool DataSource::edit() {
    if (!dataSet_ || !dataSet_->active()) return false;
    // A dataset that is already editing counts as success even with autoEdit off.
    if (dataSet_->editing()) return true;
    if (!autoEdit_) return false;
    dataSet_->edit();
    return dataSet_->editing();
}

DataSetState DataSource::state() const {
    return dataSet_ && enabled_ ? dataSet_->state() : DataSetState::Inactive;
}

void DataSource::notify(int kind, Field* field, int distance) {
    if (enabled_) deliver(kind, field, distance);
}

void DataSource::deliver(int kind, Field* field, int distance) {
    switch (kind) {
        case kLinkActive:
        case kLinkEditing:
            if (onStateChange) onStateChange(*this);
            break;
        case kLinkDataSet:
        case kLinkScrolled:
            if (onDataChange) onDataChange(*this, nullptr);
            break;
        case kLinkRecord:
            if (onDataChange) onDataChange(*this, field);
            break;
        default:
            break;
    }
    // Handlers may attach or detach links, so the loop walks a copy. If A's handler deletes B,
    // ~DataLink has taken B out of links_, and the lookup skips B before its pointer is followed;
    // C is still told.
    for (DataLink* l : std::vector<DataLink*>(links_)) {
        if (std::find(links_.begin(), links_.end(), l) == links_.end()) continue;  // detached meanwhile
        switch (kind) {
            case kLinkActive: l->activeChanged(); break;
            case kLinkDataSet: l->dataSetChanged(); break;
            case kLinkRecord: l->recordChanged(field); break;
            case kLinkScrolled: l->dataSetScrolled(distance); break;
            case kLinkEditing: l->editingChanged(); break;
            case kLinkUpdateData: l->updateData(); break;
            default: break;
        }
    }
}

// The activeChanged() called from here is the empty base version, since the derived part is
// already gone.
DataLink::~DataLink() { setDataSource(nullptr); }

void DataLink::setDataSource(DataSource* source) {
    if (source == source_) return;
    if (source_) {
        auto& v = source_->links_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    source_ = source;
    if (source_) source_->links_.push_back(this);
    activeChanged();
}

bool DataLink::active() const {
    return source_ && source_->enabled() && source_->dataSet() && source_->dataSet()->active();
}

Field* DataLink::field(std::string_view name) const {
    DataSet* ds = dataSet();
    return ds && ds->active() ? ds->findField(name) : nullptr;
}

} // namespace qx::db
