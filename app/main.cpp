#include "AppSetup.h"
#include "Application.h"
#include "MainWindow.h"
#include "StartupProject.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setupApplication(app);
    // The project lives as long as the program; the window works on it.
    ProjectState state;
    MainWindow window(state);
    window.show();
    // A file that cannot be read gives its message over the window, which then stays empty.
    const QString project = startupProjectPath(QCoreApplication::arguments());
    if (!project.isEmpty())
        window.openProjectFile(project);
    return app.exec();
}
