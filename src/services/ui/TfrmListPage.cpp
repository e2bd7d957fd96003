/*
 * Builds the shared shell of a list page. The constructor takes the toolbar, context menu and body
 * layout from a new ListPageCommands. addRecordCommands and addRowCommands add the standard
 * actions and connect the record ones to the virtual hooks. makeGrid and formatGrid set up a
 * page's grids from its column descriptions and settings. The first non-spontaneous show runs
 * FormShow once, which restores the grid layout from gridDbDir_, and closeEvent saves the layout
 * to that same folder, so the folder has to be set before the first show for both to use it.
 */
#include "services/ui/TfrmListPage.h"

#include "services/Prompter.h"
#include "services/SysSettings.h"
#include "services/ui/DataGrid.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCloseEvent>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace zv {

TfrmListPage::TfrmListPage(ListPageCommands::MayUse mayUse, QWidget* parent) : TfrmBaseManager(parent) {
    // The three members below are read from commands_ right after it is created, so a subclass
    // constructor can already use ttBar, PopupMenu and body().
    commands_ = new ListPageCommands(this, std::move(mayUse));
    ttBar = commands_->toolBar();
    PopupMenu = commands_->menu();
    body_ = commands_->layOut();
}

TfrmListPage::~TfrmListPage() = default;

void TfrmListPage::addRecordCommands(const QString& addCaption, const QKeySequence& excelShortcut) {
    using C = ListPageCommands::Standard;
    ListPageCommands* cmd = commands_;
    btnAdd = cmd->standard(C::Add, addCaption);
    btnMod = cmd->standard(C::Mod);
    btnDel = cmd->standard(C::Del);
    btnView = cmd->standard(C::View);
    btnRefresh = cmd->standard(C::Refresh);
    // btnExcel is created here but is not connected to any hook in the lines below, unlike the
    // other six.
    btnExcel = cmd->standard(C::Excel, {}, excelShortcut);
    btnPrint = cmd->standard(C::Print);
    // The lambdas call virtual hooks, so a subclass's override is the one that runs; the base
    // hooks do nothing.
    cmd->onTriggered(btnAdd, [this] { AddRecord(); });
    cmd->onTriggered(btnMod, [this] { EditRecord(); });
    cmd->onTriggered(btnDel, [this] { DelRecord(); });
    cmd->onTriggered(btnView, [this] { ViewRecord(); });
    cmd->onTriggered(btnRefresh, [this] { RefreshRecord(); });
    cmd->onTriggered(btnPrint, [this] { PrintRecord(); });
}

void TfrmListPage::addRowCommands() {
    using C = ListPageCommands::Standard;
    btnFirst = commands_->standard(C::First);
    btnUp = commands_->standard(C::Up);
    btnNext = commands_->standard(C::Next);
    btnLast = commands_->standard(C::Last);
    // The four navigation actions exist and keep their pointers, but they start hidden; a page
    // that wants them has to make them visible itself.
    for (QAction* hidden : {btnFirst, btnUp, btnNext, btnLast}) hidden->setVisible(false);
}

DataGrid* TfrmListPage::makeGrid(const char* name, QAbstractItemModel* model,
                                 const QList<ListColumn>& columns, const QStringList& sumTitles,
                                 const settings::Values& settings) {
    auto* grid = new DataGrid(this);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    // Index c of columns is applied to column c of the model, so the list must follow the model's
    // column order.
    formatGrid(grid, columns, settings);
    grid->DBGridEhSum(sumTitles.join(u','));
    // Only a SqlListModel (or a subclass of it) passes this cast; with any other model, failures
    // get no error box.
    if (auto* list = qobject_cast<SqlListModel*>(model)) {
        // Shown once the command that caused it has returned, never from inside a paint or a scroll.
        connect(
            list, &SqlListModel::failed, this,
            [](const QString& message) { prompter().ShowError(message, kCaptionError); },
            Qt::QueuedConnection);
    }
    return grid;
}

void TfrmListPage::formatGrid(DataGrid* grid, const QList<ListColumn>& columns,
                              const settings::Values& settings) {
    grid->setFontSize(settings.FontSize);
    QTableView* view = grid->view();
    for (int c = 0; c < columns.size(); ++c) {
        // An empty pattern leaves the column in the grid's default format.
        const QString pattern = numberPattern(columns[c].format, settings);
        if (!pattern.isEmpty()) grid->setColumnPattern(c, pattern);
        if (columns[c].hidden) view->setColumnHidden(c, true);
    }
}

bool TfrmListPage::mayRun(const QAction* command) const {
    // The QPointer makes this false once commands_ is gone, so a command that fires during
    // teardown does not run.
    return commands_ && commands_->mayRun(command);
}

void TfrmListPage::showEvent(QShowEvent* event) {
    TfrmBaseManager::showEvent(event);
    // The base handler runs first. shown_ stops a later show, such as a return to the tab, from
    // restoring the layout again. Shows that come from the window system are ignored and do not
    // count as the first show.
    if (shown_ || event->spontaneous()) return;
    shown_ = true;
    FormShow();
}

void TfrmListPage::FormShow() {
    // The layout is restored before the focus is set, so the list that gets the focus already has
    // its restored columns.
    commands_->restoreGridLayout(gridDbDir_);
    commands_->focusList();
}

void TfrmListPage::closeEvent(QCloseEvent* event) {
    // The layout is saved before the base class handles the close.
    commands_->saveGridLayout(gridDbDir_);
    TfrmBaseManager::closeEvent(event);
}

}  // namespace zv
