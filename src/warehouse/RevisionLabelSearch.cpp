// The counting sheet: search, filter, sort, caption, reports, the goods card.

#include "warehouse/RevisionLabel.h"

#include "core/data/CommonSql.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "goods/LabelKart.h"
#include "goods/ShopLabel.h"
#include "platform/db/FieldReaders.h"
#include "platform/ui/EditControls.h"
#include "reports/PreviewListReport.h"
#include "trade/core/Shop.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

namespace db = qx::db;

namespace {

bool plainName(const std::string& Name) {
    return !Name.empty() && Name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos;
}

} // namespace

TRevisionSearchField RevisionSearchField(const std::string& SortField,
                                         const std::function<bool(const std::string& Column)>& IsRowTextColumn) {
    const std::string f = UpperCaseRus(Trim(SortField));
    if (f == "LABEL_FULLNAME" || f == "LABEL_FULLNAME_IND") return {"L.FULLNAME_IND", false};
    if (f == "LABEL_CODE") return {"L.CODE", false};
    if (f == "LABEL_BARCODE") return {"L.BARCODE", false};
    if (f.rfind("LABEL_", 0) == 0 && plainName(f.substr(6))) return {"L." + f.substr(6), true};
    if (plainName(f) && IsRowTextColumn && IsRowTextColumn(f)) return {"Revision_R." + f, true};
    return {"L.FULLNAME_IND", false};
}

std::string RevisionSearchCaption(const std::string& Field, const std::string& SortField,
                                  const std::function<std::string(const std::string& FieldName)>& ColumnCaption) {
    if (Field == "L.FULLNAME_IND") return "Контекстный фильтр по Наименованию";
    std::string caption = ColumnCaption ? ColumnCaption(UpperCaseRus(SortField)) : std::string();
    if (caption.empty() && ColumnCaption) {
        std::string underscored = Field;
        for (char& c : underscored)
            if (c == '.') c = '_';
        caption = ColumnCaption(UpperCaseRus(underscored));
    }
    return caption.empty() ? "Контекстный фильтр" : "Контекстный фильтр по полю " + caption;
}

TRevisionSearchField TfrmRevisionLabel::SearchField() const {
    return RevisionSearchField(SortField, [this](const std::string& Column) {
        int length = 0;
        return Shop && Shop->GetFieldLength("REVISION_R", Column, length);
    });
}

void TfrmRevisionLabel::SetSortField(const std::string& Field) {
    SortField = UpperCaseRus(Field);
    QueryOpen();
}

void TfrmRevisionLabel::RefreshFormCaption() {
    std::string caption = BaseCaption;
    if (!Filter.Empty()) {
        caption += "Фильтр: " + FilterText;
    } else if (!Trim(edtSearch->text()).empty()) {
        caption += RevisionSearchCaption(SearchField().Field, SortField, [this](const std::string& Name) {
            for (int i = 0; i < grd->columnCount(); ++i)
                if (auto* c = dynamic_cast<TcsColumn*>(grd->column(i)); c && UpperCaseRus(c->GetFieldName()) == Name)
                    return c->title();
            return std::string();
        });
    }
    setCaption(caption);
}

void TfrmRevisionLabel::FilterClick() {
    if (!Shop) return;
    const db::Value v = SelectOneValue(Shop->DatabaseName(), "SELECT LabelCategories FROM CommonSpr WHERE Id = :Id",
                                       {{"Id", db::Value(IdSection)}});
    TSqlCondition condition;
    std::string description;
    if (!ShowLabelFilterDialog(condition, description, "Kart", PriceField, v.isNull() ? "" : Trim(v.asString())))
        return;
    if (condition.Empty()) {
        FilterOffClick();
        return;
    }
    // Search and filter exclude each other.
    auto keep = edtSearch->OnChange;
    edtSearch->OnChange = nullptr;
    edtSearch->setText("");
    edtSearch->OnChange = keep;
    ScanCode.clear();
    Filter = condition;
    FilterText = description;
    QueryOpen();
}

void TfrmRevisionLabel::FilterOffClick() {
    auto keep = edtSearch->OnChange;
    edtSearch->OnChange = nullptr;
    edtSearch->setText("");
    edtSearch->OnChange = keep;
    ScanCode.clear();
    Filter = TSqlCondition{};
    FilterText.clear();
    QueryOpen();
}

void TfrmRevisionLabel::PreviewReport(int ReportId) {
    const int idLabel = qRevision_R.active() && !qRevision_R.isEmpty() ? db::intOf(qRevision_R, "IDLABEL") : 0;
    PreviewListReport(ReportId,
                      {{"IdLabel", std::to_string(idLabel)},
                       {"IdSection", std::to_string(IdSection)},
                       {"IdRevision", std::to_string(IdRevision)},
                       {"IdKomission", std::to_string(IdRevKom)}},
                      &qRevision_R);
    if (grd->canFocus()) setActiveControl(grd);
}

void TfrmRevisionLabel::itemEditLabelClick() {
    if (!Shop || !Shop->ShopLabel || !Shop->User || !Shop->User->HasRight(304, 1)) return;
    if (!qRevision_R.active() || qRevision_R.isEmpty() || db::intOf(qRevision_R, "IDLABEL") <= 0) return;
    Shop->ShopLabel->EditCurrentLabel(qRevision_R, false, "", "LABEL_", 304, {});
    QueryOpen();
}
