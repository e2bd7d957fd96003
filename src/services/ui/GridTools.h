#pragma once

#include <QString>

class QTableView;
class QWidget;

namespace zv {

// fileName with ".xlsx" appended unless it already ends in ".xlsx" (any case).
QString xlsxFileName(const QString& fileName);

// The name an export typed as fileName is written to: a name ending in ".xls" (any case) gets ".xlsx"
// in its place, one ending in ".xlsx" stays, anything else gets ".xlsx" appended.
QString exportFileName(const QString& fileName);

// Writes every row of the grid's model (in the view's order; a model that fetches lazily is read
// whole first) and its visible columns (in visual order, header texts first) to an .xlsx workbook at
// xlsxFileName(fileName), on a sheet named sheetName when it gives a usable name. Numbers and money become
// number cells whose number format shows them as the grid does ("0.00", "#,##0", ...); everything else
// becomes a text cell holding the text the grid shows (dates as 2015-03-12, codes such as 00123 as
// typed). The workbook is written to a temporary file beside the target and moved over it only when
// complete, so a failure never leaves a partial file. An existing file is replaced without asking. On
// failure returns false and sets *error.
bool ExportGridToXls(QTableView* grid, const QString& fileName, QString* error = nullptr,
                     const QString& sheetName = QString());

// Opens an exported file with the desktop's program for it. When there is none, the user is told
// where the file is; returns whether it was opened.
bool OpenExportedFile(const QString& file);

// Sizes each column to its widest shown text (header or cell, measured in GBK bytes) plus 5
// characters.
void FitGridColumns(QTableView* grid);

// Empties every line, text and plain-text edit of the form and sets its date / date-time edits to now.
void ClearInputs(QWidget* form);

// Disables everything in the form except the buttons named btnClose and btnPrint (any case), which
// stay usable, and the containers that hold them.
void LockInputs(QWidget* form);

}  // namespace zv
