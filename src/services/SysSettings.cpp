#include "services/SysSettings.h"

#include <QDebug>

namespace zv::settings {

namespace {

// Functions, not namespace-scope constants: keys() may run during another file's static
// initialisation, before such constants would exist.
bool isAutoDir(const KeyInfo& info) {
    return info.key == QLatin1StringView("AutoDir");
}
QString builtInAccountSetPassword() {
    return QStringLiteral("zt-q.mvx");
}

// Backup folder under the application home; tolerates a home given without the final '/'.
QString backupDir(const QString& appHome) {
    if (appHome.isEmpty() || appHome.endsWith(u'/')) return appHome + QStringLiteral("Backup");
    return appHome + QStringLiteral("/Backup");
}

QList<KeyInfo> buildKeys() {
    // Section names spelt out rather than taken from kFloatSet etc., for the reason given above.
    const QString f = QStringLiteral("FloatSet");
    const QString s = QStringLiteral("SysSet");
    const QString c = QStringLiteral("Servercfg");
    const QString none;
    auto first = [](const QString& section, const char* key, Type type, const QString& firstRun,
                    const QString& absent) {
        return KeyInfo{section, QString::fromLatin1(key), type, true, firstRun, absent};
    };
    auto later = [](const QString& section, const char* key, Type type, const QString& absent) {
        return KeyInfo{section, QString::fromLatin1(key), type, false, QString(), absent};
    };
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    // AutoDir's values depend on the application home; see writeFirstRun and readText.
    return {
        first(f, "PriceSet", Type::Text, QStringLiteral("0.00"), QStringLiteral("0.00")),
        first(f, "CountSet", Type::Text, QStringLiteral("0."), QStringLiteral("0.00")),
        first(f, "MoneySet", Type::Text, QStringLiteral("0.00"), QStringLiteral("0.00")),
        first(s, "UpdataCnt", Type::Integer, zero, zero),
        first(s, "SavedPopPrint", Type::Flag, zero, zero),
        first(s, "SaveAndSh", Type::Flag, zero, zero),
        first(s, "DefaultEmp", Type::Text, none, none),
        first(s, "ShowBlue", Type::Flag, zero, zero),
        first(s, "ShowGreen", Type::Flag, zero, zero),
        first(s, "FontSize", Type::Integer, QStringLiteral("8"), QStringLiteral("8")),
        first(s, "SysTip", Type::Flag, zero, zero),
        first(s, "SelectPrice", Type::Integer, one, one),
        first(s, "MultiDB", Type::Integer, QStringLiteral("326"), QStringLiteral("326")),
        first(s, "OutIfTip", Type::Flag, zero, zero),
        first(s, "IfZeroStock", Type::Flag, zero, zero),
        first(s, "NoOutStock", Type::Flag, zero, zero),
        first(s, "StartWarning", Type::Flag, zero, zero),
        first(s, "IfLogin", Type::Flag, zero, zero),
        first(s, "AutoBackup", Type::Flag, zero, zero),
        first(s, "AutoDir", Type::Text, none, none),
        first(s, "IfCosPrice", Type::Flag, zero, zero),
        first(s, "FirstRun", Type::Flag, zero, zero),
        first(s, "DBType", Type::Integer, QStringLiteral("326"), QStringLiteral("326")),
        first(s, "AutoSpCode", Type::Flag, one, one),
        first(s, "AutoEmpCode", Type::Flag, one, one),
        first(s, "AutoCusCode", Type::Flag, one, one),
        first(s, "LastLoginUser", Type::Text, QStringLiteral("admin"), QStringLiteral("admin")),
        first(c, "LinkFlag", Type::Integer, one, one),
        first(c, "ServerIP", Type::Text, QStringLiteral("127.0.0.1"), none),
        first(c, "LoginNetName", Type::Text, QStringLiteral("sa"), QStringLiteral("sa")),
        first(c, "PWD", Type::Text, none, none),
        first(s, "ShowZero", Type::Flag, zero, zero),
        later(s, "IME", Type::Text, none),
        later(s, "Printer", Type::Text, QStringLiteral("请选择打印机")),
        // Network mode runs on PostgreSQL.
        later(c, "ServerPort", Type::Text, QStringLiteral("5432")),
        later(c, "WanUser", Type::Text, none),
        later(c, "WanPsw", Type::Text, none),
        // Host of the address service.
        later(c, "WEBURL", Type::Text, QStringLiteral("tavrel.zorvan.cn")),
        later(s, "AccountSetDefaultPwd", Type::Text, builtInAccountSetPassword()),
    };
}

const KeyInfo* lookup(const QString& key) {
    const KeyInfo* info = find(key);
    if (!info) qWarning() << "settings: unknown key" << key;
    return info;
}

}  // namespace

const QList<KeyInfo>& keys() {
    static const QList<KeyInfo> list = buildKeys();
    return list;
}

const KeyInfo* find(const QString& key) {
    for (const KeyInfo& info : keys())
        if (info.key.compare(key, Qt::CaseInsensitive) == 0) return &info;
    return nullptr;
}

void writeFirstRun(IniFile& ini, const QString& appHome) {
    for (const KeyInfo& info : keys()) {
        if (!info.writtenAtFirstRun) continue;
        ini.writeString(info.section, info.key, isAutoDir(info) ? backupDir(appHome) : info.firstRun);
    }
}

QString readText(const IniFile& ini, const QString& key, const QString& appHome) {
    const KeyInfo* info = lookup(key);
    if (!info) return QString();
    return ini.readString(info->section, info->key, isAutoDir(*info) ? backupDir(appHome) : info->absent);
}

int readInt(const IniFile& ini, const QString& key) {
    const KeyInfo* info = lookup(key);
    if (!info) return 0;
    return ini.readInteger(info->section, info->key, info->absent.toInt());
}

QString defaultAccountSetPassword(const IniFile* ini) {
    if (!ini) return builtInAccountSetPassword();
    return readText(*ini, QStringLiteral("AccountSetDefaultPwd"));
}

}  // namespace zv::settings
