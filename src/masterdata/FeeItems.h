#pragma once

#include "masterdata/FundAccounts.h"

namespace zv::masterdata {

// One fee item (ZlFeeClass): a name the income and expense bills choose from.
struct FeeItem {
    qint64 ID = 0;  // assigned by the database when the item is added
    QString FeeName;
};

namespace feeText {
inline const QString kCaption = QStringLiteral("费用项目(名称)管理");
inline const QString kNameBlank = QStringLiteral("费用名称不能为空。");
inline const QString kNameTaken = QStringLiteral("系统已存在相同的费用费用名称。");
inline const QString kNoRecord = QStringLiteral("当前没有费用项目记录。");
inline const QString kNoRecordToView = QStringLiteral("当前没有费用项目类别记录。");
inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除当前选中的费用项目类别。");
inline const QString kGone = QStringLiteral("该费用项目已被其他用户删除，请刷新后重试。");
}  // namespace feeText

// The fee items of an account set: the dialog's checks, insert, update and delete, each checking the
// operator's right on the module "mmFeeClass" (btnAdd, btnMod, btnDel). Bills store the item's name,
// not its number, so an item in use may still be deleted. Works on the connection it is given.
class FeeItemService {
public:
    static const QString kModule;

    explicit FeeItemService(Db& db) : db_(db) {}

    // Name not blank; when adding, a name that exists is refused. Warnings go through the prompter.
    RecordCheck checkInput(const FeeItem& r, bool adding, Prompter& p);

    // Adds the item (name trimmed), OperMan the operator's name, InputDate now; a name stored meanwhile
    // is refused (Taken). The result carries the new number.
    RecordResult insert(const Operator& op, const FeeItem& r);
    // Renames the item r.ID; OperMan the operator's name.
    RecordResult update(const Operator& op, const FeeItem& r);
    RecordResult remove(const Operator& op, qint64 id);

    std::optional<FeeItem> load(qint64 id);
    bool nameExists(const QString& name);

private:
    Db& db_;
};

// The fee-item page: every item, by number.
const ListPageDef& feeItemListPage();

}  // namespace zv::masterdata
