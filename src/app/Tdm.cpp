#include "app/Tdm.h"

#include "app/AppPaths.h"
#include "app/Connections.h"
#include "app/Session.h"
#include "schema/Numbering.h"
#include "schema/Schema.h"
#include "services/Permissions.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"

#include <QFileInfo>

#include <optional>
#include <stdexcept>
#include <utility>

namespace zv {

Session& session() {
    static Session s;
    return s;
}

namespace {

Tdm* g_dm = nullptr;

[[noreturn]] void refuseIdentifier(const QString& text) {
    throw std::invalid_argument(text.toStdString());
}

// The schema's own spelling of a table; refuses a name that is not a table of the account set.
const schema::Table& knownTable(const QString& table) {
    const schema::Table* t = schema::findTable(table.trimmed());
    if (!t) refuseIdentifier(QStringLiteral("无效的数据表名称：%1").arg(table));
    return *t;
}

// The schema's own column of a table; refuses anything else, so only defined identifiers reach SQL.
const schema::Column& knownColumn(const schema::Table& t, const QString& column) {
    const schema::Column* c = t.column(column.trimmed());
    if (!c) refuseIdentifier(QStringLiteral("无效的字段名称：%1.%2").arg(t.name, column));
    return *c;
}

// A typed value for comparing with a column of that type; nullopt when the text cannot be such a value
// (then no row can match).
std::optional<QVariant> bindFor(const schema::Column& c, const QString& text) {
    switch (c.type) {
        case schema::Type::Text:
        case schema::Type::Code20:
            return QVariant(text);
        case schema::Type::Money: {
            const std::optional<Money> m = Money::parse(text);
            if (!m) return std::nullopt;
            return sqlv::money(*m);
        }
        case schema::Type::Integer:
        case schema::Type::AutoNumber:
        case schema::Type::Boolean: {
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (!ok) return std::nullopt;
            return QVariant(n);
        }
        case schema::Type::Double: {
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (!ok) return std::nullopt;
            return QVariant(d);
        }
        case schema::Type::DateTime: {
            QDateTime dt = QDateTime::fromString(text, kDateTimeFormat);
            if (!dt.isValid()) {
                const QDate d = QDate::fromString(text, kDateFormat);
                if (!d.isValid()) return std::nullopt;
                return sqlv::date(d);
            }
            return sqlv::dateTime(dt);
        }
    }
    return std::nullopt;
}

}  // namespace

Tdm::Tdm(const AppPaths& paths, settings::Settings& settings)
    : paths_(paths), settings_(settings), today_([] { return QDate::currentDate(); }) {
    g_dm = this;
}
Tdm::~Tdm() {
    if (g_dm == this) g_dm = nullptr;
}
Tdm* Tdm::instance() {
    return g_dm;
}

void Tdm::setToday(std::function<QDate()> today) {
    today_ = today ? std::move(today) : std::function<QDate()>([] { return QDate::currentDate(); });
}

bills::BillActions& Tdm::billActions() {
    if (!actions_)
        actions_ =
            std::make_unique<bills::BillActions>(*con_, [this](const QString& table, const QString& prefix) {
                return GetBillCode(table, QStringLiteral("BillCode"), prefix);
            });
    return *actions_;
}

bills::BillContext Tdm::billContext() {
    bills::BillContext c;
    c.db = con_.get();
    c.actions = &billActions();
    c.op.code = session().OperCode;
    c.op.name = session().OperName;
    c.op.rights = permissions();
    c.settings = session().settings;
    c.gridDbDir = paths_.gridDbDir();
    c.defaultHandler = [] { return session().settings.DefaultEmp; };
    return c;
}

void Tdm::DataModuleCreate(const ProgressFn& progress) {
    Session& s = session();
    actions_.reset();
    s.AppPath = paths_.home();
    s.HelpFile = paths_.home() + QStringLiteral("Help/index.html");
    if (s.dbType == DbType::PostgreSQL) {
        con_ = ConnToMSSQL2000(settings_, s.AccountSetName, progress);
        SetDBTimeOut();
    } else {
        con_ = ConnToAccess(paths_, s.AccountSetName);
    }
    // Working on a set that cannot be written would fail only at the first save.
    if (const QString why = readOnlyReason(*con_); !why.isEmpty())
        prompter().ShowWarning(
            (s.dbType == DbType::PostgreSQL
                 ? QStringLiteral("账套数据库为只读，只能查看数据，不能保存任何修改。\r\n账套：")
                 : QStringLiteral("账套文件为只读，只能查看数据，不能保存任何修改。\r\n账套文件：")) +
                con_->name() + QStringLiteral("\r\n") + why,
            kCaptionWarning);
    InitVar();
    if (!s.settings.SysTip) GetSysTip();
    s.startWarningPending = s.settings.StartWarning;
}

void Tdm::SetDBTimeOut() {
    if (con_ && con_->type() == DbType::PostgreSQL) con_->exec(QStringLiteral("SET statement_timeout = 0"));
}

void Tdm::InitVar() {
    Session& s = session();
    QSqlQuery q =
        con_->exec(QStringLiteral("SELECT CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, "
                                  "CompanyEmail FROM ZlCompany"));
    if (q.next()) {
        s.CompanyName = q.value(0).toString().trimmed();
        s.CompanyAddr = q.value(1).toString().trimmed();
        s.CompanyPhone = q.value(2).toString().trimmed();
        s.CompanyFax = q.value(3).toString().trimmed();
        s.CompanyMan = q.value(4).toString().trimmed();
        s.CompanyEmail = q.value(5).toString().trimmed();
    }
    if (!QFileInfo::exists(settings_.path())) {
        try {
            settings_.writeFirstRun();
        } catch (const IniError& e) {
            // Not a reason to stop: the program runs on the defaults, and the user knows that
            // settings changed now may not be kept.
            prompter().ShowWarning(
                e.message() + QStringLiteral("\r\n本次运行使用默认设置，修改的设置可能无法保存。"),
                kCaptionWarning);
        }
    }
    s.settings = settings_.values();
    s.settings.IME = GetIME();
    s.dbType = s.settings.DBType == 929 ? DbType::PostgreSQL : DbType::SQLite;
}

QString Tdm::GetIME() {
    return settings_.IME();
}

// ---- bill numbers and automatic codes ------------------------------------------------------------

QString Tdm::GetBillCode(const QString& table, const QString& field, const QString& header) {
    return nextBillCode(*con_, table, field, header, today_());
}

QString Tdm::GetAutoCode(const QString& table, const QString& field, const QString& prefix) {
    return nextAutoCode(*con_, table, field, prefix);
}

// ---- look-ups ------------------------------------------------------------------------------------

bool Tdm::HaveValue(const QString& table, const QString& field, const QString& value) {
    const schema::Table& t = knownTable(table);
    const schema::Column& c = knownColumn(t, field);
    const std::optional<QVariant> bound = bindFor(c, value.trimmed());
    if (!bound) return false;
    return con_->exists(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(c.name, t.name) + Dialect::limit(1), {*bound});
}

bool Tdm::CheckStock(const QString& spCode, Money quantity) {
    return con_->exists(
        QStringLiteral("SELECT SpCount FROM ZlSpInfo WHERE SpCode = ? AND SpCount < ?") + Dialect::limit(1),
        {spCode.trimmed(), sqlv::money(quantity)});
}

Money Tdm::GetCosPrice(const QString& spCode) {
    QSqlQuery q =
        con_->exec(QStringLiteral("SELECT SpCosQty, SpCosPrice FROM ZlSpInfo WHERE SpCode = ?"), {spCode});
    if (!q.next()) return Money();
    const Money qty = sqlv::toMoney(q.value(0));
    if (qty.isZero()) return Money();
    return sqlv::toMoney(q.value(1)) / qty;
}

QString Tdm::GetSpField(const QString& spCode, const QString& column) {
    const schema::Table& t = knownTable(QStringLiteral("ZlSpInfo"));
    const schema::Column& c = knownColumn(t, column);
    QSqlQuery q = con_->exec(
        QStringLiteral("SELECT %1 FROM ZlSpInfo WHERE SpCode = ?").arg(c.name) + Dialect::limit(1), {spCode});
    if (!q.next()) return {};
    const QVariant v = q.value(0);
    if (v.isNull()) return {};
    switch (c.type) {
        case schema::Type::Money:
            return sqlv::toMoney(v).toString();
        case schema::Type::DateTime: {
            const QDateTime dt = sqlv::toDateTime(v);
            return dt.isValid() ? dt.toString(kDateTimeFormat) : QString();
        }
        default:
            return v.toString();
    }
}

bool Tdm::IfShowStockWarning() {
    warningRows_.clear();
    QSqlQuery q = con_->exec(QStringLiteral(
        "SELECT SpCode, SpName, SpKg, SpDw, SpColor, SpPinPai, SpLow, SpHi, SpCount FROM ZlSpInfo "
        "WHERE (SpCount < SpLow AND SpLow <> 0) OR (SpCount > SpHi AND SpHi <> 0) "
        "ORDER BY SpCode"));
    while (q.next()) {
        StockWarningRow r;
        r.SpCode = q.value(0).toString();
        r.SpName = q.value(1).toString();
        r.SpKg = q.value(2).toString();
        r.SpDW = q.value(3).toString();
        r.SpColor = q.value(4).toString();
        r.SpPinPai = q.value(5).toString();
        r.SpLow = sqlv::toMoney(q.value(6));
        r.SpHi = sqlv::toMoney(q.value(7));
        r.SpCount = sqlv::toMoney(q.value(8));
        warningRows_ << r;
    }
    return !warningRows_.isEmpty();
}

// ---- reminders and calculated fields ------------------------------------------------------------

const QStringList& Tdm::reminderTables() {
    static const QStringList tables{QStringLiteral("SXCH"), QStringLiteral("SXTH"), QStringLiteral("CKJH"),
                                    QStringLiteral("CKTH"), QStringLiteral("SPRK"), QStringLiteral("SPCK"),
                                    QStringLiteral("KCPD"), QStringLiteral("SXSK"), QStringLiteral("JHFK")};
    return tables;
}

void Tdm::GetSysTip() {
    Session::ReminderCounts& r = session().reminders;
    const auto notAudited = [this](const char* table) {
        return con_
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IsSH = ?").arg(QLatin1String(table)),
                     {sqlv::boolean(false)})
            .toInt();
    };
    const auto notSettled = [this](const char* table) {
        return con_
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                         .arg(QLatin1String(table), schema::notSettledCondition()))
            .toInt();
    };
    r.sxchNotAudited = notAudited("SXCH");
    r.sxthNotAudited = notAudited("SXTH");
    r.ckjhNotAudited = notAudited("CKJH");
    r.ckthNotAudited = notAudited("CKTH");
    r.sprkNotAudited = notAudited("SPRK");
    r.spckNotAudited = notAudited("SPCK");
    r.kcpdNotAudited = notAudited("KCPD");
    r.sxskNotAudited = notAudited("SXSK");
    r.jhfkNotAudited = notAudited("JHFK");
    r.sxchNotSettled = notSettled("SXCH");
    r.sxthNotSettled = notSettled("SXTH");
    r.ckjhNotSettled = notSettled("CKJH");
    r.ckthNotSettled = notSettled("CKTH");
}

Tdm::BillMoneyCalc Tdm::CaleField(Money billMoney, Money notGetMoney, Money getedMoney) {
    BillMoneyCalc c;
    c.GetPay = billMoney - notGetMoney;
    c.NoPay = c.GetPay - getedMoney;
    return c;
}

}  // namespace zv
