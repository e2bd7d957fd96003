#pragma once

class QApplication;

namespace zv {

// The program's start: formats, home, account-set choice, data module, then the main window. Returns
// the process exit code.
int runStartup(QApplication& app);

// Process-wide look: the application's name, the default locale, Qt's own texts in Chinese and a CJK
// font when one is installed.
void applyApplicationLook(QApplication& app);

}  // namespace zv
