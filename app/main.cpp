#include "AppSetup.h"
#include "Application.h"
#include "FileSizeLimit.h"
#include "MainWindow.h"
#include "ProjectDocument.h"
#include "StartOptions.h"

int main(int argc, char *argv[])
{
    ignoreFileSizeLimitSignal();
    if (const std::optional<int> status = answerInformationOptions(argc, argv))
        return *status;
    Application app(argc, argv);
    setupApplication(app);
    StartOptions options;
    if (const std::optional<int> status = applyStartOptions(QCoreApplication::arguments(), options))
        return *status;
    // The program's one project: the window and its pages work on it.
    ProjectDocument project;
    MainWindow window(project);
    window.show();
    // A file that cannot be read gives its message over the window, which then stays empty.
    if (!options.projectFile.isEmpty())
        window.openProjectFile(options.projectFile);
    return app.exec();
}
