#pragma once
// The main window: the menu bar with the project file commands, and the two pages (the variable page and
// the settings page with the device panel below its groups). It owns no rule of its own: it moves values
// between the pages and the project document that main() hands it, and calls the core. The caption follows
// the document: its path, and "*" while it differs from its file.
#include "Model.h"
#include "ProjectFile.h"
#include "SerialLine.h"

#include <QMainWindow>
#include <QMargins>

#include <optional>

class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class QScrollArea;
class QShowEvent;
class QTabWidget;
class DevicePanel;
class GatewayController;
class ProjectDocument;
class RecentFilesMenu;
class RecordReader;
struct ReportContents;
class SettingsPage;
class VariablePage;

// The caption the window shows until a project file has been chosen.
extern const char *const MainWindowCaption;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ProjectDocument &document, QWidget *parent = nullptr);

    // Whether the project differs from the file it was opened from or saved to: the caption shows "*", and
    // closing, New and Open ask first.
    bool isModified() const;

    // Opens the project at path without asking about unsaved changes (a file named at start). A file that
    // cannot be read gives its message and changes nothing; returns whether the project was opened.
    bool openProjectFile(const QString &path);

    // Opens the batch download window on the project ("批量下载…").
    void openBatchDownload();
    // "搜索PLC": the line found can be applied to the project's PLC serial line (which marks it changed).
    void openLineScan();

    // The .cloudv2 file a drop carries, or an empty text when it carries none.
    static QString projectFileOf(const QMimeData *mime);

protected:
    // Refused while a device command runs, so the command can finish with the port; asks about unsaved
    // changes first.
    void closeEvent(QCloseEvent *event) override;
    // A dropped .cloudv2 file is opened as by Open, after the question about unsaved changes.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The PLC's serial line on the port of the port box, for a read of the PLC (plcLine); nothing, with the
    // reason, when no port is chosen.
    std::optional<SerialLine> plcReadLine(QString *problem);
    void buildMenu();
    void addShortcuts();
    void placeOnScreen();
    // Brings the window, its frame included, inside the screen's free area; on a screen lower than the
    // settings page the page scrolls.
    void keepInsideScreen();
    QMargins frameMarginsNow() const;
    void rememberPorts();
    void onNewProject();
    void onOpenProject();
    void onRecentFileChosen(const QString &path);
    void onSaveProject();
    void onSaveProjectAs();
    void onExport();
    // The variable table as a .xlsx or .csv file; the dialogs start beside the project.
    void onImportVariables();
    void onExportVariables();
    void onShowRecords();
    void onOpenStation();
    void onMakeReport();
    // The report's records have been read: the report is written.
    void writeReport(const ReportContents &contents);
    QString sheetFolder() const;
    void onAbout();
    QString askSaveName(const QString &title) const;
    QString projectFolder() const;
    // Runs Save; true when the project is in its file afterwards.
    bool saveProject();
    // Writes the project to path; on failure says why and returns false (the previous file is intact).
    // After a good write the project is unmodified and path is the newest recent file.
    bool writeProject(const QString &path);
    // After opening or saving path: says why it failed, or makes path the newest recent file. Whether it
    // succeeded.
    bool settleFileResult(const projectfile::Result &result, const QString &path);
    // True when the current project may be replaced or closed: it is unmodified, the user saved it, or the
    // user chose not to save it. False when the user cancelled or the save failed.
    bool settleUnsavedChanges();
    // Opens path after the question about unsaved changes (recent files and drops).
    void replaceProjectWith(const QString &path);
    // Asked when the window is closed while the device is busy: true when it should close once the
    // command in flight has ended (a download is stopped after it).
    bool askToStopForClosing();

    ProjectDocument &m_document;
    QTabWidget *m_pages = nullptr;
    VariablePage *m_variablePage = nullptr;
    SettingsPage *m_settingsPage = nullptr;
    GatewayController *m_gateway = nullptr;
    RecordReader *m_recordReader = nullptr;
    QString m_reportPath;                    // the report being made, while its records are read
    QScrollArea *m_settingsScroll = nullptr; // the settings page's tab
    DevicePanel *m_devicePanel = nullptr;
    RecentFilesMenu *m_recentFiles = nullptr;
    bool m_closeWhenIdle = false; // closing waits for the command in flight
    bool m_framed = false;        // shown: the window manager's frame is known
    QSize m_wantedSize;           // the size asked for at start, until it was fitted to the real frame
};
