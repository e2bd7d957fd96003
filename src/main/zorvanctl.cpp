// zorvanctl: the administration tool. It calls the same core services as the desktop program.
#include "app/AccountSets.h"
#include "app/AppPaths.h"
#include "app/Connections.h"
#include "app/Generate.h"
#include "app/SetAdmin.h"
#include "bills/Advances.h"
#include "bills/BillActions.h"
#include "bills/BillFile.h"
#include "bills/BillJson.h"
#include "bills/Recount.h"
#include "masterdata/Recode.h"
#include "printing/Export.h"
#include "printing/ReportKinds.h"
#include "printing/ShippedTemplates.h"
#include "printing/Template.h"
#include "reports/Catalog.h"
#include "reports/Periods.h"
#include "reports/ReportEngine.h"
#include "schema/BillKinds.h"
#include "schema/InitialRows.h"
#include "schema/Schema.h"
#include "services/Common.h"
#include "services/ControlNames.h"
#include "services/Permissions.h"
#include "services/SysSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QMap>
#include <QStringList>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

namespace {

// The exit codes listed at the end of kHelp: 0 for success, 1 for refusal or failure, 2 for a
// usage error.
enum Exit { Ok = 0, Refused = 1, Usage = 2 };

// Printed unchanged with fputs, not through shown, because it contains line breaks and layout
// spaces on purpose.
const char* kHelp = R"(用法: zorvanctl [选项] 命令 [参数]

命令:
  init                      准备程序主目录：补建缺少的 data/、账套模板、账套列表和默认账套，完成上次
                            中断的准备或建立账套（已有则不变）；发现无法自动处理的问题时退出码为 1
  create-set NAME [--note TEXT] [--password]
                            建立账套。单机版在主目录的 data/ 中建立 NAME.db 并登记到账套列表；
                            带 --server 时在 PostgreSQL 服务器上建立数据库 NAME 并登记到 MutilDB。
                            --password 从终端读入账套密码（不回显）；不带时使用默认账套密码。
  list-sets                 列出账套（带 --server 时列出服务器上的账套）
  upgrade [NAME]            先做完整性检查，再把旧版本的账套升级到当前版本（NAME 缺省取 --set）；
                            已损坏的账套不做任何修改
  audit KIND CODE           审核账套 --set 中的单据 CODE 并过帐（KIND 为单据类别：CKJH、CKTH、SXCH、
                            SXTH、SPRK、SPCK、KCPD、SRDJ、ZCDJ、SXSK、JHFK、YSYF）
  unaudit KIND CODE         去审单据 CODE，撤回它的过帐
  bill save KIND FILE       按单据窗口的检查把 JSON 文件 FILE（- 为标准输入）中的单据存为草稿，
                            输出单据编号；窗口保存时会提出的询问一律按“否”回答并列出（单据不保存）；
                            支持全部单据类别：CKJH、CKTH、SXCH、SXTH、SPRK、SPCK、KCPD、SRDJ、ZCDJ、
                            SXSK、JHFK，以及 YSYF（预收款、预付款：表头 BillType 为 1 或 2，
                            另有 dDate、CusCode、BankID、yyMan、yyMoney、yyNote，无明细）
  bill show KIND CODE       把单据 CODE 的表头和明细写成 JSON（金额为精确的十进制文本）
  bill delete KIND CODE     删除未审核的单据 CODE 及其明细
  recount stock|cost|bank   按已审核单据重新核算商品库存数量（stock）、库存成本（cost）或
                            资金帐户余额（bank）；没有已审核单据的商品或帐户记为 0
  recode goods|partners|employees
                            按名称重新生成全部商品（goods）、往来单位（partners）或职员（employees）
                            的拼音简码（一个事务内完成），并显示生成了多少条
  print KIND CODE (--pdf FILE | --png PREFIX) [--template NAME]
                            按报表模板打印单据 CODE（KIND 同 audit，YSYF 除外），写成 PDF 文件
                            FILE，或每页一张 PNG 图片 PREFIX-1.png、PREFIX-2.png……；模板取主目录
                            Reports/ 中该类单据的模板（如 销售出货.fr3），--template 改用 Reports/
                            中的另一个模板（如 销售出货单二），NAME 含 / 时为模板文件的路径
  report NAME [--from DATE] [--to DATE] [--filter 条件=值]... [--audit all|audited|draft]
         (--csv FILE | --xlsx FILE | --pdf FILE)
                            按报表窗口同样的统计生成报表 NAME（窗口类名，如 TfrmMonthSale），写成
                            CSV（首行为窗口的列标题，数字为精确值）、Excel 工作簿或按报表模板排版的
                            PDF；日期为 yyyy-MM-dd，缺省为窗口打开时的期间；条件为窗口左侧的条件名
                            及其值（如 --filter 往来单位=K00001、--filter 报表类型=按商品统计）；
                            --audit 为审核状态（缺省同窗口）。zorvanctl report --help 列出全部报表
                            及其条件
  check                     先做完整性检查，再核对账套：库存数量与成本、帐户余额、单据已结算金额、
                            往来单位预收预付余额是否与已审核单据一致，列出每一处不一致（有不一致时
                            退出码为 1）；只读取，不写入账套，旧版本的账套须先 upgrade
  generate [--goods N] [--partners N] [--lines N] [--years N] [--seed S] [--end DATE]
                            在空账套（没有商品、往来单位和单据）中生成一家商贸公司的模拟数据：三级商品
                            分类、带条码和拼音简码的商品（默认 100000 个）、客户、供应商和其它往来单位
                            （默认 20000 个）、职员、资金帐户、费用项目、应收应付期初，以及截至 DATE
                            （yyyy-MM-dd，默认今天）的 N 年（默认 10）中全部类别的已审核单据，明细共约
                            N 行（默认 1000000）：先进货后销售、每月盘点、日常收支、预收预付，大部分购销
                            单据已收付款。同样的 --seed（默认 1）和选项生成同样的数据。整个过程在一个
                            事务中完成，进度写到标准错误；完成后账套数据与已审核单据一致（见 check）

选项:
  --home DIR                程序主目录（同 zorvan --home；也可用环境变量 ZORVAN_HOME）
  --set NAME                账套名称，默认为“默认账套”
  --server HOST[:PORT]      PostgreSQL 服务器（端口默认 5432）
  --user USER               服务器登录用户；密码取自环境变量 PGPASSWORD 或 libpq 的密码文件
  --operator CODE           执行 audit、unaudit、recount、recode、bill save、bill delete 的操作员
                            编码，默认为 admin；按程序中同样的操作权限检查，审核人和操作员记为该
                            操作员的名称（generate 生成的单据也记为由该操作员录入和审核）
  --help                    显示本说明

退出码: 0 成功，1 被拒绝或失败（原因写到标准错误；check 发现不一致），2 用法错误。
)";

// The text as it may go to a terminal: every character that could move the cursor, change colours,
// turn the text around or hide itself (control, format, separator, private-use, surrogate and
// unassigned characters) is written as an escape (\x1b, \u202e, \n), so that a set name, a note or a
// path cannot rewrite what the administrator sees. Line breaks stay when keepLineBreaks.
QString shown(const QString& text, bool keepLineBreaks) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid surrogate pair is joined into one code point, so a character outside the basic
        // plane is judged as a whole. A lone surrogate stays a unit of its own.
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // A character is kept unless it is a control character or zv::IsHiddenCharacter reports it
        // hidden.
        bool safe = QChar::category(c) != QChar::Other_Control && !zv::IsHiddenCharacter(c);
        // A line break is kept only when the caller asks; otherwise it falls through to the escape
        // below.
        if (c == u'\n' && keepLineBreaks) safe = true;
        if (safe) {
            // fromUcs4 turns the code point back into one or two UTF-16 units.
            result += QString::fromUcs4(&c, 1);
        } else if (c == u'\n') {
            result += QStringLiteral("\\n");
        } else if (c == u'\t') {
            result += QStringLiteral("\\t");
        } else if (c == u'\r') {
            result += QStringLiteral("\\r");
        } else if (c < 0x100) {
            result += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        } else if (c < 0x10000) {
            result += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        } else {
            result += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
        }
    }
    return result;
}

void err(const QString& text) {
    // Messages keep their line breaks, because several messages here are built as multi-line text.
    std::fprintf(stderr, "%s\n", shown(text, true).toUtf8().constData());
}
void out(const QString& text) {
    // Output lines keep their line breaks too, so a multi-line message stays readable.
    std::fprintf(stdout, "%s\n", shown(text, true).toUtf8().constData());
}
// Writes fields separated by tabs, each escaped with its tabs and line breaks.
void outFields(const QStringList& fields) {
    QStringList escaped;
    // Both tabs and line breaks are escaped, so each row is exactly one line with one tab between
    // fields. For example, a note holding a tab prints as \t.
    for (const QString& f : fields) escaped << shown(f, false);
    std::fprintf(stdout, "%s\n", escaped.join(u'\t').toUtf8().constData());
}

int usage(const QString& why) {
    // The reason is written first, then a hint to --help. The result is exit code 2.
    err(QStringLiteral("zorvanctl: ") + why);
    err(QStringLiteral("用 zorvanctl --help 查看用法。"));
    return Usage;
}

// Reads a password from the terminal without echo (or a line from a pipe).
QString readPassword(const QString& prompt) {
    std::fprintf(stderr, "%s", prompt.toUtf8().constData());
    termios old{};
    // Echo is turned off only when standard input is a terminal whose settings could be read. A
    // pipe is read unchanged.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        // Only the echo flag is cleared; line editing and Enter keep working.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        // The saved settings come back, and a newline is written because the operator's Enter was
        // not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    // Surrounding spaces are dropped, and end of input yields an empty text. Both prompts are
    // trimmed alike, so the comparison in create-set still matches.
    return QString::fromStdString(line).trimmed();
}

// Shared by parse and wantsPrint, so both treat these options as taking a value.
const QStringList kGenerateOptions{QStringLiteral("--goods"), QStringLiteral("--partners"),
                                   QStringLiteral("--lines"), QStringLiteral("--years"),
                                   QStringLiteral("--seed"),  QStringLiteral("--end")};

// Filled by parse. positional holds the command word followed by its arguments, in typed order.
struct Options {
    QString home;
    // Without --set, commands work on the default account set.
    QString set = zv::kDefaultAccountSetName;
    QString server;
    QString user;
    QString note;
    // Without --operator, commands act as the admin operator.
    QString oper = zv::schema::adminOperatorCode();
    QString pdf;
    QString png;
    QString templateName;
    QString from;
    QString to;
    // --filter may be repeated; every value is kept in order.
    QStringList filters;
    QString audit;
    QString csv;
    QString xlsx;
    // generate: the counts, the seed and the last day, as typed.
    QMap<QString, QString> generate;
    bool askPassword = false;
    bool help = false;
    QStringList positional;
};

bool parse(const QStringList& args, Options* o, QString* problem) {
    // Starts at 1 to skip the program name.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Takes the next argument as the value whatever it looks like. For example, --set --help
        // makes the set name --help.
        auto value = [&](QString* target) {
            if (i + 1 >= args.size()) {
                *problem = QStringLiteral("选项 %1 缺少值。").arg(a);
                return false;
            }
            *target = args.at(++i);
            return true;
        };
        // --help does not end parsing, so a later unknown option is still reported as a usage
        // error.
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            o->help = true;
        else if (a == QLatin1String("--home")) {
            if (!value(&o->home)) return false;
        } else if (a == QLatin1String("--set")) {
            if (!value(&o->set)) return false;
        } else if (a == QLatin1String("--server")) {
            if (!value(&o->server)) return false;
        } else if (a == QLatin1String("--user")) {
            if (!value(&o->user)) return false;
        } else if (a == QLatin1String("--note")) {
            if (!value(&o->note)) return false;
        } else if (a == QLatin1String("--operator")) {
            if (!value(&o->oper)) return false;
        } else if (a == QLatin1String("--pdf")) {
            if (!value(&o->pdf)) return false;
        } else if (a == QLatin1String("--png")) {
            if (!value(&o->png)) return false;
        } else if (a == QLatin1String("--template")) {
            if (!value(&o->templateName)) return false;
        } else if (a == QLatin1String("--from")) {
            if (!value(&o->from)) return false;
        } else if (a == QLatin1String("--to")) {
            if (!value(&o->to)) return false;
        } else if (a == QLatin1String("--filter")) {
            QString f;
            if (!value(&f)) return false;
            o->filters << f;
        } else if (a == QLatin1String("--audit")) {
            if (!value(&o->audit)) return false;
        } else if (a == QLatin1String("--csv")) {
            if (!value(&o->csv)) return false;
        } else if (a == QLatin1String("--xlsx")) {
            if (!value(&o->xlsx)) return false;
        } else if (kGenerateOptions.contains(a)) {
            // operator[] inserts the key, so a generate option counts as given even when its value
            // is empty.
            if (!value(&o->generate[a])) return false;
        } else if (a == QLatin1String("--password"))
            o->askPassword = true;
        else if (a.startsWith(QLatin1String("--"))) {
            *problem = QStringLiteral("未知选项 %1。").arg(a);
            return false;
        } else
            o->positional << a;
    }
    return true;
}

zv::PgParams serverParams(const zv::ServerTarget& server, const QString& database) {
    // Each account set on the server is its own database, named after the set.
    zv::PgParams p;
    p.host = server.host;
    p.port = server.port;
    p.user = server.user;
    p.database = database;
    return p;
}

// Opens the account set named by --set, on the server with --server.
std::unique_ptr<zv::Db> openSet(const Options& o, const zv::ServerTarget* server, const zv::AppPaths& paths,
                                zv::SetOpen mode) {
    // Without a server, the set is opened from the home's data folder by name.
    if (!server) return zv::openLocalSet(paths, o.set, mode);
    return zv::openServerSet(serverParams(*server, o.set), mode);
}

// A home without the list of account sets is most likely the wrong folder, or one never prepared.
QString noListText(const zv::AppPaths& paths) {
    return QStringLiteral(
               "主目录 %1 中没有账套列表 %2。请先运行 zorvanctl init 准备该主目录，或用 --home "
               "指定正确的主目录。")
        .arg(paths.home(), paths.listDatabaseFile());
}

// A failure while working on an open set: a database failure says on which set and why.
QString failureText(const zv::Error& e, const QString& set) {
    // Only a database error gets the wording with the set name and cause; any other Error prints
    // its own message.
    const auto* db = dynamic_cast<const zv::DbError*>(&e);
    if (!db) return e.message();
    const QString cause = zv::DbError::describe(db->kind());
    // An empty cause leaves out the colon and the cause, so the text reads 账套“X”的数据库操作失败。 followed
    // by the database message.
    return QStringLiteral("账套“%1”的数据库操作失败%2。\n  数据库信息：%3")
        .arg(set, cause.isEmpty() ? QString() : QStringLiteral("：") + cause, e.message());
}

// zorvanctl's own words for a set that could not be opened: what, why, where, and what to do next.
QString openFailureText(const QString& name, const zv::SetOpenError& e, const zv::AppPaths& paths,
                        bool onServer) {
    using Reason = zv::SetOpenError::Reason;
    if (e.reason() == Reason::Missing) {
        // A missing local set in a home that has no list file is reported as the wrong or
        // unprepared home, not as a missing set.
        if (!onServer && !QFileInfo::exists(paths.listDatabaseFile())) return noListText(paths);
        return QStringLiteral("账套“%1”不存在（%2）。用 zorvanctl list-sets 查看已有的账套。")
            .arg(name, e.where());
    }
    QString text = QStringLiteral("无法打开账套“%1”").arg(name);
    if (!e.cause().isEmpty()) text += QStringLiteral("：") + e.cause();
    text += QStringLiteral("。\n  ") + e.where();
    if (!e.detail().isEmpty()) text += QStringLiteral("\n  数据库信息：") + e.detail();
    // Only an older set gets the upgrade advice, and only a damaged set gets the note that nothing
    // was changed. Other reasons end after the location and detail.
    switch (e.reason()) {
        case Reason::Older:
            text += QStringLiteral("\n  请先运行 zorvanctl upgrade %1 升级该账套。").arg(name);
            break;
        case Reason::Damaged:
            text += QStringLiteral("\n  未对该账套做任何修改。请从备份恢复该账套。");
            break;
        default:
            break;
    }
    return text;
}

// The template print uses: the kind's own in Reports/, another one there by name, or a file by path.
QString printTemplatePath(const zv::AppPaths& paths, zv::print::TBillType kind, const QString& name) {
    // Without --template, the kind's own template file in Reports/ is used.
    if (name.isEmpty()) return zv::print::templateFilePath(paths.reportsDir(), kind);
    // A name containing / is taken as a path, relative to the current folder.
    if (name.contains(u'/')) return QFileInfo(name).absoluteFilePath();
    QString file = name;
    // For example, 销售出货单二 becomes 销售出货单二.fr3, which is then matched case-insensitively against the
    // file names in Reports/.
    if (!file.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive)) file += QStringLiteral(".fr3");
    const QStringList entries = QDir(paths.reportsDir()).entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(file, Qt::CaseInsensitive) == 0) return paths.reportsDir() + e;
    // Without a match, the expected path is returned anyway, and the caller reports it as missing.
    return paths.reportsDir() + file;
}

// True when the command line asks for print, which draws pages and so needs the GUI application
// (run without a display).
bool wantsPrint(int argc, char** argv) {
    // Runs on the raw argv, before any application object exists, to decide which one to create.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "print" || a == "report") return true;
        if (!a.startsWith("--")) return false;  // the command is the first word that is no option
        // Options that take a value skip it. In zorvanctl --set print audit X Y, print is the set
        // name, and the scan stops at audit.
        if (a == "--home" || a == "--set" || a == "--server" || a == "--user" || a == "--note" ||
            a == "--operator" || a == "--pdf" || a == "--png" || a == "--template" || a == "--from" ||
            a == "--to" || a == "--filter" || a == "--audit" || a == "--csv" || a == "--xlsx" ||
            kGenerateOptions.contains(QString::fromLatin1(a)))
            ++i;
    }
    return false;
}

// The GUI start-up looks in the session's runtime folder for a display server. A shell without a
// login session (root, cron, ssh) has none, and Qt would warn on the terminal before it falls back
// to a folder of its own; give the process a private one in the temporary folder instead.
void provideRuntimeDir() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    // For example, /tmp/runtime-1000 for user 1000.
    const QByteArray dir = QFile::encodeName(QDir::tempPath()) + "/runtime-" + QByteArray::number(getuid());
    struct stat st {};
    // An existing folder is accepted, and any other mkdir failure leaves the variable unset.
    if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) return;
    // lstat does not follow a link. The path must be a real directory owned by this user, or it is
    // not used.
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return;
    // Permissions wider than 0700 are narrowed. If narrowing fails, the folder is not used.
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir.constData(), 0700) != 0) return;
    // Set only after every check passed. Any earlier return leaves XDG_RUNTIME_DIR unset, and Qt
    // uses its own fallback.
    qputenv("XDG_RUNTIME_DIR", dir);
}

// zorvanctl report --help: every report with its choices and filters.
QString reportsHelp() {
    namespace rp = zv::reports;
    QStringList lines{QStringLiteral("报表（zorvanctl report NAME …）：")};
    for (const rp::Report& r : rp::catalog()) {
        lines << QStringLiteral("  %1  %2").arg(r.name, r.caption);
        QStringList shapes;
        for (const rp::Shape& s : r.shapes) shapes << s.name;
        // The shape line is shown only when a report has more than one shape to choose from.
        if (shapes.size() > 1) lines << QStringLiteral("      %1：%2").arg(r.shapeTitle, shapes.join(u'、'));
        QStringList filters;
        for (const rp::Filter& f : r.filters) filters << f.label;
        if (!filters.isEmpty()) lines << QStringLiteral("      条件：") + filters.join(u'、');
        // Only reports with audit radios list the --audit values here. A report with a 审核状态 filter
        // shows it among its conditions.
        if (r.audit == rp::AuditChoice::Radios)
            lines << QStringLiteral("      --audit：audited（缺省）、draft、all");
        const QDate today = QDate::currentDate();
        // The default period is computed from today's date, just as the window computes it when it
        // opens.
        const rp::Period p = rp::defaultPeriod(r, today);
        lines << QStringLiteral("      缺省期间：%1 至 %2")
                     .arg(p.first.toString(Qt::ISODate), p.second.toString(Qt::ISODate));
    }
    return lines.join(u'\n');
}

// report NAME …: the rows of a report through the same declaration and engine as its window.
int runReport(const Options& o, const zv::ServerTarget* server, const zv::AppPaths& paths) {
    namespace rp = zv::reports;
    namespace pr = zv::print;
    if (o.positional.size() != 1)
        return usage(QStringLiteral("report 需要一个报表名称（zorvanctl report --help 列出全部报表）。"));
    const rp::Report* report = rp::reportNamed(o.positional.at(0));
    if (!report)
        return usage(
            QStringLiteral("未知的报表 %1。zorvanctl report --help 列出全部报表。").arg(o.positional.at(0)));
    // Exactly one output file is accepted; none, or two at once, is a usage error.
    if (int(!o.csv.isEmpty()) + int(!o.xlsx.isEmpty()) + int(!o.pdf.isEmpty()) != 1)
        return usage(QStringLiteral("report 需要 --csv FILE、--xlsx FILE 或 --pdf FILE 中的一个。"));

    rp::FilterState state;
    // Starts from the window's default period. --from and --to then override each end separately.
    const rp::Period period = rp::defaultPeriod(*report, QDate::currentDate());
    state.from = period.first;
    state.to = period.second;
    for (const auto& [text, date] : {std::pair{o.from, &state.from}, std::pair{o.to, &state.to}}) {
        if (text.isEmpty()) continue;
        const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
        // Each date must be ISO yyyy-MM-dd after trimming; anything else is a usage error.
        if (!d.isValid()) return usage(QStringLiteral("日期 %1 无效，应为 yyyy-MM-dd。").arg(text));
        *date = d;
    }
    for (const QString& f : o.filters) {
        const qsizetype eq = f.indexOf(u'=');
        // A value with no =, or with nothing before it, is refused. Nothing after = gives an empty
        // value, which is kept.
        if (eq <= 0) return usage(QStringLiteral("--filter 的值应为 条件=值：%1").arg(f));
        const QString label = f.left(eq).trimmed();
        const QString value = f.mid(eq + 1).trimmed();
        // A label equal to the report's shape title picks the shape, as in 报表类型=按商品统计. Every other
        // label is passed as a filter value.
        if (!report->shapeTitle.isEmpty() && label == report->shapeTitle)
            state.shape = value;
        else
            state.values.insert(label, value);
    }
    if (!o.audit.isEmpty()) {
        const QString a = o.audit.trimmed().toLower();
        const bool radios = report->audit == rp::AuditChoice::Radios;
        // A report may take its audit state either from radios or from a filter named 审核状态. A
        // report with neither refuses --audit.
        const bool combo = report->filter(QStringLiteral("审核状态")) != nullptr;
        if (!radios && !combo) return usage(QStringLiteral("报表 %1 没有审核状态可选。").arg(report->name));
        if (a != QLatin1String("all") && a != QLatin1String("audited") && a != QLatin1String("draft"))
            return usage(QStringLiteral("--audit 的值应为 all、audited 或 draft。"));
        if (radios) {
            state.audit = a == QLatin1String("all")     ? zv::AuditState::All
                          : a == QLatin1String("draft") ? zv::AuditState::Draft
                                                        : zv::AuditState::Audited;
        } else if (a != QLatin1String("all")) {
            // For a filter, all adds nothing, leaving the filter as run treats it when it is
            // absent. draft maps to 未审核 and audited to 已审核.
            state.values.insert(QStringLiteral("审核状态"), a == QLatin1String("draft")
                                                                ? QStringLiteral("未审核")
                                                                : QStringLiteral("已审核"));
        }
    }

    std::optional<pr::TBillType> kind;
    QString templateFile;
    if (!o.pdf.isEmpty()) {
        // The print kind comes from the report's declaration. A report without one has no
        // template, and --pdf is refused below.
        kind = pr::billTypeByName(report->printKind);
        templateFile = kind ? pr::templateFilePath(paths.reportsDir(), *kind) : QString();
        // A home that never ran the program (a server set administered from elsewhere) has no Reports
        // folder: the template the program ships serves.
        if (kind && !QFileInfo(templateFile).isFile() &&
            !pr::shippedTemplate(pr::templateFileName(*kind)).isEmpty())
            templateFile = QStringLiteral(":/zorvan/templates/") + pr::templateFileName(*kind);
        // The template is checked before the set is opened, so a missing template touches no
        // database.
        if (templateFile.isEmpty() || !QFileInfo(templateFile).isFile()) {
            err(QStringLiteral("报表文件不存在：%1").arg(QDir::toNativeSeparators(templateFile)));
            return Refused;
        }
    }

    // Opened only after every argument has been checked. An open failure is thrown and reported by
    // main's handler for the --set name.
    auto db = openSet(o, server, paths, zv::SetOpen::Work);
    rp::Result result;
    try {
        result = rp::run(*db, *report, state);
    } catch (const rp::FilterError& e) {
        // A filter the report does not accept is a usage error, exit 2, not a failure.
        return usage(e.message());
    } catch (const zv::DbError& e) {
        err(rp::failureText(*report, e.message()));
        return Refused;
    }
    const pr::Dataset data = rp::dataset(result);
    try {
        // Only the one output that was given is written.
        if (!o.csv.isEmpty()) pr::exportCsv(data, o.csv);
        if (!o.xlsx.isEmpty()) pr::exportXlsx(data, o.xlsx, report->caption);
        if (!o.pdf.isEmpty()) {
            pr::ReportVariables vars = pr::companyVariables(*db);
            // The report's period is handed to the template's date variables.
            vars.beginDate = state.from;
            vars.endDate = state.to;
            const pr::ReportJob job = pr::preparePrint2(*kind, data, data, vars);
            const pr::Template t = pr::Template::load(templateFile);
            // The template's fields are checked against the data before any page is drawn.
            pr::checkFields(t, job.data);
            pr::printPdf(t, job.data, job.variables, o.pdf, report->caption);
        }
    } catch (const pr::TemplateError& e) {
        err(QStringLiteral("报表模板无法使用：") + e.message());
        return Refused;
    } catch (const pr::LayoutError& e) {
        err(QStringLiteral("报表模板无法使用：") + e.message());
        return Refused;
    } catch (const pr::ExportError& e) {
        err(e.message());
        return Refused;
    }
    QStringList totals;
    for (int c = 0; c < result.columns.size(); ++c)
        if (result.totals.value(c)) totals << result.columns[c].title + u' ' + result.totals[c]->toString();
    // The file is chosen in the same order as the writes above, and exactly one of them is set.
    const QString file = !o.csv.isEmpty() ? o.csv : !o.xlsx.isEmpty() ? o.xlsx : o.pdf;
    out(QStringLiteral("已写出 %1（%2 行%3）")
            .arg(QDir::toNativeSeparators(file))
            .arg(result.rows.size())
            .arg(totals.isEmpty() ? QString()
                                  : QStringLiteral("；合计 ") + totals.join(QStringLiteral("，"))));
    return Ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> application;
    // Only print and report draw pages. They get a GUI application on the offscreen platform,
    // unless the caller chose a platform, so no display is needed.
    if (wantsPrint(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        provideRuntimeDir();
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *application;
    app.setApplicationName(QStringLiteral("zorvan"));
    Options o;
    QString problem;
    // Parse errors exit with 2 before anything else is done.
    if (!parse(app.arguments(), &o, &problem)) return usage(problem);
    // report --help lists the reports. --help anywhere else prints the general help, even when no
    // command is given.
    if (o.help && o.positional.value(0) == QLatin1String("report")) {
        out(reportsHelp());
        return Ok;
    }
    if (o.help) {
        std::fputs(kHelp, stdout);
        return Ok;
    }
    if (o.positional.isEmpty()) return usage(QStringLiteral("缺少命令。"));
    // Checked for every command, even those that do not use the set name.
    if (o.set.trimmed().isEmpty()) return usage(QStringLiteral("--set 的账套名称不能为空。"));
    // The command word is taken off, so positional now holds only its arguments.
    const QString cmd = o.positional.takeFirst();

    zv::ServerTarget server;
    const bool onServer = !o.server.isEmpty();
    if (onServer) {
        // HOST[:PORT] is parsed by parseServer. The user is required, and the password comes from
        // libpq's usual sources, as the help says.
        if (!zv::parseServer(o.server, &server))
            return usage(QStringLiteral("--server 的值应为 HOST[:PORT]。"));
        if (o.user.isEmpty()) return usage(QStringLiteral("--server 需要同时给出 --user。"));
        server.user = o.user;
    }

    QStringList homeArgs;
    if (!o.home.isEmpty()) homeArgs << QStringLiteral("--home") << o.home;
    // Only init and create-set create anything in the home: a mistyped --home makes no folder.
    const zv::AppPaths paths(zv::AppPaths::resolveHome(homeArgs));
    // A settings path that exists but is not a regular file is refused before Settings reads it.
    if (const QString problem = zv::IniFile::notRegularFileProblem(paths.settingsFile());
        !problem.isEmpty()) {
        err(QStringLiteral("zorvanctl: ") + problem);
        return Refused;
    }
    zv::settings::Settings ini(paths.settingsFile(), paths.home());

    // Errors not handled inside a command arrive at the handlers at the end of main and give exit
    // code 1.
    try {
        if (cmd == QLatin1String("init")) {
            if (!o.positional.isEmpty()) return usage(QStringLiteral("init 不接受参数。"));
            // Each step done goes to stdout and each problem to stderr. Any problem gives exit
            // code 1, even after other steps succeeded.
            const zv::HomeReport report = zv::prepareHome(paths, ini);
            for (const QString& line : report.done) out(line);
            for (const QString& line : report.problems) err(line);
            if (!report.problems.isEmpty()) return Refused;
            out(QStringLiteral("主目录已准备好：") + paths.home());
            return Ok;
        }
        if (cmd == QLatin1String("create-set")) {
            if (o.positional.size() != 1) return usage(QStringLiteral("create-set 需要一个账套名称。"));
            const QString name = o.positional.first().trimmed();
            if (name.isEmpty()) return usage(QStringLiteral("create-set 的账套名称不能为空。"));
            // Without --password, the settings' default set password is used. With it, the
            // password is read twice, and different entries refuse the command.
            QString password = ini.AccountSetDefaultPwd();
            if (o.askPassword) {
                password = readPassword(QStringLiteral("账套密码: "));
                if (readPassword(QStringLiteral("再次输入账套密码: ")) != password) {
                    err(QStringLiteral("两次输入的密码不一致。"));
                    return Refused;
                }
            }
            if (onServer) {
                // On a server the set becomes a database on that server; the home is not prepared.
                zv::createServerAccountSet(server, name, o.note, password);
                out(QStringLiteral("已在服务器 %1 上建立账套：%2").arg(server.host, name));
            } else {
                // A local set needs a prepared home and its list, so the home is prepared first;
                // an existing home stays as it is.
                zv::prepareHome(paths, ini);
                auto list = zv::openLocalList(paths);
                zv::createLocalAccountSet(paths, *list, name, o.note, password);
                out(QStringLiteral("已建立账套：") + paths.accountSetFile(name));
            }
            return Ok;
        }
        if (cmd == QLatin1String("list-sets")) {
            if (!o.positional.isEmpty()) return usage(QStringLiteral("list-sets 不接受参数。"));
            QList<zv::AccountSetRow> rows;
            if (onServer) {
                rows = zv::listServerAccountSets(server);
            } else {
                // The list file is checked before it is opened, so list-sets on a wrong home
                // reports the folder instead of opening a list that is not there.
                if (!QFileInfo::exists(paths.listDatabaseFile())) {
                    err(noListText(paths));
                    return Refused;
                }
                auto list = zv::openLocalList(paths);
                try {
                    rows = list->rows();
                } catch (const zv::DbError& e) {
                    // The details may carry CRLF line ends, which become plain line breaks before
                    // shown escapes the rest.
                    err(QStringLiteral("读取账套列表失败。\n") +
                        zv::dbErrorDetails(e, QStringLiteral("账套列表文件：") + paths.listDatabaseFile())
                            .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                    return Refused;
                }
            }
            // One line per set: a tab or line break inside a field is escaped.
            for (const auto& r : rows) outFields({r.name, r.created, r.note});
            return Ok;
        }
        if (cmd == QLatin1String("upgrade")) {
            if (o.positional.size() > 1) return usage(QStringLiteral("upgrade 至多接受一个账套名称。"));
            // The set named as an argument wins over --set; either one is trimmed.
            const QString name = (o.positional.isEmpty() ? o.set : o.positional.first()).trimmed();
            if (name.isEmpty()) return usage(QStringLiteral("upgrade 的账套名称不能为空。"));
            try {
                const int before = onServer ? zv::upgradeServerAccountSet(server, name)
                                            : zv::upgradeLocalAccountSet(paths, name);
                // A returned version equal to the current one means nothing was upgraded.
                out(before == zv::schema::kSchemaVersion
                        ? QStringLiteral("账套“%1”已是当前数据版本 %2，无需升级。").arg(name).arg(before)
                        : QStringLiteral("账套“%1”已从数据版本 %2 升级到 %3。")
                              .arg(name)
                              .arg(before)
                              .arg(zv::schema::kSchemaVersion));
            } catch (const zv::SetOpenError& e) {
                // Caught here, so the message names the set being upgraded, which may differ from
                // --set.
                err(openFailureText(name, e, paths, onServer));
                return Refused;
            }
            return Ok;
        }
        if (cmd == QLatin1String("audit") || cmd == QLatin1String("unaudit")) {
            const bool audit = cmd == QLatin1String("audit");
            if (o.positional.size() != 2) return usage(cmd + QStringLiteral(" 需要单据类别和单据编号。"));
            const zv::schema::BillKind* kind = zv::schema::billKindByCode(o.positional.at(0));
            // The found kind's code must equal the typed word in upper case. So ckjh is accepted
            // as CKJH, and a word the lookup maps to another kind is refused.
            if (!kind || kind->code != o.positional.at(0).toUpper())
                return usage(QStringLiteral("未知的单据类别 %1。").arg(o.positional.at(0)));
            const QString code = o.positional.at(1).trimmed();
            auto db = openSet(o, onServer ? &server : nullptr, paths, zv::SetOpen::Work);
            // No operator is returned when the code is unknown or disabled.
            const auto oper = zv::Operator::load(*db, o.oper);
            if (!oper) {
                err(QStringLiteral("操作员不存在或已停用：") + o.oper);
                return Refused;
            }
            // The same service as the program's lists and entry forms: it checks the operator's right,
            // posts, and answers with the kind's own text.
            zv::bills::BillActions actions(*db, zv::bills::numbersOn(*db));
            const zv::bills::ActionResult r =
                audit ? actions.audit(*oper, kind->code, code) : actions.reverse(*oper, kind->code, code);
            using Status = zv::bills::ActionResult::Status;
            // Each refusal gets zorvanctl's own wording; any other failure prints the service's
            // text.
            if (r.status == Status::RightWithheld) {
                err(QStringLiteral("操作员 %1 没有%2此类单据的权限。")
                        .arg(o.oper, audit ? QStringLiteral("审核") : QStringLiteral("去审")));
                return Refused;
            }
            if (r.status == Status::NotFound) {
                err(QStringLiteral("找不到该单据：") + code);
                return Refused;
            }
            if (r.status == Status::Failed) {
                // The database refused: say on which set.
                err(r.text() + QStringLiteral("\n  账套：") + o.set);
                return Refused;
            }
            if (!r.ok()) {
                err(r.text());
                return Refused;
            }
            out(r.text());
            return Ok;
        }
        if (cmd == QLatin1String("bill")) {
            const QString sub = o.positional.value(0);
            // Every bill subcommand takes exactly a kind and one file or code.
            if (o.positional.size() != 3 ||
                !QStringList{QStringLiteral("save"), QStringLiteral("show"), QStringLiteral("delete")}
                     .contains(sub))
                return usage(
                    QStringLiteral("bill 需要 save、show 或 delete，单据类别，以及文件或单据编号。"));
            const zv::schema::BillKind* kind = zv::schema::billKindByCode(o.positional.at(1));
            // INIT is refused as a kind for bill commands.
            if (!kind || kind->code != o.positional.at(1).toUpper() || kind->code == QLatin1String("INIT"))
                return usage(QStringLiteral("未知的单据类别 %1。").arg(o.positional.at(1)));
            if (sub == QLatin1String("save") && !zv::bills::acceptsBillFiles(kind->code))
                return usage(QStringLiteral("%1 类单据暂不能从文件保存。").arg(kind->code));
            const QString code = o.positional.at(2).trimmed();
            QByteArray file;
            if (sub == QLatin1String("save")) {
                // Read before the set is opened: a missing file changes nothing.
                QFile f(o.positional.at(2));
                // - reads standard input; any other word is a file path.
                const bool opened = o.positional.at(2) == QLatin1String("-")
                                        ? f.open(stdin, QIODevice::ReadOnly)
                                        : f.open(QIODevice::ReadOnly);
                if (!opened) {
                    err(QStringLiteral("无法读取单据文件 %1：%2").arg(o.positional.at(2), f.errorString()));
                    return Refused;
                }
                file = f.readAll();
            }
            auto db = openSet(o, onServer ? &server : nullptr, paths, zv::SetOpen::Work);
            zv::bills::BillActions actions(*db, zv::bills::numbersOn(*db));
            if (sub == QLatin1String("save")) {
                const auto oper = zv::Operator::load(*db, o.oper);
                if (!oper) {
                    err(QStringLiteral("操作员不存在或已停用：") + o.oper);
                    return Refused;
                }
                // The context mirrors the desktop's: this set, this service, the operator and the
                // settings' values.
                zv::bills::BillContext ctx;
                ctx.db = db.get();
                ctx.actions = &actions;
                ctx.op = *oper;
                ctx.settings = ini.values();
                const zv::bills::BillFileResult r =
                    zv::bills::saveBillFile(ctx, kind->code, file, QDate::currentDate());
                if (!r.ok()) {
                    // Each question the bill window would have asked is listed with the answer 否,
                    // then the reason the bill was not saved.
                    for (const QString& q : r.questions)
                        err(QStringLiteral("询问：") + q + QStringLiteral(" —— 否"));
                    err(r.message);
                    return Refused;
                }
                out(r.billCode);
                return Ok;
            }
            if (sub == QLatin1String("show")) {
                // show only reads and needs no operator.
                const auto bill = actions.repository().load(kind->code, code);
                if (!bill) {
                    err(QStringLiteral("找不到该单据：") + code);
                    return Refused;
                }
                // JSON escapes every control character itself; written as it is.
                std::fputs(
                    QJsonDocument(zv::bills::billToJson(*bill)).toJson(QJsonDocument::Indented).constData(),
                    stdout);
                return Ok;
            }
            const auto oper = zv::Operator::load(*db, o.oper);
            if (!oper) {
                err(QStringLiteral("操作员不存在或已停用：") + o.oper);
                return Refused;
            }
            const zv::bills::ActionResult r = actions.remove(*oper, kind->code, code);
            using Status = zv::bills::ActionResult::Status;
            if (r.status == Status::RightWithheld) {
                err(QStringLiteral("操作员 %1 没有删除此类单据的权限。").arg(o.oper));
                return Refused;
            }
            if (r.status == Status::NotFound) {
                err(QStringLiteral("找不到该单据：") + code);
                return Refused;
            }
            if (!r.ok()) {
                // A failure without text of its own gets a general one.
                err(r.text().isEmpty() ? QStringLiteral("单据删除失败。") : r.text());
                return Refused;
            }
            out(r.text().isEmpty() ? QStringLiteral("单据已删除：") + code : r.text());
            return Ok;
        }
        if (cmd == QLatin1String("recount")) {
            const QString what = o.positional.value(0);
            if (o.positional.size() != 1 ||
                !QStringList{QStringLiteral("stock"), QStringLiteral("cost"), QStringLiteral("bank")}
                     .contains(what))
                return usage(QStringLiteral("recount 需要 stock、cost 或 bank。"));
            auto db = openSet(o, onServer ? &server : nullptr, paths, zv::SetOpen::Work);
            const auto oper = zv::Operator::load(*db, o.oper);
            if (!oper) {
                err(QStringLiteral("操作员不存在或已停用：") + o.oper);
                return Refused;
            }
            // The same rights as the stock view's two recount buttons and the balance page's button.
            const bool bank = what == QLatin1String("bank");
            // stock and cost need the mmViewStock module. bank needs mmBankView and also its
            // ToolButton1 control.
            const QString module = bank ? QStringLiteral("mmBankView") : QStringLiteral("mmViewStock");
            if (!oper->rights.moduleAllowed(module) ||
                (bank && !oper->rights.controlAllowed(module, zv::controls::ToolButton1))) {
                err(QStringLiteral("操作员 %1 没有执行此核算的权限。").arg(o.oper));
                return Refused;
            }
            if (what == QLatin1String("stock")) {
                zv::recount::recountStock(*db);
                out(QStringLiteral("已按已审核单据核算库存数量。"));
            } else if (what == QLatin1String("cost")) {
                zv::recount::recountCost(*db);
                out(QStringLiteral("已按已审核单据核算库存成本。"));
            } else {
                zv::recount::rebuildBankMoney(*db);
                out(QStringLiteral("已按已审核单据重算资金帐户余额。"));
            }
            return Ok;
        }
        if (cmd == QLatin1String("recode")) {
            using zv::masterdata::RecodeSet;
            const QString what = o.positional.value(0);
            std::optional<RecodeSet> set;
            QString records;
            if (what == QLatin1String("goods")) {
                set = RecodeSet::Goods;
                records = QStringLiteral("个商品");
            } else if (what == QLatin1String("partners")) {
                set = RecodeSet::Partners;
                records = QStringLiteral("个往来单位");
            } else if (what == QLatin1String("employees")) {
                set = RecodeSet::Employees;
                records = QStringLiteral("名职员");
            }
            // An unknown word leaves set empty; that, or extra arguments, is a usage error.
            if (o.positional.size() != 1 || !set)
                return usage(QStringLiteral("recode 需要 goods、partners 或 employees。"));
            auto db = openSet(o, onServer ? &server : nullptr, paths, zv::SetOpen::Work);
            const auto oper = zv::Operator::load(*db, o.oper);
            if (!oper) {
                err(QStringLiteral("操作员不存在或已停用：") + o.oper);
                return Refused;
            }
            // The same service and right as the page's "生成拼音简码" button.
            const zv::masterdata::RecodeResult r = zv::masterdata::recodeAll(*db, *oper, *set);
            // Any result that is not ok is reported as a missing right.
            if (!r.ok()) {
                err(QStringLiteral("操作员 %1 没有生成拼音简码的权限。").arg(o.oper));
                return Refused;
            }
            // r.rows is the number of records whose codes were generated.
            out(QStringLiteral("已重新生成 %1 %2的拼音简码。").arg(r.rows).arg(records));
            return Ok;
        }
        if (cmd == QLatin1String("print")) {
            namespace pr = zv::print;
            if (o.positional.size() != 2) return usage(QStringLiteral("print 需要单据类别和单据编号。"));
            // Exactly one of --pdf and --png must be given.
            if (o.pdf.isEmpty() == o.png.isEmpty())
                return usage(QStringLiteral("print 需要 --pdf FILE 或 --png PREFIX 中的一个。"));
            const std::optional<pr::TBillType> kind = pr::billTypeByName(o.positional.at(0));
            // The print kind must be a bill kind, and its code must equal the typed word in upper
            // case.
            if (!kind || !pr::isBillType(*kind) || pr::billKindCode(*kind) != o.positional.at(0).toUpper())
                return usage(QStringLiteral("未知的单据类别 %1。").arg(o.positional.at(0)));
            const QString code = o.positional.at(1).trimmed();
            // The template is checked before the set is opened.
            const QString file = printTemplatePath(paths, *kind, o.templateName);
            if (file.isEmpty() || !QFileInfo(file).isFile()) {
                err(QStringLiteral("报表文件不存在：%1").arg(QDir::toNativeSeparators(file)));
                return Refused;
            }
            auto db = openSet(o, onServer ? &server : nullptr, paths, zv::SetOpen::Work);
            pr::ReportJob job;
            try {
                // A bill that cannot be prepared, for example one that is not found, is reported
                // through the message of the thrown ReportError.
                job = pr::preparePrint(*db, *kind, code);
            } catch (const pr::ReportError& e) {
                err(e.message());
                return Refused;
            }
            try {
                const pr::Template t = pr::Template::load(file);
                pr::checkFields(t, job.data);
                // A page at a time: a batch of long printouts holds one page in memory.
                if (!o.pdf.isEmpty()) {
                    const qsizetype pages = pr::printPdf(t, job.data, job.variables, o.pdf, code);
                    out(QStringLiteral("已写出 %1（%2 页）").arg(QDir::toNativeSeparators(o.pdf)).arg(pages));
                } else {
                    // One file per page, named PREFIX-1.png, PREFIX-2.png and so on; each written
                    // file is listed.
                    const QStringList files = pr::printPngPages(t, job.data, job.variables, o.png);
                    for (const QString& f : files)
                        out(QStringLiteral("已写出 ") + QDir::toNativeSeparators(f));
                }
            } catch (const pr::TemplateError& e) {
                err(QStringLiteral("报表模板无法使用：") + e.message());
                return Refused;
            } catch (const pr::LayoutError& e) {
                err(QStringLiteral("报表模板无法使用：") + e.message());
                return Refused;
            } catch (const pr::ExportError& e) {
                err(e.message());
                return Refused;
            }
            return Ok;
        }
        if (cmd == QLatin1String("report")) return runReport(o, onServer ? &server : nullptr, paths);
        if (cmd == QLatin1String("check")) {
            if (!o.positional.isEmpty()) return usage(QStringLiteral("check 不接受参数。"));
            // Opened in Check mode. Each mismatch goes to stdout, and a count to stderr with exit
            // code 1.
            auto db = openSet(o, onServer ? &server : nullptr, paths, zv::SetOpen::Check);
            const QList<zv::recount::Mismatch> found = zv::recount::checkInvariants(*db);
            for (const auto& m : found) out(m.describe());
            if (!found.isEmpty()) {
                err(QStringLiteral("发现 %1 处与已审核单据不一致。").arg(found.size()));
                return Refused;
            }
            out(QStringLiteral("账套数据与已审核单据一致。"));
            return Ok;
        }
        if (cmd == QLatin1String("generate")) {
            if (!o.positional.isEmpty()) return usage(QStringLiteral("generate 不接受参数。"));
            zv::GenerateOptions g;
            // Without --end, the data ends today.
            g.end = QDate::currentDate();
            for (auto it = o.generate.cbegin(); it != o.generate.cend(); ++it) {
                bool ok = false;
                const QString& v = it.value();
                if (it.key() == QLatin1String("--end")) {
                    // --end must be yyyy-MM-dd exactly.
                    g.end = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
                    ok = g.end.isValid();
                } else if (it.key() == QLatin1String("--seed")) {
                    // --seed takes any unsigned 64-bit value.
                    g.seed = v.toULongLong(&ok);
                } else {
                    const qint64 n = v.toLongLong(&ok);
                    // The counts must lie between 1 and 1000000000, which fits in an int. So
                    // --goods 0 is refused, and only --lines is kept as a 64-bit count.
                    ok = ok && n > 0 && n <= 1000000000LL;
                    if (it.key() == QLatin1String("--goods")) g.goods = static_cast<int>(n);
                    if (it.key() == QLatin1String("--partners")) g.partners = static_cast<int>(n);
                    if (it.key() == QLatin1String("--lines")) g.lines = n;
                    if (it.key() == QLatin1String("--years")) g.years = static_cast<int>(n);
                }
                if (!ok) return usage(QStringLiteral("%1 的值 %2 无效。").arg(it.key(), v));
            }
            try {
                // The combination is checked before the set is opened. A refusal here is a usage
                // error.
                zv::checkGenerateOptions(g);
            } catch (const zv::GenerateRefused& e) {
                return usage(e.message());
            }
            auto db = openSet(o, onServer ? &server : nullptr, paths, zv::SetOpen::Work);
            const auto oper = zv::Operator::load(*db, o.oper);
            if (!oper) {
                err(QStringLiteral("操作员不存在或已停用：") + o.oper);
                return Refused;
            }
            // The generated bills are recorded as entered and audited by this operator's name.
            g.operatorName = oper->name;
            QElapsedTimer timer;
            timer.start();
            int shown = -1;
            const auto progress = [&](int percent) {
                // A line is written each time percent enters a new step of 5. For example, 0 to 4
                // print once and 5 prints again. 100 announces the recount that follows.
                if (percent / 5 == shown) return;
                shown = percent / 5;
                err(percent < 100
                        ? QStringLiteral("已生成 %1% 的单据（%2 秒）")
                              .arg(percent)
                              .arg(timer.elapsed() / 1000)
                        : QStringLiteral("单据已全部写入（%1 秒），正在核算库存、成本、帐户余额和往来款……")
                              .arg(timer.elapsed() / 1000));
            };
            zv::GenerateReport r;
            try {
                r = zv::generateCompany(*db, g, progress);
            } catch (const zv::GenerateRefused& e) {
                err(QStringLiteral("账套“%1”：").arg(o.set) + e.message());
                return Refused;
            }
            int bills = 0;
            QStringList kinds;
            // The bill total is summed over the kinds, and each kind is listed with its count.
            for (auto it = r.bills.cbegin(); it != r.bills.cend(); ++it) {
                bills += it.value();
                kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
            }
            out(QStringLiteral(
                    "已生成：商品分类 %1 个，商品 %2 个，往来单位 %3 个，职员 %4 名，资金帐户 %5 个，"
                    "费用项目 %6 个，应收应付期初 %7 笔。")
                    .arg(r.classes)
                    .arg(r.goods)
                    .arg(r.partners)
                    .arg(r.employees)
                    .arg(r.accounts)
                    .arg(r.feeItems)
                    .arg(r.openingBalances));
            out(QStringLiteral("单据 %1 张（%2），明细 %3 行；用时 %4 秒。")
                    .arg(bills)
                    .arg(kinds.join(QStringLiteral("，")))
                    .arg(r.lines)
                    .arg(QString::number(timer.elapsed() / 1000.0, 'f', 1)));
            return Ok;
        }
        // Any other command word is a usage error.
        return usage(QStringLiteral("未知命令 %1。").arg(cmd));
    } catch (const zv::SetOpenError& e) {
        // A set that could not be opened is reported with zorvanctl's own advice for the --set
        // name.
        err(openFailureText(o.set, e, paths, onServer));
    } catch (const zv::Error& e) {
        err(failureText(e, o.set));
    } catch (const std::exception& e) {
        // Any other exception is reported by errorText. Every handler falls through to exit code
        // 1.
        err(zv::errorText(e));
    }
    return Refused;
}
