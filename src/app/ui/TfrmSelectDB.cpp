/*
 * Runs the account-set dialog. openList fills list_ from a local list (SQLite) or from the server
 * list (any other type). LoadMultiDB then copies the rows into a three-column model shown by
 * DBGrid1, and every button acts on the row that selectedName reads from the grid's current index.
 * Entering stores the name in chosen_, sets CanLogin and records the name as the last set, which
 * the next LoadMultiDB uses to preselect a row. Creating, deleting and changing a password work on
 * list_ and then reload the model, so the grid shows list_ again after each change. Execute builds
 * the dialog, and openList must succeed before exec runs.
 */
#include "app/ui/TfrmSelectDB.h"

#include "app/AccountSets.h"
#include "app/Connections.h"
#include "app/ui/TfrmAddDB.h"
#include "app/ui/TfrmNetConfig.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"
#include "services/ui/TfrmProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace zv {

namespace {
// Shared caption of every password input box, both for deleting a set and for changing its
// password.
const QString kPwdCaption = QStringLiteral("账套密码");
}  // namespace

// paths and settings are held by reference, so they must outlive the dialog. The grid starts
// empty, because rows arrive only when openList calls LoadMultiDB.
TfrmSelectDB::TfrmSelectDB(const AppPaths& paths, settings::Settings& settings, DbType type, QWidget* parent)
    : TfrmBase(parent), paths_(paths), settings_(settings), type_(type) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmSelectDB"));
    setWindowTitle(QStringLiteral("账套文件管理"));
    resize(640, 320);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Column 0 holds the set name. selectSet and selectedName read only that column, so it acts as
    // the row's key.
    model_ = new QStandardItemModel(0, 3, this);
    model_->setHorizontalHeaderLabels(
        {QStringLiteral("账套名称"), QStringLiteral("建日时间"), QStringLiteral("账套说明")});
    DBGrid1->setModel(model_);
    // A single whole-row selection with no editing makes the current row the only input that the
    // buttons read.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setVisible(false);
    // The rows stay in the list's own order: the view never sorts them.
    DBGrid1->setSortingEnabled(false);
    DBGrid1->setTextElideMode(Qt::ElideRight);
    DBGrid1->setWordWrap(false);

    // autoDefault is off for every button, so a focused button never takes over Enter from btnIn,
    // which is made the default below.
    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setMinimumSize(130, 32);
        return b;
    };
    btnIn = makeButton("btnIn", QStringLiteral("登陆当前账套"));
    btnIn->setDefault(true);
    btnIn->setStyleSheet(QStringLiteral("QPushButton { color: red; }"));
    btnNew = makeButton("btnNew", QStringLiteral("建立新的账套"));
    btnDel = makeButton("btnDel", QStringLiteral("删除选中账套"));
    btnMod = makeButton("btnMod", QStringLiteral("修改账套密码"));
    btnClose = makeButton("btnClose", QStringLiteral("退出系统"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnIn, btnNew, btnDel, btnMod}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);

    // The list has the focus: Enter opens the selected set.
    DBGrid1->setFocus();

    // Three ways lead to entering a set: the button, a double-click on a row and Enter in the
    // grid. All three end in btnInClick.
    connect(btnIn, &QPushButton::clicked, this, &TfrmSelectDB::btnInClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TfrmSelectDB::btnInClick);
    setEnterChooses(DBGrid1, [this] { btnInClick(); });
    connect(btnNew, &QPushButton::clicked, this, &TfrmSelectDB::btnNewClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmSelectDB::btnDelClick);
    connect(btnMod, &QPushButton::clicked, this, &TfrmSelectDB::btnModClick);
    // Rejecting leaves CanLogin false, so Execute returns false and no name is written.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // With a PostgreSQL list only btnIn stays visible. The grid still loads and entering works the
    // same way.
    if (type_ == DbType::PostgreSQL) {
        btnNew->hide();
        btnDel->hide();
        btnMod->hide();
        btnClose->hide();
    }
}

TfrmSelectDB::~TfrmSelectDB() = default;

QString TfrmSelectDB::sDBPath() const {
    return paths_.dataDir();
}

// On an AccountSetError the warning is shown and list_ keeps its previous value, which is null
// right after construction. In that case LoadMultiDB is never reached.
bool TfrmSelectDB::openList() {
    if (type_ == DbType::SQLite) {
        try {
            list_ = openLocalList(paths_);
        } catch (const AccountSetError& e) {
            prompter().ShowWarning(e.message(), kCaptionWarning);
            return false;
        }
    } else {
        try {
            // The progress scope lives only inside this try block, so it has ended before any
            // warning or server dialog appears. Its text follows the steps that openServerList
            // reports through the callback.
            ProgressScope progress(QStringLiteral("正在获取数据...请稍后！"));
            list_ = openServerList(settings_, [&progress](const QString& t) { progress.setText(t); });
        } catch (const AccountSetError& e) {
            prompter().ShowWarning(e.message(), kCaptionWarning);
            // The server settings are offered so that the next start can reach the server. This
            // dialog's result is ignored, and openList still returns false.
            TfrmNetConfig dlg(settings_, this);
            dlg.exec();
            return false;
        }
    }
    LoadMultiDB();
    return true;
}

// Returns false both when the list can't be opened and when the user leaves without entering.
// accountSetName may be null and is written only on success.
bool TfrmSelectDB::Execute(const AppPaths& paths, settings::Settings& settings, DbType type,
                           QString* accountSetName) {
    TfrmSelectDB dlg(paths, settings, type);
    if (!dlg.openList()) return false;
    dlg.exec();
    if (dlg.CanLogin && accountSetName) *accountSetName = dlg.accountSetName();
    return dlg.CanLogin;
}

void TfrmSelectDB::LoadMultiDB() {
    // Clearing the model first keeps repeated calls, after a create or a delete, from duplicating
    // rows. With no list_ the grid stays empty.
    model_->removeRows(0, model_->rowCount());
    if (!list_) return;
    // A DbError part way through keeps the rows already appended. The columns are still sized and
    // a row is still selected afterwards.
    try {
        const auto rows = list_->rows();
        for (const AccountSetRow& r : rows) {
            QList<QStandardItem*> items{new QStandardItem(r.name), new QStandardItem(r.created),
                                        new QStandardItem(r.note)};
            // A cell too narrow for its text shows it elided; the tool tip shows all of it.
            for (QStandardItem* item : items) item->setToolTip(item->text());
            model_->appendRow(items);
        }
    } catch (const DbError& e) {
        prompter().ShowError(QStringLiteral("读取账套管理文件失败。") + dbErrorDetails(e, listWhere()),
                             kCaptionError);
    }
    DBGrid1->setColumnWidth(0, 80);
    DBGrid1->setColumnWidth(1, 110);
    DBGrid1->setColumnWidth(2, 235);
    // Selects the set entered last, or else the first row. Example: the last set A was deleted and
    // the rows are B and C, so selectSet(A) returns false and B is selected.
    if (!selectSet(settings_.LastAccountSet().trimmed()) && model_->rowCount() > 0)
        selectSet(model_->item(0, 0)->text());
}

// Names are compared trimmed, so a listed " A " matches "A", and the first matching row wins. The
// current index is set along with the selection because selectedName reads currentIndex.
bool TfrmSelectDB::selectSet(const QString& name) {
    if (name.isEmpty()) return false;
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (model_->item(r, 0)->text().trimmed() != name.trimmed()) continue;
        DBGrid1->setCurrentIndex(model_->index(r, 0));
        DBGrid1->selectRow(r);
        DBGrid1->scrollTo(model_->index(r, 0));
        return true;
    }
    return false;
}

// Builds the location text added to database error details: the local list file path for SQLite,
// otherwise the server list's name.
QString TfrmSelectDB::listWhere() const {
    if (type_ == DbType::SQLite) return QStringLiteral("账套列表文件：") + paths_.listDatabaseFile();
    return QStringLiteral("账套列表：") + kServerListDatabase;
}

// True when no list is open, or when the open list gave no rows.
bool TfrmSelectDB::listEmpty() const {
    return !list_ || model_->rowCount() == 0;
}

// Returns an empty name when no row is current. The name is trimmed, the same way selectSet
// compares names.
QString TfrmSelectDB::selectedName() const {
    const QModelIndex cur = DBGrid1->currentIndex();
    if (!cur.isValid()) return {};
    return model_->item(cur.row(), 0)->text().trimmed();
}

// The name and CanLogin are set before accept, so that Execute can read them once exec returns.
void TfrmSelectDB::btnInClick() {
    if (listEmpty())
        return prompter().ShowError(QStringLiteral("当前没有账套信息，不能进入系统。"), kCaptionError);
    const QString name = selectedName();
    if (name.isEmpty()) return prompter().ShowWarning(QStringLiteral("请选择一个账套。"), kCaptionWarning);
    chosen_ = name;
    CanLogin = true;
    try {
        settings_.setLastAccountSet(name);
    } catch (const IniError&) {
        // Only the proposal of the next start is lost; the set opens all the same.
    }
    accept();
}

// Does nothing without an open list. After the add dialog closes, the list is reloaded. If
// createdName names a listed set, that set replaces the default selection LoadMultiDB made; an
// empty or unknown name leaves that selection as it is.
void TfrmSelectDB::btnNewClick() {
    if (!list_) return;
    TfrmAddDB dlg(paths_, settings_, *list_, this);
    dlg.exec();
    LoadMultiDB();
    selectSet(dlg.createdName());
    DBGrid1->setFocus();
}

void TfrmSelectDB::btnDelClick() {
    if (listEmpty()) return prompter().ShowWarning(QStringLiteral("当前没有账套信息。"), kCaptionWarning);
    const QString name = selectedName();
    if (name.isEmpty())
        return prompter().ShowWarning(QStringLiteral("请在列表中选择一个账套。"), kCaptionWarning);
    // A list row whose name could not be a file name never names a file here.
    const QString file = accountSetNameProblem(name).isEmpty() ? paths_.accountSetFile(name) : QString();
    // The set's file must exist before anything is asked. A name that fails accountSetNameProblem
    // gives an empty path and stops here.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return prompter().ShowError(QStringLiteral("当前选中的账套文件不存在，删除失败。"), kCaptionError);
    if (!prompter().AskYesNo(
            QStringLiteral("是否真的要删除当前选中的账套文件：[ ") + name + QStringLiteral(" ]"),
            QStringLiteral("系统询问")))
        return;
    // Cancelling the box gives an empty password, which is then checked like any other.
    const QString pwd =
        prompter()
            .InputBox(kPwdCaption, QStringLiteral("输入账套密码:(默认为 zt-q.mvx)"), QString(), true)
            .value_or(QString());
    // The password is checked before the file is removed, and the list row is removed only once
    // QFile::remove has succeeded. A file that can't be removed therefore leaves its row in the
    // list.
    try {
        if (!list_->passwordMatches(name, pwd.trimmed()))
            return prompter().ShowWarning(QStringLiteral("您提供的账套密码不正确，不能删除。"),
                                          kCaptionWarning);
        if (!QFile::remove(file))
            return prompter().ShowError(QStringLiteral("删除账套失败。"), kCaptionError);
        list_->removeRow(name);
        prompter().ShowInfo(QStringLiteral("该账套已删除。"), kCaptionInfo);
    } catch (const DbError& e) {
        prompter().ShowError(QStringLiteral("删除账套发生错误:") + dbErrorDetails(e, listWhere()),
                             kCaptionError);
    }
    // Reloads whatever the outcome, errors included, so the grid shows what the list now holds.
    LoadMultiDB();
}

void TfrmSelectDB::btnModClick() {
    if (listEmpty()) return prompter().ShowWarning(QStringLiteral("当前没有账套信息。"), kCaptionWarning);
    const QString name = selectedName();
    if (name.isEmpty()) return prompter().ShowWarning(QStringLiteral("请选择一个账套。"), kCaptionWarning);
    const QString file = accountSetNameProblem(name).isEmpty() ? paths_.accountSetFile(name) : QString();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return prompter().ShowError(QStringLiteral("当前选中的账套文件不存在。"), kCaptionError);
    // All three boxes are always asked, even after a Cancel.
    const QString oldPwd =
        prompter()
            .InputBox(kPwdCaption, QStringLiteral("请输入旧密码：(默认为 zt-q.mvx)"), QString(), true)
            .value_or(QString());
    const QString newPwd = prompter()
                               .InputBox(kPwdCaption, QStringLiteral("请输入新密码："), QString(), true)
                               .value_or(QString());
    const QString again = prompter()
                              .InputBox(kPwdCaption, QStringLiteral("请再次输入新密码："), QString(), true)
                              .value_or(QString());
    // Both entries are compared trimmed, so "abc " equals "abc". A mismatch stops before the old
    // password is checked.
    if (newPwd.trimmed() != again.trimmed())
        return prompter().ShowWarning(QStringLiteral("两次输入的新密码不一致，请重新输入。"),
                                      kCaptionWarning);
    try {
        if (!list_->passwordMatches(name, oldPwd.trimmed()))
            return prompter().ShowWarning(QStringLiteral("输入的账套旧密码不正确，请重试。"),
                                          kCaptionWarning);
        // The new password is stored trimmed, the same form that every password passed to
        // passwordMatches takes.
        list_->setPassword(name, newPwd.trimmed());
        prompter().ShowInfo(QStringLiteral("该账套的新密码修改成功，请记住新密码。"), kCaptionInfo);
    } catch (const DbError& e) {
        prompter().ShowError(QStringLiteral("修改失败：") + dbErrorDetails(e, listWhere()), kCaptionError);
    }
}

}  // namespace zv
