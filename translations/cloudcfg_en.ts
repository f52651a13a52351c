<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>About</name>
    <message>
        <source>版本V%1 %2</source>
        <translation>Version %1 (%2)</translation>
    </message>
</context>
<context>
    <name>AtConsole</name>
    <message>
        <source>请输入要发送的命令。</source>
        <translation>Please type the command to send.</translation>
    </message>
    <message>
        <source>命令中含有控制字符，不能发送。</source>
        <translation>The command contains a control character and cannot be sent.</translation>
    </message>
    <message>
        <source>命令中含有不能用GBK编码的字符，不能发送。</source>
        <translation>The command contains characters GBK cannot encode and cannot be sent.</translation>
    </message>
    <message>
        <source>设备拒绝了命令！</source>
        <translation>The device refused the command!</translation>
    </message>
    <message>
        <source>命令没有得到“OK”应答！</source>
        <translation>The command was not answered with &quot;OK&quot;!</translation>
    </message>
</context>
<context>
    <name>AtExchange</name>
    <message>
        <source>请先打开串口！</source>
        <translation>Please open the serial port first!</translation>
    </message>
    <message>
        <source>成功进入配置模式！</source>
        <translation>Configuration mode entered!</translation>
    </message>
    <message>
        <source>进入配置模式失败！可能设备已经进入配置模式，或重启设备再试！</source>
        <translation>Could not enter configuration mode! The device may already be in configuration mode; otherwise restart the device and try again!</translation>
    </message>
</context>
<context>
    <name>AtomicFile</name>
    <message>
        <source>文件夹“%1”不存在。</source>
        <translation>The folder “%1” does not exist.</translation>
    </message>
    <message>
        <source>“%1”不是文件夹。</source>
        <translation>“%1” is not a folder.</translation>
    </message>
    <message>
        <source>无法创建文件“%1”：%2</source>
        <translation>Cannot create the file “%1”: %2</translation>
    </message>
    <message>
        <source>数据未能写入磁盘。</source>
        <translation>The data could not be written to the disk.</translation>
    </message>
    <message>
        <source>无法创建文件“%1”：这是一个文件夹。</source>
        <translation>Cannot create the file “%1”: it is a folder.</translation>
    </message>
    <message>
        <source>文件“%1”是只读的，没有改动。</source>
        <translation>The file “%1” is read-only and was not changed.</translation>
    </message>
    <message>
        <source>无法写入文件“%1”：%2</source>
        <translation>Cannot write the file “%1”: %2</translation>
    </message>
    <message>
        <source>无法保存文件“%1”：%2</source>
        <translation>Cannot save the file “%1”: %2</translation>
    </message>
</context>
<context>
    <name>BatchCommand</name>
    <message>
        <source>（无回答）</source>
        <translation>(no answer)</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备标识</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>用时（秒）</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>失败的命令</source>
        <translation>Failed command</translation>
    </message>
    <message>
        <source>设备最后的回答</source>
        <translation>Last answer of the device</translation>
    </message>
    <message>
        <source>%1 个串口：%2 个成功，%3 个未成功
</source>
        <translation>%1 ports: %2 succeeded, %3 did not
</translation>
    </message>
    <message>
        <source>无法打开串口列表“%1”：%2</source>
        <translation>Cannot open the port list &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>串口列表“%1”既不是 UTF-8 也不是 GBK 文本</source>
        <translation>The port list &quot;%1&quot; is neither UTF-8 nor GBK text</translation>
    </message>
    <message>
        <source>报告“%1”所在的文件夹不存在</source>
        <translation>The folder of the report &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>没有发送任何命令。</source>
        <translation>No command was sent.</translation>
    </message>
    <message>
        <source>已停止：每个串口在正在执行的命令结束后停止。</source>
        <translation>Stopped: every port stops once its command in flight has ended.</translation>
    </message>
</context>
<context>
    <name>BatchDownload</name>
    <message>
        <source>串口“%1”不在设备表中</source>
        <translation>The port &quot;%1&quot; is not in the device sheet</translation>
    </message>
    <message>
        <source>没有指定串口</source>
        <translation>no port given</translation>
    </message>
    <message>
        <source>串口名称为空</source>
        <translation>a port name is empty</translation>
    </message>
    <message>
        <source>串口“%1”被指定了不止一次</source>
        <translation>the port &quot;%1&quot; is given more than once</translation>
    </message>
    <message>
        <source>“%1”和“%2”是同一个串口</source>
        <translation>&quot;%1&quot; and &quot;%2&quot; are the same port</translation>
    </message>
    <message>
        <source>找不到串口“%1”</source>
        <translation>the port &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>等待</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>下载中</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>Succeeded</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>已停止，没有发送任何命令</source>
        <translation>Stopped; no command was sent</translation>
    </message>
    <message>
        <source>已停止：设备已收到 %1 条配置命令，配置不完整，请重新下载配置</source>
        <translation>Stopped: the device received %1 configuration commands; its configuration is incomplete, please download again</translation>
    </message>
    <message>
        <source>（串口已断开）</source>
        <translation> (the port was disconnected)</translation>
    </message>
    <message>
        <source>已停止，没有重启设备</source>
        <translation> Stopped; the device was not restarted</translation>
    </message>
    <message>
        <source>设备没有回答重启命令</source>
        <translation> The device did not answer the restart command</translation>
    </message>
    <message>
        <source>设备拒绝了重启命令</source>
        <translation> The device refused the restart command</translation>
    </message>
</context>
<context>
    <name>BatchDownloadWindow</name>
    <message>
        <source>批量下载</source>
        <translation>Batch Download</translation>
    </message>
    <message>
        <source>串口（勾选要下载的串口）：</source>
        <translation>Serial ports (tick the ports to download to):</translation>
    </message>
    <message>
        <source>其他串口，例如 /dev/ttyUSB0 或 COM3</source>
        <translation>Another port, e.g. /dev/ttyUSB0 or COM3</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>设备表（可选）：</source>
        <translation>Device sheet (optional):</translation>
    </message>
    <message>
        <source>CSV：port 列和要替换的设置列，例如 MqttBlock.ClientID</source>
        <translation>CSV: a port column and the setting columns to replace, e.g. MqttBlock.ClientID</translation>
    </message>
    <message>
        <source>浏览…</source>
        <translation>Browse…</translation>
    </message>
    <message>
        <source>先进入配置</source>
        <translation>Enter configuration mode first</translation>
    </message>
    <message>
        <source>下载后重启设备</source>
        <translation>Restart the device after the download</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备标识</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>开始下载</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>选择设备表</source>
        <translation>Choose Device Sheet</translation>
    </message>
    <message>
        <source>设备表 (*.csv);;所有文件 (*)</source>
        <translation>Device sheets (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>请勾选要下载的串口，或选择设备表。</source>
        <translation>Tick the ports to download to, or choose a device sheet.</translation>
    </message>
    <message>
        <source>无法开始批量下载</source>
        <translation>Cannot start the batch download</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>  命令：%1  回答：%2</source>
        <translation>  Command: %1  Answer: %2</translation>
    </message>
    <message>
        <source>（无回答）</source>
        <translation>(no answer)</translation>
    </message>
    <message>
        <source>串口“%1”正由本程序的主窗口打开着。要在主窗口中关闭它，再开始批量下载吗？</source>
        <translation>The serial port “%1” is open in the main window of this program. Close it there and start the batch download?</translation>
    </message>
    <message>
        <source>关闭并开始</source>
        <translation>Close and Start</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>其他串口</source>
        <translation>Other port</translation>
    </message>
    <message>
        <source>下载结果</source>
        <translation>Download results</translation>
    </message>
</context>
<context>
    <name>CloudExport</name>
    <message>
        <source>云文件导出成功！</source>
        <translation>Cloud file exported!</translation>
    </message>
</context>
<context>
    <name>CommissioningReport</name>
    <message>
        <source>PLC 串口</source>
        <translation>PLC serial line</translation>
    </message>
    <message>
        <source>项目设置</source>
        <translation>Project settings</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>变量表（%1 个变量）</source>
        <translation>Variable table (%1 variables)</translation>
    </message>
    <message>
        <source>表格检查</source>
        <translation>Table check</translation>
    </message>
    <message>
        <source>通过：每个变量都符合规则，配置可以下载。</source>
        <translation>Passed: every variable follows the rules; the configuration can be downloaded.</translation>
    </message>
    <message>
        <source>未通过：</source>
        <translation>Not passed:</translation>
    </message>
    <message>
        <source>下载记录</source>
        <translation>Download record</translation>
    </message>
    <message>
        <source>没有这个项目的下载记录。</source>
        <translation>No downloads of this project are recorded.</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>失败的命令</source>
        <translation>Failed command</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>校验值（前 16 位）</source>
        <translation>Proof (first 16 digits)</translation>
    </message>
    <message>
        <source>调试报告</source>
        <translation>Commissioning report</translation>
    </message>
    <message>
        <source>项目：%1</source>
        <translation>Project: %1</translation>
    </message>
    <message>
        <source>（未保存）</source>
        <translation>(not saved)</translation>
    </message>
    <message>
        <source>生成时间：%1</source>
        <translation>Made: %1</translation>
    </message>
    <message>
        <source>有变量没有读到，报告中写明了原因。</source>
        <translation>Some variables could not be read; the report says why.</translation>
    </message>
    <message>
        <source>试读值</source>
        <translation>Values read from the PLC</translation>
    </message>
    <message>
        <source>没有试读值：生成报告前没有从PLC读取变量。</source>
        <translation>No values read: the variables were not read from the PLC before the report was made.</translation>
    </message>
    <message>
        <source>失败：%1</source>
        <translation>Failed: %1</translation>
    </message>
    <message>
        <source>%1 个变量，%2 个读取失败。</source>
        <translation>%1 variables, %2 could not be read.</translation>
    </message>
    <message>
        <source>变量</source>
        <translation>Variable</translation>
    </message>
    <message>
        <source>站号</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>原始值</source>
        <translation>Raw value</translation>
    </message>
    <message>
        <source>另一字序</source>
        <translation>Other word order</translation>
    </message>
    <message>
        <source>读取时间</source>
        <translation>Read at</translation>
    </message>
    <message>
        <source>这里只列出最近的 %1 条下载记录，另有 %2 条更早的记录没有列出。全部记录可用以下命令列出：cloudcfg-cli records --project &quot;%3&quot;</source>
        <translation>Only the latest %1 downloads are listed here; %2 older ones are not. All of them are listed by: cloudcfg-cli records --project &quot;%3&quot;</translation>
    </message>
    <message>
        <source>表格的一行太长，一页放不下，报告无法完整生成</source>
        <translation>a table row is too long to fit on a page, so the report cannot be made whole</translation>
    </message>
    <message>
        <source>无法生成调试报告“%1”：%2</source>
        <translation>Cannot make the commissioning report &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>报告中有字符无法显示（系统中没有含这些字符的字体）：%1</source>
        <translation>Some characters cannot be drawn in the report (no font of the system has them): %1</translation>
    </message>
</context>
<context>
    <name>Csv</name>
    <message>
        <source>第 %1 行的引号没有结束。</source>
        <translation>The quotation mark in line %1 is not closed.</translation>
    </message>
    <message>
        <source>文件“%1”既不是 UTF-8 也不是 GBK 编码的文本，无法读取。</source>
        <translation>The file &quot;%1&quot; is neither UTF-8 nor GBK text and cannot be read.</translation>
    </message>
    <message>
        <source>文件“%1”无法读取：%2</source>
        <translation>The file &quot;%1&quot; cannot be read: %2</translation>
    </message>
    <message>
        <source>无法打开文件“%1”：%2</source>
        <translation>Cannot open the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>文件“%1”超过 %2 MB，不作为表格读取。</source>
        <translation>The file &quot;%1&quot; is larger than %2 MB and is not read as a table.</translation>
    </message>
    <message>
        <source>无法读取文件“%1”：%2</source>
        <translation>Cannot read the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>表格超过 %1 行，不作为表格读取。</source>
        <translation>The sheet has more than %1 rows and is not read as a sheet.</translation>
    </message>
</context>
<context>
    <name>DevicePanel</name>
    <message>
        <source>下载端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>打开串口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>查询设备信息</source>
        <translation>Device info</translation>
    </message>
    <message>
        <source>查询信号强度</source>
        <translation>Signal strength</translation>
    </message>
    <message>
        <source>进入配置</source>
        <translation>Enter config</translation>
    </message>
    <message>
        <source>下载配置</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>重启设备</source>
        <translation>Restart device</translation>
    </message>
    <message>
        <source>第一步</source>
        <translation>Step 1</translation>
    </message>
    <message>
        <source>第二步</source>
        <translation>Step 2</translation>
    </message>
    <message>
        <source>第三步</source>
        <translation>Step 3</translation>
    </message>
    <message>
        <source>设备返回信息</source>
        <translation>Device reply</translation>
    </message>
    <message>
        <source>关闭串口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>批量下载…</source>
        <translation>Many devices…</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>在当前命令完成后停止下载（Esc）</source>
        <translation>Stop the download after the current command (Esc)</translation>
    </message>
    <message>
        <source>通讯日志</source>
        <translation>Traffic Log</translation>
    </message>
    <message>
        <source>另一个命令正在执行，请等它结束后再发送。</source>
        <translation>Another command is running; please send when it has finished.</translation>
    </message>
    <message>
        <source>下载进度</source>
        <translation>Download progress</translation>
    </message>
</context>
<context>
    <name>DevicesSheet</name>
    <message>
        <source>第 %1 行：列“%2”出现了不止一次（第 %3 列和第 %4 列）</source>
        <translation>Row %1: the column &quot;%2&quot; appears more than once (columns %3 and %4)</translation>
    </message>
    <message>
        <source>第 %1 行：没有“port”列</source>
        <translation>Row %1: there is no &quot;port&quot; column</translation>
    </message>
    <message>
        <source>设备表“%1”是空的</source>
        <translation>The device sheet &quot;%1&quot; is empty</translation>
    </message>
    <message>
        <source>第 %1 行：没有串口</source>
        <translation>Row %1: no port</translation>
    </message>
    <message>
        <source>第 %1 行：串口“%2”已在第 %3 行</source>
        <translation>Row %1: the port &quot;%2&quot; is already in row %3</translation>
    </message>
    <message>
        <source>第 %1 行：找不到串口“%2”</source>
        <translation>Row %1: the port &quot;%2&quot; does not exist</translation>
    </message>
    <message>
        <source>“%1”为空</source>
        <translation>&quot;%1&quot; is empty</translation>
    </message>
    <message>
        <source>第 %1 行：%2</source>
        <translation>Row %1: %2</translation>
    </message>
    <message>
        <source>设备表“%1”没有设备行</source>
        <translation>The device sheet &quot;%1&quot; has no device rows</translation>
    </message>
    <message>
        <source>第 %1 行：第 %2 列有值，但这一列没有标题</source>
        <translation>Row %1: column %2 has a value but no caption</translation>
    </message>
    <message>
        <source>第 %1 行：未知的列“%2”（可用：%3）</source>
        <translation>Row %1: unknown column &quot;%2&quot; (known: %3)</translation>
    </message>
    <message>
        <source>第 %1 行：“%2”的值“%3”已在第 %4 行，同一个标识不能给两台设备</source>
        <translation>Row %1: the value &quot;%3&quot; of &quot;%2&quot; is already in row %4; one identity cannot be given to two devices</translation>
    </message>
</context>
<context>
    <name>Diagnosis</name>
    <message>
        <source>串口已断开（转换器被拔出或设备断电），请检查连接后重新打开串口。</source>
        <translation>The serial port was disconnected (adapter unplugged or device switched off). Check the connection and open the port again.</translation>
    </message>
    <message>
        <source>设备拒绝了这条命令。</source>
        <translation>The device refused this command.</translation>
    </message>
    <message>
        <source>设备拒绝了这个值，请检查%1。</source>
        <translation>The device refused this value; please check %1.</translation>
    </message>
    <message>
        <source>设备应答太慢：应答在约2秒的等待之后才到，只能算作前一次发送的应答。</source>
        <translation>The device answers too slowly: the answer came after the wait of about 2 seconds and counts only for the previous send.</translation>
    </message>
    <message>
        <source>设备没有应答：可能设备没有进入配置模式，或串口、波特率选择错误，或连接线没有接好。</source>
        <translation>The device did not answer: it may not be in configuration mode, the port or baud rate may be wrong, or the cable is not connected.</translation>
    </message>
    <message>
        <source>设备在前面的命令之后停止了应答：可能设备断电、重启或退出了配置模式。</source>
        <translation>The device stopped answering after the earlier commands: it may have lost power, restarted or left configuration mode.</translation>
    </message>
    <message>
        <source>设备只回答了“OK”：设备可能已经在配置模式中，可以直接下载配置。</source>
        <translation>The device answered only &quot;OK&quot;: it may already be in configuration mode; you can download the configuration directly.</translation>
    </message>
    <message>
        <source>设备的应答中没有“OK”：可能串口参数（波特率、校验位）与设备不一致，或设备不认识这条命令。</source>
        <translation>The device&apos;s answer holds no &quot;OK&quot;: the serial settings (baud rate, parity) may not match the device, or the device does not know this command.</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>失败的命令：%1</source>
        <translation>Failed command: %1</translation>
    </message>
    <message>
        <source>发送次数：%1</source>
        <translation>Times sent: %1</translation>
    </message>
    <message>
        <source>设备最后的应答：没有应答</source>
        <translation>Last answer of the device: none</translation>
    </message>
    <message>
        <source>设备最后的应答：%1</source>
        <translation>Last answer of the device: %1</translation>
    </message>
    <message>
        <source>可能的原因：%1</source>
        <translation>Likely cause: %1</translation>
    </message>
    <message>
        <source>设备没有应答！</source>
        <translation>The device did not answer!</translation>
    </message>
    <message>
        <source>设备拒绝了命令！</source>
        <translation>The device refused the command!</translation>
    </message>
</context>
<context>
    <name>DownloadPlan</name>
    <message>
        <source>含有控制字符</source>
        <translation>contains a control character</translation>
    </message>
    <message>
        <source>含有逗号（逗号是命令中字段的分隔符）</source>
        <translation>contains a comma (commas separate the fields of a command)</translation>
    </message>
    <message>
        <source>“%1”%2，请修改后再下载配置！</source>
        <translation>&quot;%1&quot; %2. Please correct it before downloading!</translation>
    </message>
    <message>
        <source>第%1个变量“%2”的名称%3，请修改后再下载配置！</source>
        <translation>The name of variable %1 &quot;%2&quot; %3. Please correct it before downloading!</translation>
    </message>
    <message>
        <source>云平台协议无效（%1），请先选择协议，再下载配置！</source>
        <translation>The cloud protocol is not valid (%1). Please choose a protocol before downloading!</translation>
    </message>
    <message>
        <source>第%1个变量“%2”的寄存器类型无效（%3），请修改后再下载配置！</source>
        <translation>The register type of variable %1 &quot;%2&quot; is not valid (%3). Please correct it before downloading!</translation>
    </message>
    <message>
        <source>下载成功！</source>
        <translation>Download succeeded!</translation>
    </message>
    <message>
        <source>下载失败！</source>
        <translation>Download failed!</translation>
    </message>
    <message>
        <source>MQTT参数（域名、端口号、用户名、密码、心跳间隔、三个消息主题）</source>
        <translation>the MQTT settings (server, port, user name, password, heartbeat interval, the three topics)</translation>
    </message>
    <message>
        <source>TCP参数（域名、端口号、注册包、心跳包、心跳间隔）</source>
        <translation>the TCP settings (server, port, registration packet, heartbeat packet, heartbeat interval)</translation>
    </message>
    <message>
        <source>组态云参数（域名、端口号、设备ID、设备密钥）</source>
        <translation>the configuration cloud settings (server, port, device ID, device key)</translation>
    </message>
    <message>
        <source>清除设备中的变量</source>
        <translation>clearing the device&apos;s variables</translation>
    </message>
    <message>
        <source>“设备ID”</source>
        <translation>&quot;Device ID&quot;</translation>
    </message>
    <message>
        <source>“客户ID”</source>
        <translation>&quot;Client ID&quot;</translation>
    </message>
    <message>
        <source>“PLC端参数设置”（波特率、数据位、校验位、停止位、串口回复等待时间、指令间隔时间）</source>
        <translation>&quot;PLC serial settings&quot; (baud rate, data bits, parity, stop bits, reply wait, command interval)</translation>
    </message>
    <message>
        <source>“设备定时上传时间”</source>
        <translation>&quot;Upload period&quot;</translation>
    </message>
    <message>
        <source>第%1个变量“%2”</source>
        <translation>variable %1 &quot;%2&quot;</translation>
    </message>
    <message>
        <source>下载已停止：设备收到了前%1条命令（共%2条），现在保存的是不完整的配置，请重新下载配置！</source>
        <translation>Download stopped: the device received the first %1 of %2 commands and now holds an incomplete configuration. Please download again!</translation>
    </message>
</context>
<context>
    <name>DownloadQuestion</name>
    <message>
        <source>变量表有以下错误，网关会读错或读不到这些变量：</source>
        <translation>The variable table has these errors; the gateway would read these variables wrong or not at all:</translation>
    </message>
    <message>
        <source>仍然下载</source>
        <translation>Download anyway</translation>
    </message>
    <message>
        <source>变量表有以下可能的问题，请确认后再下载：</source>
        <translation>The variable table has these possible problems; check them before downloading:</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
</context>
<context>
    <name>DownloadRecord</name>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>成功</source>
        <translation>succeeded</translation>
    </message>
    <message>
        <source>失败</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>stopped</translation>
    </message>
</context>
<context>
    <name>DownloadRecorder</name>
    <message>
        <source>下载记录未能写入（串口 %1）：%2。记录已保存在本地队列，稍后写入。</source>
        <translation>The download on %1 could not be recorded: %2. The record is kept in the local queue and will be written later.</translation>
    </message>
    <message>
        <source>下载记录未能写入（串口 %1）：%2。也无法保存到本地队列：%3，这条记录丢失了。</source>
        <translation>The download on %1 could not be recorded: %2. It could not be kept in the local queue either: %3; this record is lost.</translation>
    </message>
    <message>
        <source>一致</source>
        <translation>matches</translation>
    </message>
    <message>
        <source>不一致</source>
        <translation>differs</translation>
    </message>
    <message>
        <source>无法核对</source>
        <translation>cannot be checked</translation>
    </message>
    <message>
        <source>没有这个项目的下载记录。</source>
        <translation>There are no downloads of this project in the record.</translation>
    </message>
</context>
<context>
    <name>EditVariableDialog</name>
    <message>
        <source>修改变量</source>
        <translation>Edit Variable</translation>
    </message>
</context>
<context>
    <name>FileName</name>
    <message>
        <source>文件名“%1”含有本系统无法识别的字符（可能来自使用其他编码的系统），请先给文件改名再试。</source>
        <translation>The file name &quot;%1&quot; contains characters this system cannot recognise (perhaps from a system with another encoding). Please rename the file and try again.</translation>
    </message>
</context>
<context>
    <name>IdentityClaims</name>
    <message>
        <source>标识分配表 %1 无法使用：%2</source>
        <translation>The identity claims in %1 cannot be used: %2</translation>
    </message>
</context>
<context>
    <name>LabelPdf</name>
    <message>
        <source>标签的二维码放不下这些内容</source>
        <translation>The label&apos;s QR code cannot hold this content</translation>
    </message>
    <message>
        <source>无法建立标签文件夹“%1”</source>
        <translation>Cannot create the labels folder &quot;%1&quot;</translation>
    </message>
    <message>
        <source>找不到打印机“%1”</source>
        <translation>There is no printer &quot;%1&quot;</translation>
    </message>
    <message>
        <source>打印机“%1”无法打印</source>
        <translation>The printer &quot;%1&quot; cannot print</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>--lang 需要一个值：zh 或 en</source>
        <translation>--lang needs a value: zh or en</translation>
    </message>
    <message>
        <source>未知的语言 &quot;%1&quot;：--lang 只接受 zh 或 en</source>
        <translation>unknown language &quot;%1&quot;: --lang takes zh or en</translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>界面语言将在下次启动程序时更改。</source>
        <translation>The language changes the next time the program starts.</translation>
    </message>
</context>
<context>
    <name>LineScan</name>
    <message>
        <source>没有找到应答的PLC</source>
        <translation>No PLC answered</translation>
    </message>
    <message>
        <source>没有找到应答的PLC，但在这些线路上收到了不是应答的数据（线路设置不对、噪声或转换器回显）：%1</source>
        <translation>No PLC answered, but bytes that were no answer came on these lines (wrong line settings, noise or an adapter&apos;s echo): %1</translation>
    </message>
    <message>
        <source>已尝试 %1/%2，预计还需 %3 秒</source>
        <translation>Tried %1/%2, about %3 s left</translation>
    </message>
</context>
<context>
    <name>LineScanWindow</name>
    <message>
        <source>搜索PLC</source>
        <translation>Find PLC</translation>
    </message>
    <message>
        <source>上一次搜索尚未结束，请稍后再试</source>
        <translation>The search before has not ended yet; try again in a moment</translation>
    </message>
    <message>
        <source>串口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>停止位</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>站号</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>应用到设置</source>
        <translation>Apply to settings</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>正在搜索……</source>
        <translation>Searching…</translation>
    </message>
    <message>
        <source>找到 %1 处应答（%2 次尝试，用时 %3 ms）</source>
        <translation>%1 answers found (%2 tries in %3 ms)</translation>
    </message>
    <message>
        <source>，已停止</source>
        <translation>, stopped</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>开始搜索</source>
        <translation>Start search</translation>
    </message>
    <message>
        <source>搜索全部线路和站号（1-247）</source>
        <translation>Search every line and station (1-247)</translation>
    </message>
    <message>
        <source>搜索进度</source>
        <translation>Search progress</translation>
    </message>
    <message>
        <source>%1（%2 次尝试，用时 %3 ms）</source>
        <translation>%1 (%2 tries in %3 ms)</translation>
    </message>
</context>
<context>
    <name>LintCommand</name>
    <message>
        <source>错误：%1 [%2]</source>
        <translation>error: %1 [%2]</translation>
    </message>
    <message>
        <source>警告：%1 [%2]</source>
        <translation>warning: %1 [%2]</translation>
    </message>
    <message>
        <source>变量表没有发现问题。</source>
        <translation>No problems found in the variable table.</translation>
    </message>
    <message>
        <source>变量表有 %1 个错误、%2 个警告。</source>
        <translation>The variable table has %1 errors and %2 warnings.</translation>
    </message>
    <message>
        <source>变量表有错误，按 --strict 的要求没有发送任何命令。</source>
        <translation>The variable table has errors: nothing was sent, as --strict asks.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>KAVO K720-LX&amp;LY云网关&amp;LUM RA&amp;RB&amp;RC系列云PLC 配置</source>
        <translation>KAVO K720-LX&amp;LY Cloud Gateway &amp; LUM RA&amp;RB&amp;RC Cloud PLC Configuration</translation>
    </message>
    <message>
        <source>变量管理</source>
        <translation>Variables</translation>
    </message>
    <message>
        <source>通讯设置及下载</source>
        <translation>Communication and Download</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>导出云文件</source>
        <translation>Export Cloud File</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>导出云平台变量文件(excel)</source>
        <translation>Export Cloud Variables (Excel)</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>新建文件</source>
        <translation>New File</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open File</translation>
    </message>
    <message>
        <source>保存文件为</source>
        <translation>Save File As</translation>
    </message>
    <message>
        <source>另存文件为</source>
        <translation>Save File As</translation>
    </message>
    <message>
        <source>当前项目已修改，是否保存？</source>
        <translation>The project has been changed. Save it?</translation>
    </message>
    <message>
        <source>文件 %1 已不存在，已从最近打开的文件中移除。</source>
        <translation>The file %1 no longer exists and was removed from the recent files.</translation>
    </message>
    <message>
        <source>导入变量表(&amp;I)…</source>
        <translation>&amp;Import Variable Table…</translation>
    </message>
    <message>
        <source>导出变量表(&amp;X)…</source>
        <translation>E&amp;xport Variable Table…</translation>
    </message>
    <message>
        <source>导入变量表</source>
        <translation>Import Variable Table</translation>
    </message>
    <message>
        <source>变量表 (*.xlsx *.csv)</source>
        <translation>Variable tables (*.xlsx *.csv)</translation>
    </message>
    <message>
        <source>导出变量表</source>
        <translation>Export Variable Table</translation>
    </message>
    <message>
        <source>正在下载配置。停止下载，并在当前命令完成后关闭窗口吗？</source>
        <translation>A download is running. Stop it and close the window once the command in flight has finished?</translation>
    </message>
    <message>
        <source>正在与设备通讯。在当前命令完成后关闭窗口吗？</source>
        <translation>The device is being talked to. Close the window once the command in flight has finished?</translation>
    </message>
    <message>
        <source>下载记录(&amp;D)</source>
        <translation>&amp;Download record</translation>
    </message>
    <message>
        <source>生成调试报告(&amp;P)…</source>
        <translation>Commissioning re&amp;port…</translation>
    </message>
    <message>
        <source>生成调试报告</source>
        <translation>Commissioning report</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>调试报告已生成：%1</source>
        <translation>The commissioning report is written: %1</translation>
    </message>
    <message>
        <source>生产工位…</source>
        <translation>Production station…</translation>
    </message>
    <message>
        <source>菜单栏</source>
        <translation>Menu bar</translation>
    </message>
</context>
<context>
    <name>MapCommands</name>
    <message>
        <source>第 %1 行“%2”：%3</source>
        <translation>line %1 &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>跳过%1</source>
        <translation>skipped %1</translation>
    </message>
    <message>
        <source>第 %1 行：名称“%2”改为“%3”</source>
        <translation>line %1: name &quot;%2&quot; became &quot;%3&quot;</translation>
    </message>
    <message>
        <source>变量表已有 %1 个变量，再加 %2 个共 %3 个，超过最多 %4 个；项目文件没有改动。可用 --only 选出要的行。</source>
        <translation>The variable table has %1 variables; %2 more make %3, more than the %4 allowed; the project file is unchanged. --only chooses the rows wanted.</translation>
    </message>
    <message>
        <source>没有可添加的变量，项目文件没有改动。</source>
        <translation>Nothing to add; the project file is unchanged.</translation>
    </message>
    <message>
        <source>可添加 %1 个变量，跳过 %2 行（--dry-run：项目文件没有改动）。</source>
        <translation>%1 variables can be added, %2 rows skipped (--dry-run: the project file is unchanged).</translation>
    </message>
    <message>
        <source>已添加 %1 个变量，跳过 %2 行，变量表共 %3 个。</source>
        <translation>Added %1 variables, skipped %2 rows; the variable table has %3.</translation>
    </message>
    <message>
        <source>无法打开文件 %1：%2</source>
        <translation>Cannot open the file %1: %2</translation>
    </message>
    <message>
        <source>文件名没有给出寄存器区，无法确定地址是偏移还是从1开始的编号：请给出 --addresses 和 --area</source>
        <translation>the file&apos;s name gives no area, so whether its addresses are offsets or one-based cannot be told: give --addresses and --area</translation>
    </message>
    <message>
        <source>“%1”没有导入：%2</source>
        <translation>&quot;%1&quot; was not imported: %2</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>没有要保存的变量，模板没有保存。</source>
        <translation>No variables to save; no template was saved.</translation>
    </message>
    <message>
        <source>已把 %1 个变量保存为模板“%2”：%3</source>
        <translation>Saved %1 variables as the template &quot;%2&quot;: %3</translation>
    </message>
</context>
<context>
    <name>MapPreviewDialog</name>
    <message>
        <source>行</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>表中名称</source>
        <translation>Name in the map</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>可添加的行</source>
        <translation>Rows that can be added</translation>
    </message>
    <message>
        <source>跳过的原因</source>
        <translation>Why it is skipped</translation>
    </message>
    <message>
        <source>跳过的行</source>
        <translation>Skipped rows</translation>
    </message>
    <message>
        <source>级别</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>变量表检查的结果</source>
        <translation>What the table check finds</translation>
    </message>
    <message>
        <source>变量表检查</source>
        <translation>Table check</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Tick all</translation>
    </message>
    <message>
        <source>全不选</source>
        <translation>Tick none</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>选中 %1 行；变量表将有 %2 个变量（最多 %3 个）。</source>
        <translation>%1 rows ticked; the variable table will have %2 variables (at most %3).</translation>
    </message>
    <message>
        <source>选中 %1 行；变量表将有 %2 个变量，超过最多 %3 个，请少选一些。</source>
        <translation>%1 rows ticked; the variable table would have %2 variables, more than the %3 allowed: tick fewer.</translation>
    </message>
    <message>
        <source>名称按规则改为“%1”。</source>
        <translation>Name made &quot;%1&quot; by the name rule.</translation>
    </message>
    <message>
        <source>%1。</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>不能添加：%1</source>
        <translation>Cannot be added: %1</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>变量表没有发现问题。</source>
        <translation>No problems found in the variable table.</translation>
    </message>
</context>
<context>
    <name>ModalUi</name>
    <message>
        <source>云网关配置</source>
        <translation>Cloud Gateway Configuration</translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>不保存(&amp;N)</source>
        <translation>Do&amp;n&apos;t Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>
……共 %1 个问题，全部问题见“详细信息”。</source>
        <translation>
… %1 problems in all; see &quot;Show Details&quot; for every one.</translation>
    </message>
</context>
<context>
    <name>NewVariableDialog</name>
    <message>
        <source>新建变量</source>
        <translation>New Variable</translation>
    </message>
</context>
<context>
    <name>PeekCommand</name>
    <message>
        <source>%1-%2	高位前：%3	%4	%5	低位前：%6	%7	%8</source>
        <translation>%1-%2	high word first: %3	%4	%5	low word first: %6	%7	%8</translation>
    </message>
    <message>
        <source>用时 %1 ms</source>
        <translation>took %1 ms</translation>
    </message>
</context>
<context>
    <name>PlcMonitor</name>
    <message>
        <source>记录到CSV…</source>
        <translation>Log to CSV…</translation>
    </message>
    <message>
        <source>把每一轮读取的值记录到CSV文件（每轮一行）</source>
        <translation>Log the values of every round to a CSV file (one line a round)</translation>
    </message>
    <message>
        <source>记录到CSV</source>
        <translation>Log to CSV</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>正在记录到 %1；再点一次停止</source>
        <translation>Logging to %1; click again to stop</translation>
    </message>
    <message>
        <source>趋势图…</source>
        <translation>Trend…</translation>
    </message>
    <message>
        <source>所选变量（未选时全部变量）随时间的曲线</source>
        <translation>The selected variables (all when none is selected) over time</translation>
    </message>
</context>
<context>
    <name>PlcController</name>
    <message>
        <source>已过期（%1）：%2</source>
        <translation>Stale (%1): %2</translation>
    </message>
</context>
<context>
    <name>PlcRead</name>
    <message>
        <source>未读取（已停止）</source>
        <translation>Not read (stopped)</translation>
    </message>
    <message>
        <source>应答的数据长度不对</source>
        <translation>The answer holds the wrong amount of data</translation>
    </message>
    <message>
        <source>不是有效的浮点数（NaN）</source>
        <translation>Not a valid floating-point number (NaN)</translation>
    </message>
    <message>
        <source>浮点数无穷大</source>
        <translation>Infinite floating-point number</translation>
    </message>
    <message>
        <source>不是有效的数值</source>
        <translation>Not a valid number</translation>
    </message>
    <message>
        <source>位变量只能写0或1</source>
        <translation>A bit variable takes only 0 or 1</translation>
    </message>
    <message>
        <source>数值超出范围（%1 到 %2）</source>
        <translation>Value out of range (%1 to %2)</translation>
    </message>
    <message>
        <source>非法功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>非法数据地址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>非法数据值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>从站设备故障</source>
        <translation>slave device failure</translation>
    </message>
    <message>
        <source>确认（请求需较长时间处理）</source>
        <translation>acknowledge (the request takes long to process)</translation>
    </message>
    <message>
        <source>从站设备忙</source>
        <translation>slave device busy</translation>
    </message>
    <message>
        <source>存储奇偶性差错</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>网关路径不可用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>网关目标设备响应失败</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>异常码%1：%2</source>
        <translation>Exception %1: %2</translation>
    </message>
    <message>
        <source>站%1没有应答</source>
        <translation>Station %1 does not answer</translation>
    </message>
    <message>
        <source>站%1的应答校验错误（重试后仍然错误）</source>
        <translation>Station %1&apos;s answer failed its check (again when asked once more)</translation>
    </message>
    <message>
        <source>未知的寄存器类型（%1）</source>
        <translation>Unknown register type (%1)</translation>
    </message>
    <message>
        <source>未知的数据类型（%1）</source>
        <translation>Unknown data type (%1)</translation>
    </message>
    <message>
        <source>站地址0是广播地址，不能读取</source>
        <translation>Station 0 is the broadcast address and cannot be read</translation>
    </message>
    <message>
        <source>0X、1X 寄存器只能是位变量</source>
        <translation>0X and 1X registers hold bit variables only</translation>
    </message>
    <message>
        <source>3X、4X 寄存器不能是位变量</source>
        <translation>3X and 4X registers cannot hold bit variables</translation>
    </message>
    <message>
        <source>32位变量的地址不能是65535（第二个寄存器超出范围）</source>
        <translation>A 32-bit variable cannot be at address 65535 (its second register is out of range)</translation>
    </message>
    <message>
        <source>未知异常</source>
        <translation>unknown exception</translation>
    </message>
    <message>
        <source>站%1的确认与请求不符（收到 %2）</source>
        <translation>Station %1 acknowledged something other than the request (received %2)</translation>
    </message>
    <message>
        <source>串行口:“%1”- 串口出错，已关闭（%2）</source>
        <translation>Serial port “%1” - the port failed and was closed (%2)</translation>
    </message>
    <message>
        <source>站%1的应答不完整/无效（重试后仍然如此）</source>
        <translation>The answer of station %1 was incomplete/invalid (again when asked once more)</translation>
    </message>
    <message>
        <source>站%1没有应答：只收到了请求本身的回显（RS-485 转换器把发送的数据送了回来）</source>
        <translation>Station %1 did not answer: only the request&apos;s own echo came back (the RS-485 adapter sends back what it sends)</translation>
    </message>
</context>
<context>
    <name>PlcReadControls</name>
    <message>
        <source>读取PLC</source>
        <translation>Read PLC</translation>
    </message>
    <message>
        <source>从PLC读取变量表的每个变量（串口：端口框中的端口，PLC串口参数）</source>
        <translation>Reads every variable of the table from the PLC (the port in the port box, with the PLC serial settings)</translation>
    </message>
    <message>
        <source>连续读取</source>
        <translation>Keep reading</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>连续读取的周期</source>
        <translation>Period of the continuous reading</translation>
    </message>
    <message>
        <source>读取所选变量</source>
        <translation>Read Selected Variables</translation>
    </message>
    <message>
        <source>读取前请把网关从PLC的总线上断开：一条RS-485线上有两个主站会互相干扰。
现在读取吗？</source>
        <translation>Before reading, unplug the gateway from the PLC&apos;s bus: two masters on one RS-485 line garble each other.
Read now?</translation>
    </message>
    <message>
        <source>没有可读取的变量</source>
        <translation>There are no variables to read</translation>
    </message>
    <message>
        <source>所选变量都不能读取</source>
        <translation>None of the selected variables can be read</translation>
    </message>
    <message>
        <source>读取已停止。</source>
        <translation>Reading stopped. </translation>
    </message>
    <message>
        <source>读取了 %1 个变量，%2 个失败；%3 次请求，用时 %4 ms</source>
        <translation>Read %1 variables, %2 failed; %3 requests in %4 ms</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>停止读取</source>
        <translation>Stop Reading</translation>
    </message>
    <message>
        <source>写入…</source>
        <translation>Write…</translation>
    </message>
    <message>
        <source>请只选择一个变量。</source>
        <translation>Select exactly one variable.</translation>
    </message>
    <message>
        <source>正在读取PLC。</source>
        <translation>The PLC is being read.</translation>
    </message>
    <message>
        <source>向PLC写入这个变量的一个测试值，然后读回</source>
        <translation>Writes a test value of this variable into the PLC, then reads it back</translation>
    </message>
    <message>
        <source>写入PLC</source>
        <translation>Write to PLC</translation>
    </message>
    <message>
        <source>写入前请把网关从PLC的总线上断开：一条RS-485线上有两个主站会互相干扰。
现在写入吗？</source>
        <translation>Before writing, unplug the gateway from the PLC&apos;s bus: two masters on one RS-485 line garble each other.
Write now?</translation>
    </message>
    <message>
        <source>正在读取……</source>
        <translation>Reading…</translation>
    </message>
    <message>
        <source>没有一个站应答。PLC的串口参数（波特率、校验位、数据位、停止位）可能与PLC不一致，或者接线不通。
现在搜索PLC，找出PLC的串口参数吗？</source>
        <translation>No station answered. The PLC&apos;s serial settings (baud, parity, data bits, stop bits) may not match the PLC, or the wiring is broken.
Run &quot;Find PLC&quot; now to find its serial settings?</translation>
    </message>
    <message>
        <source>通讯日志</source>
        <translation>Traffic Log</translation>
    </message>
    <message>
        <source>PLC串口收发的每一帧</source>
        <translation>Every frame sent and received on the PLC's serial port</translation>
    </message>
    <message>
        <source>PLC通讯日志</source>
        <translation>PLC Traffic Log</translation>
    </message>
</context>
<context>
    <name>PlcWrite</name>
    <message>
        <source>读回失败：%1</source>
        <translation>Read-back failed: %1</translation>
    </message>
    <message>
        <source>1X、3X 寄存器只能读取，Modbus 没有写入它们的功能码</source>
        <translation>1X and 3X registers can only be read: Modbus has no function to write them</translation>
    </message>
    <message>
        <source>变量是只读的</source>
        <translation>The variable is read-only</translation>
    </message>
    <message>
        <source>0 或 1</source>
        <translation>0 or 1</translation>
    </message>
    <message>
        <source>%1 到 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>“%1”不是数值（可写 %2）</source>
        <translation>&quot;%1&quot; is not a number (allowed: %2)</translation>
    </message>
    <message>
        <source>数值超出范围（%1）</source>
        <translation>Value out of range (%1)</translation>
    </message>
    <message>
        <source>%1 的小数位数多于变量的 %2 位（可写 %3）</source>
        <translation>%1 has more decimals than the variable&apos;s %2 (allowed: %3)</translation>
    </message>
    <message>
        <source>位变量只能写 %1</source>
        <translation>A bit variable takes only %1</translation>
    </message>
    <message>
        <source>%1 不能用浮点数精确表示到 %2 位小数</source>
        <translation>%1 cannot be held by a float to %2 decimals</translation>
    </message>
</context>
<context>
    <name>PortRegistry</name>
    <message>
        <source>串口%1已打开，用于与网关通讯，请先关闭串口</source>
        <translation>The port %1 is open for the gateway; close the port first</translation>
    </message>
    <message>
        <source>串口%1正在读取PLC，请先停止</source>
        <translation>The port %1 is reading the PLC; stop that first</translation>
    </message>
    <message>
        <source>串口%1正在搜索PLC，请先停止</source>
        <translation>The port %1 is searching for the PLC; stop that first</translation>
    </message>
    <message>
        <source>串口%1正在写入PLC，请先停止</source>
        <translation>The port %1 is writing to the PLC; stop that first</translation>
    </message>
    <message>
        <source>串口%1正在批量下载，请先停止</source>
        <translation>The port %1 is in a batch download; stop that first</translation>
    </message>
    <message>
        <source>串口%1正用于生产工位，请先停止</source>
        <translation>The port %1 is in use by the production station; stop that first</translation>
    </message>
    <message>
        <source>串口%1正在浏览寄存器，请先停止</source>
        <translation>The port %1 is browsing registers; stop that first</translation>
    </message>
</context>
<context>
    <name>ProjectFile</name>
    <message>
        <source>读取文件 %1 时出错：%2</source>
        <translation>Error reading the file %1: %2</translation>
    </message>
    <message>
        <source>MQTT协议</source>
        <translation>the MQTT protocol</translation>
    </message>
    <message>
        <source>TCP协议</source>
        <translation>the TCP protocol</translation>
    </message>
    <message>
        <source>组态云协议</source>
        <translation>the configuration cloud protocol</translation>
    </message>
    <message>
        <source>协议值 %1</source>
        <translation>protocol value %1</translation>
    </message>
    <message>
        <source>文件 %1 不是完整的工程文件：它只有 %2 字节，不足开头的 %3 字节设置。</source>
        <translation>The file %1 is not a complete project file: it has only %2 bytes, fewer than the %3 bytes of settings at its start.</translation>
    </message>
    <message>
        <source>文件 %1 已损坏：%2的参数块应有 %3 字节，文件中只有 %4 字节。</source>
        <translation>The file %1 is damaged: the parameter block of %2 should have %3 bytes, the file holds only %4.</translation>
    </message>
    <message>
        <source>文件 %1 已损坏：文件在变量个数之前结束。</source>
        <translation>The file %1 is damaged: it ends before the number of variables.</translation>
    </message>
    <message>
        <source>文件 %1 已损坏：变量个数 %2 超过了上限 %3。</source>
        <translation>The file %1 is damaged: the number of variables %2 exceeds the limit of %3.</translation>
    </message>
    <message>
        <source>文件 %1 已损坏：按%2和变量个数 %3，文件应有 %4 字节，实际只有 %5 字节。</source>
        <translation>The file %1 is damaged: with %2 and %3 variables it should have %4 bytes, but it has only %5.</translation>
    </message>
    <message>
        <source>多于 %1</source>
        <translation>more than %1</translation>
    </message>
    <message>
        <source>文件 %1 已损坏：按%2和变量个数 %3，文件应有 %4 字节，实际有 %5 字节。</source>
        <translation>The file %1 is damaged: with %2 and %3 variables it should have %4 bytes, but it has %5.</translation>
    </message>
    <message>
        <source>无法打开文件 %1：%2</source>
        <translation>Cannot open the file %1: %2</translation>
    </message>
    <message>
        <source>无法保存文件 %1：变量个数 %2 超过了上限 %3。</source>
        <translation>Cannot save the file %1: the number of variables %2 exceeds the limit of %3.</translation>
    </message>
    <message>
        <source>写入文件 %1 时出错：%2</source>
        <translation>Error writing the file %1: %2</translation>
    </message>
</context>
<context>
    <name>Provisioning</name>
    <message>
        <source>已停止，没有重启设备。</source>
        <translation>Stopped; the device was not restarted.</translation>
    </message>
</context>
<context>
    <name>ReadCommand</name>
    <message>
        <source>项目中没有变量，没有可读取的内容</source>
        <translation>The project has no variables; there is nothing to read</translation>
    </message>
    <message>
        <source>另一字序：%1</source>
        <translation>Other word order: %1</translation>
    </message>
    <message>
        <source>%1 次请求，用时 %2 ms</source>
        <translation>%1 requests in %2 ms</translation>
    </message>
</context>
<context>
    <name>RecordQueue</name>
    <message>
        <source>本地队列 %1 被占用</source>
        <translation>The local queue %1 is in use</translation>
    </message>
    <message>
        <source>无法写入本地队列 %1：%2</source>
        <translation>Cannot write the local queue %1: %2</translation>
    </message>
    <message>
        <source>无法建立锁文件</source>
        <translation>cannot create the lock file</translation>
    </message>
</context>
<context>
    <name>RecordStore</name>
    <message>
        <source>数据库地址“%1”无效，应为 postgresql://用户@主机:端口/数据库</source>
        <translation>The database address &quot;%1&quot; is not valid; it should be postgresql://user@host:port/database</translation>
    </message>
    <message>
        <source>没有指定下载记录数据库</source>
        <translation>No record database is given</translation>
    </message>
    <message>
        <source>下载记录数据库 %1 %2：%3</source>
        <translation>The record database %1 %2: %3</translation>
    </message>
    <message>
        <source>无法使用</source>
        <translation>cannot be used</translation>
    </message>
    <message>
        <source>缺少 Qt SQL 驱动 %1</source>
        <translation>the Qt SQL driver %1 is missing</translation>
    </message>
    <message>
        <source>无法打开</source>
        <translation>cannot be opened</translation>
    </message>
    <message>
        <source>无法创建文件夹</source>
        <translation>its folder cannot be made</translation>
    </message>
    <message>
        <source>无法写入</source>
        <translation>cannot be written</translation>
    </message>
    <message>
        <source>无法建立或升级</source>
        <translation>cannot be set up or upgraded</translation>
    </message>
    <message>
        <source>无法读取结构版本</source>
        <translation>its schema version cannot be read</translation>
    </message>
    <message>
        <source>它由较新的程序建立（结构版本 %1，本程序为 %2），请升级本程序</source>
        <translation>it was made by a newer program (schema version %1, this program knows %2); please upgrade this program</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>cannot be read</translation>
    </message>
</context>
<context>
    <name>RecordsWindow</name>
    <message>
        <source>正在读取下载记录…</source>
        <translation>Reading the download record…</translation>
    </message>
    <message>
        <source>时间（UTC）</source>
        <translation>Time (UTC)</translation>
    </message>
    <message>
        <source>本地时间</source>
        <translation>Local time</translation>
    </message>
    <message>
        <source>串口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>SHA-256</source>
        <translation>SHA-256</translation>
    </message>
    <message>
        <source>设备表的值</source>
        <translation>Devices sheet values</translation>
    </message>
    <message>
        <source>结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>失败的命令</source>
        <translation>Failed command</translation>
    </message>
    <message>
        <source>设备的回答</source>
        <translation>Device&apos;s answer</translation>
    </message>
    <message>
        <source>操作员</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>下载记录</source>
        <translation>Download record</translation>
    </message>
    <message>
        <source>搜索：</source>
        <translation>Search:</translation>
    </message>
    <message>
        <source>串口、设备、项目、结果……</source>
        <translation>port, device, project, result…</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>%1 条记录，保存在 %2</source>
        <translation>%1 records, kept in %2</translation>
    </message>
    <message>
        <source>导出下载记录</source>
        <translation>Export the download record</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>校验值</source>
        <translation>Proof</translation>
    </message>
    <message>
        <source>显示 %1 条，共 %2 条记录，保存在 %3</source>
        <translation>%1 of %2 records shown, kept in %3</translation>
    </message>
    <message>
        <source>已导出 %1 条记录：%2</source>
        <translation>%1 records exported: %2</translation>
    </message>
</context>
<context>
    <name>RegisterBrowserEntry</name>
    <message>
        <source>寄存器浏览…</source>
        <translation>Register Browser…</translation>
    </message>
    <message>
        <source>直接查看PLC的寄存器，每个寄存器按各种类型和字序解读</source>
        <translation>Look at the PLC&apos;s registers directly, each decoded as every type and word order</translation>
    </message>
    <message>
        <source>在这个变量的地址打开寄存器浏览</source>
        <translation>Open the register browser at this variable&apos;s address</translation>
    </message>
    <message>
        <source>偏移 · 编号 · 十六进制：%1</source>
        <translation>Offset · number · hex: %1</translation>
    </message>
</context>
<context>
    <name>RegisterBrowserWindow</name>
    <message>
        <source>偏移</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>编号</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>无符号</source>
        <translation>Unsigned</translation>
    </message>
    <message>
        <source>有符号</source>
        <translation>Signed</translation>
    </message>
    <message>
        <source>十六进制</source>
        <translation>Hex</translation>
    </message>
    <message>
        <source>二进制</source>
        <translation>Binary</translation>
    </message>
    <message>
        <source>32位有符号</source>
        <translation>32-bit signed</translation>
    </message>
    <message>
        <source>32位无符号</source>
        <translation>32-bit unsigned</translation>
    </message>
    <message>
        <source>浮点</source>
        <translation>Float</translation>
    </message>
    <message>
        <source>32位有符号（低字在前）</source>
        <translation>32-bit signed (low word first)</translation>
    </message>
    <message>
        <source>32位无符号（低字在前）</source>
        <translation>32-bit unsigned (low word first)</translation>
    </message>
    <message>
        <source>浮点（低字在前）</source>
        <translation>Float (low word first)</translation>
    </message>
    <message>
        <source>寄存器浏览</source>
        <translation>Register Browser</translation>
    </message>
    <message>
        <source>站号：</source>
        <translation>Station:</translation>
    </message>
    <message>
        <source>区域：</source>
        <translation>Area:</translation>
    </message>
    <message>
        <source>起始地址：</source>
        <translation>Start address:</translation>
    </message>
    <message>
        <source>数量：</source>
        <translation>Count:</translation>
    </message>
    <message>
        <source>读取</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>自动刷新，每</source>
        <translation>Refresh every</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>自动刷新的周期</source>
        <translation>Refresh period</translation>
    </message>
    <message>
        <source>寄存器</source>
        <translation>Registers</translation>
    </message>
    <message>
        <source>加为变量…</source>
        <translation>Add as Variable…</translation>
    </message>
    <message>
        <source>以所选的寄存器（或32位的一对）新建变量</source>
        <translation>A new variable at the selected register (or 32-bit pair)</translation>
    </message>
    <message>
        <source>偏移 · 编号 · 十六进制：%1</source>
        <translation>Offset · number · hex: %1</translation>
    </message>
    <message>
        <source>%1 读取，用时 %2 ms</source>
        <translation>Read at %1, took %2 ms</translation>
    </message>
    <message>
        <source>%1 读取失败：%2</source>
        <translation>Read at %1 failed: %2</translation>
    </message>
    <message>
        <source>请先读取并选择一个寄存器。</source>
        <translation>Please read and select a register first.</translation>
    </message>
</context>
<context>
    <name>RegisterMap</name>
    <message>
        <source>数据类型“%1”网关读不了（可读 int16、uint16、int32、uint32、float32）</source>
        <translation>the gateway cannot read the data type &quot;%1&quot; (it reads int16, uint16, int32, uint32, float32)</translation>
    </message>
    <message>
        <source>交换方式“%1”交换了字节，网关读不了</source>
        <translation>the swap &quot;%1&quot; swaps bytes, which the gateway cannot read</translation>
    </message>
    <message>
        <source>偏移量%1不为0，网关不能加偏移量</source>
        <translation>the offset %1 is not 0; the gateway cannot add an offset</translation>
    </message>
    <message>
        <source>浮点数带有倍数，网关不能换算浮点数</source>
        <translation>a float with a scale: the gateway cannot scale a float</translation>
    </message>
    <message>
        <source>地址“%1”不是数</source>
        <translation>the address &quot;%1&quot; is no number</translation>
    </message>
    <message>
        <source>偏移%1超过65535</source>
        <translation>the offset %1 is past 65535</translation>
    </message>
    <message>
        <source>寄存器类型“%1”网关读不了</source>
        <translation>the gateway cannot read the register type &quot;%1&quot;</translation>
    </message>
    <message>
        <source>寄存器中的一位网关读不了</source>
        <translation>the gateway cannot read one bit of a register</translation>
    </message>
    <message>
        <source>不是可读的 YAML（第 %1 行：%2）</source>
        <translation>no readable YAML (line %1: %2)</translation>
    </message>
    <message>
        <source>不是一个实体</source>
        <translation>not an entity</translation>
    </message>
    <message>
        <source>没有 modbus 的 sensors、binary_sensors 或 switches，不是 Home Assistant 寄存器配置</source>
        <translation>no modbus sensors, binary_sensors or switches: not a Home Assistant register configuration</translation>
    </message>
    <message>
        <source>比例“%1”不是数</source>
        <translation>the factor &quot;%1&quot; is no number</translation>
    </message>
    <message>
        <source>公式“%1”不是 x * 倍数 或 x / 倍数</source>
        <translation>the formula &quot;%1&quot; is not x * m or x / m</translation>
    </message>
    <message>
        <source>倍数不是 1、0.1、0.01、0.001 或 0.0001，网关不能这样换算</source>
        <translation>the multiplier is not 1, 0.1, 0.01, 0.001 or 0.0001: the gateway cannot scale so</translation>
    </message>
    <message>
        <source>类型“%1”是8位数据（半个寄存器），网关读不了</source>
        <translation>the type &quot;%1&quot; is 8-bit (half a register): the gateway cannot read it</translation>
    </message>
    <message>
        <source>类型“%1”是64位数据，网关读不了</source>
        <translation>the type &quot;%1&quot; is 64-bit: the gateway cannot read it</translation>
    </message>
    <message>
        <source>类型“%1”是双精度浮点数，网关读不了</source>
        <translation>the type &quot;%1&quot; is a double: the gateway cannot read it</translation>
    </message>
    <message>
        <source>类型“%1”是字符串或原始数据，网关读不了</source>
        <translation>the type &quot;%1&quot; is a string or raw data: the gateway cannot read it</translation>
    </message>
    <message>
        <source>类型“%1”的字节顺序是交换的，网关读不了</source>
        <translation>the type &quot;%1&quot; has its bytes swapped: the gateway cannot read it</translation>
    </message>
    <message>
        <source>没有类型</source>
        <translation>no type</translation>
    </message>
    <message>
        <source>类型“%1”未知</source>
        <translation>unknown type &quot;%1&quot;</translation>
    </message>
    <message>
        <source>地址“%1”不是从1开始的寄存器编号（如 40001）</source>
        <translation>the address &quot;%1&quot; is no one-based register number (such as 40001)</translation>
    </message>
    <message>
        <source>偏移量“%1”不是数</source>
        <translation>the offset &quot;%1&quot; is no number</translation>
    </message>
    <message>
        <source>文件是空的，不是寄存器表</source>
        <translation>the file is empty, no register map</translation>
    </message>
    <message>
        <source>没有“%1”列，不是寄存器表</source>
        <translation>no &quot;%1&quot; column: no register map</translation>
    </message>
    <message>
        <source>单位“%1”含有无法保存的字符，已去掉</source>
        <translation>the unit &quot;%1&quot; holds characters that cannot be stored: left out</translation>
    </message>
    <message>
        <source>单位“%1”超过 %2 个字节，已去掉</source>
        <translation>the unit &quot;%1&quot; is longer than %2 bytes: left out</translation>
    </message>
</context>
<context>
    <name>RegisterMapCommands</name>
    <message>
        <source>导入寄存器表…</source>
        <translation>Import Register Map…</translation>
    </message>
    <message>
        <source>保存为模板…</source>
        <translation>Save as Template…</translation>
    </message>
    <message>
        <source>插入模板…</source>
        <translation>Insert Template…</translation>
    </message>
    <message>
        <source>导入寄存器表</source>
        <translation>Import Register Map</translation>
    </message>
    <message>
        <source>寄存器表 (*.tsv *.txt *.csv *.yaml *.yml *.json);;所有文件 (*)</source>
        <translation>Register maps (*.tsv *.txt *.csv *.yaml *.yml *.json);;All files (*)</translation>
    </message>
    <message>
        <source>无法打开文件 %1：%2</source>
        <translation>Cannot open the file %1: %2</translation>
    </message>
    <message>
        <source>“%1”的文件名没有给出寄存器区。它的地址是哪个区的偏移，还是从1开始的编号？</source>
        <translation>The name of &quot;%1&quot; gives no area. Are its addresses offsets within an area, or one-based numbers?</translation>
    </message>
    <message>
        <source>4X 保持寄存器的偏移</source>
        <translation>4X holding register offsets</translation>
    </message>
    <message>
        <source>3X 输入寄存器的偏移</source>
        <translation>3X input register offsets</translation>
    </message>
    <message>
        <source>0X 线圈的偏移</source>
        <translation>0X coil offsets</translation>
    </message>
    <message>
        <source>1X 离散输入的偏移</source>
        <translation>1X discrete input offsets</translation>
    </message>
    <message>
        <source>从1开始的编号（如 40001）</source>
        <translation>One-based numbers (such as 40001)</translation>
    </message>
    <message>
        <source>“%1”不是可导入的寄存器表：%2</source>
        <translation>&quot;%1&quot; is no register map that can be imported: %2</translation>
    </message>
    <message>
        <source>导入寄存器表 - %1</source>
        <translation>Import Register Map - %1</translation>
    </message>
    <message>
        <source>第 %1 行“%2”：%3</source>
        <translation>line %1 &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>没有网关能读的行，一个变量也没有添加：</source>
        <translation>No row the gateway can read; no variable was added:</translation>
    </message>
    <message>
        <source>变量表中没有变量，没有可保存为模板的行。</source>
        <translation>The variable table is empty: there are no rows to save as a template.</translation>
    </message>
    <message>
        <source>保存为模板</source>
        <translation>Save as Template</translation>
    </message>
    <message>
        <source>已有模板“%1”，要替换它吗？</source>
        <translation>A template &quot;%1&quot; exists. Replace it?</translation>
    </message>
    <message>
        <source>已把 %1 个变量保存为模板“%2”。</source>
        <translation>Saved %1 variables as the template &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>还没有模板：选中变量后用“保存为模板…”保存一个。</source>
        <translation>No templates yet: select variables and save one with &quot;Save as Template…&quot;.</translation>
    </message>
    <message>
        <source>插入模板 - %1</source>
        <translation>Insert Template - %1</translation>
    </message>
</context>
<context>
    <name>RoundLog</name>
    <message>
        <source>无法写入日志文件 %1：%2</source>
        <translation>Cannot write the log file %1: %2</translation>
    </message>
    <message>
        <source>未读取</source>
        <translation>not read</translation>
    </message>
</context>
<context>
    <name>RowTexts</name>
    <message>
        <source>位变量</source>
        <translation>Bit</translation>
    </message>
    <message>
        <source>有符号16位</source>
        <translation>Signed 16-bit</translation>
    </message>
    <message>
        <source>无符号16位</source>
        <translation>Unsigned 16-bit</translation>
    </message>
    <message>
        <source>有符号32位</source>
        <translation>Signed 32-bit</translation>
    </message>
    <message>
        <source>无符号32位</source>
        <translation>Unsigned 32-bit</translation>
    </message>
    <message>
        <source>10进制浮点数</source>
        <translation>Float</translation>
    </message>
    <message>
        <source>未知(%1)</source>
        <translation>Unknown(%1)</translation>
    </message>
    <message>
        <source>低位前高位后</source>
        <translation>Low word first</translation>
    </message>
    <message>
        <source>高位前低位后</source>
        <translation>High word first</translation>
    </message>
    <message>
        <source>读写</source>
        <translation>Read/write</translation>
    </message>
    <message>
        <source>只读</source>
        <translation>Read only</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>On</translation>
    </message>
    <message>
        <source>不启用</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>存储</source>
        <translation>Stored</translation>
    </message>
    <message>
        <source>不存储</source>
        <translation>Not stored</translation>
    </message>
    <message>
        <source>%1分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>站地址</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>本地数据类型</source>
        <translation>Data type</translation>
    </message>
    <message>
        <source>变量地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>小数位数</source>
        <translation>Decimals</translation>
    </message>
    <message>
        <source>32位寄存器顺序</source>
        <translation>32-bit word order</translation>
    </message>
    <message>
        <source>变量名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>变量单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>读写类型</source>
        <translation>Access</translation>
    </message>
    <message>
        <source>启用安全配置</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>存储方式</source>
        <translation>Storage</translation>
    </message>
    <message>
        <source>采集周期</source>
        <translation>Period</translation>
    </message>
</context>
<context>
    <name>ScanCommand</name>
    <message>
        <source>%1 次尝试，用时 %2 ms</source>
        <translation>%1 tries in %2 ms</translation>
    </message>
</context>
<context>
    <name>SerialErrors</name>
    <message>
        <source>串行口:“%1”- 不能打开串行口</source>
        <translation>Serial port &quot;%1&quot;: cannot open the serial port</translation>
    </message>
    <message>
        <source>找不到该端口</source>
        <translation>the port does not exist</translation>
    </message>
    <message>
        <source>端口已被其他程序占用</source>
        <translation>another program is using the port</translation>
    </message>
    <message>
        <source>没有访问权限；当前用户须属于拥有该设备的用户组“%1”（通常是 dialout），加入该组后重新登录</source>
        <translation>no permission; the user must belong to the group &quot;%1&quot; that owns the device (usually dialout); log in again after joining it</translation>
    </message>
    <message>
        <source>没有访问权限</source>
        <translation>no permission</translation>
    </message>
    <message>
        <source>端口已经打开</source>
        <translation>the port is already open</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>串行口:“%1”- 串行口参数无效（%2）</source>
        <translation>Serial port &quot;%1&quot;: invalid serial port settings (%2)</translation>
    </message>
</context>
<context>
    <name>SerialLine</name>
    <message>
        <source>波特率“%1”</source>
        <translation>baud rate &quot;%1&quot;</translation>
    </message>
    <message>
        <source>校验位“%1”</source>
        <translation>parity &quot;%1&quot;</translation>
    </message>
    <message>
        <source>数据位“%1”</source>
        <translation>data bits &quot;%1&quot;</translation>
    </message>
    <message>
        <source>停止位“%1”</source>
        <translation>stop bits &quot;%1&quot;</translation>
    </message>
    <message>
        <source>“%1”应为四项：波特率,校验位,数据位,停止位</source>
        <translation>&quot;%1&quot; needs four parts: baud rate,parity,data bits,stop bits</translation>
    </message>
</context>
<context>
    <name>SerialPortDevice</name>
    <message>
        <source>请先选择串口！</source>
        <translation>Please choose a serial port first!</translation>
    </message>
</context>
<context>
    <name>SeriesDialog</name>
    <message>
        <source>批量新建</source>
        <translation>New Series</translation>
    </message>
    <message>
        <source>个数</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>地址间隔</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>这批变量有以下问题，一个也没有新建：</source>
        <translation>The series has these problems; no variable was created:</translation>
    </message>
</context>
<context>
    <name>SettingAssignments</name>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>“%1”不是 KEY=VALUE 的形式</source>
        <translation>&quot;%1&quot; is not of the form KEY=VALUE</translation>
    </message>
    <message>
        <source>SerialWord：%1 不对应串口参数的任何选项</source>
        <translation>SerialWord: %1 matches no choice of the serial settings</translation>
    </message>
    <message>
        <source>未知的设置项“%1”（可用：%2）</source>
        <translation>unknown setting &quot;%1&quot; (known: %2)</translation>
    </message>
    <message>
        <source>%1：“%2”不是可选值（%3）</source>
        <translation>%1: &quot;%2&quot; is not one of the choices (%3)</translation>
    </message>
    <message>
        <source>“%1”给出了不止一次</source>
        <translation>&quot;%1&quot; is given more than once</translation>
    </message>
    <message>
        <source>%1：项目的协议是 CloudProtocol=%2，这一项不会保存（需同时设置 CloudProtocol=%3）</source>
        <translation>%1: the project&apos;s protocol is CloudProtocol=%2, so this setting is not saved (set CloudProtocol=%3 as well)</translation>
    </message>
    <message>
        <source>TcpBlock.REGPag：注册包未启用，只能是“00”（需同时设置 TcpBlock.RegEnabled=1）</source>
        <translation>TcpBlock.REGPag: the registration packet is off, so it can only be &quot;00&quot; (set TcpBlock.RegEnabled=1 as well)</translation>
    </message>
</context>
<context>
    <name>SettingsFields</name>
    <message>
        <source>设备定时上传时间：</source>
        <translation>Upload period:</translation>
    </message>
    <message>
        <source>串口回复等待时间（毫秒）</source>
        <translation>Reply wait (ms)</translation>
    </message>
    <message>
        <source>指令间隔时间（毫秒）</source>
        <translation>Command interval (ms)</translation>
    </message>
    <message>
        <source>协议：</source>
        <translation>Protocol:</translation>
    </message>
    <message>
        <source>心跳间隔：</source>
        <translation>Heartbeat:</translation>
    </message>
    <message>
        <source>MQTT域名：</source>
        <translation>MQTT server:</translation>
    </message>
    <message>
        <source>MQTT端口号：</source>
        <translation>MQTT port:</translation>
    </message>
    <message>
        <source>MQTT用户名：</source>
        <translation>MQTT user:</translation>
    </message>
    <message>
        <source>MQTT密码：</source>
        <translation>MQTT password:</translation>
    </message>
    <message>
        <source>订阅消息主题：</source>
        <translation>Subscribe topic:</translation>
    </message>
    <message>
        <source>发布消息主题：</source>
        <translation>Publish topic:</translation>
    </message>
    <message>
        <source>客户ID：</source>
        <translation>Client ID:</translation>
    </message>
    <message>
        <source>订阅消息回复：</source>
        <translation>Subscribe reply:</translation>
    </message>
    <message>
        <source>心跳包：</source>
        <translation>Heartbeat packet:</translation>
    </message>
    <message>
        <source>域名：</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>端口号：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>注册包：</source>
        <translation>Reg. pkt:</translation>
    </message>
    <message>
        <source>设备ID：</source>
        <translation>Device ID:</translation>
    </message>
    <message>
        <source>设备密钥：</source>
        <translation>Device key:</translation>
    </message>
    <message>
        <source>%1：“%2”不是整数</source>
        <translation>%1: &quot;%2&quot; is not a whole number</translation>
    </message>
    <message>
        <source>%1：%2 超出范围 %3 到 %4</source>
        <translation>%1: %2 is outside the range %3 to %4</translation>
    </message>
    <message>
        <source>%1：含有控制字符</source>
        <translation>%1: contains a control character</translation>
    </message>
    <message>
        <source>%1：“%2”含有逗号（逗号是命令中字段的分隔符）</source>
        <translation>%1: &quot;%2&quot; contains a comma (commas separate the fields of a command)</translation>
    </message>
    <message>
        <source>%1：“%2”含有 GBK 无法表示的字符</source>
        <translation>%1: &quot;%2&quot; contains characters GBK cannot represent</translation>
    </message>
    <message>
        <source>%1：“%2”占 %3 字节（GBK），最多 %4 字节</source>
        <translation>%1: &quot;%2&quot; takes %3 bytes (GBK), at most %4 are allowed</translation>
    </message>
    <message>
        <source>PLC端参数设置</source>
        <translation>PLC serial settings</translation>
    </message>
    <message>
        <source>设备定时上传时间</source>
        <translation>Upload period</translation>
    </message>
    <message>
        <source>串口回复等待时间</source>
        <translation>Serial reply wait</translation>
    </message>
    <message>
        <source>指令间隔时间</source>
        <translation>Command interval</translation>
    </message>
    <message>
        <source>协议</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>心跳间隔</source>
        <translation>Heartbeat interval</translation>
    </message>
    <message>
        <source>MQTT域名</source>
        <translation>MQTT server</translation>
    </message>
    <message>
        <source>MQTT端口号</source>
        <translation>MQTT port</translation>
    </message>
    <message>
        <source>MQTT用户名</source>
        <translation>MQTT user name</translation>
    </message>
    <message>
        <source>MQTT密码</source>
        <translation>MQTT password</translation>
    </message>
    <message>
        <source>订阅消息主题</source>
        <translation>Subscribe topic</translation>
    </message>
    <message>
        <source>发布消息主题</source>
        <translation>Publish topic</translation>
    </message>
    <message>
        <source>客户ID</source>
        <translation>Client ID</translation>
    </message>
    <message>
        <source>订阅消息回复</source>
        <translation>Subscribe reply topic</translation>
    </message>
    <message>
        <source>心跳包</source>
        <translation>Heartbeat packet</translation>
    </message>
    <message>
        <source>域名</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>端口号</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>注册包</source>
        <translation>Registration packet</translation>
    </message>
    <message>
        <source>设备ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>设备密钥</source>
        <translation>Device key</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>（秒），默认300</source>
        <translation>(seconds), default 300</translation>
    </message>
    <message>
        <source>6-300秒，0表示关闭</source>
        <translation>6-300 seconds, 0 turns it off</translation>
    </message>
    <message>
        <source>PLC端参数设置</source>
        <translation>PLC serial settings</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud:</translation>
    </message>
    <message>
        <source>数据位：</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>校验位：</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>停止位：</source>
        <translation>Stop:</translation>
    </message>
    <message>
        <source>云端参数设置</source>
        <translation>Cloud settings</translation>
    </message>
    <message>
        <source>MQTT协议</source>
        <translation>MQTT</translation>
    </message>
    <message>
        <source>TCP协议</source>
        <translation>TCP</translation>
    </message>
    <message>
        <source>组态云协议</source>
        <translation>Configuration cloud</translation>
    </message>
    <message>
        <source>允许</source>
        <translation>On</translation>
    </message>
    <message>
        <source>搜索PLC</source>
        <translation>Find PLC</translation>
    </message>
    <message>
        <source>注册包内容</source>
        <translation>Registration packet</translation>
    </message>
</context>
<context>
    <name>SignalReading</name>
    <message>
        <source>优</source>
        <translation>excellent</translation>
    </message>
    <message>
        <source>良</source>
        <translation>good</translation>
    </message>
    <message>
        <source>中</source>
        <translation>fair</translation>
    </message>
    <message>
        <source>差</source>
        <translation>poor</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>信号强度：无法识别（应答中没有有效的“+CSQ: r,b”）</source>
        <translation>Signal strength: not recognised (the answer holds no valid &quot;+CSQ: r,b&quot;)</translation>
    </message>
    <message>
        <source>信号强度：未知（%1）</source>
        <translation>Signal strength: unknown (%1)</translation>
    </message>
    <message>
        <source>信号强度：%1 dBm（%2）</source>
        <translation>Signal strength: %1 dBm (%2)</translation>
    </message>
</context>
<context>
    <name>SlotWatch</name>
    <message>
        <source>工位的串口名为空</source>
        <translation>A slot&apos;s port name is empty</translation>
    </message>
    <message>
        <source>工位“%1”：通配符只能用在串口名中，不能用在文件夹名中</source>
        <translation>Slot &quot;%1&quot;: wildcards may stand in the port&apos;s name only, not in a folder name</translation>
    </message>
</context>
<context>
    <name>StartOptions</name>
    <message>
        <source>用法：cloudcfg [--lang zh|en]

4G 云网关和云 PLC 的配置工具。

  --lang zh|en   界面语言（中文或英文）；不给出时用菜单“语言”中的选择，
                 再不然按系统的语言
  --version      显示版本后退出
  -h, --help     显示本帮助后退出
</source>
        <translation>Usage: cloudcfg [--lang zh|en]

Configuration tool for 4G cloud gateways and cloud PLCs.

  --lang zh|en   the language of the window (Chinese or English); without it the
                 choice made in the menu &quot;Language&quot;, else the system&apos;s language
  --version      print the version and exit
  -h, --help     print this help and exit
</translation>
    </message>
    <message>
        <source>只能给出一个项目文件</source>
        <translation>only one project file can be given</translation>
    </message>
    <message>
        <source>未知的选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>运行 &quot;cloudcfg --help&quot; 查看用法。</source>
        <translation>Run &quot;cloudcfg --help&quot; for the usage.</translation>
    </message>
</context>
<context>
    <name>Station</name>
    <message>
        <source>设备表中没有这台设备的行</source>
        <translation>The devices sheet has no row for this device</translation>
    </message>
    <message>
        <source>设备表中这台设备的行已分配给另一台设备</source>
        <translation>This device&apos;s row of the devices sheet has been given to another device</translation>
    </message>
    <message>
        <source>设备表中的标识已全部分配</source>
        <translation>Every identity of the devices sheet has been given out</translation>
    </message>
    <message>
        <source>设备已拔出</source>
        <translation>Device unplugged</translation>
    </message>
</context>
<context>
    <name>StationCommand</name>
    <message>
        <source>第 %1 行 %2</source>
        <translation>row %1 %2</translation>
    </message>
    <message>
        <source>合格 %1，不合格 %2，每小时 %3 台，剩余 %4 行</source>
        <translation>passed %1, failed %2, %3 units per hour, %4 rows left</translation>
    </message>
    <message>
        <source>已按 Ctrl+C 停止</source>
        <translation>Stopped by Ctrl+C</translation>
    </message>
</context>
<context>
    <name>StationRows</name>
    <message>
        <source>第 %1 行：这一行没有给设备标识（客户ID、设备ID或注册包）</source>
        <translation>Row %1: the row gives no device identity (client ID, device ID or registration packet)</translation>
    </message>
    <message>
        <source>第 %1 行：设备标识“%2”已在第 %3 行，同一个标识不能给两台设备</source>
        <translation>Row %1: the device identity &quot;%2&quot; is already in row %3; one identity cannot be given to two devices</translation>
    </message>
    <message>
        <source>第 %1 行：%2</source>
        <translation>Row %1: %2</translation>
    </message>
</context>
<context>
    <name>StationWindow</name>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>下载中</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>Passed</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>生产工位</source>
        <translation>Production station</translation>
    </message>
    <message>
        <source>设备表：</source>
        <translation>Devices sheet:</translation>
    </message>
    <message>
        <source>工位串口（每行一个，可用通配符）：</source>
        <translation>Slot ports (one a line, wildcards allowed):</translation>
    </message>
    <message>
        <source>标签文件夹：</source>
        <translation>Labels folder:</translation>
    </message>
    <message>
        <source>打印机：</source>
        <translation>Printer:</translation>
    </message>
    <message>
        <source>记录数据库：</source>
        <translation>Record database:</translation>
    </message>
    <message>
        <source>轮询固定串口</source>
        <translation>Poll fixed ports</translation>
    </message>
    <message>
        <source>先进入配置</source>
        <translation>Enter configuration mode first</translation>
    </message>
    <message>
        <source>下载后重启</source>
        <translation>Restart after the download</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>本工位的下载记录</source>
        <translation>The record of this station</translation>
    </message>
    <message>
        <source>没有指定工位串口</source>
        <translation>No slot port given</translation>
    </message>
    <message>
        <source>重新运行</source>
        <translation>Run again</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>第 %1 行：%2</source>
        <translation>Row %1: %2</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>合格 %1&#x3000;不合格 %2&#x3000;每小时 %3 台&#x3000;剩余 %4 行</source>
        <translation>Passed %1   Failed %2   %3 units per hour   %4 rows left</translation>
    </message>
</context>
<context>
    <name>TableCheck</name>
    <message>
        <source>32位数据或浮点数位于地址65535，它的第二个寄存器不存在</source>
        <translation>a 32-bit value or float at address 65535: its second register does not exist</translation>
    </message>
    <message>
        <source>站地址0是广播地址，没有PLC会应答</source>
        <translation>station 0 is the broadcast address, which no PLC answers</translation>
    </message>
    <message>
        <source>{area}地址{address}像是从1开始的编号，是否应为偏移 {offset}？</source>
        <translation>{area} address {address} looks one-based; should it be offset {offset}?</translation>
    </message>
    <message>
        <source>{area}区不能写入，却设为读写</source>
        <translation>the {area} area cannot be written, yet the variable is read-write</translation>
    </message>
    <message>
        <source>站地址{station}是协议保留的地址（248-255）</source>
        <translation>station {station} is reserved by the protocol (248-255)</translation>
    </message>
    <message>
        <source>启用了存储，但采集周期为空</source>
        <translation>storage is on but the period is empty</translation>
    </message>
    <message>
        <source>采集周期“{period}”不是整分钟数</source>
        <translation>the period &quot;{period}&quot; is not a whole number of minutes</translation>
    </message>
    <message>
        <source>与第{otherRow}个变量“{otherName}”配置了同一个寄存器{area}{address}</source>
        <translation>configures the same register {area}{address} as variable {otherRow} &quot;{otherName}&quot;</translation>
    </message>
    <message>
        <source>寄存器与第{otherRow}个变量“{otherName}”重叠（32位数据和浮点数占两个寄存器）</source>
        <translation>its registers overlap those of variable {otherRow} &quot;{otherName}&quot; (a 32-bit value or float takes two registers)</translation>
    </message>
    <message>
        <source>第%1个变量“%2”：%3</source>
        <translation>Variable %1 &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>表格有%1个变量，网关最多接受%2个</source>
        <translation>the table has %1 variables, the gateway takes at most %2</translation>
    </message>
</context>
<context>
    <name>TemplateDialogs</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TemplateInsertDialog</name>
    <message>
        <source>插入模板</source>
        <translation>Insert Template</translation>
    </message>
    <message>
        <source>模板</source>
        <translation>Templates</translation>
    </message>
    <message>
        <source>站地址：</source>
        <translation>Station:</translation>
    </message>
    <message>
        <source>地址偏移：</source>
        <translation>Address offset:</translation>
    </message>
    <message>
        <source>%1（%2，%3 个变量）</source>
        <translation>%1 (%2, %3 variables)</translation>
    </message>
</context>
<context>
    <name>TemplateSaveDialog</name>
    <message>
        <source>保存为模板</source>
        <translation>Save as Template</translation>
    </message>
    <message>
        <source>模板名称：</source>
        <translation>Template name:</translation>
    </message>
    <message>
        <source>PLC型号：</source>
        <translation>PLC model:</translation>
    </message>
    <message>
        <source>说明：</source>
        <translation>Note:</translation>
    </message>
</context>
<context>
    <name>TestReadout</name>
    <message>
        <source>从 %1（%2）读取。</source>
        <translation>Read from %1 (%2).</translation>
    </message>
</context>
<context>
    <name>TrafficLog</name>
    <message>
        <source>发送</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>接收</source>
        <translation>received</translation>
    </message>
    <message>
        <source>  （第%1次发送）</source>
        <translation>  (send %1)</translation>
    </message>
    <message>
        <source>  （应答用时 %1 ms）</source>
        <translation>  (answered in %1 ms)</translation>
    </message>
    <message>
        <source>  （站%1 功能码%2）</source>
        <translation>  (station %1, function %2)</translation>
    </message>
    <message>
        <source>（应答校验错误，已丢弃）</source>
        <translation>(the answer failed its check and was discarded)</translation>
    </message>
    <message>
        <source>（无应答：第%1次发送后等了 %2 ms）</source>
        <translation>(no answer: waited %2 ms after send %1)</translation>
    </message>
    <message>
        <source>（没有期待的应答：第%1次发送后等了 %2 ms）</source>
        <translation>(not the expected answer: waited %2 ms after send %1)</translation>
    </message>
    <message>
        <source>  （不是所请求的应答或已损坏，已丢弃）</source>
        <translation>  (not the answer asked for, or damaged: discarded)</translation>
    </message>
</context>
<context>
    <name>TrafficLogWindow</name>
    <message>
        <source>通讯日志</source>
        <translation>Traffic Log</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>保存…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>输入AT命令，回车发送（自动加回车换行）</source>
        <translation>Type an AT command and press Enter to send it (CR LF is added)</translation>
    </message>
    <message>
        <source>AT命令：</source>
        <translation>AT command:</translation>
    </message>
    <message>
        <source>保存通讯日志</source>
        <translation>Save Traffic Log</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>通讯日志保存失败：%1
%2</source>
        <translation>The traffic log could not be saved: %1
%2</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>通讯记录</source>
        <translation>Traffic records</translation>
    </message>
    <message>
        <source>串口 %1，%2，打开于 %3</source>
        <translation>Port %1, %2, opened %3</translation>
    </message>
    <message>
        <source>通讯日志-%1.txt</source>
        <translation>traffic-log-%1.txt</translation>
    </message>
</context>
<context>
    <name>TrendWindow</name>
    <message>
        <source>趋势图</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>最近10分钟</source>
        <translation>Last 10 minutes</translation>
    </message>
    <message>
        <source>最近1小时</source>
        <translation>Last hour</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>显示的时间段</source>
        <translation>Time shown</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>保存图片…</source>
        <translation>Save Image…</translation>
    </message>
    <message>
        <source>无法生成图片。</source>
        <translation>The image could not be made.</translation>
    </message>
    <message>
        <source>保存图片</source>
        <translation>Save Image</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
</context>
<context>
    <name>UnitLabel</name>
    <message>
        <source>无法读取标签模板“%1”：%2</source>
        <translation>Cannot read the label template &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>标签模板“%1”不是 JSON 对象：%2</source>
        <translation>The label template &quot;%1&quot; is not a JSON object: %2</translation>
    </message>
    <message>
        <source>标签模板“%1”：宽度和高度须在 5 到 1000 毫米之间</source>
        <translation>Label template &quot;%1&quot;: the width and the height must be between 5 and 1000 mm</translation>
    </message>
</context>
<context>
    <name>VariableCommands</name>
    <message>
        <source>已导出 %1 个变量。</source>
        <translation>%1 variables exported.</translation>
    </message>
    <message>
        <source>已导入 %1 个变量，变量表共 %2 个。</source>
        <translation>%1 variables imported; the table now has %2.</translation>
    </message>
    <message>
        <source>“%1”中没有变量，项目文件没有改动。</source>
        <translation>“%1” holds no variables; the project file was not changed.</translation>
    </message>
</context>
<context>
    <name>VariableDialog</name>
    <message>
        <source>站地址（1-255）</source>
        <translation>Station (1-255)</translation>
    </message>
    <message>
        <source>地址</source>
        <translation>Addr</translation>
    </message>
    <message>
        <source>寄存器类型</source>
        <translation>Register type</translation>
    </message>
    <message>
        <source>数据类型</source>
        <translation>Data type</translation>
    </message>
    <message>
        <source>位变量</source>
        <translation>Bit</translation>
    </message>
    <message>
        <source>有符号16位整数</source>
        <translation>Signed 16-bit integer</translation>
    </message>
    <message>
        <source>无符号16位整数</source>
        <translation>Unsigned 16-bit integer</translation>
    </message>
    <message>
        <source>有符号32位整数</source>
        <translation>Signed 32-bit integer</translation>
    </message>
    <message>
        <source>无符号32位整数</source>
        <translation>Unsigned 32-bit integer</translation>
    </message>
    <message>
        <source>10进制浮点数</source>
        <translation>Float</translation>
    </message>
    <message>
        <source>连接变量</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>变量地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>数据格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>无小数</source>
        <translation>No decimals</translation>
    </message>
    <message>
        <source>1位小数</source>
        <translation>1 decimal</translation>
    </message>
    <message>
        <source>2位小数</source>
        <translation>2 decimals</translation>
    </message>
    <message>
        <source>3位小数</source>
        <translation>3 decimals</translation>
    </message>
    <message>
        <source>4位小数</source>
        <translation>4 decimals</translation>
    </message>
    <message>
        <source>32位寄存器高低字节顺序</source>
        <translation>32-bit register word order</translation>
    </message>
    <message>
        <source>高位前低位后</source>
        <translation>High word first</translation>
    </message>
    <message>
        <source>低位前高位后</source>
        <translation>Low word first</translation>
    </message>
    <message>
        <source>变量名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>读写类型</source>
        <translation>Access</translation>
    </message>
    <message>
        <source>只读</source>
        <translation>Read only</translation>
    </message>
    <message>
        <source>读写</source>
        <translation>Read/write</translation>
    </message>
    <message>
        <source>安全配置</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>不启用</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>On</translation>
    </message>
    <message>
        <source>存储方式</source>
        <translation>Storage</translation>
    </message>
    <message>
        <source>不存储</source>
        <translation>Not stored</translation>
    </message>
    <message>
        <source>存储</source>
        <translation>Stored</translation>
    </message>
    <message>
        <source>单位</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>采集周期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>分钟</source>
        <translation>min</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>VariablePage</name>
    <message>
        <source>新建变量</source>
        <translation>New variable</translation>
    </message>
    <message>
        <source>编辑变量</source>
        <translation>Edit variable</translation>
    </message>
    <message>
        <source>删除变量</source>
        <translation>Delete variable</translation>
    </message>
    <message>
        <source>数据变量个数已达到最大！</source>
        <translation>The maximum number of variables has been reached!</translation>
    </message>
    <message>
        <source>批量新建</source>
        <translation>New Series</translation>
    </message>
    <message>
        <source>确定删除选中的 1 个变量“%1”吗？</source>
        <translation>Delete the selected variable &quot;%1&quot;?</translation>
    </message>
    <message>
        <source>确定删除选中的 %1 个变量吗？</source>
        <translation>Delete the %1 selected variables?</translation>
    </message>
    <message>
        <source>粘贴的内容有以下问题，一个变量也没有粘贴：</source>
        <translation>What was pasted has these problems; no variable was pasted:</translation>
    </message>
    <message>
        <source>变量表中已有 %1 个变量。要用导入的变量替换它们，还是接在它们后面？</source>
        <translation>The table already has %1 variables. Replace them with the imported ones, or add these after them?</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Append</translation>
    </message>
    <message>
        <source>“%1”有以下问题，一个变量也没有导入：</source>
        <translation>&quot;%1&quot; has these problems; no variable was imported:</translation>
    </message>
    <message>
        <source>“%1”中没有变量，变量表没有改动。</source>
        <translation>&quot;%1&quot; holds no variables; the table is unchanged.</translation>
    </message>
    <message>
        <source>变量已粘贴，但粘贴的变量有以下问题：</source>
        <translation>The rows were pasted, but the pasted variables have these problems:</translation>
    </message>
    <message>
        <source>“%1”的变量已导入，但导入的变量有以下问题：</source>
        <translation>The variables of &quot;%1&quot; were imported, but they have these problems:</translation>
    </message>
    <message>
        <source>变量列表</source>
        <translation>Variable list</translation>
    </message>
</context>
<context>
    <name>VariableRules</name>
    <message>
        <source>变量地址错误！</source>
        <translation>Invalid variable address!</translation>
    </message>
    <message>
        <source>变量地址超过范围，请修改！</source>
        <translation>The variable address is out of range. Please correct it!</translation>
    </message>
    <message>
        <source>变量名称错误！</source>
        <translation>Invalid variable name!</translation>
    </message>
    <message>
        <source>变量名称不允许为空，请修改！</source>
        <translation>The variable name must not be empty. Please correct it!</translation>
    </message>
    <message>
        <source>变量名称过长或含有无法保存的字符，请修改！</source>
        <translation>The variable name is too long or contains characters that cannot be saved. Please correct it!</translation>
    </message>
    <message>
        <source>变量名称已经存在，请修改！</source>
        <translation>The variable name already exists. Please correct it!</translation>
    </message>
    <message>
        <source>站地址错误！</source>
        <translation>Invalid station address!</translation>
    </message>
    <message>
        <source>站地址超过范围，请修改！</source>
        <translation>The station address is out of range. Please correct it!</translation>
    </message>
    <message>
        <source>变量单位错误！</source>
        <translation>Invalid variable unit!</translation>
    </message>
    <message>
        <source>变量单位过长或含有无法保存的字符，请修改！</source>
        <translation>The variable unit is too long or contains characters that cannot be saved. Please correct it!</translation>
    </message>
    <message>
        <source>采集周期错误！</source>
        <translation>Invalid collection period!</translation>
    </message>
    <message>
        <source>采集周期过长或含有无法保存的字符，请修改！</source>
        <translation>The collection period is too long or contains characters that cannot be saved. Please correct it!</translation>
    </message>
</context>
<context>
    <name>VariableSeries</name>
    <message>
        <source>“%1”：%2</source>
        <translation>&quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>第 %1 个变量（%2），“%3”：%4</source>
        <translation>Variable %1 (%2), &quot;%3&quot;: %4</translation>
    </message>
    <message>
        <source>变量名称只能含有字母和数字，请修改！</source>
        <translation>The variable name may contain only letters and digits. Please correct it!</translation>
    </message>
    <message>
        <source>变量名称超过 %1 个字符，请修改！</source>
        <translation>The variable name is longer than %1 characters. Please correct it!</translation>
    </message>
    <message>
        <source>个数至少为 1。</source>
        <translation>The count must be at least 1.</translation>
    </message>
    <message>
        <source>变量表已有 %1 个变量，再建 %2 个共 %3 个，超过最多 %4 个。</source>
        <translation>The table already has %1 variables; %2 more make %3, more than the maximum of %4.</translation>
    </message>
    <message>
        <source>“%1”不是整数。</source>
        <translation>&quot;%1&quot; is not a whole number.</translation>
    </message>
</context>
<context>
    <name>VariableTableModel</name>
    <message>
        <source>当前值</source>
        <translation>Current Value</translation>
    </message>
    <message>
        <source>原始值：%1</source>
        <translation>Raw: %1</translation>
    </message>
    <message>
        <source>另一字序：%1</source>
        <translation>Other word order: %1</translation>
    </message>
    <message>
        <source>读取时间：%1</source>
        <translation>Read at %1</translation>
    </message>
</context>
<context>
    <name>VariableTemplate</name>
    <message>
        <source>变量的 area、type、wordOrder、address 或 decimals 不可读</source>
        <translation>a variable&apos;s area, type, wordOrder, address or decimals cannot be read</translation>
    </message>
    <message>
        <source>0X、1X 只能是位变量，3X、4X 不能是位变量</source>
        <translation>0X and 1X hold bit variables only, 3X and 4X none</translation>
    </message>
    <message>
        <source>不是变量模板文件</source>
        <translation>not a variable template file</translation>
    </message>
    <message>
        <source>模板版本 %1 不是本程序能读的版本（%2）</source>
        <translation>the template&apos;s version %1 is not the one this program reads (%2)</translation>
    </message>
    <message>
        <source>第 %1 个变量不可读</source>
        <translation>variable %1 cannot be read</translation>
    </message>
    <message>
        <source>无法打开模板 %1：%2</source>
        <translation>Cannot open the template %1: %2</translation>
    </message>
    <message>
        <source>已有同名的模板“%1”</source>
        <translation>A template &quot;%1&quot; exists already</translation>
    </message>
    <message>
        <source>无法创建模板文件夹 %1</source>
        <translation>Cannot create the template folder %1</translation>
    </message>
    <message>
        <source>没有名为“%1”的模板</source>
        <translation>No template is called &quot;%1&quot;</translation>
    </message>
    <message>
        <source>偏移后的地址%1超出0至65535</source>
        <translation>the address %1 after the offset lies outside 0 to 65535</translation>
    </message>
</context>
<context>
    <name>VariableWatch</name>
    <message>
        <source>读取 %1 次，超时 %2 次，异常应答 %3 次，校验错误 %4 次</source>
        <translation>Read %1 times, %2 timeouts, %3 exception answers, %4 CRC errors</translation>
    </message>
    <message>
        <source>自 %1 起未能更新：%2</source>
        <translation>Not updated since %1: %2</translation>
    </message>
    <message>
        <source>最后一次成功读取：%1</source>
        <translation>Last good read: %1</translation>
    </message>
    <message>
        <source>上一轮 %1，用时 %2 ms</source>
        <translation>Last round %1, took %2 ms</translation>
    </message>
</context>
<context>
    <name>VariableWorkbook</name>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>没有填写。</source>
        <translation>is empty.</translation>
    </message>
    <message>
        <source>“%1”不是可选的%2（%3）。</source>
        <translation>&quot;%1&quot; is not a valid %2 (%3).</translation>
    </message>
    <message>
        <source>“%1”不是整数。</source>
        <translation>&quot;%1&quot; is not a whole number.</translation>
    </message>
    <message>
        <source>%1含有控制字符，请修改！</source>
        <translation>The %1 contains a control character. Please correct it!</translation>
    </message>
    <message>
        <source>%1超过 %2 个字节（一个汉字占 2 个字节），请修改！</source>
        <translation>The %1 is longer than %2 bytes (a Chinese character takes 2 bytes). Please correct it!</translation>
    </message>
    <message>
        <source>“%1”不是可选的变量地址（0X(M)、1X(M)、3X(D) 或 4X(D) 后接地址，如 4X(D)100）。</source>
        <translation>&quot;%1&quot; is not a valid variable address (0X(M), 1X(M), 3X(D) or 4X(D) followed by the address, e.g. 4X(D)100).</translation>
    </message>
    <message>
        <source>变量名称“%1”含有字母和数字以外的字符，请修改！</source>
        <translation>The variable name &quot;%1&quot; contains characters other than letters and digits. Please correct it!</translation>
    </message>
    <message>
        <source>变量名称超过 %1 个字符，请修改！</source>
        <translation>The variable name is longer than %1 characters. Please correct it!</translation>
    </message>
    <message>
        <source>数据类型</source>
        <translation>data type</translation>
    </message>
    <message>
        <source>0X、1X 寄存器只能是位变量。</source>
        <translation>0X and 1X registers can only be bits.</translation>
    </message>
    <message>
        <source>3X、4X 寄存器不能是位变量。</source>
        <translation>3X and 4X registers cannot be bits.</translation>
    </message>
    <message>
        <source>小数位数</source>
        <translation>number of decimals</translation>
    </message>
    <message>
        <source>寄存器顺序</source>
        <translation>word order</translation>
    </message>
    <message>
        <source>变量单位</source>
        <translation>variable unit</translation>
    </message>
    <message>
        <source>读写类型</source>
        <translation>access</translation>
    </message>
    <message>
        <source>安全配置</source>
        <translation>security setting</translation>
    </message>
    <message>
        <source>存储方式</source>
        <translation>storage</translation>
    </message>
    <message>
        <source>采集周期</source>
        <translation>collection period</translation>
    </message>
    <message>
        <source>第 %1 行，“%2”：%3</source>
        <translation>Row %1, &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>（第 %1 行已有此名称）</source>
        <translation> (row %1 already has this name)</translation>
    </message>
    <message>
        <source>第 %1 行：列“%2”出现了不止一次。</source>
        <translation>Row %1: the column &quot;%2&quot; appears more than once.</translation>
    </message>
    <message>
        <source>第 %1 行：缺少列“%2”。</source>
        <translation>Row %1: the column &quot;%2&quot; is missing.</translation>
    </message>
    <message>
        <source>变量表已有 %1 个变量，再加 %2 个共 %3 个，超过最多 %4 个。</source>
        <translation>The table already has %1 variables; %2 more make %3, more than the maximum of %4.</translation>
    </message>
    <message>
        <source>表中有 %1 个变量，超过最多 %2 个。</source>
        <translation>The sheet has %1 variables, more than the maximum of %2.</translation>
    </message>
    <message>
        <source>表中没有内容：第 1 行应是列标题（%1）。</source>
        <translation>The sheet is empty: row 1 should hold the column captions (%1).</translation>
    </message>
    <message>
        <source>…还有 %1 个问题</source>
        <translation>… and %1 more problems</translation>
    </message>
    <message>
        <source>剪贴板中没有变量行：请从变量列表或表格中复制整行（各列以制表符分隔）。</source>
        <translation>The clipboard holds no variable rows: copy whole rows from the variable list or a spreadsheet (columns separated by tabs).</translation>
    </message>
</context>
<context>
    <name>VariableWorkbookFile</name>
    <message>
        <source>文件“%1”不是 .xlsx 或 .csv 文件。</source>
        <translation>The file &quot;%1&quot; is not an .xlsx or .csv file.</translation>
    </message>
    <message>
        <source>变量表导出失败</source>
        <translation>Variable table export failed</translation>
    </message>
    <message>
        <source>：</source>
        <translation>: </translation>
    </message>
</context>
<context>
    <name>WorkbookWriter</name>
    <message>
        <source>云文件导出失败</source>
        <translation>Cloud file export failed</translation>
    </message>
    <message>
        <source>%1：无法写入文件“%2”。
原因：%3</source>
        <translation>%1: cannot write the file &quot;%2&quot;.
Reason: %3</translation>
    </message>
    <message>
        <source>%1（单元格 %2）</source>
        <translation>%1 (cell %2)</translation>
    </message>
    <message>
        <source>磁盘已满（%1）。</source>
        <translation>The disk is full (%1).</translation>
    </message>
    <message>
        <source>%1：没有指定文件名。</source>
        <translation>%1: no file name given.</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>文件是只读的。</source>
        <translation>The file is read-only.</translation>
    </message>
    <message>
        <source>文件夹“%1”不存在。</source>
        <translation>The folder &quot;%1&quot; does not exist.</translation>
    </message>
    <message>
        <source>“%1”不是文件夹。</source>
        <translation>&quot;%1&quot; is not a folder.</translation>
    </message>
    <message>
        <source>写好的临时文件不能改名为目标文件（%1）。</source>
        <translation>The written temporary file could not be renamed to the target file (%1).</translation>
    </message>
</context>
<context>
    <name>WriteCommand</name>
    <message>
        <source>“%1”：应写成 变量名=数值</source>
        <translation>&quot;%1&quot;: write it as NAME=VALUE</translation>
    </message>
    <message>
        <source>同一个变量给了两次</source>
        <translation>The same variable is given twice</translation>
    </message>
    <message>
        <source>变量表中没有这个变量</source>
        <translation>The variable table has no such variable</translation>
    </message>
    <message>
        <source>写入 %1</source>
        <translation>wrote %1</translation>
    </message>
    <message>
        <source>写入失败：%1</source>
        <translation>write failed: %1</translation>
    </message>
    <message>
        <source>读回 %1</source>
        <translation>read back %1</translation>
    </message>
    <message>
        <source>没有写入任何数值</source>
        <translation>Nothing was written</translation>
    </message>
    <message>
        <source>读回 %1，与写入的数值不符</source>
        <translation>read back %1, not the value written</translation>
    </message>
</context>
<context>
    <name>WriteValueDialog</name>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>变量：</source>
        <translation>Variable:</translation>
    </message>
    <message>
        <source>地址：</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>站%1  %2  %3</source>
        <translation>station %1  %2  %3</translation>
    </message>
    <message>
        <source>范围：</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source>数值：</source>
        <translation>Value:</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>将发送：%1</source>
        <translation>Will send: %1</translation>
    </message>
    <message>
        <source>向站%1发送：
%2
写入 %3 吗？</source>
        <translation>Send to station %1:
%2
Write %3?</translation>
    </message>
    <message>
        <source>正在写入……</source>
        <translation>Writing…</translation>
    </message>
    <message>
        <source>写入失败：%1</source>
        <translation>write failed: %1</translation>
    </message>
    <message>
        <source>已写入 %1，%2</source>
        <translation>Wrote %1; %2</translation>
    </message>
    <message>
        <source>已写入 %1，读回 %2</source>
        <translation>Wrote %1, read back %2</translation>
    </message>
    <message>
        <source>已写入 %1，读回 %2，与写入的数值不符</source>
        <translation>Wrote %1, read back %2: not the value written</translation>
    </message>
</context>
<context>
    <name>XlsxReader</name>
    <message>
        <source>文件“%1”不是 .xlsx 工作簿：其中没有“%2”。</source>
        <translation>The file &quot;%1&quot; is not an .xlsx workbook: it has no &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>文件“%1”已损坏，不能作为 .xlsx 工作簿读取：%2</source>
        <translation>The file &quot;%1&quot; is damaged and cannot be read as an .xlsx workbook: %2</translation>
    </message>
    <message>
        <source>文件“%1”中的“%2”已损坏：%3（第 %4 行）。</source>
        <translation>&quot;%2&quot; in the file &quot;%1&quot; is damaged: %3 (line %4).</translation>
    </message>
    <message>
        <source>分卷的 zip 压缩包</source>
        <translation>a zip archive split over several parts</translation>
    </message>
    <message>
        <source>zip 压缩包的目录不完整或自相矛盾</source>
        <translation>the zip directory is incomplete or contradicts itself</translation>
    </message>
    <message>
        <source>加密的或以不支持的方式压缩的部件</source>
        <translation>a part that is encrypted or compressed in an unsupported way</translation>
    </message>
    <message>
        <source>压缩的数据有错</source>
        <translation>the compressed data is damaged</translation>
    </message>
    <message>
        <source>CRC 校验不符</source>
        <translation>the CRC check does not match</translation>
    </message>
    <message>
        <source>部件的文件头与目录不符</source>
        <translation>the part's header does not match the directory</translation>
    </message>
    <message>
        <source>文件“%1”不是 .xlsx 工作簿，或者已经损坏（找不到 zip 压缩包的目录）。</source>
        <translation>The file &quot;%1&quot; is not an .xlsx workbook, or it is damaged (the zip directory cannot be found).</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>文件“%1”解压后超过 %2 MB，不予读取。</source>
        <translation>The file &quot;%1&quot; unpacks to more than %2 MB and is not read.</translation>
    </message>
    <message>
        <source>含有文档类型定义</source>
        <translation>contains a document type definition</translation>
    </message>
    <message>
        <source>工作表没有关系编号</source>
        <translation>a worksheet has no relationship ID</translation>
    </message>
    <message>
        <source>文件“%1”的工作簿中没有工作表。</source>
        <translation>The workbook &quot;%1&quot; has no worksheet.</translation>
    </message>
    <message>
        <source>共享字符串编号“%1”不存在</source>
        <translation>shared string number &quot;%1&quot; does not exist</translation>
    </message>
    <message>
        <source>文件“%1”的工作表太大（超过 %2 个单元格），不予读取。</source>
        <translation>The worksheet of the file &quot;%1&quot; is too large (more than %2 cells) and is not read.</translation>
    </message>
    <message>
        <source>行号“%1”无效</source>
        <translation>row number &quot;%1&quot; is not valid</translation>
    </message>
    <message>
        <source>单元格引用“%1”无效</source>
        <translation>cell reference &quot;%1&quot; is not valid</translation>
    </message>
    <message>
        <source>单元格不在任何行中</source>
        <translation>a cell lies outside every row</translation>
    </message>
    <message>
        <source>第一个工作表</source>
        <translation>the first worksheet</translation>
    </message>
    <message>
        <source>无法打开文件“%1”：%2</source>
        <translation>Cannot open the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>文件“%1”超过 %2 MB，不作为工作簿读取。</source>
        <translation>The file &quot;%1&quot; is larger than %2 MB and is not read as a workbook.</translation>
    </message>
    <message>
        <source>无法读取文件“%1”：%2</source>
        <translation>Cannot read the file &quot;%1&quot;: %2</translation>
    </message>
</context>
</TS>
