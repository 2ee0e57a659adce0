#include "ui/base/csPanelEditMemo.h"

#include "core/data/StrProc.h"
#include "core/data/csBDEQuery.h"
#include "core/data/csDialog.h"
#include "core/data/csTable.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxQuery.h"
#include "platform/db/LocalDatabase.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/LoadLocalUserProfile.h"
#include "ui/base/WindowHelpers.h"
#include "ui/base/csCommonBitmap.h"
#include "ui/base/csFileDialog.h"

#include <filesystem>
#include <fstream>

using namespace qx::ui;

namespace {

constexpr const char* kTextFilter = "Текстовый файл (*.TXT)|*.TXT";

std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

} // namespace

std::string MemoTextFileName(std::string_view Name) {
    std::string name(Name);
    if (UpperCaseRus(name).find(".TXT") == std::string::npos) name += ".txt";
    return name;
}

TcsPanelEditMemo::TcsPanelEditMemo(Component* owner) : Panel(owner) { setCaption(""); }

TcsPanelEditMemo::~TcsPanelEditMemo() { freeComponents(); }

void TcsPanelEditMemo::CreateControls() {
    if (NoteMode) {
        NoteButton = add<Button>("btnNote");
        NoteButton->setBounds(ScaleToScreen(5), ScaleToScreen(5), ScaleToScreen(120), 25);
        NoteButton->setCaption("Примечание");
        NoteButton->OnClick = [this](Component* s) { NoteButtonClick(s); };
        NoteLabel = add<Label>("lblNote");
        NoteLabel->setAutoSize(false);
        NoteLabel->setWordWrap(true);
        NoteLabel->setTransparent(true);
        NoteLabel->setCaption("");
        NoteLabel->setBounds(ScaleToScreen(140), ScaleToScreen(5), 10, 10);
        OnResize = [this](Component*) { layoutNote(); };
        layoutNote();
        return;
    }
    if (IsPicture) {
        if (Viewer) Viewer->free();
        Viewer = add<TcsFrameImageViewer>("Viewer");
        Viewer->setAlign(Align::Client);
        Viewer->OnPrintImage = [this](Component* s) {
            if (OnPrint) OnPrint(s);
        };
        Viewer->OnRunScript = [this](Component* s) {
            if (OnRunScript) OnRunScript(Viewer, int(s ? s->tag() : 0));
        };
        return;
    }
    BarDock = add<ToolBar>("dxBarDockControl1");
    BarDock->setAlign(Align::Top);
    LoadCommonBitmaps();
    BarDock->setImages(CommonImages);
    btnSave = BarDock->addButton("", "", CommonImageIndex::DBT_SAVE);
    btnSave->setHint("Сохранить в файл");
    btnLoad = BarDock->addButton("", "", CommonImageIndex::DBT_OPEN);
    btnLoad->setHint("Загрузить из файла");
    btnPrint = BarDock->addButton("", "", CommonImageIndex::DBT_PRINT);
    btnPrint->setHint("Печать");
    btnWordWrap = BarDock->addButton("", "", CommonImageIndex::DBT_WORDWRAP);
    btnWordWrap->setHint("Переносить по словам");
    btnWordWrap->setStyle(ToolButton::Style::Check);
    cbFontName = BarDock->add<ComboBox>();
    cbFontName->setWidth(180);
    cbFontName->setHint("Шрифт");
    seFontSize = BarDock->add<SpinEdit>();
    seFontSize->setWidth(60);
    seFontSize->setHint("Размер Шрифта");
    seFontSize->setRange(1, 72);

    Memo = add<qx::ui::Memo>("Memo");
    Memo->setAlign(Align::Client);
    Memo->setWordWrap(false);
    Font f = Memo->font();
    if (!MemoFontName.empty()) f.name = MemoFontName;
    if (MemoFontSize > 0) f.size = MemoFontSize;
    Memo->setFont(f);
    cbFontName->setText(f.name);
    seFontSize->setValue(f.size);
    Memo->OnExit = [this](Component*) { Values = Memo->lines(); };

    btnSave->OnClick = [this](Component* s) { SaveClick(s); };
    btnLoad->OnClick = [this](Component* s) { LoadClick(s); };
    btnPrint->OnClick = [this](Component* s) {
        if (OnPrint) OnPrint(s);
    };
    btnWordWrap->OnClick = [this](Component* s) { WordWrapClick(s); };
    cbFontName->OnChange = [this](Component*) { SetMemoFont(cbFontName->text(), int(seFontSize->value())); };
    seFontSize->OnChange = [this](Component*) { SetMemoFont(cbFontName->text(), int(seFontSize->value())); };
}

void TcsPanelEditMemo::layoutNote() {
    if (!NoteLabel) return;
    NoteLabel->setBounds(NoteLabel->left(), NoteLabel->top(), std::max(0, width() - NoteLabel->left() - 15),
                         std::max(0, height() - 4));
}

bool TcsPanelEditMemo::statementIsSelect() const {
    if (dynamic_cast<const TcsTable*>(DataSet)) return true;
    std::string sql;
    if (auto* q = dynamic_cast<const TqxQuery*>(DataSet)) sql = q->SqlText();
    else if (auto* v = dynamic_cast<const TcsViewQuery*>(DataSet)) sql = v->SQLText();
    else if (auto* b = dynamic_cast<const TcsBDEQuery*>(DataSet)) sql = b->SqlText();
    else return false;
    return UpperCaseRus(Trim(sql).substr(0, 6)) == "SELECT";
}

void TcsPanelEditMemo::LoadData() {
    if (!DataSet || FieldPrim.empty() || !statementIsSelect()) return;
    const bool picture = IsPicture;
    if (!picture) {
        qx::db::Field* f = IsVirtual ? nullptr : DataSet->findField(FieldPrim);
        Values = f ? textLines(f->asBlob()) : std::vector<std::string>{};
        if (NoteMode) {
            if (NoteLabel) NoteLabel->setCaption(joined(Values));
        } else if (Memo) {
            Memo->setLines(Values);
        }
        return;
    }
    if (NoteMode || !Viewer) return;
    if (!LinkedFile) {
        qx::db::Field* f = IsVirtual ? nullptr : DataSet->findField(FieldPrim);
        Viewer->LoadFromStream(f ? f->asBlob() : std::string());
        return;
    }
    if (!IsVirtual)
        if (qx::db::Field* f = DataSet->findField(FieldPrim)) {
            Viewer->SetFileName(f->text());
            Viewer->KeepFileName = true;
        }
    if (!Viewer->FileName().empty()) Viewer->LoadFromFile(Viewer->FileName());
}

void TcsPanelEditMemo::SetReadOnly(bool Value) {
    if (Value == readOnly_) return;
    readOnly_ = Value;
    if (NoteButton) NoteButton->setEnabled(!Value);
    if (btnLoad) btnLoad->setEnabled(!Value);
    if (Memo) Memo->setReadOnly(Value);
    if (Viewer) Viewer->SetReadOnly(Value);
}

void TcsPanelEditMemo::SetFocus() {
    if (NoteButton && NoteButton->canFocus()) NoteButton->setFocus();
    else if (Memo && Memo->canFocus()) Memo->setFocus();
}

bool TcsPanelEditMemo::SaveToFile(const std::string& Name) {
    const std::string name = MemoTextFileName(Name);
    if (std::filesystem::exists(name) && ShowQuest("Перезаписать " + name) != 1) return false;
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    for (const std::string& line : Memo ? Memo->lines() : Values) out << line << "\r\n";
    return bool(out);
}

bool TcsPanelEditMemo::LoadFromFile(const std::string& Name) {
    if (readOnly_ || !std::filesystem::exists(Name)) return false;
    std::ifstream in(Name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Values = textLines(text);
    if (Memo) Memo->setLines(Values);
    return true;
}

void TcsPanelEditMemo::SaveClick(Component*) {
    TcsSaveDialog dlg;
    dlg.Filter = kTextFilter;
    if (dlg.Execute()) SaveToFile(dlg.FileName);
}

void TcsPanelEditMemo::LoadClick(Component*) {
    TcsOpenDialog dlg;
    dlg.Filter = kTextFilter;
    if (dlg.Execute()) LoadFromFile(dlg.FileName);
}

void TcsPanelEditMemo::WordWrapClick(Component*) {
    wordWrap_ = !wordWrap_;
    if (btnWordWrap) btnWordWrap->setDown(wordWrap_);
    if (Memo) Memo->setWordWrap(wordWrap_);
}

void TcsPanelEditMemo::SetMemoFont(const std::string& Name, int Size) {
    if (!Memo) return;
    Font f = Memo->font();
    if (!Name.empty()) f.name = Name;
    if (Size > 0) f.size = Size;
    Memo->setFont(f);
    // The look profile keeps it for every memo panel opened later.
    MemoFontName = f.name;
    MemoFontSize = f.size;
}

void TcsPanelEditMemo::NoteButtonClick(Component*) {
    if (IsPicture) {
        // A note-shaped picture field has no viewer: the picture is not shown here.
        return;
    }
    std::vector<std::string> lines = Values;
    if (EditInfoMemo(lines, NoteButton ? NoteButton->caption() : std::string()) == 1) {
        Values = lines;
        if (NoteLabel) NoteLabel->setCaption(joined(Values));
    }
}

void TcsPanelEditMemo::keyDown(KeyCode& key, ShiftState shift) {
    if (IsPicture && Viewer) Viewer->ViewerKeyDown(key, shift);
    if (key) Panel::keyDown(key, shift);
}

void TcsPanelEditMemo::keyUp(KeyCode& key, ShiftState shift) {
    if (IsPicture && Viewer) Viewer->ViewerKeyUp(key, shift);
    if (key) Panel::keyUp(key, shift);
}
