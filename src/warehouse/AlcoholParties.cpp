/*
 * Splits the alcohol goods of a revision (Kind 1) or an invoice (other kinds) into batches with
 * bottling date, producer, classifier code, GTD and quantity. LoadData fills Rows, an in-memory
 * copy of the document's alcohol lines, and Parties, the editable batches, which are filtered to
 * the current row as Rows scrolls. Posting a batch checks its code against the classifier, then
 * fills an empty code and refreshes the row's total. The edits wait in the change log of Parties
 * until SaveParties stores them and, on request, writes the sums into the revision. Shop, Kind and
 * IdDoc must be set before LoadData.
 */
#include "warehouse/AlcoholParties.h"

#include "analysis/ExportGrid.h"
#include "core/data/CommonSql.h"
#include "core/data/CommonUtil.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/db/Field.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/Application.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DisplayControls.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/HelpContext.h"
#include "platform/ui/Menus.h"
#include "platform/ui/GridExport.h"
#include "platform/os/Desktop.h"
#include "references/AnyTableRecords.h"
#include "trade/core/Shop.h"
#include "ui/grids/DBToolBar.h"
#include "ui/grids/GridGroupSummary.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"
#include "warehouse/RevisionLabel.h"
#include "warehouse/ShopScannerAccept.h"
#include "platform/os/XmlText.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

using namespace qx::ui;
namespace db = qx::db;

// Both ends of the period belong to it and times of day are cut off on all sides: with a period
// from 01.03 to 31.03, a date of 31.03 18:00 is valid and 01.04 00:00 is not. A code may stand in
// the classifier several times with different periods; one matching period is enough.
bool AlcoholCodeValidOnDate(const std::vector<TAlcoholPeriod>& Classifier, const std::string& Code, TDateTime Date) {
    const TDateTime day = Date.datePart();
    for (const TAlcoholPeriod& p : Classifier)
        if (p.Code == Code && !(day < p.Begin.datePart()) && !(p.End.datePart() < day)) return true;
    return false;
}

// Uses the same inclusive day bounds as AlcoholCodeValidOnDate, but looks in the codes tied to one
// label instead of the whole classifier. The order of Codes is kept, which matters to
// FillCodeByBottlingDate: it takes the first code returned.
std::vector<std::string> AlcoholCodesForBottling(const std::vector<TAlcoholLabelCode>& Codes, int IdLabel,
                                                 TDateTime Date) {
    std::vector<std::string> out;
    const TDateTime day = Date.datePart();
    for (const TAlcoholLabelCode& c : Codes)
        if (c.IdLabel == IdLabel && !(day < c.Period.Begin.datePart()) && !(c.Period.End.datePart() < day))
            out.push_back(c.Period.Code);
    return out;
}

// Returns 0 for no colour, 1 for sky blue and 2 for red. A document quantity of 10 against batches
// of 12 gives 2, against 8 gives 1, against 10 gives 0; without batches the result is 1 whatever
// the quantity.
int AlcoholQuantityColor(double DocKol, double PartiesKol, bool HasParties) {
    if (!HasParties) return 1;
    // Quantities are compared as whole ten-thousandths, so that sums of doubles do not differ by a
    // rounding tail: batches of 0.1 and 0.2 against 0.3 are 3000 on both sides and count as equal.
    const int64_t d = std::llround(DocKol * 10000), p = std::llround(PartiesKol * 10000);
    return d < p ? 2 : d > p ? 1 : 0;
}

std::string AlcoholCodeRefusal(const std::string& Code, bool DateChanged) {
    return std::string(DateChanged ? "На введенную дату код \"" : "Код \"") + Code +
           "\" не найден в классификаторе\rНажмите Esc что бы оказаться от изменений";
}

namespace {

std::string alcoholHtmlText(const std::string& Text) { return qx::os::XmlEscape(Text); }

// Cell is the bare tag name, "th" or "td". Texts are escaped here, so callers pass them raw;
// escaping them beforehand would show the entities in the page.
void alcoholHtmlLine(std::ostringstream& Out, const std::vector<std::string>& Texts, const char* Cell) {
    Out << "<tr>";
    for (const std::string& t : Texts) Out << "<" << Cell << ">" << alcoholHtmlText(t) << "</" << Cell << ">";
    Out << "</tr>\n";
}

} // namespace

std::string AlcoholPartiesHtml(const std::string& Title, const std::vector<std::string>& Titles,
                               const std::vector<TAlcoholHtmlRow>& Rows) {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"><title>" << alcoholHtmlText(Title)
        << "</title></head>\n<body>\n<table border=\"1\" cellspacing=\"0\">\n";
    alcoholHtmlLine(out, Titles, "th");
    for (const TAlcoholHtmlRow& r : Rows) {
        alcoholHtmlLine(out, r.Texts, "td");
        // A row without batches gets no nested table. Otherwise the nested table sits in a second
        // line, after one empty cell, and spans the rest: with 6 titles the colspan is 5, and with
        // one title or none it stays 1, as 0 would not mean an ordinary cell.
        if (r.Parties.Lines.empty()) continue;
        // The batches of the row, a table of their own under it.
        out << "<tr><td></td><td colspan=\"" << (Titles.size() > 1 ? Titles.size() - 1 : 1)
            << "\">\n<table border=\"1\" cellspacing=\"0\">\n<caption>Состав</caption>\n";
        alcoholHtmlLine(out, r.Parties.Titles, "th");
        for (const std::vector<std::string>& l : r.Parties.Lines) alcoholHtmlLine(out, l, "td");
        out << "</table>\n</td></tr>\n";
    }
    out << "</table>\n</body>\n</html>\n";
    return out.str();
}

// Builds the controls and wires the handlers only. The document is not known yet at this point;
// columns, captions and data come with LoadData, which can run again on the same form.
TfrmAlcoholParties::TfrmAlcoholParties(Component* owner) : TFormKart(owner) {
    setCaption("Ввод информации для декларации");
    setClientSize(900, 600);
    setHelpContext(*this, 306);
    auto* header = add<Panel>("pnlHeader");
    header->setAlign(Align::Top);
    header->setHeight(56);
    auto label = [&](const char* name, int left, int top, int width) {
        auto* l = header->add<Label>(name);
        l->setBounds(left, top, width, 16);
        return l;
    };
    lblKind = label("lblKind", 8, 8, 200);
    lblDate = label("lblDate", 220, 8, 140);
    lblNumber = label("lblNumber", 370, 8, 140);
    lblSection = label("lblSection", 8, 30, 350);
    lblSubject = label("lblSubject", 370, 30, 300);
    edtFilter = header->add<ButtonEdit>("edtFilter");
    edtFilter->setBounds(680, 4, 200, 24);
    edtFilter->setHint("Фильтр по фрагменту");
    edtFilter->OnChange = [this](Component*) { FilterChange(); };
    // Its button clears the filter.
    edtFilter->OnButtonClick = [this](Component*, int) { edtFilter->setText(""); };
    auto* buttons = add<Panel>("pnlButtons");
    buttons->setAlign(Align::Bottom);
    buttons->setHeight(40);
    btnWriteBack = buttons->add<Button>("btnWriteBack");
    btnWriteBack->setCaption("Изменить количество в ревизионной ведомости");
    btnWriteBack->setBounds(8, 8, 330, 26);
    btnWriteBack->OnClick = [this](Component*) { btnWriteBackClick(); };
    btnExportHtml = buttons->add<Button>("btnExportHtml");
    btnExportHtml->setCaption("Экспорт в HTML");
    btnExportHtml->setBounds(350, 8, 140, 26);
    btnExportHtml->OnClick = [this](Component*) { ExportHtml(); };
    BtnOk1 = buttons->add<Button>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(700, 8, 90, 26);
    BtnOk1->OnClick = [this](Component*) { BtnOkClick(); };
    BtnCancel1 = buttons->add<Button>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(800, 8, 90, 26);
    BtnCancel1->setModalResult(mr::Cancel);
    OkButton = BtnOk1;
    dsRows.setDataSet(&Rows);
    dsParties.setDataSet(&Parties);
    grdRows = add<TqxDBGrid>("grdRows");
    grdRows->setAlign(Align::Top);
    grdRows->setHeight(280);
    grdRows->InitSetting();
    grdRows->SetReadOnly(true);
    // Every row loaded: the batches of each row open under it ("+" or
    // Ctrl+Right), the level "Состав", whichever row is current.
    grdRows->SetGridMode(false);
    grdRows->setDataSource(&dsRows);
    grdRows->setDetailLevel(&dsParties, "IDROW", "IDROW", "Состав");
    grdRows->addDetailColumn("DATEBOTTLING", "Дата розлива", 90);
    grdRows->addDetailColumn("IDVENDOR", "Производитель", 200);
    grdRows->addDetailColumn("CODEALCOHOL", "Код классиф.", 90);
    grdRows->addDetailColumn("GTD", "ГТД", 150);
    grdRows->addDetailColumn("KOL", "Количество", 80);
    navParties = add<TDBNavigator1>("navParties");
    navParties->setAlign(Align::Top);
    navParties->SetVisibleButtons(NavBit(nbInsert1) | NavBit(nbDelete1) | NavBit(nbPost1) | NavBit(nbCancel1));
    navParties->SetDataSource(&dsParties);
    navParties->OnBtnInsert = [this](Component*) { AddParty(); };
    navParties->OnBtnDelete = [this](Component*) { DeleteParty(); };
    grdParties = add<TqxDBGrid>("grdParties");
    grdParties->setAlign(Align::Client);
    grdParties->InitSetting();
    // The batches are typed into their cells (the list grids' setting is read only).
    grdParties->SetReadOnly(false);
    grdParties->setRowSelect(false);
    // A batch comes with its row's keys from "Добавить запись" (Insert), never
    // as a bare record from Down on the last one.
    grdParties->setRestrictAppend(true);
    grdParties->setDataSource(&dsParties);
    Rows.afterScroll = [this](db::DataSet&) { RowScroll(); };
    Parties.afterScroll = [this](db::DataSet&) { FillCodeList(); };
    // A code and a bottling date typed into the cells meet the classifier's
    // check before the batch is posted: refused, the edit stays for Esc.
    Parties.beforePost = [this](db::DataSet&) {
        // A batch without a code passes unchecked, which is what lets AddParty post a new, still
        // empty record. A code without a bottling date is checked against the empty date, so it is
        // refused unless some period covers that date.
        const std::string code = Trim(db::textOf(Parties, "CODEALCOHOL"));
        if (code.empty()) return;
        const db::Value date = Parties["DATEBOTTLING"].value();
        if (!AlcoholCodeValidOnDate(Classifier, code, date.isNull() ? TDateTime() : date.asDateTime()))
            throw db::DataSetError(AlcoholCodeRefusal(code, dateTyped_));
    };
    // FillCodeByBottlingDate may post once more from inside this handler, which runs the handler a
    // second time. The nested run finds the code filled and returns from that call at once, so the
    // recursion stops there. The total is counted last, after the batch has its final values.
    Parties.afterPost = [this](db::DataSet&) {
        dateTyped_ = false;
        FillCodeByBottlingDate();
        UpdateRowTotal();
    };
    Parties.afterDelete = [this](db::DataSet&) { UpdateRowTotal(); };
    // The pop-up menu of both grids follows the batches' navigator.
    ppp = make<PopupMenu>("ppp");
    itemAdd = ppp->add("Добавить запись", makeShortCut(vk::Insert, shift::None), [this](Component*) {
        // The shortcut can arrive without the menu having popped up, so the item's enabled state
        // from CheckMenuItems may be out of date; the navigator's button is asked again.
        if (navParties->Buttons(nbInsert1)->enabled()) AddParty();
    });
    itemAdd->setName("itemAdd");
    itemDelete = ppp->add("Удалить запись", makeShortCut(vk::Delete, shift::None), [this](Component*) {
        if (navParties->Buttons(nbDelete1)->enabled()) navParties->BtnClick(nbDelete1);
    });
    itemDelete->setName("itemDelete");
    itemNextGoods = ppp->add("Следующий товар", makeShortCut(vk::Tab, shift::Ctrl), [this](Component*) { NextGoods(); });
    itemNextGoods->setName("itemNextGoods");
    ppp->OnPopup = [this](Component*) { CheckMenuItems(); };
    grdRows->setPopupMenu(ppp);
    grdParties->setPopupMenu(ppp);
    // "Кол. в документе" against the batches: red below them, sky blue
    // above them or without batches; "Кол. обработано" red when it differs.
    grdRows->OnOutCellPainter = [this](int Row, GridColumn*, const std::string& FieldName, const db::Value&,
                                       CellStyle& Style, bool& Done) {
        const std::string f = UpperCaseRus(FieldName);
        if (f == "FULLNAME" || f == "KOL" || f == "PRICE" || f == "SUMMA") Style.font.bold = true;
        if (f != "KOL" && f != "QUANTITYPARTIES") return;
        int kolCol = -1, partsCol = -1;
        for (int i = 0; i < grdRows->columnCount(); ++i) {
            const std::string n = UpperCaseRus(grdRows->column(i)->fieldName());
            if (n == "KOL") kolCol = i;
            if (n == "QUANTITYPARTIES") partsCol = i;
        }
        // Both values are read through the grid's columns, whichever of the two cells is being
        // painted. QUANTITYPARTIES therefore has to remain a column although LoadData hides it;
        // with either column missing nothing is coloured.
        if (kolCol < 0 || partsCol < 0) return;
        // A null total means the row has no batches, while 0 means it has batches that are still
        // empty. The third argument below carries that difference, since the number alone would be
        // 0 in both cases.
        const db::Value kol = grdRows->cellValue(Row, kolCol), parts = grdRows->cellValue(Row, partsCol);
        const int colour = AlcoholQuantityColor(kol.isNull() ? 0 : kol.asNumber(), parts.isNull() ? 0 : parts.asNumber(),
                                                !parts.isNull());
        if (colour == 2) Style.background = color::Red;
        else if (colour == 1) Style.background = kScanSkyBlue;
        if (f == "QUANTITYPARTIES" && colour != 0) Style.font.color = color::Red;
        Done = colour != 0;
    };
    setKeyPreview(true);
    OnKeyDown = [this](Component*, KeyCode& Key, ShiftState Shift) {
        if (Key == vk::Tab && Shift == shift::Ctrl) {
            // Clearing Key marks the key as handled, so that the focused control does not act on
            // it too.
            Key = 0;
            NextGoods();
        } else if (Key == vk::Return && Shift == shift::None && activeControl() == grdRows &&
                   grdRows->rowKind(grdRows->focusedRow()) == GridCell::Kind::Detail) {
            // A batch of the level is edited in the batches' grid, on that batch.
            Key = 0;
            if (grdParties->canFocus()) setActiveControl(grdParties);
        }
    };
    OnCloseQuery = [this](Component*, bool& CanClose) {
        // closing_ is set by BtnOkClick once the batches are stored, so the question is not put
        // again on the way out.
        if (closing_ || !HasChanges()) return;
        // A yes closes the window only if the save succeeds; after a failure it stays open with
        // the edits still there. A no throws the change log away and lets the window close.
        if (AskQuestion("Данные были изменены", "Сохранить изменения?")) CanClose = SaveParties(false);
        else Parties.cancelUpdates();
    };
}

TfrmAlcoholParties::~TfrmAlcoholParties() {
    // The handlers capture this and reach the grids and the other data set. They are dropped
    // first, so that nothing fired while the members are torn down runs into a half-destroyed
    // form.
    Rows.afterScroll = nullptr;
    Parties.afterScroll = Parties.afterPost = Parties.afterDelete = Parties.beforePost = nullptr;
}

// An edit that is still open counts as a change as well, since its values have not been posted
// yet.
bool TfrmAlcoholParties::HasChanges() const {
    return Parties.active() && (Parties.changeCount() > 0 || Parties.editing());
}

// Reads the whole window anew from the database: classifier, label codes, header, rows, batches
// and vendors. It also runs after a write-back, so each list is cleared and each data set closed
// before it is filled. Without Shop it falls back on MainShop, and with neither it leaves the
// window empty.
void TfrmAlcoholParties::LoadData() {
    if (!Shop) Shop = MainShop;
    if (!Shop) return;
    const std::string& base = Shop->DatabaseName();
    const db::Value id(IdDoc);
    btnWriteBack->setVisible(Kind == 1);
    Classifier.clear();
    for (const auto& r :
         SelectRows(base, "select code, datebegin, dateend from ALCOHOLCLASSIFIER order by datebegin").Rows)
        Classifier.push_back({Trim(r[0].asString()), r[1].isNull() ? TDateTime() : r[1].asDateTime(),
                              r[2].isNull() ? TDateTime() : r[2].asDateTime()});
    // Both kinds keep their lines in tables of a like shape, so only the table and its owner
    // column change: REVISION_R by IDREV, or doc by iddoc. The names are fixed here and the id
    // goes in as a parameter.
    const std::string table = Kind == 1 ? "REVISION_R" : "doc";
    const std::string owner = Kind == 1 ? "d.IDREV" : "d.iddoc";
    Codes.clear();
    // The condition on CODEALCOHOL drops labels that have no code, which the outer join would
    // otherwise bring in as rows of nulls. The distinct is needed because one label can stand on
    // several lines of the document.
    for (const auto& r : SelectRows(base,
                                    "select distinct d.idlabel, c.CODEALCOHOL, c.datebegin, c.dateend from " + table +
                                        " d left outer join label l on l.id = d.idlabel left outer join "
                                        "ALCOHOLLABELCODES c on c.idLabel = d.idlabel where " +
                                        owner + " = :IdDoc and l.ISALCOHOL = 1 and c.CODEALCOHOL <> ''",
                                    {{"IdDoc", id}})
                             .Rows)
        Codes.push_back({int(r[0].asInt64()),
                         {Trim(r[1].asString()), r[2].isNull() ? TDateTime() : r[2].asDateTime(),
                          r[3].isNull() ? TDateTime() : r[3].asDateTime()}});
    // The header.
    const TSelectedRows h =
        Kind == 1 ? SelectRows(base,
                               "select m.status, m.datedoc, m.ndoc, c.name as NameSpr1, m.IdSection from REVISION m "
                               "left outer join commonspr c on c.id = m.idsection where m.id = :IdDoc",
                               {{"IdDoc", id}})
                  : SelectRows(base,
                               "select m.status, m.datedoc, m.ndoc, m.namespr1, m.namespr2, m.typemove, m.idspr1, "
                               "m.idspr2, m.IdSubject, s.Name as SubjectName from main m left outer join commonspr s "
                               "on s.id = m.idsubject where m.id = :IdDoc",
                               {{"IdDoc", id}});
    if (!h.Empty()) {
        Status = db::intOf(h.Field(0, "STATUS"));
        DateDoc = h.Field(0, "DATEDOC").isNull() ? TDateTime() : h.Field(0, "DATEDOC").asDateTime();
        lblDate->setCaption("Дата: " + FormatDateTime("dd.mm.yyyy", DateDoc));
        lblNumber->setCaption("Номер: " + Trim(h.Field(0, "NDOC").asString()));
        if (Kind == 1) {
            IdSection = db::intOf(h.Field(0, "IDSECTION"));
            IdSubject = 0;
            lblSection->setCaption("Секция учета: " + Trim(h.Field(0, "NAMESPR1").asString()));
            lblSubject->setCaption("СХ: ");
        } else {
            // The section is taken from the first side of the invoice when TYPEMOVE is "+" and
            // from the second side otherwise, so the id and the name have to be picked by the same
            // flag. AddParty copies IdSection into new batches.
            const bool in = Trim(h.Field(0, "TYPEMOVE").asString()) == "+";
            IdSection = db::intOf(h.Field(0, in ? "IDSPR1" : "IDSPR2"));
            IdSubject = db::intOf(h.Field(0, "IDSUBJECT"));
            lblSection->setCaption("Секция учета: " + Trim(h.Field(0, in ? "NAMESPR1" : "NAMESPR2").asString()));
            lblSubject->setCaption("СХ: " + Trim(h.Field(0, "SUBJECTNAME").asString()));
        }
    }
    lblKind->setCaption(std::string("Вид документа: ") + (Kind == 1 ? "Ревизионная ведомость" : "Накладная"));
    // The same condition is tested again in btnWriteBackClick, and SaveParties asks the database
    // once more under a lock, because Status is only as fresh as this load.
    btnWriteBack->setEnabled(Kind == 1 && Status < 1);
    // The alcohol rows with the totals of their batches.
    const std::string total = "(select sum(kol) from ALCOHOLPARTIES where idRow = d.Id and Iddoc = :IdDoc and "
                              "typedoc = :typedoc) as QuantityParties";
    // The subquery sums the batches of each line, for example 3 and 4.5 to 7.5, and yields null
    // for a line without batches. The null is kept on purpose in Rows, as the painter tells "no
    // batches" by it.
    const TSelectedRows rows =
        Kind == 1 ? SelectRows(base,
                               "select d.id, d.id as Idrow, l.code, l.barcode, l.Fullname, l.ed, d.idlabel, "
                               "d.KolReal as kol, d.cenareal as price, (d.KolReal * d.cenareal) as summa, " + total +
                                   " from REVISION_R d left outer join label l on l.id = d.idlabel where d.IDREV = "
                                   ":IdDoc and l.ISALCOHOL = 1 order by l.fullname",
                               {{"IdDoc", id}, {"typedoc", db::Value(Kind)}})
                  : SelectRows(base,
                               "select d.id, d.id as Idrow, l.code, l.barcode, l.Fullname, l.ed, d.kol, d.idlabel, "
                               "d.cena as price, d.summa as summa, " + total +
                                   " from doc d left outer join label l on l.id = d.idlabel where d.iddoc = :IdDoc and "
                                   "l.ISALCOHOL = 1 order by l.fullname",
                               {{"IdDoc", id}, {"typedoc", db::Value(Kind)}});
    Rows.close();
    Rows.fieldDefs().clear();
    Rows.addFieldDef("IDROW", db::FieldType::Integer);
    Rows.addFieldDef("IDLABEL", db::FieldType::Integer);
    Rows.addFieldDef("CODE", db::FieldType::String, 40);
    Rows.addFieldDef("BARCODE", db::FieldType::String, 40);
    Rows.addFieldDef("FULLNAME", db::FieldType::String, 250);
    Rows.addFieldDef("ED", db::FieldType::String, 20);
    Rows.addFieldDef("KOL", db::FieldType::Float);
    Rows.addFieldDef("PRICE", db::FieldType::Float);
    Rows.addFieldDef("SUMMA", db::FieldType::Float);
    Rows.addFieldDef("QUANTITYPARTIES", db::FieldType::Float);
    // Rows are only shown, and their totals are rewritten by UpdateRowTotal as batches change.
    // Without a change log those rewrites do not pile up; unsaved work is judged by Parties alone.
    Rows.setLogChanges(false);
    Rows.createDataSet();
    // The handler is taken off while the rows are appended. On a reload Parties is still open with
    // the previous batches, and each appended row would refilter them for nothing.
    auto keep = Rows.afterScroll;
    Rows.afterScroll = nullptr;
    for (size_t i = 0; i < rows.Rows.size(); ++i) {
        Rows.append();
        for (const char* f : {"IDROW", "IDLABEL", "CODE", "BARCODE", "FULLNAME", "ED", "KOL", "PRICE", "SUMMA",
                              "QUANTITYPARTIES"})
            if (rows.IndexOf(f) >= 0) Rows.fieldByName(f).setValue(rows.Field(i, f));
        Rows.post();
    }
    Rows.afterScroll = keep;
    // The batches, held in the change log until stored.
    Parties.close();
    Parties.SetDatabaseName(base);
    Parties.SetSqlText("select * from ALCOHOLPARTIES where IdDoc = :IdDoc and typedoc = :typedoc order by IdRow");
    Parties.ParamByName("IdDoc")->set(IdDoc);
    Parties.ParamByName("typedoc")->set(Kind);
    Parties.MainTableName = "ALCOHOLPARTIES";
    Parties.open();
    // Remembers which of the two fields was changed last, so that a refusal in beforePost names
    // the date or the code accordingly. The fields are looked up after open(), when the query's
    // columns are known.
    if (db::Field* d = Parties.findField("DATEBOTTLING")) d->setOnChange([this](db::Field&) { dateTyped_ = true; });
    if (db::Field* c = Parties.findField("CODEALCOHOL")) c->setOnChange([this](db::Field&) { dateTyped_ = false; });
    Vendors.clear();
    for (const auto& v : SelectRows(base, "SELECT ID, NAME FROM ALCOHOLVENDORS", {}).Rows)
        Vendors[db::intOf(v[0])] = v[1].isNull() ? std::string() : Trim(v[1].asString());
    // The field keeps the vendor's id and only its displayed text is the name. A null or an id
    // absent from Vendors shows as an empty cell, which is why PickVendor adds an unknown vendor
    // to the map before it sets the id.
    if (db::Field* vendor = Parties.findField("IDVENDOR"))
        vendor->setOnGetText([this](const db::Field& F, bool) {
            if (F.isNull()) return std::string();
            const auto it = Vendors.find(F.asInteger());
            return it == Vendors.end() ? std::string() : it->second;
        });
    grdRows->ClearColumns();
    struct Col {
        const char* field;
        const char* title;
        int width;
    };
    for (Col c : {Col{"FULLNAME", "Наименование", 250}, Col{"CODE", "Код", 80}, Col{"BARCODE", "Штрихкод", 100},
                  Col{"KOL", "Кол. в документе", 90}, Col{"PRICE", "Цена", 80}, Col{"SUMMA", "Сумма", 90},
                  Col{"QUANTITYPARTIES", "Кол. обработано", 90}}) {
        TcsColumn* col = grdRows->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
        // The batches' total only colours the rows.
        if (std::string(c.field) == "QUANTITYPARTIES") col->setVisible(false);
        if (std::string(c.field) == "KOL") {
            col->setFooterKind(FooterKind::Sum);
            col->setFooterFormat(",0");
        }
    }
    SetGroupRowSummaries(*grdRows, {{"KOL", FooterKind::Sum, ",0"}});
    for (const char* f : {"PRICE", "SUMMA"}) Rows.fieldByName(f).setDisplayFormat(",0.00;-,0.00");
    grdParties->ClearColumns();
    for (Col c : {Col{"DATEBOTTLING", "Дата розлива", 90}, Col{"IDVENDOR", "Производитель", 200},
                  Col{"CODEALCOHOL", "Код классиф.", 90}, Col{"GTD", "ГТД", 150}, Col{"KOL", "Количество", 80}}) {
        TcsColumn* col = grdParties->CreateColumn();
        col->SetFieldName(c.field);
        col->setTitle(c.title);
        col->setWidth(c.width);
        // ClearColumns has dropped the column colCode pointed to on an earlier load, so it is
        // taken again here. FillCodeList uses it on each scroll of Parties, so no scroll may be
        // caused between ClearColumns and this line.
        if (std::string(c.field) == "CODEALCOHOL") colCode = col;
        if (std::string(c.field) == "KOL") {
            col->setFooterKind(FooterKind::Sum);
            col->setFooterFormat(",0");
            Font bold = col->font();
            bold.bold = true;
            col->setFont(bold);
        }
        if (std::string(c.field) == "IDVENDOR") {
            col->setEditorKind(EditorKind::ButtonEdit);
            col->OnEditButtonClick = [this](GridColumn&) { PickVendor(); };
        }
    }
    Rows.first();
    // Called directly so that the batches are filtered even when the document has no alcohol rows.
    RowScroll();
}

// Narrows Parties to the current row, for example "IDROW = 57". With no rows the filter asks for
// IDROW = 0 and so shows none of the document's batches. The other batches stay loaded, with their
// unsaved changes.
void TfrmAlcoholParties::RowScroll() {
    if (!Parties.active()) return;
    const int row = Rows.active() && !Rows.isEmpty() ? db::intOf(Rows, "IDROW") : 0;
    Parties.setFilter("IDROW = " + std::to_string(row));
    Parties.setFiltered(true);
    FillCodeList();
}

// Offers the codes of the batch's own label that cover its bottling date; without a date the list
// is empty. The list only suggests: a code picked from it still has to pass the classifier's check
// in beforePost.
void TfrmAlcoholParties::FillCodeList() {
    if (!colCode) return;
    std::vector<std::string> codes;
    if (Parties.active() && !Parties.isEmpty() && !Parties["DATEBOTTLING"].isNull())
        codes = AlcoholCodesForBottling(Codes, db::intOf(Parties, "IDLABEL"), Parties["DATEBOTTLING"].asDateTime());
    colCode->setPickList(codes);
}

void TfrmAlcoholParties::UpdateRowTotal() {
    if (!Rows.active() || Rows.isEmpty() || !Parties.active()) return;
    const int row = db::intOf(Rows, "IDROW");
    double total = 0;
    int count = 0;
    // The batches shown are those of the current row.
    const db::Bookmark mark = Parties.bookmark();
    auto keep = Parties.afterScroll;
    // The walk would otherwise fire FillCodeList at each batch. The list is refilled once at the
    // end, after the cursor is back on its bookmark.
    Parties.afterScroll = nullptr;
    // The test of IDROW is needed although the batches are normally filtered: SaveParties deletes
    // empty batches with the filter off, and this method then runs from afterDelete with the
    // batches of all rows in view.
    for (Parties.first(); !Parties.eof(); Parties.next())
        if (db::intOf(Parties, "IDROW") == row) {
            ++count;
            total += db::floatOf(Parties, "KOL");
        }
    if (!mark.empty()) Parties.gotoBookmark(mark);
    Parties.afterScroll = keep;
    Rows.edit();
    // With no batch left the total goes back to null, not 0, in keeping with the query in
    // LoadData.
    if (count > 0) Rows["QUANTITYPARTIES"].setAsFloat(total);
    else Rows["QUANTITYPARTIES"].setValue(db::Value::null());
    Rows.post();
    FillCodeList();
}

bool TfrmAlcoholParties::DeleteParty() {
    if (!Parties.active() || Parties.isEmpty()) return false;
    if (!AskQuestion("Подтверждение", "Удалить запись?")) return false;
    // The deletion stays in the change log until the batches are stored.
    Parties.deleteRecord();
    return true;
}

void TfrmAlcoholParties::CheckMenuItems() {
    itemAdd->setEnabled(navParties->Buttons(nbInsert1)->enabled());
    itemDelete->setEnabled(navParties->Buttons(nbDelete1)->enabled());
}

// Counts the batches afresh instead of reading QUANTITYPARTIES, so the answer does not depend on
// the stored total. Both data sets must be open.
int TfrmAlcoholParties::CurrentRowColor() {
    double total = 0;
    bool any = false;
    const int row = db::intOf(Rows, "IDROW");
    const db::Bookmark mark = Parties.bookmark();
    for (Parties.first(); !Parties.eof(); Parties.next())
        if (db::intOf(Parties, "IDROW") == row) {
            any = true;
            total += db::floatOf(Parties, "KOL");
        }
    if (!mark.empty()) Parties.gotoBookmark(mark);
    return AlcoholQuantityColor(db::floatOf(Rows, "KOL"), total, any);
}

// Creates a batch already tied to its row. IDROW has to match the filter or the batch would vanish
// from the grid, and IDDOC with TYPEDOC have to match the query in LoadData or it would not be
// read back. The quantity starts at 0, and a batch left at 0 is dropped by SaveParties.
void TfrmAlcoholParties::AddParty() {
    if (!Rows.active() || Rows.isEmpty() || !Shop) return;
    const int id = Shop->idGenerator().NextId("ALCOHOLPARTIES");
    Parties.append();
    auto set = [this](const char* Name, const db::Value& Value) {
        if (db::Field* f = Parties.findField(Name)) f->setValue(Value);
    };
    set("ID", db::Value(id));
    set("IDROW", db::Value(db::intOf(Rows, "IDROW")));
    set("IDDOC", db::Value(IdDoc));
    set("IDLABEL", db::Value(db::intOf(Rows, "IDLABEL")));
    set("TYPEDOC", db::Value(Kind));
    set("DATEDOC", db::Value::date(DateDoc, DatePart::Date));
    set("IDSECTION", db::Value(IdSection));
    set("IDSUBJECT", db::Value(IdSubject));
    set("KOL", db::Value(0));
    Parties.post();
    // Posting runs handlers that walk the batches, so the cursor is set on the new one by its id
    // before the user types.
    Parties.locate("ID", db::Value(id));
}

bool TfrmAlcoholParties::SetBottlingDate(TDateTime Date) {
    if (!Parties.active() || Parties.isEmpty()) return false;
    if (Date.isEmptyDate()) return false;
    const std::string code = Trim(db::textOf(Parties, "CODEALCOHOL"));
    // Checked before edit(), so a refusal shows its message and leaves no open edit behind;
    // beforePost alone would raise an exception with the record still being edited.
    if (!code.empty() && !AlcoholCodeValidOnDate(Classifier, code, Date)) {
        ShowError(AlcoholCodeRefusal(code, true));
        return false;
    }
    Parties.edit();
    Parties["DATEBOTTLING"].setValue(db::Value::date(Date, DatePart::Date));
    Parties.post();
    FillCodeByBottlingDate();
    return true;
}

bool TfrmAlcoholParties::SetCode(const std::string& Code) {
    if (!Parties.active() || Parties.isEmpty()) return false;
    const std::string code = Trim(Code);
    // An empty code is turned down, so this method cannot be used to clear one.
    if (code.empty()) return false;
    const TDateTime bottling =
        Parties["DATEBOTTLING"].isNull() ? TDateTime() : Parties["DATEBOTTLING"].asDateTime();
    if (!AlcoholCodeValidOnDate(Classifier, code, bottling)) {
        ShowError(AlcoholCodeRefusal(code, false));
        return false;
    }
    Parties.edit();
    Parties["CODEALCOHOL"].setAsString(code);
    Parties.post();
    return true;
}

bool TfrmAlcoholParties::SetQuantity(double Kol) {
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // quantities.
    if (!Parties.active() || Parties.isEmpty() || !(Kol > 0)) return false;
    Parties.edit();
    Parties["KOL"].setAsFloat(Kol);
    Parties.post();
    return true;
}

void TfrmAlcoholParties::NextGoods() {
    if (!Rows.active() || Rows.isEmpty()) return;
    Rows.next();
    RowScroll();
    if (grdParties->canFocus()) setActiveControl(grdParties);
}

void TfrmAlcoholParties::PickVendor() {
    // ChooseVendor, when set, stands in for the reference window. A result of 0 or less means
    // nothing was chosen, and the batch keeps its vendor.
    const int id = ChooseVendor ? ChooseVendor() : ChooseAnyTableRecord("ALCOHOLVENDORS");
    if (id <= 0) return;
    // A vendor missing from the map, such as one added after LoadData read the list, has its name
    // fetched now; otherwise the cell would be blank although the id is stored.
    if (!Vendors.count(id) && Shop) {
        const TSelectedRows v = SelectRows(Shop->DatabaseName(), "SELECT NAME FROM ALCOHOLVENDORS WHERE ID = :Id",
                                           {{"Id", db::Value(id)}});
        if (!v.Empty()) Vendors[id] = v.Rows[0][0].isNull() ? std::string() : Trim(v.Rows[0][0].asString());
    }
    SetVendor(id);
}

bool TfrmAlcoholParties::SetVendor(int IdVendor) {
    if (!Parties.active() || Parties.isEmpty() || IdVendor <= 0) return false;
    Parties.edit();
    Parties["IDVENDOR"].setAsInteger(IdVendor);
    Parties.post();
    return true;
}

void TfrmAlcoholParties::SetGtd(const std::string& Gtd) {
    if (!Parties.active() || Parties.isEmpty()) return;
    Parties.edit();
    Parties["GTD"].setAsString(Gtd);
    Parties.post();
}

void TfrmAlcoholParties::FillCodeByBottlingDate() {
    if (!Parties.active() || Parties.isEmpty() || Parties["DATEBOTTLING"].isNull()) return;
    // Only an empty code is filled, so a code the user chose is never replaced. This test also
    // ends the recursion through afterPost.
    if (!Trim(db::textOf(Parties, "CODEALCOHOL")).empty()) return;
    const std::vector<std::string> codes =
        AlcoholCodesForBottling(Codes, db::intOf(Parties, "IDLABEL"), Parties["DATEBOTTLING"].asDateTime());
    if (codes.empty()) return;
    Parties.edit();
    Parties["CODEALCOHOL"].setAsString(codes.front());
    Parties.post();
}

// Works in two transactions: the first stores the batches, the second copies their sums into the
// revision. If the second fails the result is false, but the batches are already stored. With
// WriteBack false, as from the Ok button, only the first one runs.
bool TfrmAlcoholParties::SaveParties(bool WriteBack) {
    if (!Shop) return false;
    bool zero = false;
    // Asked before any transaction begins, so that none is held open while the user thinks.
    if (WriteBack)
        zero = AnyDialog("Обновление количества в ревизии", "Обнулить количество по товарам без расшифровки по партиям?",
                         "Да(bkOk),!Нет(bkNo)") == 1;
    TqxSqlConnection& conn = ConnectionByName(Shop->DatabaseName());
    // An open edit must reach the change log before it is applied. A code the classifier refuses
    // raises out of this line, before the transaction has begun.
    if (Parties.editing()) Parties.post();
    try {
        // The batches are stored whole or not at all; empty ones are dropped.
        OwnGlobalTransaction tx(conn);
        // With the row filter on, the loop would see the current row's batches only and leave
        // empty ones elsewhere. RowScroll puts the filter back on both the failing and the
        // successful path.
        Parties.setFiltered(false);
        for (Parties.first(); !Parties.eof();) {
            // After a deletion the cursor already stands on the following batch, so next() is
            // called only for a batch that is kept; advancing in both cases would skip one.
            if (!(db::floatOf(Parties, "KOL") > 0)) Parties.deleteRecord();
            else Parties.next();
        }
        if (Parties.changeCount() > 0) Parties.ApplyUpdates();
        tx.commit();
    } catch (const std::exception& e) {
        RowScroll();
        ShowError(e.what());
        return false;
    }
    // Recorded after the commit, so a save that failed leaves no entry in the action log.
    if (Shop->User) Shop->User->WriteDocAction(0, IdDoc, 30, Kind == 1 ? "REVISION" : "MAIN", "", 0);
    RowScroll();
    if (!WriteBack || Kind != 1) return true;
    try {
        // The counts change only while the revision is a draft.
        OwnGlobalTransaction tx(conn);
        if (!LockRevisionDraft(conn, IdDoc)) throw std::runtime_error(kRevisionClosedElsewhere);
        // Zeroing has to come before the sums are written, or it would wipe them. Take line A with
        // batches 3 and 4 at a price of 100, and line B with a count of 5 and no batches: A ends
        // at 7 and 700, while B becomes 0 if the user agreed and stays 5 if not.
        if (zero) {
            TcsViewQuery q;
            q.SetSQLConnection(&conn);
            q.SetSQL("update revision_r d set d.kolreal = 0, d.summareal = 0 where d.IDREV = :IdRev and exists "
                     "(select 1 from label l where l.id = d.idlabel and l.ISALCOHOL = 1)");
            q.ParamByName("IdRev") = IdDoc;
            q.ExecSQL();
        }
        TcsViewQuery q;
        q.SetSQLConnection(&conn);
        // The sums come from the batches in the database, which the first transaction has just
        // stored. The closing exists condition limits the update to lines that have batches;
        // without it the others would get a null count and sum.
        q.SetSQL("update revision_r r set r.kolreal = (select sum(p.KOL) from ALCOHOLPARTIES p where p.IdDoc = :IdRev "
                 "and p.typedoc = 1 and p.IdRow = r.Id), r.summareal = (select sum(p.KOL) from ALCOHOLPARTIES p where "
                 "p.IdDoc = :IdRev and p.typedoc = 1 and p.IdRow = r.Id) * r.cenareal where r.IDREV = :IdRev and "
                 "exists (select 1 from ALCOHOLPARTIES p where p.IdDoc = :IdRev and p.typedoc = 1 and p.IdRow = r.Id)");
        q.ParamByName("IdRev") = IdDoc;
        q.ExecSQL();
        tx.commit();
    } catch (const std::exception& e) {
        ShowError(e.what());
        return false;
    }
    if (Shop->User) Shop->User->WriteDocAction(0, IdDoc, 30, "REVISION", "", 0);
    return true;
}

// Builds the page by moving through the rows on screen, so a text in the filter box narrows the
// export as well. The current row is restored afterwards.
std::string TfrmAlcoholParties::HtmlText() {
    std::vector<std::string> titles;
    const GridExportTable rowsTable = gridExportTable(*grdRows);
    for (const GridExportTable::Column& c : rowsTable.columns) titles.push_back(c.title);
    std::vector<TAlcoholHtmlRow> rows;
    if (Rows.active()) {
        const db::Bookmark mark = Rows.bookmark();
        for (Rows.first(); !Rows.eof(); Rows.next()) {
            TAlcoholHtmlRow r;
            for (const GridExportTable::Column& c : rowsTable.columns)
                r.Texts.push_back(Rows.findField(c.fieldName) ? Rows.fieldByName(c.fieldName).text() : std::string());
            // The batches of this row, as their grid shows them.
            RowScroll();
            const GridExportTable parties = gridExportTable(*grdParties);
            for (const GridExportTable::Column& c : parties.columns) r.Parties.Titles.push_back(c.title);
            for (const GridExportTable::Line& l : parties.lines)
                if (l.kind == GridCell::Kind::Data) r.Parties.Lines.push_back(l.texts);
            rows.push_back(std::move(r));
        }
        if (!mark.empty()) Rows.gotoBookmark(mark);
        RowScroll();
    }
    return AlcoholPartiesHtml(caption(), titles, rows);
}

bool TfrmAlcoholParties::ExportHtml() {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = "Укажите имя файла";
    r.filter = "HTML файл (*.html)|*.html";
    r.defaultExt = "html";
    r.checkBoxCaption = "Открыть файл после сохранения";
    r.checked = OpenAfterSave;
    if (!runFileDialog(r) || r.fileName.empty()) return false;
    OpenAfterSave = r.checked;
    std::error_code ec;
    // An older file of the same name would satisfy the exists test below even when the new one
    // could not be opened for writing. The error code is ignored, as usually there is nothing to
    // remove.
    std::filesystem::remove(r.fileName, ec);
    {
        // The surrounding block closes the stream, so the text is flushed to the file before it is
        // tested and handed to the desktop.
        std::ofstream out(r.fileName, std::ios::binary);
        if (out) out << HtmlText();
    }
    if (!std::filesystem::exists(r.fileName, ec)) {
        ShowError("Ошибка создания файла: \"" + r.fileName + "\"");
        return false;
    }
    if (OpenAfterSave) {
        std::string error;
        if (!qx::os::openWithDesktop(r.fileName, error)) ShowError(error);
    } else {
        // The first letter is a Latin C, as the message has always been.
        ShowInfo("Cоздан файл: \"" + r.fileName + "\"");
    }
    return true;
}

void TfrmAlcoholParties::btnWriteBackClick() {
    if (Kind != 1 || Status >= 1) return;
    // The reload brings the new counts and sums from the revision into Rows; after a failed save
    // the window keeps what it shows.
    if (SaveParties(true)) LoadData();
}

void TfrmAlcoholParties::BtnOkClick() {
    if (!SaveParties(false)) return;
    // Must be set before the modal result, because OnCloseQuery reads it.
    closing_ = true;
    setModalResult(mr::Ok);
}

void TfrmAlcoholParties::FilterChange() {
    const std::string text = UpperCaseRus(Trim(edtFilter->text()));
    if (text.empty()) {
        Rows.setFiltered(false);
        return;
    }
    // The text is captured by value, since the filter runs later for each row, long after this
    // method has returned. Both sides are upper-cased, so "вод" finds "Водка" anywhere in the
    // name.
    Rows.setOnFilterRecord([text](db::DataSet& d) {
        return UpperCaseRus(db::textOf(d, "FULLNAME")).find(text) != std::string::npos;
    });
    Rows.setFiltered(true);
}

bool ShowAlcoholParties(TShop& Shop, int Kind, int Id) {
    if (Id <= 0) return false;
    auto* w = app().createForm<TfrmAlcoholParties>("frmAlcoholParties");
    // These three decide which tables and which document LoadData reads, so they are set before
    // it.
    w->Shop = &Shop;
    w->Kind = Kind;
    w->IdDoc = Id;
    w->LoadData();
    w->showModal();
    // The name is given up before release(), which leaves it free for the next window even if this
    // form is destroyed later.
    w->setName("");
    w->release();
    return false;
}
