#pragma once

// Lays a template out over its data: pages of positioned draw items in millimetres, ready for any
// painter. Nothing here measures text with fonts, so the result is the same on every machine.
//
// Flow of a report: the report title (first page), the page header (every page), the master band
// (once, for the current row of 主表), the detail header (at the top of every page that has detail
// rows), one detail band per row of 从表, empty rows up to the band's fill-to count, the detail footer,
// the summary; the page footer sits at the bottom of every page. A band that does not fit in what
// remains of a page (above the page footer) starts a new page. Bands have a fixed height.
//
// SUM and COUNT cover all rows of 从表, except in the page footer where they cover the rows of that
// page. PAGES is filled in once the page count is known.
//
// What one report may produce is capped, so that a template or a query gone wrong ends in a refusal
// instead of exhausting the machine: kMaxPages pages, kMaxPageItems draw items on a page (a full page
// of a dense list has a few thousand), kMaxDrawItems in all (about 300 MB at most) holding at most
// kMaxTextChars characters of text (100 MB), and fill-to fills up to kMaxFillRows rows (a negative
// count fills none).

#include "printing/Expr.h"
#include "printing/Template.h"

#include "services/Error.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

namespace zv::print {

inline constexpr qsizetype kMaxPages = 10000;
inline constexpr qsizetype kMaxPageItems = 20000;
inline constexpr qint64 kMaxDrawItems = 1000000;
inline constexpr qint64 kMaxTextChars = 50000000;
inline constexpr qint64 kMaxFillRows = 10000;

// A chart as it prints: its columns and the sums it draws, taken from the data when laid out.
struct ChartPicture {
    ChartDef def;
    ChartSeries series;
};

struct DrawItem {
    enum class Kind { Text, Line, Rect, Image, Barcode, Chart };
    Kind kind = Kind::Text;
    // Page coordinates in millimetres; a line runs from rect.topLeft() to rect.bottomRight().
    QRectF rect;
    QString text;  // text, or the barcode's payload
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    QColor color = Qt::black;
    Qt::Edges borders;  // text: frame edges
    double lineWidth = 0.2;
    QColor fill;  // rectangles; invalid: none
    QString imagePath;
    bool keepAspect = true;
    QString barcodeType;
    bool showText = true;
    std::shared_ptr<const ChartPicture> chart;  // charts; drawn with paintChart in the item's font
};

struct LaidOutPage {
    QList<DrawItem> items;
};

struct Document {
    QSizeF pageSize;  // millimetres
    QList<LaidOutPage> pages;
};

// The data of one printout. For a bill, main holds the bill's header (row mainRow is printed) and
// detail its lines; for a list report both hold the same rows.
struct PrintData {
    Dataset main;
    qsizetype mainRow = 0;
    Dataset detail;
};

// A template that does not fit its data (a column the dataset lacks) or an expression that fails
// while printing (division by zero, overflow). Names the template, band and item.
class LayoutError : public Error {
public:
    using Error::Error;
};

// today is what DATE gives (the current date when invalid). Throws LayoutError.
Document layoutReport(const Template& report, const PrintData& data, const ReportVariables& variables,
                      const QDate& today = {});

// What receives the pages of layoutReportPages: a page, its index (from 0), the report's page count and
// the page size in millimetres.
using PageSink =
    std::function<void(const LaidOutPage& page, qsizetype index, qsizetype pages, const QSizeF& size)>;

// Lays the report out a page at a time: each page goes to sink as it is finished and is dropped, so
// that memory holds one page however long the report (a PDF or images of a long list). The report is
// laid out twice, the first time only to count the pages that PAGES prints; the caps of layoutReport
// hold. Returns the page count. Throws LayoutError, and what sink throws.
qsizetype layoutReportPages(const Template& report, const PrintData& data, const ReportVariables& variables,
                            const PageSink& sink, const QDate& today = {});

// Checks that every field a template names (in expressions, excluded columns and charts) exists in the
// data, before anything is laid out. Throws LayoutError naming the template, band and item of the first
// missing column.
void checkFields(const Template& report, const PrintData& data);

}  // namespace zv::print
