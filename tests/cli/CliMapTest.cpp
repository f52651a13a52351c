// cloudcfg-cli map and template: published register maps and own templates added to a project file.
#include "RunCli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QString mapFile(const char *name)
{
    // Names are paths under the register-maps data folder, e.g. "meltem/meltem_default.tsv".
    return dataFile("register-maps/") + u(name);
}

class CliMapTest : public ::testing::Test {
protected:
    // Each test gets a new project, made by the tool's own new command in a fresh temporary
    // folder; ASSERT in SetUp stops the test if that fails.
    void SetUp() override
    {
        project = dir.filePath(QStringLiteral("site.cloudv2"));
        ASSERT_EQ(runCli({QStringLiteral("new"), project}).exitCode, 0);
    }
    // If standard output is not valid JSON this gives an empty object, so a failure shows up as
    // missing keys.
    QJsonObject json(const CliRun &run) const { return QJsonDocument::fromJson(run.out).object(); }
    QJsonArray variables() const
    {
        // Reads back through show --json, so the checks see what was really written to the project
        // file rather than what map reported.
        return QJsonDocument::fromJson(runCli({QStringLiteral("show"), project, QStringLiteral("--json")}).out)
            .object()
            .value(QStringLiteral("variables"))
            .toArray();
    }

    QTemporaryDir dir;
    QString project;
};

TEST_F(CliMapTest, AMapIsAddedWithEveryRowAsTheRulesGiveIt)
{
    const CliRun run = runCli(
        {QStringLiteral("map"), mapFile("eastron-sdm630/input-registers.tsv"), project, QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run;
    const QJsonObject result = json(run);
    const QJsonArray added = result.value(QStringLiteral("added")).toArray();
    ASSERT_EQ(added.size(), 85);
    // The first row is compared as a whole object, so an extra or missing field also fails.
    EXPECT_EQ(added.at(0).toObject(), (QJsonObject{{"row", 1},
                                                   {"VarName", "L1NSpannun"},
                                                   {"address", "3X(D)0"},
                                                   {"type", u("10进制浮点数")},
                                                   {"decimals", 2},
                                                   {"order", u("高位前低位后")}}));
    EXPECT_EQ(added.at(84).toObject().value(QStringLiteral("address")).toString(), u("3X(D)380"));
    const QJsonObject renamed = result.value(QStringLiteral("renamed")).toArray().at(0).toObject();
    // A rename entry gives the map file's line, the name written there and the VarName it was
    // stored under.
    EXPECT_EQ(renamed, (QJsonObject{{"line", 5}, {"name", "L1-N_Spannung"}, {"VarName", "L1NSpannun"}}));
    EXPECT_TRUE(result.value(QStringLiteral("skipped")).toArray().isEmpty());
    EXPECT_TRUE(result.contains(QStringLiteral("problems")));
    // Written to the project, every station the map's.
    const QJsonArray stored = variables();
    ASSERT_EQ(stored.size(), 85);
    EXPECT_EQ(stored.at(3).toObject().value(QStringLiteral("StationAddress")).toInt(), 1);
    EXPECT_EQ(stored.at(3).toObject().value(QStringLiteral("RegisterAddress")).toInt(), 6);
}

TEST_F(CliMapTest, WhatCannotBeAddedLeavesTheProjectAlone)
{
    const QByteArray before = testfiles::fileBytes(project);
    // Every case must leave the project's bytes unchanged: exit 2 for usage problems or an
    // unreadable map, 1 when nothing fits or nothing matches, and 0 for --dry-run, which reports
    // but does not write.
    const struct {
        QStringList args;
        int exit;
        const char *says; // a part of standard error
    } cases[] = {
        // No area in the file's name: auto does not guess.
        {{mapFile("meltem/meltem_default.tsv")}, 2, "--addresses"},
        {{mapFile("goodwe-tables/8-1 Work Mode.tsv")}, 2, "_address"},
        {{dir.filePath(QStringLiteral("missing.tsv"))}, 2, "missing.tsv"},
        // 172 readable rows do not fit 128.
        {{mapFile("phoenix-eem/input-registers.tsv")}, 1, "172"},
        {{mapFile("lambda-wp/holding-registers.tsv"), QStringLiteral("--only"), QStringLiteral("^nothing$")}, 1, ""},
        {{mapFile("lambda-wp/holding-registers.tsv"), QStringLiteral("--dry-run")}, 0, "--dry-run"},
        {{mapFile("lambda-wp/holding-registers.tsv"), QStringLiteral("--addresses"), QStringLiteral("both")},
         2,
         "--addresses"},
        {{mapFile("lambda-wp/holding-registers.tsv"), QStringLiteral("--area"), QStringLiteral("2X")}, 2, "--area"},
        {{mapFile("lambda-wp/holding-registers.tsv"), QStringLiteral("--only"), QStringLiteral("(")}, 2, "--only"},
    };
    for (const auto &c : cases) {
        QStringList args{QStringLiteral("map")};
        // The map file always comes first and the project second, followed by the case's options.
        args << c.args.at(0) << project << c.args.mid(1);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exit) << run;
        // An empty says always matches, so the "^nothing$" case checks only its exit status and
        // the unchanged file.
        EXPECT_TRUE(run.errText().contains(u(c.says))) << run;
        EXPECT_EQ(testfiles::fileBytes(project), before) << run;
    }
}

TEST_F(CliMapTest, AreaAndAddressesTakeAMapWhoseNameSaysNothing)
{
    const CliRun run =
        runCli({QStringLiteral("map"), mapFile("meltem/meltem_default.tsv"), project, QStringLiteral("--addresses"),
                QStringLiteral("offset"), QStringLiteral("--area"), QStringLiteral("4X"), QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run;
    const QJsonObject result = json(run);
    const QJsonArray added = result.value(QStringLiteral("added")).toArray();
    ASSERT_EQ(added.size(), 7);
    EXPECT_EQ(added.at(0).toObject().value(QStringLiteral("address")).toString(), u("4X(D)41000"));
    EXPECT_EQ(added.at(0).toObject().value(QStringLiteral("order")).toString(), u("低位前高位后"));
    const QJsonArray skipped = result.value(QStringLiteral("skipped")).toArray();
    ASSERT_EQ(skipped.size(), 12);
    EXPECT_EQ(skipped.at(0).toObject().value(QStringLiteral("line")).toInt(), 6);
    EXPECT_EQ(skipped.at(0).toObject().value(QStringLiteral("name")).toString(), u("Error message"));
    EXPECT_FALSE(skipped.at(0).toObject().value(QStringLiteral("reason")).toString().isEmpty());
    // With --addresses offset and --area 4X, the seven usable rows are added and twelve are
    // reported as skipped with a line, a name and a reason; the station comes from the map, here
    // 2.
    EXPECT_EQ(variables().at(0).toObject().value(QStringLiteral("StationAddress")).toInt(), 2);
}

TEST_F(CliMapTest, OnlyChoosesRowsOfALongMap)
{
    // Only the rows matching the regular expression "^U L" are added, twelve in all, and where
    // names repeat the stored VarName is made unique, e.g. the seventh is "UL1L22".
    const CliRun run = runCli({QStringLiteral("map"), mapFile("phoenix-eem/input-registers.tsv"), project,
                               QStringLiteral("--only"), QStringLiteral("^U L")});
    ASSERT_EQ(run.exitCode, 0) << run;
    // U L1-N ... at 4096 (floats) and again as 32-bit integers at 50514: twelve rows, names kept unique.
    const QJsonArray stored = variables();
    ASSERT_EQ(stored.size(), 12);
    EXPECT_EQ(stored.at(0).toObject().value(QStringLiteral("VarName")).toString(), u("UL1N"));
    EXPECT_EQ(stored.at(6).toObject().value(QStringLiteral("VarName")).toString(), u("UL1L22"));
}

TEST_F(CliMapTest, AHomeAssistantFileIsReadByItsSuffix)
{
    const QString yaml = dir.filePath(QStringLiteral("configuration.yaml"));
    // The .yaml suffix selects the Home Assistant reader: input_type input becomes area 3X, slave
    // 9 becomes station 9, and scale 0.1 becomes one decimal place.
    testfiles::putFile(yaml, "modbus:\n  - name: hub\n    sensors:\n      - name: Temp\n        slave: 9\n"
                             "        address: 7\n        input_type: input\n        scale: 0.1\n");
    const CliRun run = runCli({QStringLiteral("map"), yaml, project, QStringLiteral("--json")});
    ASSERT_EQ(run.exitCode, 0) << run;
    EXPECT_EQ(json(run).value(QStringLiteral("added")).toArray().at(0).toObject().value(QStringLiteral("address")),
              QJsonValue(u("3X(D)7")));
    EXPECT_EQ(variables().at(0).toObject().value(QStringLiteral("StationAddress")).toInt(), 9);
    EXPECT_EQ(variables().at(0).toObject().value(QStringLiteral("DecimalPlaces")).toInt(), 1);
}

TEST_F(CliMapTest, ATemplateIsSavedListedAndInsertedAtAnotherStation)
{
    ASSERT_EQ(runCli({QStringLiteral("map"), mapFile("eastron-sdm630/input-registers.tsv"), project}).exitCode, 0);
    // The template takes rows 1 to 3 and 5 of the mapped project, which is four variables, as list
    // confirms.
    const CliRun saved = runCli({QStringLiteral("template"), QStringLiteral("save"), project, QStringLiteral("SDM 630"),
                                 QStringLiteral("--rows"), QStringLiteral("1-3,5"), QStringLiteral("--model"),
                                 QStringLiteral("SDM630"), QStringLiteral("--note"), u("三相电表")});
    ASSERT_EQ(saved.exitCode, 0) << saved;
    // A second save of the same name is refused unless --force.
    EXPECT_EQ(runCli({QStringLiteral("template"), QStringLiteral("save"), project, QStringLiteral("SDM 630")}).exitCode,
              2);

    // list takes no project argument, so templates are kept apart from any project file.
    const CliRun listed = runCli({QStringLiteral("template"), QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(listed.exitCode, 0) << listed;
    const QJsonObject first = json(listed).value(QStringLiteral("templates")).toArray().at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), u("SDM 630"));
    EXPECT_EQ(first.value(QStringLiteral("plcModel")).toString(), u("SDM630"));
    EXPECT_EQ(first.value(QStringLiteral("variables")).toInt(), 4);
    EXPECT_EQ(first.value(QStringLiteral("note")).toString(), u("三相电表"));

    const QString other = dir.filePath(QStringLiteral("other.cloudv2"));
    ASSERT_EQ(runCli({QStringLiteral("new"), other}).exitCode, 0);
    // Inserting at offset 100 shifts each address: row 4 sits at 6 and its float takes two
    // registers, so row 5 is at 8 and becomes 3X(D)108, and every row is moved to station 5.
    const CliRun inserted = runCli({QStringLiteral("template"), QStringLiteral("insert"), QStringLiteral("SDM 630"),
                                    other, QStringLiteral("--station"), QStringLiteral("5"), QStringLiteral("--offset"),
                                    QStringLiteral("100"), QStringLiteral("--json")});
    ASSERT_EQ(inserted.exitCode, 0) << inserted;
    const QJsonArray added = json(inserted).value(QStringLiteral("added")).toArray();
    ASSERT_EQ(added.size(), 4);
    EXPECT_EQ(added.at(3).toObject().value(QStringLiteral("address")).toString(), u("3X(D)108"));
    EXPECT_EQ(added.at(3).toObject().value(QStringLiteral("VarName")).toString(), u("L2Strom"));
    const QJsonArray stored =
        QJsonDocument::fromJson(runCli({QStringLiteral("show"), other, QStringLiteral("--json")}).out)
            .object()
            .value(QStringLiteral("variables"))
            .toArray();
    ASSERT_EQ(stored.size(), 4);
    for (const QJsonValue &v : stored)
        EXPECT_EQ(v.toObject().value(QStringLiteral("StationAddress")).toInt(), 5);
    EXPECT_EQ(stored.at(0).toObject().value(QStringLiteral("DecimalPlaces")).toInt(), 2);

    // Inserting a template name that was never saved is refused with exit status 2.
    EXPECT_EQ(runCli({QStringLiteral("template"), QStringLiteral("insert"), QStringLiteral("none"), other}).exitCode,
              2);
}

} // namespace
