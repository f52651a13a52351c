/*
 * Builds the table's cloud sheet texts and hands them to the workbook writer.
 */
#include "CloudExport.h"

#include "CloudSheet.h"

WorkbookResult exportCloudWorkbook(const VariableTable &table, const QString &path)
{
    return workbookwriter::write(path, cloudsheet::sheet(table));
}
