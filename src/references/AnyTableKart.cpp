#include "references/AnyTableKart.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReportVariables.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/Containers.h"
#include "references/AnyTableRecords.h"
#include "references/AnyTableRoutes.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "ui/base/CardButtons.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/csPanelCode.h"
#include "userfields/CardDesignHook.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

using namespace qx::ui;

namespace {

constexpr const char* kUniqueClaims = "ANYTABLE_UNIQUE";

// A unique field's value among the claims: the table, the field and the
// value's text.
std::string uniqueClaimValue(std::string_view Table, std::string_view Field, const qx::db::Value& Value) {
    return UpperCaseRus(Trim(Table)) + "." + UpperCaseRus(Trim(Field)) + "=" +
           (Value.isNull() ? std::string() : Value.asString());
}

} // namespace

TfrmAnyTableSprKart::TfrmAnyTableSprKart(Component* owner) : TFormKart(owner) {
    setClientSize(560, 420);
    const TCardButtons buttons = AddCardButtons(*this, true);
    btnEditKart = buttons.Edit;
    BtnOk1 = buttons.Ok;
    BtnCancel1 = buttons.Cancel;
    btnEditKart->OnClick = [this](Component*) { btnEditKartClick(); };
    // Only a successful write closes the card with OK.
    BtnOk1->OnClick = [this](Component*) { BtnOkClick(); };
    OkButton = BtnOk1;
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        if (key == vk::F4 && shift::keys(shift) == shift::None && btnEditKart->visible() && btnEditKart->enabled()) {
            btnEditKartClick();
            return true;
        }
        if (Controls) Controls->HandleFormKeyDown(key, shift);
        return false;
    };
}

TfrmAnyTableSprKart::~TfrmAnyTableSprKart() {
    if (layout_ && !layout_->LayoutName().empty()) layout_->SaveLayout();
}

void TfrmAnyTableSprKart::SetIsEditKart(int Mode) {
    mode_ = Mode;
    BtnOk1->setVisible(Mode == 1);
    BtnOk1->setEnabled(Mode == 1);
    BtnCancel1->setCaption(Mode == 1 ? "Отмена" : "Закрыть");
    btnEditKart->setVisible(Mode == 0);
    std::string c = caption();
    if (Mode == 1) c = ReplaceSubStr("Просмотр ", c, "Редактирование ");
    else c = ReplaceSubStr("Редактирование ", c, "Просмотр ");
    setCaption(c);
    if (Controls) {
        Controls->ViewOnly = Mode == -1;
        if (sbFields) sbFields->setEnabled(Mode == 1);
    }
}

void TfrmAnyTableSprKart::BeforeFormShow() {
    CanShow = true;
    ReturnedValues.clear();
    // Reports printed from the card, and its scripts, see which table it shows.
    ReportVariables().Set("IdTypeSpr", ::Variant(IdTypeSpr));
    ReportVariables().Set("TABLENAME", ::Variant(TableName));
    const TSelectedRows def =
        SelectRows(MainConnectionName, "SELECT * FROM DefineSprInAnyTable WHERE Id = :Id", {{"Id", IdTypeSpr}});
    if (def.Empty()) {
        ShowError("Справочник не найден в списке");
        CanShow = false;
        return;
    }
    // Columns an older database may not have yet read as empty.
    auto column = [&](std::string_view Name) {
        const int i = def.IndexOf(Name);
        return i < 0 ? qx::db::Value::null() : def.Rows[0][size_t(i)];
    };
    auto flag = [&](std::string_view Name) {
        const qx::db::Value v = column(Name);
        return !v.isNull() && v.asInt64() == 1;
    };
    BaseCaption = column("NAME").isNull() ? std::string() : Trim(column("NAME").asString());
    NameFieldName = column("FIELDNAME").isNull() ? std::string() : UpperCaseRus(Trim(column("FIELDNAME").asString()));
    IsVirtual = flag("ISVIRTUAL");
    DirectEdit = flag("ISNOTSEEFORF4");
    WriteToFile = flag("WRITETOFILEWHENEDIT");
    // Every show draws the fields anew: what a card's script hid, disabled
    // or filled for the record before must not reach the next one (and a
    // filter draws other controls: two bounds for numbers and dates).
    ForgetAnyTableCaches(TableName);
    // The place of the definition drawn so far is kept before another one's is taken.
    if (layout_ && !layout_->LayoutName().empty()) layout_->SaveLayout();
    if (sbFields) sbFields->free();
    if (Controls) Controls->free();
    sbFields = add<ScrollBox>("sbFields");
    sbFields->setAlign(Align::Client);
    Controls = make<TcsControlsFromBase>("ControlsFromBase");
    Controls->HostForm = this;
    Controls->HostKind = "ANYTABLE";
    Controls->DataTableName = TableName;
    Controls->FilterMode = FilterMode;
    // The definition's event scripts: activation, check, write, focus.
    Controls->FillFormScripts("ANYTABLE", IdTypeSpr);
    FieldDefs = ReadFieldDefinitions("ANYTABLE", IdTypeSpr);
    int height = 0;
    Control* first = nullptr;
    Controls->DrawForm(FieldDefs, sbFields, height, first);
    firstControl_ = first;
    // As tall as the fields (at least 250) with room for the buttons;
    // taller than the screen allows, the fields scroll. Centred vertically.
    const int screenHeight = app().screen().height;
    const int cardHeight =
        height < screenHeight - 100 ? std::max(height, 250) + app().scaleByDpi(59) : screenHeight - 100;
    setHeight(cardHeight);
    setTop(int(std::nearbyint((screenHeight - cardHeight) / 2.0)));
    // Without a logged-in user no place is kept.
    if (FormLayoutDefaultUser) {
        if (!layout_) layout_ = make<TFormLayout>("FormLayout");
        layout_->User = FormLayoutDefaultUser;
        layout_->SetLayoutName("frmAnyTableSprKart_" + std::to_string(IdTypeSpr));
    }
    if (FilterMode) {
        // A filter starts empty: the fields' defaults would put bounds on
        // it that the user never set.
        Controls->IsNewRecord = true;
        Controls->RecordId = 0;
        Controls->CopySourceId = 0;
        // A number bound counts once typed, 0 included: none is shown yet.
        for (const TUserFieldDefinition& d : FieldDefs)
            if (d.FieldType == 3)
                for (const char* side : {"_1", "_2"})
                    if (auto* c = dynamic_cast<Control*>(sbFields->findComponent("N_" + d.FieldName + side))) c->setText("");
        setCaption("Установка фильтра. " + BaseCaption);
        SetIsEditKart(1);
        Controls->RunActivateScript();
        if (!Controls->ActivateErrorMessage.empty()) CanShow = false;
        return;
    }
    const bool isNew = RecordId < 1;
    Controls->IsNewRecord = isNew;
    Controls->RecordId = RecordId;
    Controls->CopySourceId = isNew ? SourceId : 0;
    std::string name;
    if (!IsVirtual) {
        const int readId = isNew ? SourceId : RecordId;
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("SELECT * FROM " + CheckedTableName(ConnectionByName(MainConnectionName), TableName) + " WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(readId);
        q.open();
        if (readId > 0 && q.isEmpty())
            ShowWarning(isNew ? "Ошибка при редактировании: не найдена копируемая запись."
                              : "Ошибка при редактировании: не найдена редактируемая запись.");
        Controls->ReadData(FieldDefs, readId > 0 && !q.isEmpty() ? &q : nullptr, readId <= 0, sbFields);
        if (!isNew && !q.isEmpty())
            if (qx::db::Field* f = NameFieldName.empty() ? nullptr : q.findField(NameFieldName)) name = Trim(f->asString());
        q.close();
        Controls->ApplyFieldRights(FieldDefs, sbFields, isNew);
    }
    if (isNew) setCaption("Добавление записи. " + BaseCaption);
    else setCaption("Редактирование записи. " + BaseCaption + ". " + name);
    // A new record is always edited; a view-only opening stays so; a table
    // edited directly skips the viewing step.
    if (isNew) SetIsEditKart(1);
    else SetIsEditKart(mode_ < 0 ? mode_ : (DirectEdit ? 1 : mode_));
    // Viewing starts on the close button, editing on the first field.
    if (mode_ != 1) setActiveControl(BtnCancel1);
    else if (Control* first = firstControl_ ? firstControl_ : Controls->FirstFocusControl; first && first->enabled())
        setActiveControl(first);
    // A card kept from an earlier opening starts on its first page again;
    // the activation script may choose another.
    if (Controls->PageControl && Controls->PageControl->pageCount() > 0) Controls->PageControl->setActivePageIndex(0);
    // The activation script may fill the card in or refuse it: its error
    // message has been shown and the opener does not show the card.
    Controls->RunActivateScript();
    if (BtnOk1->visible() && !Controls->ActivateErrorMessage.empty()) CanShow = false;
}

bool TfrmAnyTableSprKart::BtnOkClick() {
    if (mode_ != 1 || !Controls) return false;
    if (FilterMode) {
        // A filter's values are read by its opener; nothing is checked or written.
        setModalResult(mr::Ok);
        return true;
    }
    if (Control* bad = Controls->CheckData(FieldDefs, TableName, sbFields, RecordId)) {
        // A reference's panel takes no focus itself: its first edit does.
        if (bad->canFocus()) {
            bad->setFocus();
        } else {
            for (Control* child : bad->children())
                if (child->canFocus()) {
                    child->setFocus();
                    break;
                }
        }
        return false;
    }
    if (StepProbe) StepProbe("values checked");
    // The write script sees the values as entered and may change them or
    // pass them on (an input card hands its choice back this way); its
    // errors are listed but do not stop the save.
    Controls->RunWriteDataScript();
    TRecordStrings written;
    Controls->WriteData(FieldDefs, sbFields, false, false, written);
    // The opener's preset values win over what the card shows.
    TRecordStrings values;
    for (const auto& line : written.Lines()) {
        const std::string n = UpperCaseRus(TRecordStrings::NameOf(line.Text));
        bool preset = false;
        for (const std::string& d : DefaultValues) preset |= UpperCaseRus(TRecordStrings::NameOf(d)) == n;
        if (!preset) values.Add(line.Text, line.Object);
    }
    for (const std::string& d : DefaultValues) values.Add(d);
    if (IsVirtual) {
        setModalResult(mr::Ok);
        return true;
    }
    const int before = RecordId;
    // Two workstations saving one value of a unique field take turns: the
    // value's claim keeps the other's save out until this one has
    // committed, and the count made under it sees every value committed
    // before it. Held to the end of the save.
    std::map<std::string, std::shared_ptr<void>> claims;
    for (const TcsControlsFromBase::TUniqueValue& u : Controls->CheckedUniqueValues) {
        const std::string value = uniqueClaimValue(TableName, u.Field.FieldName, u.Value);
        if (claims.count(value)) continue;
        std::string error;
        std::shared_ptr<void> held = MainShop->ClaimValue(kUniqueClaims, value, error);
        if (!held) {
            ShowWarning(error.empty() ? TcsControlsFromBase::UniqueRefusal(u.Field) : error);
            return false;
        }
        claims[value] = std::move(held);
    }
    try {
        // The record, its addition values and its detail rows are one write.
        const bool isNew = RecordId < 1;
        OwnGlobalTransaction tx(MainShop->Connection());
        if (const TAnyTableWriteGuard* guard = AnyTableWriteGuard(TableName)) (*guard)(*MainShop, isNew ? 0 : RecordId, values);
        for (const TcsControlsFromBase::TUniqueValue& u : Controls->CheckedUniqueValues)
            if (TcsControlsFromBase::UniqueValueOthers(TableName, u.Field, u.Value, isNew ? 0 : RecordId) > 0)
                throw std::runtime_error(TcsControlsFromBase::UniqueRefusal(u.Field));
        RecordId = WriteAnyTableRecord(*MainShop, TableName, IdTypeSpr, isNew ? 0 : RecordId, FieldDefs, values);
        if (UserFieldDetailHooks().Write)
            for (const TUserFieldDefinition& d : FieldDefs) {
                if (d.FieldType != 12 || d.Status < 0) continue;
                auto* panel = dynamic_cast<Control*>(sbFields->findComponent("P_" + d.FieldName));
                if (!panel) continue;
                const std::string parent = UpperCaseRus(Trim(d.ParentFieldSpr));
                int master = RecordId;
                if (!parent.empty() && parent != "ID") {
                    const int line = values.IndexOfName(parent);
                    master = line < 0 ? 0 : std::atoi(TRecordStrings::ValueOf(values[line].Text).c_str());
                }
                UserFieldDetailHooks().Write(*panel, master);
            }
        // A new record's characteristics wait for its id.
        if (isNew) Controls->SaveFrameValues(RecordId);
        tx.commit();
        collectReturnedValues();
    } catch (const std::exception& e) {
        // Nothing was written; the card and its detail rows stay for another try.
        RecordId = before;
        ShowError(e.what());
        return false;
    }
    ForgetAnyTableCaches(TableName);
    // The exchange file gets the record only once it is committed.
    if (WriteToFile && MainShop) {
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("SELECT * FROM " + CheckedTableName(MainShop->Connection(), TableName) + " WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(RecordId);
        q.open();
        MainShop->WriteRecordToFile(&q, TableName, IdTypeSpr);
        q.close();
        // The rows kept apart follow the record.
        if (Controls) Controls->WriteAdditionTablesToFile(RecordId, FieldDefs, TableName, IdTypeSpr);
    }
    // The after-save script sees the record as written, so it runs only
    // after the commit; its failure is its own and does not undo the save.
    if (IdAfterSaveScript > 0 && MainShop) {
        ReportVariables().Set("IDSPR", ::Variant(RecordId));
        ReportVariables().Set("TableName", ::Variant(TableName));
        ReportVariables().Set("IdTypeSpr", ::Variant(IdTypeSpr));
        try {
            MainShop->scripter().RunScriptById(IdAfterSaveScript);
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
    }
    setModalResult(mr::Ok);
    return true;
}

void TfrmAnyTableSprKart::collectReturnedValues() {
    ReturnedValues.clear();
    auto unquoted = [](std::string Text) {
        Text.erase(std::remove(Text.begin(), Text.end(), '\''), Text.end());
        return Text;
    };
    for (const std::string& entry : ReferenceFields) {
        const std::string name = UpperCaseRus(Trim(TRecordStrings::NameOf(entry).empty() ? entry : TRecordStrings::NameOf(entry)));
        if (name.empty()) continue;
        std::string shown;
        if (auto* panel = dynamic_cast<TcsPanelCode*>(Controls->FieldControls.ControlOf(name)))
            shown = panel->IdValue() < 1                     ? std::string()
                    : !Trim(panel->EditNameText()).empty() ? panel->EditNameText()
                                                           : panel->EditCodeText();
        else if (Controls->FormulaValues.Has(name))
            shown = Controls->FormulaValues.Value(name);
        else if (Control* c = Controls->FieldControls.ControlOf(name))
            shown = c->text();
        ReturnedValues.push_back(name + "=" + Trim(unquoted(shown)));
    }
    for (const std::string& entry : LookupFields) {
        const std::string name = UpperCaseRus(Trim(TRecordStrings::NameOf(entry)));
        const std::string link = Trim(TRecordStrings::ValueOf(entry));
        const size_t dot = link.find('.');
        if (name.empty() || dot == std::string::npos) continue;
        auto* panel = dynamic_cast<TcsPanelCode*>(Controls->FieldControls.ControlOf(UpperCaseRus(link.substr(0, dot))));
        if (!panel) continue;
        std::string value;
        if (panel->IdValue() > 0)
            if (qx::db::DataSet* record = panel->GetSelectedRecord(); record && record->active() && !record->isEmpty())
                if (qx::db::Field* f = record->findField(Trim(link.substr(dot + 1))); f && !f->isNull())
                    value = Trim(f->asString());
        ReturnedValues.push_back(name + "=" + value);
    }
}

void TfrmAnyTableSprKart::btnEditKartClick() {
    SetIsEditKart(1);
    if (Controls && Controls->FirstFocusControl) Controls->FirstFocusControl->setFocus();
}

void TfrmAnyTableSprKart::ReleaseLock() {
    if (HoldsLock && MainShop && RecordId > 0) MainShop->UnLockDoc(TableName, RecordId);
    HoldsLock = false;
}

void TfrmAnyTableSprKart::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (Controls) Controls->HandleFormKeyUp(key, shift);
    if (key) TFormKart::keyUp(key, shift);
}
