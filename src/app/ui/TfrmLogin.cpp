/*
 * Runs the login dialog. The operator is picked from a read-only list of names, a hidden code
 * field carries the matching operator code, and the login button checks that code and the password
 * against the database. On the first show the code field is seeded from the remembered last login,
 * or with admin and a filled list when `IfLogin` is off, and `lookupCode` turns the code into a
 * name; choosing a name turns it back into a code through `nameChosen`. The event filter turns
 * Enter into moving on or logging in, and makes other keys or a click open the list. A successful
 * login fills the session, loads the rights, stores the code and accepts.
 */
#include "app/ui/TfrmLogin.h"

#include "app/Operators.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "app/ui/TfrmGetPassWord.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"
#include "services/ui/RefillingComboBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zv {

namespace {

const QString kCaption = QStringLiteral("提示");

// The hourglass while a lookup runs.
class WaitCursor {
public:
    // RAII guard: the constructor sets the override cursor and the destructor restores it, so the
    // cursor comes back even when the query throws. Copying is deleted because a copy would
    // restore the cursor one time too many.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Keys that keep their usual meaning in the operator list; every other key opens it.
bool keepsMeaning(const QKeyEvent* key) {
    // Tab and Backtab keep focus travel, Escape and Enter keep the dialog's own handling, and bare
    // modifier presses pass so that combinations such as Alt+L can still reach their button.
    switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return true;
        default:
            return false;
    }
}

// Only key presses count; the main Return key and the keypad Enter key are both treated as Enter.
bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int k = static_cast<const QKeyEvent*>(event)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

TfrmLogin::TfrmLogin(Tdm& dm, QWidget* parent) : TfrmBase(parent), dm_(dm) {
    setTabOrderByLayout(true);
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登陆"));

    auto* names = new RefillingComboBox(this);
    // The refill callback swallows database errors after showing them, so a failing query never
    // leaves the combo box's callback as an exception.
    names->setRefill([this] {
        try {
            fillNames();
        } catch (const DbError& e) {
            prompter().ShowError(e.message(), QStringLiteral("错误提示"));
        }
    });
    cbbName = names;
    cbbName->setObjectName(QStringLiteral("cbbName"));
    // Editable but read-only: the line edit shows any name text set by code while the user cannot
    // type. `NoInsert` and no completer keep the list exactly as `fillNames` filled it.
    cbbName->setEditable(true);
    cbbName->lineEdit()->setReadOnly(true);
    cbbName->setInsertPolicy(QComboBox::NoInsert);
    cbbName->setCompleter(nullptr);
    cbbName->setToolTip(QStringLiteral("请选择您的用户名称"));
    cbbName->setMinimumWidth(240);

    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    edtPassWord->setEchoMode(QLineEdit::Password);
    edtPassWord->setMaxLength(20);
    edtPassWord->setToolTip(QStringLiteral("请正确键入您的验证密码"));

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMaxLength(20);
    edtCode->setToolTip(QStringLiteral("请输入您的用户编码"));
    // Hidden: it only holds the code matching the shown name, and that code, not the name, is what
    // `btnLoginClick` checks.
    edtCode->hide();

    btnLogin = new QPushButton(QStringLiteral("登 陆(&L)"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setMinimumWidth(100);
    BitBtn2 = new QPushButton(QStringLiteral("退 出(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setMinimumWidth(100);

    lblGetPassWord = new QLabel(QStringLiteral("<a href=\"getpassword\">找回密码</a>"), this);
    lblGetPassWord->setObjectName(QStringLiteral("lblGetPassWord"));
    auto* lblHint = new QLabel(QStringLiteral("友情提示：默认密码为空，直接点击登陆即可！"), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    auto* lblName = new QLabel(QStringLiteral("用户名称"), this);
    tieLabel(lblName, cbbName);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(cbbName, 0, 1);
    auto* lblPassWord = new QLabel(QStringLiteral("验证密码"), this);
    tieLabel(lblPassWord, edtPassWord);
    grid->addWidget(lblPassWord, 1, 0);
    grid->addWidget(edtPassWord, 1, 1);
    grid->addWidget(edtCode, 2, 1);

    auto* hintRow = new QHBoxLayout;
    hintRow->addWidget(lblHint);
    hintRow->addStretch();
    hintRow->addWidget(lblGetPassWord);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(BitBtn2);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(28, 24, 28, 20);
    root->setSpacing(14);
    root->addLayout(grid);
    root->addLayout(hintRow);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(cbbName, edtPassWord);
    setTabOrder(edtPassWord, btnLogin);
    setTabOrder(btnLogin, BitBtn2);

    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmLogin::BitBtn2Click);
    connect(cbbName, &QComboBox::activated, this, &TfrmLogin::nameChosen);
    connect(edtCode, &QLineEdit::editingFinished, this, &TfrmLogin::lookupCode);
    connect(lblGetPassWord, &QLabel::linkActivated, this, &TfrmLogin::openGetPassWord);

    edtPassWord->setFocus();
}

// The dialog lives on the stack. The result is `FCanLogin`, not `exec`'s return code, so any way
// of closing other than a successful login yields false.
bool TfrmLogin::Execute(Tdm& dm) {
    TfrmLogin dlg(dm);
    dlg.exec();
    return dlg.CanLogin();
}

void TfrmLogin::showEvent(QShowEvent* event) {
    TfrmBase::showEvent(event);
    // `showEvent` runs on every show; `prepared_` limits the seeding to the first one.
    if (prepared_) return;
    prepared_ = true;
    try {
        const Session& s = session();
        // With `IfLogin` set, the remembered code goes into the hidden field and `lookupCode`
        // resolves its name. Otherwise the list is filled at once and the code admin is looked up.
        if (s.settings.IfLogin) {
            edtCode->setText(s.settings.LastLoginUser.trimmed());
        } else {
            fillNames();
            edtCode->setText(QStringLiteral("admin"));
        }
        // A `DbError` from `fillNames` or `lookupCode` is caught here: the fields keep whatever
        // was set before the failure and only the message is shown.
        lookupCode();
    } catch (const DbError& e) {
        prompter().ShowError(e.message(), QStringLiteral("错误提示"));
    }
    edtPassWord->setFocus();
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    // Children report events while the constructor is still building the form.
    if (!cbbName || !btnLogin) return TfrmBase::eventFilter(watched, event);
    // Enter in the password field clicks the login button, so the same checks run as for a mouse
    // click.
    if (watched == edtPassWord && isEnter(event)) {
        btnLogin->click();
        return true;
    }
    // Enter in the code field is consumed and only moves the focus to the password.
    if (watched == edtCode && isEnter(event)) {
        edtPassWord->setFocus();
        return true;
    }
    const bool inNameList = watched == cbbName || watched == cbbName->lineEdit();
    // Any key outside `keepsMeaning`, pressed on the combo box or its line edit, opens the list
    // and is swallowed, so no character reaches the read-only field.
    if (inNameList && event->type() == QEvent::KeyPress && !keepsMeaning(static_cast<QKeyEvent*>(event))) {
        cbbName->showPopup();
        return true;
    }
    // A click on the line edit opens the list too, not only a click on the arrow.
    if (watched == cbbName->lineEdit() && event->type() == QEvent::MouseButtonPress) {
        cbbName->showPopup();
        return true;
    }
    // The list's popup is a window of its own: Enter there chooses a name.
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->window() != this)
        return QDialog::eventFilter(watched, event);
    return TfrmBase::eventFilter(watched, event);
}

void TfrmLogin::fillNames() {
    // The shown text is saved and put back after the refill. With signals blocked, `clear` and
    // `addItems` fire no `activated`. `findText` gives -1 for a name no longer listed, leaving no
    // item selected, while `setEditText` still shows the name.
    const QStringList names = operatorNamesInUse(dm_.ADOCon());
    const QString shown = cbbName->currentText();
    const QSignalBlocker block(cbbName);
    cbbName->clear();
    cbbName->addItems(names);
    cbbName->setCurrentIndex(cbbName->findText(shown));
    cbbName->setEditText(shown);
}

void TfrmLogin::lookupCode() {
    std::optional<OperatorRow> op;
    {
        WaitCursor wait;
        // The wait cursor covers only the query and is restored before any `DbError` leaves this
        // method; errors are left to the caller's catch.
        op = findOperatorInUse(dm_.ADOCon(), edtCode->text().trimmed());
    }
    // An unknown or empty code changes nothing. A found operator replaces the trimmed text with
    // the stored code and shows its name.
    if (!op) return;
    edtCode->setText(op->code);
    cbbName->setEditText(op->name);
}

void TfrmLogin::nameChosen() {
    // Runs on `activated`. An empty name or one not found among the operators in use leaves the
    // previous code in the hidden field.
    const QString name = cbbName->currentText().trimmed();
    if (name.isEmpty()) return;
    try {
        const std::optional<OperatorRow> op = findOperatorInUseByName(dm_.ADOCon(), name);
        if (!op) return;
        edtCode->setText(op->code);
        cbbName->setEditText(op->name);
        edtPassWord->setFocus();
    } catch (const DbError& e) {
        prompter().ShowError(e.message(), QStringLiteral("错误提示"));
    }
}

void TfrmLogin::refuse(const QString& text) {
    prompter().ShowWarning(text, kCaption);
}

void TfrmLogin::btnLoginClick() {
    // Only emptiness of the shown name is checked here; the credentials check itself uses the
    // hidden code.
    if (cbbName->currentText().trimmed().isEmpty()) return refuse(QStringLiteral("用户名称不能为空。"));

    const QString code = edtCode->text().trimmed();
    // Trimmed, so leading and trailing spaces are ignored. An empty field is still checked, which
    // fits the hint that the default password is empty.
    const QString password = edtPassWord->text().trimmed();
    Session& s = session();
    try {
        bool passed = false;
        {
            WaitCursor wait;
            // The wait cursor ends with this block, so it is back to normal before any message box
            // appears.
            passed = checkLogin(dm_.ADOCon(), code, password);
        }
        if (!passed) {
            refuse(QStringLiteral("登陆失败，登陆用户或密码错误，请重新输入您的密码。"));
            edtPassWord->selectAll();
            edtPassWord->setFocus();
            return;
        }
        // Rights are loaded before any session value is set, so a failing check or load leaves the
        // session untouched and the dialog open.
        permissions() = Permissions::load(dm_.ADOCon(), code);
    } catch (const DbError& e) {
        prompter().ShowError(e.message(), QStringLiteral("错误提示"));
        return;
    }

    s.OperCode = code;
    s.OperName = cbbName->currentText().trimmed();
    s.OperPassword = password;
    // Set before the settings write, so a failed write still lets `Execute` report a successful
    // login.
    FCanLogin = true;
    // The login has succeeded; a settings file that cannot be written only loses the remembered code.
    try {
        dm_.settings().setLastLoginUser(code);
        // The session keeps the code only once the settings file has stored it.
        s.settings.LastLoginUser = code;
    } catch (const IniError& e) {
        prompter().ShowError(e.message(), QStringLiteral("错误提示"));
    }
    accept();
}

void TfrmLogin::BitBtn2Click() {
    // Exit makes `CanLogin` false, whatever happened before.
    FCanLogin = false;
    reject();
}

void TfrmLogin::openGetPassWord() {
    // The recovery dialog is modal over the login and shares its data module; this dialog changes
    // nothing after it closes.
    TfrmGetPassWord dlg(dm_, this);
    dlg.exec();
}

}  // namespace zv
