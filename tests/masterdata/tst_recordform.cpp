/*
 * Tests RecordForm, which drives an add, modify or view record dialog only through the
 * RecordFormHost calls. FakeDialog logs every host call as a string and gives scripted answers to
 * the check, insert and update calls. ScriptedPrompter, installed by PrompterGuard, records each
 * message and supplies yes/no answers. Each test opens the form in one mode, clears the log, then
 * calls Save, mayClose or NewRecord and compares the exact call order, the messages, the saved
 * count and the resulting mode. The last tests use a real SQLite account set to check the next
 * automatic code, and how autoCodeRule maps a dialog name and settings to a table, field and
 * prefix.
 */
#include "masterdata/RecordForm.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Prompter.h"

#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using zv::RecordForm;
using zv::ScriptedPrompter;

namespace {

// Records what the form does to its dialog, and answers the record's check and writes as told.
class FakeDialog : public zv::RecordFormHost {
public:
    // Throw makes the fake raise a DbError, so the form's error-message path can be tested.
    enum class Answer { Yes, No, Throw };

    void setCaption(const QString& caption) override { calls << "caption:" + caption; }
    void clearInputs() override { calls << "clear"; }
    void lockInputs() override { calls << "lock"; }
    // The bool is formatted as a number, logging "code:1" or "code:0".
    void setCodeEnabled(bool on) override { calls << QStringLiteral("code:%1").arg(on); }
    void setAddEnabled(bool on) override { calls << QStringLiteral("add:%1").arg(on); }
    void setSaveEnabled(bool on) override { calls << QStringLiteral("save:%1").arg(on); }
    void focusCode() override { calls << "focusCode"; }
    void setCode(const QString& code) override { calls << "setCode:" + code; }
    void closeForm() override { calls << "close"; }
    bool checkInput() override { return answer("check", check); }
    bool insertRecord() override { return answer("insert", write); }
    bool updateRecord() override { return answer("update", write); }

    Answer check = Answer::Yes;
    Answer write = Answer::Yes;
    QStringList calls;

private:
    // Logs the call before acting, so a call that throws still appears in the log; the error text
    // reappears in the expected messages.
    bool answer(const QString& what, Answer a) {
        calls << what;
        if (a == Answer::Throw) throw zv::DbError(QStringLiteral("磁盘已满"));
        return a == Answer::Yes;
    }
};

// "kind|caption|text" for each message.
QStringList messagesOf(const ScriptedPrompter& p) {
    return p.transcript();
}

// Calls expected after a stored insert and on NewRecord: caption back to add, inputs cleared,
// focus on the code, save on, add off.
const QStringList kReadyForNext{"caption:新增记录", "clear", "focusCode", "save:1", "add:0"};

}  // namespace

class TestRecordForm : public QObject {
    Q_OBJECT

private slots:
    // Opening a dialog in each mode.
    void modes() {
        FakeDialog d;
        RecordForm f(d);
        f.AddRecord();
        // FOpt is 0 in add mode, 1 in modify mode and 2 in view mode.
        QCOMPARE(f.FOpt(), 0);
        QCOMPARE(d.calls, (QStringList{"caption:新增记录", "clear"}));
        d.calls.clear();
        f.EditRecord(QStringLiteral("S00001"));
        QCOMPARE(f.FOpt(), 1);
        QCOMPARE(f.code(), QStringLiteral("S00001"));
        // Modify mode disables the code input and the add button before setting the caption.
        QCOMPARE(d.calls, (QStringList{"code:0", "add:0", "caption:修改记录"}));
        d.calls.clear();
        f.ViewRecord(QStringLiteral("S00002"));
        QCOMPARE(f.FOpt(), 2);
        QCOMPARE(d.calls, (QStringList{"lock", "caption:查看记录"}));
    }

    // The save sequence: the check, the write of the mode, and what the user is told.
    void save_data() {
        using A = FakeDialog::Answer;
        using R = RecordForm::SaveResult;
        // Modes, answers and results are stored as ints, and cast back to FakeDialog::Answer and
        // compared as ints in save().
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("write");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("saved");
        const QStringList none;
        // A failed check stops the save with no write and no message.
        QTest::newRow("add, check fails: silent")
            << 0 << int(A::No) << int(A::Yes) << int(R::Aborted) << QStringList{"check"} << none << 0;
        QTest::newRow("add stored: ready for the next")
            << 0 << int(A::Yes) << int(A::Yes) << int(R::Inserted)
            << (QStringList{"check", "insert"} + kReadyForNext)
            << QStringList{"info|友情提示|保存成功，可继续录入下笔记录。"} << 1;
        // A write that returns false gives Failed with no message, and the form stays in add mode.
        QTest::newRow("add refused by the record: stays") << 0 << int(A::Yes) << int(A::No) << int(R::Failed)
                                                          << QStringList{"check", "insert"} << none << 0;
        // A thrown DbError is caught, and its text is appended to the save-failed message.
        QTest::newRow("add throws") << 0 << int(A::Yes) << int(A::Throw) << int(R::Failed)
                                    << QStringList{"check", "insert"}
                                    << QStringList{"error|错误提示|保存失败，错误信息：磁盘已满"} << 0;
        // A stored modification tells the user and closes the dialog.
        QTest::newRow("modify stored: closes")
            << 1 << int(A::Yes) << int(A::Yes) << int(R::Updated) << QStringList{"check", "update", "close"}
            << QStringList{"info|友情提示|保存成功，即将关闭该窗口。"} << 1;
        QTest::newRow("modify throws")
            << 1 << int(A::Yes) << int(A::Throw) << int(R::Failed) << QStringList{"check", "update"}
            << QStringList{"error|错误提示|修改失败，错误信息：磁盘已满"} << 0;
        QTest::newRow("modify, check fails")
            << 1 << int(A::No) << int(A::Yes) << int(R::Aborted) << QStringList{"check"} << none << 0;
        // Even in view mode the check runs before the save is refused.
        QTest::newRow("view refuses")
            << 2 << int(A::Yes) << int(A::Yes) << int(R::Refused) << QStringList{"check"}
            << QStringList{"error|错误提示|保存失败，不是新增或修改状态。"} << 0;
    }
    void save() {
        QFETCH(int, mode);
        QFETCH(int, check);
        QFETCH(int, write);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, messages);
        QFETCH(int, saved);
        ScriptedPrompter p;
        zv::PrompterGuard guard(&p);
        FakeDialog d;
        RecordForm f(d);
        if (mode == 0) f.AddRecord();
        if (mode == 1) f.EditRecord(QStringLiteral("S1"));
        if (mode == 2) f.ViewRecord(QStringLiteral("S1"));
        // Clears the mode-opening calls so only Save's calls are compared.
        d.calls.clear();
        d.check = FakeDialog::Answer(check);
        d.write = FakeDialog::Answer(write);
        QCOMPARE(int(f.Save()), result);
        QCOMPARE(d.calls, calls);
        QCOMPARE(messagesOf(p), messages);
        QCOMPARE(f.savedCount(), saved);
        // A stored record leaves the dialog in add mode; anything else keeps the mode.
        QCOMPARE(f.FOpt(), result == int(RecordForm::SaveResult::Inserted) ? 0 : mode);
    }

    // Closing asks only in add and modify mode and only with changed input; the answer decides.
    void mayClose_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("add, untouched") << 0 << false << false << false << true;
        QTest::newRow("add, typed, keep") << 0 << true << false << true << false;
        QTest::newRow("add, typed, drop") << 0 << true << true << true << true;
        QTest::newRow("modify, typed, keep") << 1 << true << false << true << false;
        QTest::newRow("modify, untouched") << 1 << false << false << false << true;
        // View mode never asks, even with changed input.
        QTest::newRow("view") << 2 << true << false << false << true;
    }
    void mayClose() {
        QFETCH(int, mode);
        QFETCH(bool, changed);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        ScriptedPrompter p;
        zv::PrompterGuard guard(&p);
        // One queued answer; true means discarding the typed input, so the dialog may close.
        p.yesNo = {answer};
        FakeDialog d;
        RecordForm f(d);
        if (mode == 0) f.AddRecord();
        if (mode == 1) f.EditRecord(QStringLiteral("S1"));
        if (mode == 2) f.ViewRecord(QStringLiteral("S1"));
        QCOMPARE(f.mayClose(changed), closes);
        QCOMPARE(messagesOf(p),
                 asked ? QStringList{"question|系统询问|" + zv::kRecordDiscardChanges} : QStringList());
    }

    // After a record is stored, and on btnAdd, the dialog proposes the next automatic code of its kind,
    // drawn from the database as it is then.
    void nextAutomaticCode() {
        QTemporaryDir dir;
        auto db = zv::Db::openSqlite(dir.filePath(QStringLiteral("a.db")), true);
        zv::schema::createAccountSet(*db);
        // S00007 is the highest existing goods code, so the next one is S00008.
        db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES ('S00007', 'x')"));
        zv::settings::Values on;
        on.AutoSpCode = true;
        ScriptedPrompter p;
        zv::PrompterGuard guard(&p);
        FakeDialog d;
        // The rule comes from the goods dialog name with AutoSpCode on, and the form gets the
        // database to look up codes.
        RecordForm f(d, db.get(), zv::autoCodeRule(QStringLiteral("frmEditSp"), on));
        f.AddRecord();
        d.calls.clear();
        QCOMPARE(f.Save(), RecordForm::SaveResult::Inserted);
        // After the insert, the last call proposes S00008: the highest code S00007 plus one,
        // keeping five digits.
        QCOMPARE(d.calls.last(), QStringLiteral("setCode:S00008"));
        // A row added outside the form shows that NewRecord queries the table again and proposes
        // S00009, not a remembered value.
        db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES ('S00008', 'y')"));
        d.calls.clear();
        f.NewRecord();
        QCOMPARE(d.calls, kReadyForNext + QStringList{"setCode:S00009"});
    }

    void autoCodeRules_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("expected");  // table.field/prefix; empty: none
        QTest::newRow("goods") << "frmEditSp" << true << "ZlSpInfo.SpCode/S";
        // Dialog names are matched regardless of case.
        QTest::newRow("goods, any case") << "FRMEDITSP" << true << "ZlSpInfo.SpCode/S";
        QTest::newRow("partners") << "frmEditCustom" << true << "ZlCustom.CusCode/K";
        QTest::newRow("employees") << "frmEditEmployee" << true << "ZlEmployee.EmpCode/E";
        // With the switch off, or for a dialog without a rule, autoCodeRule returns no rule.
        QTest::newRow("setting off") << "frmEditSp" << false << "";
        QTest::newRow("another dialog") << "frmEditFee" << true << "";
    }
    void autoCodeRules() {
        QFETCH(QString, form);
        QFETCH(bool, on);
        QFETCH(QString, expected);
        zv::settings::Values v;
        // All three switches follow the row's value, so each row depends only on its own dialog's
        // setting.
        v.AutoSpCode = v.AutoCusCode = v.AutoEmpCode = on;
        const auto rule = zv::autoCodeRule(form, v);
        // A missing rule is formatted as an empty string so it compares against the empty expected
        // value.
        QCOMPARE(rule ? rule->table + '.' + rule->field + '/' + rule->prefix : QString(), expected);
    }
};

QTEST_GUILESS_MAIN(TestRecordForm)
#include "tst_recordform.moc"
