/*
 * Starts the desktop program. It scans the arguments for --help, -h and --version, and answers the
 * first one found on standard output without creating any window. Otherwise it builds the
 * Application and returns whatever runStartup returns as the exit code.
 */
#include "app/ui/Startup.h"
#include "services/Common.h"
#include "services/ui/Application.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kHelp =
    "用法：zorvan [--home 文件夹]\n"
    "\n"
    "Zorvan管家创业版：小型商贸企业的商品、客户与供应商、采购、销售、库存和往来账管理程序。\n"
    "\n"
    "  --home 文件夹  程序主目录：设置文件 SysSet.ini、账套文件夹 data/、备份 Backup/ 等都在其中。\n"
    "                 未指定时依次使用环境变量 ZORVAN_HOME、程序所在的文件夹（可写时）、\n"
    "                 用户的数据文件夹。\n"
    "  --help         显示本说明后退出\n"
    "  --version      显示版本号后退出\n";

}  // namespace

int main(int argc, char** argv) {
    // Answered on the terminal before the application object exists: no window and no display needed.
    for (int i = 1; i < argc; ++i) {
        // The first of these options in argument order wins. For example, -h --version prints only
        // the help.
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            // The title and version are written as UTF-8, whatever the terminal's locale.
            std::printf("%s %s\n", zv::kAppTitle.toUtf8().constData(),
                        zv::GetVersionText().toUtf8().constData());
            return 0;
        }
    }
    zv::Application app(argc, argv);
    return zv::runStartup(app);
}
