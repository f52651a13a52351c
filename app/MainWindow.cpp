#include "MainWindow.h"

#include "AboutText.h"
#include "CloudExport.h"
#include "DesignPlace.h"
#include "DevicePanel.h"
#include "LanguageMenu.h"
#include "ModalUi.h"
#include "OpenedSettings.h"
#include "ProjectFile.h"
#include "SettingsPage.h"
#include "VariablePage.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

const char *const MainWindowCaption =
    QT_TRANSLATE_NOOP("MainWindow", "KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置");

using design::named;
using design::place;

namespace {

// The client area and the page control at the window's design size.
constexpr QSize DesignClientSize(859, 587);
constexpr QRect DesignPagesRect(6, 9, 843, 577);

const QString ProjectFilter = QStringLiteral("Project File (*.cloudv2)");
// Names typed without an extension get the one the open dialog lists, so they can be opened again.
const QString ProjectSuffix = QStringLiteral("cloudv2");

// The folder the open dialog starts in: the product's project folder where it exists, else the user's
// documents.
QString openDialogFolder()
{
    const QString projects = QStringLiteral("C:\\tramelv2\\project");
    if (QFileInfo(projects).isDir())
        return projects;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

MainWindow::MainWindow(ProjectState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(tr(MainWindowCaption));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("FormMainClient"));
    setCentralWidget(central);
    buildMenu();

    // The page control comes first so that the port strip lies over its tab row.
    m_pages = named(new QTabWidget(central), "PageControl1");
    place(m_pages, DesignPagesRect.x(), DesignPagesRect.y(), DesignPagesRect.width(), DesignPagesRect.height());
    m_variablePage = new VariablePage(m_state.Table);
    m_settingsPage = new SettingsPage;
    m_pages->addTab(m_variablePage, tr("变量管理"));
    m_pages->addTab(m_settingsPage, tr("通讯设置及下载"));
    m_devicePanel = new DevicePanel(m_state, *m_settingsPage, m_settingsPage);
    // The strip sits on the right of the page control's tab row.
    m_devicePanel->placePortStrip(central, m_pages->tabBar()->sizeHint().width() + 24);
    m_pages->setCurrentIndex(1);
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);

    const int menuHeight = menuBar()->sizeHint().height();
    setMinimumSize(DesignClientSize.width(), DesignClientSize.height() + menuHeight);
    resize(DesignClientSize.width(), DesignClientSize.height() + menuHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::buildMenu()
{
    QMenuBar *bar = named(new QMenuBar(this), "MainMenu1");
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
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    const QSize client = centralWidget()->size();
    const QSize extra(std::max(0, client.width() - DesignClientSize.width()),
                      std::max(0, client.height() - DesignClientSize.height()));
    m_pages->setGeometry(DesignPagesRect.adjusted(0, 0, extra.width(), extra.height()));
    m_variablePage->growBy(extra);
    m_devicePanel->growBy(extra);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_devicePanel->isBusy()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::collectSettings()
{
    CollectSettings(m_settingsPage->values(), m_state.Settings);
}

void MainWindow::onPageChanged(int index)
{
    if (index == 1)
        m_settingsPage->setUploadPeriod(m_state.Settings.UploadPeriod);
    else
        collectSettings();
}

void MainWindow::onAbout()
{
    ModalUi::showMessage(this, aboutText());
}

// --- project files ---

QString MainWindow::askSaveName(const char *title) const
{
    // The save dialog starts beside the current project, or where the open dialog starts.
    const QString folder =
        m_state.ProjectPath.isEmpty() ? openDialogFolder() : QFileInfo(m_state.ProjectPath).absolutePath();
    return ModalUi::saveFileName(const_cast<MainWindow *>(this), tr(title), folder, ProjectFilter, ProjectSuffix, true);
}

bool MainWindow::writeProject(const QString &path)
{
    const projectfile::Result r = projectfile::writeFile(path, m_state.Settings, m_state.Table);
    if (!r.ok())
        ModalUi::showMessage(this, r.message);
    return r.ok();
}

void MainWindow::setProjectPath(const QString &path)
{
    m_state.ProjectPath = path;
    setWindowTitle(path);
}

void MainWindow::onNewProject()
{
    const QString name = askSaveName(QT_TR_NOOP("新建文件"));
    if (!name.isEmpty())
        setProjectPath(name);
}

void MainWindow::onOpenProject()
{
    const QString name = ModalUi::openFileName(this, tr("打开文件"), openDialogFolder(), ProjectFilter);
    if (name.isEmpty())
        return;
    // The whole file is checked before anything changes; a refused file leaves the model, the controls,
    // the list, the path and the caption as they were.
    const projectfile::Result r = projectfile::readFile(name, m_state.Settings, m_state.Table);
    if (!r.ok()) {
        ModalUi::showMessage(this, r.message);
        return;
    }
    setProjectPath(name);
    SettingsControls shown = m_settingsPage->values();
    applyOpenedSettings(m_state.Settings, shown);
    m_settingsPage->setValues(shown);
    m_variablePage->showTable();
}

void MainWindow::onSaveProject()
{
    collectSettings();
    if (m_state.ProjectPath.isEmpty()) {
        const QString name = askSaveName(QT_TR_NOOP("保存文件为"));
        // The new path is taken only once the file is really there.
        if (!name.isEmpty() && writeProject(name))
            setProjectPath(name);
        return;
    }
    writeProject(m_state.ProjectPath);
}

void MainWindow::onSaveProjectAs()
{
    const QString name = askSaveName(QT_TR_NOOP("另存文件为"));
    if (name.isEmpty())
        return;
    collectSettings();
    if (writeProject(name))
        setProjectPath(name);
}

void MainWindow::onExport()
{
    // The workbook is written by the program itself, so no spreadsheet program has to be started; an
    // existing file is replaced without a question.
    const QString path = ModalUi::saveFileName(this, tr("导出云文件"), QString(),
                                               QStringLiteral("export File (*.xlsx)"), QStringLiteral("xlsx"), false);
    if (path.isEmpty())
        return;
    collectSettings();
    const WorkbookResult result = exportCloudWorkbook(m_state.Table, path);
    ModalUi::showMessage(this,
                         result.ok ? QCoreApplication::translate("CloudExport", ExportSucceededText) : result.message);
}
