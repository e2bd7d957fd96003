/*
 * Exports a list page's grid to an Excel workbook. ToExcel forwards to ExportGridAsked, which runs
 * its steps in order: check that there is data, ask for a name, refuse an existing file, write
 * under a wait cursor, then offer to open the result. Each failed step shows its own message and
 * returns false.
 */
#include "services/ui/TfrmBaseManager.h"

#include "services/Common.h"
#include "services/FileDialogs.h"
#include "services/Prompter.h"
#include "services/ui/GridTools.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileInfo>
#include <QTableView>

namespace zv {

TfrmBaseManager::TfrmBaseManager(QWidget* parent) : TfrmBase(parent) {}

QString TfrmBaseManager::exportDialogTitle() {
    return QStringLiteral("Zorvan软件数据导出程序 ") + kMakerWebAddress;
}

bool TfrmBaseManager::ToExcel(QTableView* grid, const QString& sheetName) {
    return ExportGridAsked(grid, sheetName);
}

bool ExportGridAsked(QTableView* grid, const QString& sheetName) {
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    // A model with no rows read yet but more to fetch still counts as having data, so a lazily
    // loaded list can be exported.
    if (!model || (model->rowCount() == 0 && !model->canFetchMore(QModelIndex()))) {
        prompter().ShowWarning(QStringLiteral("没有数据可导出。"), kCaptionWarning);
        return false;
    }
    // The page's caption is proposed as the name, in the folder the last export went to.
    const QString typed = askSaveFileName(filePurpose::kListExport, TfrmBaseManager::exportDialogTitle(),
                                          proposedFileName(sheetName, QStringLiteral(".xlsx")),
                                          QStringLiteral("Excel文件类型(*.xlsx)"))
                              .trimmed();
    // A cancelled dialog or a blank name returns quietly, without a message.
    if (typed.isEmpty()) return false;
    // The name is tested as it will be written, so that an existing workbook is never replaced.
    const QString target = exportFileName(typed);
    if (QFileInfo::exists(target)) {
        prompter().ShowWarning(QStringLiteral("文件已经存在，请输入其它的文件名。"), kCaptionWarning);
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = ExportGridToXls(grid, target, nullptr, sheetName);
    // The cursor is restored before any message box, so the prompts show the normal cursor.
    QApplication::restoreOverrideCursor();
    if (!written) {
        prompter().ShowError(QStringLiteral("导出文件失败，请您重新试一下次。"), kCaptionError);
        return false;
    }
    if (prompter().AskYesNo(QStringLiteral("文件已经成功导出，是否现在打开该文件？"), kCaptionQuestion))
        OpenExportedFile(target);
    // True once the file is written, whether or not the user chose to open it.
    return true;
}

}  // namespace zv
