#include "ProjectDocument.h"

#include "OpenedSettings.h"
#include "SettingsFields.h"

#include <cstring>

#include <memory>

ProjectDocument::ProjectDocument(QObject *parent) : QObject(parent)
{
    m_state.Settings = initialSettings(); // as a new window shows them, so showing them is no change
}

bool ProjectDocument::changeTable(const std::function<bool(VariableTable &)> &change)
{
    if (!change(m_state.Table))
        return false;
    setModified(true);
    emit tableChanged();
    emit changed();
    return true;
}

void ProjectDocument::setSettings(const TProjectSettings &settings)
{
    if (std::memcmp(&settings, &m_state.Settings, sizeof settings) == 0)
        return;
    // Only a difference Save would write marks the project modified; the blocks of the protocols not selected
    // are kept all the same, so the panels of those protocols find their texts again.
    const bool written = projectfile::toBytes(settings, {}) != projectfile::toBytes(m_state.Settings, {});
    m_state.Settings = settings;
    if (written)
        setModified(true);
    emit settingsChanged();
    emit changed();
}

bool ProjectDocument::setSetting(const SettingsField &field, const QString &text)
{
    TProjectSettings settings = m_state.Settings;
    if (!setSettingText(settings, field, text))
        return false;
    setSettings(settings);
    return true;
}

quint16 ProjectDocument::setNumber(const SettingsField &field, qint64 value)
{
    const quint16 stored = boundedNumber(field, value);
    setSetting(field, QString::number(stored));
    return stored;
}

void ProjectDocument::setPath(const QString &path)
{
    if (path == m_state.ProjectPath)
        return;
    m_state.ProjectPath = path;
    emit pathChanged(path);
}

projectfile::Result ProjectDocument::open(const QString &path)
{
    // Read aside first: a refused file leaves this project as it was.
    auto opened = std::make_unique<ProjectState>();
    TProjectSettings stored = m_state.Settings;
    const projectfile::Result r = projectfile::readFile(path, stored, opened->Table);
    if (!r.ok())
        return r;
    opened->Settings = openedSettings(stored, m_state.Settings);
    opened->ProjectPath = path;
    load(*opened);
    return r;
}

void ProjectDocument::load(const ProjectState &state)
{
    m_state.Settings = state.Settings;
    m_state.Table = state.Table;
    setPath(state.ProjectPath);
    setModified(false);
    emit replaced();
    emit settingsChanged();
    emit tableChanged();
}

projectfile::Result ProjectDocument::save(const QString &path)
{
    const projectfile::Result r = projectfile::writeFile(path, m_state.Settings, m_state.Table);
    if (!r.ok())
        return r;
    setPath(path);
    setModified(false);
    return r;
}

void ProjectDocument::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}
