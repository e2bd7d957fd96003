#pragma once

#include "services/Db.h"
#include "services/PageContext.h"
#include "services/Select.h"
#include "services/SqlListModel.h"
#include "services/SysSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zv {

class Permissions;

// A table whose rows name a record by a column: while one does, the record is in use and stays.
struct InUseCheck {
    QString table;
    QString column;
};

// Everything that makes a master-data list page what it is: the statement it lists, its columns, the
// fields its search bar offers, its sums, the tables that keep a record from being deleted, its rights
// module, its record dialog and its texts. The list classes do the rest.
struct ListPageDef {
    QString formName;           // the page's object name; its grid layout is kept under it (GridDB/<name>.db)
    QString caption;            // the page's caption (the tab's text, the export's sheet name)
    QString module;             // the rights module its controls are governed by ("mmSpInfo")
    QString table;              // the table whose records it lists and deletes
    QString from;               // the FROM clause: the table, or tables joined by the program
    QString selectList;         // the SELECT list; empty: the columns' fields
    QString key;                // the column that names a record (one row of `from` each)
    QList<ListColumn> columns;  // in the order shown
    // The fields the search bar offers, in its order, with the captions it shows.
    QList<Field> searchFields;
    QString orderBy;  // the default order's column (the key when empty)
    Qt::SortOrder order = Qt::AscendingOrder;
    int rowLimit = 0;         // at most this many rows, the first of the default order; 0 for all
    QStringList footerSums;   // Money columns summed in the footer, by field
    QList<InUseCheck> inUse;  // checked in this order before a delete
    QString dialogForm;       // the object name of its record dialog ("frmEditSp")

    QString noRecordText;    // modify, view or delete with no row
    QString blankKeyText;    // modify on a row whose key is blank (empty: nothing is said)
    QString inUseText;       // delete of a record in use
    QString deleteQuestion;  // asked before a delete
    // Modify with no row, when the page says something else there (empty: noRecordText).
    QString noRecordOnModifyText;

    // The fields a statement of the page may name: every column with a field, then the search fields
    // that are not columns.
    QList<Field> fields() const;
    // The page's statement, without conditions, order or limit. A limited or chunked read of it sorts
    // and cuts the keys alone and then reads the rows of the chosen keys.
    Select select(const Dialect& dialect) const;
    // The column showing that field (ignoring case), or nullptr.
    const ListColumn* column(const QString& field) const;
};

// The goods page: the first 50 goods of the selection in code order.
const ListPageDef& goodsListPage();
// The partner page: every partner in code order.
const ListPageDef& partnerListPage();
// The employee page: every employee in code order. Its in-use tables name employees by EmpName.
const ListPageDef& employeeListPage();

// What a page that shows at most limit rows says when the conditions select more (matching): "共 N 条，
// 仅显示前 50 条，请用分类或查询缩小范围"; empty when every row is shown or the page has no limit.
QString rowLimitNotice(qint64 matching, int limit);

// True when a table of the page's in-use list names the key (checked in order; the first hit answers).
// Throws DbError; std::invalid_argument when the page names a table or column the schema does not have.
bool recordInUse(Db& db, const ListPageDef& page, const QString& key);

enum class DeleteResult {
    Deleted,
    InUse,    // something refers to the record now
    Missing,  // the record is gone already
};

// Deletes the page's record of that key when the operator may (btnDel under the page's module) and
// nothing refers to it; the test and the delete run in one transaction. Throws Error when the right is
// withheld, DbError when the database fails, std::invalid_argument for identifiers the schema lacks.
DeleteResult deleteListRecord(Db& db, const ListPageDef& page, const QString& key, const Permissions& rights);

}  // namespace zv
