#pragma once
// The window's commands for register maps and own templates, as items of a menu: "导入寄存器表…" (a
// tab-separated map, a Home Assistant YAML file or a template file), "保存为模板…" (the selected rows of the
// variable list, or all of them) and "插入模板…". Every import is shown in the preview first and reaches the
// table as one change of the document; nothing is written to the project file before Save.
#include "ProjectDocument.h"
#include "RegisterMap.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class VariablePage;
class TemplateSaveDialog;
class TemplateInsertDialog;

class RegisterMapCommands : public QObject {
    Q_OBJECT
public:
    // Adds the three items to menu before the item before; page gives the selected rows and is the parent
    // of the dialogs.
    RegisterMapCommands(QMenu *menu, QAction *before, ProjectDocument &document, VariablePage *page);

    // Imports the map at path (what "导入寄存器表…" does after its file dialog).
    void importMap(const QString &path);
    void saveTemplate();
    void insertTemplate();

private:
    void chooseMapFile();
    // The map's rows; asks for the area when the file does not tell it. Empty after a refusal or a cancel.
    std::optional<registermap::MapRead> readMap(const QString &path);
    // Shows the preview of read and adds the rows the user keeps as one change of the document.
    void preview(const registermap::MapRead &read, const QString &title);

    ProjectDocument &m_document;
    VariablePage *m_page;
    TemplateSaveDialog *m_saveDialog = nullptr;
    TemplateInsertDialog *m_insertDialog = nullptr;
};
