/*
 * Turns laid-out report pages and report data into files. Page exports either paint a finished
 * Document through paintDocument and renderPageImage, or stream pages from layoutReportPages
 * straight into the writer. A PDF is painted into an in-memory buffer, passed through mendPdfText,
 * and only then written whole. The web page places every DrawItem absolutely in millimetres and
 * reuses the painter path for charts. Data exports take a Dataset: CSV quotes every field and
 * guards formula-like text, and the workbook is written under a temporary name that is renamed
 * over the target at the end.
 */
#include "printing/Export.h"

#include "printing/PdfText.h"
#include "printing/Render.h"
#include "services/Common.h"
#include "services/Workbook.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace zv::print {

namespace {

constexpr int kMaxCellChars = 32767;  // what a workbook cell holds
// Rows in one workbook sheet; exportXlsx counts its header row against this.
constexpr int kMaxSheetRows = 1048576;

// Used only in error messages: an absolute path with the platform's separators, so the user sees
// exactly where the write was aimed.
QString shownPath(const QString& file) {
    return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
// leaves an existing file untouched. A short write is caught by comparing the count written with
// the size, and the error carries the device's own reason.
void writeWhole(const QString& file, const QByteArray& bytes) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw ExportError(QStringLiteral("无法写入文件：%1（%2）").arg(shownPath(file), out.errorString()));
}

// Escaping comes first and newlines become line breaks after it; the other order would escape the
// inserted tags.
QString htmlEscaped(const QString& text) {
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

// Every HTML position and size is written in millimetres with two decimals, e.g. 12.5 becomes
// 12.50mm.
QString mm(double v) {
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

// The #rrggbb form drops alpha, so a translucent colour appears opaque in the web page.
QString cssColor(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// Builds the inline CSS of a text or barcode box: its place, size, font, and one border
// declaration per edge flag, all edges sharing the text colour and line width. The box is a flex
// container, so horizontal alignment maps to justify-content and vertical alignment to
// align-items. For example, AlignRight|AlignBottom gives flex-end, flex-end and text-align right.
// An item with neither AlignTop nor AlignBottom is centred vertically.
QString textStyle(const DrawItem& d) {
    QString s = QStringLiteral("left:%1;top:%2;width:%3;height:%4;font-size:%5pt;color:%6;")
                    .arg(mm(d.rect.left()), mm(d.rect.top()), mm(d.rect.width()), mm(d.rect.height()))
                    .arg(d.font.pointSize)
                    .arg(cssColor(d.color));
    // Without a family the body's font list applies.
    if (!d.font.family.isEmpty()) s += QStringLiteral("font-family:'%1';").arg(d.font.family.toHtmlEscaped());
    if (d.font.bold) s += QStringLiteral("font-weight:bold;");
    if (d.font.italic) s += QStringLiteral("font-style:italic;");
    if (d.font.underline) s += QStringLiteral("text-decoration:underline;");
    const QString border = QStringLiteral("%1 solid %2").arg(mm(d.lineWidth), cssColor(d.color));
    if (d.borders & Qt::LeftEdge) s += QStringLiteral("border-left:") + border + u';';
    if (d.borders & Qt::TopEdge) s += QStringLiteral("border-top:") + border + u';';
    if (d.borders & Qt::RightEdge) s += QStringLiteral("border-right:") + border + u';';
    if (d.borders & Qt::BottomEdge) s += QStringLiteral("border-bottom:") + border + u';';
    s += QStringLiteral("justify-content:%1;align-items:%2;text-align:%3;")
             .arg(d.alignment & Qt::AlignRight     ? QStringLiteral("flex-end")
                  : d.alignment & Qt::AlignHCenter ? QStringLiteral("center")
                                                   : QStringLiteral("flex-start"),
                  d.alignment & Qt::AlignBottom ? QStringLiteral("flex-end")
                  : d.alignment & Qt::AlignTop  ? QStringLiteral("flex-start")
                                                : QStringLiteral("center"),
                  d.alignment & Qt::AlignRight     ? QStringLiteral("right")
                  : d.alignment & Qt::AlignHCenter ? QStringLiteral("center")
                                                   : QStringLiteral("left"));
    // pre keeps spaces and line breaks but never wraps; pre-wrap also breaks lines at the box
    // width.
    s += d.wrap ? QStringLiteral("white-space:pre-wrap;") : QStringLiteral("white-space:pre;");
    return s;
}

// A chart as a picture in the page, drawn by the same painter path as on paper.
QString htmlChart(const DrawItem& d) {
    // Items without chart data produce no markup.
    if (!d.chart) return {};
    DrawItem alone = d;
    // The copy is moved to the origin so that an image exactly the item's size, rendered at 150
    // dpi, holds only this chart; the img tag then puts it back at the item's position.
    alone.rect.moveTopLeft(QPointF(0, 0));
    const QImage image = renderPageImage(LaidOutPage{{alone}}, d.rect.size(), 150);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes stay in memory and are embedded as a base64 data URL, so the page carries the
    // chart with it.
    image.save(&buffer, "PNG");
    return QStringLiteral(
               "<img class=\"i\" src=\"data:image/png;base64,%1\" "
               "style=\"left:%2;top:%3;width:%4;height:%5\">\n")
        .arg(QString::fromLatin1(png.toBase64()), mm(d.rect.left()), mm(d.rect.top()), mm(d.rect.width()),
             mm(d.rect.height()));
}

QString htmlItem(const DrawItem& d) {
    switch (d.kind) {
        case DrawItem::Kind::Text:
        case DrawItem::Kind::Barcode:
            // Barcodes appear only as their text, or as an empty framed box when the text is
            // hidden; no bars are drawn in the web page.
            return QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n")
                .arg(textStyle(d),
                     d.kind == DrawItem::Kind::Barcode && !d.showText ? QString() : htmlEscaped(d.text));
        case DrawItem::Kind::Rect:
            // A border is written only for a positive line width and a background only for a valid
            // fill, so an unfilled zero-width rectangle becomes an invisible box.
            return QStringLiteral(
                       "<div class=\"r\" style=\"left:%1;top:%2;width:%3;height:%4;%5%6\"></div>\n")
                .arg(mm(d.rect.left()), mm(d.rect.top()), mm(d.rect.width()), mm(d.rect.height()),
                     d.lineWidth > 0
                         ? QStringLiteral("border:%1 solid %2;").arg(mm(d.lineWidth), cssColor(d.color))
                         : QString(),
                     d.fill.isValid() ? QStringLiteral("background:%1;").arg(cssColor(d.fill)) : QString());
        case DrawItem::Kind::Line: {
            // Horizontal and vertical rules as thin boxes; a slanted line as an SVG.
            const QRectF r = d.rect.normalized();
            // The svg box is the line's bounding rectangle grown by the line width on every side,
            // so the stroke is not clipped at the ends. Its viewBox uses the same numbers without
            // units, so one user unit is one millimetre and the endpoints come straight from the
            // unnormalized rect, which keeps the slant's direction. For example, a line from
            // (10,20) to (50,20) of width 0.5 gets a box at 9.5,19.5 that is 41 by 1 mm.
            return QStringLiteral(
                       "<svg class=\"l\" style=\"left:%1;top:%2;width:%3;height:%4\" viewBox=\"%5 %6 %7 %8\">"
                       "<line x1=\"%9\" y1=\"%10\" x2=\"%11\" y2=\"%12\" stroke=\"%13\" "
                       "stroke-width=\"%14\"/></svg>\n")
                .arg(mm(r.left() - d.lineWidth), mm(r.top() - d.lineWidth), mm(r.width() + 2 * d.lineWidth),
                     mm(r.height() + 2 * d.lineWidth))
                .arg(r.left() - d.lineWidth)
                .arg(r.top() - d.lineWidth)
                .arg(r.width() + 2 * d.lineWidth)
                .arg(r.height() + 2 * d.lineWidth)
                .arg(d.rect.left())
                .arg(d.rect.top())
                .arg(d.rect.right())
                .arg(d.rect.bottom())
                .arg(cssColor(d.color))
                .arg(d.lineWidth);
        }
        case DrawItem::Kind::Image: {
            // Unlike charts, pictures are linked by file URL rather than embedded; keepAspect
            // letterboxes them inside their box.
            const QUrl url = QUrl::fromLocalFile(d.imagePath);
            return QStringLiteral(
                       "<img class=\"i\" src=\"%1\" style=\"left:%2;top:%3;width:%4;height:%5;%6\">\n")
                .arg(url.toString().toHtmlEscaped(), mm(d.rect.left()), mm(d.rect.top()), mm(d.rect.width()),
                     mm(d.rect.height()), d.keepAspect ? QStringLiteral("object-fit:contain;") : QString());
        }
        case DrawItem::Kind::Chart:
            return htmlChart(d);
    }
    return {};
}

// Besides = + - @, this also flags a leading tab, a carriage return and the full-width forms of
// those four signs. Empty text is never flagged.
bool looksLikeFormula(const QString& text) {
    if (text.isEmpty()) return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' || c == u'＝' ||
           c == u'＋' || c == u'－' || c == u'＠';
}

// The decimals a number needs to show as exactly as it is stored (at most four).
int decimalsOf(Money m) {
    // Strips trailing zeros from the stored fraction. With four stored decimals, a remainder of
    // 5000 (that is, 0.5) loses three zeros and gives 1, 1234 gives 4, and 0 returns at once. A
    // negative amount leaves a negative remainder, which strips the same way.
    int64_t raw = m.raw() % Money::Scale;
    if (raw == 0) return 0;
    int decimals = 4;
    while (raw % 10 == 0) {
        raw /= 10;
        --decimals;
    }
    return decimals;
}

}  // namespace

namespace {

// The device's pages take the report's paper size, without margins; then painting begins.
void beginPages(QPagedPaintDevice& device, QPainter& painter, const QSizeF& pageSize) {
    // ExactMatch keeps the report's own size instead of snapping to a nearby standard sheet, and
    // Portrait keeps width and height as given. All of this is set before painter.begin so that
    // the first page already has it.
    device.setPageSize(QPageSize(pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!painter.begin(&device)) throw ExportError(QStringLiteral("无法开始绘制页面。"));
}

void setUpPdf(QPdfWriter& pdf, const QString& title) {
    // renderPage receives the device's width and height in these 300-per-inch dots as its target
    // rectangle.
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("Zorvan"));
    // An empty title leaves the PDF's title unset.
    if (!title.isEmpty()) pdf.setTitle(title);
}

void writePng(const QImage& image, const QString& file) {
    QSaveFile out(file);
    // This works like writeWhole, but the image is encoded straight into the save file, so an
    // encoding failure also throws and leaves the target untouched.
    if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit())
        throw ExportError(QStringLiteral("无法写入文件：%1（%2）").arg(shownPath(file), out.errorString()));
}

}  // namespace

void paintDocument(QPagedPaintDevice& device, const Document& doc, qsizetype from, qsizetype to) {
    // For an empty document or one without a paper size, no painter is begun and nothing is
    // painted.
    if (doc.pages.isEmpty() || doc.pageSize.isEmpty()) return;
    // A negative or too large value of to means the last page, and from is then clamped into [0,
    // to]. For example, 3 pages with from 5 and to -1 give to 2 and from 2, so only the last page
    // is painted.
    if (to < 0 || to >= doc.pages.size()) to = doc.pages.size() - 1;
    from = std::clamp<qsizetype>(from, 0, to);
    QPainter painter;
    beginPages(device, painter, doc.pageSize);
    for (qsizetype p = from; p <= to; ++p) {
        // Each page after the first opens a new device page; the first uses the page that
        // painter.begin opened.
        if (p > from) device.newPage();
        renderPage(painter, doc, p, QRectF(0, 0, device.width(), device.height()));
    }
    painter.end();
}

void exportPdf(const Document& doc, const QString& file, const QString& title) {
    if (doc.pages.isEmpty()) throw ExportError(QStringLiteral("报表没有可导出的页面。"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QPdfWriter pdf(&buffer);
        setUpPdf(pdf, title);
        paintDocument(pdf, doc);
    }
    // An empty buffer means the writer produced nothing, so no file is touched.
    if (buffer.data().isEmpty()) throw ExportError(QStringLiteral("无法写入文件：%1").arg(shownPath(file)));
    // The text layer read back as the characters drawn (see PdfText.h). Written whole under a
    // temporary name, so that a failure leaves an existing file as it was and a new one gets the
    // mode the user's umask gives, as every other file written here.
    writeWhole(file, mendPdfText(buffer.data(), doc));
}

QStringList exportPngPages(const Document& doc, const QString& prefix, double dpi) {
    if (doc.pages.isEmpty()) throw ExportError(QStringLiteral("报表没有可导出的页面。"));
    QStringList files;
    // Pages are numbered from 1. A failure on page n throws with pages 1 to n-1 already written.
    for (qsizetype p = 0; p < doc.pages.size(); ++p) {
        const QString file = QStringLiteral("%1-%2.png").arg(prefix).arg(p + 1);
        writePng(renderPageImage(doc, p, dpi), file);
        files << file;
    }
    return files;
}

qsizetype printPdf(const Template& report, const PrintData& data, const ReportVariables& variables,
                   const QString& file, const QString& title) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TextDrawn drawn;
    qsizetype pages = 0;
    {
        QPdfWriter pdf(&buffer);
        setUpPdf(pdf, title);
        QPainter painter;
        pages =
            layoutReportPages(report, data, variables,
                              [&](const LaidOutPage& page, qsizetype index, qsizetype, const QSizeF& size) {
                                  if (index == 0)
                                      beginPages(pdf, painter, size);
                                  else
                                      pdf.newPage();
                                  renderPage(painter, page, size, QRectF(0, 0, pdf.width(), pdf.height()));
                                  drawn.add(page);
                              });
        // When layout delivers no page, the painter never began and must not be ended.
        if (painter.isActive()) painter.end();
    }
    if (buffer.data().isEmpty()) throw ExportError(QStringLiteral("无法写入文件：%1").arg(shownPath(file)));
    writeWhole(file, mendPdfText(buffer.data(), drawn));
    return pages;
}

QStringList printPngPages(const Template& report, const PrintData& data, const ReportVariables& variables,
                          const QString& prefix, double dpi) {
    QStringList files;
    layoutReportPages(report, data, variables,
                      [&](const LaidOutPage& page, qsizetype index, qsizetype, const QSizeF& size) {
                          // The file name comes from the layout's zero-based index, so the names
                          // match those of exportPngPages.
                          const QString file = QStringLiteral("%1-%2.png").arg(prefix).arg(index + 1);
                          writePng(renderPageImage(page, size, dpi), file);
                          files << file;
                      });
    return files;
}

void exportHtml(const Document& doc, const QString& file, const QString& title) {
    // On screen, each page is a white sheet centred on grey with a gap and a shadow. In print, the
    // grey, the gaps and the shadow go, and every sheet ends with a page break. All item classes
    // sit absolutely inside their page, whose hidden overflow crops items at the paper's edge.
    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
            "<style>\nbody{background:#888;margin:0;padding:8mm 0;font-family:'Noto Sans CJK SC',"
            "sans-serif}\n.p{position:relative;background:#fff;margin:0 auto 8mm;overflow:hidden;"
            "box-shadow:0 0 2mm #444}\n.t,.r,.l,.i{position:absolute;box-sizing:border-box;margin:0}\n"
            ".t{display:flex;overflow:hidden;padding:0 0.6mm;line-height:1.15}\n"
            "@media print{body{background:none;padding:0}.p{margin:0;box-shadow:none;"
            "page-break-after:always}}\n</style>\n</head>\n<body>\n")
            .arg(title.toHtmlEscaped());
    for (const LaidOutPage& page : doc.pages) {
        // Every sheet takes the document's single paper size.
        html += QStringLiteral("<div class=\"p\" style=\"width:%1;height:%2\">\n")
                    .arg(mm(doc.pageSize.width()), mm(doc.pageSize.height()));
        for (const DrawItem& d : page.items) html += htmlItem(d);
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    // Encoded as UTF-8 to match the meta charset.
    writeWhole(file, html.toUtf8());
}

QString csvField(const Value& value) {
    QString text = value.displayText();
    // Only Text values get the apostrophe, so a negative number keeps its plain form. The test
    // looks at the displayed text.
    if (value.type() == Value::Type::Text && looksLikeFormula(text)) text.prepend(u'\'');
    // Quotes inside the field are doubled, so a"b is written as "a""b".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

void exportCsv(const Dataset& data, const QString& file) {
    QString text;
    QStringList header;
    // Column names pass through csvField too, so they are quoted and guarded like data. Every line
    // ends in CRLF, and a short row is not padded.
    for (const QString& c : data.columns) header << csvField(Value::text(c));
    text += header.join(u',') + QStringLiteral("\r\n");
    for (const QList<Value>& row : data.rows) {
        QStringList fields;
        for (const Value& v : row) fields << csvField(v);
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    // The UTF-8 byte-order mark goes before the text.
    writeWhole(file, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

void exportXlsx(const Dataset& data, const QString& file, const QString& sheetName) {
    // The header row counts too, so at most kMaxSheetRows - 1 data rows fit.
    if (data.rows.size() + 1 > kMaxSheetRows)
        throw ExportError(QStringLiteral("数据超出了 Excel 表格的行数上限，无法导出。"));
    const QString target = QFileInfo(file).absoluteFilePath();
    // The temporary file sits beside the target so that the final rename stays within one
    // directory. It is opened and closed here only to reserve a unique name for the workbook
    // library to write to.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX.tmp"));
    if (!temp.open())
        throw ExportError(QStringLiteral("无法写入文件：%1（%2）").arg(shownPath(file), temp.errorString()));
    temp.close();

    Workbook book(temp.fileName());
    if (!book.get()) throw ExportError(QStringLiteral("无法创建 Excel 文件：%1").arg(shownPath(file)));
    QString name = sheetName;
    // Characters a sheet name may not contain are removed and the name is cut to 31 characters. An
    // empty result passes null, so the library picks its default name.
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\']")));
    const QByteArray sheetUtf8 = name.left(31).toUtf8();
    lxw_worksheet* sheet =
        workbook_add_worksheet(book.get(), sheetUtf8.isEmpty() ? nullptr : sheetUtf8.constData());
    lxw_format* bold = workbook_add_format(book.get());
    if (!sheet || !bold) throw ExportError(QStringLiteral("无法创建 Excel 工作表。"));
    format_set_bold(bold);
    // Number formats by decimals, so that 12.5 shows as 12.50 only where the data has it so.
    lxw_format* decimals[5] = {};
    // One number format per decimal count, created on first use and then shared by every cell that
    // needs it. For example, d = 2 makes the format 0.00 and d = 0 makes 0. d comes from
    // decimalsOf, so it stays within the five slots.
    auto numberFormat = [&](int d) {
        if (!decimals[d]) {
            decimals[d] = workbook_add_format(book.get());
            format_set_num_format(decimals[d],
                                  d == 0 ? "0" : QByteArray("0.").append(QByteArray(d, '0')).constData());
        }
        return decimals[d];
    };
    auto fail = [&](lxw_error rc) {
        throw ExportError(
            QStringLiteral("写入 Excel 单元格失败：%1").arg(QString::fromUtf8(lxw_strerror(rc))));
    };
    // Empty text leaves the cell blank, and longer text is cut to the cell limit before encoding.
    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString& text, lxw_format* f) {
        if (text.isEmpty()) return;
        if (lxw_error rc =
                worksheet_write_string(sheet, r, c, text.left(kMaxCellChars).toUtf8().constData(), f))
            fail(rc);
    };

    // Row 0 holds the column names in bold, so data row r goes to sheet row r + 1.
    for (qsizetype c = 0; c < data.columns.size(); ++c) writeText(0, lxw_col_t(c), data.columns.at(c), bold);
    // Amounts up to 900 719 925 474.0992 are exact in a double; a workbook holds nothing more precise.
    for (qsizetype r = 0; r < data.rows.size(); ++r) {
        const QList<Value>& row = data.rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            const Value& v = row.at(c);
            const auto sheetRow = lxw_row_t(r + 1);
            lxw_error rc = LXW_NO_ERROR;
            if (v.type() == Value::Type::Number) {
                // Each Number cell gets the format for the decimals its own stored value has.
                rc = worksheet_write_number(sheet, sheetRow, lxw_col_t(c), v.asNumber().toDouble(),
                                            numberFormat(decimalsOf(v.asNumber())));
            } else if (v.type() == Value::Type::Integer) {
                // Integers need no decimals and get no format.
                rc = worksheet_write_number(sheet, sheetRow, lxw_col_t(c), double(v.asInteger()), nullptr);
            } else {
                // Dates, booleans and text all go in as their display text, so dates become text
                // cells.
                writeText(sheetRow, lxw_col_t(c), v.displayText(), nullptr);
            }
            if (rc) fail(rc);
        }
    }
    // close writes the workbook out, so errors from writing surface here.
    if (lxw_error rc = book.close())
        throw ExportError(QStringLiteral("无法写入文件：%1（%2）")
                              .arg(shownPath(file), QString::fromUtf8(lxw_strerror(rc))));
    // The finished file gets the same mode as the other exports before it takes the target's
    // place.
    SetUsualFileMode(temp.fileName());
    // rename replaces an existing target in one step. On failure, the workbook stays under the
    // temporary name, and the QTemporaryFile removes it when it is destroyed.
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) !=
        0)
        throw ExportError(
            QStringLiteral("无法保存文件：%1，请确认该文件没有被其他程序打开。").arg(shownPath(file)));
}

}  // namespace zv::print
