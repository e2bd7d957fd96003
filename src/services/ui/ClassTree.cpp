#include "services/ui/ClassTree.h"

#include "services/Db.h"
#include "services/Prompter.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <exception>
#include <stdexcept>

namespace zv {

namespace {

// Table names are spliced into SQL text, so only these are accepted.
const QStringList kClassTables = {QStringLiteral("ZlSpClass")};
const QStringList kGoodsTables = {QStringLiteral("ZlSpInfo")};

const QString kRootText = QStringLiteral("所有类别");

void requireTable(const QStringList& allowed, const QString& table) {
    if (!allowed.contains(table))
        throw std::invalid_argument("table not allowed here: " + table.toStdString());
}

QTreeWidgetItem* makeNode(const TNoteRecord& note) {
    auto* item = new QTreeWidgetItem(QStringList{note.ClassName});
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
    if (!answer) return;
    const QString name = answer->trimmed();
    if (name.isEmpty()) return;
    int added = 0;
    try {
        if (parentId == 0) {
            added =
                db.execAffected(QStringLiteral("INSERT INTO %1(ParentID, ClsName) VALUES(?, ?)").arg(table),
                                {parentId, name});
        } else {
            // The parent is checked in the same statement, so that a class deleted meanwhile never gets
            // a child the tree could not show.
            added = db.execAffected(QStringLiteral("INSERT INTO %1(ParentID, ClsName) "
                                                   "SELECT CAST(? AS INTEGER), CAST(? AS TEXT) "
                                                   "WHERE EXISTS (SELECT 1 FROM %1 WHERE MainID = ?)")
                                        .arg(table),
                                    {parentId, name, parentId});
        }
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("保存失败：") + errorText(e), kCaptionError);
        return;
    }
    if (added == 0)
        prompter().ShowWarning(QStringLiteral("增加失败：上级分类已被其他用户删除，请刷新后重试。"),
                               kCaptionWarning);
}

// Suspends repainting of a widget for the lifetime of the guard.
// Only a widget whose updates are on is touched: a widget whose updates are off because a parent's are
// (a page being shown in a tab) would otherwise stay off for good once its own flag is set.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget* w) : w_(w), was_(w->updatesEnabled()) {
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
    if (!item) return {};
    return item->data(0, Qt::UserRole).value<TNoteRecord>();
}

void LoadClassTree(Db& db, const QString& table, QTreeWidget* tree) {
    requireTable(kClassTables, table);
    QTreeWidgetItem* root = nullptr;
    QString error;
    {
        UpdatesSuspended suspended(tree);
        tree->clear();
        root = makeNode({0, kRootText});
        tree->addTopLevelItem(root);
        try {
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT MainID, ParentID, ClsName FROM %1 ORDER BY MainID").arg(table));
            // A class may have a smaller number than its parent (numbers given by an import or another
            // program), so the tree is built from the parents down rather than in number order.
            struct Row {
                TNoteRecord note;
                int parentId;
            };
            QList<Row> rows;
            QHash<int, QList<int>> childrenOf;  // parent number -> indexes into rows, in number order
            while (q.next()) {
                childrenOf[q.value(1).toInt()] << static_cast<int>(rows.size());
                rows << Row{{q.value(0).toInt(), q.value(2).toString()}, q.value(1).toInt()};
            }
            q.finish();
            QList<QPair<int, QTreeWidgetItem*>> pending{{0, root}};
            QList<bool> placed(rows.size(), false);
            while (!pending.isEmpty()) {
                const auto [parentId, parent] = pending.takeFirst();
                for (int i : childrenOf.value(parentId)) {
                    if (placed[i]) continue;
                    placed[i] = true;
                    QTreeWidgetItem* node = makeNode(rows[i].note);
                    parent->addChild(node);
                    pending << qMakePair(rows[i].note.MainKey, node);
                }
            }
            // What is left hangs under a class that does not exist, or under itself.
            for (int i = 0; i < rows.size(); ++i)
                if (!placed[i])
                    throw Error(QStringLiteral("分类 %1 的上级分类 %2 不存在。")
                                    .arg(rows[i].note.ClassName)
                                    .arg(rows[i].parentId));
        } catch (const std::exception& e) {
            error = errorText(e);
        }
        tree->expandAll();
        tree->setCurrentItem(root);
    }
    if (!error.isEmpty()) prompter().ShowError(error, kCaptionError);
}

void AddSameLevelClass(Db& db, const QString& table, QTreeWidget* tree) {
    requireTable(kClassTables, table);
    QTreeWidgetItem* item = selectedNode(tree, QStringLiteral("请选中一个分类再执行操作。"));
    if (!item) return;
    if (isRoot(item)) {
        prompter().ShowNotice(QStringLiteral("当前选中的已经是项级分类。。。请新增该项的下级分类"),
                              kCaptionInfo);
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    insertClass(db, table, isRoot(parent) ? 0 : noteOf(parent).MainKey);
}

void AddSubClass(Db& db, const QString& table, QTreeWidget* tree) {
    requireTable(kClassTables, table);
    QTreeWidgetItem* item = selectedNode(tree, QStringLiteral("请选中一个分类再执行操作。"));
    if (!item) return;
    insertClass(db, table, isRoot(item) ? 0 : noteOf(item).MainKey);
}

void RenameClass(Db& db, const QString& table, QTreeWidget* tree) {
    requireTable(kClassTables, table);
    QTreeWidgetItem* item = selectedNode(tree, QStringLiteral("请选择一个要修改的分类"));
    if (!item) return;
    if (isRoot(item)) {
        prompter().ShowNotice(QStringLiteral("顶级分类，不能再修改。。。"), kCaptionInfo);
        return;
    }
    const QString current = item->text(0);
    const std::optional<QString> answer =
        prompter().InputBox(QStringLiteral("分类修改"), QStringLiteral("请输入新的分类名称："), current);
    if (!answer) return;
    const QString name = answer->trimmed();
    if (name.isEmpty() || name == current.trimmed()) return;
    int changed = 0;
    try {
        changed = db.execAffected(QStringLiteral("UPDATE %1 SET ClsName=? WHERE MainID=?").arg(table),
                                  {name, noteOf(item).MainKey});
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("保存失败：") + errorText(e), kCaptionError);
        return;
    }
    if (changed == 0) {
        prompter().ShowWarning(QStringLiteral("修改失败：") + kClassGone, kCaptionWarning);
        return;
    }
    prompter().ShowNotice(QStringLiteral("修改成功"), kCaptionInfo);
}

void DeleteClass(Db& db, const QString& classTable, const QString& goodsTable, QTreeWidget* tree) {
    requireTable(kClassTables, classTable);
    requireTable(kGoodsTables, goodsTable);
    QTreeWidgetItem* item = selectedNode(tree, QStringLiteral("请选中一个待删除的分类。"));
    if (!item) return;
    if (isRoot(item)) {
        prompter().ShowNotice(QStringLiteral("顶级分类不能再删除。"), kCaptionInfo);
        return;
    }
    const int id = noteOf(item).MainKey;
    try {
        // One statement decides: the row goes only while it has no subclasses and no goods, whatever
        // another workstation did since the tree was loaded.
        const int deleted =
            db.execAffected(QStringLiteral("DELETE FROM %1 WHERE MainID=? "
                                           "AND NOT EXISTS (SELECT 1 FROM %1 WHERE ParentID=?) "
                                           "AND NOT EXISTS (SELECT 1 FROM %2 WHERE SpClass=?)")
                                .arg(classTable, goodsTable),
                            {id, id, id});
        if (deleted == 1) {
            prompter().ShowNotice(QStringLiteral("删除成功。"), kCaptionInfo);
            return;
        }
        // Nothing was deleted: say which condition stopped it.
        if (!db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE MainID=?").arg(classTable), {id})) {
            prompter().ShowWarning(QStringLiteral("删除失败：") + kClassGone, kCaptionWarning);
        } else if (db.exists(QStringLiteral("SELECT 1 FROM %1 WHERE ParentID=?").arg(classTable) +
                                 Dialect::limit(1),
                             {id})) {
            prompter().ShowNotice(
                QStringLiteral("删除失败：该分类下已含有子类，请删除该分类下的子类后再删除该类。"),
                kCaptionInfo);
        } else {
            prompter().ShowNotice(QStringLiteral("该分类下有商品资料不能删除。"), kCaptionInfo);
        }
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("删除失败：") + errorText(e), kCaptionError);
    }
}

}  // namespace zv
