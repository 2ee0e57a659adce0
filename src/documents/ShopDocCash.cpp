// The fiscal register of the business object (TShop::ShopKKM over its
// driver) as saving and the after-save processing drive it.

#include "documents/ShopDocSave.h"

#include "equipment/ShopKKM.h"
#include "trade/core/Shop.h"

namespace {

class ShopKKMRegister : public TDocCashRegister {
public:
    bool InUse() override { return cash() != nullptr; }
    bool Connected() override { return cash() && cash()->Connected(); }
    std::string LastError() override {
        std::string text;
        if (TcsCash* c = cash()) c->GetLastError(text);
        return text;
    }
    bool RegisterSumDiscount(Currency Amount) override { return cash() && cash()->RegisterSumDiscount(Amount) == 0; }
    bool PrintReceiptText(const std::string& Text) override { return cash() && cash()->PrintReceiptText(Text) == 0; }
    bool PrintBarCode(const std::string& Code) override { return cash() && cash()->PrintBarCode(Code) == 0; }
    bool CloseCheckByDoc(int IdDoc, const Moves& DocMove) override {
        return kkm() && kkm()->CloseCheckByDoc(IdDoc, DocMove);
    }
    bool PrintCheckByDoc(int IdSection, int IdDoc, int KindChek, const Moves& DocMove, bool AskChange,
                         int IdSubject) override {
        return kkm() && kkm()->PrintCheckByDoc(IdSection, IdDoc, KindChek, DocMove, AskChange, IdSubject);
    }
    bool PrintReturnCheckByDoc(int IdSection, int IdDoc, const Moves& DocMove) override {
        return kkm() && kkm()->PrintReturnCheckByDoc(IdSection, IdDoc, DocMove, true, 0);
    }

    bool SeveralDevices() override { return cash() && cash()->LogicalDevices() > 1; }
    TcsCash* Cash() override { return cash(); }
    TcsDisplay* Display() override { return MainShop && MainShop->ShopKKM ? MainShop->ShopKKM->Display.get() : nullptr; }

private:
    // The workstation's own register is in use whatever the AMC setting
    // (UseKKM) says: the equipment turns that path off when it has one.
    static TShop_KKM* kkm() { return MainShop ? MainShop->ShopKKM : nullptr; }
    static TcsCash* cash() { return kkm() ? kkm()->Cash.get() : nullptr; }
};

} // namespace

void InstallShopKKMRegister() { SetDocCashRegister(std::make_shared<ShopKKMRegister>()); }
