#include "schema/InitialRows.h"

#include "services/PasswordHash.h"

namespace zv::schema {

namespace {

struct Control {
    int ordinal;
    const char* name;
    QString caption;
};

// The menu items in menu order. Each key is the parent's key * 100 plus the item's ordinal; a new
// item takes the next free ordinal of its menu so that existing keys (and the operators' rights
// stored under them) stay as they are.
QList<FunModuleRow> menuRows() {
    auto row = [](int key, int up, const char* name, const QString& caption) {
        return FunModuleRow{key, up, QString::fromLatin1(name), caption, 1};
    };
    return {
        row(1, 0, "N38", QStringLiteral("系统管理")),
        row(101, 1, "mmSysSet", QStringLiteral("系统全局参数设置")),
        row(102, 1, "mmNetConne", QStringLiteral("服务器连接设置")),
        row(103, 1, "mmOperMan", QStringLiteral("系统操作员管理")),
        row(104, 1, "mmModWenTi", QStringLiteral("修改密码提示问题")),
        row(105, 1, "mmModPas", QStringLiteral("修改我的登陆密码")),
        row(106, 1, "mmBackup", QStringLiteral("备份当前账套数据")),
        row(107, 1, "mmRest", QStringLiteral("恢复旧的账套数据")),
        row(108, 1, "mmReBuildData", QStringLiteral("压缩整理当前账套")),
        row(109, 1, "mmSQL", QStringLiteral("SQL脚本维护工具")),
        row(110, 1, "mmLog", QStringLiteral("系统操作日志跟踪")),
        row(111, 1, "mmClean", QStringLiteral("系统状态初始化管理")),
        row(112, 1, "mmClose", QStringLiteral("关闭打开的所有页面")),
        row(113, 1, "N9", QStringLiteral("重启软件")),
        row(114, 1, "mmLock", QStringLiteral("锁定系统")),
        row(115, 1, "mmOut", QStringLiteral("退出系统")),

        row(2, 0, "N15", QStringLiteral("基础资料")),
        row(201, 2, "mmEmp", QStringLiteral("公司职员管理")),
        row(202, 2, "mmCustom", QStringLiteral("客户供应商管理")),
        row(203, 2, "mmCls", QStringLiteral("商品分类管理")),
        row(204, 2, "mmPinPai", QStringLiteral("商品品牌管理")),
        row(205, 2, "mmKg", QStringLiteral("商品规格管理")),
        row(206, 2, "mmDW", QStringLiteral("计量单位管理")),
        row(207, 2, "mmColor", QStringLiteral("商品颜色管理")),
        row(208, 2, "mmSpInfo", QStringLiteral("商品资料管理")),
        row(209, 2, "mmMoneyType", QStringLiteral("结算方式管理")),
        row(210, 2, "mmBank", QStringLiteral("银行帐户管理")),
        row(211, 2, "mmFeeClass", QStringLiteral("日常费用项目")),

        row(3, 0, "N31", QStringLiteral("进销管理")),
        row(301, 3, "mmCKJH", QStringLiteral("采购入库单管理")),
        row(302, 3, "mmCKTH", QStringLiteral("采购退货单管理")),
        row(303, 3, "mmSXCH", QStringLiteral("销售出库单管理")),
        row(304, 3, "mmSXTH", QStringLiteral("销售退货单管理")),

        row(4, 0, "N49", QStringLiteral("仓库管理")),
        row(401, 4, "mmInOutType", QStringLiteral("出入库类型设置")),
        row(402, 4, "mmRKDJ", QStringLiteral("其它入库单据管理")),
        row(403, 4, "mmCKDJ", QStringLiteral("其它出库单据管理")),
        row(404, 4, "mmKCPD", QStringLiteral("仓库盘点单据管理")),
        row(405, 4, "mmViewStock", QStringLiteral("查看商品库存状况")),
        row(406, 4, "mmInOutDetail", QStringLiteral("商品库存明细报表")),
        row(407, 4, "N21", QStringLiteral("商品进出存汇总表")),

        row(5, 0, "N6", QStringLiteral("财务管理")),
        row(501, 5, "mmYsInit", QStringLiteral("期初应收款管理")),
        row(502, 5, "mmYfInit", QStringLiteral("期初应付款管理")),
        row(503, 5, "mmSRDJ", QStringLiteral("日常收入单管理")),
        row(504, 5, "mmZCDJ", QStringLiteral("日常支出单管理")),
        row(505, 5, "mmRs", QStringLiteral("预收款单据管理")),
        row(506, 5, "mmRf", QStringLiteral("预付款单据管理")),
        row(507, 5, "mmSXSK", QStringLiteral("销售收款单管理")),
        row(508, 5, "mmCKFK", QStringLiteral("采购付款单管理")),
        row(509, 5, "mmYsSum", QStringLiteral("应收客户账款总帐")),
        row(510, 5, "mmYfSum", QStringLiteral("应付供应商账款总帐")),
        row(511, 5, "mmYSCount", QStringLiteral("应收客户账款对账单")),
        row(512, 5, "mmYfCount", QStringLiteral("应付供应商账款对账单")),
        row(513, 5, "mmBankDetail", QStringLiteral("资金帐户收支明细")),
        row(514, 5, "mmBankView", QStringLiteral("资金帐户余额查询")),

        row(6, 0, "N8", QStringLiteral("明细报表")),
        row(601, 6, "mmCKJHDetail", QStringLiteral("采购入库明细报表")),
        row(602, 6, "mmCKTHDetail", QStringLiteral("采购退货明细报表")),
        row(603, 6, "mmSXCHDetail", QStringLiteral("销售出库明细报表")),
        row(604, 6, "mmSXTHDetail", QStringLiteral("销售退货明细报表")),
        row(605, 6, "mmSPRKDetail", QStringLiteral("其它入库明细报表")),
        row(606, 6, "mmSPCKDetail", QStringLiteral("其它出库明细报表")),
        row(607, 6, "mmKCPDDetail", QStringLiteral("库存盘点明细报表")),
        row(608, 6, "mmSRDJDetail", QStringLiteral("日常收入明细报表")),
        row(609, 6, "mmZCDJDetail", QStringLiteral("日常支出明细报表")),
        row(610, 6, "mmSKDetail", QStringLiteral("销售收款明细报表")),
        row(611, 6, "mmFKDetail", QStringLiteral("采购付款明细报表")),

        row(7, 0, "N17", QStringLiteral("统计报表")),
        row(701, 7, "mmDaySaleReport", QStringLiteral("每日销售状况报表")),
        row(702, 7, "mmMonthSaleReport", QStringLiteral("月度销售状况报表")),
        row(703, 7, "mmYearSaleReport", QStringLiteral("年终销售状况报表")),
        row(704, 7, "mmCustomSaleReport", QStringLiteral("客户销售排行榜")),
        row(705, 7, "mmSpCos", QStringLiteral("商品销售利润统计")),
        row(706, 7, "mmCKJHCount", QStringLiteral("采购入库统计报表")),
        row(707, 7, "mmCKTHCount", QStringLiteral("采购退货统计报表")),
        row(708, 7, "mmSXCHCount", QStringLiteral("销售出库统计报表")),
        row(709, 7, "mmSXTHCount", QStringLiteral("销售退货统计报表")),
        row(710, 7, "mmSPRKCount", QStringLiteral("其它入库统计报表")),
        row(711, 7, "mmSPCKCount", QStringLiteral("其它出库统计报表")),
        row(712, 7, "mmSXSKCount", QStringLiteral("销售收款统计报表")),
        row(713, 7, "mmJHFKCount", QStringLiteral("采购付款统计报表")),

        row(8, 0, "N57", QStringLiteral("系统帮助")),
        row(801, 8, "N5", QStringLiteral("操作手册")),
        row(802, 8, "N3", QStringLiteral("一键升级到网络版")),
        row(803, 8, "N13", QStringLiteral("一键转换为单机版")),
        row(804, 8, "N11", QStringLiteral("联系我们")),
        row(80401, 804, "N26", QStringLiteral("发送电子邮件【推荐】")),
    };
}

// Toolbar buttons of the bill lists; the entry forms of the same kind check the same module, so
// btnAdd, btnPrint and btnSh there follow these rows too.
QList<Control> billListControls() {
    return {
        {1, "btnAdd", QStringLiteral("新开单")}, {2, "btnMod", QStringLiteral("修改")},
        {3, "btnDel", QStringLiteral("删除")},   {4, "btnView", QStringLiteral("查看")},
        {5, "btnExcel", QStringLiteral("导出")}, {6, "btnPrint", QStringLiteral("打印")},
        {7, "btnSh", QStringLiteral("审核")},    {8, "btnNoSh", QStringLiteral("去审")},
    };
}

// Master-data lists with an import button (the print button, captioned "导入" on these pages) and
// the mnemonic-code button.
QList<Control> masterListControls() {
    return {
        {1, "btnAdd", QStringLiteral("新增")},   {2, "btnMod", QStringLiteral("修改")},
        {3, "btnDel", QStringLiteral("删除")},   {4, "btnExcel", QStringLiteral("导出")},
        {5, "btnPrint", QStringLiteral("导入")}, {6, "BitBtn1", QStringLiteral("生成拼音简码")},
    };
}

QList<Control> goodsListControls() {
    QList<Control> c = masterListControls();
    c << Control{7, "BitBtn2", QStringLiteral("打印条码标签")};
    return c;
}

QList<Control> openingBalanceControls() {
    return {
        {1, "btnAdd", QStringLiteral("新增")},
        {2, "btnMod", QStringLiteral("修改")},
        {3, "btnDel", QStringLiteral("删除")},
        {4, "btnExcel", QStringLiteral("导出")},
    };
}

QList<Control> advanceListControls() {
    return {
        {1, "btnAdd", QStringLiteral("新增")},      {2, "btnMod", QStringLiteral("修改")},
        {3, "btnDel", QStringLiteral("删除")},      {4, "btnExcel", QStringLiteral("导出")},
        {5, "ToolButton1", QStringLiteral("审核")}, {6, "ToolButton2", QStringLiteral("去审")},
    };
}

QList<Control> bankBalanceControls() {
    return {
        {1, "btnExcel", QStringLiteral("导出")},
        {2, "ToolButton1", QStringLiteral("更新余额")},
    };
}

QList<Control> operatorControls() {
    return {
        {1, "btnAdd", QStringLiteral("新建")},       {2, "btnMod", QStringLiteral("修改")},
        {3, "btnDel", QStringLiteral("删除")},       {4, "btnSave", QStringLiteral("保存权限")},
        {5, "btnSelectAll", QStringLiteral("全选")}, {6, "btnClean", QStringLiteral("清选")},
    };
}

QList<FunModuleRow> build() {
    QList<FunModuleRow> rows = menuRows();

    const auto keyOf = [&rows](const char* module) {
        const QString name = QString::fromLatin1(module);
        for (const FunModuleRow& r : rows)
            if (r.IfForm == 1 && r.ModuleEnName == name) return r.MainKey;
        return 0;
    };
    const auto governs = [&rows, &keyOf](const char* module, const QList<Control>& controls) {
        const int parent = keyOf(module);
        for (const Control& c : controls)
            rows << FunModuleRow{parent * 100 + c.ordinal, parent, QString::fromLatin1(c.name), c.caption, 0};
    };

    for (const char* bills : {"mmCKJH", "mmCKTH", "mmSXCH", "mmSXTH", "mmRKDJ", "mmCKDJ", "mmKCPD", "mmSRDJ",
                              "mmZCDJ", "mmSXSK", "mmCKFK"})
        governs(bills, billListControls());
    governs("mmEmp", masterListControls());
    governs("mmCustom", masterListControls());
    governs("mmSpInfo", goodsListControls());
    governs("mmYsInit", openingBalanceControls());
    governs("mmYfInit", openingBalanceControls());
    governs("mmRs", advanceListControls());
    governs("mmRf", advanceListControls());
    governs("mmBankView", bankBalanceControls());
    governs("mmOperMan", operatorControls());
    return rows;
}

}  // namespace

QString adminOperatorCode() {
    return QStringLiteral("admin");
}

QString adminOperatorName() {
    return QStringLiteral("超级管理员");
}

const QList<FunModuleRow>& funModuleCatalogue() {
    static const QList<FunModuleRow> rows = build();
    return rows;
}

void insertInitialRows(Db& db) {
    const QList<FunModuleRow>& rows = funModuleCatalogue();
    for (const FunModuleRow& r : rows)
        db.exec(QStringLiteral("INSERT INTO ZlFunModule (MainKey, UpKey, ModuleEnName, ModuleChName, IfForm) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {r.MainKey, r.UpKey, r.ModuleEnName, r.ModuleChName, r.IfForm});

    // No hint question: an empty answer is not a hash and so never matches, which keeps password
    // recovery closed until the operator sets a question of his own.
    db.exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UserNote, UseState, "
                           "UserWenTi, UserDaan) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {adminOperatorCode(), adminOperatorName(), hashPassword(QString()), sqlv::text(QString()), 1,
             sqlv::text(QString()), sqlv::text(QString())});

    for (const FunModuleRow& r : rows)
        db.exec(
            QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, ModuleChName, "
                           "IfForm, CanPop) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {adminOperatorCode(), r.MainKey, r.UpKey, r.ModuleEnName, r.ModuleChName, r.IfForm, 1});
}

}  // namespace zv::schema
