/*
 * Builds the chart page of the cube form: a tool bar whose drop-down menus and buttons change the
 * chart's settings, and the chart below it. A click writes to Settings, which passes the value to
 * the chart and, where the series depend on it, rebuilds them. Some ticks are state of their own,
 * since the filter is read back from them. The constructor must finish before a menu entry is
 * clicked, as the actions use buttons made later in it. PageChange connects the chart to the grid
 * when the page comes to the front and releases it otherwise.
 */
#include "analysis/cube/CubeChartPage.h"

#include "analysis/cube/HierCubeGrid.h"
#include "analysis/cube/frmCube.h"
#include "platform/ui/Application.h"
#include "platform/ui/Printing.h"
#include "ui/grids/csPageControl.h"

namespace ui = qx::ui;

namespace {

const char* const kHotCaption = "Высокие значения \"горячее\"";
const char* const kColdCaption = "Низкие значения \"горячее\"";
// The position in this list is the function's index in a total: it becomes the tag of the template
// entry and picks the caption in rebuildSummaryMenu. Both loops count to 12, so a change of length
// has to reach them too.
const char* const kSumTemplate[12] = {"Сумма",           "Количество", "Среднее",            "Минимум",
                                      "Максимум",        "Расхождение", "Стд. отклонение",    "Среднее отклонение",
                                      "Уклон",           "Kurtosis",   "Медиана",            "Моя функция"};

} // namespace

// Adds an entry that unticks its radio siblings when clicked. The tick moves before run is called,
// because ApplyFilterState reads it. The ticked argument sets only the first look and does not
// call run.
ui::MenuItem* TCubeChartPage::radio(ui::MenuItem* parent, const std::string& caption, std::function<void()> run, bool ticked) {
    ui::MenuItem* item = parent->add(caption);
    item->setRadioItem(true);
    item->setChecked(ticked);
    item->OnClick = [this, item, run = std::move(run)](ui::Component*) {
        tick(item);
        if (run) run();
    };
    return item;
}

// Unticks only radio entries under the same parent, so other groups and plain entries keep their
// state. It does not run the entry's action.
void TCubeChartPage::tick(ui::MenuItem* item) {
    if (ui::MenuItem* parent = item->parentItem())
        for (ui::MenuItem* sibling : parent->items())
            if (sibling->radioItem()) sibling->setChecked(sibling == item);
}

void TCubeChartPage::setButton(ui::ToolButton* b, int image, const std::string& hint) {
    b->setImageIndex(image);
    b->setHint(hint);
}

// The actions capture this page object and read its pointers when clicked, so it must stay at one
// address for as long as the menus can be used.
TCubeChartPage::TCubeChartPage(TfrmCube& Form) : form_(Form) {
    ui::TabSheet* page = Form.TabSheet2;
    ChartToolBar = page->add<ui::ToolBar>("ChartToolBar");
    ChartToolBar->setAlign(ui::Align::Top);
    xChart = page->add<THierCubeChart>("xChart");
    xChart->setAlign(ui::Align::Client);
    Settings.SetChart(xChart);
    auto menu = [&](const char* name) { return Form.make<ui::PopupMenu>(name); };
    auto dropDown = [&](const char* name, int image, ui::PopupMenu* m) {
        ui::ToolButton* b = ChartToolBar->addButton(name, "", image);
        b->setStyle(ui::ToolButton::Style::DropDown);
        b->setDropdownMenu(m);
        return b;
    };

    DimMenu = menu("DimMenu");
    rows_ = radio(&DimMenu->items(), "Строки", [this] {
        Settings.SetUseDimension(xhcRows);
        // DimBtn is made further down; the action reads the pointer at the click, not now.
        setButton(DimBtn, 0, "По строкам");
    });
    cols_ = radio(&DimMenu->items(), "Столбцы", [this] {
        Settings.SetUseDimension(xhcColumns);
        setButton(DimBtn, 1, "По столбцам");
    }, true);
    ColorMenu = menu("ColorMenu");
    hot_ = radio(&ColorMenu->items(), kHotCaption, [this] {
        Settings.SetColorSchema(xhcHighestIsHot);
        setButton(ColorBtn, 3, kHotCaption);
    }, true);
    cold_ = radio(&ColorMenu->items(), kColdCaption, [this] {
        Settings.SetColorSchema(xhcHighestIsCold);
        setButton(ColorBtn, 2, kColdCaption);
    });
    SortMenu = menu("SortMenu");
    byGrid_ = radio(&SortMenu->items(), "Сортировать как в таблице", [this] {
        Settings.SetSortType(xhcGrid);
        setButton(SortBtn, 6, "Сортировать как в таблице");
    }, true);
    byName_ = radio(&SortMenu->items(), "Сортировать по имени", [this] {
        Settings.SetSortType(xhcName);
        setButton(SortBtn, 5, "Сортировать по имени");
    });
    byValue_ = radio(&SortMenu->items(), "Сортировать по значению", [this] {
        Settings.SetSortType(xhcValue);
        setButton(SortBtn, 4, "Сортировать по значению");
    });
    SeriesMenu = menu("SeriesMenu");
    // Menu caption, series kind, button picture and hint. PageChange finds the entry by this
    // caption, so a rename here has to be made there as well; the pie is "Пирог" in the menu and
    // "Круговая" in the hint.
    const std::tuple<const char*, TChartSeriesKind, int, const char*> kinds[] = {
        {"Гистограмма", csBar, 8, "Гистограмма"}, {"График", csLine, 10, "График"},       {"Линейчатая", csHorBar, 9, "Линейчатая"},
        {"Точечная", csPoint, 7, "Точечная"},     {"Пирог", csPie, 11, "Круговая"},       {"С областями", csArea, 12, "С областями"}};
    for (auto [caption, kind, image, hint] : kinds)
        radio(&SeriesMenu->items(), caption, [this, kind, image, hint] {
            Settings.SetDefaultSeries(kind);
            Settings.ApplySettings();
            setButton(SeriesBtn, image, hint);
        }, kind == csBar);
    for (const char* hidden : {"Кольцевая", "Лепестковая", "Поверхность", "Пузырьковая", "Биржевая"}) SeriesMenu->add(hidden)->setVisible(false);

    DimBtn = dropDown("DimBtn", 0, DimMenu);
    ColorBtn = dropDown("ColorBtn", 3, ColorMenu);
    SortBtn = dropDown("SortBtn", 4, SortMenu);
    SeriesBtn = dropDown("SeriesBtn", 8, SeriesMenu);
    ChartToolBar->addSeparator();
    ToolButton4 = ChartToolBar->addButton("ToolButton4", "", 13);
    ToolButton4->OnClick = [this](ui::Component*) {
        // Printing runs the same paint on the job's canvas. It takes its size from the control and
        // keeps the current zoom, so the paper shows the screen's layout.
        ui::printDocument("Диаграмма", [this](ui::PrintJob& job) { xChart->paint(job.canvas()); });
    };
    btnZoomIn = ChartToolBar->addButton("btnZoomIn", "", 14);
    btnZoomIn->OnClick = [this](ui::Component*) { xChart->ZoomPercent(110); };
    btnZoomOut = ChartToolBar->addButton("btnZoomOut", "", 15);
    btnZoomOut->OnClick = [this](ui::Component*) { xChart->ZoomPercent(90); };
    btnZoom = ChartToolBar->addButton("btnZoom", "", 16);
    // Zoom steps multiply: 110 and then 90 percent give 1.1 * 0.9 = 0.99, so this button, not a
    // step back, restores the whole chart.
    btnZoom->OnClick = [this](ui::Component*) { xChart->UndoZoom(); };
    ChartToolBar->addSeparator();

    popLegend = menu("popLegend");
    ui::MenuItem* place = popLegend->add("Расположение");
    // The order follows TLegendAlignment, from laLeft as 0 to laBottom as 3: PageChange compares
    // an entry's index with the enum value.
    const std::pair<const char*, TLegendAlignment> places[] = {{"Слева", laLeft}, {"Справа", laRight}, {"Сверху", laTop}, {"Снизу", laBottom}};
    for (auto [caption, a] : places) radio(place, caption, [this, a] { Settings.SetLegendAlignment(a); }, a == laRight);
    ui::MenuItem* style = popLegend->add("Стиль описания");
    const std::pair<const char*, TLegendStyle> styles[] = {{"Авто", lsAuto}, {"Значения", lsValues}, {"Названия", lsSeries}};
    for (auto [caption, st] : styles) radio(style, caption, [this, st] { Settings.SetLegendStyle(st); }, st == lsAuto);
    ui::MenuItem* texts = popLegend->add("Стиль значений");
    const std::pair<const char*, TLegendTextStyle> textStyles[] = {{"Заголовки", ltsPlain},           {"Заголовки и проценты", ltsRightPercent},
                                                                   {"Проценты и заголовки", ltsLeftPercent}, {"Значения и заголовки", ltsLeftValue},
                                                                   {"Заголовки и значения", ltsRightValue}, {"Номер по оси X", ltsXValue}};
    for (auto [caption, ts] : textStyles) radio(texts, caption, [this, ts] { Settings.SetLegendTextStyle(ts); }, ts == ltsPlain);
    btnLegend = dropDown("btnLegend", 19, popLegend);
    btnLegend->setHint("Отображать описание диаграммы");
    btnLegend->OnClick = [this](ui::Component*) { Settings.SetLegendVisible(!Settings.LegendVisible); };

    popLabel = menu("popLabel");
    ui::MenuItem* marks = popLabel->add("Стиль меток");
    const std::pair<const char*, TSeriesMarksStyle> markStyles[] = {
        {"Названия", smsLabel},          {"Названия и проценты", smsLabelPercent}, {"Названия и процент от итогов", smsLabelPercentTotal},
        {"Названия и значения", smsLabelValue}, {"Описания", smsLegend},          {"Проценты", smsPercent},
        {"Проценты и итоги", smsPercentTotal},  {"Значения", smsValue},           {"Номер по оси X", smsXValue}};
    // Not made with radio, which ticks at once: here the click has to be ignored, tick included,
    // while there are no series.
    for (auto [caption, ms] : markStyles) {
        ui::MenuItem* item = marks->add(caption);
        item->setRadioItem(true);
        item->OnClick = [this, item, ms](ui::Component*) {
            // Nothing to mark while the chart has no series.
            if (xChart->Series().empty()) return;
            tick(item);
            Settings.SetMarksVisible(true);
            Settings.SetMarksStyle(ms);
            // The two setters write into the series without a repaint, so it is asked for here.
            xChart->invalidate();
        };
    }
    ui::MenuItem* hide = marks->add("Скрыть");
    hide->setRadioItem(true);
    hide->setChecked(true);
    hide->OnClick = [this, hide](ui::Component*) {
        if (xChart->Series().empty()) return;
        tick(hide);
        Settings.SetMarksVisible(false);
        xChart->invalidate();
    };
    btnLabel = dropDown("btnLabel", 20, popLabel);
    btnLabel->setHint("Включить/Выключить метки над элементами диаграммы");
    btnLabel->OnClick = [this](ui::Component*) {
        if (xChart->Series().empty()) return;
        Settings.SetMarksVisible(!Settings.MarksVisible);
        xChart->invalidate();
    };

    popAxes = menu("popAxes");
    rotate_ = popAxes->add("Повернуть диаграмму");
    rotate_->OnClick = [this](ui::Component*) {
        Settings.SetUseDimension(Settings.UseDimension == xhcColumns ? xhcRows : xhcColumns);
        rotate_->setChecked(Settings.UseDimension == xhcColumns);
    };
    rotate_->setChecked(true);
    popAxes->items().addSeparator();
    auto axisGroup = [&](const char* caption, bool bottom) {
        ui::MenuItem* g = popAxes->add(caption);
        // The entries' actions capture this by value, since the local lambda is gone once the
        // constructor returns. Choosing a direction also shows the labels again.
        auto set = [this, bottom](bool on, int angle) {
            if (bottom) {
                Settings.SetBottomAxisLabels(on);
                Settings.SetBottomAxisLabelsAngle(angle);
            } else {
                Settings.SetLeftAxisLabels(on);
                Settings.SetLeftAxisLabelsAngle(angle);
            }
        };
        // The caption "Вертикально " ends with a space, and PageChange looks it up with that
        // space. Horizontal is 0 degrees and vertical 90 on both axes; only the order of the two
        // entries differs.
        radio(g, bottom ? "Горизонтально" : "Вертикально ", [set, bottom] { set(true, bottom ? 0 : 90); }, true);
        radio(g, bottom ? "Вертикально" : "Горизонтально", [set, bottom] { set(true, bottom ? 90 : 0); });
        ui::MenuItem* h = g->add("Скрыть");
        h->setRadioItem(true);
        h->OnClick = [this, h, bottom](ui::Component*) {
            // Ticked, the labels are hidden; chosen again, they show and no entry is ticked.
            const bool nowTicked = !h->checked();
            for (ui::MenuItem* s : h->parentItem()->items()) s->setChecked(false);
            h->setChecked(nowTicked);
            if (bottom) Settings.SetBottomAxisLabels(!nowTicked);
            else Settings.SetLeftAxisLabels(!nowTicked);
        };
    };
    axisGroup("Тексты по оси X", true);
    axisGroup("Тексты по оси Y", false);
    btnAxes = dropDown("btnAxes", 21, popAxes);
    btnAxes->setHint("Включить/Выключить оси диаграммы");
    btnAxes->OnClick = [this](ui::Component*) { Settings.SetAxesVisible(!Settings.AxesVisible); };

    btn3D = ChartToolBar->addButton("btn3D", "", 17);
    btn3D->setStyle(ui::ToolButton::Style::Check);
    btn3D->OnClick = [this](ui::Component*) {
        Settings.SetView3D(!Settings.View3D);
        btn3D->setDown(Settings.View3D);
    };
    ChartToolBar->addSeparator();

    popFilter = menu("popFilter");
    // The action sets no mode: ApplyFilterState sees this entry ticked and turns the filter off,
    // and the mode last chosen stays.
    none_ = radio(&popFilter->items(), "Нет", [this] {
        ApplyFilterState();
        ToolButtonFilter->setImageIndex(22);
    }, true);
    max_ = radio(&popFilter->items(), "Макс", [this] {
        // The mode has to be set first, because ApplyFilterState rebuilds the series with it.
        Settings.SetFilterMode(xhfMaxValuesCount);
        ApplyFilterState();
        ToolButtonFilter->setImageIndex(23);
    });
    min_ = radio(&popFilter->items(), "Мин", [this] {
        Settings.SetFilterMode(xhfMinValuesCount);
        ApplyFilterState();
        ToolButtonFilter->setImageIndex(24);
    });
    ToolButtonFilter = dropDown("ToolButtonFilter", 22, popFilter);
    EditFilter = ChartToolBar->add<ui::SpinEdit>("EditFilter");
    EditFilter->setBounds(0, 0, 50, 22);
    EditFilter->setRange(1, 100000);
    // Set before OnChange is attached, so no rebuild runs from here while the page is still being
    // made. The box is then disabled to match the ticked "Нет".
    EditFilter->setValue(24);
    EditFilter->setEnabled(false);
    EditFilter->OnChange = [this](ui::Component*) { ApplyFilterState(); };
    PopSum = menu("PopSum");
    // A template filled once: rebuildSummaryMenu copies its captions and tags into the submenus of
    // the totals.
    PopSum2 = menu("PopSum2");
    for (int i = 0; i < 12; ++i) {
        ui::MenuItem* item = PopSum2->add(kSumTemplate[i]);
        item->setTag(i);
    }
    ToolButton7 = dropDown("ToolButton7", 25, PopSum);

    btn3D->setDown(Settings.View3D);
    // The page has no picture set of its own, so its buttons say in a word
    // what they do (the hints say it in full).
    const std::pair<ui::ToolButton*, const char*> words[] = {
        {DimBtn, "Ряды"},        {ColorBtn, "Цвета"},   {SortBtn, "Порядок"},  {SeriesBtn, "Вид"},  {ToolButton4, "Печать"},
        {btnZoomIn, "+"},        {btnZoomOut, "-"},     {btnZoom, "1:1"},      {btnLegend, "Легенда"}, {btnLabel, "Метки"},
        {btnAxes, "Оси"},        {btn3D, "3D"},         {ToolButtonFilter, "Фильтр"}, {ToolButton7, "Итоги"}};
    for (auto [b, w] : words)
        if (b) b->setCaption(w);
    ChartToolBar->setShowCaptions(true);
    // Everything the settings need exists now. No grid is connected yet, so the series stay empty
    // until PageChange.
    Settings.ApplySettings();
    xChart->OnKeyDown = nullptr;
}

// Walks down from the menu's root by caption, one level per name. An empty path gives the root
// itself, and a name that is not found gives nullptr.
ui::MenuItem* TCubeChartPage::Entry(ui::PopupMenu* Menu, const std::vector<std::string>& Path) const {
    ui::MenuItem* at = &Menu->items();
    for (const auto& p : Path) {
        at = at->find(p);
        if (!at) return nullptr;
    }
    return at;
}

void TCubeChartPage::Click(ui::PopupMenu* Menu, const std::vector<std::string>& Path) {
    if (ui::MenuItem* e = Entry(Menu, Path)) e->click();
}

// Works out the filter from the tick and the number box, so the tick has to be in place before the
// call. With "Макс" chosen and 24 in the box, the 24 series with the highest totals stay; with
// "Нет" the count is still stored but has no effect.
void TCubeChartPage::ApplyFilterState() {
    const bool filtered = !none_->checked();
    Settings.SetFiltered(filtered);
    EditFilter->setEnabled(filtered);
    Settings.SetFilterItemsCount(static_cast<int>(EditFilter->value()));
    Settings.ApplySettings();
}

// Goes through clicks so that ticks, button pictures and settings change together. The reset
// chooses rows, while the page starts with columns.
void TCubeChartPage::ResetChartOptions() {
    rows_->click();
    hot_->click();
    byGrid_->click();
    Entry(SeriesMenu, {"Гистограмма"})->click();
}

// The menu is emptied and filled again from the grid's present totals, so its entries match them
// at each visit to the page.
void TCubeChartPage::rebuildSummaryMenu() {
    while (PopSum->items().count() > 0) PopSum->items().items().back()->free();
    THierCubeGrid& grid = *form_.Grid;
    auto& settings = grid.Layout().SummarySettings();
    for (int s = 0; s < settings.Count(); ++s) {
        qx::olap::TSummaryInfo& info = settings.Items(s);
        ui::MenuItem* total = PopSum->add(info.Caption());
        total->setTag(s);
        // Only the functions the total has are asked for (a calculated total has one).
        for (int j = 0; j < 12 && j < info.FunctionCount(); ++j) {
            ui::MenuItem* t = PopSum2->items().items()[static_cast<size_t>(j)];
            ui::MenuItem* item = total->add(t->caption());
            item->setTag(t->tag());
            item->setChecked(info.Functions(j).Visible);
            item->OnClick = [this, item, s, j](ui::Component*) {
                item->setChecked(!item->checked());
                auto& si = form_.Grid->Layout().SummarySettings().Items(s);
                si.Functions(j).Visible = item->checked();
                // A function just turned on needs at least one visible sub-function; if it has
                // none, the first is switched on.
                if (item->checked() && !si.Functions(j).AnySubFunctionVisible()) si.Functions(j).SubFunctions(0).Visible = true;
                // The grid has to take up the new layout first, because ApplySettings reads its
                // slots to make the series.
                form_.Grid->LayoutChanged();
                ui::app().processMessages();
                Settings.ApplySettings();
            };
        }
    }
}

void TCubeChartPage::PageChange() {
    if (form_.PageControl1->activePage() != form_.TabSheet2) {
        // While another page is in front the chart holds neither grid nor series.
        xChart->SetGrid(nullptr);
        return;
    }
    xChart->SetGrid(form_.Grid);
    // Above 100 series the filter is switched on without being asked for. tick does not run the
    // entry's action, so the picture and the filter are set here. Of 150 series, with 24 in the
    // box, 24 remain.
    if (xChart->Series().size() > 100) {
        tick(max_);
        ToolButtonFilter->setImageIndex(23);
        ApplyFilterState();
    }
    (Settings.UseDimension == xhcColumns ? cols_ : rows_)->click();
    (Settings.ColorSchema == xhcHighestIsCold ? cold_ : hot_)->click();
    (Settings.SortType == xhcGrid ? byGrid_ : Settings.SortType == xhcValue ? byValue_ : byName_)->click();
    // These must repeat the captions given in the constructor, since Entry returns nullptr for an
    // unknown one and its result is used at once.
    const char* kind = Settings.DefaultSeries == csLine     ? "График"
                       : Settings.DefaultSeries == csHorBar ? "Линейчатая"
                       : Settings.DefaultSeries == csArea   ? "С областями"
                       : Settings.DefaultSeries == csPoint  ? "Точечная"
                       : Settings.DefaultSeries == csPie    ? "Пирог"
                                                            : "Гистограмма";
    // A click on the current kind leaves the setting as it is but brings tick, picture and hint
    // into line, at the price of one more rebuild.
    Entry(SeriesMenu, {kind})->click();
    // The ticks follow the settings.
    ui::MenuItem* place = Entry(popLegend, {"Расположение"});
    for (int i = 0; i < place->count(); ++i) place->items()[static_cast<size_t>(i)]->setChecked(i == static_cast<int>(Settings.LegendAlignment));
    Entry(popLegend, {"Стиль описания", "Авто"})->setChecked(Settings.LegendStyle == lsAuto);
    Entry(popLegend, {"Стиль описания", "Значения"})->setChecked(Settings.LegendStyle == lsValues);
    Entry(popLegend, {"Стиль описания", "Названия"})->setChecked(Settings.LegendStyle == lsSeries);
    Entry(popLabel, {"Стиль меток", "Скрыть"})->setChecked(!Settings.MarksVisible);
    rotate_->setChecked(Settings.UseDimension == xhcColumns);
    // The entries are set one by one and not through tick, so "Скрыть" can be ticked beside a
    // direction.
    Entry(popAxes, {"Тексты по оси X", "Горизонтально"})->setChecked(Settings.BottomAxisLabelsAngle == 0);
    Entry(popAxes, {"Тексты по оси X", "Вертикально"})->setChecked(Settings.BottomAxisLabelsAngle == 90);
    Entry(popAxes, {"Тексты по оси X", "Скрыть"})->setChecked(!Settings.BottomAxisLabels);
    Entry(popAxes, {"Тексты по оси Y", "Вертикально "})->setChecked(Settings.LeftAxisLabelsAngle == 90);
    Entry(popAxes, {"Тексты по оси Y", "Горизонтально"})->setChecked(Settings.LeftAxisLabelsAngle == 0);
    Entry(popAxes, {"Тексты по оси Y", "Скрыть"})->setChecked(!Settings.LeftAxisLabels);
    rebuildSummaryMenu();
    Settings.ApplySettings();
    tick(Entry(popLabel, {"Стиль меток", "Названия"}));
}
