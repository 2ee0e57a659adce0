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
#include "platform/ui/FileDialog.h"

#include <stdexcept>
#include <tuple>

namespace ui = qx::ui;
namespace img = qx::image;

namespace {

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
    Images = make<ui::ImageList>("Images");
    DisabledImages = make<ui::ImageList>("DisabledImages");
    HotImages = make<ui::ImageList>("HotImages");
    defineProperty("DataBaseName", [this] { return ui::Variant(DataBaseName); },
                   [this](const ui::Variant& v) { DataBaseName = v.asString(); });
    defineProperty("TableName", [this] { return ui::Variant(TableName); },
                   [this](const ui::Variant& v) { TableName = v.asString(); });
    defineProperty("SizeImage", [this] { return ui::Variant(int(size_)); },
                   [this](const ui::Variant& v) { SetSizeImage(csSizeImage(v.asInt())); });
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
    const char* size = size_ == csSizeImage::Small ? "16" : "32";
    const std::string sql = std::string("Select PicEnable") + size + " as PicEnable, PicDisable" + size +
                            " as PicDisable, PicHot" + size + " as PicHot \n from " + table(TableName) +
                            " where id = :Id";
    const TSelectedRows r = SelectRows(DataBaseName, sql, {{"Id", qx::db::Value(Id)}});
    if (r.Empty()) return -1;
    const std::string enable = r.Field(0, "PicEnable").asString(), disable = r.Field(0, "PicDisable").asString(),
                      hot = r.Field(0, "PicHot").asString();
    if (enable.empty() || disable.empty() || hot.empty()) return -1;
    int index = -1;
    try {
        // The three lists stay in step: the images are decoded before any is added.
        const std::string e = listImage(enable), d = listImage(disable), h = listImage(hot);
        const std::string name = std::to_string(Id);
        Images->add(name, e);
        DisabledImages->add(name, d);
        index = HotImages->add(name, h);
    } catch (const std::exception&) {
    }
    return index;
}

int TcsCoolBar::ChoosePicture() {
    if (TableName.empty()) return -1;
    auto gallery = ui::makeForm<TfrmSetPic>(nullptr);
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
    for (size_t i = 0; i < r.Rows.size(); ++i)
        out.push_back({int(r.Field(i, "Id").asInt64()), r.Field(i, "PicEnable32").asString(),
                       r.Field(i, "PicHot32").asString(), r.Field(i, "PicDisable32").asString()});
    return out;
}

int InsertPicRow(const std::string& DataBaseName, const std::string& TableName) {
    TGenId gen;
    gen.DataBaseName = DataBaseName;
    const int id = gen.NextId("PICLIST");
    if (id <= 0) throw std::runtime_error("no id for a new picture");
    ExecStatement(DataBaseName, "Insert into " + table(TableName) + " (Id) values (:Id)", {{"Id", qx::db::Value(id)}});
    return id;
}

int CopyPicRow(const std::string& DataBaseName, const std::string& TableName, int Id) {
    const int id = InsertPicRow(DataBaseName, TableName);
    const std::string t = table(TableName);
    const TSelectedRows r = SelectRows(DataBaseName, "Select * from " + t + " where Id = :Id", {{"Id", qx::db::Value(Id)}});
    if (r.Empty()) return id;
    TSqlParamValues params{{"Id", qx::db::Value(id)}};
    std::string sets;
    for (const char* c : {"PicEnable16", "PicDisable16", "PicHot16", "PicEnable32", "PicDisable32", "PicHot32"}) {
        sets += std::string(sets.empty() ? "" : ", ") + c + " = :" + c;
        const qx::db::Value& v = r.Field(0, c);
        params.push_back({c, v.isNull() ? qx::db::Value() : qx::db::Value(qx::db::Blob{v.asString()})});
    }
    ExecStatement(DataBaseName, "Update " + t + " set " + sets + " where Id = :Id", params);
    return id;
}

void DeletePicRow(const std::string& DataBaseName, const std::string& TableName, int Id) {
    ExecStatement(DataBaseName, "Delete from " + table(TableName) + " where Id = :Id", {{"Id", qx::db::Value(Id)}});
}

void SetPicture(const std::string& DataBaseName, const std::string& TableName, int Id, TPicState State,
                const std::string& Bytes) {
    img::Picture p = img::decodePicture(Bytes);
    if (p.empty()) throw img::ImageError("empty picture");
    const std::string small = img::encodePicture(img::resample(p, 16, 16), img::ImageFormat::Png);
    const std::string column = stateColumn(State);
    ExecStatement(DataBaseName,
         "Update " + table(TableName) + " set " + column + "32 = :Big, " + column + "16 = :Small where Id = :Id",
         {{"Big", qx::db::Value(qx::db::Blob{Bytes})}, {"Small", qx::db::Value(qx::db::Blob{small})},
          {"Id", qx::db::Value(Id)}});
}

// ---------------------------------------------------------------------------
// The gallery

TfrmSetPic::TfrmSetPic(ui::Component* owner) : ui::Form(owner) {
    setCaption("Галлерея иконок");
    setPosition(ui::FormPosition::ScreenCenter);
    setBounds(0, 0, 420, 360);
    Navigator = add<ui::ToolBar>("DBNavigator1");
    Navigator->setShowCaptions(true);
    Navigator->setButtonSize(64, 22);
    auto button = [this](const char* name, const char* caption, std::function<void()> run) {
        ui::ToolButton* b = Navigator->addButton(name, caption);
        b->OnClick = [run = std::move(run)](ui::Component*) { run(); };
    };
    button("nbFirst", "Первая", [this] { if (!Rows.empty()) Grid->setItemIndex(0); showCurrent(); });
    button("nbPrior", "Пред.", [this] { if (Grid->itemIndex() > 0) Grid->setItemIndex(Grid->itemIndex() - 1); showCurrent(); });
    button("nbNext", "След.", [this] {
        if (Grid->itemIndex() + 1 < int(Rows.size())) Grid->setItemIndex(Grid->itemIndex() + 1);
        showCurrent();
    });
    button("nbLast", "Последняя", [this] { if (!Rows.empty()) Grid->setItemIndex(int(Rows.size()) - 1); showCurrent(); });
    button("nbInsert", "Добавить", [this] { InsertRow(); });
    button("nbCopy", "Копия", [this] { CopyRow(); });
    button("nbDelete", "Удалить", [this] { DeleteRow(); });
    button("nbEdit", "Изменить", [this] { EditPicture(TPicState::Enable); });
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
    btnOk->setBounds(230, 6, 80, 24);
    btnOk->OnClick = [this](ui::Component*) { setModalResult(ui::mr::Ok); };
    btnCancel = bottom->add<ui::Button>("btnCancel");
    btnCancel->setCaption("Отмена");
    btnCancel->setBounds(320, 6, 80, 24);
    btnCancel->OnClick = [this](ui::Component*) { setModalResult(ui::mr::Cancel); };

    Grid = add<ui::ListBox>("Grid");
    Grid->setAlign(ui::Align::Left);
    Grid->setWidth(120);
    Grid->OnClick = [this](ui::Component*) { showCurrent(); };
    auto* pictures = add<ui::Panel>("pnlPictures");
    pictures->setAlign(ui::Align::Client);
    int left = 8;
    for (auto [caption, image, state] :
         {std::tuple{"Активна", &imgEnable, TPicState::Enable}, std::tuple{"В фокусе", &imgHot, TPicState::Hot},
          std::tuple{"Неактивна", &imgDisable, TPicState::Disable}}) {
        auto* label = pictures->add<ui::Label>();
        label->setCaption(caption);
        label->setBounds(left, 8, 80, 16);
        *image = pictures->add<ui::Image>();
        (*image)->setBounds(left, 28, 64, 64);
        (*image)->setCenter(true);
        // The picture is edited in place: a click loads another file.
        (*image)->OnDblClick = [this, state](ui::Component*) { EditPicture(state); };
        left += 90;
    }
}

void TfrmSetPic::doShow() {
    ui::Form::doShow();
    Reload();
    StatusBar1->setSimplePanel(true);
    StatusBar1->setSimpleText("Ins - добавить; Del - удалить; двойной щелчок по картинке - загрузить из файла");
}

int TfrmSetPic::CurrentId() const {
    const int i = Grid->itemIndex();
    return i >= 0 && i < int(Rows.size()) ? Rows[i].Id : -1;
}

void TfrmSetPic::Reload(int SelectId) {
    Rows = ReadPicRows(DataBaseName, TableName);
    std::vector<std::string> items;
    int select = Rows.empty() ? -1 : 0;
    for (size_t i = 0; i < Rows.size(); ++i) {
        items.push_back(std::to_string(Rows[i].Id));
        if (Rows[i].Id == SelectId) select = int(i);
    }
    Grid->setItems(items);
    Grid->setItemIndex(select);
    showCurrent();
}

void TfrmSetPic::showCurrent() {
    const int i = Grid->itemIndex();
    const TPicRow none;
    const TPicRow& r = i >= 0 && i < int(Rows.size()) ? Rows[i] : none;
    imgEnable->setPictureData(r.Enable32);
    imgHot->setPictureData(r.Hot32);
    imgDisable->setPictureData(r.Disable32);
}

void TfrmSetPic::InsertRow() { Reload(InsertPicRow(DataBaseName, TableName)); }

void TfrmSetPic::CopyRow() {
    if (CurrentId() < 0) return;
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
    const int id = CurrentId();
    if (id < 0) return;
    ui::FileDialogRequest r;
    r.title = "Картинка";
    r.filter = "Картинки|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.tif;*.tiff|Все файлы|*.*";
    if (!ui::runFileDialog(r)) return;
    try {
        SetPicture(DataBaseName, TableName, id, State, img::readFileBytes(r.fileName));
    } catch (const std::exception& e) {
        ShowWarning(e.what());
    }
    Reload(id);
}
