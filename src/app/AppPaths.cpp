/*
 * Works out the application home once and derives every folder and file path from it. resolveHome
 * picks the home from the arguments, the environment, the executable's folder or the user's data
 * folder. init stores an instance that get() hands out, so init must run before any get(). Every
 * path getter goes through findInFolder, so an existing entry spelled in another case is used
 * instead of the canonical spelling.
 */
#include "app/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>
#include <stdexcept>

namespace zv {

namespace {
std::unique_ptr<AppPaths> g_paths;

QString withSlash(QString s) {
    if (!s.endsWith(u'/')) s += u'/';
    return s;
}
}  // namespace

QString AppPaths::resolveHome(const QStringList& arguments) {
    // The loop stops one short of the end so the value after "--home" always exists; a lone
    // trailing "--home" is ignored, and "--home DIR" wins over "--home=DIR".
    for (int i = 0; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == QLatin1String("--home")) return QDir(arguments.at(i + 1)).absolutePath();
    for (const QString& a : arguments)
        if (a.startsWith(QLatin1String("--home="))) return QDir(a.mid(7)).absolutePath();
    const QString env = qEnvironmentVariable("ZORVAN_HOME");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    // applicationDirPath needs an application object; without one the executable's folder is
    // skipped.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable()) return exeDir;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void AppPaths::init(const QString& home) {
    QDir().mkpath(home);
    g_paths = std::make_unique<AppPaths>(home);
}

const AppPaths& AppPaths::get() {
    if (!g_paths) throw std::logic_error("AppPaths::init was not called");
    return *g_paths;
}

// home_ is absolute and ends in '/', which the dir + fileName joins in findInFolder rely on.
AppPaths::AppPaths(const QString& home) : home_(withSlash(QDir(home).absolutePath())) {}

QString AppPaths::findInFolder(const QString& dir, const QString& fileName) {
    const QString exact = dir + fileName;
    if (QFileInfo::exists(exact)) return exact;
    // Hidden entries are listed too; when several entries differ only in case, the first in
    // listing order wins.
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0) return dir + e;
    // With no match the canonical spelling is returned, so callers can create it under that name.
    return exact;
}

QString AppPaths::sub(const QString& folder) const {
    // findInFolder returns no trailing '/', so one is added; an existing "Data" folder gives
    // "<home>Data/".
    return withSlash(findInFolder(home_, folder));
}

QString AppPaths::settingsFile() const {
    return findInFolder(home_, QStringLiteral("SysSet.ini"));
}
QString AppPaths::dataDir() const {
    return sub(QStringLiteral("data"));
}
QString AppPaths::backupDir() const {
    return sub(QStringLiteral("Backup"));
}
QString AppPaths::gridDbDir() const {
    return sub(QStringLiteral("GridDB"));
}
QString AppPaths::reportsDir() const {
    return sub(QStringLiteral("Reports"));
}
QString AppPaths::excelDir() const {
    return sub(QStringLiteral("Excel"));
}

QString AppPaths::accountSetFile(const QString& accountSetName) const {
    // The name is trimmed, so " A " maps to A.db.
    return findInFolder(dataDir(), accountSetName.trimmed() + QStringLiteral(".db"));
}
QString AppPaths::listDatabaseFile() const {
    return findInFolder(dataDir(), QStringLiteral("MultiDB.db"));
}
QString AppPaths::templateFile() const {
    return findInFolder(dataDir(), QStringLiteral("zvSale.db"));
}

}  // namespace zv
