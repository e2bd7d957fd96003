/*
 * Implements the goods service on table ZlSpInfo: the dialog's checks, insert and update through
 * the shared record helpers, delete through the goods list page, and the code change that rewrites
 * the bill lines. Insert and update share kTable and writtenValues, whose sixteen values must stay
 * in the order of kTable's column list. Every write checks the operator's right first and turns
 * database errors into a GoodsResult with a notice rather than letting them escape.
 * askAndChangeCode wraps changeCode with the prompts and shows whatever the change reports. The
 * free functions parse the dialog's class and money inputs.
 */
#include "masterdata/Goods.h"

#include "masterdata/Codes.h"
#include "masterdata/ListPage.h"
#include "masterdata/RecordStore.h"
#include "schema/Numbering.h"
#include "services/ControlNames.h"

#include <QDateTime>
#include <QSqlQuery>

namespace zv::masterdata {

// The rights module, and the prefix that the automatic codes and kTable share.
const QString GoodsService::kModule = QStringLiteral("mmSpInfo");
const QString GoodsService::kCodePrefix = QStringLiteral("S");
// Every bill-line table whose SpCode changeCode rewrites along with the article.
const QStringList GoodsService::kLineTables = {
    QStringLiteral("CKJH_2"), QStringLiteral("CKTH_2"), QStringLiteral("SXCH_2"), QStringLiteral("SXTH_2"),
    QStringLiteral("SPRK_2"), QStringLiteral("SPCK_2"), QStringLiteral("KCPD_2"),
};

namespace {

using Status = GoodsResult::Status;

// Status, code and notice of a refused write; these helpers leave the focus on no input.
GoodsResult withheld(const QString& code) {
    return {Status::RightWithheld, code, Notice::warning(goodsText::kRightWithheld), GoodsInput::None};
}

GoodsResult gone(const QString& code) {
    return {Status::NotFound, code, Notice::warning(goodsText::kGone), GoodsInput::None};
}

GoodsResult saveFailed(const QString& code, const Error& e) {
    return {Status::Failed, code, Notice::warning(goodsText::kSaveFailed + e.message()), GoodsInput::None};
}

// The values of the columns an insert and an update both write, in the order of kTable.written.
const RecordTable kTable{
    QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"),
    QStringLiteral(
        "SpName, SpPinPai, SpColor, SpKg, SpSn, SpClass, SpDw, SpPrice, SpOutPrice, SpNote, LastModDate, "
        "OperMan, SpState, SpLow, SpHi, IMCode"),
    GoodsService::kCodePrefix};

// Produces sixteen values, one for each column in kTable's list. LastModDate gets the eleventh
// value, now, and SpClass goes in as the plain class number.
QVariantList writtenValues(const GoodsRecord& r, const Operator& op, const QVariant& now) {
    // Code, name, barcode, brand, size/model and colour are stored without surrounding blanks;
    // the unit, remark and state as chosen or typed.
    return {sqlv::text(r.SpName.trimmed()),
            sqlv::text(r.SpPinPai.trimmed()),
            sqlv::text(r.SpColor.trimmed()),
            sqlv::text(r.SpKg.trimmed()),
            sqlv::text(r.SpSn.trimmed()),
            r.SpClass,
            sqlv::text(r.SpDw),
            sqlv::money(r.SpPrice),
            sqlv::money(r.SpOutPrice),
            sqlv::text(r.SpNote),
            now,
            sqlv::text(op.name.trimmed()),
            sqlv::text(r.SpState),
            sqlv::money(r.SpLow),
            sqlv::money(r.SpHi),
            sqlv::code20(r.IMCode)};
}

}  // namespace

GoodsCheck GoodsService::checkInput(const GoodsRecord& r, GoodsMode mode, bool autoCode, Prompter& p) {
    const auto refuse = [&p](const QString& text, GoodsInput focus, bool select = false) {
        p.ShowWarning(text, kCaptionWarning);
        return GoodsCheck{false, focus, select};
    };
    // The checks stop at the first refusal, in this order: blank code, a code containing ")",
    // blank name, no class (0 or less), blank state.
    if (r.SpCode.trimmed().isEmpty()) return refuse(QStringLiteral("商品编码不能为空。"), GoodsInput::Code);
    if (codeHasParen(r.SpCode)) return refuse(kCodeWithParen, GoodsInput::Code, true);
    if (r.SpName.trimmed().isEmpty()) return refuse(QStringLiteral("商品名称不能为空。"), GoodsInput::Name);
    if (r.SpClass <= 0)
        return refuse(QStringLiteral("该商品所属类别不能为空，请检查是否添加了商品分类信息。"),
                      GoodsInput::Class);
    if (r.SpState.trimmed().isEmpty()) return refuse(QStringLiteral("使用状态不能为空。"), GoodsInput::State);

    // Only adding checks for duplicates. With automatic coding the shown code is skipped. A
    // barcode that already exists only asks; answering No returns the focus to the barcode with
    // its text selected, and no warning is shown.
    if (mode == GoodsMode::Add) {
        if (!autoCode && codeExists(r.SpCode))
            return refuse(QStringLiteral("注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编号，"
                                         "重新录入。"),
                          GoodsInput::Code, true);
        const QString sn = r.SpSn.trimmed();
        if (!sn.isEmpty() &&
            db_.exists(QStringLiteral("SELECT 1 FROM ZlSpInfo WHERE SpSn = ?") + Dialect::limit(1), {sn}) &&
            !p.AskYesNo(QStringLiteral("条形码已经有重复，是否继续录入？"), kCaptionQuestion))
            return {false, GoodsInput::Barcode, true};
    }
    // This question is asked in both modes whenever the trimmed state reads 停用, including a modify
    // of an article that is already stopped. Answering No cancels the save with no focus.
    if (r.SpState.trimmed() == goodsText::kStateStopped &&
        !p.AskYesNo(
            QStringLiteral("是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？"),
            kCaptionQuestion))
        return {false, GoodsInput::None, false};
    return {};
}

GoodsResult GoodsService::insert(const Operator& op, const GoodsRecord& r, bool autoCode) {
    // The right is checked first; the result carries the trimmed code even when the write is
    // refused.
    if (!op.may(kModule, controls::btnAdd)) return withheld(r.SpCode.trimmed());
    const QString typed = r.SpCode.trimmed();
    // Only a typed code must be non-blank; with autoCode the code is drawn later. A blank typed
    // code is reported as Failed, since GoodsResult has no blank status.
    if (!autoCode && typed.isEmpty())
        return {Status::Failed, typed, Notice::warning(QStringLiteral("商品编码不能为空。")),
                GoodsInput::Code};

    const QVariant now = sqlv::dateTime(QDateTime::currentDateTime());
    try {
        // insertRecord writes kTable's columns plus InputDate (the same now as LastModDate) and
        // SpCount zero. It returns the stored code, or nullopt when the typed code is taken.
        const std::optional<QString> stored = insertRecord(
            db_, kTable, typed, autoCode, writtenValues(r, op, now),
            {QStringLiteral("InputDate"), QStringLiteral("SpCount")}, {now, sqlv::money(Money())},
            QStringLiteral("商品编号已被其它商品占用，保存失败，请重试。"));
        if (!stored)
            return {Status::CodeTaken, typed,
                    Notice::warning(QStringLiteral("注：商品编号具有唯一性，不能重复。系统已存在了相同的"
                                                   "商品资料编号，重新录入。")),
                    GoodsInput::Code};
        // With autoCode the stored code can differ from the typed one and from nextCode's earlier
        // answer, so the caller takes the code from here.
        return GoodsResult{Status::Done, *stored, {}, GoodsInput::None};
    } catch (const Error& e) {
        return saveFailed(typed, e);
    }
}

GoodsResult GoodsService::update(const Operator& op, const GoodsRecord& r) {
    // Unlike insert, update repeats none of the dialog's checks. When updateRecord returns false,
    // no article has the code, and this is reported as gone.
    const QString code = r.SpCode.trimmed();
    if (!op.may(kModule, controls::btnMod)) return withheld(code);
    try {
        if (!updateRecord(db_, kTable, code,
                          writtenValues(r, op, sqlv::dateTime(QDateTime::currentDateTime()))))
            return gone(code);
    } catch (const Error& e) {
        return saveFailed(code, e);
    }
    return {Status::Done, code, {}, GoodsInput::None};
}

GoodsResult GoodsService::remove(const Operator& op, const QString& goodsCode) {
    // The code is trimmed before the right check, so every result carries the trimmed code.
    const QString code = goodsCode.trimmed();
    if (!op.may(kModule, controls::btnDel)) return withheld(code);
    try {
        // The page's own delete: the in-use test and the delete in one transaction.
        switch (deleteListRecord(db_, goodsListPage(), code, op.rights)) {
            case DeleteResult::InUse:
                return {Status::InUse, code, Notice::warning(goodsText::kInUse), GoodsInput::None};
            case DeleteResult::Missing:
                return gone(code);
            case DeleteResult::Deleted:
                break;
        }
    } catch (const Error& e) {
        return {Status::Failed, code, Notice::error(goodsText::kDeleteFailed + e.message()),
                GoodsInput::None};
    }
    return {Status::Done, code, {}, GoodsInput::None};
}

GoodsResult GoodsService::changeCode(const Operator& op, const QString& oldCode, const QString& newCode) {
    const QString from = oldCode.trimmed();
    const QString to = newCode.trimmed();
    // A code change needs both btnMod and btn1.
    if (!op.may(kModule, controls::btnMod) || !op.may(kModule, controls::btn1)) return withheld(from);
    // A blank code gives Nothing with an empty notice. A code containing ")" is refused as
    // CodeTaken with kCodeWithParen before the transaction opens.
    if (to.isEmpty()) return {Status::Nothing, from, {}, GoodsInput::None};
    if (codeHasParen(to)) return {Status::CodeTaken, from, Notice::warning(kCodeWithParen), GoodsInput::None};
    try {
        WriteTransaction t(db_, WriteTransaction::Savepoint);
        // Hold the article's row first, so that no other workstation changes or deletes it meanwhile.
        if (db_.execAffected(QStringLiteral("UPDATE ZlSpInfo SET SpCode = SpCode WHERE SpCode = ?"),
                             {from}) != 1)
            return gone(from);
        // This check runs only after the row is held, so an unchanged code ends here as CodeTaken:
        // from "S0001" to "S0001" codeExists is true. For "S0001" to "S0100" each line table's
        // S0001 lines become S0100; a table with no such lines is fine because the count is not
        // checked.
        if (codeExists(to))
            return {Status::CodeTaken, from, Notice::warning(goodsText::kCodeTaken), GoodsInput::None};
        // Line tables have no foreign key on SpCode, so the order of the updates does not matter; the
        // unique key of ZlSpInfo still refuses a code another workstation stored meanwhile.
        for (const QString& table : kLineTables)
            db_.exec(QStringLiteral("UPDATE %1 SET SpCode = ? WHERE SpCode = ?").arg(table), {to, from});
        // The article's own row moves last; a count other than 1 here also reports the article as
        // gone.
        if (db_.execAffected(QStringLiteral("UPDATE ZlSpInfo SET SpCode = ? WHERE SpCode = ?"), {to, from}) !=
            1)
            return gone(from);
        // The change is announced under the new code, before the commit.
        db_.announce(QStringLiteral("ZlSpInfo"), to);
        t.commit();
    } catch (const Error& e) {
        // Failures come back in an Info box with the code change's error prefix, not as a warning.
        return {Status::Failed, from,
                Notice{Notice::Box::Info, goodsText::kCodeChangeFailed + e.message(), kCaptionInfo},
                GoodsInput::None};
    }
    // Done carries the new code and the kCodeChangeDone notice.
    return {Status::Done, to, Notice::info(goodsText::kCodeChangeDone), GoodsInput::None};
}

GoodsResult GoodsService::askAndChangeCode(const Operator& op, const QString& oldCode, Prompter& p) {
    const QString from = oldCode.trimmed();
    // The rights are checked before any prompt, so an operator without them is never asked for a
    // code; the refusal is shown here.
    if (!op.may(kModule, controls::btnMod) || !op.may(kModule, controls::btn1)) {
        GoodsResult r = withheld(from);
        r.notice.show(p);
        return r;
    }
    const std::optional<QString> answer =
        p.InputBox(goodsText::kCodeChangeTitle, goodsText::kCodeChangePrompt, {});
    // A cancelled prompt (nullopt) and a blank answer both end as Nothing, without a message.
    const QString to = answer.value_or(QString()).trimmed();
    if (to.isEmpty()) return {Status::Nothing, from, {}, GoodsInput::None};
    try {
        // A first check outside any transaction, so the user is told before being asked to
        // confirm; changeCode checks again after holding the row.
        if (codeExists(to)) {
            GoodsResult r{Status::CodeTaken, from, Notice::warning(goodsText::kCodeTaken), GoodsInput::None};
            r.notice.show(p);
            return r;
        }
    } catch (const Error& e) {
        GoodsResult r{Status::Failed, from,
                      Notice{Notice::Box::Info, goodsText::kCodeChangeFailed + e.message(), kCaptionInfo},
                      GoodsInput::None};
        r.notice.show(p);
        return r;
    }
    // Answering No ends as Nothing, with nothing written or shown.
    if (!p.AskYesNo(goodsText::kCodeChangeQuestion, kCaptionQuestion))
        return {Status::Nothing, from, {}, GoodsInput::None};
    // changeCode repeats the right check and the ")" check. Its notice, success included, is shown
    // before returning.
    GoodsResult r = changeCode(op, from, to);
    r.notice.show(p);
    return r;
}

// The code is trimmed before the lookup, and the columns are read by their position in the SELECT.
std::optional<GoodsRecord> GoodsService::load(const QString& code) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT SpCode, SpName, SpSn, SpClass, SpPinPai, SpKg, SpColor, SpDw, "
                                "SpPrice, SpOutPrice, SpLow, SpHi, SpNote, SpState, IMCode "
                                "FROM ZlSpInfo WHERE SpCode = ?"),
                 {code.trimmed()});
    if (!q.next()) return std::nullopt;
    GoodsRecord r;
    r.SpCode = q.value(0).toString();
    r.SpName = q.value(1).toString();
    r.SpSn = q.value(2).toString();
    r.SpClass = q.value(3).toInt();
    r.SpPinPai = q.value(4).toString();
    r.SpKg = q.value(5).toString();
    r.SpColor = q.value(6).toString();
    r.SpDw = q.value(7).toString();
    r.SpPrice = sqlv::toMoney(q.value(8));
    r.SpOutPrice = sqlv::toMoney(q.value(9));
    r.SpLow = sqlv::toMoney(q.value(10));
    r.SpHi = sqlv::toMoney(q.value(11));
    r.SpNote = q.value(12).toString();
    r.SpState = q.value(13).toString();
    r.IMCode = q.value(14).toString();
    return r;
}

// Compares the trimmed code.
bool GoodsService::codeExists(const QString& code) {
    return db_.exists(QStringLiteral("SELECT 1 FROM ZlSpInfo WHERE SpCode = ?"), {code.trimmed()});
}

// Draws from ZlSpInfo.SpCode with the kCodePrefix prefix. An insert with autoCode draws again
// inside its transaction.
QString GoodsService::nextCode() {
    return nextAutoCode(db_, QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode"), kCodePrefix);
}

// An unknown class number gives an empty string; otherwise the number, ")" and the name, the form
// that classNumberOf reads back.
QString GoodsService::GetClass(int classNo) {
    QSqlQuery q =
        db_.exec(QStringLiteral("SELECT MainID, ClsName FROM ZlSpClass WHERE MainID = ?"), {classNo});
    if (!q.next()) return {};
    return q.value(0).toString() + u')' + q.value(1).toString();
}

// Only the first ")" counts, and blanks around the number are allowed: " 7 )a)b" gives 7, while
// "a)b" gives nullopt because toInt fails.
std::optional<int> classNumberOf(const QString& text) {
    const qsizetype at = text.indexOf(u')');
    if (at < 0) return std::nullopt;
    bool ok = false;
    const int n = text.left(at).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// Same rule as amountInput: blank text is zero, and anything else is Money::parse's answer.
std::optional<Money> moneyInput(const QString& text) {
    if (text.trimmed().isEmpty()) return Money();
    return Money::parse(text);
}

}  // namespace zv::masterdata
