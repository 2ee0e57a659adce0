#include "equipment/csScaner.h"

TcsEquipment* ProgramEquipment = nullptr;

void TcsEquipment::SwitchScaner(TBarCodeEvent Handler, const void* Owner) {
    Scaner->SetConnected(false);
    Scaner->SetOnBarCode(std::move(Handler), Owner);
    Scaner->SetConnected(true);
}
