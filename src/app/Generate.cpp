/*
 * Fills a new, empty company database with a simulated trading history that can be repeated, then
 * derives the stored balances from it. generateCompany checks the options and runs a Generator.
 * The Generator draws every choice from one seeded Rng, so equal options and seed give equal rows.
 * It first writes the master data: attribute lists, a three-level class tree, goods, partners,
 * employees, fund accounts and fee items. It then writes opening balances and walks the days of
 * the history, writing trades, stock moves, stock-takes, income, expenses, advances and the
 * receipts and payments that settle earlier bills. Rows go out in multi-row INSERTs through
 * RowBatch, whose line batches flush their header batch first, all in one write transaction that
 * closeBooks finishes by deriving settled amounts and balances.
 */
#include "app/Generate.h"

#include "bills/BillData.h"
#include "bills/Recount.h"
#include "masterdata/Goods.h"
#include "masterdata/Partners.h"
#include "masterdata/Recode.h"
#include "schema/BillKinds.h"
#include "schema/Settlement.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

namespace zv {

namespace {

// ---- randomness --------------------------------------------------------------------------------

// xoshiro256** seeded through splitmix64: the same seed gives the same numbers with any compiler and
// standard library, which the distributions of <random> do not promise.
class Rng {
public:
    // The seed is advanced by a fixed increment before each of the four state words is mixed from
    // it, so the state, and with it the whole sequence, depends on the seed alone.
    explicit Rng(quint64 seed) {
        for (quint64& s : s_) {
            seed += 0x9E3779B97F4A7C15ULL;
            quint64 z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            s = z ^ (z >> 31);
        }
    }
    // The output is taken from the second state word before the state advances; the xor and shift
    // steps must keep this order, since each one reads a word that the step before it changed.
    quint64 next() {
        const quint64 result = rotl(s_[1] * 5, 7) * 9;
        const quint64 t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // Uniform in [0, n); the bias of the remainder is far below anything a history shows.
    qint64 below(qint64 n) { return n <= 1 ? 0 : static_cast<qint64>(next() % static_cast<quint64>(n)); }
    // Uniform in [lo, hi].
    int range(int lo, int hi) { return lo + static_cast<int>(below(qint64(hi) - lo + 1)); }
    // True with a chance of p in 100: a p of 0 is never true and a p of 100 or more always is.
    // below(n) gives 0 for an n of 1 or less, and range widens to qint64 before adding one, so
    // range(lo, hi) covers both ends without overflow.
    bool percent(int p) { return below(100) < p; }
    template <class T>
    const T& pick(const QList<T>& list) {
        // The list must not be empty: below(0) gives index 0, and an empty list has no such index.
        return list.at(below(list.size()));
    }
    template <class T>
    const T& pick(const std::vector<T>& list) {
        // Same rule as the QList overload: the vector must hold at least one element.
        return list.at(static_cast<std::size_t>(below(static_cast<qint64>(list.size()))));
    }

private:
    // k must lie between 1 and 63, since shifting by 64 is undefined; the calls use 7 and 45.
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    std::array<quint64, 4> s_{};
};

// ---- writing -----------------------------------------------------------------------------------

// Rows of one table written in multi-row INSERTs with bound values. A batch of lines names the batch
// of its headers, which is written first so that the lines' foreign key finds them.
class RowBatch {
public:
    // The constructor sizes a full batch so that it stays under kValuesPerStatement values. The 18
    // columns of ZlSpInfo give 2000 / 18 = 111 rows, or 1998 values, per INSERT, and a table with
    // more columns than the limit still writes one row at a time. A parent, when one is given,
    // must outlive this batch.
    RowBatch(Db& db, QString table, QStringList columns, RowBatch* parent = nullptr)
        : db_(db),
          table_(std::move(table)),
          columns_(std::move(columns)),
          parent_(parent),
          perStatement_(std::max(1, kValuesPerStatement / static_cast<int>(columns_.size()))) {}

    // The row must hold one value per column, in column order. A batch that becomes full is
    // written at once, so values_ never holds more than perStatement_ rows.
    void add(const QVariantList& row) {
        Q_ASSERT(row.size() == columns_.size());
        values_ += row;
        if (++rows_ == perStatement_) flush();
    }
    void flush() {
        if (rows_ == 0) return;
        // The parent's pending rows go out first, so header rows exist before any line that refers
        // to them; a parent with nothing pending returns at once.
        if (parent_) parent_->flush();
        if (rows_ == perStatement_) {
            // Every full batch of a table uses the same statement text, built once and kept in
            // fullSql_; only a shorter final batch needs its own.
            if (fullSql_.isEmpty()) fullSql_ = sql(perStatement_);
            db_.exec(fullSql_, values_);
        } else {
            db_.exec(sql(rows_), values_);
        }
        values_.clear();
        rows_ = 0;
    }

private:
    // Well below SQLite's and PostgreSQL's limits on the values of one statement.
    static constexpr int kValuesPerStatement = 2000;

    // Builds one placeholder group per row: with columns a, b, c and two rows the text is INSERT
    // INTO t (a,b,c) VALUES (?,?,?),(?,?,?). The column list must not be empty.
    QString sql(int rows) const {
        const QString one =
            QStringLiteral("(?") + QStringLiteral(",?").repeated(columns_.size() - 1) + QStringLiteral(")");
        QStringList all;
        all.reserve(rows);
        for (int i = 0; i < rows; ++i) all << one;
        return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table_, columns_.join(u',')) +
               all.join(u',');
    }

    Db& db_;
    QString table_;
    QStringList columns_;
    // The batch whose rows must reach the database before this one's; this batch does not own it.
    RowBatch* parent_;
    // Rows per full INSERT, never less than one.
    int perStatement_;
    // Pending values, row after row, each row in column order.
    QVariantList values_;
    // Rows now held in values_; add and flush keep this equal to values_.size() divided by the
    // column count.
    int rows_ = 0;
    // Text of the full-size INSERT, built the first time a full batch is written.
    QString fullSql_;
};

// ---- names -------------------------------------------------------------------------------------

QStringList words(const char* utf8) {
    // Splits a space-separated UTF-8 list and drops empty pieces, so a doubled space in the tables
    // below adds no empty name.
    return QString::fromUtf8(utf8).split(u' ', Qt::SkipEmptyParts);
}

// One product line of the class tree. Its products, units and sizes are each one space-separated
// string that words() splits.
struct TopClass {
    const char* name;
    const char* products;  // the second level: one class per product
    const char* units;
    const char* kgs;
    int minPrice;  // the cost of one unit of the cheapest grade, in yuan
    // Upper end, inclusive, of the yuan drawn for the cheapest grade's unit cost.
    int maxPrice;
};
// Under each line, the class tree gets one class per product and, under each product, one class
// per grade. Goods take their units and sizes from their own line's lists.
const TopClass kTopClasses[] = {
    {"食品饮料", "矿泉水 绿茶 苏打饼干 方便面 火腿肠 纯牛奶 橙汁 速溶咖啡 巧克力 薯片", "瓶 箱 袋 包 盒",
     "500ml 550ml 1.5L 250g 100g 24瓶/箱 12袋/箱 整箱", 1, 60},
    {"日用百货", "洗衣粉 牙膏 毛巾 洗发水 沐浴露 抽纸 垃圾袋 拖把 衣架 香皂", "袋 支 条 瓶 提 个 包",
     "400g 120g 750ml 1kg 3层 10卷 大号 中号 标准装", 2, 80},
    {"五金工具", "螺丝刀 活动扳手 冲击钻 尖嘴钳 钢卷尺 羊角锤 水平尺 角磨机 不锈钢合页 防盗门锁",
     "把 台 个 套 只", "6寸 8寸 10寸 3米 5米 800W 1200W 4寸 套装", 5, 400},
    {"电子产品", "充电器 数据线 蓝牙耳机 无线鼠标 机械键盘 移动电源 蓝牙音箱 路由器 U盘 插线板",
     "个 条 副 台 只", "1米 2米 10000mAh 20000mAh 32G 64G 128G 千兆 3孔 5孔", 8, 300},
    {"文具办公", "中性笔 笔记本 文件夹 订书机 计算器 复印纸 透明胶带 办公剪刀 便利贴 墨盒",
     "支 本 个 包 箱 卷 盒", "0.5mm 0.38mm A4 A5 B5 70g 80g 12支/盒 彩色", 1, 120},
    {"服装鞋帽", "纯棉T恤 衬衫 运动鞋 棉袜 棒球帽 夹克 牛仔裤 羊毛围巾 针织手套 拖鞋", "件 双 顶 条 套",
     "S M L XL XXL 39码 40码 41码 42码 均码", 5, 260},
    {"家用电器", "电饭煲 电水壶 吹风机 电风扇 微波炉 豆浆机 挂烫机 吸尘器 加湿器 护眼台灯", "台 个 只",
     "3L 4L 5L 1.7L 1800W 2000W 20L 23L 落地式 台式", 30, 900},
    {"建材装饰", "抛光砖 乳胶漆 PPR水管 铜芯电线 开关面板 LED灯泡 实木地板 玻璃胶 防水涂料 石膏板",
     "片 桶 米 卷 个 只 平方米 支 张", "800x800 600x600 5L 18L 20mm 25mm 2.5平方 4平方 9W 12W", 3, 200},
};
// The grades run from cheapest to dearest. A grade's index also indexes kGradeFactor, so the two
// lists must keep the same length and order.
const char* const kGrades = "经济型 标准型 高端型";
const int kGradeFactor[] = {10, 18, 35};  // tenths of the cheapest grade's cost
const char* const kBrands = "华丰 金鼎 红星 蓝海 天成 美佳 永达 雅诺 康源 百瑞 恒通 新世纪 东方 凯利 宏图";
const char* const kColors = "白色 黑色 红色 蓝色 灰色 银色 绿色 金色 粉色 咖啡色";
const char* const kCities =
    "北京 上海 广州 深圳 杭州 南京 苏州 成都 武汉 西安 重庆 天津 长沙 郑州 济南 青岛 厦门 宁波 合肥 福州 "
    "温州 无锡 佛山 东莞 昆明";
const char* const kSyllables =
    "华 兴 盛 达 鑫 隆 泰 源 恒 通 宏 瑞 丰 创 佳 美 福 祥 和 信 益 新 金 万 康 汇 联 德 荣 昌 远 嘉 顺 安 "
    "博";
const char* const kTrades = "贸易 商贸 百货 电子 五金 食品 实业 科技 日化 建材 服饰 电器 超市 便利店";
// Repeated entries weigh the draw: pick is uniform over the list, so the first form comes three
// times in seven.
const char* const kFirms = "有限公司 有限公司 有限公司 商行 经营部 批发部 有限责任公司";
const char* const kOthers = "物业管理处 物流有限公司 运输队 广告有限公司 会计师事务所 保洁服务部 快递服务站";
const char* const kStreets =
    "人民路 中山路 建设路 解放路 新华路 长江路 和平路 文化路 青年路 胜利路 南京路 东风路";
const char* const kSurnames = "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 林 罗 高 郑 梁 谢 宋 唐";
const char* const kGiven =
    "伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂 英 华 建 文 辉 鹏 玲 飞";
// Fee items are written to ZlFeeClass. The first two expense items are the fixed fees charged on
// the first of every month.
const char* const kIncomeFees = "利息收入 租金收入 废品收入 其他收入";
const char* const kExpenseFees = "房租 员工工资 水电费 运输费 办公费用 电话费 差旅费 业务招待费 维修费 税费";
const char* const kMoneyTypes = "现金 转账 支票 微信 支付宝";
const char* const kInTypes = "赠品入库 生产入库 调拨入库 其它入库";
const char* const kOutTypes = "领用出库 报损出库 赠送出库 调拨出库";

// An EAN-13 barcode under the country prefix 69, distinct for every number below 10^10.
QString barcode(qint64 n) {
    // The ten digits after 69 are (n × 7919 + 12345) mod 10^10, zero-padded. 7919 is odd and no
    // multiple of 5, so it shares no factor with 10^10, and distinct n below 10^10 give distinct
    // bodies. For n = 0 the body is 690000012345.
    const QString body = QStringLiteral("69") + QStringLiteral("%1").arg((n * 7919 + 12345) % 10000000000LL,
                                                                         10, 10, QLatin1Char('0'));
    // The check digit weighs the twelve digits by 1, 3, 1, 3 and so on. For 690000012345 the sum
    // is 66, so the check digit is (10 − 6) mod 10 = 4 and the code is 6900000123454.
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (body.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
    return body + QChar(u'0' + (10 - sum % 10) % 10);
}

QString serial(const QString& prefix, qint64 n, int width) {
    // Zero-pads n to width digits after the prefix, so serial("S", 7, 5) gives S00007; a number
    // wider than width is not cut.
    return prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// ---- the company -------------------------------------------------------------------------------

struct Goods {
    // The goods text that each of its bill lines repeats.
    QString code, name, color, kg, unit;
    Money cost, out;  // purchase and sales price
    // The quantity the simulation holds, kept equal to what the written bills move. Only moveStock
    // changes it, and it never falls below zero.
    Money stock;
    int stocked = -1;  // position in the list of goods in stock; -1 while none is
};

// Decides which of the customers_, suppliers_ and others_ lists a partner joins and which type
// text it is written with.
enum class PartnerType { Customer, Supplier, Other };

struct Partner {
    QString code, name, addr, phone, man;
    PartnerType type = PartnerType::Customer;
    Money ys, yf;  // what is left of the partner's advance receipts and payments
};

// A fund account. id is the key that ZlBank returned, and bills store it next to the account's
// name and code.
struct Account {
    qint64 id = 0;
    QString name, code;
};

// A trade bill or opening balance that receipts or payments settle, in the figures a receipt or
// payment line enters (a return's negated).
struct OpenBill {
    // The code that a settling line names as its BusBillCode.
    QString code;
    QString typeText;  // the BillType text the settling lines store
    // Index into partners_.
    int partner = 0;
    bool payment = false;  // settled by payments (JHFK) rather than receipts (SXSK)
    Money amount;          // BillMoney
    Money due;             // BillMoney less the bill's discount
    // Sum of what the settling lines have settled so far; a bill stays open while due − settled is
    // not zero.
    Money settled;
};

// One settling of an open bill planned for a day; a partial one settles about half of what is open.
struct Settling {
    // Index into bills_, which only grows, so the index stays valid.
    int bill = 0;
    // A partial settling takes half of what is open that day, rounded to whole units; a full one
    // takes all of it.
    bool partial = false;
};

// The code must be one that the schema defines.
const schema::BillKind& kindOf(const char* code) {
    const schema::BillKind* k = schema::billKindByCode(QString::fromLatin1(code));
    Q_ASSERT(k);
    return *k;
}

// Holds the whole simulated company in memory while writing it: goods with their stock, partners
// with their advances, the open bills and the settlings planned for each day. run is the only
// entry point and is meant to be called once, since it refuses tables that already hold rows.
class Generator {
public:
    // The history runs from first_ to o.end, both days included. One year ending on day D starts
    // the day after D a year earlier, so days_ is 365 or 366. auditor_ becomes the auditor and
    // operator of every row.
    Generator(Db& db, const GenerateOptions& o, const std::function<void(int)>& progress)
        : db_(db), o_(o), progress_(progress), rng_(o.seed) {
        first_ = o.end.addYears(-o.years).addDays(1);
        days_ = static_cast<int>(first_.daysTo(o.end)) + 1;
        auditor_ = sqlv::text(o.operatorName);
    }

    // The order matters. Master data supplies the codes that bills repeat, and openingBalances
    // sizes the per-day settling lists before anything plans a settling. history fills the
    // batches, and every batch is flushed before closeBooks, whose SQL reads the written bills.
    GenerateReport run() {
        WriteTransaction tx(db_);
        refuseUnlessEmpty();
        // The whole history is one transaction: a page cache that holds it spares SQLite from writing
        // pages out and reading them back before the commit. The connection's own size comes back after.
        const bool sqlite = db_.type() == DbType::SQLite;
        // The connection's current cache size is read first, so that it can be set back after the
        // commit.
        const QVariant cacheSize = sqlite ? db_.scalar(QStringLiteral("PRAGMA cache_size")) : QVariant();
        if (sqlite) db_.exec(QStringLiteral("PRAGMA cache_size = -262144"));
        masterData();
        openBatches();
        openingBalances();
        history();
        // batches_ holds each header batch before its lines, and a line batch flushes its header
        // batch anyway, so the remaining rows go out in an order the foreign keys accept.
        for (auto& b : batches_) b->flush();
        report(100);
        // Runs inside the transaction, so the derived balances are committed together with the
        // bills.
        closeBooks();
        tx.commit();
        if (sqlite) db_.exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize.toLongLong()));
        // Fresh statistics, so that the first queries on the new rows are planned for their numbers.
        if (!sqlite) db_.exec(QStringLiteral("ANALYZE"));
        return report_;
    }

private:
    // ---- master data ---------------------------------------------------------------------------

    void refuseUnlessEmpty() {
        // The goods table, the partner table and every bill kind's header table must all be empty.
        // One row in any of them refuses the run, with a message naming that table, before
        // anything is written.
        QStringList tables{QStringLiteral("ZlSpInfo"), QStringLiteral("ZlCustom")};
        for (const schema::BillKind& k : schema::billKinds()) tables << k.headerTable;
        for (const QString& t : tables)
            if (db_.exists(QStringLiteral("SELECT 1 FROM %1").arg(t) + Dialect::limit(1)))
                throw GenerateRefused(
                    QStringLiteral(
                        "账套中已有商品、往来单位或单据（%1 表不是空的）。模拟数据只能生成到新建的空账套中。")
                        .arg(t));
    }

    QVariant stamp(const QDate& day) {
        // A time on the given day between 08:00:00 and 17:59:59, drawn to the second.
        return sqlv::dateTime(QDateTime(day, QTime(8, 0).addSecs(rng_.below(10 * 3600))));
    }

    void masterData() {
        // Master data is stamped 30 days before the history starts, so it is older than every
        // bill.
        const QDate setUp = first_.addDays(-30);
        // Attribute lists.
        const auto list = [&](const char* table, const char* column, const QStringList& names) {
            for (const QString& n : names)
                db_.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                             .arg(QLatin1String(table), QLatin1String(column)),
                         {n});
        };
        QStringList units, kgs;
        // Units and sizes shared by several product lines are written once, in the order they are
        // first met.
        for (const TopClass& t : kTopClasses) {
            for (const QString& u : words(t.units))
                if (!units.contains(u)) units << u;
            for (const QString& s : words(t.kgs))
                if (!kgs.contains(s)) kgs << s;
        }
        list("ZlDW", "DWName", units);
        list("ZlSpKg", "SpKg", kgs);
        list("ZlSpColor", "SpColor", words(kColors));
        list("ZlSpPinPai", "SpPinPai", words(kBrands));
        list("ZlMoneyType", "MoneyType", words(kMoneyTypes));
        list("ZlInOutType", "ClassName", words(kInTypes) + words(kOutTypes));

        // Classes: product lines, products, grades; goods hang under the grades.
        struct Leaf {
            // MainID of the grade class that goods are filed under.
            int id;
            const TopClass* top;
            QString product;
            // Index into kGrades and kGradeFactor.
            int grade;
            QStringList units, kgs;
        };
        std::vector<Leaf> leaves;
        // Inserts one class, counts it in the report and returns the MainID the database assigned,
        // which the class's children use as ParentID. Top classes take parent 0.
        const auto addClass = [&](int parent, const QString& name) {
            ++report_.classes;
            return static_cast<int>(db_.insertReturningId(
                QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClsName, OperMan, InputDate, LastModDate) "
                               "VALUES (?, ?, ?, ?, ?)") +
                    Dialect::returning(QStringLiteral("MainID")),
                {parent, name, auditor_, stamp(setUp), stamp(setUp)}));
        };
        // Eight product lines of ten products, each with three grades, give 8 + 80 + 240 = 328
        // classes and 240 leaves for goods to hang under.
        for (const TopClass& t : kTopClasses) {
            const int top = addClass(0, QString::fromUtf8(t.name));
            for (const QString& product : words(t.products)) {
                const int mid = addClass(top, product);
                const QStringList grades = words(kGrades);
                for (int g = 0; g < grades.size(); ++g)
                    leaves.push_back(
                        {addClass(mid, grades.at(g)), &t, product, g, words(t.units), words(t.kgs)});
            }
        }

        const QStringList brands = words(kBrands), colors = words(kColors);
        RowBatch goods(
            db_, QStringLiteral("ZlSpInfo"),
            words("SpCode SpName SpPinPai SpColor SpKg SpSn SpClass SpDw SpPrice SpOutPrice SpNote "
                  "InputDate LastModDate OperMan SpState SpLow SpHi IMCode"));
        // Codes are at least five digits wide and wide enough for the largest number: 123456 goods
        // get codes S000001 to S123456.
        const int width = std::max(5, static_cast<int>(QString::number(o_.goods).size()));
        goods_.resize(static_cast<std::size_t>(o_.goods));
        for (int i = 0; i < o_.goods; ++i) {
            Goods& g = goods_[static_cast<std::size_t>(i)];
            // Each goods draws its leaf uniformly, and with the leaf its class, product, units,
            // sizes and price range.
            const Leaf& leaf = rng_.pick(leaves);
            const QString brand = rng_.pick(brands);
            g.code = serial(QStringLiteral("S"), i + 1, width);
            g.kg = rng_.pick(leaf.kgs);
            g.unit = rng_.pick(leaf.units);
            // Forty goods in a hundred carry a colour; the rest keep an empty one.
            g.color = rng_.percent(40) ? rng_.pick(colors) : QString();
            g.name = brand + leaf.product + QStringLiteral(" ") + QString::number(rng_.range(100, 999)) +
                     QStringLiteral("型");
            const int yuan = rng_.range(leaf.top->minPrice, leaf.top->maxPrice);
            // The raw cost is yuan × grade factor × 1000, plus 0 to 99 hundreds. For example, 5
            // yuan at the standard grade's factor of 18 gives 90000 raw, 1.8 times the 50000 of
            // the cheapest grade, plus up to 9900.
            g.cost = Money::fromRaw(qint64(yuan) * kGradeFactor[leaf.grade] * 1000 + rng_.below(100) * 100);
            // Sold at 25 % to 60 % above cost, to the ten cents.
            g.out = (g.cost * Money::fromRaw(12500 + rng_.below(3500))).roundedHalfEven(1);
            // Three goods in ten get an SpLow of 2 to 10 units and an SpHi of 200 to 900; the
            // others store zero for both.
            const bool watched = rng_.percent(30);
            // The values follow the column list above one for one. barcode takes the zero-based
            // index, so every goods gets a distinct SpSn.
            goods.add({g.code, g.name, brand, g.color, g.kg, barcode(i), leaf.id, g.unit, sqlv::money(g.cost),
                       sqlv::money(g.out), QString(), stamp(setUp), stamp(setUp), auditor_,
                       masterdata::goodsText::kStateInUse,
                       sqlv::money(watched ? Money::fromUnits(rng_.range(2, 10)) : Money()),
                       sqlv::money(watched ? Money::fromUnits(rng_.range(200, 900)) : Money()),
                       sqlv::code20(masterdata::mnemonicCode(g.name))});
        }
        goods.flush();
        report_.goods = o_.goods;
        // Popular goods are bought and sold more often; which goods are popular is spread over the codes.
        step_ = 1000003;
        while (std::gcd<qint64>(step_, o_.goods) != 1) step_ += 2;

        const QStringList cities = words(kCities), syllables = words(kSyllables), trades = words(kTrades),
                          firms = words(kFirms), others = words(kOthers), streets = words(kStreets);
        RowBatch partners(db_, QStringLiteral("ZlCustom"),
                          words("CusCode CusName CusMan CusAddr CusPhone CusType CusState CusNote InputDate "
                                "LastModDate OperMan IMCode"));
        const int pwidth = std::max(5, static_cast<int>(QString::number(o_.partners).size()));
        partners_.resize(static_cast<std::size_t>(o_.partners));
        for (int i = 0; i < o_.partners; ++i) {
            Partner& p = partners_[static_cast<std::size_t>(i)];
            const int roll = static_cast<int>(rng_.below(100));
            // Seventy partners in a hundred are customers, twenty-two are suppliers and eight are
            // other partners.
            p.type = roll < 70   ? PartnerType::Customer
                     : roll < 92 ? PartnerType::Supplier
                                 : PartnerType::Other;
            const QString city = rng_.pick(cities);
            p.code = serial(QStringLiteral("K"), i + 1, pwidth);
            p.name = p.type == PartnerType::Other
                         ? city + rng_.pick(syllables) + rng_.pick(syllables) + rng_.pick(others)
                         : city + rng_.pick(syllables) + rng_.pick(syllables) + rng_.pick(trades) +
                               rng_.pick(firms);
            p.man = personName();
            p.addr = QStringLiteral("%1市%2%3号").arg(city, rng_.pick(streets)).arg(rng_.range(1, 999));
            // An eleven-character mobile number: 1, then 3, 5 or 8, then nine zero-padded digits.
            p.phone = QStringLiteral("1%1%2")
                          .arg(rng_.pick(QList<int>{3, 5, 8}))
                          .arg(rng_.below(1000000000), 9, 10, QLatin1Char('0'));
            const QString type = p.type == PartnerType::Customer   ? masterdata::partnerText::kTypeCustomer
                                 : p.type == PartnerType::Supplier ? masterdata::partnerText::kTypeSupplier
                                                                   : masterdata::partnerText::kTypeOther;
            // The partner's index also joins the list for its type, and bills draw their customers
            // and suppliers from those lists.
            partners.add({p.code, p.name, p.man, p.addr, p.phone, type, masterdata::partnerText::kStateInUse,
                          QString(), stamp(setUp), stamp(setUp), auditor_,
                          sqlv::code20(masterdata::mnemonicCode(p.name))});
            (p.type == PartnerType::Customer   ? customers_
             : p.type == PartnerType::Supplier ? suppliers_
                                               : others_)
                .push_back(i);
        }
        partners.flush();
        report_.partners = o_.partners;
        // Every kind of partner exists, however few partners there are.
        for (auto* group : {&customers_, &suppliers_, &others_})
            if (group->empty()) group->push_back(static_cast<int>(rng_.below(o_.partners)));

        RowBatch employees(
            db_, QStringLiteral("ZlEmployee"),
            words("EmpCode EmpName EmpSex EmpPhone EmpAddr EmpInDate EmpState OperMan InputDate "
                  "LastModDate IfDefault IMCode"));
        // One employee per 500 partners, but never fewer than 8 or more than 60: 10000 partners
        // give 20 employees and 100 partners give 8.
        const int staff = std::clamp(o_.partners / 500, 8, 60);
        for (int i = 0; i < staff; ++i) {
            const QString name = personName();
            employees_ << name;
            // The first employee is the default one (IfDefault). Hire dates lie 0 to 1999 days
            // before the set-up day.
            employees.add({serial(QStringLiteral("E"), i + 1, 5), name,
                           rng_.percent(50) ? QStringLiteral("男") : QStringLiteral("女"),
                           QStringLiteral("139%1").arg(rng_.below(100000000), 8, 10, QLatin1Char('0')),
                           QStringLiteral("%1市%2%3号")
                               .arg(rng_.pick(cities), rng_.pick(streets))
                               .arg(rng_.range(1, 999)),
                           sqlv::date(setUp.addDays(-rng_.below(2000))), masterdata::partnerText::kStateInUse,
                           auditor_, stamp(setUp), stamp(setUp), sqlv::boolean(i == 0),
                           sqlv::code20(masterdata::mnemonicCode(name))});
        }
        employees.flush();
        report_.employees = staff;

        const QStringList accounts =
            words("现金 工商银行基本户 建设银行一般户 农业银行结算户 招商银行对公户");
        // The first account gets code 0001 and the company itself as its address; the others get
        // 62 followed by fourteen random digits. The first position matters, because account()
        // treats accounts_.front() as cash. Employees must already exist, since each account draws
        // its BankMan from them.
        for (int i = 0; i < accounts.size(); ++i) {
            Account a;
            a.name = accounts.at(i);
            a.code =
                i == 0 ? QStringLiteral("0001")
                       : QStringLiteral("62%1").arg(rng_.below(100000000000000LL), 14, 10, QLatin1Char('0'));
            a.id = db_.insertReturningId(
                QStringLiteral(
                    "INSERT INTO ZlBank (BankName, BankCode, BankAddr, BankMan, BankNote, OperMan, "
                    "InputDate, LastDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)") +
                    Dialect::returning(QStringLiteral("iID")),
                {a.name, a.code,
                 i == 0 ? QStringLiteral("本公司") : rng_.pick(cities) + QStringLiteral("分行"),
                 rng_.pick(employees_), QString(), auditor_, stamp(setUp), stamp(setUp)});
            accounts_.push_back(a);
        }
        report_.accounts = static_cast<int>(accounts_.size());
        // Bills later draw their money type, their in or out type and their fee items from these
        // lists.
        moneyTypes_ = words(kMoneyTypes);
        inTypes_ = words(kInTypes);
        outTypes_ = words(kOutTypes);
        incomeFees_ = words(kIncomeFees);
        expenseFees_ = words(kExpenseFees);
        // Every fee item, income items first, goes to ZlFeeClass, so each fee line names an
        // existing item.
        for (const QString& fee : incomeFees_ + expenseFees_)
            db_.exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName, OperMan, InputDate) VALUES (?, ?, ?)"),
                     {fee, auditor_, stamp(setUp)});
        report_.feeItems = static_cast<int>(incomeFees_.size() + expenseFees_.size());
    }

    QString personName() {
        // The name lists are built on the first call and shared after that. A name is one surname
        // and one given character, with a second given character six times in ten.
        static const QStringList surnames = words(kSurnames), given = words(kGiven);
        QString n = rng_.pick(surnames) + rng_.pick(given);
        if (rng_.percent(60)) n += rng_.pick(given);
        return n;
    }

    // ---- bills ---------------------------------------------------------------------------------

    // The header and line batches of each kind.
    struct KindBatches {
        // The kind this pair of batches writes.
        const schema::BillKind* kind = nullptr;
        // Header batch, owned by batches_.
        RowBatch* header = nullptr;
        // Line batch, whose parent is the header batch; it is null for YSYF, whose bills have no
        // lines.
        RowBatch* lines = nullptr;
    };

    // Batches live in batches_ behind unique_ptr, so the pointers handed out stay valid while the
    // vector grows, and run flushes them in the order they were created.
    RowBatch* batch(const QString& table, const QStringList& columns, RowBatch* parent = nullptr) {
        batches_.push_back(std::make_unique<RowBatch>(db_, table, columns, parent));
        return batches_.back().get();
    }

    void openBatches() {
        // The goods-line columns shared by trades and stock moves. The value lists built in trade,
        // stockMove and stockTake must follow these column lists position for position.
        const QStringList goodsLine = words("BillCode SH SpCode SpName SpColor SpKg SpDw SpQty SpPrice");
        for (const char* code : {"CKJH", "CKTH", "SXCH", "SXTH"}) {
            const schema::BillKind& k = kindOf(code);
            // Trade headers have 21 columns. The five from IsSH to LastDate are the ones audited()
            // fills, in the same order.
            RowBatch* h =
                batch(k.headerTable, QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"),
                                                 k.handlerColumn, k.noteColumn} +
                                         words("UnitCode TheUnit UnitAddr UnitPhone UnitMan DBillCode "
                                               "BillMoney NotGetMoney IsSH SHMan OperMan InputDate "
                                               "LastDate IsFp FpCode MoneyType BillQty"));
            kinds_[k.code] = {&k, h, batch(k.lineTable, goodsLine + words("JK JKPrice SpMoney SpNote"), h)};
        }
        for (const char* code : {"SPRK", "SPCK"}) {
            const schema::BillKind& k = kindOf(code);
            RowBatch* h =
                batch(k.headerTable,
                      QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"), k.handlerColumn,
                                  k.noteColumn, k.remarkColumn} +
                          words("InOutType BillMoney BillQty IsSH SHMan OperMan InputDate LastDate"));
            kinds_[k.code] = {&k, h, batch(k.lineTable, goodsLine + words("SpMoney SpNote"), h)};
        }
        {
            const schema::BillKind& k = kindOf("KCPD");
            RowBatch* h =
                batch(k.headerTable, QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"),
                                                 k.handlerColumn, k.noteColumn, k.remarkColumn} +
                                         words("IsSH SHMan OperMan InputDate LastDate"));
            kinds_[k.code] = {
                &k, h,
                batch(k.lineTable,
                      words("BillCode SH SpCode SpName SpColor SpKg SpDw SpNote SpPdQty SpSysQty SpQty"), h)};
        }
        for (const char* code : {"SRDJ", "ZCDJ"}) {
            const schema::BillKind& k = kindOf(code);
            RowBatch* h =
                batch(k.headerTable,
                      QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"), k.handlerColumn,
                                  k.noteColumn, k.remarkColumn} +
                          words("BillMoney BankID BankName BankCode IsSH SHMan OperMan InputDate LastDate"));
            kinds_[k.code] = {&k, h, batch(k.lineTable, words("BillCode SH FeeName FeeMoney FeeNote"), h)};
        }
        // Each settlement side gets batches for its own kind; settle takes side 0 for receipts and
        // side 1 for payments.
        for (const schema::SettlementSide& side : schema::settlementSides()) {
            const schema::BillKind& k = *side.kind;
            RowBatch* h =
                batch(k.headerTable, QStringList{QStringLiteral("BillCode"), QStringLiteral("dDate"),
                                                 k.handlerColumn, k.noteColumn, side.advanceFlag} +
                                         words("UnitCode TheUnit GetedMoney BankID BankName BankCode "
                                               "IsSH SHMan OperMan InputDate LastDate"));
            kinds_[k.code] = {&k, h,
                              batch(k.lineTable,
                                    words("BillCode SH BusBillCode BillType ThisGet GetNote BillMoney "
                                          "GetedMoney"),
                                    h)};
        }
        // Advances have no lines, so their kind gets only a header batch and a null line batch,
        // and advance() adds to it without going through counted().
        const schema::BillKind& yy = kindOf("YSYF");
        kinds_[yy.code] = {
            &yy,
            batch(yy.headerTable, words("BillCode BillType dDate yyMan CusCode CusName yyMoney BankID "
                                        "BankCode BankName yyNote ISSH SHMan OperMan")),
            nullptr};
    }

    // The next number of the kind for the day: prefix, date, five-digit serial.
    QString nextCode(const QString& prefix) {
        // serials_ is cleared at the start of each day, so the third bill of a prefix on a day
        // ends in -00003.
        return prefix + day_.toString(QStringLiteral("yyyyMMdd")) + u'-' +
               QStringLiteral("%1").arg(++serials_[prefix], 5, 10, QLatin1Char('0'));
    }

    const Account& account(bool cashLikely) {
        // With cashLikely, the cash account, which is kept first in accounts_, comes 60 times in a
        // hundred plus its one in five of the rest: 68 times in a hundred overall.
        if (cashLikely && rng_.percent(60)) return accounts_.front();
        return rng_.pick(accounts_);
    }

    Goods& goodsAt(int i) { return goods_[static_cast<std::size_t>(i)]; }
    Partner& partnerAt(int i) { return partners_[static_cast<std::size_t>(i)]; }

    // A goods by popularity: a few goods are bought far more often than most.
    int popularGoods() {
        // Cubing u crowds the ranks toward zero: half of all draws have u below 0.5 and so land in
        // the first eighth of the ranks. Multiplying by step_, which shares no factor with the
        // number of goods, maps ranks 0 to goods − 1 onto each index once. That scatters the
        // popular goods over the codes instead of making them the lowest codes.
        const double u = static_cast<double>(rng_.below(1000000)) / 1000000.0;
        const qint64 rank = static_cast<qint64>(u * u * u * o_.goods);
        return static_cast<int>((rank * step_) % o_.goods);
    }

    // Adds delta, negative for goods going out, to the held quantity. It also keeps stocked_
    // listing exactly the goods with non-zero stock, with each Goods::stocked holding its own
    // position in that list.
    void moveStock(int gi, Money delta) {
        Goods& g = goodsAt(gi);
        g.stock += delta;
        Q_ASSERT(!g.stock.isNegative());
        if (!g.stock.isZero() && g.stocked < 0) {
            g.stocked = static_cast<int>(stocked_.size());
            stocked_.push_back(gi);
        } else if (g.stock.isZero() && g.stocked >= 0) {
            // Removal moves the last entry into the freed slot: with stocked_ = [4, 9, 2],
            // emptying goods 4 leaves [2, 9] and gives goods 2 position 0. When the goods is
            // itself the last entry, the move writes it onto itself before the pop.
            const int last = stocked_.back();
            stocked_[static_cast<std::size_t>(g.stocked)] = last;
            goodsAt(last).stocked = g.stocked;
            stocked_.pop_back();
            g.stocked = -1;
        }
    }

    // n different goods, from those in stock or from all by popularity.
    std::vector<int> chooseGoods(int n, bool inStock) {
        std::vector<int> out;
        // Goods in stock can each be chosen only once, so n is capped at the number in stock. With
        // nothing in stock the result is empty, which callers take to mean there is nothing to do.
        if (inStock) n = std::min<int>(n, static_cast<int>(stocked_.size()));
        // At most ten draws are made per wanted goods and duplicates are skipped, so the result
        // may hold fewer than n goods but never holds the same goods twice.
        for (int tries = 0; static_cast<int>(out.size()) < n && tries < n * 10; ++tries) {
            const int g = inStock ? rng_.pick(stocked_) : popularGoods();
            if (std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
        }
        return out;
    }

    QVariantList audited(const QDate& day) {
        // Values for the IsSH, SHMan, OperMan, InputDate and LastDate columns, in that order: the
        // bill is audited, the operator is its auditor and operator, and both stamps fall on the
        // bill's day.
        return {sqlv::boolean(true), auditor_, auditor_, stamp(day), stamp(day)};
    }

    // Counts the bill whose header was just added, and adds its lines after it.
    void counted(const KindBatches& kb, int lines) {
        // pending_ holds the lines made for this bill. They are added only now, after the header,
        // so when the line batch flushes its header batch first, the header is always there.
        for (const QVariantList& row : pending_) kb.lines->add(row);
        pending_.clear();
        ++report_.bills[kb.kind->code];
        report_.lines += lines;
        // budget_ grows by the bill's line count, which history compares with its target for the
        // day.
        budget_ += lines;
    }

    // A purchase, sale or return with its lines; the bill is planned for settling.
    enum class Trade { Purchase, PurchaseReturn, Sale, SaleReturn };
    // Returns false and writes nothing when an outgoing bill finds nothing in stock. Sales and
    // purchase returns take goods out; purchases and sale returns bring them in.
    bool trade(Trade t) {
        static const char* const codes[] = {"CKJH", "CKTH", "SXCH", "SXTH"};
        // The codes array is indexed by the Trade value, so its order must follow the enum's
        // order.
        const KindBatches& kb = kinds_[QString::fromLatin1(codes[static_cast<int>(t)])];
        const bool buying = t == Trade::Purchase || t == Trade::PurchaseReturn;
        const bool outgoing = t == Trade::Sale || t == Trade::PurchaseReturn;
        // Purchases and sales have 5 to 15 lines; returns have 1 to 4.
        int n = t == Trade::Purchase || t == Trade::Sale ? rng_.range(5, 15) : rng_.range(1, 4);
        const std::vector<int> chosen = chooseGoods(n, outgoing);
        if (chosen.empty()) return false;
        // Purchases and purchase returns go to suppliers; sales and sale returns go to customers.
        const int pi = rng_.pick(buying ? suppliers_ : customers_);
        const Partner& p = partnerAt(pi);
        const QString code = nextCode(kb.kind->prefixes.first());
        Money total, qty;
        int sh = 0;
        for (int gi : chosen) {
            const Goods& g = goodsAt(gi);
            Money q;
            switch (t) {
                case Trade::Purchase:
                    // Purchase quantities are multiples of 5 or 6, up to 48. Outgoing quantities
                    // are capped at what is held, so stock never goes negative.
                    q = Money::fromUnits(rng_.range(1, 8) * (rng_.percent(50) ? 6 : 5));
                    break;
                case Trade::Sale:
                    q = std::min(g.stock, Money::fromUnits(rng_.range(1, 12)));
                    break;
                case Trade::PurchaseReturn:
                    q = std::min(g.stock, Money::fromUnits(rng_.range(1, 6)));
                    break;
                case Trade::SaleReturn:
                    q = Money::fromUnits(rng_.range(1, 3));
                    break;
            }
            Money price = buying ? g.cost : g.out;
            // Three purchases in ten are bought at 0.95 to just under 1.05 times cost, rounded to
            // cents. A raw factor of 10000 stands for one, as the undiscounted rate below shows.
            if (t == Trade::Purchase && rng_.percent(30))
                price = (price * Money::fromRaw(9500 + rng_.below(1000))).roundedHalfEven(2);
            // Six sales in ten carry no discount, and the others carry 0.98, 0.95, 0.90 or 0.88.
            // Only sales are discounted; every other trade uses 10000.
            static const int discounts[] = {10000, 10000, 10000, 10000, 10000, 10000, 9800, 9500, 9000, 8800};
            const Money jk = Money::fromRaw(t == Trade::Sale ? discounts[rng_.below(10)] : 10000);
            const bills::TradeLineAmounts a = bills::tradeLineAmounts(q, price, jk, 2, 2);
            pending_.push_back({code, ++sh, g.code, g.name, g.color, g.kg, g.unit, sqlv::money(q),
                                sqlv::money(price), sqlv::money(jk), sqlv::money(a.discountedPrice),
                                sqlv::money(a.amount), QString()});
            total += a.amount;
            qty += q;
            // Stock moves line by line as the bill is made.
            moveStock(gi, outgoing ? -q : q);
        }
        // Now and then the odd change of a bill is let off.
        Money discount;
        // The discount is the part of the total's raw value below 10000 or below 100000: a raw
        // total of 1234567 gives 4567 or 34567. It is stored as NotGetMoney and taken off what
        // settling collects.
        if (rng_.percent(15)) discount = Money::fromRaw(total.raw() % (rng_.percent(50) ? 10000 : 100000));
        const bool invoice = t == Trade::Sale && rng_.percent(30);
        // The 21 header values follow the column list in openBatches; DBillCode and the note stay
        // empty.
        kb.header->add(QVariantList{code, sqlv::date(day_), rng_.pick(employees_), QString(), p.code, p.name,
                                    p.addr, p.phone, p.man, QString(), sqlv::money(total),
                                    sqlv::money(discount)} +
                       audited(day_) +
                       QVariantList{sqlv::boolean(invoice),
                                    invoice ? QString::number(10000000 + rng_.below(90000000)) : QString(),
                                    rng_.pick(moneyTypes_), sqlv::money(qty)});
        counted(kb, sh);

        // Returns enter receipts and payments negated.
        const int sign = t == Trade::Purchase || t == Trade::Sale ? 1 : -1;
        // A sale of 100 with a discount of 3 is planned with amount 100 and due 97. The same
        // figures on a return give amount −100 and due −97, so the settling lines of returns carry
        // negative amounts.
        OpenBill b{code,   kb.kind->settlementText,   pi,
                   buying, sign > 0 ? total : -total, sign > 0 ? total - discount : discount - total,
                   {}};
        // Purchases are settled 0 to 90 days later. Sales are settled on the same day four times
        // in ten, and otherwise 7 to 60 days later.
        plan(b, buying ? rng_.range(0, 90) : rng_.percent(40) ? 0 : rng_.range(7, 60));
        return true;
    }

    // Keeps the bill for settling and plans its settling: most bills are settled, some in two parts.
    void plan(const OpenBill& b, int afterDays) {
        // A bill with nothing due is neither kept nor settled. Every kept bill stays at its index
        // in bills_, which settlings refer to.
        if (b.due.isZero()) return;
        bills_.push_back(b);
        const int index = static_cast<int>(bills_.size()) - 1;
        // Eight bills in a hundred are never settled and stay open.
        if (!rng_.percent(92)) return;
        const int when = dayIndex_ + afterDays;
        // Fifteen in a hundred of the settled bills are settled in two parts: half first, then the
        // rest 10 to 45 days later.
        if (rng_.percent(15)) {
            schedule(when, {index, true});
            schedule(when + rng_.range(10, 45), {index, false});
        } else {
            schedule(when, {index, false});
        }
    }

    void schedule(int day, Settling s) {
        // A settling planned after the last day is dropped, so its bill is still open when the
        // history ends.
        if (day < days_) settlings_[static_cast<std::size_t>(day)].push_back(s);
    }

    // The day's receipts and payments: one bill per partner and side, a line per bill it settles.
    void settleToday() {
        // The key is (side, partner), with payments as side 1. std::map visits its keys in sorted
        // order, so the codes and random draws come out the same for the same seed.
        std::map<std::pair<int, int>, std::vector<Settling>> byPartner;
        for (const Settling& s : settlings_[static_cast<std::size_t>(dayIndex_)]) {
            const OpenBill& b = bills_[static_cast<std::size_t>(s.bill)];
            byPartner[{b.payment ? 1 : 0, b.partner}].push_back(s);
        }
        // Once grouped, the day's list is not needed again.
        settlings_[static_cast<std::size_t>(dayIndex_)].clear();
        for (const auto& [key, list] : byPartner) settle(key.first == 1, key.second, list);
    }

    // Writes one receipt or payment for one partner, with a line for each listed bill that still
    // has something open.
    void settle(bool payment, int pi, const std::vector<Settling>& list) {
        const schema::SettlementSide& side = schema::settlementSides().at(payment ? 1 : 0);
        const KindBatches& kb = kinds_[side.kind->code];
        Partner& p = partnerAt(pi);
        QList<std::pair<int, Money>> amounts;
        Money total;
        for (const Settling& s : list) {
            const OpenBill& b = bills_[static_cast<std::size_t>(s.bill)];
            // What is still open, negative for returns. A partial settling takes half of it,
            // rounded to whole units, so an open amount of one unit halves to 0.5, rounds
            // half-even to 0 and is skipped.
            Money open = b.due - b.settled;
            if (open.isZero()) continue;
            if (s.partial) open = (open * Money::fromRaw(5000)).roundedHalfEven(0);
            if (open.isZero()) continue;
            amounts << std::pair{s.bill, open};
            total += open;
        }
        // When every listed bill is already settled, no bill is written.
        if (amounts.isEmpty()) return;
        Money& balance = payment ? p.yf : p.ys;
        // When the total is positive and the partner's remaining advance covers it, seven times in
        // ten it is taken from the advance. The flag goes into the header's advance column, and
        // closeBooks subtracts such bills from the advance balance.
        const bool fromAdvance = total > Money() && balance >= total && rng_.percent(70);
        if (fromAdvance) balance -= total;
        const QString code = nextCode(kb.kind->prefixes.first());
        int sh = 0;
        for (const auto& [bi, amount] : amounts) {
            OpenBill& b = bills_[static_cast<std::size_t>(bi)];
            // Each line stores the bill's full amount and what had been settled before this line;
            // the bill's settled sum then grows by the line.
            pending_.push_back({code, ++sh, b.code, b.typeText, sqlv::money(amount), QString(),
                                sqlv::money(b.amount), sqlv::money(b.settled)});
            b.settled += amount;
        }
        // Receipts favour the cash account; payments draw from any account evenly.
        const Account& a = account(!payment);
        kb.header->add(QVariantList{code, sqlv::date(day_), rng_.pick(employees_), QString(),
                                    sqlv::boolean(fromAdvance), p.code, p.name, sqlv::money(total), a.id,
                                    a.name, a.code} +
                       audited(day_));
        counted(kb, sh);
    }

    // Other stock-in and stock-out.
    bool stockMove(bool in) {
        // Other stock-in needs nothing in stock, while stock-out returns false when nothing is
        // held.
        const KindBatches& kb = kinds_[QString::fromLatin1(in ? "SPRK" : "SPCK")];
        const std::vector<int> chosen = chooseGoods(rng_.range(1, 6), !in);
        if (chosen.empty()) return false;
        const QString code = nextCode(kb.kind->prefixes.first());
        Money total, qty;
        int sh = 0;
        for (int gi : chosen) {
            const Goods& g = goodsAt(gi);
            // Stock-in takes 1 to 30 units; stock-out takes 1 to 5, capped at what is held. Either
            // way the line is valued at cost and rounded to cents.
            const Money q = in ? Money::fromUnits(rng_.range(1, 30))
                               : std::min(g.stock, Money::fromUnits(rng_.range(1, 5)));
            const Money amount = (q * g.cost).roundedHalfEven(2);
            pending_.push_back({code, ++sh, g.code, g.name, g.color, g.kg, g.unit, sqlv::money(q),
                                sqlv::money(g.cost), sqlv::money(amount), QString()});
            total += amount;
            qty += q;
            moveStock(gi, in ? q : -q);
        }
        kb.header->add(QVariantList{code, sqlv::date(day_), rng_.pick(employees_), QString(), QString(),
                                    rng_.pick(in ? inTypes_ : outTypes_), sqlv::money(total),
                                    sqlv::money(qty)} +
                       audited(day_));
        counted(kb, sh);
        return true;
    }

    // The month's stock-take: counted goods, most as the books have them, some a little off.
    void stockTake() {
        const KindBatches& kb = kinds_[QStringLiteral("KCPD")];
        // Counts 8 to 20 goods that are in stock; a month end with nothing in stock writes no
        // stock-take.
        const std::vector<int> chosen = chooseGoods(rng_.range(8, 20), true);
        if (chosen.empty()) return;
        const QString code = nextCode(kb.kind->prefixes.first());
        int sh = 0;
        for (int gi : chosen) {
            const Goods& g = goodsAt(gi);
            const Money system = g.stock;
            Money counted = system;
            // A quarter of the counts come out 2 below to 1 above the books, but never below zero:
            // a book stock of 1 counted 2 short is recorded as 0.
            if (rng_.percent(25)) counted = std::max(Money(), system + Money::fromUnits(rng_.range(-2, 1)));
            // The line stores the counted quantity, the book quantity and their difference.
            // moveStock then applies the difference, so the held stock equals the count.
            pending_.push_back({code, ++sh, g.code, g.name, g.color, g.kg, g.unit, QString(),
                                sqlv::money(counted), sqlv::money(system), sqlv::money(counted - system)});
            moveStock(gi, counted - system);
        }
        kb.header->add(QVariantList{code, sqlv::date(day_), rng_.pick(employees_),
                                    QStringLiteral("%1月份盘点").arg(day_.month()), QString()} +
                       audited(day_));
        counted(kb, sh);
    }

    // Income or expense with a line per fee item; fixed fees name theirs.
    void cash(bool income, const QStringList& fixed = {}) {
        const KindBatches& kb = kinds_[QString::fromLatin1(income ? "SRDJ" : "ZCDJ")];
        // Without fixed fees, 1 to 2 distinct income items or 1 to 3 distinct expense items are
        // drawn. Each list holds more items than that, so the loop ends.
        QStringList fees = fixed;
        if (fees.isEmpty()) {
            const QStringList& all = income ? incomeFees_ : expenseFees_;
            const int n = rng_.range(1, income ? 2 : 3);
            while (fees.size() < n) {
                const QString f = rng_.pick(all);
                if (!fees.contains(f)) fees << f;
            }
        }
        const QString code = nextCode(kb.kind->prefixes.first());
        Money total;
        int sh = 0;
        for (const QString& fee : fees) {
            // Fixed fees are 3000 to 30000 whole units each and drawn fees 20 to 3000; multiplying
            // by Money::Scale turns whole units into the raw value.
            const Money amount = Money::fromRaw(
                (fixed.isEmpty() ? rng_.range(20, 3000) : rng_.range(3000, 30000)) * Money::Scale);
            pending_.push_back({code, ++sh, fee, sqlv::money(amount), QString()});
            total += amount;
        }
        const Account& a = account(true);
        kb.header->add(QVariantList{code, sqlv::date(day_), rng_.pick(employees_), QString(), QString(),
                                    sqlv::money(total), a.id, a.name, a.code} +
                       audited(day_));
        counted(kb, sh);
    }

    // An advance received from a customer or paid to a supplier.
    void advance(bool receipt) {
        const KindBatches& kb = kinds_[QStringLiteral("YSYF")];
        // Direction 0 is the receipt and direction 1 the payment; each brings its own prefix and
        // BillType.
        const schema::BillDirection& d = kb.kind->directions.at(receipt ? 0 : 1);
        const int pi = rng_.pick(receipt ? customers_ : suppliers_);
        Partner& p = partnerAt(pi);
        // 1000 to 50000 units in steps of 100. The partner's balance grows at once, so later
        // settlings in the history can draw on it.
        const Money amount = Money::fromUnits(rng_.range(10, 500) * 100);
        (receipt ? p.ys : p.yf) += amount;
        const Account& a = account(false);
        // Advances are written as audited but without input or change stamps, and their columns
        // put BankCode before BankName.
        kb.header->add({nextCode(d.prefix), d.billType, sqlv::date(day_), rng_.pick(employees_), p.code,
                        p.name, sqlv::money(amount), a.id, a.code, a.name, QString(), sqlv::boolean(true),
                        auditor_, auditor_});
        ++report_.bills[kb.kind->code];
        ++budget_;  // counted as one line of the budget, so that a day of advances ends
    }

    // Opening receivables and payables of some customers and suppliers, dated the day before the
    // history, mostly settled within its first three months.
    void openingBalances() {
        const schema::BillKind& init = kindOf("INIT");
        RowBatch rows(
            db_, init.headerTable,
            words("BillCode BillType dDate InMan UnitCode TheUnit BillMoney InNote IsSH SHMan OperMan "
                  "InputDate LastDate"));
        // Opening rows are dated the day before the history. A dayIndex_ of 0 makes their planned
        // settlings count from the first day.
        day_ = first_.addDays(-1);
        dayIndex_ = 0;
        // Sized once here for every day of the history; nothing may plan a settling before this
        // line.
        settlings_.resize(static_cast<std::size_t>(days_));
        for (const schema::BillDirection& d : init.directions) {
            // A direction with BillType 2 is a payable and goes to suppliers; the others are
            // receivables and go to customers.
            const bool payable = d.billType == 2;
            // A copy, from which partners are removed as they are drawn, so no partner gets two
            // opening balances in the same direction.
            std::vector<int> group = payable ? suppliers_ : customers_;
            // One partner in twenty of the group, but at least one: 45 customers give 2 and 10
            // give 1.
            const int n = std::max(1, static_cast<int>(group.size()) / 20);
            for (int i = 0; i < n && !group.empty(); ++i) {
                const std::size_t at =
                    static_cast<std::size_t>(rng_.below(static_cast<qint64>(group.size())));
                const int pi = group[at];
                group.erase(group.begin() + static_cast<std::ptrdiff_t>(at));
                const Partner& p = partnerAt(pi);
                const QString code = nextCode(d.prefix);
                // 1000 to 100000 units in steps of 100. Amount and due are equal because opening
                // balances carry no discount.
                const Money amount = Money::fromUnits(rng_.range(10, 1000) * 100);
                rows.add({code, d.billType, sqlv::date(day_), rng_.pick(employees_), p.code, p.name,
                          sqlv::money(amount), QStringLiteral("期初余额"), sqlv::boolean(true), auditor_,
                          auditor_, stamp(day_), stamp(day_)});
                ++report_.openingBalances;
                plan(OpenBill{code, d.settlementText, pi, payable, amount, amount, {}}, rng_.range(0, 90));
            }
        }
        rows.flush();
    }

    void report(int percent) {
        // progress_ is called only when the percentage changes, and never when it is empty.
        // reported_ starts at −1, so the first value always goes out.
        if (progress_ && percent != reported_) progress_(percent);
        reported_ = percent;
    }

    // The days of the history, each filled to its share of the lines.
    void history() {
        const QStringList everyKind = words("CKJH CKTH SXCH SXTH SPRK SPCK KCPD SRDJ ZCDJ SXSK JHFK YSYF");
        // Each day restarts its serials and first settles what was planned for it. It then writes
        // the fixed month-start and month-end bills, then random bills until it reaches its share
        // of the lines.
        for (dayIndex_ = 0; dayIndex_ < days_; ++dayIndex_) {
            day_ = first_.addDays(dayIndex_);
            serials_.clear();
            settleToday();
            // On the first of each month the first two expense items are paid as fixed fees.
            if (day_.day() == 1) cash(false, {expenseFees_.at(0), expenseFees_.at(1)});
            if (day_.day() == day_.daysInMonth()) stockTake();
            // The running target reaches o_.lines on the last day: 1000 lines over 365 days give a
            // target of 2 on day 0 and 1000 on day 364. A day that is already past its target
            // after a large bill writes no random bills.
            const qint64 target = o_.lines * (dayIndex_ + 1) / days_;
            while (budget_ < target) someBill();
            // However small the history, every kind appears: what has not come by the middle comes now.
            if (dayIndex_ == days_ / 2)
                for (const QString& k : everyKind)
                    if (!report_.bills.value(k)) forceKind(k);
            // Capped at 99, so 100 is reported only after the final flush.
            report(static_cast<int>(std::min<qint64>(99, budget_ * 100 / std::max<qint64>(1, o_.lines))));
        }
    }

    // One bill of a kind drawn by the usual mix of a trading day.
    void someBill() {
        // A roll out of 1000 picks the kind: 56 % sales, 13 % purchases, 3 % sale returns, 1.5 %
        // purchase returns, 2 % other stock-in, 2 % stock-out, 7 % income, 13 % expenses and 2.5 %
        // advances, seven in ten of them received.
        const int roll = static_cast<int>(rng_.below(1000));
        bool done = true;
        if (roll < 560)
            done = trade(Trade::Sale);
        else if (roll < 690)
            done = trade(Trade::Purchase);
        else if (roll < 720)
            done = trade(Trade::SaleReturn);
        else if (roll < 735)
            done = trade(Trade::PurchaseReturn);
        else if (roll < 755)
            done = stockMove(true);
        else if (roll < 775)
            done = stockMove(false);
        else if (roll < 845)
            cash(true);
        else if (roll < 975)
            cash(false);
        else
            advance(rng_.percent(70));
        // Nothing in stock to sell or take out yet: buy first.
        if (!done) trade(Trade::Purchase);
    }

    // Writes one bill of kind k. Where that bill needs stock that is not held, it writes a
    // purchase instead.
    void forceKind(const QString& k) {
        if (k == QLatin1String("CKJH")) trade(Trade::Purchase);
        if (k == QLatin1String("CKTH") && !trade(Trade::PurchaseReturn)) trade(Trade::Purchase);
        if (k == QLatin1String("SXCH") && !trade(Trade::Sale)) trade(Trade::Purchase);
        if (k == QLatin1String("SXTH")) trade(Trade::SaleReturn);
        if (k == QLatin1String("SPRK")) stockMove(true);
        if (k == QLatin1String("SPCK") && !stockMove(false)) stockMove(true);
        if (k == QLatin1String("KCPD")) stockTake();
        if (k == QLatin1String("SRDJ")) cash(true);
        if (k == QLatin1String("ZCDJ")) cash(false);
        if (k == QLatin1String("YSYF")) advance(true);
        // Receipts and payments: the latest open bill of the side is settled tomorrow.
        if (k == QLatin1String("SXSK") || k == QLatin1String("JHFK")) {
            const bool payment = k == QLatin1String("JHFK");
            // A receipt or payment needs a bill on its side to settle, so one is made if none has
            // been written yet.
            if (!report_.bills.value(payment ? QStringLiteral("CKJH") : QStringLiteral("SXCH")))
                trade(payment ? Trade::Purchase : Trade::Sale);
            // Searches from the newest bill backwards. If the chosen bill has nothing open when
            // the day comes, settle writes nothing.
            for (int i = static_cast<int>(bills_.size()) - 1; i >= 0; --i)
                if (bills_[static_cast<std::size_t>(i)].payment == payment) {
                    schedule(dayIndex_ + 1, {i, false});
                    break;
                }
        }
    }

    // ---- the balances --------------------------------------------------------------------------

    // Stock, cost, fund accounts, settled amounts and advance balances from the audited bills.
    void closeBooks() {
        // For each settlement side, one query sums the ThisGet of the audited settling lines for
        // each business bill code.
        for (const schema::SettlementSide& side : schema::settlementSides()) {
            const schema::BillKind& pay = *side.kind;
            const QString sums =
                QStringLiteral(
                    "SELECT l.BusBillCode AS BillCode, CAST(SUM(l.ThisGet) AS BIGINT) AS Amount "
                    "FROM %1 l JOIN %2 h ON h.BillCode = l.BillCode WHERE h.%3 = 1 GROUP BY l.BusBillCode")
                    .arg(pay.lineTable, pay.headerTable, pay.auditColumn);
            // Writes the sums into GetedMoney of each source header table, negated where the
            // source's sign is negative. Opening balances are also matched on BillType, since all
            // their directions share one table.
            for (const schema::SettledSource& s : side.sources) {
                const QString table = s.kind->headerTable;
                db_.exec(QStringLiteral(
                             "UPDATE %1 SET GetedMoney = %2 FROM (%3) t WHERE t.BillCode = %1.BillCode%4")
                             .arg(table,
                                  s.sign < 0 ? QStringLiteral("0 - t.Amount") : QStringLiteral("t.Amount"),
                                  sums,
                                  s.isOpening()
                                      ? QStringLiteral(" AND %1.BillType = %2").arg(table).arg(s.openingType)
                                      : QString()));
            }
        }
        // Advance balances per partner: audited advances add to Ys or Yf by direction, and audited
        // settlements flagged as paid from the advance subtract their GetedMoney.
        const schema::BillKind& yy = kindOf("YSYF");
        QStringList parts;
        for (const schema::SettlementSide& side : schema::settlementSides()) {
            // The side that writes YsMoney is the receipt side and pairs with advance direction 0.
            const bool receipt = side.advanceColumn == QLatin1String("YsMoney");
            const schema::BillDirection& d = yy.directions.at(receipt ? 0 : 1);
            parts << QStringLiteral(
                         "SELECT CusCode AS Code, %1 AS Ys, %2 AS Yf FROM %3 WHERE %4 = 1 AND BillType = %5")
                         .arg(receipt ? QStringLiteral("yyMoney") : QStringLiteral("0"),
                              receipt ? QStringLiteral("0") : QStringLiteral("yyMoney"), yy.headerTable,
                              yy.auditColumn)
                         .arg(d.billType);
            // Later parts of the UNION ALL take their column names from the first part, so the
            // order UnitCode, Ys, Yf must match Code, Ys, Yf.
            parts << QStringLiteral("SELECT UnitCode, %1, %2 FROM %3 WHERE %4 = 1 AND %5 = 1")
                         .arg(receipt ? QStringLiteral("0 - GetedMoney") : QStringLiteral("0"),
                              receipt ? QStringLiteral("0") : QStringLiteral("0 - GetedMoney"),
                              side.kind->headerTable, side.kind->auditColumn, side.advanceFlag);
        }
        // Only partners that appear in some part get a row in t; the other partners are left as
        // they are.
        db_.exec(QStringLiteral(
                     "UPDATE ZlCustom SET YsMoney = t.Ys, YfMoney = t.Yf FROM (SELECT Code, "
                     "CAST(SUM(Ys) AS BIGINT) AS Ys, CAST(SUM(Yf) AS BIGINT) AS Yf FROM (%1) m GROUP BY "
                     "Code) t WHERE t.Code = ZlCustom.CusCode")
                     .arg(parts.join(QStringLiteral(" UNION ALL "))));
        // Stock, cost and account money come from the recount functions, which read the bills just
        // written in this transaction.
        recount::recountStock(db_);
        recount::recountCost(db_);
        recount::rebuildBankMoney(db_);
    }

    Db& db_;
    // A reference, so the options must outlive the Generator, as they do inside generateCompany.
    const GenerateOptions& o_;
    std::function<void(int)> progress_;
    // The one source of every random choice; any change to the order of draws changes the data
    // that a seed produces.
    Rng rng_;
    // The operator name as a text value, used as auditor and operator of every row.
    QVariant auditor_;
    QDate first_;
    // Number of days in the history, counting both first_ and o_.end.
    int days_ = 0;
    // The day being generated, 0 for first_; settlings_ is indexed by it.
    int dayIndex_ = 0;
    QDate day_;
    // The serial per code prefix for the current day.
    QHash<QString, int> serials_;
    int reported_ = -1;
    qint64 budget_ = 0;  // the lines written, and one for each advance
    // The multiplier that spreads popularity ranks over goods indexes; it is 1 until masterData
    // sets it.
    qint64 step_ = 1;

    std::vector<Goods> goods_;
    // Indexes of the goods with non-zero stock, in no particular order.
    std::vector<int> stocked_;
    std::vector<Partner> partners_;
    // Partner indexes by type; masterData leaves none of these lists empty.
    std::vector<int> customers_, suppliers_, others_;
    QStringList employees_;
    std::vector<Account> accounts_;
    QStringList incomeFees_, expenseFees_, moneyTypes_, inTypes_, outTypes_;

    // Owns every bill batch, in the order the batches were created.
    std::vector<std::unique_ptr<RowBatch>> batches_;
    // Header and line batches per kind code.
    QHash<QString, KindBatches> kinds_;
    std::vector<QVariantList> pending_;  // the lines of the bill being made
    // Bills and opening balances waiting to be settled, indexed by Settling::bill.
    std::vector<OpenBill> bills_;
    // One list of planned settlings for each day of the history.
    std::vector<std::vector<Settling>> settlings_;

    // The counts that run returns.
    GenerateReport report_;
};

}  // namespace

void checkGenerateOptions(const GenerateOptions& o) {
    // Every count and the number of years must be at least 1.
    if (o.goods < 1 || o.partners < 1 || o.lines < 1 || o.years < 1)
        throw GenerateRefused(QStringLiteral("商品数、往来单位数、单据明细行数和年数都必须是正整数。"));
    if (o.years > 50) throw GenerateRefused(QStringLiteral("年数不能超过 50。"));
    // More than ten million goods or partners, or more than a billion lines, are refused before
    // any database work starts.
    if (o.goods > 10000000 || o.partners > 10000000 || o.lines > 1000000000LL)
        throw GenerateRefused(
            QStringLiteral("商品数和往来单位数不能超过 10000000，明细行数不能超过 1000000000。"));
    if (!o.end.isValid()) throw GenerateRefused(QStringLiteral("截止日期无效。"));
}

GenerateReport generateCompany(Db& db, const GenerateOptions& o,
                               const std::function<void(int percent)>& progress) {
    checkGenerateOptions(o);
    // The Generator lives only for this call, so its reference to o stays valid throughout.
    return Generator(db, o, progress).run();
}

}  // namespace zv
