#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTableView;

namespace zv {

// Saved column layouts of grids: one file per form, gridDbDir + formName + ".db" (gridDbDir is the
// GridDB folder, normally AppPaths::gridDbDir()). The file is JSON: under "DBGridParams", one entry per
// column with its header title, visual position, width and whether it is hidden.

// Restores the grid's layout from the form's file: order, width and visibility of the columns whose
// titles the file names (other entries are ignored). Without a usable file every column becomes
// 100 pixels wide. Does nothing while the grid has no model. True when a saved layout was applied.
bool GetDBGridCol(const QString& formName, QTableView* grid, const QString& gridDbDir);

// The first layout of a grid the user has not arranged: each shown column as wide as its title and the
// text of its first loaded rows (up to 200; nothing more is fetched) need, at most 320 pixels, so that
// codes, bill numbers, names and barcodes are not cut. A column empty in every one of those rows is
// only as wide as its title, at most 72 pixels: it does not take the room of the columns that hold
// text. A grid without rows gets its titles' widths.
void FitDBGridCol(QTableView* grid);

// Writes the grid's layout to the form's file (creating the folder). Failures are ignored. Does nothing
// while the grid has no model.
void SaveDBGridCol(const QString& formName, QTableView* grid, const QString& gridDbDir);

// The layout of one form's grid between sessions. restore() shows the layout saved under the form's
// name, or, without one, fits the columns (FitDBGridCol); a grid fitted while it had no rows is fitted
// again when its first rows arrive. save() keeps the layout for the next time when the operator has
// arranged the columns (resized, moved, hidden or shown one) or a saved layout was shown; a layout the
// program fitted itself is not saved, so that the next opening fits the columns to the rows it has.
class GridLayoutKeeper : public QObject {
    Q_OBJECT
public:
    GridLayoutKeeper(QTableView* grid, QString formName, QObject* parent = nullptr);

    // True when a saved layout was shown.
    bool restore(const QString& gridDbDir);
    void save(const QString& gridDbDir);
    // True once the operator changed the columns.
    bool arranged() const { return arranged_; }
    // The least width a column needs besides its title and cells (a footer's total); fitting widens
    // narrower columns to it, within the same cap.
    void setMinimumWidths(std::function<int(int column)> minimum) { minimum_ = std::move(minimum); }
    // A change the program makes to the columns (showing the columns a mode needs) is no arrangement of
    // the operator's; a fitted grid is fitted again afterwards.
    void programChange(const std::function<void()>& change);

private:
    void fit();
    void rowsArrived();

    QPointer<QTableView> grid_;
    QString formName_;
    QMetaObject::Connection resetConnection_;
    QMetaObject::Connection insertConnection_;
    std::function<int(int)> minimum_;
    bool restored_ = false;
    bool arranged_ = false;
    bool fittedWithRows_ = false;
    bool fitting_ = false;
};

}  // namespace zv
