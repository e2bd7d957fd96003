#pragma once

#include "masterdata/Notice.h"
#include "services/Db.h"
#include "services/Money.h"
#include "services/Permissions.h"
#include "services/Prompter.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zv::masterdata {

// One article as the goods dialog edits it (ZlSpInfo without the stock and cost columns, which only
// postings and recounts write).
struct GoodsRecord {
    QString SpCode;
    QString SpName;
    QString SpSn;     // barcode; may be empty
    int SpClass = 0;  // ZlSpClass.MainID; 0 when no class is chosen
    QString SpPinPai;
    QString SpKg;
    QString SpColor;
    QString SpDw;
    Money SpPrice;
    Money SpOutPrice;
    Money SpLow;
    Money SpHi;
    QString SpNote;
    QString SpState;  // "启用" or "停用"
    QString IMCode;
};

// The goods dialog's mode while saving.
enum class GoodsMode { Add, Modify };

// The input a failed check wants the focus on.
enum class GoodsInput { None, Code, Name, Class, State, Barcode };

// The outcome of checking the dialog's input before a save.
struct GoodsCheck {
    bool ok = true;
    GoodsInput focus = GoodsInput::None;  // State: drop the state list down
    bool selectAll = false;               // select the focused input's text
};

// The texts of the goods page and dialog that callers show themselves.
namespace goodsText {
inline const QString kStateInUse = QStringLiteral("启用");
inline const QString kStateStopped = QStringLiteral("停用");
inline const QString kNoRecord = QStringLiteral("当前没有商品记录。");
inline const QString kBlankCodeOnModify = QStringLiteral("商品编码为空，不能修改。");
inline const QString kInUse = QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");
inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除当前选中的商品资料。");
inline const QString kDeleteFailed = QStringLiteral("删除失败。错误信息：");
inline const QString kSaveFailed = QStringLiteral("提示：");  // followed by the error's text
inline const QString kCodeChangeTitle = QStringLiteral("编码修改");
inline const QString kCodeChangePrompt = QStringLiteral("请输入一个新的编码");
inline const QString kCodeTaken = QStringLiteral("系统已存在该编码，请输入另一个。");
inline const QString kCodeChangeQuestion = QStringLiteral(
    "将对所有与该资料相关的信息更新，如果使用的是网络版，请其它客户端停止软件的操作\r\n点击“是” "
    "开始执行更新,点击”否“ 取消操作。");
inline const QString kCodeChangeDone = QStringLiteral("编码更新成功。将关闭该窗口");
inline const QString kCodeChangeFailed = QStringLiteral("错误：");  // followed by the error's text
inline const QString kRightWithheld = QStringLiteral("对不起，您没有执行此操作的权限，请与管理员联系。");
inline const QString kGone = QStringLiteral("该商品资料已被其他用户删除或修改了编码，请刷新后重试。");
}  // namespace goodsText

// What a write of the goods service came to. Refusals and failures leave every table unchanged.
struct GoodsResult {
    enum class Status {
        Done,
        Nothing,        // a blank new code: nothing to do
        RightWithheld,  // the operator may not do this
        CodeTaken,      // the code (the new code of a change, or a typed code on insert) exists
        InUse,          // delete: a bill line names the article
        NotFound,       // the article is gone (another workstation deleted it or changed its code)
        Failed,         // the database refused; the notice carries its message
    };
    Status status = Status::Done;
    QString code;   // the article's code: for an insert the code it was stored under
    Notice notice;  // what to show; empty when nothing is to be shown
    GoodsInput focus = GoodsInput::None;

    bool ok() const { return status == Status::Done; }
};

// The goods of an account set: checks of the goods dialog, insert, update, delete and code change,
// each checking the operator's right on the goods module ("mmSpInfo": btnAdd, btnMod, btnDel, and
// btn1 with btnMod for a code change) whichever front door calls. Every write is one transaction on
// the connection (a savepoint when the caller has one open). Works on the connection it is given and
// must not outlive it.
class GoodsService {
public:
    // The rights module of the goods page and dialog, and the code the automatic codes start with.
    static const QString kModule;
    static const QString kCodePrefix;
    // The line tables whose lines name goods by SpCode, in the order a delete looks them up.
    static const QStringList kLineTables;

    explicit GoodsService(Db& db) : db_(db) {}

    // The dialog's checks before saving, in this order: code, name, class and state not blank; in add
    // mode a typed code that exists is refused (with automatic coding the code is drawn again when
    // saving, so the shown one is not checked), a barcode that exists is accepted only when the user
    // answers Yes; an article set to "停用" is saved only when the user confirms it. Warnings and
    // questions go through the prompter. Database errors throw DbError.
    GoodsCheck checkInput(const GoodsRecord& r, GoodsMode mode, bool autoCode, Prompter& p);

    // Adds the article. With autoCode the code is drawn here, inside the transaction, one above the
    // largest stored "S" code; when another workstation stores that code meanwhile the next one is
    // drawn. Without it the typed code is used and a code stored meanwhile is refused (CodeTaken).
    // Writes InputDate and LastModDate now, OperMan the operator's name, SpCount 0.
    GoodsResult insert(const Operator& op, const GoodsRecord& r, bool autoCode);
    // Rewrites the article with code r.SpCode: every column of the record but the code, LastModDate
    // now, OperMan the operator's name.
    GoodsResult update(const Operator& op, const GoodsRecord& r);
    // Deletes the article unless a bill line names it (InUse with goodsText::kInUse).
    GoodsResult remove(const Operator& op, const QString& code);
    // Gives the article a new code (trimmed; blank does nothing) and moves every bill line that names
    // it along, in one transaction that holds the article's row first. A code that exists is refused
    // before anything is written (CodeTaken with goodsText::kCodeTaken).
    GoodsResult changeCode(const Operator& op, const QString& oldCode, const QString& newCode);
    // The code change as the dialog's button runs it: asks for the new code, refuses a code that
    // exists, asks whether to go on, changes the code and shows the outcome. Done when the code was
    // changed (the dialog then closes); the result's code is the new one.
    GoodsResult askAndChangeCode(const Operator& op, const QString& oldCode, Prompter& p);

    // The article with that code (trimmed), or nullopt.
    std::optional<GoodsRecord> load(const QString& code);
    bool codeExists(const QString& code);
    // The automatic code the dialog shows for a new article. Throws NumberingError when the codes are
    // used up.
    QString nextCode();
    // The class as the dialog shows it: its number, ")" and its name ("12)饮料"); empty when there is
    // no such class.
    QString GetClass(int classNo);

private:
    Db& db_;
};

// The class number at the start of a class text ("12)饮料" -> 12); nullopt when the text has no ")" or
// what stands before it is not a number.
std::optional<int> classNumberOf(const QString& text);

// A price or stock limit as typed: blank reads as 0; nullopt when the text is not a number.
std::optional<Money> moneyInput(const QString& text);

}  // namespace zv::masterdata
