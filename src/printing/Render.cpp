#include "printing/Render.h"

#include "printing/Barcode.h"
#include "printing/Chart.h"

#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QPaintDevice>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace zv::print {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kTextPadding = 0.6;  // mm between a text and its frame

class Painter {
public:
    Painter(QPainter& p, const QSizeF& pageSize, const QRectF& target)
        : p_(p), origin_(target.topLeft()), scale_(target.width() / pageSize.width()) {
        const QPaintDevice* device = p.device();
        dpi_ = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    }

    void draw(const DrawItem& d) {
        switch (d.kind) {
            case DrawItem::Kind::Text:
                drawText(d, d.text);
                drawBorders(d);
                return;
            case DrawItem::Kind::Line:
                p_.setPen(pen(d.color, d.lineWidth));
                p_.drawLine(point(d.rect.topLeft()), point(d.rect.bottomRight()));
                return;
            case DrawItem::Kind::Rect:
                if (d.fill.isValid()) p_.fillRect(rect(d.rect), d.fill);
                if (d.lineWidth > 0) {
                    p_.setPen(pen(d.color, d.lineWidth));
                    p_.setBrush(Qt::NoBrush);
                    p_.drawRect(rect(d.rect));
                }
                return;
            case DrawItem::Kind::Image:
                drawImage(d);
                return;
            case DrawItem::Kind::Barcode:
                drawBarcode(d);
                return;
            case DrawItem::Kind::Chart:
                if (!d.chart) return;
                p_.save();
                p_.setFont(font(d.font));
                paintChart(p_, rect(d.rect), d.chart->def, d.chart->series);
                p_.restore();
                return;
        }
    }

private:
    QPointF point(const QPointF& mm) const { return origin_ + mm * scale_; }
    QRectF rect(const QRectF& mm) const { return QRectF(point(mm.topLeft()), mm.size() * scale_); }

    QPen pen(const QColor& color, double widthMm) const {
        QPen pen(color);
        pen.setWidthF(std::max(widthMm * scale_, 0.5));
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }

    QFont font(const FontSpec& f) const {
        QFont font(f.family);
        // Point size on this device giving the template's size at the page scale.
        const double pixels = f.pointSize * kMmPerPoint * scale_;
        font.setPointSizeF(std::max(pixels * 72.0 / dpi_, 0.5));
        font.setBold(f.bold);
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        // Draw every character with the glyph the font's character map gives it. Shaping a Latin
        // run (a bill number "JH.20261214-00001", a goods code) substitutes other glyphs for the
        // digits in the CJK fonts; those glyphs have no character behind them, so a PDF's text layer
        // would lose the digits. The scripts a bill prints need no shaping to read correctly.
        font.setStyleStrategy(QFont::PreferNoShaping);
        return font;
    }

    void drawText(const DrawItem& d, const QString& text) {
        if (text.isEmpty()) return;
        QRectF r = rect(d.rect.adjusted(kTextPadding, 0, -kTextPadding, 0));
        if (r.width() <= 0) r = rect(d.rect);
        p_.setFont(font(d.font));
        p_.setPen(d.color);
        int flags = static_cast<int>(d.alignment);
        if (d.wrap) flags |= Qt::TextWordWrap;
        p_.save();
        p_.setClipRect(rect(d.rect), Qt::IntersectClip);
        p_.drawText(r, flags, text);
        p_.restore();
    }

    void drawBorders(const DrawItem& d) {
        if (!d.borders) return;
        p_.setPen(pen(d.color, d.lineWidth));
        const QRectF r = rect(d.rect);
        if (d.borders & Qt::LeftEdge) p_.drawLine(r.topLeft(), r.bottomLeft());
        if (d.borders & Qt::TopEdge) p_.drawLine(r.topLeft(), r.topRight());
        if (d.borders & Qt::RightEdge) p_.drawLine(r.topRight(), r.bottomRight());
        if (d.borders & Qt::BottomEdge) p_.drawLine(r.bottomLeft(), r.bottomRight());
    }

    const BarcodeSymbol& symbol(const DrawItem& d) {
        const QString key = d.barcodeType + QChar(u'\n') + d.text;
        auto it = symbols_.find(key);
        if (it == symbols_.end()) it = symbols_.insert(key, encodeBarcode(d.barcodeType, d.text));
        return *it;
    }

    // The bars fill the item's rectangle above the human-readable text: a linear symbol is stretched
    // to the width (every module keeps its share), a QR code stays square in the middle. A payload
    // that cannot be encoded prints a red crossed frame with the reason instead of a wrong symbol.
    void drawBarcode(const DrawItem& d) {
        if (d.text.isEmpty()) return;  // an empty label or filler row
        const BarcodeSymbol& s = symbol(d);
        if (!s.ok()) {
            drawFault(d, s.error);
            return;
        }
        QRectF area = d.rect;
        DrawItem caption = d;
        if (d.showText && !s.twoDimensional) {
            const double textHeight = std::min(d.font.pointSize * kMmPerPoint * 1.15, d.rect.height() * 0.4);
            area.setBottom(area.bottom() - textHeight);
            caption.rect = QRectF(d.rect.left(), area.bottom(), d.rect.width(), textHeight);
            caption.alignment = Qt::AlignHCenter | Qt::AlignTop;
            caption.wrap = false;
        }
        double sx = area.width() / s.size.width();
        double sy = area.height() / s.size.height();
        QPointF origin = area.topLeft();
        if (s.twoDimensional) {
            sx = sy = std::min(sx, sy);
            origin +=
                QPointF((area.width() - s.size.width() * sx) / 2, (area.height() - s.size.height() * sy) / 2);
        }
        p_.setPen(Qt::NoPen);
        for (const QRectF& bar : s.bars) {
            const QRectF mm(origin.x() + bar.x() * sx, origin.y() + bar.y() * sy, bar.width() * sx,
                            bar.height() * sy);
            p_.fillRect(rect(mm), d.color);
        }
        if (d.showText && !s.twoDimensional) drawText(caption, s.text);
    }

    // A red crossed frame with the reason, where an item cannot print what it should.
    void drawFault(const DrawItem& d, const QString& reason) {
        const QColor red(200, 0, 0);
        p_.setPen(pen(red, 0.3));
        p_.setBrush(Qt::NoBrush);
        const QRectF r = rect(d.rect);
        p_.drawRect(r);
        p_.drawLine(r.topLeft(), r.bottomRight());
        p_.drawLine(r.bottomLeft(), r.topRight());
        DrawItem message = d;
        message.color = red;
        message.alignment = Qt::AlignCenter;
        message.wrap = true;
        message.font.pointSize = std::min(d.font.pointSize, 8.0);
        drawText(message, reason);
    }

    // The template's loader checked the picture; one changed or removed since prints as a fault
    // rather than leaving a silent gap.
    void drawImage(const DrawItem& d) {
        auto it = images_.find(d.imagePath);
        if (it == images_.end()) it = images_.insert(d.imagePath, QImage(d.imagePath));
        const QImage& image = *it;
        if (image.isNull()) {
            drawFault(d,
                      QStringLiteral("图片无法读取：%1").arg(shownText(QFileInfo(d.imagePath).fileName())));
            return;
        }
        QRectF r = rect(d.rect);
        if (d.keepAspect) {
            const QSizeF fitted = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            r = QRectF(r.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        }
        p_.drawImage(r, image);
    }

    QPainter& p_;
    QPointF origin_;
    double scale_;  // device units per millimetre
    double dpi_ = 96;
    QHash<QString, QImage> images_;
    QHash<QString, BarcodeSymbol> symbols_;
};

}  // namespace

void renderPage(QPainter& painter, const LaidOutPage& page, const QSizeF& pageSize, const QRectF& target) {
    if (pageSize.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Painter p(painter, pageSize, target);
    for (const DrawItem& d : page.items) p.draw(d);
    painter.restore();
}

void renderPage(QPainter& painter, const Document& doc, qsizetype page, const QRectF& target) {
    if (page < 0 || page >= doc.pages.size()) return;
    renderPage(painter, doc.pages[page], doc.pageSize, target);
}

QImage renderPageImage(const LaidOutPage& page, const QSizeF& pageSize, double dpi) {
    const QSize size(static_cast<int>(std::lround(pageSize.width() / 25.4 * dpi)),
                     static_cast<int>(std::lround(pageSize.height() / 25.4 * dpi)));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, page, pageSize, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

QImage renderPageImage(const Document& doc, qsizetype page, double dpi) {
    if (page < 0 || page >= doc.pages.size()) return {};
    return renderPageImage(doc.pages[page], doc.pageSize, dpi);
}

}  // namespace zv::print
