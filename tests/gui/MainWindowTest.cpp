/*
 * Checks the main window built on a ProjectDocument: its starting controls and texts, the object
 * name of each control, the protocol panels and tab order, the input rules of the settings edits,
 * the reply-wait and command-interval pair, resizing, and the batch-download window. The fixture
 * gives each test a new document and a window on it, with ModalUi switched to test mode first.
 * Settings entered through the controls are read back from state->settings(), so the tests show
 * that edits reach the document as they are made, and that turning pages copies nothing.
 */
#include "MainWindow.h"
#include "AppSetup.h"
#include "BatchDownloadWindow.h"
#include "ControlLookup.h"
#include "Gbk.h"
#include "ListLookup.h"
#include "ModalUi.h"
#include "NumericEdit.h"
#include "ProjectDocument.h"
#include "ShownCaption.h"
#include "Utf8.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Holds a new document and window for each test. The window is built on `*state`, and w is
// declared after state, so w is destroyed first.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Switched on before the window is built, so message boxes raised from then on go through
        // ModalUi's test mode.
        ModalUi::setTestMode(true);
        state = std::make_unique<ProjectDocument>();
        w = std::make_unique<MainWindow>(*state);
    }
    // Sends a focus-out event straight to the edit, so its on-leave handling runs without a shown
    // window or a real focus change.
    void leave(QWidget *edit)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
    std::unique_ptr<ProjectDocument> state;
    std::unique_ptr<MainWindow> w;
};

} // namespace

TEST_F(MainWindowTest, InitialState)
{
    EXPECT_EQ(shownCaption(w.get()), u("KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置"));
    // The window opens on page 1, the communication and download page.
    EXPECT_EQ(control<QTabWidget>(w, "PageControl1")->currentIndex(), 1);
    EXPECT_EQ(control<QTabWidget>(w, "PageControl1")->tabText(0), u("变量管理"));
    EXPECT_EQ(control<QTabWidget>(w, "PageControl1")->tabText(1), u("通讯设置及下载"));
    EXPECT_EQ(listlookup::rowCount(control<QTreeView>(w, "ListView1")), 0);
    EXPECT_EQ(control<QTreeView>(w, "ListView1")->model()->columnCount(), 12); // the entry's 11 and the read value

    // Protocol 0, MQTT, is selected, and only its panel is visible.
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxNetChOneNETProt")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxNetChOneNETProt")->currentText(), u("MQTT协议"));
    EXPECT_FALSE(control<QFrame>(w, "PanelMQTT")->isHidden());
    EXPECT_TRUE(control<QFrame>(w, "PanelTCP")->isHidden());
    EXPECT_TRUE(control<QFrame>(w, "PanelZTY")->isHidden());

    // Each serial box's starting text and item count.
    const struct {
        QComboBox *box;
        const char *text;
        int count;
    } serial[] = {{control<QComboBox>(w, "ComboBoxBaud"), "9600", 5},
                  {control<QComboBox>(w, "ComboBoxBits"), "8", 2},
                  {control<QComboBox>(w, "ComboBoxCheck"), "NONE", 3},
                  {control<QComboBox>(w, "ComboBoxStop"), "1", 2}};
    for (const auto &s : serial) {
        EXPECT_EQ(s.box->currentText(), u(s.text));
        EXPECT_EQ(s.box->count(), s.count);
        // The PLC's line is chosen here too, from the boxes' items only.
        EXPECT_TRUE(s.box->isEnabled());
        // Non-editable, so the line settings can come only from the listed items.
        EXPECT_FALSE(s.box->isEditable());
    }
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditComInt")->text(), u("100"));
    EXPECT_TRUE(control<NumericEdit>(w, "RzSpinEditComInt")->isEnabled());
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditIInt")->text(), u("200"));
    // The command interval edit starts at 200, twice the reply wait of 100, and cannot be edited
    // directly.
    EXPECT_FALSE(control<NumericEdit>(w, "RzSpinEditIInt")->isEnabled());
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit1")->value(), 8);
    // The upload period runs from 8 to 3000 and starts at its minimum.
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit1")->minimum(), 8);
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit1")->maximum(), 3000);
    EXPECT_FALSE(control<QCheckBox>(w, "CheckBox1")->isChecked());
    // The registration packet edit holds "00" and stays disabled until CheckBox1 is ticked.
    EXPECT_EQ(control<QLineEdit>(w, "EditREGPagTCP")->text(), u("00"));
    EXPECT_FALSE(control<QLineEdit>(w, "EditREGPagTCP")->isEnabled());
    // No serial ports are listed when the window opens.
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxDownCom")->count(), 0);
    EXPECT_EQ(control<QComboBox>(w, "ComboBoxDownCom")->currentText(), QString());
    EXPECT_EQ(control<QPushButton>(w, "ButtonOpen")->text(), u("打开串口"));
    EXPECT_TRUE(control<QTextEdit>(w, "RichEdit1")->toPlainText().isEmpty());
    EXPECT_TRUE(control<QTextEdit>(w, "RichEdit1")->isReadOnly());
    EXPECT_TRUE(control<QProgressBar>(w, "ProgressBar1")->isHidden());
    EXPECT_EQ(control<QProgressBar>(w, "ProgressBar1")->maximum(), 100);
    EXPECT_FALSE(control<QProgressBar>(w, "ProgressBar1")->isTextVisible()); // no "83%" beside "下载成功！"
    // The open button's caption follows the port as the device session reports it: no timer polls it.
    EXPECT_EQ(w->findChild<QTimer *>(QStringLiteral("Timer1")), nullptr);

    EXPECT_EQ(control<QLineEdit>(w, "EditHartStepMQTT")->text(), u("300"));
    EXPECT_EQ(control<QLineEdit>(w, "EditPortMQTT")->text(), u("1811"));
    EXPECT_EQ(control<QLineEdit>(w, "EditUserMQTT")->text(), u("user"));
    EXPECT_EQ(control<QLineEdit>(w, "EditGetMesMQTT")->text(), u("sub"));
    EXPECT_EQ(control<QLineEdit>(w, "EditSendMesMQTT")->text(), u("pub"));
    EXPECT_EQ(control<QLineEdit>(w, "EditClientIDMQTT")->text(), QString());
    EXPECT_EQ(control<QLineEdit>(w, "EditGetMesReqMQTT")->text(), u("none"));
    EXPECT_EQ(control<QLineEdit>(w, "EditHartStepTCP")->text(), u("0"));
    EXPECT_EQ(control<QLineEdit>(w, "EditDeviceIDZTY")->text(), u("user"));
    EXPECT_EQ(control<QLineEdit>(w, "EditPswMQTT")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(control<QLineEdit>(w, "EditPswZTY")->echoMode(), QLineEdit::Password);
    // The MQTT password starts with some text but is shown masked.
    EXPECT_FALSE(control<QLineEdit>(w, "EditPswMQTT")->text().isEmpty());
    // The three server address edits start with the same dotted IPv4 address.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)"))
                    .match(control<QLineEdit>(w, "EditAddrMQTT")->text())
                    .hasMatch());
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrTCP")->text(), control<QLineEdit>(w, "EditAddrMQTT")->text());
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrZTY")->text(), control<QLineEdit>(w, "EditAddrMQTT")->text());
}

TEST_F(MainWindowTest, EveryControlCarriesItsName)
{
    const char *names[] = {"Label9",
                           "ComboBoxDownCom",
                           "ButtonOpen",
                           "PageControl1",
                           "TabSheet1",
                           "TabSheet3",
                           "ListView1",
                           "ButtonNew",
                           "ButtonModify",
                           "ButtonDel",
                           "GroupBoxComSet",
                           "ComboBoxBaud",
                           "ComboBoxBits",
                           "ComboBoxCheck",
                           "ComboBoxStop",
                           "RzSpinEditComInt",
                           "RzSpinEditIInt",
                           "Label27",
                           "Label28",
                           "GroupBox1",
                           "lbl67",
                           "ComboBoxNetChOneNETProt",
                           "RzSpinEdit1",
                           "Label7",
                           "PanelMQTT",
                           "PanelTCP",
                           "PanelZTY",
                           "EditHartStepMQTT",
                           "EditAddrMQTT",
                           "EditPortMQTT",
                           "EditUserMQTT",
                           "EditPswMQTT",
                           "EditGetMesMQTT",
                           "EditSendMesMQTT",
                           "EditClientIDMQTT",
                           "EditGetMesReqMQTT",
                           "EditHartTCP",
                           "EditHartStepTCP",
                           "EditAddrTCP",
                           "EditPortTCP",
                           "CheckBox1",
                           "EditREGPagTCP",
                           "EditAddrZTY",
                           "EditPortZTY",
                           "EditDeviceIDZTY",
                           "EditPswZTY",
                           "ButtonReadVer",
                           "ButtonReadStrong",
                           "Button1",
                           "ButtonDownload",
                           "Button2",
                           "Label11",
                           "Label12",
                           "Label13",
                           "Label10",
                           "RichEdit1",
                           "ProgressBar1",
                           "MainMenu1"};
    // findChild searches the whole tree, so each name only has to exist somewhere under the
    // window.
    for (const char *name : names)
        EXPECT_NE(w->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;

    EXPECT_EQ(control<QPushButton>(w, "ButtonDownload")->toolTip(), u("下载配置"));
    // The variable dialogs have labels of the same names: the step labels are looked up on their page.
    const QWidget *settingsPage = control<QWidget>(w, "TabSheet3");
    EXPECT_EQ(control<QLabel>(settingsPage, "Label11")->text(), u("第一步"));
    EXPECT_EQ(control<QLabel>(settingsPage, "Label13")->text(), u("第三步"));
    EXPECT_EQ(control<QMenu>(w, "N1")->title(), u("文件"));
    const QList<QAction *> fileItems = control<QMenu>(w, "N1")->actions();
    QStringList captions;
    for (QAction *a : fileItems) {
        if (a->isVisible()) // the recent files, none yet, and their separator are hidden
            captions << a->text();
    }
    EXPECT_EQ(captions,
              QStringList({u("新建"), u("打开"), u("保存"), u("另存为"), u("导出云文件"), u("导入变量表(&I)…"),
                           u("导出变量表(&X)…"), u("导入寄存器表…"), u("保存为模板…"), u("插入模板…"),
                           u("下载记录(&D)"), u("生产工位…"), u("生成调试报告(&P)…"), u("退出")}));
    // The export item is found by name whether or not it is among the visible captions above.
    EXPECT_EQ(control<QAction>(w, "excel2")->text(), u("导出云平台变量文件(excel)"));
    EXPECT_EQ(control<QAction>(w, "N4")->text(), u("关于"));
}

TEST_F(MainWindowTest, ProtocolSelectsThePanelAndHiddenPanelsKeepTheirTexts)
{
    control<QLineEdit>(w, "EditUserMQTT")->setText(u("alice"));
    // Index 1 shows the TCP panel and index 2 the ZTY panel, each hiding the others.
    control<QComboBox>(w, "ComboBoxNetChOneNETProt")->setCurrentIndex(1);
    EXPECT_TRUE(control<QFrame>(w, "PanelMQTT")->isHidden());
    EXPECT_FALSE(control<QFrame>(w, "PanelTCP")->isHidden());
    control<QComboBox>(w, "ComboBoxNetChOneNETProt")->setCurrentIndex(2);
    EXPECT_FALSE(control<QFrame>(w, "PanelZTY")->isHidden());
    EXPECT_TRUE(control<QFrame>(w, "PanelTCP")->isHidden());
    control<QComboBox>(w, "ComboBoxNetChOneNETProt")->setCurrentIndex(0);
    EXPECT_FALSE(control<QFrame>(w, "PanelMQTT")->isHidden());
    // Text typed into a hidden panel survives the panel being hidden and shown again.
    EXPECT_EQ(control<QLineEdit>(w, "EditUserMQTT")->text(), u("alice"));

    // Typed text that matches no item selects nothing and leaves the panels as they are.
    control<QComboBox>(w, "ComboBoxNetChOneNETProt")->lineEdit()->setText(u("abc"));
    EXPECT_FALSE(control<QFrame>(w, "PanelMQTT")->isHidden());
    EXPECT_TRUE(control<QFrame>(w, "PanelTCP")->isHidden());
    EXPECT_TRUE(control<QFrame>(w, "PanelZTY")->isHidden());
    EXPECT_EQ(state->settings().CloudProtocol, 65535);
}

TEST_F(MainWindowTest, TabFromTheProtocolBoxGoesIntoTheShownPanel)
{
    w->show();
    // Keyboard focus moves only in a shown, active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    control<QComboBox>(w, "ComboBoxNetChOneNETProt")->setCurrentIndex(1);
    control<QComboBox>(w, "ComboBoxNetChOneNETProt")->setFocus();
    // With TCP selected, Tab leaves the protocol box for the first edit of the TCP panel and skips
    // the hidden panels.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(w, "EditHartTCP"));
}

// What would change the command a text is sent in cannot be typed: a control character anywhere, a comma
// where the field travels between commas (all but the client ID, which is sent alone).
TEST_F(MainWindowTest, SettingsEditsRefuseWhatWouldChangeTheCommandsSent)
{
    // Each edit, the keys typed and the text it must keep. The client ID keeps its comma; every
    // other field drops it.
    const struct {
        QLineEdit *edit;
        const char *typed;
        const char *kept;
    } cases[] = {
        {control<QLineEdit>(w, "EditPswMQTT"), "pa,ss", "pass"},
        {control<QLineEdit>(w, "EditHartTCP"), "hi,there", "hithere"},
        {control<QLineEdit>(w, "EditDeviceIDZTY"), "d,1", "d1"},
        {control<QLineEdit>(w, "EditAddrMQTT"), "a,b", "ab"},
        {control<QLineEdit>(w, "EditClientIDMQTT"), "id,1", "id,1"},
        {control<QLineEdit>(w, "EditGetMesReqMQTT"), "re,ply", "reply"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        c.edit->clear();
        QTest::keyClicks(c.edit, u(c.typed));
        EXPECT_EQ(c.edit->text(), u(c.kept));
        // A paste goes through the same check: the whole text is refused.
        c.edit->clear();
        // A CR LF inside an insert makes the whole insert refused, so the edit stays empty.
        c.edit->insert(u("x\r\nAT+REBOOT"));
        EXPECT_EQ(c.edit->text(), QString());
    }
}

TEST_F(MainWindowTest, RegistrationPacketSwitch)
{
    // Ticking enables the packet edit. Unticking puts back "00" and disables it, so a later tick
    // starts again from "00".
    control<QCheckBox>(w, "CheckBox1")->click();
    EXPECT_TRUE(control<QLineEdit>(w, "EditREGPagTCP")->isEnabled());
    control<QLineEdit>(w, "EditREGPagTCP")->setText(u("AB12"));
    control<QCheckBox>(w, "CheckBox1")->click();
    EXPECT_EQ(control<QLineEdit>(w, "EditREGPagTCP")->text(), u("00"));
    EXPECT_FALSE(control<QLineEdit>(w, "EditREGPagTCP")->isEnabled());
    control<QCheckBox>(w, "CheckBox1")->click();
    EXPECT_TRUE(control<QLineEdit>(w, "EditREGPagTCP")->isEnabled());
    EXPECT_EQ(control<QLineEdit>(w, "EditREGPagTCP")->text(), u("00"));
}

TEST_F(MainWindowTest, CommandIntervalFollowsTheReplyWaitOnEveryChange)
{
    NumericEdit *wait = control<NumericEdit>(w, "RzSpinEditComInt");
    wait->clear();
    QStringList seen;
    // Records the interval after every keystroke. Typing "50" gives "5" and then "50", so the
    // interval reads 10 and then 100: twice the wait at each step.
    QObject::connect(wait, &QLineEdit::textChanged, [&] { seen << control<NumericEdit>(w, "RzSpinEditIInt")->text(); });
    QTest::keyClicks(wait, u("50"));
    EXPECT_EQ(seen, QStringList({u("10"), u("100")}));
    // Leaving with 50 raises the wait to 100, and the interval follows to 200.
    leave(wait);
    EXPECT_EQ(wait->text(), u("100"));
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditIInt")->text(), u("200"));

    wait->clear();
    // While typing, 5000 stands and the interval shows 10,000. Leaving lowers the wait to 1,000
    // and the interval to 2,000, so the wait is kept between 100 and 1,000.
    QTest::keyClicks(wait, u("5000"));
    EXPECT_EQ(wait->text(), u("5000"));
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditIInt")->text(), u("10,000"));
    leave(wait);
    EXPECT_EQ(wait->text(), u("1,000"));
    EXPECT_EQ(control<NumericEdit>(w, "RzSpinEditIInt")->text(), u("2,000"));

    // The document holds the clamped values, not the typed ones.
    EXPECT_EQ(state->settings().ReplyWait, 1000);
    EXPECT_EQ(state->settings().CommandInterval, 2000);
}

TEST_F(MainWindowTest, TheSettingsAreInTheDocumentOnEitherPage)
{
    control<QSpinBox>(w, "RzSpinEdit1")->setValue(120);
    control<QLineEdit>(w, "EditAddrMQTT")->setText(u("mqtt.example"));
    EXPECT_EQ(state->settings().UploadPeriod, 120);
    EXPECT_EQ(state->settings().MqttBlock.Addr.text(), QByteArray("mqtt.example"));
    const TProjectSettings edited = state->settings();
    control<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
    // The whole settings block is compared byte for byte, so switching to page 0 must not write
    // any field.
    EXPECT_EQ(std::memcmp(&state->settings(), &edited, sizeof edited), 0) << "turning the page stores nothing";
    EXPECT_EQ(state->settings().SerialWord, 0x0810);
    EXPECT_EQ(state->settings().ReplyWait, 100);
    EXPECT_EQ(state->settings().CommandInterval, 200);

    // Nothing is written back into the box on return: it shows what the document holds.
    control<QSpinBox>(w, "RzSpinEdit1")->setValue(500);
    EXPECT_EQ(state->settings().UploadPeriod, 500);
    control<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
    // Returning to the page shows the document's value instead of reloading an older copy.
    EXPECT_EQ(control<QSpinBox>(w, "RzSpinEdit1")->value(), 500);
    EXPECT_EQ(state->settings().UploadPeriod, 500);
}

TEST_F(MainWindowTest, SettingsEditsTakeOnlyWhatTheirFieldHolds)
{
    // Port: 10 bytes with the terminator.
    control<QLineEdit>(w, "EditPortMQTT")->clear();
    // The port field holds 10 bytes with its terminator, so 11 typed digits keep only the first 9.
    QTest::keyClicks(control<QLineEdit>(w, "EditPortMQTT"), u("12345678901"));
    EXPECT_EQ(control<QLineEdit>(w, "EditPortMQTT")->text(), u("123456789"));
    // Server address: 50 bytes; Chinese characters count two.
    control<QLineEdit>(w, "EditAddrTCP")->clear();
    // 24 Chinese characters take 48 bytes in GBK.
    control<QLineEdit>(w, "EditAddrTCP")->insert(QString(24, QChar(0x4E2D)));
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrTCP")->text().size(), 24);
    // "ab" would make 50 bytes and leave no room for the terminator, so the whole insert is
    // refused.
    control<QLineEdit>(w, "EditAddrTCP")->insert(QStringLiteral("ab"));
    EXPECT_EQ(control<QLineEdit>(w, "EditAddrTCP")->text().size(),
              24); // 48 + 2 bytes would leave no room for the terminator: refused
    control<QLineEdit>(w, "EditAddrTCP")->insert(QStringLiteral("a"));
    // One more ASCII byte fits, making 49.
    EXPECT_EQ(gbk::byteLength(control<QLineEdit>(w, "EditAddrTCP")->text()), 49);
    // Characters GBK cannot hold never reach the edit.
    control<QLineEdit>(w, "EditUserMQTT")->clear();
    // A character GBK cannot encode makes the insert refused.
    control<QLineEdit>(w, "EditUserMQTT")->insert(QString::fromUtf8("\U0001F600"));
    EXPECT_EQ(control<QLineEdit>(w, "EditUserMQTT")->text(), QString());

    // The document's TCP address holds the same 49 bytes the edit shows.
    EXPECT_EQ(state->settings().TcpBlock.Addr.text().size(), 49);
}

TEST_F(MainWindowTest, AboutAndExit)
{
    ModalUi::clearShown();
    // The About action raises exactly one recorded box.
    control<QAction>(w, "N4")->trigger();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().at(0).text, u("版本V2.0 20210610"));
    w->show();
    EXPECT_TRUE(w->isVisible());
    // The exit action hides the window.
    control<QAction>(w, "NExit")->trigger();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainWindowTest, EnlargingTheWindowGrowsTheListAndTheReplyBoxOnly)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto *list = control<QTreeView>(w, "ListView1");
    auto *reply = control<QTextEdit>(w, "RichEdit1");
    // Maps a control's rectangle into window coordinates, so positions on different pages compare
    // directly.
    const auto onWindow = [this](const char *name) {
        const QWidget *c = control<QWidget>(w, name);
        return QRect(c->mapTo(w.get(), QPoint()), c->size());
    };
    auto *pages = control<QTabWidget>(w, "PageControl1");
    // The controls that keep their size on each page; the buttons under the list keep their distance from
    // the bottom.
    const QStringList fixed[2] = {{"ButtonNew", "ButtonDel", "ComboBoxDownCom", "ButtonOpen"},
                                  {"ButtonDownload", "Button2", "GroupBox1", "RzSpinEditComInt", "ProgressBar1"}};
    struct Measure {
        QList<QSize> sizes;
        QSize list, reply;
        int buttonsToBottom = 0;
    };
    // Visits both pages, since controls on a hidden page are not laid out. processEvents lets each
    // page's layout settle before its sizes are read.
    const auto measure = [&] {
        Measure m;
        for (int page : {0, 1}) {
            pages->setCurrentIndex(page);
            QApplication::processEvents();
            for (const QString &name : fixed[page])
                m.sizes << control<QWidget>(w, name.toLatin1().constData())->size();
        }
        pages->setCurrentIndex(0);
        QApplication::processEvents();
        m.list = list->size();
        m.buttonsToBottom = w->height() - onWindow("ButtonNew").top();
        EXPECT_GE(onWindow("ButtonNew").top(), onWindow("ListView1").bottom());
        pages->setCurrentIndex(1);
        QApplication::processEvents();
        m.reply = reply->size();
        return m;
    };
    const Measure before = measure();
    // An unlimited maximum size lets the window be enlarged and maximised.
    EXPECT_EQ(w->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << "the window can be enlarged and maximised";

    const QSize extra(200, 150);
    w->resize(w->size() + extra);
    // The resize is applied through events, so the test waits until the reply box has taken all of
    // the extra size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->size() == before.reply + extra; }, 2000)) << reply->width();
    const Measure larger = measure();
    // The list and the reply box take the whole 200 × 150 increase. Every fixed control keeps its
    // size, and the buttons under the list keep their distance from the bottom.
    EXPECT_EQ(larger.list, before.list + extra);
    EXPECT_EQ(larger.reply, before.reply + extra);
    EXPECT_EQ(larger.sizes, before.sizes);
    EXPECT_EQ(larger.buttonsToBottom, before.buttonsToBottom);

    // Back at the first size the list and the reply box are as they were.
    w->resize(w->size() - extra);
    // Shrinking back must return both growing controls to their first sizes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->size() == before.reply; }, 2000)) << reply->width();
    const Measure back = measure();
    EXPECT_EQ(back.list, before.list);
    EXPECT_EQ(back.reply, before.reply);
}

TEST_F(MainWindowTest, BatchDownloadButtonOpensTheBatchWindowOnTheProject)
{
    QPushButton *batch = control<QPushButton>(w, "ButtonBatchDownload");
    EXPECT_EQ(batch->text(), u("批量下载…"));
    // No batch window exists before the click; the click creates one as a child of the main
    // window.
    EXPECT_TRUE(w->findChildren<BatchDownloadWindow *>().isEmpty());
    batch->click();
    const QList<BatchDownloadWindow *> opened = w->findChildren<BatchDownloadWindow *>();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first()->isVisible());
    // It opens idle, with no download running, and is closed so nothing stays open after the test.
    EXPECT_FALSE(opened.first()->running());
    opened.first()->close();
}
