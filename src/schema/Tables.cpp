#include "schema/Schema.h"

#include <initializer_list>

namespace zv::schema {

namespace {

QString s(const char* latin1) {
    return QString::fromLatin1(latin1);
}

Column text(const char* name, int n) {
    return Column{s(name), Type::Text, n, false, {}, {}};
}
Column integer(const char* name) {
    return Column{s(name), Type::Integer, 0, false, {}, {}};
}
Column autoNumber(const char* name) {
    return Column{s(name), Type::AutoNumber, 0, true, {}, {}};
}
// Amounts, prices, quantities and balances, all fixed-point (value x 10 000) so that sums and
// comparisons are exact: never NULL, so that sums and balance updates need no NULL handling and a row
// written without them reads 0.
Column money(const char* name) {
    return Column{s(name), Type::Money, 0, true, QStringLiteral("0"), {}};
}
// Flags: never NULL, false unless written.
Column boolean(const char* name) {
    return Column{s(name), Type::Boolean, 0, true, QStringLiteral("0"), {}};
}
Column dateTime(const char* name) {
    return Column{s(name), Type::DateTime, 0, false, {}, {}};
}
Column code20(const char* name) {
    return Column{s(name), Type::Code20, 0, false, {}, {}};
}
// Password and security-answer columns hold Argon2id hash strings (about 100 characters), never the
// typed text, so they are wider than the 20 / 50 characters a typed password needs.
Column passwordHash(const char* name) {
    return text(name, 255);
}

// The stored search key over these columns (see Column::keyOf).
Column searchKey(std::initializer_list<const char*> of) {
    Column c{s("SearchKey"), Type::Text, 0, false, {}, {}};
    for (const char* name : of) c.keyOf << s(name);
    return c;
}

Table table(const char* name, QList<Column> columns, std::initializer_list<const char*> key = {}) {
    Table t;
    t.name = s(name);
    t.columns = std::move(columns);
    for (const char* k : key) t.primaryKey << s(k);
    return t;
}

// One plain (non-unique) index per listed column.
void indexEach(Table& t, std::initializer_list<const char*> columns) {
    for (const char* c : columns) t.indexes << Index{{s(c)}, false, {}, {}};
}

// ---- master data and system tables -------------------------------------------------------------

void masterTables(QList<Table>& out) {
    Table sp = table("ZlSpInfo", {text("SpCode", 50),    text("SpName", 50),      text("SpPinPai", 50),
                                  text("SpColor", 50),   text("SpKg", 50),        text("SpSn", 50),
                                  integer("SpClass"),    text("SpDw", 255),       money("SpPrice"),
                                  money("SpOutPrice"),   text("SpNote", 255),     money("SpCount"),
                                  dateTime("InputDate"), dateTime("LastModDate"), text("OperMan", 255),
                                  text("SpState", 255),  money("SpCosPrice"),     money("SpCosQty"),
                                  money("SpLow"),        money("SpHi"),           code20("IMCode")},
                     {"SpCode"});
    sp.columns << searchKey({"SpCode", "SpName", "SpKg", "SpSn", "IMCode", "SpPinPai", "SpColor"});
    indexEach(sp, {"SpClass", "SpName", "SpSn", "IMCode"});
    out << sp;

    Table cls = table("ZlSpClass",
                      {autoNumber("MainID"), integer("ParentID"), text("ClsName", 50), text("OperMan", 255),
                       dateTime("InputDate"), dateTime("LastModDate")},
                      {"MainID"});
    indexEach(cls, {"ParentID"});
    out << cls;

    // The attribute lists: one name column each, the name being the row's identity. Widths match the
    // goods columns the names are copied into (50; 255 for units).
    out << table("ZlSpColor", {text("SpColor", 50)}, {"SpColor"});
    out << table("ZlSpPinPai", {text("SpPinPai", 50)}, {"SpPinPai"});
    out << table("ZlSpKg", {text("SpKg", 50)}, {"SpKg"});
    out << table("ZlInOutType", {text("ClassName", 50)}, {"ClassName"});
    out << table("ZlMoneyType", {text("MoneyType", 50)}, {"MoneyType"});
    out << table("ZlDW", {text("DWName", 255)}, {"DWName"});

    Table cus = table("ZlCustom", {text("CusCode", 50),     text("CusName", 50),   text("CusMan", 50),
                                   text("CusAddr", 50),     text("CusPhone", 50),  text("CusEmail", 50),
                                   text("CusUrl", 50),      text("CusFax", 50),    text("CusNote", 50),
                                   text("CusBank", 255),    text("CusAccNo", 255), text("CusTaxNo", 255),
                                   text("CusType", 50),     text("CusState", 255), dateTime("InputDate"),
                                   dateTime("LastModDate"), text("OperMan", 255),  money("YsMoney"),
                                   money("YfMoney"),        money("CusPrice"),     code20("IMCode")},
                      {"CusCode"});
    cus.columns << searchKey({"CusCode", "CusName", "CusMan", "CusPhone", "CusAddr", "IMCode"});
    indexEach(cus, {"CusName", "CusType", "IMCode"});
    out << cus;

    Table emp = table("ZlEmployee",
                      {text("EmpCode", 50), text("EmpName", 50), text("EmpSex", 50), text("EmpPhone", 50),
                       text("EmpAddr", 50), dateTime("EmpInDate"), text("EmpNote", 50), text("EmpState", 255),
                       text("OperMan", 255), dateTime("InputDate"), dateTime("LastModDate"),
                       boolean("IfDefault"), code20("IMCode")},
                      {"EmpCode"});
    indexEach(emp, {"EmpName", "IMCode"});
    out << emp;

    // BankCode is not unique here: only adding an account refuses a repeated number; a change may
    // give an account a number another one already has.
    Table bank =
        table("ZlBank",
              {autoNumber("iID"), text("BankName", 50), text("BankCode", 50), text("BankAddr", 50),
               text("BankMan", 50), money("BankMoney"), money("BankInitMoney"), text("BankNote", 255),
               text("OperMan", 50), dateTime("InputDate"), dateTime("LastDate")},
              {"iID"});
    indexEach(bank, {"BankCode"});
    out << bank;

    // FeeName is not unique for the same reason as BankCode: only adding refuses a repeated name.
    Table fee =
        table("ZlFeeClass",
              {autoNumber("ID"), text("FeeName", 255), text("OperMan", 255), dateTime("InputDate")}, {"ID"});
    indexEach(fee, {"FeeName"});
    out << fee;

    out << table(
        "ZlUserInfo",
        {text("UserCode", 10), text("UserName", 20), passwordHash("UserPassWord"), text("UserNote", 255),
         integer("UseState"), text("UserWenTi", 50), passwordHash("UserDaan")},
        {"UserCode"});

    out << table("ZlFunModule",
                 {integer("MainKey"), integer("UpKey"), text("ModuleEnName", 100), text("ModuleChName", 100),
                  integer("IfForm")},
                 {"MainKey"});
    out << table("ZlUserModule",
                 {text("UserCode", 10), integer("MainKey"), integer("UpKey"), text("ModuleEnName", 100),
                  text("ModuleChName", 100), integer("IfForm"), integer("CanPop")},
                 {"UserCode", "MainKey"});

    // At most one row, read as the first row: no key.
    out << table("ZlCompany", {text("CompanyName", 100), text("CompanyMan", 50), text("CompanyAddr", 255),
                               text("CompanyPhone", 50), text("CompanyEMail", 100), text("CompanyNote", 255),
                               text("CompanyUrl", 100), text("CompanyFax", 50), text("CompanyYB", 20)});

    Table log = table(
        "SysLog", {autoNumber("iID"), dateTime("dDate"), text("sUserName", 50), text("sNote", 50)}, {"iID"});
    indexEach(log, {"dDate", "sUserName"});
    out << log;
}

// ---- bills -------------------------------------------------------------------------------------

// The lines of a bill: keyed by the header's number and the line number, and deleted with the
// header (a later bill may receive the number of a deleted one and must not inherit its lines).
Table lines(const char* header, QList<Column> rest) {
    Table t = table("", {text("BillCode", 255), integer("SH")}, {"BillCode", "SH"});
    t.name = s(header) + QStringLiteral("_2");
    t.columns << rest;
    t.foreignKeys << ForeignKey{{QStringLiteral("BillCode")}, s(header), {QStringLiteral("BillCode")}, true};
    return t;
}

// Goods lines; the trade kinds add the discount columns.
Table goodsLines(const char* header, bool discount) {
    QList<Column> c{text("SpCode", 255), text("SpName", 255), text("SpColor", 50), text("SpKg", 255),
                    text("SpDw", 255),   money("SpQty"),      money("SpPrice")};
    if (discount) c << money("JK") << money("JKPrice");
    c << money("SpMoney") << text("SpNote", 255);
    Table t = lines(header, c);
    indexEach(t, {"SpCode"});
    return t;
}

// Purchase-in, purchase return, sales-out, sales return.
Table tradeHeader(const char* name, int codeLength, const char* handler, const char* note) {
    Table t = table(name,
                    {text("BillCode", codeLength),
                     dateTime("dDate"),
                     text(handler, 255),
                     text("UnitCode", 255),
                     text("TheUnit", 255),
                     text("UnitAddr", 255),
                     text("UnitPhone", 255),
                     text("UnitMan", 255),
                     text("DBillCode", 255),
                     money("BillMoney"),
                     money("NotGetMoney"),
                     money("GetedMoney"),
                     text(note, 255),
                     boolean("IsSH"),
                     text("SHMan", 50),
                     boolean("IsOver"),
                     boolean("IsPrint"),
                     text("OperMan", 255),
                     dateTime("InputDate"),
                     dateTime("LastDate"),
                     boolean("IsFp"),
                     text("FpCode", 50),
                     text("MoneyType", 50),
                     money("BillQty")},
                    {"BillCode"});
    indexEach(t, {"dDate", handler, "UnitCode", "IsSH"});
    t.indexes << Index{{s("BillCode")}, false, notSettledCondition(), s("unsettled")};
    return t;
}

// The audit and bookkeeping columns that close the other stock and cash headers.
QList<Column> auditTail(bool withPrint) {
    QList<Column> c{boolean("IsSH"), text("SHMan", 50)};
    if (withPrint) c << boolean("IsPrint");
    c << text("OperMan", 255) << dateTime("InputDate") << dateTime("LastDate");
    return c;
}

// Other stock-in (SPRK) and stock-out (SPCK).
Table stockHeader(const char* name, const char* handler, const char* note, const char* remark) {
    Table t =
        table(name,
              QList<Column>{text("BillCode", 255), dateTime("dDate"), text(handler, 255), text(note, 255),
                            text(remark, 255), text("InOutType", 50), money("BillMoney"), money("BillQty")}
                  << auditTail(true),
              {"BillCode"});
    indexEach(t, {"dDate", handler, "IsSH"});
    return t;
}

// Daily income (SRDJ) and expense (ZCDJ).
Table cashHeader(const char* name, const char* handler, const char* note, const char* remark) {
    Table t = table(name,
                    QList<Column>{text("BillCode", 255), dateTime("dDate"), text(handler, 255),
                                  money("BillMoney"), text(note, 255), text(remark, 255), integer("BankID"),
                                  text("BankName", 50), text("BankCode", 50)}
                        << auditTail(true),
                    {"BillCode"});
    indexEach(t, {"dDate", handler, "BankID", "IsSH"});
    return t;
}

Table feeLines(const char* header) {
    Table t = lines(header, {text("FeeName", 255), money("FeeMoney"), text("FeeNote", 255)});
    indexEach(t, {"FeeName"});
    return t;
}

// Sales receipt (SXSK) and purchase payment (JHFK).
Table settleHeader(const char* name, const char* handler, const char* note, const char* amount,
                   const char* fromAdvance) {
    Table t = table(
        name,
        QList<Column>{text("BillCode", 255), dateTime("dDate"), text(handler, 255), text("UnitCode", 255),
                      text("TheUnit", 255), text(note, 255), money("GetedMoney"), money(amount),
                      integer("BankID"), text("BankName", 50), text("BankCode", 50), boolean(fromAdvance)}
            << auditTail(false),
        {"BillCode"});
    indexEach(t, {"dDate", handler, "UnitCode", "BankID", "IsSH"});
    return t;
}

// One line per settled bill; BusBillCode is looked up to protect settled bills from reverse audit.
Table settleLines(const char* header) {
    Table t = lines(header, {text("BusBillCode", 255), text("BillType", 255), money("ThisGet"),
                             text("GetNote", 255), money("BillMoney"), money("GetedMoney")});
    indexEach(t, {"BusBillCode"});
    return t;
}

void billTables(QList<Table>& out) {
    out << tradeHeader("CKJH", 20, "JhMan", "JhNote") << goodsLines("CKJH", true);
    out << tradeHeader("CKTH", 255, "ThMan", "ThNote") << goodsLines("CKTH", true);
    out << tradeHeader("SXCH", 255, "SXMan", "SxNote") << goodsLines("SXCH", true);
    out << tradeHeader("SXTH", 255, "SXMan", "SxNote") << goodsLines("SXTH", true);
    out << stockHeader("SPRK", "RKMan", "RKNote", "RKRemark") << goodsLines("SPRK", false);
    out << stockHeader("SPCK", "CKMan", "CKNote", "CKRemark") << goodsLines("SPCK", false);

    Table pd = table("KCPD",
                     QList<Column>{text("BillCode", 255), dateTime("dDate"), text("PDMan", 255),
                                   text("PDNote", 255), text("PDRemark", 255)}
                         << auditTail(true),
                     {"BillCode"});
    indexEach(pd, {"dDate", "PDMan", "IsSH"});
    out << pd;
    Table pdLines = lines("KCPD", {text("SpCode", 255), text("SpName", 255), text("SpColor", 50),
                                   text("SpKg", 255), text("SpDw", 255), text("SpNote", 255),
                                   money("SpPdQty"), money("SpSysQty"), money("SpQty")});
    indexEach(pdLines, {"SpCode"});
    out << pdLines;

    out << cashHeader("SRDJ", "SRMan", "SRNote", "SRRemark") << feeLines("SRDJ");
    out << cashHeader("ZCDJ", "ZCMan", "ZCNote", "ZCRemark") << feeLines("ZCDJ");
    out << settleHeader("SXSK", "SKMan", "SKNote", "SKMoney", "IFYS") << settleLines("SXSK");
    out << settleHeader("JHFK", "FKMan", "FKNote", "FKMoney", "IFYF") << settleLines("JHFK");

    // Advance receipts (BillType 1) and payments (2); one row per bill, no lines.
    Table adv = table(
        "YSYFMoney",
        {text("BillCode", 50), integer("BillType"), dateTime("dDate"), text("yyMan", 50), text("CusCode", 50),
         text("CusName", 50), money("yyMoney"), integer("BankID"), text("BankCode", 50), text("BankName", 50),
         text("yyNote", 50), boolean("ISSH"), text("SHMan", 50), text("OperMan", 50)},
        {"BillCode"});
    indexEach(adv, {"BillType", "dDate", "CusCode", "BankID", "ISSH"});
    out << adv;

    // Opening receivables (BillType 1) and payables (2), one row per partner and direction.
    Table init = table("ZlInitMoney",
                       {text("BillCode", 50), integer("BillType"), dateTime("dDate"), text("InMan", 50),
                        text("UnitCode", 50), text("TheUnit", 50), money("BillMoney"), money("GetedMoney"),
                        text("InNote", 50), boolean("IsSH"), text("SHMan", 50), text("OperMan", 50),
                        dateTime("InputDate"), dateTime("LastDate")},
                       {"BillCode"});
    indexEach(init, {"BillType", "dDate", "IsSH"});
    // A partner has one opening balance at most, receivable or payable: the key holds it even when two
    // workstations enter one at the same moment.
    init.indexes << Index{{s("UnitCode")}, true, {}, {}};
    out << init;
}

QList<Table> build() {
    QList<Table> t;
    masterTables(t);
    billTables(t);
    // Key columns are NOT NULL on both engines (SQLite would otherwise accept NULL in a text key).
    for (Table& tb : t)
        for (Column& c : tb.columns)
            if (tb.primaryKey.contains(c.name)) c.notNull = true;
    return t;
}

}  // namespace

const QList<Table>& accountSetTables() {
    static const QList<Table> tables = build();
    return tables;
}

}  // namespace zv::schema
