// Register maps and own templates in the window: the preview with its check boxes, skipped rows and table
// check; nothing added before OK; one change of the document; a template saved and inserted elsewhere.
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "Gbk.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "MapPreviewDialog.h"
#include "ModalUi.h"
#include "TestFiles.h"
#include "VariablePage.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Resolves a register-map fixture under the test data's register-maps directory.
QString mapFile(const char *name)
{
    return testfiles::dataFile("register-maps/") + u(name);
}

// Acts on the modal dialogs of a command as they are shown, one act each in order; a dialog left open by its
// act is cancelled, so no test hangs on a dialog.
class DialogScript {
public:
    // The timer fires every 10 ms from the event loop, which keeps running inside a modal dialog's
    // exec, so each act runs while the command that opened the dialog is still blocked.
    explicit DialogScript(QList<std::function<void(QWidget *)>> acts) : m_acts(std::move(acts))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }
    // Counts only the acts that ran; a dialog closed because no act was left is not counted, which
    // lets tests assert how many dialogs were expected.
    int done() const { return m_done; }

private:
    void poll()
    {
        QWidget *shown = QApplication::activeModalWidget();
        // With no modal open, m_last is reset so that a later dialog at the same address counts as
        // a new one.
        if (!shown) {
            m_last = nullptr;
            return;
        }
        // Later ticks that see the same dialog do nothing, so each dialog gets exactly one act.
        if (shown == m_last)
            return;
        m_last = shown;
        // A dialog beyond the scripted ones is closed at once, so an unexpected dialog cannot hang
        // the test.
        if (m_acts.isEmpty()) {
            shown->close();
            return;
        }
        ++m_done;
        // takeFirst consumes the acts in the order the dialogs appear, so the first act always
        // meets the first dialog.
        m_acts.takeFirst()(shown);
        // An act that neither accepted nor rejected its dialog leaves it open, and closing it here
        // lets the command return.
        if (shown->isVisible())
            shown->close();
    }

    QList<std::function<void(QWidget *)>> m_acts;
    QTimer m_timer;
    QWidget *m_last = nullptr;
    int m_done = 0;
};

class RegisterMapWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::clearShown();
        window = std::make_unique<MainWindow>(document);
        // Selects the first tab of the page control before each test.
        control<QTabWidget>(window, "PageControl1")->setCurrentIndex(0);
    }
    // Destroys the window explicitly while the document it refers to still exists.
    void TearDown() override { window.reset(); }

    // The import command reads the file named by the next file dialog, so the path is queued
    // before the command is triggered.
    void importFromMenu(const QString &path)
    {
        ModalUi::setNextFileName(path);
        control<QAction>(window, "NImportMap")->trigger();
    }
    QStringList tableNames() const
    {
        QStringList names;
        // Variable names are stored as GBK bytes and decoded here for comparison.
        for (int i = 0; i < document.table().Count; ++i)
            names << gbk::decode(document.table().Entries[size_t(i)].VarName.text());
        return names;
    }
    // count 16-bit entries K0, K1, ... on the registers from first of area.
    void addEntries(int count, RegisterTypeCode area = Reg4X, int first = 60000)
    {
        // Fills the table in one setup step with consecutive registers, so addEntries(10, Reg3X,
        // 4096) puts K0 to K9 on 3X registers 4096 to 4105.
        setUpTable(document, [&](VariableTable &table) {
            for (int i = 0; i < count; ++i) {
                TVariableRecord e{};
                e.setStationAddress(1);
                e.setRegisterType(area);
                e.setDataType(DataInt16);
                e.setRegisterAddress(quint16(first + i));
                e.VarName.setText("K" + QByteArray::number(i));
                table.Entries[table.Count++] = e;
            }
        });
    }

    ProjectDocument document;
    std::unique_ptr<MainWindow> window;
};

// Counts the top-level rows whose column-0 check box is checked.
int ticked(QTreeWidget *rows)
{
    int n = 0;
    for (int i = 0; i < rows->topLevelItemCount(); ++i)
        n += rows->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
    return n;
}

TEST_F(RegisterMapWindowTest, ThePreviewAddsTheTickedRowsAsOneChangeOnlyOnOk)
{
    QSignalSpy changes(&document, &ProjectDocument::changed);
    // The sentinels show whether the act ran: -1 rows and a true addedBeforeOk both fail the
    // checks below if it did not.
    int shownRows = -1;
    bool addedBeforeOk = true;
    QString firstName;
    DialogScript script({[&](QWidget *dialog) {
        auto *rows = control<QTreeWidget>(dialog, "ListMapRows");
        shownRows = rows->topLevelItemCount();
        EXPECT_EQ(ticked(rows), 72); // all fit
        EXPECT_EQ(control<QTreeWidget>(dialog, "ListMapSkipped")->topLevelItemCount(), 0);
        auto *problems = control<QTreeWidget>(dialog, "ListMapProblems");
        ASSERT_EQ(problems->topLevelItemCount(), 1);
        EXPECT_EQ(problems->topLevelItem(0)->text(1), u("变量表没有发现问题。"));
        // The one-based addresses as offsets, the names as the name rule makes them.
        EXPECT_EQ(rows->topLevelItem(0)->text(5), QStringLiteral("4X(D)0"));
        // The name is read before unticking, because an unticked row shows no name.
        firstName = rows->topLevelItem(0)->text(2);
        EXPECT_TRUE(rows->topLevelItem(0)->text(10).contains(QStringLiteral("AmbientErr")));
        rows->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        EXPECT_TRUE(rows->topLevelItem(0)->text(2).isEmpty());
        // Unticking one of the 72 rows leaves 71 to add, and the count label follows at once.
        EXPECT_TRUE(control<QLabel>(dialog, "LabelMapCount")->text().contains(QStringLiteral("71")));
        // While the dialog is open, the document table must still be empty.
        addedBeforeOk = document.table().Count != 0;
        control<QPushButton>(dialog, "ButtonOk")->click();
    }});
    importFromMenu(mapFile("lambda-wp/holding-registers.tsv"));
    EXPECT_EQ(script.done(), 1);
    EXPECT_EQ(shownRows, 72);
    EXPECT_EQ(firstName, QStringLiteral("AmbientErr"));
    EXPECT_FALSE(addedBeforeOk);
    // The first row was unticked, so the table starts with the map's second row.
    ASSERT_EQ(document.table().Count, 71);
    EXPECT_EQ(tableNames().first(), QStringLiteral("AmbientSta"));
    // All 71 rows arrive through a single changed signal, not one signal per row.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(document.isModified());
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_TRUE(document.path().isEmpty()); // nothing was written: only Save writes
    EXPECT_EQ(listlookup::rowCount(control<QTreeView>(window, "ListView1")), 71);
}

TEST_F(RegisterMapWindowTest, CancelAddsNothing)
{
    DialogScript script({[&](QWidget *dialog) { control<QPushButton>(dialog, "ButtonCancel")->click(); }});
    importFromMenu(mapFile("eastron-sdm630/input-registers.tsv"));
    EXPECT_EQ(script.done(), 1);
    EXPECT_EQ(document.table().Count, 0);
    EXPECT_FALSE(document.isModified());
}

TEST_F(RegisterMapWindowTest, ALongMapIsTickedWhileItFitsWithSkippedRowsAndTheTableCheckShown)
{
    // Ten entries already sit on 3X 4096 onwards, which is where the map's floats also land.
    addEntries(10, Reg3X, 4096);
    DialogScript script({[&](QWidget *dialog) {
        auto *rows = control<QTreeWidget>(dialog, "ListMapRows");
        auto *ok = control<QPushButton>(dialog, "ButtonOk");
        EXPECT_EQ(rows->topLevelItemCount(), 172);
        // Of the 172 rows, 118 are ticked in order while they still fit beside the 10 entries
        // already in the table, and 12 rows are skipped.
        EXPECT_EQ(ticked(rows), 118);
        EXPECT_TRUE(ok->isEnabled());
        auto *skipped = control<QTreeWidget>(dialog, "ListMapSkipped");
        ASSERT_EQ(skipped->topLevelItemCount(), 12);
        // The first skipped row lists 146 in column 0, and column 2 must not be empty.
        EXPECT_EQ(skipped->topLevelItem(0)->text(0), QStringLiteral("146"));
        EXPECT_FALSE(skipped->topLevelItem(0)->text(2).isEmpty());
        // The table check of the table as it would be: the map's floats lie on the registers of K0, K1, ...
        auto *problems = control<QTreeWidget>(dialog, "ListMapProblems");
        ASSERT_GT(problems->topLevelItemCount(), 0);
        EXPECT_EQ(problems->topLevelItem(0)->text(0), u("警告"));
        EXPECT_TRUE(problems->topLevelItem(0)->text(1).contains(QStringLiteral("K0")))
            << problems->topLevelItem(0)->text(1).toStdString();
        // One row more does not fit: OK is off until a row is unticked again.
        rows->topLevelItem(171)->setCheckState(0, Qt::Checked);
        // Ticking row 171 makes 119 ticked rows, and with the 10 existing entries the label reads
        // 129; that is too many, so OK is turned off.
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_TRUE(control<QLabel>(dialog, "LabelMapCount")->text().contains(QStringLiteral("129")));
        control<QPushButton>(dialog, "ButtonTickNone")->click();
        EXPECT_EQ(ticked(rows), 0);
        // With nothing ticked, OK is disabled as well.
        EXPECT_FALSE(ok->isEnabled());
        rows->topLevelItem(0)->setCheckState(0, Qt::Checked);
        ok->click();
    }});
    importFromMenu(mapFile("phoenix-eem/input-registers.tsv"));
    EXPECT_EQ(script.done(), 1);
    // Only row 0 was ticked, so it is appended after K0 to K9, on 3X register 4096, the same
    // register as K0, which the problem list warned about.
    ASSERT_EQ(document.table().Count, 11);
    EXPECT_EQ(tableNames().last(), QStringLiteral("UL1N"));
    EXPECT_EQ(document.table().Entries[10].RegisterType(), unsigned(Reg3X));
    EXPECT_EQ(document.table().Entries[10].RegisterAddress(), 4096);
}

TEST_F(RegisterMapWindowTest, AMapWhoseNameGivesNoAreaAsksForIt)
{
    ModalUi::setNextChoice(4); // one-based numbers
    int rows = -1;
    DialogScript script({[&](QWidget *dialog) {
        rows = control<QTreeWidget>(dialog, "ListMapRows")->topLevelItemCount();
        EXPECT_EQ(control<QTreeWidget>(dialog, "ListMapSkipped")->topLevelItemCount(), 12);
        control<QPushButton>(dialog, "ButtonOk")->click();
    }});
    importFromMenu(mapFile("meltem/meltem_default.tsv"));
    // Seven rows are offered, 12 are skipped, and all seven are added on OK.
    EXPECT_EQ(rows, 7);
    ASSERT_EQ(document.table().Count, 7);
    EXPECT_EQ(document.table().Entries[0].RegisterAddress(), 999);
    EXPECT_EQ(document.table().Entries[0].StationAddress(), 2u);
}

TEST_F(RegisterMapWindowTest, AFileThatIsNoMapIsRefusedWithTheReason)
{
    // An empty script acts on no dialog and closes any dialog that does open, so done() stays 0.
    DialogScript script({});
    importFromMenu(mapFile("goodwe-tables/8-1 Work Mode.tsv"));
    EXPECT_EQ(script.done(), 0);
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(ModalUi::shown().at(0).text.contains(QStringLiteral("_address")));
    // Cancelling the question about the area adds nothing either.
    ModalUi::setNextChoice(-1);
    importFromMenu(mapFile("meltem/meltem_default.tsv"));
    EXPECT_EQ(script.done(), 0);
    EXPECT_EQ(document.table().Count, 0);
}

TEST_F(RegisterMapWindowTest, ATemplateIsSavedAndInsertedAtAnotherStation)
{
    {
        // The scope ends this script and its timer before the next script starts, so two scripts
        // never poll the same dialog.
        DialogScript importing({[&](QWidget *dialog) { control<QPushButton>(dialog, "ButtonOk")->click(); }});
        importFromMenu(mapFile("eastron-sdm630/input-registers.tsv"));
    }
    ASSERT_EQ(document.table().Count, 85);
    auto *list = control<QTreeView>(window, "ListView1");
    // Rows 3 and 4 are selected, and they become the template's two entries.
    listlookup::select(list, 3);
    listlookup::select(list, 4);

    {
        DialogScript saving({[&](QWidget *dialog) {
            control<QLineEdit>(dialog, "EditTemplateName")->setText(QStringLiteral("Strom"));
            control<QLineEdit>(dialog, "EditPlcModel")->setText(QStringLiteral("SDM630"));
            control<QLineEdit>(dialog, "EditTemplateNote")->setText(u("电流"));
            control<QPushButton>(dialog, "ButtonOk")->click();
        }});
        control<QAction>(window, "NSaveTemplate")->trigger();
        EXPECT_EQ(saving.done(), 1);
    }
    // Saving the template reports a single message that contains the template's name.
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(ModalUi::shown().at(0).text.contains(QStringLiteral("Strom")));

    int previewRows = -1;
    // The insert command shows two dialogs in order: first the station and offset choice, then the
    // usual map preview.
    DialogScript inserting({[&](QWidget *dialog) {
                                // The station spin box starts at 1.
                                EXPECT_EQ(control<QSpinBox>(dialog, "SpinStation")->value(), 1);
                                control<QSpinBox>(dialog, "SpinStation")->setValue(6);
                                control<QSpinBox>(dialog, "SpinOffset")->setValue(1000);
                                control<QPushButton>(dialog, "ButtonOk")->click();
                            },
                            [&](QWidget *dialog) {
                                auto *rows = control<QTreeWidget>(dialog, "ListMapRows");
                                previewRows = rows->topLevelItemCount();
                                // Both names are taken in the table: the rule numbers them.
                                EXPECT_EQ(rows->topLevelItem(0)->text(2), QStringLiteral("L1Strom2"));
                                control<QPushButton>(dialog, "ButtonOk")->click();
                            }});
    control<QAction>(window, "NInsertTemplate")->trigger();
    EXPECT_EQ(inserting.done(), 2);
    EXPECT_EQ(previewRows, 2);
    // The two template rows are appended after the 85 imported entries.
    ASSERT_EQ(document.table().Count, 87);
    const TVariableRecord &e = document.table().Entries[85];
    EXPECT_EQ(e.StationAddress(), 6u);
    // The inserted row is on station 6 at register 1006 with offset 1000 chosen, and it keeps the
    // template row's area, data type and unit.
    EXPECT_EQ(e.RegisterAddress(), 1006);
    EXPECT_EQ(e.RegisterType(), unsigned(Reg3X));
    EXPECT_EQ(e.DataType(), unsigned(DataFloat));
    EXPECT_EQ(gbk::decode(e.VarUnit.text()), QStringLiteral("A"));
}

} // namespace
