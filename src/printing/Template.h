#pragma once

// Report templates: the model of a ".fr3" file and its loader.
//
// A template is declarative XML in UTF-8 (the operator manual's page "报表模板格式" describes it for
// people who edit templates):
//
//   <report version="1" name="...">
//     <page paper="A4" orientation="portrait" margin-left="10" .../>      optional, millimetres
//     <font family="SimSun" size="10"/>                                   optional default font
//     <band type="reportTitle|pageHeader|masterData|detailHeader|detailData|detailFooter|
//                 pageFooter|summary" height="..."> items </band>          in this order, each once
//   </report>
//
// Items: <text>, <line>, <rect>, <image>, <barcode>, <columns> (automatic columns of a list) and <chart>
// (bars per category of a dataset, optionally with a line; see Chart.h). The
// content of <text> and <barcode> is literal text in which "[...]" holds an expression (see Expr.h):
// "单号：[主表.单据编号]", "合计 [SUM([从表.金额])]" or "[[从表.数量] * 2]"; the expression ends at the
// "]" that matches its "[" (brackets inside quoted texts do not count). "\[", "\]" and "\\" print a
// literal "[", "]" and "\".
// Anything else (an unknown element or attribute, a missing or bad value, an unknown name in an
// expression, bands out of order, another version) fails to load with the file, the line, the element
// and, for items, the band and the item.

#include "printing/Chart.h"
#include "printing/Expr.h"

#include "services/Error.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace zv::print {

// Why a template cannot be used. message() says it all in one sentence; the parts are kept for
// callers and tests.
class TemplateError : public Error {
public:
    TemplateError(QString file, qint64 line, QString element, QString band, QString item, QString reason);

    const QString& file() const { return file_; }
    qint64 line() const { return line_; }  // 0 when unknown
    const QString& element() const { return element_; }
    const QString& band() const { return band_; }  // empty outside bands
    const QString& item() const { return item_; }  // empty outside items
    const QString& reason() const { return reason_; }

private:
    QString file_;
    qint64 line_;
    QString element_;
    QString band_;
    QString item_;
    QString reason_;
};

enum class BandType {
    ReportTitle,
    PageHeader,
    MasterData,
    DetailHeader,
    DetailData,
    DetailFooter,
    PageFooter,
    Summary,
};
QString bandTypeName(BandType type);

struct FontSpec {
    QString family;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Literal text with embedded expressions.
struct TextPart {
    QString literal;  // used when expr is not valid
    Expr expr;
};

struct Item {
    enum class Kind { Text, Line, Rect, Image, Barcode, Columns, Chart };
    Kind kind = Kind::Text;
    QString element;  // the XML element name
    QString name;     // the name attribute, or "第N项" (position within the band)
    qint64 line = 0;  // where it is in the file

    QRectF rect;  // millimetres from the band's top left; a line runs from topLeft to bottomRight
    QList<TextPart> parts;
    QString format;  // for every embedded value: a number pattern or a date pattern
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    // <text hide-empty="true">: a value that prints as nothing is left out with the label before it
    // (the literal text back to the previous value); the item is left out when no value prints.
    bool hideEmpty = false;
    FontSpec font;
    QColor color = Qt::black;
    Qt::Edges borders;
    double lineWidth = 0.2;  // mm: lines, rectangles and text borders
    QColor fill;             // invalid: no fill
    QString imagePath;       // absolute, resolved against the template's folder
    bool keepAspect = true;
    QString barcodeType;  // code128, ean13, code39, qrcode
    bool showText = true;
    QStringList excludedColumns;  // <columns>: dataset columns left out
    // <chart>: the columns it draws, summed per category over all rows of its dataset. Allowed in the
    // reportTitle and summary bands, which print once and see every row.
    ChartDef chart;

    bool usesPageCount() const;
};

struct Band {
    BandType type = BandType::ReportTitle;
    double height = 0;
    qint64 line = 0;
    QList<Item> items;
    // detailData only: the rows are filled with empty rows up to this many (e.g. "SumRow");
    Expr fillTo;
    // detailData only: labels, several per row of the page. across > 1 or a column width makes a
    // grid of cells columnWidth wide, columnGap and rowGap apart, at most down rows per page (0: as
    // many as fit).
    int across = 1;
    double columnWidth = 0;
    double columnGap = 0;
    double rowGap = 0;
    int down = 0;
};

struct PageSetup {
    QString paper = QStringLiteral("A4");
    double width = 210;  // after orientation
    double height = 297;
    bool landscape = false;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;

    double contentWidth() const { return width - marginLeft - marginRight; }
    double contentHeight() const { return height - marginTop - marginBottom; }
};

class Template {
public:
    static constexpr int kVersion = 1;

    // Reads and checks a template file. Throws TemplateError.
    static Template load(const QString& path);
    // Checks template text; fileName names it in errors and resolves image paths.
    static Template fromXml(const QByteArray& xml, const QString& fileName);

    const QString& fileName() const { return fileName_; }
    const QString& name() const { return name_; }
    const PageSetup& page() const { return page_; }
    // Another paper for the same bands (the preview's page set-up); laid out again afterwards.
    void setPage(const PageSetup& page) { page_ = page; }
    const FontSpec& font() const { return font_; }
    const QList<Band>& bands() const { return bands_; }
    const Band* band(BandType type) const;

private:
    QString fileName_;
    QString name_;
    PageSetup page_;
    FontSpec font_;
    QList<Band> bands_;
};

// Splits text with embedded "[expression]" parts. Throws ExprError for an unclosed "[" or a bad
// expression.
QList<TextPart> parseTextParts(const QString& text);

}  // namespace zv::print
