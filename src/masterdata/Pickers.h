#pragma once

#include "services/Db.h"
#include "services/Money.h"
#include "services/Select.h"
#include "services/SqlListModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv::masterdata {

// The statements and rules of the four pickers (goods, partners, employees, fee items), without
// widgets. Each picker lists only the records in use; every condition is built on Select with bound
// values, so that a typed key never becomes SQL.

namespace pickerText {
inline const QString kGoodsHint = QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索");
inline const QString kPartnerHint = QStringLiteral("输入编码、名称、联系人、电话等关键字按回车键搜索");
inline const QString kNoGoods = QStringLiteral("没有商品信息。");
inline const QString kNoStock = QStringLiteral("当前商品没有库存，不允许出货。");
inline const QString kNoPartner = QStringLiteral("没有往来单位信息。");
inline const QString kNoEmployee = QStringLiteral("没有经手人信息。");
inline const QString kNoFee = QStringLiteral("当前没有费用项目，请在基础资料中新增。");
inline const QString kBadFeeName = QStringLiteral("费用项目名称非法。");
inline const QString kPickField = QStringLiteral("请选择一个查询字段。");
inline const QString kPickKey = QStringLiteral("请输入查询关键字。");
inline const QString kConnectFailed = QStringLiteral("连接数据源失败，请重试。");  // + the error's text
inline const QString kPartnersFailed =
    QStringLiteral("获取往来单位资料失败，请重试。");                     // + the error's text
inline const QString kFeesFailed = QStringLiteral("获取费用项目失败。");  // + the error's text
inline const QString kRootClass = QStringLiteral("所有类别");
inline const QString kAllPartners = QStringLiteral("所有往来单位");
inline const QString kCustomers = QStringLiteral("客户信息");
inline const QString kSuppliers = QStringLiteral("供应商信息");
inline const QString kOthers = QStringLiteral("其它信息");
}  // namespace pickerText

// ---- goods ----------------------------------------------------------------------------------------

// The goods picker's columns in the order shown (stock in the CountSet pattern, prices in PriceSet).
const QList<ListColumn>& goodsPickerColumns();
// Every goods row; the key is SpCode. Its fields include the searched columns that are not shown.
Select goodsPickerSelect(const Dialect& dialect);
// The root of the class tree: every article in use.
Conditions goodsInUse();
// A class node: the articles in use of the classes given (the class and all its descendants).
Conditions goodsInClasses(const QList<int>& classes);
// The search: articles in use whose code, name, size/model, barcode, mnemonic code, brand or colour
// contains the key (blanks around it dropped), ignoring case; '%' and '_' match themselves. The tree's
// class does not narrow it. A blank key lists every article in use.
Conditions goodsSearch(const QString& key);

// Which reference price columns a bill type shows: sales-out and other stock-out the sale price,
// purchase-in and other stock-in the purchase price, every other type neither. Compared in upper case.
struct PriceColumns {
    bool purchase = false;  // SpPrice
    bool sale = false;      // SpOutPrice
};
PriceColumns priceColumnsFor(const QString& billType);

// Why the goods picker refuses to hand back its choice, or nullopt when it may: an empty list, or, for
// a purchase return or a sales-out bill while NoOutStock is on, any chosen row (every marked row and
// the current one) whose stock is 0 or less.
std::optional<QString> goodsChoiceRefusal(qint64 rowsListed, const QString& billType, bool noOutStock,
                                          const QList<Money>& chosenStock);

// ---- partners -------------------------------------------------------------------------------------

// The partner picker's columns: the shown ones, then the advance balances (hidden) it hands back.
const QList<ListColumn>& partnerPickerColumns();
Select partnerPickerSelect(const Dialect& dialect);
// The type a node of the partner tree stands for: "客户信息" 客户, "供应商信息" 供应商, "其它信息" 其它;
// empty (every type) for the root and any other text.
QString partnerTypeOfNode(const QString& nodeText);
// The partners in use of the node's type.
Conditions partnersOfNode(const QString& nodeText);
// Partners in use whose code, name, contact, phone, address or mnemonic code contains the key; the
// tree's type does not narrow it.
Conditions partnerSearch(const QString& key);

// ---- employees ------------------------------------------------------------------------------------

// The captions of the employee picker's search fields in the combo's order, and the column of each.
struct EmployeeField {
    QString caption;
    QString column;
};
const QList<EmployeeField>& employeeSearchFields();
const QList<ListColumn>& employeePickerColumns();
Select employeePickerSelect(const Dialect& dialect);
// Every employee in service.
Conditions employeesInService();
// A find: either the conditions (employees in service whose field contains the key) or the warning
// to show and which input it concerns.
struct EmployeeFind {
    std::optional<Conditions> conditions;
    QString warning;
    bool onField = false;  // the warning concerns the field combo (drop it down); else the key edit
};
EmployeeFind employeeFind(const QString& fieldCaption, const QString& key);

// ---- fee items ------------------------------------------------------------------------------------

const QList<ListColumn>& feePickerColumns();
// Every fee item's name (the column titled 费用项目名称), keyed by its number.
Select feePickerSelect(const Dialect& dialect);
// Why the chosen fee item cannot be handed back (an empty list, a blank name), or nullopt.
std::optional<QString> feeChoiceRefusal(qint64 rowsListed, const QString& name);

}  // namespace zv::masterdata
