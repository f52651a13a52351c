#include "AppSetup.h"
#include "Gbk.h"
#include "ModalUi.h"
#include "NumericEdit.h"
#include "TFormMain.h"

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
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString u(const char *s) { return QString::fromUtf8(s); }

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalUi::setTestMode(true);
        state = std::make_unique<ProjectState>();
        w = std::make_unique<TFormMain>(*state);
    }
    void leave(QWidget *edit)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
    }
    std::unique_ptr<ProjectState> state;
    std::unique_ptr<TFormMain> w;
};

} // namespace

TEST_F(MainWindow, InitialState)
{
    EXPECT_EQ(w->windowTitle(), u("KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置"));
    EXPECT_EQ(w->PageControl1->currentIndex(), 1);
    EXPECT_EQ(w->PageControl1->tabText(0), u("变量管理"));
    EXPECT_EQ(w->PageControl1->tabText(1), u("通讯设置及下载"));
    EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(w->ListView1->columnCount(), 11);

    EXPECT_EQ(w->ComboBoxNetChOneNETProt->currentIndex(), 0);
    EXPECT_EQ(w->ComboBoxNetChOneNETProt->currentText(), u("MQTT协议"));
    EXPECT_FALSE(w->PanelMQTT->isHidden());
    EXPECT_TRUE(w->PanelTCP->isHidden());
    EXPECT_TRUE(w->PanelZTY->isHidden());

    const struct {
        QComboBox *box;
        const char *text;
        int count;
    } serial[] = {{w->ComboBoxBaud, "9600", 5}, {w->ComboBoxBits, "8", 2}, {w->ComboBoxCheck, "NONE", 3},
                  {w->ComboBoxStop, "1", 2}};
    for (const auto &s : serial) {
        EXPECT_EQ(s.box->currentText(), u(s.text));
        EXPECT_EQ(s.box->count(), s.count);
        EXPECT_FALSE(s.box->isEnabled());
    }
    EXPECT_EQ(w->RzSpinEditComInt->text(), u("100"));
    EXPECT_TRUE(w->RzSpinEditComInt->isEnabled());
    EXPECT_EQ(w->RzSpinEditIInt->text(), u("200"));
    EXPECT_FALSE(w->RzSpinEditIInt->isEnabled());
    EXPECT_EQ(w->RzSpinEdit1->value(), 8);
    EXPECT_EQ(w->RzSpinEdit1->minimum(), 8);
    EXPECT_EQ(w->RzSpinEdit1->maximum(), 3000);
    EXPECT_FALSE(w->CheckBox1->isChecked());
    EXPECT_EQ(w->EditREGPagTCP->text(), u("00"));
    EXPECT_FALSE(w->EditREGPagTCP->isEnabled());
    EXPECT_EQ(w->ComboBoxDownCom->count(), 0);
    EXPECT_EQ(w->ComboBoxDownCom->currentText(), QString());
    EXPECT_EQ(w->ButtonOpen->text(), u("打开串口"));
    EXPECT_TRUE(w->RichEdit1->toPlainText().isEmpty());
    EXPECT_TRUE(w->RichEdit1->isReadOnly());
    EXPECT_TRUE(w->ProgressBar1->isHidden());
    EXPECT_EQ(w->ProgressBar1->maximum(), 100);
    EXPECT_FALSE(w->ProgressBar1->isTextVisible()); // no "83%" beside "下载成功！"
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 100);

    EXPECT_EQ(w->EditHartStepMQTT->text(), u("300"));
    EXPECT_EQ(w->EditPortMQTT->text(), u("1811"));
    EXPECT_EQ(w->EditUserMQTT->text(), u("user"));
    EXPECT_EQ(w->EditGetMesMQTT->text(), u("sub"));
    EXPECT_EQ(w->EditSendMesMQTT->text(), u("pub"));
    EXPECT_EQ(w->EditClientIDMQTT->text(), QString());
    EXPECT_EQ(w->EditGetMesReqMQTT->text(), u("none"));
    EXPECT_EQ(w->EditHartStepTCP->text(), u("0"));
    EXPECT_EQ(w->EditDeviceIDZTY->text(), u("user"));
    EXPECT_EQ(w->EditPswMQTT->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w->EditPswZTY->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w->EditPswMQTT->text().isEmpty());
    // The three server address edits start with the same dotted IPv4 address.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{1,3}(\.\d{1,3}){3}$)")).match(w->EditAddrMQTT->text()).hasMatch());
    EXPECT_EQ(w->EditAddrTCP->text(), w->EditAddrMQTT->text());
    EXPECT_EQ(w->EditAddrZTY->text(), w->EditAddrMQTT->text());
}

TEST_F(MainWindow, EveryControlCarriesItsName)
{
    const char *names[] = {
        "Label9", "ComboBoxDownCom", "ButtonOpen", "PageControl1", "TabSheet1", "TabSheet3", "ListView1", "ButtonNew",
        "ButtonModify", "ButtonDel", "GroupBoxComSet", "ComboBoxBaud", "ComboBoxBits", "ComboBoxCheck", "ComboBoxStop",
        "RzSpinEditComInt", "RzSpinEditIInt", "Label27", "Label28", "GroupBox1", "lbl67", "ComboBoxNetChOneNETProt",
        "RzSpinEdit1", "Label7", "PanelMQTT", "PanelTCP", "PanelZTY", "EditHartStepMQTT", "EditAddrMQTT",
        "EditPortMQTT", "EditUserMQTT", "EditPswMQTT", "EditGetMesMQTT", "EditSendMesMQTT", "EditClientIDMQTT",
        "EditGetMesReqMQTT", "EditHartTCP", "EditHartStepTCP", "EditAddrTCP", "EditPortTCP", "CheckBox1",
        "EditREGPagTCP", "EditAddrZTY", "EditPortZTY", "EditDeviceIDZTY", "EditPswZTY", "ButtonReadVer",
        "ButtonReadStrong", "Button1", "ButtonDownload", "Button2", "Label11", "Label12", "Label13", "Label10",
        "RichEdit1", "ProgressBar1", "MainMenu1", "Timer1"};
    for (const char *name : names)
        EXPECT_NE(w->findChild<QObject *>(QString::fromLatin1(name)), nullptr) << name;

    EXPECT_EQ(w->ButtonDownload->toolTip(), u("下载配置"));
    EXPECT_EQ(w->Label11->text(), u("第一步"));
    EXPECT_EQ(w->Label13->text(), u("第三步"));
    EXPECT_EQ(w->N1->title(), u("文件"));
    const QList<QAction *> fileItems = w->N1->actions();
    QStringList captions;
    for (QAction *a : fileItems)
        captions << a->text();
    EXPECT_EQ(captions, QStringList({u("新建"), u("打开"), u("保存"), u("另存为"), u("导出云文件"), u("退出")}));
    EXPECT_EQ(w->excel2->text(), u("导出云平台变量文件(excel)"));
    EXPECT_EQ(w->N4->text(), u("关于"));
}

TEST_F(MainWindow, ProtocolSelectsThePanelAndHiddenPanelsKeepTheirTexts)
{
    w->EditUserMQTT->setText(u("alice"));
    w->ComboBoxNetChOneNETProt->setCurrentIndex(1);
    EXPECT_TRUE(w->PanelMQTT->isHidden());
    EXPECT_FALSE(w->PanelTCP->isHidden());
    w->ComboBoxNetChOneNETProt->setCurrentIndex(2);
    EXPECT_FALSE(w->PanelZTY->isHidden());
    EXPECT_TRUE(w->PanelTCP->isHidden());
    w->ComboBoxNetChOneNETProt->setCurrentIndex(0);
    EXPECT_FALSE(w->PanelMQTT->isHidden());
    EXPECT_EQ(w->EditUserMQTT->text(), u("alice"));

    // Typed text that matches no item selects nothing and leaves the panels as they are.
    w->ComboBoxNetChOneNETProt->lineEdit()->setText(u("abc"));
    EXPECT_FALSE(w->PanelMQTT->isHidden());
    EXPECT_TRUE(w->PanelTCP->isHidden());
    EXPECT_TRUE(w->PanelZTY->isHidden());
    w->CollectSettings();
    EXPECT_EQ(state->Settings.CloudProtocol, 65535);
}

TEST_F(MainWindow, TabFromTheProtocolBoxGoesIntoTheShownPanel)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->ComboBoxNetChOneNETProt->setCurrentIndex(1);
    w->ComboBoxNetChOneNETProt->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->EditHartTCP);
}

// What would change the command a text is sent in cannot be typed: a control character anywhere, a comma
// where the field travels between commas (all but the client ID, which is sent alone).
TEST_F(MainWindow, SettingsEditsRefuseWhatWouldChangeTheCommandsSent)
{
    const struct {
        QLineEdit *edit;
        const char *typed;
        const char *kept;
    } cases[] = {
        {w->EditPswMQTT, "pa,ss", "pass"},     {w->EditHartTCP, "hi,there", "hithere"},
        {w->EditDeviceIDZTY, "d,1", "d1"},     {w->EditAddrMQTT, "a,b", "ab"},
        {w->EditClientIDMQTT, "id,1", "id,1"}, {w->EditGetMesReqMQTT, "re,ply", "reply"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        c.edit->clear();
        QTest::keyClicks(c.edit, u(c.typed));
        EXPECT_EQ(c.edit->text(), u(c.kept));
        // A paste goes through the same check: the whole text is refused.
        c.edit->clear();
        c.edit->insert(u("x\r\nAT+REBOOT"));
        EXPECT_EQ(c.edit->text(), QString());
    }
}

TEST_F(MainWindow, RegistrationPacketSwitch)
{
    w->CheckBox1->click();
    EXPECT_TRUE(w->EditREGPagTCP->isEnabled());
    w->EditREGPagTCP->setText(u("AB12"));
    w->CheckBox1->click();
    EXPECT_EQ(w->EditREGPagTCP->text(), u("00"));
    EXPECT_FALSE(w->EditREGPagTCP->isEnabled());
    w->CheckBox1->click();
    EXPECT_TRUE(w->EditREGPagTCP->isEnabled());
    EXPECT_EQ(w->EditREGPagTCP->text(), u("00"));
}

TEST_F(MainWindow, CommandIntervalFollowsTheReplyWaitOnEveryChange)
{
    TRzNumericEdit *wait = w->RzSpinEditComInt;
    wait->clear();
    QStringList seen;
    QObject::connect(wait, &QLineEdit::textChanged, [&] { seen << w->RzSpinEditIInt->text(); });
    QTest::keyClicks(wait, u("50"));
    EXPECT_EQ(seen, QStringList({u("10"), u("100")}));
    leave(wait);
    EXPECT_EQ(wait->text(), u("100"));
    EXPECT_EQ(w->RzSpinEditIInt->text(), u("200"));

    wait->clear();
    QTest::keyClicks(wait, u("5000"));
    EXPECT_EQ(wait->text(), u("5000"));
    EXPECT_EQ(w->RzSpinEditIInt->text(), u("10,000"));
    leave(wait);
    EXPECT_EQ(wait->text(), u("1,000"));
    EXPECT_EQ(w->RzSpinEditIInt->text(), u("2,000"));

    w->CollectSettings();
    EXPECT_EQ(state->Settings.ReplyWait, 1000);
    EXPECT_EQ(state->Settings.CommandInterval, 2000);
}

TEST_F(MainWindow, TurningToTheVariablePageStoresTheSettings)
{
    w->RzSpinEdit1->setValue(120);
    w->EditAddrMQTT->setText(u("mqtt.example"));
    w->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(state->Settings.UploadPeriod, 120);
    EXPECT_EQ(state->Settings.SerialWord, 0x0810);
    EXPECT_EQ(state->Settings.MqttBlock.Addr.text(), QByteArray("mqtt.example"));
    EXPECT_EQ(state->Settings.ReplyWait, 100);
    EXPECT_EQ(state->Settings.CommandInterval, 200);

    // Back on the settings page the stored period is shown, not what the box held meanwhile.
    w->RzSpinEdit1->setValue(500);
    w->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w->RzSpinEdit1->value(), 120);
}

TEST_F(MainWindow, SettingsEditsTakeOnlyWhatTheirFieldHolds)
{
    // Port: 10 bytes with the terminator.
    w->EditPortMQTT->clear();
    QTest::keyClicks(w->EditPortMQTT, u("12345678901"));
    EXPECT_EQ(w->EditPortMQTT->text(), u("123456789"));
    // Server address: 50 bytes; Chinese characters count two.
    w->EditAddrTCP->clear();
    w->EditAddrTCP->insert(QString(24, QChar(0x4E2D)));
    EXPECT_EQ(w->EditAddrTCP->text().size(), 24);
    w->EditAddrTCP->insert(QStringLiteral("ab"));
    EXPECT_EQ(w->EditAddrTCP->text().size(), 24); // 48 + 2 bytes would leave no room for the terminator: refused
    w->EditAddrTCP->insert(QStringLiteral("a"));
    EXPECT_EQ(gbk::byteLength(w->EditAddrTCP->text()), 49);
    // Characters GBK cannot hold never reach the edit.
    w->EditUserMQTT->clear();
    w->EditUserMQTT->insert(QString::fromUtf8("\U0001F600"));
    EXPECT_EQ(w->EditUserMQTT->text(), QString());

    w->ComboBoxNetChOneNETProt->setCurrentIndex(1);
    w->CollectSettings();
    EXPECT_EQ(state->Settings.TcpBlock.Addr.text().size(), 49);
}

TEST_F(MainWindow, AboutAndExit)
{
    ModalUi::clearShown();
    w->N4->trigger();
    ASSERT_EQ(ModalUi::shown().size(), 1);
    EXPECT_EQ(ModalUi::shown().at(0).text, u("版本V2.0 20210610"));
    w->show();
    EXPECT_TRUE(w->isVisible());
    w->NExit->trigger();
    EXPECT_FALSE(w->isVisible());
}
