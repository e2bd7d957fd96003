#include "app/Connections.h"

#include "app/ServerLookup.h"
#include "schema/Schema.h"
#include "services/SysSettings.h"

#include <QFileInfo>

namespace zv {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

QString serverAddress(const settings::Settings& ini, ServerPurpose purpose) {
    if (ini.LinkFlag() == 1) return ini.ServerIP().trimmed();
    return lookupServerAddress(ini, purpose == ServerPurpose::ListDatabase ? LookupPurpose::ListDatabase
                                                                           : LookupPurpose::AccountSet);
}

PgParams serverParams(const settings::Settings& ini, const QString& address, const QString& database) {
    PgParams p;
    p.host = address.trimmed();
    p.port = ini.ServerPort().trimmed().toInt();
    p.user = ini.LoginNetName().trimmed();
    p.password = ini.PWD().trimmed();
    p.database = database.trimmed();
    return p;
}

std::unique_ptr<Db> ConnToAccess(const AppPaths& paths, const QString& accountSetName) {
    const QString name = accountSetName.trimmed();
    const QString file = paths.accountSetFile(name);
    if (!accountSetNameProblem(name).isEmpty() || !QFileInfo::exists(file))
        throw AccountSetError(QStringLiteral("账套文件不存在，不能启动应用程序！请您与软件开发商联系 ") +
                              kMakerWebAddress + QStringLiteral("。"));
    try {
        auto db = Db::openSqlite(file);
        schema::openAccountSet(*db);
        return db;
    } catch (const Error& e) {
        throw AccountSetError(QStringLiteral("连接系统数据库发生错误，不能启动应用程序，请您重新启动！") +
                              kCrLf + e.message());
    }
}

std::unique_ptr<Db> ConnToMSSQL2000(const settings::Settings& ini, const QString& accountSetName,
                                    const ProgressFn& progress) {
    if (progress) progress(QStringLiteral("正在连接指定账套..."));
    try {
        const QString address = serverAddress(ini, ServerPurpose::AccountSet);
        auto db = Db::openPostgres(serverParams(ini, address, accountSetName));
        schema::openAccountSet(*db);
        return db;
    } catch (const Error& e) {
        throw AccountSetError(QStringLiteral("连接到指定账套失败，请正确配置服务器信息。") + kCrLf +
                              e.message());
    }
}

std::unique_ptr<AccountSetList> openLocalList(const AppPaths& paths) {
    const QString file = paths.listDatabaseFile();
    if (!QFileInfo::exists(file))
        throw AccountSetError(QStringLiteral("账套管理文件不存在，不能启动应用程序！"));
    try {
        auto db = Db::openSqlite(file);
        AccountSetList::ensureTable(*db);
        return std::make_unique<AccountSetList>(std::move(db));
    } catch (const DbError& e) {
        throw AccountSetError(QStringLiteral("连接失败：") + e.message());
    }
}

std::unique_ptr<AccountSetList> openServerList(const settings::Settings& ini, const ProgressFn& progress) {
    try {
        QString address;
        if (ini.LinkFlag() == 1) {
            address = ini.ServerIP().trimmed();
        } else {
            if (progress) progress(QStringLiteral("正在解析远程服务器..."));
            address = serverAddress(ini, ServerPurpose::ListDatabase);
        }
        if (progress) progress(QStringLiteral("正在联接到远程服务器..."));
        // The server's list is created by zorvanctl; the program only reads and writes its rows.
        auto db = Db::openPostgres(serverParams(ini, address, kServerListDatabase));
        return std::make_unique<AccountSetList>(std::move(db));
    } catch (const Error& e) {
        throw AccountSetError(QStringLiteral("连接到远程服务器失败，请点击【确定】按钮，配置服务器信息。") +
                              e.message());
    }
}

}  // namespace zv
