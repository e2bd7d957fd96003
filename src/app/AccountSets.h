#pragma once

#include "app/AppPaths.h"
#include "services/Db.h"
#include "services/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace zv {

namespace settings {
class Settings;
}

// A refusal or failure of an account-set operation; message() is the text shown to the user.
class AccountSetError : public Error {
public:
    using Error::Error;
};

// What a database failure was about, for a message: the cause (when the engine told it), where (the
// file or set, e.g. "账套列表文件：<path>") and the database's own message, each on a line of its own
// (CR LF).
QString dbErrorDetails(const Error& e, const QString& where);

inline const QString kDefaultAccountSetName = QStringLiteral("默认账套");
inline const QString kTemplateName = QStringLiteral("zvSale");
inline const QString kListDatabaseName = QStringLiteral("MultiDB");    // the file data/MultiDB.db
inline const QString kServerListDatabase = QStringLiteral("MutilDB");  // the database on the server

// Checks an account-set name before it becomes a file or database name: 1-50 characters, none of
// / \ : * ? " < > | or control characters, no invisible or direction-changing characters (Unicode
// categories Cf, Zl, Zp, Co, Cs, Cn and non-characters; ordinary blanks inside the name are fine), not
// "." or "..", no leading or trailing dot or blank, not the template or a list database. Returns the
// refusal text, empty when the name is acceptable. The template's name in any case (with or without an
// extension) gives the demonstration-set text.
QString accountSetNameProblem(const QString& name, bool forServer = false);
inline const QString kDemoSetRefusal = QStringLiteral("系统演示账套，不能建立，请重新输入。");
inline const QString kInvisibleNameRefusal =
    QStringLiteral("账套名称不能包含不可见的字符或改变文字方向的字符，请重新输入。");

// The list column DBNote holds at most this many characters on both engines.
constexpr int kNoteMaxLength = 255;
// The refusal text for a note longer than that; empty when the note fits.
QString accountSetNoteProblem(const QString& note);

struct AccountSetRow {
    QString name;     // DBName
    QString created;  // DBData, "yyyy-mm-dd hh:mm:ss"
    QString note;     // DBNote
};

// The list of account sets: data/MultiDB.db in single-user mode, the database MutilDB on the server in
// network mode; table MultiDBTable. Passwords are kept as Argon2id hashes and checked in code.
class AccountSetList {
public:
    explicit AccountSetList(std::unique_ptr<Db> db) : db_(std::move(db)) {}

    // Creates the list table when it is missing.
    static void ensureTable(Db& db);

    // Every row in the order the sets were added (on PostgreSQL: by creation time, then name).
    QList<AccountSetRow> rows();
    bool contains(const QString& name);
    // True when the name has a row and password matches its stored hash.
    bool passwordMatches(const QString& name, const QString& password);
    void addRow(const QString& name, const QString& note, const QString& password);
    void setPassword(const QString& name, const QString& password);
    void removeRow(const QString& name);
    Db& db() { return *db_; }

private:
    std::unique_ptr<Db> db_;
};

// Empty when file is an SQLite database stamped as an account set of this program with a version this
// build can open; otherwise why it is not (the file is never changed).
QString accountSetFileProblem(const QString& file);

// The template account set data/zvSale.db. Built from the schema definition when it is missing, and
// rebuilt when the file there is not an account set of this program at the current version or fails
// SQLite's quick check: built under a temporary name and renamed over it, so that an interrupted build
// never leaves half a template.
void ensureTemplate(const AppPaths& paths);

// What preparing a home did and what it found wrong, one sentence each.
struct HomeReport {
    QStringList done;      // created or completed
    QStringList problems;  // found wrong and left alone for the user to decide
};

// Makes a home usable, completing whatever an earlier, interrupted preparation left undone; running
// it again changes nothing. Creates data/, (re)builds the template (ensureTemplate), creates the list
// database data/MultiDB.db or its table, removes temporary files that a killed creation left behind
// (finishing that creation when its list row was already stored), and sees to the default set:
// - file without list row: the row is added when the file is an account set of this program;
// - neither file nor row: the set is created, unless an earlier preparation was completed (then the
//   user deleted the set on purpose and it stays deleted);
// - list row without file: reported, never re-created (that would hide the loss of its data).
// Throws AccountSetError when the data folder cannot be created or the template not built.
HomeReport prepareHome(const AppPaths& paths, const settings::Settings& settings);

// Creates a single-user account set: validates the name, copies the template to a temporary file in
// data/, stores the list row, and only then renames the copy to data/<name>.db (never replacing an
// existing file); when the rename fails the row is removed again. Temporary files of killed creations
// are cleaned up first. Messages as the new-set dialog shows them; throws AccountSetError.
void createLocalAccountSet(const AppPaths& paths, AccountSetList& list, const QString& name,
                           const QString& note, const QString& password);

}  // namespace zv
