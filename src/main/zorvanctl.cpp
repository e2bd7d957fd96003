// zorvanctl: the administration tool. It calls the same core services as the desktop program.
#include "admin/SetAdmin.h"
#include "app/AccountSets.h"
#include "app/AppPaths.h"
#include "app/Connections.h"
#include "services/IniFile.h"
#include "services/SysSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

enum Exit { Ok = 0, Refused = 1, Usage = 2 };

const char* kHelp = R"(用法: zorvanctl [选项] 命令 [参数]

命令:
  init                      准备程序主目录：建立 data/、账套模板、账套列表和默认账套（已有则不变）
  create-set NAME [--note TEXT] [--password]
                            建立账套。单机版在主目录的 data/ 中建立 NAME.db 并登记到账套列表；
                            带 --server 时在 PostgreSQL 服务器上建立数据库 NAME 并登记到 MutilDB。
                            --password 从终端读入账套密码（不回显）；不带时使用默认账套密码。
  list-sets                 列出账套（带 --server 时列出服务器上的账套）
  upgrade [NAME]            打开账套并把旧版本的账套升级到当前版本（NAME 缺省取 --set）

选项:
  --home DIR                程序主目录（同 zorvan --home；也可用环境变量 ZORVAN_HOME）
  --set NAME                账套名称，默认为“默认账套”
  --server HOST[:PORT]      PostgreSQL 服务器（端口默认 5432）
  --user USER               服务器登录用户；密码取自环境变量 PGPASSWORD 或 libpq 的密码文件
  --help                    显示本说明

退出码: 0 成功，1 被拒绝（原因写到标准错误），2 用法错误。
)";

void err(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}
void out(const QString& text) {
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
}

int usage(const QString& why) {
    err(QStringLiteral("zorvanctl: ") + why);
    err(QStringLiteral("用 zorvanctl --help 查看用法。"));
    return Usage;
}

// Reads a password from the terminal without echo (or a line from a pipe).
QString readPassword(const QString& prompt) {
    std::fprintf(stderr, "%s", prompt.toUtf8().constData());
    termios old{};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    return QString::fromStdString(line).trimmed();
}

struct Options {
    QString home;
    QString set = zv::kDefaultAccountSetName;
    QString server;
    QString user;
    QString note;
    bool askPassword = false;
    bool help = false;
    QStringList positional;
};

bool parse(const QStringList& args, Options* o, QString* problem) {
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        auto value = [&](QString* target) {
            if (i + 1 >= args.size()) {
                *problem = QStringLiteral("选项 %1 缺少值。").arg(a);
                return false;
            }
            *target = args.at(++i);
            return true;
        };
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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("zorvan"));
    Options o;
    QString problem;
    if (!parse(app.arguments(), &o, &problem)) return usage(problem);
    if (o.help) {
        std::fputs(kHelp, stdout);
        return Ok;
    }
    if (o.positional.isEmpty()) return usage(QStringLiteral("缺少命令。"));
    const QString cmd = o.positional.takeFirst();

    zv::ServerTarget server;
    const bool onServer = !o.server.isEmpty();
    if (onServer) {
        if (!zv::parseServer(o.server, &server))
            return usage(QStringLiteral("--server 的值应为 HOST[:PORT]。"));
        if (o.user.isEmpty()) return usage(QStringLiteral("--server 需要同时给出 --user。"));
        server.user = o.user;
    }

    QStringList homeArgs;
    if (!o.home.isEmpty()) homeArgs << QStringLiteral("--home") << o.home;
    zv::AppPaths::init(zv::AppPaths::resolveHome(homeArgs));
    const zv::AppPaths& paths = zv::AppPaths::get();
    zv::IniFile ini(paths.settingsFile());

    try {
        if (cmd == QLatin1String("init")) {
            if (!o.positional.isEmpty()) return usage(QStringLiteral("init 不接受参数。"));
            zv::prepareHome(paths, ini);
            out(QStringLiteral("主目录已准备好：") + paths.home());
            return Ok;
        }
        if (cmd == QLatin1String("create-set")) {
            if (o.positional.size() != 1) return usage(QStringLiteral("create-set 需要一个账套名称。"));
            const QString name = o.positional.first().trimmed();
            QString password = zv::settings::defaultAccountSetPassword(&ini);
            if (o.askPassword) {
                password = readPassword(QStringLiteral("账套密码: "));
                if (readPassword(QStringLiteral("再次输入账套密码: ")) != password) {
                    err(QStringLiteral("两次输入的密码不一致。"));
                    return Refused;
                }
            }
            if (onServer) {
                zv::createServerAccountSet(server, name, o.note, password);
                out(QStringLiteral("已在服务器 %1 上建立账套：%2").arg(server.host, name));
            } else {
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
                auto list = zv::openLocalList(paths);
                rows = list->rows();
            }
            for (const auto& r : rows) out(r.name + u'\t' + r.created + u'\t' + r.note);
            return Ok;
        }
        if (cmd == QLatin1String("upgrade")) {
            if (o.positional.size() > 1) return usage(QStringLiteral("upgrade 至多接受一个账套名称。"));
            const QString name = o.positional.isEmpty() ? o.set : o.positional.first();
            const int before = onServer ? zv::upgradeServerAccountSet(server, name)
                                        : zv::upgradeLocalAccountSet(paths, name);
            out(QStringLiteral("账套 %1 的数据版本：%2 → 当前").arg(name).arg(before));
            return Ok;
        }
        return usage(QStringLiteral("未知命令 %1。").arg(cmd));
    } catch (const zv::AccountSetError& e) {
        err(e.message());
    } catch (const zv::DbError& e) {
        err(e.message());
    } catch (const std::exception& e) {
        err(QString::fromUtf8(e.what()));
    }
    return Refused;
}
