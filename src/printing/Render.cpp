#include "printing/Render.h"

#include <QFont>
#include <QHash>
#include <QPaintDevice>
#include <QPen>

#include <cmath>

namespace zv::print {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kTextPadding = 0.6;  // mm between a text and its frame

class Painter {
public:
    Painter(QPainter& p, const Document& doc, const QRectF& target)
        : p_(p), origin_(target.topLeft()), scale_(target.width() / doc.pageSize.width()) {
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
            case DrawItem::Kind::Barcode: {
                p_.setPen(pen(d.color, 0.2));
                p_.setBrush(Qt::NoBrush);
                p_.drawRect(rect(d.rect));
                DrawItem text = d;
                text.alignment = Qt::AlignCenter;
                if (d.showText) drawText(text, d.text);
                return;
            }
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

    void drawImage(const DrawItem& d) {
        auto it = images_.find(d.imagePath);
        if (it == images_.end()) it = images_.insert(d.imagePath, QImage(d.imagePath));
        const QImage& image = *it;
        if (image.isNull()) return;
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
};

}  // namespace

void renderPage(QPainter& painter, const Document& doc, qsizetype page, const QRectF& target) {
    if (page < 0 || page >= doc.pages.size() || doc.pageSize.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Painter p(painter, doc, target);
    for (const DrawItem& d : doc.pages[page].items) p.draw(d);
    painter.restore();
}

QImage renderPageImage(const Document& doc, qsizetype page, double dpi) {
    const QSize size(static_cast<int>(std::lround(doc.pageSize.width() / 25.4 * dpi)),
                     static_cast<int>(std::lround(doc.pageSize.height() / 25.4 * dpi)));
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(painter, doc, page, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

}  // namespace zv::print
