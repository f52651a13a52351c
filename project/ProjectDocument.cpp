#include "ProjectDocument.h"

#include "SettingsFields.h"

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
    // Compared as the file stores them: a difference there is a difference Save would write.
    if (projectfile::toBytes(settings, {}) == projectfile::toBytes(m_state.Settings, {}))
        return;
    m_state.Settings = settings;
    setModified(true);
    emit changed();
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
    const projectfile::Result r = projectfile::readFile(path, opened->Settings, opened->Table);
    if (!r.ok())
        return r;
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
