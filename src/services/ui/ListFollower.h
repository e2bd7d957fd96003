#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace zv {

class DataGrid;
class Db;
class SqlListModel;

// Keeps a grid's list current: whenever a change committed on the connection names one of the tables
// (ChangeHub), the list is read again once for all the notices of one turn of the event loop, with its
// conditions and order, the same record current (the row where it was, when the record is gone), and
// then afterReread runs (footers, a detail grid). A read that fails keeps the rows shown; the next
// notice or a refresh reads again. List pages and pickers follow their tables through it.
class ListFollower : public QObject {
    Q_OBJECT
public:
    ListFollower(DataGrid* grid, SqlListModel* model, QObject* parent);

    void follow(Db& db, const QStringList& tables, std::function<void()> afterReread = {});
    // Reads the list again now.
    void reread();

private:
    DataGrid* grid_;
    SqlListModel* model_;
    std::function<void()> afterReread_;
    bool pending_ = false;
};

}  // namespace zv
