#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

class Db;

// The operator's rights, loaded once at login from ZlUserModule. Every path to an action (menu item,
// home-page button, reminder link, toolbar button, key, double click) and the service behind it ask
// this object.
class Permissions {
public:
    // Loads the rows of ZlUserModule for the operator.
    static Permissions load(Db& db, const QString& operCode);

    const QString& operCode() const { return operCode_; }
    // The built-in administrator ("admin", compared without regard to case).
    bool isAdmin() const;

    // A module (a main-menu item, IfForm 1): allowed when its row has CanPop 1. Names compare without
    // regard to case. A module without a row is allowed only to the administrator.
    bool moduleAllowed(const QString& module) const;
    // A control governed under a module: forbidden when the module has a child row with exactly this
    // control name (case-sensitive) and CanPop 0; allowed otherwise.
    bool controlAllowed(const QString& module, const QString& control) const;

private:
    QString operCode_;
    QHash<QString, bool> modules_;                   // upper-cased module name -> CanPop
    QHash<QString, QHash<QString, bool>> controls_;  // upper-cased module name -> control name -> CanPop
};

// The logged-in operator's rights (empty before login: nothing allowed).
Permissions& permissions();

// Who acts on the books: an operator in use with his rights. Services that act for an operator take
// one and check the right themselves, whichever front door called them.
struct Operator {
    QString code;
    QString name;  // written into the bills as operator (OperMan) and auditor (SHMan)
    Permissions rights;

    // The operator with this code (compared exactly) when he is in use; nullopt otherwise.
    static std::optional<Operator> load(Db& db, const QString& code);
    // True when the module is allowed and the control under it is not withheld.
    bool may(const QString& module, const QString& control) const {
        return rights.moduleAllowed(module) && rights.controlAllowed(module, control);
    }
};

}  // namespace zv
