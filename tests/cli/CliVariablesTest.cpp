// cloudcfg-cli export-variables and import-variables: the round trip through both file kinds, and every
// refusal leaving the project file as it was.
#include "RunCli.h"

#include "Gbk.h"
#include "ProjectFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Any open failure gives empty bytes, so a missing file compares as empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written. WriteOnly replaces any earlier
// contents.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A TCP project with five entries the dialogs would accept.
class CliVariables : public ::testing::Test {
protected:
    // Writes the five-entry project once per test and keeps its bytes, so each test can compare
    // the file after a CLI run.
    void SetUp() override
    {
        settings.SerialWord = 0x2419;
        settings.UploadPeriod = 60;
        settings.ReplyWait = 300;
        settings.CommandInterval = 600;
        settings.CloudProtocol = ProtocolTcp;
        settings.TcpBlock.Addr.setText("10.0.0.1");
        settings.TcpBlock.Port.setText("502");
        const struct {
            unsigned reg, type, station, decimals, order;
            quint16 address;
            const char *name, *unit, *period;
            quint8 store;
        } specs[] = {
            {Reg0X, DataBit, 1, 0, 1, 0, "Run", "", "5", 0},
            {Reg1X, DataBit, 2, 0, 0, 17, "Alarm", "", "", 1},
            {Reg3X, DataFloat, 3, 2, 1, 100, "Temp", "℃", "10", 1},
            {Reg4X, DataInt32, 255, 0, 0, 65535, "Count", "个", "", 0},
            {Reg4X, DataUInt16, 9, 1, 1, 7, "Flow", "米/秒", "1", 1},
        };
        for (const auto &s : specs) {
            // Count moves past the slot as it is taken: after the five specs, Count is 5 and
            // entries 0 to 4 are filled.
            TVariableRecord &e = table.Entries[table.Count++];
            e.setRegisterType(s.reg);
            e.setDataType(s.type);
            e.setStationAddress(s.station);
            e.setDecimalPlaces(s.decimals);
            e.setWordOrder(s.order);
            e.setRegisterAddress(s.address);
            e.VarName.setText(s.name);
            // Only the unit is encoded to GBK. Names and periods are plain ASCII.
            e.VarUnit.setText(gbk::encode(u(s.unit)));
            e.Period.setText(s.period);
            e.StoreMode = s.store;
            // Odd addresses (17, 65535 and 7) give ReadWrite 1; even ones (0 and 100) give 0.
            e.ReadWrite = quint8(s.address % 2);
        }
        project = dir.filePath(u("project.cloudv2"));
        ASSERT_TRUE(projectfile::writeFile(project, settings, table).ok());
        original = fileBytes(project);
    }

    // The project file after a refused import: exactly as before.
    void expectUntouched() { EXPECT_EQ(fileBytes(project), original); }

    QTemporaryDir dir;
    TProjectSettings settings;
    VariableTable table;
    QString project;
    QByteArray original;
};

// Each sheet kind is exported from the fixture project and imported into a copy that starts with a
// different table and the same settings. The copy then has to match the original file byte for
// byte.
TEST_F(CliVariables, ExportThenImportGivesTheSameFile)
{
    for (const char *name : {"vars.xlsx", "vars.csv"}) {
        const QString sheet = dir.filePath(u(name));
        const CliRun exported = runCli({u("export-variables"), project, sheet});
        ASSERT_EQ(exported.exitCode, 0) << exported;
        EXPECT_EQ(exported.errText(), u("已导出 5 个变量。\n"));
        const QString copy = dir.filePath(u("copy.cloudv2"));
        // The copy starts with another table; the import replaces it and leaves the settings alone.
        VariableTable other;
        other.Entries[0].VarName.setText("Old");
        other.Count = 1;
        ASSERT_TRUE(projectfile::writeFile(copy, settings, other).ok());
        const CliRun imported = runCli({u("import-variables"), copy, sheet});
        ASSERT_EQ(imported.exitCode, 0) << imported;
        EXPECT_EQ(imported.errText(), u("已导入 5 个变量，变量表共 5 个。\n"));
        EXPECT_EQ(fileBytes(copy), original) << name;
    }
}

TEST_F(CliVariables, AppendAddsAfterTheTable)
{
    const QString sheet = dir.filePath(u("new.csv"));
    ASSERT_TRUE(
        writeBytes(sheet, gbk::encode(u("变量名称\t站地址\t本地数据类型\t变量地址\t小数位数\t32位寄存器顺序\t变量单位\t"
                                        "读写类型\t启用安全配置\t存储方式\t采集周期\r\n"
                                        "New1\t4\t有符号16位整数\t4X (D)5\t0\tNULL\t\t只读\t不启用\t不存储\t\r\n"))));
    // The sheet is tab-separated GBK with one data row.
    const CliRun run = runCli({u("import-variables"), project, sheet, u("--append")});
    ASSERT_EQ(run.exitCode, 0) << run;
    VariableTable back;
    TProjectSettings readSettings;
    ASSERT_TRUE(projectfile::readFile(project, readSettings, back).ok());
    // The five existing entries stay in place and the new row comes sixth, with address 5 taken
    // from "4X (D)5".
    ASSERT_EQ(back.Count, 6);
    EXPECT_EQ(back.Entries[4].VarName.text(), QByteArray("Flow"));
    EXPECT_EQ(back.Entries[5].VarName.text(), QByteArray("New1"));
    EXPECT_EQ(back.Entries[5].RegisterAddress(), 5);
    // The leading 10 + sizeof(TTcpBlock) bytes of the file must not change when appending.
    EXPECT_EQ(fileBytes(project).left(10 + int(sizeof(TTcpBlock))), original.left(10 + int(sizeof(TTcpBlock))));
}

TEST_F(CliVariables, EveryProblemOnItsLineAndTheFileUntouched)
{
    const QString exported = dir.filePath(u("vars.csv"));
    // Importing the project's own export with --append gives five names that already exist. Sheet
    // rows 2 to 6 are reported, because row 1 holds the column names.
    ASSERT_EQ(runCli({u("export-variables"), project, exported}).exitCode, 0);
    // Appending the table to itself: every name is taken.
    const CliRun duplicates = runCli({u("import-variables"), project, exported, u("--append")});
    EXPECT_EQ(duplicates.exitCode, 2) << duplicates;
    QStringList lines;
    for (int row = 2; row <= 6; ++row)
        lines << u("第 %1 行，“变量名称”：变量名称已经存在，请修改！").arg(row);
    EXPECT_EQ(duplicates.errText(), lines.join(u("\n")) + u("\n"));
    expectUntouched();

    const QString bad = dir.filePath(u("bad.csv"));
    ASSERT_TRUE(writeBytes(bad, u("站地址,本地数据类型,变量地址,小数位数,32位寄存器顺序,变量名称,变量单位,读写类型,"
                                  "启用安全配置,存储方式,采集周期\n"
                                  "0,位变量,0X(M)1,0,NULL,A,,只读,不启用,不存储,\n"
                                  "\n"
                                  "1,位变量,\"4X(D)70000\",0,NULL,\"A\",,只读,不启用,不存储,\n")
                                    .toUtf8()));
    const CliRun refused = runCli({u("import-variables"), project, bad});
    EXPECT_EQ(refused.exitCode, 2) << refused;
    EXPECT_EQ(refused.errText(), u("第 2 行，“站地址”：站地址超过范围，请修改！\n"
                                   "第 4 行，“本地数据类型”：3X、4X 寄存器不能是位变量。\n"
                                   "第 4 行，“变量地址”：变量地址超过范围，请修改！\n"));
    expectUntouched();
}

// A broken .xlsx, a .txt sheet and a missing .csv must each exit with 2, name the sheet's path and
// leave the project file unchanged. An export into a folder that does not exist must also exit
// with 2.
TEST_F(CliVariables, UnreadableSheetsAreRefused)
{
    const QString damaged = dir.filePath(u("damaged.xlsx"));
    ASSERT_TRUE(writeBytes(damaged, QByteArray("PK\x03\x04 not really an archive")));
    const QString text = dir.filePath(u("vars.txt"));
    ASSERT_TRUE(writeBytes(text, "a,b\n"));
    for (const QString &sheet : {damaged, text, dir.filePath(u("missing.csv"))}) {
        const CliRun run = runCli({u("import-variables"), project, sheet});
        EXPECT_EQ(run.exitCode, 2) << run;
        EXPECT_TRUE(run.errText().contains(sheet)) << run;
        expectUntouched();
    }
    const CliRun badExport = runCli({u("export-variables"), project, dir.filePath(u("no/such/dir/vars.xlsx"))});
    EXPECT_EQ(badExport.exitCode, 2) << badExport;
    EXPECT_TRUE(badExport.errText().startsWith(u("变量表导出失败："))) << badExport;
}

} // namespace
