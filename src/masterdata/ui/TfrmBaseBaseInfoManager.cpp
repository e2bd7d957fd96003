/*
 * Builds the master-data list page from a ListPageDef and runs its record commands. The
 * constructor sets up the toolbar actions, the grid over a SqlListModel of the page's statement,
 * the context-menu items and the row-limit notice, and the rights callback given to TfrmListPage
 * decides for each control. Every reload goes through RefreshRecord(Conditions), which keeps the
 * conditions in where_ so that openDialog and recodeShown can reload the same selection. Add,
 * modify and view create the dialog from the setRecordDialog factory and reload only when it
 * reports changes. Delete checks use, asks, deletes, and drops the row from the loaded model
 * without a reload.
 */
#include "masterdata/ui/TfrmBaseBaseInfoManager.h"

#include "masterdata/ui/TfrmBaseBaseInfoInput.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SqlListModel.h"
#include "services/ui/DataGrid.h"
#include "services/ui/ListPageCommands.h"
#include "services/ui/Rights.h"
#include "services/ui/TfrmProcess.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace zv {

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(const ListPageDef& page, const PageContext& context,
                                                 QWidget* parent)
    : TfrmListPage(
          [this](const QString& control) {
              // A page without a module allows every control; otherwise the operator needs both
              // the module and the named control under it.
              if (page_.module.isEmpty()) return true;
              const Permissions& rights = permissions();
              return rights.moduleAllowed(page_.module) && rights.controlAllowed(page_.module, control);
          },
          parent),
      page_(page),
      context_(context) {
    setObjectName(page_.formName);
    setWindowTitle(page_.caption);
    setGridDbDir(context_.gridDbDir);
    ListPageCommands* cmd = commands();

    using C = ListPageCommands::Standard;
    addRecordCommands(QStringLiteral("      新增      "), QKeySequence(Qt::CTRL | Qt::Key_E));
    addRowCommands();
    btnClose = cmd->standard(C::Close);
    btnSet = cmd->standard(C::Set);
    // View and print stay hidden, and print is also disabled, so their menu items stay off.
    for (QAction* hidden : {btnView, btnPrint}) hidden->setVisible(false);
    btnPrint->setEnabled(false);

    // The grid over the page's statement.
    model_ =
        new SqlListModel(*context_.db, page_.select(context_.db->dialect()), page_.columns, page_.key, this);
    model_->setRowLimit(page_.rowLimit);
    model_->setDefaultOrder(page_.orderBy, page_.order);
    model_->setSumFields(page_.footerSums);
    QStringList sumTitles;
    // Only columns whose field is in footerSums (case-insensitively) and whose trimmed title is
    // not blank give a sum title. For example, footerSums {"Qty"} and a column with field "qty"
    // titled " 数量 " yield "数量".
    for (const ListColumn& column : std::as_const(page_.columns))
        if (page_.footerSums.contains(column.field, Qt::CaseInsensitive) && !column.title.trimmed().isEmpty())
            sumTitles << column.title.trimmed();
    DBGrid = makeGrid("DBGrid", model_, page_.columns, sumTitles, context_.settings);
    QTableView* view = DBGrid->view();
    view->setAccessibleName(page_.caption);
    // Double-click runs EditRecord as the btnMod command, so the same checks apply as for the
    // modify button.
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this] { commands()->run(btnMod, [this] { EditRecord(); }); });

    cmd->setList(DBGrid, model_);
    // What another page, a bill's audit or another dialog changes shows here without 刷新.
    if (context_.db) cmd->followChanges(*context_.db, {page_.table}, [this] { showRowLimit(); });
    cmd->menuItem("N1", QStringLiteral("新增记录"), btnAdd, true, QKeySequence(Qt::CTRL | Qt::Key_A));
    cmd->menuItem("N2", QStringLiteral("修改记录"), btnMod, true, QKeySequence(Qt::CTRL | Qt::Key_M));
    cmd->menuItem("N3", QStringLiteral("删除记当"), btnDel, true, QKeySequence(Qt::CTRL | Qt::Key_D));
    cmd->menuItem("N4", QStringLiteral("查看记录"), btnView, false);
    cmd->menuItem("N5", QStringLiteral("刷新记录"), btnRefresh, true);
    cmd->menuItem("N6", QStringLiteral("导出EXCEL文件"), btnExcel, true, QKeySequence(Qt::CTRL | Qt::Key_E));
    cmd->menuItem("N7", QStringLiteral("打印报表"), btnPrint, false);
    cmd->menuItem("N8", QStringLiteral("定位到首笔记录"), btnFirst, false);
    cmd->menuItem("N9", QStringLiteral("定位到上笔记录"), btnUp, false);
    cmd->menuItem("N10", QStringLiteral("定位到下笔记录"), btnNext, false);
    cmd->menuItem("N11", QStringLiteral("定位到尾笔记录"), btnLast, false);
    cmd->menuItem("N12", QStringLiteral("关闭当前窗口"), btnClose, true);

    lblLimit = new QLabel(this);
    lblLimit->setObjectName(QStringLiteral("lblLimit"));
    lblLimit->setContentsMargins(6, 3, 6, 3);
    lblLimit->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    lblLimit->hide();

    // Stretch 1 gives the grid all spare height, while lblLimit below it takes only its own.
    body()->addWidget(DBGrid, 1);
    body()->addWidget(lblLimit);
}

TfrmBaseBaseInfoManager::~TfrmBaseBaseInfoManager() = default;

QAction* TfrmBaseBaseInfoManager::addCommand(const char* name, const QString& caption, const QString& hint,
                                             int icon, const QKeySequence& shortcut, const char* menuName,
                                             const QString& menuCaption, std::function<void()> run) {
    QAction* action = commands()->command(name, caption, hint, icon, shortcut);
    commands()->onTriggered(action, std::move(run));
    // The action and its menu item get the same shortcut, and the item appears with the enabled
    // flag set.
    commands()->menuItem(menuName, menuCaption, action, true, shortcut);
    return action;
}

void TfrmBaseBaseInfoManager::FormShow() {
    // Rights are applied first, so withheld actions are disabled before any data appears.
    ModuleIfTrue(page_.module, this);
    LoadData();
    TfrmListPage::FormShow();
}

void TfrmBaseBaseInfoManager::LoadData() {
    RefreshRecord();
}

void TfrmBaseBaseInfoManager::RefreshRecord() {
    RefreshRecord(Conditions{});
}

void TfrmBaseBaseInfoManager::RefreshRecord(const Conditions& where) {
    // where_ is stored before loading, so it holds the new conditions even when the load fails.
    where_ = where;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        ProgressScope wait(QStringLiteral("下载数据"));
        try {
            model_->setConditions(where_);
        } catch (const std::exception& e) {
            // The wait cursor is restored on both paths: here before the early return, and after
            // the progress scope closes otherwise.
            QApplication::restoreOverrideCursor();
            prompter().ShowError(errorText(e), kCaptionError);
            return;
        }
    }
    QApplication::restoreOverrideCursor();
    // A non-empty list starts on its first row.
    if (model_->rowCount() > 0) commands()->moveTo(0);
    showRowLimit();
}

void TfrmBaseBaseInfoManager::showRowLimit() {
    QString notice;
    // A rowLimit of 0 or less, or an unknown matching count, leaves the notice empty and the label
    // hidden.
    if (page_.rowLimit > 0) {
        if (const std::optional<qint64> matching = model_->matchingRows())
            notice = rowLimitNotice(*matching, page_.rowLimit);
    }
    lblLimit->setText(notice);
    lblLimit->setVisible(!notice.isEmpty());
}

int TfrmBaseBaseInfoManager::currentRow() const {
    // Without a commands object there is no current row, and the result is -1.
    return commands() ? commands()->currentRow() : -1;
}

QString TfrmBaseBaseInfoManager::currentKey() const {
    return model_->keyAt(currentRow());
}

bool TfrmBaseBaseInfoManager::haveRow(const QString& noRecordText) {
    // An inactive model counts as having no rows.
    if (model_->isActive() && model_->rowCount() > 0) return true;
    prompter().ShowWarning(noRecordText.isEmpty() ? page_.noRecordText : noRecordText, kCaptionWarning);
    return false;
}

void TfrmBaseBaseInfoManager::openDialog(const std::function<void(TfrmBaseBaseInfoInput&)>& call) {
    if (!dialog_) return;
    // The key is taken before the dialog opens so the reload can return to the operator's row,
    // even after an add.
    const QString before = currentKey();
    int saved = 0;
    try {
        // The dialog is owned by this block and freed when it ends, also when call throws; a null
        // from the factory returns silently.
        std::unique_ptr<TfrmBaseBaseInfoInput> dialog(dialog_(this));
        if (!dialog) return;
        call(*dialog);
        // savedCount is read while the dialog still exists; if call throws, saved stays 0 and
        // nothing is reloaded.
        saved = dialog->savedCount();
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("打开窗体失败。") + errorText(e), kCaptionError);
    }
    // What the dialog stored shows at once, on the row the operator was on.
    if (saved > 0) {
        RefreshRecord(where_);
        // If the key is no longer in the reloaded selection, rowOfKey is negative and the cursor
        // stays on row 0 from RefreshRecord.
        const int row = model_->rowOfKey(before);
        if (row >= 0) commands()->moveTo(row);
    }
}

void TfrmBaseBaseInfoManager::AddRecord() {
    openDialog([](TfrmBaseBaseInfoInput& d) { d.AddRecord(); });
}

void TfrmBaseBaseInfoManager::EditRecord() {
    if (!haveRow(page_.noRecordOnModifyText)) return;
    const QString key = currentKey();
    // A row with a blank key warns only when the page defines blankKeyText.
    if (key.isEmpty()) {
        if (!page_.blankKeyText.isEmpty()) prompter().ShowWarning(page_.blankKeyText, kCaptionWarning);
        return;
    }
    openDialog([key](TfrmBaseBaseInfoInput& d) { d.EditRecord(key); });
}

void TfrmBaseBaseInfoManager::ViewRecord() {
    if (!haveRow()) return;
    const QString key = currentKey();
    if (key.isEmpty()) return;
    openDialog([key](TfrmBaseBaseInfoInput& d) { d.ViewRecord(key); });
}

void TfrmBaseBaseInfoManager::DelRecord() {
    if (!haveRow()) return;
    const QString key = currentKey();
    if (key.isEmpty()) return;
    try {
        // The in-use test comes before the question, so a record that is referred to is never
        // offered for deletion.
        if (recordInUse(*context_.db, page_, key)) {
            prompter().ShowWarning(page_.inUseText, kCaptionWarning);
            return;
        }
        if (!prompter().AskYesNo(page_.deleteQuestion, kCaptionQuestion)) return;
        // Tested again with the delete: a bill may have named the record while the question was open.
        if (deleteListRecord(*context_.db, page_, key, permissions()) == DeleteResult::InUse) {
            prompter().ShowWarning(page_.inUseText, kCaptionWarning);
            return;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("删除失败。错误信息：") + errorText(e), kCaptionError);
        return;
    }
    const int row = model_->rowOfKey(key);
    model_->removeLoadedRow(row);
    // The clamp keeps the cursor in range. Deleting row 4 of five rows leaves four, and min(4, 3)
    // moves to the new last row 3; deleting row 2 lands on the row that followed it.
    if (model_->rowCount() > 0) commands()->moveTo(std::min(std::max(row, 0), model_->rowCount() - 1));
}

void TfrmBaseBaseInfoManager::recodeShown(masterdata::RecodeSet set, const QString& noRecord,
                                          const QString& rightWithheld) {
    // fetchAll runs before the keys are collected, so the codes come from every row the model can
    // fetch and not just those loaded so far.
    model_->fetchAll();
    if (!model_->isActive() || model_->rowCount() == 0) {
        prompter().ShowWarning(noRecord, kCaptionWarning);
        return;
    }
    QStringList codes;
    for (int r = 0; r < model_->rowCount(); ++r) codes << model_->keyAt(r);
    const Permissions& rights = permissions();
    // The operator is built from the rights' operator code, the context's name and the rights
    // themselves.
    const Operator op{rights.operCode(), context_.operName, rights};
    try {
        // A result that is not ok is reported with the rightWithheld text, and nothing is
        // reloaded.
        if (!masterdata::recodeCodes(*context_.db, op, set, codes).ok()) {
            prompter().ShowWarning(rightWithheld, kCaptionWarning);
            return;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("错误:") + errorText(e), kCaptionInfo);
        return;
    }
    // The reload uses the same conditions, so the recomputed codes appear in the current
    // selection.
    RefreshRecord(where_);
    prompter().ShowInfo(QStringLiteral("生成拼音简码成功。"), kCaptionInfo);
}

}  // namespace zv
