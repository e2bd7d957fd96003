#pragma once

// Writes a printout to files: the laid-out pages as PDF, PNG pictures or a web page, and the
// report's data as comma-separated text or a workbook.

#include "printing/Expr.h"
#include "printing/Layout.h"

#include "services/Error.h"

#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>

namespace zv::print {

// A file that could not be written; the message names the file and the cause.
class ExportError : public Error {
public:
    using Error::Error;
};

// Paints pages [from, to] (to -1: the last) of doc onto a paged device, one device page each, at the
// document's paper size and without margins. The device must not be painted on yet.
void paintDocument(QPagedPaintDevice& device, const Document& doc, qsizetype from = 0, qsizetype to = -1);

// A PDF of every page, fonts embedded. Throws ExportError.
void exportPdf(const Document& doc, const QString& file, const QString& title = {});

// One picture per page: prefix + "-1.png", "-2.png", ...; returns the files written. Throws
// ExportError.
QStringList exportPngPages(const Document& doc, const QString& prefix, double dpi = 150);

// The report laid out and written as a PDF a page at a time (layoutReportPages): memory holds one page
// however long the report. Returns the page count. Throws LayoutError and ExportError.
qsizetype printPdf(const Template& report, const PrintData& data, const ReportVariables& variables,
                   const QString& file, const QString& title = {});
// The same as pictures, one per page as exportPngPages names them; returns the files written.
QStringList printPngPages(const Template& report, const PrintData& data, const ReportVariables& variables,
                          const QString& prefix, double dpi = 150);

// A web page in which each page is a sheet of its size and every text, line and frame sits where it
// prints. Throws ExportError.
void exportHtml(const Document& doc, const QString& file, const QString& title = {});

// The data as UTF-8 text with a byte-order mark, one line per row after a line of column names,
// every field quoted. A text that a spreadsheet would take as a formula (starting with = + - @) gets
// a leading apostrophe. Throws ExportError.
void exportCsv(const Dataset& data, const QString& file);
// One field of such a file, quoted.
QString csvField(const Value& value);

// The data as an .xlsx workbook: a bold row of column names, numbers as number cells, the rest as
// text. Throws ExportError.
void exportXlsx(const Dataset& data, const QString& file, const QString& sheetName = {});

}  // namespace zv::print
