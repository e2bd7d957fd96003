/*
 * Reads a report template into a Template and refuses anything it does not know. A template is an
 * XML document whose <report> root holds an optional <page> and <font>, then <band> elements with
 * their items. Template::load caps the file size and passes the bytes to fromXml, which first runs
 * checkEncoding so that bad UTF-8 is placed at its true line, then drives a Loader. Loader walks
 * the stream once, top-down through readRoot, readPage or readFont, readBand and readItem, and
 * every element's attributes go through Attrs, which records each name read so that done() can
 * reject the rest. Every fault throws TemplateError, whose parts composeMessage joins into one
 * message.
 */
#include "printing/Template.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace zv::print {

namespace {

QString composeMessage(const QString& file, qint64 line, const QString& element, const QString& band,
                       const QString& item, const QString& reason) {
    QString where = QStringLiteral("报表模板“%1”").arg(file);
    if (line > 0) where += QStringLiteral("第%1行").arg(line);
    if (!element.isEmpty()) where += QStringLiteral("，元素 <%1>").arg(shownText(element));
    if (!band.isEmpty()) where += QStringLiteral("，带区 %1").arg(band);
    if (!item.isEmpty()) where += QStringLiteral("，项目“%1”").arg(shownText(item));
    return where + QStringLiteral("：") + reason;
}

struct BandName {
    const char16_t* name;
    BandType type;
};
// Maps the spelling used in type= to a BandType; bandTypeName searches the same table in the other
// direction, so a new band type needs an entry here to be readable or named.
constexpr BandName kBandNames[] = {
    {u"reportTitle", BandType::ReportTitle}, {u"pageHeader", BandType::PageHeader},
    {u"masterData", BandType::MasterData},   {u"detailHeader", BandType::DetailHeader},
    {u"detailData", BandType::DetailData},   {u"detailFooter", BandType::DetailFooter},
    {u"pageFooter", BandType::PageFooter},   {u"summary", BandType::Summary},
};

struct Paper {
    const char16_t* name;
    double width;
    double height;
};
// Sizes in millimetres, portrait, as (width, height); readPage swaps the two for landscape.
constexpr Paper kPapers[] = {
    {u"A3", 297, 420}, {u"A4", 210, 297}, {u"A5", 148, 210}, {u"B5", 176, 250}, {u"Letter", 215.9, 279.4},
};

// A0 fits; a page much larger is a mistake whose picture alone would take gigabytes.
constexpr double kMaxPageSide = 1200;
// A picture larger than a photograph of 40 megapixels is not a logo or stamp (and takes 160 MB).
constexpr qint64 kMaxImagePixels = 40'000'000;
// The text of one <text> or <barcode> and a format: every printed copy of the item carries it.
constexpr qsizetype kMaxItemText = 10000;
// Also caps the length of a chart's title.
constexpr qsizetype kMaxFormatLength = 100;
constexpr double kTolerance = 0.01;  // mm allowed past a band's or page's edge (rounding in files)

// Why the picture at path cannot be printed; empty when it can. Only the header is read here, the
// picture itself when it is painted.
QString imageFault(const QString& path, const QString& src) {
    // The checks run cheapest first: existence, regular file, non-empty, and only then the image
    // header.
    const QFileInfo info(path);
    const QString shown = shownText(src);
    if (!info.exists()) return QStringLiteral("图片文件“%1”不存在").arg(shown);
    if (!info.isFile()) return QStringLiteral("图片文件“%1”不是普通文件").arg(shown);
    if (info.size() == 0) return QStringLiteral("图片文件“%1”是空文件").arg(shown);
    QImageReader reader(path);
    // QImageReader::size reads the header without decoding the pixels, so even a huge picture is
    // judged cheaply.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return QStringLiteral("图片文件“%1”无法读取：%2").arg(shown, reader.errorString());
    // Widened to qint64 before multiplying so that two large int sides cannot overflow. For
    // example, 8000×6000 = 48 000 000 exceeds the cap, and the message gives the limit as 4000
    // (万像素).
    if (qint64(size.width()) * size.height() > kMaxImagePixels)
        return QStringLiteral("图片“%1”过大（%2×%3 像素，至多 %4 万像素）")
            .arg(shown)
            .arg(size.width())
            .arg(size.height())
            .arg(kMaxImagePixels / 10000);
    return {};
}

// The encoding the XML declaration names, lower case; empty when there is none.
QByteArray declaredEncoding(const QByteArray& xml) {
    // Only a declaration at the very first byte counts; otherwise the result is empty and
    // checkEncoding scans the bytes as UTF-8.
    if (!xml.startsWith("<?xml")) return {};
    const qsizetype end = xml.indexOf("?>");
    // Restricts the search to the declaration, so the word encoding later in the document is never
    // picked up. Without a closing ?> the range is empty and the result is empty.
    const QByteArray decl = xml.left(end < 0 ? 0 : end);
    const qsizetype at = decl.indexOf("encoding");
    if (at < 0) return {};
    qsizetype i = decl.indexOf('=', at);
    if (i < 0) return {};
    ++i;
    while (i < decl.size() && (decl[i] == ' ' || decl[i] == '\t')) ++i;
    // The value must be quoted, and the same quote character closes it: encoding = 'GBK' yields
    // gbk.
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) return {};
    const qsizetype close = decl.indexOf(decl[i], i + 1);
    return close < 0 ? QByteArray() : decl.mid(i + 1, close - i - 1).toLower();
}

// Offset of the first byte that does not belong to well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF); -1 when all of it is.
qsizetype firstInvalidUtf8(const QByteArray& bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // Lead bytes C0, C1 and F5 to FF fall through to the refusal. The narrower second-byte
        // ranges exclude overlong forms (E0, F0), UTF-16 surrogates (ED) and values past U+10FFFF
        // (F4).
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return i;
        }
        // The i + len > n test catches a sequence cut off at the end before any of its bytes past
        // the buffer is read. For example, E4 B8 as the last two bytes returns the offset of the
        // E4.
        if (i + len > n || s[i + 1] < lo || s[i + 1] > hi) return i;
        // Bytes after the second need only be continuation bytes of the form 10xxxxxx; the second
        // byte's range check already covered that byte.
        for (int k = 2; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return i;
        }
        i += len;
    }
    return -1;
}

// A template is UTF-8. The XML reader reports a wrongly encoded byte at the first line whatever
// its place, so the bytes are checked first and the fault is named at its real line.
void checkEncoding(const QByteArray& xml, const QString& fileName) {
    // The byte scan assumes UTF-8 and would misplace faults in UTF-16, so input that starts with a
    // UTF-16 byte order mark is not scanned.
    if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF")) return;  // UTF-16: the reader's own
    const QByteArray declared = declaredEncoding(xml);
    // A document that declares another encoding is not scanned here; only a declared UTF-8 (either
    // spelling) or no declaration at all is checked.
    if (!declared.isEmpty() && declared != "utf-8" && declared != "utf8") return;
    const qsizetype bad = firstInvalidUtf8(xml);
    if (bad < 0) return;
    const qint64 line = xml.left(bad).count('\n') + 1;
    throw TemplateError(
        fileName, line, {}, {}, {},
        QStringLiteral("不是有效的 XML：文字编码无效（第%1字节），报表模板应为 UTF-8 编码").arg(bad + 1));
}

// Single-pass parser over one document: run() consumes the reader, and the public fields hold a
// result only when run() returns without throwing.
class Loader {
public:
    Loader(const QByteArray& data, const QString& fileName) : xml_(data), file_(fileName) {}

    void run() { readRoot(); }

    // What the file says; Template::fromXml takes them over.
    PageSetup page;
    // Starts from FontSpec's defaults. <font> overwrites it, and each item copies it as its
    // starting font, so <font> has to precede the bands, which readRoot enforces.
    FontSpec font;
    QString name;
    // In file order, which readBand also forces to be ascending band-type order.
    QList<Band> bands;

private:
    // Without an explicit line the reader's current line is used. Attrs passes the line captured
    // at its start tag, and item text passes the item's own line, because by then the reader has
    // moved on.
    [[noreturn]] void fail(const QString& reason, const QString& element = {}, const QString& band = {},
                           const QString& item = {}, qint64 line = -1) const {
        throw TemplateError(file_, line < 0 ? xml_.lineNumber() : line, element, band, item, reason);
    }

    [[noreturn]] void failXml() const { fail(QStringLiteral("不是有效的 XML：%1").arg(xml_.errorString())); }

    // Next start or end element; anything but blanks and comments in between fails.
    QXmlStreamReader::TokenType nextElement(const QString& context) {
        // Returns on EndDocument too, so each caller must treat it as a truncated document.
        // Invalid input, a DOCTYPE and entity references throw. Non-blank text throws with the
        // context element and at most 20 trimmed characters of the text.
        for (;;) {
            const auto token = xml_.readNext();
            switch (token) {
                case QXmlStreamReader::StartElement:
                case QXmlStreamReader::EndElement:
                case QXmlStreamReader::EndDocument:
                    return token;
                case QXmlStreamReader::Invalid:
                    failXml();
                case QXmlStreamReader::DTD:
                    fail(QStringLiteral("模板中不允许文档类型声明（DOCTYPE）"));
                case QXmlStreamReader::EntityReference:
                    fail(QStringLiteral("模板中不允许实体引用"));
                case QXmlStreamReader::Characters:
                    if (!xml_.isWhitespace())
                        fail(QStringLiteral("此处不应有文字“%1”").arg(xml_.text().trimmed().left(20)),
                             context);
                    break;
                default:
                    break;  // declaration, comments, processing instructions
            }
        }
    }

    // Attribute access that remembers which attributes were read, so that anything else is refused.
    class Attrs {
    public:
        // Snapshots the attributes and the line when constructed, so it must be built while the
        // reader sits on the element's start tag.
        Attrs(const Loader& l, QString element, QString band, QString item)
            : l_(l),
              attrs_(l.xml_.attributes()),
              element_(std::move(element)),
              band_(std::move(band)),
              item_(std::move(item)),
              line_(l.xml_.lineNumber()) {}

        [[noreturn]] void fail(const QString& reason) const {
            l_.fail(reason, element_, band_, item_, line_);
        }

        // Marks the name as known even when the attribute is absent. Merely probing an attribute,
        // as readBand does for detail-only ones, therefore also admits it in done().
        std::optional<QString> text(const char16_t* name) {
            known_.insert(QString::fromUtf16(name));
            if (!attrs_.hasAttribute(QString::fromUtf16(name))) return std::nullopt;
            return attrs_.value(QString::fromUtf16(name)).toString();
        }
        QString text(const char16_t* name, const QString& fallback) { return text(name).value_or(fallback); }
        QString required(const char16_t* name) {
            auto v = text(name);
            if (!v) fail(QStringLiteral("缺少属性 %1").arg(QStringView(name)));
            return *v;
        }
        // A number of millimetres (or points); negative only when allowed.
        double number(const char16_t* name, std::optional<double> fallback, bool allowNegative = false) {
            auto v = text(name);
            if (!v) {
                if (!fallback) fail(QStringLiteral("缺少属性 %1").arg(QStringView(name)));
                return *fallback;
            }
            bool ok = false;
            const double d = v->trimmed().toDouble(&ok);
            // The upper bound of 100000 applies before any page or band check, so values like 1e9
            // and non-finite ones are refused here. Surrounding blanks are trimmed, so " 12.5 "
            // passes.
            if (!ok || !std::isfinite(d) || d > 100000)
                fail(QStringLiteral("属性 %1 的值“%2”不是有效的数字")
                         .arg(QStringView(name))
                         .arg(shownText(*v)));
            if (d < 0 && !allowNegative)
                fail(QStringLiteral("属性 %1 的值“%2”不能为负数").arg(QStringView(name)).arg(shownText(*v)));
            return d;
        }
        // A missing attribute returns fallback without a range check; a present value must lie in
        // [min, max], both ends included.
        int integer(const char16_t* name, int fallback, int min, int max) {
            auto v = text(name);
            if (!v) return fallback;
            bool ok = false;
            const int i = v->trimmed().toInt(&ok);
            if (!ok || i < min || i > max)
                fail(QStringLiteral("属性 %1 的值“%2”应为 %3 到 %4 的整数")
                         .arg(QStringView(name))
                         .arg(shownText(*v))
                         .arg(min)
                         .arg(max));
            return i;
        }
        // Only the exact spellings true, 1, false and 0 are accepted; True or yes fail.
        bool boolean(const char16_t* name, bool fallback) {
            auto v = text(name);
            if (!v) return fallback;
            if (*v == u"true" || *v == u"1") return true;
            if (*v == u"false" || *v == u"0") return false;
            fail(QStringLiteral("属性 %1 的值“%2”应为 true 或 false")
                     .arg(QStringView(name))
                     .arg(shownText(*v)));
        }
        // A present value that QColor::fromString cannot read fails rather than falling back, so a
        // misspelt colour never prints silently in black.
        QColor color(const char16_t* name, const QColor& fallback) {
            auto v = text(name);
            if (!v) return fallback;
            const QColor c = QColor::fromString(*v);
            if (!c.isValid())
                fail(QStringLiteral("属性 %1 的值“%2”不是颜色").arg(QStringView(name)).arg(shownText(*v)));
            return c;
        }
        // Exact, case-sensitive comparison with each option name; the failure lists all the names
        // joined by 、.
        template <typename T>
        T choice(const char16_t* name, std::initializer_list<std::pair<const char16_t*, T>> options,
                 T fallback) {
            auto v = text(name);
            if (!v) return fallback;
            QStringList names;
            for (const auto& [n, value] : options) {
                if (*v == QStringView(n)) return value;
                names << QString::fromUtf16(n);
            }
            fail(QStringLiteral("属性 %1 的值“%2”无效（可用：%3）")
                     .arg(QStringView(name))
                     .arg(shownText(*v))
                     .arg(names.join(QStringLiteral("、"))));
        }
        // Call after all reads: refuses attributes nobody asked for.
        void done() const {
            // Compares qualified names, so a prefixed attribute is unknown unless it was read
            // under exactly that prefixed name.
            for (const auto& a : attrs_) {
                if (!known_.contains(a.qualifiedName().toString()))
                    fail(QStringLiteral("未知的属性 %1").arg(shownText(a.qualifiedName().toString())));
            }
        }

    private:
        const Loader& l_;
        QXmlStreamAttributes attrs_;
        QString element_, band_, item_;
        qint64 line_;
        QSet<QString> known_;
    };

    void readRoot() {
        if (nextElement({}) != QXmlStreamReader::StartElement) failXml();
        if (xml_.name() != u"report")
            fail(QStringLiteral("根元素应为 <report>，却是 <%1>").arg(shownText(xml_.name().toString())),
                 shownText(xml_.name().toString()));
        Attrs a(*this, QStringLiteral("report"), {}, {});
        // The version is compared only after done(), so an unknown attribute on <report> is
        // reported before a version mismatch. The value must equal Template::kVersion as a decimal
        // after trimming.
        const QString version = a.required(u"version");
        name = a.text(u"name", {});
        a.done();
        if (version.trimmed() != QString::number(Template::kVersion))
            a.fail(QStringLiteral("不支持的模板版本“%1”（本程序读取版本 %2）")
                       .arg(shownText(version))
                       .arg(Template::kVersion));

        // page and font may each appear at most once, and both before the first band. lastBand
        // carries the previous band's type into readBand, starting below every type.
        bool seenPage = false, seenFont = false;
        int lastBand = -1;
        for (;;) {
            const auto token = nextElement(QStringLiteral("report"));
            // Child elements are consumed whole by their readers, so the only end tag that can
            // arrive here is </report>.
            if (token == QXmlStreamReader::EndElement) break;
            if (token == QXmlStreamReader::EndDocument) failXml();
            const QString el = xml_.name().toString();
            if (el == u"page" || el == u"font") {
                if (!bands.isEmpty()) fail(QStringLiteral("<%1> 应写在所有带区之前").arg(el), el);
                bool& seen = el == u"page" ? seenPage : seenFont;
                if (seen) fail(QStringLiteral("<%1> 只能出现一次").arg(el), el);
                seen = true;
                if (el == u"page")
                    readPage();
                else
                    readFont();
            } else if (el == u"band") {
                Band b = readBand(lastBand);
                lastBand = static_cast<int>(b.type);
                bands.append(std::move(b));
            } else {
                fail(QStringLiteral("未知的元素 <%1>").arg(shownText(el)), shownText(el));
            }
        }
        // Nothing may follow the root element.
        for (;;) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::EndDocument) break;
            if (token == QXmlStreamReader::Invalid) failXml();
            // Comments, blanks and processing instructions after the root pass; another element
            // after it is refused.
            if (token == QXmlStreamReader::StartElement) fail(QStringLiteral("</report> 之后不应再有元素"));
        }
    }

    void skipEmpty(const QString& el) {
        // The next token must be the element's own end tag; non-blank text already fails inside
        // nextElement.
        if (nextElement(el) != QXmlStreamReader::EndElement)
            fail(QStringLiteral("<%1> 中不能有子元素").arg(el), el);
    }

    void readPage() {
        Attrs a(*this, QStringLiteral("page"), {}, {});
        // The table lookup ignores case, but Custom is matched exactly. For example, paper="a4"
        // with orientation landscape takes 210×297 from the table and stores width 297 and height
        // 210; page.paper keeps the spelling as written.
        page.paper = a.text(u"paper", QStringLiteral("A4"));
        const bool landscape =
            a.choice<bool>(u"orientation", {{u"portrait", false}, {u"landscape", true}}, false);
        const auto width = a.text(u"width");
        const auto height = a.text(u"height");
        double w = 0, h = 0;
        bool known = false;
        for (const Paper& p : kPapers) {
            if (page.paper.compare(QStringView(p.name), Qt::CaseInsensitive) == 0) {
                w = p.width;
                h = p.height;
                known = true;
            }
        }
        if (page.paper == u"Custom") {
            if (!width || !height) a.fail(QStringLiteral("自定义纸张（Custom）需要 width 和 height"));
        } else if (!known) {
            a.fail(QStringLiteral("未知的纸张“%1”（可用：A3、A4、A5、B5、Letter、Custom）")
                       .arg(shownText(page.paper)));
        } else if (width || height) {
            a.fail(QStringLiteral("width 和 height 只用于自定义纸张（paper=\"Custom\"）"));
        }
        if (width) w = a.number(u"width", std::nullopt);
        if (height) h = a.number(u"height", std::nullopt);
        // Checked on the unswapped sizes, which is enough because both sides share the same
        // limits.
        if (w < 10 || h < 10) a.fail(QStringLiteral("纸张至少 10 毫米宽、10 毫米高"));
        if (w > kMaxPageSide || h > kMaxPageSide)
            a.fail(QStringLiteral("纸张的宽和高至多 %1 毫米").arg(kMaxPageSide));
        page.landscape = landscape;
        page.width = landscape ? h : w;
        page.height = landscape ? w : h;
        page.marginLeft = a.number(u"margin-left", 10);
        page.marginTop = a.number(u"margin-top", 10);
        page.marginRight = a.number(u"margin-right", 10);
        page.marginBottom = a.number(u"margin-bottom", 10);
        a.done();
        // Margins default to 10 mm each and cannot be negative; margins that leave less than 1 mm
        // of content either way are refused.
        if (page.contentWidth() < 1 || page.contentHeight() < 1) a.fail(QStringLiteral("页边距大于纸张"));
        skipEmpty(QStringLiteral("page"));
    }

    // Each attribute falls back to the current value in f, so an item starts from the report's
    // <font> and overrides only what it names. The size range is checked even when no size is
    // given.
    void readFontAttrs(Attrs& a, FontSpec& f, const char16_t* familyName, const char16_t* sizeName) {
        f.family = a.text(familyName, f.family);
        f.pointSize = a.number(sizeName, f.pointSize);
        if (f.pointSize < 1 || f.pointSize > 200) a.fail(QStringLiteral("字号应在 1 到 200 之间"));
        f.bold = a.boolean(u"bold", f.bold);
        f.italic = a.boolean(u"italic", f.italic);
        f.underline = a.boolean(u"underline", f.underline);
    }

    void readFont() {
        Attrs a(*this, QStringLiteral("font"), {}, {});
        readFontAttrs(a, font, u"family", u"size");
        a.done();
        skipEmpty(QStringLiteral("font"));
    }

    // Types must strictly increase: a value equal to lastBand is a duplicate and a lower value is
    // out of order. Because lastBand only grows, no type can appear twice even when the copies are
    // not adjacent.
    Band readBand(int lastBand) {
        Attrs a(*this, QStringLiteral("band"), {}, {});
        Band b;
        b.line = xml_.lineNumber();
        const QString type = a.required(u"type");
        bool found = false;
        for (const BandName& n : kBandNames) {
            if (type == QStringView(n.name)) {
                b.type = n.type;
                found = true;
            }
        }
        if (!found) {
            QStringList names;
            for (const BandName& n : kBandNames) names << QString::fromUtf16(n.name);
            a.fail(QStringLiteral("未知的带区类型“%1”（可用：%2）")
                       .arg(shownText(type), names.join(QStringLiteral("、"))));
        }
        const QString bandName = bandTypeName(b.type);
        if (static_cast<int>(b.type) == lastBand)
            a.fail(QStringLiteral("带区 %1 只能出现一次").arg(bandName));
        if (static_cast<int>(b.type) < lastBand)
            a.fail(QStringLiteral("带区 %1 应写在 %2 之前")
                       .arg(bandName, bandTypeName(static_cast<BandType>(lastBand))));
        // Height is required; it must be positive and may exceed the page's content height only by
        // kTolerance.
        b.height = a.number(u"height", std::nullopt);
        if (b.height <= 0 || b.height > page.contentHeight() + kTolerance)
            a.fail(QStringLiteral("带区高度应大于 0 且不超过页面可用高度 %1 毫米").arg(page.contentHeight()));

        // dataset= is optional and only confirms the fixed binding: masterData must name 主表 and
        // detailData 从表, and any other band refuses the attribute.
        if (const auto ds = a.text(u"dataset")) {
            const QString expected = b.type == BandType::MasterData   ? QStringLiteral("主表")
                                     : b.type == BandType::DetailData ? QStringLiteral("从表")
                                                                      : QString();
            if (expected.isEmpty()) a.fail(QStringLiteral("只有 masterData 和 detailData 带区绑定数据集"));
            if (*ds != u"主表" && *ds != u"从表")
                a.fail(QStringLiteral("未知的数据集“%1”（只有“主表”和“从表”）").arg(shownText(*ds)));
            if (*ds != expected) a.fail(QStringLiteral("%1 带区绑定数据集“%2”").arg(bandName, expected));
        }
        const bool detail = b.type == BandType::DetailData;
        // Probing with text() both detects a misplaced detail-only attribute and marks it known
        // for done().
        for (const char16_t* only :
             {u"fill-to", u"across", u"column-width", u"column-gap", u"row-gap", u"down"}) {
            if (!detail && a.text(only))
                a.fail(QStringLiteral("属性 %1 只用于 detailData 带区").arg(QStringView(only)));
        }
        if (detail) {
            if (const auto fill = a.text(u"fill-to")) {
                try {
                    // fill-to is parsed once, here; an ExprError becomes a TemplateError at the
                    // band's start tag.
                    b.fillTo = Expr::parse(*fill);
                } catch (const ExprError& e) {
                    a.fail(e.message());
                }
            }
            b.across = a.integer(u"across", 1, 1, 50);
            b.columnWidth = a.number(u"column-width", 0);
            b.columnGap = a.number(u"column-gap", 0);
            b.rowGap = a.number(u"row-gap", 0);
            b.down = a.integer(u"down", 0, 0, 500);
            // A column width of 0, the default, splits the content width evenly. For example, 190
            // mm of content, across 3 and a gap of 5 give (190 − 2×5) / 3 = 60 mm.
            if (b.columnWidth <= 0)
                b.columnWidth = (page.contentWidth() - b.columnGap * (b.across - 1)) / b.across;
            // An explicit width is checked against the page: 3 × 60 + 2 × 5 = 190 fits a content
            // width of 190 mm, and anything beyond it plus kTolerance fails.
            if (b.across * b.columnWidth + (b.across - 1) * b.columnGap > page.contentWidth() + kTolerance)
                a.fail(QStringLiteral("%1 列标签宽度合计超出页面可用宽度 %2 毫米")
                           .arg(b.across)
                           .arg(page.contentWidth()));
        }
        a.done();

        // Items of a detail band sit in one label column, so they are measured against the column
        // width, not the page.
        const double bandWidth = detail ? b.columnWidth : page.contentWidth();
        int index = 0;
        for (;;) {
            const auto token = nextElement(QStringLiteral("band"));
            if (token == QXmlStreamReader::EndElement) break;
            if (token == QXmlStreamReader::EndDocument) failXml();
            // Counts items from 1; the count names an unnamed item (第N项) in messages.
            ++index;
            b.items.append(readItem(b, bandName, index, bandWidth));
        }
        return b;
    }

    Item readItem(const Band& b, const QString& bandName, int index, double bandWidth) {
        Item it;
        it.element = xml_.name().toString();
        it.line = xml_.lineNumber();
        const QString fallbackName = QStringLiteral("第%1项").arg(index);
        static const QSet<QString> known = {QStringLiteral("text"),    QStringLiteral("line"),
                                            QStringLiteral("rect"),    QStringLiteral("image"),
                                            QStringLiteral("barcode"), QStringLiteral("columns"),
                                            QStringLiteral("chart")};
        // The element is checked before Attrs is built, and name is read straight from the
        // attributes so that even attribute faults can name the item. a.text(u"name") then only
        // marks it known.
        if (!known.contains(it.element))
            fail(QStringLiteral("未知的元素 <%1>").arg(shownText(it.element)), shownText(it.element),
                 bandName, fallbackName);
        {
            const auto attrs = xml_.attributes();
            it.name = attrs.hasAttribute(QStringLiteral("name"))
                          ? attrs.value(QStringLiteral("name")).toString()
                          : fallbackName;
        }
        Attrs a(*this, it.element, bandName, it.name);
        a.text(u"name");
        it.font = font;

        if (it.element == u"line") {
            it.kind = Item::Kind::Line;
            const double x1 = a.number(u"x1", std::nullopt), y1 = a.number(u"y1", std::nullopt);
            const double x2 = a.number(u"x2", std::nullopt), y2 = a.number(u"y2", std::nullopt);
            // Line endpoints are kept as given, so the rect may have a negative width or height;
            // normalized() is applied only for the bounds check.
            it.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
            it.lineWidth = a.number(u"width", 0.2);
            it.color = a.color(u"color", Qt::black);
        } else {
            const bool columns = it.element == u"columns";
            // <columns> defaults to filling the band from its x and y to the right and bottom
            // edges; every other item must give all four values.
            it.rect.setX(a.number(u"x", columns ? std::optional<double>(0) : std::nullopt));
            it.rect.setY(a.number(u"y", columns ? std::optional<double>(0) : std::nullopt));
            it.rect.setWidth(
                a.number(u"width", columns ? std::optional<double>(bandWidth - it.rect.x()) : std::nullopt));
            it.rect.setHeight(
                a.number(u"height", columns ? std::optional<double>(b.height - it.rect.y()) : std::nullopt));
        }

        // readChart sets the kind and reads the chart's own attributes; none of the later element
        // branches match <chart>, so it keeps that kind.
        if (it.element == u"chart") readChart(a, b, it);

        if (it.element == u"text" || it.element == u"columns") {
            readFontAttrs(a, it.font, u"font-family", u"font-size");
            it.color = a.color(u"color", Qt::black);
            it.format = a.text(u"format", {});
            if (it.format.size() > kMaxFormatLength)
                a.fail(QStringLiteral("属性 format 过长（至多 %1 个字符）").arg(kMaxFormatLength));
            it.lineWidth = a.number(u"border-width", 0.2);
            const QString border =
                a.text(u"border", it.element == u"columns" ? QStringLiteral("all") : QString());
            // border is all, none, or any combination of the letters L, T, R and B; a repeated
            // letter is harmless because the flags are ORed. Without the attribute, text gets no
            // border and columns get all four.
            if (border == u"all") {
                it.borders = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
            } else if (border != u"none") {
                for (QChar c : border) {
                    if (c == u'L')
                        it.borders |= Qt::LeftEdge;
                    else if (c == u'T')
                        it.borders |= Qt::TopEdge;
                    else if (c == u'R')
                        it.borders |= Qt::RightEdge;
                    else if (c == u'B')
                        it.borders |= Qt::BottomEdge;
                    else
                        a.fail(QStringLiteral("属性 border 的值“%1”无效（all、none 或 L、T、R、B 的组合）")
                                   .arg(shownText(border)));
                }
            }
        }
        if (it.element == u"text") {
            it.kind = Item::Kind::Text;
            const Qt::Alignment h = a.choice<Qt::Alignment>(
                u"align",
                {{u"left", Qt::AlignLeft}, {u"center", Qt::AlignHCenter}, {u"right", Qt::AlignRight}},
                Qt::AlignLeft);
            const Qt::Alignment v = a.choice<Qt::Alignment>(
                u"valign",
                {{u"top", Qt::AlignTop}, {u"middle", Qt::AlignVCenter}, {u"bottom", Qt::AlignBottom}},
                Qt::AlignVCenter);
            // Defaults to left alignment, vertically centred.
            it.alignment = h | v;
            it.wrap = a.boolean(u"wrap", false);
            it.hideEmpty = a.boolean(u"hide-empty", false);
        } else if (it.element == u"columns") {
            it.kind = Item::Kind::Columns;
            // Restricted to these four bands.
            if (b.type != BandType::DetailHeader && b.type != BandType::DetailData &&
                b.type != BandType::DetailFooter && b.type != BandType::Summary)
                a.fail(
                    QStringLiteral("自动列只能放在 detailHeader、detailData、detailFooter 或 summary 带区"));
            // exclude is a comma-separated list; empty entries are skipped and each name is
            // trimmed.
            for (const QString& c : a.text(u"exclude", {}).split(u',', Qt::SkipEmptyParts))
                it.excludedColumns << c.trimmed();
        } else if (it.element == u"rect") {
            it.kind = Item::Kind::Rect;
            it.lineWidth = a.number(u"line-width", 0.2);
            it.color = a.color(u"color", Qt::black);
            it.fill = a.color(u"fill", QColor());
        } else if (it.element == u"image") {
            it.kind = Item::Kind::Image;
            const QString src = a.required(u"src");
            it.keepAspect = a.boolean(u"keep-aspect", true);
            // src is resolved against the template's own folder, so a relative path follows the
            // template file; an absolute src is used as given, then cleaned.
            const QString dir = QFileInfo(file_).absolutePath();
            it.imagePath = QDir::cleanPath(QDir(dir).absoluteFilePath(src));
            if (const QString fault = imageFault(it.imagePath, src); !fault.isEmpty()) a.fail(fault);
        } else if (it.element == u"barcode") {
            it.kind = Item::Kind::Barcode;
            it.barcodeType = a.choice<QString>(u"type",
                                               {{u"code128", QStringLiteral("code128")},
                                                {u"code39", QStringLiteral("code39")},
                                                {u"ean13", QStringLiteral("ean13")},
                                                {u"qrcode", QStringLiteral("qrcode")}},
                                               QStringLiteral("code128"));
            it.showText = a.boolean(u"show-text", true);
        }
        a.done();

        // Geometry inside the band.
        const QRectF r = it.rect.normalized();
        // A line may be flat in one direction (horizontal or vertical), so it is exempt from the
        // positive-size check.
        if (it.kind != Item::Kind::Line && (it.rect.width() <= 0 || it.rect.height() <= 0))
            a.fail(QStringLiteral("宽度和高度应大于 0"));
        if (r.right() > bandWidth + kTolerance || r.bottom() > b.height + kTolerance)
            a.fail(QStringLiteral("项目超出带区（带区宽 %1 毫米、高 %2 毫米）").arg(bandWidth).arg(b.height));

        if (it.kind == Item::Kind::Text || it.kind == Item::Kind::Barcode) {
            // readElementText consumes through the end tag and stops with UnexpectedElementError
            // on a child element. That error is tested before the generic one so the message can
            // say that no children are allowed.
            const QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            // Uses the item's start line, because the reader now sits at the item's end tag.
            if (content.size() > kMaxItemText)
                fail(QStringLiteral("<%1> 的文字过长（至多 %2 个字符）").arg(it.element).arg(kMaxItemText),
                     it.element, bandName, it.name, it.line);
            if (xml_.error() == QXmlStreamReader::UnexpectedElementError)
                fail(QStringLiteral("<%1> 中只能有文字，不能有子元素").arg(it.element), it.element, bandName,
                     it.name);
            if (xml_.hasError()) failXml();
            try {
                // The text is trimmed first, so the indentation and line breaks around an
                // element's text do not print.
                it.parts = parseTextParts(content.trimmed());
            } catch (const ExprError& e) {
                fail(e.message(), it.element, bandName, it.name, it.line);
            }
        } else {
            skipItemEnd(it, bandName);
        }
        return it;
    }

    // <chart>: one picture of all rows of a dataset, so only in a band that prints once.
    void readChart(Attrs& a, const Band& b, Item& it) {
        it.kind = Item::Kind::Chart;
        if (b.type != BandType::ReportTitle && b.type != BandType::Summary)
            a.fail(QStringLiteral("图表只能放在 reportTitle 或 summary 带区"));
        readFontAttrs(a, it.font, u"font-family", u"font-size");
        const QString dataset = a.text(u"dataset", QStringLiteral("从表"));
        if (dataset != u"主表" && dataset != u"从表")
            a.fail(QStringLiteral("未知的数据集“%1”（只有“主表”和“从表”）").arg(shownText(dataset)));
        it.chart.dataset = dataset == u"主表" ? DatasetId::Main : DatasetId::Detail;
        // A required column must be present; any given column must be non-blank, and the value is
        // stored trimmed. line may be omitted and is then empty.
        const auto column = [&a](const char16_t* name, bool required) {
            const std::optional<QString> v =
                required ? std::optional<QString>(a.required(name)) : a.text(name);
            if (v && v->trimmed().isEmpty())
                a.fail(QStringLiteral("属性 %1 不能为空").arg(QStringView(name)));
            return v.value_or(QString()).trimmed();
        };
        it.chart.category = column(u"category", true);
        it.chart.bars = column(u"bars", true);
        it.chart.line = column(u"line", false);
        it.chart.title = a.text(u"title", {});
        if (it.chart.title.size() > kMaxFormatLength)
            a.fail(QStringLiteral("属性 title 过长（至多 %1 个字符）").arg(kMaxFormatLength));
    }

    void skipItemEnd(const Item& it, const QString& bandName) {
        if (nextElement(it.element) != QXmlStreamReader::EndElement)
            fail(QStringLiteral("<%1> 中不能有子元素").arg(it.element), it.element, bandName, it.name);
    }

    QXmlStreamReader xml_;
    QString file_;
};

}  // namespace

// Keeps the parts separately as well as the composed message.
TemplateError::TemplateError(QString file, qint64 line, QString element, QString band, QString item,
                             QString reason)
    : Error(composeMessage(file, line, element, band, item, reason)),
      file_(std::move(file)),
      line_(line),
      element_(std::move(element)),
      band_(std::move(band)),
      item_(std::move(item)),
      reason_(std::move(reason)) {}

// Reverse lookup in kBandNames; a type missing from the table gives an empty name.
QString bandTypeName(BandType type) {
    for (const BandName& n : kBandNames) {
        if (n.type == type) return QString::fromUtf16(n.name);
    }
    return {};
}

// Literal parts carry a default Expr that is not valid and are skipped; the result is true as soon
// as any expression reports a page-count use.
bool Item::usesPageCount() const {
    for (const TextPart& p : parts) {
        if (p.expr.isValid() && p.expr.usesPageCount()) return true;
    }
    return false;
}

// A backslash escapes only [, ] and itself; any other backslash stays literal. For example, No.
// [BillCode] \[x\] gives the literal "No. ", the expression BillCode, then the literal " [x]".
QList<TextPart> parseTextParts(const QString& text) {
    QList<TextPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size() &&
            (text[i + 1] == u'[' || text[i + 1] == u']' || text[i + 1] == u'\\')) {
            literal += text[i + 1];
            i += 2;
            continue;
        }
        if (c == u']') {
            throw ExprError(QStringLiteral("文字“%1”中的“]”没有对应的“[”（文字中的方括号写作“\\[”和“\\]”）")
                                .arg(shownText(text)));
        }
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // The expression runs to the matching "]", over nested field brackets and quoted texts.
        int depth = 1;
        qsizetype j = i + 1;
        QChar quote;
        for (; j < text.size() && depth > 0; ++j) {
            const QChar d = text[j];
            if (!quote.isNull()) {
                if (d == quote) quote = QChar();
            } else if (d == u'\'' || d == u'"') {
                quote = d;
            } else if (d == u'[') {
                ++depth;
            } else if (d == u']') {
                --depth;
            }
        }
        if (depth > 0) throw ExprError(QStringLiteral("文字“%1”中的“[”没有对应的“]”").arg(shownText(text)));
        // Pending literal text is flushed before the expression so that the parts keep their order
        // in the text.
        if (!literal.isEmpty()) parts.append(TextPart{literal, {}});
        literal.clear();
        // j stands just past the closing ], so the length j − i − 2 drops both brackets: for [ab]
        // at i = 0, j is 4 and the source is ab.
        const QString source = text.mid(i + 1, j - i - 2);
        if (source.trimmed().isEmpty())
            throw ExprError(QStringLiteral("文字“%1”中有空的“[]”").arg(shownText(text)));
        parts.append(TextPart{{}, Expr::parse(source)});
        // Scanning resumes right after the closing bracket.
        i = j;
    }
    if (!literal.isEmpty()) parts.append(TextPart{literal, {}});
    return parts;
}

Template Template::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw TemplateError(path, 0, {}, {}, {}, QStringLiteral("无法读取文件：%1").arg(f.errorString()));
    }
    // Templates are small; a huge file is not one.
    if (f.size() > 16 * 1024 * 1024)
        throw TemplateError(path, 0, {}, {}, {}, QStringLiteral("文件过大，不是报表模板"));
    return fromXml(f.readAll(), path);
}

Template Template::fromXml(const QByteArray& xml, const QString& fileName) {
    // The encoding check runs on the raw bytes before any parsing. The fields are copied only
    // after run() returns, so a failed load yields no Template at all.
    checkEncoding(xml, fileName);
    Loader loader(xml, fileName);
    loader.run();
    Template t;
    t.fileName_ = fileName;
    t.name_ = loader.name;
    t.page_ = loader.page;
    t.font_ = loader.font;
    t.bands_ = loader.bands;
    return t;
}

// Returns the first band of that type, or nullptr; the loader refuses a second band of the same
// type, so there is at most one.
const Band* Template::band(BandType type) const {
    for (const Band& b : bands_) {
        if (b.type == type) return &b;
    }
    return nullptr;
}

}  // namespace zv::print
