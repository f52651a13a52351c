#include "MainWindow.h"

#include "AboutText.h"
#include "BatchDownloadWindow.h"
#include "CloudExport.h"
#include "CommissioningReport.h"
#include "ControlNames.h"
#include "DevicePanel.h"
#include "LanguageMenu.h"
#include "LastUsed.h"
#include "LineScan.h"
#include "LineScanWindow.h"
#include "ModalUi.h"
#include "PlcReadControls.h"
#include "PlcReader.h"
#include "ProgramSettings.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "RecentFiles.h"
#include "RecentFilesMenu.h"
#include "RecordReader.h"
#include "RecordsWindow.h"
#include "RegisterMapCommands.h"
#include "SettingsFields.h"
#include "SettingsPage.h"
#include "StationWindow.h"
#include "VariablePage.h"
#include "VariableWorkbookFile.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

const char *const MainWindowCaption =
    QT_TRANSLATE_NOOP("MainWindow", "KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置");

using controlnames::named;

namespace {

// The client area at the window's design size; the window opens larger where its texts need more room.
constexpr QSize DesignClientSize(859, 587);

// Where the window's place and size are remembered between runs.
const QString GeometryKey = QStringLiteral("window/geometry");

const QString ProjectFilter = QStringLiteral("Project File (*.cloudv2)");
// Names typed without an extension get the one the open dialog lists, so they can be opened again.
const QString ProjectSuffix = QStringLiteral("cloudv2");

// The product's project folder, where the open dialog starts when it exists and nothing else is remembered.
const QString ProductProjectFolder = QStringLiteral("C:\\tramelv2\\project");

// The folder the open dialog starts in: where it was last used, else the current project's folder, else the
// product's project folder, else the user's documents (each only when it exists).
QString openDialogFolder(const QString &projectFolder)
{
    return LastUsed::existingFolder({LastUsed::folder(LastUsed::Dialog::Open), projectFolder, ProductProjectFolder});
}

// A caption for setWindowTitle that shows text exactly and "*" after it while the window is modified.
QString captionWithMarker(const QString &text)
{
    // A literal "[*]" in a file name is written doubled, or Qt would take it for the marker.
    return QString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")) + QStringLiteral("[*]");
}

// The menu bar's style: the application's, except that Alt pressed and released alone reaches the menu bar,
// as on the desktops the program is used on (Qt's own styles leave this to Windows).
class MenuBarKeyStyle : public QProxyStyle {
public:
    explicit MenuBarKeyStyle(QObject *owner) { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

MainWindow::MainWindow(ProjectDocument &document, QWidget *parent) : QMainWindow(parent), m_document(document)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(captionWithMarker(tr(MainWindowCaption)));
    setAcceptDrops(true);
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("FormMainClient"));
    setCentralWidget(central);
    buildMenu();

    m_pages = named(new QTabWidget(central), "PageControl1");
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->addWidget(m_pages);
    m_variablePage = new VariablePage(m_document);
    m_settingsPage = new SettingsPage(m_document);
    m_pages->addTab(m_variablePage, tr("变量管理"));
    m_pages->addTab(m_settingsPage, tr("通讯设置及下载"));
    m_gateway = new GatewayController(m_document, this);
    m_recordReader = new RecordReader(this);
    connect(m_recordReader, &RecordReader::reportRecordsLoaded, this, &MainWindow::writeReport);
    m_devicePanel = new DevicePanel(*m_gateway, m_settingsPage);
    m_settingsPage->addDevicePanel(m_devicePanel);
    // The settings page scrolls on a screen too small for it, rather than squeezing its rows over one
    // another; where the screen has room the window's smallest size holds the whole page.
    m_settingsScroll = named(new QScrollArea, "SettingsScroll");
    m_settingsScroll->setFrameShape(QFrame::NoFrame);
    m_settingsScroll->setWidgetResizable(true);
    m_settingsScroll->setWidget(m_settingsPage);
    m_settingsScroll->setMinimumSize(m_settingsPage->minimumSizeHint());
    m_pages->addTab(m_variablePage, tr("变量管理"));
    m_pages->addTab(m_settingsScroll, tr("通讯设置及下载"));
    // The port strip sits on the right of the tab row, visible over both pages.
    m_pages->setCornerWidget(m_devicePanel->portStrip(), Qt::TopRightCorner);
    // Both tabs stay whole beside the strip: the window's smallest width makes room for them, rather than
    // scroll buttons that would lie over the strip.
    m_pages->tabBar()->setUsesScrollButtons(false);
    // The download's bar and stop button lie below the pages, in sight whichever page is shown.
    layout->addWidget(m_devicePanel->downloadStrip());
    m_pages->setCurrentIndex(1);
    // The settings page puts every edit into the document itself; the document tells the caption whether the
    // project differs from its file.
    setWindowModified(m_document.isModified());
    connect(&m_document, &ProjectDocument::modifiedChanged, this, &QWidget::setWindowModified);
    connect(&m_document, &ProjectDocument::pathChanged, this,
            [this](const QString &path) { setWindowTitle(captionWithMarker(path)); });
    connect(m_devicePanel, &DevicePanel::batchDownloadRequested, this, &MainWindow::openBatchDownload);
    // Register maps and own templates: items of the File menu after the variable table's.
    new RegisterMapCommands(findChild<QMenu *>(QStringLiteral("N1")), findChild<QAction *>(QStringLiteral("NRecords")),
                            m_document, m_variablePage);
    m_variablePage->plcRead()->controller()->setLineSource([this](QString *problem) { return plcReadLine(problem); });
    connect(m_settingsPage, &SettingsPage::scanRequested, this, &MainWindow::openLineScan);
    connect(m_variablePage->plcRead(), &PlcReadControls::scanRequested, this, &MainWindow::openLineScan);
    addShortcuts();
    rememberPorts();

    placeOnScreen();
}

void MainWindow::placeOnScreen()
{
    // Where the window was when it was last closed; else the design's size, or what the texts of the
    // language and the font need, centred. Either way within the screen's free area (a remembered place on
    // a screen that has since shrunk or gone is brought back inside).
    const QByteArray remembered = ProgramSettings().value(GeometryKey).toByteArray();
    if (remembered.isEmpty() || !restoreGeometry(remembered)) {
        QSize size = DesignClientSize.expandedTo(centralWidget()->sizeHint());
        size.rheight() += menuBar()->sizeHint().height();
        resize(size);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    m_wantedSize = size();
    keepInsideScreen();
}

QMargins MainWindow::frameMarginsNow() const
{
    // Before the window is shown the window manager has not framed it: a title bar and thin borders are
    // assumed, so the bottom of a window opened at the screen's height is not cut off. Once it is shown the
    // frame is the real one.
    if (m_framed)
        return QMargins(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                        frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    const int border = 4;
    return QMargins(border, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + border, border, border);
}

void MainWindow::keepInsideScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen || isMaximized() || isFullScreen())
        return;
    if (m_framed && size() != m_wantedSize && m_wantedSize.isValid())
        resize(m_wantedSize); // the size asked for at start, now measured against the real frame
    const QMargins frame = frameMarginsNow();
    const QRect room = screen->availableGeometry().marginsRemoved(frame);
    // A screen lower than the settings page: the page scrolls, so the window's smallest size fits.
    const int overflow = minimumSizeHint().height() - room.height();
    if (overflow > 0)
        m_settingsScroll->setMinimumHeight(std::max(0, m_settingsScroll->minimumHeight() - overflow));
    resize(size().boundedTo(room.size()).expandedTo(minimumSizeHint().boundedTo(room.size())));
    QRect place(pos() + QPoint(frame.left(), frame.top()), size());
    place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() - place.width() + 1)));
    place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() - place.height() + 1)));
    move(place.topLeft() - QPoint(frame.left(), frame.top()));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once the window manager has put its frame on, the frame is known: the window is kept inside again.
    if (!m_framed)
        QTimer::singleShot(0, this, [this] {
            m_framed = true;
            keepInsideScreen();
            m_wantedSize = QSize();
        });
}

void MainWindow::buildMenu()
{
    QMenuBar *bar = named(new QMenuBar(this), "MainMenu1");
    controlnames::nameControl(bar, tr("菜单栏"));
    // Alt alone, as desktop programs do, whatever the style's habit; F10 too (addShortcuts).
    bar->setStyle(new MenuBarKeyStyle(bar));
    setMenuBar(bar);
    QMenu *file = named(bar->addMenu(tr("文件")), "N1");
    const struct {
        QMenu *menu; // null: an item of the menu bar itself
        const char *name, *caption;
        void (MainWindow::*command)();
    } items[] = {
        {file, "NNew", QT_TR_NOOP("新建"), &MainWindow::onNewProject},
        {file, "NOpen", QT_TR_NOOP("打开"), &MainWindow::onOpenProject},
        {file, "NSave", QT_TR_NOOP("保存"), &MainWindow::onSaveProject},
        {file, "NSaveas", QT_TR_NOOP("另存为"), &MainWindow::onSaveProjectAs},
        {file, "NExport", QT_TR_NOOP("导出云文件"), &MainWindow::onExport},
        {file, "NImportVariables", QT_TR_NOOP("导入变量表(&I)…"), &MainWindow::onImportVariables},
        {file, "NExportVariables", QT_TR_NOOP("导出变量表(&X)…"), &MainWindow::onExportVariables},
        {file, "NRecords", QT_TR_NOOP("下载记录(&D)"), &MainWindow::onShowRecords},
        {file, "NStation", QT_TR_NOOP("生产工位…"), &MainWindow::onOpenStation},
        {file, "NReport", QT_TR_NOOP("生成调试报告(&P)…"), &MainWindow::onMakeReport},
        {file, "NExit", QT_TR_NOOP("退出"), nullptr},
        {nullptr, "N2", QT_TR_NOOP("新建"), &MainWindow::onNewProject},
        {nullptr, "N3", QT_TR_NOOP("保存"), &MainWindow::onSaveProject},
        {nullptr, "excel2", QT_TR_NOOP("导出云平台变量文件(excel)"), &MainWindow::onExport},
        {nullptr, "N4", QT_TR_NOOP("关于"), &MainWindow::onAbout},
    };
    for (const auto &item : items) {
        QAction *action =
            named(item.menu ? item.menu->addAction(tr(item.caption)) : bar->addAction(tr(item.caption)), item.name);
        if (item.command)
            connect(action, &QAction::triggered, this, item.command);
        else
            connect(action, &QAction::triggered, this, &QWidget::close);
    }
    addLanguageMenu(bar, bar->findChild<QAction *>(QStringLiteral("N4")));
    m_recentFiles = new RecentFilesMenu(file, findChild<QAction *>(QStringLiteral("NExit")));
    connect(m_recentFiles, &RecentFilesMenu::chosen, this, &MainWindow::onRecentFileChosen);
}

void MainWindow::addShortcuts()
{
    // Written out rather than taken from the platform's standard keys, which lack Save As and Quit on Windows.
    const struct {
        const char *action, *keys;
    } keys[] = {
        {"NNew", "Ctrl+N"}, {"NOpen", "Ctrl+O"}, {"NSave", "Ctrl+S"}, {"NSaveas", "Ctrl+Shift+S"}, {"NExit", "Ctrl+Q"}};
    for (const auto &key : keys)
        findChild<QAction *>(QLatin1String(key.action))->setShortcut(QKeySequence(QLatin1String(key.keys)));
    // F10 puts the keyboard on the menu bar, its first menu open.
    auto *menuKey = named(new QAction(this), "MenuBarShortcut");
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this, [this] {
        const QList<QAction *> menus = menuBar()->actions();
        if (!menus.isEmpty()) {
            menuBar()->setFocus(Qt::ShortcutFocusReason);
            menuBar()->setActiveAction(menus.constFirst());
        }
    });
    addAction(menuKey);
    // The download is reachable from either page.
    auto *download = new QAction(this);
    download->setObjectName(QStringLiteral("DownloadShortcut"));
    download->setShortcut(QKeySequence(Qt::Key_F5));
    connect(download, &QAction::triggered, m_devicePanel, &DevicePanel::startDownload);
    addAction(download);
}

std::optional<SerialLine> MainWindow::plcReadLine(QString *problem)
{
    std::optional<SerialLine> line = plcLine(m_document.settings(), m_devicePanel->portName(), problem);
    if (line)
        LastUsed::setPlcPort(line->port);
    return line;
}

void MainWindow::rememberPorts()
{
    m_devicePanel->setPortName(LastUsed::port());
    connect(m_devicePanel, &DevicePanel::portOpened, this, [](const QString &port) { LastUsed::setPort(port); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_devicePanel->isBusy()) {
        // The command in flight always ends first: the window closes once it has.
        event->ignore();
        if (!m_closeWhenIdle && askToStopForClosing()) {
            m_closeWhenIdle = true;
            m_devicePanel->endSilently();
            connect(m_devicePanel, &DevicePanel::idle, this, &MainWindow::close, Qt::SingleShotConnection);
        }
        return;
    }
    m_closeWhenIdle = false;
    if (!settleUnsavedChanges()) {
        event->ignore();
        return;
    }
    ProgramSettings().setValue(GeometryKey, saveGeometry());
    QMainWindow::closeEvent(event);
}

bool MainWindow::askToStopForClosing()
{
    const QString text = m_devicePanel->isDownloading() ? tr("正在下载配置。停止下载，并在当前命令完成后关闭窗口吗？")
                                                        : tr("正在与设备通讯。在当前命令完成后关闭窗口吗？");
    return ModalUi::ask(this, ModalUi::applicationTitle(), text) == ModalUi::Button::Yes;
}

QString MainWindow::projectFileOf(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    for (const QUrl &url : mime->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && path.endsWith(QStringLiteral(".cloudv2"), Qt::CaseInsensitive))
            return path;
    }
    return QString();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!projectFileOf(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = projectFileOf(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // Asked once the drop has ended, so that the program the file came from is not held up by the question.
    QTimer::singleShot(0, this, [this, path] { replaceProjectWith(path); });
}

bool MainWindow::isModified() const
{
    return m_document.isModified();
}

void MainWindow::onAbout()
{
    ModalUi::showMessage(this, aboutText());
}

// --- project files ---

void MainWindow::openBatchDownload()
{
    // The batch window downloads the project as it stands now, like the download button.
    auto *batch = new BatchDownloadWindow(m_document.settings(), m_document.table(), this);
    batch->setProjectPath(m_document.path());
    batch->setGatewayPortRelease([this] { m_devicePanel->closePort(); });
    batch->setAttribute(Qt::WA_DeleteOnClose);
    batch->show();
}

void MainWindow::onOpenStation()
{
    // The station provisions the project as it stands now, like the batch window.
    auto *station = new StationWindow(m_document.settings(), m_document.table(), m_document.path(), this);
    station->setAttribute(Qt::WA_DeleteOnClose);
    station->show();
}

void MainWindow::openLineScan()
{
    auto *scan = new LineScanWindow(LastUsed::plcPort(), *m_variablePage->plcRead()->controller(), this);
    scan->setAttribute(Qt::WA_DeleteOnClose);
    connect(scan, &LineScanWindow::applied, this, [this](const ScanFound &found) {
        m_document.setNumber(*settingsFieldByName(u"SerialWord"), serialWordOf(found.line));
    });
    scan->show();
}

bool MainWindow::settleUnsavedChanges()
{
    if (!m_document.isModified())
        return true;
    switch (ModalUi::askSaveChanges(this, tr("当前项目已修改，是否保存？"))) {
    case ModalUi::Button::Save:
        return saveProject();
    case ModalUi::Button::Discard:
        return true;
    default:
        return false;
    }
}

QString MainWindow::projectFolder() const
{
    // A folder that has gone since the project was opened: its nearest parent that is still there.
    return m_document.path().isEmpty() ? QString()
                                       : LastUsed::nearestExistingFolder(QFileInfo(m_document.path()).path());
}

QString MainWindow::askSaveName(const QString &title) const
{
    // The save dialog starts beside the current project, else where it was last used, else where the open
    // dialog starts.
    const QString folder =
        LastUsed::existingFolder({projectFolder(), LastUsed::folder(LastUsed::Dialog::Save), openDialogFolder({})});
    return ModalUi::saveFileName(const_cast<MainWindow *>(this), title, folder, ProjectFilter, ProjectSuffix, true);
}

bool MainWindow::writeProject(const QString &path)
{
    return settleFileResult(m_document.save(path), path);
}

void MainWindow::onNewProject()
{
    // New keeps the project and only gives it a new path, so a project changed before stays changed.
    if (!settleUnsavedChanges())
        return;
    const QString name = askSaveName(tr("新建文件"));
    if (name.isEmpty())
        return;
    LastUsed::setFolderOf(LastUsed::Dialog::Save, name);
    m_document.setPath(name);
}

void MainWindow::onOpenProject()
{
    if (!settleUnsavedChanges())
        return;
    const QString name = ModalUi::openFileName(this, tr("打开文件"), openDialogFolder(projectFolder()), ProjectFilter);
    if (name.isEmpty())
        return;
    LastUsed::setFolderOf(LastUsed::Dialog::Open, name);
    openProjectFile(name);
}

void MainWindow::onRecentFileChosen(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        RecentFiles::remove(path);
        m_recentFiles->refresh();
        ModalUi::showMessage(this,
                             tr("文件 %1 已不存在，已从最近打开的文件中移除。").arg(QDir::toNativeSeparators(path)));
        return;
    }
    replaceProjectWith(path);
}

void MainWindow::replaceProjectWith(const QString &path)
{
    if (settleUnsavedChanges())
        openProjectFile(path);
}

bool MainWindow::openProjectFile(const QString &path)
{
    // The whole file is checked before anything changes; a refused file leaves the model, the controls,
    // the list, the path and the caption as they were.
    return settleFileResult(m_document.open(path), path);
}

bool MainWindow::settleFileResult(const projectfile::Result &result, const QString &path)
{
    if (!result.ok()) {
        ModalUi::showMessage(this, result.message);
        return false;
    }
    RecentFiles::add(path);
    m_recentFiles->refresh();
    return true;
}

bool MainWindow::saveProject()
{
    if (!m_document.path().isEmpty())
        return writeProject(m_document.path());
    const QString name = askSaveName(tr("保存文件为"));
    if (name.isEmpty())
        return false;
    LastUsed::setFolderOf(LastUsed::Dialog::Save, name);
    // The new path is taken only once the file is really there.
    return writeProject(name);
}

void MainWindow::onSaveProject()
{
    saveProject();
}

void MainWindow::onSaveProjectAs()
{
    const QString name = askSaveName(tr("另存文件为"));
    if (name.isEmpty())
        return;
    LastUsed::setFolderOf(LastUsed::Dialog::Save, name);
    writeProject(name);
}

void MainWindow::onExport()
{
    // The workbook is written by the program itself, so no spreadsheet program has to be started; an
    // existing file is replaced without a question.
    const QString folder = LastUsed::existingFolder({LastUsed::folder(LastUsed::Dialog::Export), projectFolder()});
    const QString path = ModalUi::saveFileName(this, tr("导出云文件"), folder, QStringLiteral("export File (*.xlsx)"),
                                               QStringLiteral("xlsx"), false);
    if (path.isEmpty())
        return;
    LastUsed::setFolderOf(LastUsed::Dialog::Export, path);
    const WorkbookResult result = exportCloudWorkbook(m_document.table(), path);
    ModalUi::showMessage(this,
                         result.ok ? QCoreApplication::translate("CloudExport", ExportSucceededText) : result.message);
}

// --- the provisioning record and the commissioning report ---

void MainWindow::onShowRecords()
{
    // One window, brought up to date each time it is asked for.
    auto *window = findChild<RecordsWindow *>(QStringLiteral("RecordsWindow"));
    if (!window)
        window = new RecordsWindow(this);
    else
        window->reload();
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::onMakeReport()
{
    const QString folder = LastUsed::existingFolder({LastUsed::folder(LastUsed::Dialog::Export), projectFolder()});
    const QString path =
        ModalUi::saveFileName(this, tr("生成调试报告"), folder, tr("PDF 文件 (*.pdf)"), QStringLiteral("pdf"), true);
    if (path.isEmpty())
        return;
    ReportContents contents;
    contents.projectPath = m_document.path();
    contents.settings = m_document.settings();
    contents.table = m_document.table();
    contents.readout = m_variablePage->plcRead()->controller()->lastReadout();
    contents.readoutNote = m_variablePage->plcRead()->controller()->lastReadoutNote();
    contents.madeAt = QDateTime::currentDateTime();
    // The records come from a database that may be slow or far away: they are read off the window's thread,
    // and the report is written when they are in. One report at a time.
    m_reportPath = path;
    if (auto *action = findChild<QAction *>(QStringLiteral("NReport")))
        action->setEnabled(false);
    m_recordReader->loadForReport(contents);
}

void MainWindow::writeReport(const ReportContents &contents)
{
    const QString path = std::exchange(m_reportPath, QString());
    if (auto *action = findChild<QAction *>(QStringLiteral("NReport")))
        action->setEnabled(true);
    QString error;
    if (!writeReportPdf(contents, path, &error))
        ModalUi::showMessage(this, error);
    else
        ModalUi::showMessage(this, tr("调试报告已生成：%1").arg(QDir::toNativeSeparators(path)));
}

// --- the variable table as a spreadsheet ---

// Where the import and export dialogs of the variable table start: where one of them was last used, else
// beside the project, else where the open dialog starts.
QString MainWindow::sheetFolder() const
{
    return LastUsed::existingFolder(
        {LastUsed::folder(LastUsed::Dialog::Sheet), projectFolder(), openDialogFolder(projectFolder())});
}

void MainWindow::onImportVariables()
{
    const QString path = ModalUi::openFileName(this, tr("导入变量表"), sheetFolder(), tr("变量表 (*.xlsx *.csv)"));
    if (path.isEmpty())
        return;
    LastUsed::setFolderOf(LastUsed::Dialog::Sheet, path);
    m_variablePage->importFile(path);
}

void MainWindow::onExportVariables()
{
    const QString path = ModalUi::saveFileName(this, tr("导出变量表"), sheetFolder(), tr("变量表 (*.xlsx *.csv)"),
                                               QStringLiteral("xlsx"), true);
    if (path.isEmpty())
        return;
    LastUsed::setFolderOf(LastUsed::Dialog::Sheet, path);
    const WorkbookResult result = variableworkbookfile::write(path, m_document.table());
    if (!result.ok)
        ModalUi::showMessage(this, result.message);
}
