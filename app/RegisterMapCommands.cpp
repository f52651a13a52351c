/*
 * Adds three menu commands for register maps and templates and runs them. An import picks a reader
 * by file suffix to get a registermap::MapRead, which may mean asking the user for the area.
 * preview() shows the result in MapPreviewDialog and appends the kept placement to the document's
 * table in one changeTable call. Saving a template takes the selected entries, or all of them, and
 * asks before replacing a template of the same name. Inserting a template turns it into rows at a
 * chosen station and offset and goes through the same preview. The two template dialogs are
 * created once and reused.
 */
#include "RegisterMapCommands.h"

#include "CellText.h"
#include "ControlNames.h"
#include "LastUsed.h"
#include "MapPreviewDialog.h"
#include "ModalUi.h"
#include "TemplateDialogs.h"
#include "VariablePage.h"
#include "VariableTemplate.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

using controlnames::named;

RegisterMapCommands::RegisterMapCommands(QMenu *menu, QAction *before, ProjectDocument &document, VariablePage *page)
    : QObject(page), m_document(document), m_page(page)
{
    // Each item holds an object name, an untranslated caption (translated with tr when the action
    // is made) and the member it runs.
    const struct {
        const char *name, *caption;
        void (RegisterMapCommands::*command)();
    } items[] = {
        {"NImportMap", QT_TR_NOOP("导入寄存器表…"), &RegisterMapCommands::chooseMapFile},
        {"NSaveTemplate", QT_TR_NOOP("保存为模板…"), &RegisterMapCommands::saveTemplate},
        {"NInsertTemplate", QT_TR_NOOP("插入模板…"), &RegisterMapCommands::insertTemplate},
    };
    for (const auto &item : items) {
        auto *action = named(new QAction(tr(item.caption), menu), item.name);
        // Each action goes in before the same action, so the three appear in the order of this
        // table.
        menu->insertAction(before, action);
        connect(action, &QAction::triggered, this, item.command);
    }
    m_saveDialog = new TemplateSaveDialog(page);
    m_insertDialog = new TemplateInsertDialog(page);
}

void RegisterMapCommands::chooseMapFile()
{
    const QString path = ModalUi::openFileName(m_page, tr("导入寄存器表"),
                                               LastUsed::existingFolder({LastUsed::folder(LastUsed::Dialog::Sheet)}),
                                               tr("寄存器表 (*.tsv *.txt *.csv *.yaml *.yml *.json);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    // The folder is remembered only when a file was chosen; cancelling leaves it as it was.
    LastUsed::setFolderOf(LastUsed::Dialog::Sheet, path);
    importMap(path);
}

std::optional<registermap::MapRead> RegisterMapCommands::readMap(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ModalUi::showMessage(m_page, tr("无法打开文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const QString fileName = QFileInfo(path).fileName();
    const QString suffix = QFileInfo(path).suffix().toLower();
    registermap::MapRead read;
    // The suffix is lowercased first, so "MAP.YML" is also read as Home Assistant YAML.
    if (suffix == QLatin1String("yaml") || suffix == QLatin1String("yml")) {
        read = registermap::readHomeAssistant(bytes, {});
    } else if (suffix == QLatin1String("json")) {
        const variabletemplate::Read t = variabletemplate::fromJson(bytes);
        // A template file is read as the rows that inserting it with no station and offset 0 would
        // give.
        if (t.read)
            read = variabletemplate::rowsOf(*t.read, std::nullopt, 0);
        else
            read.refusal = t.problem;
    } else {
        // The first read uses no options; only a file whose name gives no area is read a second
        // time with the user's answer.
        read = registermap::readTabSeparated(bytes, fileName, {});
        if (read.needsArea) {
            // The name gives no area: the user says what the addresses are.
            const int choice = ModalUi::choose(
                m_page, tr("“%1”的文件名没有给出寄存器区。它的地址是哪个区的偏移，还是从1开始的编号？").arg(fileName),
                {tr("4X 保持寄存器的偏移"), tr("3X 输入寄存器的偏移"), tr("0X 线圈的偏移"), tr("1X 离散输入的偏移"),
                 tr("从1开始的编号（如 40001）")});
            // A negative choice means the question was cancelled, and nothing is imported.
            if (choice < 0)
                return std::nullopt;
            // The first four choices map to areas in this order. The fifth, one-based numbers,
            // sets no area, so each number must carry its own area (as 40001 does).
            const RegisterTypeCode areas[] = {Reg4X, Reg3X, Reg0X, Reg1X};
            registermap::Options options;
            options.addresses = choice < 4 ? registermap::Addresses::Offset : registermap::Addresses::OneBased;
            if (choice < 4)
                options.area = areas[choice];
            read = registermap::readTabSeparated(bytes, fileName, options);
        }
    }
    // Any of the three readers can refuse; each refusal is shown with the file name.
    if (!read.refusal.isEmpty()) {
        ModalUi::showMessage(m_page, tr("“%1”不是可导入的寄存器表：%2").arg(fileName, read.refusal));
        return std::nullopt;
    }
    return read;
}

void RegisterMapCommands::importMap(const QString &path)
{
    const std::optional<registermap::MapRead> read = readMap(path);
    if (read)
        preview(*read, tr("导入寄存器表 - %1").arg(QFileInfo(path).fileName()));
}

void RegisterMapCommands::preview(const registermap::MapRead &read, const QString &title)
{
    // With no usable rows, each skipped line is listed by line number, quoted name and reason, and
    // the table is left untouched.
    if (read.rows.isEmpty()) {
        QStringList lines;
        for (const registermap::Skipped &s : read.skipped)
            lines << tr("第 %1 行“%2”：%3").arg(s.line).arg(celltext::quoted(s.name), s.reason);
        ModalUi::showProblems(m_page, tr("没有网关能读的行，一个变量也没有添加："), lines);
        return;
    }
    MapPreviewDialog dialog(read, m_document.table(), title, m_page);
    const std::optional<registermap::Placement> placed = dialog.ask();
    if (!placed)
        return;
    // One change of the document: one step of the unsaved-changes flag; the page redraws the list.
    m_document.changeTable([&](VariableTable &table) {
        registermap::appendPlaced(*placed, table);
        // The lambda reports whether the placement held any entries.
        return !placed->entries.isEmpty();
    });
}

void RegisterMapCommands::saveTemplate()
{
    const VariableTable &table = m_document.table();
    QList<int> rows = m_page->selectedRows();
    // With no rows selected, the template is made from the whole table.
    if (rows.isEmpty())
        for (int i = 0; i < table.Count; ++i)
            rows << i;
    if (rows.isEmpty()) {
        ModalUi::showMessage(m_page, tr("变量表中没有变量，没有可保存为模板的行。"));
        return;
    }
    QList<TVariableRecord> entries;
    for (const int row : rows)
        entries << table.Entries[size_t(row)];
    const std::optional<variabletemplate::Template> t = m_saveDialog->ask(entries);
    if (!t)
        return;
    // Whether the template already exists is passed to save as well as used for the question.
    const bool exists = QFileInfo::exists(variabletemplate::pathOf(t->name));
    if (exists &&
        ModalUi::ask(m_page, tr("保存为模板"), tr("已有模板“%1”，要替换它吗？").arg(t->name)) != ModalUi::Button::Yes)
        return;
    if (const QString failed = variabletemplate::save(*t, exists); !failed.isEmpty()) {
        ModalUi::showMessage(m_page, failed);
        return;
    }
    ModalUi::showMessage(m_page, tr("已把 %1 个变量保存为模板“%2”。").arg(entries.size()).arg(t->name));
}

void RegisterMapCommands::insertTemplate()
{
    QList<variabletemplate::Template> templates;
    // Template files that could not be read are left out of the choice.
    for (const variabletemplate::Listed &l : variabletemplate::list())
        if (l.content.read)
            templates << *l.content.read;
    if (templates.isEmpty()) {
        ModalUi::showMessage(m_page, tr("还没有模板：选中变量后用“保存为模板…”保存一个。"));
        return;
    }
    const std::optional<TemplateInsertDialog::Choice> choice = m_insertDialog->ask(templates);
    if (!choice)
        return;
    preview(variabletemplate::rowsOf(choice->chosen, choice->station, choice->offset),
            tr("插入模板 - %1").arg(choice->chosen.name));
}
