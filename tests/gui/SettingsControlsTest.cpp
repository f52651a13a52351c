// The window's settings controls: the control of each row of the settings table, and the settings page that
// puts each edit into the project document as it is made and shows what the document holds.
#include "SettingsControls.h"
#include "ControlLookup.h"
#include "DocumentFixture.h"
#include "Gbk.h"
#include "NumericEdit.h"
#include "ProjectDocument.h"
#include "SettingsPage.h"
#include "Utf8.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstring>

TEST(SettingsControls, EveryRowHasItsControlOnce)
{
    QSet<QString> objectNames;
    ASSERT_EQ(settingsFieldControls().size(), settingsFields().size());
    for (const SettingsFieldControl &f : settingsFieldControls()) {
        if (*f.objectName) {
            EXPECT_FALSE(objectNames.contains(QString::fromLatin1(f.objectName))) << f.objectName;
            objectNames.insert(QString::fromLatin1(f.objectName));
        } else {
            EXPECT_EQ(f.qualifiedName(), QStringLiteral("SerialWord")) << "four boxes make it up";
        }
        EXPECT_EQ(&controlOf(*settingsFieldByName(f.qualifiedName())), &f) << f.name;
    }
}

TEST(SettingsControls, FoundByObjectName)
{
    const SettingsFieldControl *byControl = settingsFieldByObjectName(u"EditClientIDMQTT");
    ASSERT_NE(byControl, nullptr);
    EXPECT_EQ(byControl->qualifiedName(), QStringLiteral("MqttBlock.ClientID"));
    EXPECT_EQ(byControl->width, 100);
    EXPECT_EQ(u(byControl->label), u("客户ID："));
    EXPECT_EQ(controlOf(*settingsFieldByName(u"ReplyWait")).objectName, std::string("RzSpinEditComInt"));
    EXPECT_EQ(settingsFieldByObjectName(u""), nullptr);
    EXPECT_TRUE(settingsFieldByObjectName(u"EditPswZTY")->secret);
}

namespace {

class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    // Leaves an edit the way a click elsewhere does.
    static void leave(QWidget *edit)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    template <typename T> T *at(const char *name) { return control<T>(&page, name); }

    ProjectDocument document;
    SettingsPage page{document};
};

} // namespace

TEST_F(SettingsPageTest, ShowsTheDocumentsSettingsAsItStarts)
{
    // The page's controls hold no values of their own: a new project's settings are what they show.
    const TProjectSettings initial = initialSettings();
    EXPECT_EQ(std::memcmp(&document.settings(), &initial, sizeof initial), 0);
    for (const SettingsFieldControl &f : settingsFieldControls()) {
        if (f.kind == SettingKind::Text) {
            EXPECT_EQ(at<QLineEdit>(f.objectName)->text(), settingText(initial, f)) << f.name;
        }
    }
    EXPECT_EQ(at<QComboBox>("ComboBoxBaud")->currentText(), QStringLiteral("9600"));
    EXPECT_EQ(at<QComboBox>("ComboBoxBits")->currentText(), QStringLiteral("8"));
    EXPECT_EQ(at<QSpinBox>("RzSpinEdit1")->value(), 8);
    EXPECT_EQ(at<QSpinBox>("RzSpinEdit1")->minimum(), settingsFieldByName(u"UploadPeriod")->minimum);
    EXPECT_EQ(at<QSpinBox>("RzSpinEdit1")->maximum(), settingsFieldByName(u"UploadPeriod")->maximum);
    EXPECT_EQ(at<NumericEdit>("RzSpinEditComInt")->text(), QStringLiteral("100"));
    EXPECT_EQ(at<NumericEdit>("RzSpinEditIInt")->text(), QStringLiteral("200"));
    EXPECT_FALSE(document.isModified());
}

TEST_F(SettingsPageTest, TypedTextReachesTheDocumentWithEachKey)
{
    QLineEdit *clientId = at<QLineEdit>("EditClientIDMQTT");
    QStringList stored;
    QObject::connect(&document, &ProjectDocument::settingsChanged,
                     [&] { stored << QString::fromLatin1(document.settings().MqttBlock.ClientID.text()); });
    QTest::keyClicks(clientId, QStringLiteral("ab"));
    EXPECT_EQ(stored, QStringList({QStringLiteral("a"), QStringLiteral("ab")}));
    EXPECT_TRUE(document.isModified());
    // As GBK, as the file and the device take it.
    at<QLineEdit>("EditUserMQTT")->end(false);
    at<QLineEdit>("EditUserMQTT")->insert(u("设备")); // as an input method puts it in
    EXPECT_EQ(document.settings().MqttBlock.User.text(), QByteArray("user\xC9\xE8\xB1\xB8"));
    // The focus never left: nothing else is needed for the document to hold it.
    EXPECT_EQ(document.settings().MqttBlock.ClientID.text(), QByteArray("ab"));
}

TEST_F(SettingsPageTest, ABoundedNumberGoesInBoundedAndItsBoxShowsWhatIsStoredOnceLeft)
{
    const struct {
        const char *control, *typed;
        quint16 TProjectSettings::*member;
        quint16 stored;
        const char *shownWhenLeft;
    } cases[] = {
        {"RzSpinEdit1", "5", &TProjectSettings::UploadPeriod, 8, "8"},
        {"RzSpinEdit1", "2999", &TProjectSettings::UploadPeriod, 2999, "2999"},
        {"RzSpinEditComInt", "5000", &TProjectSettings::ReplyWait, 1000, "1,000"},
        {"RzSpinEditComInt", "50", &TProjectSettings::ReplyWait, 100, "100"},
        {"RzSpinEditComInt", "450", &TProjectSettings::ReplyWait, 450, "450"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget *box = at<QWidget>(c.control);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        // While it is typed the document holds what leaving the box will show, brought into its bounds once.
        EXPECT_EQ(document.settings().*c.member, c.stored);
        leave(box);
        const QString shown = qobject_cast<QSpinBox *>(box) ? static_cast<QSpinBox *>(box)->text()
                                                            : static_cast<NumericEdit *>(box)->text();
        EXPECT_EQ(shown, QString::fromLatin1(c.shownWhenLeft));
        EXPECT_EQ(document.settings().*c.member, c.stored);
    }
    // The interval follows the wait and is stored as it shows.
    EXPECT_EQ(at<NumericEdit>("RzSpinEditIInt")->text(), QStringLiteral("900"));
    EXPECT_EQ(document.settings().CommandInterval, 900);
}

TEST_F(SettingsPageTest, BoxesProtocolAndSwitchGoInAsChosen)
{
    at<QComboBox>("ComboBoxBaud")->setCurrentIndex(4);
    at<QComboBox>("ComboBoxCheck")->setCurrentIndex(2);
    at<QComboBox>("ComboBoxStop")->setCurrentIndex(1);
    EXPECT_EQ(document.settings().SerialWord, 0x2419);

    at<QComboBox>("ComboBoxNetChOneNETProt")->setCurrentIndex(1);
    EXPECT_EQ(document.settings().CloudProtocol, ProtocolTcp);
    at<QCheckBox>("CheckBox1")->click();
    QTest::keyClicks(at<QLineEdit>("EditREGPagTCP"), QStringLiteral("AB"));
    EXPECT_EQ(document.settings().TcpBlock.RegEnabled, 1);
    EXPECT_EQ(document.settings().TcpBlock.REGPag.text(), QByteArray("00AB"));
    // Unticking puts "00" into the packet, and into the document with it.
    at<QCheckBox>("CheckBox1")->click();
    EXPECT_EQ(document.settings().TcpBlock.RegEnabled, 0);
    EXPECT_EQ(document.settings().TcpBlock.REGPag.text(), QByteArray("00"));

    // A typed text that names no protocol is no protocol; the blocks keep their texts.
    at<QComboBox>("ComboBoxNetChOneNETProt")->lineEdit()->setText(QStringLiteral("abc"));
    EXPECT_EQ(document.settings().CloudProtocol, 65535);
    EXPECT_EQ(document.settings().TcpBlock.REGPag.text(), QByteArray("00"));
}

TEST_F(SettingsPageTest, SettingsChangedElsewhereAreShownAndNotStoredAgain)
{
    QSignalSpy changes(&document, &ProjectDocument::settingsChanged);
    TProjectSettings other = document.settings();
    other.SerialWord = serialword::pack(3, 0, 1, 0);
    other.UploadPeriod = 600;
    other.ReplyWait = 300;
    other.CommandInterval = 500;
    ASSERT_TRUE(other.MqttBlock.ClientID.setText(gbk::encode(u("客户7"))));
    document.setSettings(other);
    EXPECT_EQ(changes.size(), 1) << "filling the controls in went back into the document";
    EXPECT_EQ(std::memcmp(&document.settings(), &other, sizeof other), 0);
    EXPECT_EQ(at<QComboBox>("ComboBoxBaud")->currentText(), QStringLiteral("57600"));
    EXPECT_EQ(at<QComboBox>("ComboBoxBits")->currentText(), QStringLiteral("7"));
    EXPECT_EQ(at<QComboBox>("ComboBoxCheck")->currentText(), QStringLiteral("ODD"));
    EXPECT_EQ(at<QSpinBox>("RzSpinEdit1")->value(), 600);
    EXPECT_EQ(at<NumericEdit>("RzSpinEditComInt")->text(), QStringLiteral("300"));
    EXPECT_EQ(at<NumericEdit>("RzSpinEditIInt")->text(), QStringLiteral("500")); // stored, not twice the wait
    EXPECT_EQ(at<QLineEdit>("EditClientIDMQTT")->text(), u("客户7"));

    // Another project opened: shown, and the project is not modified by showing it.
    setUpProject(document, [](ProjectState &p) { p.Settings.UploadPeriod = 42; });
    EXPECT_EQ(at<QSpinBox>("RzSpinEdit1")->value(), 42);
    EXPECT_FALSE(document.isModified());
}
