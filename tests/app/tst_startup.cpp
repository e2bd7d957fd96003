// The process-wide set-up of the start: Qt's own texts in Chinese and window titles left as the forms
// give them.
#include "Version.h"
#include "app/ui/Startup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { zv::applyApplicationLook(*qApp); }

    void qtTextsAreChinese() {
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;  // without their shortcuts ("复制(&C)\tCtrl+C")
        for (const QAction* a : menu->actions())
            if (!a->isSeparator()) texts << a->text().section(u'\t', 0, 0);
        QVERIFY2(texts.contains(QStringLiteral("复制(&C)")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("粘贴(&P)")), qPrintable(texts.join(u'|')));

        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    // --help and --version answer on the terminal and need no display.
    void commandLine_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("output");
        QTest::newRow("help") << "--help" << QStringLiteral("用法：zorvan [--home 文件夹]");
        QTest::newRow("version") << "--version"
                                 << QStringLiteral("Zorvan管家创业版 %1.%2.%3.%4")
                                        .arg(ZV_VERSION_MAJOR)
                                        .arg(ZV_VERSION_MINOR)
                                        .arg(ZV_VERSION_PATCH)
                                        .arg(ZV_VERSION_TWEAK);
    }
    void commandLine() {
        QFETCH(QString, option);
        QFETCH(QString, output);
        QProcess zorvan;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));  // would fail without a display
        zorvan.setProcessEnvironment(env);
        zorvan.start(qEnvironmentVariable("ZORVAN"), {option});
        QVERIFY(zorvan.waitForFinished(20000));
        QCOMPARE(zorvan.exitStatus(), QProcess::NormalExit);
        QCOMPARE(zorvan.exitCode(), 0);
        const QString out = QString::fromUtf8(zorvan.readAllStandardOutput());
        QVERIFY2(out.startsWith(output), qPrintable(out));
    }

    // Qt appends a display name, when one is set, to every window's title.
    void windowTitlesGetNoSuffix() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("zorvan"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
