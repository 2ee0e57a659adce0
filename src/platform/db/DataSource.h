#pragma once

#include "platform/db/DataSet.h"

#include <functional>
#include <vector>

namespace qx::db {

class DataLink;

// The switch between datasets and the controls that show them: grids and
// data-aware edits attach DataLinks to a DataSource, and code may point the
// source at another dataset (a list switching to its search query) without
// touching the controls. A source and its links detach themselves on
// destruction in any order.
class DataSource {
public:
    explicit DataSource(DataSet* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    DataSet* dataSet() const { return dataSet_; }
    void setDataSet(DataSet* dataSet);  // links hear activeChanged()

    // A disabled source passes no notifications (links see it as inactive).
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Controls call edit() when the user starts typing: puts a browsing
    // dataset into Edit when autoEdit is on. Returns whether it is editing.
    bool autoEdit() const { return autoEdit_; }
    void setAutoEdit(bool on) { autoEdit_ = on; }
    bool edit();

    DataSetState state() const;
    const std::vector<DataLink*>& links() const { return links_; }

    // Hooks of the source itself (forms use them to enable buttons and the like).
    std::function<void(DataSource&)> onStateChange;
    std::function<void(DataSource&, Field*)> onDataChange;  // field null: whole record or data set

private:
    friend class DataLink;
    friend class DataSet;
    void notify(int kind, Field* field, int distance);
    void deliver(int kind, Field* field, int distance);

    DataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    std::vector<DataLink*> links_;
};

// Observer of a data source. Override the notifications you need; all are
// no-ops by default. Notifications are not sent while the dataset's controls
// are disabled; the last enableControls() sends dataSetChanged().
class DataLink {
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    DataSet* dataSet() const { return source_ ? source_->dataSet() : nullptr; }
    // The source is enabled and its dataset is open.
    bool active() const;
    // Convenience for edits: the field named, or nullptr.
    Field* field(std::string_view name) const;

    // The dataset opened or closed, or the source switched datasets.
    virtual void activeChanged() {}
    // Many records may have changed: open, refresh, filter, sort, delete,
    // post of an insert, enableControls.
    virtual void dataSetChanged() {}
    // The current record's values changed; field is the one written, or null
    // for the whole record (post, cancel).
    virtual void recordChanged(Field* field) { (void)field; }
    // The current record moved by distance rows (0: unknown, e.g. a jump).
    virtual void dataSetScrolled(int distance) { (void)distance; }
    // The dataset entered or left Edit/Insert.
    virtual void editingChanged() {}
    // Before Post: controls write their pending text into their fields.
    virtual void updateData() {}
    // The source went away; dataSource() is already null.
    virtual void sourceDestroyed() {}

private:
    friend class DataSource;
    DataSource* source_ = nullptr;
};

} // namespace qx::db
