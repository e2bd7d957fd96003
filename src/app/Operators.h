#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class Db;

// One operator (a row of ZlUserInfo). Passwords and hint answers are stored only as Argon2id hashes;
// an operator without a hint answer has an empty UserDaan.
struct OperatorRow {
    QString code;            // UserCode, trimmed
    QString name;            // UserName, trimmed
    QString passwordHash;    // UserPassWord as stored
    bool inUse = false;      // UseState = 1
    QString hintQuestion;    // UserWenTi, trimmed
    QString hintAnswerHash;  // UserDaan as stored, trimmed; empty when no answer is set
};

// The hint questions every question list offers (the lists also accept typed text).
const QStringList& hintQuestions();

// Names of the operators in use, in the order the database returns them.
QStringList operatorNamesInUse(Db& db);

// The operator with this code (compared exactly), whatever its state.
std::optional<OperatorRow> findOperator(Db& db, const QString& code);
// The operator in use with this code, or with this name (the first one when names repeat).
std::optional<OperatorRow> findOperatorInUse(Db& db, const QString& code);
std::optional<OperatorRow> findOperatorInUseByName(Db& db, const QString& name);

// True when password matches the operator's stored password hash.
bool checkPassword(const OperatorRow& op, const QString& password);

// The login check: fails when code and password are both empty; otherwise passes when an operator in
// use has this code and this password. Callers pass trimmed texts. Throws DbError.
bool checkLogin(Db& db, const QString& code, const QString& password);

// The check before a hint change: the question equals the stored one and the answer matches the stored
// hash. An operator who never set an answer is matched by an empty answer, so that he can set his first
// question.
bool checkHint(const OperatorRow& op, const QString& question, const QString& answer);

// The check of password recovery: only an operator in use who has set an answer can recover, with the
// stored question and the matching answer.
bool checkRecovery(const OperatorRow& op, const QString& question, const QString& answer);

// Store a new password (hashed; an empty password is allowed) for the operator with this code.
// Returns false when there is no such operator. Throws DbError.
bool changePassword(Db& db, const QString& code, const QString& newPassword);

// Store a new hint question and answer (the answer hashed; an empty answer is stored as empty text and
// closes recovery). Returns false when there is no such operator. Throws DbError.
bool changeHint(Db& db, const QString& code, const QString& question, const QString& answer);

}  // namespace zv
