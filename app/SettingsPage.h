#pragma once
// The page "通讯设置及下载" without the device commands: the PLC-side serial group and the cloud group with
// its three protocol panels. Each control stands for a row of the settings table: what the user changes in
// it goes into the project document at once, a number that has bounds as the bounds bring it when its edit
// is finished. The controls show the document's settings: when it opens another project, or its settings
// change elsewhere, the page fills them in again, and what it fills in is no edit. The rules that tie its
// controls together (the shown panel follows the protocol, the registration packet follows its switch, the
// command interval follows the reply wait) live here too.
#include "SettingsControls.h"

#include <QList>
#include <QWidget>

#include <utility>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;
class NumericEdit;
class ProjectDocument;

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(ProjectDocument &document, QWidget *parent = nullptr);

    // Puts the device commands below the groups; they take the room the groups leave.
    void addDevicePanel(QWidget *panel);

signals:
    // "搜索PLC" was clicked.
    void scanRequested();

private:
    QGroupBox *buildSerialGroup();
    QGroupBox *buildCloudGroup();
    QFrame *buildPanel(QWidget *group, int protocol);
    QLineEdit *buildTextEdit(QWidget *panel, const SettingsFieldControl &field);
    void buildSwitchRow(QWidget *panel, const SettingsFieldControl &field, QGridLayout *grid, int row);
    void buildUploadPeriod(QWidget *group, QGridLayout *grid);
    void connectRules();
    void connectStores();
    // Shows the panel of protocol index (0..2); any other index changes nothing.
    void showProtocolPanel(int index);
    void onProtocolChanged();
    void onRegistrationSwitched();
    void onReplyWaitChanged();

    // Fills every control from the document's settings; nothing of it goes back into the document.
    void showSettings();
    // An edit going into the document: the text of a field, a number (brought into its bounds), the serial
    // word the four boxes make up. Nothing while the page fills in its controls.
    void storeText(const SettingsField &field, const QString &text);
    void storeNumber(const SettingsField &field, qint64 value);
    void storeSerialWord();

    ProjectDocument &m_document;
    QVBoxLayout *m_layout = nullptr;
    QComboBox *m_baudBox = nullptr;
    QComboBox *m_dataBitsBox = nullptr;
    QComboBox *m_parityBox = nullptr;
    QComboBox *m_stopBitsBox = nullptr;
    NumericEdit *m_replyWaitEdit = nullptr;
    NumericEdit *m_commandIntervalEdit = nullptr;

    QComboBox *m_protocolBox = nullptr;
    QSpinBox *m_uploadPeriodSpin = nullptr;
    QFrame *m_panels[3] = {};

    // The text fields' edits with the rows of the settings-field table they stand for.
    QList<std::pair<const SettingsFieldControl *, QLineEdit *>> m_textEdits;
    const SettingsFieldControl *m_switchField = nullptr;
    QCheckBox *m_registrationSwitch = nullptr;
    QLineEdit *m_registrationPacketEdit = nullptr;
    // True while the page fills its controls from the document: their changes are not edits.
    bool m_showing = false;
    // True while an edit goes into the document: the document's change is this page's own.
    bool m_storing = false;
};
