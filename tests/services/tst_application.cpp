// The application object catches what a slot or an event handler throws: the error box shows the
// message and the program goes on, its windows and what was typed into them intact.
#include "services/Db.h"
#include "services/Prompter.h"
#include "services/ui/Application.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <stdexcept>

using zv::ScriptedPrompter;

namespace {

using Throw = std::function<void()>;

}  // namespace

Q_DECLARE_METATYPE(Throw)

class TestApplication : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;

private slots:
    void init() { prompter_.clear(); }

    void thrownFromAClickedButton_data();
    void thrownFromAClickedButton();
    void thrownInsideTheEventLoop();
};

void TestApplication::thrownFromAClickedButton_data() {
    QTest::addColumn<Throw>("fail");
    QTest::addColumn<QString>("shown");
    QTest::newRow("database error") << Throw([] {
        throw zv::DbError(QStringLiteral("数据库被锁定"), zv::DbError::Kind::Locked);
    }) << QStringLiteral("数据库被锁定");
    QTest::newRow("standard exception")
        << Throw([] { throw std::runtime_error("disk I/O error"); }) << QStringLiteral("disk I/O error");
    QTest::newRow("anything else") << Throw([] { throw 42; })
                                   << QStringLiteral("程序发生了未知的错误，当前操作已取消。");
}

void TestApplication::thrownFromAClickedButton() {
    QFETCH(Throw, fail);
    QFETCH(QString, shown);
    zv::PrompterGuard guard(&prompter_);

    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new QLineEdit(&form);
    auto* save = new QPushButton(QStringLiteral("保存"), &form);
    auto* other = new QPushButton(QStringLiteral("其它"), &form);
    layout->addWidget(edit);
    layout->addWidget(save);
    layout->addWidget(other);
    int otherClicks = 0;
    connect(save, &QPushButton::clicked, &form, [&] { fail(); });
    connect(other, &QPushButton::clicked, &form, [&] { ++otherClicks; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClicks(edit, QStringLiteral("typed 123"));

    QTest::mouseClick(save, Qt::LeftButton);

    QCOMPARE(prompter_.messages.size(), 1);
    QCOMPARE(prompter_.last()->kind, ScriptedPrompter::Kind::Error);
    QCOMPARE(prompter_.last()->caption, QStringLiteral("错误提示"));
    QCOMPARE(prompter_.last()->text, shown);
    // The form and its input are still there, and the next click works.
    QVERIFY(form.isVisible());
    QCOMPARE(edit->text(), QStringLiteral("typed 123"));
    QTest::mouseClick(other, Qt::LeftButton);
    QCOMPARE(otherClicks, 1);
}

// A queued slot that throws inside a running event loop: the loop carries on to its own end.
void TestApplication::thrownInsideTheEventLoop() {
    zv::PrompterGuard guard(&prompter_);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [] { throw zv::DbError(QStringLiteral("连接已断开")); });
    QTimer::singleShot(50, &loop, [&] { loop.exit(7); });
    QCOMPARE(loop.exec(), 7);
    QCOMPARE(prompter_.texts(), QStringList{QStringLiteral("连接已断开")});
}

int main(int argc, char** argv) {
    zv::Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
