#pragma once

#include "masterdata/Notice.h"
#include "services/Db.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zv::masterdata {

// One of the six lists of names that goods and bills copy as text (colours, brands, sizes and models,
// stock in/out types, settlement methods, units). Each is a table with one name column, the name
// being the row's key.
struct AttributeList {
    int tableType = 0;     // 1..6
    QString caption;       // the list dialog's caption
    QString table;         // base table
    QString column;        // its name column
    QString addPrompt;     // prompt of the input box that adds a name
    QString modifyPrompt;  // prompt of the input box that renames one
    QString module;        // the main-menu item (rights module) that opens the list
};

// The texts of the list dialog.
namespace attributeText {
inline const QString kAddTitle = QStringLiteral("新增记录");
inline const QString kModifyTitle = QStringLiteral("修改记录");
inline const QString kDeleteQuestion = QStringLiteral("确定要删除选中的项目吗？");
inline const QString kExists = QStringLiteral("已存在该名称，请重新输入。");
inline const QString kGone = QStringLiteral("该项目已被其他用户删除，请刷新后重试。");
}  // namespace attributeText

// The six lists, by table type 1..6.
const QList<AttributeList>& attributeLists();
// The list of that table type; throws std::invalid_argument for any other number.
const AttributeList& attributeList(int tableType);

// What a change of a list came to. Refusals and failures change nothing.
struct AttributeResult {
    enum class Status {
        Done,
        Nothing,   // a blank name, or a rename to the same name
        Exists,    // the name is in the list already
        NotFound,  // the row to rename or delete is gone
        Failed,    // the database refused; the notice carries its message
    };
    Status status = Status::Done;
    QString name;   // the name stored (trimmed), or the name that was to change
    Notice notice;  // what to show; empty when nothing is to be shown
    bool ok() const { return status == Status::Done; }
};

// Reads and changes one list on the connection given; names are compared exactly and stored trimmed.
class AttributeListService {
public:
    // Throws std::invalid_argument for a table type outside 1..6.
    AttributeListService(Db& db, int tableType);

    const AttributeList& list() const { return list_; }
    // Every name, in byte order. Database errors throw DbError.
    QStringList names();
    // Adds the name (trimmed); a blank name does nothing, a name in the list is refused.
    AttributeResult add(const QString& name);
    // Renames oldName to newName (trimmed); a blank new name does nothing, a name that another row
    // has is refused.
    AttributeResult rename(const QString& oldName, const QString& newName);
    // Deletes the row of exactly this name.
    AttributeResult remove(const QString& name);

private:
    Db& db_;
    const AttributeList& list_;
};

}  // namespace zv::masterdata
