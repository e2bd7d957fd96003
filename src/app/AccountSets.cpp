#include "app/AccountSets.h"

#include "schema/Schema.h"
#include "services/PasswordHash.h"
#include "services/SysSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// ---- list ------------------------------------------------------------------------------------

void AccountSetList::ensureTable(Db& db) {
    db.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS MultiDBTable (DBName VARCHAR(50) PRIMARY KEY, DBData VARCHAR(19), "
        "DBPwd VARCHAR(255), DBNote VARCHAR(255))"));
}

QList<AccountSetRow> AccountSetList::rows() {
    QList<AccountSetRow> out;
    QSqlQuery q =
        db_->exec(QStringLiteral("SELECT DBName, DBData, DBNote FROM MultiDBTable ORDER BY DBData, DBName"));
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

void ensureTemplate(const AppPaths& paths) {
    const QString file = paths.templateFile();
    if (QFileInfo::exists(file)) return;
    QDir().mkpath(paths.dataDir());
    // Built beside its final name and renamed, so that an interrupted build leaves no half template.
    const QString building = file + QStringLiteral(".building");
    QFile::remove(building);
    {
        auto db = Db::openSqlite(building, true);
        schema::createAccountSet(*db);
    }
    if (!QFile::rename(building, file)) {
        QFile::remove(building);
        throw AccountSetError(QStringLiteral("无法建立账套模板文件：") + file);
    }
}

static std::unique_ptr<Db> openListFile(const AppPaths& paths, bool create) {
    auto db = Db::openSqlite(paths.listDatabaseFile(), create);
    AccountSetList::ensureTable(*db);
    return db;
}

void createLocalAccountSet(const AppPaths& paths, AccountSetList& list, const QString& name,
                           const QString& note, const QString& password) {
    const QString problem = accountSetNameProblem(name);
    if (!problem.isEmpty()) throw AccountSetError(problem);
    const QString target = paths.accountSetFile(name);
    if (QFileInfo::exists(target)) throw AccountSetError(QStringLiteral("该账套文件已存在，请重新输入。"));
    ensureTemplate(paths);
    // QFile::copy refuses to overwrite an existing file.
    if (!QFile::copy(paths.templateFile(), target)) throw AccountSetError(QStringLiteral("建立账套失败。"));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        list.addRow(name, note, password);
    } catch (const DbError& e) {
        // Without its list row the copy could never be chosen, and it would block the name.
        QFile::remove(target);
        throw AccountSetError(QStringLiteral("建立账套失败。") + e.message());
    }
}

void prepareHome(const AppPaths& paths, const settings::Settings& settings) {
    const bool fresh = !QFileInfo(paths.dataDir()).isDir();
    QDir().mkpath(paths.dataDir());
    ensureTemplate(paths);
    if (!fresh) return;
    AccountSetList list(openListFile(paths, true));
    if (!QFileInfo::exists(paths.accountSetFile(kDefaultAccountSetName)))
        createLocalAccountSet(paths, list, kDefaultAccountSetName, QString(),
                              settings.AccountSetDefaultPwd());
}

}  // namespace zv
