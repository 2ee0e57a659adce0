// The rows' fragment filter of the document form: the typed text narrows
// the rows to those whose name or codes begin with it (while editing) or
// hold it (while viewing), case ignored.

#include "documents/forms/FrmDoc.h"

#include "documents/forms/DocRowColours.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/db/FilterExpression.h"
#include "platform/ui/EditControls.h"
#include "platform/ui/StdControls.h"
#include "ui/base/ComboBoxCenaList.h"
#include "ui/grids/DBToolBar.h"

#include <optional>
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
    // Each change of the text filters the rows at once; there is no separate apply step.
    edtFilter->OnChange = [this](qx::ui::Component*) { edtFilterChange(); };
    // Shown by the navigator's filter toggle.
    lblFilter->setVisible(false);
    edtFilter->setVisible(false);
    pnlFilter->setVisible(false);
}

void TfrmDoc::DBNavigator11BtnFilter() {
    // A missing navigator or button counts as a toggle that is up, so the filter is then cleared
    // and hidden.
    const qx::ui::ToolButton* toggle = DBNavigator11 ? DBNavigator11->Buttons(nbFilter1) : nullptr;
    const bool down = toggle && toggle->down();
    if (!down) {
        // Emptying the edit shows every row again.
        if (!edtFilter->text().empty()) edtFilter->setText("");
        else resetFilterOnly();
    }
    lblFilter->setVisible(down);
    edtFilter->setVisible(down);
    // The panel also carries the document's price type where the kind lets
    // the user choose it.
    pnlFilter->setVisible(down || (cmbTypeCena && cmbTypeCena->visible()));
    // The focus is set last, after the edit and its panel have been made visible.
    if (down && edtFilter->canFocus()) setActiveControl(edtFilter);
}

void TfrmDoc::ResetFilterButton() {
    if (DBNavigator11 && DBNavigator11->Buttons(nbFilter1)->down()) {
        DBNavigator11->Buttons(nbFilter1)->setDown(false);
        // The toggle's handler is called by hand after the button is released, so the text, the
        // filter and the panel all follow the button.
        DBNavigator11BtnFilter();
        return;
    }
    resetFilterOnly();
}

void TfrmDoc::edtFilterChange() {
    qx::db::DataSet* rows = rowsSource_.dataSet();
    if (!rows || !rows->active()) return;
    const std::string text = edtFilter->text();
    if (text.empty()) {
        resetFilterOnly();
        return;
    }
    std::vector<std::string> fields;
    // The viewed rows carry the goods' name and code as Label_Name and
    // Label_Code.
    for (const std::string name : {"NAME", "CODE", "ARTIKUL", "SUPPLIERCODE", "INSIDECODE"})
        if (const qx::db::Field* f = rows->findField(name)) fields.push_back(f->name());
        else if (const qx::db::Field* l = rows->findField("Label_" + name)) fields.push_back(l->name());
    if (fields.empty()) return;
    // The options are read, changed in one point and written back, which keeps the others as they
    // were.
    qx::db::FilterOptions options = rows->filterOptions();
    options.caseInsensitive = true;
    rows->setFilterOptions(options);
    // Editing narrows to the rows that begin with the text, viewing to those
    // that hold it anywhere.
    rows->setFilter(qx::db::FragmentFilterExpression(fields, text, !canEditRows()));
    rows->setFiltered(true);
}

void TfrmDoc::resetFilterOnly() {
    if (edtFilter && !edtFilter->text().empty()) {
        const qx::ui::NotifyEvent change = edtFilter->OnChange;
        // The handler is taken off while the edit is emptied; otherwise the change would call
        // edtFilterChange, which would come back into this method.
        edtFilter->OnChange = nullptr;
        edtFilter->setText("");
        edtFilter->OnChange = change;
    }
    qx::db::DataSet* rows = rowsSource_.dataSet();
    if (!rows || rows->filter().empty()) return;
    rows->setFiltered(false);
    // The filter text is emptied as well as switched off, because RowsFilterPause takes an empty
    // text as the sign that there is nothing to restore.
    rows->setFilter("");
}

TfrmDoc::RowsFilterPause::RowsFilterPause(qx::db::DataSet* Rows) {
    // Only an active, filtered dataset in browse state is paused. In any other case the object
    // holds no dataset and its destructor does nothing.
    if (!Rows || !Rows->active() || !Rows->filtered() || Rows->state() != qx::db::DataSetState::Browse) return;
    // The row is remembered before the filter is lifted, since lifting it may move the cursor.
    if (Rows->findField("IdRow") && !Rows->eof()) idRow_ = qx::db::intOf(*Rows, "IdRow");
    Rows->setFiltered(false);
    rows_ = Rows;
}

TfrmDoc::RowsFilterPause::~RowsFilterPause() {
    // If the filter was reset during the pause, its text is empty and it is not switched on again.
    if (!rows_ || !rows_->active() || rows_->filter().empty()) return;
    // An exception leaving a destructor would end the program, so errors from filtering or
    // locating are held here.
    try {
        rows_->setFiltered(true);
        if (idRow_ > 0) rows_->locate("IdRow", qx::db::Value(idRow_));
    } catch (const std::exception&) {
        // A row still being edited keeps the whole list until it is posted.
    }
}

// ---------------------------------------------------------------------------
// Colours of the rows' cells

void TfrmDoc::makeRowColours() {
    // The handler runs while cells are drawn, so it reads values by record number and does not
    // move the dataset's cursor.
    grdRows->OnGetCellStyle = [this](const qx::ui::GridColumn& Column, int Row, qx::ui::CellStyle& Style) {
        qx::db::DataSet* rows = rowsSource_.dataSet();
        if (!rows || !rows->active()) return;
        const int record = grdRows->dataRow(Row);
        // A grid row with no record behind it keeps its default style.
        if (record < 0) return;
        // A missing field or a null gives an empty optional, so the colour rule can tell "no
        // value" from a real 0.
        const auto number = [&](const char* Name) -> std::optional<double> {
            const qx::db::Field* f = rows->findField(Name);
            if (!f) return std::nullopt;
            const qx::db::Value v = rows->displayValue(record, f->index());
            if (v.isNull()) return std::nullopt;
            return v.asDouble();
        };
        TDocRowCellInput in;
        in.Field = Column.fieldName();
        in.IsOrder = Move.IsInvoice;
        // The comparison with cost is asked for only in moves of type "-", and only when the form
        // has the control switched on.
        in.ControlOnSeb = ControlOnSeb && Move.TypeMove == "-";
        in.Kol = number("kol");
        in.KolInvoiceOut = number("KolInvoiceOut");
        in.KolNoActual = number("KolNoActual");
        in.Cena = number("cena");
        in.CenaSeb = number("CenaSeb");
        in.KolForShip = number("KolForShip");
        constexpr qx::ui::Color shipped = 0x99F0E8, belowCost = 0xC8CBFF, buttonText = 0x80000012, toShip = 0xC0DCC0;
        // The choice of colour is made in DocRowCellColour; this switch only turns it into a
        // style. Shipped changes the background alone, the other colours set the font too, and
        // None leaves the style untouched.
        switch (DocRowCellColour(in)) {
        case TDocRowCellColour::Shipped: Style.background = shipped; break;
        case TDocRowCellColour::Selection:
            Style.background = qx::ui::color::Highlight;
            Style.font.color = buttonText;
            break;
        case TDocRowCellColour::BelowCost:
            Style.background = belowCost;
            Style.font.color = buttonText;
            break;
        case TDocRowCellColour::ToShip:
            Style.background = toShip;
            Style.font.color = buttonText;
            break;
        case TDocRowCellColour::None: break;
        }
    };
}
