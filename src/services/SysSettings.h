#pragma once

#include "services/IniFile.h"

#include <QList>
#include <QString>

#include <utility>

// The keys of the settings file SysSet.ini, defined once: section, key, type, whether the first run
// writes it, the value the first run writes and the value used when the key is missing. Everything
// else here is generated from this list, so a key is read and written only through its own typed
// accessor and a misspelt key does not compile.
//
// Types: Text is a QString, Integer an int, Flag a bool stored as 1 / 0 (only 1 counts as set).
// Rows written at first run come first, in the order the first run writes them. AutoDir's values
// depend on the application home (home + "Backup"); its entries here are placeholders.
#define ZV_SETTINGS_KEYS(X)                                                \
    X(FloatSet, PriceSet, Text, true, "0.00", "0.00")                      \
    X(FloatSet, CountSet, Text, true, "0.", "0.00")                        \
    X(FloatSet, MoneySet, Text, true, "0.00", "0.00")                      \
    X(SysSet, UpdataCnt, Integer, true, "0", "0")                          \
    X(SysSet, SavedPopPrint, Flag, true, "0", "0")                         \
    X(SysSet, SaveAndSh, Flag, true, "0", "0")                             \
    X(SysSet, DefaultEmp, Text, true, "", "")                              \
    X(SysSet, ShowBlue, Flag, true, "0", "0")                              \
    X(SysSet, ShowGreen, Flag, true, "0", "0")                             \
    X(SysSet, FontSize, Integer, true, "8", "8")                           \
    X(SysSet, SysTip, Flag, true, "0", "0")                                \
    X(SysSet, SelectPrice, Integer, true, "1", "1")                        \
    X(SysSet, MultiDB, Integer, true, "326", "326")                        \
    X(SysSet, OutIfTip, Flag, true, "0", "0")                              \
    X(SysSet, IfZeroStock, Flag, true, "0", "0")                           \
    X(SysSet, NoOutStock, Flag, true, "0", "0")                            \
    X(SysSet, StartWarning, Flag, true, "0", "0")                          \
    X(SysSet, IfLogin, Flag, true, "0", "0")                               \
    X(SysSet, AutoBackup, Flag, true, "0", "0")                            \
    X(SysSet, AutoDir, Text, true, "", "")                                 \
    X(SysSet, IfCosPrice, Flag, true, "0", "0")                            \
    X(SysSet, FirstRun, Flag, true, "0", "0")                              \
    X(SysSet, DBType, Integer, true, "326", "326")                         \
    X(SysSet, AutoSpCode, Flag, true, "1", "1")                            \
    X(SysSet, AutoEmpCode, Flag, true, "1", "1")                           \
    X(SysSet, AutoCusCode, Flag, true, "1", "1")                           \
    X(SysSet, LastLoginUser, Text, true, "admin", "admin")                 \
    X(Servercfg, LinkFlag, Integer, true, "1", "1")                        \
    X(Servercfg, ServerIP, Text, true, "127.0.0.1", "")                    \
    X(Servercfg, LoginNetName, Text, true, "sa", "sa")                     \
    X(Servercfg, PWD, Text, true, "", "")                                  \
    X(SysSet, ShowZero, Flag, true, "0", "0")                              \
    X(SysSet, IME, Text, false, "", "")                                    \
    X(SysSet, Printer, Text, false, "", "请选择打印机")                    \
    /* Network mode runs on PostgreSQL. */                                 \
    X(Servercfg, ServerPort, Text, false, "", "5432")                      \
    X(Servercfg, WanUser, Text, false, "", "")                             \
    X(Servercfg, WanPsw, Text, false, "", "")                              \
    /* Host of the address service. */                                     \
    X(Servercfg, WEBURL, Text, false, "", "tavrel.zorvan.cn")              \
    /* The password a new account set gets (a setting, not a built-in). */ \
    X(SysSet, AccountSetDefaultPwd, Text, false, "", "zt-q.mvx")           \
    /* The account set entered last; the account-set dialog selects it. */ \
    X(SysSet, LastAccountSet, Text, false, "", "")

#define ZV_SETTING_TYPE_Text QString
#define ZV_SETTING_TYPE_Integer int
#define ZV_SETTING_TYPE_Flag bool

namespace zv::settings {

// Section names of SysSet.ini.
inline const QString kFloatSet = QStringLiteral("FloatSet");    // display patterns of prices etc.
inline const QString kSysSet = QStringLiteral("SysSet");        // program options
inline const QString kServercfg = QStringLiteral("Servercfg");  // database server and web login

enum class Type { Text, Integer, Flag };

// One entry per key, in catalogue order.
enum class Key {
#define ZV_X(section, key, type, written, firstRun, absent) key,
    ZV_SETTINGS_KEYS(ZV_X)
#undef ZV_X
};

struct KeyInfo {
    Key id;
    QString section;  // kFloatSet, kSysSet or kServercfg
    QString key;
    Type type;
    bool writtenAtFirstRun;
    QString firstRun;  // value written at first run (when writtenAtFirstRun); AutoDir: see Settings
    QString absent;    // value used when the key is missing; AutoDir: see Settings
};

// Every key, in catalogue order.
const QList<KeyInfo>& keys();
const KeyInfo& info(Key key);

// The value of every key, typed, as the session keeps them.
struct Values {
#define ZV_X(section, key, type, written, firstRun, absent) ZV_SETTING_TYPE_##type key{};
    ZV_SETTINGS_KEYS(ZV_X)
#undef ZV_X
};

// Values to be stored together by Settings::write: one replacement of the file, so that either all
// of them are stored or, when the write fails, none.
class Changes {
public:
#define ZV_X(section, key, type, written, firstRun, absent) \
    Changes& set##key(const ZV_SETTING_TYPE_##type& value);
    ZV_SETTINGS_KEYS(ZV_X)
#undef ZV_X
    bool isEmpty() const {
        return entries_.isEmpty();
    }

private:
    friend class Settings;
    void add(Key key, QString text);
    QList<std::pair<Key, QString>> entries_;
};

// Typed access to one settings file: a getter (the stored value, or the catalogue's value when the key
// is missing) and a setter per key. Reads never fail; setters throw IniError when the file cannot be
// written (the file is then left as it was). appHome is the application home ending in '/': AutoDir
// defaults to appHome + "Backup".
class Settings {
public:
    // The settings file at path.
    Settings(const QString& path, QString appHome);

    const IniFile& file() const { return file_; }
    IniFile& file() { return file_; }
    const QString& path() const { return file_.path(); }
    const QString& appHome() const { return appHome_; }

#define ZV_X(section, key, type, written, firstRun, absent) \
    ZV_SETTING_TYPE_##type key() const;                     \
    void set##key(const ZV_SETTING_TYPE_##type& value);
    ZV_SETTINGS_KEYS(ZV_X)
#undef ZV_X

    // True when the file holds the key (some dialogs show their own default for a missing key).
    bool stored(Key key) const;
    // Whether the file has the section at all.
    bool sectionExists(const QString& section) const {
        return file_.sectionExists(section);
    }
    // Every value at once.
    Values values() const;
    // Stores the changes in one write; throws IniError (and stores none of them) when it fails.
    void write(const Changes& changes);
    // Writes every first-run value, in catalogue order (existing values are overwritten), in one write.
    void writeFirstRun();

private:
    QString text(Key key) const;
    int integer(Key key) const;
    void write(Key key, const QString& value);

    IniFile file_;
    QString appHome_;
};

}  // namespace zv::settings
