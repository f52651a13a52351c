// The configuration download.
#include "TFormMain.h"

#include "DownloadPlan.h"
#include "GuiWaiter.h"
#include "ModalUi.h"
#include "SerialPortDevice.h"

#include <QProgressBar>

void TFormMain::ButtonDownloadClick()
{
    DeviceBusyScope busy(DeviceBusy);
    if (!busy.entered())
        return;
    if (CollectSettings() != 0)
        return;
    if (!YbCommDevice1->isOpen()) {
        ModalUi::showMessage(this, QString::fromUtf8(at::PortNotOpenText));
        return;
    }
    // The commands are built from the controls as they stand now.
    const DownloadPlan plan = buildDownloadPlan(State.Settings, State.Table, readSettingsControls());
    if (!plan.ok()) {
        ModalUi::showMessage(this, plan.refusal);
        return;
    }
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    GuiWaiter wait; // the bar repaints while the download runs
    const DownloadOutcome outcome =
        sendDownloadPlan(*YbCommDevice1, wait, plan, [this](int position) { ProgressBar1->setValue(position); });
    ModalUi::showMessage(this, QString::fromUtf8(outcome.ok ? download::Succeeded : download::Failed));
    ProgressBar1->hide();
}
