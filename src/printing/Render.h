#pragma once

// Draws laid-out pages with a QPainter: the one drawing path for screen, printer, PDF and images.

#include "printing/Layout.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace zv::print {

// Draws page `page` of doc so that the whole page fills target (device coordinates of the
// painter). Fonts are sized from the page scale and the device's resolution, so a page looks the same
// on every device. Barcodes are drawn as
// symbols (see Barcode.h) and charts with paintChart (see Chart.h); a payload that cannot be encoded prints a
// red crossed frame with the reason.
void renderPage(QPainter& painter, const Document& doc, qsizetype page, const QRectF& target);

// The same for one page of the given size in millimetres (a page laid out on its own).
void renderPage(QPainter& painter, const LaidOutPage& page, const QSizeF& pageSize, const QRectF& target);

// The page as a white image at dpi dots per inch.
QImage renderPageImage(const Document& doc, qsizetype page, double dpi);
QImage renderPageImage(const LaidOutPage& page, const QSizeF& pageSize, double dpi);

}  // namespace zv::print
