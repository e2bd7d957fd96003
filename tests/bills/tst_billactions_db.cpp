// The bill-actions service: the operator's right is checked for every action, and every outcome comes
// with the kind's own text.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/BillActions.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::bills;
using Status = ActionResult::Status;

namespace {

// An operator with every right of the administrator except the controls and modules listed as
// "module/control" or "module".
void addOperator(Db& db, const QString& code, const QStringList& withheld) {
    // The user name is built as "操作员" followed by the code, which is the auditor name that
    // rightsAreCheckedForEveryAction later reads back from SXTH.SHMan.
    db.exec(QStringLiteral(
                "INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) VALUES (?, ?, '', 1)"),
            {code, QStringLiteral("操作员") + code});
    // Copies every module row of the administrator for the new code and sets CanPop to 1 whatever
    // the administrator's own value is, so the operator starts with all of those rights before any
    // are withheld.
    db.exec(QStringLiteral(
                "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, "
                "CanPop) SELECT ?, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 1 FROM ZlUserModule "
                "WHERE UserCode = 'admin'"),
            {code});
    // Each entry is split at the first slash: "mmSXCH/btnSh" gives module "mmSXCH" and control
    // "btnSh", while "mmCKJH" has no second section, so its control is empty.
    for (const QString& w : withheld) {
        const QString module = w.section(u'/', 0, 0);
        const QString control = w.section(u'/', 1);
        // With no control, the module's own row loses CanPop. With a control, only the row whose
        // UpKey is that module's MainKey in ZlFunModule is cleared, so a control of the same name
        // under another module stays granted.
        if (control.isEmpty())
            db.exec(
                QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = ? AND ModuleEnName = ?"),
                {code, module});
        else
            db.exec(QStringLiteral(
                        "UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = ? AND ModuleEnName = ? AND "
                        "UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = ?)"),
                    {code, control, module});
    }
}

}  // namespace

// initTestCase runs once, so one database serves every slot and bills added by one slot are still
// there for the next.
class TestBillActions : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    // Held as optional because Operator::load can come back empty, and initTestCase stops the run
    // when it does.
    std::optional<Operator> admin;

    // Adds the draft as the administrator and returns the code from the result. A refusal is only
    // logged with its text, so callers that need a bill check the returned code themselves.
    QString add(const QString& kind, const QStringList& tokens) {
        const ActionResult r = actions->add(*admin, kind, zvbills::draftOf(kind, tokens));
        if (!r.ok()) qWarning("add %s: %s", qPrintable(kind), qPrintable(r.text()));
        return r.billCode;
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        actions = std::make_unique<BillActions>(*db, zvbills::testNumbers(*db));
        admin = Operator::load(*db, QStringLiteral("admin"));
        QVERIFY(admin);
    }

    // Every text an outcome of the service can show exists for every kind that can have that outcome,
    // and errors carry the error's message.
    void everyKindHasItsTexts() {
        // A kind without directions carries its texts on the kind itself; a kind with directions
        // is checked per direction and its own texts are skipped.
        for (const schema::BillKind& k : schema::billKinds()) {
            QList<const schema::BillTexts*> all;
            if (k.directions.isEmpty()) all << &k.texts;
            for (const schema::BillDirection& d : k.directions) all << &d.texts;
            for (const schema::BillTexts* t : all) {
                // INIT is the opening-balance kind, which settledAndOpeningRefusals shows cannot
                // be audited, so its required texts are the reference and partner ones rather than
                // the audit set.
                const bool opening = k.code == QLatin1String("INIT");
                QList<std::pair<const char*, const schema::BillText*>> needed = {
                    {"editEmpty", &t->editEmpty},       {"deleteEmpty", &t->deleteEmpty},
                    {"viewEmpty", &t->viewEmpty},       {"deleteQuestion", &t->deleteQuestion},
                    {"deleteFailed", &t->deleteFailed},
                };
                if (opening) {
                    needed << std::pair{"editReferenced", &t->editReferenced}
                           << std::pair{"deleteReferenced", &t->deleteReferenced}
                           << std::pair{"partnerHasOpening", &t->partnerHasOpening};
                } else {
                    needed << std::pair{"auditEmpty", &t->auditEmpty}
                           << std::pair{"reverseEmpty", &t->reverseEmpty}
                           << std::pair{"editAudited", &t->editAudited}
                           << std::pair{"deleteAudited", &t->deleteAudited}
                           << std::pair{"alreadyAudited", &t->alreadyAudited}
                           << std::pair{"auditDone", &t->auditDone}
                           << std::pair{"auditFailed", &t->auditFailed}
                           << std::pair{"notAudited", &t->notAudited}
                           << std::pair{"reverseDone", &t->reverseDone}
                           << std::pair{"reverseFailed", &t->reverseFailed}
                           << std::pair{"notSaved", &t->notSaved}
                           << std::pair{"entryAuditFailed", &t->entryAuditFailed};
                }
                // The settled text is required only for kinds with a settling rule other than
                // INIT, while advanceTooLow is required for every kind with a settlement rule,
                // INIT included.
                if (settlingRuleOf(k.code) && !opening) needed << std::pair{"settled", &t->settled};
                if (settlementRule(k.code)) needed << std::pair{"advanceTooLow", &t->advanceTooLow};
                for (const auto& [name, text] : needed) {
                    const QString what = k.code + u' ' + QString::fromLatin1(name);
                    QVERIFY2(!text->isEmpty(), qPrintable(what));
                    QVERIFY2(!text->caption().isEmpty(), qPrintable(what));
                }
                // A failure text may be absent, but when present it must append the error and show
                // in an error box, which failureCarriesTheReason relies on.
                for (const schema::BillText* failure : {&t->deleteFailed, &t->auditFailed, &t->reverseFailed})
                    QVERIFY(failure->isEmpty() ||
                            (failure->appendsError && failure->box == schema::BillText::Box::Error));
                // Every text set, whatever its kind, asks its delete question under the same
                // caption.
                QCOMPARE(t->deleteQuestion.caption(), QStringLiteral("系统询问"));
            }
        }
    }

    // Each refusal and success of the posting names the bill's kind in its own words.
    void postingOutcomesUseTheKindsTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("CKJH") << "CKJH" << QStringList{"unit=K002", "S001:10:100"};
        QTest::newRow("SXTH") << "SXTH" << QStringList{"unit=K001", "S002:1:10"};
        QTest::newRow("SPCK") << "SPCK" << QStringList{"S003:1:10"};
        QTest::newRow("ZCDJ") << "ZCDJ" << QStringList{"bank=1", "房租:5"};
        // YSYF appears twice so that both direction text sets, receipt (type 1) and payment (type
        // 2), are reached through textsOf.
        QTest::newRow("advance receipt") << "YSYF" << QStringList{"type=1", "unit=K001", "bank=1", "money=9"};
        QTest::newRow("advance payment") << "YSYF" << QStringList{"type=2", "unit=K002", "bank=1", "money=9"};
    }

    void postingOutcomesUseTheKindsTexts() {
        QFETCH(QString, kind);
        QFETCH(QStringList, tokens);
        const QString code = add(kind, tokens);
        QVERIFY(!code.isEmpty());
        const schema::BillKind& k = *schema::billKindByCode(kind);
        // The texts are chosen by the stored bill's type, so the two YSYF rows compare against
        // different direction texts.
        const schema::BillTexts& t = schema::textsOf(k, billTypeOf(*db, k, code));

        // The steps depend on the state each one leaves: reversing a draft is refused, and the
        // first audit succeeds while the second is refused. Changing or deleting is refused while
        // the bill is audited. After the reverse audit the delete succeeds, and auditing the
        // deleted code reports auditEmpty.
        ActionResult r = actions->reverse(*admin, kind, code);
        QCOMPARE(r.status, Status::NotAudited);
        QCOMPARE(r.text(), t.notAudited.text);
        r = actions->audit(*admin, kind, code);
        QCOMPARE(r.status, Status::Done);
        QCOMPARE(r.text(), t.auditDone.text);
        QCOMPARE(r.message.caption(), QStringLiteral("友情提示"));
        r = actions->audit(*admin, kind, code);
        QCOMPARE(r.status, Status::AlreadyAudited);
        QCOMPARE(r.text(), t.alreadyAudited.text);
        QCOMPARE(r.message.caption(), QStringLiteral("系统警告"));
        r = actions->change(*admin, kind, code, zvbills::draftOf(kind, tokens));
        QCOMPARE(r.status, Status::Audited);
        QCOMPARE(r.text(), t.editAudited.text);
        r = actions->remove(*admin, kind, code);
        QCOMPARE(r.status, Status::Audited);
        QCOMPARE(r.text(), t.deleteAudited.text);
        r = actions->reverse(*admin, kind, code);
        QCOMPARE(r.status, Status::Done);
        QCOMPARE(r.text(), t.reverseDone.text);
        r = actions->remove(*admin, kind, code);
        QCOMPARE(r.status, Status::Done);
        QCOMPARE(r.text(), t.deleteDone.text);
        r = actions->audit(*admin, kind, code);
        QCOMPARE(r.status, Status::NotFound);
        QCOMPARE(r.text(), t.auditEmpty.text);
    }

    void settledAndOpeningRefusals() {
        const QString sale = add(QStringLiteral("SXCH"), {"unit=K003", "S001:2:40"});
        QVERIFY(actions->audit(*admin, QStringLiteral("SXCH"), sale).ok());
        // The receipt settles 40 against the audited sale; that settlement is what makes the
        // sale's reverse audit come back as Settled.
        const QString receipt = add(QStringLiteral("SXSK"), {"unit=K003", "bank=1", sale + ":40"});
        QVERIFY(!receipt.isEmpty());
        ActionResult r = actions->reverse(*admin, QStringLiteral("SXCH"), sale);
        QCOMPARE(r.status, Status::Settled);
        QCOMPARE(r.text(), QStringLiteral("单据去审失败，已有收款记录，不能去审。"));

        // A receipt line naming a draft is refused, naming the bill.
        const QString draft = add(QStringLiteral("SXCH"), {"unit=K003", "S001:1:20"});
        // The named sale was never audited, so the receipt is refused, and detail carries that
        // sale's code for the message.
        r = actions->add(*admin, QStringLiteral("SXSK"),
                         zvbills::draftOf(QStringLiteral("SXSK"), {"unit=K003", "bank=1", draft + ":20"}));
        QCOMPARE(r.status, Status::SettledBillRefused);
        QCOMPARE(r.detail, draft);
        QVERIFY2(r.text().contains(draft), qPrintable(r.text()));

        // Opening balances: one per partner; a receipt naming one keeps it.
        const QString opening = add(QStringLiteral("INIT"), {"type=1", "unit=K001", "money=30"});
        QVERIFY(!opening.isEmpty());
        // A second opening balance for K001 is refused even with the other type, so the limit is
        // one per partner, not one per direction.
        r = actions->add(*admin, QStringLiteral("INIT"),
                         zvbills::draftOf(QStringLiteral("INIT"), {"type=2", "unit=K001", "money=5"}));
        QCOMPARE(r.status, Status::PartnerHasOpening);
        QCOMPARE(r.text(), QStringLiteral("提示：此往来单位的期初金额已经录入，请选择其它的往来单位。"));
        // A receipt drawing 10 on the opening balance makes the later delete come back as
        // Referenced; the audit is refused as NotPostable whether or not the bill is referenced.
        QVERIFY(!add(QStringLiteral("SXSK"), {"unit=K001", "bank=1", opening + ":10"}).isEmpty());
        r = actions->remove(*admin, QStringLiteral("INIT"), opening);
        QCOMPARE(r.status, Status::Referenced);
        QCOMPARE(r.text(), QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录"));
        r = actions->audit(*admin, QStringLiteral("INIT"), opening);
        QCOMPARE(r.status, Status::NotPostable);
        QVERIFY(!r.text().isEmpty());
    }

    // A posting that the database refuses rolls back and reports the kind's failure text with the reason.
    void failureCarriesTheReason() {
        const QString code = add(QStringLiteral("SPRK"), {"S002:1:10"});
        // Rewriting the line's product code behind the service's back makes the audit fail while
        // posting, which exercises the Failed path.
        db->exec(QStringLiteral("UPDATE SPRK_2 SET SpCode = 'GONE' WHERE BillCode = ?"), {code});
        const ActionResult r = actions->audit(*admin, QStringLiteral("SPRK"), code);
        QCOMPARE(r.status, Status::Failed);
        QVERIFY2(r.text().startsWith(QStringLiteral("单据审核失败。")) &&
                     r.text().contains(QStringLiteral("GONE")),
                 qPrintable(r.text()));
        QCOMPARE(r.message.caption(), QStringLiteral("错误提示"));
        // IsSH is still 0, so the failed audit left the header unaudited as well.
        QCOMPARE(db->scalar(QStringLiteral("SELECT IsSH FROM SPRK WHERE BillCode = ?"), {code}).toInt(), 0);
    }

    // The service refuses what the operator's rights withhold, whatever front door calls it.
    void rightsAreCheckedForEveryAction() {
        // Each withheld entry lines up with one refusal below: the audit button of SXCH, the whole
        // CKJH module, ToolButton2 of the payment advance page (checked by the reverse audit of a
        // YSYF payment) and the delete button of SXTH.
        addOperator(*db, QStringLiteral("101"),
                    {QStringLiteral("mmSXCH/btnSh"), QStringLiteral("mmCKJH"),
                     QStringLiteral("mmRf/ToolButton2"), QStringLiteral("mmSXTH/btnDel")});
        const std::optional<Operator> clerk = Operator::load(*db, QStringLiteral("101"));
        QVERIFY(clerk);
        // These bills are added by the administrator, so only the clerk's own actions meet the
        // withheld rights.
        const QString sale = add(QStringLiteral("SXCH"), {"unit=K001", "S001:1:10"});
        const QString ret = add(QStringLiteral("SXTH"), {"unit=K001", "S001:1:10"});
        const QString pay = add(QStringLiteral("YSYF"), {"type=2", "unit=K002", "bank=1", "money=3"});
        // The payment is audited first so the clerk's reverse audit meets the right check rather
        // than a NotAudited refusal.
        QVERIFY(actions->audit(*admin, QStringLiteral("YSYF"), pay).ok());

        QCOMPARE(actions->audit(*clerk, QStringLiteral("SXCH"), sale).status, Status::RightWithheld);
        // The refusal leaves the database untouched, just as the SXTH check after the withheld
        // delete confirms.
        QCOMPARE(db->scalar(QStringLiteral("SELECT IsSH FROM SXCH WHERE BillCode = ?"), {sale}).toInt(), 0);
        QCOMPARE(actions->remove(*clerk, QStringLiteral("SXTH"), ret).status, Status::RightWithheld);
        QVERIFY(db->exists(QStringLiteral("SELECT 1 FROM SXTH WHERE BillCode = ?"), {ret}));
        QCOMPARE(actions
                     ->add(*clerk, QStringLiteral("CKJH"),
                           zvbills::draftOf(QStringLiteral("CKJH"), {"unit=K002", "S001:1:1"}))
                     .status,
                 Status::RightWithheld);
        QCOMPARE(actions->reverse(*clerk, QStringLiteral("YSYF"), pay).status, Status::RightWithheld);
        // What is not withheld works, and the auditor is the operator acting.
        QVERIFY(actions->audit(*clerk, QStringLiteral("SXTH"), ret).ok());
        // The audit is recorded under the clerk's name from addOperator, not the administrator's.
        QCOMPARE(db->scalar(QStringLiteral("SELECT SHMan FROM SXTH WHERE BillCode = ?"), {ret}).toString(),
                 QStringLiteral("操作员101"));
        // A withheld right is shown in a warning box with a non-empty text.
        const ActionResult refused = actions->audit(*clerk, QStringLiteral("SXCH"), sale);
        QCOMPARE(refused.message.caption(), QStringLiteral("系统警告"));
        QVERIFY(!refused.text().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBillActions)
#include "tst_billactions_db.moc"
