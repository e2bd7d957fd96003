#pragma once

// Barcode symbols through libzint: the bars of a symbol in module units, ready to be scaled into the
// millimetre rectangle of a template's <barcode> item.

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace zv::print {

struct BarcodeSymbol {
    QString error;       // why the payload cannot be encoded; empty when it was
    QList<QRectF> bars;  // dark rectangles in modules, from the top left of the symbol's quiet zone
    QSizeF size;         // the symbol with its quiet zones, in modules
    int modules = 0;     // the width of the symbol itself in modules (without quiet zones)
    QString text;        // the human-readable text (EAN-13 with its check digit)
    bool twoDimensional = false;

    bool ok() const { return error.isEmpty(); }
};

// Encodes payload as type ("code128", "code39", "ean13" or "qrcode", ignoring case). An empty payload
// or one the symbology cannot hold (letters in an EAN-13, Chinese in a Code 128) gives a symbol with
// an error and no bars.
BarcodeSymbol encodeBarcode(const QString& type, const QString& payload);

}  // namespace zv::print
