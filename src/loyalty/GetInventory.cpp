/*
 * Asks a stock service for one item's quantities and shows them in a grid grouped by object of
 * accounting. ShowStockFromServer fills the form's request fields, LoadStock builds the body with
 * StockRequestLine, posts it and hands the answer to LoadAnswer, which appends rows to the dataset
 * behind the grid. The form opens only after a successful load; a failure ends in a message.
 */
#include "loyalty/GetInventory.h"

#include "core/data/JSON.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "loyalty/BonusClient.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Menus.h"
#include "script/library/NetClients.h"

#include <memory>
#include <stdexcept>

using namespace qx::ui;

// With IdFilial 7, the constant "key":"abc" and Code 15, the object gets idfilial 7, key abc and
// code "15", in that order. A blank constant adds nothing.
std::string StockRequestLine(int IdFilial, const std::string& JsonConstant, const std::string& Code) {
    TJSONobject o;
    o.AddInteger("idfilial", IdFilial);
    if (!Trim(JsonConstant).empty()) {
        // The constant's members go in as members: nothing of it becomes
        // JSON text unchecked.
        const std::unique_ptr<TJSONarray> members = TJSONarray::CreateFromString("{" + JsonConstant + "}");
        if (!members || members->SelfType() != jsObject) throw std::runtime_error("REST. Константа для добавления в JSON");
        for (int i = 0; i < members->Count(); ++i) {
            const std::string text = members->Child(i)->JSONText();
            // The value goes through text to get a copy independent of members. The brackets make
            // any value, even a bare number, the single element of a list, and Remove(0) takes it
            // out before that temporary list is destroyed.
            std::unique_ptr<TJSONarray> one = TJSONarray::CreateFromString("[" + text + "]");
            o.Add(members->NameOf(i), static_cast<TJSONlist&>(*one).Remove(0));
        }
    }
    o.AddString("code", Code);
    return o.JSONText();
}

TfrmGetinventory::TfrmGetinventory(Component* owner) : TFormKart(owner) {
    setName("frmGetinventory");
    setCaption("Наличие");
    setBounds(0, 0, 520, 420);
    t.addFieldDef("TypeName", qx::db::FieldType::String, 100);
    t.addFieldDef("SectionName", qx::db::FieldType::String, 100);
    t.addFieldDef("FieldName", qx::db::FieldType::String, 250);
    t.addFieldDef("Saldo", qx::db::FieldType::Float);
    t.addFieldDef("Price", qx::db::FieldType::Currency);
    t.createDataSet();
    dsT.setDataSet(&t);
    grdInventory = add<DataGrid>("grdInventory");
    grdInventory->setBounds(0, 0, 520, 420);
    grdInventory->setDataSource(&dsT);
    GridColumn* type = grdInventory->addColumn("TypeName", "Объект учета", 150);
    // The grid groups by this column, so the column itself is hidden.
    type->setGroupIndex(0);
    type->setVisible(false);
    grdInventory->addColumn("SectionName", "Склад", 250);
    GridColumn* saldo = grdInventory->addColumn("Saldo", "Остаток", 100);
    saldo->setFooterKind(FooterKind::Sum);
    saldo->setFooterFormat("0.###");
    GridColumn* price = grdInventory->addColumn("Price", "Цена", 80);
    price->setVisible(false);
    grdInventory->setShowFooter(true);
    grdInventory->setShowGroupFooters(true);
    pmGrid = make<PopupMenu>("pmGrid");
    pmGrid->add("Закрыть", makeShortCut(vk::Escape, shift::None), [this](Component*) { close(); });
    grdInventory->setPopupMenu(pmGrid);
    // Lets the form see Escape before the focused grid does; zeroing the key below marks it as
    // handled.
    setKeyPreview(true);
    OnKeyDown = [this](Component*, KeyCode& key, ShiftState shift) {
        if (key == vk::Escape && shift == shift::None) {
            key = 0;
            close();
        }
    };
}

// Rows are added to those already in t, so the caller empties it first. For
// {"state":"ok","a":[{"koltek":2},5]} one row results: "state" is no list and 5 is no object.
// Objects standing directly in a root array are passed over too, as only lists one level down are
// read.
void TfrmGetinventory::LoadAnswer(const std::string& Answer) {
    const std::unique_ptr<TJSONarray> root = TJSONarray::CreateFromString(Answer);
    if (!root) return;
    auto text = [](const TJSONbase* item) -> std::string {
        if (!item || item->SelfType() == jsNull) return {};
        if (item->SelfType() == jsString) return std::get<std::string>(item->Value());
        return item->JSONText();
    };
    // Quantities may come as 3, 3.5 or a string. Null and other kinds count as 0, unlike an absent
    // member, which leaves the column empty.
    auto number = [](const TJSONbase* item) -> double {
        if (!item) return 0;
        if (item->SelfType() == jsInt) return static_cast<double>(std::get<std::int64_t>(item->Value()));
        if (item->SelfType() == jsFloat) return std::get<double>(item->Value());
        if (item->SelfType() == jsString) return StrToFloatSafe(std::get<std::string>(item->Value()));
        return 0;
    };
    for (int i = 0; i < root->Count(); ++i) {
        const TJSONbase* member = root->Child(i);
        if (!member || member->SelfType() != jsList || member->Count() == 0) continue;
        for (int j = 0; j < member->Count(); ++j) {
            const TJSONbase* row = member->Child(j);
            if (!row || row->SelfType() != jsObject) continue;
            t.append();
            // A member the object lacks leaves its column empty.
            if (const TJSONbase* v = row->Field("typeopername")) t["TypeName"].setAsString(text(v));
            if (const TJSONbase* v = row->Field("namesection")) t["SectionName"].setAsString(text(v));
            if (const TJSONbase* v = row->Field("koltek")) t["Saldo"].setAsFloat(number(v));
            t.post();
        }
    }
}

// The table is emptied before the request, so a failure never leaves the previous item's rows
// behind.
bool TfrmGetinventory::LoadStock() {
    if (!t.active()) t.createDataSet();
    t.emptyDataSet();
    t.disableControls();
    // The destructor turns the controls on again on every way out, including the return from the
    // catch block. On success this happens after first(), so the grid wakes up on the first row.
    struct Enable {
        qx::db::ClientDataSet& d;
        ~Enable() { d.enableControls(); }
    } enable{t};
    try {
        if (const std::string refusal = WebAddressRefusal(Url); !refusal.empty()) throw std::runtime_error(refusal);
        // The request keeps only a pointer to this string, so it must live until perform returns.
        const std::string body = Trim(StockRequestLine(IdFilial, JsonConstant, Code));
        qx::net::Handle h;
        qx::net::Request r;
        r.Url = Url;
        r.Post = true;
        r.Upload = &body;
        r.Headers = {"Content-Type: application/x-www-form-urlencoded"};
        r.FollowRedirects = true;
        r.TimeoutSeconds = TimeoutSeconds;
        std::string answer;
        r.Sink = [&](const char* d, std::size_t n) {
            // The limit is 32 * 1048576 = 33554432 bytes; a chunk that would pass it is refused
            // whole.
            if (answer.size() + n > (32u << 20)) return false;
            answer.append(d, n);
            return true;
        };
        const qx::net::Result res = h.perform(r);
        // A failed transfer and an HTTP error are separate cases: a 404 arrives as a completed
        // exchange and is caught by its status.
        if (!res.ok()) throw std::runtime_error(res.Error);
        if (res.Status >= 400) throw std::runtime_error(res.StatusLine);
        // LoadAnswer returns silently on text it cannot parse, so without this check such an
        // answer would look like an empty stock.
        if (!TJSONarray::CreateFromString(answer)) throw std::runtime_error("пустой ответ");
        LoadAnswer(answer);
    } catch (const std::exception& e) {
        ShowError(std::string("Ошибка запроса на сервер:\r") + e.what());
        return false;
    }
    t.first();
    return true;
}

void ShowStockFromServer(const std::string& Url, const std::string& Code, const std::string& JsonConstant,
                         int IdFilial) {
    auto form = makeForm<TfrmGetinventory>(nullptr);
    form->Url = Url;
    form->Code = Code;
    form->JsonConstant = JsonConstant;
    form->IdFilial = IdFilial;
    // LoadStock has already shown the error when it returns false. A readable answer without rows
    // still opens the form, with an empty grid.
    if (form->LoadStock()) form->showModal();
}
