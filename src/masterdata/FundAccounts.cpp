/*
 * Implements the fund-account service on table ZlBank and builds the account list page. A dialog
 * first runs checkInput, then insert or update. Each write checks the operator's right before its
 * inputs, binds the values writtenValues lays out, runs one statement, announces the changed row
 * and turns the outcome into a RecordResult instead of throwing. Delete goes through
 * deleteListRecord with the page definition, whose in-use checks come from kUsingTables, so the
 * page and the service refuse the same deletes. The page is built once and shared by every caller.
 */
#include "masterdata/FundAccounts.h"

#include "services/ControlNames.h"

#include <QDateTime>
#include <QSqlQuery>

namespace zv::masterdata {

// The rights module every write checks; the page definition carries the same name.
const QString FundAccountService::kModule = QStringLiteral("mmBank");
const QStringList FundAccountService::kUsingTables = {
    QStringLiteral("SRDJ"), QStringLiteral("ZCDJ"),      QStringLiteral("JHFK"),
    QStringLiteral("SXSK"), QStringLiteral("YSYFMoney"),
};

namespace {

using Status = RecordResult::Status;

// The defaults make a visible text column. The brace initializer takes hidden before format, so
// the arguments are placed in that order.
ListColumn col(const char* field, const QString& title, FieldKind kind = FieldKind::Text,
               NumberFormat format = NumberFormat::None, bool hidden = false) {
    return ListColumn{QString::fromLatin1(field), title, kind, hidden, format};
}

ListPageDef makeBankPage() {
    using K = FieldKind;
    using F = NumberFormat;
    ListPageDef d;
    d.formName = QStringLiteral("frmZlBank");
    d.caption = bankText::kCaption;
    d.module = FundAccountService::kModule;
    d.table = QStringLiteral("ZlBank");
    d.from = QStringLiteral("ZlBank");
    d.key = QStringLiteral("iID");
    // The key iID is carried as a hidden integer column.
    d.columns = {
        col("iID", QString(), K::Integer, F::None, true),
        col("BankName", QStringLiteral("帐户名称")),
        col("BankCode", QStringLiteral("银行卡号")),
        col("BankAddr", QStringLiteral("开户行地址")),
        col("BankMan", QStringLiteral("开户人")),
        col("BankMoney", QStringLiteral("帐户余额"), K::Money, F::Money, true),
        col("BankInitMoney", QStringLiteral("初始余额"), K::Money, F::Money),
        col("BankNote", QStringLiteral("帐户备注")),
        col("OperMan", QStringLiteral("操作员")),
        col("InputDate", QStringLiteral("录入时间"), K::DateTime),
        col("LastDate", QStringLiteral("最后修改时间"), K::DateTime),
    };
    // The balance column shows what the account holds: the movements of audited bills on top of the
    // opening balance.
    d.selectList = QStringLiteral(
        "iID, BankName, BankCode, BankAddr, BankMan, BankMoney + BankInitMoney AS BankMoney, BankInitMoney, "
        "BankNote, OperMan, InputDate, LastDate");
    d.orderBy = QStringLiteral("iID");
    // Each using table is checked on its BankID column; an account named in any of them makes
    // deleteListRecord report InUse.
    for (const QString& table : FundAccountService::kUsingTables)
        d.inUse << InUseCheck{table, QStringLiteral("BankID")};
    d.dialogForm = QStringLiteral("frmEditBank");
    d.noRecordText = bankText::kNoRecord;
    d.inUseText = bankText::kInUse;
    d.deleteQuestion = bankText::kDeleteQuestion;
    return d;
}

// The refusal every write returns when the operator lacks the right: a warning, no input to focus,
// and the id it was given (0 for an insert).
RecordResult withheld(qint64 id) {
    return {Status::RightWithheld, id, Notice::warning(recordText::kRightWithheld), RecordInput::None};
}

// A database error on insert or update: the warning is the shared prefix followed by the error's
// own message.
RecordResult saveFailed(qint64 id, const Error& e) {
    return {Status::Failed, id, Notice::warning(recordText::kSaveFailed + e.message()), RecordInput::None};
}

// Eight values in the column order both statements share: name, number, holder, address, opening
// balance, note, operator, time. Insert appends the time again for InputDate, and update appends
// iID for its WHERE, so each statement binds nine placeholders.
QVariantList writtenValues(const FundAccount& r, const Operator& op, const QVariant& now) {
    return {sqlv::text(r.BankName.trimmed()),
            sqlv::text(r.BankCode.trimmed()),
            sqlv::text(r.BankMan),
            sqlv::text(r.BankAddr),
            sqlv::money(r.BankInitMoney),
            sqlv::text(r.BankNote),
            sqlv::text(op.name.trimmed()),
            now};
}

}  // namespace

RecordCheck FundAccountService::checkInput(const FundAccount& r, bool adding, Prompter& p) {
    // Each refusal shows its warning and stops at the first failing input. The select flag asks
    // the dialog to select the input's text; only a taken number sets it.
    const auto refuse = [&p](const QString& text, RecordInput focus, bool select = false) {
        p.ShowWarning(text, kCaptionWarning);
        return RecordCheck{false, focus, select};
    };
    if (r.BankName.trimmed().isEmpty()) return refuse(bankText::kNameBlank, RecordInput::Name);
    if (r.BankCode.trimmed().isEmpty()) return refuse(bankText::kCodeBlank, RecordInput::Code);
    // codeExists trims, so a typed " 123 " collides with a stored "123".
    if (adding && codeExists(r.BankCode)) return refuse(bankText::kCodeTaken, RecordInput::Code, true);
    return {};
}

RecordResult FundAccountService::insert(const Operator& op, const FundAccount& r) {
    // The right is checked before the inputs, so an operator without it gets RightWithheld even
    // for blank inputs. The blank checks repeat the dialog's, so a caller that skipped checkInput
    // still cannot store a blank name or number.
    if (!op.may(kModule, controls::btnAdd)) return withheld(0);
    if (r.BankName.trimmed().isEmpty())
        return {Status::Blank, 0, Notice::warning(bankText::kNameBlank), RecordInput::Name};
    if (r.BankCode.trimmed().isEmpty())
        return {Status::Blank, 0, Notice::warning(bankText::kCodeBlank), RecordInput::Code};
    // One timestamp serves both LastDate and InputDate, so a new account's two dates are equal.
    const QVariant now = sqlv::dateTime(QDateTime::currentDateTime());
    QVariantList binds = writtenValues(r, op, now);
    binds << now;
    try {
        // The duplicate check and the insert run in one transaction, opened with the Savepoint
        // flag.
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        // Another workstation may have added the number since the dialog's check.
        if (codeExists(r.BankCode))
            return {Status::Taken, 0, Notice::warning(bankText::kCodeTaken), RecordInput::Code};
        // Dialect::returning appends the clause that hands back the new iID, which
        // insertReturningId yields as the result's id.
        const qint64 id = db_.insertReturningId(
            QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMan, BankAddr, BankInitMoney, "
                           "BankNote, OperMan, LastDate, InputDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)") +
                Dialect::returning(QStringLiteral("iID")),
            binds);
        // The change is announced under the table's name and the new number before the commit.
        db_.announce(QStringLiteral("ZlBank"), QString::number(id));
        t.commit();
        return {Status::Done, id, {}, RecordInput::None};
    } catch (const Error& e) {
        // Id 0 is returned because no row was stored.
        return saveFailed(0, e);
    }
}

RecordResult FundAccountService::update(const Operator& op, const FundAccount& r) {
    if (!op.may(kModule, controls::btnMod)) return withheld(r.iID);
    if (r.BankName.trimmed().isEmpty())
        return {Status::Blank, r.iID, Notice::warning(bankText::kNameBlank), RecordInput::Name};
    if (r.BankCode.trimmed().isEmpty())
        return {Status::Blank, r.iID, Notice::warning(bankText::kCodeBlank), RecordInput::Code};
    QVariantList binds = writtenValues(r, op, sqlv::dateTime(QDateTime::currentDateTime()));
    binds << r.iID;
    try {
        // An affected count other than 1 means no row has that iID any more, reported as NotFound
        // with bankText::kGone.
        if (db_.execAffected(QStringLiteral("UPDATE ZlBank SET BankName = ?, BankCode = ?, BankMan = ?, "
                                            "BankAddr = ?, BankInitMoney = ?, BankNote = ?, OperMan = ?, "
                                            "LastDate = ? WHERE iID = ?"),
                             binds) != 1)
            return {Status::NotFound, r.iID, Notice::warning(bankText::kGone), RecordInput::None};
        db_.announce(QStringLiteral("ZlBank"), QString::number(r.iID));
    } catch (const Error& e) {
        return saveFailed(r.iID, e);
    }
    return {Status::Done, r.iID, {}, RecordInput::None};
}

RecordResult FundAccountService::remove(const Operator& op, qint64 id) {
    if (!op.may(kModule, controls::btnDel)) return withheld(id);
    try {
        // deleteListRecord works from the page's key and in-use tables. The id goes along as text,
        // together with the operator's rights.
        switch (deleteListRecord(db_, fundAccountListPage(), QString::number(id), op.rights)) {
            case DeleteResult::InUse:
                return {Status::InUse, id, Notice::warning(bankText::kInUse), RecordInput::None};
            case DeleteResult::Missing:
                return {Status::NotFound, id, Notice::warning(bankText::kGone), RecordInput::None};
            case DeleteResult::Deleted:
                break;
        }
    } catch (const Error& e) {
        // Unlike a failed save, a failed delete carries an error notice, with the delete prefix
        // before the database message.
        return {Status::Failed, id, Notice::error(recordText::kDeleteFailed + e.message()),
                RecordInput::None};
    }
    return {Status::Done, id, {}, RecordInput::None};
}

std::optional<FundAccount> FundAccountService::load(qint64 id) {
    QSqlQuery q = db_.exec(QStringLiteral("SELECT iID, BankName, BankCode, BankMan, BankAddr, BankInitMoney, "
                                          "BankNote, BankMoney FROM ZlBank WHERE iID = ?"),
                           {id});
    // Returns nullopt when no row has that number. BankMoney is read as well, and balance() adds
    // it to the opening balance; no write here sets it.
    if (!q.next()) return std::nullopt;
    FundAccount r;
    r.iID = q.value(0).toLongLong();
    r.BankName = q.value(1).toString();
    r.BankCode = q.value(2).toString();
    r.BankMan = q.value(3).toString();
    r.BankAddr = q.value(4).toString();
    r.BankInitMoney = sqlv::toMoney(q.value(5));
    r.BankNote = q.value(6).toString();
    r.BankMoney = sqlv::toMoney(q.value(7));
    return r;
}

bool FundAccountService::codeExists(const QString& bankCode) {
    // Compares the trimmed number, the form that insert stores. Dialect::limit(1) stops the lookup
    // at the first match.
    return db_.exists(QStringLiteral("SELECT 1 FROM ZlBank WHERE BankCode = ?") + Dialect::limit(1),
                      {bankCode.trimmed()});
}

const ListPageDef& fundAccountListPage() {
    // Built on the first call and kept for the program's life; C++ runs that first initialisation
    // once, even across threads.
    static const ListPageDef page = makeBankPage();
    return page;
}

// Blank or all-space text gives a zero Money. Any other text is left to Money::parse, which yields
// nullopt for text that is not a number.
std::optional<Money> amountInput(const QString& text) {
    if (text.trimmed().isEmpty()) return Money();
    return Money::parse(text);
}

}  // namespace zv::masterdata
