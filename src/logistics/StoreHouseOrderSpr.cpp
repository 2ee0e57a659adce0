// The reference set of the warehouse orders: pick lists, the kinds, the
// order headers (one definition for all kinds and one per kind), parts and
// rows of picking and receiving orders, the states of a part and the report
// rows of the order form.

#include "logistics/StoreHouseSpr.h"

#include "core/data/CommonSql.h"
#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "logistics/StoreHouseSettings.h"
#include "references/ShopAnyTableSprInfo.h"
#include "trade/core/Shop.h"

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What a reference field points at: an analytic reference kind (1), a pick
// list by name (2), a definition written by the set (3), the goods (4).
struct Ref {
    int Kind = 0;
    std::string Target = {};
    int Id = 0;
};

struct Field {
    const char* Name;
    int Type;
    const char* Length;
    const char* Caption;
    int ListWidth = 0;
    bool Required = false;
    Ref Reference = {};
    bool Upper = false;
    int Page = 1;
    bool Visible = true;
    bool Unique = false;
    int Width = 0;  // of a field that is not listed
    const char* Hint = "";
    const char* ListValues = "";
    std::vector<std::string> OnChange = {};
};

struct Installer {
    TShop& Shop;
    const TStoreHouseSettings& Settings;
    std::vector<std::string> Errors;

    int settingGroup() {
        TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
        return info.GetSettingGroupId("Логистика");
    }

    int64_t count(const std::string& Sql, const TSqlParamValues& Params = {}) {
        return SelectOneValue(MainConnectionName, Sql, Params).asInt64();
    }
    int idOf(const std::string& Sql, const TSqlParamValues& Params = {}) {
        const qx::db::Value v = SelectOneValue(MainConnectionName, Sql, Params);
        return v.isNull() ? 0 : static_cast<int>(v.asInt64());
    }
    void exec(const std::string& What, const std::string& Sql, const TSqlParamValues& Params = {}) {
        try {
            ExecStatement(MainConnectionName, Sql, Params);
        } catch (const std::exception& e) {
            Errors.push_back(What + ": " + e.what());
        }
    }

    // A pick list over a table, appended when the table has no live one.
    void ensurePickList(const char* Name, const char* Table, const char* FieldName, const char* FieldCode,
                        const char* Order) {
        if (count("select count(*) from DefineAnySpr where Upper(TableName) = :T and coalesce(Status, 0) >= 0 and "
                  "coalesce(FilterText, '') = ''",
                  {{"T", qx::db::Value(std::string(Table))}}) > 0)
            return;
        exec(std::string("pick list ") + Name,
             "insert into DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, DefaultOrder, "
             "IsQuery, Status) values (Gen_Id(DefineAnySpr, 1), :Name, :T, 'Id', :FN, :FC, 50, :O, 1, 0)",
             {{"Name", qx::db::Value(std::string(Name))},
              {"T", qx::db::Value(std::string(Table))},
              {"FN", qx::db::Value(std::string(FieldName))},
              {"FC", qx::db::Value(std::string(FieldCode))},
              {"O", qx::db::Value(std::string(Order))}});
    }
    int pickList(const std::string& Name) {
        return idOf("select first 1 Id from DefineAnySpr where Upper(Name) starting with :N and coalesce(Status, 0) >= 0 "
                    "order by Id",
                    {{"N", qx::db::Value(UpperCaseRus(Name))}});
    }
    int pickListOf(const char* Table) {
        return idOf("select first 1 Id from DefineAnySpr where Upper(TableName) = :T and coalesce(Status, 0) >= 0 "
                    "order by Id",
                    {{"T", qx::db::Value(std::string(Table))}});
    }

    // The states of a part, their pick list, the consignees' pick list (its
    // filter follows the setting) and the report rows of the order form.
    void partsCommon() {
        if (pickListOf("STOREHOUSE_DOCSTATES") <= 0)
            exec("pick list of the states",
                 "insert into DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, "
                 "DefaultOrder, IsQuery, FilterText) values (Gen_Id(DefineAnySpr, 1), 'Логистика. Состояния документов', "
                 "'STOREHOUSE_DOCSTATES', 'Id', 'Name', 'NAME', 60, 'Name', 1, '')");
        std::string filter;
        std::istringstream ids(Settings.StoreHouseCustomers);
        std::string kinds;
        for (std::string id; std::getline(ids, id, ',');)
            if (const std::string t = Trim(id); !t.empty() && t.find_first_not_of("0123456789") == std::string::npos)
                kinds += (kinds.empty() ? "" : ",") + std::to_string(std::atoi(t.c_str()));
        filter = "(" + (kinds.empty() ? std::string("Id_Type = 0") : "Id_Type in (" + kinds + ")") + ")";
        const int consignees = pickList("Логистика. Грузополучатели");
        if (consignees <= 0)
            exec("pick list of the consignees",
                 "insert into DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, "
                 "DefaultOrder, IsQuery, FilterText) values (Gen_Id(DefineAnySpr, 1), 'Логистика. Грузополучатели', "
                 "'COMMONSPR', 'Id', 'Name', 'CODE', 6, 'Name', 1, :F)",
                 {{"F", qx::db::Value(filter)}});
        else
            exec("filter of the consignees", "update DefineAnySpr set FilterText = :F where Id = :Id and "
                                             "coalesce(FilterText, '') <> :F",
                 {{"F", qx::db::Value(filter)}, {"Id", qx::db::Value(consignees)}});
        // The lists the parts' checker and the receiving rows' supplier pick
        // from; a new enterprise has neither, and a field referring to no
        // list could not be filled.
        if (pickList("Все пользователи системы") <= 0)
            exec("pick list of the users",
                 "insert into DefineAnySpr (Id, Name, FieldId, FieldName, FieldCode, FieldCode1, CodeLength, TableName, "
                 "DefaultOrder, IsQuery, FilterText) values (Gen_Id(DefineAnySpr, 1), 'Все пользователи системы', 'Id', "
                 "'UserName', 'Id', '', 6, 'USERS', 'UserName', 1, '(isGroup=0) or (IsGroup is null)')");
        if (pickList("Логистика. Поставщики") <= 0)
            exec("pick list of the suppliers",
                 "insert into DefineAnySpr (Id, Name, TableName, FieldId, FieldName, FieldCode, CodeLength, "
                 "DefaultOrder, IsQuery, FilterText) values (Gen_Id(DefineAnySpr, 1), 'Логистика. Поставщики', "
                 "'COMMONSPR', 'Id', 'Name', 'CODE', 6, 'Name', 1, '')");
        static const char* states[] = {"Создан", "На сборке", "Собирается", "Собран", "Отгружен", "Доставляется",
                                       "Доставлен"};
        for (int i = 0; i < 7; ++i) {
            const TSqlParamValues p{{"Id", qx::db::Value(i + 1)}, {"Name", qx::db::Value(std::string(states[i]))}};
            exec("state " + std::to_string(i + 1), "delete from STOREHOUSE_DOCSTATES where Id = :Id", {p[0]});
            exec("state " + std::to_string(i + 1), "insert into STOREHOUSE_DOCSTATES (Id, Name) values (:Id, :Name)", p);
        }
        static const struct {
            int Id, Parent;
            const char* Name;
        } reports[] = {{54, 1, "Логистика"},
                       {55, 54, "Распоряжения на сборку"},
                       {56, 54, "Распоряжения на сборку. Сборочные части"},
                       {57, 54, "Распоряжения на сборку. Список товаров"},
                       {58, 54, "Распоряжения на сборку. Список документов"}};
        for (const auto& r : reports)
            if (count("select count(*) from  ListReports where Id = :Id", {{"Id", qx::db::Value(r.Id)}}) == 0)
                exec("report " + std::to_string(r.Id), "Insert into ListReports (Id,Parent,Name) Values (:Id, :P, :N)",
                     {{"Id", qx::db::Value(r.Id)}, {"P", qx::db::Value(r.Parent)}, {"N", qx::db::Value(std::string(r.Name))}});
    }

    std::string refText(const Ref& R) {
        switch (R.Kind) {
        case 1: return "1," + std::to_string(R.Id);
        case 2: return "2," + std::to_string(pickList(R.Target));
        case 3: return "3," + std::to_string(R.Id);
        case 4: return "4,0";
        default: return {};
        }
    }

    // Writes a definition and its fields; its id, 0 when it failed.
    int write(const std::string& Caption, const char* Table, const std::string& Alias, int Pages, const char* NameField,
              bool Hidden, const std::vector<std::string>& OnActivate, const std::vector<Field>& Fields,
              bool StatusAsDocument = false) {
        TShopAnyTableSprInfo info(Shop.DatabaseName(), Shop.GenId);
        info.Clear();
        info.AllowInsert = info.AllowUpdate = true;
        info.Name = Caption;
        info.SetTableName(Table);
        info.SetAliasName(Alias);
        info.PageCount = Pages;
        info.SetFieldName(NameField);
        info.HideInMenu = Hidden ? 1 : 0;
        info.IdSettingGroup = settingGroup();
        info.OnActivateScript = OnActivate;
        if (StatusAsDocument) info.OnChangeFocusScript = {"begin", "end"};
        const int id = info.WriteTable();
        if (id <= 0) {
            Errors.push_back("Справочник <" + Caption + "> не записан");
            return 0;
        }
        if (StatusAsDocument)
            exec(Caption, "Update DefineSprInAnyTable set ISSTATUSASDOCUMENT = 1 where id = :Id and "
                          "coalesce(ISSTATUSASDOCUMENT, 0) <> 1",
                 {{"Id", qx::db::Value(id)}});
        info.Clear();
        info.AllowInsert = info.AllowUpdate = true;
        info.SetTableName("AnyTable");
        info.SetIdTypeSpr(id);
        int nomer = 0;
        for (const Field& f : Fields) {
            info.Nomer = ++nomer;
            info.PageNumber = f.Page;
            info.SetFieldName(f.Name);
            info.FieldType = f.Type;
            info.FieldLength = f.Length;
            info.FieldNote = f.Caption;
            info.FieldHint = f.Hint;
            info.ListValues = f.ListValues;
            info.ShowInReestr = f.ListWidth > 0 ? 1 : 0;
            info.WidthInReestr = f.ListWidth > 0 ? f.ListWidth : f.Width;
            info.Is_Always = f.Required ? 1 : 0;
            info.IsUnique = f.Unique ? 1 : 0;
            info.TypeLetter = f.Upper ? 1 : 0;
            info.IsVisible = f.Visible ? 1 : 0;
            info.FieldSpr = refText(f.Reference);
            info.OnChangeScript = f.OnChange;
            if (!info.WriteField()) Errors.push_back("Поле <" + std::string(f.Name) + "> справочника <" + Caption + "> не записано");
        }
        return id;
    }

    static std::vector<std::string> kindActivation() {
        return {"begin", "  IdTypeOper.FilterText := 'Status>=0 and Has_row>0';", "end"};
    }

    int writeKinds(bool Picking) {
        ensurePickList("Объекты учета", "TYPE_OPER", "Name", "Code", "Code");
        ensurePickList("Виды движения", "MOVES", "Name", "Name", "Name");
        std::vector<Field> f = {
            {"Name", 0, "80", "Наименование", 200, true, {}, false, 1, true, true},
            {"IdTypeOper", 2, "", "Объект учета", 0, true, {2, "Объекты учета"}, false, 1, true, false, 0, "", "",
             {"begin", "  IdMoves.FilterText := '(IdTypeSection = '+IntToStr(IdTypeOper.Id)+')';", "end"}},
            {"IdMoves", 2, "", "Вид движения", 200, true, {2, "Виды движения"}},
            {"IdMakeType", 10, "50", "Способ формирования", 200, true, {}, false, 1, true, false, 0, "",
             Picking ? "По заказу. По каждом заказу свое распоряжение\r\n По клиенту. По нескольким заказам одного "
                       "покупателя\r\nСводные. По заказам нескольких клиентов"
                     : "По заказу. По каждому заказу свое распоряжение\r\n По поставщику. По нескольким заказам "
                       "одного поставщика\r\nСводные. По заказам несколькии поставщикам"},
            {"IsUseOrderParts", 9, "0", "Разбивать на части", 60, true},
        };
        if (Picking) f.push_back({"ISTHROUGH", 9, "0", "Сквозное", 60, true, {}, false, 1, true, false, 0,
                                  "Сразу формировать накладные на отгрузку"});
        // The kind of the documents made from the kind's orders, which the
        // document-making procedures read.
        f.push_back({Picking ? "IdMovesOut" : "IdMovesIn", 2, "", Picking ? "Вид движения накладных на отгрузку"
                                                                          : "Вид движения приходных накладных",
                     200, false, {2, "Виды движения"}});
        f.push_back({"RightInfo", 7, "", "Служебное", 0, false, {}, false, 2, false});
        return write(Picking ? "Распоряжения на сборку. Виды документов" : "Распоряжения на приемку. Виды документов",
                     Picking ? "StoreHouse_OrderTypes" : "StoreHouse_IncomingTypes", Picking ? "STHOT" : "STHINT", 2,
                     "Name", false, kindActivation(), f);
    }

    void writeHeader(bool Picking, int KindsId, int Kind, const std::string& KindName) {
        const char* kindField = Picking ? "IdOrderType" : "IdIncomingType";
        const std::string k = kindField;
        std::vector<std::string> activation;
        if (Kind <= 0)
            activation = {"begin", "  if IsExistConst('" + k + "') then begin", "    Id1 := GetConst('" + k + "');",
                          "  end else begin", "    Id1 := 0;", "  end;", "  if (Id1 > 0) then", "   begin",
                          "    if (Form.IsFiltr = 0) then " + k + ".Id := IntToStr(Id1);", "    " + k + ".Enabled := False;",
                          "   end ", "  else ", "   begin", "    " + k + ".Enabled := True;", "   end;", "end"};
        else
            activation = {"begin", "  if (Form.IsFiltr = 0) then ", "      " + k + ".Id := " + std::to_string(Kind) + ";",
                          "  " + k + ".Enabled := False;", "end"};
        std::vector<Field> f = {{"NDoc", 0, "10", "Номер", 80, true, {}, true},
                                {"DateDoc", 4, "", "Дата", 80, true}};
        if (Picking && Settings.IsShowPrintedDocs) f.push_back({"WasPrintedDocs", 9, "", "Распечатан пакет документов", 50});
        f.push_back({kindField, 2, "", "Вид распоряжения", 80, true, {3, "", KindsId}});
        f.push_back({"IdTypeOper", 2, "", "Объект учета", 80, true, {2, "Объекты учета"}});
        f.push_back({"Prim", 0, "200", "Примечание", 200, true, {}, true});
        f.push_back({"IdMove", 2, "", "Вид движения", 80, true, {2, "Виды движения"}});
        f.push_back({"IdManager", 2, "", "Менеджер", 150, true, {1, "", Settings.StoreHouseManagerSpr}});
        f.push_back({"IdSupervisor", 2, "", "Контролер", 150, true, {1, "", Settings.StoreHouseWorkerSpr}});
        if (Picking) f.push_back({"IdRoad", 3, "8", "Маршрут", 150, true});
        f.push_back({"QUANTITYPACK", 3, "9", "Кол. мест", 50, true});
        const std::string base = Picking ? "Распоряжения на сборку" : "Распоряжения на приемку";
        const std::string alias = Picking ? "STHORDRS" : "STHINCOMS";
        write(Kind <= 0 ? base : base + ". " + KindName, Picking ? "StoreHouse_Orders" : "StoreHouse_Incomings",
              Kind <= 0 ? alias : alias + "_" + std::to_string(Kind), 1, "NDoc", true, activation, f, true);
    }

    void writePartsAndRows(bool Picking) {
        partsCommon();
        const int worker = Settings.StoreHouseWorkerSpr;
        std::vector<Field> parts = {{Picking ? "IDORDER" : "IDINCOMING", 3, "10", "Заголовок"},
                                    {"NDOC", 0, "10", "Номер", 50}};
        if (Picking) parts.push_back({"isCheckit", 9, "2", "Проверено", 40});
        parts.push_back({"IdWorker", 2, "", Picking ? "Собирал" : "Принимал", 200, false, {1, "", worker}});
        if (Settings.IsInputSupervisorInParts) parts.push_back({"IdSupervisor", 2, "", "Контролер", 150, true, {1, "", worker}});
        parts.push_back({"IdDocState", 2, "", "Состояние", 200, false, {2, "Логистика. Состояния документов"}});
        parts.push_back({"DateCreate", 19, "", "Создан", 80});
        parts.push_back({"DateBegin", 19, "", Picking ? "Начало сборки" : "Начало приемки", 80});
        parts.push_back({"DateEnd", 19, "", "Окончание", 0, false, {}, false, 1, true, false, 80});
        parts.push_back({"QUANTITYPACK", 3, "9", "Кол. мест", 50, true});
        if (Picking) parts.push_back({"IDUSERCHECKIT", 2, "", "Проверил", 100, false, {2, "Все пользователи системы"}});
        write(Picking ? "Распоряжения на сборку. Сборочные части" : "Распоряжения на приемку. Части",
              Picking ? "StoreHouse_OrderParts" : "StoreHouse_IncomingParts", Picking ? "STHORDRPRTS" : "STHINCSPRTS", 1,
              "NDoc", true, {}, parts);

        const bool delta = Settings.IsInputDeltainRows;
        std::vector<Field> rows = {{Picking ? "IDORDER" : "IDINCOMING", 3, "10", "Заголовок"},
                                   {Picking ? "IDORDERPART" : "IDINCOMINGPART", 3, "10", Picking ? "Сборочная часть" : "Часть"},
                                   {"IDDOCINVOICE", 3, "10", "Заказ"},
                                   {"IDROWINVOICE", 3, "10", "Строка заказа"},
                                   {"IDSECTION", 3, "10", "Секция"},
                                   {"IDLABEL", 2, "", "Товар", 0, false, {4}, false, 1, true, false, 300},
                                   {"Price", 3, "10.2", "Цена"},
                                   {"Quantity", 3, "10.3", "Количество"},
                                   {"QuantityFact", 3, "10.3", "Собрано"}};
        if (Picking) {
            if (Settings.IsInputMakeDocMove) rows.push_back({"IsMakeDocMove", 9, "", "Переместить товар", 50});
            rows.push_back({"QuantityOrder", 3, "10.3", "Количество заказано"});
            rows.push_back({"QuantityOut", 3, "10.3", "Количество отгружено"});
            if (delta) {
                rows.push_back({"QuantityNotFind", 3, "10.3", "Не найдено"});
                rows.push_back({"QuantityDefect", 3, "10.3", "Брак"});
                rows.push_back({"QuantityCancel", 3, "10.3", "Отказ покупателя"});
            }
            rows.push_back({"IdCustomer", 2, "", "Грузополучатель", 80, true, {2, "Логистика. Грузополучатели"}});
        } else {
            rows.push_back({"QuantityDefect", 3, "10.3", "Брак"});
            rows.push_back({"QuantityIn", 3, "10.3", "Принято"});
            rows.push_back({"IdSupplier", 2, "", "Поставщик", 80, true, {2, "Логистика. Поставщики"}});
        }
        rows.push_back({"IdSubject", 2, "", "СХ", 80, true, {1, "", Shop.IdTypeSprOfOwners}});
        rows.push_back({"IDCHILDROW", 3, "10", "Строка накладной"});
        rows.push_back({"IDINROW", 3, "10", "Строка приходной накладной"});
        if (Picking) rows.push_back({"IDMGN_ORDERCLIENT", 3, "10", "Строка заказа"});
        write(Picking ? "Распоряжения на сборку. Строки" : "Распоряжения на приемку. Строки",
              Picking ? "StoreHouse_OrderRows" : "StoreHouse_IncomingRows", Picking ? "STHORDRRWS" : "STHINCOMRWS", 1,
              "NDoc", true, {}, rows);
    }

    void writeSide(bool Picking) {
        const int kinds = writeKinds(Picking);
        writeHeader(Picking, kinds, 0, "");
        writePartsAndRows(Picking);
        const TSelectedRows live = SelectRows(
            MainConnectionName, std::string("SELECT Id, Name FROM ") +
                                    (Picking ? "StoreHouse_OrderTypes" : "StoreHouse_IncomingTypes") +
                                    " where Status >= 0 order by Name");
        for (size_t i = 0; i < live.Rows.size(); ++i)
            writeHeader(Picking, kinds, static_cast<int>(live.Field(i, "ID").asInt64()), Trim(live.Field(i, "NAME").asString()));
    }
};

} // namespace

bool CreateStoreHouseSpr(TShop& Shop) {
    Installer in{Shop, Shop.Service<TStoreHouseSettings>(), {}};
    try {
        in.writeSide(true);
        in.writeSide(false);
    } catch (const std::exception& e) {
        in.Errors.push_back(e.what());
    }
    if (in.Errors.empty()) return true;
    std::string text = "Ошибки при формировании справочников:";
    for (const std::string& e : in.Errors) text += "\n" + e;
    ShowError(text);
    return false;
}
