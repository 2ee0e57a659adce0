/*
 * Turns a typed code into a row of the host's table and shows that row's name beside it. Leaving
 * the code box, setting the text from code and picking from the list all end in the virtual
 * ApplyCode, which searches by index and reports through AfterUserSetCode. The lookup and the list
 * window share one table, so its index order and current row change as the panel works;
 * ButtonClick puts the code order back after the list closes. The second class adds a group value
 * in front of the code, in both the index and the search key. The host must set the table and the
 * field names before a lookup can find anything.
 */
#include "ui/grids/PanelCode.h"

#include "core/data/StrProc.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataGrid.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/WindowHelpers.h"
#include "ui/grids/FormSpr.h"
#include "ui/grids/csInsBDBGrid.h"

using namespace qx::ui;
namespace db = qx::db;

namespace {

// Control characters go as well as blanks; leading blanks stay. The cast keeps UTF-8 bytes above
// 127 from counting as negative and being cut off.
std::string trimRight(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return s.substr(0, n);
}

void openOrRefresh(db::DataSet& t) {
    if (t.active()) t.refresh();
    else t.open();
}

} // namespace

TPanelCode::TPanelCode(Component* owner) : Panel(owner) {
    setHeight(22);
    setBevelOuter(Bevel::None);
    setCaption(" ");
    codeEdit_ = add<TcsEdit>("CodeEdit");
    codeEdit_->setBounds(0, 1, 50, 20);
    codeEdit_->setMaxLength(6);
    // The call is virtual, so in a TPanelCode2 it runs that class's lookup.
    codeEdit_->OnExit = [this](Component*) { ApplyCode(); };
    codeEdit_->OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key == vk::F2 && shift::keys(shift) == shift::None) {
            listButton_->click();
            // A zero key marks the press as handled.
            key = 0;
        }
    };
    nameEdit_ = add<Edit>("NameEdit");
    nameEdit_->setBounds(51, 1, 100, 20);
    nameEdit_->setTabStop(false);
    nameEdit_->setReadOnly(true);
    nameEdit_->setText(" ");
    listButton_ = add<Button>("ListButton");
    listButton_->setBounds(0, 1, 22, 20);
    listButton_->setCaption("");
    // The pictures are loaded once for the whole program; a panel may come first.
    LoadCommonBitmaps();
    listButton_->setGlyph("CS_PANELCODE");
    listButton_->OnClick = [this](Component*) { ButtonClick(); };
    clearPanel_ = add<Panel>("ClearPanel");
    clearPanel_->setBounds(0, 3, 21, 19);
    clearPanel_->setBevelOuter(Bevel::None);
    clearButton_ = clearPanel_->add<Button>("ClearButton");
    clearButton_->setBounds(1, 0, 20, 19);
    clearButton_->setCaption("");
    clearButton_->setGlyph("CS_PANELCODECLEAR");
    clearButton_->setHint("Очистить поле ввода");
    clearButton_->OnClick = [this](Component*) { ClearValue(); };
    layOut();
}

void TPanelCode::SetCodeLength(int Value) {
    codeLength_ = Value;
    // Without a positive length the box keeps its present width, text and limit.
    if (Value <= 0) return;
    codeEdit_->setWidth(measureGridTextWidth(codeEdit_->displayFont(), std::string(size_t(Value), '0')) +
                        ScaleToScreen(8));
    // The length counts characters, not bytes, so Cyrillic text is not cut in the middle of a
    // letter. The shortened text is not looked up here.
    if (Utf8Length(codeEdit_->text()) > Value) codeEdit_->setText(SubStr(codeEdit_->text(), 1, Value));
    codeEdit_->setMaxLength(Value);
    layOut();
}

void TPanelCode::SetFieldCode(std::string Value) {
    fieldCode_ = std::move(Value);
    // layOut may have stretched the code box over the name's place. SetCodeLength gives it back
    // the width of the code, so that layOut can judge the room afresh; it returns early when no
    // length is set, hence the second layOut call.
    SetCodeLength(codeLength_);
    layOut();
}

void TPanelCode::SetFieldName(std::string Value) {
    fieldName_ = std::move(Value);
    SetCodeLength(codeLength_);
    layOut();
}

void TPanelCode::SetCodeText(std::string Value) {
    // SubStr counts from 1: with a length of 3, "12345" becomes "123".
    if (codeLength_ > 0 && Utf8Length(Value) > codeLength_) Value = SubStr(Value, 1, codeLength_);
    codeEdit_->setText(Value);
    ApplyCode();
}

void TPanelCode::resized() {
    Panel::resized();
    layOut();
}

void TPanelCode::layOut() {
    // Resizing can get here from the constructor. clearPanel_ is created after the other controls
    // placed here, so once it is set they all exist.
    if (!clearPanel_) return;  // still being built
    codeEdit_->setHint(hint());
    const int button = listButton_->width();
    if (codeEdit_->width() > width() - button - 1) codeEdit_->setWidth(std::max(0, width() - button - 1));
    const int room = width() - codeEdit_->width() - button - 1;
    const int clear = clearPanel_->width();
    // The name box is shown only if it has room and a field other than the code's. At width 200
    // with a code box of 50, a button of 22 and a clear panel of 21, room is 127 and the name box
    // gets 106.
    if (room >= 20 && !fieldName_.empty() && UpperCaseRus(fieldName_) != UpperCaseRus(fieldCode_)) {
        nameEdit_->setBounds(codeEdit_->width() + 1, 1, std::max(0, room - clear), nameEdit_->height());
    } else {
        // Otherwise the code box takes the free width, 155 in the same case, and the name box
        // shrinks to a strip at the clear panel's place.
        codeEdit_->setWidth(std::max(0, width() - button - clear - 2));
        nameEdit_->setBounds(width() - button - clear - 3, 1, clear + 2, nameEdit_->height());
    }
    listButton_->setLeft(std::max(0, width() - button - 1));
    clearPanel_->setLeft(std::max(0, listButton_->left() - clear - 2));
}

// Found may be true only while table_ is set and stands on the row, since the name is read from
// its current record.
void TPanelCode::showFound(bool Found) {
    nameEdit_->setEnabled(Found);
    if (Found) nameEdit_->setText(fieldName_.empty() ? "" : table_->fieldByName(fieldName_).asString());
    else nameEdit_->setText(NoValue);
}

void TPanelCode::ApplyCode() {
    bool found = false;
    try {
        if (table_) {
            openOrRefresh(*table_);
            // findKey compares with the index fields, so the table must be ordered by the code
            // first.
            if (UpperCaseRus(table_->indexFieldNames()) != UpperCaseRus(fieldCode_))
                table_->setIndexFieldNames(fieldCode_);
            const std::string code = trimRight(codeEdit_->text());
            // A blank code is never found, even if the table has a row with a blank code.
            found = table_->findKey({db::Value(code)}) && !code.empty();
        }
        showFound(found);
    } catch (const std::exception&) {
        showFound(false);
    }
    // The host is told after every lookup, whether it found a row, failed or had no table.
    if (AfterUserSetCode) AfterUserSetCode(this);
}

int TPanelCode::GetIdValue() {
    const std::string code = trimRight(codeEdit_->text());
    if (Trim(code).empty() || !table_) return 0;
    // If the current row already has this code, its key is taken without a refresh or a search.
    // Case and trailing blanks do not matter in this comparison.
    if (table_->active() && !table_->isEmpty() &&
        UpperCaseRus(trimRight(table_->fieldByName(fieldCode_).asString())) == UpperCaseRus(code))
        return int(table_->fieldByName(FieldId()).asInteger());
    openOrRefresh(*table_);
    if (UpperCaseRus(table_->indexFieldNames()) != UpperCaseRus(fieldCode_)) table_->setIndexFieldNames(fieldCode_);
    if (!table_->findKey({db::Value(code)})) return -1;
    return int(table_->fieldByName(FieldId()).asInteger());
}

void TPanelCode::ClearValue() {
    if (canFocus()) setFocus();
    SetCodeText("");
}

void TPanelCode::ButtonClick() {
    if (canFocus()) setFocus();
    // The window is created at the first click and used again later; the settings below are
    // repeated at each click because the host may have changed the fields or the table.
    if (!listForm_) {
        auto* list = new TFormSprList(this);
        list->Form->setCaption(caption());
        listForm_ = list;
        if (OnListFormCreated) OnListFormCreated(list);
    }
    TFormSprList* list = listForm_.get();
    list->SetDataSet(table_);
    list->SetCodeField(fieldCode_);
    list->SetCodeWidth(codeEdit_->width());
    list->ContextSearch->FieldName = fieldName_;
    if (BeforeButtonClick) BeforeButtonClick(this);
    try {
        ApplyCode();
        if (!table_) return;
        if (fieldCode_ != fieldName_) {
            list->SetNameField(fieldName_);
            table_->setIndexFieldNames(fieldName_);  // the list is ordered by name
        } else if (list->Grid->ColumnCount() > 1) {
            list->Grid->Columns(1)->free();
        }
        ListHook();
        // The search looks at the first index field: the typed code goes into
        // it only while the list is ordered by code, so that a list ordered by
        // name keeps standing on the typed code's row.
        if (UpperCaseRus(table_->indexFieldNames()) == UpperCaseRus(fieldCode_))
            list->PendingSearchText = codeEdit_->text();
        if (list->Execute() == mr::Ok) {
            codeEdit_->setText(table_->fieldByName(fieldCode_).asString());
            ApplyCode();
        }
    } catch (const std::exception&) {
    }
    list->PendingSearchText.clear();
    // After a cancel or an exception the table may still be in name order, which a search by code
    // cannot use.
    if (table_ && table_->active()) table_->setIndexFieldNames(fieldCode_);
}

// ---- TPanelCode2 ---------------------------------------------------------------------------------

TPanelCode2::TPanelCode2(Component* owner) : TPanelCode(owner) {}

void TPanelCode2::TableAfterOpen() {
    // Equal bounds leave just the rows whose first index field is Code1, so the index must begin
    // with the group field.
    if (table_) table_->setRange({db::Value(Code1)}, {db::Value(Code1)});
}

void TPanelCode2::SetIndex(const std::string& IndexFields) {
    // Every later open of the table sets the range again. The handler holds this panel's pointer,
    // so the table must not be opened once the panel is gone.
    table_->afterOpen = [this](db::DataSet&) { TableAfterOpen(); };
    db::Bookmark mark;
    if (!table_->active()) table_->open();
    else mark = table_->bookmark();
    table_->setIndexFieldNames(IndexFields);
    table_->setRange({db::Value(Code1)}, {db::Value(Code1)});
    auto reopen = [this] {
        table_->close();
        table_->open();
        table_->setRange({db::Value(Code1)}, {db::Value(Code1)});
        table_->first();
    };
    // No rows, or a current row of another group, means the range did not give the group's rows;
    // the table is then opened anew and put on its first row.
    if (table_->isEmpty() || UpperCaseRus(table_->fieldByName(FieldCode1).asString()) != UpperCaseRus(Code1)) {
        reopen();
        return;
    }
    try {
        if (!mark.empty()) table_->gotoBookmark(mark);
    } catch (const std::exception&) {
        reopen();
    }
}

void TPanelCode2::ApplyCode() {
    if (!table_) return;
    bool found = false;
    try {
        if (BeforeButtonClick) BeforeButtonClick(this);  // the host may set Code1 before every lookup
        if (!table_->active()) table_->open();
        const std::string code = trimRight(codeEdit_->text());
        if (!code.empty()) {
            const std::string index = FieldCode1 + ";" + fieldCode_;
            if (UpperCaseRus(table_->indexFieldNames()) != UpperCaseRus(index)) SetIndex(index);
            // The range may still be another group's after Code1 changed.
            table_->setRange({db::Value(Code1)}, {db::Value(Code1)});
            // The key has one value per index field: group first, then code, as in the index
            // string above.
            found = table_->findKey({db::Value(Code1), db::Value(code)});
        } else {
            table_->first();
        }
        if (found) {
            Font f = nameEdit_->font();
            f.italic = false;
            nameEdit_->setFont(f);
        }
        showFound(found);
    } catch (const std::exception&) {
        showFound(false);
    }
    if (AfterUserSetCode) AfterUserSetCode(this);
}

// BeforeButtonClick runs here and again in each ApplyCode, so its handler must bear several calls
// for one click.
void TPanelCode2::ButtonClick() {
    if (!table_) return;
    if (!listForm_) {
        auto* list = new TFormSprList2(this);
        list->Form->setCaption(caption());
        listForm_ = list;
        if (OnListFormCreated) OnListFormCreated(list);
    }
    TFormSprList* list = listForm_.get();
    if (BeforeButtonClick) BeforeButtonClick(this);
    if (Trim(Code1).empty()) table_->setFiltered(false);
    list->SetDataSet(table_);
    list->SetCodeField(fieldCode_);
    list->SetCodeWidth(codeEdit_->width());
    if (fieldName_ != fieldCode_ || list->Grid->ColumnCount() <= 1) list->SetNameField(fieldName_);
    else list->Grid->Columns(1)->free();
    if (list->Grid->ColumnCount() == 1) list->Grid->Columns(0)->setTitle("Наименование");
    try {
        ApplyCode();
        ListHook();
        if (table_->eof() && !table_->isEmpty() && !table_->findKey({db::Value(Code1)})) {
            table_->close();
            table_->open();
            table_->first();
        }
        const std::string code = trimRight(codeEdit_->text());
        // The typed code's row is marked before the order changes to name, so the list can open on
        // it. A blank code opens on the first row.
        const db::Bookmark chosen = table_->isEmpty() ? db::Bookmark() : table_->bookmark();
        SetIndex(FieldCode1 + ";" + (fieldName_ != fieldCode_ ? fieldName_ : fieldCode_));
        if (code.empty()) table_->first();
        else if (!chosen.empty() && table_->bookmarkValid(chosen)) table_->gotoBookmark(chosen);
        if (list->Execute() == mr::Ok) codeEdit_->setText(table_->fieldByName(fieldCode_).asString());
    } catch (const std::exception&) {
    }
    SetIndex(FieldCode1 + ";" + fieldCode_);
    // This lookup serves both OK and cancel. It comes after the code order is back and finds the
    // picked code or the old one.
    ApplyCode();
}
