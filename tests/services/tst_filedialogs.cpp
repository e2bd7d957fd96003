// The file dialogs' proposals: a file name from a caption or a bill number, and the folder last used
// for each purpose, kept in the settings file between sessions.
#include "services/FileDialogs.h"
#include "services/IniFile.h"
#include "services/Prompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace zv;

class TestFileDialogs : public QObject {
    Q_OBJECT

private slots:
    void proposedNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("caption") << "客户,供应商资料管理"
                                 << "客户,供应商资料管理.xlsx";
        QTest::newRow("bill number") << "JH.20261214-00001"
                                     << "JH.20261214-00001.xlsx";
        QTest::newRow("forbidden characters") << " a/b\\c:d*e?f\"g<h>i|j\t "
                                              << "abcdefghij.xlsx";
        QTest::newRow("leading and trailing dots") << "..名称.."
                                                   << "名称.xlsx";
        QTest::newRow("nothing left") << " /:* "
                                      << "";
    }
    void proposedNames() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(proposedFileName(text, QStringLiteral(".xlsx")), name);
    }

    // Each purpose starts in its own last folder; the folders outlive the process in the settings file,
    // and a folder that is gone is not proposed.
    void foldersPerPurposeKeptInTheSettings() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("SysSet.ini"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("lists")));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("prints")));
        setFolderMemoryFile(ini);
        ScriptedPrompter p;
        PrompterGuard guard(&p);
        p.files = {dir.filePath(QStringLiteral("lists/a.xlsx")),
                   dir.filePath(QStringLiteral("prints/b.pdf"))};
        QCOMPARE(askSaveFileName(filePurpose::kListExport, QStringLiteral("导出"),
                                 QStringLiteral("商品.xlsx"), QString()),
                 dir.filePath(QStringLiteral("lists/a.xlsx")));
        askSaveFileName(filePurpose::kPrintExport, QStringLiteral("导出"), QStringLiteral("JH.1.pdf"),
                        QString());
        QVERIFY(p.fileDialogStarts.at(0).endsWith(QStringLiteral("/商品.xlsx")));

        p.files = {QString(), QString()};
        askSaveFileName(filePurpose::kListExport, QStringLiteral("导出"), QStringLiteral("客户.xlsx"),
                        QString());
        askSaveFileName(filePurpose::kPrintExport, QStringLiteral("导出"), QStringLiteral("SX.2.pdf"),
                        QString());
        QCOMPARE(p.fileDialogStarts.mid(2), (QStringList{dir.filePath(QStringLiteral("lists/客户.xlsx")),
                                                         dir.filePath(QStringLiteral("prints/SX.2.pdf"))}));
        // Cancelled dialogs remember nothing; the settings file holds the folders.
        QCOMPARE(IniFile(ini).readString(QStringLiteral("LastDir"), filePurpose::kListExport, QString()),
                 dir.filePath(QStringLiteral("lists")));
        QCOMPARE(lastFolder(filePurpose::kPrintExport), dir.filePath(QStringLiteral("prints")));

        QVERIFY(QDir(dir.filePath(QStringLiteral("prints"))).removeRecursively());
        QCOMPARE(lastFolder(filePurpose::kPrintExport), QString());
        setFolderMemoryFile(QString());
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
