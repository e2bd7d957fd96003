#include "services/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

namespace zv {

QString fileErrorText(int err) {
    QString cause;
    switch (err) {
        case ENOSPC:
            cause = QStringLiteral("磁盘空间已满");
            break;
#ifdef EDQUOT
        case EDQUOT:
            cause = QStringLiteral("超出磁盘配额");
            break;
#endif
        case EFBIG:
            cause = QStringLiteral("文件超过系统允许的大小");
            break;
        case EIO:
            cause = QStringLiteral("磁盘读写错误");
            break;
        case EROFS:
            cause = QStringLiteral("文件所在的磁盘为只读");
            break;
        case EACCES:
        case EPERM:
            cause = QStringLiteral("没有访问权限");
            break;
        default:
            break;
    }
    const QString system = QString::fromLocal8Bit(std::strerror(err));
    return cause.isEmpty() ? system : cause + QStringLiteral("（") + system + QStringLiteral("）");
}

namespace {

QString reasonText(int err) {
    return fileErrorText(err);
}

enum class Kind { Blank, Comment, Section, Entry, Other };

// One line of the file. raw keeps the bytes as read (without the line ending) so that lines a write
// does not touch go back unchanged, even when they are not valid UTF-8.
struct Line {
    QByteArray raw;
    Kind kind = Kind::Other;
    QString name;   // section name or key, trimmed
    QString value;  // for an entry: everything after the first '=' (not yet trimmed)
};

Line classify(QByteArray raw, bool firstLine) {
    Line line;
    QByteArray bytes = raw;
    if (firstLine && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);  // UTF-8 byte order mark
    line.raw = std::move(raw);

    const QString text = QString::fromUtf8(bytes).trimmed();
    if (text.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (text.startsWith(u';') || text.startsWith(u'#')) {
        line.kind = Kind::Comment;
    } else if (text.startsWith(u'[')) {
        line.kind = Kind::Section;
        const qsizetype close = text.indexOf(u']');
        line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
    } else if (const qsizetype eq = text.indexOf(u'='); eq > 0) {
        line.kind = Kind::Entry;
        line.name = text.left(eq).trimmed();
        line.value = text.mid(eq + 1);
    }
    return line;
}

// The file as read: its bytes, its lines and where each section starts.
struct Parsed {
    QByteArray content;
    QList<Line> lines;
    QHash<QString, qsizetype> sections;  // case-folded name -> index of its first header
};

QString folded(const QString& name) {
    return name.trimmed().toCaseFolded();
}

void indexSections(Parsed& parsed) {
    parsed.sections.clear();
    // Backwards, so that the first header of a name is the one kept.
    for (qsizetype i = parsed.lines.size() - 1; i >= 0; --i)
        if (parsed.lines[i].kind == Kind::Section) parsed.sections.insert(folded(parsed.lines[i].name), i);
}

std::shared_ptr<Parsed> parse(QByteArray content) {
    auto parsed = std::make_shared<Parsed>();
    QList<QByteArray> rawLines = content.split('\n');
    // A final line ending does not start another line.
    if (!rawLines.isEmpty() && rawLines.last().isEmpty()) rawLines.removeLast();
    parsed->lines.reserve(rawLines.size());
    for (QByteArray& raw : rawLines) {
        if (raw.endsWith('\r')) raw.chop(1);
        parsed->lines.append(classify(std::move(raw), parsed->lines.isEmpty()));
    }
    parsed->content = std::move(content);
    indexSections(*parsed);
    return parsed;
}

// What the path is when it exists but is not a regular file; empty for a regular file or nothing.
// Only stat() looks at it: a named pipe or a device is never opened (a pipe would block the reader).
QString notRegularKind(const struct stat& st) {
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return QStringLiteral("是一个文件夹");
    if (S_ISFIFO(st.st_mode)) return QStringLiteral("是一个命名管道");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("是一个设备");
    if (S_ISSOCK(st.st_mode)) return QStringLiteral("是一个套接字");
    return QStringLiteral("是一个特殊文件");
}

QString notRegularKind(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return notRegularKind(st);
}

// ---- the parsed files of this process ---------------------------------------------------------
//
// Start-up reads dozens of keys; parsing the file for each of them made a large file take minutes.
// Each file is parsed once and kept with the identity of what was read. A read compares the file's
// identity now (one stat) with the kept one and parses again only when it differs, or when this
// process has written the file (the write puts its own result in place).

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// A file modified within this margin may have been changed again within the same tick of the file
// system's clock, with nothing in its identity to show it: its bytes are read again and compared
// (much cheaper than parsing them).
constexpr qint64 kRacyNs = 2'000'000'000;

bool racy(const Identity& id) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec - id.modifiedNs < kRacyNs;
}

struct CacheEntry {
    Identity identity;
    std::shared_ptr<const Parsed> parsed;
};

// Recursive: a write holds it from reading the file to putting its result in place.
QRecursiveMutex g_cacheMutex;
QHash<QString, CacheEntry> g_cache;  // by the path as the IniFile names it, made absolute

QString cacheKey(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

const std::shared_ptr<const Parsed>& emptyFile() {
    static const std::shared_ptr<const Parsed> empty = std::make_shared<Parsed>();
    return empty;
}

// Reads fd to its end; errno on failure.
int readAll(int fd, QByteArray* out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        out->append(buffer, n);
    }
}

// The file's lines. A missing file is an empty one, and so is a path that is no regular file (reads
// give their defaults); nullptr when the file exists but cannot be read (the reason in *error).
std::shared_ptr<const Parsed> load(const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(path);
    const QString key = cacheKey(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return emptyFile();
        if (error) *error = reasonText(errno);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) return emptyFile();

    QMutexLocker lock(&g_cacheMutex);
    const auto cached = g_cache.constFind(key);
    const std::shared_ptr<const Parsed> previous = cached != g_cache.cend() ? cached->parsed : nullptr;
    if (previous && cached->identity == identityOf(st) && !racy(cached->identity)) return previous;

    // Non-blocking, so that a pipe put in place after the check above cannot hang the program.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return emptyFile();
        if (error) *error = reasonText(errno);
        return nullptr;
    }
    QByteArray content;
    int err = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (!err && !S_ISREG(st.st_mode)) {
        ::close(fd);
        return emptyFile();
    }
    if (!err) err = readAll(fd, &content);
    ::close(fd);
    if (err) {
        if (error) *error = reasonText(err);
        return nullptr;
    }
    const Identity identity = identityOf(st);
    if (previous && previous->content == content) {
        g_cache[key].identity = identity;
        return previous;
    }
    std::shared_ptr<const Parsed> parsed = parse(std::move(content));
    g_cache.insert(key, {identity, parsed});
    return parsed;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first header of the section, or -1.
qsizetype findSection(const QList<Line>& lines, const QString& section) {
    const QString wanted = section.trimmed();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Kind::Section && sameName(lines[i].name, wanted)) return i;
    return -1;
}

// Index just past the last line of the section whose header is at header.
qsizetype sectionEnd(const QList<Line>& lines, qsizetype header) {
    qsizetype i = header + 1;
    while (i < lines.size() && lines[i].kind != Kind::Section) ++i;
    return i;
}

// Index of the key's first line inside the section, or -1.
qsizetype findKey(const QList<Line>& lines, qsizetype header, const QString& key) {
    const QString wanted = key.trimmed();
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines[i].kind == Kind::Entry && sameName(lines[i].name, wanted)) return i;
    return -1;
}

// What a reader makes of a stored value: blanks trimmed, then one pair of surrounding quotes removed.
QString unquote(const QString& stored) {
    const QString text = stored.trimmed();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"')) return text.mid(1, text.size() - 2);
    return text;
}

// The text to store so that unquote() gives value back: quoted only when the plain text would not.
QString quoteIfNeeded(const QString& value) {
    return unquote(value) == value ? value : u'"' + value + u'"';
}

std::optional<QString> lookup(const QString& path, const QString& section, const QString& key) {
    const std::shared_ptr<const Parsed> file = load(path, nullptr);
    if (!file) return std::nullopt;
    const qsizetype header = file->sections.value(folded(section), -1);
    if (header < 0) return std::nullopt;
    const qsizetype at = findKey(file->lines, header, key);
    if (at < 0) return std::nullopt;
    return file->lines[at].value;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

[[noreturn]] void fail(const QString& path, const QString& reason) {
    throw IniError(QStringLiteral("无法写入配置文件 %1：%2").arg(path, reason));
}

void checkNames(const QString& path, const QString& section, const QString& key) {
    const QString s = section.trimmed();
    if (s.isEmpty() || hasLineBreak(s) || s.contains(u']'))
        fail(path, QStringLiteral("节名“%1”无效").arg(section));
    const QString k = key.trimmed();
    if (k.isEmpty() || hasLineBreak(k) || k.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';') ||
        k.startsWith(u'#'))
        fail(path, QStringLiteral("键名“%1”无效").arg(key));
}

// Writes all of data to fd, going on after partial writes and interruptions; errno on failure.
int writeAll(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

// Replaces the file at path with content so that, whatever fails, the file holds either the old or the
// new content: the content goes to a temporary file in the same folder, every write is checked, the
// data is flushed to the disk and the file closed (both checked too, as some file systems report a
// full disk only there), and only then is the temporary renamed over the file. On any failure the
// temporary is removed and IniError names the file and the reason. (QSaveFile is not used: it buffers
// the data and renames the temporary even when writing the buffer failed, which left an empty file on
// a full disk.)
Identity save(const QString& path, const QByteArray& content) {
    // A settings file kept elsewhere through a symbolic link stays there; the link stays a link.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) fail(path, QStringLiteral("无法创建文件夹 %1").arg(folder));

    QByteArray temp = QFile::encodeName(target) + ".tmp-XXXXXX";
    // mkostemp creates the file with mode 0600: the content is never readable by others, not even
    // for a moment.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) fail(path, reasonText(errno));
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(temp.constData());
        fail(path, reasonText(err));
    };
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) abandon(errno);
    if (const int err = writeAll(fd, content)) abandon(err);
    if (::fsync(fd) != 0) abandon(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) abandon(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        fail(path, reasonText(err));
    }
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        fail(path, reasonText(err));
    }
    // Make the rename itself durable. The file is already replaced at this point, so a folder that
    // cannot be synchronised is no reason to report the write as failed.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return identityOf(st);
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

const QString& IniFile::path() const {
    return path_;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const std::optional<QString> stored = lookup(path_, section, key);
    if (!stored) return defaultValue;
    bool ok = false;
    const int value = stored->trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const std::optional<QString> stored = lookup(path_, section, key);
    return stored ? unquote(*stored) : defaultValue;
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    writeStrings({{section, key, value}});
}

void IniFile::writeStrings(const QList<Entry>& entries) {
    for (const Entry& e : entries) {
        checkNames(path_, e.section, e.key);
        if (hasLineBreak(e.value)) fail(path_, QStringLiteral("值含有换行符，无法存为一行"));
    }
    if (const QString kind = notRegularKind(path_); !kind.isEmpty())
        fail(path_, QStringLiteral("该路径不是普通文件（%1）").arg(kind));

    // Writes of this process follow one another, so that none works on lines another one replaces.
    QMutexLocker lock(&g_cacheMutex);
    QString error;
    const std::shared_ptr<const Parsed> before = load(path_, &error);
    if (!before) fail(path_, QStringLiteral("无法读取原有内容：%1").arg(error));

    auto after = std::make_shared<Parsed>();
    QList<Line>& lines = after->lines;
    lines = before->lines;
    for (const Entry& e : entries) {
        const QString stored = quoteIfNeeded(e.value);
        const qsizetype header = findSection(lines, e.section);
        if (header < 0) {
            lines.append(classify((u'[' + e.section.trimmed() + u']').toUtf8(), false));
            lines.append(classify((e.key.trimmed() + u'=' + stored).toUtf8(), false));
        } else if (const qsizetype at = findKey(lines, header, e.key); at >= 0) {
            // Keep the key as spelt in the file.
            lines[at] = classify((lines[at].name + u'=' + stored).toUtf8(), at == 0);
        } else {
            // After the section's last line with content, so that blank lines and comments that lead
            // into the next section stay where they are.
            qsizetype insertAt = header + 1;
            const qsizetype end = sectionEnd(lines, header);
            for (qsizetype i = header + 1; i < end; ++i)
                if (lines[i].kind != Kind::Blank && lines[i].kind != Kind::Comment) insertAt = i + 1;
            lines.insert(insertAt, classify((e.key.trimmed() + u'=' + stored).toUtf8(), false));
        }
    }
    for (const Line& line : lines) {
        after->content += line.raw;
        after->content += '\n';
    }
    indexSections(*after);

    const Identity identity = save(path_, after->content);
    g_cache.insert(cacheKey(path_), {identity, std::move(after)});
}

QString IniFile::notRegularFileProblem(const QString& path) {
    const QString kind = notRegularKind(path);
    if (kind.isEmpty()) return {};
    return QStringLiteral("配置文件 %1 不是普通文件（%2），无法读取或保存设置。请将它删除或改名后重试。")
        .arg(path, kind);
}

bool IniFile::sectionExists(const QString& section) const {
    const std::shared_ptr<const Parsed> file = load(path_, nullptr);
    return file && file->sections.contains(folded(section));
}

}  // namespace zv
