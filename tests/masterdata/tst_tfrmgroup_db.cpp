// The attribute-list dialog driven as a user would: open a list, add, rename, delete and choose a name by
// its buttons (found by object name), with the scripted prompter answering the input boxes and
// questions.
#include "TestSupport.h"
#include "masterdata/ui/TfrmGroup.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Prompter.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace zv;

namespace {

// Records the input boxes as "caption|prompt|default".
class RecordingPrompter : public ScriptedPrompter {
public:
    std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                                    bool masked) override {
        boxes << caption + u'|' + prompt + u'|' + defaultText;
        return ScriptedPrompter::InputBox(caption, prompt, defaultText, masked);
    }
    QStringList boxes;
};

}  // namespace

class TestTfrmGroup : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    RecordingPrompter prompter;
    std::unique_ptr<PrompterGuard> guard;

    static QPushButton* button(TfrmGroup& f, const char* name) {
        auto* b = f.findChild<QPushButton*>(QLatin1String(name));
        if (!b) qFatal("no button %s", name);
        return b;
    }
    static QTableWidget* grid(TfrmGroup& f) { return f.findChild<QTableWidget*>(); }
    static QStringList shown(TfrmGroup& f) {
        QStringList out;
        for (int i = 0; i < grid(f)->rowCount(); ++i) out << grid(f)->item(i, 0)->text();
        return out;
    }
    static void select(TfrmGroup& f, const QString& name) {
        const QList<QTableWidgetItem*> found = grid(f)->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        grid(f)->setCurrentItem(found.first());
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
        guard = std::make_unique<PrompterGuard>(&prompter);
    }
    void init() {
        prompter.clear();
        prompter.boxes.clear();
    }

    // The dialog's look for each list: caption, one column "名称" 225 wide, the five buttons.
    void captionsButtonsAndColumn() {
        TfrmGroup f(*db);
        const QStringList captions{"商品颜色管理",   "商品品牌管理", "商品规格管理",
                                   "出入库类型管理", "结算方式管理", "计量单位管理"};
        for (int type = 1; type <= 6; ++type) {
            f.Open(type);
            QCOMPARE(f.FTableType, type);
            QCOMPARE(f.windowTitle(), captions[type - 1]);
        }
        QTableWidget* g = grid(f);
        QCOMPARE(g->columnCount(), 1);
        QCOMPARE(g->horizontalHeaderItem(0)->text(), QStringLiteral("名称"));
        QCOMPARE(g->columnWidth(0), 225);
        const QList<std::pair<const char*, QString>> buttons{{"btnAdd", "新增(&A)"},
                                                             {"btnMod", "修改(&M)"},
                                                             {"btnDel", "删除(&D)"},
                                                             {"BitBtn1", "选入(&S)"},
                                                             {"btnClose", "关闭(&C)"}};
        for (const auto& [name, text] : buttons) QCOMPARE(button(f, name)->text(), text);
    }

    // Add, rename and delete through the buttons, with the input boxes' titles, prompts and defaults.
    void keepsTheList() {
        TfrmGroup f(*db);
        f.Open(1);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));

        prompter.inputs = {QStringLiteral(" 红 "), QStringLiteral("蓝"), QStringLiteral("红"), std::nullopt};
        for (int i = 0; i < 4; ++i) QTest::mouseClick(button(f, "btnAdd"), Qt::LeftButton);
        QCOMPARE(shown(f), (QStringList{"红", "蓝"}));
        QCOMPARE(f.currentName(), QStringLiteral("蓝"));  // the name just added
        QCOMPARE(prompter.boxes.first(), QStringLiteral("新增记录|新增商品颜色|"));
        QCOMPARE(prompter.texts().filter(QStringLiteral("已存在该名称，请重新输入。")).size(), 1);
        QCOMPARE(prompter.messages[3].kind, ScriptedPrompter::Kind::Error);
        QCOMPARE(prompter.messages[3].caption, QStringLiteral("错误提示"));

        // Renaming another colour onto "红" is refused; onto a new name it takes effect.
        prompter.clear();
        prompter.boxes.clear();
        select(f, QStringLiteral("蓝"));
        prompter.inputs = {QStringLiteral("红"), QStringLiteral(" 绿 ")};
        QTest::mouseClick(button(f, "btnMod"), Qt::LeftButton);
        QCOMPARE(shown(f), (QStringList{"红", "蓝"}));
        QCOMPARE(prompter.texts().last(), QStringLiteral("已存在该名称，请重新输入。"));
        QTest::mouseClick(button(f, "btnMod"), Qt::LeftButton);
        QCOMPARE(prompter.boxes,
                 (QStringList{"修改记录|输入新的商品颜色|蓝", "修改记录|输入新的商品颜色|蓝"}));
        QCOMPARE(shown(f), (QStringList{"红", "绿"}));
        QCOMPARE(f.currentName(), QStringLiteral("绿"));

        // Delete asks first; No keeps the row, Yes removes exactly it.
        prompter.clear();
        select(f, QStringLiteral("红"));
        prompter.yesNo = {false, true};
        QTest::mouseClick(button(f, "btnDel"), Qt::LeftButton);
        QCOMPARE(shown(f), (QStringList{"红", "绿"}));
        QTest::mouseClick(button(f, "btnDel"), Qt::LeftButton);
        QCOMPARE(shown(f), QStringList{"绿"});
        QCOMPARE(prompter.messages.size(), 2);
        QCOMPARE(prompter.messages[0].text, QStringLiteral("确定要删除选中的项目吗？"));
        QCOMPARE(prompter.messages[0].caption, QStringLiteral("系统询问"));
        QCOMPARE(prompter.unanswered, 0);
        f.close();
    }

    // ShowME shows the list modally; a double click or "选入" chooses the current name and closes; closing
    // without a choice leaves FClassName empty.
    void choosesAName_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("double click") << "double"
                                      << "个";
        QTest::newRow("Enter in the list") << "enter"
                                           << "个";
        QTest::newRow("选入") << "BitBtn1"
                              << "个";
        QTest::newRow("关闭") << "btnClose"
                              << "";
    }

    void choosesAName() {
        QFETCH(QString, how);
        QFETCH(QString, chosen);
        db->exec(QStringLiteral("DELETE FROM ZlDW"));
        for (const char* unit : {"个", "箱"})
            db->exec(QStringLiteral("INSERT INTO ZlDW (DWName) VALUES (?)"), {QString::fromUtf8(unit)});
        TfrmGroup f(*db);
        f.FClassName = QStringLiteral("旧的选择");
        bool acted = false;
        const auto drive = [&] {
            acted = true;
            QVERIFY(f.isVisible() && f.isModal());
            QCOMPARE(f.windowTitle(), QStringLiteral("计量单位管理"));
            QCOMPARE(f.FClassName, QString());
            select(f, QStringLiteral("个"));
            if (how == QLatin1String("double")) {
                QTableWidget* g = grid(f);
                const QRect cell = g->visualItemRect(g->currentItem());
                // A double click as the platform delivers it: press, release, then the double click.
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
            } else if (how == QLatin1String("enter")) {
                grid(f)->setFocus();
                QTest::keyClick(grid(f), Qt::Key_Return);
            } else {
                QTest::mouseClick(button(f, qPrintable(how)), Qt::LeftButton);
            }
        };
        // A failing check must not leave the modal dialog open.
        QTimer::singleShot(0, &f, [&] {
            drive();
            if (f.isVisible()) {
                f.reject();
                QFAIL("the dialog stayed open");
            }
        });
        f.ShowME(6);
        QVERIFY(acted);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.FClassName, chosen);
    }

    // With an empty list the buttons that need a row do nothing.
    void emptyListDoesNothing() {
        db->exec(QStringLiteral("DELETE FROM ZlSpKg"));
        TfrmGroup f(*db);
        f.Open(3);
        f.show();
        for (const char* name : {"btnMod", "btnDel", "BitBtn1"})
            QTest::mouseClick(button(f, name), Qt::LeftButton);
        QVERIFY(f.isVisible());
        QVERIFY(prompter.messages.isEmpty());
        QCOMPARE(f.FClassName, QString());
        f.close();
    }
};

QTEST_MAIN(TestTfrmGroup)
#include "tst_tfrmgroup_db.moc"
