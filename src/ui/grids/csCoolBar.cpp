/*
 * Keeps button pictures in a database table, loads them into image lists and lets the user edit
 * them in a modal grid. TcsCoolBar reads a row by id and adds its three states under one index.
 * The free functions hold the SQL that changes the table, and the gallery reaches the table
 * through them. TfrmSetPic copies the rows into an in-memory dataset; a write to one of its
 * picture fields runs pictureChanged, which stores it at once. The flag loading_ tells the form's
 * own writes from the user's, and doShow makes the first load.
 */
#include "ui/grids/csCoolBar.h"

#include "core/data/CommonSql.h"
#include "core/data/GenId.h"
#include "core/data/ReadQuery.h"
#include "core/data/SelectRows.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "platform/db/SqlText.h"
#include "platform/image/Picture.h"
#include "platform/image/Resample.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/FileDialog.h"

#include <algorithm>

#include <stdexcept>
#include <tuple>

namespace ui = qx::ui;
namespace img = qx::image;

namespace {

// A table name cannot be a bound parameter, so it goes into the statement text and passes through
// sqlIdentifier first.
std::string table(const std::string& Name) { return qx::db::sqlIdentifier(Name); }



// One stored image as the list keeps it: a Windows bitmap gets its
// transparent colour (the bottom-left pixel) as a mask, other formats keep
// their own alpha channel.
std::string listImage(const std::string& Bytes) {
    img::Picture p = img::decodePicture(Bytes);
    if (p.empty()) throw img::ImageError("empty picture");
    if (p.format == img::ImageFormat::Bmp && !p.hasAlpha()) {
        const std::uint8_t* t = p.pixel(0, p.height - 1);
        const std::uint8_t r = t[0], g = t[1], b = t[2];
        // Each pixel of that colour becomes transparent wherever it stands, not just the
        // background around the drawing. A bitmap of a single colour therefore ends up fully
        // transparent.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (std::uint8_t* px = p.pixel(x, y); px[0] == r && px[1] == g && px[2] == b) px[3] = 0;
    }
    return img::encodePicture(p, img::ImageFormat::Png);
}

const char* stateColumn(TPicState State) {
    switch (State) {
    case TPicState::Enable: return "PicEnable";
    case TPicState::Hot: return "PicHot";
    case TPicState::Disable: return "PicDisable";
    }
    return "PicEnable";
}

} // namespace

// ---------------------------------------------------------------------------
// TcsCoolBar

TcsCoolBar::TcsCoolBar(ui::Component* owner) : ui::Component(owner) {
    // The lists come first because the setter of SizeImage resizes all three.
    Images = make<ui::ImageList>("Images");
    DisabledImages = make<ui::ImageList>("DisabledImages");
    HotImages = make<ui::ImageList>("HotImages");
    defineProperty("DataBaseName", [this] { return ui::Variant(DataBaseName); },
                   [this](const ui::Variant& v) { DataBaseName = v.asString(); });
    defineProperty("TableName", [this] { return ui::Variant(TableName); },
                   [this](const ui::Variant& v) { TableName = v.asString(); });
    // The property holds the enum's ordinal, not pixels: 0, 1 and 2 stand for 16, 32 and 48
    // pixels.
    defineProperty("SizeImage", [this] { return ui::Variant(int(size_)); },
                   [this](const ui::Variant& v) { SetSizeImage(csSizeImage(v.asIntOr())); });
}

int TcsCoolBar::PixelSize() const {
    return size_ == csSizeImage::Large48 ? 48 : size_ == csSizeImage::Large ? 32 : 16;
}

void TcsCoolBar::SetSizeImage(csSizeImage Size) {
    size_ = Size;
    const int px = PixelSize();
    for (ui::ImageList* l : {Images, DisabledImages, HotImages}) l->setSize(px, px);
}

int TcsCoolBar::AddPicture(int Id) {
    if (TableName.empty()) return -1;
    // Large and Large48 both read the 32-pixel columns. For Small the text becomes PicEnable16 as
    // PicEnable, and the aliases let the code below use the same field names for either size.
    const char* size = size_ == csSizeImage::Small ? "16" : "32";
    const std::string sql = std::string("Select PicEnable") + size + " as PicEnable, PicDisable" + size +
                            " as PicDisable, PicHot" + size + " as PicHot \n from " + table(TableName) +
                            " where id = :Id";
    const TSelectedRows r = SelectRows(DataBaseName, sql, {{"Id", qx::db::Value(Id)}});
    if (r.Empty()) return -1;
    const std::string enable = r.Field(0, "PicEnable").asString(), disable = r.Field(0, "PicDisable").asString(),
                      hot = r.Field(0, "PicHot").asString();
    if (enable.empty() || disable.empty() || hot.empty()) return -1;
    // Stays -1 when decoding raises, so an unreadable image looks to the caller just like a
    // missing row.
    int index = -1;
    try {
        // The three lists stay in step: the images are decoded before any is added.
        const std::string e = listImage(enable), d = listImage(disable), h = listImage(hot);
        const std::string name = std::to_string(Id);
        Images->add(name, e);
        DisabledImages->add(name, d);
        // The index from the last list serves for all three, which requires that nothing is added
        // to one list alone.
        index = HotImages->add(name, h);
    } catch (const std::exception&) {
    }
    return index;
}

int TcsCoolBar::ChoosePicture() {
    if (TableName.empty()) return -1;
    auto gallery = ui::makeForm<TfrmSetPic>(nullptr);
    // Both names have to be set before showModal, because doShow reads the table with them.
    gallery->DataBaseName = DataBaseName;
    gallery->TableName = TableName;
    if (gallery->showModal() != ui::mr::Ok) return -1;
    return gallery->CurrentId();
}

// ---------------------------------------------------------------------------
// The table

std::vector<TPicRow> ReadPicRows(const std::string& DataBaseName, const std::string& TableName) {
    const TSelectedRows r =
        SelectRows(DataBaseName, "Select Id, PicEnable32, PicHot32, PicDisable32 from " + table(TableName) + " order by Id");
    std::vector<TPicRow> out;
    // The values follow the member order of TPicRow, Hot32 before Disable32. All three are
    // strings, so a swap would compile and show the wrong state.
    for (size_t i = 0; i < r.Rows.size(); ++i)
        out.push_back({int(r.Field(i, "Id").asInt64()), r.Field(i, "PicEnable32").asString(),
                       r.Field(i, "PicHot32").asString(), r.Field(i, "PicDisable32").asString()});
    return out;
}

int InsertPicRow(const std::string& DataBaseName, const std::string& TableName) {
    TGenId gen;
    gen.DataBaseName = DataBaseName;
    const int id = gen.NextId("PICLIST");
    // An id of zero or less counts as failure, before any row is written.
    if (id <= 0) throw std::runtime_error("no id for a new picture");
    ExecStatement(DataBaseName, "Insert into " + table(TableName) + " (Id) values (:Id)", {{"Id", qx::db::Value(id)}});
    return id;
}

int CopyPicRow(const std::string& DataBaseName, const std::string& TableName, int Id) {
    // The new row is inserted before the source is read. If no row has the source id, the new one
    // stays empty and its id is still returned.
    const int id = InsertPicRow(DataBaseName, TableName);
    const std::string t = table(TableName);
    const TSelectedRows r = SelectRows(DataBaseName, "Select * from " + t + " where Id = :Id", {{"Id", qx::db::Value(Id)}});
    if (r.Empty()) return id;
    TSqlParamValues params{{"Id", qx::db::Value(id)}};
    std::string sets;
    for (const char* c : {"PicEnable16", "PicDisable16", "PicHot16", "PicEnable32", "PicDisable32", "PicHot32"}) {
        // Builds the pairs PicEnable16 = :PicEnable16, PicDisable16 = :PicDisable16 and so on; the
        // parameter gets the column's name, so both lists stay matched.
        sets += std::string(sets.empty() ? "" : ", ") + c + " = :" + c;
        const qx::db::Value& v = r.Field(0, c);
        // Null is copied as null, not as an empty blob.
        params.push_back({c, v.isNull() ? qx::db::Value::null() : qx::db::Value(qx::db::Blob{v.asString()})});
    }
    ExecStatement(DataBaseName, "Update " + t + " set " + sets + " where Id = :Id", params);
    return id;
}

void DeletePicRow(const std::string& DataBaseName, const std::string& TableName, int Id) {
    ExecStatement(DataBaseName, "Delete from " + table(TableName) + " where Id = :Id", {{"Id", qx::db::Value(Id)}});
}

void SetPicture(const std::string& DataBaseName, const std::string& TableName, int Id, TPicState State,
                const std::string& Bytes) {
    // Decoding comes before the update, so unreadable bytes raise without touching the row.
    img::Picture p = img::decodePicture(Bytes);
    if (p.empty()) throw img::ImageError("empty picture");
    const std::string small = img::encodePicture(img::resample(p, 16, 16), img::ImageFormat::Png);
    const std::string column = stateColumn(State);
    // The 32 column takes the file's bytes unchanged, whatever the picture's real size. For Hot
    // the update sets PicHot32 and fills PicHot16 with the derived image when that is null or has
    // length 0, otherwise assigns PicHot16 to itself.
    ExecStatement(DataBaseName,
                  "Update " + table(TableName) + " set " + column + "32 = :Big, " + column + "16 = case when " +
                      column + "16 is null or octet_length(" + column + "16) = 0 then :Small else " + column +
                      "16 end where Id = :Id",
                  {{"Big", qx::db::Value(qx::db::Blob{Bytes})},
                   {"Small", qx::db::Value(qx::db::Blob{small})},
                   {"Id", qx::db::Value(Id)}});
}

// The 16-pixel image stays, so AddPicture can still succeed for Small while it returns -1 for the
// two larger sizes.
void ClearPicture(const std::string& DataBaseName, const std::string& TableName, int Id, TPicState State) {
    ExecStatement(DataBaseName,
                  "Update " + table(TableName) + " set " + stateColumn(State) + "32 = null where Id = :Id",
                  {{"Id", qx::db::Value(Id)}});
}

// ---------------------------------------------------------------------------
// The gallery

namespace {

struct TStateColumn {
    const char* Caption;
    const char* Field;
    TPicState State;
};
// This table drives the dataset fields, their change handlers and the grid columns. Its order
// after ID must match the values Reload appends: enabled, hot, disabled.
const TStateColumn stateColumns[] = {{"Активна", "PICENABLE32", TPicState::Enable},
                                     {"В фокусе", "PICHOT32", TPicState::Hot},
                                     {"Неактивна", "PICDISABLE32", TPicState::Disable}};

std::string& stateBytes(TPicRow& Row, TPicState State) {
    return State == TPicState::Enable ? Row.Enable32 : State == TPicState::Hot ? Row.Hot32 : Row.Disable32;
}

qx::db::Value blobOrNull(const std::string& Bytes) {
    return Bytes.empty() ? qx::db::Value::null() : qx::db::Value(qx::db::Blob{Bytes});
}

} // namespace

TfrmSetPic::TfrmSetPic(ui::Component* owner) : ui::Form(owner) {
    setCaption("Галлерея иконок");
    setPosition(ui::FormPosition::ScreenCenter);
    // Wide enough for the whole navigator.
    setBounds(0, 0, 660, 400);
    Navigator = add<ui::ToolBar>("DBNavigator1");
    Navigator->setShowCaptions(true);
    Navigator->setButtonSize(64, 22);
    auto button = [this](const char* name, const char* caption, std::function<void()> run) {
        ui::ToolButton* b = Navigator->addButton(name, caption);
        b->OnClick = [run = std::move(run)](ui::Component*) { run(); };
    };
    // The handlers look up Pics and Grid when clicked, so they can be attached here although both
    // are created further down.
    button("nbFirst", "Первая", [this] { Pics->first(); });
    button("nbPrior", "Пред.", [this] { Pics->prior(); });
    button("nbNext", "След.", [this] { Pics->next(); });
    button("nbLast", "Последняя", [this] { Pics->last(); });
    button("nbInsert", "Добавить", [this] { InsertRow(); });
    button("nbCopy", "Копия", [this] { CopyRow(); });
    button("nbDelete", "Удалить", [this] { DeleteRow(); });
    button("nbEdit", "Изменить", [this] {
        ui::GridColumn* c = Grid->selectedColumn();
        // With the ID column or no column selected, editing falls back to the enabled picture.
        TPicState state = TPicState::Enable;
        for (const TStateColumn& s : stateColumns)
            if (c && c->fieldName() == s.Field) state = s.State;
        EditPicture(state);
    });
    button("nbRefresh", "Обновить", [this] { Reload(CurrentId()); });
    button("nbExit", "Выход", [this] { setModalResult(ui::mr::Cancel); });

    StatusBar1 = add<ui::StatusBar>("StatusBar1");
    StatusBar1->setAlign(ui::Align::Bottom);
    StatusBar1->setHeight(20);

    auto* bottom = add<ui::Panel>("pnlButtons");
    bottom->setAlign(ui::Align::Bottom);
    bottom->setHeight(36);
    btnOk = bottom->add<ui::Button>("btnOk");
    btnOk->setCaption("Ok");
    btnOk->setBounds(470, 6, 80, 24);
    btnOk->OnClick = [this](ui::Component*) { setModalResult(ui::mr::Ok); };
    btnCancel = bottom->add<ui::Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(560, 6, 80, 24);
    btnCancel->OnClick = [this](ui::Component*) { setModalResult(ui::mr::Cancel); };

    Pics = std::make_unique<qx::db::ClientDataSet>();
    Pics->setName("PicList");
    Pics->addFieldDef("ID", qx::db::FieldType::Integer);
    for (const TStateColumn& s : stateColumns) Pics->addFieldDef(s.Field, qx::db::FieldType::Blob);
    // The dataset only mirrors the table, and edits are written by separate SQL, so it needs no
    // log of changes.
    Pics->setLogChanges(false);
    Pics->createDataSet();
    for (const TStateColumn& s : stateColumns)
        Pics->fieldByName(s.Field).setOnChange([this, state = s.State](qx::db::Field& f) { pictureChanged(f, state); });
    PicsSource = std::make_unique<qx::db::DataSource>(Pics.get());

    Grid = add<ui::DataGrid>("Grid");
    Grid->setAlign(ui::Align::Client);
    Grid->setGridMode(false);
    // Rows come and go only through the navigator.
    Grid->setRestrictAppend(true);
    Grid->setRowHeight(36);
    Grid->addColumn("ID", "Id", 50)->setReadOnly(true);
    for (const TStateColumn& s : stateColumns) {
        ui::GridColumn* c = Grid->addColumn(s.Field, s.Caption, 80);
        c->setEditorKind(ui::EditorKind::Picture);
        c->setAlignment(ui::Alignment::Center);
    }
    Grid->setDataSource(PicsSource.get());
}

TfrmSetPic::~TfrmSetPic() {
    // The grid goes with the form after the dataset has gone.
    if (Grid) Grid->setDataSource(nullptr);
}

void TfrmSetPic::doShow() {
    ui::Form::doShow();
    Reload();
    StatusBar1->setSimplePanel(true);
    StatusBar1->setSimpleText(
        "F2 или щелчок по картинке - изменить; в картинке: Ins - загрузить из файла, Del - очистить");
}

int TfrmSetPic::CurrentId() const {
    return Pics->active() && !Pics->isEmpty() ? int(Pics->fieldByName("ID").asInteger()) : -1;
}

ui::GridColumn* TfrmSetPic::StateColumn(TPicState State) const {
    for (const TStateColumn& s : stateColumns)
        if (s.State == State) return Grid->columnByField(s.Field);
    return nullptr;
}

void TfrmSetPic::Reload(int SelectId) {
    // An open editor or edit would refer to a record about to be removed, so both are dropped
    // unsaved.
    if (Grid->editorMode()) Grid->cancelEditor();
    if (Pics->editing()) Pics->cancel();
    // Read before the dataset is emptied, so a failing query leaves the shown rows in place.
    Rows = ReadPicRows(DataBaseName, TableName);
    // While set, pictureChanged returns at once; otherwise filling the grid could write each
    // picture straight back to the table.
    loading_ = true;
    // The destructor resets the flag on every way out, exceptions included.
    struct Done {
        bool& loading;
        ~Done() { loading = false; }
    } done{loading_};
    Pics->emptyDataSet();
    for (const TPicRow& r : Rows)
        Pics->appendRecord({qx::db::Value(r.Id), blobOrNull(r.Enable32), blobOrNull(r.Hot32), blobOrNull(r.Disable32)});
    // An id that is gone, as after a deletion, puts the cursor on the first row.
    if (SelectId < 0 || !Pics->locate("ID", qx::db::Value(SelectId))) Pics->first();
}

void TfrmSetPic::pictureChanged(qx::db::Field& Field, TPicState State) {
    if (loading_) return;
    const int id = CurrentId();
    auto row = std::find_if(Rows.begin(), Rows.end(), [id](const TPicRow& r) { return r.Id == id; });
    if (row == Rows.end()) return;
    const std::string bytes = Field.isNull() ? std::string() : Field.asBlob();
    // Putting the old value back in the handler below is itself a field change; the flag keeps it
    // from running this method again.
    loading_ = true;
    struct Done {
        bool& loading;
        ~Done() { loading = false; }
    } done{loading_};
    try {
        if (bytes.empty()) ClearPicture(DataBaseName, TableName, id, State);
        else SetPicture(DataBaseName, TableName, id, State, bytes);
        // Updated only after the statement succeeded, so on an error Rows still holds the picture
        // to restore.
        stateBytes(*row, State) = bytes;
    } catch (const std::exception& e) {
        ShowWarning(e.what());
        // What is stored shows again.
        Field.setValue(blobOrNull(stateBytes(*row, State)));
    }
    // Posted at once: the row is stored already.
    Pics->post();
}

void TfrmSetPic::InsertRow() { Reload(InsertPicRow(DataBaseName, TableName)); }

void TfrmSetPic::CopyRow() {
    if (CurrentId() < 0) return;
    // The cursor lands on the copy, since CopyPicRow returns the new id.
    Reload(CopyPicRow(DataBaseName, TableName, CurrentId()));
}

void TfrmSetPic::DeleteRow() {
    const int id = CurrentId();
    if (id < 0 || ShowQuest("Удалить запись?") != ui::mr::Ok) return;
    try {
        DeletePicRow(DataBaseName, TableName, id);
    } catch (const std::exception& e) {
        ShowWarning(e.what());
    }
    // A failed deletion leaves the row in the window as it is stored.
    Reload(id);
}

void TfrmSetPic::EditPicture(TPicState State) {
    ui::GridColumn* c = StateColumn(State);
    if (CurrentId() < 0 || !c) return;
    if (Grid->editorMode()) Grid->commitEditor();
    // The column is focused first, because showEditor opens the editor there and editor() then
    // yields the one for this state.
    Grid->setFocusedColumn(c->index());
    Grid->showEditor();
    if (auto* editor = dynamic_cast<ui::DBImage*>(Grid->editor())) {
        try {
            editor->openPictureFile();
        } catch (const std::exception& e) {
            ShowWarning(e.what());
        }
    }
}
