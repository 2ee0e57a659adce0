// The regrading document form and its row dialog.

#include "documents/ResortDocForm.h"

#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/ShopDoc.h"
#include "goods/ShopLabelPanelCode.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "trade/core/Shop.h"
#include "ui/base/EditCtrl.h"
#include "ui/base/csMaskEdit.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/csAskSectionPanel.h"
#include "ui/grids/qxDbGrid.h"

namespace ui = qx::ui;
namespace rdb = qx::db;

namespace {

ui::Label* captionAt(ui::Control* parent, const char* name, const char* caption, int left, int top) {
    auto* l = parent->add<ui::Label>(name);
    l->setCaption(caption);
    l->setBounds(left, top, 160, 18);
    return l;
}

void defineRowTable(rdb::ClientDataSet& t, bool Out) {
    t.close();
    t.fieldDefs().clear();
    t.addFieldDef("Id", rdb::FieldType::Integer);
    if (Out) t.addFieldDef("IdRowIn", rdb::FieldType::Integer);
    t.addFieldDef("IdLabel", rdb::FieldType::Integer);
    t.addFieldDef("IdLabelByBatch", rdb::FieldType::Integer);
    t.addFieldDef("FullName", rdb::FieldType::String, 200);
    t.addFieldDef("Ed", rdb::FieldType::String, 5);
    t.addFieldDef("Code", rdb::FieldType::String, 15);
    t.addFieldDef("BarCode", rdb::FieldType::String, 20);
    t.addFieldDef("Kol", rdb::FieldType::Float);
    t.addFieldDef("IdCategory", rdb::FieldType::Integer);
    t.addFieldDef("Cena", rdb::FieldType::Currency);
    t.addFieldDef("Summa", rdb::FieldType::Currency);
    t.addFieldDef("BatchInfo", rdb::FieldType::String, 250);
    t.setLogChanges(false);
    t.createDataSet();
}

void appendLine(rdb::ClientDataSet& t, const TResortLine& l, bool Out) {
    t.append();
    t.fieldByName("Id").setAsInteger(l.Id);
    if (Out) t.fieldByName("IdRowIn").setAsInteger(l.IdRowIn);
    t.fieldByName("IdLabel").setAsInteger(l.IdLabel);
    t.fieldByName("IdLabelByBatch").setAsInteger(l.IdLabelByBatch);
    t.fieldByName("FullName").setAsString(l.FullName);
    t.fieldByName("Ed").setAsString(l.Ed);
    t.fieldByName("Code").setAsString(l.Code);
    t.fieldByName("BarCode").setAsString(l.BarCode);
    t.fieldByName("Kol").setAsFloat(l.Kol);
    t.fieldByName("IdCategory").setAsInteger(l.IdCategory);
    t.fieldByName("Cena").setAsCurrency(l.Cena.raw());
    t.fieldByName("Summa").setAsCurrency(l.Summa.raw());
    t.fieldByName("BatchInfo").setAsString(l.BatchInfo);
    t.post();
}

void rowColumns(TqxDBGrid& g, bool ShowSumma) {
    g.ClearColumns();
    auto add = [&](const char* field, const char* caption, int width) {
        TcsColumn* c = g.CreateColumn();
        c->SetFieldName(field);
        c->setTitle(caption);
        c->setTitleAlignment(ui::Alignment::Center);
        c->setWidth(width);
    };
    add("Code", "Код", 100);
    add("FullName", "Наименование", 350);
    add("Ed", "Ед. изм.", 70);
    add("Kol", "Кол-во", 80);
    if (ShowSumma) add("Summa", "Сумма", 80);
}

} // namespace

// ---- the row dialog ----------------------------------------------------------------

TfrmResortLabel::TfrmResortLabel(ui::Component* owner) : TFormKart(owner) {
    setCaption("Позиция документа");
    setBorderStyle(ui::BorderStyle::Dialog);
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(520, 230);
    captionAt(this, "lblLabelIn", "Оприходуемый товар", 8, 8);
    pnlLabelIn = add<TShopLabelPanelCode>("pnlLabelIn");
    pnlLabelIn->setBounds(8, 28, 500, 24);
    captionAt(this, "lblKolIn", "Количество", 8, 58);
    edtKolIn = add<TEditNumber>("edtKolIn");
    edtKolIn->setBounds(100, 56, 100, 24);
    lblCenaIn = captionAt(this, "lblCenaIn", "Цена", 220, 58);
    edtCenaIn = add<TEditNumber>("edtCenaIn");
    edtCenaIn->setBounds(270, 56, 100, 24);
    captionAt(this, "lblLabelOut", "Списываемый товар", 8, 92);
    pnlLabelOut = add<TShopLabelPanelCode>("pnlLabelOut");
    pnlLabelOut->setBounds(8, 112, 500, 24);
    captionAt(this, "lblKolOut", "Количество", 8, 142);
    edtKolOut = add<TEditNumber>("edtKolOut");
    edtKolOut->setBounds(100, 140, 100, 24);
    lblCenaOut = captionAt(this, "lblCenaOut", "Цена", 220, 142);
    edtCenaOut = add<TEditNumber>("edtCenaOut");
    edtCenaOut->setBounds(270, 140, 100, 24);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(330, 190, 85, 25);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(423, 190, 85, 25);
    OkButton = BtnOk1;
    for (TShopLabelPanelCode* p : {pnlLabelIn, pnlLabelOut}) p->SetupForLabel();
    pnlLabelIn->AfterUserSetCode = [this](ui::Component*) { FillPrice(true); };
    pnlLabelOut->AfterUserSetCode = [this](ui::Component*) { FillPrice(false); };
    // The quantity taken in is proposed for the quantity written off.
    edtKolIn->OnExit = [this](ui::Component*) {
        if (edtKolOut->GetValue() == 0) edtKolOut->SetValue(edtKolIn->GetValue());
    };
}

void TfrmResortLabel::Reset(const std::string& LabelFilter) {
    for (TShopLabelPanelCode* p : {pnlLabelIn, pnlLabelOut}) {
        p->SetFilterText(LabelFilter);
        p->SetCodeText("");
    }
    for (TEditNumber* e : {edtKolIn, edtKolOut, edtCenaIn, edtCenaOut}) e->SetValue(0);
    edtCenaIn->setVisible(!Columns.CenaIn.empty());
    lblCenaIn->setVisible(!Columns.CenaIn.empty());
    edtCenaOut->setVisible(!Columns.CenaOut.empty());
    lblCenaOut->setVisible(!Columns.CenaOut.empty());
}

void TfrmResortLabel::FillPrice(bool In) {
    const std::string& column = In ? Columns.CenaIn : Columns.CenaOut;
    const int idLabel = (In ? pnlLabelIn : pnlLabelOut)->GetIdValue();
    if (column.empty() || idLabel <= 0 || !Shop) return;
    // The column is a setting: it reaches the statement only as a checked name.
    const std::string name = UpperCaseRus(column);
    if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos) return;
    const rdb::Value v = SelectOneValue(Shop->DatabaseName(),
                                        "SELECT " + name + " FROM LabelCena WHERE IdShop = :IdShop AND IdLabel = :IdLabel",
                                        {{"IdShop", rdb::Value(IdShop)}, {"IdLabel", rdb::Value(idLabel)}});
    (In ? edtCenaIn : edtCenaOut)->SetValue(v.isNull() ? 0.0 : v.asDouble());
}

std::string TfrmResortLabel::CheckInput() {
    for (TShopLabelPanelCode* p : {pnlLabelIn, pnlLabelOut})
        if (p->GetIdValue() < 0) {
            if (p->canFocus()) setActiveControl(p);
            return "Код ТМЦ должен быть выбран из справочника";
        }
    return {};
}

TResortLine TfrmResortLabel::Side(bool In) {
    TResortLine l;
    l.IdLabel = std::max((In ? pnlLabelIn : pnlLabelOut)->GetIdValue(), 0);
    l.Kol = (In ? edtKolIn : edtKolOut)->GetValue();
    l.Cena = (In ? edtCenaIn : edtCenaOut)->GetCurrencyValue();
    return l;
}

void TfrmResortLabel::doClose(ui::CloseAction& action) {
    TFormKart::doClose(action);
    if (modalResult() != ui::mr::Ok || action == ui::CloseAction::None) return;
    const std::string error = CheckInput();
    if (!error.empty()) {
        ShowWarning(error);
        action = ui::CloseAction::None;
    }
}

// ---- the document form ---------------------------------------------------------------

TfrmResortDoc::TfrmResortDoc(ui::Component* owner) : TFormKart(owner) {
    setCaption("Акты на пересортицу");
    setPosition(ui::FormPosition::ScreenCenter);
    setClientSize(760, 520);
    pgc = add<ui::PageControl>("pgc");
    pgc->setBounds(0, 0, 760, 480);
    ui::TabSheet* head = pgc->addPage("tsHeader", "Заголовок");
    ui::TabSheet* spec = pgc->addPage("tsSpec", "Спецификация");
    pnlSection = head->add<TAskSectionPanel>("pnlSection");
    pnlSection->setBounds(8, 8, 600, 60);
    captionAt(head, "lblNdoc", "Номер документа", 8, 80);
    edtNdoc = head->add<ui::Edit>("edtNdoc");
    edtNdoc->setBounds(170, 78, 120, 24);
    captionAt(head, "lblDateDoc", "Дата документа", 8, 110);
    dtpDateDoc = head->add<TcsDateTimeEdit>("dtpDateDoc");
    dtpDateDoc->setBounds(170, 108, 120, 24);
    captionAt(head, "lblPrim", "Примечание", 8, 140);
    pnlPrim = head->add<ui::Edit>("pnlPrim");
    pnlPrim->setBounds(170, 138, 420, 24);

    auto* bar = spec->add<ui::ToolBar>("barSpec");
    bar->setAlign(ui::Align::Top);
    nav = bar->add<TDBNavigator1>("nav");
    nav->SetVisibleButtons(NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbPreview1));
    nav->SetDataSource(&dsIn);
    nav->DontLookCanModify = true;
    nav->ConfirmDelete = false;
    nav->OnBtnInsert = [this](ui::Component*) { navBtnInsert(); };
    nav->OnBtnDelete = [this](ui::Component*) { navBtnDelete(); };
    btnMasterSource = bar->add<ui::ToolButton>("btnMasterSource");
    btnMasterSource->setStyle(ui::ToolButton::Style::Check);
    btnMasterSource->setHint("Показать связь между оприходованным и списанным ТМЦ");
    btnMasterSource->OnClick = [this](ui::Component*) { btnMasterSourceClick(); };
    dsIn.setDataSet(&DocIn);
    dsOut.setDataSet(&DocOut);
    grdIn = spec->add<TqxDBGrid>("grdIn");
    grdIn->setBounds(0, 30, 760, 200);
    grdIn->SetReadOnly(true);
    grdIn->setDataSource(&dsIn);
    grdout = spec->add<TqxDBGrid>("grdout");
    grdout->setBounds(0, 235, 760, 200);
    grdout->SetReadOnly(true);
    grdout->setDataSource(&dsOut);
    grdIn->OnEnter = [this](ui::Component*) { nav->SetDataSource(&dsIn); };
    grdout->OnEnter = [this](ui::Component*) { nav->SetDataSource(&dsOut); };
    // The write-offs of the current intake follow it while the link is shown.
    DocIn.afterScroll = [this](rdb::DataSet&) {
        if (btnMasterSource->down()) FillTables();
    };

    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setBounds(570, 488, 85, 25);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setBounds(663, 488, 85, 25);
    OkButton = BtnOk1;
    frmResortLabel = make<TfrmResortLabel>("frmResortLabel");
}

void TfrmResortDoc::fillGoods(TResortLine& Line) {
    if (!Shop || Line.IdLabel <= 0) return;
    const TSelectedRows r = SelectRows(Shop->DatabaseName(),
                                       "SELECT Code, BarCode, FullName, Ed, IdCategory FROM Label WHERE Id = :Id",
                                       {{"Id", rdb::Value(Line.IdLabel)}});
    if (r.Empty()) return;
    auto text = [&](const char* c) { return r.Field(0, c).isNull() ? std::string() : Trim(r.Field(0, c).asString()); };
    Line.Code = text("CODE");
    Line.BarCode = text("BARCODE");
    Line.FullName = text("FULLNAME");
    if (Line.Ed.empty()) Line.Ed = text("ED");
    Line.IdCategory = r.Field(0, "IDCATEGORY").isNull() ? 0 : int(r.Field(0, "IDCATEGORY").asInt64());
}

void TfrmResortDoc::Load(int IdDoc, const std::string& NDoc) {
    setCaption(Service ? Service->Settings().ReestrName : std::string("Акты на пересортицу"));
    Header = TResortHeader();
    Rows.Clear();
    if (IdDoc > 0 && Service) {
        Service->ReadHeader(IdDoc, Header);
        Rows.Unpack(Service->ReadRows(IdDoc), [this](TResortLine& l) { fillGoods(l); });
    } else {
        Header.NDoc = NDoc;
        Header.IdTypeSection = IdTypeSection;
        Header.IdShop = IdShop;
    }
    if (Header.DateDoc <= TDateTime::fromDate(1901, 1, 1)) Header.DateDoc = TDateTime::today();
    // The price columns follow this document's own section.
    if (Service) Columns = Service->PriceColumns(IdShop, Header.IdSection);
    frmResortLabel->Shop = Shop;
    frmResortLabel->Columns = Columns;
    frmResortLabel->IdShop = IdShop;

    edtNdoc->setText(Header.NDoc);
    dtpDateDoc->SetTextDate(Variant(Header.DateDoc.datePart()));
    pnlPrim->setText(Header.Prim);
    if (Shop) {
        pnlSection->SetDatabaseName(Shop->DatabaseName());
        const int idType = Header.IdTypeSection > 0 ? Header.IdTypeSection : IdTypeSection;
        if (idType > 0) {
            const rdb::Value spr = SelectOneValue(Shop->DatabaseName(), "SELECT Type_spr FROM Type_oper WHERE Id = :Id",
                                                  {{"Id", rdb::Value(idType)}});
            if (!spr.isNull()) pnlSection->SetTypeSection(int(spr.asInt64()));
        }
        if (Header.IdSection > 0) pnlSection->SectionPanel->SetIdValue(Header.IdSection);
    }
    btnMasterSource->setDown(Rows.Linked);
    const bool edit = !ViewMode;
    BtnOk1->setEnabled(edit);
    pnlSection->setEnabled(edit);
    nav->Buttons(nbInsert1)->setVisible(edit);
    nav->Buttons(nbDelete1)->setVisible(edit);
    rowColumns(*grdIn, !Columns.CenaIn.empty());
    rowColumns(*grdout, !Columns.CenaOut.empty());
    FillTables();
    pgc->setActivePageIndex(0);
}

void TfrmResortDoc::FillTables() {
    const int current = DocIn.active() && !DocIn.isEmpty() ? int(DocIn.fieldByName("Id").asInteger()) : 0;
    if (!DocIn.active() || DocIn.recordCount() != int(Rows.In.size())) {
        auto keep = DocIn.afterScroll;
        DocIn.afterScroll = nullptr;
        defineRowTable(DocIn, false);
        for (const TResortLine& l : Rows.In) appendLine(DocIn, l, false);
        if (current > 0) DocIn.locate("Id", rdb::Value(current), {});
        DocIn.afterScroll = keep;
    }
    defineRowTable(DocOut, true);
    const int in = DocIn.active() && !DocIn.isEmpty() ? int(DocIn.fieldByName("Id").asInteger()) : 0;
    for (const TResortLine& l : Rows.Out)
        if (!btnMasterSource->down() || l.IdRowIn == in) appendLine(DocOut, l, true);
}

void TfrmResortDoc::btnMasterSourceClick() { FillTables(); }

void TfrmResortDoc::AddRow(const TResortLine* In, const TResortLine* Out) {
    TResortLine in, out;
    if (In) {
        in = *In;
        fillGoods(in);
    }
    if (Out) {
        out = *Out;
        fillGoods(out);
    }
    Rows.Add(In ? &in : nullptr, Out ? &out : nullptr, [this] { return Service->NewRowId(); });
    if (!Rows.Linked) btnMasterSource->setDown(false);
    DocIn.close();
    FillTables();
}

void TfrmResortDoc::navBtnInsert() {
    if (ViewMode || !Service) return;
    frmResortLabel->Reset("Status >= 0");
    if (frmResortLabel->showModal() != ui::mr::Ok) return;
    const TResortLine in = frmResortLabel->Side(true), out = frmResortLabel->Side(false);
    if (in.IdLabel <= 0 && out.IdLabel <= 0) return;
    AddRow(in.IdLabel > 0 ? &in : nullptr, out.IdLabel > 0 ? &out : nullptr);
}

void TfrmResortDoc::navBtnDelete() {
    if (ViewMode) return;
    const bool outGrid = nav->GetDataSource() == &dsOut;
    rdb::ClientDataSet& t = outGrid ? DocOut : DocIn;
    if (!t.active() || t.isEmpty() || t.fieldByName("IdLabel").asInteger() <= 0) return;
    if (!AskQuestion(caption(), "Удалить позицию из документа ?")) return;
    const int id = int(t.fieldByName("Id").asInteger());
    std::string error;
    if (outGrid) {
        if (!Rows.DeleteOut(id, error) && !error.empty()) {
            ShowWarning(error);
            return;
        }
    } else {
        Rows.DeleteIn(id);
    }
    DocIn.close();
    FillTables();
}

bool TfrmResortDoc::BtnOk1Click() {
    if (!Service || !Shop) return false;
    if (pnlSection->IdSection() <= 0) {
        ShowWarning("Выберите секцию");
        pgc->setActivePageIndex(0);
        return false;
    }
    const Variant d = dtpDateDoc->TextDate();
    const TDateTime date = d.asDate() ? d.asDate()->datePart() : TDateTime::today();
    if (!ShopDocOf(*Shop).CheckGlobalDateActual(0, date)) {
        pgc->setActivePageIndex(0);
        return false;
    }
    TResortHeader h = Header;
    h.NDoc = Trim(edtNdoc->text());
    h.DateDoc = date;
    h.Prim = Trim(pnlPrim->text());
    h.IdSection = pnlSection->IdSection();
    h.IdTypeSection = pnlSection->IdTypeOper();
    h.IdShop = IdShop;
    std::string error;
    if (!Service->Save(h, Rows, error)) {
        ShowError("Ошибка при записи документа: " + error);
        return false;
    }
    Header = h;
    // The price of the goods taken in is remembered where the settings say.
    const TResortPriceColumns columns = Service->PriceColumns(IdShop, h.IdSection);
    if (!columns.RememberCenaIn.empty() && Shop->ShopLabel)
        for (const TResortLine& l : Rows.In)
            Shop->ShopLabel->SetPriceAndRecalc(IdShop, l.IdLabel, columns.RememberCenaIn, l.Cena, TDateTime::today(),
                                               "Запись документа на пересортицу № " + h.NDoc + " от " +
                                                   FormatDateTime("dd.mm.yyyy", h.DateDoc));
    return true;
}

void TfrmResortDoc::doClose(ui::CloseAction& action) {
    TFormKart::doClose(action);
    if (modalResult() == ui::mr::Ok && action != ui::CloseAction::None && !ViewMode && !BtnOk1Click())
        action = ui::CloseAction::None;
}
