#include "documents/DocFields.h"

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "references/AnyTableRecords.h"
#include "trade/core/Shop.h"
#include "ui/base/CardButtons.h"
#include "core/data/AppExceptionHandler.h"

#include <stdexcept>

using namespace qx::ui;

TfrmDocFields::TfrmDocFields(Component* owner) : TFormKart(owner) {
    setName("frmDocFields");
    setCaption("Дополнительная информация по документу");
    setClientSize(560, 420);
    const TCardButtons buttons = AddCardButtons(*this, false);
    BtnOk1 = buttons.Ok;
    BtnCancel1 = buttons.Cancel;
    // Only a successful write closes the form with OK.
    BtnOk1->OnClick = [this](Component*) { BtnOkClick(); };
    OkButton = BtnOk1;
    OnShortCut = [this](KeyCode key, ShiftState shift) {
        if (Controls) Controls->HandleFormKeyDown(key, shift);
        return false;
    };
}

namespace {

// The table that keeps the fields of the form's mode (a fixed name).
const char* docFieldsTable(int Mode) { return Mode == 3 ? "MoveByCell" : "Main"; }

} // namespace

bool TfrmDocFields::Prepare() {
    FieldDefs = ReadFieldDefinitions("MAIN", IdReestrFields);
    if (FieldDefs.empty()) {
        ShowInfo("Не настроен реестр произвольной информации в документе: в нем нет полей (\"Настройка\" > "
                 "\"Дополнительная информация в документах\")");
        return false;
    }
    // Fields left over from a register since deleted still show; the
    // administrator learns the register is gone.
    if (IdReestrFields > 0 &&
        SelectOneValue(MainConnectionName, "SELECT COUNT(*) FROM ReestrListFields WHERE Id = :Id AND TypeDoc = :Kind",
                       {{"Id", qx::db::Value(IdReestrFields)}, {"Kind", qx::db::Value(Mode == 3 ? 3 : 0)}})
                .asInt64() == 0)
        ShowWarning("Не найден реестр дополнительной информации ID=" + std::to_string(IdReestrFields));
    if (sbFields) sbFields->free();
    if (Controls) Controls->free();
    sbFields = add<ScrollBox>("sbFields");
    sbFields->setAlign(Align::Client);
    Controls = make<TcsControlsFromBase>("ControlsFromBase");
    Controls->HostForm = this;
    Controls->HostKind = Mode == 3 ? "MOVEBYCELL" : "MAIN";
    Controls->DataTableName = docFieldsTable(Mode);
    Controls->FillFormScripts("MAIN", IdReestrFields);
    Controls->FilterMode = FilterForm;
    int height = 0;
    Control* first = nullptr;
    Controls->DrawForm(FieldDefs, sbFields, height, first);
    Controls->FirstFocusControl = first;
    Controls->IsNewRecord = false;
    Controls->RecordId = IdDoc;
    if (IdDoc <= 0) return true;
    TcsViewQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSQL(std::string("SELECT * FROM ") + docFieldsTable(Mode) + " WHERE Id = :Id");
    q.ParamByName("Id") = qx::db::Value(IdDoc);
    q.open();
    if (q.isEmpty()) {
        ShowInfo("Ошибка при попытке редактирования документа");
        return false;
    }
    Controls->ReadData(FieldDefs, &q, false, sbFields);
    const std::string number = Trim(q.fieldByName("NDoc").asString());
    q.close();
    Controls->ApplyFieldRights(FieldDefs, sbFields, false);
    setCaption("Дополнительная информация по документу № " + number);
    // The register's activation script sees the document's values.
    Controls->RunActivateScript();
    return true;
}

bool TfrmDocFields::BtnOkClick() {
    if (!Controls || !MainShop) return false;
    if (Control* bad = Controls->CheckData(FieldDefs, docFieldsTable(Mode), sbFields, IdDoc)) {
        if (bad->visible()) bad->setFocus();
        return false;
    }
    // The write script sees the values as entered and may change them.
    Controls->RunWriteDataScript();
    TRecordStrings values;
    Controls->WriteData(FieldDefs, sbFields, false, false, values);
    try {
        // The header's columns and the addition tables in one write; the row
        // notes whose register of additional information it carries.
        OwnGlobalTransaction tx(MainShop->Connection());
        WriteAnyTableRecord(*MainShop, docFieldsTable(Mode), IdReestrFields, IdDoc, FieldDefs, values);
        ExecStatement(MainConnectionName,
                      std::string("UPDATE ") + docFieldsTable(Mode) + " SET IdReestrFields = :R WHERE Id = :Id",
                      {{"R", qx::db::Value(IdReestrFields)}, {"Id", qx::db::Value(IdDoc)}});
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    setModalResult(mr::Ok);
    return true;
}

bool EditDocFields(TShop& Shop, int IdDoc, int IdReestrFields) {
    if (IdDoc <= 0 || IdReestrFields <= 0) return false;
    if (!Shop.LockDoc("Main", IdDoc, true, 0)) return false;
    struct Unlock {
        TShop& shop;
        int id;
        ~Unlock() {
            try {
                shop.UnLockDoc("Main", id);
            } catch (...) {
                LogSwallowedError("the unlock of a document");
            }
        }
    } unlock{Shop, IdDoc};
    TfrmDocFields f;
    f.IdDoc = IdDoc;
    f.IdReestrFields = IdReestrFields;
    if (!f.Prepare()) return false;
    return f.showModal() == mr::Ok;
}

void TfrmDocFields::keyUp(qx::ui::KeyCode& key, qx::ui::ShiftState shift) {
    if (Controls) Controls->HandleFormKeyUp(key, shift);
    if (key) TFormKart::keyUp(key, shift);
}
