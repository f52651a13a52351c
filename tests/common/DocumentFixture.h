#pragma once
// A test's project set up in place: the document takes a changed copy of itself as a project of its own,
// unmodified, as if it had been opened so. Changes a test makes as the user would go through the document's
// own changeTable() and setSettings() instead.
#include "ProjectDocument.h"

#include <memory>

template <typename Change> void setUpProject(ProjectDocument &document, Change change)
{
    auto state = std::make_unique<ProjectState>(document.state());
    change(*state);
    document.load(*state);
}

template <typename Change> void setUpTable(ProjectDocument &document, Change change)
{
    setUpProject(document, [&](ProjectState &s) { change(s.Table); });
}

// A change of the table as the user's commands make it: the project becomes modified, the pages hear of it.
template <typename Change> void editTable(ProjectDocument &document, Change change)
{
    document.changeTable([&](VariableTable &table) {
        change(table);
        return true;
    });
}
