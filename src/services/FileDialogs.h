#pragma once

#include <QString>

namespace zv {

// The file dialogs of the program, through the prompter: each purpose (exporting a list, exporting a
// printout, ...) opens in the folder the operator last chose a file in for that purpose, so that a
// clerk who exports to one folder every day finds it proposed. The folders are kept in the settings
// file named by setFolderMemoryFile (section "LastDir", one key per purpose); without one (zorvanctl,
// tests) for the running process only.
namespace filePurpose {
inline const QString kListExport = QStringLiteral("ListExport");
inline const QString kPrintExport = QStringLiteral("PrintExport");
}  // namespace filePurpose

// Keeps the folders in this settings file from now on; empty keeps them in the process only.
void setFolderMemoryFile(const QString& iniPath);
// The folder last used for the purpose; empty when there is none yet or it no longer exists.
QString lastFolder(const QString& purpose);
// Remembers the folder of the chosen file for the purpose. A settings file that cannot be written is
// passed over: the folder is then kept for the process only.
void rememberFolder(const QString& purpose, const QString& chosenFile);

// The name proposed for a file: the text without characters a file name cannot hold (/ \ : * ? " < >
// | and control characters) and without surrounding blanks and dots, plus the suffix (".xlsx").
// Empty when nothing is left of the text.
QString proposedFileName(const QString& text, const QString& suffix);

// The save dialog with the proposed name in the purpose's last folder (the user's documents folder
// the first time). The folder of the chosen file is remembered. Empty when cancelled.
QString askSaveFileName(const QString& purpose, const QString& caption, const QString& proposedName,
                        const QString& filter);

}  // namespace zv
