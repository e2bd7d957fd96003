// What a bill list refuses before it acts (each kind with its own texts), and the invoice number update
// of the purchase and sales lists: its right, its input box and what it stores.
#include "BillFixtures.h"
#include "TestSupport.h"
#include "bills/BillActions.h"
#include "bills/BillListCommands.h"
#include "bills/BillListQuery.h"
#include "services/Prompter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zv;
using namespace zv::bills;
using Status = InvoiceResult::Status;

Q_DECLARE_METATYPE(zv::bills::ListCommand)

namespace {

// Keeps the default answer each input box offered.
struct DefaultsPrompter : ScriptedPrompter {
    QStringList defaults;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt, const QString& defaultText,
                                    bool masked) override {
        defaults << defaultText;
        return ScriptedPrompter::InputBox(caption, prompt, defaultText, masked);
    }
};

}  // namespace

class TestBillListCommands : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<BillActions> actions;
    std::optional<Operator> admin;

    QString add(const QString& kind, const QStringList& tokens, const QString& fpCode = {}) {
        BillDraft d = zvbills::draftOf(kind, tokens);
        if (!fpCode.isEmpty()) d.header.setText(QStringLiteral("FpCode"), fpCode);
        const ActionResult r = actions->add(*admin, kind, d);
        if (!r.ok()) qWarning("add %s: %s", qPrintable(kind), qPrintable(r.text()));
        return r.billCode;
    }
    QString invoiceOf(const QString& table, const QString& code) {
        QSqlQuery q =
            db->exec(QStringLiteral("SELECT FpCode, IsFp FROM %1 WHERE BillCode = ?").arg(table), {code});
        if (!q.next()) return QStringLiteral("<none>");
        return q.value(0).toString() + u'|' + QString::number(sqlv::toBool(q.value(1)) ? 1 : 0);
    }
    // The administrator with one control of one module withheld.
    Operator without(const QString& module, const QString& control) {
        Operator op = *admin;
        db->exec(
            QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = ? AND ModuleEnName = ? AND "
                           "UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = ?)"),
            {op.code, control, module});
        op.rights = Permissions::load(*db, op.code);
        db->exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = ?"), {op.code});
        return op;
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        zvbills::createSet(*db);
        actions = std::make_unique<BillActions>(*db, zvbills::testNumbers(*db));
        admin = Operator::load(*db, QStringLiteral("admin"));
        QVERIFY(admin);
    }

    // The refusal of each command for each state of the current bill, in the kind's words; an empty
    // expectation means the command goes on, "-" that it stops without a word.
    void guards_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ListCommand>("command");
        QTest::addColumn<QString>("state");  // empty, blank, draft, audited
        QTest::addColumn<QString>("refusal");
        using C = ListCommand;
        const auto row = [](const char* kind, C command, const char* state, const char* refusal) {
            QTest::addRow("%s %d %s", kind, static_cast<int>(command), state)
                << QString::fromLatin1(kind) << command << QString::fromLatin1(state)
                << QString::fromUtf8(refusal);
        };
        row("CKJH", C::Edit, "empty", "当前没有采购入库单记录。");
        row("CKJH", C::Edit, "blank", "单据编号不能为空。");
        row("CKJH", C::Edit, "audited", "已审核单据不能修改，请去审后再修改。");
        row("CKJH", C::Edit, "draft", "");
        row("CKJH", C::Delete, "empty", "当前没有采购进货单记录。");
        row("CKJH", C::Delete, "audited", "已审核的单据不能删除，请去审后再删除。");
        row("CKJH", C::Delete, "draft", "");
        row("CKJH", C::View, "empty", "当前没有采购入库单记录。");
        row("CKJH", C::View, "blank", "单据编号为空，不能查看。");
        row("CKJH", C::View, "audited", "");
        row("CKJH", C::Print, "empty", "没有数据可打印。");
        row("CKJH", C::Print, "blank", "-");
        row("CKJH", C::Print, "audited", "");
        row("CKJH", C::Audit, "empty", "当前没有采购入库单据。");
        row("CKJH", C::Audit, "audited", "单据已经处于审核状态，不需再执行此操作。");
        row("CKJH", C::Audit, "draft", "");
        row("CKJH", C::Reverse, "empty", "没有采购入库单据。");
        row("CKJH", C::Reverse, "draft", "单据已经处于未审核状态，不需再执行此操作。");
        row("CKJH", C::Reverse, "audited", "");
        row("CKJH", C::Invoice, "empty", "没有采购入库单据。");
        row("CKJH", C::Invoice, "blank", "请选择单据。");
        row("CKJH", C::Invoice, "audited", "");
        row("CKTH", C::View, "blank", "单据编号不能为空。");
        row("CKTH", C::Audit, "audited", "单据已经处于审核状态，不能执行此操作。");
        row("CKTH", C::Invoice, "empty", "没有采购退货单据。");
        row("SXCH", C::Delete, "audited", "单据已审核不能删除，请去审后再删除。");
        row("SXCH", C::Reverse, "empty", "当前没有销售出货单据。");
        row("SXCH", C::Invoice, "empty", "没有销售出库单据。");
        row("SXTH", C::Edit, "audited", "已审核单据不能修改，请去审后再修改。。。");
        row("SXTH", C::Edit, "blank", "-");
        row("SXTH", C::View, "blank", "-");
        row("SXTH", C::Reverse, "draft", "单据已经处于未审核状态。不需要执行此操作");
        row("SXTH", C::Invoice, "empty", "没有销售退货单据。");
    }

    void guards() {
        QFETCH(QString, kind);
        QFETCH(ListCommand, command);
        QFETCH(QString, state);
        QFETCH(QString, refusal);
        std::optional<ListedBill> bill;
        if (state != QLatin1String("empty"))
            bill =
                ListedBill{state == QLatin1String("blank") ? QString() : QStringLiteral("JH.20240301-00001"),
                           state == QLatin1String("audited")};
        const ListGuard g = listGuard(*schema::billKindByCode(kind), command, bill);
        QCOMPARE(g.allowed, refusal.isEmpty());
        if (refusal == QLatin1String("-"))
            QVERIFY(g.refusal.isEmpty());
        else
            QCOMPARE(g.refusal.text, refusal);
    }

    // Every list page has every text the list asks for; a trade kind without an invoice text, or a kind
    // that does not stop silently without its blank-number text, is found out.
    void noKindLacksAText() {
        for (const schema::BillKind& k : schema::billKinds())
            if (!k.listForm.isEmpty())
                QVERIFY2(missingListTexts(k).isEmpty(),
                         qPrintable(k.code + u':' + missingListTexts(k).join(u',')));
        schema::BillKind sales = *schema::billKindByCode(QStringLiteral("SXCH"));
        sales.texts.invoiceTooLong = {};
        sales.texts.viewBlank = {};
        QCOMPARE(missingListTexts(sales), (QStringList{"viewBlank", "invoiceTooLong"}));
        // A kind without invoices is not asked for them.
        sales.hasInvoice = false;
        QCOMPARE(missingListTexts(sales), QStringList{"viewBlank"});
    }

    // The input box shows the kind's title, the bill's number in the prompt and the stored number;
    // the answer is stored trimmed, audited bills included, and a blank answer clears the invoice flag.
    void invoiceNumberIsAskedAndStored() {
        const schema::BillKind& ckjh = *schema::billKindByCode(QStringLiteral("CKJH"));
        const QString code = add(QStringLiteral("CKJH"), {"unit=K002", "S001:1:10"}, QStringLiteral("FP-1"));
        QCOMPARE(invoiceOf(QStringLiteral("CKJH"), code), QStringLiteral("FP-1|1"));
        QCOMPARE(actions->audit(*admin, QStringLiteral("CKJH"), code).status, ActionResult::Status::Done);

        DefaultsPrompter p;
        p.inputs = {QStringLiteral("  FP'2  "), QString(), std::nullopt};
        InvoiceResult r = askInvoiceNumber(*db, *admin, ckjh, ListedBill{code, true}, p);
        QCOMPARE(r.status, Status::Done);
        QCOMPARE(r.text(), QStringLiteral("更新发票号码成功。"));
        QCOMPARE(p.transcript(),
                 QStringList{QStringLiteral("input|请输入发票号码|请输入单据编号：%1的发票号码").arg(code)});
        QCOMPARE(invoiceOf(QStringLiteral("CKJH"), code), QStringLiteral("FP'2|1"));

        r = askInvoiceNumber(*db, *admin, ckjh, ListedBill{code, true}, p);
        QCOMPARE(r.status, Status::Done);
        QCOMPARE(invoiceOf(QStringLiteral("CKJH"), code), QStringLiteral("|0"));

        // Cancelled: nothing changes and nothing is said.
        db->exec(QStringLiteral("UPDATE CKJH SET FpCode = 'FP-3', IsFp = 1 WHERE BillCode = ?"), {code});
        r = askInvoiceNumber(*db, *admin, ckjh, ListedBill{code, true}, p);
        QCOMPARE(r.status, Status::Cancelled);
        QVERIFY(r.message.isEmpty());
        QCOMPARE(invoiceOf(QStringLiteral("CKJH"), code), QStringLiteral("FP-3|1"));
        // The stored number was offered as the default answer each time.
        QCOMPARE(p.defaults, (QStringList{"FP-1", "FP'2", "FP-3"}));
    }

    // Refusals change nothing: no bill, a blank number, the right withheld, a number longer than the
    // column (50 characters), a bill that is gone.
    void invoiceRefusals() {
        const schema::BillKind& sxch = *schema::billKindByCode(QStringLiteral("SXCH"));
        const QString code = add(QStringLiteral("SXCH"), {"unit=K001", "S001:1:10"}, QStringLiteral("OLD"));
        ScriptedPrompter p;
        InvoiceResult r = askInvoiceNumber(*db, *admin, sxch, std::nullopt, p);
        QCOMPARE(r.status, Status::Refused);
        QCOMPARE(r.text(), QStringLiteral("没有销售出库单据。"));
        r = askInvoiceNumber(*db, *admin, sxch, ListedBill{QString(), false}, p);
        QCOMPARE(r.text(), QStringLiteral("请选择单据。"));
        QVERIFY(p.messages.isEmpty());

        const Operator noInvoice = without(QStringLiteral("mmSXCH"), QStringLiteral("N19"));
        QVERIFY(!mayUpdateInvoice(noInvoice, sxch));
        QVERIFY(mayUpdateInvoice(*admin, sxch));
        r = setInvoiceNumber(*db, noInvoice, sxch, code, QStringLiteral("NEW"));
        QCOMPARE(r.status, Status::RightWithheld);

        r = setInvoiceNumber(*db, *admin, sxch, code, QString(51, u'9'));
        QCOMPARE(r.status, Status::TooLong);
        QCOMPARE(r.text(), QStringLiteral("发票号码太长，最多只能输入50个字符。"));
        QCOMPARE(invoiceOf(QStringLiteral("SXCH"), code), QStringLiteral("OLD|1"));
        r = setInvoiceNumber(*db, *admin, sxch, code, QString(50, u'9'));
        QCOMPARE(r.status, Status::Done);

        r = setInvoiceNumber(*db, *admin, sxch, QStringLiteral("SX.19990101-00001"), QStringLiteral("X"));
        QCOMPARE(r.status, Status::NotFound);
        QVERIFY(r.text().startsWith(QStringLiteral("更新发票号码失败。")));
    }
};

QTEST_GUILESS_MAIN(TestBillListCommands)
#include "tst_billlistcommands_db.moc"
