#pragma once

#include "platform/db/DataSource.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/StdControls.h"

#include <functional>
#include <string>

namespace qx::ui {

// The link of a data-aware control to one field of a data source: it tells
// the control when to show the field again (scrolling, changes of the record,
// open and close) and when to write its pending text (before Post, on exit).
class FieldDataLink : public db::DataLink {
public:
    const std::string& fieldName() const { return fieldName_; }
    void setFieldName(std::string name);
    db::Field* field() const;
    // The field can be written now or after Edit (active, not read-only).
    bool canModify() const;
    // Puts the dataset into Edit when needed; False when it cannot edit.
    bool edit();
    bool editing() const;
    bool modified() const { return modified_; }
    void setModified() { modified_ = true; }
    // Writes the control's pending value into the field (when modified).
    void updateRecord();
    // Shows the field's value again, dropping what was typed.
    void reset();

    std::function<void()> onDataChange, onEditingChange, onUpdateData, onActiveChange;

    void activeChanged() override;
    void dataSetChanged() override;
    void recordChanged(db::Field* field) override;
    void dataSetScrolled(int distance) override;
    void editingChanged() override;
    void updateData() override;

private:
    void dataChange();
    std::string fieldName_;
    bool modified_ = false;
    bool writing_ = false;
};

// A text control bound to a field: shows the field's edit text, puts the
// dataset into Edit on the first key and writes the text back on exit or
// before Post. An error while writing (a value the field refuses) keeps the
// focus in the control.
template <class Base>
class DBText : public Base {
public:
    explicit DBText(Component* owner = nullptr) : Base(owner) {
        link_.onDataChange = [this] { load(); };
        link_.onEditingChange = [this] { this->changed(Change::ReadOnly); };
        link_.onUpdateData = [this] { writeField(); };
        this->defineProperty("DataField", [this] { return Variant(link_.fieldName()); },
                             [this](const Variant& v) { setDataField(v.asString()); });
    }
    ~DBText() override { link_.setDataSource(nullptr); }

    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(db::DataSource* s) {
        link_.setDataSource(s);
        load();
    }
    const std::string& dataField() const { return link_.fieldName(); }
    void setDataField(std::string name) {
        link_.setFieldName(std::move(name));
        load();
    }
    db::Field* field() const { return link_.field(); }
    FieldDataLink& dataLink() { return link_; }

protected:
    // The first change a person makes puts the dataset into Edit; a field
    // that cannot be edited refuses it.
    bool startUserEdit() override { return Base::startUserEdit() && link_.edit(); }
    void userEdited() override {
        Base::userEdited();
        link_.setModified();
    }
    void doExit() override {
        link_.updateRecord();
        Base::doExit();
    }
    void defaultKeyDown(KeyCode& key, ShiftState shift) override {
        if (key == vk::Escape && shift::keys(shift) == shift::None && link_.modified()) {
            link_.reset();
            key = 0;
            return;
        }
        Base::defaultKeyDown(key, shift);
    }

    virtual void load() {
        db::Field* f = link_.field();
        this->setText(f ? f->text() : std::string());
        this->setModified(false);
    }
    virtual void writeField() {
        if (db::Field* f = link_.field()) f->setAsString(this->text());
    }

    FieldDataLink link_;
};

class DBEdit : public DBText<Edit> {
public:
    using DBText<Edit>::DBText;
    std::string className() const override { return "TDBEdit"; }
};

class DBMemo : public DBText<Memo> {
public:
    using DBText<Memo>::DBText;
    std::string className() const override { return "TDBMemo"; }
};

class DBMaskEdit : public DBText<MaskEdit> {
public:
    using DBText<MaskEdit>::DBText;
    std::string className() const override { return "TDBMaskEdit"; }
};

// A number edit bound to a numeric field; the text is the value with the
// edit's decimals, an empty text writes NULL.
class DBNumberEdit : public DBText<NumberEdit> {
public:
    using DBText<NumberEdit>::DBText;
    std::string className() const override { return "TDBNumberEdit"; }

protected:
    void load() override;
    void writeField() override;
};

class DBDateTimeEdit : public DBText<DateTimeEdit> {
public:
    using DBText<DateTimeEdit>::DBText;
    std::string className() const override { return "TDBDateTimeEdit"; }
};

// A check box bound to a field: Boolean fields directly, other fields by
// the texts ValueChecked and ValueUnchecked.
class DBCheckBox : public CheckBox {
public:
    explicit DBCheckBox(Component* owner = nullptr);
    ~DBCheckBox() override;
    std::string className() const override { return "TDBCheckBox"; }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(db::DataSource* s);
    const std::string& dataField() const { return link_.fieldName(); }
    void setDataField(std::string name);
    std::string valueChecked = "True", valueUnchecked = "False";
    void toggle() override;

private:
    void load();
    FieldDataLink link_;
    bool loading_ = false;
};

// A picture bound to a blob field that holds a picture file: it shows the
// field's picture; loading a file (Insert, a double click, "Загрузить из
// файла...") or clearing it (Delete, "Очистить") writes the field at once,
// putting the dataset into Edit first.
class DBImage : public Image {
public:
    explicit DBImage(Component* owner = nullptr);
    ~DBImage() override;
    std::string className() const override { return "TDBImage"; }
    QX_ANCESTRY(DBImage, Image)
    bool canHaveFocus() const override { return true; }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(db::DataSource* s);
    const std::string& dataField() const { return link_.fieldName(); }
    void setDataField(std::string name);
    FieldDataLink& dataLink() { return link_; }

    // Writes the bytes of a picture file into the field; False when the
    // field cannot be edited.
    bool loadPicture(const std::string& bytes);
    // Asks for a picture file and loads it; False when none was loaded.
    bool openPictureFile();
    // Clears the field.
    bool clearField();

protected:
    void defaultKeyDown(KeyCode& key, ShiftState shift) override;
    void defaultDblClick() override;

private:
    void load();
    FieldDataLink link_;
};

// A combo box whose text is a text field.
class DBComboBox : public ComboBox {
public:
    explicit DBComboBox(Component* owner = nullptr);
    ~DBComboBox() override;
    std::string className() const override { return "TDBComboBox"; }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(db::DataSource* s);
    const std::string& dataField() const { return link_.fieldName(); }
    void setDataField(std::string name);

protected:
    void change() override;
    void doExit() override;

private:
    void load();
    FieldDataLink link_;
    bool loading_ = false;
};

// A lookup combo: the list comes from ListSource (KeyField and ListField of
// its dataset); KeyValue is the chosen key, and, when DataSource and
// DataField are set, the key is written to that field.
class DBLookupComboBox : public LookupComboBox {
public:
    explicit DBLookupComboBox(Component* owner = nullptr);
    ~DBLookupComboBox() override;
    std::string className() const override { return "TDBLookupComboBox"; }
    db::DataSource* dataSource() const { return link_.dataSource(); }
    void setDataSource(db::DataSource* s);
    const std::string& dataField() const { return link_.fieldName(); }
    void setDataField(std::string name);
    db::DataSource* listSource() const { return listLink_.dataSource(); }
    void setListSource(db::DataSource* s);
    // Reads the list again from the list dataset.
    void loadList();

protected:
    void change() override;

private:
    class ListLink : public db::DataLink {
    public:
        explicit ListLink(DBLookupComboBox* c) : combo_(c) {}
        void activeChanged() override { combo_->loadList(); }
        void dataSetChanged() override { combo_->loadList(); }

    private:
        DBLookupComboBox* combo_;
    };
    void load();
    FieldDataLink link_;
    ListLink listLink_{this};
    bool loading_ = false;
};

} // namespace qx::ui
