/*
 * Reads .xlsx workbooks for tests. readZipEntry pulls one entry out of the zip archive through
 * libzip, and readFirstSheet parses xl/worksheets/sheet1.xml into SheetCell values. Cells refer to
 * shared strings and to styles by position: the n-th <si> element and the n-th <xf> inside
 * cellXfs. Both lists are built before the sheet is read. A missing sharedStrings.xml or
 * styles.xml gives an empty list, so the references into it resolve to empty text.
 */
#include "WorkbookReader.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace zvtest {

namespace {

// The built-in number formats a workbook refers to by id alone.
QString builtinFormat(int id) {
    // Only ids 0 to 4 are spelled out. Any other id comes back as "builtin:<id>", so a test can
    // still see which built-in format was used. Id 0 (General) gives empty text.
    switch (id) {
        case 0:
            return {};
        case 1:
            return QStringLiteral("0");
        case 2:
            return QStringLiteral("0.00");
        case 3:
            return QStringLiteral("#,##0");
        case 4:
            return QStringLiteral("#,##0.00");
        default:
            return QStringLiteral("builtin:%1").arg(id);
    }
}

// Every <t> text inside the current element, joined (rich text is split into runs).
QString textsUntilEnd(QXmlStreamReader& xml, const QString& element) {
    // Reads up to the end tag of element and joins every <t> in between, so rich-text runs "Hel"
    // and "lo" give "Hello"; readElementText consumes each </t>.
    QString out;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == element) break;
        if (xml.isStartElement() && xml.name() == QLatin1String("t")) out += xml.readElementText();
    }
    return out;
}

// A string's position in the list is the index that a t="s" cell stores in its <v>.
QStringList sharedStrings(const QByteArray& data) {
    QStringList out;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) out << textsUntilEnd(xml, "si");
    }
    return out;
}

// Number format of each cell style (the cellXfs list, by position).
QStringList styleFormats(const QByteArray& data) {
    // A custom format is looked up at the moment each xf is read, so only numFmt elements that
    // appear earlier in the file are found.
    QHash<int, QString> custom;
    QStringList out;
    bool inCellXfs = false;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
            custom.insert(xml.attributes().value("numFmtId").toInt(),
                          xml.attributes().value("formatCode").toString());
        // Set on <cellXfs> and cleared on </cellXfs>, so xf elements of cellStyleXfs are not
        // counted.
        if (xml.name() == QLatin1String("cellXfs")) inCellXfs = xml.isStartElement();
        if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf")) {
            const int id = xml.attributes().value("numFmtId").toInt();
            // For example, an xf with numFmtId 164 and a numFmt 164 of "0.000" gives "0.000",
            // while numFmtId 2 gives "0.00".
            out << (custom.contains(id) ? custom.value(id) : builtinFormat(id));
        }
    }
    return out;
}

}  // namespace

QByteArray readZipEntry(const QString& zipFile, const QString& entry) {
    int err = 0;
    // libzip's close functions act as deleters, so the archive and the entry are closed on every
    // return path.
    std::unique_ptr<zip_t, int (*)(zip_t*)> archive(
        zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &err), zip_close);
    if (!archive) return {};
    zip_stat_t st;
    zip_stat_init(&st);
    const QByteArray name = entry.toUtf8();
    // The entry's size must be known, because the buffer is allocated to exactly that size.
    if (zip_stat(archive.get(), name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return {};
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive.get(), name.constData(), 0),
                                                           zip_fclose);
    if (!file) return {};
    QByteArray data(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    // A short read returns empty bytes rather than partial data.
    if (zip_fread(file.get(), data.data(), st.size) != static_cast<zip_int64_t>(st.size)) return {};
    return data;
}

QMap<QString, SheetCell> readFirstSheet(const QString& xlsxFile) {
    const QByteArray sheet = readZipEntry(xlsxFile, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Empty bytes mean the archive or the entry could not be read, or the entry itself is empty.
    if (sheet.isEmpty()) throw std::runtime_error("no first worksheet in " + xlsxFile.toStdString());
    const QStringList strings = sharedStrings(readZipEntry(xlsxFile, QStringLiteral("xl/sharedStrings.xml")));
    const QStringList formats = styleFormats(readZipEntry(xlsxFile, QStringLiteral("xl/styles.xml")));

    QMap<QString, SheetCell> cells;
    QXmlStreamReader xml(sheet);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("c")) continue;
        const QString ref = xml.attributes().value("r").toString();
        const QString type = xml.attributes().value("t").toString();
        SheetCell cell;
        // A missing s attribute gives 0, the first xf. A style index past the list gives an empty
        // format.
        cell.numberFormat = formats.value(xml.attributes().value("s").toInt());
        QString v;
        QString inlineText;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("c")) break;
            if (xml.isStartElement() && xml.name() == QLatin1String("v")) v = xml.readElementText();
            if (xml.isStartElement() && xml.name() == QLatin1String("is"))
                inlineText = textsUntilEnd(xml, "is");
        }
        if (type == QLatin1String("s")) {
            // v holds a shared-string index: "3" selects the fourth string, and an index out of
            // range gives empty text.
            cell.value = strings.value(v.toInt());
        } else if (type == QLatin1String("inlineStr")) {
            cell.value = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("b") || type == QLatin1String("e")) {
            cell.value = v;
        } else {
            // A missing t attribute, "n" or any other unlisted type is treated as a number, with
            // its <v> text kept as written.
            cell.number = true;
            cell.value = v;
        }
        // A repeated reference replaces the earlier cell.
        cells.insert(ref, cell);
    }
    // A parse error throws even after some cells were read, so a caller never receives a partial
    // map.
    if (xml.hasError()) throw std::runtime_error("damaged worksheet: " + xml.errorString().toStdString());
    return cells;
}

}  // namespace zvtest
