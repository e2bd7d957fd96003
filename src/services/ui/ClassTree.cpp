/*
 * Shows a class table as a QTreeWidget and edits it through classtable. LoadClassTree rebuilds the
 * tree under an artificial root whose key is 0, and each node stores its TNoteRecord under
 * Qt::UserRole. The add, rename and delete functions read the current node and map the root to
 * parent key 0. They then ask for input through the prompter, call classtable, and turn its
 * Outcome or exception into a message. None of them reloads the tree, so each works from the class
 * key stored when the tree was last loaded.
 */
#include "services/ui/ClassTree.h"

#include "services/ClassTable.h"
#include "services/Db.h"
#include "services/Prompter.h"

#include <QHash>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <exception>

namespace zv {

namespace {

const QString kRootText = QStringLiteral("所有类别");

QTreeWidgetItem* makeNode(const TNoteRecord& note) {
    auto* item = new QTreeWidgetItem(QStringList{note.ClassName});
    // Stored as a QVariant, which needs the Q_DECLARE_METATYPE in the header; noteOf reads it
    // back.
    item->setData(0, Qt::UserRole, QVariant::fromValue(note));
    return item;
}

// The root is the only top-level node.
bool isRoot(const QTreeWidgetItem* item) {
    return item->parent() == nullptr;
}

// The current node, or nullptr after the refusal for no usable selection has been shown.
QTreeWidgetItem* selectedNode(QTreeWidget* tree, const QString& refusal) {
    QTreeWidgetItem* item = tree->currentItem();
    // A node with empty text is refused like no node at all.
    if (!item || item->text(0).isEmpty()) {
        prompter().ShowNotice(refusal, kCaptionInfo);
        return nullptr;
    }
    return item;
}

// Another workstation may have changed the table since this one loaded its tree.
const QString kClassGone = QStringLiteral("该分类已被其他用户删除，请刷新后重试。");

void insertClass(Db& db, const QString& table, int parentId) {
    const std::optional<QString> answer = prompter().InputBox(
        QStringLiteral("增加分类"), QStringLiteral("请输入该分类下的不同名称分类："), QString());
    // A cancelled input box returns no value, and nothing is written.
    if (!answer) return;
    classtable::Outcome outcome;
    try {
        outcome = classtable::add(db, table, parentId, *answer);
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("保存失败：") + errorText(e), kCaptionError);
        return;
    }
    // Done and any other outcome show no message here; only a deleted parent is reported.
    if (outcome == classtable::Outcome::ParentGone)
        prompter().ShowWarning(QStringLiteral("增加失败：上级分类已被其他用户删除，请刷新后重试。"),
                               kCaptionWarning);
}

// Suspends repainting of a widget for the lifetime of the guard.
// Only a widget whose updates are on is touched: a widget whose updates are off because a parent's are
// (a page being shown in a tab) would otherwise stay off for good once its own flag is set.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget* w) : w_(w), was_(w->updatesEnabled()) {
        // Remembering the starting flag lets the destructor restore only what this guard changed.
        if (was_) w_->setUpdatesEnabled(false);
    }
    ~UpdatesSuspended() {
        if (was_) w_->setUpdatesEnabled(true);
    }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    QWidget* w_;
    bool was_;
};

}  // namespace

TNoteRecord noteOf(const QTreeWidgetItem* item) {
    // A null item gives the default record, with MainKey 0, the same key the root carries.
    if (!item) return {};
    return item->data(0, Qt::UserRole).value<TNoteRecord>();
}

void LoadClassTree(Db& db, const QString& table, QTreeWidget* tree) {
    // Throws std::invalid_argument for an unlisted table before the tree is touched.
    classtable::checkTables(table);
    QTreeWidgetItem* root = nullptr;
    QString error;
    {
        // The guard's scope ends before the error box, so the tree repaints before the message
        // appears.
        UpdatesSuspended suspended(tree);
        tree->clear();
        // Key 0 matches ParentID 0, so top-level classes hang under the root through the hash
        // below.
        root = makeNode({0, kRootText});
        tree->addTopLevelItem(root);
        try {
            // Parents come before their children.
            QHash<int, QTreeWidgetItem*> nodes{{0, root}};
            // The classes that hang under nothing are left out and reported; the rest is shown.
            for (const classtable::ClassRow& row : classtable::load(db, table, &error)) {
                QTreeWidgetItem* node = makeNode({row.id, row.name});
                // Each row is inserted after being attached, so a later child finds it: rows (5,
                // parent 0) then (9, parent 5) put 9 under 5 under the root.
                nodes.value(row.parentId)->addChild(node);
                nodes.insert(row.id, node);
            }
        } catch (const std::exception& e) {
            // A throw mid-loop keeps the nodes added so far; the error is shown after repainting
            // resumes.
            error = errorText(e);
        }
        tree->expandAll();
        tree->setCurrentItem(root);
    }
    if (!error.isEmpty()) prompter().ShowError(error, kCaptionError);
}

void AddSameLevelClass(Db& db, const QString& table, QTreeWidget* tree) {
    classtable::checkTables(table);
    QTreeWidgetItem* item = selectedNode(tree, QStringLiteral("请选中一个分类再执行操作。"));
    if (!item) return;
    if (isRoot(item)) {
        prompter().ShowNotice(QStringLiteral("当前选中的已经是项级分类。。。请新增该项的下级分类"),
                              kCaptionInfo);
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    // The root maps to 0, the ParentID of top-level classes, so a sibling of a top-level class is
    // top level too.
    insertClass(db, table, isRoot(parent) ? 0 : noteOf(parent).MainKey);
}

void AddSubClass(Db& db, const QString& table, QTreeWidget* tree) {
    classtable::checkTables(table);
    QTreeWidgetItem* item = selectedNode(tree, QStringLiteral("请选中一个分类再执行操作。"));
    if (!item) return;
    insertClass(db, table, isRoot(item) ? 0 : noteOf(item).MainKey);
}

void RenameClass(Db& db, const QString& table, QTreeWidget* tree) {
    classtable::checkTables(table);
    QTreeWidgetItem* item = selectedNode(tree, QStringLiteral("请选择一个要修改的分类"));
    if (!item) return;
    if (isRoot(item)) {
        prompter().ShowNotice(QStringLiteral("顶级分类，不能再修改。。。"), kCaptionInfo);
        return;
    }
    // The displayed name goes to rename as the old name, alongside the new one.
    const QString current = item->text(0);
    const std::optional<QString> answer =
        prompter().InputBox(QStringLiteral("分类修改"), QStringLiteral("请输入新的分类名称："), current);
    if (!answer) return;
    classtable::Outcome outcome;
    try {
        outcome = classtable::rename(db, table, noteOf(item).MainKey, *answer, current);
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("保存失败：") + errorText(e), kCaptionError);
        return;
    }
    // Outcomes other than ClassGone and Done show no message.
    if (outcome == classtable::Outcome::ClassGone)
        prompter().ShowWarning(QStringLiteral("修改失败：") + kClassGone, kCaptionWarning);
    else if (outcome == classtable::Outcome::Done)
        prompter().ShowNotice(QStringLiteral("修改成功"), kCaptionInfo);
}

void DeleteClass(Db& db, const QString& classTable, const QString& goodsTable, QTreeWidget* tree) {
    classtable::checkTables(classTable, goodsTable);
    QTreeWidgetItem* item = selectedNode(tree, QStringLiteral("请选中一个待删除的分类。"));
    if (!item) return;
    if (isRoot(item)) {
        prompter().ShowNotice(QStringLiteral("顶级分类不能再删除。"), kCaptionInfo);
        return;
    }
    classtable::Outcome outcome;
    try {
        outcome = classtable::remove(db, classTable, goodsTable, noteOf(item).MainKey);
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("删除失败：") + errorText(e), kCaptionError);
        return;
    }
    switch (outcome) {
        case classtable::Outcome::Done:
            prompter().ShowNotice(QStringLiteral("删除成功。"), kCaptionInfo);
            break;
        case classtable::Outcome::ClassGone:
            prompter().ShowWarning(QStringLiteral("删除失败：") + kClassGone, kCaptionWarning);
            break;
        case classtable::Outcome::HasSubclasses:
            prompter().ShowNotice(
                QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"),
                kCaptionInfo);
            break;
        // Every other outcome is shown as the goods message.
        default:
            prompter().ShowNotice(QStringLiteral("该分类下有商品资料不能删除。"), kCaptionInfo);
            break;
    }
}

}  // namespace zv
