#include "app/ui/Startup.h"

#include "app/AccountSets.h"
#include "app/AppPaths.h"
#include "app/Session.h"
#include "app/Tdm.h"
#include "app/ui/TfrmLogin.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/TfrmNetConfig.h"
#include "app/ui/TfrmSelectDB.h"
#include "services/FileDialogs.h"
#include "services/Prompter.h"
#include "services/SysSettings.h"
#include "services/ui/TfrmProcess.h"
#include "services/ui/WidgetPrompter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace zv {

void applyApplicationLook(QApplication& app) {
    // The name the desktop knows the program by (window class, data folders). No display name is set:
    // Qt would append it to every window's title.
    app.setApplicationName(QStringLiteral("zorvan"));
    // Dates and numbers follow the program's own formats, not the desktop's regional settings.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Qt's own texts (context menus of text boxes, file dialogs, buttons of standard dialogs) in Chinese,
    // whatever language the desktop speaks.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtTexts);
    else
        qWarning("Qt's Chinese translation (qtbase_zh_CN) was not found: Qt's own texts stay English.");
    for (const char* family :
         {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei", "Droid Sans Fallback"}) {
        const QString name = QString::fromLatin1(family);
        if (QFontDatabase::hasFamily(name)) {
            QFont font(name);
            font.setPointSize(10);
            app.setFont(font);
            break;
        }
    }
}

int runStartup(QApplication& app) {
    applyApplicationLook(app);
    static WidgetPrompter widgetPrompter;
    setPrompter(&widgetPrompter);

    AppPaths::init(AppPaths::resolveHome(app.arguments()));
    const AppPaths& paths = AppPaths::get();
    widgetPrompter.setHome(paths.home());
    // A settings path that is a folder, a pipe or a device could be neither read nor saved.
    if (const QString problem = IniFile::notRegularFileProblem(paths.settingsFile()); !problem.isEmpty()) {
        prompter().ShowError(problem, kCaptionError);
        return 1;
    }
    settings::Settings ini(paths.settingsFile(), paths.home());
    // The file dialogs remember their folders in the settings file.
    setFolderMemoryFile(paths.settingsFile());
    Session& s = session();
    s.AppPath = paths.home();

    try {
        prepareHome(paths, ini);
    } catch (const std::exception& e) {
        prompter().ShowError(QStringLiteral("准备数据文件夹失败：") + errorText(e),
                             QStringLiteral("错误提示"));
        return 1;
    }

    // The mode is read only from an existing SysSet section; without it the program works single-user
    // with the default account set.
    int startMultiDB = 326;
    int startDBType = 326;
    if (ini.sectionExists(settings::kSysSet)) {
        startMultiDB = ini.MultiDB();
        startDBType = ini.DBType();
    }
    s.dbType = startDBType == 929 ? DbType::PostgreSQL : DbType::SQLite;

    if (startMultiDB == 929 || s.dbType == DbType::PostgreSQL) {
        QString chosen;
        if (!TfrmSelectDB::Execute(paths, ini, s.dbType, &chosen)) return 0;
        s.AccountSetName = chosen;
    } else {
        s.AccountSetName = kDefaultAccountSetName;
    }

    auto dm = std::make_unique<Tdm>(paths, ini);
    try {
        // The progress window shows while a network connection is made (the first step creates it) and
        // is gone before any message.
        std::unique_ptr<ProgressScope> progress;
        dm->DataModuleCreate([&progress](const QString& step) {
            if (progress)
                progress->setText(step);
            else
                progress = std::make_unique<ProgressScope>(step);
        });
    } catch (const AccountSetError& e) {
        prompter().ShowError(e.message(), QStringLiteral("错误提示"));
        if (s.dbType == DbType::PostgreSQL) {
            TfrmNetConfig dlg(ini);
            dlg.exec();
        }
        return 1;
    } catch (const std::exception& e) {
        prompter().ShowError(errorText(e), QStringLiteral("错误提示"));
        return 1;
    }

    if (!TfrmLogin::Execute(*dm)) return 0;

    // The main window opens the home page as its first page and starts maximised.
    TfrmMain mainWindow;
    mainWindow.show();
    return app.exec();
}

}  // namespace zv
