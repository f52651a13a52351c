#pragma once
// The page "通讯设置及下载" without the device commands: the PLC-side serial group and the cloud group with
// its three protocol panels. It turns its controls into SettingsControls and back; the rules that tie its
// controls together (the shown panel follows the protocol, the registration packet follows its switch,
// the command interval follows the reply wait) live here too.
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

class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    // What the controls show now; a number still being typed is taken first, as leaving its box would.
    SettingsControls values();
    // The same without taking a number still being typed (its box bounds it only when it is left).
    SettingsControls valuesAsTyped() const;
    // Writes values into the controls the way an opened project shows: the protocol box without its change
    // rule, the panels, the stored protocol's edits, the serial boxes, then reply wait, command interval and
    // upload period. The other protocols' panels are not touched.
    void setValues(const SettingsControls &values);
    // Shows a stored upload period in its box.
    void setUploadPeriod(int period);
    // Puts the device commands below the groups; they take the room the groups leave.
    void addDevicePanel(QWidget *panel);

signals:
    // The user changed a setting. Values written by setValues and setUploadPeriod do not count.
    void edited();
    // "搜索PLC" was clicked.
    void scanRequested();

private:
    void connectEditSignals();
    QGroupBox *buildSerialGroup();
    QGroupBox *buildCloudGroup();
    QFrame *buildPanel(QWidget *group, int protocol);
    QLineEdit *buildTextEdit(QWidget *panel, const SettingsFieldControl &field);
    void buildSwitchRow(QWidget *panel, const SettingsFieldControl &field, QGridLayout *grid, int row);
    void buildUploadPeriod(QWidget *group, QGridLayout *grid);
    void connectRules();
    // Shows the panel of protocol index (0..2); any other index changes nothing.
    void showProtocolPanel(int index);
    void onProtocolChanged();
    void onRegistrationSwitched();
    void onReplyWaitChanged();
    void setPanelValues(const SettingsControls &values);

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
    // True while setValues or setUploadPeriod writes into the controls.
    bool m_showingValues = false;
};
