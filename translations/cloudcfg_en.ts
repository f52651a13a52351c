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
</TS>
