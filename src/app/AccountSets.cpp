#include "app/AccountSets.h"

#include "printing/ShippedTemplates.h"
#include "schema/Schema.h"
#include "services/Common.h"
#include "services/IniFile.h"
#include "services/PasswordHash.h"
#include "services/SysSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace zv {

QString accountSetNameProblem(const QString& rawName, bool forServer) {
    const QString name = rawName;
    if (name.isEmpty()) return QStringLiteral("请输入账套名称！");
    const QString stem = name.section(u'.', 0, 0);
    if (name.compare(kTemplateName, Qt::CaseInsensitive) == 0 ||
        stem.compare(kTemplateName, Qt::CaseInsensitive) == 0)
        return kDemoSetRefusal;
    if (name.size() > 50) return QStringLiteral("账套名称不能超过50个字符，请重新输入。");
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar c : name) {
        if (forbidden.contains(c) || c.category() == QChar::Other_Control)
            return QStringLiteral("账套名称不能包含以下字符：/ \\ : * ? \" < > | 及控制字符，请重新输入。");
    }
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
            ++i;
        }
        // Such a name could look like another set's name.
        if (IsHiddenCharacter(c)) return kInvisibleNameRefusal;
    }
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(u'.') ||
        name.endsWith(u'.') || name.startsWith(u' ') || name.endsWith(u' '))
        return QStringLiteral("账套名称不能以点或空格开头或结尾，请重新输入。");
    if (stem.compare(kListDatabaseName, Qt::CaseInsensitive) == 0 ||
        stem.compare(kServerListDatabase, Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0 ||
        name.startsWith(QLatin1String("template"), Qt::CaseInsensitive))
        return QStringLiteral("该名称为系统保留名称，不能作为账套名称，请重新输入。");
    // PostgreSQL keeps at most 63 bytes of a database name.
    if (forServer && name.toUtf8().size() > 63) return QStringLiteral("账套名称过长，请重新输入。");
    return {};
}

QString accountSetNoteProblem(const QString& note) {
    // Counted in characters (code points), as PostgreSQL counts VARCHAR(255); SQLite has no limit of
    // its own, so the same rule holds on both engines.
    if (note.toUcs4().size() > kNoteMaxLength)
        return QStringLiteral("账套说明不能超过%1个字符（现有%2个），请删减后重新输入。")
            .arg(kNoteMaxLength)
            .arg(note.toUcs4().size());
    return {};
}

QString dbErrorDetails(const Error& e, const QString& where) {
    const auto* db = dynamic_cast<const DbError*>(&e);
    const QString cause = db ? DbError::describe(db->kind()) : QString();
    QStringList lines;
    if (!cause.isEmpty()) lines << QStringLiteral("原因：") + cause;
    lines << where;
    lines << (db ? QStringLiteral("数据库信息：") : QString()) + e.message();
    return lines.join(QStringLiteral("\r\n"));
}

// ---- list ------------------------------------------------------------------------------------

void AccountSetList::ensureTable(Db& db) {
    db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS MultiDBTable (DBName VARCHAR(50) PRIMARY KEY, DBData VARCHAR(19), "
        "DBPwd VARCHAR(255), DBNote VARCHAR(255))"));
}

QList<AccountSetRow> AccountSetList::rows() {
    QList<AccountSetRow> out;
    // The order the sets were added in: SQLite's rowid grows with every insert and stays with its row;
    // PostgreSQL keeps no such order of its own, and the creation time (to the second, then the name)
    // is the closest to it.
    QSqlQuery q = db_->exec(
        QStringLiteral("SELECT DBName, DBData, DBNote FROM MultiDBTable ORDER BY ") +
        (db_->type() == DbType::SQLite ? QStringLiteral("rowid") : QStringLiteral("DBData, DBName")));
    while (q.next()) out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

bool AccountSetList::contains(const QString& name) {
    return db_->exists(QStringLiteral("SELECT 1 FROM MultiDBTable WHERE DBName = ?"), {name});
}

bool AccountSetList::passwordMatches(const QString& name, const QString& password) {
    const QVariant stored =
        db_->scalar(QStringLiteral("SELECT DBPwd FROM MultiDBTable WHERE DBName = ?"), {name});
    if (!stored.isValid()) return false;
    return verifyPassword(stored.toString(), password);
}

void AccountSetList::addRow(const QString& name, const QString& note, const QString& password) {
    if (const QString problem = accountSetNoteProblem(note); !problem.isEmpty())
        throw AccountSetError(problem);
    db_->exec(QStringLiteral("INSERT INTO MultiDBTable (DBName, DBData, DBPwd, DBNote) VALUES (?, ?, ?, ?)"),
              {name, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
               hashPassword(password), sqlv::text(note)});
}

void AccountSetList::setPassword(const QString& name, const QString& password) {
    if (db_->execAffected(QStringLiteral("UPDATE MultiDBTable SET DBPwd = ? WHERE DBName = ?"),
                          {hashPassword(password), name}) != 1)
        throw DbError(QStringLiteral("账套列表中没有该账套。"));
}

void AccountSetList::removeRow(const QString& name) {
    db_->exec(QStringLiteral("DELETE FROM MultiDBTable WHERE DBName = ?"), {name});
}

// ---- files -----------------------------------------------------------------------------------

namespace {

// Stamped into the list database (PRAGMA application_id) once a preparation of the home has completed.
constexpr int kPreparedListId = 0x5A564C53;

// Temporary files live in data/ under names no account set can have (a set name never starts with a
// dot): ".building-XXXXXX" for a template being built, ".creating-XXXXXX-<name>" for the copy of a
// new set. Their creator holds an flock() on them while it works, so that another process can tell a
// live temporary from one left by a killed process.
const QString kBuildingPrefix = QStringLiteral(".building-");
const QString kCreatingPrefix = QStringLiteral(".creating-");
constexpr int kRandomChars = 6;

[[noreturn]] void failFile(const QString& what, const QString& file, int err) {
    throw AccountSetError(QStringLiteral("%1 %2：%3").arg(what, file, fileErrorText(err)));
}

// A temporary file in data/, created empty with mode 0600 and locked; removed when the object goes
// unless it was renamed into place.
class TempFile {
public:
    TempFile(const QString& dataDir, const QString& prefix, const QString& suffix) {
        QByteArray name = QFile::encodeName(dataDir + prefix) + QByteArray(kRandomChars, 'X');
        const QByteArray tail = QFile::encodeName(suffix);
        name += tail;
        fd_ = ::mkostemps(name.data(), int(tail.size()), O_CLOEXEC);
        if (fd_ < 0) failFile(QStringLiteral("无法在数据文件夹中建立临时文件"), dataDir, errno);
        ::flock(fd_, LOCK_EX);
        path_ = QFile::decodeName(name);
    }
    ~TempFile() {
        if (!kept_) {
            ::unlink(QFile::encodeName(path_).constData());
            ::unlink(QFile::encodeName(path_ + QStringLiteral("-journal")).constData());
        }
        ::close(fd_);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    const QString& path() const { return path_; }
    void kept() { kept_ = true; }

private:
    int fd_ = -1;
    QString path_;
    bool kept_ = false;
};

// Copies the file at from into fd, every write checked, then flushes it to the disk.
void copyInto(const QString& from, int fd, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw AccountSetError(QStringLiteral("无法读取账套模板文件 %1：%2").arg(from, in.errorString()));
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            throw AccountSetError(QStringLiteral("无法读取账套模板文件 %1：%2").arg(from, in.errorString()));
        if (n == 0) break;
        for (qint64 done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) failFile(QStringLiteral("无法写入文件"), to, w < 0 ? errno : EIO);
            done += w;
        }
    }
    if (::fsync(fd) != 0) failFile(QStringLiteral("无法写入文件"), to, errno);
}

// Renames from to to, refusing to replace an existing to; errno on failure (EEXIST when to exists).
int renameNoReplace(const QString& from, const QString& to) {
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    // File systems without the flag: a hard link fails on an existing name just the same.
    if (::link(f.constData(), t.constData()) != 0) return errno;
    ::unlink(f.constData());
    return 0;
}

// Makes renames in the folder durable; the rename itself has happened, so this cannot fail the caller.
void syncFolder(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString dbProblemText(const Error& e) {
    const auto* db = dynamic_cast<const DbError*>(&e);
    const QString cause = db ? DbError::describe(db->kind()) : QString();
    return cause.isEmpty() ? e.message() : cause + QStringLiteral("：") + e.message();
}

// What the check of a template or set found: empty when the file is an account set of this program at
// a version between 1 and maxVersion (exactly `exact` when given) that passes the quick check.
QString checkSetFile(const QString& file, int exactVersion, bool quickCheck) {
    if (!QFileInfo(file).isFile()) return QStringLiteral("文件不存在");
    try {
        auto db = Db::openSqlite(file);
        const int version = schema::storedVersion(*db);
        if (version <= 0) return QStringLiteral("该文件不是本软件的账套数据库");
        if (version > schema::kSchemaVersion)
            return QStringLiteral("该账套由更新版本的软件建立（数据版本 %1）").arg(version);
        if (exactVersion > 0 && version != exactVersion)
            return QStringLiteral("数据版本 %1 不是当前版本 %2").arg(version).arg(exactVersion);
        if (quickCheck) {
            const QString result = db->scalar(QStringLiteral("PRAGMA quick_check")).toString();
            if (result != QLatin1String("ok")) return QStringLiteral("数据文件已损坏：") + result;
        }
    } catch (const Error& e) {
        return dbProblemText(e);
    }
    return {};
}

QString listDetails(const DbError& e, AccountSetList& list) {
    const QString name = list.db().name();
    return dbErrorDetails(e, list.db().type() == DbType::SQLite ? QStringLiteral("账套列表文件：") + name
                                                                : QStringLiteral("账套列表：") + name);
}

bool holdsLock(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const bool live = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return live;
}

// Removes the temporaries that killed processes left in data/. A copy of a new set whose list row was
// already stored (the process died between storing the row and the rename) is a complete account set:
// it is renamed into place instead, finishing that creation. Returns what it finished.
QStringList cleanUpTemporaries(const AppPaths& paths, AccountSetList* list) {
    QStringList finished;
    const QString dir = paths.dataDir();
    const QStringList entries = QDir(dir).entryList({kBuildingPrefix + u'*', kCreatingPrefix + u'*'},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QString file = dir + entry;
        if (entry.endsWith(QLatin1String("-journal"))) {
            // Goes with its temporary, unless that is still being worked on.
            if (!holdsLock(file.chopped(8))) ::unlink(QFile::encodeName(file).constData());
            continue;
        }
        if (holdsLock(file)) continue;
        const bool creating = entry.startsWith(kCreatingPrefix);
        const QString name = creating ? entry.mid(kCreatingPrefix.size() + kRandomChars + 1) : QString();
        if (creating && list && !name.isEmpty() && accountSetNameProblem(name).isEmpty()) {
            const QString target = paths.accountSetFile(name);
            bool listed = false;
            try {
                listed = list->contains(name);
            } catch (const DbError&) {
            }
            if (listed && !QFileInfo::exists(target) && checkSetFile(file, 0, true).isEmpty() &&
                renameNoReplace(file, target) == 0) {
                syncFolder(dir);
                finished << QStringLiteral("已完成上次中断的建立账套：%1（%2）").arg(name, target);
                continue;
            }
        }
        ::unlink(QFile::encodeName(file).constData());
    }
    return finished;
}

std::unique_ptr<Db> openListFile(const AppPaths& paths) {
    auto db = Db::openSqlite(paths.listDatabaseFile(), true);
    AccountSetList::ensureTable(*db);
    return db;
}

}  // namespace

QString accountSetFileProblem(const QString& file) {
    return checkSetFile(file, 0, false);
}

void ensureTemplate(const AppPaths& paths) {
    const QString file = paths.templateFile();
    if (QFileInfo::exists(file) && checkSetFile(file, schema::kSchemaVersion, true).isEmpty()) return;
    const QString dir = paths.dataDir();
    if (!QDir().mkpath(dir)) throw AccountSetError(QStringLiteral("无法建立数据文件夹：") + dir);
    TempFile building(dir, kBuildingPrefix, QString());
    try {
        auto db = Db::openSqlite(building.path(), true);
        schema::createAccountSet(*db);
    } catch (const Error& e) {
        throw AccountSetError(QStringLiteral("无法建立账套模板文件 %1：%2").arg(file, dbProblemText(e)));
    }
    if (::fsync(building.fd()) != 0) failFile(QStringLiteral("无法建立账套模板文件"), file, errno);
    // Replaces a template that is no account set of this version.
    if (::rename(QFile::encodeName(building.path()).constData(), QFile::encodeName(file).constData()) != 0)
        failFile(QStringLiteral("无法建立账套模板文件"), file, errno);
    building.kept();
    syncFolder(dir);
}

void createLocalAccountSet(const AppPaths& paths, AccountSetList& list, const QString& name,
                           const QString& note, const QString& password) {
    const QString problem = accountSetNameProblem(name);
    if (!problem.isEmpty()) throw AccountSetError(problem);
    if (const QString noteProblem = accountSetNoteProblem(note); !noteProblem.isEmpty())
        throw AccountSetError(noteProblem);
    const QString target = paths.accountSetFile(name);
    if (QFileInfo::exists(target)) throw AccountSetError(QStringLiteral("该账套文件已存在，请重新输入。"));
    ensureTemplate(paths);
    cleanUpTemporaries(paths, &list);
    if (QFileInfo::exists(target)) throw AccountSetError(QStringLiteral("该账套文件已存在，请重新输入。"));
    try {
        if (list.contains(name)) throw AccountSetError(QStringLiteral("账套列表中已有该账套，请重新输入。"));
    } catch (const DbError& e) {
        throw AccountSetError(QStringLiteral("建立账套失败。") + listDetails(e, list));
    }

    TempFile copy(paths.dataDir(), kCreatingPrefix, u'-' + name);
    try {
        copyInto(paths.templateFile(), copy.fd(), copy.path());
    } catch (const AccountSetError& e) {
        throw AccountSetError(QStringLiteral("建立账套失败。") + e.message());
    }
    try {
        list.addRow(name, note, password);
    } catch (const DbError& e) {
        throw AccountSetError(QStringLiteral("建立账套失败。") + listDetails(e, list));
    }
    // Only now, with its row stored, does the set get its name: a process killed before this point
    // leaves a temporary that the next creation or preparation removes or finishes.
    if (const int err = renameNoReplace(copy.path(), target); err != 0) {
        QString message =
            QStringLiteral("建立账套失败。无法将账套文件改名为 %1：%2").arg(target, fileErrorText(err));
        try {
            list.removeRow(name);
        } catch (const DbError& e) {
            message += QStringLiteral("\r\n账套列表中的该账套也未能删除。") + listDetails(e, list);
        }
        throw AccountSetError(message);
    }
    copy.kept();
    syncFolder(paths.dataDir());
}

HomeReport prepareHome(const AppPaths& paths, const settings::Settings& settings) {
    HomeReport report;
    const QString dir = paths.dataDir();
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir)) throw AccountSetError(QStringLiteral("无法建立数据文件夹：") + dir);
        report.done << QStringLiteral("已建立数据文件夹：") + dir;
    }
    // Report templates the folder lacks are added; one the user edited stays as it is.
    const print::TemplateInstall templates = print::installMissingTemplates(paths.reportsDir());
    if (!templates.written.isEmpty())
        report.done << QStringLiteral("已在 %1 中补充报表模板 %2 个")
                           .arg(paths.reportsDir())
                           .arg(templates.written.size());
    for (const QString& f : templates.failed) report.problems << QStringLiteral("报表模板无法写入：") + f;
    const bool hadTemplate = QFileInfo::exists(paths.templateFile());
    if (!hadTemplate || !checkSetFile(paths.templateFile(), schema::kSchemaVersion, true).isEmpty()) {
        ensureTemplate(paths);
        report.done << (hadTemplate ? QStringLiteral("已重建账套模板：")
                                    : QStringLiteral("已建立账套模板：")) +
                           paths.templateFile();
    }

    const QString listFile = paths.listDatabaseFile();
    const bool hadList = QFileInfo::exists(listFile);
    std::unique_ptr<AccountSetList> list;
    try {
        list = std::make_unique<AccountSetList>(openListFile(paths));
    } catch (const Error& e) {
        report.problems << QStringLiteral("账套列表文件 %1 无法使用：%2").arg(listFile, dbProblemText(e));
        cleanUpTemporaries(paths, nullptr);
        return report;
    }
    if (!hadList) report.done << QStringLiteral("已建立账套列表：") + listFile;
    report.done << cleanUpTemporaries(paths, list.get());

    try {
        Db& db = list->db();
        const bool prepared = db.scalar(QStringLiteral("PRAGMA application_id")).toInt() == kPreparedListId;
        const QString name = kDefaultAccountSetName;
        const QString file = paths.accountSetFile(name);
        const bool listed = list->contains(name);
        const bool exists = QFileInfo::exists(file);
        if (exists && !listed) {
            const QString problem = accountSetFileProblem(file);
            if (problem.isEmpty()) {
                list->addRow(name, QString(), settings.AccountSetDefaultPwd());
                report.done << QStringLiteral("已将账套文件 %1 登记到账套列表").arg(file);
            } else {
                report.problems
                    << QStringLiteral(
                           "账套文件 %1 没有登记在账套列表中，且不是本软件的账套（%2），未作处理。")
                           .arg(file, problem);
            }
        } else if (!exists && listed) {
            report.problems << QStringLiteral(
                                   "账套列表中有账套“%1”，但账套文件 %2 不存在（可能已被删除或移走），"
                                   "未重新建立。请从备份恢复该文件。")
                                   .arg(name, file);
        } else if (!exists && !listed && !prepared) {
            createLocalAccountSet(paths, *list, name, QString(), settings.AccountSetDefaultPwd());
            report.done << QStringLiteral("已建立默认账套：") + file;
        }
        if (!prepared) db.exec(QStringLiteral("PRAGMA application_id = %1").arg(kPreparedListId));
    } catch (const DbError& e) {
        report.problems << QStringLiteral("账套列表文件 %1 无法使用：%2").arg(listFile, dbProblemText(e));
    }
    return report;
}

}  // namespace zv
