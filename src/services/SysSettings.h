#pragma once

#include "services/IniFile.h"

#include <QList>
#include <QString>

// Catalogue of the keys in the settings file SysSet.ini: their section, type, the value the first run
// writes and the value used when a key is missing.
namespace zv::settings {

// Section names of SysSet.ini.
inline const QString kFloatSet = QStringLiteral("FloatSet");    // display patterns of prices etc.
inline const QString kSysSet = QStringLiteral("SysSet");        // program options
inline const QString kServercfg = QStringLiteral("Servercfg");  // database server and web login

enum class Type { Text, Integer, Flag };

struct KeyInfo {
    QString section;  // kFloatSet, kSysSet or kServercfg
    QString key;
    Type type;
    bool writtenAtFirstRun;
    QString firstRun;  // value written at first run (when writtenAtFirstRun); see writeFirstRun for AutoDir
    QString absent;    // value used when the key is missing; see readText for AutoDir
};

// Every known key. Those written at first run come first, in the order the first run writes them.
const QList<KeyInfo>& keys();
// The key's entry, by name ignoring case; nullptr when unknown.
const KeyInfo* find(const QString& key);

// Writes every first-run value, in catalogue order, into ini (existing values are overwritten). appHome
// is the application's home folder ending in '/'; AutoDir becomes appHome + "Backup". Throws IniError.
void writeFirstRun(IniFile& ini, const QString& appHome);

// The key's value, or its catalogue default when missing; AutoDir's default is appHome + "Backup".
// An unknown key reads as empty text / 0.
QString readText(const IniFile& ini, const QString& key, const QString& appHome = QString());
int readInt(const IniFile& ini, const QString& key);

// The password a new account set gets: the AccountSetDefaultPwd setting of ini when given, else the
// built-in "zt-q.mvx".
QString defaultAccountSetPassword(const IniFile* ini = nullptr);

}  // namespace zv::settings
