/*
 * Remembers, for each purpose, the folder of the last file chosen, and starts save dialogs there.
 * The remembered folders live in one process-wide FolderMemory and can be copied into the settings
 * file named by setFolderMemoryFile. askSaveFileName ties the parts together: it asks lastFolder
 * for a start folder, shows the prompter's save dialog, then hands the result to rememberFolder.
 * proposedFileName prepares the file name shown in that dialog.
 */
#include "services/FileDialogs.h"

#include "services/IniFile.h"
#include "services/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace zv {

namespace {

const QString kSection = QStringLiteral("LastDir");

struct FolderMemory {
    QString iniPath;
    QHash<QString, QString> folders;  // this process's choices, by purpose
};

FolderMemory& memory() {
    // A function-local static, so every call in the process shares one FolderMemory, built on
    // first use.
    static FolderMemory m;
    return m;
}

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

}  // namespace

void setFolderMemoryFile(const QString& iniPath) {
    memory().iniPath = iniPath;
}

QString lastFolder(const QString& purpose) {
    const FolderMemory& m = memory();
    QString folder = m.folders.value(purpose);
    // A choice made in this process wins; the settings file is read only when the process has none
    // yet.
    if (folder.isEmpty() && !m.iniPath.isEmpty())
        folder = IniFile(m.iniPath).readString(kSection, purpose, QString());
    // A folder deleted since it was remembered gives empty, so askSaveFileName falls back to the
    // documents folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return {};
    return folder;
}

void rememberFolder(const QString& purpose, const QString& chosenFile) {
    if (chosenFile.trimmed().isEmpty()) return;
    const QString folder = QFileInfo(chosenFile).absolutePath();
    FolderMemory& m = memory();
    // Kept in memory before the file write, so a failed write still leaves the folder for this
    // process.
    m.folders.insert(purpose, folder);
    if (m.iniPath.isEmpty()) return;
    try {
        IniFile(m.iniPath).writeString(kSection, purpose, folder);
    } catch (const IniError&) {
        // Remembering a folder is a convenience: a settings file that cannot be written does not stop
        // the export the folder was chosen for.
    }
}

QString proposedFileName(const QString& text, const QString& suffix) {
    QString name;
    for (const QChar c : text) {
        // Dropped characters simply disappear, e.g. "A/B: list" becomes "AB list".
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c)) continue;
        name += c;
    }
    while (!name.isEmpty() && (name.front().isSpace() || name.front() == u'.')) name.remove(0, 1);
    while (!name.isEmpty() && (name.back().isSpace() || name.back() == u'.')) name.chop(1);
    if (name.isEmpty()) return {};
    return name + suffix;
}

QString askSaveFileName(const QString& purpose, const QString& caption, const QString& proposedName,
                        const QString& filter) {
    QString folder = lastFolder(purpose);
    if (folder.isEmpty()) folder = documentsFolder();
    // With a proposed name "list.xlsx" and folder "/home/u/out", the dialog opens on
    // "/home/u/out/list.xlsx".
    const QString start = proposedName.isEmpty() ? folder : QDir(folder).filePath(proposedName);
    const QString chosen = prompter().SaveFileName(caption, start, filter);
    if (!chosen.trimmed().isEmpty()) rememberFolder(purpose, chosen);
    return chosen;
}

}  // namespace zv
