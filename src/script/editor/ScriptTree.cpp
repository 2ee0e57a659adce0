/*
 * A window with one tree view over its client area; Bind hands the tree and the item list to the
 * debugger to fill, then opens the roots and their children.
 */
#include "script/editor/ScriptTree.h"

using namespace qx::ui;

TfrmScriptTree::TfrmScriptTree(Component* owner) : Form(owner) {
    setName("frmScriptTree");
    setCaption("Дерево скрипта");
    setBorderStyle(BorderStyle::SizeToolWin);
    setBounds(0, 0, 320, 480);
    fsTree = add<TreeView>("fsTree");
    fsTree->setAlign(Align::Client);
    created();
}

void TfrmScriptTree::Bind(TfrmDebugger& Debugger) {
    Debugger.FillScriptTree(*fsTree, items_);
    // Two levels open: the groups and what lies directly in them.
    for (int i = 0; i < fsTree->rootCount(); ++i) {
        TreeNode* root = fsTree->root(i);
        root->expand();
        for (int j = 0; j < root->count(); ++j) root->child(j)->expand();
    }
}
