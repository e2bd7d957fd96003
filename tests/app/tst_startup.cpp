// The process-wide set-up of the start: Qt's own texts in Chinese and window titles left as the forms
// give them.
#include "app/ui/Startup.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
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

    // Qt appends a display name, when one is set, to every window's title.
    void windowTitlesGetNoSuffix() {
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("zorvan"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
