#pragma once
// The main window: the menu bar with the project file commands, and the two pages (the variable page and
// the settings page with the device panel below its groups). It owns no rule of its own: it moves values
// between the pages and the project state that main() hands it, and calls the core.
#include "Model.h"

#include <QMainWindow>

class QCloseEvent;
class QResizeEvent;
class QTabWidget;
class DevicePanel;
class SettingsPage;
class VariablePage;

// The caption the window shows until a project file has been chosen.
extern const char *const MainWindowCaption;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ProjectState &state, QWidget *parent = nullptr);

    // Stores what the settings page shows into the project settings.
    void collectSettings();

protected:
    // Refused while a device command runs, so the command can finish with the port.
    void closeEvent(QCloseEvent *event) override;
    // The variable list and the reply box take the room beyond the design size.
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMenu();
    void onPageChanged(int index);
    void onNewProject();
    void onOpenProject();
    void onSaveProject();
    void onSaveProjectAs();
    void onExport();
    void onAbout();
    QString askSaveName(const char *title) const;
    // Writes the project to path; on failure says why and returns false (the previous file is intact).
    bool writeProject(const QString &path);
    void setProjectPath(const QString &path);

    ProjectState &m_state;
    QTabWidget *m_pages = nullptr;
    VariablePage *m_variablePage = nullptr;
    SettingsPage *m_settingsPage = nullptr;
    DevicePanel *m_devicePanel = nullptr;
};
