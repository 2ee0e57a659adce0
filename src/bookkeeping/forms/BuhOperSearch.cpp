/*
 * Asks for one search key of an entry through a dialog with a page per column. The register first
 * calls ShowPageOf with its sort column, shows the dialog modally and then takes Value, which
 * reads just the active page. The page thus decides the column, the type of the value and the way
 * texts are compared.
 */
#include "bookkeeping/forms/BuhOperSearch.h"

#include "bookkeeping/forms/BuhOperFilter.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "platform/ui/ButtonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "ui/base/EditCtrl.h"

#include <chrono>

using namespace qx::ui;

TfrmBuhOperSearch::TfrmBuhOperSearch(Component* owner) : TFormKart(owner) {
    setName("frmBuhOperSearch");
    setCaption("Поиск по заданным параметрам");
    setBorderStyle(BorderStyle::Dialog);
    setPosition(FormPosition::ScreenCenter);
    setClientSize(420, 150);
    // Each page holds a single field, and what is typed on the other pages is ignored by Value.
    pcSearch = add<PageControl>("pcSearch");
    pcSearch->setBounds(8, 8, 404, 96);
    tsDateOper = pcSearch->addPage("tsDateOper", "Дата пров");
    tsDateDoc = pcSearch->addPage("tsDateDoc", "Дата док-та");
    tsIdMain = pcSearch->addPage("tsIdMain", "№ пров");
    tsNDoc = pcSearch->addPage("tsNDoc", "№ док-та");
    tsName = pcSearch->addPage("tsName", "Наименование");
    tsSumma = pcSearch->addPage("tsSumma", "Сумма");
    edtDateOper = tsDateOper->add<DateTimeEdit>("edtDateOper");
    edtDateOper->setBounds(10, 20, 110, 22);
    edtDateDoc = tsDateDoc->add<DateTimeEdit>("edtDateDoc");
    edtDateDoc->setBounds(10, 20, 110, 22);
    edtIdMain = tsIdMain->add<Edit>("edtIdMain");
    edtIdMain->setBounds(10, 20, 150, 22);
    edtIdMain->setHint("Поиск по номеру проводки (Числовое ID документа)");
    edtNDoc = tsNDoc->add<Edit>("edtNDoc");
    edtNDoc->setBounds(10, 20, 150, 22);
    edtName = tsName->add<Edit>("edtName");
    edtName->setBounds(10, 20, 370, 22);
    edtSumma = tsSumma->add<TEditNumber>("edtSumma");
    edtSumma->setBounds(10, 20, 150, 22);
    edtSumma->SetDecimalCount(2);
    BtnOk1 = add<TBtnOk>("BtnOk1");
    BtnOk1->setCaption("Ok");
    BtnOk1->setBounds(212, 114, 95, 28);
    BtnCancel1 = add<TBtnCancel>("BtnCancel1");
    BtnCancel1->setCaption("Отмена");
    BtnCancel1->setBounds(317, 114, 95, 28);
    OkButton = BtnOk1;
    SetShowHintBar(true);
    setActiveControl(pcSearch);
}

// The name is trimmed and upper-cased before the comparison, so "NDoc" opens the page of the
// document's number. An empty name or a column without a page, such as DTSCHETCODE, opens the
// document's date.
void TfrmBuhOperSearch::ShowPageOf(const std::string& SortField) {
    const std::string f = UpperCaseRus(Trim(SortField));
    TabSheet* page = f == "DATEOPER" ? tsDateOper
                     : f == "NAME"   ? tsName
                     : f == "NDOC"   ? tsNDoc
                     : f == "IDMAIN" ? tsIdMain
                     : f == "SUMMA"  ? tsSumma
                                     : tsDateDoc;
    pcSearch->setActivePage(page);
    setActiveControl(pcSearch);
}

// Field is set even when nothing was typed, because the register sorts by it in any case. The
// value then stays null, and the register reports that nothing was found without searching.
TBuhOperSearch TfrmBuhOperSearch::Value() const {
    TBuhOperSearch s;
    const TabSheet* page = pcSearch->activePage();
    // An empty date gives null rather than some default day that could match an entry.
    auto date = [](const DateTimeEdit* e) {
        const auto d = DayOfEdit(e);
        return d ? qx::db::Value(*d) : qx::db::Value::null();
    };
    auto text = [](const Edit* e) {
        const std::string t = Trim(e->text());
        return t.empty() ? qx::db::Value::null() : qx::db::Value(t);
    };
    if (page == tsDateOper) {
        s.Field = "DATEOPER";
        s.Value = date(edtDateOper);
    } else if (page == tsIdMain) {
        s.Field = "IDMAIN";
        // The test keeps an empty field null; converted to a number it could be taken for a real
        // key.
        if (!Trim(edtIdMain->text()).empty()) s.Value = qx::db::Value(StrToIntSafe(Trim(edtIdMain->text())));
    } else if (page == tsNDoc) {
        s.Field = "NDOC";
        s.Value = text(edtNDoc);
        // The document's number must match in full, in either case.
        s.IgnoreCase = true;
    } else if (page == tsName) {
        s.Field = "NAME";
        s.Value = text(edtName);
        s.IgnoreCase = true;
        // For a name its beginning is enough: "опл" finds "Оплата поставщику".
        s.Prefix = true;
    } else if (page == tsSumma) {
        s.Field = "SUMMA";
        // A typed 0 is a value to look for, while an empty field is not.
        if (!Trim(edtSumma->text()).empty()) s.Value = qx::db::Value(edtSumma->GetCurrencyValue());
    } else {
        // The page of the document's date is the fallback here, as it is in ShowPageOf.
        s.Field = "DATEDOC";
        s.Value = date(edtDateDoc);
    }
    return s;
}
