#pragma once

#include "masterdata/ui/TfrmBaseBaseInfoLeftManager.h"

#include <QList>

class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

// The goods page: the goods list with the class tree tvClass on its left. Choosing a class lists the
// goods of that class and of every class below it; the root lists all. The tree's context menu keeps
// the classes; BitBtn1 recomputes the mnemonic codes of the goods shown.
class TfrmZlSp : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlSp(const PageContext& context, QWidget* parent = nullptr);

    // The class of the node and every class below it, depth first; empty for the root or no node.
    static QList<int> classAndDescendants(const QTreeWidgetItem* item);

    // Lists the goods of the current class of the tree.
    void classChanged();
    // The tree menu's commands.
    void N20Click();
    void N16Click();
    void N18Click();
    void N19Click();
    void N17Click();
    // "生成拼音简码": recomputes the mnemonic code of every article the list shows.
    void BitBtn1Click();

    QSplitter* splitter = nullptr;
    QTreeWidget* tvClass = nullptr;
    QMenu* pmClass = nullptr;
    QAction* N20 = nullptr;
    QAction* N16 = nullptr;
    QAction* N18 = nullptr;
    QAction* N19 = nullptr;
    QAction* N17 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    // The first load goes through the tree.
    void LoadData() override;

private:
    void reloadTree();
};

}  // namespace zv
