#pragma once
// The project being worked on: its variable table, its settings, the file it belongs to and whether it
// differs from that file. Every change goes through here, so the unsaved-changes flag cannot be forgotten:
// the table changes only through changeTable(), the settings only through setSettings(), and each change
// that alters something marks the project modified and says so with changed(). Opening and saving go through
// here too; they leave the project unmodified. Widget-free: the window, its pages and the tests share it.
#include "Model.h"
#include "ProjectFile.h"

#include <QObject>

#include <functional>

struct SettingsField;

class ProjectDocument : public QObject {
    Q_OBJECT
public:
    // A new project: no variables, the settings a new window starts with (initialSettings()), no file.
    explicit ProjectDocument(QObject *parent = nullptr);

    const VariableTable &table() const { return m_state.Table; }
    const TProjectSettings &settings() const { return m_state.Settings; }
    // The project file's path; empty until a file has been chosen.
    const QString &path() const { return m_state.ProjectPath; }
    const ProjectState &state() const { return m_state; }
    bool isModified() const { return m_modified; }

    // Applies change to the table. change returns whether it altered the table; when it did, the project is
    // modified and tableChanged() and changed() are emitted. Returns what change returned.
    bool changeTable(const std::function<bool(VariableTable &)> &change);
    // Takes settings as the project's settings. When they differ from the current ones settingsChanged() and
    // changed() are emitted, and when they differ as the file stores them the project is modified.
    void setSettings(const TProjectSettings &settings);
    // Stores text into one field of the settings (setSettingText), as above; false, and nothing changed, when
    // the field refuses it.
    bool setSetting(const SettingsField &field, const QString &text);
    // Stores a number brought into the field's range (boundedNumber), as above; returns what is stored.
    quint16 setNumber(const SettingsField &field, qint64 value);
    // Gives the project another file to belong to (New): the content and the modified flag stay.
    void setPath(const QString &path);

    // Reads the project file at path. On success it is this project, unmodified, belonging to path, and
    // replaced() and tableChanged() are emitted; on failure nothing changes and the result says why. The
    // settings are the file's as opening shows them (openedSettings): the blocks the file does not hold keep
    // what they held, and the numbers are those the controls can show.
    projectfile::Result open(const QString &path);
    // Takes state as the whole project, unmodified, as open() does with a file's content (a project made
    // elsewhere: a template, a test's fixture). Emits replaced() and tableChanged().
    void load(const ProjectState &state);
    // Writes the project to path. On success the project belongs to path and is unmodified; on failure the
    // previous file is intact, nothing here changes and the result says why.
    projectfile::Result save(const QString &path);

signals:
    // The table or the settings changed.
    void changed();
    // The settings changed (an edit, or another project opened).
    void settingsChanged();
    // The table changed (a change, or another project opened).
    void tableChanged();
    // Another project was opened: table, settings and path are new.
    void replaced();
    void pathChanged(const QString &path);
    void modifiedChanged(bool modified);

private:
    void setModified(bool modified);

    ProjectState m_state;
    bool m_modified = false;
};
