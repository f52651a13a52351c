// The main window: its controls, the rules that tie them together, and CollectSettings.
#include "TFormMain.h"

#include "ComboIndex.h"
#include "Defaults.h"
#include "DesignPlace.h"
#include "DropDownComboBox.h"
#include "GbkValidator.h"
#include "GridLineDelegate.h"
#include "ModalUi.h"
#include "NumericEdit.h"
#include "PendingEdits.h"
#include "RowTexts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

const char *const MainWindowCaption = "KAVO K720-LX&LY云网关&LUM RA&RB&RC系列云PLC 配置";

namespace {

// The captions in this file are UTF-8 literals; this turns them into QString.
QString u(const char *text) { return QString::fromUtf8(text); }

using design::label;
using design::named;
using design::place;

// NoInsert keeps typed text from ever adding an item; the index is set after the items exist.
QComboBox *combo(QWidget *parent, const char *name, const QStringList &items, int index, bool editable = true)
{
    auto *c = named(new QComboBox(parent), name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setCurrentIndex(index);
    return c;
}

// An edit for one text field of width `fieldWidth` bytes: it takes at most fieldWidth - 1 GBK bytes, and
// none of the characters that would change the command the field is sent in.
QLineEdit *fieldEdit(QWidget *parent, const char *name, const QString &text, int fieldWidth, bool commaSeparated = true)
{
    auto *e = named(new QLineEdit(text, parent), name);
    // One byte of the field's width is kept from the text: a 32-byte field takes at most 31 GBK
    // bytes.
    limitToSentField(e, fieldWidth - 1, commaSeparated);
    return e;
}

// Coordinates are in the design layout that place() applies.
QPushButton *button(QWidget *parent, const char *name, const char *caption, int x, int y, int w, int h)
{
    auto *b = named(new QPushButton(u(caption), parent), name);
    place(b, x, y, w, h);
    return b;
}

} // namespace

TFormMain::TFormMain(ProjectState &state, QWidget *parent) : QMainWindow(parent), State(state)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(u(MainWindowCaption));

    // All top-level controls hang off this client widget, below the menu bar.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("FormMainClient"));
    setCentralWidget(central);

    buildMenu();
    // The page control comes first so that the top strip lies over its tab row.
    PageControl1 = named(new QTabWidget(central), "PageControl1");
    place(PageControl1, 6, 9, 843, 577);
    TabSheet1 = named(new QWidget, "TabSheet1");
    TabSheet3 = named(new QWidget, "TabSheet3");
    PageControl1->addTab(TabSheet1, u("变量管理"));
    PageControl1->addTab(TabSheet3, u("通讯设置及下载"));
    buildVariablePage();
    buildSettingsPage();
    buildTopStrip(central);
    // Set before wireHandlers, so this first switch to the settings tab runs no
    // PageControl1Change.
    PageControl1->setCurrentIndex(1);

    Timer1 = named(new QTimer(this), "Timer1");
    // Ticks every 100 ms, but only once started below.
    Timer1->setInterval(100);

    // The timer starts after setupDevice and after wireHandlers has connected Timer1Timer, so no
    // tick reaches the handler before the device is set up.
    setupDevice();
    wireHandlers();
    Timer1->start();

    // The menu bar's height is added so the client area keeps its 587-pixel design height.
    resize(859, 587 + MainMenu1->sizeHint().height());
    // The window is centred on the primary screen's free area; with no screen it stays where it
    // is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

TFormMain::~TFormMain() { teardownDevice(); }

void TFormMain::buildMenu()
{
    MainMenu1 = named(new QMenuBar(this), "MainMenu1");
    setMenuBar(MainMenu1);
    N1 = named(MainMenu1->addMenu(u("文件")), "N1");
    NNew = named(N1->addAction(u("新建")), "NNew");
    NOpen = named(N1->addAction(u("打开")), "NOpen");
    NSave = named(N1->addAction(u("保存")), "NSave");
    NSaveas = named(N1->addAction(u("另存为")), "NSaveas");
    NExport = named(N1->addAction(u("导出云文件")), "NExport");
    NExit = named(N1->addAction(u("退出")), "NExit");
    // N2, N3 and excel2 sit straight on the menu bar; wireHandlers connects them to the same
    // handlers as NNew, NSave and NExport.
    N2 = named(MainMenu1->addAction(u("新建")), "N2");
    N3 = named(MainMenu1->addAction(u("保存")), "N3");
    excel2 = named(MainMenu1->addAction(u("导出云平台变量文件(excel)")), "excel2");
    N4 = named(MainMenu1->addAction(u("关于")), "N4");
}

void TFormMain::buildTopStrip(QWidget *central)
{
    Label9 = label(central, "Label9", "下载端口", 144, 8, 65);
    auto *ports = named(new DropDownComboBox(central), "ComboBoxDownCom");
    ports->setEditable(true); // a port the system does not list can be typed in
    ports->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxDownCom = ports;
    place(ComboBoxDownCom, 440, 2, 161, 21);
    ButtonOpen = button(central, "ButtonOpen", "打开串口", 608, 0, 73, 25);
    // The strip sits on the right of the page control's tab row.
    Label9->move(PageControl1->tabBar()->sizeHint().width() + 24, Label9->y());
    // Raised so the strip stays drawn over the page control it overlaps.
    Label9->raise();
    ComboBoxDownCom->raise();
    ButtonOpen->raise();
}

void TFormMain::buildVariablePage()
{
    ListView1 = named(new QTreeWidget(TabSheet1), "ListView1");
    place(ListView1, 6, 7, 819, 489);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setUniformRowHeights(true);
    // One whole row at a time can be selected, and cells are never edited in place.
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting is off, so rows stay in the order they are added.
    ListView1->setSortingEnabled(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setItemDelegate(new GridLineDelegate(ListView1)); // grid lines that keep the selection visible
    const QStringList captions = variableColumnCaptions();
    ListView1->setColumnCount(int(captions.size()));
    ListView1->setHeaderLabels(captions);
    // One width per column: variableColumnCaptions() must give no more than these 11 captions,
    // since widths[i] is read for each.
    static constexpr int widths[] = {50, 90, 70, 60, 100, 120, 60, 60, 85, 60, 60};
    for (int i = 0; i < int(captions.size()); ++i) {
        ListView1->setColumnWidth(i, widths[i]);
        // Columns 0 and 2 are left-aligned, the rest centred; FillVariableRow uses the same rule
        // so cells line up with their headers.
        const Qt::Alignment align = (i == 0 || i == 2) ? Qt::AlignLeft : Qt::AlignHCenter;
        ListView1->headerItem()->setTextAlignment(i, align | Qt::AlignVCenter);
    }
    // Without stretch the last column keeps its set width, and columns cannot be dragged into
    // another order.
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsMovable(false);

    ButtonNew = button(TabSheet1, "ButtonNew", "新建变量", 120, 512, 129, 25);
    ButtonModify = button(TabSheet1, "ButtonModify", "编辑变量", 356, 512, 129, 25);
    ButtonDel = button(TabSheet1, "ButtonDel", "删除变量", 592, 512, 129, 25);
    setupVariableList();
}

void TFormMain::buildSettingsPage()
{
    QWidget *page = TabSheet3;

    GroupBoxComSet = named(new QGroupBox(u("PLC端参数设置"), page), "GroupBoxComSet");
    place(GroupBoxComSet, 136, 16, 561, 81);
    Label2 = label(GroupBoxComSet, "Label2", "波特率：", 16, 24, 48);
    // Initial choices: 9600 baud, 8 data bits (index 1), no parity, 1 stop bit.
    ComboBoxBaud = combo(GroupBoxComSet, "ComboBoxBaud", {"9600", "19200", "38400", "57600", "115200"}, 0);
    place(ComboBoxBaud, 72, 20, 97, 21);
    Label3 = label(GroupBoxComSet, "Label3", "数据位：", 16, 52, 48);
    ComboBoxBits = combo(GroupBoxComSet, "ComboBoxBits", {"7", "8"}, 1);
    place(ComboBoxBits, 72, 48, 97, 21);
    Label4 = label(GroupBoxComSet, "Label4", "校验位：", 176, 24, 48);
    ComboBoxCheck = combo(GroupBoxComSet, "ComboBoxCheck", {"NONE", "ODD", "EVEN"}, 0);
    place(ComboBoxCheck, 232, 20, 89, 21);
    Label5 = label(GroupBoxComSet, "Label5", "停止位：", 176, 52, 48);
    ComboBoxStop = combo(GroupBoxComSet, "ComboBoxStop", {"1", "2"}, 0);
    place(ComboBoxStop, 232, 48, 89, 21);
    // Nothing enables these: the PLC-side line is set only by an opened project.
    for (QComboBox *box : {ComboBoxBaud, ComboBoxBits, ComboBoxCheck, ComboBoxStop})
        box->setEnabled(false);
    Label27 = label(GroupBoxComSet, "Label27", "串口回复等待时间（毫秒）", 336, 24, 161);
    Label28 = label(GroupBoxComSet, "Label28", "指令间隔时间（毫秒）", 336, 52, 137);

    // The reply wait lies over the group on the row of its label, as a child of the page.
    RzSpinEditComInt = named(new TRzNumericEdit(page), "RzSpinEditComInt");
    // The reply wait is limited to 100..1000 ms.
    RzSpinEditComInt->setRange(100, 1000);
    place(RzSpinEditComInt, 640, 40, 41, 21);
    RzSpinEditIInt = named(new TRzNumericEdit(GroupBoxComSet), "RzSpinEditIInt");
    place(RzSpinEditIInt, 504, 48, 41, 21);
    // Both starting values keep the rule of RzSpinEditComIntChange (200 = 2 × 100); they are set
    // before wireHandlers, so no handler runs for them.
    RzSpinEditIInt->setValue(200);
    RzSpinEditIInt->setEnabled(false);
    RzSpinEditComInt->setValue(100);

    GroupBox1 = named(new QGroupBox(u("云端参数设置"), page), "GroupBox1");
    place(GroupBox1, 136, 104, 561, 297);
    lbl67 = label(GroupBox1, "lbl67", "协议：", 16, 24, 57);
    // Index 0, 1 and 2 choose PanelMQTT, PanelTCP and PanelZTY in showProtocolPanel.
    ComboBoxNetChOneNETProt =
        combo(GroupBox1, "ComboBoxNetChOneNETProt", {u("MQTT协议"), u("TCP协议"), u("组态云协议")}, 0);
    place(ComboBoxNetChOneNETProt, 136, 16, 161, 21);

    // All three panels take the same rectangle in GroupBox1; only the one of the chosen protocol
    // is visible.
    auto panel = [&](const char *name) {
        auto *p = named(new QFrame(GroupBox1), name);
        place(p, 0, 40, 561, 225);
        return p;
    };
    // The same default address starts the address field of each of the three protocols.
    const QString server = QString::fromLatin1(DefaultCloudServerAddress);

    // PanelMQTT; the field widths come from the MQTT block.
    PanelMQTT = panel("PanelMQTT");
    {
        // b is only named inside decltype, which is never evaluated, so the null pointer just
        // gives each field's type and its width; Q_UNUSED silences the unused-variable warning.
        const TMqttBlock *b = nullptr;
        Q_UNUSED(b);
        Label17 = label(PanelMQTT, "Label17", "心跳间隔：", 16, 8, 113);
        // Each edit's byte limit comes from the width of the matching field in the MQTT block.
        EditHartStepMQTT = fieldEdit(PanelMQTT, "EditHartStepMQTT", QStringLiteral("300"), decltype(b->HartStep)::width);
        place(EditHartStepMQTT, 136, 8, 161, 21);
        Label18 = label(PanelMQTT, "Label18", "（秒），默认300", 304, 8, 217);
        Label19 = label(PanelMQTT, "Label19", "MQTT域名：", 16, 32, 113);
        EditAddrMQTT = fieldEdit(PanelMQTT, "EditAddrMQTT", server, decltype(b->Addr)::width);
        place(EditAddrMQTT, 136, 32, 409, 21);
        Label20 = label(PanelMQTT, "Label20", "MQTT端口号：", 16, 56, 113);
        EditPortMQTT = fieldEdit(PanelMQTT, "EditPortMQTT", QStringLiteral("1811"), decltype(b->Port)::width);
        place(EditPortMQTT, 136, 56, 161, 21);
        Label21 = label(PanelMQTT, "Label21", "MQTT用户名：", 16, 80, 113);
        EditUserMQTT = fieldEdit(PanelMQTT, "EditUserMQTT", QStringLiteral("user"), decltype(b->User)::width);
        place(EditUserMQTT, 136, 80, 409, 21);
        Label22 = label(PanelMQTT, "Label22", "MQTT密码：", 16, 104, 113);
        EditPswMQTT = fieldEdit(PanelMQTT, "EditPswMQTT", QString::fromLatin1(DefaultMqttPassword),
                                decltype(b->Psw)::width);
        // The password is masked on screen; text() still returns it in full.
        EditPswMQTT->setEchoMode(QLineEdit::Password);
        place(EditPswMQTT, 136, 104, 409, 21);
        Label23 = label(PanelMQTT, "Label23", "订阅消息主题：", 16, 128, 113);
        EditGetMesMQTT = fieldEdit(PanelMQTT, "EditGetMesMQTT", QStringLiteral("sub"), decltype(b->GetMes)::width);
        place(EditGetMesMQTT, 136, 128, 409, 21);
        Label24 = label(PanelMQTT, "Label24", "发布消息主题：", 16, 152, 113);
        EditSendMesMQTT = fieldEdit(PanelMQTT, "EditSendMesMQTT", QStringLiteral("pub"), decltype(b->SendMes)::width);
        place(EditSendMesMQTT, 136, 152, 409, 21);
        Label25 = label(PanelMQTT, "Label25", "客户ID：", 16, 176, 113);
        EditClientIDMQTT =
            fieldEdit(PanelMQTT, "EditClientIDMQTT", QString(), decltype(b->ClientID)::width, false); // sent alone
        place(EditClientIDMQTT, 136, 176, 409, 21);
        Label26 = label(PanelMQTT, "Label26", "订阅消息回复：", 16, 200, 113);
        EditGetMesReqMQTT =
            fieldEdit(PanelMQTT, "EditGetMesReqMQTT", QStringLiteral("none"), decltype(b->GetMesReq)::width);
        place(EditGetMesReqMQTT, 136, 200, 409, 21);
    }

    PanelTCP = panel("PanelTCP");
    {
        const TTcpBlock *b = nullptr;
        Q_UNUSED(b);
        Label8 = label(PanelTCP, "Label8", "心跳包：", 16, 8, 113);
        EditHartTCP = fieldEdit(PanelTCP, "EditHartTCP", QString(), decltype(b->Hart)::width);
        place(EditHartTCP, 136, 8, 409, 21);
        Label14 = label(PanelTCP, "Label14", "心跳间隔：", 16, 32, 113);
        EditHartStepTCP = fieldEdit(PanelTCP, "EditHartStepTCP", QStringLiteral("0"), decltype(b->HartStep)::width);
        place(EditHartStepTCP, 136, 32, 161, 21);
        Label15 = label(PanelTCP, "Label15", "6-300秒，0表示关闭", 304, 32, 217);
        Label1 = label(PanelTCP, "Label1", "域名：", 16, 56, 113);
        EditAddrTCP = fieldEdit(PanelTCP, "EditAddrTCP", server, decltype(b->Addr)::width);
        place(EditAddrTCP, 136, 56, 409, 21);
        Label6 = label(PanelTCP, "Label6", "端口号：", 16, 80, 113);
        EditPortTCP = fieldEdit(PanelTCP, "EditPortTCP", QStringLiteral("1811"), decltype(b->Port)::width);
        place(EditPortTCP, 136, 80, 161, 21);
        Label16 = label(PanelTCP, "Label16", "注册包：", 16, 104, 65);
        CheckBox1 = named(new QCheckBox(u("允许"), PanelTCP), "CheckBox1");
        place(CheckBox1, 81, 104, 56, 17);
        // The registration packet starts as "00" and stays disabled until CheckBox1 is checked.
        EditREGPagTCP = fieldEdit(PanelTCP, "EditREGPagTCP", QStringLiteral("00"), decltype(b->REGPag)::width);
        place(EditREGPagTCP, 16, 125, 529, 21);
        EditREGPagTCP->setEnabled(false);
    }

    PanelZTY = panel("PanelZTY");
    {
        const TCloudBlock *b = nullptr;
        Q_UNUSED(b);
        lbl70 = label(PanelZTY, "lbl70", "域名：", 16, 8, 113);
        EditAddrZTY = fieldEdit(PanelZTY, "EditAddrZTY", server, decltype(b->Addr)::width);
        place(EditAddrZTY, 136, 8, 409, 21);
        lbl80 = label(PanelZTY, "lbl80", "端口号：", 16, 32, 113);
        EditPortZTY = fieldEdit(PanelZTY, "EditPortZTY", QStringLiteral("1811"), decltype(b->Port)::width);
        place(EditPortZTY, 136, 32, 161, 21);
        lbl76 = label(PanelZTY, "lbl76", "设备ID：", 16, 56, 113);
        EditDeviceIDZTY = fieldEdit(PanelZTY, "EditDeviceIDZTY", QStringLiteral("user"), decltype(b->DeviceID)::width);
        place(EditDeviceIDZTY, 136, 56, 409, 21);
        lbl73 = label(PanelZTY, "lbl73", "设备密钥：", 16, 80, 113);
        EditPswZTY = fieldEdit(PanelZTY, "EditPswZTY", QString::fromLatin1(DefaultDeviceKey), decltype(b->Psw)::width);
        EditPswZTY->setEchoMode(QLineEdit::Password);
        place(EditPswZTY, 136, 80, 409, 21);
    }
    // Only PanelMQTT stays shown, matching the protocol box's starting index 0.
    PanelTCP->hide();
    PanelZTY->hide();

    // Created after the panels so that the Tab key goes from the protocol box into the shown panel.
    Label7 = label(GroupBox1, "Label7", "设备定时上传时间：", 16, 276, 121);
    RzSpinEdit1 = named(new QSpinBox(GroupBox1), "RzSpinEdit1");
    // Values run from 8 to 3000; a typed value out of range is corrected to the nearest bound,
    // such as 5000 to 3000.
    RzSpinEdit1->setRange(8, 3000);
    RzSpinEdit1->setSingleStep(1);
    RzSpinEdit1->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // Without keyboard tracking the value changes only on Enter or focus loss, not on each typed
    // digit.
    RzSpinEdit1->setKeyboardTracking(false);
    RzSpinEdit1->setValue(8);
    place(RzSpinEdit1, 144, 268, 57, 21);

    ButtonReadVer = button(page, "ButtonReadVer", "查询设备信息", 128, 424, 105, 25);
    ButtonReadStrong = button(page, "ButtonReadStrong", "查询信号强度", 240, 424, 105, 25);
    Button1 = button(page, "Button1", "进入配置", 128, 454, 105, 25);
    ButtonDownload = button(page, "ButtonDownload", "下载配置", 240, 454, 105, 25);
    ButtonDownload->setToolTip(u("下载配置"));
    Button2 = button(page, "Button2", "重启设备", 352, 454, 105, 25);
    const QString stepStyle = QStringLiteral("color: red; font-weight: bold;");
    Label11 = label(page, "Label11", "第一步", 160, 486, 57);
    Label12 = label(page, "Label12", "第二步", 264, 486, 57);
    Label13 = label(page, "Label13", "第三步", 384, 486, 57);
    for (QLabel *l : {Label11, Label12, Label13}) {
        l->setStyleSheet(stepStyle);
        // adjustSize after the style so each label is wide enough for its bold text.
        l->adjustSize();
    }
    Label10 = label(page, "Label10", "设备返回信息", 472, 416, 113);
    // Read-only plain text, so device replies show as typed and the user cannot edit them.
    RichEdit1 = named(new QTextEdit(page), "RichEdit1");
    RichEdit1->setReadOnly(true);
    RichEdit1->setAcceptRichText(false);
    place(RichEdit1, 472, 432, 233, 57);
    ProgressBar1 = named(new QProgressBar(page), "ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // A successful download ends short of the maximum: a percentage would read "83%" at success.
    ProgressBar1->setTextVisible(false);
    place(ProgressBar1, 136, 504, 561, 17);
    // Hidden at start; nothing in this file shows it.
    ProgressBar1->hide();
}

void TFormMain::wireHandlers()
{
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFormMain::PageControl1Change);
    // Both signals go to one handler, so a typed text as well as a picked item re-chooses the
    // panel.
    connect(ComboBoxNetChOneNETProt, &QComboBox::currentIndexChanged, this, &TFormMain::ComboBoxNetChOneNETProtChange);
    connect(ComboBoxNetChOneNETProt, &QComboBox::editTextChanged, this, &TFormMain::ComboBoxNetChOneNETProtChange);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFormMain::CheckBox1Click);
    // textChanged fires on every keystroke, so the command interval follows the reply wait as it
    // is typed.
    connect(RzSpinEditComInt, &QLineEdit::textChanged, this, &TFormMain::RzSpinEditComIntChange);
    connect(N4, &QAction::triggered, this, &TFormMain::N4Click);
    connect(NExit, &QAction::triggered, this, &TFormMain::NExitClick);

    connect(NNew, &QAction::triggered, this, &TFormMain::NNewClick);
    connect(N2, &QAction::triggered, this, &TFormMain::NNewClick);
    connect(NOpen, &QAction::triggered, this, &TFormMain::NOpenClick);
    connect(NSave, &QAction::triggered, this, &TFormMain::NSaveClick);
    connect(N3, &QAction::triggered, this, &TFormMain::NSaveClick);
    connect(NSaveas, &QAction::triggered, this, &TFormMain::NSaveasClick);

    connect(ButtonNew, &QPushButton::clicked, this, &TFormMain::ButtonNewClick);
    connect(ButtonModify, &QPushButton::clicked, this, &TFormMain::ButtonModifyClick);
    // A double-click on a row does the same as the edit button.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TFormMain::ButtonModifyClick);
    connect(ButtonDel, &QPushButton::clicked, this, &TFormMain::ButtonDelClick);

    // The cast is needed to reach the dropDown signal, and holds because buildTopStrip created
    // ComboBoxDownCom as a DropDownComboBox.
    connect(static_cast<DropDownComboBox *>(ComboBoxDownCom), &DropDownComboBox::dropDown, this,
            &TFormMain::ComboBoxDownComDropDown);
    // Picking a listed port and typing one both reach the same handler.
    connect(ComboBoxDownCom, &QComboBox::activated, this, &TFormMain::ComboBoxDownComChange);
    connect(ComboBoxDownCom, &QComboBox::editTextChanged, this, &TFormMain::ComboBoxDownComChange);
    connect(ButtonOpen, &QPushButton::clicked, this, &TFormMain::ButtonOpenClick);
    connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);

    connect(Button1, &QPushButton::clicked, this, &TFormMain::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormMain::Button2Click);
    connect(ButtonReadVer, &QPushButton::clicked, this, &TFormMain::ButtonReadVerClick);
    connect(ButtonReadStrong, &QPushButton::clicked, this, &TFormMain::ButtonReadStrongClick);
    connect(ButtonDownload, &QPushButton::clicked, this, &TFormMain::ButtonDownloadClick);

    connect(NExport, &QAction::triggered, this, &TFormMain::NExportClick);
    connect(excel2, &QAction::triggered, this, &TFormMain::NExportClick);
}

// --- rules of the window ---

void TFormMain::showProtocolPanel(int index)
{
    // An index outside 0..2, such as -1 when nothing matches, leaves the panels as they are.
    if (index < 0 || index > 2)
        return;
    PanelMQTT->setVisible(index == 0);
    PanelTCP->setVisible(index == 1);
    PanelZTY->setVisible(index == 2);
}

void TFormMain::ComboBoxNetChOneNETProtChange() { showProtocolPanel(selectedIndex(ComboBoxNetChOneNETProt)); }

void TFormMain::CheckBox1Click()
{
    if (CheckBox1->isChecked()) {
        EditREGPagTCP->setEnabled(true);
    } else {
        // Unchecking resets the packet to "00" before disabling, so a disabled field never keeps a
        // typed packet.
        EditREGPagTCP->setText(QStringLiteral("00"));
        EditREGPagTCP->setEnabled(false);
    }
}

void TFormMain::RzSpinEditComIntChange()
{
    // The value the text holds right now, before any bound.
    RzSpinEditIInt->setValue(RzSpinEditComInt->value() * 2);
}

void TFormMain::PageControl1Change(int index)
{
    // Entering the settings tab reloads the upload period from the state; leaving it for the
    // variable page stores all settings back through CollectSettings.
    if (index == 1)
        RzSpinEdit1->setValue(State.Settings.UploadPeriod);
    else
        CollectSettings();
}

void TFormMain::N4Click() { ModalUi::showMessage(this, u("版本V2.0 20210610")); }

void TFormMain::NExitClick() { close(); }

// --- settings ---

SettingsControls TFormMain::readSettingsControls() const
{
    // Edits still pending inside the page control are committed first, so each value below is the
    // one on screen.
    commitPendingEdits(PageControl1);
    SettingsControls c;
    c.baudIndex = selectedIndex(ComboBoxBaud);
    c.dataBitsIndex = selectedIndex(ComboBoxBits);
    c.parityIndex = selectedIndex(ComboBoxCheck);
    c.stopBitsIndex = selectedIndex(ComboBoxStop);
    c.baudText = ComboBoxBaud->currentText();
    c.dataBitsText = ComboBoxBits->currentText();
    c.stopBitsText = ComboBoxStop->currentText();
    c.replyWait = RzSpinEditComInt->value();
    // Disabled controls are read all the same, so their values always reach the settings.
    c.commandInterval = RzSpinEditIInt->value();
    c.uploadPeriod = RzSpinEdit1->value();
    // Both the value and the raw text of the spin box are passed on.
    c.uploadPeriodText = RzSpinEdit1->text();
    c.protocolIndex = selectedIndex(ComboBoxNetChOneNETProt);

    c.hartStepMqtt = EditHartStepMQTT->text();
    c.addrMqtt = EditAddrMQTT->text();
    c.portMqtt = EditPortMQTT->text();
    c.userMqtt = EditUserMQTT->text();
    c.pswMqtt = EditPswMQTT->text();
    c.getMesMqtt = EditGetMesMQTT->text();
    c.sendMesMqtt = EditSendMesMQTT->text();
    c.clientIdMqtt = EditClientIDMQTT->text();
    c.getMesReqMqtt = EditGetMesReqMQTT->text();

    c.hartTcp = EditHartTCP->text();
    c.hartStepTcp = EditHartStepTCP->text();
    c.addrTcp = EditAddrTCP->text();
    c.portTcp = EditPortTCP->text();
    c.regEnabledTcp = CheckBox1->isChecked();
    c.regPagTcp = EditREGPagTCP->text();

    c.addrZty = EditAddrZTY->text();
    c.portZty = EditPortZTY->text();
    c.deviceIdZty = EditDeviceIDZTY->text();
    c.pswZty = EditPswZTY->text();
    return c;
}

int TFormMain::CollectSettings()
{
    ::CollectSettings(readSettingsControls(), State.Settings);
    // The result is always 0.
    return 0;
}

void TFormMain::FillVariableRow(QTreeWidgetItem *row, const TVariableRecord &entry)
{
    // One text per column, aligned by the same rule as the headers in buildVariablePage.
    const QStringList texts = variableRowTexts(entry);
    for (int i = 0; i < int(texts.size()); ++i) {
        row->setText(i, texts.at(i));
        const Qt::Alignment align = (i == 0 || i == 2) ? Qt::AlignLeft : Qt::AlignHCenter;
        row->setTextAlignment(i, align | Qt::AlignVCenter);
    }
}
