#include "trade/forms/SettingsListFrame.h"

#include "core/data/MainConnectionName.h"
#include "core/data/csDBQuery.h"
#include "platform/ui/StdControls.h"
#include "ui/base/FormKart.h"
#include "ui/base/qxInsertRecord.h"
#include "ui/grids/qxDbGrid.h"

TSettingsListFrame BuildSettingsListFrame(TFormKart& Form, TcsQuery& Query, qx::db::DataSource& Source,
                                          const char* Table, const char* GridName, int Width, int Height,
                                          std::function<void()> OnScroll, std::function<void()> OnOk,
                                          std::function<void()> OnCancel) {
    using namespace qx::ui;
    Form.setClientSize(Width, Height);
    Query.SetDatabaseName(MainConnectionName);
    Query.KeyFields = "Id";
    Query.MainTableName = Table;
    Query.AutoApplyUpdatesOnPost = true;
    Query.AutoCommitUpdatesOnPost = true;
    Query.afterScroll = [OnScroll = std::move(OnScroll)](qx::db::DataSet&) { OnScroll(); };
    Source.setDataSet(&Query);

    TSettingsListFrame f;
    const int listHeight = Height - 40;
    auto* bottom = Form.add<Panel>("pnlBottom");
    bottom->setAlign(Align::Bottom);
    bottom->setBounds(0, listHeight, Width, 40);
    bottom->setCaption("");
    f.Ok = bottom->add<Button>("btnOk");
    f.Ok->setCaption("Ok");
    f.Ok->setBounds(Width - 200, 8, 90, 25);
    f.Ok->OnClick = [OnOk = std::move(OnOk)](Component*) { OnOk(); };
    f.Cancel = bottom->add<Button>("BtnCancel1");
    f.Cancel->setCaption("Отмена");
    f.Cancel->setBounds(Width - 100, 8, 90, 25);
    f.Cancel->OnClick = [OnCancel = std::move(OnCancel)](Component*) { OnCancel(); };
    Form.OkButton = f.Ok;

    f.Grid = Form.add<TqxDBGrid>(GridName);
    f.Grid->setAlign(Align::Left);
    f.Grid->setBounds(0, 0, 360, listHeight);
    f.Grid->setDataSource(&Source);
    f.Insert = Form.make<TqxInsertRecord>("InsertRecord");
    f.Insert->SetFieldId("Id");
    f.Insert->Grid = f.Grid;
    return f;
}
