#include "AppSetup.h"
#include "Application.h"
#include "MainWindow.h"

#include <memory>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setupApplication(app);
    // The program's one project: the window and its pages work on it.
    auto state = std::make_unique<ProjectState>();
    MainWindow window(*state);
    window.show();
    return app.exec();
}
