// The project document: every change marks the project modified and is announced; opening and saving
// leave it unmodified; a refused file or a failed save changes nothing.
#include "DocumentFixture.h"
#include "TestEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What the document announced, in order.
struct Heard {
    explicit Heard(ProjectDocument &d)
    {
        QObject::connect(&d, &ProjectDocument::changed, [this] { said << "changed"; });
        QObject::connect(&d, &ProjectDocument::tableChanged, [this] { said << "table"; });
        QObject::connect(&d, &ProjectDocument::replaced, [this] { said << "replaced"; });
        QObject::connect(&d, &ProjectDocument::pathChanged, [this](const QString &) { said << "path"; });
        QObject::connect(&d, &ProjectDocument::modifiedChanged,
                         [this](bool m) { said << (m ? "modified" : "unmodified"); });
    }
    QStringList said;
};

TEST(ProjectDocument, AChangeMarksTheProjectModifiedAndIsAnnouncedOnlyWhenItAltersSomething)
{
    ProjectDocument d;
    Heard heard(d);
    EXPECT_FALSE(d.changeTable([](VariableTable &) { return false; }));
    TProjectSettings same = d.settings();
    d.setSettings(same);
    EXPECT_FALSE(d.isModified());
    EXPECT_TRUE(heard.said.isEmpty()) << heard.said.join(' ').toStdString();

    editTable(d, [](VariableTable &t) { append(t, {.name = "a"}); });
    EXPECT_TRUE(d.isModified());
    EXPECT_EQ(d.table().Count, 1);
    EXPECT_EQ(heard.said, (QStringList{"modified", "table", "changed"}));

    heard.said.clear();
    TProjectSettings other = d.settings();
    other.UploadPeriod = 77;
    d.setSettings(other);
    EXPECT_EQ(d.settings().UploadPeriod, 77);
    EXPECT_EQ(heard.said, QStringList{"changed"}) << "already modified";

    // New names another file and keeps both the content and the flag.
    heard.said.clear();
    d.setPath(QStringLiteral("/x/new.cloudv2"));
    EXPECT_TRUE(d.isModified());
    EXPECT_EQ(heard.said, QStringList{"path"});
}

TEST(ProjectDocument, SavingAndOpeningLeaveItUnmodifiedAndARefusedFileChangesNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.cloudv2"));
    ProjectDocument d;
    editTable(d, [](VariableTable &t) { append(t, {.name = "kept"}); });
    ASSERT_TRUE(d.save(file).ok());
    EXPECT_FALSE(d.isModified());
    EXPECT_EQ(d.path(), file);

    // A save that fails keeps the flag and the path.
    editTable(d, [](VariableTable &t) { append(t, {.name = "more"}); });
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.cloudv2")));
    EXPECT_FALSE(d.save(dir.filePath(QStringLiteral("folder.cloudv2"))).ok());
    EXPECT_TRUE(d.isModified());
    EXPECT_EQ(d.path(), file);

    // A damaged file is refused whole.
    const QString damaged = dir.filePath(QStringLiteral("damaged.cloudv2"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    Heard heard(d);
    EXPECT_FALSE(d.open(damaged).ok());
    EXPECT_TRUE(heard.said.isEmpty());
    EXPECT_EQ(d.table().Count, 2);
    EXPECT_TRUE(d.isModified());
    EXPECT_EQ(d.path(), file);

    ASSERT_TRUE(d.open(file).ok());
    EXPECT_FALSE(d.isModified());
    EXPECT_EQ(d.table().Count, 1);
    EXPECT_EQ(heard.said, (QStringList{"unmodified", "replaced", "table"}));
}

} // namespace
