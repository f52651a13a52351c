#pragma once
// The main window. Its controls carry the names of the form and are public, as the handlers of every
// subsystem (and the tests) work on them directly. The handlers are grouped by subsystem in the
// Unitmain_*.cpp files; the window itself is thin: it turns controls into values and values into controls,
// and calls the core.
#include "Model.h"
#include "SettingsControls.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QCloseEvent;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class TRzNumericEdit;
class TFormNew;
class TFormModify;
class SerialPortDevice;

// The caption the window shows until a project file has been chosen.
extern const char *const MainWindowCaption;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(ProjectState &state, QWidget *parent = nullptr);
    ~TFormMain() override;

    ProjectState &State;

    // --- top strip ---
    QLabel *Label9 = nullptr;
    QComboBox *ComboBoxDownCom = nullptr;
    QPushButton *ButtonOpen = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr; // "变量管理"
    QWidget *TabSheet3 = nullptr; // "通讯设置及下载"

    // --- page "变量管理" ---
    QTreeWidget *ListView1 = nullptr;
    QPushButton *ButtonNew = nullptr;
    QPushButton *ButtonModify = nullptr;
    QPushButton *ButtonDel = nullptr;

    // --- page "通讯设置及下载", group "PLC端参数设置" ---
    QGroupBox *GroupBoxComSet = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QComboBox *ComboBoxBaud = nullptr;
    QComboBox *ComboBoxBits = nullptr;
    QComboBox *ComboBoxCheck = nullptr;
    QComboBox *ComboBoxStop = nullptr;
    QLabel *Label27 = nullptr, *Label28 = nullptr;
    TRzNumericEdit *RzSpinEditComInt = nullptr; // reply wait
    TRzNumericEdit *RzSpinEditIInt = nullptr;   // command interval

    // --- group "云端参数设置" ---
    QGroupBox *GroupBox1 = nullptr;
    QLabel *lbl67 = nullptr;
    QComboBox *ComboBoxNetChOneNETProt = nullptr;
    QLabel *Label7 = nullptr;
    QSpinBox *RzSpinEdit1 = nullptr; // upload period
    QFrame *PanelMQTT = nullptr;
    QFrame *PanelTCP = nullptr;
    QFrame *PanelZTY = nullptr;

    // PanelMQTT
    QLabel *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr, *Label20 = nullptr, *Label21 = nullptr,
           *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr, *Label25 = nullptr, *Label26 = nullptr;
    QLineEdit *EditHartStepMQTT = nullptr;
    QLineEdit *EditAddrMQTT = nullptr;
    QLineEdit *EditPortMQTT = nullptr;
    QLineEdit *EditUserMQTT = nullptr;
    QLineEdit *EditPswMQTT = nullptr;
    QLineEdit *EditGetMesMQTT = nullptr;
    QLineEdit *EditSendMesMQTT = nullptr;
    QLineEdit *EditClientIDMQTT = nullptr;
    QLineEdit *EditGetMesReqMQTT = nullptr;

    // PanelTCP
    QLabel *Label8 = nullptr, *Label14 = nullptr, *Label15 = nullptr, *Label1 = nullptr, *Label6 = nullptr,
           *Label16 = nullptr;
    QLineEdit *EditHartTCP = nullptr;
    QLineEdit *EditHartStepTCP = nullptr;
    QLineEdit *EditAddrTCP = nullptr;
    QLineEdit *EditPortTCP = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QLineEdit *EditREGPagTCP = nullptr;

    // PanelZTY
    QLabel *lbl70 = nullptr, *lbl80 = nullptr, *lbl76 = nullptr, *lbl73 = nullptr;
    QLineEdit *EditAddrZTY = nullptr;
    QLineEdit *EditPortZTY = nullptr;
    QLineEdit *EditDeviceIDZTY = nullptr;
    QLineEdit *EditPswZTY = nullptr;

    // --- below the groups ---
    QPushButton *ButtonReadVer = nullptr;
    QPushButton *ButtonReadStrong = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *ButtonDownload = nullptr;
    QPushButton *Button2 = nullptr;
    QLabel *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr;
    QLabel *Label10 = nullptr;
    QTextEdit *RichEdit1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    // --- menu bar ---
    QMenuBar *MainMenu1 = nullptr;
    QMenu *N1 = nullptr;
    QAction *NNew = nullptr, *NOpen = nullptr, *NSave = nullptr, *NSaveas = nullptr, *NExport = nullptr,
            *NExit = nullptr;
    QAction *N2 = nullptr, *N3 = nullptr, *excel2 = nullptr, *N4 = nullptr;

    // --- non-visual ---
    QTimer *Timer1 = nullptr;
    SerialPortDevice *YbCommDevice1 = nullptr; // created by setupDevice()
    // True while a device command (or the download) talks to the device; see GuiWaiter.h.
    bool DeviceBusy = false;

    // The editor dialogs, created after the window (see main.cpp); the list commands show them.
    TFormNew *FormNew = nullptr;
    TFormModify *FormModify = nullptr;

    // Reads the settings controls (widgets -> values).
    SettingsControls readSettingsControls() const;
    // Copies the settings controls into the project settings; always returns 0.
    int CollectSettings();
    // Writes settings values into the controls, the way Open does (see Unitmain_file.cpp): the protocol box
    // without its change handler, the panels, the stored protocol's edits, the serial boxes, then reply wait,
    // command interval and upload period. The other protocols' panels are not touched.
    void writeSettingsControls(const SettingsControls &c);
    // Draws one entry into a row of ListView1.
    static void FillVariableRow(QTreeWidgetItem *row, const TVariableRecord &entry);

public slots:
    // Startup and main window
    void PageControl1Change(int index);
    void ComboBoxNetChOneNETProtChange();
    void CheckBox1Click();
    void RzSpinEditComIntChange();
    void N4Click();
    void NExitClick();
    // Project files
    void NNewClick();
    void NOpenClick();
    void NSaveClick();
    void NSaveasClick();
    // Variable list
    void ButtonNewClick();
    void ButtonModifyClick();
    void ButtonDelClick();
    // Serial port
    void ComboBoxDownComDropDown();
    void ComboBoxDownComChange();
    void ButtonOpenClick();
    void Timer1Timer();
    // Device commands
    void Button1Click();
    void Button2Click();
    void ButtonReadVerClick();
    void ButtonReadStrongClick();
    // Download
    void ButtonDownloadClick();
    // Export
    void NExportClick();

protected:
    // Refused while a device command runs, so the command can finish with the port.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTopStrip(QWidget *central);
    void buildVariablePage();
    // Columns of ListView1 widen to fit what their rows show (in the list commands' file).
    void setupVariableList();
    void buildSettingsPage();
    void buildMenu();
    void wireHandlers();
    // Shows the panel of protocol index (0..2); any other index changes nothing.
    void showProtocolPanel(int index);
    // Set-up of the serial layer, in the device commands' file.
    void setupDevice();
    void teardownDevice();
};
