#pragma once

#include "services/ui/TfrmBase.h"

#include <QString>

class QTableView;

namespace zv {

// Root of every list page shown as a page of the main window (master data, bill lists, reports; the
// page fills its tab): it exports its grid to a workbook.
class TfrmBaseManager : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseManager(QWidget* parent = nullptr);

    // The title of the export's save dialog.
    static QString exportDialogTitle();

    // Exports every row of the grid (its visible columns, as shown) to a workbook: nothing to export
    // is said so; the operator chooses a file name in the save dialog (proposed: the sheet name, in the
    // folder of the last export); the name the file will have is formed first (exportFileName: "list"
    // and "list.xls" become "list.xlsx") and refused when such a file exists; after the export the operator
    // may open the file. Returns whether a file was written.
    virtual bool ToExcel(QTableView* grid, const QString& sheetName);
};

// The export with its questions, as ToExcel does it, for forms that are no list page (the stock
// warning window). Returns whether a file was written.
bool ExportGridAsked(QTableView* grid, const QString& sheetName);

}  // namespace zv
