// The document form's way into the goods-selection card: the rows popup's
// "Пакетный ввод" and "Пакетный ввод документа возврата" hand the card the
// document's rows and totals and take them back.

#include "core/data/MainConnectionName.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "documents/csDocument.h"
#include "documents/forms/DocLargeKart.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalTable.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Menus.h"
#include "trade/core/Shop.h"
#include "core/data/AppExceptionHandler.h"
#include "core/data/CommonUtil.h"
#include "core/data/csDialog.h"
#include "documents/ShopDocSave.h"
#include "documents/forms/DocFormDevices.h"
#include "equipment/csCash.h"
#include "goods/ShopSprPanelCode.h"
#include "users/User.h"

#include <map>
#include <tuple>

#include <algorithm>

namespace {

std::string largeKartHeaderText(const qx::db::DataSet& h, std::string_view Name) {
    const qx::db::Field* f = h.findField(Name);
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

} // namespace

std::string PacketInputRefusal(const TPacketInputCase& C) {
    if (!C.KolEditedByRow) return "Запрещено менять количество по строкам в документе";
    if (!C.SummaEditedByRow) return "Запрещено менять cумму по строкам в документе";
    if (C.IsKKM == 2 && C.CashPresent && !C.CashConnected) return "Ошибка соединение с кассой. Вход в режим запрещен";
    if (C.Variant == TPacketInputVariant::Plain) {
        if (C.UseBack && C.BackOnlyByDoc)
            return "Возврат можно оформлять только по накладным (Режим оформления возврата вызывается по клавише "
                   "<Ctrl+B>, <Shift+Ins>)";
        if (!C.UseBack && C.DoUse && C.DoOnly) return C.DoName + " можно оформлять только по накладным";
    }
    if (C.SectionMissing)
        return C.SectionCodeDefault.empty()
                   ? "Введите код секции\r(Код секции по умолчанию можно установить в настройке видов движения, на "
                     "странице ИНТЕРФЕЙС)"
                   : "Введите код секции\r(Проверьте настройку <Код секции по умолчанию> в настройке видов движения, на "
                     "странице ИНТЕРФЕЙС)";
    return {};
}

TLargeKartGoodsFilter TfrmDoc::PacketInputGoodsFilter() {
    qx::db::DataSet* h = datMain.dataSet();
    // Each record is read at most once per evaluation.
    std::map<std::string, std::map<std::string, qx::db::Value>> records;
    auto recordOf = [&](const std::string& Table, int Id) -> std::map<std::string, qx::db::Value>& {
        const std::string key = Table + ":" + std::to_string(Id);
        auto it = records.find(key);
        if (it != records.end()) return it->second;
        auto& fields = records[key];
        TcsQuery q;
        q.SetDatabaseName(MainConnectionName);
        q.SetSqlText("SELECT * FROM " + Table + " WHERE Id = :Id");
        q.ParamByName("Id")->set(Id);
        q.open();
        if (!q.isEmpty())
            for (int i = 0; i < q.fieldCount(); ++i) {
                const qx::db::Field& f = q.field(i);
                fields[UpperCaseRus(f.name())] = f.value();
            }
        return fields;
    };
    TLargeKartFilterLookup lookup;
    lookup.Value = [&](const std::string& Variable, std::string& Error) -> std::optional<qx::db::Value> {
        if (Variable.rfind("FR.", 0) == 0) {
            const auto it = FormOptions.find(Variable.substr(3));
            if (it == FormOptions.end()) return std::nullopt;
            return qx::db::Value(it->second);
        }
        const std::string rest = Variable.substr(5);  // after "MAIN."
        for (const auto& [prefix, table, side] :
             {std::tuple{"IDSPR1.", "COMMONSPR", "IdSpr1"}, std::tuple{"IDSPR2.", "COMMONSPR", "IdSpr2"},
              std::tuple{"IDTYPE1.", "TYPE_OPER", "IdType1"}, std::tuple{"IDTYPE2.", "TYPE_OPER", "IdType2"}}) {
            if (rest.rfind(prefix, 0) != 0) continue;
            const std::string field = rest.substr(std::string(prefix).size());
            auto& record = recordOf(table, h ? qx::db::intOf(*h, side) : 0);
            const auto it = record.find(field);
            if (it == record.end()) {
                Error = std::string("В таблице ") + table + " не найдено поле <" + field + ">";
                return std::nullopt;
            }
            return it->second;
        }
        const qx::db::Field* f = h ? h->findField(rest) : nullptr;
        if (!f) {
            Error = "В таблице MAIN не найдено поле <" + rest + ">";
            return std::nullopt;
        }
        return f->value();
    };
    TLargeKartGoodsFilter filter = LargeKartGoodsFilter(Move.LabelFilterText, lookup);
    for (const std::string& e : filter.Errors) ShowError(e);
    return filter;
}

std::vector<std::string> TfrmDoc::PacketInputGroups(const std::string& CategoryList, const TSqlCondition& GoodsFilter) {
    std::vector<std::string> groups;
    // No allowed categories: no group query at all.
    std::vector<int> categories;
    for (const std::string& c : SplitText(CategoryList, ','))
        if (const int id = StrToIntSafe(Trim(c)); id > 0) categories.push_back(id);
    if (categories.empty()) return groups;
    std::string in;
    TSqlParamValues params;
    for (size_t i = 0; i < categories.size(); ++i) {
        in += (i ? ", " : "") + std::string(":Cat") + std::to_string(i);
        params.push_back({"Cat" + std::to_string(i), qx::db::Value(categories[i])});
    }
    std::string sql = "Select distinct g.id, g.name\nfrom label l\nleft outer join sprattr g on g.id = l.idgroup\nwhere  "
                      "l.idcategory IN (" + in + ")";
    if (!Trim(GoodsFilter.Text).empty()) {
        sql += " and (" + GoodsFilter.Text + ")";
        params.insert(params.end(), GoodsFilter.Params.begin(), GoodsFilter.Params.end());
    }
    sql += "\norder by g.name";
    TcsQuery q;
    q.SetDatabaseName(MainConnectionName);
    q.SetSqlText(sql);
    for (const auto& [name, value] : params)
        if (qx::db::Param* p = q.ParamByName(name)) p->set(value);
    try {
        q.open();
    } catch (const std::exception& e) {
        LogSwallowedError(std::string("TfrmDoc.PacketInputGroups: ") + e.what());
        return groups;
    }
    for (; !q.eof(); q.next())
        if (!q["id"].isNull()) groups.push_back(Trim(q["name"].asString()) + "=" + std::to_string(q["id"].asInteger()));
    return groups;
}

bool TfrmDoc::itemLargeKartClick(bool ReturnEntry, bool Automatic) {
    qx::db::DataSet* h = datMain.dataSet();
    if (!canEditRows() || !h || !h->active()) return false;
    TPacketInputCase c;
    c.Variant = ReturnEntry ? TPacketInputVariant::Return : Automatic ? TPacketInputVariant::Automatic
                                                                      : TPacketInputVariant::Plain;
    c.KolEditedByRow = State.IsKolEditedByRow;
    c.SummaEditedByRow = State.IsSummaEditedByRow;
    c.IsKKM = IdMoves > 0 ? Move.IsKKM : 0;
    if (c.IsKKM == 2) {
        std::shared_ptr<TDocCashRegister> r = DocCashRegister();
        TcsCash* cash = r && r->InUse() ? r->Cash() : nullptr;
        c.CashPresent = cash && cash->DeviceUse;
        c.CashConnected = c.CashPresent && Devices().RegisterConnected();
    }
    c.UseBack = Move.UseBack;
    c.BackOnlyByDoc = Move.BackOnlyByDoc;
    c.DoUse = Move.DoUse;
    c.DoOnly = Move.DoOnly;
    c.DoName = Move.DoName;
    c.SectionMissing = pnlAnalit && pnlAnalit->visible() && pnlAnalit->GetIdValue() <= 0;
    c.SectionCodeDefault = Trim(Move.SectionCodeDefault);
    if (const std::string refusal = PacketInputRefusal(c); !refusal.empty()) {
        if (refusal.rfind("Ошибка соединение", 0) == 0) ShowError(refusal);
        else ShowWarning(refusal);
        return false;
    }
    // A header that does not pass its checks stops packet input.
    if (!WriteHeader(false, true, false)) return false;
    qx::db::LocalTable& rows = *Document->LocalTable();
    // The own side of the header is the document's section.
    // The section the goods come from or go to: the own side of the kind.
    const bool ownFirst = Move.TypeMove == "+";
    const int idSection = qx::db::intOf(*h, ownFirst ? "IdSpr1" : "IdSpr2");
    std::string sectionName = largeKartHeaderText(*h, ownFirst ? "NameSpr1" : "NameSpr2");
    if (sectionName.empty() && idSection > 0)
        sectionName = Trim(SelectOneValue(MainConnectionName, "SELECT Name FROM CommonSpr WHERE Id = :Id",
                                          {{"Id", qx::db::Value(idSection)}})
                               .asString());

    TLargeKartOpening o;
    o.Opener = TLargeKartOpener::Document;
    o.DocMove = Move;
    o.DocOpers = Oper;
    o.DocShop = Shop;
    o.IdSection = idSection;
    o.GoodsRightsId = GoodsRightsId;
    o.BarCodeFieldName = LargeKartBarCodeField(Move);
    if (Move.ShowKolScladIn) {
        o.IdSectionIn = State.IdSectionIn;
        o.SectionInName = State.NameSectionIn;
    }
    o.IsBack = ReturnEntry;
    o.DocTable = &rows;
    o.DateDoc = h->findField("DateDoc") ? (*h)["DateDoc"].asDateTime() : TDateTime();
    // The card keeps the document's running totals while it adds rows.
    const TDocTotals& t = State.Totals;
    o.Totals.TotalSumma = t.Summa;
    o.Totals.TotalSummaV = Currency::fromDouble(t.SummaV);
    o.Totals.TotalSummaNDS = Currency::fromDouble(t.SummaNDS);
    o.Totals.TotalSummaNac = t.SummaNac;
    o.Totals.TotalCountRow = t.CountRow;
    o.Totals.TotalKol = t.Kol;
    o.Totals.TotalInputKolLarge = t.InputKolLarge;
    o.Totals.TotalInputKol = t.InputKol;
    o.Totals.TotalWeight = t.Weight;
    o.Totals.TotalVolume = t.Volume;
    if (rows.findField("NRow")) {
        const int keep = qx::db::intOf(rows, "IdRow");
        for (rows.first(); !rows.eof(); rows.next())
            o.Totals.LastNRow = std::max(o.Totals.LastNRow, qx::db::intOf(rows, "NRow"));
        rows.locate("IdRow", qx::db::Value(keep));
    }
    o.CenaFieldName = State.FieldCenaInDoc;
    o.PriceListField = PriceListField();
    o.GoodsAndPricesFromContract = State.IsLabelFromContract && State.IsCenaFromContract;
    o.DocFormVisible = visible();
    o.ShowSumma = ShowSums;
    o.LetDocChange = [this] { return IsLetDocChange(); };
    o.KolEditedByRow = State.IsKolEditedByRow;
    o.SummaEditedByRow = State.IsSummaEditedByRow;
    o.IdDoc = Document->IdDocument;
    o.IsNP = SalesTaxOn();
    if (h->findField("IdCurrency")) o.IdCurrencyDoc = qx::db::intOf(*h, "IdCurrency");
    o.DeletedRowIds = &DeletedRowIds;
    const TLargeKartGoodsFilter filter = PacketInputGoodsFilter();
    o.GoodsFilter = TSqlCondition{filter.Text, filter.Params};
    if (Move.DocLargeKartGroupPanel >= 1 && Move.DocLargeKartGroupPanel <= 3)
        LargeKartSplitGroups(PacketInputGroups(o.CategoryList, *o.GoodsFilter), Move.DocLargeKartGroupPanel, o.GroupButtons1,
                             o.GroupButtons2);
    TShop& shop = Document->Shop();
    o.Caption = LargeKartDocCaption(caption(), sectionName, shop.User ? shop.User->UserName : std::string());

    TfrmDocLargeKart* card = SharedLargeKart(idSection);
    card->Shop = &shop;
    try {
        card->ShowLargeKart(o);
    } catch (...) {
        // The form stays consistent; the error goes on.
        State.Totals.Summa = o.Totals.TotalSumma;
        State.Totals.CountRow = o.Totals.TotalCountRow;
        if (rows.active()) rows.refresh();
        showHeaderTexts();
        throw;
    }

    TDocTotals& back = State.Totals;
    back.Summa = o.Totals.TotalSumma;
    back.SummaV = o.Totals.TotalSummaV.toDouble();
    back.SummaNDS = o.Totals.TotalSummaNDS.toDouble();
    back.SummaNac = o.Totals.TotalSummaNac;
    back.CountRow = o.Totals.TotalCountRow;
    back.Kol = o.Totals.TotalKol;
    back.InputKolLarge = o.Totals.TotalInputKolLarge;
    back.InputKol = o.Totals.TotalInputKol;
    back.Weight = o.Totals.TotalWeight;
    back.Volume = o.Totals.TotalVolume;
    if (rows.active()) {
        rows.refresh();
        if (o.IdLabelToLocate > 0) rows.locate("IdLabel", qx::db::Value(o.IdLabelToLocate));
    }
    showHeaderTexts();
    return true;
}

TPacketInputAutoStart PacketInputAutoStart(const TPacketInputAutoCase& C) {
    if (!C.OkEnabled || !C.NewDocument || !C.RowsOpen) return TPacketInputAutoStart::None;
    if (C.ReturnEnabled && C.BackOnlyByDoc && !C.HasRows && C.SectionChosen) return TPacketInputAutoStart::Return;
    if (!C.PlainEnabled || C.HasRows || !C.SectionChosen) return TPacketInputAutoStart::None;
    return TPacketInputAutoStart::Plain;
}

void TfrmDoc::BeginNewDocFRomPI() {
    if (!Move.BeginNewDocFromPI) return;
    try {
        qx::db::DataSet* h = datMain.dataSet();
        qx::db::LocalTable* rows = Document ? Document->LocalTable() : nullptr;
        TPacketInputAutoCase c;
        c.OkEnabled = BtnOk1->enabled();
        c.PlainEnabled = itemLargeKart->enabled();
        c.ReturnEnabled = itemLargeKartBack->visible() && itemLargeKartBack->enabled();
        c.NewDocument = DocState == dsNew;
        c.RowsOpen = rows && rows->active();
        c.HasRows = c.RowsOpen && !rows->isEmpty();
        c.SectionChosen = h && h->active() && qx::db::intOf(*h, Move.TypeMove == "+" ? "IdSpr1" : "IdSpr2") > 0;
        c.BackOnlyByDoc = Move.BackOnlyByDoc;
        switch (PacketInputAutoStart(c)) {
        case TPacketInputAutoStart::Return: itemLargeKartClick(true); break;
        case TPacketInputAutoStart::Plain: itemLargeKartClick(false, true); break;
        case TPacketInputAutoStart::None: break;
        }
    } catch (const std::exception& e) {
        // The form opens all the same; the user starts packet input by hand.
        LogSwallowedError(std::string("TfrmDoc.BeginNewDocFRomPI: ") + e.what());
    }
}
