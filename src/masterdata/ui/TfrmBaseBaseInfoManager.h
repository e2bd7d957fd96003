#pragma once

#include "masterdata/ListPage.h"
#include "masterdata/Recode.h"
#include "services/ui/TfrmListPage.h"

#include <QKeySequence>

#include <functional>

class QAction;
class QLabel;

namespace zv {

class DataGrid;
class SqlListModel;
class TfrmBaseBaseInfoInput;

// The master-data list page, configured by a ListPageDef: the toolbar ttBar, the grid DBGrid over a
// SqlListModel of the page's statement, and the grid's context menu PopupMenu.
//
// Each toolbar command is one QAction (btnAdd, btnMod, btnDel, btnView, btnRefresh, btnExcel,
// btnPrint, btnFirst, btnUp, btnNext, btnLast, btnClose, btnSet) shown by the toolbar's button of the
// same object name and carrying the shortcut; the context menu's items N1…N12 run the same actions and
// are enabled only while their action is enabled and visible. A right withheld from the operator
// disables the action (ModuleIfTrue) and so the button, the menu item and the shortcut at once; every
// command asks the operator's rights again when it runs.
//
// The record commands follow the page's description: AddRecord, EditRecord and ViewRecord open the
// page's record dialog (setRecordDialog), DelRecord checks that nothing refers to the record, asks and
// deletes it. A concrete page may override any of them.
class TfrmBaseBaseInfoManager : public TfrmListPage {
    Q_OBJECT
public:
    using RecordDialogFactory = std::function<TfrmBaseBaseInfoInput*(QWidget* parent)>;

    TfrmBaseBaseInfoManager(const ListPageDef& page, const PageContext& context, QWidget* parent = nullptr);
    ~TfrmBaseBaseInfoManager() override;

    const ListPageDef& page() const { return page_; }
    const PageContext& context() const { return context_; }
    SqlListModel* model() const { return model_; }

    // The page's record dialog, created for each add, modify or view; the page owns and frees it.
    void setRecordDialog(RecordDialogFactory factory) { dialog_ = std::move(factory); }

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    // Lists all rows, keeping the order the grid shows.
    void RefreshRecord() override;
    // Lists the rows the conditions select, keeping the order the grid shows.
    virtual void RefreshRecord(const Conditions& where);

    // The key of the current row, blanks removed; empty without one.
    QString currentKey() const;
    // The grid's current row; -1 without one.
    int currentRow() const;

    DataGrid* DBGrid = nullptr;
    // Under the grid of a page that shows only the first rows: how many the selection has (hidden while
    // every row is shown).
    QLabel* lblLimit = nullptr;

protected:
    // Runs once, when the page is first shown: rights, data (LoadData), saved grid layout.
    void FormShow() override;
    // The first load of the page: all rows. A page with a tree loads through it instead.
    virtual void LoadData();
    // A command of the concrete page at the end of the toolbar (icon: a QStyle::StandardPixmap), with
    // its shortcut and an item of the context menu (menuCaption). Like every command it runs only while
    // it is enabled and visible and the operator may use the control of that name under the page's
    // module; the page's rights disable it when the operator may not.
    QAction* addCommand(const char* name, const QString& caption, const QString& hint, int icon,
                        const QKeySequence& shortcut, const char* menuName, const QString& menuCaption,
                        std::function<void()> run);
    // The conditions the list shows now.
    const Conditions& currentConditions() const { return where_; }
    // 生成拼音简码: recomputes the mnemonic codes of every row the list shows (one transaction), then reads
    // the list again. noRecord is shown when the list is empty, rightWithheld when the operator may not.
    void recodeShown(masterdata::RecodeSet set, const QString& noRecord, const QString& rightWithheld);

private:
    // Shows or hides lblLimit for the rows the list shows now.
    void showRowLimit();
    // Opens the record dialog for the key, or for a new record with an empty key.
    void openDialog(const std::function<void(TfrmBaseBaseInfoInput&)>& call);
    // Whether the page has a row to act on; warns with the text (the page's own when empty) when not.
    bool haveRow(const QString& noRecordText = {});

    ListPageDef page_;
    PageContext context_;
    SqlListModel* model_ = nullptr;
    RecordDialogFactory dialog_;
    Conditions where_;
};

}  // namespace zv
