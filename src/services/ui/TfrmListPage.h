#pragma once

#include "services/PageContext.h"
#include "services/SqlListModel.h"
#include "services/ui/ListPageCommands.h"
#include "services/ui/TfrmBaseManager.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QAction;
class QMenu;
class QToolBar;
class QVBoxLayout;

namespace zv {

class DataGrid;

// The shell every list page of the main window shares (master data, bill lists, reports): the commands
// (toolbar ttBar, context menu PopupMenu, see ListPageCommands) over the page's grids, the layout under
// the toolbar the page's panels go into, and the page's first show and close: the first show (not a
// spontaneous one) runs FormShow once, which restores the saved grid layout and gives the list the
// focus; closing the page keeps the layout for the next time. The layouts are kept in the folder
// setGridDbDir names, under the page's object name.
class TfrmListPage : public TfrmBaseManager {
    Q_OBJECT
public:
    // mayUse: whether the operator may use the page's control of that object name; asked again each
    // time a command runs.
    explicit TfrmListPage(ListPageCommands::MayUse mayUse, QWidget* parent = nullptr);
    ~TfrmListPage() override;

    // The toolbar and context-menu commands; nullptr once the page is being torn down.
    ListPageCommands* commands() const { return commands_; }
    // The folder the grid layout is kept in (closeEvent saves it there, FormShow restores it).
    void setGridDbDir(const QString& dir) { gridDbDir_ = dir; }
    const QString& gridDbDir() const { return gridDbDir_; }

    // The record hooks the record commands run; a page implements those it offers.
    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DelRecord() {}
    virtual void ViewRecord() {}
    virtual void RefreshRecord() {}
    virtual void PrintRecord() {}

    QToolBar* ttBar = nullptr;
    QMenu* PopupMenu = nullptr;
    // The commands of a page that has them (addRecordCommands, addRowCommands, addCloseAndSet); nullptr
    // otherwise.
    QAction* btnAdd = nullptr;
    QAction* btnMod = nullptr;
    QAction* btnDel = nullptr;
    QAction* btnView = nullptr;
    QAction* btnRefresh = nullptr;
    QAction* btnExcel = nullptr;
    QAction* btnPrint = nullptr;
    QAction* btnFirst = nullptr;
    QAction* btnUp = nullptr;
    QAction* btnNext = nullptr;
    QAction* btnLast = nullptr;
    QAction* btnClose = nullptr;
    QAction* btnSet = nullptr;

protected:
    // The record commands at the end of the toolbar, in this order: btnAdd (under addCaption), btnMod,
    // btnDel, btnView, btnRefresh, btnExcel (with excelShortcut where given), btnPrint; each runs its
    // hook (AddRecord … PrintRecord), the export runs itself.
    void addRecordCommands(const QString& addCaption, const QKeySequence& excelShortcut = {});
    // The row navigation at the end of the toolbar: btnFirst, btnUp, btnNext, btnLast, hidden.
    void addRowCommands();

    // A grid of that object name over the model: the font size and the columns' number patterns from
    // the settings, hidden columns hidden, the footer on ("合计" in the first column) with the sums of the
    // columns under the given titles, and the failures of a SqlListModel shown in an error box once the
    // command that caused them has returned. columns describe the model's columns in order; any item
    // model will do, and with no columns only the font and the footer apply.
    DataGrid* makeGrid(const char* name, QAbstractItemModel* model, const QList<ListColumn>& columns,
                       const QStringList& sumTitles, const settings::Values& settings);
    // A secondary grid's look without the footer: the font size, the number patterns and the hidden
    // columns of the columns.
    static void formatGrid(DataGrid* grid, const QList<ListColumn>& columns,
                           const settings::Values& settings);

    // The layout under the toolbar the page's panels go into.
    QVBoxLayout* body() const { return body_; }
    // True when the command may run now: its action is enabled and visible and the operator may use it.
    bool mayRun(const QAction* command) const;

    // Runs once, when the page is first shown: the saved grid layout, then the focus on the list.
    // A page reads its rights and data first and then calls this.
    virtual void FormShow();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Gone first when the page is torn down; a signal from a child being removed then finds no row.
    QPointer<ListPageCommands> commands_;
    QString gridDbDir_;
    QVBoxLayout* body_ = nullptr;
    bool shown_ = false;
};

}  // namespace zv
