#include "services/ui/ListFollower.h"

#include "services/Changes.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"

#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace zv {

ListFollower::ListFollower(DataGrid* grid, SqlListModel* model, QObject* parent)
    : QObject(parent), grid_(grid), model_(model) {}

void ListFollower::follow(Db& db, const QStringList& tables, std::function<void()> afterReread) {
    afterReread_ = std::move(afterReread);
    connect(&ChangeHub::instance(), &ChangeHub::committed, this,
            [this, db = &db, tables](const Db* on, const QList<Change>& changes) {
                if (on != db || !touches(changes, tables) || pending_) return;
                // After the work that committed has returned: it may still be using the list's rows.
                pending_ = true;
                QTimer::singleShot(0, this, [this] {
                    pending_ = false;
                    reread();
                });
            });
}

void ListFollower::reread() {
    if (!model_ || !grid_ || !model_->isActive()) return;
    QTableView* view = grid_->view();
    const QModelIndex current = view->currentIndex();
    // Without a current cell the first row is the current one, as in a dataset.
    const int row = current.isValid() ? grid_->sourceRow(current.row()) : (model_->rowCount() > 0 ? 0 : -1);
    const int column = current.isValid() ? current.column() : 0;
    const QString key = row >= 0 ? model_->keyAt(row) : QString();
    try {
        model_->reload();
    } catch (const std::exception&) {
        return;
    }
    // As far down as the user was, so that the record is found where it was.
    while (model_->rowCount() <= row && model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
    if (row >= 0 && model_->rowCount() > 0) {
        int at = key.isEmpty() ? -1 : model_->rowOfKey(key);
        if (at < 0) at = std::clamp(row, 0, model_->rowCount() - 1);
        const QModelIndex target = model_->index(at, column);
        view->setCurrentIndex(target);
        view->selectRow(at);
        view->scrollTo(target);
    }
    if (afterReread_) afterReread_();
}

}  // namespace zv
