/*
 * Builds what every picker shares: an SqlListModel over the caller's select and columns, shown in
 * gdGrid, with number patterns and hidden columns taken from the column list. Subclasses fill the
 * model by calling load() with conditions and register their search edits with watchSearchEdit.
 * They override search, FormShow, afterLayout, gridEnter and choose. The first non-spontaneous
 * show runs FormShow, restores the saved grid layout from the context's gridDbDir and places the
 * focus; done() saves that layout on close. followChanges and keepMarks are opt-in: the first
 * reloads when committed table changes arrive, the second tracks the keys of the marked rows.
 */
#include "masterdata/ui/TfrmSelectBase.h"

#include "services/Error.h"
#include "services/Prompter.h"
#include "services/ui/DataGrid.h"
#include "services/ui/GridLayout.h"
#include "services/ui/ListFollower.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

#include <algorithm>

namespace zv {

TfrmSelectBase::TfrmSelectBase(const PageContext& context, const QString& formName, Select select,
                               QList<ListColumn> columns, const QString& key, const QString& defaultOrder,
                               QWidget* parent)
    : TfrmBase(parent), context_(context) {
    setTabOrderByLayout(true);
    setObjectName(formName);
    // The model is a child of the dialog and is freed with it.
    model_ = new SqlListModel(*context_.db, std::move(select), std::move(columns), key, this);
    model_->setDefaultOrder(defaultOrder);
    // Shown once the command that caused it has returned, never from inside a paint or a scroll.
    connect(
        model_, &SqlListModel::failed, this,
        [](const QString& message) { prompter().ShowError(message, kCaptionError); }, Qt::QueuedConnection);

    gdGrid = new DataGrid(this);
    gdGrid->setObjectName(QStringLiteral("gdGrid"));
    gdGrid->setModel(model_);
    gdGrid->setFontSize(context_.settings.FontSize);
    QTableView* view = gdGrid->view();
    for (int c = 0; c < model_->columns().size(); ++c) {
        const ListColumn& column = model_->columns().at(c);
        // An empty pattern leaves the column's default display in place.
        const QString pattern = numberPattern(column.format, context_.settings);
        if (!pattern.isEmpty()) gdGrid->setColumnPattern(c, pattern);
        if (column.hidden) view->setColumnHidden(c, true);
    }
    // Key presses on the view reach eventFilter. This class handles only the search edits there,
    // so view events pass on to TfrmBase::eventFilter.
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { choose(); });
    // Enter lets the subclass act through gridEnter first, then chooses.
    setEnterChooses(view, [this] {
        gridEnter();
        choose();
    });
}

int TfrmSelectBase::currentRow() const {
    const QModelIndex current = gdGrid->view()->currentIndex();
    // The view's row is mapped through gdGrid->sourceRow to the model's row, which is the row that
    // keyAt and value expect.
    return current.isValid() ? gdGrid->sourceRow(current.row()) : -1;
}

bool TfrmSelectBase::load(const Conditions& where, const QString& errorPrefix) {
    // On failure, the model is closed so the list is empty. The wait cursor is restored before the
    // error box appears, so the message is not shown under a busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    try {
        model_->setConditions(where);
    } catch (const std::exception& e) {
        model_->close();
        ok = false;
        QApplication::restoreOverrideCursor();
        prompter().ShowError(errorPrefix + errorText(e), kCaptionError);
        return ok;
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

void TfrmSelectBase::watchSearchEdit(QLineEdit* edit) {
    // Only edits in searchEdits_ get the Enter and Down handling. The first one registered
    // receives the focus on the first show.
    searchEdits_ << edit;
    edit->installEventFilter(this);
}

void TfrmSelectBase::followChanges(const QStringList& tables) {
    // Without a database no follower is created. The follower is parented to the dialog, so it
    // lives as long as the dialog does.
    if (context_.db) (new ListFollower(gdGrid, model_, this))->follow(*context_.db, tables);
}

void TfrmSelectBase::keepMarks() {
    // Maps the selected view rows to model keys, listing each key once even when several cells of
    // the same row are selected.
    const auto keysOf = [this](const QItemSelection& s) {
        QStringList keys;
        for (const QItemSelectionRange& range : s)
            for (int r = range.top(); r <= range.bottom(); ++r) {
                const QString key = model_->keyAt(gdGrid->sourceRow(r));
                if (!keys.contains(key)) keys << key;
            }
        return keys;
    };
    connect(gdGrid->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, keysOf](const QItemSelection&, const QItemSelection& deselected) {
                for (const QString& key : keysOf(deselected)) marks_.removeAll(key);
                const QItemSelection now = gdGrid->view()->selectionModel()->selection();
                for (const QString& key : keysOf(now))
                    if (!marks_.contains(key)) marks_ << key;
            });
    // A reset means a new list, so all marks are dropped.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { marks_.clear(); });
}

void TfrmSelectBase::focusGrid() {
    QTableView* view = gdGrid->view();
    view->setFocus();
    // Acts only when there is no current row. It picks row 0's first visible column (index(0, 1)
    // when column 0 is hidden). NoUpdate moves the cursor without selecting anything, so the marks
    // do not change.
    if (!view->currentIndex().isValid() && view->model() && view->model()->rowCount() > 0) {
        int first = 0;
        while (first < view->model()->columnCount() && view->isColumnHidden(first)) ++first;
        view->selectionModel()->setCurrentIndex(view->model()->index(0, first),
                                                QItemSelectionModel::NoUpdate);
    }
}

bool TfrmSelectBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Any Ctrl, Alt or Shift combination passes through untouched.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
        // Returning true consumes the key, so neither the edit nor the dialog acts on the same
        // Enter or Down.
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && searchEdits_.contains(edit) && plain) {
            if (enter) {
                search();
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                focusGrid();
                return true;
            }
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmSelectBase::showEvent(QShowEvent* event) {
    TfrmBase::showEvent(event);
    // shown_ limits the setup to the first show. Spontaneous shows from the window system, such as
    // a restore, are skipped.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
    // Until the user has arranged the grid, each column is as wide as its title and first rows.
    layout_ = new GridLayoutKeeper(gdGrid->view(), objectName(), this);
    layout_->restore(context_.gridDbDir);
    // afterLayout runs after the restore, so a subclass's column changes win over the saved
    // layout.
    layout_->programChange([this] { afterLayout(); });
    // Typing searches at once: the focus starts in the first search box (in the grid without one).
    if (!searchEdits_.isEmpty() && searchEdits_.first()->isEnabled())
        searchEdits_.first()->setFocus();
    else
        focusGrid();
}

void TfrmSelectBase::done(int result) {
    // A layout that cannot be saved is not worth keeping the picker open for.
    if (shown_ && layout_ && !context_.gridDbDir.isEmpty()) {
        try {
            layout_->save(context_.gridDbDir);
        } catch (...) {
        }
    }
    // done runs on both accept and reject, so the layout is saved whichever way the picker closes.
    TfrmBase::done(result);
}

QPushButton* TfrmSelectBase::button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Enter does not press these buttons, so Enter in the grid or a search edit keeps its own
    // meaning.
    b->setAutoDefault(false);
    return b;
}

}  // namespace zv
