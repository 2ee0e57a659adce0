/*
 * Routes scanned codes from the port component to one current handler and lets windows borrow the
 * scanner and hand it back. TcsScaner keeps the handler and its owner itself and copies them to
 * the port only in attachHandler, so a handler set with SetOnBarCode takes effect at the next
 * SetConnected on a scanner in use. Presence, connection and handler are passed on to the second
 * scanner too.
 */
#include "equipment/csScaner.h"

#include "core/data/csDialog.h"
#include "equipment/WaitBarCode.h"
#include "platform/devices/DeviceClock.h"
#include "platform/ui/Application.h"

TcsEquipment* ProgramEquipment = nullptr;

void TcsEquipment::SwitchScaner(TBarCodeEvent Handler, const void* Owner) {
    // SetOnBarCode only stores the handler; the SetConnected(true) after it puts it on the port.
    Scaner->SetConnected(false);
    Scaner->SetOnBarCode(std::move(Handler), Owner);
    Scaner->SetConnected(true);
}

void TcsEquipment::TakeScaner(TBarCodeEvent Handler, const void* Owner) {
    if (Scaner) SwitchScaner(std::move(Handler), Owner);
}

void TcsEquipment::ReleaseScaner(const void* Owner) {
    // The owner check keeps a late release harmless: if window B took the scanner before window A
    // gives it back, A's call changes nothing.
    if (Scaner && Scaner->HandlerObject() == Owner) SwitchScaner(DefaultBarCode, nullptr);
}

TcsScaner::~TcsScaner() {
    Second = nullptr;  // the equipment frees the second scanner itself
    try {
        if (connected_) SetConnected(false);
        if (DeviceUse) SetPresent(false);
    } catch (...) {
        // Nothing is left to tell at this point: the port closes with the component.
    }
}

void TcsScaner::attachHandler() {
    if (Port) {
        Port->OnBarCode = onBarCode_;
        Port->IsSecretCode = IsSecretCode;
        Port->LockBarCodeEvent = LockBarCodeEvent;
        Port->TermChar = static_cast<char>(TermChar);
    }
}

void TcsScaner::SetPresent(bool Value) {
    if (!Value) {
        // A shared port is neither closed nor freed, because another device still works through
        // it.
        if (Port && !SharedPort) {
            Port->OnBarCode = {};
            try {
                Port->Close();
                Port.reset();
            } catch (const std::exception&) {
                // A port that will not close keeps its component; the scanner is not used all the same.
            }
        }
        connected_ = false;
    } else if (!Port) {
        Port = std::make_unique<TBarCodeScaner>();
        attachHandler();
    }
    DeviceUse = Value;
    if (Second) Second->SetPresent(Value);
}

void TcsScaner::SetConnected(bool Value) {
    if (DeviceUse) {
        if (Value && !connected_) {
            if (!Port) Port = std::make_unique<TBarCodeScaner>();
            // Attached before opening, so that a code arriving at once already finds its handler.
            attachHandler();
            try {
                Port->Open(Params.Port, Params.BaudRate);
                connected_ = true;
            } catch (const qx::devices::DeviceError&) {
                ShowError("Ошибка подключения сканера:\r\nпорт - " + Params.Port + " занят или не существует");
                // Later calls of SetConnected(true) do not try the port again until
                // SetPresent(true) is called.
                DeviceUse = false;
            }
        } else if (!Value) {
            connected_ = false;  // the port stays open
        }
        attachHandler();
    } else {
        connected_ = false;
    }
    if (Second) Second->SetConnected(Value);
}

void TcsScaner::SetOnBarCode(TBarCodeEvent Handler, const void* HandlerObject) {
    onBarCode_ = std::move(Handler);
    handlerObject_ = HandlerObject;
    // Handler has been moved from by now, hence the copy of onBarCode_.
    if (Second) Second->SetOnBarCode(onBarCode_, HandlerObject);
}

void TcsScaner::ReInit() {
    if (!connected_ || !Port) return;
    Port->Close();
    try {
        Port->Open(Params.Port, Params.BaudRate);
    } catch (const qx::devices::DeviceError&) {
        // Unlike a failed SetConnected, this leaves DeviceUse set, so a later SetConnected(true)
        // tries the port again.
        connected_ = false;
        ShowError("Ошибка подключения сканера:\r\nпорт - " + Params.Port + " занят или не существует");
    }
    attachHandler();
}

std::string TcsScaner::WaitBarCode(const std::string& Caption) {
    auto form = qx::ui::makeForm<TfrmWaitBarCode>(nullptr);
    if (!Caption.empty()) form->setCaption(Caption);
    const TBarCodeEvent saved = Port ? Port->OnBarCode : TBarCodeEvent{};
    TfrmWaitBarCode* dialog = form.get();
    // Only the port's handler is replaced; onBarCode_ and its owner stay as they were while the
    // dialog is open.
    if (Port) Port->OnBarCode = [dialog](std::string& code) { dialog->ScanerBarCode(code); };
    std::string result;
    try {
        if (form->showModal() == qx::ui::mr::Ok) result = form->edtBarcode->text();
    } catch (...) {
        // The form is destroyed as the exception leaves, so the port must let go of the handler
        // that points to it first.
        if (Port) Port->OnBarCode = saved;
        throw;
    }
    if (Port && saved) Port->OnBarCode = saved;
    else if (!saved) SetOnBarCode({}, nullptr);
    return result;
}
