/*
 * Reads and updates operator rows of ZlUserInfo and checks passwords and hint answers against
 * stored hashes. Every lookup goes through firstOperator, which appends a condition with bound
 * parameters to one fixed SELECT and maps the first row to an OperatorRow. The check functions
 * then work on that row without touching the database. Hashing and verification are left to
 * hashPassword and verifyPassword.
 */
#include "app/Operators.h"

#include "services/Db.h"
#include "services/PasswordHash.h"

namespace zv {

namespace {

const QString kSelectOperator = QStringLiteral(
    "SELECT UserCode, UserName, UserPassWord, UseState, UserWenTi, UserDaan FROM ZlUserInfo WHERE ");

// Dialect::limit(1) caps the result, so when several rows match, only the first one the database
// returns is used. No match gives nullopt. Every text is trimmed, and UseState counts as in use
// only when it is exactly 1.
std::optional<OperatorRow> firstOperator(Db& db, const QString& condition, const QVariantList& binds) {
    QSqlQuery q = db.exec(kSelectOperator + condition + Dialect::limit(1), binds);
    if (!q.next()) return std::nullopt;
    OperatorRow op;
    op.code = q.value(0).toString().trimmed();
    op.name = q.value(1).toString().trimmed();
    op.passwordHash = q.value(2).toString().trimmed();
    op.inUse = q.value(3).toInt() == 1;
    op.hintQuestion = q.value(4).toString().trimmed();
    op.hintAnswerHash = q.value(5).toString().trimmed();
    return op;
}

}  // namespace

const QStringList& hintQuestions() {
    static const QStringList questions{
        QStringLiteral("我最爱的人是谁"),     QStringLiteral("我爸爸的名字是什么"),
        QStringLiteral("我妈妈的名字是什么"), QStringLiteral("我的家乡在那里"),
        QStringLiteral("我的生日是多少"),     QStringLiteral("我小学的名字是什么"),
        QStringLiteral("我大学的名字是什么"), QStringLiteral("我配偶的名字是什么"),
        QStringLiteral("我的小学老师是谁"),   QStringLiteral("我的中学老师是谁"),
    };
    return questions;
}

QStringList operatorNamesInUse(Db& db) {
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT UserName FROM ZlUserInfo WHERE UseState = 1"));
    while (q.next()) names << q.value(0).toString();
    return names;
}

std::optional<OperatorRow> findOperator(Db& db, const QString& code) {
    return firstOperator(db, QStringLiteral("UserCode = ?"), {code});
}

std::optional<OperatorRow> findOperatorInUse(Db& db, const QString& code) {
    return firstOperator(db, QStringLiteral("UserCode = ? AND UseState = 1"), {code});
}

std::optional<OperatorRow> findOperatorInUseByName(Db& db, const QString& name) {
    return firstOperator(db, QStringLiteral("UserName = ? AND UseState = 1"), {name});
}

bool checkPassword(const OperatorRow& op, const QString& password) {
    return verifyPassword(op.passwordHash, password);
}

bool checkLogin(Db& db, const QString& code, const QString& password) {
    // Only the case where both are empty is refused before the query. An empty code with a
    // password, or the reverse, still goes to the lookup, and there a missing operator or a wrong
    // hash gives false.
    if (code.isEmpty() && password.isEmpty()) return false;
    const std::optional<OperatorRow> op = findOperatorInUse(db, code);
    return op && checkPassword(*op, password);
}

bool checkHint(const OperatorRow& op, const QString& question, const QString& answer) {
    if (op.hintQuestion != question) return false;
    // With no stored answer, only an empty answer matches. For example, an operator with question
    // Q and no answer passes checkHint(op, Q, "") and can then set a first answer.
    if (op.hintAnswerHash.isEmpty()) return answer.isEmpty();
    return verifyPassword(op.hintAnswerHash, answer);
}

bool checkRecovery(const OperatorRow& op, const QString& question, const QString& answer) {
    // Requiring a stored answer here keeps the empty-answer case of checkHint from opening
    // recovery.
    return op.inUse && !op.hintAnswerHash.isEmpty() && checkHint(op, question, answer);
}

bool changePassword(Db& db, const QString& code, const QString& newPassword) {
    // Hash before touching the database: Argon2id takes a noticeable moment.
    const QString hash = hashPassword(newPassword);
    // execAffected counts the changed rows, so a code that matches no row gives false rather than
    // an error.
    return db.execAffected(QStringLiteral("UPDATE ZlUserInfo SET UserPassWord = ? WHERE UserCode = ?"),
                           {hash, code}) > 0;
}

bool changeHint(Db& db, const QString& code, const QString& question, const QString& answer) {
    // An empty answer stays empty instead of being hashed, and that empty text is what checkHint
    // and checkRecovery read as no answer set.
    const QString answerHash = answer.isEmpty() ? QString() : hashPassword(answer);
    return db.execAffected(
               QStringLiteral("UPDATE ZlUserInfo SET UserWenTi = ?, UserDaan = ? WHERE UserCode = ?"),
               {sqlv::text(question), sqlv::text(answerHash), code}) > 0;
}

}  // namespace zv
