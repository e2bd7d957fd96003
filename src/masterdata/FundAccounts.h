#pragma once

#include "masterdata/ListPage.h"
#include "masterdata/Notice.h"
#include "services/Db.h"
#include "services/Money.h"
#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zv::masterdata {

// One fund account as its dialog edits it. BankMoney is only read: the audits of the money bills keep
// it; the account's balance is BankMoney + BankInitMoney.
struct FundAccount {
    qint64 iID = 0;  // assigned by the database when the account is added
    QString BankName;
    QString BankCode;  // the account number
    QString BankMan;
    QString BankAddr;
    Money BankInitMoney;  // the opening balance, kept by hand
    QString BankNote;
    Money BankMoney;  // read only

    Money balance() const { return BankMoney + BankInitMoney; }
};

// The input a failed check wants the focus on.
enum class RecordInput { None, Name, Code };

// The outcome of checking a dialog's input before a save.
struct RecordCheck {
    bool ok = true;
    RecordInput focus = RecordInput::None;
    bool selectAll = false;
};

// What a write of a money master-data service came to. Refusals and failures leave the table unchanged.
struct RecordResult {
    enum class Status {
        Done,
        RightWithheld,  // the operator may not do this
        Taken,          // add: the number or name exists already
        Blank,          // a required input is blank
        InUse,          // delete: a bill names the record
        NotFound,       // the record is gone
        Failed,         // the database refused; the notice carries its message
    };
    Status status = Status::Done;
    qint64 id = 0;  // the record's number; for an insert the number the database gave it
    Notice notice;  // what to show; empty when nothing is to be shown
    RecordInput focus = RecordInput::None;

    bool ok() const { return status == Status::Done; }
};

namespace bankText {
inline const QString kCaption = QStringLiteral("银行帐户资料管理");
inline const QString kNameBlank = QStringLiteral("帐户名称不能为空。");
inline const QString kCodeBlank = QStringLiteral("银行帐号不能为空。");
inline const QString kCodeTaken = QStringLiteral("系统已存在了相同的银行帐户，请输入另外一个。");
inline const QString kNoRecord = QStringLiteral("当前没有银行帐户信息。");
inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除当前选中的银行帐户信息。");
inline const QString kInUse =
    QStringLiteral("该银行帐户已经开始在使用，不能删除，如不使用本帐户请修改为停止状态。");
inline const QString kGone = QStringLiteral("该银行帐户已被其他用户删除，请刷新后重试。");
}  // namespace bankText

// Texts both money master-data services share.
namespace recordText {
inline const QString kRightWithheld = QStringLiteral("对不起，您没有执行此操作的权限，请与管理员联系。");
inline const QString kSaveFailed = QStringLiteral("提示：");                  // followed by the error's text
inline const QString kDeleteFailed = QStringLiteral("删除失败。错误信息：");  // followed by the error's text
}  // namespace recordText

// The fund accounts of an account set (ZlBank): the dialog's checks, insert, update and delete, each
// checking the operator's right on the module "mmBank" (btnAdd, btnMod, btnDel). BankMoney is never
// written here. Works on the connection it is given and must not outlive it.
class FundAccountService {
public:
    static const QString kModule;
    // The tables whose rows name an account by BankID, in the order a delete looks them up: the
    // income, expense, payment and receipt bills, then the advances.
    static const QStringList kUsingTables;

    explicit FundAccountService(Db& db) : db_(db) {}

    // The dialog's checks, in this order: name and account number not blank; when adding, an account
    // with the same number is refused (a change may take a number another account has). Warnings go
    // through the prompter. Database errors throw DbError.
    RecordCheck checkInput(const FundAccount& r, bool adding, Prompter& p);

    // Adds the account (name and number trimmed) with InputDate and LastDate now and OperMan the
    // operator's name; the result carries the number the database gave it. A number stored meanwhile
    // is refused (Taken).
    RecordResult insert(const Operator& op, const FundAccount& r);
    // Rewrites the account r.iID: every input, LastDate now, OperMan the operator's name.
    RecordResult update(const Operator& op, const FundAccount& r);
    // Deletes the account unless a bill or an advance names it (InUse with bankText::kInUse).
    RecordResult remove(const Operator& op, qint64 id);

    std::optional<FundAccount> load(qint64 id);
    bool codeExists(const QString& bankCode);

private:
    Db& db_;
};

// The fund-account page: every account, by number.
const ListPageDef& fundAccountListPage();

// An amount as typed into a money input: blank reads as 0; nullopt when the text is not a number.
std::optional<Money> amountInput(const QString& text);

}  // namespace zv::masterdata
