#pragma once

#include "services/SqlListModel.h"
#include "services/SysSettings.h"

#include <QString>

#include <functional>

namespace zv {

class Db;

// What a list page needs of the program: the account set's connection, the settings (number patterns,
// font size, automatic codes), the folder grid layouts are kept in and the name of the operator, which
// the page's dialogs write into the records they store (OperMan).
struct PageContext {
    Db* db = nullptr;
    settings::Values settings;
    QString gridDbDir;
    QString operName;
    // The session's default handler (the employee name bills propose), read when a dialog needs it, and
    // how to make a name the default: stored in the settings file and taken over by the session; throws
    // when the settings file cannot be written. Unset: the settings' DefaultEmp, and no way to change it.
    std::function<QString()> defaultHandler;
    std::function<void(const QString& name)> setDefaultHandler;
};

// The number pattern of a column's format from the settings; empty for NumberFormat::None.
QString numberPattern(NumberFormat format, const settings::Values& settings);

}  // namespace zv
