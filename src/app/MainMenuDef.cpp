/*
 * Builds the main window's menu tree once, from small helpers that fill in MenuItemDef values, and
 * keeps it in a function-local static list. The rest of the program reads that list through three
 * entry points: the tree itself, a flat depth-first list of item names, and a lookup by name that
 * ignores case. Both walks skip separators. Hidden items are included in both, so they still count
 * as named entries and rights modules. The order of the menus in build() decides the order of the
 * flat name list.
 */
#include "app/MainMenuDef.h"

namespace zv {

namespace {

// Names are plain ASCII object names, so Latin-1 conversion keeps them exactly as written;
// shortcut stays empty and both flags stay false.
MenuItemDef item(const char* name, const QString& caption) {
    MenuItemDef d;
    d.name = QString::fromLatin1(name);
    d.caption = caption;
    return d;
}

// A hidden item keeps its name and caption, so collectNames still lists it and find still returns
// it; only the flag differs from item().
MenuItemDef hiddenItem(const char* name, const QString& caption) {
    MenuItemDef d = item(name, caption);
    d.hidden = true;
    return d;
}

// A separator has an empty name and caption and no children; the walks below skip it by its flag
// rather than by its empty name.
MenuItemDef separator() {
    MenuItemDef d;
    d.separator = true;
    return d;
}

// The children list is moved into the entry rather than copied; a menu is an item() whose children
// make it a sub-menu, and it can itself be a child, as N11 is inside N57.
MenuItemDef menu(const char* name, const QString& caption, QList<MenuItemDef> children) {
    MenuItemDef d = item(name, caption);
    d.children = std::move(children);
    return d;
}

// The order here is the menu order that mainMenuItemNames reports. The lists hold eight top-level
// menus, and one nested sub-menu (N11) sits inside the last of them.
QList<MenuItemDef> build() {
    QList<MenuItemDef> m;

    m << menu("N38", QStringLiteral("系统管理"),
              {
                  item("mmSysSet", QStringLiteral("系统全局参数设置")),
                  item("mmNetConne", QStringLiteral("服务器连接设置")),
                  item("mmOperMan", QStringLiteral("系统操作员管理")),
                  separator(),
                  item("mmModWenTi", QStringLiteral("修改密码提示问题")),
                  item("mmModPas", QStringLiteral("修改我的登陆密码")),
                  separator(),
                  item("mmBackup", QStringLiteral("备份当前账套数据")),
                  item("mmRest", QStringLiteral("恢复旧的账套数据")),
                  item("mmReBuildData", QStringLiteral("压缩整理当前账套")),
                  item("mmSQL", QStringLiteral("SQL脚本维护工具")),
                  hiddenItem("mmLog", QStringLiteral("系统操作日志跟踪")),
                  item("mmClean", QStringLiteral("系统状态初始化管理")),
                  separator(),
                  item("mmClose", QStringLiteral("关闭打开的所有页面")),
                  item("N9", QStringLiteral("重启软件")),
                  item("mmLock", QStringLiteral("锁定系统")),
                  item("mmOut", QStringLiteral("退出系统")),
              });

    m << menu("N15", QStringLiteral("基础资料"),
              {
                  item("mmEmp", QStringLiteral("公司职员管理")),
                  item("mmCustom", QStringLiteral("客户供应商管理")),
                  separator(),
                  item("mmCls", QStringLiteral("商品分类管理")),
                  item("mmPinPai", QStringLiteral("商品品牌管理")),
                  item("mmKg", QStringLiteral("商品规格管理")),
                  item("mmDW", QStringLiteral("计量单位管理")),
                  item("mmColor", QStringLiteral("商品颜色管理")),
                  item("mmSpInfo", QStringLiteral("商品资料管理")),
                  separator(),
                  item("mmMoneyType", QStringLiteral("结算方式管理")),
                  item("mmBank", QStringLiteral("银行帐户管理")),
                  item("mmFeeClass", QStringLiteral("日常费用项目")),
              });

    m << menu("N31", QStringLiteral("进销管理"),
              {
                  item("mmCKJH", QStringLiteral("采购入库单管理")),
                  item("mmCKTH", QStringLiteral("采购退货单管理")),
                  separator(),
                  item("mmSXCH", QStringLiteral("销售出库单管理")),
                  item("mmSXTH", QStringLiteral("销售退货单管理")),
              });

    m << menu("N49", QStringLiteral("仓库管理"),
              {
                  item("mmInOutType", QStringLiteral("出入库类型设置")),
                  separator(),
                  item("mmRKDJ", QStringLiteral("其它入库单据管理")),
                  item("mmCKDJ", QStringLiteral("其它出库单据管理")),
                  item("mmKCPD", QStringLiteral("仓库盘点单据管理")),
                  separator(),
                  item("mmViewStock", QStringLiteral("查看商品库存状况")),
                  item("mmInOutDetail", QStringLiteral("商品库存明细报表")),
                  item("N21", QStringLiteral("商品进出存汇总表")),
              });

    m << menu("N6", QStringLiteral("财务管理"),
              {
                  item("mmYsInit", QStringLiteral("期初应收款管理")),
                  item("mmYfInit", QStringLiteral("期初应付款管理")),
                  separator(),
                  item("mmSRDJ", QStringLiteral("日常收入单管理")),
                  item("mmZCDJ", QStringLiteral("日常支出单管理")),
                  item("mmRs", QStringLiteral("预收款单据管理")),
                  item("mmRf", QStringLiteral("预付款单据管理")),
                  item("mmSXSK", QStringLiteral("销售收款单管理")),
                  item("mmCKFK", QStringLiteral("采购付款单管理")),
                  separator(),
                  item("mmYsSum", QStringLiteral("应收客户账款总帐")),
                  item("mmYfSum", QStringLiteral("应付供应商账款总帐")),
                  item("mmYSCount", QStringLiteral("应收客户账款对账单")),
                  item("mmYfCount", QStringLiteral("应付供应商账款对账单")),
                  separator(),
                  item("mmBankDetail", QStringLiteral("资金帐户收支明细")),
                  item("mmBankView", QStringLiteral("资金帐户余额查询")),
              });

    m << menu("N8", QStringLiteral("明细报表"),
              {
                  item("mmCKJHDetail", QStringLiteral("采购入库明细报表")),
                  item("mmCKTHDetail", QStringLiteral("采购退货明细报表")),
                  item("mmSXCHDetail", QStringLiteral("销售出库明细报表")),
                  item("mmSXTHDetail", QStringLiteral("销售退货明细报表")),
                  separator(),
                  item("mmSPRKDetail", QStringLiteral("其它入库明细报表")),
                  item("mmSPCKDetail", QStringLiteral("其它出库明细报表")),
                  item("mmKCPDDetail", QStringLiteral("库存盘点明细报表")),
                  separator(),
                  item("mmSRDJDetail", QStringLiteral("日常收入明细报表")),
                  item("mmZCDJDetail", QStringLiteral("日常支出明细报表")),
                  item("mmSKDetail", QStringLiteral("销售收款明细报表")),
                  item("mmFKDetail", QStringLiteral("采购付款明细报表")),
              });

    m << menu("N17", QStringLiteral("统计报表"),
              {
                  item("mmDaySaleReport", QStringLiteral("每日销售状况报表")),
                  item("mmMonthSaleReport", QStringLiteral("月度销售状况报表")),
                  item("mmYearSaleReport", QStringLiteral("年终销售状况报表")),
                  item("mmCustomSaleReport", QStringLiteral("客户销售排行榜")),
                  item("mmSpCos", QStringLiteral("商品销售利润统计")),
                  separator(),
                  item("mmCKJHCount", QStringLiteral("采购入库统计报表")),
                  item("mmCKTHCount", QStringLiteral("采购退货统计报表")),
                  item("mmSXCHCount", QStringLiteral("销售出库统计报表")),
                  item("mmSXTHCount", QStringLiteral("销售退货统计报表")),
                  item("mmSPRKCount", QStringLiteral("其它入库统计报表")),
                  item("mmSPCKCount", QStringLiteral("其它出库统计报表")),
                  item("mmSXSKCount", QStringLiteral("销售收款统计报表")),
                  item("mmJHFKCount", QStringLiteral("采购付款统计报表")),
              });

    m << menu("N57", QStringLiteral("系统帮助"),
              {
                  item("N5", QStringLiteral("操作手册")),
                  hiddenItem("N3", QStringLiteral("一键升级到网络版")),
                  hiddenItem("N13", QStringLiteral("一键转换为单机版")),
                  separator(),
                  menu("N11", QStringLiteral("联系我们"),
                       {
                           item("N26", QStringLiteral("发送电子邮件【推荐】")),
                       }),
              });

    return m;
}

// Appends each non-separator name before recursing into its children, so the result is depth-first
// pre-order. For the last menu this gives N57, N5, N3, N13, N11, N26. The hidden N3 and N13 are
// kept.
void collectNames(const QList<MenuItemDef>& items, QStringList& out) {
    for (const MenuItemDef& d : items) {
        if (d.separator) continue;
        out << d.name;
        collectNames(d.children, out);
    }
}

// Tests each entry before its children and returns the first match in menu order, so a parent wins
// over a child of the same name. For example, "MMSXCH" finds the entry named "mmSXCH".
const MenuItemDef* find(const QList<MenuItemDef>& items, const QString& name) {
    for (const MenuItemDef& d : items) {
        // The separator test keeps an empty search name from matching a separator, whose name is
        // also empty.
        if (!d.separator && d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
        if (const MenuItemDef* inner = find(d.children, name)) return inner;
    }
    // Also reached for an empty list, which is the recursion's base case for entries without
    // children.
    return nullptr;
}

}  // namespace

const QList<MenuItemDef>& mainMenu() {
    // Built on the first call only; later calls return the same list. The list lives until the
    // program ends, so references to it and pointers returned by find stay valid.
    static const QList<MenuItemDef> menu = build();
    return menu;
}

QStringList mainMenuItemNames() {
    QStringList names;
    collectNames(mainMenu(), names);
    return names;
}

const MenuItemDef* findMainMenuItem(const QString& name) {
    return find(mainMenu(), name);
}

}  // namespace zv
