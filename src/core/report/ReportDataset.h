#pragma once

// The datasets a report walks: a report dataset gives records one after the
// other and the values of their fields. TfrDBDataSet runs over any dataset of
// the program (server queries and local tables alike); TfrUserDataset gives
// a number of empty records for bands that draw no fields.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data/Variant.h"

namespace qx::db {
class DataSet;
}

namespace qx::report {

class TfrDataset {
public:
    explicit TfrDataset(std::string name = {}) : Name(std::move(name)) {}
    virtual ~TfrDataset() = default;

    std::string Name;

    // Opens when needed and moves to the first record.
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool Eof() const = 0;
    virtual int RecNo() const = 0;
    // The value of a field of the current record; false when there is no such field.
    virtual bool FieldValue(const std::string& field, Variant& value) const = 0;
    virtual std::vector<std::string> FieldNames() const { return {}; }
    // A field by position, for callers that look the name up once: -1 when
    // there is no such field; the position stays valid while the dataset is open.
    virtual int FieldIndex(const std::string& field) const {
        (void)field;
        return -1;
    }
    virtual bool FieldValueAt(int index, Variant& value) const {
        (void)index;
        (void)value;
        return false;
    }
    // The value of a field by position where it lies, for a caller that only
    // reads it before the dataset moves or reads more; nullptr when the
    // dataset cannot give it so (FieldValueAt copies it out).
    virtual const Variant* FieldAt(int index) const {
        (void)index;
        return nullptr;
    }
    // The text of a field by position where it lies, under the same terms:
    // false when the value is no text the dataset holds as such.
    virtual bool FieldTextAt(int index, std::string_view& text) const {
        (void)index;
        (void)text;
        return false;
    }
    // The dataset of the program behind it (scripts reach its methods), or nullptr.
    virtual qx::db::DataSet* DataSet() const { return nullptr; }
    // Called before the dataset is walked for a band, with the report's values
    // of its parameters (name, expression) evaluated.
    virtual void SetParams(const std::vector<std::pair<std::string, Variant>>& values) { (void)values; }

    // Parameters taken from expressions (a master's field: "[Master.Id]" or
    // "Master.Id") before each walk.
    std::vector<std::pair<std::string, std::string>> ParamExpressions;
};

// A report object of a page that holds a dataset of the program (the query
// objects a template places on its pages): report functions that take an
// object's data by the object's name reach the dataset through here.
class TfrDataComponent {
public:
    virtual ~TfrDataComponent() = default;
    // The dataset, or nullptr while the object has none.
    virtual qx::db::DataSet* ComponentDataSet() const = 0;
    // The report dataset the object feeds bands and expressions through,
    // found under the object's name and its own; nullptr when it has none.
    virtual TfrDataset* ReportDataSet() const { return nullptr; }
};

class TfrDBDataSet : public TfrDataset {
public:
    TfrDBDataSet(std::string name, qx::db::DataSet* dataSet) : TfrDataset(std::move(name)), data_(dataSet) {}
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() const override;
    int RecNo() const override;
    bool FieldValue(const std::string& field, Variant& value) const override;
    std::vector<std::string> FieldNames() const override;
    int FieldIndex(const std::string& field) const override;
    bool FieldValueAt(int index, Variant& value) const override;
    const Variant* FieldAt(int index) const override;
    bool FieldTextAt(int index, std::string_view& text) const override;
    qx::db::DataSet* DataSet() const override { return data_; }
    // Parameters go to a dataset with a statement (its Params) and it reads again.
    void SetParams(const std::vector<std::pair<std::string, Variant>>& values) override;

private:
    qx::db::DataSet* data_;
};

// A fixed number of records (RangeEndCount), or records until OnCheckEof says so.
class TfrUserDataset : public TfrDataset {
public:
    using TfrDataset::TfrDataset;
    int RangeEndCount = 1;
    std::function<bool(int recNo)> OnCheckEof;
    void First() override { rec_ = 1; }
    void Next() override { ++rec_; }
    void Prior() override {
        if (rec_ > 1) --rec_;
    }
    bool Eof() const override { return OnCheckEof ? OnCheckEof(rec_) : rec_ > RangeEndCount; }
    int RecNo() const override { return rec_; }
    bool FieldValue(const std::string&, Variant&) const override { return false; }

private:
    int rec_ = 1;
};

} // namespace qx::report
