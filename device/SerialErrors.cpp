/*
 * Builds the message shown when a port cannot be opened: a fixed sentence naming the port,
 * followed by a bracketed cause chosen by the Qt error code. A permission error is split by
 * whether the device file is accessible. On Linux, the inaccessible case names the owning group,
 * or dialout when the group is unknown. Any other error uses the driver's own text.
 */
#include "SerialErrors.h"

#include <QCoreApplication>

QString serialOpenErrorText(const SerialOpenFailure &f)
{
    QString text = QCoreApplication::translate("SerialErrors", "串行口:“%1”- 不能打开串行口").arg(f.portName);
    QString cause;
    switch (f.error) {
    case QSerialPort::DeviceNotFoundError:
        cause = QCoreApplication::translate("SerialErrors", "找不到该端口");
        break;
    case QSerialPort::PermissionError:
        if (f.deviceAccessible) {
            // The device file may be used: someone else holds the port (lock file or exclusive open).
            cause = QCoreApplication::translate("SerialErrors", "端口已被其他程序占用");
        } else {
#ifdef Q_OS_LINUX
            // An empty deviceGroup means the owner was not found, so the usual group is named
            // instead.
            const QString group = f.deviceGroup.isEmpty() ? QStringLiteral("dialout") : f.deviceGroup;
            cause = QCoreApplication::translate("SerialErrors",
                                                "没有访问权限；当前用户须属于拥有该设备的用户组“%1”（通常是 dialout），"
                                                "加入该组后重新登录")
                        .arg(group);
#else
            cause = QCoreApplication::translate("SerialErrors", "没有访问权限");
#endif
        }
        break;
    case QSerialPort::OpenError:
        cause = QCoreApplication::translate("SerialErrors", "端口已经打开");
        break;
    default:
        cause = f.systemText;
        break;
    }
    // When the cause is empty, as with an unlisted error that has no system text, only the fixed
    // sentence is returned.
    if (!cause.isEmpty())
        text += QCoreApplication::translate("SerialErrors", "（%1）").arg(cause);
    return text;
}

QString serialParamsErrorText(const QString &portName, const QString &why)
{
    return QCoreApplication::translate("SerialErrors", "串行口:“%1”- 串行口参数无效（%2）").arg(portName, why);
}
