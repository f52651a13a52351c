#include "OpenedSettings.h"

#include "Gbk.h"

#include <iterator>

namespace {

template <int W> QString textOf(const FixedText<W> &field) { return gbk::decode(field.text()); }

// The stored index when it names an item of a box with n items, else the box's initial item.
int itemOr(unsigned stored, int n, int initial) { return stored < unsigned(n) ? int(stored) : initial; }

} // namespace

int baudIndexFromCode(unsigned baudCode)
{
    switch (baudCode) {
    case 2:
        return 0;
    case 4:
        return 1;
    case 5:
        return 2;
    case 7:
        return 3;
    case 9:
        return 4;
    default:
        return 0; // see the header: never leave the disabled box without a selection
    }
}

void applyOpenedSettings(const TProjectSettings &s, SettingsControls &c)
{
    const quint16 w = s.SerialWord;
    c.baudIndex = baudIndexFromCode(serialword::baudCode(w));
    c.dataBitsIndex = itemOr(serialword::dataBitsIndex(w), int(std::size(DataBitsItems)), 1);
    c.parityIndex = itemOr(serialword::parityIndex(w), int(std::size(ParityItems)), 0);
    c.stopBitsIndex = itemOr(serialword::stopBitsIndex(w), int(std::size(StopBitsItems)), 0);
    c.baudText = QString::fromLatin1(BaudItems[c.baudIndex]);
    c.dataBitsText = QString::fromLatin1(DataBitsItems[c.dataBitsIndex]);
    c.stopBitsText = QString::fromLatin1(StopBitsItems[c.stopBitsIndex]);

    c.protocolIndex = s.CloudProtocol <= ProtocolCloud ? int(s.CloudProtocol) : -1;

    c.replyWait = s.ReplyWait;
    c.commandInterval = s.CommandInterval;
    const int period = qBound(UploadPeriodMin, int(s.UploadPeriod), UploadPeriodMax);
    c.uploadPeriod = period;
    c.uploadPeriodText = QString::number(period);

    switch (s.CloudProtocol) {
    case ProtocolMqtt: {
        const TMqttBlock &b = s.MqttBlock;
        c.hartStepMqtt = textOf(b.HartStep);
        c.addrMqtt = textOf(b.Addr);
        c.portMqtt = textOf(b.Port);
        c.userMqtt = textOf(b.User);
        c.pswMqtt = textOf(b.Psw);
        c.getMesMqtt = textOf(b.GetMes);
        c.sendMesMqtt = textOf(b.SendMes);
        c.clientIdMqtt = textOf(b.ClientID);
        c.getMesReqMqtt = textOf(b.GetMesReq);
        break;
    }
    case ProtocolTcp: {
        const TTcpBlock &b = s.TcpBlock;
        c.hartTcp = textOf(b.Hart);
        c.hartStepTcp = textOf(b.HartStep);
        c.addrTcp = textOf(b.Addr);
        c.portTcp = textOf(b.Port);
        c.regEnabledTcp = b.RegEnabled != 0;
        c.regPagTcp = textOf(b.REGPag); // the stored packet, also when the box is unchecked
        break;
    }
    case ProtocolCloud: {
        const TCloudBlock &b = s.CloudBlock;
        c.addrZty = textOf(b.Addr);
        c.portZty = textOf(b.Port);
        c.deviceIdZty = textOf(b.DeviceID);
        c.pswZty = textOf(b.Psw);
        break;
    }
    default:
        break; // no block stored: the panels keep their texts
    }
}
