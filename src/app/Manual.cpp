/*
 * Copies the manual pages that ship inside the program into a Help folder under the user's home,
 * then opens its index.html with the desktop viewer. installManual does the copying and throws
 * ManualError on any problem. openManual catches that error, shows it through the prompter as a
 * warning, and reduces every outcome to a true or false result.
 */
#include "app/Manual.h"

#include "services/Prompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace zv {

namespace {

void installFile(const QFileInfo& from, const QString& to) {
    const QFileInfo target(to);
    // A copy that is as new as the shipped page, or newer, is kept untouched, so repeated openings
    // copy nothing.
    if (target.exists() && target.lastModified() >= from.lastModified()) return;
    // Shipped files are read-only; an older copy must be made writable before it can be replaced.
    if (target.exists()) {
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        if (!QFile::remove(to))
            throw ManualError(QStringLiteral("无法更新操作手册文件：") + QDir::toNativeSeparators(to));
    }
    if (!QFile::copy(from.filePath(), to))
        throw ManualError(QStringLiteral("无法复制操作手册文件：") + QDir::toNativeSeparators(to));
    // The new copy is given owner write permission so that a later, newer shipped page can remove
    // and replace it.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

}  // namespace

QString installManual(const QString& home, const QString& source) {
    const QDir from(source);
    // Only the plain files directly in source are listed, in name order; subfolders are not
    // copied.
    const QFileInfoList files = from.entryInfoList(QDir::Files, QDir::Name);
    if (!from.exists(QStringLiteral("index.html")))
        throw ManualError(QStringLiteral("程序中没有找到操作手册。"));
    const QString folder = QDir(home).filePath(QStringLiteral("Help"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw ManualError(QStringLiteral("无法建立操作手册文件夹：") + QDir::toNativeSeparators(folder));
    // A failure on one file throws at once and leaves the files copied before it in place.
    for (const QFileInfo& f : files) installFile(f, QDir(folder).filePath(f.fileName()));
    return QDir(folder).filePath(QStringLiteral("index.html"));
}

bool openManual(const QString& home, const QString& source) {
    QString index;
    try {
        index = installManual(home, source);
    } catch (const ManualError& e) {
        prompter().ShowWarning(QStringLiteral("打开操作手册失败：") + e.message(),
                               QStringLiteral("系统警告"));
        return false;
    }
    // A false result here means no viewer took the page; the path is shown so the user can open it
    // by hand.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(index))) {
        prompter().ShowWarning(QStringLiteral("没有找到可以打开操作手册的浏览器，请直接用浏览器打开文件：") +
                                   QDir::toNativeSeparators(index),
                               QStringLiteral("系统警告"));
        return false;
    }
    return true;
}

}  // namespace zv
