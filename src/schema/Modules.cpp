/*
 * Builds the main menu's definition once and serves it to the rest of the program. The tree is
 * written below as nested item, menu and separator calls, where each entry carries only its
 * ordinal among its siblings. governAll then attaches to named items the form controls that rights
 * can disable, and assignKeys turns each ordinal into a full key. mainMenu caches the result in a
 * function-local static, and the name list and lookup walk that cached tree. The catalogue in
 * InitialRows.cpp derives each control's key as its item's key * 100 + the control's ordinal, so
 * ordinals written here become stored rights keys.
 */
#include "schema/Modules.h"

#include "schema/BillKinds.h"

namespace zv {

namespace {

// The name goes through fromLatin1, so menu item names are expected to be plain ASCII.
MenuItemDef item(int ordinal, const char* name, const QString& caption) {
    MenuItemDef d;
    d.key = ordinal;  // the ordinal until assignKeys() makes it the full key
    d.name = QString::fromLatin1(name);
    d.caption = caption;
    return d;
}

// A hidden item still gets a key and is still returned by mainMenuItemNames and findMainMenuItem;
// only the hidden flag tells it apart.
MenuItemDef hiddenItem(int ordinal, const char* name, const QString& caption) {
    MenuItemDef d = item(ordinal, name, caption);
    d.hidden = true;
    return d;
}

// A separator has no name or ordinal, and every walk in this file skips it. That is why sibling
// ordinals run on across separators without leaving gaps (mmModPas is 5 right after a separator).
MenuItemDef separator() {
    MenuItemDef d;
    d.separator = true;
    return d;
}

// Children number themselves from 1 again; assignKeys makes them unique by prefixing the parent's
// key.
MenuItemDef menu(int ordinal, const char* name, const QString& caption, QList<MenuItemDef> children) {
    MenuItemDef d = item(ordinal, name, caption);
    d.children = std::move(children);
    return d;
}

// Toolbar buttons of the bill lists; the entry forms of the same kind check the same module, so
// btnAdd, btnPrint and btnSh there follow these rows too.
QList<ControlDef> billListControls() {
    // These ordinals become part of stored keys (item key * 100 + ordinal), so renumbering them
    // changes the rights rows of existing account sets.
    return {
        {1, controls::btnAdd, QStringLiteral("新开单")}, {2, controls::btnMod, QStringLiteral("修改")},
        {3, controls::btnDel, QStringLiteral("删除")},   {4, controls::btnView, QStringLiteral("查看")},
        {5, controls::btnExcel, QStringLiteral("导出")}, {6, controls::btnPrint, QStringLiteral("打印")},
        {7, controls::btnSh, QStringLiteral("审核")},    {8, controls::btnNoSh, QStringLiteral("去审")},
    };
}

// The purchase and sales lists update invoice numbers too (popup item N19).
QList<ControlDef> tradeListControls() {
    // Ordinal 9 continues after billListControls' last ordinal, 8, so the two lists never share a
    // key.
    QList<ControlDef> c = billListControls();
    c << ControlDef{9, controls::N19, QStringLiteral("更新发票号码")};
    return c;
}

// Master-data lists with an import button (the print button, captioned "导入" on these pages) and
// the mnemonic-code button.
QList<ControlDef> masterListControls() {
    // Here btnPrint has ordinal 5 and btnExcel 4, unlike the bill lists; ordinals are scoped by
    // the governing item, so the same control name can carry different ordinals on different
    // items.
    return {
        {1, controls::btnAdd, QStringLiteral("新增")},
        {2, controls::btnMod, QStringLiteral("修改")},
        {3, controls::btnDel, QStringLiteral("删除")},
        {4, controls::btnExcel, QStringLiteral("导出")},
        {5, controls::btnPrint, QStringLiteral("导入")},
        {6, controls::BitBtn1, QStringLiteral("生成拼音简码")},
    };
}

QList<ControlDef> goodsListControls() {
    // Ordinals 7 and 8 continue after masterListControls' 6.
    QList<ControlDef> c = masterListControls();
    c << ControlDef{7, controls::BitBtn2, QStringLiteral("打印条码标签")};
    // The goods dialog's code change, which rewrites the code in every bill line naming the article.
    c << ControlDef{8, controls::btn1, QStringLiteral("修改商品编码")};
    return c;
}

// The partner list: its dialog's code change rewrites the code in every bill and balance naming the
// partner.
QList<ControlDef> partnerListControls() {
    // Ordinal 7 after masterListControls' 6; it does not collide with the goods list's btn1 (8)
    // because the item keys differ.
    QList<ControlDef> c = masterListControls();
    c << ControlDef{7, controls::btn1, QStringLiteral("修改往来单位编码")};
    return c;
}

// Each of the lists below starts again at 1, since a control's key is scoped by its item's key.
QList<ControlDef> openingBalanceControls() {
    return {
        {1, controls::btnAdd, QStringLiteral("新增")},
        {2, controls::btnMod, QStringLiteral("修改")},
        {3, controls::btnDel, QStringLiteral("删除")},
        {4, controls::btnExcel, QStringLiteral("导出")},
    };
}

// On these pages audit and reverse audit are ToolButton1/ToolButton2, not btnSh/btnNoSh, so the
// rights rows name those controls.
QList<ControlDef> advanceListControls() {
    return {
        {1, controls::btnAdd, QStringLiteral("新增")},
        {2, controls::btnMod, QStringLiteral("修改")},
        {3, controls::btnDel, QStringLiteral("删除")},
        {4, controls::btnExcel, QStringLiteral("导出")},
        {5, controls::ToolButton1, QStringLiteral("审核")},
        {6, controls::ToolButton2, QStringLiteral("去审")},
    };
}

QList<ControlDef> bankBalanceControls() {
    return {
        {1, controls::btnExcel, QStringLiteral("导出")},
        {2, controls::ToolButton1, QStringLiteral("更新余额")},
    };
}

QList<ControlDef> operatorControls() {
    return {
        {1, controls::btnAdd, QStringLiteral("新建")},
        {2, controls::btnMod, QStringLiteral("修改")},
        {3, controls::btnDel, QStringLiteral("删除")},
        {4, controls::btnSave, QStringLiteral("保存权限")},
        {5, controls::btnSelectAll, QStringLiteral("全选")},
        {6, controls::btnClean, QStringLiteral("清选")},
    };
}

// The match is exact and case-sensitive, unlike find further down. The search is depth-first and
// returns the first match, as a pointer into the list that stays valid only while that list is not
// resized.
MenuItemDef* findIn(QList<MenuItemDef>& items, const QString& name) {
    for (MenuItemDef& d : items) {
        if (!d.separator && d.name == name) return &d;
        if (MenuItemDef* inner = findIn(d.children, name)) return inner;
    }
    return nullptr;
}

// The controls each module's forms check.
void governAll(QList<MenuItemDef>& menu) {
    // Every module name passed in must name an item of the tree built in build(); Q_ASSERT checks
    // this in debug builds.
    const auto governs = [&menu](const char* module, const QList<ControlDef>& controls) {
        MenuItemDef* d = findIn(menu, QString::fromLatin1(module));
        Q_ASSERT(d);
        d->controls = controls;
    };
    // Every bill list: the purchase and sales lists add the invoice number.
    for (const schema::BillKind& k : schema::billKinds())
        if (!k.listModule.isEmpty())
            governs(k.listModule.toLatin1().constData(),
                    k.hasInvoice ? tradeListControls() : billListControls());
    // Staff use the master-data set without additions, while partners and goods append their
    // code-change buttons.
    governs("mmEmp", masterListControls());
    governs("mmCustom", partnerListControls());
    governs("mmSpInfo", goodsListControls());
    // Both opening-balance pages share one control set; each gets its own keys through its own
    // item key.
    governs("mmYsInit", openingBalanceControls());
    governs("mmYfInit", openingBalanceControls());
    governs("mmRs", advanceListControls());
    governs("mmRf", advanceListControls());
    governs("mmBankView", bankBalanceControls());
    governs("mmOperMan", operatorControls());
}

// Turns each entry's ordinal into its key: the parent's key * 100 + the ordinal.
void assignKeys(QList<MenuItemDef>& items, int parentKey) {
    // Example: top menu N38 (ordinal 1) gets 0*100+1 = 1, and mmOperMan (ordinal 3) gets 1*100+3 =
    // 103, so its btnSave (ordinal 4) becomes 10304 in the catalogue. N26 under N11 (4) under N57
    // (8) gets 80401. Ordinals must stay below 100, or a key would collide with a sibling's child.
    for (MenuItemDef& d : items) {
        if (d.separator) continue;
        d.key = parentKey * 100 + d.key;
        assignKeys(d.children, d.key);
    }
}

// The order of menus and items here is the menu order, and with the ordinals it fixes every key.
QList<MenuItemDef> build() {
    QList<MenuItemDef> m;

    // mmLog is hidden but still takes ordinal 10, so mmClean stays at 11.
    m << menu(1, "N38", QStringLiteral("系统管理"),
              {
                  item(1, "mmSysSet", QStringLiteral("系统全局参数设置")),
                  item(2, "mmNetConne", QStringLiteral("服务器连接设置")),
                  item(3, "mmOperMan", QStringLiteral("系统操作员管理")),
                  separator(),
                  item(4, "mmModWenTi", QStringLiteral("修改密码提示问题")),
                  item(5, "mmModPas", QStringLiteral("修改我的登陆密码")),
                  separator(),
                  item(6, "mmBackup", QStringLiteral("备份当前账套数据")),
                  item(7, "mmRest", QStringLiteral("恢复旧的账套数据")),
                  item(8, "mmReBuildData", QStringLiteral("压缩整理当前账套")),
                  item(9, "mmSQL", QStringLiteral("SQL脚本维护工具")),
                  hiddenItem(10, "mmLog", QStringLiteral("系统操作日志跟踪")),
                  item(11, "mmClean", QStringLiteral("系统状态初始化管理")),
                  separator(),
                  item(12, "mmClose", QStringLiteral("关闭打开的所有页面")),
                  item(13, "N9", QStringLiteral("重启软件")),
                  item(14, "mmLock", QStringLiteral("锁定系统")),
                  item(15, "mmOut", QStringLiteral("退出系统")),
              });

    m << menu(2, "N15", QStringLiteral("基础资料"),
              {
                  item(1, "mmEmp", QStringLiteral("公司职员管理")),
                  item(2, "mmCustom", QStringLiteral("客户供应商管理")),
                  separator(),
                  item(3, "mmCls", QStringLiteral("商品分类管理")),
                  item(4, "mmPinPai", QStringLiteral("商品品牌管理")),
                  item(5, "mmKg", QStringLiteral("商品规格管理")),
                  item(6, "mmDW", QStringLiteral("计量单位管理")),
                  item(7, "mmColor", QStringLiteral("商品颜色管理")),
                  item(8, "mmSpInfo", QStringLiteral("商品资料管理")),
                  separator(),
                  item(9, "mmMoneyType", QStringLiteral("结算方式管理")),
                  item(10, "mmBank", QStringLiteral("银行帐户管理")),
                  item(11, "mmFeeClass", QStringLiteral("日常费用项目")),
              });

    m << menu(3, "N31", QStringLiteral("进销管理"),
              {
                  item(1, "mmCKJH", QStringLiteral("采购入库单管理")),
                  item(2, "mmCKTH", QStringLiteral("采购退货单管理")),
                  separator(),
                  item(3, "mmSXCH", QStringLiteral("销售出库单管理")),
                  item(4, "mmSXTH", QStringLiteral("销售退货单管理")),
              });

    m << menu(4, "N49", QStringLiteral("仓库管理"),
              {
                  item(1, "mmInOutType", QStringLiteral("出入库类型设置")),
                  separator(),
                  item(2, "mmRKDJ", QStringLiteral("其它入库单据管理")),
                  item(3, "mmCKDJ", QStringLiteral("其它出库单据管理")),
                  item(4, "mmKCPD", QStringLiteral("仓库盘点单据管理")),
                  separator(),
                  item(5, "mmViewStock", QStringLiteral("查看商品库存状况")),
                  item(6, "mmInOutDetail", QStringLiteral("商品库存明细报表")),
                  item(7, "N21", QStringLiteral("商品进出存汇总表")),
              });

    m << menu(5, "N6", QStringLiteral("财务管理"),
              {
                  item(1, "mmYsInit", QStringLiteral("期初应收款管理")),
                  item(2, "mmYfInit", QStringLiteral("期初应付款管理")),
                  separator(),
                  item(3, "mmSRDJ", QStringLiteral("日常收入单管理")),
                  item(4, "mmZCDJ", QStringLiteral("日常支出单管理")),
                  item(5, "mmRs", QStringLiteral("预收款单据管理")),
                  item(6, "mmRf", QStringLiteral("预付款单据管理")),
                  item(7, "mmSXSK", QStringLiteral("销售收款单管理")),
                  item(8, "mmCKFK", QStringLiteral("采购付款单管理")),
                  separator(),
                  item(9, "mmYsSum", QStringLiteral("应收客户账款总帐")),
                  item(10, "mmYfSum", QStringLiteral("应付供应商账款总帐")),
                  item(11, "mmYSCount", QStringLiteral("应收客户账款对账单")),
                  item(12, "mmYfCount", QStringLiteral("应付供应商账款对账单")),
                  separator(),
                  item(13, "mmBankDetail", QStringLiteral("资金帐户收支明细")),
                  item(14, "mmBankView", QStringLiteral("资金帐户余额查询")),
              });

    m << menu(6, "N8", QStringLiteral("明细报表"),
              {
                  item(1, "mmCKJHDetail", QStringLiteral("采购入库明细报表")),
                  item(2, "mmCKTHDetail", QStringLiteral("采购退货明细报表")),
                  item(3, "mmSXCHDetail", QStringLiteral("销售出库明细报表")),
                  item(4, "mmSXTHDetail", QStringLiteral("销售退货明细报表")),
                  separator(),
                  item(5, "mmSPRKDetail", QStringLiteral("其它入库明细报表")),
                  item(6, "mmSPCKDetail", QStringLiteral("其它出库明细报表")),
                  item(7, "mmKCPDDetail", QStringLiteral("库存盘点明细报表")),
                  separator(),
                  item(8, "mmSRDJDetail", QStringLiteral("日常收入明细报表")),
                  item(9, "mmZCDJDetail", QStringLiteral("日常支出明细报表")),
                  item(10, "mmSKDetail", QStringLiteral("销售收款明细报表")),
                  item(11, "mmFKDetail", QStringLiteral("采购付款明细报表")),
              });

    m << menu(7, "N17", QStringLiteral("统计报表"),
              {
                  item(1, "mmDaySaleReport", QStringLiteral("每日销售状况报表")),
                  item(2, "mmMonthSaleReport", QStringLiteral("月度销售状况报表")),
                  item(3, "mmYearSaleReport", QStringLiteral("年终销售状况报表")),
                  item(4, "mmCustomSaleReport", QStringLiteral("客户销售排行榜")),
                  item(5, "mmSpCos", QStringLiteral("商品销售利润统计")),
                  separator(),
                  item(6, "mmCKJHCount", QStringLiteral("采购入库统计报表")),
                  item(7, "mmCKTHCount", QStringLiteral("采购退货统计报表")),
                  item(8, "mmSXCHCount", QStringLiteral("销售出库统计报表")),
                  item(9, "mmSXTHCount", QStringLiteral("销售退货统计报表")),
                  item(10, "mmSPRKCount", QStringLiteral("其它入库统计报表")),
                  item(11, "mmSPCKCount", QStringLiteral("其它出库统计报表")),
                  item(12, "mmSXSKCount", QStringLiteral("销售收款统计报表")),
                  item(13, "mmJHFKCount", QStringLiteral("采购付款统计报表")),
              });

    // N3 and N13 are hidden yet keep ordinals 2 and 3, so the visible sub-menu N11 keeps ordinal 4
    // and key 804.
    m << menu(8, "N57", QStringLiteral("系统帮助"),
              {
                  item(1, "N5", QStringLiteral("操作手册")),
                  hiddenItem(2, "N3", QStringLiteral("一键升级到网络版")),
                  hiddenItem(3, "N13", QStringLiteral("一键转换为单机版")),
                  separator(),
                  menu(4, "N11", QStringLiteral("联系我们"),
                       {
                           item(1, "N26", QStringLiteral("发送电子邮件【推荐】")),
                       }),
              });

    // Controls are attached by name, so governAll does not depend on keys; assignKeys then
    // rewrites only the keys of items and leaves control ordinals as they are.
    governAll(m);
    assignKeys(m, 0);
    return m;
}

// Walks the tree in pre-order, so a menu's name comes before its children's. Hidden items and
// menus are included; separators are not.
void collectNames(const QList<MenuItemDef>& items, QStringList& out) {
    for (const MenuItemDef& d : items) {
        if (d.separator) continue;
        out << d.name;
        collectNames(d.children, out);
    }
}

// Unlike findIn, this lookup ignores case, and it returns the first item found depth-first.
const MenuItemDef* find(const QList<MenuItemDef>& items, const QString& name) {
    for (const MenuItemDef& d : items) {
        if (!d.separator && d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
        if (const MenuItemDef* inner = find(d.children, name)) return inner;
    }
    return nullptr;
}

}  // namespace

// A function-local static is built on the first call only (thread-safe under C++11), and the
// returned reference stays valid for the rest of the program.
const QList<MenuItemDef>& mainMenu() {
    static const QList<MenuItemDef> menu = build();
    return menu;
}

// Builds a fresh list on each call, in the same pre-order as the tree.
QStringList mainMenuItemNames() {
    QStringList names;
    collectNames(mainMenu(), names);
    return names;
}

// Returns nullptr for an unknown name; the pointer refers into the cached tree and stays valid for
// the program's lifetime.
const MenuItemDef* findMainMenuItem(const QString& name) {
    return find(mainMenu(), name);
}

}  // namespace zv
