/*
 * Binds controls to a dataset field in both directions. Link notices run a control's load, which
 * shows the field; a user's change first passes link_.edit, which may put the dataset into Edit,
 * and then reaches the field. Text edits stay pending in modified_ until updateRecord, while the
 * check box, combo boxes and image write at once. The writing_ flag and the combo boxes' loading_
 * flags stop a write from reloading its own control and a reload from being written back as a
 * user's change.
 */
#include "platform/ui/DataControls.h"

#include "platform/image/Picture.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menus.h"

#include <cmath>
#include <cstdio>

namespace qx::ui {

// --- FieldDataLink -----------------------------------------------------------

void FieldDataLink::setFieldName(std::string name) {
    fieldName_ = std::move(name);
    // A pending edit belonged to the former field, so it is dropped rather than written to the new
    // one.
    modified_ = false;
}

db::Field* FieldDataLink::field() const {
    if (!active() || fieldName_.empty()) return nullptr;
    return dataSet()->findField(fieldName_);
}

bool FieldDataLink::canModify() const {
    db::Field* f = field();
    return f && !f->readOnly() && f->kind() != db::FieldKind::Calculated && dataSet()->canModify();
}

bool FieldDataLink::editing() const { return active() && dataSet()->editing(); }

bool FieldDataLink::edit() {
    // Tested even when the dataset is already editing, so a read-only field refuses while its
    // neighbours are being changed.
    if (!canModify()) return false;
    if (dataSet()->editing()) return true;
    return dataSource()->edit();
}

void FieldDataLink::updateRecord() {
    if (!modified_ || writing_) return;
    // With no field left to take it, the pending change is discarded.
    if (!field()) {
        modified_ = false;
        return;
    }
    // Setting the field can notify this same link; dataChange ignores that while writing_ is set,
    // or the control would be reloaded in the middle of its write.
    writing_ = true;
    try {
        if (onUpdateData) onUpdateData();
    } catch (...) {
        // modified_ stays true after a throw, so the refused value remains pending and the next
        // updateRecord tries again.
        writing_ = false;
        throw;
    }
    writing_ = false;
    modified_ = false;
}

void FieldDataLink::reset() {
    modified_ = false;
    dataChange();
}

void FieldDataLink::dataChange() {
    if (writing_) return;
    modified_ = false;
    if (onDataChange) onDataChange();
}

void FieldDataLink::activeChanged() {
    if (onActiveChange) onActiveChange();
    dataChange();
}

void FieldDataLink::dataSetChanged() { dataChange(); }

void FieldDataLink::recordChanged(db::Field* f) {
    // A null field stands for the whole record; otherwise only a change of this link's own field
    // matters.
    if (!f || sameName(f->name(), fieldName_)) dataChange();
}

void FieldDataLink::dataSetScrolled(int) { dataChange(); }

void FieldDataLink::editingChanged() {
    if (onEditingChange) onEditingChange();
}

void FieldDataLink::updateData() { updateRecord(); }

// --- DBNumberEdit ------------------------------------------------------------

void DBNumberEdit::load() {
    db::Field* f = link_.field();
    // Currency goes through the scaled pair here and in writeField, without passing through
    // asFloat.
    if (!f || f->isNull()) setText("");
    else if (f->type() == db::FieldType::Currency) setValueScaled4(f->asCurrency());
    else setValue(f->asFloat());
    setModified(false);
}

void DBNumberEdit::writeField() {
    db::Field* f = link_.field();
    if (!f) return;
    // Integer fields take the nearest whole number, halves away from zero: 2.5 becomes 3 and -2.5
    // becomes -3.
    if (!value()) f->clear();
    else if (f->type() == db::FieldType::Currency) f->setAsCurrency(valueScaled4());
    else if (db::isIntegerType(f->type())) f->setAsInteger(int64_t(std::llround(*value())));
    else f->setAsFloat(*value());
}

// --- DBCheckBox --------------------------------------------------------------

DBCheckBox::DBCheckBox(Component* owner) : CheckBox(owner) {
    link_.onDataChange = [this] { load(); };
}

DBCheckBox::~DBCheckBox() { link_.setDataSource(nullptr); }

void DBCheckBox::setDataSource(db::DataSource* s) {
    link_.setDataSource(s);
    load();
}

void DBCheckBox::setDataField(std::string name) {
    link_.setFieldName(std::move(name));
    load();
}

void DBCheckBox::load() {
    loading_ = true;
    db::Field* f = link_.field();
    CheckState s = CheckState::Unchecked;
    if (f && f->isNull()) s = allowGrayed() ? CheckState::Grayed : CheckState::Unchecked;
    else if (f && f->type() == db::FieldType::Boolean) s = f->asBoolean() ? CheckState::Checked : CheckState::Unchecked;
    else if (f) s = sameName(f->asString(), valueChecked) ? CheckState::Checked : CheckState::Unchecked;
    // Showing the field is no click.
    auto saved = std::move(OnClick);
    OnClick = nullptr;
    setState(s);
    OnClick = std::move(saved);
    loading_ = false;
}

void DBCheckBox::toggle() {
    if (readOnly() || !link_.edit()) return;
    db::Field* f = link_.field();
    if (!f) {
        CheckBox::toggle();
        return;
    }
    // Both states are fixed before the write, since the write may reload the box and change
    // state(). With grayed allowed the cycle is unchecked, checked, grayed, unchecked; without it,
    // checked goes straight to unchecked.
    const CheckState now = state();
    const CheckState next = now == CheckState::Unchecked                      ? CheckState::Checked
                            : now == CheckState::Checked && allowGrayed() ? CheckState::Grayed
                                                                              : CheckState::Unchecked;
    // The field takes the new value before the click handlers run: they
    // read the record, not the box.
    const bool on = next == CheckState::Checked;
    if (f->type() == db::FieldType::Boolean) f->setAsBoolean(on);
    else f->setAsString(on ? valueChecked : valueUnchecked);
    // Showing the written field may have set the box already, silently.
    if (state() != next) setState(next);
    else click();
}

// --- DBComboBox --------------------------------------------------------------

DBComboBox::DBComboBox(Component* owner) : ComboBox(owner) {
    link_.onDataChange = [this] { load(); };
    link_.onUpdateData = [this] {
        if (db::Field* f = link_.field()) f->setAsString(text());
    };
}

DBComboBox::~DBComboBox() { link_.setDataSource(nullptr); }

void DBComboBox::setDataSource(db::DataSource* s) {
    link_.setDataSource(s);
    load();
}

void DBComboBox::setDataField(std::string name) {
    link_.setFieldName(std::move(name));
    load();
}

void DBComboBox::load() {
    loading_ = true;
    db::Field* f = link_.field();
    std::string t = f ? f->text() : std::string();
    int i = indexOf(t);
    setItemIndex(i);
    // A value outside the list gives index -1 and is shown as plain text, set after the index so
    // that it has the last word.
    if (i < 0) Control::setText(t);
    loading_ = false;
}

void DBComboBox::change() {
    if (!loading_) {
        if (link_.edit()) {
            link_.setModified();
            link_.updateRecord();
        } else {
            // Refused: the field's text comes back and the base change is not run.
            load();
            return;
        }
    }
    ComboBox::change();
}

void DBComboBox::doExit() {
    link_.updateRecord();
    ComboBox::doExit();
}

// --- DBLookupComboBox --------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(Component* owner) : LookupComboBox(owner) {
    link_.onDataChange = [this] { load(); };
}

DBLookupComboBox::~DBLookupComboBox() {
    link_.setDataSource(nullptr);
    listLink_.setDataSource(nullptr);
}

void DBLookupComboBox::setDataSource(db::DataSource* s) {
    link_.setDataSource(s);
    load();
}

void DBLookupComboBox::setDataField(std::string name) {
    link_.setFieldName(std::move(name));
    load();
}

void DBLookupComboBox::setListSource(db::DataSource* s) {
    listLink_.setDataSource(s);
    loadList();
}

void DBLookupComboBox::loadList() {
    // Kept aside because replacing the list may lose the selection.
    Variant key = keyValue();
    std::vector<std::string> captions;
    std::vector<Variant> keys;
    db::DataSet* ds = listLink_.dataSet();
    if (listLink_.active()) {
        int kf = ds->fieldIndex(keyField());
        int lf = ds->fieldIndex(listField());
        if (kf >= 0 && lf >= 0) {
            // Rows are fetched before counting, so the list is not cut to those already loaded.
            ds->fetchAllRows();
            for (int r = 0, n = ds->displayRowCount(); r < n; ++r) {
                keys.push_back(ds->displayValue(r, kf));
                captions.push_back(ds->displayText(r, lf));
            }
        }
    }
    loading_ = true;
    setList(std::move(captions), std::move(keys));
    setKeyValue(key);
    loading_ = false;
    // A bound field has the final say over the restored key.
    load();
}

void DBLookupComboBox::load() {
    db::Field* f = link_.field();
    // Without a field the chosen key stays, so the combo also works unbound.
    if (!f) return;
    loading_ = true;
    setKeyValue(f->value());
    loading_ = false;
}

void DBLookupComboBox::change() {
    // An unbound combo, or a key set by load or loadList, skips the write and goes straight to the
    // base change.
    if (!loading_ && link_.field()) {
        if (!link_.edit()) {
            load();
            return;
        }
        Variant k = keyValue();
        if (k.isEmpty()) link_.field()->clear();
        else link_.field()->setValue(qx::db::storedValue(k));
    }
    LookupComboBox::change();
}

} // namespace qx::ui

// --- DBImage -------------------------------------------------------------------

namespace qx::ui {

DBImage::DBImage(Component* owner) : Image(owner) {
    setCenter(true);
    link_.onDataChange = [this] { load(); };
    auto* menu = make<PopupMenu>("popPicture");
    menu->add("Загрузить из файла...")->OnClick = [this](Component*) { openPictureFile(); };
    menu->add("Очистить")->OnClick = [this](Component*) { clearField(); };
    setPopupMenu(menu);
}

DBImage::~DBImage() { link_.setDataSource(nullptr); }

void DBImage::setDataSource(db::DataSource* s) {
    link_.setDataSource(s);
    load();
}

void DBImage::setDataField(std::string name) {
    link_.setFieldName(std::move(name));
    load();
}

void DBImage::load() {
    db::Field* f = link_.field();
    setPictureData(f && !f->isNull() ? f->asBlob() : std::string());
}

bool DBImage::loadPicture(const std::string& bytes) {
    db::Field* f = link_.field();
    if (!f || !link_.edit()) return false;
    // The image is not touched here; the link's data-change callback shows the new bytes.
    f->setAsBlob(bytes);
    return true;
}

bool DBImage::clearField() {
    db::Field* f = link_.field();
    if (!f || !link_.edit()) return false;
    f->clear();
    return true;
}

bool DBImage::openPictureFile() {
    // Checked before the dialog, so no file is asked for that could not be stored. Edit starts
    // only in loadPicture, so a cancelled dialog leaves the dataset's state alone.
    if (!link_.canModify()) return false;
    FileDialogRequest r;
    r.title = "Картинка";
    r.filter = "Картинки|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.tif;*.tiff|Все файлы|*.*";
    if (!runFileDialog(r)) return false;
    return loadPicture(qx::image::readFileBytes(r.fileName));
}

// Only the bare keys are taken, and they count as handled even when the field refuses the change;
// with a modifier they go to the base.
void DBImage::defaultKeyDown(KeyCode& key, ShiftState shift) {
    if (shift::keys(shift) == shift::None && key == vk::Insert) {
        key = 0;
        openPictureFile();
    } else if (shift::keys(shift) == shift::None && key == vk::Delete) {
        key = 0;
        clearField();
    } else {
        Image::defaultKeyDown(key, shift);
    }
}

void DBImage::defaultDblClick() { openPictureFile(); }

} // namespace qx::ui
