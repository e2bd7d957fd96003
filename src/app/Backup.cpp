#include "app/Backup.h"

#include "app/AppPaths.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace zv {

namespace {

// Checks the written copy: SQLite's own integrity check and the stamp of an account set of this
// program. Throws BackupError.
void verifyCopy(const QString& file) {
    QString problem;
    try {
        auto copy = Db::openSqlite(file);
        const QString check = copy->scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            problem = QStringLiteral("备份文件校验失败：") + check;
        else if (schema::storedVersion(*copy) <= 0)
            problem = QStringLiteral("备份文件校验失败：不是本软件的账套数据库。");
    } catch (const DbError& e) {
        problem = QStringLiteral("备份文件校验失败：") + e.message();
    }
    if (!problem.isEmpty()) throw BackupError(problem);
}

// Forces the copy onto the disk before it gets its final name.
void syncFile(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
        throw BackupError(QStringLiteral("备份文件写入磁盘失败：") + file);
}

}  // namespace

QString backupAccountSet(Db& db, const QString& folder, const QString& fileName) {
    if (db.type() != DbType::SQLite) throw BackupError(QStringLiteral("网络版的账套请在服务器端备份。"));
    if (db.inTransaction()) throw BackupError(QStringLiteral("当前有未完成的数据操作，暂不能备份。"));
    const QFileInfo dir(folder);
    if (!dir.isDir())
        throw BackupError(QStringLiteral("备份目录不存在：") + QDir::toNativeSeparators(folder));
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')))
        throw BackupError(QStringLiteral("备份文件名无效：") + fileName);

    const QString target = QDir(dir.absoluteFilePath()).filePath(fileName);
    if (QFileInfo::exists(target))
        throw BackupError(QStringLiteral("备份文件已经存在：") + QDir::toNativeSeparators(target));
    const QString partial =
        QDir(dir.absoluteFilePath())
            .filePath(QStringLiteral(".%1.%2.part").arg(fileName).arg(QCoreApplication::applicationPid()));
    QFile::remove(partial);

    try {
        try {
            db.exec(QStringLiteral("VACUUM INTO ?"), {partial});
        } catch (const DbError& e) {
            throw BackupError(QStringLiteral("备份账套失败：") + e.message());
        }
        verifyCopy(partial);
        syncFile(partial);
        // rename() never replaces an existing file: a backup of the same name made meanwhile is kept.
        if (!QFile::rename(partial, target))
            throw BackupError(QStringLiteral("备份文件无法命名为：") + QDir::toNativeSeparators(target));
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    return target;
}

QString autoBackupFileName(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH_mm_ss")) + QStringLiteral(".db");
}

QString AutoBackup(Db& db, const AppPaths& paths, const QString& autoDir, const QDateTime& when) {
    QString folder = autoDir.trimmed();
    if (folder.isEmpty()) folder = paths.backupDir();
    // The home's own Backup folder is the program's to create; a folder the user chose is not.
    if (QDir::cleanPath(folder) == QDir::cleanPath(paths.backupDir())) QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        prompter().ShowInfo(
            QStringLiteral(
                "指定的自动备份目录不存在，本次备份不成功，请在系统管理-系统全局参数设置处重新指定目录。"),
            QStringLiteral("友情提示"));
        return QString();
    }
    try {
        return backupAccountSet(db, folder, autoBackupFileName(when));
    } catch (const BackupError&) {
        prompter().ShowWarning(QStringLiteral("本次自动备份不成功，请手工备份。"),
                               QStringLiteral("系统警告"));
        return QString();
    }
}

}  // namespace zv
