#pragma once
// The cloud variable export: the table's cloud sheet written as a workbook. Shared by the window and the
// command-line tool.
#include "Model.h"
#include "WorkbookWriter.h"

// What the user is told after a successful export (UTF-8; translated where it is shown, context "CloudExport").
inline const char *const ExportSucceededText = QT_TRANSLATE_NOOP("CloudExport", "云文件导出成功！");

// Writes entries 0 to Count - 1 of table as the cloud platform's variable workbook at path.
WorkbookResult exportCloudWorkbook(const VariableTable &table, const QString &path);
