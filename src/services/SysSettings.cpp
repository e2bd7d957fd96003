/*
 * Builds the catalogue of settings keys from the key list once, then expands that same list into a
 * typed getter and setter for each key on Settings and a chained setter for each key on Changes.
 * Reads go to the IniFile with the catalogue's absent value as the fallback. Writes store text:
 * strings as they are, integers as decimals, flags as 1 or 0. A Changes object only collects
 * key/text pairs, and Settings::write turns them into one writeStrings call.
 */
#include "services/SysSettings.h"

namespace zv::settings {

namespace {

// Backup folder under the application home; tolerates a home given without the final '/'.
QString backupDir(const QString& appHome) {
    // "/app/" gives "/app/Backup", "/app" gives "/app/Backup", and an empty home gives "Backup".
    if (appHome.isEmpty() || appHome.endsWith(u'/')) return appHome + QStringLiteral("Backup");
    return appHome + QStringLiteral("/Backup");
}

QList<KeyInfo> buildKeys() {
    return {
#define ZV_X(section, key, type, written, firstRun, absent)                              \
    KeyInfo{Key::key, QStringLiteral(#section),    QStringLiteral(#key),     Type::type, \
            written,  QString::fromUtf8(firstRun), QString::fromUtf8(absent)},
        ZV_SETTINGS_KEYS(ZV_X)
#undef ZV_X
    };
}

}  // namespace

const QList<KeyInfo>& keys() {
    // The list is built on the first call only, and C++11 makes the initialisation of a
    // function-local static thread-safe.
    static const QList<KeyInfo> list = buildKeys();
    return list;
}

const KeyInfo& info(Key key) {
    // Indexing by the enum value works because Key and the list are generated from the same macro
    // list in the same order.
    return keys().at(static_cast<int>(key));
}

Settings::Settings(const QString& path, QString appHome) : file_(path), appHome_(std::move(appHome)) {}

QString Settings::text(Key key) const {
    const KeyInfo& k = info(key);
    // AutoDir ignores the catalogue's absent value and falls back to the backup folder under the
    // home.
    return file_.readString(k.section, k.key, key == Key::AutoDir ? backupDir(appHome_) : k.absent);
}

int Settings::integer(Key key) const {
    const KeyInfo& k = info(key);
    // The absent text goes through toInt, so an empty text would give 0.
    return file_.readInteger(k.section, k.key, k.absent.toInt());
}

void Settings::write(Key key, const QString& value) {
    const KeyInfo& k = info(key);
    file_.writeString(k.section, k.key, value);
}

bool Settings::stored(Key key) const {
    const KeyInfo& k = info(key);
    // A value no default can produce tells a missing key from a stored one.
    static const QString kMissing = QStringLiteral("\x01missing");
    return file_.readString(k.section, k.key, kMissing) != kMissing;
}

namespace {
QString storedText(const QString& value) {
    return value;
}
QString storedText(int value) {
    return QString::number(value);
}
QString storedText(bool value) {
    // The getters compare with 1, so these are the only two values they read back exactly.
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
}  // namespace

void Changes::add(Key key, QString text) {
    entries_.append({key, std::move(text)});
}

// Each setter converts the value to its stored text and returns the object so calls can be
// chained.
#define ZV_X(section, key, type, written, firstRun, absent)           \
    Changes& Changes::set##key(const ZV_SETTING_TYPE_##type& value) { \
        add(Key::key, storedText(value));                             \
        return *this;                                                 \
    }
ZV_SETTINGS_KEYS(ZV_X)
#undef ZV_X

void Settings::write(const Changes& changes) {
    QList<IniFile::Entry> entries;
    entries.reserve(changes.entries_.size());
    for (const auto& [key, text] : changes.entries_) {
        const KeyInfo& k = info(key);
        entries.append({k.section, k.key, text});
    }
    // All entries go in one call.
    file_.writeStrings(entries);
}

#define ZV_GET_Text(key) return text(Key::key);
#define ZV_GET_Integer(key) return integer(Key::key);
// Any stored value other than 1, such as 2 or text, reads as false.
#define ZV_GET_Flag(key) return integer(Key::key) == 1;
#define ZV_X(section, key, type, written, firstRun, absent)        \
    ZV_SETTING_TYPE_##type Settings::key() const {                 \
        ZV_GET_##type(key)                                         \
    }                                                              \
    void Settings::set##key(const ZV_SETTING_TYPE_##type& value) { \
        write(Key::key, storedText(value));                        \
    }
ZV_SETTINGS_KEYS(ZV_X)
#undef ZV_X

Values Settings::values() const {
    Values v;
#define ZV_X(section, key, type, written, firstRun, absent) v.key = key();
    ZV_SETTINGS_KEYS(ZV_X)
#undef ZV_X
    return v;
}

void Settings::writeFirstRun() {
    Changes changes;
    for (const KeyInfo& k : keys())
        if (k.writtenAtFirstRun) changes.add(k.id, k.id == Key::AutoDir ? backupDir(appHome_) : k.firstRun);
    write(changes);
}

}  // namespace zv::settings
