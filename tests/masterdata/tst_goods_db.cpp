// The goods service: the dialog's checks in their order, insert and update with their columns, delete
// refused while a bill line names the article, and the code change that moves every line in one
// transaction; each write checks the operator's right.
#include "TestSupport.h"
#include "masterdata/Goods.h"
#include "schema/Schema.h"
#include "services/Db.h"
#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace zv;
using namespace zv::masterdata;
using Status = GoodsResult::Status;

Q_DECLARE_METATYPE(zv::masterdata::GoodsInput)
Q_DECLARE_METATYPE(zv::masterdata::GoodsRecord)

namespace {

const QString kCola = QStringLiteral("S00001");     // barcode 6901, class 12
const QString kSprite = QStringLiteral("A-01");     // no barcode
const QString kStopped = QStringLiteral("S00002");  // "停用"

// "W:text" for a warning, "Q:text" for a question, "I:text" for information, "E:text" for an error,
// "B:prompt" for an input box; a caption other than the kind's own is appended in brackets.
QStringList said(const ScriptedPrompter& p) {
    QStringList out;
    for (const auto& m : p.messages) {
        QString kind = QStringLiteral("?");
        QString caption;
        switch (m.kind) {
            case ScriptedPrompter::Kind::Warning:
                kind = QStringLiteral("W");
                caption = QStringLiteral("系统警告");
                break;
            case ScriptedPrompter::Kind::Question:
                kind = QStringLiteral("Q");
                caption = QStringLiteral("系统询问");
                break;
            case ScriptedPrompter::Kind::Info:
                kind = QStringLiteral("I");
                caption = QStringLiteral("友情提示");
                break;
            case ScriptedPrompter::Kind::Error:
                kind = QStringLiteral("E");
                caption = QStringLiteral("错误提示");
                break;
            case ScriptedPrompter::Kind::Input:
                kind = QStringLiteral("B");
                caption = QStringLiteral("编码修改");
                break;
            default:
                break;
        }
        out << kind + u':' + m.text + (m.caption == caption ? QString() : u'[' + m.caption + u']');
    }
    return out;
}

GoodsRecord record(const QString& code, const QString& name) {
    GoodsRecord r;
    r.SpCode = code;
    r.SpName = name;
    r.SpClass = 12;
    r.SpState = QStringLiteral("启用");
    return r;
}

// An operator with every right of the administrator except the listed controls of the goods module.
void addOperator(Db& db, const QString& code, const QStringList& withheld) {
    db.exec(QStringLiteral(
                "INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UseState) VALUES (?, ?, '', 1)"),
            {code, QStringLiteral("操作员") + code});
    db.exec(QStringLiteral(
                "INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, "
                "CanPop) SELECT ?, MainKey, UpKey, ModuleEnName, ModuleChName, IfForm, 1 FROM ZlUserModule "
                "WHERE UserCode = 'admin'"),
            {code});
    for (const QString& control : withheld)
        db.exec(
            QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = ? AND ModuleEnName = ? AND "
                           "UpKey = (SELECT MainKey FROM ZlFunModule WHERE ModuleEnName = 'mmSpInfo')"),
            {code, control});
}

}  // namespace

class TestGoods : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Db> db;
    std::unique_ptr<GoodsService> goods;
    std::optional<Operator> admin;
    ScriptedPrompter prompter;

    // Another connection to the test's database: another workstation.
    std::unique_ptr<Db> otherWorkstation() const {
        if (db->type() == DbType::SQLite) return Db::openSqlite(db->name());
        PgParams p = zvtest::pgAdminParams();
        p.database = db->name();
        return Db::openPostgres(p);
    }

    void addGoods(const QString& code, const QString& name, const QString& sn, const QString& state) {
        db->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpSn, SpClass, SpState, SpCount) "
                                "VALUES (?, ?, ?, 12, ?, 0)"),
                 {code, name, sn, state});
    }

    // A line naming the goods in the line table, under a draft bill of the table's kind.
    void addLine(const QString& lineTable, const QString& billCode, int sh, const QString& spCode) {
        const QString header = lineTable.chopped(2);
        db->exec(QStringLiteral("INSERT INTO %1 (BillCode) VALUES (?) ON CONFLICT (BillCode) DO NOTHING")
                     .arg(header),
                 {billCode});
        db->exec(QStringLiteral("INSERT INTO %1 (BillCode, SH, SpCode, SpName) VALUES (?, ?, ?, ?)")
                     .arg(lineTable),
                 {billCode, sh, spCode, QStringLiteral("行") + QString::number(sh)});
    }

    // Every goods row and every bill line, as text, to show that nothing changed.
    QStringList snapshot() {
        QStringList out;
        QSqlQuery q = db->exec(QStringLiteral("SELECT SpCode, SpName, SpSn, SpState, OperMan FROM ZlSpInfo"));
        while (q.next())
            out << QStringLiteral("ZlSpInfo|%1|%2|%3|%4|%5")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString());
        for (const QString& t : GoodsService::kLineTables) {
            QSqlQuery l = db->exec(QStringLiteral("SELECT BillCode, SH, SpCode FROM %1").arg(t));
            while (l.next())
                out << QStringLiteral("%1|%2|%3|%4")
                           .arg(t, l.value(0).toString(), l.value(1).toString(), l.value(2).toString());
        }
        out.sort();
        return out;
    }

    int linesNaming(const QString& code) {
        int n = 0;
        for (const QString& t : GoodsService::kLineTables)
            n +=
                db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SpCode = ?").arg(t), {code}).toInt();
        return n;
    }

private slots:
    void initTestCase() {
        db = zvtest::openFreshDb(dir);
        schema::createAccountSet(*db);
        db->exec(QStringLiteral("INSERT INTO ZlSpClass (MainID, ParentID, ClsName) VALUES (12, 0, ?)"),
                 {QStringLiteral("饮料")});
        goods = std::make_unique<GoodsService>(*db);
        admin = Operator::load(*db, QStringLiteral("admin"));
        QVERIFY(admin);
    }

    // Every test starts from the same goods and no bills.
    void init() {
        for (const QString& t : GoodsService::kLineTables)
            db->exec(QStringLiteral("DELETE FROM %1").arg(t.chopped(2)));
        db->exec(QStringLiteral("DELETE FROM ZlSpInfo"));
        addGoods(kCola, QStringLiteral("可乐"), QStringLiteral("6901"), QStringLiteral("启用"));
        addGoods(kSprite, QStringLiteral("雪碧"), QString(), QStringLiteral("启用"));
        addGoods(kStopped, QStringLiteral("旧货"), QString(), QStringLiteral("停用"));
        prompter.clear();
    }

    // The checks run in a fixed order, each failure ends the check with its own input focused; questions
    // are asked only in add mode (barcode) and for a stopped article (every save).
    void checkInputOrderAndFocus_data() {
        QTest::addColumn<GoodsRecord>("r");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("autoCode");
        QTest::addColumn<QString>("answers");  // "Y" / "N" per question
        QTest::addColumn<bool>("ok");
        QTest::addColumn<GoodsInput>("focus");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QStringList>("messages");

        const QString codeBlank = QStringLiteral("W:商品编码不能为空。");
        const QString nameBlank = QStringLiteral("W:商品名称不能为空。");
        const QString classBlank = QStringLiteral("W:该商品所属类别不能为空，请检查是否添加了商品分类信息。");
        const QString stateBlank = QStringLiteral("W:使用状态不能为空。");
        const QString codeTaken =
            QStringLiteral("W:注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编号，重新录入。");
        const QString snTaken = QStringLiteral("Q:条形码已经有重复，是否继续录入？");
        const QString stopping =
            QStringLiteral("Q:是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？");

        GoodsRecord empty;
        empty.SpCode = QStringLiteral("  ");
        QTest::newRow("all blank: code first")
            << empty << true << false << "" << false << GoodsInput::Code << false << QStringList{codeBlank};
        GoodsRecord r = record(QStringLiteral("S9"), QStringLiteral(" "));
        r.SpClass = 0;
        r.SpState.clear();
        QTest::newRow("name before class")
            << r << true << false << "" << false << GoodsInput::Name << false << QStringList{nameBlank};
        r.SpName = QStringLiteral("新品");
        QTest::newRow("class before state")
            << r << true << false << "" << false << GoodsInput::Class << false << QStringList{classBlank};
        r.SpClass = 12;
        QTest::newRow("state") << r << true << false << "" << false << GoodsInput::State << false
                               << QStringList{stateBlank};

        r = record(QStringLiteral(" S00001 "), QStringLiteral("新品"));
        r.SpSn = QStringLiteral("6901");
        QTest::newRow("typed code taken, before the barcode")
            << r << true << false << "" << false << GoodsInput::Code << true << QStringList{codeTaken};
        QTest::newRow("automatic code is drawn again: not checked")
            << r << true << true << "Y" << true << GoodsInput::None << false << QStringList{snTaken};
        r.SpCode = QStringLiteral("S9");
        QTest::newRow("barcode taken, No")
            << r << true << false << "N" << false << GoodsInput::Barcode << true << QStringList{snTaken};
        QTest::newRow("barcode taken, Yes")
            << r << true << false << "Y" << true << GoodsInput::None << false << QStringList{snTaken};
        r.SpState = QStringLiteral("停用");
        QTest::newRow("barcode, then stopping") << r << true << false << "YN" << false << GoodsInput::None
                                                << false << QStringList{snTaken, stopping};
        QTest::newRow("barcode and stopping, Yes") << r << true << false << "YY" << true << GoodsInput::None
                                                   << false << QStringList{snTaken, stopping};

        // Another article's blank barcode is no repeat.
        r = record(QStringLiteral("S9"), QStringLiteral("新品"));
        r.SpSn = QStringLiteral("  ");
        QTest::newRow("blank barcode never asks")
            << r << true << false << "" << true << GoodsInput::None << false << QStringList{};

        // Modify mode: the article's own code and barcode are no repeats; a stopped article asks on
        // every save.
        r = record(kCola, QStringLiteral("可乐"));
        r.SpSn = QStringLiteral("6901");
        QTest::newRow("modify checks no repeats")
            << r << false << false << "" << true << GoodsInput::None << false << QStringList{};
        r.SpState = QStringLiteral("停用");
        QTest::newRow("modify a stopped article, No")
            << r << false << false << "N" << false << GoodsInput::None << false << QStringList{stopping};
        QTest::newRow("modify a stopped article, Yes")
            << r << false << false << "Y" << true << GoodsInput::None << false << QStringList{stopping};
    }

    void checkInputOrderAndFocus() {
        QFETCH(GoodsRecord, r);
        QFETCH(bool, add);
        QFETCH(bool, autoCode);
        QFETCH(QString, answers);
        QFETCH(bool, ok);
        QFETCH(GoodsInput, focus);
        QFETCH(bool, select);
        QFETCH(QStringList, messages);
        for (QChar a : answers) prompter.yesNo.push_back(a == u'Y');

        const GoodsCheck c =
            goods->checkInput(r, add ? GoodsMode::Add : GoodsMode::Modify, autoCode, prompter);
        QCOMPARE(said(prompter), messages);
        QCOMPARE(c.ok, ok);
        QCOMPARE(c.focus, focus);
        QCOMPARE(c.selectAll, select);
        QCOMPARE(prompter.unanswered, 0);
        QVERIFY(prompter.yesNo.empty());
    }

    // A stopped article asks again at each save while it stays stopped, also right after it was saved so.
    void stoppedArticleAsksOnEverySave() {
        std::optional<GoodsRecord> r = goods->load(kStopped);
        QVERIFY(r);
        for (int save = 0; save < 2; ++save) {
            prompter.clear();
            prompter.yesNo = {true};
            QVERIFY(goods->checkInput(*r, GoodsMode::Modify, true, prompter).ok);
            QCOMPARE(prompter.messages.size(), 1);
            QVERIFY(goods->update(*admin, *r).ok());
        }
    }

    // With automatic coding the code is drawn when saving: a shown code that another workstation took
    // meanwhile gives the next free one. Every column is written as the dialog gives it, the texts the
    // lists search trimmed, the mnemonic code cut to its 20 characters, the stock 0.
    void insertDrawsTheCodeWhenSaving() {
        const QString shown = goods->nextCode();
        QCOMPARE(shown, QStringLiteral("S00003"));
        otherWorkstation()->exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES (?, ?)"),
                                 {shown, QStringLiteral("别处")});

        GoodsRecord r = record(shown, QStringLiteral(" 橙汁 "));
        r.SpSn = QStringLiteral(" 6902 ");
        r.SpPinPai = QStringLiteral(" 某牌 ");
        r.SpKg = QStringLiteral(" 500ml ");
        r.SpColor = QStringLiteral(" 橙 ");
        r.SpDw = QStringLiteral("瓶");
        r.SpPrice = Money::parse(u"2.5").value();
        r.SpOutPrice = Money::parse(u"3.1234").value();
        r.SpLow = Money::parse(u"10").value();
        r.SpHi = Money::parse(u"200").value();
        r.SpNote = QStringLiteral("备注");
        r.IMCode = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25 letters
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const GoodsResult res = goods->insert(*admin, r, true);
        QVERIFY2(res.ok(), qPrintable(res.notice.text));
        QCOMPARE(res.code, QStringLiteral("S00004"));

        const std::optional<GoodsRecord> stored = goods->load(res.code);
        QVERIFY(stored);
        QCOMPARE(stored->SpName, QStringLiteral("橙汁"));
        QCOMPARE(stored->SpSn, QStringLiteral("6902"));
        QCOMPARE(stored->SpPinPai, QStringLiteral("某牌"));
        QCOMPARE(stored->SpKg, QStringLiteral("500ml"));
        QCOMPARE(stored->SpColor, QStringLiteral("橙"));
        QCOMPARE(stored->SpClass, 12);
        QCOMPARE(stored->SpDw, QStringLiteral("瓶"));
        QCOMPARE(stored->SpPrice, r.SpPrice);
        QCOMPARE(stored->SpOutPrice, r.SpOutPrice);
        QCOMPARE(stored->SpLow, r.SpLow);
        QCOMPARE(stored->SpHi, r.SpHi);
        QCOMPARE(stored->SpNote, QStringLiteral("备注"));
        QCOMPARE(stored->SpState, QStringLiteral("启用"));
        QCOMPARE(stored->IMCode, QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        QSqlQuery q = db->exec(
            QStringLiteral("SELECT InputDate, LastModDate, OperMan, SpCount FROM ZlSpInfo WHERE SpCode = ?"),
            {res.code});
        QVERIFY(q.next());
        QVERIFY(sqlv::toDateTime(q.value(0)) >= before);
        QCOMPARE(sqlv::toDateTime(q.value(1)), sqlv::toDateTime(q.value(0)));
        QCOMPARE(q.value(2).toString(), QStringLiteral("超级管理员"));
        QCOMPARE(sqlv::toMoney(q.value(3)), Money());
    }

    // A typed code that another workstation stored after the check is refused, and nothing is written.
    void typedCodeTakenMeanwhileIsRefused() {
        otherWorkstation()->exec(
            QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES ('X1', '别处')"));
        const QStringList before = snapshot();
        const GoodsResult res =
            goods->insert(*admin, record(QStringLiteral(" X1 "), QStringLiteral("新品")), false);
        QCOMPARE(res.status, Status::CodeTaken);
        QCOMPARE(res.focus, GoodsInput::Code);
        QCOMPARE(res.notice.box, Notice::Box::Warning);
        QCOMPARE(snapshot(), before);
        QVERIFY(!db->inTransaction());
    }

    // An update rewrites the record's columns and its stamp, but keeps the creation time and the stock;
    // an article gone meanwhile is reported, not silently "saved".
    void updateKeepsCreationAndStock() {
        db->exec(QStringLiteral("UPDATE ZlSpInfo SET InputDate = ?, SpCount = ? WHERE SpCode = ?"),
                 {sqlv::dateTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))),
                  sqlv::money(Money::fromUnits(7)), kCola});
        GoodsRecord r = record(kCola, QStringLiteral(" 可口可乐 "));
        r.SpPrice = Money::fromUnits(3);
        r.IMCode = QString(30, u'K');
        QVERIFY(goods->update(*admin, r).ok());
        QSqlQuery q =
            db->exec(QStringLiteral("SELECT SpName, SpPrice, InputDate, LastModDate, SpCount, OperMan, "
                                    "IMCode FROM ZlSpInfo WHERE SpCode = ?"),
                     {kCola});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("可口可乐"));
        QCOMPARE(sqlv::toMoney(q.value(1)), Money::fromUnits(3));
        QCOMPARE(sqlv::toDateTime(q.value(2)), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        QVERIFY(sqlv::toDateTime(q.value(3)).date() == QDate::currentDate());
        QCOMPARE(sqlv::toMoney(q.value(4)), Money::fromUnits(7));
        QCOMPARE(q.value(5).toString(), QStringLiteral("超级管理员"));
        QCOMPARE(q.value(6).toString(), QString(20, u'K'));

        const GoodsResult gone = goods->update(*admin, record(QStringLiteral("NONE"), QStringLiteral("x")));
        QCOMPARE(gone.status, Status::NotFound);
        QCOMPARE(gone.notice.box, Notice::Box::Warning);
    }

    // An article that any one line table names cannot be deleted; without lines it goes, alone.
    void deleteRefusedWhileALineNamesIt_data() {
        QTest::addColumn<QString>("table");
        for (const QString& t : GoodsService::kLineTables) QTest::newRow(qPrintable(t)) << t;
    }

    void deleteRefusedWhileALineNamesIt() {
        QFETCH(QString, table);
        addLine(table, QStringLiteral("B1"), 1, kCola);
        const QStringList before = snapshot();
        const GoodsResult r = goods->remove(*admin, QStringLiteral(" S00001 "));
        QCOMPARE(r.status, Status::InUse);
        QCOMPARE(r.notice.text, QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。"));
        QCOMPARE(r.notice.caption, QStringLiteral("系统警告"));
        QCOMPARE(snapshot(), before);

        db->exec(QStringLiteral("DELETE FROM %1").arg(table.chopped(2)));
        QVERIFY(goods->remove(*admin, kCola).ok());
        QVERIFY(!goods->codeExists(kCola));
        QVERIFY(goods->codeExists(kSprite));
        QCOMPARE(goods->remove(*admin, kCola).status, Status::NotFound);
    }

    // The new code reaches every line naming the article, in every line table; other lines and articles
    // stay; the rest of the article's row goes along.
    void codeChangeMovesEveryLine() {
        int sh = 0;
        for (const QString& t : GoodsService::kLineTables) {
            addLine(t, t + QStringLiteral("-1"), ++sh, kCola);
            addLine(t, t + QStringLiteral("-1"), ++sh, kSprite);
        }
        addLine(QStringLiteral("SXCH_2"), QStringLiteral("SX-2"), 1, kCola);

        const GoodsResult r = goods->changeCode(*admin, kCola, QStringLiteral("  C-100 "));
        QVERIFY2(r.ok(), qPrintable(r.notice.text));
        QCOMPARE(r.code, QStringLiteral("C-100"));
        QCOMPARE(r.notice.text, QStringLiteral("编码更新成功。将关闭该窗口"));
        QCOMPARE(linesNaming(kCola), 0);
        QCOMPARE(linesNaming(QStringLiteral("C-100")), 8);
        QCOMPARE(linesNaming(kSprite), 7);
        QVERIFY(!goods->codeExists(kCola));
        const std::optional<GoodsRecord> moved = goods->load(QStringLiteral("C-100"));
        QVERIFY(moved);
        QCOMPARE(moved->SpSn, QStringLiteral("6901"));
    }

    // Refusals and failures of the code change leave every table as it was: a code that exists (also
    // the article's own), a blank code, and a database failure at the very last statement, after every
    // line has been moved.
    void codeChangeRefusalsAndFailuresChangeNothing() {
        addLine(QStringLiteral("CKJH_2"), QStringLiteral("JH-1"), 1, kCola);
        addLine(QStringLiteral("KCPD_2"), QStringLiteral("PD-1"), 1, kCola);
        addLine(QStringLiteral("SPRK_2"), QStringLiteral("RK-1"), 1, kCola);
        const QStringList before = snapshot();

        GoodsResult r = goods->changeCode(*admin, kCola, kSprite);
        QCOMPARE(r.status, Status::CodeTaken);
        QCOMPARE(r.notice.text, QStringLiteral("系统已存在该编码，请输入另一个。"));
        QCOMPARE(r.notice.box, Notice::Box::Warning);
        QCOMPARE(goods->changeCode(*admin, kCola, kCola).status, Status::CodeTaken);
        QCOMPARE(goods->changeCode(*admin, kCola, QStringLiteral("   ")).status, Status::Nothing);
        QCOMPARE(goods->changeCode(*admin, QStringLiteral("NONE"), QStringLiteral("N2")).status,
                 Status::NotFound);
        QCOMPARE(snapshot(), before);

        // The goods row refuses its new code only when it is written, after all lines.
        if (db->type() == DbType::SQLite) {
            db->exec(
                QStringLiteral("CREATE TRIGGER zv_refuse BEFORE UPDATE ON ZlSpInfo WHEN NEW.SpCode <> "
                               "OLD.SpCode BEGIN SELECT RAISE(ABORT, 'refused by test'); END"));
        } else {
            db->exec(
                QStringLiteral("CREATE FUNCTION zv_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION 'refused by test'; END $$"));
            db->exec(
                QStringLiteral("CREATE TRIGGER zv_refuse BEFORE UPDATE ON ZlSpInfo FOR EACH ROW WHEN "
                               "(NEW.SpCode <> OLD.SpCode) EXECUTE FUNCTION zv_refuse()"));
        }
        r = goods->changeCode(*admin, kCola, QStringLiteral("C-200"));
        db->exec(db->type() == DbType::SQLite ? QStringLiteral("DROP TRIGGER zv_refuse")
                                              : QStringLiteral("DROP TRIGGER zv_refuse ON ZlSpInfo"));
        QCOMPARE(r.status, Status::Failed);
        QVERIFY2(
            r.notice.text.startsWith(QStringLiteral("错误：")) && r.notice.text.contains("refused by test"),
            qPrintable(r.notice.text));
        QCOMPARE(r.notice.caption, QStringLiteral("友情提示"));
        QCOMPARE(snapshot(), before);
        QVERIFY(!db->inTransaction());
    }

    // The button's whole exchange: ask for a code, refuse one that exists without asking further, ask
    // before changing, then say it is done.
    void codeChangeDialogue() {
        const QString question = QStringLiteral(
            "Q:将对所有与该资料相关的信息更新，如果使用的是网络版，请其它客户端停止软件的操作\r\n点击“是” "
            "开始执行更新,点击”否“ 取消操作。");
        const QString ask = QStringLiteral("B:请输入一个新的编码");
        addLine(QStringLiteral("SXTH_2"), QStringLiteral("ST-1"), 1, kCola);

        prompter.inputs = {QStringLiteral(" ")};
        QCOMPARE(goods->askAndChangeCode(*admin, kCola, prompter).status, Status::Nothing);
        QCOMPARE(said(prompter), QStringList{ask});

        prompter.clear();
        prompter.inputs = {kSprite};
        QCOMPARE(goods->askAndChangeCode(*admin, kCola, prompter).status, Status::CodeTaken);
        QCOMPARE(said(prompter), (QStringList{ask, QStringLiteral("W:系统已存在该编码，请输入另一个。")}));

        prompter.clear();
        prompter.inputs = {QStringLiteral("C-1")};
        prompter.yesNo = {false};
        QCOMPARE(goods->askAndChangeCode(*admin, kCola, prompter).status, Status::Nothing);
        QCOMPARE(said(prompter), (QStringList{ask, question}));
        QVERIFY(goods->codeExists(kCola));

        prompter.clear();
        prompter.inputs = {QStringLiteral("C-1")};
        prompter.yesNo = {true};
        const GoodsResult r = goods->askAndChangeCode(*admin, kCola, prompter);
        QVERIFY(r.ok());
        QCOMPARE(r.code, QStringLiteral("C-1"));
        QCOMPARE(said(prompter),
                 (QStringList{ask, question, QStringLiteral("I:编码更新成功。将关闭该窗口")}));
        QCOMPARE(linesNaming(QStringLiteral("C-1")), 1);
    }

    // Each write checks the operator's right itself, whoever calls; a withheld right writes nothing.
    void rightsAreCheckedByTheService_data() {
        QTest::addColumn<QString>("withheld");
        QTest::addColumn<QString>("refused");  // the actions refused, of: insert update remove change
        QTest::newRow("btn1") << "btn1"
                              << "change";
        QTest::newRow("btnMod") << "btnMod"
                                << "update change";
        QTest::newRow("btnAdd") << "btnAdd"
                                << "insert";
        QTest::newRow("btnDel") << "btnDel"
                                << "remove";
    }

    void rightsAreCheckedByTheService() {
        QFETCH(QString, withheld);
        QFETCH(QString, refused);
        const QString code = QStringLiteral("op") + withheld;
        addOperator(*db, code, {withheld});
        const std::optional<Operator> op = Operator::load(*db, code);
        QVERIFY(op);
        const QStringList before = snapshot();

        const QList<std::pair<QString, std::function<GoodsResult()>>> actions = {
            {"insert",
             [&] { return goods->insert(*op, record(QStringLiteral("N1"), QStringLiteral("新")), false); }},
            {"update", [&] { return goods->update(*op, record(kSprite, QStringLiteral("改"))); }},
            {"remove", [&] { return goods->remove(*op, kStopped); }},
            {"change", [&] { return goods->changeCode(*op, kCola, QStringLiteral("C-9")); }},
        };
        for (const auto& [name, run] : actions) {
            if (!refused.split(u' ').contains(name)) continue;
            const GoodsResult r = run();
            QVERIFY2(r.status == Status::RightWithheld, qPrintable(name));
            QCOMPARE(r.notice.text, QStringLiteral("对不起，您没有执行此操作的权限，请与管理员联系。"));
        }
        QCOMPARE(snapshot(), before);
        if (withheld == QLatin1String("btn1")) {
            // The button's exchange stops at once: no code is asked for.
            QCOMPARE(goods->askAndChangeCode(*op, kCola, prompter).status, Status::RightWithheld);
            QCOMPARE(prompter.unanswered, 0);
            QCOMPARE(said(prompter),
                     QStringList{QStringLiteral("W:对不起，您没有执行此操作的权限，请与管理员联系。")});
            // What the operator may still do, he can.
            QVERIFY(goods->update(*op, record(kSprite, QStringLiteral("改"))).ok());
        }
    }

    // The class as the dialog shows it, and its number read back from that text.
    void classTexts() {
        QCOMPARE(goods->GetClass(12), QStringLiteral("12)饮料"));
        QCOMPARE(goods->GetClass(13), QString());
        QCOMPARE(classNumberOf(QStringLiteral("12)饮料")).value_or(-1), 12);
        QCOMPARE(classNumberOf(QStringLiteral(" 7 )a)b")).value_or(-1), 7);
        for (const QString& notAClass : {QStringLiteral("饮料"), QStringLiteral("x)饮料"), QString()})
            QVERIFY2(!classNumberOf(notAClass), qPrintable(notAClass));
        QVERIFY(moneyInput(QStringLiteral(" ")) == std::optional<Money>(Money()));
        QVERIFY(moneyInput(QStringLiteral("1.5")) == Money::parse(u"1.5"));
        QVERIFY(!moneyInput(QStringLiteral("1.2.3")));
    }
};

QTEST_GUILESS_MAIN(TestGoods)
#include "tst_goods_db.moc"
