#pragma once
// The question before a download: the variable table is checked as a whole, and a table with problems is
// sent only when the user says so. A table without problems goes without a question.
#include "Model.h"

class QWidget;

// True when the download may go on: the table has no problem, or the user chose to download after seeing
// them. With errors only the errors are listed ("仍然下载" / "取消", Enter cancels); with warnings alone
// the warnings are ("下载" / "取消").
bool askBeforeDownload(QWidget *parent, const VariableTable &table);
