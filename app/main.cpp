#include "AppSetup.h"
#include "Application.h"
#include "MainWindow.h"
#include "StartupProject.h"

#include <memory>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setupApplication(app);
    // The program's one project: the window and its pages work on it.
    auto state = std::make_unique<ProjectState>();
    MainWindow window(*state);
    window.show();
    // A file that cannot be read gives its message over the window, which then stays empty.
    const QString project = startupProjectPath(QCoreApplication::arguments());
    if (!project.isEmpty())
        window.openProjectFile(project);
    return app.exec();
}
