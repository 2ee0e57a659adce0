/*
 * Shows details of a list's current row in docked frames and moves dock panels' places between the
 * controls and the stored layout. Each frame remembers the last name or id it was given and
 * returns early when it comes again, so a host can call it on every row change. The two frames
 * with queries do no database work in their constructors: the first show call attaches the data
 * source and sets the statement, and later calls close, bind and reopen it. The popup of the
 * inclusion tree works through KartHooks, so the cards it opens stay unknown here. The host sets
 * User and IdShop before the first show, because the rights are read once at that moment.
 */
#include "goods/GoodsInfo.h"

#include "core/data/ReadQuery.h"
#include "goods/KartHooks.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "references/AnyTableList.h"
#include "ui/base/FormLayout.h"
#include "ui/grids/qxDbGrid.h"
#include "users/User.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

using namespace qx::ui;
namespace fs = std::filesystem;

namespace {

// Layout values come back as text. Leading blanks are skipped and reading stops at the first
// character that is no digit, so " 12px" gives 12; empty text, other text and a number too large
// for int give 0.
int intOf(const std::string& Text) {
    int v = 0;
    const char* b = Text.data();
    while (b < Text.data() + Text.size() && *b == ' ') ++b;
    auto [end, ec] = std::from_chars(b, Text.data() + Text.size(), v);
    return ec == std::errc() ? v : 0;
}

// A Width of 0 leaves the grid's own width, which is what the hidden columns pass.
void addColumn(TqxDBGrid& Grid, const std::string& Field, const std::string& Caption, int Width, bool Visible = true,
               bool CheckBox = false) {
    TcsColumn* c = Grid.CreateColumn();
    c->SetFieldName(Field);
    c->setTitle(Caption);
    if (Width > 0) c->setWidth(Width);
    c->setVisible(Visible);
    if (CheckBox) c->SetIsCheckBox(true);
}

} // namespace

// ---- dock panels ------------------------------------------------------------------------------

void ShowInfoDockPanel(DockPanel& Panel, bool Show) {
    // Hiding leaves the dock site as it is, since other panels may still stand in it; showing has
    // to raise the site too, or the panel would stay unseen inside a hidden parent.
    Panel.setVisible(Show);
    if (Show)
        if (auto* site = dynamic_cast<DockSite*>(Panel.parent())) site->setVisible(true);
}

// A panel without a parent writes an empty ".Parent", and RestoreDockPanelLayout takes that as
// nothing to restore. The keys start with the panel's name, so two panels saved in one layout need
// different names.
void SaveDockPanelLayout(TFormLayout& Layout, DockPanel& Panel) {
    const std::string n = Panel.name();
    Control* parent = Panel.parent();
    Layout.WriteControlValue(n + ".Parent", parent ? parent->name() : "");
    Layout.WriteControlValue(n + ".ParentClassName", parent ? parent->className() : "");
    Layout.WriteControlValue(n + ".Top", std::to_string(Panel.top()));
    Layout.WriteControlValue(n + ".Left", std::to_string(Panel.left()));
    Layout.WriteControlValue(n + ".Height", std::to_string(Panel.height()));
    Layout.WriteControlValue(n + ".Width", std::to_string(Panel.width()));
}

// The stored parent is looked for among the host's direct children. When none has that name the
// panel keeps its present parent and still gets the stored bounds.
void RestoreDockPanelLayout(Form& Host, TFormLayout& Layout, DockPanel& Panel) {
    const std::string n = Panel.name();
    const int left = intOf(Layout.ReadControlValue(n + ".Left"));
    const int top = intOf(Layout.ReadControlValue(n + ".Top"));
    const int height = intOf(Layout.ReadControlValue(n + ".Height"));
    const int width = intOf(Layout.ReadControlValue(n + ".Width"));
    const std::string parent = Layout.ReadControlValue(n + ".Parent");
    if (parent.empty()) return;
    for (Control* c : Host.children())
        if (c->name() == parent && c != &Panel) {
            // The loop has to end here: moving the panel can change the very list of children
            // being walked. The test above keeps a panel from becoming its own parent.
            Panel.setParent(c);
            break;
        }
    Panel.setBounds(left, top, width, height);
}

void SaveFloatDockSiteLayout(TFormLayout& Layout, FloatDockSite& Site) {
    const std::string n = Site.name();
    Layout.WriteControlValue(n + ".FloatTop", std::to_string(Site.FloatTop));
    Layout.WriteControlValue(n + ".FloatLeft", std::to_string(Site.FloatLeft));
    Layout.WriteControlValue(n + ".FloatHeight", std::to_string(Site.FloatHeight));
    Layout.WriteControlValue(n + ".FloatWidth", std::to_string(Site.FloatWidth));
}

// Whether the site is off screen is judged by its left top corner. On a screen of 1920 by 1080 a
// stored left of 2500 with width 300 becomes 1620, and a top of 1200 becomes 0; width and height
// are returned unchanged.
std::optional<TFloatPlace> FloatPlaceOnScreen(const TFloatPlace& Stored, int ScreenWidth, int ScreenHeight) {
    if (Stored.Width == 0 || Stored.Height == 0) return std::nullopt;
    TFloatPlace p = Stored;
    p.Left = Stored.Left < ScreenWidth ? Stored.Left : ScreenWidth - Stored.Width;
    p.Top = Stored.Top < ScreenHeight ? Stored.Top : 0;
    // This also catches a site wider than the screen: with width 2000 the line above gives 1920 -
    // 2000 = -80, which ends at 0.
    if (p.Left < 0) p.Left = 0;
    if (p.Top < 0) p.Top = 0;
    return p;
}

// Values that are empty or no numbers read as 0, and a width or height of 0 makes
// FloatPlaceOnScreen return nothing, so the site then keeps the place it has.
void RestoreFloatDockSiteLayout(TFormLayout& Layout, FloatDockSite& Site) {
    const std::string n = Site.name();
    const TFloatPlace stored{intOf(Layout.ReadControlValue(n + ".FloatLeft")),
                             intOf(Layout.ReadControlValue(n + ".FloatTop")),
                             intOf(Layout.ReadControlValue(n + ".FloatWidth")),
                             intOf(Layout.ReadControlValue(n + ".FloatHeight"))};
    const ScreenInfo& screen = app().screen();
    if (auto p = FloatPlaceOnScreen(stored, screen.width, screen.height)) {
        Site.FloatLeft = p->Left;
        Site.FloatTop = p->Top;
        Site.FloatWidth = p->Width;
        Site.FloatHeight = p->Height;
    }
}

// ---- the picture ------------------------------------------------------------------------------

TfrmImage::TfrmImage(Component* owner) : Panel(owner) {
    setBevelOuter(Bevel::None);
    dxStatusBar1 = add<StatusBar>("dxStatusBar1");
    dxStatusBar1->addPanel({}, 300);
    img = add<Image>("img");
    img->setAlign(Align::Client);
    img->setStretch(true);
}

// Sets the folder without reloading: the new folder takes effect at the next ShowImage with a
// different name.
void TfrmImage::SetImageDir(const std::string& Folder) {
    // Folders of settings written on other systems use "\".
    std::string f = Folder;
    for (char& c : f)
        if (c == '\\') c = '/';
    ImageDir = f;
}

void TfrmImage::ShowImage(const std::string& Name) {
    // The flag lets the very first call through even with an empty name, which would otherwise
    // equal the initial currentName_.
    if (shown_ && Name == currentName_) return;
    shown_ = true;
    currentName_ = Name;
    // The old picture and path go first, so whichever way the method leaves below, nothing of the
    // previous item remains on show.
    img->clearPicture();
    fullPath_.clear();
    // A code is a file name inside the picture folder, never a way out of it.
    const bool plain = !Name.empty() && Name.find('/') == std::string::npos && Name.find('\\') == std::string::npos &&
                       Name != "." && Name.find("..") == std::string::npos;
    if (!plain || ImageDir.empty()) {
        dxStatusBar1->setPanelText(0, "");
        return;
    }
    const fs::path dir = fs::path(ImageDir);
    const fs::path file = dir / (Name + FileSuffix);
    fullPath_ = file.string();
    // The path is shown before the file is looked for, so the user can read which file was
    // expected when no picture appears.
    dxStatusBar1->setPanelText(0, fullPath_);
    std::error_code ec;
    // Resolving both paths follows symbolic links. A link in the folder that points to a file
    // elsewhere gets another parent directory and is not loaded. The weak form also accepts paths
    // that do not exist yet, and the regular-file test then turns those away.
    const fs::path canonicalDir = fs::weakly_canonical(dir, ec);
    const fs::path canonicalFile = fs::weakly_canonical(file, ec);
    if (ec || canonicalFile.parent_path() != canonicalDir) return;
    if (!fs::is_regular_file(canonicalFile, ec)) return;
    // Counted before loading, so a file that cannot be read as a picture counts as well, while a
    // missing file never gets here.
    ++loads_;
    try {
        if (!img->loadFromFile(canonicalFile.string())) img->clearPicture();
    } catch (...) {
        img->clearPicture();
    }
}

// ---- where an item is included ----------------------------------------------------------------

std::string IncludesTreeText(const std::string& Name, int Level) {
    // Level 1 has no indent and level 3 has 8 blanks. Levels of 0 and below count as the first,
    // and the clamp stops at 32 steps, so a very deep level adds at most 128 blanks.
    return std::string(size_t(std::clamp(Level - 1, 0, 32)) * 4, ' ') + Name;
}

TfrmIncludes::TfrmIncludes(Component* owner, std::string DatabaseName)
    : Panel(owner), databaseName_(std::move(DatabaseName)) {
    setBevelOuter(Bevel::None);
    dbTree = add<TqxDBGrid>("dbTree");
    dbTree->setAlign(Align::Client);
    dbTree->SetReadOnly(true);
    // The indented names read as a tree only in the order the procedure delivers, so sorting by a
    // header click is off.
    dbTree->SetNoHeaderSort(true);
    dbTree->FieldIDName = "IDLABEL";
    addColumn(*dbTree, "IDLABEL", "", 0, false);
    addColumn(*dbTree, "FULLNAME", "Наименование ГП/ПФ/Блюда", 200);
    addColumn(*dbTree, "ED", "Ед. изм.", 40);
    addColumn(*dbTree, "ISWEIGHT", "Весовой", 40, true, true);
    addColumn(*dbTree, "QUANTITY", "Кол-во в строке", 60);
    addColumn(*dbTree, "QUANTITYIN", "Кол-во продукта", 60);
    if (GridColumn* c = dbTree->columnByField("QUANTITYIN")) {
        Font bold = c->font();
        bold.bold = true;
        c->setFont(bold);
    }
    addColumn(*dbTree, "IDCATEGORY", "", 0, false);
    addColumn(*dbTree, "DATEBEGIN", "Начало", 70);
    addColumn(*dbTree, "DATEEND", "Окончание", 70);
    for (const char* f : {"DATEBEGIN", "DATEEND"})
        if (GridColumn* c = dbTree->columnByField(f)) c->setBandCaption("Период действия");
    // These hidden columns, like the other hidden ones, have no caption and no width.
    for (const char* f : {"NLEVEL", "IDLABELIN", "EDLABEL", "ISWEIGHTLABEL", "IDMFCALC"}) addColumn(*dbTree, f, "", 0, false);
    addColumn(*dbTree, "INCLUDENAME", "Назначено", 100);
    for (const char* f : {"IDRSTCALC", "IDPRICE", "IDDEVISION"}) addColumn(*dbTree, f, "", 0, false);
    addColumn(*dbTree, "ENTITYNAME", "Тип ", 80);

    popIncludes = make<PopupMenu>("popIncludes");
    auto item = [&](const char* name, const char* caption, std::function<void()> fn) {
        MenuItem* m = popIncludes->add(caption, 0, [fn](Component*) { fn(); });
        m->setName(name);
        return m;
    };
    // The hook set is held by reference and tested at the click, so a hook installed after this
    // frame was built still works, and an item whose hook is absent does nothing.
    auto& h = KartHooks();
    miLabelKart = item("miLabelKart", "Карточка ТМЦ", [this, &h] {
        if (h.ViewLabelKart) h.ViewLabelKart(rowValue("IDLABEL"));
    });
    miLabelCalc = item("miLabelCalc", "Калькуляция на ГП/ПФ", [this, &h] {
        if (h.ShowCalculationCard) h.ShowCalculationCard(rowValue("IDMFCALC"), IdShop, false, false);
    });
    miPriceKart = item("miPriceKart", "Карточка Блюда", [this, &h] {
        if (h.ShowAnyTableRecord) h.ShowAnyTableRecord("RESTAURANT_PRICE", IdDefinePrice, rowValue("IDPRICE"), false);
    });
    miPriceCalc = item("miPriceCalc", "Калькуляция Блюда", [this, &h] {
        if (h.ShowCalculationCard) h.ShowCalculationCard(rowValue("IDRSTCALC"), IdShop, true, false);
    });
    popIncludes->add("-");
    // The editing items run the query again once the hook returns, since the change may show in
    // the tree; the viewing items above do not.
    miLabelKartEdit = item("miLabelKartEdit", "Редактирование Карточки ТМЦ", [this, &h] {
        if (h.EditLabelKart) h.EditLabelKart(rowValue("IDLABEL"));
        Refresh();
    });
    miLabelCalcEdit = item("miLabelCalcEdit", "Редактирование Калькуляции на  ГП/ПФ", [this, &h] {
        if (h.ShowCalculationCard) h.ShowCalculationCard(rowValue("IDMFCALC"), IdShop, false, true);
        Refresh();
    });
    miPriceKartEdit = item("miPriceKartEdit", "Редактирование Карточки Блюда", [this, &h] {
        if (h.ShowAnyTableRecord) h.ShowAnyTableRecord("RESTAURANT_PRICE", IdDefinePrice, rowValue("IDPRICE"), true);
        Refresh();
    });
    miPriceCalcEdit = item("miPriceCalcEdit", "Редактирование Калькуляции Блюда", [this, &h] {
        if (h.ShowCalculationCard) h.ShowCalculationCard(rowValue("IDRSTCALC"), IdShop, true, true);
        Refresh();
    });
    popIncludes->OnPopup = [this](Component*) { PopupIncludesPopup(); };
    // The procedure gives the rows in tree order (each including item right
    // after the item it includes); the name is set in by its level, so the
    // list reads as the tree.
    q.afterOpen = [this](qx::db::DataSet&) {
        qx::db::Field* name = q.findField("FULLNAME");
        qx::db::Field* level = q.findField("NLEVEL");
        if (!name || !level) return;
        // The indent exists in the displayed text alone; the field's value stays the plain name.
        // The handler reads the level of the row being drawn, and a null level counts as 1.
        name->setOnGetText([level](const qx::db::Field& f, bool) {
            const int depth = level->isNull() ? 1 : level->asInteger();
            return IncludesTreeText(f.isNull() ? std::string() : f.asString(), depth);
        });
    };
    dbTree->setPopupMenu(popIncludes);
}

// Returns 0 for a closed or empty query, an unknown field and a null value alike; the popup takes
// 0 as "this row has no such card". The cast is needed because the query is used here through a
// const method.
int TfrmIncludes::rowValue(const char* Field) const {
    auto& query = const_cast<TcsQuery&>(q);
    if (!query.active() || query.isEmpty()) return 0;
    qx::db::Field* f = query.findField(Field);
    return f && !f->isNull() ? f->asInteger() : 0;
}

// Runs from the first ShowIncludes. The flag is set at the very end, so if something here raises,
// the next call starts the preparation again.
void TfrmIncludes::firstUse() {
    dbTree->setDataSource(&ds);
    RightLabelKart = User && User->HasRight(304, 1);
    q.SetDatabaseName(databaseName_);
    // The definition of a user-defined table with its rights-tree entry.
    TReadQuery d;
    d.SetDatabaseName(databaseName_);
    // The limits on t.Id stand in the join and not in the where clause, so a table without a
    // rights entry still returns its definition id, with a null task. Its right is then false, but
    // the id is kept.
    d.SetSQL("select d.id, t.id as IDTREETASK from definesprinanytable d "
             "left outer join treetask t on t.id1 = d.id and t.Id > 36500 and t.Id < 36800 "
             "where d.tablename = :Tablename");
    auto rightOn = [&](const char* Table, int* IdDefine) {
        d.SetParams({{"Tablename", qx::db::Value(std::string(Table))}});
        int id = 0, task = 0;
        try {
            const TSelectedRows rows = d.OpenRows();
            if (!rows.Empty()) {
                id = rows.Field(0, "ID").isNull() ? 0 : static_cast<int>(rows.Field(0, "ID").asInt64());
                task = rows.Field(0, "IDTREETASK").isNull() ? 0 : static_cast<int>(rows.Field(0, "IDTREETASK").asInt64());
            }
        } catch (...) {
            // A database without user-defined tables: no rights on them.
        }
        // The definition id is handed over whether or not the user has the right, because viewing
        // a price card needs it too.
        if (IdDefine) *IdDefine = id;
        return User && task > 0 && User->HasRight(task, 1);
    };
    RightPriceKart = rightOn("RESTAURANT_PRICE", &IdDefinePrice);
    RightMFCalc = rightOn("MF_CALCULATION", nullptr);
    RightRstCalc = rightOn("RESTAURANT_CALCS", nullptr);
    q.SetSqlText("select * from MF_GET_INCLUDING_FOR_LABEL(:IdLabel,0,0)");
    initialised_ = true;
}

void TfrmIncludes::ShowIncludes(int IdLabel) {
    if (!initialised_) firstUse();
    // idLabel_ starts at -1, so a first call with label 0 still runs the query.
    if (IdLabel == idLabel_) return;
    idLabel_ = IdLabel;
    Refresh();
}

// Queries again even for the same label, which the editing items rely on; before the first use
// there is no statement, so it does nothing. Controls must be enabled again on the failing path
// too, or the grid would stay frozen.
void TfrmIncludes::Refresh() {
    if (!initialised_) return;
    q.disableControls();
    try {
        q.close();
        q.ParamByName("IdLabel")->set(qx::db::Value(idLabel_));
        q.open();
        ++queries_;
    } catch (...) {
        q.enableControls();
        throw;
    }
    q.enableControls();
}

// Viewing depends on the row having the id, editing also on the right read at first use. A row
// with IDLABEL 15 and the other three ids null offers the goods card, and its editing item when
// RightLabelKart is set.
void TfrmIncludes::PopupIncludesPopup() {
    const int label = rowValue("IDLABEL"), mf = rowValue("IDMFCALC"), price = rowValue("IDPRICE"),
              rst = rowValue("IDRSTCALC");
    miLabelKart->setVisible(label > 0);
    miLabelCalc->setVisible(mf > 0);
    miPriceKart->setVisible(price > 0);
    miPriceCalc->setVisible(rst > 0);
    miLabelKartEdit->setVisible(label > 0 && RightLabelKart);
    miLabelCalcEdit->setVisible(mf > 0 && RightMFCalc);
    miPriceKartEdit->setVisible(price > 0 && RightPriceKart);
    miPriceCalcEdit->setVisible(rst > 0 && RightRstCalc);
}

// ---- services ---------------------------------------------------------------------------------

TfrmServices::TfrmServices(Component* owner, std::string DatabaseName)
    : Panel(owner), databaseName_(std::move(DatabaseName)) {
    setBevelOuter(Bevel::None);
    tvServices = add<TqxDBGrid>("tvServices");
    tvServices->setAlign(Align::Client);
    tvServices->SetReadOnly(true);
    addColumn(*tvServices, "INS", "", 33, true, true);
    addColumn(*tvServices, "NAME", "Наименование", 194);
}

void TfrmServices::ShowServices(int IdRecord) {
    if (!initialised_) {
        tvServices->setDataSource(&ds);
        q.SetDatabaseName(databaseName_);
        // The join pairs the price row with the services of status 0 and above, ticked or not.
        // Commas are put around both the list and the id so that whole numbers are compared: in
        // "11,12" service 1 is searched as ",1," within ",11,12," and is not found, while 12 is.
        q.SetSqlText("select  s.id,s.name,\n"
                     "case \n"
                     "WHEN (udf_pos(','||s.id||',' , ','||p.SERVICES||',') > 0) THEN 1\n"
                     "else  0\n"
                     "end    as ins\n"
                     "from RESTAURANT_PRICE p\n"
                     "left outer join RESTAURANT_SERVICES s on (s.status >= 0)\n"
                     "where p.id = :IdRecord\n"
                     "order by 2 ");
        initialised_ = true;
    }
    if (IdRecord == idRecord_) return;
    idRecord_ = IdRecord;
    // The query is closed before the new id is bound, so the open below runs it afresh for that
    // record.
    if (q.active()) q.close();
    q.ParamByName("IdRecord")->set(qx::db::Value(IdRecord));
    q.open();
    ++queries_;
}

// The user-defined table window knows the frame merely as a Control. The first hook creates it
// inside the panel on the default connection, the second casts it back and ignores a control of
// another type.
void InstallAnyTableServicesPanel() {
    TAnyTableServicesHooks& hooks = AnyTableServicesHooks();
    hooks.CreateFrame = [](DockPanel& Panel) -> Control* {
        auto* frame = Panel.add<TfrmServices>("frmServicesKart");
        frame->setAlign(Align::Client);
        return frame;
    };
    hooks.ShowForRecord = [](Control& Frame, int IdRecord) {
        if (auto* services = dynamic_cast<TfrmServices*>(&Frame)) services->ShowServices(IdRecord);
    };
}
