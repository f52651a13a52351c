/*
 * Drives the main window's New, Open, Save and Save As actions against a real temporary folder and
 * bundled data files, with ModalUi in test mode handing each file dialog the name queued
 * beforehand and recording dialogs and messages instead of showing them. Each test builds a fresh
 * ProjectDocument and a MainWindow bound to it, then checks what the controls show, what the
 * document holds and the exact bytes written. The helpers compare the window as a list of strings
 * and the model as raw bytes, so a refused or cancelled command can be shown to change nothing at
 * all.
 */
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "Gbk.h"
#include "ListLookup.h"
#include "MainWindow.h"
#include "ModalUi.h"
#include "NumericEdit.h"
#include "OpenedSettings.h"
#include "ProjectFile.h"
#include "RowTexts.h"
#include "SettingsControls.h"
#include "ShownCaption.h"
#include "Utf8.h"
#include "VariableTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Joins the data folder the build passes in as CLOUDCFG_TEST_DATA with the bare file name.
QString dataFile(const char *name)
{
    return QStringLiteral(CLOUDCFG_TEST_DATA "/") + QString::fromUtf8(name);
}
// A caption no command sets by itself; CancelChangesNothing puts it on the window so that any
// caption change shows up.
const QString Caption = u("KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置");

// An unreadable or absent file gives an empty array, so comparisons against it fail instead of
// throwing.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The ASSERTs only return from this helper; the failure is still recorded for the calling test.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Copies the object's raw memory, padding included, so two values compare equal only if every byte
// matches.
template <typename T> QByteArray bytesOf(const T &v)
{
    return QByteArray(reinterpret_cast<const char *>(&v), sizeof(T));
}

// Every settings control of window shows what settings hold: each panel's texts and switch, the serial boxes,
// the protocol and the three numbers.
void expectControlsShow(QWidget *window, const TProjectSettings &settings)
{
    // Text fields compare the edit's text with the setting's text form; flag fields show checked
    // for any text other than "0".
    for (const SettingsFieldControl &f : settingsFieldControls()) {
        SCOPED_TRACE(f.qualifiedName().toStdString());
        if (f.kind == SettingKind::Text) {
            EXPECT_EQ(control<QLineEdit>(window, f.objectName)->text(), settingText(settings, f));
        } else if (f.kind == SettingKind::Flag) {
            EXPECT_EQ(control<QCheckBox>(window, f.objectName)->isChecked(), settingText(settings, f) != u("0"));
        }
    }
    const quint16 w = settings.SerialWord;
    EXPECT_EQ(control<QComboBox>(window, "ComboBoxBaud")->currentText(), serialword::baudText(w));
    EXPECT_EQ(control<QComboBox>(window, "ComboBoxBits")->currentText(), serialword::dataBitsText(w));
    EXPECT_EQ(control<QComboBox>(window, "ComboBoxCheck")->currentIndex(), serialword::parityItem(w));
    EXPECT_EQ(control<QComboBox>(window, "ComboBoxStop")->currentText(), serialword::stopBitsText(w));
    // A stored protocol beyond ProtocolCloud selects no item, so the combo box must show index -1;
    // for example 7 gives -1.
    const int protocol = settings.CloudProtocol <= ProtocolCloud ? int(settings.CloudProtocol) : -1;
    EXPECT_EQ(control<QComboBox>(window, "ComboBoxNetChOneNETProt")->currentIndex(), protocol);
    EXPECT_EQ(control<NumericEdit>(window, "RzSpinEditComInt")->value(), settings.ReplyWait);
    EXPECT_EQ(control<NumericEdit>(window, "RzSpinEditIInt")->value(), settings.CommandInterval);
    EXPECT_EQ(control<QSpinBox>(window, "RzSpinEdit1")->value(), settings.UploadPeriod);
}

class FileCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::setTestMode(true);
        // The document is made before the window that is built on it; w is declared after state,
        // so it is also destroyed first, while the document still exists.
        state = std::make_unique<ProjectDocument>();
        w = std::make_unique<MainWindow>(*state);
        // The temporary folder is deleted with the fixture, so every file a test writes is gone
        // afterwards.
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Queues the name the next file dialog returns and then triggers NOpen, as if the user had
    // picked that file.
    void open(const QString &file)
    {
        ModalUi::setNextFileName(file);
        control<QAction>(w, "NOpen")->trigger();
    }

    // Everything the window shows that Open may change, as one comparable list.
    QStringList snapshot() const
    {
        QStringList s;
        s << w->windowTitle() << state->path();
        // Both the index and the text are kept, so an item list that changes while the index stays
        // the same is caught too.
        for (QComboBox *b : {control<QComboBox>(w, "ComboBoxBaud"), control<QComboBox>(w, "ComboBoxBits"),
                             control<QComboBox>(w, "ComboBoxCheck"), control<QComboBox>(w, "ComboBoxStop"),
                             control<QComboBox>(w, "ComboBoxNetChOneNETProt")})
            s << QString::number(b->currentIndex()) << b->currentText();
        s << control<NumericEdit>(w, "RzSpinEditComInt")->text() << control<NumericEdit>(w, "RzSpinEditIInt")->text()
          << control<QSpinBox>(w, "RzSpinEdit1")->text();
        for (QFrame *p :
             {control<QFrame>(w, "PanelMQTT"), control<QFrame>(w, "PanelTCP"), control<QFrame>(w, "PanelZTY")})
            s << QString::number(p->isHidden());
        // Every line edit in the window goes in by object name with its text and enabled state,
        // including those on hidden panels.
        for (QLineEdit *e : w->findChildren<QLineEdit *>())
            s << e->objectName() + QLatin1Char('=') + e->text() + QString::number(e->isEnabled());
        s << QString::number(control<QCheckBox>(w, "CheckBox1")->isChecked());
        // All 11 columns of every list row are taken, so a changed or added row shows as a
        // difference.
        for (int i = 0; i < listlookup::rowCount(control<QTreeView>(w, "ListView1")); ++i)
            for (int col = 0; col < 11; ++col)
                s << listlookup::text(control<QTreeView>(w, "ListView1"), i, col);
        return s;
    }
    QByteArray modelBytes() const
    {
        // The whole Entries array is copied, not only the first Count records, so a change to an
        // unused record also breaks equality.
        return bytesOf(state->settings()) + bytesOf(state->table().Count) +
               QByteArray(reinterpret_cast<const char *>(state->table().Entries.data()), sizeof state->table().Entries);
    }

    QTemporaryDir dir;
    std::unique_ptr<ProjectDocument> state;
    std::unique_ptr<MainWindow> w;
};

} // namespace

TEST_F(FileCommands, OpenTcpFileFillsControlsAndList)
{
    // The MQTT panel holds something the TCP file does not carry (a project opened before, so there is
    // nothing to ask about).
    setUpProject(*state, [](ProjectState &p) {
        p.Settings.MqttBlock.Addr.setText("mqtt.example.cn");
        p.Settings.MqttBlock.User.setText("alice");
    });
    // Confirms the MQTT values reached the edit before the open, so the later checks prove they
    // survived it.
    ASSERT_EQ(control<QLineEdit>(w, "EditUserMQTT")->text(), u("alice"));
    const QString file = dataFile("tcp_three.cloudv2");
    open(file);

    // An empty message list means the open went through without any question or error.
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    EXPECT_EQ(ModalUi::fileDialogTitles(), QStringList{u("打开文件")});
    EXPECT_EQ(state->path(), file);
    EXPECT_EQ(shownCaption(w.get()), file);

    EXPECT_EQ(control<QComboBox>(w, "ComboBoxNetChOneNETProt")->currentIndex(), 1);
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxNetChOneNETProt")->currentText(), u("TCP协议"));
    // Only the panel of the opened protocol (index 1, TCP) is visible.
    EXPECT_TRUE(control<QFrame>(w, "PanelMQTT")->isHidden());
    EXPECT_FALSE(control<QFrame>(w, "PanelTCP")->isHidden());
    EXPECT_TRUE(control<QFrame>(w, "PanelZTY")->isHidden());
    EXPECT_EQ(control<QLineEdit>(w, "EditHartTCP")->text(), u("heart"));
    EXPECT_EQ(control<QLineEdit>(w, "EditHartStepTCP")->text(), u("60"));
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrTCP")->text(), u("192.168.10.20"));
    EXPECT_EQ(control<QLineEdit>(w, "EditPortTCP")->text(), u("502"));
    // Registration off, yet the stored packet is what the disabled edit shows.
    EXPECT_FALSE(control<QCheckBox>(w, "CheckBox1")->isChecked());
    EXPECT_EQ(control<QLineEdit>(w, "EditREGPagTCP")->text(), u("1234"));
    // The checkbox being off disables the edit but leaves its text as the file stored it.
    EXPECT_FALSE(control<QLineEdit>(w, "EditREGPagTCP")->isEnabled());
    // The TCP file carries no MQTT block, so the MQTT edits keep what they showed before.
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrMQTT")->text(), u("mqtt.example.cn"));
    EXPECT_EQ(control<QLineEdit>(w, "EditUserMQTT")->text(), u("alice"));

    EXPECT_EQ(control<QComboBox>(w, "ComboBoxBaud")->currentText(), u("115200"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxBits")->currentText(), u("8"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxCheck")->currentText(), u("EVEN"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxStop")->currentText(), u("2"));
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditComInt")->text(), u("300"));
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditIInt")->text(), u("500")); // the stored interval, not 600
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit1")->value(), 3000);

    ASSERT_EQ(listlookup::rowCount(control<QTreeView>(w, "ListView1")), 3);
    EXPECT_EQ(listlookup::text(control<QTreeView>(w, "ListView1"), 0, VariableTableModel::NameColumn), u("温度"));
    EXPECT_EQ(listlookup::text(control<QTreeView>(w, "ListView1"), 0, VariableTableModel::UnitColumn), u("℃"));
    EXPECT_EQ(listlookup::text(control<QTreeView>(w, "ListView1"), 1, VariableTableModel::StationColumn), u("255"));
    EXPECT_EQ(listlookup::text(control<QTreeView>(w, "ListView1"), 2, VariableTableModel::NameColumn), u("flow_total"));
    // Every cell must equal the text variableRowTexts derives from the record the document now
    // holds, tying the list to the model.
    for (int i = 0; i < 3; ++i)
        for (int col = 0; col < 11; ++col)
            EXPECT_EQ(listlookup::text(control<QTreeView>(w, "ListView1"), i, col),
                      variableRowTexts(state->table().Entries[size_t(i)])[col]);

    // Model and controls agree, and filling the controls in was no edit.
    expectControlsShow(w.get(), state->settings());
    // Filling the controls during Open must not mark the document or the window as modified.
    EXPECT_FALSE(state->isModified());
    EXPECT_FALSE(w->isWindowModified());
}

TEST_F(FileCommands, OpenMqttAndCloudFiles)
{
    open(dataFile("tcp_three.cloudv2"));
    // Opened after the TCP file so the test can also check that the TCP edits keep the earlier
    // file's values.
    open(dataFile("mqtt_empty.cloudv2"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxNetChOneNETProt")->currentIndex(), 0);
    EXPECT_FALSE(control<QFrame>(w, "PanelMQTT")->isHidden());
    EXPECT_TRUE(control<QFrame>(w, "PanelTCP")->isHidden());
    EXPECT_EQ(control<QLineEdit>(w, "EditHartStepMQTT")->text(), u("120"));
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrMQTT")->text(), u("10.0.0.7"));
    EXPECT_EQ(control<QLineEdit>(w, "EditPortMQTT")->text(), u("1883"));
    EXPECT_EQ(control<QLineEdit>(w, "EditUserMQTT")->text(), u("gateway"));
    EXPECT_EQ(control<QLineEdit>(w, "EditPswMQTT")->text(), u("s3cret"));
    EXPECT_EQ(control<QLineEdit>(w, "EditGetMesMQTT")->text(), u("dev/sub"));
    EXPECT_EQ(control<QLineEdit>(w, "EditSendMesMQTT")->text(), u("dev/pub"));
    EXPECT_EQ(control<QLineEdit>(w, "EditClientIDMQTT")->text(), u("客户1"));
    EXPECT_EQ(control<QLineEdit>(w, "EditGetMesReqMQTT")->text(), u("ack"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxBaud")->currentText(), u("9600"));
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditComInt")->text(), u("100"));
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditIInt")->text(), u("200"));
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit1")->value(), 60);
    // A stored count of 0 leaves the list empty.
    EXPECT_EQ(listlookup::rowCount(control<QTreeView>(w, "ListView1")), 0); // count 0: an empty list
    // The TCP panel still shows what the earlier file put there.
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrTCP")->text(), u("192.168.10.20"));

    open(dataFile("cloud_one.cloudv2"));
    // Index 2 selects the cloud panel and hides the MQTT one.
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxNetChOneNETProt")->currentIndex(), 2);
    EXPECT_FALSE(control<QFrame>(w, "PanelZTY")->isHidden());
    EXPECT_TRUE(control<QFrame>(w, "PanelMQTT")->isHidden());
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrZTY")->text(), u("cloud.example.cn"));
    EXPECT_EQ(control<QLineEdit>(w, "EditPortZTY")->text(), u("8883"));
    EXPECT_EQ(control<QLineEdit>(w, "EditDeviceIDZTY")->text(), u("DTU0001"));
    EXPECT_EQ(control<QLineEdit>(w, "EditPswZTY")->text(), u("k3y"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxBaud")->currentText(), u("38400"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxBits")->currentText(), u("7"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxCheck")->currentText(), u("ODD"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxStop")->currentText(), u("1"));
    // NumericEdit shows thousands with a group separator, so 1000 reads "1,000".
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditComInt")->text(), u("1,000"));
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditIInt")->text(), u("2,000"));
    ASSERT_EQ(listlookup::rowCount(control<QTreeView>(w, "ListView1")), 1);
    EXPECT_EQ(listlookup::text(control<QTreeView>(w, "ListView1"), 0, VariableTableModel::NameColumn), u("压力"));
}

TEST_F(FileCommands, OpenRegistrationAllowedEnablesThePacket)
{
    ProjectDocument saved;
    {
        // The second window is scoped so it is gone, with its save done, before w opens the file
        // it wrote.
        MainWindow other(saved);
        control<QComboBox>(&other, "ComboBoxNetChOneNETProt")->setCurrentIndex(1);
        control<QCheckBox>(&other, "CheckBox1")->setChecked(true);
        control<QLineEdit>(&other, "EditREGPagTCP")->setText(u("AA55"));
        ModalUi::setNextFileName(path("reg.cloudv2"));
        control<QAction>(&other, "NSaveas")->trigger();
    }
    open(path("reg.cloudv2"));
    EXPECT_TRUE(control<QCheckBox>(w, "CheckBox1")->isChecked());
    EXPECT_TRUE(control<QLineEdit>(w, "EditREGPagTCP")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(w, "EditREGPagTCP")->text(), u("AA55"));
}

TEST_F(FileCommands, OpenWithoutBlockSelectsNoProtocolAndKeepsPanels)
{
    setUpProject(*state, [](ProjectState &p) {
        p.Settings.MqttBlock.Addr.setText("m");
        p.Settings.TcpBlock.Addr.setText("t");
        p.Settings.CloudBlock.Addr.setText("z");
    });
    open(dataFile("no_block.cloudv2"));
    EXPECT_TRUE(ModalUi::shown().isEmpty());
    // A file with no protocol block leaves the protocol combo box with no item selected and an
    // empty text.
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxNetChOneNETProt")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxNetChOneNETProt")->currentText(), QString());
    // No protocol was chosen, so the panel visibility of the new window (MQTT shown) is not
    // touched.
    EXPECT_FALSE(control<QFrame>(w, "PanelMQTT")->isHidden()); // the panels stay as they were
    EXPECT_TRUE(control<QFrame>(w, "PanelTCP")->isHidden());
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrMQTT")->text(), u("m"));
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrTCP")->text(), u("t"));
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrZTY")->text(), u("z"));
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxBaud")->currentText(), u("19200"));
    EXPECT_EQ(listlookup::rowCount(control<QTreeView>(w, "ListView1")), 1);
}

TEST_F(FileCommands, OpenThenSaveAsGivesTheSameBytes)
{
    // Each file is opened and written back to the same copy path, overwriting the previous round's
    // copy.
    for (const char *name : {"mqtt_empty.cloudv2", "tcp_three.cloudv2", "cloud_one.cloudv2"}) {
        SCOPED_TRACE(name);
        open(dataFile(name));
        const QString copy = path("copy.cloudv2");
        ModalUi::setNextFileName(copy);
        control<QAction>(w, "NSaveas")->trigger();
        EXPECT_TRUE(ModalUi::shown().isEmpty());
        // A byte-for-byte match proves Open keeps every field, including those the window does not
        // show.
        EXPECT_EQ(fileBytes(copy), fileBytes(dataFile(name)));
        // After Save As the document path and the caption follow the new file.
        EXPECT_EQ(state->path(), copy);
        EXPECT_EQ(shownCaption(w.get()), copy);
    }
}

TEST_F(FileCommands, SaveOpenSaveIsStable)
{
    // Index 2 is the cloud protocol, so the saved file carries the cloud block.
    control<QComboBox>(w, "ComboBoxNetChOneNETProt")->setCurrentIndex(2);
    control<QLineEdit>(w, "EditDeviceIDZTY")->setText(u("设备7"));
    control<NumericEdit>(w, "RzSpinEditComInt")->setValue(450);
    control<QSpinBox>(w, "RzSpinEdit1")->setValue(77);
    editTable(*state, [](VariableTable &table) {
        table.Entries[0].VarName.setText("v1");
        table.Entries[0].setStationAddress(9);
        table.Count = 1;
    });
    const QString first = path("first.cloudv2");
    ModalUi::setNextFileName(first);
    // The document has no path yet, so Save asks for a name and uses the queued one.
    control<QAction>(w, "NSave")->trigger();
    // 272 bytes for a cloud project with no records plus 58 for the one record with Count 1.
    ASSERT_EQ(fileBytes(first).size(), 272 + 58);

    ProjectDocument again;
    // A second window with its own empty document reads the file back, so nothing comes from w's
    // state.
    MainWindow other(again);
    ModalUi::setNextFileName(first);
    control<QAction>(&other, "NOpen")->trigger();
    const QString second = path("second.cloudv2");
    ModalUi::setNextFileName(second);
    control<QAction>(&other, "NSaveas")->trigger();
    EXPECT_EQ(fileBytes(second), fileBytes(first));
    EXPECT_EQ(control<QLineEdit>(&other, "EditDeviceIDZTY")->text(), u("设备7"));
    // The interval reads 900, twice the 450 set in the reply-wait edit before the first save, and
    // survives the round trip.
    EXPECT_EQ(control<NumericEdit>(&other, "RzSpinEditIInt")->text(), u("900"));
}

// Reads a little-endian 16-bit value; bytes 0x78 0x00 at offset 2 give 120.
quint16 u16At(const QByteArray &bytes, int offset)
{
    return quint16(quint8(bytes.at(offset)) | quint8(bytes.at(offset + 1)) << 8);
}

// A menu-bar item takes no focus: what is typed into the focused control has not been taken when the
// save runs, and must be saved all the same, also by a second save to the same path.
TEST_F(FileCommands, SaveFromTheMenuBarTakesTheTextStillBeingTyped)
{
    // control is the edit typed into, typed the keys sent, and stored the value expected in the
    // 16-bit word at offset.
    struct Case {
        QWidget *control;
        const char *typed;
        int offset;
        quint16 stored;
    };
    // The window must be shown and active for setFocus and the key clicks to reach the controls.
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    const QString file = path("typed.cloudv2");
    ModalUi::setNextFileName(file);
    // The two upload-period cases check a second save to the same path; typing 5000 into the
    // reply-wait edit is expected to store 1000 at offset 4, and typing 300 to store 600 at offset
    // 6.
    for (const Case &c : {Case{control<QSpinBox>(w, "RzSpinEdit1"), "120", 2, 120},
                          Case{control<QSpinBox>(w, "RzSpinEdit1"), "99", 2, 99},
                          Case{control<NumericEdit>(w, "RzSpinEditComInt"), "5000", 4, 1000},
                          Case{control<NumericEdit>(w, "RzSpinEditComInt"), "300", 6, 600}}) {
        SCOPED_TRACE(c.typed);
        c.control->setFocus();
        // Ctrl+A selects the current text so the typed keys replace it instead of adding to it.
        QTest::keyClick(c.control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.control, u(c.typed));
        // Focus is still in the edit, so the typed text has not been committed when the action
        // runs.
        ASSERT_EQ(QApplication::focusWidget(), c.control);
        control<QAction>(w, "N3")->trigger();
        const QByteArray bytes = fileBytes(file);
        // At least 10 bytes are needed to read any of the words at offsets 2 to 7.
        ASSERT_GE(bytes.size(), 10);
        EXPECT_EQ(u16At(bytes, c.offset), c.stored);
    }
    // The edits still show the last typed texts after the saves.
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit1")->text(), u("99"));
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditComInt")->text(), u("300"));
}

TEST_F(FileCommands, EmptyMqttProjectIs682Bytes)
{
    const QString file = path("empty.cloudv2");
    ModalUi::setNextFileName(file);
    control<QAction>(w, "NSave")->trigger();
    EXPECT_EQ(ModalUi::fileDialogTitles(), QStringList{u("保存文件为")});
    const QByteArray bytes = fileBytes(file);
    ASSERT_EQ(bytes.size(), 682);
    // The first 10 bytes of a new project: serial word 0x0810, upload period 8, reply wait 100,
    // interval 200 and protocol 0, each as a little-endian 16-bit value.
    EXPECT_EQ(bytes.left(10), QByteArray::fromHex("1008"
                                                  "0800"
                                                  "6400"
                                                  "c800"
                                                  "0000"));
    // The last two bytes are the record count, 0 for a new project.
    EXPECT_EQ(bytes.right(2), QByteArray(2, '\0'));
    EXPECT_EQ(state->path(), file);
    EXPECT_EQ(shownCaption(w.get()), file);

    // With a path the next Save writes there at once.
    control<QLineEdit>(w, "EditUserMQTT")->setText(u("bob"));
    control<QAction>(w, "NSave")->trigger();
    // Still one file dialog: a document with a path saves without asking.
    EXPECT_EQ(ModalUi::fileDialogTitles().size(), 1);
    EXPECT_EQ(state->settings().MqttBlock.User.text(), "bob");
    // The MQTT block starts at byte 10, and its user text starts 70 bytes into it,
    // zero-terminated.
    EXPECT_EQ(fileBytes(file).mid(10 + 70, 4), QByteArray("bob\0", 4));
}

TEST_F(FileCommands, ThreeTcpVariablesAre457BytesAndMqttPanelSurvivesOpen)
{
    control<QLineEdit>(w, "EditAddrMQTT")->setText(u("kept.example.cn"));
    control<QComboBox>(w, "ComboBoxNetChOneNETProt")->setCurrentIndex(1);
    editTable(*state, [](VariableTable &table) {
        for (int i = 0; i < 3; ++i)
            table.Entries[size_t(i)].VarName.setText(QByteArray("v") + QByteArray::number(i));
        table.Count = 3;
    });
    const QString file = path("tcp.cloudv2");
    ModalUi::setNextFileName(file);
    control<QAction>(w, "NSaveas")->trigger();
    EXPECT_EQ(ModalUi::fileDialogTitles(), QStringList{u("另存文件为")});
    // 457 bytes are 283 for a TCP project without records plus 3 records of 58 bytes.
    ASSERT_EQ(fileBytes(file).size(), 457);
    // The TCP file carries no MQTT block, so the MQTT address is not written.
    EXPECT_FALSE(fileBytes(file).contains("kept.example.cn"));

    control<QLineEdit>(w, "EditAddrMQTT")->setText(u("changed.example.cn"));
    open(file);
    // Opening a TCP file leaves the MQTT edit with the text changed after the save.
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrMQTT")->text(), u("changed.example.cn"));
    EXPECT_EQ(listlookup::rowCount(control<QTreeView>(w, "ListView1")), 3);
}

TEST_F(FileCommands, NewGivesAPathOnlyAndSaveWritesThere)
{
    setUpTable(*state, [](VariableTable &table) {
        table.Entries[0].VarName.setText("keep");
        table.Count = 1;
    });
    const QString file = path("new.cloudv2");
    ModalUi::setNextFileName(file);
    control<QAction>(w, "NNew")->trigger();
    // New asks for a name with its own dialog title.
    EXPECT_EQ(ModalUi::fileDialogTitles(), QStringList{u("新建文件")});
    EXPECT_EQ(state->path(), file);
    EXPECT_EQ(shownCaption(w.get()), file);
    // New only sets the path and caption; no file is created until a save.
    EXPECT_FALSE(QFile::exists(file));
    // The variable table is kept, with its one record.
    EXPECT_EQ(state->table().Count, 1);

    control<QAction>(w, "NSave")->trigger();
    EXPECT_EQ(ModalUi::fileDialogTitles().size(), 1);
    // 682 bytes for the MQTT project a new window holds, plus one 58-byte record.
    EXPECT_EQ(fileBytes(file).size(), 682 + 58);
}

TEST_F(FileCommands, DialogsCarryTitlesFiltersAndExtension)
{
    // An empty queued name makes each dialog act as cancelled.
    ModalUi::setNextFileName(QString());
    control<QAction>(w, "NNew")->trigger();
    ModalUi::setNextFileName(QString());
    control<QAction>(w, "NOpen")->trigger();
    ModalUi::setNextFileName(QString());
    control<QAction>(w, "NSave")->trigger();
    ModalUi::setNextFileName(QString());
    control<QAction>(w, "NSaveas")->trigger();
    // Each file dialog run is recorded in the order the actions ran, one per action.
    const auto &runs = ModalUi::fileDialogRuns();
    ASSERT_EQ(runs.size(), 4);
    const char *titles[] = {"新建文件", "打开文件", "保存文件为", "另存文件为"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(runs[i].title, u(titles[i]));
        EXPECT_EQ(runs[i].filter, u("Project File (*.cloudv2)"));
        // Names typed without an extension get the one the open dialog lists.
        EXPECT_EQ(runs[i].defaultSuffix, i == 1 ? QString() : u("cloudv2"));
    }
    // The product's project folder does not exist here: the open dialog starts in the documents folder, or
    // in the home folder where there is none.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(runs[1].folder, QFileInfo(documents).isDir() ? documents : QDir::homePath());
}

// A dialog given a folder that does not exist would open elsewhere with "Documents" as the file name.
TEST_F(FileCommands, FileDialogsStartInAFolderThatExists)
{
    // HOME is moved to an empty temporary folder so the documents and home locations are known.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // With XDG_CONFIG_HOME unset, the XDG locations are derived from the new HOME.
    qunsetenv("XDG_CONFIG_HOME");
    // First without a Documents folder, then with one created under the temporary home.
    for (const bool withDocuments : {false, true}) {
        SCOPED_TRACE(withDocuments);
        if (withDocuments) {
            ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        }
        // The recorded runs are cleared so each round counts only its own four dialogs.
        ModalUi::clearShown();
        // With no path the New, Save and Save As dialogs start in the default folder.
        state->setPath({});
        ModalUi::setNextFileName(QString());
        control<QAction>(w, "NNew")->trigger();
        ModalUi::setNextFileName(QString());
        control<QAction>(w, "NSave")->trigger();
        ModalUi::setNextFileName(QString());
        control<QAction>(w, "NSaveas")->trigger();
        // A project whose folder has gone since: the save dialog starts in its nearest existing parent.
        state->setPath(home.filePath(QStringLiteral("gone/deeper/p.cloudv2")));
        ModalUi::setNextFileName(QString());
        control<QAction>(w, "NSaveas")->trigger();
        const auto &runs = ModalUi::fileDialogRuns();
        ASSERT_EQ(runs.size(), 4);
        const QString expected = withDocuments ? home.filePath(QStringLiteral("Documents")) : home.path();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(runs[i].folder, expected) << i;
        // The fourth dialog started from the gone path, so it opens in home whether or not
        // Documents exists.
        EXPECT_EQ(runs[3].folder, home.path());
    }
    // HOME is restored as it was; XDG_CONFIG_HOME is set back only if it had a value.
    qputenv("HOME", oldHome);
    if (!oldConfig.isNull())
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST_F(FileCommands, CancelChangesNothing)
{
    open(dataFile("cloud_one.cloudv2"));
    state->setPath({}); // as if nothing had been chosen yet, with a non-trivial project
    w->setWindowTitle(Caption);
    ModalUi::clearShown();
    // The window and model are taken once, before any command, and every cancelled command must
    // leave both as they are.
    const QStringList before = snapshot();
    const QByteArray model = modelBytes();

    const struct {
        const char *title;
        const char *action;
    } commands[] = {{"新建文件", "NNew"}, {"打开文件", "NOpen"}, {"保存文件为", "NSave"}, {"另存文件为", "NSaveas"}};
    for (const auto &c : commands) {
        SCOPED_TRACE(c.title);
        ModalUi::clearShown();
        ModalUi::setNextFileName(QString());
        control<QAction>(w, c.action)->trigger();
        EXPECT_EQ(ModalUi::fileDialogTitles(), QStringList{u(c.title)});
        // A cancel shows no message.
        EXPECT_TRUE(ModalUi::shown().isEmpty());
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(modelBytes(), model);
        EXPECT_TRUE(state->path().isEmpty());
        EXPECT_EQ(shownCaption(w.get()), Caption);
    }
    // No cancelled command created any file in the test folder.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(FileCommands, DamagedFilesAreRefusedWithTheWindowUnchanged)
{
    // A loaded TCP project with three records is the state each refused open must leave untouched.
    open(dataFile("tcp_three.cloudv2"));
    ModalUi::clearShown();
    const QStringList before = snapshot();
    const QByteArray model = modelBytes();

    const QByteArray mqtt = fileBytes(dataFile("mqtt_empty.cloudv2"));
    const QByteArray tcp = fileBytes(dataFile("tcp_three.cloudv2"));
    QByteArray count1001 = mqtt;
    // The count of the empty MQTT file sits at bytes 680 and 681, little-endian; 1001 is 0x03E9,
    // written as 0xE9 then 0x03.
    count1001[680] = char(1001 & 0xFF);
    count1001[681] = char(1001 >> 8);
    QByteArray count65535 = tcp;
    // The count of the three-record TCP file sits at bytes 281 and 282; 0xFFFF claims 65535
    // records, far more than follow.
    count65535[281] = char(0xFF);
    count65535[282] = char(0xFF);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"empty", QByteArray()},
                 {"nine", mqtt.left(9)},
                 {"cut_block", mqtt.left(400)},
                 {"cut_record", tcp.left(457 - 20)},
                 {"count_1001", count1001 + QByteArray(58 * 1001, 'r')},
                 {"count_65535", count65535}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        putFile(file, c.bytes);
        ModalUi::clearShown();
        open(file);
        // Exactly one message, naming the file in native separators.
        ASSERT_EQ(ModalUi::shown().size(), 1);
        EXPECT_TRUE(ModalUi::shown()[0].text.contains(QDir::toNativeSeparators(file)));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(modelBytes(), model);
    }

    ModalUi::clearShown();
    // A file that does not exist is refused the same way.
    open(path("absent.cloudv2"));
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(ModalUi::shown()[0].text.contains(QDir::toNativeSeparators(path("absent.cloudv2"))));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FileCommands, FailedSaveSaysWhyAndKeepsPathAndEarlierFile)
{
    const QString earlier = path("earlier.cloudv2");
    ModalUi::setNextFileName(earlier);
    control<QAction>(w, "NSaveas")->trigger();
    const QByteArray earlierBytes = fileBytes(earlier);
    // The first save writes an empty MQTT project of 682 bytes, the file that must survive the
    // failed save.
    ASSERT_EQ(earlierBytes.size(), 682);

    // A regular file named plain makes any path below it impossible to create.
    putFile(path("plain"), "not a folder");
    const QString bad = path("plain/p.cloudv2"); // its parent is a regular file
    control<QLineEdit>(w, "EditUserMQTT")->setText(u("changed"));
    ModalUi::clearShown();
    ModalUi::setNextFileName(bad);
    control<QAction>(w, "NSaveas")->trigger();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(ModalUi::shown()[0].text.contains(QDir::toNativeSeparators(bad)));
    // The failed Save As keeps the earlier path and does not touch the earlier file.
    EXPECT_EQ(state->path(), earlier);
    // The trailing asterisk marks the edit made before the failed save as still unsaved.
    EXPECT_EQ(shownCaption(w.get()), earlier + QLatin1Char('*')); // the change is still unsaved
    EXPECT_EQ(fileBytes(earlier), earlierBytes);

    // Save to a path that has become a folder.
    QDir(dir.path()).mkdir(QStringLiteral("folder.cloudv2"));
    state->setPath(path("folder.cloudv2"));
    ModalUi::clearShown();
    control<QAction>(w, "NSave")->trigger();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(ModalUi::shown()[0].text.contains(QDir::toNativeSeparators(path("folder.cloudv2"))));
    // The failed save leaves the folder in place.
    EXPECT_TRUE(QFileInfo(path("folder.cloudv2")).isDir());

    // Save asking for a name that cannot be written leaves the path empty; the next Save asks again.
    state->setPath({});
    ModalUi::clearShown();
    ModalUi::setNextFileName(bad);
    control<QAction>(w, "NSave")->trigger();
    // The failed save reports once and does not keep the path it was given.
    EXPECT_EQ(ModalUi::shown().size(), 1);
    EXPECT_TRUE(state->path().isEmpty());
    ModalUi::setNextFileName(QString());
    control<QAction>(w, "NSave")->trigger();
    // With the path still empty, the next Save shows the save dialog again.
    EXPECT_EQ(ModalUi::fileDialogTitles(), (QStringList{u("保存文件为"), u("保存文件为")}));
    EXPECT_EQ(fileBytes(earlier), earlierBytes);
}

// The settings the window shows after Open, and what its Save writes of them, agree with what cloudcfg-cli
// takes from the file (openedSettings) and keeps when it saves (storeShownSettings). Opening is no edit.
TEST_F(FileCommands, TheOpenedSettingsAndWhatSaveKeepsAgreeWithTheCommandLinePath)
{
    const struct {
        const char *what;
        quint16 serialWord, uploadPeriod, protocol;
    } cases[] = {
        {"mqtt", 0x0810, 60, ProtocolMqtt},
        {"tcp_items_out_of_range", quint16((3u << 10) | (3u << 4) | (3u << 2) | 3u), 5, ProtocolTcp},
        {"cloud_long_period", 0x2419, 9000, ProtocolCloud},
        {"no_protocol", 0x0810, 8, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TProjectSettings stored;
        stored.SerialWord = c.serialWord;
        stored.UploadPeriod = c.uploadPeriod;
        stored.ReplyWait = 300;
        stored.CommandInterval = 700;
        stored.CloudProtocol = c.protocol;
        ASSERT_TRUE(stored.MqttBlock.ClientID.setText("client"));
        ASSERT_TRUE(stored.TcpBlock.Addr.setText("tcp.example"));
        ASSERT_TRUE(stored.CloudBlock.DeviceID.setText("device"));
        const QString file = path("stored.cloudv2");
        // The file is written directly with projectfile and an empty table, so the window only
        // ever reads it.
        ASSERT_TRUE(projectfile::writeFile(file, stored, {}).ok());

        ProjectDocument document;
        MainWindow window(document);
        ModalUi::setNextFileName(file);
        control<QAction>(&window, "NOpen")->trigger();
        // The settings the command-line path takes from this file, starting from the initial
        // settings.
        const TProjectSettings shown = openedSettings(stored, initialSettings());
        expectControlsShow(&window, shown);
        // Compares only each field's bytes at its offset and width, so padding between fields does
        // not count.
        for (const SettingsField &f : settingsFields())
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(&document.settings()) + f.offset, f.width),
                      QByteArray(reinterpret_cast<const char *>(&shown) + f.offset, f.width))
                << f.qualifiedName().toStdString();
        EXPECT_FALSE(document.isModified());

        TProjectSettings bySettings = stored;
        // What the command-line path keeps on save: the shown settings merged into a copy of the
        // stored ones.
        storeShownSettings(shown, bySettings);
        const QString copy = path("copy.cloudv2");
        ModalUi::setNextFileName(copy);
        control<QAction>(&window, "NSaveas")->trigger();
        // Save As from the window must write exactly the bytes projectfile gives for those merged
        // settings and an empty table.
        EXPECT_EQ(fileBytes(copy), projectfile::toBytes(bySettings, {}));
    }
}
