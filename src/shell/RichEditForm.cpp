#include "shell/RichEditForm.h"

#include "core/data/csDialog.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "ui/base/csFileDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace ui = qx::ui;

const char* const TfrmRichEdit::FileFilter = "RTF файл (*.RTF)|*.RTF|Текстовый файл (*.TXT)|*.TXT";

namespace {

int rounded(double v) { return int(std::lround(v)); }

// The names offered in the font box besides the fonts the text uses.
const std::vector<std::string> CommonFontNames{"Arial",           "Courier New", "DejaVu Sans", "DejaVu Serif",
                                               "DejaVu Sans Mono", "Tahoma",      "Times New Roman", "Verdana"};

std::string programFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

} // namespace

const std::vector<int>& TfrmRichEdit::FontSizes() {
    static const std::vector<int> sizes{5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
    return sizes;
}

TfrmRichEdit::TfrmRichEdit(ui::Component* owner) : TFormKart(owner) {
    setCaption("Редактирование текста");
    setBounds(0, 0, 640, 460);
    setPosition(ui::FormPosition::ScreenCenter);

    ToolBar1 = add<ui::ToolBar>("ToolBar1");
    ToolBar1->setAlign(ui::Align::Top);
    ToolBar1->setHeight(28);
    auto button = [&](const char* name, const char* hint, ui::ToolButton::Style style = ui::ToolButton::Style::Button) {
        ui::ToolButton* b = ToolBar1->addButton(name, hint);
        b->setHint(hint);
        b->setShowHint(true);
        b->setStyle(style);
        return b;
    };
    OpenButton = button("OpenButton", "Открыть файл");
    SaveButton = button("SaveButton", "Сохранить в файле");
    ToolBar1->addSeparator();
    UndoButton = button("UndoButton", "Отменить");
    ToolBar1->addSeparator();
    FontName = ToolBar1->add<ui::ComboBox>("FontName");
    FontName->setWidth(150);
    FontName->setHint("Шрифт");
    FontSize = ToolBar1->add<ui::ComboBox>("FontSize");
    FontSize->setWidth(48);
    std::vector<std::string> sizes;
    for (int s : FontSizes()) sizes.push_back(std::to_string(s));
    FontSize->setItems(sizes);
    FontButton = button("FontButton", "Шрифт");
    ToolBar1->addSeparator();
    BoldButton = button("BoldButton", "Утолщение", ui::ToolButton::Style::Check);
    ItalicButton = button("ItalicButton", "Наклон", ui::ToolButton::Style::Check);
    UnderlineButton = button("UnderlineButton", "Подчеркивание", ui::ToolButton::Style::Check);
    ToolBar1->addSeparator();
    LeftAlign = button("LeftAlign", "Выравнивание влево", ui::ToolButton::Style::Check);
    CenterAlign = button("CenterAlign", "Выравнивание по центру", ui::ToolButton::Style::Check);
    RightAlign = button("RightAlign", "Выравнивание вправо", ui::ToolButton::Style::Check);
    ToolBar1->addSeparator();
    BulletsButton = button("BulletsButton", "Список", ui::ToolButton::Style::Check);
    ToolBar1->addSeparator();
    OkButton1 = button("OkButton1", "Выход с сохранением");
    CancelButton1 = button("CancelButton1", "Отмена");

    Ruler = add<ui::Panel>("Ruler");
    Ruler->setAlign(ui::Align::Top);
    Ruler->setHeight(26);
    Ruler->setBevelOuter(ui::Bevel::None);
    Ruler->setAlignment(ui::Alignment::Left);
    std::string rulerText;
    for (int i = 0; i < 100; ++i) rulerText += "\t|";
    Ruler->setCaption(rulerText);
    auto marker = [&](const char* name, const char* glyph) {
        ui::Label* l = Ruler->add<ui::Label>(name);
        l->setCaption(glyph);
        l->setBounds(0, 12, 10, 12);
        l->setCursor(ui::cursor::SizeWE);
        l->OnMouseDown = [this, l](ui::Component*, ui::MouseButton b, ui::ShiftState, int x, int) {
            if (b != ui::MouseButton::Left) return;
            dragged_ = l;
            dragOffset_ = x;
            l->setCapture();
        };
        l->OnMouseMove = [this, l](ui::Component*, ui::ShiftState, int x, int) {
            if (dragged_ == l) l->setLeft(std::clamp(l->left() + x - dragOffset_, 0, std::max(0, Ruler->width() - l->width())));
        };
        l->OnMouseUp = [this, l](ui::Component*, ui::MouseButton, ui::ShiftState, int, int) {
            if (dragged_ != l) return;
            dragged_ = nullptr;
            l->releaseCapture();
            MarkerDropped(l);
        };
        return l;
    };
    FirstInd = marker("FirstInd", "▼");
    FirstInd->setTop(2);
    LeftInd = marker("LeftInd", "▲");
    RightInd = marker("RightInd", "▲");

    Editor = add<ui::RichEdit>("Editor");
    Editor->setAlign(ui::Align::Client);
    Editor->setColor(ui::color::Window);
    Editor->OnSelectionChange = [this](ui::Component*) { SelectionChange(); };
    Editor->OnChange = [this](ui::Component*) { SelectionChange(); };
    Editor->OnKeyUp = [this](ui::Component*, ui::KeyCode&, ui::ShiftState) { SelectionChange(); };
    Editor->OnMouseUp = [this](ui::Component*, ui::MouseButton, ui::ShiftState, int, int) { SelectionChange(); };

    OpenButton->OnClick = [this](ui::Component*) { FileOpen(); };
    SaveButton->OnClick = [this](ui::Component*) { FileSave(); };
    UndoButton->OnClick = [this](ui::Component*) { Editor->undo(); };
    auto style = [this](ui::ToolButton* b, bool ui::Font::*field) {
        b->OnClick = [this, b, field](ui::Component*) {
            if (updating_) return;
            bool on = !(Editor->selAttributes().*field);
            Editor->changeSelAttributes([&](ui::Font& f) { f.*field = on; });
            b->setDown(on);
            SelectionChange();
        };
    };
    style(BoldButton, &ui::Font::bold);
    style(ItalicButton, &ui::Font::italic);
    style(UnderlineButton, &ui::Font::underline);
    LeftAlign->OnClick = [this](ui::Component*) { SetAlignment(ui::Alignment::Left); };
    CenterAlign->OnClick = [this](ui::Component*) { SetAlignment(ui::Alignment::Center); };
    RightAlign->OnClick = [this](ui::Component*) { SetAlignment(ui::Alignment::Right); };
    BulletsButton->OnClick = [this](ui::Component*) {
        if (updating_) return;
        bool on = !Editor->paragraph().bullet;
        Editor->changeParagraph([on](ui::ParaFormat& p) { p.bullet = on; });
        SelectionChange();
    };
    FontButton->OnClick = [this](ui::Component*) { ChooseFont(); };
    FontName->OnChange = [this](ui::Component*) {
        if (updating_ || FontName->text().empty()) return;
        std::string name = FontName->text();
        Editor->changeSelAttributes([&](ui::Font& f) { f.name = name; });
    };
    FontSize->OnChange = [this](ui::Component*) {
        if (updating_) return;
        int size = std::atoi(FontSize->text().c_str());
        if (size > 0) Editor->changeSelAttributes([&](ui::Font& f) { f.size = size; });
    };
    OkButton1->OnClick = [this](ui::Component*) { setModalResult(ui::mr::Ok); };
    CancelButton1->OnClick = [this](ui::Component*) { setModalResult(ui::mr::Cancel); };

    SetShowHintBar(false);
    setActiveControl(Editor);
    SelectionChange();
}

void TfrmRichEdit::SelectionChange() {
    if (updating_) return;
    updating_ = true;
    ui::Font f = Editor->selAttributes();
    ui::ParaFormat p = Editor->paragraph();
    BoldButton->setDown(f.bold);
    ItalicButton->setDown(f.italic);
    UnderlineButton->setDown(f.underline);
    LeftAlign->setDown(p.alignment == ui::Alignment::Left);
    CenterAlign->setDown(p.alignment == ui::Alignment::Center);
    RightAlign->setDown(p.alignment == ui::Alignment::Right);
    BulletsButton->setDown(p.bullet);
    std::vector<std::string> names = CommonFontNames;
    if (std::find(names.begin(), names.end(), f.name) == names.end()) names.insert(names.begin(), f.name);
    if (FontName->items() != names) FontName->setItems(names);
    FontName->setText(f.name);
    FontSize->setText(std::to_string(f.size));
    UndoButton->setEnabled(Editor->canUndo());
    SetupRuler();
    updating_ = false;
}

void TfrmRichEdit::SetAlignment(ui::Alignment a) {
    if (updating_) return;
    Editor->changeParagraph([a](ui::ParaFormat& p) { p.alignment = a; });
    SelectionChange();
}

void TfrmRichEdit::ChooseFont() {
    ui::FontDialog dlg;
    dlg.font = Editor->selAttributes();
    if (!dlg.execute()) return;
    ui::Font chosen = dlg.font;
    Editor->changeSelAttributes([&](ui::Font& f) { f = chosen; });
    SelectionChange();
}

void TfrmRichEdit::FileOpen() {
    TcsOpenDialog dlg;
    dlg.Filter = FileFilter;
    dlg.FilterIndex = 1;
    dlg.InitialDir = programFolder();
    if (!dlg.Execute()) return;
    Editor->loadFromFile(dlg.FileName);
    Editor->setModified(true);
    SelectionChange();
}

void TfrmRichEdit::FileSave() {
    TcsSaveDialog dlg;
    dlg.Filter = FileFilter;
    dlg.FilterIndex = 1;
    dlg.InitialDir = programFolder();
    if (!dlg.Execute()) return;
    // A text file gets the bare text; anything else the formatted one.
    std::string ext = std::filesystem::path(dlg.FileName).extension().string();
    bool text = ext.size() == 4 && (ext == ".txt" || ext == ".TXT" || ext == ".Txt");
    bool was = Editor->plainText();
    Editor->setPlainText(text || (ext.empty() && dlg.FilterIndex == 2));
    try {
        Editor->saveToFile(dlg.FileName);
    } catch (...) {
        Editor->setPlainText(was);
        throw;
    }
    Editor->setPlainText(was);
}

TfrmRichEdit::RulerPositions TfrmRichEdit::MarkerPositions(const ui::ParaFormat& p, int rulerWidth) {
    RulerPositions r;
    r.first = rounded(p.firstIndent * 4.0 / 3.0) + 2;
    r.left = rounded((p.leftIndent + p.firstIndent) * 4.0 / 3.0) + 2;
    r.right = rulerWidth - rounded((p.rightIndent + 6) * 4.0 / 3.0) - 6;
    return r;
}

int TfrmRichEdit::FirstIndentFrom(int markerLeft, int markerWidth) {
    int P = markerLeft + rounded(markerWidth / 2.0);
    return rounded((P - 6) * 3.0 / 4.0);
}

int TfrmRichEdit::LeftIndentFrom(int markerLeft, int markerWidth, int firstIndent) {
    int P = markerLeft + rounded(markerWidth / 2.0);
    return rounded((P - 6) * 3.0 / 4.0) - firstIndent;
}

int TfrmRichEdit::RightIndentFrom(int markerLeft, int markerWidth, int rulerWidth) {
    return rounded((rulerWidth + rounded(markerWidth / 2.0) - markerLeft - 2) * 3.0 / 4.0) - 12;
}

void TfrmRichEdit::SetupRuler() {
    RulerPositions r = MarkerPositions(Editor->paragraph(), Ruler->width());
    FirstInd->setLeft(r.first);
    LeftInd->setLeft(r.left);
    RightInd->setLeft(r.right);
}

void TfrmRichEdit::MarkerDropped(ui::Label* Marker) {
    ui::ParaFormat p = Editor->paragraph();
    if (Marker == FirstInd) {
        int first = FirstIndentFrom(FirstInd->left(), FirstInd->width());
        Editor->changeParagraph([&](ui::ParaFormat& x) { x.firstIndent = first; });
    } else if (Marker == LeftInd) {
        int left = LeftIndentFrom(LeftInd->left(), LeftInd->width(), p.firstIndent);
        Editor->changeParagraph([&](ui::ParaFormat& x) { x.leftIndent = left; });
    } else if (Marker == RightInd) {
        int right = RightIndentFrom(RightInd->left(), RightInd->width(), Ruler->width());
        Editor->changeParagraph([&](ui::ParaFormat& x) { x.rightIndent = right; });
    }
    SelectionChange();
}
