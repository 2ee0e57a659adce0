/*
 * Keeps a list of watch expressions with their last values and shows them in a list box. The
 * commands change rows_ first, have evaluateRow fill in values where needed, and let showRows
 * rebuild the box, so a row's index in the box equals its index in rows_. The tool bar and the
 * popup menu run the same command methods. The values are texts from the last evaluation; they
 * change only on an insert, an edit or a refresh.
 */
#include "script/editor/ScriptWatches.h"

#include "core/script/Script.h"
#include "platform/ui/DisplayControls.h"
#include "script/editor/AddWatches.h"
#include "ui/base/csCommonBitmap.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

using namespace qx::ui;

std::string WatchValueText(qx::script::Script* Interpreter, const std::string& Expression) {
    try {
        // A missing interpreter takes the same way out as a failed evaluation, so the row shows
        // the same text for both.
        if (!Interpreter) throw std::runtime_error("no interpreter");
        return Interpreter->evaluate(Expression).toString();
    } catch (const std::exception&) {
        // Whatever the engine cannot evaluate (an unknown name, a script
        // that stands nowhere) has no value to show; the other rows go on.
        return "Значение не определено";
    }
}

TfrmScriptWatches::TfrmScriptWatches(Component* owner, std::function<qx::script::Script*()> Interpreter)
    : Form(owner), interpreter_(std::move(Interpreter)) {
    setName("frmScriptWatches");
    setCaption("Контрольные значения");
    setBorderStyle(BorderStyle::SizeToolWin);
    setBounds(0, 0, 360, 240);

    pmWatch = make<PopupMenu>("pmWatch");
    pmWatch->setImages(CommonImages);
    tbWatch = add<ToolBar>("tbWatch");
    tbWatch->setAlign(Align::Top);
    tbWatch->setShowCaptions(true);
    tbWatch->setImages(CommonImages);
    struct Command {
        const char* name;
        const char* caption;
        ShortCut key;
        void (TfrmScriptWatches::*run)();
    };
    for (const Command& c : {Command{"actInsert", "Добавить", makeShortCut(vk::Insert, shift::None), &TfrmScriptWatches::actInsertExecute},
                             Command{"actEdit", "Изменить", makeShortCut(vk::F4, shift::None), &TfrmScriptWatches::actEditExecute},
                             Command{"actRefresh", "Обновить", makeShortCut(vk::F11, shift::None), &TfrmScriptWatches::actRefreshExecute},
                             Command{"actDelete", "Удалить", makeShortCut(vk::Delete, shift::None), &TfrmScriptWatches::actDeleteExecute}}) {
        // The member pointer is copied into the lambda, because c belongs to the loop and is gone
        // when the command runs. Menu item and button share this one lambda.
        auto run = [this, fn = c.run](Component*) {
            (this->*fn)();
            // The entry dialog may have covered it: the window comes back up.
            if (visible()) show();
        };
        pmWatch->add(c.caption, c.key, run);
        // Skips the three letters "act": "actInsert" gives a button named "btnInsert".
        ToolButton* b = tbWatch->addButton(std::string("btn") + (c.name + 3), c.caption);
        b->OnClick = run;
    }

    sbHints = add<StatusBar>("sbHints");
    sbHints->setAlign(Align::Bottom);
    for (const char* hint : {"Ins-Добавить", "F4-Изменить", "F11-Обновить", "Del-Удалить"}) sbHints->addPanel(hint, 85);

    pnlTitles = add<Panel>("pnlTitles");
    pnlTitles->setAlign(Align::Top);
    pnlTitles->setHeight(18);
    auto* name = pnlTitles->add<Label>("lblWatchName");
    name->setCaption("Выражение");
    name->setBounds(4, 2, 170, 14);
    auto* value = pnlTitles->add<Label>("lblValue");
    value->setCaption("Значение");
    value->setBounds(180, 2, 170, 14);

    leWatch = add<ListBox>("leWatch");
    leWatch->setAlign(Align::Client);
    leWatch->setPopupMenu(pmWatch);
    leWatch->OnDblClick = [this](Component*) {
        actEditExecute();
        show();
    };
    created();
}

void TfrmScriptWatches::doShow() {
    Form::doShow();
    actRefreshExecute();
    setActiveControl(leWatch);
}

bool TfrmScriptWatches::askExpression(const std::string& Caption, std::string& Expression) {
    TfrmAddWatch dialog(this);
    dialog.created();
    dialog.setCaption(Caption);
    dialog.edtwatch->setText(Expression);
    if (dialog.showModal() != mr::Ok) return false;
    // Written only after Ok, so a cancelled dialog leaves the caller's text, and with it the row,
    // untouched.
    Expression = dialog.edtwatch->text();
    return true;
}

void TfrmScriptWatches::actInsertExecute() {
    std::string expression;
    if (!askExpression("Добавление", expression)) return;
    // The row must be in the list before evaluateRow is called, which finds rows by their
    // expression.
    rows_.emplace_back(expression, std::string());
    evaluateRow(expression);
    showRows();
    leWatch->setItemIndex(int(rows_.size()) - 1);
}

void TfrmScriptWatches::actEditExecute() {
    const int i = leWatch->itemIndex();
    // Without a current row the index is negative and the command does nothing.
    if (i < 0 || i >= int(rows_.size())) return;
    std::string expression = rows_[size_t(i)].first;
    if (!askExpression("Редактирование", expression)) return;
    rows_[size_t(i)].first = expression;
    evaluateRow(expression);
    showRows();
    leWatch->setItemIndex(i);
}

void TfrmScriptWatches::actRefreshExecute() {
    if (rows_.empty()) return;
    // A row with an empty expression keeps the value it has. evaluateRow gets a reference into
    // rows_ here, which holds because it writes only the values.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].first.empty()) evaluateRow(rows_[i].first);
    showRows();
}

void TfrmScriptWatches::actDeleteExecute() {
    const int i = leWatch->itemIndex();
    if (i < 0 || i >= int(rows_.size())) return;
    rows_.erase(rows_.begin() + i);
    showRows();
    // The next row moves into the deleted one's place and becomes current. Deleting index 2 of
    // three rows gives min(2, 1) = 1; deleting the only row gives -1, no selection.
    leWatch->setItemIndex(std::min(i, int(rows_.size()) - 1));
}

// Rows are addressed by their expression: every row with it gets the value.
void TfrmScriptWatches::evaluateRow(const std::string& Expression) {
    const std::string value = WatchValueText(interpreter_ ? interpreter_() : nullptr, Expression);
    for (auto& row : rows_)
        if (row.first == Expression) row.second = value;
}

void TfrmScriptWatches::showRows() {
    // Read before setItems replaces the items it refers to. After the last row is deleted the old
    // index no longer fits and is not put back; the commands that want another row set it
    // afterwards.
    const int index = leWatch->itemIndex();
    std::vector<std::string> items;
    items.reserve(rows_.size());
    for (const auto& [expression, value] : rows_) items.push_back(expression + "=" + value);
    leWatch->setItems(std::move(items));
    if (index < int(rows_.size())) leWatch->setItemIndex(index);
}
