#include "warehouse/DocBackForm.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/AppHooks.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "documents/FrmReestrSearch.h"
#include "documents/ShopDoc.h"
#include "documents/csDocument.h"
#include "equipment/csScaner.h"
#include "goods/ShopLabel.h"
#include "stock/ShopKartByBatch.h"
#include "documents/forms/DocFormPlugIns.h"
#include "documents/forms/FrmDoc.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/db/LocalDatabase.h"
#include "platform/db/LocalTable.h"
#include "platform/db/Params.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "core/report/PreviewGrid.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Shop.h"
#include "trade/forms/ReportHotKeys.h"
#include "ui/base/Prompts.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/SprControl.h"
#include "ui/grids/csStatusBar.h"
#include "ui/grids/qxDbGrid.h"
#include "userfields/UserFieldsInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

namespace {

// The report of the source documents and the folder of its hot keys.
constexpr int kDocBackReports = 53;

// A link suffix or field name the statements may carry.
bool plainUpperName(const std::string& Name) {
    if (Name.empty() || std::isdigit(static_cast<unsigned char>(Name[0]))) return false;
    for (unsigned char c : Name)
        if (!std::isalnum(c) && c != '_') return false;
    return true;
}

std::string linkSuffix(const std::string& Suffix) {
    return UpperCaseRus(Trim(Suffix.empty() ? std::string("Back") : Suffix));
}

double numberOf(const db::Value& V) { return V.isNull() ? 0 : V.asNumber(); }
std::string textOf(const db::Value& V) { return V.isNull() ? std::string() : Trim(V.asString()); }

} // namespace

std::vector<TDocBackSourceRow> DocBackSourceRows(const std::string& DatabaseName, int IdDoc, const std::string& Suffix,
                                                 std::string& Error, const TDocBackRowsKind& Kind) {
    std::vector<TDocBackSourceRow> out;
    const std::string s = linkSuffix(Suffix);
    if (!plainUpperName(s)) {
        Error = "Недопустимый суффикс полей связи: <" + s + ">";
        return out;
    }
    try {
        TSqlParamValues params{{"IdDoc", db::Value(IdDoc)}};
        std::string sql;
        if (!Kind.ByBatch) {
            sql = "SELECT Doc.Id, Doc.IdLabel, Label.IdCategory, Label.Code, Label.FullName, Label.Ed, Label.BarCode, "
                  "Doc.Kol, Doc.Kol" + s + ", Doc.Cena, Doc.Cena_Nac, Doc.CenaV, 0, 0 FROM Doc LEFT OUTER JOIN Label "
                  "ON Label.Id = Doc.IdLabel WHERE Doc.IdDoc = :IdDoc ORDER BY Label.FullName_Ind, Doc.IdLabel";
        } else {
            // The batch rows of the source, each with its document row's prices.
            sql = "SELECT DocByBatch.Id, DocByBatch.IdLabel, Label.IdCategory, Label.Code, Label.FullName, Label.Ed, "
                  "Label.BarCode, DocByBatch.Kol, DocByBatch.Kol" + s + ", Doc.Cena, Doc.Cena_Nac, Doc.CenaV, "
                  "Doc.Id, DocByBatch.IdLabelByBatch FROM DocByBatch LEFT OUTER JOIN Label ON Label.Id = "
                  "DocByBatch.IdLabel LEFT OUTER JOIN Doc ON Doc.Id = DocByBatch.IdRowDoc WHERE DocByBatch.IdDoc = "
                  ":IdDoc AND Doc.IdDoc = :IdDoc";
            if (Kind.IdSection > 0) {
                sql += " AND DocByBatch.IdSection = :IdSection";
                params.push_back({"IdSection", db::Value(Kind.IdSection)});
            }
            sql += " ORDER BY Label.FullName_Ind, DocByBatch.IdLabel";
        }
        const TSelectedRows rows = SelectRows(DatabaseName, sql, params);
        const db::Value currency =
            SelectOneValue(DatabaseName, "SELECT IdCurrency FROM Main WHERE Id = :IdDoc", {{"IdDoc", db::Value(IdDoc)}});
        for (const auto& r : rows.Rows) {
            TDocBackSourceRow x;
            x.IdDoc = IdDoc;
            x.IdCurrency = db::intOf(currency);
            x.IdRow = db::intOf(r[0]);
            x.IdLabel = db::intOf(r[1]);
            x.IdCategory = db::intOf(r[2]);
            x.Code = textOf(r[3]);
            x.Name = textOf(r[4]);
            x.Ed = textOf(r[5]);
            x.BarCode = textOf(r[6]);
            x.Kol = numberOf(r[7]);
            x.KolTaken = numberOf(r[8]);
            x.Cena = numberOf(r[9]);
            x.CenaNac = numberOf(r[10]);
            x.CenaV = numberOf(r[11]);
            x.IdRowDoc = db::intOf(r[12]);
            x.IdLabelByBatch = db::intOf(r[13]);
            out.push_back(x);
        }
    } catch (const std::exception& e) {
        Error = e.what();
        out.clear();
    }
    return out;
}

bool DocBackTakeRow(db::LocalDatabase& Local, const std::string& TableName, const std::string& Suffix,
                    const TDocBackSourceRow& Row, double Kol, double Max, std::string& Error) {
    const std::string s = linkSuffix(Suffix);
    bool plainTable = !TableName.empty();
    for (unsigned char c : TableName) plainTable = plainTable && (std::isalnum(c) || c == '_');
    if (!plainTable || !plainUpperName(s)) {
        Error = "Недопустимое имя таблицы строк или суффикс полей связи";
        return false;
    }
    if (Kol <= 0) {
        Error = "Количество должно быть больше 0";
        return false;
    }
    if (Max > 0 && Kol > Max + 0.0005) {
        Error = "Количество возвращено не может быть больше " + db::formatNumber("0.###", Max);
        return false;
    }
    const std::string t = "\"" + TableName + "\"";
    const std::string idDoc = "IdDoc" + s, idRow = "IdRow" + s;
    // A batch row is linked by its own id in IdRowBackBatch, its document
    // row in IdRow<S>.
    const bool batch = Row.IdRowDoc > 0;
    db::Params p;
    p.set("IdDocS", db::Value(Row.IdDoc));
    p.set("IdRowS", db::Value(batch ? Row.IdRowDoc : Row.IdRow));
    p.set("IdRowBatch", db::Value(batch ? Row.IdRow : 0));
    p.set("IdLabelByBatch", db::Value(batch ? Row.IdLabelByBatch : 0));
    p.set("Kol", db::Value(Kol));
    p.set("Summa", db::Value(RoundToDigits(2, Kol * Row.Cena)));
    p.set("SummaNac", db::Value(RoundToDigits(2, Kol * Row.CenaNac)));
    p.set("SummaV", db::Value(RoundToDigits(2, Kol * Row.CenaV)));
    try {
        Local.startTransaction();
        const db::Value existing =
            batch ? Local.selectValue("SELECT IdRow FROM " + t + " WHERE IdRowBackBatch = :IdRowBatch", p)
                  : Local.selectValue("SELECT IdRow FROM " + t + " WHERE " + idDoc + " = :IdDocS AND " + idRow +
                                          " = :IdRowS",
                                      p);
        if (!existing.isNull()) {
            p.set("IdRow", existing);
            Local.execSql("UPDATE " + t +
                              " SET kol = :Kol, InputKol = :Kol, summa = :Summa, summa_nac = :SummaNac, SummaV = :SummaV "
                              "WHERE IdRow = :IdRow",
                          p);
        } else {
            const db::Value maxRow = Local.selectValue("SELECT MAX(IdRow) FROM " + t);
            const db::Value maxN = Local.selectValue("SELECT MAX(nRow) FROM " + t);
            p.set("IdRow", db::Value(maxRow.isNull() ? 1 : db::intOf(maxRow) + 1));
            p.set("NRow", db::Value(maxN.isNull() ? 1 : db::intOf(maxN) + 1));
            p.set("IdLabel", db::Value(Row.IdLabel));
            p.set("IdCategory", db::Value(Row.IdCategory));
            p.set("Name", db::Value(Row.Name));
            p.set("Code", db::Value(Row.Code));
            p.set("BarCode", db::Value(Row.BarCode));
            p.set("Ed", db::Value(Row.Ed));
            p.set("Cena", db::Value(Row.Cena));
            p.set("CenaNac", db::Value(Row.CenaNac));
            p.set("CenaV", db::Value(Row.CenaV));
            Local.execSql("INSERT INTO " + t + " (IdRow, nRow, IdLabel, IdCategory, name, Code, BarCode, Ed, kol, InputKol, "
                              "cena, cena_nac, CenaV, summa, summa_nac, SummaV, " + idDoc + ", " + idRow +
                              (batch ? ", IdRowBackBatch, IdLabelByBatch" : "") +
                              ") VALUES (:IdRow, :NRow, :IdLabel, :IdCategory, :Name, :Code, :BarCode, :Ed, :Kol, :Kol, "
                              ":Cena, :CenaNac, :CenaV, :Summa, :SummaNac, :SummaV, :IdDocS, :IdRowS" +
                              (batch ? ", :IdRowBatch, :IdLabelByBatch" : "") + ")",
                          p);
        }
        Local.commit();
    } catch (const std::exception& e) {
        if (Local.inTransaction()) Local.rollback();
        Error = e.what();
        return false;
    }
    return true;
}

std::vector<TDocBackExtraColumn> DocBackExtraColumns(const std::string& List) {
    std::vector<TDocBackExtraColumn> out;
    for (const std::string& item : SplitText(List, ',')) {
        const std::string t = Trim(item);
        if (t.empty()) continue;
        const size_t eq = t.find('=');
        TDocBackExtraColumn c;
        // "=" in first place gives no caption.
        if (eq != std::string::npos && eq > 0) {
            c.Field = UpperCaseRus(Trim(t.substr(0, eq)));
            c.Caption = Trim(t.substr(eq + 1));
        } else {
            c.Field = UpperCaseRus(t);
        }
        if (db::isPlainIdentifier(c.Field)) out.push_back(c);
    }
    return out;
}

TfrmDocBack::TfrmDocBack(Component* owner) : TFormKart(owner) {
    setCaption("Возврат по документу");
    setClientSize(900, 600);
    auto* header = add<Panel>("pnlHeader");
    header->setAlign(Align::Top);
    header->setHeight(36);
    lblNote = header->add<Label>("lblNote");
    lblNote->setBounds(8, 10, 600, 16);
    edtCode = header->add<Edit>("edtCode");
    edtCode->setBounds(680, 6, 200, 24);
    edtCode->setHint("Код документа (штрих-код)");
    btnFindById = header->add<Button>("btnFindById");
    btnFindById->setCaption("Поиск по Id");
    btnFindById->setBounds(570, 6, 100, 24);
    btnFindById->OnClick = [this](Component*) { FindDocById(); };
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    btnInput = buttons->add<Button>("btnInput");
    btnInput->setCaption("Ввести количество");
    btnInput->setBounds(8, 8, 200, 26);
    btnInput->OnClick = [this](Component*) { InputKol(); };
    BtnClose = buttons->add<Button>("BtnClose");
    BtnClose->setCaption("Закрыть");
    BtnClose->setBounds(800, 8, 90, 26);
    BtnClose->setModalResult(mr::Ok);
    dsDocs.setDataSet(&Docs);
    dsRows.setDataSet(&Rows);
    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbFilterOff1) | NavBit(nbPreview1) | NavBit(nbExit1));
    nav->SetDataSource(&dsDocs);
    nav->OnBtnFilterOff = [this](Component*) {
        Context.IdDoc = 0;
        Open();
    };
    nav->OnBtnPreview = [this](Component*) { PreviewSourceReport(); };
    nav->OnBtnExit = [this](Component*) { setModalResult(mr::Ok); };
    grdDocs = add<TqxDBGrid>("grdDocs");
    grdDocs->setAlign(Align::Top);
    grdDocs->setHeight(250);
    grdDocs->InitSetting();
    grdDocs->SetReadOnly(true);
    grdDocs->setDataSource(&dsDocs);
    grdRows = add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Client);
    grdRows->InitSetting();
    grdRows->SetReadOnly(true);
    grdRows->setDataSource(&dsRows);
    Docs.afterScroll = [this](db::DataSet&) { DocScroll(); };
    auto item = [](TSprPopup* Menu, const char* Name, const char* Caption, ShortCut Key, std::function<void()> Fn) {
        MenuItem* m = Menu->add(Caption, Key, [Fn](Component*) { Fn(); });
        m->setName(Name);
        return m;
    };
    pppDocs = make<TSprPopup>("pppDocs");
    itemSearch = item(pppDocs, "itemSearch", "Поиск документа", makeShortCut(vk::F7, shift::None),
                      [this] { SearchDocument(); });
    itemFindById = item(pppDocs, "itemFindById", "Поиск по Id документа", makeShortCut('N', shift::Ctrl),
                        [this] { FindDocById(); });
    item(pppDocs, "itemSortDocs", "Сортировка", makeShortCut(vk::F3, shift::None), [this] { grdDocs->ShowSortMenu(); });
    grdDocs->setPopupMenu(pppDocs);
    pppRows = make<TSprPopup>("pppRows");
    itemInputKol = item(pppRows, "itemInputKol", "Ввести количество", makeShortCut(vk::Return, shift::None),
                        [this] { InputKol(); });
    item(pppRows, "itemSortRows", "Сортировка", makeShortCut(vk::F3, shift::None), [this] { grdRows->ShowSortMenu(); });
    grdRows->setPopupMenu(pppRows);
    KeyBar = add<TcsStatusBar>("KeyBar");
    KeyBar->setAlign(Align::Bottom);
    // The navigator follows the grid entered.
    grdDocs->OnEnter = [this](Component*) { GridEntered(grdDocs); };
    grdRows->OnEnter = [this](Component*) { GridEntered(grdRows); };
    setKeyPreview(true);
    OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && Shift == shift::None) {
            Key = 0;
            if (app().activeForm() == this && edtCode->focused()) FindDoc(edtCode->text());
            else InputKol();
        } else if (Key == vk::F7 && Shift == shift::None) {
            Key = 0;
            SearchDocument();
        } else if (Key == 'N' && Shift == shift::Ctrl) {
            Key = 0;
            FindDocById();
        }
    };
    AskDocCode = [](std::string& Text) {
        return InputTextDialog("frmDocBackId", "Id документа", "Считайте штрихкод или введите Id документа", Text);
    };
    AskQuantity = [](double& Value) { return GetNumberDialog("Ввести количество", "Количество", 13, Value, 3); };
}

bool TfrmDocBack::Open() {
    if (!Shop) return false;
    const std::string base = Shop->DatabaseName();
    const TColumnExists exists = [&base](const std::string& Table, const std::string& Column) {
        for (const TCatalogueField& f : CatalogueFields(ConnectionByName(base), Table))
            if (f.Name == Column) return true;
        return false;
    };
    const TDocBackQuery q = DocBackInitQuery(Mode, Context, exists);
    if (!q.Error.empty()) ShowInfo(q.Error);
    if (q.Sql.empty()) return false;
    lblNote->setCaption(Mode.Noun + " " + q.CaptionNote);
    const TSelectedRows docs = SelectRows(base, q.Sql, q.Params);
    // The caption: the opener's, then the notes of this list.
    std::string note = q.CaptionNote;
    if (Context.IdDoc != 0) note += ". Документ с Id =" + std::to_string(Context.IdDoc);
    setCaption(BaseCaption.empty() ? caption() : BaseCaption + note);
    if (docs.Empty())
        ShowInfo(Context.IdDoc != 0 ? "Не найден документ для " + Mode.Noun + " c Id = " + std::to_string(Context.IdDoc)
                                    : "Не найдено документов для " + Mode.Noun);
    Docs.close();
    Docs.fieldDefs().clear();
    Docs.addFieldDef("ID", db::FieldType::Integer);
    Docs.addFieldDef("NDOC", db::FieldType::String, 40);
    Docs.addFieldDef("DATEDOC", db::FieldType::DateTime);
    Docs.addFieldDef("SUMMA", db::FieldType::Float);
    Docs.addFieldDef("N_SF", db::FieldType::String, 40);
    Docs.addFieldDef("PRIM", db::FieldType::String, 250);
    Docs.addFieldDef("IDCURRENCY", db::FieldType::Integer);
    Docs.addFieldDef("SUMMATAKEN", db::FieldType::Float);
    Docs.addFieldDef("SUMMAOPL", db::FieldType::Float);
    Docs.addFieldDef("SUMMANDS", db::FieldType::Float);
    Docs.addFieldDef("SUMMANP", db::FieldType::Float);
    Docs.addFieldDef("COUNTROW", db::FieldType::Integer);
    Docs.addFieldDef("CURRENCYLIST_CODE", db::FieldType::String, 20);
    Docs.addFieldDef("CURSV", db::FieldType::Float);
    // The further header columns the setting names, those the list has.
    std::string extraList;
    if (Shop->csCommonSetting)
        Shop->csCommonSetting->ReadString("ДОКУМЕНТ", "MainFieldListInBack", extraList, "",
                                          "Перечень полей документа, показываемых в возврате");
    std::vector<TDocBackExtraColumn> extra;
    for (const TDocBackExtraColumn& c : DocBackExtraColumns(extraList))
        if (docs.IndexOf(c.Field) >= 0 &&
            std::none_of(Docs.fieldDefs().begin(), Docs.fieldDefs().end(),
                         [&c](const db::FieldDef& d) { return UpperCaseRus(d.name) == c.Field; })) {
            extra.push_back(c);
            Docs.addFieldDef(c.Field, db::FieldType::String, 250);
        }
    Docs.setLogChanges(false);
    Docs.createDataSet();
    auto keep = Docs.afterScroll;
    Docs.afterScroll = nullptr;
    for (size_t i = 0; i < docs.Rows.size(); ++i) {
        Docs.append();
        for (const char* f : {"ID", "NDOC", "DATEDOC", "SUMMA", "N_SF", "PRIM", "IDCURRENCY", "SUMMAOPL", "SUMMANDS",
                              "SUMMANP", "COUNTROW", "CURRENCYLIST_CODE", "CURSV"})
            if (docs.IndexOf(f) >= 0) Docs.fieldByName(f).setValue(docs.Field(i, f));
        for (const TDocBackExtraColumn& c : extra) {
            const db::Value v = docs.Field(i, c.Field);
            Docs.fieldByName(c.Field).setAsString(v.isNull() ? std::string() : Trim(v.asString()));
        }
        // What earlier documents took of it, under the link suffix.
        const std::string taken = "SUMMA" + linkSuffix(Mode.Suffix);
        if (docs.IndexOf(taken) >= 0) Docs.fieldByName("SUMMATAKEN").setValue(docs.Field(i, taken));
        Docs.post();
    }
    Docs.afterScroll = keep;
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    grdDocs->ClearColumns();
    const std::string takenCaption = Mode.Noun + " ранее";
    std::vector<Col> docColumns = {Col{"DATEDOC", "Дата документа", 97}, Col{"NDOC", "Номер", 80}};
    if (ShowSums) {
        docColumns.push_back(Col{"SUMMA", "Сумма", 71});
        docColumns.push_back(Col{"SUMMATAKEN", takenCaption.c_str(), 113});
        docColumns.push_back(Col{"SUMMAOPL", "Оплачено", 70});
    }
    docColumns.push_back(Col{"PRIM", "Примечание", 150});
    if (UseSF) docColumns.push_back(Col{"N_SF", "№ с/ф", 70});
    if (ShowSums && CalcNDS) docColumns.push_back(Col{"SUMMANDS", "Сумма НДС", 70});
    if (ShowSums && UseNP) docColumns.push_back(Col{"SUMMANP", "Сумма НП", 70});
    docColumns.push_back(Col{"COUNTROW", "Кол-во строк", 70});
    docColumns.push_back(Col{"CURRENCYLIST_CODE", "Код валюты", 60});
    docColumns.push_back(Col{"CURSV", "Курс валюты", 70});
    for (const Col& c : docColumns) {
        TcsColumn* col = grdDocs->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setTitleAlignment(Alignment::Center);
        col->setWidth(c.width);
    }
    for (const TDocBackExtraColumn& c : extra) {
        TcsColumn* col = grdDocs->CreateColumn();
        col->SetFieldName(c.Field);
        // A blank: an empty title would show the field's name.
        col->setTitle(c.Caption.empty() ? " " : c.Caption);
        col->setTitleAlignment(Alignment::Center);
    }
    Docs.first();
    DocScroll();
    grdRows->ClearColumns();
    const std::string currentCaption = "К " + Mode.Noun;
    std::vector<Col> rowColumns = {Col{"CODE", "Код", 80}};
    if (Shop->ShopLabel && Shop->ShopLabel->UseBarCode) rowColumns.push_back(Col{"BARCODE", "Штрих-код", 100});
    rowColumns.push_back(Col{"NAME", "Наименование", 245});
    rowColumns.push_back(Col{"ED", "Ед.изм.", 40});
    rowColumns.push_back(Col{"KOL", "Кол-во", 70});
    if (ShowSums) {
        rowColumns.push_back(Col{"CENA", "Цена", 68});
        rowColumns.push_back(Col{"SUMMA", "Сумма", 69});
    }
    rowColumns.push_back(Col{"KOLTAKEN", takenCaption.c_str(), 71});
    rowColumns.push_back(Col{"CURRENT", currentCaption.c_str(), 66});
    rowColumns.push_back(Col{"CENAV", "Цена валютная", 70});
    for (const Col& c : rowColumns) {
        TcsColumn* col = grdRows->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setTitleAlignment(Alignment::Center);
        col->setWidth(c.width);
    }
    return true;
}

void TfrmDocBack::DocScroll() {
    SourceRows.clear();
    if (Docs.active() && !Docs.isEmpty() && Shop) {
        std::string error;
        TDocBackRowsKind kind;
        kind.ByBatch = ByBatch;
        // Scheme 1 keeps batches per section: those of the side the goods came from.
        if (ByBatch && BatchScheme == 1) {
            const TSelectedRows h = SelectRows(Shop->DatabaseName(), "SELECT IdSpr1, IdSpr2 FROM Main WHERE Id = :Id",
                                               {{"Id", db::Value(db::intOf(Docs, "ID"))}});
            if (!h.Empty()) kind.IdSection = db::intOf(h.Rows[0][Context.Direction == '-' ? 0 : 1]);
        }
        SourceRows = DocBackSourceRows(Shop->DatabaseName(), db::intOf(Docs, "ID"), Mode.Suffix, error, kind);
        if (!error.empty()) ShowError(error);
    }
    Rows.close();
    Rows.fieldDefs().clear();
    Rows.addFieldDef("IDX", db::FieldType::Integer);
    Rows.addFieldDef("NAME", db::FieldType::String, 250);
    Rows.addFieldDef("CODE", db::FieldType::String, 40);
    Rows.addFieldDef("BARCODE", db::FieldType::String, 40);
    Rows.addFieldDef("ED", db::FieldType::String, 20);
    Rows.addFieldDef("KOL", db::FieldType::Float);
    Rows.addFieldDef("KOLTAKEN", db::FieldType::Float);
    Rows.addFieldDef("CENA", db::FieldType::Float);
    Rows.addFieldDef("SUMMA", db::FieldType::Float);
    Rows.addFieldDef("CENAV", db::FieldType::Float);
    // What this document takes of the row (its linked local row), shown empty when nothing.
    Rows.addFieldDef("CURRENT", db::FieldType::String, 20);
    Rows.setLogChanges(false);
    Rows.createDataSet();
    for (size_t i = 0; i < SourceRows.size(); ++i) {
        const TDocBackSourceRow& r = SourceRows[i];
        Rows.append();
        Rows.fieldByName("IDX").setValue(db::Value(static_cast<int>(i)));
        Rows.fieldByName("NAME").setValue(db::Value(r.Name));
        Rows.fieldByName("CODE").setValue(db::Value(r.Code));
        Rows.fieldByName("KOL").setValue(db::Value(r.Kol));
        Rows.fieldByName("KOLTAKEN").setValue(db::Value(r.KolTaken));
        Rows.fieldByName("CENA").setValue(db::Value(r.Cena));
        Rows.fieldByName("BARCODE").setValue(db::Value(r.BarCode));
        Rows.fieldByName("ED").setValue(db::Value(r.Ed));
        Rows.fieldByName("SUMMA").setValue(db::Value(RoundToDigits(2, r.Kol * r.Cena)));
        Rows.fieldByName("CENAV").setValue(db::Value(r.CenaV));
        Rows.fieldByName("CURRENT").setValue(db::Value(currentKol(r)));
        Rows.post();
    }
    Rows.first();
}

std::string TfrmDocBack::currentKol(const TDocBackSourceRow& Row) const {
    if (!Local || LocalTableName.empty()) return {};
    const std::string s = linkSuffix(Mode.Suffix);
    bool plainTable = plainUpperName(UpperCaseRus(LocalTableName));
    if (!plainTable || !plainUpperName(s)) return {};
    try {
        db::Params p;
        p.set("IdDocS", db::Value(Row.IdDoc));
        p.set("IdRowS", db::Value(Row.IdRowDoc > 0 ? Row.IdRowDoc : Row.IdRow));
        p.set("IdRowBatch", db::Value(Row.IdRow));
        const std::string t = "\"" + LocalTableName + "\"";
        const db::Value v =
            Row.IdRowDoc > 0 ? Local->selectValue("SELECT SUM(kol) FROM " + t + " WHERE IdRowBackBatch = :IdRowBatch", p)
                             : Local->selectValue("SELECT SUM(kol) FROM " + t + " WHERE IdDoc" + s +
                                                      " = :IdDocS AND IdRow" + s + " = :IdRowS",
                                                  p);
        return v.isNull() ? std::string() : db::formatNumber("#.###", v.asNumber());
    } catch (const std::exception& e) {
        // A local table without the link columns shows nothing taken.
        LogSwallowedError(std::string("the quantity taken now: ") + e.what());
        return {};
    }
}

bool TfrmDocBack::InputKol() {
    if (!Local || !Rows.active() || Rows.isEmpty()) return false;
    const int i = db::intOf(Rows, "IDX");
    if (i < 0 || static_cast<size_t>(i) >= SourceRows.size()) return false;
    const TDocBackSourceRow& r = SourceRows[i];
    std::string error;
    if (!ItemPeriodAllows(r, error)) {
        ShowInfo(error);
        return false;
    }
    // With the quantity limit only what is left may be taken.
    const double left = RoundToDigits(3, r.Kol) - RoundToDigits(3, r.KolTaken);
    if (Mode.KolLimit && !(left > 0)) {
        ShowWarning("Весь товар по данной позиции уже возвращен");
        return false;
    }
    double kol = left > 0 ? left : 0;
    if (!AskQuantity || !AskQuantity(kol)) return false;
    // A new row's price: in the document's currency when both have one.
    TDocBackSourceRow priced = r;
    if (Shop) {
        const TDocBackPrice p = DocBackNewRowPrice(Shop->DatabaseName(), r.IdCurrency, Context.IdCurrency,
                                                   Context.DocDate, r.Cena, r.CenaV);
        priced.Cena = p.Cena;
        priced.CenaV = p.CenaV;
    }
    if (!DocBackTakeRow(*Local, LocalTableName, Mode.Suffix, priced, kol, Mode.KolLimit ? left : 0, error)) {
        ShowInfo(error);
        return false;
    }
    Wrote = true;
    // The row shows what this document takes of it now.
    Rows.edit();
    Rows.fieldByName("CURRENT").setValue(db::Value(currentKol(r)));
    Rows.post();
    return true;
}

bool TfrmDocBack::ItemPeriodAllows(const TDocBackSourceRow& Row, std::string& Error) {
    if (Mode.LimitKind != 3 || !Shop || !Docs.active() || Docs.isEmpty()) return true;
    const std::string field = UpperCaseRus(Trim(Mode.FieldName));
    if (!plainUpperName(field)) return true;
    bool known = false;
    for (const TCatalogueField& f : CatalogueFields(ConnectionByName(Shop->DatabaseName()), "LABEL"))
        known = known || f.Name == field;
    if (!known) return true;
    const TSelectedRows v = SelectRows(Shop->DatabaseName(), "SELECT " + field + " FROM Label WHERE Id = :Id",
                                       {{"Id", db::Value(Row.IdLabel)}});
    const double days = v.Empty() || v.Rows[0][0].isNull() ? 0 : v.Rows[0][0].asNumber();
    if (days <= 0) return true;
    const TDateTime source = db::dateOf(Docs, "DATEDOC").datePart();
    const TDateTime earliest = Context.DocDate.datePart() - days;
    if (source >= earliest) return true;
    Error = "Допустимый дата документа для возврата по это позиции - не раньше " +
            FormatDateTime("dd.mm.yyyy", earliest) + ". Возврат запрещен";
    return false;
}

bool TfrmDocBack::FindDoc(const std::string& Text) {
    // A cancelled or empty code lists all documents again.
    const std::string text = Trim(Text).empty() ? std::string("0") : Trim(Text);
    Context.IdDoc = DocBackFindDocByCode(text);
    if (!Open()) return false;
    return Context.IdDoc == 0 || (Docs.active() && !Docs.isEmpty());
}

void TfrmDocBack::FindDocById() {
    std::string text = "0";
    if (!AskDocCode || !AskDocCode(text)) text = "0";
    FindDoc(text);
}

bool TfrmDocBack::SearchDocument() {
    if (!Docs.active() || Docs.isEmpty()) return false;
    TfrmReestrSearch* dlg = ReestrSearchForm();
    Moves move;
    move.UseSF = UseSF;
    dlg->Prepare(&Docs, std::string(1, Context.Direction), "", Opers{}, move, 0, grdDocs->GetSortFieldName());
    // Only the pages the list can answer.
    for (TabSheet* t : {dlg->tsSrokOpl, dlg->tsKontrAgent1, dlg->tsKontrAgent2, dlg->tsSummaV}) t->setTabVisible(false);
    dlg->tsNSf->setTabVisible(UseSF);
    if (dlg->showModal() != mr::Ok) return false;
    const TReestrSearchStep step = dlg->Step();
    const db::Bookmark mark = Docs.bookmark();
    bool found = false;
    if (!step.SortField.empty()) Docs.setIndexFieldNames(UpperCaseRus(step.SortField));
    if (!step.LocateField.empty() && step.NearestSum) {
        // The nearest sum in the sorted list.
        const double wanted = step.Summa.toDouble();
        const std::string f = UpperCaseRus(step.LocateField);
        if (!(wanted > Docs.fieldByName(f).asFloat())) {
            while (!Docs.bof() && !(wanted > Docs.fieldByName(f).asFloat())) Docs.prior();
            if (Docs.bof() && !(wanted > Docs.fieldByName(f).asFloat())) Docs.first();
            else if (wanted > Docs.fieldByName(f).asFloat()) Docs.next();
        } else {
            while (!Docs.eof() && wanted > Docs.fieldByName(f).asFloat()) Docs.next();
            if (Docs.eof()) Docs.last();
        }
        found = true;
    } else if (!step.LocateField.empty()) {
        found = Docs.locate(UpperCaseRus(step.LocateField), step.Value);
    }
    if (!found) {
        ShowInfo("Элемент не найден");
        if (!mark.empty()) Docs.gotoBookmark(mark);
    }
    DocScroll();
    return found;
}

void TfrmDocBack::GridEntered(TqxDBGrid* Grid) {
    TSprPopup* menu = Grid == grdRows ? pppRows : pppDocs;
    nav->SetDataSource(Grid == grdRows ? &dsRows : &dsDocs);
    if (Shop) {
        // The reports of the source documents that have a hot key.
        TReportHotKeyHost host;
        host.OnPreviewReport = [this](Component*, const std::string& Id) { PreviewSourceReport(std::atoi(Id.c_str())); };
        host.DataSet = &Docs;
        AddReportHotKeys(*Shop, menu, "", kDocBackReports, false, host);
    }
    KeyBar->SourcePopupMenu = menu;
    KeyBar->ShowShortcuts();
}

void TfrmDocBack::PreviewSourceReport(int ReportId) {
    const int id = Docs.active() && !Docs.isEmpty() ? db::intOf(Docs, "ID") : 0;
    PreviewListReport(ReportId, {{"IdDoc", std::to_string(id)}}, &Docs);
}

TfrmDocBack::~TfrmDocBack() {
    if (Shop && Shop->Devices && Shop->Devices->Scaner && Shop->Devices->Scaner->HandlerObject() == this)
        Shop->Devices->Scaner->SetOnBarCode(Shop->Devices->DefaultBarCode, nullptr);
}

void TfrmDocBack::BarCodeEvent(std::string& BarCode) {
    if (app().activeForm() != this) return;
    FindDoc(BarCode);
}

void TfrmDocBack::activate() {
    TFormKart::activate();
    // While the window is active a scanned code names a source document.
    if (Shop && Shop->Devices) Shop->Devices->TakeScaner([this](std::string& code) { BarCodeEvent(code); }, this);
}

void TfrmDocBack::deactivate() {
    if (Shop && Shop->Devices) Shop->Devices->ReleaseScaner(this);
    TFormKart::deactivate();
}

namespace {

// The return mode and the document of the form.
bool formContext(TShop& Shop, TfrmDoc& Form, int IdCorrOper, TDocBackMode& Mode, TDocBackContext& Context) {
    db::DataSet* h = Form.datMain.dataSet();
    if (!h || !h->active()) return false;
    const bool plus = Form.Move.TypeMove == "+";
    // Returns when the kind has them, else documents on the basis of others.
    Mode.ReturnMode = Form.Move.UseBack || !Form.Move.DoUse;
    if (Mode.ReturnMode) {
        Mode.LimitKind = Form.Move.BackTypeOfSrok;
        Mode.Days = Form.Move.BackCountDay;
        Mode.FieldName = Form.Move.BackFieldName;
        Mode.KolLimit = Form.Move.BackLimitKol;
    } else {
        Mode.DoBack = Form.Move.DoBack;
        Mode.LimitKind = Form.Move.DoDateLimit;
        Mode.Days = Form.Move.DoDayCount;
        Mode.FieldName = Form.Move.DoDayCountFieldName;
        Mode.KolLimit = Form.Move.DoKolLimit;
        const std::string suffix = UpperCaseRus(Trim(Form.Move.DoFieldNameSuffiks));
        Mode.Suffix = suffix.empty() ? std::string("Back") : suffix;
        Mode.Noun = Trim(Form.Move.DoPrim).empty() ? std::string("Возвр.") : Trim(Form.Move.DoPrim);
    }
    Context.Direction = plus ? '+' : '-';
    Context.IdTypeOper = IdCorrOper != 0 ? IdCorrOper : db::intOf(*h, plus ? "IdType2" : "IdType1");
    Context.IdCounterparty = db::intOf(*h, plus ? "IdSpr2" : "IdSpr1");
    Context.IdTypeSection = Form.Move.IdTypeSection;
    // The document's own record of the kind's object of accounting.
    Context.IdAnalit = db::intOf(*h, plus ? "IdSpr1" : "IdSpr2");
    Context.DocDate = db::dateOf(*h, "DateDoc");
    if (h->findField("IdCurrency")) Context.IdCurrency = db::intOf(*h, "IdCurrency");
    // The counterparty's period field (kind 2), read by a checked name.
    const std::string field = UpperCaseRus(Trim(Mode.FieldName));
    if (Mode.LimitKind == 2 && plainUpperName(field)) {
        bool known = false;
        for (const TCatalogueField& f : CatalogueFields(ConnectionByName(Shop.DatabaseName()), "COMMONSPR"))
            known = known || f.Name == field;
        if (known) {
            const TSelectedRows v = SelectRows(Shop.DatabaseName(), "SELECT " + field + " FROM CommonSpr WHERE Id = :Id",
                                               {{"Id", db::Value(Context.IdCounterparty)}});
            if (!v.Empty() && !v.Rows[0][0].isNull()) {
                Context.CounterpartyHasField = true;
                Context.CounterpartyValue = v.Rows[0][0].asNumber();
            }
        }
    }
    return true;
}

} // namespace

bool ShowDocBack(TShop& Shop, TfrmDoc& Form, const std::string& Caption, int IdCorrOper) {
    if (!Form.Document || !Form.Document->LocalTable()) return false;
    TDocBackMode mode;
    TDocBackContext context;
    if (!formContext(Shop, Form, IdCorrOper, mode, context)) return false;
    auto* f = app().createForm<TfrmDocBack>("frmDocBack");
    f->Shop = &Shop;
    f->Mode = mode;
    f->Context = context;
    f->LocalTableName = Form.Document->LocalTableName;
    f->Local = &Form.Document->LocalTable()->database();
    f->BaseCaption = Trim(Caption);
    f->setCaption(f->BaseCaption);
    f->UseSF = Form.Move.UseSF;
    f->ShowSums = Form.ShowSums;
    f->CalcNDS = Form.Move.CalcNDS;
    f->UseNP = Form.Move.UseNP;
    TShopKartByBatch& batches = Shop.ShopKartByBatch ? *Shop.ShopKartByBatch : Shop.Service<TShopKartByBatch>();
    f->ByBatch = batches.UseKartByBatch;
    f->BatchScheme = batches.KartByBatchScheme;
    bool wrote = false;
    // The document may be asked for by its code first.
    bool opened = false;
    if (ShopDocOf(Shop).IsFindReturnDocById) {
        f->FindDocById();
        opened = f->Docs.active();
    } else {
        opened = f->Open();
    }
    if (opened) {
        f->showModal();
        wrote = f->Wrote;
    }
    f->setName("");
    f->release();
    if (wrote && Form.Document->LocalTable()->active()) Form.Document->LocalTable()->refresh();
    return wrote;
}

TfrmDocListForBack::TfrmDocListForBack(Component* owner) : TFormKart(owner) {
    setCaption("Реестр документов");
    setClientSize(800, 450);
    setHelpContext(*this, 24);
    dsData.setDataSet(&Data);
    nav = add<TDBNavigator1>("nav");
    nav->setAlign(Align::Top);
    nav->SetVisibleButtons(NavBit(nbFirst1) | NavBit(nbPrior1) | NavBit(nbNext1) | NavBit(nbLast1) |
                           NavBit(nbPrint1) | NavBit(nbPreview1) | NavBit(nbExit1));
    nav->SetDataSource(&dsData);
    nav->OnBtnPrint = [this](Component*) { qx::report::PrintGrid(*grd, caption()); };
    nav->OnBtnPreview = [this](Component*) { PreviewReport(); };
    nav->OnBtnExit = [this](Component*) { setModalResult(mr::Cancel); };
    StatusBar = add<qx::ui::StatusBar>("StatusBar");
    StatusBar->setAlign(Align::Bottom);
    StatusBar->addPanel("Enter - выбрать документ", 200);
    StatusBar->addPanel("Shift+F7 - поиск по фрагменту", 250);
    // The fragment search sits under the grid and shows only while used.
    edtFind = add<Edit>("edtFind");
    edtFind->setAlign(Align::Bottom);
    edtFind->setCharCase(qx::ui::CharCase::Upper);
    edtFind->setHint("Поиск по фрагменту");
    edtFind->setVisible(false);
    edtFind->OnChange = [this](Component*) { FindChange(); };
    edtFind->OnExit = [this](Component*) { edtFind->setVisible(false); };
    grd = add<TqxDBGrid>("grd");
    grd->setAlign(Align::Client);
    grd->InitSetting();
    grd->SetReadOnly(true);
    grd->setDataSource(&dsData);
    // The window's keys, also as the grid's menu.
    auto* menu = make<PopupMenu>("pmList");
    itemChoose = menu->add("Ввод количества по документу", makeShortCut(vk::Return, shift::None), [this](Component*) { Choose(); });
    itemChoose->setName("itemChoose");
    menu->add("Поиск по фрагменту", makeShortCut(vk::F7, shift::Shift), [this](Component*) { ShowFind(); })
        ->setName("itemFind");
    grd->setPopupMenu(menu);
    setKeyPreview(true);
    OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Return && Shift == shift::None) {
            Key = 0;
            Choose();
        } else if (Key == vk::F7 && Shift == shift::Shift) {
            Key = 0;
            ShowFind();
        }
    };
    OnClose = [this](Component*, CloseAction&) {
        if (TqxDBGrid::UseGridSetting()) grd->SaveLayoutOfUser();
    };
}

void TfrmDocListForBack::loadUserFields() {
    userColumns_.clear();
    userFormats_.clear();
    userCheckBoxes_.clear();
    userListFields_.clear();
    userListValues_.clear();
    userTables_.clear();
    if (IdReestrFields <= 0 && IdReestrFieldsInDoc <= 0) return;
    TSqlCondition c;
    c.Text = "(IdTypeSpr = :IdReestrFields1 OR IdTypeSpr = :IdReestrFields2)";
    c.Params = {{"IdReestrFields1", db::Value(IdReestrFields > 0 ? IdReestrFields : -999)},
                {"IdReestrFields2", db::Value(IdReestrFieldsInDoc > 0 ? IdReestrFieldsInDoc : -999)}};
    try {
        LoadUserFieldsInfo(&userColumns_, nullptr, nullptr, &userFormats_, &userCheckBoxes_, &userListFields_,
                           &userListValues_, nullptr,
                           "MAIN", 0, c, nullptr, &userTables_, "", false);
    } catch (const std::exception& e) {
        WriteErrorLog(std::string("TfrmDocListForBack.MakeColumns: ") + e.what());
        userColumns_.clear();
        userTables_.clear();
    }
}

std::string TfrmDocListForBack::fullString(db::DataSet& D) const {
    // What the fragment search runs on: the header's values joined as shown.
    std::string line;
    for (const char* f : {"NDOC", "DATEDOC", "NAMESPR1", "NAMESPR2", "NAMETYPE1", "NAMETYPE2", "SUMMA", "SUMMA2", "PRIM",
                          "STATUS"}) {
        db::Field* field = D.findField(f);
        if (field) line += Trim(field->displayText());
    }
    return line;
}

bool TfrmDocListForBack::Open() {
    if (!Shop) return false;
    const std::string base = Shop->DatabaseName();
    const TColumnExists exists = [&base](const std::string& Table, const std::string& Column) {
        for (const TCatalogueField& f : CatalogueFields(ConnectionByName(base), Table))
            if (f.Name == Column) return true;
        return false;
    };
    // The goods item's period field (kind 3), read by a checked name.
    double labelValue = 0;
    bool labelHas = false;
    const std::string field = UpperCaseRus(Trim(Mode.FieldName));
    if (Mode.LimitKind == 3 && plainUpperName(field) && exists("LABEL", field)) {
        const TSelectedRows v =
            SelectRows(base, "SELECT " + field + " FROM Label WHERE Id = :Id", {{"Id", db::Value(IdLabel)}});
        if (!v.Empty() && !v.Rows[0][0].isNull()) {
            labelHas = true;
            labelValue = std::max(0.0, v.Rows[0][0].asNumber());
        }
    }
    loadUserFields();
    std::vector<std::string> userFields;
    for (const std::string& c : userColumns_) userFields.push_back(c.substr(0, c.find('=')));
    TDocBackQuery q = DocListForBackQuery(Mode, Context, exists, labelValue, labelHas, userFields, userTables_);
    if (!q.Error.empty()) ShowInfo(q.Error);
    if (q.Sql.empty()) return false;
    q.Params.push_back({"IdLabel", db::Value(IdLabel)});
    setCaption("Реестр документов" + q.CaptionNote);
    const TSelectedRows rows = SelectRows(base, q.Sql, q.Params);
    SuffixUpper = UpperCaseRus(Trim(Mode.Suffix.empty() ? std::string("Back") : Mode.Suffix));
    KolSField = "DOC_KOL" + SuffixUpper;
    Data.close();
    Data.fieldDefs().clear();
    // The header's columns, then the row's.
    for (const std::string& c : rows.Columns) {
        const std::string name = UpperCaseRus(c);
        if (name == "KOL" || name == "FULLSTRING") continue;
        db::FieldType type = db::FieldType::String;
        size_t size = 250;
        if (name == "DATEDOC") type = db::FieldType::Date;
        else if (name == "ID" || name == "STATUS" || name == "DOC_ID" || name == "IDCURRENCY") type = db::FieldType::Integer;
        else if (name == "SUMMA" || name == "SUMMA2" || name.rfind("DOC_", 0) == 0) type = db::FieldType::Float;
        else {
            // Other columns keep the type their values have.
            for (const auto& r : rows.Rows) {
                const db::Value& v = r[size_t(rows.IndexOf(name))];
                if (v.isNull()) continue;
                using K = db::Value::Kind;
                if (v.kind() == K::Int || v.kind() == K::Float || v.kind() == K::Money || v.kind() == K::Bool)
                    type = db::FieldType::Float;
                else if (v.isDate()) type = db::FieldType::DateTime;
                break;
            }
        }
        if (type == db::FieldType::String) Data.addFieldDef(name, type, size);
        else Data.addFieldDef(name, type);
    }
    Data.addFieldDef("KOL", db::FieldType::Float);
    Data.addFieldDef("FULLSTRING", db::FieldType::String, 400);
    Data.setLogChanges(false);
    Data.createDataSet();
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        Data.append();
        for (size_t k = 0; k < rows.Columns.size(); ++k) {
            const std::string name = UpperCaseRus(rows.Columns[k]);
            if (name == "KOL" || name == "FULLSTRING") continue;
            db::Field* f = Data.findField(name);
            if (f && !rows.Rows[i][k].isNull()) f->setValue(rows.Rows[i][k]);
        }
        bool found = false;
        const double now = TakenNow ? TakenNow(int(numberOf(rows.Field(i, "DOC_ID"))), found) : 0;
        if (found) Data.fieldByName("KOL").setValue(db::Value(now));
        Data.post();
    }
    MakeColumns();
    // The display of the fields, and the text the fragment search runs on.
    for (const char* f : {"DOC_KOL", KolSField.c_str()})
        if (db::Field* x = Data.findField(f)) Shop->SetGetText(*x, &TShop::KolGetText);
    for (const char* f : {"DOC_CENA", "SUMMA"})
        if (db::Field* x = Data.findField(f)) Shop->SetGetText(*x, &TShop::MoneyGetText);
    if (db::Field* x = Data.findField("STATUS")) Shop->SetGetText(*x, &TShop::DocStatusGetText);
    if (db::Field* x = Data.findField("SUMMA2")) {
        x->setOnGetText([this](const db::Field& F, bool DisplayText) {
            if (!DisplayText) return F.asString();
            const db::Field* summa = Data.findField("SUMMA");
            const double total = (summa ? summa->asFloat() : 0) + F.asFloat();
            return std::fabs(total) < 0.00005 ? std::string() : db::formatNumber("0.00", total);
        });
    }
    Data.fieldByName("KOL").setOnGetText([](const db::Field& F, bool DisplayText) {
        if (!DisplayText || F.isNull()) return F.isNull() ? std::string() : F.asString();
        return db::formatNumber("#.###", F.asFloat());
    });
    for (const std::string& f : userFormats_) {
        const size_t eq = f.find('=');
        if (eq == std::string::npos) continue;
        std::string name = UpperCaseRus(f.substr(0, eq));
        std::replace(name.begin(), name.end(), '.', '_');
        const std::string format = f.substr(eq + 1);
        if (db::Field* x = Data.findField(name))
            x->setOnGetText([format](const db::Field& F, bool DisplayText) {
                if (!DisplayText || F.isNull()) return F.isNull() ? std::string() : F.asString();
                return db::formatNumber(format, F.asFloat());
            });
    }
    // A field shown through a list of values shows the text kept for its
    // value (under the field's name, "_" and the value).
    for (const std::string& f : userListFields_) {
        std::string name = UpperCaseRus(Trim(f));
        std::replace(name.begin(), name.end(), '.', '_');
        if (db::Field* x = Data.findField(name))
            x->setOnGetText([this](const db::Field& F, bool DisplayText) {
                if (!DisplayText || F.isNull()) return F.isNull() ? std::string() : F.asString();
                return NameValue(userListValues_, UpperCaseRus(F.name()) + "_" + std::to_string(F.asInteger()));
            });
    }
    for (Data.first(); !Data.eof(); Data.next()) {
        Data.edit();
        Data.fieldByName("FULLSTRING").setValue(db::Value(fullString(Data)));
        Data.post();
    }
    Data.first();
    return true;
}

void TfrmDocListForBack::MakeColumns() {
    grd->ClearColumns();
    auto column = [this](const std::string& Field, const std::string& Title, int Width) {
        TcsColumn* c = grd->CreateColumn();
        c->SetFieldName(Field);
        c->setTitle(Title);
        c->setWidth(Width);
        c->setTitleAlignment(Alignment::Center);
        return c;
    };
    column("DATEDOC", "Дата", 80);
    column("NDOC", "№ док-та", 60);
    column("SUMMA", "Сумма по док-ту", 80);
    column("DOC_KOL", "Количество по документу", 80);
    column(KolSField, "Возвращено ранее", 80);
    column("KOL", "К возврату", 80);
    column("DOC_CENA", "Цена", 80);
    if (Shop && Shop->HasShopsKindCena0) column("SUMMA2", "Сумма итого по документу", 80);
    column("STATUS", "Статус", 80)->setAlignment(Alignment::Left);
    column("NAMETYPE1", "Дебет", 100);
    column("NAMESPR1", "Аналитика по дебету ", 100);
    column("NAMETYPE2", "Кредит", 100);
    column("NAMESPR2", "Аналитика по кредиту ", 100);
    column("PRIM", "Примечание", 200);
    for (const std::string& u : userColumns_) {
        const size_t eq = u.find('=');
        std::string name = UpperCaseRus(u.substr(0, eq));
        std::replace(name.begin(), name.end(), '.', '_');
        if (!Data.findField(name)) continue;
        const std::string value = eq == std::string::npos ? std::string() : u.substr(eq + 1);
        const size_t semi = value.find(';');
        const std::string title = semi == std::string::npos ? value : value.substr(0, semi);
        int width = 0;
        if (semi != std::string::npos) width = std::atoi(value.c_str() + semi + 1);
        TcsColumn* c = column(name, title, width > 0 ? width : 100);
        if (std::find(userCheckBoxes_.begin(), userCheckBoxes_.end(), u.substr(0, eq)) != userCheckBoxes_.end())
            c->SetIsCheckBox(true);
    }
    if (TqxDBGrid::UseGridSetting()) grd->LoadLayoutOfUser();
}

void TfrmDocListForBack::ShowFind() {
    edtFind->setVisible(true);
    edtFind->setFocus();
}

void TfrmDocListForBack::FindChange() {
    const std::string fragment = UpperCaseRus(Trim(edtFind->text()));
    if (fragment.empty()) {
        Data.setOnFilterRecord(nullptr);
        Data.setFiltered(false);
        return;
    }
    Data.setOnFilterRecord([fragment](db::DataSet& d) {
        return UpperCaseRus(d.fieldByName("FULLSTRING").asString()).find(fragment) != std::string::npos;
    });
    Data.setFiltered(true);
    Data.first();
}

void TfrmDocListForBack::PreviewReport(int ReportId) {
    const int id = Data.active() && !Data.isEmpty() ? db::intOf(Data, "ID") : 0;
    PreviewListReport(ReportId, {{"IdDoc", std::to_string(id)}}, &Data);
}

bool TfrmDocListForBack::Choose() {
    if (!Data.active() || Data.isEmpty()) return false;
    if (db::intOf(Data, "ID") <= 0) return false;
    Source.IdDoc = db::intOf(Data, "ID");
    Source.IdRow = db::intOf(Data, "DOC_ID");
    Source.IdCurrency = Data.findField("IDCURRENCY") ? db::intOf(Data, "IDCURRENCY") : 0;
    Source.Kol = Data.fieldByName("DOC_KOL").asFloat();
    Source.KolReturned = Data.fieldByName(KolSField).asFloat();
    Source.Cena = Currency::fromDouble(Data.fieldByName("DOC_CENA").asFloat());
    Source.CenaNac = Currency::fromDouble(Data.fieldByName("DOC_CENA_NAC").asFloat());
    Source.CenaV = Currency::fromDouble(Data.fieldByName("DOC_CENAV").asFloat());
    Chosen = true;
    setModalResult(mr::Ok);
    return true;
}

bool ShowDocListForBack(TShop& Shop, int IdLabel, TDocReturnSource& Source) {
    TfrmDoc* form = nullptr;
    for (Form* f : app().forms())
        if (auto* d = dynamic_cast<TfrmDoc*>(f)) form = d;
    if (!form) return false;
    TDocBackMode mode;
    TDocBackContext context;
    if (!formContext(Shop, *form, 0, mode, context)) return false;
    auto* f = app().createForm<TfrmDocListForBack>("frmDocListForBack");
    f->Shop = &Shop;
    f->Mode = mode;
    f->Context = context;
    f->IdLabel = IdLabel;
    f->IdReestrFields = form->Move.IdReestrFields;
    f->IdReestrFieldsInDoc = form->Move.IdReestrFieldsInDoc;
    // "К возврату": what the document's rows take of a source row now,
    // unless the rows are batch rows or one is being edited.
    const std::string suffix = linkSuffix(mode.Suffix);
    qx::db::LocalTable* rows = form->Document ? form->Document->LocalTable() : nullptr;
    const bool batch = form->Move.TypeKart == 2 || form->Move.TypeKart == 3;
    if (rows && rows->active() && !rows->editing() && !batch && plainUpperName(UpperCaseRus(suffix))) {
        const std::string sql = "SELECT kol FROM \"" + form->Document->LocalTableName + "\" WHERE IdRow" + suffix +
                                " = :IdRowS";
        qx::db::LocalDatabase* local = &rows->database();
        f->TakenNow = [local, sql](int IdRow, bool& Found) {
            db::Params p;
            p.set("IdRowS", db::Value(IdRow));
            try {
                const db::Value v = local->selectValue(sql, p);
                Found = !v.isNull();
                return Found ? v.asNumber() : 0.0;
            } catch (const std::exception&) {
                // A rows table without the link column takes nothing.
                Found = false;
                return 0.0;
            }
        };
    }
    bool chosen = false;
    if (f->Open()) {
        f->showModal();
        chosen = f->Chosen;
        if (chosen) Source = f->Source;
    }
    f->setName("");
    f->release();
    return chosen;
}
