#include "printing/Barcode.h"

#include "printing/Expr.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace zv::print {

namespace {

// What each symbology can hold at most: Code 128 and Code 39 in characters, a QR code in bytes of
// UTF-8 (version 40 at the lowest error correction). A longer payload is refused before the library
// spends time on it.
constexpr qsizetype kMaxCode128Chars = 256;
constexpr qsizetype kMaxCode39Chars = 86;
constexpr qsizetype kMaxQrBytes = 2953;

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

BarcodeSymbol encodeBarcode(const QString& type, const QString& payload) {
    BarcodeSymbol result;
    const QString kind = type.trimmed().toLower();
    int symbology = 0;
    if (kind.isEmpty() || kind == QLatin1String("code128"))
        symbology = BARCODE_CODE128;
    else if (kind == QLatin1String("code39"))
        symbology = BARCODE_CODE39;
    else if (kind == QLatin1String("ean13"))
        symbology = BARCODE_EANX;
    else if (kind == QLatin1String("qrcode"))
        symbology = BARCODE_QRCODE;
    else {
        result.error = QStringLiteral("不支持的条码类型“%1”").arg(shownText(type));
        return result;
    }
    if (payload.isEmpty()) {
        result.error = QStringLiteral("条码内容为空");
        return result;
    }
    if (symbology == BARCODE_EANX) {
        // An EAN-13 takes 12 digits (the check digit is added) or 13 with a correct check digit; the
        // library would also accept shorter EAN-8 or add-on forms, which a goods barcode is not.
        const bool digits =
            std::all_of(payload.begin(), payload.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits || (payload.size() != 12 && payload.size() != 13)) {
            result.error = QStringLiteral("EAN-13 条码须为 12 或 13 位数字：%1").arg(shownText(payload));
            return result;
        }
    }
    const QByteArray data = payload.toUtf8();
    const bool qr = symbology == BARCODE_QRCODE;
    const qsizetype length = qr ? data.size() : payload.size();
    const qsizetype capacity = qr                            ? kMaxQrBytes
                               : symbology == BARCODE_CODE39 ? kMaxCode39Chars
                                                             : kMaxCode128Chars;
    if (length > capacity) {
        result.error = QStringLiteral("条码内容过长（%1 %2，此种条码至多 %3 %2）：%4")
                           .arg(length)
                           .arg(qr ? QStringLiteral("字节") : QStringLiteral("个字符"))
                           .arg(capacity)
                           .arg(shownText(payload));
        return result;
    }

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        result.error = QStringLiteral("条码库无法分配内存");
        return result;
    }
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;  // the renderer prints the text with the item's font
    symbol->scale = 1;
    if (symbology == BARCODE_QRCODE) {
        symbol->whitespace_width = 4;
        symbol->whitespace_height = 4;
    } else {
        symbol->whitespace_width = 10;
    }
    int status =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    if (status < ZINT_ERROR) status = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (status >= ZINT_ERROR || !symbol->vector) {
        result.error =
            QStringLiteral("条码“%1”无法编码：%2").arg(shownText(payload), QString::fromUtf8(symbol->errtxt));
        return result;
    }

    // The vector output's unit depends on the library's scale handling; measure it from the symbol's
    // width in modules and the quiet zones asked for, and report everything in modules.
    const zint_vector* v = symbol->vector;
    const int totalModules = symbol->width + 2 * symbol->whitespace_width;
    if (totalModules <= 0 || v->width <= 0) {
        result.error = QStringLiteral("条码“%1”无法编码").arg(shownText(payload));
        return result;
    }
    const double unit = totalModules / double(v->width);
    result.size = QSizeF(v->width * unit, v->height * unit);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        result.bars.append(QRectF(r->x * unit, r->y * unit, r->width * unit, r->height * unit));
    result.modules = symbol->width;
    result.twoDimensional = symbology == BARCODE_QRCODE;
    result.text = symbol->text[0] ? QString::fromUtf8(reinterpret_cast<const char*>(symbol->text)) : payload;
    return result;
}

}  // namespace zv::print
