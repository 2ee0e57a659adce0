// The rows' fragment filter of the document form: the typed text narrows
// the rows to those whose name or codes begin with it (while editing) or
// hold it (while viewing), case ignored.

#include "documents/forms/FrmDoc.h"

#include "platform/db/DataSet.h"
#include "platform/db/FilterExpression.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"

#include <string>
#include <vector>

void TfrmDoc::makeRowsFilter() {
    pnlFilter = add<qx::ui::Panel>("pnlFilter");
    pnlFilter->setAlign(qx::ui::Align::Top);
    pnlFilter->setBounds(0, 0, 760, 28);
    pnlFilter->setCaption("");
    lblFilter = pnlFilter->add<qx::ui::Label>("lblFilter");
    lblFilter->setBounds(8, 5, 160, 19);
    lblFilter->setCaption("Фильтр по фрагменту");
    edtFilter = pnlFilter->add<qx::ui::Edit>("edtFilter");
    edtFilter->setBounds(172, 3, 250, 21);
    edtFilter->OnChange = [this](qx::ui::Component*) { edtFilterChange(); };
}

void TfrmDoc::edtFilterChange() {
    qx::db::DataSet* rows = rowsSource_.dataSet();
    if (!rows || !rows->active()) return;
    const std::string text = edtFilter->text();
    if (text.empty()) {
        resetRowsFilter();
        return;
    }
    std::vector<std::string> fields;
    // The viewed rows carry the goods' name and code as Label_Name and
    // Label_Code.
    for (const std::string name : {"NAME", "CODE", "ARTIKUL", "SUPPLIERCODE", "INSIDECODE"})
        if (const qx::db::Field* f = rows->findField(name)) fields.push_back(f->name());
        else if (const qx::db::Field* l = rows->findField("Label_" + name)) fields.push_back(l->name());
    if (fields.empty()) return;
    qx::db::FilterOptions options = rows->filterOptions();
    options.caseInsensitive = true;
    rows->setFilterOptions(options);
    // Editing narrows to the rows that begin with the text, viewing to those
    // that hold it anywhere.
    rows->setFilter(qx::db::FragmentFilterExpression(fields, text, !canEditRows()));
    rows->setFiltered(true);
}

void TfrmDoc::resetRowsFilter() {
    if (edtFilter && !edtFilter->text().empty()) {
        const qx::ui::NotifyEvent change = edtFilter->OnChange;
        edtFilter->OnChange = nullptr;
        edtFilter->setText("");
        edtFilter->OnChange = change;
    }
    qx::db::DataSet* rows = rowsSource_.dataSet();
    if (!rows || rows->filter().empty()) return;
    rows->setFiltered(false);
    rows->setFilter("");
}
