/*
 * Builds an operator's rights from ZlUserModule: rows with IfForm 1 become module flags, and the
 * other rows become control flags filed under their parent module, keyed by the upper-cased module
 * name. Lookups fall back to administrator-only for unknown modules and to allowed for unlisted
 * controls.
 */
#include "services/Permissions.h"

#include "services/Db.h"

namespace zv {

Permissions& permissions() {
    // Default-constructed, so before login no module is allowed.
    static Permissions p;
    return p;
}

Permissions Permissions::load(Db& db, const QString& operCode) {
    Permissions p;
    p.operCode_ = operCode.trimmed();
    QHash<int, QString> moduleByKey;
    struct Child {
        int upKey;
        QString name;
        bool allowed;
    };
    QList<Child> children;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT MainKey, UpKey, ModuleEnName, IfForm, CanPop FROM ZlUserModule "
                               "WHERE UserCode = ? ORDER BY MainKey"),
                {p.operCode_});
    while (q.next()) {
        const int key = q.value(0).toInt();
        const QString name = q.value(2).toString().trimmed();
        const bool allowed = q.value(4).toInt() == 1;
        if (q.value(3).toInt() == 1) {
            p.modules_.insert(name.toUpper(), allowed);
            moduleByKey.insert(key, name.toUpper());
        } else {
            children.append({q.value(1).toInt(), name, allowed});
        }
    }
    // Children are attached only after every row is read, so a child can name a module row that
    // comes later; a child whose UpKey names no module row is dropped.
    for (const Child& c : children) {
        const auto it = moduleByKey.constFind(c.upKey);
        if (it != moduleByKey.constEnd()) p.controls_[*it].insert(c.name, c.allowed);
    }
    return p;
}

bool Permissions::isAdmin() const {
    return operCode_.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
}

bool Permissions::moduleAllowed(const QString& module) const {
    const auto it = modules_.constFind(module.trimmed().toUpper());
    if (it == modules_.constEnd()) return isAdmin();
    return *it;
}

bool Permissions::controlAllowed(const QString& module, const QString& control) const {
    const auto m = controls_.constFind(module.trimmed().toUpper());
    if (m == controls_.constEnd()) return true;
    // The control name is looked up as given, without trimming or case folding.
    const auto c = m->constFind(control);
    return c == m->constEnd() || *c;
}

std::optional<Operator> Operator::load(Db& db, const QString& code) {
    const QString c = code.trimmed();
    const QVariant name =
        db.scalar(QStringLiteral("SELECT UserName FROM ZlUserInfo WHERE UserCode = ? AND UseState = 1"), {c});
    // An invalid result is taken to mean there is no in-use operator with that code.
    if (!name.isValid()) return std::nullopt;
    return Operator{c, name.toString().trimmed(), Permissions::load(db, c)};
}

}  // namespace zv
