#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace zvtest {

// One cell of a worksheet as the file stores it.
struct SheetCell {
    bool number = false;   // a number cell; otherwise text
    QString value;         // the text, or the number as written in the file ("12.5")
    QString numberFormat;  // the cell's number format code ("0.00"); empty for General
};

// The bytes of one entry of a zip file; empty when the file or the entry cannot be read.
QByteArray readZipEntry(const QString& zipFile, const QString& entry);

// The first worksheet of an .xlsx workbook: cell reference ("A1") -> cell. Throws std::runtime_error
// when the file is no readable workbook.
QMap<QString, SheetCell> readFirstSheet(const QString& xlsxFile);

}  // namespace zvtest
