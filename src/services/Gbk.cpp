/*
 * Converts between Qt strings and GBK bytes with glibc iconv. toGbk passes the text's code points
 * to iconv as 4-byte UTF-32LE units, and fromGbk decodes GBK through UTF-8. Both call one loop
 * that replaces each unconvertible unit with '?' and carries on. gbkLength is simply the size of
 * toGbk's result.
 */
#include "services/Gbk.h"

#include <iconv.h>

#include <QList>

#include <cerrno>
#include <vector>

namespace zv {

namespace {

// Converts with glibc iconv; unconvertible input is replaced by '?' (one byte per input unit).
QByteArray convert(const char* to, const char* from, const QByteArray& in, int unitSize) {
    iconv_t cd = iconv_open(to, from);
    // If iconv cannot open this pair of encodings, the input bytes are returned unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return in;
    // The buffer is only a working chunk; output that does not fit arrives over several passes of
    // the loop.
    std::vector<char> out(static_cast<size_t>(in.size()) * 2 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    QByteArray result;
    while (srcLeft > 0) {
        char* dst = out.data();
        size_t dstLeft = out.size();
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        result.append(out.data(), static_cast<qsizetype>(out.size() - dstLeft));
        if (rc == static_cast<size_t>(-1)) {
            // On E2BIG the converted part is already appended, so the loop simply reuses the
            // buffer.
            if (errno == E2BIG) continue;
            // EILSEQ / EINVAL: skip one input unit and write a replacement.
            const size_t skip = qMin(srcLeft, static_cast<size_t>(unitSize));
            src += skip;
            srcLeft -= skip;
            result.append('?');
            // For a UTF-32 target, three zero bytes follow '?' so that it fills a whole 4-byte
            // unit.
            if (unitSize > 1 && QByteArray(to).startsWith("UTF-32")) result.append(3, '\0');
        }
    }
    iconv_close(cd);
    return result;
}

}  // namespace

QByteArray toGbk(const QString& text) {
    const QList<uint> ucs4 = text.toUcs4();
    QByteArray in(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * 4);
    return convert("GBK", "UTF-32LE", in, 4);
}

QString fromGbk(const QByteArray& bytes) {
    const QByteArray utf8 = convert("UTF-8", "GBK", bytes, 1);
    return QString::fromUtf8(utf8);
}

int gbkLength(const QString& text) {
    // Characters that GBK cannot hold count one byte each, as the '?' that replaces them.
    return static_cast<int>(toGbk(text).size());
}

}  // namespace zv
