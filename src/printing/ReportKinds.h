#pragma once

// What the program prints: the report kinds, their template files, and the data and variables a
// template of each kind receives.

#include "printing/Expr.h"
#include "printing/Layout.h"

#include "services/Db.h"
#include "services/Error.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zv::print {

// Every printout, in this fixed order (values 0 to 43). The first eleven are bills.
enum TBillType {
    btCKJH,
    btCKTH,
    btSXCH,
    btSXTH,
    btSPRK,
    btSPCK,
    btKCPD,
    btSRDJ,
    btZCDJ,
    btSXSK,
    btCKFK,
    btNotGet,
    btNotPay,
    btSXDetail,
    btSTDetail,
    btJHDetail,
    btTHDetail,
    btRKDetail,
    btCKDetail,
    btPDDetail,
    btSRDetail,
    btZCDetail,
    btSKCount,
    btFKCount,
    btDayReport,
    btMonthReport,
    btYearReport,
    btCustomReport,
    btInOutReport,
    btStockView,
    btFKDetail,
    btSKDetail,
    btSpCos,
    btYsSum,
    btYfSum,
    btCKJHCount,
    btCKTHCount,
    btSXCHCount,
    btSXTHCount,
    btSPRKCount,
    btSPCKCount,
    btSXSKCount,
    btJHFKCount,
    btBarCodeBySn,
};
constexpr int kBillTypeCount = 44;

// "btCKJH", ...
QString billTypeName(TBillType kind);
// By name ("btSXCH") or by the bill kind's code ("SXCH", "JHFK"), ignoring case.
std::optional<TBillType> billTypeByName(const QString& name);

// True for the eleven bill kinds (btCKJH to btCKFK).
bool isBillType(TBillType kind);
// The bill kind's code ("CKJH", ..., "SXSK", "JHFK"); empty for other kinds.
QString billKindCode(TBillType kind);

// The template file name inside the Reports folder ("采购进货.fr3"); empty for the kinds that print
// nothing (btSKCount, btFKCount).
QString templateFileName(TBillType kind);
// The entries of the template list: "销售出货", "销售出货单二", "销售出货单三" for sales-out bills,
// "报表模版" for every other kind.
QStringList templateChoices(TBillType kind);
// The template file for the chosen entry: for sales-out bills the entry's caption + ".fr3", otherwise
// templateFileName(kind). Empty when the kind has no template.
QString templateFileFor(TBillType kind, const QString& choice);

// The template file for the entry inside reportsDir (ending in '/'), its name matched without regard
// to case; empty when the kind has no template. The file need not exist.
QString templateFilePath(const QString& reportsDir, TBillType kind, const QString& choice = {});

// Raised when a printout cannot be prepared (an unknown bill, a kind whose data comes from
// elsewhere).
class ReportError : public Error {
public:
    using Error::Error;
};

// Everything a template prints: the datasets and the variables. RecordCount is the row count of
// data.detail.
struct ReportJob {
    TBillType kind = btCKJH;
    PrintData data;
    ReportVariables variables;

    qsizetype recordCount() const { return data.detail.rows.size(); }
};

// The statement that reads a bill's lines, with the column names templates use; one '?' takes the
// bill number. Empty for kinds that are no bills.
QString lineStatement(TBillType kind);

// The company values of the account set's company record (texts as stored, trimmed).
ReportVariables companyVariables(Db& db);

// A bill's header row as 主表 and its lines as 从表, with the company values, SumRow 10 and no
// period. 主表 has the header table's columns under their own names; trade bills (purchase and sales,
// forward and return) add GetPay = BillMoney − NotGetMoney (what the partner owes or is owed after
// the discount) and NoPay = GetPay − GetedMoney (still open); then the common ones again under
// Chinese names where the kind has them: 单据编号, 单据日期, 经手人, 备注, 摘要, 往来单位, 单位编码,
// 单据金额, 优惠金额, GetPay as 本单应收 (sales-out), 本单应付 (purchase-in) or 本单应退 (returns),
// 审核人, 制单人. Amounts are exact decimals. Throws ReportError for a kind that is no
// bill or an unknown bill, DbError when the database fails.
ReportJob preparePrint(Db& db, TBillType kind, const QString& billCode);

// A printout of data the caller prepared: main and detail as given (for a list report both are the
// same rows). base supplies the company values and the period; RecordCount follows detail. A trade
// bill's main gains GetPay and NoPay as in preparePrint when it lacks them.
ReportJob preparePrint2(TBillType kind, Dataset main, Dataset detail, const ReportVariables& base = {});

}  // namespace zv::print
