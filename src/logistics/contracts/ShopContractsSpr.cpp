// The definitions of the contracts' tables and their card scripts.

#include "logistics/contracts/ShopContracts.h"

#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "references/ReferenceSets.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A field as the table of the installer gives it.
struct ContractField {
    const char* Name;
    int Type;
    std::string Length;
    std::string Reference;
    std::string Caption;
    int ListWidth = 0;  // 0: not in the list
    bool Required = false;
    bool Upper = false;
    bool Unique = false;
    bool Visible = true;
    int Page = 1;
    Lines OnChange = {};
    std::string ListValues = {};
    bool InPacket = false;
    std::string Parent = {};
    std::string Relation = {};
};

// A positive constant the register handed to the card, else 0.
Lines readConst(const std::string& Var, const std::string& Name) {
    return {"  if IsExistConst('" + Name + "') then " + Var + " := GetConst('" + Name + "') else " + Var + " := 0;"};
}

void append(Lines& To, const Lines& From) { To.insert(To.end(), From.begin(), From.end()); }

// The constant fixes the field (filled outside filter use) or leaves it free.
Lines fixFromConst(const std::string& Field) {
    Lines l = readConst("C", Field);
    append(l, {"  if (C > 0) then begin", "    if (Form.IsFiltr = 0) then " + Field + ".Id := IntToStr(C);",
               "    " + Field + ".Enabled := False;", "  end else begin", "    " + Field + ".Enabled := True;", "  end;"});
    return l;
}

int writeTable(TShop& Shop, int Group, const std::string& Caption, const char* Table, const std::string& Alias,
               const char* NameField, int Hidden, int Pages, const Lines& OnActivate, const Lines& OnFocus,
               const std::string& PacketField, const std::vector<ContractField>& Fields) {
    TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
    info.Clear();
    info.AllowInsert = info.AllowUpdate = true;
    info.Name = Caption;
    info.SetTableName(Table);
    info.SetAliasName(Alias);
    info.SetFieldName(NameField);
    info.HideInMenu = Hidden;
    info.PageCount = Pages;
    info.IdSettingGroup = Group;
    info.OnActivateScript = OnActivate;
    info.OnChangeFocusScript = OnFocus;
    if (!PacketField.empty()) {
        info.UsePacketInput = 1;
        info.PIFieldName = PacketField;
    }
    const int id = info.WriteTable();
    if (id <= 0) return 0;
    info.Clear();
    info.AllowInsert = info.AllowUpdate = true;
    info.SetTableName("AnyTable");
    info.SetIdTypeSpr(id);
    int nomer = 0;
    for (const ContractField& f : Fields) {
        info.Nomer = ++nomer;
        info.PageNumber = f.Page;
        info.SetFieldName(f.Name);
        info.FieldType = f.Type;
        info.FieldLength = f.Length;
        info.FieldSpr = f.Reference;
        info.FieldNote = f.Caption;
        info.ShowInReestr = f.ListWidth > 0 ? 1 : 0;
        info.WidthInReestr = f.ListWidth;
        info.Is_Always = f.Required ? 1 : 0;
        info.TypeLetter = f.Upper ? 1 : 0;
        info.IsUnique = f.Unique ? 1 : 0;
        info.IsVisible = f.Visible ? 1 : 0;
        info.ShowInPI = f.InPacket ? 1 : 0;
        info.ListValues = f.ListValues;
        info.ParentFieldSpr = f.Parent;
        info.RelationFieldForParent = f.Relation;
        info.IsVirtual = f.Type == 12 ? 1 : 0;
        info.OnChangeScript = f.OnChange;
        info.WriteField();
    }
    return id;
}

int settingGroup(TShop& Shop) {
    TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
    return info.GetSettingGroupId("Договора");
}

} // namespace

std::vector<std::string> ContractsKindActivationScript() {
    return {"begin",
            "  L := GETSETTINGVALUE('Contracts_TOList');",
            "  if (L <> '') then",
            "    TypeOperList.FilterText := 'Status>=0 and ' + SqlWhereFromCommaString(L, 'Id');",
            "end"};
}

std::vector<std::string> ContractActivationScript(int Kind) {
    Lines l = {"begin"};
    if (Kind <= 0) {
        append(l, fixFromConst("IdContractsVid"));
    } else {
        append(l, {"  if (Form.IsFiltr = 0) then IdContractsVid.Id := IntToStr(" + std::to_string(Kind) + ");",
                   "  IdContractsVid.Enabled := False;"});
    }
    append(l, readConst("C", "IdTypeSpr"));
    append(l, {"  if (C > 0) then IdSpr.IdTypeSpr := C;"});
    append(l, fixFromConst("IdSpr"));
    append(l, fixFromConst("IdFirm"));
    l.push_back("end");
    return l;
}

std::vector<std::string> ContractFocusScript() {
    Lines l = {"begin",
               "  F := '';",
               "  L := '';",
               "  T := 0;",
               "  if (Form.IsFiltr = 0) then",
               "  if (CurrentControl = '') or (CurrentControl = 'IDFIRM') or (CurrentControl = 'IDCONTRACTSVID') then begin",
               "    F := 'Status>=0';",
               "    if (IdContractsVid.Id > 0) then begin",
               "      L := SqlSelect('select TypeOperList from ContractsVid where Id=' + IntToStr(IdContractsVid.Id));",
               "      if (L <> '') then F := F + ' and ' + SqlWhereFromCommaString(L, 'Id');",
               "    end;"};
    append(l, readConst("T", "IdTypeSpr"));
    append(l, {"    if (T > 0) then F := F + ' and Type_spr=' + IntToStr(T);",
               "    if (IdFirm.Id > 0) then F := F + ' and IdSpr=' + IntToStr(IdFirm.Id);",
               "    if (F <> IdTypeOper.FilterText) then begin",
               "      IdTypeOper.FilterText := F;",
               "      if (SqlSelect('select count(*) from Type_oper where ' + F) = 1) then",
               "        IdTypeOper.Id := SqlSelect('select Id from Type_oper where ' + F);",
               "    end;",
               "  end;",
               "end"});
    return l;
}

std::vector<std::string> ContractAppActivationScript() {
    Lines l = {"begin", "  T := '';", "  if (Form.IsNewRecord = 1) and (Form.IsFiltr = 0) then Status.ItemIndex := 0;"};
    append(l, readConst("C", "IdContract"));
    append(l, readConst("F", "IdFirm"));
    append(l, readConst("S", "IdSpr"));
    append(l, readConst("V", "IdContractsVid"));
    append(l, {"  if (Form.IsFiltr = 0) and (C > 0) then begin",
               "    IdContract.Id := IntToStr(C);",
               "    IdContract.Enabled := False;",
               "  end else begin",
               "    IdContract.Enabled := True;",
               "    T := '';",
               "    if (F > 0) then T := ' IdFirm=' + IntToStr(F);",
               "    if (S > 0) then begin",
               "      if (T <> '') then T := T + ' and ';",
               "      T := T + ' IdSpr=' + IntToStr(S);",
               "    end;",
               "    if (V > 0) then begin",
               "      if (T <> '') then T := T + ' and ';",
               "      T := T + ' IdContractsVid=' + IntToStr(V);",
               "    end;",
               "    IdContract.FilterText := T;",
               "  end;",
               "end"});
    return l;
}

std::vector<std::string> ContractKindChangeScript() {
    return {"begin",
            "  if (Form.IsFiltr = 0) then begin",
            "    if (IdContractsVid.Id > 0) then",
            "      IdSpr.Label.Caption := SqlSelect('select AnalitNote from ContractsVid where Id=' + IntToStr(IdContractsVid.Id))",
            "    else",
            "      IdSpr.Label.Caption := 'Организация';",
            "  end;",
            "end"};
}

std::vector<std::string> ContractTypeOperChangeScript() {
    return {"begin",
            "  T := 0;",
            "  O := 0;",
            "  if (Form.IsFiltr = 0) and (IdTypeOper.Id > 0) then begin",
            "    T := SqlSelect('select Type_Spr from Type_oper where Id=' + IntToStr(IdTypeOper.Id));",
            "    if (IdSpr.Enabled) and (T > 0) and (T <> IdSpr.IdTypeSpr) then IdSpr.IdTypeSpr := T;",
            "    O := SqlSelect('select IdSpr from Type_oper where Id=' + IntToStr(IdTypeOper.Id));",
            "    if (IdFirm.Id = 0) and (O > 0) then IdFirm.Id := IntToStr(O);",
            "  end;",
            "end"};
}

int TShopContracts::MakeContractsVid() {
    const std::string db = shop_.DatabaseName();
    auto viewId = [&](bool EmptyFilter) {
        const qx::db::Value v = SelectOneValue(
            db, std::string("SELECT FIRST 1 Id FROM DefineAnySpr WHERE Upper(TableName) = 'TYPE_OPER' AND Status >= 0") +
                    (EmptyFilter ? " AND coalesce(FilterText, '') = ''" : "") + " ORDER BY Id");
        return v.isNull() ? 0 : int(v.asInt64());
    };
    int view = viewId(true);
    if (view <= 0) {
        ExecStatement(db,
                      "INSERT INTO DefineAnySpr (Id, Name, FieldId, FieldName, FieldCode, CodeLength, TableName, "
                      "DefaultOrder, IsQuery, FilterText, Status) VALUES (Gen_Id(DefineAnySpr, 1), 'Объекты учета', "
                      "'Id', 'Name', 'Code', 50, 'TYPE_OPER', 'Code', 1, '', 0)");
        view = viewId(true);
    }
    writeTable(shop_, settingGroup(shop_), "Договора. Виды договоров", "ContractsVid", "CVID", "Name", 0, 1,
               ContractsKindActivationScript(), {}, "",
               {{"Name", 0, "80", "", "Наименование", 200, true, false, true},
                {"TypeOperList", 6, "", "2," + std::to_string(view), "Допустимые объекты учета", 0, true},
                {"AnalitNote", 0, "40", "", "Подпись к аналитике", 80, true},
                {"IsAppCenaInput", 9, "", "", "Вводить согласование цен", 80, true}});
    return view;
}

void TShopContracts::MakeContractsTables(int Kind, const std::string& KindName, int IdView, int IdKindsDefinition,
                                         bool WithApps, const std::string& CounterpartCaption) {
    const int group = settingGroup(shop_);
    const std::string suffix = Kind > 0 ? "_" + std::to_string(Kind) : "";
    const std::string named = Kind > 0 ? ". " + KindName : "";
    const int owners = shop_.IdTypeSprOfOwners;
    const std::string owner = "1," + std::to_string(owners);
    const int contracts =
        writeTable(shop_, group, Kind > 0 ? "Договора. Реестр договоров. " + KindName : "Договора. Реестр договоров",
                   "Contracts", "con" + suffix, "NDoc", 1, 1, ContractActivationScript(Kind), ContractFocusScript(), "",
                   {{"NDoc", 0, "10", "", "Номер договора", 80, true, true},
                    {"DateDoc", 4, "", "", "Дата", 80, true},
                    {"IdFirm", 2, "", owner, "Субъект хозяйствования", 80, true},
                    {"IdContractsVid", 2, "", "3," + std::to_string(IdKindsDefinition), "Вид договора", 80, true,
                     false, false, true, 1, ContractKindChangeScript()},
                    {"IdTypeOper", 2, "", "2," + std::to_string(IdView), "Объект учета", 80, true, false, false, true,
                     1, ContractTypeOperChangeScript()},
                    {"IdSpr", 2, "", owner, CounterpartCaption.empty() ? "Организация" : CounterpartCaption, 80,
                     true}});
    if (!WithApps || contracts <= 0) return;
    const int rows = writeTable(
        shop_, group, "Договора. Приложение к договору. Содержимое" + named, "ContractsAppRow", "CAPPROW" + suffix,
        "IdLabel", 1, 1, {}, {}, "IDLABEL",
        {{"IdContractsApp", 3, "10.0", "", "IdContractsApp", 0, false, false, false, false},
         {"IdLabel", 2, "", "4,0", "Товар", 350, true},
         {"BarCode", 0, "15", "", "Штрих-код", 80},
         {"Cena", 3, "10.2", "", "Цена", 80, false, false, false, true, 1, {}, "", true}});
    writeTable(shop_, group, "Договора. Приложения к договорам" + named, "ContractsApp", "CAPP" + suffix, "IdContract",
               1, 3, ContractAppActivationScript(), {}, "",
               {{"IdContract", 2, "", "3," + std::to_string(contracts), "Договор", 80, true},
                {"Status", 10, "", "", "Статус", 80, true, false, false, false, 1, {},
                 "Не активный\r\nАктивный\r\nВ архиве"},
                {"NDoc", 0, "10", "", "Номер приложения", 80, true, true},
                {"DateDoc", 4, "", "", "Дата", 80, true},
                {"Prim", 0, "80", "", "Примечание", 80},
                {"Row", 12, "", "3," + std::to_string(rows), "Строки", 0, false, false, false, true, 2, {}, "", false,
                 "ID", "IdContractsApp"},
                {"Note", 7, "", "", "Заметки", 0, false, false, false, true, 3}});
}

void TShopContracts::MakeSystemSpr() {
    MakeContractsVid();
    TShopAnyTableSprInfo finder(shop_.DatabaseName(), shop_.GenId);
    const int kinds = finder.FindIdTypeSpr("CVID");
    const qx::db::Value first =
        SelectOneValue(shop_.DatabaseName(),
                       "SELECT FIRST 1 Id FROM DefineAnySpr WHERE Upper(TableName) = 'TYPE_OPER' AND Status >= 0 ORDER BY Id");
    const int view = first.isNull() ? 0 : int(first.asInt64());
    MakeContractsTables(0, "", view, kinds, true, "Организация");
    const TSelectedRows rows =
        SelectRows(shop_.DatabaseName(), "SELECT * FROM ContractsVid WHERE Status >= 0 ORDER BY Name");
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        const qx::db::Value note = rows.Field(i, "ANALITNOTE");
        const std::string caption = note.isNull() ? std::string() : Trim(note.asString());
        const qx::db::Value app = rows.Field(i, "ISAPPCENAINPUT");
        MakeContractsTables(int(rows.Field(i, "ID").asInt64()), Trim(rows.Field(i, "NAME").asString()), view, kinds,
                            !app.isNull() && app.asInt64() == 1, caption.empty() ? "Организация" : caption);
    }
}

void InstallContractsReferenceSet() {
    RegisterReferenceSetInstaller({.ItemName = "itemSystemSprContracts",
                                   .Caption = "Формирование записей по справочникам (Договоры)",
                                   .AnyTableOnly = true,
                                   .Usable = [](TShop& Shop) { return ShopContracts(Shop) != nullptr; },
                                   .Install =
                                       [](TShop& Shop) {
                                           if (TShopContracts* c = ShopContracts(Shop)) c->MakeSystemSpr();
                                       }});
}
