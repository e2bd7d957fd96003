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
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace zv {

TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(const ListPageDef& page, const PageContext& context,
                                                 QWidget* parent)
    : TfrmBaseManager(parent), page_(page), context_(context) {
    setObjectName(page_.formName);
    setWindowTitle(page_.caption);

    commands_ = new ListPageCommands(this, [this](const QString& control) {
        if (page_.module.isEmpty()) return true;
        const Permissions& rights = permissions();
        return rights.moduleAllowed(page_.module) && rights.controlAllowed(page_.module, control);
    });
    ttBar = commands_->toolBar();
    PopupMenu = commands_->menu();

    using C = ListPageCommands::Standard;
    btnAdd = commands_->standard(C::Add, QStringLiteral("      新增      "));
    btnMod = commands_->standard(C::Mod);
    btnDel = commands_->standard(C::Del);
    btnView = commands_->standard(C::View);
    btnRefresh = commands_->standard(C::Refresh);
    btnExcel = commands_->standard(C::Excel, {}, QKeySequence(Qt::CTRL | Qt::Key_E));
    btnPrint = commands_->standard(C::Print);
    btnFirst = commands_->standard(C::First);
    btnUp = commands_->standard(C::Up);
    btnNext = commands_->standard(C::Next);
    btnLast = commands_->standard(C::Last);
    btnClose = commands_->standard(C::Close);
    btnSet = commands_->standard(C::Set);
    for (QAction* hidden : {btnView, btnPrint, btnFirst, btnUp, btnNext, btnLast}) hidden->setVisible(false);
    btnPrint->setEnabled(false);

    commands_->onTriggered(btnAdd, [this] { AddRecord(); });
    commands_->onTriggered(btnMod, [this] { EditRecord(); });
    commands_->onTriggered(btnDel, [this] { DelRecord(); });
    commands_->onTriggered(btnView, [this] { ViewRecord(); });
    commands_->onTriggered(btnRefresh, [this] { RefreshRecord(); });
    commands_->onTriggered(btnPrint, [this] { PrintRecord(); });

    // The grid over the page's statement.
    model_ =
        new SqlListModel(*context_.db, page_.select(context_.db->dialect()), page_.columns, page_.key, this);
    model_->setRowLimit(page_.rowLimit);
    model_->setDefaultOrder(page_.orderBy, page_.order);
    model_->setSumFields(page_.footerSums);
    // Shown once the command that caused it has returned, never from inside a paint or a scroll.
    connect(
        model_, &SqlListModel::failed, this,
        [](const QString& message) { prompter().ShowError(message, kCaptionError); }, Qt::QueuedConnection);

    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(model_);
    DBGrid->setFontSize(context_.settings.FontSize);
    QTableView* view = DBGrid->view();
    view->setAccessibleName(page_.caption);
    QStringList sumTitles;
    for (int c = 0; c < page_.columns.size(); ++c) {
        const ListColumn& column = page_.columns[c];
        const QString pattern = numberPattern(column.format, context_.settings);
        if (!pattern.isEmpty()) DBGrid->setColumnPattern(c, pattern);
        if (column.hidden) view->setColumnHidden(c, true);
        if (page_.footerSums.contains(column.field, Qt::CaseInsensitive) && !column.title.trimmed().isEmpty())
            sumTitles << column.title.trimmed();
    }
    DBGrid->DBGridEhSum(sumTitles.join(u','));
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this] { commands_->run(btnMod, [this] { EditRecord(); }); });

    commands_->setList(DBGrid, model_);
    // What another page, a bill's audit or another dialog changes shows here without 刷新.
    if (context_.db) commands_->followChanges(*context_.db, {page_.table}, [this] { showRowLimit(); });
    commands_->menuItem("N1", QStringLiteral("新增记录"), btnAdd, true, QKeySequence(Qt::CTRL | Qt::Key_A));
    commands_->menuItem("N2", QStringLiteral("修改记录"), btnMod, true, QKeySequence(Qt::CTRL | Qt::Key_M));
    commands_->menuItem("N3", QStringLiteral("删除记当"), btnDel, true, QKeySequence(Qt::CTRL | Qt::Key_D));
    commands_->menuItem("N4", QStringLiteral("查看记录"), btnView, false);
    commands_->menuItem("N5", QStringLiteral("刷新记录"), btnRefresh, true);
    commands_->menuItem("N6", QStringLiteral("导出EXCEL文件"), btnExcel, true,
                        QKeySequence(Qt::CTRL | Qt::Key_E));
    commands_->menuItem("N7", QStringLiteral("打印报表"), btnPrint, false);
    commands_->menuItem("N8", QStringLiteral("定位到首笔记录"), btnFirst, false);
    commands_->menuItem("N9", QStringLiteral("定位到上笔记录"), btnUp, false);
    commands_->menuItem("N10", QStringLiteral("定位到下笔记录"), btnNext, false);
    commands_->menuItem("N11", QStringLiteral("定位到尾笔记录"), btnLast, false);
    commands_->menuItem("N12", QStringLiteral("关闭当前窗口"), btnClose, true);

    lblLimit = new QLabel(this);
    lblLimit->setObjectName(QStringLiteral("lblLimit"));
    lblLimit->setContentsMargins(6, 3, 6, 3);
    lblLimit->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    lblLimit->hide();

    body_ = commands_->layOut();
    body_->addWidget(DBGrid, 1);
    body_->addWidget(lblLimit);
}

TfrmBaseBaseInfoManager::~TfrmBaseBaseInfoManager() = default;

bool TfrmBaseBaseInfoManager::mayRun(const QAction* command) const {
    return commands_->mayRun(command);
}

QAction* TfrmBaseBaseInfoManager::addCommand(const char* name, const QString& caption, const QString& hint,
                                             int icon, const QKeySequence& shortcut, const char* menuName,
                                             const QString& menuCaption, std::function<void()> run) {
    QAction* action = commands_->command(name, caption, hint, icon, shortcut);
    commands_->onTriggered(action, std::move(run));
    commands_->menuItem(menuName, menuCaption, action, true, shortcut);
    return action;
}

void TfrmBaseBaseInfoManager::showEvent(QShowEvent* event) {
    TfrmBaseManager::showEvent(event);
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
}

void TfrmBaseBaseInfoManager::FormShow() {
    ModuleIfTrue(page_.module, this);
    LoadData();
    commands_->restoreGridLayout(context_.gridDbDir);
    commands_->focusList();
}

void TfrmBaseBaseInfoManager::LoadData() {
    RefreshRecord();
}

void TfrmBaseBaseInfoManager::closeEvent(QCloseEvent* event) {
    commands_->saveGridLayout(context_.gridDbDir);
    TfrmBaseManager::closeEvent(event);
}

void TfrmBaseBaseInfoManager::RefreshRecord(const Conditions& where) {
    where_ = where;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        ProgressScope wait(QStringLiteral("下载数据"));
        try {
            model_->setConditions(where_);
        } catch (const std::exception& e) {
            QApplication::restoreOverrideCursor();
            prompter().ShowError(errorText(e), kCaptionError);
            return;
        }
    }
    QApplication::restoreOverrideCursor();
    if (model_->rowCount() > 0) commands_->moveTo(0);
    showRowLimit();
}

void TfrmBaseBaseInfoManager::showRowLimit() {
    QString notice;
    if (page_.rowLimit > 0) {
        if (const std::optional<qint64> matching = model_->matchingRows())
            notice = rowLimitNotice(*matching, page_.rowLimit);
    }
    lblLimit->setText(notice);
    lblLimit->setVisible(!notice.isEmpty());
}

int TfrmBaseBaseInfoManager::currentRow() const {
    return commands_ ? commands_->currentRow() : -1;
}

QString TfrmBaseBaseInfoManager::currentKey() const {
    return model_->keyAt(currentRow());
}

bool TfrmBaseBaseInfoManager::haveRow(const QString& noRecordText) {
    if (model_->isActive() && model_->rowCount() > 0) return true;
    prompter().ShowWarning(noRecordText.isEmpty() ? page_.noRecordText : noRecordText, kCaptionWarning);
    return false;
}

void TfrmBaseBaseInfoManager::openDialog(const std::function<void(TfrmBaseBaseInfoInput&)>& call) {
    if (!dialog_) return;
    const QString before = currentKey();
    int saved = 0;
    try {
        std::unique_ptr<TfrmBaseBaseInfoInput> dialog(dialog_(this));
        if (!dialog) return;
        call(*dialog);
        saved = dialog->savedCount();
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("打开窗体失败。") + errorText(e), kCaptionError);
    }
    // What the dialog stored shows at once, on the row the operator was on.
    if (saved > 0) {
        RefreshRecord(where_);
        const int row = model_->rowOfKey(before);
        if (row >= 0) commands_->moveTo(row);
    }
}

void TfrmBaseBaseInfoManager::AddRecord() {
    openDialog([](TfrmBaseBaseInfoInput& d) { d.AddRecord(); });
}

void TfrmBaseBaseInfoManager::EditRecord() {
    if (!haveRow(page_.noRecordOnModifyText)) return;
    const QString key = currentKey();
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
    if (model_->rowCount() > 0) commands_->moveTo(std::min(std::max(row, 0), model_->rowCount() - 1));
}

void TfrmBaseBaseInfoManager::recodeShown(masterdata::RecodeSet set, const QString& noRecord,
                                          const QString& rightWithheld) {
    model_->fetchAll();
    if (!model_->isActive() || model_->rowCount() == 0) {
        prompter().ShowWarning(noRecord, kCaptionWarning);
        return;
    }
    QStringList codes;
    for (int r = 0; r < model_->rowCount(); ++r) codes << model_->keyAt(r);
    const Permissions& rights = permissions();
    const Operator op{rights.operCode(), context_.operName, rights};
    try {
        if (!masterdata::recodeCodes(*context_.db, op, set, codes).ok()) {
            prompter().ShowWarning(rightWithheld, kCaptionWarning);
            return;
        }
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("错误:") + errorText(e), kCaptionInfo);
        return;
    }
    RefreshRecord(where_);
    prompter().ShowInfo(QStringLiteral("生成拼音简码成功。"), kCaptionInfo);
}

}  // namespace zv
