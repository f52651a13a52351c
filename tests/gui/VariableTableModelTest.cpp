// The variable list's model without a view: its rows follow the project document with the fewest model
// signals (rows kept keep what was read of them), a reading shows in the value column with its tooltip and
// colour, and the table check's marks are roles of the rows they concern.
#include "VariableTableModel.h"
#include "DocumentFixture.h"
#include "TestEntries.h"
#include "Utf8.h"
#include "VariableRules.h"

#include <QAbstractItemModelTester>
#include <QBrush>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>

#include <functional>
#include <utility>

namespace {

// Short names for the two columns the tests read most.
constexpr int Name = VariableTableModel::NameColumn;
constexpr int Value = VariableTableModel::ValueColumn;

// What the model told its views, one line a signal, while the log lives.
struct SignalLog {
    explicit SignalLog(QAbstractItemModel &model)
    {
        // Each connection has context as its receiver, so it is dropped when the log is destroyed.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context,
                         [this](const QModelIndex &, int first, int last) {
                             lines << QStringLiteral("inserted %1-%2").arg(first).arg(last);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context,
                         [this](const QModelIndex &, int first, int last) {
                             lines << QStringLiteral("removed %1-%2").arg(first).arg(last);
                         });
        // Records the rows and columns of a change but not its roles.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &context,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             lines << QStringLiteral("changed %1-%2 columns %3-%4")
                                          .arg(from.row())
                                          .arg(to.row())
                                          .arg(from.column())
                                          .arg(to.column());
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context,
                         [this] { lines << QStringLiteral("reset"); });
    }
    // Hands back the lines so far and empties the log, so each check sees only the signals since
    // the last take.
    QStringList take() { return std::exchange(lines, {}); }

    QObject context; // the connections end with the log
    QStringList lines;
};

// A 16-bit register entry on 4X at the given address, with no unit.
TVariableRecord entryAt(const char *name, quint16 address)
{
    return plcEntry(name, "", Reg4X, address, DataInt16);
}

// raw and otherOrder are optional. Left empty, they add no line to the tooltip, as the "a bit"
// case shows.
ReadoutLine readoutOf(int row, const QString &value, const QString &raw = {}, const QString &otherOrder = {})
{
    ReadoutLine line;
    line.row = row;
    line.value = value;
    line.raw = raw;
    line.otherOrder = otherOrder;
    return line;
}

// A failed reading carries only its row and error text.
ReadoutLine failureOf(int row, const QString &error)
{
    ReadoutLine line;
    line.row = row;
    line.error = error;
    return line;
}

// The display texts of one column, top to bottom.
QStringList column(const VariableTableModel &model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

class VariableTableModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A, B, C and D sit on registers 0, 10, 20 and 30, so no two clash.
        setUpTable(document, [](VariableTable &table) {
            for (const auto &[name, address] : {std::pair{"A", 0}, {"B", 10}, {"C", 20}, {"D", 30}})
                table.Entries[table.Count++] = entryAt(name, quint16(address));
        });
        // The model is built after the table is filled, so it starts with four rows.
        model = std::make_unique<VariableTableModel>(document);
        // Fails the test at once when the model breaks the rules views rely on.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Every row shows what it read: "vA" for A, and so on.
    void readEveryRow()
    {
        // Row A reads "vA", and so on, so each value shows which row it was set on.
        for (int row = 0; row < model->rowCount(); ++row)
            model->setReading(row, readoutOf(row, QLatin1Char('v') + model->index(row, Name).data().toString()));
    }

    ProjectDocument document;
    std::unique_ptr<VariableTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

TEST_F(VariableTableModelTest, RowsFollowTheTablesChangesAndTheRowsKeptKeepTheirValues)
{
    // Moves the entries from row on up by one and writes entry into the gap. copy_backward is used
    // because the source and target ranges overlap with the target on the right.
    const auto insertAt = [](VariableTable &t, int row, const TVariableRecord &entry) {
        std::copy_backward(t.Entries.begin() + row, t.Entries.begin() + t.Count, t.Entries.begin() + t.Count + 1);
        t.Entries[size_t(row)] = entry;
        ++t.Count;
    };
    const struct {
        const char *what;
        std::function<void(VariableTable &)> change;
        QStringList signalsSent;
        QStringList names;
        QStringList values;
    } cases[] = {
        {"an entry appended",
         [](VariableTable &t) { t.Entries[t.Count++] = entryAt("E", 40); },
         {"inserted 4-4"},
         {"A", "B", "C", "D", "E"},
         {"vA", "vB", "vC", "vD", ""}},
        {"an entry inserted",
         [&](VariableTable &t) { insertAt(t, 1, entryAt("X", 50)); },
         {"inserted 1-1"},
         {"A", "X", "B", "C", "D"},
         {"vA", "", "vB", "vC", "vD"}},
        {"one entry edited: its value belonged to the old entry",
         [](VariableTable &t) { t.Entries[1] = entryAt("B2", 10); },
         {"changed 1-1 columns 0-11"},
         {"A", "B2", "C", "D"},
         {"vA", "", "vC", "vD"}},
        {"two entries apart deleted",
         [](VariableTable &t) {
             removeVariable(t, 3);
             removeVariable(t, 1);
         },
         {"removed 3-3", "removed 1-1"},
         {"A", "C"},
         {"vA", "vC"}},
        {"a run of entries deleted",
         [](VariableTable &t) {
             removeVariable(t, 2);
             removeVariable(t, 1);
         },
         {"removed 1-2"},
         {"A", "D"},
         {"vA", "vD"}},
        {"one entry replaced by two",
         [&](VariableTable &t) {
             t.Entries[2] = entryAt("Y", 60);
             insertAt(t, 3, entryAt("Z", 70));
         },
         {"removed 2-2", "inserted 2-3"},
         {"A", "B", "Y", "Z", "D"},
         {"vA", "vB", "", "", "vD"}},
        {"another table in its place",
         [](VariableTable &t) {
             t.Entries[0] = entryAt("P", 2);
             t.Entries[1] = entryAt("Q", 4);
             t.Count = 2;
         },
         {"reset"},
         {"P", "Q"},
         {"", ""}},
        {"a change that changed nothing", [](VariableTable &) {}, {}, {"A", "B", "C", "D"}, {"vA", "vB", "vC", "vD"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // setUpTable resets the model and clears its readings, so each case starts from A to D
        // freshly read by readEveryRow.
        setUpTable(document, [](VariableTable &table) {
            table.Count = 0;
            for (const auto &[name, address] : {std::pair{"A", 0}, {"B", 10}, {"C", 20}, {"D", 30}})
                table.Entries[table.Count++] = entryAt(name, quint16(address));
        });
        readEveryRow();
        // The log starts after the readings, so it records only the edit's signals.
        SignalLog log(*model);
        editTable(document, c.change);
        EXPECT_EQ(log.take(), c.signalsSent);
        EXPECT_EQ(column(*model, Name), c.names);
        EXPECT_EQ(column(*model, Value), c.values);
    }
}

TEST_F(VariableTableModelTest, AnotherProjectResetsTheRowsAndForgetsWhatWasRead)
{
    readEveryRow();
    SignalLog log(*model);
    // The same table again: still another project, whose PLC was not read.
    setUpTable(document, [](VariableTable &) {});
    EXPECT_EQ(log.take(), QStringList{"reset"});
    EXPECT_EQ(column(*model, Name), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(column(*model, Value), (QStringList{"", "", "", ""}));

    readEveryRow();
    log.take();
    // Clears the values but keeps the rows.
    model->clearReadings();
    EXPECT_EQ(column(*model, Value), (QStringList{"", "", "", ""}));
    EXPECT_EQ(log.take().size(), 4) << "each value cell redrawn";
}

TEST_F(VariableTableModelTest, AReadingShowsInTheValueColumnWithItsWordsAndAFailureInRed)
{
    using State = VariableTableModel::ReadingState;
    // Each case lists the tooltip's lines: the value, then the raw text, then the other word
    // order, joined with "\n".
    const struct {
        const char *what;
        ReadoutLine line;
        QString text;
        QStringList tip;
        State state;
    } cases[] = {
        {"a 32-bit value",
         readoutOf(1, u("123.46 C"), QStringLiteral("42F6 E979"), u("-7.5e+24 C")),
         u("123.46 C"),
         {u("123.46 C"), u("原始值：42F6 E979"), u("另一字序：-7.5e+24 C")},
         State::Fresh},
        {"a bit", readoutOf(1, u("1"), u("1")), u("1"), {u("1"), u("原始值：1")}, State::Fresh},
        {"a failure",
         failureOf(1, u("异常码02：非法数据地址")),
         u("异常码02：非法数据地址"),
         {u("异常码02：非法数据地址")},
         State::Failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SignalLog log(*model);
        model->setReading(1, c.line);
        // Only the value column of row 1 changes.
        EXPECT_EQ(log.take(), QStringList{"changed 1-1 columns 11-11"});
        const QModelIndex cell = model->index(1, Value);
        EXPECT_EQ(cell.data().toString(), c.text);
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), c.tip.join(QLatin1Char('\n')));
        EXPECT_EQ(cell.data(VariableTableModel::ReadingStateRole).toInt(), int(c.state));
        if (c.state == State::Failed)
            EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        else
            EXPECT_FALSE(cell.data(Qt::ForegroundRole).isValid()) << "drawn in the view's own text colour";
        // Row 0 was never read in this test.
        EXPECT_TRUE(model->index(0, Value).data().toString().isEmpty()) << "the other rows show nothing";
    }
    // A row the table does not have: nothing happens.
    SignalLog log(*model);
    // Row 4 is one past the last of the four rows, and -1 is below the first.
    model->setReading(4, readoutOf(4, u("1")));
    model->setReading(-1, readoutOf(-1, u("1")));
    EXPECT_TRUE(log.take().isEmpty());
}

TEST_F(VariableTableModelTest, AValueThatStopsUpdatingStaysGreyedWithTheWatchsWords)
{
    editTable(document, [](VariableTable &t) { t.Entries[0] = plcEntry("press", "kPa", Reg4X, 100, DataInt16, 1); });
    // The variable of entry 0, as the watch's health record refers to it.
    const PlcVariable press = *plcVariableOf(document.table().Entries[0], 0).variable;
    VariableHealth h;
    h.variable = press;
    h.lastGoodValue = 123.4;
    h.lastGood = QDateTime::fromString(QStringLiteral("2026-01-02T10:15:00"), Qt::ISODate);
    h.staleSince = QDateTime::fromString(QStringLiteral("2026-01-02T10:15:02"), Qt::ISODate);
    h.staleWhy = u("站1没有应答");
    h.reads = 2;
    h.timeouts = 1;

    // Health comes after its reading, never before one.
    model->setHealth(0, h);
    EXPECT_EQ(model->index(0, Value).data(VariableTableModel::ReadingStateRole).toInt(),
              int(VariableTableModel::ReadingState::None));
    // After a failure, the health turns the cell stale. It shows the last good value with its
    // unit, in the palette's disabled text colour.
    model->setReading(0, failureOf(0, u("站1没有应答")));
    model->setHealth(0, h);
    const QModelIndex cell = model->index(0, Value);
    EXPECT_EQ(cell.data().toString(), u("123.4 kPa"));
    EXPECT_EQ(cell.data(VariableTableModel::ReadingStateRole).toInt(), int(VariableTableModel::ReadingState::Stale));
    EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QBrush>().color(),
              QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
    const QString tip = cell.data(Qt::ToolTipRole).toString();
    // The stale tooltip begins with the watch's stale text and ends with its counts.
    EXPECT_TRUE(tip.startsWith(VariableWatch::staleText(h))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(VariableWatch::countsText(h))) << tip.toStdString();

    // A good reading: fresh, and the watch's words wait for the watch.
    model->setReading(0, readoutOf(0, u("123.5 kPa")));
    EXPECT_EQ(cell.data().toString(), u("123.5 kPa"));
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), u("123.5 kPa"));
    // staleSince is cleared, so this health is no longer stale. The tooltip then gives the value,
    // the read time taken from lastGood, and the counts.
    h.staleSince = QDateTime();
    h.reads = 3;
    model->setHealth(0, h);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(),
              u("123.5 kPa\n读取时间：10:15:00\n") + VariableWatch::countsText(h));
    EXPECT_FALSE(cell.data(Qt::ForegroundRole).isValid());
}

TEST_F(VariableTableModelTest, TheChecksMarksAreRolesOfTheRowsTheyConcern)
{
    using Mark = VariableTableModel::Mark;
    // Two icons filled differently, so their cache keys tell them apart.
    QPixmap red(8, 8), yellow(8, 8);
    red.fill(Qt::red);
    yellow.fill(Qt::yellow);
    const QIcon error(red), warning(yellow);
    model->setMarkIcons(error, warning);
    const auto marks = [this] {
        QList<Mark> all;
        for (int row = 0; row < model->rowCount(); ++row)
            all << Mark(model->index(row, Name).data(VariableTableModel::MarkRole).toInt());
        return all;
    };
    EXPECT_EQ(marks(), (QList<Mark>{Mark::None, Mark::None, Mark::None, Mark::None}));
    EXPECT_FALSE(model->index(0, 0).data(Qt::DecorationRole).isValid());

    // D on A's register: both rows marked; a float at 65535 has no second register.
    editTable(document, [](VariableTable &t) {
        t.Entries[3] = entryAt("D", 0);
        t.Entries[2] = plcEntry("C", "", Reg4X, 65535, DataFloat);
    });
    EXPECT_EQ(marks(), (QList<Mark>{Mark::Warning, Mark::None, Mark::Error, Mark::Warning}));
    // The mark's icon is the decoration of column 0.
    EXPECT_EQ(model->index(2, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(), error.cacheKey());
    EXPECT_EQ(model->index(0, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(), warning.cacheKey());
    EXPECT_FALSE(model->index(0, Name).data(Qt::DecorationRole).isValid()) << "the icon stands in the first column";
    // The clash text names A as the first variable, counting from 1.
    const QString clash = model->index(3, Name).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(clash.contains(u("第1个变量“A”"))) << clash.toStdString();
    EXPECT_EQ(model->index(0, Name).data(Qt::ToolTipRole).toString(), clash) << "a clash marks both rows";
    // The value column says the problems too until a value is read; then it speaks of the value.
    EXPECT_EQ(model->index(0, Value).data(Qt::ToolTipRole).toString(), clash);
    model->setReading(0, readoutOf(0, u("7")));
    EXPECT_EQ(model->index(0, Value).data(Qt::ToolTipRole).toString(), u("7"));
    // A reading changes only the value column's tooltip, not the name column's.
    EXPECT_EQ(model->index(0, Name).data(Qt::ToolTipRole).toString(), clash);

    // Mended: the marks go, without a row drawn anew for it.
    SignalLog log(*model);
    // D back on address 30 ends the clash. Row 3 is changed because its entry changed, and row 0
    // only because it lost its mark. Row 0 keeps its reading, and no row is removed or inserted.
    editTable(document, [](VariableTable &t) { t.Entries[3] = entryAt("D", 30); });
    EXPECT_EQ(marks(), (QList<Mark>{Mark::None, Mark::None, Mark::Error, Mark::None}));
    EXPECT_FALSE(model->index(0, Name).data(Qt::ToolTipRole).isValid());
    EXPECT_EQ(model->index(0, Value).data().toString(), u("7")) << "row A did not change";
    EXPECT_EQ(log.take(), (QStringList{"changed 3-3 columns 0-11", "changed 0-0 columns 0-11"}));
}
