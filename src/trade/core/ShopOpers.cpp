// Objects of accounting (Type_oper), their groups (Shops) and document numbers.

#include "trade/core/Shop.h"
#include "platform/os/NameValue.h"
#include "core/data/IdList.h"
#include "trade/core/ShopColumns.h"
#include "trade/core/OptionLines.h"

#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/ReportVariables.h"

#include <cctype>

namespace {

using namespace shopcolumns;

// Made on first use: the window layer installs it while the modules
// register, which may come before this file's own globals are made.
ShopListWindowRunner& shopListWindow() {
    static ShopListWindowRunner runner;
    return runner;
}

bool plainName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_') || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

using namespace shopcolumns;

ShopListWindowRunner SetShopListWindow(ShopListWindowRunner Runner) {
    ShopListWindowRunner previous = std::move(shopListWindow());
    shopListWindow() = std::move(Runner);
    return previous;
}

TcsViewQuery& TShop::GetTypeOper(int IdType) {
    if (!typeOperQuery_) {
        typeOperQuery_ = std::make_unique<TcsViewQuery>();
        typeOperQuery_->SetSQLConnection(&Connection());
        typeOperQuery_->SetSQL("SELECT * FROM Type_oper WHERE id = :IdType");
        // Looked up row by row (a window's columns, a list's names): the
        // statement stays prepared between the look-ups.
        typeOperQuery_->Prepare();
    }
    OpenByParam(typeOperQuery_.get(), "IdType", Variant(IdType));
    return *typeOperQuery_;
}

TcsViewQuery& TShop::GetCommonSpr(int Id) {
    if (!CommonSprQuery) {
        CommonSprQuery = std::make_unique<TcsViewQuery>();
        CommonSprQuery->SetSQLConnection(&Connection());
        CommonSprQuery->SetSQL("SELECT * FROM CommonSpr WHERE id = :id");
        CommonSprQuery->Prepare();
    }
    OpenByParam(CommonSprQuery.get(), "Id", Variant(Id));
    return *CommonSprQuery;
}

bool TShop::ReadOpers(int IdType, Opers& Oper) {
    TcsViewQuery& q = GetTypeOper(IdType);
    Oper = Opers{};
    Oper.Id = IdType;
    auto I = [&](std::string_view n) { return asInt(column(q, n)); };
    auto B = [&](std::string_view n) { return asBool(column(q, n)); };
    auto S = [&](std::string_view n) { return asText(column(q, n)); };
    Oper.IdSpr = I("IdSpr");
    Oper.IdBuhBook = I("IdBuhBook");
    Oper.Code = TrimRight(S("Code"));
    Oper.Name = S("Name");
    if (q.findField("AnalitName")) Oper.AnalitName = S("AnalitName");
    Oper.AskDeletePlatOutDoc = B("AskDeletePlatOutDoc");
    Oper.CodeSprDefault = TrimRight(S("CodeSprDefault"));
    Oper.CorrOper = TrimEdgeCommas(RemoveChars(S("CorrOper"), " "));
    Oper.CorrOperDefault1 = I("CorrOperDefault1");
    Oper.CorrOperDefault2 = I("CorrOperDefault2");
    const int status = I("DefaultStatus");
    Oper.DefaultStatus = static_cast<uint16_t>(status == 0 || status == 1 ? status : 0);
    Oper.PrintForms = Trim(S("PrintForms"));
    Oper.IdCurrency = I("IdCurrency");
    Oper.IdReestrFields1 = I("IdReestrFields1");
    Oper.IdReestrFieldsInDoc1 = I("IdReestrFieldsInDoc1");
    Oper.IdReestrFields2 = I("IdReestrFields2");
    Oper.IdReestrFieldsInDoc2 = I("IdReestrFieldsInDoc2");
    Oper.IdTreeTaskKart = I("IdTreeTaskKart");
    Oper.IdRights = I("IdRights");
    Oper.IdRights1 = I("IdRights1");
    Oper.IdRights2 = I("IdRights2");
    Oper.IdShop = I("IdShop");
    Oper.IdShopCena = I("IdShopCena") < 1 ? Oper.IdShop : I("IdShopCena");
    Oper.Has_row = I("Has_row");
    Oper.Has_nacenka = B("Has_nacenka");
    Oper.KindTypeOperList = I("KindTypeOperList");
    Oper.KontrAgentName = TrimRight(S("KontrAgentName"));
    Oper.KontrAgentName1 = TrimRight(S("KontrAgentName1"));
    Oper.KontrAgentName2 = TrimRight(S("KontrAgentName2"));
    Oper.MakeN1 = B("MakeN1");
    // Bank objects number their payment orders themselves.
    Oper.MakeN2 = IdList::Parse(IDOPERS).Contains(IdType) ? false : B("MakeN2");
    Oper.Make2Reestr = B("Make2Reestr");
    Oper.ModelsCalc = S("ModelsCalc");
    Oper.Type_Spr = I("Type_Spr");
    if (Oper.Type_Spr > 0) {
        if (!defineSprQuery_) {
            defineSprQuery_ = std::make_unique<TcsViewQuery>();
            defineSprQuery_->SetSQLConnection(&Connection());
            defineSprQuery_->SetSQL("SELECT * FROM DefineSpr WHERE id = :Id");
        }
        OpenByParam(defineSprQuery_.get(), "ID", Variant(Oper.Type_Spr));
        Oper.SprName = asText(column(*defineSprQuery_, "Name"));
        defineSprQuery_->close();
    }
    Oper.NameReestr1 = TrimRight(S("NameReestr1"));
    Oper.NameReestr2 = TrimRight(S("NameReestr2"));
    Oper.NDocGeneratorFormula1 = TrimRight(S("NDocGeneratorFormula1"));
    Oper.NDocFormula1 = TrimRight(S("NDocFormula1"));
    Oper.NDocGeneratorFormula2 = TrimRight(S("NDocGeneratorFormula2"));
    Oper.NDocFormula2 = TrimRight(S("NDocFormula2"));
    Oper.PayOrderField = I("OrderInPlat") == 1 ? "SrokOpl" : "DateDoc";
    Oper.UsePlat = B("UsePlat");
    Oper.PlatOper = Oper.UsePlat ? TrimEdgeCommas(Trim(S("PlatOper"))) : std::string();
    Oper.PlatOperByDefault = I("PlatOperByDefault");
    Oper.ShowCurrentSaldoSpr = B("ShowCurrentSaldoSpr");
    Oper.ShowDocByPlat = B("ShowDocByPlat");
    Oper.ShowInReestr = B("ShowInReestr");
    Oper.SprReportForms = TrimRight(S("SprReportForms"));
    Oper.TypeKontrAgent = I("TypeKontrAgent");
    Oper.UseCurrency = I("UseCurrency") == 1;
    Oper.UseSF = B("UseSF");
    Oper.UseSrokOpl = B("UseSrokOpl");
    Oper.AskFiltrInReestr = TOptionLines(S("SettingValues")).ReadFlag("ASKFILTRINREESTR");
    const bool found = !q.eof() && I("Id") == IdType;
    q.close();
    return found;
}

bool TShop::ReadShops(int IdShop, Shops& Shop) {
    Shop = Shops{};
    if (IdShop < 1) return false;
    if (!ShopsQuery) {
        ShopsQuery = std::make_unique<TcsViewQuery>();
        ShopsQuery->SetSQLConnection(&Connection());
        ShopsQuery->SetSQL("select * from SHOPS where id = :Id");
    }
    TcsViewQuery& q = *ShopsQuery;
    if (q.ParamByName("Id") != qx::db::Value(IdShop)) {
        q.close();
        q.ParamByName("Id") = qx::db::Value(IdShop);
    }
    if (!q.active()) q.open();
    if (q.eof()) return false;
    Shop.ID = asInt(column(q, "ID"));
    Shop.Name = asText(column(q, "Name"));
    Shop.FieldCena = asText(column(q, "FieldCena"));
    Shop.LabelCategories = Trim(asText(column(q, "LabelCategories")));
    Shop.PrintForms = Trim(asText(column(q, "PrintForms")));
    Shop.KindCena = asInt(column(q, "KindCena"));
    Shop.FieldCenaInForSeb = Trim(asText(column(q, "FieldCenaInForSeb")));
    return true;
}

int TShop::GetTypeOperBySpr(int IdSpr) {
    const qx::db::Value v = SelectOneValue(
        Connection().Name(),
        "SELECT Type_Oper.ID FROM CommonSpr left outer join Type_oper on type_oper.type_spr = CommonSpr.Id_type\n"
        "  WHERE CommonSpr.id = :IdSpr\n  AND Type_oper.Has_row >= 1",
        {{"IdSpr", qx::db::Value(IdSpr)}});
    return asInt(v);
}

int TShop::GetIdShopBySpr(int IdSpr) {
    if (auto it = idShopBySpr_.find(IdSpr); it != idShopBySpr_.end() && it->second > 0) return it->second;
    const int idShop = asInt(SelectOneValue(Connection().Name(),
                                            "SELECT Type_Oper.IdShop FROM CommonSpr, Type_oper\n"
                                            "  WHERE CommonSpr.id = :IdSpr AND Type_oper.type_spr = CommonSpr.Id_type\n"
                                            "  AND Type_oper.Has_row = 1",
                                            {{"IdSpr", qx::db::Value(IdSpr)}}));
    idShopBySpr_[IdSpr] = idShop;
    return idShop;
}

bool TShop::SelectShop() {
    CurrentIdShop = -1;
    CurrentShopName.clear();
    bool chosen = false;
    Shops shop;
    // Without a main group in the settings (a new enterprise has none) the
    // user picks the group where the list window is at hand.
    const bool ask = AskShop || (shopListWindow() && !ReadShops(CodeShop, shop));
    if (ask) {
        TcsViewQuery q;
        q.SetSQLConnection(&Connection());
        q.SetSQL("select * from shops order by name");
        q.open();
        int id = 0;
        std::string name;
        if (const ShopListWindowRunner& pick = shopListWindow(); pick && pick(q, id, name) && id > 0) {
            CurrentIdShop = id;
            CurrentShopName = name;
            chosen = true;
        }
    } else {
        if (!ReadShops(CodeShop, shop)) {
            ShowInfo("Укажите код магазина по умолчанию в настройке (\"Настройка\" > \"Общие параметры системы\" > раздел "
                     "\"ОСНОВНАЯ_НАСТРОЙКА\" > \"Основной IdShop\")");
            return false;
        }
        CurrentIdShop = shop.ID;
        CurrentShopName = shop.Name;
        chosen = true;
    }
    if (chosen) ReportVariables().Set("IdShop", CurrentIdShop);
    return chosen;
}

void TShop::GetNDocGeneratorName(int Id, std::string_view Sign, std::string& Name) {
    if (Sign == "+" || Sign == "-") {
        TcsViewQuery& q = GetTypeOper(Id);
        const std::string code = asText(column(q, "Code"));
        q.close();
        // A code that is no plain name (Cyrillic letters, blanks) would make
        // an invalid generator name; the object's id stands for it then.
        if (plainName(code)) {
            Name = "NDoc_Doc" + code + (Sign == "+" ? "_1" : "_2");
            return;
        }
        Name = "NDoc_Doc_" + std::to_string(Id) + std::string(Sign == "+" ? "_1" : "_2");
        return;
    }
    const std::string text = Id <= 0 ? std::string() : std::to_string(Id);
    Name = "NDoc_Doc_" + text + Trim(Sign);
}

void TShop::GetNewNDoc(std::string_view Formula, std::string_view NumFormula, int IdTypeOperIn, int IdTypeOperOut,
                       int IdTypeOper, std::string& NDoc) {
    (void)NumFormula;
    std::string name;
    if (IsEmptyStr(Formula)) {
        if (IdTypeOper > 0)
            GetNDocGeneratorName(IdTypeOper, " ", name);
        else if (IdTypeOperIn > 0)
            GetNDocGeneratorName(IdTypeOperIn, "+", name);
        else if (IdTypeOperOut > 0)
            GetNDocGeneratorName(IdTypeOperOut, "-", name);
    }
    NDoc.clear();
    if (name.empty()) return;
    int value = 0;
    if (GenId) {
        value = GenId->GetNextId(name, 1);
    } else {
        TGenId gen;
        gen.DataBaseName = Connection().Name();
        value = gen.GetNextId(name, 1);
    }
    NDoc = std::to_string(value);
    if (NDoc.size() < 6) NDoc = std::string(6 - NDoc.size(), '0') + NDoc;
}
