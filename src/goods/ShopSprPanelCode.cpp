#include "goods/ShopSprPanelCode.h"
#include "references/ReferenceSettings.h"

#include "core/data/AppHooks.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/GenId.h"
#include "core/data/MainConnectionName.h"
#include "core/data/csDialog.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/ButtonControls.h"
#include "references/CommonSprPick.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopSmallServices.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/Prompts.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "users/User.h"

#include <stdexcept>

using namespace qx::ui;

namespace {

// A hidden name edit: the code edit takes the panel's width less the button.
void codeOnly(TcsPanelCode& Panel) {
    if (!Panel.CodeEdit() || !Panel.ListButton()) return;
    if (Panel.NameEdit() && Panel.NameEdit()->visible()) Panel.NameEdit()->setVisible(false);
    const int button = Panel.ListButton()->width();
    Panel.CodeEdit()->setBounds(0, Panel.CodeEdit()->top(), std::max(0, Panel.width() - button - 1), Panel.CodeEdit()->height());
    Panel.ListButton()->setLeft(Panel.width() - button);
    Panel.CodeEdit()->setHint(Panel.hint());
}

// The remarks and attribute dictionaries are kept in place from their
// pickers by those who hold the rights of the attribute dictionaries
// (1 edit, 2 insert, 3 delete); remarks have no rights line of their own.
constexpr int kDictionaryRights = 364;

bool hasDictionaryRight(int Operation) {
    return MainShop && MainShop->User && MainShop->User->HasRight(kDictionaryRights, Operation);
}

int currentListId(TFormSprList& List) {
    qx::db::DataSet* ds = List.DataSource.dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return 0;
    const qx::db::Field* f = ds->findField("ID");
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

std::string currentListName(TFormSprList& List) {
    qx::db::DataSet* ds = List.DataSource.dataSet();
    const qx::db::Field* f = ds && ds->active() && !ds->isEmpty() ? ds->findField("NAME") : nullptr;
    return f && !f->isNull() ? Trim(f->asString()) : std::string();
}

// The list shows the stored rows again, standing on the record Id.
void reopenList(TFormSprList& List, int Id) {
    qx::db::DataSet* ds = List.DataSource.dataSet();
    if (!ds) return;
    if (ds->active()) ds->close();
    ds->open();
    if (Id > 0) ds->locate("ID", qx::db::Value(Id));
}

struct TInPlaceCommands {
    std::string Caption;  // of the questions and the name dialog
    std::function<int(const std::string& Name)> Insert;
    std::function<void(int Id, const std::string& Name)> Rename;
    std::function<bool(int Id)> Delete;
};

} // namespace

// Shows insert, edit and delete on the list's navigator as far as the user's
// rights go, at every opening; without any of them the list stays read-only.
void ApplyDictionaryRights(TFormSprList& List) {
    if (!List.Navigator) return;
    TDBNavigator1& nav = *List.Navigator;
    TButtonSet1 shown = nav.VisibleButtons() & ~(NavBit(nbInsert1) | NavBit(nbEdit1) | NavBit(nbDelete1));
    if (hasDictionaryRight(2)) shown |= NavBit(nbInsert1);
    if (hasDictionaryRight(1)) shown |= NavBit(nbEdit1);
    if (hasDictionaryRight(3)) shown |= NavBit(nbDelete1);
    nav.SetVisibleButtons(shown);
}

namespace {

// The navigator's insert, edit and delete of a list kept in place; each
// asks the rights again.
void allowInPlaceEditing(TFormSprList& List, const TInPlaceCommands& Commands) {
    if (!List.Navigator) return;
    TDBNavigator1& nav = *List.Navigator;
    if (List.Form) List.Form->setWidth(600);
    TFormSprList* list = &List;
    nav.OnBtnInsert = [list, Commands](Component*) {
        if (!hasDictionaryRight(2)) return;
        std::string name;
        if (!InputTextDialog("frmSprNameInput", Commands.Caption, "Наименование", name) || Trim(name).empty()) return;
        reopenList(*list, Commands.Insert(Trim(name)));
    };
    nav.OnBtnEdit = [list, Commands](Component*) {
        const int id = currentListId(*list);
        if (id <= 0 || !hasDictionaryRight(1)) return;
        std::string name = currentListName(*list);
        if (!InputTextDialog("frmSprNameInput", Commands.Caption, "Наименование", name) || Trim(name).empty()) return;
        Commands.Rename(id, Trim(name));
        reopenList(*list, id);
    };
    nav.OnBtnDelete = [list, Commands](Component*) {
        const int id = currentListId(*list);
        // An empty list asks nothing.
        if (id <= 0 || !hasDictionaryRight(3)) return;
        if (Commands.Delete(id)) reopenList(*list, 0);
    };
}

// The list of a dictionary shows its one column of names under Title.
void titleOnlyColumn(TFormSprList& List, const char* Title, bool Centred) {
    if (!List.Grid || List.Grid->ColumnCount() < 1) return;
    auto* column = List.Grid->Columns(0);
    column->setTitle(Title);
    if (Centred) column->setTitleAlignment(Alignment::Center);
}

int nextId(const char* Generator) {
    if (!MainShop || !MainShop->GenId) throw std::logic_error("The dictionaries need the business object's generators");
    return MainShop->GenId->GetNextId(Generator, 1);
}

} // namespace

// ---- analytic records ----------------------------------------------------------------

TShopCommonSprPanelCode::TShopCommonSprPanelCode(Component* owner) : TcsPanelCode(owner) {
    TableName = "CommonSpr";
    SetFieldId("Id");
    SetFieldCode("Code");
    SetFieldName("Name");
    DoUpperSearch = true;
    // The records of a kind are picked in the analytic list with the
    // kind's fields, balance and commands; without a kind, in the plain list.
    OpenPickList = [this](TcsPanelCode&) { return idTypeSpr_ > 0 && MainShop && pickFromAnalyticList(); };
}

bool TShopCommonSprPanelCode::pickFromAnalyticList() {
    auto* list = dynamic_cast<TShopCommonSprForm*>(findComponent("CommonSprPick"));
    if (!list) {
        list = new TShopCommonSprForm(this);
        list->setName("CommonSprPick");
    }
    list->UserDefaultOrder = !UserDefaultOrder.empty() ? UserDefaultOrder : DefaultOrder;
    list->SaldoKind = SaldoMode;
    list->ShowClosedRecord = ShowClosedRecord;
    list->SetAddFilterText(extraFilter_);
    list->AliasPrefix = "COMMONSPR_";
    list->OnPreview = OnButtonPreviewClick;
    list->SetIdTypeSpr(idTypeSpr_);
    list->CurrentRecord = IdValue() > 0 ? GetSelectedRecord() : nullptr;
    const bool ok = list->Execute() == mr::Ok;
    list->CurrentRecord = nullptr;
    int chosen = 0;
    if (qx::db::DataSet* ds = list->DataSource.dataSet(); ok && ds && ds->active() && !ds->isEmpty())
        chosen = int(ds->fieldByName(list->FieldId).asInteger());
    if (chosen > 0) {
        // The chosen record may have been changed in the list.
        if (chosen == IdValue()) RefreshRecord();
        SetIdValue(chosen);
    }
    return true;
}

std::string TShopCommonSprPanelCode::kindFilter(bool WithStatus) const {
    std::string f = "Id_Type=" + std::to_string(idTypeSpr_);
    if (WithStatus && !ShowClosedRecord) f += " AND Status >= 0";
    if (!extraFilter_.empty()) f = "(" + f + ") and (" + extraFilter_ + ")";
    return f;
}

void TShopCommonSprPanelCode::SetIdTypeSpr(int IdTypeSpr) {
    idTypeSpr_ = IdTypeSpr;
    SetFilterText(kindFilter(false));
    // The code length of the kind: its user field CODE.
    const qx::db::Value length = SelectOneValue(
        DatabaseName,
        "SELECT FieldLength FROM DefineSprFields WHERE Upper(TableName) = 'COMMONSPR' AND IdTypeSpr = :Kind AND "
        "Upper(FieldName) = 'CODE'",
        {{"Kind", qx::db::Value(IdTypeSpr)}});
    const int n = length.isNull() ? 0 : StrToIntSafe(Trim(length.asString()));
    SetCodeLength(n > 0 ? n : 10);
}

void TShopCommonSprPanelCode::SetExtraFilter(const std::string& Text) {
    extraFilter_ = Text;
    SetIdTypeSpr(idTypeSpr_);
}

void TShopCommonSprPanelCode::SetIdType(int IdType) {
    if (IdType == idType_ || !MainShop) return;
    idType_ = IdType;
    try {
        TcsViewQuery& t = MainShop->GetTypeOper(IdType);
        auto num = [&](const char* f) {
            const qx::db::Field* x = t.findField(f);
            return x && !x->isNull() ? int(x->asInteger()) : 0;
        };
        auto text = [&](const char* f) {
            const qx::db::Field* x = t.findField(f);
            return x && !x->isNull() ? Trim(x->asString()) : std::string();
        };
        SetIdTypeSpr(num("TYPE_SPR"));
        SaldoMode = num("SHOWCURRENTSALDOSPR") == 0 ? 0 : (num("IDCURRENCY") <= 0 ? 1 : 2);
        SaldoSign = MainShop->KreditorSaldoKoef == -1 && num("TYPEKONTRAGENT") == 1 ? -1 : 1;
        SprReportForms = text("SPRREPORTFORMS");
        TypeOperName = text("NAME");
        setCaption(TypeOperName);
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("SetIdType: ") + e.what());
    }
}

void TShopCommonSprPanelCode::SetIdValue(int Id) {
    TcsPanelCode::SetIdValue(Id);
    if (Id <= 0 || idTypeSpr_ > 0) return;
    try {
        // A record given without a kind tells the kind.
        const qx::db::Value kind =
            SelectOneValue(DatabaseName, "SELECT Id_Type FROM CommonSpr WHERE Id = :Id", {{"Id", qx::db::Value(Id)}});
        if (!kind.isNull() && kind.asInt64() > 0) SetIdTypeSpr(int(kind.asInt64()));
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("SetIdValue: ") + e.what());
    }
}

void TShopCommonSprPanelCode::PrepareQueries() {
    if (CodeLength() <= 0) SetCodeLength(15);
    DoUpperSearch = true;
    TcsPanelCode::PrepareQueries();
}

void TShopCommonSprPanelCode::ButtonClick() { SetFilterText(kindFilter(true)); }

void TShopCommonSprPanelCode::OnButtonClick() {
    try {
        SetFilterText(kindFilter(true));
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("ButtonClick: ") + e.what());
        ShowError(e.what());
        return;
    }
    TcsPanelCode::OnButtonClick();
    // Codes typed later are looked up among all records of the kind.
    SetFilterText(kindFilter(false));
}

// ---- remarks ------------------------------------------------------------------------

TShopSprPrimPanelCode::TShopSprPrimPanelCode(Component* owner) : TcsPanelCode(owner) {
    setCaption("Справочник примечаний");
    isSimpleCode = true;
    if (MainShop) DatabaseName = MainShop->DatabaseName();
    TableName = "SprPrim";
    SetFieldId("Id");
    SetFieldCode("Name");
    SetFieldName("Name");
    SetCodeLength(100);
    DoUpperSearch = true;
    codeOnly(*this);
    OnListFormCreated = [this](TFormSprList* List) {
        if (!List) return;
        TInPlaceCommands c;
        c.Caption = "Справочник примечаний";
        c.Insert = [this](const std::string& Name) {
            const int id = nextId("SprPrim");
            ExecStatement(MainConnectionName, "INSERT INTO SprPrim (Id, TypePrim, Name) VALUES (:Id, :TypePrim, :Name)",
                          {{"Id", id}, {"TypePrim", typePrim_}, {"Name", Name}});
            return id;
        };
        c.Rename = [](int Id, const std::string& Name) {
            ExecStatement(MainConnectionName, "UPDATE SprPrim SET Name = :Name WHERE Id = :Id", {{"Id", Id}, {"Name", Name}});
        };
        c.Delete = [](int Id) {
            if (!AskQuestion("Справочник примечаний", "Удалить текущую запись")) return false;
            ExecStatement(MainConnectionName, "DELETE FROM SprPrim WHERE Id = :Id", {{"Id", Id}});
            return true;
        };
        allowInPlaceEditing(*List, c);
    };
}

void TShopSprPrimPanelCode::ButtonClick() {
    if (!ListForm()) return;
    ApplyDictionaryRights(*ListForm());
    titleOnlyColumn(*ListForm(), "Примечание", true);
}

void TShopSprPrimPanelCode::resized() {
    TcsPanelCode::resized();
    codeOnly(*this);
}

void TShopSprPrimPanelCode::SetTypePrim(int TypePrim) {
    typePrim_ = TypePrim;
    SetFilterText("TypePrim=" + std::to_string(TypePrim));
}

// ---- attributes ---------------------------------------------------------------------

TShopSprAttrPanelCode::TShopSprAttrPanelCode(Component* owner) : TcsPanelCode(owner) {
    setCaption("Справочник атрибутов");
    TableName = "SprAttr";
    SetFieldId("Id");
    SetFieldCode("Name");
    SetFieldName("Name");
    SetCodeLength(100);
    DoUpperSearch = true;
    if (CodeEdit()) CodeEdit()->OnChange = [this](Component*) { CodeEditChange(); };
    codeOnly(*this);
    OnListFormCreated = [this](TFormSprList* List) {
        if (!List) return;
        TInPlaceCommands c;
        c.Caption = "Справочник атрибутов";
        c.Insert = [this](const std::string& Name) {
            const int id = nextId("SprAttr");
            ExecStatement(MainConnectionName,
                          "INSERT INTO SprAttr (Id, IdTypeSpr, IdParent, Name) VALUES (:Id, :IdTypeSpr, :IdParent, :Name)",
                          {{"Id", id}, {"IdTypeSpr", idTypeSpr_}, {"IdParent", idParent_}, {"Name", Name}});
            return id;
        };
        c.Rename = [](int Id, const std::string& Name) {
            ExecStatement(MainConnectionName, "UPDATE SprAttr SET Name = :Name WHERE Id = :Id", {{"Id", Id}, {"Name", Name}});
        };
        c.Delete = [this](int Id) {
            std::string error;
            if (!MainShop || DeleteSprAttr(*MainShop, Id, idTypeSpr_, error, true)) return MainShop != nullptr;
            if (!error.empty()) ShowError(error);
            return false;
        };
        allowInPlaceEditing(*List, c);
    };
}

void TShopSprAttrPanelCode::ButtonClick() {
    if (!ListForm()) return;
    ApplyDictionaryRights(*ListForm());
    titleOnlyColumn(*ListForm(), "Наименование", false);
}

void TShopSprAttrPanelCode::resized() {
    TcsPanelCode::resized();
    codeOnly(*this);
}

void TShopSprAttrPanelCode::applyFilter() {
    std::string f = "IdTypeSpr=" + std::to_string(idTypeSpr_);
    if (idParent_ != 0) f += " and IdParent=" + std::to_string(idParent_);
    if (f != FilterText()) SetFilterText(f);
}

void TShopSprAttrPanelCode::SetIdTypeSpr(int IdTypeSpr) {
    idTypeSpr_ = IdTypeSpr;
    applyFilter();
}

void TShopSprAttrPanelCode::SetIdParent(int IdParent) {
    idParent_ = IdParent;
    applyFilter();
}

void TShopSprAttrPanelCode::CodeEditChange() {
    if (!CodeEdit() || !MainShop || !MainShop->Service<TReferenceSettings>().SPR_AUTO_SHOW) return;
    const std::string text = CodeEdit()->text();
    if (Utf8Length(text) != 1 || !CodeEdit()->focused()) return;
    TFormSprList* list = ListForm() ? ListForm() : CreateListForm();
    list->PendingSearchText = text;
    if (list->Search) list->Search->setText("");
    OnButtonClick();
}

void TShopSprAttrPanelCode::SetParentLink(TcsPanelCode* ParentPicker, std::string ParentColumn) {
    parentPicker_ = ParentPicker;
    parentColumn_ = Trim(ParentColumn).empty() ? std::string("Id") : Trim(ParentColumn);
}

void TShopSprAttrPanelCode::takeParentFromLink() {
    if (!parentPicker_) return;
    int parent = 0;
    if (parentPicker_->IdValue() > 0)
        if (TcsQuery* r = parentPicker_->GetSelectedRecord(); r && r->active() && !r->isEmpty())
            if (qx::db::Field* f = r->findField(parentColumn_); f && !f->isNull()) parent = int(f->asInteger());
    SetIdParent(parent);
}

void TShopSprAttrPanelCode::OnButtonClick() {
    takeParentFromLink();
    if (MainShop && !MainShop->Service<TReferenceSettings>().SprAttrSaveLastSearch && ListForm() && ListForm()->Search &&
        !ListForm()->Search->text().empty() && ListForm()->PendingSearchText.empty())
        ListForm()->Search->setText("");
    TcsPanelCode::OnButtonClick();
}
