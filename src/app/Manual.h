#pragma once

#include <QString>
#include "services/Error.h"

namespace zv {

// The operator manual could not be installed; message() is the Chinese text to show.
class ManualError : public Error {
public:
    using Error::Error;
};

// The manual's pages as shipped with the program: the compiled-in resource folder. The widget library
// that carries the resource registers it before the manual is used.
inline const QString kManualSource = QStringLiteral(":/help");

// Copies every file of the manual from source into home + "Help/" where the copy is missing or older
// than the shipped page, and returns the path of the installed index.html. home ends in '/'. Throws
// ManualError when the shipped manual is missing or a file cannot be written.
QString installManual(const QString& home, const QString& source = kManualSource);

// Installs the manual into the home and opens its first page with the desktop's viewer. Failures are
// reported through the prompter; returns true when the page was handed to the viewer.
bool openManual(const QString& home, const QString& source = kManualSource);

}  // namespace zv
