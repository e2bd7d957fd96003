#include "app/ui/Startup.h"
#include "services/ui/Application.h"

int main(int argc, char** argv) {
    zv::Application app(argc, argv);
    return zv::runStartup(app);
}
