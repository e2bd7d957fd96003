#pragma once

#include "services/Error.h"

#include <QList>
#include <QString>

namespace zv {

// Raised when the settings file cannot be written; the message (Chinese) names the file and the reason.
class IniError : public Error {
public:
    using Error::Error;
};

// The reason a file operation failed with errno err, in the user's words where the cause is a common
// one (磁盘空间已满, 没有访问权限, ...), followed by the system's own text.
QString fileErrorText(int err);

// A Windows-style INI text file ("[Section]" lines followed by "key=value" lines), stored as UTF-8.
//
// Section and key names compare without regard to case. Lines starting with ';' or '#' are comments;
// comments, blank lines and every line a write does not touch are kept byte for byte. Lines may end in
// "\r\n" or "\n"; a rewrite writes "\n". When a section or key occurs twice, the first one counts, for
// reads and for writes alike.
//
// The file is parsed once per process and kept; a read looks at the file's identity (device, inode,
// size, modification time) and parses it again only when it changed, so two objects on the same path
// always agree and other programs' changes are seen. Reads never fail. A write replaces the file atomically:
// it writes a temporary file beside it, checks every step up to the data being on the disk, and renames it
// over the file only then, so that a full disk or an I/O error leaves the old file as it was. The file is
// readable by its owner only, because it holds passwords; a symbolic link is followed and stays a link.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const;

    // The value as an integer: surrounding blanks and a sign are accepted ("  12 ", "-3"); a missing
    // file, section or key, an unreadable file or a value that is not a whole number gives defaultValue.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // The value with surrounding blanks trimmed and one pair of surrounding double quotes removed;
    // defaultValue when the file, section or key is missing or the file cannot be read.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Set a value. An existing key keeps its line; a missing key is appended at the end of its
    // section; a missing section is appended at the end of the file; a missing file (and folder) is
    // created. A value that would not read back unchanged (surrounding blanks or quotes) is stored in
    // double quotes. Throws IniError when the file cannot be read or written, and when the value holds
    // a line break or a name cannot be stored on one INI line.
    void writeInteger(const QString& section, const QString& key, int value);
    void writeString(const QString& section, const QString& key, const QString& value);
    // Several values in one replacement of the file: all of them are stored or none. Each entry goes
    // where writeString would put it, in order.
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    void writeStrings(const QList<Entry>& entries);

    bool sectionExists(const QString& section) const;

    // A path that exists but is no regular file (a folder, a named pipe, a device) is never opened:
    // reads give their defaults and writes throw IniError. This gives the text that tells the user,
    // naming the path ("配置文件 … 不是普通文件…"); empty when the path is a regular file or missing.
    static QString notRegularFileProblem(const QString& path);

private:
    QString path_;
};

}  // namespace zv
