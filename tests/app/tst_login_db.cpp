/*
 * Drives the login, password change, hint change, password recovery and lock dialogs against a
 * fresh account set in a temporary directory, checking both what each dialog shows and what it
 * leaves in the operator table, the session and the settings file. initTestCase builds the data
 * module once; init resets the operators to admin alone, clears the session and permissions and
 * installs a new scripted prompter, whose guard cleanup destroys again. Each test adds the
 * operators it needs through addOperator, then types and clicks through a dialog and reads the
 * prompter's record to see which message appeared. hintRules calls checkHint and checkRecovery
 * directly, without a dialog.
 */
#include "TestSupport.h"
#include "app/AppPaths.h"
#include "app/Operators.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "app/ui/TfrmGetPassWord.h"
#include "app/ui/TfrmLockSys.h"
#include "app/ui/TfrmLogin.h"
#include "app/ui/TfrmModPWD.h"
#include "app/ui/TfrmModWenTi.h"
#include "schema/Schema.h"
#include "services/PasswordHash.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zv;

namespace {

// Message texts the dialogs must show word for word; the tests compare the prompter's texts to
// these exactly, so any change of wording in a dialog fails here.
const QString kAdminName = QStringLiteral("超级管理员");
const QString kLoginFailed = QStringLiteral("登陆失败，登陆用户或密码错误，请重新输入您的密码。");
const QString kRecoveryFailed = QStringLiteral("密码找回失败，请正确填入您的信息。");
const QString kHintFailed = QStringLiteral("密码或密码提示问题错误，请重新输入。");
const QString kMismatch = QStringLiteral("两次输入的新密码不一致，请重新输入。");
const QString kQuestion = QStringLiteral("我的家乡在那里");
// A marker in recovery's inputs column only: recovery turns it into an empty optional, the
// scripted answer of a cancelled input box.
const QString kCancel = QStringLiteral("<cancel>");

// Finds a named child of type T; a missing one calls qFatal, which aborts the whole run instead of
// returning null, so a renamed widget stops every later test as well.
template <class T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

// Clicks the named push button with the left mouse button, so its clicked signal fires as it does
// for a user.
void click(QWidget& w, const char* button) {
    QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
}
// Hashes made once: Argon2id takes a noticeable moment and the same few texts recur.
QString hashed(const QString& text) {
    // Static, so it lives for the whole run and is shared by all tests; init asks for the hash of
    // the empty text before every test, yet Argon2id runs for it only once, and repeated calls
    // return the same stored string.
    static QHash<QString, QString> cache;
    auto it = cache.find(text);
    if (it == cache.end()) it = cache.insert(text, hashPassword(text));
    return *it;
}

// Types text key by key; unlike QTest::keyClicks this also takes Chinese characters.
void typeInto(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        // Spaces get Key_Space and every other character key code 0; the character itself travels
        // in the event text. The events go straight to the target by sendEvent, so it need not
        // have the focus.
        const int key = ch.isSpace() ? int(Qt::Key_Space) : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}
// Same as typeInto, with the target looked up by object name in w.
void type(QWidget& w, const char* edit, const QString& text) {
    typeInto(child<QWidget>(w, edit), text);
}

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Each test with a _data slot runs once per row added there, with init before and cleanup
    // after every row.
    void hintRules_data();
    void hintRules();

    void loginProposes_data();
    void loginProposes();
    void loginOutcome_data();
    void loginOutcome();
    void loginExit();

    void changePassword_data();
    void changePassword();
    void changeHint_data();
    void changeHint();

    void recovery_data();
    void recovery();
    void recoveryShowsQuestion();

    void unlock_data();
    void unlock();
    void lockRefusesClosing();
    void lockExit();

private:
    // Valid only after initTestCase has created dm_ and given it a connection.
    Db& db() { return dm_->ADOCon(); }
    void addOperator(const QString& code, const QString& name, const QString& password, bool inUse,
                     const QString& question = QString(), const QString& answer = QString());
    void setSession(const QString& code, const QString& name, const QString& password);
    // Picks a name in the login's operator list as a user does: open the list, move, press Enter.
    void chooseName(TfrmLogin& dlg, const QString& name);

    // Holds the home directory and the database for the whole run; both go when the test object is
    // destroyed.
    QTemporaryDir dir_;
    std::unique_ptr<AppPaths> paths_;
    std::unique_ptr<zv::settings::Settings> ini_;
    std::unique_ptr<Tdm> dm_;
    // Records each message and answers input boxes and yes/no questions from its queued inputs and
    // yesNo lists, so no dialog box blocks a test.
    ScriptedPrompter prompter_;
    std::unique_ptr<PrompterGuard> guard_;
};

// The order matters: the settings need the paths, the data module needs both, and the database
// gets its account-set tables before setConnection takes ownership of it; InitVar runs only once
// the connection is set.
void TestLogin::initTestCase() {
    paths_ = std::make_unique<AppPaths>(dir_.filePath(QStringLiteral("home")));
    ini_ = std::make_unique<zv::settings::Settings>(paths_->settingsFile(), paths_->home());
    dm_ = std::make_unique<Tdm>(*paths_, *ini_);
    std::unique_ptr<Db> fresh = zvtest::openFreshDb(dir_);
    schema::createAccountSet(*fresh);
    dm_->setConnection(std::move(fresh));
    dm_->InitVar();
}

void TestLogin::init() {
    // Back to a new account set's operators: only admin, with the empty password and no hint.
    db().exec(QStringLiteral("DELETE FROM ZlUserInfo WHERE UserCode <> 'admin'"));
    // admin's password becomes the hash of the empty text, so the "admin, empty password" row logs
    // in; clearing question and answer makes admin an operator with no hint, which the recovery
    // row "no answer set" relies on.
    db().exec(QStringLiteral("UPDATE ZlUserInfo SET UserPassWord = ?, UseState = 1, UserWenTi = '', "
                             "UserDaan = '' WHERE UserCode = 'admin'"),
              {hashed(QString())});
    // The defaults the login rows expect: admin proposed with the list filled. loginProposes
    // overrides both per row.
    session().settings.IfLogin = false;
    session().settings.LastLoginUser = QStringLiteral("admin");
    // Written to the settings file too, since loginOutcome reads the file after a failed login and
    // expects admin still there.
    ini_->setLastLoginUser(QStringLiteral("admin"));
    setSession(QString(), QString(), QString());
    permissions() = Permissions();
    prompter_.clear();
    // A new guard per test for the cleared prompter; the previous guard was already destroyed in
    // cleanup.
    guard_ = std::make_unique<PrompterGuard>(&prompter_);
}

void TestLogin::cleanup() {
    // Destroys the guard made in init before the next init makes another.
    guard_.reset();
}

void TestLogin::addOperator(const QString& code, const QString& name, const QString& password, bool inUse,
                            const QString& question, const QString& answer) {
    // UseState is 1 or 0 from inUse; an empty answer is stored as empty text, not as a hash, which
    // is how the "no answer set" rows of hintRules and recovery get an operator with no answer.
    db().exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UserNote, UseState, "
                             "UserWenTi, UserDaan) VALUES (?, ?, ?, '', ?, ?, ?)"),
              {code, name, hashed(password), inUse ? 1 : 0, question,
               answer.isEmpty() ? QString(QLatin1String("")) : hashed(answer)});
}

// Writes the shared session directly, as a login would; the password stays plain because the lock
// window compares against it.
void TestLogin::setSession(const QString& code, const QString& name, const QString& password) {
    session().OperCode = code;
    session().OperName = name;
    session().OperPassword = password;
}

// showPopup first, because opening the list refills it; setting the view's current index and
// pressing Return then commits the choice as a user's, after which loginOutcome expects the code
// filled in and the focus in the password edit.
void TestLogin::chooseName(TfrmLogin& dlg, const QString& name) {
    QComboBox* list = dlg.cbbName;
    list->showPopup();
    const int row = list->findText(name);
    QVERIFY2(row >= 0, qPrintable(name));
    QAbstractItemView* view = list->view();
    view->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

// ---- the checks behind the dialogs -----------------------------------------------------------------

void TestLogin::hintRules_data() {
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QString>("storedAnswer");  // empty: none set
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("hint");      // checkHint, before a hint change
    QTest::addColumn<bool>("recovery");  // checkRecovery

    // With inUse false, checkHint still accepts the right answer but checkRecovery refuses it;
    // with no stored answer, an empty typed answer passes checkHint only, and any text fails both.
    QTest::newRow("right answer") << true << "北京" << kQuestion << "北京" << true << true;
    QTest::newRow("wrong answer") << true << "北京" << kQuestion << "上海" << false << false;
    QTest::newRow("other question") << true << "北京"
                                    << "我的生日是多少"
                                    << "北京" << false << false;
    QTest::newRow("not in use") << false << "北京" << kQuestion << "北京" << true << false;
    QTest::newRow("no answer set, empty typed") << true << "" << kQuestion << "" << true << false;
    QTest::newRow("no answer set, text typed") << true << "" << kQuestion << "北京" << false << false;
}

void TestLogin::hintRules() {
    QFETCH(bool, inUse);
    QFETCH(QString, storedAnswer);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, hint);
    QFETCH(bool, recovery);

    addOperator(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("abc"), inUse, kQuestion,
                storedAnswer);
    // Reads the row back from the table, so the hash checks below see the stored values.
    const std::optional<OperatorRow> op = findOperator(db(), QStringLiteral("u1"));
    QVERIFY(op);
    QCOMPARE(checkHint(*op, question, answer), hint);
    QCOMPARE(checkRecovery(*op, question, answer), recovery);
    // The stored texts are hashes, never the typed ones.
    QVERIFY(!op->passwordHash.contains(QStringLiteral("abc")));
    // Only a set answer is hashed; an empty one stays empty, as addOperator stores it.
    QVERIFY(storedAnswer.isEmpty() || op->hintAnswerHash.startsWith(QStringLiteral("$argon2id$")));
}

// ---- login -----------------------------------------------------------------------------------------

void TestLogin::loginProposes_data() {
    QTest::addColumn<int>("ifLogin");
    QTest::addColumn<QString>("lastLogin");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("list");  // the list as filled at show; filled only with IfLogin 0
    QTest::addColumn<QString>("enter");     // the message after Enter in the empty password; "" logs in

    const QStringList inUse{kAdminName, QStringLiteral("张三")};
    // In "last login proposed" the stored code " u1 " is trimmed to u1 before lookup; u1's
    // password is abc, so Enter with the empty password fails. In "last login not in use" u2 is
    // unused: its code shows but no name, and Enter gets the empty-name message instead.
    QTest::newRow("admin proposed") << 0 << "u1"
                                    << "admin" << kAdminName << inUse << "";
    QTest::newRow("last login proposed") << 1 << " u1 "
                                         << "u1"
                                         << "张三" << QStringList() << kLoginFailed;
    QTest::newRow("last login not in use") << 1 << "u2"
                                           << "u2"
                                           << "" << QStringList() << "用户名称不能为空。";
}

void TestLogin::loginProposes() {
    QFETCH(int, ifLogin);
    QFETCH(QString, lastLogin);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, list);
    QFETCH(QString, enter);

    addOperator(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("abc"), true);
    addOperator(QStringLiteral("u2"), QStringLiteral("李四"), QStringLiteral("abc"), false);
    session().settings.IfLogin = ifLogin == 1;
    session().settings.LastLoginUser = lastLogin;

    // Shown before the checks, since the edits and the list are filled at show.
    TfrmLogin dlg(*dm_);
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("系统登陆"));
    QCOMPARE(dlg.edtCode->text(), code);
    QCOMPARE(dlg.cbbName->currentText(), name);
    QCOMPARE(dlg.focusWidget(), dlg.edtPassWord);
    QCOMPARE(dlg.edtPassWord->echoMode(), QLineEdit::Password);
    QStringList shown;
    for (int i = 0; i < dlg.cbbName->count(); ++i) shown << dlg.cbbName->itemText(i);
    QCOMPARE(shown, list);

    // Opening the list refills it with the operators in use; the shown name stays.
    dlg.cbbName->showPopup();
    shown.clear();
    for (int i = 0; i < dlg.cbbName->count(); ++i) shown << dlg.cbbName->itemText(i);
    QCOMPARE(shown, QStringList({kAdminName, QStringLiteral("张三")}));
    QCOMPARE(dlg.cbbName->currentText(), name);
    dlg.cbbName->hidePopup();

    // Enter in the password edit is the login action: CanLogin becomes true and the dialog hides
    // only when it succeeds.
    QTest::keyClick(dlg.edtPassWord, Qt::Key_Return);
    QCOMPARE(dlg.CanLogin(), enter.isEmpty());
    QCOMPARE(dlg.isVisible(), !enter.isEmpty());
    if (enter.isEmpty()) {
        QVERIFY(prompter_.messages.isEmpty());
        QCOMPARE(session().OperCode, QStringLiteral("admin"));
        QCOMPARE(session().OperName, kAdminName);
    } else {
        QCOMPARE(prompter_.texts(), QStringList{enter});
        QCOMPARE(prompter_.last()->caption, QStringLiteral("提示"));
    }
}

void TestLogin::loginOutcome_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("code");

    // Passwords are compared with letter case ("abc" fails against "Abc") but after trimming ("
    // Abc " passes), and the session keeps the trimmed text.
    QTest::newRow("admin, empty password") << kAdminName << "" << true << "admin";
    QTest::newRow("operator") << "张三"
                              << "Abc" << true << "u1";
    QTest::newRow("password trimmed") << "张三"
                                      << " Abc " << true << "u1";
    QTest::newRow("wrong letter case") << "张三"
                                       << "abc" << false << "u1";
    QTest::newRow("admin, wrong password") << kAdminName << "x" << false << "admin";
}

void TestLogin::loginOutcome() {
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    QFETCH(QString, code);

    addOperator(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("Abc"), true);
    TfrmLogin dlg(*dm_);
    dlg.show();
    chooseName(dlg, name);
    QCOMPARE(dlg.edtCode->text(), code);
    QCOMPARE(dlg.cbbName->currentText(), name);
    QCOMPARE(dlg.focusWidget(), dlg.edtPassWord);

    // typeInto rather than setText, so the leading and trailing spaces of "password trimmed"
    // arrive as keystrokes.
    typeInto(dlg.edtPassWord, password);
    QTest::keyClick(dlg.edtPassWord, Qt::Key_Return);

    QCOMPARE(dlg.CanLogin(), ok);
    QCOMPARE(dlg.isVisible(), !ok);
    // Read from the settings file: a successful login writes the operator's code there, a failed
    // one leaves the admin that init wrote.
    const QString lastLogin = ini_->LastLoginUser();
    if (ok) {
        QVERIFY(prompter_.messages.isEmpty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(session().OperCode, code);
        QCOMPARE(session().OperName, name);
        QCOMPARE(session().OperPassword, password.trimmed());
        QCOMPARE(permissions().operCode(), code);
        QCOMPARE(lastLogin, code);
        QCOMPARE(session().settings.LastLoginUser, code);
    } else {
        QCOMPARE(prompter_.texts(), QStringList{kLoginFailed});
        QCOMPARE(prompter_.last()->kind, ScriptedPrompter::Kind::Warning);
        QCOMPARE(prompter_.last()->caption, QStringLiteral("提示"));
        // After a failure the whole typed password is selected, so the next typing replaces it.
        QCOMPARE(dlg.edtPassWord->selectedText(), password);
        QVERIFY(session().OperCode.isEmpty());
        QCOMPARE(lastLogin, QStringLiteral("admin"));
    }
}

void TestLogin::loginExit() {
    TfrmLogin dlg(*dm_);
    dlg.show();
    // BitBtn2 is the exit button: rejecting leaves CanLogin false and the session empty.
    click(dlg, "BitBtn2");
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.CanLogin());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(session().OperCode.isEmpty());
}

// ---- own password and hint -------------------------------------------------------------------------

void TestLogin::changePassword_data() {
    QTest::addColumn<QString>("operCode");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("new1");
    QTest::addColumn<QString>("new2");
    QTest::addColumn<QString>("message");  // the one message shown
    QTest::addColumn<bool>("changed");

    // " new " matches "new" in the repeat, so both new passwords are trimmed before comparing;
    // "OLD" against the stored "old" fails, so the old password is compared with letter case.
    QTest::newRow("changed") << "u1"
                             << "old"
                             << "new"
                             << " new "
                             << "已成功修改当前用户密码，请您记住新密码。" << true;
    QTest::newRow("to empty") << "u1"
                              << "old"
                              << ""
                              << ""
                              << "已成功修改当前用户密码，请您记住新密码。" << true;
    QTest::newRow("old wrong") << "u1"
                               << "OLD"
                               << "new"
                               << "new"
                               << "旧密码不正确。" << false;
    QTest::newRow("repeat differs") << "u1"
                                    << "old"
                                    << "new"
                                    << "neu" << kMismatch << false;
    QTest::newRow("no operator") << ""
                                 << "old"
                                 << "new"
                                 << "new"
                                 << "当前用户不能为空。" << false;
}

void TestLogin::changePassword() {
    QFETCH(QString, operCode);
    QFETCH(QString, oldPassword);
    QFETCH(QString, new1);
    QFETCH(QString, new2);
    QFETCH(QString, message);
    QFETCH(bool, changed);

    addOperator(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("old"), true);
    // The session holds the plain "old" password, which the lock window checks at the end of every
    // row.
    setSession(operCode, QStringLiteral("张三"), QStringLiteral("old"));

    TfrmModPWD dlg(*dm_);
    dlg.show();
    QCOMPARE(child<QLineEdit>(dlg, "edtCurUser")->text(), operCode);
    QCOMPARE(child<QLineEdit>(dlg, "edtUserName")->text(), QStringLiteral("张三"));
    for (const char* masked : {"edtOldPWD", "edtNewPWD", "edtNewPWD2"})
        QCOMPARE(child<QLineEdit>(dlg, masked)->echoMode(), QLineEdit::Password);
    type(dlg, "edtOldPWD", oldPassword);
    type(dlg, "edtNewPWD", new1);
    type(dlg, "edtNewPWD2", new2);
    click(dlg, "btnSave");

    QCOMPARE(prompter_.texts(), QStringList{message});
    QCOMPARE(dlg.isVisible(), !changed);
    // The old password still logs in exactly when the change was refused.
    QCOMPARE(checkLogin(db(), QStringLiteral("u1"), QStringLiteral("old")), !changed);
    if (changed) QVERIFY(checkLogin(db(), QStringLiteral("u1"), new1));
    // The session keeps the password typed at login: the lock window still expects it.
    QCOMPARE(session().OperPassword, QStringLiteral("old"));
    // A lock window after the change unlocks with the session's "old" password, whichever row ran.
    TfrmLockSys lock;
    lock.show();
    type(lock, "edtPWD", QStringLiteral("old"));
    click(lock, "BitBtn1");
    QVERIFY(lock.IfLocal());
}

void TestLogin::changeHint_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("oldQuestion");  // empty: keep what the dialog shows
    QTest::addColumn<QString>("oldAnswer");
    QTest::addColumn<bool>("changed");

    // Every row keeps the question the dialog preselects, except "wrong question", which types one
    // of its own.
    QTest::newRow("changed") << "pw"
                             << ""
                             << "北京" << true;
    QTest::newRow("wrong password") << "PW"
                                    << ""
                                    << "北京" << false;
    QTest::newRow("wrong answer") << "pw"
                                  << ""
                                  << "上海" << false;
    QTest::newRow("wrong question") << "pw"
                                    << "我的生日是多少"
                                    << "北京" << false;
}

void TestLogin::changeHint() {
    QFETCH(QString, password);
    QFETCH(QString, oldQuestion);
    QFETCH(QString, oldAnswer);
    QFETCH(bool, changed);

    addOperator(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("pw"), true, kQuestion,
                QStringLiteral("北京"));
    setSession(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("pw"));

    TfrmModWenTi dlg(*dm_);
    dlg.show();
    // Shows the code and the name joined by ")".
    QCOMPARE(child<QLineEdit>(dlg, "edtCode")->text(), QStringLiteral("u1)张三"));
    auto* oldList = child<QComboBox>(dlg, "cbbOldWenTi");
    auto* newList = child<QComboBox>(dlg, "cbbNewWenTi");
    QCOMPARE(oldList->currentText(), kQuestion);
    // The new question list holds ten fixed questions; index 4, chosen below, is the one the
    // "changed" row expects stored.
    QCOMPARE(newList->count(), 10);
    QCOMPARE(newList->itemText(0), QStringLiteral("我最爱的人是谁"));

    type(dlg, "edtPassword", password);
    // The old question box is editable, and its edit text is what gets checked against the stored
    // question.
    if (!oldQuestion.isEmpty()) oldList->setEditText(oldQuestion);
    type(dlg, "edtOldDaan", oldAnswer);
    newList->setCurrentIndex(4);
    type(dlg, "edtNewDaan", QStringLiteral("0101"));
    click(dlg, "btnYes");

    QCOMPARE(dlg.isVisible(), !changed);
    const std::optional<OperatorRow> op = findOperator(db(), QStringLiteral("u1"));
    QVERIFY(op);
    if (changed) {
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("新的密码提示问题修改成功，请您记住新的内容。")});
        QCOMPARE(prompter_.last()->kind, ScriptedPrompter::Kind::Notice);
        QCOMPARE(op->hintQuestion, QStringLiteral("我的生日是多少"));
        QVERIFY(checkRecovery(*op, QStringLiteral("我的生日是多少"), QStringLiteral("0101")));
    } else {
        QCOMPARE(prompter_.texts(), QStringList{kHintFailed});
        // A refused change leaves the original question and answer still recovering the password.
        QVERIFY(checkRecovery(*op, kQuestion, QStringLiteral("北京")));
    }
}

// ---- recovery --------------------------------------------------------------------------------------

void TestLogin::recovery_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("inputs");  // the new password, typed twice; kCancel cancels
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("reset");

    using Inputs = QStringList;
    const Inputs twice{QStringLiteral("neu"), QStringLiteral("neu")};
    const QString done = QStringLiteral("恭喜您！密码已重新设置成功，请记住新密码。");
    // The "no answer set" row uses admin, whose question is set below but whose answer stays
    // empty; it fails with the same message as a wrong answer, an unused operator or an unknown
    // code, while each empty field gets a message of its own.
    QTest::newRow("recovered") << "u1" << kQuestion << "北京" << twice << QStringList{done} << true;
    QTest::newRow("answer trimmed") << "u1" << kQuestion << " 北京 " << twice << QStringList{done} << true;
    QTest::newRow("repeat differs") << "u1" << kQuestion << "北京"
                                    << Inputs{QStringLiteral("neu"), QStringLiteral("new")}
                                    << QStringList{kMismatch} << false;
    QTest::newRow("cancelled") << "u1" << kQuestion << "北京" << Inputs{kCancel} << QStringList() << false;
    QTest::newRow("wrong answer") << "u1" << kQuestion << "上海" << twice << QStringList{kRecoveryFailed}
                                  << false;
    QTest::newRow("not in use") << "u2" << kQuestion << "北京" << twice << QStringList{kRecoveryFailed}
                                << false;
    QTest::newRow("no answer set") << "admin" << kQuestion << "北京" << twice << QStringList{kRecoveryFailed}
                                   << false;
    QTest::newRow("unknown code") << "u9" << kQuestion << "北京" << twice << QStringList{kRecoveryFailed}
                                  << false;
    QTest::newRow("no code") << "" << kQuestion << "北京" << twice << QStringList{"请输入用户编码。"}
                             << false;
    QTest::newRow("no question") << "u1"
                                 << ""
                                 << "北京" << twice << QStringList{"请输入密码提示问题。"} << false;
    QTest::newRow("no answer") << "u1" << kQuestion << "" << twice << QStringList{"请输入密码提示答案。"}
                               << false;
}

void TestLogin::recovery() {
    QFETCH(QString, code);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, messages);
    QFETCH(bool, reset);

    addOperator(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("old"), true, kQuestion,
                QStringLiteral("北京"));
    addOperator(QStringLiteral("u2"), QStringLiteral("李四"), QStringLiteral("old"), false, kQuestion,
                QStringLiteral("北京"));
    db().exec(QStringLiteral("UPDATE ZlUserInfo SET UserWenTi = ? WHERE UserCode = 'admin'"), {kQuestion});
    // Each input answers one input box in order; kCancel becomes an empty optional, a cancelled
    // box.
    for (const QString& input : inputs)
        prompter_.inputs.push_back(input == kCancel ? std::nullopt : std::optional<QString>(input));

    TfrmGetPassWord dlg(*dm_);
    dlg.show();
    // Code and question are set without key events here; recoveryShowsQuestion covers the question
    // filled in on leaving the code.
    dlg.edtUserCode->setText(code);
    dlg.edtWen->setText(question);
    type(dlg, "edtTi", answer);
    // Enter in the answer edit starts the recovery.
    QTest::keyClick(dlg.edtTi, Qt::Key_Return);

    QStringList shown;
    // Input entries are the new-password boxes, not messages, so they are left out; the
    // "cancelled" row therefore expects no message at all.
    for (const ScriptedPrompter::Message& m : prompter_.messages)
        if (m.kind != ScriptedPrompter::Kind::Input) shown << m.text;
    QCOMPARE(shown, messages);
    QCOMPARE(dlg.isVisible(), !reset);
    // The old password is never shown.
    for (const ScriptedPrompter::Message& m : prompter_.messages)
        QVERIFY(!m.text.contains(QStringLiteral("old")));
    // The u2 row checks that u2 stays untouched; every other row, including the admin and u9 ones,
    // checks u1, which only a reset changes.
    const QString target = code == QStringLiteral("u2") ? QStringLiteral("u2") : QStringLiteral("u1");
    const std::optional<OperatorRow> op = findOperator(db(), target);
    QVERIFY(op);
    QCOMPARE(checkPassword(*op, QStringLiteral("old")), !reset);
    QCOMPARE(checkPassword(*op, QStringLiteral("neu")), reset);
    if (reset) QVERIFY(checkLogin(db(), QStringLiteral("u1"), QStringLiteral("neu")));
}

void TestLogin::recoveryShowsQuestion() {
    addOperator(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("old"), true, kQuestion,
                QStringLiteral("北京"));
    TfrmGetPassWord dlg(*dm_);
    dlg.show();
    // Waits for activation so that setFocus and the focus move on Enter take effect.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.edtUserCode->setFocus();
    typeInto(dlg.edtUserCode, QStringLiteral("u1"));
    // Enter moves to the answer; leaving the code shows its question.
    QTest::keyClick(dlg.edtUserCode, Qt::Key_Return);
    QCOMPARE(dlg.focusWidget(), dlg.edtTi);
    QCOMPARE(dlg.edtWen->text(), kQuestion);
    QVERIFY(prompter_.messages.isEmpty());
}

// ---- lock window -----------------------------------------------------------------------------------

void TestLogin::unlock_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocks");

    // Unlocking compares with the session's PaSs1 ignoring letter case but not spaces: " pass1"
    // and the empty text fail.
    QTest::newRow("same") << "PaSs1" << true;
    QTest::newRow("lower case") << "pass1" << true;
    QTest::newRow("upper case") << "PASS1" << true;
    QTest::newRow("wrong") << "pass2" << false;
    QTest::newRow("blank around") << " pass1" << false;
    QTest::newRow("empty") << "" << false;
}

void TestLogin::unlock() {
    QFETCH(QString, typed);
    QFETCH(bool, unlocks);

    // The lock window checks the session password set here; no operator row is needed.
    setSession(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("PaSs1"));
    TfrmLockSys dlg;
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("系统锁定"));
    QCOMPARE(dlg.edtPWD->echoMode(), QLineEdit::Password);
    typeInto(dlg.edtPWD, typed);
    // One Enter in the only field presses 解锁.
    QTest::keyClick(dlg.edtPWD, Qt::Key_Return);

    QCOMPARE(dlg.IfLocal(), unlocks);
    QCOMPARE(dlg.isVisible(), !unlocks);
    if (unlocks) {
        QVERIFY(prompter_.messages.isEmpty());
    } else {
        QCOMPARE(prompter_.texts(),
                 QStringList{QStringLiteral("当前用户密码错误，不能解锁，请输入正确的密码！")});
        QCOMPARE(dlg.focusWidget(), dlg.edtPWD);
        QCOMPARE(dlg.edtPWD->selectedText(), typed);
    }
}

void TestLogin::lockRefusesClosing() {
    setSession(QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("pw"));
    TfrmLockSys dlg;
    dlg.show();
    // Closing is refused with a warning, Escape gives the same warning again, and BitBtn2 asks the
    // exit question, answered No from the queue: three messages in that order.
    QVERIFY(!dlg.close());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    prompter_.yesNo.push_back(false);
    click(dlg, "BitBtn2");

    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.exitRequested());
    QCOMPARE(prompter_.texts(),
             QStringList({"请输入正确的密码解锁。", "请输入正确的密码解锁。", "退出系统吗？"}));
    QCOMPARE(prompter_.messages.first().caption, QStringLiteral("系统警告"));
}

void TestLogin::lockExit() {
    // Ending the program closes the data module's connection: use a data module of its own.
    QTemporaryDir dir;
    Tdm dm(*paths_, *ini_);
    dm.setConnection(zvtest::openFreshDb(dir));
    TfrmLockSys dlg;
    dlg.show();
    // The queued Yes answers the exit question: the window hides with IfLocal true and
    // exitRequested set.
    prompter_.yesNo.push_back(true);
    click(dlg, "BitBtn2");

    QVERIFY(!dlg.isVisible());
    QVERIFY(dlg.IfLocal());
    QVERIFY(dlg.exitRequested());
    QCOMPARE(prompter_.last()->caption, QStringLiteral("系统询问"));
    QVERIFY(!dm.ADOCon().handle().isOpen());
}

// Creates the application and runs the private slots in their declared order.
QTEST_MAIN(TestLogin)
#include "tst_login_db.moc"
