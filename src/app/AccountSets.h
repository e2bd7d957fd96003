#pragma once

#include "app/AppPaths.h"
#include "services/Db.h"
#include "services/Error.h"

#include <QList>
#include <QString>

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

inline const QString kDefaultAccountSetName = QStringLiteral("默认账套");
inline const QString kTemplateName = QStringLiteral("zvSale");
inline const QString kListDatabaseName = QStringLiteral("MultiDB");    // the file data/MultiDB.db
inline const QString kServerListDatabase = QStringLiteral("MutilDB");  // the database on the server

// Checks an account-set name before it becomes a file or database name: 1-50 characters, none of
// / \ : * ? " < > | or control characters, not "." or "..", no leading or trailing dot or blank, not
// the template or a list database. Returns the refusal text, empty when the name is acceptable.
// The template's name in any case (with or without an extension) gives the demonstration-set text.
QString accountSetNameProblem(const QString& name, bool forServer = false);
inline const QString kDemoSetRefusal = QStringLiteral("系统演示账套，不能建立，请重新输入。");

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

// The template account set data/zvSale.db, built from the schema definition when it is missing.
void ensureTemplate(const AppPaths& paths);

// What an installer would do for a new home: when it has no data folder, create it with the template,
// the list database and the default account set. When the data folder exists, only a missing template
// or list database is rebuilt; a missing account-set file is left for the open to report.
void prepareHome(const AppPaths& paths, const settings::Settings& settings);

// Creates a single-user account set: validates the name, copies the template to data/<name>.db
// (refusing an existing file) and adds the list row. Messages as the new-set dialog shows them.
void createLocalAccountSet(const AppPaths& paths, AccountSetList& list, const QString& name,
                           const QString& note, const QString& password);

}  // namespace zv
