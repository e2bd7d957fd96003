#pragma once

#include <QString>

class QTableView;

namespace zv {

// Saved column layouts of grids: one file per form, gridDbDir + formName + ".db" (gridDbDir is the
// GridDB folder, normally AppPaths::gridDbDir()). The file is JSON: under "DBGridParams", one entry per
// column with its header title, visual position, width and whether it is hidden.

// Restores the grid's layout from the form's file: order, width and visibility of the columns whose
// titles the file names (other entries are ignored). Without a usable file every column becomes
// 100 pixels wide. Does nothing while the grid has no model.
void GetDBGridCol(const QString& formName, QTableView* grid, const QString& gridDbDir);

// Writes the grid's layout to the form's file (creating the folder). Failures are ignored. Does nothing
// while the grid has no model.
void SaveDBGridCol(const QString& formName, QTableView* grid, const QString& gridDbDir);

}  // namespace zv
