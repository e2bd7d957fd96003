/*
 * Post-processes a PDF written by the PDF engine so that its ToUnicode maps name the characters
 * the document actually drew. TextDrawn gathers the drawn characters and fonts from laid-out
 * pages. mendPdfText finds font dictionaries that reference ToUnicode streams, parses each
 * uncompressed map, and rewrites single-character entries the document did not draw to the drawn
 * character that shares the glyph. Changed maps are spliced back, and the cross-reference table is
 * rebuilt with shifted offsets. Whenever the file departs from the expected shape, the input comes
 * back unchanged.
 */
#include "printing/PdfText.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <optional>

namespace zv::print {

namespace {

// A font the document draws with, as the renderer chooses it, and its PostScript name (what the
// PDF engine writes as /BaseFont).
struct UsedFont {
    QRawFont raw;
    QByteArray postscriptName;
    // Filled from the sorted drawn characters, so each list is in ascending code point order and
    // the first entry is the smallest.
    QHash<quint32, QList<char32_t>> drawnByGlyph;  // glyph -> drawn characters that have it
};

quint32 glyphOf(const QRawFont& raw, char32_t c) {
    const QString s = QString::fromUcs4(&c, 1);
    const QList<quint32> glyphs = raw.glyphIndexesForString(s);
    // Glyph 0 is the missing glyph, so 0 serves as "no usable glyph", both for a missing character
    // and for a character that does not map to exactly one glyph.
    return glyphs.size() == 1 ? glyphs.first() : 0;
}

// Name record 6 of the font's name table.
QByteArray postscriptNameOf(const QRawFont& raw) {
    // The header holds the record count at byte 2 and the string storage offset at byte 4,
    // followed by 12-byte records from byte 6. Each record holds the platform at +0, the name id
    // at +6, the length at +8 and the offset at +10.
    const QByteArray t = raw.fontTable("name");
    if (t.size() < 6) return {};
    const auto* d = reinterpret_cast<const uchar*>(t.constData());
    const int count = qFromBigEndian<quint16>(d + 2);
    const int strings = qFromBigEndian<quint16>(d + 4);
    // Each record is bounds-checked before it is read, and so is the string it points to.
    for (int i = 0; i < count && 6 + 12 * (i + 1) <= t.size(); ++i) {
        const uchar* r = d + 6 + 12 * i;
        const int platform = qFromBigEndian<quint16>(r);
        const int nameId = qFromBigEndian<quint16>(r + 6);
        const int length = qFromBigEndian<quint16>(r + 8);
        const int offset = strings + qFromBigEndian<quint16>(r + 10);
        if (nameId != 6 || offset + length > t.size()) continue;
        // Mac platform names are single-byte and are returned as they are. Unicode and Windows
        // names are UTF-16BE, of which only the low byte of each pair is kept.
        if (platform == 1) return t.mid(offset, length);
        if (platform == 3 || platform == 0) {
            QByteArray ascii;
            for (int k = 0; k + 1 < length; k += 2) ascii += char(d[offset + k + 1]);
            return ascii;
        }
    }
    return {};
}

// For example, "XYZ+Sans-Bold" becomes "sansbold". This lets a name from the PDF and one from the
// font's name table compare equal despite a subset prefix, case and punctuation.
QByteArray comparableName(QByteArray name) {
    if (const qsizetype plus = name.indexOf('+'); plus >= 0) name = name.mid(plus + 1);
    QByteArray out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) out += char(std::tolower(c));
    return out;
}

// Everything the document draws as text, and the fonts it draws with (chosen as Render.cpp does).
struct DrawnText {
    QSet<char32_t> characters;
    QList<UsedFont> fonts;
};

DrawnText resolveDrawnText(const QSet<char32_t>& characters, const QList<FontSpec>& fonts) {
    DrawnText drawn;
    drawn.characters = characters;
    // A QSet has no fixed order; sorting makes the choice of drawnByGlyph's first entry
    // deterministic.
    QList<char32_t> sorted(characters.begin(), characters.end());
    std::sort(sorted.begin(), sorted.end());
    for (const FontSpec& wanted : fonts) {
        QFont f(wanted.family);
        f.setBold(wanted.bold);
        f.setItalic(wanted.italic);
        f.setPixelSize(48);
        f.setStyleStrategy(QFont::PreferNoShaping);
        UsedFont used;
        used.raw = QRawFont::fromFont(f);
        // Fonts Qt cannot load are left out, so later steps consider only fonts that resolved.
        if (!used.raw.isValid()) continue;
        used.postscriptName = comparableName(postscriptNameOf(used.raw));
        for (char32_t c : sorted)
            if (const quint32 g = glyphOf(used.raw, c)) used.drawnByGlyph[g] << c;
        drawn.fonts << used;
    }
    return drawn;
}

bool isRadical(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2EFF) || (c >= 0x2F00 && c <= 0x2FDF);
}

// The character a glyph that the PDF engine mapped to uc was drawn for: uc itself when the document
// draws it, else the drawn character that has the same glyph in the font (the compatibility
// equivalent first), else for a radical its compatibility equivalent.
std::optional<char32_t> drawnCharacter(char32_t uc, const QList<const UsedFont*>& fonts,
                                       const DrawnText& drawn) {
    if (drawn.characters.contains(uc)) return std::nullopt;
    const QString nfkc = QString::fromUcs4(&uc, 1).normalized(QString::NormalizationForm_KC);
    const QList<uint> nfkcChars = nfkc.toUcs4();
    const std::optional<char32_t> equivalent = nfkcChars.size() == 1 && nfkcChars.first() != uc
                                                   ? std::optional<char32_t>(nfkcChars.first())
                                                   : std::nullopt;
    for (const UsedFont* f : fonts) {
        const quint32 g = glyphOf(f->raw, uc);
        if (!g) continue;
        const auto it = f->drawnByGlyph.constFind(g);
        if (it == f->drawnByGlyph.constEnd()) continue;
        if (equivalent && it->contains(*equivalent)) return equivalent;
        return it->first();
    }
    if (equivalent && isRadical(uc)) return equivalent;
    return std::nullopt;
}

QByteArray hex16(const QString& text) {
    QByteArray out;
    // Each UTF-16 unit becomes four uppercase hex digits, so a character outside the BMP becomes a
    // surrogate pair of two groups.
    for (QChar c : text) out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

QString fromHex16(const QByteArray& hex) {
    QString out;
    // Reads whole groups of four digits and ignores any shorter tail.
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        out += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
    return out;
}

// The entries of a ToUnicode character map: bfchar and both forms of bfrange.
std::optional<std::map<quint32, QString>> parseCMap(const QByteArray& cmap) {
    std::map<quint32, QString> map;
    static const QRegularExpression block(QStringLiteral("begin(bfchar|bfrange)(.*?)end\\1"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression token(QStringLiteral("<([0-9A-Fa-f]*)>|\\[|\\]"));
    // Latin-1 decoding keeps bytes one to one, so hex tokens survive unchanged.
    const QString text = QString::fromLatin1(cmap);
    for (auto m = block.globalMatch(text); m.hasNext();) {
        const auto b = m.next();
        const bool range = b.captured(1) == QLatin1String("bfrange");
        QList<QString> tokens;
        for (auto t = token.globalMatch(b.captured(2)); t.hasNext();) {
            const auto tm = t.next();
            // A token list holds hex strings without their angle brackets, and square brackets as
            // themselves.
            tokens << (tm.captured(0).startsWith(u'<') ? tm.captured(1) : tm.captured(0));
        }
        qsizetype i = 0;
        auto next = [&]() -> std::optional<QString> {
            if (i >= tokens.size()) return std::nullopt;
            return tokens.at(i++);
        };
        while (i < tokens.size()) {
            const auto lo = next();
            if (!range) {
                const auto dst = next();
                // Any malformed entry rejects the whole map, and the caller then leaves that
                // stream untouched.
                if (!lo || !dst || *dst == QLatin1String("[")) return std::nullopt;
                map[lo->toUInt(nullptr, 16)] = fromHex16(dst->toLatin1());
                continue;
            }
            const auto hi = next();
            auto dst = next();
            if (!lo || !hi || !dst) return std::nullopt;
            const quint32 from = lo->toUInt(nullptr, 16);
            const quint32 to = hi->toUInt(nullptr, 16);
            // A range may span at most 65,536 codes.
            if (to < from || to - from > 0xFFFF) return std::nullopt;
            if (*dst == QLatin1String("[")) {
                for (quint32 cid = from; cid <= to; ++cid) {
                    const auto d = next();
                    if (!d || *d == QLatin1String("]")) return std::nullopt;
                    map[cid] = fromHex16(d->toLatin1());
                }
                if (next() != QStringLiteral("]")) return std::nullopt;
            } else {
                QString first = fromHex16(dst->toLatin1());
                if (first.isEmpty()) return std::nullopt;
                for (quint32 cid = from; cid <= to; ++cid) {
                    map[cid] = first;
                    // The incrementing form raises the last UTF-16 unit once per code. For
                    // example, <0010> <0012> <0041> maps 0x10, 0x11 and 0x12 to A, B and C.
                    first.back() = QChar(char16_t(first.back().unicode() + 1));
                }
            }
        }
    }
    return map;
}

// Writes every entry as a bfchar with four-digit codes under a 0000–FFFF code space. Because the
// map is a std::map, codes come out in ascending order. For example, 250 entries give blocks of
// 100, 100 and 50.
QByteArray writeCMap(const std::map<quint32, QString>& map) {
    QByteArray out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<std::pair<quint32, QString>> entries(map.begin(), map.end());
    // At most 100 entries per block.
    for (qsizetype start = 0; start < entries.size(); start += 100) {
        const qsizetype n = std::min<qsizetype>(100, entries.size() - start);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype i = start; i < start + n; ++i)
            out += '<' + QByteArray::number(entries[i].first, 16).rightJustified(4, '0').toUpper() + "> <" +
                   hex16(entries[i].second) + ">\n";
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

struct Replacement {
    // The replaced span runs from the stream's dictionary through the end of its data. The "N 0
    // obj" before it and the "endstream" after it stay in place.
    qsizetype start = 0;  // of the stream object's dictionary
    qsizetype length = 0;
    QByteArray bytes;
};

// The one plain cross-reference table the PDF engine writes: "xref", subsections "first count" of
// 20-byte entries, "trailer", "startxref" and its offset.
struct XrefEntry {
    qsizetype offset = 0;
    QByteArray generation;
    bool inUse = false;
};
struct Xref {
    qsizetype start = 0;                  // of "xref"
    qsizetype trailer = 0;                // of "trailer"
    QList<std::pair<int, int>> sections;  // first object, count
    std::map<int, XrefEntry> entries;
};

std::optional<Xref> readXref(const QByteArray& pdf) {
    static const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const auto sx = startxref.match(QString::fromLatin1(pdf.right(64)));
    // Exactly one startxref, ending the file, is required, so a file with appended updates is left
    // alone.
    if (!sx.hasMatch() || pdf.count("startxref") != 1) return std::nullopt;
    Xref x;
    x.start = sx.captured(1).toLongLong();
    if (x.start <= 0 || !pdf.mid(x.start, 4).startsWith("xref")) return std::nullopt;
    x.trailer = pdf.indexOf("trailer", x.start);
    if (x.trailer < 0) return std::nullopt;
    const QList<QByteArray> lines = pdf.mid(x.start, x.trailer - x.start).split('\n');
    int next = 0;
    int left = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> f = line.split(' ');
        if (left == 0) {
            if (f.size() != 2) return std::nullopt;
            next = f.at(0).toInt();
            left = f.at(1).toInt();
            x.sections << std::pair{next, left};
            continue;
        }
        if (f.size() != 3 || f.at(0).size() != 10 || (f.at(2) != "n" && f.at(2) != "f")) return std::nullopt;
        x.entries[next++] = XrefEntry{f.at(0).toLongLong(), f.at(1), f.at(2) == "n"};
        --left;
    }
    // A subsection cut short by the trailer makes the table unusable.
    if (left != 0) return std::nullopt;
    return x;
}

// The file with the replacements made and the cross-reference offsets moved with them.
std::optional<QByteArray> applyReplacements(const QByteArray& pdf, const Xref& xref,
                                            QList<Replacement> replacements) {
    // Sorting lets the copy run once from start to end, and lets a replacement that overlaps an
    // earlier one be detected.
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
    // An offset moves by the size changes of every replacement that starts before it. For example,
    // one replacement at 1000 that grows by 40 bytes and another at 5000 that shrinks by 10 move
    // an object at 3000 to 3040 and one at 6000 to 6030.
    auto moved = [&](qsizetype offset) {
        qsizetype delta = 0;
        for (const Replacement& r : replacements)
            if (r.start < offset) delta += r.bytes.size() - r.length;
        return offset + delta;
    };
    QByteArray out;
    qsizetype at = 0;
    for (const Replacement& r : replacements) {
        if (r.start < at || r.start + r.length > xref.start) return std::nullopt;
        out += pdf.mid(at, r.start - at);
        out += r.bytes;
        at = r.start + r.length;
    }
    // Everything after the last replacement up to the old table is kept, then a new table is
    // written at the current end.
    out += pdf.mid(at, xref.start - at);
    const qsizetype newXref = out.size();
    out += "xref\n";
    for (const auto& [first, count] : xref.sections) {
        out += QByteArray::number(first) + ' ' + QByteArray::number(count) + '\n';
        for (int n = first; n < first + count; ++n) {
            const XrefEntry& e = xref.entries.at(n);
            // Free entries keep their values, which are not file offsets. Entries exist for every
            // listed object because readXref filled each subsection completely.
            out += QByteArray::number(e.inUse ? moved(e.offset) : e.offset).rightJustified(10, '0') + ' ' +
                   e.generation + (e.inUse ? " n \n" : " f \n");
        }
    }
    const QByteArray tail = pdf.mid(xref.trailer);
    // The trailer dictionary is copied unchanged, since no object is added or removed. Only
    // startxref is replaced, so that it points at the rebuilt table.
    out +=
        tail.left(tail.lastIndexOf("startxref")) + "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

}  // namespace

// Takes one page at a time, so a streamed layout can feed pages as they finish without keeping
// them. Only text, barcode and chart items contribute characters; a chart contributes the
// characters it paints.
void TextDrawn::add(const LaidOutPage& page) {
    for (const DrawItem& d : page.items) {
        if (d.kind != DrawItem::Kind::Text && d.kind != DrawItem::Kind::Barcode &&
            d.kind != DrawItem::Kind::Chart)
            continue;
        const QString text = d.kind == DrawItem::Kind::Chart && d.chart
                                 ? chartCharacters(d.chart->def, d.chart->series)
                                 : d.text;
        for (char32_t c : text.toUcs4()) characters_.insert(c);
        // Fonts are distinguished only by family, bold and italic; size is ignored.
        const QString key = QStringLiteral("%1|%2|%3").arg(d.font.family).arg(d.font.bold).arg(d.font.italic);
        if (fontKeys_.contains(key)) continue;
        fontKeys_.insert(key);
        fonts_ << d.font;
    }
}

QByteArray mendPdfText(const QByteArray& pdf, const Document& doc) {
    TextDrawn drawn;
    for (const LaidOutPage& page : doc.pages) drawn.add(page);
    return mendPdfText(pdf, drawn);
}

QByteArray mendPdfText(const QByteArray& pdf, const TextDrawn& textDrawn) {
    // Pairs a /BaseFont name with the ToUnicode reference that follows it in the same dictionary,
    // with no '>' between the two.
    static const QRegularExpression fontDict(
        QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]()]+)[^>]*?/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    const QString latin = QString::fromLatin1(pdf);
    // Keyed by the map's object number, so a map shared by two fonts keeps the later font's name.
    QMap<int, QByteArray> toUnicode;  // object -> the font's PostScript name
    for (auto m = fontDict.globalMatch(latin); m.hasNext();) {
        const auto f = m.next();
        toUnicode.insert(f.captured(2).toInt(), comparableName(f.captured(1).toLatin1()));
    }
    if (toUnicode.isEmpty()) return pdf;
    const std::optional<Xref> xref = readXref(pdf);
    if (!xref) return pdf;
    const DrawnText drawn = resolveDrawnText(textDrawn.characters_, textDrawn.fonts_);

    static const QRegularExpression streamDict(
        QStringLiteral("^\\d+ 0 obj\\s*(<<\\s*/Length\\s+(\\d+)\\s*>>\\s*stream\\r?\\n)"));
    QList<Replacement> replacements;
    for (auto it = toUnicode.cbegin(); it != toUnicode.cend(); ++it) {
        const auto entry = xref->entries.find(it.key());
        if (entry == xref->entries.end() || !entry->second.inUse) continue;
        const qsizetype at = entry->second.offset;
        // An xref offset that does not point at its object means the file cannot be trusted to
        // match the table, so the whole file is left as it is.
        if (!pdf.mid(at).startsWith(QByteArray::number(it.key()) + " 0 obj")) return pdf;
        // An uncompressed stream, as the engine writes character maps; anything else stays as it is.
        const auto o = streamDict.match(QString::fromLatin1(pdf.mid(at, 200)));
        if (!o.hasMatch()) continue;
        const qsizetype dictStart = at + o.capturedStart(1);
        const qsizetype dataStart = at + o.capturedEnd(1);
        const qsizetype length = o.captured(2).toLongLong();
        // Stream data reaching into the cross-reference table means the length is inconsistent,
        // and the file is left unchanged.
        if (dataStart + length > xref->start) return pdf;
        auto map = parseCMap(pdf.mid(dataStart, length));
        if (!map) continue;

        QList<const UsedFont*> fonts;
        for (const UsedFont& f : drawn.fonts)
            if (!f.postscriptName.isEmpty() && f.postscriptName == it.value()) fonts << &f;
        // If no loaded font matches the PDF's font name, every drawn font is searched instead.
        if (fonts.isEmpty())
            for (const UsedFont& f : drawn.fonts) fonts << &f;
        bool changed = false;
        for (auto& [cid, text] : *map) {
            const QList<uint> chars = text.toUcs4();
            // Entries that map to several characters, such as ligatures, are left unchanged.
            if (chars.size() != 1) continue;
            if (const auto c = drawnCharacter(chars.first(), fonts, drawn)) {
                text = QString::fromUcs4(&*c, 1);
                changed = true;
            }
        }
        if (!changed) continue;
        const QByteArray cmap = writeCMap(*map);
        // The new dictionary states the length of the new map, replacing the old dictionary and
        // its data in one splice.
        replacements << Replacement{dictStart, dataStart + length - dictStart,
                                    "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap};
    }
    if (replacements.isEmpty()) return pdf;
    // If the splice is refused, the original file is returned unchanged.
    return applyReplacements(pdf, *xref, replacements).value_or(pdf);
}

// Returns false only when reading or writing fails. An unchanged result is not written back.
// QSaveFile replaces the file only on commit, so a failed write leaves the old file in place.
bool mendPdfTextFile(const QString& file, const Document& doc) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray pdf = in.readAll();
    in.close();
    const QByteArray mended = mendPdfText(pdf, doc);
    if (mended == pdf) return true;
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(mended) == mended.size() && out.commit();
}

}  // namespace zv::print
