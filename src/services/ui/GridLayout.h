#pragma once

#include <QString>

class QTableView;

namespace zv {

// Saved column layouts of grids: one file per form, gridDbDir + formName + ".db" (gridDbDir is the
// GridDB folder, normally AppPaths::gridDbDir()). The file is JSON: under "DBGridParams", one entry per
// column with its header title, visual position, width and whether it is hidden.

// Restores the grid's layout from the form's file: order, width and visibility of the columns whose
// titles the file names (other entries are ignored). Without a usable file every column becomes
// 100 pixels wide. Does nothing while the grid has no model. True when a saved layout was applied.
bool GetDBGridCol(const QString& formName, QTableView* grid, const QString& gridDbDir);

// Makes each shown column as wide as its title and the rows in view need, within 60 to 260 pixels: the
// first layout of a grid the user has not arranged yet, so that codes, names and times are not cut.
void FitDBGridCol(QTableView* grid);

// Writes the grid's layout to the form's file (creating the folder). Failures are ignored. Does nothing
// while the grid has no model.
void SaveDBGridCol(const QString& formName, QTableView* grid, const QString& gridDbDir);

}  // namespace zv
