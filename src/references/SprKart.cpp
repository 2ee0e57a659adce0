/*
 * Runs the card of one CommonSpr row from preparation to writing. BeforeFormShow draws the fields
 * when the kind or its definitions changed, reserves the id of a new record and fills the
 * controls; FormShow then settles the edit mode, and OK leads to WriteData, which checks, collects
 * and stores the values. The Controls object draws, fills and checks the fields, while RecordId,
 * NewId, FilterMode and mode_ tell the card whether it adds, views, edits or filters.
 * BeforeFormShow has to come before showing, because the later steps use the controls and ids it
 * prepares.
 */
#include "references/SprKart.h"
#include "references/ReferenceSettings.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/value/DateTime.h"
#include "references/AnyTableRecords.h"
#include "references/CommonSprList.h"
#include "trade/core/Shop.h"
#include "platform/ui/CardPageControl.h"
#include "platform/ui/HelpContext.h"
#include "ui/base/CardButtons.h"
#include "ui/base/FormLayout.h"
#include "ui/base/WindowHelpers.h"
#include "users/User.h"

#include <algorithm>
#include <set>
#include <stdexcept>

using namespace qx::ui;

namespace {

// The test against upper case works because DrawForm trims and upper-cases AdditionTableName
// before a definition enters FieldDefs. A raw definition naming "CommonSpr" would be taken for one
// kept in another table.
bool sprKartOwnColumn(const TUserFieldDefinition& d) {
    return d.AdditionTableName.empty() || d.AdditionTableName == "COMMONSPR";
}

// What the drawn controls were made from: a field added, removed or changed
// in the designer changes it.
std::string definitionsStamp(const std::vector<TUserFieldDefinition>& Defs) {
    // Each part ends with the character 0x1F, so neighbouring values cannot run together: "1" and
    // "23" give another stamp than "12" and "3".
    std::string stamp;
    for (const TUserFieldDefinition& d : Defs)
        for (const std::string& part :
             {std::to_string(d.Id), d.FieldName, d.FieldNote, d.FieldHint, std::to_string(d.FieldType), d.FieldLength,
              std::to_string(d.TypeLetter), d.FieldSpr, d.ParentFieldSpr, d.RelationFieldForParent, d.ListValues,
              std::to_string(d.IsFormula), d.DefaultValue, std::to_string(d.IsVisible), std::to_string(d.Is_Always),
              std::to_string(d.Status), std::to_string(d.PageNumber), d.InterfaceValues, d.OnChangeScript,
              d.AdditionTableName, std::to_string(d.IsVirtual), std::to_string(d.IsUnique), std::to_string(d.Nomer)})
            stamp += part + '\x1f';
    return stamp;
}

} // namespace

TfrmSprKart::TfrmSprKart(Component* owner) : TFormKart(owner) {
    setClientSize(560, 420);
    const TCardButtons buttons = AddCardButtons(*this, true);
    btnEditKart = buttons.Edit;
    BtnOk1 = buttons.Ok;
    BtnCancel1 = buttons.Cancel;
    btnEditKart->OnClick = [this](Component*) { btnEditKartClick(); };
    BtnOk1->OnClick = [this](Component*) { BtnOkClick(); };
    OkButton = BtnOk1;
    SetShowHintBar(true);
    setHelpContext(*this, 29);
    OnShow = [this](Component*) { FormShow(); };
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        // F4 does the button's work only while the button shows, which SetIsEditKart allows in
        // mode 0 alone. Any other key goes to the user fields, and false is returned so that the
        // form's usual handling follows.
        if (key == vk::F4 && shift::keys(shift) == shift::None && btnEditKart->visible() && btnEditKart->enabled()) {
            btnEditKartClick();
            return true;
        }
        if (Controls) Controls->HandleFormKeyDown(key, shift);
        return false;
    };
}

TfrmSprKart::~TfrmSprKart() {
    if (layout_ && !layout_->LayoutName().empty()) layout_->SaveLayout();
}

void TfrmSprKart::DrawForm() {
    // The place of the kind drawn so far is kept before another one's is taken.
    if (layout_ && !layout_->LayoutName().empty()) layout_->SaveLayout();
    const TSelectedRows def = SelectRows(MainConnectionName,
                                         "SELECT AutoCodeLength, WriteToFileWhenEdit FROM DefineSpr WHERE Id = :IdTypeSpr",
                                         {{"IdTypeSpr", IdTypeSpr}});
    // A kind without a row, or with a null length, gets 0, and ReadData generates no code for it.
    AutoCodeLength = def.Empty() || def.Rows[0][0].isNull() ? 0 : int(def.Rows[0][0].asInt64());
    WriteToFileWhenEdit = !def.Empty() && !def.Rows[0][1].isNull() && def.Rows[0][1].asInt64() == 1;
    FieldDefs.clear();
    const std::vector<TUserFieldDefinition> defs = ReadFieldDefinitions(HostKind, IdTypeSpr);
    // The stamp is taken from the definitions as read, before the loop drops those with a negative
    // Status and changes the table name. BeforeFormShow compares it with a fresh reading, so a
    // stamp of FieldDefs could differ every time and force a needless redraw.
    drawnStamp_ = definitionsStamp(defs);
    for (TUserFieldDefinition d : defs) {
        if (d.Status < 0) continue;
        d.AdditionTableName = UpperCaseRus(Trim(d.AdditionTableName));
        FieldDefs.push_back(d);
    }
    if (FieldDefs.empty()) ShowWarning("Внимание!!! Необходимо определить поля для текущего справочника");
    // Both objects of the previous drawing go before new ones are made, since a redraw for another
    // kind would otherwise leave the old fields on the card.
    if (sbFields) sbFields->free();
    if (Controls) Controls->free();
    sbFields = add<ScrollBox>("sbFields");
    sbFields->setAlign(Align::Client);
    Controls = make<TcsControlsFromBase>("ControlsFromBase");
    Controls->HostForm = this;
    Controls->HostKind = HostKind;
    Controls->DataTableName = "CommonSpr";
    Controls->FilterMode = FilterMode;
    Controls->FillFormScripts(HostKind, IdTypeSpr);
    int height = 0;
    Control* first = nullptr;
    Controls->DrawForm(FieldDefs, sbFields, height, first);
    // The card is as high as its fields need, at most the screen less a margin.
    const int screenHeight = qx::ui::app().screen().height;
    // On a screen 1080 high the limit is 1030. Fields 400 high pass the test (455 < 1030) and give
    // 477 plus the scaled 24; fields 1000 high fail it (1055) and the card gets 1030.
    setHeight(height + 55 < screenHeight - 50 ? ScaleToScreen(24) + 72 + height + 5 : screenHeight - 50);
    // Without a logged-in user no place is kept.
    if (FormLayoutDefaultUser) {
        if (!layout_) layout_ = make<TFormLayout>("FormLayout");
        layout_->User = FormLayoutDefaultUser;
        // Kind 5 keeps its place under "frmSprKart_5" and its filter card under
        // "frmSprKart_5_FILTR", so the two do not overwrite each other.
        layout_->SetLayoutName("frmSprKart_" + std::to_string(IdTypeSpr) + (FilterMode ? "_FILTR" : ""));
    }
    drawnFor_ = IdTypeSpr;
}

void TfrmSprKart::BeforeFormShow() {
    CanShow = true;
    WrittenCode.clear();
    ReturnedLines.clear();
    // The kept card is drawn again when its kind's fields changed since.
    if (drawnFor_ != IdTypeSpr || !Controls || definitionsStamp(ReadFieldDefinitions(HostKind, IdTypeSpr)) != drawnStamp_)
        DrawForm();
    Controls->FilterMode = FilterMode;
    const bool isNew = RecordId == 0;
    // The text is read before the user can change anything, because WriteData hands it to the
    // action log as the record's former state. A new record leaves it empty.
    OldDescription.clear();
    if (!isNew) {
        const TSelectedRows r =
            SelectRows(MainConnectionName, "SELECT Code, Name FROM CommonSpr WHERE Id = :Id", {{"Id", RecordId}});
        if (!r.Empty())
            OldDescription = "Код аналитики: " + Trim(r.Rows[0][0].isNull() ? std::string() : r.Rows[0][0].asString()) +
                             " Наименование: " + Trim(r.Rows[0][1].isNull() ? std::string() : r.Rows[0][1].asString());
        NewId = 0;
    } else {
        // The id is the record's from now on, also when the card is cancelled.
        NewId = FilterMode || !MainShop || !MainShop->GenId ? 0 : MainShop->GenId->NextId("CommonSpr");
    }
    Controls->IsNewRecord = isNew;
    Controls->RecordId = isNew ? NewId : RecordId;
    // Only a new record filled from another one counts as a copy. With RecordId 0 and ReadId 15
    // the source is 15; with ReadId 0, or for an existing record, it is 0. RefreshCaption tells a
    // copy from an addition by this value.
    Controls->CopySourceId = isNew && ReadId > 0 && ReadId != NewId ? ReadId : 0;
    // The values are filled in first, so the activation script works on a complete card. The
    // caption comes last, as it needs the RecordName read here.
    ReadData();
    Controls->RunActivateScript();
    if (!FilterMode) Controls->ApplyFieldRights(FieldDefs, sbFields, isNew);
    // The activation script's error message has been shown; the card is not.
    if (BtnOk1->visible() && !Controls->ActivateErrorMessage.empty()) CanShow = false;
    RefreshCaption();
}

void TfrmSprKart::ReadData() {
    try {
        TcsViewQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSQL("select * from CommonSpr where Id=:IdSpr");
        q.ParamByName("IdSpr") = qx::db::Value(ReadId);
        q.open();
        // A ReadId of 0, or one whose row is gone, fills the card as an empty record: Controls
        // gets no query and is told that the record is new.
        const bool found = ReadId > 0 && !q.isEmpty();
        RecordName.clear();
        if (found)
            if (qx::db::Field* f = q.findField("NAME")) RecordName = Trim(f->asString());
        Controls->ReadData(FieldDefs, found ? &q : nullptr, !found, sbFields);
        q.close();
    } catch (const std::exception&) {
        ShowError("Произошла ошибка при загрузке формы");
        throw;
    }
    // The automatic code: a new record always takes the next one, an
    // existing record only when it has none.
    Control* code = Controls->FieldControls.ControlOf("CODE");
    const bool isNew = RecordId == 0;
    // A copy also takes a fresh code here, although the source's code has just been put into the
    // control: the isNew test does not look at the text.
    if (code && AutoCodeLength > 0 && !FilterMode && !Controls->DesignMode && MainShop && MainShop->GenId &&
        (isNew || Trim(code->text()).empty()))
        code->setText(CommonSprCardCode(*MainShop->GenId, IdTypeSpr, AutoCodeLength, true, ""));
}

void TfrmSprKart::SetIsEditKart(int Mode) {
    // Mode 1 enables the fields and shows OK, mode 0 offers the edit button instead, and -1 shows
    // neither button. The fields are disabled through their box, so they cannot take the focus
    // until mode 1 is set.
    mode_ = Mode;
    BtnOk1->setVisible(Mode == 1);
    BtnOk1->setEnabled(Mode == 1);
    BtnCancel1->setCaption(Mode == 1 ? "Отмена" : "Закрыть");
    btnEditKart->setVisible(Mode == 0);
    if (Controls) Controls->ViewOnly = Mode == -1;
    if (sbFields) sbFields->setEnabled(Mode == 1);
    RefreshCaption();
}

void TfrmSprKart::FormShow() {
    int mode = mode_;
    if (mode != -1) {
        const bool design = Controls && Controls->DesignMode;
        // Only a requested -1 is kept as it is. Filters, new records and design mode always edit,
        // and for an existing record the reference setting decides between 1 and 0, whatever the
        // opener asked for.
        if (FilterMode || RecordId == 0 || design) mode = 1;
        else mode = !MainShop || MainShop->Service<TReferenceSettings>().EDITBYPRESSKEYF4 ? 1 : 0;
    }
    SetIsEditKart(mode);
    // A card kept from an earlier record starts on its first page again.
    if (Controls && Controls->PageControl && Controls->PageControl->pageCount() > 0)
        Controls->PageControl->setActivePageIndex(0);
    try {
        if (mode != 1) BtnCancel1->setFocus();
        else if (Controls && Controls->FirstFocusControl && Controls->FirstFocusControl->canFocus())
            Controls->FirstFocusControl->setFocus();
    } catch (const std::exception&) {
        // A control that cannot take the focus yet leaves it where it is.
    }
}

void TfrmSprKart::RefreshCaption() {
    std::string prefix;
    // The filter is tested first because a filter card may also have RecordId 0 and would
    // otherwise be titled as an addition.
    if (FilterMode) prefix = "Установка фильтра. ";
    else if (RecordId == 0 && Controls && Controls->CopySourceId > 0) prefix = "Копирование записи. ";
    else if (RecordId == 0) prefix = "Добавление записи. ";
    else if (mode_ != 1) prefix = "Просмотр записи. ";
    else prefix = "Редактирование записи. ";
    setCaption(CaptionWithPart(prefix, RecordName));
}

TRecordStrings TfrmSprKart::CollectValues() {
    TRecordStrings written;
    Controls->WriteData(FieldDefs, sbFields, false, false, written);
    // The opener's presets replace what the card shows.
    TRecordStrings values;
    for (const auto& line : written.Lines()) {
        const std::string n = UpperCaseRus(TRecordStrings::NameOf(line.Text));
        // Names are compared in upper case. If the card gives "IDPARENT=5" and the preset is
        // "IdParent=7", the card's line is dropped and the preset is added below. WriteData keeps
        // the first line of a name, so without the dropping the 5 would win.
        const bool preset = std::any_of(PresetValues.begin(), PresetValues.end(), [&](const std::string& p) {
            return UpperCaseRus(Trim(TRecordStrings::NameOf(p))) == n;
        });
        if (!preset) values.Add(line.Text, line.Object);
    }
    for (const std::string& p : PresetValues) values.Add(p);
    return values;
}

void TfrmSprKart::WriteData() {
    // The flag starts as failed, so each early return and each exception leaves it set. It is
    // cleared only for a filter, which writes nothing, and at the end of a complete write.
    WriteFailed = true;
    if (!Controls || !MainShop) return;
    if (FilterMode) {
        WriteFailed = false;
        return;
    }
    const bool isNew = RecordId == 0;
    if (Control* bad = Controls->CheckData(FieldDefs, HostKind, sbFields, isNew ? NewId : RecordId)) {
        if (bad->visible() && bad->canFocus()) bad->setFocus();
        return;
    }
    // The script runs after the check and before CollectValues, so what it puts into the fields is
    // written too, but CheckData has not seen it.
    Controls->RunWriteDataScript();
    TShop& shop = *MainShop;
    TqxSqlConnection& conn = shop.Connection();
    const int before = RecordId;
    try {
        const TRecordStrings values = CollectValues();
        std::set<std::string> columns;
        // The real columns of the table decide what may be written. A line whose name is not among
        // them is left out of the record's values, as is a second line of the same name.
        for (const TCatalogueField& f : CatalogueFields(conn, "COMMONSPR")) columns.insert(f.Name);
        TSqlParamValues own;
        std::set<std::string> named;
        auto typeOf = [&](const std::string& Name) {
            for (const TUserFieldDefinition& d : FieldDefs)
                if (UpperCaseRus(d.FieldName) == Name) return d.FieldType;
            return 0;
        };
        std::vector<TUserFieldDefinition> apart;
        for (const TUserFieldDefinition& d : FieldDefs)
            if (!sprKartOwnColumn(d) && d.IsVirtual == 0) apart.push_back(d);
        for (const auto& line : values.Lines()) {
            const std::string name = UpperCaseRus(Trim(TRecordStrings::NameOf(line.Text)));
            if (!columns.count(name) || named.count(name)) continue;
            // A field kept in an addition table is written there.
            if (std::any_of(apart.begin(), apart.end(), [&](const TUserFieldDefinition& d) {
                    return UpperCaseRus(d.FieldName) == name;
                }))
                continue;
            named.insert(name);
            own.emplace_back(name, UserFieldColumnValue(typeOf(name), TRecordStrings::ValueOf(line.Text)));
        }
        // The record, its log entry, its addition tables and the frame values belong to one
        // transaction. An exception before the commit leaves the block without committing.
        OwnGlobalTransaction tx(conn);
        const int id = WriteCommonSprRecord(shop, IdTypeSpr, isNew ? 0 : RecordId, own, {}, NewId);
        if (shop.User) shop.User->WriteDocAction(0, id, isNew ? 2 : 1, "CommonSpr", isNew ? "" : OldDescription, 0);
        // The new id is set inside the transaction, so the handler below has to put the former
        // value back. Otherwise a failed new record would pass for an existing one at the next OK.
        RecordId = id;
        if (!apart.empty()) Controls->WriteAdditionTables(id, apart, "COMMONSPR", values);
        if (isNew) Controls->SaveFrameValues(id);
        if (WriteToFileWhenEdit) {
            TcsViewQuery q;
            q.SetDatabaseName(MainConnectionName);
            q.SetSQL("select * from CommonSpr where Id=:IdSpr");
            q.ParamByName("IdSpr") = qx::db::Value(id);
            q.open();
            shop.WriteRecordToFile(&q, "CommonSpr", IdTypeSpr);
        }
        ReturnedLines.clear();
        // Each requested name gets a line, in the order asked. A name without a value gives
        // "NAME=", and apostrophes are removed, so "O'K" is returned as "OK".
        for (const std::string& n : NamesToReturn) {
            const int line = values.IndexOfName(n);
            std::string v = line < 0 ? std::string() : TRecordStrings::ValueOf(values[line].Text);
            v.erase(std::remove(v.begin(), v.end(), '\''), v.end());
            ReturnedLines.push_back(n + "=" + v);
        }
        tx.commit();
        // The rows kept apart follow the record into the exchange file once written.
        if (WriteToFileWhenEdit && !apart.empty()) Controls->WriteAdditionTablesToFile(id, apart, "COMMONSPR", IdTypeSpr);
        // The code is read back from the table, so WrittenCode holds what was stored and not what
        // the control shows.
        const qx::db::Value code =
            SelectOneValue(MainConnectionName, "SELECT Code FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(id)}});
        WrittenCode = code.isNull() ? std::string() : Trim(code.asString());
        WriteFailed = false;
    } catch (const std::exception& e) {
        // Nothing of the record is written; the card keeps what was entered.
        RecordId = before;
        ShowError(e.what());
    }
}

void TfrmSprKart::BtnOkClick() {
    // The form's default button leads here, so the mode is tested again. After a failed write no
    // modal result is set, and the card stays open with its values.
    if (mode_ != 1) return;
    WriteData();
    if (!WriteFailed) setModalResult(mr::Ok);
}

void TfrmSprKart::btnEditKartClick() {
    // The mode has to change first: the first field sits in a box that is disabled until then and
    // could not take the focus.
    SetIsEditKart(1);
    if (Controls && Controls->FirstFocusControl && Controls->FirstFocusControl->canFocus())
        Controls->FirstFocusControl->setFocus();
}

void TfrmSprKart::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (Controls) Controls->HandleFormKeyUp(key, shift);
    // The key is passed by reference, so the user fields can set it to 0 to keep the base form
    // from handling it again.
    if (key) TFormKart::keyUp(key, shift);
}
