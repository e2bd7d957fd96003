/*
 * Saves a bill given as a JSON file the way the entry form would save it. Advance files go to
 * their own dialog's check. For other kinds the file is parsed into a draft, and its header
 * columns are checked against those the kind's family accepts. The line count and the SH numbers
 * are checked, the partner is looked up, and the lines are filled into an EntryGrid by the cash,
 * settlement or trade filler. saveEntryBill then runs the form's save with every stock question
 * answered no, and its outcome is mapped to a BillFileResult. Each refusal before that save names
 * its place in the file, as in lines[2].SpQty or header.BankID.
 */
#include "bills/BillFile.h"

#include "bills/Advances.h"
#include "bills/BillData.h"
#include "bills/BillJson.h"
#include "bills/EntryBill.h"
#include "bills/EntryGrid.h"
#include "bills/EntryKinds.h"
#include "bills/EntryRules.h"
#include "bills/EntrySave.h"
#include "bills/EntrySettlement.h"
#include "schema/BillKinds.h"
#include "schema/Schema.h"

#include <QSet>
#include <QSqlQuery>

#include <optional>

namespace zv::bills {

namespace {

// Header columns a file may give, besides the kind's handler and note columns.
const QStringList kHeaderColumns{"dDate",   "UnitCode",  "TheUnit",   "UnitAddr",    "UnitPhone",
                                 "UnitMan", "MoneyType", "DBillCode", "NotGetMoney", "FpCode"};
// Line columns a file may give, by grid column of the goods trade bills.
const QStringList kLineColumns{"",      "SpCode",  "SpName", "SpColor", "SpKg",    "SpDw",
                               "SpQty", "SpPrice", "JK",     "JKPrice", "SpMoney", "SpNote"};

// The draft keeps its column names lower-cased, so they are compared without regard to case.
bool listed(const QStringList& list, const QString& column) {
    return list.contains(column, Qt::CaseInsensitive);
}

// An Invalid result carries only the message. The other fields stay empty.
BillFileResult invalid(const QString& message) {
    return {BillFileResult::Status::Invalid, {}, message, {}};
}

// A column under its schema spelling (the draft keeps names lower-cased).
QString columnName(const QString& table, const QString& column) {
    // When the table or the column is not in the schema, the name is shown as the draft gave it.
    const schema::Table* t = schema::findTable(table);
    const schema::Column* c = t ? t->column(column) : nullptr;
    return c ? c->name : column;
}

// The trade header's own columns and the goods lines of a file, filled as the form fills them; the
// refusal when the file cannot become such a bill.
std::optional<BillFileResult> tradeLines(const BillContext& ctx, const EntryKind& kind, const BillDraft& d,
                                         const EntryFormats& formats, EntryHeader& header, EntryGrid& grid) {
    Db& db = *ctx.db;
    const EntryKind* ek = &kind;
    const Row& h = d.header;
    header.inOutType = h.text(QStringLiteral("InOutType"));
    // The summary is read only when the kind has a remark column.
    if (const schema::BillKind* bk = schema::billKindByCode(kind.code); !bk->remarkColumn.isEmpty())
        header.summary = h.text(bk->remarkColumn);
    header.fpCode = h.text(QStringLiteral("FpCode"));
    header.moneyType = h.text(QStringLiteral("MoneyType"));
    header.orderCode = h.text(QStringLiteral("DBillCode"));
    // A given NotGetMoney is rewritten in Money's own format. When it is absent the discount text
    // stays empty.
    header.discountText =
        h.has(QStringLiteral("NotGetMoney")) ? h.money(QStringLiteral("NotGetMoney")).toString() : QString();
    // The partner's address, phone and contact come from partnerInfo unless the file gives its
    // own.
    if (h.has(QStringLiteral("UnitAddr"))) header.partner.addr = h.text(QStringLiteral("UnitAddr"));
    if (h.has(QStringLiteral("UnitPhone"))) header.partner.phone = h.text(QStringLiteral("UnitPhone"));
    if (h.has(QStringLiteral("UnitMan"))) header.partner.man = h.text(QStringLiteral("UnitMan"));
    // The pricer is built once and then used for every line that gives no price.
    const GoodsPricer pricer = goodsPricer(*ek, ctx.settings.IfCosPrice, &db);
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const BillLine& line = d.lines.at(i);
        const Row& l = line.values;
        // Grid rows start at 1 while file indexes start at 0, so lines[0] fills row 1.
        const int row = static_cast<int>(i) + 1;
        const QString where = QStringLiteral("lines[%1]").arg(i);
        // Each column of a line must map to a grid column numbered 1 or more, because column 0
        // holds SH. Anything the grid does not show is refused.
        for (auto it = l.values().constBegin(); it != l.values().constEnd(); ++it)
            if (ek->columnOfField(it.key()) < 1)
                return invalid(
                    QStringLiteral("%1.%2：此列由程序填写，不能在文件中给出。")
                        .arg(where, columnName(schema::billKindByCode(kind.code)->lineTable, it.key())));
        // SH is written only when positive. With 0 the grid's own line numbering stays.
        if (line.sh > 0) grid.setText(row, 0, QString::number(line.sh));
        const QString code = l.text(QStringLiteral("SpCode")).trimmed();
        grid.setText(row, ek->columnOfField(QStringLiteral("SpCode")), code);
        // A line without a goods code is filled without goods data. A code the database does not
        // know is refused as Refused, not Invalid, with the kind's text and the row number.
        const std::optional<GoodsChoice> goods = code.isEmpty() ? std::nullopt : goodsByCode(db, code);
        if (!code.isEmpty() && !goods)
            return BillFileResult{BillFileResult::Status::Refused,
                                  {},
                                  ek->goodsUnknown.arg(code) + QStringLiteral("（第 %1 行）").arg(row),
                                  {}};
        // A column the file gives wins over the goods data, even when its text is empty.
        const auto textOr = [&](const char* column, const QString& fallback) {
            const QString c = QString::fromLatin1(column);
            return l.has(c) ? l.text(c) : fallback;
        };
        const auto put = [&](const char* column, const QString& fallback) {
            grid.setText(row, ek->columnOfField(QString::fromLatin1(column)), textOr(column, fallback));
        };
        put("SpName", goods ? goods->name : QString());
        put("SpColor", goods ? goods->color : QString());
        put("SpKg", goods ? goods->kg : QString());
        put("SpDw", goods ? goods->dw : QString());
        // The quantity and the price by the kind's fields: SpQty and SpPrice, or on the stock-take the
        // counted SpPdQty and the system's SpSysQty (its SpQty, the difference, is the program's).
        const QString qtyField = ek->columns.at(ek->quantityColumn).field;
        const QString priceField = ek->columns.at(ek->priceColumn).field;
        // On the stock-take SpQty maps to a grid column, so the column check above lets it
        // through. That is why it is refused here explicitly.
        if (ek->family == EntryFamily::StockTake && l.has(QStringLiteral("SpQty")))
            return invalid(QStringLiteral("%1.SpQty：此列由程序填写，不能在文件中给出。").arg(where));
        if (l.has(qtyField)) grid.setText(row, ek->quantityColumn, l.money(qtyField).toString());
        // The price comes from the file, else from the goods through the pricer, else it is left
        // empty.
        grid.setText(row, ek->priceColumn,
                     l.has(priceField) ? l.money(priceField).toString()
                     : goods           ? pricer(*goods).toString()
                                       : QString());
        // Without JK the partner's default discount is used.
        grid.setText(row, ek->discountColumn,
                     l.has(QStringLiteral("JK")) ? l.money(QStringLiteral("JK")).toString()
                                                 : header.partner.discount.toString());
        put("SpNote", goods ? goods->note : QString());
    }
    const EntryRules& rules = entryRules(*ek);
    // Overflow is checked before recalculating. A fault row of 0 means the header, and a grid row
    // is turned back into a 0-based file index.
    if (const std::optional<AmountFault> fault = rules.overflow(*ek, grid, header, formats))
        return invalid(fault->row > 0
                           ? QStringLiteral("lines[%1].%2：%3超出金额的范围。")
                                 .arg(fault->row - 1)
                                 .arg(fault->field, fault->what)
                           : QStringLiteral("header.%1：%2超出金额的范围。").arg(fault->field, fault->what));
    // Recalculating fills in the discounted price and the amount of every line.
    rules.recalculate(grid, formats);
    // Amounts given by the file must be the ones the form computes.
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const Row& l = d.lines.at(i).values;
        const int row = static_cast<int>(i) + 1;
        for (const auto& [column, at] : {std::pair{QStringLiteral("JKPrice"), ek->discountedColumn},
                                         std::pair{QStringLiteral("SpMoney"), ek->amountColumn}}) {
            if (!l.has(column)) continue;
            const std::optional<Money> computed = Money::parse(grid.text(row, at));
            // A computed cell that cannot be parsed is refused too, as if it differed.
            if (!computed || *computed != l.money(column))
                return invalid(
                    QStringLiteral("lines[%1].%2：应为 %3（按数量、单价和折扣计算），文件中为 %4。")
                        .arg(i)
                        .arg(column, grid.text(row, at), l.money(column).toString()));
        }
    }

    return std::nullopt;
}

// The account of a bill file's header by its id, with its name and number from the account.
std::optional<BillFileResult> accountOf(Db& db, const Row& h, EntryHeader& header) {
    // Without BankID the account stays unset and nothing is refused.
    if (!h.has(QStringLiteral("BankID"))) return std::nullopt;
    const qint64 id = h.integer(QStringLiteral("BankID"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT BankName, BankCode FROM ZlBank WHERE iID = ?"), {id});
    if (!q.next()) return invalid(QStringLiteral("header.BankID：结算帐户 %1 不存在。").arg(id));
    // The account's name and number are taken from the database, trimmed, not from the file.
    header.account = EntryAccount{id, q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
    return std::nullopt;
}

// An income or expense bill's account, remark and fee lines from a file: each line a fee item of the
// fee list by name with its amount.
std::optional<BillFileResult> cashLines(Db& db, const EntryKind& kind, const BillDraft& d,
                                        EntryHeader& header, EntryGrid& grid) {
    const schema::BillKind* bk = schema::billKindByCode(kind.code);
    if (const std::optional<BillFileResult> fault = accountOf(db, d.header, header)) return fault;
    header.summary = d.header.text(bk->remarkColumn);
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const BillLine& line = d.lines.at(i);
        const Row& l = line.values;
        const int row = static_cast<int>(i) + 1;
        const QString where = QStringLiteral("lines[%1]").arg(i);
        for (auto it = l.values().constBegin(); it != l.values().constEnd(); ++it)
            if (kind.columnOfField(it.key()) < 1)
                return invalid(QStringLiteral("%1.%2：此列由程序填写，不能在文件中给出。")
                                   .arg(where, columnName(bk->lineTable, it.key())));
        const QString fee = l.text(QStringLiteral("FeeName")).trimmed();
        // The fee name must exist in ZlFeeClass when one is given. An empty name skips the check.
        if (!fee.isEmpty() && !db.exists(QStringLiteral("SELECT 1 FROM ZlFeeClass WHERE FeeName = ?"), {fee}))
            return invalid(QStringLiteral("%1.FeeName：费用项目“%2”不存在。").arg(where, fee));
        if (line.sh > 0) grid.setText(row, 0, QString::number(line.sh));
        const GridFill fill = fillFeeLine(grid, fee, row);
        // A fee item already on another line is refused with the fill's own warning.
        if (fill.status == GridFill::Status::Duplicate)
            return invalid(QStringLiteral("%1.FeeName：%2").arg(where, fill.warning));
        // The amount is written only when FeeMoney is given.
        if (l.has(QStringLiteral("FeeMoney")))
            grid.setText(row, kind.amountColumn, l.money(QStringLiteral("FeeMoney")).toString());
        // The line note is read from the kind's own line-note column and is empty when absent.
        grid.setText(row, kind.noteColumn, l.text(bk->lineNoteColumn));
    }
    return std::nullopt;
}

// A receipt's or payment's account, advance flag and lines from a file: each line names an open bill of
// the partner (the bills the form's selection offers) by its number; its figures come from that bill,
// its amount is ThisGet (the whole open amount when left out).
std::optional<BillFileResult> settlementLines(Db& db, const EntryKind& kind,
                                              const schema::SettlementSide& side, const BillDraft& d,
                                              const EntryFormats& formats, EntryHeader& header,
                                              EntryGrid& grid) {
    const Row& h = d.header;
    if (const std::optional<BillFileResult> fault = accountOf(db, h, header)) return fault;
    // The advance flag is read under the side's own column name and is false when absent.
    header.fromAdvance = h.flag(side.advanceFlag);
    // Without a partner the list of open bills is empty, so every line is refused below.
    const QList<OpenBill> open =
        header.partner.isEmpty() ? QList<OpenBill>{} : openBills(db, side, header.partner.code);
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const BillLine& line = d.lines.at(i);
        const Row& l = line.values;
        const int row = static_cast<int>(i) + 1;
        const QString where = QStringLiteral("lines[%1]").arg(i);
        // A settlement line may give only these four columns. All other figures come from the bill
        // it names.
        for (auto it = l.values().constBegin(); it != l.values().constEnd(); ++it)
            if (!QStringList{QStringLiteral("BusBillCode"), QStringLiteral("BillType"),
                             QStringLiteral("ThisGet"), QStringLiteral("GetNote")}
                     .contains(it.key(), Qt::CaseInsensitive))
                return invalid(QStringLiteral("%1.%2：此列由程序填写，不能在文件中给出。")
                                   .arg(where, columnName(side.kind->lineTable, it.key())));
        const QString bus = l.text(QStringLiteral("BusBillCode")).trimmed();
        // The first open bill with exactly that trimmed number is taken.
        const auto found =
            std::find_if(open.begin(), open.end(), [&](const OpenBill& b) { return b.billCode == bus; });
        if (found == open.end())
            return invalid(QStringLiteral("%1.BusBillCode：“%2”不是该往来单位已审核且未结清的业务单据。")
                               .arg(where, bus));
        const GridFill fill = fillFromBills(grid, {*found}, row, formats);
        // Any fill status other than Filled refuses the line with the fill's warning.
        if (fill.status != GridFill::Status::Filled)
            return invalid(QStringLiteral("%1.BusBillCode：%2").arg(where, fill.warning));
        if (line.sh > 0) grid.setText(row, 0, QString::number(line.sh));
        // A BillType the file gives must equal the type the fill wrote from the named bill.
        if (l.has(QStringLiteral("BillType")) &&
            l.text(QStringLiteral("BillType")).trimmed() !=
                grid.text(row, kind.columnOfField(QStringLiteral("BillType"))))
            return invalid(
                QStringLiteral("%1.BillType：单号 %2 的单据类型为“%3”。")
                    .arg(where, bus, grid.text(row, kind.columnOfField(QStringLiteral("BillType")))));
        // ThisGet replaces the amount the fill wrote from the open bill.
        if (l.has(QStringLiteral("ThisGet")))
            grid.setText(row, kind.amountColumn, l.money(QStringLiteral("ThisGet")).toString());
        grid.setText(row, kind.noteColumn, l.text(QStringLiteral("GetNote")));
    }
    return std::nullopt;
}

}  // namespace

// Kinds with an entry kind are accepted, and so is YSYF in any case.
bool acceptsBillFiles(const QString& kindCode) {
    return entryKind(kindCode) != nullptr ||
           kindCode.compare(QLatin1String("YSYF"), Qt::CaseInsensitive) == 0;
}

BillFileResult saveBillFile(const BillContext& ctx, const QString& kindCode, const QByteArray& file,
                            const QDate& today) {
    // Advances have no lines and a dialog of their own: their file is checked as that dialog checks.
    if (kindCode.compare(QLatin1String("YSYF"), Qt::CaseInsensitive) == 0)
        return saveAdvanceFile(ctx, file, today);
    const EntryKind* ek = entryKind(kindCode);
    const schema::BillKind* bk = schema::billKindByCode(kindCode);
    // A kind needs both an entry kind and a schema kind. Either missing refuses the file.
    if (!ek || !bk) return invalid(QStringLiteral("这类单据不能从文件保存：") + kindCode);
    Db& db = *ctx.db;

    BillDraft d;
    try {
        // Parse failures raise BillJsonError, whose message becomes the Invalid text.
        d = draftFromJson(*bk, file);
    } catch (const BillJsonError& e) {
        return invalid(e.message());
    }
    const bool settlement = ek->family == EntryFamily::Settlement;
    // side is null for kinds that have no settlement side. It is dereferenced only for the
    // settlement family.
    const schema::SettlementSide* side = schema::settlementSide(ek->code);
    // The accepted header columns depend on the family. Settlement, stock-take and cash kinds each
    // have their own set, kinds with a type label take InOutType, and the rest take
    // kHeaderColumns. The handler and note columns are accepted for every kind by the check below.
    const QStringList headerColumns =
        settlement ? QStringList{QStringLiteral("dDate"), QStringLiteral("UnitCode"),
                                 QStringLiteral("TheUnit"), QStringLiteral("BankID"), side->advanceFlag}
        : ek->family == EntryFamily::StockTake ? QStringList{QStringLiteral("dDate"), bk->remarkColumn}
        : ek->family == EntryFamily::Cash
            ? QStringList{QStringLiteral("dDate"), QStringLiteral("BankID"), bk->remarkColumn}
        : !ek->typeLabel.isEmpty()
            ? QStringList{QStringLiteral("dDate"), QStringLiteral("InOutType"), bk->remarkColumn}
            : kHeaderColumns;
    for (auto it = d.header.values().constBegin(); it != d.header.values().constEnd(); ++it) {
        const QString& c = it.key();
        if (!listed(headerColumns, c) && c.compare(bk->handlerColumn, Qt::CaseInsensitive) != 0 &&
            c.compare(bk->noteColumn, Qt::CaseInsensitive) != 0)
            return invalid(QStringLiteral("header.%1：此列由程序填写，不能在文件中给出。")
                               .arg(columnName(bk->headerTable, c)));
    }
    // A file cannot hold more lines than the grid has rows.
    if (d.lines.size() > EntryGrid::kLines)
        return invalid(QStringLiteral("lines：一张单据至多 %1 行，文件中有 %2 行。")
                           .arg(EntryGrid::kLines)
                           .arg(d.lines.size()));

    QSet<int> numbers;
    for (qsizetype i = 0; i < d.lines.size(); ++i) {
        const int sh = d.lines.at(i).sh;
        // Only positive SH numbers must be unique. Any number of lines may leave SH at 0.
        if (sh > 0 && numbers.contains(sh))
            return invalid(QStringLiteral("lines[%1].SH：行号 %2 已被前面的行使用。").arg(i).arg(sh));
        numbers.insert(sh);
    }

    const Row& h = d.header;
    EntryHeader header;
    header.billCode = QStringLiteral("(new)");  // the number is drawn when the bill is stored
    // Without dDate the date is the today the caller passes.
    header.date = h.has(QStringLiteral("dDate")) ? h.date(QStringLiteral("dDate")) : today;
    header.handler = h.text(bk->handlerColumn);
    header.remark = h.text(bk->noteColumn);
    const QString unit = h.text(QStringLiteral("UnitCode")).trimmed();
    // The partner is looked up only when UnitCode is given. A given TheUnit must then match the
    // partner's name once both are trimmed.
    if (!unit.isEmpty()) {
        const std::optional<EntryPartner> p = partnerInfo(db, unit);
        if (!p) return invalid(QStringLiteral("header.UnitCode：往来单位“%1”不存在。").arg(unit));
        header.partner = *p;
        if (h.has(QStringLiteral("TheUnit")) &&
            h.text(QStringLiteral("TheUnit")).trimmed() != p->name.trimmed())
            return invalid(
                QStringLiteral("header.TheUnit：与往来单位“%1”的名称“%2”不符。").arg(unit, p->name));
    }
    const EntryFormats formats = EntryFormats::of(ctx.settings);
    EntryGrid grid(*ek);
    // Each filler returns a refusal or nothing, and fills the header and the grid as it goes.
    const std::optional<BillFileResult> fault =
        ek->family == EntryFamily::Cash ? cashLines(db, *ek, d, header, grid)
        : settlement                    ? settlementLines(db, *ek, *side, d, formats, header, grid)
                                        : tradeLines(ctx, *ek, d, formats, header, grid);
    if (fault) return *fault;

    // The form's save from here on; every line's goods was read above (an unknown code is refused
    // there), so no look-up again. A file cannot answer the stock questions: any of them declines.
    BillFileResult result;
    // Each question's text is kept for the result, and returning false declines the save.
    const auto answer = [&result](const QList<StockQuestion>& questions) {
        for (const StockQuestion& q : questions) result.questions << q.text;
        return false;
    };
    const SaveAttempt attempt = saveEntryBill(ctx, *ek, header, grid, formats, true, answer, {});
    using S = SaveAttempt::Status;
    switch (attempt.status) {
        case S::Overflow:
        case S::Refused: {
            // An Overflow has no fault, so its text is built from the overflowing item. A fault in
            // a cell adds its row and the title of its grid column.
            QString text = attempt.fault ? attempt.fault->text
                                         : QStringLiteral("%1超出金额的范围。").arg(attempt.overflow->what);
            if (attempt.fault && attempt.fault->field == CheckFault::Field::Cell)
                text += QStringLiteral("（第 %1 行，%2）")
                            .arg(attempt.fault->row)
                            .arg(ek->columns.value(attempt.fault->column).title);
            return {BillFileResult::Status::Refused, {}, text, {}};
        }
        case S::Declined:
            // A declined save keeps the collected questions in the result.
            result.status = BillFileResult::Status::Declined;
            result.message = QStringLiteral("单据未保存：保存时的询问均按“否”回答。");
            return result;
        case S::Failed:
            result.status = BillFileResult::Status::NotSaved;
            result.message = attempt.error;
            return result;
        case S::NotSaved: {
            const ActionResult& r = attempt.action;
            result.status = BillFileResult::Status::NotSaved;
            // A withheld right gets its own text, and an ActionResult with no text gets a generic
            // save-failed message.
            result.message = r.status == ActionResult::Status::RightWithheld
                                 ? QStringLiteral("操作员没有新增此类单据的权限。")
                                 : (r.text().isEmpty() ? QStringLiteral("保存失败") : r.text());
            return result;
        }
        case S::Saved:
            break;
    }
    const ActionResult& r = attempt.action;
    result.status = BillFileResult::Status::Saved;
    // The result carries the number the bill was stored under.
    result.billCode = r.billCode;
    return result;
}

}  // namespace zv::bills
