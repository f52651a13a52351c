// The serial port and the device commands.
#include "TFormMain.h"

#include "AtExchange.h"
#include "ComboIndex.h"
#include "Gbk.h"
#include "GuiWaiter.h"
#include "ModalUi.h"
#include "PortList.h"
#include "SerialPortDevice.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>

namespace {

QString u(const char *text) {
    return QString::fromUtf8(text);
}

// Sends a query, waits and shows whatever came back in RichEdit1 (nothing: emptied).
void runQuery(TFormMain &w, const QByteArray &command, int waitMs, Waiter &wait) {
    // Only one device command runs at a time; if another already holds DeviceBusy, this returns
    // silently, and the scope releases the flag on every return below.
    DeviceBusyScope busy(w.DeviceBusy);
    if (!busy.entered())
        return;
    if (!w.YbCommDevice1->isOpen()) {
        ModalUi::showMessage(&w, u(at::PortNotOpenText));
        return;
    }
    const QByteArray reply = SendAtQuery(*w.YbCommDevice1, wait, command, waitMs);
    // The reply bytes are decoded as GBK, so an empty reply leaves RichEdit1 empty rather than
    // keeping the old text.
    w.RichEdit1->setPlainText(gbk::decode(reply));
}

} // namespace

void TFormMain::setupDevice() {
    // Parented to the window, so Qt's object tree deletes it with the form; it starts closed until
    // ButtonOpenClick opens it.
    YbCommDevice1 = new SerialPortDevice(this);
    YbCommDevice1->setObjectName(QStringLiteral("YbCommDevice1"));
}

void TFormMain::teardownDevice() {
    if (YbCommDevice1)
        YbCommDevice1->close();
}

void TFormMain::closeEvent(QCloseEvent *event) {
    // While a device command holds DeviceBusy, the close is refused, so the window and its port
    // stay alive until the command ends.
    if (DeviceBusy) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TFormMain::ComboBoxDownComDropDown() {
    const QList<PortEntry> ports = enumeratePorts();
    // Rebuilding the list is no change of the user's: the port stays as it is.
    const QSignalBlocker block(ComboBoxDownCom);
    ComboBoxDownCom->clear();
    for (const PortEntry &port : ports)
        ComboBoxDownCom->addItem(portLabel(port), port.portName);
    // After a rebuild nothing is selected and the box is blank, so ButtonOpenClick needs a fresh
    // pick or a typed name.
    ComboBoxDownCom->setCurrentIndex(-1);
    ComboBoxDownCom->setEditText(QString());
}

void TFormMain::ComboBoxDownComChange() {
    if (DeviceBusy)
        return;
    // Picking another port closes the open one; the next Open uses the new choice. While busy the
    // running command keeps its port.
    YbCommDevice1->close();
}

void TFormMain::ButtonOpenClick() {
    if (DeviceBusy)
        return;
    CollectSettings();
    // The button toggles: an open port is closed and nothing else happens.
    if (YbCommDevice1->isOpen()) {
        YbCommDevice1->close();
        return;
    }
    // An item of the list opens its port; a name or path typed into the box opens that.
    QString port;
    const int index = selectedIndex(ComboBoxDownCom);
    // An index outside the list, such as -1, falls back to the text typed into the box.
    if (index >= 0 && index < ComboBoxDownCom->count())
        port = ComboBoxDownCom->itemData(index).toString();
    else
        port = ComboBoxDownCom->currentText().trimmed();
    if (port.isEmpty()) {
        ModalUi::showMessage(this, u(NoPortChosenText));
        return;
    }
    QString error;
    const std::optional<SerialLine> line = plcSerialLine(port, readSettingsControls(), State.Settings.SerialWord, &error);
    // Both a refused setting and a failed open report through the same error text.
    if (!line || !YbCommDevice1->open(*line, &error))
        ModalUi::showMessage(this, error);
}

void TFormMain::Timer1Timer() {
    // Polled, so the caption follows the port even when it was closed elsewhere, as by
    // ComboBoxDownComChange.
    const QString caption = YbCommDevice1->isOpen() ? u("关闭串口") : u("打开串口");
    if (ButtonOpen->text() != caption)
        ButtonOpen->setText(caption);
}

void TFormMain::Button1Click() {
    bool ok = false;
    {
        DeviceBusyScope busy(DeviceBusy);
        if (!busy.entered())
            return;
        if (!YbCommDevice1->isOpen()) {
            ModalUi::showMessage(this, u(at::PortNotOpenText));
            return;
        }
        GuiWaiter wait;
        ok = SendAtCommand(*YbCommDevice1, wait, at::EnterConfigCommand, at::EnterConfigMarker);
    }
    ModalUi::showMessage(this, u(ok ? at::EnteredConfigText : at::EnterConfigFailedText));
}

void TFormMain::Button2Click() {
    GuiWaiterAllEvents wait; // the restart's short wait keeps the window fully responsive
    runQuery(*this, at::RebootCommand, at::RebootWaitMs, wait);
}

void TFormMain::ButtonReadVerClick() {
    GuiWaiter wait;
    runQuery(*this, at::InfoCommand, at::QueryWaitMs, wait);
}

void TFormMain::ButtonReadStrongClick() {
    GuiWaiter wait;
    runQuery(*this, at::SignalCommand, at::QueryWaitMs, wait);
}
