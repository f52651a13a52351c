// The cloud variable workbook export.
#include "TFormMain.h"

#include "CloudExport.h"
#include "ModalUi.h"

void TFormMain::NExportClick() {
    // The workbook is written by the program itself, so no spreadsheet program has to be started; an
    // existing file is replaced without a question.
    const QString path = ModalUi::saveFileName(this, QString::fromUtf8("导出云文件"), QString(),
                                               QStringLiteral("export File (*.xlsx)"), QStringLiteral("xlsx"), false);
    if (path.isEmpty())
        return;
    if (CollectSettings() != 0)
        return;
    const WorkbookResult result = exportCloudWorkbook(State.Table, path);
    ModalUi::showMessage(this, result.ok ? QString::fromUtf8(ExportSucceededText) : result.message);
}
