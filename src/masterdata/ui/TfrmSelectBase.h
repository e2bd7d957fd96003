#pragma once

#include "masterdata/ListPage.h"
#include "services/SqlListModel.h"
#include "services/ui/TfrmBase.h"

#include <QList>
#include <QString>

#include <functional>

class QPushButton;

class QLineEdit;
class QModelIndex;

namespace zv {

class DataGrid;
class GridLayoutKeeper;

// Opens the dialog that adds a record (partner, employee), modally over parent.
using AddRecordDialog = std::function<void(QWidget* parent)>;

// What the pickers have in common: a read-only grid gdGrid over a lazily read list, search edits in
// which Enter searches and Down moves into the grid, Enter and a double click in the grid choosing, Esc
// cancelling, and the grid layout restored when first shown and saved when closed, under the picker's
// form name. A picker is created by its caller, shown modally once, read and freed.
class TfrmSelectBase : public TfrmBase {
    Q_OBJECT
public:
    TfrmSelectBase(const PageContext& context, const QString& formName, Select select,
                   QList<ListColumn> columns, const QString& key, const QString& defaultOrder,
                   QWidget* parent = nullptr);

    SqlListModel* model() const { return model_; }
    const PageContext& context() const { return context_; }
    // The grid's current row in the model; -1 without one.
    int currentRow() const;
    // Hands the current choice back and closes, or says why not and stays.
    virtual void choose() = 0;

    DataGrid* gdGrid = nullptr;

protected:
    // A button of the picker's button row: its object name and caption; Enter does not press it.
    static QPushButton* button(QWidget* parent, const char* name, const QString& caption);

    // Lists the rows the conditions select. A failure shows prefix + the database's text (caption
    // "错误提示") and leaves the list empty; false then.
    bool load(const Conditions& where, const QString& errorPrefix = QString());
    // Enter in the edit runs search(); Down moves into the grid.
    void watchSearchEdit(QLineEdit* edit);
    virtual void search() {}
    // Runs once, when the picker is first shown, before the saved layout is restored.
    virtual void FormShow() {}
    // Runs after the saved layout was restored (columns a caller's mode shows or hides).
    virtual void afterLayout() {}
    // Enter in the grid, before choosing.
    virtual void gridEnter() {}
    // Moves the focus into the grid, onto its first row when it has no current row.
    void focusGrid();
    // Reads the list again, keeping the current record, whenever a change to one of the tables is
    // committed while the picker is open (a record added from it, a bill audited elsewhere).
    void followChanges(const QStringList& tables);
    // Keeps the keys of the marked rows in the order they are marked (marks()); a row is marked while
    // any of its cells is selected; a new list starts without marks.
    void keepMarks();
    const QStringList& marks() const { return marks_; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    PageContext context_;
    SqlListModel* model_ = nullptr;
    QList<QLineEdit*> searchEdits_;
    bool shown_ = false;
    GridLayoutKeeper* layout_ = nullptr;
    QStringList marks_;
};

}  // namespace zv
