#include "AppSetup.h"
#include "Application.h"
#include "MainWindow.h"

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    setupApplication(app);
    // The project lives as long as the program; the window works on it.
    ProjectState state;
    MainWindow window(state);
    window.show();
    return app.exec();
}
