#pragma once

#include "services/Db.h"

#include <QHash>
#include <QString>

namespace zv {

// Process-wide session values: the chosen account set, the operator, the company record and every
// setting of SysSet.ini under its key name.
struct Session {
    QString AppPath;   // the application home, ending in '/'
    QString HelpFile;  // the operator manual
    QString AccountSetName;
    DbType dbType = DbType::SQLite;

    QString OperCode;
    QString OperName;

    QString CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, CompanyEmail;

    // Every key of SysSet.ini (catalogue defaults where missing), by key name as catalogued.
    QHash<QString, QString> settings;
    QString setting(const QString& key) const { return settings.value(key); }
    int settingInt(const QString& key) const { return settings.value(key).trimmed().toInt(); }
};

Session& session();

// Process-wide formats: dates, times and the currency symbol.
inline const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
inline const QString kTimeFormat = QStringLiteral("HH:mm:ss");
inline const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
inline const QString kCurrencySymbol = QStringLiteral("￥");
inline const QString kAppTitle = QStringLiteral("Zorvan管家创业版");

}  // namespace zv
