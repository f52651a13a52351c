// The project file commands: New, Open, Save, Save As.
#include "ModalUi.h"
#include "NumericEdit.h"
#include "OpenedSettings.h"
#include "ProjectFile.h"
#include "TFormMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTreeWidget>

#include <memory>

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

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

// The save dialog starts beside the current project, or where the open dialog starts.
QString saveDialogFolder(const QString &projectPath)
{
    return projectPath.isEmpty() ? openDialogFolder() : QFileInfo(projectPath).absolutePath();
}

QString askSaveName(TFormMain *w, const char *title)
{
    return ModalUi::saveFileName(w, u(title), saveDialogFolder(w->State.ProjectPath), ProjectFilter, ProjectSuffix,
                                 true);
}

// Writes the project to path; on failure says why and returns false (the previous file is intact).
bool writeProject(TFormMain *w, const QString &path)
{
    const projectfile::Result r = projectfile::writeFile(path, w->State.Settings, w->State.Table);
    if (!r.ok())
        ModalUi::showMessage(w, r.message);
    return r.ok();
}

void setProjectPath(TFormMain *w, const QString &path)
{
    w->State.ProjectPath = path;
    w->setWindowTitle(path);
}

} // namespace

void TFormMain::writeSettingsControls(const SettingsControls &c)
{
    {
        // Open arranges the panels itself; the change handler must not run.
        const QSignalBlocker blocker(ComboBoxNetChOneNETProt);
        ComboBoxNetChOneNETProt->setCurrentIndex(c.protocolIndex);
        if (c.protocolIndex < 0)
            ComboBoxNetChOneNETProt->setEditText(QString()); // no item selected, none shown
    }
    showProtocolPanel(c.protocolIndex);

    switch (c.protocolIndex) {
    case ProtocolMqtt:
        EditHartStepMQTT->setText(c.hartStepMqtt);
        EditAddrMQTT->setText(c.addrMqtt);
        EditPortMQTT->setText(c.portMqtt);
        EditUserMQTT->setText(c.userMqtt);
        EditPswMQTT->setText(c.pswMqtt);
        EditGetMesMQTT->setText(c.getMesMqtt);
        EditSendMesMQTT->setText(c.sendMesMqtt);
        EditClientIDMQTT->setText(c.clientIdMqtt);
        EditGetMesReqMQTT->setText(c.getMesReqMqtt);
        break;
    case ProtocolTcp:
        EditHartTCP->setText(c.hartTcp);
        EditHartStepTCP->setText(c.hartStepTcp);
        EditAddrTCP->setText(c.addrTcp);
        EditPortTCP->setText(c.portTcp);
        // Unchecking runs CheckBox1Click, which puts "00" into the packet; the stored packet set afterwards
        // is what remains.
        CheckBox1->setChecked(c.regEnabledTcp);
        EditREGPagTCP->setText(c.regPagTcp);
        EditREGPagTCP->setEnabled(CheckBox1->isChecked());
        break;
    case ProtocolCloud:
        EditAddrZTY->setText(c.addrZty);
        EditPortZTY->setText(c.portZty);
        EditDeviceIDZTY->setText(c.deviceIdZty);
        EditPswZTY->setText(c.pswZty);
        break;
    default:
        break;
    }

    ComboBoxBaud->setCurrentIndex(c.baudIndex);
    ComboBoxBits->setCurrentIndex(c.dataBitsIndex);
    ComboBoxCheck->setCurrentIndex(c.parityIndex);
    ComboBoxStop->setCurrentIndex(c.stopBitsIndex);

    // The reply wait first: its change handler sets the interval to twice its value, and the stored
    // interval set next is what remains.
    RzSpinEditComInt->setValue(c.replyWait);
    RzSpinEditIInt->setValue(c.commandInterval);
    RzSpinEdit1->setValue(int(c.uploadPeriod));
}

void TFormMain::NNewClick()
{
    const QString name = askSaveName(this, "新建文件");
    if (name.isEmpty())
        return;
    setProjectPath(this, name);
}

void TFormMain::NOpenClick()
{
    const QString name = ModalUi::openFileName(this, u("打开文件"), openDialogFolder(), ProjectFilter);
    if (name.isEmpty())
        return;

    // The whole file is checked before anything changes; a refused file leaves the model, the controls,
    // the list, the path and the caption as they were.
    const projectfile::Result r = projectfile::readFile(name, State.Settings, State.Table);
    if (!r.ok()) {
        ModalUi::showMessage(this, r.message);
        return;
    }
    setProjectPath(this, name);

    SettingsControls c = readSettingsControls();
    applyOpenedSettings(State.Settings, c);
    writeSettingsControls(c);

    ListView1->clear();
    for (int i = 0; i < State.Table.Count; ++i) {
        auto *row = new QTreeWidgetItem(ListView1);
        FillVariableRow(row, State.Table.Entries[size_t(i)]);
    }
}

void TFormMain::NSaveClick()
{
    if (CollectSettings() != 0)
        return;
    if (State.ProjectPath.isEmpty()) {
        const QString name = askSaveName(this, "保存文件为");
        if (name.isEmpty())
            return;
        // The new path is taken only once the file is really there.
        if (writeProject(this, name))
            setProjectPath(this, name);
        return;
    }
    writeProject(this, State.ProjectPath);
}

void TFormMain::NSaveasClick()
{
    const QString name = askSaveName(this, "另存文件为");
    if (name.isEmpty())
        return;
    if (CollectSettings() != 0)
        return;
    if (writeProject(this, name))
        setProjectPath(this, name);
}
