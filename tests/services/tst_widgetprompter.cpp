/*
 * Tests the widget prompter: the message boxes and input dialogs its factory methods build (title,
 * plain-text message, icon, button texts, default button, application modality), the rule that a
 * box is wide enough for its caption, the answers AskYesNo and InputBox return when a button is
 * clicked, and the folder a file dialog opens in. Each slot with a _data twin runs once per row of
 * its table. The tests that open a real dialog schedule a zero-delay timer before the blocking
 * call, so the timer's lambda runs inside the dialog's own event loop and finds it through
 * activeModalWidget.
 */
#include "services/ui/WidgetPrompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using zv::WidgetPrompter;
using Kind = WidgetPrompter::BoxKind;

// Lets QTest::addColumn<Kind> and QFETCH store the enum in a data table.
Q_DECLARE_METATYPE(WidgetPrompter::BoxKind)

class TestWidgetPrompter : public QObject {
    Q_OBJECT

private slots:
    void boxes_data();
    void boxes();
    void captionIsNeverCut_data();
    void captionIsNeverCut();
    void inputDialog_data();
    void inputDialog();
    void answersComeFromTheClickedButton_data();
    void answersComeFromTheClickedButton();
    void fileDialogsStartInAFolderForThePurpose_data();
    void fileDialogsStartInAFolderForThePurpose();

private:
    // Both folders belong to the test object, so every row of every slot shares them; mkpath below
    // succeeds again when the folder already exists.
    QTemporaryDir user_;  // the user's home folder, with Documents/
    QTemporaryDir app_;   // the application home, with Backup/
};

void TestWidgetPrompter::boxes_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");  // texts, in the order of the standard buttons
    QTest::addColumn<QString>("defaultText");

    const QStringList ok{QStringLiteral("确定")};
    QTest::newRow("info") << Kind::Info << int(QMessageBox::Information) << ok << QStringLiteral("确定");
    QTest::newRow("warning") << Kind::Warning << int(QMessageBox::Warning) << ok << QStringLiteral("确定");
    // A notice shows the same information icon as an info box.
    QTest::newRow("notice") << Kind::Notice << int(QMessageBox::Information) << ok << QStringLiteral("确定");
    QTest::newRow("error") << Kind::Error << int(QMessageBox::Critical) << ok << QStringLiteral("确定");
    QTest::newRow("question") << Kind::Question << int(QMessageBox::Question)
                              << QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}
                              << QStringLiteral("是(&Y)");
}

void TestWidgetPrompter::boxes() {
    QFETCH(Kind, kind);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(QString, defaultText);

    // Markup in a message is shown as typed.
    const QString text = QStringLiteral("<b>商品</b> 已存在");
    // makeBox gets no parent, so the test owns the box and frees it at the end of the row.
    std::unique_ptr<QMessageBox> box(
        WidgetPrompter::makeBox(kind, text, QStringLiteral("友情提示"), nullptr));
    QCOMPARE(box->windowTitle(), QStringLiteral("友情提示"));
    QCOMPARE(box->text(), text);
    // With rich text the <b> tags would be rendered instead of shown.
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(int(box->icon()), icon);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);

    // Question boxes expect exactly Yes and No; every other kind expects a single OK.
    const auto expected = kind == Kind::Question ? (QMessageBox::Yes | QMessageBox::No)
                                                 : QMessageBox::StandardButtons(QMessageBox::Ok);
    QCOMPARE(box->standardButtons(), expected);
    QStringList texts;
    // Texts are collected in the fixed order OK, Yes, No, skipping buttons the box lacks, so the
    // list compares with the row regardless of how the box lays them out.
    for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No})
        if (QAbstractButton* button = box->button(b)) texts << button->text();
    QCOMPARE(texts, buttons);
    QVERIFY(box->defaultButton());
    QCOMPARE(box->defaultButton()->text(), defaultText);
}

// A box with a short message is still as wide as its caption plus the title bar's buttons.
void TestWidgetPrompter::captionIsNeverCut_data() {
    QTest::addColumn<QString>("caption");
    QTest::newRow("usual caption") << QStringLiteral("友情提示");
    QTest::newRow("long caption") << QStringLiteral("这是一个很长的标题，用来检查消息框的宽度是否足够显示");
}

void TestWidgetPrompter::captionIsNeverCut() {
    QFETCH(QString, caption);
    std::unique_ptr<QMessageBox> box(
        WidgetPrompter::makeBox(Kind::Info, QStringLiteral("好"), caption, nullptr));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // A title bar often draws its caption in bold, so the bold width is the one that must fit,
    // plus 100 pixels for the title bar's buttons.
    QFont bold = box->font();
    bold.setBold(true);
    QVERIFY2(box->width() >= QFontMetrics(bold).horizontalAdvance(caption) + 100,
             qPrintable(QString::number(box->width())));
}

void TestWidgetPrompter::inputDialog_data() {
    QTest::addColumn<bool>("masked");
    QTest::newRow("plain") << false;
    QTest::newRow("masked") << true;
}

void TestWidgetPrompter::inputDialog() {
    QFETCH(bool, masked);
    std::unique_ptr<QInputDialog> dlg(WidgetPrompter::makeInputDialog(
        QStringLiteral("增加分类"), QStringLiteral("请输入名称："), QStringLiteral("默认"), masked, nullptr));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("增加分类"));
    QCOMPARE(dlg->labelText(), QStringLiteral("请输入名称："));
    QCOMPARE(dlg->textValue(), QStringLiteral("默认"));
    QCOMPARE(dlg->okButtonText(), QStringLiteral("确定"));
    QCOMPARE(dlg->cancelButtonText(), QStringLiteral("取消"));
    // A masked box hides the typed text as a password.
    QCOMPARE(dlg->textEchoMode(), masked ? QLineEdit::Password : QLineEdit::Normal);
    QCOMPARE(dlg->windowModality(), Qt::ApplicationModal);
}

// The real prompter run end to end: once the modal box is up, the button with the given text is
// clicked from the event loop.
void TestWidgetPrompter::answersComeFromTheClickedButton_data() {
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << QStringLiteral("是(&Y)") << true;
    QTest::newRow("no") << QStringLiteral("否(&N)") << false;
}

namespace {

// Matches the button by its exact text, mnemonic marker included; when none matches, the box is
// rejected before QFAIL, which only returns from the lambda and would otherwise leave the blocking
// call waiting.
void clickLater(const QString& text) {
    QTimer::singleShot(0, [text] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(modal);
        for (QPushButton* b : modal->findChildren<QPushButton*>()) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
        modal->reject();  // don't leave the test waiting on the box
        QFAIL(qPrintable("no button " + text));
    });
}

}  // namespace

void TestWidgetPrompter::answersComeFromTheClickedButton() {
    QFETCH(QString, click);
    QFETCH(bool, yes);
    WidgetPrompter p;
    // Must be scheduled before AskYesNo, which blocks until the box closes; the timer fires inside
    // that wait.
    clickLater(click);
    QCOMPARE(p.AskYesNo(QStringLiteral("删除吗？"), QStringLiteral("系统询问")), yes);

    // The input box: OK gives the text typed so far, Cancel gives nothing.
    clickLater(yes ? QStringLiteral("确定") : QStringLiteral("取消"));
    const std::optional<QString> answer = p.InputBox(
        QStringLiteral("分类修改"), QStringLiteral("请输入新的分类名称："), QStringLiteral("文具"));
    QCOMPARE(answer.has_value(), yes);
    // Nothing was typed, so OK returns the default text that was passed in.
    if (yes) QCOMPARE(*answer, QStringLiteral("文具"));
}

// Relative folders are the application home's; without a usable folder the dialog opens in the user's
// documents, never in the current directory. The real dialog is opened and asked where it is.
void TestWidgetPrompter::fileDialogsStartInAFolderForThePurpose_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("start");  // "~" the user's home, "@" the application home

    QTest::newRow("none") << QString() << "~/Documents";
    QTest::newRow("purpose folder") << "Backup"
                                    << "@/Backup";
    QTest::newRow("proposed file in the purpose folder") << "Backup/备份.db"
                                                         << "@/Backup/备份.db";
    QTest::newRow("missing purpose folder") << "Reports"
                                            << "~/Documents";
    QTest::newRow("absolute folder") << "@/Backup"
                                     << "@/Backup";
    QTest::newRow("absolute folder missing") << "/nonexistent/folder"
                                             << "~/Documents";
}

void TestWidgetPrompter::fileDialogsStartInAFolderForThePurpose() {
    QFETCH(QString, dir);
    QFETCH(QString, start);
    // Redirects the user's home and its configuration, so "~/Documents" means the temporary folder
    // and not the real one.
    qputenv("HOME", QFile::encodeName(user_.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(user_.filePath(QStringLiteral(".config"))));
    QVERIFY(QDir(user_.path()).mkpath(QStringLiteral("Documents")));
    QVERIFY(QDir(app_.path()).mkpath(QStringLiteral("Backup")));
    // "~" stands for user_ and "@" for app_; for example "@/Backup" becomes app_'s path followed
    // by "/Backup".
    auto expand = [&](QString p) { return p.replace(u'~', user_.path()).replace(u'@', app_.path()); };
    // startFolder is checked on its own first; in the "missing purpose folder" row, "Reports" does
    // not exist under app_, so the result falls back to "~/Documents".
    QCOMPARE(WidgetPrompter::startFolder(expand(dir), app_.path()), expand(start));

    WidgetPrompter p;
    p.setHome(app_.path());
    QString shownIn;
    // When no file dialog is the active modal widget, shownIn stays empty and the comparison below
    // fails.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        shownIn = dlg->directory().absolutePath();
        dlg->reject();
    });
    p.OpenFileName(QStringLiteral("打开"), expand(dir), QStringLiteral("所有文件(*)"));
    const QFileInfo expected(expand(start));
    // A start that names a file, such as "@/Backup/备份.db", is not a folder, so the dialog is
    // expected in its containing folder, app_'s Backup.
    QCOMPARE(shownIn, expected.isDir() ? expected.absoluteFilePath() : expected.absolutePath());
}

QTEST_MAIN(TestWidgetPrompter)
#include "tst_widgetprompter.moc"
