/*
 * Implements the partner service over ZlCustom: the dialog's pre-save checks, insert, update,
 * delete, and a code change that carries the code into every table naming the partner. Each write
 * first checks the operator's right under kModule. It then works inside a try block that turns a
 * thrown Error into a Failed result, with the error's message appended to the notice. Small
 * helpers build the common refusal results. writtenValues gives insert and update one value list
 * in kTable's column order, so the two writes store the same columns the same way.
 * askAndChangeCode runs the prompts and then hands the actual writes to changeCode.
 */
#include "masterdata/Partners.h"

#include "masterdata/ListPage.h"
#include "masterdata/RecordStore.h"
#include "schema/Numbering.h"
#include "services/ControlNames.h"

#include <QDateTime>
#include <QSqlQuery>

namespace zv::masterdata {

// The rights module every write passes to op.may together with the button it needs.
const QString PartnerService::kModule = QStringLiteral("mmCustom");
// Prefix of drawn codes, handed both to kTable for insertRecord and to nextAutoCode.
const QString PartnerService::kCodePrefix = QStringLiteral("K");
// Bill headers whose UnitCode changeCode rewrites and then announces, one table after another in
// this order.
const QStringList PartnerService::kBillTables = {
    QStringLiteral("CKJH"), QStringLiteral("CKTH"), QStringLiteral("SXCH"),
    QStringLiteral("SXTH"), QStringLiteral("JHFK"), QStringLiteral("SXSK"),
};

namespace {

using Status = PartnerResult::Status;

// Carries the trimmed code back so the caller knows which partner the refusal concerns; no input
// gets the focus.
PartnerResult withheld(const QString& code) {
    return {Status::RightWithheld, code, Notice::warning(partnerText::kRightWithheld), PartnerInput::None};
}

// Used when the partner's row is not there to update, delete or recode.
PartnerResult gone(const QString& code) {
    return {Status::NotFound, code, Notice::warning(partnerText::kGone), PartnerInput::None};
}

// kSaveFailed is only a prefix, so the database message becomes the body of the warning.
PartnerResult saveFailed(const QString& code, const Error& e) {
    return {Status::Failed, code, Notice::warning(partnerText::kSaveFailed + e.message()),
            PartnerInput::None};
}

// A warning result that names the input the dialog should focus.
PartnerResult badInput(const QString& code, const QString& text, PartnerInput focus) {
    return {Status::BadInput, code, Notice::warning(text), focus};
}

// The discount as stored: blank reads as 1.
std::optional<Money> discountOf(const QString& text) {
    // Only the emptiness test trims here; the parse below trims too, so " 0.9 " parses as "0.9".
    if (text.trimmed().isEmpty()) return Money::parse(QStringLiteral("1"));
    // An unparsable text yields nullopt, which checkInput, insert and update each turn into a
    // Discount refusal.
    return Money::parse(text.trimmed());
}

// The columns an insert and an update both write, in the order of writtenValues().
const RecordTable kTable{
    QStringLiteral("ZlCustom"), QStringLiteral("CusCode"),
    QStringLiteral(
        "CusName, CusMan, CusPhone, CusAddr, CusFax, CusEmail, CusUrl, CusBank, CusAccNo, CusTaxNo, CusNote, "
        "CusState, LastModDate, CusPrice, OperMan, IMCode, CusType"),
    PartnerService::kCodePrefix};

// Free texts are trimmed. IMCode goes through sqlv::code20, and CusType is written exactly as
// given. now fills LastModDate and OperMan is the operator's trimmed name.
QVariantList writtenValues(const PartnerRecord& r, Money discount, const Operator& op, const QVariant& now) {
    return {sqlv::text(r.CusName.trimmed()),
            sqlv::text(r.CusMan.trimmed()),
            sqlv::text(r.CusPhone.trimmed()),
            sqlv::text(r.CusAddr.trimmed()),
            sqlv::text(r.CusFax.trimmed()),
            sqlv::text(r.CusEmail.trimmed()),
            sqlv::text(r.CusUrl.trimmed()),
            sqlv::text(r.CusBank.trimmed()),
            sqlv::text(r.CusAccNo.trimmed()),
            sqlv::text(r.CusTaxNo.trimmed()),
            sqlv::text(r.CusNote.trimmed()),
            sqlv::text(r.CusState.trimmed()),
            now,
            sqlv::money(discount),
            sqlv::text(op.name.trimmed()),
            sqlv::code20(r.IMCode),
            sqlv::text(r.CusType)};
}

}  // namespace

// Each refusal shows its warning through the prompter at once and reports the input to focus;
// select asks the dialog to select that input's text.
PartnerCheck PartnerService::checkInput(PartnerRecord& r, PartnerMode mode, bool autoCode, Prompter& p) {
    const auto refuse = [&p](const QString& text, PartnerInput focus, bool select = false) {
        p.ShowWarning(text, kCaptionWarning);
        return PartnerCheck{false, focus, select};
    };
    if (r.CusCode.trimmed().isEmpty()) return refuse(partnerText::kBlankCode, PartnerInput::Code);
    if (codeHasParen(r.CusCode)) return refuse(kCodeWithParen, PartnerInput::Code, true);
    if (r.CusName.trimmed().isEmpty()) return refuse(partnerText::kBlankName, PartnerInput::Name);
    if (r.CusState.trimmed().isEmpty()) return refuse(partnerText::kBlankState, PartnerInput::State);
    // Writing "1" back into r before the number check means the dialog saves the same discount it
    // was checked with.
    if (r.CusPrice.trimmed().isEmpty()) r.CusPrice = QStringLiteral("1");
    if (!discountOf(r.CusPrice)) return refuse(partnerText::kBadDiscount, PartnerInput::Discount, true);
    // Only a typed code in add mode is looked up here; with autoCode the code is left to insert.
    if (mode == PartnerMode::Add && !autoCode && codeExists(r.CusCode))
        return refuse(partnerText::kCodeExists, PartnerInput::Code, true);
    // Saving a stopped partner needs a yes. A no fails the check with no warning and no focus.
    if (r.CusState.trimmed() == partnerText::kStateStopped &&
        !p.AskYesNo(partnerText::kStopQuestion, kCaptionQuestion))
        return {false, PartnerInput::None, false};
    // A default PartnerCheck has ok true.
    return {};
}

// Repeats the code and discount checks on the service side. With autoCode neither a blank nor a
// parenthesised typed code is refused.
PartnerResult PartnerService::insert(const Operator& op, const PartnerRecord& r, bool autoCode) {
    const QString typed = r.CusCode.trimmed();
    if (!op.may(kModule, controls::btnAdd)) return withheld(typed);
    if (!autoCode && typed.isEmpty()) return badInput(typed, partnerText::kBlankCode, PartnerInput::Code);
    if (!autoCode && codeHasParen(typed)) return badInput(typed, kCodeWithParen, PartnerInput::Code);
    const std::optional<Money> discount = discountOf(r.CusPrice);
    if (!discount) return badInput(typed, partnerText::kBadDiscount, PartnerInput::Discount);

    // Taken once, so a new row's InputDate and LastModDate are the same instant.
    const QVariant now = sqlv::dateTime(QDateTime::currentDateTime());
    try {
        // Besides the shared columns the insert sets InputDate and both advance balances to zero.
        // A nullopt return means the code was taken; otherwise it is the code the row went in
        // under.
        const std::optional<QString> stored =
            insertRecord(db_, kTable, typed, autoCode, writtenValues(r, *discount, op, now),
                         {QStringLiteral("InputDate"), QStringLiteral("YsMoney"), QStringLiteral("YfMoney")},
                         {now, sqlv::money(Money()), sqlv::money(Money())},
                         QStringLiteral("往来单位编码已被其它往来单位占用，保存失败，请重试。"));
        // A taken code refuses the save and points the focus at the code input.
        if (!stored)
            return PartnerResult{Status::CodeTaken, typed, Notice::warning(partnerText::kCodeExists),
                                 PartnerInput::Code};
        // Done reports the code stored, which may differ from the typed one.
        return PartnerResult{Status::Done, *stored, {}, PartnerInput::None};
    } catch (const Error& e) {
        return saveFailed(typed, e);
    }
}

// Rewrites only the shared columns; no blank-code or name check is made here.
PartnerResult PartnerService::update(const Operator& op, const PartnerRecord& r) {
    const QString code = r.CusCode.trimmed();
    if (!op.may(kModule, controls::btnMod)) return withheld(code);
    const std::optional<Money> discount = discountOf(r.CusPrice);
    if (!discount) return badInput(code, partnerText::kBadDiscount, PartnerInput::Discount);
    try {
        // A false return from updateRecord is reported as the partner being gone.
        if (!updateRecord(db_, kTable, code,
                          writtenValues(r, *discount, op, sqlv::dateTime(QDateTime::currentDateTime()))))
            return gone(code);
    } catch (const Error& e) {
        return saveFailed(code, e);
    }
    return {Status::Done, code, {}, PartnerInput::None};
}

// Advance balances left on the partner would vanish with it from every report.
bool PartnerService::holdsAdvances(const QString& code) {
    // A nonzero balance on either side counts; a code with no row yields false.
    return db_.exists(
        QStringLiteral("SELECT 1 FROM ZlCustom WHERE CusCode = ? AND (YsMoney <> 0 OR YfMoney <> 0)"),
        {code});
}

// The code is trimmed once and used for both the list page's reference check and the advance
// check.
bool PartnerService::inUse(const QString& partnerCode) {
    const QString code = partnerCode.trimmed();
    return recordInUse(db_, partnerListPage(), code) || holdsAdvances(code);
}

PartnerResult PartnerService::remove(const Operator& op, const QString& partnerCode) {
    const QString code = partnerCode.trimmed();
    // The right is checked before any transaction is opened.
    if (!op.may(kModule, controls::btnDel)) return withheld(code);
    try {
        // The advance check and the delete share one transaction, and commit is reached only after
        // a row was deleted.
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        if (holdsAdvances(code))
            return {Status::InUse, code, Notice::warning(partnerText::kInUse), PartnerInput::None};
        // op.rights is passed on to deleteListRecord; each of its three outcomes maps to a result,
        // and only Deleted reaches the commit.
        switch (deleteListRecord(db_, partnerListPage(), code, op.rights)) {
            case DeleteResult::InUse:
                return {Status::InUse, code, Notice::warning(partnerText::kInUse), PartnerInput::None};
            case DeleteResult::Missing:
                return gone(code);
            case DeleteResult::Deleted:
                break;
        }
        t.commit();
    } catch (const Error& e) {
        // Unlike the other failures this one is shown as an error box.
        return {Status::Failed, code, Notice::error(partnerText::kDeleteFailed + e.message()),
                PartnerInput::None};
    }
    return {Status::Done, code, {}, PartnerInput::None};
}

PartnerResult PartnerService::changeCode(const Operator& op, const QString& oldCode, const QString& newCode) {
    const QString from = oldCode.trimmed();
    const QString to = newCode.trimmed();
    // A code change needs both btnMod and btn1 on the module.
    if (!op.may(kModule, controls::btnMod) || !op.may(kModule, controls::btn1)) return withheld(from);
    // An empty new code is Nothing with no notice, so nothing is shown and nothing written.
    if (to.isEmpty()) return {Status::Nothing, from, {}, PartnerInput::None};
    if (codeHasParen(to)) return badInput(from, kCodeWithParen, PartnerInput::None);
    try {
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        // Hold the partner's row first, so that no other workstation changes or deletes it meanwhile.
        if (db_.execAffected(QStringLiteral("UPDATE ZlCustom SET CusCode = CusCode WHERE CusCode = ?"),
                             {from}) != 1)
            return gone(from);
        // Looked up after the row is held and before any UPDATE runs, so a taken code leaves every
        // table untouched.
        if (codeExists(to))
            return {Status::CodeTaken, from, Notice::warning(partnerText::kCodeTaken), PartnerInput::None};
        // Referencing tables are rewritten before the partner's own row: bill headers and
        // ZlInitMoney by UnitCode, YSYFMoney by CusCode.
        for (const QString& table : kBillTables)
            db_.exec(QStringLiteral("UPDATE %1 SET UnitCode = ? WHERE UnitCode = ?").arg(table), {to, from});
        db_.exec(QStringLiteral("UPDATE YSYFMoney SET CusCode = ? WHERE CusCode = ?"), {to, from});
        db_.exec(QStringLiteral("UPDATE ZlInitMoney SET UnitCode = ? WHERE UnitCode = ?"), {to, from});
        // A count other than one returns gone before commit.
        if (db_.execAffected(QStringLiteral("UPDATE ZlCustom SET CusCode = ? WHERE CusCode = ?"),
                             {to, from}) != 1)
            return gone(from);
        // The bills, advances and opening balances naming the partner changed with it.
        for (const QString& table : kBillTables) db_.announce(table);
        // Each rewritten table is announced; ZlCustom is announced with the new code.
        db_.announce(QStringLiteral("YSYFMoney"));
        db_.announce(QStringLiteral("ZlInitMoney"));
        db_.announce(QStringLiteral("ZlCustom"), to);
        t.commit();
    } catch (const Error& e) {
        // A failed change is shown in an info box, with kCodeChangeFailed as the prefix of the
        // error text.
        return {Status::Failed, from,
                Notice{Notice::Box::Info, partnerText::kCodeChangeFailed + e.message(), kCaptionInfo},
                PartnerInput::None};
    }
    // Done carries the new code, so the caller can follow the partner under it.
    return {Status::Done, to, Notice::info(partnerText::kCodeChangeDone), PartnerInput::None};
}

PartnerResult PartnerService::askAndChangeCode(const Operator& op, const QString& oldCode, Prompter& p) {
    const QString from = oldCode.trimmed();
    // shown displays a result's notice through the prompter and passes the result on; the Nothing
    // returns bypass it because they carry no notice.
    const auto shown = [&p](PartnerResult r) {
        r.notice.show(p);
        return r;
    };
    if (!op.may(kModule, controls::btnMod) || !op.may(kModule, controls::btn1)) return shown(withheld(from));
    const std::optional<QString> answer =
        p.InputBox(QStringLiteral("编码修改"), QStringLiteral("请输入一个新的编码"), {});
    // A cancelled prompt gives nullopt and reads as an empty code, which ends as Nothing.
    const QString to = answer.value_or(QString()).trimmed();
    if (to.isEmpty()) return {Status::Nothing, from, {}, PartnerInput::None};
    if (codeHasParen(to)) return shown(badInput(from, kCodeWithParen, PartnerInput::None));
    try {
        // Checked before the confirmation so the operator is not asked to go on with a code that
        // will be refused; changeCode checks it again inside its transaction.
        if (codeExists(to))
            return shown(
                {Status::CodeTaken, from, Notice::warning(partnerText::kCodeTaken), PartnerInput::None});
    } catch (const Error& e) {
        return shown({Status::Failed, from,
                      Notice{Notice::Box::Info, partnerText::kCodeChangeFailed + e.message(), kCaptionInfo},
                      PartnerInput::None});
    }
    if (!p.AskYesNo(QStringLiteral(
                        "将对所有与该资料相关的信息更新，如果使用的是网络版，请其它客户端停止软件的操作\r\n"
                        "点击“是” 开始执行更新,点击”否“ 取消操作。"),
                    kCaptionQuestion))
        return {Status::Nothing, from, {}, PartnerInput::None};
    // changeCode repeats the rights, blank and parenthesis checks before writing, and its notice
    // is shown here.
    return shown(changeCode(op, from, to));
}

std::optional<PartnerRecord> PartnerService::load(const QString& code) {
    // The SELECT order must match the reads below: 14 text columns at indexes 0 to 13, CusPrice at
    // 14, IMCode at 15.
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT CusCode, CusName, CusMan, CusPhone, CusAddr, CusFax, CusEmail, "
                                "CusUrl, CusBank, CusAccNo, CusTaxNo, CusNote, CusState, CusType, "
                                "CusPrice, IMCode FROM ZlCustom WHERE CusCode = ?"),
                 {code.trimmed()});
    // An unknown code yields nullopt.
    if (!q.next()) return std::nullopt;
    PartnerRecord r;
    QString* const texts[] = {&r.CusCode,  &r.CusName,  &r.CusMan,   &r.CusPhone, &r.CusAddr,
                              &r.CusFax,   &r.CusEmail, &r.CusUrl,   &r.CusBank,  &r.CusAccNo,
                              &r.CusTaxNo, &r.CusNote,  &r.CusState, &r.CusType};
    int i = 0;
    for (QString* t : texts) *t = q.value(i++).toString();
    // The discount is read as money and turned back into text, so the dialog edits the stored
    // value in Money's text form.
    r.CusPrice = sqlv::toMoney(q.value(i++)).toString();
    r.IMCode = q.value(i).toString();
    return r;
}

bool PartnerService::codeExists(const QString& code) {
    // The code is trimmed before the lookup, as it is in every write.
    return db_.exists(QStringLiteral("SELECT 1 FROM ZlCustom WHERE CusCode = ?"), {code.trimmed()});
}

QString PartnerService::nextCode() {
    // Draws the next "K" code from ZlCustom.CusCode.
    return nextAutoCode(db_, QStringLiteral("ZlCustom"), QStringLiteral("CusCode"), kCodePrefix);
}

}  // namespace zv::masterdata
